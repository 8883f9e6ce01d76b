// The lobby login, the lobby watcher and logged-in-elsewhere of the running
// plug-in, after an account login against loopback servers; the game clock is
// ticked by hand. Each case runs in a process of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "LobbyPeer.h"
#include "LobbySessionTest.h"
#include "PluginKit.h"
#include "RecordingListener.h"
#include "net/NetPlugin.h"
#include "roomlink/app/GameApp.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/GameTime.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/frame/TimerMgr.h"
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/ops/Response.h"
#include "roomlink/steps/DataThings.h"
#include "roomlink/steps/ThingList.h"
#include "sqlkit/Sql.h"

using rlkit::LobbyRequest;
using rlkit::waitUntil;

namespace {

// Broadcast texts reach the listener with this markup in front, so the broadcast cases expect it
// joined to the text they sent: "welcome" is looked for as the markup followed by "welcome".
const char kFontMarkup[] = "<font fontid=\"1\" colour=\"FFFFFFFF\"></font>";

// Keeps the records of the lobby login report.
class Listener : public rlkit::RecordingListener {
 public:
  // The records are stored before the base class records the call. A test wakes from waitCall on
  // that recorded call and then reads lobby() or player(); with the order turned round it could
  // still read the former records. The inner block drops m_keep first, so the base call runs
  // without this lock held.
  void onLoginLobby(int failed, const std::string& text, const Net::_tNetLobbyInfo& lobby,
                    const Net::_tNetPlayerInfo& player) override {
    {
      std::lock_guard<std::mutex> hold(m_keep);
      m_lobby = lobby;
      m_player = player;
    }
    RecordingListener::onLoginLobby(failed, text, lobby, player);
  }
  // Stores first and forwards second, as the login report does, so a test that has waited for
  // updateFriendListItem finds the matching record in lastFriend().
  void updateFriendListItem(const Net::_tNetFriendInfo& item, int change) override {
    {
      std::lock_guard<std::mutex> hold(m_keep);
      m_friend = item;
    }
    RecordingListener::updateFriendListItem(item, change);
  }
  // Returned by value: the lock ends with the return, and a reference would let the test read the
  // record while a later callback overwrites it.
  Net::_tNetFriendInfo lastFriend() {
    std::lock_guard<std::mutex> hold(m_keep);
    return m_friend;
  }
  Net::_tNetLobbyInfo lobby() {
    std::lock_guard<std::mutex> hold(m_keep);
    return m_lobby;
  }
  Net::_tNetPlayerInfo player() {
    std::lock_guard<std::mutex> hold(m_keep);
    return m_player;
  }

 private:
  // Guards the three records below. Each holds the latest report only, and listener.clear() is not
  // overridden here, so a test should wait for the call it means before it reads a record.
  std::mutex m_keep;
  Net::_tNetLobbyInfo m_lobby;
  Net::_tNetPlayerInfo m_player;
  Net::_tNetFriendInfo m_friend;
};

// Fixture of the cases that need the running plug-in. A case plays the lobby through lobbyPeer,
// moves the game clock with tick(), and waits for a callback, a log line or a queue count before
// it checks. The helpers here read the group cache from the database file instead of asking the
// plug-in, so they show what has really been written.
class LobbyFlowTest : public LobbySessionTest<Listener> {
 protected:
  // The cache as another reader of the database file sees it.
  int64_t storedVersion(int32_t lobby) {
    // A lobby without a row gives 0, which the cases use as "version not written yet". A stored 0
    // would look the same, so the versions announced in the cases that check it are above 0.
    const Sql::Result r = query("select group_version from GroupVersion where lobby_id = " + std::to_string(lobby));
    return r.empty() ? 0 : r[0][0].integer();
  }
  // One string per group in the form "id name disable", for example "2 Rock 1". The order by
  // group_id keeps the comparison independent of the order in which the rows were written.
  std::vector<std::string> cachedGroups(int32_t lobby) {
    std::vector<std::string> out;
    const Sql::Result r =
        query("select group_id, group_name, disable from RoomGroup where lobby_id = " + std::to_string(lobby) +
              " order by group_id");
    for (size_t i = 0; i < r.size(); ++i)
      out.push_back(std::to_string(r[i][0].integer()) + " " + r[i][1].bytes() + " " +
                    std::to_string(r[i][2].integer()));
    return out;
  }
  // Sorted by room_id for the same reason. An empty result covers both a group without rooms and a
  // group that is gone, which is how the cases see that old rows were cleared.
  std::vector<int64_t> cachedRooms(int32_t lobby, int32_t group) {
    std::vector<int64_t> out;
    const Sql::Result r = query("select room_id from RoomData where lobby_id = " + std::to_string(lobby) +
                                " and group_id = " + std::to_string(group) + " order by room_id");
    for (size_t i = 0; i < r.size(); ++i) out.push_back(r[i][0].integer());
    return out;
  }
  // Each call opens a connection of its own and reads in a short transaction that is committed
  // before the result goes back. That lets waitUntil call it again and again and see new rows,
  // without a read left open while the plug-in writes.
  Sql::Result query(const std::string& statement) {
    Sql::Connection reader(folder.root() + "/Game/UserData/config/ServerData.db");
    Sql::Transaction tx(reader, "read");
    Sql::Result r = tx.exec(statement);
    tx.commit();
    return r;
  }
  // The lobby link closed by the peer and the logout reported.
  void lobbyLost(int n) {
    // The n is the number of logouts since the listener was last cleared, not the number wanted
    // from this call. The flag is waited for separately, because the report alone does not show
    // that lobbyLinkUp has already dropped, and the next login should start from a link that is
    // down. A failed ASSERT leaves only this helper; the calling test goes on.
    lobbyPeer.close();
    ASSERT_TRUE(listener.waitCall("onLogoutLobby", n));
    ASSERT_TRUE(waitUntil([] { return !ac::CLinkState::instance().lobbyLinkUp; }));
  }
};

}  // namespace

