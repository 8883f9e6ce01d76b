// The lobby's room list of the running plug-in: the lists after the lobby login,
// the room-list refresh, room information, room creation and the room-list
// notices, against the loopback lobby peer; the game clock is ticked by hand.
// Each case runs in a process of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LobbyCommands.h"
#include "LobbyPeer.h"
#include "LobbySessionTest.h"
#include "RecordingListener.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/frame/TimerMgr.h"

using rlkit::LobbyRequest;
using rlkit::waitUntil;
using Rows = std::vector<std::vector<std::string>>;

namespace {

using namespace lobbycmd;

// "创建房间" (GBK)
const char kCreateThing[] = "\xb4\xb4\xbd\xa8\xb7\xbf\xbc\xe4";

// A room-information reply (36) for the room with its owner.
rlkit::Bytes roomInfoFields(uint32_t roomId, uint32_t owner, const std::string& name) {
  rlkit::Bytes f;
  peer::PutU32(f, roomId);
  peer::PutU32(f, 11);
  peer::PutText(f, name);
  peer::PutU8(f, 0);
  peer::PutU32(f, 1);
  peer::PutU32(f, 0);
  peer::PutU32(f, owner);
  for (const char* t : {"2026-01-01", "s"}) peer::PutText(f, t);
  peer::PutU32(f, 80);
  for (const char* t : {"2027-01-01", "1", "hello", "10.2.2.2"}) peer::PutText(f, t);
  peer::PutU16(f, 7400);
  for (const char* t : {"notice", "2026-02-02", "logo.png"}) peer::PutText(f, t);
  for (int i = 0; i < 4; ++i) peer::PutU32(f, 1);
  peer::PutU32(f, 80);
  peer::PutText(f, "10.3.3.3");
  return f;
}

// The creation reply (65) or notice (82) for room `roomId` of player 900.
rlkit::Bytes createdFields(uint32_t roomId) {
  // Serves the answer to an own request and the unasked notice alike, because both carry the same
  // block. The room id is the third number, after a 0 and the player.
  rlkit::Bytes f;
  peer::PutU32(f, 0);
  peer::PutU32(f, 900);
  peer::PutU32(f, roomId);
  peer::PutText(f, "1.1.1.1");
  peer::PutU16(f, 81);
  peer::PutText(f, "My room");
  peer::PutU8(f, 0);
  peer::PutU8(f, 0);
  peer::PutU8(f, 1);
  peer::PutU8(f, 50);
  peer::PutText(f, "2.2.2.2");
  return f;
}

// The room-list refresh started by the login keeps asking beside the cases, so a case either puts
// those commands in the peer's background list and uses expect(), or waits with upTo().
class RoomListFlowTest : public LobbySessionTest<rlkit::RecordingListener> {
 protected:
  bool held(uint32_t roomId) {
    ac::RoomRecord room;
    return ac::CMngData::instance().getRoomInfo(room, roomId);
  }
  // The lobby login with the held rooms of its reply, the lists answered.
  void loggedIn(const std::vector<rlkit::LobbyRoom>& rooms = {}, rlkit::LobbyLists lists = rlkit::LobbyLists()) {
    accountLogin();
    rlkit::LobbyLogin login;
    login.rooms = rooms;
    lobbyLogin(login, "", lists);
  }
  // The next request of `command`, passing over those of `others` (the room-list
  // refresh started at the login may still ask).
  bool upTo(uint16_t command, LobbyRequest& request, const std::vector<uint16_t>& others) {
    // Ends with false on silence or on a command outside `others`, so an unexpected request fails
    // the case instead of being passed over.
    for (;;) {
      if (!lobbyPeer.next(request)) return false;
      if (request.command == command) return true;
      bool known = false;
      for (uint16_t other : others) known = known || other == request.command;
      if (!known) return false;
    }
  }
};

}  // namespace

