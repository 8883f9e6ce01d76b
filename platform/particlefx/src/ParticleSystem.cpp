/*
 * Implements the run state of the layer's particle systems and the factory that copies them from
 * templates. While a system is attached to a node, a controller passes each frame's time through
 * UpdateValue to _advance, which moves the system on only if it is started and enabled. start and
 * stop change that state together with the emitting flag and the particles. The factory finds the
 * template by the "templateName" parameter and returns a copy that stays silent until start is
 * called.
 */
#include "particlefx/ParticleSystem.h"

#include <OgreController.h>
#include <OgreControllerManager.h>
#include <OgreException.h>
#include <OgreParticleEmitter.h>
#include <OgreParticleSystemManager.h>

namespace ParticleUniverse {

namespace {

// Feeds the frame time to the system it belongs to.
class UpdateValue : public Ogre::ControllerValue<Ogre::Real> {
 public:
  explicit UpdateValue(ParticleSystem* system) : m_system(system) {}
  // The system is only the destination of its controller; the time comes from the controller's
  // source, so there is nothing to read here.
  Ogre::Real getValue() const override { return 0; }
  void setValue(Ogre::Real value) override { m_system->_advance(value); }

 private:
  ParticleSystem* m_system;
};

}  // namespace

const std::string ParticleSystemFactory::PU_FACTORY_TYPE_NAME = "PUParticleSystem";

ParticleSystem::ParticleSystem(const std::string& name, const std::string& resourceGroup)
    : Ogre::ParticleSystem(name, resourceGroup), m_state(PSS_PREPARED), m_enabled(true), m_sinceStart(0) {
  setEmitting(false);
}

ParticleSystem::~ParticleSystem() {}

void ParticleSystem::start() {
  clear();
  // An emitter with a limited duration disables itself when it runs out, so a restart has to
  // enable each one again.
  for (unsigned short i = 0; i < getNumEmitters(); ++i) getEmitter(i)->setEnabled(true);
  setEmitting(true);
  m_sinceStart = 0;
  m_state = PSS_STARTED;
}

void ParticleSystem::stop() {
  setEmitting(false);
  clear();
  m_state = PSS_STOPPED;
}

const Ogre::String& ParticleSystem::getMovableType() const { return ParticleSystemFactory::PU_FACTORY_TYPE_NAME; }

bool ParticleSystem::isVisible() const { return m_enabled && Ogre::ParticleSystem::isVisible(); }

void ParticleSystem::_notifyAttached(Ogre::Node* parent, bool isTagPoint) {
  // Read before the base call, which may create the controller: only one that is new in this call
  // is replaced, and our own is kept if the parent changes without a detach.
  const bool hadController = mTimeController != nullptr;
  Ogre::ParticleSystem::_notifyAttached(parent, isTagPoint);
  // The base made its own frame-time controller: replace it by one that honours the
  // enabled switch and counts the time since the start. The base destroys it on detach.
  if (parent && mTimeController && !hadController) {
    Ogre::ControllerManager& controllers = Ogre::ControllerManager::getSingleton();
    controllers.destroyController(mTimeController);
    mTimeController =
        controllers.createFrameTimePassthroughController(Ogre::ControllerValueRealPtr(new UpdateValue(this)));
  }
}

void ParticleSystem::_advance(Ogre::Real seconds) {
  // A disabled system keeps its state, particles and elapsed time, so enabling it resumes where it
  // left off.
  if (!m_enabled || m_state != PSS_STARTED) return;
  const Ogre::Real scaled = seconds * getSpeedFactor();
  m_sinceStart += scaled;
  _update(scaled);
}

Ogre::MovableObject* ParticleSystemFactory::createInstanceImpl(const Ogre::String& name,
                                                               const Ogre::NameValuePairList* params) {
  Ogre::NameValuePairList::const_iterator it;
  // `it` is assigned only when params is not null; the throw in both failing cases makes its use
  // below valid.
  if (!params || (it = params->find("templateName")) == params->end())
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "no template named for particle system " + name,
                "ParticleSystemFactory::createInstanceImpl");
  Ogre::ParticleSystem* source = m_findTemplate ? m_findTemplate(it->second) : nullptr;
  if (!source)
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "no particle system template " + it->second,
                "ParticleSystemFactory::createInstanceImpl");
  ParticleSystem* system = new ParticleSystem(name, source->getResourceGroupName());
  try {
    // Assigning through the base copies the template's emitters and settings, while the layer's
    // own fields keep their constructor values: prepared, enabled, 0 seconds.
    static_cast<Ogre::ParticleSystem&>(*system) = *source;
  } catch (...) {
    delete system;
    throw;
  }
  // Repeated after the assignment, so that no emitting state taken from the template starts the
  // copy early.
  system->setEmitting(false);
  return system;
}

void ParticleSystemFactory::destroyInstance(Ogre::MovableObject* obj) { delete obj; }

}  // namespace ParticleUniverse
