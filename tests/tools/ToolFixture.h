#pragma once
// An image editor with the tool panel and small tools that log what they are
// told, over a folder of real image files.

#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/VxGraphicsEditor.h"
#include "support/UiFixture.h"
#include "tools/VxGraphicsTool.h"
#include "tools/VxToolPanel.h"

namespace tooltest {

// The surface's size, then its pixels row by row: two surfaces compare equal
// only when both size and content match, and a missing one (null) is empty.
std::vector<uint8_t> SizedPixels(const TVxPixels *pixels);

// Logs activation into a shared log and paints solid rectangles through the
// edit protocol, like a retouching tool would; committing, cancelling and
// ending edits are the base tool's own.
class TLogTool : public TVxGraphicsTool {
 public:
  TLogTool(QObject *owner, std::string name, std::vector<std::string> *log);

  void ActivateTool() override;
  void DeactivateTool() override;

  // Opens an edit on the current view if needed and fills rect with value.
  void Paint(const TVxRect &rect, uint8_t value);

  std::string Name;
  std::vector<std::string> *Log;
};

class ToolTest : public uitest::UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A copy of the sample portrait (512 x 512) in the test folder.
  std::filesystem::path CopySample(const std::string &name);
  TVxGraphicsDocument *Open(const std::filesystem::path &path);
  TVxGraphicsDocument *Document() const { return Editor->CurrentGraphicsDocument(); }
  TVxGraphicsView *View() const { return Editor->CurrentView(); }
  TLogTool *AddTool(const std::string &name);
  // The sample portrait opened at 1:1 in a 1000 x 900 window with tool
  // selected: a size at which every image point the tests use is on screen.
  // Call through ASSERT_NO_FATAL_FAILURE.
  void OpenPortraitWith(TVxGraphicsTool *tool);
  // Runs every module's idle update.
  void Idle();

  TVxGraphicsEditor *Editor = nullptr;
  TVxToolPanelModule *Panel = nullptr;
  std::vector<std::string> Log;
  QStringList Messages;
  // What every message box answers.
  int MessageAnswer = IdCancel;
};

// A tool test whose gestures go to the tool's control in the view, at image
// points, as the view hands a user's pointer on.
class ControlToolTest : public ToolTest {
 public:
  virtual TVxGraphicsToolControl *Driven() const = 0;
  // Makes the tool T and another ("Brush") and opens the portrait with T
  // selected, its control active. Call through ASSERT_NO_FATAL_FAILURE.
  template <class T>
  void OpenPortraitWithNew(T *&tool) {
    tool = CreateGraphicsTool<T>();
    tool->Initialize();
    Other = AddTool("Brush");
    ASSERT_NO_FATAL_FAILURE(OpenPortraitWith(tool));
    ASSERT_NE(Driven(), nullptr);
    ASSERT_TRUE(Driven()->Active);
  }
  TVxPoint Client(TVxPoint image) const;
  void Down(TVxPoint p, TVxMouseButton button = TVxMouseButton::Left);
  void Move(TVxPoint p);
  void Up(TVxPoint p, TVxMouseButton button = TVxMouseButton::Left);
  void Drag(TVxPoint from, TVxPoint to);
  void Click(TVxPoint p, TVxMouseButton button);

  TLogTool *Other = nullptr;
};

}  // namespace tooltest
