#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <algorithm>
#include <set>
#include <span>
#include <stdexcept>

#include "app/CommonData.h"
#include "app/Model.h"
#include "editor/VxDemonstration.h"
#include "editor/VxGraphicsEditor.h"
#include "framework/VxMainForm.h"
#include "framework/VxProgressMeter.h"
#include "framework/VxText.h"
#include "services/VxAbout.h"
#include "services/VxHelp.h"
#include "services/VxSystemInfo.h"
#include "settings/VxSDF.h"
#include "settings/VxStream.h"
#include "support/DemoWordChecks.h"
#include "support/UiFixture.h"
#include "tools/VxAntiAgingTool.h"
#include "tools/VxHandInpaintingTool.h"
#include "tools/VxMakeUpSurfaceTool.h"
#include "tools/VxOriginalImageTool.h"
#include "tools/VxRotateTool.h"
#include "tools/VxScrollTool.h"
#include "tools/VxSmudgeTool.h"
#include "tools/VxToolPanel.h"
#include "tools/VxUndoBrushTool.h"

namespace {

// The product assembled as the program entry does it.
class ProductAssemblyTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    uitest::UseProgramLanguages();
    App->CreateForm(CommonDataModule);
    App->CreateForm(Module);
  }
};

// The editor (with the hand tool it makes itself) and the tool panel come
// first, then every row's tool, once and in the table's order, and no other
// tool: the order of creation is the order in which tools are notified.
TEST_F(ProductAssemblyTest, TheTablesToolsAreCreatedOnceInItsOrderAfterTheEditorAndThePanel) {
  const std::span<const TProductTool> rows = ProductTools();
  ASSERT_NE(Module, nullptr);
  ASSERT_EQ(Module->Tools.size(), rows.size());
  std::vector<QObject *> expected;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(Module->Tools[i] != nullptr, rows[i].Create != nullptr) << "row " << i;
    if (Module->Tools[i]) expected.push_back(Module->Tools[i]);
  }
  std::vector<QObject *> created;
  int editor = -1, panel = -1, firstTool = -1;
  for (int i = 0; i < App->ComponentCount(); ++i) {
    QObject *component = App->Component(i);
    if (qobject_cast<TVxGraphicsEditor *>(component)) editor = i;
    if (qobject_cast<TVxToolPanelModule *>(component)) panel = i;
    if (!qobject_cast<TVxGraphicsTool *>(component) || qobject_cast<TVxScrollTool *>(component))
      continue;
    if (firstTool < 0) firstTool = i;
    created.push_back(component);
  }
  EXPECT_EQ(created, expected);
  EXPECT_LT(editor, panel);
  EXPECT_LT(panel, firstTool);
  // Their words start with their names, so no two may share one.
  std::set<QString> names;
  for (QObject *tool : created) {
    const QString name = static_cast<TVxGraphicsTool *>(tool)->ToolName;
    EXPECT_FALSE(name.isEmpty());
    EXPECT_TRUE(names.insert(name).second) << name.toStdString();
  }
  // One row names the tool of the start, and that one is current.
  const auto selected = std::count_if(rows.begin(), rows.end(),
                                      [](const TProductTool &row) { return row.SelectedAtStart; });
  EXPECT_EQ(selected, 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].SelectedAtStart) continue;
    EXPECT_EQ(GraphicsEditor()->CurrentTool(), Module->Tools[i].data());
  }
}

// The panel shows the buttons of the rows with a picture, in the table's
// order, each with its picture, and the separators the rows ask for; a wide
// one starts a new row of buttons.
TEST_F(ProductAssemblyTest, TheToolPanelShowsTheTablesButtonsWithTheirPicturesAndSeparators) {
  const std::span<const TProductTool> rows = ProductTools();
  ASSERT_EQ(Module->Tools.size(), rows.size());
  std::vector<std::string> expected;
  for (size_t i = 0; i < rows.size(); ++i) {
    TVxGraphicsTool *tool = Module->Tools[i];
    if (tool && rows[i].ImageIndex != TProductTool::NoImage) {
      ASSERT_NE(tool->Button, nullptr) << "row " << i;
      expected.push_back(tool->Button->text().toStdString());
      EXPECT_FALSE(tool->Button->icon().isNull()) << "row " << i;
      EXPECT_EQ(tool->Button->icon().cacheKey(),
                CommonDataModule->New24TBXImageList->Icon(rows[i].ImageIndex).cacheKey())
          << "row " << i;
    }
    if (rows[i].SeparatorAfter == TToolSeparator::Normal) expected.push_back("|");
    if (rows[i].SeparatorAfter == TToolSeparator::Wide) expected.push_back("wide");
  }
  std::vector<std::string> layout;
  for (QAction *item : ToolPanel()->Toolbar->actions()) {
    // Hidden buttons take no place on the panel.
    if (!item->isVisible()) continue;
    if (item->isSeparator())
      layout.push_back(item->property(TVxToolGrid::RowBreakProperty).toBool() ? "wide" : "|");
    else
      layout.push_back(item->text().toStdString());
  }
  EXPECT_EQ(layout, expected);
}

