/*
 * Assembles the product at startup. Constructing TModule makes it the global Module and runs
 * DataModuleCreate, which asks the application to create each module in a fixed order: graphics
 * editor, system info, printing, help, demonstrations, demo editor, about, recovery, then the tool
 * panel. Each module is set up right after it is created. The tool table then drives the tools:
 * each row may create a tool, give its button an icon from the main form's image list, run a
 * preparation hook, select it at start, and add a panel separator. Tools keeps one guarded pointer
 * per row, so its indices match ProductTools().
 */
#include "app/Model.h"

#include <QToolBar>
#include <filesystem>

#include "app/CommonData.h"
#include "editor/VxDemoEditor.h"
#include "editor/VxDemonstration.h"
#include "editor/VxGraphicsEditor.h"
#include "editor/VxGraphicsPrintModule.h"
#include "editor/VxRecovery.h"
#include "framework/VxApplication.h"
#include "framework/VxMainForm.h"
#include "framework/VxText.h"
#include "platform/ProgramPath.h"
#include "services/VxAbout.h"
#include "services/VxHelp.h"
#include "services/VxSystemInfo.h"
#include "tools/VxAdjustmentTool.h"
#include "tools/VxAntiAgingTool.h"
#include "tools/VxCrop2PlusTool.h"
#include "tools/VxHandInpaintingTool.h"
#include "tools/VxMakeUpSurfaceTool.h"
#include "tools/VxOriginalImageTool.h"
#include "tools/VxResizeTool.h"
#include "tools/VxRotateTool.h"
#include "tools/VxRotation3Tool.h"
#include "tools/VxSkewingTool.h"
#include "tools/VxSmudgeTool.h"
#include "tools/VxTextTool.h"
#include "tools/VxToolPanel.h"
#include "tools/VxUndoBrushTool.h"

// Set by the first TModule constructed and cleared only by that same instance's destructor.
TModule *Module = nullptr;

namespace {

template <class TTool>
TVxGraphicsTool *Make() {
  // Gives every row a plain function pointer of one signature, so TProductTool can hold Create
  // without being a template.
  return CreateGraphicsTool<TTool>();
}

// In the order of the tool panel; the original-image tool's button is on the
// editor's standard toolbar, and so are the rotate and flip tool's four,
// whose own button stays hidden.
const TProductTool ToolTable[] = {
    {.Create = Make<TVxOriginalImageTool>},
    {.Create = Make<TVxRotateTool>},
    {.Create = Make<TVxSmudgeTool>, .ImageIndex = 35},
    {.Create = Make<TVxUndoBrushTool>, .ImageIndex = 21, .SeparatorAfter = TToolSeparator::Normal},
    {.Create = Make<TVxResizeTool>, .ImageIndex = 23},
    {.Create = Make<TVxCrop2PlusTool>, .ImageIndex = 24},
    {.Create = Make<TVxRotation3Tool>, .ImageIndex = 83, .SeparatorAfter = TToolSeparator::Normal},
    {.Create = Make<TVxTextTool>, .ImageIndex = 79},
    // The wide separator follows the lighting tool.
    {.Create = Make<TVxAdjustmentTool>, .ImageIndex = TVxAdjustmentTool::ImageIndex},
    {.SeparatorAfter = TToolSeparator::Wide},
    {.Create = Make<TVxAntiAgingTool1>, .ImageIndex = 39},
    {.Create = Make<TVxEmphasisTool>, .ImageIndex = 45, .SeparatorAfter = TToolSeparator::Normal},
    {.Create = Make<TVxHandInpaintingTool>,
     .ImageIndex = 40,
     .SeparatorAfter = TToolSeparator::Normal,
     .Prepare =
         [](TVxGraphicsTool &tool) {
           // The cast holds only because this hook sits in the hand-inpainting row; moving it to
           // another row would cast the wrong type.
           static_cast<TVxHandInpaintingTool &>(tool).ApplyPreset(false);
         },
     .SelectedAtStart = true},
    {.Create = Make<TVxTeethBleachTool>,
     .ImageIndex = 29,
     .SeparatorAfter = TToolSeparator::Normal},
    {.Create = Make<TVxSkewingTool>, .ImageIndex = 44},
};

// The product's addresses on the web.
constexpr const char *ProductWebPage = "https://www.velora.example/";
constexpr const char *SupportPage = "https://support.velora.example/";
constexpr const char *UpdateFile = "https://www.velora.example/update/velora.ini";
constexpr const char *ProductVersion = "2.2.8";

using TLabel = TVxAboutLabelInfo;
const TVxAboutLabelInfo AboutLabels[] = {
    {.Kind = TVxAboutText::String,
     .String = [] { return Text(156); },
     .Flags = TLabel::Bold,
     .Left = 96,
     .Top = 96,
     .Tab = TLabel::EveryTab},
    {.Kind = TVxAboutText::Version,
     .Flags = TLabel::Bold | TLabel::SameLine,
     .Tab = TLabel::EveryTab},
    {.Kind = TVxAboutText::String,
     .String = [] { return Text(54); },
     .Flags = TLabel::RightJustify | TLabel::Colon,
     .Left = 16,
     .Top = 132,
     .Width = 75},
    {.Literal = ProductWebPage, .Flags = TLabel::Link | TLabel::SameLine},
    {.Kind = TVxAboutText::String,
     .String = [] { return Text(56); },
     .Flags = TLabel::RightJustify | TLabel::Colon,
     .Width = 75,
     .Spacing = 0.5F},
    {.Literal = SupportPage, .Flags = TLabel::Link | TLabel::SameLine},
    {.Kind = TVxAboutText::String,
     .String = [] { return Text(5914); },
     .Top = 275,
     .Tab = TLabel::EveryTab},
};

}  // namespace

