/*
 * Tells whether an avatar has a named bone, by searching the skeletons of the entities attached
 * directly to its scene node.
 */
#include "vela_world/AvatarBones.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <OgreSkeletonInstance.h>

#include "stagecore/IAvatarSystem.h"

namespace scene {

bool hasBone(Ci::IAvatarState* avatar, const std::string& bone) {
  Ogre::SceneNode* node = avatar ? avatar->getOgreSceneNode() : nullptr;
  if (!node) return false;
  for (unsigned short i = 0; i < node->numAttachedObjects(); ++i) {
    Ogre::Entity* entity = dynamic_cast<Ogre::Entity*>(node->getAttachedObject(i));
    // Entities without a skeleton and objects of other kinds are passed over.
    if (entity && entity->getSkeleton() && entity->getSkeleton()->hasBone(bone)) return true;
  }
  return false;
}

}  // namespace scene
