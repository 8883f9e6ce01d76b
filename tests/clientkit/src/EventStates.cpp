/*
 * Holds the log both states share and the action of each, and resets all three together.
 */
#include "clientkit/EventStates.h"

namespace kit {

CallLog& eventCalls() {
  static CallLog log;
  return log;
}

EventAction EventState::action;
EventAction OtherEventState::action;

void resetEventStates() {
  eventCalls().clear();
  EventState::action = nullptr;
  OtherEventState::action = nullptr;
}

}  // namespace kit
