// The lobby state: its lobby-wide services, its three inits, entry and exit, leaving the
// lobby, the player card and the player-information replies, announcements, the online
// time, the guide button and the lobby's own operations.
#include <cstdio>

#include "av/IAv.h"
#include "lumora/features/CAvListener.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CFriendList.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/features/CSpeaker.h"
#include "lumora/features/TObjectSearch.h"
#include "lumora/frame/CMsgCenter.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/IStateHost.h"
#include "lumora/states/LobbyLogin.h"
#include "lumora/states/PlayerRows.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/CUpdate.h"
#include "lumora/stores/IStoreHost.h"
#include "lumora/transactions/PlayerTransactions.h"
#include "lumora/transactions/TransactionKit.h"
#include "net/INet.h"
#include "scene/ISceneBase.h"
#include "stagecore/CoreApp.h"

// Set by OK in the get-back box and cleared by OK in the confirm box. eventNetOnLogoutLobby tests
// it before the exit flag. Being static, the four flags outlast any single state object.
bool CStateLobbyNew::s_lobbyBackToLogin = false;
// Set by OK in the confirm box; the logout answer clears it and then closes the program.
bool CStateLobbyNew::s_lobbyExitAfterLogout = false;
bool CStateLobbyNew::s_inPracticeRoom = false;
// Good for one use: the guide button sets it, and the next init(page) reads and clears it.
bool CStateLobbyNew::s_lobbyKeepFrame = false;

namespace {

const char* const kRenderTarget = "AvatarRenderTarget";

// The chat input's colour by the player's VIP standing.
const char* chatColour(const Net::_tNetPlayerInfo& player) {
  // A player without the VIP mark gets the plain colour whatever the level says. With the mark,
  // level 0 is still plain, 1 to 399 give ffffa500, and 400 upwards gives ffff0000.
  if (!player.isVip || player.vipLevel < 1) return "ffffffff";
  return player.vipLevel >= 400 ? "ffff0000" : "ffffa500";
}

// Takes a null store, so the inits can clear stores that have not been made yet.
template <class Store>
void clearStore(Store* store) {
  if (store) store->clear();
}

const std::string& preventIndulgeAddress() {
  // Static, because the function returns a reference, which must stay valid when there is no
  // configuration.
  static const std::string kNone;
  const _tFrameConfig* config = StoreHost::config();
  return config ? config->strPreventIndulge : kNone;
}

}  // namespace

// ---- Services ------------------------------------------------------------------------------

// Each is built once for the run and stays in the services record. Without a window
// manager there is nothing to build them for.
void CStateLobbyNew::createLobbyServices(bool switchFrame) {
  Box* s = box();
  if (!s || !s->mGui) return;
  // CStateInit may already have filled this field and the facade's; the null tests keep what is
  // there, so each init can call this function again.
  if (!s->mAvListener) {
    s->mAvListener = new Av::CAvListener(s->mGui, s->mChat, s->mGameInfo);
    s->mAvListener->createRenderTextures();
  }
  // Comes after the listener, which the facade takes when it is created.
  if (!s->mAv) s->mAv = Av::createAv(s->mAvListener);
  if (!s->mSongStorage) {
    s->mSongStorage = new CSongStorage(s->mGui, s->mNet, s->mGameInfo, s->mChat);
    s->mSongStorage->registerGui();
  }
  // Runs on each call that asks for it, unlike the services around it, which are built only while
  // their field is null.
  if (switchFrame) s->mGui->switchFrame("FrameLobby");
  // Needs the song storage made above, so it has to stay below it.
  if (!s->mUpdate)
    s->mUpdate = new CUpdate(s->mGui, s->mPermissionMgr, s->mSongStorage, s->mStorageDb, s->mShop, StoreHost::media());
  eventPlayBackgroundMusic(false);
}

