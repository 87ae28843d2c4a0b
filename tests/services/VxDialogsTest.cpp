/*
 * Tests the file-dialog service in three layers: the background preview worker alone, the open and
 * save dialogs, and an editor whose Open and Save As go through those dialogs. The worker is
 * driven by a fake format registry whose thumbnail creation can be held at a gate, so requests can
 * pile up while the worker is busy. The dialogs are never run: an answerer hook receives each
 * configured dialog, reads or sets its fields, and returns whether it was accepted. Every fake
 * thumbnail counts itself in a shared atomic, so each fixture can check that none outlives the
 * worker. Results reach the test through queued paints on the user-interface thread, so the tests
 * pump events in a bounded loop.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "documents/VxEditor.h"
#include "documents/VxGraphicsDocument.h"
#include "documents/VxGraphicsFormats.h"
#include "documents/VxJPEGOptions.h"
#include "framework/VxMainForm.h"
#include "framework/VxText.h"
#include "imaging/codecs/VxImage.h"
#include "services/VxDialogs.h"
#include "support/UiFixture.h"

namespace {

using testsupport::PixelBytes;
using testsupport::SamplePath;

// Turns a filesystem path into the QString the dialogs take, by way of its narrow string form.
QString Q(const std::filesystem::path &path) { return QString::fromStdString(path.string()); }

// Handles events until done() holds or five seconds have passed.
template <class F>
bool ProcessUntil(F done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 5000) return false;
    // Each round waits at most 10 ms for events, so the deadline is checked often. A false result
    // lets callers ASSERT on a timeout instead of hanging.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// --- the preview worker, without a dialog -----------------------------------

class TFakeThumbnail : public TVxThumbnail {
 public:
  // Alive is constructions minus destructions. It is atomic because the worker thread creates
  // thumbnails while the user-interface thread destroys them.
  explicit TFakeThumbnail(QString name) : Name(std::move(name)) { ++Alive; }
  ~TFakeThumbnail() override { --Alive; }
  // Drawing claims the whole box and reports success, so the dialog paints over its centre.
  bool Draw(QPainter &, const TVxRect &box, TVxRect &drawn) const override {
    drawn = box;
    return true;
  }
  QString Name;
  static std::atomic<int> Alive;
};
std::atomic<int> TFakeThumbnail::Alive = 0;

// Makes thumbnails on request; one name can be held at a gate until the
// test opens it, so requests can pile up while the worker is busy.
class TSlowFormats : public TVxFileFormats {
 public:
  // The registry lists no formats; only thumbnail creation (and, in a subclass below, file
  // description) is exercised.
  int32_t Count() const override { return 0; }
  const TVxFileFormatInfo *FormatInfo(int32_t) const override { return nullptr; }

  // Runs on the worker thread. It records the request and its size, wakes WaitUntilMaking, and
  // then blocks for as long as the name equals Gate. Names starting with "bad" fail after the
  // gate, so the no-thumbnail path runs.
  bool CreateThumbnail(const QString &name, int32_t width, int32_t height,
                       std::unique_ptr<TVxThumbnail> &thumbnail) const override {
    std::unique_lock<std::mutex> lock(Lock);
    Made.push_back(name);
    Sizes.push_back({width, height});
    Changed.notify_all();
    // Holding the worker here keeps it busy inside creation while the test queues more requests.
    // OpenGate clears Gate, which turns this predicate true.
    Changed.wait(lock, [&] { return name != Gate; });
    if (name.startsWith("bad")) return false;
    thumbnail = std::make_unique<TFakeThumbnail>(name);
    return true;
  }

  // Blocks the test thread until the newest recorded request is `name`, that is, until the worker
  // has entered creation for it.
  void WaitUntilMaking(const QString &name) const {
    std::unique_lock<std::mutex> lock(Lock);
    Changed.wait(lock, [&] { return !Made.empty() && Made.back() == name; });
  }
  void OpenGate() {
    std::lock_guard<std::mutex> lock(Lock);
    Gate.clear();
    Changed.notify_all();
  }
  QStringList MadeSoFar() const {
    std::lock_guard<std::mutex> lock(Lock);
    return Made;
  }

  // The name held at the gate. Tests set it before Start, while no worker exists.
  QString Gate;
  mutable std::mutex Lock;
  mutable std::condition_variable Changed;
  mutable QStringList Made;
  // The width and height of each request, in the order made.
  mutable std::vector<std::pair<int32_t, int32_t>> Sizes;
};

class PreviewThreadTest : public uitest::UiTest {
 protected:
  void TearDown() override {
    // The worker is destroyed first, so any thumbnail it still holds is released before the leak
    // check.
    Thread.reset();
    EXPECT_EQ(TFakeThumbnail::Alive, 0) << "a thumbnail leaked";
    UiTest::TearDown();
  }
  void Start() {
    // The paint callback reads the stored preview through UsePreview and records its name, or "-"
    // when none is stored.
    Thread = std::make_unique<TVxDialogPreviewThread>(Formats, &Context, [this] {
      Thread->UsePreview([this](const TVxThumbnail *preview) {
        // The static_cast holds because this registry only ever makes TFakeThumbnail.
        Painted << (preview ? static_cast<const TFakeThumbnail *>(preview)->Name : QString("-"));
      });
    });
  }

  TSlowFormats Formats;
  QObject Context;
  QStringList Painted;
  std::unique_ptr<TVxDialogPreviewThread> Thread;
};

TEST_F(PreviewThreadTest, OnlyTheNewestRequestIsPainted) {
  // "first" is held, so the next three requests arrive while the worker is busy with it.
  Formats.Gate = "first";
  Start();
  Thread->Request("first", 100, 80);
  Formats.WaitUntilMaking("first");
  for (const char *name : {"second", "third", "last"}) Thread->Request(name, 100, 80);
  Formats.OpenGate();

  // After the first paint, one more event round gives any further queued paint its chance to
  // arrive, so the single-entry check means something.
  ASSERT_TRUE(ProcessUntil([&] { return !Painted.isEmpty(); }));
  uitest::ProcessEvents();
  EXPECT_EQ(Painted, QStringList{"last"});
  // The stale thumbnail was made and thrown away; the skipped ones never made.
  EXPECT_EQ(Formats.MadeSoFar(), (QStringList{"first", "last"}));
  EXPECT_EQ(Formats.Sizes.back(), (std::pair<int32_t, int32_t>{100, 80}));
  EXPECT_EQ(TFakeThumbnail::Alive, 1);  // the one shown

  // ClearPreview releases the stored thumbnail, which brings the count from 1 to 0.
  Thread->ClearPreview();
  EXPECT_EQ(TFakeThumbnail::Alive, 0);

  // A file that yields no thumbnail paints nothing; the worker carries on.
  Thread->Request("bad.jpg", 10, 10);
  Thread->Request("good.jpg", 10, 10);
  // Painted already holds "last", so a size of 2 is reached only by "good.jpg"; "bad.jpg" adds no
  // entry.
  ASSERT_TRUE(ProcessUntil([&] { return Painted.size() == 2; }));
  EXPECT_EQ(Painted.back(), "good.jpg");
}

TEST_F(PreviewThreadTest, ClosingWhileAThumbnailIsMadePaintsNothing) {
  Formats.Gate = "big.jpg";
  Start();
  Thread->Request("big.jpg", 100, 80);
  Formats.WaitUntilMaking("big.jpg");
  // The worker is marked finished while it is still blocked in creation. The thumbnail it makes
  // after OpenGate must be discarded, neither stored nor painted.
  Thread->Terminate();  // the dialog closes
  Formats.OpenGate();
  Thread.reset();  // waits for the worker
  uitest::ProcessEvents();
  EXPECT_TRUE(Painted.isEmpty());
  EXPECT_EQ(TFakeThumbnail::Alive, 0);
}

TEST_F(PreviewThreadTest, APaintQueuedBeforeTheCloseIsDropped) {
  Start();
  Thread->Request("shown.jpg", 10, 10);
  // The worker stores the preview and queues the paint; the dialog closes
  // before the user-interface thread gets to it.
  bool stored = false;
  // Polls by sleeping, not by handling events, so the queued paint stays undelivered; the bound is
  // 500 × 10 ms = 5 s.
  for (int wait = 0; wait < 500 && !stored; ++wait) {  // no events handled meanwhile
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Thread->UsePreview([&](const TVxThumbnail *preview) { stored = preview != nullptr; });
  }
  ASSERT_TRUE(stored);
  // The close comes after the preview is stored but before the queued paint runs; the event round
  // that follows must drop that paint.
  Thread->Terminate();
  uitest::ProcessEvents();
  EXPECT_TRUE(Painted.isEmpty());
}

// --- the dialogs --------------------------------------------------------------

class DialogsTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Loads the program's language strings, so Text(n) matches what the dialogs show.
    uitest::UseProgramLanguages();
  }
  void TearDown() override {
    // The answer hooks are static, so they are reset here; otherwise a lambda capturing this
    // test's locals would outlive it.
    SetFileDialogAnswerer(nullptr);
    TVxJPEGOptionsForm::SetAnswerer(nullptr);
    UiTest::TearDown();
  }
  TVxGraphicsFormats Formats;
};

TEST_F(DialogsTest, FilterListsAndTitles) {
  QString title;
  QStringList filters;
  int filterIndex = 0;
  // The answerer sees the configured dialog in place of running it; returning false stands for
  // Cancel.
  SetFileDialogAnswerer([&](TVxOpenDialog &dialog) {
    title = dialog.windowTitle();
    filters = dialog.nameFilters();
    filterIndex = dialog.FilterIndex();
    return false;
  });

  QString name;
  EXPECT_FALSE(ExecuteOpenFileDialog(nullptr, Formats, name));
  EXPECT_EQ(title, Text(12));
  // Six filters: four formats, then an entry joining all their patterns, then all files.
  ASSERT_EQ(filters.size(), 6);
  EXPECT_EQ(filters[0], "JPEG (*.jpg *.jpeg *.jpe)");
  EXPECT_EQ(filters[3], "BMP (*.bmp *.rle *.dib)");
  EXPECT_EQ(filters[4], Text(146) + " (*.jpg *.jpeg *.jpe *.tif *.tiff *.png *.bmp *.rle *.dib)");
  EXPECT_EQ(filters[5], Text(147) + " (*.*)");
  // The index is 1-based: 5 selects the fifth filter, the combined one at filters[4].
  EXPECT_EQ(filterIndex, 5);  // all supported images

  int chosenIndex = 3;
  // Save lists only the four formats. The caller's 1-based index 3 selects PNG, and a cancel
  // leaves that index unchanged.
  EXPECT_FALSE(ExecuteSaveFileDialog(nullptr, Formats, name, chosenIndex));
  EXPECT_EQ(title, Text(15));
  EXPECT_EQ(filters, (QStringList{"JPEG (*.jpg *.jpeg *.jpe)", "TIFF (*.tif *.tiff)", "PNG (*.png)",
                                  "BMP (*.bmp *.rle *.dib)"}));
  EXPECT_EQ(filterIndex, 3);  // the caller's
  EXPECT_EQ(chosenIndex, 3);  // untouched on cancel
}

TEST_F(DialogsTest, SelectingAFileDescribesAndPreviewsIt) {
  TVxOpenDialog dialog(nullptr, Formats);
  dialog.resize(900, 500);
  dialog.show();
  // Emitting currentChanged stands in for the user selecting the file.
  emit dialog.currentChanged(Q(SamplePath("portrait.jpg")));
  bool shown = false;
  // The thumbnail and the description arrive separately, so the loop waits for both.
  ASSERT_TRUE(ProcessUntil([&] {
    dialog.PreviewThread->UsePreview([&](const TVxThumbnail *preview) { shown = preview; });
    return shown && !dialog.InfoLabel->text().isEmpty();
  }));
  EXPECT_TRUE(dialog.InfoLabel->text().startsWith("\n" + Text(215) + ": JPEG\n" + Text(504) +
                                                  ": 512 x 512"));
  uitest::ProcessEvents();
  const QImage painted = dialog.PreviewBox->grab().toImage();
  const QColor background = dialog.PreviewBox->palette().color(dialog.PreviewBox->backgroundRole());
  // The centre must differ from the background, showing the thumbnail was drawn; the corner pixel
  // must be in the palette's Dark colour.
  EXPECT_NE(painted.pixelColor(painted.width() / 2, painted.height() / 2).rgb(), background.rgb());
  EXPECT_EQ(painted.pixelColor(0, 0).rgb(),
            dialog.PreviewBox->palette().color(QPalette::Dark).rgb());

  // A folder shows nothing, and neither does a file the registry cannot
  // describe: both are cleared.
  const testsupport::TempDir folder;
  // A directory given an image extension, so only the check for folders can reject it.
  std::filesystem::create_directory(folder / "album.jpg");
  emit dialog.currentChanged(Q(folder / "album.jpg"));
  // The pause gives the worker time to handle the request before the event round.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  uitest::ProcessEvents();
  EXPECT_TRUE(dialog.InfoLabel->text().isEmpty());
  // For a file that does not exist, the label is already empty without any event round.
  emit dialog.currentChanged(Q(SamplePath("does-not-exist.jpg")));
  EXPECT_TRUE(dialog.InfoLabel->text().isEmpty());
  dialog.PreviewThread->UsePreview([&](const TVxThumbnail *preview) { shown = preview; });
  EXPECT_FALSE(shown);
  const QImage cleared = dialog.PreviewBox->grab().toImage();
  EXPECT_EQ(cleared.pixelColor(cleared.width() / 2, cleared.height() / 2).rgb(), background.rgb());

  dialog.reject();
  // Rejecting the dialog also terminates its preview worker.
  EXPECT_TRUE(dialog.PreviewThread->IsTerminated());
}

// Describing a file reads it (a large photograph takes a tenth of a second
// and more): the dialog's thread only asks, the worker reads, and the text
// arrives with the picture.
TEST_F(DialogsTest, TheDescriptionIsMadeOnThePreviewWorker) {
  // Records the thread of each describing call under the shared lock, and returns info whose
  // description is "about " followed by the file name.
  class TDescribingFormats : public TSlowFormats {
   public:
    bool GetFileInfo(const QString &name, std::unique_ptr<TVxFileInfo> &info) const override {
      {
        std::lock_guard<std::mutex> lock(Lock);
        Threads.push_back(std::this_thread::get_id());
      }
      class TInfo : public TVxFileInfo {
       public:
        using TVxFileInfo::TVxFileInfo;
        QString GetDescription() const override { return "about " + FileName; }
      };
      info = std::make_unique<TInfo>(name);
      return true;
    }
    mutable std::vector<std::thread::id> Threads;
  } formats;
  {
    TVxOpenDialog dialog(nullptr, formats);
    dialog.show();
    emit dialog.currentChanged("first.jpg");
    emit dialog.currentChanged("second.jpg");
    // Both selections are made before any event runs, yet only the second one's description, after
    // a newline, must end up in the label.
    ASSERT_TRUE(ProcessUntil([&] { return dialog.InfoLabel->text() == "\nabout second.jpg"; }))
        << dialog.InfoLabel->text().toStdString();
    std::lock_guard<std::mutex> lock(formats.Lock);
    ASSERT_FALSE(formats.Threads.empty());
    // Every describing call must have run on a thread other than the test's own.
    for (const std::thread::id &thread : formats.Threads)
      EXPECT_NE(thread, std::this_thread::get_id());
  }
  // Once the dialog goes out of scope, its worker and every thumbnail it made are gone.
  EXPECT_EQ(TFakeThumbnail::Alive, 0);
}

// --- the dialogs in the editor's Open and Save As -----------------------------

class TImageEditor : public TVxEditor {
 public:
  using TVxEditor::TVxEditor;
  // Open and Save As run the dialog functions with the main form as parent; the format array
  // passed in is ignored in favour of the editor's own registry.
  TVxDocumentFormats *GetFormats() override { return &Formats; }
  bool RunOpenDialog(QString &name) override {
    return ExecuteOpenFileDialog(MainForm(), Formats, name);
  }
  bool RunSaveDialog(const TVxFileFormatArray &, QString &name, int &filterIndex) override {
    return ExecuteSaveFileDialog(MainForm(), Formats, name, filterIndex);
  }
  std::unique_ptr<TVxDocument> CreateDocument() override {
    return std::make_unique<TVxGraphicsDocument>(this);
  }
  // The static_cast holds because CreateDocument only makes graphics documents.
  TVxGraphicsDocument *Current() const {
    return static_cast<TVxGraphicsDocument *>(CurrentDocument());
  }
  TVxGraphicsFormats Formats;
};

TEST_F(DialogsTest, TheEditorOpensAndSavesThroughThem) {
  std::vector<std::pair<QString, int>> messages;
  // Records every message box and answers Yes. None is expected until the malformed file is
  // opened.
  App->SetMessageBoxAnswerer([&](const QString &text, const QString &, int flags) {
    messages.push_back({text, flags});
    return int(IdYes);
  });
  auto *editor = new TImageEditor(App.get());
  // Each JPEG save gets its options form confirmed with OK.
  TVxJPEGOptionsForm::SetAnswerer([](TVxJPEGOptionsForm &form) { form.OkButton->click(); });

  SetFileDialogAnswerer([](TVxOpenDialog &dialog) {
    dialog.SetFileName(Q(SamplePath("portrait.jpg")));
    return true;
  });
  editor->OpenClick();
  ASSERT_NE(editor->Current(), nullptr);
  EXPECT_EQ(editor->Current()->FileName(), Q(SamplePath("portrait.jpg")));
  const std::vector<uint8_t> pixels = PixelBytes(*editor->Current()->ImagePixels());

  // The next Open starts in the folder of the photograph on screen.
  QString startedIn;
  // This answerer only reads the folder the dialog starts in, then cancels.
  SetFileDialogAnswerer([&](TVxOpenDialog &dialog) {
    startedIn = dialog.directory().absolutePath();
    return false;
  });
  editor->OpenClick();
  EXPECT_EQ(startedIn, QFileInfo(Q(SamplePath("portrait.jpg"))).absolutePath());

  struct TCase {
    int FilterIndex;
    const char *Written;
  };
  // Filter indexes are 1-based, while a reopened document's Format is 0-based, hence FilterIndex -
  // 1 below. For example, index 2 writes copy.tif, which reopens as Format 1.
  for (const TCase &c :
       {TCase{1, "copy.jpg"}, TCase{2, "copy.tif"}, TCase{3, "copy.png"}, TCase{4, "copy.bmp"}}) {
    SCOPED_TRACE(c.Written);
    QString proposed;
    int proposedIndex = 0;
    SetFileDialogAnswerer([&](TVxOpenDialog &dialog) {
      proposed = dialog.FileName();
      proposedIndex = dialog.FilterIndex();
      dialog.SetFileName(Q(Dir / "copy"));  // the editor adds the extension
      dialog.SetFilterIndex(c.FilterIndex);
      return true;
    });
    editor->SaveAsClick();
    EXPECT_EQ(proposed, Q(SamplePath("portrait.jpg")));  // the document's own file
    EXPECT_EQ(proposedIndex, 1);                         // the format the document was read in
    ASSERT_TRUE(std::filesystem::exists(Dir / c.Written));

    TVxDocument *reopened = nullptr;
    ASSERT_TRUE(editor->OpenFile(Q(Dir / c.Written), reopened, true));
    auto *image = static_cast<TVxGraphicsDocument *>(reopened);
    EXPECT_EQ(image->Format(), c.FilterIndex - 1);
    // JPEG is lossy, so only the other formats must reproduce the original pixels byte for byte.
    if (c.FilterIndex != 1) {
      EXPECT_EQ(PixelBytes(*image->ImagePixels()), pixels);
    }
    // A resolution of 300 must survive the save and reopen in every format.
    EXPECT_EQ(image->Properties.HorizontalResolution, 300);
    // Back to the JPEG original for the next save.
    ASSERT_TRUE(editor->OpenFile(Q(SamplePath("portrait.jpg")), reopened, true));
  }
  EXPECT_TRUE(messages.empty());

  // A malformed exchange file is refused with the editor's open error.
  const std::string bad = std::string("PSPF") + std::string("\x20\0\0\0\x03\0\0\0", 8) +
                          std::string(16, '\0') + std::string("\xFF\xFF\0\0\x03\0\0\0", 8);
  // A short header the reader must refuse; the editor reports the refusal in a single error box.
  uitest::WriteFile(Dir / "PSPF7.tmp", bad);
  TVxDocument *none = nullptr;
  EXPECT_FALSE(editor->OpenFile(Q(Dir / "PSPF7.tmp"), none, true));
  ASSERT_EQ(messages.size(), 1u);
  // OK with the error icon marks this box as the open error, unlike the Yes-answered prompts.
  EXPECT_EQ(messages[0].second, MbOk | MbIconError);
  EXPECT_TRUE(messages[0].first.contains("PSPF7.tmp"));
}

}  // namespace
