// The login state: the account login, the remembered account, the two web pages and,
// with "AutoLobby", the lobby login of lobby 1.
#include "basekit/CMD5.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/IStateHost.h"
#include "lumora/states/LobbyLogin.h"
#include "lumora/states/RememberedAccount.h"
#include "lumora/states/WebPages.h"
#include "lumora/stores/CShop.h"
#include "net/INet.h"

using LobbyLogin::frameConfig;

namespace {

// Set for the run; the first init clears it.
bool g_firstInit = true;

// The remembered-account file; empty without a host.
std::string accountFile() {
  IStateHost* host = StateHost::get();
  // Both account handlers test for this empty path and then leave the disk alone.
  return host ? host->media().file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgConfig) : std::string();
}

// A missing record is passed on as a null GUI, and callers test the returned list before they use
// it, so the network events need no checks of their own.
IGuiLobbyList* lobbyListOf(CStateGameNew::Box* services) {
  return LobbyLogin::lobbyList(services ? services->mGui : nullptr);
}

}  // namespace

CStateLoginNew::~CStateLoginNew() = default;

void CStateLoginNew::entry() { Frame::stateLine("CStateLogin - entry()"); }

void CStateLoginNew::exit() {
  Frame::stateLine("CStateLogin - exit()");
  // The services in the record are borrowed: CStateReleaseNew deletes them and sets the fields to
  // null, so each pointer is tested before use.
  Box* services = box();
  if (!services || !services->mGui) return;
  if (IGuiMsgTips* tips = services->mGui->getMsgBoxLogout()) tips->hide();
  // Takes down a box that init(message) may have opened, so that it does not stay over the next
  // state.
  if (IGuiMsgBox* message = services->mGui->getMsgBox()) message->hide();
}

void CStateLoginNew::init() {
  Frame::stateLine("CStateLogin - init()");
  Box* services = box();
  IGuiMgr* gui = services ? services->mGui : nullptr;
  if (gui) {
    gui->switchFrame("FrameLogin");
    if (IGuiLogin* login = gui->getLogin()) login->reset(0);
    if (IGuiSystemMenu* menu = gui->getSystemMenu()) menu->setMode(0);
  }
  // Entering the login state ends any lobby session, whichever way the state was reached.
  if (services && services->mNet) services->mNet->logoutLobby();
  // The flag belongs to the file, not to the state object, so a second login state in the same run
  // leaves the tip as it finds it.
  if (g_firstInit) {
    g_firstInit = false;
    if (IGuiTip* tip = LobbyLogin::tip(gui)) tip->hide();
  }
  eventPlayBackgroundMusic(true);
}

void CStateLoginNew::init(const std::string& message) {
  // The plain init comes first because it switches the frame; the message then appears over the
  // login frame. Without a GUI the message is dropped.
  init();
  Box* services = box();
  if (!services || !services->mGui) return;
  // Open forms are closed before the message box is shown; in the other order the call could close
  // the new box too.
  services->mGui->closeModalForms(true);
  if (IGuiMsgBox* messageBox = services->mGui->getMsgBox()) messageBox->showWithTitle(0, "系统提示", message, 0);
}

// Sends the login request and returns without a result; the answer arrives in eventNetOnLogin. The
// account is trimmed and the password turned into its MD5 hex text first, and line is only read.
void CStateLoginNew::eventGuiLoginOnClickBtnLogin(const std::string& account, const std::string& password, int& line) {
  const std::string trimmed = RememberedAccount::trim(account);
  Box* services = box();
  if (IGuiTip* tip = LobbyLogin::tip(services ? services->mGui : nullptr)) tip->show("正在验证用户名密码...");
  Co::CMD5 md5;
  md5.feed(password);
  const std::string digest = md5.hex();
  if (!services) return;
  if (services->mNet) {
    const _tFrameConfig& config = frameConfig();
    IStateHost* host = StateHost::get();
    Net::_tNetLoginInfo request;
    // One request carries both the authentication and the lobby list endpoint, each taken from the
    // configuration.
    request.authAddress = config.strAuthIp;
    request.authPort = config.usAuthPort;
    request.channelAddress = config.strLobbylistIp;
    request.channelPort = config.usLobbylistPort;
    request.account = trimmed;
    request.password = digest;
    // The selector is the host's client version, or 0 without a host.
    request.channelSelector = static_cast<int32_t>(host ? host->clientVersion() : 0);
    request.line = line;
    // Mark 0 must be set before the request goes out: eventNetOnLogin measures the login time from
    // it, and a later mark would make that time too short.
    if (services->mGameInfo) services->mGameInfo->markLoginStart(0);
    services->mNet->loginGame(request);
  }
  // The shop receives the same trimmed account and digest as the request, without waiting for the
  // answer and even when there is no network service.
  if (services->mShop) {
    services->mShop->setPassword(digest);
    services->mShop->setAccount(trimmed);
  }
}

// The top state's exit request: the close comes back as the exit question.
void CStateLoginNew::eventGuiLoginOnCancel() { eventGuiSystemMenuOnClickBtnExit(); }

