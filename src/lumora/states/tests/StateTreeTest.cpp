// The client's state tree on the real framework: inheritance of events, transition
// requests inside events, records handed to a new state's init, the guard's refusals,
// the reserved events and the services record.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientkit/KitStates.h"
#include "lumora/main/ClientMachine.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

typedef std::vector<std::string> Lines;

// Events go through one machine pointer that ClientMachine holds, so a test first installs a
// machine with start() and then calls dispatch, which names no machine. The test body owns the
// machine; the accessor merely points at it.
class StateTreeTest : public ::testing::Test {
 protected:
  // The recording states share one static log and static hooks across tests, so they are reset on
  // both sides of each test.
  void SetUp() override { kit::resetStates(); }
  // The machine returned by start() is a local of the test body and is already destroyed here. The
  // accessor is cleared first, so nothing that follows can reach it through the old pointer.
  void TearDown() override {
    ClientMachine::set(nullptr);
    kit::resetStates();
  }
  // A machine started at S and held by the accessor.
  template <class S>
  std::unique_ptr<ClientMachine::Machine> start() {
    // The constructor itself enters S and its parents, so their entry and init run before the
    // accessor holds this machine. A test that wants just the lines of its own events has to clear
    // the state log after start().
    auto machine = std::make_unique<ClientMachine::Machine>(StateMachine::makeAlias<S>());
    ClientMachine::set(machine.get());
    return machine;
  }
  bool logged(int kind, const std::string& text) const { return log.contains(kind, text); }

  testlog::Scope log;
};

// Starts in the deepest room and follows the parent links outwards, which checks names and nesting
// in one comparison. A second table then looks at states on other branches.
TEST_F(StateTreeTest, StatesCarryTheirClassNamesAndParents) {
  auto machine = start<CStateRoomGreenGreenHandMission>();
  const StateMachine::_StateInstance* instance = machine->current();
  Lines names;
  // The walk stops at the machine's root instance, which is no client state: from the green room
  // mission it passes the green room, the lobby and the game state, and collects four names.
  for (; instance && instance != &machine->rootInstance(); instance = instance->parent())
    names.push_back(instance->name());
  EXPECT_EQ(names, (Lines{"CStateRoomGreenGreenHandMission", "CStateRoomGreenNew", "CStateLobbyNew", "CStateGameNew"}));
  // isIn holds for each ancestor of the current state, unlike isCurrent, which asks for the
  // innermost one. The hundred room is a sibling branch under the same lobby, so it must answer
  // no.
  EXPECT_TRUE(machine->isIn<CStateLobbyNew>());
  EXPECT_FALSE(machine->isIn<CStateRoomHundredNew>());

  struct Case {
    const char* state;
    const char* parent;
  };
  // Follows the parent link without a null check, so it may be used just for states that have a
  // parent.
  auto parentOf = [](StateMachine::_StateInstance& i) { return std::string(i.parent()->name()); };
  auto& m = *machine;
  // The instances are looked up by type, without entering these states, so the machine stays in
  // the room it started in while branches outside the current path are examined.
  const std::vector<std::pair<std::string, std::string>> tree = {
      {CStateInit::getInstance(m).name(), parentOf(CStateInit::getInstance(m))},
      {CStateLoginNew::getInstance(m).name(), parentOf(CStateLoginNew::getInstance(m))},
      {CStateLobbyListNew::getInstance(m).name(), parentOf(CStateLobbyListNew::getInstance(m))},
      {CStateReleaseNew::getInstance(m).name(), parentOf(CStateReleaseNew::getInstance(m))},
      {CStateCreateAvatarNew::getInstance(m).name(), parentOf(CStateCreateAvatarNew::getInstance(m))},
      {CStateRoomHundredNew::getInstance(m).name(), parentOf(CStateRoomHundredNew::getInstance(m))},
      {CStateLobbyGreenHandMission::getInstance(m).name(), parentOf(CStateLobbyGreenHandMission::getInstance(m))},
      {CStateRoomHundredGreenHandMission::getInstance(m).name(),
       parentOf(CStateRoomHundredGreenHandMission::getInstance(m))},
  };
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"CStateInit", "CStateGameNew"},
      {"CStateLoginNew", "CStateGameNew"},
      {"CStateLobbyListNew", "CStateGameNew"},
      {"CStateReleaseNew", "CStateGameNew"},
      {"CStateCreateAvatarNew", "CStateLobbyNew"},
      {"CStateRoomHundredNew", "CStateLobbyNew"},
      {"CStateLobbyGreenHandMission", "CStateLobbyNew"},
      {"CStateRoomHundredGreenHandMission", "CStateRoomHundredNew"},
  };
  EXPECT_EQ(tree, expected);
}

