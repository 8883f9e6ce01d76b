// Time from create to the first rendered frame and the frame time of an empty scene
// with CEGUI: the engine application next to a bare OGRE + CEGUI program.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Ogre/Renderer.h>
#include <OgreConfigFile.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreViewport.h>

#include "GuiTestEnv.h"
#include "stagecore/CoreApp.h"

namespace {

const int kWidth = 640, kHeight = 480;

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

GuiTest::EngineFiles files(const char* tag) {
  return GuiTest::writeEngineFiles(tag, STAGECORE_MEDIA, STAGECORE_PLUGIN_DIR, STAGECORE_APP_DATA, "");
}

// The engine application on a host window.
struct CoreEngine {
  explicit CoreEngine(const GuiTest::EngineFiles& f, uintptr_t window) {
    app.create(window, f.plugins, f.config, f.resources, f.log, f.guiLog, {}, kWidth, kHeight, true, false);
    GuiTest::setupGui("Probe.layout");
  }
  ~CoreEngine() { app.destroy(); }
  void frame() { app.render(); }
  Ci::CCoreApp app;
};

// OGRE and CEGUI alone: root, child window of the host, camera-less viewport, CEGUI on top.
struct BareEngine {
  BareEngine(const GuiTest::EngineFiles& f, uintptr_t window) {
    root.reset(new Ogre::Root(narrow(f.plugins), narrow(f.config), narrow(f.log)));
    root->restoreConfig();
    root->initialise(false);
    Ogre::NameValuePairList params;
    params["parentWindowHandle"] = std::to_string(window);
    Ogre::RenderWindow* target = root->createRenderWindow("bare", kWidth, kHeight, false, &params);
    Ogre::Viewport* viewport = target->addViewport(nullptr);
    root->getRenderSystem()->_setViewport(viewport);
    Ogre::ConfigFile cfg;
    cfg.load(narrow(f.resources), "\t:=", true);
    for (const auto& section : cfg.getSettingsBySection()) {
      for (const auto& setting : section.second) {
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(setting.second, setting.first, section.first);
      }
    }
    CEGUI::OgreRenderer::bootstrapSystem(*target);
    GuiTest::setupGui("Probe.layout");
    this->viewport = viewport;
  }
  ~BareEngine() {
    CEGUI::OgreRenderer::destroySystem();
    root.reset();
  }
  void frame() {
    // The same clear as the engine's black background.
    root->getRenderSystem()->_setViewport(viewport);
    root->getRenderSystem()->clearFrameBuffer(Ogre::FBT_COLOUR | Ogre::FBT_DEPTH, Ogre::ColourValue::Black);
    root->renderOneFrame();
  }
  std::unique_ptr<Ogre::Root> root;
  Ogre::Viewport* viewport = nullptr;
};

template <class Engine>
void BM_CreateToFirstFrame(benchmark::State& state) {
  if (!GuiTest::useTestDisplay()) {
    state.SkipWithError("no display: set VELA_TEST_DISPLAY or DISPLAY");
    return;
  }
  GuiTest::HostWindow host(0, 0, kWidth, kHeight);
  const GuiTest::EngineFiles f = files("bench_start");
  for (auto _ : state) {
    std::unique_ptr<Engine> engine(new Engine(f, host.id()));
    engine->frame();
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}

template <class Engine>
void BM_EmptySceneFrame(benchmark::State& state) {
  if (!GuiTest::useTestDisplay()) {
    state.SkipWithError("no display: set VELA_TEST_DISPLAY or DISPLAY");
    return;
  }
  GuiTest::HostWindow host(0, 0, kWidth, kHeight);
  Engine engine(files("bench_frame"), host.id());
  engine.frame();
  for (auto _ : state) engine.frame();
}

BENCHMARK_TEMPLATE(BM_CreateToFirstFrame, CoreEngine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_TEMPLATE(BM_CreateToFirstFrame, BareEngine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_TEMPLATE(BM_EmptySceneFrame, CoreEngine)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_TEMPLATE(BM_EmptySceneFrame, BareEngine)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  if (!GuiTest::useTestDisplay())
    std::printf("stagecore_app_bench: no display (VELA_TEST_DISPLAY or DISPLAY); skipped\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
