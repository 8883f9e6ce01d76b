// The engine's real-time pitch path (voice detection, then the sliding YIN tracker with its
// median on voiced frames) beside aubio's "yin" on the same sung frames of 551 samples at
// 11025 Hz, one thread. Besides the times: the gross pitch error of both against the
// recordings' true pitch, and the engine's estimates against its plain tracker.
#include <aubio/aubio.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "MedianRatio.h"
#include "PlainPitch.h"
#include "SungVoice.h"
#include "scoring/TuneJudge.h"
#include "support/TempDir.h"

namespace {

using sungvoice::kFrame;
using sungvoice::kRate;

// Checks the pitch engine for accuracy and then for speed on the same synthesised singing. The
// recording is made once and cut into frames; checkEstimates runs the engine, its plain tracker
// and aubio over them in step, and the two benchmarks then time the engine and aubio over the
// whole recording. The exit code depends on agreement with the plain tracker, on the time ratio to
// aubio and on the real-time rate, while the gross pitch errors are only printed. The engine keeps
// state between frames, so frames go in order and it is reset before each pass.
constexpr double kFrameSeconds = 0.05;
constexpr double kRatioGoal = 1.5;
// At least this many times faster than the sound plays: a 50 ms frame may cost about 77 us.
constexpr double kRealTimeGoal = 650.0;

// Made on the first call and kept for the whole process. A failure shows in the error field, so
// main looks at that before anything uses the samples.
const sungvoice::Recording& fixture() {
  static const sungvoice::Recording r = [] {
    testsupport::TempDir dir("tunejudge-bench");
    return sungvoice::sing(sungvoice::allLines(), dir.path());
  }();
  return r;
}

// Integer division drops an incomplete frame at the end, so x + k * kFrame never reads past the
// samples.
size_t frameCount() { return fixture().samples.size() / kFrame; }

void initEngine() {
  EvalParams p;
  p.nLowFreq = 80;
  p.nHighFreq = 900;
  p.nFrameTimeInterval = 50;
  p.fVoiceThreshold = 2.0f;
  p.nSilenceMinLen = 400;
  TJE_Init(&p);
  TJE_RealTimeEvalReset();
}

// As the grading plug-in calls it; 1.0 is no pitch.
float ourFrame(const float* x) {
  // Detection runs first because its verdict chooses the tracker's last argument, 2 for voiced and
  // 0 otherwise.
  const int voiced = TJE_bfDetectSingingVoice(x, kFrame, kRate);
  return TJE_frTrackPitch(x, kFrame, kRate, voiced ? 2 : 0);
}

// Owns three aubio handles that the destructor frees, so copying is deleted to keep them from
// being freed twice.
class AubioYin {
 public:
  // Buffer and hop are both one frame, so each call yields one estimate from that frame's samples
  // alone.
  AubioYin() : m_pitch(new_aubio_pitch("yin", kFrame, kFrame, kRate)), m_in(new_fvec(kFrame)), m_out(new_fvec(1)) {
    aubio_pitch_set_unit(m_pitch, "Hz");
  }
  ~AubioYin() {
    del_fvec(m_out);
    del_fvec(m_in);
    del_aubio_pitch(m_pitch);
  }
  AubioYin(const AubioYin&) = delete;
  AubioYin& operator=(const AubioYin&) = delete;
  // 0 is no pitch.
  float frame(const float* x) {
    // Scales down for aubio, which works on samples around -1 to 1: 64 becomes 0.5.
    for (int j = 0; j < kFrame; ++j) m_in->data[j] = x[j] / 128.0f;
    aubio_pitch_do(m_pitch, m_in, m_out);
    return m_out->data[0];
  }