// The product as a user knows it, written out rather than read from the
// tool table: a row missing, moved or given another picture shows here.
// Tools appear by class and picture, "|" is a separator, "wide" the one
// that starts a new row of buttons.
TEST_F(ProductAssemblyTest, TheToolPanelShowsTheProductsToolsFromTheTop) {
  const std::vector<std::string> expected = {"TVxSmudgeTool 35",
                                             "TVxUndoBrushTool 21",
                                             "|",
                                             "TVxResizeTool 23",
                                             "TVxCrop2PlusTool 24",
                                             "TVxRotation3Tool 83",
                                             "|",
                                             "TVxTextTool 79",
                                             "TVxAdjustmentTool 97",
                                             "wide",
                                             "TVxAntiAgingTool1 39",
                                             "TVxEmphasisTool 45",
                                             "|",
                                             "TVxHandInpaintingTool 40",
                                             "|",
                                             "TVxTeethBleachTool 29",
                                             "|",
                                             "TVxSkewingTool 44"};
  std::vector<TVxGraphicsTool *> tools;
  for (int i = 0; i < App->ComponentCount(); ++i)
    if (auto *tool = qobject_cast<TVxGraphicsTool *>(App->Component(i))) tools.push_back(tool);
  const auto describe = [&](QAction *item) -> std::string {
    if (item->isSeparator())
      return item->property(TVxToolGrid::RowBreakProperty).toBool() ? "wide" : "|";
    for (TVxGraphicsTool *tool : tools) {
      if (tool->Button != item) continue;
      std::string picture = "no picture";
      for (int index = 0; index < 98; ++index)
        if (item->icon().cacheKey() == CommonDataModule->New24TBXImageList->Icon(index).cacheKey())
          picture = std::to_string(index);
      return std::string(tool->metaObject()->className()) + " " + picture;
    }
    return "a button of no tool: " + item->text().toStdString();
  };
  std::vector<std::string> layout;
  for (QAction *item : ToolPanel()->Toolbar->actions())
    if (item->isVisible()) layout.push_back(describe(item));
  EXPECT_EQ(layout, expected);

  // Created in that order too, after the original-image and rotate tools
  // whose buttons live on the standard toolbar, each exactly once.
  std::vector<std::string> created;
  for (TVxGraphicsTool *tool : tools)
    if (!qobject_cast<TVxScrollTool *>(tool)) created.push_back(tool->metaObject()->className());
  std::vector<std::string> order = {"TVxOriginalImageTool", "TVxRotateTool"};
  for (const std::string &entry : expected)
    if (entry != "|" && entry != "wide") order.push_back(entry.substr(0, entry.find(' ')));
  EXPECT_EQ(created, order);
}

// The system information module exists before the tools and knows the
// system's version once initialized, as the print command needs it.
TEST_F(ProductAssemblyTest, TheSystemInformationComesWithTheServicesAndReadsTheVersion) {
  TVxSystemInfoModule *information = App->Find<TVxSystemInfoModule>();
  ASSERT_NE(information, nullptr);
  EXPECT_EQ(SystemInfoModule(), information);
  int place = -1, firstTool = -1;
  for (int i = 0; i < App->ComponentCount(); ++i) {
    if (App->Component(i) == information) place = i;
    if (firstTool < 0 && qobject_cast<TVxToolPanelModule *>(App->Component(i))) firstTool = i;
  }
  EXPECT_LT(place, firstTool);
  information->Initialize();
  EXPECT_GE(information->MajorVersion(), 1u);
  EXPECT_FALSE(information->Version().Release.empty());
}

// A session in which the user worked with another tool and changed the
// blemish tool's options is saved; the next start loads it as Run does,
// and still begins with the blemish tool current and its button checked.
TEST_F(ProductAssemblyTest, BlemishRemovalStaysTheToolAtStartAfterTheSettingsAreLoaded) {
  auto *smudge = App->Find<TVxSmudgeTool>();
  auto *blemish = App->Find<TVxHandInpaintingTool>();
  ASSERT_NE(smudge, nullptr);
  ASSERT_NE(blemish, nullptr);
  GraphicsEditor()->SelectTool(smudge);
  blemish->AutoReflection = false;
  TVxMemoryStream stream;
  {
    TVxSDFWriter writer(&stream, false);
    for (int i = 0; i < App->ComponentCount(); ++i)
      if (auto *module = dynamic_cast<IVxModule *>(App->Component(i))) module->SaveSettings(writer);
  }
  App.reset();
  App = std::make_unique<TVxApplication>();
  App->CreateForm(CommonDataModule);
  App->CreateForm(Module);
  stream.Seek(0, TVxSeekOrigin::Begin);
  TVxSDFReader reader(&stream, false);
  for (int i = 0; i < App->ComponentCount(); ++i)
    if (auto *module = dynamic_cast<IVxModule *>(App->Component(i))) {
      module->LoadSettings(reader);
      module->Initialize();
    }
  App->DoIdle();
  blemish = App->Find<TVxHandInpaintingTool>();
  ASSERT_NE(blemish, nullptr);
  EXPECT_EQ(GraphicsEditor()->CurrentTool(), blemish);
  EXPECT_TRUE(blemish->Active);
  EXPECT_TRUE(blemish->Button->isChecked());
  EXPECT_FALSE(App->Find<TVxSmudgeTool>()->Button->isChecked());
}

