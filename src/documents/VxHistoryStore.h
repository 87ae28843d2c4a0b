#pragma once
// Where the pixel copies of a document's undo steps live. The recent ones
// stay as they are; older ones are compressed, and when the history holds
// more than its memory budget the oldest compressed copies move into one
// spill file of the document. All of it happens on a worker thread, so
// recording a step costs no more than taking its copy. Nothing is ever
// dropped: a copy that cannot be written to the disk stays in memory, past
// the budget, and the store remembers that the user has to be told.
//
// "Oldest" means longest unused: a step that was just undone or redone is
// recent again, as it is the one most likely to be wanted next.
//
// The block of a large copy the worker has compressed is kept, within the
// budget, for the next copy of the same rectangle: whole-image steps then
// reuse memory instead of asking the system for it again. Fresh memory
// costs its zeroing on first touch, and memory that stayed free for a
// moment may have been handed back to the hypervisor, which then faults it
// in again as well: that is why a user who pauses between steps would
// otherwise wait longer for each commit and each undo than one in a hurry.
//
// When an undo brings a compressed copy back, the store keeps that
// compressed form as the one of what the image now shows. The next undo or
// redo over the same rectangle, if the image has not changed meanwhile,
// hands that form to its step instead of a raw copy: a run of whole-image
// undos and redos then needs no compression, no spill writes and no new
// memory, and never waits for the worker.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/VxTypes.h"
#include "imaging/VxPixels.h"

namespace platform {
class SpillFile;
}

class TVxHistoryStore;

// One stored copy; its owner (an undo step) gives it back by destroying the
// handle, which frees its memory or its bytes in the spill file.
class TVxStoredPixels {
 public:
  TVxStoredPixels() = default;
  ~TVxStoredPixels();
  TVxStoredPixels(const TVxStoredPixels &) = delete;
  TVxStoredPixels &operator=(const TVxStoredPixels &) = delete;

  explicit operator bool() const { return Store != nullptr; }
  const TVxRect &Bounds() const { return FBounds; }
  // Exchanges the stored pixels with the same rectangle of image, so the
  // store then holds what the image showed. mirror, when given, gets the same
  // rectangle as the image now shows (the edit model's backup), copied row by
  // row while the rows are in the cache. False, with nothing changed, when
  // the stored copy cannot be brought back (memory refused, unreadable file).
  // imageVersion: the image's version as its model counts changes to it (0:
  // not known). Only with a version, and a mirror that equals the image, may
  // the store reuse the compressed form of what the image shows.
  bool ExchangeWith(const TVxPixels &image, const TVxPixels *mirror = nullptr,
                    uint64_t imageVersion = 0);
  // After a successful exchange, once the caller has done what it does with
  // the changed image: the image's version now. The compressed form of what
  // the exchange brought back stays usable for an exchange that comes with
  // this same version, that is, when nothing touched the image in between.
  void NoteImageVersion(uint64_t imageVersion);
  // A copy of the stored pixels into out (sized to them), for steps that
  // restore whole buffers rather than exchange them (crop, resize). False,
  // with out empty, when memory or the spill file refuses.
  bool CopyTo(TVxPixelBuffer &out) const;

 private:
  friend class TVxHistoryStore;
  std::shared_ptr<TVxHistoryStore> Store;
  uint64_t Id = 0;
  TVxRect FBounds;
};

class TVxHistoryStore : public std::enable_shared_from_this<TVxHistoryStore> {
 public:
  struct TOptions {
    // Bytes of memory the copies may hold: raw and compressed together.
    uint64_t Budget = DefaultBudget();
    // Where the spill file is made (on first need); empty: never spill.
    std::filesystem::path SpillFolder;
  };

  // A quarter of the physical memory, at most 2 GiB.
  static uint64_t DefaultBudget();
  // What Create without options uses; set from the program's settings.
  static void SetDefaults(const TOptions &options);
  static TOptions Defaults();
  // <user cache folder>/velora: the spill folder of the program.
  static std::filesystem::path DefaultSpillFolder();