TEST_F(LobbyFlowTest, TheLobbyLoginReportsTheLobbyAndTheOwnPlayer) {
  accountLogin();
  rlkit::LobbyLogin login;
  login.idx = 4711;
  login.firstValue = 1;
  login.fifth = 1;
  login.sixth = 77;
  login.rooms = {{301, "10.0.0.1", 7100, 1, "10.0.1.1"}, {302, "10.0.0.2abcdefghijklmnopq", 7200, 2, "10.0.1.2"}};
  // The temporary room stays while the room-address refresh names it.
  rlkit::LobbyLists lists;
  lists.simpleEx = {{302, "", 1, 1, 0}};
  lobbyLogin(login, "", lists);
  EXPECT_EQ(argsOf("onLoginLobby"), (std::vector<std::string>{"0", "", "lobby:11", "player:4711"}));
  const Net::_tNetPlayerInfo player = listener.player();
  EXPECT_EQ(player.nick, "nick");
  EXPECT_EQ(player.lobbyId, 11u);
  EXPECT_EQ(player.userFlag, 1) << "tail value 0";
  EXPECT_EQ(player.ownFlag4, 1) << "tail value 4";
  EXPECT_EQ(player.ownValue5, 77u) << "tail value 5";
  EXPECT_EQ(player.ownValue3, 7u) << "the part information's third value";
  EXPECT_EQ(listener.lobby().broadcast, "") << "no broadcast text";

  ac::CMngData& data = ac::CMngData::instance();
  EXPECT_EQ(data.ownIdx(), 4711u);
  // The 500 and 600, like the 7 checked above, are not set in the login of this case. They belong
  // to the part information, the reply for which a retry case below spells out the same three
  // values.
  EXPECT_EQ(data.ownTail()[1], 500u);
  EXPECT_EQ(data.ownTail()[2], 600u);
  ac::RoomRecord room;
  ASSERT_TRUE(data.getRoomInfo(room, 301));
  EXPECT_STREQ(room.serverAddress, "10.0.0.1");
  EXPECT_STREQ(room.secondAddress, "10.0.1.1");
  EXPECT_EQ(room.serverPort, 7100);
  EXPECT_EQ(room.kind, 1);
  ASSERT_TRUE(data.getRoomInfo(room, 302));
  EXPECT_STREQ(room.serverAddress, "10.0.0.2abcdefghijk") << "19 characters";
  EXPECT_EQ(room.kind, 2);
  // The state is 2 after a login that worked; the refused login below ends in state 3.
  EXPECT_EQ(ac::CLinkState::instance().state.load(), 2);
  EXPECT_TRUE(ac::CLinkState::instance().lobbyLinkUp);
  EXPECT_FALSE(ac::CLinkState::instance().packLoaded);
  LobbyRequest more;
  // The login above leaves the avatar list empty. With parts in it the plug-in asks for the bag
  // before it reports the login, as the two-reply case below shows.
  EXPECT_FALSE(lobbyPeer.next(more, 200)) << "no GetPack without an avatar part";
  bool timing = false;
  // Both pieces must stand in the same log line, so the lines are tested one by one; two separate
  // searches of the whole log could be met by two unrelated lines.
  for (const std::string& line : folder.logLines())
    timing = timing || (line.find("net login lobby use time:") != std::string::npos &&
                        line.find(", recv data:") != std::string::npos);
  EXPECT_TRUE(timing);
}

// The two addresses differ so that the choice between them matters: the login is reported with
// code 0 only after the plug-in has reached the lobby peer.
TEST_F(LobbyFlowTest, NetworkTypeTwoConnectsToTheSecondAddress) {
  accountLogin(2, "127.0.0.9", "127.0.0.1");
  lobbyLogin();
  EXPECT_EQ(argsOf("onLoginLobby")[0], "0");
}

// An unknown type does not fail the login at once. The connect step logs that it has no address,
// the login waits as if a connection were under way, and each of three attempts ends by its
// timeout. Only after the third does the listener get code 1 with text 9999.
TEST_F(LobbyFlowTest, AnUnknownNetworkTypeConnectsNothingAndTimesOut) {
  accountLogin(5);
  net->loginLobby(0, 0, 11);
  // Each matching line adds 1, because the comparison with npos yields true or false. The count
  // equals the number of connect steps run so far.
  const auto tries = [&] {
    int n = 0;
    for (const std::string& line : folder.logLines())
      n += line.find("no lobby address for network type 5") != std::string::npos;
    return n;
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The connect step of this attempt has run and the thing waits again.
    ASSERT_TRUE(waitUntil([&] { return tries() == attempt + 1 && ac::CThingQueue::instance().parkedCount(3) == 1; }))
        << attempt;
    // After 20 ticks the wait is still parked, and the single tick that closes the loop body ends
    // it. An attempt therefore lasts 21 ticks, and the three together 63.
    tick(20);
    EXPECT_EQ(ac::CThingQueue::instance().parkedCount(3), 1u) << attempt;
    EXPECT_FALSE(lobbyPeer.accept(0)) << attempt;
    tick();
  }
  ASSERT_TRUE(listener.waitCall("onLoginLobby"));
  EXPECT_EQ(argsOf("onLoginLobby"), (std::vector<std::string>{"1", text(9999), "lobby:0", "player:0"}));
  EXPECT_FALSE(lobbyPeer.accept(0));
}

