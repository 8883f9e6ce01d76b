// 10000 frames of the singing stage's timed update while nothing runs, beside the same
// frames with the judgement picture, the score panel's count-down and the waiting marks
// running. The ratio shows what an idle frame costs next to a busy one.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <string>

#include "MedianRatio.h"
#include "StagedGui.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/api/GuiFormMgr.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/forms/lobby_room_stage/FormStage.h"

namespace {

const std::string kGui = VELA_BENCH_ENGINE_GUI;
const int kFrames = 10000;
const float kFrame = 1.0f / 60;

struct Scene {
  Scene() : staged(kGui, "vela_forms_stage_bench", true) {
    mgr = createGui(nullptr);
    mgr->switchFrame("FrameRoom");
    stage = dynamic_cast<CGuiFormStage*>(mgr->getStage());
  }
  ~Scene() { benchgui::destroyManager(mgr); }
  benchgui::StagedGui staged;
  IGuiMgr* mgr = nullptr;
  CGuiFormStage* stage = nullptr;
};

void BM_StageIdleFrames(benchmark::State& state) {
  Scene scene;
  CGuiFormStage* stage = scene.stage;
  stage->showIdlePanel();
  for (auto _ : state)
    for (int i = 0; i < kFrames; ++i) stage->onTimer(kFrame);
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_StageIdleFrames)->Unit(benchmark::kMillisecond);

void BM_StageBusyFrames(benchmark::State& state) {
  Scene scene;
  CGuiFormStage* stage = scene.stage;
  Gui::_tSingerScore score;
  score.score = 875;
  stage->setBusy(true);
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      if (!stage->judgementShowing()) stage->showJudgement(5);
      if (!Gui::Core::Window::findCeguiWindow("FormSingerScoreInfoPanel")->isVisible()) stage->showScoreResult(score);
      stage->onTimer(kFrame);
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_StageBusyFrames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunAndCompare(argc, argv, {{"BM_StageIdleFrames", "BM_StageBusyFrames", 0.06}});
}
