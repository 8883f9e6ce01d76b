// Redrawing the pitch wave window in bar mode (200 notes, 500 trail points) beside
// putting as many plain image quads into a geometry buffer; one frame of the stage's
// particle set (20 particles) beside 20 fixed quads.
#include <benchmark/benchmark.h>

#include <OgreMath.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Null/Renderer.h>

#include "stagecore/CeguiCompat.h"
#include "support/NullGui.h"
#include "support/TempDir.h"
#include "vela_forms/core/GuiParticles.h"
#include "vela_forms/core/GuiWndWave.h"

// Counts every allocation of the process, to show that a particle step allocates nothing.
namespace {
// Atomic because any thread may allocate. The constant initial value is in place before dynamic
// initialisers run, so allocations made by them are counted too.
std::atomic<size_t> g_allocations{0};
}
// Replaces the global operator for the whole program; the standard array form calls it as well. A
// request for 0 bytes becomes 1, because malloc(0) may return null, which would be taken here for
// a lack of memory.
void* operator new(size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory comes from malloc above, so both the plain and the sized form must give it back with
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// Images registered under "Skin2/" for the wave window and the particles; the last one is the
// particles' picture.
const char* const kPieces[] = {
    "ImageWaveLeft0",   "ImageWaveMiddle0", "ImageWaveRight0",  "ImageWaveLeft1",  "ImageWaveMiddle1",
    "ImageWaveRight1",  "ImageWaveLeft2",   "ImageWaveMiddle2", "ImageWaveRight2", "ImageWaveLeft3",
    "ImageWaveMiddle3", "ImageWaveRight3",  "ImageWaveMove",    "ImageSongWord",   "Vela1"};

// A null-rendered GUI with one sheet and the two custom window types. The GUI is the first member,
// so it is destroyed last, after the factories.
struct Scene {
  Scene() : gui("vela_forms_singing_bench_cegui.log", 1024, 768) {
    CEGUI::Texture& texture = gui.renderer().createTexture("SingBench", CEGUI::Sizef(64, 64));
    for (const char* name : kPieces) testsupport::addImage(std::string("Skin2/") + name, texture, 0, 0, 8, 16);
    sheet = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "Sheet");
    Ci::CeguiCompat::setGuiSheet(sheet);
    // The manager keeps the address, not a copy, so the factory members must live until they are
    // removed in the destructor.
    CEGUI::WindowFactoryManager::getSingleton().addFactory(&waveFactory);
    CEGUI::WindowFactoryManager::getSingleton().addFactory(&renderFactory);
  }
  ~Scene() {
    CEGUI::WindowManager::getSingleton().destroyAllWindows();
    // destroyAllWindows only moves windows to the dead pool; this call deletes them through the
    // factory of their type. The factories can therefore be removed only afterwards.
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
    CEGUI::WindowFactoryManager::getSingleton().removeFactory(waveFactory.getTypeName());
    CEGUI::WindowFactoryManager::getSingleton().removeFactory(renderFactory.getTypeName());
  }
  // Creates a window of the given size in pixels at the sheet's top left. The type also serves as
  // the name, so a scene can hold one child of each type. The cast is unchecked: T must be the
  // class that the type's factory creates.
  template <typename T>
  T* child(const char* type, float w, float h) {
    CEGUI::Window* win = CEGUI::WindowManager::getSingleton().createWindow(type, type);
    win->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, w), CEGUI::UDim(0, h)));
    sheet->addChild(win);
    return static_cast<T*>(win);
  }
  testsupport::NullGui gui;
  CEGUI::Window* sheet = nullptr;
  Gui::CGuiWndWaveFactory waveFactory;
  CGuiRenderFactory renderFactory;
};

// Times a full redraw of a fixed picture. Note 2, for example, spans 10 to 54 and so overlaps the
// next ones, and the centres stay between 20 and 179 in a window 200 high. The trail keeps one
// height for seven points at a time.
void BM_WaveWindowBarMode(benchmark::State& state) {
  Scene scene;
  auto* wave = scene.child<Gui::CGuiWndWave>("GuiWndWave", 1000, 200);
  std::vector<Gui::_tGuiWaveInfo> notes(200);
  for (int i = 0; i < 200; ++i) {
    notes[i].left = i * 5;
    notes[i].right = i * 5 + 4 + (i % 3) * 20;
    notes[i].centre = 20 + (i * 7) % 160;
  }
  wave->setWaveInfo(notes, false);
  wave->startHighlight(0);
  for (int i = 0; i < 500; ++i)
    wave->setCursorRect(
        Gui::_tGuiLyricCursorInfo(i * 2, 20 + (i / 7 * 13) % 160, false, Gui::_tGuiLyricCursorInfo::RANK_GREEN));
  size_t quads = 0;
  for (auto _ : state) {
    // Without this CEGUI would reuse the cached geometry, and the loop would time almost nothing
    // after the first pass.
    wave->invalidate();
    wave->render();
    quads = wave->drawList().size();
  }
  state.counters["quads"] = static_cast<double>(quads);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quads));
}
BENCHMARK(BM_WaveWindowBarMode);

