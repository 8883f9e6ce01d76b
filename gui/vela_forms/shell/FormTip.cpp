#include "vela_forms/shell/FormTip.h"

#include "vela_forms/api/GuiFormMgr.h"

CGuiFormTip::CGuiFormTip() = default;
CGuiFormTip::~CGuiFormTip() = default;

void CGuiFormTip::setListener(void* listener) { m_listener = static_cast<IGuiTip::IListener*>(listener); }

void CGuiFormTip::countDown() { noteTimer(gTickElapsed); }

void CGuiFormTip::hide() {}
void CGuiFormTip::show(const std::string& /*text*/) {}
