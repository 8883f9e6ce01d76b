// The message tips: placement and arrows over the flags, button sets, fading and time-out,
// waiting (modal) tips, the text height and the ten independent windows, made by the
// window manager from the staged "FormMsgTipsPanel".
#include <gtest/gtest.h>

#include "ShellMgrFixture.h"
#include "vela_forms/core/System.h"
#include "vela_forms/shell/FormMsgTips.h"

namespace formstest {
namespace {

// Both window names are a prefix of their own in front of one shared panel name, so tips built
// from the same layout live side by side. Child widgets are addressed by appending "/Text1",
// "/Button2", "/Image3" and so on.
const std::string kTips = "MsgTips_FormMsgTipsPanel";
const std::string kLoginTips = "MsgBoxLogin_FormMsgTipsPanel";
const std::string kAnchor = "TipAnchor";
// The anchor's place on the screen, and the panel's size in its layout.
const float kAL = 400, kAT = 300, kAW = 120, kAH = 30;
// With the 1024 by 768 screen used below, a centred panel of this size starts at x = (1024 - 260)
// / 2 = 382 and y = (768 - 146) / 2 = 311.
const float kW = 260, kH = 146;

// Callbacks are written as strings into one list, so a test can compare their order and number at
// once. The reported button counts from 0 while the widget names count from 1: "/Button3" arrives
// as "button 2".
struct TipsListener : IGuiMsgTips::IListener, CallLog {
  void onClickBtn(int button) override { add("button " + std::to_string(button)); }
  void onTimeout() override { add("timeout"); }
};

// Each test starts with the shell created, the recording listener registered as number 23 and an
// anchor window on the root. Tests then drive the tip through addTip, let time pass with tick, and
// read the result back from the real CEGUI windows.
class MsgTips : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // create would run on a half-built fixture.
    if (HasFatalFailure()) return;
    create();
    tips = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgTips());
    ASSERT_NE(tips, nullptr);
    // Window 23 takes its listener only from a registration after its creation.
    m_mgr->registerListener(23, &listener);
    CEGUI::Window* anchor = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", kAnchor);
    // The rectangle takes edges, not a size: with 400, 300, 120 and 30 the anchor spans x 400 to
    // 520 and y 300 to 330. The relative parts are 0, so these are plain pixels.
    anchor->setArea(
        CEGUI::URect(CEGUI::UDim(0, kAL), CEGUI::UDim(0, kAT), CEGUI::UDim(0, kAL + kAW), CEGUI::UDim(0, kAT + kAH)));
    ASSERT_NE(cegui("Root"), nullptr);
    cegui("Root")->addChild(anchor);
  }
  // Which of "/Image1" to "/Image4" show, as digits.
  static std::string arrows(const std::string& tip) {
    // An empty result means no arrow. More than one visible image gives several digits, so
    // comparing with a single digit also proves that the others are hidden.
    std::string shown;
    for (int i = 1; i <= 4; ++i)
      if (visible(tip + "/Image" + std::to_string(i))) shown += std::to_string(i);
    return shown;
  }
  // The texts of the visible buttons, "-" for a hidden one.
  static std::vector<std::string> buttons(const std::string& tip) {
    // The result keeps one entry per slot, so it shows which button carries a label as well as the
    // label itself.
    std::vector<std::string> texts;
    for (int i = 1; i <= 3; ++i) {
      const std::string name = tip + "/Button" + std::to_string(i);
      texts.push_back(visible(name) ? text(name) : "-");
    }
    return texts;
  }
  float alpha() const { return cegui(kTips)->getAlpha(); }

  TipsListener listener;
  CGuiFormMsgTips* tips = nullptr;
};

