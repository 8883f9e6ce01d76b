/*
 * Keeps the actions of a state machine, keyed by event and state. The map owns them through shared
 * pointers, while a flat table holds plain pointers to the same objects for small keys.
 */
#include "stagecore/Fsm.h"

namespace Ci {

CFsmParam& CFsmParam::operator=(const CFsmParam&) { return *this; }

CFsm::CFsm(short initialState) : m_state(initialState) {}
// A copy starts outside any event, with nothing retired.
CFsm::CFsm(const CFsm& other) : m_transitions(other.m_transitions), m_flat(other.m_flat), m_state(other.m_state) {}
// Actions replaced during an event are retired first, as one of them may be running.
CFsm& CFsm::operator=(const CFsm& other) {
  if (this == &other) return *this;
  if (m_depth > 0) {
    for (const auto& entry : m_transitions) m_retired.push_back(entry.second);
  }
  m_transitions = other.m_transitions;
  m_flat = other.m_flat;
  m_state = other.m_state;
  return *this;
}
CFsm::~CFsm() = default;

short CFsm::_callAction(void* action, CFsmParam* param) { return (*static_cast<const Action*>(action))(param); }

// A second action for the same event and state replaces the first. The flat entry is redirected as
// well, or it would point to an action the map no longer holds.
CFsm& CFsm::add(short event, short state, const Action& action) {
  ActionPtr shared = std::make_shared<const Action>(action);
  if (_flat(event, state)) m_flat[state * kFlat + event] = Call{&_callAction, const_cast<Action*>(shared.get())};
  ActionPtr& slot = m_transitions[Key{event, state}];
  if (m_depth > 0 && slot) m_retired.push_back(std::move(slot));
  slot = std::move(shared);
  return *this;
}

const CFsm::Action* CFsm::_find(short event, short state) const {
  auto it = m_transitions.find(Key{event, state});
  return it == m_transitions.end() ? nullptr : it->second.get();
}

void CFsm::_dropRetired() { m_retired.clear(); }

short CFsm::getState() const { return m_state; }

}  // namespace Ci
