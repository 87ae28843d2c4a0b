#include "imaging/VxPrintLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

using namespace printtext;
using F = TVxPrintField;
using U = TVxPrintUnit;

// An A4 sheet at 600 dpi (4961 x 7016 pixels) whose printable area starts
// 6.35 mm from the left and 12.7 mm from the top and leaves the same
// margins on the far sides.
constexpr TVxPrinterPage A4{4961, 7016, 150, 300, 4661, 6416, 600, 600};
constexpr int32_t A4Width = 21000;  // hundredths of a millimetre
constexpr int32_t A4Height = 29700;

// A 300 dpi image 3000 x 4500 pixels: 25.4 x 38.1 cm.
TVxPrintLayout Portrait(const TVxPrinterPage &page = A4) {
  TVxPrintLayout layout;
  layout.SetPage(page);
  layout.SetImage(3000, 4500, 300, 300);
  return layout;
}

// Where the image's middle lies, against the sheet's: within a hundredth
// of a millimetre for the sheet, and one more for the pixel grid.
void ExpectCentredOn(const TVxPrintLayout &layout, int32_t sheetWidth, int32_t sheetHeight) {
  EXPECT_NEAR(2 * layout.Left + layout.Width, sheetWidth, 4);
  EXPECT_NEAR(2 * layout.Top + layout.Height, sheetHeight, 4);
}

TEST(PrintLayout, UnitsConvertBothWaysAndRoundHalvesToEven) {
  struct Case {
    U Unit;
    double Value;
    int32_t HiMetric;
  } cases[] = {
      {U::Millimetres, 12.345, 1234},  // 1234.5 to even
      {U::Millimetres, 12.355, 1236},  // 1235.5 to even
      {U::Centimetres, 25.4, 25400},
      {U::Inches, 10, 25400},
      {U::Inches, -0.5, -1270},
      {U::Points, 72, 2540},
      {U::Points, 1, 35},
      {U::Millimetres, 1e30, std::numeric_limits<int32_t>::max()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(UnitToHiMetric(c.Value, c.Unit), c.HiMetric);
  }
  EXPECT_DOUBLE_EQ(HiMetricToUnit(25400, U::Centimetres), 25.4);
  EXPECT_DOUBLE_EQ(HiMetricToUnit(25400, U::Inches), 10);
  EXPECT_DOUBLE_EQ(HiMetricToUnit(2540, U::Points), 72);
  EXPECT_DOUBLE_EQ(HiMetricToUnit(1234, U::Millimetres), 12.34);
}

TEST(PrintLayout, NumbersAreWrittenAndReadInTheUsersNotation) {
  EXPECT_EQ(FormatMeasure(25.4, ','), "25,4");
  EXPECT_EQ(FormatMeasure(12.34567, '.'), "12.346");
  EXPECT_EQ(FormatMeasure(-3.0004, '.'), "-3");
  EXPECT_EQ(FormatMeasure(-0.0001, '.'), "0");
  EXPECT_EQ(FormatPercent(50, '.'), "50%");
  EXPECT_EQ(FormatPercent(100.0 / 3, ','), "33,33%");
  EXPECT_EQ(ParseNumber("12,5", ','), 12.5);
  EXPECT_EQ(ParseNumber("-7", '.'), -7);
  EXPECT_EQ(ParseNumber("5.", '.'), 5);
  for (const char *bad : {"", "-", ",", "1,2,3", "1.5", "5-", "1e3", " 5", "50%"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseNumber(bad, ',').has_value());
  }
}

TEST(PrintLayout, KeyFilterAcceptsOnlyWhatMakesANumberOfItsField) {
  struct Case {
    F Field;
    const char *Text;
    size_t SelStart;
    size_t SelLength;
    char Key;
    int Result;  // the character inserted, or 0 when the key is refused
  } cases[] = {
      {F::Width, "12", 2, 0, '3', '3'},
      {F::Width, "12", 2, 0, '\b', '\b'},
      {F::Width, "", 0, 0, '\b', '\b'},
      {F::Width, "12", 2, 0, 'a', 0},
      {F::Width, "12", 2, 0, ' ', 0},
      // The separator anywhere but first, always the user's.
      {F::Width, "12", 2, 0, '.', ','},
      {F::Width, "12", 1, 0, ',', ','},
      {F::Width, "12", 0, 0, '.', 0},
      {F::Left, "", 0, 0, ',', 0},
      // A minus sign only in the position fields, only first, only once.
      {F::Width, "", 0, 0, '-', 0},
      {F::Height, "5", 0, 0, '-', 0},
      {F::Scale, "5", 0, 0, '-', 0},
      {F::Left, "5", 0, 0, '-', '-'},
      {F::Top, "", 0, 0, '-', '-'},
      {F::Left, "5", 1, 0, '-', 0},
      {F::Left, "-5", 0, 0, '-', 0},
      {F::Left, "-5", 0, 1, '-', '-'},  // replaces the minus selected
      // A percent sign only in the scale, only at the end of a number, once.
      {F::Left, "50", 2, 0, '%', 0},
      {F::Width, "50", 2, 0, '%', 0},
      {F::Scale, "50", 2, 0, '%', '%'},
      {F::Scale, "", 0, 0, '%', 0},
      {F::Scale, "50", 1, 0, '%', 0},
      {F::Scale, "50%", 3, 0, '%', 0},
      {F::Scale, "50%", 2, 1, '%', '%'},  // replaces the percent sign selected
      {F::Scale, "50", 0, 2, '%', 0},     // would be all the text
      // No digit after the percent sign, but before it.
      {F::Scale, "50%", 3, 0, '1', 0},
      {F::Scale, "50%", 2, 0, '1', '1'},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " key " + c.Key);
    const std::optional<char> inserted =
        FilterKey(c.Field, c.Text, c.SelStart, c.SelLength, c.Key, ',');
    EXPECT_EQ(inserted.value_or('\0'), c.Result);
  }
}

