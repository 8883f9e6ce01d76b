#include "vela_forms/forms/social_shop/FormToolTip.h"

CGuiFormToolTip::CGuiFormToolTip() = default;
CGuiFormToolTip::~CGuiFormToolTip() = default;

void CGuiFormToolTip::setListener(void* listener) {
  m_listener = static_cast<IGuiToolTip::IListener*>(listener);
  setChildrenMousePassThrough();
}

void CGuiFormToolTip::requestInfo(int playerId) { note("requestInfo " + std::to_string(playerId)); }
void CGuiFormToolTip::setPlayerInfo(const Gui::_tGuiPlayerInfo& /*info*/) {}
