// The client as a whole beside a bare OGRE + CEGUI program: the staged lumora against
// the local world on a virtual display, from start to its login window drawn, its RSS
// and idle CPU share at the login window, and SIGTERM to its exit; the bare program
// (this program started again with --bare) shows the same login layouts with the same
// resources at the same frame limit on a display of its own and is measured the same
// way. Rounds alternate which side goes first; medians are compared.
// Usage: client_bench [--rounds=N] [--displays=A,B]   (displays 53 and 54 by default)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BareLogin.h"
#include "ProcessFigures.h"
#include "WorldRun.h"
#include "XScreen.h"
#include "support/TempDir.h"

namespace {

using clientbench::cpuSeconds;
using clientbench::residentMb;
using Clock = std::chrono::steady_clock;

const int kSettleMs = 1000, kIdleSeconds = 5, kStartLimit = 180, kExitLimit = 30;

// The login panel's part of the screen: lit once the login window is drawn.
bool loginDrawn(worldrun::XScreen& screen) {
  worldrun::Picture p;
  return screen.grab(p) && p.litShare(312, 260, 712, 560) > 0.02;
}

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

struct Figures {
  double start = -1, rss = -1, cpu = -1, exit = -1;
  int status = -1;  // the exit status, 128 + signal after a signal
};

// One side's run on `display`: started, waited for until its login is drawn (and, for
// the client, its login state entered), then measured and ended with SIGTERM.
bool measure(worldrun::Child& child, const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& out, const std::string& display, const char* readyLine, Figures& f) {
  const auto started = Clock::now();
  if (!child.start(args, env, out)) return false;
  worldrun::XScreen screen(display);
  if (!screen.isOpen()) return false;
  while (seconds(started) < kStartLimit && child.running()) {
    if ((!readyLine || worldrun::contains(child.output(), readyLine)) && loginDrawn(screen)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!child.running()) return false;
  f.start = seconds(started);
  // CLIENT_BENCH_SHOTS=FOLDER keeps the screen seen as the login window drawn.
  if (const char* shots = std::getenv("CLIENT_BENCH_SHOTS")) {
    worldrun::Picture p;
    if (*shots && screen.grab(p)) p.save(std::string(shots) + "/" + display.substr(1) + "-login.ppm");
  }
  if (f.start >= kStartLimit) return false;
  const pid_t pid = child.pid();
  std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
  const double cpu0 = cpuSeconds(pid);
  const auto idle = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  const double cpu1 = cpuSeconds(pid);
  f.cpu = 100.0 * (cpu1 - cpu0) / seconds(idle);
  f.rss = residentMb(pid);
  const auto killed = Clock::now();
  kill(pid, SIGTERM);
  while (child.running() && seconds(killed) < kExitLimit) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  f.exit = seconds(killed);
  f.status = child.end(1);
  return cpu0 >= 0 && cpu1 >= 0 && f.rss > 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

std::string selfPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, size_t(n)) : std::string();
}

struct Row {
  const char* name;
  const char* unit;
  double client, bare, goal;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3, clientDisplay = 53, bareDisplay = 54;
  std::string bareStage, bareLogs;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strncmp(a, "--rounds=", 9) == 0) rounds = std::max(1, std::atoi(a + 9));
    if (std::strncmp(a, "--displays=", 11) == 0) std::sscanf(a + 11, "%d,%d", &clientDisplay, &bareDisplay);
    if (std::strncmp(a, "--bare=", 7) == 0) bareStage = a + 7;
    if (std::strncmp(a, "--bare-logs=", 12) == 0) bareLogs = a + 12;
  }
  if (!bareStage.empty()) return clientbench::runBareLogin(bareStage, bareLogs);

  if (std::string(CLIENT_BENCH_XVFB).empty() || access(CLIENT_BENCH_XVFB, X_OK) != 0) {
    std::printf("client_bench: no Xvfb; skipped\n");
    return 0;
  }
  testsupport::TempDir dir("client-bench");
  worldrun::World world;
  if (!world.start(VELAWORLD_PROGRAM, dir.file("world")) ||
      !worldrun::makeStage(LUMORA_STAGE, dir.file("stage"), world)) {
    std::fprintf(stderr, "client_bench: the world or the staged tree did not start\n%s\n", world.log().c_str());
    return 1;
  }
  clientbench::VirtualDisplay clientX, bareX;
  if (!clientX.start(CLIENT_BENCH_XVFB, clientDisplay, dir.file("client-xvfb.txt")) ||
      !bareX.start(CLIENT_BENCH_XVFB, bareDisplay, dir.file("bare-xvfb.txt"))) {
    std::fprintf(stderr, "client_bench: Xvfb did not start on :%d and :%d (--displays=A,B)\n", clientDisplay,
                 bareDisplay);
    return 1;
  }

  std::vector<Figures> clients, bares;
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < 2; ++k) {
      const bool client = (round + k) % 2 == 0;
      const std::string tag = std::string(client ? "client" : "bare") + std::to_string(round);
      worldrun::Child child;
      Figures f;
      bool ok = false;
      if (client) {
        // A fresh user data folder each time: the program starts it from the tree's.
        const std::vector<std::string> env = {"DISPLAY=" + clientX.name(), "VELA_NULL_AUDIO=1",
                                              "LUMORA_USER_DATA=" + dir.file(tag + "-userdata")};
        ok = measure(child, {dir.file("stage/bin/release/lumora"), "-console"}, env, dir.file(tag + ".txt"),
                     clientX.name(), "CStateLogin - entry()", f);
      } else {
        const std::string logs = dir.file(tag + "-logs");
        std::system(("mkdir -p '" + logs + "'").c_str());
        ok = measure(child, {selfPath(), "--bare=" + dir.file("stage"), "--bare-logs=" + logs},
                     {"DISPLAY=" + bareX.name()}, dir.file(tag + ".txt"), bareX.name(), "bare: login layouts shown", f);
      }
      if (!ok) {
        std::fprintf(stderr, "client_bench: the %s did not reach its login window (round %d)\n%s\n",
                     client ? "client" : "bare program", round, child.output().c_str());
        return 1;
      }
      std::printf(
          "round %d %s: login drawn %.2f s, RSS %.1f MB, CPU idle %.1f %% of one core, exit %.2f s (status %d)\n",
          round, client ? "client" : "bare  ", f.start, f.rss, f.cpu, f.exit, f.status);
      // What the bare program could not load is a fault of the comparison: shown.
      const std::string out = child.output();
      for (size_t at = out.find("not loaded"); !client && at != std::string::npos; at = out.find("not loaded", at + 1))
        std::printf("  bare: %s\n",
                    out.substr(out.rfind('\n', at) + 1, out.find('\n', at) - out.rfind('\n', at) - 1).c_str());
      std::fflush(stdout);
      (client ? clients : bares).push_back(f);
    }
  }

  auto pick = [](const std::vector<Figures>& v, double Figures::*m) {
    std::vector<double> values;
    for (const Figures& f : v) values.push_back(f.*m);
    return median(values);
  };
  const Row rows[] = {
      {"start to login", "s", pick(clients, &Figures::start), pick(bares, &Figures::start), 1.5},
      {"RSS at login", "MB", pick(clients, &Figures::rss), pick(bares, &Figures::rss), 1.5},
      {"CPU idle at login", "% of one core", pick(clients, &Figures::cpu), pick(bares, &Figures::cpu), 1.5},
  };
  int missed = 0;
  for (const Row& r : rows) {
    const double ratio = r.bare > 0 ? r.client / r.bare : 1e9;
    const bool ok = ratio <= r.goal;
    missed += !ok;
    std::printf("%s: client %.2f %s, bare OGRE + CEGUI %.2f %s (medians of %d runs each)\n", r.name, r.client, r.unit,
                r.bare, r.unit, rounds);
    std::printf("ratio client %s / bare = %.2f (goal <= %.2f) %s\n", r.name, ratio, r.goal, ok ? "ok" : "OVER");
  }
  const double exitClient = pick(clients, &Figures::exit), exitBare = pick(bares, &Figures::exit);
  const double exitGoal = 2.0;
  const bool exitOk = exitClient <= exitGoal;
  missed += !exitOk;
  std::printf("exit after SIGTERM: client %.2f s (runs end with SIGKILL after %d s), bare OGRE + CEGUI %.2f s\n",
              exitClient, kExitLimit, exitBare);
  std::printf("rate client exit after SIGTERM = %.2f s (goal <= %.2f) %s\n", exitClient, exitGoal,
              exitOk ? "ok" : "OVER");
  world.child().end();
  return missed ? 1 : 0;
}
