// The system menu over its staged panel: modes, the signal image, blinking, mouse and
// drag reports, the buttons and the notice line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormsFixture.h"
#include "basekit/testing/DeepXml.h"
#include "oskit/Clock.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "support/NullGui.h"
#include "vela_forms/shell/FormSystemMenu.h"

namespace formstest {
namespace {

// Runs a real system menu on the staged panel layout and checks what it shows, logs and reports.
// The fixture puts the menu's window under the sheet and gives it a listener, an int to write the
// mouse state to, and a clock that returns g_now, so a test moves time by assigning that variable.
// Mouse input injected into the CEGUI context comes back as strings in the listener's list, where
// the order counts as well as the content. The notice tests set a text, call scrollMarquee once
// per simulated frame, then read the pieces, the draw list and the offset.
uint32_t g_now = 0;
// Handed to Os::setTickSource by its address, so the time it returns has to live outside the
// fixture.
uint32_t nowTick() { return g_now; }

// All callbacks append to one list, so a test can compare the order across different callbacks,
// such as a drag's start before its end.
struct MenuListener : IGuiSystemMenu::IListener {
  std::vector<std::string> calls;
  int add(const char* call) {
    calls.push_back(call);
    return 0;
  }
  int onClickedBtnShop() override { return add("shop"); }
  int onClickedBtnShop2() override { return add("shop2"); }
  int onClickedBtn3() override { return add("3"); }
  int onClickedBtn4() override { return add("4"); }
  int onClickedBtn5() override { return add("5"); }
  int onClickedBtnSong() override { return add("song"); }
  int onClickedBtnSetup() override { return add("setup"); }
  int onClickedBtnBack() override { return add("back"); }
  int onClickedBtnExit() override { return add("exit"); }
  int onDragStart() override { return add("dragStart"); }
  int onDragEnd() override { return add("dragEnd"); }
  int onClickedBtnMinimize() override { return add("minimize"); }
};

class SystemMenu : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so without this check the lines
    // below would run on a GUI that was not built.
    if (HasFatalFailure()) return;
    writeFile("FormSystemMenuPanel.layout",
              testsupport::readFile(std::string(VELA_FORMS_ENGINE_GUI) + "layouts/FormSystemMenuPanel.layout"));
    ASSERT_TRUE(menu.loadLayout("FormSystemMenuPanel", ""));
    sheet()->addChild(menu.getCeguiWindow());
    menu.setListener(&listener);
    menu.setMouseStateTarget(&mouseState);
    // The timing test counts from this start: its 1000 + 4800 is 4.8 seconds into the first pass.
    g_now = 1000;
    Os::setTickSource(&nowTick);
  }
  // The clock is global to the process, so it is given back here or later tests would go on
  // reading g_now. The menu is detached while the base fixture's GUI still stands.
  void TearDown() override {
    Os::setTickSource(nullptr);
    menu.detach();
    GuiFixture::TearDown();
  }
  CEGUI::Window* w(const std::string& suffix) const {
    return Ci::CeguiCompat::getWindow("FormSystemMenuPanel" + suffix);
  }
  std::string button(int n) const { return "/Button" + std::to_string(n); }
  // isVisible reads a window's own flag and not its parents', so the count holds even in a mode
  // that hides button 5.
  int blinkShown() const {
    int shown = 0;
    for (int n = 1; n <= 8; ++n) shown += w("/Button5/Image" + std::to_string(n))->isVisible();
    return shown;
  }
  // Every image gets the same 24 by 16 rectangle; the layout test relies on the 24 as the width of
  // an image piece.
  void defineSkin(const std::vector<std::string>& images) {
    CEGUI::Texture& texture = CEGUI::System::getSingleton().getRenderer()->createTexture("MenuSkin");
    for (const std::string& image : images) testsupport::addImage("Skin2/" + image, texture, 0, 0, 24, 16);
  }

  CGuiFormSystemMenu menu;
  MenuListener listener;
  // The menu writes 0, 1 or 2 in these tests, so a value still at -1 shows that nothing was
  // written.
  int mouseState = -1;
};

