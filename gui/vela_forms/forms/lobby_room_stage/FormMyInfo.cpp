#include "vela_forms/forms/lobby_room_stage/FormMyInfo.h"

CGuiFormMyInfo::CGuiFormMyInfo() = default;
CGuiFormMyInfo::~CGuiFormMyInfo() = default;

void CGuiFormMyInfo::setListener(void* listener) { m_listener = static_cast<IGuiMyInfo::IListener*>(listener); }

void CGuiFormMyInfo::updatePlayerInfo(const Gui::_tGuiPlayerInfo& /*info*/) { note("updatePlayerInfo"); }

void CGuiFormMyInfo::setMyInfo(const Gui::_tGuiMyInfo& /*info*/) {}
void CGuiFormMyInfo::setMoney(int /*gold*/, int /*silver*/) {}
void CGuiFormMyInfo::setCrownTooltip(const std::string& /*text*/) {}
void CGuiFormMyInfo::setOnlineTime(int /*seconds*/) {}
