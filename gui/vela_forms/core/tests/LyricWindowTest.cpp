// The lyric window's line layout and drawing, the count-down digits and the wave-effect
// window, with the fixture's "simhei16" font.
#include <gtest/gtest.h>

#include "SingFixture.h"
#include "vela_forms/core/GuiWndLyric.h"

namespace formstest {
namespace {

using Gui::_tGuiLyricInfo;
using Gui::CGuiWndLyric;
using Gui::CSongBegin;

// Gives the words one shared x, so a test can tell whether a setter replaced the caller's offsets
// or kept them. Widths are left for the setter to fill in.
std::vector<_tGuiLyricInfo> words(std::initializer_list<const char*> texts, int x = 0) {
  std::vector<_tGuiLyricInfo> out;
  for (const char* t : texts) {
    _tGuiLyricInfo w;
    w.text = t;
    w.x = x;
    out.push_back(w);
  }
  return out;
}

// Holds an 800 by 70 lyric window and the font that the expected widths are measured with. The
// window's size enters many expected numbers, such as the right edge of 800 and the clip bottom of
// 73 = 3 + 70.
class LyricWindow : public SingFixture {
 protected:
  void SetUp() override {
    SingFixture::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the window would be created on a fixture that failed to start.
    if (HasFatalFailure()) return;
    lyric = create<CGuiWndLyric>("GuiWndLyric", "CGuiWndLyric", 800, 70);
    ASSERT_NE(lyric, nullptr);
    font = &CEGUI::FontManager::getSingleton().get("simhei16");
  }
  // Measures at scale 1. The tests multiply by 1.5 themselves, which is the text scale of the KTV
  // layout.
  float extent(const char* text) const { return font->getTextExtent(text, 1.0f); }
  // The cursor image's draw item, or null.
  const Gui::GuiDrawItem* cursorItem() {
    // The result points into the draw list held by the window, and the list is built anew on each
    // call. Fetch the item again after changing the window's state instead of keeping an old
    // pointer.
    for (const Gui::GuiDrawItem& item : lyric->buildDrawList())
      if (shortName(item) == "ImageLyricCursor") return &item;
    return nullptr;
  }
  CGuiWndLyric* lyric = nullptr;
  const CEGUI::Font* font = nullptr;
};

TEST_F(LyricWindow, LineWidthsAndOffsets) {
  std::vector<_tGuiLyricInfo> one = words({"Sing"});
  // The returned width is the scaled text extent. The same value must also land in the caller's
  // word and in the stored line width.
  EXPECT_FLOAT_EQ(lyric->setFirstLine(one, true), extent("Sing") * 1.5f);
  EXPECT_FLOAT_EQ(one[0].width, extent("Sing") * 1.5f);
  EXPECT_FLOAT_EQ(lyric->lineWidth(0), extent("Sing") * 1.5f);
  EXPECT_EQ(lyric->lineX(0), 130.0f);

  // The offset 99 is a marker: the KTV layout has to overwrite it, so the first word ends up at 0.
  std::vector<_tGuiLyricInfo> three = words({"We", "sing", "on"}, 99);
  const float result = lyric->setFirstLine(three, false);
  EXPECT_FLOAT_EQ(result, extent("Wesingon") * 1.5f);
  // The return value leaves the gaps out, while the stored line width includes them: three words
  // have two gaps of 6 pixels, hence 12.
  EXPECT_FLOAT_EQ(lyric->lineWidth(0), extent("Wesingon") * 1.5f + 12);
  const float w0 = extent("We") * 1.5f, w1 = extent("sing") * 1.5f;
  EXPECT_EQ(three[0].x, 0);
  // Offsets are relative to the line start and are cut to whole pixels after the sum, so the
  // fractions of w0 and w1 carry into the third word's offset before it is cut.
  EXPECT_EQ(three[1].x, static_cast<int>(w0 + 6));
  EXPECT_EQ(three[2].x, static_cast<int>(w0 + 6 + w1 + 6));
  ASSERT_EQ(lyric->firstLine().size(), 3u);
  EXPECT_EQ(lyric->firstLine()[2].x, three[2].x);
}

TEST_F(LyricWindow, SecondLineEndsHundredPixelsBeforeTheRightEdge) {
  std::vector<_tGuiLyricInfo> line = words({"a", "b", "c", "d"});
  lyric->setSecondLine(line, false);
  // The second line is aligned from the right, so its start depends on its own width including
  // gaps, unlike the fixed 130 of the first line.
  EXPECT_FLOAT_EQ(lyric->lineX(1), 800 - lyric->lineWidth(1) - 100);
  EXPECT_GT(lyric->lineX(1), 100.0f);
  // In a window 300 wider than the line plus the margin the line starts at 300... and
  // at 400 for a line 300 wide in 800 pixels, whatever the words.
  lyric->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, lyric->lineWidth(1) + 400),
                              CEGUI::UDim(0, 70)));
  // Setting the line again works out its start from the new window width: (w + 400) - w - 100 =
  // 300, where w is the line width.
  lyric->setSecondLine(line, false);
  EXPECT_FLOAT_EQ(lyric->lineX(1), 300.0f);
}