// A refusal is final: it is reported once with text 2003 and not tried again, unlike a link lost
// while the login waits. The close that follows belongs to the failed login and must not appear as
// a logout too.
TEST_F(LobbyFlowTest, ARefusedLobbyLoginClosesTheLinkAndReportsNoLogout) {
  accountLogin();
  net->loginLobby(0, 0, 11);
  ASSERT_TRUE(lobbyPeer.accept());
  ASSERT_TRUE(lobbyPeer.refuseLogin());
  ASSERT_TRUE(listener.waitCall("onLoginLobby"));
  EXPECT_EQ(argsOf("onLoginLobby"), (std::vector<std::string>{"1", text(2003), "lobby:0", "player:0"}));
  ASSERT_TRUE(lobbyPeer.waitClosed());
  ac::CLinkState& link = ac::CLinkState::instance();
  // The peer sees its connection close independently of the plug-in's own bookkeeping, so the
  // state is waited for and not read once.
  EXPECT_TRUE(waitUntil([&] { return link.state == 3; }));
  EXPECT_FALSE(link.lobbyLinkUp);
  // The close the failure caused has been taken: nothing is reported for it.
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedTotal() == 0; }));
  settle(1);
  EXPECT_EQ(listener.count("onLogoutLobby"), 0);
  // The token refresh goes on 900 ticks after the account login.
  tick(900);
  ASSERT_TRUE(servers.answerAuth("second"));
  ASSERT_TRUE(listener.waitCall("_onReceiveToken"));
  EXPECT_EQ(listener.count("onLogoutLobby"), 0);
}

TEST_F(LobbyFlowTest, AKeepAliveTickSendsOneLobbyKeepAlive) {
  accountLogin();
  lobbyLogin();
  // Checks the limit from both sides: 24 ticks after the login bring nothing and the 25th sends
  // the keep-alive. The wait for the absent request is kept short, while the one for the expected
  // request is generous.
  tick(24);
  LobbyRequest request;
  EXPECT_FALSE(lobbyPeer.next(request, 100, true));
  tick();
  ASSERT_TRUE(lobbyPeer.next(request, 3000, true));
  EXPECT_EQ(request.command, 4);
  EXPECT_FALSE(lobbyPeer.next(request, 200, true)) << "one keep-alive";
}

TEST_F(LobbyFlowTest, ASystemBroadcastOfKindTwoIsSpoken) {
  accountLogin();
  lobbyLogin();
  rlkit::Bytes fields;
  peer::PutText(fields, "hello all");
  // Command 83 brings a text the plug-in was not asked for. It goes straight to systemSpeak, while
  // the text answered during the login ends up in the lobby record, as the next case checks.
  ASSERT_TRUE(lobbyPeer.send(83, 0, fields));
  ASSERT_TRUE(listener.waitCall("systemSpeak"));
  EXPECT_EQ(argsOf("systemSpeak"), (std::vector<std::string>{std::string(kFontMarkup) + "hello all"}));
}

TEST_F(LobbyFlowTest, ABroadcastOfKindOneReachesTheLobbyRecord) {
  accountLogin();
  // The text is handed over as part of the login exchange, so it must be in the record by the time
  // onLoginLobby is reported, and it must not be spoken as well.
  lobbyLogin(rlkit::LobbyLogin(), "welcome");
  EXPECT_EQ(listener.lobby().broadcast, std::string(kFontMarkup) + "welcome");
  EXPECT_EQ(listener.count("systemSpeak"), 0);
}

TEST_F(LobbyFlowTest, ABagInTwoRepliesKeepsEveryItem) {
  accountLogin();
  rlkit::LobbyLogin login;
  // The avatar parts make the plug-in ask for the bag. The case uses startLobby and answers each
  // later request itself, so that it can stop between the two bag replies.
  login.avatar = {101, 102};
  startLobby(login);
  ASSERT_TRUE(lobbyPeer.answerSystemBroad());
  ASSERT_TRUE(lobbyPeer.answerPartInfo(login.idx));
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(60, request)) << "GetPack";
  rlkit::Bytes first, second;
  // Each reply starts with the size of the whole bag and then the number of items it carries
  // itself. Here that is 3 and 2, then 3 and 1, so the bag is complete only when 2 + 1 items have
  // come.
  peer::PutU32(first, 3);
  peer::PutU32(first, 2);
  rlkit::PutPackItem(first, 1, 501);
  rlkit::PutPackItem(first, 2, 502);
  peer::PutU32(second, 3);
  peer::PutU32(second, 1);
  rlkit::PutPackItem(second, 3, 503);
  ASSERT_TRUE(lobbyPeer.send(60, 0, first));
  // Waiting for exactly two items holds the exchange at the halfway point. Had the second reply
  // been sent already, the checks that the login is still open could fail or pass by chance.
  ASSERT_TRUE(waitUntil([] { return ac::CMngData::instance().pendingItemCount() == 2; }));
  EXPECT_EQ(listener.count("onLoginLobby"), 0) << "the login waits for the rest of the bag";
  EXPECT_FALSE(ac::CLinkState::instance().packLoaded);
  ASSERT_TRUE(lobbyPeer.send(60, 0, second));
  ASSERT_TRUE(listener.waitCall("onLoginLobby"));
  EXPECT_EQ(argsOf("onLoginLobby")[0], "0");
  EXPECT_EQ(ac::CMngData::instance().pendingItemCount(), 3u);
  EXPECT_TRUE(ac::CLinkState::instance().packLoaded);
}

TEST_F(LobbyFlowTest, APeerCloseIsReportedAsALobbyLogout) {
  accountLogin();
  lobbyLogin();
  // Without this check the later one would prove nothing, since a timer that never ran is also not
  // running after the close.
  ASSERT_TRUE(ac::CTimerMgr::instance().isRunning(ac::kTokenRefresh));
  lobbyPeer.close();
  ASSERT_TRUE(listener.waitCall("onLogoutLobby"));
  EXPECT_EQ(argsOf("onLogoutLobby"), (std::vector<std::string>{"1", text(164, "")}));
  EXPECT_FALSE(ac::CTimerMgr::instance().isRunning(ac::kTokenRefresh));
  EXPECT_FALSE(ac::CTimerMgr::instance().isRunning(ac::kRoomInfoRefresh));
  EXPECT_FALSE(ac::CLinkState::instance().lobbyLinkUp);
}

