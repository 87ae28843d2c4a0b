#include "documents/VxHistoryStore.h"

#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/AppFolders.h"
#include "platform/SpillFile.h"

namespace {

using TChunks = std::vector<std::vector<uint8_t>>;

// Fast rather than small: the worker has to keep up with whole-image steps,
// and an undo with the decompression. On photographs this level packs
// about 1.25 : 1 at three times the speed of level 1, which packs 1.36 : 1.
constexpr int CompressionLevel = -3;
constexpr size_t ChunkSize = size_t(4) << 20;
constexpr uint64_t MaxBudget = uint64_t(2) << 30;
constexpr uint64_t MaxRecentBytes = uint64_t(64) << 20;
// Smaller blocks come and go cheaply; a brush step is never kept spare.
constexpr uint64_t SpareWorthy = uint64_t(1) << 20;

std::mutex DefaultsLock;
TVxHistoryStore::TOptions StoredDefaults{TVxHistoryStore::DefaultBudget(),
                                         TVxHistoryStore::DefaultSpillFolder()};

size_t RowBytes(const TVxPixels &pixels, const TVxRect &rect) {
  return static_cast<size_t>(rect.Width()) * static_cast<size_t>(pixels.BytesPerPixel);
}

// In 64 bits, so that a copy larger than 4 GiB is counted right everywhere.
uint64_t BlockBytes(int32_t format, const TVxRect &bounds) {
  const uint64_t bytes = uint64_t(static_cast<uint32_t>(StrideFor(format, bounds.Width()))) *
                         uint64_t(static_cast<uint32_t>(bounds.Height()));
  return (bytes + 4095) & ~uint64_t(4095);  // the page allocator's rounding
}

uint64_t BlockBytes(const TVxPixels &pixels) {
  return pixels.Bits ? BlockBytes(pixels.Format, pixels.GetBounds()) : 0;
}

// One zstd frame of rect's rows of src, without row padding, in chunks.
// False when stop() said so or when memory for the output was refused.
template <class Stop>
bool PackRows(ZSTD_CCtx *context, const TVxPixels &src, const TVxRect &rect, TChunks &chunks,
              uint64_t &bytes, Stop &&stop) {
  const size_t rowBytes = RowBytes(src, rect);
  const size_t total = rowBytes * static_cast<size_t>(rect.Height());
  ZSTD_CCtx_reset(context, ZSTD_reset_session_only);
  ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, CompressionLevel);
  // A spill file damaged on disk must fail the undo, not bring back other
  // pixels: incompressible rows are stored as they are, unchecked otherwise.
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  ZSTD_CCtx_setPledgedSrcSize(context, total);
  chunks.clear();
  bytes = 0;
  try {
    size_t used = 0;
    const auto room = [&]() -> ZSTD_outBuffer {
      if (chunks.empty() || used == chunks.back().size()) {
        // A small copy gets a small first chunk, so a brush step stays small.
        chunks.emplace_back(chunks.empty() ? std::min(ChunkSize, ZSTD_compressBound(total))
                                           : ChunkSize);
        used = 0;
      }
      return {chunks.back().data() + used, chunks.back().size() - used, 0};
    };
    for (int32_t y = rect.Top; y < rect.Bottom; ++y) {
      if (stop()) return false;
      ZSTD_inBuffer in{src.PixelAddress(rect.Left, y), rowBytes, 0};
      while (in.pos < in.size) {
        ZSTD_outBuffer out = room();
        if (ZSTD_isError(ZSTD_compressStream2(context, &out, &in, ZSTD_e_continue))) return false;
        used += out.pos;
      }
    }
    for (;;) {
      ZSTD_inBuffer in{nullptr, 0, 0};
      ZSTD_outBuffer out = room();
      const size_t left = ZSTD_compressStream2(context, &out, &in, ZSTD_e_end);
      if (ZSTD_isError(left)) return false;
      used += out.pos;
      if (left == 0) break;
    }
    chunks.back().resize(used);
    chunks.back().shrink_to_fit();
    for (const auto &chunk : chunks) bytes += chunk.size();
  } catch (const std::bad_alloc &) {
    chunks.clear();
    return false;
  }
  return true;
}

