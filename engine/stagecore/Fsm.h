#pragma once
// A table-driven state machine: (event, state) -> action returning the next state.
#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <boost/function.hpp>

#include "stagecore/StagecoreApi.h"

namespace Ci {

// Base of the records that carry an event's data to an action.
class STAGECORE_API CFsmParam {
 public:
  CFsmParam& operator=(const CFsmParam&);
};

class STAGECORE_API CFsm {
 public:
  typedef boost::function<short(CFsmParam*)> Action;

  explicit CFsm(short initialState);
  CFsm(const CFsm& other);
  CFsm& operator=(const CFsm& other);
  virtual ~CFsm();

  // Stores the action for (event, state), replacing an earlier one.
  CFsm& add(short event, short state, const Action& action);
  // Stores a member handler of self for (event, state), replacing an earlier action;
  // small events and states call it straight, without a function object.
  template <class T, short (T::*H)(CFsmParam*)>
  CFsm& addMember(short event, short state, T* self) {
    add(event, state, [self](CFsmParam* p) { return (self->*H)(p); });
    if (_flat(event, state)) m_flat[state * kFlat + event] = Call{&_callMember<T, H>, self};
    return *this;
  }
  // Runs the action of (event, current state), if any; its result becomes the state.
  // An empty action throws boost::bad_function_call and leaves the state unchanged.
  void processEvent(short event, CFsmParam* param) {
    Call call;
    if (_flat(event, m_state)) {
      call = m_flat[m_state * kFlat + event];
      if (!call.fn) return;
    } else {
      const Action* action = _find(event, m_state);
      if (!action) return;
      call = Call{&_callAction, const_cast<Action*>(action)};
    }
    ++m_depth;
    short next;
    try {
      next = call.fn(call.target, param);
    } catch (...) {
      _leave();
      throw;
    }
    _leave();
    m_state = next;
  }
  short getState() const;

 private:
  // Ordered by state first, then by event.
  struct Key {
    short event;
    short state;
    bool operator<(const Key& o) const { return state != o.state ? state < o.state : event < o.event; }
  };
  // Actions are shared and never changed in place. Small events and states are
  // found in a flat table. An entry replaced while an action runs is kept in
  // m_retired until the outermost event is done, so a running action stays alive
  // when it replaces its own entry.
  typedef std::shared_ptr<const Action> ActionPtr;
  static constexpr int kFlat = 4;
  static bool _flat(short event, short state) { return event >= 0 && event < kFlat && state >= 0 && state < kFlat; }
  // A flat entry: a plain function and what it works on (a stored action or a player).
  struct Call {
    short (*fn)(void* target, CFsmParam* param) = nullptr;
    void* target = nullptr;
  };
  static short _callAction(void* action, CFsmParam* param);
  template <class T, short (T::*H)(CFsmParam*)>
  static short _callMember(void* self, CFsmParam* param) {
    return (static_cast<T*>(self)->*H)(param);
  }
  const Action* _find(short event, short state) const;
  // Ends an event; the outermost one drops the retired actions.
  void _leave() {
    if (--m_depth == 0 && !m_retired.empty()) _dropRetired();
  }
  void _dropRetired();
  std::map<Key, ActionPtr> m_transitions;  // owns every action
  std::array<Call, kFlat * kFlat> m_flat{};
  std::vector<ActionPtr> m_retired;
  int m_depth = 0;
  short m_state;
};

}  // namespace Ci
