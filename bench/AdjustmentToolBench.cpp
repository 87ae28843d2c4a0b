// One slider move of the lighting tool on the reduced image it adjusts
// (1024 x 1024, shown 1:1 in a 1920x1080 window): from the idle pass that
// finds the new strength to the repaint request of the image, through the
// tool, the edit protocol and the view. bench_adjustment measures the
// engines alone.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "QtBenchMain.h"
#include "RetouchBenchImages.h"
#include "documents/VxGraphicsDocument.h"
#include "tools/VxAdjustmentTool.h"
#include "views/VxGraphicsView.h"

namespace {

struct TScene {
  TScene() : Document(nullptr) {
    TVxPixelBuffer photo;
    FillPortraitLike(photo, 1024, 1024);
    Document.RestoreFromBuffers(photo, &photo);
    View = std::make_unique<TVxGraphicsView>(&Document);
    View->resize(1920, 1080);
    View->DocumentView()->UpdateBounds();
    View->DocumentView()->SetVisible(true);
    View->SetZoom(1, 1);
    View->show();
    QApplication::processEvents();
    Tool = std::make_unique<TVxAdjustmentTool>(nullptr);
    Tool->BeginEdit(View.get());
    Tool->Started = true;
  }
  ~TScene() { Tool->CancelEdit(); }

  TVxGraphicsDocument Document;
  std::unique_ptr<TVxGraphicsView> View;
  std::unique_ptr<TVxAdjustmentTool> Tool;
};

std::unique_ptr<TScene> TheScene;

TScene &Scene() {
  if (!TheScene) TheScene = std::make_unique<TScene>();
  return *TheScene;
}

void BM_SliderMove(benchmark::State &state) {
  TVxAdjustmentTool &tool = *Scene().Tool;
  tool.SetAdjustmentType(static_cast<int32_t>(state.range(0)));
  tool.SetAll(true);
  int32_t strength = 0;
  for (auto _ : state) {
    state.PauseTiming();
    strength = strength == 50 ? -50 : strength + 1;
    tool.SetRed(strength);
    // A contrast move finds its means stale, as after a type click.
    tool.MeansStale = true;
    state.ResumeTiming();
    tool.UpdateControls();
  }
  // The repaints requested are done outside the measurement.
  QApplication::processEvents();
}

}  // namespace

BENCHMARK(BM_SliderMove)
    ->ArgName("type")
    ->Arg(TVxAdjustmentFrame::Brightness)
    ->Arg(TVxAdjustmentFrame::Contrast)
    ->Arg(TVxAdjustmentFrame::Gamma)
    ->Arg(TVxAdjustmentFrame::Saturation)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  return benchsupport::RunQtBenchmarks(argc, argv, [] { TheScene.reset(); });
}
