#pragma once
// The scene's actors, the avatar system they live in, its decoration factories and
// listener; places the decorations at the start of the main render queue group.
#include <set>

#include <OgreRenderQueueListener.h>

#include "scene/SceneTypes.h"

namespace Ci {
class IAvatarSystem;
}
class IActorHost;
class CPaperDoll;
class CPaperDollMe;
class CPaperDollMirror;
class CActor;
class CDecorationFactoryEntity;
class CDecorationFactoryPUEffect;
class CDecorationFactorySceneNode;
class CDecorationListener;

class CActorMgr : public Ogre::RenderQueueListener {
 public:
  // The actors, the dolls and the decoration factories are made on the host.
  explicit CActorMgr(IActorHost* host);
  // Frees the set, not the actors: destroy does that.
  ~CActorMgr() override;
  CActorMgr(const CActorMgr&) = delete;
  CActorMgr& operator=(const CActorMgr&) = delete;

  void create();
  void destroy();
  void update(float seconds);
  CActor* createActor(const std::string& avatar, const std::vector<uint32_t>& parts,
                      const std::vector<uint32_t>& decorations);
  void startActors();
  void destroyActor(CActor* actor);
  void destroyAllActors();

  void renderQueueStarted(Ogre::uint8 queueGroupId, const Ogre::String& invocation, bool& skip) override;
  void renderQueueEnded(Ogre::uint8, const Ogre::String&, bool&) override {}

  Ci::IAvatarSystem* getAvatarSystem() const { return m_avatarSystem; }
  CPaperDollMe* getDollMe() const { return m_dollMe; }
  CPaperDollMirror* getDollMirror() const { return m_dollMirror; }
  CActor* getCurrentActor() const { return m_currentActor; }
  void setCurrentActor(CActor* actor) { m_currentActor = actor; }
  const std::set<CActor*>& getActors() const { return m_actors; }

 private:
  void _createAvatarSystem();
  // Builds a doll once: node, avatar system, texture, camera and image; a failure is logged.
  void _initDoll(CPaperDoll* doll);
  void _releaseDoll(CPaperDoll* doll);

  IActorHost* m_host;
  CPaperDollMe* m_dollMe;
  CPaperDollMirror* m_dollMirror;
  Ci::IAvatarSystem* m_avatarSystem;
  CDecorationFactoryEntity* m_entityFactory;
  CDecorationFactoryPUEffect* m_effectFactory;
  CDecorationFactorySceneNode* m_nodeFactory;
  CDecorationListener* m_listener;
  std::set<CActor*> m_actors;
  CActor* m_currentActor;
  bool m_listening;
};
