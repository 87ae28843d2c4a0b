// File > Print end to end: the print window over a real CUPS queue of the
// test's own, whose PDF is rasterised to find where the image landed.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <memory>

#include "../tools/ToolFixture.h"
#include "editor/VxGraphicsPrintModule.h"
#include "framework/VxMainForm.h"
#include "services/VxGraphicsPrintForm.h"
#include "services/VxPrinter.h"
#include "settings/VxLocalizer.h"
#include "support/CupsTestServer.h"

namespace {

namespace fs = std::filesystem;

// The print system learns the server's socket once per thread, at its first
// call: the server exists before any test runs, started and stopped by the
// tests that need it so.
class TCupsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    Folder = std::make_unique<testsupport::TempDir>();
    Server = std::make_unique<testsupport::TCupsTestServer>(Folder->Path() / "cups");
  }
  void TearDown() override {
    Server.reset();
    Folder.reset();
  }
  static inline std::unique_ptr<testsupport::TempDir> Folder;
  static inline std::unique_ptr<testsupport::TCupsTestServer> Server;
};

const auto *const Environment = ::testing::AddGlobalTestEnvironment(new TCupsEnvironment);

bool RunProgram(const std::vector<std::string> &argv) {
  testsupport::TChild child(argv, nullptr);
  const std::optional<int> status = child.Wait(std::chrono::seconds(60));
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// The queue's A4 is 595 x 842 points.
constexpr double SheetWidth = 595 / 72.0 * 25.4;
constexpr double SheetHeight = 842 / 72.0 * 25.4;

// A rectangle on the sheet in millimetres from its top-left corner.
struct TMillimetres {
  double Left, Top, Width, Height;
};

class PrintTest : public tooltest::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // Centimetres and a decimal point unless a test says otherwise.
    QLocale::setDefault(QLocale::c());
    App->CreateModule(Module);
    Module->Initialize();
    Module->OpenPrinterSettings = [this] { ++SettingsOpened; };
  }
  void TearDown() override {
    TVxGraphicsPrintForm::SetAnswerer(nullptr);
    TVxGraphicsPrintForm::SetPrinterDialog(nullptr);
    ToolTest::TearDown();
  }

  static testsupport::TCupsTestServer &Server() { return *TCupsEnvironment::Server; }

  // The sample portrait (512 x 512) with 300 dots per inch in its metadata:
  // 43.35 mm square.
  TVxGraphicsDocument *OpenPortraitAt300Dpi() {
    const fs::path file = CopySample("portrait.png");
    // 11811 pixels a metre: 300.0 dpi.
    if (!RunProgram({"/usr/bin/exiftool", "-q", "-overwrite_original", "-PixelUnits=meters",
                     "-PixelsPerUnitX=11811", "-PixelsPerUnitY=11811", file.string()}))
      return nullptr;
    return Open(file);
  }

  // Runs the print command with `work` as the person at the window.
  bool PrintWith(const std::function<void(TVxGraphicsPrintForm &)> &work) {
    bool shown = false;
    TVxGraphicsPrintForm::SetAnswerer([&](TVxGraphicsPrintForm &form) {
      shown = true;
      form.show();
      work(form);
      form.hide();
    });
    Module->PrintMenuItem->trigger();
    return shown;
  }

  // The job's PDF as the printer would print it, at 200 dpi.
  QImage RasteriseJob() {
    const fs::path prefix = Dir / "page";
    if (!RunProgram({"/usr/bin/pdftoppm", "-r", "200", "-png", "-singlefile",
                     Server().Output().string(), prefix.string()}))
      return {};
    return QImage(QString::fromStdString(prefix.string() + ".png"))
        .convertToFormat(QImage::Format_RGB888);
  }

  // Where the portrait is on the sheet (every pixel of its border is darker
  // than the paper), and that it is the portrait: reduced to 32 x 32 both
  // agree to a few levels.
  void ExpectPortraitAt(const QImage &page, const TMillimetres &expected) {
    ASSERT_FALSE(page.isNull());
    const double pixelsPerMm = 200 / 25.4;
    EXPECT_NEAR(page.width() / pixelsPerMm, SheetWidth, 0.5);
    EXPECT_NEAR(page.height() / pixelsPerMm, SheetHeight, 0.5);
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
      const uchar *row = page.constScanLine(y);
      for (int x = 0; x < page.width(); ++x) {
        const uchar *p = row + 3 * x;
        if (std::min({p[0], p[1], p[2]}) >= 248) continue;
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
    }
    ASSERT_GT(right, left) << "nothing printed";
    EXPECT_NEAR(left / pixelsPerMm, expected.Left, 0.5);
    EXPECT_NEAR(top / pixelsPerMm, expected.Top, 0.5);
    EXPECT_NEAR((right - left) / pixelsPerMm, expected.Width, 0.5);
    EXPECT_NEAR((bottom - top) / pixelsPerMm, expected.Height, 0.5);

    const QImage printed = page.copy(left, top, right - left, bottom - top)
                               .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage photo = QImage(QString::fromStdString(testsupport::SamplePath("portrait.png")))
                             .convertToFormat(QImage::Format_RGB888)
                             .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double difference = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32 * 3; ++x)
        difference += std::abs(printed.constScanLine(y)[x] - photo.constScanLine(y)[x]);
    EXPECT_LT(difference / (32 * 32 * 3), 6.0);
  }

  TVxGraphicsPrintModule *Module = nullptr;
  int SettingsOpened = 0;
};