 private:
  aubio_pitch_t* m_pitch;
  fvec_t* m_in;
  fvec_t* m_out;
};

void BM_TunejudgeRealTimePath(benchmark::State& state) {
  initEngine();
  const float* x = fixture().samples.data();
  const size_t frames = frameCount();
  for (auto _ : state) {
    for (size_t k = 0; k < frames; ++k) benchmark::DoNotOptimize(ourFrame(x + k * kFrame));
    // Part of the timed pass, so every iteration starts from the same engine state.
    TJE_RealTimeEvalReset();
  }
  // Seconds of sound handled in all iterations, which kIsRate divides by the elapsed time.
  state.counters["x_real_time"] =
      benchmark::Counter(kFrameSeconds * static_cast<double>(frames * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TunejudgeRealTimePath);

void BM_AubioYin(benchmark::State& state) {
  AubioYin yin;
  const float* x = fixture().samples.data();
  const size_t frames = frameCount();
  for (auto _ : state)
    for (size_t k = 0; k < frames; ++k) benchmark::DoNotOptimize(yin.frame(x + k * kFrame));
  state.counters["x_real_time"] =
      benchmark::Counter(kFrameSeconds * static_cast<double>(frames * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AubioYin);

// Distance in either direction, 1200 to the octave; both arguments must be positive. 453 Hz
// against 440 Hz is about 50.4 cents, just over the gross-error limit.
double cents(double a, double b) { return std::fabs(1200.0 * std::log2(a / b)); }

struct GrossError {
  size_t known = 0, missing = 0, off = 0;  // frames with a known pitch; without an estimate; over 50 cents off
  // A frame is either missing or off, never both: 6 missing and 4 off of 200 known give 5 %.
  double percent() const { return known ? 100.0 * (missing + off) / known : 0.0; }
};

// Expects one estimate per entry of knownHz, in frame order, with 0 for no pitch. Frames without a
// known pitch are skipped.
GrossError grossError(const std::vector<float>& estimate) {
  const std::vector<float>& known = fixture().knownHz;
  GrossError e;
  for (size_t k = 0; k < known.size(); ++k) {
    if (known[k] <= 0.0f) continue;
    ++e.known;
    // Written as a negation so that NaN counts as missing too.
    if (!(estimate[k] > 0.0f))
      ++e.missing;
    else if (cents(estimate[k], known[k]) > 50.0)
      ++e.off;
  }
  return e;
}

// Prints the accuracy lines; false when an estimate is more than a cent from the plain path's.
bool checkEstimates() {
  initEngine();
  AubioYin yin;
  const float* x = fixture().samples.data();
  const size_t frames = frameCount();
  std::vector<float> ours(frames), aubio(frames);
  size_t within = 0;
  double largest = 0.0;
  for (size_t k = 0; k < frames; ++k) {
    const float* f = x + k * kFrame;
    const float hz = ourFrame(f);
    // Uses the engine's 1.0 for no pitch, so two unvoiced frames differ by 0 cents. If only one
    // side finds a pitch, say 220 Hz against 1.0, the gap is over 9000 cents and the frame fails.
    const float plain = plainpitch::detectVoice(f, kFrame, kRate) ? plainpitch::trackPitch(f, kFrame, kRate) : 1.0f;
    const double off = cents(hz, plain);
    largest = std::max(largest, off);
    within += off <= 1.0;
    // Turns the engine's 1.0 into the 0 that grossError and aubio use for no pitch.
    ours[k] = hz > 1.0f ? hz : 0.0f;
    aubio[k] = yin.frame(f);
  }
  const GrossError our = grossError(ours), theirs = grossError(aubio);
  std::printf(
      "pitch gross error (no pitch or over 50 cents off, of %zu frames with a known pitch): tunejudge %.1f %% "
      "(%zu none, %zu off), aubio yin %.1f %% (%zu none, %zu off)\n",
      our.known, our.percent(), our.missing, our.off, theirs.percent(), theirs.missing, theirs.off);
  const bool ok = within == frames;
  std::printf("pitch estimates within 1 cent of the plain tracker: %zu of %zu frames (largest %.4f cents) %s\n", within,
              frames, largest, ok ? "ok" : "OFF");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const sungvoice::Recording& r = fixture();
  if (!r.error.empty()) {
    std::fprintf(stderr, "no sung recordings (espeak-ng and sox come with scripts/install-deps): %s\n",
                 r.error.c_str());
    return 1;
  }
  std::printf("%zu frames of sung voice, %.1f s\n", frameCount(), frameCount() * kFrameSeconds);
  int failed = checkEstimates() ? 0 : 1;

  std::vector<char*> args(argv, argv + argc);
  std::string reps = "--benchmark_repetitions=5";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  // Placed right after the program name, ahead of the caller's own flags. The pointers lead into
  // the three strings, which must outlive Initialize.
  args.insert(args.begin() + 1, {reps.data(), aggregates.data(), interleave.data()});
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchratio::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // The reporter files each median under the plain name as well, so no "_median" is needed.
  const auto ours = reporter.medians.find("BM_TunejudgeRealTimePath");
  const auto aubio = reporter.medians.find("BM_AubioYin");
  // A filter on the command line can leave either benchmark out; that counts as failure, and the
  // check also guards the divisions below.
  if (ours == reporter.medians.end() || aubio == reporter.medians.end() || ours->second <= 0.0) {
    std::printf("ratio BM_TunejudgeRealTimePath / BM_AubioYin not measured\n");
    return 1;
  }
  // Medians of CPU time per run over all frames, in ns.
  const double ratio = ours->second / aubio->second;
  // Sound length over processing time: 100 s of singing handled in 0.1 s gives 1000.
  const double realTime = frameCount() * kFrameSeconds / (ours->second * 1e-9);
  const bool ratioOk = ratio <= kRatioGoal, rateOk = realTime >= kRealTimeGoal;
  const double frames = static_cast<double>(frameCount());
  std::printf("pitch time per frame of %d samples: tunejudge %.1f us, aubio yin (buffer = hop = %d) %.1f us\n", kFrame,
              ours->second * 1e-3 / frames, kFrame, aubio->second * 1e-3 / frames);
  std::printf("ratio BM_TunejudgeRealTimePath / BM_AubioYin = %.2f (goal <= %.2f) %s\n", ratio, kRatioGoal,
              ratioOk ? "ok" : "OVER");
  std::printf("rate BM_TunejudgeRealTimePath = %.0fx real time (goal >= %.0fx) %s\n", realTime, kRealTimeGoal,
              rateOk ? "ok" : "UNDER");
  failed += !ratioOk + !rateOk;
  return failed ? 1 : 0;
}
