/*
 * Drives a small state tree through a Machine<SmTop> and compares the lines its states write with
 * the expected order of exit, release, entry and init. An event called through the machine's
 * operator->() may request a transition with setState, and the machine carries it out once the
 * outermost event call has returned. The states share g_trace, while CountedBox keeps the number
 * of living boxes in g_liveBoxes, which TearDown expects to be zero. The fixture also puts its
 * machine into g_machine so that a state can call back into it in the middle of an event.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lumora/frame/StateMachine.h"
#include "vela_root/testing/RecordingLog.h"

// A small tree: SmTop with the children SmA and SmB; SmA has SmAA and SmAB.
struct SmTop;
// Declared early because SmB::init names SmAA before its definition.
struct SmAA;
namespace {
std::vector<std::string> g_trace;
int g_liveBoxes = 0;
// Makes SmB's plain init request a further transition. SetUp resets it, so a test that turns it on
// does not change the next one.
bool g_chainFromInitB = false;
StateMachine::Machine<SmTop>* g_machine = nullptr;

enum Target { T_TOP, T_A, T_B, T_AA, T_AB, T_A_HISTORY, T_B_ARG };

struct CountedBox {
  CountedBox() { ++g_liveBoxes; }
  // An implicit copy would not raise the count, yet its destructor would lower it, so copying is
  // ruled out.
  CountedBox(const CountedBox&) = delete;
  ~CountedBox() { --g_liveBoxes; }
};
}  // namespace

struct SmTop : StateMachine::TopBase<SmTop> {
  struct Box {
    // Has no initialiser here. The 0 expected after SmTop is entered again therefore depends on
    // the machine value-initialising the box.
    int frames;
    std::string text;
    CountedBox counted;
  };
  // Defined below the state classes, since its body names them all.
  virtual void evGoto(int target);
  virtual void evTwice();
  virtual void evNested(bool requestFirst);
  virtual void evNestedInner(int target) { evGoto(target); }
  virtual void evWriteBox(const std::string& text) { box()->text = text; }
  virtual std::string evWho() { return "top"; }

 private:
  void entry() override { g_trace.push_back("entry:SmTop"); }
  void exit() override { g_trace.push_back("exit:SmTop"); }
  void init() override { g_trace.push_back("init:SmTop"); }
};

struct SmA : StateMachine::Link<SmA, SmTop> {
  struct Box {
    std::string name;
    std::vector<std::string> items;
    CountedBox counted;
  };
  std::string evWho() override { return "A"; }
  // SmAA and SmAB do not override this, so an event sent while one of them is current fills the
  // box of SmA, their parent.
  void evWriteBox(const std::string& text) override {
    // A long text forces a heap buffer: a box that was never constructed would crash here,
    // one never destroyed would leak.
    box()->name = text + std::string(100, '!');
    box()->items.assign(10, text);
  }
  // Keeps the direct child and ignores the third instance. This is what brings
  // setStateHistory<SmA> back to SmAB after SmAB was left for SmB.
  void _saveHistory(StateMachine::_StateInstance& self, StateMachine::_StateInstance& child,
                    StateMachine::_StateInstance&) override {
    _keepHistory(self, child);
  }
  // Adds a trace line and leaves the work to the base version. SmTop has no such override, so its
  // box goes away without a release line in the expected traces.
  void _releaseBox(StateMachine::_StateInstance& instance) override {
    g_trace.push_back("release:SmA");
    StateMachine::_StateBase::_releaseBox(instance);
  }
  void _noteHistory(StateMachine::_StateInstance& parent, StateMachine::_StateInstance& child,
                    StateMachine::_StateInstance& deep) override {
    g_trace.push_back(std::string("note:SmA<-") + child.name());
    StateMachine::_StateBase::_noteHistory(parent, child, deep);
  }

 private:
  void entry() override {
    g_trace.push_back("entry:SmA");
    // A box left over from an earlier stay in SmA would still hold the text from evWriteBox and
    // fail here.
    EXPECT_TRUE(box()->name.empty());
    EXPECT_TRUE(box()->items.empty());
  }
  void exit() override { g_trace.push_back("exit:SmA"); }
  void init() override { g_trace.push_back("init:SmA"); }
};

struct SmB : StateMachine::Link<SmB, SmTop> {
  std::string evWho() override { return "B"; }
  // The arguments of setState choose the overload: setState<SmB>(7) traces "init:SmB(7)", while
  // setState<SmB>() runs the plain init below. Only the plain one looks at g_chainFromInitB.
  void init(int value) { g_trace.push_back("init:SmB(" + std::to_string(value) + ")"); }

 private:
  void entry() override { g_trace.push_back("entry:SmB"); }
  void exit() override { g_trace.push_back("exit:SmB"); }
  void init() override {
    g_trace.push_back("init:SmB");
    // Requested while the transition into SmB is still finishing. The machine completes that one
    // first and then leaves SmB for SmAA, passing the text on to SmAA's init.
    if (g_chainFromInitB) setState<SmAA>(std::string("chained"));
  }
};

struct SmAA : StateMachine::Link<SmAA, SmA> {
  void init(const std::string& text) { g_trace.push_back("init:SmAA(" + text + ")"); }

 private:
  void entry() override { g_trace.push_back("entry:SmAA"); }
  void exit() override { g_trace.push_back("exit:SmAA"); }
  void init() override { g_trace.push_back("init:SmAA"); }
};

struct SmAB : StateMachine::Link<SmAB, SmA> {
 private:
  void entry() override { g_trace.push_back("entry:SmAB"); }
  void exit() override { g_trace.push_back("exit:SmAB"); }
  void init() override { g_trace.push_back("init:SmAB"); }
};

// The name has 69 characters. NamesAndRattleOnLog expects currentName() to give an empty string
// for it, not a shortened name.
struct SmStateWithAVeryLongClassNameThatDoesNotFitIntoTheSixtyFourByteBuffer
    : StateMachine::Link<SmStateWithAVeryLongClassNameThatDoesNotFitIntoTheSixtyFourByteBuffer, SmTop> {};

void SmTop::evGoto(int target) {
  switch (target) {
    case T_TOP: setState<SmTop>(); break;
    case T_A: setState<SmA>(); break;
    case T_B: setState<SmB>(); break;
    case T_AA: setState<SmAA>(); break;
    case T_AB: setState<SmAB>(); break;
    case T_A_HISTORY: setStateHistory<SmA>(); break;
    case T_B_ARG: setState<SmB>(7); break;
    // Any number outside the enum ends up here; the tests use -1.
    default: setState<SmStateWithAVeryLongClassNameThatDoesNotFitIntoTheSixtyFourByteBuffer>(); break;
  }
}

// Makes two requests within one event. The second is dropped, so the machine ends in SmB with
// "init:SmB(1)" and SmA is never entered.
void SmTop::evTwice() {
  setState<SmB>(1);
  setState<SmA>();
}

// Calls back into the machine while the outer event is still running. With requestFirst false, the
// inner request for SmAB is the first and is carried out after this method returns. With true, SmB
// is already pending and the inner request is lost.
void SmTop::evNested(bool requestFirst) {
  if (requestFirst) setState<SmB>();
  g_trace.push_back("nested-call");
  (*g_machine)->evNestedInner(T_AB);
  // The name is still that of the state the outer event started in, because no transition has run
  // yet.
  g_trace.push_back("nested-return:" + std::string(g_machine->currentName()));
}

namespace {

typedef std::vector<std::string> Trace;

class StateMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trace.clear();
    g_chainFromInitB = false;
    machine = new StateMachine::Machine<SmTop>();
    g_machine = machine;
  }
  void TearDown() override {
    // Deleted before the count is checked, since the boxes of the states still active go away with
    // the machine. After ShutdownExitsEveryState the pointer is null and the delete does nothing.
    delete machine;
    g_machine = nullptr;
    EXPECT_EQ(g_liveBoxes, 0);
  }
  // Moves to `target` through the guard and returns the lines it produced.
  Trace go(int target) {
    // Drops earlier lines, so the result holds this transition alone.
    g_trace.clear();
    (*machine)->evGoto(target);
    return g_trace;
  }

  testlog::Scope log;
  StateMachine::Machine<SmTop>* machine = nullptr;
};

TEST_F(StateMachineTest, StartEntersTopAndRunsItsInit) {
  // The machine in SetUp logged its start into the previous g_trace; build another one.
  g_trace.clear();
  {
    StateMachine::Machine<SmTop> other;
    EXPECT_EQ(g_trace, (Trace{"entry:SmTop", "init:SmTop"}));
    EXPECT_TRUE(other.isCurrent<SmTop>());
    // Separates the start from the shutdown: what follows is written by the destructor at the
    // closing brace.
    g_trace.clear();
  }
  EXPECT_EQ(g_trace, (Trace{"exit:SmTop"}));
}

TEST_F(StateMachineTest, TransitionOrderTable) {
  struct Case {
    const char* what;
    int from;  // reached first from the top state
    int to;
    Trace expected;
  };
  // Only the target's init runs: going down to SmAA enters SmA without "init:SmA". A target that
  // is the current state or one of its ancestors is left and entered again, so SmAA to SmA exits
  // SmA too. From SmAA to SmAB the shared parent stays active and keeps its box.
  const Case cases[] = {
      {"down two levels", T_TOP, T_AA, {"entry:SmA", "entry:SmAA", "init:SmAA"}},
      // A state with its own box releases it after its exit; a left child is noted by its
      // parent before the parent is exited (SmA traces both; the empty box is not released).
      {"siblings", T_A, T_B, {"exit:SmA", "release:SmA", "entry:SmB", "init:SmB"}},
      {"self", T_B, T_B, {"exit:SmB", "entry:SmB", "init:SmB"}},
      {"self with a box", T_A, T_A, {"exit:SmA", "release:SmA", "entry:SmA", "init:SmA"}},
      {"to parent", T_AA, T_A, {"exit:SmAA", "note:SmA<-SmAA", "exit:SmA", "release:SmA", "entry:SmA", "init:SmA"}},
      {"to top",
       T_AA,
       T_TOP,
       {"exit:SmAA", "note:SmA<-SmAA", "exit:SmA", "release:SmA", "exit:SmTop", "entry:SmTop", "init:SmTop"}},
      {"cousin", T_AA, T_B, {"exit:SmAA", "note:SmA<-SmAA", "exit:SmA", "release:SmA", "entry:SmB", "init:SmB"}},
      {"grandchild siblings", T_AA, T_AB, {"exit:SmAA", "note:SmA<-SmAA", "entry:SmAB", "init:SmAB"}},
      {"init with argument", T_A, T_B_ARG, {"exit:SmA", "release:SmA", "entry:SmB", "init:SmB(7)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Brings every case back to SmTop, wherever the previous one ended. The lines of this step are
    // cleared by the next go.
    go(T_TOP);
    if (c.from != T_TOP) go(c.from);
    EXPECT_EQ(go(c.to), c.expected);
  }
}

TEST_F(StateMachineTest, FirstRequestDuringAnEventWins) {
  g_trace.clear();
  (*machine)->evTwice();
  EXPECT_EQ(g_trace, (Trace{"entry:SmB", "init:SmB(1)"}));
  EXPECT_TRUE(machine->isCurrent<SmB>());
}

TEST_F(StateMachineTest, TransitionRequestedByInitIsChained) {
  g_chainFromInitB = true;
  EXPECT_EQ(go(T_B), (Trace{"entry:SmB", "init:SmB", "exit:SmB", "entry:SmA", "entry:SmAA", "init:SmAA(chained)"}));
  EXPECT_TRUE(machine->isCurrent<SmAA>());
  // isIn also holds for the ancestors of the current state, whereas isCurrent is checked for the
  // innermost one.
  EXPECT_TRUE(machine->isIn<SmA>());
  EXPECT_TRUE(machine->isIn<SmTop>());
  EXPECT_FALSE(machine->isIn<SmB>());
}

TEST_F(StateMachineTest, HistoryReturnsToTheLastChild) {
  go(T_AB);
  go(T_B);
  // SmA is entered on the way but its init is skipped; the remembered child is the real target.
  EXPECT_EQ(go(T_A_HISTORY), (Trace{"exit:SmB", "entry:SmA", "entry:SmAB", "init:SmAB"}));
  EXPECT_TRUE(machine->isCurrent<SmAB>());
  // Once SmA's plain init has run and SmA is left without a child, nothing is remembered.
  go(T_TOP);
  go(T_A);
  go(T_B);  // left SmA itself: no child to remember
  EXPECT_EQ(go(T_A_HISTORY), (Trace{"exit:SmB", "entry:SmA", "init:SmA"}));
}

TEST_F(StateMachineTest, NestedGuardedCallDefersToTheOutermost) {
  go(T_A);
  g_trace.clear();
  (*machine)->evNested(false);
  // The inner call's request runs only when the outer call has returned.
  EXPECT_EQ(g_trace, (Trace{"nested-call", "nested-return:SmA", "entry:SmAB", "init:SmAB"}));
  EXPECT_TRUE(machine->isCurrent<SmAB>());
}

TEST_F(StateMachineTest, NestedGuardAfterARequestIsUnarmedAndTheFirstRequestWins) {
  go(T_A);
  g_trace.clear();
  (*machine)->evNested(true);
  // Nothing of SmAB appears: the inner call asked for it after SmB was already pending.
  EXPECT_EQ(g_trace, (Trace{"nested-call", "nested-return:SmA", "exit:SmA", "release:SmA", "entry:SmB", "init:SmB"}));
  EXPECT_TRUE(log.contains(1, "operator->() : Pending state is not null"));
}

TEST_F(StateMachineTest, EventsReachTheCurrentStatesOverride) {
  EXPECT_EQ((*machine)->evWho(), "top");
  go(T_AA);
  EXPECT_EQ((*machine)->evWho(), "A");  // SmAA inherits SmA's operation
  go(T_B);
  EXPECT_EQ((*machine)->evWho(), "B");
}

TEST_F(StateMachineTest, BoxesLiveFromEntryToExit) {
  const int topOnly = g_liveBoxes;
  // SmTop is active from the start, so its box already counts.
  EXPECT_EQ(topOnly, 1);
  (*machine)->evWriteBox("top text that is long enough to need the heap, surely");
  EXPECT_EQ(machine->box()->text, "top text that is long enough to need the heap, surely");
  go(T_AA);
  // One box for SmTop and one for SmA. SmAA declares none of its own.
  EXPECT_EQ(g_liveBoxes, 2);
  (*machine)->evWriteBox("first");
  go(T_B);
  EXPECT_EQ(g_liveBoxes, 1);  // SmA's box was destroyed at its exit
  go(T_A);                    // the reused storage holds a fresh box (checked in entry)
  EXPECT_EQ(g_liveBoxes, 2);
  (*machine)->evWriteBox("second");
  go(T_TOP);  // the top state is re-entered: its box is new as well
  EXPECT_EQ(g_liveBoxes, 1);
  EXPECT_TRUE(machine->box()->text.empty());
  EXPECT_EQ(machine->box()->frames, 0);
}

TEST_F(StateMachineTest, ShutdownExitsEveryState) {
  go(T_AA);
  g_trace.clear();
  delete machine;
  // TearDown deletes this pointer as well, so it must not keep the old address.
  machine = nullptr;
  EXPECT_EQ(g_trace, (Trace{"exit:SmAA", "note:SmA<-SmAA", "exit:SmA", "release:SmA", "exit:SmTop"}));
}

TEST_F(StateMachineTest, NamesAndRattleOnLog) {
  EXPECT_STREQ(machine->currentName(), "SmTop");
  // Removes the lines logged so far, so the match below comes from the move to SmB.
  log.lines().clear();
  go(T_B);
  // The line names the state being left.
  EXPECT_TRUE(log.contains(0, "game  ：_MachineBase::rattleOn() SmTop\n"));
  go(-1);
  EXPECT_STREQ(machine->currentName(), "");
  EXPECT_TRUE(machine->isCurrent<SmStateWithAVeryLongClassNameThatDoesNotFitIntoTheSixtyFourByteBuffer>());
}

TEST_F(StateMachineTest, TopBoxHandedAtConstruction) {
  auto* box = new SmTop::Box();
  box->frames = 42;
  // Taken after the new above, so it counts the handed box: one for the fixture's machine and one
  // here makes 2. One less afterwards shows that the machine destroyed the box it was given, so
  // the test must not delete it.
  const int before = g_liveBoxes;
  {
    // The alias makes this machine start in SmB instead of staying in SmTop.
    StateMachine::Machine<SmTop> other(StateMachine::makeAlias<SmB>(5), box);
    EXPECT_EQ(other.box(), box);
    EXPECT_EQ(other.box()->frames, 42);
    EXPECT_TRUE(other.isCurrent<SmB>());
  }
  EXPECT_EQ(g_liveBoxes, before - 1);
}

TEST_F(StateMachineTest, AnInstanceCreatesAnotherOfItsClass) {
  StateMachine::_StateInstance& aa = SmAA::getInstance(*machine);
  StateMachine::_StateInstance& a = SmA::getInstance(*machine);
  struct Case {
    StateMachine::_StateInstance* prototype;
    StateMachine::_StateInstance* parent;
    const char* name;
  } cases[] = {
      {&aa, &a, "SmAA"}, {&a, &SmTop::getInstance(*machine), "SmA"}, {&machine->rootInstance(), nullptr, "Root"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The caller owns what create returns, so the unique_ptr frees it at the end of each round.
    std::unique_ptr<StateMachine::_StateInstance> made(c.prototype->create(*machine, c.parent));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made.get(), c.prototype);
    EXPECT_EQ(made->id(), c.prototype->id());
    EXPECT_EQ(made->key(), c.prototype->key());
    EXPECT_STREQ(made->name(), c.name);
    EXPECT_EQ(made->parent(), c.parent);
    EXPECT_EQ(&made->machine(), static_cast<StateMachine::_MachineBase*>(machine));
    // The new instance has a state object of its own and does not share the prototype's.
    EXPECT_NE(made->stateObject(), c.prototype->stateObject());
  }
  // The machine's own instances are untouched.
  EXPECT_EQ(&SmAA::getInstance(*machine), &aa);
}

TEST_F(StateMachineTest, DispatchCallsTheCurrentState) {
  go(T_A);
  // evGoto takes an int, so the enum value is cast to match the parameter type of the member
  // pointer.
  machine->dispatch(&SmTop::evGoto, static_cast<int>(T_B));
  EXPECT_TRUE(machine->isCurrent<SmB>());
}

}  // namespace
