/*
 * Checks the numbering of requests and the map that holds their records until a reply or a
 * timeout. Records are raw pointers filed under their sequence number, and a counter shared by the
 * records of a test shows who frees them. The sweep test moves the shared fake clock, so its Scope
 * must come first.
 */
#include "wiretalk/transport/Pending.h"

#include <gtest/gtest.h>

#include <vector>

#include "FakeClock.h"

namespace {

TEST(SequenceCounter, StartsAtTwoAndWraps) {
  ac::SequenceCounter seq;
  EXPECT_EQ(seq.Next(), 2);
  EXPECT_EQ(seq.Next(), 3);
  int32_t last = 0;
  for (int i = 0; i < 100; ++i) last = seq.Next();
  // Two calls gave 2 and 3, so a hundred more end at 103.
  EXPECT_EQ(last, 103);
  ac::SequenceCounter wrap;
  int32_t v = 0;
  while ((v = wrap.Next()) < ac::SequenceCounter::kMaximum) {
  }
  EXPECT_EQ(v, 100000000);
  // The maximum itself is handed out, then counting resumes at 2, so 0 and 1 do not appear after
  // the wrap.
  EXPECT_EQ(wrap.Next(), 2);
  EXPECT_EQ(wrap.Next(), 3);
}

// Records count their own destruction so leaks and double frees show.
struct Counted : ac::ReserveDataS {
  explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
  ~Counted() override { --*alive_; }
  int* alive_;
};

Counted* Make(int* alive, int32_t seq, int64_t sentAt) {
  auto* r = new Counted(alive);
  r->kind = 3;
  r->command = 900 + seq;
  r->sequence = seq;
  r->sentAt = sentAt;
  return r;
}

TEST(TMSeqMap, InsertKeepsFirstAndSetReplaces) {
  int alive = 0;
  ac::TMSeqMap map;
  Counted* first = Make(&alive, 5, 0);
  Counted* second = Make(&alive, 5, 0);
  EXPECT_TRUE(map.Insert(5, first));
  EXPECT_FALSE(map.Insert(5, second));
  ASSERT_NE(map.Find(5), nullptr);
  EXPECT_EQ(*map.Find(5), first);
  map.Set(5, second);
  EXPECT_EQ(*map.Find(5), second);
  // Set and Erase drop the pointer without freeing the record, so the test deletes both itself; a
  // map that freed them would cause a double delete.
  delete first;
  EXPECT_EQ(map.Erase(5), 1u);
  EXPECT_EQ(map.Erase(5), 0u);
  EXPECT_EQ(map.Find(5), nullptr);
  delete second;
  EXPECT_EQ(alive, 0);
}

TEST(TMSeqMap, SweepExpiresAfterSixtySecondsOnly) {
  testclock::Scope clock(1000);
  int alive = 0;
  std::vector<int32_t> reported;
  ac::TMSeqMap map;
  map.setReporter([&](const ac::ReserveDataS& r) { reported.push_back(r.sequence); });
  map.Insert(7, Make(&alive, 7, 1000));
  map.Insert(8, Make(&alive, 8, 1000));

  struct Step {
    int64_t at;
    size_t left;
  };
  testclock::Now() = 1059;
  // A reply at t + 59 releases its record; the sweep never sees it.
  map.ReleasePending(*map.Find(8), 8);
  // Sent at 1000, record 7 is 60 seconds old at 1060 and stays; at 1061 it is 61 and goes.
  const Step steps[] = {{1030, 1}, {1060, 1}, {1061, 0}, {1100, 0}};
  for (const Step& s : steps) {
    testclock::Now() = s.at;
    map.HandleTimeout();
    EXPECT_EQ(map.Count(), s.left) << s.at;
  }
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], 7);
  // The map is still alive here, so the release and the sweep freed the records, not its
  // destructor.
  EXPECT_EQ(alive, 0);
}

}  // namespace
