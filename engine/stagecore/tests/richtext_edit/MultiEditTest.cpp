#include "EditFixture.h"

namespace {

using namespace editest;
using Multi = Ci::CCiCoreUiExMultiEdit;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new EditEnv);

class MultiEditTest : public EditWindowTest<Multi> {
 public:
  void SetUp() override {
    EditWindowTest<Multi>::SetUp();
    edit->init(aniMgr, kScrollbarType, "EditBar", 20.0f);
    edit->activate();
  }
  CEGUI::Scrollbar* bar() { return edit->getScrollbar(); }
  float pos() { return bar()->getScrollPosition(); }
};

TEST_F(MultiEditTest, InitBuildsTheScrollbarStrip) {
  ASSERT_NE(bar(), nullptr);
  EXPECT_EQ(bar()->getParent(), edit);
  EXPECT_EQ(bar()->getName(), "EditBar");
  EXPECT_EQ(bar()->getType(), kScrollbarType);
  EXPECT_TRUE(bar()->isVisible());
  EXPECT_EQ(bar()->getArea(),
            CEGUI::URect(CEGUI::UDim(1, -20), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
  EXPECT_FLOAT_EQ(bar()->getDocumentSize(), 0);
  EXPECT_FLOAT_EQ(pos(), 0);
  // The strip is 20 pixels along the right edge, full height.
  render();
  const CEGUI::Rectf r = bar()->getUnclippedOuterRect().get();
  EXPECT_FLOAT_EQ(r.left(), kLeft + 180);
  EXPECT_FLOAT_EQ(r.getWidth(), 20);
  EXPECT_FLOAT_EQ(r.getHeight(), 200);
}

TEST_F(MultiEditTest, InitWithAnUnusableScrollbarTypeThrows) {
  EXPECT_THROW(edit->init(aniMgr, "No/SuchScrollbar", "Bar2", 20.0f), CEGUI::UnknownObjectException);
  EXPECT_THROW(edit->init(aniMgr, "DefaultWindow", "Bar3", 20.0f), CEGUI::InvalidRequestException);
  EXPECT_FALSE(edit->isChild("Bar3"));
  // The window goes on working.
  faces(2);
  EXPECT_EQ(edit->getCaret(), 2);
}

TEST_F(MultiEditTest, FactoryMakesTheType) {
  CEGUI::Window* w = CEGUI::WindowManager::getSingleton().createWindow("CiCoreUiExMultiEdit", "Other");
  EXPECT_NE(dynamic_cast<Multi*>(w), nullptr);
  EXPECT_EQ(w->getType(), "CiCoreUiExMultiEdit");
  CEGUI::WindowManager::getSingleton().destroyWindow(w);
}

// ---------------------------------------------------------------- layout

struct Box {
  float left, top, right, bottom;
};
struct LayoutCase {
  float outerWidth;  // line width = outer width - 2 (caret) - 20 (scrollbar)
  std::vector<const char*> images;
  std::vector<Box> boxes;
  float caretX, caretY;  // caret at the end
};

// Face 20x18, Wide 32x16, caret 14 high.
const LayoutCase kLayouts[] = {
    // Line width 60: three faces fit exactly.
    {82, {"Face", "Face", "Face"}, {{0, 0, 20, 18}, {20, 0, 40, 18}, {40, 0, 60, 18}}, 60, 4},
    // Line width 59: the third breaks.
    {81, {"Face", "Face", "Face"}, {{0, 0, 20, 18}, {20, 0, 40, 18}, {0, 18, 20, 36}}, 20, 22},
    // Mixed heights sit on the line's baseline.
    {82, {"Face", "Wide", "Face"}, {{0, 0, 20, 18}, {20, 2, 52, 18}, {0, 18, 20, 36}}, 20, 22},
    // Each line is as high as its highest item.
    {82, {"Wide", "Wide", "Face"}, {{0, 0, 32, 16}, {0, 18, 32, 34}, {32, 16, 52, 34}}, 52, 20},
    // Line width 28: the wide image stands alone.
    {50, {"Face", "Wide", "Face"}, {{0, 0, 20, 18}, {0, 18, 32, 34}, {0, 34, 20, 52}}, 20, 38},
    // Narrower than every item: one item a line.
    {30, {"Wide", "Face"}, {{0, 0, 32, 16}, {0, 16, 20, 34}}, 20, 20},
};

TEST_F(MultiEditTest, LayoutWrapsItemsOnACommonBaseline) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.outerWidth);
    edit->clean();
    resize(c.outerWidth, 400);
    for (const char* image : c.images) ASSERT_EQ(edit->insertImage("RichSet", image, ""), 0);
    ASSERT_EQ(items().size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_FLOAT_EQ(items()[i]->left, c.boxes[i].left);
      EXPECT_FLOAT_EQ(items()[i]->top, c.boxes[i].top);
      EXPECT_FLOAT_EQ(items()[i]->right, c.boxes[i].right);
      EXPECT_FLOAT_EQ(items()[i]->bottom, c.boxes[i].bottom);
    }
    EXPECT_FLOAT_EQ(edit->getCaretX(), c.caretX);
    EXPECT_FLOAT_EQ(edit->getCaretY(), c.caretY);
  }
}

