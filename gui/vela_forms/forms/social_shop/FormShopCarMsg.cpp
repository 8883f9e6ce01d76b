#include "vela_forms/forms/social_shop/FormShopCarMsg.h"

CGuiFormShopCarMsg::CGuiFormShopCarMsg() = default;
CGuiFormShopCarMsg::~CGuiFormShopCarMsg() = default;

void CGuiFormShopCarMsg::setListener(void* listener) { m_listener = static_cast<IGuiShopCarMsg::IListener*>(listener); }

void CGuiFormShopCarMsg::hide() {}
void CGuiFormShopCarMsg::show(bool /*kind*/) {}
