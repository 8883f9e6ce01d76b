/*
 * Checks how grades are queued and handed to the listener, with the clock under the test's
 * control. Grades go in through the facade's grade listener, and update() is called on that
 * listener directly, so no room is needed for delivery. The tick source replaces the system clock
 * from before the facade is created until after it is destroyed, which makes lateness and delay
 * exact to the millisecond.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "AvTestKit.h"

namespace {

using namespace avtest;

// Atomic, so that a thread of the engine may read the tick while the test moves it.
std::atomic<uint32_t> g_now{0};
uint32_t testTick() { return g_now; }

// The default sentence score of -1 queues no sentence grade, so a test that passes only a time
// sees real-time grades alone.
_tAvGradeRecord record(int32_t time, float sentenceScore = -1.0f) {
  return _tAvGradeRecord{time, 48.0f, 1, 700.0f, 350.0f, 1, sentenceScore, 4, 1.1f, 0};
}

// The grade queue of a facade on the real engine, the clock moved by hand.
class GradeQueueTest : public testing::Test {
 protected:
  // Also called by hand to get a fresh facade in the middle of a test, hence the clearing of the
  // recorded grades and calls, which would otherwise carry over from the facade before.
  void SetUp() override {
    Os::setTickSource(testTick);
    g_now = 1000;
    m_listener.realTime.clear();
    m_listener.calls.clear();
    writeTrainingData();
    m_av = Av::createAv(&m_listener);
    ASSERT_NE(m_av, nullptr);
    m_grades = static_cast<Av::CAvImpl*>(m_av)->gradeListener();
  }
  void TearDown() override {
    Av::destroyAv(m_av);
    Os::setTickSource(nullptr);
  }
  // Gives the n grades one common tick and the times 100, 200 and so on, so a test can tell by the
  // time which of them were delivered.
  void queueAt(uint32_t tick, int n, float sentenceScore = -1.0f) {
    g_now = tick;
    for (int i = 0; i < n; ++i) {
      const _tAvGradeRecord r = record(100 * (i + 1), sentenceScore);
      m_grades->onRealTimeGrade(&r);
    }
  }
  // The listener's list is not emptied between updates, so the result grows: {100}, then {100,
  // 200}.
  std::vector<int32_t> times() const {
    std::vector<int32_t> out;
    for (const auto& g : m_listener.realTime) out.push_back(g.second.time);
    return out;
  }

  testlog::Scope m_log;
  RecordingListener m_listener;
  Av::IAv* m_av = nullptr;
  Av::CGradeListener* m_grades = nullptr;
};

TEST_F(GradeQueueTest, LateRealTimeGradesAreDroppedOnlyAtALowFrameRate) {
  struct Case {
    const char* name;
    float fps;  // < 0: never set
    int queued;
    uint32_t late;
    std::vector<std::vector<int32_t>> perUpdate;  // grades delivered by each update
  } cases[] = {
      {"20 frames a second: one a frame", 20.0f, 5, 100, {{100}, {100, 200}, {100, 200, 300}}},
      {"10 frames a second: four dropped at once", 10.0f, 5, 100, {{500}, {500}}},
      {"10 frames a second: a single late grade goes out", 10.0f, 1, 500, {{100}}},
      {"before any frame rate: as at a low rate", -1.0f, 5, 100, {{500}, {500}}},
      {"72 ms late at a low rate: dropped", 10.0f, 3, 72, {{300}}},
      {"71 ms late at a low rate: kept", 10.0f, 3, 71, {{100}, {100, 200}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new facade, since the queue and the frame rate stay with the old one. The
    // case that never sets a rate depends on this most.
    TearDown();
    SetUp();
    if (c.fps >= 0) m_av->setFrameRate(c.fps);
    queueAt(5000, c.queued);
    g_now = 5000 + c.late;
    // Five grades queued at 5000 and updated at 5100 are 100 ms late. At 10 frames a second the
    // four older ones go and 500 is delivered; the second update finds nothing, so the list stays
    // {500}. The newest grade survives however late it is.
    for (const auto& want : c.perUpdate) {
      m_grades->update(0.05f);
      EXPECT_EQ(times(), want);
    }
  }
}

TEST_F(GradeQueueTest, AReceivedGradeWaitsForItsDelay) {
  m_av->setFrameRate(60.0f);
  _tAvAudioHeader h{};
  const _tAvGradeRecord r = record(4321, 820.0f);
  putGrade(h, r);
  g_now = 10000;
  m_grades->queueReceived(h, 300);
  // With a delay of 300 the grade is due at 10300. The real-time part goes out 16 ms early, at
  // 10284 and not at 10283, while the sentence part waits for the full 10300.
  struct Step {
    uint32_t at;
    size_t realTime, sentences;
  } steps[] = {{10000, 0, 0}, {10283, 0, 0}, {10284, 1, 0}, {10299, 1, 0}, {10300, 1, 1}, {10400, 1, 1}};
  for (const auto& s : steps) {
    g_now = s.at;
    m_grades->update(0.016f);
    EXPECT_EQ(m_listener.realTime.size(), s.realTime) << s.at;
    EXPECT_EQ(m_listener.sentences.size(), s.sentences) << s.at;
  }
  const Av::_tRealTimeGrade& g = m_listener.realTime[0].second;
  EXPECT_EQ(g.time, 4321);
  EXPECT_EQ(g.accumulated_score, 350.0f);
  EXPECT_EQ(g.offset_time, 300);
  EXPECT_EQ(g.tick_count, 10000u);
  const Av::_tSentenceGrade& sg = m_listener.sentences[0];
  EXPECT_EQ(sg.sentence_index, 1);
  EXPECT_EQ(sg.sentence_score, 820.0f);
  EXPECT_EQ(sg.sentence_level, 4);
  EXPECT_FLOAT_EQ(sg.combo_value, 1.1f);
}

TEST_F(GradeQueueTest, OnlyASentenceScoreAboveMinusOneQueuesASentence) {
  m_av->setFrameRate(60.0f);
  struct Case {
    float score;
    // The limit is strict: -1 itself queues nothing, while -0.999 does.
    bool queued;
  } cases[] = {{-1.0f, false}, {-1.5f, false}, {-0.999f, true}, {0.0f, true}};
  for (const auto& c : cases) {
    m_listener.sentences.clear();
    queueAt(g_now + 1000, 1, c.score);
    m_grades->update(0.016f);
    EXPECT_EQ(m_listener.sentences.size(), c.queued ? 1u : 0u) << c.score;
  }
}

TEST_F(GradeQueueTest, OfTheFinalScoresAndLevelsOnlyTheNewestArrives) {
  const float first = 510.0f, second = 720.5f;
  m_grades->onTotalGrade(&first);
  m_grades->onTotalGrade(&second);
  // Two level calls lead to one onSingerLevel, so both kinds of level share one pending value. The
  // test counts the call and does not look at the level passed.
  m_grades->onNetSingerLevel(3);
  m_grades->onSingerLevel(9);
  m_grades->update(0.016f);
  EXPECT_EQ(m_listener.totals, (std::vector<float>{720.5f}));
  EXPECT_EQ(std::count(m_listener.calls.begin(), m_listener.calls.end(), "onSingerLevel"), 1);
  m_grades->update(0.016f);
  EXPECT_EQ(m_listener.totals.size(), 1u) << "the queue was emptied";
}

TEST_F(GradeQueueTest, TheLatenessSurvivesTheWrapOfTheTickCount) {
  m_av->setFrameRate(10.0f);
  // Queued 16 ms before the wrap; now 84 ms after it: 100 ms late.
  queueAt(0xFFFFFFF0u, 2);
  // Unsigned subtraction carries over the wrap: 0x54 minus 0xFFFFFFF0 is 84 + 16 = 100, above the
  // 72 ms limit. A plain comparison of the two ticks would take the grade for one from the future.
  g_now = 0x54;
  m_grades->update(0.1f);
  EXPECT_EQ(times(), (std::vector<int32_t>{200})) << "the older one dropped as late";
  // Due 300 ms after 16 ms before the wrap: not yet at 80 ms past it.
  _tAvAudioHeader h{};
  const _tAvGradeRecord r = record(999);
  putGrade(h, r);
  g_now = 0xFFFFFFF0u;
  m_grades->queueReceived(h, 300);
  g_now = 0x50;
  m_grades->update(0.1f);
  EXPECT_EQ(m_listener.realTime.size(), 1u);
  // The sum wraps to 268, which is 284 ms after queueing and so the first tick at which a delay of
  // 300 lets the real-time grade out.
  g_now = 0xFFFFFFF0u + 300u - 16u;
  m_grades->update(0.1f);
  EXPECT_EQ(m_listener.realTime.size(), 2u);
}

TEST_F(GradeQueueTest, PeekCopiesTheOldestAndLeavesItQueued) {
  Av::_tRealTimeGrade out;
  out.time = 77;
  EXPECT_FALSE(m_av->peekRealTimeGrade(&out));
  EXPECT_EQ(out.time, 77) << "the buffer is left as it was";
  queueAt(2000, 3);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(m_av->peekRealTimeGrade(&out));
    EXPECT_EQ(out.time, 100);
  }
  m_av->setFrameRate(60.0f);
  // One grade leaves per update at this rate, so three updates empty the queue and the fourth must
  // add nothing.
  for (int i = 0; i < 4; ++i) m_grades->update(0.016f);
  EXPECT_EQ(times(), (std::vector<int32_t>{100, 200, 300})) << "all three stayed queued";
}

}  // namespace
