// The pitch wave window's draw list and trail over a skin of known sizes.
#include <gtest/gtest.h>

#include "SingFixture.h"
#include "vela_forms/core/GuiWndWave.h"

namespace formstest {
namespace {

using Gui::_tGuiLyricCursorInfo;
using Gui::_tGuiWaveInfo;
using Gui::CGuiWndWave;

_tGuiWaveInfo note(int left, int right, int y) {
  _tGuiWaveInfo n;
  n.left = left;
  n.right = right;
  n.centre = y;
  return n;
}

// The cast lets a test pass ranks outside the drawn ones, such as 0 and 4. The default 3 is the
// rank drawn with the green cursor.
_tGuiLyricCursorInfo at(int x, int y, int rank = 3) {
  return _tGuiLyricCursorInfo(x, y, false, static_cast<_tGuiLyricCursorInfo::_eRank>(rank));
}

// One expected draw item. The clip is compared only when clipped is true, so unclipped rows leave
// it empty.
struct Quad {
  std::string image;
  CEGUI::Rectf area;
  bool clipped;
  CEGUI::Rectf clip;
};

// Compares items in drawing order. The size assertion guards the indexing below, but being fatal
// only inside this helper it does not stop the calling test.
void expectQuads(const Gui::GuiDrawList& list, const std::vector<Quad>& want) {
  ASSERT_EQ(list.size(), want.size()) << ::testing::PrintToString(names(list));
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    EXPECT_EQ(shortName(list[i]), want[i].image);
    EXPECT_EQ(list[i].area, want[i].area);
    EXPECT_EQ(list[i].clipped, want[i].clipped);
    if (want[i].clipped) {
      EXPECT_EQ(list[i].clip, want[i].clip);
    }
  }
}

// The window is 400 by 100, so 400 is the first x outside it; the edge cases below are built
// around that number.
class WaveWindow : public SingFixture {
 protected:
  void SetUp() override {
    SingFixture::SetUp();
    if (HasFatalFailure()) return;
    wave = create<CGuiWndWave>("GuiWndWave", "CGuiWndWave", 400, 100);
    ASSERT_NE(wave, nullptr);
  }
  CGuiWndWave* wave = nullptr;
};

// Set 0: left and right 6 wide, the middle 12 high (top = y - 6).
struct BarCase {
  const char* what;
  _tGuiWaveInfo n;
  std::vector<Quad> quads;
};

// Notes under 10 pixels draw nothing, those up to 12 (both end pieces together) draw two clipped
// halves, and longer ones get a middle. For 10 to 40 the ends cover 10 to 16 and 34 to 40, leaving
// 18 for the middle. For 10 to 21 the half is 11 / 2 = 5, so the clips reach 10 to 15 and 15 to 20
// and the last pixel stays empty. For 380 to 400 the end moves to 399, which puts the right piece
// at 393.
TEST_F(WaveWindow, BarModeNotesByLength) {
  const std::vector<BarCase> cases = {
      {"9 pixels", note(10, 19, 50), {}},
      {"exactly 10: clipped halves",
       note(10, 20, 50),
       {{"ImageWaveLeft0", rect(10, 44, 6, 12), true, rect(10, 44, 5, 12)},
        {"ImageWaveRight0", rect(14, 44, 6, 12), true, rect(15, 44, 5, 12)}}},
      {"11: halves truncated",
       note(10, 21, 50),
       {{"ImageWaveLeft0", rect(10, 44, 6, 12), true, rect(10, 44, 5, 12)},
        {"ImageWaveRight0", rect(15, 44, 6, 12), true, rect(15, 44, 5, 12)}}},
      {"12: both end pieces, still halves",
       note(10, 22, 50),
       {{"ImageWaveLeft0", rect(10, 44, 6, 12), true, rect(10, 44, 6, 12)},
        {"ImageWaveRight0", rect(16, 44, 6, 12), true, rect(16, 44, 6, 12)}}},
      {"longer: middle, left, right",
       note(10, 40, 50),
       {{"ImageWaveMiddle0", rect(16, 44, 18, 12), false, {}},
        {"ImageWaveLeft0", rect(10, 44, 6, 12), false, {}},
        {"ImageWaveRight0", rect(34, 44, 6, 12), false, {}}}},
      {"start at or left of 0 starts at 1",
       note(0, 40, 51),
       {{"ImageWaveMiddle0", rect(7, 45, 27, 12), false, {}},
        {"ImageWaveLeft0", rect(1, 45, 6, 12), false, {}},
        {"ImageWaveRight0", rect(34, 45, 6, 12), false, {}}}},
      {"end at or past the width ends at width - 1",
       note(380, 400, 50),
       {{"ImageWaveMiddle0", rect(386, 44, 7, 12), false, {}},
        {"ImageWaveLeft0", rect(380, 44, 6, 12), false, {}},
        {"ImageWaveRight0", rect(393, 44, 6, 12), false, {}}}},
      {"wholly left", note(-50, -20, 50), {}},
      {"wholly right", note(420, 500, 50), {}},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.what);
    wave->setWaveInfo({c.n}, true);
    expectQuads(wave->buildDrawList(), c.quads);
  }
}

