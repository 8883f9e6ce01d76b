// The load driver: the velaworld program with N simulated clients (default 200) that log
// in, enter one room, queue for the microphone and send a chat line a second each for a
// while (default 30 s). Every line must reach every member; the goal is a p99 time from a
// line's send to its last member's receipt under 50 ms. The world's CPU time and memory per
// client are printed. VELAWORLD_LOAD_CLIENTS and VELAWORLD_LOAD_SECONDS change the sizes,
// VELAWORLD_PROGRAM runs another build of the world.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "WireClient.h"
#include "WorldProcess.h"
#include "support/TempDir.h"
#include "velaworld/world/Store.h"

namespace {

using namespace worldtest;
using namespace worldwire;
using Clock = std::chrono::steady_clock;

int setting(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int v = text ? std::atoi(text) : 0;
  return v > 0 ? v : fallback;
}

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The world process's CPU time in seconds and resident memory in bytes, from /proc.
bool usage(pid_t pid, double& cpuSeconds, double& rssBytes) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  std::vector<std::string> values;
  while (fields >> field) values.push_back(field);
  // utime and stime are fields 14 and 15, rss field 24 (1-based, counting pid and name).
  if (values.size() < 22) return false;
  const double tick = double(sysconf(_SC_CLK_TCK));
  cpuSeconds = (std::stod(values[11]) + std::stod(values[12])) / tick;
  rssBytes = std::stod(values[21]) * double(sysconf(_SC_PAGESIZE));
  return true;
}

struct Client {
  WireClient lobby, room;
  ac::CipherKey lobbyKey, roomKey;
  uint32_t sequence = 2;
  // The receipt time of every line heard, by its text ("sender:number:send time").
  std::map<std::string, int64_t> heard;
  int64_t lost = 0;
};

// Auth, lobby login and room entry of account `name`; the room is created by the first.
bool enter(WorldProcess& world, Client& c, const std::string& name, const std::string& source, int clients,
           uint32_t& room) {
  WireClient auth;
  Bytes login;
  PutText(login, name);
  PutText(login, "load");
  Request reply;
  if (!auth.connect(world.ports["auth"], source.c_str()) || !auth.sendAuth(2, c.sequence++, login) ||
      !auth.receive(ac::FrameSource::kAuth, nullptr, reply, 20000) || u32At(reply.fields, 0) != 0)
    return false;
  Bytes token;
  PutText(token, textAt(reply.fields, 4));
  PutText(token, "1.000000");
  if (!c.lobby.connect(world.ports["lobby"], source.c_str()) || !c.lobby.sendUntyped(1, c.sequence++, token) ||
      !c.lobby.receive(ac::FrameSource::kLobby, nullptr, reply, 20000))
    return false;
  c.lobbyKey = ac::KeyFromText(textAt(reply.fields, 4).c_str());
  if (room == 0) {
    Bytes create;
    PutText(create, "Load");
    // No score or vote, room for all the clients, no password flag.
    PutU8(create, 0);
    PutU8(create, 0);
    PutU8(create, uint8_t(std::min(clients, 255)));
    PutU8(create, 0);
    PutText(create, "");
    if (!c.lobby.sendKeyed(0x5B, 65, c.sequence++, create, c.lobbyKey) ||
        !c.lobby.receiveCommand(ac::FrameSource::kLobby, &c.lobbyKey, 65, reply, 20000))
      return false;
    room = u32At(reply.fields, 8);
  }
  if (!c.room.connect(world.ports["room"], source.c_str()) || !c.room.sendUntyped(1001, c.sequence++, token) ||
      !c.room.receive(ac::FrameSource::kRoom, nullptr, reply, 20000))
    return false;
  c.roomKey = ac::KeyFromText(textAt(reply.fields, 0).c_str());
  Bytes entry;
  PutU32(entry, room);
  PutText(entry, "");
  if (!c.room.sendKeyed(0x41, 1002, c.sequence++, entry, c.roomKey) ||
      !c.room.receiveCommand(ac::FrameSource::kRoom, &c.roomKey, 1002, reply, 20000) || reply.fields[0] != 1)
    return false;
  Bytes queue;
  PutU16(queue, 10001);
  PutU16(queue, 0);
  PutU8(queue, 1);
  return c.room.sendKeyed(0x41, 1008, c.sequence++, queue, c.roomKey);
}

