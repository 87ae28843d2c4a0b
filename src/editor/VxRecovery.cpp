/*
 * Keeps recovery copies of unsaved image documents in a per-user folder, and offers the copies
 * that earlier runs left behind. Each run holds a named mutex carrying its tag, and each copy's
 * file name carries that tag, so a copy whose mutex nobody holds is an orphan. Initialize finds
 * the orphans and Start posts the offer. While the program runs, the idle handler Watch and the
 * autosave timer track every open document. A snapshot is taken in row slices on the main thread,
 * written by a worker thread, and its result comes back through a queued call to CopyFinished.
 * EndSession writes what is still unsaved synchronously.
 */
#include "editor/VxRecovery.h"

#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "documents/VxGraphicsDocument.h"
#include "documents/VxGraphicsFormats.h"
#include "editor/VxDemonstration.h"
#include "editor/VxGraphicsEditor.h"
#include "framework/VxText.h"
#include "platform/AppFolders.h"
#include "platform/NamedMutex.h"

namespace fs = std::filesystem;

namespace {

// With a copy's owner tag appended, this names the mutex that the owning run holds.
constexpr const char *OwnerPrefix = "VeloraRecovery-";

// "<name>.<time>.<owner>-<serial>.velora-recovery": the owner is the
// running program's tag, which its named mutex carries too.
std::string OwnerOf(const fs::path &file) {
  // Callers check IsCopyName first, so the name is longer than the extension. Example: stem
  // "cat.T.4100-1700-3" gives tag "4100-1700-3" after the last dot, and owner "4100-1700" before
  // its last dash, which is a pid-stamp OwnerTag.
  std::string stem = file.filename().string();
  stem.resize(stem.size() - std::strlen(TVxRecoveryModule::Extension));
  const size_t dot = stem.rfind('.');
  if (dot == std::string::npos) return {};
  const std::string tag = stem.substr(dot + 1);
  const size_t serial = tag.rfind('-');
  return serial == std::string::npos ? std::string() : tag.substr(0, serial);
}

// True only when the name ends with the extension and has at least one character before it.
bool IsCopyName(const fs::path &file) {
  const std::string name = file.filename().string();
  const std::string extension = TVxRecoveryModule::Extension;
  return name.size() > extension.size() &&
         name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

// A name part that is safe and short whatever the photo's name holds.
std::string NamePart(const QString &name) {
  // The name is encoded as a file name. Slashes become underscores so the part stays inside the
  // folder, the part is cut to 100 bytes, and an empty result becomes "Untitled".
  std::string part = QFile::encodeName(name).toStdString();
  std::replace(part.begin(), part.end(), '/', '_');
  if (part.size() > 100) part.resize(100);
  return part.empty() ? "Untitled" : part;
}

// Seconds since the epoch, the unit SavedAt holds and QDateTime::fromSecsSinceEpoch reads back.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One line of the offer: the photo's file name (or a placeholder text when the copy has no path),
// when it was saved, and the copy's size, all in the user's locale.
QString DescribeCopy(const TVxFoundRecoveryCopy &copy) {
  const QString name =
      copy.Info.DocumentPath.empty()
          ? Text(74)
          : QFileInfo(QFile::decodeName(copy.Info.DocumentPath.c_str())).fileName();
  const QLocale locale;
  const QString time =
      locale.toString(QDateTime::fromSecsSinceEpoch(copy.Info.SavedAt), QLocale::ShortFormat);
  return QStringLiteral("%1  (%2, %3)")
      .arg(name, time, locale.formattedDataSize(static_cast<qint64>(copy.Bytes)));
}

}  // namespace

// A snapshot in progress. Its buffers are filled slice by slice from the document and then moved
// whole into the worker thread, so the thread never reads the document's own pixels.
struct TVxRecoveryModule::TJob {
  TVxPixelBuffer Image, Original;
  TVxRecoveryInfo Info;
  fs::path Path;
  QPointer<TVxDocument> Document;
  // The history as the snapshot began: any new step ends it.
  int64_t Steps = 0;
  // The history position at the start; together with Steps it detects new steps, undo and redo.
  int32_t Position = 0;
  // Rows copied so far, of the image and then of the original.
  int32_t Row = 0;
};

// The tag joins the process id with the start time in milliseconds, so a later run that reuses the
// pid still gets a different tag. The mutex is held for the whole run and marks this run's copies
// as owned.
TVxRecoveryModule::TVxRecoveryModule(QObject *owner) : TVxModule(owner) {
  const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  OwnerTag = std::to_string(getpid()) + "-" + std::to_string(stamp);
  Owner = std::make_unique<platform::NamedMutex>(OwnerPrefix + OwnerTag);
  connect(&Timer, &QTimer::timeout, this, &TVxRecoveryModule::OnTimer);
}

TVxRecoveryModule::~TVxRecoveryModule() {
  // Watch is unhooked first, then any write in flight is awaited, so no copy is written after the
  // removals below.
  if (TVxApplication *application = Application())
    application->RemoveIdleHandler(TVxMethod(this, &TVxRecoveryModule::Watch));
  JoinWorker();
  // A photo closed without saving takes its copy along; one still open at
  // this point was not closed by its user, and keeps it.
  for (TTracked &tracked : Tracked)
    if (!Ending && (!tracked.Document || tracked.Document->IsSaved())) RemoveCopy(tracked);
  // A name nobody holds any more is as good as none: the lock file goes.
  const fs::path lock = Owner->Path();
  // The mutex is released before its lock file is deleted.
  Owner.reset();
  std::error_code error;
  fs::remove(lock, error);
}

// Empty when the platform has no user state folder; FindOrphans then returns nothing.
fs::path TVxRecoveryModule::Folder() {
  const auto state = platform::UserStateFolder();
  return state ? *state / "velora" / "recovery" : fs::path();
}

// Skips copies whose owner's mutex is held, that is, copies of a run still going. It also skips
// copies whose header cannot be read; these are reported on stderr and left in place. The rest are
// returned newest first.
std::vector<TVxFoundRecoveryCopy> TVxRecoveryModule::FindOrphans(const fs::path &folder) {
  std::vector<TVxFoundRecoveryCopy> found;
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error)) return found;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path &path = it->path();
    if (!IsCopyName(path) || !it->is_regular_file(error)) continue;
    const std::string owner = OwnerOf(path);
    if (owner.empty() || platform::NamedMutex::IsHeldByAnyone(OwnerPrefix + owner)) continue;
    TVxFoundRecoveryCopy copy;
    copy.Path = path;
    std::string why;
    if (!ReadRecoveryInfo(path, copy.Info, why)) {
      std::fprintf(stderr, "velora: %s is not offered: %s\n", path.c_str(), why.c_str());
      continue;
    }
    copy.Bytes = it->file_size(error);
    found.push_back(std::move(copy));
  }
  std::sort(found.begin(), found.end(),
            [](const auto &a, const auto &b) { return a.Info.SavedAt > b.Info.SavedAt; });
  return found;
}

