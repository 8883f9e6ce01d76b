#pragma once
// A particle system of the layer: an OGRE ParticleFX system made from a template, with
// its own movable type, an explicit start and stop, and an enabled switch.
#include <functional>
#include <string>
#include <utility>

#include <OgreParticleSystem.h>

#include "particlefx/ParticlefxApi.h"

namespace ParticleUniverse {

class PARTICLEFX_API ParticleSystem : public Ogre::ParticleSystem {
 public:
  enum ParticleSystemState {
    PSS_PREPARED,  // made, never started
    PSS_STARTED,
    PSS_STOPPED
  };

  ParticleSystem(const std::string& name, const std::string& resourceGroup);
  ~ParticleSystem() override;

  // Clears the particles and emits from the beginning; the elapsed time restarts at 0.
  void start();
  // Stops emitting and removes every particle.
  void stop();
  ParticleSystemState getState() const { return m_state; }
  bool isRunning() const { return m_state == PSS_STARTED; }

  // Off: the system is neither updated nor drawn.
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isEnabled() const { return m_enabled; }

  // Seconds the system has been updated since its last start.
  Ogre::Real getTimeElapsedSinceStart() const { return m_sinceStart; }

  const Ogre::String& getMovableType() const override;
  bool isVisible() const override;
  void _notifyAttached(Ogre::Node* parent, bool isTagPoint = false) override;

  // One frame of time, from the system's frame-time controller.
  void _advance(Ogre::Real seconds);

 private:
  ParticleSystemState m_state;
  bool m_enabled;
  Ogre::Real m_sinceStart;
};

// Makes the layer's systems inside a scene manager; "templateName" names the template,
// found through the lookup its owner hands it.
class PARTICLEFX_API ParticleSystemFactory : public Ogre::MovableObjectFactory {
 public:
  static const std::string PU_FACTORY_TYPE_NAME;
  // The template of a name, or null.
  using TemplateLookup = std::function<Ogre::ParticleSystem*(const std::string& templateName)>;

  explicit ParticleSystemFactory(TemplateLookup findTemplate) : m_findTemplate(std::move(findTemplate)) {}

  const Ogre::String& getType() const override { return PU_FACTORY_TYPE_NAME; }
  void destroyInstance(Ogre::MovableObject* obj) override;

 protected:
  Ogre::MovableObject* createInstanceImpl(const Ogre::String& name, const Ogre::NameValuePairList* params) override;

 private:
  TemplateLookup m_findTemplate;
};

}  // namespace ParticleUniverse
