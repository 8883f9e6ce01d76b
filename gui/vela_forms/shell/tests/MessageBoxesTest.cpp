// The message box, the exit confirmation, the bag-item confirmation and the tip panel,
// created by the window manager from the staged layouts and driven by its tick.
#include <gtest/gtest.h>

#include "ShellMgrFixture.h"
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/core/System.h"
#include "vela_forms/shell/FormConfirmMsg.h"
#include "vela_forms/shell/FormMsgBox.h"
#include "vela_forms/shell/FormMsgBoxConfirm.h"
#include "vela_forms/shell/FormTip.h"

namespace formstest {
namespace {

const std::string kBox = "FormMsgBoxPanel";
const std::string kConfirm = "FormMsgBoxConfirmPanel";
const std::string kItem = "FormConfirmMsg";
const std::string kTip = "FormTipPanel";
const std::string kPack = "FormPackPanel";

// Logs the kind with each answer, as the box must hand back the one given to show.
struct BoxListener : IGuiMsgBox::IListener, CallLog {
  void onOK(int kind) override { add("ok " + std::to_string(kind)); }
  void onCancel(int kind) override { add("cancel " + std::to_string(kind)); }
};

struct ConfirmListener : IGuiMsgBoxConfirm::IListener, CallLog {
  void onOK() override { add("ok"); }
  void onCancel() override { add("cancel"); }
};

// The item box talks to the bag's listener, so this one stands in for it. The calls that matter
// here are logged; the others are empty because the interface demands them.
struct PackListener : IGuiPack::IListener, CallLog {
  void onQueryBag(int, int, int, int, int, std::string, int) override { add("queryBag"); }
  void onWearItem(int, int, int) override { add("wear"); }
  void onQueryItem(int itemId) override { add("query " + std::to_string(itemId)); }
  void onRotateAvatar(bool, float) override {}
  void onUseItem() override {}
  void onSaveAvatar() override {}
  void onClickedBtnRecharge() override {}
  void onOpenShop() override {}
};

// The count-down text of the message box after a number of seconds left.
std::string cancelText(int seconds) { return std::to_string(seconds) + " 秒后自动取消"; }
std::string exitText(int seconds) { return "退出倒计时 " + std::to_string(seconds) + " 秒"; }

// ---- message box ---------------------------------------------------------------------------

class MsgBox : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    create();
    // Slot 15 belongs to the message box and 16 to the exit confirmation.
    m_mgr->registerListener(15, &listener);
    box = m_mgr->getMsgBox();
    ASSERT_NE(box, nullptr);
  }
  // Both conditions count: a box can be visible while another window holds the modal state.
  bool shownModal() const { return visible(kBox) && modalWindow() == cegui(kBox); }
  BoxListener listener;
  IGuiMsgBox* box = nullptr;
};

TEST_F(MsgBox, ShowCountsFiveSecondsDownAndCancelsOnceWithItsKind) {
  EXPECT_FALSE(visible(kBox));
  box->show(7, "背包已满");
  EXPECT_TRUE(shownModal());
  EXPECT_TRUE(cegui(kBox)->isAlwaysOnTop());
  EXPECT_EQ(text(kBox + "/Text1"), "背包已满");
  EXPECT_EQ(text(kBox + "/Text3"), "");
  // Whole seconds left plus one: 5 over the first second, 1 over the last.
  for (int i = 1; i <= 24; ++i) {
    tick();
    ASSERT_EQ(text(kBox + "/Text2"), cancelText(5 - (i - 1) / 5)) << "tick " << i;
    ASSERT_TRUE(listener.calls.empty()) << "tick " << i;
  }
  tick();
  EXPECT_EQ(listener.calls, std::vector<std::string>{"cancel 7"});
  EXPECT_FALSE(visible(kBox));
  EXPECT_EQ(modalWindow(), nullptr);
  // Another 6 seconds, longer than the whole count-down, must bring no second cancel.
  tick(30);
  EXPECT_EQ(listener.calls.size(), 1u);
}

