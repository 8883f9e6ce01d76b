/*
 * Adds decals to and removes them from one avatar, working on the system and avatar pointers given
 * at construction; a removal names its decal by part, sub-entity and layer together.
 */
#pragma once
// Decal layers of an avatar.
#include <string>
#include <vector>

#include "stagecore/avatar/AvatarTypes.h"

namespace Ogre {
class Entity;
class SceneNode;
}

namespace Ci {

class CAvatarSystem;
class CAvatar;

class STAGECORE_API CAppearanceDecal {
 public:
  CAppearanceDecal(CAvatarSystem* system, CAvatar* avatar);
  CAppearanceDecal(const CAppearanceDecal&) = delete;
  CAppearanceDecal& operator=(const CAppearanceDecal&) = delete;
  ~CAppearanceDecal();

  void addDecal(const _tDecal& decal);
  void removeDecal(const std::string& part, int subEntity, int layer);

 private:
  CAvatarSystem* m_system;
  CAvatar* m_avatar;
};

}  // namespace Ci
