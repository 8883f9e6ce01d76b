/*
 * Mixes the 16-bit frames of several outputs onto one 44100 Hz stereo timeline and writes them to
 * a WAV file as they age. A block is placed by its start time and added into m_mix; flushLocked
 * moves the oldest frames from there to the file, and m_flushed is the boundary between the two.
 * One shared instance serves the nullrec functions, with its mutex held through each call.
 */
#include "NullRecording.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "oskit/Trace.h"

namespace Os {
namespace {

constexpr unsigned kRate = 44100;
constexpr unsigned kChannels = 2;
// Frames this far behind the newest write can no longer change: they go to the file.
constexpr uint64_t kSettledFrames = kRate / 2;

void putLe(unsigned char* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

class CRecording {
 public:
  void setPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Must come before m_path changes: held frames belong to the old file, and closeFile drops
    // whatever is left.
    flushLocked(UINT64_MAX);
    closeFile();
    m_path = path;
    m_started = false;
    m_epochFrame = 0;
  }

  void opened() {
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_open;
  }

  void closed() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_open > 0 && --m_open == 0) {
      // The next output starts right after what was played.
      flushLocked(UINT64_MAX);
      // The next add takes its own start as the epoch, so the idle time between outputs is not
      // recorded.
      m_started = false;
    }
  }

