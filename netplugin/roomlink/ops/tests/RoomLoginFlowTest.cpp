// The room login of the running plug-in against the loopback lobby and room
// peers after a lobby login; the game clock is ticked by hand. Each case runs
// in a process of its own.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "LobbyCommands.h"
#include "LobbyPeer.h"
#include "LobbySessionTest.h"
#include "RecordingListener.h"
#include "RoomPeer.h"
#include "RoomSessionTest.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/frame/TimerMgr.h"
#include "roomlink/ops/Response.h"
#include "roomlink/room/RoomInfo.h"
#include "roomlink/steps/StepKit.h"
#include "roomlink/steps/ThingList.h"

using rlkit::LobbyRequest;
using rlkit::waitUntil;
using Rows = std::vector<std::vector<std::string>>;

namespace {

using namespace lobbycmd;
using roomtest::kRoom;
// Its body is built by hand in the kick tests: the idx of the kicked player first, then that of
// the kicker, each written with PutU32.
constexpr uint16_t kRoomKick = 1028;

// Binds the room fixture to the recording listener. The parameterized fixtures below derive from
// this class and add only their parameter, so they share its inLobby, startRoom and settle steps.
class RoomLoginFlowTest : public RoomSessionTest<rlkit::RecordingListener> {};

// Answers the login one request at a time instead of through answerLogin, so that the room and
// password carried by EnterRoom can be checked on the way. Player 900 is both the own player and
// the singer here.
TEST_F(RoomLoginFlowTest, LoginToAHeldRoomReportsTheRoomItsUsersAndTheQueueFromTheSinger) {
  inLobby();
  startRoom("secret");
  rlkit::RoomState state;
  state.users = {900, 901, 902};
  // The singer is not part of the queue. The report still chains from it: 900 goes in after "0",
  // 903 after 900 and 904 after 903.
  state.queue = {{903, 11, 1, 1}, {904, 12, 2, 2}};
  state.singer = {900, 10, 0, 1};
  state.singerState = 3;
  // Pairs of idx and role: role 1 occurs once (901) and role 4 twice (902 and 903), which the
  // roleCount checks below rely on. 900 has no pair, so the own role 3 must come from the
  // EnterRoom answer.
  state.roles = {{901, 1}, {902, 4}, {903, 4}, {904, 7}};
  // ConfirmToken comes before EnterRoom, which names the room and its password.
  ASSERT_TRUE(roomPeer.answerToken());
  ASSERT_TRUE(roomPeer.answerEnter(1, 3));
  EXPECT_EQ(roomPeer.enteredRoom, kRoom);
  EXPECT_EQ(roomPeer.enteredPassword, "secret");
  ASSERT_TRUE(roomPeer.answerPanel());
  ASSERT_TRUE(roomPeer.answerAllInfo(state));
  // The third insert is the last row compared below, so waiting for it keeps the comparison from
  // running on a half-finished report.
  ASSERT_TRUE(listener.waitCall("insertRoomMicOrderListItem", 3));
  settle(1);
  EXPECT_EQ(rowsOf({"onLoginRoom", "addRoomUserListItem", "insertRoomMicOrderListItem"}),
            (Rows{{"onLoginRoom", "0", "0", "", "room:501", "player:900"},
                  {"addRoomUserListItem", "user:900"},
                  {"addRoomUserListItem", "user:901"},
                  {"addRoomUserListItem", "user:902"},
                  {"insertRoomMicOrderListItem", "0", "mic:900"},
                  {"insertRoomMicOrderListItem", "900", "mic:903"},
                  {"insertRoomMicOrderListItem", "903", "mic:904"}}));
  // The held singer's row is completed at once; the others' wait for their records.
  const Rows updates = rowsOf({"updateRoomUserListItem"});
  // Asserted rather than expected, because front() on an empty vector is undefined.
  ASSERT_FALSE(updates.empty());
  EXPECT_EQ(updates.front(), (std::vector<std::string>{"updateRoomUserListItem", "user:900"}));
  // State 3 goes with being in the room and 2 with being back in the lobby. The two timers swap in
  // the same way: kMachineLoad runs in the room and kRoomInfoRefresh in the lobby, as the logout
  // test checks from the other side.
  EXPECT_EQ(ac::CLinkState::instance().state.load(), 3);
  EXPECT_TRUE(ac::CTimerMgr::instance().isRunning(ac::kMachineLoad));
  EXPECT_FALSE(ac::CTimerMgr::instance().isRunning(ac::kRoomInfoRefresh));
  EXPECT_EQ(ac::CRoomInfo::instance().roleCount(1), 1);
  EXPECT_EQ(ac::CRoomInfo::instance().roleCount(4), 2);
  EXPECT_EQ(ac::CRoomInfo::instance().ownRole(), 3);
  EXPECT_TRUE(logContains("net login room use time:"));
  EXPECT_TRUE(folder.logHas("room id:501 av ip:10.0.0.1 port:8001"));
}

// The position of the first call of `name`, -1 without one.
int indexOf(const std::vector<std::string>& names, const std::string& name) {
  // Searching from the front gives the earliest call when a name was recorded more than once. The
  // result is an int so that -1 compares correctly with real positions.
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return int(i);
  return -1;
}

// Stops the login just before its last answer, the room state, to show that EnterRoom alone does
// not release a held thing.
TEST_F(RoomLoginFlowTest, AThingHeldBeforeTheEntryRunsOnceTheRoomIsEntered) {
  inLobby();
  ac::CThingsAdd* held = ac::CThingsAdd::create();
  ASSERT_NE(held, nullptr);
  // The step reports the coins to the listener, which makes changeCoin the visible sign that the
  // held thing has run.
  held->pushRunStep(nullptr, ac::kit::step(&ac::CMngNetListener::reportCoins));
  ASSERT_TRUE(ac::CThingQueue::instance().holdThing(held));
  startRoom();
  ASSERT_TRUE(roomPeer.answerToken());
  ASSERT_TRUE(roomPeer.answerEnter());
  ASSERT_TRUE(roomPeer.answerPanel());
  settle(1);
  EXPECT_EQ(listener.count("changeCoin"), 0) << "released before the room was entered";
  EXPECT_EQ(ac::CThingQueue::instance().heldCount(), 1u);
  // A default room state is enough to complete the entry, and that completion releases the held
  // thing.
  ASSERT_TRUE(roomPeer.answerAllInfo(rlkit::RoomState()));
  ASSERT_TRUE(listener.waitCall("changeCoin"));
  const std::vector<std::string> order = names();
  EXPECT_LT(indexOf(order, "onLoginRoom"), indexOf(order, "changeCoin"));
  EXPECT_EQ(ac::CThingQueue::instance().heldCount(), 0u);
  // Guards against the thing being run a second time after its release.
  EXPECT_EQ(listener.count("changeCoin"), 1);
}

class RoomStampTest : public RoomLoginFlowTest, public ::testing::WithParamInterface<int> {};

// Uses -1 for a count that is not known yet. Zero is a known count and must be reported like any
// other.
TEST_P(RoomStampTest, TheOwnStampCountIsReportedAfterTheEntryOnceKnown) {
  inLobby();
  ac::CMngData::instance().setOwnStampCount(GetParam());
  startRoom();
  ASSERT_TRUE(roomPeer.answerLogin(rlkit::RoomState()));
  // With the entry known to be recorded, indexOf cannot return -1 for onLoginRoom in the order
  // check at the end.
  ASSERT_TRUE(listener.waitCall("onLoginRoom"));
  settle(1);
  // For an unknown count the absence of the call is the whole result, so the checks on its
  // arguments are skipped.
  if (GetParam() == -1) {
    EXPECT_EQ(listener.count("getStampPlayerList"), 0);
    return;
  }
  ASSERT_EQ(listener.count("getStampPlayerList"), 1);
  EXPECT_EQ(argsOf("getStampPlayerList"), (std::vector<std::string>{"900", std::to_string(GetParam())}));
  const std::vector<std::string> order = names();
  EXPECT_LT(indexOf(order, "onLoginRoom"), indexOf(order, "getStampPlayerList"));
}

INSTANTIATE_TEST_SUITE_P(Counts, RoomStampTest, ::testing::Values(-1, 0, 7),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Test names may not contain a minus sign, so -1 becomes "unknown",
                           // while 0 and 7 become "count0" and "count7".
                           return info.param < 0 ? std::string("unknown") : "count" + std::to_string(info.param);
                         });