// Decompresses one frame, fed by next (which points in at the next piece
// and answers false when there is none), into rect of dst; false when the
// frame does not hold exactly rect's pixels. Rows are copied while they are
// in the cache anyway: with keep, each row of dst into keep before it is
// overwritten; with mirror, each finished row into mirror. With same (and
// reference), whether every row of dst equalled its row of reference before
// it was overwritten; without keep, the first row that does not stops the
// work (false), since nothing else holds what it showed. begun: how many
// rows were overwritten (in part), which a caller puts back after a failure.
template <class Next>
bool UnpackRows(Next &&next, const TVxPixels &dst, const TVxRect &rect, const TVxPixels *keep,
                const TVxPixels *mirror, const TVxPixels *reference, bool *same, int32_t &begun) {
  begun = 0;
  ZSTD_DCtx *context = ZSTD_createDCtx();
  if (!context) return false;
  const size_t rowBytes = RowBytes(dst, rect);
  ZSTD_inBuffer in{nullptr, 0, 0};
  bool ok = true;
  size_t last = 1;
  for (int32_t y = rect.Top; ok && y < rect.Bottom; ++y) {
    uint8_t *row = dst.PixelAddress(rect.Left, y);
    if (same && *same && reference) {
      *same = std::memcmp(row, reference->PixelAddress(rect.Left, y), rowBytes) == 0;
      // Without keep, the reference is what the overwritten rows held.
      if (!*same && !keep) {
        ok = false;
        break;
      }
    }
    if (keep) std::memcpy(keep->PixelAddress(rect.Left, y), row, rowBytes);
    ++begun;
    ZSTD_outBuffer out{row, rowBytes, 0};
    while (ok && out.pos < out.size) {
      if (in.pos == in.size && !next(in)) {
        ok = false;
        break;
      }
      last = ZSTD_decompressStream(context, &out, &in);
      ok = !ZSTD_isError(last);
    }
    if (ok && mirror) std::memcpy(mirror->PixelAddress(rect.Left, y), row, rowBytes);
  }
  // The frame ends after the last pixel, with its checksum, which may lie in
  // the next piece; bytes that would make more pixels are damage.
  while (ok && last != 0) {
    if (in.pos == in.size && !next(in)) {
      ok = false;
      break;
    }
    const size_t before = in.pos;
    ZSTD_outBuffer none{nullptr, 0, 0};
    last = ZSTD_decompressStream(context, &none, &in);
    ok = !ZSTD_isError(last) && (last == 0 || in.pos != before);
  }
  ZSTD_freeDCtx(context);
  // The frame must end where the pixels do.
  return ok && last == 0;
}

// Through a small buffer, with the library's block moves: several times
// faster than exchanging byte by byte.
void SwapBytes(uint8_t *a, uint8_t *b, size_t count) {
  constexpr size_t Piece = 4096;
  uint8_t buffer[Piece];
  for (size_t done = 0; done < count; done += Piece) {
    const size_t n = std::min(Piece, count - done);
    std::memcpy(buffer, a + done, n);
    std::memcpy(a + done, b + done, n);
    std::memcpy(b + done, buffer, n);
  }
}

// same: as for UnpackRows.
void SwapRows(const TVxPixels &a, const TVxPixels &b, const TVxRect &rect, const TVxPixels *mirror,
              bool *same) {
  const size_t rowBytes = RowBytes(a, rect);
  for (int32_t y = rect.Top; y < rect.Bottom; ++y) {
    uint8_t *row = b.PixelAddress(rect.Left, y);
    if (same && *same && mirror)
      *same = std::memcmp(row, mirror->PixelAddress(rect.Left, y), rowBytes) == 0;
    SwapBytes(a.PixelAddress(rect.Left, y), row, rowBytes);
    if (mirror) std::memcpy(mirror->PixelAddress(rect.Left, y), row, rowBytes);
  }
}

}  // namespace

// --- TVxStoredPixels ---------------------------------------------------------

TVxStoredPixels::~TVxStoredPixels() {
  if (Store) Store->Release(Id);
}

bool TVxStoredPixels::ExchangeWith(const TVxPixels &image, const TVxPixels *mirror,
                                   uint64_t imageVersion) {
  return Store && Store->Exchange(Id, image, mirror, imageVersion);
}

void TVxStoredPixels::NoteImageVersion(uint64_t imageVersion) {
  if (Store) Store->NoteVersion(Id, imageVersion);
}