TEST_F(ProductAssemblyTest, BlemishRemovalIsTheToolAtStartWithOnlyItsEverydayOptions) {
  auto *blemish = App->Find<TVxHandInpaintingTool>();
  ASSERT_NE(blemish, nullptr);
  EXPECT_EQ(GraphicsEditor()->CurrentTool(), blemish);
  EXPECT_TRUE(blemish->Active);
  ASSERT_NE(blemish->HandFrame, nullptr);
  EXPECT_TRUE(blemish->HandFrame->AreaReflectionPanel->isHidden());
  blemish->Initialize();  // as Run does: its idle updates start
  App->DoIdle();
  EXPECT_TRUE(blemish->Button->isChecked());
  EXPECT_TRUE(blemish->HandFrame->OptionsPanel->isHidden());
  EXPECT_FALSE(blemish->HandFrame->AdjustmentPanel->isHidden());
  EXPECT_EQ(blemish->AdjustmentMode, 2);
  EXPECT_TRUE(blemish->AutoReflection);
}

TEST_F(ProductAssemblyTest, TheEditorMakesTheMainWindowWithAWrappingToolPanelOnItsRight) {
  TMainForm *form = MainForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(App->MainWindow(), form);
  EXPECT_EQ(form->dockWidgetArea(ToolPanel()->Panel), Qt::RightDockWidgetArea);
  EXPECT_TRUE(ToolPanel()->ToolbarWraps());
}

TEST_F(ProductAssemblyTest, TheDemonstrationsAreLookedForInTheDemoFolder) {
  EXPECT_TRUE(GraphicsEditor()->DemoFolder.endsWith("Demo/"));
}

// Every word of the editor, the view and every tool of the product is
// registered once the product is assembled, and a recorded line of each
// plays back as the same command with the same arguments.
TEST_F(ProductAssemblyTest, EveryWordOfTheProductIsRegisteredAndRecordsLinesThatPlayBack) {
  TVxDemonstrationModule *demo = App->Find<TVxDemonstrationModule>();
  ASSERT_NE(demo, nullptr);
  demo->ShowAtStartup = false;
  demo->Initialize();  // as the program's start does, after every module exists
  EXPECT_EQ(uitest::UnregisteredDemoWords(*App, *demo), std::vector<std::string>{});
  const QStringList names = demo->CommandNames();
  for (const char *word :
       {"ANTIAGINGSIZE", "EMPHASISSMOOTHING", "SMUDGEEXPERTMODE", "UNDOBRUSHOPACITY",
        "HANDINPAINTINGCANCELBUTTON", "TEETHBLEACHSIZE", "RESIZEDISPROPORTIONAL", "SCROLL", "UNDO"})
    EXPECT_TRUE(names.contains(word)) << word;
  int words = 0;
  EXPECT_EQ(uitest::RecordedWordsThatReadBackWrong(*App, *demo, words), std::vector<std::string>{});
  EXPECT_GT(words, 40);
}

// After a separator: the original-image button, then rotate right, rotate
// left, flip vertical and flip horizontal with their pictures and hints.
TEST_F(ProductAssemblyTest,
       TheOriginalImageAndRotationButtonsFollowASeparatorOnTheStandardToolbar) {
  const QList<QAction *> items = GraphicsEditor()->StandardToolbar->actions();
  auto *rotate = App->Find<TVxRotateTool>();
  ASSERT_NE(rotate, nullptr);
  ASSERT_GE(items.size(), 6);
  const QList<QAction *> last = items.mid(items.size() - 6);
  EXPECT_TRUE(last[0]->isSeparator());
  auto *original = App->Find<TVxOriginalImageTool>();
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(last[1], TMainForm::ToolbarActionOf(GraphicsEditor()->StandardToolbar,
                                                original->OriginalImageToolButton));
  const struct {
    QAction *Item;
    int Image;
    QString Hint;
  } rotations[] = {{rotate->RotateRightItem, 16, Text(2025)},
                   {rotate->RotateLeftItem, 17, Text(2026)},
                   {rotate->FlipVerticalItem, 18, Text(2109)},
                   {rotate->FlipHorizontalItem, 19, Text(2110)}};
  for (size_t i = 0; i < std::size(rotations); ++i) {
    SCOPED_TRACE(rotations[i].Hint.toStdString());
    EXPECT_EQ(last[static_cast<qsizetype>(i) + 2], rotations[i].Item);
    EXPECT_EQ(rotations[i].Item->toolTip(), rotations[i].Hint);
    EXPECT_EQ(rotations[i].Item->icon().cacheKey(),
              CommonDataModule->New24TBXImageList->Icon(rotations[i].Image).cacheKey());
  }
  // The tool's own button has no place on the panel.
  EXPECT_FALSE(rotate->Button->isVisible());
}

