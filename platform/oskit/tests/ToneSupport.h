#pragma once
// Tones for the audio tests: made, found by their pitch, and read back from a WAV file.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tones {

// `seconds` of a sine at `hz` with `peak`, the same on every channel.
inline std::vector<int16_t> sine(double hz, unsigned rate, unsigned channels, double seconds, double peak = 8000) {
  std::vector<int16_t> out;
  const size_t frames = static_cast<size_t>(seconds * rate);
  for (size_t i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(std::lround(peak * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate)));
    for (unsigned c = 0; c < channels; ++c) out.push_back(v);
  }
  return out;
}

// The amplitude of `hz` in one channel of interleaved samples (Goertzel), about the
// peak of a sine at that frequency.
inline double strength(const std::vector<int16_t>& samples, unsigned rate, unsigned channels, double hz,
                       unsigned channel = 0) {
  const double k = 2 * std::cos(2 * M_PI * hz / rate);
  double s1 = 0, s2 = 0;
  size_t n = 0;
  for (size_t i = channel; i < samples.size(); i += channels, ++n) {
    const double s0 = samples[i] + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  if (n == 0) return 0;
  return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / static_cast<double>(n);
}

struct Wav {
  unsigned rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;
};

inline uint32_t le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

// A 16-bit PCM WAV file's format and samples; rate 0 when it is not one.
inline Wav readWav(const std::string& bytes) {
  Wav w;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return w;
  for (size_t pos = 12; pos + 8 <= bytes.size();) {
    const std::string id = bytes.substr(pos, 4);
    const size_t length = std::min<size_t>(le(bytes, pos + 4, 4), bytes.size() - pos - 8);
    if (id == "fmt " && length >= 16) {
      w.channels = le(bytes, pos + 10, 2);
      w.rate = le(bytes, pos + 12, 4);
      w.bits = le(bytes, pos + 22, 2);
    } else if (id == "data") {
      w.samples.resize(length / 2);
      std::memcpy(w.samples.data(), bytes.data() + pos + 8, w.samples.size() * 2);
      break;
    }
    pos += 8 + length + (length & 1);
  }
  return w;
}

// The samples of frames [from, to) of interleaved audio.
inline std::vector<int16_t> frames(const std::vector<int16_t>& samples, unsigned channels, size_t from, size_t to) {
  from = std::min(from * channels, samples.size());
  to = std::min(to * channels, samples.size());
  return std::vector<int16_t>(samples.begin() + static_cast<std::ptrdiff_t>(from),
                              samples.begin() + static_cast<std::ptrdiff_t>(to));
}

}  // namespace tones
