// The newbie guide in the lobby: its two inits, entry and exit, the server's mission
// answers, the mission-start and guide windows, the glow chain towards a practice room and
// the room logins that hand the guide over to the rooms.
#include <string>

#include "lumora/features/CChat.h"
#include "lumora/features/CFriendList.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/TObjectSearch.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/RoomGuide.h"
#include "lumora/stores/CShop.h"
#include "net/INet.h"
#include "scene/ISceneBase.h"

namespace {

const char kErrorHeading[] = "错误提示";
const char kRewardsTip[] = "完成剩下的任务还可以获得2000金币~";
const char kEnterRoomTip[] = "双击进入该房间";

// Guide window codes.
const int kCodeStep1Submitted = 0;
const int kCodeThanks = 1;
const int kCodeRoomKinds = 3;
const int kCodeRoomCreated = 6;
const int kCodeEnterRoom = 10;
const int kCodeFinish = 13;
const int kCodeEnded = 14;
const int kCodeError = -1;

// The practice room's mode in a creation request.
const int kPracticeRoomMode = 2;
// This is both the number of missions and the number of the last one: step 5 finishes the guide,
// and a higher step means that every mission is done.
const int kMissionCount = 5;
// Buttons of the lobby control and the system menu the guide locks.
const int kLobbyButtons = 6;
const int kMenuButtons = 5;
// The lobby control's practice-room button and the practice-room list's create button.
const int kPracticeRoomsButton = 2;
const int kCreateButton = 5;
// The first row of the multi-user room list.
const int kFirstRoom = 1;

const char kThanksName[] = "引导一";
const char kRoomKindsName[] = "引导二";
const char kFinishName[] = "引导五";

template <class Store>
void clearStore(Store* store) {
  if (store) store->clear();
}

// The tip that is up is hidden before the new text is shown, so each step of the guide replaces
// the hint of the step before. Without a GUI or a tip nothing happens.
void showTip(IGuiMgr* gui, const std::string& text) {
  IGuiTip* tip = gui ? gui->getTip() : nullptr;
  if (!tip) return;
  tip->hide();
  tip->show(text);
}

void hideLoginTip(IGuiMgr* gui) {
  if (IGuiMsgTips* tips = gui ? gui->getMsgBoxLogin() : nullptr) tips->hide();
}

// The first multi-user room glows.
void pointAtFirstRoom(IGuiMgr* gui) {
  // Both inits lock the whole room list, so row 1 has to be enabled again for the glow to lead
  // anywhere, and it stays the only row given back. A login into a room of kind 0 takes both
  // settings back in eventNetOnLoginRoom.
  showTip(gui, kEnterRoomTip);
  if (IGuiRoomList* rooms = gui ? gui->getRoomList() : nullptr) {
    rooms->setItemEnabled(kFirstRoom, true);
    rooms->setBusy(true);
  }
}

// Two finished missions give "2/5".
std::string progressCaption(int done) { return std::to_string(done) + "/" + std::to_string(kMissionCount); }

}  // namespace

// ---- Windows -------------------------------------------------------------------------------

void CStateLobbyGreenHandMission::showGuide(const std::string& heading, const std::string& name, const std::string& tip,
                                            int step, int code) {
  // Callers pair step and code the way eventGuiMissionGuideOnConfirm tests them, for example 2
  // with kCodeRoomKinds or 5 with kCodeFinish. A window with a new pair needs its case there too,
  // or its confirmation only hides the window.
  Box* s = box();
  RoomGuide::show(s ? s->mGui : nullptr, heading, name, tip, step, code);
}

void CStateLobbyGreenHandMission::showStartWindow(const std::string& tip, int done) {
  Box* s = box();
  IGuiMissionStart* start = s && s->mGui ? s->mGui->getMissionStart() : nullptr;
  if (!start) return;
  start->setTip(tip);
  // The division runs in double, because integers would give 0 for every count below 5. With done
  // at 2 the bar gets 0.4.
  start->setProgress(static_cast<float>(done / static_cast<double>(kMissionCount)), progressCaption(done));
  start->show();
}

void CStateLobbyGreenHandMission::stopGlows() {
  Box* s = box();
  RoomGuide::stopGlows(s ? s->mGui : nullptr);
}

