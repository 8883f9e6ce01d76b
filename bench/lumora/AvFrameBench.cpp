// A 176x144 host frame through the audio/video listener (status bars drawn into the
// frame, then the copy into the dynamic texture) beside a plain blitFromMemory of the
// same frame into the same texture. Needs an X display (VELA_TEST_DISPLAY or DISPLAY).
#include <benchmark/benchmark.h>

#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lumora/features/CAvListener.h"
#include "lumora/features/CGameInfo.h"
#include "stagecore/CoreApp.h"
#include "support/Display.h"
#include "support/TempDir.h"

namespace {

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The engine and the listener with its textures, made once for the program.
struct Rig {
  Rig() {
    if (!testsupport::useTestDisplay()) return;
    window = std::make_unique<testsupport::HostWindow>(0, 0, 640, 480);
    if (!window->ok()) return;
    const std::string dir = folder.path() + "/";
    std::ofstream(dir + "plugins.cfg") << "PluginFolder=" << VELA_OGRE_PLUGINS << "\nPlugin=RenderSystem_GL\n";
    std::ifstream config(VELA_OGRE_CONFIG);
    std::ofstream(dir + "ogre.cfg") << config.rdbuf();
    std::ofstream(dir + "resources.cfg") << "[General]\n";
    app = std::make_unique<Ci::CCoreApp>();
    uintptr_t host = window->id();
    app->create(host, wide(dir + "plugins.cfg"), wide(dir + "ogre.cfg"), wide(dir + "resources.cfg"),
                wide(dir + "ogre.log"), wide(dir + "cegui.log"), {}, 640, 480, false, false);
    listener = std::make_unique<Av::CAvListener>(nullptr, nullptr, &gameInfo, app->getUiMgr());
    listener->createRenderTextures();
    // The own player hosts with every level at 60.
    Net::_tNetPlayerInfo self;
    self.idx = 1;
    gameInfo.setSelfInfo(self);
    gameInfo.setVjInfo(self);
    Av::_tVolumeSpectrum levels;
    for (unsigned char& l : levels.level) l = 60;
    listener->onLocalAvInfo(&levels);
    pixels.assign(size_t(176) * 144 * 3, 0x40);
    frame.loadDynamicImage(pixels.data(), 176, 144, 1, Ogre::PF_R8G8B8);
  }
  ~Rig() {
    if (listener) listener->destroyRenderTextures();
    listener.reset();
    if (app) app->destroy();
  }
  bool ready() const { return listener && listener->created(); }

  testsupport::TempDir folder{"lumora_av_bench"};
  std::unique_ptr<testsupport::HostWindow> window;
  std::unique_ptr<Ci::CCoreApp> app;
  CGameInfo gameInfo;
  std::unique_ptr<Av::CAvListener> listener;
  std::vector<unsigned char> pixels;
  Ogre::Image frame;
};

Rig& rig() {
  static Rig r;
  return r;
}

void BM_ListenerHostFrame(benchmark::State& state) {
  Rig& r = rig();
  if (!r.ready()) {
    state.SkipWithError("no display or no textures");
    return;
  }
  for (auto _ : state) r.listener->onVjVideoFrame(&r.frame);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListenerHostFrame);

void BM_PlainBlit(benchmark::State& state) {
  Rig& r = rig();
  if (!r.ready()) {
    state.SkipWithError("no display or no textures");
    return;
  }
  const Ogre::HardwarePixelBufferSharedPtr buffer = r.listener->vjTarget().texture->getBuffer(0, 0);
  const Ogre::PixelBox box(176, 144, 1, Ogre::PF_R8G8B8, r.pixels.data());
  for (auto _ : state) buffer->blitFromMemory(box);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainBlit);

}  // namespace

BENCHMARK_MAIN();