// "%s?introducer=%s&subintro=%s&mac=%s" with the values as they are, unescaped.
void CStateLoginNew::eventGuiLoginOnClickBtnRegister() {
  IStateHost* host = StateHost::get();
  const IStateHost::Introducer introducer = host ? host->introducer() : IStateHost::Introducer();
  // The query starts with its own "?", so the configured address must not contain one already.
  // Values a, b and c give "?introducer=a&subintro=b&mac=c".
  WebPages::open(frameConfig().strRegister + "?introducer=" + introducer.name + "&subintro=" + introducer.subName +
                 "&mac=" + introducer.macAddr);
}

void CStateLoginNew::eventGuiLoginOnClickBtnResetPassword() { WebPages::open(frameConfig().strPasswdReSet); }

void CStateLoginNew::eventGuiLoginOnSaveAccount(const std::string& account, const std::string& password, int& kind,
                                                int& line) {
  // Also called by eventGuiLoginGetAccount to create the file. The values are handed on as given;
  // the account is trimmed only on the login click. Without a path nothing is saved.
  const std::string path = accountFile();
  if (path.empty()) return;
  RememberedAccount::Entry entry;
  entry.account = account;
  entry.password = password;
  entry.kind = kind;
  entry.line = line;
  RememberedAccount::save(path, entry);
}

void CStateLoginNew::eventGuiLoginGetAccount(std::string& account, std::string& password, int& kind, int& line) {
  const std::string path = accountFile();
  RememberedAccount::Entry entry;
  // Seeds the entry with the caller's line, because all four arguments are overwritten at the end.
  // With no path, a line of 2 comes back as 2, while the account and password come back empty.
  entry.line = line;
  if (!path.empty()) {
    if (!RememberedAccount::exists(path)) {
      // A first start: the file with empty values.
      int noKind = 0, firstLine = 0;
      eventGuiLoginOnSaveAccount(std::string(), std::string(), noKind, firstLine);
    }
    // A file created just above is read back like an existing one, so a first start takes the same
    // route as later ones.
    RememberedAccount::load(path, frameConfig().strOldPasswordKey, entry);
  }
  account = entry.account;
  password = entry.password;
  kind = entry.kind;
  line = entry.line;
}

void CStateLoginNew::eventNetOnLogin(int result, const std::string& message) {
  Box* services = box();
  IGuiMgr* gui = services ? services->mGui : nullptr;
  IGuiTip* tip = LobbyLogin::tip(gui);
  // Any result other than 0 is a failure: the state stays, the message is shown in the tip and the
  // form is reset for another try.
  if (result != 0) {
    if (tip) tip->show(message);
    if (IGuiLogin* login = LobbyLogin::login(gui)) login->reset(0);
  } else {
    if (tip) tip->hide();
    // With the setting on, the state does not change here; eventNetOnLoginLobby changes it once
    // the lobby has answered. Otherwise the user goes to the lobby list at once.
    if (frameConfig().bAutoLobby) {
      if (tip) tip->show("正在登录大厅...");
      if (services && services->mNet)
        services->mNet->reportUiLoginTime(0, LobbyLogin::millisSince(services->mGameInfo, 0));
    } else {
      setState<CStateLobbyListNew>();
    }
  }
  // Ends the music that init started, after a failed login as well as a successful one.
  eventPlayBackgroundMusic(false);
}

void CStateLoginNew::eventNetAddLobbyListItem(const Net::_tNetLobbyInfo& lobby) {
  if (IGuiLobbyList* list = lobbyListOf(box())) list->addLobby(LobbyLogin::lobbyRow(lobby));
}

// With "AutoLobby" an update of lobby 1 logs into it; the plug-in sends the updates before
// the login's answer, so without the setting the user's choice in the list waits.
void CStateLoginNew::eventNetUpdateLobbyListItem(const Net::_tNetLobbyInfo& lobby) {
  Box* services = box();
  // The row is refreshed for every lobby before the automatic login is considered. An update of
  // lobby 2 ends here, while lobby 1 goes on to startLobbyLogin if the setting is on.
  if (IGuiLobbyList* list = lobbyListOf(services)) list->updateLobby(LobbyLogin::lobbyRow(lobby));
  if (services && lobby.lobbyId == 1 && frameConfig().bAutoLobby)
    LobbyLogin::startLobbyLogin(services->mGameInfo, services->mNet, 1);
}

void CStateLoginNew::eventNetDeleteLobbyListItem(int lobbyId) {
  if (IGuiLobbyList* list = lobbyListOf(box())) list->removeLobby(lobbyId);
}

void CStateLoginNew::eventNetOnLoginLobby(int result, const std::string& message, const Net::_tNetLobbyInfo& lobby,
                                          const Net::_tNetPlayerInfo& self) {
  Box* services = box();
  IGuiMgr* gui = services ? services->mGui : nullptr;
  if (result != 0) {
    if (IGuiTip* tip = LobbyLogin::tip(gui)) tip->show(message);
    // A refused lobby login also leaves the user on the login form, reset, with the reason in the
    // tip.
    if (IGuiLogin* login = LobbyLogin::login(gui)) login->reset(0);
    return;
  }
  // The own record is handed to the shop and the database before the state changes, so they have
  // it by the time the lobby state starts.
  if (services) LobbyLogin::takeSelf(services->mShop, services->mStorageDb, self, false);
  setState<CStateLobbyNew>(lobby, self, 0);
}
