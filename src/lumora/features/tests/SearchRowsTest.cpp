// The row stores, checked on the calls their recording views receive.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clientkit/Doubles.h"
#include "lumora/features/SearchRows.h"

namespace {

typedef std::vector<std::string> Lines;

Gui::_tGuiRoomUserInfo user(int id, int vip, int level, int flag, const std::string& name = "") {
  Gui::_tGuiRoomUserInfo u;
  u.userId = id;
  // An empty name becomes "u" and the id, such as "u2" for id 2. Searches by that text rely on it.
  u.name = name.empty() ? "u" + std::to_string(id) : name;
  u.vipLevel = vip;
  u.level = level;
  u.value = flag;
  return u;
}

Gui::_tGuiRoomUserInfo manager(int id, int role, int vip, int level) {
  Gui::_tGuiRoomUserInfo u = user(id, vip, level, 0);
  u.role = role;
  return u;
}

Gui::_tGuiRoomInfo room(int id, const std::string& name, int lobby = 1) {
  Gui::_tGuiRoomInfo r;
  r.roomId = id;
  r.roomName = name;
  // The lobby is stored in roomType, the field that the lobby conditions of these tests are
  // matched against.
  r.roomType = lobby;
  return r;
}

Gui::_tGuiFriendInfo buddy(int id, const std::string& name, bool black = false, int online = -1) {
  Gui::_tGuiFriendInfo f;
  f.id = id;
  f.name = name;
  // The black flag goes into flag and the online value into lobby, which onlineCount is later
  // checked on.
  f.flag = black;
  f.lobby = online;
  return f;
}

// The ids of the rows a room-control list shows, top first, replayed from its calls.
std::vector<int> shownUsers(const kit::CallLog& log, bool members = false) {
  // Starts from an empty list and replays the whole log, so the result is right only if the log
  // has not been cleared since the first row was added.
  std::vector<int> rows;
  const std::string add = members ? "addMember" : "addUser";
  const std::string front = members ? "addMemberFront" : "addUserFront";
  const std::string after = members ? "insertMemberAfter" : "insertUserAfter";
  const std::string remove = members ? "removeMember" : "removeUser";
  for (const kit::Call& call : log.of("IGuiRoomControl")) {
    if (call.op == add) rows.push_back(call.arg<Gui::_tGuiRoomUserInfo>(0).userId);
    if (call.op == front) rows.insert(rows.begin(), call.arg<Gui::_tGuiRoomUserInfo>(0).userId);
    if (call.op == after) {
      const int r = call.arg<int>(0);
      auto at = std::find(rows.begin(), rows.end(), r);
      // Puts the row directly below the one named by the first argument. If that row is not in the
      // list, the new one goes to the end.
      rows.insert(at == rows.end() ? rows.end() : at + 1, call.arg<Gui::_tGuiRoomUserInfo>(1).userId);
    }
    // Removes every copy of the id, so a row that is moved by a removal and a new insertion
    // appears once.
    if (call.op == remove) rows.erase(std::remove(rows.begin(), rows.end(), call.arg<int>(0)), rows.end());
  }
  return rows;
}

class SearchRowsTest : public ::testing::Test {
 protected:
  kit::CallLog log;
  kit::RecIGuiMgr gui{&log};
};

TEST_F(SearchRowsTest, RoomUsersRunFromTheLargestKeyAndVipLevelsOneAndTwoCountAsOne) {
  CRoomPlayerSearch users(gui.getRoomControl());
  users.addRow(1, user(1, 1, 5, 0));
  users.addRow(2, user(2, 300, 5, 0));
  users.addRow(3, user(3, 2, 5, 0));
  // User 4 has VIP 1 and level 9 and must come before users 3 and 5 with VIP 2 and level 5. This
  // works only if the two VIP levels weigh the same.
  users.addRow(4, user(4, 1, 9, 0));
  users.addRow(5, user(5, 2, 5, 1));
  // 300 first; then VIP 1 and 2 alike by level, VIP flag, then id, largest first.
  EXPECT_EQ(shownUsers(log), (std::vector<int>{2, 4, 5, 3, 1}));
}

TEST_F(SearchRowsTest, ManagersRunByRoleWeightThenVipAndLevel) {
  CRoomManageSearch managers(gui.getRoomControl());
  managers.addRow(10, manager(10, 1000, 0, 1));
  managers.addRow(11, manager(11, 1006, 0, 1));
  managers.addRow(12, manager(12, 1003, 100, 3));
  managers.addRow(13, manager(13, 1003, 100, 4));
  managers.addRow(14, manager(14, 1003, 200, 1));
  managers.addRow(15, manager(15, 1003, 100, 4));
  managers.addRow(16, manager(16, 1004, 900, 9));
  // Roles do not run by number: 1006 comes before 1000, then 1003, then 1004. Row 16 stays last
  // despite VIP 900, so role outweighs VIP. Within 1003, VIP 200 leads, level 4 beats level 3, and
  // 15 comes before 13 because the larger id wins a tie.
  EXPECT_EQ(shownUsers(log, true), (std::vector<int>{11, 10, 14, 15, 13, 12, 16}));
}

TEST_F(SearchRowsTest, AFriendSearchMatchesIdsAndNames) {
  CFriendSearch friends(gui.getFriendList());
  friends.addRow(5120, buddy(5120, "alpha"));
  friends.addRow(7, buddy(7, "has 12 inside"));
  friends.addRow(8, buddy(8, "other"));
  friends.addRow(33, buddy(33, "1 2"));
  log.clear();
  // Matches any part of the id or the name: 5120 contains "12", and so does the name of row 7. "1
  // 2" does not match, because the digits have to stand together.
  friends.search("12");
  EXPECT_TRUE(friends.isVisible(5120));
  EXPECT_TRUE(friends.isVisible(7));
  EXPECT_FALSE(friends.isVisible(8));
  EXPECT_FALSE(friends.isVisible(33));
  // Rows are walked by id: 7 refreshed, 8 and 33 removed, 5120 refreshed.
  EXPECT_EQ(log.lines({"IGuiFriendList"}), (Lines{"IGuiFriendList.addFriend({})", "IGuiFriendList.deleteFriend(8)",
                                                  "IGuiFriendList.deleteFriend(33)", "IGuiFriendList.addFriend({})"}));
}

TEST_F(SearchRowsTest, ARoomSearchThatMatchesNothingHidesEveryRoomAndReportsOnce) {
  CRoomSearch rooms(gui.getRoomList());
  _tRoomSearchCondition lobby;
  lobby.lobby = 1;
  // Searching before any row exists sets the condition that later rows are tested against as they
  // are added. Both rooms are in lobby 1, so both are visible at once.
  rooms.search(lobby);
  rooms.addRow(101, room(101, "karaoke"));
  rooms.addRow(102, room(102, "night"));
  EXPECT_EQ(rooms.visibleCount(), 2u);
  log.clear();
  _tRoomSearchCondition none;
  none.keys = {"zzz"};
  rooms.search(none);
  EXPECT_EQ(rooms.visibleCount(), 0u);
  // Each hidden room is taken out singly, and the empty result is then reported once with the
  // count 0 and the keywords used.
  EXPECT_EQ(log.lines({"IGuiRoomList"}), (Lines{"IGuiRoomList.removeRoom(101)", "IGuiRoomList.removeRoom(102)",
                                                "IGuiRoomList.showSearchResult(0, {})"}));
  EXPECT_EQ(log.of("IGuiRoomList", "showSearchResult").at(0).arg<std::vector<std::string>>(1), Lines{"zzz"});

  // Keywords: the first names, any id; a group map narrows to its rooms.
  _tRoomSearchCondition keyed;
  // One matching keyword is enough: "night" is the name of room 102, and "101" is the id of the
  // other room.
  keyed.keys = {"night", "101"};
  rooms.search(keyed);
  EXPECT_TRUE(rooms.isVisible(101));
  EXPECT_TRUE(rooms.isVisible(102));
  Gui::_tGuiGroupInfo group;
  group.roomIds = {102};
  // The group narrows the keyword result. Room 101 still matches its keyword but is not in the
  // group's list, so it goes out of view.
  keyed.groups[1] = group;
  rooms.search(keyed);
  EXPECT_FALSE(rooms.isVisible(101));
  EXPECT_TRUE(rooms.isVisible(102));
}

TEST_F(SearchRowsTest, PracticeRoomsMatchTheirKeywordOrTheirLobby) {
  CGreenRoomSearch rooms(gui.getGreenRoomList());
  rooms.addRow(5, room(5, "quiet", 0));
  rooms.addRow(6, room(6, "loud", 2));
  EXPECT_TRUE(rooms.isVisible(5));  // the empty condition's lobby is 0
  EXPECT_FALSE(rooms.isVisible(6));
  log.clear();
  _tGreenRoomSearchCondition key;
  key.key = "none";
  rooms.search(key);
  EXPECT_EQ(log.count("IGuiGreenRoomList", "showSearchResult"), 1u);
  EXPECT_EQ(log.of("IGuiGreenRoomList", "showSearchResult").at(0).arg<std::vector<std::string>>(1), Lines{"none"});
  // The id counts as a keyword match too. Room 6 lies in lobby 2 while the condition's lobby is
  // still 0, so the keyword alone brings it in.
  key.key = "6";
  rooms.search(key);
  EXPECT_TRUE(rooms.isVisible(6));
}

TEST_F(SearchRowsTest, ReplacingARowRemovesRefreshesOrMovesIt) {
  CRoomPlayerSearch users(gui.getRoomControl());
  users.addRow(1, user(1, 0, 1, 0, "anna"));
  users.addRow(2, user(2, 0, 5, 0, "bert"));
  users.search("a");
  EXPECT_TRUE(users.isVisible(1));
  EXPECT_FALSE(users.isVisible(2));
  // An empty text matches every row, so both users are back in view before the replacements are
  // checked.
  users.search("");
  // A change of K3 alone refreshes in place.
  log.clear();
  EXPECT_EQ(users.replaceRow(1, user(1, 0, 1, 1, "anna")), 0);
  // The store updates the row in both the user list and the member list, without removing it from
  // either.
  EXPECT_EQ(log.lines({"IGuiRoomControl"}),
            (Lines{"IGuiRoomControl.updateUser({})", "IGuiRoomControl.updateMember({})"}));
  // A change of K1 moves it: out of the view, then in at its new place.
  log.clear();
  // VIP goes from 0 to 300, which lifts user 1 above user 2 and so to the front.
  EXPECT_EQ(users.replaceRow(1, user(1, 300, 1, 1, "anna")), 0);
  EXPECT_EQ(log.lines({"IGuiRoomControl"}),
            (Lines{"IGuiRoomControl.removeUser(1)", "IGuiRoomControl.addUserFront({})"}));
  // A visible row that stops matching leaves the view.
  users.search("ann");
  log.clear();
  EXPECT_EQ(users.replaceRow(1, user(1, 300, 1, 1, "zed")), 0);
  EXPECT_EQ(log.lines({"IGuiRoomControl"}), (Lines{"IGuiRoomControl.removeUser(1)"}));
  EXPECT_FALSE(users.isVisible(1));
  Gui::_tGuiRoomUserInfo out;
  // Leaving the view does not delete the row. The store still holds it with the new name.
  ASSERT_EQ(users.getRow(1, out), 0);
  EXPECT_EQ(out.name, "zed");
}

TEST_F(SearchRowsTest, AddingAnIdTwiceKeepsOneRowAtTheSecondPlace) {
  CRoomPlayerSearch users(gui.getRoomControl());
  users.addRow(1, user(1, 100, 1, 0));
  users.addRow(2, user(2, 200, 1, 0));
  users.addRow(3, user(3, 300, 1, 0));
  EXPECT_EQ(shownUsers(log), (std::vector<int>{3, 2, 1}));
  // The first record put id 1 at the bottom with VIP 100, and the second puts it on top with 400.
  // The size stays 3, so the old row is replaced and not kept beside the new one.
  users.addRow(1, user(1, 400, 1, 0));
  EXPECT_EQ(users.size(), 3u);
  EXPECT_EQ(shownUsers(log), (std::vector<int>{1, 3, 2}));
  // A hidden row added again takes the new record without a view call.
  users.search("u2");
  log.clear();
  users.addRow(3, user(3, 100, 1, 0));
  EXPECT_TRUE(log.of("IGuiRoomControl").empty());
  EXPECT_EQ(users.size(), 3u);
}

TEST_F(SearchRowsTest, SetViewShowsEveryRowAndANullViewDetaches) {
  CFriendSearch friends(nullptr);
  friends.addRow(1, buddy(1, "a"));
  friends.addRow(2, buddy(2, "b"));
  // Hides row 2 while there is no view, so the two addFriend calls below show that attaching a
  // view puts in hidden rows as well.
  friends.search("a");
  friends.setView(gui.getFriendList());
  EXPECT_EQ(log.count("IGuiFriendList", "addFriend"), 2u);
  // After detaching, adding, removing and searching still work on the stored rows but make no view
  // call. Rows 2 and 3 are left at the end.
  friends.setView(nullptr);
  log.clear();
  friends.addRow(3, buddy(3, "a3"));
  friends.removeRow(1);
  friends.search("");
  EXPECT_TRUE(log.of("IGuiFriendList").empty());
  EXPECT_EQ(friends.size(), 2u);
  EXPECT_EQ(friends.visibleCount(), 2u);
}

TEST_F(SearchRowsTest, UnknownIdsChangeNothing) {
  CMemberManageSearch members(gui.getRoomManager());
  Gui::_tGuiRoomMemberMgr m;
  m.playerId = 4;
  m.name = "m";
  members.addRow(4, m);
  log.clear();
  Gui::_tGuiRoomMemberMgr out;
  // An unknown id gives -1 from all three operations, with no view call and no new row. Replacing
  // does not add the row.
  EXPECT_EQ(members.replaceRow(9, m), -1);
  EXPECT_EQ(members.removeRow(9), -1);
  EXPECT_EQ(members.getRow(9, out), -1);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(members.size(), 1u);
  // The member page's row operations are the contract's add and remove.
  EXPECT_EQ(members.removeRow(4), 0);
  EXPECT_EQ(log.lines({"IGuiRoomManager"}), (Lines{"IGuiRoomManager.removeMember(4)"}));
  CMemberCheckSearch applies(gui.getRoomManager());
  Gui::_tGuiRoomMemberApply a;
  a.playerId = 6;
  applies.addRow(6, a);
  applies.removeRow(6);
  // The log was not cleared after the member check, so its removeMember(4) still leads the list.
  // The two stores share one window but use different calls for their rows.
  EXPECT_EQ(log.lines({"IGuiRoomManager"}), (Lines{"IGuiRoomManager.removeMember(4)", "IGuiRoomManager.addApply({})",
                                                   "IGuiRoomManager.removeApply(6)"}));
}

TEST_F(SearchRowsTest, TheFriendStoreAnswersBlackFlagsAndCountsTheOnline) {
  CFriendSearch friends(gui.getFriendList());
  friends.addRow(1, buddy(1, "a", true, 1));
  friends.addRow(2, buddy(2, "b", false, 1));
  friends.addRow(3, buddy(3, "c", false, 0));
  // getValueByKey is called through the base interface. For friends it gives the black flag as 1
  // or 0, and an unknown id such as 99 also gives 0.
  IBaseSeatch& store = friends;
  EXPECT_EQ(store.getValueByKey(1), 1);
  EXPECT_EQ(store.getValueByKey(2), 0);
  EXPECT_EQ(store.getValueByKey(99), 0);
  // Friends 1 and 2 have the online value 1 and friend 3 has 0, so two are counted. The black flag
  // of friend 1 does not exclude it.
  EXPECT_EQ(friends.onlineCount(), 2);
  CRoomPlayerSearch users(nullptr);
  users.addRow(1, user(1, 0, 0, 0));
  // The id is present here, so the 0 is this store's answer for a row it holds and not the sign of
  // a missing one.
  EXPECT_EQ(static_cast<IBaseSeatch&>(users).getValueByKey(1), 0);
}

}  // namespace
