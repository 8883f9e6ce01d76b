#include "oskit/AudioOut.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "AlsaDevices.h"
#include "NullRecording.h"
#include "oskit/Trace.h"

namespace Os {

const char* const kDefaultOutputName = "Default DirectSound Device";
const char* const kNullOutputName = "DirectSound: Null Audio Device";

namespace {

std::atomic<NullAudio> g_nullMode{[] {
  const char* v = std::getenv("VELA_NULL_AUDIO");
  if (v && std::strcmp(v, "1") == 0) return NullAudio::On;
  if (v && std::strcmp(v, "0") == 0) return NullAudio::Off;
  return NullAudio::Auto;
}()};
std::atomic<double> g_nullSpeed{1.0};

bool useNull() {
  const NullAudio mode = g_nullMode.load();
  return mode == NullAudio::On || (mode == NullAudio::Auto && !alsa::haveSoundCard());
}

// Consumes frames at the real rate (times the test speed) on a steady clock.
class CNullOutput : public CAudioOutput {
 public:
  CNullOutput(unsigned rate, unsigned channels) : m_rate(rate), m_channels(channels) { nullrec::outputOpened(); }
  ~CNullOutput() override { nullrec::outputClosed(); }

  bool write(const int16_t* frames, size_t frameCount) override {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      settle();
      // These frames play once everything before them has.
      const double speed = g_nullSpeed.load();
      const double ahead = static_cast<double>(m_written - m_baseConsumed) / (m_rate * speed);
      nullrec::add(m_baseTime + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(ahead)),
                   speed, frames, frameCount, m_rate, m_channels);
      m_written += frameCount;
    }
    // Keep at most a tenth of a second queued, like a device buffer.
    const uint64_t queueLimit = m_rate / 10;
    for (;;) {
      uint64_t queued;
      {
        std::lock_guard<std::mutex> lock(m_lock);
        queued = m_written - consumedLocked();
      }
      if (queued <= queueLimit) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  uint64_t framesConsumed() override {
    std::lock_guard<std::mutex> lock(m_lock);
    return consumedLocked();
  }

  void pause(bool on) override {
    std::lock_guard<std::mutex> lock(m_lock);
    if (on == m_paused) return;
    m_baseConsumed = consumedLocked();
    m_baseTime = Clock::now();
    m_paused = on;
  }

  void drain(const std::atomic<bool>* stop) override {
    for (;;) {
      if (stop && *stop) return;
      {
        std::lock_guard<std::mutex> lock(m_lock);
        if (consumedLocked() >= m_written) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

 private:
  using Clock = std::chrono::steady_clock;

  uint64_t consumedLocked() const {
    if (m_paused || !m_started) return m_baseConsumed;
    const double seconds = std::chrono::duration<double>(Clock::now() - m_baseTime).count();
    const uint64_t played = static_cast<uint64_t>(seconds * m_rate * g_nullSpeed.load());
    return std::min(m_written, m_baseConsumed + played);
  }

  // The clock starts with the first frames; after an underrun it starts again
  // from what was played, so new frames are not taken as played at once.
  void settle() {
    const uint64_t consumed = consumedLocked();
    if (!m_started || consumed >= m_written) {
      m_baseConsumed = consumed;
      m_baseTime = Clock::now();
      m_started = true;
    }
  }

  unsigned m_rate;
  unsigned m_channels;
  std::mutex m_lock;
  bool m_started = false;
  bool m_paused = false;
  uint64_t m_written = 0;
  uint64_t m_baseConsumed = 0;
  Clock::time_point m_baseTime{};
};

class CAlsaOutput : public CAudioOutput {
 public:
  ~CAlsaOutput() override {
    if (m_pcm) snd_pcm_close(m_pcm);
  }

  bool open(const std::string& pcm, unsigned rate, unsigned channels) {
    if (snd_pcm_open(&m_pcm, pcm.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
      m_pcm = nullptr;
      return false;
    }
    // About 40 ms periods and a 200 ms buffer.
    if (snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, channels, rate, 1, 200000) <
        0) {
      trace("audio: %s refuses %u Hz, %u channels\n", pcm.c_str(), rate, channels);
      return false;
    }
    m_channels = channels;
    return true;
  }

  bool write(const int16_t* frames, size_t frameCount) override {
    while (frameCount > 0) {
      snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, frames, frameCount);
      if (n < 0) {
        if (snd_pcm_recover(m_pcm, static_cast<int>(n), 1) < 0) return false;
        continue;
      }
      std::lock_guard<std::mutex> lock(m_lock);
      m_written += static_cast<uint64_t>(n);
      frames += static_cast<size_t>(n) * m_channels;
      frameCount -= static_cast<size_t>(n);
    }
    return true;
  }

  uint64_t framesConsumed() override {
    std::lock_guard<std::mutex> lock(m_lock);
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(m_pcm, &delay) < 0 || delay < 0) delay = 0;
    const uint64_t queued = std::min<uint64_t>(static_cast<uint64_t>(delay), m_written);
    return m_written - queued;
  }

  void pause(bool on) override {
    if (snd_pcm_pause(m_pcm, on ? 1 : 0) < 0 && !on) snd_pcm_prepare(m_pcm);
  }

  void drain(const std::atomic<bool>* stop) override {
    while (!(stop && *stop)) {
      snd_pcm_sframes_t delay = 0;
      if (snd_pcm_delay(m_pcm, &delay) < 0 || delay <= 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  snd_pcm_t* m_pcm = nullptr;
  unsigned m_channels = 2;
  std::mutex m_lock;
  uint64_t m_written = 0;
};

}  // namespace

void setNullAudioMode(NullAudio mode) { g_nullMode.store(mode); }

NullAudio nullAudioMode() { return g_nullMode.load(); }

void setNullPlaybackWav(const std::string& path) { nullrec::setPath(path); }

bool nullAudioInUse() { return useNull(); }

void setNullAudio(bool on) { g_nullMode.store(on ? NullAudio::On : NullAudio::Auto); }

void setNullAudioSpeed(double factor) { g_nullSpeed.store(factor > 0 ? factor : 1.0); }

// An ALSA device is listed under "DirectSound: " and the first line of its
// description (its PCM name when it has none): the engine drops those 13 characters
// when it lists the outputs, so the user sees the description ("HDA Intel PCH, ALC892
// Analog"), and a chosen name is looked up again as "DirectSound: " and that name.
// The null device follows the ALSA devices unless the null setting is off.
std::vector<AudioOutputDevice> listAudioOutputs() {
  std::vector<AudioOutputDevice> devices;
  const NullAudio mode = g_nullMode.load();
  const bool card = alsa::haveSoundCard();
  if (mode == NullAudio::On) {
    devices.push_back({kDefaultOutputName, ""});
    devices.push_back({kNullOutputName, ""});
    return devices;
  }
  // Without a card the default device stands for the null one.
  if (card || mode == NullAudio::Auto) devices.push_back({kDefaultOutputName, card ? "default" : ""});
  for (const auto& pcm : alsa::hintedPcms(true)) {
    std::string name = std::string("DirectSound: ") + pcm.description;
    const bool seen =
        std::any_of(devices.begin(), devices.end(), [&](const AudioOutputDevice& d) { return d.name == name; });
    if (!seen && name != kNullOutputName) devices.push_back({std::move(name), pcm.name});
  }
  if (mode == NullAudio::Auto) devices.push_back({kNullOutputName, ""});
  return devices;
}

std::unique_ptr<CAudioOutput> CAudioOutput::open(const std::string& name, unsigned rate, unsigned channels) {
  if (rate == 0 || channels == 0) return nullptr;
  for (const auto& device : listAudioOutputs()) {
    if (device.name != name) continue;
    if (device.pcm.empty()) return std::make_unique<CNullOutput>(rate, channels);
    auto out = std::make_unique<CAlsaOutput>();
    if (!out->open(device.pcm, rate, channels)) return nullptr;
    return out;
  }
  return nullptr;
}

}  // namespace Os