TEST_F(RoomListFlowTest, TheListsAfterTheLobbyLoginInTheirOrder) {
  accountLogin();
  rlkit::LobbyLogin login;
  login.groupVersion = 5;
  login.rooms = {{301, "10.0.0.1", 7100, 1, "10.0.1.1"}, {302, "10.0.0.2", 7200, 2, "10.0.1.2"}};
  groupsLogin(login, {{1, "Pop", 0}, {2, "Rock", 1}}, {{301}, {302}});
  ASSERT_TRUE(lobbyPeer.answerPartInfo(login.idx, 500, 600, 7));
  rlkit::LobbyLists lists;
  lists.onlineFirst = 100;
  lists.onlineSecond = 200;
  lists.listed = {{401, "Listed"}};
  lists.friends = {{5, 11, 0}};
  lists.blacks = {{6, 0, 0}};
  // The refresh's mode-2 reply may come before or after the listed temporary room is
  // stored, and drops the temporary rooms it does not name: it names 401 as well.
  lists.simpleEx = {{302, "", 1, 1, 0}, {401, "", 1, 0, 0}};
  ASSERT_TRUE(listener.waitCall("onLoginLobby"));
  ASSERT_TRUE(lobbyPeer.answerLists(lists));
  ASSERT_TRUE(listener.waitCall("addBlackListItem"));
  // Rooms 301 and 302 come from the login, 401 from the list reply. The online times change
  // places: first 100 and second 200 are shown as 200, 100.
  EXPECT_EQ(rowsOf({"onLoginLobby", "addRoomGroup", "changeCoin", "addRoomListItem", "updateOnlineTime",
                    "addFriendListItem", "addBlackListItem"}),
            (Rows{{"onLoginLobby", "0", "", "lobby:11", "player:900"},
                  {"addRoomGroup", "1", "Pop", "true", "list:1"},
                  {"addRoomGroup", "2", "Rock", "false", "list:1"},
                  {"changeCoin", "500", "600"},
                  {"addRoomListItem", "room:301"},
                  {"addRoomListItem", "room:302"},
                  {"updateOnlineTime", "200", "100"},
                  {"addRoomListItem", "room:401"},
                  {"addFriendListItem", "friend:5"},
                  {"addBlackListItem", "black:6"}}));
  // The requests in their order; the room-list refresh runs beside them.
  std::vector<uint16_t> order;
  // The refresh works at its own pace and its requests can fall between these, so they are taken
  // out before the order is compared. kUserInfo comes twice, once for friend 5 and once for
  // black-list player 6.
  for (const LobbyRequest& r : lobbyPeer.seen)
    if (r.command != kSimple && r.command != kSimpleEx && r.command != kTmpRoomInfo) order.push_back(r.command);
  EXPECT_EQ(order, (std::vector<uint16_t>{kOnlineTime, kListEx, kFriendList, kUserInfo, kBlackList, kUserInfo,
                                          kGiftInfo, kUserSeel}));
  EXPECT_EQ(lobbyPeer.seen.front().command, kSimple) << "the room list starts its refresh first";
  // The temporary room without its address is asked for after the first address reply.
  std::vector<uint32_t> temporary;
  for (const LobbyRequest& r : lobbyPeer.seen)
    if (r.command == kTmpRoomInfo) temporary.push_back(rlkit::FieldU32(r, 0));
  ASSERT_FALSE(temporary.empty());
  EXPECT_EQ(temporary.front(), 302u);
  EXPECT_TRUE(ac::CTimerMgr::instance().isRunning(ac::kRoomInfoRefresh));
  // The held room that is not temporary is asked for.
  lobbyPeer.setBackground({kSimple, kSimpleEx, kTmpRoomInfo, kSystemInfo});
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kRoomInfo, request));
  // Of the three held rooms 301 alone has kind 1; 302 and 401 are temporary (kind 2), and the
  // short wait below shows that no second request follows.
  EXPECT_EQ(rlkit::RequestedIdxs(request), (std::vector<uint32_t>{301}));
  EXPECT_FALSE(lobbyPeer.next(request, 200)) << "not the temporary rooms";
  ac::RoomRecord listed;
  ASSERT_TRUE(ac::CMngData::instance().getRoomInfo(listed, 401));
  EXPECT_STREQ(listed.name, "Listed");
  EXPECT_EQ(listed.kind, 2);
}

