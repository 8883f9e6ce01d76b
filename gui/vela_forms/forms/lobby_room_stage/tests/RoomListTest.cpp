// The room list window over the staged "FormRoomlistPanel": group tabs and what each
// rebuild lists, rows and paging, the page box, entering a room, the keyword search with
// its placeholder and tips, the waiting marks and the enabling of its parts.
#include <gtest/gtest.h>

#include <functional>

#include "RoomWindowsFixture.h"
#include "vela_forms/forms/lobby_room_stage/FormRoomList.h"

namespace formstest {
namespace {

// The tests fill the room list through its client calls, drive it with clicks and typing, and
// compare the windows and the recorded listener calls. SetUp sets the calls made during creation
// aside, so a test starts with an empty record. In a recorded search, 2 goes with a group's
// entries and 0 with keywords; the braces hold the words, and the last number is the size of the
// group map handed over. Row windows are reused from page to page, so "Item1" shows another room
// after paging.
const std::string kForm = "FormRoomlistPanel";
const std::string kList = "HundredRoomlistCtrl";

// The number is that of the row window on the page, from 1, and not the room id: on page 2, row 1
// belongs to the thirteenth room.
std::string row(int n, const std::string& child) { return kList + "/Item" + std::to_string(n) + "/" + child; }
std::string radio(int n) { return kForm + "/Radio" + std::to_string(n); }

class RoomList : public RoomWindows {
 protected:
  void SetUp() override {
    RoomWindows::SetUp();
    if (HasFatalFailure()) return;
    // Registered before the window is fetched, because the "refresh" kept in atCreation is
    // reported while the window is being made or first shown.
    m_mgr->registerListener(8, &heard);
    list = dynamic_cast<CGuiFormRoomList*>(m_mgr->getRoomList());
    ASSERT_NE(list, nullptr);
    list->showWindow();
    inFront(kForm);
    ASSERT_TRUE(visible(kList));
    atCreation = heard.calls;
    heard.calls.clear();
  }
  void addRooms(int from, int to) {
    for (int id = from; id <= to; ++id) list->addRoom(room(id));
  }
  std::string label() const { return text(kList + "/Text1"); }

  RoomListHeard heard;
  std::vector<std::string> atCreation;
  CGuiFormRoomList* list = nullptr;
};

TEST_F(RoomList, CreationAsksForTheRoomsAndShowsTheEmptyFirstTab) {
  EXPECT_EQ(atCreation, (std::vector<std::string>{"refresh"}));
  EXPECT_EQ(label(), "0/0");
  EXPECT_TRUE(selected(radio(1)));
  EXPECT_EQ(list->selectedTab(), 1);
  // Leaving the lobby tells the listener before the window goes.
  m_mgr->switchFrame("FrameAvatar");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"close"}));
}

TEST_F(RoomList, GroupTabsInIdOrderThenTheSearchTab) {
  // Added out of order so that the sorting by id shows. The first group after each add is 7, then
  // 3, then 3 again, which gives the three searches recorded below.
  list->addGroup(7, "七组", true, {71, 72});
  list->addGroup(3, "三组", true, {31, 32});
  list->addGroup(5, "五组", true, {51});
  const char* const captions[] = {"三组", "五组", "七组", "搜索结果"};
  for (int n = 1; n <= 4; ++n) {
    EXPECT_TRUE(visible(radio(n))) << n;
    EXPECT_EQ(text(radio(n)), captions[n - 1]) << n;
  }
  EXPECT_FALSE(visible(radio(5)));
  EXPECT_FALSE(visible(radio(6)));
  // Every rebuild lists the first group once, with an empty group map.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"search 2 {\"71\",\"72\"} 0", "search 2 {\"31\",\"32\"} 0",
                                                   "search 2 {\"31\",\"32\"} 0"}));
  EXPECT_TRUE(selected(radio(1)));
  // A group not enabled adds nothing but lists the first group again.
  heard.calls.clear();
  // Id 1 would sort before 3, so an accepted group would take over the first tab.
  list->addGroup(1, "一组", false, {11});
  EXPECT_EQ(list->groups().size(), 3u);
  EXPECT_EQ(text(radio(1)), "三组");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"search 2 {\"31\",\"32\"} 0"}));
  // An existing id is kept by addGroup and overwritten by updateGroup.
  list->addGroup(3, "别名", true, {39});
  EXPECT_EQ(text(radio(1)), "三组");
  list->updateGroup(3, "新三组", true, {33});
  EXPECT_EQ(text(radio(1)), "新三组");
  EXPECT_EQ(heard.calls.back(), "search 2 {\"33\"} 0");
  // Removing by the id's text; a text that is no id changes nothing.
  heard.calls.clear();
  list->removeGroup("x3");
  list->removeGroup("4");
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_TRUE(logged("x3"));
  // With 3 gone, 5 and 7 move up, the search tab falls to the third radio, and the new first group
  // is listed.
  list->removeGroup("3");
  EXPECT_EQ(text(radio(1)), "五组");
  EXPECT_EQ(text(radio(3)), "搜索结果");
  EXPECT_FALSE(visible(radio(4)));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"search 2 {\"51\"} 0"}));
}

