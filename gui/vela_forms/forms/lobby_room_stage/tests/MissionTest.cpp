// The newbie-mission guide and start panels over their staged layouts: show, the texts,
// the confirm, start and cancel reports that leave the panels open, the progress bar,
// OK, Cancel and Close that close without a report, dragging, and the panels kept on
// top at each z-order refresh.
#include <gtest/gtest.h>

#include "ShellMgrFixture.h"
#include "vela_forms/forms/lobby_room_stage/FormMissionGuide.h"
#include "vela_forms/forms/lobby_room_stage/FormMissionStart.h"

namespace formstest {
namespace {

// Checks two small modal panels through their public methods and simulated presses. The Missions
// fixture builds the windows in make(), not in SetUp, so that a test can first swap in other
// layouts. Two logging listeners record what the panels report, and open() tells whether a panel
// is both visible and holds the mouse as the modal window. Since a modal panel blocks the other
// one, tests that press or drag show them one at a time.
const std::string kGuide = "FormMissionGuidePanel";
const std::string kStart = "FormMissionStartPanel";

// Both numbers go into the entry, so a press after show(5, 15) reads "confirm 5 15" and swapped
// arguments would be noticed.
struct GuideHeard : IGuiMissionGuide::IListener, CallLog {
  void onConfirm(int step, int code) override { add("confirm " + std::to_string(step) + " " + std::to_string(code)); }
};

struct StartHeard : IGuiMissionStart::IListener, CallLog {
  void onStart() override { add("start"); }
  void onCancel() override { add("cancel"); }
};

// A panel with every button a form closes by default beside its own.
Win panelWithCloseButtons(const std::string& name, const std::vector<std::string>& own) {
  Win panel{"TaharezLook/StaticImage", name, {{"Area", area(300, 200, 400, 300)}}};
  float x = 10;
  for (const std::string& child : own) {
    panel.children.push_back({"TaharezLook/Button", child, {{"Area", area(x, 250, 60, 30)}}});
    // Buttons are 60 wide and placed 64 apart, which leaves a gap of 4. The five of the start
    // panel end at 10 + 4 * 64 + 60 = 326, inside the panel's width of 400, so none covers
    // another.
    x += 64;
  }
  return panel;
}

class Missions : public ShellMgr {
 protected:
  // Call this first in a test: until then both form pointers are null. The replaced layouts, keyed
  // by panel name, must be given here because the windows are created from them.
  void make(const std::map<std::string, Win>& replaced = {}) {
    ASSERT_NO_FATAL_FAILURE(create(replaced));
    m_mgr->registerListener(GuiWnd::MissionGuide, &guideHeard);
    m_mgr->registerListener(GuiWnd::MissionStart, &startHeard);
    guide = dynamic_cast<CGuiFormMissionGuide*>(m_mgr->getMissionGuide());
    start = dynamic_cast<CGuiFormMissionStart*>(m_mgr->getMissionStart());
    ASSERT_TRUE(guide && start);
  }
  // Visibility alone is not enough: a panel that is shown without being modal does not count as
  // open.
  bool open(const std::string& name) const { return visible(name) && modalWindow() == cegui(name); }

