/*
 * Plays one media file through one audio output. Control calls run on the caller's threads, while
 * a render thread started by Start pulls blocks from the decoder, shapes them, shows them to the
 * fill callback and writes them to the output. m_lock guards the state both sides change, and
 * atomics carry the stop flag and the sound settings. A file must be set before Open or Start can
 * succeed. A run that ends by itself leaves its output and finished thread in place until the next
 * Start or Stop clears them.
 */
#include "CPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "oskit/Text.h"
#include "oskit/Trace.h"

namespace tuneplayer {
namespace {

WAVEFORMATEX engineFormat() {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 2;
  f.nSamplesPerSec = 16000;
  f.wBitsPerSample = 16;
  // 2 channels of 2 bytes make a 4-byte frame, and 16000 such frames make 64000 bytes a second.
  f.nBlockAlign = 4;
  f.nAvgBytesPerSec = 64000;
  return f;
}

// 72 ms buffers, the sound engine's block length.
int framesPerBuffer(uint32_t rate) { return std::max(1, static_cast<int>(rate * 72 / 1000)); }

}  // namespace

CPlayer::CPlayer() : m_renderName(Os::kDefaultOutputName), m_format(engineFormat()) {}

// Destroying a std::thread that is still joinable ends the program, so the render thread is joined
// first.
CPlayer::~CPlayer() { Stop(); }

bool CPlayer::Initialize(PlayerFillCallback fill, PlayerEndCallback end, PlayerNotifyCallback, int) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_fill = fill;
  m_end = end;
  return true;
}

// The destructor is private, so callers end a player here; the pointer is dead afterwards.
void CPlayer::Release() { delete this; }

bool CPlayer::SetFileName(const wchar_t* path, float, float) {
  // Must come before the lock: Stop takes m_lock itself, and the render thread has to be gone
  // before its decoder is destroyed.
  Stop();
  std::lock_guard<std::mutex> lock(m_lock);
  // The old file is dropped before the new one is tried, so after a failure Open and Start return
  // false.
  m_decoder.reset();
  m_output.reset();
  m_duration = 0.0;
  if (!path) return false;
  std::string utf8 = Os::wideToUtf8(path);
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  auto decoder = std::make_unique<CDecoder>();
  if (!decoder->open(utf8)) {
    Os::trace("tuneplayer: cannot open \"%s\"\n", utf8.c_str());
    return false;
  }
  m_duration = decoder->duration();
  m_decoder = std::move(decoder);
  return true;
}

bool CPlayer::SetRenderName(const wchar_t* name) {
  if (!name) return false;
  const std::string utf8 = Os::wideToUtf8(name);
  for (const auto& device : Os::listAudioOutputs()) {
    if (device.name == utf8) {
      std::lock_guard<std::mutex> lock(m_lock);
      m_renderName = utf8;  // used from the next Open
      return true;
    }
  }
  return false;
}

bool CPlayer::Open() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_decoder) return false;
  // An output that is already open is kept, which lets a caller Open early and Start later.
  if (m_output) return true;
  // selectStream builds the resampler from this format, so the order matters. A stream chosen
  // earlier is opened again to pick the format up; with no choice yet, stream 0 is used.
  m_decoder->setOutput(static_cast<int>(m_format.nSamplesPerSec), m_format.nChannels);
  const int stream = m_decoder->selected() < 0 ? 0 : m_decoder->selected();
  if (!m_decoder->selectStream(stream)) return false;
  m_output = Os::CAudioOutput::open(m_renderName, m_format.nSamplesPerSec, m_format.nChannels);
  if (!m_output) {
    Os::trace("tuneplayer: output \"%s\" cannot be opened\n", m_renderName.c_str());
    return false;
  }
  return true;
}

