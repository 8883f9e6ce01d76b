// The friend window, the friend bar and the friend request box, made by the window manager
// over the staged layouts and the staged "Skin2": friend and black-list rows, their order,
// locations and tooltips, the reports of rows, buttons and boxes, the search and number
// boxes, the request box and the toggles of the friend window.
#include <gtest/gtest.h>

#include "vela_forms/forms/social_shop/FormAddFriendMsg.h"
#include "vela_forms/forms/social_shop/FormFriendList.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"

namespace formstest {
namespace {

// Slashes lead from a window to its child, and the test helpers take such paths. Row n of a list
// is its child "Item" plus n, counted from 1.
const std::string kPanel = "FormFriendPanel", kFriends = "FriendListCtrl", kBlacks = "BlackListCtrl";
const std::string kBar = "FormFriendMenuPanel/Button1", kRequest = "FormAddFriendMsgPanel";
// Both lists have a child called Edit1, so the list in front decides which box is meant: search
// under the friends, number under the black list.
const std::string kSearch = kFriends + "/Edit1", kNumber = kBlacks + "/Edit1";

using Texts = std::vector<std::string>;

// A callback becomes one log line, its name and then its arguments, so a single comparison checks
// which reports came, in what order and with what values. An empty text still leaves the space
// after the name, hence expected strings such as "search ".
struct FriendReports : IGuiFriendList::IListener, CallLog {
  void onFriendMenu(int id) override { add("friendMenu " + std::to_string(id)); }
  void onBlackMenu(int id) override { add("blackMenu " + std::to_string(id)); }
  void onFriendRowButton(int lobby, int room) override {
    add("rowButton " + std::to_string(lobby) + " " + std::to_string(room));
  }
  void onBlackTextButton(int id) override { add("blackText " + std::to_string(id)); }
  void onSearch(std::string text) override { add("search " + text); }
  void onAddBlack(std::string text) override { add("addBlack " + text); }
  void onChatTo(int id) override { add("chatTo " + std::to_string(id)); }
  void onShow() override { add("show"); }
  void onHide() override { add("hide"); }
};

// Button clicks leave no trace here, so the last entry of the log is the player most recently
// asked for.
struct CardAsked : IGuiToolTip::IListener, CallLog {
  void onShowPlayer(int id) override { add("player " + std::to_string(id)); }
  void onClickedBtn1() override {}
  void onClickedBtn2() override {}
};

// The answer comes first and the requester second: "2 5" is answer 2 to player 5.
struct Answers : IGuiAddFriendMsg::IListener, CallLog {
  void onAnswer(int answer, int requester) override { add(std::to_string(answer) + " " + std::to_string(requester)); }
};

// With the defaults the friend is offline: lobby and room are both -1 and the place names are
// empty.
Gui::_tGuiFriendInfo friendOf(int id, const std::string& name, int lobby = -1, const std::string& lobbyName = "",
                              const std::string& roomName = "") {
  Gui::_tGuiFriendInfo info;
  info.id = id;
  info.name = name;
  info.lobby = lobby;
  // The room follows from the lobby, so that the two numbers differ in a report: lobby 2 gives
  // room 20, and the row button is then expected to log "rowButton 2 20". A lobby below 1 gives
  // -1.
  info.room = lobby >= 1 ? lobby * 10 : -1;
  info.lobbyName = lobbyName;
  info.roomName = roomName;
  return info;
}

Gui::_tGuiBlackInfo blackOf(int id, const std::string& name) {
  Gui::_tGuiBlackInfo info;
  info.id = id;
  info.name = name;
  return info;
}

// The two listeners are registered for every test, while the friend list pointer is null until
// open() or openInRoom() has run. A test that touches the list has to call one of them first.
class Friends : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    // A fatal assertion in the base SetUp leaves just that function, so the failure has to be
    // checked for here before going on. ASSERT_NO_FATAL_FAILURE does the same around the helpers
    // below.
    if (HasFatalFailure()) return;
    // Every press a single one, however soon it follows the last.
    context().setMouseButtonMultiClickTimeout(1e-7f);
    create();
    ASSERT_NO_FATAL_FAILURE(useStagedSkin());
    m_mgr->registerListener(GuiWnd::FriendList, &reports);
    m_mgr->registerListener(GuiWnd::AddFriendMsg, &answers);
  }
  // The room frame with its friend bar, and the friend window shown.
  void openInRoom() {
    // The frame is switched before open(), so the list is fetched, and the log emptied, with the
    // room frame already in place.
    m_mgr->switchFrame("FrameRoom");
    open();
    list->setVisible(true);
    ASSERT_TRUE(visible(kPanel));
  }
  // It returns nothing because ASSERT_NE needs a void function. Emptying the log drops whatever
  // was reported while frames were made or switched, so tests can compare the whole log
  // afterwards.
  void open() {
    list = dynamic_cast<CGuiFormFriendList*>(m_mgr->getFriendList());
    ASSERT_NE(list, nullptr);
    reports.calls.clear();
  }
  // The number is that of the row window, not of the entry: once the list is scrolled, Item1 shows
  // a later entry.
  static std::string row(const std::string& listName, int n, const std::string& child) {
    return text(listName + "/Item" + std::to_string(n) + "/" + child);
  }
  // Text1 of the rows the list shows.
  static Texts rows(const std::string& listName) {
    Texts shown;
    // Reading stops at the first missing or hidden row window, and at six at the latest. A longer
    // list therefore yields no more than its first six row windows.
    for (int n = 1; n <= 6; ++n) {
      CEGUI::Window* w = cegui(listName + "/Item" + std::to_string(n));
      if (!w || !w->isVisible()) break;
      shown.push_back(row(listName, n, "Text1"));
    }
    return shown;
  }
  // The whole text is replaced in one step, without key presses: "cd" after "ab" leaves "cd", and
  // one change is reported instead of one per letter.
  void type(const std::string& edit, const std::string& gbk) {
    cegui(edit)->setText(Ci::CUtility::mbc2CeguiString(gbk));
  }
  // The pointer goes to the corner of the screen first, so that it enters the target anew even if
  // it was already resting there. Two pixels inside the edge is enough to hit the window itself.
  void hover(const std::string& name) {
    const CEGUI::Rectf r = rect(name);
    context().injectMousePosition(1, 1);
    context().injectMousePosition(r.left() + 2, r.top() + 2);
  }
  void rightPress(const std::string& name) {
    const CEGUI::Rectf r = rect(name);
    context().injectMousePosition(r.left() + 2, r.top() + 2);
    context().injectMouseButtonDown(CEGUI::RightButton);
    context().injectMouseButtonUp(CEGUI::RightButton);
  }
  // A left click near the top-left corner, clear of the row's buttons.
  void rowClick(const std::string& name) {
    const CEGUI::Rectf r = rect(name);
    click(r.left() + 10, r.top() + 10);
  }
  // The text of the mail composer's picker item of the player.
  static std::string mailReceiver(int id) {
    auto* picker = dynamic_cast<CEGUI::Listbox*>(cegui("EMailWriteCtrl/Listbox1"));
    for (size_t i = 0; picker && i < picker->getItemCount(); ++i) {
      CEGUI::ListboxItem* item = picker->getListboxItemFromIndex(i);
      if (static_cast<int>(item->getID()) == id) return Ci::CUtility::CeguiString2mbc(item->getText());
    }
    return "<none>";
  }
  // The image tells the state of the search box: the clear image while a search text stands in it,
  // the search image when it is empty or holds the hint.
  std::string buttonImage() const { return cegui(kFriends + "/Button1")->getProperty("NormalImage").c_str(); }
  // The last entry of the item sending dialog's friend list.
  static std::string lastItemDialogFriend() {
    auto* friends = dynamic_cast<CEGUI::Listbox*>(cegui("FormItemSendDialog/Listbox1"));
    if (!friends || friends->getItemCount() == 0) return "<none>";
    return Ci::CUtility::CeguiString2mbc(friends->getListboxItemFromIndex(friends->getItemCount() - 1)->getText());
  }
  template <class C>
  C* stand(GuiWindowId id) const {
    return dynamic_cast<C*>(m_mgr->window(id));
  }

