#pragma once
// Rotate and flip: turns the image by 90 degrees either way and mirrors it
// left-right or top-bottom, each press one undo step that keeps only which
// operation ran. The product reaches the four operations through buttons on
// the editor's toolbar; the tool's own button stays hidden, and its options
// frame offers the same four and a live preview of the chosen one.

#include <QAction>
#include <cstdint>

#include "documents/VxImageOperation.h"
#include "tools/VxGraphicsTool.h"
#include "tools/VxRotateFrame.h"
#include "tools/VxToolOptions.h"
#include "tools/VxToolWords.h"

class TVxRotateTool : public TVxToolWords<TVxGraphicsTool, TVxRotateTool> {
  Q_OBJECT
 public:
  using TKind = TVxImageOperation::TKind;

  explicit TVxRotateTool(QObject *owner);

  TVxRotateFrame *RotateFrame = nullptr;
  // On the editor's toolbar, in this order.
  QAction *RotateRightItem = nullptr;
  QAction *RotateLeftItem = nullptr;
  QAction *FlipVerticalItem = nullptr;
  QAction *FlipHorizontalItem = nullptr;
  // The code of the operation that ran last (0: none yet).
  uint8_t LastOperation = 0;
  bool ShowOptions = false;

  // One operation on the current image, as one undo step.
  TVxOperationResult RotateLeft();
  TVxOperationResult RotateRight();
  TVxOperationResult FlipHorizontal();
  TVxOperationResult FlipVertical();
  TVxOperationResult Perform(TKind kind);
  // kind as the user asks for it with a button or a script word. In plug-in
  // mode a rotation turns twice, two steps: the host takes back only an
  // image of the size it handed over.
  void Press(TKind kind);
  // The checked option's operation.
  void PerformChecked();
  void SetShowOptions(bool show);
  // Checks the option of kind, which makes it the one RotateButton runs.
  void SetOption(TKind kind);
  // Thumbnail and preview again from document (null: the current one),
  // when they show.
  void RebuildThumbnail(TVxGraphicsDocument *document = nullptr);
  // The toolbar item of kind; null for other operations.
  QAction *ToolbarItem(TKind kind) const;

  void Localize() override;
  void UpdateControls() override;
  void ActivateTool() override;
  void DocumentOpened(TVxGraphicsDocument *document) override;
  void DocumentClosing(TVxGraphicsDocument *document) override;
  // The frame goes with the tool; the button never shows in the product.
  void SetToolVisible(bool visible) override;

  static const TVxToolOptions<TVxRotateTool> &Options();
  static const TVxDemoWordTable<TVxRotateTool> &DemoWords();

 private:
  void ShowOptionsChanged();
  void ConnectFrame();
  void AddToolbarItems();
  void OptionChecked(TKind kind);
  void RecordWord(const char *word);
};