TEST_F(SystemMenu, ModesShowTheirButtonsAndTheSignal) {
  const struct {
    int mode;
    std::vector<int> shown;
    bool signal;
  } cases[] = {{0, {6, 7}, false},
               {1, {6, 7}, false},
               {2, {6, 7}, false},
               {3, {1, 2, 3, 4, 5, 6, 7}, true},
               {4, {1, 2, 3, 4, 5, 6, 7}, true},
               {5, {}, false},
               {-1, {}, false}};
  for (const auto& c : cases) {
    // Mode 3 shows all seven buttons and the signal, so each case starts from everything visible
    // and has to hide what it doesn't want. Modes 5 and -1 lie outside the known ones and hide the
    // lot.
    menu.setMode(3);
    menu.setMode(c.mode);
    for (int n = 1; n <= 7; ++n) {
      const bool expected = std::count(c.shown.begin(), c.shown.end(), n) != 0;
      EXPECT_EQ(w(button(n))->isVisible(), expected) << "mode " << c.mode << " button " << n;
    }
    EXPECT_EQ(w("/Image1")->isVisible(), c.signal) << c.mode;
  }
}

TEST_F(SystemMenu, SignalLevelsSetTheImageAndTheTooltip) {
  defineSkin({"SignalPianoBig", "SignalMezzoBig", "SignalForteBig"});
  const struct {
    int level;
    const char* image;  // expected afterwards; null: unchanged
    bool shown;
  } cases[] = {{1, "Skin2/SignalPianoBig", true},
               {2, "Skin2/SignalMezzoBig", true},
               {3, "Skin2/SignalForteBig", true},
               {7, nullptr, true},
               {-1, nullptr, true},
               {0, nullptr, false}};
  for (const auto& c : cases) {
    // Each case starts from level 3 and a visible image, so it doesn't depend on the case before.
    // For levels 7 and -1 "unchanged" therefore means the forte image stays, while the tooltip
    // still takes the new text.
    menu.setSignal(3, "before");
    w("/Image1")->show();
    const CEGUI::String before = w("/Image1")->getProperty("Image");
    menu.setSignal(c.level, "信号");
    EXPECT_EQ(w("/Image1")->getProperty("Image"), c.image ? CEGUI::String(c.image) : before) << c.level;
    EXPECT_EQ(w("/Image1")->isVisible(), c.shown) << c.level;
    EXPECT_EQ(w("/Image1")->getTooltipText(), Ci::CUtility::mbc2CeguiString("信号")) << c.level;
  }
}

TEST_F(SystemMenu, SignalImageTheSkinLacksIsLoggedAndLeftUnchanged) {
  menu.setSignal(2, "x");
  EXPECT_TRUE(logged("WARNING:No image named set:Skin2 image:SignalMezzoBig"));
  EXPECT_EQ(w("/Image1")->getProperty("Image"), "");
  // The tooltip is set even when the image can't be found.
  EXPECT_EQ(w("/Image1")->getTooltipText(), "x");
}

TEST_F(SystemMenu, BlinkImagesToggleAboutEveryTwoTenthsAndStopHidden) {
  menu.setBlinkImagesVisible(true);
  EXPECT_EQ(blinkShown(), 8);
  menu.setBlinking(true);
  std::vector<int> seen;
  for (int i = 0; i < 9; ++i) {
    // Gathered time restarts from zero at a toggle. Carrying the spare 0.1 s over would bring the
    // second toggle at the fifth tick instead of the sixth.
    menu.onTimer(0.1f);
    seen.push_back(blinkShown());
  }
  // Past 0.2 s gathered: the third, sixth and ninth tenths toggle, off first.
  EXPECT_EQ(seen, (std::vector<int>{8, 8, 0, 0, 0, 8, 8, 8, 0}));
  menu.setBlinking(false);
  EXPECT_EQ(blinkShown(), 0);
  // A whole second is several blink periods, so images still hidden after it show that the timer
  // no longer toggles them.
  menu.onTimer(1.0f);
  EXPECT_EQ(blinkShown(), 0);
}