TEST_F(LobbyFlowTest, LoggedInElsewhereIsReportedAfterTheClose) {
  accountLogin();
  lobbyLogin();
  // The notice is only remembered. It shows later in two ways: onLoginElsewhere is reported ahead
  // of the logout, and the logout carries text 161 where a plain close by the peer gives 164.
  ASSERT_TRUE(lobbyPeer.send(51, 0, {}));
  // A broadcast behind the notice shows that the notice has been taken.
  rlkit::Bytes fields;
  peer::PutText(fields, "after");
  ASSERT_TRUE(lobbyPeer.send(83, 0, fields));
  ASSERT_TRUE(listener.waitCall("systemSpeak"));
  settle(2);
  // Taking a notice uses up the parked watcher, so a new one has to take its place. Without it
  // neither the broadcast nor the close that follows would be noticed.
  EXPECT_EQ(ac::CThingQueue::instance().parkedCount(4), 1u) << "the watcher was replaced";
  EXPECT_EQ(listener.count("onLoginElsewhere"), 0) << "nothing before the close";
  lobbyPeer.close();
  ASSERT_TRUE(listener.waitCall("onLogoutLobby"));
  settle(3);
  std::vector<std::string> order;
  // Only the two names of interest are kept, so other callbacks in between do not disturb the
  // comparison while the order of these two still counts.
  for (const std::string& name : names())
    if (name == "onLoginElsewhere" || name == "onLogoutLobby") order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{"onLoginElsewhere", "onLogoutLobby"}));
  EXPECT_EQ(argsOf("onLoginElsewhere"), (std::vector<std::string>{"0", text(161, "")}));
  EXPECT_EQ(argsOf("onLogoutLobby"), (std::vector<std::string>{"1", text(161, "")}));
}

TEST_F(LobbyFlowTest, TheFirstLoginFetchesTheGroupsAndLaterLoginsUseTheCache) {
  accountLogin();
  rlkit::LobbyLogin login;
  // Nothing is stored for lobby 11 yet, so version 5 is newer than the 0 the cache gives and the
  // groups are fetched. The plug-in then asks for one room list per group before it goes on with
  // the broadcast and the part information.
  login.groupVersion = 5;
  startLobby(login);
  ASSERT_TRUE(lobbyPeer.answerGroups({{1, "Pop", 0}, {2, "Rock", 1}}));
  std::vector<uint16_t> asked;
  ASSERT_TRUE(lobbyPeer.roomListRequests(2, asked));
  EXPECT_EQ(asked, (std::vector<uint16_t>{1, 2}));
  ASSERT_TRUE(lobbyPeer.answerRoomList(1, {301, 302}));
  // The rooms of a group are written as soon as its own list arrives, while the version has to
  // wait for the last list. A version written early would make a half-filled cache look complete
  // to the next login.
  ASSERT_TRUE(waitUntil([&] { return cachedRooms(11, 1).size() == 2; }));
  EXPECT_EQ(storedVersion(11), 0) << "written only after the last room list";
  ASSERT_TRUE(lobbyPeer.answerRoomList(2, {303}));
  ASSERT_TRUE(lobbyPeer.answerSystemBroad());
  ASSERT_TRUE(lobbyPeer.answerPartInfo(login.idx));
  ASSERT_TRUE(listener.waitCall("onLoginLobby"));
  EXPECT_EQ(argsOf("onLoginLobby")[0], "0");
  EXPECT_EQ(storedVersion(11), 5);
  EXPECT_EQ(cachedGroups(11), (std::vector<std::string>{"1 Pop 0", "2 Rock 1"}));
  EXPECT_EQ(cachedRooms(11, 1), (std::vector<int64_t>{301, 302}));
  EXPECT_EQ(cachedRooms(11, 2), (std::vector<int64_t>{303}));
  EXPECT_TRUE(folder.logHas("recv 2 room group info"));

  // The same version and a lower one: the next request is the broadcast, not the groups.
  const std::vector<int32_t> announced = {5, 4};
  // Counts run on because the listener is not cleared. The first round waits for logout 1 and
  // login 2, the second for logout 2 and login 3, which is why n goes up between the two waits.
  int n = 1;
  for (int32_t version : announced) {
    SCOPED_TRACE("announced " + std::to_string(version));
    lobbyLost(n);
    ++n;
    login.groupVersion = version;
    startLobby(login);
    ASSERT_TRUE(lobbyPeer.answerSystemBroad());
    ASSERT_TRUE(lobbyPeer.answerPartInfo(login.idx));
    ASSERT_TRUE(listener.waitCall("onLoginLobby", n));
    EXPECT_EQ(argsOf("onLoginLobby", n)[0], "0");
    // Still 5 after a lobby that announced 4: a lower version neither replaces the groups nor
    // overwrites the stored number.
    EXPECT_EQ(storedVersion(11), 5);
    EXPECT_EQ(cachedGroups(11).size(), 2u);
  }
}

