// The pop-up menu over its staged layout: placement at the cursor, entries as rows, and
// the clicks that report and close it.
#include <gtest/gtest.h>

#include "ShellMgrFixture.h"
#include "vela_forms/core/System.h"
#include "vela_forms/shell/CtrlMenuList.h"
#include "vela_forms/shell/FormMenu.h"

namespace formstest {
namespace {

const std::string kMenu = "FormMenuListPanel";
const std::string kList = kMenu + "/ListCtrl";

// Row windows are numbered from 1 and list items from 0, so row(3) shows item 2, whose id is 102.
std::string row(int n) { return kList + "/Item" + std::to_string(n); }

struct MenuListener : IGuiMenu::IListener, CallLog {
  void onClickedMenuItem(int id) override { add(std::to_string(id)); }
};

// Ids start at 100, so a reported id cannot be mistaken for a row number or an index.
std::vector<IGuiMenu::_tMenuInfo> entries(int count) {
  std::vector<IGuiMenu::_tMenuInfo> all;
  for (int i = 0; i < count; ++i) {
    IGuiMenu::_tMenuInfo entry;
    entry.id = 100 + i;
    entry.text = "菜单项" + std::to_string(i + 1);
    all.push_back(entry);
  }
  return all;
}

class Menu : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    create();
    // Slot 12 is the menu's; registering null there later takes the listener away.
    m_mgr->registerListener(12, &listener);
    menu = dynamic_cast<CGuiFormMenu*>(m_mgr->getMenu());
    ASSERT_NE(menu, nullptr);
  }
  void showAt(float x, float y, const std::vector<IGuiMenu::_tMenuInfo>& list) {
    // The menu opens at the cursor, so the pointer must be in place before show is called.
    context().injectMousePosition(x, y);
    menu->show(list);
  }
  // Closing has three effects, and all must hold: the panel is hidden, no window is modal and the
  // list's selection is back to -1.
  bool closed() const { return !visible(kMenu) && modalWindow() == nullptr && menu->list()->getSelected() == -1; }
  // A double click on a row window, as CEGUI reports it.
  void doubleClick(const std::string& name) {
    // Fired directly, because two injected clicks would not do: the first would already report the
    // entry and close the menu.
    CEGUI::MouseEventArgs args(cegui(name));
    args.button = CEGUI::LeftButton;
    cegui(name)->fireEvent(CEGUI::Window::EventMouseDoubleClick, args, CEGUI::Window::EventNamespace);
  }
  MenuListener listener;
  CGuiFormMenu* menu = nullptr;
};

TEST_F(Menu, HiddenAfterCreationWithItsListAttached) {
  EXPECT_FALSE(visible(kMenu));
  EXPECT_TRUE(menu->list()->isAttached());
  EXPECT_EQ(menu->list()->getRowCount(), 12);
  // The placement cases below count with these sizes: 102 for the width and 20 for each entry.
  EXPECT_EQ(rect(kMenu).getWidth(), 102.0f);
  EXPECT_EQ(rect(row(1)).getHeight(), 20.0f);
}

TEST_F(Menu, OpensAtTheCursorTurnedAwayFromTheRightAndBottomEdges) {
  // "Root" is the whole 1024 x 768 screen.
  const struct {
    float x, y;
    int count;
    float left, top;
  } cases[] = {
      {500, 300, 3, 500, 300}, {1024 - 50, 300, 3, 1024 - 50 - 102, 300},  // 50 pixels from the right edge
      {922, 300, 3, 922, 300},                                             // exactly fits
      {923, 300, 3, 821, 300}, {500, 768 - 100, 6, 500, 768 - 100 - 120},  // 100 pixels above the bottom
      {500, 668, 4, 500, 668},                                             // 80 + 20 fits
      {500, 668, 5, 500, 568}, {500, 768 - 20, 0, 500, 748},               // an empty menu at the cursor
      {500, 760, 0, 500, 760}, {1000, 760, 2, 898, 720},
  };
  for (const auto& c : cases) {
    showAt(c.x, c.y, entries(c.count));
    const CEGUI::Rectf r = rect(kMenu);
    EXPECT_FLOAT_EQ(r.left(), c.left) << c.x << "," << c.y << " n=" << c.count;
    EXPECT_FLOAT_EQ(r.top(), c.top) << c.x << "," << c.y << " n=" << c.count;
    EXPECT_TRUE(visible(kMenu));
    EXPECT_EQ(modalWindow(), cegui(kMenu));
    // Closed after each case, so that the next one opens from a hidden menu with no modal window
    // left.
    menu->closeMenu();
  }
}

TEST_F(Menu, EntriesBecomeRowsAndDisabledEntriesShowTheirButtonDisabled) {
  std::vector<IGuiMenu::_tMenuInfo> list = entries(3);
  list[1].disabled = true;
  showAt(300, 200, list);
  ASSERT_EQ(menu->list()->getItemCount(), 3);
  for (int i = 0; i < 3; ++i) {
    // The item carries the entry's id as its single number, which is what a click reports.
    EXPECT_EQ(menu->list()->getItem(i)->numbers, std::vector<int32_t>{100 + i});
    EXPECT_EQ(text(row(i + 1) + "/Text1"), list[i].text);
    EXPECT_TRUE(visible(row(i + 1)));
  }
  EXPECT_FALSE(cegui(row(1))->isDisabled());
  EXPECT_TRUE(cegui(row(2))->isDisabled());
  EXPECT_FALSE(cegui(row(3))->isDisabled());
  EXPECT_FALSE(visible(row(4)));
  // Each show replaces every row.
  menu->closeMenu();
  std::vector<IGuiMenu::_tMenuInfo> other = entries(2);
  other[0].text = "删除好友";
  showAt(300, 200, other);
  EXPECT_EQ(menu->list()->getItemCount(), 2);
  EXPECT_EQ(text(row(1) + "/Text1"), "删除好友");
  // This row was disabled in the first menu, so a show must also enable rows again and not just
  // disable them.
  EXPECT_FALSE(cegui(row(2))->isDisabled());
  EXPECT_FALSE(visible(row(3)));
}

