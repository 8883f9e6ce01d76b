/*
 * Passes chat rows on to a view in the window tree and opens the web links clicked in it. The
 * insert and clean calls look the view up by name each time, so the form itself stores no chat
 * text. A click comes back through the callback given in createView(), is reduced to a checked
 * address by lobbyLinkAddress() and goes to the opener, which can be replaced.
 */
#include "vela_forms/forms/social_shop/FormLobbyChat.h"

#include "oskit/LinkOpener.h"
#include "stagecore/CCiCoreUiExShow.h"
#include "stagecore/CUtility.h"
#include "vela_forms/core/Log.h"
#include "vela_forms/forms/social_shop/ChatWidgets.h"

namespace {

const char* const kView = "chat_lobby_chat";
const char* const kHolder = "LobbyMessageListCtrl";
const std::string kHttp = "http://";

bool openWithDesktop(const std::string& address) {
  std::string error;
  if (Os::openLink(address, Os::kLinkOpener, &error)) return true;
  Gui::Core::guiLog(1, "cannot open the link " + address + ": " + error);
  return false;
}

}  // namespace

namespace Gui {

// Chat lines come from other users: the rest of such a line is no address.
std::string lobbyLinkAddress(const std::string& linkText) {
  const size_t at = linkText.find(kHttp);
  // A bare prefix is no address: with "see " before it, at is 4 and 4 + 7 equals the text's size
  // of 11, so the result is empty.
  if (at == std::string::npos || at + kHttp.size() == linkText.size()) return std::string();
  const std::string address = linkText.substr(at);
  // The unsigned type matters: bytes from 0x80 up would be negative in a signed char and count as
  // control characters. One blank refuses the whole address instead of cutting it there.
  for (unsigned char c : address)
    if (c <= ' ' || c == 0x7F) return std::string();
  return address;
}

}  // namespace Gui

CGuiFormLobbyChat::CGuiFormLobbyChat()
    : m_opener(openWithDesktop), m_self(std::make_shared<CGuiFormLobbyChat*>(this)) {}

// The view may outlive the form. Its callback shares this cell, finds null in it and does nothing.
CGuiFormLobbyChat::~CGuiFormLobbyChat() { *m_self = nullptr; }

void CGuiFormLobbyChat::setListener(void* /*listener*/) {}

void CGuiFormLobbyChat::setLinkOpener(LinkOpener opener) {
  // An empty function brings the default back, so m_opener can be called without a check.
  m_opener = opener ? std::move(opener) : LinkOpener(openWithDesktop);
}

Ci::CCiCoreUiExShow* CGuiFormLobbyChat::view() const { return Gui::ChatViewRef(kView).get(); }

void CGuiFormLobbyChat::createView(Ci::CUiMgr* uiMgr) {
  // The callback holds a copy of the shared cell and not the form's own pointer, which could
  // dangle.
  std::shared_ptr<CGuiFormLobbyChat*> self = m_self;
  Gui::createChatView(uiMgr, kView, kHolder, "chat_lobby_chat_vertical_scrollbar", [self](std::string link) {
    if (CGuiFormLobbyChat* form = *self) form->onClickedLink(link);
  });
}

void CGuiFormLobbyChat::onClickedLink(std::string linkText) {
  if (linkText.find(kHttp) == std::string::npos) return;
  const std::string address = Gui::lobbyLinkAddress(linkText);
  if (address.empty()) {
    Gui::Core::guiLog(1, "not a plain web address, not opened: " + linkText);
    return;
  }
  m_opener(address);
}

void CGuiFormLobbyChat::insertBeginRow() { Gui::ChatViewRef(kView).beginRow(); }

void CGuiFormLobbyChat::insertLink(const std::string& text1, const std::string& text2, const std::string& text3,
                                   const std::string& text4, const std::string& text5, const std::string& text6) {
  Gui::ChatViewRef(kView).link(text1, text2, text3, text4, text5, text6);
}

void CGuiFormLobbyChat::insertImage(const std::string& imageset, const std::string& image) {
  Gui::ChatViewRef(kView).image(imageset, image);
}

void CGuiFormLobbyChat::insertImageAni(const std::string& imageset, const std::string& image,
                                       const std::string& frames) {
  Gui::ChatViewRef(kView).imageAni(imageset, image, frames);
}

void CGuiFormLobbyChat::insertText(const std::string& text, const std::string& font, const std::string& colour) {
  Gui::ChatViewRef(kView).text(text, font, colour);
}

void CGuiFormLobbyChat::insertEndRow() { Gui::ChatViewRef(kView).endRow(); }
void CGuiFormLobbyChat::clean() { Gui::ChatViewRef(kView).clean(); }
void CGuiFormLobbyChat::cleanFirst() { Gui::ChatViewRef(kView).cleanFirst(); }

void CGuiFormLobbyChat::setVisible(bool visible) {
  if (CEGUI::Window* list = findCeguiWindow(kHolder)) list->setVisible(visible);
}
