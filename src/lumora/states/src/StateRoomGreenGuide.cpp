// The newbie guide in the practice room: its init over the practice room's, entry and exit,
// the server's mission answers, the guide windows, the glow chain from the stage's
// microphone button to the song and the give-up button, the held song-queue request, and
// the room logout back to the lobby's guide.
#include <string>

#include "lumora/features/CGameInfo.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/RoomGuide.h"
#include "net/INet.h"

namespace {

const char kStage2[] = "引导二";
const char kStage3[] = "引导三";
const char kStage4[] = "引导四";
const char kEnterName[] = "登录练歌房";
const char kSingName[] = "点歌上麦";

// The codes select rows of kWindows and travel with the step to RoomGuide::show. The confirm
// handler accepts the windows of step 3 as the range from kCodeTrySinging to kCodeSungNoReward, so
// 6 to 9 have to stay consecutive.
const int kCodeJoined = 4;
const int kCodeJoinedNoReward = 5;
const int kCodeTrySinging = 6;
const int kCodeSinging = 7;
const int kCodeSung = 8;
const int kCodeSungNoReward = 9;
const int kCodeGifts = 10;

// The two rows without a reward are opened by the guide itself when no rewards are left; the
// matching rows that name 500 coins follow a completed mission.
const RoomGuide::Window kWindows[] = {
    {kCodeJoined, kStage2, kEnterName, "您成功的加入了练歌房，共获得500金币"},
    {kCodeJoinedNoReward, kStage2, kEnterName, "您成功的加入了练歌房"},
    {kCodeTrySinging, kStage3, kSingName, "下面，来试试如何上麦演唱吧，请按照提示点击屏幕\n发光处。"},
    {kCodeSinging, kStage3, kSingName,
     "您已经成功上麦，可以开始演唱。如果想要提前结束\n演唱，您可以点击表演麦旁的下麦按钮。"},
    {kCodeSung, kStage3, kSingName, "恭喜，您已经完成了点歌上麦操作，获得500金币。"},
    {kCodeSungNoReward, kStage3, kSingName, "恭喜，您已经完成了点歌上麦操作"},
    {kCodeGifts, kStage4, "送礼物",
     "送礼物是Vivra互动的重要部分，通过赠送他人礼物，\n可以增进友谊，拉进互动的距离，请按照提示，完成\n一次赠送礼物。"},
};

// The stage's first button asks for the performance microphone; the host video window's
// second gives it up; the system menu's fifth leads out of the room.
const int kGetMicButton = 1;
const int kGiveUpButton = 2;
const int kLeaveButton = 5;

}  // namespace

// ---- Life cycle ----------------------------------------------------------------------------

void CStateRoomGreenGreenHandMission::entry() {
  Frame::stateLine("CStateRoomGreenGreenHandMission - entry()");
  enterRoom();
}

void CStateRoomGreenGreenHandMission::init(const Net::_tNetRoomInfo& room, const Net::_tNetPlayerInfo& self,
                                           bool rewardsLeft, int step) {
  // With rewards left the server paces the guide: init submits mission 2 or, at step 3, asks for
  // the task, and opens no window itself. Other steps send nothing from here.
  InitSteps steps;
  steps.logLine = "CStateRoomGreenGreenHandMission - init()";
  steps.mailCountWithModes = true;
  steps.settingsFirst = false;
  steps.hideLoginTip = false;
  steps.queueUpdates = false;
  steps.settingsAgain = true;
  steps.reportLoginTime = false;
  // The id that initRoom returns is kept for the whole stay; isOwnPlayer and eventNetGiveupMic
  // compare against it.
  mOwnPlayerId = initRoom(room, self, steps);
  mStep = step;
  mRewardsLeft = rewardsLeft;
  // Until eventSongStorageAction7 stores a song, -1 keeps eventSongStorageOnGetMicGuide from
  // matching a real song id.
  mGuideSongId = -1;
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  // Stopping the glows and disabling the room comes before the first window or request, because
  // later steps enable single buttons again: 1 on the stage, 2 on the host video window, 5 on the
  // system menu.
  RoomGuide::stopGlows(gui);
  RoomGuide::setRoomEnabled(gui, false);
  // Without rewards no mission is submitted and the windows lead on locally: confirming 5 opens 6,
  // the song choice opens 7, giving up the microphone opens 9, and confirming 9 opens 10.
  if (!rewardsLeft) {
    showWindow(kCodeJoinedNoReward, mStep);
    return;
  }
  Net::INet* net = s ? s->mNet : nullptr;
  if (!net) return;
  // Being in the practice room completes mission 2.
  if (step == 2)
    net->submitTaskStep(2);
  else if (step == 3)
    net->getNewUserTask();
}

