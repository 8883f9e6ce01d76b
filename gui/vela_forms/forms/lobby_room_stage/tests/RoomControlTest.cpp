// The room control panel made by the window manager in the room frame over its staged
// layout: the user, member and mic-order rows, the position digits, moves and inserts
// in the queue, updates, stamps, the list events, the search box, the player card, and
// the sheet buttons, masks and waiting marks.
#include <gtest/gtest.h>

#include <functional>

#include "RoomWindowsFixture.h"
#include "vela_forms/forms/lobby_room_stage/FormRoomControl.h"

namespace formstest {
namespace {

typedef Gui::Core::ListCtrl::Item Item;

// These are CEGUI window names and double as path prefixes: row() and the tests append parts such
// as "/Item1/Text1" or "/Button1" to reach a child window.
const std::string kPanel = "FormRoomControlPanel";
const std::string kMic = "MicOrderListCtrl", kUsers = "PlayerListCtrl", kManagers = "RoomManagerListCtrl";

// Writes each callback down as a short word plus its argument. The tests compare the whole call
// vector, so an extra, missing or reordered report fails them as much as a wrong id does.
// onRoomEvent7 leaves its argument out of the log.
struct ControlHeard : IGuiRoomControl::IListener, CallLog {
  void onClickedBtnJoinMic() override { add("joinMic"); }
  void onSearchUser(const std::string& text) override { add("search " + text); }
  void onClickedBtnManage() override { add("manage"); }
  void onMicOrderMenu(int id) override { add("micMenu " + std::to_string(id)); }
  void onUserMenu(int id) override { add("userMenu " + std::to_string(id)); }
  void onManagerMenu(int id) override { add("managerMenu " + std::to_string(id)); }
  void onRoomEvent7(int) override { add("event7"); }
  void onSelectPlayer(int id) override { add("select " + std::to_string(id)); }
  void onLeaveMicOrder() override { add("leaveMic"); }
  void onClickedUserList() override { add("userList"); }
  void onOpen() override { add("open"); }
  void onClose() override { add("close"); }
};

// Logs requests for a player's card and drops the two button callbacks, so card.calls holds
// nothing but "player <id>" entries.
struct CardHeard : IGuiToolTip::IListener, CallLog {
  void onShowPlayer(int id) override { add("player " + std::to_string(id)); }
  void onClickedBtn1() override {}
  void onClickedBtn2() override {}
};

// The defaults describe a plain user: vip 0, no beauty flag and role 1005 give white text, badge 0
// and icon -1. A test therefore names just the arguments whose effect it checks.
Gui::_tGuiRoomUserInfo user(int id, const std::string& name = "user", int vip = 0, int beauty = 0, int role = 1005,
                            int level = 3) {
  Gui::_tGuiRoomUserInfo u;
  u.userId = id;
  u.name = name;
  u.vipLevel = vip;
  u.beautyFlag = beauty;
  u.role = role;
  u.level = level;
  return u;
}

// A non-empty song by default, because an empty one makes the panel show its stock text instead.
Gui::_tGuiRoomMicInfo mic(int id, const std::string& song = "song", int state = 0, const std::string& name = "singer") {
  Gui::_tGuiRoomMicInfo m;
  m.playerId = id;
  m.name = name;
  m.songName = song;
  m.state = state;
  return m;
}

// Brings CEGUI text back to multibyte form so that it compares directly with the literals here.
// The expected cut lengths count bytes of that form, not characters.
std::string gbk(const CEGUI::String& s) { return Ci::CUtility::CeguiString2mbc(s); }

// Row windows count from 1 while getItem() counts from 0, so item 0 is drawn by "/Item1". An empty
// child leaves a trailing slash, which ListEvents strips before it looks the window up.
std::string row(const std::string& list, int n, const std::string& child) {
  return list + "/Item" + std::to_string(n) + "/" + child;
}

// Puts the real panel into the room frame and keeps both listeners' logs. The tests then drive the
// panel either through its methods or with injected mouse input, and read the result from the list
// items, the CEGUI windows and the logs.
class RoomControl : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    // A fatal assertion inside the base SetUp returns from that function alone, so without this
    // check the lines below would run on a half-built manager.
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(useStagedSkin());
    ASSERT_NO_FATAL_FAILURE(create());
    // Both listeners have to be registered before the frame switch, since the panel reports "open"
    // while the switch is under way.
    m_mgr->registerListener(GuiWnd::RoomControl, &heard);
    m_mgr->registerListener(GuiWnd::ToolTip, &card);
    m_mgr->switchFrame("FrameRoom");
    // The manager hands out an interface; the lists, the sheet control and the stamp map are
    // reached through the concrete class.
    panel = dynamic_cast<CGuiFormRoomControl*>(m_mgr->getRoomControl());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->playerList()->isAttached());
    ASSERT_TRUE(panel->micOrderList()->isAttached());
    ASSERT_TRUE(panel->managerList()->isAttached());
    // Injected mouse events go to the topmost window under the cursor, so the panel is raised
    // above whatever else the room frame shows at the same spot.
    if (CEGUI::Window* w = cegui(kPanel)) {
      w->setAlwaysOnTop(true);
      w->moveToFront();
    }
    // What was heard during setup is kept aside and the log emptied, so each test starts with an
    // empty log and need not allow for "open".
    atCreation = heard.calls;
    heard.calls.clear();
  }

  // The keys of a list, top to bottom.
  static std::vector<int> keys(const Gui::Core::ListCtrl& list) {
    std::vector<int> out;
    // The first number of an item is the user id. at(0) throws when a row carries no number, which
    // fails the test instead of reading past the end.
    for (int i = 0; i < list.getItemCount(); ++i) out.push_back(list.getItem(i)->numbers.at(0));
    return out;
  }
  // DynamicImage1..3 of a mic-order row.
  std::vector<int> digits(int index) const {
    // No item at the index gives an empty vector, which equals none of the results of digitsOf().
    // An existing row must hold at least three dynamic images.
    const Item* item = panel->micOrderList()->getItem(index);
    return item ? std::vector<int>(item->dynamicImages.begin(), item->dynamicImages.begin() + 3) : std::vector<int>{};
  }
  // The expected images for a 0-based row. Row 0 has its own image 9; rows 1 to 9 use the first
  // slot, so row 3 gives {2, -1, -1}; from row 10 the first slot is off and the other two hold
  // tens less one and units, so row 27 gives {-1, 1, 7}.
  static std::vector<int> digitsOf(int index) {
    if (index == 0) return {9, -1, -1};
    if (index < 10) return {index - 1, -1, -1};
    return {-1, index / 10 - 1, index % 10};
  }
  // Every row shows the digits of its index.
  bool numbered() const {
    // Compares against the row's present index, not its id, so a row that moved without being
    // renumbered is caught. An empty list counts as numbered.
    for (int i = 0; i < panel->micOrderList()->getItemCount(); ++i)
      if (digits(i) != digitsOf(i)) return false;
    return true;
  }
  // Both ends are included: queue(1, 5) appends five entries with the ids 1 to 5.
  void queue(int from, int to) {
    for (int id = from; id <= to; ++id) panel->addMicOrder(mic(id));
  }
  // Sheet 0 holds the mic order, 1 the users and 2 the managers.
  void sheet(int index) { panel->sheetCtrl()->selectSheet(index); }
  void mouseOn(const std::string& name, CEGUI::MouseButton button, bool twice = false) {
    const CEGUI::Rectf r = rect(name);
    // Parking the cursor in the corner first makes the next move a real entry into the window,
    // even if an earlier click left the cursor there. The offset of 3 keeps the point off the
    // window's edge.
    context().injectMousePosition(1, 1);
    context().injectMousePosition(r.left() + 3, r.top() + 3);
    context().injectMouseButtonDown(button);
    context().injectMouseButtonUp(button);
    // The double click is injected on top of a complete press and release, so the window sees the
    // single click first.
    if (twice) context().injectMouseButtonDoubleClick(button);
  }
  // The same two moves as mouseOn() without a button, for handlers that react to the cursor
  // entering.
  void hover(const std::string& name) {
    const CEGUI::Rectf r = rect(name);
    context().injectMousePosition(1, 1);
    context().injectMousePosition(r.left() + 3, r.top() + 3);
  }
  static std::string property(const std::string& window, const char* name) {
    CEGUI::Window* w = cegui(window);
    return w ? gbk(w->getProperty(name)) : "<none>";
  }
  static bool enabled(const std::string& name) {
    CEGUI::Window* w = cegui(name);
    // An absent window counts as not enabled. isDisabled() reads the window's own setting and
    // leaves out one inherited from a disabled parent.
    return w && !w->isDisabled();
  }

  // The manager is given the addresses of these two listeners. gtest destroys the fixture object
  // after TearDown, so they stay valid until then.
  ControlHeard heard;
  CardHeard card;
  // What the control listener heard while SetUp ran.
  std::vector<std::string> atCreation;
  // Borrowed from the manager, not owned; null until SetUp has switched to the room frame.
  CGuiFormRoomControl* panel = nullptr;
};

