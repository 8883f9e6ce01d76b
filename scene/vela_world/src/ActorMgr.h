#pragma once
// The scene's actors, the avatar system they live in, its decoration factories and
// listener; places the decorations at the start of the main render queue group.
#include <set>

#include <OgreRenderQueueListener.h>

#include "SceneTypes.h"

namespace Ci {
class IAvatarSystem;
}
class CScene;
class CActor;
class CDecorationFactoryEntity;
class CDecorationFactoryPUEffect;
class CDecorationFactorySceneNode;
class CDecorationListener;

class CActorMgr : public Ogre::RenderQueueListener {
 public:
  explicit CActorMgr(CScene* scene);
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
  CActor* getCurrentActor() const { return m_currentActor; }
  void setCurrentActor(CActor* actor) { m_currentActor = actor; }
  const std::set<CActor*>& getActors() const { return m_actors; }

 private:
  void _createAvatarSystem();

  CScene* m_scene;
  Ci::IAvatarSystem* m_avatarSystem;
  CDecorationFactoryEntity* m_entityFactory;
  CDecorationFactoryPUEffect* m_effectFactory;
  CDecorationFactorySceneNode* m_nodeFactory;
  CDecorationListener* m_listener;
  std::set<CActor*> m_actors;
  CActor* m_currentActor;
  bool m_listening;
};