bool TVxStoredPixels::CopyTo(TVxPixelBuffer &out) const { return Store && Store->CopyOut(Id, out); }

// --- Options -----------------------------------------------------------------

uint64_t TVxHistoryStore::DefaultBudget() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return MaxBudget;
  const uint64_t physical = uint64_t(pages) * uint64_t(pageSize);
  return std::min(physical / 4, MaxBudget);
}

std::filesystem::path TVxHistoryStore::DefaultSpillFolder() {
  const auto cache = platform::UserCacheFolder();
  return cache ? *cache / "velora" : std::filesystem::path();
}

void TVxHistoryStore::SetDefaults(const TOptions &options) {
  std::lock_guard guard(DefaultsLock);
  StoredDefaults = options;
}

TVxHistoryStore::TOptions TVxHistoryStore::Defaults() {
  std::lock_guard guard(DefaultsLock);
  return StoredDefaults;
}

// --- Life --------------------------------------------------------------------

TVxHistoryStore::TVxHistoryStore(const TOptions &options)
    : Options(options), RecentBytes(std::min(options.Budget / 4, MaxRecentBytes)) {}

std::shared_ptr<TVxHistoryStore> TVxHistoryStore::Create(const TOptions &options) {
  std::shared_ptr<TVxHistoryStore> store(new TVxHistoryStore(options));
  store->Start();
  return store;
}

void TVxHistoryStore::Start() {
  Worker = std::thread([this] { Run(); });
}

TVxHistoryStore::~TVxHistoryStore() {
  {
    std::lock_guard guard(Lock);
    Stopping = true;
  }
  Changed.notify_all();
  if (Worker.joinable()) Worker.join();
}

// --- The user-interface side -------------------------------------------------

void TVxHistoryStore::Keep(TVxPixelBuffer &pixels, TVxStoredPixels &handle) {
  std::unique_lock lock(Lock);
  // A new step means the image changed; its room comes first.
  DropShown(lock);
  // Steps may come faster than the worker compresses them; rather than let
  // memory run past the budget, wait for the worker while it can make room.
  WaitForRoom(lock, BlockBytes(pixels));
  const uint64_t id = NextId++;
  TEntry &entry = Entries[id];
  entry.Bounds = pixels.GetBounds();
  entry.Format = pixels.Format;
  entry.Raw.Swap(pixels);
  entry.Stamp = ++Clock;
  Account(entry, +1);
  handle.Store = shared_from_this();
  handle.Id = id;
  handle.FBounds = entry.Bounds;
  Wake();
}

void TVxHistoryStore::MakeBuffer(int32_t format, const TVxRect &bounds, TVxPixelBuffer &out) {
  out.Clear();
  {
    std::lock_guard guard(Lock);
    // While the worker is busy, a new step leaves one spare for the undo
    // that may follow it: the worker frees nothing soon.
    if (TakeSpare(format, bounds, out, Working)) return;
  }
  out.SetFormatAndBounds(format, bounds);
}

bool TVxHistoryStore::TakeSpare(int32_t format, const TVxRect &bounds, TVxPixelBuffer &out,
                                bool leaveOne) {
  if (leaveOne && !(Spares[0].Bits && Spares[1].Bits)) return false;
  for (TVxPixelBuffer &spare : Spares) {
    if (!spare.Bits || spare.Format != format || spare.GetBounds() != bounds) continue;
    ForgetSpare(spare, out);
    return true;
  }
  return false;
}

void TVxHistoryStore::ForgetSpare(TVxPixelBuffer &spare, TVxPixelBuffer &out) {
  const uint64_t bytes = BlockBytes(spare);
  FUsage.MemoryBytes -= std::min(FUsage.MemoryBytes, bytes);
  FUsage.SpareBytes -= std::min(FUsage.SpareBytes, bytes);
  out.Swap(spare);
}

