// What both kinds of room do alike: entry, the init's common steps and exit with the two
// machines, the frame, the Enter key, the setup and song buttons, the network report and
// the ways back to the lobby.
#include <cstdio>
#include <cstdlib>

#include "av/IAv.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CFontColor.h"
#include "lumora/features/CFriendList.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGameSetting.h"
#include "lumora/features/CGiftEffect.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/features/CRoomManager.h"
#include "lumora/features/CSpeakerSet.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/IStateHost.h"
#include "lumora/states/LobbyLogin.h"
#include "lumora/states/PlayerRows.h"
#include "lumora/states/stage/CStateStage.h"
#include "lumora/states/stage/CStateVj.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/CUpdate.h"
#include "lumora/stores/IStoreHost.h"
#include "net/INet.h"
#include "oskit/Text.h"
#include "scene/ISceneBase.h"

namespace {

// The log lines that differ by kind; an empty line is not written.
struct RoomLines {
  const char* entry;
  const char* init;
  const char* exitBegin;
  const char* exitEnd;
  const char* getBack;
  const char* kickout;
};

template <class Self>
const RoomLines& roomLines();

template <>
const RoomLines& roomLines<CStateRoomGreenNew>() {
  static const RoomLines lines = {"CStateRoomGreenNew -entry()",
                                  "CStateRoomGreenNew - init()",
                                  "enter CStateRoomGreenNew - exit()",
                                  "CStateRoomGreenNew -exit()",
                                  "",
                                  ""};
  return lines;
}

template <>
const RoomLines& roomLines<CStateRoomHundredNew>() {
  static const RoomLines lines = {"CStateRoomHundred -entry()",
                                  "CStateRoomHundred - init()",
                                  "enter CStateRoomHundredNew - exit()",
                                  "CStateRoomHundred -exit()",
                                  "enter CStateRoomHundredNew - eventGuiMsgBoxGetBackOnClickBtnOK()",
                                  "enter CStateRoomHundredNew - eventNetKickoutLobby()"};
  return lines;
}

void logLine(const char* text) {
  if (*text) Frame::stateLine(text);
}

const uint16_t kKeyEnter = 28;
const float kRoomTick = 25.0f;

// The data directory of the frame, as GBK text; empty without a program host.
std::string dataDirectory() {
  IStateHost* app = StateHost::get();
  return app ? Os::wideToGbk(app->media().get(CFrameMedia::DirConfig)) : std::string();
}

std::string preventIndulgeAddress() {
  const _tFrameConfig* config = StoreHost::config();
  return config ? config->strPreventIndulge : std::string();
}

// The own record as the gift window's card; a role outside 1001..1006 shows as the owner.
Gui::_tGuiMyInfo myInfo(const Net::_tNetPlayerInfo& self) {
  Gui::_tGuiMyInfo info = PlayerRows::myInfoOf(self);
  info.role = info.role >= 1001 && info.role <= 1006 ? info.role : 1000;
  return info;
}

}  // namespace

template <class Self>
bool CStateRoom<Self>::exitAfterRoomLogout = false;
template <class Self>
bool CStateRoom<Self>::logoutAfterGiveupMic = false;
template <class Self>
float CStateRoom<Self>::roomTickSeconds = 0.0f;

template <class Self>
CStateRoom<Self>::~CStateRoom() {
  delete mVjMachine;
  delete mStageMachine;
}

// ---- Entry, init and exit ----------------------------------------------------------------

template <class Self>
void CStateRoom<Self>::entry() {
  Frame::stateLine(roomLines<Self>().entry);
  enterRoom();
}

template <class Self>
void CStateRoom<Self>::enterRoom() {
  CStateGameNew::Box* s = this->box();
  // Each room entry lets the next gift announcement reach the room chat.
  if (s && s->mGiftEffect) s->mGiftEffect->setRoomChat(true);
  // An exit always leaves none; whatever is left is not kept.
  delete mVjMachine;
  delete mStageMachine;
  mVjMachine = nullptr;
  mStageMachine = nullptr;
}

