#pragma once
// The client state machine as the services reach it: the frame sets it when it starts the
// machine and clears it before the machine is destroyed; a test may set its own. While a
// machine is set it takes the events raised below the states (lumora/frame/GameEventPort.h).
#include <utility>

#include "lumora/states/CStateGameNew.h"

namespace ClientMachine {

typedef StateMachine::Machine<CStateGameNew> Machine;

Machine* get();
// Null clears; a machine connects the event port, null disconnects it.
void set(Machine* machine);
// Clears only when `machine` is the one held.
void release(Machine* machine);

// Calls one event of the current state through the machine's guard and gives its result;
// the event is dropped without a machine, and with a log line without a current state (a
// machine at its root), with a value-initialised result.
template <class R, class C, class... P, class... A>
R dispatch(R (C::*event)(P...), A&&... args) {
  Machine* machine = get();
  if (!machine) return R();
  if (machine->current() == &machine->rootInstance()) {
    StateMachine::_logError("operator->() : Current state is null");
    return R();
  }
  return machine->dispatch(event, std::forward<A>(args)...);
}

}  // namespace ClientMachine