TEST_F(MsgBox, ShowWithTitleCountsItsSecondsDownFromTenToOne) {
  box->showWithTitle(3, "系统提示", "确定要离开房间吗？", 10);
  EXPECT_TRUE(shownModal());
  EXPECT_EQ(text(kBox + "/Text3"), "系统提示");
  EXPECT_EQ(text(kBox + "/Text1"), "确定要离开房间吗？");
  // The title takes the message's place and width.
  EXPECT_EQ(cegui(kBox + "/Text3")->getXPosition(), cegui(kBox + "/Text1")->getXPosition());
  EXPECT_EQ(cegui(kBox + "/Text3")->getWidth(), cegui(kBox + "/Text1")->getWidth());
  std::vector<int> shown;
  // 49 ticks are 9.8 seconds, one short of the end, so the tick after the loop is the one that
  // cancels.
  for (int i = 0; i < 49; ++i) {
    tick();
    const std::string t = text(kBox + "/Text2");
    const int n = std::atoi(t.c_str());
    // The text is rebuilt from the number parsed out of it, which checks the wording around the
    // number as well.
    ASSERT_EQ(t, cancelText(n)) << i;
    // Takes down a number only when it changes, so a skipped, repeated or rising second would show
    // in the list.
    if (shown.empty() || shown.back() != n) shown.push_back(n);
  }
  EXPECT_EQ(shown, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_TRUE(listener.calls.empty());
  tick();
  EXPECT_EQ(listener.calls, std::vector<std::string>{"cancel 3"});
  EXPECT_FALSE(visible(kBox));
}

TEST_F(MsgBox, NoSecondsMeansNoCountDownAndAnEmptyCountText) {
  // Zero and negative seconds must behave alike: the box stays until it is answered or hidden.
  for (int seconds : {0, -4}) {
    // An earlier count-down leaves its text; a box without one clears it.
    box->show(1, "旧消息");
    tick();
    ASSERT_EQ(text(kBox + "/Text2"), cancelText(5));
    box->showWithTitle(2, "标题", "没有倒计时", seconds);
    // 20 seconds, far beyond the 5 of the count-down that was running before. This shows that the
    // earlier one was stopped and not just covered up.
    tick(100);
    EXPECT_TRUE(shownModal()) << seconds;
    EXPECT_EQ(text(kBox + "/Text2"), "") << seconds;
    EXPECT_TRUE(listener.calls.empty()) << seconds;
    box->hide();
    EXPECT_FALSE(visible(kBox));
  }
}

TEST_F(MsgBox, KeysAnswerWithTheKind) {
  const struct {
    CEGUI::Key::Scan key;
    const char* call;  // null: no answer
  } cases[] = {{CEGUI::Key::Escape, "cancel 9"},
               {CEGUI::Key::Return, "ok 9"},
               {CEGUI::Key::NumpadEnter, "ok 9"},
               {CEGUI::Key::Space, nullptr},
               {CEGUI::Key::Tab, nullptr}};
  for (const auto& c : cases) {
    listener.calls.clear();
    // Space leaves the box open, so the Tab row shows it a second time over itself and it must
    // still be modal afterwards.
    box->show(9, "按键");
    key(kBox, c.key);
    if (c.call) {
      EXPECT_EQ(listener.calls, std::vector<std::string>{c.call}) << c.key;
      EXPECT_FALSE(visible(kBox)) << c.key;
      EXPECT_EQ(modalWindow(), nullptr) << c.key;
    } else {
      EXPECT_TRUE(listener.calls.empty()) << c.key;
      EXPECT_TRUE(shownModal()) << c.key;
    }
  }
}

TEST_F(MsgBox, ButtonsAnswerOnceAndStopTheCountDown) {
  const struct {
    const char* button;
    const char* call;
  } cases[] = {{"/ButtonOK", "ok 4"}, {"/ButtonCancel", "cancel 4"}};
  for (const auto& c : cases) {
    listener.calls.clear();
    box->show(4, "按钮");
    // Answers in the middle of a running count-down, 0.6 seconds in, so that there is something
    // left to stop.
    tick(3);
    clickCentre(kBox + c.button);
    EXPECT_EQ(listener.calls, std::vector<std::string>{c.call}) << c.button;
    EXPECT_FALSE(visible(kBox));
    EXPECT_EQ(modalWindow(), nullptr);
    // The answered box's count-down must not answer it again.
    tick(40);
    EXPECT_EQ(listener.calls.size(), 1u) << c.button;
  }
}

TEST_F(MsgBox, ShortTextGivesTheNarrowestBoxCentredOnTheScreen) {
  box->show(1, "好");
  // The box is never narrower than 320. The message keeps 6 pixels free on each side, which gives
  // 320 - 12 = 308, and the box is centred on the 1024 pixel screen at 352.
  const CEGUI::Rectf form = rect(kBox);
  EXPECT_FLOAT_EQ(form.getWidth(), 320.0f);
  EXPECT_FLOAT_EQ(form.left(), (1024.0f - 320.0f) / 2);
  const CEGUI::Rectf message = rect(kBox + "/Text1");
  EXPECT_FLOAT_EQ(message.getWidth(), 308.0f);
  EXPECT_FLOAT_EQ(message.left(), form.left() + 6);
  // Height and vertical place stay the layout's.
  EXPECT_FLOAT_EQ(form.getHeight(), 150.0f);
}

TEST_F(MsgBox, LongTextWidensBoxAndMessageAroundTheCentre) {
  const std::string longText(40, 'W');
  box->show(1, longText);
  const CEGUI::Rectf form = rect(kBox);
  const CEGUI::Rectf message = rect(kBox + "/Text1");
  const float extent = cegui(kBox + "/Text1")->getFont()->getTextExtent(CEGUI::String(longText));
  // Makes sure that the text is well above the minimum of 308; with a narrow font the checks below
  // would measure only the smallest box.
  ASSERT_GT(extent, 400.0f);
  EXPECT_NEAR(message.getWidth(), extent, 0.01f);
  // The measured text sets the message's width, and the two margins of 6 add 12 for the box. The
  // centre stays at 512, half of the screen's 1024.
  EXPECT_NEAR(form.getWidth(), extent + 12, 0.01f);
  EXPECT_NEAR(form.left() + form.getWidth() / 2, 512.0f, 0.01f);
  EXPECT_NEAR(message.left(), form.left() + 6, 0.01f);
  // A short text afterwards narrows it again.
  box->hide();
  box->show(1, "短");
  EXPECT_FLOAT_EQ(rect(kBox).getWidth(), 320.0f);
}

TEST_F(MsgBox, WithoutListenerEveryWayStillClosesTheBox) {
  // Without a listener the three ways out are tried in turn: the time running out after 25 ticks,
  // a button and a key. Each must close the box although nobody hears the answer.
  m_mgr->registerListener(15, nullptr);
  box->show(1, "无人接收");
  tick(25);
  EXPECT_FALSE(visible(kBox));
  box->show(1, "无人接收");
  clickCentre(kBox + "/ButtonOK");
  EXPECT_FALSE(visible(kBox));
  box->show(1, "无人接收");
  key(kBox, CEGUI::Key::Escape);
  EXPECT_FALSE(visible(kBox));
  EXPECT_EQ(modalWindow(), nullptr);
  EXPECT_TRUE(listener.calls.empty());
}

TEST_F(MsgBox, HideStopsTheCountDown) {
  box->show(5, "隐藏");
  tick(2);
  box->hide();
  EXPECT_FALSE(visible(kBox));
  EXPECT_EQ(modalWindow(), nullptr);
  // 8 seconds pass after hiding, so a count-down that ran on behind the hidden box would have
  // cancelled by now.
  tick(40);
  EXPECT_TRUE(listener.calls.empty());
}

// A box over another modal form hands the modal state back when it closes.
TEST_F(MsgBox, ClosingHandsTheModalStateBack) {
  IGuiMsgBoxConfirm* confirm = m_mgr->getMsgBoxConfirm();
  // Shown without a count-down, so the lower box cannot close by itself and must still be there
  // when the upper one goes.
  confirm->showWithoutCountdown("下面的确认框");
  box->show(1, "上面的消息框");
  EXPECT_EQ(modalWindow(), cegui(kBox));
  key(kBox, CEGUI::Key::Return);
  EXPECT_EQ(modalWindow(), cegui(kConfirm));
}

class MsgBoxLayout : public ShellMgr {};

TEST_F(MsgBoxLayout, WithoutText1TheSizeStaysAndTheOtherTextsAreSet) {
  // Has no Text1, so there is no message to measure and the box must keep the 400 pixels and the
  // left edge of 100 given here.
  Win panel{"TaharezLook/StaticImage", kBox, {{"Area", area(100, 100, 400, 150)}}};
  panel.children.push_back({"TaharezLook/StaticText", "Text2"});
  panel.children.push_back({"TaharezLook/StaticText", "Text3"});
  create({{kBox, panel}});
  BoxListener listener;
  m_mgr->registerListener(15, &listener);
  m_mgr->getMsgBox()->showWithTitle(6, "标题", "消息", 3);
  EXPECT_FLOAT_EQ(rect(kBox).getWidth(), 400.0f);
  EXPECT_FLOAT_EQ(rect(kBox).left(), 100.0f);
  EXPECT_EQ(text(kBox + "/Text3"), "标题");
  tick();
  EXPECT_EQ(text(kBox + "/Text2"), cancelText(3));
  // 1 + 14 ticks are the 3 seconds asked for, so the count-down and its answer work without the
  // message text.
  tick(14);
  EXPECT_EQ(listener.calls, std::vector<std::string>{"cancel 6"});
}

TEST_F(MsgBoxLayout, WithoutFontTheSizeStaysAndTheTextsAreSet) {
  create();
  IGuiMsgBox* box = m_mgr->getMsgBox();
  // Read before the fonts are destroyed, as the width the layout itself gives.
  const float width = rect(kBox).getWidth();
  // Without a default CEGUI takes the first font there is: have none at all.
  context().setDefaultFont(static_cast<CEGUI::Font*>(nullptr));
  CEGUI::FontManager::getSingleton().destroyAll();
  ASSERT_EQ(cegui(kBox + "/Text1")->getFont(), nullptr);
  // 120 wide letters would stretch the box if they could be measured; without a font the size must
  // be left alone while the text is still set.
  box->show(2, std::string(120, 'W'));
  EXPECT_FLOAT_EQ(rect(kBox).getWidth(), width);
  EXPECT_EQ(text(kBox + "/Text1"), std::string(120, 'W'));
  EXPECT_TRUE(visible(kBox));
}

// ---- exit confirmation ------------------------------------------------------------------------

class ExitConfirm : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    create();
    m_mgr->registerListener(16, &listener);
    confirm = m_mgr->getMsgBoxConfirm();
    ASSERT_NE(confirm, nullptr);
  }
  ConfirmListener listener;
  IGuiMsgBoxConfirm* confirm = nullptr;
};

