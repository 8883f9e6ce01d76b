#include "vela_forms/forms/social_shop/FormFontColor.h"

CGuiFormFontColor::CGuiFormFontColor() = default;
CGuiFormFontColor::~CGuiFormFontColor() = default;

void CGuiFormFontColor::setListener(void* listener) { m_listener = static_cast<IGuiFontColor::IListener*>(listener); }

void CGuiFormFontColor::load(const std::string& /*dir*/) {}
void CGuiFormFontColor::reserved() {}
