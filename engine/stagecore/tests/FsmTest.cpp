/*
 * Exercises CFsm, a table that maps an event and the current state to an action whose return value
 * becomes the next state. Table-driven cases cover plain transitions, while single tests cover
 * copying, throwing and nested events. The last group mixes functions and member handlers on one
 * key, where the latest registration wins. Call counts in Param and Counter show which handler
 * really ran.
 */
#include "stagecore/Fsm.h"

#include <vector>

#include <gtest/gtest.h>
#include <boost/function.hpp>

namespace {

struct Param : Ci::CFsmParam {
  int calls = 0;
};

// Counts only when a parameter is passed, so the actions also work with the null that several
// tests use.
short to(short next, Ci::CFsmParam* p) {
  if (p) ++static_cast<Param*>(p)->calls;
  return next;
}

Ci::CFsm::Action goTo(short next) {
  return [next](Ci::CFsmParam* p) { return to(next, p); };
}

struct Entry {
  short event, state, next;
};
struct FsmCase {
  const char* name;
  short initial;
  std::vector<Entry> table;  // added in this order
  std::vector<short> events;
  std::vector<short> states;  // state after each event
  int calls;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of raw
// bytes.
void PrintTo(const FsmCase& c, std::ostream* os) { *os << c.name; }

class FsmTableTest : public ::testing::TestWithParam<FsmCase> {};

TEST_P(FsmTableTest, Transitions) {
  const FsmCase& c = GetParam();
  Ci::CFsm fsm(c.initial);
  for (const Entry& e : c.table) fsm.add(e.event, e.state, goTo(e.next));
  Param param;
  std::vector<short> states;
  for (short ev : c.events) {
    fsm.processEvent(ev, &param);
    states.push_back(fsm.getState());
  }
  EXPECT_EQ(states, c.states);
  EXPECT_EQ(param.calls, c.calls);
}

// In negativeNumbers, event 5 finds nothing in state -1, then -2 leads to -3 and 5 to 0, hence two
// calls. In chain, the final event 9 has no entry, so state 0 stays and the count ends at 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, FsmTableTest,
    ::testing::Values(FsmCase{"ignoredInOtherState", 0, {{1, 0, 2}}, {1, 1}, {2, 2}, 1},
                      FsmCase{"secondAddWins", 0, {{1, 0, 2}, {1, 0, 3}}, {1}, {3}, 1},
                      FsmCase{"staysInPlace", 4, {{1, 4, 4}}, {1, 1}, {4, 4}, 2},
                      FsmCase{"negativeNumbers", -1, {{-2, -1, -3}, {5, -3, 0}}, {5, -2, 5}, {-1, -3, 0}, 2},
                      FsmCase{"chain", 0, {{1, 0, 1}, {1, 1, 2}, {2, 2, 0}}, {1, 1, 2, 9}, {1, 2, 0, 0}, 3}),
    [](const ::testing::TestParamInfo<FsmCase>& info) { return std::string(info.param.name); });

TEST(FsmTest, AddChainsAndCopiesAreIndependent) {
  Ci::CFsm fsm(0);
  fsm.add(1, 0, goTo(1)).add(1, 1, goTo(0));
  Ci::CFsm copy(fsm);
  fsm.processEvent(1, nullptr);
  EXPECT_EQ(fsm.getState(), 1);
  EXPECT_EQ(copy.getState(), 0);
  // Two events take the copy from 0 to 1 and back to 0, which shows it has the whole table and a
  // state of its own.
  copy.processEvent(1, nullptr);
  copy.processEvent(1, nullptr);
  EXPECT_EQ(copy.getState(), 0);
  Ci::CFsm assigned(7);
  assigned = fsm;
  EXPECT_EQ(assigned.getState(), 1);
}

TEST(FsmTest, EmptyActionThrowsAndKeepsState) {
  Ci::CFsm fsm(3);
  fsm.add(1, 3, Ci::CFsm::Action());
  // The empty function throws when it is called, before there is a result to store, so state 3
  // survives.
  EXPECT_THROW(fsm.processEvent(1, nullptr), boost::bad_function_call);
  EXPECT_EQ(fsm.getState(), 3);
}

// The inner event runs in state 0 and stores 8, but the outer action then returns 5, which is
// stored last. The action goTo(9) added meanwhile applies to later events only, so 9 never
// appears.
TEST(FsmTest, ReentrantEventIsOverwrittenByOuterResult) {
  Ci::CFsm fsm(0);
  short seenInside = -1;
  fsm.add(2, 0, [&](Ci::CFsmParam*) -> short {
    seenInside = fsm.getState();
    return 8;
  });
  fsm.add(1, 0, [&](Ci::CFsmParam*) -> short {
    fsm.processEvent(2, nullptr);  // inner call still sees state 0
    EXPECT_EQ(fsm.getState(), 8);
    fsm.add(1, 0, goTo(9));  // replacing the running action is safe
    return 5;
  });
  fsm.processEvent(1, nullptr);
  EXPECT_EQ(seenInside, 0);
  EXPECT_EQ(fsm.getState(), 5);
}

// A handler object: member handlers called by the machine, for small keys straight.
struct Counter {
  int ups = 0, downs = 0;
  // Returns the running count as the next state, so the first call always leads to state 1.
  short up(Ci::CFsmParam*) { return short(++ups); }
  short down(Ci::CFsmParam*) {
    ++downs;
    return 0;
  }
};

struct MemberCase {
  const char* name;
  short event, state;  // inside and outside the small keys
};

class FsmMemberTest : public ::testing::TestWithParam<MemberCase> {};

TEST_P(FsmMemberTest, MemberHandlersRunReplaceAndCopy) {
  const MemberCase& c = GetParam();
  Counter counter;
  Ci::CFsm fsm(c.state);
  fsm.addMember<Counter, &Counter::up>(c.event, c.state, &counter);
  fsm.processEvent(c.event, nullptr);
  EXPECT_EQ(counter.ups, 1);
  EXPECT_EQ(fsm.getState(), 1);
  fsm.processEvent(c.event, nullptr);  // no action for (event, 1) unless state is 1
  // After the first event the state is 1, so the handler matches again only in the stateOne case,
  // where the second call makes ups 2.
  EXPECT_EQ(counter.ups, c.state == 1 ? 2 : 1);

  // A later action replaces the member handler, and a member handler a later one.
  Ci::CFsm other(c.state);
  other.addMember<Counter, &Counter::up>(c.event, c.state, &counter);
  // Returning to c.state keeps the key reachable, so the next registration can be tried on the
  // same machine.
  other.add(c.event, c.state, goTo(c.state));
  Param param;
  other.processEvent(c.event, &param);
  EXPECT_EQ(param.calls, 1);
  EXPECT_EQ(other.getState(), c.state);
  other.addMember<Counter, &Counter::down>(c.event, c.state, &counter);
  // Copied before the event, so both machines start in c.state. The copy keeps the pointer to the
  // same counter, which is why downs reaches 2 below.
  Ci::CFsm copy(other);
  other.processEvent(c.event, &param);
  EXPECT_EQ(param.calls, 1);
  EXPECT_EQ(counter.downs, 1);
  EXPECT_EQ(other.getState(), 0);
  copy.processEvent(c.event, nullptr);
  EXPECT_EQ(counter.downs, 2);
  EXPECT_EQ(copy.getState(), 0);
  // Unchanged since the first part: the replaced `up` handler of `other` never ran.
  EXPECT_EQ(counter.ups, c.state == 1 ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, FsmMemberTest,
                         ::testing::Values(MemberCase{"small", 2, 2}, MemberCase{"firstOutside", 4, 3},
                                           MemberCase{"stateOne", 3, 1}, MemberCase{"negative", -1, 6},
                                           MemberCase{"large", 300, 200}),
                         [](const ::testing::TestParamInfo<MemberCase>& info) { return std::string(info.param.name); });

}  // namespace