// The overlay follows the three normal pieces, hence the offset of 3 into the list. The note 10 to
// 40 shifts to 9 to 39: left piece at 9, right piece at 39 - 5 = 34, and the middle fills the 20
// between 14 and 34. Its top is 50 - 14 / 2 = 43.
TEST_F(WaveWindow, HighlightOverlayOneLeftWithPulseAlpha) {
  wave->setWaveInfo({note(10, 40, 50)}, true);
  wave->startHighlight(0);
  // Pairs of pulse alpha and drawn alpha: the drawn value is held between 0.01 and 1, so the
  // overlay never fades out entirely.
  const std::vector<std::pair<float, float>> alphas = {{1.03f, 1.0f}, {-0.02f, 0.01f}, {0.0f, 0.01f}, {0.5f, 0.5f}};
  for (const auto& a : alphas) {
    SCOPED_TRACE(a.first);
    wave->highlightPulse().alpha = a.first;
    const Gui::GuiDrawList& list = wave->buildDrawList();
    // Set 1: ends 5 wide, middle 14 high, at x0 - 1 and x1 - 1.
    expectQuads(std::vector<Gui::GuiDrawItem>(list.begin() + 3, list.end()),
                {{"ImageWaveMiddle1", rect(14, 43, 20, 14), false, {}},
                 {"ImageWaveLeft1", rect(9, 43, 5, 14), false, {}},
                 {"ImageWaveRight1", rect(34, 43, 5, 14), false, {}}});
    for (size_t i = 3; i < list.size(); ++i) EXPECT_FLOAT_EQ(list[i].colours.d_top_left.getAlpha(), a.second);
    EXPECT_FLOAT_EQ(list[0].colours.d_top_left.getAlpha(), 1.0f);
  }
}

TEST_F(WaveWindow, HighlightPulsesOnlyOnceStartedAndKeepsPulsing) {
  wave->update(0.5f);
  EXPECT_FLOAT_EQ(wave->highlightPulse().alpha, 0.0f);
  // No notes are set, so index 7 matches nothing; the pulse runs regardless of whether its note
  // exists.
  wave->startHighlight(7);
  for (int i = 0; i < 4; ++i) wave->update(0.25f);
  EXPECT_FLOAT_EQ(wave->highlightPulse().alpha, 1.0f);
  // 1 s up, 1 s down, then again from 0.
  for (int i = 0; i < 5; ++i) wave->update(0.25f);
  EXPECT_FLOAT_EQ(wave->highlightPulse().alpha, 0.25f);
  // This step brings both elapsed time and alpha back to 0 and the next one raises alpha again, so
  // the pulse starts over instead of finishing.
  wave->update(0.25f);
  EXPECT_FLOAT_EQ(wave->highlightPulse().elapsed, 0.0f);
  EXPECT_FLOAT_EQ(wave->highlightPulse().alpha, 0.0f);
  wave->update(0.25f);
  EXPECT_GT(wave->highlightPulse().alpha, 0.0f);
  EXPECT_FALSE(wave->highlightPulse().finished);
}

TEST_F(WaveWindow, TrailSnapsAndKeepsLevelRuns) {
  // Left3 is 8 high: y snaps down to a multiple of 8.
  wave->setCursorRect(at(10, 20));
  wave->setCursorRect(at(20, 21));
  wave->setCursorRect(at(30, 23));
  // All three heights snap to 16. The third point extends the level run by replacing the second,
  // so only the ends at 10 and 30 remain.
  ASSERT_EQ(wave->trail().size(), 2u);
  EXPECT_EQ(wave->trail()[0].x, 10);
  EXPECT_EQ(wave->trail()[1].x, 30);
  EXPECT_EQ(wave->trail()[1].y, 16);
  EXPECT_EQ(wave->trail()[1].rank, 3);
  // A change of height starts a new run; one at the last x is dropped.
  wave->setCursorRect(at(40, 33));
  // This point shares x 40 with the one before, so its height of 90 is ignored and the entry keeps
  // 33 snapped to 32.
  wave->setCursorRect(at(40, 90));
  ASSERT_EQ(wave->trail().size(), 3u);
  EXPECT_EQ(wave->trail()[2].y, 32);
  // Two points at one y that follow a different y are both kept.
  wave->setCursorRect(at(50, 33));
  EXPECT_EQ(wave->trail().size(), 4u);
  wave->clearTrail();
  EXPECT_TRUE(wave->trail().empty());
}