TEST_F(StateTreeTest, AnEventNoStateOverridesReachesTheTopStatesDefault) {
  // The lobby list does not handle these: the top state's answers come back.
  auto machine = start<CStateLobbyListNew>();
  Gui::_tEmailSend mail;
  Gui::_tGuiChatInfo chat;
  // Each flag begins at the opposite of the answer expected below, so an event that did not run
  // cannot pass by accident.
  bool sent = false, chatKept = true, speakerKept = true, handled = true;
  {
    // Spells out the guard that the arrow normally creates as a temporary. The block ends its life
    // before the next event is sent, and a pending transition would run at that point.
    auto guard = (*machine).operator->();
    sent = guard->eventGuiEmailOnSendEmail(&mail);
  }
  chatKept = (*machine)->eventGuiChatOnSendChat(chat);
  speakerKept = (*machine)->eventGuiSpeakerSendOnSend(chat);
  handled = (*machine)->eventWindowMessage(0, 0x0102, 'a', 0);
  EXPECT_TRUE(sent);
  EXPECT_FALSE(chatKept);
  EXPECT_FALSE(speakerKept);
  EXPECT_FALSE(handled);
  EXPECT_TRUE(machine->isCurrent<CStateLobbyListNew>());
}

// The current state derives from the lobby state, so a virtual call through the top state's member
// pointer lands on the innermost override along that chain: the lobby's for the login, the room's
// own for the frame.
TEST_F(StateTreeTest, AnEventOnlyTheLobbyHandlesReachesItWhileARoomIsCurrent) {
  auto machine = start<kit::RoomUnderLobbyState>();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnLogin, 3, std::string("busy"));
  // Entries run from the outer state inwards, while init is logged for the target alone: the lobby
  // level has an entry line but no init line when the room below it is the start state.
  EXPECT_EQ(kit::stateLog(), (Lines{"LobbyLevelState entry", "RoomUnderLobbyState entry", "RoomUnderLobbyState init",
                                    "LobbyLevelState login 3 busy"}));
  EXPECT_TRUE(machine->isCurrent<kit::RoomUnderLobbyState>());
  // The room's own handler still wins for the event it overrides.
  kit::stateLog().clear();
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.5f);
  EXPECT_EQ(kit::stateLog(), (Lines{"RoomUnderLobbyState frame"}));
}

// A transition request is merely noted while an event runs and is carried out when the event ends.
// The hook asks for two in a row, and the first one has to win.
TEST_F(StateTreeTest, OnlyTheFirstOfTwoRequestedTransitionsRuns) {
  auto machine = start<kit::TopLevelState>();
  // The recording state runs this hook from its frame handler, which puts both requests inside a
  // single event.
  kit::TopLevelState::action = [](StateMachine::_StateBase& state) {
    state.setState<kit::LobbyLevelState>();
    state.setState<kit::RoomLevelState>();
  };
  kit::stateLog().clear();
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.1f);
  EXPECT_TRUE(machine->isCurrent<kit::LobbyLevelState>());
  // The frame line precedes the exit line because the handler finishes before its state is left.
  // The room level leaves no line at all, so the second request did not run later either.
  EXPECT_EQ(kit::stateLog(),
            (Lines{"TopLevelState frame", "TopLevelState exit", "LobbyLevelState entry", "LobbyLevelState init"}));
  // An empty pending slot shows that the losing request was not kept for the next event.
  EXPECT_EQ(machine->pending(), nullptr);
}

// The transition runs at the end of the event call, when the handler that requested it has already
// returned. The init arguments therefore have to be stored by value with the request, and the new
// state needs its own copies after that.
TEST_F(StateTreeTest, ARoomsInitGetsCopiesThatOutliveTheCallersRecords) {
  auto machine = start<kit::LobbyLevelState>();
  // As the network bridge does: heap records freed as soon as the event call returns.
  auto room = std::make_unique<Net::_tNetRoomInfo>();
  room->roomId = 77;
  room->name = std::string(200, 'r');  // long enough to live on the heap
  auto player = std::make_unique<Net::_tNetPlayerInfo>();
  player->nick = std::string(150, 'p');
  player->avatarParts.resize(3);
  auto message = std::make_unique<std::string>("ok");
  ClientMachine::dispatch(&CStateGameNew::eventNetOnLoginRoom, 0, 0, *message, *room, *player);
  // The three records are destroyed before the first check, so what is read below has to come from
  // memory the state owns. A reference kept by mistake would point to freed memory.
  room.reset();
  player.reset();
  message.reset();

  ASSERT_TRUE(machine->isCurrent<kit::RoomLevelState>());
  EXPECT_TRUE(machine->isIn<CStateRoomHundredNew>());
  // This unchecked cast is valid because the assertion above has stopped the test unless
  // RoomLevelState is current.
  auto* state = static_cast<kit::RoomLevelState*>(machine->current()->stateObject());
  EXPECT_EQ(state->room.roomId, 77);
  EXPECT_EQ(state->room.name, std::string(200, 'r'));
  EXPECT_EQ(state->player.nick, std::string(150, 'p'));
  EXPECT_EQ(state->player.avatarParts.size(), 3u);
}