// One refused EnterRoom: the result byte sent, the code expected in onLoginRoom and the code whose
// text goes with it. The last two can differ: byte 6 shows code 0 with the text of 3007.
struct Refusal {
  uint8_t ret;
  int shownCode;
  int textCode;
};
// GoogleTest picks this up to print the parameter. The addition promotes the byte to int, so 10
// prints as 3011 and not as a character.
void PrintTo(const Refusal& r, std::ostream* os) { *os << "enter code " << 3001 + r.ret; }

class RoomRefusalTest : public RoomLoginFlowTest, public ::testing::WithParamInterface<Refusal> {};

// Follows a refusal through two reports: first the failed login, then the logout that the closing
// room link brings about.
TEST_P(RoomRefusalTest, EndsTheLoginAndClosesTheRoomLink) {
  inLobby();
  startRoom();
  ASSERT_TRUE(roomPeer.answerToken());
  ASSERT_TRUE(roomPeer.answerEnter(GetParam().ret));
  ASSERT_TRUE(listener.waitCall("onLoginRoom"));
  settle(1);
  // A failed login reports "1" first and carries no room or player, hence the zero idxs, although
  // the target room was 501.
  EXPECT_EQ(argsOf("onLoginRoom"), (std::vector<std::string>{"1", std::to_string(GetParam().shownCode),
                                                             roomText(GetParam().textCode), "room:0", "player:0"}));
  ASSERT_TRUE(roomPeer.waitClosed());
  EXPECT_EQ(ac::CMngData::instance().targetRoom(), 0);
  EXPECT_FALSE(ac::CLinkState::instance().roomTokenOk);
  // The failed login left state 3, so the close of its room link runs the room loss
  // back to the lobby.
  ASSERT_TRUE(listener.waitCall("onLogoutRoom"));
  settle(2);
  EXPECT_EQ(ac::CLinkState::instance().state.load(), 2);
  if (GetParam().ret == 10) {
    // 3011: the room is gone from the held rooms and from the client's list.
    ASSERT_TRUE(listener.waitCall("deleteRoomListItem"));
    EXPECT_EQ(argsOf("deleteRoomListItem"), (std::vector<std::string>{"501"}));
    ac::RoomRecord room;
    EXPECT_FALSE(ac::CMngData::instance().getRoomInfo(room, kRoom));
  } else {
    // The other refusals concern the entry and not the room's existence, so the room stays in the
    // client's list.
    EXPECT_EQ(listener.count("deleteRoomListItem"), 0);
  }
}

