#pragma once
// Sung voice recordings for the pitch tracker, made with espeak-ng and sox: each line is
// sung on one held pitch by espeak-ng, sox speeds it up (raising its pitch by the same
// factor) and brings it to the engine's rate, without dither, so the same lines give the same
// samples on every run. The frames come as the grading plug-in hands them over: 551 samples
// at 11025 Hz, the high byte of each 16-bit sample. The true pitch of each frame is measured
// on the clean recording at twice that rate.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sungvoice {

constexpr int kRate = 11025;
constexpr int kFrame = 551;

struct Line {
  const char* voice;  // espeak-ng voice with its variant
  int pitch;          // espeak-ng's pitch setting, 0 to 99
  double speed;       // sox speed factor: the pitch rises by it
  const char* text;
};

// About 45 s of singing, from 89 Hz up to 765 Hz.
inline std::vector<Line> allLines() {
  return {
      {"en", 50, 1.0, "ah la la la lo, oh my love"},
      {"en", 75, 1.0, "sing along with me tonight"},
      {"en", 99, 1.0, "aaah ooh aaah ooh"},
      {"en", 50, 1.5, "hello darling, hello again"},
      {"en+f3", 0, 1.0, "la la la la la la"},
      {"en", 99, 1.5, "row row row your boat gently"},
      {"en+f3", 50, 1.0, "oh, the morning light is golden"},
      {"en", 70, 2.0, "many many miles away from home"},
      {"en+f3", 99, 1.0, "ah ah ah, I will remember you"},
      {"en+f3", 50, 1.5, "dream a little dream along"},
      {"en+f3", 99, 1.5, "my heart will follow you"},
      {"en+f3", 99, 2.0, "aaah, la la lee, la la low"},
      {"en+f3", 80, 2.5, "ooh, shining in the sky"},
      {"en+f3", 99, 2.5, "oh oh oh, the rain is falling"},
      {"en", 60, 1.26, "the river flows so slowly"},
      {"en", 85, 1.0, "ooh la la, come with me"},
      {"en+f3", 30, 1.26, "la di da di da"},
      {"en+f3", 70, 1.0, "softly singing all night long"},
      {"en+f3", 60, 2.0, "aaah the stars are bright"},
      {"en", 40, 1.0, "ho ho ho, here we go"},
      {"en+f3", 99, 1.26, "sweetly sings the nightingale"},
  };
}

// A few lines across the range, for tests that compare trackers sample by sample.
inline std::vector<Line> shortLines() {
  return {
      {"en", 50, 1.0, "ah la lo"},
      {"en+f3", 50, 1.0, "oh love"},
      {"en+f3", 99, 2.5, "ooh la"},
  };
}

struct Recording {
  std::vector<float> samples;  // whole frames only, on the signed 8-bit scale
  std::vector<float> knownHz;  // per frame; 0 where the pitch is not clear
  std::string error;           // empty when made
};

inline std::vector<int16_t> readRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> v(bytes.size() / 2);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  return v;
}

// Pitch of a clean stretch by cumulative mean normalised differences, or 0 when it is not
// clearly periodic between 70 and 1000 Hz.
inline double cleanPitch(const std::vector<int16_t>& x, size_t start, int rate) {
  const int window = rate / 40;  // 25 ms
  const int shortest = rate / 1000, longest = rate / 70;
  if (start + window + longest + 1 >= x.size()) return 0.0;
  double energy = 0.0;
  for (int j = 0; j < window; ++j) energy += static_cast<double>(x[start + j]) * x[start + j];
  if (std::sqrt(energy / window) < 500.0) return 0.0;
  std::vector<double> dn(static_cast<size_t>(longest) + 2, 1.0);
  double sum = 0.0;
  for (int tau = 1; tau <= longest + 1; ++tau) {
    double d = 0.0;
    for (int j = 0; j < window; ++j) {
      const double e = static_cast<double>(x[start + j]) - x[start + j + tau];
      d += e * e;
    }
    sum += d;
    dn[tau] = sum > 0.0 ? d * tau / sum : 1.0;
  }
  for (int tau = shortest; tau <= longest; ++tau) {
    if (dn[tau] < 0.25 && dn[tau] <= dn[tau - 1] && dn[tau] < dn[tau + 1]) {
      const double a = dn[tau - 1], b = dn[tau], c = dn[tau + 1];
      const double den = a - 2.0 * b + c;
      return rate / (tau + (den != 0.0 ? 0.5 * (a - c) / den : 0.0));
    }
  }
  return 0.0;
}

// The true pitch of each frame: the median of five measurements across it, kept only when
// at least four find a pitch and those lie within 30 cents of each other.
inline std::vector<float> truePitch(const std::vector<int16_t>& clean, int cleanRate, size_t frames) {
  const size_t frame = static_cast<size_t>(kFrame) * cleanRate / kRate;
  std::vector<float> known(frames, 0.0f);
  for (size_t k = 0; k < frames; ++k) {
    std::vector<double> hz;
    for (size_t i = 0; i < 5; ++i)
      hz.push_back(cleanPitch(clean, k * frame + i * (frame - cleanRate / 40) / 4, cleanRate));
    hz.erase(std::remove(hz.begin(), hz.end(), 0.0), hz.end());
    std::sort(hz.begin(), hz.end());
    if (hz.size() >= 4 && 1200.0 * std::log2(hz.back() / hz.front()) < 30.0)
      known[k] = static_cast<float>(hz[hz.size() / 2]);
  }
  return known;
}

inline bool run(const std::string& command, std::string& error) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) == 0) return true;
  error = "failed: " + command;
  return false;
}

// Sings the lines in a fresh folder and joins them, each cut to whole frames.
inline Recording sing(const std::vector<Line>& lines, const std::string& folder) {
  Recording r;
  const int cleanRate = 2 * kRate;
  const std::string raw = "-t raw -e signed-integer -b 16 -c 1 -r ";
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    const std::string base = folder + "/line" + std::to_string(i);
    char speed[32];
    std::snprintf(speed, sizeof speed, "%.3f", l.speed);
    if (!run("espeak-ng -m -v " + std::string(l.voice) + " -p " + std::to_string(l.pitch) + " -s 90 -w '" + base +
                 ".wav' '<speak><prosody range=\"0\">" + l.text + "</prosody></speak>'",
             r.error) ||
        !run("sox -D '" + base + ".wav' " + raw + std::to_string(cleanRate) + " '" + base + "-clean.raw' speed " +
                 speed + " silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse gain -n -3",
             r.error) ||
        !run("sox -D " + raw + std::to_string(cleanRate) + " '" + base + "-clean.raw' " + raw + std::to_string(kRate) +
                 " '" + base + "-voice.raw'",
             r.error))
      return r;
    const std::vector<int16_t> clean = readRaw(base + "-clean.raw");
    const std::vector<int16_t> voice = readRaw(base + "-voice.raw");
    const size_t frames = voice.size() / kFrame;
    if (frames == 0) {
      r.error = "no sound from line " + std::to_string(i);
      return r;
    }
    for (size_t j = 0; j < frames * kFrame; ++j) r.samples.push_back(static_cast<float>(voice[j] >> 8));
    const std::vector<float> known = truePitch(clean, cleanRate, frames);
    r.knownHz.insert(r.knownHz.end(), known.begin(), known.end());
  }
  return r;
}

}  // namespace sungvoice
