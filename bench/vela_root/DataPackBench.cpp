// Writing and reading one million mixed values through CDataPack, beside a plain memcpy
// of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "MedianRatio.h"
#include "base/CDataPack.h"

namespace {

constexpr int kValues = 1000000;  // in groups of four: int, double, bool, string

void fillPack(CDataPack& p) {
  const std::string text = "vela";
  for (int i = 0; i < kValues / 4; ++i) {
    p.writeInt(i);
    p.writeDouble(i * 0.5);
    p.writeBool((i & 1) != 0);
    p.writeString(text);
  }
}

// Both sides work in buffers made before the loop: the pack is reserved once
// and rewound per pass, as the memcpy side reuses its two vectors.
void BM_DataPackWriteRead(benchmark::State& state) {
  CDataPack p;
  fillPack(p);
  const int bytes = p.size();
  p.reset();
  p.reserve(bytes);
  for (auto _ : state) {
    p.reset();
    fillPack(p);
    long long sum = 0;
    for (int i = 0; i < kValues / 4; ++i) {
      sum += p.readInt();
      sum += static_cast<long long>(p.readDouble());
      sum += p.readBool();
      sum += static_cast<long long>(p.readString().size());
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(state.bytes_processed() + p.size());
  }
}
BENCHMARK(BM_DataPackWriteRead)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State& state) {
  CDataPack p;
  fillPack(p);
  std::vector<unsigned char> out(p.size());
  std::vector<unsigned char> back(p.size());
  for (auto _ : state) {
    std::memcpy(out.data(), p.data(), p.size());
    std::memcpy(back.data(), out.data(), out.size());
    benchmark::DoNotOptimize(back.data());
    benchmark::ClobberMemory();
    state.SetBytesProcessed(state.bytes_processed() + p.size());
  }
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunAndCompare(argc, argv, {{"BM_DataPackWriteRead_median", "BM_MemcpySameBytes_median", 4.0}});
}
