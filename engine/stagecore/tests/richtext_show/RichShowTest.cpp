/*
 * Exercises the window that shows rows of text, links, images and animated images, checking line
 * layout, scrolling, clicks, drawing and the upkeep of animations. The fixture builds a new window
 * and animation manager for its tests, while two global environments load fonts, images, the look
 * and the window factory once before any test runs. A test sets the size first, because a closed
 * row keeps the layout it got, then inserts items between begin and end of a row and reads back
 * the row's items, the scrollbar or the vertices left by a render. Item positions are relative to
 * their row, so places on screen follow from the heights of the rows above and the scroll
 * position.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "basekit/CUtility.h"
#include "richtext/RichFixture.h"
#include "stagecore/CCiCoreUiExShow.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/UiAni.h"

namespace {

using namespace richtest;
using Show = Ci::CCiCoreUiExShow;

// TaharezLook from CEGUI's data and the display window's factory, on top of the
// fonts and images of the items' environment.
class ShowEnv : public ::testing::Environment {
 public:
  // The scheme is found only after the data directories are set, and the factory has to be
  // registered before a test creates the window by its type name.
  void SetUp() override {
    testsupport::NullGui::useDebianData();
    CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
    CEGUI::WindowFactoryManager::getSingleton().addFactory(&factory);
  }
  // The test framework tears environments down in reverse order of registration, so the factory
  // goes before the environment below it is taken apart.
  void TearDown() override { CEGUI::WindowFactoryManager::getSingleton().removeFactory(Show::WidgetTypeName); }
  // The manager keeps a pointer to this factory, so it has to live until TearDown removes it.
  Ci::CCiCoreUiExShowFactory factory;
};

// Globals of one source file are initialised from top to bottom and environments are set up in the
// order they were added, so swapping these two lines would load the scheme before the items'
// environment is up. The test framework owns and deletes both objects.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new CeguiEnv);
const auto* const g_showEnv = ::testing::AddGlobalTestEnvironment(new ShowEnv);

const float kBar = 20;  // scrollbar width; lines are the window width - kBar - 7 wide

class ShowTest : public ::testing::Test {
 public:
  // The window is attached to the root before init. The callback captures the fixture, and the
  // strings it receives are what the click tests look at.
  void SetUp() override {
    aniMgr = new Ci::CUiAniMgr;
    root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "ShowRoot");
    ctx().setRootWindow(root);
    show = static_cast<Show*>(CEGUI::WindowManager::getSingleton().createWindow(Show::WidgetTypeName, "Show"));
    root->addChild(show);
    show->init(aniMgr, "TaharezLook/VerticalScrollbar", "ShowBar", kBar,
               [this](std::string link) { links.push_back(link); });
  }
  // The root is taken out of the context before it is destroyed, and the show window goes with it
  // as its child. destroyWindow only puts windows into the dead pool; cleanDeadPool deletes them.
  // The animation manager is deleted last because the dying window still removes its animations
  // from it.
  void TearDown() override {
    ctx().setRootWindow(nullptr);
    CEGUI::WindowManager::getSingleton().destroyWindow(root);
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
    delete aniMgr;
  }
  static CEGUI::GUIContext& ctx() { return CEGUI::System::getSingleton().getDefaultGUIContext(); }
  // A window whose lines are `line` pixels wide and `height` pixels high.
  void resize(float line, float height) {
    // For example resize(100, 300) makes a window 127 wide, of which 20 are the bar and 7 are
    // taken off the line.
    show->setSize(CEGUI::USize(CEGUI::UDim(0, line + kBar + 7), CEGUI::UDim(0, height)));
  }
  // Adds one closed row; its height counts towards the scrollbar's document size once the row has
  // ended.
  void imageRow(std::initializer_list<const char*> images) {
    show->insertBeginRow();
    for (const char* image : images) show->insertImage("RichSet", image);
    show->insertEndRow();
  }
  // Null once the scrollbar has been destroyed or when init failed, so position() needs a living
  // bar.
  CEGUI::Scrollbar* bar() { return show->getScrollbar(); }
  float position() { return bar()->getScrollPosition(); }
  void render() { CEGUI::System::getSingleton().renderAllGUIContexts(); }
  // Coordinates count from the window's outer top left corner, not from a row. The position is
  // injected first because CEGUI sends the button events to the window under the cursor.
  void clickAt(float x, float y) {
    const CEGUI::Rectf outer = show->getUnclippedOuterRect().get();
    ctx().injectMousePosition(outer.left() + x, outer.top() + y);
    ctx().injectMouseButtonDown(CEGUI::LeftButton);
    ctx().injectMouseButtonUp(CEGUI::LeftButton);
  }
  // The key is the running row number, not an index into the rows held: after two rows and a
  // clean() the next row is number 2.
  const Show::_tRow& row(int number) { return show->getRows().at(number); }
  // The text of a row's texts and links, in order.
  static std::string rowText(const Show::_tRow& r) {
    CEGUI::String all;
    for (const Show::ItemObject* item : r.items) {
      if (item->type == Show::ItemObject::Text) all += static_cast<const Show::ItemText*>(item)->text;
      if (item->type == Show::ItemObject::Link) all += static_cast<const Show::ItemLink*>(item)->showText;
    }
    return mbc(all);
  }
  // The box of every character of a row's runs (each as wide as its font's extent of it,
  // side by side from the run's left) and of every other item, in order.
  struct Box {
    float left, top, right, bottom;
    bool operator==(const Box& o) const {
      return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
  };
  // Makes rows comparable however their characters are grouped into items: "ab" as one run or as
  // two items gives the same two boxes.
  static std::vector<Box> charBoxes(const Show::_tRow& r) {
    std::vector<Box> boxes;
    for (const Show::ItemObject* item : r.items) {
      const CEGUI::String* text = nullptr;
      const CEGUI::String* font = nullptr;
      if (item->type == Show::ItemObject::Text) {
        text = &static_cast<const Show::ItemText*>(item)->text;
        font = &static_cast<const Show::ItemText*>(item)->fontName;
      } else if (item->type == Show::ItemObject::Link) {
        text = &static_cast<const Show::ItemLink*>(item)->showText;
        font = &static_cast<const Show::ItemLink*>(item)->fontName;
      }
      // Neither text nor link: an image or an animated image counts as one box.
      if (!text) {
        boxes.push_back({item->left, item->top, item->right, item->bottom});
        continue;
      }
      // A run without characters would add no box and go unnoticed in the comparisons, so it is
      // reported here.
      EXPECT_FALSE(text->empty());
      CEGUI::Font& f = CEGUI::FontManager::getSingleton().get(*font);
      float x = item->left;
      for (size_t i = 0; i < text->length(); ++i) {
        const float right = x + f.getTextExtent(CEGUI::String(1, (*text)[i]), 1.0f);
        boxes.push_back({x, item->top, right, item->bottom});
        x = right;
      }
      // The extents of the single characters have to add up to the run's right edge exactly,
      // without tolerance.
      EXPECT_EQ(x, item->right);
    }
    return boxes;
  }

  Ci::CUiAniMgr* aniMgr = nullptr;
  CEGUI::Window* root = nullptr;
  Show* show = nullptr;
  // Link strings in the order they were clicked; tests clear it between clicks.
  std::vector<std::string> links;
};

// Shows the state right after init, before any resize: the bar is 20 wide at the right edge and
// ends one pixel above the window's bottom, 594 against 595. The row limit starts at 500.
TEST_F(ShowTest, PlacedInsideItsParentWithTheScrollbarAtTheRight) {
  const CEGUI::Rectf outer = show->getUnclippedOuterRect().get();
  EXPECT_EQ(outer, CEGUI::Rectf(5, 5, 795, 595));
  ASSERT_NE(bar(), nullptr);
  EXPECT_EQ(bar()->getName(), "ShowBar");
  EXPECT_TRUE(bar()->isVisible());
  const CEGUI::Rectf barRect = bar()->getUnclippedOuterRect().get();
  EXPECT_EQ(barRect, CEGUI::Rectf(795 - kBar, 5, 795, 594));
  EXPECT_EQ(bar()->getDocumentSize(), 0.0f);
  EXPECT_EQ(show->getMaxRow(), 500);
  EXPECT_EQ(show->getRowNumber(), 0);
}

// Images: Face 20x18, Wide 32x16, Caret 2x14; lines are as high as their highest item + 2.
struct LayoutCase {
  const char* name;
  float line;
  std::vector<const char*> images;
  std::vector<std::array<float, 2>> leftTop;
  float rowHeight;
};

// Traced for the first case: Face ends at 20, Wide at 52, Face at 72, and the last Wide would end
// at 104, beyond 100, so it breaks. The first line is 18 + 2 = 20 high, which puts the lower Wide
// of 18 at top 2 and the second line at 20; with that line's 18 the row is 38 high. In the exact
// fit 2 + 32 + 20 = 54 ends on the edge and stays. A Wide of 32 on a line of 25 gets a line to
// itself, with no empty line before it when it comes first.
const LayoutCase kLayouts[] = {
    {"break before the item that ends beyond",
     100,
     {"Face", "Wide", "Face", "Wide"},
     {{{0, 0}}, {{20, 2}}, {{52, 0}}, {{0, 20}}},
     38},
    {"exact fit stays on the line", 54, {"Caret", "Wide", "Face"}, {{{0, 4}}, {{2, 2}}, {{34, 0}}}, 20},
    {"one pixel less breaks", 53, {"Caret", "Wide", "Face"}, {{{0, 2}}, {{2, 0}}, {{0, 18}}}, 38},
    {"wider item stands alone in the middle", 25, {"Face", "Wide", "Face"}, {{{0, 0}}, {{0, 20}}, {{0, 38}}}, 58},
    {"wider item stands alone first", 25, {"Wide", "Caret"}, {{{0, 0}}, {{0, 18}}}, 34},
};

TEST_F(ShowTest, RowLayoutTable) {
  resize(1000, 400);
  int number = 0;
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.name);
    resize(c.line, 400);
    show->insertBeginRow();
    for (const char* image : c.images) show->insertImage("RichSet", image);
    show->insertEndRow();
    // Rows are not cleaned between cases, so the row number rises with the cases while tops still
    // start at 0 in each row.
    const Show::_tRow& r = row(number++);
    ASSERT_EQ(r.items.size(), c.leftTop.size());
    EXPECT_EQ(r.height, c.rowHeight);
    for (size_t i = 0; i < r.items.size(); ++i) {
      SCOPED_TRACE(i);
      const Show::ItemObject* item = r.items[i];
      EXPECT_EQ(item->left, c.leftTop[i][0]);
      EXPECT_EQ(item->top, c.leftTop[i][1]);
      EXPECT_EQ(item->right, item->left + item->width);
      // The box of an item includes the 2 pixels of line spacing, while its height does not.
      EXPECT_EQ(item->bottom, item->top + item->height + 2);
    }
  }
}

TEST_F(ShowTest, TextAndImagesShareTheBaseline) {
  resize(1000, 400);
  show->insertBeginRow();
  show->insertText("Dejavu", "FFFF0000", "ab");
  show->insertImage("RichSet", "Face");
  show->insertText("simhei", "FFFF0000", "你");
  show->insertEndRow();
  const Show::_tRow& r = row(0);
  // Counts characters and images, not items: a, b, the face and the Chinese character.
  ASSERT_EQ(charBoxes(r).size(), 4u);
  float lineHeight = 0;
  for (const Show::ItemObject* item : r.items) lineHeight = std::max(lineHeight, item->height + 2);
  EXPECT_EQ(r.height, lineHeight);
  float x = 0;
  for (const Show::ItemObject* item : r.items) {
    // Items of different height in one line differ in their tops and share the bottom, which is
    // the line's height.
    EXPECT_EQ(item->bottom, lineHeight);
    EXPECT_EQ(item->left, x);
    x = item->right;
  }
  auto* wide = static_cast<const Show::ItemText*>(r.items.back());
  EXPECT_EQ(mbc(wide->text), "你");
  EXPECT_EQ(mbc(wide->fontId), "1");
  EXPECT_EQ(mbc(wide->colour), "FFFF0000");
}

TEST_F(ShowTest, MaxRowDropsTheOldestAndMovesThePositionUp) {
  resize(1000, 30);
  show->setMaxRow(3);
  // Limits of zero or below are ignored, so the 3 set before stays in force.
  show->setMaxRow(0);
  show->setMaxRow(-4);
  EXPECT_EQ(show->getMaxRow(), 3);
  for (int i = 0; i < 3; ++i) imageRow({"Face"});  // rows of 20, view 30
  EXPECT_EQ(bar()->getDocumentSize(), 60.0f);
  // The document of 60 less the view of 30 leaves 30 as the lowest position.
  EXPECT_EQ(position(), 30.0f);

  show->insertBeginRow();  // drops row 0: 60 - 20, 30 - 20
  // The oldest row goes when a new one begins, not when it ends, and the row still open is not
  // counted among the rows yet.
  EXPECT_EQ(show->getRows().size(), 2u);
  EXPECT_EQ(show->getRows().begin()->first, 1);
  EXPECT_EQ(bar()->getDocumentSize(), 40.0f);
  EXPECT_EQ(position(), 10.0f);
  show->insertImage("RichSet", "Face");
  show->insertEndRow();
  EXPECT_EQ(position(), 30.0f);  // was at the bottom: follows

  // Now the reader is at the top, so the row that closes below must not move the view.
  bar()->setScrollPosition(0);
  show->insertBeginRow();  // 0 - 20 would be negative: stays
  EXPECT_EQ(position(), 0.0f);
  show->insertImage("RichSet", "Face");
  show->insertEndRow();
  EXPECT_EQ(position(), 0.0f);
  EXPECT_EQ(show->getRows().size(), 3u);
  // Five rows were inserted in total; numbers 2, 3 and 4 are left.
  EXPECT_EQ(show->getRows().begin()->first, 2);
  EXPECT_EQ(bar()->getDocumentSize(), 60.0f);
}

TEST_F(ShowTest, BottomReaderFollowsTopReaderStays) {
  resize(1000, 30);
  imageRow({"Face"});
  EXPECT_FALSE(show->isOverflowed());
  EXPECT_EQ(position(), 0.0f);
  // While the content fits, 0 is both the top and the bottom, so the next row counts as followed.
  bar()->setScrollPosition(0);
  imageRow({"Face"});  // first overflow: to the bottom
  EXPECT_TRUE(show->isOverflowed());
  EXPECT_EQ(bar()->getPageSize(), 30.0f);
  EXPECT_EQ(position(), 10.0f);
  imageRow({"Face"});
  // The position 10 was the bottom of 40 in a view of 30, so the third row takes it along to 60 -
  // 30.
  EXPECT_EQ(position(), 30.0f);
  bar()->setScrollPosition(0);
  imageRow({"Face"});
  imageRow({"Face"});
  EXPECT_EQ(position(), 0.0f);
  EXPECT_EQ(bar()->getDocumentSize(), 100.0f);
  // The bottom of 100 in a view of 30. Coming back to it turns following on again, and the next
  // row leads to 120 - 30 = 90.
  bar()->setScrollPosition(70);
  imageRow({"Face"});
  EXPECT_EQ(position(), 90.0f);
}

// Four rows of 20 in a view of 30 allow at most 50. With a page of 10 the bar accepts 80 - 10 =
// 70, and the window itself corrects it to its own limit.
TEST_F(ShowTest, ScrollPositionBeyondTheEndIsPulledBack) {
  resize(1000, 30);
  for (int i = 0; i < 4; ++i) imageRow({"Face"});
  bar()->setPageSize(10);  // the bar alone would allow 70
  bar()->setScrollPosition(70);
  EXPECT_EQ(position(), 50.0f);
}

TEST_F(ShowTest, WheelScrollsOnlyWhenTheContentOverflows) {
  resize(1000, 30);
  imageRow({"Face"});
  const CEGUI::Rectf outer = show->getUnclippedOuterRect().get();
  ctx().injectMousePosition(outer.left() + 5, outer.top() + 5);
  ctx().injectMouseWheelChange(-1);
  // One row of 20 in a view of 30 leaves nothing to scroll.
  EXPECT_EQ(position(), 0.0f);
  for (int i = 0; i < 3; ++i) imageRow({"Face"});
  EXPECT_EQ(position(), 50.0f);
  // One wheel notch moves by the bar's step, so 50 becomes 43.
  bar()->setStepSize(7);
  ctx().injectMouseWheelChange(1);
  EXPECT_EQ(position(), 43.0f);
}

TEST_F(ShowTest, ClicksOnLinksReportTheWholeLink) {
  resize(1000, 100);
  show->insertBeginRow();
  show->insertText("Dejavu", "FFFFFFFF", "ab");
  show->insertLink("Dejavu", "FF00FF00", "", "", "xyz", "http://host/a b");
  show->insertImage("RichSet", "Face");
  show->insertLink("simhei", "FF00FF00", "", "", "歌手", "歌手链接");
  show->insertEndRow();
  imageRow({"Wide"});
  const Show::_tRow& r = row(0);
  const std::vector<Box> boxes = charBoxes(r);
  ASSERT_EQ(boxes.size(), 8u);
  // Boxes 0 and 1 are "ab", 2 to 4 are "xyz", 5 is the face and 6 and 7 are the two Chinese
  // characters. A click on any character of a link reports its whole target once, including the
  // space in it.
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& item = boxes[i];
    links.clear();
    clickAt((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SCOPED_TRACE(i);
    if (i >= 2 && i <= 4) {
      EXPECT_EQ(links, std::vector<std::string>{"http://host/a b"});
    } else if (i >= 6) {
      EXPECT_EQ(links, std::vector<std::string>{"歌手链接"});
    } else {
      EXPECT_TRUE(links.empty());
    }
  }
  links.clear();
  // The point is the lower right corner of "z" and also lies on the left edge of the face; only
  // the link may answer, and just once.
  clickAt(boxes[4].right, boxes[4].bottom);  // box edges count; the earlier item wins a shared edge
  EXPECT_EQ(links.size(), 1u);
  links.clear();
  clickAt(300, 5);           // beside the items
  clickAt(5, r.height + 8);  // the next row's image
  clickAt(5, 90);            // below every row
  EXPECT_TRUE(links.empty());
}

TEST_F(ShowTest, ClicksFollowTheScrollPosition) {
  resize(1000, 30);
  imageRow({"Face"});
  show->insertBeginRow();
  show->insertLink("Dejavu", "FF00FF00", "", "", "L", "second");
  show->insertEndRow();
  imageRow({"Face"});
  // Scrolling by the height of row 0 puts the top of row 1 at the top of the view, so a hit test
  // that forgets the scroll position would find the face and report nothing.
  bar()->setScrollPosition(row(0).height);
  clickAt(2, 3);  // the top of the view is row 1
  EXPECT_EQ(links, std::vector<std::string>{"second"});
}

// Returns the first key frame of the animation's position, or a text naming what is absent, so
// that a failed comparison shows it. The item has to be an animated image, because the cast does
// not check it.
std::string positionFrame(const Show::ItemObject* item, size_t* frames = nullptr) {
  auto* ani = static_cast<const Show::ItemImageAni*>(item)->ani;
  if (!ani) return "no animation";
  auto* prop = dynamic_cast<Ci::CUiAniProp<std::string>*>(ani->getProp("Position"));
  if (!prop || prop->getKeyFrames().empty()) return "no position";
  if (frames) *frames = prop->getKeyFrames().size();
  EXPECT_EQ(prop->getKeyFrames()[0].time, 0);
  return prop->getKeyFrames()[0].value;
}

TEST_F(ShowTest, AnimationsOutOfViewAreParkedAndComeBack) {
  resize(1000, 30);
  imageRow({"Face"});
  show->insertBeginRow();
  show->insertImage("RichSet", "Face");
  show->insertImageAni("RichSet", "Wide", starXml());
  show->insertEndRow();
  imageRow({"Face"});
  imageRow({"Face"});
  // The pointer is kept across scrolling and drawing, but must not be used after clean(), which
  // removes the row.
  const Show::ItemObject* ani = row(1).items[1];
  ASSERT_EQ(ani->type, Show::ItemObject::ImageAni);
  ASSERT_NE(static_cast<const Show::ItemImageAni*>(ani)->ani, nullptr);
  // rfind from position 0 matches only at the start, so this tests the prefix and leaves the rest
  // of the name open.
  EXPECT_EQ(mbc(static_cast<const Show::ItemImageAni*>(ani)->aniName).rfind("show_ani_Star_", 0), 0u);

  bar()->setScrollPosition(0);
  render();
  size_t frames = 0;
  EXPECT_EQ(positionFrame(ani, &frames), "x:20 y:22");  // row 1 at 20, the image 2 below the line top
  // Still one key frame: drawing replaces the position instead of adding another frame.
  EXPECT_EQ(frames, 1u);

  bar()->setScrollPosition(50);  // row 1 spans 20..40: wholly above
  render();
  const std::string parked = positionFrame(ani, &frames);
  EXPECT_EQ(parked, "x:-100 y:-100");
  CEGUI::Vector2f at;
  // Both readers have to understand the parked text, including its negative numbers.
  ASSERT_TRUE(Ci::CeguiCompat::readPoint(parked.c_str(), at));
  EXPECT_EQ(at, CEGUI::Vector2f(-100, -100));
  const CEGUI::Vector2f read = CEGUI::PropertyHelper<CEGUI::Vector2f>::fromString(parked.c_str());
  EXPECT_EQ(read, CEGUI::Vector2f(-100, -100));

  bar()->setScrollPosition(10);
  render();
  // Row 1 starts at 20, the view at 10, and the image 2 below the line's top: 20 - 10 + 2 = 12.
  EXPECT_EQ(positionFrame(ani, &frames), "x:20 y:12");
  EXPECT_EQ(frames, 1u);

  EXPECT_EQ(aniMgr->_getWndAniMap()[show].size(), 1u);
  // Cleaning the rows also takes their animations out of the manager, where they are kept by
  // window.
  show->clean();
  EXPECT_TRUE(aniMgr->_getWndAniMap()[show].empty());
}

TEST_F(ShowTest, CleanKeepsCountingRows) {
  resize(1000, 30);
  imageRow({"Face"});
  imageRow({"Face"});
  show->clean();
  EXPECT_TRUE(show->getRows().empty());
  EXPECT_EQ(bar()->getDocumentSize(), 0.0f);
  EXPECT_EQ(position(), 0.0f);
  // Numbers are not used again after a clean, so the next row is 2 although no row is left.
  EXPECT_EQ(show->getRowNumber(), 2);
  imageRow({"Wide"});
  ASSERT_EQ(show->getRows().size(), 1u);
  EXPECT_EQ(show->getRows().begin()->first, 2);
  EXPECT_EQ(bar()->getDocumentSize(), 18.0f);
}

TEST_F(ShowTest, ResizingKeepsClosedRowsAsLaidOut) {
  resize(100, 300);
  imageRow({"Face", "Wide", "Face"});
  // The narrower line applies only to rows inserted from here on. At 30 wide the three images
  // stand one below the other: 20 + 18 + 20 = 58, and with the untouched first row of 20 the
  // document is 78.
  resize(30, 300);
  render();
  imageRow({"Face", "Wide", "Face"});
  const float before[] = {0, 20, 52};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(row(0).items[i]->left, before[i]);
    EXPECT_EQ(row(1).items[i]->left, 0.0f);
  }
  EXPECT_EQ(row(0).height, 20.0f);
  EXPECT_EQ(row(1).height, 58.0f);
  EXPECT_EQ(bar()->getDocumentSize(), 78.0f);
}

TEST_F(ShowTest, ItemsAfterTheEndStartTheNextRow) {
  resize(1000, 300);
  imageRow({"Face"});
  // No row is open here; the insert opens row 1 by itself, and the text after it joins the same
  // row.
  show->insertImage("RichSet", "Wide");
  show->insertText("Dejavu", "FFFFFFFF", "q");
  show->insertEndRow();
  ASSERT_EQ(show->getRows().size(), 2u);
  EXPECT_EQ(row(0).items.size(), 1u);
  ASSERT_EQ(row(1).items.size(), 2u);
  EXPECT_EQ(row(1).items[0]->width, 32.0f);
  // Ending without an open row still makes a row and uses up a number.
  show->insertEndRow();  // an empty row
  EXPECT_EQ(row(2).height, 0.0f);
  EXPECT_EQ(show->getRowNumber(), 3);
}

// A font or image this client lacks (another user's markup names it) costs the row
// nothing else: the text stays, in the window's font, an image is left out, and the rest
// of the row is kept and drawn.
TEST_F(ShowTest, UnknownFontsAndImagesKeepTheRestOfTheRow) {
  // An unknown font leaves three items: "a", the text and "b". An unknown image leaves two,
  // because "a" and "b" stay separate items although they have the same font and colour.
  struct Case {
    const char* name;
    std::function<void(Show*)> insert;
    const char* shown;  // between "a" and "b"
    size_t items;       // of the row
  } cases[] = {
      {"text in an unknown font", [](Show* s) { s->insertText("NoSuchFont", "FFFFFFFF", "xy"); }, "xy", 3},
      {"link in an unknown font", [](Show* s) { s->insertLink("NoSuchFont", "FFFFFFFF", "", "", "xy", "l"); }, "xy", 3},
      {"unknown image", [](Show* s) { s->insertImage("RichSet", "Nope"); }, "", 2},
      {"unknown imageset", [](Show* s) { s->insertImage("NoSet", "Face"); }, "", 2},
      {"unknown animated image", [](Show* s) { s->insertImageAni("RichSet", "Nope", starXml()); }, "", 2},
  };
  resize(1000, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show->clean();
    // A row of known images that comes before the failing one; its two items show later that the
    // failure did not reach it.
    imageRow({"Face", "Wide"});
    show->insertBeginRow();
    show->insertText("Dejavu", "FFFFFFFF", "a");
    EXPECT_NO_THROW(c.insert(show));
    show->insertText("Dejavu", "FFFFFFFF", "b");
    show->insertEndRow();
    EXPECT_NO_THROW(render());
    // A failed animated image must not leave an animation behind in the manager.
    EXPECT_TRUE(aniMgr->_getWndAniMap()[show].empty());
    const Show::_tRow& r = row(show->getRowNumber() - 1);
    EXPECT_EQ(rowText(r), std::string("a") + c.shown + "b");
    EXPECT_EQ(r.items.size(), c.items);
    for (const Show::ItemObject* item : r.items) {
      const CEGUI::String* font =
          item->type == Show::ItemObject::Text   ? &static_cast<const Show::ItemText*>(item)->fontName
          : item->type == Show::ItemObject::Link ? &static_cast<const Show::ItemLink*>(item)->fontName
                                                 : nullptr;
      // The item has to name a font that exists, so measuring and drawing work without the font
      // from the markup.
      if (font) {
        EXPECT_TRUE(CEGUI::FontManager::getSingleton().isDefined(*font));
      }
    }
    ASSERT_EQ(show->getRows().size(), 2u);
    EXPECT_EQ(row(show->getRowNumber() - 2).items.size(), 2u);
    // Two images and the letters "a" and "b" need at least four quads of 6 vertices, so more than
    // three shows that drawing went on past the failed item.
    EXPECT_GT(VertexPeek::of(show).size(), 6u * 3);
  }
}

TEST_F(ShowTest, DrawingPutsGeometryOnlyForVisibleRows) {
  resize(1000, 30);
  for (int i = 0; i < 6; ++i) imageRow({"Face"});
  render();
  // Two quads of 6 vertices. With the document at 120, row 4 spans 80 to 100 and row 5 spans 100
  // to 120.
  EXPECT_EQ(VertexPeek::of(show).size(), 12u);  // rows 4 and 5 of 20..120 under the view at 90
  show->clean();
  render();
  // Drawing without rows has to empty the geometry, or the old images would remain on screen.
  EXPECT_EQ(VertexPeek::of(show).size(), 0u);
  imageRow({"Face"});
  render();
  EXPECT_EQ(VertexPeek::of(show).size(), 6u);  // one quad
}

// A run of characters in one font and colour is drawn as one text: its glyphs land where
// the same characters drawn one by one (each in a colour of its own) put them.
TEST_F(ShowTest, RunsDrawTheirGlyphsWhereTheCharactersStand) {
  struct Case {
    const char* font;
    const char* text;
  } cases[] = {{"Dejavu", "Hello, wide world: AVATAR fit"}, {"simhei", "歌手 唱歌 ab"}};
  resize(160, 400);  // the texts wrap
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    show->clean();
    show->insertBeginRow();
    show->insertText(c.font, "FFFFFFFF", c.text);
    show->insertImage("RichSet", "Face");
    show->insertLink(c.font, "FF00FF00", "", "", c.text, "l");
    show->insertEndRow();
    render();
    // A copy, since the window is cleaned and drawn again before the two sets are compared.
    const std::vector<CEGUI::Vertex> asRuns = VertexPeek::of(show);
    std::wstring wide;
    Co::CUtility::mbc2wc(c.text, wide);
    // Items by the run: a handful per line, not one per character.
    EXPECT_LE(row(show->getRowNumber() - 1).items.size(), (2 * wide.size() + 1) / 4);

    show->clean();
    show->insertBeginRow();
    for (size_t i = 0; i < wide.size(); ++i) {
      std::string one;
      Co::CUtility::wc2mbc(wide.substr(i, 1).c_str(), one);
      // Neighbours differ in the last digit of their colour, which keeps them from being drawn as
      // one text. Two colours in turn are enough, as only adjacent characters could join.
      show->insertText(c.font, i % 2 ? "FFFFFFFE" : "FFFFFFFF", one);
    }
    show->insertImage("RichSet", "Face");
    for (size_t i = 0; i < wide.size(); ++i) {
      std::string one;
      Co::CUtility::wc2mbc(wide.substr(i, 1).c_str(), one);
      show->insertLink(c.font, i % 2 ? "FF00FF01" : "FF00FF00", "", "", one, "l");
    }
    show->insertEndRow();
    render();
    const std::vector<CEGUI::Vertex> oneByOne = VertexPeek::of(show);
    const Show::_tRow& r = row(show->getRowNumber() - 1);
    // One item for each character of the text and of the link, plus the image. This makes sure the
    // second drawing really is the character by character one.
    EXPECT_EQ(r.items.size(), 2 * wide.size() + 1);

    // Colours are left out of the comparison below because they differ on purpose; position and
    // texture coordinates have to agree, in the same order.
    ASSERT_EQ(asRuns.size(), oneByOne.size());
    // More than the image's single quad, so that two drawings without glyphs cannot pass as equal.
    ASSERT_GT(asRuns.size(), 6u);
    for (size_t i = 0; i < asRuns.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_FLOAT_EQ(asRuns[i].position.d_x, oneByOne[i].position.d_x);
      EXPECT_FLOAT_EQ(asRuns[i].position.d_y, oneByOne[i].position.d_y);
      EXPECT_FLOAT_EQ(asRuns[i].tex_coords.d_x, oneByOne[i].tex_coords.d_x);
      EXPECT_FLOAT_EQ(asRuns[i].tex_coords.d_y, oneByOne[i].tex_coords.d_y);
    }
  }
}

// A row of runs is laid out as the same characters inserted one by one: every character
// stands where it would as an item of its own, at every line width (runs split where their
// line breaks, a character wider than the line alone), and the row is as high.
TEST_F(ShowTest, RunsAreLaidOutAsTheirCharactersOneByOne) {
  struct Piece {
    enum { Text, Link, Image } kind;
    const char* font;
    const char* text;
  };
  // Mixes fonts, links, spaces and images in one row, so that line breaks fall inside runs as well
  // as between items and the line height changes with its contents.
  const std::vector<Piece> message = {{Piece::Text, "Dejavu", "Hello, wide world:"},
                                      {Piece::Image, nullptr, "Face"},
                                      {Piece::Link, "simhei", "歌手 唱歌"},
                                      {Piece::Text, "simhei", "ab 你好 WW"},
                                      {Piece::Link, "Dejavu", "iiiii"},
                                      {Piece::Image, nullptr, "Caret"}};
  // Inserts the same message as whole runs or character by character and returns the number of the
  // row it closed.
  auto insert = [&](bool oneByOne) {
    show->insertBeginRow();
    for (const Piece& p : message) {
      if (p.kind == Piece::Image) {
        show->insertImage("RichSet", p.text);
        continue;
      }
      std::vector<std::string> parts;
      if (oneByOne) {
        std::wstring wide;
        Co::CUtility::mbc2wc(p.text, wide);
        for (size_t i = 0; i < wide.size(); ++i) {
          parts.emplace_back();
          Co::CUtility::wc2mbc(wide.substr(i, 1).c_str(), parts.back());
        }
      } else {
        parts.push_back(p.text);
      }
      for (const std::string& part : parts) {
        if (p.kind == Piece::Text) show->insertText(p.font, "FFFFFFFF", part);
        if (p.kind == Piece::Link) show->insertLink(p.font, "FF00FF00", "", "", part, "l");
      }
    }
    show->insertEndRow();
    return show->getRowNumber() - 1;
  };
  // From lines that hold many characters down to 1 pixel, where a character wider than the line
  // has to stand alone instead of breaking forever.
  for (float line : {160.0f, 61.0f, 33.0f, 12.0f, 1.0f}) {
    SCOPED_TRACE(line);
    resize(line, 400);
    show->clean();
    // This reference is held while the second row is inserted, so adding a row must not move the
    // rows already stored, and the limit must stay above the two rows used here.
    const Show::_tRow& runs = row(insert(false));
    const Show::_tRow& chars = row(insert(true));
    EXPECT_EQ(runs.height, chars.height);
    EXPECT_EQ(rowText(runs), rowText(chars));
    const std::vector<Box> got = charBoxes(runs), want = charBoxes(chars);
    // Has to stop the test on a mismatch, since the loop reads both lists by the same index.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].left, want[i].left);
      EXPECT_EQ(got[i].right, want[i].right);
      EXPECT_EQ(got[i].top, want[i].top);
      EXPECT_EQ(got[i].bottom, want[i].bottom);
    }
    if (line >= 60) {
      EXPECT_LT(runs.items.size(), chars.items.size());  // narrower: each character alone
    }
    // Every run keeps one line (its box is one line high), its width and its GBK weight.
    int runWeight = 0, charWeight = 0;
    for (const Show::ItemObject* item : runs.items) {
      // A run that covered two lines would have a box higher than its own height plus the spacing.
      EXPECT_EQ(item->bottom - item->top, item->height + 2);
      EXPECT_FLOAT_EQ(item->width, item->right - item->left);
      runWeight += item->number;
    }
    for (const Show::ItemObject* item : chars.items) charWeight += item->number;
    // Splitting a text into runs must neither lose nor double the weight of its characters.
    EXPECT_EQ(runWeight, charWeight);
  }
}

// A row's items grow with its lines, not its characters: however its characters measure
// (glyphs that overhang their advance, glyphs the font lacks), a long text is one item
// per line it covers, and its characters keep their text and weight.
TEST_F(ShowTest, LongTextsHoldOneItemPerLine) {
  struct Case {
    const char* name;
    const char* font;
    const char* text;  // repeated
    int times;
  } cases[] = {
      {"plain letters", "Dejavu", "x", 15000},
      {"letters that overhang", "Dejavu", "fj", 3000},
      {"characters the font lacks", "Dejavu", "歌", 3000},
      {"Chinese characters", "simhei", "歌手", 1500},
      {"mixed", "simhei", "W歌f ", 1000},
  };
  // Set once for the cases; clean() empties the rows but keeps the size.
  resize(360, 218);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    for (int i = 0; i < c.times; ++i) text += c.text;
    show->clean();
    show->insertBeginRow();
    show->insertText(c.font, "FFFFFFFF", text);
    show->insertEndRow();
    render();
    const Show::_tRow& r = row(show->getRowNumber() - 1);
    // The row holds text in a single font, so the items of one line share their top and the number
    // of different tops is the number of lines.
    std::set<float> lines;
    int weight = 0;
    size_t held = 0;  // characters the items' texts have room for
    for (const Show::ItemObject* item : r.items) {
      lines.insert(item->top);
      weight += item->number;
      // An item counts for at least 32 characters. The sum may exceed the text by no more than 32
      // for each item, so a piece that kept room for the whole text would break the bound.
      held += std::max<size_t>(static_cast<const Show::ItemText*>(item)->text.capacity(), 32);
    }
    EXPECT_EQ(r.items.size(), lines.size());
    EXPECT_LE(held, 32 * r.items.size() + text.size());
    // The weight adds up to the bytes of the inserted text: 15000 for the plain letters.
    EXPECT_EQ(weight, static_cast<int>(text.size()));
    // Compared as a condition so that a failure prints the two sizes and not the long texts
    // themselves.
    EXPECT_TRUE(rowText(r) == text) << rowText(r).size() << " bytes of " << text.size();
  }
}

// At the row limit every message drops the oldest row: clicks and drawing still find the
// rows in view from where the remaining rows stand.
TEST_F(ShowTest, ALongHistoryAtItsLimitIsHitAndDrawnWhereItStands) {
  resize(1000, 50);
  show->setMaxRow(4);
  // Nine rows at a limit of 4 leave numbers 5 to 8. Their heights differ with the image they hold,
  // so positions cannot be worked out from one fixed row height.
  for (int i = 0; i < 9; ++i) {
    show->insertBeginRow();
    if (i % 3 == 0) show->insertImage("RichSet", "Wide");  // rows of 18
    if (i % 3 == 1) show->insertImage("RichSet", "Face");  // rows of 20
    show->insertLink("Dejavu", "FF00FF00", "", "", "L", "row " + std::to_string(i));
    show->insertImageAni("RichSet", "Caret", starXml());
    show->insertEndRow();
  }
  ASSERT_EQ(show->getRows().size(), 4u);
  EXPECT_EQ(show->getRows().begin()->first, 5);
  float tops[4];
  float y = 0;
  int k = 0;
  for (const auto& entry : show->getRows()) {
    // Tops are added up from the rows that are left, starting at 0, which is where the window has
    // to place them after the dropped rows are gone.
    tops[k++] = y;
    y += entry.second.height;
  }
  EXPECT_EQ(bar()->getDocumentSize(), y);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    bar()->setScrollPosition(tops[i]);  // pulled back near the end
    // Read back rather than taken from tops[i], because the bar may have been held at the lowest
    // position.
    const float p = position();
    render();
    const Show::_tRow& r = row(5 + i);
    // Some rows start with an image and some do not, so the link is counted from the end, where
    // the animation is last.
    const Show::ItemObject* link = r.items[r.items.size() - 2];
    links.clear();
    clickAt((link->left + link->right) / 2, tops[i] - p + (link->top + link->bottom) / 2);
    EXPECT_EQ(links, std::vector<std::string>{"row " + std::to_string(5 + i)});
    // Animations of rows in view stand where their rows are; the others are parked.
    for (int j = 0; j < 4; ++j) {
      const Show::ItemObject* ani = row(5 + j).items.back();
      // A row that only touches the edge of the view counts as in view: when the position equals
      // the top of row 6, row 5 ends exactly there and its animation is still placed, not parked.
      const bool inView = !(p > tops[j] + row(5 + j).height || p + 50 < tops[j]);
      char at[64];
      // The expected text holds whole numbers, cut off after the top, the scroll position and the
      // place in the row are combined.
      std::snprintf(at, sizeof at, "x:%d y:%d", static_cast<int>(ani->left), static_cast<int>(tops[j] - p + ani->top));
      EXPECT_EQ(positionFrame(ani), inView ? std::string(at) : std::string("x:-100 y:-100")) << j;
    }
  }
}

TEST(ShowWindow, DestroyingTheWindowDestroysItsAnimations) {
  // Declared before the window and outliving it, because the window takes its animations out of
  // the manager when it is deleted.
  Ci::CUiAniMgr aniMgr;
  auto* show = static_cast<Show*>(CEGUI::WindowManager::getSingleton().createWindow(Show::WidgetTypeName, "Lone"));
  show->init(&aniMgr, "TaharezLook/VerticalScrollbar", "LoneBar", 16, nullptr);
  show->insertBeginRow();
  show->insertImageAni("RichSet", "Face", starXml());
  show->insertImageAni("RichSet", "Face", starXml());
  show->insertEndRow();
  // The same image and animation inserted twice gives two separate entries.
  EXPECT_EQ(aniMgr._getWndAniMap()[show].size(), 2u);
  CEGUI::WindowManager::getSingleton().destroyWindow(show);
  CEGUI::WindowManager::getSingleton().cleanDeadPool();
  // The window is gone by now; its pointer serves only as the key of the map and is not followed.
  EXPECT_TRUE(aniMgr._getWndAniMap()[show].empty());
}

TEST_F(ShowTest, RowsGoOnWhenTheScrollbarIsDestroyed) {
  resize(1000, 30);
  imageRow({"Face"});
  // The bar is a window of its own and can be destroyed from outside. The show window has to
  // notice and give up its pointer.
  CEGUI::WindowManager::getSingleton().destroyWindow(bar());
  CEGUI::WindowManager::getSingleton().cleanDeadPool();
  EXPECT_EQ(show->getScrollbar(), nullptr);
  // Four rows of 20 exceed the view of 30, so this goes through the overflow case without a bar to
  // move. Drawing and both ways of removing rows then have to manage without it too.
  for (int i = 0; i < 3; ++i) imageRow({"Face"});
  render();
  show->cleanFirst();
  show->clean();
  EXPECT_TRUE(show->getRows().empty());
}

TEST(ShowWindow, InitRefusesAWindowTypeThatIsNoScrollbar) {
  auto* show = static_cast<Show*>(CEGUI::WindowManager::getSingleton().createWindow(Show::WidgetTypeName, "NoBar"));
  // The type can be created but is no scrollbar. init throws and must not leave the wrong window
  // behind as a child, as the next two checks show.
  EXPECT_THROW(show->init(static_cast<Ci::CUiAniMgr*>(nullptr), "DefaultWindow", "Bar", 16, nullptr),
               CEGUI::InvalidRequestException);
  EXPECT_EQ(show->getScrollbar(), nullptr);
  EXPECT_EQ(show->getChildCount(), 0u);
  // After the failed init the window still takes rows; it has neither a bar nor an animation
  // manager, and a plain image needs neither.
  show->insertBeginRow();
  show->insertImage("RichSet", "Face");
  EXPECT_EQ(show->insertEndRow(), 0);
  CEGUI::WindowManager::getSingleton().destroyWindow(show);
  CEGUI::WindowManager::getSingleton().cleanDeadPool();
}

}  // namespace
