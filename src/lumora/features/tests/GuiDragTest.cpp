// Dragging the caption-less main window from the system menu bar and the song selection,
// and minimising it, on a recording main window.
#include "AdapterFixture.h"

namespace adaptertest {
namespace {

// Plays the user's side of a window drag and reads the outcome from the recorded main window.
// SetUp places the window and the cursor and fetches the two listeners; a test then starts a drag
// on one of them, changes the cursor and calls mgr->update, which is where a move is issued. Both
// paths measure travel from the cursor's place at the start, but the system menu moves on each
// update while the song selection waits until 0.2 s have added up.
class AdapterDrag : public AdapterTest {
 protected:
  void SetUp() override {
    AdapterTest::SetUp();
    // Left, top, right, bottom: 1124 - 100 is a width of 1024 and 818 - 50 a height of 768, the
    // size a move has to keep.
    window.rect = {100, 50, 1124, 818};
    window.cursorX = 300;
    window.cursorY = 60;
    menu = listener<IGuiSystemMenu::IListener>(GuiWnd::SystemMenu);
    songs = listener<IGuiSongSelect::IListener>(GuiWnd::SongSelect);
  }
  void moveCursor(int x, int y) {
    window.cursorX = x;
    window.cursorY = y;
  }

  IGuiSystemMenu::IListener* menu = nullptr;
  IGuiSongSelect::IListener* songs = nullptr;
};

TEST_F(AdapterDrag, InFullScreenNothingMoves) {
  window.fullScreen = true;
  menu->onDragStart();
  songs->onDragStart();
  moveCursor(500, 200);
  // Eight updates of 0.05 s make 0.4 s, twice what the song selection needs for a step, so the
  // missing move is not just a short wait.
  for (int i = 0; i < 8; ++i) mgr->update(0.05f);
  EXPECT_TRUE(window.moves.empty());
  // A song selection drag that does start writes this line, so its absence shows that the start
  // itself was refused.
  EXPECT_FALSE(logs.contains(1, "Error:begin drag."));
}

TEST_F(AdapterDrag, TheSystemMenuMovesTheWindowByTheCursorsTravelEveryUpdate) {
  menu->onDragStart();
  moveCursor(340, 30);
  mgr->update(0.016f);
  moveCursor(250, 60);
  mgr->update(0.016f);
  // The first travel is (340 - 300, 30 - 60) = (40, -30), which takes (100, 50) to (140, 20). The
  // second is (-50, 0) and gives (50, 50).
  ASSERT_EQ(window.moves.size(), 2u);
  EXPECT_EQ(window.moves[0].left, 140);
  EXPECT_EQ(window.moves[0].top, 20);
  EXPECT_EQ(window.moves[0].right - window.moves[0].left, 1024);
  EXPECT_EQ(window.moves[0].bottom - window.moves[0].top, 768);
  // Counted from where the drag started.
  EXPECT_EQ(window.moves[1].left, 50);
  EXPECT_EQ(window.moves[1].top, 50);
  menu->onDragEnd();
  // The cursor moves again after the end, so a drag still running would add a third move.
  moveCursor(0, 0);
  mgr->update(0.016f);
  EXPECT_EQ(window.moves.size(), 2u);
  EXPECT_TRUE(events().empty());
}

TEST_F(AdapterDrag, TheSongSelectionMovesTheWindowOnceAfterFourUpdatesOfAFifthOfAQuarterSecond) {
  songs->onDragStart();
  EXPECT_TRUE(logs.contains(1, "game  ：Error:begin drag."));
  moveCursor(320, 70);
  for (int i = 1; i <= 3; ++i) {
    mgr->update(0.05f);
    EXPECT_TRUE(window.moves.empty()) << "update " << i;
  }
  // The fourth 0.05 completes 0.2 s. The travel (20, 10) puts the window at (120, 60).
  mgr->update(0.05f);
  ASSERT_EQ(window.moves.size(), 1u);
  EXPECT_EQ(window.moves[0].left, 120);
  EXPECT_EQ(window.moves[0].top, 60);
  songs->onDragEnd();
  for (int i = 0; i < 4; ++i) mgr->update(0.05f);
  EXPECT_EQ(window.moves.size(), 1u);
}

TEST_F(AdapterDrag, TheSongSelectionStepsOnceTheFramesMakeAFifthOfASecond) {
  // Float steps whose sum falls just short of 0.2 count as 0.2 too.
  const struct {
    int frames;
    float seconds;
  } cases[] = {{4, 0.05f}, {5, 0.04f}, {10, 0.02f}, {2, 0.1f}, {1, 0.3f}};
  songs->onDragStart();
  moveCursor(320, 70);
  // Runs on across the cases, which share one drag: time left over from one case would make the
  // next step too early. The cursor rests meanwhile, and a step still counts as a move.
  size_t moves = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    // Stops one frame short of the step. For {1, 0.3f} it runs no update, and the single one below
    // passes 0.2 s by itself.
    for (int i = 1; i < c.frames; ++i) mgr->update(c.seconds);
    EXPECT_EQ(window.moves.size(), moves);
    mgr->update(c.seconds);
    EXPECT_EQ(window.moves.size(), ++moves);
  }
}

TEST_F(AdapterDrag, TheExitButtonAndTheMinimiseEndTheDrag) {
  menu->onDragStart();
  EXPECT_EQ(menu->onClickedBtnExit(), 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"EventState.eventGuiSystemMenuOnClickBtnExit()"}));
  moveCursor(400, 100);
  mgr->update(0.016f);
  EXPECT_TRUE(window.moves.empty());

  // The exit button ended the first drag, so minimising needs a new one to end.
  menu->onDragStart();
  EXPECT_EQ(menu->onClickedBtnMinimize(), 0);
  EXPECT_EQ(window.minimized, 1);
  mgr->update(0.016f);
  EXPECT_TRUE(window.moves.empty());
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace adaptertest
