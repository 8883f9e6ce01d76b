// Pruning a new form beside loading it. Numbered-child texts through the wrapper, which looks each child up by name on
// every call, beside the same texts set on CEGUI windows whose pointers were kept.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>

#include "MedianRatio.h"
#include "stagecore/CeguiCompat.h"
#include "support/NullGui.h"
#include "support/TempDir.h"
#include "vela_forms/core/Prune.h"
#include "vela_forms/core/Window.h"

namespace {

constexpr int kChildren = 16;

// One window "W" with children Label1 to Label16, reached in two ways: through the attached
// wrapper and through pointers kept in `cached`. Both lead to the same windows, so the two
// benchmarks differ only in how a child is found.
struct Scene {
  Scene() : gui("vela_forms_bench_cegui.log"), dir("vela_forms_bench") {
    std::string xml =
        "<?xml version=\"1.0\" ?>\n<GUILayout version=\"4\">\n<Window type=\"DefaultWindow\" name=\"W\">\n";
    for (int i = 1; i <= kChildren; ++i)
      xml += "<Window type=\"DefaultWindow\" name=\"Label" + std::to_string(i) + "\"/>\n";
    xml += "</Window>\n</GUILayout>\n";
    dir.write("W.layout", xml);
    gui.resources().setResourceGroupDirectory("bench", dir.path() + "/");
    // Makes the bare name "W.layout" resolve to the temporary folder, where the constructor has
    // just written it.
    gui.resources().setDefaultResourceGroup("bench");
    CEGUI::Window* w = Ci::CeguiCompat::loadWindowLayout("W.layout", "");
    Ci::CeguiCompat::setGuiSheet(w);
    wrapper.attach(w);
    // The pointers are borrowed from CEGUI and stay valid because nothing destroys the layout
    // while the benchmark runs. Label1 is at index 0.
    for (int i = 1; i <= kChildren; ++i) cached.push_back(w->getChild("Label" + std::to_string(i)));
  }
  // The wrapper lets go while the window still exists; the GUI is destroyed only after this body.
  ~Scene() { wrapper.detach(); }
  testsupport::NullGui gui;
  testsupport::TempDir dir;
  Gui::Core::Window wrapper;
  std::vector<CEGUI::Window*> cached;
};

void BM_WrapperLookedUp(benchmark::State& state) {
  Scene scene;
  // Built once outside the loop, so that converting the text isn't part of the measured time.
  const CEGUI::String text("1234");
  for (auto _ : state) {
    for (int i = 0; i < kChildren; ++i) scene.wrapper.setLabelText(i, text);
  }
  state.SetItemsProcessed(state.iterations() * kChildren);
}
BENCHMARK(BM_WrapperLookedUp);

void BM_CachedPointers(benchmark::State& state) {
  Scene scene;
  const CEGUI::String text("1234");
  for (auto _ : state) {
    for (CEGUI::Window* child : scene.cached) child->setText(text);
  }
  state.SetItemsProcessed(state.iterations() * kChildren);
}
BENCHMARK(BM_CachedPointers);

// A form of about 200 windows: 20 panels of 9 children.
struct PruneScene {
  // Writes the layout but doesn't load it; each benchmark does that itself. The exact count is 1 +
  // 20 + 20 * 9 = 201 windows. Label1 to Label9 recur in each panel, which CEGUI allows because
  // names need to be unique only among siblings.
  PruneScene() : gui("vela_forms_bench_prune_cegui.log"), dir("vela_forms_bench") {
    std::string xml =
        "<?xml version=\"1.0\" ?>\n<GUILayout version=\"4\">\n<Window type=\"DefaultWindow\" name=\"Big\">\n";
    for (int p = 1; p <= 20; ++p) {
      xml += "<Window type=\"DefaultWindow\" name=\"Panel" + std::to_string(p) + "\">\n";
      for (int i = 1; i <= 9; ++i)
        xml += "<Window type=\"DefaultWindow\" name=\"Label" + std::to_string(i) +
               "\"><Property name=\"Text\" value=\"x\"/></Window>\n";
      xml += "</Window>\n";
    }
    xml += "</Window>\n</GUILayout>\n";
    dir.write("Big.layout", xml);
    gui.resources().setResourceGroupDirectory("bench", dir.path() + "/");
    gui.resources().setDefaultResourceGroup("bench");
  }
  testsupport::NullGui gui;
  testsupport::TempDir dir;
};

// Times parsing the layout and creating its windows. Destroying them is done with the clock
// stopped, and the dead pool is emptied each time so that old forms don't pile up in memory.
void BM_LoadForm(benchmark::State& state) {
  PruneScene scene;
  for (auto _ : state) {
    CEGUI::Window* form = Ci::CeguiCompat::loadWindowLayout("Big.layout", "");
    state.PauseTiming();
    CEGUI::WindowManager::getSingleton().destroyWindow(form);
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadForm);

// The reverse of the benchmark above: loading is untimed and pruning is timed. Each iteration
// needs a newly loaded form, since one that was already pruned would leave less to do.
void BM_PruneForm(benchmark::State& state) {
  PruneScene scene;
  for (auto _ : state) {
    state.PauseTiming();
    CEGUI::Window* form = Ci::CeguiCompat::loadWindowLayout("Big.layout", "");
    state.ResumeTiming();
    // Building the name list is inside the timed part, so its cost counts towards pruning.
    std::set<std::string> names;
    Gui::Core::makePropertyPruneList(names);
    Gui::Core::pruneWindowProperties(names, form);
    state.PauseTiming();
    CEGUI::WindowManager::getSingleton().destroyWindow(form);
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PruneForm);

}  // namespace

// The last two pairs name benchmarks defined in SingingBench.cpp, which has no main of its own, so
// both sources must be linked into one program. Each entry puts the measured benchmark first, its
// baseline second and the ratio between them last. With 6.5, for instance, a form that loads in 2
// ms corresponds to 13 ms of pruning.
int main(int argc, char** argv) {
  return benchratio::RunAndCompare(argc, argv,
                                   {{"BM_WrapperLookedUp_median", "BM_CachedPointers_median", 6.0},
                                    {"BM_PruneForm_median", "BM_LoadForm_median", 6.5},
                                    {"BM_WaveWindowBarMode_median", "BM_PlainQuadsLikeWave/1000_median", 2.5},
                                    {"BM_ParticleFrame_median", "BM_PlainQuadsLikeParticles_median", 2.5}});
}
