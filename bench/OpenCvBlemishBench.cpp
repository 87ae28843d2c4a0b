// The search for a blemish's source next to OpenCV's normalised template
// matching (cv::matchTemplate, TM_CCOEFF_NORMED) of the spot's square over
// the same window, on one thread, on a 24 MP photograph with a size-40
// spot. Not the same computation: OpenCV correlates the whole square at
// every offset of the window, once; ours correlates the ring of the spot,
// under eight reflections, at the offsets of the ring only. It shows what a
// dense correlation of that window costs. Built only where OpenCV is
// installed; nothing else needs it.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "RetouchBenchImages.h"
#include "imaging/VxPixelMask.h"
#include "retouch/VxAreaCorrelator.h"
#include "retouch/VxBlemishSource.h"
#include "retouch/VxBrushMasks.h"

namespace {

constexpr int32_t Size = 40;
const TVxRect Target = Bounds(3000, 2000, Size, Size);

void BM_OursFullSearch(benchmark::State &state) {
  TVxPixelBuffer &photo = Photo24MP();
  TVxPixelBuffer image(PixelFormat24, Target);
  image.Assign(photo);
  TVxPixelMask brush;
  PowerProfile(brush, Size, 255, 160);
  TAreaCorrelator engine(Target, image, photo, 2);
  for (int32_t x = 0; x < Size; ++x)
    for (int32_t y = 0; y < Size; ++y)
      engine.SetDefect(Target.Left + x, Target.Top + y, *brush.ByteAt(x, y) != 0);
  engine.BuildAreas();
  engine.DropLongDefect(0.2);
  engine.ComputeBlendWeights();
  for (auto _ : state) {
    const TBlemishSource source = FindBlemishSource(engine);
    benchmark::DoNotOptimize(source.Origin);
  }
}
BENCHMARK(BM_OursFullSearch)->Unit(benchmark::kMillisecond);

void BM_OpenCvMatchTemplate(benchmark::State &state) {
  cv::setNumThreads(1);
  TVxPixelBuffer &photo = Photo24MP();
  const cv::Mat whole(photo.Height, photo.Width, CV_8UC3, photo.Bits,
                      static_cast<size_t>(photo.Stride));
  const int reach = 4 * Size;
  const cv::Mat window =
      whole(cv::Rect(Target.Left - reach, Target.Top - reach, 2 * reach + Size, 2 * reach + Size));
  const cv::Mat templ = whole(cv::Rect(Target.Left, Target.Top, Size, Size));
  cv::Mat scores;
  for (auto _ : state) {
    cv::matchTemplate(window, templ, scores, cv::TM_CCOEFF_NORMED);
    double best = 0;
    cv::Point where;
    cv::minMaxLoc(scores, nullptr, &best, nullptr, &where);
    benchmark::DoNotOptimize(where);
  }
}
BENCHMARK(BM_OpenCvMatchTemplate)->Unit(benchmark::kMillisecond);

}  // namespace