TEST_F(ExitConfirm, AttachWritesTheQuestion) {
  // The question is there before any show, so it is written when the form gets its window.
  EXPECT_EQ(text(kConfirm + "/Text1"), "是否确认退出游戏");
  EXPECT_FALSE(visible(kConfirm));
}

TEST_F(ExitConfirm, CountDownRunsFromNineToZeroThenConfirms) {
  confirm->show("十秒后退出");
  EXPECT_TRUE(visible(kConfirm));
  EXPECT_EQ(modalWindow(), cegui(kConfirm));
  EXPECT_TRUE(cegui(kConfirm)->isAlwaysOnTop());
  EXPECT_EQ(text(kConfirm + "/Text1"), "十秒后退出");
  // Whole seconds left, no plus one.
  for (int i = 1; i <= 49; ++i) {
    tick();
    ASSERT_EQ(text(kConfirm + "/Text2"), exitText(9 - (i - 1) / 5)) << "tick " << i;
    ASSERT_TRUE(listener.calls.empty()) << "tick " << i;
  }
  tick();
  EXPECT_EQ(listener.calls, std::vector<std::string>{"ok"});
  EXPECT_FALSE(visible(kConfirm));
  EXPECT_EQ(modalWindow(), nullptr);
  tick(60);
  EXPECT_EQ(listener.calls.size(), 1u);
}

