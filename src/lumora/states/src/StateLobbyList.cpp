// The lobby-list state: the list of lobbies the plug-in reports, the lobby login and its
// answer, and the way back to the login.
#include "lumora/frame/ChannelLog.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/LobbyLogin.h"
#include "net/INet.h"

namespace {

// The list and its buttons together.
void enableList(IGuiLobbyList* list, bool enabled) {
  if (!list) return;
  list->setButtonsEnabled(enabled);
  list->setEnabled(enabled);
}

IGuiLobbyList* lobbyListOf(CStateGameNew::Box* services) {
  return LobbyLogin::lobbyList(services ? services->mGui : nullptr);
}

}  // namespace

CStateLobbyListNew::~CStateLobbyListNew() = default;

void CStateLobbyListNew::entry() { Frame::stateLine("CStateLobbyList - entry()"); }

void CStateLobbyListNew::exit() { Frame::stateLine("CStateLobbyList - exit()"); }

// The window's rows come back with the plug-in's next adds; the table stays.
void CStateLobbyListNew::init() {
  Frame::stateLine("CStateLobbyList - init()");
  Box* services = box();
  if (services && services->mGui) {
    services->mGui->switchFrame("FrameLobbySelect");
    if (IGuiLobbyList* list = services->mGui->getLobbyList()) {
      list->clearLobbies();
      enableList(list, true);
    }
    if (IGuiSystemMenu* menu = services->mGui->getSystemMenu()) menu->setMode(1);
  }
  if (services && services->mNet) services->mNet->reportUiLoginTime(0, LobbyLogin::millisSince(services->mGameInfo, 0));
}

void CStateLobbyListNew::eventNetAddLobbyListItem(const Net::_tNetLobbyInfo& lobby) {
  if (IGuiLobbyList* list = lobbyListOf(box())) list->addLobby(LobbyLogin::lobbyRow(lobby));
  m_lobbies[static_cast<int32_t>(lobby.lobbyId)] = lobby;
}

void CStateLobbyListNew::eventNetUpdateLobbyListItem(const Net::_tNetLobbyInfo& lobby) {
  if (IGuiLobbyList* list = lobbyListOf(box())) list->updateLobby(LobbyLogin::lobbyRow(lobby));
  m_lobbies[static_cast<int32_t>(lobby.lobbyId)] = lobby;
}

void CStateLobbyListNew::eventNetDeleteLobbyListItem(int lobbyId) {
  if (IGuiLobbyList* list = lobbyListOf(box())) list->removeLobby(lobbyId);
  m_lobbies.erase(lobbyId);
}

// The list stays disabled until the answer. An id no add reported gets an empty record;
// the plug-in logs in by the id alone.
void CStateLobbyListNew::eventGuiLobbyListOnEnterLobby(int lobbyId) {
  Box* services = box();
  enableList(lobbyListOf(services), false);
  m_lobbies.emplace(lobbyId, Net::_tNetLobbyInfo());
  if (services) LobbyLogin::startLobbyLogin(services->mGameInfo, services->mNet, lobbyId);
}

void CStateLobbyListNew::eventNetOnLoginLobby(int result, const std::string& message, const Net::_tNetLobbyInfo& lobby,
                                              const Net::_tNetPlayerInfo& self) {
  Box* services = box();
  IGuiMgr* gui = services ? services->mGui : nullptr;
  if (result != 0) {
    enableList(LobbyLogin::lobbyList(gui), true);
    if (IGuiTip* tip = LobbyLogin::tip(gui)) tip->show(message);
    return;
  }
  if (services) LobbyLogin::takeSelf(services->mShop, services->mStorageDb, self, true);
  setState<CStateLobbyNew>(lobby, self, 0);
}

void CStateLobbyListNew::eventGuiLobbyListOnCancel() { setState<CStateLoginNew>(); }

void CStateLobbyListNew::eventGuiSystemMenuOnClickBtnBack() { eventGuiLobbyListOnCancel(); }
