#pragma once
// A short sung song for the data-path tests: a melody of three sentences as a song
// package (lyric and pitch sections, MIDI reference), its accompaniment and a voice
// that sings it; a room member that records what reaches it; WAV helpers.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CWavWriter.h"
#include "MidiFixtures.h"
#include "SongFixture.h"
#include "oskit/Library.h"
#include "sound/StreamHub.h"
#include "support/TempDir.h"

namespace voxtest {

constexpr WAVEFORMATEX kEngineFormat{WAVE_FORMAT_PCM, 2, 16000, 64000, 4, 16, 0};

inline void writeWav(const std::string& path, const std::vector<int16_t>& samples) {
  voxmixer::CWavWriter wav;
  wav.open(path, kEngineFormat, voxmixer::CWavWriter::kModeWrite);
  uint32_t written = 0;
  if (!samples.empty()) wav.write(uint32_t(samples.size() * 2), samples.data(), &written);
  wav.close();
}

// The samples of a recording the engine wrote (its headers are 56 bytes).
inline std::vector<int16_t> wavSamples(const std::string& path) {
  const std::string b = testsupport::readFile(path);
  std::vector<int16_t> out;
  if (b.size() <= voxmixer::CWavWriter::kHeaderBytes) return out;
  uint32_t size = 0;
  std::memcpy(&size, b.data() + voxmixer::CWavWriter::kHeaderBytes - 4, 4);
  size = std::min<uint32_t>(size, uint32_t(b.size() - voxmixer::CWavWriter::kHeaderBytes));
  out.resize(size / 2);
  if (!out.empty()) std::memcpy(out.data(), b.data() + voxmixer::CWavWriter::kHeaderBytes, out.size() * 2);
  return out;
}

// One engine block (2304 samples) of a constant value.
inline std::vector<int16_t> constantBlock(int16_t v) { return std::vector<int16_t>(2304, v); }

struct SungSong {
  // One long note a sentence: the voice holds it a while around the sentence, so the
  // player's varying start-up delay does not take frames of a sentence off it.
  static constexpr int kLeadMs = 400, kNoteMs = 1000, kNotes = 1, kSentenceMs = 1800, kSentences = 3, kHoldMs = 300;
  const int keys[kSentences][kNotes] = {{57}, {62}, {60}};

  static int sentenceStart(int s) { return kLeadMs + s * kSentenceMs; }
  static int sentenceEnd(int s) { return sentenceStart(s) + kNotes * kNoteMs; }
  static int durationMs() { return sentenceEnd(kSentences - 1) + 900; }
  static double hz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

  // The key of the melody at a time of the song, 0 in the rests.
  int keyAt(int ms) const {
    for (int s = 0; s < kSentences; ++s)
      if (ms >= sentenceStart(s) && ms < sentenceEnd(s)) return keys[s][(ms - sentenceStart(s)) / kNoteMs];
    return 0;
  }
  // The key the voice sings: each sentence's note held kHoldMs before and after it.
  int sungAt(int ms) const {
    for (int s = 0; s < kSentences; ++s)
      if (ms >= sentenceStart(s) - kHoldMs && ms < sentenceEnd(s) + kHoldMs)
        return keyAt(std::min(std::max(ms, sentenceStart(s)), sentenceEnd(s) - 1));
    return 0;
  }

  std::string midi(const std::string& scratch) const {
    tjtest::MidiFile m;
    for (int s = 0; s < kSentences; ++s)
      for (int n = 0; n < kNotes; ++n) {
        const int from = sentenceStart(s) + n * kNoteMs;
        m.note(0, from, from + kNoteMs, keys[s][n], 100);
      }
    return m.bytes(scratch);
  }

  datreader::SongSections sections() const {
    datreader::SongSections out;
    for (int s = 0; s < kSentences; ++s) {
      std::vector<datreader::Point> group;
      for (int n = 0; n < kNotes; ++n) {
        const int from = sentenceStart(s) + n * kNoteMs;
        out.words.push_back({from, "la"});
        group.push_back({from, float(hz(keys[s][n]))});
        group.push_back({from + kNoteMs - 10, float(hz(keys[s][n]))});
      }
      out.sentenceEnds.push_back(sentenceEnd(s));
      out.groups.push_back(group);
    }
    return out;
  }

  // The song package with its MIDI reference.
  void writePackage(const std::string& path, const std::string& scratch) const {
    songpacktest::SongPackage p;
    const datreader::SongSections s = sections();
    p.sectionA = s.encodeLyric();
    p.sectionB = s.encodePitch();
    p.sectionC = midi(scratch);
    std::ofstream(path, std::ios::binary) << songpacktest::markedContainer(p.decoded());
  }