TEST_F(ExitConfirm, WithoutCountdownItNeverTimesOut) {
  confirm->show("先倒计时");
  tick(7);
  // Seven ticks are 1.4 seconds, and 9 - 6 / 5 is 8.
  ASSERT_EQ(text(kConfirm + "/Text2"), exitText(8));
  // Given an image first, so that the empty property below shows that the call cleared it.
  cegui(kConfirm)->setProperty("Image", "Skin2/Dot");
  confirm->showWithoutCountdown("不倒计时");
  EXPECT_EQ(text(kConfirm + "/Text1"), "不倒计时");
  EXPECT_EQ(cegui(kConfirm)->getProperty("Image"), "");
  tick(100);
  EXPECT_TRUE(visible(kConfirm));
  EXPECT_EQ(modalWindow(), cegui(kConfirm));
  EXPECT_TRUE(listener.calls.empty());
  // The number of the earlier count-down does not stay behind.
  EXPECT_EQ(text(kConfirm + "/Text2"), "");
}

TEST_F(ExitConfirm, ButtonsAnswerOnce) {
  const struct {
    const char* button;
    const char* call;
  } cases[] = {{"/ButtonCancel", "cancel"}, {"/ButtonOK", "ok"}};
  for (const auto& c : cases) {
    listener.calls.clear();
    confirm->show("退出？");
    tick(4);
    clickCentre(kConfirm + c.button);
    EXPECT_EQ(listener.calls, std::vector<std::string>{c.call}) << c.button;
    EXPECT_FALSE(visible(kConfirm));
    EXPECT_EQ(modalWindow(), nullptr);
    // 12 seconds, more than the full 10 of the count-down, so one still running would have added
    // an "ok".
    tick(60);
    EXPECT_EQ(listener.calls.size(), 1u) << c.button;
  }
}

