#include "support/CupsTestServer.h"

#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/TestSupport.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

void Write(const fs::path &path, const std::string &text) { std::ofstream(path) << text; }

std::string Read(const fs::path &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TCupsTestServer::TCupsTestServer(const fs::path &root) : Root(root) {
  for (const char *folder :
       {"conf/ppd", "bin/filter", "bin/daemon", "spool", "cache", "state", "log", "tmp", "out"})
    fs::create_directories(Root / folder);
  // Run as root, the scheduler starts its filters as the user "lp", which
  // must pass through the test's folder (made private by its creator) to
  // reach the filter and the spooled job. Nothing in it is secret.
  fs::permissions(Root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);

  const std::string folder = Root.string();
  Write(Root / "conf" / "cupsd.conf",
        "Listen " + folder +
            "/cups.sock\n"
            "Browsing No\n"
            "WebInterface No\n"
            // Debug: the log names each job's title and every filter it runs.
            "LogLevel debug\n"
            "DefaultAuthType None\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  std::string files = "ServerRoot " + folder + "/conf\n" +    //
                      "ServerBin " + folder + "/bin\n" +      // our filter, nobody else's
                      "RequestRoot " + folder + "/spool\n" +  //
                      "CacheDir " + folder + "/cache\n" +     //
                      "StateDir " + folder + "/state\n" +     //
                      "TempDir " + folder + "/tmp\n" +        //
                      "Printcap " + folder + "/printcap\n" +  //
                      "AccessLog " + folder + "/log/access_log\n" + "ErrorLog " + folder +
                      "/log/error_log\n" + "PageLog " + folder + "/log/page_log\n" +
                      // A queue may only write to a file when this allows it.
                      "FileDevice Yes\n";
  // Run by another user, the scheduler cannot change to "lp" nor to the
  // administrators' group: it runs its filters as that user and takes the
  // user's own group as the administrators'. As root it keeps its defaults
  // (it never runs filters as root).
  if (const uid_t uid = getuid(); uid != 0) {
    const passwd *user = getpwuid(uid);
    const group *own = getgrgid(getgid());
    if (user) files += std::string("User ") + user->pw_name + "\n";
    if (own) files += std::string("Group ") + own->gr_name + "\nSystemGroup " + own->gr_name + "\n";
  }
  Write(Root / "conf" / "cups-files.conf", files);

  // The scheduler starts every filter through its helper, which it looks
  // for beside its filters.
  fs::create_symlink("/usr/lib/cups/daemon/cups-exec", Root / "bin" / "daemon" / "cups-exec");
  const fs::path filter = Root / "bin" / "filter" / "velora-copy";
  Write(filter, "#!/bin/sh\n# The job's PDF as it came.\nexec cat \"${6:--}\"\n");
  fs::permissions(filter, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  fs::copy_file(DataPath("services/VeloraTestPdf.ppd"), Root / "conf" / "ppd" / "Pdf.ppd");
  Write(Root / "conf" / "printers.conf",
        "<DefaultPrinter Pdf>\n"
        "Info Velora test PDF\n"
        "DeviceURI file://" +
            Output().string() +
            "\n"
            "State Idle\n"
            "Accepting Yes\n"
            "Shared No\n"
            "</DefaultPrinter>\n");
  setenv("CUPS_SERVER", (Root / "cups.sock").c_str(), 1);
}

bool TCupsTestServer::Start(std::string &why) {
  if (Daemon.Running()) return true;
  fs::remove(Root / "cups.sock");
  // Ended with the test even when the test itself is killed or crashes, so
  // that no scheduler outlives it.
  Daemon = TChild(
      {"/usr/bin/setpriv", "--pdeathsig", "KILL", "--", "/usr/sbin/cupsd", "-f", "-c",
       (Root / "conf" / "cupsd.conf").string(), "-s", (Root / "conf" / "cups-files.conf").string()},
      nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!Daemon.Running()) {
      why = "cupsd ended: " + Log();
      return false;
    }
    if (Log().find("Listening to " + (Root / "cups.sock").string()) != std::string::npos &&
        fs::exists(Root / "cups.sock"))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  why = "cupsd does not listen: " + Log();
  return false;
}

void TCupsTestServer::Stop() {
  Daemon.Kill();
  Daemon.Wait(std::chrono::seconds(10));
}

std::string TCupsTestServer::Log() const { return Read(Root / "log" / "error_log"); }

bool TCupsTestServer::WaitForJob(int id, std::string &why) const {
  const std::string job = "[Job " + std::to_string(id) + "] ";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string log = Log();
    if (log.find(job + "Job completed.") != std::string::npos) return true;
    for (const char *end : {"Job stopped", "Job aborted", "Job canceled"}) {
      if (log.find(job + end) != std::string::npos) {
        why = log;
        return false;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  why = "job " + std::to_string(id) + " did not end: " + Log();
  return false;
}

std::string TCupsTestServer::JobTitle(int id) const {
  const std::string key = "[Job " + std::to_string(id) + "] argv[3]=\"";
  const std::string log = Log();
  const size_t at = log.find(key);
  if (at == std::string::npos) return {};
  const size_t start = at + key.size();
  return log.substr(start, log.find("\"\n", start) - start);
}

}  // namespace testsupport