void CStateRoomGreenGreenHandMission::exit() {
  Frame::stateLine("enter CStateRoomGreenGreenHandMission - exit()");
  leaveRoom(false);
  Box* s = box();
  RoomGuide::finish(s ? s->mGui : nullptr);
  Frame::stateLine("CStateRoomGreenGreenHandMission - exit()");
}

// mGuideCode changes only when the code has a row in kWindows; an unknown code leaves both the
// screen and the recorded code as they were.
void CStateRoomGreenGreenHandMission::showWindow(int code, int step) {
  const RoomGuide::Window* window = RoomGuide::find(kWindows, sizeof kWindows / sizeof kWindows[0], code);
  if (!window) return;
  Box* s = box();
  RoomGuide::show(s ? s->mGui : nullptr, window->heading, window->name, window->tip, step, code);
  mGuideCode = code;
}

// A true result also proves that box() is not null, which is why the callers read box()->mGui
// without checking the box again.
bool CStateRoomGreenGreenHandMission::isOwnPlayer() {
  Box* s = box();
  return s && s->mGameInfo && s->mGameInfo->getSelfInfo()->idx == mOwnPlayerId;
}

// ---- Missions ------------------------------------------------------------------------------

// The lobby's highlight of the mission button does not run in the room.
void CStateRoomGreenGreenHandMission::eventNetOnMissionStepStart(int step) {
  Box* s = box();
  // Step -1 reports a mission that could not start. mStep keeps the last good step, and only the
  // code is switched to the error code.
  if (step == -1) {
    RoomGuide::showError(s ? s->mGui : nullptr, RoomGuide::MissionError::StartFailed);
    mGuideCode = RoomGuide::kErrorCode;
    return;
  }
  mStep = step;
  if (step == 3)
    showWindow(kCodeTrySinging, mStep);
  else if (step == 4)
    showWindow(kCodeGifts, mStep);
}

void CStateRoomGreenGreenHandMission::eventNetOnMissionStepComplete(int step, int error, const std::string&, int gold,
                                                                    int silver) {
  Box* s = box();
  // A reported error ends the handling here, so neither mStep nor the coins change. Otherwise
  // steps 2 and 3 open their reward window, and confirming it asks for the next task.
  if (RoomGuide::showCompleteError(s ? s->mGui : nullptr, step, error)) {
    mGuideCode = RoomGuide::kErrorCode;
    return;
  }
  mStep = step;
  // The coins are refreshed only for a real reward: gold 500 with silver 0 passes, gold 0 does
  // not.
  if (gold > 0 && silver >= 0) eventUpdateCoins(gold, silver);
  if (step == 2)
    showWindow(kCodeJoined, mStep);
  else if (step == 3)
    showWindow(kCodeSung, mStep);
}

