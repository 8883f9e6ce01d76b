#include "lumora/features/CGameMenu.h"

#include "lumora/frame/ChannelLog.h"
#include "oskit/Clipboard.h"

void CGameMenu::showMenuOfKind(int kind, const Net::_tNetPlayerInfo& player) {
  switch (kind) {
    case 0: showFriendMenu(player); break;
    case 1: showBlackListMenu(player); break;
    case 2: showMicOrderMenu(player); break;
    case 3: showRoomPlayerMenu(player); break;
    case 4: showRoomPlayerMenuAlias(player); break;
    case 5: showPlayerMenu(player); break;
    case 6: showPlayerMenuEx(player); break;
    case 8: showStampMenu(player); break;
    default: break;
  }
}

void CGameMenu::copyToClipboard(const char* text, int length) {
  if (!text || length < 0) {
    Frame::gameLog().error("CGameMenu::copyToClipboard : no text");
    return;
  }
  Os::setClipboardText(std::string(text, size_t(length)));
}
