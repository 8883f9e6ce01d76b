#pragma once
// What the login state and the lobby-list state share: the frame's settings, the login
// timings, the lobby list's rows and the lobby login with its answer. A missing service
// is skipped.
#include <string>

struct _tFrameConfig;
class IGuiMgr;
class IGuiTip;
class IGuiLobbyList;
class IGuiLogin;
class CGameInfo;
class CShop;
class CStorageDb;
namespace Net {
class INet;
struct _tNetLobbyInfo;
struct _tNetPlayerInfo;
}  // namespace Net
namespace Gui {
struct _tGuiLobbyInfo;
}

namespace LobbyLogin {

// The host's settings; the defaults when there is no host.
const _tFrameConfig& frameConfig();

// The window from the manager; null without a manager.
IGuiTip* tip(IGuiMgr* gui);
IGuiLobbyList* lobbyList(IGuiMgr* gui);
IGuiLogin* login(IGuiMgr* gui);

// The list window's row of a lobby record: id, name and status value.
Gui::_tGuiLobbyInfo lobbyRow(const Net::_tNetLobbyInfo& lobby);

// The milliseconds since the login phase's stamp (0 game, 1 lobby); 0 without the game
// information.
int millisSince(const CGameInfo* info, int phase);

// Stamps the lobby login and asks the plug-in for the lobby (it logs in by the id).
void startLobbyLogin(CGameInfo* info, Net::INet* net, int lobbyId);

// A lobby login that succeeded: the player id as text to the shop (and the shop's web
// login queued when asked) and to the item store's bag.
void takeSelf(CShop* shop, CStorageDb* store, const Net::_tNetPlayerInfo& self, bool loginShop);

}  // namespace LobbyLogin