TEST_F(RoomControl, OpensWithTheUsersSheetAndTellsTheListener) {
  EXPECT_EQ(atCreation, std::vector<std::string>{"open"});
  EXPECT_EQ(panel->sheetCtrl()->getSelected(), 1);
  EXPECT_TRUE(visible(kUsers));
  EXPECT_FALSE(visible(kMic));
  // Leaving the room frame closes the panel. SetUp emptied the log, so "close" has to stand there
  // alone.
  m_mgr->switchFrame("FrameLobby");
  EXPECT_EQ(heard.calls, std::vector<std::string>{"close"});
}

TEST_F(RoomControl, UserAndMemberRows) {
  struct Case {
    Gui::_tGuiRoomUserInfo info;
    // Name and id as shown. A name over 13 bytes is cut to 10 and gets "...": 14 letters become
    // "abcdefghij...", 13 stay whole. In "abcdefghi中文x" the tenth byte falls inside a Chinese
    // character, so the cut drops back to 9 bytes rather than split it.
    std::string text1;
    // Pink for the beauty flag, which wins over a vip level; red for a vip level above 0; white
    // otherwise.
    std::string colour;
    // First dynamic image. The beauty flag gives 6 whatever the vip level; without it vip 0 gives
    // 0, 99 gives 1, 100 gives 2 and 250 gives 3, so 99 and 100 pin the step between two badges.
    int badge;
    // Second dynamic image, chosen by role: 1006 gives 0, and 1000 to 1003 give 1 to 4. Roles 1004
    // and 1005 have no icon, hence -1.
    int icon;
  };
  // The text form of a CEGUI colour rectangle: alpha, red, green and blue in hex for the four
  // corners, all equal here.
  const std::string pink = "tl:FFFF6EC7 tr:FFFF6EC7 bl:FFFF6EC7 br:FFFF6EC7";
  const std::string white = "tl:FFFFFFFF tr:FFFFFFFF bl:FFFFFFFF br:FFFFFFFF";
  const std::string red = "tl:FFFF0000 tr:FFFF0000 bl:FFFF0000 br:FFFF0000";
  const std::vector<Case> cases = {
      {user(1, "abcdefghijklmn"), "abcdefghij...(1)", white, 0, -1},
      {user(2, "abcdefghi中文x"), "abcdefghi...(2)", white, 0, -1},
      {user(3, "abcdefghijklm"), "abcdefghijklm(3)", white, 0, -1},
      {user(4, "pink", 250, 1), "pink(4)", pink, 6, -1},
      {user(5, "pink0", 0, 1), "pink0(5)", pink, 6, -1},
      {user(6, "v250", 250), "v250(6)", red, 3, -1},
      {user(7, "v99", 99), "v99(7)", red, 1, -1},
      {user(8, "v100", 100), "v100(8)", red, 2, -1},
      {user(9, "member", 0, 0, 1004), "member(9)", white, 0, -1},
      {user(10, "gm", 0, 0, 1006), "gm(10)", white, 0, 0},
      {user(11, "owner", 0, 0, 1000), "owner(11)", white, 0, 1},
      {user(12, "vice", 0, 0, 1001), "vice(12)", white, 0, 2},
      {user(13, "host", 0, 0, 1002), "host(13)", white, 0, 3},
      {user(14, "assist", 0, 0, 1003, 27), "assist(14)", white, 0, 4},
  };
  for (const Case& c : cases) {
    // Emptying the lists makes the row under test item 0 in both of them.
    panel->clear();
    panel->addUser(c.info);
    panel->addMember(c.info);
    const Item* u = panel->playerList()->getItem(0);
    const Item* m = panel->managerList()->getItem(0);
    ASSERT_TRUE(u && m) << c.text1;
    EXPECT_EQ(gbk(u->texts.at(0)), c.text1);
    // The item is the list's data; this reads the child window as well, to show that the text
    // really reached the screen row.
    EXPECT_EQ(text(row(kUsers, 1, "Text1")), c.text1);
    EXPECT_EQ(gbk(u->texts.at(1)), std::to_string(c.info.level) + " 级");
    // Fatal, because the next line indexes the first colour.
    ASSERT_EQ(u->textColours.size(), 1u) << c.text1;
    EXPECT_EQ(gbk(u->textColours[0]), c.colour) << c.text1;
    EXPECT_EQ(u->dynamicImages, (std::vector<int>{c.badge, c.icon})) << c.text1;
    // A member row is the same without the colour.
    EXPECT_EQ(m->texts, u->texts) << c.text1;
    EXPECT_TRUE(m->textColours.empty()) << c.text1;
    EXPECT_EQ(m->dynamicImages, u->dynamicImages) << c.text1;
    EXPECT_EQ(m->numbers, std::vector<int>{c.info.userId});
  }
}