void TVxHistoryStore::OfferSpare(TVxPixelBuffer &block) {
  const uint64_t bytes = BlockBytes(block);
  // Kept even past the budget: a whole-image step or undo that comes while
  // the worker is busy would otherwise ask the system for new memory, whose
  // faults cost it far more than the copy. The worker gives the spare up
  // last, once nothing else brings the history back under its budget.
  if (bytes < SpareWorthy) return;
  // Two, the newer last: the next step and the undo after it may both come
  // before the worker frees another block.
  TVxPixelBuffer older;
  if (Spares[0].Bits && Spares[1].Bits) ForgetSpare(Spares[0], older);
  if (!Spares[0].Bits) Spares[0].Swap(Spares[1]);
  Spares[1].Swap(block);
  FUsage.MemoryBytes += bytes;
  FUsage.SpareBytes += bytes;
  block.Swap(older);
}

void TVxHistoryStore::WaitForRoom(std::unique_lock<std::mutex> &lock, uint64_t incoming,
                                  bool wantsBlock, uint64_t slack) {
  // While the bytes wait, the worker counts them as held already, so that
  // it spills enough to make room for them.
  Incoming = incoming;
  WantsBlock = wantsBlock;
  Largest = std::max(Largest, incoming);
  TJob job;
  // Spare blocks do not keep a caller waiting: they are there to be reused,
  // and the worker frees them as soon as nothing else is to be done.
  const auto roomy = [&] {
    return FUsage.MemoryBytes - FUsage.SpareBytes + incoming <= Options.Budget + slack;
  };
  if (!roomy()) {
    // A spill frees memory in the time it takes to write it; a compression
    // only at its end, which a caller should not wait for while there is
    // a compressed copy to spill.
    Yield = std::any_of(Entries.begin(), Entries.end(),
                        [&](const auto &item) { return CanSpill(item.second); });
  }
  Wake();
  Changed.wait(lock, [&] { return Stopping || roomy() || !(Working || FindJob(job)); });
  Incoming = 0;
  WantsBlock = false;
  Yield = false;
}

uint64_t TVxHistoryStore::WantedSpareBytes() const {
  if (!WantsBlock) return 0;
  for (const TVxPixelBuffer &spare : Spares)
    if (spare.Bits && BlockBytes(spare) == Incoming) return Incoming;
  return 0;
}

int TVxHistoryStore::SpareToDrop() const {
  // The older first, and never the one a waiting caller is to take.
  const uint64_t wanted = WantedSpareBytes();
  bool spared = false;
  for (int i = 0; i < 2; ++i) {
    if (!Spares[i].Bits) continue;
    if (wanted && !spared && BlockBytes(Spares[i]) == wanted) {
      spared = true;
      continue;
    }
    return i;
  }
  return -1;
}

bool TVxHistoryStore::CanSpill(const TEntry &entry) const {
  return entry.Tier == TTier::Packed && !entry.Shown && !entry.Busy && !entry.Pinned &&
         !Options.SpillFolder.empty() && !FileFailed;
}

TVxHistoryStore::TEntry *TVxHistoryStore::Claim(std::unique_lock<std::mutex> &lock, uint64_t id) {
  auto found = Entries.find(id);
  if (found == Entries.end()) return nullptr;
  TEntry &entry = found->second;
  entry.Cancel = true;
  Changed.wait(lock, [&] { return !entry.Busy; });
  entry.Cancel = false;
  entry.Busy = true;
  return &entry;
}

void TVxHistoryStore::Finish(TEntry &entry) {
  entry.Busy = false;
  Changed.notify_all();
}

void TVxHistoryStore::Wake() { Changed.notify_all(); }

void TVxHistoryStore::DropShown(std::unique_lock<std::mutex> &lock) {
  ShownVersion = 0;
  ShownBy = 0;
  TEntry *shown = Claim(lock, ShownId);
  if (!shown) return;
  Account(*shown, -1);
  if (shown->Tier == TTier::Spilled && File) File->Discard(shown->Offset, shown->PackedBytes);
  Entries.erase(ShownId);
  Wake();
}

void TVxHistoryStore::MovePacked(TEntry &from, TEntry &to) {
  to.Tier = from.Tier;
  to.Packed = std::move(from.Packed);
  from.Packed.clear();
  to.PackedBytes = from.PackedBytes;
  to.Offset = from.Offset;
  to.Pinned = from.Pinned;
  from.PackedBytes = 0;
  from.Pinned = false;
}

void TVxHistoryStore::NoteVersion(uint64_t id, uint64_t imageVersion) {
  std::lock_guard guard(Lock);
  if (ShownBy == id && ShownVersion == 0 && Entries.count(ShownId)) ShownVersion = imageVersion;
}

