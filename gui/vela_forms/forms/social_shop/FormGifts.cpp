#include "vela_forms/forms/social_shop/FormGifts.h"

CGuiFormGifts::CGuiFormGifts() = default;
CGuiFormGifts::~CGuiFormGifts() = default;

void CGuiFormGifts::setListener(void* listener) { m_listener = static_cast<IGuiGifts::IListener*>(listener); }

void CGuiFormGifts::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormGifts::updatePlayerInfo(const Gui::_tGuiPlayerInfo& /*info*/) { note("updatePlayerInfo"); }

void CGuiFormGifts::show() {}
void CGuiFormGifts::setMyInfo(const Gui::_tGuiMyInfo& /*info*/) {}
void CGuiFormGifts::setBadgeTooltip(const std::string& /*text*/) {}
void CGuiFormGifts::setOnlineTime(int /*seconds*/) {}
void CGuiFormGifts::setMoney(int /*gold*/, int /*silver*/) {}
void CGuiFormGifts::addReceiver(int /*id*/, const std::string& /*name*/) {}
void CGuiFormGifts::setGifts(const std::vector<Gui::_tGuiRoomGift>& /*gifts*/, int /*value*/) {}
bool CGuiFormGifts::isGiftSheetActive() { return false; }
void CGuiFormGifts::setGiftImage(int /*id*/, const std::string& /*imageset*/) {}
void CGuiFormGifts::setBusy(bool /*busy*/) {}
void CGuiFormGifts::setWaiting(bool /*waiting*/) {}
void CGuiFormGifts::disableAll() {}
void CGuiFormGifts::enableAll() {}
void CGuiFormGifts::setItemEnabled(int /*n*/, bool /*enabled*/) {}
