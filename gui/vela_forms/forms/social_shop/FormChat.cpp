#include "vela_forms/forms/social_shop/FormChat.h"

CGuiFormChat::CGuiFormChat() = default;
CGuiFormChat::~CGuiFormChat() = default;

void CGuiFormChat::setListener(void* listener) { m_listener = static_cast<IGuiChat::IListener*>(listener); }

void CGuiFormChat::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormChat::insertBeginRow(int /*channel*/) {}
void CGuiFormChat::insertLink(int /*channel*/, const std::string& /*text1*/, const std::string& /*text2*/,
                              const std::string& /*text3*/, const std::string& /*text4*/, const std::string& /*text5*/,
                              const std::string& /*text6*/) {}
void CGuiFormChat::insertImage(int /*channel*/, const std::string& /*imageset*/, const std::string& /*image*/) {}
void CGuiFormChat::insertImageAni(int /*channel*/, const std::string& /*imageset*/, const std::string& /*image*/,
                                  const std::string& /*frames*/) {}
void CGuiFormChat::insertText(int /*channel*/, const std::string& /*text*/, const std::string& /*font*/,
                              const std::string& /*colour*/) {}
void CGuiFormChat::insertEndRow(int /*channel*/) {}
void CGuiFormChat::clean(int /*channel*/) {}
void CGuiFormChat::cleanFirst(int /*channel*/) {}
int CGuiFormChat::getChannel() { return 0; }
void CGuiFormChat::createEdit(Ci::CUiMgr* uiMgr) {
  note("createEdit");
  m_uiMgr = uiMgr;
}
void CGuiFormChat::createViews(Ci::CUiMgr* uiMgr) {
  note("createViews");
  m_uiMgr = uiMgr;
}
void CGuiFormChat::setFont(const Gui::_tChatFont& font) {
  note("setFont");
  m_font = font;
}
const std::string& CGuiFormChat::getFontColour() { return m_font.colour; }
void CGuiFormChat::setFontColour(const std::string& /*colour*/) {}
void CGuiFormChat::addTarget(const int& /*id*/, const std::string& /*name*/) {}
void CGuiFormChat::renameTarget(const int& /*id*/, const std::string& /*name*/) {}
void CGuiFormChat::removeTarget(const int& /*id*/) {}
bool CGuiFormChat::setTargetEnabled(const int& /*id*/, const bool& /*enabled*/) { return false; }
void CGuiFormChat::addAndSelectTarget(const int& /*id*/, const std::string& /*name*/) {}
void CGuiFormChat::resetTarget(bool /*selectEveryone*/) {}
void CGuiFormChat::insertEditImage(const std::string& /*imageset*/, const std::string& /*image*/,
                                   const std::string& /*file*/) {}
void CGuiFormChat::insertEditImageAni(const std::string& /*imageset*/, const std::string& /*image*/,
                                      const std::string& /*frames*/) {}
void CGuiFormChat::insertEditText(const std::string& /*text*/) {}
std::string CGuiFormChat::getEditText() { return std::string(); }
std::string CGuiFormChat::getEditPlainText() { return std::string(); }
void CGuiFormChat::setEditText(const std::string& /*text*/) {}
void CGuiFormChat::showSendError(unsigned /*kind*/) {}
void CGuiFormChat::setNewMessageFlag(bool /*shown*/) {}
void CGuiFormChat::setMailCount(int /*count*/, int /*ignored*/) {}
void CGuiFormChat::cleanEdit() {}
void CGuiFormChat::setEnabled(bool /*enabled*/) {}
void CGuiFormChat::setEditAction(int /*ignored*/) {}
