// Feature extraction from a buffer of samples.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>

#include "tunejudge/Dsp.h"
#include "tunejudge/Engine.h"
#include "tunejudge/Features.h"

namespace tj {

int startShift(std::vector<float>& samples, int diffMs, int rate, int* shiftOut) {
  // The product is formed in 64 bits because milliseconds times rate can pass the int range. For
  // 100 ms at 44100 it is (4410000 + 500) / 1000 = 4410 samples.
  const int64_t shift = (static_cast<int64_t>(diffMs) * rate + 500) / 1000;
  // Refuses a shift that would make the padded length exceed an int, before samples or shiftOut
  // are touched.
  if (shift > INT_MAX - static_cast<int64_t>(samples.size())) return 0;
  if (shiftOut) *shiftOut = static_cast<int>(shift);
  if (shift > 0) {
    samples.insert(samples.begin(), static_cast<size_t>(shift), 0.0f);
  } else if (shift < 0) {
    // A cut longer than the take empties it instead of running past its end.
    const size_t drop = std::min(samples.size(), static_cast<size_t>(-shift));
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  return 1;
}

// Appends one energy and one pitch for each whole frame; a shorter rest is dropped, so 2000
// samples in frames of 800 give two entries. With clear 0 the new entries follow the earlier ones.
// Null or empty samples are allowed.
int extractSongFeatures(const float* samples, int count, int rate, SongSingFeature& target, int clear,
                        int trackerMode) {
  EvalParams& p = engine().params;
  std::vector<float> buffer;
  if (samples && count > 0) buffer.assign(samples, samples + count);
  // The frame length is stored in the engine's shared parameters, so it stays in force after this
  // call.
  TJE_GetFrameSampleNumber(p.nFrameTimeInterval, rate, &p.nFrameSampleNumber);
  if (clear) {
    target.energy.clear();
    target.pitch.clear();
    target.energyCopy.clear();
    target.pitchCopy.clear();
  }
  if (!buffer.empty())
    preFilter(buffer.data(), static_cast<int>(buffer.size()), rate,
              static_cast<float>(mean(buffer.data(), buffer.size())));
  // The shift follows the filter, so the padding zeros neither lower the mean nor pass through the
  // filter. On failure the tracks stay cleared if clear was set.
  if (!startShift(buffer, p.glStartTimeDiff, rate, &target.shiftSamples)) return 0;

  const int n = p.nFrameSampleNumber;
  if (n > 0) {
    for (size_t at = 0; at + static_cast<size_t>(n) <= buffer.size(); at += static_cast<size_t>(n)) {
      const float* frame = &buffer[at];
      const double norm = normL2(frame, static_cast<size_t>(n));
      const float top = *std::max_element(frame, frame + n);
      // A frame whose largest sample is at most 0.00001 skips the tracker and gets pitch 1, which
      // keeps pitch and energy the same length.
      const float pitch = top > 0.00001f ? TJE_frTrackPitch(frame, n, rate, trackerMode) : 1.0f;
      // This is the mean square: four samples of 0.5 have norm 1 and energy 0.25.
      target.energy.push_back(static_cast<float>(norm * norm / n));
      target.pitch.push_back(pitch);
    }
  }
  target.pitchCopy = target.pitch;
  target.energyCopy = target.energy;
  return 1;
}

int extractOrigFeatures(const float* samples, int count, int rate, int clear, int reserved) {
  if (reserved != 0) return 0;
  SongOrigFeature& ref = engine().orig;
  ref.kind = 0;
  if (clear) {
    ref.onsetPitch.clear();
    ref.energy.clear();
    ref.pitch.clear();
    ref.energyCopy.clear();
    ref.corePitch.clear();
  }
  // The extraction works on a local record, and its tracks are then assigned, not appended, so the
  // earlier reference tracks are replaced whatever clear says. If the extraction fails, they end
  // up empty.
  SongSingFeature fresh;
  const int result = extractSongFeatures(samples, count, rate, fresh, 1, 1);
  ref.onsetPitch = fresh.pitch;
  ref.pitch = fresh.pitch;
  ref.energy = fresh.energy;
  ref.energyCopy = fresh.energyCopy;
  ref.corePitch = fresh.pitchCopy;
  return result;
}

namespace {

// The start-time difference a take's path carries: the digits between its first "_d" and
// the next "_"; 0 without them.
int startDiffFromName(const std::string& path) {
  // "a_d250_x.wav" gives 250. Only the first "_d" is tried, and a sign is not a digit, so the
  // result is never negative.
  const size_t at = path.find("_d");
  if (at == std::string::npos) return 0;
  const size_t end = path.find('_', at + 2);
  if (end == std::string::npos || end == at + 2) return 0;
  long long ms = 0;
  for (size_t i = at + 2; i < end; ++i) {
    if (path[i] < '0' || path[i] > '9') return 0;
    ms = ms * 10 + (path[i] - '0');
    // Testing after each digit keeps ms small enough that the next multiplication cannot overflow,
    // however long the digits run.
    if (ms > INT_MAX) return 0;
  }
  return static_cast<int>(ms);
}

// The engine's sung record from a wave's samples as one mono track, with the present
// glStartTimeDiff and the autocorrelation tracker.
int extractWave(const CWave& wave, int clear) {
  std::vector<float> mono;
  SongWorkspace().waveToMono(wave, mono);
  const uint32_t rate = wave.getFormat().nSamplesPerSec;
  // The exported function takes both as int, so larger values are refused before the casts.
  if (rate > INT_MAX || mono.size() > static_cast<size_t>(INT_MAX)) return 0;
  return TJE_bfExtractSongSingFeature(mono.data(), static_cast<int>(mono.size()), static_cast<int>(rate), clear, 1) != 0
             ? 1
             : 0;
}

}  // namespace
}  // namespace tj

TUNEJUDGE_API int TJE_bfExtractSongOrigFeature(const float* samples, int n, int rate, int clear, int mustBeZero) {
  try {
    return tj::extractOrigFeatures(samples, n, rate, clear, mustBeZero);
  } catch (...) {
    return 0;
  }
}

TUNEJUDGE_API int TJE_bfExtractSongSingFeature(const float* samples, int n, int rate, int clear, int trackerType) {
  try {
    return tj::extractSongFeatures(samples, n, rate, tj::engine().sing, clear, trackerType);
  } catch (...) {
    return 0;
  }
}

TUNEJUDGE_API int TJE_wavExtractSongSingFeature(const CWave* wave, int, int clear) {
  try {
    if (!wave) return 0;
    // A wave in memory has no name to carry a difference, so the one left by an earlier file must
    // not shift it.
    TJE_SetglStartTimeDiff(0);
    return tj::extractWave(*wave, clear);
  } catch (...) {
    return 0;
  }
}

TUNEJUDGE_API int TJE_fExtractSongSingFeature(const std::string& path, int, int clear) {
  try {
    // Opening the file first means that a missing one returns 0 before the start-time difference
    // or the sung record is changed.
    if (!std::ifstream(tj::fsPath(path), std::ios::in | std::ios::binary).is_open()) return 0;
    TJE_SetglStartTimeDiff(tj::startDiffFromName(path));
    CWave wave;
    SongWorkspace().loadWaveFile(path, wave);
    // The difference read from the name reaches the extraction.
    return tj::extractWave(wave, clear);
  } catch (...) {
    return 0;
  }
}