TEST_F(MsgTips, PlacementPutsTheTipsCornerAtTheAnchorsCornerWithItsArrow) {
  // The third hex digit of the flags selects the placement. 0x200 to 0x500 use the anchor's left
  // edge and 0x600 to 0x900 its right edge: 0x600 gives x = 400 + 120 - 260 = 260 and y = 300 + 30
  // = 330. The 2 in 0x520 changes neither place nor arrow compared with 0x500.
  const struct {
    int flags;
    float x, y;
    const char* arrow;
  } cases[] = {
      {0x100, (1024 - kW) / 2, (768 - kH) / 2, ""},
      {0x200, kAL - kW, kAT + kAH, "4"},
      {0x300, kAL, kAT + kAH, "2"},
      {0x400, kAL - kW, kAT - kH, "3"},
      {0x500, kAL, kAT - kH, "1"},
      {0x520, kAL, kAT - kH, "1"},
      {0x600, kAL + kAW - kW, kAT + kAH, "4"},
      {0x700, kAL + kAW, kAT + kAH, "2"},
      {0x800, kAL + kAW - kW, kAT - kH, "3"},
      {0x900, kAL + kAW, kAT - kH, "1"},
  };
  for (const auto& c : cases) {
    // The same window is reused without hiding it between rows, so each row also shows that the
    // previous place and arrow are replaced.
    tips->addTip(kAnchor, "提示", "标题", 3.0f, c.flags);
    const CEGUI::Rectf r = rect(kTips);
    EXPECT_FLOAT_EQ(r.left(), c.x) << std::hex << c.flags;
    EXPECT_FLOAT_EQ(r.top(), c.y) << std::hex << c.flags;
    EXPECT_FLOAT_EQ(r.getWidth(), kW) << std::hex << c.flags;
    EXPECT_EQ(arrows(kTips), c.arrow) << std::hex << c.flags;
    EXPECT_TRUE(visible(kTips)) << std::hex << c.flags;
    EXPECT_TRUE(cegui(kTips)->isAlwaysOnTop());
    EXPECT_EQ(buttons(kTips), (std::vector<std::string>{"-", "-", "-"})) << std::hex << c.flags;
  }
  // Any other placement leaves the tip where it stood, with no arrow.
  for (int flags : {0x000, 0xA00, 0xF00, 0x50}) {
    // Every round first puts the tip at a known place, (400, 330) with arrow 2, so that both an
    // unwanted move and a leftover arrow would show.
    tips->addTip(kAnchor, "提示", "", 3.0f, 0x300);
    tips->addTip(kAnchor, "别处", "", 3.0f, flags);
    EXPECT_FLOAT_EQ(rect(kTips).left(), kAL) << std::hex << flags;
    EXPECT_FLOAT_EQ(rect(kTips).top(), kAT + kAH) << std::hex << flags;
    EXPECT_EQ(arrows(kTips), "") << std::hex << flags;
    EXPECT_EQ(text(kTips + "/Text1"), "别处");
  }
}

TEST_F(MsgTips, ButtonSetsLabelTheirButtons) {
  // The lowest hex digit selects the button set. Sets 1 to 7 have labels, and 0, 8 and 15 show no
  // button; two-button sets leave one outer slot empty.
  const struct {
    int set;
    std::vector<std::string> texts;
  } cases[] = {
      {0, {"-", "-", "-"}},      {1, {"-", "确定", "-"}}, {2, {"-", "确定", "取消"}}, {3, {"终止", "重试", "忽略"}},
      {4, {"是", "否", "取消"}}, {5, {"是", "否", "-"}},  {6, {"-", "重试", "取消"}}, {7, {"继续", "重试", "取消"}},
      {8, {"-", "-", "-"}},      {15, {"-", "-", "-"}},
  };
  for (const auto& c : cases) {
    // After a tip with all three buttons, so that hiding shows too.
    tips->addTip(kAnchor, "先", "", 0.0f, 0x107);
    // The set is combined with placement 0x100, so set 3 is passed as 0x103. With 0 seconds the
    // tip waits, and its buttons stay up for the checks.
    tips->addTip(kAnchor, "按钮", "", 0.0f, 0x100 | c.set);
    EXPECT_EQ(buttons(kTips), c.texts) << c.set;
    for (int i = 1; i <= 3; ++i) {
      const std::string name = kTips + "/Button" + std::to_string(i);
      if (visible(name)) {
        EXPECT_TRUE(cegui(name)->isAlwaysOnTop()) << c.set;
      }
    }
  }
  // 0x102: centred, OK and Cancel on the second and third button.
  tips->addTip(kAnchor, "确认", "", 0.0f, 0x102);
  // The "-" in front confirms that the first slot is the empty one, although the tip before it had
  // set 15 and no buttons.
  EXPECT_EQ(buttons(kTips), (std::vector<std::string>{"-", "确定", "取消"}));
  EXPECT_FLOAT_EQ(rect(kTips).left(), (1024 - kW) / 2);
  EXPECT_EQ(arrows(kTips), "");
}

