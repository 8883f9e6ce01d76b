/*
 * Creates particle systems from named templates, parsing a template's script the first time it is
 * needed. createSystem() does the work for all callers; createStageParticle() also records the
 * system with its event table, so that setEnabled() and fireEvent() reach it. The systems belong
 * to the particle library's manager and the records to this class, so destroyAll() has to clear
 * both.
 */
#include "vela_world/ParticleMgr.h"

#include <OgreException.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreScriptCompiler.h>

#include "SceneLog.h"
#include "particlefx/ParticleSystemManager.h"
#include "stagecore/UniqueId.h"
#include "vela_world/ISceneEngine.h"

namespace {

const char* const kGroup = "Ogre";

void logError(const std::string& text) { scene::log(1, ICommonLog::LC_LIGHTRED, text); }

// The script patterns go to the script compiler once; it lives with the OGRE root.
void registerPatterns() {
  // The address is remembered rather than a flag, so a compiler manager at another address, made
  // with a new root, gets the patterns too.
  static Ogre::ScriptCompilerManager* registered = nullptr;
  Ogre::ScriptCompilerManager* compiler = Ogre::ScriptCompilerManager::getSingletonPtr();
  if (!compiler || compiler == registered) return;
  compiler->addScriptPattern("*.pua");
  compiler->addScriptPattern("*.pu");
  registered = compiler;
}

// Parses "<template>.pu" from the group "Ogre", else from the group that holds it, into
// that same group: the template takes its material from the group it is parsed into, and
// in another group OGRE would make a blank lit material of that name (white squares).
bool parseScript(const std::string& templateName) {
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  const std::string file = templateName + ".pu";
  std::string group = kGroup;
  // The group is tested first because OGRE raises an exception when asked about a resource in a
  // group it does not know.
  if (!groups.resourceGroupExists(group) || !groups.resourceExists(group, file)) {
    if (!groups.resourceExistsInAnyGroup(file)) return false;
    group = groups.findGroupContainingResource(file);
  }
  Ogre::DataStreamPtr stream = groups.openResource(file, group);
  Ogre::ScriptCompilerManager::getSingleton().parseScript(stream, group);
  return true;
}

}  // namespace

CParticleMgr::CParticleMgr(ISceneEngine* engine) : m_engine(engine), m_switchedOff(false) {}

// Frees the records alone; the particle systems themselves are destroyed by destroyAll().
CParticleMgr::~CParticleMgr() {
  for (_tStageParticle* p : m_stageParticles) delete p;
}

// Returns null after logging when there is no manager, scene, script or template, or when OGRE
// raises; callers have to test for it.
ParticleUniverse::ParticleSystem* CParticleMgr::createSystem(const std::string& templateName) {
  registerPatterns();
  // "_" keeps "fire1" with 2 and "fire" with 12 apart.
  const std::string name = templateName + "_" + std::to_string(m_engine->getUniqueId()->genUniqueId());
  Ogre::SceneManager* sm = m_engine->getSceneMgr();
  ParticleUniverse::ParticleSystemManager* manager = ParticleUniverse::ParticleSystemManager::getSingletonPtr();
  if (!manager || !sm) {
    logError("CParticleMgr::createSystem() no scene manager for the particle system " + name);
    return nullptr;
  }
  try {
    // The script is parsed only while its template is unknown, so later systems of the same
    // template skip the file.
    if (!manager->getParticleSystem(name, sm) && !manager->getParticleSystemTemplate(templateName)) {
      if (!parseScript(templateName)) {
        logError("CParticleMgr::createSystem() no script for the particle template " + templateName);
        return nullptr;
      }
      // The file name and the template name have to agree: a "fire.pu" that defines only "flame"
      // parses well but ends here.
      if (!manager->getParticleSystemTemplate(templateName)) {
        logError("CParticleMgr::createSystem() the script defines no particle template " + templateName);
        return nullptr;
      }
    }
    return manager->createParticleSystem(name, templateName, sm);
  } catch (const Ogre::Exception& e) {
    logError("CParticleMgr::createSystem() cannot make the particle system " + name + ": " + e.getDescription());
  }
  return nullptr;
}

// Systems made directly through createSystem() are not in this list, so events and setEnabled()
// pass them by.
ParticleUniverse::ParticleSystem* CParticleMgr::createStageParticle(const _tParticleUniverseCfg& cfg) {
  ParticleUniverse::ParticleSystem* system = createSystem(cfg.fileName);
  if (!system) return nullptr;
  _tStageParticle* particle = new _tStageParticle();
  // insert() keeps the first action if an event is listed twice.
  for (const auto& e : cfg.events) particle->events.insert(e);
  particle->system = system;
  particle->name = system->getName();
  m_stageParticles.push_back(particle);
  return system;
}

// Invalidates every system pointer handed out before. Recorded systems go by name, then whatever
// else the manager holds, and the templates last, once no system is left that was built from them.
// A later createSystem() parses its script again.
void CParticleMgr::destroyAll() {
  Ogre::SceneManager* sm = m_engine->getSceneMgr();
  ParticleUniverse::ParticleSystemManager* manager = ParticleUniverse::ParticleSystemManager::getSingletonPtr();
  for (_tStageParticle* p : m_stageParticles) {
    if (manager) manager->destroyParticleSystem(p->name, sm);
    delete p;
  }
  m_stageParticles.clear();
  if (!manager) return;
  manager->destroyAllParticleSystems(sm);
  manager->destroyAllParticleSystemTemplates();
  manager->destroyAllAliases();
}

void CParticleMgr::setEnabled(bool on) {
  for (_tStageParticle* p : m_stageParticles) p->system->setEnabled(on);
}

// Looks the event up in each record's own table, so one event can start one system and stop
// another. Systems without that event, and actions other than the three below, are left alone.
void CParticleMgr::fireEvent(const std::string& event) {
  for (_tStageParticle* p : m_stageParticles) {
    std::map<std::string, std::string>::const_iterator it = p->events.find(event);
    if (it == p->events.end()) continue;
    if (it->second == "stop")
      p->system->stop();
    else if (it->second == "start")
      p->system->start();
    else if (it->second == "play")
      p->system->setEnabled(true);
  }
}
