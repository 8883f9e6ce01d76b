/*
 * Turns WAV files into mono samples and tells what sounds in them by measuring the power of chosen
 * frequencies in short windows. readWave fills the Sound that the measuring functions take. From
 * there heldTones names the leading tone of each window and runsOf condenses that list into a
 * sequence, while findSound slides one sound's spectra along another's to find where it fits best.
 * Both ways rest on the same Hann-windowed power, and nothing is kept between calls.
 */
#include "Heard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace worldrun {

namespace {

// Little-endian, lowest byte first: the bytes 44 AC (hex) give 0xAC44, or 44100. The caller makes
// sure that `count` bytes, at most 4, exist from `at`.
uint32_t le(const std::string& bytes, size_t at, int count) {
  uint32_t v = 0;
  for (int i = 0; i < count; ++i) v |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
  return v;
}

std::vector<float> hann(size_t count) {
  std::vector<float> w(count);
  for (size_t i = 0; i < count; ++i) w[i] = float(0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(count - 1)));
  return w;
}

// Goertzel over the windowed samples from `x`.
double power(const float* x, const std::vector<float>& window, int rate, double hz) {
  const double coeff = 2 * std::cos(2 * M_PI * hz / rate);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < window.size(); ++i) {
    const double s = x[i] * window[i] + coeff * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double n = double(window.size());
  // Dividing by n squared makes windows of different lengths comparable: a steady sine of
  // amplitude A at `hz` gives about A * A / 16 whatever the length.
  return (s1 * s1 + s2 * s2 - coeff * s1 * s2) / (n * n);
}

// The strengths of `bank` in each window, as unit vectors of their magnitudes (zero
// where nothing sounds), and each window's total power.
void strengths(const Sound& sound, const std::vector<double>& bank, size_t window, size_t hop,
               std::vector<std::vector<double>>& vectors, std::vector<double>& energy) {
  const std::vector<float> w = hann(window);
  for (size_t from = 0; from + window <= sound.samples.size(); from += hop) {
    std::vector<double> v(bank.size());
    double total = 0, norm = 0;
    for (size_t b = 0; b < bank.size(); ++b) {
      const double p = power(sound.samples.data() + from, w, sound.rate, bank[b]);
      total += p;
      v[b] = std::sqrt(p);
      norm += p;
    }
    norm = std::sqrt(norm);
    // Unit length takes loudness out, leaving only the mix of tones: powers 9 and 16 are
    // magnitudes 3 and 4, norm 5, and become 0.6 and 0.8. A silent window stays all zero instead
    // of dividing by zero.
    for (double& x : v) x = norm > 0 ? x / norm : 0;
    vectors.push_back(std::move(v));
    energy.push_back(total);
  }
}

}  // namespace

// Walks the RIFF chunks until the first data chunk that follows a usable format chunk, and returns
// from there. When it returns false, `sound` may already have been changed.
bool readWave(const std::string& path, Sound& sound, int decimate) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0 || decimate < 1)
    return false;
  int channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    // Cut to the bytes that are left, so a header announcing more than the file holds cannot lead
    // the reads past the end.
    const size_t size = std::min<size_t>(le(bytes, at + 4, 4), bytes.size() - at - 8);
    const size_t body = at + 8;
    if (id == "fmt " && size >= 16) {
      channels = int(le(bytes, body + 2, 2));
      sound.rate = int(le(bytes, body + 4, 4));
      bits = int(le(bytes, body + 14, 2));
    } else if (id == "data" && channels > 0 && (bits == 8 || bits == 16)) {
      const size_t frameBytes = size_t(channels) * size_t(bits / 8);
      const size_t frames = size / frameBytes;
      sound.samples.clear();
      sound.samples.reserve(frames / size_t(decimate));
      double sum = 0;
      for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
          const size_t p = body + f * frameBytes + size_t(c) * size_t(bits / 8);
          // 8-bit samples are unsigned around 128 and 16-bit ones signed; both come out from -1 to
          // just under 1.
          sum += bits == 8 ? (double(uint8_t(bytes[p])) - 128) / 128 : double(int16_t(le(bytes, p, 2))) / 32768;
        }
        // One output sample averages all channels of `decimate` frames: stereo with decimate 4
        // averages 8 values. Frames left over at the end, fewer than `decimate`, are dropped.
        if ((f + 1) % size_t(decimate) == 0) {
          sound.samples.push_back(float(sum / (channels * decimate)));
          sum = 0;
        }
      }
      sound.rate /= decimate;
      return sound.rate > 0;
    }
    // Chunks are padded to an even length that their size field leaves out: after a body of 5
    // bytes the next header is 6 bytes on.
    at = body + size + (size & 1);
  }
  return false;
}