TEST_F(StateTreeTest, TheRealRoomStatesTakeTheirRecordsThroughTheirInits) {
  // The initializer instances the lobby and the guides use must reach the right overloads.
  auto machine = start<kit::TopLevelState>();
  Net::_tNetRoomInfo room;
  room.roomKind = 2;
  // With an avatar: the lobby login stays in the lobby.
  Net::_tNetPlayerInfo self;
  self.avatarModel = "yadang";
  self.avatarParts.resize(1);
  Net::_tNetLobbyInfo lobby;
  // Pairs a request with the check for the state it should end in. Both are closures over locals
  // of this test, so they are usable just while it runs.
  struct Case {
    std::function<void(StateMachine::_StateBase&)> request;
    std::function<bool()> reached;
  };
  auto& m = *machine;
  // The lobby appears three times because its init takes lobby, player and number, or player and
  // number, or the number alone. Each row uses one argument list, so a call bound to the wrong
  // overload shows up by its case number.
  const std::vector<Case> cases = {
      {[&](StateMachine::_StateBase& s) { s.setState<CStateLoginNew>(std::string("acc")); },
       [&] { return m.isCurrent<CStateLoginNew>(); }},
      {[&](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(lobby, self, 3); },
       [&] { return m.isCurrent<CStateLobbyNew>(); }},
      {[&](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(self, 3); },
       [&] { return m.isCurrent<CStateLobbyNew>(); }},
      {[&](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(3); },
       [&] { return m.isCurrent<CStateLobbyNew>(); }},
      {[&](StateMachine::_StateBase& s) { s.setState<CStateCreateAvatarNew>(self); },
       [&] { return m.isCurrent<CStateCreateAvatarNew>(); }},
      {[&](StateMachine::_StateBase& s) { s.setState<CStateRoomHundredNew>(room, self); },
       [&] { return m.isCurrent<CStateRoomHundredNew>(); }},
      {[&](StateMachine::_StateBase& s) { s.setState<CStateRoomGreenNew>(room, self); },
       [&] { return m.isCurrent<CStateRoomGreenNew>(); }},
      {[&](StateMachine::_StateBase& s) { s.setState<CStateLobbyGreenHandMission>(true, 2); },
       [&] { return m.isCurrent<CStateLobbyGreenHandMission>(); }},
      {[&](StateMachine::_StateBase& s) { s.setState<CStateRoomGreenGreenHandMission>(room, self, false, 4); },
       [&] { return m.isCurrent<CStateRoomGreenGreenHandMission>(); }},
      {[&](StateMachine::_StateBase& s) { s.setState<CStateRoomHundredGreenHandMission>(room, self, true, 1); },
       [&] { return m.isCurrent<CStateRoomHundredGreenHandMission>(); }},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Each case starts from the recording state, which runs the request inside an event.
    machine->start(StateMachine::makeAlias<kit::TopLevelState>());
    // The previous case left the machine in another state, whose frame handler would not run the
    // hook. Without the restart the next request would not be made.
    ASSERT_TRUE(m.isCurrent<kit::TopLevelState>());
    kit::TopLevelState::action = cases[i].request;
    ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.0f);
    EXPECT_TRUE(cases[i].reached()) << "case " << i;
  }
}

TEST_F(StateTreeTest, WithoutACurrentStateTheEventIsDroppedWithALogLine) {
  // A start that enters nothing leaves the machine at its root.
  class NoStart : public StateMachine::_StaticInitializer {
   public:
    // A null key together with an execute that does nothing gives the machine no state to enter.
    StateMachine::Key adapt(StateMachine::Key) override { return nullptr; }
    void execute(StateMachine::_StateInstance&) override {}
  } noStart;
  // The alias is given the address of noStart, which is declared first and so outlives the machine
  // that uses it.
  ClientMachine::Machine machine(StateMachine::Alias(kit::TopLevelState::key(), &noStart));
  ASSERT_EQ(machine.current(), &machine.rootInstance());
  ClientMachine::set(&machine);
  kit::stateLog().clear();
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 1.0f);
  // No recording state saw the frame event, so it was dropped rather than delivered to the state
  // named in the alias.
  EXPECT_TRUE(kit::stateLog().empty());
  EXPECT_TRUE(logged(1, "game  "));
  EXPECT_TRUE(logged(1, "operator->() : Current state is null"));
  // The machine is on the stack and dies at the end of this body, before TearDown runs, so the
  // accessor has to be cleared here.
  ClientMachine::set(nullptr);
}

