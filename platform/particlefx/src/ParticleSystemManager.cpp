/*
 * Keeps one manager per OGRE root and creates, finds and destroys the layer's particle systems in
 * scene managers. The first getSingletonPtr call makes a Link, which owns the manager and,
 * installed as a plug-in, registers the factory with the root. Creation goes through the scene
 * manager to that factory, which calls back into getParticleSystemTemplate for the template to
 * copy. The templates stay in OGRE's own particle manager, and the layer recognises its own by the
 * suffix of their script. As the root goes, shutdown drops the templates, then uninstall removes
 * the factory and deletes the Link with its manager.
 */
#include "particlefx/ParticleSystemManager.h"

#include <vector>

#include <OgreException.h>
#include <OgreParticleSystemManager.h>
#include <OgrePlugin.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>

namespace ParticleUniverse {

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
  // The size test comes first because the subtraction would wrap for a text shorter than the
  // suffix. "glow.pua" ends in "pua", not ".pu", so the two script kinds never match each other's
  // suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Origin of a template: the script file that defined it.
bool fromLayerScript(const Ogre::ParticleSystem* system) {
  const std::string& origin = system->getOrigin();
  return endsWith(origin, ".pu") || endsWith(origin, ".pua");
}

}  // namespace

// Ties the manager to one OGRE root: installed as a plug-in of that root, so that it
// outlives the root's scene managers (which destroy the systems through its factory)
// and goes away with the root.
class ParticleSystemManager::Link : public Ogre::Plugin {
 public:
  explicit Link(Ogre::Root* root) : m_root(root), m_manager(new ParticleSystemManager()) {}
  ~Link() override { delete m_manager; }

  // Returns the slot by reference, so that getSingletonPtr can fill it and uninstall can empty it.
  static Link*& current() {
    static Link* link = nullptr;
    return link;
  }

  const Ogre::String& getName() const override {
    static const Ogre::String name = "ParticleUniverse";
    return name;
  }
  // The root keeps this address, so the factory, and the manager around it, must stay in place
  // until uninstall.
  void install() override { m_root->addMovableObjectFactory(&m_manager->m_factory); }
  void initialise() override {}
  // The root's scene managers are already cleared here.
  void shutdown() override {
    m_manager->destroyAllParticleSystemTemplates();
    m_manager->destroyAllAliases();
  }
  void uninstall() override {
    m_root->removeMovableObjectFactory(&m_manager->m_factory);
    // Emptying the slot lets a later root get a fresh Link instead of a deleted one. The delete
    // has to come last, since the steps before it use members.
    current() = nullptr;
    delete this;
  }

  Ogre::Root* root() const { return m_root; }
  ParticleSystemManager* manager() const { return m_manager; }

 private:
  Ogre::Root* m_root;
  ParticleSystemManager* m_manager;
};

// The lookup captures this, so it is valid only as long as the manager stays at its address; the
// deleted copy operations help to keep that so. It runs when a system is created, not here.
ParticleSystemManager::ParticleSystemManager()
    : m_factory([this](const std::string& templateName) { return getParticleSystemTemplate(templateName); }) {}
ParticleSystemManager::~ParticleSystemManager() {}

ParticleSystemManager* ParticleSystemManager::getSingletonPtr() {
  Ogre::Root* root = Ogre::Root::getSingletonPtr();
  Link*& link = Link::current();
  if (!root) return nullptr;
  if (!link) {
    link = new Link(root);
    // Installing runs install at once, so the factory is registered before the caller receives the
    // manager.
    root->installPlugin(link);
  }
  return link->manager();
}

ParticleSystemManager& ParticleSystemManager::getSingleton() {
  ParticleSystemManager* manager = getSingletonPtr();
  if (!manager) OGRE_EXCEPT(Ogre::Exception::ERR_INVALID_STATE, "no OGRE root", "ParticleSystemManager::getSingleton");
  return *manager;
}

