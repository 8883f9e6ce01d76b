// The stage's particle set, its render window and the picture imageset list, with
// OGRE's random numbers from a fixed sequence.
#include <gtest/gtest.h>

#include <OgreMath.h>

#include "SingFixture.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/GuiParticles.h"

namespace formstest {
namespace {

// Hands out a fixed list of values in a cycle and counts the draws, which lets a test check both
// what was picked and how often randomness was used. The list must not be empty, since its size is
// the divisor of the index.
class Sequence : public Ogre::Math::RandomValueProvider {
 public:
  explicit Sequence(std::vector<float> values) : m_values(std::move(values)) {}
  Ogre::Real getRandomUnit() override {
    const float v = m_values[m_next % m_values.size()];
    ++m_next;
    return v;
  }
  size_t drawn() const { return m_next; }

 private:
  std::vector<float> m_values;
  size_t m_next = 0;
};

class Particles : public SingFixture {
 protected:
  void SetUp() override {
    SingFixture::SetUp();
    if (HasFatalFailure()) return;
    render = create<CGuiRender>("GuiRender", "Particle", 300, 100);
    ASSERT_NE(render, nullptr);
    set.m_render = render;
  }
  void TearDown() override {
    // Comes first because OGRE keeps a plain pointer to the provider, which dies with the fixture.
    // The set is then cleared before the base class takes down the rest.
    Ogre::Math::SetRandomValueProvider(nullptr);
    set.clear();
    SingFixture::TearDown();
  }
  void useSequence(std::vector<float> values) {
    // Assigning destroys any previous sequence, so the new one must be registered right after it,
    // before anything draws a number.
    random = std::make_unique<Sequence>(std::move(values));
    Ogre::Math::SetRandomValueProvider(random.get());
  }
  // The stage window's set: 20 particles of 10 s, line and texture, its two lists.
  void stageSet() {
    render->setImage("Vela1");
    set.createParticles(10);
    set.getAffector("line");
    auto* texture = static_cast<CGuiAffectorTexture*>(set.getAffector("texture"));
    texture->addImage("Vela1");
    texture->m_interval = 2;
    CGuiParticleEmitter* e = set.createEmitter("Emmiter");
    // There are 20 velocities and 15 start positions. An index is the random unit times the size
    // less one, cut to a whole number, so the last entry is reached when the unit is exactly 1.
    e->m_velocities = {{25, 5},    {20, 10},   {15, 15},  {10, 20},  {5, 25},   {-25, -5}, {-20, -10},
                       {-15, -15}, {-10, -20}, {-5, -25}, {-25, 5},  {-20, 10}, {-15, 15}, {-10, 20},
                       {-5, 25},   {25, -5},   {20, -10}, {15, -15}, {10, -20}, {5, -25}};
    e->m_positions = {{80, 5},  {100, 10}, {130, 15}, {150, 20}, {140, 25}, {120, 30}, {110, 35}, {100, 40},
                      {90, 45}, {80, 50},  {5, 5},    {10, 15},  {20, 15},  {10, 30},  {8, 5}};
  }
  CGuiRender* render = nullptr;
  CGuiAffectorSet set;
  std::unique_ptr<Sequence> random;
};

TEST_F(Particles, AffectorsByExactKindMadeOnce) {
  // Kinds are matched with case. An unknown kind returns null and leaves no empty entry behind in
  // the map.
  EXPECT_EQ(set.getAffector("Line"), nullptr);
  EXPECT_EQ(set.getAffector("spin"), nullptr);
  EXPECT_TRUE(set.m_affectors.empty());
  CGuiAffector* texture = set.getAffector("texture");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(set.getAffector("texture"), texture);
  EXPECT_EQ(texture->getKind(), CEGUI::String("texture"));
  ASSERT_NE(set.getAffector("box"), nullptr);
  ASSERT_NE(set.getAffector("line"), nullptr);
  EXPECT_EQ(set.m_affectors.size(), 3u);
  // Applied in key order: box, line, texture.
  std::vector<CEGUI::String> order;
  for (auto& a : set.m_affectors) order.push_back(a.second->getKind());
  EXPECT_EQ(order, (std::vector<CEGUI::String>{"box", "line", "texture"}));
}

TEST_F(Particles, NothingRunsBeforeStart) {
  useSequence({0.5f});
  stageSet();
  render->addRect(CEGUI::Rectf(10, 10, 60, 60));
  // Without start() the update returns with the render window's rectangles as they were: the one
  // added above is neither cleared nor joined by others, and no random number is drawn.
  set.update(0.1f);
  EXPECT_EQ(render->rects().size(), 1u);
  EXPECT_EQ(random->drawn(), 0u);
  for (CGuiParticle* p : set.particles()) EXPECT_EQ(p->life, 0.0f);
}

TEST_F(Particles, ALifeRunningOutIsDrawnOnceMoreThenRelaunched) {
  useSequence({0.0f});
  set.createParticles(0.5f);
  set.getAffector("line");
  CGuiParticleEmitter* e = set.createEmitter("Emmiter");
  e->m_positions = {{10, 20}};
  e->m_velocities = {{4, -2}};
  set.start();
  EXPECT_EQ(set.m_running, 1);
  // A reference is enough for the whole test, as relaunching reuses the same particle object.
  CGuiParticle& p = *set.particles()[0];
  EXPECT_EQ(p.life, 0.5f);
  set.update(1.0f);
  EXPECT_EQ(p.x, 14.0f);
  EXPECT_EQ(p.y, 18.0f);
  // The life goes below zero in this update, 0.5 - 1.0, yet the particle still moves and gets its
  // rectangle, one of 20.
  EXPECT_EQ(p.life, -0.5f);
  ASSERT_EQ(render->rects().size(), 20u);
  EXPECT_EQ(render->rects()[0], CEGUI::Rectf(14, 18, 64, 68));
  set.update(1.0f);
  // Relaunched from the start position, then moved.
  EXPECT_EQ(p.x, 14.0f);
  // The values equal those after the first update because the start is restored first: 10 + 4 =
  // 14. Without the relaunch x would be 18.
  EXPECT_EQ(p.y, 18.0f);
  EXPECT_EQ(p.life, -0.5f);
  EXPECT_EQ(render->rects().size(), 20u);
  // Stopped: nothing moves, the last rectangles stay.
  set.m_running = 0;
  set.update(1.0f);
  EXPECT_EQ(p.x, 14.0f);
  EXPECT_EQ(render->rects().size(), 20u);
}

TEST_F(Particles, LaunchesPickTruncatedEntriesOfTheStageLists) {
  // Pairs (position, velocity) for the first particles: trunc(U x 14), trunc(U x 19).
  useSequence({0.0f, 1.0f, 0.5f, 0.999f, 1.0f, 0.0f, 0.9999f, 0.06f});
  stageSet();
  set.start();
  struct Want {
    float x, y, vx, vy;
  };
  // Particle 0 draws 0 and 1.0, giving position 0 and velocity 19. Particle 1 draws 0.5 and 0.999:
  // 7, and 18.98 cut to 18. Particle 2 draws 1.0 and 0: 14 and 0. Particle 3 draws 0.9999 and
  // 0.06: 13.99 cut to 13, and 1.14 cut to 1.
  const std::vector<Want> want = {{80, 5, 5, -25}, {100, 40, 10, -20}, {8, 5, 25, 5}, {10, 30, 20, 10}};
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const CGuiParticle& p = *set.particles()[i];
    EXPECT_EQ(p.x, want[i].x);
    EXPECT_EQ(p.y, want[i].y);
    EXPECT_EQ(p.vx, want[i].vx);
    EXPECT_EQ(p.vy, want[i].vy);
    EXPECT_EQ(p.life, 10.0f);
    EXPECT_EQ(p.width, 50.0f);
  }
  // Two draws for each of the 20 particles, one for the position and one for the velocity.
  EXPECT_EQ(random->drawn(), 40u);
}

TEST_F(Particles, TextureTimerAdvancesOncePerParticle) {
  useSequence({0.99f});
  set.createParticles(10);
  auto* texture = static_cast<CGuiAffectorTexture*>(set.getAffector("texture"));
  texture->addImage("Only");
  texture->m_interval = 2;
  CGuiParticleEmitter* e = set.createEmitter("Emmiter");
  e->m_positions = {{10, 10}};
  e->m_velocities = {{0, 0}};
  set.start();
  // The one timer is shared and grows by 0.15 per particle: 13 particles make 1.95, the 14th makes
  // 2.10 and takes the image.
  set.update(0.15f);
  // The 14th particle takes the timer past 2 s; with one image it is always that one.
  for (size_t i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(set.particles()[i]->image, CEGUI::String(i == 13 ? "Only" : ""));
  }
  // The timer restarts from 0 and does not carry over the 0.10 excess, so the remaining six
  // particles leave 0.9.
  EXPECT_NEAR(texture->m_elapsed, 6 * 0.15f, 1e-4);
}

TEST_F(Particles, EmptyListsLeaveTheParticleAsItIs) {
  useSequence({0.5f});
  set.createParticles(3);
  auto* texture = static_cast<CGuiAffectorTexture*>(set.getAffector("texture"));
  // A negative interval makes the timer run out at once, so the empty image list is really put to
  // use.
  texture->m_interval = -1;
  // Velocities are given but positions are not. A launch needs both lists, so the particle keeps
  // its zeros and no random number is used up.
  set.createEmitter("Emmiter")->m_velocities = {{1, 1}};
  set.start();
  set.update(0.5f);
  const CGuiParticle& p = *set.particles()[0];
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.vx, 0.0f);
  EXPECT_TRUE(p.image.empty());
  EXPECT_EQ(random->drawn(), 0u);
}

