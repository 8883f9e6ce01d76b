// The transport channels of the VJ, the singer and a greener, the pictures, the
// camera preview and the status changes the transport reports.
#include "CAvImpl.h"

namespace Av {

namespace {

// Gives, for "open vj error" and 4, the line "open vj error 4.". Methods that test the listener
// late call it directly with the number that follows their other tests.
std::string numbered(const char* words, int test) { return std::string(words) + " " + std::to_string(test) + "."; }

}  // namespace

// Runs the numbered tests in order; the first that fails writes its line.
bool CAvImpl::passes(const char* words, std::initializer_list<bool> tests) {
  // The braced list is evaluated in full before the loop runs, so no test may rely on an earlier
  // one: calling through mSound in the list would happen even when its null test is false.
  // Counting starts at 1, so {true, false, false} reports 2 and the third test goes unmentioned.
  int number = 0;
  for (const bool ok : tests) {
    ++number;
    if (!ok) {
      logError(numbered(words, number));
      return false;
    }
  }
  return true;
}

// The local user feeds the engine's input and everyone else gets an output. The open methods keep
// the result as their channel flag and carry on even when it is false.
bool CAvImpl::insertChannel(int user) {
  if (user == mLocalUserId) {
    if (mSound->InsertInput()) return true;
    logError("Insert Input error.");
  } else {
    if (mSound->InsertOutput(user)) return true;
    logError("Insert Output error.");
  }
  return false;
}

// Callers store the negated result, so a failed delete leaves the channel flag set and the close
// can be tried again.
bool CAvImpl::deleteChannel(int user) {
  if (user == mLocalUserId) {
    if (mSound->DeleteInput()) return true;
    logError("Delete Input error.");
  } else {
    if (mSound->DeleteOutput(user)) return true;
    logError("Delete Output error.");
  }
  return false;
}

// The local user sends its voice with its own audio switch; a remote one is heard.
void CAvImpl::startVoice(int user, bool muted) {
  // A failed start is only logged, and the audio switch is still applied. The engine takes
  // "enabled", hence the negated mute.
  if (user == mLocalUserId) {
    if (mSound->startSendVoice() == -1) logError("Start Send Voice error.");
    mSound->setLocalAudioEnable(!muted);
  } else {
    mSound->setRemoteAudioEnable(user, !muted);
  }
}

bool CAvImpl::singerOpenVideo(int user) {
  logInfo("singerOpenVideo");
  if (!passes("singer open video error", {mSoundEnabled, mSound != nullptr, mInRoom})) return false;
  // The previous singer must go before the slot is overwritten. A completed close also clears
  // mSingerMuted, so the new local singer then starts with the music audible.
  if (mSingerUserId != 0) singerCloseVideo(mSingerUserId);
  mSingerUserId = user;
  mSingerChannelOpen = insertChannel(user);
  if (user == mLocalUserId) mSound->SetMusicMute(mSingerMuted);
  mSingerVideoOn = true;
  if (mListener) mListener->onSingerOpenVideo();
  return true;
}

bool CAvImpl::singerCloseVideo(int user) {
  logInfo("singerCloseVideo");
  if (!passes("singer close video error", {mSoundEnabled, mSound != nullptr, mInRoom, mSingerChannelOpen}))
    return false;
  mSingerChannelOpen = !deleteChannel(user);
  // Closing a user who is not the current singer keeps the slot, though the mute and video flags
  // are reset either way.
  if (user == mSingerUserId) mSingerUserId = 0;
  mSingerMuted = false;
  mSingerVideoOn = false;
  if (mListener) {
    mListener->onSingerCloseVideo();
    mListener->onSingerMute(false);
  }
  return true;
}

bool CAvImpl::openVj(int user) {
  logInfo("openVj");
  // The listener is a precondition here, as test 4, so the calls below need no check of their own.
  if (!passes("open vj error", {mSoundEnabled, mSound != nullptr, mInRoom, mListener != nullptr})) return false;
  if (mVjUserId != 0) closeVj(mVjUserId);
  mVjUserId = user;
  mVjChannelOpen = insertChannel(user);
  startVoice(user, mVjMuted);
  mVjVideoOn = true;
  mListener->onOpenVj();
  // Closing a previous VJ reports onVjMute(false) but keeps mVjMuted, which carries over to the
  // new VJ; this call gives the listener the real state again.
  mListener->onVjMute(mVjMuted);
  return true;
}

// A second VJ, kept as the singer of the room.
bool CAvImpl::openVj1(int user) {
  logInfo("openVj1");
  if (!passes("open vj1 error", {mSoundEnabled, mSound != nullptr, mInRoom})) return false;
  if (mSingerUserId != 0) singerCloseVideo(mSingerUserId);
  mSingerUserId = user;
  mVjChannelOpen = insertChannel(user);
  startVoice(user, mSingerMuted);
  mSingerVideoOn = true;
  // The listener is tested after the channel and voice are set up, with number 4 because three
  // tests came before it.
  if (!mListener) {
    logError(numbered("open vj error", 4));
    return false;
  }
  mListener->onOpenVj1();
  mListener->onVjMute(mSingerMuted);
  return true;
}

bool CAvImpl::closeVj(int user) {
  logInfo("closeVj");
  if (!passes("close vj error", {mSoundEnabled, mSound != nullptr, mInRoom, mVjChannelOpen})) return false;
  // Sending stops before the input is deleted, and only for the local user, since the && skips the
  // call for a remote one. A failure is logged and the close goes on.
  if (user == mLocalUserId && mSound->stopSendVoice() == -1) logError("Stop Send Voice error.");
  mVjChannelOpen = !deleteChannel(user);
  if (user == mVjUserId) mVjUserId = 0;
  mVjVideoOn = false;
  if (!mListener) {
    logError(numbered("close vj error", 5));
    return false;
  }
  mListener->onCloseVj();
  mListener->onVjMute(false);
  return true;
}

bool CAvImpl::greenerOpenVideo(int user) {
  if (!passes("greener open video error", {mSoundEnabled, mSound != nullptr, mInRoom})) return false;
  // A greener occupies the singer's user slot but has a channel flag of its own, which
  // greenerCloseVideo tests.
  if (mSingerUserId != 0) greenerCloseVideo(mSingerUserId);
  mSingerUserId = user;
  mGreenerChannelOpen = insertChannel(user);
  mSingerVideoOn = true;
  if (mListener) {
    mListener->onGreenerOpenVideo();
    mListener->onVjMute(mVjMuted);
  }
  return true;
}

bool CAvImpl::greenerCloseVideo(int user) {
  if (!passes("greener close video error", {mSoundEnabled, mSound != nullptr, mInRoom, mGreenerChannelOpen}))
    return false;
  mGreenerChannelOpen = !deleteChannel(user);
  if (user == mSingerUserId) mSingerUserId = 0;
  mSingerVideoOn = false;
  if (!mListener) {
    logError(numbered("greener close video error", 5));
    return false;
  }
  mListener->onGreenerCloseVideo();
  mListener->onVjMute(false);
  mSingerMuted = false;
  mListener->onSingerMute(false);
  return true;
}

void CAvImpl::clickBtnSingerTakePic() {
  logInfo("clickBtnSingerTakePic");
  if (!passes("click button [singer take picture] error", {mSoundEnabled, mVideoListener != nullptr})) return;
  // This only leaves a request with the video listener; without a singer nothing is requested or
  // logged.
  if (mSingerUserId != 0) mVideoListener->wantSingerPicture();
}

void CAvImpl::clickBtnVjTakePic() {
  logInfo("clickBtnVjTakePic");
  if (!passes("click button [Vj TakePic] error",
              {mSoundEnabled, mSound != nullptr, mInRoom, mVjChannelOpen, mVideoListener != nullptr}))
    return;
  if (mVjUserId != 0) mVideoListener->wantVjPicture();
}

void CAvImpl::setVideoOption(int option) {
  if (mVideoListener) mVideoListener->setOption(option);
}

void CAvImpl::openSetupVideo(int camera) {
  logInfo("openSetupVideo");
  if (!passes("open setup video error", {mSoundEnabled, mSound != nullptr})) return;
  // This flag lets update drain the preview listener. No room is needed, so the camera can be
  // previewed before entering one.
  mPreviewOpen = true;
  mSound->openSetupVideo(camera, mPreviewListener);
}

void CAvImpl::closeSetupVideo() {
  if (!passes("close setup video error", {mSoundEnabled, mSound != nullptr})) return;
  mPreviewOpen = false;
  mSound->closeSetupVideo();
}

void CAvImpl::onChangeAudioOrVideoStatus(int user, int, bool video) {
  logInfo("onChangeAudioOrVideoStatus");
  if (!passes("on change audio or video status error", {mSoundEnabled, mListener != nullptr})) return;
  // The local user's own changes are dropped here; the video switches report those themselves,
  // passing true as second argument where this method passes false.
  if (user == mLocalUserId) return;
  // The zero tests keep user 0 from matching an empty slot. The VJ is tried first, so a user in
  // both slots is reported as VJ only. The audio argument is ignored.
  if (mVjUserId != 0 && user == mVjUserId)
    mListener->onVjVideo(video, false);
  else if (mSingerUserId != 0 && user == mSingerUserId)
    mListener->onSingerVideo(video, false);
}

}  // namespace Av
