// The room manager's list pages over the staged layout: member rows and role buttons,
// applications with their ticks, the black list with its number box, the income share.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "RoomManagerFixture.h"

namespace formstest {
namespace {

// Drives the pages of the room manager form by mouse clicks and direct form calls, then compares
// the row texts, the enabled buttons and the calls a listener recorded. A test opens a page with
// its radio button, fills rows through the form, acts, and reads the windows back by name. The
// record in heard is shared by the whole test, so it is emptied before an action whose reports are
// compared in full. Buttons are redrawn only by certain calls, so a changed state can stay unseen
// until the next redraw, and several checks rest on that.
const std::string kMembers = "MemberManagerCtrl";
const std::string kApplies = "MemberCheckCtrl";
const std::string kBlacks = "RoomBlackCtrl";
const std::string kShare = "RoomShareCtrl";

// Rows count from 1, so row(kMembers, 3, "Text1") gives "MemberManagerCtrl/Item3/Text1".
std::string row(const std::string& page, int n, const std::string& cell) {
  return page + "/Item" + std::to_string(n) + "/" + cell;
}

// The role is a number that the page turns into a caption: the tests expect 1001 as 副室主, 1002 as
// 主持人, 1003 as 主持人助理 and 1004 as 会员. A lower number sorts higher in the list.
Gui::_tGuiRoomMemberMgr member(int id, const std::string& name, int role, bool online = true) {
  Gui::_tGuiRoomMemberMgr m;
  m.playerId = id;
  m.name = name;
  m.role = role;
  m.online = online;
  return m;
}

// Level and text are the same for each applicant, so only the id and the name tell rows apart; the
// 7 and the text come back in the cells Text3 and Text4.
Gui::_tGuiRoomMemberApply apply(int id, const std::string& name) {
  Gui::_tGuiRoomMemberApply a;
  a.playerId = id;
  a.name = name;
  a.level = 7;
  a.applyText = "让我进";
  return a;
}

Gui::_tGuiRoomBlack black(int id, const std::string& name) {
  Gui::_tGuiRoomBlack b;
  b.playerId = id;
  b.name = name;
  b.level = 3;
  return b;
}

class MemberPages : public RoomManager {
 protected:
  void SetUp() override {
    RoomManager::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so without this check form
    // could be used before it is ready.
    if (HasFatalFailure()) return;
    form->show();
    // Drops whatever showing the form reported, so a test starts with an empty record.
    heard.calls.clear();
  }
  // The texts of the shown rows' cell, "|" between them.
  static std::string column(const std::string& page, const std::string& cell, int rows = 4) {
    // Hidden rows are skipped, so the result tells both the order and the number of shown rows,
    // but only up to the given row count: a fifth row needs a larger argument.
    std::string out;
    for (int n = 1; n <= rows; ++n)
      if (visible(row(page, n, cell))) out += (out.empty() ? "" : "|") + text(row(page, n, cell));
    return out;
  }
  // "1" for each enabled button of the list, "0" for a disabled one.
  static std::string buttons(const std::string& page, int first, int last) {
    // The first character stands for Button<first>: "010" for buttons 2 to 4 means that only
    // Button3 is enabled.
    std::string out;
    for (int n = first; n <= last; ++n) out += enabled(page + "/Button" + std::to_string(n)) ? "1" : "0";
    return out;
  }
  // A window that is not a toggle button counts as unticked, so a false result alone does not
  // prove that the box exists.
  static bool ticked(const std::string& name) {
    auto* box = dynamic_cast<CEGUI::ToggleButton*>(cegui(name));
    return box && box->isSelected();
  }
  // Locks none of the five role buttons, Button2 to Button6, and redraws them. They open only if
  // the page is also ready, that is, not waiting for an answer.
  void allowAll() { form->setMemberButtonsLocked(false, false, false, false, false); }
  // The order of adding matches neither id, name nor role, so any sort shows: added bob, amy, cid;
  // by name amy, bob, cid; by role amy, cid, bob.
  void threeMembers() {
    form->addMember(member(30, "bob", 1004));
    form->addMember(member(10, "amy", 1002, false));
    form->addMember(member(20, "cid", 1003));
    tick();
  }
};

// Follows the two conditions for the role buttons, permission and readiness. Pressing one makes
// the page wait, and the buttons stay closed until the page is ready again and something redraws
// them.
TEST_F(MemberPages, MemberRowsAndTheRoleButtonsAwaitingAnAnswer) {
  clickCentre(radio(2));
  threeMembers();
  EXPECT_EQ(column(kMembers, "Text1"), "30|10|20");
  EXPECT_EQ(column(kMembers, "Text2"), "bob|amy|cid");
  EXPECT_EQ(column(kMembers, "Text3"), "会员|主持人|主持人助理");
  EXPECT_EQ(column(kMembers, "Text4"), "在线|离线|在线");
  // Button1, the search, needs no permission; the role buttons start closed.
  EXPECT_EQ(buttons(kMembers, 1, 6), "100000");
  allowAll();
  EXPECT_EQ(buttons(kMembers, 1, 6), "111111");
  // Selecting a row is reported with its id and role, and makes that player the target of the role
  // buttons.
  clickCentre(row(kMembers, 3, "Text1"));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onSelectMember 20 1003"}));
  heard.calls.clear();
  clickCentre(kMembers + "/Button3");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onSetRoleAssistant 20 cid"}));
  EXPECT_EQ(buttons(kMembers, 2, 6), "00000");
  // Ready again redraws nothing; a redraw then opens the buttons.
  form->setMemberReady(true);
  EXPECT_EQ(buttons(kMembers, 2, 6), "00000");
  // Leaving the page and coming back is the redraw that makes the new readiness visible.
  clickCentre(radio(1));
  clickCentre(radio(2));
  EXPECT_EQ(buttons(kMembers, 2, 6), "11111");
  // The answer rewrites the row, hears the selection again and sorts by role.
  clickCentre(kMembers + "/Button3");
  heard.calls.clear();
  form->setMemberRole(20, 1001);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onSelectMember 20 1001"}));
  // Ascending by role: cid 1001, amy 1002, bob 1004.
  EXPECT_EQ(column(kMembers, "Text2"), "cid|amy|bob");
  EXPECT_EQ(column(kMembers, "Text3"), "副室主|主持人|会员");
  // The answer leaves the buttons as they were drawn; adding a member next redraws them, and they
  // open.
  EXPECT_EQ(buttons(kMembers, 2, 6), "00000");
  form->addMember(member(40, "dan", 1005));
  EXPECT_EQ(buttons(kMembers, 2, 6), "11111");
  // A player's new data rewrites the row and keeps its online text.
  Gui::_tGuiPlayerInfo info;
  info.playerId = 30;
  info.nickname = "bobby";
  // 1000 is the lowest role in the list, so bob moves from third place to first.
  info.role = 1000;
  form->updatePlayerInfo(info);
  EXPECT_EQ(column(kMembers, "Text2"), "bobby|cid|amy|dan");
  EXPECT_EQ(column(kMembers, "Text4"), "在线|在线|离线|在线");
  // A removal takes the permissions away.
  form->removeMember(10);
  EXPECT_EQ(column(kMembers, "Text2"), "bobby|cid|dan");
  EXPECT_EQ(buttons(kMembers, 1, 6), "100000");
  // Permissions have to be granted again after a removal before the role buttons open.
  allowAll();
  EXPECT_EQ(buttons(kMembers, 1, 6), "111111");
}

TEST_F(MemberPages, RoleButtonsSearchAndSelection) {
  clickCentre(radio(2));
  threeMembers();
  allowAll();
  // Without a selected row the role buttons report nothing.
  for (int n = 2; n <= 6; ++n) clickCentre(kMembers + "/Button" + std::to_string(n));
  EXPECT_TRUE(heard.calls.empty());
  // Row 2 is amy, id 10, since the rows still stand in the order of adding; the expected calls
  // below depend on it.
  clickCentre(row(kMembers, 2, "Text1"));
  heard.calls.clear();
  struct Case {
    int button;
    std::string call;
  };
  const Case cases[] = {{2, "onSetRoleMember 10 amy"},
                        {3, "onSetRoleAssistant 10 amy"},
                        {4, "onSetRoleHost 10 amy"},
                        {5, "onSetRoleDeputy 10 amy"},
                        {6, "onRemoveMembership 10 amy"}};
  for (const Case& c : cases) {
    // The press in the previous round left the page waiting. Readiness comes first because setting
    // it redraws nothing; allowAll then redraws and opens the buttons for the next click.
    form->setMemberReady(true);
    allowAll();
    heard.calls.clear();
    clickCentre(kMembers + "/Button" + std::to_string(c.button));
    EXPECT_EQ(heard.calls, (std::vector<std::string>{c.call})) << c.button;
  }
  // Search with a member selected awaits no answer: the role buttons stay open.
  form->setMemberReady(true);
  allowAll();
  type(kMembers + "/Edit1", "am");
  // Typing reports a search by itself, so the record is emptied to leave just the report of the
  // button.
  heard.calls.clear();
  clickCentre(kMembers + "/Button1");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onSearchMember [am]"}));
  EXPECT_TRUE(form->members()->ready());
  EXPECT_EQ(buttons(kMembers, 2, 6), "11111");
  type(kMembers + "/Edit1", "amy");
  // No button is pressed here: the change of text alone sends the search. The record still holds
  // the earlier search, so only its last entry is compared.
  EXPECT_EQ(heard.calls.back(), "onSearchMember [amy]");
}

// The sort direction flips at each use and outlives clear() and the form's own page. The test uses
// the sort six times, an even number, and so leaves the direction as it found it; an odd number
// would turn the order round for a later run in the same process.
TEST_F(MemberPages, NameSortAlternatesForThePageClass) {
  clickCentre(radio(2));
  threeMembers();
  clickCentre(kMembers + "/Button8");
  EXPECT_EQ(column(kMembers, "Text2"), "amy|bob|cid");
  clickCentre(kMembers + "/Button8");
  EXPECT_EQ(column(kMembers, "Text2"), "cid|bob|amy");
  form->clear();
  form->show();
  clickCentre(radio(2));
  threeMembers();
  clickCentre(kMembers + "/Button8");
  EXPECT_EQ(column(kMembers, "Text2"), "amy|bob|cid");
  clickCentre(kMembers + "/Button8");
  EXPECT_EQ(column(kMembers, "Text2"), "cid|bob|amy");
  // Another instance of the page shares the order.
  CGuiFormRoomManager other;
  // Button indexes count from 0 here, so 7 is Button8. This call uses up the ascending turn, and
  // the next click on the shown page therefore sorts descending.
  other.members()->onButton(7);
  clickCentre(kMembers + "/Button8");
  EXPECT_EQ(column(kMembers, "Text2"), "cid|bob|amy");
}

TEST_F(MemberPages, ApplicationsTicksAndAnswers) {
  clickCentre(radio(3));
  form->addApply(apply(5, "eve"));
  tick();
  EXPECT_EQ(column(kApplies, "Text1") + " " + column(kApplies, "Text3") + " " + column(kApplies, "Text4"),
            "5 7 让我进");
  // Button2 selects all and is open without a tick; Button3 accepts and Button4 refuses, and both
  // need at least one ticked row.
  EXPECT_EQ(buttons(kApplies, 2, 4), "100");
  clickCentre(row(kApplies, 1, "Check1"));
  EXPECT_TRUE(ticked(row(kApplies, 1, "Check1")));
  EXPECT_EQ(buttons(kApplies, 2, 4), "111");
  // The same player again keeps one row and its tick.
  form->addApply(apply(5, "eva"));
  tick();
  // Fatal on purpose, since the next lines read item 0.
  ASSERT_EQ(form->applies()->getItemCount(), 1);
  EXPECT_EQ(form->applies()->getItem(0)->texts[1], "eva");
  EXPECT_EQ(form->applies()->getItem(0)->checks, std::vector<bool>{true});
  // Ticks are kept by player id, not by row number, which is how the tick survives new data for
  // the same player.
  EXPECT_EQ(form->applies()->getCheckedKeys().count(5), 1u);
  EXPECT_TRUE(ticked(row(kApplies, 1, "Check1")));
  clickCentre(row(kApplies, 1, "Check1"));
  EXPECT_EQ(buttons(kApplies, 2, 4), "100");
  form->addApply(apply(6, "fay"));
  form->addApply(apply(7, "gus"));
  tick();
  // Select all and back.
  clickCentre(kApplies + "/Button2");
  EXPECT_TRUE(ticked(row(kApplies, 1, "Check1")) && ticked(row(kApplies, 2, "Check1")) &&
              ticked(row(kApplies, 3, "Check1")));
  // The caption follows the state: with all rows ticked the same button offers to untick them.
  EXPECT_EQ(text(kApplies + "/Button2"), "取消全选");
  EXPECT_EQ(buttons(kApplies, 2, 4), "111");
  clickCentre(kApplies + "/Button2");
  EXPECT_FALSE(ticked(row(kApplies, 1, "Check1")) || ticked(row(kApplies, 2, "Check1")) ||
               ticked(row(kApplies, 3, "Check1")));
  EXPECT_EQ(text(kApplies + "/Button2"), "全选");
  EXPECT_EQ(buttons(kApplies, 2, 4), "100");
  // Accepting two reports both once and waits for the answer.
  clickCentre(row(kApplies, 1, "Check1"));
  clickCentre(row(kApplies, 3, "Check1"));
  heard.calls.clear();
  clickCentre(kApplies + "/Button3");
  // The first argument is 1 for accepting and 0 for refusing. Rows 1 and 3 are players 5 and 7;
  // the name is eva, from the newer data, and fay in row 2 is left out.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onAnswerApplies 1 5:eva 7:gus"}));
  EXPECT_EQ(buttons(kApplies, 2, 4), "000");
  form->removeApply(5);
  EXPECT_EQ(column(kApplies, "Text2"), "fay|gus");
  // Removing one of the two answered players already ends the wait. Player 7 is still ticked, so
  // accept and refuse open again, and the refusal below names only gus.
  EXPECT_EQ(buttons(kApplies, 2, 4), "111");
  heard.calls.clear();
  clickCentre(kApplies + "/Button4");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onAnswerApplies 0 7:gus"}));
  EXPECT_EQ(buttons(kApplies, 2, 4), "000");
  // Reload resets the page.
  heard.calls.clear();
  clickCentre(kApplies + "/Button10");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onRefreshApplies"}));
  EXPECT_EQ(form->applies()->getItemCount(), 0);
  // No answer to the refusal has come, yet select all is open again: the reload ends the wait as
  // well as emptying the rows.
  EXPECT_EQ(buttons(kApplies, 2, 4), "100");
  form->setApplyLocked(true);
  EXPECT_EQ(buttons(kApplies, 2, 4), "000");
  // Clearing the form also lifts the lock set just before.
  form->clear();
  EXPECT_EQ(buttons(kApplies, 2, 4), "100");
  type(kApplies + "/Edit1", "fa");
  EXPECT_EQ(heard.calls.back(), "onSearchApply [fa]");
}

TEST_F(MemberPages, BlackListNumberBoxAndButtons) {
  clickCentre(radio(5));
  const std::string edit = kBlacks + "/Edit1";
  EXPECT_EQ(text(edit), CGuiCtrlBlackManagelist::Hint);
  // The hint goes on a click into the box and comes back on a press on the list.
  heard.calls.clear();
  clickCentre(kBlacks + "/Button1");
  // The hint is no number, so adding while it is shown reports 0.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onAddBlack 0"}));
  clickCentre(edit);
  EXPECT_EQ(text(edit), "");
  const CEGUI::Rectf page = rect(kBlacks);
  // The point lies 4 pixels inside the page's lower right corner.
  click(page.right() - 4, page.bottom() - 4);
  EXPECT_EQ(text(edit), CGuiCtrlBlackManagelist::Hint);
  struct Case {
    std::string typed;
    std::string call;
  };
  // Leading blanks and a sign are accepted and reading stops at the first other character, so "
  // -45x" gives -45, and text without digits gives 0. Both ends of the 32-bit range pass;
  // 2147483648, one above the top, reports nothing. An empty call stands for no report.
  const Case cases[] = {{"123", "onAddBlack 123"},
                        {"  -45x", "onAddBlack -45"},
                        {"+2147483647", "onAddBlack 2147483647"},
                        {"-2147483648", "onAddBlack -2147483648"},
                        {"abc", "onAddBlack 0"},
                        {"2147483648", ""},
                        {"99999999999999999999", ""}};
  for (const Case& c : cases) {
    heard.calls.clear();
    type(edit, c.typed);
    clickCentre(kBlacks + "/Button1");
    EXPECT_EQ(heard.calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call}) << c.typed;
  }
  EXPECT_TRUE(logged("CGuiCtrlBlackManagelist: the number 99999999999999999999 is out of range"));
  // Removing the selected player waits for the answer.
  form->addBlack(black(8, "hal"));
  form->addBlack(black(9, "ivy"));
  tick();
  EXPECT_EQ(buttons(kBlacks, 1, 2), "11");
  // Pressed with no row selected. The page must not start waiting because of it, or the press
  // after selecting row 2 would not be reported.
  clickCentre(kBlacks + "/Button2");
  heard.calls.clear();
  clickCentre(row(kBlacks, 2, "Text1"));
  clickCentre(kBlacks + "/Button2");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onRemoveBlack 9"}));
  // Only the removal waits; adding by number stays open.
  EXPECT_EQ(buttons(kBlacks, 1, 2), "10");
  form->removeBlack(9);
  EXPECT_EQ(buttons(kBlacks, 1, 2), "11");
  clickCentre(row(kBlacks, 1, "Text1"));
  clickCentre(kBlacks + "/Button2");
  EXPECT_EQ(buttons(kBlacks, 1, 2), "10");
  // A refresh ends the wait too, even though player 8 was not removed.
  form->refreshBlacks();
  EXPECT_EQ(buttons(kBlacks, 1, 2), "11");
  form->setBlackLocked(true);
  EXPECT_EQ(buttons(kBlacks, 1, 2), "00");
  form->setBlackLocked(false);
  EXPECT_EQ(buttons(kBlacks, 1, 2), "11");
  form->clear();
  EXPECT_EQ(buttons(kBlacks, 1, 2), "10");
  // The box last held a typed number, so the hint here shows that clear() resets the text.
  EXPECT_EQ(text(edit), CGuiCtrlBlackManagelist::Hint);
}

TEST_F(MemberPages, BlackListLogsEverySetEnabled) {
  // Counts log lines that match in kind and in the whole text, including the full-width colon and
  // the line end.
  const auto count = [this] {
    size_t n = 0;
    for (const testlog::Line& line : lines())
      n += line.kind == 0 && line.text == "<3>gui   ：CGuiCtrlBlackManagelist::setEnabled\n";
    return n;
  };
  const size_t before = count();
  clickCentre(radio(5));
  form->addBlack(black(8, "hal"));
  form->removeBlack(8);
  form->refreshBlacks();
  form->setBlackLocked(true);
  // One line for each of the five steps: opening the page, adding, removing, refreshing and
  // locking. The count is a difference because set-up may have logged the same line already.
  EXPECT_EQ(count(), before + 5);
}

TEST_F(MemberPages, ShareLogIncomeAndCollect) {
  clickCentre(radio(7));
  Gui::_tGuiRoomShareLog log;
  log.index = 1;
  log.value = 10;
  log.text = "礼物";
  // Entries are keyed by index: the second entry with index 1 overwrites value 10 with 25, and
  // index 2 opens a new row. Plain appending would show "10|25|25".
  form->addShareLog(log);
  log.value = 25;
  log.text = "鲜花";
  form->addShareLog(log);
  log.index = 2;
  form->addShareLog(log);
  EXPECT_EQ(column(kShare, "Text1"), "25|25");
  EXPECT_EQ(column(kShare, "Text2"), "鲜花|鲜花");
  form->setShareIncome(0);
  EXPECT_EQ(text(kShare + "/Text1"), "0");
  EXPECT_FALSE(enabled(kShare + "/Button1"));
  form->setShareIncome(-3);
  // The button depends on the income being other than zero, not on its being positive, so -3 opens
  // it.
  EXPECT_TRUE(enabled(kShare + "/Button1"));
  form->setShareIncome(40);
  EXPECT_EQ(text(kShare + "/Text1"), "40");
  heard.calls.clear();
  clickCentre(kShare + "/Button1");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onCollectShare"}));
  // Collecting closes the button at once, although no new income has been set.
  EXPECT_FALSE(enabled(kShare + "/Button1"));
  clickCentre(radio(1));
  heard.calls.clear();
  clickCentre(radio(7));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"onRequestShareLog"}));
  // Opening the page empties the old entries and asks for the log anew, so entries from before do
  // not pile up.
  EXPECT_EQ(form->share()->getItemCount(), 0);
  form->addShareLog(log);
  form->clearShareLogs();
  EXPECT_EQ(form->share()->getItemCount(), 0);
  form->setShareButtonEnabled(true);
  EXPECT_TRUE(enabled(kShare + "/Button1"));
}

