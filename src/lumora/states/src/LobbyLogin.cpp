/*
 * Helpers for logging in to a lobby. They reach the frame configuration and GUI windows through
 * pointers that may be null, turn a network lobby record into a GUI row, time the login phases and
 * hand the player's index to the shop and the storage.
 */
#include "lumora/states/LobbyLogin.h"

#include <cstdio>

#include "gui/IGuiMgr.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/states/IStateHost.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CStorageDb.h"
#include "net/INet.h"
#include "oskit/Clock.h"

namespace LobbyLogin {

// The fallback is a function static, so the returned reference stays valid when there is no host
// or the host has no configuration.
const _tFrameConfig& frameConfig() {
  static const _tFrameConfig g_defaults;
  IStateHost* host = StateHost::get();
  const _tFrameConfig* config = host ? host->config() : nullptr;
  return config ? *config : g_defaults;
}

IGuiTip* tip(IGuiMgr* gui) { return gui ? gui->getTip() : nullptr; }

IGuiLobbyList* lobbyList(IGuiMgr* gui) { return gui ? gui->getLobbyList() : nullptr; }

IGuiLogin* login(IGuiMgr* gui) { return gui ? gui->getLogin() : nullptr; }

Gui::_tGuiLobbyInfo lobbyRow(const Net::_tNetLobbyInfo& lobby) {
  Gui::_tGuiLobbyInfo row;
  row.lobbyId = static_cast<int>(lobby.lobbyId);
  row.lobbyName = lobby.name;
  row.lobbyLoad = static_cast<int>(lobby.loadLevel);
  return row;
}

int millisSince(const CGameInfo* info, int phase) {
  if (!info) return 0;
  // Tick counts wrap: the difference is taken in 32 bits.
  return static_cast<int>(Os::tickCount() - info->mLoginStartTime[phase]);
}

void startLobbyLogin(CGameInfo* info, Net::INet* net, int lobbyId) {
  // The start is marked before the request, so time spent inside the call counts too.
  if (info) info->markLoginStart(1);
  if (net) net->loginLobby(0, 0, lobbyId);
}

void takeSelf(CShop* shop, CStorageDb* store, const Net::_tNetPlayerInfo& self, bool loginShop) {
  if (shop) {
    // Sixteen bytes hold the longest 32-bit value, "-2147483648": 11 characters plus the
    // terminator.
    char id[16];
    std::snprintf(id, sizeof id, "%d", static_cast<int>(self.idx));
    shop->setUserId(id);
    if (loginShop) shop->postLoginShop();
  }
  if (store) store->getBagTable()->setUserIndex(self.idx);
}

}  // namespace LobbyLogin
