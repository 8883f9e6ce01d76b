#pragma once
// Recording test states, one per level of the client's state tree: under the top state,
// under the lobby, under that recording lobby and under the multi-user room. Each writes its entry, exit, init and
// the events it handles into one shared log and can request a transition from inside
// an event through its action.
#include <functional>
#include <string>
#include <vector>

#include "lumora/states/CStateGameNew.h"

namespace kit {

// Lines of every recording state, in call order.
std::vector<std::string>& stateLog();

// Runs inside a handled event with the state that handles it.
typedef std::function<void(StateMachine::_StateBase& state)> StateAction;

// Level 1: a child of the top state. Handles the frame update (runs its action).
class TopLevelState : public StateMachine::Link<TopLevelState, CStateGameNew> {
 public:
  static StateAction action;
  void eventAppStart() override {}
  void eventFrameUpdate(float seconds) override;

 protected:
  void entry() override;
  void exit() override;
  void init() override;
};

// Level 2: a child of the lobby. Handles a network event the rooms below it do not.
class LobbyLevelState : public StateMachine::Link<LobbyLevelState, CStateLobbyNew> {
 public:
  static StateAction action;
  void eventFrameUpdate(float seconds) override;
  void eventNetOnLogin(int result, const std::string& message) override;
  void eventNetOnLoginRoom(int result, int reason, const std::string& message, const Net::_tNetRoomInfo& room,
                           const Net::_tNetPlayerInfo& player) override;

 protected:
  void entry() override;
  void exit() override;
  void init() override;
};

// Level 3 under the recording lobby: overrides none of the lobby's events.
class RoomUnderLobbyState : public StateMachine::Link<RoomUnderLobbyState, LobbyLevelState> {
 public:
  static StateAction action;
  void eventFrameUpdate(float seconds) override;

 protected:
  void entry() override;
  void exit() override;
  void init() override;
};

// Level 3: a child of the multi-user room; keeps copies of the records its init gets.
class RoomLevelState : public StateMachine::Link<RoomLevelState, CStateRoomHundredNew> {
 public:
  static StateAction action;
  void eventFrameUpdate(float seconds) override;

  using Link::init;
  void init(const Net::_tNetRoomInfo& room, const Net::_tNetPlayerInfo& player);

  Net::_tNetRoomInfo room;
  Net::_tNetPlayerInfo player;

 protected:
  void entry() override;
  void exit() override;
  void init() override;
};

// Clears the log and every action.
void resetStates();

}  // namespace kit
