/*
 * Keeps the list of decorations hung on one avatar, each with its scene node, factory name,
 * parameters and link. Entries can be removed by node, by link name or all at once, and the anchor
 * helper supplies points taken from the avatar's part entities.
 */
#pragma once
// Decorations hung on an avatar.
#include <string>
#include <vector>

#include <OgreVector.h>

#include "stagecore/AvatarTypes.h"

namespace Ogre {
class Entity;
class SceneNode;
}  // namespace Ogre

namespace Ci {

class CAvatarSystem;
class CAvatar;

class STAGECORE_API CAppearanceDecoration {
 public:
  CAppearanceDecoration(CAvatarSystem* system, CAvatar* avatar);
  CAppearanceDecoration(const CAppearanceDecoration&) = delete;
  CAppearanceDecoration& operator=(const CAppearanceDecoration&) = delete;
  ~CAppearanceDecoration();

  Ogre::SceneNode* addDecoration(const std::string& link, const std::string& factory,
                                 const std::vector<std::string>& params);
  void removeDecoration(Ogre::SceneNode* node);
  void removeDecoration(const std::string& link);
  void removeAllDecoration();
  // This is the live list, not a copy: adding or removing a decoration can invalidate iterators
  // into it.
  const std::vector<_tDecoration>& getDecorationList() const { return m_decorations; }
  void updateDecoration();
  void castShadows(bool cast);

 private:
  void _destroy(const _tDecoration& decoration);
  // The body is not in this header, so only the source file that defines it can use it.
  template <typename Pred>
  void _removeIf(Pred pred);
  // "top", "center" and "bottom" of the part entities, in the avatar node's space.
  bool _anchors(Ogre::Vector3& top, Ogre::Vector3& center, Ogre::Vector3& bottom) const;

  CAvatarSystem* m_system;
  CAvatar* m_avatar;
  std::vector<_tDecoration> m_decorations;
};

}  // namespace Ci
