/*
 * Exercises the rich edit window through its public calls and through injected keys, characters
 * and mouse events. The content is a row of items: one per character, link or image. Caret and
 * selection are positions in that row, while the text limit counts bytes. Changes are reported as
 * count records, which the fixture gathers in stats, so many tests clear stats after their setup
 * and then check exactly which reports follow. Two tables, for limits and for keys, hold most of
 * the cases and reuse one window, resetting it for each row.
 */
#include <algorithm>
#include <functional>

#include "RichFixture.h"

namespace {

using namespace richtest;
using Edit = Ci::CCiCoreUiExEdit;
using CEGUI::Key;

using RichEditTest = EditTest;

// Braced values in the tests follow the order text limit, text count, image limit, image count; a
// limit of -1 means none.
bool sameStat(const Ci::_tInputStat& a, const Ci::_tInputStat& b) {
  return a.maxTextNumber == b.maxTextNumber && a.textNumber == b.textNumber && a.maxImageNumber == b.maxImageNumber &&
         a.imageNumber == b.imageNumber;
}

// Goes through the window manager by type name, so it fails when the factory is not registered or
// makes another class.
TEST(RichEditFactory, CreatesTheWindowType) {
  CEGUI::Window* w = CEGUI::WindowManager::getSingleton().createWindow("CiCoreUiExEdit", "FactoryEdit");
  auto* edit = dynamic_cast<Edit*>(w);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(w->getType(), "CiCoreUiExEdit");
  EXPECT_EQ(w->getSize(), CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
  EXPECT_TRUE(edit->isEmpty());
  Ci::_tInputStat s = edit->getInputStat();
  EXPECT_TRUE(sameStat(s, {-1, 0, -1, 0}));
  // destroyWindow() only moves the window to the dead pool; cleaning the pool deletes it.
  CEGUI::WindowManager::getSingleton().destroyWindow(w);
  CEGUI::WindowManager::getSingleton().cleanDeadPool();
}

// ---------------------------------------------------------------- chat markup

TEST_F(RichEditTest, NetProtocolMsgOfTheExampleLine) {
  // The three characters of "Hi " are separate items but come out as one txt element; the image
  // breaks the run, so "x" gets its own. The space is written as &#32;.
  ASSERT_EQ(edit->insertText("Hi "), 0);
  ASSERT_EQ(edit->insertImage("RichSet", "Face", "smile"), 0);
  ASSERT_EQ(edit->insertText("x"), 0);
  EXPECT_EQ(edit->getNetProtocolMsg(),
            "<font fontid=\"1\" colour=\"FFFFFFFF\"></font><txt type=\"txt\">Hi&#32;</txt>"
            "<img type=\"img\" set=\"RichSet\" image=\"Face\" src=\"smile\" /><txt type=\"txt\">x</txt>");
}

TEST_F(RichEditTest, NetProtocolMsgOfEmptyAndImageOnlyWindows) {
  // Without items even the leading font element is left out.
  EXPECT_EQ(edit->getNetProtocolMsg(), "");
  ASSERT_EQ(edit->insertImage("RichSet", "Face", "s"), 0);
  EXPECT_EQ(
      edit->getNetProtocolMsg(),
      "<font fontid=\"1\" colour=\"FFFFFFFF\"></font><img type=\"img\" set=\"RichSet\" image=\"Face\" src=\"s\" />");
}

// Reserved characters are escaped in text, in the link's label and in its target. The link's own
// colour does not appear in the message, and an animated image has the animation's name as its
// src.
TEST_F(RichEditTest, NetProtocolMsgWithLinkAnimationAndGbk) {
  edit->setFont("7", "simhei", "FF00FF00");
  ASSERT_EQ(edit->insertText("你&"), 0);
  ASSERT_EQ(edit->insertLink("", "FFFF0000", "a b", "u<1>"), 0);
  ASSERT_EQ(edit->insertImageAni("RichSet", "Face", starXml()), 0);
  EXPECT_EQ(edit->getNetProtocolMsg(),
            "<font fontid=\"7\" colour=\"FF00FF00\"></font><txt type=\"txt\">你&amp;</txt>"
            "<link type=\"link\" show=\"a&#32;b\" link=\"u&lt;1&gt;\" />"
            "<img type=\"imgani\" set=\"RichSet\" image=\"Face\" src=\"Star\" />");
}

// ---------------------------------------------------------------- word filter

TEST_F(RichEditTest, FilterExchangeChangesOnlyTheReplacedCharacter) {
  edit->insertText("ab");
  edit->insertImage("RichSet", "Face", "s");
  edit->insertText("c");
  // An image takes one place in the filter text, shown as "0", which keeps the later characters
  // aligned with their items.
  EXPECT_EQ(edit->getShowContentForFilter(), "ab0c");
  // The text is compared place by place, and only the second one differs. The 0 matches the image
  // and leaves it alone.
  edit->replaceLawlessWord("a*0c");
  const auto& items = edit->getItems();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(mbc(static_cast<Edit::ItemText*>(items[0])->text), "a");
  EXPECT_EQ(mbc(static_cast<Edit::ItemText*>(items[1])->text), "*");
  EXPECT_EQ(mbc(static_cast<Edit::ItemImage*>(items[2])->image), "Face");
  EXPECT_EQ(mbc(static_cast<Edit::ItemText*>(items[3])->text), "c");
  EXPECT_EQ(edit->getShowContentForFilter(), "a*0c");
}

TEST_F(RichEditTest, FilterExchangeWithLinksAndGbk) {
  edit->insertText(std::string("你"));
  edit->insertLink("", "FFFFFFFF", "bad", "l");
  EXPECT_EQ(edit->getShowContentForFilter(), "你bad");
  // The label of a link takes part too: its three characters are replaced inside the one link
  // item.
  edit->replaceLawlessWord("你***");
  EXPECT_EQ(edit->getShowContentForFilter(), "你***");
  // A shorter text stops where it runs out.
  edit->replaceLawlessWord("好");
  EXPECT_EQ(edit->getShowContentForFilter(), "好***");
}

// ---------------------------------------------------------------- limits

struct LimitCase {
  const char* name;
  int maxText, maxImage;
  // Returns the result of the last insertion only; that value is compared with rc.
  std::function<int(Edit&)> act;  // the insertion under test (earlier ones are setup)
  int rc;
  int textNumber, imageNumber;
  // One for each accepted insertion, so text counts once per character, whatever its width.
  size_t notifications;  // told in all
  const char* content;
};

// A double-byte character adds 2 to the text count. That is why it is refused at 3 of 4, where a
// single-byte one still fits. In the last row 300 letters and two double-byte characters give 304,
// while the reports are 300 + 40 + 2 = 342.
const LimitCase kLimits[] = {
    {"double-byte refused at 3 of 4", 4, -1,
     [](Edit& e) {
       e.insertText("abc");
       return e.insertText("你");
     },
     -1, 3, 0, 3, "abc"},
    {"single-byte accepted at 3 of 4", 4, -1,
     [](Edit& e) {
       e.insertText("abc");
       return e.insertText("d");
     },
     0, 4, 0, 4, "abcd"},
    {"three with limit 2 inserts two", 2, -1, [](Edit& e) { return e.insertText("xyz"); }, -1, 2, 0, 2, "xy"},
    {"link counted as text", 3, -1,
     [](Edit& e) {
       // A link is taken whole or not at all: 2 + 2 exceeds 3, so no part of "cd" is added.
       e.insertText("ab");
       return e.insertLink("", "FFFFFFFF", "cd", "l");
     },
     -1, 2, 0, 2, "ab"},
    {"second image refused at limit 1", -1, 1,
     [](Edit& e) {
       e.insertImage("RichSet", "Face", "");
       return e.insertImage("RichSet", "Face", "");
     },
     -1, 0, 1, 1, "0"},
    {"animated image counted as image", -1, 1,
     [](Edit& e) {
       e.insertImage("RichSet", "Face", "");
       return e.insertImageAni("RichSet", "Face", starXml());
     },
     -1, 0, 1, 1, "0"},
    {"no limits never refuse", -1, -1,
     [](Edit& e) {
       e.insertText(std::string(300, 'a'));
       for (int i = 0; i < 40; ++i) e.insertImage("RichSet", "Face", "");
       return e.insertText("你好");
     },
     0, 304, 40, 342, nullptr},
};

TEST_F(RichEditTest, LimitsTable) {
  for (const LimitCase& c : kLimits) {
    SCOPED_TRACE(c.name);
    edit->clean();
    edit->setMaxTextNumber(c.maxText);
    edit->setMaxImageNumber(c.maxImage);
    // Cleared after clean(), which reports changes of its own.
    stats.clear();
    int rc = c.act(*edit);
    EXPECT_EQ(rc, c.rc);
    Ci::_tInputStat s = edit->getInputStat();
    EXPECT_TRUE(sameStat(s, {c.maxText, c.textNumber, c.maxImage, c.imageNumber}))
        << s.textNumber << " " << s.imageNumber;
    // A null content skips the comparison, as in the long row without limits.
    if (c.content) {
      EXPECT_EQ(content(), c.content);
    }
    EXPECT_EQ(stats.size(), c.notifications);
    if (!stats.empty()) {
      // The last report must already carry the final counts, so a listener need not ask for them
      // again.
      EXPECT_TRUE(sameStat(stats.back(), s));
    }
  }
}

TEST_F(RichEditTest, RefusedInsertionsTellNothing) {
  edit->setMaxTextNumber(2);
  edit->insertText("ab");
  stats.clear();
  EXPECT_EQ(edit->insertText("c"), -1);
  // With the window full, the first character of a longer text is refused just like a single one.
  EXPECT_EQ(edit->insertText("cd"), -1);
  EXPECT_TRUE(stats.empty());
  // Three characters with a limit of 2: two accepted, each told.
  edit->clean();
  stats.clear();
  EXPECT_EQ(edit->insertText("xyz"), -1);
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_TRUE(sameStat(stats[0], {2, 1, -1, 0}));
  EXPECT_TRUE(sameStat(stats[1], {2, 2, -1, 0}));
  // No animation is left behind by a refused animated image.
  edit->setMaxImageNumber(0);
  EXPECT_EQ(edit->insertImageAni("RichSet", "Face", starXml()), -1);
  EXPECT_TRUE(aniNames().empty());
}

TEST_F(RichEditTest, PasteBeyondTheLimitInsertsWhatFits) {
  edit->setMaxTextNumber(2);
  Os::setClipboardText("xyz");
  stats.clear();
  // The second argument holds Ctrl down. Pasting "xyz" obeys the limit like insertText(): two
  // characters enter, each with its own report.
  press(Key::V, true);
  EXPECT_EQ(content(), "xy");
  EXPECT_EQ(stats.size(), 2u);
}

// ---------------------------------------------------------------- keys

struct KeyCase {
  const char* name;
  std::function<void(RowEdit&)> setup;
  std::function<void(EditTest&)> keys;
  const char* content;
  int caret, selectStart, selectEnd;
  const char* clipboard;
};

const KeyCase kKeys[] = {
    {"ctrl+A on one item selects nothing", [](RowEdit& e) { e.insertText("a"); },
     [](EditTest& t) { t.press(Key::A, true); }, "a", 0, 0, 0, ""},
    {"ctrl+A on several selects all", [](RowEdit& e) { e.insertText("abc"); },
     [](EditTest& t) { t.press(Key::A, true); }, "abc", 0, 0, 2, ""},
    {"A without ctrl selects nothing", [](RowEdit& e) { e.insertText("abc"); }, [](EditTest& t) { t.press(Key::A); },
     "abc", 3, -1, -1, ""},
    {"ctrl+C copies characters only",
     [](RowEdit& e) {
       // The items are a, b, image, link and c, so selecting all gives 0 to 4. Only the plain
       // characters reach the clipboard; the link's label does not.
       e.insertText("ab");
       e.insertImage("RichSet", "Face", "");
       e.insertLink("", "FFFFFFFF", "LINK", "l");
       e.insertText("c");
     },
     [](EditTest& t) {
       t.press(Key::A, true);
       t.press(Key::C, true);
     },
     "ab0LINKc", 0, 0, 4, "abc"},
    {"ctrl+C of the lower part moves the caret",
     [](RowEdit& e) {
       e.insertText("abcd");
       // A backward selection from item 2 to item 1. Copying yields "bc" in row order, keeps the
       // selection and leaves the caret at its lower end.
       e.select(2, 1);
     },
     [](EditTest& t) { t.press(Key::C, true); }, "abcd", 1, 2, 1, "bc"},
    {"ctrl+X cuts",
     [](RowEdit& e) {
       e.insertText("abcd");
       // Items 1 and 2 are removed, and the caret lands at 1, where they began.
       e.select(1, 2);
     },
     [](EditTest& t) { t.press(Key::X, true); }, "ad", 1, -1, -1, "bc"},
    {"ctrl+X of images only keeps them",
     [](RowEdit& e) {
       e.insertImage("RichSet", "Face", "");
       e.insertImage("RichSet", "Face", "");
       // Images give no characters to cut, so nothing is deleted and the selection stays.
       e.select(0, 1);
     },
     [](EditTest& t) { t.press(Key::X, true); }, "00", 0, 0, 1, ""},
    {"ctrl+V pastes at the caret", [](RowEdit& e) { e.insertText("ad"); },
     [](EditTest& t) {
       Os::setClipboardText("bc");
       // Moves the caret from 2 to 1, between a and d; the two pasted characters then carry it to
       // 3.
       t.press(Key::ArrowLeft);
       t.press(Key::V, true);
     },
     "abcd", 3, -1, -1, "bc"},
    {"ctrl+V without clipboard text does nothing",
     [](RowEdit& e) {
       e.insertText("ab");
       // With an empty clipboard the selection must survive, not be deleted as if replaced by
       // nothing.
       e.select(0, 1);
     },
     [](EditTest& t) { t.press(Key::V, true); }, "ab", 2, 0, 1, ""},
    {"ctrl+V replaces the selection",
     [](RowEdit& e) {
       e.insertText("abc");
       e.select(0, 1);
     },
     [](EditTest& t) {
       // The selected a and b go first, which puts the caret at 0; the inserted Z moves it to 1.
       Os::setClipboardText("Z");
       t.press(Key::V, true);
     },
     "Zc", 1, -1, -1, "Z"},
    {"backspace at 0 does nothing", [](RowEdit& e) { e.insertText("ab"); },
     [](EditTest& t) {
       // Two steps already reach 0; the third checks that the caret does not go below it.
       t.press(Key::ArrowLeft);
       t.press(Key::ArrowLeft);
       t.press(Key::ArrowLeft);
       t.press(Key::Backspace);
     },
     "ab", 0, -1, -1, ""},
    {"backspace removes before the caret", [](RowEdit& e) { e.insertText("abc"); },
     [](EditTest& t) {
       t.press(Key::ArrowLeft);
       t.press(Key::Backspace);
     },
     "ac", 1, -1, -1, ""},
    {"delete at the end does nothing", [](RowEdit& e) { e.insertText("ab"); },
     [](EditTest& t) {
       // The caret is at 2 already and must not pass the last item.
       t.press(Key::ArrowRight);
       t.press(Key::Delete);
     },
     "ab", 2, -1, -1, ""},
    {"delete removes at the caret", [](RowEdit& e) { e.insertText("abc"); },
     [](EditTest& t) {
       t.press(Key::ArrowLeft);
       t.press(Key::ArrowLeft);
       // The caret is at 1, so b goes and the caret stays where it is.
       t.press(Key::Delete);
     },
     "ac", 1, -1, -1, ""},
    {"backspace deletes a selection",
     [](RowEdit& e) {
       e.insertText("abcd");
       // Start lies above end, yet items 1 to 3 are removed and the caret goes to the lower one.
       e.select(3, 1);
     },
     [](EditTest& t) { t.press(Key::Backspace); }, "a", 1, -1, -1, ""},
    {"left clears the selection", [](RowEdit& e) { e.insertText("abc"); },
     [](EditTest& t) {
       // Selecting all puts the caret at 0, so the left arrow can only drop the selection, while
       // the right arrow in the next row also moves on to 1.
       t.press(Key::A, true);
       t.press(Key::ArrowLeft);
     },
     "abc", 0, -1, -1, ""},
    {"right clears the selection", [](RowEdit& e) { e.insertText("abc"); },
     [](EditTest& t) {
       t.press(Key::A, true);
       t.press(Key::ArrowRight);
     },
     "abc", 1, -1, -1, ""},
    {"typed brackets and backslash insert nothing", [](RowEdit&) {}, [](EditTest& t) { t.type(U"a[]\\b"); }, "ab", 2,
     -1, -1, ""},
    // setFont selects everything: on an empty window that is (0, -1), no selection.
    {"typed double-byte character", [](RowEdit& e) { e.setFont("1", "simhei", "FFFFFFFF"); },
     [](EditTest& t) { t.type(U"\u4F60a"); }, "你a", 2, 0, -1, ""},
    {"read-only takes no typing or keys",
     [](RowEdit& e) {
       e.insertText("ab");
       e.setReadOnly(true);
     },
     [](EditTest& t) {
       // Neither the character, the deletion nor select all takes effect: the caret stays at 2 and
       // nothing is selected.
       t.type(U"c");
       t.press(Key::Backspace);
       t.press(Key::A, true);
     },
     "ab", 2, -1, -1, ""},
};

TEST_F(RichEditTest, KeysTable) {
  for (const KeyCase& c : kKeys) {
    SCOPED_TRACE(c.name);
    edit->setReadOnly(false);
    // setFont() selects everything, so clean() has to come after it; otherwise rows expecting -1,
    // -1 would start with 0 as selection start.
    edit->setFont("1", "Dejavu", "FFFFFFFF");
    edit->clean();
    Os::clearClipboard();
    c.setup(*edit);
    edit->activate();
    c.keys(*this);
    EXPECT_EQ(content(), c.content);
    EXPECT_EQ(edit->getCaret(), c.caret);
    EXPECT_EQ(edit->getSelectStart(), c.selectStart);
    EXPECT_EQ(edit->getSelectEnd(), c.selectEnd);
    EXPECT_EQ(Os::clipboardText(), c.clipboard);
    // The counts follow the content once the next change is told.
    int text = 0, images = 0;
    // Types 0 and 2 count as text, the others as images; number is what the item adds to its
    // count.
    for (auto* item : edit->getItems()) (item->type == 0 || item->type == 2 ? text : images) += item->number;
    if (!edit->hasSelection()) {
      EXPECT_EQ(edit->getInputStat().textNumber, text);
      EXPECT_EQ(edit->getInputStat().imageNumber, images);
    }
  }
}

// The caret stands behind the image, so the first backspace removes that and the second the
// letter, with one report each.
TEST_F(RichEditTest, DeletingOneItemTellsTheCount) {
  edit->insertText("a");
  edit->insertImage("RichSet", "Face", "");
  stats.clear();
  press(Key::Backspace);
  press(Key::Backspace);
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_TRUE(sameStat(stats[0], {-1, 1, -1, 0}));
  EXPECT_TRUE(sameStat(stats[1], {-1, 0, -1, 0}));
}

TEST_F(RichEditTest, EnterWithoutGlyphReachesKeyDownCallBack) {
  // The test depends on this: a font with a glyph for character 13 could let it be inserted as
  // text.
  ASSERT_FALSE(CEGUI::FontManager::getSingleton().get("Dejavu").isCodepointAvailable(13));
  std::vector<Key::Scan> keys;
  edit->setKeyDownCallBack([&keys](Key::Scan k) { keys.push_back(k); });
  // The character arrives as typed input, not as a key press, and still has to reach the callback
  // as the Return key.
  ctx().injectChar(13);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], Key::Return);
  EXPECT_EQ(keys[0], 28);
  EXPECT_TRUE(edit->isEmpty());
  // Read-only: nothing at all.
  edit->setReadOnly(true);
  ctx().injectChar(13);
  EXPECT_EQ(keys.size(), 1u);
}

