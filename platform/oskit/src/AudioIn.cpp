/*
 * Records audio in fixed blocks from an ALSA device or from a null device that plays a WAV file,
 * then silence, at real-time pace. CAudioInput::open looks a name up in a fresh device list and
 * builds the matching input. CAudioCapture owns that input and runs one thread that reads a block,
 * hands it to the callback and repeats. Pause and stop reach the thread through flags under
 * m_lock, while setInterrupted breaks off a read that is waiting. The null device's fault flag and
 * WAV path are shared by the whole process.
 */
#include "oskit/AudioIn.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "AlsaDevices.h"
#include "oskit/AudioOut.h"
#include "oskit/Trace.h"

namespace Os {

const char* const kNullInputName = "Null Audio Capture Device";

namespace {

const char* const kDefaultInputName = "Default Audio Capture Device";
// 268435456 bytes; checked before the whole file is read into memory.
constexpr size_t kMaxWavBytes = 256u << 20;

// Shared by all null inputs: while it is set their reads fail and start() refuses them.
std::atomic<bool> g_nullFault{false};
std::mutex g_wavLock;
// Hold g_wavLock while using the returned reference. The environment is read once, on the first
// call; later changes come through setNullCaptureWav.
std::string& nullWavPath() {
  static std::string path = [] {
    const char* v = std::getenv("VELA_NULL_CAPTURE_WAV");
    return std::string(v ? v : "");
  }();
  return path;
}

// The top byte is widened to unsigned before the shift, since a byte of 0x80 or more would run
// into the sign bit of int. Bytes 44 AC 00 00 give 0xAC44 = 44100.
uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Reads a PCM WAV file and converts it to `rate` and `channels` (channels mixed down
// or repeated, the rate by linear interpolation). False with a trace line when the
// file cannot be used.
bool loadWav(const std::string& path, unsigned rate, unsigned channels, std::vector<int16_t>& out) {
  out.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    trace("audio: capture file \"%s\" cannot be opened\n", path.c_str());
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // 12 bytes are the RIFF header compared below; a failed tellg gives -1 and ends here too.
  if (size < 12 || static_cast<uint64_t>(size) > kMaxWavBytes) {
    trace("audio: capture file \"%s\" has no usable size\n", path.c_str());
    return false;
  }
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (!in || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    trace("audio: capture file \"%s\" is not a WAV file\n", path.c_str());
    return false;
  }
  unsigned srcChannels = 0, srcRate = 0, bits = 0;
  const unsigned char* data = nullptr;
  size_t dataBytes = 0;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const unsigned char* chunk = bytes.data() + pos;
    const size_t length = le32(chunk + 4);
    const size_t avail = bytes.size() - pos - 8;
    // A chunk that claims more than the file holds is cut to what is there, so a truncated
    // recording still plays.
    const size_t body = std::min(length, avail);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && body >= 16) {
      uint16_t tag = le16(chunk + 8);
      // The sub-format starts 24 bytes into the chunk body and its first two bytes are the tag,
      // hence at least 26.
      if (tag == 0xFFFE && body >= 26) tag = le16(chunk + 8 + 24);  // extensible: the sub-format
      if (tag != 1) {
        trace("audio: capture file \"%s\" is not PCM\n", path.c_str());
        return false;
      }
      srcChannels = le16(chunk + 10);
      srcRate = le32(chunk + 12);
      bits = le16(chunk + 22);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataBytes = body;
      // The search ends at the data, so a "fmt " chunk must come before it; otherwise the channel
      // count is still 0 and the file is refused below.
      break;
    }
    // Chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
    pos += 8 + body + (body & 1);
  }
  if (!data || srcChannels == 0 || srcChannels > 16 || srcRate == 0 || (bits != 8 && bits != 16)) {
    trace("audio: capture file \"%s\" has no 8- or 16-bit PCM data\n", path.c_str());
    return false;
  }
  const size_t frameBytes = srcChannels * bits / 8;
  const size_t srcFrames = dataBytes / frameBytes;
  auto sample = [&](size_t frame, unsigned ch) -> float {
    const unsigned char* p = data + frame * frameBytes + ch * bits / 8;
    // 8-bit samples are unsigned around 128 and are scaled to the 16-bit range: 0 gives -32768,
    // 128 gives 0, 255 gives 32512.
    return bits == 16 ? static_cast<float>(static_cast<int16_t>(le16(p))) : (static_cast<float>(*p) - 128.0f) * 256.0f;
  };
  // Each output channel from the source: a mono output mixes every channel, other
  // outputs take the same channel or repeat the source's.
  auto channelValue = [&](size_t frame, unsigned ch) -> float {
    if (channels == 1 && srcChannels > 1) {
      float sum = 0;
      for (unsigned c = 0; c < srcChannels; ++c) sum += sample(frame, c);
      return sum / static_cast<float>(srcChannels);
    }
    return sample(frame, ch < srcChannels ? ch : ch % srcChannels);
  };
  // Rounded up so the tail is kept: 100 frames from 44100 to 8000 Hz are 18.14, so 19.
  const uint64_t outFrames = srcFrames == 0 ? 0 : (static_cast<uint64_t>(srcFrames) * rate + srcRate - 1) / srcRate;
  out.reserve(static_cast<size_t>(outFrames) * channels);
  for (uint64_t i = 0; i < outFrames; ++i) {
    // Output frame 1 in that example lies at source position 5.5125: frames 5 and 6 are mixed with
    // weights 0.4875 and 0.5125. Past the last frame both indexes stay on it.
    const double at = static_cast<double>(i) * srcRate / rate;
    const size_t f0 = std::min(static_cast<size_t>(at), srcFrames - 1);
    const size_t f1 = std::min(f0 + 1, srcFrames - 1);
    const float frac = static_cast<float>(at - static_cast<double>(f0));
    for (unsigned ch = 0; ch < channels; ++ch) {
      const float v =
          srcRate == rate ? channelValue(f0, ch) : channelValue(f0, ch) * (1 - frac) + channelValue(f1, ch) * frac;
      out.push_back(static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)));
    }
  }
  return true;
}

