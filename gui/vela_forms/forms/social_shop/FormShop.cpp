#include "vela_forms/forms/social_shop/FormShop.h"

#include "stagecore/CUtility.h"

CGuiFormShop::CGuiFormShop() = default;
CGuiFormShop::~CGuiFormShop() = default;

void CGuiFormShop::setListener(void* listener) { m_listener = static_cast<IGuiShop::IListener*>(listener); }

void CGuiFormShop::onTimer(float elapsed) { noteTimer(elapsed); }

IGuiShop::IListener* CGuiFormShop::getListener() { return m_listener; }
void CGuiFormShop::show() {}
void CGuiFormShop::hide() {}
void CGuiFormShop::showTip(const std::string& /*text*/) {}
void CGuiFormShop::setModelGender(bool /*male*/) {}
void CGuiFormShop::openPack() {}
void CGuiFormShop::showCart() {}
void CGuiFormShop::setMoney(int gold, int silver) {
  note("setMoney");
  setText(0, Ci::CUtility::fmtAsCeguiString("%d", gold));
  setText(1, Ci::CUtility::fmtAsCeguiString("%d", silver));
}
void CGuiFormShop::addItem(int /*page*/, int /*pageCount*/, const std::vector<Gui::_tShopItem>& /*goods*/) {}
void CGuiFormShop::updateItem(const Gui::_tShopItem& /*goods*/) {}
void CGuiFormShop::addItem2(int /*page*/, int /*pageCount*/, const std::vector<Gui::_tShopItem>& /*goods*/) {}
void CGuiFormShop::updateItem2(const Gui::_tShopItem& /*goods*/) {}
void CGuiFormShop::setItemImage(int /*id*/, const std::string& /*imageset*/) {}
void CGuiFormShop::clearCart(bool /*flag*/, int /*ignored*/) {}
void CGuiFormShop::resetGiveItem() {}
void CGuiFormShop::addCartItem(int /*id*/, const std::string& /*name*/, int /*gold*/, int /*silver*/, int /*days*/,
                               int /*count*/, const std::string& /*picture*/) {}
bool CGuiFormShop::getCartItem(int /*goodsId*/, Gui::_tItemBuyInfo* /*info*/) { return false; }
