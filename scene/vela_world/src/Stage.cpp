/*
 * Builds a named stage from its resource table and takes it down again. start() hangs meshes and
 * particles below a fresh child of scenenode_main, adds the lights and lastly the mirror, which
 * picks its surfaces from the entities just made. A mesh, particle or light that throws is logged
 * and the rest still gets built. stop() undoes this in an order that frees users before what they
 * use, and playParticleAt() adds single effects under further roots that stop() also removes.
 */
#include "vela_world/Stage.h"

#include <exception>

#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreLight.h>
#include <OgreMatrix3.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include "SceneLog.h"
#include "particlefx/ParticleSystem.h"
#include "scene/SceneResource.h"
#include "vela_world/IStageHost.h"
#include "vela_world/ParticleMgr.h"
#include "vela_world/StageMirror.h"

namespace {

void logError(const std::string& text) { scene::log(1, ICommonLog::LC_LIGHTRED, text); }

// Ogre's description is the bare message, while what() on the same exception adds details such as
// its source.
std::string what(const std::exception& e) {
  const Ogre::Exception* ogre = dynamic_cast<const Ogre::Exception*>(&e);
  return ogre ? ogre->getDescription() : std::string(e.what());
}

// OGRE's destroySceneNode only unlinks children, so they are destroyed first. Attached objects are
// merely detached and stay with their owners to destroy.
void destroyNode(Ogre::SceneManager* sm, Ogre::SceneNode* node) {
  if (!node) return;
  node->removeAndDestroyAllChildren();
  sm->destroySceneNode(node);
}

}  // namespace

CStage::CStage(IStageHost* host, const std::string& name, bool mirrorOn)
    : m_started(false), m_name(name), m_host(host), m_rootNode(nullptr), m_mirror(nullptr), m_mirrorOn(mirrorOn) {}

// Frees only the mirror object. Lights, entities and nodes are given back by stop(), which
// CStageMgr::destroyStage() calls before the delete.
CStage::~CStage() { delete m_mirror; }

Ogre::SceneNode* CStage::_makeRoot() const {
  Ogre::SceneManager* sm = m_host->getSceneMgr();
  if (!sm || !sm->hasSceneNode("scenenode_main")) return nullptr;
  return sm->getSceneNode("scenenode_main")->createChildSceneNode();
}

