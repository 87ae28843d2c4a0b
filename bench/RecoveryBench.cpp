// A recovery copy of a 24 MP photograph with its original, as the program
// keeps one while the user works: the snapshot the window's thread takes a
// slice at a time (a slice is the only pause the user could feel), the compression and write the
// worker does, which is also what a logout waits for, and the read of a
// restore. The copies go to the temporary folder.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "GrainyPortrait.h"
#include "documents/VxRecoveryCopy.h"

namespace {

constexpr int32_t PhotoWidth = 6000, PhotoHeight = 4000;

struct TPhotos {
  TVxLTBitmap Image, Original;
  TPhotos() {
    LoadGrainyPortrait(Image, PhotoWidth, PhotoHeight);
    LoadGrainyPortrait(Original, PhotoWidth, PhotoHeight);
  }
};

const TPhotos &Photos() {
  static const TPhotos photos;
  return photos;
}

std::filesystem::path CopyPath() {
  return std::filesystem::temp_directory_path() /
         ("velora-bench-" + std::to_string(getpid()) + ".velora-recovery");
}

// The longest pause of the window's thread: one slice of the snapshot, into
// a block allocated for the snapshot (its pages are touched for the first
// time by the copy).
void BM_SnapshotSliceOnTheWindowThread(benchmark::State &state) {
  const TVxPixels &photo = *Photos().Image.Pixels();
  const int32_t rows = static_cast<int32_t>(RecoverySliceBytes / photo.Stride);
  for (auto _ : state) {
    state.PauseTiming();
    TVxPixelBuffer snapshot(photo.Format, photo.GetBounds());
    state.ResumeTiming();
    CopyPixelRows(snapshot, photo, {0, 0, photo.Width, rows});
    benchmark::DoNotOptimize(snapshot.Bits);
  }
}

// All the slices of the image and the original, one after the other.
void BM_WholeSnapshotInSlices(benchmark::State &state) {
  const TPhotos &photos = Photos();
  for (auto _ : state) {
    for (const TVxLTBitmap *bitmap : {&photos.Image, &photos.Original}) {
      const TVxPixels &photo = *bitmap->Pixels();
      TVxPixelBuffer snapshot(photo.Format, photo.GetBounds());
      const int32_t rows = static_cast<int32_t>(RecoverySliceBytes / photo.Stride);
      for (int32_t y = 0; y < photo.Height; y += rows)
        CopyPixelRows(snapshot, photo, {0, y, photo.Width, std::min(photo.Height, y + rows)});
      benchmark::DoNotOptimize(snapshot.Bits);
    }
  }
}

void BM_WriteOnTheWorker(benchmark::State &state) {
  const TPhotos &photos = Photos();
  const auto path = CopyPath();
  for (auto _ : state)
    if (WriteRecoveryCopy(path, {.DocumentPath = "/photos/portrait.jpg"}, *photos.Image.Pixels(),
                          photos.Original.Pixels()))
      state.SkipWithError("the copy was not written");
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::filesystem::remove(path);
}

void BM_ReadForARestore(benchmark::State &state) {
  const TPhotos &photos = Photos();
  const auto path = CopyPath();
  if (WriteRecoveryCopy(path, {}, *photos.Image.Pixels(), photos.Original.Pixels())) {
    state.SkipWithError("the copy was not written");
    return;
  }
  for (auto _ : state) {
    TVxRecoveryInfo info;
    TVxPixelBuffer image, original;
    std::string why;
    if (!ReadRecoveryCopy(path, info, image, original, why)) state.SkipWithError(why.c_str());
  }
  std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_SnapshotSliceOnTheWindowThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeSnapshotInSlices)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteOnTheWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadForARestore)->Unit(benchmark::kMillisecond)->UseRealTime();