void CStateLobbyNew::showOwnAvatar(const std::string& avatar) {
  Box* s = box();
  if (!s || !s->mScene) return;
  // Without a player manager both lists stay empty and the doll is shown with the avatar model
  // alone. The ids come as int and are copied into the unsigned lists that the scene takes.
  std::vector<int> clothing, decorations;
  if (s->mPlayerMgr) s->mPlayerMgr->getSelfPartIds(clothing, decorations);
  s->mScene->showPaperDollMe(kRenderTarget, avatar, std::vector<uint32_t>(clothing.begin(), clothing.end()),
                             std::vector<uint32_t>(decorations.begin(), decorations.end()));
}

// Back in the lobby: the phrases, the shop's model and the card's avatar of the own record,
// the chat emptied, the member stores cleared. Returns the own record.
Net::_tNetPlayerInfo CStateLobbyNew::refreshOwnViews() {
  Box* s = box();
  // A copy, so the caller can go on using it whatever happens to the stored record; without game
  // information it is a default record.
  const Net::_tNetPlayerInfo self = s && s->mGameInfo ? *s->mGameInfo->getSelfInfo() : Net::_tNetPlayerInfo();
  if (!s) return self;
  if (IGuiMgr* gui = s->mGui) {
    if (IGuiAddPhrase* phrases = gui->getAddPhrase()) phrases->setUser(self.idx);
    if (IGuiShop* shop = gui->getShop()) shop->setModelGender(self.male != 0);
  }
  showOwnAvatar(self.avatarModel);
  if (s->mChat) {
    s->mChat->clearAll();
    s->mChat->resetChatTargets(true);
  }
  clearStore(s->mMemberManageSearch);
  clearStore(s->mMemberCheckSearch);
  return self;
}

// ---- Life cycle ----------------------------------------------------------------------------

void CStateLobbyNew::entry() {
  Frame::stateLine("CStateLobby - entry()");
  Box* s = box();
  // Only the chat mode changes here; the windows and data are set up by whichever init the
  // transition calls.
  if (s && s->mChat) s->mChat->enterLobbyMode();
}

void CStateLobbyNew::exit() {
  Box* s = box();
  // The window manager may be missing, and so may each window it returns, so every one is tested
  // before use.
  if (IGuiMgr* gui = s ? s->mGui : nullptr) {
    if (IGuiMsgTips* tips = gui->getMsgBoxLogin()) tips->hide();
  }
  if (s && s->mScene) s->mScene->hidePaperDollMe();
  if (IGuiMgr* gui = s ? s->mGui : nullptr) {
    if (IGuiWndNotice* notice = gui->getWndNotice()) notice->reset();
    if (IGuiMsgTips* tips = gui->getMsgBoxLogout()) tips->hide();
    if (IGuiMsgBox* box = gui->getMsgBox()) box->hide();
  }
  Frame::stateLine("CStateLobby - exit()");
}

// A plain transition to the lobby opens the room list.
void CStateLobbyNew::init() { init(0); }