void TVxHistoryStore::Release(uint64_t id) {
  std::unique_lock lock(Lock);
  TEntry *entry = Claim(lock, id);
  if (!entry) return;
  Account(*entry, -1);
  if (entry->Tier == TTier::Spilled && File) File->Discard(entry->Offset, entry->PackedBytes);
  Entries.erase(id);
  Wake();
}

bool TVxHistoryStore::Unpack(const TEntry &entry, const TVxPixels &dst, const TVxPixels *keep,
                             const TVxPixels *mirror, const TVxPixels *reference, bool *same,
                             int32_t &begun) const {
  begun = 0;
  if (entry.Tier == TTier::Packed) {
    size_t chunk = 0;
    return UnpackRows(
        [&](ZSTD_inBuffer &in) {
          if (chunk == entry.Packed.size()) return false;
          in = {entry.Packed[chunk].data(), entry.Packed[chunk].size(), 0};
          ++chunk;
          return true;
        },
        dst, entry.Bounds, keep, mirror, reference, same, begun);
  }
  // A spilled copy streams through one small buffer: bringing it back costs
  // no memory beyond the pixels themselves.
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(static_cast<size_t>(std::min<uint64_t>(ChunkSize, entry.PackedBytes)));
  } catch (const std::bad_alloc &) {
    return false;
  }
  uint64_t done = 0;
  return UnpackRows(
      [&](ZSTD_inBuffer &in) {
        const auto size =
            static_cast<size_t>(std::min<uint64_t>(buffer.size(), entry.PackedBytes - done));
        if (size == 0 || File->Read(entry.Offset + done, buffer.data(), size)) return false;
        in = {buffer.data(), size, 0};
        done += size;
        return true;
      },
      dst, entry.Bounds, keep, mirror, reference, same, begun);
}

bool TVxHistoryStore::ShownFits(const TEntry &entry, const TVxPixels *mirror,
                                uint64_t imageVersion) const {
  if (!mirror || imageVersion == 0 || imageVersion != ShownVersion) return false;
  const auto shown = Entries.find(ShownId);
  return shown != Entries.end() && shown->second.Format == entry.Format &&
         shown->second.Bounds == entry.Bounds;
}

bool TVxHistoryStore::UnpackOverMirror(const TEntry &entry, const TVxPixels &image,
                                       const TVxPixels &mirror, bool &same) const {
  // The mirror is left alone until the end, so that it still holds what the
  // overwritten rows showed when the copy cannot be read; and the rows are
  // compared with it before they are overwritten, so that it does hold it.
  int32_t begun = 0;
  const bool ok = Unpack(entry, image, nullptr, nullptr, &mirror, &same, begun);
  const TVxRect bounds = entry.Bounds;
  if (ok) {
    CopyPixelRows(mirror, image, bounds);
    return true;
  }
  CopyPixelRows(image, mirror, {bounds.Left, bounds.Top, bounds.Right, bounds.Top + begun});
  // A copy that could not be read fails the exchange; an image that is not
  // what the mirror says takes the ordinary one.
  return !same;
}