TEST_F(LyricWindow, ScoreLayoutFirstLineKeepsCallersOffsets) {
  lyric->m_ktvLayout = false;
  std::vector<_tGuiLyricInfo> first = words({"x", "y"}, 42);
  lyric->setFirstLine(first, false);
  // Outside the KTV layout the caller places the first line's words, so 42 survives. The second
  // line is still laid out from 0 by the setter, whichever layout is on.
  EXPECT_EQ(first[1].x, 42);
  std::vector<_tGuiLyricInfo> second = words({"x", "y"}, 42);
  lyric->setSecondLine(second, false);
  EXPECT_EQ(second[0].x, 0);
}

TEST_F(LyricWindow, KtvSungAndUnsungHalves) {
  std::vector<_tGuiLyricInfo> line = words({"ab", "cd"});
  lyric->setFirstLine(line, false);
  lyric->m_firstProgress = 0.5f;
  const Gui::GuiDrawList& list = lyric->buildDrawList();
  // Two words give a sung and an unsung item each, in that order per word. The check is a lower
  // bound because other items, such as the cursor image, may follow the text.
  ASSERT_GE(list.size(), 4u);
  // Progress runs over the whole line and not over single words, so both words share one split:
  // half the line width, moved right by the line start of 130.
  const float split = lyric->lineWidth(0) * 0.5f + 130;
  const Gui::GuiDrawItem& sung = list[0];
  const Gui::GuiDrawItem& unsung = list[1];
  EXPECT_EQ(sung.kind, Gui::GuiDrawItem::KIND_TEXT);
  EXPECT_EQ(*sung.text, CEGUI::String("ab"));
  EXPECT_EQ(sung.area.getPosition(), CEGUI::Vector2f(130, 3));
  EXPECT_EQ(sung.scaleX, 1.5f);
  // Both halves draw the same text at the same position, and just the clip separates them. The
  // sung clip ends where the unsung one begins; a gap or overlap there would show as a seam in the
  // glyphs.
  EXPECT_EQ(sung.clip, CEGUI::Rectf(0, 3, split, 73));
  EXPECT_EQ(unsung.clip, CEGUI::Rectf(split, 3, 800, 73));
  EXPECT_EQ(sung.colours.d_top_left.getARGB(), 0xff65ccf4u);
  EXPECT_EQ(sung.colours.d_bottom_right.getARGB(), 0xff2366dfu);
  EXPECT_EQ(unsung.colours.d_top_right.getARGB(), 0xffddddddu);
  // Index 2 is the sung half of the second word, placed at the line start plus that word's offset.
  EXPECT_EQ(list[2].area.getPosition(), CEGUI::Vector2f(130 + line[1].x, 3));
}

TEST_F(LyricWindow, CursorRunsAheadOfTheLineThenAlongIt) {
  std::vector<_tGuiLyricInfo> first = words({"one", "two"});
  std::vector<_tGuiLyricInfo> second = words({"three"});
  lyric->setFirstLine(first, false);
  lyric->setSecondLine(second, false);
  // Lead-in halfway: the right edge 50 pixels before the line.
  lyric->setLeadIn(0.5f);
  const Gui::GuiDrawItem* c = cursorItem();
  ASSERT_NE(c, nullptr);
  // The lead-in covers the 100 pixels before the line: at 0.5 half of them remain, so the right
  // edge is at 130 - 50 = 80.
  EXPECT_FLOAT_EQ(c->area.right(), 130 - 50);
  EXPECT_EQ(c->area.getSize(), CEGUI::Sizef(12, 18));
  // The clip starts at 30 = 130 - 100, the point where the lead-in begins, so a cursor further
  // left stays hidden.
  EXPECT_EQ(c->clip, rect(30, 3, 800, 18));
  // Along the sung boundary.
  lyric->m_firstProgress = 0.25f;
  c = cursorItem();
  ASSERT_NE(c, nullptr);
  // Once the line has progress, the cursor's right edge follows the same split that divides sung
  // from unsung text.
  EXPECT_FLOAT_EQ(c->area.right(), lyric->lineWidth(0) * 0.25f + 130);
  // The first line sung: no cursor.
  lyric->m_firstProgress = 1.0f;
  EXPECT_EQ(cursorItem(), nullptr);
  // The second line sung to its end with the cursor on it.
  lyric->m_firstProgress = 0;
  lyric->m_secondProgress = 1.0f;
  // The first line's progress is back at 0 here, so what places the cursor on the second line is
  // this flag and not a finished first line.
  lyric->setCursorLine(false);
  c = cursorItem();
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->area.right(), lyric->lineX(1) + lyric->lineWidth(1));
  EXPECT_EQ(c->area.top(), 36.0f);
  // The two lines end differently: the first loses its cursor at exactly 1.0, while the second
  // still shows it at 1.0 and drops it once progress goes beyond.
  lyric->m_secondProgress = 1.01f;
  EXPECT_EQ(cursorItem(), nullptr);
}

