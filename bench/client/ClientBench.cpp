// The client as a whole beside a bare OGRE + CEGUI program: the staged lumora against
// the local world on a virtual display, from start to its login window drawn, logged in
// as a person would, into the first lobby and into a practice room of its own (the
// world's answer to each screen drawn), its RSS and idle CPU share at the login window,
// in the lobby and in the room, and SIGTERM to its exit; the bare program (this program
// started again with --bare) shows the same screens' layouts with the same resources at
// the same frame limit on a display of its own (each next screen on a signal) and is
// measured the same way. The bare room has no 3D stage behind its windows. Rounds alternate which side goes first;
// medians are compared. Usage: client_bench [--rounds=N] [--displays=A,B]   (displays 53 and 54 by default)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BareLogin.h"
#include "LayoutPlace.h"
#include "ProcessFigures.h"
#include "WorldRun.h"
#include "XScreen.h"
#include "support/TempDir.h"

namespace {

using clientbench::cpuSeconds;
using clientbench::residentMb;
using Clock = std::chrono::steady_clock;

const int kSettleMs = 1000, kIdleSeconds = 5, kStartLimit = 180, kExitLimit = 30;

// A share of a part of the screen lit: the part's window drawn.
bool drawn(worldrun::XScreen& screen, const worldrun::Rect& r) {
  worldrun::Picture p;
  return screen.grab(p) && p.litShare(int(r.left), int(r.top), int(r.right), int(r.bottom)) > 0.02;
}

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Waits until `done`, polling every 10 ms; false after `limit` seconds.
bool waitFor(const std::function<bool()>& done, double limit) {
  const auto from = Clock::now();
  while (!done()) {
    if (seconds(from) > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

struct Figures {
  double start = -1, rss = -1, cpu = -1;
  double lobby = -1, lobbyRss = -1, lobbyCpu = -1;
  double room = -1, roomRss = -1, roomCpu = -1;
  double exit = -1;
  int status = -1;  // the exit status, 128 + signal after a signal
};

// The CPU share of one core over the idle seconds after a settling second, then RSS.
bool idleFigures(pid_t pid, double& cpu, double& rss) {
  std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
  const double cpu0 = cpuSeconds(pid);
  const auto idle = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  const double cpu1 = cpuSeconds(pid);
  cpu = 100.0 * (cpu1 - cpu0) / seconds(idle);
  rss = residentMb(pid);
  return cpu0 >= 0 && cpu1 >= 0 && rss > 0;
}

// Where the screens' windows lie in the 1024x768 main window.
struct Places {
  explicit Places(const std::string& layouts)
      : login(worldrun::layoutRect(layouts + "FormLoginPanel.layout", "FormLoginPanel", 1024, 768)),
        edit1(worldrun::layoutRect(layouts + "FormLoginPanel.layout", "FormLoginPanel/Edit1", 1024, 768)),
        edit2(worldrun::layoutRect(layouts + "FormLoginPanel.layout", "FormLoginPanel/Edit2", 1024, 768)),
        ok(worldrun::layoutRect(layouts + "FormLoginPanel.layout", "FormLoginPanel/ButtonOK", 1024, 768)),
        lobbyRow(worldrun::layoutRect(layouts + "FormLobbylistPanel.layout", "FormLobbylistPanel/ListCtrl/Item1", 1024,
                                      768)),
        lobbyOk(worldrun::layoutRect(layouts + "FormLobbylistPanel.layout", "FormLobbylistPanel/ButtonOK", 1024, 768)),
        lobby(worldrun::layoutRect(layouts + "FormLobbyControlPanel.layout", "FormLobbyControlPanel", 1024, 768)),
        practiceTab(
            worldrun::layoutRect(layouts + "FormLobbyControlPanel.layout", "FormLobbyControlPanel/Button2", 1024, 768)),
        create(worldrun::layoutRect(layouts + "FormGreenRoomlistPanel.layout",
                                    "FormGreenRoomlistPanel/GreenRoomlistCtrl/Button5", 1024, 768)),
        createOk(worldrun::layoutRect(layouts + "FormCreateGreenRoomPanel.layout", "FormCreateGreenRoomPanel/ButtonOK",
                                      1024, 768)),
        room(worldrun::layoutRect(layouts + "FormRoomControlPanel.layout", "FormRoomControlPanel", 1024, 768)) {}
  bool ok_() const {
    for (const worldrun::Rect* r :
         {&login, &edit1, &edit2, &ok, &lobbyRow, &lobbyOk, &lobby, &practiceTab, &create, &createOk, &room})
      if (r->empty()) return false;
    return true;
  }
  worldrun::Rect login, edit1, edit2, ok, lobbyRow, lobbyOk, lobby, practiceTab, create, createOk, room;
};

// The client from its login window into the first lobby as a person would; `answer` is
// when the world's log shows the lobby login, `lobbyDrawn` seconds after it.
bool clientToLobby(worldrun::Child& child, worldrun::XScreen& screen, const Places& at, worldrun::World& world,
                   const std::string& password, double& lobbyDrawn) {
  const std::string who = "singer1 (1001) logged in";
  const size_t auths = count(world.log(), "auth from 127.0.0.1: " + who);
  const size_t lobbies = count(world.log(), "lobby 1: " + who);
  // The first pointer event in the window only brings the pointer in.
  screen.click(100, 700);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  screen.click(at.edit1.centreX(), at.edit1.centreY());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screen.type("singer1");
  screen.click(at.edit2.centreX(), at.edit2.centreY());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screen.type(password);
  screen.click(at.ok.centreX(), at.ok.centreY());
  if (!waitFor([&] { return count(world.log(), "auth from 127.0.0.1: " + who) > auths; }, 60)) return false;
  if (!waitFor([&] { return worldrun::contains(child.output(), "CStateLobbyList - entry()"); }, 60)) return false;
  // The lobby rows arrive after the list's entry.
  if (!waitFor([&] { return drawn(screen, at.lobbyRow); }, 30)) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  screen.click(at.lobbyRow.centreX(), at.lobbyRow.centreY());
  screen.click(at.lobbyOk.centreX(), at.lobbyOk.centreY());
  if (!waitFor([&] { return count(world.log(), "lobby 1: " + who) > lobbies; }, 60)) return false;
  const auto answer = Clock::now();
  if (!waitFor([&] { return worldrun::contains(child.output(), "CStateLobby - entry()") && drawn(screen, at.lobby); },
               60))
    return false;
  lobbyDrawn = seconds(answer);
  return true;
}

// The bare program's lobby: from the signal to its lobby drawn.
bool bareToLobby(worldrun::Child& child, worldrun::XScreen& screen, const Places& at, double& lobbyDrawn) {
  const auto asked = Clock::now();
  kill(child.pid(), SIGUSR1);
  if (!waitFor(
          [&] { return worldrun::contains(child.output(), "bare: lobby layouts shown") && drawn(screen, at.lobby); },
          60))
    return false;
  lobbyDrawn = seconds(asked);
  return true;
}

// The room's part of the screen drawn anew: lit and changed from the lobby's picture.
bool roomDrawn(worldrun::XScreen& screen, const worldrun::Rect& r, const worldrun::Picture& lobby) {
  worldrun::Picture p;
  return screen.grab(p) && p.litShare(int(r.left), int(r.top), int(r.right), int(r.bottom)) > 0.02 &&
         p.changedShare(lobby, int(r.left), int(r.top), int(r.right), int(r.bottom)) > 0.03;
}

// The client from the lobby into a practice room of its own; `roomDrawn` seconds from
// the world's log showing the entry to the room drawn.
bool clientToRoom(worldrun::Child& child, worldrun::XScreen& screen, const Places& at, worldrun::World& world,
                  double& drawnAfter) {
  const std::regex entered(R"(room [0-9]+: 1001 entered)");
  auto entries = [&] {
    const std::string log = world.log();
    return size_t(std::distance(std::sregex_iterator(log.begin(), log.end(), entered), std::sregex_iterator()));
  };
  const size_t before = entries();
  // The practice rooms' list, once the lobby takes clicks: its create button shows.
  if (!waitFor(
          [&] {
            screen.click(at.practiceTab.centreX(), at.practiceTab.centreY());
            std::this_thread::sleep_for(std::chrono::seconds(1));
            worldrun::Picture p;
            return screen.grab(p) && p.litShare(int(at.create.left), int(at.create.top), int(at.create.right),
                                                int(at.create.bottom)) > 0.1;
          },
          60)) {
    std::fprintf(stderr, "client_bench: the practice rooms' create button did not show\n");
    return false;
  }
  worldrun::Picture lobby;
  if (!screen.grab(lobby)) return false;
  screen.click(at.create.centreX(), at.create.centreY());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  screen.click(at.createOk.centreX(), at.createOk.centreY());
  if (!waitFor([&] { return entries() > before; }, 60)) {
    std::fprintf(stderr, "client_bench: the world did not let the client into a room\n");
    return false;
  }
  const auto answer = Clock::now();
  if (!waitFor(
          [&] {
            return worldrun::contains(child.output(), "CStateStageIdle - entry()") && roomDrawn(screen, at.room, lobby);
          },
          90))
    return false;
  drawnAfter = seconds(answer);
  return true;
}

// The bare program's room: from the signal to its room drawn.
bool bareToRoom(worldrun::Child& child, worldrun::XScreen& screen, const Places& at, double& drawnAfter) {
  worldrun::Picture lobby;
  if (!screen.grab(lobby)) return false;
  const auto asked = Clock::now();
  kill(child.pid(), SIGUSR1);
  if (!waitFor(
          [&] {
            return worldrun::contains(child.output(), "bare: room layouts shown") && roomDrawn(screen, at.room, lobby);
          },
          60))
    return false;
  drawnAfter = seconds(asked);
  return true;
}

// One side's run on `display`: started, waited for until its login is drawn (and, for
// the client, its login state entered), measured there, taken into the lobby and
// measured there, then ended with SIGTERM.
bool measure(worldrun::Child& child, const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& out, const std::string& display, const char* readyLine, const Places& at,
             const std::function<bool(worldrun::XScreen&, double&)>& toLobby,
             const std::function<bool(worldrun::XScreen&, double&)>& toRoom, Figures& f) {
  const auto started = Clock::now();
  if (!child.start(args, env, out)) return false;
  worldrun::XScreen screen(display);
  if (!screen.isOpen()) return false;
  if (!waitFor(
          [&] {
            return !child.running() || (worldrun::contains(child.output(), readyLine) && drawn(screen, at.login));
          },
          kStartLimit) ||
      !child.running())
    return false;
  f.start = seconds(started);
  // CLIENT_BENCH_SHOTS=FOLDER keeps the screens seen as each is drawn, and after its idle
  // seconds.
  const char* shots = std::getenv("CLIENT_BENCH_SHOTS");
  auto keep = [&](const char* screenName) {
    worldrun::Picture p;
    if (shots && *shots && screen.grab(p))
      p.save(std::string(shots) + "/" + display.substr(1) + "-" + screenName + ".ppm");
  };
  keep("login");
  const pid_t pid = child.pid();
  // CLIENT_BENCH_SMAPS=FOLDER keeps the memory maps where RSS is read, for a look at
  // where the memory goes.
  const char* maps = std::getenv("CLIENT_BENCH_SMAPS");
  auto keepMaps = [&](const char* screenName) {
    if (maps && *maps)
      std::system(("cp /proc/" + std::to_string(pid) + "/smaps '" + maps + "/" + display.substr(1) + "-" + screenName +
                   ".smaps'")
                      .c_str());
  };
  if (!idleFigures(pid, f.cpu, f.rss)) return false;
  keepMaps("login");
  if (!toLobby(screen, f.lobby)) return false;
  keep("lobby");
  if (!idleFigures(pid, f.lobbyCpu, f.lobbyRss)) return false;
  keep("lobby-idle");
  keepMaps("lobby");
  if (!toRoom(screen, f.room)) {
    keep("room-not-seen");
    return false;
  }
  keep("room");
  if (!idleFigures(pid, f.roomCpu, f.roomRss)) return false;
  keep("room-idle");
  keepMaps("room");
  const auto killed = Clock::now();
  kill(pid, SIGTERM);
  while (child.running() && seconds(killed) < kExitLimit) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  f.exit = seconds(killed);
  f.status = child.end(1);
  // CLIENT_BENCH_LOGS=FOLDER keeps each run's output there.
  const char* logs = std::getenv("CLIENT_BENCH_LOGS");
  if (logs && *logs) {
    const std::string text = child.output();
    if (FILE* file = std::fopen(
            (std::string(logs) + "/" + display.substr(1) + "-" + std::to_string(pid) + ".txt").c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), file);
      std::fclose(file);
    }
  }
  return true;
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

  const Places at(std::string(LUMORA_STAGE) + "/media/engine/gui/layouts/");
  const std::string password = world.seededPasswords()["singer1"];
  if (!at.ok_() || password.empty()) {
    std::fprintf(stderr, "client_bench: the login and lobby layouts or the seeded account are missing\n");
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
        std::vector<std::string> env = {"DISPLAY=" + clientX.name(), "VELA_NULL_AUDIO=1",
                                        "LUMORA_USER_DATA=" + dir.file(tag + "-userdata")};
        // CLIENT_BENCH_CLIENT_ENV="K=V ..." adds to the client's environment alone (a heap
        // profiler's preload, say).
        if (const char* extra = std::getenv("CLIENT_BENCH_CLIENT_ENV"))
          for (std::istringstream words(extra); words;) {
            std::string word;
            if (words >> word && word.find('=') != std::string::npos) env.push_back(word);
          }
        ok = measure(
            child, {dir.file("stage/bin/release/lumora"), "-console"}, env, dir.file(tag + ".txt"), clientX.name(),
            "CStateLogin - entry()", at,
            [&](worldrun::XScreen& screen, double& lobby) {
              return clientToLobby(child, screen, at, world, password, lobby);
            },
            [&](worldrun::XScreen& screen, double& room) { return clientToRoom(child, screen, at, world, room); }, f);
      } else {
        const std::string logs = dir.file(tag + "-logs");
        std::system(("mkdir -p '" + logs + "'").c_str());
        ok = measure(
            child, {selfPath(), "--bare=" + dir.file("stage"), "--bare-logs=" + logs}, {"DISPLAY=" + bareX.name()},
            dir.file(tag + ".txt"), bareX.name(), "bare: login layouts shown", at,
            [&](worldrun::XScreen& screen, double& lobby) { return bareToLobby(child, screen, at, lobby); },
            [&](worldrun::XScreen& screen, double& room) { return bareToRoom(child, screen, at, room); }, f);
      }
      if (!ok) {
        std::fprintf(stderr,
                     "client_bench: the %s did not reach its login window, its lobby or its room (round %d)\n%s\n",
                     client ? "client" : "bare program", round, child.output().c_str());
        return 1;
      }
      // The program's output is kept with the screens, for a look at where the time goes.
      if (const char* shots = std::getenv("CLIENT_BENCH_SHOTS"); shots && *shots)
        std::system(("cp '" + dir.file(tag + ".txt") + "' '" + shots + "/'").c_str());
      std::printf(
          "round %d %s: login drawn %.2f s, RSS %.1f MB, CPU idle %.1f %% of one core; lobby drawn %.2f s after the %s,"
          " RSS %.1f MB, CPU idle %.1f %%; room drawn %.2f s after it, RSS %.1f MB, CPU idle %.1f %%; exit %.2f s"
          " (status %d)\n",
          round, client ? "client" : "bare  ", f.start, f.rss, f.cpu, f.lobby, client ? "world's answer" : "signal",
          f.lobbyRss, f.lobbyCpu, f.room, f.roomRss, f.roomCpu, f.exit, f.status);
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
      {"lobby drawn", "s", pick(clients, &Figures::lobby), pick(bares, &Figures::lobby), 1.5},
      {"RSS in lobby", "MB", pick(clients, &Figures::lobbyRss), pick(bares, &Figures::lobbyRss), 1.5},
      {"CPU idle in lobby", "% of one core", pick(clients, &Figures::lobbyCpu), pick(bares, &Figures::lobbyCpu), 1.5},
      {"room drawn", "s", pick(clients, &Figures::room), pick(bares, &Figures::room), 1.5},
      {"RSS in room", "MB", pick(clients, &Figures::roomRss), pick(bares, &Figures::roomRss), 1.5},
      {"CPU idle in room", "% of one core", pick(clients, &Figures::roomCpu), pick(bares, &Figures::roomCpu), 1.5},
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
  const double lobbyClient = pick(clients, &Figures::lobby), lobbyGoal = 1.0;
  const bool lobbyOk = lobbyClient <= lobbyGoal;
  missed += !lobbyOk;
  std::printf("rate client lobby drawn after the world's answer = %.2f s (goal <= %.2f) %s\n", lobbyClient, lobbyGoal,
              lobbyOk ? "ok" : "OVER");
  const double roomClient = pick(clients, &Figures::room), roomRss = pick(clients, &Figures::roomRss);
  const bool roomOk = roomClient <= lobbyGoal, roomRssOk = roomRss <= 300.0;
  missed += !roomOk + !roomRssOk;
  std::printf("rate client room drawn after the world's answer = %.2f s (goal <= %.2f) %s\n", roomClient, lobbyGoal,
              roomOk ? "ok" : "OVER");
  std::printf("rate client RSS in room = %.1f MB (goal <= 300.0) %s\n", roomRss, roomRssOk ? "ok" : "OVER");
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
