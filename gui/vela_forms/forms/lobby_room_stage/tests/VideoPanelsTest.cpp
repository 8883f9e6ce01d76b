// The host and singer video panels over their staged layouts: the person shown and the
// signal icon, the mute and video buttons, the buttons' reports, the tool bar over the
// video, the singer panel's slide, the gift dialog, the player card asked from the name
// button, the waiting images and the button switches.
#include <gtest/gtest.h>

#include <functional>

#include "RoomWindowsFixture.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/Tooltip.h"
#include "vela_forms/forms/lobby_room_stage/FormMasterVideo.h"
#include "vela_forms/forms/lobby_room_stage/FormPlayerVideo.h"

namespace formstest {
namespace {

// Child windows are reached by appending to these names, so kHost + "/Button4" is the host panel's
// name button.
const std::string kHost = "FormMasterVideoPanel", kSinger = "FormPlayerVideoPanel";

// Each report is logged as text in the order it arrives, and the tests compare the whole list, so
// a missing, extra or doubled report fails.
struct HostHeard : IGuiMasterVideo::IListener, CallLog {
  void onClickedBtnGetVjMic() override { add("getMic"); }
  void onClickedBtnGiveupVjMic() override { add("giveUpMic"); }
  void onClickedBtnMute() override { add("mute"); }
  void onClickedBtnTakePic() override { add("takePic"); }
  void onClickedBtnVideo() override { add("video"); }
  void onSelectPlayer(int id) override { add("select " + std::to_string(id)); }
  void onPlayerMenu(int id) override { add("menu " + std::to_string(id)); }
};

// The strings match HostHeard's even where the interface names differ, so one table can state what
// both panels should report.
struct SingerHeard : IGuiPlayerVideo::IListener, CallLog {
  void onClickedBtnGetMic() override { add("getMic"); }
  void onClickedBtnGiveupMic() override { add("giveUpMic"); }
  void onClickedBtnMute() override { add("mute"); }
  void onClickedBtnTakePic() override { add("takePic"); }
  void onClickedBtnVideo() override { add("video"); }
  void onSelectPlayer(int id) override { add("select " + std::to_string(id)); }
  void onPlayerMenu(int id) override { add("menu " + std::to_string(id)); }
};

// The gift dialog as the panels open it.
struct GiftDialogHeard : IGuiGiveGifts, CallLog {
  // Scale and offset are both logged for each axis, so a position given relative to the parent
  // can't pass for one given in pixels.
  void setPosition(const CEGUI::UVector2& at) override {
    add("at " + std::to_string(at.d_x.d_scale) + " " + std::to_string(at.d_x.d_offset) + " " +
        std::to_string(at.d_y.d_scale) + " " + std::to_string(at.d_y.d_offset));
  }
  // Not logged, so a call to it would not disturb the exact lists the gift test compares.
  void hide() override {}
  void setPlayerId(int id) override { add("player " + std::to_string(id)); }
  void setGiftImage(int, const std::string&) override {}
  void setGifts(const std::vector<Gui::_tGuiRoomGift>&, bool) override {}
};

// A window manager whose gift dialog is the recording one.
struct GiftMgr : CGuiFormMgr {
  // Held by value, so a panel must be given another manager before this one goes out of scope.
  GiftDialogHeard dialog;
  IGuiGiveGifts* getGiveGifts() override { return &dialog; }
};

std::string at(float x, float y) {
  return "at " + std::to_string(0.0f) + " " + std::to_string(x) + " " + std::to_string(0.0f) + " " + std::to_string(y);
}

class VideoPanels : public RoomWindows {
 protected:
  void SetUp() override {
    RoomWindows::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    ASSERT_NO_THROW(CEGUI::ImageManager::getSingleton().loadImageset("Skin_Stage.imageset", "imagesets"));
    m_mgr->switchFrame("FrameRoom");
    // 17 selects the host panel's listener and 26 the singer's; with the two swapped, no report
    // would reach the right log.
    m_mgr->registerListener(17, &hostHeard);
    m_mgr->registerListener(26, &singerHeard);
    // The tests need the concrete classes for calls such as slideState(). The cast gives null for
    // any other implementation, and the assertion below then stops the test.
    host = dynamic_cast<CGuiFormMasterVideo*>(m_mgr->getMasterVideo());
    singer = dynamic_cast<CGuiFormPlayerVideo*>(m_mgr->getPlayerVideo());
    ASSERT_TRUE(host && singer);
  }
  static std::string property(const std::string& window, const char* name) {
    CEGUI::Window* w = cegui(window);
    return w ? Ci::CUtility::CeguiString2mbc(w->getProperty(name)) : "<none>";
  }
  static std::string tooltip(const std::string& window) {
    CEGUI::Window* w = cegui(window);
    return w ? Ci::CUtility::CeguiString2mbc(w->getTooltipText()) : "<none>";
  }
  // Aims three pixels inside the top left corner, so the point is within the window and not on its
  // border.
  void moveTo(const std::string& window) {
    const CEGUI::Rectf r = rect(window);
    context().injectMousePosition(r.left() + 3, r.top() + 3);
  }

