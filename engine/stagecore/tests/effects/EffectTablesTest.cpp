/*
 * Checks the numbers behind the post effects on the CPU, with an Ogre root that has no render
 * system. A global environment creates that root before the first test, since the compositor,
 * material and log singletons used here exist only while it does. The blur tests compare the
 * listeners' tables with a Gaussian computed here; the others drive the heat vision steps, the
 * glow parameters, the glow scheme fallback and the log line for an unknown compositor.
 * CPostEffectManager gets a null viewport throughout, so these tests keep to calls that work
 * without one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <Ogre.h>
#include <OgreCompositionTechnique.h>
#include <OgreCompositor.h>
#include <OgreCompositorManager.h>

#include "stagecore/PostEffectManager.h"
#include "support/HeadlessOgre.h"

namespace {

// The normal density at x with deviation d. g(0, 3) is 0.1330 and g(0, 2) is 0.1995; with the
// glow's extra 0.03 the latter becomes 0.2295, the centres expected below.
float g(float x, float d) { return std::exp(-x * x / (2 * d * d)) / (d * std::sqrt(2 * 3.14159265358979f)); }

// Keeps each message the log passes on, so a test can check both the text and the number of lines.
class LineCounter : public Ogre::LogListener {
 public:
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override {
    lines.push_back(message);
  }
  std::vector<std::string> lines;
};

// Root without a render system, once per process.
class OgreEnv : public ::testing::Environment {
 public:
  // gtest calls this before any test runs and owns the environment object, so nothing here deletes
  // it.
  void SetUp() override { ogre = std::make_unique<testsupport::HeadlessOgre>("effects_test_ogre.log"); }
  void TearDown() override { ogre.reset(); }
  std::unique_ptr<testsupport::HeadlessOgre> ogre;
};
::testing::Environment* const kOgre = ::testing::AddGlobalTestEnvironment(new OgreEnv);

TEST(BlurTables, GaussianAndGlowOn1024x768) {
  struct Case {
    const char* name;
    float centre;
    float extra;
    float deviation;
  } cases[] = {{"gaussian", 0.1330f, 0.0f, 3.0f}, {"glow", 0.2295f, 0.03f, 2.0f}};
  Ci::CGaussianListener gaussian;
  gaussian.setViewportSize(1024, 768);
  Ci::CGlowListener glow;
  glow.setViewportSize(1024, 768);
  // Same order as cases, because k indexes both.
  const Ci::CBlurTables* tables[] = {&gaussian.tables(), &glow.tables()};
  for (int k = 0; k < 2; ++k) {
    const Case& c = cases[k];
    const Ci::CBlurTables& t = *tables[k];
    EXPECT_NEAR(t.weights[0][0], c.centre, 5e-5) << c.name;
    EXPECT_FLOAT_EQ(t.weights[0][3], 1.0f) << c.name;
    // Both directions step by 1/768, the shorter side of the viewport, so a horizontal step is not
    // 1/1024.
    EXPECT_FLOAT_EQ(t.offsetsH[3][0], 3.0f / 768) << c.name;
    EXPECT_FLOAT_EQ(t.offsetsH[10][0], -3.0f / 768) << c.name;
    EXPECT_FLOAT_EQ(t.offsetsV[3][1], 3.0f / 768) << c.name;
    EXPECT_FLOAT_EQ(t.offsetsV[10][1], -3.0f / 768) << c.name;
    for (int i = 0; i < 15; ++i) {
      EXPECT_FLOAT_EQ(t.offsetsH[i][1], 0.0f) << c.name << " " << i;
      EXPECT_FLOAT_EQ(t.offsetsV[i][0], 0.0f) << c.name << " " << i;
      // Entry 0 is the centre, 1 to 7 lie on the positive side and 8 to 14 mirror them: entry 10
      // is 10 - 7 = 3 steps out on the negative side and weighs the same as entry 3.
      const int side = i < 8 ? i : i - 7;
      EXPECT_NEAR(t.weights[i][1], g(static_cast<float>(side), c.deviation) + c.extra, 1e-6) << c.name << " " << i;
      // Red, green and blue get equal weights, so the blur does not tint the picture.
      EXPECT_FLOAT_EQ(t.weights[i][2], t.weights[i][0]);
    }
  }
}

TEST(BlurTables, HdrFromBloomTexture) {
  // Built by hand instead of from a script, so the technique can be tried first without and then
  // with the bloom texture.
  Ogre::CompositorPtr compositor = Ogre::CompositorManager::getSingleton().create("HdrProbe", Ogre::RGN_DEFAULT);
  Ogre::CompositionTechnique* technique = compositor->createTechnique();
  Ci::CHDRListener hdr;
  hdr.setViewportSize(1024, 768);
  hdr.computeTables(technique);  // no rt_bloom0: tables untouched
  EXPECT_EQ(hdr.bloomSize(), 0);
  EXPECT_FLOAT_EQ(hdr.tables().weights[0][0], 0.0f);

  // The texture's width alone now sets the step, 1/128; the viewport size given above plays no
  // part in the offsets.
  technique->createTextureDefinition("rt_bloom0")->width = 128;
  hdr.computeTables(technique);
  EXPECT_EQ(hdr.bloomSize(), 128);
  EXPECT_NEAR(hdr.tables().weights[0][0], g(0, 3), 1e-6);  // the centre is not scaled
  // Entries 1 and 8 are the first neighbours on either side, and both carry the factor 1.25.
  EXPECT_NEAR(hdr.tables().weights[1][0], 1.25f * g(1, 3), 1e-6);
  EXPECT_NEAR(hdr.tables().weights[8][0], 1.25f * g(1, 3), 1e-6);
  EXPECT_FLOAT_EQ(hdr.tables().offsetsH[1][0], 1.0f / 128);
  // Entry 9 is the second one on the negative side, hence -2.
  EXPECT_FLOAT_EQ(hdr.tables().offsetsV[9][1], -2.0f / 128);
  Ogre::CompositorManager::getSingleton().remove(compositor);
}

// Frame steps of any size reach the end without passing it.
TEST(HeatVision, StepsStopOnTheEnd) {
  struct Case {
    // Rising and falling targets, with small and large steps; the last step of 2.0 is far larger
    // than the whole distance of 0.49.
    float current, end, inc;
  } cases[] = {{0.0f, 0.97f, 0.0166f}, {0.0f, 0.97f, 0.25f}, {1.0f, 0.951f, 0.0334f}, {0.5f, 0.99f, 2.0f}};
  for (const Case& c : cases) {
    Ci::CHeatVisionListener heat;
    heat.setTarget(c.current, c.end);
    int steps = 0;
    const float from = c.current;
    // The limit of 1000 steps turns a listener that never arrives into a failure instead of a
    // hang.
    while (std::fabs(heat.current() - c.end) > 0.001f && steps < 1000) {
      heat.step(c.inc);
      ++steps;
      if (from < c.end)
        EXPECT_LE(heat.current(), c.end);
      else
        EXPECT_GE(heat.current(), c.end);
    }
    ASSERT_LT(steps, 1000) << "never reached " << c.end;
    // The loop stops within 0.001 of the end, but this asks for equality to float precision, so
    // the last step has to land on the end itself.
    EXPECT_FLOAT_EQ(heat.current(), c.end);
    heat.step(c.inc);  // at the end: a new end in [0.95, 1], start from here
    EXPECT_FLOAT_EQ(heat.start(), c.end);
    EXPECT_GE(heat.end(), 0.95f);
    EXPECT_LE(heat.end(), 1.0f);
  }
}

TEST(GlowParams, SetGlowParamsFillsOffsets) {
  Ci::CPostEffectManager effects(nullptr);
  // Both pointers are taken before setGlowParams, so the checks below also require that it fills
  // the same arrays in place.
  const float* offset = effects.glowListener()->offset();
  const float* over = effects.glowListener()->offsetGlow();
  EXPECT_FLOAT_EQ(over[0], 1.0f);
  EXPECT_FLOAT_EQ(over[1], 0.2f);
  // The first argument goes to offset[0], the other two to offsetGlow[0] and [1]; the remaining
  // components must be zero.
  effects.setGlowParams(0.6f, 1.0f, 0.2f);
  const float wantOffset[4] = {0.6f, 0, 0, 0}, wantOver[4] = {1.0f, 0.2f, 0, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(offset[i], wantOffset[i]);
    EXPECT_FLOAT_EQ(over[i], wantOver[i]);
  }
}

TEST(GlowScheme, BlackTechniqueForTheGlowSchemeOnly) {
  Ci::CPostEffectManager effects(nullptr);
  effects.createMaterialListener("Bloom");  // only "Glow" has one
  EXPECT_EQ(effects.glowMaterialListener(), nullptr);
  effects.createMaterialListener("Glow");
  Ci::CGlowMaterialListener* listener = effects.glowMaterialListener();
  ASSERT_NE(listener, nullptr);
  Ogre::MaterialPtr black = Ogre::MaterialManager::getSingleton().getByName("mGlowBlack", "Internal");
  ASSERT_TRUE(black);
  // Called directly, as Ogre does when a material has no technique for the active scheme. The
  // scheme is the lower-case "glow", unlike the compositor's name "Glow".
  Ogre::Technique* technique = listener->handleSchemeNotFound(1, "glow", nullptr, 0, nullptr);
  ASSERT_EQ(technique, black->getTechnique(0));
  const Ogre::Pass* pass = technique->getPass(0);
  EXPECT_EQ(pass->getDiffuse(), Ogre::ColourValue(0, 0, 0, 0));
  EXPECT_EQ(pass->getSpecular(), Ogre::ColourValue(0, 0, 0, 0));
  EXPECT_EQ(pass->getSelfIllumination(), Ogre::ColourValue(0, 0, 0, 1));
  // A null result leaves Ogre to its own choice, so ordinary rendering is not blackened.
  EXPECT_EQ(listener->handleSchemeNotFound(1, "Default", nullptr, 0, nullptr), nullptr);
  effects.desdroyMaterialListener();
  EXPECT_EQ(effects.glowMaterialListener(), nullptr);
  effects.desdroyMaterialListener();  // none: nothing
}

TEST(InsertEffect, UnknownCompositorLogsOneLine) {
  LineCounter counter;
  // Added before the manager is built, so a line logged by its constructor would also count
  // against the single one expected.
  Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&counter);
  Ci::CPostEffectManager effects(nullptr);
  effects.insertEffect("No Such Effect", -1);
  // The log keeps a plain pointer to the counter, which lives on the stack, so it has to be
  // removed before the test returns.
  Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&counter);
  ASSERT_EQ(counter.lines.size(), 1u);
  EXPECT_EQ(counter.lines[0], "CPostEffectManager::insertEffect(), Can not find compositor. No Such Effect");
}

}  // namespace
