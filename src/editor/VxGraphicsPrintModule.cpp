/*
 * Adds a Print entry to the File menu and a Print button to the image editor's standard toolbar;
 * the button is created but kept hidden. Both are enabled only while the editor's Save As command
 * is enabled and the editor is not in plug-in mode. A click opens the print form over the current
 * image document, using the module's printer, which is made on first use. When the system reports
 * no printers, the module instead asks whether to open the printer settings and then calls
 * OpenPrinterSettings.
 */
#include "editor/VxGraphicsPrintModule.h"

#include <QAction>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QToolBar>
#include <QUrl>

#include "editor/VxGraphicsEditor.h"
#include "framework/VxApplication.h"
#include "framework/VxMainForm.h"
#include "framework/VxText.h"
#include "services/VxGraphicsPrintForm.h"
#include "services/VxPrinter.h"

TVxGraphicsPrintModule::TVxGraphicsPrintModule(QObject *owner)
    : TVxModuleWithControls(owner), OpenPrinterSettings(&OpenDesktopPrinterSettings) {
  setObjectName(QStringLiteral("GraphicsPrintModule"));
  TMainForm *form = MainForm();
  TVxGraphicsEditor *editor = GraphicsEditor();
  // Without the main form or the image editor nothing is created, so every control pointer stays
  // null and the other methods skip it.
  if (!form || !editor) return;
  QMenu *file = form->FileMenuItem;
  PrintMenuSeparator = form->AddSeparator(file, form->FileMenuSeparator);
  PrintMenuItem = form->AddMenuItem({}, QKeySequence(Qt::CTRL | Qt::Key_P), form->FileMenuSeparator,
                                    file, 3, [this] { PrintClick(); });
  form->AddToolbarItem<QAction>(
      editor->StandardToolbar, editor->EditToolbarSeparator, {}, 3, [this] { PrintClick(); },
      PrintToolButton);
  // Only the button's text and enabled state follow the menu item from here on.
  if (PrintToolButton) PrintToolButton->setVisible(false);
}

TVxGraphicsPrintModule::~TVxGraphicsPrintModule() = default;

void TVxGraphicsPrintModule::Localize() {
  const QString caption = Text(21) + QStringLiteral("...");
  if (PrintMenuItem) PrintMenuItem->setText(caption);
  if (PrintToolButton) {
    PrintToolButton->setText(caption);
    PrintToolButton->setToolTip(caption);
  }
}

void TVxGraphicsPrintModule::UpdateControls() {
  const TVxGraphicsEditor *editor = GraphicsEditor();
  // Print is enabled exactly when Save As is, and never in plug-in mode.
  const bool enabled = editor && editor->SaveAsMenuItem && editor->SaveAsMenuItem->isEnabled() &&
                       !editor->IsPluginMode();
  if (PrintMenuItem) PrintMenuItem->setEnabled(enabled);
  if (PrintToolButton) PrintToolButton->setEnabled(enabled);
}

TVxPrinter &TVxGraphicsPrintModule::Printer() {
  if (!FPrinter) FPrinter = std::make_unique<TVxPrinter>();
  return *FPrinter;
}

void TVxGraphicsPrintModule::PrintClick() {
  TVxGraphicsEditor *editor = GraphicsEditor();
  TVxGraphicsDocument *document = editor ? editor->CurrentGraphicsDocument() : nullptr;
  if (!document || editor->IsPluginMode()) return;
  // This is checked before the printer object is made, so the no-printer case never creates one.
  if (!TVxPrinter::HasPrinters()) {
    TVxApplication *application = Application();
    if (application &&
        application->MessageBox(Text(170) + u' ' + Text(171), Text(21), MbYesNo | MbIconQuestion) ==
            IdYes &&
        OpenPrinterSettings)
      OpenPrinterSettings();
    return;
  }
  TVxGraphicsPrintForm form(Printer(), MainForm());
  form.SetDocument(document);
  form.Execute();
}

void TVxGraphicsPrintModule::OpenDesktopPrinterSettings() {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("system-config-printer"));
  // If the desktop printer tool is not found on the path or fails to start detached, the browser
  // is pointed at the print system's local administration page instead.
  if (!tool.isEmpty() && QProcess::startDetached(tool, {})) return;
  QDesktopServices::openUrl(QUrl(QStringLiteral("http://localhost:631/admin")));
}