TEST_F(MemberPages, PlayersWithoutRowsAndTheSaveButton) {
  clickCentre(radio(2));
  threeMembers();
  form->addApply(apply(5, "eve"));
  form->addBlack(black(8, "hal"));
  tick();
  Gui::_tGuiPlayerInfo info;
  info.playerId = 99;
  info.nickname = "zed";
  // Id 99 is in none of the lists: the calls must neither add nor drop a row. The members still
  // end up sorted by role, 1002, 1003, 1004, instead of in the order of adding.
  form->updatePlayerInfo(info);
  form->removeMember(99);
  form->removeApply(99);
  form->removeBlack(99);
  tick();
  EXPECT_EQ(column(kMembers, "Text2"), "amy|cid|bob");
  EXPECT_EQ(form->applies()->getItemCount(), 1);
  EXPECT_EQ(form->blacks()->getItemCount(), 1);
  // Every redraw of a page's buttons disables the form's save button.
  const std::vector<std::pair<std::string, std::function<void()>>> redraws = {
      {"setMemberButtonsLocked", [this] { allowAll(); }},
      {"addMember", [this] { form->addMember(member(50, "kit", 1004)); }},
      {"removeMember", [this] { form->removeMember(50); }},
      {"addApply", [this] { form->addApply(apply(6, "fay")); }},
      {"removeApply", [this] { form->removeApply(6); }},
      {"setApplyLocked", [this] { form->setApplyLocked(false); }},
      {"addBlack", [this] { form->addBlack(black(9, "ivy")); }},
      {"removeBlack", [this] { form->removeBlack(9); }},
      {"refreshBlacks", [this] { form->refreshBlacks(); }},
      {"setBlackLocked", [this] { form->setBlackLocked(false); }},
      {"member page", [this] { clickCentre(radio(2)); }},
      {"application page", [this] { clickCentre(radio(3)); }},
      {"black-list page", [this] { clickCentre(radio(5)); }},
  };
  for (const auto& redraw : redraws) {
    // Enabled anew before each step, so that a disabled button can only come from the step just
    // run.
    form->setSaveEnabled(true);
    redraw.second();
    EXPECT_FALSE(enabled(kForm + "/Button1")) << redraw.first;
  }
  // The client's direct switches.
  clickCentre(radio(2));
  // These switches set the buttons directly, one argument for each, and are called after the page
  // is opened because opening it redraws the buttons.
  form->setMemberButtonsEnabled(false, true, false);
  EXPECT_EQ(buttons(kMembers, 2, 4), "010");
  clickCentre(radio(3));
  // Accept opens although no application is ticked: the direct switch does not look at the ticks.
  form->setApplyButtonsEnabled(true, false);
  EXPECT_EQ(buttons(kApplies, 3, 4), "10");
  clickCentre(radio(5));
  form->setBlackButtonsEnabled(false, false);
  EXPECT_EQ(buttons(kBlacks, 2, 3), "00");
}

// Selects a member, ticks an application and sets an income first, so that the buttons have
// something to report; each handler must then cope with a null listener.
TEST_F(MemberPages, WithoutAListenerThePagesReportNothing) {
  form->setListener(nullptr);
  clickCentre(radio(2));
  threeMembers();
  allowAll();
  clickCentre(row(kMembers, 1, "Text1"));
  clickCentre(kMembers + "/Button3");
  clickCentre(kMembers + "/Button1");
  clickCentre(radio(3));
  form->addApply(apply(5, "eve"));
  tick();
  clickCentre(kApplies + "/Button2");
  clickCentre(kApplies + "/Button3");
  clickCentre(radio(5));
  clickCentre(kBlacks + "/Button1");
  clickCentre(radio(7));
  form->setShareIncome(5);
  clickCentre(kShare + "/Button1");
  EXPECT_TRUE(heard.calls.empty());
}

}  // namespace
}  // namespace formstest
