// Game information: effective roles, quotas, managers present, room users, avatar part
// lists, friend requests, the plug-in's queue answers and the received-sequence statistic.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "clientkit/NetDoubles.h"
#include "lumora/features/CGameInfo.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

// The third value is the room in which the role was granted, not the room the player is in.
Net::_tNetPlayerInfo player(int id, int role, int roleRoom) {
  Net::_tNetPlayerInfo p;
  p.idx = id;
  p.roleCode = uint32_t(role);
  p.memberRoomId = uint32_t(roleRoom);
  return p;
}

// A room user item names no role room; the game information adds it when the user is stored.
Net::_tNetRoomUserItem roomUser(int id, int role) {
  Net::_tNetRoomUserItem u;
  u.idx = id;
  u.nick = "user" + std::to_string(id);
  u.male = 0;
  u.level = 7;
  u.roleCode = role;
  u.vipLevel = 150;
  u.isVip = 1;
  return u;
}

// A role counts when its room equals the room asked for, otherwise the result is 1005. Role 1006
// skips the comparison: granted in room 77, it still holds in room 5.
TEST(GameInfo, TheEffectiveRoleCountsOnlyInItsRoomAndAGameMasterEverywhere) {
  // The scope has to exist before the calls, since it collects the log lines that are checked at
  // the end.
  testlog::Scope log;
  CGameInfo info;
  struct Case {
    int role, roleRoom, room, effective;
  };
  const Case cases[] = {
      {1006, 0, 5, 1006}, {1006, 77, 5, 1006}, {1000, 77, 77, 1000}, {1000, 77, 5, 1005},
      {1003, 9, 9, 1003}, {1004, 9, 0, 1005},  {1005, 0, 0, 1005},
  };
  for (const Case& c : cases)
    EXPECT_EQ(info.getRoleInRoom(c.room, player(1, c.role, c.roleRoom)), c.effective)
        << c.role << " of room " << c.roleRoom << " in room " << c.room;
  EXPECT_TRUE(log.contains(0, "Player Permission 1000"));
  EXPECT_TRUE(log.contains(0, "<4>game  "));
}

// True means that the limit is reached, so a caller must read it as "no more". The limits are 2
// for role 1001, 50 for 1002 and 1003, and 1000 for 1004. Roles 1005 and 1000 are not full at the
// counts tried here.
TEST(GameInfo, RoleQuotasFillAtTheirLimits) {
  struct Case {
    int role, holders;
    bool full;
  };
  const Case cases[] = {
      {1001, 2, true},   {1001, 1, false},   {1002, 50, true},   {1002, 49, false},     {1003, 50, true},
      {1003, 49, false}, {1004, 1000, true}, {1004, 999, false}, {1005, 100000, false}, {1000, 5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CGameInfo::canGrantRole(c.role, c.holders), c.full) << c.role << " " << c.holders;
}

// Roles 1000, 1001 and 1002 count as managers, 1003 and 1004 do not. The player must be in the
// list of room users and also have a record, and his role must belong to this room.
TEST(GameInfo, AManagerIsPresentAtTheFirstOwnerViceOwnerOrHostOfTheRoom) {
  testlog::Scope log;
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> users;      // room users with records: id, role in this room
    std::vector<int> orphans;                    // room user ids without a record
    std::vector<std::pair<int, int>> outsiders;  // records of players who are no room users
    bool present;
  };
  const std::vector<Case> cases = {
      {"nobody", {}, {}, {}, false},
      {"members and assistants", {{1, 1004}, {2, 1003}, {3, 1005}}, {}, {}, false},
      {"a host", {{1, 1004}, {2, 1002}}, {}, {}, true},
      {"a vice owner", {{3, 1001}}, {}, {}, true},
      {"the owner", {{4, 1000}}, {}, {}, true},
      {"ids without a record are skipped", {{1, 1004}}, {0, 99}, {}, false},
      {"a host who is no room user", {{6, 1004}}, {}, {{5, 1002}}, false},
  };
  for (const Case& c : cases) {
    CGameInfo info;
    Net::_tNetRoomInfo room;
    room.roomId = 12;
    // The room has to be set before the users are added, because each added user takes the current
    // room as his role room.
    info.setRoomInfo(room);
    for (const auto& [id, role] : c.users) info.addRoomUser(roomUser(id, role));
    for (int id : c.orphans) {
      info.addRoomUser(roomUser(id, 1000));
      // Removes only the record and leaves the number in the user list. The user was added with
      // role 1000, so the case would report a manager if the record were still found.
      info.removeRoomPlayer(id);
    }
    // Stores a record without adding the number to the user list, so even role 1002 must not
    // count.
    for (const auto& [id, role] : c.outsiders) info.setRoomPlayer(player(id, role, 12));
    EXPECT_EQ(info.hasRoomManagerPresent(), c.present) << c.what;
  }
  // A role granted in another room does not count here.
  CGameInfo info;
  Net::_tNetRoomInfo room;
  room.roomId = 12;
  info.setRoomInfo(room);
  info.addRoomUser(roomUser(7, 1000));
  // The user stays in the list with role 1000, but the role now belongs to room 13 and is worth
  // nothing in room 12.
  info.findRoomPlayer(7)->memberRoomId = 13;
  EXPECT_FALSE(info.hasRoomManagerPresent());
}