bool TVxHistoryStore::Exchange(uint64_t id, const TVxPixels &image, const TVxPixels *mirror,
                               uint64_t imageVersion) {
  std::unique_lock lock(Lock);
  auto found = Entries.find(id);
  if (found == Entries.end()) return false;
  // A compressed copy comes back raw, into the spare block when it fits:
  // like a new step, it waits for room when undos come faster than the
  // worker can make it. When the step can take the compressed form of what
  // the image shows instead, no block is needed: the mirror holds the
  // image's rows while the exchange may still fail.
  TVxPixelBuffer raw;
  uint64_t coming = 0;
  if (found->second.Tier != TTier::Raw && !ShownFits(found->second, mirror, imageVersion)) {
    const int32_t format = found->second.Format;
    const TVxRect bounds = found->second.Bounds;
    TakeSpare(format, bounds, raw);
    coming = BlockBytes(format, bounds);
    // An undo waits only while the history is past its budget already: the
    // worker's compression under way would keep it waiting longer than the
    // undo itself takes, and it brings the history back soon after.
    WaitForRoom(lock, coming, !raw.Bits, coming);
    // The worker may have freed a block while we waited.
    if (!raw.Bits) TakeSpare(format, bounds, raw);
  }
  InFlight += coming;
  TEntry *entry = Claim(lock, id);
  if (!entry) {
    InFlight -= coming;
    OfferSpare(raw);
    return false;
  }
  const TVxRect bounds = entry->Bounds;
  const auto holds = [&](const TVxPixels &pixels) {
    return pixels.Bits && pixels.Format == entry->Format &&
           IntersectRect(pixels.GetBounds(), bounds) == bounds;
  };
  if (!holds(image) || (mirror && !holds(*mirror))) {
    InFlight -= coming;
    OfferSpare(raw);
    Finish(*entry);
    return false;
  }
  const TTier tier = entry->Tier;
  // The compressed form of what the image showed after the last exchange,
  // while nothing else has changed the image since: the model's version
  // says nothing did through it, and the rows are checked against the
  // mirror on the way, which catches a change that the mirror missed.
  TEntry *shown = ShownFits(*entry, mirror, imageVersion) ? Claim(lock, ShownId) : nullptr;
  lock.unlock();
  // Claimed: the worker leaves the entries alone until Finish.
  bool ok = true, same = shown != nullptr;
  if (tier == TTier::Raw) {
    SwapRows(entry->Raw, image, bounds, mirror, shown ? &same : nullptr);
  } else {
    bool ordinary = true;
    if (shown && !raw.Bits) {
      ok = UnpackOverMirror(*entry, image, *mirror, same);
      ordinary = ok && !same;
    }
    // Without the compressed form of what the image shows (or when the
    // image turned out not to be what the mirror says), the image's rows
    // go into a block of their own, which the step keeps.
    if (ordinary) {
      if (!raw.Bits) raw.SetFormatAndBounds(entry->Format, bounds);
      ok = raw.Bits != nullptr;
      int32_t begun = 0;
      if (ok) ok = Unpack(*entry, image, &raw, mirror, mirror, shown ? &same : nullptr, begun);
      if (!ok && begun > 0) {
        // What was overwritten goes back: the rows were kept just before.
        const TVxRect touched{bounds.Left, bounds.Top, bounds.Right, bounds.Top + begun};
        CopyPixelRows(image, raw, touched);
        if (mirror) CopyPixelRows(*mirror, raw, touched);
      }
    }
  }
  lock.lock();
  InFlight -= coming;
  const bool reuse = ok && shown && same;
  TEntry brought;  // the compressed form the image shows now
  if (ok && tier != TTier::Raw) {
    Account(*entry, -1);
    MovePacked(*entry, brought);
    if (reuse) {
      Account(*shown, -1);
      MovePacked(*shown, *entry);
    } else {
      entry->Raw.Swap(raw);
      entry->Tier = TTier::Raw;
    }
    Account(*entry, +1);
  } else if (reuse) {
    // A raw copy of what the image showed gives way to its compressed form,
    // and its block becomes the spare.
    Account(*entry, -1);
    raw.Swap(entry->Raw);
    Account(*shown, -1);
    MovePacked(*shown, *entry);
    Account(*entry, +1);
  }
  if (ok) entry->Stamp = ++Clock;
  if (!ok || reuse) OfferSpare(raw);
  Finish(*entry);
  if (shown) Finish(*shown);
  if (ok) {
    // What the image showed is gone; what it shows now is kept compressed
    // when a later exchange may use it.
    if (reuse) {
      Entries.erase(ShownId);  // emptied above, out of the accounts
      ShownVersion = ShownBy = 0;
    } else {
      DropShown(lock);
    }
    if (tier != TTier::Raw && mirror && imageVersion != 0) {
      TEntry &next = Entries[ShownId];
      next.Shown = true;
      next.Bounds = bounds;
      next.Format = entry->Format;
      MovePacked(brought, next);
      next.Stamp = ++Clock;
      Account(next, +1);
      ShownBy = id;
      ShownVersion = 0;  // until the caller tells the version it made
      Wake();
    } else if (brought.Tier == TTier::Spilled && brought.PackedBytes > 0) {
      File->Discard(brought.Offset, brought.PackedBytes);
    }
  }
  lock.unlock();
  // The raw copy that the exchange replaced, and a compressed form nobody
  // wants, are freed outside the lock.
  raw.Clear();
  return ok;
}