void TVxRecoveryModule::LoadSettings(TVxSDFReader &reader) {
  if (!reader.OpenSection(1, SectionGuid)) return;
  int32_t minutes = AutosaveMinutes;
  // A day at most: anything larger is a damaged file, not a wish.
  if (reader.ReadInteger(1, minutes) && minutes >= 0 && minutes <= 24 * 60)
    AutosaveMinutes = minutes;
  reader.CloseNode();
}

void TVxRecoveryModule::SaveSettings(TVxSDFWriter &writer) {
  writer.BeginSection(1, SectionGuid);
  writer.WriteInteger(1, AutosaveMinutes);
  writer.EndNode();
}

// True while a demonstration plays with exit-after-play. In that case no orphans are offered, no
// copies are taken and EndSession writes nothing.
bool TVxRecoveryModule::Unattended() const {
  const TVxDemonstrationModule *demonstrations = DemonstrationModule();
  return demonstrations && demonstrations->CommandLine.ExitAfterPlay;
}

TVxGraphicsEditor *TVxRecoveryModule::Editor() const {
  return Application() ? Application()->Find<TVxGraphicsEditor>() : nullptr;
}

void TVxRecoveryModule::Initialize() {
  TVxModule::Initialize();
  if (Unattended()) return;
  Orphans = FindOrphans(Folder());
  // The offer comes first; the tutorials can wait for another start.
  if (!Orphans.empty())
    if (TVxDemonstrationModule *demonstrations = DemonstrationModule())
      demonstrations->ChooserAtStartSuppressed = true;
}