template <class Self>
int CStateRoom<Self>::initRoom(const Net::_tNetRoomInfo& room, const Net::_tNetPlayerInfo& host,
                               const InitSteps& steps) {
  Frame::stateLine(steps.logLine ? steps.logLine : roomLines<Self>().init);
  this->eventPlayBackgroundMusic(false);
  CStateGameNew::Box* s = this->box();
  if (!s) return 0;
  IGuiMgr* gui = s->mGui;
  CGameInfo* info = s->mGameInfo;
  if (info) {
    info->setRoomInfo(room);
    info->setSelfInMicQueue(false);
    info->clearRoomPlayers();
  }
  const Net::_tNetPlayerInfo self = info ? *info->getSelfInfo() : Net::_tNetPlayerInfo();

  if (s->mScene) s->mScene->hidePaperDollMe();
  if (gui) {
    if (IGuiMasterVideo* video = gui->getMasterVideo()) video->resetVideo();
    if (IGuiPlayerVideo* video = gui->getPlayerVideo()) video->resetVideo();
    gui->switchFrame("FrameRoom");
    if (IGuiRoomControl* control = gui->getRoomControl()) control->clear();
  }
  if (s->mRoomManager) s->mRoomManager->resetWindow();
  showRoomTitle(room);
  if (s->mFriendList) s->mFriendList->setRoomMode();
  if (steps.mailCountWithModes && s->mShop) s->mShop->postQueryMailCount();
  if (s->mChat) s->mChat->enterRoomMode();

  if (gui)
    if (IGuiGifts* gifts = gui->getGifts()) {
      gifts->setMyInfo(myInfo(self));
      if (s->mShop) gifts->setMoney(s->mShop->m_gold, s->mShop->m_silver);
    }
  if (steps.settingsFirst) {
    if (s->mGameSetting) s->mGameSetting->load(self.idx);
    if (gui && s->mSpeakerSet)
      if (IGuiSpeakerSet* speaker = gui->getSpeakerSet()) speaker->setSoundOn(s->mSpeakerSet->isVoiceOn() != 0);
    if (s->mFontColor) s->mFontColor->setDataDir(dataDirectory());
    if (gui && steps.shopSheet)
      if (IGuiShop* shop = gui->getShop()) shop->setModelGender(self.male != 0);
  }

  // The camera the setup window has selected, as its decimal text.
  Gui::_tGuiVideoSet video;
  if (gui)
    if (IGuiSetup* setup = gui->getSetup()) setup->getVideoSet(&video);
  const int camera = std::atoi(video.devicePath.c_str());
  if (s->mAv) s->mAv->enterRoomWithAvIpAndPort(room.avAddress, &room.avPort, &self.idx, &camera, &room.roomId);

  if (s->mPlayerMgr) {
    s->mPlayerMgr->setRoomId(room.roomId);
    const Net::_tNetPlayerInfo own = s->mPlayerMgr->getSelfInfo();
    s->mPlayerMgr->updatePlayer(own);
  }

  if (!mVjMachine) {
    mVjMachine = new VjMachine();
    (*mVjMachine)->eventStart(host, s->mNet, gui, s->mScene, info, s->mAv, s->mChat, s->mPermissionMgr);
  }
  if (!mStageMachine) {
    mStageMachine = new StageMachine();
    (*mStageMachine)
        ->eventStart(s->mNet, gui, s->mScene, info, s->mPlayerMgr, s->mSongStorage, s->mAv, s->mChat, s->mGiftEffect,
                     s->mPermissionMgr);
  }

  if (gui)
    if (IGuiGifts* gifts = gui->getGifts()) gifts->show();
  if (s->mShop) s->mShop->postOpenGifts();
  if (s->mChat) {
    s->mChat->clearAll();
    s->mChat->resetChatTargets(false);
  }

  if (!self.userFlag && s->mChat) {
    char text[512];
    std::snprintf(text, sizeof text, "您还没有进行防沉迷认证，请登录%s 进行认证，否则将被纳入防沉迷系统！",
                  preventIndulgeAddress().c_str());
    s->mChat->showSystemPromptLink(2, "%s", text);
  }

  // The owner's welcome and the room notice are the owner's texts: only ever arguments.
  if (s->mChat && !room.salutatory.empty()) {
    // The room players were emptied above; the player manager knows the owner when the
    // client has met him (the own record at least).
    const Net::_tNetPlayerInfo* owner = s->mPlayerMgr && room.listValue != 0
                                            ? s->mPlayerMgr->findPlayerById(static_cast<int>(room.listValue))
                                            : nullptr;
    if (owner)
      s->mChat->showNoticeAllChannels("室主 %s 悄悄地对您说：%s", owner->nick.c_str(), room.salutatory.c_str());
    else
      s->mChat->showNoticeAllChannels("室主悄悄地对您说：%s", room.salutatory.c_str());
  }
  if (s->mChat && !room.notice.empty()) s->mChat->showRoomNotice("%s", room.notice.c_str());

  setRoomControls(host);

  if (gui) {
    if (IGuiStampBox* stamps = gui->getStampBox()) stamps->hide();
    if (IGuiFriendList* friends = gui->getFriendList()) friends->setVisible(false);
    if (IGuiGiftStat* stat = gui->getGiftStat()) {
      stat->clear();
      stat->hide();
      stat->clearStatItems();
    }
    if (IGuiStage* stage = gui->getStage()) {
      stage->hideScoreResult();
      stage->hideGiftResult();
    }
    if (steps.hideLoginTip)
      if (IGuiMsgTips* tips = gui->getMsgBoxLogin()) tips->hide();
  }
  if (steps.queueUpdates) {
    if (s->mUpdate) {
      s->mUpdate->addItem(CUpdate::kPermissions);
      s->mUpdate->addItem(CUpdate::kGiftCatalogs);
    }
    if (s->mShop) s->mShop->postQueryMailCount();
  }
  if (steps.settingsAgain && s->mGameSetting) s->mGameSetting->load(self.idx);
  showGiftPanel();
  if (steps.reportLoginTime && s->mNet) s->mNet->reportUiLoginTime(2, LobbyLogin::millisSince(info, 2));
  return self.idx;
}