void Type(QLineEdit *edit, const QString &text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

// Leaves the field the way a click elsewhere does.
void Leave(QLineEdit *edit) {
  QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
  QApplication::sendEvent(edit, &out);
}

TEST_F(PrintTest, CommandIsInTheFileMenuAndFollowsSaveAsOutsidePluginMode) {
  TMainForm *form = MainForm();
  QAction *item = Module->PrintMenuItem;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "Print...");
  EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  const QList<QAction *> file = form->FileMenuItem->actions();
  EXPECT_EQ(file.indexOf(item) + 1, file.indexOf(form->FileMenuSeparator));
  EXPECT_TRUE(file.at(file.indexOf(item) - 1)->isSeparator());
  EXPECT_FALSE(Module->PrintToolButton->isVisible());
  EXPECT_EQ(Module->PrintToolButton->text(), "Print...");

  Idle();
  EXPECT_FALSE(item->isEnabled());
  ASSERT_NE(Open(CopySample("portrait.png")), nullptr);
  Idle();
  EXPECT_TRUE(item->isEnabled());
  Editor->SetPluginMode(true);
  Idle();
  EXPECT_FALSE(item->isEnabled());

  Localizer().SetLanguage(1031);
  EXPECT_EQ(item->text(), "Drucken...");
}

TEST_F(PrintTest, WithoutAPrinterItSaysSoAndOffersThePrinterSettings) {
  Server().Stop();
  ASSERT_NE(Open(CopySample("portrait.png")), nullptr);
  bool windowShown = false;
  TVxGraphicsPrintForm::SetAnswerer([&](TVxGraphicsPrintForm &) { windowShown = true; });
  for (const int answer : {IdNo, IdYes}) {
    MessageAnswer = answer;
    Module->PrintClick();
  }
  EXPECT_FALSE(windowShown);
  ASSERT_EQ(Messages.size(), 2);
  EXPECT_EQ(Messages[0], "No printer is installed. Do you want to add a printer now?");
  EXPECT_EQ(SettingsOpened, 1);  // on yes only
}

