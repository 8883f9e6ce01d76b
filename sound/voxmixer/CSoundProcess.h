#pragma once
// The sound engine object: owns the players, the microphone graph, the grading,
// camera and transport objects and the two worker threads.
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <vector>
#include "CMixerVolume.h"
#include "CPcmProcessor.h"
#include "CTJEGradeInfo.h"
#include "CWavWriter.h"
#include "IAvSound.h"
#include "IGrade.h"
#include "IMicEffect.h"
#include "IVideoSetting.h"
#include "StreamHub.h"
#include "TunePlayer.h"
#include "oskit/Event.h"
#include "oskit/Library.h"
#include "oskit/MsgQueue.h"

namespace voxmixer {

// Thread messages of the two workers.
constexpr uint32_t WM_SOUND_QUIT = 1125;
constexpr uint32_t WM_SOUND_SET_SEQUENCE = 1126;
constexpr uint32_t WM_SOUND_GRADE_BLOCK = 1127;
constexpr uint32_t WM_SOUND_SEND_INPUT = 1128;
constexpr uint32_t WM_SOUND_MIX_SEND = 1129;
constexpr uint32_t WM_SOUND_CALLBACK = 1131;
// Only acknowledged by the mixing thread (remixMark): what was posted before it is done.
constexpr uint32_t WM_SOUND_MARK = 1199;

constexpr int kBlockBytes = 4608;
constexpr int kMicRingBytes = 230400;
constexpr int kMusicRingBytes = 2304000;
constexpr int kUserDataBytes = 144;
constexpr int kLyricStructBytes = 8192;
constexpr uint32_t kThreadStartMs = 4000;
constexpr int kDeviceNameBytes = 256;

// The five recordings, in the order saveSingerSound names them.
enum Recording { kRecMic, kRecMicEffect, kRecMusic, kRecMix, kRecDebug, kRecordingCount };

// Loads a plug-in by its library name and resolves its one factory.
template <typename Fn>
class CPluginLoader {
 public:
  CPluginLoader(const char* file, const char* factory) : m_file(file), m_factory(factory) {}
  // Loads the library unless it is loaded; true when the factory was found.
  bool load() {
    if (!m_library.isOpen() && !m_library.open(m_file)) return false;
    m_fn = m_library.function<Fn>(m_factory);
    return m_fn != nullptr;
  }
  auto create() -> decltype(std::declval<Fn>()()) { return m_fn ? m_fn() : nullptr; }
  void unload() {
    m_fn = nullptr;
    m_library.close();
  }
  bool loaded() const { return m_library.isOpen(); }
  const std::string& path() const { return m_library.path(); }

 private:
  const char* m_file;
  const char* m_factory;
  Os::CLibrary m_library;
  Fn m_fn = nullptr;
};

using CMyMicEffectDll = CPluginLoader<CreateMicEffectObjectFn>;
using CMyGradeDll = CPluginLoader<CreateGradeObjectFn>;
using CMyVideoSettingDll = CPluginLoader<CreateVideoSettingObjectFn>;
using CMyAVModuleDll = CPluginLoader<CreateStreamHubObjectFn>;

// Appends "[date time]    text\n" to `file`, a name without a folder into logPath's.
void writeLog(const char* text, const char* file);
constexpr const char* kLogFile = "voxmixer.log";
// The user data folder the main program names in its environment: a log name without a
// folder goes to its "log" folder, or to the program's folder when none is named.
constexpr const char* kUserDataVariable = "LUMORA_USER_DATA";
std::string logPath(const char* file);
// A failure text: "vox:voxmixer.dll " + text to the trace sink, "voxmixer.dll " + text to the log.
void logged(const char* text);
// The trace "vox:voxmixer.dll CSoundProcess::" + text.
void slotTrace(const char* text);
// The guide-vocal streams among ";"-separated stream names (GBK): the number of the token
// holding "英语" and of the one holding "中文"; an empty token ends the search.
void findVoiceTracks(const std::string& names, int32_t& english, int32_t& chinese);
// Frees every name and the array; the list is empty afterwards.
void freeDeviceList(_tAvDeviceList& list);

class CSoundProcess : public IAvSound, public IMicEffectSaveData {
 public:
  CSoundProcess();
  ~CSoundProcess() override;
  CSoundProcess(const CSoundProcess&) = delete;
  CSoundProcess& operator=(const CSoundProcess&) = delete;

