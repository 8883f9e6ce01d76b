// Time from create to the first rendered frame and the frame time of an empty scene
// with CEGUI: the engine application next to a bare OGRE + CEGUI program. Start-up
// runs each side in a process of its own (this program started again), alternating
// which side goes first: cold is the first create in the process, warm the second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Ogre/Renderer.h>
#include <OgreConfigFile.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreViewport.h>

#include "GuiTestEnv.h"
#include "MedianRatio.h"
#include "oskit/Spawn.h"
#include "stagecore/CoreApp.h"
#include "support/TempDir.h"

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

// Milliseconds from create to the first rendered frame.
template <class Engine>
double createToFirstFrame(const GuiTest::EngineFiles& f, uintptr_t window) {
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<Engine> engine(new Engine(f, window));
  engine->frame();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  engine.reset();
  return ms;
}

// The child: one side's cold and warm start-up written to `out` as two numbers.
template <class Engine>
int startupChild(const std::string& out) {
  // OGRE's log goes to the terminal too: the parent's report stays readable.
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  GuiTest::HostWindow host(0, 0, kWidth, kHeight);
  const GuiTest::EngineFiles f = files("bench_start");
  const double cold = createToFirstFrame<Engine>(f, host.id());
  const double warm = createToFirstFrame<Engine>(f, host.id());
  std::ofstream file(out);
  file << cold << " " << warm << "\n";
  return file ? 0 : 1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

std::string selfPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, size_t(n)) : std::string();
}

// Starts this program for one side; false when the child failed.
bool runChild(const char* side, const std::string& out, double& cold, double& warm) {
  int pid = 0;
  std::string error;
  if (!Os::spawn(selfPath(), {std::string("--startup-child=") + side, "--startup-out=" + out}, &pid, &error)) {
    std::fprintf(stderr, "start-up: cannot start the %s side: %s\n", side, error.c_str());
    return false;
  }
  if (Os::waitProcess(pid) != 0) return false;
  std::ifstream file(out);
  return bool(file >> cold >> warm);
}

// Rounds of both sides, each round the other side first; medians and their ratios.
int startupRatios(int rounds, double coldGoal, double warmGoal) {
  testsupport::TempDir dir("stagecore-startup");
  std::vector<double> coreCold, coreWarm, bareCold, bareWarm;
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < 2; ++k) {
      const bool core = (round + k) % 2 == 0;
      double cold = 0, warm = 0;
      const std::string out = dir.file(std::string(core ? "core" : "bare") + std::to_string(round));
      if (!runChild(core ? "core" : "bare", out, cold, warm)) {
        std::fprintf(stderr, "start-up: the %s side failed\n", core ? "engine" : "bare");
        return 1;
      }
      (core ? coreCold : bareCold).push_back(cold);
      (core ? coreWarm : bareWarm).push_back(warm);
    }
  }
  int failed = 0;
  const struct {
    const char* name;
    double core, bare, goal;
  } rows[] = {{"cold", median(coreCold), median(bareCold), coldGoal},
              {"warm", median(coreWarm), median(bareWarm), warmGoal}};
  for (const auto& row : rows) {
    const double ratio = row.bare > 0 ? row.core / row.bare : 0.0;
    const bool ok = ratio <= row.goal;
    failed += !ok;
    std::printf("start-up %s: engine %.1f ms, bare OGRE + CEGUI %.1f ms (medians of %d processes each)\n", row.name,
                row.core, row.bare, rounds);
    std::printf("ratio start-up %s engine / bare = %.2f (goal <= %.2f) %s\n", row.name, ratio, row.goal,
                ok ? "ok" : "OVER");
  }
  return failed ? 1 : 0;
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

BENCHMARK_TEMPLATE(BM_EmptySceneFrame, CoreEngine)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_TEMPLATE(BM_EmptySceneFrame, BareEngine)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  std::string child, out;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--startup-child=", 16) == 0) child = argv[i] + 16;
    if (std::strncmp(argv[i], "--startup-out=", 14) == 0) out = argv[i] + 14;
  }
  if (!child.empty() && !GuiTest::useTestDisplay()) return 1;
  if (!child.empty()) return child == "core" ? startupChild<CoreEngine>(out) : startupChild<BareEngine>(out);
  if (!GuiTest::useTestDisplay()) {
    std::printf("stagecore_app_bench: no display (VELA_TEST_DISPLAY or DISPLAY); skipped\n");
    return 0;
  }
  const int started = startupRatios(5, 1.0, 0.8);
  const int framed = benchratio::RunAndCompare(argc, argv,
                                               {{"BM_EmptySceneFrame<CoreEngine>/min_time:1.000_median",
                                                 "BM_EmptySceneFrame<BareEngine>/min_time:1.000_median", 3.0}});
  return started || framed ? 1 : 0;
}