TEST_F(RoomControl, MicOrderDigitsSongsStatesAndRemoval) {
  // An empty song name is replaced by the stock text checked below. The states 1, 2 and 4 across
  // these three entries map to the images 0, 1 and 2 in the fourth slot.
  panel->addMicOrder(mic(1, "", 1));
  panel->addMicOrder(mic(2, "second", 2));
  panel->addMicOrder(mic(3, "third", 4));
  EXPECT_EQ(digits(0), (std::vector<int>{9, -1, -1}));
  EXPECT_EQ(digits(1), (std::vector<int>{0, -1, -1}));
  EXPECT_EQ(digits(2), (std::vector<int>{1, -1, -1}));
  const Gui::Core::ListCtrl& list = *panel->micOrderList();
  EXPECT_EQ(gbk(list.getItem(0)->texts.at(1)), "自由发挥（300秒）");
  EXPECT_EQ(gbk(list.getItem(1)->texts.at(1)), "second");
  EXPECT_EQ(list.getItem(0)->dynamicImages.at(3), 0);
  EXPECT_EQ(list.getItem(1)->dynamicImages.at(3), 1);
  EXPECT_EQ(list.getItem(2)->dynamicImages.at(3), 2);
  // State 3 has no image, so the slot is switched off with -1.
  panel->addMicOrder(mic(4, "x", 3));
  EXPECT_EQ(list.getItem(3)->dynamicImages.at(3), -1);
  // A long song is cut to 19 bytes, a name to 13.
  panel->addMicOrder(mic(5, "abcdefghijklmnopqrstuvwxyz", 0, "abcdefghijklmnop"));
  // The 19 bytes include the dots: 16 letters of the song plus "...". The 16-letter name follows
  // the same rule as in the user rows, 10 letters plus "...".
  EXPECT_EQ(gbk(list.getItem(4)->texts.at(1)), "abcdefghijklmnop...");
  EXPECT_EQ(gbk(list.getItem(4)->texts.at(0)), "abcdefghij...(5)");
  // Brings the queue to twelve rows, so that rows 10 and 11 use the two-digit form.
  queue(6, 12);
  EXPECT_EQ(digits(10), (std::vector<int>{-1, 0, 0}));
  EXPECT_EQ(digits(11), (std::vector<int>{-1, 0, 1}));
  EXPECT_TRUE(numbered());
  // The first argument is the id, not the row. The rows below move up and must be renumbered: id
  // 12 goes from row 11 to row 10 and now shows {-1, 0, 0}.
  panel->removeMicOrder(2, 0);
  EXPECT_EQ(keys(list), (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_TRUE(numbered());
  EXPECT_EQ(digits(10), (std::vector<int>{-1, 0, 0}));
}

TEST_F(RoomControl, MoveMicOrder) {
  struct Case {
    int id;
    // 0 moves the row up by one, 1 puts it at row 1 right behind the head, 2 moves it down by one
    // and 3 sends it to the end. Row 0 is never displaced by a move up, which is why id 2 stays
    // put with 0, yet the head itself may be moved away.
    int how;
    std::vector<int> order;
  };
  const std::vector<Case> cases = {
      {2, 0, {1, 2, 3, 4, 5}},  // row 1 does not go up
      {5, 2, {1, 2, 3, 4, 5}},  // the last row does not go down
      {3, 0, {1, 3, 2, 4, 5}}, {4, 1, {1, 4, 2, 3, 5}}, {1, 1, {2, 1, 3, 4, 5}}, {1, 2, {2, 1, 3, 4, 5}},
      {1, 3, {2, 3, 4, 5, 1}}, {2, 3, {1, 3, 4, 5, 2}}, {3, 2, {1, 2, 4, 3, 5}}, {9, 1, {1, 2, 3, 4, 5}},  // no row
  };
  for (const Case& c : cases) {
    panel->clear();
    queue(1, 5);
    // An id without a row, such as 9, must leave both order and digits untouched.
    panel->moveMicOrder(c.id, c.how);
    EXPECT_EQ(keys(*panel->micOrderList()), c.order) << c.id << " " << c.how;
    EXPECT_TRUE(numbered()) << c.id << " " << c.how;
  }
  // How 4 refreshes the row's own digits only.
  panel->clear();
  queue(1, 5);
  // Removing straight from the list bypasses the panel's renumbering, so the remaining rows still
  // show the digits of rows 1 to 4. After the call below id 4 alone is right, at row 2, while rows
  // 0 and 3 keep the digits of 1 and 4.
  panel->micOrderList()->removeItem(0);
  panel->moveMicOrder(4, 4);
  EXPECT_EQ(keys(*panel->micOrderList()), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(digits(2), digitsOf(2));
  EXPECT_EQ(digits(0), digitsOf(1));
  EXPECT_EQ(digits(3), digitsOf(4));
}

// The list starts as ids 2, 3, 4 with outdated digits. An after id of 0, or the entry's own id,
// puts the entry on top; a known after id puts it behind that row; an unknown one rebuilds the
// entry's row in place if it has one and otherwise does nothing.
TEST_F(RoomControl, InsertMicOrder) {
  struct Case {
    const char* what;
    int afterId;
    Gui::_tGuiRoomMicInfo entry;
    std::vector<int> order;
    // Whether the call refreshed the digits. A call that returns early leaves them outdated,
    // whereas an after id below 0 adds no row and still renumbers.
    bool renumbered;
    int changedRow;  // the row whose texts come from the entry, or -1
    // The song is cut to 19 bytes when the entry goes to the top, but kept at full length when it
    // is placed behind a row.
    std::string text1, text2;
  };
  const std::string longSong = "abcdefghijklmnopqrstuvwxyz";
  const std::vector<Case> cases = {
      {"id 0", 0, mic(0), {2, 3, 4}, false, -1, "", ""},
      {"to the top",
       0,
       mic(3, longSong, 0, "abcdefghijklmnop"),
       {3, 2, 4},
       true,
       0,
       "abcdefghij...(3)",
       "abcdefghijklmnop..."},
      {"own id", 4, mic(4, longSong), {4, 2, 3}, true, 0, "singer(4)", "abcdefghijklmnop..."},
      {"new after a row", 2, mic(9, longSong), {2, 9, 3, 4}, true, 1, "singer(9)", longSong},
      {"present after a row", 2, mic(4, "moved"), {2, 4, 3}, true, 1, "singer(4)", "moved"},
      {"unknown after, present", 77, mic(3, "rebuilt"), {2, 3, 4}, true, 1, "singer(3)", "rebuilt"},
      {"neither", 77, mic(88), {2, 3, 4}, false, -1, "", ""},
      {"after below 0", -1, mic(88), {2, 3, 4}, true, -1, "", ""},
  };
  for (const Case& c : cases) {
    panel->clear();
    queue(1, 4);
    // Row 1 goes without renumbering: the digits left are stale.
    panel->micOrderList()->removeItem(0);
    panel->insertMicOrder(c.afterId, c.entry);
    const Gui::Core::ListCtrl& list = *panel->micOrderList();
    EXPECT_EQ(keys(list), c.order) << c.what;
    EXPECT_EQ(numbered(), c.renumbered) << c.what;
    if (c.changedRow >= 0) {
      EXPECT_EQ(gbk(list.getItem(c.changedRow)->texts.at(0)), c.text1) << c.what;
      EXPECT_EQ(gbk(list.getItem(c.changedRow)->texts.at(1)), c.text2) << c.what;
    }
  }
}

// An entry placed after another row while it had a row leaves no ghost row behind.
TEST_F(RoomControl, InsertAfterARowMovesTheEntrysOwnRow) {
  queue(1, 4);
  panel->insertMicOrder(1, mic(4));
  EXPECT_EQ(keys(*panel->micOrderList()), (std::vector<int>{1, 4, 2, 3}));
  // Removal goes by id, so a second row left over from the insert would still turn up in the keys
  // or in findItems().
  panel->removeMicOrder(4, 0);
  EXPECT_EQ(keys(*panel->micOrderList()), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(panel->micOrderList()->findItems(4).empty());
  EXPECT_TRUE(numbered());
}

TEST_F(RoomControl, UpdatesRewriteOnlyExistingRows) {
  Gui::_tGuiPlayerInfo player;
  player.playerId = 1;
  player.nickname = "abcdefghijklmnop";
  player.level = 9;
  player.roomRole = 1002;
  player.vipLevel = 150;
  // The same data under an id that has no row, for the calls that must change nothing.
  Gui::_tGuiPlayerInfo stranger = player;
  stranger.playerId = 99;
  const std::string longSong = "abcdefghijklmnopqrstuvwxyz";
  struct Case {
    const char* what;
    std::function<void()> call;
    // Run before the real update, with an id that is not in the list: it must neither add a row
    // nor touch the one for id 1.
    std::function<void()> onMissing;
    // Taken once while the table is built, so the list objects have to survive the clear() at the
    // start of each case.
    const Gui::Core::ListCtrl* list;
    std::string text1, text2;
    // All dynamic images after the update. Vip 150 gives badge 2 and role 1002 icon 3.
    // updateMicOrderState rewrites the name alone, so the song, the digits and image 0 of state 1
    // remain.
    std::vector<int> images;
  };
  const std::vector<Case> cases = {
      {"updateUser",
       [&] { panel->updateUser(user(1, "renamed", 250, 1, 1000, 7)); },
       [&] { panel->updateUser(user(99)); },
       panel->playerList(),
       "renamed(1)",
       "7 级",
       {6, 1}},
      {"updateUserState",
       [&] { panel->updateUserState(player); },
       [&] { panel->updateUserState(stranger); },
       panel->playerList(),
       "abcdefghij...(1)",
       "9 级",
       {2, 3}},
      {"updateMember",
       [&] { panel->updateMember(user(1, "renamed", 0, 0, 1006, 7)); },
       [&] { panel->updateMember(user(99)); },
       panel->managerList(),
       "renamed(1)",
       "7 级",
       {0, 0}},
      {"updateMemberState",
       [&] { panel->updateMemberState(player); },
       [&] { panel->updateMemberState(stranger); },
       panel->managerList(),
       "abcdefghij...(1)",
       "9 级",
       {2, 3}},
      {"updateMicOrderState",
       [&] { panel->updateMicOrderState(player); },
       [&] { panel->updateMicOrderState(stranger); },
       panel->micOrderList(),
       "abcdefghij...(1)",
       "song",
       {9, -1, -1, 0}},
      {"updateMicOrder",
       [&] { panel->updateMicOrder(mic(1, longSong, 2)); },
       [&] { panel->updateMicOrder(mic(99)); },
       panel->micOrderList(),
       "singer(1)",
       longSong,
       {9, -1, -1, 1}},
  };
  for (const Case& c : cases) {
    panel->clear();
    panel->addUser(user(1));
    panel->addMember(user(1));
    panel->addMicOrder(mic(1, "song", 1));
    c.onMissing();
    EXPECT_EQ(c.list->getItemCount(), 1) << c.what;
    // The mic-order row starts from the default name of mic(), the other lists from that of
    // user().
    EXPECT_EQ(gbk(c.list->getItem(0)->texts.at(0)), c.list == panel->micOrderList() ? "singer(1)" : "user(1)")
        << c.what;
    c.call();
    ASSERT_EQ(c.list->getItemCount(), 1) << c.what;
    EXPECT_EQ(gbk(c.list->getItem(0)->texts.at(0)), c.text1) << c.what;
    EXPECT_EQ(gbk(c.list->getItem(0)->texts.at(1)), c.text2) << c.what;
    EXPECT_EQ(c.list->getItem(0)->dynamicImages, c.images) << c.what;
  }
  // New users after a row, or at the end; managers sorted by id.
  panel->clear();
  panel->addUser(user(1));
  panel->addUser(user(2));
  // The order grows as 1 5 2, then 1 5 2 6 since 42 is unknown, then 7 1 5 2 6. The last insert
  // names user 5 again, who keeps the row and just gets the new text.
  panel->insertUserAfter(1, user(5));
  panel->insertUserAfter(42, user(6));
  panel->addUserFront(user(7));
  panel->insertUserAfter(2, user(5, "again"));
  EXPECT_EQ(keys(*panel->playerList()), (std::vector<int>{7, 1, 5, 2, 6}));
  EXPECT_EQ(gbk(panel->playerList()->getItem(2)->texts.at(0)), "again(5)");
  panel->addMember(user(30));
  panel->insertMemberAfter(30, user(10));
  panel->addMemberFront(user(20));
  EXPECT_EQ(keys(*panel->managerList()), (std::vector<int>{20, 30, 10}));
  // With 0 the ids end up ascending, whatever order the inserts left: 20, 30, 10 becomes 10, 20,
  // 30.
  panel->sortMembers(0);
  EXPECT_EQ(keys(*panel->managerList()), (std::vector<int>{10, 20, 30}));
}

TEST_F(RoomControl, StampsOutliveRows) {
  writeFile("king.png", pngBytes(4, 4));
  Gui::_tGuiUserStamp stamp;
  stamp.stampId = 3;
  stamp.picturePath = "stamps\\king.png";
  // The imageset is named after the file alone, without the folder in the picture path.
  const CEGUI::String shown = "set:king.png image:full_image";
  // Set before user 5 has a row: the panel stores the picture by user id, and rows added later in
  // all three lists pick it up.
  panel->setUserImage(stamp, 5);
  panel->addUser(user(5));
  panel->addMember(user(5));
  panel->addMicOrder(mic(5));
  EXPECT_EQ(panel->playerList()->getItem(0)->images, std::vector<CEGUI::String>{shown});
  EXPECT_EQ(panel->managerList()->getItem(0)->images, std::vector<CEGUI::String>{shown});
  EXPECT_EQ(panel->micOrderList()->getItem(0)->images, std::vector<CEGUI::String>{shown});
  EXPECT_EQ(property(row(kUsers, 1, "Image1"), "Image"), "king.png/full_image");
  // The user row only; later rows still show the stamp.
  panel->clearUserImage(5, 2);
  EXPECT_EQ(panel->playerList()->getItem(0)->images, std::vector<CEGUI::String>{""});
  EXPECT_EQ(panel->micOrderList()->getItem(0)->images, std::vector<CEGUI::String>{shown});
  // Clearing the user row left the stored picture in place, so removing and adding the user brings
  // the stamp back.
  panel->removeUser(5);
  panel->addUser(user(5));
  EXPECT_EQ(panel->playerList()->getItem(0)->images, std::vector<CEGUI::String>{shown});
  // clear() empties the lists but not the stamp map; it takes clearUserImage() with 0 to drop the
  // entry itself.
  panel->clear();
  EXPECT_EQ(panel->userImages().count(5), 1u);
  panel->clearUserImage(5, 0);
  EXPECT_EQ(panel->userImages().count(5), 0u);
  panel->addUser(user(5));
  EXPECT_EQ(panel->playerList()->getItem(0)->images, std::vector<CEGUI::String>{""});
  // A picture that makes no imageset shows none.
  stamp.picturePath = "stamps/missing.png";
  panel->setUserImage(stamp, 6);
  panel->addUser(user(6));
  // Item 1, because user 5 still holds row 0.
  EXPECT_EQ(panel->playerList()->getItem(1)->images, std::vector<CEGUI::String>{""});
}

TEST_F(RoomControl, ListEvents) {
  panel->addMicOrder(mic(11));
  panel->addUser(user(22));
  panel->addMember(user(33));
  struct Case {
    // The sheet to select before the click, as a list on another sheet is hidden and would not
    // receive the mouse.
    int sheet;
    std::string window;
    CEGUI::MouseButton button;
    bool twice;
    // What the listener must hear. The double click reports the selection twice, once for the
    // click and once for the double click; the second user row has no item behind it and reports
    // nothing.
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {0, row(kMic, 1, ""), CEGUI::LeftButton, false, {"select 11"}},
      {1, row(kUsers, 1, ""), CEGUI::LeftButton, false, {"select 22"}},
      {2, row(kManagers, 1, ""), CEGUI::LeftButton, false, {"select 33"}},
      {1, row(kUsers, 1, ""), CEGUI::LeftButton, true, {"select 22", "select 22"}},
      {0, row(kMic, 1, ""), CEGUI::RightButton, false, {"micMenu 11"}},
      {1, row(kUsers, 1, ""), CEGUI::RightButton, false, {"userMenu 22"}},
      {2, row(kManagers, 1, ""), CEGUI::RightButton, false, {"managerMenu 33"}},
      {1, row(kUsers, 2, ""), CEGUI::LeftButton, false, {}},
      {1, row(kUsers, 2, ""), CEGUI::RightButton, false, {}},
      {2, kManagers + "/Button1", CEGUI::LeftButton, false, {"manage"}},
      {1, kPanel + "/SheetCtrl/SheetButton2", CEGUI::LeftButton, false, {"userList"}},
  };
  for (const Case& c : cases) {
    sheet(c.sheet);
    // Emptied after the sheet change, so that only reports caused by the mouse are compared.
    heard.calls.clear();
    std::string name = c.window;
    if (name.back() == '/') name.pop_back();
    mouseOn(name, c.button, c.twice);
    EXPECT_EQ(heard.calls, c.calls) << name << " " << c.button;
  }
  // A left click selects the row before it reports.
  sheet(1);
  mouseOn(row(kUsers, 1, "").substr(0, row(kUsers, 1, "").size() - 1), CEGUI::LeftButton);
  EXPECT_EQ(panel->playerList()->getSelected(), 0);
  // The queue button after each flag.
  sheet(0);
  const std::string button = kMic + "/Button1";
  panel->setMicOrderFlag(false);
  EXPECT_EQ(text(button), "点歌上麦");
  heard.calls.clear();
  mouseOn(button, CEGUI::LeftButton);
  // The flag switches both the caption and the callback of the same button: without it a click
  // asks to join the queue, with it a click asks to leave.
  panel->setMicOrderFlag(true);
  EXPECT_EQ(text(button), "离开麦序");
  mouseOn(button, CEGUI::LeftButton);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"joinMic", "leaveMic"}));
  // Without a listener nothing is reported.
  panel->setListener(nullptr);
  heard.calls.clear();
  mouseOn(button, CEGUI::LeftButton);
  mouseOn(kMic + "/Item1", CEGUI::RightButton);
  panel->notifyOpen();
  EXPECT_TRUE(heard.calls.empty());
}

TEST_F(RoomControl, SearchBox) {
  const std::string edit = kUsers + "/Edit1", button = kUsers + "/Button1";
  // Setting the text is enough to trigger a search; no key or button is needed. Once the box holds
  // text, the button turns from search into clear.
  cegui(edit)->setText(Ci::CUtility::mbc2CeguiString("abc"));
  EXPECT_EQ(heard.calls, std::vector<std::string>{"search abc"});
  EXPECT_EQ(property(button, "NormalImage"), "Skin2/BtnClearNormal");
  EXPECT_EQ(property(button, "HoverImage"), "Skin2/BtnClearHover");
  heard.calls.clear();
  // As a clear button it empties the box, which is itself a text change, so an empty search is
  // reported and the search image returns.
  mouseOn(button, CEGUI::LeftButton);
  EXPECT_EQ(text(edit), "");
  EXPECT_EQ(heard.calls, std::vector<std::string>{"search "});
  EXPECT_EQ(property(button, "NormalImage"), "Skin2/BtnSearchNormal");
  // Leaving the empty box brings the placeholder back unreported; a click there empties it.
  heard.calls.clear();
  cegui(edit)->activate();
  cegui(edit)->deactivate();
  EXPECT_EQ(text(edit), "请输入玩家昵称或号码");
  // The placeholder is also put in as text, yet it must not be reported as a search or turn the
  // button into the clear button.
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_EQ(property(button, "NormalImage"), "Skin2/BtnSearchNormal");
  mouseOn(edit, CEGUI::LeftButton);
  EXPECT_EQ(text(edit), "");
  EXPECT_EQ(heard.calls, std::vector<std::string>{"search "});
}

TEST_F(RoomControl, HoverAsksThePlayerCard) {
  panel->addUser(user(22));
  card.calls.clear();
  hover(kUsers + "/Item1");
  EXPECT_EQ(card.calls, std::vector<std::string>{"player 22"});
  card.calls.clear();
  // The second row window exists but has no user, so no card may be asked for.
  hover(kUsers + "/Item2");
  EXPECT_TRUE(card.calls.empty());
}

TEST_F(RoomControl, ClearAndZOrderResetTheQueueButton) {
  const std::string button = kMic + "/Button1";
  IGuiStage* stage = m_mgr->getStage();
  ASSERT_NE(stage, nullptr);
  // The stage button's image before the mic is switched off, as the reference for the reset
  // further down.
  const std::string freeMic = property("FormStagePanel/Button1", "NormalImage");
  stage->setMicOff(true);
  // Proves that the image did change; otherwise the comparison after clear() would hold without
  // any reset.
  ASSERT_NE(property("FormStagePanel/Button1", "NormalImage"), freeMic);
  queue(1, 3);
  panel->addUser(user(1));
  panel->addMember(user(1));
  Gui::_tGuiUserStamp stamp;
  panel->setUserImage(stamp, 1);
  panel->setMicOrderFlag(true);
  // Beyond emptying the three lists, clear() drops the queue flag, restores the button caption and
  // puts the mic button on the stage window back to its first image. The stored stamp stays.
  panel->clear();
  EXPECT_EQ(panel->micOrderList()->getItemCount(), 0);
  EXPECT_EQ(panel->playerList()->getItemCount(), 0);
  EXPECT_EQ(panel->managerList()->getItemCount(), 0);
  EXPECT_EQ(text(button), "点歌上麦");
  EXPECT_FALSE(panel->inMicOrder());
  EXPECT_EQ(property("FormStagePanel/Button1", "NormalImage"), freeMic);
  EXPECT_EQ(panel->userImages().count(1), 1u);
  panel->setMicOrderFlag(true);
  // A z-order refresh resets the queue flag and caption too, so a caller that still needs them has
  // to set the flag again afterwards.
  panel->onZOrderRefreshed();
  EXPECT_EQ(text(button), "点歌上麦");
  EXPECT_FALSE(panel->inMicOrder());
}

TEST_F(RoomControl, WaitingMarksCountMasksAndEnabling) {
  // Counts how many of the eight waiting marks under a window are visible.
  const auto images = [](const std::string& parent) {
    int shown = 0;
    for (int n = 1; n <= 8; ++n) shown += property(parent + "/Image" + std::to_string(n), "Visible") == "true";
    return shown;
  };
  const std::string sheetButton = kPanel + "/SheetCtrl/SheetButton2";
  panel->setBusy(true);
  std::vector<int> seen;
  // The marks blink: sampled after each tick they are alternately all hidden and all shown,
  // beginning with hidden.
  for (int i = 0; i < 4; ++i) {
    tick(1, 0.25f);
    seen.push_back(images(kUsers));
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 8, 0, 8}));
  // setBusy() marks the user list, while setUserBusy() below marks the button of the users sheet;
  // the two do not share their marks.
  EXPECT_EQ(images(sheetButton), 0);
  panel->setBusy(false);
  EXPECT_EQ(images(kUsers), 0);
  // More ticks after switching off show that the blinking has really stopped and does not bring
  // the marks back.
  tick(2, 0.25f);
  EXPECT_EQ(images(kUsers), 0);
  panel->setUserBusy(true);
  // Two ticks, because the marks are still hidden after the first.
  tick(2, 0.25f);
  EXPECT_EQ(images(sheetButton), 8);
  panel->setUserBusy(false);
  EXPECT_EQ(images(sheetButton), 0);

  panel->setUserCount(12);
  EXPECT_EQ(text(sheetButton), "用户 12");

  // Disabling covers the sheet buttons, the search box with its button and six masks over the user
  // list; enableAll() takes them back.
  panel->disableAll();
  for (int n = 1; n <= 3; ++n) EXPECT_FALSE(enabled(kPanel + "/SheetCtrl/SheetButton" + std::to_string(n))) << n;
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(property(kUsers + "/Mask" + std::to_string(n), "Visible"), "true") << n;
  EXPECT_FALSE(enabled(kUsers + "/Edit1"));
  EXPECT_FALSE(enabled(kUsers + "/Button1"));
  // Despite the name, true hides the mask. The first argument counts from 1 and leaves the other
  // masks alone.
  panel->setMaskVisible(1, true);
  EXPECT_EQ(property(kUsers + "/Mask1", "Visible"), "false");
  EXPECT_EQ(property(kUsers + "/Mask2", "Visible"), "true");
  panel->enableAll();
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(enabled(kPanel + "/SheetCtrl/SheetButton" + std::to_string(n))) << n;
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(property(kUsers + "/Mask" + std::to_string(n), "Visible"), "false") << n;
  EXPECT_TRUE(enabled(kUsers + "/Edit1"));
  panel->setUserSheetEnabled(false);
  EXPECT_FALSE(enabled(sheetButton));
  // The first argument is for the button on the mic-order sheet, the second for the one on the
  // managers sheet.
  panel->setMicButtonsEnabled(false, true);
  EXPECT_FALSE(enabled(kMic + "/Button1"));
  EXPECT_TRUE(enabled(kManagers + "/Button1"));
  // Hides the third sheet button; showMemberSheet() brings it back.
  panel->hideMemberSheet();
  EXPECT_EQ(property(kPanel + "/SheetCtrl/SheetButton3", "Visible"), "false");
  panel->showMemberSheet();
  EXPECT_EQ(property(kPanel + "/SheetCtrl/SheetButton3", "Visible"), "true");
}

}  // namespace
}  // namespace formstest