TEST_F(ExitConfirm, WithoutListenerTheCountDownStillCloses) {
  m_mgr->registerListener(16, nullptr);
  confirm->show("退出？");
  tick(50);
  EXPECT_FALSE(visible(kConfirm));
  confirm->show("退出？");
  clickCentre(kConfirm + "/ButtonCancel");
  EXPECT_FALSE(visible(kConfirm));
  EXPECT_TRUE(listener.calls.empty());
}

// ---- bag-item confirmation ------------------------------------------------------------------

class ItemConfirm : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    create();
    // Slot 35 is the bag window's: the item box hands its answer on through the bag's listener.
    m_mgr->registerListener(35, &pack);
    item = m_mgr->getConfirmMsg();
    ASSERT_NE(item, nullptr);
  }
  void showAt(int kind, float x, float y) {
    // The box centres on the cursor, so the pointer is placed before it is shown.
    context().injectMousePosition(x, y);
    item->show(kind);
  }
  bool packShownModal() const { return visible(kPack) && modalWindow() == cegui(kPack); }
  PackListener pack;
  IGuiConfirmMsg* item = nullptr;
};

TEST_F(ItemConfirm, SitsCentredOnTheCursorModal) {
  // Read before the first show, so the checks also prove that placing the box does not change its
  // size.
  const CEGUI::Sizef size = rect(kItem).getSize();
  const struct { float x, y; } cursors[] = {{400, 300}, {120, 80}, {1000, 700}};
  for (const auto& c : cursors) {
    showAt(5, c.x, c.y);
    const CEGUI::Rectf r = rect(kItem);
    EXPECT_FLOAT_EQ(r.left(), c.x - size.d_width / 2) << c.x;
    EXPECT_FLOAT_EQ(r.top(), c.y - size.d_height / 2) << c.y;
    EXPECT_EQ(r.getSize(), size);
    EXPECT_TRUE(visible(kItem));
    EXPECT_EQ(modalWindow(), cegui(kItem));
    item->hide();
    EXPECT_EQ(modalWindow(), nullptr);
  }
}

TEST_F(ItemConfirm, FirstButtonIgnoresKindsOfZeroAndBelow) {
  for (int kind : {0, -3}) {
    showAt(kind, 400, 300);
    clickCentre(kItem + "/Button1");
    EXPECT_TRUE(visible(kItem)) << kind;
    EXPECT_EQ(modalWindow(), cegui(kItem)) << kind;
    EXPECT_TRUE(pack.calls.empty()) << kind;
    EXPECT_FALSE(visible(kPack)) << kind;
    item->hide();
  }
}

TEST_F(ItemConfirm, FirstButtonHandsThePositiveKindToTheBagAndShowsTheBag) {
  showAt(42, 400, 300);
  clickCentre(kItem + "/Button1");
  // The bag, shown again, asks for its page.
  EXPECT_EQ(pack.calls, (std::vector<std::string>{"query 42", "queryBag"}));
  EXPECT_FALSE(visible(kItem));
  // The kind falls back to 0 once it is handed over, and the first button ignores 0, so an old
  // item cannot be sent again.
  EXPECT_EQ(dynamic_cast<CGuiFormConfirmMsg*>(item)->kind(), 0);
  EXPECT_TRUE(packShownModal());
}

