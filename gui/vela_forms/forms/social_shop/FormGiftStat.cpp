#include "vela_forms/forms/social_shop/FormGiftStat.h"

CGuiFormGiftStat::CGuiFormGiftStat() = default;
CGuiFormGiftStat::~CGuiFormGiftStat() = default;

void CGuiFormGiftStat::setListener(void* listener) { m_listener = static_cast<IGuiGiftStat::IListener*>(listener); }

void CGuiFormGiftStat::show() {}
void CGuiFormGiftStat::hide() {}
void CGuiFormGiftStat::setSentStat(const std::vector<Gui::_GiftStatInfo>& /*stats*/) {}
void CGuiFormGiftStat::setReceivedStat(const std::vector<Gui::_GiftStatInfo>& /*stats*/) {}
void CGuiFormGiftStat::addStatItem(const std::string& /*text1*/, int /*key*/, int /*amount*/,
                                   const std::string& /*text2*/, int /*value*/, const std::string& /*text3*/) {}
void CGuiFormGiftStat::getStatItems(std::vector<Gui::_GiftStatItemInfo>& /*items*/) {}
void CGuiFormGiftStat::clear() {}
void CGuiFormGiftStat::clearStatItems() {}
