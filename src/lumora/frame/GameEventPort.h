#pragma once
// The game events as the services below the game states raise them:
//
//   GameEvents::raise<GameEvents::eventUploadFinished>(0, text);
//
// Each event goes to the connected port (the program's state machine connects one while
// it runs); without a port it is dropped. Main thread.
#include <atomic>
#include <tuple>
#include <utility>

#include "lumora/frame/GameEvents.h"

namespace GameEvents {

// Takes the events raised below the states.
class IEventPort {
 public:
  virtual ~IEventPort() = default;
  // One event of the top state: `args` points at a std::tuple of lvalue references to
  // the event's parameters, in order (Args<slot>).
  virtual void raise(int slot, void* args) = 0;
};

inline std::atomic<IEventPort*> g_port{nullptr};

// The connected port; null when none is.
inline IEventPort* port() { return g_port.load(); }
// Null disconnects.
inline void connect(IEventPort* port) { g_port.store(port); }
// Disconnects only when `port` is the one connected.
inline void disconnect(IEventPort* port) { g_port.compare_exchange_strong(port, nullptr); }

template <class F>
struct _Signature;
template <class R, class... P>
struct _Signature<R(P...)> {
  typedef std::tuple<P&...> Args;
  static void raise(int slot, P... args) {
    IEventPort* to = port();
    if (!to) return;
    Args refs{args...};
    to->raise(slot, &refs);
  }
};

// The top state's events by slot.
template <int S>
struct Event;
#define VELA_EVENT_SIGNATURE(slot, result, name, params, body) \
  template <>                                                  \
  struct Event<slot> : _Signature<result params> {};
VELA_TOP_EVENTS(VELA_EVENT_SIGNATURE)
#undef VELA_EVENT_SIGNATURE

template <int S>
using Args = typename Event<S>::Args;

// Raises the event of slot S; the arguments convert as in a call of the event.
template <int S, class... A>
void raise(A&&... args) {
  Event<S>::raise(S, std::forward<A>(args)...);
}

}  // namespace GameEvents