TEST_F(RichEditTest, ClickCallBackUnlessReadOnly) {
  int clicks = 0;
  edit->setClickCallBack([&clicks](CEGUI::MouseEventArgs&) { ++clicks; });
  ctx().injectMousePosition(10, 10);
  ctx().injectMouseButtonDown(CEGUI::LeftButton);
  ctx().injectMouseButtonUp(CEGUI::LeftButton);
  EXPECT_EQ(clicks, 1);
  edit->setReadOnly(true);
  ctx().injectMouseButtonDown(CEGUI::LeftButton);
  ctx().injectMouseButtonUp(CEGUI::LeftButton);
  EXPECT_EQ(clicks, 1);
}

// ---------------------------------------------------------------- clean, fonts

TEST_F(RichEditTest, CleanTellsTwice) {
  edit->setMaxTextNumber(10);
  edit->setMaxImageNumber(5);
  edit->insertText("ab");
  edit->insertImage("RichSet", "Face", "");
  edit->insertImageAni("RichSet", "Face", starXml());
  stats.clear();
  edit->clean();
  ASSERT_EQ(stats.size(), 2u);
  // The first report has the images gone but both letters still counted; the second has the text
  // gone as well. The limits of 10 and 5 are kept.
  EXPECT_TRUE(sameStat(stats[0], {10, 2, 5, 0}));
  EXPECT_TRUE(sameStat(stats[1], {10, 0, 5, 0}));
  EXPECT_TRUE(edit->isEmpty());
  EXPECT_EQ(edit->getCaret(), 0);
  EXPECT_TRUE(aniNames().empty());
}