void CStage::start() {
  stop();
  if (m_started) return;
  Ogre::SceneManager* sm = m_host->getSceneMgr();
  boost::shared_ptr<CResStage> res = m_host->getResMgr()->getResStageMgr()->getStage(m_name);
  if (!res) {
    logError("CStage::start() the stage table has no stage " + m_name);
    return;
  }
  Ogre::SceneNode* root = sm ? _makeRoot() : nullptr;
  if (!root) {
    logError("CStage::start() no node scenenode_main for the stage " + m_name);
    return;
  }
  // Set before the building begins, so that stop() also clears a stage that was only partly built.
  // The returns above leave it false.
  m_started = true;
  m_rootNode = root;

  for (const std::string& mesh : res->meshes) {
    try {
      // The entity takes the mesh's name, by which CStageMirror finds it again. OGRE refuses a
      // second entity of that name, so a mesh listed twice is built once: the repeat is logged,
      // and the attached first one stays.
      Ogre::Entity* entity = sm->createEntity(mesh, mesh, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
      entity->setCastShadows(false);
      m_rootNode->attachObject(entity);
      m_entities.push_back(entity);
    } catch (const std::exception& e) {
      logError("CStage::start() cannot build the mesh " + mesh + ": " + what(e));
      if (sm->hasEntity(mesh)) {
        Ogre::Entity* entity = sm->getEntity(mesh);
        // Only an entity this call made and could not attach is removed.
        if (!entity->isAttached()) sm->destroyEntity(entity);
      }
    }
  }

  CParticleMgr* particles = m_host->getParticleMgr();
  for (const _tParticleUniverseCfg* cfg : res->particles) {
    try {
      ParticleUniverse::ParticleSystem* system = particles->createStageParticle(*cfg);
      if (!system) continue;  // logged by the particle manager
      Ogre::SceneNode* node = m_rootNode->createChildSceneNode();
      node->setPosition(cfg->position);
      Ogre::Matrix3 turn;
      // The angles are in degrees and passed as Y, X, Z. A rotate of (0, 90, 0) gives a quarter
      // turn about Y that swings +Z round to +X.
      turn.FromEulerAnglesYXZ(Ogre::Degree(cfg->rotate.y), Ogre::Degree(cfg->rotate.x), Ogre::Degree(cfg->rotate.z));
      node->rotate(Ogre::Quaternion(turn), Ogre::Node::TS_LOCAL);
      node->attachObject(system);
    } catch (const std::exception& e) {
      logError("CStage::start() cannot build the particle " + cfg->fileName + ": " + what(e));
    }
  }
  // Fired after the loop, so that the systems created above already exist. A host that shows no
  // particles still gets them built, only disabled.
  particles->fireEvent("stage_create");
  if (!m_host->showsParticles()) particles->setEnabled(false);

  sm->setAmbientLight(res->ambient);
  for (size_t i = 0; i < res->lights.size(); ++i) {
    // The index keeps names apart: a stage "hall" with two lights makes hall0 and hall1.
    const std::string name = m_name + std::to_string(i);
    try {
      Ogre::Light* light = sm->createLight(name);
      // Recorded before the setters run, so stop() destroys the light even if one of them throws.
      m_lights.push_back(light);
      light->setType(Ogre::Light::LT_DIRECTIONAL);
      // The lights hang on no node: their direction is their own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
      light->setDirection(res->lights[i]->direction);
#pragma GCC diagnostic pop
      light->setDiffuseColour(res->lights[i]->diffuse);
      light->setSpecularColour(res->lights[i]->specular);
    } catch (const std::exception& e) {
      logError("CStage::start() cannot build the light " + name + ": " + what(e));
    }
  }
  m_mirror = new CStageMirror(m_host, m_name, m_mirrorOn);
  m_mirror->build(m_entities);
}

void CStage::stop() {
  if (!m_started) return;
  m_started = false;
  Ogre::SceneManager* sm = m_host->getSceneMgr();
  // The mirror goes first because its surfaces hold raw pointers to the entities destroyed below.
  if (m_mirror) m_mirror->release();
  delete m_mirror;
  m_mirror = nullptr;
  for (Ogre::Light* light : m_lights) sm->destroyLight(light);
  m_lights.clear();
  m_host->getParticleMgr()->destroyAll();
  _dropRoots();
  // Dropping the roots has only detached the entities, so they still have to be destroyed one by
  // one.
  for (Ogre::Entity* entity : m_entities) sm->destroyEntity(entity);
  m_entities.clear();
}

void CStage::_dropRoots() {
  Ogre::SceneManager* sm = m_host->getSceneMgr();
  for (Ogre::SceneNode* node : m_oldRoots) destroyNode(sm, node);
  m_oldRoots.clear();
  destroyNode(sm, m_rootNode);
  m_rootNode = nullptr;
}

// Each call that finds scenenode_main makes a new root. After start() and two calls, m_oldRoots
// holds two roots and m_rootNode the third.
void CStage::playParticleAt(const std::string& templateName, float x, float y, float z) {
  try {
    Ogre::SceneNode* root = _makeRoot();
    if (!root) return;
    // The earlier root keeps its nodes; stop removes it with the new one.
    if (m_rootNode) m_oldRoots.push_back(m_rootNode);
    // Stored before the system is created, so the root is still tracked if that fails.
    m_rootNode = root;
    ParticleUniverse::ParticleSystem* system = m_host->getParticleMgr()->createSystem(templateName);
    if (!system) return;  // logged by the particle manager
    Ogre::SceneNode* node = m_rootNode->createChildSceneNode();
    node->setPosition(x, y, z);
    node->attachObject(system);
    system->start();
  } catch (const std::exception& e) {
    logError("CStage::playParticleAt() cannot start the particle " + templateName + ": " + what(e));
  }
}
