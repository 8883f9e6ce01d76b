#pragma once
// The microphone effect graph: capture -> raw tap -> vocal transform -> reverb ->
// effected tap -> monitor output, on a capture thread and a monitor thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CReverb.h"
#include "CVocalTransform.h"
#include "oskit/AudioIn.h"
#include "oskit/AudioMixer.h"
#include "oskit/AudioOut.h"
#include "sound/IMicEffect.h"

namespace voicefx {

constexpr int32_t kSOk = 0;
constexpr int32_t kENoInterface = static_cast<int32_t>(0x80004002u);
constexpr int32_t kEPointer = static_cast<int32_t>(0x80004003u);
constexpr int32_t kEFail = static_cast<int32_t>(0x80004005u);

constexpr int kMonitorOn = 0;                            // renderer volume in hundredths of a dB
constexpr int kMonitorOff = -10000;                      // silent
constexpr float kMixLow = -48.0f, kMixHigh = 0.0f;       // dB
constexpr float kTimeLow = 100.0f, kTimeHigh = 2100.0f;  // ms
constexpr float kMixOff = -96.0f;

// A control value 0..1 to a parameter over [low, high], and back; outside values
// stop at the ends.
float valueToParam(float v, float low, float high);
float paramToValue(float p, float low, float high);

// GBK text compared without regard to ASCII case; double-byte characters exactly.
bool gbkEqualNoCase(const std::string& a, const std::string& b);
// Whether `text` holds `part` at a character boundary (ASCII case ignored).
bool gbkContainsNoCase(const std::string& text, const std::string& part);

// Hands each buffer of one tap to the sink.
class CSampleGrabberCB {
 public:
  void setUp(IMicEffectSaveData* sink, bool raw) {
    m_sink = sink;
    m_raw = raw;
  }
  int32_t BufferCB(double sampleTime, const char* buffer, int length);
  int32_t SampleCB(double, void*) { return 0; }
  unsigned long AddRef() { return 2; }
  unsigned long Release() { return 1; }

 private:
  IMicEffectSaveData* m_sink = nullptr;
  bool m_raw = false;
};

class CMicEffectDshow : public IMicEffect {
 public:
  CMicEffectDshow();
  ~CMicEffectDshow() override;

  int Init(int bufferCount, int bufferMs, int channels, int sampleRate, int bits, IMicEffectSaveData* sink) override;
  int enumInputDevice(_tAvDeviceList** list) override;
  int enumOutputDevice(_tAvDeviceList** list) override;
  int32_t CreateGraph(const char* inputName, const char* outputName) override;
  void destroyGraph() override;
  int Start() override;
  void Pause() override;
  void Stop() override;
  float GetMicVolume() override;
  void SetMicVolume(float level) override;
  bool isMicMonitorEnable() override { return m_monitorOn; }
  void enableMicMonitor(bool on) override;
  bool isMicEffectEnable() override { return m_effectOn; }
  void enableMicEffect(bool on) override;
  float getReverbMixValue() override;
  bool setReverbMixValue(float value) override;
  float getReverbTimeValue() override;
  bool setReverbTimeValue(float value) override;
  bool isVoiceTransformEnable() override { return m_transformOn; }
  void enableVoiceTransform(bool on) override;
  bool setVoiceTransformValue(float value) override;
  float getVoiceTransformValue() override { return m_transformValue; }
  void release() override;

  // The stored reverb parameter set.
  ReverbParams reverbParams() const { return m_reverbParams; }
  // The parameter set the reverb holds now (the stored defaults without a graph).
  ReverbParams appliedReverbParams();
  // The renderer volume, 0 (full) or -10000 (silent).
  int monitorVolume() const { return m_monitorVolume; }
  // A capture or monitor thread exists (the graph runs or is paused).
  bool hasThreads() const { return m_monitor.joinable() || (m_capture && m_capture->alive()); }

 private:
  struct Device {
    std::string gbk;   // as listed to the system
    std::string utf8;  // as the platform names it
  };
  using Binder = bool (CMicEffectDshow::*)(const std::string& utf8);

  static void freeList(_tAvDeviceList& list);
  static int fillList(_tAvDeviceList& list, const std::vector<Device>& devices);
  static std::vector<Device> inputDevices();
  static std::vector<Device> outputDevices();
  int32_t chooseDevice(const std::vector<Device>& devices, const char* wanted, Binder bind);
  bool bindInput(const std::string& utf8);
  bool bindOutput(const std::string& utf8);
  void setUpInputMixer();
  bool applyReverb(const ReverbParams& params);
  bool run();
  void endThreads();
  void onBlock(const int16_t* frames, size_t frameCount);
  void monitorLoop();

  // Stream format of Init.
  int m_bufferCount = 0;
  int m_bufferMs = 0;
  int m_channels = 0;
  int m_sampleRate = 0;
  int m_bits = 0;
  size_t m_blockFrames = 0;
  IMicEffectSaveData* m_sink = nullptr;

  _tAvDeviceList m_inputList;
  _tAvDeviceList m_outputList;

  ReverbParams m_reverbParams;
  bool m_running = false;
  bool m_monitorOn = false;
  bool m_effectOn = false;
  bool m_transformOn = false;
  float m_transformValue = 1.0f;

  // Graph objects.
  bool m_built = false;  // the media control
  std::unique_ptr<Os::CAudioCapture> m_capture;
  std::string m_inputName;  // UTF-8
  std::unique_ptr<Os::CMixerElement> m_mixer;
  std::unique_ptr<Os::CAudioOutput> m_renderer;
  std::atomic<int> m_monitorVolume{kMonitorOff};
  std::mutex m_dspLock;  // the transform and the reverb, between the caller and the capture thread
  std::unique_ptr<CReverb> m_reverb;
  std::unique_ptr<CVocalTransform> m_transform;
  CSampleGrabberCB m_rawGrabber;
  CSampleGrabberCB m_effectGrabber;
  std::vector<int16_t> m_work;

  std::thread m_monitor;
  std::mutex m_monitorLock;
  std::condition_variable m_monitorWake;
  std::deque<std::vector<int16_t>> m_monitorQueue;
  bool m_monitorStop = false;
};

}  // namespace voicefx