bool CPlayer::Start() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // During a live run, Start resumes from a pause or does nothing, and succeeds either way.
    if (playing() && !m_stop) {
      if (m_paused) {
        m_paused = false;
        m_output->pause(false);
        m_resume.notify_all();
      }
      return true;
    }
  }
  finishRun();
  if (!Open()) return false;
  std::lock_guard<std::mutex> lock(m_lock);
  m_stop = false;
  m_paused = false;
  // Set before the thread exists, so Pause and SelectStream see a running player as soon as the
  // lock is released.
  m_running = true;
  m_thread = std::thread([this] { render(); });
  return true;
}

void CPlayer::finishRun() {
  // Without an earlier run there is nothing to clear, and an output prepared by Open survives.
  if (!m_thread.joinable()) return;
  // Joined without m_lock, because the render thread may still need it to finish.
  m_thread.join();
  std::lock_guard<std::mutex> lock(m_lock);
  m_output.reset();
  if (m_decoder) m_decoder->rewind();
}

bool CPlayer::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Changed under the lock so that a render thread about to wait on m_resume cannot miss the
    // wake-up.
    m_stop = true;
    m_paused = false;
    if (m_output) m_output->pause(false);
    m_resume.notify_all();
  }
  if (m_thread.joinable()) {
    // A thread cannot join itself. The join, the rewind and the closing of the output are left to
    // a later Stop or Start.
    if (m_thread.get_id() == std::this_thread::get_id()) return true;  // from a callback: the run ends after it
    m_thread.join();
  }
  std::lock_guard<std::mutex> lock(m_lock);
  m_output.reset();
  if (m_decoder) m_decoder->rewind();
  return true;
}

bool CPlayer::Pause() {
  std::lock_guard<std::mutex> lock(m_lock);
  // A live run implies an open output, so m_output needs no check of its own.
  if (!playing() || m_stop) return false;
  m_paused = true;
  m_output->pause(true);
  return true;
}

void CPlayer::GetMute(bool* mute) {
  if (mute) *mute = m_mute;
}

void CPlayer::SetVolume(float volume) { m_volume = std::clamp(volume, 0.0f, 1.0f); }

void CPlayer::GetVolume(float* volume) {
  if (volume) *volume = m_volume;
}

void CPlayer::GetStreamNames(wchar_t* names) {
  if (!names) return;
  std::wstring joined;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_decoder) {
      for (const auto& name : m_decoder->streamNames()) {
        if (!joined.empty()) joined += L';';
        joined += Os::utf8ToWide(name);
      }
    }
  }
  // The caller's array must hold kStreamNamesLength characters; longer lists are cut to leave room
  // for the terminator.
  const size_t n = std::min(joined.size(), static_cast<size_t>(kStreamNamesLength - 1));
  std::wmemcpy(names, joined.data(), n);
  names[n] = L'\0';
}

bool CPlayer::SelectStream(int index) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_decoder || index < 0 || index >= static_cast<int>(m_decoder->streamNames().size())) return false;
  // The render thread reads the decoder without the lock, so its codec must not be replaced from
  // here during a run.
  if (playing() && !m_stop) {
    m_pendingStream = index;  // the render thread switches before its next buffer
    return true;
  }
  return m_decoder->selectStream(index);
}

void CPlayer::GetDuration(double* seconds) {
  if (!seconds) return;
  std::lock_guard<std::mutex> lock(m_lock);
  *seconds = m_duration;
}

// Counts what the output has consumed, not what was decoded: 8000 frames at 16000 Hz read as 0.5.
// Without an output the position is 0.
void CPlayer::GetCurrentPosition(double* seconds) {
  if (!seconds) return;
  std::lock_guard<std::mutex> lock(m_lock);
  *seconds = m_output ? static_cast<double>(m_output->framesConsumed()) / m_format.nSamplesPerSec : 0.0;
}

bool CPlayer::SetOutputFormat(WAVEFORMATEX format) {
  if (format.wFormatTag != WAVE_FORMAT_PCM || format.wBitsPerSample != 16 || format.nChannels < 1 ||
      format.nChannels > 2 || format.nSamplesPerSec == 0)
    return false;
  std::lock_guard<std::mutex> lock(m_lock);
  m_format = format;  // used from the next Open
  return true;
}

