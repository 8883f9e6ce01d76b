#pragma once
// The game events as the services below the game states raise them:
//
//   GameEvents::raise<GameEvents::eventUploadFinished>(0, text);
//   bool keep = GameEvents::raise<GameEvents::eventGuiChatOnSendChat>(chat);
//
// Each event goes to the connected port (the program's state machine connects one while
// it runs); without a port it is dropped. An event with a result gives the state's
// answer, or a value-initialised one when no state answered. Main thread.
#include <atomic>
#include <tuple>
#include <type_traits>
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
  // The same for an event with a result: `result` points at a value of the event's
  // result type, which the port sets when a state answers.
  virtual void raiseFor(int slot, void* args, void* result) {
    (void)result;
    raise(slot, args);
  }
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
  typedef R Result;
  static R raise(int slot, P... args) {
    IEventPort* to = port();
    if constexpr (std::is_void<R>::value) {
      if (!to) return;
      Args refs{args...};
      to->raise(slot, &refs);
    } else {
      R result{};
      if (!to) return result;
      Args refs{args...};
      to->raiseFor(slot, &refs, &result);
      return result;
    }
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
template <int S>
using Result = typename Event<S>::Result;

// Raises the event of slot S; the arguments convert as in a call of the event.
template <int S, class... A>
Result<S> raise(A&&... args) {
  return Event<S>::raise(S, std::forward<A>(args)...);
}

}  // namespace GameEvents
