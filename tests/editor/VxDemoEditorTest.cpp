// The demo editor over the demonstration module and the image editor,
// offscreen: its sections and memo, files, languages, playing (hidden while
// a script plays, back with the module's own end message) and recording
// (the clients' lines after the script's own).

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <fstream>

#include "../tools/ToolFixture.h"
#include "demo/VxDemoDesktop.h"
#include "editor/VxDemoEditor.h"
#include "editor/VxDemonstration.h"
#include "framework/VxMainForm.h"
#include "framework/VxText.h"
#include "views/VxGraphicsView.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class DemoEditorTest : public tooltest::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    App->CreateModule(Demo);
    Demo->ShowAtStartup = false;
    Demo->Initialize();
    App->CreateModule(Module);
    Module->Initialize();
    Module->CmDemoEditor();
    Form = Module->EditorForm;
    ASSERT_NE(Form, nullptr);
    Demo->Desktop().SetSpeedFactor(20);
  }
  void TearDown() override {
    Form = nullptr;
    ToolTest::TearDown();
  }

  QStringList Tabs() const {
    QStringList tabs;
    for (int i = 0; i < Form->SectionsTabControl->count(); ++i)
      tabs << Form->SectionsTabControl->tabText(i);
    return tabs;
  }
  QString CurrentTab() const {
    return Form->SectionsTabControl->tabText(Form->SectionsTabControl->currentIndex());
  }
  void Type(const QString &text) { Form->ScriptMemo->setPlainText(text); }

  // Lets the playback run until it is idle again (at most 20 s).
  void PlayToEnd() {
    EXPECT_TRUE(uitest::ProcessEventsWhile([this] { return Demo->Playback().IsPlaying(); }))
        << "still playing";
    QApplication::processEvents();
  }

  // Adds a language through the dialog, typed as name.
  void AddLanguage(const QString &name, bool add = true) {
    Form->RunAddLanguage = [&](TAddLangForm &dialog) {
      dialog.LangIdEdit->setText(name);
      return add;
    };
    Form->CmAddLanguage();
  }

  TVxDemonstrationModule *Demo = nullptr;
  TVxDemoEditorModule *Module = nullptr;
  TVxDemoEditorForm *Form = nullptr;
};

TEST_F(DemoEditorTest, OpensOnceFromTheHiddenFileMenuItemWithANewScript) {
  ASSERT_NE(Module->DemoEditorMenuItem, nullptr);
  EXPECT_FALSE(Module->DemoEditorMenuItem->isVisible());
  EXPECT_EQ(Module->DemoEditorMenuItem->shortcut(), QKeySequence("Ctrl+Shift+D"));
  // Before the File menu's separator.
  const QList<QAction *> items = MainForm()->FileMenuItem->actions();
  EXPECT_LT(items.indexOf(Module->DemoEditorMenuItem),
            items.indexOf(MainForm()->FileMenuSeparator));
  EXPECT_TRUE(Form->isVisible());
  EXPECT_TRUE(Form->windowFlags() & Qt::WindowStaysOnTopHint);
  Form->close();
  EXPECT_FALSE(Form->isVisible());
  Module->CmDemoEditor();
  EXPECT_EQ(Module->EditorForm, Form);
  EXPECT_TRUE(Form->isVisible());

  EXPECT_EQ(Tabs(), (QStringList{"Info", "Script"}));
  EXPECT_EQ(CurrentTab(), "Script");
  EXPECT_TRUE(Form->ScriptMemo->toPlainText().isEmpty());
  EXPECT_EQ(Form->MessageComboBox->currentText(), "Click");
}

TEST_F(DemoEditorTest, SectionsKeepTheirLinesAndSelectionsAcrossTabs) {
  Type("Pause 1\nMessage \"Hi\"");
  QTextCursor cursor = Form->ScriptMemo->textCursor();
  cursor.setPosition(2);
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  Form->ScriptMemo->setTextCursor(cursor);
  Form->SectionsTabControl->setCurrentIndex(0);
  Type("Title=Test");
  Form->SectionsTabControl->setCurrentIndex(1);
  EXPECT_EQ(Form->ScriptMemo->toPlainText(), "Pause 1\nMessage \"Hi\"");
  EXPECT_EQ(Form->ScriptMemo->textCursor().selectionStart(), 2);
  EXPECT_EQ(Form->ScriptMemo->textCursor().selectionEnd(), 5);
  Form->StoreMemo();
  EXPECT_EQ(Form->Script.ScriptLines(), (Lines{"Pause 1", "Message \"Hi\""}));
  EXPECT_EQ(Form->Script.GetInfoValue("Title"), "Test");
}

