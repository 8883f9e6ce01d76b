// Numbered-child texts through the wrapper, which looks each child up by name on every
// call, beside the same texts set on CEGUI windows whose pointers were kept.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>

#include "stagecore/CeguiCompat.h"
#include "support/NullGui.h"
#include "support/TempDir.h"
#include "vela_forms/core/Window.h"

namespace {

constexpr int kChildren = 16;

struct Scene {
  Scene() : gui("vela_forms_bench_cegui.log"), dir("vela_forms_bench") {
    std::string xml = "<?xml version=\"1.0\" ?>\n<GUILayout version=\"4\">\n<Window type=\"DefaultWindow\" name=\"W\">\n";
    for (int i = 1; i <= kChildren; ++i)
      xml += "<Window type=\"DefaultWindow\" name=\"Label" + std::to_string(i) + "\"/>\n";
    xml += "</Window>\n</GUILayout>\n";
    dir.write("W.layout", xml);
    gui.resources().setResourceGroupDirectory("bench", dir.path() + "/");
    gui.resources().setDefaultResourceGroup("bench");
    CEGUI::Window* w = Ci::CeguiCompat::loadWindowLayout("W.layout", "");
    Ci::CeguiCompat::setGuiSheet(w);
    wrapper.attach(w);
    for (int i = 1; i <= kChildren; ++i) cached.push_back(w->getChild("Label" + std::to_string(i)));
  }
  ~Scene() { wrapper.detach(); }
  testsupport::NullGui gui;
  testsupport::TempDir dir;
  Gui::Core::Window wrapper;
  std::vector<CEGUI::Window*> cached;
};

void BM_WrapperLookedUp(benchmark::State& state) {
  Scene scene;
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

}  // namespace

BENCHMARK_MAIN();
