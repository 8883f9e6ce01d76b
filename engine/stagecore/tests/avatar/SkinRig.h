/*
 * Each SkinRig hangs its own scene node under the root of the process-wide engine and builds an
 * avatar system on it, so rigs share a scene manager but not their avatars. Tests create avatars
 * with add, dress them through meshOf, and read the resulting private materials back with
 * firstPass and unitNames.
 */
#pragma once
// An avatar system whose avatars are dressed only through setSkin.
#include <vector>

#include <Ogre.h>

#include "OgreFixture.h"
#include "stagecore/Appearance.h"
#include "stagecore/AppearanceDecal.h"
#include "stagecore/AppearanceMesh.h"
#include "stagecore/Avatar.h"
#include "stagecore/AvatarSystem.h"

namespace avatar_test {

constexpr const char* kPrefix = "skin";

struct SkinRig {
  SkinRig() {
    sceneMgr = Engine::get().sceneMgr();
    parent = sceneMgr->getRootSceneNode()->createChildSceneNode();
    system = static_cast<Ci::CAvatarSystem*>(CreateAvatarSystem(sceneMgr, parent, kPrefix));
  }
  // The system was built on the parent node, so it is destroyed while that node still exists.
  ~SkinRig() {
    DestroyAvatarSystem(system);
    sceneMgr->destroySceneNode(parent);
  }
  SkinRig(const SkinRig&) = delete;
  SkinRig& operator=(const SkinRig&) = delete;

  Ci::CAvatar* add() {
    Ci::IAvatarState* s = system->createAvatar();
    return static_cast<Ci::CAvatarState*>(s)->getAvatar();
  }
  void remove(Ci::CAvatar* a) { system->destroyAvatar(a->getAvatarState()); }
  // Counts the whole shared scene manager, so compare it with a baseline taken earlier in the
  // test.
  size_t entityCount() const { return sceneMgr->getMovableObjects("Entity").size(); }

  Ogre::SceneManager* sceneMgr = nullptr;
  Ogre::SceneNode* parent = nullptr;
  Ci::CAvatarSystem* system = nullptr;
};

inline Ci::CAppearanceMesh* meshOf(Ci::CAvatar* a) { return a->getAppearance()->getMesh(); }

inline Ogre::Pass* firstPass(Ogre::Entity* e, size_t sub = 0) {
  return e->getSubEntity(sub)->getMaterial()->getTechnique(0)->getPass(0);
}

inline std::vector<std::string> unitNames(Ogre::Pass* pass) {
  std::vector<std::string> names;
  for (Ogre::TextureUnitState* u : pass->getTextureUnitStates()) names.push_back(u->getTextureName());
  return names;
}

}  // namespace avatar_test
