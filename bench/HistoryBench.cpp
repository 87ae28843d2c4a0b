// A long session of whole-image steps on a 24 MP photograph under a 512 MiB
// history budget: 50 steps, each changing every pixel, committed through the
// edit model, then all of them undone and redone. Reported: how long a
// commit, an undo and a redo take (most undos bring a spilled step back, and
// so do the redos of steps spilled again meanwhile), the history's memory at
// its highest (its own count, and the growth of the process's resident set),
// and whether undoing everything gave back the photograph bit for bit.
//
// The argument is a pause after each step, undo and redo in milliseconds:
// 0 is a burst no user makes, in which commits and undos wait for the worker
// whenever the budget would otherwise be passed; 1000 is a brisk user. -1
// lets the worker finish before each commit and each undo (untimed), which
// gives the cost of a commit and of undoing a spilled step by themselves,
// as a user sees them when the worker keeps up.
//
// Spills go to the program's own spill folder (the user's cache), as in use.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "BenchMemory.h"
#include "GrainyPortrait.h"
#include "documents/VxCommandHistory.h"
#include "documents/VxEditModel.h"
#include "documents/VxHistoryStore.h"

namespace {

constexpr int32_t PhotoWidth = 6000, PhotoHeight = 4000, Steps = 50;
constexpr uint64_t Budget = uint64_t(512) << 20;

using TClock = std::chrono::steady_clock;

double Milliseconds(TClock::time_point since) {
  return std::chrono::duration<double, std::milli>(TClock::now() - since).count();
}

void LoadPhoto(TVxLTBitmap &image) { LoadGrainyPortrait(image, PhotoWidth, PhotoHeight); }

// A lighting step: every byte moves, the picture stays a photograph.
void Lighten(TVxPixels &pixels, int step) {
  const int delta = step % 2 ? 3 : -2;
  for (int32_t y = 0; y < pixels.Height; ++y) {
    uint8_t *row = pixels.PixelAddress(0, y);
    for (int32_t i = 0; i < pixels.Width * 3; ++i)
      row[i] = static_cast<uint8_t>(std::clamp(row[i] + delta, 1, 254));
  }
}

struct TLightingTool : IVxEditOwner {
  explicit TLightingTool(TVxEditModel &model) : Model(model) {}
  void EndEdit() override { Model.CommitChanges(this); }
  TVxEditModel &Model;
};

// The longest and the mean time of one kind of action: on the clock, and
// in the calling thread's own processor time, which on a shared machine
// leaves out the time the thread waited for a processor (and the time it
// waited for the worker).
struct TTimes {
  double WallMax = 0, WallSum = 0, CpuMax = 0, CpuSum = 0;

  template <class F>
  bool Measure(F &&action) {
    const auto start = TClock::now();
    const double cpuStart = ThreadCpuMilliseconds();
    const bool done = action();
    const double cpu = ThreadCpuMilliseconds() - cpuStart, wall = Milliseconds(start);
    WallMax = std::max(WallMax, wall);
    WallSum += wall;
    CpuMax = std::max(CpuMax, cpu);
    CpuSum += cpu;
    return done;
  }
  void Report(benchmark::State &state, const std::string &name) const {
    state.counters[name + "_ms_max"] = WallMax;
    state.counters[name + "_ms_mean"] = WallSum / Steps;
    state.counters[name + "_cpu_ms_max"] = CpuMax;
    state.counters[name + "_cpu_ms_mean"] = CpuSum / Steps;
  }

  static double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  }
};

void WholeImageSession(benchmark::State &state) {
  const bool settle = state.range(0) < 0;
  const auto pause = std::chrono::milliseconds(std::max<int64_t>(state.range(0), 0));
  TTimes commits, undos, redos;
  long residentGrowth = 0;
  uint64_t historyPeak = 0;
  int32_t spilled = 0;
  bool exact = false;
  for (auto _ : state) {
    TVxCommandHistoryList history;
    TVxEditModel model(history);
    TVxHistoryStore::TOptions options{Budget, TVxHistoryStore::DefaultSpillFolder()};
    model.SetHistoryStore(TVxHistoryStore::Create(options));
    TVxHistoryStore &store = model.HistoryStore();
    LoadPhoto(model.Image);
    model.UpdateBackup();
    TVxPixelBuffer photo;
    model.Image.CopyToBuffer(photo);
    TLightingTool tool(model);
    const long baseline = benchsupport::ResidentBytes();
    const auto sample = [&] {
      residentGrowth = std::max(residentGrowth, benchsupport::ResidentBytes() - baseline);
      historyPeak = std::max(historyPeak, store.Usage().MemoryBytes);
      spilled = std::max(spilled, store.Usage().Spilled);
    };
    // Times one action, then pauses as the user would.
    const auto act = [&](TTimes &times, auto &&action) {
      if (settle) store.WaitUntilSettled();
      const bool done = times.Measure(action);
      sample();
      std::this_thread::sleep_for(pause);
      sample();
      return done;
    };
    for (int step = 0; step < Steps; ++step) {
      model.BeginEdit(&tool);
      Lighten(*model.ImagePixels(), step);
      model.AddChangedRect(model.WorkingArea(), true);
      act(commits, [&] {
        model.EndEdit(true);
        return true;
      });
    }
    while (history.CanUndo() && act(undos, [&] { return history.Undo(); })) {
    }
    const TVxPixels &image = *model.ImagePixels();
    exact = !history.CanUndo();
    for (int32_t y = 0; exact && y < PhotoHeight; ++y)
      exact = std::memcmp(image.PixelAddress(0, y), photo.PixelAddress(0, y), PhotoWidth * 3) == 0;
    while (history.CanRedo() && act(redos, [&] { return history.Redo(); })) {
    }
  }
  commits.Report(state, "commit");
  undos.Report(state, "undo");
  redos.Report(state, "redo");
  state.counters["history_MiB_peak"] = static_cast<double>(historyPeak) / (1 << 20);
  state.counters["resident_growth_MiB_peak"] = static_cast<double>(residentGrowth) / (1 << 20);
  state.counters["steps_spilled_peak"] = spilled;
  state.counters["undo_all_exact"] = exact ? 1 : 0;
}

BENCHMARK(WholeImageSession)
    ->Arg(-1)
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
