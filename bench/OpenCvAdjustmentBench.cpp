// OpenCV's peers of the lighting engines on the same 24 MP photograph
// (6000 x 4000, 24-bit): cv::LUT with one table per channel, and the
// round trip through HSV that a saturation change takes there, on one
// thread and on two; a copy of the image as the yardstick. Built only where
// OpenCV is installed; run it right after bench_adjustment.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "ImageCopyBench.h"
#include "RetouchBenchImages.h"

namespace {

cv::Mat PhotoMat() {
  TVxPixelBuffer &photo = Photo24MP();
  return cv::Mat(photo.Height, photo.Width, CV_8UC3, photo.Bits, static_cast<size_t>(photo.Stride));
}

void BM_MemcpyImage(benchmark::State &state) { CopyImageLoop(state, Photo24MP()); }

void BM_OpenCvLut(benchmark::State &state) {
  cv::setNumThreads(static_cast<int>(state.range(0)));
  const cv::Mat source = PhotoMat();
  cv::Mat table(1, 256, CV_8UC3);
  for (int i = 0; i < 256; ++i)
    table.at<cv::Vec3b>(0, i) = cv::Vec3b(static_cast<uchar>(255 - i), static_cast<uchar>(i / 2),
                                          static_cast<uchar>((i * i) >> 8));
  cv::Mat result;
  cv::LUT(source, table, result);
  for (auto _ : state) {
    cv::LUT(source, table, result);
    benchmark::DoNotOptimize(result.data);
    benchmark::ClobberMemory();
  }
}

void BM_OpenCvHsvRoundTrip(benchmark::State &state) {
  cv::setNumThreads(static_cast<int>(state.range(0)));
  const cv::Mat source = PhotoMat();
  cv::Mat hsv, result;
  for (auto _ : state) {
    cv::cvtColor(source, hsv, cv::COLOR_BGR2HSV);
    cv::cvtColor(hsv, result, cv::COLOR_HSV2BGR);
    benchmark::DoNotOptimize(result.data);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_MemcpyImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvLut)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvHsvRoundTrip)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