void TVxRecoveryModule::Start() {
  TVxApplication *application = Application();
  if (!application || Unattended()) return;
  // Example: 5 minutes gives 300 s. The environment override is in seconds and is clamped to
  // 0..86400. A value of 0 leaves the timer off, while Watch still runs on idle.
  int64_t seconds = int64_t{AutosaveMinutes} * 60;
  if (const char *override = std::getenv("VELORA_AUTOSAVE_SECONDS"))
    seconds = std::clamp<int64_t>(std::atoll(override), 0, 24 * 3600);
  if (seconds > 0) Timer.start(std::chrono::seconds(seconds));
  application->AddIdleHandler(TVxMethod(this, &TVxRecoveryModule::Watch));
  // The offer is posted rather than shown here, so it appears once the event loop runs.
  if (!Orphans.empty())
    application->PostCall(TVxMethod(this, &TVxRecoveryModule::OfferOrphans), this);
}

void TVxRecoveryModule::OfferOrphans() {
  std::vector<TVxFoundRecoveryCopy> found;
  // The list is moved out first, so a second call finds it empty and offers nothing.
  found.swap(Orphans);
  TVxApplication *application = Application();
  if (found.empty() || !application || application->IsSessionEnding()) return;
  QString list;
  for (const TVxFoundRecoveryCopy &copy : found)
    list += QStringLiteral("\n  ") + DescribeCopy(copy);
  const int answer =
      application->MessageBox(Text(5950) + list + QStringLiteral("\n\n") + Text(5957), Text(5951),
                              MbYesNoCancel | MbIconQuestion, {Text(5952), Text(5953), Text(5954)});
  // Cancel leaves the files alone; because no running program owns them, they are found again at
  // the next start.
  if (answer == IdYes)
    RestoreNewest(found);
  else if (answer == IdNo)
    Discard(found);
}

void TVxRecoveryModule::RestoreNewest(std::vector<TVxFoundRecoveryCopy> &found) {
  // One photo is open at a time: the newest is restored, the others are
  // offered again at the next start.
  TVxGraphicsEditor *editor = Editor();
  if (!editor) return;
  if (editor->IsMultiDocument())
    for (const TVxFoundRecoveryCopy &copy : found) Restore(copy);
  else
    Restore(found.front());
}

bool TVxRecoveryModule::Restore(const TVxFoundRecoveryCopy &copy) {
  TVxGraphicsEditor *editor = Editor();
  if (!editor || !editor->CanReplaceDocument()) return false;
  TVxRecoveryInfo info;
  TVxPixelBuffer image, original;
  std::string why;
  std::unique_ptr<TVxDocument> created = editor->CreateDocument();
  auto *graphics = dynamic_cast<TVxGraphicsDocument *>(created.get());
  bool ok = graphics && ReadRecoveryCopy(copy.Path, info, image, original, why);
  // A copy without an original gets one equal to the image.
  if (ok && !original.Bits) {
    original.SetFormatAndBounds(image.Format, image.GetBounds());
    original.Assign(image);
  }
  ok = ok && graphics->Model().AdoptBuffers(image, &original) && graphics->UpdateBackup();
  if (!ok) {
    // Any failure for which the reader gave no reason is reported as lack of memory.
    if (why.empty()) why = "not enough memory";
    if (TVxApplication *application = Application())
      application->MessageBox(FormattedText(5955, DescribeCopy(copy)) + QStringLiteral("\n") +
                                  QString::fromStdString(why),
                              MbOk | MbIconError);
    return false;
  }
  created->SetFormat(info.DocumentFormat);
  created->ProposedName = QFile::decodeName(info.DocumentPath.c_str());
  created->NotifyChanged();
  TVxDocument *doc = nullptr;
  // The document is added unsaved, with the recovered path as its proposed name.
  if (!editor->AddFilledDocument(std::move(created), doc) || !doc) return false;
  doc->SetSaved(false);
  editor->UpdateCaption();
  // The copy becomes this document's own, so that it stays until the work
  // is saved, and is no longer anybody else's to offer.
  TTracked &tracked = Track(doc);
  std::error_code error;
  // If the rename fails, the old file stays under its old owner's tag and is offered again at a
  // later start.
  fs::rename(copy.Path, tracked.Path, error);
  if (!error) {
    tracked.Written = true;
    // Recording the history counts marks the copy as current, so Watch writes nothing until the
    // user changes the image.
    tracked.StepsAtCopy = doc->History().PushCount();
    tracked.PositionAtCopy = doc->History().GetPosition();
  }
  return true;
}