TEST_F(WaveWindow, TrailHitsOnlyWithinToleranceOfFirstLongNote) {
  // Left2 is 10 high: tolerance 5.
  struct Case {
    std::vector<_tGuiWaveInfo> notes;
    int y;
    bool hit;
    int wantY;
  };
  // A hit takes the note's own y, and both limits count: 45 and 55 hit a note at 50. A miss snaps
  // down to a multiple of 8 instead, so 44 becomes 40 and 50 becomes 48. The note's right end
  // counts as under the cursor, as 100 to 110 shows, while one starting at 111 is not reached.
  // Only the first long enough note is tried, so a later note at the right height does not rescue
  // a miss.
  const std::vector<Case> cases = {
      {{note(100, 120, 50)}, 54, true, 50},
      {{note(100, 120, 50)}, 55, true, 50},
      {{note(100, 120, 50)}, 45, true, 50},
      {{note(100, 120, 50)}, 56, false, 56},
      {{note(100, 120, 50)}, 44, false, 40},
      {{note(100, 109, 50)}, 50, false, 48},
      // Under the cursor: 9 pixels long gives no hit, 10 pixels one.
      {{note(105, 114, 50)}, 50, false, 48},
      {{note(110, 119, 50)}, 50, false, 48},
      {{note(105, 115, 50)}, 50, true, 50},
      {{note(100, 110, 50)}, 50, true, 50},
      // A short note is passed over, not taken as the first note.
      {{note(105, 114, 50), note(100, 130, 80)}, 80, true, 80},
      {{note(100, 109, 50), note(100, 130, 50)}, 50, true, 50},
      {{note(100, 130, 50), note(100, 130, 80)}, 80, false, 80},
      {{note(111, 130, 50)}, 50, false, 48},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    // Every case uses the same x, and a point at the last x would be dropped, so the trail must be
    // emptied first.
    wave->clearTrail();
    wave->setWaveInfo(c.notes, false);
    wave->setCursorRect(at(110, c.y));
    ASSERT_EQ(wave->trail().size(), 1u);
    EXPECT_EQ(wave->trail()[0].hit, c.hit);
    EXPECT_EQ(wave->trail()[0].y, c.wantY);
  }
}

TEST_F(WaveWindow, TrailPiecesHitsMissesAndHead) {
  wave->setWaveInfo({note(100, 300, 50)}, false);
  wave->setCursorRect(at(110, 50));
  // 52 is within the tolerance and is stored as 50, which makes a level hit run from 110 to 150.
  // The 7 wide head ends where the run does, at 150 - 7 = 143.
  wave->setCursorRect(at(150, 52));
  Gui::GuiDrawList list = wave->buildDrawList();
  // Set 2 (ends 6, middle 9 high) at full alpha, then the head at the piece's end.
  expectQuads(std::vector<Gui::GuiDrawItem>(list.begin() + 3, list.end()),
              {{"ImageWaveLeft2", rect(110, 45.5f, 6, 9), false, {}},
               {"ImageWaveMiddle2", rect(116, 45.5f, 28, 9), false, {}},
               {"ImageWaveRight2", rect(144, 45.5f, 6, 9), false, {}},
               {"ImageWaveMove", rect(143, 45.5f, 7, 9), false, {}}});
  EXPECT_FLOAT_EQ(list[3].colours.d_top_left.getAlpha(), 1.0f);
  EXPECT_TRUE(wave->headShown());
  // A miss run at another height: no piece for the change, set 3 at half alpha, no head.
  wave->setCursorRect(at(200, 70));
  // Both heights snap to 64, and the 6 high middle puts the top at 61. The run is 11 long and
  // splits into halves of 5.5, not truncated as for the notes. The six items skipped below are the
  // note and the hit run.
  wave->setCursorRect(at(211, 71));
  list = wave->buildDrawList();
  expectQuads(std::vector<Gui::GuiDrawItem>(list.begin() + 6, list.end()),
              {{"ImageWaveLeft3", rect(200, 61, 6, 6), true, rect(200, 61, 5.5f, 6)},
               {"ImageWaveRight3", rect(205, 61, 6, 6), true, rect(205.5f, 61, 5.5f, 6)}});
  EXPECT_FLOAT_EQ(list[6].colours.d_top_left.getAlpha(), 0.5f);
  EXPECT_FALSE(wave->headShown());
  // A miss run shorter than 10 draws nothing.
  wave->clearTrail();
  wave->setCursorRect(at(200, 70));
  wave->setCursorRect(at(209, 70));
  // Only the three pieces of the note are left.
  EXPECT_EQ(wave->buildDrawList().size(), 3u);
}

