/*
 * Renders the post effects in a real window and compares the pixels, then checks the shader
 * parameters the listeners write. The fixture starts the engine once per suite and shares it
 * through static members; where no display or engine is available, app stays null and each test
 * skips. The frame tests take a plain picture, insert an effect, and compare again after removing
 * it. The parameter test calls the listeners directly on cloned materials, without drawing. Tests
 * share one viewport and its compositor chain, so each must take out the effects it inserted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <OgreCamera.h>
#include <OgreCompositor.h>
#include <OgreCompositorChain.h>
#include <OgreCompositorManager.h>
#include <OgreGpuProgramParams.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRectangle2D.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>

#include "EngineEnv.h"
#include "stagecore/CoreApp.h"
#include "stagecore/PostEffectManager.h"

namespace {

const char* const kGroup = "Effects";

// Returns tightly packed rows of four bytes per pixel; a 320 by 240 window gives 307200 bytes.
std::vector<unsigned char> grab(Ogre::RenderWindow* window) {
  std::vector<unsigned char> pixels(static_cast<size_t>(window->getWidth()) * window->getHeight() * 4);
  Ogre::PixelBox box(window->getWidth(), window->getHeight(), 1, Ogre::PF_BYTE_RGBA, pixels.data());
  window->copyContentsToMemory(box, box);
  return pixels;
}

// The share of pixels in which red, green or blue differs by more than 16; alpha is ignored. 100
// against 116 counts as equal, 100 against 117 as changed. The tolerance absorbs small rounding
// differences between frames.
double changedShare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  size_t changed = 0;
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(a[i + c]) - int(b[i + c])) > 16) {
        ++changed;
        // One channel is enough; going on would count the same pixel up to three times.
        break;
      }
  }
  // Guards the division for an empty picture.
  return a.empty() ? 0.0 : static_cast<double>(changed) / (a.size() / 4);
}

// The engine on a host window with the effect media, and a white rectangle that also
// glows in the "glow" scheme, on a black background.
class EffectsGl : public ::testing::Test {
 protected:
  // Runs once for EffectsGl and once more for the suite derived from it, so the teardown has to
  // leave the statics null for the next round. Returning early leaves app null, which SetUp turns
  // into a skip.
  static void SetUpTestSuite() {
    if (!engine_test::useTestDisplay()) return;
    engine = new engine_test::Engine(
        "effects", std::string("[") + kGroup + "]\nFileSystem=" + STAGECORE_MEDIA + "effects\n", 320, 240);
    if (!engine->ok()) return;
    app = engine->app();
    // Parses the group's material and compositor scripts; before this the effects and the
    // "Ci/PostEffects" materials cannot be found by name.
    Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup(kGroup);

    Ogre::SceneManager* scene = app->getOgreRoot()->createSceneManager();
    Ogre::Camera* camera = scene->createCamera("effects_test_camera");
    scene->getRootSceneNode()->createChildSceneNode()->attachObject(camera);
    app->getViewport()->setCamera(camera);

    Ogre::MaterialPtr quad = Ogre::MaterialManager::getSingleton().create("EffectsProbe/Quad", kGroup);
    // There are no lights in the scene, so with lighting on the rectangle would not show as white.
    quad->getTechnique(0)->getPass(0)->setLightingEnabled(false);
    Ogre::Technique* glow = quad->createTechnique();
    // With a technique of its own for this scheme the rectangle does not fall back to the black
    // one, and so it is what glows.
    glow->setSchemeName("glow");
    // A technique made by createTechnique starts without passes and would draw nothing.
    glow->createPass()->setLightingEnabled(false);
    rect = new Ogre::Rectangle2D(true);
    // Screen coordinates run from -1 to 1, so the rectangle covers 0.4 by 0.4 of the window, or 16
    // percent. That is above the 0.1 the frame test asks for and leaves a black border for a blur
    // to spread into.
    rect->setCorners(-0.4f, 0.4f, 0.4f, -0.4f);
    // The corners are in screen space, so an infinite box keeps the rectangle from being culled by
    // the camera.
    rect->setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);
    rect->setMaterial(quad);
    scene->getRootSceneNode()->attachObject(rect);
  }
  static void TearDownTestSuite() {
    delete rect;  // its buffers before the root
    rect = nullptr;
    delete engine;
    engine = nullptr;
    app = nullptr;
  }
  void SetUp() override {
    if (!app) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY";
  }
  // The picture read back belongs to the second frame drawn after the caller's last change, not to
  // the first.
  static std::vector<unsigned char> frame() {
    app->render();
    app->render();
    return grab(app->getRenderWnd());
  }
  // Hands out a copy, so that values written by a listener do not stay in the material the
  // compositors use. A missing material gives a null pointer, which the caller has to check.
  static Ogre::MaterialPtr passMaterial(const std::string& name, const std::string& copy) {
    Ogre::MaterialPtr source = Ogre::MaterialManager::getSingleton().getByName(name, kGroup);
    if (!source) return source;
    return source->clone(copy);
  }
  // Points into the parameter storage of the material's first pass, so the result is good only
  // while that material lives. It shows what a listener wrote, without a readback from the GPU.
  static const float* param(Ogre::MaterialPtr& mat, const std::string& name) {
    Ogre::GpuProgramParametersSharedPtr params = mat->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
    const Ogre::GpuConstantDefinition& def = params->getConstantDefinition(name);
    return params->getFloatPointer(def.physicalIndex);
  }

  static engine_test::Engine* engine;
  static Ci::CCoreApp* app;
  static Ogre::Rectangle2D* rect;
};

engine_test::Engine* EffectsGl::engine = nullptr;
Ci::CCoreApp* EffectsGl::app = nullptr;
Ogre::Rectangle2D* EffectsGl::rect = nullptr;

class EffectFrames : public EffectsGl, public ::testing::WithParamInterface<const char*> {};

TEST_P(EffectFrames, EnabledEffectChangesTheFrame) {
  const std::string name = GetParam();
  Ci::CPostEffectManager effects(app->getViewport());
  // Needed for the "Glow" case, where materials without a glow technique must turn black; the
  // other effects run with it in place too.
  effects.createMaterialListener("Glow");
  // Taken before the insertion, as the reference for both comparisons below.
  const std::vector<unsigned char> plain = frame();
  ASSERT_GT(engine_test::litShare(app->getRenderWnd()), 0.1) << "the probe rectangle is drawn";

  effects.insertEffect(name, -1);
  Ogre::CompositorChain* chain = Ogre::CompositorManager::getSingleton().getCompositorChain(app->getViewport());
  ASSERT_EQ(chain->getCompositorInstances().size(), 1u) << name;
  EXPECT_TRUE(chain->getCompositorInstances()[0]->getEnabled());
  const std::vector<unsigned char> with = frame();
  // At 320 by 240 this asks for more than 768 changed pixels, while after the removal fewer than
  // 77 may still differ.
  EXPECT_GT(changedShare(plain, with), 0.01) << name << " leaves the frame as it was";

  effects.removeAllEffects();
  EXPECT_LT(changedShare(plain, frame()), 0.001) << name << " removed";
  effects.desdroyMaterialListener();
}

// The names hold spaces, which gtest does not accept in test names, so the cases keep their
// default numbers.
INSTANTIATE_TEST_SUITE_P(Compositors, EffectFrames, ::testing::Values("Gaussian Blur", "HDR", "Glow", "Heat Vision"));

TEST_F(EffectsGl, InsertionSizesTheTablesFromTheViewport) {
  Ci::CPostEffectManager effects(app->getViewport());
  effects.insertEffect("Gaussian Blur", -1);
  // Position 0 puts HDR ahead of the blur that is already in the chain, as the name check below
  // confirms.
  effects.insertEffect("HDR", 0);
  const int w = app->getViewport()->getActualWidth(), h = app->getViewport()->getActualHeight();
  EXPECT_EQ(effects.gaussianListener()->width(), w);
  EXPECT_EQ(effects.gaussianListener()->height(), h);
  // One step is a pixel of the shorter side: 1/240 for a viewport of 320 by 240.
  EXPECT_FLOAT_EQ(effects.gaussianListener()->tables().offsetsH[1][0], 1.0f / std::min(w, h));
  // Comes from the bloom texture of the HDR compositor, not from the viewport.
  EXPECT_EQ(effects.hdrListener()->bloomSize(), 128);
  Ogre::CompositorChain* chain = Ogre::CompositorManager::getSingleton().getCompositorChain(app->getViewport());
  ASSERT_EQ(chain->getCompositorInstances().size(), 2u);
  EXPECT_EQ(chain->getCompositorInstances()[0]->getCompositor()->getName(), "HDR");
  effects.removeEffect("HDR");
  EXPECT_EQ(chain->getCompositorInstances().size(), 1u);
  effects.removeAllEffects();
}

// The parameters each pass gets at its material setup.
TEST_F(EffectsGl, MaterialSetupSetsPassParameters) {
  Ci::CPostEffectManager effects(app->getViewport());
  // Sizes are set by hand because no effect is inserted here, and insertion is what would
  // otherwise supply them.
  effects.gaussianListener()->setViewportSize(1024, 768);
  effects.glowListener()->setViewportSize(1024, 768);
  effects.setGlowParams(0.6f, 1.0f, 0.2f);
  const Ci::CBlurTables& gt = effects.gaussianListener()->tables();
  const Ci::CBlurTables& lt = effects.glowListener()->tables();
  // One parameter that a listener must write for a given pass id. The 60 floats are 15 samples of
  // four components. The order of directions differs: the Gaussian blur goes vertical in 700 and
  // horizontal in 701, the glow horizontal in 701 and vertical in 702, between its preparation and
  // final passes.
  struct Case {
    Ogre::CompositorInstance::Listener* listener;
    Ogre::uint32 pass;
    const char* material;
    const char* param;
    const float* want;
    int floats;
  } cases[] = {
      {effects.gaussianListener(), 700, "Ci/PostEffects/Blur", "sampleOffsets", &gt.offsetsV[0][0], 60},
      {effects.gaussianListener(), 700, "Ci/PostEffects/Blur", "sampleWeights", &gt.weights[0][0], 60},
      {effects.gaussianListener(), 701, "Ci/PostEffects/Blur", "sampleOffsets", &gt.offsetsH[0][0], 60},
      {effects.glowListener(), 700, "Ci/PostEffects/GlowPrep", "offset", effects.glowListener()->offset(), 4},
      {effects.glowListener(), 701, "Ci/PostEffects/Blur", "sampleOffsets", &lt.offsetsH[0][0], 60},
      {effects.glowListener(), 702, "Ci/PostEffects/Blur", "sampleOffsets", &lt.offsetsV[0][0], 60},
      {effects.glowListener(), 702, "Ci/PostEffects/Blur", "sampleWeights", &lt.weights[0][0], 60},
      {effects.glowListener(), 703, "Ci/PostEffects/GlowFinal", "offsetGlow", effects.glowListener()->offsetGlow(), 4},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Several cases clone the same material, and names must be unique within the manager, hence
    // the running number.
    Ogre::MaterialPtr mat = passMaterial(c.material, "EffectsProbe/Setup" + std::to_string(n++));
    ASSERT_TRUE(mat) << c.material;
    c.listener->notifyMaterialSetup(c.pass, mat);
    const float* got = param(mat, c.param);
    for (int i = 0; i < c.floats; ++i) EXPECT_FLOAT_EQ(got[i], c.want[i]) << c.pass << " " << c.param << " " << i;
    Ogre::MaterialManager::getSingleton().remove(mat);
  }
  const float* offset = effects.glowListener()->offset();
  const float* over = effects.glowListener()->offsetGlow();
  // The loop only shows that shader and listener agree; these lines pin the values, so that two
  // arrays of zeros could not pass.
  EXPECT_FLOAT_EQ(offset[0], 0.6f);
  EXPECT_FLOAT_EQ(over[0], 1.0f);
  EXPECT_FLOAT_EQ(over[1], 0.2f);

  Ogre::MaterialPtr heat = passMaterial("Ci/PostEffects/HeatVision", "EffectsProbe/Heat");
  Ci::CHeatVisionListener* listener = effects.heatVisionListener();
  // Gives the stepping a known range, so the bounds checked below hold however much frame time has
  // gone by.
  listener->setTarget(0.5f, 0.9f);
  // Setup comes before render, the order in which Ogre notifies a compositor listener.
  listener->notifyMaterialSetup(701, heat);
  listener->notifyMaterialRender(701, heat);
  const float* random = param(heat, "random_fractions");
  for (int i = 0; i < 2; ++i) {
    EXPECT_GE(random[i], 0.0f);
    EXPECT_LE(random[i], 1.0f);
  }
  // Only the first two components are random; the third has to stay zero.
  EXPECT_FLOAT_EQ(random[2], 0.0f);
  // The shader must get the value the listener holds after its step, not the one from before.
  EXPECT_FLOAT_EQ(param(heat, "depth_modulator")[0], listener->current());
  EXPECT_GE(listener->current(), 0.5f);
  EXPECT_LE(listener->current(), 0.9f);
  Ogre::MaterialManager::getSingleton().remove(heat);
}

}  // namespace