// Covers the three ways the codes pair up: both set but different, a shown code of 0, and both the
// same.
INSTANTIATE_TEST_SUITE_P(Codes, RoomRefusalTest,
                         ::testing::Values(Refusal{10, 3011, 31}, Refusal{6, 0, 3007}, Refusal{4, 3005, 3005}),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                           return "code" + std::to_string(3001 + info.param.ret);
                         });

// Singer 905 has no held record, so the room login must ask the lobby for it and hold back
// onLoginRoom until the answer arrives.
TEST_F(RoomLoginFlowTest, ASingerWhoseRecordIsNotHeldIsFetchedBeforeTheReport) {
  inLobby();
  startRoom();
  rlkit::RoomState state;
  state.users = {900, 905};
  state.singer = {905, 7, 0, 1};
  state.singerState = 3;
  ASSERT_TRUE(roomPeer.answerLogin(state));
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kUserInfo, request));
  EXPECT_EQ(rlkit::RequestedIdxs(request), (std::vector<uint32_t>{905}));
  settle(1);
  // The room peer has answered everything by now, so only the missing singer record can be
  // delaying the report.
  EXPECT_EQ(listener.count("onLoginRoom"), 0);
  ASSERT_TRUE(lobbyPeer.answerUserInfo(905));
  ASSERT_TRUE(listener.waitCall("onLoginRoom"));
  // The singer appears as player:905 and not player:0, which shows that the fetched record was in
  // place before the report was made.
  EXPECT_EQ(argsOf("onLoginRoom"), (std::vector<std::string>{"0", "0", "", "room:501", "player:905"}));
  ASSERT_TRUE(listener.waitCall("insertRoomMicOrderListItem"));
  EXPECT_EQ(argsOf("insertRoomMicOrderListItem"), (std::vector<std::string>{"0", "mic:905"}));
}

