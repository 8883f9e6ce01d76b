/*
 * Runs the life cycle of the actors, the two paper dolls and the avatar system with its decoration
 * factories and listener, all through one host. create() builds whatever is still missing and
 * hooks into the scene manager; createActor() then adds actors, which startActors() sets going.
 * Each frame update() advances controllers, dolls and avatars, and the render queue callback
 * refreshes decorations when the main group begins. destroy() undoes all this, users before the
 * things they use. Most calls into the dolls and the avatar system are caught and logged, so one
 * failure does not stop the rest.
 */
#include "vela_world/ActorMgr.h"

#include <exception>

#include <OgreRenderQueue.h>
#include <OgreSceneManager.h>

#include "SceneLog.h"
#include "scene/SceneResource.h"
#include "stagecore/IAvatarSystem.h"
#include "vela_world/Actor.h"
#include "vela_world/AvatarSystemConfig.h"
#include "vela_world/DecorationFactory.h"
#include "vela_world/IActorHost.h"
#include "vela_world/PaperDoll.h"

CActorMgr::CActorMgr(IActorHost* host)
    : m_host(host),
      m_dollMe(nullptr),
      m_dollMirror(nullptr),
      m_avatarSystem(nullptr),
      m_entityFactory(nullptr),
      m_effectFactory(nullptr),
      m_nodeFactory(nullptr),
      m_listener(nullptr),
      m_currentActor(nullptr),
      m_listening(false) {}

CActorMgr::~CActorMgr() {}

// May be called again: each step checks whether its object already exists. Nothing at all is built
// until the scene manager has "scenenode_main", because _createAvatarSystem() fetches that node by
// name and OGRE throws for an unknown one.
void CActorMgr::create() {
  Ogre::SceneManager* sm = m_host->getSceneMgr();
  if (!sm || !sm->hasSceneNode("scenenode_main")) return;
  if (!m_dollMe) m_dollMe = new CPaperDollMe(m_host);
  _initDoll(m_dollMe);
  if (!m_dollMirror) m_dollMirror = new CPaperDollMirror(m_host);
  _initDoll(m_dollMirror);
  if (!m_avatarSystem) _createAvatarSystem();
  // The flag keeps this object from being registered twice, which would run the callback twice per
  // queue group.
  if (!m_listening) {
    sm->addRenderQueueListener(this);
    m_listening = true;
  }
}

void CActorMgr::_initDoll(CPaperDoll* doll) {
  if (doll->isInitialised()) return;
  // Set before the attempt, so a doll whose init() throws is logged once and not tried again by
  // the next create().
  doll->setInitialised(true);
  try {
    doll->init();
    doll->createTexture();
    doll->createImageset();
  } catch (const std::exception& e) {
    scene::log(1, ICommonLog::LC_LIGHTRED, "CActorMgr::create() " + doll->getName() + ": " + e.what());
  }
}

void CActorMgr::_releaseDoll(CPaperDoll* doll) {
  if (!doll) return;
  try {
    doll->release();
  } catch (const std::exception& e) {
    scene::log(1, ICommonLog::LC_LIGHTRED, "CActorMgr::destroy() " + doll->getName() + ": " + e.what());
  }
  // Reached even when release() threw, so the doll is freed either way. The caller must clear its
  // own pointer.
  delete doll;
}

void CActorMgr::_createAvatarSystem() {
  Ogre::SceneManager* sm = m_host->getSceneMgr();
  m_avatarSystem = CreateAvatarSystem(sm, sm->getSceneNode("scenenode_main"), "avatar");
  scene::configAvatarSystem(m_avatarSystem, *m_host->getResMgr()->getResAvatarMgr());
  if (!m_entityFactory) m_entityFactory = new CDecorationFactoryEntity(m_avatarSystem, m_host);
  if (!m_effectFactory) m_effectFactory = new CDecorationFactoryPUEffect(m_host);
  if (!m_nodeFactory) m_nodeFactory = new CDecorationFactorySceneNode(m_host);
  // These names select the factory when a decoration is requested; CCamera_TrackAvatar asks for
  // "cameranode". The avatar system is given raw pointers, while this class keeps ownership and
  // deletes them in destroy().
  m_avatarSystem->registerDecorationFactory("entity", m_entityFactory);
  m_avatarSystem->registerDecorationFactory("pueffect", m_effectFactory);
  m_avatarSystem->registerDecorationFactory("cameranode", m_nodeFactory);
  if (!m_listener) m_listener = new CDecorationListener();
  m_avatarSystem->setDecorationListener(m_listener);
  m_avatarSystem->setAnimTrans(Ci::ANIM_TRANS_BLEND);
}

