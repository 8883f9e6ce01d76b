#include "vela_forms/shell/FormMsgBox.h"

#include "vela_forms/api/GuiFormMgr.h"

CGuiFormMsgBox::CGuiFormMsgBox() = default;
CGuiFormMsgBox::~CGuiFormMsgBox() = default;

void CGuiFormMsgBox::setListener(void* listener) { m_listener = static_cast<IGuiMsgBox::IListener*>(listener); }

void CGuiFormMsgBox::countDown() { noteTimer(gTickElapsed); }

void CGuiFormMsgBox::hide() {}
void CGuiFormMsgBox::showWithTitle(int /*kind*/, const std::string& /*title*/, const std::string& /*text*/,
                                   const int& /*seconds*/) {}
void CGuiFormMsgBox::show(int /*kind*/, const std::string& /*text*/) {}