void TVxRecoveryModule::Discard(const std::vector<TVxFoundRecoveryCopy> &found) {
  std::error_code error;
  for (const TVxFoundRecoveryCopy &copy : found) fs::remove(copy.Path, error);
}

// Returns the document's existing entry, or adds one. The file name is fixed at that moment from
// the name, the time, the owner tag and a run-wide serial, e.g. "cat.png.<time>.<tag>-3" followed
// by the extension. A later rename of the document therefore does not move its copy.
TVxRecoveryModule::TTracked &TVxRecoveryModule::Track(TVxDocument *document) {
  for (TTracked &tracked : Tracked)
    if (tracked.Document == document) return tracked;
  static int serial = 0;
  const QString name =
      document->FileName().isEmpty() ? document->ProposedName : document->FileName();
  const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH.mm.ss"));
  const std::string file = NamePart(QFileInfo(name).fileName()) + "." + time.toStdString() + "." +
                           OwnerTag + "-" + std::to_string(++serial) + Extension;
  TTracked tracked;
  tracked.Document = document;
  tracked.Path = Folder() / file;
  Tracked.push_back(std::move(tracked));
  return Tracked.back();
}

// A copy is needed for an unsaved document that has none yet, or whose push count or position
// moved since the last copy. A PositionAtCopy of -1 always counts as moved.
bool TVxRecoveryModule::NeedsCopy(const TTracked &tracked) const {
  const TVxDocument *document = tracked.Document.data();
  if (!document || document->IsSaved()) return false;
  return !tracked.Written || tracked.StepsAtCopy != document->History().PushCount() ||
         tracked.PositionAtCopy != document->History().GetPosition();
}

void TVxRecoveryModule::Watch() {
  TVxGraphicsEditor *editor = Editor();
  if (Ending || !editor) return;
  // Every open document gets an entry, saved ones included; a saved one's entry does nothing until
  // it changes.
  for (int i = 0; i < editor->DocumentCount(); ++i) Track(editor->Document(i));
  for (auto it = Tracked.begin(); it != Tracked.end();) {
    // The document was destroyed, so its copy and its entry go.
    if (!it->Document) {
      RemoveCopy(*it);
      it = Tracked.erase(it);
      continue;
    }
    if (it->Document->IsSaved()) {
      RemoveCopy(*it);
    } else if (NeedsCopy(*it) && (it->Due || it->Document->History().PushCount() -
                                                     std::max<int64_t>(it->StepsAtCopy, 0) >=
                                                 StepsBetweenCopies)) {
      StartCopy(*it);
    }
    ++it;
  }
}

void TVxRecoveryModule::OnTimer() {
  Watch();
  AutosaveNow();
}

// Each document that needs a copy is marked Due, so one that cannot start now (open stroke,
// snapshot or write running) is copied by a later Watch whatever its step count.
void TVxRecoveryModule::AutosaveNow() {
  for (TTracked &tracked : Tracked)
    if (NeedsCopy(tracked)) {
      tracked.Due = true;
      StartCopy(tracked);
    }
}

TVxRecoveryInfo TVxRecoveryModule::InfoFor(const TVxGraphicsDocument &document) {
  // An exchange file belongs to the host, and is gone when it ends: a
  // recovered photo from it has no file of its own.
  const bool own = !document.ReadFromExchangeFile;
  const QString name = document.FileName().isEmpty() ? document.ProposedName : document.FileName();
  TVxRecoveryInfo info;
  if (own) {
    info.DocumentPath = QFile::encodeName(name).toStdString();
    info.DocumentFormat = document.Format();
  }
  // Taken when the snapshot starts, not when the write ends.
  info.SavedAt = Now();
  return info;
}