TEST_F(MsgTips, TimedTipFadesOutOverItsSecondsThenReportsOnceAndHides) {
  tips->addTip(kAnchor, "三秒", "标题", 3.0f, 0x520);
  EXPECT_EQ(text(kTips + "/Text1"), "三秒");
  EXPECT_EQ(text(kTips + "/Text2"), "标题");
  EXPECT_FLOAT_EQ(alpha(), 1.0f);
  EXPECT_NE(modalWindow(), cegui(kTips));
  float last = 1.0f;
  // One tick takes 0.2 seconds, so 3 seconds last 15 ticks and the loop stops at 14, the last tick
  // with the tip still visible. Opacity is the remaining share of the time: after 5 ticks it is (3
  // - 1) / 3, about 0.67.
  for (int i = 1; i < 15; ++i) {
    tick();
    ASSERT_TRUE(visible(kTips)) << i;
    EXPECT_NEAR(alpha(), (3.0f - 0.2f * i) / 3.0f, 1e-4) << i;
    // The tolerance above could hide a stalled fade, so every tick must also be strictly less
    // opaque than the one before.
    EXPECT_LT(alpha(), last) << i;
    last = alpha();
    ASSERT_TRUE(listener.calls.empty()) << i;
  }
  tick();
  EXPECT_EQ(listener.calls, std::vector<std::string>{"timeout"});
  EXPECT_FALSE(visible(kTips));
  EXPECT_FALSE(cegui(kTips)->isAlwaysOnTop());
  // Twenty more ticks on the hidden tip must not add a second time-out.
  tick(20);
  EXPECT_EQ(listener.calls.size(), 1u);
  // The next tip starts opaque again.
  tips->addTip(kAnchor, "又一个", "", 1.0f, 0x300);
  EXPECT_FLOAT_EQ(alpha(), 1.0f);
}

TEST_F(MsgTips, TipWithoutSecondsWaitsModalAndOpaqueForAButton) {
  // Zero and negative seconds are treated alike: the tip has no time limit and becomes modal.
  for (float seconds : {0.0f, -1.0f}) {
    listener.calls.clear();
    tips->addTip(kAnchor, "等待", "", seconds, 0x102);
    EXPECT_TRUE(tips->isModal());
    EXPECT_EQ(modalWindow(), cegui(kTips));
    // Fifty ticks are 10 seconds, in which a waiting tip neither fades nor reports.
    tick(50);
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    EXPECT_TRUE(visible(kTips));
    EXPECT_TRUE(listener.calls.empty());
    // The count is taken right before the click, so the check below proves that one press writes
    // exactly one log line.
    const size_t logLines = lines().size();
    clickCentre(kTips + "/Button3");
    EXPECT_EQ(listener.calls, std::vector<std::string>{"button 2"});
    ASSERT_EQ(lines().size(), logLines + 1);
    EXPECT_NE(lines().back().text.find("CGuiFormMsgTips::onButton 2"), std::string::npos);
    EXPECT_FALSE(visible(kTips));
    EXPECT_EQ(modalWindow(), nullptr);
  }
  // hide closes a waiting tip as well.
  tips->addTip(kAnchor, "等待", "", 0.0f, 0x101);
  tips->hide();
  EXPECT_FALSE(visible(kTips));
  EXPECT_EQ(modalWindow(), nullptr);
  // A press while no tip is shown reaches nobody.
  tips->onButton(1);
  // The list still holds only the entry from the last loop round, as neither hide nor the late
  // press added one.
  EXPECT_EQ(listener.calls, std::vector<std::string>{"button 2"});
}

TEST_F(MsgTips, TimedTipInPlaceOfAWaitingOneLeavesTheModalStack) {
  tips->addTip(kAnchor, "等待", "", 0.0f, 0x101);
  // The tip has to be modal first, otherwise the checks after the replacement would prove nothing.
  ASSERT_EQ(modalWindow(), cegui(kTips));
  tips->addTip(kAnchor, "一秒", "", 1.0f, 0x300);
  EXPECT_FALSE(tips->isModal());
  EXPECT_NE(modalWindow(), cegui(kTips));
  // Five ticks of 0.2 seconds use up the 1 second of the replacing tip.
  tick(5);
  EXPECT_EQ(listener.calls, std::vector<std::string>{"timeout"});
  EXPECT_FALSE(visible(kTips));
  EXPECT_EQ(modalWindow(), nullptr);
  // The size is checked as well as the top window, so that a forgotten entry cannot stay on the
  // stack.
  EXPECT_EQ(Gui::Core::System::getSingleton().getModalStack().size(), 0u);
}

TEST_F(MsgTips, LineFeedsGrowThePanelFromTwoOn) {
  // The first line feed is free and each further one adds 33 pixels: two give 146 + 33 = 179 and
  // three give 146 + 66 = 212. The last row follows the tallest one and returns to 146, so growth
  // does not add up from tip to tip.
  const struct {
    const char* text;
    float height;
  } cases[] = {{"一行", kH}, {"两行\n第二行", kH}, {"三行\n二\n三", 179}, {"\n\n\n", 212}, {"一\n二", kH}};
  for (const auto& c : cases) {
    tips->addTip(kAnchor, c.text, "", 2.0f, 0x300);
    EXPECT_FLOAT_EQ(rect(kTips).getHeight(), c.height) << c.text;
  }
}