void CActorMgr::destroy() {
  if (m_listening) {
    if (Ogre::SceneManager* sm = m_host->getSceneMgr()) sm->removeRenderQueueListener(this);
    m_listening = false;
  }
  // Actors go before the avatar system they live in, and that system goes before the factories and
  // the listener registered with it.
  destroyAllActors();
  DestroyAvatarSystem(m_avatarSystem);
  m_avatarSystem = nullptr;
  delete m_entityFactory;
  m_entityFactory = nullptr;
  delete m_effectFactory;
  m_effectFactory = nullptr;
  delete m_nodeFactory;
  m_nodeFactory = nullptr;
  delete m_listener;
  m_listener = nullptr;
  _releaseDoll(m_dollMirror);
  m_dollMirror = nullptr;
  _releaseDoll(m_dollMe);
  m_dollMe = nullptr;
}

void CActorMgr::update(float seconds) {
  for (CActor* actor : m_actors) {
    // Hidden or stopped actors are skipped one by one; the dolls and the avatar system below still
    // advance.
    if (!m_host->showsActor() || !actor->getController()->isRunning()) continue;
    try {
      actor->getController()->update();
    } catch (const std::exception& e) {
      scene::log(1, ICommonLog::LC_LIGHTRED, std::string("CActorMgr::update() ") + e.what());
    }
  }
  // The casts give both pointers one type, without which the braced list could not be deduced.
  for (CPaperDoll* doll : {static_cast<CPaperDoll*>(m_dollMe), static_cast<CPaperDoll*>(m_dollMirror)}) {
    if (!doll) continue;
    try {
      doll->update(seconds);
    } catch (const std::exception& e) {
      scene::log(1, ICommonLog::LC_LIGHTRED, "CActorMgr::update() " + doll->getName() + ": " + e.what());
    }
  }
  if (!m_avatarSystem) return;
  try {
    m_avatarSystem->updateAvatar(seconds);
  } catch (const std::exception& e) {
    scene::log(1, ICommonLog::LC_LIGHTRED, std::string("CActorMgr::update() ") + e.what());
  }
}

// The actor is owned by m_actors and is not started here. Without an avatar system the result is
// null.
CActor* CActorMgr::createActor(const std::string& avatar, const std::vector<uint32_t>& parts,
                               const std::vector<uint32_t>& decorations) {
  if (!m_avatarSystem) return nullptr;
  CActor* actor = new CActor(avatar, m_host, parts, decorations);
  m_actors.insert(actor);
  return actor;
}

void CActorMgr::startActors() {
  for (CActor* actor : m_actors) actor->start();
}

void CActorMgr::destroyActor(CActor* actor) {
  // Cleared whichever actor is passed, so a pointer that is not in the set still leaves no current
  // actor.
  m_currentActor = nullptr;
  // Only a pointer found in the set is deleted, so null or an already destroyed actor is ignored.
  if (!m_actors.erase(actor)) return;
  delete actor;
}

void CActorMgr::destroyAllActors() {
  for (CActor* actor : m_actors) delete actor;
  m_actors.clear();
  m_currentActor = nullptr;
}

void CActorMgr::renderQueueStarted(Ogre::uint8 queueGroupId, const Ogre::String&, bool&) {
  // The callback comes for every queue group; without this test the decorations would be updated
  // many times per frame.
  if (queueGroupId != Ogre::RENDER_QUEUE_MAIN) return;
  if (m_avatarSystem) {
    try {
      m_avatarSystem->updateDecoration();
    } catch (const std::exception& e) {
      scene::log(1, ICommonLog::LC_LIGHTRED, std::string("CActorMgr::renderQueueStarted() ") + e.what());
    }
  }
  // Each doll catches what its avatar system raises.
  if (m_dollMe) m_dollMe->updateDecoration();
  if (m_dollMirror) m_dollMirror->updateDecoration();
}