// Injects a successful reply for room 777 while the login waits for room 501, then sends the real
// reply to show that the wait was left intact.
TEST_F(RoomLoginFlowTest, AnEnterReplyForAnotherRoomKeepsTheLoginWaiting) {
  inLobby();
  startRoom();
  ASSERT_TRUE(roomPeer.answerToken());
  LobbyRequest enter;
  // The request is taken but not answered yet. Its sequence is kept, since the real reply further
  // down has to carry it.
  ASSERT_TRUE(roomPeer.expect(rlkit::kRoomEnter, enter));
  ac::CResponse response;
  const RoomIdentityRecord other{1, 0};
  // Called directly, past the room link. 3002 is the success code, 3001 plus result 1, so only the
  // room idx 777 sets this reply apart from the awaited one.
  response.RecvEnterRoom(0, 3002, &other, 777);
  settle(1);
  EXPECT_EQ(listener.count("onLoginRoom"), 0);
  // The login is still parked under 64, so the foreign reply neither completed nor dropped it.
  EXPECT_EQ(ac::CThingQueue::instance().parkedCount(64), 1u);
  rlkit::Bytes fields;
  // The same result 1 as in the foreign reply, followed by role 0.
  peer::PutU8(fields, 1);
  peer::PutU8(fields, 0);
  ASSERT_TRUE(roomPeer.send(rlkit::kRoomEnter, enter.sequence, fields));
  ASSERT_TRUE(roomPeer.answerPanel());
  ASSERT_TRUE(roomPeer.answerAllInfo(rlkit::RoomState()));
  ASSERT_TRUE(listener.waitCall("onLoginRoom"));
  EXPECT_EQ(argsOf("onLoginRoom"), (std::vector<std::string>{"0", "0", "", "room:501", "player:0"}));
}

TEST_F(RoomLoginFlowTest, AnUnansweredRoomStateIsAskedTwiceMore) {
  inLobby();
  startRoom();
  ASSERT_TRUE(roomPeer.answerToken());
  ASSERT_TRUE(roomPeer.answerEnter());
  ASSERT_TRUE(roomPeer.answerPanel());
  int asked = 0;
  LobbyRequest request;
  // Reads for at most 20 ms per tick, so each repeated request is counted as the clock moves on.
  // The limit of 400 ticks ends the loop if no report comes, and the wait after it then fails the
  // test.
  for (int t = 0; t < 400 && listener.count("onLoginRoom") == 0; ++t) {
    if (roomPeer.next(request, 20)) {
      ASSERT_EQ(request.command, rlkit::kRoomAllInfo);
      ++asked;
    }
    tick();
  }
  ASSERT_TRUE(listener.waitCall("onLoginRoom"));
  // The first request and its two repeats.
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(argsOf("onLoginRoom"), (std::vector<std::string>{"1", "9999", roomText(31), "room:0", "player:0"}));
}

TEST_F(RoomLoginFlowTest, SixHundredQueuedPlayersAskForTheFirstFiveHundred) {
  rlkit::RoomState state;
  state.users = {900};
  // Gives the queued players the idxs 2000 to 2599, apart from 900, so that a requested idx shows
  // its place in the queue.
  for (int32_t i = 0; i < 600; ++i) state.queue.push_back({2000 + i, 1, 0, 1});
  inRoom(state);
  // All 600 rows are inserted; the limit of 500 applies only to the records asked for.
  ASSERT_TRUE(listener.waitCall("insertRoomMicOrderListItem", 600));
  const std::set<uint32_t> asked = askedIdxs();
  // The set drops duplicates and is sorted. 500 distinct idxs with 2000 as the lowest and 2499 as
  // the highest can only be the unbroken first 500.
  ASSERT_EQ(asked.size(), 500u);
  EXPECT_EQ(*asked.begin(), 2000u);
  EXPECT_EQ(*asked.rbegin(), 2499u);
}

TEST_F(RoomLoginFlowTest, AKeepAliveTickInTheRoomSendsBoth) {
  inRoom(rlkit::RoomState());
  tick(25);
  LobbyRequest room, lobby;
  // The third argument of next is passed only in this test, where the keep-alives themselves are
  // the awaited requests. The two links are read separately, so the order between them is not
  // checked.
  ASSERT_TRUE(roomPeer.next(room, 3000, true));
  EXPECT_EQ(room.command, rlkit::kRoomKeepAlive);
  ASSERT_TRUE(lobbyPeer.next(lobby, 3000, true));
  EXPECT_EQ(lobby.command, kLobbyKeepAlive);
}

