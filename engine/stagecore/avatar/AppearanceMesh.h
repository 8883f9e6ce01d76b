/*
 * Gives one avatar its skin meshes by part name: setSkin takes a part and a mesh, getSkin finds
 * the entity under the same part name, and castShadows takes casting and receiving as separate
 * flags.
 */
#pragma once
// The skin part entities of an avatar.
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

class STAGECORE_API CAppearanceMesh {
 public:
  CAppearanceMesh(CAvatarSystem* system, CAvatar* avatar);
  CAppearanceMesh(const CAppearanceMesh&) = delete;
  CAppearanceMesh& operator=(const CAppearanceMesh&) = delete;
  ~CAppearanceMesh();

  void setSkin(const std::string& part, const std::string& mesh);
  Ogre::Entity* getSkin(const std::string& part) const;
  void castShadows(bool cast, bool receive);

 private:
  CAvatarSystem* m_system;
  CAvatar* m_avatar;
};

}  // namespace Ci
