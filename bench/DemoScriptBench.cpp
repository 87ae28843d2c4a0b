// What a script costs to read: a line of many arguments, and a short block
// repeated ten thousand times. The first grows in proportion to the line (the
// complexity figure says so); the second holds one pass of lines at a time
// (the counter "queued" is the most lines waiting at once).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "demo/VxDemoLanguage.h"
#include "demo/VxDemoLine.h"

namespace {

void BM_LongArgumentLine(benchmark::State &state) {
  std::string line = "Pause 600";
  for (int64_t i = 0; i < state.range(0); ++i) line += ", 1";
  for (auto _ : state) {
    std::optional<TVxDemoLine> parsed = ParseLine(line);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_LongArgumentLine)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity();

// 16 KB of script: 2,000 body lines around #DOFOR 1 10000.
void BM_RepeatedBlock(benchmark::State &state) {
  std::vector<std::string> script = {"#DOFOR 1 10000"};
  for (int i = 0; i < 2000; ++i) script.push_back("Pause #FOR");
  script.push_back("#OD");
  size_t queued = 0, lines = 0;
  for (auto _ : state) {
    TVxDemoLanguage language;
    language.Expand(script, 0);
    while (!language.IsEmpty()) {
      queued = std::max(queued, language.Queued().size());
      benchmark::DoNotOptimize(language.Pop());
      ++lines;
    }
  }
  state.counters["queued"] = static_cast<double>(queued);
  state.counters["lines"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepeatedBlock)->Unit(benchmark::kMillisecond);

// An item list of as many items as a loop may have, each range(0) bytes
// long (10,000 of 1,000 bytes: a 10 MB line). Each pass reads its own item
// only, so the time per byte stays the same however long the list.
void BM_LongItemList(benchmark::State &state) {
  std::string line = "#EACH 0 Pause";
  for (int i = 0; i < static_cast<int>(TVxDemoLanguage::MaxPasses); ++i)
    line += " " + std::string(static_cast<size_t>(state.range(0)), 'i');
  const std::vector<std::string> script = {line};
  for (auto _ : state) {
    TVxDemoLanguage language;
    language.Expand(script, 0);
    while (!language.IsEmpty()) benchmark::DoNotOptimize(language.Pop());
  }
  state.SetComplexityN(static_cast<int64_t>(line.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_LongItemList)
    ->RangeMultiplier(10)
    ->Range(1, 1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