TEST_F(StateTreeTest, AnEventRaisedInsideAnotherIsDeliveredAndItsOuterTransitionRunsAfter) {
  auto machine = start<kit::TopLevelState>();
  kit::TopLevelState::action = [](StateMachine::_StateBase& state) {
    // Requested before the inner event on purpose: that event then finds a transition already
    // pending.
    state.setState<kit::LobbyLevelState>();
    // Raised from inside: the transition is pending, the event is still delivered.
    ClientMachine::dispatch(&CStateGameNew::eventNetOnLogin, 0, std::string("inner"));
    // Written between the end of the inner event and the end of the outer one. It still names the
    // top-level state, which shows that the inner event did not run the outer event's pending
    // transition.
    kit::stateLog().push_back(std::string("after inner: ") + state._machine().current()->name());
  };
  kit::stateLog().clear();
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.1f);
  // The inner event reached the current state (the top-level state does not handle it).
  EXPECT_EQ(kit::stateLog(), (Lines{"TopLevelState frame", "after inner: kit::TopLevelState", "TopLevelState exit",
                                    "LobbyLevelState entry", "LobbyLevelState init"}));
  // The pending transition is reported in the log but does not stop delivery.
  EXPECT_TRUE(logged(1, "operator->() : Pending state is not null"));
  EXPECT_TRUE(machine->isCurrent<kit::LobbyLevelState>());
}

TEST_F(StateTreeTest, ReservedEventsDoNothingInEveryState) {
  auto machine = start<kit::TopLevelState>();
  struct Case {
    std::function<void(StateMachine::_StateBase&)> go;
  };
  // Covers the top level, a self transition, the lobby, rooms below it and the login, so an
  // override of a reserved event in one of those branches would be noticed.
  const std::vector<Case> states = {
      {[](StateMachine::_StateBase& s) { s.setState<kit::TopLevelState>(); }},
      {[](StateMachine::_StateBase& s) { s.setState<kit::LobbyLevelState>(); }},
      {[](StateMachine::_StateBase& s) { s.setState<kit::RoomUnderLobbyState>(); }},
      {[](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(1); }},
      {[](StateMachine::_StateBase& s) {
        s.setState<CStateRoomHundredNew>(Net::_tNetRoomInfo(), Net::_tNetPlayerInfo());
      }},
      {[](StateMachine::_StateBase& s) {
        s.setState<CStateRoomGreenNew>(Net::_tNetRoomInfo(), Net::_tNetPlayerInfo());
      }},
      {[](StateMachine::_StateBase& s) { s.setState<CStateLoginNew>(std::string()); }},
  };
  for (size_t i = 0; i < states.size(); ++i) {
    machine->start(StateMachine::makeAlias<kit::TopLevelState>());
    kit::TopLevelState::action = states[i].go;
    ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.0f);
    // The hook has done its work once the target state is reached. Clearing it keeps the request
    // from being repeated by a later event.
    kit::TopLevelState::action = nullptr;
    // The state name, the emptied state log and the count of log lines are taken together before
    // the reserved events. Comparing them afterwards reveals a transition, a recorded handler or a
    // logged line.
    const std::string before = machine->currentName();
    kit::stateLog().clear();
    const size_t lines = log.lines().size();
    ClientMachine::dispatch(&CStateGameNew::eventReserved174);
    ClientMachine::dispatch(&CStateGameNew::eventReserved377);
    // The third reserved event is declared by the lobby, not by the top state. The dynamic cast
    // gives null for the top-level and login states, which skip it, and succeeds for the lobby and
    // its rooms.
    if (auto* lobby = dynamic_cast<CStateLobbyNew*>(machine->current()->stateObject())) lobby->eventLobbyReserved390();
    EXPECT_EQ(machine->currentName(), before) << "case " << i;
    EXPECT_EQ(machine->pending(), nullptr) << "case " << i;
    EXPECT_TRUE(kit::stateLog().empty()) << "case " << i;
    EXPECT_EQ(log.lines().size(), lines) << "case " << i;
  }
}

