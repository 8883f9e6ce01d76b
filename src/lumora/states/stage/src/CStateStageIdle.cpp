#include "lumora/states/stage/CStateStage.h"

#include "ISceneBase.h"
#include "StageTurn.h"
#include "gui/IGuiMgr.h"
#include "lumora/frame/ChannelLog.h"

float CStateStageIdle::resultTimer = 0.0f;

namespace {
void logInfo(const std::string& text) { Frame::gameLog().info(text, ICommonLog::LC_YELLOW); }
}  // namespace

void CStateStageIdle::entry() { logInfo("CStateStageIdle - entry()"); }
void CStateStageIdle::exit() { logInfo("CStateStageIdle - exit()"); }

void CStateStageIdle::init() {
  logInfo("CStateStageIdle - init()");
  Box& services = *box();
  if (IGuiStage* stage = services.mGui ? services.mGui->getStage() : nullptr) stage->showIdlePanel();
  if (services.mScene) services.mScene->leaveStage();
  mShowingResult = false;
  resultTimer = 0.0f;
  Stage::hideSingerVideo(services.mGui);
}

void CStateStageIdle::init(const Net::_tNetSingerMicInfo& mic, int experience, int silver,
                           const Net::_tNetSingScore& score, bool gift) {
  logInfo("CStateStageIdle - init()");
  mMicInfo = mic;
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