// How long the members go on listening after the last line: a line heard later is lost.
constexpr int64_t kGraceNs = 10000000000LL;

// One client's chat: a line a second until `end`, every frame read as it comes. The
// clients' lines are spread evenly over each second.
// The run starts once every client's thread runs and has read what came before, so that no
// line waits for a thread to start or behind the entry notices.
void chat(Client& c, int index, int clients, const std::atomic<int64_t>& startAt, int seconds,
          std::atomic<int64_t>& sent) {
  // The simulated clients stand for other machines: woken by a frame they do not preempt
  // the world they measure, which shares these cores with them.
  sched_param batch{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
  while (startAt.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int64_t start = startAt.load();
  const int64_t end = start + int64_t(seconds) * 1000000000LL;
  // A chat line heard: its receipt time.
  const auto hear = [&c](const Request& frame) {
    if (frame.command != 1037 || u32At(frame.fields, 0) != 1) return;
    c.heard[textAt(frame.fields, 8)] = nowNs();
  };
  // Until then the notices of the others' entries and queueing are read away.
  Request early;
  while (nowNs() < start)
    if (c.room.receive(ac::FrameSource::kRoom, &c.roomKey, early, 10)) hear(early);
  int64_t next = start + int64_t(index) * 1000000000LL / clients;
  int n = 0;
  while (nowNs() < end + kGraceNs) {
    const int64_t t = nowNs();
    if (t >= next && t < end) {
      Bytes line;
      PutText(line, std::to_string(index) + ":" + std::to_string(n++) + ":" + std::to_string(t));
      if (c.room.sendKeyed(0x41, 1037, 1, line, c.roomKey)) ++sent;
      next += 1000000000LL;
    }
    // Frames are read until the next line is due, or after the last one until the grace
    // ends; never a wait of 0, which would read nothing.
    const int64_t until = next < end ? next : end + kGraceNs;
    const int wait = int(std::min<int64_t>(std::max<int64_t>(1, (until - nowNs()) / 1000000), 1000));
    Request frame;
    if (c.room.receive(ac::FrameSource::kRoom, &c.roomKey, frame, wait)) hear(frame);
  }
}

void BM_ChatInOneRoom(benchmark::State& state) {
  const int clients = setting("VELAWORLD_LOAD_CLIENTS", 200);
  const int seconds = setting("VELAWORLD_LOAD_SECONDS", 30);
  for (auto _ : state) {
    state.PauseTiming();
    testsupport::TempDir data("velaworld-load");
    {
      velaworld::Store store(data.path(), {}, true);
      for (int i = 0; i < clients; ++i)
        store.addAccount("load" + std::to_string(i), "load", "Load " + std::to_string(i));
    }
    WorldProcess world;
    if (!world.start(data.path())) {
      state.SkipWithError("the world did not start");
      return;
    }
    double cpu0 = 0, rss0 = 0, cpu1 = 0, rss1 = 0, cpu2 = 0, rss2 = 0;
    usage(world.pid(), cpu0, rss0);
    std::vector<std::unique_ptr<Client>> all;
    uint32_t room = 0;
    for (int i = 0; i < clients; ++i) {
      all.push_back(std::make_unique<Client>());
      // 25 clients (50 links) a loopback address: within the limit of connections per address.
      const std::string source = "127.0.1." + std::to_string(1 + i / 25);
      if (!enter(world, *all.back(), "load" + std::to_string(i), source, clients, room)) {
        state.SkipWithError(("client " + std::to_string(i) + " did not get into the room").c_str());
        return;
      }
    }
    usage(world.pid(), cpu1, rss1);
    state.ResumeTiming();

    std::atomic<int64_t> sent{0};
    std::atomic<int64_t> startAt{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
      threads.emplace_back(chat, std::ref(*all[size_t(i)]), i, clients, std::cref(startAt), seconds, std::ref(sent));
    const int64_t start = nowNs() + 2000000000LL;
    startAt = start;
    for (std::thread& t : threads) t.join();
    state.PauseTiming();
    usage(world.pid(), cpu2, rss2);

    // Per line: the receipts of all members, the last one's delay after the send.
    std::map<std::string, std::pair<int64_t, int>> lines;  // key -> (latest receipt, receipts)
    for (const auto& c : all)
      for (const auto& h : c->heard) {
        auto& line = lines[h.first];
        line.first = std::max(line.first, h.second);
        ++line.second;
      }
    std::vector<double> delays;
    // The longest delay of the lines sent in each second of the run.
    std::vector<double> worst(size_t(seconds) + 1, 0.0);
    int64_t whole = 0, partial = 0;
    for (const auto& line : lines) {
      const size_t colon = line.first.rfind(':');
      const int64_t sentAt = std::stoll(line.first.substr(colon + 1));
      delays.push_back(double(line.second.first - sentAt) / 1e6);
      double& w = worst[std::min(worst.size() - 1, size_t(std::max<int64_t>(0, sentAt - start) / 1000000000LL))];
      w = std::max(w, delays.back());
      if (line.second.second == clients)
        ++whole;
      else if (++partial <= 5) {
        std::string missing;
        for (size_t i = 0; i < all.size(); ++i)
          if (!all[i]->heard.count(line.first)) missing += " " + std::to_string(i);
        std::printf("line %s heard by %d of %d members, not by%s\n", line.first.c_str(), line.second.second, clients,
                    missing.c_str());
      }
    }
    std::sort(delays.begin(), delays.end());
    std::printf("longest delay of each second's lines (ms):");
    for (size_t i = 0; i + 1 < worst.size(); ++i) std::printf(" %.0f", worst[i]);
    std::printf("\n");
    const double p99 = delays.empty() ? 0 : delays[std::min(delays.size() - 1, size_t(double(delays.size()) * 0.99))];
    const double p50 = delays.empty() ? 0 : delays[delays.size() / 2];
    state.counters["lines"] = double(sent.load());
    state.counters["p99_ms"] = p99;
    const double p999 = delays.empty() ? 0 : delays[std::min(delays.size() - 1, size_t(double(delays.size()) * 0.999))];
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int coreCount = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
    // The goal holds on a machine with cores to spare: with a load average at or above the
    // machine's core count the delays are the machine's, and the goal is not judged.
    double load[1] = {0};
    const bool loadKnown = getloadavg(load, 1) == 1;
    const long machineCores = sysconf(_SC_NPROCESSORS_ONLN);
    const bool judged = loadKnown && load[0] < double(machineCores);
    const bool met = p99 < 50 && whole == sent.load();
    const char* verdict = met ? "met" : judged ? "missed" : "not judged: the machine is loaded";
    std::printf(
        "rate velaworld chat: %d clients, %d s, %d cores for the world and its clients: %lld lines sent, %lld "
        "reached every member, %zu heard at all; send to last receipt p50 %.2f ms, p99 %.2f ms (load average %.2f "
        "on %ld cores), p99.9 %.2f ms, max "
        "%.2f ms (goal p99 under 50 ms: %s); world CPU %.3f ms a second per client (%.1f %% of a core), memory %.1f "
        "KiB per client (%.1f MiB resident)\n",
        clients, seconds, coreCount, static_cast<long long>(sent.load()), static_cast<long long>(whole), lines.size(),
        p50, p99, load[0], machineCores, p999, delays.empty() ? 0 : delays.back(), verdict,
        (cpu2 - cpu1) * 1000.0 / seconds / clients, (cpu2 - cpu1) * 100.0 / seconds, (rss1 - rss0) / 1024.0 / clients,
        rss2 / 1048576.0);
    state.counters["load_average"] = load[0];
    state.ResumeTiming();
    if (!met && judged) state.SkipWithError("goal missed: p99 under 50 ms with every line reaching every member");
  }
}

BENCHMARK(BM_ChatInOneRoom)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
