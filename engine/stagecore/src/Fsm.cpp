#include "stagecore/Fsm.h"

namespace Ci {

CFsmParam& CFsmParam::operator=(const CFsmParam&) { return *this; }

CFsm::CFsm(short initialState) : m_state(initialState) {}
CFsm::CFsm(const CFsm& other) = default;
CFsm& CFsm::operator=(const CFsm& other) = default;
CFsm::~CFsm() = default;

namespace {
bool flat(short event, short state, int size) { return event >= 0 && event < size && state >= 0 && state < size; }
}  // namespace

CFsm& CFsm::add(short event, short state, const Action& action) {
  ActionPtr shared = std::make_shared<const Action>(action);
  if (flat(event, state, kFlat)) {
    if (m_flat.empty()) m_flat.resize(kFlat * kFlat);
    m_flat[state * kFlat + event] = shared;
  }
  m_transitions[Key{event, state}] = std::move(shared);
  return *this;
}

const CFsm::ActionPtr* CFsm::_find(short event, short state) const {
  if (flat(event, state, kFlat)) {
    if (m_flat.empty()) return nullptr;
    const ActionPtr& action = m_flat[state * kFlat + event];
    return action ? &action : nullptr;
  }
  auto it = m_transitions.find(Key{event, state});
  return it == m_transitions.end() ? nullptr : &it->second;
}

void CFsm::processEvent(short event, CFsmParam* param) {
  const ActionPtr* found = _find(event, m_state);
  if (!found) return;
  // Held for the call: the action may re-enter and replace its own entry.
  const ActionPtr action = *found;
  m_state = (*action)(param);
}

short CFsm::getState() const { return m_state; }

}  // namespace Ci