TEST(PrintLayout, LeavingAFieldWritesItsNumberInTheShortestForm) {
  struct Case {
    F Field;
    const char *Text;
    const char *Normal;
  } cases[] = {
      {F::Scale, "50", "50%"},       {F::Scale, "050%", "50%"},    {F::Scale, "%", "0%"},
      {F::Scale, "12,50%", "12,5%"}, {F::Width, "7,", "7"},        {F::Width, "abc", "0"},
      {F::Left, "-0", "0"},          {F::Left, "-0,250", "-0,25"}, {F::Height, "", "0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Normalise(c.Field, c.Text, ','), c.Normal);
  }
}

TEST(PrintLayout, OpensAtItsNaturalSizeCentredOnTheSheet) {
  const TVxPrintLayout layout = Portrait();
  EXPECT_EQ(layout.NaturalWidth, 25400);
  EXPECT_EQ(layout.NaturalHeight, 38100);
  EXPECT_EQ(layout.FieldText(F::Width, U::Centimetres, '.'), "25.4");
  EXPECT_EQ(layout.FieldText(F::Height, U::Inches, '.'), "15");
  EXPECT_EQ(layout.FieldText(F::Scale, U::Centimetres, '.'), "100%");
  // The middle of the sheet, not of the printable area: the offsets of its
  // corner do not shift it.
  ExpectCentredOn(layout, A4Width, A4Height);
  EXPECT_FALSE(layout.FitsPrintablePage());

  // Without a resolution an image counts as 72 dots per inch.
  TVxPrintLayout unknown;
  unknown.SetPage(A4);
  unknown.SetImage(720, 144, 0, 0);
  EXPECT_EQ(unknown.NaturalWidth, 25400);
  EXPECT_EQ(unknown.NaturalHeight, 5080);
  ExpectCentredOn(unknown, A4Width, A4Height);
}

TEST(PrintLayout, ScaleWidthAndHeightKeepTheProportionsAndRecentreWhenAsked) {
  for (const bool centre : {true, false}) {
    for (const char *scale : {"50", "50%"}) {
      SCOPED_TRACE(std::string(scale) + (centre ? " centred" : " placed"));
      TVxPrintLayout layout = Portrait();
      layout.SetOptions(false, centre);
      layout.Left = 1000;
      layout.Top = 2000;
      ASSERT_TRUE(layout.FieldChanged(F::Scale, scale, U::Centimetres, '.'));
      EXPECT_EQ(layout.Width, 12700);
      EXPECT_EQ(layout.Height, 19050);
      EXPECT_EQ(layout.FieldText(F::Scale, U::Millimetres, '.'), "50%");
      if (centre)
        ExpectCentredOn(layout, A4Width, A4Height);
      else
        EXPECT_EQ(layout.Left + layout.Top, 3000);
    }
  }
  TVxPrintLayout layout = Portrait();
  ASSERT_TRUE(layout.FieldChanged(F::Width, "5", U::Inches, '.'));
  EXPECT_EQ(layout.Width, 12700);
  EXPECT_EQ(layout.Height, 19050);
  ASSERT_TRUE(layout.FieldChanged(F::Height, "100", U::Millimetres, '.'));
  EXPECT_EQ(layout.Width, 6667);  // 10000 x 2 / 3, rounded
  EXPECT_EQ(layout.FieldText(F::Scale, U::Millimetres, '.'), "26.25%");
  ASSERT_TRUE(layout.FieldChanged(F::Left, "-72", U::Points, '.'));
  EXPECT_EQ(layout.Left, -2540);
  ASSERT_TRUE(layout.FieldChanged(F::Top, "1,5", U::Centimetres, ','));
  EXPECT_EQ(layout.Top, 1500);

  // Text that is not a number changes nothing.
  const TVxPrintLayout before = layout;
  for (const char *bad : {"", "-", "1.2.3"}) {
    for (const F field : {F::Left, F::Scale, F::Width})
      EXPECT_FALSE(layout.FieldChanged(field, bad, U::Millimetres, '.'));
  }
  EXPECT_EQ(layout.Left, before.Left);
  EXPECT_EQ(layout.Width, before.Width);
  EXPECT_EQ(layout.Height, before.Height);
}

TEST(PrintLayout, FittingTicksCentringAndFillsThePrintableAreaWithEvenMargins) {
  struct Case {
    const char *Name;
    TVxPrinterPage Page;
    // The area filled, in hundredths of a millimetre from the sheet's corner.
    int32_t AreaLeft, AreaTop, AreaRight, AreaBottom;
  } cases[] = {
      {"even margins", A4, 635, 1270, 20365, 28430},
      // The right margin (12.7 mm) is wider than the left one: both become it.
      {"wider far margin", {4961, 7016, 150, 300, 4511, 6416, 600, 600}, 1270, 1270, 19730, 28430},
      // The top margin is wider than the bottom one (6.35 mm).
      {"wider near margin", {4961, 7016, 150, 300, 4661, 6566, 600, 600}, 635, 1270, 20365, 28430},
      {"no margins", {4961, 7016, 0, 0, 4961, 7016, 600, 600}, 0, 0, 21000, 29700},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    TVxPrintLayout layout = Portrait(c.Page);
    layout.SetOptions(true, false);
    EXPECT_TRUE(layout.ScaleToFit());
    EXPECT_TRUE(layout.CenterImage());
    EXPECT_FALSE(layout.CenterEnabled());
    EXPECT_FALSE(layout.SizeEnabled());
    EXPECT_FALSE(layout.PositionEnabled());
    // The portrait is taller than the area is in proportion: its height fills.
    EXPECT_NEAR(layout.Height, c.AreaBottom - c.AreaTop, 2);
    EXPECT_NEAR(layout.Width * 1.5, layout.Height, 1);
    EXPECT_NEAR(2 * layout.Left + layout.Width, c.AreaLeft + c.AreaRight, 4);
    EXPECT_NEAR(2 * layout.Top + layout.Height, c.AreaTop + c.AreaBottom, 4);
    EXPECT_TRUE(layout.FitsPrintablePage());

    layout.SetOptions(false, true);
    EXPECT_TRUE(layout.CenterEnabled());
    EXPECT_TRUE(layout.SizeEnabled());
    EXPECT_FALSE(layout.PositionEnabled());
    ExpectCentredOn(layout, A4Width, A4Height);
  }
  // A wide image fills the width instead; a zero side counts as one.
  TVxPrintLayout wide;
  wide.SetPage(A4);
  wide.SetImage(4500, 300, 300, 300);
  wide.FitToPage();
  EXPECT_NEAR(wide.Width, 20365 - 635, 2);
  wide.Width = 0;
  wide.Height = 0;
  wide.FitToPage();
  EXPECT_NEAR(wide.Width, 20365 - 635, 2);
  EXPECT_NEAR(wide.Height, 20365 - 635, 2);
}

TEST(PrintLayout, AnImageOffThePrintableAreaIsFittedOrMovedOntoIt) {
  TVxPrintLayout layout = Portrait();
  const TVxRect r = layout.PrintRect();
  // 600 dpi from the printable area's corner: 25.4 cm is 6000 pixels.
  EXPECT_EQ(r.Width(), 6000);
  EXPECT_EQ(r.Height(), 9000);
  // Pixels count from the printable area's corner, 150 pixels into the sheet.
  EXPECT_NEAR(r.Left + r.Right, 4961 - 2 * 150, 2);
  EXPECT_NEAR(r.Top + r.Bottom, 7016 - 2 * 300, 2);
  // Larger than the printable area: fitted.
  EXPECT_FALSE(layout.FitsPrintablePage());
  layout.BringOntoPage();
  EXPECT_TRUE(layout.FitsPrintablePage());
  EXPECT_LT(layout.Width, 25400);

  // Small enough but partly off: moved to the printable area's corner, as is.
  ASSERT_TRUE(layout.FieldChanged(F::Scale, "10", U::Millimetres, '.'));
  layout.Left = -500;
  EXPECT_FALSE(layout.FitsPrintablePage());
  layout.BringOntoPage();
  EXPECT_EQ(layout.Left, 635);
  EXPECT_EQ(layout.Top, 1270);
  EXPECT_EQ(layout.Width, 2540);
  EXPECT_EQ(layout.PrintRect().Left, 0);
  EXPECT_EQ(layout.PrintRect().Top, 0);
  EXPECT_TRUE(layout.FitsPrintablePage());

  // Sizes as large as the fields take do not wrap round to a rectangle that
  // seems to fit, and the height follows without turning negative.
  ASSERT_TRUE(layout.FieldChanged(F::Width, "99999999999", U::Millimetres, '.'));
  EXPECT_EQ(layout.Width, std::numeric_limits<int32_t>::max());
  EXPECT_GT(layout.Height, 0);
  layout.Left = 2000000000;
  EXPECT_FALSE(layout.FitsPrintablePage());
  layout.BringOntoPage();
  EXPECT_TRUE(layout.FitsPrintablePage());
}

}  // namespace
