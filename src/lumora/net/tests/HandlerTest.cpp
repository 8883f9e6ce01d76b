// Every listener call through its message to its game-state event, the packs' shapes,
// the log lines, and the records' lifetime across a transition.
#include <cstring>
#include <set>
#include <thread>

#include "BridgeFixture.h"
#include "oskit/Text.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Defined as 1 or 0 in both branches, not left undefined, because it is used two ways: by the
// preprocessor in BagWatcher::seen and as an ordinary value in the skip test of
// EachBagListIsFreedBeforeTheNextHandlerRuns.
#define NBTEST_CAN_SEE_FREED 1
#else
// Without the sanitizer there is no way to ask whether an address was freed, so BagWatcher::seen
// leaves the query out and the test built on it skips itself. All other tests run the same in both
// builds.
#define NBTEST_CAN_SEE_FREED 0
#endif

namespace nbtest {
namespace {

// This builder and those after it return a fresh record by value on each call, so a test may
// change its copy without touching another case. The field values are fixed because the expected
// event texts spell them out; change a value here and the matching text must change too.
Net::_tNetLobbyInfo lobby() {
  Net::_tNetLobbyInfo v;
  v.lobbyId = 11;
  v.name = "L1";
  v.address = "1.2.3.4";
  v.port = 5000;
  v.broadcast = "welcome";
  return v;
}
// The text the recorder gives for lobby(): id, name, address and port, in that order. The
// broadcast field is not part of it, so a lost broadcast would go unnoticed by a comparison with
// this constant; RecordsTravelAsAddressesOfCopies checks that field separately.
const char* const kLobby = "lobby:11:L1:1.2.3.4:5000";

// One avatar part is set so that the nested list shows up in the text as [1/2/3]. An empty list
// would give [], as in the room login of the end-to-end test, and could not show whether the parts
// were copied along with the record.
Net::_tNetPlayerInfo player() {
  Net::_tNetPlayerInfo v;
  v.idx = 77;
  v.nick = "P";
  v.roleCode = 1001;
  v.avatarParts = {{1, 2, 3}};
  return v;
}
const char* const kPlayer = "player:77:P:1001:[1/2/3]";

// The port is negative on purpose of the check: the room record keeps it signed, and kRoom expects
// -2 to come out unchanged. The separate port arguments of getUserLog and onUpdateAVIpAndPort
// behave differently and reach their events as unsigned 16-bit values.
Net::_tNetRoomInfo room() {
  Net::_tNetRoomInfo v;
  v.roomId = 21;
  v.name = "R";
  v.serverPort = -2;
  return v;
}
const char* const kRoom = "room:21:R:-2";

// The builder cannot be called after its record, since friend is a C++ keyword. The room name is
// filled in as well, because the text in kFriend ends with it.
Net::_tNetFriendInfo buddy() {
  Net::_tNetFriendInfo v;
  v.idx = 5;
  v.nick = "F";
  v.roomName = "FR";
  return v;
}
const char* const kFriend = "friend:5:F:FR";

Net::_tNetBlackItem black() {
  Net::_tNetBlackItem v;
  v.idx = 6;
  v.nick = "B";
  return v;
}
// The index 8 differs from the 77 of player() so that the two can be told apart where both appear.
// The log line of onGetSingerMicState shows why this matters: its player_idx=8 and song_idx=99
// come from the order, not from the player record beside it.
Net::_tNetMicOrderItem order() {
  Net::_tNetMicOrderItem v;
  v.idx = 8;
  v.nick = "O";
  v.songIdx = 99;
  return v;
}
Net::_tNetRoomUserItem user() {
  Net::_tNetRoomUserItem v;
  v.idx = 9;
  v.nick = "U";
  v.roleCode = 1003;
  return v;
}
Net::_tNetRoomMemberItem member() {
  Net::_tNetRoomMemberItem v;
  v.idx = 10;
  v.nick = "M";
  return v;
}
// The text field is the last part of the expected apply:12:A:pls, so the application's message is
// checked together with the applicant's index and nick.
Net::_tNetMemberApplyInfo application() {
  Net::_tNetMemberApplyInfo v;
  v.idx = 12;
  v.nick = "A";
  v.text = "pls";
  return v;
}
Net::_tNetRoomBlackItem roomBlack() {
  Net::_tNetRoomBlackItem v;
  v.idx = 13;
  v.nick = "RB";
  return v;
}
// Writes 1 to 7 into the elements 0 to 6, so each value is different and the expected
// score:1/2/3/4/5/6/7 would reveal a swapped, dropped or repeated element. The loop needs the
// array to have at least seven elements.
Net::_tNetSingScore score() {
  Net::_tNetSingScore v;
  for (int i = 0; i < 7; ++i) v.values[i] = i + 1;
  return v;
}
// Nests a whole player and a whole order in one record, which makes the copy in the message a deep
// one: strings and the avatar list have to survive as well. The state is a parameter because the
// log text depends on it while the rest of the record stays the same.
Net::_tNetSingerMicInfo singer(uint32_t state) {
  Net::_tNetSingerMicInfo v;
  v.state = state;
  v.player = player();
  v.order = order();
  return v;
}
// Two parts rather than one, so that the expected [1/2/3 4/5/6] also fixes the order of the
// elements and the blank between them.
std::vector<Net::_tNetAvatarPart> parts() { return {{1, 2, 3}, {4, 5, 6}}; }
// Sender and receiver get different nicks because the text gift:3:s>r has a direction; with equal
// nicks an exchange of the two would pass.
std::vector<Net::_tNetGiftInfo> gifts() {
  Net::_tNetGiftInfo g;
  g.giftIdx = 3;
  g.senderNick = "s";
  g.receiverNick = "r";
  return {g};
}
std::vector<Net::_tNetBoughtItem> bought() {
  Net::_tNetBoughtItem b;
  b.globalId = 1;
  b.goodsId = 2;
  b.text = "t";
  return {b};
}
// Uses the same two ids as bought(), but the third field is an expiry text. The list is passed by
// the add and the update of the bag, while the expiry and delete operations pass plain ids from
// ids().
std::vector<Net::_tNetBagItem> bag() {
  Net::_tNetBagItem b;
  b.globalId = 1;
  b.goodsId = 2;
  b.expiry = "2026-01-01";
  return {b};
}
std::vector<Net::_tNetGiftStatItem> stats() {
  Net::_tNetGiftStatItem s;
  s.giftIdx = 4;
  s.count = 5;
  s.nick = "n";
  return {s};
}
std::vector<Net::_tNetRoomIncomeItem> incomes() {
  Net::_tNetRoomIncomeItem i;
  i.value = 7;
  i.text = "i";
  return {i};
}
// Serves both as item ids for the bag and as room ids for a room group. Two unequal values let the
// expected [3 4] show the order too.
std::vector<int> ids() { return {3, 4}; }

// Joins up to three pieces. Converting them to std::string is what makes + work, as two string
// literals or character pointers cannot be added. Longer texts nest a second call, for example
// s("eventNetOnLoginLobby(0,t,", kLobby, s(",", kPlayer, ")")), which joins five pieces.
std::string s(const std::string& a, const std::string& b = "", const std::string& c = "") { return a + b + c; }

// One listener call: the message it posts, the event it raises, and the log lines the
// operation and the handler write, in order.
struct CallCase {
  // Becomes the test's name through caseName, so it has to be unique within its table and made of
  // characters GoogleTest accepts in a name. That is why a second case for one operation gets its
  // own label, such as onGetPlayerInfo2 or getUserLogPositivePort.
  const char* label;
  // The id that must be waiting alone in the queue after the call. Several cases may share one id,
  // as the four singer states do with 95.
  int id;
  // Takes the base class, so the cases name the public operations of the bridge and nothing the
  // test fixture adds. The temporaries built inside each lambda are destroyed when it returns,
  // before the message is handled.
  std::function<void(Net::CNetMgr&)> call;
  std::string event;  // empty: no event
  // Holds bare names, which the test turns into full log lines with netLine. Two entries mean that
  // the operation and its handler each write one; an empty list demands that neither writes a line
  // of kind 0.
  std::vector<std::string> lines;
};

// GoogleTest prints a parameter through this operator when it reports a case. Without it the
// struct would appear as a dump of its raw bytes.
std::ostream& operator<<(std::ostream& os, const CallCase& c) { return os << c.label; }

// Combines the bridge fixture with a parameter, so every row of the four tables runs as a test of
// its own with a newly set up bridge and log.
class CallTest : public BridgeTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(CallTest, ReachesItsEventThroughItsMessage) {
  // The reference stays valid for the whole test, since GoogleTest owns the parameter. The
  // thread's lambda may therefore capture it by reference as long as the thread is joined before
  // the test returns.
  const CallCase& c = GetParam();
  // Marks where the log stands, so that lines written while the fixture was set up do not count
  // towards this case.
  const size_t before = log.lines().size();
  // Called as the plug-in calls, on its own thread; the arguments die with the call, so
  // the message carries copies.
  std::thread plugin([&] { c.call(bridge); });
  // The join has to come before the checks: it guarantees that the call has finished and its
  // message is queued, and it makes everything the other thread wrote visible here. It also ends
  // the use of the captured references.
  plugin.join();
  // Comparing the whole list, not just the first id, fails a call that posts nothing and one that
  // posts twice. It has to be read before dispatch, which empties the queue.
  EXPECT_EQ(bridge.waitingIds(), std::vector<int>{c.id});
  const std::vector<std::string> events = dispatch();
  // Two operations have a message but raise no event, onGetLobbyServerInfo with id 79 and
  // onInviteMicOrder with id 46. The call of events.front() in the failure text is evaluated only
  // if the check fails, that is, only when the list has an element.
  if (c.event.empty())
    EXPECT_TRUE(events.empty()) << events.front();
  else
    EXPECT_EQ(events, std::vector<std::string>{c.event});
  // Collected after dispatch so that the operation's line and the handler's line are both present.
  // Lines of another kind are left out, such as the kind 1 line that onRenewShop writes for
  // missing data.
  std::vector<std::string> lines;
  for (size_t i = before; i < log.lines().size(); ++i)
    if (log.lines()[i].kind == 0) lines.push_back(log.lines()[i].text);
  // Built in the order of the case's list, and compared as a whole: a missing line, an extra one
  // or a handler line ahead of the operation's line makes the test fail.
  std::vector<std::string> expected;
  for (const std::string& name : c.lines) expected.push_back(netLine(name));
  EXPECT_EQ(lines, expected);
}

using B = Net::CNetMgr;

// Shared by the four instantiations below. The suite prefix given to each keeps equal labels in
// different tables apart; within one table the labels must differ.
std::string caseName(const ::testing::TestParamInfo<CallCase>& info) { return info.param.label; }

// Login, lobby, avatar, chat, loudspeaker and friend events.
const std::vector<CallCase> kLobbyChatFriends = {
    CallCase{"onLogin", 0, [](B& b) { b.onLogin(1, "x"); }, "eventNetOnLogin(1,x)", {"onLogin"}},
    CallCase{"addLobbyListItem",
             1,
             [](B& b) { b.addLobbyListItem(lobby()); },
             s("eventNetAddLobbyListItem(", kLobby, ")"),
             {"addLobbyListItem"}},
    CallCase{"updateLobbyListItem",
             2,
             [](B& b) { b.updateLobbyListItem(lobby()); },
             s("eventNetUpdateLobbyListItem(", kLobby, ")"),
             {"updateLobbyListItem"}},
    CallCase{"deleteLobbyListItem",
             3,
             [](B& b) { b.deleteLobbyListItem(3); },
             "eventNetDeleteLobbyListItem(3)",
             {"deleteLobbyListItem"}},
    CallCase{"onLoginLobby",
             4,
             [](B& b) { b.onLoginLobby(0, "t", lobby(), player()); },
             s("eventNetOnLoginLobby(0,t,", kLobby, s(",", kPlayer, ")")),
             {"onLoginLobby"}},
    CallCase{"updateOnlineTime",
             5,
             [](B& b) { b.updateOnlineTime(60, 70); },
             "eventNetUpdateOnlineTime(60,70)",
             {"updateOnlineTime"}},
    CallCase{
        "onLogoutLobby", 6, [](B& b) { b.onLogoutLobby(1, "t"); }, "eventNetOnLogoutLobby(1,t)", {"onLogoutLobby"}},
    CallCase{"systemAnnouncement",
             7,
             [](B& b) { b.systemAnnouncement(2, "s"); },
             "eventNetSystemAnnouncement(2,s)",
             {"systemAnnouncement"}},
    CallCase{"onCreateAvatar",
             8,
             [](B& b) { b.onCreateAvatar(0, "t", "nick", "model", parts()); },
             "eventNetOnCreateAvatar(0,t,nick,model,[1/2/3 4/5/6])",
             {"onCreateAvatar"}},
    CallCase{"onLoginRoom",
             9,
             [](B& b) { b.onLoginRoom(1, 3001, "t", room(), player()); },
             s("eventNetOnLoginRoom(1,3001,t,", kRoom, s(",", kPlayer, ")")),
             {"onLoginRoom"}},
    CallCase{"onLogoutRoom", 10, [](B& b) { b.onLogoutRoom(0, "t"); }, "eventNetOnLogoutRoom(0,t)", {"onLogoutRoom"}},
    CallCase{
        "onChat2User", 11, [](B& b) { b.onChat2User(5, "n", "m"); }, "eventNetOnChat2User(5,n,m)", {"onChat2User"}},
    CallCase{
        "onChat2Club", 12, [](B& b) { b.onChat2Club(6, "n", "m"); }, "eventNetOnChat2Club(6,n,m)", {"onChat2Club"}},
    CallCase{"onChat2Room",
             13,
             [](B& b) { b.onChat2Room(0, "t", 5, "n", "m"); },
             "eventNetOnChat2Room(0,t,5,n,m)",
             {"onChat2Room"}},
    CallCase{"onChat2All",
             14,
             [](B& b) { b.onChat2All(0, "t", 100, 200); },
             "eventNetOnChat2All(0,t,100,200)",
             {"onChat2All"}},
    CallCase{"onChat2Lobby",
             15,
             [](B& b) { b.onChat2Lobby(1, "t", 100, 200); },
             "eventNetOnChat2Lobby(1,t,100,200)",
             {"onChat2Lobby"}},
    CallCase{"speak2All", 16, [](B& b) { b.speak2All(1, "n", "m"); }, "eventNetSpeak2All(1,n,m)", {"speak2All"}},
    CallCase{"speak2Lobby",
             17,
             [](B& b) { b.speak2Lobby(1, "n", 11, "m"); },
             "eventNetSpeak2Lobby(1,n,11,m)",
             {"speak2Lobby"}},
    CallCase{"systemSpeak", 18, [](B& b) { b.systemSpeak("m"); }, "eventNetSystemSpeak(m)", {"systemSpeak"}},
    CallCase{"addFriendListItem",
             22,
             [](B& b) { b.addFriendListItem(buddy()); },
             s("eventNetAddFriendListItem(", kFriend, ")"),
             {"addFriendListItem"}},
    CallCase{"updateFriendListItem",
             23,
             [](B& b) { b.updateFriendListItem(buddy(), 1); },
             s("eventNetUpdateFriendListItem(", kFriend, ",1,-1)"),
             {"updateFriendListItem"}},
    CallCase{"deleteFriendListItem",
             24,
             [](B& b) { b.deleteFriendListItem(5); },
             "eventNetDeleteFriendListItem(5)",
             {"deleteFriendListItem"}},
    CallCase{"addBlackListItem",
             25,
             [](B& b) { b.addBlackListItem(black()); },
             "eventNetAddBlackListItem(black:6:B)",
             {"addBlackListItem"}},
    CallCase{"updateBlackListItem",
             26,
             [](B& b) { b.updateBlackListItem(black()); },
             "eventNetUpdateBlackListItem(black:6:B)",
             {"updateBlackListItem"}},
    CallCase{"deleteBlackListItem",
             27,
             [](B& b) { b.deleteBlackListItem(6); },
             "eventNetDeleteBlackListItem(6)",
             {"deleteBlackListItem"}},
    CallCase{"onResponseAddFriend",
             28,
             [](B& b) { b.onResponseAddFriend(0, "t", buddy(), 2); },
             s("eventNetOnResponseAddFriend(0,t,", kFriend, ",2)"),
             {"onResponseAddFriend"}},
    CallCase{"forwardAddFriend",
             29,
             [](B& b) { b.forwardAddFriend(buddy(), "hi"); },
             s("eventNetForwardAddFriend(", kFriend, ",hi)"),
             {"forwardAddFriend"}},
    CallCase{"onReplyAddFriend",
             30,
             [](B& b) { b.onReplyAddFriend(0, "t", buddy(), 1); },
             s("eventNetOnReplyAddFriend(0,t,", kFriend, ",1)"),
             {"onReplyAddFriend"}},
    CallCase{"onAddBlack",
             31,
             [](B& b) { b.onAddBlack(0, "t", black()); },
             "eventNetOnAddBlack(0,t,black:6:B)",
             {"onAddBlack"}},
    CallCase{"onDeleteFriend",
             32,
             [](B& b) { b.onDeleteFriend(0, "t", 5); },
             "eventNetOnDeleteFriend(0,t,5)",
             {"onDeleteFriend"}},
    CallCase{"onDeleteBlack",
             33,
             [](B& b) { b.onDeleteBlack(0, "t", 6); },
             "eventNetOnDeleteBlack(0,t,6)",
             {"onDeleteBlack"}},
    CallCase{"onGetPlayerInfo",
             77,
             [](B& b) { b.onGetPlayerInfo(0, "t", 77, player()); },
             s("eventNetOnGetPlayerInfo(0,t,77,", kPlayer, ")"),
             {"onGetPlayerInfo"}},
    CallCase{"onGetPlayerInfo2",
             78,
             [](B& b) { b.onGetPlayerInfo(player()); },
             s("eventNetOnGetPlayerInfo2(", kPlayer, ")"),
             {"onGetPlayerInfo"}},
    CallCase{"onGetLobbyServerInfo",
             79,
             [](B& b) { b.onGetLobbyServerInfo(0, "t", lobby()); },
             "",
             {"onGetLobbyServerInfo"}},
    CallCase{"kickoutLobby", 83, [](B& b) { b.kickoutLobby("t"); }, "eventNetKickoutLobby(t)", {"kickoutLobby"}},
    CallCase{"onChangeAvatar",
             92,
             [](B& b) { b.onChangeAvatar(0, "t", 1, "model", parts()); },
             "eventNetOnChangeAvatar(0,t,1,model,[1/2/3 4/5/6])",
             {"onChangeAvatar"}},
    CallCase{"onLoginElsewhere",
             108,
             [](B& b) { b.onLoginElsewhere(1, "t"); },
             "eventNetOnLoginElsewhere(1,t)",
             {"onLoginElsewhere"}},
    CallCase{"onFeedbackChangeNickname",
             114,
             [](B& b) { b.onFeedbackChangeNickname(0, "t", "nick"); },
             "eventNetOnFeedbackChangeNickname(0,t,nick)",
             {"onFeedbackChangeNickname", "_onFeedbackChangeNickname"}},
    CallCase{"onReceiveSystemNotice",
             124,
             [](B& b) { b.onReceiveSystemNotice("n", 30); },
             "eventNetOnReceiveSystemNotice(n,30)",
             {"onReceiveSystemNotice", "_onReceiveSystemNotice"}},
    CallCase{"onReceiveToken", 129, [](B& b) { b._onReceiveToken("tok"); }, "eventNetOnWebToken(tok)", {}},
    CallCase{"getUserLog",
             130,
             [](B& b) { b.getUserLog("log.host", -1); },
             "eventNetUploadLog(log.host,65535)",
             {"getUserLog"}},
    CallCase{"getUserLogPositivePort",
             130,
             [](B& b) { b.getUserLog("log.host", 8080); },
             "eventNetUploadLog(log.host,8080)",
             {"getUserLog"}}};
// Some rows of this table look odd but are intended. Both overloads of onGetPlayerInfo log the
// same name though they post 77 and 78. The port -1 reaches the upload event as 65535, its low 16
// bits read without a sign, while 8080 stays 8080. The last -1 of the friend update means that no
// other message was waiting. The token operation writes no line at all.
INSTANTIATE_TEST_SUITE_P(LobbyChatFriends, CallTest, ::testing::ValuesIn(kLobbyChatFriends), caseName);

// Room events.
const std::vector<CallCase> kRooms = {
    CallCase{"addRoomListItem",
             19,
             [](B& b) { b.addRoomListItem(room()); },
             s("eventNetAddRoomListItem(", kRoom, ")"),
             {"addRoomListItem"}},
    CallCase{"updateRoomListItem",
             20,
             [](B& b) { b.updateRoomListItem(room()); },
             s("eventNetUpdateRoomListItem(", kRoom, ")"),
             {}},
    CallCase{"deleteRoomListItem",
             21,
             [](B& b) { b.deleteRoomListItem(21); },
             "eventNetDeleteRoomListItem(21)",
             {"deleteRoomListItem"}},
    CallCase{"addRoomUserListItem",
             37,
             [](B& b) { b.addRoomUserListItem(user()); },
             "eventNetAddRoomUserListItem(user:9:U:1003)",
             {"addRoomUserListItem"}},
    CallCase{"updateRoomUserListItem",
             38,
             [](B& b) { b.updateRoomUserListItem(user()); },
             "eventNetUpdateRoomUserListItem(user:9:U:1003)",
             {"updateRoomUserListItem"}},
    CallCase{"deleteRoomUserListItem",
             39,
             [](B& b) { b.deleteRoomUserListItem(9); },
             "eventNetDeleteRoomUserListItem(9)",
             {"deleteRoomUserListItem"}},
    CallCase{"addRoomManageListItem",
             40,
             [](B& b) { b.addRoomManageListItem(user()); },
             "eventNetAddRoomManageListItem(user:9:U:1003)",
             {"addRoomManageListItem"}},
    CallCase{"updateRoomManageListItem",
             41,
             [](B& b) { b.updateRoomManageListItem(user()); },
             "eventNetUpdateRoomManageListItem(user:9:U:1003)",
             {"updateRoomManageListItem"}},
    CallCase{"deleteRoomManageListItem",
             42,
             [](B& b) { b.deleteRoomManageListItem(9); },
             "eventNetDeleteRoomManageListItem(9)",
             {"deleteRoomManageListItem"}},
    CallCase{"onSetRoomInfo",
             55,
             [](B& b) { b.onSetRoomInfo(0, "t", room()); },
             s("eventNetOnSetRoomInfo(0,t,", kRoom, ")"),
             {"onSetRoomInfo"}},
    CallCase{"onGetRoomMemberList",
             56,
             [](B& b) { b.onGetRoomMemberList(0, "t"); },
             "eventNetOnGetRoomMemberList(0,t)",
             {"onGetRoomMemberList"}},
    CallCase{"addRoomMemberListItem",
             57,
             [](B& b) { b.addRoomMemberListItem(member()); },
             "eventNetAddRoomMemberListItem(member:10:M)",
             {"addRoomMemberListItem"}},
    CallCase{"updateRoomMemberListItem",
             58,
             [](B& b) { b.updateRoomMemberListItem(member()); },
             "eventNetUpdateRoomMemberListItem(member:10:M)",
             {"updateRoomMemberListItem"}},
    CallCase{"deleteRoomMemberListItem",
             59,
             [](B& b) { b.deleteRoomMemberListItem(10); },
             "eventNetDeleteRoomMemberListItem(10)",
             {"deleteRoomMemberListItem"}},
    CallCase{"onSetRoomPlayerPermissions1",
             60,
             [](B& b) { b.onSetRoomPlayerPermissions1(0, "t", 9); },
             "eventNetOnSetRoomPlayerPermissions1(0,t,9)",
             {"onSetRoomPlayerPermissions1"}},
    CallCase{"onSetRoomPlayerPermissions",
             61,
             [](B& b) { b.onSetRoomPlayerPermissions(0, "t", "n", 9, 1, 1003); },
             "eventNetOnSetRoomPlayerPermissions(0,t,n,9,1,1003)",
             {"onSetRoomPlayerPermissions"}},
    CallCase{"onGetRoomMemberApplyList",
             62,
             [](B& b) { b.onGetRoomMemberApplyList(0, "t"); },
             "eventNetOnGetRoomMemberApplyList(0,t)",
             {"onGetRoomMemberApplyList"}},
    CallCase{"addRoomMemberApplyListItem",
             63,
             [](B& b) { b.addRoomMemberApplyListItem(application()); },
             "eventNetAddRoomMemberApplyListItem(apply:12:A:pls)",
             {"addRoomMemberApplyListItem"}},
    CallCase{"updateRoomMemberApplyListItem",
             64,
             [](B& b) { b.updateRoomMemberApplyListItem(application()); },
             "eventNetUpdateRoomMemberApplyListItem(apply:12:A:pls)",
             {"updateRoomMemberApplyListItem"}},
    CallCase{"deleteRoomMemberApplyListItem",
             65,
             [](B& b) { b.deleteRoomMemberApplyListItem(12); },
             "eventNetDeleteRoomMemberApplyListItem(12)",
             {"deleteRoomMemberApplyListItem"}},
    CallCase{"onApplyRoomMember",
             66,
             [](B& b) { b.onApplyRoomMember(0, "t"); },
             "eventNetOnApplyRoomMember(0,t)",
             {"onApplyRoomMember"}},
    CallCase{"onApplyRoomMemberResult",
             67,
             [](B& b) { b.onApplyRoomMemberResult(0, "t", 1, 20, "auditor", 30, "applicant"); },
             "eventNetOnApplyRoomMemberResult(0,t,1,20,30,applicant)",
             {"onApplyRoomMemberResult"}},
    CallCase{"onGetRoomBlackList",
             68,
             [](B& b) { b.onGetRoomBlackList(0, "t"); },
             "eventNetOnGetRoomBlackList(0,t)",
             {"onGetRoomBlackList"}},
    CallCase{"addRoomBlackListItem",
             69,
             [](B& b) { b.addRoomBlackListItem(roomBlack()); },
             "eventNetAddRoomBlackListItem(roomblack:13:RB)",
             {"addRoomBlackListItem"}},
    CallCase{"updateRoomBlackListItem",
             70,
             [](B& b) { b.updateRoomBlackListItem(roomBlack()); },
             "eventNetUpdateRoomBlackListItem(roomblack:13:RB)",
             {"updateRoomBlackListItem"}},
    CallCase{"deleteRoomBlackListItem",
             71,
             [](B& b) { b.deleteRoomBlackListItem(13); },
             "eventNetDeleteRoomBlackListItem(13)",
             {"deleteRoomBlackListItem"}},
    CallCase{"onAddRoomBlackListItem",
             72,
             [](B& b) { b.onAddRoomBlackListItem(0, "t", 13, "n"); },
             "eventNetOnAddRoomBlackListItem(0,t)",
             {"onAddRoomBlackListItem"}},
    CallCase{"onDeleteRoomBlackListItem",
             73,
             [](B& b) { b.onDeleteRoomBlackListItem(1, "t", 13, "n"); },
             "eventNetOnDeleteRoomBlackListItem(1,t)",
             {"onDeleteRoomBlackListItem"}},
    CallCase{"onSetRoomMsg",
             74,
             [](B& b) { b.onSetRoomMsg(0, "t", room()); },
             s("eventNetOnSetRoomMsg(0,t,", kRoom, ")"),
             {"onSetRoomMsg"}},
    CallCase{
        "onRoomTmpMsg", 75, [](B& b) { b.onRoomTmpMsg(1, "n", "m"); }, "eventNetOnRoomTmpMsg(1,n,m)", {"onRoomTmpMsg"}},
    CallCase{"onUploadRoomPic",
             76,
             [](B& b) { b.onUploadRoomPic(0, "t"); },
             "eventNetOnUploadRoomPic(0,t)",
             {"onUploadRoomPic"}},
    CallCase{"onGetRoomInfo",
             80,
             [](B& b) { b.onGetRoomInfo(0, "t", 21, room()); },
             s("eventNetOnGetRoomInfo(0,t,21,", kRoom, ")"),
             {"onGetRoomInfo"}},
    CallCase{"playerEnterRoom",
             81,
             [](B& b) { b.playerEnterRoom(player()); },
             s("eventNetPlayerEnterRoom(", kPlayer, ")"),
             {"playerEnterRoom"}},
    CallCase{"playerLeaveRoom",
             82,
             [](B& b) { b.playerLeaveRoom(77, "n", "why"); },
             "eventNetPlayerLeaveRoom(77,n,why)",
             {"playerLeaveRoom"}},
    CallCase{"onKickoutRoom",
             84,
             [](B& b) { b.onKickoutRoom(0, "t", 77, "t2"); },
             "eventNetOnKickoutRoom(0,t,77,t2)",
             {"onKickoutRoom"}},
    CallCase{"onForbidRoomChat",
             85,
             [](B& b) { b.onForbidRoomChat(0, "t", 77, "t2"); },
             "eventNetOnForbidRoomChat(0,t,77,t2)",
             {"onForbidRoomChat"}},
    CallCase{"broadcastForbidRoomChat",
             86,
             [](B& b) { b.broadcastForbidRoomChat(77, "n"); },
             "eventNetBroadcastForbidRoomChat(77,n)",
             {"broadcastForbidRoomChat"}},
    CallCase{"onStatisticsRoomMember",
             107,
             [](B& b) { b.onStatisticsRoomMember(1, 2, 3, 4); },
             "eventNetOnStatisticsRoomMember(1,2,3,4)",
             {"onStatisticsRoomMember"}},
    CallCase{"onFeedbackCreateRoom",
             109,
             [](B& b) { b.onFeedbackCreateRoom(room(), 1, "t"); },
             s("eventNetOnFeedbackCreateRoom(", kRoom, ",1,t)"),
             {"onFeedbackCreateRoom"}},
    CallCase{"onReceiveRoomShareLog",
             115,
             [](B& b) { b.onReceiveRoomShareLog(0, "t", incomes(), 1); },
             "eventNetOnReceiveRoomShareLog(0,t,[income:7:i],1)",
             {"onReceiveRoomShareLog", "_onReceiveRoomShareLog"}},
    CallCase{"onReceiveRoomShareLogEmpty",
             115,
             [](B& b) { b.onReceiveRoomShareLog(1, "t", {}, 0); },
             "eventNetOnReceiveRoomShareLog(1,t,[],0)",
             {"onReceiveRoomShareLog", "_onReceiveRoomShareLog"}},
    CallCase{"onFeedbackGetRoomShare",
             116,
             [](B& b) { b.onFeedbackGetRoomShare(0, "t"); },
             "eventNetOnFeedbackGetRoomShare(0,t)",
             {"onFeedbackGetRoomShare", "_onFeedbackGetRoomShare"}},
    CallCase{"onFeedbackGetRoomPassword",
             123,
             [](B& b) { b.onFeedbackGetRoomPassword("pw"); },
             "eventNetOnFeedbackGetRoomPassword(pw)",
             {"onFeedbackGetRoomPassword", "_onFeedbackGetRoomPassword"}},
    CallCase{"onInviteToJoinRoom",
             127,
             [](B& b) { b.onInviteToJoinRoom(0, "t", 77, "n"); },
             "eventNetOnFeedbackInviteRoomMember(0,t,77,n)",
             {"onInviteToJoinRoom"}},
    CallCase{"onRespondInviteToJoinRoom",
             128,
             [](B& b) { b.onRespondInviteToJoinRoom(77, "n"); },
             "eventNetOnInviteRoomMember(77,n)",
             {"onRespondInviteToJoinRoom"}},
    CallCase{"addRoomGroup",
             134,
             [](B& b) { b.addRoomGroup(7, "g", true, ids()); },
             "eventNetAddRoomGroup(7,g,true,[3 4])",
             {"addRoomGroup"}},
    CallCase{"updataRoomGroupEmpty",
             135,
             [](B& b) { b.updataRoomGroup(7, "g", false, {}); },
             "eventNetUpdataRoomGroup(7,g,false,[])",
             {"updataRoomGroup"}},
    CallCase{
        "deleteRoomGroup", 136, [](B& b) { b.deleteRoomGroup(7); }, "eventNetDeleteRoomGroup(7)", {"deleteRoomGroup"}}};
// Not every argument reaches the event. The room black list results drop the index and nick, and
// the apply result drops the auditor's name. The event names of the two invite operations do not
// mirror the operations: onInviteToJoinRoom raises the feedback event and
// onRespondInviteToJoinRoom the invite event. updateRoomListItem is the row here that expects no
// log line.
INSTANTIATE_TEST_SUITE_P(Rooms, CallTest, ::testing::ValuesIn(kRooms), caseName);

// Microphone and stage events.
const std::vector<CallCase> kMicrophone = {
    CallCase{"insertRoomMicOrderListItem",
             34,
             [](B& b) { b.insertRoomMicOrderListItem(4, order()); },
             "eventNetInsertRoomMicOrderListItem(4,order:8:O:99)",
             {"insertRoomMicOrderListItem"}},
    CallCase{"updateRoomMicOrderListItem",
             35,
             [](B& b) { b.insertRoomMicOrderListItem(order()); },
             "eventNetUpdateRoomMicOrderListItem(order:8:O:99)",
             {"insertRoomMicOrderListItem"}},
    CallCase{"deleteRoomMicOrderListItem",
             36,
             [](B& b) { b.deleteRoomMicOrderListItem(8); },
             "eventNetDeleteRoomMicOrderListItem(8)",
             {"deleteRoomMicOrderListItem"}},
    CallCase{
        "onGetMicOrder", 43, [](B& b) { b.onGetMicOrder(0, "t"); }, "eventNetOnGetMicOrder(0,t)", {"onGetMicOrder"}},
    CallCase{"onGiveupMicOrder",
             44,
             [](B& b) { b.onGiveupMicOrder(1, "t"); },
             "eventNetOnGiveupMicOrder(1,t)",
             {"onGiveupMicOrder"}},
    CallCase{"onChangeMicOrder",
             45,
             [](B& b) { b.onChangeMicOrder(0, "t", 8, -1); },
             "eventNetOnChangeMicOrder(0,t,8,-1)",
             {"onChangeMicOrder"}},
    CallCase{"onInviteMicOrder", 46, [](B& b) { b.onInviteMicOrder(0, "t", order()); }, "", {"onInviteMicOrder"}},
    CallCase{"onKickMicOrder",
             47,
             [](B& b) { b.onKickMicOrder(0, "t", 8); },
             "eventNetOnKickMicOrder(0,t,8)",
             {"onKickMicOrder"}},
    CallCase{"prepareGetMic", 48, [](B& b) { b.prepareGetMic(); }, "eventNetPrepareGetMic()", {"prepareGetMic"}},
    CallCase{"onGetMic", 49, [](B& b) { b.onGetMic(0, "t"); }, "eventNetOnGetMic(0,t)", {"onGetMic"}},
    CallCase{"onScore", 50, [](B& b) { b.onScore(90, "t"); }, "eventNetOnScore(90,t)", {"onScore"}},
    CallCase{"giveupMic",
             51,
             [](B& b) { b.giveupMic(8, 1, 2, score()); },
             "eventNetGiveupMic(8,1,2,score:1/2/3/4/5/6/7)",
             {"giveupMic"}},
    CallCase{
        "onGetVjMic", 52, [](B& b) { b.onGetVjMic(0, "t", 8, "n"); }, "eventNetOnGetVjMic(0,t,8,n)", {"onGetVjMic"}},
    CallCase{"onGiveupVjMic",
             53,
             [](B& b) { b.onGiveupVjMic(0, "t", 8); },
             "eventNetOnGiveupVjMic(0,t,8)",
             {"onGiveupVjMic"}},
    CallCase{"onKickVjMic", 54, [](B& b) { b.onKickVjMic(0, "t", 8); }, "eventNetOnKickVjMic(0,t,8)", {"onKickVjMic"}},
    CallCase{"onRespondInviteToVJMic",
             93,
             [](B& b) { b.onRespondInviteToVJMic(0, "t", 77, "n"); },
             "eventNetOnRespondInviteToVJMic(0,t,77,n)",
             {"onRespondInviteToVJMic"}},
    CallCase{"onFeedbackInviteToVJMic",
             94,
             [](B& b) { b.onFeedbackInviteToVJMic(0, "t", 77, "n", 1); },
             "eventNetOnFeedbackInviteToVJMic(0,t,77,n,1)",
             {"onFeedbackInviteToVJMic"}},
    CallCase{
        "onGetSingerMicStateNobody",
        95,
        [](B& b) { b.onGetSingerMicState(singer(0)); },
        s("eventNetOnGetSingerMicState(singer:0:", kPlayer, ":order:8:O:99)"),
        {"onGetSingerMicState", "onGetSingerMicState player_idx=8 song_idx=99 singer_state=NETSINGERMICSTATE_NOBODY"}},
    CallCase{
        "onGetSingerMicStatePrepare",
        95,
        [](B& b) { b.onGetSingerMicState(singer(1)); },
        s("eventNetOnGetSingerMicState(singer:1:", kPlayer, ":order:8:O:99)"),
        {"onGetSingerMicState", "onGetSingerMicState player_idx=8 song_idx=99 singer_state=NETSINGERMICSTATE_PREPARE"}},
    CallCase{
        "onGetSingerMicStateSing",
        95,
        [](B& b) { b.onGetSingerMicState(singer(2)); },
        s("eventNetOnGetSingerMicState(singer:2:", kPlayer, ":order:8:O:99)"),
        {"onGetSingerMicState", "onGetSingerMicState player_idx=8 song_idx=99 singer_state=NETSINGERMICSTATE_SING"}},
    CallCase{
        "onGetSingerMicStateOther",
        95,
        [](B& b) { b.onGetSingerMicState(singer(7)); },
        s("eventNetOnGetSingerMicState(singer:7:", kPlayer, ":order:8:O:99)"),
        {"onGetSingerMicState", "onGetSingerMicState player_idx=8 song_idx=99 singer_state=NETSINGERMICSTATE_SING"}},
    CallCase{"onUpdateAVIpAndPort",
             117,
             [](B& b) { b.onUpdateAVIpAndPort("1.1.1.1", -1); },
             "eventNetOnUpdateAVIpAndPort(1.1.1.1,65535)",
             {"onUpdateAVIpAndPort", "_onUpdateAVIpAndPort"}},
    CallCase{"setCheckAvNet",
             125,
             [](B& b) { b.setCheckAvNet(); },
             "eventNetSetCheckAvNet()",
             {"setCheckAvNet", "_setCheckAvNet"}},
    CallCase{"onUpDataPcInfo",
             126,
             [](B& b) { b.onUpDataPcInfo(1, 2, 3, "fig"); },
             "eventNetOnRoomUserAction(1,2,3,fig)",
             {"onUpDataPcInfo"}}};
// The overload of insertRoomMicOrderListItem without a position posts 35 and raises the update
// event, yet logs the insert's name. For the singer states, 0 and 1 have names of their own in the
// log, while 2 and 7 are both logged as SING; the event still carries the original number, so 7
// arrives as 7.
INSTANTIATE_TEST_SUITE_P(Microphone, CallTest, ::testing::ValuesIn(kMicrophone), caseName);

// Shop, gift, bag and mission events.
const std::vector<CallCase> kShopGiftsBag = {
    CallCase{"onRenewShop",
             87,
             [](B& b) {
               // A zero byte in the middle shows that the text is carried by length and not cut at
               // the first zero. As an array of single characters it has no terminator, so the
               // length passed with it must not exceed its five bytes.
               const char data[] = {'a', 'b', '\0', 'c', 'd'};
               // The event expected below is built with an explicit length for the same reason: 20
               // characters up to the bracket, 5 bytes of data and the closing bracket make 26.
               // Without that count std::string would stop after ab.
               b.onRenewShop(5, data);
             },
             std::string("eventNetOnRenewShop(ab\0cd)", 26),
             {"onRenewShop"}},
    CallCase{"onUseGift",
             88,
             [](B& b) { b.onUseGift(0, "t", 3, 4, 77, "r", 100, 200); },
             "eventNetOnUseGift(0,t,3,4,77,r,100,200)",
             {"onUseGift"}},
    CallCase{"broadcastGift",
             89,
             [](B& b) { b.broadcastGift(gifts()); },
             "eventNetBroadcastGift([gift:3:s>r])",
             {"broadcastGift"}},
    CallCase{"broadcastGiftEmpty",
             89,
             [](B& b) { b.broadcastGift(std::vector<Net::_tNetGiftInfo>{}); },
             "eventNetBroadcastGift([])",
             {"broadcastGift"}},
    CallCase{"broadcastGift2",
             90,
             [](B& b) { b._broadcastGift2(1, 2, 3, 4, 5); },
             "eventNetBroadcastGift2(1,2,3,4,5)",
             {"_broadcastGift2", "_broadcastGift2"}},
    CallCase{"changeCoin", 91, [](B& b) { b.changeCoin(100, 200); }, "eventNetChangeCoin(100,200)", {"changeCoin"}},
    CallCase{"onBuyGoods",
             96,
             [](B& b) { b._onBuyGoods(0, "t", 100, 200); },
             "eventNetOnBuyGoods(0,t,100,200)",
             {"_onBuyGoods"}},
    CallCase{"onBuyGoods2",
             97,
             [](B& b) { b._onBuyGoods2(bought()); },
             "eventNetOnBuyGoods2([bought:1:2:t])",
             {"_onBuyGoods2"}},
    CallCase{"onPresentGoods",
             98,
             [](B& b) { b._onPresentGoods(0, "t", 1, 2); },
             "eventNetOnPresentGoods(0,t,1,2)",
             {"_onPresentGoods"}},
    CallCase{"onPresentGoods2",
             99,
             [](B& b) { b._onPresentGoods2(77, bought()); },
             "eventNetOnPresentGoods2(77,[bought:1:2:t])",
             {"_onPresentGoods2"}},
    CallCase{"addBagInfo",
             100,
             [](B& b) { b._addBagInfo(1, 1, bag()); },
             "eventNetAddBagInfo(1,1,[bag:1:2:2026-01-01])",
             {"_addBagInfo"}},
    CallCase{"updateBagInfo",
             101,
             [](B& b) { b._updateBagInfo(1, 1, bag()); },
             "eventNetUpdateBagInfo(1,1,[bag:1:2:2026-01-01])",
             {"_updateBagInfo"}},
    CallCase{"expiredBagItem",
             102,
             [](B& b) { b._expiredBagItem(ids()); },
             "eventNetExpiredBagItem([3 4])",
             {"_expiredBagItem"}},
    CallCase{"deleteBagInfo",
             103,
             [](B& b) { b._deleteBagInfo(2, 2, ids()); },
             "eventNetDeleteBagInfo(2,2,[3 4])",
             {"_deleteBagInfo"}},
    CallCase{"onDeleteBagItem",
             104,
             [](B& b) { b._onDeleteBagItem(0, "t", 5); },
             "eventNetOnDeleteBagItem(0,t,5)",
             {"_onDeleteBagItem"}},
    CallCase{"clearBagInfo", 105, [](B& b) { b._clearBagInfo(); }, "eventNetClearBag()", {}},
    CallCase{"onUseBagItem",
             106,
             [](B& b) { b._onUseBagItem(0, "t", 5); },
             "eventNetOnUseBagItem(0,t,5)",
             {"_onUseBagItem"}},
    CallCase{"onReceiveRankingListGiftInfo",
             110,
             [](B& b) { b.onReceiveRankingListGiftInfo(1, 2, "title", stats()); },
             "eventNetOnReceiveRankingListGiftInfo(1,2,title,[stat:4:5:n])",
             {"onReceiveRankingListGiftInfo", "_onReceiveRankingListGiftInfo"}},
    CallCase{"broadcastRemoveStamp",
             111,
             [](B& b) { b.broadcastRemoveStamp(3); },
             "eventNetBroadcastRemoveStamp(3)",
             {"broadcastRemoveStamp"}},
    CallCase{"getStampPlayerList",
             112,
             [](B& b) { b.getStampPlayerList(77, 2); },
             "eventNetGetStampPlayerList(77,2)",
             {"getStampPlayerList"}},
    CallCase{"broadcastRaffleWinners",
             113,
             [](B& b) { b.broadcastRaffleWinners(77, "n", 1, 2); },
             "eventNetBroadcastRaffleWinners(77,n,1,2)",
             {"broadcastRaffleWinners"}},
    CallCase{"onMissionStepComplete",
             118,
             [](B& b) { b.onMissionStepComplete(2, 0, "t", 1, 2); },
             "eventNetOnMissionStepComplete(2,0,t,1,2)",
             {"onMissionStepComplete", "_onMissionStepComplete"}},
    CallCase{"onMissionStepStart",
             119,
             [](B& b) { b.onMissionStepStart(-1); },
             "eventNetOnMissionStepStart(-1)",
             {"onMissionStepStart", "_onMissionStepStart"}},
    CallCase{
        "changePower", 120, [](B& b) { b.changePower(); }, "eventNetChangePower()", {"changePower", "_changePower"}},
    CallCase{"changeGift", 121, [](B& b) { b.changeGift(); }, "eventNetChangeGift()", {"changeGift", "_changeGift"}},
    CallCase{
        "changeGoods", 122, [](B& b) { b.changeGoods(); }, "eventNetChangeGoods()", {"changeGoods", "_changeGoods"}},
    CallCase{"onGetReceGiftStatInfo",
             131,
             [](B& b) { b.onGetReceGiftStatInfo(stats()); },
             "eventNetOnGiftStatList1([stat:4:5:n])",
             {"onGetReceGiftStatInfo"}},
    CallCase{"onGetGiveGiftStatInfo",
             132,
             [](B& b) { b.onGetGiveGiftStatInfo(stats()); },
             "eventNetOnGiftStatList2([stat:4:5:n])",
             {"onGetGiveGiftStatInfo"}}};
// The operation _broadcastGift2 and its handler write the same name, so that row expects the line
// twice. _clearBagInfo writes none. The received and the given gift statistics share a list type
// and differ in the event alone, list 1 for received and list 2 for given. The empty gift list
// checks that a list without elements still raises its event.
INSTANTIATE_TEST_SUITE_P(ShopGiftsBag, CallTest, ::testing::ValuesIn(kShopGiftsBag), caseName);

// The four tables together call every listener operation that posts, so every message
// id but 133 is handled through its own operation.
TEST(CallTable, CoversEveryMessageIdButOne) {
  // A set, because several rows share an id: 89, 95, 115 and 130 occur more than once and must
  // count once.
  std::set<int> seen;
  // Holds the addresses of the tables, so walking them copies no cases. A fifth table would have
  // to be added here as well as instantiated, or its ids would be missing from the comparison.
  for (const std::vector<CallCase>* table : {&kLobbyChatFriends, &kRooms, &kMicrophone, &kShopGiftsBag})
    for (const CallCase& c : *table) seen.insert(c.id);
  // Built from the range instead of being listed: 0 to 136 are 137 ids, and leaving out 133 gives
  // the 136 that EveryMessageIdButOneHasAHandler expects as the handler count. A new highest id
  // needs the loop's bound raised.
  std::set<int> expected;
  for (int id = 0; id <= 136; ++id)
    if (id != 133) expected.insert(id);
  // Equality works in both directions: it finds an id no row covers and also a row whose id lies
  // outside the range or equals 133.
  EXPECT_EQ(seen, expected);
}

// ---------------------------------------------------------------------------------------
// The packs as the handlers find them.

TEST_F(BridgeTest, PacksHoldTheValuesInPackOrder) {
  // Here the operation is called directly on the test's thread; the contents of the pack do not
  // depend on the caller, and no second thread touches the queue.
  bridge.onLogin(1, "x");
  // Takes the message out before its handler sees it. From here on the test does the handler's
  // work: read the values in the order they were written, delete any record whose address the pack
  // holds, and give back the pack.
  TestBridge::_tNetMsg msg = bridge.takeFront();
  EXPECT_EQ(msg.msgId, 0);
  EXPECT_EQ(msg.pack->readInt(), 1);
  EXPECT_EQ(msg.pack->readString(), "x");
  // The read position has arrived at the size, so the int and the string account for the entire
  // pack and a value added at the end would be noticed.
  EXPECT_EQ(msg.pack->readPosition(), msg.pack->size()) << "nothing else";
  // Goes back through the bridge rather than through delete, since the bridge hands packs out and
  // takes them back into its pool. The pack must not be read after this.
  bridge._freePack(msg.pack);

  // The order in the pack is not that of the arguments. The title is passed before the list, but
  // the list's address is written before the title, so a reader that follows the signature would
  // take an address for a text.
  bridge.onReceiveRankingListGiftInfo(3, 4, "title", stats());
  msg = bridge.takeFront();
  EXPECT_EQ(msg.pack->readInt(), 3);
  EXPECT_EQ(msg.pack->readInt(), 4);
  // The pack stores a bare address without a type. The cast must name exactly the type the
  // operation allocated, because neither the compiler nor the pack can detect a wrong one.
  auto* rows = static_cast<std::vector<Net::_tNetGiftStatItem>*>(msg.pack->readPointer());
  EXPECT_EQ(msg.pack->readString(), "title");
  // An assertion that ends the test, because the next statement dereferences the pointer.
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(describe(*rows), "[stat:4:5:n]");
  // Freeing the pack does not free what its addresses point to. As no handler runs for this
  // message, the test has to delete the list itself, and through its real type so that the
  // elements' strings are destroyed too.
  delete rows;
  bridge._freePack(msg.pack);

  // Another pack whose order differs from the call: the arguments are result, text, list and 9,
  // while the pack holds result, list address, 9 and text.
  bridge.onReceiveRoomShareLog(1, "t", incomes(), 9);
  msg = bridge.takeFront();
  EXPECT_EQ(msg.pack->readInt(), 1);
  auto* income = static_cast<std::vector<Net::_tNetRoomIncomeItem>*>(msg.pack->readPointer());
  EXPECT_EQ(msg.pack->readInt(), 9);
  EXPECT_EQ(msg.pack->readString(), "t");
  delete income;
  bridge._freePack(msg.pack);

  // Two indexes and two names go in, but one name comes out. The numbers 1, 20 and 30 follow each
  // other directly, and the string after them has to be the applicant's.
  bridge.onApplyRoomMemberResult(0, "t", 1, 20, "auditor", 30, "applicant");
  msg = bridge.takeFront();
  EXPECT_EQ(msg.pack->readInt(), 0);
  EXPECT_EQ(msg.pack->readString(), "t");
  EXPECT_EQ(msg.pack->readInt(), 1);
  EXPECT_EQ(msg.pack->readInt(), 20);
  EXPECT_EQ(msg.pack->readInt(), 30) << "the auditor's name is not carried";
  EXPECT_EQ(msg.pack->readString(), "applicant");
  bridge._freePack(msg.pack);
}

TEST_F(BridgeTest, RecordsTravelAsAddressesOfCopies) {
  {
    // The originals live in an inner block so that they are changed and then destroyed before the
    // message is read. A message that kept their addresses would show the changed name or point at
    // dead objects.
    Net::_tNetLobbyInfo l = lobby();
    Net::_tNetPlayerInfo p = player();
    bridge.onLoginLobby(0, "", l, p);
    // Changing a string and emptying a list after the call separates a real copy from a shared
    // one: the text read below must still say L1 and contain the part 1/2/3.
    l.name = "changed";
    p.avatarParts.clear();
  }
  TestBridge::_tNetMsg msg = bridge.takeFront();
  EXPECT_EQ(msg.pack->readInt(), 0);
  EXPECT_EQ(msg.pack->readString(), "");
  // Two addresses follow the text, the lobby first and the player second, as in the argument list.
  // Reading them in the other order would compile just as well, since both casts start from an
  // untyped address.
  auto* l = static_cast<Net::_tNetLobbyInfo*>(msg.pack->readPointer());
  auto* p = static_cast<Net::_tNetPlayerInfo*>(msg.pack->readPointer());
  // Both pointers are checked before either is used; a null one ends the test here instead of
  // crashing it in describe.
  ASSERT_TRUE(l && p);
  EXPECT_EQ(describe(*l), kLobby);
  // Checked by itself because describe leaves this field out.
  EXPECT_EQ(l->broadcast, "welcome");
  EXPECT_EQ(describe(*p), kPlayer);
  delete l;
  delete p;
  bridge._freePack(msg.pack);

  {
    // The same check for a list of plain numbers: the vector is gone by the time the message is
    // read, so the 3 and 4 found there must come from the bridge's own copy.
    std::vector<int> roomIds = {3, 4};
    bridge.addRoomGroup(7, "g", true, roomIds);
  }
  msg = bridge.takeFront();
  EXPECT_EQ(msg.pack->readInt(), 7);
  EXPECT_EQ(msg.pack->readString(), "g");
  EXPECT_TRUE(msg.pack->readBool());
  // The list of room ids is last, after the group's id, name and flag. Each read moves the
  // position on, so the three values before it have to be read first and with their own types.
  auto* roomIds = static_cast<std::vector<int>*>(msg.pack->readPointer());
  ASSERT_NE(roomIds, nullptr);
  EXPECT_EQ(*roomIds, (std::vector<int>{3, 4}));
  delete roomIds;
  bridge._freePack(msg.pack);
}

TEST_F(BridgeTest, PortsAreWidenedWithTheirSignAndCutBackInTheHandler) {
  // In the pack the port still has its sign: -1 is written as the int -1. The conversion to 65535
  // happens later, in the handler, as the row for this operation in the microphone table shows.
  bridge.onUpdateAVIpAndPort("a", -1);
  TestBridge::_tNetMsg msg = bridge.takeFront();
  EXPECT_EQ(msg.pack->readString(), "a");
  EXPECT_EQ(msg.pack->readInt(), -1);
  bridge._freePack(msg.pack);

  // A value above 16 bits in the message reaches the event as its low 16 bits.
  CDataPack* pack = bridge._getPack();
  // Text first and number second, because the handler reads them in that order. The pack is filled
  // by hand since the value below could not get there through a 16-bit port argument.
  pack->writeString("b");
  // 0x12345 is 74565. Its low 16 bits are 0x2345, which is 2 * 4096 + 3 * 256 + 4 * 16 + 5 = 9029,
  // the port expected in the event.
  pack->writeInt(0x12345);
  // Posting with the id bypasses the operation, and with it the operation's own conversion, so the
  // result depends on the handler alone.
  bridge.post(117, pack);
  EXPECT_EQ(dispatch(), std::vector<std::string>{"eventNetOnUpdateAVIpAndPort(b,9029)"});
}

TEST_F(BridgeTest, RenewShopCarriesExactlyItsBytes) {
  // The sixth byte lies beyond the length of 5 passed below. Reading it would not be an error in
  // memory, so an x in the result is what would betray an operation that takes one byte too many.
  const char data[] = {'a', 'b', '\0', 'c', 'd', 'x'};
  bridge.onRenewShop(5, data);
  TestBridge::_tNetMsg msg = bridge.takeFront();
  EXPECT_EQ(msg.msgId, 87);
  // The count of 5 keeps the zero byte and the two characters behind it in the expected text;
  // without it the comparison would be against ab.
  EXPECT_EQ(msg.pack->readString(), std::string("ab\0cd", 5));
  bridge._freePack(msg.pack);

  // Posted a second time because takeFront removed the first message. The first pass checked the
  // pack, this one checks that the handler passes the zero byte on to the event.
  bridge.onRenewShop(5, data);
  EXPECT_EQ(dispatch(), std::vector<std::string>{std::string("eventNetOnRenewShop(ab\0cd)", 26)});

  // A length of 3 with a null pointer must not lead to a read through it. The operation still
  // posts its message, with an empty text, and logs a line of kind 1, a kind the table test does
  // not count.
  bridge.onRenewShop(3, nullptr);
  EXPECT_EQ(dispatch(), std::vector<std::string>{"eventNetOnRenewShop()"}) << "no data: an empty text";
  EXPECT_TRUE(log.contains(1, "onRenewShop: no data"));
}

// ---------------------------------------------------------------------------------------
// Handlers.

struct NewestCase {
  const char* label;
  // Called after the friend update was posted and before the queue is handled, so whatever it
  // posts stands behind the update. It may post nothing.
  std::function<void(Net::CNetMgr&)> behind;
  // The id expected as the last argument of the friend event, or -1 if the queue is empty behind
  // the update.
  int newest;
};

std::ostream& operator<<(std::ostream& os, const NewestCase& c) { return os << c.label; }

class NewestWaitingTest : public BridgeTest, public ::testing::WithParamInterface<NewestCase> {};

TEST_P(NewestWaitingTest, FriendUpdateNamesTheNewestWaitingMessage) {
  const NewestCase& c = GetParam();
  // Posted first so that its handler runs while the messages from the case are still waiting; in
  // any other order they would already have been taken from the queue.
  bridge.updateFriendListItem(buddy(), 2);
  c.behind(bridge);
  const std::vector<std::string> events = dispatch();
  // front() on an empty vector is undefined, so the test has to stop here if no event was raised.
  ASSERT_FALSE(events.empty());
  // Just the first event is compared, as the messages behind the update raise events of their own
  // in the same dispatch. The 2 is the argument passed above and the last number is the looked-up
  // id.
  EXPECT_EQ(events.front(), s("eventNetUpdateFriendListItem(", kFriend, ",2," + std::to_string(c.newest) + ")"));
}

// Newest means posted last, not the highest id. With a room leave and then a login behind the
// update, the answer is 0 for the login and not 82 for the leave, although the leave is still
// waiting as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewestWaitingTest,
    ::testing::Values(NewestCase{"NothingWaits", [](Net::CNetMgr&) {}, -1},
                      NewestCase{"RoomLeaveNewest", [](Net::CNetMgr& b) { b.playerLeaveRoom(5, "F", "left"); }, 82},
                      NewestCase{"LoginAfterTheLeave",
                                 [](Net::CNetMgr& b) {
                                   b.playerLeaveRoom(5, "F", "left");
                                   b.onLogin(0, "");
                                 },
                                 0}),
    [](const ::testing::TestParamInfo<NewestCase>& info) { return std::string(info.param.label); });

// A derived bridge replaces a virtual handler; the map reaches the override.
class ReplacingBridge : public Net::CNetMgr {
 public:
  // Reads the text and then the number, the order in which the operation wrote them. It raises no
  // event, which is how the test can tell that the base handler did not run in addition.
  void _onReceiveSystemNotice(CDataPack* pack) override {
    replaced.push_back(pack->readString());
    (void)pack->readInt();
  }
  std::vector<std::string> replaced;
};

TEST_F(BridgeTest, VirtualHandlersAreBoundThroughTheVirtualTable) {
  // A bridge of its own beside the one of the fixture, with its own queue and handler map. Its
  // events still go to the machine the fixture made current, so NetRecorder sees them.
  ReplacingBridge derived;
  derived.loadPlugin(NOCREATE_DLL, "config");
  derived.onReceiveSystemNotice("notice", 5);
  // The login handler is not overridden here. It shows that the derived bridge keeps the base
  // behaviour for the other messages in the same run.
  derived.onLogin(0, "plain");
  NetRecorder::calls.clear();
  derived.processMsgQueue(0);
  // Together with the next check this proves a replacement and not an addition: the notice arrives
  // once in the override, and the recorder sees the login alone.
  EXPECT_EQ(derived.replaced, std::vector<std::string>{"notice"});
  EXPECT_EQ(NetRecorder::calls, std::vector<std::string>{"eventNetOnLogin(0,plain)"});
  derived.unloadPlugin();
}

TEST_F(BridgeTest, EveryMessageIdButOneHasAHandler) {
  // Counted before a plug-in is loaded in this test and again after, so loading must neither add
  // nor drop a handler. The number is 0 to 136 without 133, the same set the table test builds.
  EXPECT_EQ(bridge.handlerCount(), 136u);
  bridge.loadPlugin(NOCREATE_DLL, "config");
  EXPECT_EQ(bridge.handlerCount(), 136u);
}

// The state the login event moves to: its entry reads the records the event received.
struct NetAfterLogin : StateMachine::Link<NetAfterLogin, CStateGameNew> {
  // Plain addresses, not copies: the test is about the lifetime of the very records the event
  // received. They are static because the machine creates its states itself, leaving NetLoginState
  // and the test no object through which to pass them.
  static const Net::_tNetLobbyInfo* lobbySeen;
  static const Net::_tNetPlayerInfo* playerSeen;
  static std::string entered;

