/*
 * Exercises CMicEffectDshow on the null audio device, so no sound card is needed. The fixture
 * switches that device on, a test may give it a WAV file as the microphone, and the graph hands
 * raw and effected blocks to a RecordingSink, whose copies the test thread then examines. Error
 * paths are checked through the trace text caught from stderr. The null device's settings are
 * global, which is why the fixture puts them back after each test. The last test loads the built
 * module instead and goes through its exported factory.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CMicEffectDshow.h"
#include "oskit/AudioIn.h"
#include "oskit/AudioMixer.h"
#include "oskit/AudioOut.h"
#include "oskit/Library.h"
#include "oskit/Trace.h"
#include "support/TempDir.h"

namespace {

using voicefx::CMicEffectDshow;
using Clock = std::chrono::steady_clock;

// One 72 ms block at 16 kHz in 16-bit stereo: 1152 frames of 4 bytes each.
constexpr int kBlockBytes = 4608;
constexpr int kBlockFrames = 1152;
constexpr double kPi = 3.14159265358979323846;

// Lowest byte first, as RIFF wants it: le(16000, 4) gives the bytes 80 3E 00 00 in hex.
std::string le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  return s;
}

// A 16 kHz stereo 16-bit WAV file of the given samples.
std::string wav(const std::vector<int16_t>& samples) {
  std::string data;
  for (int16_t v : samples) data += le(static_cast<uint16_t>(v), 2);
  // PCM tag, channels, sample rate, bytes per second (16000 x 4), bytes per frame and bits per
  // sample. These fields add up to the 16 bytes announced as the fmt chunk's size below.
  const std::string fmt = le(1, 2) + le(2, 2) + le(16000, 4) + le(64000, 4) + le(4, 2) + le(16, 2);
  const std::string body = "WAVEfmt " + le(16, 4) + fmt + "data" + le(data.size(), 4) + data;
  // The RIFF size counts what follows it, so it leaves out the first 8 bytes of the file.
  return "RIFF" + le(body.size(), 4) + body;
}

// Returns two samples per frame, the same value on left and right, at a fixed 16 kHz.
std::vector<int16_t> sine(double hz, int frames, int amplitude) {
  std::vector<int16_t> s;
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * kPi * hz * i / 16000.0)));
    s.push_back(v);
    s.push_back(v);
  }
  return s;
}

// The left channel's frequency from its rising zero crossings.
double frequency(const std::vector<int16_t>& stereo) {
  int crossings = 0;
  size_t first = 0, last = 0;
  // Steps by two to stay on the left channel, and compares each sample with the one a frame
  // earlier.
  for (size_t i = 2; i < stereo.size(); i += 2)
    if (stereo[i - 2] < 0 && stereo[i] >= 0) {
      if (crossings++ == 0) first = i / 2;
      last = i / 2;
    }
  // n crossings enclose n - 1 periods: 441 crossings spread over 16000 frames give 440 Hz. With
  // fewer than two there is no period to measure, and the early 0.0 also avoids dividing by zero.
  return crossings < 2 ? 0.0 : (crossings - 1) * 16000.0 / static_cast<double>(last - first);
}

// A sum of squares, zero only when every sample is zero, so it doubles as a test for silence.
double energy(const std::vector<int16_t>& s) {
  double e = 0;
  for (int16_t v : s) e += double(v) * v;
  return e;
}

// Runs body with tracing on and returns what it wrote to stderr, then restores the earlier trace
// setting. Calls must not be nested, because GoogleTest allows one stderr capture at a time.
std::string traced(const std::function<void()>& body) {
  const bool before = Os::traceEnabled();
  Os::setTraceEnabled(true);
  testing::internal::CaptureStderr();
  body();
  std::string text = testing::internal::GetCapturedStderr();
  Os::setTraceEnabled(before);
  return text;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Keeps every buffer the graph hands over, with its thread and time.
class RecordingSink : public IMicEffectSaveData {
 public:
  struct Buffer {
    bool raw;
    std::vector<int16_t> samples;
    // The length as handed over, kept apart because samples rounds an odd length down.
    int bytes;
    std::thread::id thread;
    Clock::time_point at;
  };
  void saveMicData(const char* data, int length) override { keep(true, data, length); }
  void saveMicEffectData(const char* data, int length) override { keep(false, data, length); }

  // Waits for n buffers of each tap.
  bool waitFor(size_t n) {
    std::unique_lock<std::mutex> lock(m_lock);
    // Both taps must reach n, counted since the sink was made. The time limit turns a stuck graph
    // into a failed test instead of a hang.
    return m_changed.wait_for(lock, std::chrono::seconds(15), [&] { return m_raw >= n && m_effect >= n; });
  }
  // Hands out a copy, so a test can go through the buffers while the capture thread still adds to
  // them.
  std::vector<Buffer> all() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_buffers;
  }
  std::vector<std::vector<int16_t>> tap(bool raw) {
    std::vector<std::vector<int16_t>> out;
    // Locking is left to all(): m_lock is not recursive, so taking it here as well would deadlock.
    for (auto& b : all())
      if (b.raw == raw) out.push_back(b.samples);
    return out;
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_buffers.size();
  }

 private:
  void keep(bool raw, const char* data, int length) {
    // Thread and time are taken on entry, before copying or waiting for the lock can delay them.
    Buffer b{raw, {}, length, std::this_thread::get_id(), Clock::now()};
    b.samples.resize(static_cast<size_t>(length) / 2);
    std::memcpy(b.samples.data(), data, b.samples.size() * 2);
    // Locked only after the copy is made, so the capture thread holds it just for the push and the
    // count.
    std::lock_guard<std::mutex> lock(m_lock);
    m_buffers.push_back(std::move(b));
    (raw ? m_raw : m_effect)++;
    m_changed.notify_all();
  }
  // Guards the buffers and both counters, which the graph's thread writes and the test thread
  // reads.
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Buffer> m_buffers;
  size_t m_raw = 0, m_effect = 0;
};

// Whether the machine has a sound card: the null device stands in only without one.
bool haveCard() {
  Os::setNullAudioMode(Os::NullAudio::Auto);
  const bool card = !Os::nullAudioInUse();
  // Leaves the mode at Off rather than restoring the earlier one; the fixture's TearDown sets
  // Auto.
  Os::setNullAudioMode(Os::NullAudio::Off);
  return card;
}

// Gives each test a null device, a temporary folder, a sink and an effect object that has neither
// a format nor a graph yet. Tests that need both call build().
class MicEffect : public ::testing::Test {
 protected:
  void SetUp() override {
    Os::setNullAudioMode(Os::NullAudio::On);
    Os::resetNullMixer();
  }
  void TearDown() override {
    // Comes first, so the graph's threads have ended before the global device settings change
    // under them.
    m_fx.destroyGraph();
    Os::setNullAudioMode(Os::NullAudio::Auto);
    Os::setNullCaptureWav("");
    Os::setNullCaptureFault(false);
    Os::resetNullMixer();
  }
  // Init with the engine's format and a graph on the first devices.
  void build() {
    // The arguments are buffer count, milliseconds per buffer, channels, rate, bits and sink. A
    // failed ASSERT here leaves build() only; the calling test carries on.
    ASSERT_EQ(m_fx.Init(4, 72, 2, 16000, 16, &m_sink), 0);
    ASSERT_EQ(m_fx.CreateGraph(nullptr, "Default DirectSound Device"), 0);
  }
  // Sets the microphone's sound; the tests call it before build().
  void play(const std::vector<int16_t>& samples) { Os::setNullCaptureWav(m_dir.write("mic.wav", wav(samples))); }

  testsupport::TempDir m_dir{"voicefx"};
  RecordingSink m_sink;
  // Declared last so that it is destroyed first, while the sink it was given still exists.
  CMicEffectDshow m_fx;
};

TEST_F(MicEffect, InitChecksTheSinkAndTheBufferLength) {
  // The buffer length must come to whole bytes: 80 ms of 11025 Hz mono 16-bit is 1764 bytes and
  // passes, while 1 ms of 44100 Hz mono is 88.2 and fails. Zero or negative values and 8-bit
  // samples are refused with the same message; a missing sink has its own.
  struct Case {
    int count, ms, channels, rate, bits;
    bool sink;
    int result;
    // The trace line a refusal must write; null where none is checked.
    const char* line;
  } cases[] = {
      {4, 72, 2, 16000, 16, true, 0, nullptr},
      {4, 1, 1, 44100, 16, true, -1, "MicEffectDll Init Param Error, BufferLen is not a int"},
      {4, 72, 2, 16000, 16, false, -1, "MicEffectDll Init Error"},
      {4, 80, 1, 11025, 16, true, 0, nullptr},
      {4, 72, 2, 16000, 8, true, -1, "MicEffectDll Init Param Error, BufferLen is not a int"},
      {4, 72, 0, 16000, 16, true, -1, "MicEffectDll Init Param Error, BufferLen is not a int"},
      {4, -72, 2, 16000, 16, true, -1, "MicEffectDll Init Param Error, BufferLen is not a int"},
      {0, 72, 2, 16000, 16, true, -1, "MicEffectDll Init Param Error, BufferLen is not a int"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << "," << c.ms << "," << c.channels << "," << c.rate << "," << c.bits);
    CMicEffectDshow fx;
    // No case expects 99, so a result that was never assigned fails the comparison.
    int result = 99;
    const std::string log =
        traced([&] { result = fx.Init(c.count, c.ms, c.channels, c.rate, c.bits, c.sink ? &m_sink : nullptr); });
    EXPECT_EQ(result, c.result);
    if (c.line) {
      EXPECT_TRUE(has(log, std::string(c.line) + "\n")) << log;
    }
  }
  CMicEffectDshow fx;
  EXPECT_LT(fx.CreateGraph(nullptr, nullptr), 0);  // no format yet
  EXPECT_EQ(fx.Start(), -1);
}

TEST_F(MicEffect, ValueMappingsAndStoredReverbSet) {
  // The getters answer with defaults before any graph exists, while the setters refuse and change
  // nothing.
  EXPECT_FLOAT_EQ(m_fx.getReverbMixValue(), 1.0f);
  EXPECT_FLOAT_EQ(m_fx.getReverbTimeValue(), 0.45f);
  EXPECT_FLOAT_EQ(m_fx.getVoiceTransformValue(), 1.0f);
  EXPECT_FALSE(m_fx.setReverbMixValue(0.5f));  // no reverb yet
  EXPECT_FALSE(m_fx.setVoiceTransformValue(2.0f));
  EXPECT_FLOAT_EQ(m_fx.getVoiceTransformValue(), 1.0f);
  build();
  const auto fresh = m_fx.reverbParams();
  EXPECT_FLOAT_EQ(fresh.fInGain, 0.0f);
  EXPECT_FLOAT_EQ(fresh.fReverbMix, 0.0f);
  EXPECT_FLOAT_EQ(fresh.fReverbTime, 1000.0f);
  EXPECT_FLOAT_EQ(fresh.fHighFreqRTRatio, 0.001f);

  // The mix 0..1 maps linearly to -48..0 dB, so 0.5 gives -24. Values outside are clamped and
  // still accepted, and the getter returns the clamped value.
  struct Mix {
    float value, db, back;
  } mixes[] = {{-0.5f, -48.0f, 0.0f}, {2.0f, 0.0f, 1.0f}, {0.5f, -24.0f, 0.5f}, {0.0f, -48.0f, 0.0f}};
  for (const auto& c : mixes) {
    SCOPED_TRACE(c.value);
    EXPECT_TRUE(m_fx.setReverbMixValue(c.value));
    EXPECT_FLOAT_EQ(m_fx.reverbParams().fReverbMix, c.db);
    EXPECT_FLOAT_EQ(m_fx.getReverbMixValue(), c.back);
  }
  // The time 0..1 maps to 100..2100 ms: 0.25 gives 100 + 0.25 x 2000 = 600. The last row leaves
  // 1000 ms stored, which the NaN check below relies on.
  struct Time {
    float value, ms, back;
  } times[] = {{0.25f, 600.0f, 0.25f}, {-1.0f, 100.0f, 0.0f}, {3.0f, 2100.0f, 1.0f}, {0.45f, 1000.0f, 0.45f}};
  for (const auto& c : times) {
    SCOPED_TRACE(c.value);
    EXPECT_TRUE(m_fx.setReverbTimeValue(c.value));
    EXPECT_FLOAT_EQ(m_fx.reverbParams().fReverbTime, c.ms);
    EXPECT_FLOAT_EQ(m_fx.getReverbTimeValue(), c.back);
  }
  // NaN cannot be clamped to a meaningful value, so it is refused and the stored set stays.
  EXPECT_FALSE(m_fx.setReverbMixValue(std::nanf("")));
  EXPECT_FALSE(m_fx.setReverbTimeValue(std::nanf("")));
  EXPECT_FLOAT_EQ(m_fx.reverbParams().fReverbTime, 1000.0f);

  EXPECT_TRUE(m_fx.setVoiceTransformValue(2.0f));
  EXPECT_FLOAT_EQ(m_fx.getVoiceTransformValue(), 2.0f);
  // Unlike mix and time, a pitch factor out of range is refused, not clamped, and the old factor
  // stays.
  EXPECT_FALSE(m_fx.setVoiceTransformValue(0.0f));
  EXPECT_FALSE(m_fx.setVoiceTransformValue(std::nanf("")));
  EXPECT_FLOAT_EQ(m_fx.getVoiceTransformValue(), 2.0f);
}

// Two sets are compared: reverbParams() is what the caller stored, appliedReverbParams() is what
// the reverb runs with. Switching off replaces only the applied mix, so the stored one comes back
// when the switch goes on.
TEST_F(MicEffect, TheReverbSwitchSilencesTheAppliedSetOnly) {
  build();
  // A new graph applies the stored switch: off, so the reverb runs at -96 dB.
  EXPECT_FALSE(m_fx.isMicEffectEnable());
  EXPECT_FLOAT_EQ(m_fx.appliedReverbParams().fReverbMix, -96.0f);
  m_fx.enableMicEffect(true);
  // 0.75 gives 0.75 x 48 - 48 = -12 dB.
  EXPECT_TRUE(m_fx.setReverbMixValue(0.75f));
  EXPECT_FLOAT_EQ(m_fx.appliedReverbParams().fReverbMix, -12.0f);
  m_fx.enableMicEffect(false);
  EXPECT_FLOAT_EQ(m_fx.getReverbMixValue(), 0.75f);
  EXPECT_FLOAT_EQ(m_fx.reverbParams().fReverbMix, -12.0f);
  EXPECT_FLOAT_EQ(m_fx.appliedReverbParams().fReverbMix, -96.0f);
  // A mix set while the switch is off is stored, not heard.
  EXPECT_TRUE(m_fx.setReverbMixValue(1.0f));
  EXPECT_FLOAT_EQ(m_fx.reverbParams().fReverbMix, 0.0f);
  EXPECT_FLOAT_EQ(m_fx.appliedReverbParams().fReverbMix, -96.0f);
  // The switch holds back the mix alone; a new time is applied even while it is off.
  EXPECT_TRUE(m_fx.setReverbTimeValue(0.25f));
  EXPECT_FLOAT_EQ(m_fx.appliedReverbParams().fReverbTime, 600.0f);
  m_fx.enableMicEffect(true);
  EXPECT_FLOAT_EQ(m_fx.appliedReverbParams().fReverbMix, 0.0f);
}

// Walks through the states: Start needs a graph and refuses while running, Pause clears the
// running flag but keeps the threads, and Stop acts only on a running graph. destroyGraph() ends
// the threads even from the paused state.
TEST_F(MicEffect, RunningFlagGuardsStartPauseAndStop) {
  EXPECT_EQ(m_fx.Start(), -1);  // no graph
  build();
  EXPECT_FALSE(m_fx.hasThreads());
  EXPECT_EQ(m_fx.Start(), 0);
  EXPECT_EQ(m_fx.Start(), -1);
  EXPECT_TRUE(m_fx.hasThreads());
  ASSERT_TRUE(m_sink.waitFor(1));
  m_fx.Pause();
  m_fx.Stop();  // not running any more: the graph stays paused
  EXPECT_TRUE(m_fx.hasThreads());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a block in flight may land
  const size_t paused = m_sink.count();
  // Longer than two 72 ms blocks, so a graph that was still running would be noticed.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(m_sink.count(), paused);
  EXPECT_EQ(m_fx.Start(), 0);  // resumes
  // count() covers both taps and waitFor() each one, hence the half: 6 buffers are 3 per tap, and
  // a fourth proves that the graph resumed.
  ASSERT_TRUE(m_sink.waitFor(paused / 2 + 1));
  m_fx.Stop();
  EXPECT_FALSE(m_fx.hasThreads());
  EXPECT_EQ(m_fx.Start(), 0);
  m_fx.Pause();
  m_fx.destroyGraph();  // ends the paused threads
  EXPECT_FALSE(m_fx.hasThreads());
  const size_t destroyed = m_sink.count();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(m_sink.count(), destroyed);
  EXPECT_EQ(m_fx.Start(), -1);
}

TEST_F(MicEffect, AStartThatCannotRunAnswersMinusOneAndLeavesTheGraphStopped) {
  build();
  // Set after build(), so the graph is created normally and only Start meets the fault.
  Os::setNullCaptureFault(true);
  int result = 0;
  const std::string log = traced([&] { result = m_fx.Start(); });
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(has(log, "m_pMC->Run Error!\n")) << log;
  EXPECT_FALSE(m_fx.hasThreads());
  Os::setNullCaptureFault(false);
  EXPECT_EQ(m_fx.Start(), 0);  // not marked running: a later Start runs
  EXPECT_TRUE(m_sink.waitFor(1));
}

// Switches set without a graph are dropped; those set with one are remembered through
// destroyGraph() and applied to the next graph, with no second Init.
TEST_F(MicEffect, SwitchesSurviveARebuild) {
  ASSERT_EQ(m_fx.Init(4, 72, 2, 16000, 16, &m_sink), 0);
  m_fx.enableMicMonitor(true);  // no renderer yet: nothing
  m_fx.enableMicEffect(true);
  m_fx.enableVoiceTransform(true);
  EXPECT_FALSE(m_fx.isMicMonitorEnable());
  EXPECT_FALSE(m_fx.isMicEffectEnable());
  EXPECT_FALSE(m_fx.isVoiceTransformEnable());
  ASSERT_EQ(m_fx.CreateGraph(nullptr, "Default DirectSound Device"), 0);
  EXPECT_EQ(m_fx.monitorVolume(), voicefx::kMonitorOff);
  m_fx.enableMicMonitor(true);
  m_fx.enableMicEffect(true);
  EXPECT_EQ(m_fx.monitorVolume(), voicefx::kMonitorOn);
  EXPECT_EQ(m_fx.Start(), 0);
  m_fx.destroyGraph();
  ASSERT_EQ(m_fx.CreateGraph(nullptr, "Default DirectSound Device"), 0);
  EXPECT_TRUE(m_fx.isMicMonitorEnable());
  EXPECT_EQ(m_fx.monitorVolume(), voicefx::kMonitorOn);
  EXPECT_TRUE(m_fx.isMicEffectEnable());
  // The default mix of 1.0 is 0 dB; -96 here would mean that the effect switch was lost in the
  // rebuild.
  EXPECT_FLOAT_EQ(m_fx.appliedReverbParams().fReverbMix, 0.0f);
  m_fx.enableMicMonitor(false);
  EXPECT_EQ(m_fx.monitorVolume(), voicefx::kMonitorOff);
}

// Both lists must show just the null device, and CreateGraph must pick by name. Upper and lower
// case do not matter, and a name that matches nothing falls back to the default device.
TEST_F(MicEffect, DeviceListsAndChoiceByName) {
  _tAvDeviceList* list = nullptr;
  EXPECT_EQ(m_fx.enumInputDevice(nullptr), -1);
  EXPECT_EQ(m_fx.enumOutputDevice(nullptr), -1);
  ASSERT_EQ(m_fx.enumInputDevice(&list), 0);
  ASSERT_EQ(list->count, 1);
  EXPECT_STREQ(list->names[0], "Null Audio Capture Device");
  ASSERT_EQ(m_fx.enumOutputDevice(&list), 0);
  ASSERT_EQ(list->count, 1);
  EXPECT_STREQ(list->names[0], "DirectSound: Null Audio Device");  // never the default renderer
  ASSERT_EQ(m_fx.enumOutputDevice(&list), 0);                      // a new list each time
  EXPECT_EQ(list->count, 1);

  ASSERT_EQ(m_fx.Init(4, 72, 2, 16000, 16, &m_sink), 0);
  std::string log =
      traced([&] { EXPECT_EQ(m_fx.CreateGraph("NULL audio CAPTURE device", "Default DirectSound Device"), 0); });
  EXPECT_TRUE(has(log, "EnumFilters:Null Audio Capture Device\n")) << log;
  EXPECT_TRUE(has(log, "Choose Filter:Null Audio Capture Device\n")) << log;
  EXPECT_TRUE(has(log, "Choose Filter:Default DirectSound Device\n")) << log;
  EXPECT_TRUE(has(log, "GUID_DSFX_WAVES_REVERB init OK! \n")) << log;

  m_fx.destroyGraph();
  // Neither name exists. The trace has to report that the wanted filter was not found and name the
  // default taken instead, and CreateGraph still succeeds.
  log = traced([&] { EXPECT_EQ(m_fx.CreateGraph("麦克风 (USB)", "DirectSound: 耳机"), 0); });
  EXPECT_TRUE(
      has(log, "没有找到指定的Filter:麦克风 (USB),做容错处理。设置为默认Filter:Null Audio Capture Device,成功\n"))
      << log;
  EXPECT_TRUE(
      has(log, "没有找到指定的Filter:DirectSound: 耳机,做容错处理。设置为默认Filter:Default DirectSound Device,成功\n"))
      << log;
  // The fallback devices must deliver blocks too, not just build a graph.
  EXPECT_EQ(m_fx.Start(), 0);
  EXPECT_TRUE(m_sink.waitFor(1));
}

TEST_F(MicEffect, WithoutTheNullDeviceThereIsNoDevice) {
  // With a real card the lists would not be empty and the graph could be built.
  if (haveCard()) GTEST_SKIP() << "this machine has a sound card";
  Os::setNullAudioMode(Os::NullAudio::Off);
  _tAvDeviceList* list = nullptr;
  // Having no device is not an enumeration error: the call succeeds with an empty list, and only
  // CreateGraph fails.
  ASSERT_EQ(m_fx.enumInputDevice(&list), 0);
  EXPECT_EQ(list->count, 0);
  ASSERT_EQ(m_fx.enumOutputDevice(&list), 0);
  EXPECT_EQ(list->count, 0);
  ASSERT_EQ(m_fx.Init(4, 72, 2, 16000, 16, &m_sink), 0);
  int32_t hr = 0;
  const std::string log = traced([&] { hr = m_fx.CreateGraph(nullptr, "Default DirectSound Device"); });
  EXPECT_LT(hr, 0);
  EXPECT_TRUE(has(log, "CreateSourceFilter error\n")) << log;
  EXPECT_EQ(m_fx.Start(), -1);
  EXPECT_FLOAT_EQ(m_fx.GetMicVolume(), 0.0f);
  m_fx.SetMicVolume(0.3f);  // nothing
}

// Building the graph picks the element that the microphone volume acts on: "Capture" to begin
// with, replaced by a microphone line if there is one. Each case checks the choice through the
// trace and the volume calls.
TEST_F(MicEffect, InputMixerTakesCaptureThenAMicrophoneLine) {
  EXPECT_FLOAT_EQ(m_fx.GetMicVolume(), 0.0f);  // no mixer
  struct Case {
    const char* what;
    // The mixer as the graph finds it. Every element starts at 0.2, and those flagged true, false,
    // such as "Mic Boost", are not chosen.
    std::vector<Os::NullMixerElement> elements;
    const char* chosen;  // the element GetMicVolume reads (UTF-8, as the mixer names it); null: none
    // Expected right after CreateGraph. It differs from the starting 0.2, so the graph itself must
    // have set it: 0.8 on "Capture", 0.5 on a microphone line.
    float level;
    const char* line;
  } cases[] = {
      {"capture only",
       {{{"Capture", false, true}, 0.2f}},
       "Capture",
       0.8f,
       "m_pAudioMixer 使用的是 m_pInputDevice, get_MixLevel put_MixLevel ok\n"},
      {"a microphone line replaces it",
       {{{"Capture", false, true}, 0.2f}, {{"Front MIC", false, true}, 0.2f}, {{"Mic Boost", true, false}, 0.2f}},
       "Front MIC",
       0.5f,
       "m_pAudioMixer = pPin Front MIC 替换原有m_pAudioMixer。get_MixLevel put_MixLevel ok\n"},
      {"a Chinese line name",
       {{{"Capture", false, true}, 0.2f}, {{u8"麦克风", false, true}, 0.2f}},
       u8"麦克风",
       0.5f,
       "替换原有m_pAudioMixer"},
      {"a candidate without capture",
       {{{"Line", false, true}, 0.2f}, {{"Mic", false, true}, 0.2f}},
       "Mic",
       0.5f,
       "m_pAudioMixer = pPin Mic 加入侯选。\n"},
      {"no element",
       {{{"Master", true, false}, 0.2f}},
       nullptr,
       0.0f,
       "m_pInputDevice QueryInterface IID_IAMAudioInputMixer error\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to precede CreateGraph, which makes the choice; for the same reason each case uses a new
    // object.
    Os::setNullMixerElements(c.elements);
    CMicEffectDshow fx;
    ASSERT_EQ(fx.Init(4, 72, 2, 16000, 16, &m_sink), 0);
    const std::string log = traced([&] { ASSERT_EQ(fx.CreateGraph(nullptr, nullptr), 0); });
    EXPECT_TRUE(has(log, c.line)) << log;
    EXPECT_TRUE(has(log, "Find pPin:")) << log;
    EXPECT_FLOAT_EQ(fx.GetMicVolume(), c.level);
    if (!c.chosen) continue;
    const std::string set = traced([&] { fx.SetMicVolume(0.3f); });
    EXPECT_TRUE(has(set, "SetMicVolume put_MixLevel ok, vol=0.300000\n")) << set;
    float level = -1;
    // Opens the element directly, so the level is confirmed in the mixer itself and not just by
    // the object that set it.
    auto element = Os::CMixerElement::open(Os::kNullInputName, c.chosen, Os::MixerSide::Capture);
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(element->getLevel(level));
    EXPECT_FLOAT_EQ(level, 0.3f);
    const std::string get = traced([&] { EXPECT_FLOAT_EQ(fx.GetMicVolume(), 0.3f); });
    EXPECT_TRUE(has(get, "GetMicVolume get_MixLevel ok, vol=0.300000\n")) << get;
  }
}

TEST_F(MicEffect, RawAndEffectedBuffersReachTheSinkInOrderOnTheCaptureThread) {
  std::vector<int16_t> samples;
  // A ramp in steps of 37 modulo 20000. As 37 and 20000 share no factor, values repeat only after
  // 20000 samples, and the 13824 used here are all different: a lost, doubled or swapped sample
  // shows up.
  for (int i = 0; i < 6 * kBlockFrames * 2; ++i) samples.push_back(static_cast<int16_t>((i * 37) % 20000 - 10000));
  play(samples);
  build();
  ASSERT_EQ(m_fx.Start(), 0);
  ASSERT_TRUE(m_sink.waitFor(6));
  m_fx.Stop();
  const auto buffers = m_sink.all();
  ASSERT_GE(buffers.size(), 12u);
  std::vector<int16_t> raw;
  // Six blocks on two taps; whatever arrived after them is ignored.
  for (size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(buffers[i].raw, i % 2 == 0);  // each block raw first, then effected
    EXPECT_EQ(buffers[i].bytes, kBlockBytes);
    EXPECT_EQ(buffers[i].thread, buffers[0].thread);
    EXPECT_NE(buffers[i].thread, std::this_thread::get_id());
    if (buffers[i].raw) raw.insert(raw.end(), buffers[i].samples.begin(), buffers[i].samples.end());
    if (!buffers[i].raw) {
      // Transform and reverb off: the effected block equals the raw one within a step.
      ASSERT_EQ(buffers[i].samples.size(), buffers[i - 1].samples.size());
      for (size_t k = 0; k < buffers[i].samples.size(); ++k)
        ASSERT_LE(std::abs(buffers[i].samples[k] - buffers[i - 1].samples[k]), 1) << k;
    }
  }
  // The raw tap must return the file sample for sample, across the block borders too.
  EXPECT_EQ(raw, samples);
  // Buffers 0 and 10 are the raw taps of blocks 0 and 5, so five intervals lie between them. The
  // nominal spacing is 72 ms; the wide limits allow for a busy machine.
  const double spacing = std::chrono::duration<double, std::milli>(buffers[10].at - buffers[0].at).count() / 5;
  EXPECT_GT(spacing, 40.0);
  EXPECT_LT(spacing, 150.0);
}

TEST_F(MicEffect, TheReverbLeavesADecayingTailAfterAnImpulse) {
  std::vector<int16_t> samples(8 * kBlockFrames * 2, 0);
  // Left and right of frame 100, inside the first block; everything after it is silence.
  samples[200] = samples[201] = 20000;
  play(samples);
  build();
  m_fx.enableMicEffect(true);
  ASSERT_EQ(m_fx.Start(), 0);
  ASSERT_TRUE(m_sink.waitFor(8));
  m_fx.Stop();
  const auto raw = m_sink.tap(true);
  const auto wet = m_sink.tap(false);
  // Shows that the input really is silent from block 1 on, so any sound in the effected tap there
  // comes from the reverb.
  for (size_t b = 1; b < 8; ++b) EXPECT_EQ(energy(raw[b]), 0.0) << b;
  EXPECT_GT(energy(wet[1]), 0.0);
  // Compared three blocks (216 ms) apart. At the default time of 1000 ms for 60 dB that is a drop
  // of about 13 dB, far more than chance variation between blocks.
  EXPECT_GT(energy(wet[1]), energy(wet[4]));
  EXPECT_GT(energy(wet[4]), energy(wet[7]));
  EXPECT_GT(energy(wet[7]), 0.0);  // about half a second later, still ringing
}

TEST_F(MicEffect, TheTransformRaisesATwofold) {
  // Two blocks more than the 20 waited for, so the tone does not end within the measured part.
  play(sine(440, 22 * kBlockFrames, 8000));
  build();
  m_fx.enableVoiceTransform(true);
  EXPECT_TRUE(m_fx.isVoiceTransformEnable());
  ASSERT_TRUE(m_fx.setVoiceTransformValue(2.0f));
  ASSERT_EQ(m_fx.Start(), 0);
  ASSERT_TRUE(m_sink.waitFor(20));
  m_fx.Stop();
  const auto raw = m_sink.tap(true);
  const auto wet = m_sink.tap(false);
  std::vector<int16_t> in, out;
  // Skips the first blocks, where the transform still returns silence while it fills its queue.
  // The ten measured blocks last 720 ms, about 317 periods of 440 Hz.
  for (size_t b = 8; b < 18; ++b) {
    in.insert(in.end(), raw[b].begin(), raw[b].end());
    out.insert(out.end(), wet[b].begin(), wet[b].end());
  }
  EXPECT_NEAR(frequency(in), 440.0, 5.0);
  // The tolerance of 4 percent, about 35 Hz, leaves room for the joins that time-domain pitch
  // shifting makes.
  EXPECT_NEAR(frequency(out), 880.0, 880.0 * 0.04);
}

// Loads the module at run time and looks the factory up by its plain name, which works because it
// is exported as extern "C".
TEST(MicEffectPlugin, TheModuleExportsTheFactory) {
  Os::CLibrary lib;
  ASSERT_TRUE(lib.open(VOICEFX_MODULE)) << lib.lastError();
  auto create = lib.function<CreateMicEffectObjectFn>("CreateMicEffectObject");
  ASSERT_NE(create, nullptr);
  IMicEffect* fx = create();
  ASSERT_NE(fx, nullptr);
  // A call through the interface that needs no graph, enough to show that the object was
  // constructed.
  EXPECT_FLOAT_EQ(fx->getReverbTimeValue(), 0.45f);
  EXPECT_EQ(fx->Init(4, 72, 2, 16000, 16, nullptr), -1);
  // Ends the object through its own interface instead of delete, while lib is still in scope.
  fx->release();
}

}  // namespace
