/*
 * Takes the audio and video callbacks and passes them on to the GUI windows, the video targets,
 * the score and the game events. Opening a video clears its window and raises a rebind flag; the
 * next accepted frame binds the image and lowers the flag again. The volume callbacks only store
 * level words, which later frames draw as bars. The room kind decides which window and target the
 * singer's picture uses: kind 0 has its own player window, the others share the host's.
 */
#include "lumora/features/CAvListener.h"

#include <climits>

#include "gui/IGuiMgr.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/GameEventPort.h"

namespace Av {

namespace {

// Indexes into mScore.values, so the order is part of the score's layout.
enum ScoreField { kTotal, kCombo, kPerfect, kGreat, kCool, kPoor, kMiss };

// The judgement count of a sentence level (1 Miss .. 5 Perfect).
const int kLevelFields[6] = {-1, kMiss, kPoor, kCool, kGreat, kPerfect};

const Frame::CChannelLog& avLog() {
  static const Frame::CChannelLog log("av");
  return log;
}

CAvListener::_tVideoTarget target(const char* window, const char* image, const char* imageset, int width, int height) {
  CAvListener::_tVideoTarget t;
  t.windowName = window;
  t.imageName = image;
  t.imagesetName = imageset;
  // For the host video this gives "set:ui_imageset_vj_video image:ui_image_vj_video", the value
  // bindImage writes to the window's Image property.
  t.imageValue = std::string("set:") + imageset + " image:" + image;
  t.width = width;
  t.height = height;
  return t;
}

}  // namespace

// The host and singer targets are 176 wide because drawStatusBars accepts no other width; the
// preview gets no bars and may differ.
CAvListener::CAvListener(IGuiMgr* gui, CChat* chat, CGameInfo* gameInfo, Ci::CUiMgr* ui)
    : mGui(gui),
      mChat(chat),
      mVjTarget(target("VJVideoRenderTarget", "ui_image_vj_video", "ui_imageset_vj_video", 176, 144)),
      mSingerTarget(target("PlayerVideoRenderTarget", "ui_image_singer_video", "ui_imageset_singer_video", 176, 144)),
      mPreviewTarget(target("VideoSetupRenderTarget", "ui_image_setup_video", "ui_imageset_setup_video", 320, 240)),
      mGameInfo(gameInfo),
      m_ui(ui) {}

CAvListener::~CAvListener() = default;

void CAvListener::clearGameInfo() {
  // The same lock guards the receive sequence callbacks, so the pointer cannot be cleared between
  // their null check and their call.
  std::lock_guard<std::mutex> lock(m_gameInfoLock);
  mGameInfo = nullptr;
}

// Without game info the result is -1, which matches neither room kind that the frame callbacks
// accept, so their frames are dropped.
int CAvListener::_roomKind() { return mGameInfo ? int(mGameInfo->getRoomInfo()->roomKind) : -1; }

void CAvListener::onOpenVj() {
  if (IGuiMasterVideo* w = mGui ? mGui->getMasterVideo() : nullptr) w->clearImage();
  mVjRebind = true;
}

void CAvListener::onOpenVj1() {
  if (IGuiMasterVideo* w = mGui ? mGui->getMasterVideo() : nullptr) w->clearImage();
  mSingerRebind = true;
}

void CAvListener::onCloseVj() {
  if (IGuiMasterVideo* w = mGui ? mGui->getMasterVideo() : nullptr) w->clearImage();
  mVjRebind = false;
}

void CAvListener::onVjVideoFrame(Ogre::Image* frame) {
  // Frames count only in room kind 0 and between createRenderTextures and destroyRenderTextures.
  if (_roomKind() == 0 && mCreated) _videoFrame(mVjTarget, &mVjRebind, mVjStatus, frame);
}

void CAvListener::onVjMute(bool muted) {
  if (IGuiMasterVideo* w = mGui ? mGui->getMasterVideo() : nullptr) w->setMuted(muted);
}

void CAvListener::onVjVideo(bool on, bool byButton) {
  IGuiMasterVideo* w = mGui ? mGui->getMasterVideo() : nullptr;
  // Without the window nothing is opened or closed, so the rebind flag keeps its state.
  if (!w) return;
  // A change from the stream applies only while the user's own choice is "on".
  if (!byButton && !w->isVideoOn()) return;
  if (on)
    onOpenVj();
  else
    onCloseVj();
  w->setVideoOn(on, byButton);
}

void CAvListener::onVjTakePicture(Ogre::Image* frame) { savePhoto(frame); }

void CAvListener::onSingerOpenVideo() {
  if (IGuiPlayerVideo* w = mGui ? mGui->getPlayerVideo() : nullptr) w->clearImage();
  mSingerRebind = true;
}

void CAvListener::onSingerCloseVideo() {
  if (IGuiPlayerVideo* w = mGui ? mGui->getPlayerVideo() : nullptr) w->clearImage();
  mSingerRebind = false;
}

void CAvListener::onSingerVideoFrame(Ogre::Image* frame) {
  if (_roomKind() == 0 && mCreated) _videoFrame(mSingerTarget, &mSingerRebind, mSingerStatus, frame);
}

void CAvListener::onSingerMute(bool muted) {
  if (!mGui) return;
  if (IGuiPlayerVideo* w = mGui->getPlayerVideo()) w->setMuted(muted);
  IGuiStage* stage = mGui->getStage();
  if (!stage) return;
  stage->setMuted(muted);
  const bool ownSinger = mGameInfo && mGameInfo->getSelfInfo()->idx == mGameInfo->getSingerMicInfo()->idx;
  // When the user is the singer and gets muted, the tip is left as it is; for another singer it
  // appears. Unmuting hides it in both cases.
  if (!(muted && ownSinger)) stage->setMuteTipVisible(muted);
}

void CAvListener::onSingerVideo(bool on, bool byButton) {
  if (!mGui) return;
  if (_roomKind() != 0) {
    // The practice room shows the singer in the host video window.
    IGuiMasterVideo* w = mGui->getMasterVideo();
    // The rule of onVjVideo applies here too: a change that is not by button counts only while the
    // window's video is on.
    if (!w || (!byButton && !w->isVideoOn())) return;
    if (on)
      onGreenerOpenVideo();
    else
      onGreenerCloseVideo();
    w->setVideoOn(on, byButton);
    return;
  }
  IGuiPlayerVideo* w = mGui->getPlayerVideo();
  if (!w || (!byButton && !w->isVideoOn())) return;
  if (on)
    onSingerOpenVideo();
  else
    onSingerCloseVideo();
  w->setVideoOn(on, byButton);
}

void CAvListener::onSingerOrigin(bool on) {
  if (IGuiStage* stage = mGui ? mGui->getStage() : nullptr) stage->setVoiceTrack(on);
}

void CAvListener::onSingerTakePicture(Ogre::Image* frame) { savePhoto(frame); }

void CAvListener::onRealTimeGrade(float frameTime, const _tRealTimeGrade* grade) {
  GameEvents::raise<GameEvents::eventAvOnRealTimeGrade>(frameTime, grade);
}

void CAvListener::onSentenceGrade(const _tSentenceGrade* grade) {
  if (!grade) return;
  const int level = grade->sentence_level;
  // Levels outside 1 to 5 change no count, and the check keeps the table index in range. The event
  // below is raised for them all the same.
  if (level >= 1 && level <= 5) {
    ++mScore.values[kLevelFields[level]];
    if (level <= 2)
      mGoodRun = 0;
    else
      ++mGoodRun;
  }
  // The run drops back to 1, so each further good sentence adds a combo: three in a row go 1, then
  // 2 with the first combo, then 2 again with the second. A level of 1 or 2 starts over from 0.
  if (mGoodRun == 2) {
    ++mScore.values[kCombo];
    mGoodRun = 1;
  }
  GameEvents::raise<GameEvents::eventAvOnSentenceGrade>(grade);
}

void CAvListener::onTotalGrade(const float* score) {
  avLog().info("CAvListener::onTotalGrade 总评分", ICommonLog::LC_YELLOW);
  const float value = score ? *score : 0.0f;
  // Truncated towards zero; negative (and not a number) as 0.
  if (!(value > 0.0f))
    mScore.values[kTotal] = 0;
  else if (value >= float(INT_MAX))
    mScore.values[kTotal] = INT_MAX;
  else
    mScore.values[kTotal] = int32_t(value);
  // Receivers get the address of the listener's own score, not a copy, so it shows later changes
  // as well.
  const Net::_tNetSingScore* sent = &mScore;
  GameEvents::raise<GameEvents::eventAvOnTotalGrade>(sent);
}

void CAvListener::onRecvData(const _tRecvData* data) {
  if (!data) return;
  // Receivers trust the length they are given, so one that is negative or larger than the data
  // array is dropped here. Zero passes.
  if (data->length < 0 || data->length > int(sizeof data->data)) {
    avLog().error("CAvListener::onRecvData length " + std::to_string(data->length) + " dropped");
    return;
  }
  const char* bytes = data->data;
  GameEvents::raise<GameEvents::eventAvOnRecvData>(bytes, int(data->length));
}

void CAvListener::onGreenerOpenVideo() {
  if (IGuiMasterVideo* w = mGui ? mGui->getMasterVideo() : nullptr) w->clearImage();
  // Has its own flag although it shares the host window and mVjTarget, so host and practice
  // pictures are bound independently.
  mPracticeRebind = true;
}

void CAvListener::onGreenerCloseVideo() {
  if (IGuiMasterVideo* w = mGui ? mGui->getMasterVideo() : nullptr) w->clearImage();
  mPracticeRebind = false;
}

void CAvListener::onSingerVideoFrameB(Ogre::Image* frame) {
  // The practice picture goes to the host target but carries the singer's level bars.
  if (_roomKind() == 2 && mCreated) _videoFrame(mVjTarget, &mPracticeRebind, mSingerStatus, frame);
}

void CAvListener::onSingerVideoFrame2(Ogre::Image* frame) { onSingerVideoFrame(frame); }

void CAvListener::onSetupVideoFrame(Ogre::Image* frame) {
  // With no flag the preview is bound on every frame, so a setup window opened later still gets
  // the picture. It works in any room.
  if (mCreated) _videoFrame(mPreviewTarget, nullptr, nullptr, frame);
}

void CAvListener::onSingerLevel(int level) {
  if (!mGui || !mGameInfo) return;
  const int self = mGameInfo->getSelfInfo()->idx;
  const Net::_tNetMicOrderItem* turn = mGameInfo->getSingerMicInfo();
  // The two checks are independent: a user who is both host and singer has both windows updated.
  if (mGameInfo->getVjInfo()->idx == self)
    if (IGuiMasterVideo* w = mGui->getMasterVideo()) w->reserved(level);
  if (self == turn->idx || self == turn->partnerIdx) {
    if (_roomKind() != 0) {
      if (IGuiMasterVideo* w = mGui->getMasterVideo()) w->reserved(level);
    } else if (IGuiPlayerVideo* w = mGui->getPlayerVideo()) {
      w->reserved(level);
    }
  }
}

void CAvListener::onUserLevel(const _tUserLevel* level) {
  if (!level || !mGui || !mGameInfo) return;
  if (mGameInfo->getVjInfo()->idx == level->user_id)
    if (IGuiMasterVideo* w = mGui->getMasterVideo()) w->reserved(level->level);
  // Only the singer's own id is compared here, while onSingerLevel also accepts the partner's.
  if (mGameInfo->getSingerMicInfo()->idx == level->user_id) {
    if (_roomKind() != 0) {
      if (IGuiMasterVideo* w = mGui->getMasterVideo()) w->reserved(level->level);
    } else if (IGuiPlayerVideo* w = mGui->getPlayerVideo()) {
      w->reserved(level->level);
    }
  }
}

void CAvListener::onMicValue(int level) {
  if (IGuiSetup* w = mGui ? mGui->getSetup() : nullptr) w->setTestLevel(level);
}

void CAvListener::onResetGradeCount() { mScore = Net::_tNetSingScore(); }

void CAvListener::onRecvSequence(int sequence) {
  std::lock_guard<std::mutex> lock(m_gameInfoLock);
  // The null check has to be under the lock, since clearGameInfo may run at any moment before it.
  if (mGameInfo) mGameInfo->addRecvSeq(sequence);
}

void CAvListener::onResetRecvSequence() {
  std::lock_guard<std::mutex> lock(m_gameInfoLock);
  if (mGameInfo) mGameInfo->resetRecvSeqStat();
}

void CAvListener::onLocalAvInfo(const _tVolumeSpectrum* spectrum) {
  if (!spectrum || !mGameInfo) return;
  const int self = mGameInfo->getSelfInfo()->idx;
  const Net::_tNetMicOrderItem* turn = mGameInfo->getSingerMicInfo();
  // Stored only; the bars change with the next video frame and keep these levels until new ones
  // arrive.
  if (mGameInfo->getVjInfo()->idx == self) statusFromLevels(spectrum->level, mVjStatus);
  if (self == turn->idx || self == turn->partnerIdx) statusFromLevels(spectrum->level, mSingerStatus);
}

void CAvListener::onUserAvInfo(const _tUserVolumeSpectrum* spectrum) {
  if (!spectrum || !mGameInfo) return;
  // Matches by the sender's id, so the levels of users who are neither host nor singer are
  // ignored.
  if (mGameInfo->getVjInfo()->idx == spectrum->user_id) statusFromLevels(spectrum->level, mVjStatus);
  if (mGameInfo->getSingerMicInfo()->idx == spectrum->user_id) statusFromLevels(spectrum->level, mSingerStatus);
}

}  // namespace Av
