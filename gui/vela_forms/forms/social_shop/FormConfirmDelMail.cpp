#include "vela_forms/forms/social_shop/FormConfirmDelMail.h"

CGuiFormConfirmDelMail::CGuiFormConfirmDelMail() = default;
CGuiFormConfirmDelMail::~CGuiFormConfirmDelMail() = default;

void CGuiFormConfirmDelMail::setListener(void* listener) {
  m_listener = static_cast<IGuiConfirmDelMail::IListener*>(listener);
}

void CGuiFormConfirmDelMail::hide() {}
void CGuiFormConfirmDelMail::show(int /*value1*/, int /*value2*/, int /*value3*/, const std::vector<int>& /*ids*/) {}
