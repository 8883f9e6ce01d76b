/*
 * Checks the order in which CTransactionMgr passes an event to its handles, what it does with two
 * handles of one name, and when it deletes them. TestHandle writes each visit to g_visits and its
 * own destruction to g_deleted, and it counts down the events left until it reports itself
 * finished. Handles are created with new and belong to the manager once added, so the tests never
 * delete them. Both lists are global and have to be cleared before a test compares them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumora/frame/CTransaction.h"

namespace {

std::vector<std::string> g_visits;
std::vector<std::string> g_deleted;

// Records each visit as "<tag>:<event>:<first int of the payload>".
class TestHandle : public CTransactionHandle {
 public:
  // eventsToFinish is the number of events after which isFinished() turns true. The tests pass 9
  // where the handle must outlast every event they send.
  TestHandle(const std::string& name, const std::string& tag, bool multi, bool replaceable, int eventsToFinish)
      : m_tag(tag), m_left(eventsToFinish) {
    m_name = name;
    m_multi = multi;
    m_replaceable = replaceable;
  }
  ~TestHandle() override { g_deleted.push_back(m_tag); }
  void onEvent(CTransactionEvent& event) override {
    const int value = event.getDataPack().readInt();
    g_visits.push_back(m_tag + ":" + event.getName() + ":" + std::to_string(value));
    --m_left;
    // Adds the child from inside the running event. The pointer is cleared because the manager now
    // owns the child and a later event must not add it again.
    if (child) {
      CTransactionMgr::getSingletonPtr()->addHandle(child);
      child = nullptr;
    }
  }
  // Uses <= because a handle built with 0 stands at -1 after its first event and must still count
  // as finished.
  bool isFinished() override { return m_left <= 0; }
  CTransactionHandle* child = nullptr;

 private:
  std::string m_tag;
  int m_left;
};

class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_visits.clear();
    g_deleted.clear();
  }
  std::vector<std::string> send(const std::string& name, int value) {
    g_visits.clear();
    CTransactionEvent event(name);
    event.getDataPack().writeInt(value);
    mgr.onEvent(event);
    return g_visits;
  }
  // Destroyed after the test body, so handles still held then add their tags to g_deleted; the
  // next SetUp clears them.
  CTransactionMgr mgr;
};

typedef std::vector<std::string> Visits;

TEST_F(TransactionTest, MultiBeforeSingleInNameOrder) {
  // Added out of name order on purpose, and two multi handles share the name "beta": both are kept
  // and are visited in the order they were added.
  mgr.addHandle(new TestHandle("zeta", "single-zeta", false, false, 9));
  mgr.addHandle(new TestHandle("beta", "multi-beta", true, false, 9));
  mgr.addHandle(new TestHandle("alpha", "single-alpha", false, false, 9));
  mgr.addHandle(new TestHandle("gamma", "multi-gamma", true, false, 9));
  mgr.addHandle(new TestHandle("beta", "multi-beta2", true, false, 9));
  // A null handle is ignored, which is why the count below is 5 and not 6.
  mgr.addHandle(nullptr);
  // Every handle reads the payload from the start.
  EXPECT_EQ(send("evt_net_ongetplayerinfo", 3),
            (Visits{"multi-beta:evt_net_ongetplayerinfo:3", "multi-beta2:evt_net_ongetplayerinfo:3",
                    "multi-gamma:evt_net_ongetplayerinfo:3", "single-alpha:evt_net_ongetplayerinfo:3",
                    "single-zeta:evt_net_ongetplayerinfo:3"}));
  EXPECT_EQ(mgr.handleCount(), 5u);
}

TEST(Transaction, SingleHandlesOfOneName) {
  struct Case {
    const char* what;
    bool firstReplaceable;
    std::string survivor;
    std::string dropped;
  };
  const Case cases[] = {
      {"replaceable is replaced", true, "second", "first"},
      {"kept handle stays", false, "first", "second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTransactionMgr local;
    g_deleted.clear();
    local.addHandle(new TestHandle("name", "first", false, c.firstReplaceable, 9));
    // Lets the first handle take part in an event before the second arrives, so the clash is with
    // a handle already in use. The visit it records is cleared before the event that counts.
    CTransactionEvent warm("evt");
    warm.getDataPack().writeInt(0);
    local.onEvent(warm);
    local.addHandle(new TestHandle("name", "second", false, false, 9));
    g_visits.clear();
    CTransactionEvent event("evt");
    event.getDataPack().writeInt(1);
    local.onEvent(event);
    // Exactly one entry: the losing handle has been deleted, and the survivor lives until local
    // goes out of scope.
    EXPECT_EQ(g_deleted, std::vector<std::string>{c.dropped});
    EXPECT_EQ(g_visits, Visits{c.survivor + ":evt:1"});
  }
}

TEST_F(TransactionTest, FinishedHandleIsDeletedAfterItsEvent) {
  mgr.addHandle(new TestHandle("m", "multi-once", true, false, 1));
  mgr.addHandle(new TestHandle("s", "single-once", false, false, 1));
  mgr.addHandle(new TestHandle("s2", "single-twice", false, false, 2));
  // Takes "m" and "s" from 1 to 0 and "s2" from 2 to 1, so only the first two are deleted. The
  // second event brings "s2" to 0.
  send("one", 1);
  EXPECT_EQ(g_deleted, (std::vector<std::string>{"multi-once", "single-once"}));
  EXPECT_EQ(send("two", 2), Visits{"single-twice:two:2"});
  EXPECT_EQ(mgr.handleCount(), 0u);
}

TEST_F(TransactionTest, HandleFinishedAtConstructionSeesOneEvent) {
  mgr.addHandle(new TestHandle("zero", "done", false, false, 0));
  // Being finished already does not remove a handle when it is added; it goes only after an event
  // has visited it.
  EXPECT_EQ(mgr.handleCount(), 1u);
  EXPECT_EQ(send("evt", 5), Visits{"done:evt:5"});
  EXPECT_EQ(mgr.handleCount(), 0u);
}

TEST_F(TransactionTest, HandlesAddedDuringAnEventJoinAtTheNext) {
  auto* parent = new TestHandle("p", "parent", false, false, 9);
  parent->child = new TestHandle("c", "child", true, false, 9);
  mgr.addHandle(parent);
  EXPECT_EQ(send("first", 1), Visits{"parent:first:1"});
  // The child comes first although it was added later, because it is a multi handle and the parent
  // is a single one.
  EXPECT_EQ(send("second", 2), (Visits{"child:second:2", "parent:second:2"}));
}

TEST(Transaction, DestructorDeletesEveryHandle) {
  g_deleted.clear();
  {
    CTransactionMgr local;
    local.addHandle(new TestHandle("a", "table", false, false, 9));
    CTransactionEvent event("evt");
    event.getDataPack().writeInt(0);
    local.onEvent(event);
    // Added after the last event, so no event has ever visited it. The destructor has to delete it
    // along with "a", which has been through one.
    local.addHandle(new TestHandle("b", "pending", true, false, 9));
  }
  EXPECT_EQ(g_deleted.size(), 2u);
}

}  // namespace