// Delivers the WAV frames, then silence, each block when real time reaches its end.
class CNullInput : public CAudioInput {
 public:
  // `samples` must already be interleaved at this rate and channel count; an empty vector gives
  // pure silence.
  CNullInput(unsigned rate, unsigned channels, size_t lagLimitFrames, std::vector<int16_t> samples)
      : m_samples(std::move(samples)), m_lagLimit(lagLimitFrames), m_base(Clock::now()) {
    m_rate = rate;
    m_channels = channels;
  }

  bool read(int16_t* frames, size_t frameCount) override {
    std::unique_lock<std::mutex> lock(m_lock);
    if (g_nullFault) return false;
    const uint64_t end = m_delivered + frameCount;
    // A block is due when its last frame would have been recorded: at 8000 Hz, end = 1600 is 200
    // ms after m_base.
    const auto due = m_base + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(static_cast<double>(end) / m_rate));
    // An interrupt wakes the wait at once. The fault flag does not notify, so a fault set during
    // the wait is seen when the block falls due.
    if (m_wake.wait_until(lock, due, [&] { return m_interrupted; }) || g_nullFault) return false;
    // A reader far behind the clock takes up from now instead of catching up at once.
    const double lagFrames = std::chrono::duration<double>(Clock::now() - due).count() * m_rate;
    // At 8000 Hz a reader 0.5 s late lags 4000 frames; if that is over the limit, the clock moves
    // and the next block is due a full block from now. No WAV frames are skipped.
    if (lagFrames > static_cast<double>(m_lagLimit)) rebase(end);
    const size_t samples = frameCount * m_channels;
    // m_delivered also counts silence, so the position is held at the end of the samples; from
    // there nothing is copied and the block is zeros.
    const size_t from = static_cast<size_t>(std::min<uint64_t>(m_delivered * m_channels, m_samples.size()));
    const size_t copied = std::min(samples, m_samples.size() - from);
    std::copy_n(m_samples.data() + from, copied, frames);
    std::fill(frames + copied, frames + samples, int16_t(0));
    m_delivered = end;
    return true;
  }

  void pause(bool on) override {
    std::lock_guard<std::mutex> lock(m_lock);
    // Only resuming needs work: the clock restarts at the frames already delivered, so the time
    // spent paused does not count as lag.
    if (!on) rebase(m_delivered);
  }

  void setInterrupted(bool on) override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_interrupted = on;
    m_wake.notify_all();
  }

  bool good() const override { return !g_nullFault; }

 private:
  using Clock = std::chrono::steady_clock;

  // The clock goes on from `delivered` frames as of now.
  void rebase(uint64_t delivered) {
    // Puts the start into the past: with 8000 frames delivered at 8000 Hz, m_base becomes one
    // second ago.
    m_base = Clock::now() - std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(static_cast<double>(delivered) / m_rate));
  }

  std::vector<int16_t> m_samples;
  size_t m_lagLimit;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_interrupted = false;
  uint64_t m_delivered = 0;
  Clock::time_point m_base;
};