TEST_F(MultiEditTest, TypedTextSharesTheBaselineOfImages) {
  faces(1);
  ctx().injectChar('a');
  ctx().injectChar('g');
  faces(1, "Wide");
  ASSERT_EQ(items().size(), 4u);
  const float baseline = std::max({18.0f, items()[1]->height, kCaretH});
  for (Item* item : items()) EXPECT_FLOAT_EQ(item->bottom, baseline);
  EXPECT_FLOAT_EQ(items()[1]->left, 20);
  EXPECT_FLOAT_EQ(items()[2]->left, items()[1]->right);
  EXPECT_FLOAT_EQ(edit->getCaretY(), baseline - kCaretH);
}

TEST_F(MultiEditTest, CaretAtZeroStandsAtTheStartOfTheFirstLine) {
  resize(50, 400);
  faces(1);
  faces(1, "Wide");
  faces(1);
  ASSERT_FLOAT_EQ(items()[2]->top, 34);  // three lines
  key(CEGUI::Key::ArrowLeft, 3);
  EXPECT_EQ(edit->getCaret(), 0);
  EXPECT_FLOAT_EQ(edit->getCaretX(), 0);
  EXPECT_FLOAT_EQ(edit->getCaretY(), 18 - kCaretH);
  render();
  ASSERT_EQ(VertexPeek::of(edit).size(), 4u * 6);  // three images and the caret
  EXPECT_EQ(quadMin(3), CEGUI::Vector2f(0, 18 - kCaretH));
}

// ---------------------------------------------------------------- scrolling

TEST_F(MultiEditTest, TypingAtTheEndScrollsTheCaretIntoView) {
  resize(82, 40);
  faces(6);  // two full lines, 36 high
  EXPECT_FLOAT_EQ(pos(), 0);
  ctx().injectChar('x');  // a third line
  const float expected = edit->getCaretY() + kCaretH - 40;
  ASSERT_GT(expected, 0);
  EXPECT_FLOAT_EQ(pos(), expected);
  EXPECT_FLOAT_EQ(bar()->getDocumentSize(), items().back()->bottom);
  EXPECT_FLOAT_EQ(bar()->getPageSize(), 40);

  // The wheel scrolls up by its step.
  moveTo(5, 5);
  const float step = bar()->getStepSize();
  EXPECT_TRUE(ctx().injectMouseWheelChange(1));
  EXPECT_FLOAT_EQ(pos(), std::max(0.0f, expected - step));
  EXPECT_LT(pos(), expected);

  // Typing again scrolls back so that the caret's bottom is the view's bottom.
  ctx().injectChar('y');
  EXPECT_FLOAT_EQ(pos(), edit->getCaretY() + kCaretH - 40);

  // A caret above the view does not scroll it back.
  const float bottom = pos();
  key(CEGUI::Key::ArrowLeft, static_cast<int>(items().size()));
  EXPECT_EQ(edit->getCaret(), 0);
  EXPECT_LT(edit->getCaretY(), bottom);
  EXPECT_FLOAT_EQ(pos(), bottom);

  // Drawing is offset by the scroll position.
  render();
  EXPECT_NEAR(quadMin(0).d_y, 0 - bottom, 0.5f);  // images are pixel aligned
}

