/*
 * Checks how ClientMachine holds a machine, when a requested transition takes effect, and how
 * raised events reach the current state. CmFirst and CmOther write to a shared call log, so each
 * test can compare the exact order of events and state entries. The fixture empties that log
 * before each test and unsets the machine after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumora/frame/GameEventPort.h"
#include "lumora/main/ClientMachine.h"

struct MachineLog {
  static std::vector<std::string> calls;
};
std::vector<std::string> MachineLog::calls;

struct CmOther;

// Records frame updates and asks for CmOther on each; a frame end passes one update on
// through the accessor from inside its own event.
struct CmFirst : StateMachine::Link<CmFirst, CStateGameNew> {
  // Without this override the top state's start event would move the machine to CStateInit.
  void eventAppStart() override {}
  void eventFrameUpdate(float seconds) override {
    // The cast keeps the log text short: 2.0f is recorded as "update 2".
    MachineLog::calls.push_back("update " + std::to_string(static_cast<int>(seconds)));
    setState<CmOther>();
  }
  void eventFrameEnded() override {
    // This call is nested in an event still running, so the state read on the next line shows
    // whether the transition was held back.
    ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 2.0f);
    MachineLog::calls.push_back(std::string("after inner: ") + _machine().current()->name());
  }
};

struct CmOther : StateMachine::Link<CmOther, CStateGameNew> {
  void eventAppStart() override {}

 protected:
  void init() override { MachineLog::calls.push_back("other init"); }
};

namespace {

// Leaves the machine at its root: no current state.
class NoStart : public StateMachine::_StaticInitializer {
 public:
  StateMachine::Key adapt(StateMachine::Key) override { return nullptr; }
  void execute(StateMachine::_StateInstance&) override {}
};

class ClientMachineTest : public ::testing::Test {
 protected:
  void SetUp() override { MachineLog::calls.clear(); }
  // The machines are locals of the test bodies, so a pointer left set would outlive its machine
  // and reach the next test.
  void TearDown() override { ClientMachine::set(nullptr); }
};

TEST_F(ClientMachineTest, WithoutAMachineTheEventIsDropped) {
  ClientMachine::set(nullptr);
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 1.0f);
  EXPECT_TRUE(MachineLog::calls.empty());
}

TEST_F(ClientMachineTest, ReleaseClearsOnlyTheHeldMachine) {
  ClientMachine::Machine first(StateMachine::makeAlias<CmFirst>());
  ClientMachine::Machine second(StateMachine::makeAlias<CmFirst>());
  ClientMachine::set(&first);
  ClientMachine::release(&second);
  EXPECT_EQ(ClientMachine::get(), &first);
  ClientMachine::release(&first);
  EXPECT_EQ(ClientMachine::get(), nullptr);
}

TEST_F(ClientMachineTest, OutsideAnyEventTheTransitionRunsAsTheCallReturns) {
  ClientMachine::Machine machine(StateMachine::makeAlias<CmFirst>());
  ClientMachine::set(&machine);
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 1.0f);
  // The update is recorded before the transition is requested, and CmOther's init() follows when
  // it is entered.
  EXPECT_EQ(MachineLog::calls, (std::vector<std::string>{"update 1", "other init"}));
  EXPECT_TRUE(machine.isCurrent<CmOther>());
  EXPECT_EQ(machine.pending(), nullptr);
}

TEST_F(ClientMachineTest, InsideAnEventTheTransitionWaitsForThatEventToReturn) {
  ClientMachine::Machine machine(StateMachine::makeAlias<CmFirst>());
  ClientMachine::set(&machine);
  // Called on the machine directly, this is the outer event. The inner dispatch logs "update 2"
  // and requests CmOther, yet CmFirst is still current until eventFrameEnded returns; only then
  // does "other init" appear.
  machine->eventFrameEnded();
  EXPECT_EQ(MachineLog::calls, (std::vector<std::string>{"update 2", "after inner: CmFirst", "other init"}));
  EXPECT_TRUE(machine.isCurrent<CmOther>());
}

TEST_F(ClientMachineTest, WithoutACurrentStateDispatchDropsWhatTheGuardWouldPassToTheTop) {
  // Declared outside the block so that it outlives the machine, whose alias was given its address.
  NoStart noStart;
  {
    ClientMachine::Machine machine(StateMachine::Alias(CStateGameNew::key(), &noStart));
    ASSERT_EQ(machine.current(), &machine.rootInstance());
    ClientMachine::set(&machine);
    // The top state's start event enters the start-up state: nothing enters it here.
    ClientMachine::dispatch(&CStateGameNew::eventAppStart);
    EXPECT_EQ(machine.current(), &machine.rootInstance());
    // The same event sent through the machine does reach the top state and enters CStateInit,
    // which shows that the drop above came from dispatch().
    machine->eventAppStart();
    EXPECT_TRUE(machine.isCurrent<CStateInit>());
    // Unset while the machine still exists, as the closing brace destroys it.
    ClientMachine::set(nullptr);
  }
}

TEST_F(ClientMachineTest, RaisedEventsReachTheCurrentStateWhileAMachineIsSet) {
  ClientMachine::Machine machine(StateMachine::makeAlias<CmFirst>());
  // Constructing a machine does not connect the port, so this raise reaches no state and the log
  // stays empty.
  GameEvents::raise<GameEvents::eventFrameUpdate>(1.0f);
  EXPECT_TRUE(MachineLog::calls.empty());
  ClientMachine::set(&machine);
  EXPECT_NE(GameEvents::port(), nullptr);
  // The argument converts as in a call of the event; the transition runs as the call returns.
  GameEvents::raise<GameEvents::eventFrameUpdate>(3);
  EXPECT_EQ(MachineLog::calls, (std::vector<std::string>{"update 3", "other init"}));
  EXPECT_TRUE(machine.isCurrent<CmOther>());
  // Releasing the held machine also disconnects the port, so the last raise adds nothing to the
  // cleared log.
  ClientMachine::release(&machine);
  EXPECT_EQ(GameEvents::port(), nullptr);
  MachineLog::calls.clear();
  GameEvents::raise<GameEvents::eventFrameUpdate>(4.0f);
  EXPECT_TRUE(MachineLog::calls.empty());
}

}  // namespace