TEST_F(WaveWindow, SparkleFramesAndPlacement) {
  wave->setWaveInfo({note(100, 300, 50)}, false);
  wave->addHitEffect(0, 0);
  ASSERT_EQ(wave->hitEffects().size(), 1u);
  // Pairs of animation frame and image. The frame is a fraction spread over the thirteen images,
  // so 0.5 shows the seventh; values below 0 or above 1 stay on the first or last.
  const std::vector<std::pair<float, std::string>> frames = {{0.0f, "ImageEffectVela1"},   {0.5f, "ImageEffectVela7"},
                                                             {0.99f, "ImageEffectVela13"}, {1.0f, "ImageEffectVela13"},
                                                             {1.4f, "ImageEffectVela13"},  {-0.2f, "ImageEffectVela1"}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.first);
    wave->hitEffects()[0].anim.frame = f.first;
    const Gui::GuiDrawList& list = wave->buildDrawList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(shortName(list[3]), f.second);
  }
  // Centred on (right - w / 2, y - h / 2) whatever the scale; alpha as it is.
  wave->hitEffects()[0].anim.scale = 0.5f;
  wave->hitEffects()[0].anim.alpha = 1.2f;
  const Gui::GuiDrawItem& s = wave->buildDrawList()[3];
  // The centre uses the unscaled 20 by 16 image: (300 - 10, 50 - 8) = (290, 42). Half scale gives
  // 10 by 8 around that point, so the corner is at (285, 38).
  EXPECT_EQ(s.area, rect(285, 38, 10, 8));
  // Unlike the highlight, a burst's alpha is passed on without being limited to 1.
  EXPECT_FLOAT_EQ(s.colours.d_bottom_right.getAlpha(), 1.2f);
}

TEST_F(WaveWindow, SparkleBurstRunsAboutOneSecondThenGoes) {
  wave->setWaveInfo({note(100, 300, 50), note(310, 330, 50)}, false);
  wave->addHitEffect(1, 0);
  for (int i = 0; i < 4; ++i) wave->update(0.25f);
  EXPECT_FLOAT_EQ(wave->hitEffects()[0].anim.frame, 1.0f);
  EXPECT_EQ(shortName(wave->buildDrawList().back()), "ImageEffectVela13");
  wave->update(0.25f);
  wave->update(0.25f);
  ASSERT_EQ(wave->hitEffects().size(), 1u);
  // A finished burst stays in the list for the rest of this update and is removed by the next one,
  // so callers can still see its finished state.
  EXPECT_TRUE(wave->hitEffects()[0].anim.finished);
  wave->update(0.25f);
  EXPECT_TRUE(wave->hitEffects().empty());
}

// An index is accepted from 0 to the number of notes minus 1; others, and any index on an empty
// list, add nothing.
TEST_F(WaveWindow, SparklesOnlyForNotesOfTheList) {
  struct Case {
    size_t notes;
    int index;
    size_t effects;
  };
  for (const Case& c : std::vector<Case>{{3, 3, 0}, {3, -1, 0}, {0, 0, 0}, {3, 2, 1}, {3, 0, 1}}) {
    SCOPED_TRACE(c.index);
    std::vector<_tGuiWaveInfo> list;
    for (size_t i = 0; i < c.notes; ++i) list.push_back(note(10 + 30 * i, 30 + 30 * i, 50));
    // Setting the list also drops the burst of the previous case, so each count starts from zero.
    wave->setWaveInfo(list, false);
    wave->addHitEffect(c.index, 0);
    EXPECT_EQ(wave->hitEffects().size(), c.effects);
  }
  // A new list, even an equal one, discards running bursts.
  const std::vector<_tGuiWaveInfo> same = wave->notes();
  wave->setWaveInfo(same, false);
  EXPECT_TRUE(wave->hitEffects().empty());
  // In score mode the bursts do not run.
  wave->addHitEffect(0, 0);
  wave->m_barMode = false;
  wave->update(0.25f);
  EXPECT_FLOAT_EQ(wave->hitEffects()[0].anim.elapsed, 0.0f);
}