// Only the pairs of this guide's windows act: a confirmation of an older window does not
// move the guide.
void CStateRoomGreenGreenHandMission::eventGuiMissionGuideOnConfirm(int step, int code) {
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  Net::INet* net = s ? s->mNet : nullptr;
  // The window is hidden before the pair is checked, so a confirmation that is ignored below still
  // closes it.
  if (IGuiMissionGuide* guide = gui ? gui->getMissionGuide() : nullptr) guide->hide();
  // Step 3 with code 7 passes, step 2 with code 7 does not. Step -1 passes with any code, since it
  // leads out of the room whatever was shown.
  const bool known = step == -1 || (step == 2 && (code == kCodeJoined || code == kCodeJoinedNoReward)) ||
                     (step == 3 && code >= kCodeTrySinging && code <= kCodeSungNoReward) ||
                     (step == 4 && code == kCodeGifts);
  if (!known) return;
  mStep = step;
  mGuideCode = code;
  if (step == -1) {
    // After a mission error the room is left.
    if (net) net->logoutRoom();
    return;
  }
  switch (code) {
    // After a rewarded window the server has to name the next task; the windows without a reward
    // set mStep themselves, 2 to 3 and 3 to 4, and open the next window directly.
    case kCodeJoined:
    case kCodeSung:
      if (net) net->getNewUserTask();
      break;
    case kCodeJoinedNoReward:
      mStep = 3;
      showWindow(kCodeTrySinging, mStep);
      break;
    case kCodeTrySinging:
      RoomGuide::showTip(gui, "请点击上麦");
      // The busy mark moves along the controls the player has to use next: stage, song selection,
      // song window, host video window. Each handler clears the mark of its predecessor before or
      // while it sets its own.
      if (IGuiStage* stage = gui ? gui->getStage() : nullptr) {
        stage->setButtonEnabled(kGetMicButton, true);
        stage->setBusy(true);
      }
      break;
    // The held request goes out here, with the values eventSongStorageOnMicPrecondition stored
    // when it opened this window.
    case kCodeSinging:
      if (net) net->waitMic(mMicArgs.pk, mMicArgs.pkValue, mMicArgs.songId, mMicArgs.selection, mMicArgs.mode);
      break;
    case kCodeSungNoReward:
      mStep = 4;
      showWindow(kCodeGifts, mStep);
      break;
    case kCodeGifts:
      if (IGuiSystemMenu* menu = gui ? gui->getSystemMenu() : nullptr) {
        menu->setButtonEnabled(kLeaveButton, true);
        menu->setBlinking(true);
      }
      break;
    default: break;
  }
}

// ---- The way to the microphone -------------------------------------------------------------

void CStateRoomGreenGreenHandMission::eventGuiStageOnClickBtnGetMic() {
  // The practice room's own handling runs first and for every call; the guide's part is added only
  // while the logged-in player is still the one init recorded.
  CStateRoomGreenNew::eventGuiStageOnClickBtnGetMic();
  if (!isOwnPlayer()) return;
  IGuiMgr* gui = box()->mGui;
  if (!gui) return;
  if (IGuiStage* stage = gui->getStage()) {
    stage->setBusy(false);
    stage->setButtonEnabled(kGetMicButton, false);
  }
  RoomGuide::showTip(gui, "请点击");
  if (IGuiSongSelect* select = gui->getSongSelect()) select->setBusy(true);
}

void CStateRoomGreenGreenHandMission::eventGuiSongSelectOnDownloadSong(int selection, int stage) {
  CStateRoomGreenNew::eventGuiSongSelectOnDownloadSong(selection, stage);
  if (!isOwnPlayer()) return;
  IGuiMgr* gui = box()->mGui;
  if (!gui) return;
  IGuiSong* song = gui->getSong();
  // The song window is opened before the mark leaves the song selection, and it gets the mark
  // itself only after the tip is up.
  if (song) song->showModal(1);
  if (IGuiSongSelect* select = gui->getSongSelect()) select->setBusy(false);
  RoomGuide::showTip(gui, "点击后下载该歌曲");
  if (song) song->setBusy(true);
}

void CStateRoomGreenGreenHandMission::eventSongStorageAction7(int songId) {
  // The id is remembered so that the microphone tip appears for this song alone: with 12 stored, a
  // later call for 15 is ignored. A new call here replaces the stored id.
  mGuideSongId = songId;
  Box* s = box();
  if (IGuiSong* song = s && s->mGui ? s->mGui->getSong() : nullptr) song->setBusy(false);
}

