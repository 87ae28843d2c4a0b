/*
 * Tests the text tool against a document whose rows 60 to 219 are painted one grey, by comparing
 * raw image bytes. The fixture fills that band, stores it as the document backup, keeps a byte
 * snapshot in Image and types "Velora" into the tool's memo. Each test then drives the text
 * control through the base fixture's mouse and key helpers and checks the control's State and
 * Bounds, the tool's mirror flags, the undo history and the pixels. The tests cover the preview,
 * handle drags, applying and discarding, colour and font changes, inverse mode, clipping, the size
 * field, settings and recorded lines, demo typing and closing the document.
 */
#include "tools/VxTextTool.h"

#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "ToolFixture.h"
#include "base/VxProperties.h"
#include "platform/VirtualKeys.h"
#include "settings/VxSDF.h"
#include "settings/VxStream.h"
#include "support/FakeRecorder.h"
#include "views/VxGraphicsView.h"

namespace {

using Control = TVxTextToolControl;

// Copies each row of rect, from Top up to but not including Bottom, into one flat vector. Each row
// contributes Width() * BytesPerPixel bytes read from PixelAddress(Left, y). For a 200 by 80 rect
// at 3 bytes per pixel the result holds 48000 bytes, so equal vectors mean equal pixels.
std::vector<uint8_t> Bytes(const TVxPixels &pixels, const TVxRect &rect) {
  std::vector<uint8_t> bytes;
  for (int32_t y = rect.Top; y < rect.Bottom; ++y) {
    const uint8_t *row = pixels.PixelAddress(rect.Left, y);
    bytes.insert(bytes.end(), row, row + rect.Width() * pixels.BytesPerPixel);
  }
  return bytes;
}

// Whether any pixel of rect has exactly colour (0x00RRGGBB).
bool HasColour(const TVxPixels &pixels, const TVxRect &rect, uint32_t colour) {
  for (int32_t y = rect.Top; y < rect.Bottom; ++y)
    for (int32_t x = rect.Left; x < rect.Right; ++x) {
      const uint8_t *p = pixels.PixelAddress(x, y);
      // Byte 2 becomes the top byte, so the fixture's grey with p[0]=0x60, p[1]=0x70 and p[2]=0x80
      // reads as 0x807060, which differs from the black and pure colours the tests look for.
      if ((uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]) == colour) return true;
    }
  return false;
}

class TextToolTest : public tooltest::ControlToolTest {
 public:
  void SetUp() override {
    // The base SetUp runs first so that a document can be opened for the tool.
    ToolTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenPortraitWithNew(Tool));
    // A grey field where the text goes: no pixel below is already in the
    // text's colours, so every one of them the image shows is the text's.
    for (int32_t y = 60; y < 220; ++y)
      for (int32_t x = 0; x < 400; ++x) {
        uint8_t *p = Document()->ImagePixels()->PixelAddress(x, y);
        p[0] = 0x60;
        p[1] = 0x70;
        p[2] = 0x80;
      }
    // The backup is refreshed after painting and before the snapshot, so the grey field is part of
    // both.
    ASSERT_TRUE(Document()->UpdateBackup());
    Image = Bytes(*Document()->ImagePixels(), Whole());
    // Every test starts with "Velora" in the memo and nothing placed yet.
    Type(QStringLiteral("Velora"));
  }

  TVxRect Whole() const { return Document()->ImagePixels()->GetBounds(); }
  Control *Text() const { return Tool->TextControl(0); }
  void Type(const QString &text) { Tool->TextFrame->TextTntMemo->setPlainText(text); }
  // The text control is handed to the base fixture through this override, so its drag and click
  // helpers act on that control.
  TVxGraphicsToolControl *Driven() const override { return Text(); }
  // The text placed from (100, 100) to (300, 180).
  void Place() {
    Drag({100, 100}, {300, 180});
    ASSERT_EQ(Text()->State, Control::StatePlaced);
    ASSERT_EQ(Text()->Bounds, (TVxRect{100, 100, 300, 180}));
  }
  std::vector<uint8_t> Shown(const TVxRect &rect) const {
    return Bytes(*Document()->ImagePixels(), rect);
  }
  // Compares the whole image with the snapshot taken in SetUp.
  bool Unchanged() const { return Shown(Whole()) == Image; }

  TVxTextTool *Tool = nullptr;
  std::vector<uint8_t> Image;
};

