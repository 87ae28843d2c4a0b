#pragma once
// Recovery copies of unsaved work: kept in the background while a photo has
// unsaved changes, written at once when the session ends on a signal, and
// offered back at the next start when the program that wrote them is gone.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "base/VxTypes.h"
#include "documents/VxRecoveryCopy.h"
#include "framework/VxApplication.h"
#include "framework/VxModule.h"

class TVxDocument;
class TVxGraphicsDocument;
class TVxGraphicsEditor;
namespace platform {
class NamedMutex;
}

// A copy found at start: where it is and what it says of itself.
struct TVxFoundRecoveryCopy {
  std::filesystem::path Path;
  TVxRecoveryInfo Info;
  uintmax_t Bytes = 0;
};

class TVxRecoveryModule : public TVxModule, public IVxSessionEnd {
  Q_OBJECT
 public:
  static constexpr TVxGUID SectionGuid =
      TVxGUID::FromLiteral("{4CD31C2D-9C05-443D-A4F9-5BF5F4C2E7F0}");
  // A copy is also made after this many new undo steps since the last one.
  static constexpr int64_t StepsBetweenCopies = 20;

  // The file name's ending.
  static constexpr const char *Extension = ".velora-recovery";

  explicit TVxRecoveryModule(QObject *owner);
  ~TVxRecoveryModule() override;

  // Minutes between copies of a photo with unsaved changes; 0 makes copies
  // only when the session ends. The environment's VELORA_AUTOSAVE_SECONDS,
  // when set, takes its place (for tests).
  int32_t AutosaveMinutes = 3;

  // $XDG_STATE_HOME/velora/recovery; empty when there is no home.
  static std::filesystem::path Folder();
  // The copies no running program owns, newest first; damaged ones are
  // left out.
  static std::vector<TVxFoundRecoveryCopy> FindOrphans(const std::filesystem::path &folder);

  void LoadSettings(TVxSDFReader &reader) override;
  void SaveSettings(TVxSDFWriter &writer) override;
  // Looks for copies left by a program that is gone; the offer follows once
  // the main window shows.
  void Initialize() override;
  void Start() override;
  // Commits open edits and writes a copy of every photo with unsaved
  // changes, waiting for it; the copies stay for the next start.
  void EndSession() override;
  void Localize() override {}

  // A copy of every changed photo in the background, now.
  void AutosaveNow();

 private:
  struct TTracked {
    QPointer<TVxDocument> Document;
    std::filesystem::path Path;
    // The history's count of steps ever added and its position when the
    // copy was made; -1 before the first.
    int64_t StepsAtCopy = -1;
    int32_t PositionAtCopy = -1;
    bool Written = false;
    // A copy is wanted (the timer said so) once no edit is open.
    bool Due = false;
  };
  struct TJob;

  bool Unattended() const;
  TVxGraphicsEditor *Editor() const;
  void OfferOrphans();
  void RestoreNewest(std::vector<TVxFoundRecoveryCopy> &found);
  bool Restore(const TVxFoundRecoveryCopy &copy);
  void Discard(const std::vector<TVxFoundRecoveryCopy> &found);
  // Follows the editor's documents: new ones are tracked, copies of saved
  // or closed ones are deleted; copies after StepsBetweenCopies steps.
  void Watch();
  void OnTimer();
  TTracked &Track(TVxDocument *document);
  bool NeedsCopy(const TTracked &tracked) const;
  // Starts a snapshot of the photo, which TakeSlice continues and hands to
  // the worker when complete.
  void StartCopy(TTracked &tracked);
  void TakeSlice();
  // The photo changed while its snapshot was taken: it is dropped, and
  // tried again at the next turn of the timer or of the steps.
  void AbandonSnapshot();
  void StartWorker();
  void CopyFinished(TVxDocument *document, std::filesystem::path path, std::error_code error);
  void JoinWorker();
  std::filesystem::path PathFor(const TVxDocument &document) const;
  static TVxRecoveryInfo InfoFor(const TVxGraphicsDocument &document);
  void RemoveCopy(TTracked &tracked);

  std::unique_ptr<platform::NamedMutex> Owner;
  std::string OwnerTag;
  std::vector<TTracked> Tracked;
  std::vector<TVxFoundRecoveryCopy> Orphans;
  QTimer Timer;
  std::unique_ptr<TJob> Snapshot;
  std::thread Worker;
  bool WorkerBusy = false;
  bool RefusalTold = false;
  bool Ending = false;
};