bool TVxHistoryStore::CopyOut(uint64_t id, TVxPixelBuffer &out) {
  out.Clear();
  std::unique_lock lock(Lock);
  // The copy is about to replace the image.
  DropShown(lock);
  TEntry *entry = Claim(lock, id);
  if (!entry) return false;
  lock.unlock();
  const TVxRect bounds = entry->Bounds;
  out.SetFormatAndBounds(entry->Format, bounds);
  bool ok = out.Bits != nullptr;
  if (ok && entry->Tier == TTier::Raw) {
    CopyPixelRows(out, entry->Raw, bounds);
  } else if (ok) {
    int32_t begun = 0;
    ok = Unpack(*entry, out, nullptr, nullptr, nullptr, nullptr, begun);
  }
  lock.lock();
  Finish(*entry);
  lock.unlock();
  if (!ok) out.Clear();
  return ok;
}

void TVxHistoryStore::WaitUntilSettled() {
  std::unique_lock lock(Lock);
  TJob job;
  Changed.wait(lock, [&] { return Stopping || !(Working || FindJob(job)); });
}

bool TVxHistoryStore::TakeSpillFailure() {
  std::lock_guard guard(Lock);
  if (!SpillFailed || SpillFailureTold) return false;
  SpillFailureTold = true;
  return true;
}

TVxHistoryStore::TUsage TVxHistoryStore::Usage() const {
  std::lock_guard guard(Lock);
  return FUsage;
}

std::filesystem::path TVxHistoryStore::SpillPath() const {
  std::lock_guard guard(Lock);
  return File ? File->Path() : std::filesystem::path();
}

void TVxHistoryStore::Account(const TEntry &entry, int sign) {
  const auto add = [sign](uint64_t &total, uint64_t bytes) {
    total = sign > 0 ? total + bytes : total - std::min(total, bytes);
  };
  // The counts are of steps; the compressed form of what the image shows
  // belongs to none.
  const int count = entry.Shown ? 0 : sign;
  if (entry.Shown) add(FUsage.ShownBytes, entry.PackedBytes);
  switch (entry.Tier) {
    case TTier::Raw:
      add(FUsage.MemoryBytes, BlockBytes(entry.Raw));
      add(FUsage.RawBytes, BlockBytes(entry.Raw));
      FUsage.Raw += count;
      break;
    case TTier::Packed:
      add(FUsage.MemoryBytes, entry.PackedBytes);
      FUsage.Packed += count;
      break;
    case TTier::Spilled:
      add(FUsage.SpilledBytes, entry.PackedBytes);
      FUsage.Spilled += count;
      break;
  }
}

// --- The worker ----------------------------------------------------------------

bool TVxHistoryStore::FindJob(TJob &job) const {
  // The worker aims below the budget by the largest copy it has seen (up to
  // a quarter of the budget), so that the next step, or an undo that brings
  // a spilled copy back, finds room at once instead of waiting for a spill.
  const uint64_t target = Options.Budget - std::min(Options.Budget / 4, Largest);
  const bool over = FUsage.MemoryBytes - WantedSpareBytes() + Incoming > target;
  const TEntry *oldestRaw = nullptr;
  const TEntry *oldestPacked = nullptr;
  uint64_t oldestRawId = 0, oldestPackedId = 0, newestRawStamp = 0;
  for (const auto &[id, entry] : Entries) {
    if (entry.Tier == TTier::Raw) newestRawStamp = std::max(newestRawStamp, entry.Stamp);
    if (entry.Busy || entry.Pinned) continue;
    if (entry.Tier == TTier::Raw && (!oldestRaw || entry.Stamp < oldestRaw->Stamp)) {
      oldestRaw = &entry;
      oldestRawId = id;
    } else if (entry.Tier == TTier::Packed &&
               (!oldestPacked || entry.Stamp < oldestPacked->Stamp)) {
      oldestPacked = &entry;
      oldestPackedId = id;
    }
  }
  // The newest copy stays raw as long as anything else can make room: it is
  // the one an undo wants next, and an undo of a raw copy needs no memory.
  const bool newest = oldestRaw && oldestRaw->Stamp == newestRawStamp;
  // Someone waits for room: a spill makes it soonest.
  if (Incoming > 0 && over && oldestPacked && CanSpill(*oldestPacked)) {
    job = {oldestPackedId, true};
    return true;
  }
  if (oldestRaw && !newest && (over || FUsage.RawBytes > RecentBytes)) {
    job = {oldestRawId, false};
    return true;
  }
  if (over && oldestPacked && !Options.SpillFolder.empty() && !FileFailed) {
    job = {oldestPackedId, true};
    return true;
  }
  if (oldestRaw && over) {
    job = {oldestRawId, false};
    return true;
  }
  // The compressed form of what the image shows saves work, but it belongs
  // to no step: in memory past the budget, it goes.
  if (over) {
    const auto shown = Entries.find(ShownId);
    if (shown != Entries.end() && shown->second.Tier == TTier::Packed && !shown->second.Busy) {
      job = {ShownId, false, false, true};
      return true;
    }
  }
  // The spare block goes last: it saves the next whole-image step the
  // cost of new memory.
  if (over && SpareToDrop() >= 0) {
    job = {0, false, true};
    return true;
  }
  return false;
}