  static std::shared_ptr<TVxHistoryStore> Create(const TOptions &options);
  static std::shared_ptr<TVxHistoryStore> Create() { return Create(Defaults()); }
  // Stops the worker; the spill file is removed.
  ~TVxHistoryStore();
  TVxHistoryStore(const TVxHistoryStore &) = delete;
  TVxHistoryStore &operator=(const TVxHistoryStore &) = delete;

  // Takes pixels over (left empty) into handle, which must be empty. A
  // brush-sized copy costs nothing more than the move; the worker sees to
  // the budget later.
  void Keep(TVxPixelBuffer &pixels, TVxStoredPixels &handle);
  // Sizes out (emptied first) to bounds in format for a copy that is to be
  // kept: the store's spare block when it fits, new memory otherwise. A
  // refused allocation leaves out.Bits null.
  void MakeBuffer(int32_t format, const TVxRect &bounds, TVxPixelBuffer &out);

  // Blocks until the worker has nothing left to do: for tests and
  // measurements that want a settled store.
  void WaitUntilSettled();
  // True once after a copy could not be spilled; the user is to be told of
  // it once, so later failures of this store answer false.
  bool TakeSpillFailure();

  // What the copies hold now.
  struct TUsage {
    uint64_t MemoryBytes = 0;  // raw and compressed, in memory
    uint64_t RawBytes = 0;
    uint64_t SpilledBytes = 0;  // in the spill file
    uint64_t SpareBytes = 0;    // freed blocks kept for reuse (two at most), in MemoryBytes
    // The compressed form of what the image shows, in MemoryBytes or in
    // SpilledBytes; it belongs to no step.
    uint64_t ShownBytes = 0;
    // Steps' copies by tier.
    int32_t Raw = 0, Packed = 0, Spilled = 0;
    // Since the store was made: copies the worker compressed, and wrote to
    // the spill file.
    uint64_t Compressions = 0, SpillWrites = 0;
  };
  TUsage Usage() const;
  uint64_t Budget() const { return Options.Budget; }
  // The spill file, empty until one was made.
  std::filesystem::path SpillPath() const;

 private:
  friend class TVxStoredPixels;
  void NoteVersion(uint64_t id, uint64_t imageVersion);
  enum class TTier { Raw, Packed, Spilled };
  struct TEntry {
    TVxRect Bounds;
    int32_t Format = 0;
    TTier Tier = TTier::Raw;
    TVxPixelBuffer Raw;
    std::vector<std::vector<uint8_t>> Packed;  // chunks of one compressed frame
    uint64_t PackedBytes = 0;
    uint64_t Offset = 0;              // in the spill file
    uint64_t Stamp = 0;               // last use
    bool Busy = false;                // someone works on it outside the lock
    std::atomic<bool> Cancel{false};  // its user wants it back from the worker
    bool Pinned = false;              // its spill failed: it stays in memory
    bool Shown = false;               // the compressed form of what the image shows
  };
  struct TJob {
    uint64_t Id = 0;
    bool Spill = false;
    bool DropSpare = false;
    bool DropShown = false;
  };

  explicit TVxHistoryStore(const TOptions &options);
  void Start();
  void Release(uint64_t id);
  bool Exchange(uint64_t id, const TVxPixels &image, const TVxPixels *mirror,
                uint64_t imageVersion);
  bool CopyOut(uint64_t id, TVxPixelBuffer &out);