TEST_F(DemoEditorTest, LanguagesAreAddedOnceAndOnlyThoseCanBeDeleted) {
  Idle();
  EXPECT_FALSE(Form->DeleteLanguageMenuItem->isEnabled()) << "on Script";
  Form->SectionsTabControl->setCurrentIndex(0);
  Idle();
  EXPECT_FALSE(Form->DeleteLanguageMenuItem->isEnabled()) << "on Info";

  Form->SectionsTabControl->setCurrentIndex(1);
  Type("Pause 1");
  AddLanguage("  1031 ");
  EXPECT_EQ(Tabs(), (QStringList{"Info", "Script", "1031"}));
  EXPECT_EQ(CurrentTab(), "1031");
  EXPECT_TRUE(Form->ScriptMemo->toPlainText().isEmpty());
  Idle();
  EXPECT_TRUE(Form->DeleteLanguageMenuItem->isEnabled());
  Type("Hint=Gr\u00FC\u00DFe");

  // Blank, cancelled or already there: nothing new.
  Form->SectionsTabControl->setCurrentIndex(0);
  AddLanguage("   ");
  AddLanguage("1033", false);
  EXPECT_EQ(Tabs(), (QStringList{"Info", "Script", "1031"}));
  AddLanguage("1031");
  EXPECT_EQ(Tabs(), (QStringList{"Info", "Script", "1031"}));
  EXPECT_EQ(CurrentTab(), "1031");
  EXPECT_EQ(Form->ScriptMemo->toPlainText(), "Hint=Gr\u00FC\u00DFe");
  // The script kept the lines of the section that was shown before.
  EXPECT_EQ(Form->Script.ScriptLines(), Lines{"Pause 1"});

  Form->CmDeleteLanguage();
  EXPECT_EQ(Tabs(), (QStringList{"Info", "Script"}));
  EXPECT_EQ(CurrentTab(), "Script");
  Form->CmDeleteLanguage();  // on Script: nothing
  EXPECT_EQ(Tabs(), (QStringList{"Info", "Script"}));
}

// What is saved reads back the same, German texts included; a file that
// cannot be opened leaves the script as it was.
TEST_F(DemoEditorTest, SavesWhatTheMemoShowsAndAFailedOpenKeepsTheScript) {
  const fs::path file = Dir / "saved.dsc";
  std::ofstream(Dir / "german.dsc", std::ios::binary)
      << "\xEF\xBB\xBF[Info]\r\nTitle=T\r\n[Script]\r\nPause "
         "1\r\n[1031]\r\nTitle=Gr\xC3\xBC\xC3\x9F"
         "e\r\n";
  ASSERT_FALSE(Form->OpenFile(QString::fromStdString((Dir / "german.dsc").string())));
  EXPECT_EQ(Tabs(), (QStringList{"Info", "Script", "1031"}));
  Form->SectionsTabControl->setCurrentIndex(2);
  EXPECT_EQ(Form->ScriptMemo->toPlainText(), "Title=Gr\u00FC\u00DFe");
  Form->SectionsTabControl->setCurrentIndex(1);
  Type("Pause 1\nPause 2\n");
  Form->ChooseFile = [&](bool save) {
    EXPECT_TRUE(save);
    return QString::fromStdString(file.string());
  };
  Form->CmSave();
  TVxDemoScript saved;
  ASSERT_FALSE(saved.LoadFromFile(file));
  EXPECT_EQ(saved.ScriptLines(), (Lines{"Pause 1", "Pause 2"}));
  int32_t german = 0;
  ASSERT_TRUE(saved.FindSection("1031", german));
  EXPECT_EQ(saved.SectionLines(german), Lines{"Title=Gr\xC3\xBC\xC3\x9F"
                                              "e"});

  // Typed, not yet played or saved, then a file that is not there.
  Type("Pause 3");
  Messages.clear();
  Form->ChooseFile = [&](bool) { return QString::fromStdString((Dir / "missing.dsc").string()); };
  Form->CmOpen();
  EXPECT_EQ(Messages.size(), 1);
  EXPECT_EQ(Tabs(), (QStringList{"Info", "Script", "1031"}));
  EXPECT_EQ(Form->ScriptMemo->toPlainText(), "Pause 3");
  Form->StoreMemo();
  EXPECT_EQ(Form->Script.ScriptLines(), Lines{"Pause 3"});
  int32_t kept = 0;
  EXPECT_TRUE(Form->Script.FindSection("1031", kept));
}

