#include "vela_forms/forms/social_shop/FormToolTipItems.h"

CGuiFormToolTipItems::CGuiFormToolTipItems() = default;
CGuiFormToolTipItems::~CGuiFormToolTipItems() = default;

void CGuiFormToolTipItems::setListener(void* listener) {
  m_listener = static_cast<IGuiToolTipItems::IListener*>(listener);
  setChildrenMousePassThrough();
}

void CGuiFormToolTipItems::requestInfo(int /*itemId*/) {}
void CGuiFormToolTipItems::setItemInfo(const Gui::_tItemInfo& /*info*/) {}
