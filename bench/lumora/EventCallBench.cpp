// A million game events called through the client machine's guard (take the machine,
// open the guard, call, close) beside a million direct virtual calls of the same
// operation on the same state object.
#include <benchmark/benchmark.h>

#include "MedianRatio.h"
#include "lumora/main/ClientMachine.h"

namespace {

const int kCalls = 1000000;

struct CountingState : StateMachine::Link<CountingState, CStateGameNew> {
  void eventAppStart() override {}
  void eventFrameUpdate(float seconds) override { total += seconds; }
  float total = 0;
};

void BM_GuardedEvents(benchmark::State& state) {
  ClientMachine::Machine machine(StateMachine::makeAlias<CountingState>());
  ClientMachine::set(&machine);
  for (auto _ : state)
    for (int i = 0; i < kCalls; ++i) ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 1.0f);
  benchmark::DoNotOptimize(static_cast<CountingState*>(machine.current()->stateObject())->total);
  state.SetItemsProcessed(state.iterations() * kCalls);
  ClientMachine::set(nullptr);
}
BENCHMARK(BM_GuardedEvents)->Unit(benchmark::kMillisecond);

void BM_DirectVirtualCalls(benchmark::State& state) {
  ClientMachine::Machine machine(StateMachine::makeAlias<CountingState>());
  CStateGameNew* current = static_cast<CStateGameNew*>(machine.current()->stateObject());
  for (auto _ : state)
    for (int i = 0; i < kCalls; ++i) {
      benchmark::DoNotOptimize(current);
      current->eventFrameUpdate(1.0f);
    }
  benchmark::DoNotOptimize(static_cast<CountingState*>(current)->total);
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_DirectVirtualCalls)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The guard checks the machine's state and runs no transition: a few times a plain call.
  return benchratio::RunAndCompare(argc, argv, {{"BM_GuardedEvents", "BM_DirectVirtualCalls", 3.5}});
}