// The full arrival, with a lobby record and a fresh own record. It resets the clocks, empties what
// an earlier lobby left in the stores and windows, and then either sends a player without a
// complete avatar to the creation state or goes on to show the lobby.
void CStateLobbyNew::init(const Net::_tNetLobbyInfo& lobby, const Net::_tNetPlayerInfo& self, int page) {
  Frame::stateLine("CStateLobby - init()");
  createLobbyServices(true);
  Box* s = box();
  // The online time starts again from zero, whereas init(page) carries the minutes on.
  mMinuteTimer = 0.0f;
  if (s) {
    s->mServerClock = 0;
    s->mOnlineMinutes = 0;
  }
  eventLobbyPlayTimeNotice(0, false);
  if (!s) return;
  IGuiMgr* gui = s->mGui;
  if (s->mGameInfo) {
    s->mGameInfo->setSelfInfo(self);
    s->mGameInfo->setLobbyInfo(lobby);
  }
  if (gui)
    if (IGuiChat* chat = gui->getChat()) chat->setFontColour(chatColour(self));
  // These stores hold rows about players and rooms, which must not show up in the newly entered
  // lobby.
  clearStore(s->mFriendSearch);
  if (gui)
    if (IGuiFriendList* friends = gui->getFriendList()) friends->setFriendCount(0, 0);
  clearStore(s->mRoomPlayerSearch);
  clearStore(s->mRoomManageSearch);
  clearStore(s->mRoomSearch);
  clearStore(s->mMemberManageSearch);
  clearStore(s->mMemberCheckSearch);
  clearStore(s->mGreenRoomSearch);
  if (s->mGameInfo) s->mGameInfo->clearLobbyData();
  if (s->mPlayerMgr) {
    // The list is emptied before the own record is set; updatePlayer puts that record back into
    // the list further down, once the avatar is known to be complete.
    s->mPlayerMgr->clearPlayers();
    s->mPlayerMgr->setSelfInfo(self);
  }
  if (gui) {
    if (IGuiEmail* mail = gui->getEmail()) {
      mail->reset();
      // The mail window builds its writing editor once, on the engine's interface manager.
      IStateHost* app = StateHost::get();
      // Without a host or an engine the editor is asked for with a null interface manager.
      Ci::CCoreApp* core = app ? app->coreApp() : nullptr;
      mail->createEditor(core ? core->getUiMgr() : nullptr);
    }
  }
  if (s->mShop) s->mShop->postQueryMailCount();
  if (gui) {
    if (IGuiAddPhrase* phrases = gui->getAddPhrase()) phrases->setUser(self.idx);
    if (IGuiFriendList* friends = gui->getFriendList()) friends->clearAll();
    if (IGuiShop* shop = gui->getShop()) shop->setModelGender(self.male != 0);
    if (IGuiSpeakerSend* speaker = gui->getSpeakerSend()) speaker->close();
  }
  if (s->mChat) {
    s->mChat->clearAll();
    s->mChat->resetChatTargets(true);
    s->mChat->clearLobbyMessages();
  }
  // Either part missing is enough: a model without parts also leads to the creation state. The
  // return keeps the rest of the lobby set-up, such as the bag, the room list and the device
  // check, from running for a state that is being left.
  if (self.avatarModel.empty() || self.avatarParts.empty()) {
    Frame::stateLine("CStateLobbyNew::init() 1");
    setState<CStateCreateAvatarNew>(self);
    return;
  }
  // The bag is emptied before the items are asked for, so that the new ones do not join old ones.
  if (s->mShop) s->mShop->postClearBag();
  if (s->mNet) s->mNet->takePackItems(self.idx);
  if (gui) {
    if (IGuiSystemMenu* menu = gui->getSystemMenu()) menu->setMode(3);
  }
  if (s->mFriendList) s->mFriendList->setLobbyMode();
  if (gui) {
    if (IGuiSetup* setup = gui->getSetup()) setup->hide();
    if (IGuiSpeakerSend* speaker = gui->getSpeakerSend()) speaker->close();
  }
  // The own player goes back into the list that was emptied above, before showOwnAvatar asks the
  // player manager for the worn parts.
  if (s->mPlayerMgr) s->mPlayerMgr->updatePlayer(self);
  showOwnAvatar(self.avatarModel);
  // No room is being entered on arrival.
  mEnterRoomId = 0;
  if (!lobby.broadcast.empty() && s->mSpeaker)
    s->mSpeaker->showSystemSpeaker(s->mChat, s->mSpeakerSet, lobby.broadcast);
  // Only a player whose userFlag is unset gets this prompt.
  if (!self.userFlag && s->mChat) {
    char text[512];
    // Written with the buffer's size, so a long address is cut off and cannot run past the 512
    // bytes.
    std::snprintf(text, sizeof text, "您还没有进行防沉迷认证，请登录%s 进行认证，否则将被纳入防沉迷系统！",
                  preventIndulgeAddress().c_str());
    // The finished text goes in as an argument, so a percent sign in the address is not taken for
    // a format.
    s->mChat->showLobbySystemPromptLink("%s", text);
  }
  s_inPracticeRoom = false;
  if (s->mNet) s->mNet->getNewUserTask();
  if (gui) {
    if (IGuiTip* tip = gui->getTip()) tip->hide();
    // The page given by the caller picks what the lobby control opens with; init() without
    // arguments passes 0.
    if (IGuiLobbyCtrl* ctrl = gui->getLobbyCtrl()) ctrl->reset(page);
    // VIP players see the rooms' gender columns.
    if (IGuiRoomList* rooms = gui->getRoomList()) rooms->setShowGenderColumns(self.isVip && self.vipLevel >= 1);
  }
  if (s->mAv) {
    // Starts as null because the call may leave it unset. A missing list, a count of 0 or missing
    // names all lead to the prompt below, while a single null name is only left out of the log.
    _tAvDeviceList* inputs = nullptr;
    s->mAv->enumAudioInputDevice(&inputs);
    if (inputs && inputs->count > 0 && inputs->names) {
      Frame::stateLine("Audio input device:");
      for (int i = 0; i < inputs->count; ++i)
        if (inputs->names[i]) Frame::stateLine(inputs->names[i]);
    } else if (s->mChat) {
      s->mChat->showLobbySystemPrompt("%s", "您的声音相关设备没有设置好，请设置好后重试！");
    }
    Frame::stateLine("getMicEffectReverbMixValue " + std::to_string(s->mAv->getMicEffectReverbMixValue()));
    Frame::stateLine("getMicEffectReverbTimeValue " + std::to_string(s->mAv->getMicEffectReverbTimeValue()));
    Frame::stateLine("isAutoToneEnable " + std::to_string(s->mAv->isAutoToneEnable()));
    Frame::stateLine("MicMixFactor " + std::to_string(s->mAv->getMicMixFactor()));
  }
  // Sent last, so that the time reported takes in the work done above.
  if (s->mNet) s->mNet->reportUiLoginTime(1, LobbyLogin::millisSince(s->mGameInfo, 1));
}

