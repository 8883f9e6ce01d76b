// The client's notice box and the stage's notice ticker: line layout, passes, timers.
#include <gtest/gtest.h>

#include <cstring>

#include "SingFixture.h"
#include "stagecore/CUtility.h"
#include "vela_forms/core/GuiWndNotice.h"

namespace formstest {
namespace {

using Gui::CGuiWndNotice;
using Gui::CGuiWndStageNotice;
using Gui::NoticeLine;

// Being in this namespace and not in Gui, the operator is not found by argument-dependent lookup
// from inside gtest's templates. That is why the loop below compares with EXPECT_TRUE instead of
// EXPECT_EQ.
bool operator==(const NoticeLine& a, const NoticeLine& b) { return a.start == b.start && a.length == b.length; }

TEST(NoticeLines, CutIntoLinesWithoutSplittingCharacters) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<NoticeLine> lines;
  };
  const std::string two = "\xb9\xab";  // one two-byte character
  // The limits are 12 bytes for the first line and 30 for later ones. With 11 letters before it,
  // the two-byte character would occupy bytes 11 and 12 and cross the limit, so the line stops at
  // 11 and the rest is 3 bytes. With 10 letters it ends exactly at 12 and stays. A lead byte with
  // nothing after it is left out and opens no line of its own.
  const std::vector<Case> cases = {
      {"25 bytes", std::string(25, 'a'), {{0, 12}, {12, 13}}},
      {"straddling character moves on", std::string(11, 'a') + two + "b", {{0, 11}, {11, 3}}},
      {"character ending at the limit stays", std::string(10, 'a') + two + "b", {{0, 12}, {12, 1}}},
      {"later lines of 30", std::string(75, 'a'), {{0, 12}, {12, 30}, {42, 30}, {72, 3}}},
      {"lone lead byte at the end is dropped", "abc\x81", {{0, 3}}},
      {"only a lone lead byte", "\x81", {}},
      {"lone lead byte after a full line", std::string(12, 'a') + "\xfd", {{0, 12}}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<NoticeLine> got = Gui::noticeLines(c.text, 12, 30);
    // Fatal, because the loop indexes both vectors by the size of the first.
    ASSERT_EQ(got.size(), c.lines.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == c.lines[i]) << i;
  }
}

// Puts the box in a root of 1024 by 768, the size that the centre and exit positions in the tests
// are worked out from.
class NoticeBox : public SingFixture {
 protected:
  void SetUp() override {
    SingFixture::SetUp();
    if (HasFatalFailure()) return;
    root = create<CEGUI::Window>("DefaultWindow", "Root", 1024, 768);
    box =
        static_cast<CGuiWndNotice*>(CEGUI::WindowManager::getSingleton().createWindow("GuiWndNotice", "CGuiWndNotice"));
    root->addChild(box);
    box->reset();
  }
  // Starts the repeating text's pass.
  void startPass(const std::string& text) {
    // An interval of 30 makes the text repeating, and a single update of 31 s takes the timer past
    // it, so the pass starts in that same call.
    box->addNotice(text, 30);
    box->updateNotice(31);
    // On failure this returns from the helper alone; the calling test carries on with a box that
    // is not showing.
    ASSERT_TRUE(box->showing());
  }
  float left() const { return box->area().d_min.d_x.d_offset; }
  CEGUI::Window* root = nullptr;
  CGuiWndNotice* box = nullptr;
};

TEST_F(NoticeBox, ConstructedTranslucentOnTopAndPassingClicks) {
  EXPECT_FLOAT_EQ(box->getAlpha(), 0.5f);
  EXPECT_TRUE(box->isAlwaysOnTop());
  EXPECT_TRUE(box->isMousePassThroughEnabled());
  EXPECT_FALSE(box->isVisible());
  // The prefix is a multi-byte string, so this counts bytes, not characters.
  EXPECT_EQ(std::strlen(CGuiWndNotice::prefix()), 18u);
}

TEST_F(NoticeBox, AddNoticeQueuesOrReplacesTheRepeatingText) {
  // The interval picks the path: 0 appends to the queue, a positive one replaces the repeating
  // text. An empty text with an interval removes the repeat and zeroes the stored interval, and
  // the queue stays as it was.
  box->addNotice("first", 0);
  EXPECT_TRUE(box->repeatingText().empty());
  ASSERT_EQ(box->queue().size(), 1u);
  box->addNotice("again", 30);
  EXPECT_EQ(box->repeatingText(), "again");
  EXPECT_EQ(box->repeatInterval(), 30.0f);
  box->addNotice("other", 45);
  EXPECT_EQ(box->repeatingText(), "other");
  box->addNotice("", 45);
  EXPECT_TRUE(box->repeatingText().empty());
  EXPECT_EQ(box->repeatInterval(), 0.0f);
  EXPECT_EQ(box->queue().size(), 1u);
}

TEST_F(NoticeBox, SlidesInRestsAtTheCentreAndLeavesPastTheRoot) {
  startPass("notice");
  EXPECT_TRUE(box->isVisible());
  // The box is 200 wide and 110 high, so -200 puts it just outside the left edge and 0.5 with -55
  // centres it vertically.
  EXPECT_EQ(box->area().d_min.d_x, CEGUI::UDim(0, -200));
  EXPECT_EQ(box->area().d_min.d_y, CEGUI::UDim(0.5f, -55));
  int restSteps = 0;
  float lastLeft = left();
  float leftBeforeRest = 0;
  float lastShownDistance = 0;
  // The cap of 400 steps, 100 s in total, turns a pass that does not end into a failed check
  // instead of an endless loop.
  for (int step = 0; step < 400 && box->showing(); ++step) {
    const float restBefore = box->restTime();
    // Worked out before the update, from the pass time the box is about to reach, at 45 pixels per
    // second.
    const float distance = (box->passTime() + 0.25f) * 45;
    box->updateNotice(0.25f);
    // A growing rest time is what marks a resting step. The box must then stay where the previous
    // step left it.
    if (box->restTime() > restBefore) {
      if (restSteps == 0) leftBeforeRest = lastLeft;
      ++restSteps;
      // The centred position is (1024 - 200) / 2 = 412, and resting begins with the step that
      // would go past it.
      EXPECT_GT(distance, 412.0f);
      EXPECT_EQ(left(), lastLeft);
    } else if (box->showing()) {
      // The scale of 0.5 contributes 512 pixels of the root's width, so subtracting 512 makes the
      // real left edge equal to the distance.
      EXPECT_FLOAT_EQ(left(), distance - 512);
      EXPECT_EQ(box->area().d_min.d_x.d_scale, 0.5f);
      lastShownDistance = distance;
    } else {
      EXPECT_GT(distance, 1024.0f);
    }
    lastLeft = left();
  }
  EXPECT_FALSE(box->showing());
  EXPECT_FALSE(box->isVisible());
  // 10 s of rest in steps of 0.25 s, begun once the box reached the centre.
  EXPECT_EQ(restSteps, 40);
  // Adding 512 turns the stored offset back into a left edge. The last moving step must not have
  // passed the centre, so the rest is not entered late.
  EXPECT_LE(leftBeforeRest + 512, 412.0f);
  EXPECT_LE(lastShownDistance, 1024.0f);
  EXPECT_EQ(box->idle(), 0.0f);
}

TEST_F(NoticeBox, RepeatsAfterItsIntervalAndQueuedTextsFillTheGaps) {
  box->addNotice("queued", 0);
  // A queued text waits for more than 5 s of idle time: 4 is too short, and 4 + 1.5 = 5.5 starts
  // it. The text leaves the queue as its pass begins.
  box->updateNotice(4);
  EXPECT_FALSE(box->showing());
  box->updateNotice(1.5f);
  ASSERT_TRUE(box->showing());
  EXPECT_EQ(box->currentText(), "queued");
  EXPECT_TRUE(box->queue().empty());
  box->clear();
  box->addNotice("again", 30);
  box->addNotice("queued", 0);
  // Six seconds is past the idle wait but short of the repeat's 30.
  box->updateNotice(6);
  // Less than the interval since the repeat: the queue goes first.
  ASSERT_TRUE(box->showing());
  EXPECT_EQ(box->currentText(), "queued");
}

TEST_F(NoticeBox, HideFreezesTheTimersUntilShow) {
  startPass("notice");
  box->updateNotice(0.25f);
  const float pass = box->passTime(), idle = box->idle(), since = box->sinceRepeat();
  const float x = left();
  box->hide();
  EXPECT_FALSE(box->isVisible());
  // Three seconds pass while hidden. None of the three timers may take them in, or the box would
  // jump on its return.
  box->updateNotice(3);
  EXPECT_EQ(box->passTime(), pass);
  EXPECT_EQ(box->idle(), idle);
  EXPECT_EQ(box->sinceRepeat(), since);
  EXPECT_EQ(left(), x);
  box->show();
  EXPECT_TRUE(box->isVisible());
  box->updateNotice(0.25f);
  EXPECT_GT(box->passTime(), pass);
  EXPECT_GT(left(), x);
}

TEST_F(NoticeBox, ClearEndsThePassAndKeepsTheInterval) {
  startPass("notice");
  box->addNotice("queued", 0);
  // Clears both sources, the repeating text and the queue, so no pass can follow.
  box->clear();
  EXPECT_FALSE(box->showing());
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(box->repeatingText().empty());
  EXPECT_TRUE(box->queue().empty());
  // The interval survives here, in contrast to adding an empty text, which sets it to 0.
  EXPECT_EQ(box->repeatInterval(), 30.0f);
  EXPECT_EQ(box->passTime(), 0.0f);
  EXPECT_EQ(box->restTime(), 0.0f);
  // Nothing left to show: updates do nothing.
  box->updateNotice(10);
  EXPECT_EQ(box->idle(), 0.0f);
}

TEST_F(NoticeBox, WithoutTheRootTheBoxDoesNotMove) {
  startPass("notice");
  box->updateNotice(0.25f);
  const float x = left();
  // The box is detached first, since CEGUI destroys attached children along with their parent by
  // default. It then goes under the sheet, so it is still a live window but no longer has the root
  // it moves across.
  root->removeChild(box);
  CEGUI::WindowManager::getSingleton().destroyWindow(root);
  root = nullptr;
  sheet()->addChild(box);
  box->updateNotice(0.25f);
  // The update leaves the position alone and does not end the pass either.
  EXPECT_EQ(left(), x);
  EXPECT_TRUE(box->showing());
}

TEST_F(NoticeBox, DrawsBackgroundPrefixAndLines) {
  const std::string text(25, 'n');
  startPass(text);
  const CEGUI::Font& font = CEGUI::FontManager::getSingleton().get("simhei10");
  const Gui::GuiDrawList& list = box->buildDrawList();
  // Background, prefix and two lines: 25 bytes split into 12 and 13.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(shortName(list[0]), "ImageSongWord");
  EXPECT_EQ(list[0].area, rect(0, 0, 200, 110));
  EXPECT_EQ(list[0].clip, rect(0, 0, 200, 110));
  EXPECT_EQ(*list[1].text, Ci::CUtility::mbc2CeguiString(CGuiWndNotice::prefix()));
  EXPECT_EQ(list[1].area.getPosition(), CEGUI::Vector2f(8, 8));
  EXPECT_EQ(list[1].colours.d_top_left.getARGB(), 0xff00ffffu);
  // The first line shares its row with the prefix and starts at the prefix's extent cut to whole
  // pixels. The second line goes back to x = 8, one font height lower.
  const float prefixX = static_cast<float>(static_cast<int>(font.getTextExtent(*list[1].text)));
  EXPECT_EQ(*list[2].text, CEGUI::String(std::string(12, 'n')));
  EXPECT_EQ(list[2].area.getPosition(), CEGUI::Vector2f(prefixX, 8));
  EXPECT_EQ(list[2].colours.d_bottom_left.getARGB(), 0xffff0000u);
  EXPECT_EQ(*list[3].text, CEGUI::String(std::string(13, 'n')));
  EXPECT_EQ(list[3].area.getPosition(), CEGUI::Vector2f(8, 8 + font.getFontHeight()));
  EXPECT_EQ(list[3].clip, rect(8, 8 + font.getFontHeight(), 200, 110));
  box->render();
  // A quad takes 6 vertices, so the background alone would give 6; more proves that text was drawn
  // too.
  EXPECT_GT(box->getGeometryBuffer().getVertexCount(), 6u);
}

TEST_F(NoticeBox, ALoneLeadByteFromTheServerEndsTheLines) {
  startPass(std::string(20, 'n') + "\x81");
  const Gui::GuiDrawList& list = box->buildDrawList();
  ASSERT_EQ(list.size(), 4u);
  // The 20 letters split into 12 and 8. The lone byte after them is dropped and does not reach the
  // text conversion as half a character.
  EXPECT_EQ(*list[3].text, CEGUI::String(std::string(8, 'n')));
}

TEST_F(NoticeBox, WithoutTheFontOnlyTheBackground) {
  startPass("notice");
  CEGUI::FontManager::getSingleton().destroy("simhei10");
  EXPECT_EQ(names(box->buildDrawList()), std::vector<std::string>{"ImageSongWord"});
  box->hide();
  // A hidden box builds an empty list, without even the background.
  EXPECT_TRUE(box->buildDrawList().empty());
}

class Ticker : public SingFixture {
 protected:
  void SetUp() override {
    SingFixture::SetUp();
    if (HasFatalFailure()) return;
    ticker = create<CGuiWndStageNotice>("GuiWndStageNotic", "CGuiWndStageNotice", 500, 30);
    ASSERT_NE(ticker, nullptr);
    font = &CEGUI::FontManager::getSingleton().get("simhei16");
  }
  // The prefix is cut to whole pixels before the sum, and the sum is cut again. With a prefix of
  // 40.7 and a text of 100.6 that gives 640, where cutting just once would give 641, so the order
  // matters for an exact comparison.
  int expectedLength(const CEGUI::String& text) const {
    return static_cast<int>(font->getTextExtent(text) + 500 + static_cast<int>(font->getTextExtent(ticker->prefix())));
  }
  CGuiWndStageNotice* ticker = nullptr;
  const CEGUI::Font* font = nullptr;
};

TEST_F(Ticker, APassEndsOnceThePositionExceedsItsLength) {
  ticker->showNotice("the notice", 60);
  ASSERT_TRUE(ticker->showing());
  EXPECT_TRUE(ticker->isVisible());
  EXPECT_FLOAT_EQ(ticker->getAlpha(), 0.3f);
  EXPECT_EQ(ticker->passLength(), expectedLength("the notice"));
  int previous = 0;
  for (int step = 0; step < 200 && ticker->showing(); ++step) {
    // The position before the update is kept because that is the value the end check looks at: a
    // pass still running afterwards began the step within its length, and the step that ends it
    // began beyond.
    previous = ticker->position();
    ticker->updateNotice(0.1f);
    if (ticker->showing()) {
      EXPECT_LE(previous, ticker->passLength());
    }
  }
  EXPECT_FALSE(ticker->showing());
  EXPECT_GT(previous, ticker->passLength());
  EXPECT_FALSE(ticker->isVisible());
  // Positions advance by trunc(position + dt x speed): 9 pixels per 0.1 s.
  EXPECT_EQ(previous % 9, 0);
}

TEST_F(Ticker, ANewRepeatingTextRestartsThePass) {
  ticker->showNotice("first", 60);
  // Moves the first text along, so the return to 0 below shows a real restart.
  for (int i = 0; i < 5; ++i) ticker->updateNotice(0.1f);
  EXPECT_GT(ticker->position(), 0);
  ticker->showNotice("second", 60);
  EXPECT_EQ(ticker->position(), 0);
  EXPECT_TRUE(ticker->showing());
  EXPECT_EQ(ticker->currentText(), CEGUI::String("second"));
  EXPECT_EQ(ticker->repeatingText(), CEGUI::String("second"));
  EXPECT_EQ(ticker->passLength(), expectedLength("second"));
  // Queued texts wait for 5 s of idle.
  ticker->showNotice("queued", 0);
  EXPECT_EQ(ticker->queue().size(), 1u);
  // A queued text does not interrupt the running pass, while a new repeating text replaces it at
  // once.
  EXPECT_EQ(ticker->currentText(), CEGUI::String("second"));
}

TEST_F(Ticker, ClearKeepsTheCurrentTextAndWaits) {
  ticker->showNotice("notice", 60);
  ticker->showNotice("queued", 0);
  ticker->clear();
  EXPECT_FALSE(ticker->showing());
  EXPECT_FALSE(ticker->isVisible());
  EXPECT_EQ(ticker->currentText(), CEGUI::String("notice"));
  EXPECT_TRUE(ticker->repeatingText().empty());
  EXPECT_TRUE(ticker->queue().empty());
  ticker->show();
  // Long enough for any wait to run out, yet no pass starts. The window stays visible here, unlike
  // a ticker that has not had a text, which hides on its first update in the next test.
  ticker->updateNotice(100);
  EXPECT_TRUE(ticker->isVisible());
  EXPECT_FALSE(ticker->showing());
}

TEST_F(Ticker, QueuedTextsAfterIdleAndNothingToShowHides) {
  ticker->show();
  ticker->updateNotice(0.1f);
  EXPECT_FALSE(ticker->isVisible());
  ticker->showNotice("\xc4\xe3\xba\xc3", 0);
  // Exactly 5 s is not enough, as the wait must be exceeded; the next half second starts the pass.
  ticker->updateNotice(5);
  EXPECT_FALSE(ticker->showing());
  ticker->updateNotice(0.5f);
  ASSERT_TRUE(ticker->showing());
  EXPECT_EQ(ticker->currentText(), Ci::CUtility::mbc2CeguiString("\xc4\xe3\xba\xc3"));
}

TEST_F(Ticker, DrawsThePrefixAndTheTextEnteringFromTheRight) {
  ticker->showNotice("notice", 60);
  // Three steps of 9 pixels put the position at 27, so the prefix stands at 500 - 27 = 473 and the
  // text follows it by the prefix's whole-pixel width.
  for (int i = 0; i < 3; ++i) ticker->updateNotice(0.1f);
  const int pos = ticker->position();
  const Gui::GuiDrawList& list = ticker->buildDrawList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].area, rect(0, 0, 500, 30));
  const float y = (30 - font->getFontHeight()) * 0.5f;
  EXPECT_EQ(list[1].area.getPosition(), CEGUI::Vector2f(500.0f - pos, y));
  EXPECT_EQ(list[1].colours.d_top_left.getARGB(), 0xff00ffffu);
  const int prefix = static_cast<int>(font->getTextExtent(ticker->prefix()));
  EXPECT_EQ(list[2].area.getPosition(), CEGUI::Vector2f(500.0f + prefix - pos, y));
  EXPECT_EQ(list[2].clip, rect(0, 0, 500, 30));
  // Without the font: the background only, and the pass keeps its length.
  const int length = ticker->passLength();
  CEGUI::FontManager::getSingleton().destroy("simhei16");
  EXPECT_EQ(names(ticker->buildDrawList()), std::vector<std::string>{"ImageSongWord"});
  ticker->showNotice("a much longer notice than before", 60);
  // The length cannot be measured without the font, so the old one stays even though a new text
  // was passed in.
  EXPECT_EQ(ticker->passLength(), length);
}

}  // namespace
}  // namespace formstest
