/*
 * Writes what the state machine does to four test states as text lines in one log, so that a test
 * can compare the order of entries, exits, inits and events across levels. Event handlers note
 * their line first and then run their class's static action. Log and actions outlive a test, so
 * without resetStates() the next one starts with leftovers.
 */
#include "clientkit/KitStates.h"

namespace kit {

std::vector<std::string>& stateLog() {
  // Created on first use, so it is ready even for code that runs during static initialisation.
  static std::vector<std::string> lines;
  return lines;
}

namespace {
void note(const std::string& line) { stateLog().push_back(line); }
void run(const StateAction& action, StateMachine::_StateBase& state) {
  // An unset action is skipped, since calling an empty std::function throws.
  if (action) action(state);
}
}  // namespace

StateAction TopLevelState::action;
StateAction LobbyLevelState::action;
StateAction RoomUnderLobbyState::action;
StateAction RoomLevelState::action;

void TopLevelState::eventFrameUpdate(float) {
  note("TopLevelState frame");
  run(action, *this);
}
void TopLevelState::entry() { note("TopLevelState entry"); }
void TopLevelState::exit() { note("TopLevelState exit"); }
void TopLevelState::init() { note("TopLevelState init"); }

void LobbyLevelState::eventFrameUpdate(float) {
  note("LobbyLevelState frame");
  run(action, *this);
}
void LobbyLevelState::eventNetOnLogin(int result, const std::string& message) {
  note("LobbyLevelState login " + std::to_string(result) + " " + message);
  run(action, *this);
}
void LobbyLevelState::eventNetOnLoginRoom(int result, int, const std::string&, const Net::_tNetRoomInfo& room,
                                          const Net::_tNetPlayerInfo& player) {
  note("LobbyLevelState login room " + std::to_string(result));
  // Only result 0 asks for the room, handing both records to its two-argument init. The request
  // precedes the action, so a transition the action asks for comes second.
  if (result == 0) setState<RoomLevelState>(room, player);
  run(action, *this);
}
void LobbyLevelState::entry() { note("LobbyLevelState entry"); }
void LobbyLevelState::exit() { note("LobbyLevelState exit"); }
void LobbyLevelState::init() { note("LobbyLevelState init"); }

void RoomUnderLobbyState::eventFrameUpdate(float) {
  note("RoomUnderLobbyState frame");
  run(action, *this);
}
void RoomUnderLobbyState::entry() { note("RoomUnderLobbyState entry"); }
void RoomUnderLobbyState::exit() { note("RoomUnderLobbyState exit"); }
void RoomUnderLobbyState::init() { note("RoomUnderLobbyState init"); }

void RoomLevelState::eventFrameUpdate(float) {
  note("RoomLevelState frame");
  run(action, *this);
}
// Keeps copies for the test to read later. Room 12 "Blue" with nick "Ann" logs "RoomLevelState
// init 12 Blue Ann", which tells this init from the plain one below.
void RoomLevelState::init(const Net::_tNetRoomInfo& r, const Net::_tNetPlayerInfo& p) {
  room = r;
  player = p;
  note("RoomLevelState init " + std::to_string(r.roomId) + " " + r.name + " " + p.nick);
}
void RoomLevelState::entry() { note("RoomLevelState entry"); }
void RoomLevelState::exit() { note("RoomLevelState exit"); }
void RoomLevelState::init() { note("RoomLevelState init"); }

void resetStates() {
  stateLog().clear();
  TopLevelState::action = nullptr;
  LobbyLevelState::action = nullptr;
  RoomUnderLobbyState::action = nullptr;
  RoomLevelState::action = nullptr;
}

}  // namespace kit