  int init() override;
  int enumAudioInputDevice(_tAvDeviceList** list) override;
  int enumAudioOutputDevice(_tAvDeviceList** list) override;
  int SetAudioDevice(const char* input, const char* output) override;
  int initAvModule(IAvStatusListener* listener) override;
  int uninitAvModule() override;
  int initGradeModule(IAvGradeListener* listener, const char* dataDir) override;
  int uninitGradeModule() override;
  int setGradeInterval(unsigned interval) override;
  unsigned getGradeInterval() override;
  void release() override;
  int preparePlaySong(const char* file, int voiceTrackMode, bool flag, float start, float length) override;
  int getSongDuration() override;
  int getCurrentPlayTime() override;
  int loadLyricAndFto(const char* datPath, _tSongInfo** info) override;
  int enterRoom(void* connectInfo, void* videoFormat, void* audioFormat) override;
  void leaveRoom() override;
  int playSong() override;
  int pauseSong() override;
  int stopSong() override;
  bool isVoiceTrackEnable() override;
  int enableVoiceTrack(bool on) override;
  bool isEnableFadeIO() override;
  int enableFadeIO(bool on) override;
  bool isEnableSoftwareMix() override;
  int enableSoftwareMix(bool on) override;
  int setUserData(int unused, const void* data, int length) override;
  int startSendVoice() override;
  int stopSendVoice() override;
  bool isAutoToneEnable() override;
  void enableAutoTone(bool on) override;
  bool saveSingerSound(const char* folder) override;
  const unsigned char* getVolumeSpectrum() override;
  void setTransportValue1(int value) override;
  void setTransportValue2(int value) override;
  int getNetRate() override;
  bool InsertInput() override;
  bool DeleteInput() override;
  bool InsertOutput(int user) override;
  bool DeleteOutput(int user) override;
  void setLocalVideoEnable(bool on) override;
  void setLocalAudioEnable(bool on) override;
  void setRemoteVideoEnable(int user, bool on) override;
  void setRemoteAudioEnable(int user, bool on) override;
  float getMicMixFactor() override;
  void setMicMixFactor(float factor) override;
  void setMicValueCallback(IMicValueListener* listener) override;
  void micTestStart() override;
  void micTestStop() override;
  bool isMicEffectEnable() override;
  void enableMicEffect(bool on) override;
  float getMicEffectReverbMixValue() override;
  bool setMicEffectReverbMixValue(float value) override;
  float getMicEffectReverbTimeValue() override;
  bool setMicEffectReverbTimeValue(float value) override;
  float getMasterCurrentVolume() override;
  void setMasterCurrentVolume(float volume) override;
  bool isMicMonitorEnable() override;
  void enableMicMonitor(bool on) override;
  float getMicCurrentVolume() override;
  void setMicCurrentVolume(float volume) override;
  bool GetMusicMute() override;
  void SetMusicMute(bool mute) override;
  float GetMusicCurrentVolume() override;
  void SetMusicCurrentVolume(float volume) override;
  int enumVideoDevice(_tAvDeviceList** list) override;
  int openSetupVideo(int device, ICameraOutput* output) override;
  int closeSetupVideo() override;
  void sndPlaySound(const char* path) override;
  int playSoundBG(const char* file, bool fade, bool flag, float start, float length) override;
  bool stopSoundBG() override;
  virtual bool isVoiceTransformEnable();
  virtual void enableVoiceTransform(bool on);
  virtual bool setVoiceTransformValue(float value);
  virtual float getVoiceTransformValue();
  virtual int reserved();

  // The accompaniment's natural end, on the player's thread.
  void playEnd();
  void resetMicState();
  void resetMusicState();

  void saveMicData(const char* data, int length) override;
  void saveMicEffectData(const char* data, int length) override;
  // The player's fill callback: the rendered music into the music ring.
  void playerFill(double sampleTime, const unsigned char* data, const uint32_t* bytes);
  // The 16 level bytes of a block into the volume spectrum.
  void updateVolumeSpectrum(const int16_t* samples, int sampleCount);

  // The play clock the data path reads; the player's position unless a test sets one.
  using PlayClock = std::function<double()>;
  void setPlayClock(PlayClock clock) { m_playClock = std::move(clock); }
  double playerPosition();
  int32_t micBlockCount() {
    std::lock_guard<std::recursive_mutex> lock(m_csMicCount);
    return m_nMicBlockCount;
  }
  int32_t micBytesInBlock() const { return m_nMicBytesInBlock; }
  int32_t micEffectBlockCount() const { return m_nMicEffectBlockCount; }
  int32_t firstMicDataOffset() const { return m_nFirstMicDataOffsetByte; }
  int32_t musicReadIndex() {
    std::lock_guard<std::recursive_mutex> lock(m_csMusicBuffer);
    return m_nMusicBufferReadIndex;
  }
  // Messages the mixing thread has handled.
  uint64_t remixHandled() const { return m_nRemixHandled; }
  uintptr_t remixMark() const { return m_nRemixMark; }
  int32_t musicWriteTotal() {
    std::lock_guard<std::recursive_mutex> lock(m_csMusicBuffer);
    return m_nMusicWriteTotal;
  }

