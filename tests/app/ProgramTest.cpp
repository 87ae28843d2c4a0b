// Starts the built program as a user or a script would and ends it as a
// session logout does.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imaging/VxPixels.h"
#include "platform/NamedMutex.h"
#include "platform/WindowPlacement.h"
#include "plugin/ExchangeFile.h"
#include "settings/VxSDF.h"
#include "settings/VxStream.h"
#include "support/TestSupport.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr TVxGUID MainWindowSection =
    TVxGUID::FromLiteral("{7AF6D7FF-618B-41D9-882E-419D500DF28B}");

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Dir / "run");
    setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (Dir / "run").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  // Starts the program with arguments; its standard error goes to ErrorLog().
  pid_t Start(const std::vector<std::string> &arguments = {},
              const std::string &program = VELORA_PROGRAM) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ErrorLog().c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // How the program ended, or nothing when it still runs after timeout (it
  // is then killed).
  static std::optional<int> Wait(pid_t pid, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return std::nullopt;
      }
      std::this_thread::sleep_for(20ms);
    }
    return status;
  }

  // Starts the program, waits until it is up, sends `signal` and returns its
  // exit status.
  int RunUntilSignal(int signal) {
    const pid_t pid = Start();
    // The program holds its name once it takes termination requests.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!platform::NamedMutex::IsHeldByAnyone("VeloraMutexName")) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return status;
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program did not come up";
        return status;
      }
      std::this_thread::sleep_for(20ms);
    }
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  std::string Said() const {
    std::ifstream in(ErrorLog());
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path ConfigFile() const { return Dir / "config/velora/velora.cfg"; }
  fs::path ErrorLog() const { return Dir / "stderr.txt"; }

  fs::path WriteScript(const std::string &lines) const {
    const fs::path path = Dir / "test.dsc";
    std::ofstream(path, std::ios::binary) << "[Info]\nTitle=Test\n[Script]\n" << lines << "\n";
    return path;
  }

  testsupport::TempDir Dir;
};

TEST_F(ProgramTest, TerminationWritesTheConfigurationAndTheNextRunKeepsIt) {
  int status = RunUntilSignal(SIGTERM);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(fs::is_regular_file(ConfigFile()));
  {
    TVxSDFReader reader(TVxFileStream::Open(ConfigFile(), TVxFileMode::Read));
    ASSERT_TRUE(reader.OpenSection(1, MainWindowSection));
    uint8_t placement[44];
    EXPECT_TRUE(reader.ReadBinary(2, placement, sizeof placement));
    EXPECT_TRUE(platform::WindowPlacement::FromBytes(placement, sizeof placement));
  }

  // German and a placement of our own, then Ctrl+C: both come back.
  platform::WindowPlacement placement;
  placement.Left = 40;
  placement.Top = 30;
  placement.Right = 640;
  placement.Bottom = 480;
  {
    auto stream = TVxFileStream::Open(ConfigFile(), TVxFileMode::Create);
    ASSERT_TRUE(stream);
    TVxSDFWriter writer(std::move(stream));
    writer.BeginSection(1, MainWindowSection);
    writer.WriteInteger(1, 1031);
    const auto bytes = placement.ToBytes();
    writer.WriteBinary(2, bytes.data(), 44);
    writer.EndNode();
  }
  status = RunUntilSignal(SIGINT);
  ASSERT_TRUE(WIFEXITED(status));
  TVxSDFReader reader(TVxFileStream::Open(ConfigFile(), TVxFileMode::Read));
  ASSERT_TRUE(reader.OpenSection(1, MainWindowSection));
  int32_t language = 0;
  EXPECT_TRUE(reader.ReadInteger(1, language));
  EXPECT_EQ(language, 1031);
  uint8_t bytes[44];
  ASSERT_TRUE(reader.ReadBinary(2, bytes, sizeof bytes));
  const auto kept = platform::WindowPlacement::FromBytes(bytes, sizeof bytes);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Left, 40);
  EXPECT_EQ(kept->Top, 30);
  EXPECT_EQ(kept->Right, 640);
  EXPECT_EQ(kept->Bottom, 480);
}