void CStateRoomGreenGreenHandMission::eventSongStorageOnGetMicGuide(int songId) {
  if (songId != mGuideSongId) return;
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  RoomGuide::showTip(gui, "点击后上麦开始演唱");
  if (IGuiSong* song = gui ? gui->getSong() : nullptr) song->setBusy(true);
}

// The request waits for the confirmation of the window that tells how singing works.
void CStateRoomGreenGreenHandMission::eventSongStorageOnMicPrecondition(int pk, int pkValue, int songId, int selection,
                                                                        int mode) {
  showWindow(kCodeSinging, mStep);
  // The values are copied because the request is sent from another handler later. A second request
  // before the confirmation overwrites the first, so only the latest is sent. Any nonzero pk
  // becomes true.
  mMicArgs.pk = pk != 0;
  mMicArgs.pkValue = pkValue;
  mMicArgs.songId = songId;
  mMicArgs.selection = selection;
  mMicArgs.mode = mode;
}

void CStateRoomGreenGreenHandMission::eventNetOnGetMic(int result, const std::string& text) {
  CStateRoomGreenNew::eventNetOnGetMic(result, text);
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  RoomGuide::showTip(gui, "点击这里可以提前结束演唱");
  if (IGuiMasterVideo* video = gui ? gui->getMasterVideo() : nullptr) {
    video->setButtonEnabled(kGiveUpButton, true);
    video->setBusy(true);
  }
}

// With rewards left any given-up microphone completes mission 3.
void CStateRoomGreenGreenHandMission::eventNetGiveupMic(int playerId, int experience, int silver,
                                                        const Net::_tNetSingScore& score) {
  CStateRoomGreenNew::eventNetGiveupMic(playerId, experience, silver, score);
  Box* s = box();
  if (IGuiMasterVideo* video = s && s->mGui ? s->mGui->getMasterVideo() : nullptr) video->setBusy(false);
  // The mission submitted is the current mStep, not a fixed number. Without rewards the closing
  // window opens only when the player of this guide gave the microphone up, so another singer's
  // end does not move the guide on.
  if (mRewardsLeft) {
    if (s && s->mNet) s->mNet->submitTaskStep(mStep);
  } else if (playerId == mOwnPlayerId) {
    showWindow(kCodeSungNoReward, mStep);
  }
}

// ---- Back to the lobby's guide ----------------------------------------------------------------

void CStateRoomGreenGreenHandMission::eventNetOnLogoutRoom(int result, const std::string& message) {
  Box* s = box();
  Net::INet* net = s ? s->mNet : nullptr;
  // Leaving the program's lobby as well takes precedence over the result: no prompt or tip is
  // shown, but the room data is still cleared and the state still changes below.
  if (exitAfterRoomLogout) {
    if (net) net->logoutLobby();
  } else if (result != 0) {
    CGameInfo* info = s ? s->mGameInfo : nullptr;
    const Net::_tNetRoomInfo* room = info ? info->getRoomInfo() : nullptr;
    // Without room info the role falls back to 1005, yet the tip still needs a room with
    // panelFlag1 set. With one, role 1003 gets the tip, while 1001 and 1006 get the prompt and the
    // normal way out.
    const int role = room ? info->getRoleInRoom(room->roomId, *info->getSelfInfo()) : 1005;
    if (room && room->panelFlag1 && role > 1001 && role != 1006) {
      // Back in the lobby's guide at once; the guide's exit leaves this tip up.
      setState<CStateLobbyGreenHandMission>(mRewardsLeft, mStep);
      showRoomClosedTip();
      return;
    }
    showPrompt(message);
  }
  if (net) net->clearRoomData();
  setState<CStateLobbyGreenHandMission>(mRewardsLeft, mStep);
}
