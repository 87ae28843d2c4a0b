// The installation as a user gets it: `cmake --install` under another
// prefix and into a staging folder, and the Debian package, unpacked into a
// fresh root, whose program starts on the sample portrait and plays a
// demonstration from its own data folder under Xvfb. Needs every target of
// the build (the install rules take them all).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "imaging/codecs/VxImage.h"
#include "support/TestSupport.h"
#include "support/XDesktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testsupport::TChild;

std::string ReadText(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct TRun {
  std::string Ended;  // "exit code 0", "still running", ...
  std::string Output;
};

// Runs argv to its end with env added to this process's environment.
TRun RunCommand(const std::vector<std::string> &argv, const fs::path &log,
                const std::vector<std::string> &env = {}, std::chrono::seconds timeout = 240s) {
  std::vector<std::string> environment;
  for (char **variable = environ; *variable; ++variable) environment.emplace_back(*variable);
  environment.insert(environment.end(), env.begin(), env.end());
  const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  TChild child(argv, &environment, output);
  close(output);
  TRun run;
  if (!child.Started()) return {"not started", ""};
  const std::optional<int> status = child.Wait(timeout);
  run.Ended = status ? testsupport::DescribeStatus(*status) : "still running";
  run.Output = ReadText(log);
  return run;
}

// Every file below root, as paths relative to it.
std::set<std::string> FilesBelow(const fs::path &root) {
  std::set<std::string> files;
  for (const auto &entry : fs::recursive_directory_iterator(root))
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
  return files;
}

// What every installation holds below its prefix, besides the value of the
// machine store; the data folder's files are taken from the sources, so a
// folder added there is expected too.
std::vector<std::string> ExpectedBelowPrefix() {
  std::vector<std::string> expected = {"bin/velora",
                                       "lib/velora/VeloraPlugin.so",
                                       "share/velora/Demo/portrait.jpg",
                                       "share/applications/com.lumetra.Velora.desktop",
                                       "share/metainfo/com.lumetra.Velora.metainfo.xml",
                                       "share/icons/hicolor/48x48/apps/com.lumetra.Velora.png",
                                       "share/icons/hicolor/128x128/apps/com.lumetra.Velora.png",
                                       "share/icons/hicolor/256x256/apps/com.lumetra.Velora.png",
                                       "share/icons/hicolor/scalable/apps/com.lumetra.Velora.svg"};
  const fs::path data = fs::path(VELORA_SOURCE_DIR) / "data";
  for (const std::string &file : FilesBelow(data))
    if (file != "CMakeLists.txt") expected.push_back("share/velora/" + file);
  return expected;
}

const char *const EditorValue =
    VELORA_MACHINE_STORE_DIR "/SOFTWARE/Lumetra/Zored Azivuzu/Velora/default";

// What is missing of expected below root / prefix.
std::vector<std::string> Missing(const fs::path &root, const std::string &prefix) {
  const std::set<std::string> files = FilesBelow(root);
  std::vector<std::string> missing;
  for (const std::string &file : ExpectedBelowPrefix())
    if (!files.contains(fs::path(prefix).relative_path().string() + "/" + file))
      missing.push_back(file);
  return missing;
}

// An install under a prefix other than the configured one, with DESTDIR:
// nothing lands outside the staging folder, everything the program needs
// is there, and the machine store names the program at the new prefix.
TEST(Installation, PutsEverythingUnderDestdirAndNamesTheProgramAtItsPrefix) {
  testsupport::TempDir dir;
  const fs::path stage = dir / "stage";
  const TRun install =
      RunCommand({CMAKE_COMMAND, "--install", VELORA_BINARY_DIR, "--prefix", "/opt/vx"},
                 dir / "install.log", {"DESTDIR=" + stage.string()});
  ASSERT_EQ(install.Ended, "exit code 0") << install.Output;
  EXPECT_EQ(Missing(stage, "/opt/vx"), std::vector<std::string>{});
  EXPECT_EQ(ReadText(stage / fs::path(EditorValue).relative_path()), "/opt/vx/bin/velora");
  // Every path the install names lies below the staging folder.
  for (size_t at = install.Output.find("Installing: "); at != std::string::npos;
       at = install.Output.find("Installing: ", at + 1)) {
    const std::string path =
        install.Output.substr(at + 12, install.Output.find('\n', at) - at - 12);
    EXPECT_TRUE(path.starts_with(stage.string())) << path;
  }
}

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TRun pack = RunCommand({CPACK_COMMAND, "--config", VELORA_BINARY_DIR "/CPackConfig.cmake",
                                  "-B", (Dir / "package").string()},
                                 Dir / "cpack.log");
    ASSERT_EQ(pack.Ended, "exit code 0") << pack.Output;
    for (const auto &entry : fs::directory_iterator(Dir / "package"))
      if (entry.path().extension() == ".deb") Package = entry.path();
    ASSERT_FALSE(Package.empty()) << pack.Output;
    const TRun unpack =
        RunCommand({"dpkg-deb", "-x", Package.string(), Root.string()}, Dir / "x.log");
    ASSERT_EQ(unpack.Ended, "exit code 0") << unpack.Output;
  }

  std::string Field(const std::string &name) {
    const TRun field = RunCommand({"dpkg-deb", "-f", Package.string(), name}, Dir / "field.log");
    return field.Output;
  }

  fs::path Installed(const std::string &relative) const {
    return Root / fs::path(VELORA_INSTALL_PREFIX).relative_path() / relative;
  }

  testsupport::TempDir Dir;
  const fs::path Root = Dir / "root";
  fs::path Package;
};