// Lines typed into the memo play without being saved; the editor hides
// while they play and comes back with the module's end message, whether
// the script ends or the user stops it.
TEST_F(DemoEditorTest, PlaysTheMemoHiddenAndComesBackWithTheEndMessage) {
  const QString finished = Text(725);
  const struct {
    const char *What;
    const char *Lines;
    bool Stop;
  } cases[] = {
      {"to its end", "Pause 0.1", false},
      {"stopped", "Pause 100", true},
  };
  for (const auto &c : cases) {
    Messages.clear();
    Type(c.Lines);
    Form->CmPlay();
    ASSERT_TRUE(Demo->Playback().IsPlaying()) << c.What;
    EXPECT_FALSE(Form->isVisible()) << c.What;
    EXPECT_EQ(Demo->Playback().GetScript().ScriptLines(), Lines{c.Lines}) << c.What;
    Idle();
    EXPECT_FALSE(Form->PlayMenuItem->isEnabled()) << c.What;
    EXPECT_TRUE(Form->StopMenuItem->isEnabled()) << c.What;
    if (c.Stop) {
      MessageAnswer = IdYes;  // "stop the demonstration?"
      Form->CmStop();
      MessageAnswer = IdCancel;
    }
    PlayToEnd();
    EXPECT_TRUE(Form->isVisible()) << c.What;
    EXPECT_TRUE(Messages.contains(finished)) << c.What << ": " << Messages.join("|").toStdString();
  }
  // The module's own handlers are back: a script played from elsewhere
  // leaves the editor hidden.
  Form->hide();
  TVxDemoScript other;
  other.LoadFromStrings({"[Script]", "Pause 0.1"});
  ASSERT_TRUE(Demo->Play(other, false));
  PlayToEnd();
  EXPECT_FALSE(Form->isVisible());
}

TEST_F(DemoEditorTest, AScriptErrorBringsTheEditorBack) {
  Messages.clear();
  Type("Frobnicate 3");
  Form->CmPlay();
  PlayToEnd();
  EXPECT_TRUE(Form->isVisible());
  ASSERT_FALSE(Messages.isEmpty());
  EXPECT_TRUE(Messages.first().startsWith("Unknown command")) << Messages.first().toStdString();
}

// The recording goes after the script's own lines; the memo cannot be typed
// in meanwhile, and shows old and new lines after Stop. Messages follow
// the Show Messages button and the message text the combo box.
TEST_F(DemoEditorTest, RecordingAppendsAfterTheScriptsLines) {
  Open(CopySample("a.png"));
  Type("Pause 1");
  Form->MessageToolButton->setChecked(false);
  Form->MessageToolButton->trigger();  // on again, as a click does
  EXPECT_TRUE(Demo->Playback().ShowMessages);
  Form->MessageComboBox->setEditText("Smooth here");
  EXPECT_EQ(Demo->MessageText(), "Smooth here");
  Form->CmRecord();
  ASSERT_TRUE(Demo->Playback().IsRecording());
  EXPECT_FALSE(Form->ScriptMemo->isEnabled());
  Idle();
  EXPECT_FALSE(Form->RecordMenuItem->isEnabled());
  EXPECT_TRUE(Form->StopMenuItem->isEnabled());
  Editor->ZoomInClick();
  Form->MessageToolButton->trigger();  // off
  EXPECT_FALSE(Demo->Playback().ShowMessages);
  Editor->ZoomOutClick();
  Form->CmStop();
  EXPECT_FALSE(Demo->Playback().IsRecording());
  EXPECT_TRUE(Form->ScriptMemo->isEnabled());
  const QString expected =
      "Pause 1\nMouseCurvedMove ZoomIn\nMessage \"Zoom In\"\nZoomIn\nMouseCurvedMove ZoomOut\n"
      "ZoomOut";
  EXPECT_EQ(Form->ScriptMemo->toPlainText(), expected);
  // The clients write no more, and the module records through its own
  // handlers again.
  Editor->ActualSizeClick();
  EXPECT_EQ(Form->ScriptMemo->toPlainText(), expected);
  ASSERT_TRUE(Demo->StartRecording(-1));
  Editor->BestFitClick();
  Demo->StopRecording();
  EXPECT_EQ(Demo->Playback().GetScript().ScriptLines().back(), "BestFit");
  EXPECT_EQ(Form->ScriptMemo->toPlainText(), expected);
}

}  // namespace
