// The windows the guides drive alike (the lobby guide shows and stops them the same way).
#include "lumora/states/RoomGuide.h"

#include "gui/IGuiMgr.h"

namespace RoomGuide {

namespace {

// Buttons of the system menu, the host video window and the stage the guides lock.
const int kMenuButtons = 5;
const int kVideoButtons = 7;
const int kStageButtons = 7;

// Links an error to the name and tip that showError puts into the guide window.
struct ErrorTexts {
  MissionError error;
  const char* name;
  const char* tip;
};

const ErrorTexts kErrors[] = {
    {MissionError::StartFailed, "请求任务开始失败", "请求任务开始失败，请退出后重新开始执行新手引导\n！"},
    {MissionError::CompleteFailed, "请求任务完成失败", "请求任务完成失败，请退出后重新开始执行新手引导\n！"},
    {MissionError::Refused, "非法的任务完成请求", "非法的任务完成请求，请退出后重新开始执行新手引\n导！"},
};

}  // namespace

// The first match wins if a code occurs twice. The result points into the caller's table and lives
// no longer than it; an unknown code gives null.
const Window* find(const Window* table, size_t count, int code) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].code == code) return &table[i];
  return nullptr;
}

// The texts and the tip are set before the window is shown, so that it opens with the new ones.
// Without a GUI or guide window nothing happens.
void show(IGuiMgr* gui, const std::string& heading, const std::string& name, const std::string& tip, int step,
          int code) {
  IGuiMissionGuide* guide = gui ? gui->getMissionGuide() : nullptr;
  if (!guide) return;
  guide->setTexts(heading, name);
  guide->setTip(tip);
  guide->show(step, code);
}

// Errors reuse the guide window, with kErrorCode standing in for both the step and the code. Each
// error has one row in the table, so one call shows one message.
void showError(IGuiMgr* gui, MissionError error) {
  for (const ErrorTexts& texts : kErrors)
    if (texts.error == error) show(gui, "错误提示", texts.name, texts.tip, kErrorCode, kErrorCode);
}

// Returns true when the answer was a failure and has been reported, so the caller can stop there.
// The error is tested before the step: error 5 with step -1 shows the refusal, not the failed
// completion.
bool showCompleteError(IGuiMgr* gui, int step, int error) {
  if (error != 0) {
    showError(gui, MissionError::Refused);
    return true;
  }
  if (step == -1) {
    showError(gui, MissionError::CompleteFailed);
    return true;
  }
  return false;
}

void showTip(IGuiMgr* gui, const std::string& text) {
  IGuiTip* tip = gui ? gui->getTip() : nullptr;
  if (!tip) return;
  tip->hide();
  tip->show(text);
}

// Each window is fetched separately and skipped if absent, so the call works whichever of them
// exist. The system menu is switched by its blinking flag, the others by their busy flag, and the
// room control has two such flags to clear.
void stopGlows(IGuiMgr* gui) {
  if (!gui) return;
  if (IGuiSystemMenu* menu = gui->getSystemMenu()) menu->setBlinking(false);
  if (IGuiLobbyCtrl* ctrl = gui->getLobbyCtrl()) ctrl->setBusy(false);
  if (IGuiGreenRoomList* green = gui->getGreenRoomList()) green->setBusy(false);
  if (IGuiCreateGreenRoom* create = gui->getCreateGreenRoom()) create->setBusy(false);
  if (IGuiRoomList* rooms = gui->getRoomList()) rooms->setBusy(false);
  if (IGuiStage* stage = gui->getStage()) stage->setBusy(false);
  if (IGuiSongSelect* select = gui->getSongSelect()) select->setBusy(false);
  if (IGuiSong* song = gui->getSong()) song->setBusy(false);
  if (IGuiMasterVideo* video = gui->getMasterVideo()) video->setBusy(false);
  if (IGuiRoomControl* control = gui->getRoomControl()) {
    control->setUserBusy(false);
    control->setBusy(false);
  }
  if (IGuiGifts* gifts = gui->getGifts()) gifts->setBusy(false);
}

// Locks or unlocks the windows with one flag, so both directions cover the same set. Buttons are
// numbered from 1, which makes each count the last number too: 1 to 5 in the menu, 1 to 7 in the
// video window and the stage. A control added here is also released by finish.
void setRoomEnabled(IGuiMgr* gui, bool enabled) {
  if (!gui) return;
  if (IGuiSystemMenu* menu = gui->getSystemMenu())
    for (int n = 1; n <= kMenuButtons; ++n) menu->setButtonEnabled(n, enabled);
  if (IGuiMasterVideo* video = gui->getMasterVideo())
    for (int n = 1; n <= kVideoButtons; ++n) video->setButtonEnabled(n, enabled);
  if (IGuiRoomControl* control = gui->getRoomControl()) {
    if (enabled)
      control->enableAll();
    else
      control->disableAll();
  }
  if (IGuiSpeaker* speaker = gui->getSpeaker()) speaker->setEnabled(enabled);
  if (IGuiStage* stage = gui->getStage())
    for (int n = 1; n <= kStageButtons; ++n) stage->setButtonEnabled(n, enabled);
  if (IGuiChat* chat = gui->getChat()) chat->setEnabled(enabled);
  // Just the closing of the song selection is switched; its other controls are not touched here.
  if (IGuiSongSelect* select = gui->getSongSelect()) select->setCloseEnabled(enabled);
  if (IGuiSong* song = gui->getSong()) {
    if (enabled)
      song->enableAll();
    else
      song->disableAll();
  }
  if (IGuiGifts* gifts = gui->getGifts()) {
    if (enabled)
      gifts->enableAll();
    else
      gifts->disableAll();
  }
}

// Undoes a lock made with setRoomEnabled(gui, false), clears the glows and hides the tip. The
// mission guide window itself is not closed here.
void finish(IGuiMgr* gui) {
  setRoomEnabled(gui, true);
  stopGlows(gui);
  if (IGuiTip* tip = gui ? gui->getTip() : nullptr) tip->hide();
}

}  // namespace RoomGuide