TEST_F(MsgTips, WindowsHoldTheirTipsApart) {
  // The login window has its own registration number, 46, and so its own listener; the two lists
  // show which window reported.
  TipsListener other;
  m_mgr->registerListener(46, &other);
  CGuiFormMsgTips* login = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgBoxLogin());
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->listener(), &other);
  // This tip waits without a limit, while the login tip below runs out after 1 second. Only the
  // second may report and hide.
  tips->addTip(kAnchor, "通用", "", 0.0f, 0x302);
  const CEGUI::Rectf before = rect(kTips);
  login->addTip(kAnchor, "登录", "", 1.0f, 0x900);
  EXPECT_EQ(text(kTips + "/Text1"), "通用");
  EXPECT_TRUE(visible(kTips));
  EXPECT_EQ(rect(kTips), before);
  EXPECT_EQ(arrows(kTips), "2");
  EXPECT_EQ(text(kLoginTips + "/Text1"), "登录");
  EXPECT_EQ(arrows(kLoginTips), "1");
  tick(5);
  EXPECT_EQ(other.calls, std::vector<std::string>{"timeout"});
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_TRUE(visible(kTips));
  EXPECT_FALSE(visible(kLoginTips));
}

TEST_F(MsgTips, EmptyOrUnknownAnchorsAndAMissingListener) {
  // A waiting tip with a known text and place is the state that the refused calls below must leave
  // untouched.
  tips->addTip(kAnchor, "在此", "", 0.0f, 0x301);
  const CEGUI::Rectf shown = rect(kTips);
  // An empty anchor: nothing changes.
  tips->addTip("", "不见", "", 3.0f, 0x100);
  // The record's default anchor is empty, so it is refused just like the empty name passed
  // directly.
  Gui::_tGuiMsgTipsStatus status;
  status.text = "也不见";
  tips->addTipStatus(status);
  EXPECT_EQ(text(kTips + "/Text1"), "在此");
  EXPECT_TRUE(tips->isModal());
  EXPECT_EQ(modalWindow(), cegui(kTips));
  // An anchor that names no window: shown where it stood.
  status.anchor = "NoSuchWindow";
  status.text = "原处";
  status.seconds = 2.0f;
  // Placement 8 cannot be applied without an anchor, but button set 2 still is, as are the text
  // and the seconds.
  status.flags = 0x802;
  tips->addTipStatus(status);
  EXPECT_EQ(text(kTips + "/Text1"), "原处");
  EXPECT_EQ(rect(kTips), shown);
  EXPECT_TRUE(visible(kTips));
  EXPECT_FLOAT_EQ(tips->remaining(), 2.0f);
  EXPECT_EQ(buttons(kTips), (std::vector<std::string>{"-", "确定", "取消"}));
  // Without a listener a button reports nothing and the tip stays.
  m_mgr->registerListener(23, nullptr);
  // No tick runs between these steps, so the 2 second tip cannot have expired and the check of its
  // visibility depends on the click alone.
  clickCentre(kTips + "/Button2");
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_TRUE(visible(kTips));
  // The tip's own setListener reaches the same member.
  tips->setListener(&listener);
  clickCentre(kTips + "/Button2");
  EXPECT_EQ(listener.calls, std::vector<std::string>{"button 1"});
}

TEST_F(MsgTips, DefaultRecordIsACentredTipThatWaits) {
  Gui::_tGuiMsgTipsStatus status;
  status.anchor = kAnchor;
  status.text = "默认";
  tips->addTipStatus(status);
  // An untouched record therefore acts like placement 0x100 with button set 0 and no time limit.
  EXPECT_FLOAT_EQ(rect(kTips).left(), (1024 - kW) / 2);
  EXPECT_FLOAT_EQ(rect(kTips).top(), (768 - kH) / 2);
  EXPECT_TRUE(tips->isModal());
  EXPECT_EQ(buttons(kTips), (std::vector<std::string>{"-", "-", "-"}));
  // Thirty ticks are 6 seconds. As this tip has no buttons either, it stays until code hides or
  // replaces it.
  tick(30);
  EXPECT_TRUE(visible(kTips));
  EXPECT_TRUE(listener.calls.empty());
}

}  // namespace
}  // namespace formstest