// Both inits lock the lobby with false and exit() unlocks it with true. In between, the steps
// enable single controls for the next click, so the lock has to come before them.
void CStateLobbyGreenHandMission::setLobbyEnabled(bool enabled) {
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  if (!gui) return;
  // Buttons are numbered from 1 here, so the loops run up to and including the count.
  if (IGuiLobbyCtrl* ctrl = gui->getLobbyCtrl())
    for (int n = 1; n <= kLobbyButtons; ++n) ctrl->setButtonEnabled(n, enabled);
  if (IGuiSystemMenu* menu = gui->getSystemMenu())
    for (int n = 1; n <= kMenuButtons; ++n) menu->setButtonEnabled(n, enabled);
  if (IGuiRoomList* rooms = gui->getRoomList()) {
    if (enabled)
      rooms->enableAll();
    else
      rooms->disableAll();
  }
  if (IGuiGreenRoomList* green = gui->getGreenRoomList()) {
    if (enabled)
      green->enableAll();
    else
      green->disableAll();
  }
  if (IGuiCreateGreenRoom* create = gui->getCreateGreenRoom()) create->setCancelEnabled(enabled);
}

// ---- Life cycle ----------------------------------------------------------------------------

void CStateLobbyGreenHandMission::entry() {
  Frame::stateLine("CStateLobbyGreenHandMission - entry()");
  Box* s = box();
  if (s && s->mChat) s->mChat->enterLobbyMode();
}

// Both inits share this part and call it before setLobbyEnabled(false). The order matters:
// enableButtons() below works on the same lobby control, and the lock must have the last word on
// its buttons.
void CStateLobbyGreenHandMission::renewLobby() {
  Box* s = box();
  if (!s) return;
  IGuiMgr* gui = s->mGui;
  clearStore(s->mRoomPlayerSearch);
  clearStore(s->mRoomManageSearch);
  if (s->mChat) s->mChat->clearNoticePane();
  if (gui)
    if (IGuiSystemMenu* menu = gui->getSystemMenu()) menu->setMode(3);
  if (s->mFriendList) s->mFriendList->setLobbyMode();
  if (gui)
    if (IGuiEmail* mail = gui->getEmail()) mail->reset();
  if (s->mShop) s->mShop->postQueryMailCount();
  if (gui) {
    if (IGuiLobbyCtrl* ctrl = gui->getLobbyCtrl()) ctrl->enableButtons();
    if (IGuiSetup* setup = gui->getSetup()) setup->hide();
  }
  refreshOwnViews();
}

// From the lobby's guide button: the lobby's frame stays.
void CStateLobbyGreenHandMission::init() {
  Frame::stateLine("CStateLobbyGreenHandMission - init()");
  eventPlayBackgroundMusic(false);
  Box* s = box();
  eventLobbyPlayTimeNotice(s ? s->mOnlineMinutes : 0, false);
  renewLobby();
  mEnterRoomId = 0;
  mStep = 0;
  // With the flag down, a mission from step 2 up first brings the progress window, and the guide
  // goes on only after eventGuiMissionStartOnStart has raised it.
  mStarted = false;
  mRewardsLeft = true;
  stopGlows();
  setLobbyEnabled(false);
  // The lobby stays locked without a hint until eventNetOnMissionStepStart names the mission to go
  // on with.
  if (s && s->mNet) s->mNet->getNewUserTask();
}

// Resumes a guide that is already under way, so mStarted is set at once and the progress window is
// skipped. With rewards left the net is asked for the mission again. Without them no mission
// answer is needed, so the given step is kept and the guide points straight at the first room.
void CStateLobbyGreenHandMission::init(bool rewardsLeft, int step) {
  Frame::stateLine("CStateLobbyGreenHandMission - init()");
  eventPlayBackgroundMusic(false);
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  if (gui) gui->switchFrame("FrameLobby");
  eventLobbyPlayTimeNotice(s ? s->mOnlineMinutes : 0, false);
  renewLobby();
  if (gui)
    if (IGuiLobbyCtrl* ctrl = gui->getLobbyCtrl()) ctrl->reset(0);
  mStep = step;
  mEnterRoomId = 0;
  mStarted = true;
  mRewardsLeft = rewardsLeft;
  stopGlows();
  setLobbyEnabled(false);
  if (rewardsLeft) {
    if (s && s->mNet) s->mNet->getNewUserTask();
    return;
  }
  pointAtFirstRoom(gui);
  mGuideCode = kCodeEnterRoom;
}

