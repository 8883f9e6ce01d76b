#include "EditFixture.h"

namespace {

using namespace editest;
using Single = Ci::CCiCoreUiExSingleEdit;

class SingleEditTest : public EditWindowTest<Single> {
 public:
  void SetUp() override {
    EditWindowTest<Single>::SetUp();
    edit->init(aniMgr);
    edit->activate();
  }
};

TEST_F(SingleEditTest, FactoryMakesTheTypeWithoutScrollbar) {
  EXPECT_EQ(edit->getType(), "CiCoreUiExSingleEdit");
  EXPECT_EQ(edit->getChildCount(), 0u);
}

enum Action { AddFace, Left, Right, Backspace, Delete };
struct Step {
  Action action;
  int caret;
  int firstVisible;
};

// Faces 20 wide on a line of 70 (outer 72 - caret 2): three and a half fit.
const Step kSteps[] = {
    {AddFace, 1, 0},   {AddFace, 2, 0},
    {AddFace, 3, 0},   {AddFace, 4, 1},  // past the right edge: one item out on the left
    {AddFace, 5, 2},                     //
    {Left, 4, 2},                        // the tail would no longer fit further left
    {Left, 3, 2},                        //
    {Left, 2, 1},                        // the item before the caret comes back first
    {Left, 1, 0},                        //
    {Left, 0, 0},                        // at 0 the line starts at its first item
    {Right, 1, 0},     {Right, 2, 0},
    {Right, 3, 0},     {Right, 4, 1},  //
    {Right, 5, 2},                     //
    {Backspace, 4, 1},                 // deleting at the end scrolls back as far as the tail fits
    {Backspace, 3, 0},                 //
    {Left, 2, 0},                      //
    {Delete, 2, 0},                    // caret before the last item
    {Backspace, 1, 0},                 //
    {Backspace, 0, 0},                 //
};

TEST_F(SingleEditTest, CaretMovesAndEditsScrollByWholeItems) {
  resize(72, 30);
  int n = 0;
  for (const Step& s : kSteps) {
    SCOPED_TRACE(n++);
    switch (s.action) {
      case AddFace: faces(1); break;
      case Left: key(CEGUI::Key::ArrowLeft); break;
      case Right: key(CEGUI::Key::ArrowRight); break;
      case Backspace: key(CEGUI::Key::Backspace); break;
      case Delete: key(CEGUI::Key::Delete); break;
    }
    ASSERT_EQ(edit->getCaret(), s.caret);
    EXPECT_EQ(edit->getFirstVisible(), s.firstVisible);
    for (size_t i = 0; i < items().size(); ++i) {
      EXPECT_FLOAT_EQ(items()[i]->left, 20.0f * i);
      EXPECT_FLOAT_EQ(items()[i]->top, 0);
    }
    if (s.caret > 0) {
      EXPECT_FLOAT_EQ(edit->getCaretX(), 20.0f * s.caret);
      EXPECT_FLOAT_EQ(edit->getCaretY(), 18 - kCaretH);
    } else {
      EXPECT_FLOAT_EQ(edit->getCaretX(), 0);
      EXPECT_FLOAT_EQ(edit->getCaretY(), 0);
    }
  }
}

TEST_F(SingleEditTest, TypingKeepsTheItemBeforeTheCaretInsideTheLine) {
  resize(62, 30);
  const float line = 60;
  for (char c : std::string("The quick brown fox jumps")) {
    ctx().injectChar(static_cast<CEGUI::utf32>(c));
    const int k = edit->getCaret() - 1;
    const int fv = edit->getFirstVisible();
    ASSERT_GE(k, fv);
    // Ends inside the line, and no further item on the left would still fit.
    EXPECT_LE(items()[k]->right - items()[fv]->left, line);
    if (fv > 0) {
      EXPECT_GT(items()[k]->right - items()[fv - 1]->left, line);
    }
  }
  EXPECT_GT(edit->getFirstVisible(), 0);
  // All items share the line's baseline.
  for (Item* item : items()) EXPECT_FLOAT_EQ(item->bottom, items()[0]->bottom);
}

TEST_F(SingleEditTest, PressNeverReachesTheClickCallbackAndHitsShiftedItems) {
  resize(72, 30);
  faces(5);
  ASSERT_EQ(edit->getFirstVisible(), 2);
  click(5, 9);  // x 5 + 40: the third face
  EXPECT_EQ(edit->getCaret(), 3);
  EXPECT_EQ(edit->getSelectStart(), 2);
  click(5, 9, CEGUI::RightButton);
  click(5, 9, CEGUI::MiddleButton);
  EXPECT_EQ(edit->getCaret(), 3);
  EXPECT_TRUE(clicks.empty());

  // Dragging selects; the selection is drawn blue without caret.
  moveTo(5, 9);
  ctx().injectMouseButtonDown(CEGUI::LeftButton);
  moveTo(45, 9);  // x 85: the fifth face
  ctx().injectMouseButtonUp(CEGUI::LeftButton);
  EXPECT_EQ(edit->getSelectStart(), 2);
  EXPECT_EQ(edit->getSelectEnd(), 4);
  render();
  const auto& v = VertexPeek::of(edit);
  ASSERT_EQ(v.size(), 3u * 6);
  for (size_t q = 0; q < 3; ++q) EXPECT_EQ(v[q * 6].colour_val, kBlue);
}

TEST_F(SingleEditTest, DrawingAndAnimationAreOffsetByTheFirstVisibleItem) {
  resize(72, 30);
  faces(4);
  ASSERT_EQ(edit->insertImageAni("RichSet", "Face", richtest::starXml()), 0);
  ASSERT_EQ(edit->getFirstVisible(), 2);
  EXPECT_FLOAT_EQ(edit->getScrollX(), 40);
  render();
  // Faces 3 and 4 and the caret; the animated image draws itself.
  const auto& v = VertexPeek::of(edit);
  ASSERT_EQ(v.size(), 3u * 6);
  EXPECT_EQ(quadMin(0), CEGUI::Vector2f(0, 0));
  EXPECT_EQ(quadMin(1), CEGUI::Vector2f(20, 0));
  EXPECT_EQ(quadMin(2), CEGUI::Vector2f(100 - 40, 18 - kCaretH));
  EXPECT_EQ(positionFrames(4), std::vector<std::string>{"0 x:40 y:0"});

  // Back at the start: no offset, key frame 0 replaced.
  key(CEGUI::Key::ArrowLeft, 5);
  render();
  EXPECT_EQ(positionFrames(4), std::vector<std::string>{"0 x:80 y:0"});
  EXPECT_EQ(quadMin(0), CEGUI::Vector2f(0, 0));
  EXPECT_EQ(quadMin(4), CEGUI::Vector2f(0, 0));  // caret at 0,0
}

TEST_F(SingleEditTest, WheelIsLeftToCegui) {
  resize(72, 30);
  faces(5);
  moveTo(5, 9);
  ctx().injectMouseWheelChange(1);
  ctx().injectMouseWheelChange(-1);
  EXPECT_EQ(edit->getFirstVisible(), 2);
  EXPECT_EQ(edit->getCaret(), 5);
}

}  // namespace