TEST_F(LyricWindow, ScoreLayoutDrawsWordsInsideTheWindowOnly) {
  lyric->m_ktvLayout = false;
  lyric->m_firstProgress = 0.2361111f;
  struct Case {
    int x;
    bool drawn;
  };
  // A word is drawn when its x lies strictly between -20 and 788. The pairs sit one pixel apart on
  // either side of both limits.
  for (const Case& c : std::vector<Case>{{-20, false}, {-19, true}, {787, true}, {788, false}}) {
    SCOPED_TRACE(c.x);
    std::vector<_tGuiLyricInfo> line = words({"la"}, c.x);
    lyric->setFirstLine(line, false);
    const Gui::GuiDrawList& list = lyric->buildDrawList();
    // One visible word gives exactly its two halves, so no cursor image is drawn in this layout.
    ASSERT_EQ(list.size(), c.drawn ? 2u : 0u);
    if (!c.drawn) continue;
    EXPECT_EQ(list[0].area.getPosition(), CEGUI::Vector2f(static_cast<float>(c.x), 6));
    EXPECT_EQ(list[0].scaleX, 1.0f);
    // Here progress spans the window between 6-pixel margins and not the line: 6 + 788 x 0.2361111
    // is about 192.06, wherever the word stands.
    const float split = 6 + (794 - 6) * 0.2361111f;
    EXPECT_FLOAT_EQ(list[0].clip.right(), split);
    EXPECT_FLOAT_EQ(list[1].clip.left(), split);
    EXPECT_EQ(list[1].clip.bottom(), 64.0f);
  }
}

TEST_F(LyricWindow, ClearKeepsProgressAndLayout) {
  std::vector<_tGuiLyricInfo> line = words({"a"});
  lyric->setFirstLine(line, false);
  lyric->setSecondLine(line, false);
  lyric->setLeadIn(0.7f);
  lyric->setCursorTime(12.0f);
  lyric->setCursorLine(false);
  lyric->m_firstProgress = 0.3f;
  lyric->m_ktvLayout = false;
  // Everything tied to the two lines is reset, including the lead-in and the cursor. Progress and
  // the layout flag are given values that differ from a plain reset, so losing them would show.
  lyric->clear();
  EXPECT_TRUE(lyric->firstLine().empty());
  EXPECT_TRUE(lyric->secondLine().empty());
  EXPECT_EQ(lyric->leadIn(), 0.0f);
  EXPECT_EQ(lyric->cursorTime(), 0.0f);
  EXPECT_TRUE(lyric->cursorOnFirstLine());
  EXPECT_EQ(lyric->lineX(1), 0.0f);
  EXPECT_EQ(lyric->lineWidth(0), 0.0f);
  EXPECT_EQ(lyric->m_firstProgress, 0.3f);
  EXPECT_FALSE(lyric->m_ktvLayout);
}

TEST_F(LyricWindow, WithoutTheFontSettingALineLogsAndChangesNothing) {
  std::vector<_tGuiLyricInfo> line = words({"kept"});
  lyric->setFirstLine(line, false);
  // Taken before the font goes, because the fixture's font pointer and extent() must not be used
  // once the font is destroyed.
  const float width = lyric->lineWidth(0);
  CEGUI::FontManager::getSingleton().destroy("simhei16");
  std::vector<_tGuiLyricInfo> other = words({"new", "words"});
  // The failed call returns 0 and leaves both sides alone: the caller's words get no width, and
  // the window keeps its previous line.
  EXPECT_EQ(lyric->setFirstLine(other, true), 0.0f);
  EXPECT_EQ(other[0].width, 0.0f);
  ASSERT_EQ(lyric->firstLine().size(), 1u);
  EXPECT_EQ(lyric->firstLine()[0].text, CEGUI::String("kept"));
  EXPECT_EQ(lyric->lineWidth(0), width);
  bool found = false;
  // The match is on the complete text, so the level prefix, the full-width colon and the trailing
  // newline all count.
  for (const testlog::Line& l : lines())
    if (l.kind == 1 && l.text == "<5>game  ：Get font simhei16 error.\n") found = true;
  EXPECT_TRUE(found);
  // Drawing without the font: no text.
  for (const Gui::GuiDrawItem& item : lyric->buildDrawList()) EXPECT_EQ(item.kind, Gui::GuiDrawItem::KIND_IMAGE);
}