// Calls the edit's wheel handling directly, to read how often the event was handled.
struct WheelPeek : Multi {
  static int wheel(Multi* edit, float change) {
    CEGUI::MouseEventArgs e(edit);
    e.wheelChange = change;
    (edit->*(&WheelPeek::onMouseWheel))(e);
    return static_cast<int>(e.handled);
  }
};

TEST_F(MultiEditTest, WheelDoesNothingWhileTheContentFits) {
  resize(82, 40);
  faces(6);  // 36 high in a view of 40
  const int fits = WheelPeek::wheel(edit, 1);
  EXPECT_EQ(WheelPeek::wheel(edit, -1), fits);
  EXPECT_FLOAT_EQ(pos(), 0);
  faces(1);  // now it does not fit
  const float scrolled = pos();
  ASSERT_GT(scrolled, 0);
  EXPECT_EQ(WheelPeek::wheel(edit, 1), fits + 1);
  EXPECT_FLOAT_EQ(pos(), std::max(0.0f, scrolled - bar()->getStepSize()));
}

TEST_F(MultiEditTest, ClickHitsTheScrolledContent) {
  resize(82, 40);
  faces(9);  // three lines, scrolled by 14
  ASSERT_FLOAT_EQ(pos(), 14);
  key(CEGUI::Key::ArrowLeft, 9);
  click(45, 30);  // content y 44: the last line's third face
  EXPECT_EQ(edit->getCaret(), 9);
  click(5, 1);  // content y 15: the first face
  EXPECT_EQ(edit->getCaret(), 1);
}

TEST_F(MultiEditTest, EmptyingResetsCaretAndScrollbar) {
  resize(82, 40);
  faces(9);
  ASSERT_GT(pos(), 0);
  edit->clean();
  EXPECT_FLOAT_EQ(pos(), 0);
  EXPECT_FLOAT_EQ(bar()->getDocumentSize(), 0);
  EXPECT_FLOAT_EQ(edit->getCaretX(), 0);
  EXPECT_FLOAT_EQ(edit->getCaretY(), 0);
}

// ---------------------------------------------------------------- mouse

struct ClickCase {
  float x, y;  // in the window
  int caret;
};

TEST_F(MultiEditTest, ClickPutsTheCaretAfterTheItemHit) {
  // Line 1: Face 0-20 (0-18), Wide 20-52 (2-18); line 2: Face 0-20, Face 20-40 (18-36).
  resize(82, 200);
  faces(1);
  faces(1, "Wide");
  faces(2);
  const ClickCase cases[] = {
      {5, 5, 1},     // first face
      {20, 10, 1},   // the shared edge belongs to the first item
      {30, 10, 2},   // wide image
      {30, 1, 4},    // above the shorter image: on no item, the end
      {55, 10, 4},   // right of the first line
      {10, 30, 3},   // second line
      {30, 36, 4},   // bottom edge of the last item
      {40, 120, 4},  // below everything
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    key(CEGUI::Key::ArrowLeft, 4);
    click(c.x, c.y);
    EXPECT_EQ(edit->getCaret(), c.caret);
    EXPECT_EQ(edit->getSelectStart(), c.caret - 1);
    EXPECT_EQ(edit->getSelectEnd(), c.caret - 1);
  }
}

TEST_F(MultiEditTest, DragSelectsDrawsBlueAndHidesTheCaret) {
  resize(222, 200);  // seven faces on one line
  faces(7);
  moveTo(50, 9);  // the third face
  ctx().injectMouseButtonDown(CEGUI::LeftButton);
  EXPECT_EQ(edit->getCaret(), 3);
  render();
  EXPECT_EQ(VertexPeek::of(edit).size(), 8u * 6);  // caret shown while nothing is selected

  moveTo(90, 9);  // the fifth face
  ctx().injectMouseButtonUp(CEGUI::LeftButton);
  EXPECT_EQ(edit->getSelectStart(), 2);
  EXPECT_EQ(edit->getSelectEnd(), 4);
  EXPECT_EQ(edit->getCaret(), 5);
  render();
  const auto& v = VertexPeek::of(edit);
  ASSERT_EQ(v.size(), 7u * 6);  // no caret
  for (size_t q = 0; q < 7; ++q) {
    SCOPED_TRACE(q);
    EXPECT_EQ(v[q * 6].colour_val, q >= 2 && q <= 4 ? kBlue : kWhite);
  }
  // A move without the button changes nothing.
  moveTo(130, 9);
  EXPECT_EQ(edit->getSelectEnd(), 4);
  // Typing replaces the selection.
  ctx().injectChar('z');
  EXPECT_EQ(items().size(), 5u);
  EXPECT_EQ(edit->getCaret(), 3);
}