  // What the engine holds, for its owner's checks.
  const Os::CEvent* startEvent() const { return m_hStartEvent.get(); }
  const IPlayer* player() const { return m_pIPlayer.load(); }
  bool graphBuilt() const { return m_pIMicEffect.load() != nullptr && m_hrGraph >= 0; }
  bool remixThreadRunning() const { return m_hRemixThread.joinable(); }
  bool gradedThreadRunning() const { return m_hGradedThread.joinable(); }
  bool initialised() const { return m_bInit; }
  bool inRoom() const { return m_bInRoom; }
  bool gradeModuleReady() const { return m_bGradeModuleInit; }
  bool gradeLoaderPresent() const { return m_pMyGradeDll != nullptr; }
  bool transportPresent() const { return m_pIStreamHub.load() != nullptr; }
  IAvGradeListener* gradeListener() const { return m_pGradeListener.load(); }
  const unsigned char* userData() const { return m_userData; }
  int32_t nextSequence() const { return m_nNextSequence; }
  // The device names SetAudioDevice would take for these wishes, from the last
  // enumerations; each result stays valid until the next choice of its kind.
  const char* chooseInputDevice(const char* name);
  const char* chooseOutputDevice(const char* name);
  // The file of a recording; empty until saveSingerSound.
  const std::string& recordingPath(Recording r) const { return m_recordingPath[r]; }
  CWavWriter& recording(Recording r) { return m_recordings[r]; }
  bool mixerOpen() const { return m_mixer.isOpen(); }
  bool songDataLoaded() const { return m_bLoadDat; }
  bool songPrepared() const { return m_bSongPrepared; }
  bool singing() const { return !m_bSingerStop; }
  bool sendingVoice() const { return !m_bVoiceStop; }
  int captureMode() const { return m_nCaptureMode; }
  int englishTrack() const { return m_nEnglishTrack; }
  int chineseTrack() const { return m_nChineseTrack; }
  bool backgroundPlayerPresent() const { return m_pIBGPlayer != nullptr; }
  bool shortSoundPlaying() const { return m_sndThread.joinable() && !m_sndDone; }
  const unsigned char* lyricStruct() const { return m_lyricStruct; }
  const std::string& datPath() const { return m_szDatPath; }
  // Posts a message to the mixing thread; false when it does not run.
  bool postToRemixThread(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  // For tests: runs on each worker before it signals its start, and the time a start may take.
  void setWorkerStartHook(std::function<void()> hook) { m_workerStartHook = std::move(hook); }
  void setThreadStartTimeout(uint32_t ms) { m_threadStartMs = ms; }
  // Worker starts that timed out so far.
  int startTimeouts() const { return m_startTimeouts; }

 private:
  void remixDataThread();
  void gradedThread();
  void mixAndSend(CPcmProcessor& pcm, uintptr_t wParam, intptr_t lParam);
  void sendInput();
  void readMicBlock(int16_t* block);
  void startHeader(_tAvAudioHeader& header);
  void putSpectrum(const int16_t* block, _tAvAudioHeader& header);
  void sendBlock(const int16_t* block, _tAvAudioHeader& header);
  // One grading step; false when the thread must end.
  bool gradeStep(CPcmProcessor& pcm, _tAvGradeRecord& rec, int32_t t, int32_t tick);
  bool startWorker(std::thread& thread, std::unique_ptr<Os::CMsgQueue>& queue, void (CSoundProcess::*body)(),
                   const char* timeoutText);
  static void stopWorker(std::thread& thread, std::unique_ptr<Os::CMsgQueue>& queue);
  void leaveRoomLocked();
  // The transport, taken out of use: no block is being handed to it any more.
  IStreamHub* takeHub();
  void dropGradeModule();
  bool ensureCamera();
  void workerStarted();
  // A song that was played and not finished yet, paused or not.
  bool songRunning() const { return !m_bSingerStop || m_bSongPaused; }
  void finishSong();
  void stopShortSound();
  int enumDevices(_tAvDeviceList& kept, _tAvDeviceList** out, bool output);

  IPlayer* m_pIBGPlayer = nullptr;
  _tAvDeviceList m_outputDeviceList;
  _tAvDeviceList m_inputDeviceList;
  unsigned char m_byVolumeSpectrum[16] = {};
  std::recursive_mutex m_csSpectrum;
  CMyMicEffectDll m_MyMicEffectDll{"voicefx.dll", "CreateMicEffectObject"};
  std::atomic<IMicEffect*> m_pIMicEffect{nullptr};
  int32_t m_hrGraph = -1;
  CMixerVolume m_mixer;
  std::atomic<float> m_fMicMixFactor{0.5f};
  CMyVideoSettingDll* m_pMyVideoSettingDll = nullptr;
  IVideoSetting* m_pIVideoSetting = nullptr;
  std::atomic<IPlayer*> m_pIPlayer{nullptr};
  CMyGradeDll* m_pMyGradeDll = nullptr;
  std::atomic<IGrade*> m_pIGrade{nullptr};
  std::atomic<IAvGradeListener*> m_pGradeListener{nullptr};
  _tSongInfo m_songInfo{};
  unsigned char m_lyricStruct[kLyricStructBytes] = {};
  std::list<_tAvGradeRecord> m_gradeList;
  std::atomic<unsigned> m_nGradeInterval{1};
  CMyAVModuleDll* m_pMyAVModuleDll = nullptr;
  std::atomic<IStreamHub*> m_pIStreamHub{nullptr};
  std::atomic<IAvStatusListener*> m_pStatusListener{nullptr};
  std::thread m_hGradedThread;
  std::unique_ptr<Os::CMsgQueue> m_gradedQueue;
  std::thread m_hRemixThread;
  std::unique_ptr<Os::CMsgQueue> m_remixQueue;
  std::string m_szDatPath;
  std::atomic<bool> m_bSoftwareMix{true};
  std::atomic<bool> m_bSongPrepared{false};
  std::atomic<bool> m_bLoadDat{false};
  std::atomic<bool> m_bInit{false};
  std::atomic<bool> m_bAvModuleInit{false};
  std::atomic<bool> m_bGradeModuleInit{false};
  std::atomic<bool> m_bSingerStop{true};
  std::atomic<bool> m_bVoiceStop{true};
  std::atomic<bool> m_bInRoom{false};
  std::unique_ptr<Os::CEvent> m_hStartEvent;
  WAVEFORMATEX m_waveFormat{};
  std::recursive_mutex m_csRoom, m_csGradeList, m_csMicCount, m_csDevice, m_csMusicBuffer;
  // Held while the mixing thread hands a block to the transport and while the
  // transport is taken away.
  std::recursive_mutex m_csHub;
  unsigned char m_musicBuffer[kMusicRingBytes] = {};
  unsigned char m_micBuffer[kMicRingBytes] = {};
  unsigned char m_micEffectBuffer[kMicRingBytes] = {};
  // Positions and counters of the data path.
  int32_t m_nMixBaseTime = 0, m_nFirstMicTime = 0, m_nFirstMicDataOffsetByte = 0, m_nGradeReadIndex = 0,
          m_nMicBufferReadIndex = 0, m_nMusicBufferReadIndex = 0, m_nMusicReadTotal = 0, m_nMicBufferWriteIndex = 0,
          m_nMicEffectBufferWriteIndex = 0, m_nMusicBufferWriteIndex = 0, m_nMusicWriteTotal = 0,
          m_nMicBytesInBlock = 0, m_nMicEffectBytesInBlock = 0, m_nMicBlockCount = 0, m_nMicEffectBlockCount = 0,
          m_nMixBlockCount = 0, m_nGradeBlockCount = 0;
  unsigned char m_userData[kUserDataBytes] = {};
  int32_t m_nVoiceTrackMode = 0;
  std::atomic<bool> m_bVoiceTrackEnable{false};
  std::atomic<int32_t> m_nEnglishTrack{0}, m_nChineseTrack{0};
  std::atomic<bool> m_bSongPaused{false};  // paused by pauseSong, not yet finished
  std::atomic<bool> m_bSongActive{false};  // played and not finished: finishSong runs once
  std::thread m_sndThread;                 // the short sound of sndPlaySound
  std::atomic<bool> m_sndStop{false}, m_sndDone{true};
  std::atomic<int> m_nCaptureMode{0};
  std::atomic<IMicValueListener*> m_pMicValueListener{nullptr};
  // m_waveMic, m_waveMicEffect, m_waveMusic, m_waveMix, m_waveDebug and their paths.
  CWavWriter m_recordings[kRecordingCount];
  std::string m_recordingPath[kRecordingCount];
  std::atomic<int32_t> m_nNextSequence{0};
  std::function<void()> m_workerStartHook;
  PlayClock m_playClock;
  std::atomic<uint64_t> m_nRemixHandled{0};
  std::atomic<uintptr_t> m_nRemixMark{0};
  uint32_t m_threadStartMs = kThreadStartMs;
  std::atomic<int> m_startTimeouts{0};
};

// The one engine object, for the player callbacks.
extern std::atomic<CSoundProcess*> g_pSoundProcess;

}  // namespace voxmixer