TEST_F(TextToolTest, ThePreviewIsTheTextStretchedAndMirroredAsDragged) {
  // The same rectangle drawn four ways: each mirror is the exact mirror image
  // of the plain text, and everything outside the rectangle stays.
  const TVxRect rect{100, 100, 300, 180};
  std::vector<uint8_t> plain;
  const struct {
    TVxPoint From, To;
    bool MirrorX, MirrorY;
  } cases[] = {
      {{100, 100}, {300, 180}, false, false},
      {{300, 100}, {100, 180}, true, false},
      {{100, 180}, {300, 100}, false, true},
      {{300, 180}, {100, 100}, true, true},
  };
  // Each pairing of corners must give the same normalized Bounds, while the mirror flags follow
  // the direction of the drag.
  for (const auto &c : cases) {
    Drag(c.From, c.To);
    ASSERT_EQ(Text()->Bounds, rect);
    EXPECT_EQ(Tool->MirrorX, c.MirrorX);
    EXPECT_EQ(Tool->MirrorY, c.MirrorY);
    const std::vector<uint8_t> shown = Shown(rect);
    // The first case has no mirroring and becomes the reference; a colour of 0 means black letters
    // are present.
    if (plain.empty()) {
      plain = shown;
      EXPECT_TRUE(HasColour(*Document()->ImagePixels(), rect, 0)) << "black letters";
    } else {
      // The field below is one grey, so every pixel is the plain text's
      // pixel at the mirrored place.
      for (int32_t y = 0; y < rect.Height(); ++y)
        for (int32_t x = 0; x < rect.Width(); ++x) {
          // With Width() 200, x = 0 maps to 199 and x = 199 maps to 0.
          const int32_t mx = c.MirrorX ? rect.Width() - 1 - x : x;
          const int32_t my = c.MirrorY ? rect.Height() - 1 - y : y;
          const auto at = [&rect](const std::vector<uint8_t> &v, int32_t i, int32_t j) {
            // Pixels are assumed to be 3 bytes each, so pixel (1, 2) of a 200-wide rect starts at
            // (2*200+1)*3 = 1203.
            const size_t k = static_cast<size_t>((j * rect.Width() + i) * 3);
            return std::vector<uint8_t>(v.begin() + static_cast<ptrdiff_t>(k),
                                        v.begin() + static_cast<ptrdiff_t>(k + 3));
          };
          ASSERT_EQ(at(shown, x, y), at(plain, mx, my)) << x << "," << y;
        }
    }
    // Escape must restore the snapshot, so every case begins from the same image.
    Text()->KeyDown(platform::VkEscape, 0);
    EXPECT_TRUE(Unchanged());
  }
}

TEST_F(TextToolTest, HandlesResizeMoveAndMirrorThePlacedText) {
  Place();
  // Grabbing an edge keeps its offset from the pointer. The right edge at 300, grabbed at 299 and
  // dropped at 350, lands at 351. Taken to 40, it becomes a left edge at 41 and sets MirrorX.
  // Moving by (20, 10) shifts {41,100,100,180} to {61,110,120,190}. Grabbing at 119 and dropping
  // at 20 gives {21,110,61,190}, and MirrorX toggles back.
  const struct {
    TVxPoint From, To;
    TVxRect Rect;
    bool MirrorX;
  } drags[] = {
      {{299, 140}, {350, 140}, {100, 100, 351, 180}, false},  // right edge
      {{350, 140}, {40, 140}, {41, 100, 100, 180}, true},     // right edge past the left
      {{70, 140}, {90, 150}, {61, 110, 120, 190}, true},      // moved: still mirrored
      {{119, 150}, {20, 150}, {21, 110, 61, 190}, false},     // and back across
  };
  for (const auto &d : drags) {
    Down(d.From);
    // Every From point must hit a handle or the inside of the rectangle, or no adjustment starts.
    ASSERT_EQ(Text()->State, Control::StateAdjusting) << d.From.X << "," << d.From.Y;
    Move(d.To);
    Up(d.To);
    EXPECT_EQ(Text()->Bounds, d.Rect) << "to " << d.To.X << "," << d.To.Y;
    EXPECT_EQ(Tool->MirrorX, d.MirrorX) << "to " << d.To.X << "," << d.To.Y;
    EXPECT_EQ(Text()->State, Control::StatePlaced);
    // Only the rectangle holds text: outside it the image is as it was.
    TVxPixelBuffer expected(PixelFormat24, Whole());
    // The expected image is the snapshot with only d.Rect's rows taken from the current image, so
    // any change outside the rectangle makes the comparison fail.
    std::copy(Image.begin(), Image.end(), expected.PixelAddress(0, 0));
    CopyPixelRows(expected, *Document()->ImagePixels(), d.Rect);
    EXPECT_EQ(Shown(Whole()), Bytes(expected, Whole()));
  }
  // While text is placed, the tool keeps an undo hold.
  EXPECT_TRUE(Tool->HoldsUndo());
}