TEST_F(RoomListFlowTest, AListThatIsNeverAnsweredDoesNotStopTheLaterOnes) {
  accountLogin();
  rlkit::LobbyLogin login;
  startLobby(login);
  ASSERT_TRUE(lobbyPeer.answerSystemBroad());
  ASSERT_TRUE(lobbyPeer.answerPartInfo(login.idx));
  ASSERT_TRUE(listener.waitCall("onLoginLobby"));
  LobbyRequest request;
  // Everything that comes before the friend list is answered, the refresh's requests too, so that
  // the thing gets as far as the friend list. The loop then leaves that request open.
  for (;;) {
    ASSERT_TRUE(lobbyPeer.next(request));
    if (request.command == kFriendList) break;
    if (request.command == kSimple || request.command == kSimpleEx) {
      ASSERT_TRUE(lobbyPeer.answerSimple(request, {}));
    }
    if (request.command == kOnlineTime) {
      rlkit::Bytes f;
      for (uint32_t v : {900u, 1u, 2u}) peer::PutU32(f, v);
      ASSERT_TRUE(lobbyPeer.send(kOnlineTime, request.sequence, f));
    }
    if (request.command == kListEx) {
      ASSERT_TRUE(lobbyPeer.answerRoomListEx(request, {}));
    }
  }
  // The friend list stays unanswered until the thing's time-out.
  lobbyPeer.setBackground(kBackground);
  // The ticks count toward the time-out once the thing is parked at wait id 18. Ticking earlier
  // would make the 59 and the 60 below unreliable.
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(18) == 1; }));
  // 59 ticks change nothing and the 60th gives the friend list up, after which the black list is
  // asked for.
  tick(59);
  EXPECT_FALSE(lobbyPeer.next(request, 200));
  tick();
  ASSERT_TRUE(lobbyPeer.expect(kBlackList, request));
  lobbyPeer.setBackground({kSimple, kSimpleEx, kTmpRoomInfo, kRoomInfo, kSystemInfo});
  ASSERT_TRUE(lobbyPeer.answerRelationList(request, {{6, 0, 0}}));
  ASSERT_TRUE(lobbyPeer.expect(kUserInfo, request));
  ASSERT_TRUE(lobbyPeer.answerUserInfo(6));
  ASSERT_TRUE(lobbyPeer.expect(kGiftInfo, request));
  ASSERT_TRUE(lobbyPeer.expect(kUserSeel, request));
  EXPECT_EQ(rlkit::RequestedIdxs(request), (std::vector<uint32_t>{900})) << "the own idx";
  EXPECT_EQ(rowsOf({"addBlackListItem", "addFriendListItem"}), (Rows{{"addBlackListItem", "black:6"}}));
}

TEST_F(RoomListFlowTest, TheRefreshTimerAsksForBothKindsAndUpdatesTheRooms) {
  loggedIn({{301, "10.0.0.1", 7100, 1, "10.0.1.1"}});
  lobbyPeer.setBackground({kTmpRoomInfo, kRoomInfo, kSystemInfo});
  listener.clear();
  // Thirty ticks are enough to set off the refresh: kSimple first, and kSimpleEx after its answer.
  // The login's own refresh may still be asking, so each wait lets the other kind pass.
  tick(30);
  LobbyRequest request;
  ASSERT_TRUE(upTo(kSimple, request, {kSimpleEx}));
  ASSERT_TRUE(lobbyPeer.answerSimple(request, {{301, "Renamed", 9, 4, 5}}));
  ASSERT_TRUE(upTo(kSimpleEx, request, {kSimple}));
  ASSERT_TRUE(lobbyPeer.answerSimple(request, {}));
  ASSERT_TRUE(listener.waitCall("updateRoomListItem"));
  EXPECT_EQ(argsOf("updateRoomListItem"), (std::vector<std::string>{"room:301"}));
  ac::RoomRecord room;
  ASSERT_TRUE(ac::CMngData::instance().getRoomInfo(room, 301));
  EXPECT_STREQ(room.name, "Renamed");
  EXPECT_EQ(room.connValue[0], 9);
}