TEST_F(RichEditTest, SetFontAndColourReachEveryTextItem) {
  edit->insertText("a");
  edit->insertLink("", "FF0000FF", "go", "l");
  edit->insertImage("RichSet", "Face", "");
  edit->setFont("9", "simhei", "FF112233");
  EXPECT_EQ(edit->getSelectStart(), 0);
  // Three items, so the selection made by setFont() runs from 0 to 2.
  EXPECT_EQ(edit->getSelectEnd(), 2);
  EXPECT_EQ(edit->getCaret(), 0);
  auto* text = static_cast<Edit::ItemText*>(edit->getItems()[0]);
  auto* link = static_cast<Edit::ItemLink*>(edit->getItems()[1]);
  EXPECT_EQ(mbc(text->fontId), "9");
  EXPECT_EQ(mbc(text->fontName), "simhei");
  EXPECT_EQ(mbc(link->fontName), "simhei");
  // The height follows the new font, so items already present are measured again.
  EXPECT_FLOAT_EQ(text->height, CEGUI::FontManager::getSingleton().get("simhei").getFontHeight());
  EXPECT_EQ(mbc(text->colour), "FFFFFFFF");  // setFont keeps the items' colours
  edit->setFontColour("FF445566");
  EXPECT_EQ(mbc(text->colour), "FF445566");
  // The link gives up the colour it was inserted with, FF0000FF.
  EXPECT_EQ(mbc(link->colour), "FF445566");
}

