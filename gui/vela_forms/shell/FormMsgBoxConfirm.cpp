#include "vela_forms/shell/FormMsgBoxConfirm.h"

#include "vela_forms/api/GuiFormMgr.h"

CGuiFormMsgBoxConfirm::CGuiFormMsgBoxConfirm() = default;
CGuiFormMsgBoxConfirm::~CGuiFormMsgBoxConfirm() = default;

void CGuiFormMsgBoxConfirm::setListener(void* listener) {
  m_listener = static_cast<IGuiMsgBoxConfirm::IListener*>(listener);
}

void CGuiFormMsgBoxConfirm::countDown() { noteTimer(gTickElapsed); }

void CGuiFormMsgBoxConfirm::hide() {}
void CGuiFormMsgBoxConfirm::show(const std::string& /*text*/) {}
void CGuiFormMsgBoxConfirm::showWithoutCountdown(const std::string& /*text*/) {}