TEST_F(RoomListFlowTest, OnlyAModeTwoReplyDropsTheTemporaryRoomsItLeavesOut) {
  rlkit::LobbyLists lists;
  // The login's refresh gets this mode-2 reply as well. It names both temporary rooms, since
  // leaving one out would drop it before the case begins.
  lists.simpleEx = {{302, "", 1, 1, 0}, {303, "", 1, 0, 1}};
  loggedIn({{302, "10.0.0.2", 7200, 2, "10.0.1.2"}, {303, "10.0.0.3", 7300, 2, "10.0.1.3"}}, lists);
  ASSERT_TRUE(held(302));
  lobbyPeer.setBackground({kTmpRoomInfo, kRoomInfo, kSystemInfo});
  listener.clear();
  tick(30);
  LobbyRequest request;
  ASSERT_TRUE(upTo(kSimple, request, {kSimpleEx}));
  ASSERT_TRUE(lobbyPeer.answerSimple(request, {}));
  ASSERT_TRUE(upTo(kSimpleEx, request, {kSimple}));
  // The kSimpleEx answer is held back here, so that a room lost at this point could be laid to the
  // empty kSimple reply.
  settle(1);
  EXPECT_TRUE(held(302)) << "a mode-99 reply drops nothing";
  EXPECT_TRUE(held(303));
  ASSERT_TRUE(lobbyPeer.answerSimple(request, {{303, "", 2, 1, 1}}));
  ASSERT_TRUE(listener.waitCall("deleteRoomListItem"));
  EXPECT_EQ(argsOf("deleteRoomListItem"), (std::vector<std::string>{"302"}));
  EXPECT_FALSE(held(302));
  EXPECT_TRUE(held(303));
}

TEST_F(RoomListFlowTest, AnAddedRoomIsAskedForAndAdded) {
  loggedIn();
  lobbyPeer.setBackground({kSimple, kSimpleEx, kTmpRoomInfo, kSystemInfo});
  listener.clear();
  rlkit::Bytes update;
  // Two 16-bit counts come first, 0 and 1, then the one id, 500, which is new to the plug-in.
  peer::PutU16(update, 0);
  peer::PutU16(update, 1);
  peer::PutU32(update, 500);
  ASSERT_TRUE(lobbyPeer.send(kRoomListUpdate, 0, update));
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kRoomInfo, request));
  EXPECT_EQ(rlkit::RequestedIdxs(request), (std::vector<uint32_t>{500}));
  // Another room's information first: the added room waits for its own.
  ASSERT_TRUE(lobbyPeer.send(kRoomInfo, request.sequence, roomInfoFields(501, 0, "Other")));
  // The other reply used the request's own sequence, so the sequence alone doesn't match a reply
  // to the waiting room; the room id does. The pause gives a wrong row time to appear.
  settle(1);
  EXPECT_EQ(listener.count("addRoomListItem"), 0);
  ASSERT_TRUE(lobbyPeer.send(kRoomInfo, request.sequence, roomInfoFields(500, 0, "Added")));
  ASSERT_TRUE(listener.waitCall("addRoomListItem"));
  EXPECT_EQ(argsOf("addRoomListItem"), (std::vector<std::string>{"room:500"}));
  ac::RoomRecord room;
  ASSERT_TRUE(ac::CMngData::instance().getRoomInfo(room, 500));
  EXPECT_STREQ(room.name, "Added");
  EXPECT_STREQ(room.serverAddress, "10.2.2.2");
  EXPECT_STREQ(room.secondAddress, "10.3.3.3");
  EXPECT_STREQ(room.infoText, "logo.png");
  EXPECT_EQ(room.serverPort, 7400);
}

TEST_F(RoomListFlowTest, ALogoNoticeKeeps127BytesAndARoomNotHeldLeavesTheList) {
  loggedIn({{301, "10.0.0.1", 7100, 1, "10.0.1.1"}});
  listener.clear();
  const auto logo = [&](uint32_t roomId, const std::string& path) {
    rlkit::Bytes f;
    peer::PutU32(f, roomId);
    peer::PutText(f, path);
    return lobbyPeer.send(kRoomLogo, 0, f);
  };
  ASSERT_TRUE(logo(301, std::string(200, 'p')));
  ASSERT_TRUE(listener.waitCall("updateRoomListItem"));
  ac::RoomRecord room;
  ASSERT_TRUE(ac::CMngData::instance().getRoomInfo(room, 301));
  // The field keeps 127 of the 200 bytes and a terminating 0; a longer path is cut, not refused.
  EXPECT_EQ(std::string(room.infoText), std::string(127, 'p'));
  // Room 999 isn't held, so there is no record to put the path in; the listener is told to remove
  // the id from its list.
  ASSERT_TRUE(logo(999, "x.png"));
  ASSERT_TRUE(listener.waitCall("deleteRoomListItem"));
  EXPECT_EQ(rowsOf({"updateRoomListItem", "deleteRoomListItem"}),
            (Rows{{"updateRoomListItem", "room:301"}, {"deleteRoomListItem", "999"}}));
}

