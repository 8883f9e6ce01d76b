// The effect chain (vocal transform, then reverb) on one 4608-byte block of 16 kHz
// stereo, beside a plain copy of the block. "share_of_block" is the chain's time as
// a share of the 72 ms the block lasts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "CReverb.h"
#include "CVocalTransform.h"
#include "MedianRatio.h"

namespace {

constexpr int kRate = 16000;
// 1152 frames of two int16_t samples make 1152 * 2 * 2 = 4608 bytes, and 1152 / 16000 gives the
// 0.072 s below; rate, frame count and kBlockSeconds have to change together.
constexpr int kFrames = 1152;
constexpr double kBlockSeconds = 0.072;

std::vector<int16_t> voiceBlock() {
  std::vector<int16_t> block(kFrames * 2);
  for (int i = 0; i < kFrames; ++i) {
    const double t = double(i) / kRate;
    // The two sines reach at most 6000 + 2000 = 8000, so the cast to int16_t cannot overflow.
    const auto v = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 220 * t) + 2000 * std::sin(2 * M_PI * 660 * t));
    block[2 * i] = block[2 * i + 1] = v;
  }
  return block;
}

using Clock = std::chrono::steady_clock;

void shareOfBlock(benchmark::State& state, Clock::time_point began) {
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  // Wall time per iteration over the block's length: 0.00072 s per pass gives 0.01. With no
  // iterations the counter is left out, which avoids dividing by zero.
  if (state.iterations() > 0) state.counters["share_of_block"] = seconds / double(state.iterations()) / kBlockSeconds;
}

void EffectChain(benchmark::State& state) {
  const std::vector<int16_t> source = voiceBlock();
  std::vector<int16_t> block(source.size());
  voicefx::CVocalTransform transform(kRate, 2);
  transform.setSequenceMs(40);
  transform.setSeekWindowMs(15);
  transform.setOverlapMs(8);
  transform.enable(true);
  transform.setValue(1.5f);
  voicefx::CReverb reverb(kRate, 2);
  reverb.setAllParameters({0.0f, -6.0f, 1000.0f, 0.001f});
  // Taken after both effects are built and set, so the counter leaves their setup out.
  const Clock::time_point began = Clock::now();
  for (auto _ : state) {
    // Both effects work on this buffer, so each pass restores the source first instead of starting
    // from the last pass's result. The copy counts towards the measured time.
    std::memcpy(block.data(), source.data(), source.size() * sizeof(int16_t));
    transform.process(block.data(), kFrames);
    reverb.process(block.data(), kFrames);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size() * sizeof(int16_t)));
  shareOfBlock(state, began);
}
BENCHMARK(EffectChain);

void PlainCopy(benchmark::State& state) {
  const std::vector<int16_t> source = voiceBlock();
  std::vector<int16_t> block(source.size());
  const Clock::time_point began = Clock::now();
  for (auto _ : state) {
    std::memcpy(block.data(), source.data(), source.size() * sizeof(int16_t));
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size() * sizeof(int16_t)));
  shareOfBlock(state, began);
}
BENCHMARK(PlainCopy);

}  // namespace

int main(int argc, char** argv) {
  // Google Benchmark adds "_median" to the name of a median over repeated runs; renaming a
  // benchmark function means changing its string here too.
  return benchratio::RunAndCompare(argc, argv, {{"EffectChain_median", "PlainCopy_median", 4000.0}});
}