// Comes with a fresh own record but no lobby record. The lobby data, the search stores, the chat
// and the online time therefore stay as they are, and only what depends on the own player is
// renewed.
void CStateLobbyNew::init(const Net::_tNetPlayerInfo& self, int page) {
  Frame::stateLine("CStateLobby - init( my_info )");
  createLobbyServices(true);
  Box* s = box();
  if (!s) return;
  IGuiMgr* gui = s->mGui;
  if (s->mGameInfo) s->mGameInfo->setSelfInfo(self);
  if (s->mPlayerMgr) {
    s->mPlayerMgr->setSelfInfo(self);
    // Both calls are needed: one sets who the own player is, the other refreshes that player's
    // entry in the list.
    s->mPlayerMgr->updatePlayer(self);
  }
  if (s->mShop) s->mShop->postClearBag();
  if (s->mNet) s->mNet->takePackItems(self.idx);
  if (gui)
    if (IGuiSystemMenu* menu = gui->getSystemMenu()) menu->setMode(3);
  if (s->mFriendList) s->mFriendList->setLobbyMode();
  if (gui) {
    if (IGuiLobbyCtrl* ctrl = gui->getLobbyCtrl()) ctrl->reset(page);
    if (IGuiSetup* setup = gui->getSetup()) setup->hide();
  }
  showOwnAvatar(self.avatarModel);
  if (s->mNet) s->mNet->getNewUserTask();
  if (gui)
    if (IGuiTip* tip = gui->getTip()) tip->hide();
}