// Adding a user with the own number also updates the own record, including role and role room. A
// brief update changes such things as name and level of crown, but neither the role nor the list
// of users.
TEST(GameInfo, AnOwnRoomUserTakesTheRoomAsItsRoleRoomAndABriefUpdateLeavesTheUsersAlone) {
  CGameInfo info;
  info.setSelfInfo(player(8, 1005, 0));
  Net::_tNetRoomInfo room;
  room.roomId = 31;
  info.setRoomInfo(room);
  info.addRoomUser(roomUser(8, 1003));
  EXPECT_EQ(info.getSelfInfo()->roleCode, 1003u);
  EXPECT_EQ(info.getSelfInfo()->memberRoomId, 31u);
  EXPECT_EQ(info.getSelfInfo()->nick, "user8");
  EXPECT_EQ(info.getSelfInfo()->level, 7u);
  ASSERT_NE(info.findRoomPlayer(8), nullptr);
  EXPECT_EQ(info.findRoomPlayer(8)->memberRoomId, 31u);
  EXPECT_EQ(info.roomUsers(), (std::set<int>{8}));

  // Number 9 is unknown so far: the brief update creates a record for it, yet does not make it a
  // room user.
  Net::_tNetRoomUserItem brief = roomUser(9, 1000);
  brief.nick = "renamed";
  info.updateRoomUserBrief(brief);
  EXPECT_EQ(info.roomUsers(), (std::set<int>{8}));
  ASSERT_NE(info.findRoomPlayer(9), nullptr);
  EXPECT_EQ(info.findRoomPlayer(9)->nick, "renamed");
  EXPECT_EQ(info.findRoomPlayer(9)->roleCode, 1005u);  // the brief update carries no role
  brief = roomUser(8, 1000);
  brief.nick = "me again";
  brief.vipLevel = 300;
  info.updateRoomUserBrief(brief);
  EXPECT_EQ(info.getSelfInfo()->nick, "me again");
  EXPECT_EQ(info.getSelfInfo()->vipLevel, 300u);
  // The brief item carried role 1000, and the role from the full item stays.
  EXPECT_EQ(info.getSelfInfo()->roleCode, 1003u);
  // The result is the number of entries removed, so a second call for the same user gives 0.
  EXPECT_EQ(info.removeRoomUserId(8), 1);
  EXPECT_EQ(info.removeRoomUserId(8), 0);
}

// The middle number of a part is its kind: 101 goes to the decorations, while 100 and 1 go to the
// clothing. The body comes last in the decorations, 201 for the exact name "yadang" and 100 for
// the others here. The comparison is case-sensitive, so "Yadang" gets 100.
TEST(GameInfo, AvatarPartListsSplitByKindAndEndWithTheBody) {
  CGameInfo info;
  struct Case {
    const char* model;
    std::vector<Net::_tNetAvatarPart> parts;
    std::vector<int> clothing, decorations;
  };
  const std::vector<Case> cases = {
      {"xiawa", {}, {}, {100}},
      {"yadang", {}, {}, {201}},
      {"Yadang", {}, {}, {100}},
      {"yadang", {{3, 100, 1001}, {7, 101, 2001}, {1, 1, 1002}}, {1001, 1002}, {2001, 201}},
  };
  for (const Case& c : cases) {
    Net::_tNetPlayerInfo p;
    p.avatarModel = c.model;
    p.avatarParts = c.parts;
    std::vector<int> clothing{-7}, decorations{-8};  // the lists are appended to
    EXPECT_TRUE(info.getAvatarPartIds(p, clothing, decorations));
    std::vector<int> wantClothing{-7}, wantDecorations{-8};
    wantClothing.insert(wantClothing.end(), c.clothing.begin(), c.clothing.end());
    wantDecorations.insert(wantDecorations.end(), c.decorations.begin(), c.decorations.end());
    EXPECT_EQ(clothing, wantClothing) << c.model;
    EXPECT_EQ(decorations, wantDecorations) << c.model;
  }
}