// Sending the leave request does not finish the logout; the room's notice that the own player 900
// has left does.
TEST_F(RoomLoginFlowTest, LogoutRoomLeavesForTheLobby) {
  inRoom(rlkit::RoomState());
  listener.clear();
  net->logoutRoom();
  LobbyRequest leave;
  ASSERT_TRUE(roomPeer.expect(rlkit::kRoomLeave, leave));
  // Another player's departure does not end the logout.
  ASSERT_TRUE(roomPeer.sendUserLeave(901));
  ASSERT_TRUE(listener.waitCall("playerLeaveRoom"));
  EXPECT_EQ(listener.count("onLogoutRoom"), 0);
  ASSERT_TRUE(roomPeer.sendUserLeave(900));
  ASSERT_TRUE(listener.waitCall("onLogoutRoom"));
  ASSERT_TRUE(roomPeer.waitClosed());
  settle(2);
  // A requested logout reports "0". A lost room link and a kick report "1", each with a text of
  // its own.
  EXPECT_EQ(argsOf("onLogoutRoom"), (std::vector<std::string>{"0", roomText(95)}));
  EXPECT_EQ(ac::CLinkState::instance().state.load(), 2);
  EXPECT_FALSE(ac::CTimerMgr::instance().isRunning(ac::kMachineLoad));
  EXPECT_TRUE(ac::CTimerMgr::instance().isRunning(ac::kRoomInfoRefresh));
  EXPECT_EQ(ac::CThingQueue::instance().parkedCount(4), 1u);
  EXPECT_EQ(ac::CMngData::instance().targetRoom(), 0);
}

// No leave notice is sent here, so the closed link alone has to bring the logout about.
TEST_F(RoomLoginFlowTest, TheRoomPeerClosingTheLinkLogsOutOfTheRoom) {
  inRoom(rlkit::RoomState());
  listener.clear();
  roomPeer.close();
  ASSERT_TRUE(listener.waitCall("onLogoutRoom"));
  EXPECT_EQ(argsOf("onLogoutRoom"), (std::vector<std::string>{"1", roomText(168)}));
  settle(3);
  EXPECT_EQ(ac::CLinkState::instance().state.load(), 2);
}

TEST_F(RoomLoginFlowTest, APlayerWhoLeavesIsRemovedWithHisQueueEntry) {
  rlkit::RoomState state;
  state.users = {900, 901};
  state.queue = {{901, 5, 0, 1}};
  inRoom(state);
  // The record of 901 must be held before the departure, because the report below includes the
  // name "user901".
  answerUserInfos();
  listener.clear();
  ASSERT_TRUE(roomPeer.sendUserLeave(901));
  ASSERT_TRUE(listener.waitCall("playerLeaveRoom"));
  ac::CMngStr::instance().oIdx = 901;
  // The queue entry goes first, then the user row, and the departure is reported last.
  EXPECT_EQ(rowsOf({"deleteRoomMicOrderListItem", "deleteRoomUserListItem", "playerLeaveRoom"}),
            (Rows{{"deleteRoomMicOrderListItem", "901"},
                  {"deleteRoomUserListItem", "901"},
                  {"playerLeaveRoom", "901", "user901", roomText(104)}}));
  ac::_tMicWaitEntry entry;
  EXPECT_FALSE(ac::CMngData::instance().findMicEntry(entry, 901));
}

TEST_F(RoomLoginFlowTest, AKickedPlayersDepartureIsReportedOnceAsAKick) {
  rlkit::RoomState state;
  state.users = {900, 901};
  inRoom(state);
  answerUserInfos();
  listener.clear();
  rlkit::Bytes kick;
  peer::PutU32(kick, 901);  // the kicked player
  peer::PutU32(kick, 900);  // the kicker
  ASSERT_TRUE(roomPeer.send(kRoomKick, 0, kick));
  // The kick is parked under 69 until the departure arrives. Without this wait the leave notice
  // could be handled first and be reported as an ordinary departure with text 104.
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(69) == 1; }));
  ASSERT_TRUE(roomPeer.sendUserLeave(901));
  ASSERT_TRUE(listener.waitCall("playerLeaveRoom"));
  settle(1);
  // Kick and leave notice together make one report, whose text 105 marks it as a kick.
  EXPECT_EQ(listener.count("playerLeaveRoom"), 1);
  EXPECT_EQ(argsOf("playerLeaveRoom"), (std::vector<std::string>{"901", "user901", roomText(105)}));
  // A later departure of the same player is an ordinary one again.
  ASSERT_TRUE(roomPeer.sendUserLeave(901));
  ASSERT_TRUE(listener.waitCall("playerLeaveRoom", 2));
  EXPECT_EQ(argsOf("playerLeaveRoom", 2), (std::vector<std::string>{"901", "user901", roomText(104)}));
}

