// Feature extraction from a buffer of samples.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "tunejudge/Dsp.h"
#include "tunejudge/Engine.h"
#include "tunejudge/Features.h"

namespace tj {

int startShift(std::vector<float>& samples, int diffMs, int rate, int* shiftOut) {
  const int64_t shift = (static_cast<int64_t>(diffMs) * rate + 500) / 1000;
  if (shift > INT_MAX - static_cast<int64_t>(samples.size())) return 0;
  if (shiftOut) *shiftOut = static_cast<int>(shift);
  if (shift > 0) {
    samples.insert(samples.begin(), static_cast<size_t>(shift), 0.0f);
  } else if (shift < 0) {
    const size_t drop = std::min(samples.size(), static_cast<size_t>(-shift));
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  return 1;
}

int extractSongFeatures(const float* samples, int count, int rate, SongSingFeature& target, int clear,
                        int trackerMode) {
  EvalParams& p = engine().params;
  std::vector<float> buffer;
  if (samples && count > 0) buffer.assign(samples, samples + count);
  TJE_GetFrameSampleNumber(p.nFrameTimeInterval, rate, &p.nFrameSampleNumber);
  if (clear) {
    target.energy.clear();
    target.pitch.clear();
    target.energyCopy.clear();
    target.pitchCopy.clear();
  }
  if (!buffer.empty()) preFilter(buffer.data(), static_cast<int>(buffer.size()), rate, static_cast<float>(mean(buffer.data(), buffer.size())));
  if (!startShift(buffer, p.glStartTimeDiff, rate, &target.shiftSamples)) return 0;

  const int n = p.nFrameSampleNumber;
  if (n > 0) {
    for (size_t at = 0; at + static_cast<size_t>(n) <= buffer.size(); at += static_cast<size_t>(n)) {
      const float* frame = &buffer[at];
      const double norm = normL2(frame, static_cast<size_t>(n));
      const float top = *std::max_element(frame, frame + n);
      const float pitch = top > 0.00001f ? TJE_frTrackPitch(frame, n, rate, trackerMode) : 1.0f;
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
  SongSingFeature fresh;
  const int result = extractSongFeatures(samples, count, rate, fresh, 1, 1);
  ref.onsetPitch = fresh.pitch;
  ref.pitch = fresh.pitch;
  ref.energy = fresh.energy;
  ref.energyCopy = fresh.energyCopy;
  ref.corePitch = fresh.pitchCopy;
  return result;
}

}  // namespace tj
