#pragma once
// Two recording game states under the top state. Every event raised on them is kept in
// eventCalls() (interface "state", object the state's name) with copies of its
// arguments; an event's result is the answer set on the state for it, else a
// value-initialised one. The state's action runs inside each event, after it was kept,
// and may request a transition or throw.
#include <functional>

#include "clientkit/EventOverrides.h"
#include "clientkit/Recording.h"
#include "lumora/states/CStateGameNew.h"

namespace kit {

// The events of both states, in call order.
CallLog& eventCalls();

typedef std::function<void(StateMachine::_StateBase& state, const Call& call)> EventAction;

template <class Self>
class EventRecorder : public Double {
 public:
  explicit EventRecorder(const char* name) : Double(&eventCalls(), "state", name) {}

 protected:
  template <class R, class... A>
  R event(const char* op, const A&... args) {
    if constexpr (std::is_void<R>::value) {
      rec<void>(op, args...);
      act();
    } else {
      R result = rec<R>(op, args...);
      act();
      return result;
    }
  }

 private:
  void act() {
    if (Self::action) Self::action(static_cast<Self&>(*this), eventCalls().calls.back());
  }
};

class EventState : public StateMachine::Link<EventState, CStateGameNew>, public EventRecorder<EventState> {
 public:
  EventState() : EventRecorder("EventState") {}
  static EventAction action;
  KIT_RECORDED_EVENTS
};

class OtherEventState : public StateMachine::Link<OtherEventState, CStateGameNew>,
                        public EventRecorder<OtherEventState> {
 public:
  OtherEventState() : EventRecorder("OtherEventState") {}
  static EventAction action;
  KIT_RECORDED_EVENTS
};

// Clears the log and both actions.
void resetEventStates();

}  // namespace kit