TEST_F(LobbyFlowTest, ANewerGroupVersionNoticeReplacesTheGroups) {
  accountLogin();
  rlkit::LobbyLogin login;
  login.groupVersion = 5;
  groupsLogin(login, {{1, "Pop", 0}, {2, "Rock", 0}}, {{301}, {302}});
  ASSERT_TRUE(lobbyPeer.answerPartInfo(login.idx));
  ASSERT_TRUE(listener.waitCall("onLoginLobby"));
  // The notice below is taken by the watcher, so the case goes on only when that is parked. After
  // quietLists the listener is cleared, and the callbacks counted from here on come from the
  // refresh.
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(4) == 1; }));
  quietLists();
  listener.clear();

  rlkit::Bytes version;
  peer::PutU32(version, 6);
  // Version 6 is above the stored 5, so the notice alone starts a fetch on the open link, with no
  // new login. It runs as in a login: the groups first, then a room list for each.
  ASSERT_TRUE(lobbyPeer.send(90, 0, version));
  ASSERT_TRUE(lobbyPeer.answerGroups({{3, "Jazz", 0}, {4, "Folk", 1}}));
  std::vector<uint16_t> asked;
  ASSERT_TRUE(lobbyPeer.roomListRequests(2, asked));
  EXPECT_EQ(asked, (std::vector<uint16_t>{3, 4}));
  ASSERT_TRUE(lobbyPeer.answerRoomList(3, {401, 402}));
  ASSERT_TRUE(lobbyPeer.answerRoomList(4, {403}));
  ASSERT_TRUE(listener.waitCall("addRoomGroup", 2));
  std::vector<std::vector<std::string>> calls;
  for (const std::vector<std::string>& row : rows())
    if (row[0] == "deleteRoomGroup" || row[0] == "addRoomGroup") calls.push_back(row);
  // All old groups go before the first new one is added. The stored disable value is turned round
  // in the callback, 0 giving "true" and 1 "false", and list:2 and list:1 match the rooms answered
  // for groups 3 and 4.
  EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{{"deleteRoomGroup", "1"},
                                                          {"deleteRoomGroup", "2"},
                                                          {"addRoomGroup", "3", "Jazz", "true", "list:2"},
                                                          {"addRoomGroup", "4", "Folk", "false", "list:1"}}));
  // Read without waiting: by the time the last group has been reported, the new version must
  // already be in the file.
  EXPECT_EQ(storedVersion(11), 6);
  EXPECT_EQ(cachedGroups(11), (std::vector<std::string>{"3 Jazz 0", "4 Folk 1"}));
  EXPECT_TRUE(cachedRooms(11, 1).empty());
}

TEST_F(LobbyFlowTest, ARefreshCutOffLeavesTheVersionAndTheNextOneCountsItsOwnRoomLists) {
  accountLogin();
  rlkit::LobbyLogin login;
  login.groupVersion = 7;
  startLobby(login);
  const std::vector<rlkit::LobbyPeer::Group> groups = {{1, "A", 0}, {2, "B", 0}, {3, "C", 0}};
  ASSERT_TRUE(lobbyPeer.answerGroups(groups));
  std::vector<uint16_t> asked;
  ASSERT_TRUE(lobbyPeer.roomListRequests(3, asked));
  ASSERT_TRUE(lobbyPeer.answerRoomList(1, {101}));
  // The row of the first attempt must be in the file before the link goes. Otherwise the later
  // check that the rows were cleared would have nothing to clear.
  ASSERT_TRUE(waitUntil([&] { return cachedRooms(11, 1).size() == 1; }));
  // The lobby link goes: the login waits 11 ticks and logs in again.
  lobbyPeer.close();
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(-1) == 1; }));
  EXPECT_EQ(storedVersion(11), 0);
  tick(11);
  ASSERT_TRUE(lobbyPeer.accept());
  ASSERT_TRUE(lobbyPeer.answerLogin(login));
  ASSERT_TRUE(lobbyPeer.answerGroups(groups));
  ASSERT_TRUE(lobbyPeer.roomListRequests(3, asked));
  EXPECT_TRUE(cachedRooms(11, 1).empty()) << "the lobby's rows were cleared";
  // The room numbers differ from the 101 of the first attempt, so a row left over from it would
  // show in the final comparison.
  ASSERT_TRUE(lobbyPeer.answerRoomList(1, {111}));
  ASSERT_TRUE(lobbyPeer.answerRoomList(2, {112}));
  // This is where a count carried over would show. One list came in the first attempt and two in
  // this one; added up they make three, and version 7 would be written with group 3 still missing.
  ASSERT_TRUE(waitUntil([&] { return cachedRooms(11, 2).size() == 1; }));
  EXPECT_EQ(storedVersion(11), 0) << "two of three room lists";
  ASSERT_TRUE(lobbyPeer.answerRoomList(3, {113}));
  ASSERT_TRUE(lobbyPeer.answerSystemBroad());
  ASSERT_TRUE(lobbyPeer.answerPartInfo(login.idx));
  ASSERT_TRUE(listener.waitCall("onLoginLobby"));
  EXPECT_EQ(argsOf("onLoginLobby")[0], "0");
  EXPECT_EQ(storedVersion(11), 7);
  EXPECT_EQ(cachedRooms(11, 1), (std::vector<int64_t>{111}));
  EXPECT_EQ(cachedRooms(11, 3), (std::vector<int64_t>{113}));
}

namespace {

// A thing that fetches the list with the friend-item step, then reports idx `probe`.
void submitFetch(const std::vector<int32_t>& idxs, int32_t probe = 0, uint8_t refresh = 0) {
  ac::FetchProgress progress{};
  progress.refresh = refresh;
  ac::CThingsAdd* thing = ac::CThingsAdd::create(8, &progress);
  ASSERT_TRUE(thing);
  ac::CParamManage who(4);
  who.setOwned(true);
  who.write(&probe, 4, 1);
  if (probe) thing->pushRunStep(&who, static_cast<ac::StepFn>(&ac::CMngNetListener::reportPlayerInfo));
  // The size is 8 bytes plus 4 for each idx, so {5, 7, 5} needs 20. The step id has to be written
  // before the list is appended, since it stands at the front of the block. It names the step that
  // reports each player once the record is there.
  ac::CParamManage list(8 + static_cast<int32_t>(idxs.size()) * 4);
  list.setOwned(true);
  const int32_t stepId = ac::kReportFriendItem;
  list.write(&stepId, 4, 1);
  ac::CDataThings::appendIdList(list, idxs.data(), static_cast<int32_t>(idxs.size()));
  thing->pushRunStep(&list, static_cast<ac::StepFn>(&ac::CDataThings::checkUserList));
  // The name given here comes back in the error text, which the case with 512 entries compares.
  thing->setTimeout(60, true, "fetch");
  ac::CThingsAdd::submit(thing);
}

}  // namespace

