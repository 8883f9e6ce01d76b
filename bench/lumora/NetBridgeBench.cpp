// The network bridge's queue: 100 000 listener calls, each with a text and a record, posted
// and then dispatched into a state that does nothing, beside a mutex-guarded deque of
// the same values. Reports the ratio and the allocations per message once the pool is warm.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>

#include "MedianRatio.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/net/CNetMgr.h"

namespace {

// Compares the bridge's queue with a locked deque by posting 100000 messages and then draining
// them on the same thread. The global operator new is replaced to count into this atomic, and
// bridgeRound reads it between its phases to split the allocations into posting and dispatching.
// The bridge benchmarks install a client machine first, run one uncounted round to fill the pool,
// and clear the machine pointer before their locals go.
std::atomic<long> g_allocations{0};

}  // namespace

// Replaces the allocator of the whole program, so allocations from any thread or library that uses
// it are counted, and new[] ends up here too by default.
void* operator new(size_t size) {
  ++g_allocations;
  // malloc(0) may return null, which would be mistaken for running out of memory, so at least one
  // byte is requested.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc and must go back through free, in the sized
// form as well.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

const int kCalls = 100000;

struct IdleState : StateMachine::Link<IdleState, CStateGameNew> {};

// The bridge with its handlers registered and no plug-in loaded.
class BenchBridge : public Net::CNetMgr {
 public:
  BenchBridge() { _registerHandlers(); }
};

Net::_tNetFriendInfo sampleFriend() {
  Net::_tNetFriendInfo f;
  f.idx = 42;
  f.nick = "nick";
  f.roomName = "room";
  return f;
}

struct Allocations {
  long post = 0;
  long dispatch = 0;
};

// One round through the bridge; returns the allocations it made.
Allocations bridgeRound(BenchBridge& bridge, const Net::_tNetFriendInfo& f, const std::string& text) {
  Allocations made;
  const long before = g_allocations;
  for (int i = 0; i < kCalls; ++i) bridge.forwardAddFriend(f, text);
  // Splits the round: what was added since `before` belongs to posting, what follows to
  // dispatching.
  const long posted = g_allocations;
  bridge.processMsgQueue(0);
  made.post = posted - before;
  made.dispatch = g_allocations - posted;
  return made;
}

void dequeRound(std::deque<std::pair<Net::_tNetFriendInfo, std::string>>& queue, std::mutex& lock,
                const Net::_tNetFriendInfo& f, const std::string& text) {
  for (int i = 0; i < kCalls; ++i) {
    std::lock_guard<std::mutex> guard(lock);
    // The pair is built while the lock is held, so copying the record and the text counts as time
    // under the lock.
    queue.emplace_back(f, text);
  }
  for (;;) {
    std::pair<Net::_tNetFriendInfo, std::string> item;
    {
      std::lock_guard<std::mutex> guard(lock);
      // Checked under the same lock as the pop; the break also releases the guard.
      if (queue.empty()) break;
      item = std::move(queue.front());
      queue.pop_front();
    }
    benchmark::DoNotOptimize(item);
  }
}

void BM_BridgeQueue(benchmark::State& state) {
  // Declared before the bridge and so destroyed after it.
  ClientMachine::Machine machine(StateMachine::makeAlias<IdleState>());
  ClientMachine::set(&machine);
  BenchBridge bridge;
  const Net::_tNetFriendInfo f = sampleFriend();
  const std::string text = "a request to be friends";
  bridgeRound(bridge, f, text);  // warms the pool
  Allocations total;
  for (auto _ : state) {
    const Allocations made = bridgeRound(bridge, f, text);
    total.post += made.post;
    total.dispatch += made.dispatch;
  }
  // With 10 iterations this is 1000000 messages, so 50000 allocations would give 0.05 per message.
  const double messages = double(state.iterations() * kCalls);
  state.counters["allocs_per_msg"] = double(total.post + total.dispatch) / messages;
  state.counters["post_allocs_per_msg"] = double(total.post) / messages;
  state.counters["dispatch_allocs_per_msg"] = double(total.dispatch) / messages;
  state.SetItemsProcessed(state.iterations() * kCalls);
  ClientMachine::set(nullptr);
}
BENCHMARK(BM_BridgeQueue)->Unit(benchmark::kMillisecond);

void BM_MutexDeque(benchmark::State& state) {
  // Kept across iterations; each round leaves it empty for the next.
  std::deque<std::pair<Net::_tNetFriendInfo, std::string>> queue;
  std::mutex lock;
  const Net::_tNetFriendInfo f = sampleFriend();
  const std::string text = "a request to be friends";
  for (auto _ : state) dequeRound(queue, lock, f, text);
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_MutexDeque)->Unit(benchmark::kMillisecond);

// Both in one run: the bridge's time over the plain deque's.
void BM_BridgeOverDeque(benchmark::State& state) {
  ClientMachine::Machine machine(StateMachine::makeAlias<IdleState>());
  ClientMachine::set(&machine);
  BenchBridge bridge;
  std::deque<std::pair<Net::_tNetFriendInfo, std::string>> queue;
  std::mutex lock;
  const Net::_tNetFriendInfo f = sampleFriend();
  const std::string text = "a request to be friends";
  bridgeRound(bridge, f, text);
  double bridgeSeconds = 0, dequeSeconds = 0;
  // Running both rounds back to back in each iteration exposes them to much the same machine load.
  // The time reported for this benchmark is the sum of the two.
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bridgeRound(bridge, f, text);
    auto t1 = std::chrono::steady_clock::now();
    dequeRound(queue, lock, f, text);
    auto t2 = std::chrono::steady_clock::now();
    bridgeSeconds += std::chrono::duration<double>(t1 - t0).count();
    dequeSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  // Divides the summed times, not the single rounds: 0.3 s over 0.1 s gives 3. Zero stands in when
  // no deque time was measured.
  state.counters["ratio"] = dequeSeconds > 0 ? bridgeSeconds / dequeSeconds : 0;
  ClientMachine::set(nullptr);
}
BENCHMARK(BM_BridgeOverDeque)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Compares the two separate benchmarks; the ratio from the combined one is only reported as a
  // counter.
  return benchratio::RunAndCompare(argc, argv, {{"BM_BridgeQueue_median", "BM_MutexDeque_median", 3.0}});
}