std::span<const TProductTool> ProductTools() { return ToolTable; }

TModule::TModule(QObject *owner) : QObject(owner) {
  setObjectName(QStringLiteral("Module"));
  // A second instance still builds its modules but leaves Module pointing at the first.
  if (!Module) Module = this;
  DataModuleCreate();
}

TModule::~TModule() {
  // The check keeps a second instance's destruction from clearing the first one's global.
  if (Module == this) Module = nullptr;
}

void TModule::DataModuleCreate() {
  TVxApplication *application = Application();
  // Without an application no module is created and Tools stays empty.
  if (!application) return;
  // The image editor creates the main window, which uses the common images.
  TVxGraphicsEditor *editor = nullptr;
  // CreateModule fills editor; the demo folder, the toolbar separator and the tool selection below
  // all use it, so it is created first.
  application->CreateModule(editor);
  // Beside the program when built, in the shared data folder when installed.
  std::filesystem::path demo = platform::ProgramFolder() / "Demo";
  // The shared folder is used only when no folder exists beside the program and the shared one
  // does; a program folder of /opt/app/bin gives /opt/app/share/…/Demo after normalising.
  if (const auto shared = platform::ProgramFolder() / ".." / "share" / "velora" / "Demo";
      !std::filesystem::is_directory(demo) && std::filesystem::is_directory(shared))
    demo = shared.lexically_normal();
  // DemoFolder always ends in a slash.
  editor->DemoFolder = QString::fromStdString(demo.string()) + QStringLiteral("/");

  application->CreateModule<TVxSystemInfoModule>();

  TVxGraphicsPrintModule *print = nullptr;
  application->CreateModule(print);

  TVxHelp *help = nullptr;
  application->CreateModule(help);
  help->ProductCode = QStringLiteral("Velora");
  help->ProductVersion = QString::fromLatin1(ProductVersion);
  help->ProductLanguage = QStringLiteral("English");
  help->ProductWebPage = QString::fromLatin1(ProductWebPage);
  help->UpdateAddress = QString::fromLatin1(UpdateFile);

  TVxDemonstrationModule *demonstrations = nullptr;
  application->CreateModule(demonstrations);
  // Copies the editor's folder, so both modules read demonstrations from the same place.
  demonstrations->DemoFolder = editor->DemoFolder;
  demonstrations->ShowAtStartup = true;
  TVxDemoEditorModule *demoEditor = nullptr;
  application->CreateModule(demoEditor);

  TVxAbout *about = nullptr;
  application->CreateModule(about);
  // Taken from help so that both show the same version; it is set before SetAboutInfo.
  about->AboutInfo.VersionText = help->ProductVersion;
  about->SetAboutInfo(AboutLabels, int32_t(std::size(AboutLabels)), QStringLiteral("About"));

  // Keeps recovery copies of unsaved work and offers them back.
  TVxRecoveryModule *recovery = nullptr;
  application->CreateModule(recovery);

  TVxToolPanelModule *panel = nullptr;
  application->CreateModule(panel);
  panel->SetToolbarWrap(true);
  // Added only when the editor has a standard toolbar.
  if (editor->StandardToolbar) editor->StandardToolbar->addSeparator();

  if (CommonDataModule)
    if (TMainForm *form = MainForm()) CommonDataModule->CreateProgressMeter(form->StatusBar);

  for (const TProductTool &row : ProductTools()) {
    // Separator-only rows have no Create and yield a null tool.
    TVxGraphicsTool *tool = row.Create ? row.Create() : nullptr;
    // Pushed even when null, so Tools stays index-aligned with the table.
    Tools.emplace_back(tool);
    // An icon is set only when the tool has a button, the row names an image and a main form
    // exists; NoImage rows keep the tool's own buttons.
    if (tool && tool->Button && row.ImageIndex != TProductTool::NoImage)
      if (TMainForm *form = MainForm()) tool->Button->setIcon(form->Images()->Icon(row.ImageIndex));
    // Prepare runs before the selection and before the next row is created.
    if (tool && row.Prepare) row.Prepare(*tool);
    if (tool && row.SelectedAtStart) editor->SelectTool(tool);
    // The separator follows this row's tool, so a separator-only row adds it right after the tool
    // of the row before.
    if (row.SeparatorAfter != TToolSeparator::None)
      panel->AddToolSeparator(row.SeparatorAfter == TToolSeparator::Wide);
  }
}
