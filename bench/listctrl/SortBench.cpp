// Appending 2000 items with key numbers and sorting them by number, beside std::sort of
// the same numbers. The ratio between the two is what counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "MedianRatio.h"
#include "vela_forms/core/ListCtrl.h"

namespace {

constexpr int kItems = 2000;

std::vector<int32_t> numbers() {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> pick(0, 100000);
  std::vector<int32_t> out(kItems);
  for (int32_t& n : out) n = pick(random);
  return out;
}

void BM_ListSortByNumber(benchmark::State& state) {
  const std::vector<int32_t> keys = numbers();
  for (auto _ : state) {
    Gui::Core::ListCtrl list;
    Gui::Core::ListCtrl::Item item;
    for (int32_t key : keys) {
      item.numbers.assign(1, key);
      list.addItem(item, false);
    }
    list.sortByNumber(0, true);
    benchmark::DoNotOptimize(list.getItem(0));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ListSortByNumber)->Unit(benchmark::kMillisecond);

void BM_StdSort(benchmark::State& state) {
  const std::vector<int32_t> keys = numbers();
  for (auto _ : state) {
    std::vector<int32_t> copy = keys;
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_StdSort)->Unit(benchmark::kMillisecond);

}  // namespace

// The control compares every pair and moves its key index on each swap (its sort is
// quadratic by design), so the ratio is large; the goal keeps it from growing.
int main(int argc, char** argv) {
  return benchratio::RunAndCompare(argc, argv, {{"BM_ListSortByNumber_median", "BM_StdSort_median", 30000.0}});
}
