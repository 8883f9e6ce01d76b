#include "vela_forms/forms/social_shop/FormStampBox.h"

CGuiFormStampBox::CGuiFormStampBox() = default;
CGuiFormStampBox::~CGuiFormStampBox() = default;

void CGuiFormStampBox::setListener(void* listener) { m_listener = static_cast<IGuiStampBox::IListener*>(listener); }

void CGuiFormStampBox::show() {}
void CGuiFormStampBox::hide() {}
void CGuiFormStampBox::setStamps(const std::vector<Gui::_tStampItem>& /*stamps*/) {}
void CGuiFormStampBox::setItemImage(int /*stampId*/, const std::string& /*pictureFile*/) {}
void CGuiFormStampBox::setTarget(int /*playerId*/) {}
