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
#include "Ring.h"
#include "oskit/Event.h"
#include "oskit/Library.h"
#include "oskit/MsgQueue.h"
#include "scoring/IGrade.h"
#include "sound/IAvSound.h"
#include "sound/IMicEffect.h"
#include "sound/IVideoSetting.h"
#include "sound/StreamHub.h"
#include "sound/TunePlayer.h"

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
    std::lock_guard<std::recursive_mutex> lock(m_micRing.lock());
    return m_micRing.blocks();
  }
  // The capture thread's own, for a test that is the capture.
  int32_t micBytesInBlock() const { return m_micRing.bytesInBlock(); }
  int32_t micEffectBlockCount() {
    std::lock_guard<std::recursive_mutex> lock(m_micEffectRing.lock());
    return m_micEffectRing.blocks();
  }
  int32_t firstMicDataOffset() const { return m_nFirstMicDataOffsetByte; }
  int32_t musicReadIndex() {
    std::lock_guard<std::recursive_mutex> lock(m_musicRing.lock());
    return m_musicRing.readIndex();
  }
  // Messages the mixing thread has handled.
  uint64_t remixHandled() const { return m_nRemixHandled; }
  uintptr_t remixMark() const { return m_nRemixMark; }
  int64_t musicWriteTotal() {
    std::lock_guard<std::recursive_mutex> lock(m_musicRing.lock());
    return m_musicRing.bytesWritten();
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

  // Who writes what. The threads: the caller (the program's thread that calls the
  // operations above), the capture (the microphone graph's thread, in saveMicData and
  // saveMicEffectData), the player (the accompaniment's render thread, in playerFill and
  // playEnd), the mixing thread (remixDataThread), the grading thread (gradedThread) and
  // the short sound's. finishSong runs on the caller or, at the song's natural end, on
  // the player. A field without a lock named is written while the threads that read it
  // are not running, or is atomic.

  IPlayer* m_pIBGPlayer = nullptr;            // caller
  _tAvDeviceList m_outputDeviceList;          // caller (the enumerations); read under m_csDevice
  _tAvDeviceList m_inputDeviceList;           // caller (the enumerations); read under m_csDevice
  unsigned char m_byVolumeSpectrum[16] = {};  // mixing thread, under m_csSpectrum
  std::recursive_mutex m_csSpectrum;
  CMyMicEffectDll m_MyMicEffectDll{"voicefx.dll", "CreateMicEffectObject"};  // caller
  std::atomic<IMicEffect*> m_pIMicEffect{nullptr};                           // caller (init, release)
  int32_t m_hrGraph = -1;                                                    // caller
  CMixerVolume m_mixer;                                                      // caller
  std::atomic<float> m_fMicMixFactor{0.5f};                                  // caller; read by the mixing thread
  CMyVideoSettingDll* m_pMyVideoSettingDll = nullptr;                        // caller
  IVideoSetting* m_pIVideoSetting = nullptr;                                 // caller
  std::atomic<IPlayer*> m_pIPlayer{nullptr};                                 // caller (init, release)
  CMyGradeDll* m_pMyGradeDll = nullptr;                                      // caller
  std::atomic<IGrade*> m_pIGrade{nullptr};                   // caller; used by the grading thread and finishSong
  std::atomic<IAvGradeListener*> m_pGradeListener{nullptr};  // caller
  _tSongInfo m_songInfo{};                                   // caller (loadLyricAndFto)
  unsigned char m_lyricStruct[kLyricStructBytes] = {};       // caller (loadLyricAndFto)
  // Pushed by the grading thread, taken by the mixing thread, emptied by finishSong;
  // under m_csGradeList.
  std::list<_tAvGradeRecord> m_gradeList;
  std::atomic<unsigned> m_nGradeInterval{1};                   // caller; read by the grading thread
  CMyAVModuleDll* m_pMyAVModuleDll = nullptr;                  // caller
  std::atomic<IStreamHub*> m_pIStreamHub{nullptr};             // caller, under m_csHub when taken away
  std::atomic<IAvStatusListener*> m_pStatusListener{nullptr};  // caller
  // The workers and their queues: started and joined by the caller; the queues take
  // posts from any thread (the capture posts the blocks to grade and to mix).
  std::thread m_hGradedThread;
  std::unique_ptr<Os::CMsgQueue> m_gradedQueue;
  std::thread m_hRemixThread;
  std::unique_ptr<Os::CMsgQueue> m_remixQueue;
  std::string m_szDatPath;  // caller (loadLyricAndFto)
  // Atomic flags, set by the caller; finishSong also clears m_bSongPrepared, m_bLoadDat
  // and sets m_bSingerStop; the capture, mixing and grading threads read them.
  std::atomic<bool> m_bSoftwareMix{true};
  std::atomic<bool> m_bSongPrepared{false};
  std::atomic<bool> m_bLoadDat{false};
  std::atomic<bool> m_bInit{false};
  std::atomic<bool> m_bAvModuleInit{false};
  std::atomic<bool> m_bGradeModuleInit{false};
  std::atomic<bool> m_bSingerStop{true};
  std::atomic<bool> m_bVoiceStop{true};
  std::atomic<bool> m_bInRoom{false};
  std::unique_ptr<Os::CEvent> m_hStartEvent;  // made by the caller; set by each worker at its start
  WAVEFORMATEX m_waveFormat{};                // caller (init), before the capture runs
  // m_csRoom: the caller's room entry and exit; m_csGradeList: m_gradeList; m_csDevice:
  // the caller's device choice.
  std::recursive_mutex m_csRoom, m_csGradeList, m_csDevice;
  // Held while the mixing thread hands a block to the transport and while the
  // transport is taken away.
  std::recursive_mutex m_csHub;
  // The player's music: written by the player, read by the mixing thread, its reading
  // restarted by the capture at the first kept block and cleared by the caller; all
  // under its lock.
  using MusicRing = Ring<kMusicRingBytes, kBlockBytes>;
  MusicRing m_musicRing;
  // The microphone, plain and through the effect: written by the capture, read by the
  // mixing thread at the plain ring's read index (its own), the plain ring also by the
  // grading thread at m_nGradeReadIndex. Each ring's block count is shared under its
  // lock; the write index and the block being filled are the capture's own. The caller
  // clears both under their locks (resetMicState) before the capture starts.
  using MicRing = Ring<kMicRingBytes, kBlockBytes>;
  MicRing m_micRing;
  MicRing m_micEffectRing;
  // The first kept microphone block's play time and music offset: the capture; zeroed
  // under the plain ring's lock.
  int32_t m_nFirstMicTime = 0, m_nFirstMicDataOffsetByte = 0;
  // The mixing thread's: the play time of its first block and the blocks mixed; and the
  // grading thread's: its read index into the plain ring and the blocks graded. All four
  // zeroed with the rings by resetMicState.
  int32_t m_nMixBaseTime = 0, m_nMixBlockCount = 0;
  int32_t m_nGradeReadIndex = 0, m_nGradeBlockCount = 0;
  // Written by the caller, copied into each header by the mixing thread; under
  // m_csUserData.
  unsigned char m_userData[kUserDataBytes] = {};
  std::mutex m_csUserData;
  int32_t m_nVoiceTrackMode = 0;                                // caller
  std::atomic<bool> m_bVoiceTrackEnable{false};                 // caller
  std::atomic<int32_t> m_nEnglishTrack{0}, m_nChineseTrack{0};  // caller
  std::atomic<bool> m_bSongPaused{false};  // paused by pauseSong, not yet finished: caller, finishSong
  std::atomic<bool> m_bSongActive{false};  // played and not finished: finishSong runs once
  std::thread m_sndThread;                 // the short sound of sndPlaySound: started, joined by the caller
  std::atomic<bool> m_sndStop{false}, m_sndDone{true};           // caller; the short sound's thread sets m_sndDone
  std::atomic<int> m_nCaptureMode{0};                            // caller; read by the capture
  std::atomic<IMicValueListener*> m_pMicValueListener{nullptr};  // caller; called by the mixing thread
  // m_waveMic, m_waveMicEffect, m_waveMusic, m_waveMix, m_waveDebug and their paths:
  // opened by the caller, closed by finishSong, appended to by the capture, the player
  // and the mixing thread, each under its own lock; the paths are the caller's.
  CWavWriter m_recordings[kRecordingCount];
  std::string m_recordingPath[kRecordingCount];
  std::atomic<int32_t> m_nNextSequence{0};    // mixing thread
  std::function<void()> m_workerStartHook;    // tests, before init
  PlayClock m_playClock;                      // tests, before the song
  std::atomic<uint64_t> m_nRemixHandled{0};   // mixing thread
  std::atomic<uintptr_t> m_nRemixMark{0};     // mixing thread
  uint32_t m_threadStartMs = kThreadStartMs;  // tests, before init
  std::atomic<int> m_startTimeouts{0};        // caller
};

// The one engine object, for the player callbacks.
extern std::atomic<CSoundProcess*> g_pSoundProcess;

}  // namespace voxmixer
