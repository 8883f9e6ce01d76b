#pragma once
// The skin part entities of an avatar.
#include <map>
#include <string>
#include <vector>

#include "stagecore/AvatarTypes.h"

namespace Ogre {
class Entity;
class SceneNode;
class SubEntity;
}  // namespace Ogre

namespace Ci {

class CAvatarSystem;
class CAvatar;

struct STAGECORE_API _tSkinPart {
  std::string part;
  std::string mesh;                // as the caller gave it
  Ogre::Entity* entity = nullptr;  // owned, through the scene manager
};

class STAGECORE_API CAppearanceMesh {
 public:
  CAppearanceMesh(CAvatarSystem* system, CAvatar* avatar);
  CAppearanceMesh(const CAppearanceMesh&) = delete;
  CAppearanceMesh& operator=(const CAppearanceMesh&) = delete;
  // Entity ids are not given back here.
  ~CAppearanceMesh();

  // Throws the engine's exception when the mesh cannot be loaded; the part is then absent.
  void setSkin(const std::string& part, const std::string& mesh);
  Ogre::Entity* getSkin(const std::string& part) const;
  void castShadows(bool cast, bool receive);

  const std::map<std::string, _tSkinPart>& getParts() const { return m_parts; }

 private:
  void _removeSkin(const std::string& part);
  void _addSkinSource(Ogre::Entity* entity);
  void _removeSkinSource(Ogre::Entity* entity);
  void _cleanupSkinSource();
  void _cloneEntityMaterial(Ogre::Entity* entity);
  void _destroyEntityClonedMaterial(Ogre::Entity* entity);
  void _setSubEntVertexColorEmissive(Ogre::SubEntity* sub);
  void _setEntityGPUCustomParameter(Ogre::Entity* entity);
  void _destroyEntity(Ogre::Entity* entity);

  CAvatarSystem* m_system;
  CAvatar* m_avatar;
  std::map<std::string, _tSkinPart> m_parts;
};

}  // namespace Ci
