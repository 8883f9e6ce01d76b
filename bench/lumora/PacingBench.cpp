// Counts the frames the loop's idle step serves over a few seconds for a frame limit:
// the render timer at CFrameApp's period, waited for by processTimer as the loop does.
#include <benchmark/benchmark.h>

#include <chrono>

#include "MedianRatio.h"
#include "basekit/CTimerEx.h"
#include "lumora/main/CFrameApp.h"

namespace {

class FrameCounter : public Co::ITimerListener {
 public:
  void onTimer() override { ++frames; }
  long frames = 0;
};

void BM_FramePacing(benchmark::State& state) {
  const int fps = static_cast<int>(state.range(0));
  const uint32_t period = CFrameApp::framePeriod(fps);
  double framesPerSecond = 0;
  for (auto _ : state) {
    FrameCounter counter;
    Co::CTimerEx timer;
    timer.setListener(&counter);
    timer.setTimer(period);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) timer.processTimer();
    timer.killTimer();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    framesPerSecond = counter.frames / seconds;
  }
  state.counters["limit"] = fps;
  state.counters["period_ms"] = period;
  state.counters["frames_per_s"] = framesPerSecond;
}

}  // namespace

// 30 is the default limit; 0 and 1000 both give the 1 ms period.
BENCHMARK(BM_FramePacing)->Arg(30)->Arg(60)->Arg(0)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

// The limit is kept: within a tenth below it and never above what its whole-millisecond
// period gives (60 a second: 16 ms, 62.5 frames); the 1 ms period at least half of
// its 1000 (a loaded machine's scheduler wakes the loop late) and never more.
int main(int argc, char** argv) {
  return benchratio::RunAndCompare(argc, argv, {}, {}, 3, {},
                                   {{"BM_FramePacing/30/iterations:1_median", "frames_per_s", 27, 30.5},
                                    {"BM_FramePacing/60/iterations:1_median", "frames_per_s", 54, 62.6},
                                    {"BM_FramePacing/0/iterations:1_median", "frames_per_s", 500, 1000.5},
                                    {"BM_FramePacing/1000/iterations:1_median", "frames_per_s", 500, 1000.5}});
}