TEST_F(ItemConfirm, OtherButtonOrAPressOnTheFormGoesBackToTheBag) {
  const struct {
    const char* what;
    float dx, dy;  // from the box's top-left corner; negative: the centre of "/Button2"
  } cases[] = {{"second button", -1, -1}, {"the form itself", 3, 3}};
  for (const auto& c : cases) {
    showAt(42, 400, 300);
    // Cleared after the show and before the press, so the log holds only what the press caused.
    // There must be no item query in it, just the bag asking for its page.
    pack.calls.clear();
    const CEGUI::Rectf r = rect(kItem);
    if (c.dx < 0)
      clickCentre(kItem + "/Button2");
    else
      click(r.left() + c.dx, r.top() + c.dy);
    EXPECT_FALSE(visible(kItem)) << c.what;
    EXPECT_TRUE(packShownModal()) << c.what;
    EXPECT_EQ(pack.calls, std::vector<std::string>{"queryBag"}) << c.what;
    // Closes the bag again, since the next case must see it opened by its own press.
    m_mgr->closeModalForms(true);
    ASSERT_FALSE(visible(kPack));
  }
}

// ---- tip panel ----------------------------------------------------------------------------

class TipPanel : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    create();
    tip = m_mgr->getTip();
    ASSERT_NE(tip, nullptr);
  }
  IGuiTip* tip = nullptr;
};

TEST_F(TipPanel, ShowsWithoutTheModalStackAndStaysUntilHidden) {
  tip->show("正在连接服务器");
  EXPECT_TRUE(visible(kTip));
  EXPECT_TRUE(cegui(kTip)->isAlwaysOnTop());
  EXPECT_EQ(text(kTip + "/Text1"), "正在连接服务器");
  EXPECT_EQ(modalWindow(), nullptr);
  // The modal stack is checked as well as the modal window, as the tip must leave no entry there
  // that a later box would hand the state back to.
  EXPECT_EQ(Gui::Core::System::getSingleton().getModalStack().size(), 0u);
  // 20 seconds of ticks; the tip has no time limit while nothing is timing it.
  tick(100);
  EXPECT_TRUE(visible(kTip));
  tip->show("新的提示");
  EXPECT_EQ(text(kTip + "/Text1"), "新的提示");
  tip->hide();
  EXPECT_FALSE(visible(kTip));
}

TEST_F(TipPanel, AnEmptyTipHidesTheBar) {
  tip->show("提示");
  // Asserted first, so that the hidden state below is the work of the empty text and not where the
  // panel started.
  ASSERT_TRUE(visible(kTip));
  tip->show("");
  EXPECT_FALSE(visible(kTip));
}

TEST_F(TipPanel, LeavesAModalBoxModal) {
  m_mgr->getMsgBox()->show(1, "消息");
  tip->show("提示");
  // The tip comes to the front over the box but must not take its modal state, or the box could no
  // longer be answered.
  EXPECT_EQ(modalWindow(), cegui(kBox));
  EXPECT_TRUE(visible(kTip));
}

// ---- life with the frames ----------------------------------------------------------------------

TEST_F(MsgBox, FrameSwitchDestroysTheBoxesAndTheNextRequestMakesThemAgain) {
  box->show(8, "切换");
  m_mgr->getMsgBoxConfirm()->show("切换");
  m_mgr->getTip()->show("切换");
  // All four windows are open at the switch, two of them with a count-down running, and three are
  // modal.
  m_mgr->getConfirmMsg()->show(3);
  m_mgr->switchFrame("FrameLobby");
  EXPECT_EQ(cegui(kBox), nullptr);
  EXPECT_EQ(cegui(kTip), nullptr);
  // 12 seconds outlast both count-downs, 5 and 10, so a destroyed box that was still ticked would
  // have answered.
  tick(60);
  EXPECT_TRUE(listener.calls.empty());
  // The pointer kept in box is dead after the switch, so the window is fetched again.
  IGuiMsgBox* again = m_mgr->getMsgBox();
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(visible(kBox));
  again->show(8, "又来了");
  tick(25);
  // The listener registered in the set-up gets the new box's cancel, with no second registration.
  EXPECT_EQ(listener.calls, std::vector<std::string>{"cancel 8"});
}

}  // namespace
}  // namespace formstest