// Whether a thread of the process carries the name.
bool HasThread(pid_t pid, const std::string &name) {
  std::error_code error;
  for (const fs::directory_entry &task :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm == name) return true;
  }
  return false;
}

// A script line of a million arguments is read while a session logout asks
// the program to end: it ends as it always does, settings written.
TEST_F(ProgramTest, TerminationEndsTheProgramWhileItReadsALongScriptLine) {
  std::string line = "Pause 600";
  line.reserve(3000000);
  for (int i = 0; i < 1000000; ++i) line += ", 1";
  const pid_t pid = Start({"--play", WriteScript(line).string()});
  // The playback's ticks begin right before the first line is read.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!HasThread(pid, "DemoTicks") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  kill(pid, SIGTERM);
  const std::optional<int> status = Wait(pid, 60s);
  ASSERT_TRUE(status) << "SIGTERM did not end the program";
  ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_TRUE(fs::is_regular_file(ConfigFile()));
}

// A run that ends the program by itself never waits for a person, not even
// for a photo or an exchange file that cannot be opened at start-up; it says
// why the file was not opened.
TEST_F(ProgramTest, AnUnattendedRunEndsWithAFailureWhenItsPhotoCannotBeOpened) {
  const fs::path photo = Dir / "broken.jpg";
  std::ofstream(photo, std::ios::binary) << "not a photograph";
  const fs::path exchange = Dir / "broken.pspf";
  ASSERT_TRUE(WriteExchangeFile(exchange.string(), TVxPixelBuffer(PixelFormat24, {0, 0, 64, 48})));
  const fs::path large = Dir / "large.pspf";
  fs::copy_file(exchange, large);
  fs::resize_file(exchange, fs::file_size(exchange) / 2);
  {  // 20000 x 20000: beyond the limit of every image, however long the file
    std::fstream patch(large, std::ios::binary | std::ios::in | std::ios::out);
    uint8_t sizes[12];
    WriteExchangeInt(sizes, 20000);
    WriteExchangeInt(sizes + 4, 20000);
    WriteExchangeInt(sizes + 8, 60000);
    patch.seekp(20);
    patch.write(reinterpret_cast<const char *>(sizes), sizeof sizes);
  }
  fs::resize_file(large, ExchangePixelOffset + 20000ull * 60000);  // sparse: the rows fit
  // A JPEG of a few kilobytes that claims 16384 x 16384 pixels.
  std::vector<uint8_t> claiming;
  {
    std::ifstream in(testsupport::SamplePath("portrait.jpg"), std::ios::binary);
    claiming.assign(std::istreambuf_iterator<char>(in), {});
    claiming.resize(4000);
    for (size_t i = 2; i + 9 < claiming.size(); ++i)
      if (claiming[i] == 0xFF && (claiming[i + 1] == 0xC0 || claiming[i + 1] == 0xC2)) {
        claiming[i + 5] = claiming[i + 7] = 0x40;
        claiming[i + 6] = claiming[i + 8] = 0x00;
        break;
      }
  }
  const fs::path claims = Dir / "claims.jpg";
  std::ofstream(claims, std::ios::binary)
      .write(reinterpret_cast<const char *>(claiming.data()),
             static_cast<std::streamsize>(claiming.size()));
  fs::create_directory(Dir / "folder.jpg");
  ASSERT_EQ(mkfifo((Dir / "pipe.jpg").c_str(), 0600), 0);
  const fs::path unreadable = Dir / "unreadable.jpg";
  fs::copy_file(testsupport::SamplePath("portrait.jpg"), unreadable);
  fs::permissions(unreadable, fs::perms::none);

  struct TCase {
    fs::path File;
    std::string Why;
  };
  std::vector<TCase> cases = {
      {photo, "it is not an image in a format this program reads (JPEG, TIFF, PNG or BMP)"},
      {exchange, "the file is damaged"},
      {large, "the image is too large"},
      {claims, "the file is damaged"},
      {Dir / "folder.jpg", "it is a folder"},
      {Dir / "pipe.jpg", "it is not a file but a pipe or a device"},
      {Dir / "missing.jpg", "it does not exist"},
  };
  // Root reads whatever the permissions say.
  if (geteuid() != 0) cases.push_back({unreadable, "you have no permission to read it"});
  const fs::path script = WriteScript("Pause 0.1");
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.File);
    const std::optional<int> status =
        Wait(Start({"--play", script.string(), c.File.string(), "--exit-after-play"}), 60s);
    ASSERT_TRUE(status) << "the program waits";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    std::ifstream in(ErrorLog());
    const std::string said{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(said.find("The file " + c.File.string() + " cannot be opened: " + c.Why),
              std::string::npos)
        << said;
  }
}

