// A million permission checks of the room permission table beside a million plain bit
// tests of the same answers.
#include <benchmark/benchmark.h>

#include <bitset>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "MedianRatio.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "support/TempDir.h"

namespace {

const int kCalls = 1000000;

// A table with one type-1 and one type-2 option, read from a file of its own.
CPermissionManagerEx& table() {
  static CPermissionManagerEx permissions;
  static bool loaded = false;
  if (!loaded) {
    const testsupport::TempDir folder("vela-permbench");
    if (folder.ok()) {
      const std::string path = folder.file("rightEx.xml");
      std::ofstream(path) << "<r><rightdetail type=\"1\" optionid=\"2\"><USER userid=\"1\" property=\"1\"/>"
                             "<USER userid=\"10\" property=\"1\"/></rightdetail>"
                             "<rightdetail type=\"2\" optionid=\"9\"><USER userid=\"1\" property=\"1\">"
                             "<USER userid=\"0\" property=\"1\"/><USER userid=\"11\" property=\"1\"/></USER>"
                             "</rightdetail></r>";
      permissions.load(folder.path());
    }
    loaded = true;
  }
  return permissions;
}

void BM_CheckPermission(benchmark::State& state) {
  CPermissionManagerEx& permissions = table();
  int granted = 0;
  for (auto _ : state)
    for (int i = 0; i < kCalls; ++i) {
      const int vip = (i & 3) * 100;
      granted += permissions.checkPermission(1000, vip, 1, 1005, vip, i & 1, (i & 1) ? 9 : 2);
    }
  benchmark::DoNotOptimize(granted);
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_CheckPermission)->Unit(benchmark::kMillisecond);

void BM_PlainBitTest(benchmark::State& state) {
  std::bitset<20> roles, targets;
  roles.set(1);
  roles.set(10);
  targets.set(0);
  targets.set(11);
  int granted = 0;
  for (auto _ : state)
    for (int i = 0; i < kCalls; ++i) {
      const int position = 10 + (i & 3) - 1;
      benchmark::DoNotOptimize(position);
      granted += (i & 1) ? targets.test(size_t(position)) : roles.test(1);
    }
  benchmark::DoNotOptimize(granted);
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_PlainBitTest)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // A check maps four codes to positions and looks the actor up: some ten plain tests.
  return benchratio::RunAndCompare(argc, argv, {{"BM_CheckPermission", "BM_PlainBitTest", 35.0}});
}