TEST_F(RichEditTest, AnimatedImageLivesAsLongAsItsItem) {
  ASSERT_EQ(edit->insertImageAni("RichSet", "Face", starXml()), 0);
  auto* item = static_cast<Edit::ItemImageAni*>(edit->getItems()[0]);
  // The name is read while the item exists, since the deletion below takes both the item and its
  // animation.
  EXPECT_EQ(aniNames(), std::vector<std::string>{mbc(item->aniName)});
  press(Key::Backspace);
  EXPECT_TRUE(edit->isEmpty());
  EXPECT_TRUE(aniNames().empty());
  // Removed with a selection.
  edit->insertText("a");
  edit->insertImageAni("RichSet", "Face", starXml());
  edit->select(0, 1);
  press(Key::Delete);
  EXPECT_TRUE(aniNames().empty());
  // Going with the window.
  edit->insertImageAni("RichSet", "Face", starXml());
  ASSERT_EQ(aniNames().size(), 1u);
  CEGUI::WindowManager::getSingleton().destroyWindow(edit);
  CEGUI::WindowManager::getSingleton().cleanDeadPool();
  // After the deletion edit serves only as a map key and is not dereferenced. No entry and an
  // empty entry are both accepted, and find() comes first so that the index operator does not
  // create one.
  EXPECT_TRUE(aniMgr->_getWndAniMap().find(edit) == aniMgr->_getWndAniMap().end() ||
              aniMgr->_getWndAniMap()[edit].empty());
}