 protected:
  // Dereferences the stored addresses after the event function has returned. If the handler
  // deleted the records as soon as its event was done, without waiting for the transition, this
  // would read freed memory.
  void entry() override { entered = lobbySeen->name + "/" + playerSeen->nick + "/" + playerSeen->avatarModel; }
};
const Net::_tNetLobbyInfo* NetAfterLogin::lobbySeen = nullptr;
const Net::_tNetPlayerInfo* NetAfterLogin::playerSeen = nullptr;
std::string NetAfterLogin::entered;

// Remembers the records of a lobby login and moves to NetAfterLogin.
struct NetLoginState : StateMachine::Link<NetLoginState, CStateGameNew> {
  void eventNetOnLoginLobby(int, const std::string&, const Net::_tNetLobbyInfo& lobby,
                            const Net::_tNetPlayerInfo& player) override {
    // Takes the address behind the reference, which is that of the record in the message. It is
    // valid until the handler deletes the record, so nothing may use it after the message has been
    // handled.
    NetAfterLogin::lobbySeen = &lobby;
    NetAfterLogin::playerSeen = &player;
    // Requests the transition once both addresses are stored, since the entry of the next state
    // reads them without a null check.
    setState<NetAfterLogin>();
  }
};

TEST_F(BridgeTest, RecordsOutliveTheTransitionTheEventRequested) {
  // A second machine that starts in NetLoginState, because the fixture's machine starts elsewhere.
  // It is a local object, so it must stop being the current one before the test ends.
  ClientMachine::Machine login(StateMachine::makeAlias<NetLoginState>());
  ClientMachine::set(&login);
  // Statics outlive a test, so a text from an earlier run could otherwise satisfy the comparison
  // below.
  NetAfterLogin::entered.clear();
  {
    Net::_tNetLobbyInfo l = lobby();
    Net::_tNetPlayerInfo p = player();
    p.avatarModel = std::string(200, 'm');  // on the heap
    bridge.onLoginLobby(0, "", l, p);
  }
  bridge.processMsgQueue(0);
  EXPECT_TRUE(login.isCurrent<NetAfterLogin>());
  // The 200 characters were allocated apart from the record, so a full match needs both the record
  // and its string memory to be alive when the entry runs.
  EXPECT_EQ(NetAfterLogin::entered, "L1/P/" + std::string(200, 'm'));
  // Restores the fixture's machine while the local one still exists. Left out, the current machine
  // would be a dangling pointer during the fixture's tear-down.
  ClientMachine::set(machine.get());
}

// The lobbies the state after the login received.
struct FrameDrain {
  // Static for the same reason as the members of NetAfterLogin: the state object belongs to the
  // machine, and the test needs the result outside it.
  static std::vector<uint32_t> lobbiesAfter;
};
std::vector<uint32_t> FrameDrain::lobbiesAfter;

struct NetFrameAfterLogin : StateMachine::Link<NetFrameAfterLogin, CStateGameNew> {
  // Records the id, so the test can tell the lobby sent after the login, 12, from lobby 11 that
  // came with it.
  void eventNetAddLobbyListItem(const Net::_tNetLobbyInfo& lobby) override {
    FrameDrain::lobbiesAfter.push_back(lobby.lobbyId);
  }
};

struct NetFrameLogin : StateMachine::Link<NetFrameLogin, CStateGameNew> {
  // This state handles the login alone. A lobby added while it is still current leaves no trace in
  // FrameDrain, which is how the test recognises a message delivered too early.
  void eventNetOnLoginLobby(int, const std::string&, const Net::_tNetLobbyInfo&, const Net::_tNetPlayerInfo&) override {
    setState<NetFrameAfterLogin>();
  }
};

TEST_F(BridgeTest, MessagesAfterATransitionWaitForTheNextFrameWhenAsked) {
  // Runs the same two messages with and without the stop condition, so the second pass confirms
  // that it is the condition that saves the added lobby and not the order of the messages.
  for (const bool waits : {true, false}) {
    SCOPED_TRACE(waits ? "waits" : "does not wait");
    // New for each pass, since the pass before left its machine in the second state, where a login
    // would no longer start a transition.
    ClientMachine::Machine machine2(StateMachine::makeAlias<NetFrameLogin>());
    ClientMachine::set(&machine2);
    FrameDrain::lobbiesAfter.clear();
    bridge.onLoginLobby(0, "", lobby(), player());
    Net::_tNetLobbyInfo second = lobby();
    // Different from the 11 in the login record, so a 12 in the result can come from the add
    // alone.
    second.lobbyId = 12;
    bridge.addLobbyListItem(second);
    // One frame: the drain runs inside the frame's event, as the program's does.
    auto frame = [&] {
      // Puts the machine inside an event for the length of the lambda. A transition requested
      // meanwhile stays pending while the queue is handled and takes place when the guard is
      // destroyed; without the guard there would be no pending transition for the condition to
      // see.
      StateMachine::_CallGuard<CStateGameNew> guard(machine2, true);
      // The condition is asked during the drain, and true leaves the remaining messages queued for
      // the next call. In the waiting pass it turns true once the login has requested its
      // transition; in the other pass it is false throughout, so both messages are handled in the
      // first frame.
      bridge.processMsgQueue(0, [&] { return waits && machine2.pending() != nullptr; });
    };
    // After this frame the machine is in the second state in both passes. They differ in the
    // queue: the add is still there when waiting, and already used up when not.
    frame();
    EXPECT_TRUE(machine2.isCurrent<NetFrameAfterLogin>());
    frame();
    // Without waiting the add went to the state that was leaving: it is lost.
    EXPECT_EQ(FrameDrain::lobbiesAfter, waits ? std::vector<uint32_t>{12} : std::vector<uint32_t>{});
    // Must happen inside the loop, because machine2 is destroyed at the end of each pass and must
    // not remain the current machine.
    ClientMachine::set(machine.get());
  }
}

TEST_F(BridgeTest, WithoutAStateTheRecordsAreStillFreed) {
  // With no current machine the handlers have nobody to give an event to. They still have to read
  // their packs, delete the records and return the packs.
  ClientMachine::set(nullptr);
  bridge.onLoginLobby(0, "", lobby(), player());
  bridge.broadcastGift(gifts());
  EXPECT_TRUE(dispatch().empty());
  // Both messages wait at the same time, so each needs a pack of its own. Finding 2 in the pool
  // shows that both packs came back even though no event was raised.
  EXPECT_EQ(bridge.poolSize(), 2u);
}

// Texts a pack cannot hold are cut at a character boundary.
struct LongTextCase {
  const char* label;
  std::string text;
  // A length in bytes, not in characters. It can be one below the limit if the limit would fall
  // inside a double-byte character.
  size_t expected;
};

std::ostream& operator<<(std::ostream& os, const LongTextCase& c) { return os << c.label; }

class LongTextTest : public BridgeTest, public ::testing::WithParamInterface<LongTextCase> {};

// Returns exactly the requested number of bytes, which may cut the last unit in the middle. The
// loop runs until the text is at least that long, so unit must not be empty unless bytes is 0.
std::string repeat(const std::string& unit, size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += unit;
  return text.substr(0, bytes);
}

// True when the text is a run of whole GBK characters.
bool wholeCharacters(const std::string& text) {
  // A double-byte character can be recognised only from its start, so the walk has to begin at the
  // front of the text; looking at the last byte alone could not tell a lead byte from the second
  // half of a character.
  size_t i = 0;
  while (i < text.size()) {
    // Steps over the second byte without looking at it. For a text made of one ASCII character and
    // a lone lead byte, i goes from 0 to 1 and then to 3, past the size of 2.
    i += Os::isGbkLead(text[i]) ? 2 : 1;
  }
  // Equality, not at least: a lead byte without its partner carries i one beyond the end, and that
  // is the case this function has to reject.
  return i == text.size();
}

// Keeps the chat text it receives.
struct ChatCapture : StateMachine::Link<ChatCapture, CStateGameNew> {
  // Keeps the complete text in a static, since the lengths checked here would be unwieldy in a
  // recorded event line and the state object is out of the test's reach.
  void eventNetOnChat2User(int, const std::string&, const std::string& message) override { text = message; }
  static std::string text;
};
std::string ChatCapture::text;

TEST_P(LongTextTest, ReachesTheEventCutToFit) {
  const LongTextCase& c = GetParam();
  ClientMachine::Machine capture(StateMachine::makeAlias<ChatCapture>());
  ClientMachine::set(&capture);
  // Cleared for each case, because the previous case left a text of nearly the same length that
  // could hide a message that never arrived.
  ChatCapture::text.clear();
  // Too long a text must not make the operation throw on writing, nor the handler on reading in
  // the next line; it is shortened silently instead.
  EXPECT_NO_THROW(bridge.onChat2User(1, "name", c.text));
  EXPECT_NO_THROW(bridge.processMsgQueue(0));
  // Done before the checks, so that the fixture's machine is current again whatever they find.
  ClientMachine::set(machine.get());
  const std::string& got = ChatCapture::text;
  EXPECT_EQ(got.size(), c.expected);
  EXPECT_LE(got.size(), 32767u);
  // Compares with the front part of the original, so the text may lose bytes at its end but none
  // at the start or in between.
  EXPECT_EQ(got, c.text.substr(0, got.size()));
  EXPECT_TRUE(wholeCharacters(got));
}

// The limit is 32767 bytes. With two-byte characters from the start, that odd length would split
// one, so 32766 remain. One ASCII character in front shifts the pairs: 1 + 2 * 16383 = 32767 ends
// on a boundary and nothing more is lost. The last two cases sit on either side of the limit:
// 32767 bytes stay whole and 32768 lose one.
INSTANTIATE_TEST_SUITE_P(Cases, LongTextTest,
                         ::testing::Values(LongTextCase{"Ascii40000", std::string(40000, 'a'), 32767},
                                           LongTextCase{"DoubleByte40000", repeat("中", 40000), 32766},
                                           LongTextCase{"MixedOddStart40000", "a" + repeat("文", 39999), 32767},
                                           LongTextCase{"Exactly32767", std::string(32767, 'b'), 32767},
                                           LongTextCase{"Exactly32768", std::string(32768, 'c'), 32767}),
                         [](const ::testing::TestParamInfo<LongTextCase>& info) {
                           return std::string(info.param.label);
                         });

TEST_F(BridgeTest, TwoMicOrderMessagesInOneFrameWriteTheSameLine) {
  // The two overloads post 34 and 35. They raise different events but log the same name, so the
  // log alone does not tell an insert from an update.
  bridge.insertRoomMicOrderListItem(0, order());
  bridge.insertRoomMicOrderListItem(order());
  EXPECT_EQ(dispatch(), (std::vector<std::string>{"eventNetInsertRoomMicOrderListItem(0,order:8:O:99)",
                                                  "eventNetUpdateRoomMicOrderListItem(order:8:O:99)"}));
  // Counts the line instead of merely looking for it: a repeated text in the same frame must be
  // written again and not be dropped as a duplicate.
  EXPECT_EQ(loggedCount(netLine("insertRoomMicOrderListItem")), 2);
}

TEST_F(BridgeTest, BagMessagesOfOneFrameArriveInQueueOrder) {
  // All six calls come from one other thread and are joined before the dispatch, so their order in
  // the queue is fixed and a single drain handles them all.
  std::thread plugin([this] {
    bridge._addBagInfo(1, 1, bag());
    bridge._updateBagInfo(1, 1, bag());
    bridge._expiredBagItem(ids());
    bridge._deleteBagInfo(2, 2, ids());
    bridge._onDeleteBagItem(0, "t", 5);
    bridge._clearBagInfo();
  });
  plugin.join();
  // The events must follow the order of the calls. For a bag this matters: a clear handled ahead
  // of the add would leave items in a bag that should be empty.
  EXPECT_EQ(dispatch(), (std::vector<std::string>{"eventNetAddBagInfo(1,1,[bag:1:2:2026-01-01])",
                                                  "eventNetUpdateBagInfo(1,1,[bag:1:2:2026-01-01])",
                                                  "eventNetExpiredBagItem([3 4])", "eventNetDeleteBagInfo(2,2,[3 4])",
                                                  "eventNetOnDeleteBagItem(0,t,5)", "eventNetClearBag()"}));
}

// In each bag event, notes whether the list the event before it received, and that
// list's elements, were already freed.
struct BagWatcher : StateMachine::Link<BagWatcher, CStateGameNew> {
  void eventNetAddBagInfo(int, int, const std::vector<Net::_tNetBagItem>& items) override {
    // Passes two addresses, that of the vector object and that of its element storage, because
    // they are separate allocations and both have to be released.
    seen(&items, items.data());
  }
  void eventNetUpdateBagInfo(int, int, const std::vector<Net::_tNetBagItem>& items) override {
    seen(&items, items.data());
  }
  void eventNetExpiredBagItem(const std::vector<int>& list) override { seen(&list, list.data()); }
  void eventNetDeleteBagInfo(int, int, const std::vector<int>& list) override { seen(&list, list.data()); }
  // Carries no list, but still has to call seen so that the list of the delete event before it is
  // examined. The null pointers tell the next event that there is nothing to check.
  void eventNetOnDeleteBagItem(int, const std::string&, int) override { seen(nullptr, nullptr); }
  void eventNetClearBag() override { seen(nullptr, nullptr); }