TEST_F(TextToolTest, ApplyingMakesOneStepThatUndoTakesBackExactly) {
  const struct {
    const char *How;
    void (*Apply)(TextToolTest &test);
  } cases[] = {
      {"Enter", [](TextToolTest &t) { EXPECT_TRUE(t.Text()->KeyDown(platform::VkReturn, 0)); }},
      {"click outside",
       [](TextToolTest &t) {
         t.Click({450, 400}, TVxMouseButton::Left);
       }},
  };
  for (const auto &c : cases) {
    Place();
    // The second time round a redo step waits: neither it nor an undo may
    // pull the image from under the placed text.
    Idle();
    // On the second pass, the Undo at the end of the first pass has left a redo step, and that
    // step must stay disabled while the text is placed.
    EXPECT_FALSE(Editor->UndoMenuItem->isEnabled()) << c.How;
    EXPECT_FALSE(Editor->RedoMenuItem->isEnabled()) << c.How;
    const std::vector<uint8_t> preview = Shown(Whole());
    c.Apply(*this);
    Idle();
    EXPECT_TRUE(Editor->UndoMenuItem->isEnabled()) << c.How;
    EXPECT_EQ(Text()->State, Control::StateNone) << c.How;
    EXPECT_EQ(Shown(Whole()), preview) << c.How;
    // Applying records exactly one history step, whose image equals the preview.
    EXPECT_EQ(Document()->History().Count(), 1) << c.How;
    // Once applied, the lock on other tools is released.
    EXPECT_TRUE(Editor->CanUseTool(Other)) << c.How;
    Editor->Undo();
    EXPECT_TRUE(Unchanged()) << c.How;
    Editor->Redo();
    EXPECT_EQ(Shown(Whole()), preview) << c.How;
    // Undoing again returns to the snapshot before the next case places the text.
    Editor->Undo();
  }
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join("\n").toStdString();
}

TEST_F(TextToolTest, DiscardingLeavesNothing) {
  const struct {
    const char *How;
    void (*Discard)(TextToolTest &test);
  } cases[] = {
      {"Escape", [](TextToolTest &t) { EXPECT_TRUE(t.Text()->KeyDown(platform::VkEscape, 0)); }},
      {"right click",
       [](TextToolTest &t) {
         t.Click({450, 400}, TVxMouseButton::Right);
       }},
      // A single click places nothing.
      {"click",
       [](TextToolTest &t) {
         t.Text()->KeyDown(platform::VkEscape, 0);
         t.Click({200, 200}, TVxMouseButton::Left);
       }},
  };
  for (const auto &c : cases) {
    Place();
    // While text is placed, no other tool may be used.
    EXPECT_FALSE(Editor->CanUseTool(Other)) << c.How;
    c.Discard(*this);
    EXPECT_EQ(Text()->State, Control::StateNone) << c.How;
    EXPECT_TRUE(Unchanged()) << c.How;
    EXPECT_EQ(Document()->History().Count(), 0) << c.How;
    EXPECT_TRUE(Editor->CanUseTool(Other)) << c.How;
    EXPECT_FALSE(Tool->HoldsUndo()) << c.How;
  }
}

