// The newbie guide in a multi-user room: its init over the multi-user room's, entry and
// exit, the glow chain from the user sheet to the flower, the gift's answer, the server's
// mission answers, the guide windows, and the way out of the room that ends the guide.
#include <string>

#include "lumora/frame/ChannelLog.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/RoomGuide.h"
#include "lumora/stores/CShop.h"
#include "net/INet.h"

namespace {

const char kStage4[] = "引导四";
const char kStage5[] = "引导五";
const char kGiftName[] = "送礼物";
const char kFinishName[] = "完成引导";
const char kNoMoneyTip[] = "由于金币不足，您无法赠送礼物，您可以通过充值获得金币。";

const int kCodeGiven = 11;
const int kCodeGivenNoReward = 12;
const int kCodeFinish = 13;
const int kCodeEnded = 14;
const int kCodeFinishNoReward = 15;

const RoomGuide::Window kWindows[] = {
    {kCodeGiven, kStage4, kGiftName, "您已经成功的赠送了礼物，获得了500金币的奖励。"},
    {kCodeGivenNoReward, kStage4, kGiftName, "您已经成功的赠送了礼物"},
    {kCodeFinish, kStage5, kFinishName, "您已经完成了所有的引导，获得奖励VIP卡。"},
    {kCodeFinishNoReward, kStage5, kFinishName, "您已经完成了所有的引导"},
};

// The room control's mask over its user list; the gift window's first item, the flower.
const int kUserListMask = 1;
const int kFlower = 1;

}  // namespace

// ---- Life cycle ----------------------------------------------------------------------------

void CStateRoomHundredGreenHandMission::entry() {
  Frame::stateLine("CStateRoomHundredGreenHandMission - entry()");
  enterRoom();
}

// No mission is asked for here: the gift's answer leads on.
void CStateRoomHundredGreenHandMission::init(const Net::_tNetRoomInfo& room, const Net::_tNetPlayerInfo& self,
                                             bool rewardsLeft, int step) {
  InitSteps steps;
  steps.logLine = "CStateRoomHundredGreenHandMission - init()";
  steps.shopSheet = false;
  steps.hideLoginTip = false;
  steps.queueUpdates = false;
  steps.settingsAgain = true;
  steps.reportLoginTime = false;
  initRoom(room, self, steps);
  mRewardsLeft = rewardsLeft;
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  RoomGuide::stopGlows(gui);
  RoomGuide::setRoomEnabled(gui, false);
  RoomGuide::showTip(gui, "点击查看房间内用户");
  if (IGuiRoomControl* control = gui ? gui->getRoomControl() : nullptr) {
    control->setUserSheetEnabled(true);
    control->setUserBusy(true);
  }
  if (s && s->mShop) s->mShop->postQueryMailCount();
  mStep = step;
}

void CStateRoomHundredGreenHandMission::exit() {
  Frame::stateLine("enter CStateRoomHundredGreenHandMission - exit()");
  leaveRoom(false);
  Box* s = box();
  RoomGuide::finish(s ? s->mGui : nullptr);
  Frame::stateLine("CStateRoomHundredGreenHandMission - exit()");
}

void CStateRoomHundredGreenHandMission::showWindow(int code, int step) {
  const RoomGuide::Window* window = RoomGuide::find(kWindows, sizeof kWindows / sizeof kWindows[0], code);
  if (!window) return;
  const bool gift = code == kCodeGiven || code == kCodeGivenNoReward;
  Box* s = box();
  RoomGuide::show(s ? s->mGui : nullptr, window->heading, window->name,
                  gift && mGiftResult != 0 ? kNoMoneyTip : window->tip, step, code);
  mGuideCode = code;
}

// The guide ends: out of the room, and the lobby's next init switches its frame again.
void CStateRoomHundredGreenHandMission::leaveGuide() {
  Box* s = box();
  if (s && s->mNet) s->mNet->logoutRoom();
  s_lobbyKeepFrame = false;
}

// ---- Towards the flower ----------------------------------------------------------------------