TEST_F(Particles, ImagesOnlyAwayFromTheEdges) {
  render->setImage("Vela1");
  struct Case {
    float left, top;
    bool drawn;
  };
  // In the 300 by 100 window the left edge must lie strictly between 5 and 295 and the top
  // strictly between 5 and 95. The image's far edges are not looked at: at 294 it reaches 308 and
  // is still drawn.
  const std::vector<Case> cases = {{5, 50, false},   {6, 50, true},    {294, 50, true}, {295, 50, false},
                                   {100, 5, false},  {100, 6, true},   {100, 94, true}, {100, 95, false},
                                   {-30, 50, false}, {400, 50, false}, {100, -9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
    render->clearRects();
    render->addRect(CEGUI::Rectf(c.left, c.top, c.left + 50, c.top + 50));
    const Gui::GuiDrawList& list = render->buildDrawList();
    ASSERT_EQ(list.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    EXPECT_EQ(shortName(list[0]), "Vela1");
    // At the image's own size, unclipped.
    EXPECT_EQ(list[0].area, rect(c.left, c.top, 14, 12));
    EXPECT_FALSE(list[0].clipped);
  }
}

TEST_F(Particles, WithoutAnImageEveryRectangleIsAPlainQuad) {
  render->addRect(CEGUI::Rectf(0, 0, 50, 50));
  render->addRect(CEGUI::Rectf(-20, 70, 30, 120));
  const Gui::GuiDrawList& list = render->buildDrawList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].kind, Gui::GuiDrawItem::KIND_QUAD);
  // Without an image the edge limits do not apply, so a rectangle starting at -20 is kept at its
  // full size.
  EXPECT_EQ(list[1].area, CEGUI::Rectf(-20, 70, 30, 120));
  render->invalidate();
  render->render();
  // Two quads of 6 vertices each.
  EXPECT_EQ(render->getGeometryBuffer().getVertexCount(), 12u);
}