// The controls belong to the GUI in the box and not to this state, so the lock, the glows and the
// tip would outlast the guide if they were not undone here.
void CStateLobbyGreenHandMission::exit() {
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  hideLoginTip(gui);
  if (s && s->mScene) s->mScene->hidePaperDollMe();
  setLobbyEnabled(true);
  stopGlows();
  if (IGuiTip* tip = gui ? gui->getTip() : nullptr) tip->hide();
  Frame::stateLine("CStateLobbyGreenHandMission - exit()");
}

// ---- Missions ------------------------------------------------------------------------------

void CStateLobbyGreenHandMission::eventNetOnMissionStepStart(int step) {
  // A failed request ends before the base handler and before mStep is touched, so the step reached
  // so far is kept. The window carries -1, and confirming it logs out of the lobby.
  if (step == -1) {
    showGuide(kErrorHeading, "请求任务开始失败", "请求任务开始失败，请退出后重新开始执行新手引导\n！", -1, kCodeError);
    mGuideCode = kCodeError;
    return;
  }
  CStateLobbyNew::eventNetOnMissionStepStart(step);
  mStep = step;
  // The first answer of a fresh guide only reports progress. Step 3 means two missions are done,
  // so the window shows "2/5" and the method returns; the start button then asks again, and that
  // second answer reaches the switch below. Step 1 has no progress to show and goes to the switch
  // directly.
  if (!mStarted) {
    if (step >= 2 && step <= kMissionCount) {
      showStartWindow(kRewardsTip, step - 1);
      mRewardsLeft = true;
      return;
    }
    // Step 6, for example, shows "5/5" and clears mRewardsLeft, which makes the start button walk
    // the guide locally from step 2 instead of asking for a mission.
    if (step > kMissionCount) {
      showStartWindow("您已经完成了所有的任务，无法再获得奖励", kMissionCount);
      mRewardsLeft = false;
      return;
    }
  }
  Box* s = box();
  Net::INet* net = s ? s->mNet : nullptr;
  switch (step) {
    case 1:
      // Logging in counts as done.
      if (net) net->submitTaskStep(mStep);
      mGuideCode = kCodeStep1Submitted;
      break;
    case 2:
      showGuide(kRoomKindsName, "登录练歌房",
                "Vivra的游戏房间分为多人欢唱房和练歌房，请根据提\n示创建一个练歌房，在练歌房里，你可以熟悉上麦流\n程.",
                mStep, kCodeRoomKinds);
      mGuideCode = kCodeRoomKinds;
      break;
    case 3: {
      IGuiCreateGreenRoom::_tCreateInfo info;
      // The room takes the player's own nickname as its name, or an empty one when there is no
      // game info.
      info.roomName = s && s->mGameInfo ? s->mGameInfo->getSelfInfo()->nick : std::string();
      info.mode = kPracticeRoomMode;
      // The base handler of the creation window is called directly with the filled-in request, so
      // this step waits for no click. A refused creation is handled in
      // eventNetOnFeedbackCreateRoom.
      CStateLobbyNew::eventGuiCreateGreenRoomOnCreateRoom(info);
      mGuideCode = kCodeRoomCreated;
      break;
    }
    case 4:
      pointAtFirstRoom(s ? s->mGui : nullptr);
      mGuideCode = kCodeEnterRoom;
      break;
    case 5:
      showGuide(kFinishName, "完成引导", "您已经完成了所有的引导，获得奖励VIP卡。", mStep, kCodeFinish);
      mGuideCode = kCodeFinish;
      break;
    default: break;
  }
}

void CStateLobbyGreenHandMission::eventNetOnMissionStepComplete(int step, int error, const std::string&, int gold,
                                                                int silver) {
  // The error is tested before the step, so a refused completion never moves mStep, even when it
  // names a valid step. Both failures show a window with step -1.
  if (error != 0) {
    showGuide(kErrorHeading, "非法的任务完成请求", "非法的任务完成请求，请退出后重新开始执行新手引\n导！", -1,
              kCodeError);
    mGuideCode = kCodeError;
    return;
  }
  if (step == -1) {
    showGuide(kErrorHeading, "请求任务完成失败", "请求任务完成失败，请退出后重新开始执行新手引导\n！", -1, kCodeError);
    mGuideCode = kCodeError;
    return;
  }
  mStep = step;
  // The coins change only for a positive gold value and a silver value that is not negative: 500
  // and 0 pass, while 0 and 20 leave them as they are.
  if (gold > 0 && silver >= 0) eventUpdateCoins(gold, silver);
  // Steps 2 to 4 need nothing beyond the step and coins above. Step 1 gets a thank-you window
  // whose confirmation opens the progress window, and the last step returns to the ordinary lobby.
  if (step == 1) {
    showGuide(kThanksName, "感谢登录", "感谢您登录Vivra，您获得了500金币的奖励！", mStep, kCodeThanks);
    mGuideCode = kCodeThanks;
  } else if (step == kMissionCount) {
    setState<CStateLobbyNew>();
    mGuideCode = kCodeEnded;
  }
}