// The package holds the whole installation, depends on the libraries its
// programs link (found by dpkg-shlibdeps, not listed by hand), and its
// desktop files pass the desktop's own validators.
TEST_F(PackageTest, HoldsTheInstallationWithItsLibrariesAsDependenciesAndValidDesktopFiles) {
  EXPECT_EQ(Missing(Root, VELORA_INSTALL_PREFIX), std::vector<std::string>{});
  EXPECT_EQ(ReadText(Root / fs::path(EditorValue).relative_path()),
            std::string(VELORA_INSTALL_PREFIX) + "/bin/velora");
  EXPECT_EQ(Field("Package"), "velora\n");
  const std::string depends = Field("Depends");
  for (const char *library : {"libc6", "libqt6widgets6", "libqt6svg6", "libtiff", "libzstd"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in: " << depends;

  const TRun desktop = RunCommand(
      {"desktop-file-validate", Installed("share/applications/com.lumetra.Velora.desktop")},
      Dir / "desktop.log");
  EXPECT_EQ(desktop.Ended, "exit code 0") << desktop.Output;
  EXPECT_EQ(desktop.Output, "");
  const std::string entry = ReadText(Installed("share/applications/com.lumetra.Velora.desktop"));
  EXPECT_NE(entry.find("\nMimeType=image/jpeg;image/png;image/tiff;image/bmp;\n"),
            std::string::npos);
  const TRun metainfo = RunCommand({"appstreamcli", "validate", "--no-net",
                                    Installed("share/metainfo/com.lumetra.Velora.metainfo.xml")},
                                   Dir / "metainfo.log");
  EXPECT_EQ(metainfo.Ended, "exit code 0") << metainfo.Output;

  // The rendered icons have the size of their folder and are not empty.
  for (int32_t size : {48, 128, 256}) {
    SCOPED_TRACE(size);
    const std::string side = std::to_string(size);
    TVxImage icon;
    ASSERT_EQ(icon.LoadFromFile(Installed("share/icons/hicolor/" + side + "x" + side +
                                          "/apps/com.lumetra.Velora.png")),
              TVxImageStatus::Ok);
    EXPECT_EQ(icon.Width(), size);
    EXPECT_EQ(icon.Height(), size);
    TVxPixelBuffer pixels;
    ASSERT_EQ(icon.DecodeAtLeast(size, size, pixels), TVxImageStatus::Ok);
    EXPECT_NE(testsupport::ColourAt(pixels, size / 2, size / 2),
              testsupport::ColourAt(pixels, 0, 0));
  }
}

// The unpacked program, with nothing of the build tree, opens the sample
// portrait, plays a shipped demonstration from its own data folder to the
// end and saves what it shows: the portrait as it was.
TEST_F(PackageTest, TheInstalledProgramPlaysADemonstrationOnTheSamplePortrait) {
  fs::create_directories(Dir / "run");
  fs::permissions(Dir / "run", fs::perms::owner_all);
  testsupport::TXDesktop desktop(
      Dir / "desktop",
      {"PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"),
       "HOME=" + Dir.Path().string(), "XDG_CONFIG_HOME=" + (Dir / "config").string(),
       "XDG_RUNTIME_DIR=" + (Dir / "run").string(), "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8"});
  ASSERT_TRUE(desktop.Ready()) << desktop.Why();
  const fs::path demo = Installed("share/velora/Demo");
  const fs::path saved = Dir / "shown.png";
  const std::vector<std::string> argv = {Installed("bin/velora").string(),
                                         (demo / "portrait.jpg").string(),
                                         "--play",
                                         (demo / "Zoom.dsc").string(),
                                         "--exit-after-play",
                                         "--demo-speed",
                                         "6",
                                         "--save-after-play",
                                         saved.string()};
  const int log =
      open((Dir / "velora.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  TChild program(argv, &desktop.Environment(), log);
  close(log);
  ASSERT_TRUE(program.Started());
  const std::optional<int> status = program.Wait(180s);
  ASSERT_TRUE(status.has_value()) << "still running\n" << ReadText(Dir / "velora.log");
  ASSERT_EQ(testsupport::DescribeStatus(*status), "exit code 0") << ReadText(Dir / "velora.log");

  TVxImage portrait, shown;
  ASSERT_EQ(portrait.LoadFromFile(fs::path(VELORA_SOURCE_DIR) / "samples/portrait.jpg"),
            TVxImageStatus::Ok);
  ASSERT_EQ(shown.LoadFromFile(saved), TVxImageStatus::Ok);
  EXPECT_EQ(shown.Width(), portrait.Width());
  EXPECT_EQ(shown.Height(), portrait.Height());
}

}  // namespace
