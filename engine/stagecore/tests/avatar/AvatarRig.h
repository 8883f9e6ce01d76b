/*
 * Gives each test a node of its own in the shared scene, with the avatar system below it. Tests
 * act through state and system and read the outcome through anim() and player(). The kind is set
 * before the avatar is made, so its first player already has it.
 */
#pragma once
// One avatar system with one avatar whose skin source is the generated mesh.
#include <Ogre.h>

#include "OgreFixture.h"
#include "stagecore/Animation.h"
#include "stagecore/Avatar.h"
#include "stagecore/AvatarSystem.h"

namespace avatar_test {

struct Rig {
  explicit Rig(Ci::_eAnimTrans kind = Ci::ANIM_TRANS_SWITCH) {
    sceneMgr = Engine::get().sceneMgr();
    parent = sceneMgr->getRootSceneNode()->createChildSceneNode();
    system = static_cast<Ci::CAvatarSystem*>(CreateAvatarSystem(sceneMgr, parent, "avatar"));
    system->setAnimTrans(kind);
    state = system->createAvatar();
    avatar = static_cast<Ci::CAvatarState*>(state)->getAvatar();
    skin = addEntity(avatar->getAvatarNode());
    avatar->setSkinSource(skin);
  }
  // Goes in reverse of construction: the avatar and system first, while the entities they refer to
  // still exist, then the entities, then the node. Entities from addEntity() are destroyed here,
  // so tests must not destroy them.
  ~Rig() {
    system->destroyAvatar(state);
    DestroyAvatarSystem(system);
    for (Ogre::Entity* e : entities) sceneMgr->destroyEntity(e);
    sceneMgr->destroySceneNode(parent);
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  Ogre::Entity* addEntity(Ogre::SceneNode* node) {
    Ogre::Entity* e = sceneMgr->createEntity(kMeshFile);
    if (node) node->attachObject(e);
    entities.push_back(e);
    return e;
  }
  Ogre::AnimationState* anim(const char* name) const { return skin->getAnimationState(name); }
  Ci::CAnimationBase* player() const { return avatar->getAnimation()->getPlayer(); }

  Ogre::SceneManager* sceneMgr = nullptr;
  Ogre::SceneNode* parent = nullptr;
  Ci::CAvatarSystem* system = nullptr;
  Ci::IAvatarState* state = nullptr;
  Ci::CAvatar* avatar = nullptr;
  Ogre::Entity* skin = nullptr;
  std::vector<Ogre::Entity*> entities;
};

}  // namespace avatar_test
