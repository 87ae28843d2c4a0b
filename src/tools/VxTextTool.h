#pragma once
// Text on the photo. The text typed in the frame's memo is rasterised once at
// the chosen font size and stretched to the rectangle the user drags, so the
// rectangle sets the lettering's size and proportions. While the rectangle is
// placed the text is drawn into the image itself (the document's backup
// keeps the pixels below), the rectangle moves and resizes with eight
// handles, and an edge dragged across its opposite mirrors the text. Enter
// or a click outside keeps it as one undo step; Escape, a right click or
// closing the photo drops it. While a rectangle is placed no other tool can
// be chosen and Undo and Redo wait.

#include <QPointer>
#include <QTimer>
#include <memory>

#include "demo/VxDemoClient.h"
#include "imaging/VxPixelMask.h"
#include "retouch/VxTextBlend.h"
#include "retouch/VxTextRect.h"
#include "settings/VxSDF.h"
#include "tools/VxGraphicsTool.h"
#include "tools/VxTextFrame.h"
#include "tools/VxToolWords.h"

class TVxTextToolControl;

class TVxTextTool : public TVxToolWords<TVxGraphicsTool, TVxTextTool> {
  Q_OBJECT
 public:
  static constexpr TVxGUID SettingsGuid =
      TVxGUID::FromLiteral("{663FE753-B6FB-4703-B7E5-6E8A8E0DD5E0}");
  static constexpr int32_t PanelWidth = 272;

  explicit TVxTextTool(QObject *owner);
  ~TVxTextTool() override;

  TVxTextFrame *TextFrame = nullptr;
  int32_t FontSize = 32;
  int32_t FontColorMode = TextColourSelected;
  // Red in the low byte, then green, then blue, as settings and scripts
  // write it.
  int32_t TextColor = 0;
  bool MaxInverse = false;
  // Bit 0 bold, 1 italic, 2 underline, 3 strike-out.
  int32_t FontStyle = 0;
  // Where the preview drawn last lies in the image: restored from the backup
  // before the next one.
  TVxRect LastRect;
  bool PreviewActive = false;
  bool MirrorX = false;
  bool MirrorY = false;
  // The text at the font's size (white on black as coverage) and stretched
  // to the rectangle.
  TVxPixelMask TextMask;
  TVxPixelMask StretchedMask;
  bool ColourBoxPending = true;

  void SetFontSize(int32_t size);
  void SetFontColorMode(int32_t mode);
  void SetTextColor(int32_t colour);
  void SetMaxInverse(bool on);
  void SetFontStyle(int32_t bits);
  // The first of the usual serif, sans and fixed fonts that this machine
  // has (or resolves to one it has), else the application's font.
  void SelectDefaultFont();
  // The font the text is rasterised in.
  QFont TextFont() const;

  // Rasterises the memo's text, then stretches it and shows it.
  void RenderText();
  // Stretches the rasterised text to the placed rectangle.
  void RenderMask();
  // Takes the previous preview out of the image and draws the current one;
  // the view repaints both.
  void RenderPreview();
  // The backup's pixels back where the last preview lies.
  void RestoreArea();
  void Refresh() { RenderPreview(); }
  // The preview becomes one undo step; the rectangle goes.
  void ApplyText();
  // The sample word typed into the memo letter by letter, as a script shows it.
  void TypeSampleWord(const QString &word);

  // The control whose rectangle is placed (or being drawn); null when none is.
  TVxTextToolControl *PlacedControl() const;
  TVxTextToolControl *TextControl(int index) const;

  void ActivateTool() override;
  void CancelEdit() override;
  void DocumentClosing(TVxGraphicsDocument *document) override;
  // A save writes what the user sees, and keeps it on the history.
  void BeforeSave(TVxGraphicsDocument *document) override;
  bool HoldsUndo() const override { return PlacedControl() != nullptr; }
  void EndInteraction() override { ApplyText(); }
  void AbortInteraction() override { CancelEdit(); }
  void UpdateControls() override;
  void Localize() override;
  void LoadSettings(TVxSDFReader &reader) override;
  void SaveSettings(TVxSDFWriter &writer) override;

  static const TVxToolOptions<TVxTextTool> &Options();
  static const TVxDemoWordTable<TVxTextTool> &DemoWords();

 private:
  void ConnectFrame();
  void TypeNextLetter();

  // The sample word being typed and how many of its letters show.
  QString SampleWord;
  int32_t SampleLetters = 0;
  QTimer SampleTimer;
  // The demonstration waits while the word is typed.
  std::unique_ptr<TVxDemoPauseScope> SampleHold;
  // The document the preview is drawn into.
  QPointer<TVxGraphicsDocument> PreviewDocument;
};

class TVxTextToolControl : public TVxGraphicsToolControl {
 public:
  enum : uint8_t { StateNone = 0, StateDrawing = 1, StatePlaced = 2, StateAdjusting = 3 };
  static constexpr int32_t HandleReach = 5;

  TVxTextToolControl(TVxGraphicsTool *tool, TVxGraphicsView *view);
  ~TVxTextToolControl() override;

  uint8_t State = StateNone;
  // The text rectangle, image coordinates.
  TVxRect Bounds;
  // The rectangle and mirroring at the press on a handle, and the handle.
  TVxTextPlacement AtPress;
  int32_t Handle = TextHandleNone;
  TVxPoint Anchor;

  TVxTextTool *TextTool() const;
  // The rectangle goes: tools may be switched again, the preview ends.
  void ResetControl();
  // The document's working area (its area rectangle, else the image).
  TVxRect WorkingArea() const;
  TVxRect DeviceBounds() const;

  void Activate() override;
  void Deactivate() override;
  bool GetCursor(TVxShiftState shift, const TVxPoint &point, int &cursor) override;
  bool MouseDown(TVxMouseButton button, TVxShiftState shift, const TVxPoint &point) override;
  bool MouseMove(TVxShiftState shift, const TVxPoint &point) override;
  bool MouseUp(TVxMouseButton button, TVxShiftState shift, const TVxPoint &point) override;
  bool KeyDown(int key, TVxShiftState shift) override;
  void PaintOverlay(TVxViewCanvas &canvas) override;
  TVxRect GetOverlayRect(const TVxMapMode &mapMode) const override;

 private:
  void InvalidateRects(const TVxRect &before, const TVxRect &after);
};
