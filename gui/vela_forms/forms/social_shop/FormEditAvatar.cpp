#include "vela_forms/forms/social_shop/FormEditAvatar.h"

CGuiFormEditAvatar::CGuiFormEditAvatar() = default;
CGuiFormEditAvatar::~CGuiFormEditAvatar() = default;

void CGuiFormEditAvatar::setListener(void* listener) { m_listener = static_cast<IGuiEditAvatar::IListener*>(listener); }

void CGuiFormEditAvatar::show(bool /*firstTime*/, const std::string& /*nickname*/,
                              const std::vector<Gui::_tGuiAvatarPartInfo>& /*parts1*/,
                              const std::vector<Gui::_tGuiAvatarPartInfo>& /*parts2*/,
                              const std::vector<Gui::_tGuiAvatarPartInfo>& /*parts3*/,
                              const std::vector<Gui::_tGuiAvatarPartInfo>& /*parts4*/) {}
void CGuiFormEditAvatar::enableButtons() {}
void CGuiFormEditAvatar::setButtonsEnabled(bool /*enabled*/) {}