class CAlsaInput : public CAudioInput {
 public:
  ~CAlsaInput() override {
    if (m_pcm) snd_pcm_close(m_pcm);
  }

  bool open(const std::string& pcm, unsigned rate, unsigned channels, size_t blockFrames, unsigned blockCount) {
    // Non-blocking, so that read() gets control back often enough to notice an interrupt.
    if (snd_pcm_open(&m_pcm, pcm.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) {
      m_pcm = nullptr;
      trace("audio: capture %s cannot be opened\n", pcm.c_str());
      return false;
    }
    // The buffer holds at least two blocks, so one can fill while another is handled. 160 frames
    // times 4 blocks at 8000 Hz is 0.08 s, passed on as 80000 microseconds.
    const double seconds = static_cast<double>(blockFrames) * std::max(2u, blockCount) / rate;
    if (snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, channels, rate, 1,
                           static_cast<unsigned>(seconds * 1e6)) < 0) {
      trace("audio: capture %s refuses %u Hz, %u channels\n", pcm.c_str(), rate, channels);
      // The handle stays open here and the destructor closes it.
      return false;
    }
    m_rate = rate;
    m_channels = channels;
    return true;
  }

  bool read(int16_t* frames, size_t frameCount) override {
    while (frameCount > 0) {
      if (m_interrupted) return false;
      // The device is in this state after open, after a resume and after a recovered overrun, so
      // capture is started here for all three.
      if (snd_pcm_state(m_pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(m_pcm);
      const snd_pcm_sframes_t n = snd_pcm_readi(m_pcm, frames, frameCount);
      if (n == -EAGAIN || n == 0) {
        // The wait is limited to 20 ms, which bounds how long an interrupt goes unnoticed.
        snd_pcm_wait(m_pcm, 20);
        continue;
      }
      if (n < 0) {
        // Recovery covers overruns and suspends; the frames already read stay in the block and the
        // loop fills the rest. If it fails, the input stays broken for good.
        if (snd_pcm_recover(m_pcm, static_cast<int>(n), 1) < 0) {
          trace("audio: capture failed: %s\n", snd_strerror(static_cast<int>(n)));
          m_broken = true;
          return false;
        }
        continue;
      }
      frames += static_cast<size_t>(n) * m_channels;
      frameCount -= static_cast<size_t>(n);
    }
    return true;
  }

  void pause(bool on) override {
    // Dropping throws away frames still in the buffer, so old sound does not turn up after the
    // pause.
    if (on)
      snd_pcm_drop(m_pcm);
    else
      snd_pcm_prepare(m_pcm);
  }

  void setInterrupted(bool on) override { m_interrupted = on; }
  bool good() const override { return !m_broken; }

 private:
  snd_pcm_t* m_pcm = nullptr;
  std::atomic<bool> m_broken{false};
  // Atomic because stop() sets it from another thread while read() is polling.
  std::atomic<bool> m_interrupted{false};
};

}  // namespace

void setNullCaptureFault(bool on) { g_nullFault = on; }

// Inputs already open keep their samples; the path counts from the next open. An empty path means
// silence.
void setNullCaptureWav(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_wavLock);
  nullWavPath() = path;
}

// An ALSA capture device is listed under the first line of its description (its PCM
// name when it has none), each name once. The null device follows them unless the null
// setting is off; it comes first (and so serves for the default) when there is no card,
// and stands alone while the setting is on.
std::vector<AudioInputDevice> listAudioInputs() {
  // An empty pcm marks the null device, and open() goes by that mark.
  std::vector<AudioInputDevice> devices;
  const NullAudio mode = nullAudioMode();
  if (mode == NullAudio::On) {
    devices.push_back({kNullInputName, ""});
    return devices;
  }
  const bool card = alsa::haveSoundCard();
  if (card)
    devices.push_back({kDefaultInputName, "default"});
  else if (mode == NullAudio::Auto)
    devices.push_back({kNullInputName, ""});
  for (const auto& pcm : alsa::hintedPcms(false)) {
    // open() takes the first entry with a matching name, so a second one could not be reached.
    const bool seen = std::any_of(devices.begin(), devices.end(),
                                  [&](const AudioInputDevice& d) { return d.name == pcm.description; });
    if (!seen) devices.push_back({pcm.description, pcm.name});
  }
  if (card && mode == NullAudio::Auto) devices.push_back({kNullInputName, ""});
  return devices;
}

