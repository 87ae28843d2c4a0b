/*
 * Implements the tool fixtures. ToolTest adds, on top of UiTest, the program's real languages and
 * a message-box answerer that records each text and returns MessageAnswer. It also creates and
 * initializes the editor and tool panel modules. TLogTool appends its activation and deactivation
 * to the test's shared Log and paints through BeginEdit and AddChangedRect. ControlToolTest turns
 * image points into client points and sends press, move and release to whatever control Driven
 * returns.
 */
#include "ToolFixture.h"

#include <QMainWindow>

#include "framework/VxMainForm.h"
#include "views/VxGraphicsView.h"

namespace tooltest {

std::vector<uint8_t> SizedPixels(const TVxPixels *pixels) {
  if (!pixels) return {};
  std::vector<uint8_t> bytes;
  // Width and height go first as raw int32 bytes, so a 2 x 8 and a 4 x 4 surface holding the same
  // 48 bytes still compare unequal.
  for (int32_t side : {pixels->Width, pixels->Height})
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t *>(&side),
                 reinterpret_cast<const uint8_t *>(&side) + sizeof side);
  // Rows are read from Left and Top, so only the surface's own rectangle is copied.
  for (int32_t y = pixels->Top; y < pixels->Top + pixels->Height; ++y) {
    const uint8_t *row = pixels->PixelAddress(pixels->Left, y);
    bytes.insert(bytes.end(), row, row + pixels->Width * pixels->BytesPerPixel);
  }
  return bytes;
}

TLogTool::TLogTool(QObject *owner, std::string name, std::vector<std::string> *log)
    : TVxGraphicsTool(owner), Name(std::move(name)), Log(log) {
  ToolName = QString::fromStdString(Name);
  ControlClass = ControlClassOf<TVxGraphicsToolControl>();
  CreateToolButton(ToolName, -1);
}

void TLogTool::ActivateTool() {
  TVxGraphicsTool::ActivateTool();
  Log->push_back(Name + " activate");
}

void TLogTool::DeactivateTool() {
  TVxGraphicsTool::DeactivateTool();
  Log->push_back(Name + " deactivate");
}

void TLogTool::Paint(const TVxRect &rect, uint8_t value) {
  TVxGraphicsEditor *editor = GraphicsEditor();
  // An edit is opened only when none is open, so repeated Paint calls work in the same edit.
  if (!EditDocument) BeginEdit(editor->CurrentView());
  TVxPixels *image = ImagePixels;
  // Clipping keeps a stamp that reaches past the image from writing outside it; a rect from
  // (-5,-5) to (10,10) fills only (0,0) to (10,10).
  const TVxRect area = IntersectRect(rect, image->GetBounds());
  for (int32_t y = area.Top; y < area.Bottom; ++y)
    for (int32_t x = area.Left; x < area.Right; ++x) {
      uint8_t *p = image->PixelAddress(x, y);
      p[0] = p[1] = p[2] = value;
    }
  // Like a brush, it reports its whole stamp, wherever the image ends.
  AddChangedRect(rect, false);
}

void ToolTest::SetUp() {
  UiTest::SetUp();
  uitest::UseProgramLanguages();
  App->SetTitle(QStringLiteral("Velora"));
  App->SetMessageBoxAnswerer([this](const QString &text, const QString &, int) {
    // Only the text is recorded; the caption and the third argument are ignored.
    Messages << text;
    return MessageAnswer;
  });
  App->CreateModule(Editor);
  App->CreateModule(Panel);
  Panel->SetToolbarWrap(true);
  // What Run does for the modules: their idle updates start.
  Editor->Initialize();
  Panel->Initialize();
}

void ToolTest::TearDown() {
  // The module pointers are cleared before UiTest::TearDown resets the application.
  Editor = nullptr;
  Panel = nullptr;
  UiTest::TearDown();
}

std::filesystem::path ToolTest::CopySample(const std::string &name) {
  const std::filesystem::path target = Dir / "images" / name;
  std::filesystem::create_directories(target.parent_path());
  // The name only picks the target file; the content is always portrait.png.
  std::filesystem::copy_file(testsupport::SamplePath("portrait.png"), target,
                             std::filesystem::copy_options::overwrite_existing);
  return target;
}

TVxGraphicsDocument *ToolTest::Open(const std::filesystem::path &path) {
  TVxDocument *doc = nullptr;
  // A failed open, or a document that is not a graphics document, gives null.
  if (!Editor->OpenFile(QString::fromStdString(path.string()), doc, true)) return nullptr;
  return qobject_cast<TVxGraphicsDocument *>(doc);
}

TLogTool *ToolTest::AddTool(const std::string &name) {
  auto *tool = new TLogTool(App.get(), name, &Log);
  tool->RegisterDemoNames();
  tool->Initialize();
  // Views made before the tool existed get its control as well.
  if (TVxGraphicsView *view = View()) tool->CreateControl(view);
  return tool;
}

void ToolTest::OpenPortraitWith(TVxGraphicsTool *tool) {
  ASSERT_NE(Open(CopySample("portrait.png")), nullptr);
  MainForm()->resize(1000, 900);
  View()->SetZoom(1, 1);
  Editor->SelectTool(tool);
}

void ToolTest::Idle() { App->DoIdle(); }

TVxPoint ControlToolTest::Client(TVxPoint image) const {
  return View()->MapMode().LogicalToDevice(image);
}

void ControlToolTest::Down(TVxPoint p, TVxMouseButton button) {
  // Down always passes LeftButtonDown as the shift state, whatever button it presses; Up passes an
  // empty state.
  Driven()->MouseDown(button, LeftButtonDown, Client(p));
}

void ControlToolTest::Move(TVxPoint p) { Driven()->MouseMove(LeftButtonDown, Client(p)); }

void ControlToolTest::Up(TVxPoint p, TVxMouseButton button) {
  Driven()->MouseUp(button, 0, Client(p));
}

void ControlToolTest::Drag(TVxPoint from, TVxPoint to) {
  Down(from);
  Move(to);
  Up(to);
}

void ControlToolTest::Click(TVxPoint p, TVxMouseButton button) {
  Down(p, button);
  Up(p, button);
}

}  // namespace tooltest
