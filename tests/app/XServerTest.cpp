// The whole program on a real X server with a window manager, as on a
// desktop: Xvfb on a display of its own choosing and openbox. In the
// sanitizer build every run must also end without a leak report, started
// as a user starts it: the program itself knows the system libraries' own
// leaks (tests/lsan.supp).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "documents/VxRecoveryCopy.h"
#include "imaging/codecs/VxImage.h"
#include "plugin/ExchangeFile.h"
#include "retouch/VxRotation3.h"
#include "support/TestSupport.h"
#include "support/XDesktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using testsupport::DescribeStatus;
using testsupport::TChild;

std::string ReadText(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A square photograph of the given side, each pixel coloured (0xRRGGBB) by
// colourAt(x, y).
template <typename ColourAt>
void WritePhoto(const fs::path &path, int32_t side, ColourAt colourAt) {
  TVxPixelBuffer pixels(PixelFormat24, {0, 0, side, side});
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      const uint32_t c = colourAt(x, y);
      uint8_t *p = pixels.PixelAddress(x, y);
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
    }
  ASSERT_EQ(SaveImage(pixels, path, "image/png", {}), TVxImageStatus::Ok);
}

// A 2400 x 2400 photograph in four plain quarters of the given colours
// (0xRRGGBB, left to right, top to bottom).
void WriteQuarters(const fs::path &path, const std::array<uint32_t, 4> &colours) {
  WritePhoto(path, 2400, [&](int32_t x, int32_t y) {
    return colours[static_cast<size_t>((y / 1200) * 2 + x / 1200)];
  });
}

// A plain square photograph of skin with a square spot of another colour.
void WriteSpot(const fs::path &path, int32_t side, uint32_t skin, TVxRect spot, uint32_t colour) {
  WritePhoto(path, side, [&](int32_t x, int32_t y) {
    return x >= spot.Left && x < spot.Right && y >= spot.Top && y < spot.Bottom ? colour : skin;
  });
}

constexpr std::array<uint32_t, 4> Primaries = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
constexpr std::array<uint32_t, 4> Secondaries = {0x00FFFF, 0xFF00FF, 0x800000, 0x008000};

// The demonstrations the build put beside the program.
fs::path DemoFolder() { return fs::path(VELORA_PROGRAM).parent_path() / "Demo"; }

class XServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Dir / "run");
    fs::permissions(Dir / "run", fs::perms::owner_all);
    Desktop = std::make_unique<testsupport::TXDesktop>(
        Dir / "desktop",
        std::vector<std::string>{
            "PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"),
            "HOME=" + Dir.Path().string(), "XDG_CONFIG_HOME=" + (Dir / "config").string(),
            "XDG_RUNTIME_DIR=" + (Dir / "run").string(), "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8",
            // The program as a user starts it: no list of leaks to
            // suppress from outside, only its own.
            "ASAN_OPTIONS=detect_leaks=1"});
    ASSERT_TRUE(Desktop->Ready()) << Desktop->Why();
    Environment = Desktop->Environment();
  }

  void TearDown() override {
    Editor.Kill();
    Desktop.reset();
  }

  template <class F>
  static bool Until(Clock::duration timeout, F done) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(200ms);
    }
    return true;
  }

  // Runs an X client to its end (at most 20 seconds); its output.
  std::string Capture(const std::vector<std::string> &argv) { return Desktop->Capture(argv); }

  // closeChooser false leaves the chooser of the start-up to the test.
  void StartEditor(const std::vector<std::string> &arguments = {}, bool closeChooser = true) {
    std::vector<std::string> argv = {VELORA_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const int log = open(EditorLog().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    Editor = TChild(argv, &Environment, log);
    close(log);
    ASSERT_TRUE(Editor.Started());
    ASSERT_TRUE(Until(60s, [&] { return !MainWindow().empty() || !Editor.Running(); }));
    ASSERT_TRUE(Editor.Running()) << ReadText(EditorLog());
    if (!closeChooser) return;
    // The demonstration chooser opens once the start-up has finished; these
    // tests work with the program as it is when the user closed it.
    std::string chooser;
    ASSERT_TRUE(Until(60s, [&] {
      chooser = FindWindow("^Demonstrations$");
      return !chooser.empty();
    })) << "no demonstration chooser at start";
    // Placed once the window manager has placed the main window.
    const TWindowBox main = Geometry(MainWindow()), dialog = Geometry(chooser);
    EXPECT_NEAR(dialog.X + dialog.Width / 2, main.X + main.Width / 2, 16);
    EXPECT_NEAR(dialog.Y + dialog.Height / 2, main.Y + main.Height / 2, 24);
    Capture({"xdotool", "windowactivate", "--sync", chooser});
    Capture({"xdotool", "key", "Escape"});
    ASSERT_TRUE(Until(30s, [&] { return FindWindow("^Demonstrations$").empty(); }))
        << "the chooser did not close";
  }

  struct TWindowBox {
    int X = 0, Y = 0, Width = 0, Height = 0;
  };
  // Where a window is on the screen, as xdotool tells it.
  TWindowBox Geometry(const std::string &window) {
    const std::string said = Capture({"xdotool", "getwindowgeometry", window});
    TWindowBox r;
    const size_t position = said.find("Position: "), size = said.find("Geometry: ");
    if (position != std::string::npos)
      std::sscanf(said.c_str() + position, "Position: %d,%d", &r.X, &r.Y);
    if (size != std::string::npos)
      std::sscanf(said.c_str() + size, "Geometry: %dx%d", &r.Width, &r.Height);
    return r;
  }

  std::string FindWindow(const std::string &name) {
    const std::string found = Capture({"xdotool", "search", "--onlyvisible", "--name", name});
    return found.substr(0, found.find('\n'));
  }

  // Runs the program to its end (at most timeout); how it ended.
  std::string RunProgram(const std::vector<std::string> &arguments, Clock::duration timeout) {
    std::vector<std::string> argv = {VELORA_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const int log = open(EditorLog().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Editor = TChild(argv, &Environment, log);
    close(log);
    if (!Editor.Started()) return "not started";
    const std::optional<int> status = Editor.Wait(timeout);
    if (!status) {
      Editor.Kill();
      return "still running";
    }
    return DescribeStatus(*status);
  }

  fs::path WriteScript(const std::string &name, const std::string &lines) {
    const fs::path path = Dir / name;
    std::ofstream(path, std::ios::binary) << "[Info]\nTitle=Test\n[Script]\n" << lines;
    return path;
  }

  fs::path EditorLog() const { return Dir / "editor.log"; }

  // The editor's main window (its title ends with the program's name, or
  // with the plug-in mode's title).
  std::string MainWindow() {
    const std::string found =
        Capture({"xdotool", "search", "--onlyvisible", "--name", "Velora( Plug-in)?$"});
    return found.substr(0, found.find('\n'));
  }

  // Closes the main window through the window manager, as its close
  // button does, and returns how the program ended.
  std::string CloseEditor() {
    const std::string window = MainWindow();
    Capture({"xdotool", "windowactivate", "--sync", window});
    Capture({"xdotool", "key", "--clearmodifiers", "alt+F4"});
    const std::optional<int> status = Editor.Wait(60s);
    if (!status) {
      Editor.Kill();
      return "still running after the window was closed";
    }
    return DescribeStatus(*status);
  }

  // How much of each colour the screen shows, and how tall their area is.
  struct TSeen {
    std::array<int, 4> Pixels{};
    int Height = 0;
  };
  TSeen Look(const std::array<uint32_t, 4> &colours) {
    const fs::path shot = Dir / "screen.png";
    Capture({"import", "-window", "root", shot.string()});
    TVxImage image;
    TVxPixelBuffer screen;
    TSeen seen;
    if (image.LoadFromFile(shot) != TVxImageStatus::Ok ||
        image.DecodeAtLeast(image.Width(), image.Height(), screen) != TVxImageStatus::Ok)
      return seen;
    int top = screen.Height, bottom = -1;
    for (int32_t y = 0; y < screen.Height; ++y)
      for (int32_t x = 0; x < screen.Width; ++x) {
        const uint32_t c = testsupport::ColourAt(screen, x, y);
        for (size_t i = 0; i < colours.size(); ++i)
          if (c == colours[i]) {
            ++seen.Pixels[i];
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
      }
    seen.Height = bottom - top + 1;
    return seen;
  }

  // Fitted: all four quarters are on the screen, and the picture takes the
  // view's height (the window is some 700 pixels tall). At 1:1 only the
  // top-left quarter would show.
  ::testing::AssertionResult ShowsFitted(const std::array<uint32_t, 4> &colours) {
    TSeen seen;
    const bool fitted = Until(60s, [&] {
      seen = Look(colours);
      for (int count : seen.Pixels)
        if (count < 5000) return false;
      return seen.Height >= 400;
    });
    if (fitted) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "quarters seen: " << seen.Pixels[0] << ", " << seen.Pixels[1] << ", "
           << seen.Pixels[2] << ", " << seen.Pixels[3] << " pixels; height " << seen.Height;
  }

  // Where the screen shows colour: the centre of those pixels and how many
  // there are (0 when none).
  struct TSpot {
    int X = 0, Y = 0, Count = 0;
  };
  TSpot Spot(uint32_t colour) {
    const fs::path shot = Dir / "screen.png";
    Capture({"import", "-window", "root", shot.string()});
    TVxImage image;
    TVxPixelBuffer screen;
    TSpot spot;
    if (image.LoadFromFile(shot) != TVxImageStatus::Ok ||
        image.DecodeAtLeast(image.Width(), image.Height(), screen) != TVxImageStatus::Ok)
      return spot;
    long sumX = 0, sumY = 0;
    for (int32_t y = 0; y < screen.Height; ++y)
      for (int32_t x = 0; x < screen.Width; ++x)
        if (testsupport::ColourAt(screen, x, y) == colour) {
          sumX += x;
          sumY += y;
          ++spot.Count;
        }
    if (spot.Count > 0) {
      spot.X = static_cast<int>(sumX / spot.Count);
      spot.Y = static_cast<int>(sumY / spot.Count);
    }
    return spot;
  }

  testsupport::TempDir Dir;
  std::unique_ptr<testsupport::TXDesktop> Desktop;
  std::vector<std::string> Environment;
  TChild Editor;
};

TEST_F(XServerTest, TheProgramStartsAndClosesCleanly) {
  StartEditor();
  EXPECT_EQ(CloseEditor(), "exit code 0") << ReadText(EditorLog());
}

// A photograph larger than the window opens fitted, not at 1:1 at its
// top-left corner: at the first start, after the window was resized and the
// program started again (a stored placement), and from the File menu.
TEST_F(XServerTest, ALargePhotoOpensFittedFirstAfterARestartAndFromTheMenu) {
  const fs::path photo = Dir / "large.png", other = Dir / "other.png";
  WriteQuarters(photo, Primaries);
  WriteQuarters(other, Secondaries);

  StartEditor({photo.string()});
  EXPECT_TRUE(ShowsFitted(Primaries)) << "at the first start";
  Capture({"xdotool", "windowsize", "--sync", MainWindow(), "900", "650"});
  ASSERT_EQ(CloseEditor(), "exit code 0") << ReadText(EditorLog());

  StartEditor({photo.string()});
  EXPECT_TRUE(ShowsFitted(Primaries)) << "after a restart";

  Capture({"xdotool", "windowactivate", "--sync", MainWindow()});
  Capture({"xdotool", "key", "--clearmodifiers", "ctrl+o"});
  // The dialog takes the keys once the window manager has given it the
  // focus; its name box has the dialog's own focus.
  std::string dialog;
  ASSERT_TRUE(Until(60s, [&] {
    dialog = Capture({"xdotool", "search", "--onlyvisible", "--name", "^Open$"});
    dialog = dialog.substr(0, dialog.find('\n'));
    return !dialog.empty();
  })) << "no open dialog";
  Capture({"xdotool", "windowactivate", "--sync", dialog});
  ASSERT_TRUE(Until(10s, [&] {
    return Capture({"xdotool", "getactivewindow"}).substr(0, dialog.size()) == dialog;
  }));
  std::this_thread::sleep_for(500ms);
  Capture({"xdotool", "type", "--delay", "20", other.string()});
  std::this_thread::sleep_for(300ms);
  Capture({"xdotool", "key", "Return"});
  ASSERT_TRUE(Until(20s, [&] {
    return Capture({"xdotool", "search", "--onlyvisible", "--name", "^Open$"}).empty();
  })) << "the dialog did not take the name";
  EXPECT_TRUE(ShowsFitted(Secondaries)) << "opened from the File menu";
  EXPECT_EQ(CloseEditor(), "exit code 0") << ReadText(EditorLog());
}

// colour(x, y) of the sample portrait, mirrored left to right.
uint32_t MirroredColour(const TVxPixelBuffer &original, int32_t x, int32_t y) {
  return testsupport::ColourAt(original, original.Width - 1 - x, y);
}

// The portrait straightened by the tutorial's line, from (100, 150) to
// (400, 165) on the portrait shown at its own size, cut to the clean
// rectangle.
void StraightenedPortrait(const TVxPixelBuffer &original, TVxPixelBuffer &result) {
  const TVxRotation3Geometry g =
      Rotation3Geometry(original.Width, original.Height, *LineAngleStep({100, 150}, {400, 165}));
  const TVxRect window = FindAutoCropRect(Rotation3OutsideMap(g));
  result.SetFormatAndBounds(PixelFormat24, {0, 0, window.Width(), window.Height()});
  RenderRotation3(original, g, RadialFilterHermite, window, result);
}

// What a shipped demonstration leaves on the sample portrait: the image
// rectangle its strokes must have changed; for one that moves every pixel,
// the colour each pixel of the result takes from the portrait; for a crop,
// the part of the portrait it keeps (then all the image holds); for one
// that turns by any angle, the image it makes of the portrait; or nothing
// for one that only looks. A new demonstration needs a row here. One plays
// at real speed, the others faster.
struct TDemoEffect {
  const char *Name;
  std::optional<TVxRect> Changed;
  bool RealSpeed = false;
  uint32_t (*Moved)(const TVxPixelBuffer &original, int32_t x, int32_t y) = nullptr;
  std::optional<TVxRect> Kept = std::nullopt;
  void (*Made)(const TVxPixelBuffer &original, TVxPixelBuffer &result) = nullptr;
};
const TDemoEffect DemoEffects[] = {
    {"Zoom", std::nullopt, true},
    {"Compare", std::nullopt},
    {"SkinSmoothing", TVxRect{186, 118, 200, 132}},
    {"Emphasis", TVxRect{198, 100, 210, 104}},
    {"Smudge", TVxRect{180, 94, 187, 103}},
    {"HistoryBrush", TVxRect{188, 134, 200, 146}},
    {"BlemishRemoval", TVxRect{200, 113, 206, 119}},
    {"OneClickBlemish", TVxRect{200, 113, 206, 119}},
    {"TeethWhitening", TVxRect{210, 143, 238, 147}},
    // The left eye, bloated; the cheek and the other eye change too.
    {"Liquify", TVxRect{196, 96, 210, 108}},
    // Half the size and back: the size is as opened, the detail is not.
    {"Resize", TVxRect{200, 100, 300, 140}},
    // Right, left, then a mirror image.
    {"RotateFlip", std::nullopt, false, MirroredColour},
    {"Crop", std::nullopt, false, nullptr, TVxRect{110, 70, 390, 430}},
    {"Straightening", std::nullopt, false, nullptr, std::nullopt, StraightenedPortrait},
    // Gamma for all channels: every middle tone of the face grows lighter.
    {"Lighting", TVxRect{150, 80, 350, 300}},
    // The stem of the "l" of the white signature on the helmet.
    {"Text", TVxRect{402, 454, 408, 476}},
};

// The script's lines with more lines at the end of its "Script" section.
std::string WithLinesAtScriptEnd(const std::string &script, const std::string &lines) {
  const size_t section = script.find("[Script]");
  if (section == std::string::npos) return script;
  const size_t next = script.find("\n[", section);
  if (next == std::string::npos) return script + "\r\n" + lines;
  return script.substr(0, next + 1) + lines + script.substr(next + 1);
}

uint32_t ColourOrZero(const TVxPixelBuffer &pixels, int32_t x, int32_t y) {
  return x < pixels.Width && y < pixels.Height ? testsupport::ColourAt(pixels, x, y) : 0;
}

// How many pixels of area differ between a and b, and how many were
// compared.
std::pair<int, int> Differences(const TVxPixelBuffer &a, const TVxPixelBuffer &b,
                                const TVxRect &area) {
  int differ = 0, compared = 0;
  for (int32_t y = area.Top; y < area.Bottom; ++y)
    for (int32_t x = area.Left; x < area.Right; ++x, ++compared)
      differ += ColourOrZero(a, x, y) != ColourOrZero(b, x, y);
  return {differ, compared};
}

class XServerDemoTest : public XServerTest, public ::testing::WithParamInterface<TDemoEffect> {
 protected:
  void SetUp() override {
    XServerTest::SetUp();
    TVxImage sample;
    ASSERT_EQ(sample.LoadFromFile(DemoFolder() / "portrait.jpg"), TVxImageStatus::Ok);
    ASSERT_EQ(sample.DecodeAtLeast(sample.Width(), sample.Height(), Original), TVxImageStatus::Ok);
  }

  // Plays script to its end; pixels: the image it left, empty after a
  // failure.
  void Play(const fs::path &script, bool realSpeed, TVxPixelBuffer &pixels) {
    const fs::path result = Dir / (script.stem().string() + ".png");
    std::vector<std::string> arguments = {"--play", script.string(), "--exit-after-play",
                                          "--save-after-play", result.string()};
    if (!realSpeed) arguments.insert(arguments.end(), {"--demo-speed", "6"});
    const std::string ended = RunProgram(arguments, realSpeed ? 240s : 120s);
    TVxImage image;
    if (ended != "exit code 0") {
      ADD_FAILURE() << script << " ended with " << ended << "\n" << ReadText(EditorLog());
    } else if (image.LoadFromFile(result) != TVxImageStatus::Ok ||
               image.DecodeAtLeast(image.Width(), image.Height(), pixels) != TVxImageStatus::Ok) {
      ADD_FAILURE() << script << " saved no readable image";
    }
  }

  ::testing::AssertionResult IsOriginal(const TVxPixelBuffer &pixels) {
    if (pixels.Width != Original.Width || pixels.Height != Original.Height)
      return ::testing::AssertionFailure() << "size " << pixels.Width << " x " << pixels.Height;
    const auto [differ, compared] =
        Differences(pixels, Original, {0, 0, Original.Width, Original.Height});
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " of " << compared << " pixels differ";
  }

  // pixels is width x height, and each of its pixels has the colour source
  // gives it from Original.
  template <class TSource>
  ::testing::AssertionResult Matches(const TVxPixelBuffer &pixels, int32_t width, int32_t height,
                                     TSource source) {
    if (pixels.Width != width || pixels.Height != height)
      return ::testing::AssertionFailure() << "size " << pixels.Width << " x " << pixels.Height;
    int differ = 0;
    for (int32_t y = 0; y < pixels.Height; ++y)
      for (int32_t x = 0; x < pixels.Width; ++x)
        differ += testsupport::ColourAt(pixels, x, y) != source(x, y);
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " pixels are not where they should be";
  }

  TVxPixelBuffer Original;
};

// A shipped demonstration plays to its end against the real program,
// moving the real pointer. One that paints changes the photograph where it
// painted, and undoing its steps brings the photograph back as it was
// opened; one that only looks leaves it as it was.
TEST_P(XServerDemoTest, PlaysToItsEnd) {
  const TDemoEffect &effect = GetParam();
  const fs::path script = DemoFolder() / (std::string(effect.Name) + ".dsc");
  TVxPixelBuffer result, undoneResult;
  Play(script, effect.RealSpeed, result);
  if (result.Width == 0) return;
  if (effect.Moved) {
    EXPECT_TRUE(Matches(result, Original.Width, Original.Height,
                        [&](int32_t x, int32_t y) { return effect.Moved(Original, x, y); }));
  } else if (effect.Made) {
    TVxPixelBuffer made;
    effect.Made(Original, made);
    EXPECT_TRUE(Matches(result, made.Width, made.Height,
                        [&](int32_t x, int32_t y) { return testsupport::ColourAt(made, x, y); }));
  } else if (effect.Kept) {
    const TVxRect part = *effect.Kept;
    EXPECT_TRUE(Matches(result, part.Width(), part.Height(), [&](int32_t x, int32_t y) {
      return testsupport::ColourAt(Original, part.Left + x, part.Top + y);
    }));
  } else if (!effect.Changed) {
    EXPECT_TRUE(IsOriginal(result));
    return;
  } else {
    ASSERT_EQ(result.Width, Original.Width);
    const auto [differ, compared] = Differences(result, Original, *effect.Changed);
    EXPECT_GE(differ * 2, compared) << "only " << differ << " of " << compared
                                    << " pixels changed where the demonstration paints";
  }
  std::string undo;
  for (int step = 0; step < 8; ++step) undo += "Undo\r\n";
  const fs::path undone = Dir / (std::string(effect.Name) + "Undone.dsc");
  std::ofstream(undone, std::ios::binary) << WithLinesAtScriptEnd(ReadText(script), undo);
  Play(undone, false, undoneResult);
  EXPECT_TRUE(IsOriginal(undoneResult)) << "after undoing every step";
}

INSTANTIATE_TEST_SUITE_P(Shipped, XServerDemoTest, ::testing::ValuesIn(DemoEffects),
                         [](const ::testing::TestParamInfo<TDemoEffect> &info) {
                           return std::string(info.param.Name);
                         });

// Every demonstration we ship has its row in the table above, and every
// row its demonstration.
TEST(ShippedDemonstrations, AreTheOnesTheTableDescribes) {
  std::vector<std::string> shipped, described;
  for (const fs::directory_entry &entry : fs::directory_iterator(DemoFolder()))
    if (entry.path().extension() == ".dsc") shipped.push_back(entry.path().stem().string());
  for (const TDemoEffect &effect : DemoEffects) described.emplace_back(effect.Name);
  std::sort(shipped.begin(), shipped.end());
  std::sort(described.begin(), described.end());
  EXPECT_EQ(shipped, described) << "say what a new demonstration changes";
}

TEST_F(XServerTest, AScriptErrorNamesTheLineAndEndsWithAFailure) {
  const struct {
    const char *Lines;
    const char *Said;
  } cases[] = {
      {"Pause 0.1\nFrobnicate 1\n", "Unknown command: \"FROBNICATE\""},
      {"MouseMove Nowhere, 1\n", "Invalid arguments."},
      {"ImageOpen \"missing.jpg\"\n", "Cannot open the file."},
  };
  for (const auto &c : cases) {
    const fs::path script = WriteScript("bad.dsc", c.Lines);
    EXPECT_EQ(RunProgram({"--play", script.string(), "--exit-after-play"}, 60s), "exit code 1")
        << c.Lines;
    const std::string log = ReadText(EditorLog());
    EXPECT_NE(log.find(c.Said), std::string::npos) << log;
  }
  EXPECT_EQ(RunProgram({"--play", (Dir / "none.dsc").string(), "--exit-after-play"}, 60s),
            "exit code 1");
  EXPECT_EQ(RunProgram({"--exit-after-play"}, 60s), "exit code 2");
}

// The filter plug-in drives the editor this way: the script presses the
// plug-in mode's OK or Cancel with the real pointer.
TEST_F(XServerTest, AScriptPressesThePlugInModesOkAndCancel) {
  TVxPixelBuffer image(PixelFormat24, {0, 0, 64, 48});
  const struct {
    const char *Button;
    const char *Ended;
  } cases[] = {{"OkButton", "exit code 0"}, {"CancelButton", "exit code 255"}};
  for (const auto &c : cases) {
    const fs::path exchange = Dir / "exchange.pspf";
    ASSERT_TRUE(WriteExchangeFile(exchange.string(), image));
    const fs::path script = WriteScript(
        "plugin.dsc", std::string("Pause 0.5\nMouseClick ") + c.Button + "\nPause 30\n");
    EXPECT_EQ(RunProgram({"--play", script.string(), exchange.string(), "--exit-after-play"}, 90s),
              c.Ended)
        << c.Button << "\n"
        << ReadText(EditorLog());
  }
}

TEST_F(XServerTest, EscapeStopsADemonstration) {
  const fs::path script = WriteScript("long.dsc", "Message \"Press Escape\", 60\n");
  std::vector<std::string> argv = {VELORA_PROGRAM, "--play", script.string(), "--exit-after-play"};
  const int log = open(EditorLog().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Editor = TChild(argv, &Environment, log);
  close(log);
  std::string window;
  ASSERT_TRUE(Until(60s, [&] {
    window = FindWindow("Velora - Test$");
    return !window.empty();
  })) << ReadText(EditorLog());
  Capture({"xdotool", "windowactivate", "--sync", window});
  Capture({"xdotool", "key", "Escape"});
  const std::optional<int> status = Editor.Wait(60s);
  ASSERT_TRUE(status) << "still playing";
  EXPECT_EQ(DescribeStatus(*status), "exit code 1");
}

// The default tool as a new user meets it: a click on a spot, a move over
// clean skin, a second click, then Undo and Redo from the keyboard.
TEST_F(XServerTest, TheBlemishToolRemovesASpotInTwoClicks) {
  constexpr uint32_t skin = 0xD0A080, blemish = 0xFF00FF;
  const fs::path photo = Dir / "spot.png";
  WriteSpot(photo, 300, skin, {96, 146, 104, 154}, blemish);
  StartEditor({photo.string()});
  TSpot spot;
  ASSERT_TRUE(Until(60s, [&] { return (spot = Spot(blemish)).Count >= 16; }));
  const std::string x = std::to_string(spot.X), y = std::to_string(spot.Y);
  const std::string cleanX = std::to_string(spot.X + 100);
  Capture({"xdotool", "mousemove", "--sync", x, y});
  Capture({"xdotool", "click", "1"});
  Capture({"xdotool", "mousemove", "--sync", std::to_string(spot.X + 60), y});
  Capture({"xdotool", "mousemove", "--sync", cleanX, y});
  // Live: the spot is gone before the second click.
  EXPECT_TRUE(Until(20s, [&] { return Spot(blemish).Count == 0; })) << "no live patch";
  Capture({"xdotool", "click", "1"});
  Capture({"xdotool", "mousemove", "--sync", "5", "5"});
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(Spot(blemish).Count, 0) << "the patch was not kept";
  Capture({"xdotool", "windowactivate", "--sync", MainWindow()});
  Capture({"xdotool", "key", "--clearmodifiers", "ctrl+z"});
  EXPECT_TRUE(Until(20s, [&] { return Spot(blemish).Count >= 16; })) << "undo";
  Capture({"xdotool", "key", "--clearmodifiers", "ctrl+y"});
  EXPECT_TRUE(Until(20s, [&] { return Spot(blemish).Count == 0; })) << "redo";
  // Closing now would ask whether to save the change; the fixture ends the
  // program instead.
  EXPECT_TRUE(Editor.Running()) << ReadText(EditorLog());
}

// The chooser opens by itself once the program has started, while the user
// may already be typing in the main window: the keys stay there, so a
// Ctrl+O opens the Open dialog instead of going to the chooser.
TEST_F(XServerTest, TheChooserAtStartLeavesTheKeyboardWithTheMainWindow) {
  StartEditor({}, false);
  ASSERT_TRUE(Until(60s, [&] { return !FindWindow("^Demonstrations$").empty(); }))
      << "no demonstration chooser at start";
  const std::string main = MainWindow();
  EXPECT_EQ(Capture({"xdotool", "getactivewindow"}).substr(0, main.size()), main)
      << "the chooser took the keyboard";
  Capture({"xdotool", "key", "--clearmodifiers", "ctrl+o"});
  EXPECT_TRUE(Until(30s, [&] { return !FindWindow("^Open$").empty(); })) << "no open dialog";
  Capture({"xdotool", "key", "Escape"});
  EXPECT_TRUE(Until(30s, [&] { return FindWindow("^Open$").empty(); }));
  // Nothing was started, and the chooser is still there to be used.
  EXPECT_FALSE(FindWindow("^Demonstrations$").empty());
  EXPECT_EQ(CloseEditor(), "exit code 0") << ReadText(EditorLog());
}

// The hand as a new user reaches it on a desktop: the space bar held while
// the picture is dragged in several moves. The X server repeats the held
// bar while the pointer moves, and every move must still pan.
TEST_F(XServerTest, HoldingSpaceAndDraggingPansWithEveryMove) {
  constexpr uint32_t skin = 0xD0A080, marker = 0xFF00FF;
  const fs::path photo = Dir / "wide.png";
  WriteSpot(photo, 1600, skin, {792, 792, 808, 808}, marker);
  StartEditor({photo.string()});
  TSpot spot;
  ASSERT_TRUE(Until(60s, [&] { return (spot = Spot(marker)).Count > 0; }));
  // Actual size keeps the middle in the middle: the whole marker, larger
  // than the view around it.
  Capture({"xdotool", "windowactivate", "--sync", MainWindow()});
  Capture({"xdotool", "mousemove", "--sync", std::to_string(spot.X), std::to_string(spot.Y + 60)});
  Capture({"xdotool", "key", "--clearmodifiers", "ctrl+alt+0"});
  ASSERT_TRUE(Until(20s, [&] { return (spot = Spot(marker)).Count == 256; }));
  Capture({"xdotool", "keydown", "space"});
  // Long enough for the server to start repeating the bar.
  std::this_thread::sleep_for(800ms);
  Capture({"xdotool", "mousedown", "1"});
  for (int i = 0; i < 4; ++i) {
    Capture({"xdotool", "mousemove_relative", "--sync", "--", "-25", "0"});
    std::this_thread::sleep_for(200ms);
  }
  Capture({"xdotool", "mouseup", "1"});
  Capture({"xdotool", "keyup", "space"});
  TSpot moved;
  EXPECT_TRUE(Until(20s,
                    [&] {
                      moved = Spot(marker);
                      return moved.Count == 256 && moved.X == spot.X - 100;
                    }))
      << "the marker moved by " << moved.X - spot.X << ", " << moved.Y - spot.Y;
  EXPECT_EQ(moved.Y, spot.Y);
}

// Recovery copies of unsaved work, through the real program: the copies
// live in the state folder of the test's own home.
class XServerRecoveryTest : public XServerTest {
 protected:
  static constexpr uint32_t Skin = 0xD0A080, Blemish = 0xFF00FF;

  void SetUp() override {
    XServerTest::SetUp();
    Environment.push_back("XDG_STATE_HOME=" + StateFolder().string());
  }

  virtual fs::path StateFolder() const { return Dir / "state"; }
  fs::path CopyFolder() const { return StateFolder() / "velora" / "recovery"; }

  std::vector<fs::path> Copies() const {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(CopyFolder(), error), end; !error && it != end;
         it.increment(error))
      if (it->path().extension() == ".velora-recovery") found.push_back(it->path());
    return found;
  }

  fs::path WriteSpotPhoto() {
    const fs::path photo = Dir / "spot.png";
    WriteSpot(photo, 300, Skin, {96, 146, 104, 154}, Blemish);
    return photo;
  }

  // Patches the spot with the blemish tool (a click on it, a click on clean
  // skin): one undo step.
  void PatchSpot() {
    TSpot spot;
    ASSERT_TRUE(Until(60s, [&] { return (spot = Spot(Blemish)).Count >= 16; }));
    const std::string y = std::to_string(spot.Y);
    Capture({"xdotool", "mousemove", "--sync", std::to_string(spot.X), y});
    Capture({"xdotool", "click", "1"});
    Capture({"xdotool", "mousemove", "--sync", std::to_string(spot.X + 60), y});
    Capture({"xdotool", "mousemove", "--sync", std::to_string(spot.X + 100), y});
    ASSERT_TRUE(Until(20s, [&] { return Spot(Blemish).Count == 0; }));
    Capture({"xdotool", "click", "1"});
    Capture({"xdotool", "mousemove", "--sync", "5", "5"});
  }

  // Ends the program with a signal, as a logout does; how it ended.
  std::string Terminate() {
    Editor.Signal(SIGTERM);
    const std::optional<int> status = Editor.Wait(60s);
    return status ? DescribeStatus(*status) : "still running after SIGTERM";
  }

  // Answers the offer of the start with a key ("Return" restores, "alt+d"
  // discards).
  void AnswerOffer(const std::string &key) {
    std::string box;
    ASSERT_TRUE(Until(60s, [&] { return !(box = FindWindow("^Unsaved work found$")).empty(); }))
        << ReadText(EditorLog());
    Capture({"xdotool", "windowactivate", "--sync", box});
    Capture({"xdotool", "key", "--clearmodifiers", key});
    ASSERT_TRUE(Until(30s, [&] { return FindWindow("^Unsaved work found$").empty(); }));
  }

  static void ReadCopy(const fs::path &path, TVxRecoveryInfo &info, TVxPixelBuffer &image) {
    TVxPixelBuffer original;
    std::string why;
    ASSERT_TRUE(ReadRecoveryCopy(path, info, image, original, why)) << why;
  }
};

// A logout while a patch is unsaved: the program ends by itself, keeps the
// work, and the next start gives back exactly those pixels.
TEST_F(XServerRecoveryTest, ASignalKeepsTheWorkAndTheNextStartRestoresIt) {
  const fs::path photo = WriteSpotPhoto();
  StartEditor({photo.string()});
  PatchSpot();
  ASSERT_EQ(Terminate(), "exit code 0") << ReadText(EditorLog());
  // The program's claim on its copies ends with it and leaves no file.
  for (const auto &entry : fs::directory_iterator(Dir / "run"))
    EXPECT_EQ(entry.path().filename().string().find("VeloraRecovery"), std::string::npos)
        << entry.path();
  std::vector<fs::path> copies = Copies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(fs::status(CopyFolder()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(copies[0]).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  TVxRecoveryInfo info;
  TVxPixelBuffer kept;
  ReadCopy(copies[0], info, kept);
  EXPECT_EQ(info.DocumentPath, photo.string());
  // The patch is in the copy: no spot left, the skin far from it as it was.
  int spotPixels = 0;
  for (int32_t y = 0; y < kept.Height; ++y)
    for (int32_t x = 0; x < kept.Width; ++x)
      spotPixels += testsupport::ColourAt(kept, x, y) == Blemish;
  EXPECT_EQ(spotPixels, 0);
  EXPECT_EQ(testsupport::ColourAt(kept, 10, 10), Skin);

  StartEditor({}, false);
  AnswerOffer("Return");
  EXPECT_TRUE(Until(30s, [&] { return !FindWindow("^spot.png\\* - Velora$").empty(); }))
      << "no unsaved photo named after the original";
  // What the restored photo holds is what was kept: the next signal keeps
  // the very same pixels, in the same one copy.
  ASSERT_EQ(Terminate(), "exit code 0") << ReadText(EditorLog());
  copies = Copies();
  ASSERT_EQ(copies.size(), 1u);
  TVxPixelBuffer again;
  ReadCopy(copies[0], info, again);
  EXPECT_EQ(testsupport::PixelBytes(again), testsupport::PixelBytes(kept));
  EXPECT_EQ(info.DocumentPath, photo.string());
}

// In plug-in mode the host's image is the host's: a signal leaves the
// exchange file as it was (the host sees Cancel), and the work is kept in a
// copy of its own all the same, with no file to propose.
TEST_F(XServerRecoveryTest, ASignalInPlugInModeLeavesTheHostsImage) {
  TVxPixelBuffer image(PixelFormat24, {0, 0, 300, 300});
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 300; ++x) {
      const uint32_t c = x >= 96 && x < 104 && y >= 146 && y < 154 ? Blemish : Skin;
      uint8_t *p = image.PixelAddress(x, y);
      p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
    }
  const fs::path exchange = Dir / "exchange.pspf";
  ASSERT_TRUE(WriteExchangeFile(exchange.string(), image));
  const std::string before = ReadText(exchange);
  StartEditor({exchange.string()});
  PatchSpot();
  EXPECT_EQ(Terminate(), "exit code 255") << ReadText(EditorLog());
  EXPECT_EQ(ReadText(exchange), before);
  const std::vector<fs::path> copies = Copies();
  ASSERT_EQ(copies.size(), 1u);
  TVxRecoveryInfo info;
  TVxPixelBuffer kept;
  ReadCopy(copies[0], info, kept);
  EXPECT_EQ(info.DocumentPath, "");
  EXPECT_EQ(testsupport::ColourAt(kept, 100, 150), Skin);
}

// The copy made in the background while the user works: saving deletes it,
// one made after a new change outlives a kill and is offered at the next
// start, which may discard it.
TEST_F(XServerRecoveryTest, AnAutosavedCopyOutlivesAKill) {
  Environment.push_back("VELORA_AUTOSAVE_SECONDS=1");
  const fs::path photo = WriteSpotPhoto();
  StartEditor({photo.string()});
  PatchSpot();
  ASSERT_TRUE(Until(30s, [&] { return Copies().size() == 1; })) << "no copy in the background";
  Capture({"xdotool", "windowactivate", "--sync", MainWindow()});
  Capture({"xdotool", "key", "--clearmodifiers", "ctrl+s"});
  // Saving goes through the Save dialog, which proposes the photo's own
  // name, and the question whether to replace it.
  for (const char *window : {"^Save$", "^Velora$"}) {
    std::string found;
    ASSERT_TRUE(Until(30s, [&] { return !(found = FindWindow(window)).empty(); })) << window;
    Capture({"xdotool", "windowactivate", "--sync", found});
    Capture({"xdotool", "key", "Return"});
  }
  EXPECT_TRUE(Until(30s, [&] { return Copies().empty(); })) << "the copy stayed after a save";
  // A change after the save (undoing to the saved state counts as saved).
  Capture({"xdotool", "windowactivate", "--sync", MainWindow()});
  Capture({"xdotool", "key", "--clearmodifiers", "ctrl+z"});
  Capture({"xdotool", "key", "--clearmodifiers", "ctrl+y"});
  ASSERT_TRUE(Until(30s, [&] { return Copies().size() == 1; })) << "no copy after the redo";
  Editor.Kill();

  StartEditor({}, false);
  AnswerOffer("alt+d");
  EXPECT_TRUE(Until(30s, [&] { return Copies().empty(); })) << "Discard kept the copy";
  EXPECT_EQ(CloseEditor(), "exit code 0") << ReadText(EditorLog());
}

// Automation answers nobody's question and leaves nothing behind.
TEST_F(XServerRecoveryTest, AnUnattendedRunNeitherAsksNorKeeps) {
  const fs::path photo = WriteSpotPhoto();
  StartEditor({photo.string()});
  PatchSpot();
  ASSERT_EQ(Terminate(), "exit code 0");
  ASSERT_EQ(Copies().size(), 1u);
  const fs::path script = WriteScript("undo.dsc", "Undo\n");
  EXPECT_EQ(RunProgram({photo.string(), "--play", script.string(), "--exit-after-play"}, 120s),
            "exit code 0")
      << ReadText(EditorLog());
  EXPECT_EQ(ReadText(EditorLog()).find("Velora kept work"), std::string::npos);
  EXPECT_EQ(Copies().size(), 1u);
}

// A full disk where the copies go: said once, and the program goes on.
class XServerRecoveryFullDiskTest : public XServerRecoveryTest {
 protected:
  void SetUp() override {
    if (!Disk.Mounted()) GTEST_SKIP() << Disk.Why();
    XServerRecoveryTest::SetUp();
  }
  fs::path StateFolder() const override { return Disk.Path(); }
  testsupport::TinyFileSystem Disk{64 * 1024};
};

TEST_F(XServerRecoveryFullDiskTest, IsToldOnceAndTheWorkGoesOn) {
  Environment.push_back("VELORA_AUTOSAVE_SECONDS=1");
  fs::create_directories(CopyFolder());
  ASSERT_TRUE(Disk.Fill());
  const fs::path photo = WriteSpotPhoto();
  StartEditor({photo.string()});
  PatchSpot();
  std::string box;
  ASSERT_TRUE(Until(30s, [&] { return !(box = FindWindow("^Velora$")).empty(); }))
      << "the refused copy was not told";
  Capture({"xdotool", "windowactivate", "--sync", box});
  Capture({"xdotool", "key", "Return"});
  ASSERT_TRUE(Until(30s, [&] { return FindWindow("^Velora$").empty(); }));
  // More changes, more refused copies: nothing more is said, and undo and
  // redo still work.
  Capture({"xdotool", "windowactivate", "--sync", MainWindow()});
  Capture({"xdotool", "key", "--clearmodifiers", "ctrl+z"});
  ASSERT_TRUE(Until(20s, [&] { return Spot(Blemish).Count >= 16; })) << "undo";
  Capture({"xdotool", "key", "--clearmodifiers", "ctrl+y"});
  ASSERT_TRUE(Until(20s, [&] { return Spot(Blemish).Count == 0; })) << "redo";
  std::this_thread::sleep_for(3s);
  EXPECT_TRUE(FindWindow("^Velora$").empty()) << "told again";
  EXPECT_TRUE(Editor.Running());
  EXPECT_TRUE(Copies().empty());
}

// A session recorded in the demo editor plays back to the same photograph.
// The controls are found as a script finds them: a line played from the
// editor moves the pointer there, and the box that ends the demonstration
// shows when it has arrived. The photo has a magenta frame, so that its
// place on the screen can be seen.
class XServerRecordingTest : public XServerTest {
 protected:
  static constexpr uint32_t Frame = 0xFF00FF;

  std::string EditorWindow() { return FindWindow("^Demo Editor$"); }

  bool Activate(const std::string &window) {
    if (window.empty()) return false;
    Capture({"xdotool", "windowactivate", "--sync", window});
    return Until(20s, [&] {
      return Capture({"xdotool", "getactivewindow"}).substr(0, window.size()) == window;
    });
  }

  // A command of the editor's Playback or File menu, by its letters.
  ::testing::AssertionResult EditorMenu(const std::string &menu, const std::string &item) {
    if (!Activate(EditorWindow())) return ::testing::AssertionFailure() << "no demo editor";
    Capture({"xdotool", "key", "--clearmodifiers", "alt+" + menu});
    Capture({"xdotool", "key", item});
    return ::testing::AssertionSuccess();
  }

  // Plays lines typed into the editor's memo; the pointer where the
  // demonstration left it. A photo a demonstration opened closes without a
  // question when the next one starts.
  ::testing::AssertionResult PlayLines(const std::string &lines, int *x = nullptr,
                                       int *y = nullptr) {
    const std::string editor = EditorWindow();
    if (!Activate(editor)) return ::testing::AssertionFailure() << "no demo editor";
    Capture({"xdotool", "mousemove", "--sync", "--window", editor, "120", "160"});
    Capture({"xdotool", "click", "1"});
    Capture({"xdotool", "key", "--clearmodifiers", "ctrl+a"});
    // Line by line: typed, a line feed does not always reach the memo.
    for (size_t begin = 0; begin < lines.size();) {
      const size_t end = std::min(lines.find('\n', begin), lines.size());
      if (begin > 0) Capture({"xdotool", "key", "Return"});
      Capture({"xdotool", "type", "--delay", "10", lines.substr(begin, end - begin)});
      begin = end + 1;
    }
    if (auto menu = EditorMenu("p", "p"); !menu) return menu;
    std::string box;
    if (!Until(90s, [&] { return !(box = FindWindow("^Demonstrations$")).empty(); }))
      return ::testing::AssertionFailure() << "no end of " << lines;
    const std::string said = Capture({"xdotool", "getmouselocation"});
    int px = 0, py = 0;
    std::sscanf(said.c_str(), "x:%d y:%d", &px, &py);
    if (x) *x = px;
    if (y) *y = py;
    Activate(box);
    Capture({"xdotool", "key", "Return"});
    if (!Until(30s, [&] { return FindWindow("^Demonstrations$").empty(); }))
      return ::testing::AssertionFailure() << "the end box stayed after " << lines;
    if (!Until(30s, [&] { return !EditorWindow().empty(); }))
      return ::testing::AssertionFailure() << "the editor did not come back after " << lines;
    return ::testing::AssertionSuccess();
  }

  // A control, and the tool whose options show it.
  struct TControl {
    const char *Name;
    const char *Tool = nullptr;
    int X = 0, Y = 0;
  };

  // Where the screen shows the photo's frame: left, top, right, bottom.
  std::optional<TVxRect> FrameOnScreen() {
    const fs::path shot = Dir / "screen.png";
    Capture({"import", "-window", "root", shot.string()});
    TVxImage image;
    TVxPixelBuffer screen;
    if (image.LoadFromFile(shot) != TVxImageStatus::Ok ||
        image.DecodeAtLeast(image.Width(), image.Height(), screen) != TVxImageStatus::Ok)
      return std::nullopt;
    TVxRect r{screen.Width, screen.Height, -1, -1};
    for (int32_t y = 0; y < screen.Height; ++y)
      for (int32_t x = 0; x < screen.Width; ++x)
        if (testsupport::ColourAt(screen, x, y) == Frame) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1);
          r.Bottom = std::max(r.Bottom, y + 1);
        }
    if (r.Right < 0) return std::nullopt;
    return r;
  }

  static bool Load(const fs::path &path, TVxPixelBuffer &pixels) {
    TVxImage image;
    return image.LoadFromFile(path) == TVxImageStatus::Ok &&
           image.DecodeAtLeast(image.Width(), image.Height(), pixels) == TVxImageStatus::Ok;
  }

  static bool Same(const TVxPixelBuffer &a, const TVxPixelBuffer &b) {
    if (a.Width != b.Width || a.Height != b.Height) return false;
    for (int32_t y = 0; y < a.Height; ++y)
      for (int32_t x = 0; x < a.Width; ++x)
        if (testsupport::ColourAt(a, x, y) != testsupport::ColourAt(b, x, y)) return false;
    return true;
  }
};

TEST_F(XServerRecordingTest, ARecordedSessionPlaysBackToTheSamePhotograph) {
  // The sample portrait in a magenta frame, once for the session and once
  // for the replay.
  TVxPixelBuffer portrait;
  ASSERT_TRUE(Load(DemoFolder() / "portrait.jpg", portrait));
  const int32_t side = portrait.Width;
  for (int32_t y = 0; y < portrait.Height; ++y)
    for (int32_t x = 0; x < portrait.Width; ++x)
      if (x < 3 || y < 3 || x >= side - 3 || y >= portrait.Height - 3) {
        uint8_t *p = portrait.PixelAddress(x, y);
        p[0] = 0xFF;
        p[1] = 0x00;
        p[2] = 0xFF;
      }
  const fs::path session = Dir / "session.png", replay = Dir / "replay.png";
  ASSERT_EQ(SaveImage(portrait, session, "image/png", {}), TVxImageStatus::Ok);
  ASSERT_EQ(SaveImage(portrait, replay, "image/png", {}), TVxImageStatus::Ok);

  StartEditor();
  Capture({"xdotool", "windowactivate", "--sync", MainWindow()});
  Capture({"xdotool", "key", "--clearmodifiers", "ctrl+shift+d"});
  ASSERT_TRUE(Until(30s, [&] { return !EditorWindow().empty(); })) << "Ctrl+Shift+D";
  // Out of the photo's way: below the main window's toolbars, at the left.
  Capture({"xdotool", "windowmove", "--sync", EditorWindow(), "0", "560"});

  enum {
    Smoothing,
    Blemish,
    Teeth,
    Lighting,
    Gamma,
    Start,
    Slider,
    Apply,
    Crop,
    Resize,
    Width,
    Perform,
    ZoomIn
  };
  TControl controls[] = {{"AntiAging"},
                         {"HandInpainting"},
                         {"TeethBleach"},
                         {"Adjustment"},
                         {"AdjustmentGamma", "Adjustment"},
                         {"AdjustmentStart", "Adjustment"},
                         {"AdjustmentRed", "Adjustment"},
                         {"AdjustmentFinishing", "Adjustment"},
                         {"Crop"},
                         {"Resize"},
                         {"ResizeWidth", "Resize"},
                         {"ResizePerform", "Resize"},
                         {"ZoomIn"}};
  // Each with the photo open, since a tool's options show only then; the
  // last one leaves it open as it is on the disk. Only where the pointer
  // ends matters, so it moves fast.
  for (TControl &control : controls) {
    std::string lines = "MouseSpeed 40\nImageOpen \"" + session.string() + "\"\n";
    if (control.Tool) lines += std::string(control.Tool) + "\n";
    ASSERT_TRUE(PlayLines(lines + "MouseCurvedMove " + control.Name, &control.X, &control.Y));
  }
  std::optional<TVxRect> frame;
  ASSERT_TRUE(Until(30s, [&] { return (frame = FrameOnScreen()).has_value(); }));
  // The screen point of a pixel of the photo.
  const auto at = [&](int32_t x, int32_t y) {
    const double scale = static_cast<double>(frame->Width()) / side;
    return std::vector<std::string>{
        std::to_string(frame->Left + static_cast<int>((x + 0.5) * scale)),
        std::to_string(frame->Top + static_cast<int>((y + 0.5) * scale))};
  };
  const auto moveTo = [&](int32_t x, int32_t y) {
    const std::vector<std::string> p = at(x, y);
    Capture({"xdotool", "mousemove", "--sync", p[0], p[1]});
  };
  const auto click = [&](const TControl &control) {
    Capture(
        {"xdotool", "mousemove", "--sync", std::to_string(control.X), std::to_string(control.Y)});
    Capture({"xdotool", "click", "1"});
  };
  const auto stroke = [&](std::initializer_list<std::pair<int32_t, int32_t>> points) {
    auto p = points.begin();
    moveTo(p->first, p->second);
    Capture({"xdotool", "mousedown", "1"});
    for (++p; p != points.end(); ++p) moveTo(p->first, p->second);
    Capture({"xdotool", "mouseup", "1"});
  };

  // A new script: the lines played so far are no part of the recording.
  ASSERT_TRUE(EditorMenu("f", "n"));
  ASSERT_TRUE(EditorMenu("p", "r"));
  ASSERT_TRUE(Activate(MainWindow()));
  click(controls[Smoothing]);
  stroke({{186, 116}, {200, 118}, {188, 124}, {202, 126}, {190, 132}});
  // Blemish removal: a pick cancelled with Esc, then one kept.
  click(controls[Blemish]);
  moveTo(203, 116);
  Capture({"xdotool", "click", "1"});
  moveTo(230, 122);
  Capture({"xdotool", "key", "Escape"});
  moveTo(203, 116);
  Capture({"xdotool", "click", "1"});
  moveTo(226, 120);
  Capture({"xdotool", "click", "1"});
  click(controls[Teeth]);
  stroke({{207, 145}, {220, 145}, {232, 146}, {241, 145}});
  // Lighting: the red channel's gamma two steps up, from the keyboard once
  // the slider's handle has been clicked, and applied.
  for (int control : {Lighting, Gamma, Start, Slider}) click(controls[control]);
  Capture({"xdotool", "key", "Right", "Right"});
  click(controls[Apply]);
  // A crop: a rectangle dragged, then a click outside it.
  click(controls[Crop]);
  stroke({{120, 60}, {250, 200}, {392, 420}});
  moveTo(470, 480);
  Capture({"xdotool", "click", "1"});
  // Half the width, typed.
  click(controls[Resize]);
  click(controls[Width]);
  Capture({"xdotool", "key", "--clearmodifiers", "ctrl+a"});
  Capture({"xdotool", "type", "--delay", "50", "136"});
  click(controls[Perform]);
  click(controls[ZoomIn]);
  ASSERT_TRUE(EditorMenu("p", "s"));

  const fs::path script = Dir / "recorded.dsc";
  ASSERT_TRUE(EditorMenu("f", "a"));
  std::string dialog;
  ASSERT_TRUE(Until(30s, [&] { return !(dialog = FindWindow("^Save As$")).empty(); }));
  ASSERT_TRUE(Activate(dialog));
  Capture({"xdotool", "type", "--delay", "10", script.string()});
  Capture({"xdotool", "key", "Return"});
  ASSERT_TRUE(Until(30s, [&] { return fs::exists(script); })) << "the script was not saved";
  const std::string recorded = ReadText(script);

  // The photo as the session left it, saved under another name.
  const fs::path result = Dir / "kept.png";
  ASSERT_TRUE(Activate(MainWindow()));
  Capture({"xdotool", "key", "--clearmodifiers", "ctrl+s"});
  ASSERT_TRUE(Until(30s, [&] { return !(dialog = FindWindow("^Save$")).empty(); }));
  ASSERT_TRUE(Activate(dialog));
  Capture({"xdotool", "key", "--clearmodifiers", "ctrl+a"});
  Capture({"xdotool", "type", "--delay", "10", result.string()});
  Capture({"xdotool", "key", "Return"});
  TVxPixelBuffer kept;
  ASSERT_TRUE(Until(30s, [&] { return Load(result, kept); }))
      << "the session's photo was not saved\n"
      << recorded;
  EXPECT_FALSE(Same(kept, portrait)) << "the session changed nothing";
  EXPECT_EQ(CloseEditor(), "exit code 0") << ReadText(EditorLog());

  // What each action must have written.
  for (const char *line : {"AntiAging", "MouseDown Image", "HandInpaintingCancelButton",
                           "TeethBleach", "AdjustmentRed 2", "AdjustmentFinishing", "Crop",
                           "ResizeWidth 136", "ResizePerform", "ZoomIn"})
    EXPECT_NE(recorded.find(line), std::string::npos) << line << " missing in\n" << recorded;

  const fs::path out = Dir / "replayed.png";
  ASSERT_EQ(RunProgram({"--play", script.string(), replay.string(), "--save-after-play",
                        out.string(), "--exit-after-play", "--demo-speed", "4"},
                       240s),
            "exit code 0")
      << ReadText(EditorLog()) << recorded;
  TVxPixelBuffer replayed;
  ASSERT_TRUE(Load(out, replayed));
  EXPECT_TRUE(Same(replayed, kept)) << recorded;
}

}  // namespace
