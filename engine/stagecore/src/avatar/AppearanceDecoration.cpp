#include "stagecore/avatar/AppearanceDecoration.h"

namespace Ci {

CAppearanceDecoration::CAppearanceDecoration(CAvatarSystem* system, CAvatar* avatar)
    : m_system(system), m_avatar(avatar) {}

CAppearanceDecoration::~CAppearanceDecoration() {
  removeAllDecoration();
}

Ogre::SceneNode* CAppearanceDecoration::addDecoration(const std::string&, const std::string&,
                                                      const std::vector<std::string>&) {
  return nullptr;
}

void CAppearanceDecoration::removeDecoration(Ogre::SceneNode*) {}

void CAppearanceDecoration::removeDecoration(const std::string&) {}

void CAppearanceDecoration::removeAllDecoration() {
  m_decorations.clear();
}

void CAppearanceDecoration::updateDecoration() {}

void CAppearanceDecoration::castShadows(bool) {}

}  // namespace Ci
