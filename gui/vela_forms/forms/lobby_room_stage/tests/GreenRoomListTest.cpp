// The green-room list window over the staged "FormGreenRoomlistPanel": the all-rooms
// request of show, search and tabs, the create-room button, its page box, entering a
// room, and the rows' state icons beside those of the hundred-room list; the waiting marks
// of the three lobby windows that have them.
#include <gtest/gtest.h>

#include <functional>

#include "RoomWindowsFixture.h"
#include "vela_forms/forms/lobby_room_stage/FormCreateGreenRoom.h"
#include "vela_forms/forms/lobby_room_stage/FormGreenRoomList.h"
#include "vela_forms/forms/lobby_room_stage/FormRoomList.h"

namespace formstest {
namespace {

const std::string kForm = "FormGreenRoomlistPanel";
const std::string kList = "GreenRoomlistCtrl";

// Each test starts with the window shown and in front. What was heard while it opened is moved to
// atCreation, so heard.calls holds only what the test itself causes.
class GreenRoomList : public RoomWindows {
 protected:
  void SetUp() override {
    RoomWindows::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be asked
    // for here before going on.
    if (HasFatalFailure()) return;
    // Registered before the window is made, else the calls at its creation would go unheard.
    m_mgr->registerListener(52, &heard);
    // The getter makes the window; after the comma, madeWindow hands out the object behind it for
    // the cast to the concrete class.
    list = (m_mgr->getGreenRoomList(), dynamic_cast<CGuiFormGreenRoomList*>(m_mgr->madeWindow(GuiWnd::GreenRoomList)));
    ASSERT_NE(list, nullptr);
    list->showWindow();
    inFront(kForm);
    ASSERT_TRUE(visible(kList));
    atCreation = heard.calls;
    heard.calls.clear();
  }
  std::string label() const { return text(kList + "/Text1"); }

  GreenRoomListHeard heard;
  std::vector<std::string> atCreation;
  CGuiFormGreenRoomList* list = nullptr;
};

// The whole list of calls is compared, so a second search or refresh would fail too. Without rooms
// there are no pages, hence 0/0.
TEST_F(GreenRoomList, ShowAsksForAllRoomsOnce) {
  EXPECT_EQ(atCreation, (std::vector<std::string>{"refresh", "search 4 {\"\"}"}));
  EXPECT_TRUE(selected(kForm + "/Radio1"));
  EXPECT_EQ(label(), "0/0");
  EXPECT_TRUE(visible(kList + "/Button5"));
  EXPECT_TRUE(visible(kList + "/Text2"));
}

// An empty box brings a tip and no request. A real keyword is sent, selects the second tab and is
// remembered, so returning to that tab sends it again.
TEST_F(GreenRoomList, SearchShowsTheResultTabWithoutCreating) {
  press(kList + "/Button1");
  EXPECT_TRUE(heard.calls.empty());
  ASSERT_TRUE(tips->isShown());
  EXPECT_EQ(tips->tip().text, "搜索关键字不能为空");
  EXPECT_EQ(tips->tip().anchor, kList);
  EXPECT_FLOAT_EQ(tips->tip().seconds, 4.0f);
  EXPECT_EQ(tips->tip().flags, 256);
  // The hint is no keyword either.
  tips->hide();
  // A click near the list's right edge, away from the edit, brings the placeholder into it.
  const CEGUI::Rectf r = rect(kList);
  click(r.right() - 4, r.top() + 34);
  EXPECT_EQ(text(kList + "/Edit1"), CGuiCtrlRoomList::Placeholder);
  press(kList + "/Button1");
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_TRUE(tips->isShown());

  // Three rows from before the search, to tell a step that keeps the rows from one that clears
  // them.
  for (int id = 1; id <= 3; ++id) list->addRoom(room(id));
  type(kList + "/Edit1", "练歌");
  press(kList + "/Button1");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"search 0 {\"练歌\"}"}));
  EXPECT_TRUE(selected(kForm + "/Radio2"));
  EXPECT_FALSE(visible(kList + "/Button5"));
  EXPECT_FALSE(visible(kList + "/Text2"));
  // The rows stay: the client removes those that miss.
  EXPECT_EQ(list->list()->getItemCount(), 3);
  // The first tab clears the rows and asks for all rooms again.
  press(kForm + "/Radio1");
  EXPECT_EQ(heard.calls.back(), "search 4 {\"\"}");
  EXPECT_EQ(list->list()->getItemCount(), 0);
  EXPECT_TRUE(visible(kList + "/Button5"));
  EXPECT_TRUE(visible(kList + "/Text2"));
  press(kForm + "/Radio2");
  EXPECT_EQ(heard.calls.back(), "search 0 {\"练歌\"}");
}