TEST_F(StateTreeTest, TheServicesRecordExistsAfterTheFirstEntryWithEveryFieldNull) {
  auto machine = start<kit::TopLevelState>();
  CStateGameNew::Box* box = machine->box();
  ASSERT_NE(box, nullptr);
  // A value-default record to compare with. The byte comparison is sound because the size check
  // below leaves no room for padding: with 8-byte pointers, 37 * 8 + 2 * 4 = 304 bytes, all of
  // them fields.
  const CStateGameNew::Box empty;
  EXPECT_EQ(std::memcmp(box, &empty, sizeof(empty)), 0);
  static_assert(sizeof(CStateGameNew::Box) == 37 * sizeof(void*) + 2 * sizeof(int32_t), "39 fields");
  // The same record in every state, also after transitions.
  kit::TopLevelState::action = [](StateMachine::_StateBase& s) { s.setState<kit::RoomUnderLobbyState>(); };
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.0f);
  auto* room = static_cast<kit::RoomUnderLobbyState*>(machine->current()->stateObject());
  EXPECT_EQ(room->box(), box);
  // A value other than the initial one marks the record, so the check after the restart can tell
  // the same, untouched record from one created or cleared anew.
  box->mServerClock = 5;
  machine->start(StateMachine::makeAlias<kit::TopLevelState>());
  EXPECT_EQ(machine->box(), box);
  EXPECT_EQ(machine->box()->mServerClock, 5);
  // Deleting the machine frees the record: AddressSanitizer reports a leak otherwise.
  machine.reset();
}

}  // namespace

namespace {

// The vtable offset of a virtual operation from its member pointer (Itanium C++ ABI: the
// first word is 1 plus the offset in bytes).
template <class M>
std::ptrdiff_t vtableOffset(M member) {
  // Mirrors the two words of a member pointer: the first holds the function address or the tagged
  // table offset, the second the adjustment to the object pointer, which is not needed here.
  struct Raw {
    std::ptrdiff_t ptr;
    std::ptrdiff_t adj;
  } raw;
  static_assert(sizeof(member) == sizeof(raw), "Itanium member pointer");
  // Copying the bytes reads the pointer's representation without an aliasing cast, and the size
  // check above keeps the copy within both objects.
  std::memcpy(&raw, &member, sizeof(raw));
  // An odd word marks a virtual function: 25 means offset 24, the fourth slot with 8-byte
  // pointers. An even word is a plain function address, and the answer is -1.
  return raw.ptr & 1 ? raw.ptr - 1 : -1;
}

// Callers that reach events by their position depend on the declaration order of the virtual
// functions. The test measures each offset and compares it with the slot number in the event
// table.
TEST(GameEventTable, EventsTakeConsecutiveVirtualSlotsInTableOrder) {
  std::vector<std::pair<int, std::ptrdiff_t>> slots;
// The table macro expands this once per row. Slot and name are used; result, parameters and body
// are dropped.
#define KIT_EVENT_OFFSET(slot, result, name, params, body) slots.push_back({slot, vtableOffset(&CStateGameNew::name)});
  VELA_TOP_EVENTS(KIT_EVENT_OFFSET)
#undef KIT_EVENT_OFFSET
  const std::ptrdiff_t first = slots.front().second;
  // A negative value would mean that the first event is not virtual, and every distance measured
  // from it would be meaningless.
  ASSERT_GE(first, 0);
  // Distances count from the first row, so slots in front of the events do not matter. The slot
  // two after kFirstSlot must lie 16 bytes further with 8-byte pointers.
  for (const auto& [slot, offset] : slots)
    EXPECT_EQ(offset - first, std::ptrdiff_t(slot - GameEvents::kFirstSlot) * std::ptrdiff_t(sizeof(void*)))
        << "slot " << slot;
  // The lobby's five follow the top state's last.
  const std::ptrdiff_t lobby = vtableOffset(&CStateLobbyNew::eventLobbySyncBag);
  // The lobby's first event must take the very next slot. A virtual function added to the top
  // state behind its last event would push it away and fail here.
  EXPECT_EQ(lobby - first,
            std::ptrdiff_t(GameEvents::kLastTopSlot + 1 - GameEvents::kFirstSlot) * std::ptrdiff_t(sizeof(void*)));
  // Four slots from the first to the fifth lobby event, so the three between them leave no gap.
  EXPECT_EQ(vtableOffset(&CStateLobbyNew::eventLobbyReserved390) - lobby, 4 * std::ptrdiff_t(sizeof(void*)));
}

}  // namespace