  FriendReports reports;
  Answers answers;
  // Borrowed from the manager and never deleted here.
  CGuiFormFriendList* list = nullptr;
};

// With a Chinese character counted as two, a name of eight or more is cut to the whole characters
// that fit in eight and gets dots. "abcdefgh" gets them though nothing is lost, "abcdefg" stays as
// it is, and "a一二三四" keeps seven, since the next character would end at nine.
TEST_F(Friends, RowsShowShortNamesAndOtherWindowsGetTheFullOne) {
  ASSERT_NO_FATAL_FAILURE(openInRoom());
  const struct {
    std::string name, shown;
  } cases[] = {
      {"abcdefgh", "abcdefgh..."},   {"abcdefg", "abcdefg"},      {"abcdefghijk", "abcdefgh..."},
      {"一二三四五", "一二三四..."}, {"a一二三四", "a一二三..."}, {"一二三四", "一二三四..."},
  };
  int id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list->clearAll();
    // A fresh id per case, from 101 on, keeps the mail lookup from finding the receiver of an
    // earlier case.
    list->addFriend(friendOf(++id, c.name));
    EXPECT_EQ(row(kFriends, 1, "Text1"), c.shown + "(" + std::to_string(id) + ")");
    EXPECT_EQ(row(kFriends, 1, "Text2"), c.shown);
    EXPECT_EQ(lastItemDialogFriend(), c.name + "(" + std::to_string(id) + ")");
    // The mail window, made at its first show, has the receivers given before it.
    ASSERT_NE(m_mgr->madeWindow(GuiWnd::Email), nullptr);
    EXPECT_EQ(mailReceiver(id), c.name + "(" + std::to_string(id) + ")");
    list->addBlack(blackOf(id, c.name));
    EXPECT_EQ(row(kBlacks, 1, "Text1"), c.shown + "(" + std::to_string(id) + ")");
  }
}