TEST_F(LyricWindow, DrawingWalksTextIntoTheGeometryBuffer) {
  std::vector<_tGuiLyricInfo> line = words({"ab"});
  lyric->setFirstLine(line, true);
  lyric->m_firstProgress = 0.5f;
  lyric->render();
  EXPECT_GT(lyric->getGeometryBuffer().getVertexCount(), 0u);
  // No render follows, so this shows that clear() itself empties the geometry and does not wait
  // for the next drawing.
  lyric->clear();
  EXPECT_EQ(lyric->getGeometryBuffer().getVertexCount(), 0u);
}

class CountDown : public SingFixture {
 protected:
  void SetUp() override {
    SingFixture::SetUp();
    if (HasFatalFailure()) return;
    begin = create<CSongBegin>("SongBegin", "SongBegin", 200, 40);
    ASSERT_NE(begin, nullptr);
  }
  CSongBegin* begin = nullptr;
};

TEST_F(CountDown, NumbersAsDigitImagesLeftToRight) {
  struct Case {
    int value;
    std::vector<std::string> images;
  };
  // Zero still needs one digit, and a negative number is shown as 0. The zeros inside 120 and 1009
  // must not be dropped.
  const std::vector<Case> cases = {{0, {"Grade0"}},
                                   {-5, {"Grade0"}},
                                   {7, {"Grade7"}},
                                   {120, {"Grade1", "Grade2", "Grade0"}},
                                   {1009, {"Grade1", "Grade0", "Grade0", "Grade9"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    begin->setNumber(c.value);
    EXPECT_EQ(names(begin->buildDrawList()), c.images);
  }
  begin->setNumber(120);
  const Gui::GuiDrawList& list = begin->buildDrawList();
  // Grade1 is 11 wide, Grade2 12.
  EXPECT_EQ(list[0].area, rect(0, 3, 11, 20));
  // Each digit advances by its own image width, so the left edges are 0, 11 and 11 + 12 = 23.
  EXPECT_EQ(list[1].area, rect(11, 3, 12, 20));
  EXPECT_EQ(list[2].area, rect(23, 3, 10, 20));
  begin->clear();
  EXPECT_TRUE(begin->buildDrawList().empty());
}

TEST_F(CountDown, TicksAtMostThreeTimesOncePerQuarter) {
  // A quarter of the duration 4 is 1 s, and a tick needs more than that since the last one.
  begin->m_duration = 4;
  begin->m_stepsLeft = 3;
  begin->m_lastStep = 0;
  // At 1.0 the gap is exactly 1, so nothing happens; 1.01 ticks. At 2.0 the gap is 0.99, and at
  // 2.02 it is 1.01, so that ticks. At 10.0 no steps are left and the count stays at 0.
  const std::vector<std::pair<float, int>> steps = {{0.5f, 3},  {1.0f, 3}, {1.01f, 2}, {2.0f, 2},
                                                    {2.02f, 1}, {3.1f, 0}, {10.0f, 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.first);
    begin->updateCountDown(s.first);
    EXPECT_EQ(begin->m_stepsLeft, s.second);
  }
  // The last tick stores the time passed in, not a multiple of the quarter, and a call without
  // steps left does not touch it.
  EXPECT_FLOAT_EQ(begin->m_lastStep, 3.1f);
  begin->clear();
  EXPECT_EQ(begin->m_stepsLeft, 0);
  EXPECT_EQ(begin->m_duration, 0.0f);
}

TEST_F(CountDown, WaveEffectIsCreatedStoppedAndDrawsNothing) {
  auto* effect = create<Gui::CGuiWaveEffect>("GuiWaveEffect", "Effect", 100, 100);
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(effect->stopped());
  EXPECT_EQ(effect->activeCount(), 0);
  effect->render();
  EXPECT_EQ(effect->getGeometryBuffer().getVertexCount(), 0u);
}

}  // namespace
}  // namespace formstest
