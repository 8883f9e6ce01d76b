#include "vela_forms/forms/social_shop/FormEmail.h"

CGuiFormEmail::CGuiFormEmail() = default;
CGuiFormEmail::~CGuiFormEmail() = default;

void CGuiFormEmail::setListener(void* listener) { m_listener = static_cast<IGuiEmail::IListener*>(listener); }

void CGuiFormEmail::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormEmail::show() {}
void CGuiFormEmail::hide() {}
const int& CGuiFormEmail::getBoxKind() { return m_boxKind; }
void CGuiFormEmail::reset() { note("reset"); }
void CGuiFormEmail::reply(const Gui::_tEmailMsg& /*mail*/) {}
void CGuiFormEmail::requestDelete(int /*value1*/, int /*value2*/, int /*value3*/) {}
void CGuiFormEmail::setEmailPage(int /*page*/, int /*pageCount*/, const std::vector<Gui::_tEmailList>& /*lines*/,
                                 int /*kind*/) {}
void CGuiFormEmail::showEmail(const Gui::_tEmailMsg& /*mail*/, bool /*sent*/) {}
void CGuiFormEmail::sendResult(bool /*keep*/, int /*ignored*/) {}
void CGuiFormEmail::deleteResult(bool /*flag*/, int /*kind*/, int /*value1*/, int /*value2*/, int /*state*/) {}
void CGuiFormEmail::refreshList() {}
void CGuiFormEmail::writeTo(int /*id*/, const std::string& /*name*/) {}
void CGuiFormEmail::addReceiver(int id, const std::string& name) {
  note("addReceiver " + std::to_string(id) + " " + name);
}
void CGuiFormEmail::selectBox(const int& /*kind*/) {}
void CGuiFormEmail::createEditor(Ci::CUiMgr* uiMgr) {
  note("createEditor");
  m_uiMgr = uiMgr;
}