TEST_F(Friends, OnlineFriendsRiseOfflineOnesStayOrJoinTheEnd) {
  ASSERT_NO_FATAL_FAILURE(openInRoom());
  list->addFriend(friendOf(1, "A", 1, "L", "R"));
  list->addFriend(friendOf(2, "B", 2, "L", "R"));
  list->addFriend(friendOf(3, "C", 3, "L", "R"));
  // An online friend goes to the top, so three additions read back in reverse.
  EXPECT_EQ(rows(kFriends), (Texts{"C(3)", "B(2)", "A(1)"}));
  // Adding a known id again moves its row instead of making a second one: A rises from third place
  // to first.
  list->addFriend(friendOf(1, "A", 1, "L", "R"));
  EXPECT_EQ(rows(kFriends), (Texts{"A(1)", "C(3)", "B(2)"}));
  // A known friend who goes offline keeps the second place, and just the button text changes. D
  // below is new and offline, so it joins the end.
  list->addFriend(friendOf(3, "C"));
  EXPECT_EQ(rows(kFriends), (Texts{"A(1)", "C(3)", "B(2)"}));
  EXPECT_EQ(row(kFriends, 2, "Button1"), "离线");
  list->addFriend(friendOf(4, "D"));
  EXPECT_EQ(rows(kFriends), (Texts{"A(1)", "C(3)", "B(2)", "D(4)"}));
  list->deleteFriend(3);
  EXPECT_EQ(rows(kFriends), (Texts{"A(1)", "B(2)", "D(4)"}));
}

