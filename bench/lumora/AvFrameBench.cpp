// A 176x144 host frame through the audio/video listener (status bars drawn into the
// frame, then the copy into the dynamic texture) beside a plain blitFromMemory of the
// same frame into the same texture. Needs an X display (VELA_TEST_DISPLAY or DISPLAY).
#include <benchmark/benchmark.h>

#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>

#include <memory>
#include <string>
#include <vector>

#include "MedianRatio.h"
#include "lumora/features/CAvListener.h"
#include "lumora/features/CGameInfo.h"
#include "support/GlEngine.h"

namespace {

// The engine and the listener with its textures, made once for the program.
struct Rig {
  Rig() {
    Ci::CCoreApp* app = engine.app.get();
    if (!app) return;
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
  }
  bool ready() const { return listener && listener->created(); }

  gltest::GlEngine engine{"lumora_av_bench"};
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

int main(int argc, char** argv) {
  return benchratio::RunAndCompare(argc, argv, {{"BM_ListenerHostFrame_median", "BM_PlainBlit_median", 2.0}});
}
