#include "vela_forms/forms/social_shop/FormGiveGifts.h"

CGuiFormGiveGifts::CGuiFormGiveGifts() = default;
CGuiFormGiveGifts::~CGuiFormGiveGifts() = default;

void CGuiFormGiveGifts::setListener(void* listener) { m_listener = static_cast<IGuiGiveGifts::IListener*>(listener); }

void CGuiFormGiveGifts::setPosition(const CEGUI::UVector2& /*position*/) {}
void CGuiFormGiveGifts::hide() {}
void CGuiFormGiveGifts::setPlayerId(int /*playerId*/) {}
void CGuiFormGiveGifts::setGiftImage(int /*id*/, const std::string& /*imageset*/) {}
void CGuiFormGiveGifts::setGifts(const std::vector<Gui::_tGuiRoomGift>& /*gifts*/, bool /*flag*/) {}