  static void seen(const void* list, const void* elements) {
#if NBTEST_CAN_SEE_FREED
    // Looks at the list of the previous event before its address is overwritten below. The
    // sanitizer keeps freed memory marked for a while instead of reusing it at once, so a released
    // list still reads as poisoned when the next event arrives. The memory itself is not read.
    if (lastList) freed.push_back(__asan_address_is_poisoned(lastList) && __asan_address_is_poisoned(lastElements));
#endif
    // Remembered for the next event. At this moment the list is still alive, since its handler is
    // in the middle of raising the event.
    lastList = list;
    lastElements = elements;
    ++events;
  }
  static const void* lastList;
  static const void* lastElements;
  static std::vector<bool> freed;
  static int events;
};
const void* BagWatcher::lastList = nullptr;
const void* BagWatcher::lastElements = nullptr;
std::vector<bool> BagWatcher::freed;
int BagWatcher::events = 0;

TEST_F(BridgeTest, EachBagListIsFreedBeforeTheNextHandlerRuns) {
  // Checked first, as without the sanitizer freed stays empty and the final comparison would fail
  // for the wrong reason. GTEST_SKIP leaves the test at once, before the machine is replaced.
  if (!NBTEST_CAN_SEE_FREED) GTEST_SKIP() << "needs the address sanitizer to see freed memory";
  ClientMachine::Machine watcher(StateMachine::makeAlias<BagWatcher>());
  ClientMachine::set(&watcher);
  std::thread plugin([this] {
    bridge._addBagInfo(1, 1, bag());
    bridge._updateBagInfo(1, 1, bag());
    bridge._expiredBagItem(ids());
    bridge._deleteBagInfo(2, 2, ids());
    bridge._onDeleteBagItem(0, "t", 5);
    bridge._clearBagInfo();
  });
  plugin.join();
  // Handles the six messages in one call, so the lists must be released between handlers and not
  // together at the end of the drain.
  bridge.processMsgQueue(0);
  ClientMachine::set(machine.get());
  // Confirms that every message reached the watcher; the count of freed lists below would mean
  // little if an event had been lost.
  EXPECT_EQ(BagWatcher::events, 6);
  // Six events give four entries. The first has no predecessor, the next four each check the list
  // before them, and the last follows an event without a list. Lists kept until the end of the
  // drain would show up here as false.
  EXPECT_EQ(BagWatcher::freed, std::vector<bool>(4, true)) << "the lists of ids 100 to 103";
}

}  // namespace
}  // namespace nbtest
