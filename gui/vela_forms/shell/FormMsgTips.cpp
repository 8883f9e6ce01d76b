#include "vela_forms/shell/FormMsgTips.h"

CGuiFormMsgTips::CGuiFormMsgTips() = default;
CGuiFormMsgTips::~CGuiFormMsgTips() = default;

void CGuiFormMsgTips::setListener(void* listener) { m_listener = static_cast<IGuiMsgTips::IListener*>(listener); }

void CGuiFormMsgTips::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormMsgTips::addTip(const std::string& /*anchor*/, const std::string& /*text*/, const std::string& /*caption*/,
                             const float& /*seconds*/, int /*flags*/) {}
void CGuiFormMsgTips::addTipStatus(const Gui::_tGuiMsgTipsStatus& /*tip*/) {}
void CGuiFormMsgTips::hide() {}
void CGuiFormMsgTips::setListener(IListener* listener) { m_listener = listener; }