TEST_F(RoomList, WithoutGroupsTheFirstTabWaitsAndNothingIsAsked) {
  list->addGroup(1, "一组", false, {11});
  EXPECT_EQ(text(radio(1)), "房间加载中");
  EXPECT_EQ(text(radio(2)), "搜索结果");
  EXPECT_TRUE(heard.calls.empty());
  // The second tab is the search tab then.
  press(radio(2));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"search 0 {} 0"}));
}

TEST_F(RoomList, TabClicksListTheirGroupOrTheLastSearch) {
  list->addGroup(3, "三组", true, {31});
  list->addGroup(5, "五组", true, {51, 52});
  addRooms(1, 13);
  heard.calls.clear();
  press(radio(2));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"search 2 {\"51\",\"52\"} 0"}));
  // The rows are the client's to fill again.
  EXPECT_EQ(list->list()->getItemCount(), 0);
  EXPECT_EQ(label(), "0/0");
  EXPECT_EQ(list->selectedTab(), 1);
  type(kList + "/Edit1", "歌");
  press(kList + "/Button1");
  // The search tab comes after the two groups, hence tab 2 when counted from 0, and both groups
  // are passed in the map.
  EXPECT_EQ(heard.calls.back(), "search 0 {\"歌\"} 2");
  EXPECT_EQ(list->selectedTab(), 2);
  EXPECT_TRUE(selected(radio(3)));
  press(radio(1));
  press(radio(3));
  EXPECT_EQ(heard.calls.back(), "search 0 {\"歌\"} 2");
  // show selects the first tab and asks for nothing.
  heard.calls.clear();
  list->show();
  EXPECT_TRUE(selected(radio(1)));
  EXPECT_EQ(list->selectedTab(), 2);
  EXPECT_TRUE(heard.calls.empty());
}

TEST_F(RoomList, RowsAndPaging) {
  // One action and the state expected after it. The steps run in order on the same list, so each
  // starts from what the one before left, and a step put in between can shift those after it. The
  // first row's id is not compared when no rows are expected.
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* label;
    const char* firstRowId;  // "Text2" of "Item1"
    int rows;
  };
  // A page holds 12 rows: 12 rooms make one page, 13 make two and 24 still two, with page 2
  // starting at the thirteenth room.
  const Step steps[] = {
      {"one id twice",
       [&] {
         list->addRoom(room(1, "a"));
         list->addRoom(room(1, "b"));
       },
       "1/1", "ID:1", 1},
      {"twelve rooms", [&] { addRooms(2, 12); }, "1/1", "ID:1", 12},
      {"the thirteenth", [&] { addRooms(13, 13); }, "1/2", "ID:1", 13},
      {"two pages", [&] { addRooms(14, 24); }, "1/2", "ID:1", 24},
      {"next page", [&] { press(kList + "/Button3"); }, "2/2", "ID:13", 24},
      {"next again", [&] { press(kList + "/Button3"); }, "2/2", "ID:13", 24},
      {"previous", [&] { press(kList + "/Button2"); }, "1/2", "ID:1", 24},
      {"previous again", [&] { press(kList + "/Button2"); }, "1/2", "ID:1", 24},
      {"back on page 2", [&] { press(kList + "/Button3"); }, "2/2", "ID:13", 24},
      {"the second page removed",
       [&] {
         // The rooms go one by one while page 2 is on view; after the last of them the view has to
         // be back on page 1.
         for (int id = 13; id <= 24; ++id) list->removeRoom(id);
       },
       "1/1", "ID:1", 12},
      {"no empty page to go to", [&] { press(kList + "/Button3"); }, "1/1", "ID:1", 12},
      {"an unknown id", [&] { list->removeRoom(99); }, "1/1", "ID:1", 12},
      {"cleared", [&] { list->clearRooms(); }, "0/0", "ID:1", 0},
      {"next on no page", [&] { press(kList + "/Button3"); }, "0/0", "ID:1", 0},
      {"one again", [&] { addRooms(5, 5); }, "1/1", "ID:5", 1},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(label(), s.label) << s.what;
    EXPECT_EQ(list->list()->getItemCount(), s.rows) << s.what;
    if (s.rows > 0) {
      EXPECT_EQ(text(row(1, "Text2")), s.firstRowId) << s.what;
    }
    EXPECT_EQ(visible(kList + "/Item1"), s.rows > 0) << s.what;
  }
  EXPECT_EQ(text(row(1, "Text1")), "room");
  EXPECT_EQ(text(row(1, "Text3")), "3/100");
}

