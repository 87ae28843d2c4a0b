/*
 * Checks TVxEditor through TTestEditor inside a UI test application, with the real language files
 * from the source tree installed as the localizer. Covered are the window's menus and toolbar and
 * their captions, undo and redo against the saved mark, freeing of undone states, the recent-files
 * list and its settings round trip, and untitled documents. Further tests cover opening over a
 * modified document, Save As naming and formats, the window caption, closing, control enabling,
 * plugin mode and demonstration words. Dialogs are lambdas set on the editor, message boxes go
 * through Messages, which records each box and returns queued answers, and fake tools append lines
 * to Log.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QStandardPaths>
#include <QToolBar>
#include <QWindow>
#include <functional>
#include <iterator>
#include <limits>
#include <utility>

#include "DocumentFakes.h"
#include "base/VxProperties.h"
#include "framework/VxMainForm.h"
#include "framework/VxText.h"
#include "settings/VxLocalizer.h"
#include "settings/VxStream.h"
#include "support/FakeRecorder.h"

namespace {

using namespace docfakes;

// A state that only counts: what it was told and whether it still exists.
struct TCountingState : TVxCommandState {
  // Raises the shared counter on creation and lowers it on destruction, so *Alive tells how many
  // states the history still holds. Undo and Redo do nothing, so the image never changes.
  explicit TCountingState(int *alive) : Alive(alive) { ++*Alive; }
  ~TCountingState() override { --*Alive; }
  void Undo() override {}
  void Redo() override {}
  int *Alive;
};

// Each test gets a fresh editor on a main form, with the title "Velora" and English (1033) as the
// default language.
class EditorTest : public uitest::UiTest {
 protected:
  // The localizer is installed before the editor is built, so captions read through Text resolve.
  // The message fake is installed before any editor call can show a box.
  void SetUp() override {
    UiTest::SetUp();
    InstallLocalizer(std::make_unique<TVxLocalizer>(
        std::vector<std::filesystem::path>{std::filesystem::path(VELORA_SOURCE_DIR) / "data" /
                                           "Languages"},
        uint16_t{1033}));
    App->SetTitle(QStringLiteral("Velora"));
    Messages.Install(*App);
    Editor = new TTestEditor(App.get());
    Form = MainForm();
  }

  // Maps a bare name into the fixture's folder, giving full paths as the editor stores them.
  QString File(const QString &name) const {
    return QString::fromStdString((Dir / name.toStdString()).string());
  }

  // The title as the window manager gets it, the modified marker resolved.
  QString Caption() const {
    // winId forces the native window to exist, so windowHandle is not null. Its title has the
    // toolkit's "[*]" placeholder already resolved to "*" or nothing.
    Form->winId();
    return Form->windowHandle()->title();
  }

  // Returns null when OpenFile fails, so callers can ASSERT on the result.
  TVxGraphicsDocument *Open(const QString &name) {
    TVxDocument *doc = nullptr;
    return Editor->OpenFile(File(name), doc, true) ? static_cast<TVxGraphicsDocument *>(doc)
                                                   : nullptr;
  }

  // One applied retouching step on the current document.
  void Retouch(TFakeTool &tool, uint8_t value) {
    // Painting and then ending the edit commits one step to the current document's history.
    tool.Paint(*Editor->Current(), {1, 1, 3, 3}, value);
    tool.EndEdit();
  }

  TMessages Messages;
  TTestEditor *Editor = nullptr;
  TMainForm *Form = nullptr;
  // Collects the lines fake tools write, such as "tool opened" and "tool closing".
  std::vector<std::string> Log;
};

TEST_F(EditorTest, CreatesTheMainWindowWithTheFileAndEditCommands) {
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(App->MainWindow(), Form);
  // File menu: the editor's items before the File separator, the recent
  // separator before Exit.
  const QList<QAction *> file = Form->FileMenuItem->actions();
  // The editor's items sit before the form's File separator, with the recent-files separator
  // directly before Exit.
  const std::vector<QAction *> expectedFile{
      Editor->OpenMenuItem,  Editor->SaveMenuItem,    Editor->SaveAsMenuItem,
      Editor->CloseMenuItem, Form->FileMenuSeparator, Editor->RecentFilesMenuSeparator,
      Form->ExitMenuItem};
  EXPECT_EQ(std::vector<QAction *>(file.begin(), file.end()), expectedFile);
  // Save starts hidden; only Save As is shown.
  EXPECT_FALSE(Editor->SaveMenuItem->isVisible());
  // Edit comes right before View.
  const QList<QAction *> bar = Form->Menu->actions();
  // indexOf gives -1 when the Edit menu is missing from the bar, which the next assertion catches.
  const qsizetype edit = bar.indexOf(Editor->EditMenuItem->menuAction());
  ASSERT_GE(edit, 0);
  EXPECT_EQ(bar.value(edit + 1), Form->ViewMenuItem->menuAction());
  const QList<QAction *> editItems = Editor->EditMenuItem->actions();
  const std::vector<QAction *> expectedEdit{Editor->UndoMenuItem, Editor->UndoAllMenuItem,
                                            Editor->RedoMenuItem, Editor->RedoAllMenuItem};
  EXPECT_EQ(std::vector<QAction *>(editItems.begin(), editItems.end()), expectedEdit);
  const QList<QAction *> tools = Editor->StandardToolbar->actions();
  const std::vector<QAction *> expectedTools{Editor->OpenToolButton, Editor->SaveToolButton,
                                             Editor->EditToolbarSeparator, Editor->UndoToolButton,
                                             Editor->RedoToolButton};
  EXPECT_EQ(std::vector<QAction *>(tools.begin(), tools.end()), expectedTools);
  EXPECT_EQ(Editor->StandardToolbar->windowTitle(), Text(162));

  struct TItem {
    QAction *Item;
    QString Caption;
    QKeySequence Shortcut;
  };
  const QString dots = QStringLiteral("...");
  // Items that open a dialog end in "...", while toolbar buttons use the bare text. Save and Close
  // have no shortcut, and Ctrl+S belongs to Save As.
  const TItem items[] = {
      {Editor->OpenMenuItem, Text(12) + dots, QKeySequence(QStringLiteral("Ctrl+O"))},
      {Editor->SaveMenuItem, Text(15), {}},
      {Editor->SaveAsMenuItem, Text(16) + dots, QKeySequence(QStringLiteral("Ctrl+S"))},
      {Editor->CloseMenuItem, Text(13), {}},
      {Editor->UndoMenuItem, Text(25), QKeySequence(QStringLiteral("Ctrl+Z"))},
      {Editor->UndoAllMenuItem, Text(168), {}},
      {Editor->RedoMenuItem, Text(26), QKeySequence(QStringLiteral("Ctrl+Y"))},
      {Editor->RedoAllMenuItem, Text(169), {}},
      {Editor->OpenToolButton, Text(12), {}},
      {Editor->SaveToolButton, Text(16), {}},
      {Editor->UndoToolButton, Text(25), {}},
      {Editor->RedoToolButton, Text(26), {}},
  };
  for (const TItem &item : items) {
    EXPECT_FALSE(item.Caption.isEmpty());
    EXPECT_EQ(item.Item->text(), item.Caption);
    EXPECT_EQ(item.Item->shortcut(), item.Shortcut) << item.Caption.toStdString();
  }
  EXPECT_EQ(Editor->EditMenuItem->title(), Text(24));
  EXPECT_EQ(Editor->UndoToolButton->toolTip(), Text(25));

  // A language change re-reads the captions.
  Editor->Initialize();
  // After Initialize, switching to language 1031 must re-read the captions; the check expects text
  // other than the English "Undo".
  Localizer().SetLanguage(1031);
  EXPECT_EQ(Editor->UndoMenuItem->text(), Text(25));
  EXPECT_NE(Editor->UndoMenuItem->text(), QStringLiteral("Undo"));
}

// Trace: after two steps and a save, undoing one step keeps the mark, redoing clears it, and
// undoing back to the image as read sets it again.
TEST_F(EditorTest, UndoAfterSaveKeepsTheSavedMarkUntilARedoClearsIt) {
  TFakeTool tool(App.get(), "tool", Log);
  TVxGraphicsDocument *doc = Open(QStringLiteral("a.jpg"));
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->IsSaved());
  Retouch(tool, 10);
  Retouch(tool, 20);
  EXPECT_FALSE(doc->IsSaved());
  ASSERT_TRUE(doc->Save());
  EXPECT_TRUE(doc->IsSaved());

  Editor->UndoClick();  // one step remains: the mark is left alone
  EXPECT_TRUE(doc->IsSaved());
  Editor->RedoClick();  // the redone state clears it
  EXPECT_FALSE(doc->IsSaved());
  Editor->UndoClick();
  EXPECT_FALSE(doc->IsSaved());
  Editor->UndoClick();  // nothing left to undo
  EXPECT_TRUE(doc->IsSaved());
  EXPECT_FALSE(Editor->CanUndo());

  // Redo to the end never marks saved, even with states that leave the flag alone.
  int alive = 0;
  // Pushed directly onto the history, so the push itself does not touch the saved mark.
  doc->History().Push(std::make_unique<TCountingState>(&alive));
  Editor->UndoAllClick();
  EXPECT_TRUE(doc->IsSaved());
  doc->SetSaved(false);
  // Redo All ends unsaved even though the pushed state does nothing, because the mark was cleared
  // beforehand.
  Editor->RedoAllClick();
  EXPECT_FALSE(Editor->CanRedo());
  EXPECT_FALSE(doc->IsSaved());
}

// Three states pushed and two undone leave three alive. The next push frees the two undone states:
// 3 − 2 + 1 = 2.
TEST_F(EditorTest, APushAfterTwoUndosFreesTheTwoUndoneStates) {
  TVxGraphicsDocument *doc = Open(QStringLiteral("a.jpg"));
  ASSERT_NE(doc, nullptr);
  int alive = 0;
  for (int i = 0; i < 3; ++i) doc->AddCommandState(std::make_unique<TCountingState>(&alive));
  Editor->UndoClick();
  Editor->UndoClick();
  EXPECT_EQ(alive, 3);
  EXPECT_TRUE(Editor->CanRedo());
  doc->AddCommandState(std::make_unique<TCountingState>(&alive));
  EXPECT_EQ(alive, 2);
  EXPECT_EQ(doc->History().Count(), 2);
  EXPECT_FALSE(Editor->CanRedo());
  EXPECT_TRUE(Editor->CanUndo());
  // Closing a saved document asks nothing, and destroying its history frees the last two states.
  Editor->CloseClick();  // saved: no question; the history goes with the document
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(EditorTest, RecentListKeepsFiveNamesMostRecentFirstAndSurvivesTheSettings) {
  // Seven opens keep only the five newest, newest first.
  for (const char *name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg"})
    ASSERT_NE(Open(QString::fromLatin1(name)), nullptr);
  const QStringList expected{File("7.jpg"), File("6.jpg"), File("5.jpg"), File("4.jpg"),
                             File("3.jpg")};
  EXPECT_EQ(Editor->RecentFiles(), expected);

  // Reopening an entry moves it to the front rather than adding it twice.
  ASSERT_NE(Open(QStringLiteral("4.jpg")), nullptr);  // moves to the top, no duplicate
  const QStringList reordered{File("4.jpg"), File("7.jpg"), File("6.jpg"), File("5.jpg"),
                              File("3.jpg")};
  EXPECT_EQ(Editor->RecentFiles(), reordered);

  // One menu item per entry, between the File separator and the recent separator.
  const std::vector<QAction *> &items = Editor->RecentFileMenuItems();
  ASSERT_EQ(items.size(), 5u);
  const QList<QAction *> file = Form->FileMenuItem->actions();
  const qsizetype first = file.indexOf(Form->FileMenuSeparator) + 1;
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(file.value(first + static_cast<qsizetype>(i)), items[i]);
    // Each item's text is "&n path", numbered from 1, so the digit becomes the menu accelerator.
    EXPECT_EQ(items[i]->text(), QStringLiteral("&%1 %2").arg(i + 1).arg(reordered[int(i)]));
  }
  EXPECT_EQ(file.value(first + 5), Editor->RecentFilesMenuSeparator);

  // The fourth item holds 5.jpg; triggering it opens that file and moves it to the front.
  items[3]->trigger();  // "&4 .../5.jpg"
  EXPECT_EQ(Editor->CurrentDocument()->FileName(), File("5.jpg"));
  EXPECT_EQ(Editor->RecentFiles().first(), File("5.jpg"));

  TVxMemoryStream stream;
  {
    // The writer is destroyed at the closing brace, so all its output is in the stream before it
    // is read.
    TVxSDFWriter writer(&stream, false);
    Editor->SaveSettings(writer);
  }
  const QStringList saved = Editor->RecentFiles();
  // A new editor proves the list comes only from the stored settings.
  delete Editor;
  Editor = new TTestEditor(App.get());
  TVxMemoryStream input(stream.Data());
  TVxSDFReader reader(&input, false);
  Editor->LoadSettings(reader);
  EXPECT_EQ(Editor->RecentFiles(), saved);
  EXPECT_EQ(Editor->RecentFileMenuItems().size(), 5u);
}

// The stored count is not trusted: a list longer than the limit gives its
// newest entries, and an absurd count starts up at once.
TEST_F(EditorTest, TheRecentListReadsNoMoreThanItsSize) {
  // The stored count is 7, the largest int32 value and then a negative one, while exactly seven
  // strings, ids 1 to 7, follow it.
  for (const int32_t count : {7, std::numeric_limits<int32_t>::max(), -3}) {
    SCOPED_TRACE(count);
    TVxMemoryStream stream;
    {
      TVxSDFWriter writer(&stream, false);
      // Hand-written settings: the editor's section holds an integer node whose value is the count
      // and whose children are the names.
      writer.BeginSection(1, TVxEditor::SectionGuid);
      writer.BeginIntegerNode(1, count);
      for (uint32_t id = 1; id <= 7; ++id)
        writer.WriteString(id, QStringLiteral("/photos/%1.jpg").arg(id).toStdU16String());
      writer.EndNode();
      writer.EndNode();
    }
    delete Editor;
    Editor = new TTestEditor(App.get());
    TVxMemoryStream input(stream.Data());
    TVxSDFReader reader(&input, false);
    QElapsedTimer timer;
    timer.start();
    Editor->LoadSettings(reader);
    // A load that looped up to the stored count would take far longer than one second.
    EXPECT_LT(timer.elapsed(), 1000);
    // A positive count yields the first five stored names, and a count below one yields an empty
    // list.
    const QStringList newest = count > 0
                                   ? QStringList{"/photos/1.jpg", "/photos/2.jpg", "/photos/3.jpg",
                                                 "/photos/4.jpg", "/photos/5.jpg"}
                                   : QStringList{};
    EXPECT_EQ(Editor->RecentFiles(), newest);
  }
}

TEST_F(EditorTest, UntitledDocumentShowsItsPlaceholderAndCannotBeSavedInPlace) {
  // With no document the caption is only the application title.
  EXPECT_EQ(Caption(), QStringLiteral("Velora"));
  TVxDocument *doc = nullptr;
  ASSERT_TRUE(Editor->NewDocument(doc));
  EXPECT_EQ(doc->DisplayName(), Text(74));
  // An untitled document cannot be saved in place, and no format writer is called.
  EXPECT_FALSE(doc->Save());
  EXPECT_TRUE(Editor->Formats.Saved.empty());
  EXPECT_EQ(Caption(), Text(74) + QStringLiteral(" - Velora"));
  App->SetTitle(QStringLiteral("Other"));
  EXPECT_EQ(Caption(), Text(74) + QStringLiteral(" - Other"));
  // In multi-document mode the caption drops the document name.
  Editor->SetMultiDocument(true);
  EXPECT_EQ(Caption(), QStringLiteral("Other"));
}

TEST_F(EditorTest, OpeningOverAModifiedDocumentFollowsTheAnswer) {
  struct TCase {
    std::vector<int> Answers;  // the save question, then (on yes) nothing else
    bool SaveDialogAccepts;
    bool Opens;
  };
  // Cancel keeps the first document. No discards it and opens the second. Yes with a cancelled
  // save dialog keeps the first, and Yes with an accepted dialog saves and then opens.
  const TCase cases[] = {
      {{IdCancel}, false, false},
      {{IdNo}, false, true},
      {{IdYes}, false, false},  // the save dialog was cancelled
      {{IdYes}, true, true},
  };
  for (const TCase &c : cases) {
    while (Editor->DocumentCount() > 0) Editor->RemoveDocument(Editor->CurrentDocument());
    TVxGraphicsDocument *first = Open(QStringLiteral("first.jpg"));
    ASSERT_NE(first, nullptr);
    first->SetSaved(false);
    Messages.Answers = c.Answers;
    Messages.Shown.clear();
    Editor->SaveDialog = [&](const TVxFileFormatArray &, QString &name, int &) {
      name = File("kept");
      return c.SaveDialogAccepts;
    };
    TVxDocument *second = nullptr;
    EXPECT_EQ(Editor->OpenFile(File("second.png"), second, true), c.Opens);
    // Exactly one question is shown in every case, naming the modified file by its short name.
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Text,
              QString::fromStdU16String(FormatLocalized(LocalizedString(94), {u"first.jpg"})));
    EXPECT_EQ(Messages.Shown[0].Flags, MbYesNoCancel | MbIconWarning);
    // In single-document mode one document remains, whichever way the answer went.
    ASSERT_EQ(Editor->DocumentCount(), 1);
    if (c.Opens) {
      EXPECT_EQ(Editor->CurrentDocument(), second);
      // The second file is a .png and gets id 2, the same id the Save As cases give to .png names.
      EXPECT_EQ(second->Format(), 2);
    } else {
      EXPECT_EQ(Editor->CurrentDocument(), first);
      EXPECT_EQ(second, nullptr);
    }
  }
}

TEST_F(EditorTest, AFailedOpenShowsTheErrorAndChangesNothing) {
  Editor->SetMultiDocument(true);
  TVxGraphicsDocument *kept = Open(QStringLiteral("kept.jpg"));
  ASSERT_NE(kept, nullptr);
  const QString caption = Form->windowTitle();
  const QStringList recent = Editor->RecentFiles();
  // Preset to a dummy non-null value so the check that a failed open resets it to null means
  // something; it is never dereferenced.
  TVxDocument *doc = reinterpret_cast<TVxDocument *>(&Log);
  EXPECT_FALSE(Editor->OpenFile(File("broken.jpg"), doc, true));
  EXPECT_EQ(doc, nullptr);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  // The error text is localized string 1030 with the full path filled in.
  EXPECT_EQ(Messages.Shown[0].Text,
            QString::fromStdU16String(
                FormatLocalized(LocalizedString(1030), {File("broken.jpg").toStdU16String()})));
  EXPECT_EQ(Messages.Shown[0].Flags, MbOk | MbIconError);
  EXPECT_EQ(Editor->DocumentCount(), 1);
  EXPECT_EQ(Editor->CurrentDocument(), kept);
  EXPECT_EQ(Editor->RecentFiles(), recent);
  EXPECT_EQ(Form->windowTitle(), caption);
}

TEST_F(EditorTest, SaveAsProposesTheNameAndFormatAndAsksBeforeOverwriting) {
  struct TCase {
    QString Chosen;
    int Filter;  // as the dialog returns it
    std::vector<int> Answers;
    bool Result;
    QString SavedAs;  // empty: nothing written
    int32_t Format;
  };
  // Creating exists.png makes the overwrite question appear for the "exists" cases.
  QFile(File("exists.png")).open(QIODevice::WriteOnly);
  // A typed extension of a known format chooses that format, whatever type
  // the list shows; any other name gets the listed type's extension.
  const TCase cases[] = {
      {QStringLiteral("plain"), 1, {}, true, QStringLiteral("plain.jpg"), 0},
      {QStringLiteral("keep.JPG"), 1, {}, true, QStringLiteral("keep.JPG"), 0},
      {QStringLiteral("other.jpg"), 2, {}, true, QStringLiteral("other.jpg"), 0},
      {QStringLiteral("edited.PNG"), 1, {}, true, QStringLiteral("edited.PNG"), 2},
      {QStringLiteral("long.jpeg"), 2, {}, true, QStringLiteral("long.jpeg"), 0},
      {QStringLiteral("v1.2"), 2, {}, true, QStringLiteral("v1.2.png"), 2},
      {QStringLiteral("exists"), 2, {IdNo}, false, {}, 0},
      {QStringLiteral("exists.png"), 2, {IdYes}, true, QStringLiteral("exists.png"), 2},
      {QStringLiteral("bad"), 3, {}, false, {}, 0},
  };
  TVxGraphicsDocument *doc = Open(QStringLiteral("photo.png"));
  ASSERT_NE(doc, nullptr);
  for (const TCase &c : cases) {
    Editor->Formats.Saved.clear();
    Messages.Shown.clear();
    Messages.Answers = c.Answers;
    QString proposed;
    int proposedFilter = 0;
    Editor->SaveDialog = [&](const TVxFileFormatArray &formats, QString &name, int &filter) {
      EXPECT_EQ(formats.size(), 2u);
      proposed = name;
      proposedFilter = filter;
      name = File(c.Chosen);
      filter = c.Filter;
      return true;
    };
    const QString before = doc->FileName();
    const int32_t beforeFormat = doc->Format();
    EXPECT_EQ(Editor->ExecuteSaveAsDialog(doc), c.Result) << c.Chosen.toStdString();
    // The document's own file, never the one written before it.
    EXPECT_EQ(proposed, before);
    // The filter index is one-based: the position of the current format plus 1.
    EXPECT_EQ(proposedFilter, Editor->Formats.IndexOfId(beforeFormat) + 1);
    if (c.SavedAs.isEmpty()) {
      EXPECT_TRUE(Editor->Formats.Saved.empty());
      EXPECT_EQ(doc->FileName(), before);
    } else {
      ASSERT_EQ(Editor->Formats.Saved.size(), 1u);
      EXPECT_EQ(Editor->Formats.Saved[0].first, File(c.SavedAs));
      EXPECT_EQ(doc->FileName(), File(c.SavedAs));
      EXPECT_EQ(doc->Format(), c.Format);
      EXPECT_EQ(Caption(), c.SavedAs + QStringLiteral(" - Velora"));
    }
    // Only the names that lead to the existing exists.png are asked about; No writes nothing,
    // while Yes overwrites.
    const bool asked = c.Chosen.startsWith(QLatin1String("exists"));
    ASSERT_EQ(Messages.Shown.size(), asked ? 1u : 0u);
    if (asked) {
      EXPECT_EQ(Messages.Shown[0].Flags, MbYesNo | MbIconWarning);
    }
  }

  // A failed write leaves the document as it was, without a message.
  Editor->Formats.SaveSucceeds = false;
  doc->SetSaved(false);
  Editor->SaveDialog = [&](const TVxFileFormatArray &, QString &name, int &) {
    name = File("fails.png");
    return true;
  };
  const QString before = doc->FileName();
  Messages.Shown.clear();
  EXPECT_FALSE(Editor->ExecuteSaveAsDialog(doc));
  EXPECT_EQ(doc->FileName(), before);
  EXPECT_FALSE(doc->IsSaved());
  EXPECT_TRUE(Messages.Shown.empty());
  // A format that cannot be written: no dialog at all.
  Editor->Formats.SaveAllowed = false;
  bool ran = false;
  // The assignment inside the return records whether the dialog ran at all.
  Editor->SaveDialog = [&](const TVxFileFormatArray &, QString &, int &) { return ran = true; };
  EXPECT_FALSE(Editor->ExecuteSaveAsDialog(doc));
  EXPECT_FALSE(ran);
}

TEST_F(EditorTest, SaveAsProposesTheDocumentsOwnNameInItsFormatsExtension) {
  TVxGraphicsDocument *doc = Open(QStringLiteral("photo.png"));
  ASSERT_NE(doc, nullptr);
  QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!QFileInfo(pictures).isDir()) pictures = QDir::homePath();
  struct TCase {
    QString FileName;  // empty: untitled, such as a scanned page
    int32_t Format;
    QString Proposed;
    int Filter;
  };
  // ".jpeg" is kept for format 0. "photo.png" read as format 0 is proposed as photo.jpg, and
  // "photo.v2" gets ".png" appended. An untitled document is proposed in the pictures folder, or
  // in the home folder when that is not a directory, under the placeholder name.
  const TCase cases[] = {
      {File("photo.jpeg"), 0, File("photo.jpeg"), 1},
      {File("photo.png"), 0, File("photo.jpg"), 1},  // read as JPEG whatever its name
      {File("photo.v2"), 2, File("photo.v2.png"), 2},
      {QString(), 2, pictures + u'/' + Text(74) + QStringLiteral(".png"), 2},
  };
  for (const TCase &c : cases) {
    doc->SetFileName(c.FileName);
    doc->SetFormat(c.Format);
    QString proposed;
    int filter = 0;
    Editor->SaveDialog = [&](const TVxFileFormatArray &, QString &name, int &index) {
      proposed = name;
      filter = index;
      // Refusing the dialog keeps each case from saving or renaming the document.
      return false;
    };
    EXPECT_FALSE(Editor->ExecuteSaveAsDialog(doc));
    EXPECT_EQ(proposed, c.Proposed);
    EXPECT_EQ(filter, c.Filter);
  }
}

// The caption carries the toolkit's modified marker exactly while the
// document counts as modified, whatever changes that.
TEST_F(EditorTest, TheCaptionMarksUnsavedChanges) {
  TFakeTool tool(App.get(), "tool", Log);
  TVxGraphicsDocument *doc = Open(QStringLiteral("a.jpg"));
  ASSERT_NE(doc, nullptr);
  const QString saved = QStringLiteral("a.jpg - Velora"),
                modified = QStringLiteral("a.jpg* - Velora");
  // Each step is paired with whether the document counts as modified afterwards; undoing back to
  // the image as read counts as unmodified.
  const std::pair<std::function<void()>, bool> steps[] = {
      {[&] { Retouch(tool, 1); }, true},
      {[&] { Editor->UndoClick(); }, false},  // back to the image as read
      {[&] { Editor->RedoClick(); }, true},
      {[&] { ASSERT_TRUE(doc->Save()); }, false},
      {[&] { Retouch(tool, 2); }, true},
      {[&] { Editor->UndoAllClick(); }, false},
      {[&] { doc->SetSaved(false); }, true},
  };
  EXPECT_EQ(Caption(), saved);
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    steps[i].first();
    EXPECT_EQ(Caption(), steps[i].second ? modified : saved);
    EXPECT_EQ(doc->IsSaved(), !steps[i].second);
  }

  // A marker in a file name is the name's own.
  doc->SetFileName(File("b[*].jpg"));
  Editor->UpdateCaption();
  EXPECT_EQ(Caption(), QStringLiteral("b[*].jpg* - Velora"));

  // Answering No discards the modified document; the caption returns to the bare title, with no
  // modified state left.
  Messages.Answers = {IdNo};
  Editor->CloseClick();
  EXPECT_EQ(Caption(), QStringLiteral("Velora"));
  EXPECT_FALSE(Form->isWindowModified());
}

TEST_F(EditorTest, ClosingTheMainWindowClosesTheDocumentsOrStaysOpen) {
  Form->show();
  TVxGraphicsDocument *doc = Open(QStringLiteral("a.jpg"));
  ASSERT_NE(doc, nullptr);
  doc->SetSaved(false);
  Messages.Answers = {IdCancel};
  // A modified document answered with Cancel makes close() refuse, and the document stays open.
  EXPECT_FALSE(Form->close());
  EXPECT_EQ(Editor->DocumentCount(), 1);

  // Documents that need no question close silently.
  doc->DiscardOnClose = true;
  Messages.Shown.clear();
  EXPECT_TRUE(Form->close());
  EXPECT_EQ(Editor->DocumentCount(), 0);
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(EditorTest, CloseAsksOnlyForModifiedDocumentsWhenAsked) {
  struct TCase {
    bool Saved, Discard, AskOnClose;
    bool Asks;
  };
  // A question appears only when the document is unsaved, is not discarded on close, and
  // AskOnClose is set; every case still closes the document.
  const TCase cases[] = {{true, false, true, false},
                         {false, true, true, false},
                         {false, false, false, false},
                         {false, false, true, true}};
  for (const TCase &c : cases) {
    TVxGraphicsDocument *doc = Open(QStringLiteral("a.jpg"));
    ASSERT_NE(doc, nullptr);
    TFakeTool tool(App.get(), "tool", Log);
    Log.clear();
    doc->SetSaved(c.Saved);
    doc->DiscardOnClose = c.Discard;
    Editor->AskOnClose = c.AskOnClose;
    Messages.Shown.clear();
    Messages.Answers = {IdNo};
    Editor->CloseClick();
    EXPECT_EQ(Messages.Shown.size(), c.Asks ? 1u : 0u);
    EXPECT_EQ(Editor->DocumentCount(), 0);
    // The tool is created after the document opened, so its only line is the closing notice.
    EXPECT_EQ(Log, std::vector<std::string>{"tool closing"});
    EXPECT_EQ(Caption(), QStringLiteral("Velora"));
  }
}

TEST_F(EditorTest, UpdateControlsFollowsTheDocumentAndTheHistory) {
  TFakeTool tool(App.get(), "tool", Log);
  Editor->SaveMenuItem->setVisible(true);  // a hidden action always reads as disabled
  // Runs UpdateControls, then reads the ten enabled flags in a fixed order: Save, Save As, Save
  // button, Close, the three undo controls and the three redo controls.
  const auto states = [&] {
    Editor->UpdateControls();
    return std::vector<bool>{
        Editor->SaveMenuItem->isEnabled(),    Editor->SaveAsMenuItem->isEnabled(),
        Editor->SaveToolButton->isEnabled(),  Editor->CloseMenuItem->isEnabled(),
        Editor->UndoMenuItem->isEnabled(),    Editor->UndoAllMenuItem->isEnabled(),
        Editor->UndoToolButton->isEnabled(),  Editor->RedoMenuItem->isEnabled(),
        Editor->RedoAllMenuItem->isEnabled(), Editor->RedoToolButton->isEnabled()};
  };
  using V = std::vector<bool>;
  EXPECT_EQ(states(), V(10, false));
  ASSERT_NE(Open(QStringLiteral("a.jpg")), nullptr);
  // A freshly opened document is saved, so Save is off while Save As and Close are on.
  EXPECT_EQ(states(), (V{false, true, true, true, false, false, false, false, false, false}));
  Retouch(tool, 1);
  EXPECT_EQ(states(), (V{true, true, true, true, true, true, true, false, false, false}));
  Editor->UndoClick();
  EXPECT_EQ(states(), (V{false, true, true, true, false, false, false, true, true, true}));
  Editor->UndoEnabled = false;
  // With UndoEnabled off, every undo and redo control is disabled and no command history is
  // offered.
  EXPECT_EQ(states(), (V{false, true, true, true, false, false, false, false, false, false}));
  EXPECT_EQ(Editor->GetCommandHistory(), nullptr);
}

TEST_F(EditorTest, PluginModeHidesOpenAndSaveOnceAndSetsTheExitCode) {
  Editor->SetPluginMode(true);
  EXPECT_TRUE(Editor->IsPluginMode());
  // Entering plugin mode sets the exit code to -1.
  EXPECT_EQ(App->ExitCode(), -1);
  EXPECT_FALSE(Editor->OpenToolButton->isVisible());
  EXPECT_FALSE(Editor->SaveToolButton->isVisible());
  EXPECT_FALSE(Editor->EditToolbarSeparator->isVisible());
  EXPECT_TRUE(Editor->UndoToolButton->isVisible());
  App->SetExitCode(0);
  // Later calls change neither the exit code nor the mode: switching plugin mode off again has no
  // effect.
  Editor->SetPluginMode(true);
  Editor->SetPluginMode(false);
  EXPECT_EQ(App->ExitCode(), 0);
  EXPECT_TRUE(Editor->IsPluginMode());

  Editor->OpenClick();
  // In plugin mode Open does not run its dialog.
  EXPECT_EQ(Editor->OpenDialogRuns, 0);
}

TEST_F(EditorTest, OpenCommandRunsTheDialogAndOpensTheChoice) {
  // A cancelled open dialog opens nothing.
  Editor->OpenDialog = [](QString &) { return false; };
  Editor->OpenClick();
  EXPECT_EQ(Editor->OpenDialogRuns, 1);
  EXPECT_EQ(Editor->DocumentCount(), 0);
  Editor->OpenDialog = [this](QString &name) {
    name = File("chosen.jpg");
    return true;
  };
  TFakeTool tool(App.get(), "tool", Log);
  Editor->OpenClick();
  ASSERT_NE(Editor->Current(), nullptr);
  EXPECT_EQ(Editor->Current()->FileName(), File("chosen.jpg"));
  // The tool is told about the opened document, the file enters the recent list, and the document
  // gets a view.
  EXPECT_EQ(Log, std::vector<std::string>{"tool opened"});
  EXPECT_EQ(Editor->RecentFiles(), QStringList{File("chosen.jpg")});
  EXPECT_TRUE(Editor->Current()->HasView());
  EXPECT_EQ(Caption(), QStringLiteral("chosen.jpg - Velora"));
}

TEST_F(EditorTest, DemonstrationWordsAndRecordedLines) {
  TFakeTool tool(App.get(), "tool", Log);
  TVxGraphicsDocument *doc = Open(QStringLiteral("a.jpg"));
  ASSERT_NE(doc, nullptr);
  Retouch(tool, 1);
  uitest::TFakeRecorder recorder;
  // While playback is set, each click is recorded as a move to its button, a balloon message when
  // messages are on, and the word itself.
  Editor->SetDemoPlayback(&recorder);
  Editor->UndoClick();
  recorder.Messages = false;
  Editor->RedoClick();
  EXPECT_EQ(recorder.Lines, (QStringList{"MouseCurvedMove Undo", "Message \"Undo\"", "Undo",
                                         "MouseCurvedMove Redo", "Redo"}));

  TVxProperties none;
  bool handled = false;
  // Words are matched regardless of case; ZOOMIN belongs to another client, so the editor leaves
  // it unhandled.
  Editor->ExecuteDemoCommand(&recorder, QStringLiteral("UNDO"), handled, none);
  EXPECT_TRUE(handled);
  EXPECT_FALSE(Editor->CanUndo());
  handled = false;
  Editor->ExecuteDemoCommand(&recorder, QStringLiteral("REDO"), handled, none);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(Editor->CanUndo());
  handled = false;
  Editor->ExecuteDemoCommand(&recorder, QStringLiteral("ZOOMIN"), handled, none);
  EXPECT_FALSE(handled);

  // After clearing, clicks record nothing.
  Editor->ClearDemoPlayback(&recorder);
  recorder.Lines.clear();
  Editor->UndoClick();
  EXPECT_TRUE(recorder.Lines.isEmpty());

  // The form is shown so toolbar buttons have screen positions to map.
  Form->show();
  for (const char *word : {"undo", "Redo", "open"}) {
    TVxProperties params;
    params.SetString(0, word);
    handled = false;
    QPoint point;
    // Known words give the centre of their toolbar button in global coordinates; "open" is not
    // handled here.
    Editor->GetDemoCommandPoint(params, handled, point);
    const bool known = std::string(word) != "open";
    EXPECT_EQ(handled, known) << word;
    if (known) {
      QWidget *button = Editor->StandardToolbar->widgetForAction(
          std::string(word) == "undo" ? Editor->UndoToolButton : Editor->RedoToolButton);
      EXPECT_EQ(point, button->mapToGlobal(button->rect().center()));
    }
  }
}

}  // namespace
