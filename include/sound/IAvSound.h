#pragma once
// The sound engine's contract: "voxmixer.dll" creates its one object with
// CreateAvSoundObject; IAvSound::release ends it. The facade calls it on its main
// thread; the engine's mixing and grading threads call the listeners. Times are ms,
// volumes and factors 0..1, names and paths narrow GBK, copied.
#include <cstdint>

#include "base/VelaExport.h"
#include "sound/AvDeviceList.h"
#include "sound/AvSongInfo.h"

class IAvStatusListener;
class ICameraOutput;

// The grade of one block: a real-time part (0..19), a sentence part (20..35) and
// the tick count of the block.
struct _tAvGradeRecord {
  int32_t gradedTime;  // play time of the block, ms
  float pitch;
  int32_t sentenceIndex;
  float realTimeScore;     // -1.0 when the block was not graded
  float sentenceAccScore;  // accumulated score of the current sentence
  int32_t sentencePartIndex;
  float sentenceScore;  // -1.0 when no sentence ended with this block
  int32_t sentenceRank;
  float comboFactor;
  int32_t tickCount;
};
static_assert(sizeof(_tAvGradeRecord) == 40, "_tAvGradeRecord is 40 bytes");

// Microphone levels of the microphone test, on the mixing thread.
class IMicValueListener {
 public:
  virtual void onMicValue(int level) = 0;
  virtual ~IMicValueListener() {}
};

// Receives grades on the grading thread; records and scores are valid only during the
// call. Levels are 0..100.
class IAvGradeListener {
 public:
  virtual void onRealTimeGrade(const _tAvGradeRecord* record) = 0;
  virtual void onTotalGrade(const float* score) = 0;
  virtual ~IAvGradeListener() {}
  virtual void onNetSingerLevel(int level) = 0;
  virtual void onNetUserLevel(int user, int level) = 0;
  virtual void onSingerLevel(int level) = 0;
  virtual void onUserLevel(int user, int level) = 0;
};

class IAvSound {
 public:
  virtual int init() = 0;
  // The lists belong to the engine and stay valid until the next enumeration or release.
  virtual int enumAudioInputDevice(_tAvDeviceList** list) = 0;
  virtual int enumAudioOutputDevice(_tAvDeviceList** list) = 0;
  virtual int SetAudioDevice(const char* input, const char* output) = 0;
  // Loads the transport; the listener stays the caller's and is called on its threads.
  virtual int initAvModule(IAvStatusListener* listener) = 0;
  virtual int uninitAvModule() = 0;
  // Loads the grader with its data folder; the listener stays the caller's.
  virtual int initGradeModule(IAvGradeListener* listener, const char* dataDir) = 0;
  virtual int uninitGradeModule() = 0;
  // Grades every interval-th audio block; at least 1.
  virtual int setGradeInterval(unsigned interval) = 0;
  virtual unsigned getGradeInterval() = 0;
  // Ends the threads, unloads every plug-in and deletes the object.
  virtual void release() = 0;
  // Opens the song; voiceTrackMode 0..3 picks the guide vocal, playFlag goes to the
  // player, start and length too (0 and 0: the whole file).
  virtual int preparePlaySong(const char* file, int voiceTrackMode, bool playFlag, float start, float length) = 0;
  // ms; -1 without a prepared song.
  virtual int getSongDuration() = 0;
  virtual int getCurrentPlayTime() = 0;
  // *info is the engine's, valid until the next load or release.
  virtual int loadLyricAndFto(const char* datPath, _tSongInfo** info) = 0;
  // The records of StreamHub.h (_tAvConnectInfo, _tAvVideoFormat, _tAvAudioFormat),
  // passed through to the transport.
  virtual int enterRoom(void* connectInfo, void* videoFormat, void* audioFormat) = 0;
  virtual void leaveRoom() = 0;
  virtual int playSong() = 0;
  virtual int pauseSong() = 0;
  virtual int stopSong() = 0;
  virtual bool isVoiceTrackEnable() = 0;
  virtual int enableVoiceTrack(bool on) = 0;
  virtual bool isEnableFadeIO() = 0;
  virtual int enableFadeIO(bool on) = 0;
  virtual bool isEnableSoftwareMix() = 0;
  virtual int enableSoftwareMix(bool on) = 0;
  // Copies up to 144 bytes into every audio block's header; the first argument is not read.
  virtual int setUserData(int ignored, const void* data, int length) = 0;
  virtual int startSendVoice() = 0;
  virtual int stopSendVoice() = 0;
  virtual bool isAutoToneEnable() = 0;
  virtual void enableAutoTone(bool on) = 0;
  virtual bool saveSingerSound(const char* folder) = 0;
  // 16 levels 0..100, the engine's; read without a lock.
  virtual const unsigned char* getVolumeSpectrum() = 0;
  // Passed to IStreamHub::SetValue1 and SetValue2.
  virtual void setTransportValue1(int transportValue) = 0;
  virtual void setTransportValue2(int transportValue) = 0;
  // IStreamHub::GetNetRate; 0 without a transport.
  virtual int getNetRate() = 0;
  virtual bool InsertInput() = 0;
  virtual bool DeleteInput() = 0;
  virtual bool InsertOutput(int user) = 0;
  virtual bool DeleteOutput(int user) = 0;
  virtual void setLocalVideoEnable(bool on) = 0;
  virtual void setLocalAudioEnable(bool on) = 0;
  virtual void setRemoteVideoEnable(int user, bool on) = 0;
  virtual void setRemoteAudioEnable(int user, bool on) = 0;
  virtual float getMicMixFactor() = 0;
  virtual void setMicMixFactor(float factor) = 0;
  virtual void setMicValueCallback(IMicValueListener* listener) = 0;
  virtual void micTestStart() = 0;
  virtual void micTestStop() = 0;
  virtual bool isMicEffectEnable() = 0;
  virtual void enableMicEffect(bool on) = 0;
  // Reverb mix and time 0..1 (-48..0 dB, 100..2100 ms).
  virtual float getMicEffectReverbMixValue() = 0;
  virtual bool setMicEffectReverbMixValue(float mix) = 0;
  virtual float getMicEffectReverbTimeValue() = 0;
  virtual bool setMicEffectReverbTimeValue(float time) = 0;
  virtual float getMasterCurrentVolume() = 0;
  virtual void setMasterCurrentVolume(float volume) = 0;
  virtual bool isMicMonitorEnable() = 0;
  virtual void enableMicMonitor(bool on) = 0;
  virtual float getMicCurrentVolume() = 0;
  virtual void setMicCurrentVolume(float volume) = 0;
  virtual bool GetMusicMute() = 0;
  virtual void SetMusicMute(bool mute) = 0;
  virtual float GetMusicCurrentVolume() = 0;
  virtual void SetMusicCurrentVolume(float volume) = 0;
  virtual int enumVideoDevice(_tAvDeviceList** list) = 0;
  // The output stays the caller's; frames reach it on the capture thread.
  virtual int openSetupVideo(int device, ICameraOutput* output) = 0;
  virtual int closeSetupVideo() = 0;
  virtual void sndPlaySound(const char* path) = 0;
  virtual int playSoundBG(const char* file, bool fade, bool playFlag, float start, float length) = 0;
  virtual bool stopSoundBG() = 0;

 protected:
  ~IAvSound() = default;
};

extern "C" {
VOXMIXER_API IAvSound* CreateAvSoundObject();
typedef IAvSound* (*CreateAvSoundObjectFn)();
}