// ---- The mission-start and guide windows ---------------------------------------------------

void CStateLobbyGreenHandMission::eventGuiMissionStartOnStart() {
  Box* s = box();
  if (IGuiMissionStart* start = s && s->mGui ? s->mGui->getMissionStart() : nullptr) start->hide();
  // The flag goes up before the request, because an answer that found it down would bring the
  // progress window back instead of running the step.
  mStarted = true;
  if (mRewardsLeft) {
    if (s && s->mNet) s->mNet->getNewUserTask();
    return;
  }
  // Every mission is done: the guide is walked again without rewards.
  mStep = 2;
  // Step 1 is the login itself, so the repeat begins at 2. The window and its code match those of
  // step 2 in eventNetOnMissionStepStart, and its confirmation therefore takes the same path.
  showGuide(kRoomKindsName, "登录练歌房",
            "Vivra的游戏房间分为多人欢唱房和练歌房，请根据提\n示创建一个练歌房，在练歌房里，你可以熟悉上麦流\n程.",
            mStep, kCodeRoomKinds);
  mGuideCode = kCodeRoomKinds;
}

void CStateLobbyGreenHandMission::eventGuiMissionStartOnCancel() {
  Box* s = box();
  if (IGuiMissionStart* start = s && s->mGui ? s->mGui->getMissionStart() : nullptr) start->hide();
  setState<CStateLobbyNew>();
}

void CStateLobbyGreenHandMission::eventGuiMissionGuideOnConfirm(int step, int code) {
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  if (IGuiMissionGuide* guide = gui ? gui->getMissionGuide() : nullptr) guide->hide();
  // A window is recognised by step and code together. The error code with step 3 leads back to the
  // lobby, for example, while step -1 is a failed mission request whatever its code.
  const bool thanks = step == 1 && code == kCodeThanks;
  const bool roomKinds = step == 2 && code == kCodeRoomKinds;
  const bool enterError = step >= 2 && step <= 4 && code == kCodeError;
  const bool finish = step == kMissionCount && code == kCodeFinish;
  const bool missionError = step == -1;
  // A window of another course (an older one) leaves the guide where it is.
  if (!thanks && !roomKinds && !enterError && !finish && !missionError) return;
  // The members change only after the test above, so a window that is turned away cannot move the
  // guide.
  mStep = step;
  mGuideCode = code;
  if (thanks) {
    // The step is 1 on this path, so the window shows "1/5".
    showStartWindow(kRewardsTip, step);
  } else if (roomKinds) {
    showTip(gui, "点击后进入练歌区");
    if (IGuiLobbyCtrl* ctrl = gui ? gui->getLobbyCtrl() : nullptr) {
      // The lobby is still locked, so the one button the player needs next is enabled together
      // with its glow.
      ctrl->setButtonEnabled(kPracticeRoomsButton, true);
      ctrl->setBusy(true);
    }
  } else if (enterError) {
    setState<CStateLobbyNew>();
  } else if (finish) {
    // The state stays as it is after this request; the change to the lobby waits for
    // eventNetOnMissionStepComplete with step 5.
    if (s && s->mNet) s->mNet->submitTaskStep(mStep);
  } else if (s && s->mNet) {
    s->mNet->logoutLobby();
  }
}

// The empty body keeps a click on this button from disturbing a guide that is already running.
void CStateLobbyGreenHandMission::eventGuiLobbyCtrlOnClickedBtnGreenHandMission() {}

// ---- Towards the practice room -------------------------------------------------------------