TEST_F(GreenRoomList, NoResultForgetsTheKeyword) {
  type(kList + "/Edit1", "练歌");
  press(kList + "/Button1");
  tips->hide();
  // None of these three is an empty result for a keyword: the first two carry no keyword, the
  // third has a count of 2. Only a count of 0 with a keyword brings the tip and clears the box.
  list->showSearchResult(0, {});
  list->showSearchResult(0, {""});
  list->showSearchResult(2, {"x"});
  EXPECT_FALSE(tips->isShown());
  list->showSearchResult(0, {"x"});
  ASSERT_TRUE(tips->isShown());
  EXPECT_EQ(tips->tip().text, "没有搜索到该关键字的房间");
  EXPECT_EQ(text(kList + "/Edit1"), "");
  EXPECT_EQ(list->searchText(), "");
  heard.calls.clear();
  press(kForm + "/Radio2");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"search 0 {\"\"}"}));
}

TEST_F(GreenRoomList, CreateButtonEnterAndPaging) {
  press(kList + "/Button5");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"create"}));
  // 13 rooms on pages of 12 give 12 and 1: page 2 holds room 13 in its first row. Its second row
  // is empty, so a double click there enters nothing.
  for (int id = 1; id <= 13; ++id) list->addRoom(room(id));
  EXPECT_EQ(label(), "1/2");
  press(kList + "/Button3");
  EXPECT_EQ(label(), "2/2");
  doubleClick(kList + "/Item1");
  EXPECT_EQ(heard.calls.back(), "enter 13");
  fireDoubleClick(kList + "/Item2");
  EXPECT_EQ(heard.calls.back(), "enter 13");
  EXPECT_EQ(list->list()->getSelectedItem(), nullptr);
  // After a removal the page count and label follow.
  list->removeRoom(13);
  // 12 rooms fill one page, so the current page 2 falls back to 1 and the first row shows room 1.
  EXPECT_EQ(label(), "1/1");
  EXPECT_EQ(text(kList + "/Item1/Text2"), "ID:1");
  list->disableAll();
  for (const char* part : {"/Radio1", "/Radio2"}) EXPECT_FALSE(enabled(kForm + part)) << part;
  for (const char* part : {"/Item1", "/Item12", "/Edit1", "/Edit2", "/Button1", "/Button4", "/Button5"})
    EXPECT_FALSE(enabled(kList + part)) << part;
  list->enableAll();
  EXPECT_TRUE(enabled(kList + "/Button5"));
  list->setButtonEnabled(5, false);
  EXPECT_FALSE(enabled(kList + "/Button5"));
  EXPECT_TRUE(enabled(kList + "/Button4"));
}

TEST_F(GreenRoomList, PageBoxKeepsALoneZero) {
  // The cases run in order on one box: x and the five digits of 10000 are refused and bring back
  // 007, the text kept last, while the empty text is kept.
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"0", "0"}, {"007", "007"}, {"x", "007"}, {"10000", "007"}, {"", ""}};
  for (const auto& c : cases) {
    type(kList + "/Edit2", c.typed);
    EXPECT_EQ(text(kList + "/Edit2"), c.shown) << c.typed;
  }
  // 30 rooms make 3 pages of 12, 12 and 6. The typed 0 is accepted as text but is no page, so
  // Button4 leaves the list on page 2.
  for (int id = 1; id <= 30; ++id) list->addRoom(room(id));
  press(kList + "/Button3");
  type(kList + "/Edit2", "0");
  press(kList + "/Button4");
  EXPECT_EQ(label(), "2/3");
}