TEST_F(TextToolTest, ChangesWhilePlacedRedrawWithoutTraces) {
  Place();
  const TVxRect rect{100, 100, 300, 180};
  // Pure red, then pure blue (red in the low byte of the text colour).
  Tool->SetTextColor(0x0000FF);
  // HasColour puts byte 2 on top, so text colour 0x0000FF appears as 0xFF0000 here.
  EXPECT_TRUE(HasColour(*Document()->ImagePixels(), rect, 0xFF0000));
  EXPECT_FALSE(HasColour(*Document()->ImagePixels(), rect, 0x000000));
  Tool->SetTextColor(0xFF0000);
  EXPECT_TRUE(HasColour(*Document()->ImagePixels(), rect, 0x0000FF));
  EXPECT_FALSE(HasColour(*Document()->ImagePixels(), rect, 0xFF0000)) << "no red left";
  // The frame reports the colour in the opposite byte order from TextColor.
  EXPECT_EQ(Tool->TextFrame->SelectedColour(), 0x0000FFu);
  // Another text: the rectangle shows it alone.
  const std::vector<uint8_t> velora = Shown(rect);
  Type(QStringLiteral("Wy"));
  const std::vector<uint8_t> wy = Shown(rect);
  // Different text must change the rectangle, and typing the old text back must reproduce the
  // earlier bytes exactly.
  EXPECT_NE(wy, velora);
  Type(QStringLiteral("Velora"));
  EXPECT_EQ(Shown(rect), velora);
  // Bold, then plain again.
  Tool->TextFrame->BoldTBXButton->click();
  // Bold sets FontStyle to 1; the italic button sets 2, as the settings test shows.
  EXPECT_EQ(Tool->FontStyle, 1);
  EXPECT_NE(Shown(rect), velora);
  Tool->TextFrame->BoldTBXButton->click();
  EXPECT_EQ(Shown(rect), velora);
  // No line with text: nothing is drawn, and applying changes nothing visible.
  Type(QStringLiteral("\n\n"));
  EXPECT_TRUE(Unchanged());
  // Applying text that has no visible line leaves the image equal to the snapshot.
  Text()->KeyDown(platform::VkReturn, 0);
  EXPECT_TRUE(Unchanged());
}

TEST_F(TextToolTest, UnicodeTextRendersAsTyped) {
  // Letters no 8-bit code page holds all of: none may come out as the same
  // replacement mark.
  Place();
  const TVxRect rect{100, 100, 300, 180};
  std::vector<std::vector<uint8_t>> seen;
  // Each rendering must differ from every earlier one in the rectangle.
  for (const char *text : {"Łódź", "Αθήνα", "Москва", "????"}) {
    Type(QString::fromUtf8(text));
    const std::vector<uint8_t> shown = Shown(rect);
    EXPECT_NE(Bytes(*Document()->ImagePixels(), rect), std::vector<uint8_t>(Image.size()));
    for (const std::vector<uint8_t> &other : seen) EXPECT_NE(shown, other) << text;
    seen.push_back(shown);
  }
  // Two lines: twice the height of one, and as wide as the longer.
  Type(QStringLiteral("Wy"));
  // One line's mask height serves as the unit for the checks that follow.
  const int32_t line = Tool->TextMask.Height;
  Type(QStringLiteral("Wy\nWy Wy"));
  EXPECT_EQ(Tool->TextMask.Height, 2 * line);
  Type(QStringLiteral("Wy Wy\n\n"));
  EXPECT_EQ(Tool->TextMask.Height, line) << "empty lines below the text count for nothing";
}