TEST_F(SystemMenu, PressAndReleaseReportTheDrag) {
  context().injectMousePosition(40, 16);
  EXPECT_EQ(mouseState, 2);
  context().injectMouseButtonDown(CEGUI::LeftButton);
  EXPECT_EQ(mouseState, 1);
  // The panel captures the input on the press, so moves and the release reach it while the button
  // is held. The state stays 1 during the move below and returns to 2, the value for hovering, on
  // release.
  EXPECT_EQ(context().getInputCaptureWindow(), menu.getCeguiWindow());
  context().injectMousePosition(42, 18);
  EXPECT_EQ(mouseState, 1);
  context().injectMouseButtonUp(CEGUI::LeftButton);
  EXPECT_EQ(mouseState, 2);
  EXPECT_EQ(context().getInputCaptureWindow(), nullptr);
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"dragStart", "dragEnd"}));
  // Leaving the bar.
  context().injectMousePosition(40, 300);
  EXPECT_EQ(mouseState, 0);
  // A right button neither captures nor reports.
  context().injectMousePosition(40, 16);
  context().injectMouseButtonDown(CEGUI::RightButton);
  EXPECT_EQ(context().getInputCaptureWindow(), nullptr);
  context().injectMouseButtonUp(CEGUI::RightButton);
  EXPECT_EQ(listener.calls.size(), 2u);
}

TEST_F(SystemMenu, CancelDragReleasesAndReportsTheEnd) {
  context().injectMousePosition(40, 16);
  context().injectMouseButtonDown(CEGUI::LeftButton);
  // The button is still down here: the end report and the release of the capture come from this
  // call, not from a button-up event.
  menu.cancelDrag();
  EXPECT_EQ(context().getInputCaptureWindow(), nullptr);
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"dragStart", "dragEnd"}));
}

TEST_F(SystemMenu, DisabledDragReportsAndCapturesNothing) {
  menu.setDragDisabled(true);
  context().injectMousePosition(40, 16);
  // Clears whatever the first move wrote. The second move, one pixel on, gives the menu another
  // chance to report, and the value must still be -1 at the end.
  mouseState = -1;
  context().injectMousePosition(41, 16);
  context().injectMouseButtonDown(CEGUI::LeftButton);
  EXPECT_EQ(context().getInputCaptureWindow(), nullptr);
  context().injectMouseButtonUp(CEGUI::LeftButton);
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_EQ(mouseState, -1);
  // Without a target nothing is written.
  menu.setDragDisabled(false);
  menu.setMouseStateTarget(nullptr);
  // Away from the last press, so this one is no double click.
  context().injectMousePosition(80, 16);
  context().injectMouseButtonDown(CEGUI::LeftButton);
  EXPECT_EQ(mouseState, -1);
  // Only the state report depends on the target; the listener still hears of the drag.
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"dragStart"}));
  context().injectMouseButtonUp(CEGUI::LeftButton);
}

TEST_F(SystemMenu, SevenButtonsReportTheirSlots) {
  menu.setMode(4);
  for (int n = 1; n <= 7; ++n) {
    // The click event is fired straight at each button, so neither its place on the screen nor the
    // mouse position matters.
    CEGUI::MouseEventArgs args(w(button(n)));
    args.button = CEGUI::LeftButton;
    w(button(n))->fireEvent(CEGUI::Window::EventMouseClick, args, CEGUI::Window::EventNamespace);
  }
  // The list follows the button numbers: button 3 reports the song, 6 minimize and 7 exit. The
  // callbacks logged as "3", "4" and "5" belong to none of the seven.
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"shop", "shop2", "song", "setup", "back", "minimize", "exit"}));
  menu.setListener(nullptr);
  // With no listener set, the call has to return quietly; the count below stays at the seven
  // clicks.
  menu.onButton(0);
  EXPECT_EQ(listener.calls.size(), 7u);
  menu.setButtonEnabled(2, false);
  EXPECT_TRUE(w(button(2))->isDisabled());
  menu.setButtonEnabled(9, false);
}

