/*
 * Handles clicks on chat links by their prefix: "user:" raises an event that changes the chat
 * target, and "link:" passes a web address to a replaceable opener.
 */
#include "lumora/features/ChatLinks.h"

#include "lumora/features/CIMOperater.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/GameEventPort.h"
#include "oskit/LinkOpener.h"

namespace {

bool openWithDesktop(const std::string& address) {
  std::string error;
  if (Os::openLink(address, Os::kLinkOpener, &error)) return true;
  Frame::gameLog().error("cannot open the link " + address + ": " + error);
  return false;
}

ChatLinkOpener& opener() {
  static ChatLinkOpener g_opener = openWithDesktop;
  return g_opener;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  // A text shorter than the prefix simply compares unequal, so no length check is needed.
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// An empty function restores the desktop opener, so the stored one can be called without a check.
void setChatLinkOpener(ChatLinkOpener open) { opener() = open ? std::move(open) : ChatLinkOpener(openWithDesktop); }

int onChatLinkClicked(int ownId, const std::string& link) {
  if (startsWith(link, "user:")) {
    std::string nickname;
    int id = 0;
    // A click on the user's own name does nothing, so nobody becomes their own chat target.
    if (CIMOperater::parseUserLink(link, nickname, id) && id != ownId)
      GameEvents::raise<GameEvents::eventChatTargetChanged>(id, nickname);
  } else if (startsWith(link, "link:")) {
    const std::string address = link.substr(5);
    if (Os::isWebLink(address))
      opener()(address);
    else
      Frame::gameLog().error("not an http or https link, not opened: " + address);
  }
  return 0;
}