void CStateLobbyGreenHandMission::eventGuiLobbyCtrlOnClickedBtnCreateRoom() {
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  if (!gui) return;
  // The button just used is locked again before the create button opens, so the guide offers one
  // way forward at a time.
  if (IGuiLobbyCtrl* ctrl = gui->getLobbyCtrl()) {
    ctrl->setBusy(false);
    ctrl->setButtonEnabled(kPracticeRoomsButton, false);
  }
  showTip(gui, "点击后开始创建房间");
  if (IGuiGreenRoomList* green = gui->getGreenRoomList()) {
    green->setButtonEnabled(kCreateButton, true);
    green->setBusy(true);
  }
}

void CStateLobbyGreenHandMission::eventGuiGreenRoomListOnClickedBtnCreateRoom() {
  // The ordinary click is handled first, then the glow moves from the create button into the
  // creation window.
  CStateLobbyNew::eventGuiGreenRoomListOnClickedBtnCreateRoom();
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  if (!gui) return;
  if (IGuiGreenRoomList* green = gui->getGreenRoomList()) {
    green->setBusy(false);
    green->setButtonEnabled(kCreateButton, false);
  }
  showTip(gui, "请点击");
  if (IGuiCreateGreenRoom* create = gui->getCreateGreenRoom()) create->setBusy(true);
}

void CStateLobbyGreenHandMission::eventNetOnFeedbackCreateRoom(const Net::_tNetRoomInfo& room, int result,
                                                               const std::string& message) {
  CStateLobbyNew::eventNetOnFeedbackCreateRoom(room, result, message);
  if (result == 0) return;
  // The window carries the current step. From 2 to 4, confirming it with the error code changes to
  // the ordinary lobby.
  showGuide(kErrorHeading, "创建练歌房失败", "创建练歌房失败，即将退出新手引导，请稍后再试！", mStep, kCodeError);
  mGuideCode = kCodeError;
}

// ---- Room logins ---------------------------------------------------------------------------

void CStateLobbyGreenHandMission::eventNetOnLoginRoom(int result, int reason, const std::string& message,
                                                      const Net::_tNetRoomInfo& room,
                                                      const Net::_tNetPlayerInfo& player) {
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  hideLoginTip(gui);
  if (result == 0) {
    // Kinds 0 and 2 each have a guide state of their own, which receives the rewards flag and the
    // step so that the guide can go on inside the room. A room of another kind causes no change of
    // state.
    if (room.roomKind == 0) {
      if (IGuiRoomList* rooms = gui ? gui->getRoomList() : nullptr) {
        rooms->setBusy(false);
        rooms->setItemEnabled(kFirstRoom, false);
      }
      setState<CStateRoomHundredGreenHandMission>(room, player, mRewardsLeft, mStep);
      s_inPracticeRoom = false;
    } else if (room.roomKind == 2) {
      setState<CStateRoomGreenGreenHandMission>(room, player, mRewardsLeft, mStep);
      s_inPracticeRoom = true;
    }
    return;
  }
  showGuide(kErrorHeading, "进入房间失败", "进入房间失败，即将退出新手引导，请稍后再试！", mStep, kCodeError);
  mGuideCode = kCodeError;
  // Reason 1 leads back to the login, and the net's room data and other data are cleared before
  // the state changes.
  if (reason == 1) {
    if (s && s->mNet) {
      s->mNet->clearRoomData();
      s->mNet->resetData();
    }
    setState<CStateLoginNew>();
    return;
  }
  if (!s) return;
  // The room asks for a password that its row did not announce.
  const Net::_tNetRoomInfo* entered = s->mGameInfo ? s->mGameInfo->findRoom(mEnterRoomId) : nullptr;
  // No password is asked for when findRoom does not know the room or when its record already
  // announces one.
  if (entered && entered->hasPassword == 0 && reason == 0) askRoomPassword(*entered);
  // The received message reaches the chat only when panelFlag1 is 0. Otherwise a fixed text goes
  // to the login tips, which the next room login answer or exit() hides.
  if (room.panelFlag1 != 0) {
    if (IGuiMsgTips* tips = gui ? gui->getMsgBoxLogin() : nullptr) {
      Gui::_tGuiMsgTipsStatus tip;
      tip.anchor = "FrameRoom";
      tip.text = "正在登录房间 请等待...";
      tip.caption = "系统提示";
      tip.seconds = 0;
      tip.flags = 385;
      tips->addTipStatus(tip);
    }
  } else if (s->mChat) {
    // The message is passed as an argument to "%s", so a percent sign in it is not read as a
    // format.
    s->mChat->showLobbySystemPrompt("%s", message.c_str());
  }
}