TEST_F(RoomList, ReplacedRowKeepsItsPlace) {
  addRooms(1, 3);
  list->addRoom(room(2, "新名"));
  EXPECT_EQ(list->list()->getItemCount(), 3);
  EXPECT_EQ(text(row(2, "Text1")), "新名");
  EXPECT_EQ(text(row(3, "Text2")), "ID:3");
}

TEST_F(RoomList, GenderColumnsOnlyForRowsBuiltWhileShown) {
  list->addRoom(room(1));
  list->setShowGenderColumns(true);
  list->addRoom(room(2));
  const struct {
    int row;
    const char* female;
    const char* male;
    const char* woman;
    const char* man;
  } rows[] = {{1, "", "", "", ""}, {2, "1", "2", "Skin2/ImageWoman", "Skin2/ImageMan"}};
  for (const auto& r : rows) {
    EXPECT_EQ(text(row(r.row, "Text4")), r.female) << r.row;
    EXPECT_EQ(text(row(r.row, "Text5")), r.male) << r.row;
    EXPECT_EQ(image(row(r.row, "Image5")), r.woman) << r.row;
    EXPECT_EQ(image(row(r.row, "Image6")), r.man) << r.row;
  }
}

TEST_F(RoomList, PageBoxTakesUpToFourDigitsButALoneZero) {
  // A refused entry leaves the box as it was, so the expected text depends on the rows before: "0"
  // leaves "007" in place at first, but "" once the box has been emptied. A zero is refused only
  // when it stands alone, as "007" shows.
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"007", "007"}, {"0", "007"}, {"12a", "007"}, {"12345", "007"}, {"9999", "9999"},
               {"", ""},       {"0", ""},    {"3", "3"},     {"中", "3"}};
  for (const auto& c : cases) {
    type(kList + "/Edit2", c.typed);
    EXPECT_EQ(text(kList + "/Edit2"), c.shown) << c.typed;
  }
}

TEST_F(RoomList, GoToTheTypedPageOrTheLast) {
  // 100 rooms need 9 pages, since 8 pages hold only 96, and "007" is read as 7. With 30 rooms
  // there are 3 pages, so 7 is cut to 3. An empty box, or a "0" refused by an empty box, leaves
  // the view on page 2.
  const struct {
    int rooms;
    const char* typed;
    const char* label;
  } cases[] = {{100, "007", "7/9"}, {30, "007", "3/3"}, {30, "3", "3/3"}, {30, "", "2/3"}, {30, "0", "2/3"}};
  for (const auto& c : cases) {
    list->clearRooms();
    addRooms(1, c.rooms);
    // Emptied first so that a refused "0" leaves nothing in the box, rather than a number from an
    // earlier row.
    type(kList + "/Edit2", "");
    press(kList + "/Button3");
    type(kList + "/Edit2", c.typed);
    press(kList + "/Button4");
    EXPECT_EQ(label(), c.label) << c.rooms << " " << c.typed;
  }
}

TEST_F(RoomList, DoubleClickEntersTheRoomOfTheRow) {
  addRooms(1, 14);
  press(kList + "/Button3");
  // Page 2 begins at index 12, so its second row is index 13, the room with id 14.
  doubleClick(kList + "/Item2");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"enter 14"}));
  EXPECT_EQ(list->list()->getSelected(), 13);
  // A row window past the last room only clears the selection.
  EXPECT_FALSE(visible(kList + "/Item3"));
  fireDoubleClick(kList + "/Item3");
  EXPECT_EQ(heard.calls.size(), 1u);
  EXPECT_EQ(list->list()->getSelectedItem(), nullptr);
}

// The row's 进入 button enters the room of its row, on any page, and selects it; a row
// whose entry is blocked has it disabled.
TEST_F(RoomList, TheEnterButtonOfARowEntersItsRoom) {
  addRooms(1, 14);
  Gui::_tGuiRoomInfo blocked = room(15);
  blocked.entryBlockedA = true;
  list->addRoom(blocked);
  ASSERT_EQ(text(row(1, "Button1")), "进入");
  press(row(2, "Button1"));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"enter 2"}));
  // The selection counts over all pages from 0: room 2 is index 1, and room 13, the first on page
  // 2, is index 12.
  EXPECT_EQ(list->list()->getSelected(), 1);
  press(kList + "/Button3");
  press(row(1, "Button1"));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"enter 2", "enter 13"}));
  EXPECT_EQ(list->list()->getSelected(), 12);
  press(row(3, "Button1"));
  EXPECT_EQ(heard.calls.size(), 2u) << "the blocked room's button is disabled";
}