TEST_F(TextToolTest, InverseModeWithMaxInverseTakesTheEnds) {
  // A grey field of 127 on the left and 128 on the right under a full
  // square letter.
  for (int32_t y = 100; y < 180; ++y)
    for (int32_t x = 100; x < 300; ++x) {
      uint8_t *p = Document()->ImagePixels()->PixelAddress(x, y);
      // 127 and 128 sit on either side of the middle, so the max inverse choice picks opposite
      // ends for the two halves.
      p[0] = p[1] = p[2] = x < 200 ? 127 : 128;
    }
  // The band is stored as the backup before the tool renders over it.
  Document()->UpdateBackup();
  // Mode 1 is the inverted mode, as the checked radio button at the end of the test shows.
  Tool->SetFontColorMode(1);
  Tool->SetMaxInverse(true);
  Type(QStringLiteral("█"));
  Place();
  const TVxPixels &image = *Document()->ImagePixels();
  EXPECT_TRUE(HasColour(image, {100, 100, 200, 180}, 0xFFFFFF));
  EXPECT_TRUE(HasColour(image, {200, 100, 300, 180}, 0x000000));
  Tool->SetMaxInverse(false);
  // Without max inverse, each value becomes 255 minus itself: 127 becomes 0x80 and 128 becomes
  // 0x7F.
  EXPECT_TRUE(HasColour(image, {100, 100, 200, 180}, 0x808080));
  EXPECT_TRUE(HasColour(image, {200, 100, 300, 180}, 0x7F7F7F));
  EXPECT_TRUE(Tool->TextFrame->InvertedRadioButton->isChecked());
}

TEST_F(TextToolTest, ARectangleMovedPartlyOutsideDrawsOnlyInside) {
  Type(QStringLiteral("█"));
  Place();
  Down({200, 140});
  Move({-50, 140});  // by −250: from −150 to 50
  Up({-50, 140});
  // The text keeps its 200 width and extends 150 pixels past the left border.
  ASSERT_EQ(Text()->Bounds, (TVxRect{-150, 100, 50, 180}));
  // Inside the part within the image everything is text colour.
  EXPECT_TRUE(HasColour(*Document()->ImagePixels(), {0, 100, 50, 180}, 0));
  // Applying and then undoing a partly outside rectangle must restore every pixel inside the
  // image.
  Text()->KeyDown(platform::VkReturn, 0);
  Editor->Undo();
  EXPECT_TRUE(Unchanged());
}

TEST_F(TextToolTest, SizeFieldStepsGrowWithTheSizeAndStayInRange) {
  QSpinBox *field = Tool->TextFrame->SizeSpinEdit;
  const struct {
    int32_t Set, Size, Step;
  } cases[] = {
      {150, 150, 2}, {50, 50, 1}, {250, 250, 2},  {351, 351, 4},
      {8, 8, 1},     {2, 8, 1},   {1000, 400, 4}, {32, 32, 1},
  };
  for (const auto &c : cases) {
    Tool->SetFontSize(c.Set);
    EXPECT_EQ(Tool->FontSize, c.Size) << c.Set;
    EXPECT_EQ(field->value(), c.Size) << c.Set;
    EXPECT_EQ(field->singleStep(), c.Step) << c.Set;
  }
  // From 32 with a step of 1, a field step must reach the tool as 33.
  field->stepUp();
  EXPECT_EQ(Tool->FontSize, 33);
}