bool TVxHistoryStore::WriteSpill(const TEntry &entry, uint64_t &offset) {
  if (!File) {
    std::error_code error;
    auto made = platform::SpillFile::Create(Options.SpillFolder, error);
    std::lock_guard guard(Lock);
    File = std::move(made);
    FileFailed = !File;
    if (!File) return false;
  }
  offset = File->Reserve(entry.PackedBytes);
  uint64_t at = offset;
  for (const auto &chunk : entry.Packed) {
    // An undo that wants the copy back takes it from memory rather than
    // wait for the rest of the write.
    if (entry.Cancel.load(std::memory_order_relaxed) ||
        File->Write(at, chunk.data(), chunk.size())) {
      File->Discard(offset, entry.PackedBytes);
      return false;
    }
    at += chunk.size();
  }
  return true;
}

void TVxHistoryStore::Run() {
  ZSTD_CCtx *context = ZSTD_createCCtx();
  std::unique_lock lock(Lock);
  while (!Stopping) {
    TJob job;
    if (!context || !FindJob(job)) {
      Changed.notify_all();
      Changed.wait(lock);
      continue;
    }
    if (job.DropShown) {
      DropShown(lock);
      continue;
    }
    if (job.DropSpare) {
      TVxPixelBuffer spare;
      if (const int dropped = SpareToDrop(); dropped >= 0) ForgetSpare(Spares[dropped], spare);
      lock.unlock();
      spare.Clear();
      lock.lock();
      continue;
    }
    Working = true;
    // Chosen with the waiting caller in mind: this one is not to yield.
    if (!job.Spill) Yield = false;
    TEntry &entry = Entries.at(job.Id);
    entry.Busy = true;
    lock.unlock();
    TChunks packed;
    uint64_t bytes = 0, offset = 0;
    const bool ok = job.Spill ? WriteSpill(entry, offset)
                              : PackRows(context, entry.Raw, entry.Bounds, packed, bytes,
                                         [&] { return entry.Cancel || Yield; });
    lock.lock();
    TVxPixelBuffer freed;
    if (ok) {
      ++(job.Spill ? FUsage.SpillWrites : FUsage.Compressions);
      Account(entry, -1);
      if (job.Spill) {
        packed.swap(entry.Packed);
        entry.Offset = offset;
        entry.Tier = TTier::Spilled;
      } else {
        freed.Swap(entry.Raw);
        entry.Packed = std::move(packed);
        entry.PackedBytes = bytes;
        entry.Tier = TTier::Packed;
      }
      Account(entry, +1);
      OfferSpare(freed);
    } else if (entry.Cancel || (!job.Spill && Yield)) {
      // Its user took it back, or a spill goes first; it may come up again
      // later.
    } else if (job.Spill) {
      // Kept in memory past the budget; the user hears of it once.
      entry.Pinned = true;
      SpillFailed = true;
    } else {
      entry.Pinned = true;
    }
    Working = false;
    Finish(entry);
    // Memory goes back to the system outside the lock.
    lock.unlock();
    freed.Clear();
    packed.clear();
    lock.lock();
  }
  lock.unlock();
  ZSTD_freeCCtx(context);
}
