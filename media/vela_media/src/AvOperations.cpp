// The facade's operations on songs, switches, devices and settings.
#include <cstring>

#include "CAvImpl.h"
#include "SongCopy.h"

namespace Av {

// The operations that only test and forward: slot, result, name, parameters, entry
// line written, tests, error words, neutral result, and the call of the engine `s`.
// The tests, numbered in their order: kS the sound switched on, kE the engine there,
// kR in a room.
#define VELA_AV_FORWARDS(X)                                                                                            \
  X(8, void, sendUserData, (const void* data, int length), false, (kS, kE), "send user data error", ,                  \
    s->setUserData(0, data, length))                                                                                   \
  X(13, bool, singerPauseSong, (), true, (kS, kE, kR), "singer pause song error", false, (s->pauseSong(), true))       \
  X(15, bool, isEnableFadeIO, (), true, (kS, kE), "get enable fadeio error", false, s->isEnableFadeIO())               \
  X(16, int, enableFadeIO, (bool on), true, (kS, kE), "enable fadeio error", 0, s->enableFadeIO(on))                   \
  X(17, bool, isEnableSoftwareMix, (), true, (kS, kE), "get enable software mix error", false,                         \
    s->isEnableSoftwareMix())                                                                                          \
  X(18, int, enableSoftwareMix, (bool on), true, (kS, kE), "enable software mix error", 0, s->enableSoftwareMix(on))   \
  X(32, float, getMasterCurrentVolume, (), true, (kE), "get master current volume error", 0.0f,                        \
    s->getMasterCurrentVolume())                                                                                       \
  X(33, void, setMasterCurrentVolume, (float volume), true, (kE), "set master current volume error", ,                 \
    s->setMasterCurrentVolume(volume))                                                                                 \
  X(34, int, enumAudioInputDevice, (_tAvDeviceList * *list), true, (kE), "enum audio input device error", -1,          \
    s->enumAudioInputDevice(list))                                                                                     \
  X(35, int, enumAudioOutputDevice, (_tAvDeviceList * *list), true, (kE), "enum audio out device error", -1,           \
    s->enumAudioOutputDevice(list))                                                                                    \
  X(37, float, getMicMixFactor, (), true, (kE), "get mic mix factor error", 0.0f, s->getMicMixFactor())                \
  X(38, void, setMicMixFactor, (float factor), true, (kE), "set mic mix factor error", , s->setMicMixFactor(factor))   \
  X(39, void, setMicValueCallback, (IMicValueListener * listener), true, (kE), "set mic value callback error", ,       \
    s->setMicValueCallback(listener))                                                                                  \
  X(42, bool, isMicMonitorEnable, (), true, (kE), "is mic monitor enable error", false, s->isMicMonitorEnable())       \
  X(43, void, enableMicMonitor, (bool on), true, (kE), "enable mic monitor error", , s->enableMicMonitor(on))          \
  X(44, bool, isMicEffectEnable, (), true, (kE), "is mic effect enable error", false, s->isMicEffectEnable())          \
  X(45, void, enableMicEffect, (bool on), true, (kE), "enable mic effect error", , s->enableMicEffect(on))             \
  X(46, float, getMicEffectReverbMixValue, (), true, (kE), "get mic effect reverb mix value error", 0.0f,              \
    s->getMicEffectReverbMixValue())                                                                                   \
  X(47, bool, setMicEffectReverbMixValue, (float value), true, (kE), "set mic effect reverb mix value error", false,   \
    s->setMicEffectReverbMixValue(value))                                                                              \
  X(48, float, getMicEffectReverbTimeValue, (), true, (kE), "get mic effect reverb time value error", 0.0f,            \
    s->getMicEffectReverbTimeValue())                                                                                  \
  X(49, bool, setMicEffectReverbTimeValue, (float value), true, (kE), "set mic effect reverb time value error", false, \
    s->setMicEffectReverbTimeValue(value))                                                                             \
  X(50, float, getMicCurrentVolume, (), true, (kE), "get mic current volume error", 0.0f, s->getMicCurrentVolume())    \
  X(51, void, setMicCurrentVolume, (float volume), true, (kE), "set mic current volume error", ,                       \
    s->setMicCurrentVolume(volume))                                                                                    \
  X(52, float, getMusicCurrentVolume, (), true, (kE), "get music current volume error", 0.0f,                          \
    s->GetMusicCurrentVolume())                                                                                        \
  X(53, void, setMusicCurrentVolume, (float volume), true, (kE), "set music current volume error", ,                   \
    s->SetMusicCurrentVolume(volume))                                                                                  \
  X(59, void, setInputVideoStatus, (bool on), true, (kS, kE), "set input video status error", ,                        \
    s->setLocalVideoEnable(on))                                                                                        \
  X(62, bool, isAutoToneEnable, (), true, (kE), "test auto tone is enable error", false, s->isAutoToneEnable())        \
  X(63, void, enableAutoTone, (bool on), true, (kE), "enable auto tone error", , s->enableAutoTone(on))                \
  X(65, int, GetCurrentPlayTime, (), true, (kE), "get current play time error", -1, s->getCurrentPlayTime())           \
  X(66, void, setGradeInterval, (unsigned interval), true, (kE), "set grade interval error", ,                         \
    s->setGradeInterval(interval))                                                                                     \
  X(67, unsigned, getGradeInterval, (), true, (kE), "get grade interval error", static_cast<unsigned>(-1),             \
    s->getGradeInterval())

// Turns a row's parenthesised tests into a braced list: VELA_AV_LIST followed by (kS, kE) becomes
// { kS, kE }. The parentheses in the table keep the commas from splitting the tests into several
// macro arguments.
#define VELA_AV_LIST(...) \
  { __VA_ARGS__ }
// Makes one method per row. The entry line is the method's name and is written before the tests,
// so refused calls show up in the log too; a row with false there, such as sendUserData, writes
// none. A void row leaves the neutral result blank, giving a plain return, and the cast to void
// makes the final return valid. The slot number is not used in the expansion.
#define VELA_AV_FORWARD(slot, Result, name, params, entry, tests, words, neutral, call)   \
  Result CAvImpl::name params {                                                           \
    if (entry) logInfo(#name);                                                            \
    [[maybe_unused]] const bool kS = mSoundEnabled, kE = mSound != nullptr, kR = mInRoom; \
    if (!passes(words, VELA_AV_LIST tests)) return neutral;                               \
    IAvSound* s = mSound;                                                                 \
    return static_cast<Result>(call);                                                     \
  }

// The numbers in the error lines depend on the row's own tests. Without an engine, isEnableFadeIO
// (kS, kE) writes "get enable fadeio error 2." and returns false, while getGradeInterval (kE)
// writes "get grade interval error 1." and returns the largest unsigned value. singerPauseSong
// discards the engine's result through its comma expression and returns true once the tests pass.
VELA_AV_FORWARDS(VELA_AV_FORWARD)

#undef VELA_AV_FORWARD
#undef VELA_AV_LIST
#undef VELA_AV_FORWARDS

bool CAvImpl::saveSingerSound(const char* folder) {
  if (!passes("save singer sound error", {mSound != nullptr})) return false;
  // A null folder is logged as empty text, because appending a null pointer to a std::string is
  // undefined. The engine still receives the original pointer.
  logInfo(std::string("save singer sound path:") + (folder ? folder : ""));
  return mSound->saveSingerSound(folder);
}

void CAvImpl::clearSongInfo() {
  logInfo("clearSongInfo");
  // Leaves every field zero, song_tm included, which is the empty state copySongInfo requires of
  // its target.
  freeSongCopy();
}

bool CAvImpl::loadSong(const std::string& path) {
  logInfo("loadSong");
  // The listener resets its grade count even when the tests below refuse the load.
  if (mListener) mListener->onResetGradeCount();
  if (!passes("load song error", {mSoundEnabled, mSound != nullptr})) return false;
  logInfo("load lyric " + path);
  // The old copy goes before the engine is asked, because copySongInfo needs an empty target. A
  // failed load therefore leaves no song behind rather than the previous one.
  freeSongCopy();
  _tSongInfo* record = nullptr;
  // A null record counts as a failure even when the engine does not return -1, since the copy
  // below dereferences it.
  if (mSound->loadLyricAndFto(path.c_str(), &record) == -1 || !record) {
    logError("ERROR:load lyric and fto error.");
    return false;
  }
  const SongLog error = [this](const std::string& text) { logError(text); };
  const SongCopy copied = copySongInfo(*record, mSongInfo, error);
  // This general line follows the numbered one that copySongInfo wrote for the failed allocation.
  // A refused record has already had its line, so nothing is added for it.
  if (copied == SongCopy::kNoMemory) logError("song info copy error");
  // The check only writes lines; its findings do not change the result.
  checkSongInfo(mSongInfo, error);
  // Without a copy the song does not count as loaded: the caller fetches it again.
  return copied == SongCopy::kCopied;
}

bool CAvImpl::singerPlaySong(const std::string& path, int voiceTrackMode) {
  logInfo("singerPlaySong");
  if (!passes("singer play song error", {mSoundEnabled, mSound != nullptr, mInRoom})) return false;
  // A failed preparation is logged but does not end the method; the result of playSong decides.
  if (mSound->preparePlaySong(path.c_str(), voiceTrackMode, false, 0.0f, 0.0f) == -1)
    logError("Prepare Play Song error.");
  // The duration is read after the preparation, so that it belongs to the song just given to the
  // engine.
  mSongInfo.song_tm = mSound->getSongDuration();
  if (mSound->playSong() == -1) {
    logError("Play Song error.");
    return false;
  }
  // The layout matches what onRecvUserData reads: the first number equals the block's size, 3 x 4
  // bytes, 1000 marks a song duration, and the value comes last. A duration of 215000 travels as
  // {12, 1000, 215000} and ends up in the receiver's mSongInfo.song_tm. It is sent only once
  // playing has started.
  const int32_t block[3] = {12, 1000, mSongInfo.song_tm};
  mSound->setUserData(0, block, sizeof block);
  mSongPlaying = true;
  return true;
}

bool CAvImpl::singerStopSong() {
  logInfo("singerStopSong");
  // The playing flag is test 4, so a second stop in a row writes "singer stop song error 4." and
  // returns false.
  if (!passes("singer stop song error", {mSoundEnabled, mSound != nullptr, mInRoom, mSongPlaying})) return false;
  if (mSound->stopSong() == -1) logError("Stop Song error.");
  // Cleared even when the engine reports a failure, so the song counts as stopped from here on.
  mSongPlaying = false;
  return true;
}

// The switches write their entry line and do nothing more while their user is not
// set. The listener is tested last, after the switch, with the number that follows
// the other tests.
void CAvImpl::clickBtnSingerMute() {
  static const char* const kWords = "click button [singer mute] error";
  logInfo("clickBtnSingerMute");
  const int user = mSingerUserId;
  if (user == 0 || !passes(kWords, {mSoundEnabled, mSound != nullptr})) return;
  // Flipped only after the tests, so a refused click leaves the state as it was.
  mSingerMuted = !mSingerMuted;
  if (user == mLocalUserId) {
    // For the local singer the switch acts on the music, not on the voice; for a remote one it
    // acts on that user's whole audio and also resets the listener's receive sequence.
    mSound->SetMusicMute(mSingerMuted);
  } else {
    mSound->setRemoteAudioEnable(user, !mSingerMuted);
    if (mListener) mListener->onResetRecvSequence();
  }
  // The literal true values stand for tests already passed, so a missing listener is reported as
  // number 3. The engine has been switched by then, and the new state stays.
  if (passes(kWords, {true, true, mListener != nullptr})) mListener->onSingerMute(mSingerMuted);
}

void CAvImpl::clickBtnSingerVideo() {
  static const char* const kWords = "click button [singer video] error";
  logInfo("clickBtnSingerVideo");
  const int user = mSingerUserId;
  if (user == 0 || !passes(kWords, {mSoundEnabled, mSound != nullptr})) return;
  mSingerVideoOn = !mSingerVideoOn;
  // The local user's switch goes to the engine's own video, a remote user's to that user's stream.
  if (user == mLocalUserId)
    mSound->setLocalVideoEnable(mSingerVideoOn);
  else
    mSound->setRemoteVideoEnable(user, mSingerVideoOn);
  // The second argument is true for a click; onChangeAudioOrVideoStatus passes false for changes
  // the transport reports.
  if (passes(kWords, {true, mListener != nullptr})) mListener->onSingerVideo(mSingerVideoOn, true);
}

void CAvImpl::clickBtnVjMute() {
  static const char* const kWords = "click button [Vj mute] error";
  logInfo("clickBtnVjMute");
  const int user = mVjUserId;
  // Unlike the singer's switches, this one also needs the room and an open VJ channel, as tests 3
  // and 4.
  if (user == 0 || !passes(kWords, {mSoundEnabled, mSound != nullptr, mInRoom, mVjChannelOpen})) return;
  mVjMuted = !mVjMuted;
  // The same engine switches that startVoice sets on opening. The flag outlives closeVj, so the
  // next VJ opens with the mute chosen here.
  if (user == mLocalUserId)
    mSound->setLocalAudioEnable(!mVjMuted);
  else
    mSound->setRemoteAudioEnable(user, !mVjMuted);
  if (passes(kWords, {true, true, true, true, mListener != nullptr})) mListener->onVjMute(mVjMuted);
}

void CAvImpl::clickBtnVjVideo() {
  static const char* const kWords = "click button [Vj video] error";
  logInfo("clickBtnVjVideo");
  const int user = mVjUserId;
  if (user == 0 || !passes(kWords, {mSoundEnabled, mSound != nullptr, mInRoom, mVjChannelOpen})) return;
  mVjVideoOn = !mVjVideoOn;
  if (user == mLocalUserId)
    mSound->setLocalVideoEnable(mVjVideoOn);
  else
    mSound->setRemoteVideoEnable(user, mVjVideoOn);
  // Four tests came before, so a missing listener is number 5 here.
  if (passes(kWords, {true, true, true, true, mListener != nullptr})) mListener->onVjVideo(mVjVideoOn, true);
}

void CAvImpl::clickBtnSingerOrigin() {
  static const char* const kWords = "click button [Origin] error";
  logInfo("clickBtnSingerOrigin");
  // The singer is part of the numbered tests here, so a click without one writes an error line
  // with number 3 instead of ending silently.
  if (!passes(kWords, {mSoundEnabled, mSound != nullptr, mSingerUserId != 0})) return;
  const bool old = mSound->isVoiceTrackEnable();
  mSound->enableVoiceTrack(!old);
  // The listener gets the state from before the flip: with the voice track on, the engine is told
  // false and the listener true.
  if (passes(kWords, {true, true, true, mListener != nullptr})) mListener->onSingerOrigin(old);
}

int CAvImpl::setAudioDevice(const char* input, const char* output) {
  logInfo("setAudioDevice");
  // Devices can be changed only outside a room; being in one fails as test 2.
  if (!passes("set audio device error", {mSound != nullptr, !mInRoom})) return -1;
  // Null has to be ruled out before the comparison below, because comparing a std::string with a
  // null pointer is undefined.
  if (!input || !output || !*input || !*output) return -1;
  // An unchanged pair returns -1 without an error line, so -1 can also mean that there was nothing
  // to do. A change of one name alone still passes both to the engine.
  if (mInputDeviceName == input && mOutputDeviceName == output) return -1;
  mInputDeviceName = input;
  mOutputDeviceName = output;
  return mSound->SetAudioDevice(input, output);
}

// The local user is the VJ or the singer only while that user is set: 0 is nobody.
bool CAvImpl::localUserOnStage() const {
  const int local = mLocalUserId;
  return (mVjUserId != 0 && mVjUserId == local) || (mSingerUserId != 0 && mSingerUserId == local);
}

void CAvImpl::micTestStart() {
  logInfo("micTestStart");
  // A missing engine is logged, but a local user on stage just makes the call do nothing.
  if (passes("mic test start error", {mSound != nullptr}) && !localUserOnStage()) mSound->micTestStart();
}

void CAvImpl::micTestStop() {
  logInfo("micTestStop");
  if (passes("mic test stop error", {mSound != nullptr}) && !localUserOnStage()) mSound->micTestStop();
}

void CAvImpl::enumVideoDevice(_tAvDeviceList** list) {
  logInfo("enumVideoDevice");
  if (!passes("enum video device error", {mSoundEnabled, mSound != nullptr})) return;
  // An exception from the device enumeration ends here instead of reaching the caller, who gets no
  // sign of it because the method returns nothing.
  try {
    mSound->enumVideoDevice(list);
  } catch (...) {
  }
}

void CAvImpl::GetNetRate(unsigned char* first, unsigned char* second, short* third) {
  logInfo("GetNetRate");
  if (!passes("get net rate error", {mSound != nullptr})) return;
  takeNetRate(mSound->getNetRate(), first, second, third);
}

void CAvImpl::takeNetRate(int rate, unsigned char* first, unsigned char* second, short* third) {
  // A rate of 0 leaves the outputs untouched, so callers must initialise their variables
  // beforehand.
  if (rate == 0) return;
  const uint32_t r = static_cast<uint32_t>(rate);
  // The upper 16 bits are read as a signed number. A rate of 0x00640A05 gives third 100, first 10
  // and second 5. With 0xFFFF0A05 third is -1, which is logged below after the values have been
  // written.
  const auto high = static_cast<short>(static_cast<uint16_t>(r >> 16));
  if (first) *first = static_cast<unsigned char>(r >> 8);
  if (second) *second = static_cast<unsigned char>(r);
  if (third) *third = high;
  if (high < 0) logError("net speed error.");
}

void CAvImpl::playSound(const char* path) {
  // Without an engine the call is dropped with no error line, unlike the background sounds below.
  if (mSound) mSound->sndPlaySound(path);
}

int CAvImpl::playSoundBG(const char* file, int value1, int value2, float start, float length) {
  if (!mSound) {
    logError("playSoundBG error.");
    return -1;
  }
  // The two integers become switches: any value other than 0 counts as true.
  return mSound->playSoundBG(file, value1 != 0, value2 != 0, start, length);
}

bool CAvImpl::stopSoundBG() {
  if (!mSound) {
    logError("stopSoundBG error.");
    return false;
  }
  return mSound->stopSoundBG();
}

void CAvImpl::onRecvUserData(const void* block, unsigned size) {
  // Three 32-bit numbers are needed, 12 bytes; a longer block is accepted and its rest ignored.
  if (!block || size < 12) return;
  int32_t data[3];
  // Copied rather than cast, because a block from outside need not be aligned for 32-bit reads.
  std::memcpy(data, block, sizeof data);
  if (data[0] == 0) return;
  // 1000 carries the song duration that singerPlaySong sends, so song_tm can be filled without a
  // loaded song. 1001 carries the value getUserDataValue returns. Other kinds are ignored.
  if (data[1] == 1000)
    mSongInfo.song_tm = data[2];
  else if (data[1] == 1001)
    mUserDataValue = data[2];
}

}  // namespace Av
