// Whole-image geometry on a 24 MP photograph (6000 x 4000, 24-bit): the
// display bitmap's turns and mirrors beside a plain copy of the image; a
// resize to 3000 x 2000 as the resize tool makes it (the image and the
// original resampled, the undo step kept) beside the resampler alone for
// one image; and the memory a session of ten resizes and crops leaves
// resident, beside the history's budget plus the working images.
//
// The turns are measured as the bitmap does them: into a fresh block, whose
// pages the system has to hand out and zero (BM_MemcpyImageIntoFreshBlock
// pays the same); the mirrors work in place.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numbers>

#include "BenchMemory.h"
#include "ImageCopyBench.h"
#include "RetouchBenchImages.h"
#include "documents/VxCommandHistory.h"
#include "documents/VxEditModel.h"
#include "documents/VxHistoryStore.h"
#include "documents/VxImageOperation.h"
#include "imaging/VxBitmap.h"
#include "imaging/VxPixelTurns.h"
#include "imaging/VxResamplers.h"
#include "platform/PageAllocator.h"
#include "retouch/VxRotation3.h"

namespace {

constexpr int32_t PhotoWidth = 6000, PhotoHeight = 4000;

TVxLTBitmap &Photo() {
  static TVxLTBitmap photo;
  if (photo.Pixels() == nullptr) photo.AssignFromBuffer(Photo24MP());
  return photo;
}

size_t ImageBytes() { return size_t(StrideFor(PixelFormat24, PhotoWidth)) * PhotoHeight; }

void BM_MemcpyImage(benchmark::State &state) { CopyImageLoop(state, *Photo().Pixels()); }

void BM_MemcpyImageIntoFreshBlock(benchmark::State &state) {
  const TVxPixels &photo = *Photo().Pixels();
  for (auto _ : state) {
    void *block = platform::AllocatePages(ImageBytes());
    std::memcpy(block, photo.Bits, ImageBytes());
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
    platform::FreePages(block, ImageBytes());
  }
}

void Turn(benchmark::State &state, bool (TVxLTBitmap::*turn)()) {
  TVxLTBitmap &photo = Photo();
  for (auto _ : state) {
    (photo.*turn)();
    benchmark::DoNotOptimize(photo.Pixels()->Bits);
    benchmark::ClobberMemory();
  }
}

// The turn alone, for each instruction set, into a block whose pages are
// touched already: what the turn costs beside what the system charges for
// a fresh block.
void TurnIntoTouchedBlock(benchmark::State &state, TVectorCode code, bool left) {
  if (!VectorCodeAvailable(code)) {
    state.SkipWithError("this machine lacks the instruction set");
    return;
  }
  const TVxPixels &photo = *Photo().Pixels();
  TVxPixelBuffer turned(PixelFormat24, {0, 0, photo.Height, photo.Width});
  std::memset(turned.Bits, 0, size_t(turned.Stride) * size_t(turned.Height));
  for (auto _ : state) {
    QuarterTurnWith(code, turned, photo, left);
    benchmark::DoNotOptimize(turned.Bits);
    benchmark::ClobberMemory();
  }
}

void BM_TurnLeftIntoTouchedBlock_Portable(benchmark::State &state) {
  TurnIntoTouchedBlock(state, TVectorCode::Portable, true);
}
void BM_TurnLeftIntoTouchedBlock_Avx2(benchmark::State &state) {
  TurnIntoTouchedBlock(state, TVectorCode::Avx2, true);
}
void BM_TurnRightIntoTouchedBlock_Avx2(benchmark::State &state) {
  TurnIntoTouchedBlock(state, TVectorCode::Avx2, false);
}

void BM_RotateLeft(benchmark::State &state) { Turn(state, &TVxLTBitmap::RotateLeft); }
void BM_RotateRight(benchmark::State &state) { Turn(state, &TVxLTBitmap::RotateRight); }
void BM_FlipHorizontal(benchmark::State &state) { Turn(state, &TVxLTBitmap::FlipHorizontal); }
void BM_FlipVertical(benchmark::State &state) { Turn(state, &TVxLTBitmap::FlipVertical); }

// Lanczos for one image, into a block whose pages are touched already.
void BM_ResamplerAloneOneImage(benchmark::State &state) {
  const TVxPixels &photo = *Photo().Pixels();
  const TVxRect to{0, 0, PhotoWidth / 2, PhotoHeight / 2};
  TVxPixelBuffer result(PixelFormat24, to);
  std::memset(result.Bits, 0, size_t(result.Stride) * result.Height);
  for (auto _ : state) {
    Resample(result, to, to, TLanczosResampler(), photo.GetBounds(), photo);
    benchmark::DoNotOptimize(result.Bits);
    benchmark::ClobberMemory();
  }
}

// A document of the photograph whose original differs from the image (it
// was retouched), keeping its steps under a history budget of budget bytes.
struct TDocument {
  explicit TDocument(uint64_t budget) {
    Model.SetHistoryStore(TVxHistoryStore::Create({budget, TVxHistoryStore::DefaultSpillFolder()}));
    Model.Image.AssignFromBuffer(Photo24MP());
    Model.Original.AssignFromBuffer(Photo24MP());
    TVxPixels &image = *Model.ImagePixels();
    for (int32_t y = 0; y < image.Height; y += 2) {
      uint8_t *row = image.PixelAddress(0, y);
      for (int32_t i = 0; i < image.Width * 3; ++i) row[i] = static_cast<uint8_t>(row[i] / 2 + 60);
    }
    Model.UpdateBackup();
  }
  TVxCommandHistoryList History;
  TVxEditModel Model{History};
};

struct TTool : IVxEditOwner {
  void EndEdit() override {}
};

// The resize tool's operation: image and original resampled, the backup
// brought up to date, the step with the old image and original pushed.
// Each iteration's step is undone (untimed) for the next.
void BM_ResizeOperation(benchmark::State &state) {
  TDocument document(uint64_t(512) << 20);
  TTool tool;
  for (auto _ : state) {
    const TVxOperationResult result = PerformImageOperation(
        document.Model, &tool, TVxImageOperation::Resize(PhotoWidth / 2, PhotoHeight / 2));
    state.PauseTiming();
    if (result != TVxOperationResult::Done || !document.History.Undo()) {
      state.SkipWithError("the resize or its undo failed");
      break;
    }
    // The step's copies go now rather than when the next step is pushed.
    document.History.DiscardRedo();
    document.Model.HistoryStore().WaitUntilSettled();
    state.ResumeTiming();
  }
}

// Ten resizes and crops of the photograph, each a step, under a history
// budget of 256 MiB; then the worker settles. Reported: the growth of the
// resident set since before the document was made, the budget, the working
// images (image, original, backup) and what the history holds in memory and
// on disk.
void BM_MemoryAfterTenResizesAndCrops(benchmark::State &state) {
  constexpr uint64_t Budget = uint64_t(256) << 20;
  long growth = 0;
  uint64_t working = 0;
  TVxHistoryStore::TUsage usage;
  Photo24MP();  // the benchmark's own source, not the document's
  for (auto _ : state) {
    const long baseline = benchsupport::ResidentBytes();
    {
      TDocument document(Budget);
      TTool tool;
      for (int step = 0; step < 10; ++step) {
        const int32_t w = document.Model.Image.Width(), h = document.Model.Image.Height();
        const TVxImageOperation op =
            step % 2 ? TVxImageOperation::Crop({w / 40, h / 40, w - w / 40, h - h / 40})
                     : TVxImageOperation::Resize(w * 19 / 20, h * 19 / 20);
        if (PerformImageOperation(document.Model, &tool, op) != TVxOperationResult::Done) {
          state.SkipWithError("an operation failed");
          return;
        }
      }
      TVxHistoryStore &store = document.Model.HistoryStore();
      store.WaitUntilSettled();
      usage = store.Usage();
      growth = benchsupport::ResidentBytes() - baseline;
      const auto blockOf = [](const TVxPixels *pixels) {
        return pixels ? uint64_t(pixels->Stride) * uint64_t(pixels->Height) : 0;
      };
      working = blockOf(document.Model.ImagePixels()) + blockOf(document.Model.OriginalPixels()) +
                blockOf(&document.Model.Backup);
    }
  }
  constexpr double MiB = 1 << 20;
  state.counters["resident_growth_MiB"] = static_cast<double>(growth) / MiB;
  state.counters["budget_MiB"] = static_cast<double>(Budget) / MiB;
  state.counters["working_images_MiB"] = static_cast<double>(working) / MiB;
  state.counters["history_memory_MiB"] = static_cast<double>(usage.MemoryBytes) / MiB;
  state.counters["history_spilled_MiB"] = static_cast<double>(usage.SpilledBytes) / MiB;
  state.counters["within_budget_plus_working"] =
      static_cast<uint64_t>(std::max(growth, 0L)) <= Budget + working ? 1 : 0;
}

// The straightening tool's renderings of the photograph turned by 5 degrees
// into the enlarged canvas (two bands of columns where there are two cores),
// into a canvas reused between iterations: the quick preview after each
// drawn line, and the finishing with Hermite.
void Straighten(benchmark::State &state, int32_t filter) {
  const TVxPixels &photo = *Photo().Pixels();
  const TVxRotation3Geometry g =
      Rotation3Geometry(photo.Width, photo.Height, 5 * std::numbers::pi_v<long double> / 180);
  TVxPixelBuffer canvas(PixelFormat24, {0, 0, g.NewWidth, g.NewHeight});
  for (auto _ : state) {
    RenderRotation3(photo, g, filter, canvas.GetBounds(), canvas);
    benchmark::DoNotOptimize(canvas.Bits);
    benchmark::ClobberMemory();
  }
}

void BM_StraightenPreviewNearest(benchmark::State &state) {
  Straighten(state, RadialFilterNearest);
}
void BM_StraightenFinishingHermite(benchmark::State &state) {
  Straighten(state, RadialFilterHermite);
}

}  // namespace

BENCHMARK(BM_StraightenPreviewNearest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StraightenFinishingHermite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyImageIntoFreshBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnLeftIntoTouchedBlock_Portable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnLeftIntoTouchedBlock_Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnRightIntoTouchedBlock_Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateLeft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateRight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipHorizontal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipVertical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResamplerAloneOneImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeOperation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryAfterTenResizesAndCrops)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