void TVxRecoveryModule::StartCopy(TTracked &tracked) {
  auto *graphics = qobject_cast<TVxGraphicsDocument *>(tracked.Document.data());
  // A stroke still open is copied once it is committed.
  if (WorkerBusy || Snapshot || !graphics || graphics->IsEditing() || !graphics->ImagePixels() ||
      !graphics->OriginalPixels())
    return;
  tracked.Due = false;
  auto job = std::make_unique<TJob>();
  const TVxPixels &image = *graphics->ImagePixels(), &original = *graphics->OriginalPixels();
  job->Image.SetFormatAndBounds(image.Format, image.GetBounds());
  job->Original.SetFormatAndBounds(original.Format, original.GetBounds());
  // Both buffers are allocated up front, and a failed allocation is reported like a failed write.
  if (!job->Image.Bits || !job->Original.Bits) {
    CopyFinished(graphics, tracked.Path, std::make_error_code(std::errc::not_enough_memory));
    return;
  }
  job->Info = InfoFor(*graphics);
  job->Path = tracked.Path;
  job->Document = graphics;
  job->Steps = graphics->History().PushCount();
  job->Position = graphics->History().GetPosition();
  Snapshot = std::move(job);
  TakeSlice();
}

// Copies about RecoverySliceBytes worth of rows per call and reschedules itself through the event
// loop, so the interface keeps responding. Any change to the document between slices abandons the
// snapshot.
void TVxRecoveryModule::TakeSlice() {
  if (!Snapshot) return;
  TJob &job = *Snapshot;
  auto *graphics = qobject_cast<TVxGraphicsDocument *>(job.Document.data());
  if (Ending || !graphics || graphics->IsEditing() || !graphics->ImagePixels() ||
      !graphics->OriginalPixels() || graphics->History().PushCount() != job.Steps ||
      graphics->History().GetPosition() != job.Position ||
      graphics->ImagePixels()->GetBounds() != job.Image.GetBounds() ||
      graphics->OriginalPixels()->GetBounds() != job.Original.GetBounds())
    return AbandonSnapshot();
  // Row counts through the image first, then through the original. Example: with an image of 1000
  // rows, Row 1200 is row 200 of the original.
  const bool image = job.Row < job.Image.Height;
  const TVxPixels &from = image ? *graphics->ImagePixels() : *graphics->OriginalPixels();
  TVxPixelBuffer &to = image ? job.Image : job.Original;
  const int32_t first = image ? job.Row : job.Row - job.Image.Height;
  const int32_t rows = static_cast<int32_t>(
      std::max<int64_t>(1, RecoverySliceBytes / std::max<int64_t>(1, int64_t{from.Stride})));
  const int32_t end = std::min(to.Height, first + rows);
  CopyPixelRows(to, from, {to.Left, to.Top + first, to.Left + to.Width, to.Top + end});
  job.Row += end - first;
  if (job.Row < job.Image.Height + job.Original.Height) {
    QTimer::singleShot(0, this, &TVxRecoveryModule::TakeSlice);
    return;
  }
  // The copy is marked current as of the snapshot before the write finishes; if the write fails,
  // CopyFinished resets this.
  for (TTracked &tracked : Tracked)
    if (tracked.Document == job.Document) {
      tracked.StepsAtCopy = job.Steps;
      tracked.PositionAtCopy = job.Position;
    }
  StartWorker();
}

void TVxRecoveryModule::AbandonSnapshot() {
  for (TTracked &tracked : Tracked)
    if (tracked.Document == Snapshot->Document) {
      // The steps' turn comes again after as many new steps.
      tracked.StepsAtCopy = tracked.Document->History().PushCount();
      // A position of -1 matches no real one, so NeedsCopy stays true, while the reset push count
      // makes Watch wait for StepsBetweenCopies more steps.
      tracked.PositionAtCopy = -1;
    }
  Snapshot.reset();
}

