/*
 * Applies texture swaps to an avatar's skin; it holds just the system and avatar pointers, so no
 * list of earlier swaps can be read back from it.
 */
#pragma once
// Skin texture swaps of an avatar.
#include <string>
#include <vector>

#include "stagecore/AvatarTypes.h"

namespace Ogre {
class Entity;
class SceneNode;
}  // namespace Ogre

namespace Ci {

class CAvatarSystem;
class CAvatar;

class STAGECORE_API CAppearanceTexture {
 public:
  CAppearanceTexture(CAvatarSystem* system, CAvatar* avatar);
  CAppearanceTexture(const CAppearanceTexture&) = delete;
  CAppearanceTexture& operator=(const CAppearanceTexture&) = delete;
  ~CAppearanceTexture();

  void setSkinTexture(const _tTexture& texture);

 private:
  CAvatarSystem* m_system;
  CAvatar* m_avatar;
};

}  // namespace Ci