// ---- the notice line ---------------------------------------------------------------------------

TEST_F(SystemMenu, MarkupTextPieceDrawsInItsColourAndPlainTextInWhite) {
  const struct {
    const char* text;
    const char* shown;
    CEGUI::argb_t colour;
  } cases[] = {{"<msg><p type=\"txt\" colour=\"FFFF0000\" fontid=\"3\">A</p></msg>", "A", 0xFFFF0000},
               {"<msg><p type=\"txt\">B</p></msg>", "B", 0xFFFFFFFF},
               {"plain < text", "plain < text", 0xFFFFFFFF},
               {"中文公告", "中文公告", 0xFFFFFFFF}};
  for (const auto& c : cases) {
    menu.setMarkupLine(c.text);
    menu.layOutNotice(c.text);
    // Twenty seconds outlast the 9.6 of a pass, so the line of the case before is over. The first
    // scrollMarquee then ends that pass and the second starts the new text, because a pass doesn't
    // end and restart in one frame.
    g_now += 20000;
    menu.scrollMarquee();
    menu.scrollMarquee();
    ASSERT_EQ(menu.drawList().size(), 1u) << c.text;
    const Gui::GuiDrawItem& item = menu.drawList()[0];
    EXPECT_EQ(item.kind, Gui::GuiDrawItem::KIND_TEXT);
    EXPECT_EQ(item.font, Gui::findFont("simhei16"));
    EXPECT_EQ(*item.text, Ci::CUtility::mbc2CeguiString(c.shown)) << c.text;
    EXPECT_EQ(item.colours.d_top_left.getARGB(), c.colour) << c.text;
    // Centred in the line's height.
    const float height = Ci::CeguiCompat::getWindow("Facebook")->getPixelSize().d_height;
    EXPECT_FLOAT_EQ(item.area.top(), (height - item.font->getFontHeight()) / 2);
  }
}

// Nested far deeper than the parser's stack allows: not read as markup, shown as it stands.
TEST_F(SystemMenu, MarkupNestedTooDeepIsPlainText) {
  menu.layOutNotice("<msg>" + testxml::deepXml());
  ASSERT_EQ(menu.noticeItems().size(), 1u);
  EXPECT_EQ(menu.noticeItems()[0].kind, CGuiFormSystemMenu::NoticeItem::Text);
}

TEST_F(SystemMenu, ImagesAndPiecesFollowOneAnother) {
  defineSkin({"Face1"});
  menu.setMarkupLine(
      "<msg><p type=\"txt\">AB</p><p type=\"img\" set=\"Skin2\" image=\"Face1\"/><p type=\"odd\">x</p>"
      "<p type=\"txt\" colour=\"FF00FF00\">C</p></msg>");
  menu.scrollMarquee();
  // Four pieces go in and three come out: the one of unknown type is dropped and leaves no gap, so
  // C starts right where the image ends.
  ASSERT_EQ(menu.noticeItems().size(), 3u);
  ASSERT_EQ(menu.drawList().size(), 3u);
  const float x = menu.scrollOffset();
  const float ab = Gui::findFont("simhei16")->getTextExtent("AB");
  EXPECT_FLOAT_EQ(menu.drawList()[0].area.left(), x);
  EXPECT_EQ(menu.drawList()[1].kind, Gui::GuiDrawItem::KIND_IMAGE);
  EXPECT_FLOAT_EQ(menu.drawList()[1].area.left(), x + ab);
  EXPECT_FLOAT_EQ(menu.drawList()[1].area.getWidth(), 24);
  EXPECT_FLOAT_EQ(menu.drawList()[2].area.left(), x + ab + 24);
}