// A kick of the own player is parked under 67, not 69, and turns the own leave notice into a
// logout with text 99.
TEST_F(RoomLoginFlowTest, TheOwnKickLeavesTheRoom) {
  rlkit::RoomState state;
  state.users = {900, 901};
  inRoom(state);
  answerUserInfos();
  listener.clear();
  rlkit::Bytes kick;
  peer::PutU32(kick, 900);
  peer::PutU32(kick, 901);
  ASSERT_TRUE(roomPeer.send(kRoomKick, 0, kick));
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(67) == 1; }));
  ASSERT_TRUE(roomPeer.sendUserLeave(900));
  ASSERT_TRUE(listener.waitCall("onLogoutRoom"));
  EXPECT_EQ(argsOf("onLogoutRoom"), (std::vector<std::string>{"1", roomText(99)}));
  ASSERT_TRUE(roomPeer.waitClosed());
  settle(2);
  EXPECT_EQ(ac::CLinkState::instance().state.load(), 2);
  // The own departure shows up only as onLogoutRoom, not as a player leaving as well.
  EXPECT_EQ(listener.count("playerLeaveRoom"), 0);
}

TEST_F(RoomLoginFlowTest, TheSingerWhoLeavesGivesUpTheMicrophone) {
  rlkit::RoomState state;
  state.users = {900, 902};
  state.singer = {902, 7, 0, 1};
  state.singerState = 3;
  inRoom(state);
  answerUserInfos();
  listener.clear();
  ASSERT_TRUE(roomPeer.sendUserLeave(902));
  ASSERT_TRUE(listener.waitCall("playerLeaveRoom"));
  const Rows got = rowsOf({"giveupMic", "deleteRoomMicOrderListItem"});
  // Both rows are indexed below, so a missing one has to stop the test here.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0][0], "giveupMic");
  // Compares only the first three arguments of giveupMic; whatever follows them is left unchecked.
  EXPECT_EQ((std::vector<std::string>(got[0].begin() + 1, got[0].begin() + 4)),
            (std::vector<std::string>{"902", "0", "0"}));
  EXPECT_EQ(got[1], (std::vector<std::string>{"deleteRoomMicOrderListItem", "902"}));
}

TEST_F(RoomLoginFlowTest, ALostLobbyIsLoggedInAgainFromTheRoomAfterAPause) {
  inRoom(rlkit::RoomState());
  listener.clear();
  lobbyPeer.close();
  // The ticks of the pause may only be counted once the loss has been noticed.
  ASSERT_TRUE(waitUntil([] { return !ac::CLinkState::instance().lobbyLinkUp; }));
  settle(2);
  EXPECT_EQ(ac::CMngData::instance().lobbyReconnects(), 1);
  // One tick short of the 60-tick pause: no connection may come yet, and the single tick after the
  // check brings it.
  tick(59);
  settle(3);
  EXPECT_FALSE(lobbyPeer.accept(200)) << "connected before the pause ended";
  tick();
  ASSERT_TRUE(lobbyPeer.accept());
  ASSERT_TRUE(lobbyPeer.answerLogin(rlkit::LobbyLogin()));
  ASSERT_TRUE(listener.waitCall("_clearBagInfo"));
  ASSERT_TRUE(waitUntil([] { return ac::CTimerMgr::instance().isRunning(ac::kReconnectReset); }));
  EXPECT_EQ(listener.count("onLogoutLobby"), 0);
  EXPECT_EQ(ac::CThingQueue::instance().parkedCount(4), 1u);
  // A successful login does not clear the count by itself. It stays at 1 until kReconnectReset has
  // run for 60 ticks.
  EXPECT_EQ(ac::CMngData::instance().lobbyReconnects(), 1);
  tick(60);
  settle(4);
  EXPECT_EQ(ac::CMngData::instance().lobbyReconnects(), 0);
}

TEST_F(RoomLoginFlowTest, ALobbyThatStaysAwayIsReportedAfterFourTries) {
  inRoom(rlkit::RoomState());
  listener.clear();
  // Stopped before the close, so that no retry can find the port still listening.
  lobbyPeer.server().StopListening();
  lobbyPeer.close();
  int ticks = 0;
  for (; ticks < 600 && listener.count("onLogoutLobby") == 0; ++ticks) {
    tick();
    settle(ticks);
  }
  ASSERT_TRUE(listener.waitCall("onLogoutLobby"));
  EXPECT_EQ(argsOf("onLogoutLobby"), (std::vector<std::string>{"1", text(163)}));
  // Four tries at 60 ticks each need at least 240 ticks, and the report must come before a fifth
  // pause would end at 300.
  EXPECT_GE(ticks, 4 * 60);
  EXPECT_LT(ticks, 5 * 60);
}

}  // namespace
