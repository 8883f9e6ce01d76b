#pragma once
// Signals and engine set-up shared by the engine's tests.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "scoring/TuneJudge.h"
#include "support/TempDir.h"

namespace tjtest {

inline std::vector<float> sine(double hz, double amplitude, int n, int rate = 11025, double phase = 0.0) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * i / rate + phase));
  return v;
}

inline std::vector<float> noise(double amplitude, int n, unsigned seed = 7) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-amplitude, amplitude);
  std::vector<float> v(static_cast<size_t>(n));
  for (float& x : v) x = static_cast<float>(dist(gen));
  return v;
}

// The parameter values the grading plug-in sets.
inline EvalParams defaultParams(const std::string& dataDir = std::string()) { return gradingEvalParams(dataDir); }

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir : public testsupport::TempDir {
 public:
  TempDir() : testsupport::TempDir("tunejudge") {}
};

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian integers appended to a byte string.
inline void le16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void le32(std::string& s, uint32_t v) {
  le16(s, v & 0xFFFF);
  le16(s, v >> 16);
}

// A RIFF WAVE file laid out byte by byte; the fields may break the layout on purpose.
struct WavBytes {
  std::string riff = "RIFF";
  std::string waveFmt = "WAVEfmt ";
  unsigned formatTag = 1;
  unsigned channels = 1;
  uint32_t rate = 11025;
  uint32_t byteRate = 0;  // stored as given, not computed
  unsigned blockAlign = 0;
  unsigned bits = 16;
  std::string fmtExtra;      // bytes after the 16 of the format chunk
  std::string chunksBefore;  // whole chunks between "fmt " and "data"
  bool withData = true;
  int64_t dataSize = -1;  // the stored data size; -1 = the bytes given
  std::string data;

  std::string bytes() const {
    std::string body = waveFmt;
    le32(body, static_cast<uint32_t>(16 + fmtExtra.size()));
    le16(body, formatTag);
    le16(body, channels);
    le32(body, rate);
    le32(body, byteRate);
    le16(body, blockAlign);
    le16(body, bits);
    body += fmtExtra + chunksBefore;
    if (withData) {
      body += "data";
      le32(body, static_cast<uint32_t>(dataSize < 0 ? static_cast<int64_t>(data.size()) : dataSize));
      body += data;
    }
    std::string file = riff;
    le32(file, static_cast<uint32_t>(body.size()));
    return file + body;
  }
};

// 16-bit samples as little-endian bytes.
inline std::string pcm16(const std::vector<int>& samples) {
  std::string s;
  for (int v : samples) le16(s, static_cast<unsigned>(v) & 0xFFFF);
  return s;
}

// Half a second of a 220 Hz sine at 11025 Hz, 16-bit mono: a take the engine tracks.
inline std::string sineTake() {
  WavBytes wav;
  wav.byteRate = 22050;
  wav.blockAlign = 2;
  std::vector<int> samples;
  for (float v : sine(220.0, 3000.0, 5510)) samples.push_back(static_cast<int>(std::lround(v)));
  wav.data = pcm16(samples);
  return wav.bytes();
}

// Engine parameters taken (no training data needed).
inline void initEngine() {
  EvalParams p = defaultParams("/nonexistent-tunejudge-folder/");
  TJE_Init(&p);
}

// A reference track of one level per 50 ms frame (0 = no pitch).
inline void setReferenceLevels(const std::vector<float>& levels) {
  SongOrigFeature* ref = TJE_GetSongOrigFeature();
  ref->pitch.clear();
  for (float l : levels) ref->pitch.push_back(l > 0.0f ? static_cast<float>(std::pow(10.0, l / 20.0)) : 1.0f);
}

}  // namespace tjtest
