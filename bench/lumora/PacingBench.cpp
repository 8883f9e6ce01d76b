// Counts the frames the loop's idle step serves over a few seconds for a frame limit:
// the render timer at CFrameApp's period, waited for by processTimer as the loop does.
#include <benchmark/benchmark.h>

#include <chrono>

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

BENCHMARK_MAIN();