  void add(nullrec::Clock::time_point start, double speed, const int16_t* frames, size_t count, unsigned rate,
           unsigned channels) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_path.empty() || count == 0 || rate == 0 || channels == 0) return;
    if (!m_started) {
      m_epoch = start;
      m_epochFrame = m_flushed + m_mix.size() / kChannels;
      m_started = true;
    }
    // Time since the epoch is scaled by the speed: a block starting 0.5 s later at speed 2 lands
    // 44100 frames on. A start before the epoch is placed at the epoch.
    const double seconds = std::chrono::duration<double>(start - m_epoch).count() * speed;
    const uint64_t first = m_epochFrame + (seconds <= 0 ? 0 : static_cast<uint64_t>(seconds * kRate + 0.5));
    // 480 frames at 48000 Hz become 441 here.
    const uint64_t outFrames = static_cast<uint64_t>(count) * kRate / rate;
    // A pause in the playing is silence in the file, not held in memory.
    if (first > kSettledFrames) flushLocked(first - kSettledFrames);
    for (uint64_t i = 0; i < outFrames; ++i) {
      const uint64_t at = first + i;
      if (at < m_flushed) continue;  // too late to change what is written
      const size_t index = static_cast<size_t>(at - m_flushed) * kChannels;
      if (m_mix.size() < index + kChannels) m_mix.resize(index + kChannels, 0);
      // Resamples by taking the source frame at or just below the position: from 48000 Hz, output
      // frame 440 reads source frame 478.
      const size_t src = std::min(static_cast<size_t>(i * rate / kRate), count - 1);
      const int16_t* frame = frames + src * channels;
      // Mono goes to both sides; channels after the second are not used.
      for (unsigned ch = 0; ch < kChannels; ++ch) m_mix[index + ch] += frame[ch < channels ? ch : 0];
    }
    const uint64_t newest = first + outFrames;
    if (newest > kSettledFrames) flushLocked(newest - kSettledFrames);
  }

  ~CRecording() {
    std::lock_guard<std::mutex> lock(m_lock);
    flushLocked(UINT64_MAX);
    closeFile();
  }

 private:
  // Writes the frames before `until` (all held with UINT64_MAX), silence where nothing
  // is held, and mends the header.
  void flushLocked(uint64_t until) {
    const uint64_t held = m_mix.size() / kChannels;
    // With 1000 frames held, m_flushed at 5000 and until at 8000, 3000 frames are due: the 1000
    // held ones, then 2000 of silence.
    const uint64_t frames = until == UINT64_MAX ? held : (until > m_flushed ? until - m_flushed : 0);
    if (frames == 0 || m_path.empty()) return;
    // A failed openFile clears m_path, so later calls to add return early until a new path is set.
    if (!m_file && !openFile()) {
      m_mix.clear();
      m_flushed += frames;
      return;
    }
    const uint64_t mixed = std::min(frames, held);
    std::vector<unsigned char> bytes(static_cast<size_t>(mixed) * kChannels * 2);
    for (size_t i = 0; i < bytes.size() / 2; ++i) {
      // Sums stay 32 bits wide until here, so overlapping outputs are clamped once, after they are
      // all added.
      const int32_t v = std::clamp<int32_t>(m_mix[i], -32768, 32767);
      putLe(&bytes[i * 2], static_cast<uint16_t>(v), 2);
    }
    m_mix.erase(m_mix.begin(), m_mix.begin() + static_cast<std::ptrdiff_t>(mixed * kChannels));
    std::fwrite(bytes.data(), 1, bytes.size(), m_file);
    const std::vector<unsigned char> silence(kRate * kChannels * 2, 0);
    for (uint64_t left = frames - mixed; left > 0;) {
      const uint64_t n = std::min<uint64_t>(left, kRate);
      std::fwrite(silence.data(), 1, static_cast<size_t>(n) * kChannels * 2, m_file);
      left -= n;
    }
    m_flushed += frames;
    m_dataBytes += frames * kChannels * 2;
    unsigned char size[4];
    // Both sizes are rewritten at each flush, so the header matches the data even if the file is
    // never closed. 36 is the 44-byte header less its first 8 bytes.
    putLe(size, static_cast<uint32_t>(36 + m_dataBytes), 4);
    std::fseek(m_file, 4, SEEK_SET);
    std::fwrite(size, 1, 4, m_file);
    putLe(size, static_cast<uint32_t>(m_dataBytes), 4);
    std::fseek(m_file, 40, SEEK_SET);
    std::fwrite(size, 1, 4, m_file);
    std::fseek(m_file, 0, SEEK_END);
    std::fflush(m_file);
  }

  bool openFile() {
    m_file = std::fopen(m_path.c_str(), "wb");
    if (!m_file) {
      trace("audio: the playback recording \"%s\" cannot be written\n", m_path.c_str());
      m_path.clear();
      return false;
    }
    // The two size fields stay 0 here; the flush that opened the file fills them in.
    unsigned char h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0};
    putLe(h + 22, kChannels, 2);
    putLe(h + 24, kRate, 4);
    putLe(h + 28, kRate * kChannels * 2, 4);
    putLe(h + 32, kChannels * 2, 2);
    putLe(h + 34, 16, 2);
    std::copy_n("data", 4, h + 36);
    std::fwrite(h, 1, sizeof h, m_file);
    m_dataBytes = 0;
    return true;
  }

  void closeFile() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_mix.clear();
    m_flushed = 0;
  }

  std::mutex m_lock;
  std::string m_path = [] {
    const char* v = std::getenv("VELA_NULL_PLAYBACK_WAV");
    return std::string(v ? v : "");
  }();
  bool m_started = false;
  nullrec::Clock::time_point m_epoch{};
  uint64_t m_epochFrame = 0;  // the recording's frame at m_epoch
  std::deque<int32_t> m_mix;  // from frame m_flushed on, interleaved
  uint64_t m_flushed = 0;
  std::FILE* m_file = nullptr;
  uint64_t m_dataBytes = 0;
  unsigned m_open = 0;
};

CRecording& recording() {
  // Made on first use; at normal exit its destructor writes what is still held.
  static CRecording r;
  return r;
}

}  // namespace

namespace nullrec {

void setPath(const std::string& path) { recording().setPath(path); }

void outputOpened() { recording().opened(); }
void outputClosed() { recording().closed(); }

void add(Clock::time_point start, double speed, const int16_t* frames, size_t frameCount, unsigned rate,
         unsigned channels) {
  recording().add(start, speed, frames, frameCount, rate, channels);
}

}  // namespace nullrec
}  // namespace Os