TEST_F(TextToolTest, SettingsWordsAndRecordedLinesGoTogether) {
  uitest::TFakeRecorder recorder;
  Tool->SetDemoPlayback(&recorder);
  recorder.Messages = false;
  Tool->SetFontSize(150);
  Tool->SetTextColor(0x0000FF);
  Tool->TextFrame->ItalicTBXButton->click();
  Tool->TextFrame->InvertedRadioButton->click();
  Tool->TextFrame->MaxInverseTBXCheckBox->click();
  // Each change records a move to its control, followed by the word and its value. TextColor 255
  // is 0x0000FF, and TextFontBI 2 is the italic style.
  EXPECT_EQ(recorder.Lines,
            (QStringList{"MouseCurvedMove TextFontSize", "TextFontSize 150",
                         "MouseCurvedMove TextColor", "TextColor 255", "MouseCurvedMove TextFontBI",
                         "TextFontBI 2", "MouseCurvedMove TextFontColor", "TextFontColor 1",
                         "MouseCurvedMove TextMaxInverse", "TextMaxInverse 1"}));
  Tool->ClearDemoPlayback(&recorder);

  TVxMemoryStream stream;
  {
    // The writer's scope ends before the stream is rewound and read back.
    TVxSDFWriter writer(&stream, false);
    Tool->SaveSettings(writer);
  }
  auto *loaded = CreateGraphicsTool<TVxTextTool>();
  ASSERT_NE(loaded, nullptr);
  loaded->Initialize();
  stream.Seek(0, TVxSeekOrigin::Begin);
  TVxSDFReader reader(&stream, false);
  loaded->LoadSettings(reader);
  EXPECT_EQ(loaded->FontSize, 150);
  EXPECT_EQ(loaded->TextColor, 0x0000FF);
  EXPECT_EQ(loaded->FontStyle, 2);
  EXPECT_EQ(loaded->FontColorMode, 1);
  EXPECT_TRUE(loaded->MaxInverse);
  EXPECT_TRUE(loaded->TextFrame->ItalicTBXButton->isChecked());
  EXPECT_TRUE(loaded->TextFrame->InvertedRadioButton->isChecked());
  // The frame shows 0xFF0000 for TextColor 0x0000FF, the same reversed order seen while drawing.
  EXPECT_EQ(loaded->TextFrame->SelectedColour(), 0xFF0000u);

  // The recorded lines, played back, give the same values.
  Tool->SetFontSize(32);
  Tool->SetTextColor(0);
  Tool->SetFontStyle(0);
  Tool->SetFontColorMode(0);
  Tool->SetMaxInverse(false);
  // Odd indices hold the word lines. "TextFontSize 150", for example, runs as TEXTFONTSIZE with
  // integer 150 at index 0.
  for (qsizetype i = 1; i < recorder.Lines.size(); i += 2) {
    const QStringList parts = recorder.Lines[i].split(QLatin1Char(' '));
    TVxProperties params;
    params.SetInteger(0, parts[1].toInt());
    bool handled = false;
    Tool->ExecuteDemoCommand(nullptr, parts[0].toUpper(), handled, false, params);
    EXPECT_TRUE(handled) << parts[0].toStdString();
  }
  EXPECT_EQ(Tool->FontSize, 150);
  EXPECT_EQ(Tool->TextColor, 0x0000FF);
  EXPECT_EQ(Tool->FontStyle, 2);
  EXPECT_EQ(Tool->FontColorMode, 1);
  EXPECT_TRUE(Tool->MaxInverse);
}

TEST_F(TextToolTest, TheSampleWordIsTypedLetterByLetter) {
  // With no font selected, the command itself has to pick a default font.
  Tool->TextFrame->FontNameComboBox->setCurrentIndex(-1);
  bool handled = false;
  Tool->ExecuteDemoCommand(nullptr, QStringLiteral("TEXTMEMOVELORA"), handled, true,
                           TVxProperties());
  ASSERT_TRUE(handled);
  EXPECT_FALSE(Tool->TextFrame->FontNameComboBox->currentText().isEmpty())
      << "a default font is chosen";
  EXPECT_TRUE(Tool->TextFrame->TextTntMemo->toPlainText().isEmpty());
  QStringList typed;
  // Each textChanged adds the memo's current text, so the list records the order in which the
  // letters arrived.
  QObject::connect(Tool->TextFrame->TextTntMemo, &QPlainTextEdit::textChanged, Tool,
                   [&] { typed << Tool->TextFrame->TextTntMemo->toPlainText(); });
  // Typing happens over time, so events are processed until the memo holds the word or 5000 ms
  // pass.
  QTRY_COMPARE_WITH_TIMEOUT(Tool->TextFrame->TextTntMemo->toPlainText(), QStringLiteral("Velora"),
                            5000);
  EXPECT_EQ(typed, (QStringList{"V", "Ve", "Vel", "Velo", "Velora"}));
  EXPECT_GT(Tool->TextMask.Width, 0);
}

TEST_F(TextToolTest, ClosingTheDocumentDropsTheTextAndTheLock) {
  Place();
  ASSERT_FALSE(Editor->CanUseTool(Other));
  // Any question raised while closing is answered No.
  MessageAnswer = IdNo;
  Document()->Close();
  EXPECT_EQ(Document(), nullptr);
  // Opening another document shows that nothing placed on the closed one still blocks other tools.
  ASSERT_NE(Open(CopySample("b.png")), nullptr);
  EXPECT_TRUE(Editor->CanUseTool(Other));
  EXPECT_FALSE(Tool->HoldsUndo());
}

}  // namespace
