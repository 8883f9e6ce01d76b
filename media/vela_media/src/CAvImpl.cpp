/*
 * Sets up the sound engine and its four listeners, runs the per-frame update, and moves the client
 * in and out of rooms. The engine's threads queue into the listeners, and update drains them on
 * the main thread once a room is entered, the preview even before that. Entering fills three
 * records for the engine and sets mInRoom, which the channel and song methods test; leaving closes
 * the VJ and singer first and then resets the shared state. The engine is released before the
 * listeners it calls are deleted.
 */
#include "CAvImpl.h"

#include <cstring>
#include <new>

#include "SongCopy.h"
#include "base/ICommonMgr.h"
#include "oskit/Path.h"

namespace Av {

namespace {

// The kind picks both the log and the colour: 0 is light blue information, any other value light
// red. Without a manager or log the line is dropped, so logging never stops an operation.
void writeLine(int kind, const std::string& text) {
  ICommonMgr* mgr = getCommonMgr();
  if (!mgr) return;
  ICommonLog* log = mgr->getLog(kind);
  if (!log) return;
  *log << (kind ? ICommonLog::LC_LIGHTRED : ICommonLog::LC_LIGHTBLUE) << std::string("av    ：") << text
       << std::string("\n");
}

std::string numbered(const char* words, int test) { return std::string(words) + " " + std::to_string(test) + "."; }

}  // namespace

void CAvImpl::logInfo(const std::string& text) { writeLine(0, text); }
void CAvImpl::logError(const std::string& text) { writeLine(1, text); }

CAvImpl::CAvImpl(IAvListener* listener, CreateAvSoundObjectFn createSound)
    : mListener(listener), mAvServerIp(VELA_AV_SERVER_IP) {
  mSoundEnabled = true;
  // A failed allocation gives null instead of an exception, which is why the users of these
  // pointers test them first.
  mVideoListener = new (std::nothrow) CVideoListener(this, mRemoteVideoSize);
  mGradeListener = new (std::nothrow) CGradeListener(this);
  mMicValueListener = new (std::nothrow) CMicValueListener(this);
  mPreviewListener = new (std::nothrow) CSetupVideoListener(this, mPreviewSize);
  // Zero is the empty state, so freeing the record is harmless even if no song is ever loaded.
  std::memset(&mSongInfo, 0, sizeof mSongInfo);
  if (!mSoundEnabled) return;
  mSound = createSound ? createSound() : nullptr;
  // The engine's data files sit beside the program; the folder keeps its trailing "/".
  mDataFolder = Os::programFolder();
  // The empty test must come first, since back() on an empty string is undefined. "/opt/app"
  // becomes "/opt/app/".
  if (mDataFolder.empty() || mDataFolder.back() != '/') mDataFolder += '/';
  // A missing engine and a failed init write the same line, and both leave the listeners
  // unconnected.
  if (!mSound || mSound->init() != 0) {
    logError("Audio init error.");
    return;
  }
  logInfo("Audio init ok.");
  mSound->initAvModule(mVideoListener);
  mSound->initGradeModule(mGradeListener, mDataFolder.c_str());
  mSound->setMicValueCallback(mMicValueListener);
}

CAvImpl::~CAvImpl() {
  if (mSoundEnabled) {
    // The engine holds pointers to the listeners, so it has to go before they are deleted.
    if (mSound) mSound->release();
    mSound = nullptr;
    mSoundEnabled = false;
  }
  delete mVideoListener;
  mVideoListener = nullptr;
  delete mGradeListener;
  mGradeListener = nullptr;
  delete mMicValueListener;
  mMicValueListener = nullptr;
  delete mPreviewListener;
  mPreviewListener = nullptr;
  freeSongCopy();
}

void CAvImpl::freeSongCopy() { freeSongInfo(mSongInfo); }

void CAvImpl::update(float frameTime) {
  if (!mSoundEnabled) return;
  if (mPreviewOpen && mPreviewListener) mPreviewListener->drain();
  // Outside a room the remaining queues are left as they are.
  if (!mInRoom || !mVideoListener || !mGradeListener || !mMicValueListener) return;
  mVideoListener->drain();
  mGradeListener->update(frameTime);
  mMicValueListener->drain();
}

bool CAvImpl::peekRealTimeGrade(_tRealTimeGrade* out) { return mGradeListener && mGradeListener->peek(out); }

void CAvImpl::buildRoomRecords(const std::string& ip, int16_t port, int localUserId, int roomId, int videoParam,
                               _tAvConnectInfo& connect, _tAvVideoFormat& video, _tAvAudioFormat& audio) {
  std::memset(&connect, 0, sizeof connect);
  // An address longer than the field is cut to fit; the zeroing above fills the rest.
  std::memcpy(connect.serverIp, ip.data(), std::min(ip.size(), sizeof connect.serverIp));
  // A port above 32767 arrives negative: 40000 is held in 16 bits as -25536.
  connect.serverPort = port;  // sign-extended
  connect.userId = localUserId;
  connect.roomId = roomId;
  std::memset(&video, 0, sizeof video);
  video.param = videoParam;
  video.width = 176;
  video.height = 144;
  video.rate = 7;
  video.bits = 24;
  video.value4 = 4;
  video.enabled = true;
  std::memset(&audio, 0, sizeof audio);
  audio.value0 = 0;
  audio.samplesPerSec = 16000;
  audio.enabled = true;
}

void CAvImpl::enterRoom(int roomId, int localUserId, int videoParam) {
  logInfo("enterRoom");
  if (!mSoundEnabled || !mSound) return;
  _tAvConnectInfo connect;
  _tAvVideoFormat video;
  _tAvAudioFormat audio;
  buildRoomRecords(mAvServerIp, mAvServerPort, localUserId, roomId, videoParam, connect, video, audio);
  if (mSound->enterRoom(&connect, &video, &audio) == -1) {
    mInRoom = false;
    logError("enterRoom failed !");
  } else {
    mInRoom = true;
    logInfo("enterRoom ok !");
  }
  mListener->onSingerMute(false);
  mListener->onVjMute(false);
  // The ids are kept even when entering failed, so updateAVIpPortAndEnterRoom can try the same
  // room again.
  mLocalUserId = localUserId;
  mRoomId = roomId;
  mVideoParam = videoParam;
}

void CAvImpl::leaveRoom() {
  logInfo("leaveRoom");
  if (!mSoundEnabled || !mSound) return;
  // Remembered because mInRoom is cleared below, while the error line is written only after the
  // reset.
  const bool wasIn = mInRoom;
  if (mInRoom) {
    // The closes must run while mInRoom is still true, because closeVj and singerCloseVideo refuse
    // to work outside a room. They switch the video flags off, so these are set back to true, the
    // state a new room starts with.
    if (mVjUserId != 0) {
      closeVj(mVjUserId);
      mVjUserId = 0;
      mVjVideoOn = true;
    }
    if (mSingerUserId != 0) {
      singerCloseVideo(mSingerUserId);
      mSingerUserId = 0;
      mSingerMuted = false;
      mSingerVideoOn = true;
    }
    mSound->leaveRoom();
    mInRoom = false;
  }
  // The reset runs even when no room was entered, so every call ends in the same state.
  mRoomId = 0;
  mGreenerChannelOpen = mVjChannelOpen = mSingerChannelOpen = mSongPlaying = false;
  mVjUserId = 0;
  mSingerUserId = 0;
  mVjVideoOn = mSingerVideoOn = true;
  mSingerMuted = false;
  if (!wasIn) logError("leave room faild: not in room.");
}

void CAvImpl::enterRoomWithAvIpAndPort(const std::string& address, const short* port, const int* localUserId,
                                       const int* videoParam, const int* roomId) {
  logInfo("enterRoomWithAvIpAndPort");
  mAvServerIp = address;
  // A null pointer keeps the earlier value. What is given is stored before the tests, so it
  // remains even if entering is refused.
  if (port) mAvServerPort = *port;
  if (videoParam) mVideoParam = *videoParam;
  if (localUserId) mLocalUserId = *localUserId;
  if (roomId) mRoomId = *roomId;
  if (!mSoundEnabled) {
    logError(numbered("enter room with AV ip port error", 1));
    return;
  }
  if (!roomId || *roomId == 0) {
    logError(numbered("enter room with AV ip port error", 2));
    return;
  }
  // The old room has to be left first; enterRoom itself does not check for one.
  if (mInRoom) leaveRoom();
  enterRoom(*roomId, mLocalUserId, mVideoParam);
}

void CAvImpl::updateAVIpPortAndEnterRoom(const std::string& address, const short* port, const int* localUserId,
                                         const int* videoParam) {
  logInfo("updateAVIpPortAndEnterRoom");
  mAvServerIp = address;
  if (port) mAvServerPort = *port;
  if (localUserId) mLocalUserId = *localUserId;
  if (videoParam) mVideoParam = *videoParam;
  if (!mSoundEnabled) {
    logError(numbered("update AV ip port and enter room error", 1));
    return;
  }
  if (mRoomId == 0) {
    logError(numbered("update AV ip port and enter room error", 2));
    return;
  }
  // Copied because leaveRoom sets mRoomId to 0.
  const int room = mRoomId;
  if (mInRoom) leaveRoom();
  enterRoom(room, mLocalUserId, mVideoParam);
}

void CAvImpl::getUserDataValue(int* out) {
  if (out) *out = mUserDataValue;
}

// Returns null when the allocation fails.
IAv* createAv(IAvListener* listener) { return new (std::nothrow) CAvImpl(listener); }

void destroyAv(IAv* av) { delete av; }

}  // namespace Av