// ---------------------------------------------------------------- failures

TEST_F(RichEditTest, UnknownFontOrImageLeavesContentAndCounts) {
  edit->insertText("ab");
  edit->insertImage("RichSet", "Face", "");
  stats.clear();
  const std::string before = edit->getNetProtocolMsg();
  EXPECT_THROW(edit->insertImage("RichSet", "Nope", ""), CEGUI::UnknownObjectException);
  EXPECT_THROW(edit->insertImageAni("NoSet", "Face", starXml()), CEGUI::UnknownObjectException);
  EXPECT_THROW(edit->setCursorImage("RichSet", "Nope"), CEGUI::UnknownObjectException);
  EXPECT_EQ(edit->getNetProtocolMsg(), before);
  EXPECT_TRUE(sameStat(edit->getInputStat(), {-1, 2, -1, 1}));
  EXPECT_TRUE(stats.empty());
  EXPECT_TRUE(aniNames().empty());

  edit->clean();
  edit->setFont("1", "NoSuchFont", "FFFFFFFF");  // nothing to measure yet
  stats.clear();
  // With no items to measure, the unknown font passed setFont() unnoticed; the first insertion has
  // to look it up and throws.
  EXPECT_THROW(edit->insertText("a"), CEGUI::UnknownObjectException);
  EXPECT_THROW(edit->insertText("ab"), CEGUI::UnknownObjectException);
  EXPECT_THROW(edit->insertLink("", "FFFFFFFF", "go", "l"), CEGUI::UnknownObjectException);
  EXPECT_TRUE(edit->isEmpty());
  EXPECT_TRUE(sameStat(edit->getInputStat(), {-1, 0, -1, 0}));
  EXPECT_TRUE(stats.empty());
}

