#pragma once
// The layer's singleton: systems from templates per scene manager, the templates that
// the layer's scripts define ("*.pu" templates, "*.pua" aliases).
#include <string>

#include "particlefx/ParticleSystem.h"
#include "particlefx/ParticlefxApi.h"

namespace Ogre {
class SceneManager;
}

namespace ParticleUniverse {

class PARTICLEFX_API ParticleSystemManager {
 public:
  // The manager of the current OGRE root, made on first use; it goes with that root.
  // Null while no root exists.
  static ParticleSystemManager* getSingletonPtr();
  // As getSingletonPtr; throws Ogre::Exception while no root exists.
  static ParticleSystemManager& getSingleton();

  // A new, unstarted, unattached system copied from the template. Throws
  // Ogre::Exception for an unknown template or a name already taken.
  ParticleSystem* createParticleSystem(const std::string& name, const std::string& templateName,
                                       Ogre::SceneManager* sceneManager);
  // Nothing for null or a system of another scene manager.
  void destroyParticleSystem(ParticleSystem* system, Ogre::SceneManager* sceneManager);
  void destroyParticleSystem(const std::string& name, Ogre::SceneManager* sceneManager);
  void destroyAllParticleSystems(Ogre::SceneManager* sceneManager);
  // Null when the scene manager holds no system of that name.
  ParticleSystem* getParticleSystem(const std::string& name, Ogre::SceneManager* sceneManager) const;

  // The template of that name defined by a "*.pu" or "*.pua" script; null when none.
  Ogre::ParticleSystem* getParticleSystemTemplate(const std::string& templateName) const;
  // Drops the templates of the "*.pu" scripts; parsing a script again defines them anew.
  void destroyAllParticleSystemTemplates();
  // Drops the templates of the "*.pua" scripts.
  void destroyAllAliases();

  class Link;

 private:
  ParticleSystemManager();
  ~ParticleSystemManager();
  ParticleSystemManager(const ParticleSystemManager&) = delete;
  ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

  void _removeTemplates(const std::string& suffix);

  ParticleSystemFactory m_factory;
};

}  // namespace ParticleUniverse
