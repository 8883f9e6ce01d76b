#pragma once
// Decal layers of an avatar.
#include <string>
#include <vector>

#include "stagecore/AvatarTypes.h"

namespace Ogre {
class Pass;
}

namespace Ci {

class CAvatarSystem;
class CAvatar;

class STAGECORE_API CAppearanceDecal {
 public:
  CAppearanceDecal(CAvatarSystem* system, CAvatar* avatar);
  CAppearanceDecal(const CAppearanceDecal&) = delete;
  CAppearanceDecal& operator=(const CAppearanceDecal&) = delete;
  // Only forgets the record; the units go with the material copies.
  ~CAppearanceDecal();

  // Appends a unit to pass 0 of the sub-entity; the same key replaces the earlier decal.
  void addDecal(const _tDecal& decal);
  // Removes the pass's unit at index `layer` and its texture.
  void removeDecal(const std::string& part, int subEntity, int layer);

  const std::vector<_tDecal>& getDecals() const { return m_decals; }

 private:
  Ogre::Pass* _getPass(const std::string& part, int subEntity) const;
  const _tDecal* _findDecal(const std::string& part, int subEntity, int layer) const;

  CAvatarSystem* m_system;
  CAvatar* m_avatar;
  std::vector<_tDecal> m_decals;
};

}  // namespace Ci
