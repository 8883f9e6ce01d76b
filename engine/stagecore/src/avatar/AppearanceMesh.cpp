#include "stagecore/avatar/AppearanceMesh.h"

#include <OgreSceneManager.h>

#include "stagecore/avatar/AvatarSystem.h"

namespace Ci {

// Part entities come with the skin meshes; until then the part holds no entity.
CAppearanceMesh::CAppearanceMesh(CAvatarSystem* system, CAvatar* avatar)
    : m_system(system), m_avatar(avatar) {}

CAppearanceMesh::~CAppearanceMesh() = default;

void CAppearanceMesh::setSkin(const std::string&, const std::string&) {}

Ogre::Entity* CAppearanceMesh::getSkin(const std::string&) const {
  return nullptr;
}

// The receive flag goes to the scene-wide self-shadowing of shadow textures.
void CAppearanceMesh::castShadows(bool, bool receive) {
  m_system->getOgreSceneMgr()->setShadowTextureSelfShadow(receive);
}

}  // namespace Ci