ParticleSystem* ParticleSystemManager::createParticleSystem(const std::string& name, const std::string& templateName,
                                                            Ogre::SceneManager* sceneManager) {
  if (!sceneManager)
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "no scene manager for particle system " + name,
                "ParticleSystemManager::createParticleSystem");
  Ogre::NameValuePairList params;
  params["templateName"] = templateName;
  // The type name leads to m_factory, which makes nothing but the layer's ParticleSystem, so the
  // downcast holds. Its exception for an unknown template passes through to the caller.
  return static_cast<ParticleSystem*>(
      sceneManager->createMovableObject(name, ParticleSystemFactory::PU_FACTORY_TYPE_NAME, &params));
}

void ParticleSystemManager::destroyParticleSystem(ParticleSystem* system, Ogre::SceneManager* sceneManager) {
  if (!system || !sceneManager) return;
  // Names are unique per type within a scene manager, so the pointer found under this name tells
  // whether the system lives here. One of the same name in another scene manager gives a different
  // pointer or null. The system must still be alive, as its name is read.
  if (getParticleSystem(system->getName(), sceneManager) != system) return;
  sceneManager->destroyMovableObject(system);
}

void ParticleSystemManager::destroyParticleSystem(const std::string& name, Ogre::SceneManager* sceneManager) {
  // An unknown name gives null, which the other overload ignores.
  destroyParticleSystem(getParticleSystem(name, sceneManager), sceneManager);
}

void ParticleSystemManager::destroyAllParticleSystems(Ogre::SceneManager* sceneManager) {
  // Restricted to the layer's type name, so OGRE's own particle systems in the scene manager stay.
  if (sceneManager) sceneManager->destroyAllMovableObjectsByType(ParticleSystemFactory::PU_FACTORY_TYPE_NAME);
}

ParticleSystem* ParticleSystemManager::getParticleSystem(const std::string& name,
                                                         Ogre::SceneManager* sceneManager) const {
  // Asked first because getMovableObject throws for a missing name, while this method promises
  // null.
  if (!sceneManager || !sceneManager->hasMovableObject(name, ParticleSystemFactory::PU_FACTORY_TYPE_NAME))
    return nullptr;
  return static_cast<ParticleSystem*>(
      sceneManager->getMovableObject(name, ParticleSystemFactory::PU_FACTORY_TYPE_NAME));
}

Ogre::ParticleSystem* ParticleSystemManager::getParticleSystemTemplate(const std::string& templateName) const {
  Ogre::ParticleSystemManager* templates = Ogre::ParticleSystemManager::getSingletonPtr();
  if (!templates) return nullptr;
  Ogre::ParticleSystem* system = templates->getTemplate(templateName);
  // A template from another script, such as "smoke.particle", counts as not found even though OGRE
  // knows it.
  return system && fromLayerScript(system) ? system : nullptr;
}

void ParticleSystemManager::_removeTemplates(const std::string& suffix) {
  Ogre::ParticleSystemManager* templates = Ogre::ParticleSystemManager::getSingletonPtr();
  if (!templates) return;
  // Names are collected before anything is removed, because erasing a template would invalidate
  // the iterator walking over them.
  std::vector<std::string> names;
  Ogre::ParticleSystemManager::ParticleSystemTemplateIterator it = templates->getTemplateIterator();
  while (it.hasMoreElements()) {
    Ogre::ParticleSystem* system = it.getNext();
    if (endsWith(system->getOrigin(), suffix)) names.push_back(system->getName());
  }
  // The second argument has OGRE delete the template too, so pointers obtained from
  // getParticleSystemTemplate dangle afterwards. Systems already created are copies and are not
  // affected.
  for (const std::string& name : names) templates->removeTemplate(name, true);
}

void ParticleSystemManager::destroyAllParticleSystemTemplates() { _removeTemplates(".pu"); }

void ParticleSystemManager::destroyAllAliases() { _removeTemplates(".pua"); }

}  // namespace ParticleUniverse