TEST_F(MultiEditTest, SelectedTextIsDrawnBlue) {
  edit->setFont("1", "Dejavu", "FF00FF00");
  ctx().injectChar('a');
  ctx().injectChar('b');
  ctx().injectChar('c');
  render();
  ASSERT_EQ(VertexPeek::of(edit).size(), 4u * 6);
  EXPECT_EQ(VertexPeek::of(edit)[0].colour_val, CEGUI::Colour(0, 1, 0, 1));
  key(CEGUI::Key::ArrowLeft, 3);
  ctx().injectKeyDown(CEGUI::Key::LeftControl);
  key(CEGUI::Key::A);
  ctx().injectKeyUp(CEGUI::Key::LeftControl);
  render();
  const auto& v = VertexPeek::of(edit);
  ASSERT_EQ(v.size(), 3u * 6);
  for (size_t q = 0; q < 3; ++q) EXPECT_EQ(v[q * 6].colour_val, kBlue);
}

struct PressCase {
  CEGUI::MouseButton button;
  bool readOnly;
  size_t calls;
  int caret;  // after a press on the first item with the caret at the end
};

TEST_F(MultiEditTest, ClickCallbackGetsEveryPressUnlessReadOnly) {
  faces(3);
  const PressCase cases[] = {
      {CEGUI::LeftButton, false, 1, 1}, {CEGUI::RightButton, false, 1, 3}, {CEGUI::MiddleButton, false, 1, 3},
      {CEGUI::LeftButton, true, 0, 1},  {CEGUI::RightButton, true, 0, 3},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << " " << c.readOnly);
    clicks.clear();
    edit->setReadOnly(false);
    key(CEGUI::Key::ArrowRight, 3);
    edit->setReadOnly(c.readOnly);
    click(5, 5, c.button);
    EXPECT_EQ(clicks.size(), c.calls);
    if (c.calls) {
      EXPECT_EQ(clicks[0], c.button);
    }
    EXPECT_EQ(edit->getCaret(), c.caret);
  }
}

// ---------------------------------------------------------------- animated images

TEST_F(MultiEditTest, AnimatedImagePositionFollowsBoxAndScroll) {
  resize(82, 40);
  faces(6);
  ASSERT_EQ(edit->insertImageAni("RichSet", "Face", richtest::starXml()), 0);
  ASSERT_FLOAT_EQ(pos(), 14);  // third line, bottom 54
  EXPECT_TRUE(positionFrames(6).empty());
  render();
  EXPECT_EQ(positionFrames(6), std::vector<std::string>{"0 x:0 y:22"});  // top 36 - 14

  moveTo(5, 5);
  const float step = bar()->getStepSize();
  ASSERT_TRUE(ctx().injectMouseWheelChange(1));
  render();
  EXPECT_EQ(positionFrames(6),
            std::vector<std::string>{"0 x:0 y:" + std::to_string(static_cast<int>(36 - std::max(0.0f, 14 - step)))});
}

TEST_F(MultiEditTest, AnimatedImageReplacesKeyFrameZeroOfItsOwnPosition) {
  faces(1);
  const std::string xml =
      "<Ani Name=\"Walk\" TotalTime=\"300\"><Prop Name=\"Position\"><Key Time=\"0\" Position=\"x:1 y:1\"/>"
      "<Key Time=\"100\" Position=\"x:5 y:5\"/></Prop></Ani>";
  ASSERT_EQ(edit->insertImageAni("RichSet", "Face", xml), 0);
  render();
  EXPECT_EQ(positionFrames(1), (std::vector<std::string>{"0 x:20 y:0", "100 x:5 y:5"}));
}

}  // namespace