template <class Self>
void CStateRoom<Self>::exit() {
  const RoomLines& lines = roomLines<Self>();
  Frame::stateLine(lines.exitBegin);
  // Under a newbie guide the guide's own object holds the room and has left it already:
  // this object never ran a room init and has no machines.
  if (mVjMachine || mStageMachine) leaveRoom(true);
  Frame::stateLine(lines.exitEnd);
}

template <class Self>
void CStateRoom<Self>::leaveRoom(bool clearGiftsAndLogoutTip) {
  CStateGameNew::Box* s = this->box();
  if (s && s->mGameInfo) s->mGameInfo->setSelfInMicQueue(false);
  if (s && s->mRoomManager) s->mRoomManager->hideWindow();
  if (s && s->mGameSetting) s->mGameSetting->closeWindow();
  if (s && s->mPlayerMgr) s->mPlayerMgr->clearRoomId();
  if (clearGiftsAndLogoutTip) {
    if (s && s->mGiftEffect) s->mGiftEffect->clearQueue();
    if (IGuiMgr* gui = s ? s->mGui : nullptr)
      if (IGuiMsgTips* tips = gui->getMsgBoxLogout()) tips->hide();
  }
  // The host microphone machine's shutdown runs its states' exits.
  delete mVjMachine;
  mVjMachine = nullptr;
  if (mStageMachine) {
    (*mStageMachine)->eventRelease();
    delete mStageMachine;
    mStageMachine = nullptr;
  }
  if (s && s->mAv) s->mAv->leaveRoom();
}

// ---- The frame and the keys ----------------------------------------------------------------

template <class Self>
void CStateRoom<Self>::eventFrameUpdate(float seconds) {
  this->CStateLobbyNew::eventFrameUpdate(seconds);
  CStateGameNew::Box* s = this->box();
  roomTickSeconds += seconds;
  if (roomTickSeconds > kRoomTick) {
    roomTickSeconds = 0.0f;
    // The plug-in's room tick.
    if (s && s->mNet) s->mNet->reserved8();
  }
  if (s && s->mGiftEffect) s->mGiftEffect->update(seconds);
  if (mStageMachine) (*mStageMachine)->eventFrameUpdate(seconds);
}

// Only Enter, and only while no modal form is open: the chat input. The top state's keys
// are not for the rooms.
template <class Self>
void CStateRoom<Self>::eventKeyInput(uint16_t key) {
  if (key != kKeyEnter) return;
  CStateGameNew::Box* s = this->box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  if (!gui || gui->getModalCount() != 0) return;
  if (IGuiChat* chat = gui->getChat()) chat->setEditAction(1);
}

// ---- The stage's buttons, the song download and the network report -------------------------

template <class Self>
void CStateRoom<Self>::eventGuiStageOnClickBtnGetMic() {
  this->eventGuiRoomControlOnClickedBtnJoinMic();
}

template <class Self>
void CStateRoom<Self>::eventGuiStageOnClickBtnLeaveMicOrder() {
  this->eventGuiRoomControlOnLeaveMicOrder();
}

