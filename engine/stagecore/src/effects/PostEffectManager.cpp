/*
 * Puts OGRE compositors on a viewport and feeds their shader constants. insertEffect adds a
 * compositor by name and attaches the matching listener; OGRE then calls that listener with a pass
 * number and material, and it writes precomputed blur tables or parameters into the pass's
 * fragment program. Sizes and tables must be set before the material set-up callback, because the
 * blur listeners copy them to the shader only there. Heat vision also writes new values on each
 * render. The glow effect has a separate material listener that supplies a black technique for the
 * "glow" scheme.
 */
#include "stagecore/PostEffectManager.h"

#include <algorithm>
#include <cmath>

#include <OgreCompositionTechnique.h>
#include <OgreCompositor.h>
#include <OgreCompositorChain.h>
#include <OgreCompositorManager.h>
#include <OgreLogManager.h>
#include <OgreMath.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTimer.h>
#include <OgreViewport.h>

namespace Ci {

namespace {

// Measures by the shorter side: 800 x 600 gives 1/600 for both blur directions. A side of zero or
// less gives 0, which puts all the samples on the centre instead of dividing by zero.
float texelOf(int width, int height) {
  const int side = std::min(width, height);
  return side > 0 ? 1.0f / static_cast<float>(side) : 0.0f;
}

// Gives a null pointer when there is no technique, pass or fragment program. setTable and
// setVector skip null parameters, so callers need no checks of their own.
Ogre::GpuProgramParametersSharedPtr fragmentParams(Ogre::Technique* technique) {
  if (!technique || technique->getNumPasses() == 0) return Ogre::GpuProgramParametersSharedPtr();
  Ogre::Pass* pass = technique->getPass(0);
  if (!pass->hasFragmentProgram()) return Ogre::GpuProgramParametersSharedPtr();
  return pass->getFragmentProgramParameters();
}

// The count is in groups of four floats, so 15 reads 60 floats from the first element on. The
// table must have 15 rows.
void setTable(const Ogre::GpuProgramParametersSharedPtr& params, const char* name, const float (*table)[4]) {
  if (params) params->setNamedConstant(name, &table[0][0], 15, 4);
}

void setVector(const Ogre::GpuProgramParametersSharedPtr& params, const char* name, const float* v) {
  if (params) params->setNamedConstant(name, v, 1, 4);
}

Ogre::Technique* firstTechnique(Ogre::MaterialPtr& mat) {
  mat->load();
  return mat->getNumTechniques() ? mat->getTechnique(0) : nullptr;
}

// The load has to come first: it compiles the material, and only then is it known which techniques
// the hardware supports. The result may be null, which fragmentParams accepts.
Ogre::Technique* bestTechnique(Ogre::MaterialPtr& mat) {
  mat->load();
  return mat->getBestTechnique();
}

// Passes 700 (vertical) and 701 (horizontal) of the gaussian and HDR blurs.
void setBlurPass(Ogre::uint32 passId, Ogre::MaterialPtr& mat, const CBlurTables& t) {
  if (passId == 700) {
    Ogre::GpuProgramParametersSharedPtr params = fragmentParams(firstTechnique(mat));
    setTable(params, "sampleOffsets", t.offsetsV);
    setTable(params, "sampleWeights", t.weights);
  } else if (passId == 701) {
    Ogre::GpuProgramParametersSharedPtr params = fragmentParams(bestTechnique(mat));
    setTable(params, "sampleOffsets", t.offsetsH);
    setTable(params, "sampleWeights", t.weights);
  }
}

}  // namespace

// Fills 15 samples: row 0 is the centre, rows 1 to 7 lie on the positive side and rows 8 to 14
// mirror them. The horizontal and vertical offsets share one set of weights, so a two-pass blur
// treats both axes alike.
void CBlurTables::compute(float texel, float deviation, float extra, float sideScale) {
  const float centre = Ogre::Math::gaussianDistribution(0.0f, 0.0f, deviation) + extra;
  for (int c = 0; c < 3; ++c) weights[0][c] = centre;
  weights[0][3] = 1.0f;
  offsetsH[0][0] = offsetsH[0][1] = offsetsV[0][0] = offsetsV[0][1] = 0.0f;
  for (int i = 1; i < 8; ++i) {
    // The extra weight is added before the scaling, and the scaling leaves the centre alone. With
    // a sideScale of 1.25 the side samples gain a quarter while row 0 keeps its value.
    const float w = (Ogre::Math::gaussianDistribution(static_cast<float>(i), 0.0f, deviation) + extra) * sideScale;
    for (int c = 0; c < 3; ++c) weights[i][c] = w;
    weights[i][3] = 1.0f;
    offsetsH[i][0] = static_cast<float>(i) * texel;
    offsetsH[i][1] = 0.0f;
    offsetsV[i][0] = 0.0f;
    offsetsV[i][1] = static_cast<float>(i) * texel;
  }
  for (int i = 8; i < 15; ++i) {
    // Row i copies row i - 7 with the offset negated. With a texel of 1/256, row 3 lies at 3/256
    // and row 10 at -3/256, both with the same weight. This needs rows 1 to 7 filled first.
    for (int c = 0; c < 3; ++c) weights[i][c] = weights[i - 7][0];
    weights[i][3] = 1.0f;
    offsetsH[i][0] = -offsetsH[i - 7][0];
    offsetsH[i][1] = 0.0f;
    offsetsV[i][0] = 0.0f;
    offsetsV[i][1] = -offsetsV[i - 7][1];
  }
}

CGaussianListener::~CGaussianListener() = default;

void CGaussianListener::setViewportSize(int width, int height) {
  m_width = width;
  m_height = height;
  m_tables.compute(texelOf(width, height), 3.0f, 0.0f);
}

void CGaussianListener::notifyMaterialSetup(Ogre::uint32 passId, Ogre::MaterialPtr& mat) {
  setBlurPass(passId, mat, m_tables);
}

CHDRListener::~CHDRListener() = default;

// Keeps only the size. The tables depend on the bloom texture instead and come from computeTables.
void CHDRListener::setViewportSize(int width, int height) {
  m_width = width;
  m_height = height;
}

void CHDRListener::computeTables(Ogre::CompositionTechnique* technique) {
  if (!technique) return;
  Ogre::CompositionTechnique::TextureDefinition* bloom = technique->getTextureDefinition("rt_bloom0");
  // OGRE uses a width of 0 for textures sized from their target, so there is no fixed size to
  // divide by. The tables then stay as they were.
  if (!bloom || bloom->width == 0) return;
  m_bloomSize = static_cast<int>(bloom->width);
  // One texel of the bloom texture, taken from its width, serves both axes: a width of 256 gives
  // steps of 1/256.
  m_tables.compute(1.0f / static_cast<float>(m_bloomSize), 3.0f, 0.0f, 1.25f);
}

void CHDRListener::notifyMaterialSetup(Ogre::uint32 passId, Ogre::MaterialPtr& mat) {
  setBlurPass(passId, mat, m_tables);
}

CGlowListener::~CGlowListener() = default;

void CGlowListener::setViewportSize(int width, int height) {
  m_width = width;
  m_height = height;
  m_tables.compute(texelOf(width, height), 2.0f, 0.03f);
}

// Only stores the values: a goes to pass 700, b and c to pass 703. The shader sees them at the
// next material set-up, not at once.
void CGlowListener::setParams(float a, float b, float c) {
  m_offset[0] = a;
  m_offsetGlow[0] = b;
  m_offsetGlow[1] = c;
}

// The numbering differs from setBlurPass: here 701 is the horizontal blur and 702 the vertical
// one, while 700 and 703 take the values from setParams.
void CGlowListener::notifyMaterialSetup(Ogre::uint32 passId, Ogre::MaterialPtr& mat) {
  switch (passId) {
    case 700: setVector(fragmentParams(firstTechnique(mat)), "offset", m_offset); break;
    case 701: {
      Ogre::GpuProgramParametersSharedPtr params = fragmentParams(bestTechnique(mat));
      setTable(params, "sampleOffsets", m_tables.offsetsH);
      setTable(params, "sampleWeights", m_tables.weights);
      break;
    }
    case 702: {
      Ogre::GpuProgramParametersSharedPtr params = fragmentParams(firstTechnique(mat));
      setTable(params, "sampleOffsets", m_tables.offsetsV);
      setTable(params, "sampleWeights", m_tables.weights);
      break;
    }
    case 703: setVector(fragmentParams(firstTechnique(mat)), "offsetGlow", m_offsetGlow); break;
    default: break;
  }
}

CHeatVisionListener::CHeatVisionListener() : m_timer(new Ogre::Timer()) {}

CHeatVisionListener::~CHeatVisionListener() { delete m_timer; }

void CHeatVisionListener::notifyMaterialSetup(Ogre::uint32 passId, Ogre::MaterialPtr& mat) {
  if (passId != 701) return;
  // Starts the clock here, so the first render does not count the time since the listener was
  // made.
  m_timer->reset();
  // Kept for notifyMaterialRender, which writes to these same parameters on each render. If null,
  // setVector ignores the writes.
  m_params = fragmentParams(firstTechnique(mat));
}

void CHeatVisionListener::step(float inc) {
  if (std::fabs(m_current - m_end) <= 0.001f) {
    m_end = Ogre::Math::RangeRandom(0.95f, 1.0f);
    m_start = m_current;
    return;
  }
  // A step that would pass the end stops on it, so any frame time converges.
  if (m_current > m_end)
    m_current = std::max(m_current - inc, m_end);
  else
    m_current = std::min(m_current + inc, m_end);
}

void CHeatVisionListener::notifyMaterialRender(Ogre::uint32 passId, Ogre::MaterialPtr&) {
  if (passId != 701) return;
  const float random[4] = {Ogre::Math::UnitRandom(), Ogre::Math::UnitRandom(), 0.0f, 0.0f};
  setVector(m_params, "random_fractions", random);
  // The step is the time since the last render in seconds, so 16 ms moves the depth by 0.016 at
  // most. The reset that follows begins the next interval.
  step(static_cast<float>(m_timer->getMilliseconds()) / 1000.0f);
  m_timer->reset();
  const float depth[4] = {m_current, 0.0f, 0.0f, 0.0f};
  setVector(m_params, "depth_modulator", depth);
}

CGlowMaterialListener::CGlowMaterialListener() {
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  if (!groups.resourceGroupExists("Internal")) groups.createResourceGroup("Internal");
  // A second listener shares the material.
  m_black = Ogre::MaterialManager::getSingleton().getByName("mGlowBlack", "Internal");
  if (!m_black) m_black = Ogre::MaterialManager::getSingleton().create("mGlowBlack", "Internal");
  // A material made by the manager already has one technique with one pass, so both indexes hold
  // for a new material too.
  Ogre::Pass* pass = m_black->getTechnique(0)->getPass(0);
  pass->setDiffuse(0, 0, 0, 0);
  pass->setSpecular(0, 0, 0, 0);
  pass->setAmbient(0, 0, 0);
  pass->setSelfIllumination(0, 0, 0);
}

CGlowMaterialListener::~CGlowMaterialListener() = default;

// OGRE asks here when a material has no technique for the active scheme. Under "glow" such objects
// are drawn black, so they add no light but still hide what is behind them. For other schemes null
// leaves OGRE to its usual fallback.
Ogre::Technique* CGlowMaterialListener::handleSchemeNotFound(unsigned short, const Ogre::String& schemeName,
                                                             Ogre::Material*, unsigned short, const Ogre::Renderable*) {
  if (schemeName == "glow") {
    m_black->load();
    return m_black->getTechnique(0);
  }
  return nullptr;
}

// The viewport may be null: the methods that use it check first and then do nothing.
CPostEffectManager::CPostEffectManager(Ogre::Viewport* viewport)
    : m_viewport(viewport),
      m_heatVision(new CHeatVisionListener()),
      m_hdr(new CHDRListener()),
      m_gaussian(new CGaussianListener()),
      m_glow(new CGlowListener()),
      m_glowMaterial(nullptr) {}

CPostEffectManager::~CPostEffectManager() {
  delete m_heatVision;
  delete m_hdr;
  delete m_gaussian;
  delete m_glow;
}

// An unknown compositor is logged and skipped. A known one whose name matches none of the four
// below is still added and enabled, just without a listener.
void CPostEffectManager::insertEffect(const std::string& name, int position) {
  Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
  Ogre::CompositorPtr compositor = compositors.getByName(name);
  if (!compositor) {
    Ogre::LogManager::getSingleton().logMessage("CPostEffectManager::insertEffect(), Can not find compositor. " + name,
                                                Ogre::LML_NORMAL);
    return;
  }
  if (!m_viewport) return;
  // Any negative position means the end of the chain.
  const size_t at = position < 0 ? Ogre::CompositorChain::LAST : static_cast<size_t>(position);
  Ogre::CompositorInstance* instance = compositors.addCompositor(m_viewport, name, at);
  if (!instance) return;
  compositors.setCompositorEnabled(m_viewport, name, true);
  instance->setEnabled(true);
  const int w = m_viewport->getActualWidth(), h = m_viewport->getActualHeight();
  if (name == "Heat Vision") {
    instance->addListener(m_heatVision);
  } else if (name == "HDR") {
    instance->addListener(m_hdr);
    m_hdr->setViewportSize(w, h);
    // Needs the instance, because the bloom texture is defined in the technique it uses.
    m_hdr->computeTables(instance->getTechnique());
  } else if (name == "Gaussian Blur") {
    instance->addListener(m_gaussian);
    m_gaussian->setViewportSize(w, h);
  } else if (name == "Glow") {
    instance->addListener(m_glow);
    m_glow->setViewportSize(w, h);
  }
}

void CPostEffectManager::removeEffect(const std::string& name) {
  if (m_viewport) Ogre::CompositorManager::getSingleton().removeCompositor(m_viewport, name);
}

// Drops the viewport's whole chain; OGRE makes a new one when an effect is next added.
void CPostEffectManager::removeAllEffects() {
  if (m_viewport) Ogre::CompositorManager::getSingleton().removeCompositorChain(m_viewport);
}

void CPostEffectManager::setGlowParams(float a, float b, float c) { m_glow->setParams(a, b, c); }

void CPostEffectManager::createMaterialListener(const std::string& name) {
  if (name != "Glow") return;
  // Removes an earlier listener first, so that at most one is registered and the old pointer is
  // not lost.
  desdroyMaterialListener();
  m_glowMaterial = new CGlowMaterialListener();
  Ogre::MaterialManager::getSingleton().addListener(m_glowMaterial, "");
}

void CPostEffectManager::desdroyMaterialListener() {
  if (!m_glowMaterial) return;
  // The material manager holds a bare pointer, so the listener must be unregistered before it is
  // deleted.
  Ogre::MaterialManager::getSingleton().removeListener(m_glowMaterial, "");
  delete m_glowMaterial;
  m_glowMaterial = nullptr;
}

}  // namespace Ci