TEST_F(SystemMenu, MissingImagesetImageOrFontLeavePiecesOut) {
  defineSkin({"Face1"});
  menu.setMarkupLine(
      "<msg><p type=\"img\" set=\"Nope\" image=\"Face1\"/><p type=\"img\" set=\"Skin2\" image=\"Gone\"/>"
      "<p type=\"txt\">T</p></msg>");
  menu.scrollMarquee();
  // A missing set and a missing image within a present set are logged differently, and each costs
  // only its own piece, so the text T remains.
  EXPECT_TRUE(logged("WARNING:No imageset named Nopeis present."));
  EXPECT_TRUE(logged("WARNING:No image named Gone"));
  ASSERT_EQ(menu.noticeItems().size(), 1u);
  // Without the font, text can't be laid out: the text piece and the plain line both vanish, while
  // the image piece stays.
  CEGUI::FontManager::getSingleton().destroy("simhei16");
  menu.layOutNotice("<msg><p type=\"txt\">T</p><p type=\"img\" set=\"Skin2\" image=\"Face1\"/></msg>");
  ASSERT_EQ(menu.noticeItems().size(), 1u);
  EXPECT_EQ(menu.noticeItems()[0].kind, CGuiFormSystemMenu::NoticeItem::Image);
  menu.layOutNotice("no markup");
  EXPECT_TRUE(menu.noticeItems().empty());
}

TEST_F(SystemMenu, LineRestartsNinePointSixSecondsAfterItsPassStarted) {
  // The numbers below rest on this width. The line runs from 400 to -400, 800 pixels in 9600 ms,
  // so it stands at 0 after 4800 ms and at about -399.9 after 9599.
  ASSERT_FLOAT_EQ(Ci::CeguiCompat::getWindow("Facebook")->getPixelSize().d_width, 400);
  menu.setMarkupLine("<msg><p type=\"txt\">A</p></msg>");
  menu.scrollMarquee();
  EXPECT_EQ(menu.passes(), 1);
  EXPECT_FLOAT_EQ(menu.scrollOffset(), 400);
  // The next frames move it: no new pass while it runs.
  g_now = 1016;
  menu.scrollMarquee();
  EXPECT_EQ(menu.passes(), 1);
  g_now = 1000 + 4800;
  menu.scrollMarquee();
  EXPECT_FLOAT_EQ(menu.scrollOffset(), 0);
  g_now = 1000 + 9599;
  menu.scrollMarquee();
  EXPECT_EQ(menu.passes(), 1);
  EXPECT_GT(menu.scrollOffset(), -400);
  g_now = 1000 + 9600;
  menu.scrollMarquee();
  // The frame that reaches 9600 ms only puts the line back to its start; the pass is counted on
  // the next frame, at 9616.
  EXPECT_EQ(menu.passes(), 1);
  EXPECT_FLOAT_EQ(menu.scrollOffset(), 400);
  g_now = 1000 + 9616;
  menu.scrollMarquee();
  EXPECT_EQ(menu.passes(), 2);
  EXPECT_FLOAT_EQ(menu.scrollOffset(), 400);
}

TEST_F(SystemMenu, EmptyMarkupLineStopsTheLine) {
  menu.setMarkupLine("<msg><p type=\"txt\">A</p></msg>");
  menu.scrollMarquee();
  menu.setMarkupLine("");
  EXPECT_TRUE(menu.noticeQueue().empty());
  const float offset = menu.scrollOffset();
  g_now += 1000;
  menu.getCeguiWindow()->setEnabled(false);
  // With nothing to scroll the offset stays put, yet the call still enables the panel that was
  // disabled just above.
  menu.scrollMarquee();
  EXPECT_EQ(menu.scrollOffset(), offset);
  EXPECT_FALSE(menu.getCeguiWindow()->isDisabled());
  // A second text replaces the first.
  menu.setMarkupLine("one");
  menu.setMarkupLine("two");
  // The queue keeps the latest text only and doesn't build up a backlog.
  EXPECT_EQ(menu.noticeQueue(), (std::deque<std::string>{"two"}));
}

TEST_F(SystemMenu, ZOrderRefreshRaisesItsParent) {
  // The flag ends up on the sheet, since SetUp made it the parent of the menu's window.
  menu.refreshZOrder();
  EXPECT_TRUE(sheet()->isAlwaysOnTop());
}

}  // namespace
}  // namespace formstest