// Requests leave in the order they came. On an empty queue the result is false and the record
// keeps its old content, so a caller must test the result before using it.
TEST(GameInfo, FriendRequestsComeOldestFirstAndAnEmptyQueueLeavesTheOutRecord) {
  CGameInfo info;
  Net::_tNetFriendInfo first, second, out;
  first.idx = 1;
  second.idx = 2;
  info.pushFriendRequest(first);
  info.pushFriendRequest(second);
  ASSERT_TRUE(info.popFriendRequest(out));
  EXPECT_EQ(out.idx, 1);
  ASSERT_TRUE(info.popFriendRequest(out));
  EXPECT_EQ(out.idx, 2);
  out.nick = "untouched";
  EXPECT_FALSE(info.popFriendRequest(out));
  EXPECT_EQ(out.idx, 2);
  EXPECT_EQ(out.nick, "untouched");
}

// The queue answers come from one of two places: the stored entry if the player asked about is the
// current singer, otherwise the plug-in. Before the plug-in is set they are 0 and false.
TEST(GameInfo, ThePluginsQueueAnswersAndTheSingersOwnNumber) {
  kit::CallLog log;
  kit::RecINetGameInfo net(&log);
  CGameInfo info;
  info.setSelfInfo(player(5, 1005, 0));
  // Without the plug-in's data: 0 and false (the hardware check must not crash).
  EXPECT_EQ(info.getRoomUserCount(), 0);
  EXPECT_EQ(info.getRoomUserIndex(5), 0);
  EXPECT_EQ(info.getSelfRoomUserValue(), 0);
  EXPECT_FALSE(info.isHardwareChanged());

  info.setNetGameInfo(&net);
  net.answer("getMicQueueCount", 6);
  net.answer("getMicQueueIndex", 3);
  net.answer("getMicQueueValue", 44);
  net.answer("isKxSoundCard", true);
  EXPECT_EQ(info.getRoomUserCount(), 6);
  EXPECT_EQ(info.getRoomUserIndex(9), 3);
  EXPECT_EQ(info.getSelfRoomUserValue(), 44);
  EXPECT_TRUE(info.isHardwareChanged());
  // The own value is asked with the own number 5, although the caller passes none.
  EXPECT_EQ(log.lines({"INetGameInfo"}),
            (std::vector<std::string>{"INetGameInfo.getMicQueueCount()", "INetGameInfo.getMicQueueIndex(9)",
                                      "INetGameInfo.getMicQueueValue(5)", "INetGameInfo.isKxSoundCard()"}));

  // The current singer's position and value are the number kept in his queue entry.
  Net::_tNetMicOrderItem singer;
  singer.idx = 5;
  // This one number answers for both position and value, and the plug-in is no longer asked, as
  // the empty log below shows.
  singer.songIdx = 17;
  info.setSingerMicInfo(singer);
  log.clear();
  EXPECT_EQ(info.getRoomUserIndex(5), 17);
  EXPECT_EQ(info.getSelfRoomUserValue(), 17);
  EXPECT_TRUE(log.calls.empty());
}

// The loss is the count of skipped numbers divided by the distance from the first number, cut to a
// whole percent. For 1, 5, 7 that is 3 + 1 over 6, so 66. At distance zero there is nothing to
// divide by and the old ratio stays. A step back takes nothing off the count: in 1, 5, 2, 6 the
// first gap gives 3/4, and the later ratios of one or more are dropped.
TEST(GameInfo, TheReceivedSequenceCountsTheMissingNumbers) {
  struct Case {
    const char* what;
    std::vector<int> numbers;
    int percent;
  };
  const std::vector<Case> cases = {
      {"nothing received", {}, 0},
      {"negative numbers ignored", {-1, -5}, 0},
      {"in order", {1, 2, 3, 4}, 0},
      {"one gap of two lost", {1, 2, 5}, 50},
      {"gaps of three and one lost", {1, 5, 7}, 66},  // 3 + 1 lost of 6
      {"a negative number between", {1, -3, 2, 5}, 50},
      {"the first number starts the count", {10, 11, 13}, 33},
      {"a repeated first number leaves the ratio", {4, 4}, 0},
      {"a number back to the first leaves the ratio", {1, 2, 5, 5, 1}, 50},
      {"a ratio of one or more is not stored", {1, 5, 2, 6}, 75},  // 3/1 and 6/5 are dropped
  };
  for (const Case& c : cases) {
    CGameInfo info;
    for (int n : c.numbers) info.addRecvSeq(n);
    EXPECT_EQ(info.getRecvLossPercent(), c.percent) << c.what;
  }
}

