#include "stagecore/avatar/AppearanceTexture.h"

namespace Ci {

CAppearanceTexture::CAppearanceTexture(CAvatarSystem* system, CAvatar* avatar)
    : m_system(system), m_avatar(avatar) {}

CAppearanceTexture::~CAppearanceTexture() = default;

void CAppearanceTexture::setSkinTexture(const _tTexture&) {}

}  // namespace Ci