void CStateRoomHundredGreenHandMission::eventGuiRoomControlOnClickedUserList() {
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  IGuiRoomControl* control = gui ? gui->getRoomControl() : nullptr;
  if (control) {
    control->setUserBusy(false);
    control->setUserSheetEnabled(false);
  }
  RoomGuide::showTip(gui, "点击选中该用户");
  if (control) {
    control->setMaskVisible(kUserListMask, true);
    control->setBusy(true);
  }
}

void CStateRoomHundredGreenHandMission::eventGuiRoomControlOnSelectPlayer(int playerId) {
  CStateRoomHundredNew::eventGuiRoomControlOnSelectPlayer(playerId);
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  if (IGuiRoomControl* control = gui ? gui->getRoomControl() : nullptr) {
    control->setBusy(false);
    control->setMaskVisible(kUserListMask, false);
  }
  RoomGuide::showTip(gui, "点击即可发送鲜花礼物");
  if (IGuiGifts* gifts = gui ? gui->getGifts() : nullptr) {
    gifts->setItemEnabled(kFlower, true);
    gifts->setBusy(true);
  }
}

// A gift that failed moves the guide on too; its windows then tell about the money.
void CStateRoomHundredGreenHandMission::eventNetOnUseGift(int result, const std::string& text, int value1, int value2,
                                                          int value3, const std::string& text2, int value4,
                                                          int value5) {
  CStateRoomHundredNew::eventNetOnUseGift(result, text, value1, value2, value3, text2, value4, value5);
  mGiftResult = result;
  Box* s = box();
  if (IGuiGifts* gifts = s && s->mGui ? s->mGui->getGifts() : nullptr) {
    gifts->setBusy(false);
    gifts->setItemEnabled(kFlower, false);
  }
  if (mRewardsLeft) {
    if (s && s->mNet) s->mNet->submitTaskStep(mStep);
    return;
  }
  showWindow(kCodeGivenNoReward, mStep);
}

// ---- Missions ------------------------------------------------------------------------------

void CStateRoomHundredGreenHandMission::eventNetOnMissionStepStart(int step) {
  Box* s = box();
  if (step == -1) {
    RoomGuide::showError(s ? s->mGui : nullptr, RoomGuide::MissionError::StartFailed);
    mGuideCode = RoomGuide::kErrorCode;
    return;
  }
  mStep = step;
  if (step == 5) showWindow(kCodeFinish, mStep);
}

void CStateRoomHundredGreenHandMission::eventNetOnMissionStepComplete(int step, int error, const std::string&, int gold,
                                                                      int silver) {
  Box* s = box();
  if (RoomGuide::showCompleteError(s ? s->mGui : nullptr, step, error)) {
    mGuideCode = RoomGuide::kErrorCode;
    return;
  }
  mStep = step;
  if (gold > 0 && silver >= 0) eventUpdateCoins(gold, silver);
  if (step == 4) {
    showWindow(kCodeGiven, mStep);
  } else if (step == 5) {
    // The VIP card was the last reward.
    leaveGuide();
    mGuideCode = kCodeEnded;
  }
}

// The step stays as the server or the guide set it; only this guide's pairs act.
void CStateRoomHundredGreenHandMission::eventGuiMissionGuideOnConfirm(int step, int code) {
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  if (IGuiMissionGuide* guide = gui ? gui->getMissionGuide() : nullptr) guide->hide();
  const bool known = step == -1 || (step == 4 && (code == kCodeGiven || code == kCodeGivenNoReward)) ||
                     (step == 5 && (code == kCodeFinish || code == kCodeFinishNoReward));
  if (!known) return;
  mGuideCode = code;
  Net::INet* net = s ? s->mNet : nullptr;
  if (step == -1) {
    leaveGuide();
    return;
  }
  switch (code) {
    case kCodeGiven:
      if (net) net->getNewUserTask();
      break;
    case kCodeGivenNoReward:
      mStep = 5;
      showWindow(kCodeFinishNoReward, mStep);
      break;
    case kCodeFinish:
      if (net) net->submitTaskStep(mStep);
      break;
    case kCodeFinishNoReward: leaveGuide(); break;
    default: break;
  }
}