TEST_F(Menu, LeftClickOnAnEntryReportsItsIdAndCloses) {
  showAt(300, 200, entries(4));
  clickCentre(row(3));
  EXPECT_EQ(listener.calls, std::vector<std::string>{"102"});
  EXPECT_TRUE(closed());
  // Again, on the first row.
  showAt(300, 200, entries(4));
  clickCentre(row(1));
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"102", "100"}));
  EXPECT_TRUE(closed());
}

TEST_F(Menu, RightClickOnAnEntryReportsNothing) {
  showAt(300, 200, entries(2));
  const CEGUI::Rectf r = rect(row(1));
  // 10 pixels down is the middle of a row 20 high.
  context().injectMousePosition(r.left() + 20, r.top() + 10);
  context().injectMouseButtonDown(CEGUI::RightButton);
  context().injectMouseButtonUp(CEGUI::RightButton);
  EXPECT_TRUE(listener.calls.empty());
}

TEST_F(Menu, DisabledEntryReportsNothing) {
  std::vector<IGuiMenu::_tMenuInfo> list = entries(2);
  list[0].disabled = true;
  showAt(300, 200, list);
  clickCentre(row(1));
  EXPECT_TRUE(listener.calls.empty());
}

TEST_F(Menu, DoubleClickSelectsWithoutReporting) {
  showAt(300, 200, entries(3));
  doubleClick(row(2));
  // The selection is an index from 0, so the second row gives 1.
  EXPECT_EQ(menu->list()->getSelected(), 1);
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_TRUE(visible(kMenu));
  EXPECT_EQ(modalWindow(), cegui(kMenu));
}

TEST_F(Menu, PressesOutsideTheRowsCloseWithoutReport) {
  // The second point is 71 pixels down: 1 for the border, 40 for the two rows and 30 more, so it
  // is clear of both entries.
  const struct {
    const char* where;
    float dx, dy;  // from the menu's top-left corner
  } cases[] = {
      {"the form's border", 0.5f, 0.5f},
      {"the list below the rows", 50, 1 + 2 * 20 + 30},
      {"far off the menu", -200, -150},
  };
  for (const auto& c : cases) {
    showAt(400, 400, entries(2));
    // Gives the close something to undo; without it the selection would be -1 anyway and closed()
    // would prove less.
    menu->list()->setSelected(1);
    const CEGUI::Rectf r = rect(kMenu);
    click(r.left() + c.dx, r.top() + c.dy);
    EXPECT_TRUE(closed()) << c.where;
    EXPECT_TRUE(listener.calls.empty()) << c.where;
  }
}

TEST_F(Menu, WithoutListenerAClickOnlyCloses) {
  m_mgr->registerListener(12, nullptr);
  showAt(300, 200, entries(2));
  clickCentre(row(2));
  EXPECT_TRUE(closed());
  EXPECT_TRUE(listener.calls.empty());
}

TEST_F(Menu, FrameSwitchDestroysTheMenuAndTheNextRequestMakesAFreshOne) {
  showAt(300, 200, entries(2));
  m_mgr->switchFrame("FrameLobby");
  EXPECT_EQ(cegui(kMenu), nullptr);
  EXPECT_EQ(modalWindow(), nullptr);
  // The old menu pointer is dead after the switch, so the form is fetched anew.
  CGuiFormMenu* again = dynamic_cast<CGuiFormMenu*>(m_mgr->getMenu());
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(visible(kMenu));
  EXPECT_EQ(again->list()->getItemCount(), 0);
  context().injectMousePosition(300, 200);
  again->show(entries(1));
  clickCentre(row(1));
  // The listener was registered once, before the switch, and still gets the new menu's clicks: the
  // registration outlives the form.
  EXPECT_EQ(listener.calls, std::vector<std::string>{"100"});
}

// Creates nothing in its set-up, so that a test can pass its own layout to create().
class MenuLayout : public ShellMgr {};

TEST_F(MenuLayout, WithoutListCtrlTheMenuIsStillPlacedAndShown) {
  create({{kMenu, Win{"DefaultWindow", kMenu, {{"Area", area(0, 0, 102, 100)}}}}});
  CGuiFormMenu* menu = dynamic_cast<CGuiFormMenu*>(m_mgr->getMenu());
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->list()->isAttached());
  context().injectMousePosition(1000, 700);
  menu->show(entries(3));
  // 1000 + 102 passes the right edge, so the menu opens at 898. Three entries need 60 + 20 pixels
  // and only 68 are left, so its top is 700 - 60 = 640. The height comes from the number of
  // entries, even with no list to show them.
  EXPECT_FLOAT_EQ(rect(kMenu).left(), 898.0f);
  EXPECT_FLOAT_EQ(rect(kMenu).top(), 640.0f);
  EXPECT_TRUE(visible(kMenu));
  EXPECT_EQ(modalWindow(), cegui(kMenu));
  click(1000, 700);
  EXPECT_FALSE(visible(kMenu));
}

}  // namespace
}  // namespace formstest