// A photo named on the command line opens as it is named, whatever bytes
// its name holds; one that is damaged opens with what could be read, and the
// run says so.
TEST_F(ProgramTest, APhotoOnTheCommandLineOpensByItsBytesAndADamagedOneSaysSo) {
  const fs::path sample = testsupport::SamplePath("portrait.jpg");
  const fs::path latin1 = Dir / "caf\xE9 \xFF.jpg";  // not UTF-8
  fs::copy_file(sample, latin1);
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(sample, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  bytes.resize(bytes.size() / 2);
  bytes.push_back(0xFF);  // still ends with the end-of-image marker
  bytes.push_back(0xD9);
  const fs::path cut = Dir / "cut.jpg";
  std::ofstream(cut, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const fs::path script = WriteScript("Pause 0.1");
  for (const auto &[file, said] : {std::pair{latin1, std::string()},
                                   std::pair{cut, "The file " + cut.string() + " is damaged: "}}) {
    SCOPED_TRACE(file);
    const fs::path out = Dir / "out.png";
    fs::remove(out);
    const std::optional<int> status =
        Wait(Start({"--play", script.string(), file.string(), "--exit-after-play",
                    "--save-after-play", out.string()}),
             60s);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    std::ifstream in(ErrorLog());
    const std::string log{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(log.find("cannot be opened"), std::string::npos) << log;
    EXPECT_NE(log.find(said), std::string::npos) << log;
    // The photo was there to be saved.
    EXPECT_TRUE(fs::is_regular_file(out));
  }
}

// A program whose language files are all unusable would show a window of
// blank menus and buttons: it names the folders and the files instead and
// ends with status 1. With one usable file it starts, naming the others.
TEST_F(ProgramTest, WithoutAUsableLanguageFileTheProgramSaysWhyAndEnds) {
  const fs::path bin = Dir / "bin";
  fs::create_directories(bin / "Languages");
  fs::copy_file(VELORA_PROGRAM, bin / "velora");
  const std::string program = (bin / "velora").string();
  const fs::path script = WriteScript("Pause 0.1");
  const std::vector<std::string> arguments = {"--play", script.string(), "--exit-after-play"};

  std::optional<int> status = Wait(Start(arguments, program), 60s);
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  std::string said = Said();
  EXPECT_NE(said.find("no usable language file"), std::string::npos) << said;
  EXPECT_NE(said.find((bin / "Languages").string()), std::string::npos) << said;

  std::ofstream(bin / "Languages/English.ini", std::ios::binary)
      << std::string("\xFF\xFE[\0L\0", 6);  // UTF-16
  status = Wait(Start(arguments, program), 60s);
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  said = Said();
  EXPECT_NE(said.find("Rejected " + (bin / "Languages/English.ini").string() + ": it is UTF-16"),
            std::string::npos)
      << said;

  fs::copy_file(fs::path(VELORA_PROGRAM).parent_path() / "Languages/Deutsch.ini",
                bin / "Languages/Deutsch.ini");
  status = Wait(Start(arguments, program), 60s);
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  said = Said();
  EXPECT_NE(said.find("the language file " + (bin / "Languages/English.ini").string() +
                      " is not used: it is UTF-16"),
            std::string::npos)
      << said;
}

}  // namespace