TEST_F(RoomList, SearchBoxTipsAndPlaceholder) {
  list->addGroup(3, "三组", true, {31});
  heard.calls.clear();
  press(kList + "/Button1");
  EXPECT_TRUE(heard.calls.empty());
  ASSERT_TRUE(tips->isShown());
  EXPECT_EQ(tips->tip().anchor, kList);
  EXPECT_EQ(tips->tip().text, "搜索关键字不能为空");
  EXPECT_EQ(tips->tip().caption, "");
  EXPECT_FLOAT_EQ(tips->tip().seconds, 4.0f);
  EXPECT_EQ(tips->tip().flags, 256);
  // A press on the list's own window puts the hint into the empty box; it is no keyword.
  tips->hide();
  // The point used below lies 4 pixels inside the right edge and 34 below the top, to hit the list
  // window and not one of its parts.
  const CEGUI::Rectf r = rect(kList);
  click(r.right() - 4, r.top() + 34);
  EXPECT_EQ(text(kList + "/Edit1"), CGuiCtrlRoomList::Placeholder);
  press(kList + "/Button1");
  // The tip was hidden above, so its return shows that the hint was treated as an empty keyword.
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_TRUE(tips->isShown());
  // A click into the box takes the hint away; a typed text stays.
  press(kList + "/Edit1");
  EXPECT_EQ(text(kList + "/Edit1"), "");
  type(kList + "/Edit1", "歌");
  click(r.right() - 4, r.top() + 34);
  EXPECT_EQ(text(kList + "/Edit1"), "歌");
  press(kList + "/Button1");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"search 0 {\"歌\"} 1"}));
  EXPECT_EQ(list->searchWords(), (std::vector<std::string>{"歌"}));
}

TEST_F(RoomList, NoResultEmptiesTheBoxAndForgetsTheWords) {
  list->addGroup(3, "三组", true, {31});
  type(kList + "/Edit1", "歌");
  press(kList + "/Button1");
  tips->hide();
  // Other answers do nothing.
  list->showSearchResult(1, {"x"});
  list->showSearchResult(0, {});
  EXPECT_FALSE(tips->isShown());
  EXPECT_EQ(text(kList + "/Edit1"), "歌");
  // Of the three answers tried, only this one, 0 together with a word, counts as nothing found; 1
  // with a word and 0 without any were passed over above.
  list->showSearchResult(0, {"x"});
  ASSERT_TRUE(tips->isShown());
  EXPECT_EQ(tips->tip().text, "没有搜索到该关键字的房间");
  EXPECT_EQ(tips->tip().anchor, kList);
  EXPECT_FLOAT_EQ(tips->tip().seconds, 4.0f);
  EXPECT_EQ(tips->tip().flags, 256);
  EXPECT_EQ(text(kList + "/Edit1"), "");
  EXPECT_TRUE(list->searchWords().empty());
  heard.calls.clear();
  press(radio(2));
  // One group is left, so the search tab is the second radio and the map counts 1, while the words
  // are gone.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"search 0 {} 1"}));
}

TEST_F(RoomList, DisableAllAndOneRow) {
  // The first and the last row window stand for all twelve. The fourth radio is not in this table
  // because disableAll leaves it enabled.
  const std::vector<std::string> parts = {radio(1),           radio(2),           radio(3),          kList + "/Item1",
                                          kList + "/Item12",  kList + "/Edit1",   kList + "/Edit2",  kList + "/Button1",
                                          kList + "/Button2", kList + "/Button3", kList + "/Button4"};
  list->disableAll();
  for (const std::string& part : parts) EXPECT_FALSE(enabled(part)) << part;
  EXPECT_TRUE(enabled(radio(4)));
  list->enableAll();
  for (const std::string& part : parts) EXPECT_TRUE(enabled(part)) << part;
  list->setItemEnabled(3, false);
  EXPECT_FALSE(enabled(kList + "/Item3"));
  EXPECT_TRUE(enabled(kList + "/Item2"));
  list->setItemEnabled(13, false);
  list->hide();
  EXPECT_FALSE(visible(kForm));
  list->showWindow();
  EXPECT_TRUE(visible(kForm));
}

}  // namespace
}  // namespace formstest
