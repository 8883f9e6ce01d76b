/*
 * Owns the player, microphone graph, stream hub, grade object, camera object and two worker
 * threads of the sound engine, and forwards settings to whichever of them exists. init builds the
 * player, the graph and the remix thread; initAvModule and initGradeModule load the plug-ins that
 * rooms and grading need. Player callbacks find the engine through g_pSoundProcess. Room changes
 * are serialized by m_csRoom, while the hub pointer is taken away under m_csHub. release takes it
 * all down, objects before the plug-ins that made them, and deletes the engine.
 */
#include "CSoundProcess.h"

#include <cstring>
#include <string>

#include "oskit/Trace.h"

namespace voxmixer {

// The player callbacks carry no context argument, so they reach the engine through this pointer.
// init sets it and release clears it; while it is null the callbacks do nothing.
std::atomic<CSoundProcess*> g_pSoundProcess{nullptr};

namespace {

void onPlayerFillData(double sampleTime, unsigned char* data, uint32_t* bytes) {
  if (CSoundProcess* vox = g_pSoundProcess) vox->playerFill(sampleTime, data, bytes);
}
void onPlayerPlayEnd() {
  if (CSoundProcess* vox = g_pSoundProcess) vox->playEnd();
}
void onPlayerNotify(uint32_t) {}

}  // namespace

CSoundProcess::CSoundProcess() {
  Os::trace("vox:voxmixer.dll CSoundProcess::CSoundProcess in \n");
  Os::trace("vox:voxmixer.dll CSoundProcess::CSoundProcess out \n");
}

CSoundProcess::~CSoundProcess() {
  Os::trace("vox:voxmixer.dll CSoundProcess::~CSoundProcess\n");
  // Workers end before the object they use goes, whatever path led here.
  stopWorker(m_hGradedThread, m_gradedQueue);
  stopWorker(m_hRemixThread, m_remixQueue);
  freeDeviceList(m_inputDeviceList);
  freeDeviceList(m_outputDeviceList);
  for (auto& r : m_recordings) r.close();
  freeSongInfo(m_songInfo);
  stopShortSound();
  m_mixer.closeOutput();
}

// Starts a worker and waits until it has called workerStarted, at most m_threadStartMs. True means
// the thread is running and its queue takes messages; after false no thread is left.
bool CSoundProcess::startWorker(std::thread& thread, std::unique_ptr<Os::CMsgQueue>& queue,
                                void (CSoundProcess::*body)(), const char* timeoutText) {
  // The queue exists before the thread, so nothing posted after the start is lost.
  queue = std::make_unique<Os::CMsgQueue>();
  try {
    thread = std::thread(body, this);
  } catch (...) {
    // The null queue tells the caller that the thread could not be created. After a timeout the
    // queue object stays, and that is how init and initGradeModule choose what to log.
    queue.reset();
    return false;
  }
  if (!m_hStartEvent->wait(m_threadStartMs)) {
    logged(timeoutText);
    ++m_startTimeouts;
    // A late worker is still told to quit and joined: it must not outlive what it uses.
    stopWorker(thread, queue);
    // Its late signal must not stand for the next start.
    m_hStartEvent->reset();
    return false;
  }
  return true;
}

// Ends the wait in startWorker. The hook runs before the signal, so the time it takes counts
// against the start limit.
void CSoundProcess::workerStarted() {
  if (m_workerStartHook) m_workerStartHook();
  m_hStartEvent->set();
}

void CSoundProcess::stopWorker(std::thread& thread, std::unique_ptr<Os::CMsgQueue>& queue) {
  // A thread that never started or was already joined is not joinable, so a repeated stop returns
  // here without touching the queue, which may be null.
  if (!thread.joinable()) return;
  queue->post(WM_SOUND_QUIT);
  // The wait has no limit, so a worker must not stop itself through this method, and a caller must
  // not hold a lock the worker needs in order to finish.
  thread.join();
}

bool CSoundProcess::postToRemixThread(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // The thread is tested and not the queue, because stopWorker leaves the queue object in place
  // after the join and a message posted there would find no reader.
  if (!m_hRemixThread.joinable()) return false;
  m_remixQueue->post(message, wParam, lParam);
  return true;
}

// Builds the engine step by step; a second call after success returns 0 at once. After a failure
// what was already built stays, and the null checks let the next call reuse it.
int CSoundProcess::init() {
  slotTrace("init in\n");
  if (m_bInit) return 0;
  // Published before the player is given its callbacks, which could not find the engine otherwise.
  g_pSoundProcess = this;
  if (!m_hStartEvent) m_hStartEvent = std::make_unique<Os::CEvent>(false, false);
  m_waveFormat.wFormatTag = WAVE_FORMAT_PCM;
  m_waveFormat.nChannels = 2;
  m_waveFormat.nSamplesPerSec = 16000;
  m_waveFormat.wBitsPerSample = 16;
  // 2 channels of 16 bits make 4 bytes a frame, and 16000 frames make 64000 bytes a second.
  m_waveFormat.nBlockAlign = static_cast<uint16_t>(m_waveFormat.nChannels * m_waveFormat.wBitsPerSample / 8);
  m_waveFormat.nAvgBytesPerSec = m_waveFormat.nBlockAlign * m_waveFormat.nSamplesPerSec;
  m_waveFormat.cbSize = 0;
  if (!TunePlayerInit()) {
    logged("TunePlayerInit error\n");
    return -1;
  }
  if (!m_pIPlayer) {
    m_pIPlayer = CreatePlayer();
    if (!m_pIPlayer) {
      logged("CreatePlayer() error\n");
      m_hStartEvent.reset();
      return -1;
    }
    if (!m_pIPlayer.load()->Initialize(onPlayerFillData, onPlayerPlayEnd, onPlayerNotify, 0)) {
      logged("m_pIPlayer->Initialize error\n");
      m_hStartEvent.reset();
      // The pointer is cleared along with the release, so the next init creates another player and
      // does not take this one for initialized.
      m_pIPlayer.exchange(nullptr)->Release();
      return -1;
    }
  }
  m_pIPlayer.load()->SetOutputFormat(m_waveFormat);
  if (!m_MyMicEffectDll.load()) {
    logged("m_MyMicEffectDll.InitMyMicEffectDll() error\n");
    return -1;
  }
  if (!m_pIMicEffect) {
    m_pIMicEffect = m_MyMicEffectDll.create();
    if (!m_pIMicEffect) {
      logged("m_MyMicEffectDll.CreateMicEffectObject() error\n");
      return -1;
    }
  }
  IMicEffect* graph = m_pIMicEffect;
  if (graph->Init(4, 72, 2, 16000, 16, this) == -1) {
    logged("m_pIMicEffect->Init error\n");
    return -1;
  }
  m_hrGraph = graph->CreateGraph(nullptr, "Default DirectSound Device");
  // A failed graph is logged and its result kept in m_hrGraph, but init goes on. The result of
  // openOutput is not looked at either, so neither one makes init fail.
  if (m_hrGraph < 0) logged("m_pIMicEffect->CreateGraph(NULL, NULL) error\n");
  m_mixer.openOutput();
  if (!m_hRemixThread.joinable() && !startWorker(m_hRemixThread, m_remixQueue, &CSoundProcess::remixDataThread,
                                                 "CreateThread RemixDataThread timeout\n")) {
    if (!m_remixQueue) logged("CreateThread  RemixDataThread error\n");
    return -1;
  }
  m_bInit = true;
  slotTrace("init out\n");
  return 0;
}

int CSoundProcess::initAvModule(IAvStatusListener* listener) {
  if (!listener) {
    logged("initAvModule Param error\n");
    return -1;
  }
  // Kept for enterRoom, which passes it to the hub it creates.
  m_pStatusListener = listener;
  if (!m_pMyAVModuleDll) m_pMyAVModuleDll = new CMyAVModuleDll("StreamHub.dll", "CreateStreamHubObject");
  if (!m_pMyAVModuleDll->load()) {
    logged("m_pMyAVModuleDll->InitMyAVModuleDll error\n");
    // Dropping the loader lets the next call begin with a new one.
    m_pMyAVModuleDll->unload();
    delete m_pMyAVModuleDll;
    m_pMyAVModuleDll = nullptr;
    return -1;
  }
  m_bAvModuleInit = true;
  return 0;
}

int CSoundProcess::uninitAvModule() {
  if (m_bAvModuleInit) {
    // The hub comes from the plug-in, so it has to be released before the unload. leaveRoom also
    // ends a running song and voice sending while the hub is still there.
    leaveRoom();
    std::lock_guard<std::recursive_mutex> lock(m_csRoom);
    m_pMyAVModuleDll->unload();
    delete m_pMyAVModuleDll;
    m_pMyAVModuleDll = nullptr;
    m_bAvModuleInit = false;
  }
  return 0;
}

int CSoundProcess::initGradeModule(IAvGradeListener* listener, const char* dataDir) {
  if (!listener || !dataDir) {
    logged("initGradeModule Param error\n");
    return -1;
  }
  if (!m_pMyGradeDll) m_pMyGradeDll = new CMyGradeDll("notemeter.dll", "CreateGradeObject");
  auto dropLoader = [this] {
    m_pMyGradeDll->unload();
    delete m_pMyGradeDll;
    m_pMyGradeDll = nullptr;
  };
  if (!m_pMyGradeDll->load()) {
    logged("m_pMyGradeDll->InitMyGradeDll error\n");
    dropLoader();
    return -1;
  }
  // A grade object from an earlier call is kept, and only InitDefault runs again with the new
  // directory.
  if (!m_pIGrade) {
    IGrade* grade = m_pMyGradeDll->create();
    if (!grade || !grade->load()) {
      logged("m_pMyGradeDll->CreateGradeObject error\n");
      if (grade) grade->release();
      dropLoader();
      return -1;
    }
    m_pIGrade = grade;
  }
  if (!m_pIGrade.load()->InitDefault(dataDir)) {
    logged("m_pIGrade->InitDefault() error\n");
    // The grading thread may already run from an earlier call: it ends before its object goes.
    stopWorker(m_hGradedThread, m_gradedQueue);
    dropGradeModule();
    return -1;
  }
  if (!m_hGradedThread.joinable()) {
    if (!m_hStartEvent) m_hStartEvent = std::make_unique<Os::CEvent>(false, false);
    // When the start fails, the grade object and plug-in stay for the next call to reuse; release
    // frees them through dropGradeModule if none comes.
    if (!startWorker(m_hGradedThread, m_gradedQueue, &CSoundProcess::gradedThread,
                     "CSoundProcess::initGradeModule WaitForSingleObject timeout\n")) {
      if (!m_gradedQueue) logged("CreateThread  GradedThread error\n");
      return -1;
    }
  }
  // Set only after every step has succeeded, so a failed call leaves the earlier listener in
  // place.
  m_pGradeListener = listener;
  m_bGradeModuleInit = true;
  return 0;
}

int CSoundProcess::uninitGradeModule() {
  // Without a running thread nothing is done, even if a grade object exists; release therefore
  // calls dropGradeModule as well.
  if (!m_hGradedThread.joinable()) return 0;
  stopSong();
  // Joined without a time limit: the object and the plug-in outlive the thread.
  stopWorker(m_hGradedThread, m_gradedQueue);
  if (m_bGradeModuleInit) dropGradeModule();
  return 0;
}

// Releases the grade object, then unloads the plug-in its code comes from. The grading thread must
// have ended before. A second call finds null pointers and only clears the flag.
void CSoundProcess::dropGradeModule() {
  if (IGrade* grade = m_pIGrade.exchange(nullptr)) grade->release();
  if (m_pMyGradeDll) {
    m_pMyGradeDll->unload();
    delete m_pMyGradeDll;
    m_pMyGradeDll = nullptr;
  }
  m_bGradeModuleInit = false;
}

int CSoundProcess::setGradeInterval(unsigned interval) {
  // Every n-th block is graded: 0 would divide by zero, so it is refused.
  if (interval == 0) return -1;
  m_nGradeInterval = interval;
  return 0;
}

unsigned CSoundProcess::getGradeInterval() { return m_nGradeInterval; }

int CSoundProcess::enterRoom(void* connectInfo, void* videoFormat, void* audioFormat) {
  std::lock_guard<std::recursive_mutex> lock(m_csRoom);
  if (!m_bInit || !m_bAvModuleInit || !m_pMyAVModuleDll) {
    logged("enterRoom check is false\n");
    return -1;
  }
  m_bInRoom = false;
  // The old hub goes before the new one is created, so the engine holds one at a time. m_bInRoom
  // is already false and stays so if a later step fails.
  if (IStreamHub* old = takeHub()) old->Release();
  IStreamHub* hub = m_pMyAVModuleDll->create();
  if (!hub) {
    logged("CreateStreamHubObject return NULL\n");
    return -1;
  }
  // Stored before Init, so a hub whose Init fails remains here although m_bInRoom is false; the
  // next enterRoom or leaveRoom releases it.
  m_pIStreamHub = hub;
  if (!hub->Init(m_pStatusListener, connectInfo, videoFormat, audioFormat)) {
    logged("m_pIStreamHub->Init is false\n");
    return -1;
  }
  m_bInRoom = true;
  return 0;
}

// Hands the hub over to the caller, who must release it; null when there is none. The exchange
// lets one caller alone receive a given pointer, and code holding m_csHub keeps the hub from being
// taken meanwhile.
IStreamHub* CSoundProcess::takeHub() {
  std::lock_guard<std::recursive_mutex> lock(m_csHub);
  return m_pIStreamHub.exchange(nullptr);
}

void CSoundProcess::leaveRoom() {
  std::lock_guard<std::recursive_mutex> lock(m_csRoom);
  leaveRoomLocked();
}

// The caller holds m_csRoom. Song and voice sending end first, while the hub still exists, and the
// hub is released last.
void CSoundProcess::leaveRoomLocked() {
  if (songRunning()) stopSong();
  if (!m_bVoiceStop) stopSendVoice();
  m_bInRoom = false;
  if (IStreamHub* hub = takeHub()) hub->Release();
}

// Deletes the engine at the end, so it must come from new, and no pointer to it may be used
// afterwards. Graph and players stop first, each plug-in unloads after its objects are gone, and
// the start event goes once both workers are joined.
void CSoundProcess::release() {
  Os::trace("vox:voxmixer.dll CSoundProcess::release in\n");
  if (m_bInit) {
    Os::trace("vox:Release m_pIMicEffect begin\n");
    if (IMicEffect* graph = m_pIMicEffect.exchange(nullptr)) {
      graph->Stop();
      graph->release();
    }
    Os::trace("vox:Release m_pIMicEffect end\n");
    Os::trace("vox:Release m_pIPlayer begin\n");
    if (IPlayer* p = m_pIPlayer.exchange(nullptr)) {
      p->Stop();
      p->Release();
    }
    if (IPlayer* p = m_pIBGPlayer) {
      m_pIBGPlayer = nullptr;
      p->Stop();
      p->Release();
    }
    Os::trace("vox:Release m_pIPlayer end\n");
    m_bInit = false;
  } else {
    // A failed init can leave a graph or a player behind; they go with the object.
    if (IMicEffect* graph = m_pIMicEffect.exchange(nullptr)) graph->release();
    if (IPlayer* p = m_pIPlayer.exchange(nullptr)) p->Release();
  }
  Os::trace("vox:Release m_pIVideoSetting begin\n");
  if (m_pIVideoSetting) {
    m_pIVideoSetting->closeVideo();
    m_pIVideoSetting->release();
    m_pIVideoSetting = nullptr;
  }
  Os::trace("vox:Release m_pIVideoSetting end\n");
  Os::trace("vox:Release m_pMyVideoSettingDll begin\n");
  if (m_pMyVideoSettingDll) {
    m_pMyVideoSettingDll->unload();
    delete m_pMyVideoSettingDll;
    m_pMyVideoSettingDll = nullptr;
  }
  Os::trace("vox:Release m_pMyVideoSettingDll end\n");
  Os::trace("vox:UnInitGradeModule begin\n");
  // The graph and player pointers are already null here, so a stopSong reached from this call or
  // from uninitAvModule runs without them.
  uninitGradeModule();
  // A grading start that timed out leaves the grade object and notemeter without a thread.
  dropGradeModule();
  Os::trace("vox:UnInitGradeModule end\n");
  Os::trace("vox:UnInitAvModule begin\n");
  uninitAvModule();
  Os::trace("vox:UnInitAvModule end\n");
  Os::trace("vox:Release UnInitMyMicEffectDll begin\n");
  m_MyMicEffectDll.unload();
  Os::trace("vox:Release UnInitMyMicEffectDll end\n");
  Os::trace("vox:Release TunePlayerUnInit begin\n");
  TunePlayerUnInit();
  Os::trace("vox:Release TunePlayerUnInit end\n");
  Os::trace("vox:Release RemixDataThread begin\n");
  stopWorker(m_hRemixThread, m_remixQueue);
  Os::trace("vox:Release RemixDataThread end\n");
  m_mixer.closeOutput();
  m_hStartEvent.reset();
  CSoundProcess* self = this;
  // Clears the global pointer only if it still names this engine; another one that has run init
  // since keeps its callbacks. The local copy is needed because the call takes its expected value
  // by reference.
  g_pSoundProcess.compare_exchange_strong(self, nullptr);
  delete this;
  Os::trace("vox:voxmixer.dll CSoundProcess::release out\n");
}

// Song and data-path operations come with their own parts of the engine; until then
// they answer their neutral value.
int CSoundProcess::getSongDuration() {
  // The pointer is read once, so the test and the call use the same value even if release clears
  // the member in between.
  IPlayer* p = m_pIPlayer;
  if (!p || !m_bSongPrepared) return -1;
  double s = 0;
  p->GetDuration(&s);
  // Seconds become whole milliseconds, the rest cut off: 183.25 gives 183250. The -1 above stands
  // for no player or no prepared song.
  return static_cast<int>(s * 1000);
}
int CSoundProcess::getCurrentPlayTime() {
  IPlayer* p = m_pIPlayer;
  if (!p || !m_bSongPrepared) return -1;
  double s = 0;
  p->GetCurrentPosition(&s);
  return static_cast<int>(s * 1000);
}
bool CSoundProcess::isVoiceTrackEnable() {
  slotTrace("isVoiceTrackEnable\n");
  return m_bVoiceTrackEnable;
}
bool CSoundProcess::isEnableFadeIO() {
  IPlayer* p = m_pIPlayer;
  return p ? p->IsFadeIO() : false;
}
int CSoundProcess::enableFadeIO(bool on) {
  IPlayer* p = m_pIPlayer;
  if (!p) return -1;
  p->SetFadeIO(on, 3.0f);
  return 0;
}
bool CSoundProcess::isEnableSoftwareMix() { return m_bSoftwareMix; }
int CSoundProcess::enableSoftwareMix(bool on) {
  m_bSoftwareMix = on;
  return 0;
}
int CSoundProcess::setUserData(int, const void* data, int length) {
  std::lock_guard<std::mutex> lock(m_csUserData);
  // Cleared before the arguments are checked, so a refused call also wipes the old data, and
  // shorter data is followed by zeros.
  std::memset(m_userData, 0, sizeof m_userData);
  if (!data || length < 0 || length > kUserDataBytes) return -1;
  std::memcpy(m_userData, data, static_cast<size_t>(length));
  return 0;
}
bool CSoundProcess::isAutoToneEnable() {
  IGrade* g = m_pIGrade;
  return g ? g->GetIfAutoTone() == 1 : false;
}
void CSoundProcess::enableAutoTone(bool on) {
  if (IGrade* g = m_pIGrade) g->SetIfAutoTone(on ? 1 : 0);
}
const unsigned char* CSoundProcess::getVolumeSpectrum() {
  std::lock_guard<std::recursive_mutex> lock(m_csSpectrum);
  return m_byVolumeSpectrum;
}
void CSoundProcess::setTransportValue1(int value) {
  // Outside a room there is no hub, and this setter, like the audio and video switches below, does
  // nothing.
  if (IStreamHub* h = m_pIStreamHub) h->SetValue1(value);
}
void CSoundProcess::setTransportValue2(int value) {
  if (IStreamHub* h = m_pIStreamHub) h->SetValue2(value);
}
int CSoundProcess::getNetRate() {
  IStreamHub* h = m_pIStreamHub;
  return h ? h->GetNetRate() : 0;
}
bool CSoundProcess::InsertInput() {
  IStreamHub* h = m_pIStreamHub;
  // A missing hub and a refusal by the hub give the same log line and the same false.
  if (h && h->InstertInput()) return true;
  logged("m_pIVManager->InstertInput() is false\n");
  return false;
}
bool CSoundProcess::DeleteInput() {
  IStreamHub* h = m_pIStreamHub;
  if (h && h->DeleteInput()) return true;
  logged("m_pIVManager->DeleteInput() is false\n");
  return false;
}
bool CSoundProcess::InsertOutput(int user) {
  IStreamHub* h = m_pIStreamHub;
  if (h && h->InstertOutput(user)) return true;
  logged("m_pIVManager->InstertOutput() is false\n");
  return false;
}
bool CSoundProcess::DeleteOutput(int user) {
  IStreamHub* h = m_pIStreamHub;
  if (h && h->DeleteOutput(user)) return true;
  logged("m_pIVManager->DeleteOutput() is false\n");
  return false;
}
void CSoundProcess::setLocalVideoEnable(bool on) {
  if (IStreamHub* h = m_pIStreamHub) h->SetLocalVideoEnable(on);
}
void CSoundProcess::setLocalAudioEnable(bool on) {
  if (IStreamHub* h = m_pIStreamHub) h->SetLocalAudioEnable(on);
}
void CSoundProcess::setRemoteVideoEnable(int user, bool on) {
  if (IStreamHub* h = m_pIStreamHub) h->SetRemoteVideoEnable(user, on);
}
void CSoundProcess::setRemoteAudioEnable(int user, bool on) {
  if (IStreamHub* h = m_pIStreamHub) h->SetRemoteAudioEnable(user, on);
}
float CSoundProcess::getMicMixFactor() { return m_fMicMixFactor; }
void CSoundProcess::setMicMixFactor(float factor) {
  // Both ends are accepted; a value outside them, or NaN, which fails both comparisons, leaves the
  // old factor in force.
  if (factor >= 0.0f && factor <= 1.0f) m_fMicMixFactor = factor;
}
void CSoundProcess::setMicValueCallback(IMicValueListener* listener) { m_pMicValueListener = listener; }
bool CSoundProcess::isMicEffectEnable() {
  IMicEffect* g = m_pIMicEffect;
  return g ? g->isMicEffectEnable() : false;
}
void CSoundProcess::enableMicEffect(bool on) {
  slotTrace("enableMicMonitor\n");
  if (IMicEffect* g = m_pIMicEffect) g->enableMicEffect(on);
}
float CSoundProcess::getMicEffectReverbMixValue() {
  IMicEffect* g = m_pIMicEffect;
  return g ? g->getReverbMixValue() : 0.0f;
}
bool CSoundProcess::setMicEffectReverbMixValue(float value) {
  IMicEffect* g = m_pIMicEffect;
  return g ? g->setReverbMixValue(value) : false;
}
float CSoundProcess::getMicEffectReverbTimeValue() {
  IMicEffect* g = m_pIMicEffect;
  // Without a graph the time reads 0.45 while the mix value reads 0, and the two setters return
  // false.
  return g ? g->getReverbTimeValue() : 0.45f;
}
bool CSoundProcess::setMicEffectReverbTimeValue(float value) {
  IMicEffect* g = m_pIMicEffect;
  return g ? g->setReverbTimeValue(value) : false;
}
bool CSoundProcess::isMicMonitorEnable() {
  slotTrace("isMicMonitorEnable\n");
  IMicEffect* g = m_pIMicEffect;
  return g ? g->isMicMonitorEnable() : false;
}
void CSoundProcess::enableMicMonitor(bool on) {
  slotTrace("enableMicMonitor\n");
  if (IMicEffect* g = m_pIMicEffect) g->enableMicMonitor(on);
}
float CSoundProcess::getMicCurrentVolume() {
  slotTrace("getMicCurrentVolume\n");
  IMicEffect* g = m_pIMicEffect;
  return g ? g->GetMicVolume() : 0.0f;
}
void CSoundProcess::setMicCurrentVolume(float volume) {
  slotTrace("setMicCurrentVolume\n");
  if (IMicEffect* g = m_pIMicEffect) g->SetMicVolume(volume);
}
bool CSoundProcess::GetMusicMute() {
  slotTrace("getMusicMute in \n");
  bool mute = false;
  if (IPlayer* p = m_pIPlayer) p->GetMute(&mute);
  slotTrace("GetMusicMute out \n");
  return mute;
}
void CSoundProcess::SetMusicMute(bool mute) {
  slotTrace("SetMusicMute\n");
  if (IPlayer* p = m_pIPlayer) p->SetMute(mute);
}
float CSoundProcess::GetMusicCurrentVolume() {
  slotTrace("GetMusicCurrentVolume\n");
  // Preset because GetVolume is skipped when there is no player; the caller then gets 1.0, just as
  // GetMusicMute then answers false.
  float volume = 1.0f;
  if (IPlayer* p = m_pIPlayer) p->GetVolume(&volume);
  return volume;
}
void CSoundProcess::SetMusicCurrentVolume(float volume) {
  slotTrace("SetMusicCurrentVolume\n");
  if (IPlayer* p = m_pIPlayer) p->SetVolume(volume);
}

// Loads the camera plug-in and creates its object on first use. If either step fails the loader is
// kept and the next call tries both again; once the object exists, load is not called any more.
bool CSoundProcess::ensureCamera() {
  if (!m_pMyVideoSettingDll) m_pMyVideoSettingDll = new CMyVideoSettingDll("camtune.dll", "CreateVideoSettingObject");
  if (!m_pIVideoSetting && m_pMyVideoSettingDll->load()) m_pIVideoSetting = m_pMyVideoSettingDll->create();
  return m_pIVideoSetting != nullptr;
}

int CSoundProcess::enumVideoDevice(_tAvDeviceList** list) {
  if (!list || !ensureCamera()) return -1;
  return m_pIVideoSetting->enumVideoDevice(list);
}
int CSoundProcess::openSetupVideo(int device, ICameraOutput* output) {
  // The arguments are checked first, so a bad request does not load the plug-in.
  if (device < 0 || !output || !ensureCamera()) return -1;
  return m_pIVideoSetting->openVideo(device, output);
}
int CSoundProcess::closeSetupVideo() {
  // Closing takes the same path as opening, so it may load the plug-in even if no camera was
  // opened; -1 means that no camera object could be had.
  if (!ensureCamera()) return -1;
  m_pIVideoSetting->closeVideo();
  return 0;
}

bool CSoundProcess::isVoiceTransformEnable() {
  IMicEffect* g = m_pIMicEffect;
  return g ? g->isVoiceTransformEnable() : false;
}
void CSoundProcess::enableVoiceTransform(bool on) {
  if (IMicEffect* g = m_pIMicEffect) g->enableVoiceTransform(on);
}
bool CSoundProcess::setVoiceTransformValue(float value) {
  IMicEffect* g = m_pIMicEffect;
  return g ? g->setVoiceTransformValue(value) : false;
}
float CSoundProcess::getVoiceTransformValue() {
  IMicEffect* g = m_pIMicEffect;
  // 1.0 is the answer without a graph, when setVoiceTransformValue returns false and stores
  // nothing.
  return g ? g->getVoiceTransformValue() : 1.0f;
}
int CSoundProcess::reserved() { return 0; }

}  // namespace voxmixer