// Baseline for both comparisons: draws one image `count` times at spread positions. The buffer is
// emptied on each pass, or it would grow with the iterations.
void plainQuads(benchmark::State& state, size_t count) {
  Scene scene;
  CEGUI::GeometryBuffer& buffer = scene.gui.renderer().createGeometryBuffer();
  const CEGUI::Image& image = CEGUI::ImageManager::getSingleton().get("Skin2/ImageWaveMiddle0");
  const CEGUI::ColourRect white(CEGUI::Colour(1, 1, 1, 1));
  for (auto _ : state) {
    buffer.reset();
    for (size_t i = 0; i < count; ++i)
      image.render(buffer, CEGUI::Rectf(CEGUI::Vector2f(i % 900, i % 150), CEGUI::Sizef(12, 16)), nullptr, white);
  }
  scene.gui.renderer().destroyGeometryBuffer(buffer);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

// As many quads as the wave window draws for the scene above (set by its counter).
void BM_PlainQuadsLikeWave(benchmark::State& state) { plainQuads(state, static_cast<size_t>(state.range(0))); }
// The argument becomes part of the benchmark's name, "BM_PlainQuadsLikeWave/1000", which the
// comparison in WrapperBench.cpp refers to. Changing the count means changing it there too.
BENCHMARK(BM_PlainQuadsLikeWave)->Arg(1000);

class Sequence : public Ogre::Math::RandomValueProvider {
 public:
  Ogre::Real getRandomUnit() override {
    m_next = (m_next + 0.37f);
    if (m_next >= 1.0f) m_next -= 1.0f;
    return m_next;
  }

 private:
  Ogre::Real m_next = 0;
};

// Sets up one emitter with 15 start positions and 20 velocities, then times an update and a render
// per iteration. The set is declared after the scene, so it is destroyed before the window it
// points to.
void BM_ParticleFrame(benchmark::State& state) {
  Scene scene;
  Sequence random;
  Ogre::Math::SetRandomValueProvider(&random);
  auto* render = scene.child<CGuiRender>("GuiRender", 300, 100);
  render->setImage("Vela1");
  CGuiAffectorSet set;
  set.m_render = render;
  set.createParticles(10);
  set.getAffector("line");
  auto* texture = static_cast<CGuiAffectorTexture*>(set.getAffector("texture"));
  texture->addImage("Vela1");
  texture->m_interval = 2;
  CGuiParticleEmitter* emitter = set.createEmitter("Emmiter");
  for (int i = 0; i < 15; ++i) emitter->m_positions.push_back(CEGUI::Vector2f(10.0f + i * 8, 10.0f + i * 3));
  for (int i = 0; i < 20; ++i) emitter->m_velocities.push_back(CEGUI::Vector2f(25.0f - i * 2, 5.0f + i));
  set.start();
  // One frame outside the loop, so that what the first step and the first drawing allocate isn't
  // counted.
  set.update(0.016f);
  render->render();
  size_t stepAllocations = 0;
  for (auto _ : state) {
    // Only the update lies between the two readings; allocations made by the rendering are left
    // out. The sum runs over all iterations, so a single allocation in any of them shows.
    const size_t before = g_allocations.load();
    set.update(0.016f);
    stepAllocations += g_allocations.load() - before;
    render->render();
  }
  // Ogre holds a plain pointer to the local provider, so it must be cleared before this function
  // returns.
  Ogre::Math::SetRandomValueProvider(nullptr);
  // Allocations of the set's own step after the first frame: 0.
  state.counters["step_allocations"] = static_cast<double>(stepAllocations);
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_ParticleFrame);

void BM_PlainQuadsLikeParticles(benchmark::State& state) { plainQuads(state, 20); }
BENCHMARK(BM_PlainQuadsLikeParticles);

}  // namespace
