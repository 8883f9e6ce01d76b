/*
 * Keeps the pointer to the machine in use and carries raised events to it. A raise enters
 * MachinePort, whose switch picks the slot's event; forward() then unpacks the arguments and calls
 * dispatch(). The pointer and the port connection change together, and the machine is not owned
 * here.
 */
#include "lumora/main/ClientMachine.h"

#include <tuple>
#include <type_traits>

#include "lumora/frame/GameEventPort.h"

namespace ClientMachine {
namespace {
Machine* g_machine = nullptr;

// `result`, when not null, points at an R and takes the state's answer.
template <int S, class R, class... P>
void forward(R (CStateGameNew::*event)(P...), void* args, void* result) {
  // The cast of args below cannot be checked at run time, so a slot whose declared types differ
  // must fail to compile.
  static_assert(std::is_same<GameEvents::Args<S>, std::tuple<P&...>>::value, "event parameters differ");
  std::apply(
      [event, result](P&... values) {
        if constexpr (std::is_void<R>::value) {
          (void)result;
          dispatch(event, values...);
        } else {
          R answer = dispatch(event, values...);
          if (result) *static_cast<R*>(result) = answer;
        }
      },
      *static_cast<std::tuple<P&...>*>(args));
}

// Raised events go to the current state through the machine's guard.
class MachinePort : public GameEvents::IEventPort {
 public:
  void raise(int slot, void* args) override { raiseFor(slot, args, nullptr); }
  void raiseFor(int slot, void* args, void* result) override {
    switch (slot) {
#define VELA_EVENT_FORWARD(slot, result_type, name, params, body) \
  case slot: forward<slot>(&CStateGameNew::name, args, result); break;
      VELA_TOP_EVENTS(VELA_EVENT_FORWARD)
#undef VELA_EVENT_FORWARD
      default: break;
    }
  }
};

MachinePort g_port;
}  // namespace

Machine* get() { return g_machine; }

void set(Machine* machine) {
  g_machine = machine;
  if (machine)
    GameEvents::connect(&g_port);
  else
    GameEvents::disconnect(&g_port);
}

void release(Machine* machine) {
  // A machine already replaced must not cut off its successor: after set(A) and set(B), release(A)
  // changes nothing.
  if (g_machine != machine) return;
  g_machine = nullptr;
  GameEvents::disconnect(&g_port);
}

}  // namespace ClientMachine