TEST_F(PrintTest, PrintsThePortraitCentredThenFittedOnA4ThroughTheQueue) {
  std::string why;
  ASSERT_TRUE(Server().Start(why)) << why;
  TVxGraphicsDocument *document = OpenPortraitAt300Dpi();
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(document->Properties.HorizontalResolution, 300);
  const double side = 512 / 300.0 * 25.4;

  // Centred on the sheet at its natural size: one job, titled with the
  // document's name.
  ASSERT_TRUE(PrintWith([&](TVxGraphicsPrintForm &form) {
    form.LeftUnitsComboBox->setCurrentIndex(0);
    EXPECT_EQ(form.WidthEdit->text(), "4.335");  // cm
    EXPECT_EQ(form.ScaleEdit->text(), "100%");
    EXPECT_EQ(form.LeftEdit->text(), "83.27");  // mm: (209.9 - 43.35) / 2
    QTest::mouseClick(form.PrintButton, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
  }));
  ASSERT_TRUE(Server().WaitForJob(1, why)) << why;
  EXPECT_EQ(Server().JobTitle(1), document->DisplayName().toStdString());
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
  ExpectPortraitAt(RasteriseJob(), {(SheetWidth - side) / 2, (SheetHeight - side) / 2, side, side});

  // Fitted: the printable area leaves 6.35 mm on the left and 12.7 mm on the
  // right; the wider margin goes on both sides, and the square fills the
  // width between them.
  fs::remove(Server().Output());
  ASSERT_TRUE(PrintWith([&](TVxGraphicsPrintForm &form) {
    form.ScaleToFitMediaCheckBox->click();
    EXPECT_TRUE(form.CenterImageCheckBox->isChecked());
    EXPECT_FALSE(form.CenterImageCheckBox->isEnabled());
    for (QLineEdit *edit : {form.ScaleEdit, form.WidthEdit, form.HeightEdit, form.LeftEdit})
      EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
    QTest::mouseClick(form.PrintButton, Qt::LeftButton);
  }));
  ASSERT_TRUE(Server().WaitForJob(2, why)) << why;
  const double width = SheetWidth - 2 * 12.7;
  ExpectPortraitAt(RasteriseJob(), {12.7, (SheetHeight - width) / 2, width, width});
}

TEST_F(PrintTest, WindowFiltersKeysNormalisesFieldsAndAsksBeforePrintingOffThePage) {
  std::string why;
  ASSERT_TRUE(Server().Start(why)) << why;
  fs::remove(Server().Output());
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  ASSERT_NE(OpenPortraitAt300Dpi(), nullptr);
  MessageAnswer = IdNo;
  ASSERT_TRUE(PrintWith([&](TVxGraphicsPrintForm &form) {
    // Centimetres and a decimal comma, as the locale has them.
    EXPECT_EQ(form.WidthUnitsComboBox->currentIndex(), 1);
    EXPECT_EQ(form.WidthUnitsComboBox->currentText(), "cm.");
    EXPECT_EQ(form.WidthEdit->text(), "4,335");
    EXPECT_EQ(form.windowTitle(), "Print");

    // Refused keys leave the text alone; "." becomes the user's separator.
    Type(form.WidthEdit, "-8.6a%");
    EXPECT_EQ(form.WidthEdit->text(), "8,6");
    EXPECT_EQ(form.HeightEdit->text(), "8,6");
    Type(form.LeftEdit, "%-1");
    EXPECT_EQ(form.LeftEdit->text(), "-1");

    // "50%" and leaving the field halve the natural size and recentre.
    form.CenterImageCheckBox->click();
    EXPECT_FALSE(form.LeftEdit->isEnabled());
    Type(form.ScaleEdit, "050%");
    Leave(form.ScaleEdit);
    EXPECT_EQ(form.ScaleEdit->text(), "50%");
    EXPECT_EQ(form.WidthEdit->text(), "2,168");
    form.LeftUnitsComboBox->setCurrentIndex(0);
    EXPECT_EQ(form.LeftEdit->text(), "94,11");  // (209.9 - 21.68) / 2 mm

    // Partly off the page: asked first; "no" moves it onto the printable
    // area and keeps the window open.
    form.CenterImageCheckBox->click();
    Type(form.LeftEdit, "-5");
    QTest::mouseClick(form.PrintButton, Qt::LeftButton);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0],
              "The image extends beyond the printable area of the page. Print it anyway?");
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.LeftEdit->text(), "6,35");
    EXPECT_TRUE(form.Layout().FitsPrintablePage());

    // The printer setup may bring another paper: the image is fitted anew.
    TVxGraphicsPrintForm::SetPrinterDialog([](TVxPrinter &printer, QWidget *) {
      printer.setPageSize(QPageSize(QPageSize::Letter));
      return true;
    });
    form.ScaleToFitMediaCheckBox->click();
    EXPECT_EQ(form.WidthEdit->text(), "18,45");  // 209.9 - 2 x 12.7 mm, in cm
    QTest::mouseClick(form.PrinterButton, Qt::LeftButton);
    EXPECT_EQ(form.WidthEdit->text(), "19,05");  // 215.9 - 2 x 12.7 mm, in cm

    // A printer gone meanwhile is said to have failed; the window stays.
    Server().Stop();
    Messages.clear();
    QTest::mouseClick(form.PrintButton, Qt::LeftButton);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("The image could not be sent to the printer."));
    EXPECT_NE(form.result(), QDialog::Accepted);
  }));
  EXPECT_FALSE(fs::exists(Server().Output()));
  // Where the locale measures in inches, so does the window.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(TVxGraphicsPrintForm::DefaultUnitIndex(), 2);
  QLocale::setDefault(QLocale::c());
}

}  // namespace
