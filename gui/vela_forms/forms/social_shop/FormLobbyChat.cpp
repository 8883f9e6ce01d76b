#include "vela_forms/forms/social_shop/FormLobbyChat.h"

CGuiFormLobbyChat::CGuiFormLobbyChat() = default;
CGuiFormLobbyChat::~CGuiFormLobbyChat() = default;

// Reports nothing: the listener is ignored.
void CGuiFormLobbyChat::setListener(void*) {}

void CGuiFormLobbyChat::insertBeginRow() {}
void CGuiFormLobbyChat::insertLink(const std::string& /*text1*/, const std::string& /*text2*/,
                                   const std::string& /*text3*/, const std::string& /*text4*/,
                                   const std::string& /*text5*/, const std::string& /*text6*/) {}
void CGuiFormLobbyChat::insertImage(const std::string& /*imageset*/, const std::string& /*image*/) {}
void CGuiFormLobbyChat::insertImageAni(const std::string& /*imageset*/, const std::string& /*image*/,
                                       const std::string& /*frames*/) {}
void CGuiFormLobbyChat::insertText(const std::string& /*text*/, const std::string& /*font*/,
                                   const std::string& /*colour*/) {}
void CGuiFormLobbyChat::insertEndRow() {}
void CGuiFormLobbyChat::clean() {}
void CGuiFormLobbyChat::cleanFirst() {}
void CGuiFormLobbyChat::createView(Ci::CUiMgr* uiMgr) {
  note("createView");
  m_uiMgr = uiMgr;
}
void CGuiFormLobbyChat::setVisible(bool /*visible*/) {}
