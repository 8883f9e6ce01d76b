/*
 * Keeps the stage between turns, in one of two forms. The plain init clears the stage at once,
 * while the longer init shows the result of the turn that ended and starts a timer.
 * eventFrameUpdate runs that timer and then enters the state again through the plain init, unless
 * the next singer's load comes first.
 */
#include "lumora/states/stage/CStateStage.h"

#include "StageTurn.h"
#include "gui/IGuiMgr.h"
#include "lumora/frame/ChannelLog.h"
#include "scene/ISceneBase.h"

// Static, so the value outlives a state object; both forms of init set it back to zero.
float CStateStageIdle::resultTimer = 0.0f;

void CStateStageIdle::entry() { Frame::stateLine("CStateStageIdle - entry()"); }
void CStateStageIdle::exit() { Frame::stateLine("CStateStageIdle - exit()"); }

void CStateStageIdle::init() {
  Frame::stateLine("CStateStageIdle - init()");
  Box& services = *box();
  if (IGuiStage* stage = services.mGui ? services.mGui->getStage() : nullptr) stage->showIdlePanel();
  if (services.mScene) services.mScene->leaveStage();
  mShowingResult = false;
  resultTimer = 0.0f;
  Stage::hideSingerVideo(services.mGui);
}

void CStateStageIdle::init(const Net::_tNetSingerMicInfo& mic, int experience, int silver,
                           const Net::_tNetSingScore& score, bool gift) {
  Frame::stateLine("CStateStageIdle - init()");
  mMicInfo = mic;
  // The flag stays down while showTurnResult builds the result and goes up after it, with the
  // timer at zero, so the full display time counts from here.
  mShowingResult = false;
  Box& services = *box();
  Stage::showTurnResult(services.mGui, services.mScene, services.mSongStorage, mMicInfo, score, experience, silver,
                        gift, mGiftLines);
  mShowingResult = true;
  resultTimer = 0.0f;
  Stage::hideSingerVideo(services.mGui);
}

void CStateStageIdle::eventFrameUpdate(float seconds) {
  if (!mShowingResult) return;
  resultTimer += seconds;
  // The result stays up to and including kResultSeconds; the first frame beyond it changes the
  // state. Lowering the flag as well makes the timeout fire once for a result.
  if (resultTimer <= kResultSeconds) return;
  setState<CStateStageIdle>();
  mShowingResult = false;
  resultTimer = 0.0f;
}

void CStateStageIdle::eventSingerMicStateOnPrepareGetMic(const Net::_tNetSingerMicInfo& mic) {
  mMicInfo = mic;
  // The result on show ends here; the load takes the stage over without the plain init.
  mShowingResult = false;
  resultTimer = 0.0f;
  setState<CStateStageLoad>(mic);
}