// Reset clears the notes, trail, sentence lines, time and cursor, but the highlight and the bursts
// carry on and still advance with update.
TEST_F(WaveWindow, ResetKeepsHighlightAndBursts) {
  wave->setWaveInfo({note(10, 40, 50)}, false);
  wave->startHighlight(0);
  wave->addHitEffect(0, 0);
  wave->setCursorRect(at(12, 50));
  wave->m_sentenceLines = {5, 6};
  wave->m_curTime = 3.5f;
  wave->reset();
  EXPECT_TRUE(wave->notes().empty());
  EXPECT_TRUE(wave->trail().empty());
  EXPECT_TRUE(wave->m_sentenceLines.empty());
  EXPECT_EQ(wave->m_curTime, 0.0f);
  EXPECT_EQ(wave->cursor().rank, 0);
  EXPECT_TRUE(wave->highlightOn());
  ASSERT_EQ(wave->hitEffects().size(), 1u);
  wave->update(0.25f);
  EXPECT_GT(wave->highlightPulse().alpha, 0.0f);
  EXPECT_GT(wave->hitEffects()[0].anim.elapsed, 0.0f);
  // Its note is gone: the burst is not drawn.
  EXPECT_TRUE(wave->buildDrawList().empty());
}

// Bars are cut to the window: -10 to 30 becomes 0 to 30, and 380 to 450 becomes 20 wide. A note
// starting exactly at 400 still adds an item of zero width, while one that ends left of 0 adds
// none. Tops use whole numbers, 50 - 7 / 2 = 47. Sentence lines are drawn for 0 to 399 only.
TEST_F(WaveWindow, ScoreModeBarsLinesAndCursor) {
  wave->m_barMode = false;
  wave->setWaveInfo({note(-10, -1, 50), note(-10, 30, 50), note(380, 450, 60), note(400, 420, 50), note(10, 20, 50)},
                    false);
  wave->m_sentenceLines = {0, 399, 400, -1};
  wave->setCursorRect(at(120, 30, 1));
  // In score mode the cursor is remembered for drawing but leaves no trail.
  EXPECT_TRUE(wave->trail().empty());
  const Gui::GuiDrawList& list = wave->buildDrawList();
  expectQuads(list, {{"ImageSongCursor", rect(79, 1, 3, 20), false, {}},
                     {"ImageSongTime", rect(0, 47, 30, 7), false, {}},
                     {"ImageSongTime", rect(380, 57, 20, 7), false, {}},
                     {"ImageSongTime", rect(400, 47, 0, 7), false, {}},
                     {"ImageSentenceLine", rect(0, 0, 2, 30 * 1.66f), false, {}},
                     {"ImageSentenceLine", rect(399, 0, 2, 30 * 1.66f), false, {}},
                     {"ImageCursorRed", rect(120, 30, 9, 9), false, {}}});
  // Item 4 is the first sentence line, after the song cursor and three bars; its tint is half
  // transparent.
  EXPECT_EQ(list[4].colours.d_top_left.getARGB(), 0x88888888u);
}

TEST_F(WaveWindow, ScoreModeCursorByRank) {
  wave->m_barMode = false;
  // Ranks without an image draw no cursor, leaving the song cursor as the single item.
  const std::vector<std::pair<int, std::string>> ranks = {
      {0, ""}, {1, "ImageCursorRed"}, {2, "ImageCursorPrimary"}, {3, "ImageCursorGreen"}, {4, ""}};
  for (const auto& r : ranks) {
    SCOPED_TRACE(r.first);
    wave->setCursorRect(at(5, 6, r.first));
    const Gui::GuiDrawList& list = wave->buildDrawList();
    ASSERT_EQ(list.size(), r.second.empty() ? 1u : 2u);
    if (!r.second.empty()) {
      EXPECT_EQ(shortName(list[1]), r.second);
    }
  }
}

TEST_F(WaveWindow, DrawingWalksTheListIntoTheGeometryBuffer) {
  // Two long notes give three pieces each, so six quads and 36 vertices.
  wave->setWaveInfo({note(10, 40, 50), note(100, 160, 50)}, true);
  wave->render();
  // Six vertices per unclipped quad.
  EXPECT_EQ(wave->getGeometryBuffer().getVertexCount(), 6u * wave->drawList().size());
  EXPECT_EQ(wave->drawList().size(), 6u);
  wave->reset();
  // The reset empties the geometry at once, without waiting for another render.
  EXPECT_EQ(wave->getGeometryBuffer().getVertexCount(), 0u);
}

}  // namespace
}  // namespace formstest