TEST_F(LobbyFlowTest, QueryPlayerInfoFetchesAnUnknownPlayer) {
  accountLogin();
  lobbyLogin();
  listener.clear();
  net->queryPlayerInfo(5);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(5, request));
  EXPECT_EQ(rlkit::RequestedIdxs(request), (std::vector<uint32_t>{5}));
  ASSERT_TRUE(lobbyPeer.answerUserInfo(5));
  ASSERT_TRUE(listener.waitCall("onGetPlayerInfo"));
  EXPECT_EQ(argsOf("onGetPlayerInfo"), (std::vector<std::string>{"0", "", "5", "player:5"}));
  // Held now: a second query asks nothing.
  net->queryPlayerInfo(5);
  ASSERT_TRUE(listener.waitCall("onGetPlayerInfo", 2));
  EXPECT_FALSE(lobbyPeer.next(request, 200));
}

TEST_F(LobbyFlowTest, AFetchAsksOnlyForTheMissingRecords) {
  accountLogin();
  lobbyLogin();
  net->queryPlayerInfo(5);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(5, request));
  ASSERT_TRUE(lobbyPeer.answerUserInfo(5));
  ASSERT_TRUE(listener.waitCall("onGetPlayerInfo"));
  listener.clear();

  // Player 5 is held and listed twice, player 7 is unknown. One report for 5 comes at once, the
  // request names 7 alone, and the closing log line still says 3/3, because it counts list entries
  // and not different players.
  submitFetch({5, 7, 5});
  ASSERT_TRUE(listener.waitCall("addFriendListItem"));
  EXPECT_EQ(argsOf("addFriendListItem"), (std::vector<std::string>{"friend:5"})) << "reported at once";
  ASSERT_TRUE(lobbyPeer.expect(5, request));
  EXPECT_EQ(rlkit::RequestedIdxs(request), (std::vector<uint32_t>{7})) << "the missing one only";
  // A reply for someone else is stored and the fetch waits on.
  ASSERT_TRUE(lobbyPeer.answerUserInfo(8));
  // Without this pause the count could be read before the reply for 8 was handled, and a wrong
  // report would go unseen.
  settle(1);
  EXPECT_EQ(listener.count("addFriendListItem"), 1);
  ASSERT_TRUE(lobbyPeer.answerUserInfo(7));
  ASSERT_TRUE(listener.waitCall("addFriendListItem", 2));
  EXPECT_EQ(argsOf("addFriendListItem", 2), (std::vector<std::string>{"friend:7"}));
  ASSERT_TRUE(waitUntil([&] { return folder.logHas("check user list: end for check user list. 3/3"); }));
}

TEST_F(LobbyFlowTest, AFetchOfHeldRecordsSendsNothing) {
  accountLogin();
  lobbyLogin();
  // 900 is the player's own idx in the default login, so its record is held from the login on. The
  // probe shows that a fetch with nothing to ask for ends as a success, with code 0.
  submitFetch({900}, 900);
  ASSERT_TRUE(listener.waitCall("onGetPlayerInfo"));
  EXPECT_EQ(argsOf("onGetPlayerInfo"), (std::vector<std::string>{"0", "", "900", "player:900"})) << "code 0";
  EXPECT_EQ(argsOf("addFriendListItem"), (std::vector<std::string>{"friend:900"}));
  LobbyRequest request;
  EXPECT_FALSE(lobbyPeer.next(request, 200));
}

TEST_F(LobbyFlowTest, AListOf511IsAskedForAndOneOf512Fails) {
  accountLogin();
  lobbyLogin();
  std::vector<int32_t> idxs;
  for (int32_t i = 0; i < 512; ++i) idxs.push_back(20000 + i);
  // The idxs run from 20000 to 20511, none of them held. The probe of 1 makes the failure visible:
  // the report step runs after the failed fetch too and passes on code 1. After pop_back 511 are
  // left and all of them go out in a single request.
  submitFetch(idxs, 1);
  ASSERT_TRUE(listener.waitCall("onGetPlayerInfo"));
  EXPECT_EQ(argsOf("onGetPlayerInfo"), (std::vector<std::string>{"1", text(-1, "fetch"), "1", "player:0"}));
  EXPECT_EQ(listener.count("addFriendListItem"), 0);
  idxs.pop_back();
  submitFetch(idxs);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(5, request));
  EXPECT_EQ(rlkit::RequestedIdxs(request).size(), 511u);
}

TEST_F(LobbyFlowTest, AFetchWithoutALobbyLinkAsksAgainThirtyTicksLater) {
  const auto errors = [&] {
    int n = 0;
    for (const std::string& line : folder.logLines())
      n += line.find("error for check user list. 0/1") != std::string::npos;
    return n;
  };
  // There is no login in this case, so there is no link to send on. The fetch is parked for a
  // pause instead of being given up, and tries again on the 30th tick; 29 are not enough.
  submitFetch({7});
  ASSERT_TRUE(waitUntil([&] { return errors() == 1 && ac::CThingQueue::instance().parkedCount(-1) == 1; }));
  tick(29);
  settle(1);
  EXPECT_EQ(errors(), 1);
  tick();
  ASSERT_TRUE(waitUntil([&] { return errors() == 2; }));
}