TEST_F(RoomListFlowTest, AnOwnerChangeShowsBothOwnersAgain) {
  loggedIn({{301, "10.0.0.1", 7100, 1, "10.0.1.1"}});
  // Both players must be held before the owner changes, because the change writes into their
  // records.
  for (int32_t idx : {5, 6}) {
    net->queryPlayerInfo(idx);
    LobbyRequest request;
    ASSERT_TRUE(lobbyPeer.expect(kUserInfo, request));
    ASSERT_TRUE(lobbyPeer.answerUserInfo(idx));
  }
  ASSERT_TRUE(listener.waitCall("onGetPlayerInfo", 2));
  ASSERT_TRUE(lobbyPeer.send(kRoomInfo, 0, roomInfoFields(301, 5, "First")));
  ASSERT_TRUE(listener.waitCall("onGetPlayerInfo", 3));
  listener.clear();
  // Owner 5 becomes 6: the old owner's record loses the room's texts, the new one's gets the id,
  // "1" and the name, and the old owner is shown first. The call count starts at 1 again after
  // clear().
  ASSERT_TRUE(lobbyPeer.send(kRoomInfo, 0, roomInfoFields(301, 6, "Second")));
  ASSERT_TRUE(listener.waitCall("onGetPlayerInfo", 2));
  EXPECT_EQ(rowsOf({"onGetPlayerInfo"}), (Rows{{"onGetPlayerInfo", "player:5"}, {"onGetPlayerInfo", "player:6"}}));
  ac::CMngData& data = ac::CMngData::instance();
  ac::PlayerRecord five, six;
  data.getPlayerRecord(5, five);
  data.getPlayerRecord(6, six);
  EXPECT_STREQ(five.user.textI, "");
  EXPECT_STREQ(five.user.textJ, "");
  EXPECT_STREQ(six.user.textI, "301");
  EXPECT_STREQ(six.user.textJ, "1");
  EXPECT_STREQ(six.user.textK, "Second");
}

TEST_F(RoomListFlowTest, CreatingARoomSendsTheCutBlockAndReportsTheRoom) {
  loggedIn();
  Net::_tNetCreateRoomInfo info;
  // 30 characters, of which the first 20, up to 't', are sent.
  info.name = "abcdefghijklmnopqrstuvwxyz0123";
  info.flagA = 3;
  info.flagB = 4;
  // Wider than the one byte sent: 0x105 goes out as 5.
  info.value = 0x105;
  net->createRoom(900, info);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kCreateRoom, request));
  // name text, flagA, flagB, the low byte of value, the password flag, the password text.
  const rlkit::Bytes& f = request.fields;
  ASSERT_GE(f.size(), 2u);
  const size_t nameLength = (f[0] << 8) | f[1];
  ASSERT_EQ(nameLength, 20u);
  EXPECT_EQ(std::string(f.begin() + 2, f.begin() + 22), "abcdefghijklmnopqrst");
  // 2 + 20 bytes of name, four single bytes and the two-byte count of an empty password make 28.
  ASSERT_EQ(f.size(), 22u + 4 + 2);
  EXPECT_EQ((std::vector<uint8_t>(f.begin() + 22, f.end())), (std::vector<uint8_t>{3, 4, 5, 0, 0, 0}));
  ASSERT_TRUE(lobbyPeer.send(kCreateRoom, request.sequence, createdFields(300)));
  ASSERT_TRUE(listener.waitCall("onFeedbackCreateRoom"));
  EXPECT_EQ(argsOf("onFeedbackCreateRoom"), (std::vector<std::string>{"room:300", "0", ""}));
  EXPECT_TRUE(held(300));
}