// The state icons of one room record in both lists: the hundred-room list shows the
// closed icon alone, the green one each icon for itself; a blocked entry shows none.
TEST_F(GreenRoomList, StateIconsOfBothLists) {
  auto* hundred = dynamic_cast<CGuiFormRoomList*>(m_mgr->getRoomList());
  ASSERT_NE(hundred, nullptr);
  const std::string pw = "Skin2/ImageRoomStatePassword", close = "Skin2/ImageRoomStateClose",
                    vip = "Skin2/ImageRoomStateVIP";
  const struct {
    const char* what;
    bool password, closed, members, blockedA, blockedB;
    std::vector<std::string> hundredIcons, greenIcons;
    bool disabled;
  } cases[] = {
      {"password", true, false, false, false, false, {pw, "", ""}, {pw, "", ""}, false},
      {"members only", false, false, true, false, false, {"", "", vip}, {"", "", vip}, false},
      {"closed with password", true, true, false, false, false, {"", close, ""}, {pw, close, ""}, false},
      {"closed, password, members", true, true, true, false, false, {"", close, ""}, {pw, close, vip}, false},
      {"blocked A", true, true, true, true, false, {"", "", ""}, {"", "", ""}, true},
      {"blocked B", true, false, false, false, true, {"", "", ""}, {"", "", ""}, true},
      {"plain", false, false, false, false, false, {"", "", ""}, {"", "", ""}, false},
  };
  // Each case adds room 1 again, which updates its row instead of adding one, so an icon left over
  // from the case before would fail the next; the count of 1 at the end confirms the single row.
  for (const auto& c : cases) {
    Gui::_tGuiRoomInfo info = room(1);
    info.roomImage = "set:Skin2 image:ImageMan";
    info.hasPassword = c.password;
    info.closed = c.closed;
    info.membersOnly = c.members;
    info.entryBlockedA = c.blockedA;
    info.entryBlockedB = c.blockedB;
    hundred->addRoom(info);
    list->addRoom(info);
    for (int n = 0; n < 3; ++n) {
      // Image2 to Image4 are the password, closed and members icons; n = 0 reads Image2.
      EXPECT_EQ(image("HundredRoomlistCtrl/Item1/Image" + std::to_string(n + 2)), c.hundredIcons[n]) << c.what << n;
      EXPECT_EQ(image(kList + "/Item1/Image" + std::to_string(n + 2)), c.greenIcons[n]) << c.what << n;
    }
    EXPECT_EQ(image("HundredRoomlistCtrl/Item1/Image1"), "Skin2/ImageMan") << c.what;
    EXPECT_EQ(image(kList + "/Item1/Image1"), "") << c.what;
    EXPECT_EQ(cegui("HundredRoomlistCtrl/Item1/Button1")->isDisabled(), c.disabled) << c.what;
    EXPECT_EQ(cegui(kList + "/Item1/Button1")->isDisabled(), c.disabled) << c.what;
  }
  EXPECT_EQ(hundred->list()->getItemCount(), 1);
}

// setBusy(true) turns the eight images on each tick longer than 0.2 s; false hides them at
// once and for good.
TEST_F(GreenRoomList, WaitingMarksOfTheThreeLobbyWindows) {
  auto* hundred = dynamic_cast<CGuiFormRoomList*>(m_mgr->getRoomList());
  auto* create = dynamic_cast<CGuiFormCreateGreenRoom*>(m_mgr->getCreateGreenRoom());
  ASSERT_TRUE(hundred && create);
  const struct {
    const char* images;
    std::function<void(bool)> setBusy;
  } windows[] = {
      {"HundredRoomlistCtrl", [&](bool on) { hundred->setBusy(on); }},
      {"GreenRoomlistCtrl/Button5", [&](bool on) { list->setBusy(on); }},
      {"FormCreateGreenRoomPanel/ButtonOK", [&](bool on) { create->setBusy(on); }},
  };
  // Counts the visible images out of eight; CEGUI writes a true bool property as lower-case
  // "true".
  auto shown = [](const std::string& images) {
    int count = 0;
    for (int n = 1; n <= 8; ++n) {
      CEGUI::Window* image = cegui(images + "/Image" + std::to_string(n));
      EXPECT_NE(image, nullptr) << images << n;
      if (image && image->getProperty("Visible") == "true") ++count;
    }
    return count;
  };
  for (const auto& w : windows) {
    w.setBusy(true);
    std::vector<int> counts;
    // The marks' phase begins hidden, so the turns give 0, 8, 0, 8. Four turns bring it back to
    // hidden, which the second round below relies on, as setBusy does not reset the phase.
    for (int i = 0; i < 4; ++i) {
      tick(1, 0.25f);
      counts.push_back(shown(w.images));
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 8, 0, 8})) << w.images;
    w.setBusy(false);
    EXPECT_EQ(shown(w.images), 0) << w.images;
    tick(3, 0.25f);
    EXPECT_EQ(shown(w.images), 0) << w.images;
    // A tick of exactly 0.2 s is not over it: every second one turns them.
    w.setBusy(true);
    counts.clear();
    // The time reaches 0.4 on the second tick, which turns to hidden, and again on the fourth,
    // which turns to visible: 0, 0, 0, 8.
    for (int i = 0; i < 4; ++i) {
      tick(1, 0.2f);
      counts.push_back(shown(w.images));
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 8})) << w.images;
    w.setBusy(false);
  }
}

}  // namespace
}  // namespace formstest
