// The engine's real-time pitch path (voice detection, sliding YIN, post-processing)
// beside aubio's "yin" on the same 551-sample frames at 11025 Hz.
#include <aubio/aubio.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "TuneJudge.h"
#include "VoiceFixtures.h"

namespace {

constexpr int kRate = 11025;
constexpr int kFrame = 551;

const tjbench::VoiceFixture& fixture() {
  static const tjbench::VoiceFixture f = tjbench::synthMelody(11);
  return f;
}

void initEngine() {
  EvalParams p;
  p.nLowFreq = 80;
  p.nHighFreq = 900;
  p.nFrameTimeInterval = 50;
  p.fVoiceThreshold = 2.0f;
  p.nSilenceMinLen = 400;
  TJE_Init(&p);
  TJE_GetSongOrigFeature()->pitch.clear();
}

float ourFrame(const float* x) {
  const int voiced = TJE_bfDetectSingingVoice(x, kFrame, kRate);
  const float hz = TJE_frTrackPitch(x, kFrame, kRate, voiced ? 2 : 0);
  TJE_frTrackPitchPostProcess(hz, -1);
  return hz;
}

// Share of frames with a known pitch whose estimate is more than 50 cents away.
double grossError(const std::vector<float>& estimate) {
  const auto& known = fixture().knownHz;
  int counted = 0, wrong = 0;
  for (size_t i = 0; i < known.size() && i < estimate.size(); ++i) {
    if (known[i] <= 0.0f) continue;
    ++counted;
    if (!(estimate[i] > 0.0f) || std::fabs(1200.0 * std::log2(estimate[i] / known[i])) > 50.0) ++wrong;
  }
  return counted ? static_cast<double>(wrong) / counted : 0.0;
}

void BM_TunejudgeRealTimePath(benchmark::State& state) {
  initEngine();
  const auto& f = fixture();
  const size_t frames = f.samples.size() / kFrame;
  std::vector<float> estimate(frames);
  size_t i = 0;
  for (auto _ : state) {
    estimate[i] = ourFrame(&f.samples[i * kFrame]);
    i = (i + 1) % frames;
  }
  for (size_t k = 0; k < frames; ++k) estimate[k] = ourFrame(&f.samples[k * kFrame]);
  for (float& e : estimate)
    if (e <= 1.0f) e = 0.0f;
  state.counters["gross_pitch_error"] = grossError(estimate);
  state.counters["x_real_time"] =
      benchmark::Counter(0.050 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TunejudgeRealTimePath);

void BM_AubioYin(benchmark::State& state) {
  const auto& f = fixture();
  const size_t frames = f.samples.size() / kFrame;
  aubio_pitch_t* pitch = new_aubio_pitch("yin", kFrame, kFrame, kRate);
  aubio_pitch_set_unit(pitch, "Hz");
  fvec_t* in = new_fvec(kFrame);
  fvec_t* out = new_fvec(1);
  auto run = [&](size_t k) {
    for (int j = 0; j < kFrame; ++j) in->data[j] = f.samples[k * kFrame + j] / 128.0f;
    aubio_pitch_do(pitch, in, out);
    return out->data[0];
  };
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(run(i));
    i = (i + 1) % frames;
  }
  std::vector<float> estimate(frames);
  for (size_t k = 0; k < frames; ++k) estimate[k] = run(k);
  state.counters["gross_pitch_error"] = grossError(estimate);
  state.counters["x_real_time"] =
      benchmark::Counter(0.050 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  del_fvec(out);
  del_fvec(in);
  del_aubio_pitch(pitch);
}
BENCHMARK(BM_AubioYin);

}  // namespace
BENCHMARK_MAIN();