TEST_F(LobbyFlowTest, TheBackgroundRefreshAsksForHeldRecordsButNeverTheOwn) {
  accountLogin();
  lobbyLogin();
  net->queryPlayerInfo(5);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(5, request));
  ASSERT_TRUE(lobbyPeer.answerUserInfo(5));
  ASSERT_TRUE(listener.waitCall("onGetPlayerInfo"));
  listener.clear();
  // Both players are held, so an ordinary fetch would send nothing. The refresh asks for 5 again
  // but leaves out 900, the own player, yet both are still reported as friend items.
  submitFetch({900, 5}, 0, 1);
  ASSERT_TRUE(lobbyPeer.expect(5, request));
  EXPECT_EQ(rlkit::RequestedIdxs(request), (std::vector<uint32_t>{5}));
  ASSERT_TRUE(lobbyPeer.answerUserInfo(5));
  ASSERT_TRUE(listener.waitCall("onGetPlayerInfo"));
  EXPECT_EQ(argsOf("onGetPlayerInfo"), (std::vector<std::string>{"player:5"})) << "the one-argument form";
  EXPECT_EQ(listener.count("addFriendListItem"), 2);
  EXPECT_FALSE(lobbyPeer.next(request, 200));
}

namespace {

// The friend-list part of the lists after the lobby login.
void submitFriendPart() {
  ac::CThingsAdd* thing = ac::CThingsAdd::create(8);
  ASSERT_TRUE(thing);
  thing->pushRunStep(nullptr, static_cast<ac::StepFn>(&ac::CDataThings::fetchFriendList));
  thing->pushWaitStep(nullptr, false, static_cast<ac::StepFn>(&ac::CNetThings::friendListResult), 18);
  thing->pushRunStep(nullptr, static_cast<ac::StepFn>(&ac::CMngRequest::getFriendList));
  thing->setTimeout(60, true, "get list");
  ac::CThingsAdd::submit(thing);
}

}  // namespace

TEST_F(LobbyFlowTest, TheFriendListFetchesTheMissingFriendsAndReportsAll) {
  accountLogin();
  lobbyLogin();
  net->queryPlayerInfo(5);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(5, request));
  ASSERT_TRUE(lobbyPeer.answerUserInfo(5));
  ASSERT_TRUE(listener.waitCall("onGetPlayerInfo"));
  listener.clear();

  submitFriendPart();
  ASSERT_TRUE(lobbyPeer.expect(16, request)) << "the friend list";
  // Each entry gives the idx, the lobby and the room. Friend 7 is in lobby 11 and room 301, which
  // is checked in its record below; friend 6 has 0 for both.
  ASSERT_TRUE(lobbyPeer.answerRelationList(request, {{5, 11, 0}, {6, 0, 0}, {7, 11, 301}}));
  ASSERT_TRUE(listener.waitCall("addFriendListItem"));
  EXPECT_EQ(argsOf("addFriendListItem"), (std::vector<std::string>{"friend:5"}));
  ASSERT_TRUE(lobbyPeer.expect(5, request));
  EXPECT_EQ(rlkit::RequestedIdxs(request), (std::vector<uint32_t>{6, 7})) << "one request for the two others";
  ASSERT_TRUE(lobbyPeer.answerUserInfo(6));
  ASSERT_TRUE(lobbyPeer.answerUserInfo(7));
  ASSERT_TRUE(listener.waitCall("addFriendListItem", 3));
  EXPECT_EQ(argsOf("addFriendListItem", 3), (std::vector<std::string>{"friend:7"}));
  EXPECT_FALSE(lobbyPeer.next(request, 200));
  ac::PlayerRecord seven;
  // The closing line is waited for before the record is read, so that the fetch has finished with
  // friend 7.
  ASSERT_TRUE(waitUntil([&] { return folder.logHas("check user list: end for check user list. 3/3"); }));
  ASSERT_TRUE(ac::CMngData::instance().getPlayerInfo(seven, 7));
  EXPECT_EQ(seven.listKind, 1u);
  EXPECT_EQ(seven.lobbyId, 11u);
  EXPECT_EQ(seven.roomId, 301u);
  EXPECT_EQ(seven.onlineChange, 1u) << "came online";

  // Friend 7 logs out (lobby 3).
  listener.clear();
  rlkit::Bytes logout;
  peer::PutU32(logout, 7);
  peer::PutU8(logout, 1);
  peer::PutU32(logout, 11);
  ASSERT_TRUE(lobbyPeer.send(3, 0, logout));
  ASSERT_TRUE(listener.waitCall("updateFriendListItem"));
  // The 2 is the change for a friend going offline, against the 1 stored above for coming online.
  // The lobby and room in the reported item are back at 0, although the notice itself carries
  // lobby 11.
  EXPECT_EQ(argsOf("updateFriendListItem"), (std::vector<std::string>{"friend:7", "2"}));
  EXPECT_EQ(listener.lastFriend().lobbyId, 0);
  EXPECT_EQ(listener.lastFriend().roomId, 0);
  EXPECT_EQ(argsOf("onGetPlayerInfo"), (std::vector<std::string>{"player:7"}));
}