TEST_F(RoomListFlowTest, EveryFailedCreationIsReported) {
  // Refused by the server, refused by the protocol client, never answered.
  loggedIn();
  Net::_tNetCreateRoomInfo info;
  info.name = "room";
  info.password = "secret-long";
  net->createRoom(900, info);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kCreateRoom, request));
  const rlkit::Bytes& f = request.fields;
  // Count and name take 6 bytes, then come four single bytes, so the password flag is at 6 + 3 =
  // 9. The password's count is at 10 and its text at 12, cut from 11 characters to 6.
  ASSERT_EQ(f.size(), 2u + 4 + 4 + 2 + 6);
  EXPECT_EQ(f[9], 1) << "password flag";
  EXPECT_EQ(std::string(f.begin() + 12, f.end()), "secret");
  ASSERT_TRUE(lobbyPeer.answerResult(request, 1));
  ASSERT_TRUE(listener.waitCall("onFeedbackCreateRoom"));
  // The listener's error text is built from a number: 3049 for the server's refusal, 9999 for the
  // time-out and 174 without a lobby link. Code 1 and the empty room are the same for the three.
  EXPECT_EQ(argsOf("onFeedbackCreateRoom"), (std::vector<std::string>{"room:0", "1", text(3049, kCreateThing)}));

  net->createRoom(900, info);
  ASSERT_TRUE(lobbyPeer.expect(kCreateRoom, request));
  // The request reaching the peer doesn't prove that the thing is parked yet; ticks before that
  // might not count toward its time-out.
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(32) == 1; }));
  tick(30);
  ASSERT_TRUE(listener.waitCall("onFeedbackCreateRoom", 2));
  EXPECT_EQ(argsOf("onFeedbackCreateRoom", 2), (std::vector<std::string>{"room:0", "1", text(9999, kCreateThing)}));

  lobbyPeer.close();
  // The third creation must start with the link already known to be down; otherwise it could be
  // sent and end another way.
  ASSERT_TRUE(listener.waitCall("onLogoutLobby"));
  net->createRoom(900, info);
  ASSERT_TRUE(listener.waitCall("onFeedbackCreateRoom", 3));
  EXPECT_EQ(argsOf("onFeedbackCreateRoom", 3), (std::vector<std::string>{"room:0", "1", text(174, kCreateThing)}));
}

TEST_F(RoomListFlowTest, LobbyAndRoomInformationComeFromTheHeldRecords) {
  loggedIn({{301, "10.0.0.1", 7100, 1, "10.0.1.1"}});
  listener.clear();
  // 11 and 301 are held, 12 and 302 are not. A miss is still answered, with code 1, a text and an
  // empty record, and the room call repeats the id asked for so that the caller can match it.
  net->getLobbyInfo(11);
  net->getLobbyInfo(12);
  net->getRoomInfo(301);
  net->getRoomInfo(302);
  ASSERT_TRUE(listener.waitCall("onGetRoomInfo", 2));
  EXPECT_EQ(rowsOf({"onGetLobbyServerInfo", "onGetRoomInfo"}),
            (Rows{{"onGetLobbyServerInfo", "0", "", "lobby:11"},
                  {"onGetLobbyServerInfo", "1", "大厅不存在！", "lobby:0"},
                  {"onGetRoomInfo", "0", "", "301", "room:301"},
                  {"onGetRoomInfo", "1", "房间不存在！", "302", "room:0"}}));
  LobbyRequest request;
  EXPECT_FALSE(lobbyPeer.next(request, 200)) << "nothing is sent";
}

TEST_F(RoomListFlowTest, ACreationNoticeHoldsTheRoomAndUpdatesIt) {
  loggedIn();
  listener.clear();
  // With no request behind it the notice still stores the room, which was not held before, and the
  // listener hears of it as an update.
  ASSERT_TRUE(lobbyPeer.send(kRoomCreated, 0, createdFields(310)));
  ASSERT_TRUE(listener.waitCall("updateRoomListItem"));
  EXPECT_EQ(argsOf("updateRoomListItem"), (std::vector<std::string>{"room:310"}));
  EXPECT_TRUE(held(310));
}