void TVxRecoveryModule::StartWorker() {
  // A finished std::thread must be joined before it can be assigned a new one.
  JoinWorker();
  std::error_code error;
  fs::create_directories(Snapshot->Path.parent_path(), error);
  // The folder is made accessible to its owner only.
  fs::permissions(Snapshot->Path.parent_path(), fs::perms::owner_all, error);
  WorkerBusy = true;
  // The job moves into the thread, which owns the buffers until the write ends. The result returns
  // to the main thread through a queued call.
  Worker = std::thread([this, job = std::move(Snapshot)] {
    const std::error_code written =
        WriteRecoveryCopy(job->Path, job->Info, job->Image, &job->Original);
    QMetaObject::invokeMethod(
        this,
        [this, document = job->Document, path = job->Path, written] {
          CopyFinished(document, path, written);
        },
        Qt::QueuedConnection);
  });
}

// The entry must match both the document and the path. A copy that was moved or re-tracked after
// the job started therefore counts as untracked.
void TVxRecoveryModule::CopyFinished(TVxDocument *document, fs::path path, std::error_code error) {
  WorkerBusy = false;
  auto tracked = std::find_if(Tracked.begin(), Tracked.end(), [&](const TTracked &t) {
    return document && t.Document == document && t.Path == path;
  });
  if (error) {
    if (tracked != Tracked.end() && tracked->Document) {
      tracked->StepsAtCopy = tracked->Document->History().PushCount();
      tracked->PositionAtCopy = -1;
    }
    // Told once; the next copy is tried at the next turn of the timer or
    // of the steps, never at once again.
    if (RefusalTold || !Application()) return;
    RefusalTold = true;
    Application()->MessageBox(FormattedText(5956, QString::fromStdString(path.parent_path())) +
                                  QStringLiteral("\n") + QString::fromStdString(error.message()),
                              MbOk | MbIconWarning);
    return;
  }
  // Saved or closed while it was being written: it is out of date.
  if (tracked == Tracked.end() || !tracked->Document || tracked->Document->IsSaved()) {
    std::error_code ignored;
    fs::remove(path, ignored);
    if (tracked != Tracked.end()) tracked->Written = false;
    return;
  }
  tracked->Written = true;
}

void TVxRecoveryModule::JoinWorker() {
  if (Worker.joinable()) Worker.join();
}

// Only a copy this run wrote is removed. The -1 counts force a fresh copy if the document is
// edited again.
void TVxRecoveryModule::RemoveCopy(TTracked &tracked) {
  if (!tracked.Written) return;
  std::error_code error;
  fs::remove(tracked.Path, error);
  tracked.Written = false;
  tracked.StepsAtCopy = tracked.PositionAtCopy = -1;
}

// Drops any snapshot and waits for the worker, then writes each unsaved document at once on this
// thread, committing an open edit first. Ending keeps Watch, TakeSlice and the destructor's
// removals from touching the copies afterwards.
void TVxRecoveryModule::EndSession() {
  Ending = true;
  Snapshot.reset();
  JoinWorker();
  WorkerBusy = false;
  TVxGraphicsEditor *editor = Editor();
  if (Unattended() || !editor) return;
  for (int i = 0; i < editor->DocumentCount(); ++i) {
    auto *graphics = qobject_cast<TVxGraphicsDocument *>(editor->Document(i));
    if (!graphics) continue;
    // The stroke or patch in progress is part of the work.
    if (graphics->IsEditing()) graphics->EndToolEdit(graphics);
    if (graphics->IsSaved() || !graphics->ImagePixels()) continue;
    TTracked &tracked = Track(graphics);
    std::error_code error;
    fs::create_directories(tracked.Path.parent_path(), error);
    fs::permissions(tracked.Path.parent_path(), fs::perms::owner_all, error);
    error = WriteRecoveryCopy(tracked.Path, InfoFor(*graphics), *graphics->ImagePixels(),
                              graphics->OriginalPixels());
    if (error)
      std::fprintf(stderr, "velora: no recovery copy of %s could be written to %s: %s\n",
                   QFile::encodeName(graphics->DisplayName()).constData(), tracked.Path.c_str(),
                   error.message().c_str());
    else
      tracked.Written = true;
  }
}
