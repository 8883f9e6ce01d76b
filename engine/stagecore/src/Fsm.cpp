#include "stagecore/Fsm.h"

namespace Ci {

CFsmParam& CFsmParam::operator=(const CFsmParam&) { return *this; }

CFsm::CFsm(short initialState) : m_state(initialState) {}
CFsm::CFsm(const CFsm& other) = default;
CFsm& CFsm::operator=(const CFsm& other) = default;
CFsm::~CFsm() = default;

CFsm& CFsm::add(short event, short state, const Action& action) {
  m_transitions[Key{event, state}] = action;
  return *this;
}

void CFsm::processEvent(short event, CFsmParam* param) {
  auto it = m_transitions.find(Key{event, m_state});
  if (it == m_transitions.end()) return;
  // A copy: the action may re-enter and replace its own entry.
  Action action = it->second;
  m_state = action(param);
}

short CFsm::getState() const { return m_state; }

}  // namespace Ci