TEST_F(Particles, ClearFreesEverything) {
  useSequence({0.5f});
  stageSet();
  set.start();
  set.clear();
  EXPECT_FALSE(set.ready());
  EXPECT_TRUE(set.particles().empty());
  EXPECT_TRUE(set.m_affectors.empty());
  EXPECT_EQ(set.m_emitter, nullptr);
  // Emptied by hand so that any rectangle found afterwards could come from the update alone, which
  // must do nothing on a cleared set.
  render->clearRects();
  set.update(0.1f);
  EXPECT_TRUE(render->rects().empty());
}

class ImageFiles : public SingFixture {};

TEST_F(ImageFiles, LoadAppendsEvenForAnExistingImagesetAndUnloadDestroysEach) {
  writeFile("Goods1.png", pngBytes(4, 4));
  writeFile("Goods2.png", pngBytes(4, 4));
  CGuiImageFiles::List list;
  std::string name;
  EXPECT_TRUE(CGuiImageFiles::load("shop/pictures/Goods1.png", name, list));
  EXPECT_EQ(name, "Goods1.png");
  // The name is appended again although the imageset exists, so the list can hold duplicates.
  // unloadAll then meets a name whose imageset it has already destroyed and still has to finish.
  EXPECT_TRUE(CGuiImageFiles::load("shop/pictures/Goods1.png", name, list));
  EXPECT_TRUE(CGuiImageFiles::load("Goods2.png", name, list));
  EXPECT_EQ(list, (CGuiImageFiles::List{"Goods1.png", "Goods1.png", "Goods2.png"}));
  EXPECT_TRUE(Ci::CeguiCompat::isImagesetDefined("Goods1.png"));
  // A failed load returns false and adds nothing to the list.
  EXPECT_FALSE(CGuiImageFiles::load("Missing.png", name, list));
  EXPECT_EQ(list.size(), 3u);
  CGuiImageFiles::unloadAll(list);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(Ci::CeguiCompat::isImagesetDefined("Goods1.png"));
  EXPECT_FALSE(Ci::CeguiCompat::isImagesetDefined("Goods2.png"));
  // The two addresses match, so callers share one list and a change made by one is seen by the
  // others.
  EXPECT_EQ(&CGuiImageFiles::getList(), &CGuiImageFiles::getList());
}

}  // namespace
}  // namespace formstest