void CPlayer::SetFadeIO(bool on, float seconds) {
  m_fade = on;
  // Zero or a negative length keeps the previous one.
  if (seconds > 0) m_fadeSeconds = seconds;
}

void CPlayer::shape(std::vector<int16_t>& pcm, uint64_t first) const {
  const int channels = m_format.nChannels;
  // The settings are read from atomics, so a change takes hold without the lock, from a following
  // buffer.
  const Track track = m_track;
  if (channels == 2 && track != Track::Both) {
    const size_t from = track == Track::A ? 0 : 1;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) pcm[i] = pcm[i + 1] = pcm[i + from];
  }
  // Samples are zeroed but not removed, so the output clock runs on.
  if (m_mute) {
    std::fill(pcm.begin(), pcm.end(), 0);
    return;
  }
  const float volume = m_volume;
  const bool fade = m_fade && m_fadeSeconds > 0;
  const double rate = m_format.nSamplesPerSec, fadeSeconds = m_fadeSeconds, duration = m_duration;
  if (volume >= 1.0f && !fade) return;
  const size_t frames = pcm.size() / channels;
  for (size_t f = 0; f < frames; ++f) {
    double gain = volume;
    if (fade) {
      const double t = static_cast<double>(first + f) / rate;
      gain *= std::clamp(t / fadeSeconds, 0.0, 1.0);
      // With 3 s fades on an 8 s file, t = 1 gives 1/3 and t = 7 gives (8 - 7) / 3 = 1/3. An
      // unknown duration is 0 and gets no fade-out.
      if (duration > 0) gain *= std::clamp((duration - t) / fadeSeconds, 0.0, 1.0);
    }
    for (int c = 0; c < channels; ++c) {
      int16_t& s = pcm[f * channels + c];
      s = static_cast<int16_t>(std::lround(s * gain));
    }
  }
}

void CPlayer::render() {
  // Clears m_running on each way out, including the early returns after a stop.
  struct Running {
    std::atomic<bool>& flag;
    ~Running() { flag = false; }
  } running{m_running};
  const uint32_t rate = m_format.nSamplesPerSec;
  const int perBuffer = framesPerBuffer(rate);
  std::vector<int16_t> pcm;
  uint64_t framesOut = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(m_lock);
      m_resume.wait(lock, [&] { return m_stop || !m_paused; });
      if (m_stop) return;
      if (m_pendingStream >= 0) {
        if (!m_decoder->selectStream(m_pendingStream)) Os::trace("tuneplayer: stream switch failed\n");
        m_pendingStream = -1;
      }
    }
    // Runs without the lock, so slow decoding does not hold up the control calls.
    const int n = m_decoder->read(pcm, perBuffer);
    if (n < 0) Os::trace("tuneplayer: decoding failed\n");
    if (n <= 0) break;
    shape(pcm, framesOut);
    // The time of the buffer's first frame, counted from the start of the run: at 16000 Hz the
    // second buffer begins at 1152 / 16000 = 0.072 s.
    const double sampleTime = static_cast<double>(framesOut) / rate;
    uint32_t bytes = static_cast<uint32_t>(pcm.size() * sizeof(int16_t));
    if (m_fill) m_fill(sampleTime, reinterpret_cast<unsigned char*>(pcm.data()), &bytes);
    // Stop may have been called during the callback; the buffer is then discarded.
    if (m_stop) return;
    if (!m_output->write(pcm.data(), static_cast<size_t>(n))) {
      Os::trace("tuneplayer: the output failed\n");
      break;
    }
    framesOut += static_cast<uint64_t>(n);
  }
  m_output->drain(&m_stop);
  // A stopped run skips the end callback, while a decoding or output failure still reports an end.
  const bool ended = !m_stop;
  // Cleared before the callback, so the player already counts as not playing inside m_end.
  m_running = false;
  if (ended && m_end) m_end();
}

}  // namespace tuneplayer
