// OpenCV's peer of the text tool's stretch: cv::resize of the same 420 x 74
// coverage mask to 2000 x 600 with nearest sampling, on one thread. Built
// only where OpenCV is installed; run it right after bench_text.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "TextBenchMask.h"

namespace {

void BM_OpenCvResizeNearest(benchmark::State &state) {
  cv::setNumThreads(1);
  std::vector<uint8_t> text = TextCoverage();
  const cv::Mat source(TextCoverageHeight, TextCoverageWidth, CV_8UC1, text.data());
  cv::Mat result;
  for (auto _ : state) {
    cv::resize(source, result, cv::Size(2000, 600), 0, 0, cv::INTER_NEAREST);
    benchmark::DoNotOptimize(result.data);
  }
}
BENCHMARK(BM_OpenCvResizeNearest)->Unit(benchmark::kMicrosecond);

}  // namespace
