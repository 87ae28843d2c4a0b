// The display bitmap's quarter turns and mirrors next to OpenCV's cv::rotate
// and cv::flip on the same 24 MP photograph (6000 x 4000, 24-bit), in one
// run, with a copy of the image as the yardstick. Built only where OpenCV
// is installed; nothing else needs it. OpenCV runs on one thread, as ours
// does. Its results go into a matrix that is reused from one iteration to
// the next (pages already touched); our turns take a fresh block each time,
// as the bitmap must, and our mirrors work in place.

#include <benchmark/benchmark.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "ImageCopyBench.h"
#include "RetouchBenchImages.h"
#include "imaging/VxBitmap.h"

namespace {

TVxLTBitmap &Photo() {
  static TVxLTBitmap photo;
  if (photo.Pixels() == nullptr) photo.AssignFromBuffer(Photo24MP());
  return photo;
}

cv::Mat PhotoMat() {
  const TVxPixels &photo = *Photo().Pixels();
  return cv::Mat(photo.Height, photo.Width, CV_8UC3, photo.Bits, static_cast<size_t>(photo.Stride));
}

void BM_MemcpyImage(benchmark::State &state) { CopyImageLoop(state, *Photo().Pixels()); }

void Ours(benchmark::State &state, bool (TVxLTBitmap::*operation)()) {
  TVxLTBitmap &photo = Photo();
  for (auto _ : state) {
    (photo.*operation)();
    benchmark::DoNotOptimize(photo.Pixels()->Bits);
    benchmark::ClobberMemory();
  }
}

void BM_OurRotateLeft(benchmark::State &state) { Ours(state, &TVxLTBitmap::RotateLeft); }
void BM_OurRotateRight(benchmark::State &state) { Ours(state, &TVxLTBitmap::RotateRight); }
void BM_OurFlipHorizontal(benchmark::State &state) { Ours(state, &TVxLTBitmap::FlipHorizontal); }
void BM_OurFlipVertical(benchmark::State &state) { Ours(state, &TVxLTBitmap::FlipVertical); }

template <class F>
void OpenCv(benchmark::State &state, F &&operation) {
  cv::setNumThreads(1);
  const cv::Mat source = PhotoMat();
  cv::Mat result;
  operation(source, result);
  for (auto _ : state) {
    operation(source, result);
    benchmark::DoNotOptimize(result.data);
    benchmark::ClobberMemory();
  }
}

void BM_OpenCvRotateLeft(benchmark::State &state) {
  OpenCv(state,
         [](const cv::Mat &s, cv::Mat &d) { cv::rotate(s, d, cv::ROTATE_90_COUNTERCLOCKWISE); });
}
void BM_OpenCvRotateRight(benchmark::State &state) {
  OpenCv(state, [](const cv::Mat &s, cv::Mat &d) { cv::rotate(s, d, cv::ROTATE_90_CLOCKWISE); });
}
void BM_OpenCvFlipHorizontal(benchmark::State &state) {
  OpenCv(state, [](const cv::Mat &s, cv::Mat &d) { cv::flip(s, d, 1); });
}
void BM_OpenCvFlipVertical(benchmark::State &state) {
  OpenCv(state, [](const cv::Mat &s, cv::Mat &d) { cv::flip(s, d, 0); });
}

// The peer of the straightening tool's finishing: the photograph turned by
// 5 degrees about its centre into the enlarged canvas (corners white),
// bicubic, on one thread and on two.
void BM_OpenCvWarpAffineBicubic(benchmark::State &state) {
  cv::setNumThreads(static_cast<int>(state.range(0)));
  const cv::Mat source = PhotoMat();
  const double angle = 5.0, rad = angle * CV_PI / 180;
  const cv::Size size(
      static_cast<int>(std::lround(source.cols * std::cos(rad) + source.rows * std::sin(rad))),
      static_cast<int>(std::lround(source.cols * std::sin(rad) + source.rows * std::cos(rad))));
  cv::Mat m = cv::getRotationMatrix2D(
      cv::Point2f((source.cols - 1) / 2.0f, (source.rows - 1) / 2.0f), angle, 1.0);
  m.at<double>(0, 2) += (size.width - source.cols) / 2.0;
  m.at<double>(1, 2) += (size.height - source.rows) / 2.0;
  cv::Mat result;
  for (auto _ : state) {
    cv::warpAffine(source, result, m, size, cv::INTER_CUBIC, cv::BORDER_CONSTANT,
                   cv::Scalar(255, 255, 255));
    benchmark::DoNotOptimize(result.data);
    benchmark::ClobberMemory();
  }
  cv::setNumThreads(1);
}

}  // namespace

BENCHMARK(BM_OpenCvWarpAffineBicubic)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurRotateLeft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvRotateLeft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurRotateRight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvRotateRight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurFlipHorizontal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvFlipHorizontal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurFlipVertical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvFlipVertical)->Unit(benchmark::kMillisecond);