std::unique_ptr<CAudioInput> CAudioInput::open(const std::string& name, unsigned rate, unsigned channels,
                                               size_t blockFrames, unsigned blockCount) {
  if (rate == 0 || channels == 0 || channels > 8 || blockFrames == 0) return nullptr;
  for (const auto& device : listAudioInputs()) {
    if (device.name != name) continue;
    if (device.pcm.empty()) {
      std::string path;
      {
        std::lock_guard<std::mutex> lock(g_wavLock);
        path = nullWavPath();
      }
      std::vector<int16_t> samples;
      // The result can be ignored: a refused file leaves `samples` empty and the device delivers
      // silence.
      if (!path.empty()) loadWav(path, rate, channels, samples);
      return std::make_unique<CNullInput>(rate, channels, blockFrames * std::max(2u, blockCount), std::move(samples));
    }
    auto in = std::make_unique<CAlsaInput>();
    if (!in->open(device.pcm, rate, channels, blockFrames, blockCount)) return nullptr;
    return in;
  }
  return nullptr;
}

CAudioCapture::CAudioCapture(std::unique_ptr<CAudioInput> input, size_t blockFrames, BlockFn onBlock)
    : m_input(std::move(input)), m_blockFrames(blockFrames), m_onBlock(std::move(onBlock)) {}

CAudioCapture::~CAudioCapture() { stop(); }

bool CAudioCapture::start() {
  if (!m_input || m_blockFrames == 0) return false;
  // A thread that ended on a failure is still joinable and must be joined before m_thread can be
  // assigned again. After that a null input can start once its fault is cleared, but a broken ALSA
  // input is refused by good().
  if (m_thread.joinable() && m_failed) m_thread.join();  // it ended on the failure
  if (!m_input->good()) return false;
  m_failed = false;
  // The thread is still running, paused or not, so clearing the pause is enough.
  if (m_thread.joinable()) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_paused = false;
    m_wake.notify_all();
    return true;
  }
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_paused = false;
    m_stop = false;
  }
  // stop() leaves the interrupt set; without this the first read would return false and count as a
  // device failure.
  m_input->setInterrupted(false);
  try {
    m_thread = std::thread(&CAudioCapture::loop, this);
  } catch (const std::system_error&) {
    trace("audio: capture thread cannot start\n");
    return false;
  }
  return true;
}

void CAudioCapture::pause() {
  std::lock_guard<std::mutex> lock(m_lock);
  // Just a request: the thread first finishes and delivers the block it is reading.
  if (m_thread.joinable()) m_paused = true;
}

// Must not be called from the block callback, because it joins the thread that runs the callback.
void CAudioCapture::stop() {
  if (!m_thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_stop = true;
    m_wake.notify_all();
  }
  // Set after m_stop, so that the read it breaks off is taken for a stop and not for a failure.
  m_input->setInterrupted(true);
  m_thread.join();
  m_paused = false;
}

void CAudioCapture::loop() {
  std::vector<int16_t> block(m_blockFrames * m_input->channels());
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(m_lock);
      if (m_paused && !m_stop) {
        // Done on this thread, between blocks, so the device is not paused in the middle of a
        // read.
        m_input->pause(true);
        m_wake.wait(lock, [&] { return !m_paused || m_stop; });
        if (!m_stop) m_input->pause(false);
      }
      if (m_stop) return;
    }
    if (!m_input->read(block.data(), m_blockFrames)) {
      std::lock_guard<std::mutex> lock(m_lock);
      if (!m_stop) {
        m_failed = true;
        trace("audio: capture ended by a device failure\n");
      }
      return;
    }
    // Called without m_lock, so the callback may call pause(). The buffer is used again for the
    // next block, so samples to be kept must be copied.
    m_onBlock(block.data(), m_blockFrames);
  }
}

}  // namespace Os
