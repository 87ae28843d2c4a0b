#pragma once
// File > Print: opens the print window over the current image, or, when
// the system has no printer, says so and offers the desktop's printer
// settings.

#include <QString>
#include <functional>
#include <memory>

#include "framework/VxModule.h"

class QAction;
class TVxGraphicsEditor;
class TVxPrinter;

class TVxGraphicsPrintModule : public TVxModuleWithControls {
  Q_OBJECT
 public:
  // Needs the image editor and its window.
  explicit TVxGraphicsPrintModule(QObject *owner);
  ~TVxGraphicsPrintModule() override;

  QAction *PrintMenuSeparator = nullptr;
  QAction *PrintMenuItem = nullptr;
  QAction *PrintToolButton = nullptr;

  void Localize() override;
  void UpdateControls() override;
  void PrintClick();

  // The program's printer, made at the first use: asking the system for its
  // printers can take a moment, which the start-up need not wait for.
  TVxPrinter &Printer();

  // The desktop's printer settings: its printer tool where there is one,
  // else the print system's own administration page. Tests replace it.
  std::function<void()> OpenPrinterSettings;
  static void OpenDesktopPrinterSettings();

 private:
  std::unique_ptr<TVxPrinter> FPrinter;
};