  // Harmonic tones on the melody, up to `untilMs` of the song; silence after it.
  std::vector<int16_t> voice(int untilMs, double extraMs = 1000) const {
    const size_t frames = size_t((durationMs() + extraMs) * 16);
    std::vector<int16_t> out(frames * 2, 0);
    double phase = 0;
    for (size_t i = 0; i < frames; ++i) {
      const int ms = int(i / 16);
      const int key = ms < untilMs ? sungAt(ms) : 0;
      if (!key) continue;
      phase += 2.0 * M_PI * hz(key) / 16000.0;
      const double v = 256.0 * (50.0 * std::sin(phase) + 25.0 * std::sin(2 * phase) + 12.0 * std::sin(3 * phase));
      out[2 * i] = out[2 * i + 1] = int16_t(v);
    }
    return out;
  }
};

// Music whose frames tell their place with the left channel alone (the player puts
// one channel on both): an even frame f holds f mod 32000, an odd one 32000 + f / 32000.
inline std::vector<int16_t> placedMusic(double seconds) {
  const size_t frames = size_t(seconds * 16000);
  std::vector<int16_t> out(frames * 2);
  for (size_t f = 0; f < frames; ++f) out[2 * f] = out[2 * f + 1] = int16_t(f % 2 ? 32000 + f / 32000 : f % 32000);
  return out;
}
// The place of frame `frame` of the samples (the frame after it must be there too).
inline int64_t placeAt(const int16_t* samples, size_t frame) {
  const size_t even = samples[2 * frame] >= 32000 ? frame + 1 : frame;
  const int64_t place = int64_t(samples[2 * even + 2] - 32000) * 32000 + samples[2 * even];
  return place - int64_t(even - frame);
}

// The evaluation engine unpacks a package's MIDI section to a temporary file named
// after the package: a name of this process's own keeps parallel tests apart.
inline std::string packageName() { return "song" + std::to_string(::getpid()) + ".dat"; }

// A second transport in the room that records the audio headers reaching it.
class RoomMember : public IAvStatusListener {
 public:
  RoomMember() {
    if (m_library.open("StreamHub.dll"))
      if (auto create = m_library.function<CreateStreamHubObjectFn>("CreateStreamHubObject")) m_hub = create();
  }
  ~RoomMember() override { leave(); }
  bool join(uint16_t port, int user, int room, int hears) {
    if (!m_hub) return false;
    _tAvConnectInfo info{};
    std::strcpy(info.serverIp, "127.0.0.1");
    info.serverPort = static_cast<int16_t>(port);
    info.userId = user;
    info.roomId = room;
    _tAvVideoFormat video{0, 176, 144, 7, 24, 4, true};
    _tAvAudioFormat audio{0, 16000, true};
    return m_hub->Init(this, &info, &video, &audio) && m_hub->InstertOutput(hears);
  }
  void leave() {
    if (m_hub) m_hub->Release();
    m_hub = nullptr;
  }
  bool waitFor(const std::function<bool(const std::vector<_tAvAudioHeader>&)>& done,
               std::chrono::milliseconds limit = std::chrono::milliseconds(15000)) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_changed.wait_for(g, limit, [&] { return done(m_headers); });
  }
  bool waitForCount(size_t n) {
    return waitFor([n](const std::vector<_tAvAudioHeader>& h) { return h.size() >= n; });
  }
  std::vector<_tAvAudioHeader> headers() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_headers;
  }

  void onAvStatusChanged(int, bool, bool) override {}
  void onLocalFrame(const void*, int) override {}
  void onUserFrame(int, const void*, int) override {}
  void onSingerLevel(int) override {}
  void onUserStatus(int, int, int, const _tAvAudioHeader* header, unsigned size) override {
    if (size != sizeof(_tAvAudioHeader)) return;
    std::lock_guard<std::mutex> g(m_lock);
    m_headers.push_back(*header);
    m_changed.notify_all();
  }
  void setOption(int) override {}

 private:
  Os::CLibrary m_library;
  IStreamHub* m_hub = nullptr;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<_tAvAudioHeader> m_headers;
};

// Grade records and final scores as the engine hands them out.
class GradeLog : public IAvGradeListener {
 public:
  void onRealTimeGrade(const _tAvGradeRecord* r) override {
    std::unique_lock<std::mutex> g(m_lock);
    m_records.push_back(*r);
    m_changed.notify_all();
    if (m_hold && m_records.size() == 1) m_changed.wait(g, [&] { return !m_hold; });
  }
  void onTotalGrade(const float* score) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_totals.push_back(*score);
    m_changed.notify_all();
  }
  void onNetSingerLevel(int) override {}
  void onNetUserLevel(int, int) override {}
  void onSingerLevel(int) override {}
  void onUserLevel(int, int) override {}

  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(15000)) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_changed.wait_for(g, limit, done);
  }
  std::vector<_tAvGradeRecord> records() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_records;
  }
  std::vector<float> totals() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_totals;
  }
  size_t recordCount() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_records.size();
  }
  // The first record's call waits until release(): the grading thread falls behind.
  void holdFirst() { m_hold = true; }
  void release() {
    std::lock_guard<std::mutex> g(m_lock);
    m_hold = false;
    m_changed.notify_all();
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<_tAvGradeRecord> m_records;
  std::vector<float> m_totals;
  bool m_hold = false;
};

}  // namespace voxtest