// The return to a lobby that is already known: no records come in, so the own one is read back
// from the game information through refreshOwnViews, and the online minutes go on counting.
void CStateLobbyNew::init(int page) {
  Frame::stateLine("CStateLobby - init()");
  // The guide asked to keep its frame once.
  const bool keepFrame = s_lobbyKeepFrame;
  // Cleared before anything else runs, so that only this one init leaves the frame alone and the
  // next one switches it again.
  s_lobbyKeepFrame = false;
  createLobbyServices(!keepFrame);
  Box* s = box();
  // Shows the minutes collected so far, or 0 without a services record.
  eventLobbyPlayTimeNotice(s ? s->mOnlineMinutes : 0, false);
  if (!s) return;
  IGuiMgr* gui = s->mGui;
  clearStore(s->mRoomPlayerSearch);
  clearStore(s->mRoomManageSearch);
  if (s->mChat) s->mChat->clearNoticePane();
  if (gui)
    if (IGuiSystemMenu* menu = gui->getSystemMenu()) menu->setMode(3);
  if (s->mFriendList) s->mFriendList->setLobbyMode();
  if (s->mShop) s->mShop->postQueryMailCount();
  if (gui) {
    if (IGuiLobbyCtrl* ctrl = gui->getLobbyCtrl()) ctrl->reset(page);
    if (IGuiSetup* setup = gui->getSetup()) setup->hide();
  }
  // Also clears the two member stores, which is why only the room stores are cleared above.
  const Net::_tNetPlayerInfo self = refreshOwnViews();
  mEnterRoomId = 0;
  if (s->mNet) s->mNet->getNewUserTask();
  if (gui) {
    // The own stamp mark leaves the room control's three lists.
    if (IGuiRoomControl* control = gui->getRoomControl()) control->clearUserImage(self.idx, 0);
    // The amounts are the ones the shop holds at this moment; without a shop the card keeps what
    // it shows.
    if (IGuiMyInfo* card = gui->getMyInfo(); card && s->mShop) card->setMoney(s->mShop->m_gold, s->mShop->m_silver);
  }
}

// ---- Leaving the lobby ---------------------------------------------------------------------

void CStateLobbyNew::eventGuiSystemMenuOnClickBtnBack() {
  // Only asks. The lobby is left after OK, in eventGuiMsgBoxGetBackOnClickBtnOK, and then only
  // when the logout answer arrives.
  Box* s = box();
  IGuiMsgTips* tips = s && s->mGui ? s->mGui->getMsgBoxGetBack() : nullptr;
  if (!tips) return;
  Gui::_tGuiMsgTipsStatus tip;
  tip.anchor = "FrameRoom";
  tip.text = "是否要离开当前大厅？";
  tip.caption = "系统提示";
  tip.seconds = 0;
  tip.flags = 290;
  tips->addTipStatus(tip);
}

void CStateLobbyNew::eventGuiMsgBoxGetBackOnClickBtnOK() {
  Frame::stateLine("enter CStateLobbyNew - eventGuiMsgBoxGetBackOnClickBtnOK()");
  // Set before the request, so that the flag is there whenever eventNetOnLogoutLobby runs.
  s_lobbyBackToLogin = true;
  Box* s = box();
  if (s && s->mNet) s->mNet->logoutLobby();
}

void CStateLobbyNew::eventGuiMsgBoxConfirmOnClickBtnOK() {
  // Must be cleared: the answer tests this flag first, and a value left from an earlier return to
  // the login would win over the exit.
  s_lobbyBackToLogin = false;
  s_lobbyExitAfterLogout = true;
  Box* s = box();
  if (s && s->mNet) s->mNet->logoutLobby();
}

// Where the logout leads depends on the two flags, tested in order: back to the login, then out of
// the program. With neither set, a non-zero result that has a text hands that text to the login
// state; a result of 0, or a failure without text, opens the login plain.
void CStateLobbyNew::eventNetOnLogoutLobby(int result, const std::string& message) {
  Frame::stateLine("CStateLobbyNew::eventNetOnLogoutLobby()");
  Box* s = box();
  // Fetched before the branches, because it is still used after setState has asked for another
  // state.
  Net::INet* net = s ? s->mNet : nullptr;
  if (s_lobbyBackToLogin) {
    Frame::stateLine("CStateLobbyNew::eventNetOnLogoutLobby() 1");
    setState<CStateLoginNew>();
  } else if (s_lobbyExitAfterLogout) {
    s_lobbyExitAfterLogout = false;
    if (net) {
      // This branch returns early, so it drops the network data itself, and does so before the
      // close.
      net->clearRoomData();
      net->resetData();
    }
    if (IStateHost* app = StateHost::get()) {
      // Turns off the question that a close otherwise puts to the current state; the user has
      // already confirmed.
      app->setCloseDirectly(true);
      app->close();
    }
    return;
  } else if (result != 0 && !message.empty()) {
    Frame::stateLine("CStateLobbyNew::eventNetOnLogoutLobby() 2");
    setState<CStateLoginNew>(message);
  } else {
    Frame::stateLine("CStateLobbyNew::eventNetOnLogoutLobby() 3");
    setState<CStateLoginNew>();
  }
  if (net) {
    net->clearRoomData();
    net->resetData();
  }
}

