#include "CAvImpl.h"

#include <cstring>
#include <new>

#include "ICommonMgr.h"
#include "oskit/Path.h"

namespace Av {

namespace {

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

CAvImpl::CAvImpl(IAvListener* listener) : mListener(listener), mAvServerIp(VELA_AV_SERVER_IP) {
  mSoundEnabled = true;
  mVideoListener = new (std::nothrow) CVideoListener(this, mRemoteVideoSize);
  mGradeListener = new (std::nothrow) CGradeListener(this);
  mMicValueListener = new (std::nothrow) CMicValueListener(this);
  mPreviewListener = new (std::nothrow) CSetupVideoListener(this, mPreviewSize);
  std::memset(&mSongInfo, 0, sizeof mSongInfo);
  if (!mSoundEnabled) return;
  mSound = CreateAvSoundObject();
  // The engine's data files sit beside the program; the folder keeps its trailing "/".
  mDataFolder = Os::programFolder();
  if (mDataFolder.empty() || mDataFolder.back() != '/') mDataFolder += '/';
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

void CAvImpl::freeSongCopy() {
  for (int i = 0; mSongInfo.sentences && i < mSongInfo.sentenceCount; ++i) {
    _tAvSentence& s = mSongInfo.sentences[i];
    for (int j = 0; s.words && j < s.wordCount; ++j) delete[] s.words[j].text;
    delete[] s.words;
    delete[] s.pitches;
  }
  delete[] mSongInfo.sentences;
  std::memset(&mSongInfo, 0, sizeof mSongInfo);
}

void CAvImpl::update(float frameTime) {
  if (!mSoundEnabled) return;
  if (mPreviewOpen && mPreviewListener) mPreviewListener->drain();
  if (!mInRoom || !mVideoListener || !mGradeListener || !mMicValueListener) return;
  mVideoListener->drain();
  mGradeListener->update(frameTime);
  mMicValueListener->drain();
}

bool CAvImpl::peekRealTimeGrade(_tRealTimeGrade* out) { return mGradeListener && mGradeListener->peek(out); }

void CAvImpl::buildRoomRecords(const std::string& ip, int16_t port, int localUserId, int roomId, int videoParam,
                               _tAvConnectInfo& connect, _tAvVideoFormat& video, _tAvAudioFormat& audio) {
  std::memset(&connect, 0, sizeof connect);
  std::memcpy(connect.serverIp, ip.data(), std::min(ip.size(), sizeof connect.serverIp));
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
  mLocalUserId = localUserId;
  mRoomId = roomId;
  mVideoParam = videoParam;
}

void CAvImpl::leaveRoom() {
  logInfo("leaveRoom");
  if (!mSoundEnabled || !mSound) return;
  const bool wasIn = mInRoom;
  if (mInRoom) {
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
  const int room = mRoomId;
  if (mInRoom) leaveRoom();
  enterRoom(room, mLocalUserId, mVideoParam);
}

// The operations below come with their own parts of the facade; until then each
// writes its entry line and answers its neutral value.
bool CAvImpl::saveSingerSound(const char*) { return false; }
void CAvImpl::sendUserData(const void*, int) {}
void CAvImpl::clearSongInfo() {
  logInfo("clearSongInfo");
  freeSongCopy();
}
bool CAvImpl::loadSong(const std::string&) {
  logInfo("loadSong");
  return false;
}
bool CAvImpl::singerPlaySong(const std::string&, int) {
  logInfo("singerPlaySong");
  return false;
}
bool CAvImpl::singerPauseSong() {
  logInfo("singerPauseSong");
  return false;
}
bool CAvImpl::singerStopSong() {
  logInfo("singerStopSong");
  return false;
}
bool CAvImpl::isEnableFadeIO() {
  logInfo("isEnableFadeIO");
  return false;
}
int CAvImpl::enableFadeIO(bool) {
  logInfo("enableFadeIO");
  return 0;
}
bool CAvImpl::isEnableSoftwareMix() {
  logInfo("isEnableSoftwareMix");
  return false;
}
int CAvImpl::enableSoftwareMix(bool) {
  logInfo("enableSoftwareMix");
  return 0;
}
void CAvImpl::clickBtnSingerMute() { logInfo("clickBtnSingerMute"); }
void CAvImpl::clickBtnSingerVideo() { logInfo("clickBtnSingerVideo"); }
void CAvImpl::clickBtnSingerOrigin() { logInfo("clickBtnSingerOrigin"); }
void CAvImpl::clickBtnVjMute() { logInfo("clickBtnVjMute"); }
void CAvImpl::clickBtnVjVideo() { logInfo("clickBtnVjVideo"); }
float CAvImpl::getMasterCurrentVolume() {
  logInfo("getMasterCurrentVolume");
  return 0.0f;
}
void CAvImpl::setMasterCurrentVolume(float) { logInfo("setMasterCurrentVolume"); }
int CAvImpl::enumAudioInputDevice(_tAvDeviceList**) {
  logInfo("enumAudioInputDevice");
  return -1;
}
int CAvImpl::enumAudioOutputDevice(_tAvDeviceList**) {
  logInfo("enumAudioOutputDevice");
  return -1;
}
int CAvImpl::setAudioDevice(const char*, const char*) {
  logInfo("setAudioDevice");
  return -1;
}
float CAvImpl::getMicMixFactor() {
  logInfo("getMicMixFactor");
  return 0.0f;
}
void CAvImpl::setMicMixFactor(float) { logInfo("setMicMixFactor"); }
void CAvImpl::setMicValueCallback(IMicValueListener*) { logInfo("setMicValueCallback"); }
void CAvImpl::micTestStart() { logInfo("micTestStart"); }
void CAvImpl::micTestStop() { logInfo("micTestStop"); }
bool CAvImpl::isMicMonitorEnable() {
  logInfo("isMicMonitorEnable");
  return false;
}
void CAvImpl::enableMicMonitor(bool) { logInfo("enableMicMonitor"); }
bool CAvImpl::isMicEffectEnable() {
  logInfo("isMicEffectEnable");
  return false;
}
void CAvImpl::enableMicEffect(bool) { logInfo("enableMicEffect"); }
float CAvImpl::getMicEffectReverbMixValue() {
  logInfo("getMicEffectReverbMixValue");
  return 0.0f;
}
bool CAvImpl::setMicEffectReverbMixValue(float) {
  logInfo("setMicEffectReverbMixValue");
  return false;
}
float CAvImpl::getMicEffectReverbTimeValue() {
  logInfo("getMicEffectReverbTimeValue");
  return 0.0f;
}
bool CAvImpl::setMicEffectReverbTimeValue(float) {
  logInfo("setMicEffectReverbTimeValue");
  return false;
}
float CAvImpl::getMicCurrentVolume() {
  logInfo("getMicCurrentVolume");
  return 0.0f;
}
void CAvImpl::setMicCurrentVolume(float) { logInfo("setMicCurrentVolume"); }
float CAvImpl::getMusicCurrentVolume() {
  logInfo("getMusicCurrentVolume");
  return 0.0f;
}
void CAvImpl::setMusicCurrentVolume(float) { logInfo("setMusicCurrentVolume"); }
void CAvImpl::enumVideoDevice(_tAvDeviceList**) { logInfo("enumVideoDevice"); }
void CAvImpl::setInputVideoStatus(bool) { logInfo("setInputVideoStatus"); }
bool CAvImpl::isAutoToneEnable() {
  logInfo("isAutoToneEnable");
  return false;
}
void CAvImpl::enableAutoTone(bool) { logInfo("enableAutoTone"); }
int CAvImpl::GetCurrentPlayTime() {
  logInfo("GetCurrentPlayTime");
  return -1;
}
void CAvImpl::setGradeInterval(unsigned) { logInfo("setGradeInterval"); }
unsigned CAvImpl::getGradeInterval() {
  logInfo("getGradeInterval");
  return static_cast<unsigned>(-1);
}
void CAvImpl::GetNetRate(unsigned char*, unsigned char*, short*) { logInfo("GetNetRate"); }
void CAvImpl::playSound(const char*) {}
int CAvImpl::playSoundBG(const char*, int, int, float, float) { return -1; }
bool CAvImpl::stopSoundBG() { return false; }
void CAvImpl::onRecvUserData(const void*, unsigned) {}
void CAvImpl::getUserDataValue(int* out) {
  if (out) *out = mUserDataValue;
}

IAv* createAv(IAvListener* listener) { return new (std::nothrow) CAvImpl(listener); }

void destroyAv(IAv* av) { delete av; }

}  // namespace Av