  // Being fixture members, the logs outlive the test body and are still there during TearDown.
  HostHeard hostHeard;
  SingerHeard singerHeard;
  // Borrowed from the window manager, not owned here.
  CGuiFormMasterVideo* host = nullptr;
  CGuiFormPlayerVideo* singer = nullptr;
};

TEST_F(VideoPanels, PersonShownAndSignalIcon) {
  inFront(kHost);
  // An empty name hides the name button, the menu button and the signal icon, even though the id
  // is not zero.
  host->setSinger("", 5);
  for (const char* child : {"/Button4", "/Button5", "/Image1"}) EXPECT_FALSE(visible(kHost + child)) << child;
  host->setSinger("主持人", 5);
  EXPECT_TRUE(visible(kHost + "/Button4"));
  EXPECT_TRUE(visible(kHost + "/Button5"));
  EXPECT_EQ(text(kHost + "/Button4"), "主持人(5)");
  // Uncut, the text would be 60 letters plus "(5)", 63 bytes. The button shows fewer than 60 and
  // ends in "...", so a long name pushes the id out of sight.
  host->setSinger(std::string(60, 'w'), 5);
  const std::string cut = text(kHost + "/Button4");
  EXPECT_LT(cut.size(), 60u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  // Another player's signal changes nothing.
  host->setSignal(6, 2, "弱");
  EXPECT_FALSE(visible(kHost + "/Image1"));
  EXPECT_EQ(tooltip(kHost + "/Image1"), "");
  // Level 1 is piano, 2 mezzo, and 3 or more forte, as 7 shows. Level 0 hides the icon but still
  // stores the tip, and the image is still the forte one from the row before, so that row must
  // stay last.
  const struct {
    unsigned level;
    bool shown;
    const char* image;
  } levels[] = {{2, true, "Skin2/SignalMezzoSmall"},
                {1, true, "Skin2/SignalPianoSmall"},
                {3, true, "Skin2/SignalForteSmall"},
                {7, true, "Skin2/SignalForteSmall"},
                {0, false, "Skin2/SignalForteSmall"}};
  for (const auto& l : levels) {
    const std::string tip = "tip" + std::to_string(l.level);
    host->setSignal(5, l.level, tip);
    EXPECT_EQ(visible(kHost + "/Image1"), l.shown) << l.level;
    EXPECT_EQ(property(kHost + "/Image1", "Image"), l.image) << l.level;
    EXPECT_EQ(tooltip(kHost + "/Image1"), tip) << l.level;
    // The singer panel's call takes no player id, so there is no filter for other players as on
    // the host.
    singer->setSignal(l.level, tip);
    EXPECT_EQ(property(kSinger + "/Image1", "Image"), l.image) << l.level;
  }
  host->clearImage();
  EXPECT_EQ(property("VJVideoRenderTarget", "Image"), "Skin_Stage/stage0006");
}

TEST_F(VideoPanels, VideoAndMuteButtons) {
  // Both panels behave alike but number their buttons differently and share no interface here, so
  // the lambdas let one loop drive either. The reset entry also checks the name of the window that
  // resetVideo() returns.
  struct Panel {
    const char* name;
    std::string form;
    int mute, video;
    std::function<void(bool)> setMuted;
    std::function<void(bool, bool)> setVideoOn;
    std::function<void()> reset;
    std::function<bool()> isOn;
  };
  const Panel panels[] = {
      {"host", kHost, 6, 8, [&](bool m) { host->setMuted(m); }, [&](bool a, bool b) { host->setVideoOn(a, b); },
       [&] { EXPECT_EQ(host->resetVideo(), "VJVideoRenderTarget"); }, [&] { return host->isVideoOn(); }},
      {"singer", kSinger, 2, 4, [&](bool m) { singer->setMuted(m); }, [&](bool a, bool b) { singer->setVideoOn(a, b); },
       [&] { EXPECT_EQ(singer->resetVideo(), "PlayerVideoRenderTarget"); }, [&] { return singer->isVideoOn(); }},
  };
  for (const Panel& p : panels) {
    const std::string video = p.form + "/Button" + std::to_string(p.video);
    const std::string mute = p.form + "/Button" + std::to_string(p.mute);
    p.setVideoOn(false, true);
    EXPECT_FALSE(p.isOn()) << p.name;
    // resetVideo() alone turns isVideoOn() to true and gives the button its closing look.
    p.reset();
    EXPECT_TRUE(p.isOn()) << p.name;
    // The tip names what a press would do, not the present state: it offers to close the video
    // while the video is on.
    EXPECT_EQ(tooltip(video), "关闭视频") << p.name;
    EXPECT_EQ(property(video, "NormalImage"), "Skin2/ImageCloseVideoNormal") << p.name;
    // With false as the second argument the button changes to its opening look, yet isVideoOn()
    // stays true. The button's look and the flag can therefore differ.
    p.setVideoOn(false, false);
    EXPECT_TRUE(p.isOn()) << p.name;
    EXPECT_EQ(tooltip(video), "开启视频") << p.name;
    // The state name serves twice: "Hover" reads the property HoverImage and expects
    // Skin2/ImageOpenVideoHover.
    for (const char* state : {"Hover", "Normal", "Pushed", "Disabled"})
      EXPECT_EQ(property(video, (std::string(state) + "Image").c_str()), std::string("Skin2/ImageOpenVideo") + state)
          << p.name;
    // As with the video, the muted button's tip offers to turn the sound on.
    p.setMuted(true);
    EXPECT_EQ(tooltip(mute), "开启声音") << p.name;
    for (const char* state : {"Hover", "Normal", "Pushed", "Disabled"})
      EXPECT_EQ(property(mute, (std::string(state) + "Image").c_str()), std::string("Skin2/BtnSmallMute") + state)
          << p.name;
    p.setMuted(false);
    EXPECT_EQ(tooltip(mute), "开启静音") << p.name;
    EXPECT_EQ(property(mute, "NormalImage"), "Skin2/BtnSmallSoundNormal") << p.name;
  }
}

TEST_F(VideoPanels, ButtonsReportTheirOperation) {
  // Different ids, so the "select" and "menu" reports show which panel's player was passed on.
  host->setSinger("主持人", 7);
  singer->setPlayer("歌手", 8);
  singer->show();
  // The same role sits under different numbers in the two panels: mute is Button6 on the host and
  // Button2 on the singer.
  const struct {
    const char* role;
    int hostButton, singerButton;
    const char* hostCall;
    const char* singerCall;
  } buttons[] = {
      {"take the microphone", 1, 9, "getMic", "getMic"},
      {"give it up", 2, 5, "giveUpMic", "giveUpMic"},
      {"mute", 6, 2, "mute", "mute"},
      {"picture", 7, 3, "takePic", "takePic"},
      {"video", 8, 4, "video", "video"},
      {"name", 4, 7, "select 7", "select 8"},
      {"menu", 5, 8, "menu 7", "menu 8"},
  };
  for (const auto& b : buttons) {
    hostHeard.calls.clear();
    singerHeard.calls.clear();
    inFront(kHost);
    // The tool bar buttons are visible only while the mouse is over the video or the bar, so the
    // mouse must go there before the press.
    moveTo("VJVideoRenderTarget");
    press(kHost + "/Button" + std::to_string(b.hostButton));
    EXPECT_EQ(hostHeard.calls, (std::vector<std::string>{b.hostCall})) << b.role;
    inFront(kSinger);
    moveTo("PlayerVideoRenderTarget");
    press(kSinger + "/Button" + std::to_string(b.singerButton));
    EXPECT_EQ(singerHeard.calls, (std::vector<std::string>{b.singerCall})) << b.role;
  }
  // Without a listener the host panel does nothing; the singer panel still slides.
  host->setListener(nullptr);
  singer->setListener(nullptr);
  hostHeard.calls.clear();
  singerHeard.calls.clear();
  press(kHost + "/Button1");
  press(kSinger + "/Button9");
  // Button1 differs between the panels: on the host it asks for the microphone, while on the
  // singer it starts the slide, which the panel handles itself.
  press(kSinger + "/Button1");
  EXPECT_EQ(singer->slideState(), CGuiFormPlayerVideo::SlidingIn);
  EXPECT_TRUE(hostHeard.calls.empty());
  EXPECT_TRUE(singerHeard.calls.empty());
}

TEST_F(VideoPanels, ToolbarFollowsTheMouseOverTheVideo) {
  inFront(kHost);
  const std::string bar = kHost + "/Toolbar";
  EXPECT_FALSE(visible(bar));
  // The order matters, since each move starts where the last one ended. Going from the video onto
  // the bar or its buttons keeps the bar up; going to the background image or to Button1, outside
  // the bar, hides it. The video is entered again after the first exit so that the second also
  // starts with the bar shown.
  const struct {
    const char* onto;
    bool shown;
  } moves[] = {{"VJVideoRenderTarget", true},          {"FormMasterVideoPanel/Button6", true},
               {"FormMasterVideoPanel/Toolbar", true}, {"FormMasterVideoPanel/Button8", true},
               {"VJVideoRenderTarget", true},          {"FormMasterVideoPanel/Background1/Image2", false},
               {"VJVideoRenderTarget", true},          {"FormMasterVideoPanel/Button7", true},
               {"FormMasterVideoPanel/Button1", false}};
  for (const auto& m : moves) {
    moveTo(m.onto);
    EXPECT_EQ(visible(bar), m.shown) << m.onto;
    EXPECT_EQ(visible(kHost + "/Button6"), m.shown) << m.onto;
  }
}

TEST_F(VideoPanels, SingerPanelSlidesInAndBack) {
  singer->show();
  inFront(kSinger);
  const float width = cegui(kSinger)->getPixelSize().d_width;
  ASSERT_GT(width, 0.0f);
  press(kSinger + "/Button1");
  EXPECT_EQ(singer->slideState(), CGuiFormPlayerVideo::SlidingIn);
  // "In" means tucked away at the right edge, so the tip already offers to show the panel again.
  EXPECT_EQ(tooltip(kSinger + "/Button1"), "显示");
  tick(1, 0.2f);
  const CEGUI::UDim half = cegui(kSinger)->getXPosition();
  EXPECT_FLOAT_EQ(half.d_scale, 1.0f);
  // The slide takes 0.3 s and moves the left edge from 230 to 19 pixels short of the parent's
  // right edge. After 0.2 s that is 230 - 211 * 2/3, about 89.33, hence an offset of -89.33.
  EXPECT_NEAR(half.d_offset, -(230.0f + (19.0f - 230.0f) * (0.2f / 0.3f)), 0.01f);
  // The total of 0.4 s is past the end of the slide, so the position must stop at exactly -19 and
  // not run on.
  tick(1, 0.2f);
  EXPECT_EQ(singer->slideState(), CGuiFormPlayerVideo::In);
  EXPECT_EQ(cegui(kSinger)->getXPosition(), CEGUI::UDim(1, -19));
  // Out again, turned back within a tick: the time spent becomes the time left.
  press(kSinger + "/Button1");
  EXPECT_EQ(singer->slideState(), CGuiFormPlayerVideo::SlidingOut);
  EXPECT_EQ(tooltip(kSinger + "/Button1"), "隐藏");
  tick(1, 0.2f);
  press(kSinger + "/Button1");
  EXPECT_EQ(singer->slideState(), CGuiFormPlayerVideo::SlidingIn);
  EXPECT_FLOAT_EQ(singer->slideRemaining(), 0.2f);
  EXPECT_FLOAT_EQ(singer->slideElapsed(), 0.2f);
  EXPECT_EQ(tooltip(kSinger + "/Button1"), "显示");
  // The 0.2 s left are used up exactly by this tick, which ends the slide.
  tick(1, 0.2f);
  EXPECT_EQ(singer->slideState(), CGuiFormPlayerVideo::In);
  EXPECT_EQ(cegui(kSinger)->getXPosition(), CEGUI::UDim(1, -19));
  // Resetting puts a tucked-away panel back out at once, with no tick in between.
  singer->resetVideo();
  EXPECT_EQ(singer->slideState(), CGuiFormPlayerVideo::Out);
  EXPECT_EQ(singer->shownPlayerId(), 0);
}

TEST_F(VideoPanels, GiftDialogBesideTheGiveUpButton) {
  // The dialog's own window, whose width the singer panel reads.
  m_mgr->getGiveGifts();
  ASSERT_NE(cegui("FormGiftsSendDialog"), nullptr);
  const float dialogWidth = cegui("FormGiftsSendDialog")->getPixelSize().d_width;
  GiftMgr gifts;
  host->setGuiMgr(&gifts);
  singer->setGuiMgr(&gifts);
  host->setSinger("主持人", 7);
  singer->setPlayer("歌手", 8);
  singer->show();
  inFront(kHost);
  press(kHost + "/Button3");
  // The press is on Button3, but the dialog is placed by Button2, with its corner at that button's
  // bottom right. The player id is set before the position.
  const CEGUI::Rectf hostButton = rect(kHost + "/Button2");
  EXPECT_EQ(gifts.dialog.calls, (std::vector<std::string>{"player 7", at(hostButton.right(), hostButton.bottom())}));
  gifts.dialog.calls.clear();
  inFront(kSinger);
  press(kSinger + "/Button6");
  // Here the dialog opens to the left, so its width is taken off: with the button's left edge at
  // 500 and a dialog 200 wide, x is 300.
  const CEGUI::Rectf singerButton = rect(kSinger + "/Button5");
  EXPECT_EQ(gifts.dialog.calls,
            (std::vector<std::string>{"player 8", at(singerButton.left() - dialogWidth, singerButton.bottom())}));
  // Without a listener only the singer panel opens it.
  host->setListener(nullptr);
  singer->setListener(nullptr);
  gifts.dialog.calls.clear();
  inFront(kHost);
  press(kHost + "/Button3");
  EXPECT_TRUE(gifts.dialog.calls.empty());
  inFront(kSinger);
  press(kSinger + "/Button6");
  // Two calls, the player id and the position, as when a listener was set.
  EXPECT_EQ(gifts.dialog.calls.size(), 2u);
  // The panels still point at the local manager, so they are handed back to the real one before it
  // is destroyed.
  host->setGuiMgr(m_mgr);
  singer->setGuiMgr(m_mgr);
}

TEST_F(VideoPanels, HoveringTheNameAsksThePlayerCard) {
  struct CardAsked : IGuiToolTip::IListener, CallLog {
    void onShowPlayer(int id) override { add("player " + std::to_string(id)); }
    void onClickedBtn1() override {}
    void onClickedBtn2() override {}
  } card;
  m_mgr->registerListener(GuiWnd::ToolTip, &card);
  inFront(kHost);
  host->setSinger("主持人", 7);
  // Parks the mouse in the screen corner first, so that the next move enters the name button from
  // outside.
  context().injectMousePosition(1, 1);
  moveTo(kHost + "/Button4");
  EXPECT_EQ(card.calls, std::vector<std::string>{"player 7"});
  // The listener is a local object, so it is withdrawn before it goes out of scope.
  m_mgr->registerListener(GuiWnd::ToolTip, nullptr);
}

TEST_F(VideoPanels, HostWaitingImagesAndButtonSwitches) {
  // Counts how many of the eight waiting images are switched on; an image that does not exist adds
  // nothing.
  auto shown = [] {
    int count = 0;
    for (int n = 1; n <= 8; ++n)
      if (CEGUI::Window* image = cegui(kHost + "/Button2/Image" + std::to_string(n)))
        count += image->getProperty("Visible") == "true";
    return count;
  };
  host->setBusy(true);
  std::vector<int> counts;
  // Each quarter-second tick flips all eight images together: hidden after the first, shown after
  // the second, and so on.
  for (int i = 0; i < 4; ++i) {
    tick(1, 0.25f);
    counts.push_back(shown());
  }
  EXPECT_EQ(counts, (std::vector<int>{0, 8, 0, 8}));
  // The last tick left all eight showing, so ending the wait must hide them itself, without
  // another tick.
  host->setBusy(false);
  EXPECT_EQ(shown(), 0);
  // The arguments do not follow the button numbers: they go to buttons 1, 7, 6, 2, 3 and 8. The
  // values alternate so that swapping two neighbours would fail.
  host->setButtonsEnabled(false, true, false, true, false, true);
  const struct {
    int button;
    bool enabled;
  } order[] = {{1, false}, {7, true}, {6, false}, {2, true}, {3, false}, {8, true}};
  for (const auto& o : order) EXPECT_EQ(enabled(kHost + "/Button" + std::to_string(o.button)), o.enabled) << o.button;
  // This call takes the button's own number, unlike the positional switches above.
  host->setButtonEnabled(4, false);
  EXPECT_TRUE(cegui(kHost + "/Button4")->isDisabled());
  host->hideButton1();
  EXPECT_FALSE(cegui(kHost + "/Button1")->isVisible());
  host->showButton1();
  EXPECT_TRUE(cegui(kHost + "/Button1")->isVisible());
  singer->setButtonsEnabled(false, true, false, true, false, true);
  // The singer's switches map to buttons 2, 3, 9, 5, 6 and 4 in argument order.
  const struct {
    int button;
    bool enabled;
  } singerOrder[] = {{2, false}, {3, true}, {9, false}, {5, true}, {6, false}, {4, true}};
  for (const auto& o : singerOrder)
    EXPECT_EQ(enabled(kSinger + "/Button" + std::to_string(o.button)), o.enabled) << o.button;
}

}  // namespace
}  // namespace formstest