TEST_F(Friends, TheLocationIsCutAndItsWholeTextIsTheButtonsTooltip) {
  ASSERT_NO_FATAL_FAILURE(openInRoom());
  // The offline friend is added first, and the two online ones then rise above it: the rows are 3,
  // 1, 2.
  list->addFriend(friendOf(2, "off"));
  list->addFriend(friendOf(1, "on", 1, "abcdefghij", "大厅一号房间"));
  list->addFriend(friendOf(3, "up", 2, "L", "R"));
  // Lobby and room are cut separately, each to six with a Chinese character counted as two, and
  // joined by a space. The uncut text is kept in Button2.
  EXPECT_EQ(row(kFriends, 2, "Button1"), "abcdef... 大厅一...");
  EXPECT_EQ(row(kFriends, 2, "Button2"), "abcdefghij 大厅一号房间");
  CardAsked card;
  m_mgr->registerListener(GuiWnd::ToolTip, &card);
  const struct {
    int firstVisible, row;
    const char* tooltip;  // of the row's location button
    const char* card;
  } cases[] = {
      {0, 1, "L R", "player 3"},
      {0, 2, "abcdefghij 大厅一号房间", "player 1"},
      // An offline friend's location gets no tooltip; the card is asked all the same.
      {0, 3, "", "player 2"},
      // Scrolled by one: the first row window shows the second friend.
      {1, 1, "abcdefghij 大厅一号房间", "player 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.firstVisible) + "/" + std::to_string(c.row));
    // Scrolling counts from 0 and row windows from 1, so first visible 1 with row 1 means the
    // second friend.
    list->friends()->setFirstVisible(static_cast<float>(c.firstVisible));
    const std::string name = kFriends + "/Item" + std::to_string(c.row);
    hover(name);
    EXPECT_EQ(Ci::CUtility::CeguiString2mbc(cegui(name + "/Button1")->getTooltipText()), c.tooltip);
    // The log is not emptied between cases, so the newest entry is the one to compare.
    EXPECT_EQ(card.calls.back(), c.card);
  }
}

TEST_F(Friends, CountBlackCheckAndClearing) {
  // Without the friend bar the count goes nowhere.
  m_mgr->switchFrame("FrameLobby");
  ASSERT_NO_FATAL_FAILURE(open());
  list->setFriendCount(3, 10);
  EXPECT_EQ(cegui(kBar), nullptr);
  m_mgr->switchFrame("FrameRoom");
  ASSERT_NO_FATAL_FAILURE(open());
  // The count is given again now that the bar exists; whether the earlier one was remembered is
  // not tested.
  list->setFriendCount(3, 10);
  EXPECT_EQ(text(kBar), "好友列表【3/10】");
  list->addBlack(blackOf(7, "x"));
  list->addBlack(blackOf(8, "y"));
  // Adding id 7 again overwrites its name in place: the count stays at two and the first row turns
  // from x to z.
  list->addBlack(blackOf(7, "z"));
  EXPECT_TRUE(list->isBlack(7));
  EXPECT_FALSE(list->isBlack(9));
  EXPECT_EQ(list->blacks()->getItemCount(), 2);
  EXPECT_EQ(row(kBlacks, 1, "Text1"), "z(7)");
  list->addFriend(friendOf(1, "A"));
  list->clearAll();
  EXPECT_EQ(list->friends()->getItemCount(), 0);
  EXPECT_EQ(list->blacks()->getItemCount(), 0);
}

TEST_F(Friends, RowsAndButtonsReportToTheListener) {
  ASSERT_NO_FATAL_FAILURE(openInRoom());
  list->addFriend(friendOf(1, "A", 2, "L", "R"));
  list->addBlack(blackOf(7, "x"));
  list->addBlack(blackOf(8, "y"));
  const struct {
    const char* what;
    int sheet;
    std::function<void()> act;
    const char* report;  // null: nothing
  } cases[] = {
      {"friend row left", 0, [&] { rowClick(kFriends + "/Item1"); }, "chatTo 1"},
      {"friend row right", 0, [&] { rightPress(kFriends + "/Item1"); }, "friendMenu 1"},
      {"friend row button", 0, [&] { clickCentre(kFriends + "/Item1/Button1"); }, "rowButton 2 20"},
      {"black row right", 1, [&] { rightPress(kBlacks + "/Item2"); }, "blackMenu 8"},
      {"black row left", 1, [&] { rowClick(kBlacks + "/Item1"); }, nullptr},
      {"black add empty", 1, [&] { clickCentre(kBlacks + "/Button1"); }, "addBlack "},
      {"black add number", 1,
       [&] {
         // The number stays in the box after the click, so the case with the empty box has to run
         // before this one.
         type(kNumber, "123");
         clickCentre(kBlacks + "/Button1");
       },
       "addBlack 123"},
      {"black text button", 1, [&] { clickCentre(kBlacks + "/TextButton2"); }, "blackText 8"},
      {"black text button past the list", 1, [&] { clickCentre(kBlacks + "/TextButton3"); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clicks go by screen position, so the sheet with the target must be in front. The log is
    // emptied after the change of sheet, leaving just what the act itself reports.
    list->sheets()->selectSheet(c.sheet);
    reports.calls.clear();
    c.act();
    if (c.report)
      EXPECT_EQ(reports.calls, Texts{c.report});
    else
      EXPECT_TRUE(reports.calls.empty());
  }
  EXPECT_EQ(list->friends()->getSelected(), 0);
  EXPECT_EQ(list->blacks()->getSelected(), 0);
}

TEST_F(Friends, TheSearchBoxReportsEveryTextButTheHint) {
  ASSERT_NO_FATAL_FAILURE(openInRoom());
  type(kSearch, "ab");
  EXPECT_EQ(reports.calls, Texts{"search ab"});
  EXPECT_EQ(buttonImage(), "Skin2/BtnClearNormal");
  type(kSearch, "请输入好友昵称或号码");
  // The hint counts as no search: the log is unchanged and the button goes back to the search
  // image, although the box is not empty.
  EXPECT_EQ(reports.calls, Texts{"search ab"});
  EXPECT_EQ(buttonImage(), "Skin2/BtnSearchNormal");
  type(kSearch, "cd");
  key(kSearch, CEGUI::Key::Return);
  // "cd" stands twice, once for the change of text and once for Return, which reports the current
  // text again.
  EXPECT_EQ(reports.calls, (Texts{"search ab", "search cd", "search cd"}));
  // The button empties the box and gives it the focus.
  clickCentre(kFriends + "/Button1");
  EXPECT_EQ(reports.calls.back(), "search ");
  EXPECT_EQ(text(kSearch), "");
  EXPECT_TRUE(cegui(kSearch)->isActive());
  EXPECT_EQ(buttonImage(), "Skin2/BtnSearchNormal");
  // Leaving the empty box brings the hint back; a click on the hint empties it.
  reports.calls.clear();
  cegui(kSearch)->deactivate();
  EXPECT_EQ(text(kSearch), "请输入好友昵称或号码");
  EXPECT_TRUE(reports.calls.empty());
  clickCentre(kSearch);
  EXPECT_EQ(text(kSearch), "");
  EXPECT_EQ(reports.calls, Texts{"search "});
}

TEST_F(Friends, TheNumberBoxTakesUpToSixteenDigits) {
  ASSERT_NO_FATAL_FAILURE(openInRoom());
  const struct {
    std::string typed, kept;
  } cases[] = {
      {"12", "12"}, {"12a", "12"}, {"1234567890123456", "1234567890123456"}, {"12345678901234567", "1234567890123456"},
      {"", ""},     {"-1", ""},
  };
  // The cases share one box that is not emptied in between. Each refused text here is expected to
  // leave both its own leading digits and what the case before left, as "12a" does after "12", so
  // the table does not tell the two rules apart. Mind this when adding or reordering cases.
  for (const auto& c : cases) {
    type(kNumber, c.typed);
    EXPECT_EQ(text(kNumber), c.kept) << c.typed;
  }
}

TEST_F(Friends, TheRequestBoxAnswersWithItsFirstThreeButtons) {
  auto* box = dynamic_cast<CGuiFormAddFriendMsg*>(m_mgr->getAddFriendMsg());
  ASSERT_NE(box, nullptr);
  // Button n answers n - 1 together with the requester given to show(), so Button3 logs "2 5". The
  // close button hides the box without an answer.
  const struct {
    const char* button;
    const char* answer;  // null: none
  } cases[] = {{"/Button1", "0 5"}, {"/Button2", "1 5"}, {"/Button3", "2 5"}, {"/ButtonClose", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    answers.calls.clear();
    box->show(5, "小明", "加个好友吧");
    EXPECT_EQ(text(kRequest + "/Text1"), "小明(5)");
    EXPECT_EQ(text(kRequest + "/Text2"), "加个好友吧");
    EXPECT_EQ(modalWindow(), cegui(kRequest));
    clickCentre(kRequest + c.button);
    EXPECT_FALSE(visible(kRequest));
    // Another window may be modal by now, so the check is merely that the request box no longer
    // is.
    EXPECT_NE(modalWindow(), cegui(kRequest));
    if (c.answer)
      EXPECT_EQ(answers.calls, Texts{c.answer});
    else
      EXPECT_TRUE(answers.calls.empty());
  }
}

TEST_F(Friends, TheBarAndTheWindowToggleTheFriendWindow) {
  ASSERT_NO_FATAL_FAILURE(openInRoom());
  list->setVisible(false);
  EXPECT_FALSE(list->isVisible());
  clickCentre(kBar);
  EXPECT_TRUE(list->isVisible());
  EXPECT_TRUE(cegui(kPanel)->isAlwaysOnTop());
  clickCentre(kBar);
  EXPECT_FALSE(list->isVisible());
  // The window is opened once more so that its own button is there to be clicked, the second way
  // to close it.
  clickCentre(kBar);
  clickCentre(kPanel + "/Button1");
  EXPECT_FALSE(list->isVisible());
  list->notifyShown();
  list->notifyHidden();
  // The log has been filling since openInRoom(), so the exact match also shows that setVisible()
  // and the clicks above report neither show nor hide; just the two notify calls do.
  EXPECT_EQ(reports.calls, (Texts{"show", "hide"}));
}

}  // namespace
}  // namespace formstest