// Changes to the login at once: no logout is requested and the text that comes with the event is
// not used.
void CStateLobbyNew::eventNetKickoutLobby(const std::string&) {
  Frame::stateLine("CStateLobbyNew::eventNetKickoutLobby()");
  setState<CStateLoginNew>();
}

// ---- Windows of the system menu and the chat -----------------------------------------------

void CStateLobbyNew::eventChatTargetChanged(int playerId, const std::string& name) {
  Box* s = box();
  if (IGuiChat* chat = s && s->mGui ? s->mGui->getChat() : nullptr) chat->addAndSelectTarget(playerId, name);
}

void CStateLobbyNew::eventGuiSystemMenuOnClickedBtnSong() {
  Box* s = box();
  if (!s) return;
  // The updater's two song-library items.
  if (s->mUpdate) {
    // Asked for before the song window is prepared, and skipped when there is no updater.
    s->mUpdate->addItem(3);
    s->mUpdate->addItem(4);
  }
  // The lobby's song window lists songs without ordering them.
  if (IGuiSong* song = s->mGui ? s->mGui->getSong() : nullptr) song->setOrderDisabled(true);
  if (s->mSongStorage) {
    s->mSongStorage->selectSong(-1, -1);
    s->mSongStorage->registerGui();
  }
}

void CStateLobbyNew::eventGuiSystemMenuOnClickedBtnSetup() {
  Box* s = box();
  IGuiSetup* setup = s && s->mGui ? s->mGui->getSetup() : nullptr;
  if (!setup) return;
  // No microphone test while the own player holds the performance or the host microphone.
  bool holdsMic = false;
  if (CGameInfo* info = s->mGameInfo) {
    const int self = info->getSelfInfo()->idx;
    // The test against 0 matters: an own id of 0 would otherwise match a microphone record whose
    // id is also 0, and the test would be blocked with nobody on the microphone.
    holdsMic = self != 0 && (info->getSingerMicInfo()->idx == self || info->getVjInfo()->idx == self);
  }
  // Both switches are set before the window is shown, so it opens in the right condition.
  setup->enableMicTest(!holdsMic);
  // The devices cannot change while the facade is in a room.
  if (s->mAv) setup->enableDeviceLists(!s->mAv->isInRoom());
  setup->show(0);
}

void CStateLobbyNew::eventGuiMyInfoOnRotateAvatar(bool right, float angle) {
  Box* s = box();
  if (!s || !s->mScene) return;
  // The angle is passed on unchanged; the direction lies only in which call is made.
  if (right)
    s->mScene->turnPaperDollMeRight(angle);
  else
    s->mScene->turnPaperDollMeLeft(angle);
}

// ---- Player records ------------------------------------------------------------------------

void CStateLobbyNew::eventUpdateMyInfo(const Net::_tNetPlayerInfo& player) {
  Box* s = box();
  // Records of other players are ignored, so callers can pass on any record they receive.
  if (!s || !s->mGameInfo || !s->mGameInfo->isSelf(player.idx)) return;
  // Stored before the card is looked up, so the own record is current even when the card window is
  // missing.
  s->mGameInfo->setSelfInfo(player);
  IGuiMyInfo* card = s->mGui ? s->mGui->getMyInfo() : nullptr;
  if (!card) return;
  card->setMyInfo(PlayerRows::myInfoOf(player));
}

void CStateLobbyNew::eventGuiPlayerCardOnShowPlayer(int playerId) {
  Box* s = box();
  // An id of 0 stands for no player, so neither a query nor a transaction is started.
  if (playerId == 0 || !s) return;
  if (s->mNet) s->mNet->queryPlayerInfo(playerId);
  // The transaction waits in the manager for the answer, which eventNetOnGetPlayerInfo turns into
  // a transaction event.
  if (s->mTransactionMgr) s->mTransactionMgr->addHandle(new CTransShowPlayerCard(playerId, s->mGui, s->mPlayerMgr));
}

