/*
 * Implements a minimal filter host for the plug-in tests. TPluginLibrary opens the shared library
 * with dlopen and looks up its entry point and property symbols. THost owns a patterned input
 * image and an output buffer preset to Untouched, and hands its filter record to the entry point.
 * The plug-in's advanceState callback carries no context, so Run records the host in CurrentHost
 * and AdvanceState forwards to that host's Advance, which points inData and outData into the two
 * buffers. CheckReturned afterwards compares Output with Image, and the free functions set SIGCHLD
 * handling, place the editor path and TMPDIR in a test folder, and list leftover exchange files.
 */
#include "PluginHost.h"

#include <dlfcn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace pluginhost {

namespace {

// The only route from the context-free advanceState callback to a host: set by Run and cleared by
// that host's destructor, so the last host to Run receives every callback.
THost *CurrentHost = nullptr;

bool IsEmpty(const VxFilterRect &r) { return r.right <= r.left || r.bottom <= r.top; }

bool Same(const VxFilterRect &a, const VxFilterRect &b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace

TPluginLibrary::TPluginLibrary(const std::filesystem::path &path) {
  Handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (Handle == nullptr) {
    FWhy = dlerror();
    return;
  }
  // A missing ENTRYPOINT leaves Entry null, so Loaded reports false while Handle stays open until
  // the destructor.
  Entry = reinterpret_cast<decltype(Entry)>(dlsym(Handle, "ENTRYPOINT"));
  if (Entry == nullptr) FWhy = "no ENTRYPOINT";
}

TPluginLibrary::~TPluginLibrary() {
  if (Handle != nullptr) dlclose(Handle);
}

std::vector<uint8_t> TPluginLibrary::Properties() const {
  if (Handle == nullptr) return {};
  const auto *bytes = static_cast<const uint8_t *>(dlsym(Handle, "VeloraPluginProperties"));
  const auto *size = static_cast<const uint32_t *>(dlsym(Handle, "VeloraPluginPropertiesSize"));
  if (bytes == nullptr || size == nullptr) return {};
  return {bytes, bytes + *size};
}

int16_t TPluginLibrary::Call(int16_t selector, void *record) {
  // Starts at a value the entry point must overwrite, so a call that never stores a result is
  // visible to the test.
  int16_t result = 12345;
  intptr_t data = 0;
  Entry(selector, record, &data, &result);
  return result;
}

THost::THost(int32_t width, int32_t height, int16_t planes, int32_t rowBytes,
             VxFilterRect selection)
    : Width(width), Height(height), RowBytes(rowBytes), Planes(planes) {
  Image.resize(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
  // The i / 251 term keeps bytes 256 apart from repeating: i = 251 gives 1758, stored as 222.
  for (size_t i = 0; i < Image.size(); ++i) Image[i] = static_cast<uint8_t>(i * 7 + i / 251);
  Output.assign(Image.size(), Untouched);
  Platform.hwnd = 0x1234;
  Record.planes = planes;
  Record.filterRect = selection;
  Record.imageMode = VxFilterModeRGB;
  Record.platformData = &Platform;
  Record.advanceState = &THost::AdvanceState;
  About.platformData = &Platform;
}

THost::~THost() {
  if (CurrentHost == this) CurrentHost = nullptr;
}

int16_t THost::Run(TPluginLibrary &library, int16_t selector) {
  CurrentHost = this;
  return library.Call(selector, selector == VxFilterSelectorAbout ? static_cast<void *>(&About)
                                                                  : static_cast<void *>(&Record));
}

// Returns -1 to the plug-in when no host is current.
int16_t THost::AdvanceState() { return CurrentHost != nullptr ? CurrentHost->Advance() : -1; }

size_t THost::Offset(int32_t x, int32_t y) const {
  return static_cast<size_t>(y) * static_cast<size_t>(RowBytes) +
         static_cast<size_t>(x) * static_cast<size_t>(Planes);
}

// A host hands out exactly what was asked for, and only whole planes of a
// rectangle inside its image.
int16_t THost::Advance() {
  // Both pointers are cleared first so a refused or empty request never leaves a pointer from an
  // earlier call.
  Record.inData = nullptr;
  Record.outData = nullptr;
  const auto inside = [&](const VxFilterRect &r) {
    return r.left >= 0 && r.top >= 0 && r.right <= Width && r.bottom <= Height;
  };
  if (!IsEmpty(Record.inRect)) {
    // Counted before the checks, so refused requests are counted too.
    ++InputRequests;
    if (RefuseInput || !inside(Record.inRect) || Record.inLoPlane != 0 ||
        Record.inHiPlane != Planes - 1)
      return -1;
    Record.inData = Image.data() + Offset(Record.inRect.left, Record.inRect.top);
    Record.inRowBytes = RowBytes;
  }
  if (!IsEmpty(Record.outRect)) {
    ++OutputRequests;
    // Output is granted only for exactly filterRect and all planes, e.g. outHiPlane 3 when Planes
    // is 4.
    if (RefuseOutput || !inside(Record.outRect) || !Same(Record.outRect, Record.filterRect) ||
        Record.outLoPlane != 0 || Record.outHiPlane != Planes - 1)
      return -1;
    // Offset(x, y) is y * RowBytes + x * Planes; for (100, 50), 640-byte rows and 4 planes that is
    // 32400.
    Record.outData = Output.data() + Offset(Record.outRect.left, Record.outRect.top);
    Record.outRowBytes = RowBytes;
  }
  return 0;
}

std::string THost::CheckReturned(int returned) const {
  int changed = 0;
  // An empty painted rectangle never contains a pixel, so every selected pixel must match Image
  // exactly.
  return CheckReturned(returned, {}, changed);
}

std::string THost::CheckReturnedPaintedIn(const VxFilterRect &painted, int &changed) const {
  return CheckReturned(3, painted, changed);
}

std::string THost::CheckReturned(int returned, const VxFilterRect &painted, int &changed) const {
  const VxFilterRect &s = Record.filterRect;
  const auto within = [](const VxFilterRect &r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  };
  // Walks the whole image, not just the selection, so a byte written outside the selection is
  // reported.
  changed = 0;
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) {
      const bool selected = within(s, x, y);
      if (selected && within(painted, x, y)) {
        const size_t at = Offset(x, y);
        changed += !std::equal(&Image[at], &Image[at] + returned, &Output[at]);
      }
      for (int32_t b = 0; b < Planes; ++b) {
        const size_t at = Offset(x, y) + static_cast<size_t>(b);
        // Bytes at or past returned, such as the fourth byte of a 4-plane pixel, must stay
        // Untouched even inside the selection.
        const bool copied = selected && b < returned;
        // Copied bytes inside painted may hold any value; they were already counted above.
        if (copied && within(painted, x, y)) continue;
        const uint8_t expected = copied ? Image[at] : Untouched;
        if (Output[at] != expected)
          return "byte " + std::to_string(b) + " of pixel (" + std::to_string(x) + ", " +
                 std::to_string(y) + ") is " + std::to_string(Output[at]) + ", not " +
                 std::to_string(expected);
      }
    }
  return {};
}

bool THost::OutputUntouched() const {
  return std::all_of(Output.begin(), Output.end(), [](uint8_t b) { return b == Untouched; });
}

}  // namespace pluginhost

namespace pluginhost {

TChildSignal::TChildSignal(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // SA_RESTART makes system calls interrupted by SIGCHLD resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGCHLD, &action, &Kept);
}

TChildSignal::~TChildSignal() { sigaction(SIGCHLD, &Kept, nullptr); }

// As hosts with children of their own do it: every ended child, whoever
// started it.
void ReapChildren(int) {
  // errno is kept because waitpid inside a handler could overwrite the value the interrupted code
  // is about to read.
  const int saved = errno;
  // waitpid(-1, WNOHANG) takes every ended child without blocking and discards its status, looping
  // until none is left.
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  errno = saved;
}

void InstallEditor(const std::filesystem::path &folder, const std::string &path) {
  const std::filesystem::path value =
      folder / "machine" / "SOFTWARE" / "Lumetra" / "Zored Azivuzu" / "Velora" / "default";
  std::filesystem::create_directories(value.parent_path());
  std::filesystem::create_directories(folder / "tmp");
  FILE *file = std::fopen(value.c_str(), "wb");
  if (file != nullptr) {
    std::fputs(path.c_str(), file);
    std::fclose(file);
  }
  // Both variables are read at library load and exchange-file creation, which is why this must run
  // before the library loads.
  setenv("VELORA_MACHINE_STORE", (folder / "machine").c_str(), 1);
  setenv("TMPDIR", (folder / "tmp").c_str(), 1);
}

std::vector<std::filesystem::path> ExchangeFilesLeft(const std::filesystem::path &folder) {
  std::vector<std::filesystem::path> left;
  std::error_code error;
  // The error_code overload turns a missing tmp folder into an empty list instead of an exception.
  for (const auto &entry : std::filesystem::directory_iterator(folder / "tmp", error))
    if (entry.path().filename().string().starts_with("PSPF")) left.push_back(entry.path());
  return left;
}

}  // namespace pluginhost
