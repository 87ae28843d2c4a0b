/*
 * Sets up the blemish tool with a logging "Brush" tool as the other choice, opens a copy of the
 * portrait at 1:1 and selects the tool, requiring its control to exist and be active. The pointer
 * helpers map image points to view client points through the view's mapping before calling the
 * control.
 */
#pragma once
// The blemish tool over the sample portrait at 1:1, with the pointer's
// moves and clicks at image points and the pixels it leaves.

#include <cstdint>
#include <vector>

#include "ToolFixture.h"
#include "tools/VxHandInpaintingTool.h"
#include "views/VxGraphicsView.h"

namespace tooltest {

class HandInpaintingToolTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    Tool = CreateGraphicsTool<TVxHandInpaintingTool>();
    Tool->Initialize();
    Tool->ApplyPreset(false);
    Other = AddTool("Brush");
    ASSERT_NE(Open(CopySample("portrait.png")), nullptr);
    View()->SetZoom(1, 1);
    Editor->SelectTool(Tool);
    ASSERT_NE(Control(), nullptr);
    ASSERT_TRUE(Control()->Active);
  }

  TVxHandInpaintingToolControl *Control() const {
    return static_cast<TVxHandInpaintingToolControl *>(Tool->Control(0));
  }
  TVxPoint Client(TVxPoint image) const { return View()->MapMode().LogicalToDevice(image); }
  void Move(TVxPoint image) { Control()->MouseMove(0, Client(image)); }
  // The move goes first so the control sees the pointer at that point before the press; only a
  // press is sent, never a release.
  void Click(TVxPoint image, TVxShiftState shift = 0) {
    Move(image);
    Control()->MouseDown(TVxMouseButton::Left, LeftButtonDown | shift, Client(image));
  }
  // The working image, row by row.
  std::vector<uint8_t> Pixels() const {
    const TVxPixels *image = Document()->ImagePixels();
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < image->Height; ++y) {
      const uint8_t *row = image->PixelAddress(0, y);
      // Copies Width*3 bytes per row, leaving out any padding between rows; this assumes three
      // bytes per pixel.
      bytes.insert(bytes.end(), row, row + image->Width * 3);
    }
    return bytes;
  }
  std::vector<uint8_t> PreviewBytes() const {
    const TVxPixelBuffer &p = Tool->Preview;
    // Stride times Height, so unlike Pixels this keeps any row padding.
    return {p.Bits, p.Bits + static_cast<size_t>(p.Stride) * static_cast<size_t>(p.Height)};
  }

  TVxHandInpaintingTool *Tool = nullptr;
  TLogTool *Other = nullptr;
};

}  // namespace tooltest