void CStateLobbyNew::eventNetOnGetPlayerInfo(int result, const std::string& message, int tag,
                                             const Net::_tNetPlayerInfo& player) {
  Box* s = box();
  if (!s) return;
  // Only a successful answer is stored; on failure the record is not used to update the game
  // information.
  if (result == 0 && s->mGameInfo) s->mGameInfo->setRoomPlayer(player);
  CTransactionEvent event(Tx::kPlayerInfo);
  // The event carries the result and the tag in both cases, so that waiting transactions can tell
  // a failure from an answer.
  Tx::writePlayerAnswer(event, &player, result, tag);
  if (s->mTransactionMgr) s->mTransactionMgr->onEvent(event);
  if (result == 0) return;
  // The text comes from the network and is passed as an argument, so percent signs in it are
  // printed as they are.
  if (s->mChat) s->mChat->showSystemPrompt(2, "%s", message.c_str());
  // The waiting transactions hear of the failure once more.
  if (s->mTransactionMgr) s->mTransactionMgr->onEvent(event);
}

void CStateLobbyNew::eventNetOnGetPlayerInfo2(const Net::_tNetPlayerInfo& player) {
  Box* s = box();
  if (!s || !s->mPlayerMgr) return;
  // Every record refreshes the list; only the own one goes on to the VIP query and the card.
  s->mPlayerMgr->updatePlayer(player);
  if (!s->mPlayerMgr->isSelf(player.idx)) return;
  eventLobbyQueryVipInfo();
  eventUpdateMyInfo(player);
}

// ---- Announcements, the guide and the missions ---------------------------------------------

void CStateLobbyNew::eventNetSystemAnnouncement(int kind, const std::string& text) {
  // Other kinds are dropped before anything is shown.
  if (kind != 0 && kind != 1) return;
  Box* s = box();
  if (!s) return;
  if (IGuiSystemMenu* menu = s->mGui ? s->mGui->getSystemMenu() : nullptr) menu->setMarkupLine(text);
  if (s->mChat) s->mChat->showLobbySystemPrompt("%s", text.c_str());
}

void CStateLobbyNew::eventGuiLobbyCtrlOnClickedBtnGreenHandMission() {
  Frame::stateLine("enter CStateLobbyNew::eventGuiLobbyCtrlOnClickedBtnGreenHandMission()");
  // The flag set next is not for this change of state but for the later init(page), which then
  // leaves the frame as it is.
  setState<CStateLobbyGreenHandMission>();
  s_lobbyKeepFrame = true;
}

void CStateLobbyNew::eventNetOnMissionStepStart(int step) {
  Box* s = box();
  IGuiLobbyCtrl* ctrl = s && s->mGui ? s->mGui->getLobbyCtrl() : nullptr;
  if (!ctrl) return;
  // As an unsigned value a negative step becomes very large and falls under the highlight: -1
  // turns into 4294967295, which is above 5. Steps 1 to 5 give the plain button, while 0, 6 and
  // above highlight it.
  const unsigned value = static_cast<unsigned>(step);
  const bool highlight = value == 0 || value > 5;
  ctrl->setMissionButtonPlain(!highlight);
}

// ---- The lobby's own operations ------------------------------------------------------------

void CStateLobbyNew::eventLobbyQueryItemsNeedUse() {
  Box* s = box();
  if (s && s->mShop) s->mShop->postQueryItemsNeedUse();
}

void CStateLobbyNew::eventLobbyQueryVipInfo() {
  Box* s = box();
  if (!s) return;
  // Without a player manager the level counts as 0, which takes the branch without a query.
  const uint32_t level = s->mPlayerMgr ? s->mPlayerMgr->getSelfInfo().vipLevel : 0;
  if (level == 1 || level == 2) {
    if (s->mShop) s->mShop->postQueryVipInfo();
  } else {
    // For any other level nothing is asked; the handler is called directly with an empty text, so
    // it runs for these players as well.
    eventShopOnVipInfo(std::string());
  }
}

void CStateLobbyNew::eventLobbyReserved390() {}
