#include "stagecore/avatar/AppearanceDecal.h"

namespace Ci {

CAppearanceDecal::CAppearanceDecal(CAvatarSystem* system, CAvatar* avatar)
    : m_system(system), m_avatar(avatar) {}

CAppearanceDecal::~CAppearanceDecal() = default;

void CAppearanceDecal::addDecal(const _tDecal&) {}

void CAppearanceDecal::removeDecal(const std::string&, int, int) {}

}  // namespace Ci