// ---------------------------------------------------------------- caret and drawing

TEST_F(RichEditTest, CaretBlinksEveryHalfSecond) {
  ASSERT_TRUE(edit->isEditActive());
  EXPECT_TRUE(edit->isCaretVisible());
  // Time adds up across updates: 0.25 + 0.25 reaches half a second and hides the caret, then 0.1 +
  // 0.45 passes the next one and shows it.
  edit->update(0.25f);
  EXPECT_TRUE(edit->isCaretVisible());
  edit->update(0.25f);
  EXPECT_FALSE(edit->isCaretVisible());
  edit->update(0.1f);
  EXPECT_FALSE(edit->isCaretVisible());
  edit->update(0.45f);
  EXPECT_TRUE(edit->isCaretVisible());
  // A long frame flips once.
  edit->update(1.7f);
  EXPECT_FALSE(edit->isCaretVisible());
}

TEST_F(RichEditTest, RenderPassDrawsTextImageAndCaret) {
  // Colours are written as alpha, red, green, blue, so FF00FF00 is the opaque green expected of
  // the glyph.
  edit->setFont("1", "Dejavu", "FF00FF00");
  ASSERT_EQ(edit->setCursorImage("RichSet", "Caret"), 0);
  edit->insertText("H");
  edit->insertImage("RichSet", "Wide", "");
  edit->activate();
  edit->invalidate();
  CEGUI::System::getSingleton().renderAllGUIContexts();
  const std::vector<CEGUI::Vertex>& v = VertexPeek::of(edit);
  // A quad is two triangles, six vertices: 0 to 5 are the glyph, 6 to 11 the image and 12 to 17
  // the caret.
  ASSERT_EQ(v.size(), 18u);  // glyph, image, caret: one quad each
  // The glyph in the item's colour, the image untinted.
  EXPECT_EQ(v[0].colour_val, CEGUI::Colour(0, 1, 0, 1));
  EXPECT_EQ(v[6].colour_val, CEGUI::Colour(1, 1, 1, 1));
  const float textWidth = edit->getItems()[0]->width;
  // Takes the image's left and right edge from its six vertices, whatever their order, to show
  // that it starts where the text ends.
  float minX = 1e9f, maxX = -1e9f;
  for (size_t i = 6; i < 12; ++i) {
    minX = std::min(minX, v[i].position.d_x);
    maxX = std::max(maxX, v[i].position.d_x);
  }
  EXPECT_FLOAT_EQ(minX, textWidth);
  EXPECT_FLOAT_EQ(maxX, textWidth + 32.0f);
  // The caret after the image, 2 wide.
  EXPECT_FLOAT_EQ(v[12].position.d_x, textWidth + 32.0f);

  // Hidden phase: no caret quad. Animated images are left to their animation.
  edit->update(0.5f);
  ASSERT_FALSE(edit->isCaretVisible());
  edit->insertImageAni("RichSet", "Face", "<Ani Name=Still/>");
  CEGUI::System::getSingleton().renderAllGUIContexts();
  // Glyph and still image only, 2 x 6: the inserted animation adds no quad to the window's own
  // geometry.
  EXPECT_EQ(VertexPeek::of(edit).size(), 12u);
  // An inactive window draws no caret.
  edit->update(0.5f);
  edit->deactivate();
  edit->invalidate();
  CEGUI::System::getSingleton().renderAllGUIContexts();
  EXPECT_EQ(VertexPeek::of(edit).size(), 12u);
}

}  // namespace
