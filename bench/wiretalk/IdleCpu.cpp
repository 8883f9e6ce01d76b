// Shows the CPU share of an idle network thread: starts the loop with nothing
// to do, measures its process CPU time over a few seconds with getrusage. The
// pass mark is 0.13 % of one core.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "wiretalk/transport/NetApp.h"

namespace {
double CpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
  // The seconds to measure, 5 by default; options meant for the Google Benchmarks
  // (scripts/bench passes them to every program) are not a number of seconds.
  int seconds = 5;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-' && std::atoi(argv[i]) > 0) seconds = std::atoi(argv[i]);
  ac::NetApp app;
  app.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double cpu0 = CpuSeconds();
  const auto wall0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double cpu = CpuSeconds() - cpu0;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  app.Stop();
  const double share = 100.0 * cpu / wall;
  const double goal = 0.13;
  std::printf("idle network thread: %.4f s CPU over %.2f s wall\n", cpu, wall);
  std::printf("ratio idle network thread CPU / one core = %.3f%% (goal <= %.1f%%) %s\n", share, goal,
              share <= goal ? "ok" : "OVER");
  return share <= goal ? 0 : 1;
}