template <class Self>
void CStateRoom<Self>::eventGuiStageOnClickBtnSetup() {
  CStateGameNew::Box* s = this->box();
  IGuiSetup* setup = s && s->mGui ? s->mGui->getSetup() : nullptr;
  if (!setup) return;
  bool onMic = false;
  if (CGameInfo* info = s->mGameInfo) {
    const int own = info->getSelfInfo()->idx;
    onMic = info->getSingerMicInfo()->idx == own || info->getVjInfo()->idx == own;
  }
  // The microphone test stays off while the own voice is on a microphone, the devices
  // while the facade is in the room.
  setup->enableMicTest(!onMic);
  setup->enableDeviceLists(!(s->mAv && s->mAv->isInRoom()));
  setup->show(1);
}

template <class Self>
void CStateRoom<Self>::eventGuiSongSelectOnDownloadSong(int selection, int stage) {
  CStateGameNew::Box* s = this->box();
  if (!s) return;
  if (s->mUpdate) {
    s->mUpdate->addItem(CUpdate::kSongList);
    s->mUpdate->addItem(CUpdate::kSongListEx);
  }
  // The room's song window lets songs be ordered.
  if (s->mGui)
    if (IGuiSong* song = s->mGui->getSong()) song->setOrderDisabled(false);
  if (s->mSongStorage) {
    s->mSongStorage->selectSong(selection, static_cast<short>(stage));
    s->mSongStorage->registerGui();
  }
}

template <class Self>
void CStateRoom<Self>::eventNetSetCheckAvNet() {
  CStateGameNew::Box* s = this->box();
  if (!s || !s->mAv || !s->mNet) return;
  unsigned char loss = 0, late = 0;
  short roundTrip = 0;
  s->mAv->GetNetRate(&loss, &late, &roundTrip);
  const int received = s->mGameInfo ? s->mGameInfo->getRecvLossPercent() : 0;
  s->mNet->sendPcData(loss, late, received, roundTrip);
}

// ---- The ways out ------------------------------------------------------------------------

template <class Self>
void CStateRoom<Self>::eventGuiSystemMenuOnClickBtnBack() {
  CStateGameNew::Box* s = this->box();
  IGuiMsgTips* tips = s && s->mGui ? s->mGui->getMsgBoxGetBack() : nullptr;
  if (!tips) return;
  Gui::_tGuiMsgTipsStatus tip;
  tip.anchor = "FrameRoom";
  tip.text = "是否要离开当前房间？";
  tip.caption = "系统提示";
  tip.seconds = 0;
  tip.flags = 290;
  tips->addTipStatus(tip);
}

// While the own turn runs the turn ends first; the logout follows the given-up microphone.
template <class Self>
void CStateRoom<Self>::eventGuiMsgBoxGetBackOnClickBtnOK() {
  logLine(roomLines<Self>().getBack);
  CStateGameNew::Box* s = this->box();
  Net::INet* net = s ? s->mNet : nullptr;
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  if (info && info->getSelfInfo()->idx == info->getSingerMicInfo()->idx) {
    const Net::_tNetSingScore none{};
    if (net) net->roomScore(&none);
    logoutAfterGiveupMic = true;
    return;
  }
  logoutAfterGiveupMic = false;
  if (net) net->logoutRoom();
}

template <class Self>
void CStateRoom<Self>::eventGuiMsgBoxConfirmOnClickBtnOK() {
  CStateGameNew::Box* s = this->box();
  if (s && s->mNet) s->mNet->logoutRoom();
  exitAfterRoomLogout = true;
  CStateLobbyNew::s_lobbyExitAfterLogout = true;
  CStateLobbyNew::s_lobbyBackToLogin = false;
}

template <class Self>
void CStateRoom<Self>::eventGuiMsgBoxConfirmOnClickBtnCancel() {
  exitAfterRoomLogout = false;
}

template <class Self>
void CStateRoom<Self>::eventNetKickoutLobby(const std::string&) {
  logLine(roomLines<Self>().kickout);
  this->template setState<CStateLobbyListNew>();
}

template <class Self>
void CStateRoom<Self>::setOwnMicQueueState(bool queued) {
  CStateGameNew::Box* s = this->box();
  if (!s) return;
  if (s->mGameInfo) s->mGameInfo->setSelfInMicQueue(queued);
  if (IGuiMgr* gui = s->mGui) {
    if (IGuiRoomControl* control = gui->getRoomControl()) control->setMicOrderFlag(queued);
    if (IGuiStage* stage = gui->getStage()) stage->setMicOff(queued);
  }
}

template <class Self>
void CStateRoom<Self>::showPrompt(const std::string& text) {
  CStateGameNew::Box* s = this->box();
  if (s && s->mChat) s->mChat->showSystemPrompt(2, "%s", text.c_str());
}

template class CStateRoom<CStateRoomGreenNew>;
template class CStateRoom<CStateRoomHundredNew>;
