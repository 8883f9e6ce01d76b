#include "vela_forms/shell/FormConfirmMsg.h"

CGuiFormConfirmMsg::CGuiFormConfirmMsg() = default;
CGuiFormConfirmMsg::~CGuiFormConfirmMsg() = default;

void CGuiFormConfirmMsg::setListener(void* listener) { m_listener = static_cast<IGuiConfirmMsg::IListener*>(listener); }

void CGuiFormConfirmMsg::hide() {}
void CGuiFormConfirmMsg::show(int /*kind*/) {}
