// Polling cost: getTaskState on a manager of 1000 entries while three transfers run,
// beside a look-up in a mutex-guarded std::map of the same records.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MedianRatio.h"
#include "fetch/HttpDownloader.h"
#include "http/ScriptedHttpPeer.h"
#include "support/TempDir.h"

namespace {

constexpr int kEntries = 1000;

// Owns the server, the folder and the manager that the polling benchmark shares. The destructor
// body runs before the members are destroyed, so the manager goes while the peer and the folder
// still exist.
struct Busy {
  testsupport::TempDir dir{"vela_fetch_bench"};
  peer::ScriptedHttpPeer peer;
  HttpDownloader::IManager* manager = HttpDownloader::createDownloadMgr();
  std::vector<std::string> urls;
  std::string folder;

  Busy() {
    if (!dir.ok()) std::abort();
    folder = dir.path();
    peer::HttpReply slow;
    // 64 MiB in chunks of 16 KiB makes 4096 chunks per transfer, and at 2 ms a chunk that lasts
    // about 8 s.
    slow.body.assign(64 * 1024 * 1024, 'b');
    slow.chunk = 16384;
    slow.paceMs = 2;  // keeps the three transfers running through the measurement
    peer.script("/run", slow);
    manager->setMaxTasks(3);
    for (int i = 0; i < kEntries; ++i) {
      // The query number gives each entry its own URL, the key its state is asked for by.
      urls.push_back(peer.url("/run?n=" + std::to_string(i)));
      manager->addTask(urls.back(), folder + "/f" + std::to_string(i), "");
    }
    // Measure only once all three transfers are reading (bounded wait).
    for (int turn = 0; turn < 500; ++turn) {
      // Counts how many of the first three entries have received bytes. At 10 ms a turn, 500 turns
      // wait about 5 s at most.
      int reading = 0;
      for (int i = 0; i < 3; ++i) {
        HttpDownloader::_tTaskState s;
        manager->getTaskState(urls[i], s);
        reading += s.state == HttpDownloader::TS_DOWNLOADING && s.bytesDone > 0;
      }
      if (reading == 3) break;
      ::usleep(10000);
    }
  }
  ~Busy() { HttpDownloader::destroyDownloadMgr(manager); }
};

void BM_GetTaskState(benchmark::State& state) {
  // Static because the library calls this function several times while it settles the iteration
  // count; the 1000 entries are set up on the first call only.
  static Busy busy;
  HttpDownloader::_tTaskState s;
  size_t i = 0;
  for (auto _ : state) {
    busy.manager->getTaskState(busy.urls[i++ % kEntries], s);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_GetTaskState);

void BM_MutexMapLookup(benchmark::State& state) {
  std::mutex lock;
  std::map<std::string, HttpDownloader::_tTaskState> table;
  std::vector<std::string> urls;
  for (int i = 0; i < kEntries; ++i) {
    urls.push_back("http://127.0.0.1:40000/run?n=" + std::to_string(i));
    // The records stay at their default values; the look-up cost comes from comparing long URLs
    // that differ only near the end.
    table[urls.back()] = HttpDownloader::_tTaskState();
  }
  HttpDownloader::_tTaskState s;
  size_t i = 0;
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> hold(lock);
      const auto it = table.find(urls[i++ % kEntries]);
      // The record is copied while the lock is held, so the time covers lock, search and copy.
      if (it != table.end()) s = it->second;
    }
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_MutexMapLookup);

}  // namespace

int main(int argc, char** argv) {
  // The library adds "_median" to the registered name when it runs repetitions, so these strings
  // must follow any renaming of the functions.
  return benchratio::RunAndCompare(argc, argv, {{"BM_GetTaskState_median", "BM_MutexMapLookup_median", 2.0}});
}