double tonePower(const Sound& sound, size_t from, size_t count, double hz) {
  // hann divides by count - 1, so a window needs at least two samples.
  if (count < 2 || from + count > sound.samples.size()) return 0;
  return power(sound.samples.data() + from, hann(count), sound.rate, hz);
}

std::vector<int> heldTones(const Sound& sound, const std::vector<double>& tones, double windowSeconds,
                           double hopSeconds, double dominance) {
  std::vector<int> held;
  const size_t window = size_t(windowSeconds * sound.rate), hop = std::max<size_t>(1, size_t(hopSeconds * sound.rate));
  if (window < 2 || tones.empty()) return held;
  const std::vector<float> w = hann(window);
  // Two thirds of a semitone beside a tone: outside its own peak, inside any other note's.
  const double beside = std::pow(2.0, 0.7 / 12);
  for (size_t from = 0; from + window <= sound.samples.size(); from += hop) {
    const float* x = sound.samples.data() + from;
    std::vector<double> p(tones.size());
    for (size_t t = 0; t < tones.size(); ++t) p[t] = power(x, w, sound.rate, tones[t]);
    const size_t best = size_t(std::max_element(p.begin(), p.end()) - p.begin());
    // The rival starts from the power just beside the best tone, so a sound lying between listed
    // tones does not pass for one: for 440 Hz it looks near 458 and 423 Hz.
    double rival =
        std::max(power(x, w, sound.rate, tones[best] * beside), power(x, w, sound.rate, tones[best] / beside));
    for (size_t t = 0; t < tones.size(); ++t)
      if (t != best) rival = std::max(rival, p[t]);
    // With dominance 4, a best of 0.020 beats a rival of 0.004 (0.016) but not one of 0.006
    // (0.024), which gives -1. The test for more than zero keeps silence from counting as a tone,
    // as 0 >= 0 would hold.
    held.push_back(p[best] > 0 && p[best] >= dominance * rival ? int(best) : -1);
  }
  return held;
}

std::vector<int> runsOf(const std::vector<int>& held, size_t shortest) {
  std::vector<int> runs;
  for (size_t i = 0; i < held.size();) {
    size_t j = i;
    while (j < held.size() && held[j] == held[i]) ++j;
    // With shortest 2, the list 2 2 2 -1 2 2 5 5 gives 2 5: gaps and short runs are dropped, and a
    // tone that returns after one is not listed twice in a row.
    if (held[i] >= 0 && j - i >= shortest && (runs.empty() || runs.back() != held[i])) runs.push_back(held[i]);
    i = j;
  }
  return runs;
}

Match findSound(const Sound& heard, const Sound& known, const std::vector<double>& bank, double hopSeconds) {
  Match match;
  // Windows and hops are counted in samples, so the two sounds line up only at equal rates.
  if (heard.rate != known.rate || heard.rate <= 0 || bank.empty()) return match;
  // Windows of a fifth of a second tell notes a semitone apart from about 200 Hz up.
  const size_t window = size_t(0.2 * heard.rate), hop = std::max<size_t>(1, size_t(hopSeconds * heard.rate));
  std::vector<std::vector<double>> h, k;
  std::vector<double> hEnergy, kEnergy;
  strengths(heard, bank, window, hop, h, hEnergy);
  strengths(known, bank, window, hop, k, kEnergy);
  if (k.empty() || h.empty()) return match;
  // The windows in which the known sound sounds: a hundredth of its loudest or more.
  const double loudest = *std::max_element(kEnergy.begin(), kEnergy.end());
  std::vector<size_t> sounding;
  for (size_t t = 0; t < k.size(); ++t)
    if (kEnergy[t] >= loudest / 100) sounding.push_back(t);
  if (sounding.empty()) return match;
  // The known sound may begin a little before the recording or end a little after it
  // (the windows outside count as unlike).
  const long n = long(k.size()), overhang = n / 8;
  // With 40 known windows the overhang is 5, so against 100 heard windows the lag runs from -5 to
  // 65.
  for (long lag = -overhang; lag + n <= long(h.size()) + overhang; ++lag) {
    double sum = 0;
    for (size_t t : sounding) {
      const long at = lag + long(t);
      if (at < 0 || at >= long(h.size())) continue;
      const std::vector<double>& a = k[t];
      const std::vector<double>& b = h[size_t(at)];
      // The dot product of two unit vectors: 1 for the same mix of tones, 0 when they share none.
      for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    }
    // Divided by all sounding windows, including those skipped as outside the recording, so
    // hanging over an edge lowers the score.
    const double similarity = sum / double(sounding.size());
    if (similarity > match.similarity) {
      match.similarity = similarity;
      // Uses the hop in whole samples, as the windows were really spaced, not hopSeconds. The
      // offset is negative when the known sound begins before the recording.
      match.offsetSeconds = double(lag) * double(hop) / heard.rate;
    }
  }
  return match;
}

}  // namespace worldrun
