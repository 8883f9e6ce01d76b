// Parking things and resuming each with a posted 64-byte result through the
// logic thread, beside a plain mutex-and-condition-variable hand-off of the
// same bytes between two threads.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "MedianRatio.h"
#include "roomlink/app/LogicThread.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"

namespace {

constexpr int kThings = 10000;
constexpr int kFirstId = 100;  // ids that need no link

// The step handler lives on the list itself, so a step stored as a base-class member pointer can
// reach these counters once this object is the installed thing list.
struct BenchList : ac::CThingList {
  std::atomic<int> resumed{0};
  std::mutex mutex;
  std::condition_variable cv;
  void onResult(ac::CStepParams*) {
    uint8_t bytes[64];
    resultData()->readBytes(bytes, sizeof bytes);
    benchmark::DoNotOptimize(bytes);
    // The atomic increment returns the new value, so exactly one call per round sees 10000 and
    // wakes the bench thread.
    if (++resumed == kThings) {
      // The count changes outside the mutex, so taking it here keeps the notify from falling
      // between the waiter's test of the count and its sleep, which would hang the round.
      std::lock_guard<std::mutex> lock(mutex);
      cv.notify_all();
    }
  }
};

void BM_ParkAndResume(benchmark::State& state) {
  BenchList list;
  ac::CLogicThread& thread = ac::CLogicThread::instance();
  thread.setThingList(&list);
  thread.start();
  const uint8_t bytes[64] = {1, 2, 3};
  for (auto _ : state) {
    state.PauseTiming();
    // Must be zero before the first post, or the wait below would end on the previous round's
    // count.
    list.resumed = 0;
    for (int i = 0; i < kThings; ++i) {
      ac::CThingsAdd* thing = ac::CThingsAdd::create();
      // Each thing waits on its own id, 100 to 10099, matching the ids posted below.
      thing->pushWaitStep(nullptr, false, static_cast<ac::StepFn>(&BenchList::onResult), kFirstId + i);
      ac::CThingsAdd::submit(thing);
    }
    state.ResumeTiming();
    for (int i = 0; i < kThings; ++i)
      ac::CThingQueue::instance().postNetResult(bytes, sizeof bytes, kFirstId + i, nullptr);
    std::unique_lock<std::mutex> lock(list.mutex);
    list.cv.wait(lock, [&] { return list.resumed == kThings; });
  }
  // The list is a local, so the thread is stopped and the pointer cleared before it goes out of
  // scope.
  thread.stop();
  thread.setThingList(nullptr);
  state.SetItemsProcessed(state.iterations() * kThings);
}
// Wall time, because the resuming happens on another thread whose CPU time the bench thread's
// clock would miss.
BENCHMARK(BM_ParkAndResume)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainHandOff(benchmark::State& state) {
  // Starting and joining the consumer is inside the timed part of each round.
  for (auto _ : state) {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::vector<uint8_t>> queue;
    std::thread consumer([&] {
      for (int n = 0; n < kThings; ++n) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers spurious wake-ups and items queued before the consumer began
        // waiting.
        cv.wait(lock, [&] { return !queue.empty(); });
        std::vector<uint8_t> bytes = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        benchmark::DoNotOptimize(bytes.data());
      }
    });
    const std::vector<uint8_t> bytes(64, 1);
    for (int i = 0; i < kThings; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(bytes);
      }
      cv.notify_one();
    }
    consumer.join();
  }
  state.SetItemsProcessed(state.iterations() * kThings);
}
BENCHMARK(BM_PlainHandOff)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunAndCompare(argc, argv,
                                   {{"BM_ParkAndResume/real_time_median", "BM_PlainHandOff/real_time_median", 4.5}});
}
