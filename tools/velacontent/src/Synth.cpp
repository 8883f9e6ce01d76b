/*
 * Turns timed notes into sound and sound into WAV files. melodyTones gives a timeline's notes
 * frequencies, and renderTones mixes such tones into float samples. accompaniment joins the two
 * with a bass line and returns 16-bit samples, while pcm16 converts samples that are already in
 * 16-bit units; writeWave stores either result.
 */
#include "velacontent/Synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace velacontent {

namespace {

// Appends the lowest bytes first, as WAV headers need, whatever the host's byte order.
void le(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::vector<float> renderTones(const std::vector<ToneNote>& notes, int lengthMs, int rate, double amplitude,
                               int harmonics) {
  // Widened to 64 bits before multiplying: 60000 ms at 44100 Hz is already past the 32-bit range.
  const size_t total = static_cast<size_t>(static_cast<int64_t>(lengthMs) * rate / 1000);
  std::vector<float> out(total, 0.0f);
  double norm = 0.0;
  // Harmonic h has strength 1 / h. Dividing by the sum, 2.083 for four harmonics, keeps one tone
  // within the amplitude. At least one harmonic is needed, or the division is by zero.
  for (int h = 1; h <= harmonics; ++h) norm += 1.0 / h;
  const size_t ramp = static_cast<size_t>(rate / 100);  // 10 ms
  for (const ToneNote& n : notes) {
    const size_t from = static_cast<size_t>(static_cast<int64_t>(n.startMs) * rate / 1000);
    const size_t to = std::min(total, static_cast<size_t>(static_cast<int64_t>(n.endMs) * rate / 1000));
    for (size_t i = from; i < to; ++i) {
      const size_t k = i - from;
      const size_t left = to - i;
      double env = 1.0;
      if (k < ramp) env = static_cast<double>(k) / ramp;
      // A 40 ms fade-out against a 10 ms fade-in, to avoid clicks. The minimum lets the two meet
      // in notes too short for both.
      if (left < 4 * ramp) env = std::min(env, static_cast<double>(left) / (4 * ramp));
      double v = 0.0;
      for (int h = 1; h <= harmonics; ++h) v += std::sin(2.0 * M_PI * n.hz * h * k / rate) / h;
      // Added, not assigned, so overlapping notes sound together and may exceed the amplitude.
      out[i] += static_cast<float>(amplitude * env * v / norm);
    }
  }
  return out;
}

std::vector<ToneNote> melodyTones(const Timeline& t, const std::vector<int>& shift) {
  std::vector<ToneNote> tones;
  size_t index = 0;
  for (const TimedSentence& s : t.sentences)
    for (const TimedNote& n : s.notes) {
      // The shifts in semitones are used in turn, and the count runs on across sentences: {0, 2}
      // raises every second note of the song.
      const int by = shift.empty() ? 0 : shift[index % shift.size()];
      tones.push_back({n.startMs, n.endMs, keyHz(n.key + by)});
      ++index;
    }
  return tones;
}

std::vector<int16_t> accompaniment(const Timeline& t, int rate) {
  const std::vector<ToneNote> melody = melodyTones(t);
  std::vector<ToneNote> bass = melody;
  // A quarter of the frequency is two octaves down.
  for (ToneNote& n : bass) n.hz /= 4.0;
  // The levels add up to 0.65, so a melody without overlaps stays clear of the clamp below.
  const std::vector<float> high = renderTones(melody, t.lengthMs, rate, 0.35, 4);
  const std::vector<float> low = renderTones(bass, t.lengthMs, rate, 0.3, 2);
  std::vector<int16_t> out(high.size());
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(high[i] + low[i], -1.0f, 1.0f) * 32000.0f));
  return out;
}

std::vector<int16_t> pcm16(const std::vector<float>& samples) {
  std::vector<int16_t> out(samples.size());
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -32767.0f, 32767.0f)));
  return out;
}

bool writeWave(const std::string& path, const std::vector<int16_t>& samples, int rate) {
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  std::string head = "RIFF";
  // The size after this field: 4 bytes of "WAVE", 24 of format chunk, 8 of data header, then the
  // samples.
  le(head, 36 + data, 4);
  head += "WAVEfmt ";
  le(head, 16, 4);
  le(head, 1, 2);  // PCM
  le(head, 1, 2);  // mono
  le(head, static_cast<uint32_t>(rate), 4);
  // Bytes a second, then the bytes and the bits of one mono sample.
  le(head, static_cast<uint32_t>(rate * 2), 4);
  le(head, 2, 2);
  le(head, 16, 2);
  head += "data";
  le(head, data, 4);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  for (const int16_t s : samples) {
    const char b[2] = {static_cast<char>(s & 0xFF), static_cast<char>((static_cast<uint16_t>(s) >> 8) & 0xFF)};
    out.write(b, 2);
  }
  // Flushed first, so that a late write error still turns the result false.
  return static_cast<bool>(out.flush());
}

}  // namespace velacontent