// The receiver and the result step without the running plug-in.
TEST(LobbyReceiverTest, ALoginWithoutTheSecondRecordStillReadsTheRoomsRight) {
  // No plug-in runs here, so the case sets up by hand what a login would have left: a link that is
  // up, a current lobby, and an old tail value of 9 that must not survive the new login.
  ac::CLinkState::instance().lobbyLinkUp = true;
  ac::CMngData& data = ac::CMngData::instance();
  data.setCurrentLobby(11);
  data.setOwnTail(4, 9);
  ac::CThingsAdd* thing = ac::CThingsAdd::create();
  ASSERT_TRUE(thing);
  // The wait step has to be submitted before the reply is handed over, because it is what the
  // reply is matched with; its result step then stores the player and the rooms.
  ASSERT_TRUE(thing->pushWaitStep(nullptr, false, static_cast<ac::StepFn>(&ac::CNetThings::loginLobbyResult), 14));
  ac::CThingsAdd::submit(thing);

  LoginLobbyRecord login{};
  uint16_t items[2] = {7, 8};
  login.user.idx = 321;
  std::strcpy(login.user.textB, "someone");
  login.user.byteC = 1;
  login.user.listCount = 2;
  login.user.list = items;
  LoginAddressEntry rooms[2] = {};
  rooms[0].id = 41;
  std::strcpy(rooms[0].address1, "1.2.3.4");
  rooms[0].port = 6000;
  std::strcpy(rooms[0].address2, "5.6.7.8");
  rooms[0].value = 2;
  rooms[1].id = 42;
  login.addressCount = 2;
  login.addresses = rooms;
  ac::CResponse response;
  // The null pointer stands where the second record would be. The rooms must still be read
  // correctly, and the tail values that record would have brought become zeros, replacing the 9
  // set above.
  response.RecvLoginLobby(0, 2000, &login, nullptr, 0);
  // With no plug-in thread to take the results, the loop below takes them until none is pending;
  // the checks after it depend on that.
  ac::CThingList list;
  while (ac::CThingQueue::instance().pendingResults()) ac::CThingQueue::instance().runNetResult(list);

  EXPECT_EQ(data.ownIdx(), 321u);
  EXPECT_EQ(data.ownTail()[4], 0u) << "the missing values count as zeros";
  ac::PlayerRecord own;
  ASSERT_TRUE(data.getPlayerInfo(own, 321));
  EXPECT_STREQ(own.user.textB, "someone");
  EXPECT_EQ(own.avatarPartCount, 2);
  EXPECT_EQ(own.avatarItems[1], 8);
  ac::RoomRecord room;
  ASSERT_TRUE(data.getRoomInfo(room, 41));
  EXPECT_STREQ(room.serverAddress, "1.2.3.4");
  EXPECT_STREQ(room.secondAddress, "5.6.7.8");
  EXPECT_EQ(room.serverPort, 6000);
  EXPECT_EQ(room.kind, 2);
  // The second entry has only an id and must be stored all the same, which also shows that reading
  // goes on past the first.
  EXPECT_TRUE(data.getRoomInfo(room, 42));
  // The queue, link state and data are shared by the whole process, so they are put back to empty
  // for whatever runs after this case.
  ac::CThingQueue::instance().clearAll();
  ac::CLinkState::instance().reset();
  data.reset();
}

// A lobby link lost while the login waits: the login runs again after its pause, twice
// at most, and the third loss is reported.
class LobbyLoginRetryTest : public LobbyFlowTest {
 protected:
  // The login request read, then the link closed under it; the retry pause logged.
  void dropLoginLink(int n) {
    // The login request is read before the close, so the link is lost while the login waits for
    // its answer and not during the connect. The helper returns once the link is closed; a caller
    // that expects another attempt waits for the retry line itself.
    ASSERT_TRUE(lobbyPeer.accept()) << n;
    LobbyRequest login;
    ASSERT_TRUE(lobbyPeer.expect(1, login)) << n;
    lobbyPeer.close();
    ASSERT_TRUE(lobbyPeer.waitClosed()) << n;
  }
  int retryLines() {
    int n = 0;
    for (const std::string& line : folder.logLines()) n += line.find("login lobby again") != std::string::npos;
    return n;
  }
};

TEST_F(LobbyLoginRetryTest, TwoLostLinksAreLoggedInAgainAfterThePause) {
  accountLogin();
  net->loginLobby(0, 0, 11);
  for (int drop = 1; drop <= 2; ++drop) {
    dropLoginLink(drop);
    // The pause must have begun before the clock moves, or the ticks could pass unused. The
    // refused accept then shows that the next attempt depends on ticks and not on real time.
    ASSERT_TRUE(waitUntil([&] { return retryLines() == drop; })) << drop;
    EXPECT_FALSE(lobbyPeer.accept(100)) << "nothing before the pause ends";
    tick(12);
  }
  rlkit::LobbyLogin login;
  ASSERT_TRUE(lobbyPeer.accept());
  ASSERT_TRUE(lobbyPeer.answerLogin(login));
  ASSERT_TRUE(lobbyPeer.answerSystemBroad(""));
  ASSERT_TRUE(lobbyPeer.answerPartInfo(login.idx, 500, 600, 7));
  ASSERT_TRUE(listener.waitCall("onLoginLobby"));
  EXPECT_EQ(argsOf("onLoginLobby")[0], "0");
  // The two lost links were not reported in between: the listener hears of the login once, when it
  // has worked.
  EXPECT_EQ(listener.count("onLoginLobby"), 1);
}

TEST_F(LobbyLoginRetryTest, TheThirdLostLinkIsReported) {
  accountLogin();
  net->loginLobby(0, 0, 11);
  for (int drop = 1; drop <= 2; ++drop) {
    dropLoginLink(drop);
    ASSERT_TRUE(waitUntil([&] { return retryLines() == drop; })) << drop;
    tick(12);
  }
  // No retry line is awaited and no tick is given after this loss: the failure is reported
  // directly. The retry count staying at 2 confirms that no third pause was started.
  dropLoginLink(3);
  ASSERT_TRUE(listener.waitCall("onLoginLobby"));
  EXPECT_EQ(argsOf("onLoginLobby")[0], "1");
  EXPECT_EQ(retryLines(), 2);
}