  GuideHeard guideHeard;
  StartHeard startHeard;
  CGuiFormMissionGuide* guide = nullptr;
  CGuiFormMissionStart* start = nullptr;
};

TEST_F(Missions, TheGuideHandsBackItsNumbersAndStaysOpen) {
  make();
  EXPECT_FALSE(visible(kGuide));
  // The texts are set while the panel is still hidden, and showing it must not clear them.
  guide->setTexts("第一步", "点击大厅里的房间");
  guide->setTip("提示：双击进入");
  guide->show(5, 15);
  EXPECT_TRUE(open(kGuide));
  EXPECT_EQ(text(kGuide + "/Text1"), "第一步");
  EXPECT_EQ(text(kGuide + "/Text2"), "点击大厅里的房间");
  EXPECT_EQ(text(kGuide + "/Text3"), "提示：双击进入");
  press(kGuide + "/Button1");
  EXPECT_EQ(guideHeard.calls, std::vector<std::string>{"confirm 5 15"});
  EXPECT_TRUE(open(kGuide));
  // The next step's numbers replace the last.
  guide->show(6, 0);
  press(kGuide + "/Button1");
  EXPECT_EQ(guideHeard.calls.back(), "confirm 6 0");
  guide->hide();
  EXPECT_FALSE(visible(kGuide));
  // Hiding must also give up the modal state, or the hidden panel would go on blocking the mouse
  // for other windows.
  EXPECT_EQ(modalWindow(), nullptr);
  // Without a listener the button does nothing.
  guide->setListener(nullptr);
  guide->show(7, 1);
  press(kGuide + "/Button1");
  // The count stays at the two confirms from before, and the panel remains open although nobody is
  // told of the press.
  EXPECT_EQ(guideHeard.calls.size(), 2u);
  EXPECT_TRUE(open(kGuide));
}

TEST_F(Missions, TheStartPanelReportsStartAndCancelAndShowsTheProgress) {
  make();
  start->setTip("新手任务即将开始");
  // The fraction and its caption are separate values: the caption is shown as given and not worked
  // out from the fraction.
  start->setProgress(0.5f, "50%");
  start->show();
  EXPECT_TRUE(open(kStart));
  EXPECT_EQ(text(kStart + "/Text3"), "新手任务即将开始");
  auto* bar = dynamic_cast<CEGUI::ProgressBar*>(cegui(kStart + "/Progress1"));
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->getProgress(), 0.5f);
  EXPECT_EQ(text(kStart + "/Progress1/Text4"), "50%");
  press(kStart + "/Button1");
  // The second press gets through only because the first left the panel open.
  press(kStart + "/Button2");
  EXPECT_EQ(startHeard.calls, (std::vector<std::string>{"start", "cancel"}));
  EXPECT_TRUE(open(kStart));
  start->setProgress(1.0f, "完成");
  EXPECT_FLOAT_EQ(bar->getProgress(), 1.0f);
  EXPECT_EQ(text(kStart + "/Progress1/Text4"), "完成");
  start->hide();
  EXPECT_FALSE(visible(kStart));
  EXPECT_EQ(modalWindow(), nullptr);
  start->setListener(nullptr);
  start->show();
  press(kStart + "/Button1");
  press(kStart + "/Button2");
  EXPECT_EQ(startHeard.calls.size(), 2u);
}

TEST_F(Missions, OkCancelAndCloseCloseBothPanelsWithoutAReport) {
  const std::vector<std::string> closers = {"ButtonOK", "ButtonCancel", "ButtonClose"};
  // The panels' own buttons are kept beside the closing ones, so the replaced layouts still have
  // the children the forms use for their reports.
  std::vector<std::string> guideChildren = {"Button1"}, startChildren = {"Button1", "Button2"};
  guideChildren.insert(guideChildren.end(), closers.begin(), closers.end());
  startChildren.insert(startChildren.end(), closers.begin(), closers.end());
  make(
      {{kGuide, panelWithCloseButtons(kGuide, guideChildren)}, {kStart, panelWithCloseButtons(kStart, startChildren)}});
  for (const std::string& closer : closers) {
    guide->show(1, 2);
    // The guide is closed before the start panel is shown, so a single modal panel is open at a
    // time and the check for no modal window below covers both.
    press(kGuide + "/" + closer);
    EXPECT_FALSE(visible(kGuide)) << closer;
    start->show();
    press(kStart + "/" + closer);
    EXPECT_FALSE(visible(kStart)) << closer;
    EXPECT_EQ(modalWindow(), nullptr) << closer;
  }
  // Checked after all three rounds: ButtonCancel closes the start panel without the "cancel" that
  // its own Button2 reports.
  EXPECT_TRUE(guideHeard.calls.empty());
  EXPECT_TRUE(startHeard.calls.empty());
}

TEST_F(Missions, BothPanelsDragFromABarePointAndStayOnTop) {
  make();
  // Each alone: the modal one takes the mouse.
  for (const std::string& name : {kStart, kGuide}) {
    SCOPED_TRACE(name);
    if (name == kStart) {
      // The other panel is hidden before this one is shown, so the drag is not swallowed by a
      // modal window left from the round before.
      guide->hide();
      start->show();
    } else {
      start->hide();
      guide->show(1, 1);
    }
    ASSERT_NO_FATAL_FAILURE(dragForm(name, 30, -40));
  }
  // A refresh of the z-order puts each back on top and in front of the other.
  start->show();
  const struct {
    Gui::Core::Window* form;
    std::string name, other;
  } panels[] = {{guide, kGuide, kStart}, {start, kStart, kGuide}};
  for (const auto& p : panels) {
    // Both conditions are broken on purpose before the refresh, the flag cleared and the other
    // panel moved forward, so the checks below pass only if refreshZOrder restores them.
    cegui(p.name)->setAlwaysOnTop(false);
    cegui(p.other)->moveToFront();
    p.form->refreshZOrder();
    EXPECT_TRUE(cegui(p.name)->isAlwaysOnTop()) << p.name;
    EXPECT_TRUE(cegui(p.name)->isInFront(*cegui(p.other))) << p.name;
  }
}

}  // namespace
}  // namespace formstest