  // Under Lock.
  bool FindJob(TJob &job) const;
  void Account(const TEntry &entry, int sign);
  // Waits while the copies hold more than the budget (plus slack) allows
  // with incoming more bytes and the worker can still make room; spare
  // blocks do not count. wantsBlock: the caller has no block for the bytes
  // yet and takes a spare when one comes.
  void WaitForRoom(std::unique_lock<std::mutex> &lock, uint64_t incoming, bool wantsBlock = false,
                   uint64_t slack = 0);
  // The spare's bytes when it is meant for the caller waiting for room.
  uint64_t WantedSpareBytes() const;
  // Whether a compressed copy can go to the spill file.
  bool CanSpill(const TEntry &entry) const;
  // Waits until nobody else works on the entry, then marks it as ours.
  TEntry *Claim(std::unique_lock<std::mutex> &lock, uint64_t id);
  void Finish(TEntry &entry);
  // Forgets the compressed form of what the image shows.
  void DropShown(std::unique_lock<std::mutex> &lock);
  // Moves the compressed form (tier, bytes, place) of one entry to another,
  // which holds none; both are claimed and out of the accounts.
  static void MovePacked(TEntry &from, TEntry &to);
  void Wake();
  // The spare block into out when it has bounds and format; false otherwise.
  bool TakeSpare(int32_t format, const TVxRect &bounds, TVxPixelBuffer &out, bool leaveOne = false);
  // Keeps block as the spare when it is worth keeping; what has to be freed
  // (the block or the spare it replaced) is left in block, to be freed
  // outside the lock.
  void OfferSpare(TVxPixelBuffer &block);
  // Moves a spare into out (empty) and out of the accounts.
  void ForgetSpare(TVxPixelBuffer &spare, TVxPixelBuffer &out);
  // Which spare the worker gives up next; -1 for none.
  int SpareToDrop() const;

  void Run();
  // Outside the lock, on a claimed entry.
  bool WriteSpill(const TEntry &entry, uint64_t &offset);
  // The compressed or spilled copy into its rectangle of dst; outside the
  // lock, on a claimed entry. keep, mirror and same: see UnpackRows.
  bool Unpack(const TEntry &entry, const TVxPixels &dst, const TVxPixels *keep,
              const TVxPixels *mirror, const TVxPixels *reference, bool *same,
              int32_t &begun) const;
  // Whether the compressed form of what the image shows can serve the
  // entry's exchange (under Lock).
  bool ShownFits(const TEntry &entry, const TVxPixels *mirror, uint64_t imageVersion) const;
  // The entry's compressed copy into image, rows checked against mirror,
  // which then gets the image's new rows. False when the copy could not be
  // read (the image is as it was); true with same false when the image was
  // not what the mirror says (the rows read so far are put back).
  bool UnpackOverMirror(const TEntry &entry, const TVxPixels &image, const TVxPixels &mirror,
                        bool &same) const;

  const TOptions Options;
  const uint64_t RecentBytes;
  mutable std::mutex Lock;
  std::condition_variable Changed;
  // Under ShownId, when there is one: the compressed form of what the image
  // shows, usable while the image's version is ShownVersion (0: not yet
  // told, or unusable); ShownBy: the step whose exchange brought it back.
  std::map<uint64_t, TEntry> Entries;
  static constexpr uint64_t ShownId = 0;
  uint64_t ShownVersion = 0;
  uint64_t ShownBy = 0;
  TVxPixelBuffer Spares[2];
  uint64_t NextId = 1;
  uint64_t Clock = 0;
  TUsage FUsage;
  uint64_t Incoming = 0;    // bytes a caller waits to add
  bool WantsBlock = false;  // and it has no block for them yet
  // A caller waits for room that a spill would make sooner than the
  // compression under way: the worker leaves the compression for later.
  std::atomic<bool> Yield{false};
  uint64_t InFlight = 0;  // bytes an undo found room for and adds when done
  uint64_t Largest = 0;   // the largest copy added so far
  std::unique_ptr<platform::SpillFile> File;
  bool FileFailed = false;
  bool SpillFailed = false;
  bool SpillFailureTold = false;
  bool Working = false;
  bool Stopping = false;
  std::thread Worker;
};