TEST_F(ProductAssemblyTest, TheProgressMeterIsTheStatusBarsLastPanel200WideAndAtRest) {
  TMainForm *form = MainForm();
  ASSERT_NE(form, nullptr);
  QProgressBar *bar = CommonDataModule->ProgressMeter()->Bar();
  ASSERT_NE(bar, nullptr);
  const QList<QProgressBar *> bars = form->StatusBar->findChildren<QProgressBar *>();
  EXPECT_EQ(bars, QList<QProgressBar *>{bar});
  form->resize(1100, 600);
  form->show();
  uitest::ProcessEvents();
  for (QLabel *panel : GraphicsEditor()->StatusPanels)
    EXPECT_LT(panel->geometry().right(), bar->geometry().left());
  EXPECT_EQ(bar->width(), 200);
  // Empty, not a busy indicator.
  EXPECT_EQ(bar->value(), 0);
  EXPECT_GT(bar->maximum(), bar->minimum());
}

TEST_F(ProductAssemblyTest, AProgressRunNeverCountsPastItsMaximumAndEndsAtRestWhenWorkFails) {
  QProgressBar *bar = CommonDataModule->ProgressMeter()->Bar();
  ASSERT_NE(bar, nullptr);
  try {
    TVxProgressRun run(ProgressMeter(), 3);
    EXPECT_EQ(bar->maximum(), 3);
    for (int i = 0; i < 5; ++i) run.Step();
    EXPECT_EQ(bar->value(), 3);
    throw std::runtime_error("work failed");
  } catch (const std::runtime_error &) {
  }
  EXPECT_EQ(bar->value(), 0);
  EXPECT_GT(bar->maximum(), bar->minimum());
}

TEST_F(ProductAssemblyTest, TheModulesGoWithTheApplicationAndLaterProgressStepsAreHarmless) {
  App.reset();
  EXPECT_EQ(Module, nullptr);
  ProgressMeter().Step();  // nobody watches now: nothing happens
}

// The help items come before the demonstrations' and the about item last;
// the product's about box shows its version on the title's line and its two
// addresses by their hosts.
TEST_F(ProductAssemblyTest, TheHelpMenuEndsWithTheProductsAboutBox) {
  int help = -1, demonstrations = -1, about = -1;
  for (int i = 0; i < App->ComponentCount(); ++i) {
    QObject *component = App->Component(i);
    if (qobject_cast<TVxHelp *>(component)) help = i;
    if (qobject_cast<TVxDemonstrationModule *>(component)) demonstrations = i;
    if (qobject_cast<TVxAbout *>(component)) about = i;
  }
  ASSERT_TRUE(help >= 0 && about >= 0);
  EXPECT_LT(help, demonstrations);
  EXPECT_LT(demonstrations, about);
  auto *aboutModule = qobject_cast<TVxAbout *>(App->Component(about));
  EXPECT_EQ(MainForm()->HelpMenuItem->actions().last(), aboutModule->AboutMenuItem);
  EXPECT_EQ(qobject_cast<TVxHelp *>(App->Component(help))->ProductVersion, QStringLiteral("2.2.8"));

  QStringList texts;
  bool sameLine = false;
  QTimer::singleShot(0, [&] {
    TVxAboutForm *form = aboutModule->Form;
    ASSERT_NE(form, nullptr);
    for (TVxAboutLabel *label : form->Labels) texts << label->text();
    sameLine = form->Labels.size() > 1 && form->Labels[1]->y() == form->Labels[0]->y();
    form->close();
  });
  aboutModule->ShowAbout();
  EXPECT_EQ(texts, (QStringList{Text(156), QStringLiteral("2.2.8"), Text(54) + QLatin1Char(':'),
                                QStringLiteral("www.velora.example"), Text(56) + QLatin1Char(':'),
                                QStringLiteral("support.velora.example"), Text(5914)}));
  EXPECT_TRUE(sameLine);
}

}  // namespace
