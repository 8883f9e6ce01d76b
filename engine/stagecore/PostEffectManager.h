/*
 * Runs named Ogre compositors on one viewport and supplies the values their shader passes need.
 * The manager adds and removes compositors by name and holds pointers to the listeners. Ogre calls
 * a compositor listener back when it prepares a pass's material, so sizes, blur tables and glow
 * parameters have to be set before that moment to take part in it. The glow material listener
 * works on another path: it answers the material manager when a material lacks the active scheme.
 */
#pragma once
// Full-screen post effects on one viewport: compositors and the listeners that feed
// their fragment programs.
#include <string>

#include <OgreCompositorInstance.h>
#include <OgreMaterialManager.h>

#include "stagecore/StagecoreApi.h"

namespace Ogre {
class Timer;
class Viewport;
class CompositionTechnique;
}  // namespace Ogre

namespace Ci {

// Sample tables of the separable blurs: 15 taps, four floats each.
struct STAGECORE_API CBlurTables {
  // Four floats a tap match one shader constant register, so a table can be uploaded as it lies:
  // 15 registers, 60 floats. Everything is zero until compute() has run.
  float weights[15][4] = {};
  float offsetsH[15][4] = {};
  float offsetsV[15][4] = {};

  // Normal density of deviation `deviation` plus `extra`; taps 1..7 weighted by `sideScale`.
  void compute(float texel, float deviation, float extra, float sideScale = 1.0f);
};

class STAGECORE_API CGaussianListener : public Ogre::CompositorInstance::Listener {
 public:
  ~CGaussianListener() override;
  // Ogre calls this when the pass is compiled, not on each frame. `passId` is the identifier the
  // compositor script gives the pass, so a test on it must agree with the script.
  void notifyMaterialSetup(Ogre::uint32 passId, Ogre::MaterialPtr& mat) override;
  void setViewportSize(int width, int height);
  int width() const { return m_width; }
  int height() const { return m_height; }
  const CBlurTables& tables() const { return m_tables; }

 protected:
  int m_width = 0;
  int m_height = 0;
  CBlurTables m_tables;
};

class STAGECORE_API CHDRListener : public Ogre::CompositorInstance::Listener {
 public:
  ~CHDRListener() override;
  void notifyMaterialSetup(Ogre::uint32 passId, Ogre::MaterialPtr& mat) override;
  void setViewportSize(int width, int height);
  // From the technique's "rt_bloom0" texture; unchanged when there is none.
  void computeTables(Ogre::CompositionTechnique* technique);
  int bloomSize() const { return m_bloomSize; }
  const CBlurTables& tables() const { return m_tables; }

 private:
  int m_width = 0;
  int m_height = 0;
  // Stays 0 until computeTables() finds the bloom texture; a later call that finds none leaves the
  // former size and tables in place.
  int m_bloomSize = 0;
  CBlurTables m_tables;
};

class STAGECORE_API CGlowListener : public Ogre::CompositorInstance::Listener {
 public:
  ~CGlowListener() override;
  void notifyMaterialSetup(Ogre::uint32 passId, Ogre::MaterialPtr& mat) override;
  void setViewportSize(int width, int height);
  void setParams(float a, float b, float c);
  const CBlurTables& tables() const { return m_tables; }
  // Points into the listener itself: four floats that show later changes and are valid only while
  // the listener lives.
  const float* offset() const { return m_offset; }
  const float* offsetGlow() const { return m_offsetGlow; }

 private:
  int m_width = 0;
  int m_height = 0;
  CBlurTables m_tables;
  float m_offset[4] = {0, 0, 0, 0};
  float m_offsetGlow[4] = {1.0f, 0.2f, 0, 0};
};

class STAGECORE_API CHeatVisionListener : public Ogre::CompositorInstance::Listener {
 public:
  CHeatVisionListener();
  ~CHeatVisionListener() override;
  void notifyMaterialSetup(Ogre::uint32 passId, Ogre::MaterialPtr& mat) override;
  // Unlike the set-up hook, this one runs before each draw of the pass, which lets values that
  // change over time reach the program.
  void notifyMaterialRender(Ogre::uint32 passId, Ogre::MaterialPtr& mat) override;

  // Moves current towards end by `inc` seconds; a new end is drawn once it is reached.
  void step(float inc);
  // Leaves m_start alone: after setTarget(0.2f, 0.8f), current() is 0.2 and end() 0.8, while
  // start() still gives its earlier value.
  void setTarget(float current, float end) {
    m_current = current;
    m_end = end;
  }
  float start() const { return m_start; }
  float end() const { return m_end; }
  float current() const { return m_current; }

 private:
  // A shared pointer, so the parameter object outlives the set-up call for as long as this
  // listener holds it.
  Ogre::GpuProgramParametersSharedPtr m_params;
  float m_start = 0;
  float m_end = 0;
  float m_current = 0;
  Ogre::Timer* m_timer;
};

class STAGECORE_API CGlowMaterialListener : public Ogre::MaterialManager::Listener {
 public:
  CGlowMaterialListener();
  ~CGlowMaterialListener() override;
  // The technique returned here is used for the object in place of the missing scheme; null leaves
  // the choice to Ogre's usual fallback.
  Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                        Ogre::Material* originalMaterial, unsigned short lodIndex,
                                        const Ogre::Renderable* rend) override;
  const Ogre::MaterialPtr& blackMaterial() const { return m_black; }

 private:
  Ogre::MaterialPtr m_black;
};

class STAGECORE_API CPostEffectManager {
 public:
  // The viewport is kept as a plain pointer, so it must stay alive while effects are added or
  // removed through this manager.
  explicit CPostEffectManager(Ogre::Viewport* viewport);
  virtual ~CPostEffectManager();

  // Adds the compositor at `position` (-1 appends) and enables it.
  void insertEffect(const std::string& name, int position);
  void removeEffect(const std::string& name);
  void removeAllEffects();
  void setGlowParams(float a, float b, float c);
  void createMaterialListener(const std::string& name);
  // Ogre's material manager keeps plain pointers to its listeners, so a listener has to be
  // unregistered before it is deleted.
  void desdroyMaterialListener();

  CHeatVisionListener* heatVisionListener() const { return m_heatVision; }
  CHDRListener* hdrListener() const { return m_hdr; }
  CGaussianListener* gaussianListener() const { return m_gaussian; }
  CGlowListener* glowListener() const { return m_glow; }
  // Fetch this again after createMaterialListener() or desdroyMaterialListener() rather than
  // keeping the pointer across them.
  CGlowMaterialListener* glowMaterialListener() const { return m_glowMaterial; }

 private:
  Ogre::Viewport* m_viewport;
  CHeatVisionListener* m_heatVision;
  CHDRListener* m_hdr;
  CGaussianListener* m_gaussian;
  CGlowListener* m_glow;
  CGlowMaterialListener* m_glowMaterial;
};

}  // namespace Ci