// After a reset the next number becomes the first one. Without it, 100 would count as a gap of 94
// after 5 and push the loss to 96 percent.
TEST(GameInfo, TheReceivedSequenceRestartsAfterAReset) {
  CGameInfo info;
  for (int n : {1, 2, 5}) info.addRecvSeq(n);
  EXPECT_EQ(info.getRecvLossPercent(), 50);
  info.resetRecvSeqStat();
  for (int n : {100, 101}) info.addRecvSeq(n);  // 100 starts a new count
  EXPECT_EQ(info.getRecvLossPercent(), 0);
  info.clearRecvSeqStat();  // started, counting from 0
  // Counting from 0, the numbers 1, 2 and 3 are missing, which makes 3 of 4. After a plain reset
  // the same 4 would start the count and give 0.
  info.addRecvSeq(4);
  EXPECT_EQ(info.getRecvLossPercent(), 75);
}

// After each even number n, n/2 numbers are lost over a distance of n, so the ratio is 50 from the
// first gap on. The reader may see 0 before that, but a value outside 0 to 50 would mean that it
// caught a half-finished update.
TEST(GameInfo, TheReceivedSequenceIsFedOnOneThreadAndReadOnAnother) {
  CGameInfo info;
  std::thread transport([&] {
    for (int n = 0; n < 20000; n += 2) info.addRecvSeq(n);  // every other number lost
  });
  int last = 0;
  for (int i = 0; i < 2000; ++i) {
    last = info.getRecvLossPercent();
    EXPECT_GE(last, 0);
    EXPECT_LE(last, 50);
  }
  // The join makes sure that all numbers have been added before the final value is read. It also
  // ends the thread while the object it refers to still exists.
  transport.join();
  EXPECT_EQ(info.getRecvLossPercent(), 50);
}

// Role names are empty until init has filled them, and an unknown code stays empty afterwards.
TEST(GameInfo, RoleNamesAndLobbyData) {
  CGameInfo info;
  EXPECT_EQ(info.getRoleName(1000), "");
  info.init();
  EXPECT_EQ(info.getRoleName(1000), "室主");
  EXPECT_EQ(info.getRoleName(1006), "GM");
  EXPECT_EQ(info.getRoleName(999), "");
  Net::_tNetRoomInfo room;
  room.roomId = 3;
  info.setRoom(room);
  info.setRoomPlayer(player(2, 1005, 0));
  Net::_tNetFriendInfo f;
  f.idx = 4;
  info.setFriend(f);
  info.pushFriendRequest(f);
  info.setSelfInMicQueue(true);
  // Shows that the room was stored, so that its absence after the clearing means something.
  ASSERT_NE(info.findRoom(3), nullptr);
  info.removeRoom(99);
  // Empties the rooms, the room players, the friends and the waiting friend requests, and takes
  // back the flag for the own place in the microphone queue.
  info.clearLobbyData();
  EXPECT_EQ(info.findRoom(3), nullptr);
  EXPECT_EQ(info.findRoomPlayer(2), nullptr);
  EXPECT_EQ(info.findFriend(4), nullptr);
  EXPECT_FALSE(info.isSelfInMicQueue());
  EXPECT_FALSE(info.popFriendRequest(f));
}

// A phase outside the table is ignored instead of being used as an index. Zero stands for a phase
// that has not been marked, as entry 0 shows.
TEST(GameInfo, LoginStartsAreTickCounts) {
  CGameInfo info;
  info.markLoginStart(1);
  info.markLoginStart(7);  // no such phase
  EXPECT_NE(info.mLoginStartTime[1], 0u);
  EXPECT_EQ(info.mLoginStartTime[0], 0u);
}

}  // namespace
