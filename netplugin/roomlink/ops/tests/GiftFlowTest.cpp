// Flowers, fireworks and gift broadcasts, the gift statistics and top list, the
// raffle, seals, the room owner's income and room invitations of the running
// plug-in against the loopback lobby and room peers. Each case runs in a process
// of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "LobbyCommands.h"
#include "LobbyPeer.h"
#include "RecordingListener.h"
#include "RoomPeer.h"
#include "RoomSessionTest.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/ThingQueue.h"

using rlkit::Bytes;
using rlkit::LobbyRequest;
using rlkit::waitUntil;
using Args = std::vector<std::string>;

namespace {

// Room wire commands.
constexpr uint16_t kSendFlower = 1049;
// A reply reuses the command of its request, told apart by the sequence, while a notice has a
// command of its own and is sent with sequence 0.
constexpr uint16_t kFlowerNotify = 1050;
constexpr uint16_t kFireworks = 1104;
constexpr uint16_t kFireworksNotify = 1105;
constexpr uint16_t kLucky = 1107;
constexpr uint16_t kRemoveStamp = 1108;
constexpr uint16_t kStampList = 1109;
constexpr uint16_t kShowIncome = 1110;
constexpr uint16_t kShowGetIncome = 1111;
constexpr uint16_t kGetIncome = 1112;
constexpr uint16_t kGiftChange = 1113;
constexpr uint16_t kPowerChange = 1114;
constexpr uint16_t kInviteJoin = 1120;
constexpr uint16_t kInviteJoinNotify = 1121;
constexpr uint16_t kReInviteJoin = 1122;
constexpr uint16_t kGiftRecv = 1125;
// Lobby wire commands.
constexpr uint16_t kGiftBroadcast = 43;
// Despite its name it is sent here unasked with sequence 0, and it reaches the listener through
// the same call as kGiftBroadcast.
constexpr uint16_t kGiftBroadcastReply = 81;
constexpr uint16_t kGiftTopList = 74;
constexpr uint16_t kUserSeel = lobbycmd::kUserSeel;

// Has to be the idx the session logs in with, because the cases on own gifts and own seals depend
// on the plug-in taking it for its own player.
constexpr int32_t kOwn = 900;
constexpr int32_t kOther = 901;

// Gift 7, two of them, nine left, from player 900 "nick" to nobody, shown for 30, reads
// "7/2/9/900:nick/0:/30".
std::string gift(const Net::_tNetGiftInfo& g) {
  return std::to_string(g.giftIdx) + "/" + std::to_string(g.count) + "/" + std::to_string(g.leftCount) + "/" +
         std::to_string(g.senderIdx) + ":" + g.senderNick + "/" + std::to_string(g.receiverIdx) + ":" + g.receiverNick +
         "/" + std::to_string(g.showTime);
}
std::string stat(const Net::_tNetGiftStatItem& s) {
  return std::to_string(s.giftIdx) + "/" + std::to_string(s.count) + "/" + s.nick + "/" + std::to_string(s.idx);
}

// Keeps the records of the lists the recording listener only counts.
class Listener : public rlkit::RecordingListener {
 public:
  // In each override the rows are stored before the base class counts the call, so a case woken by
  // waitCall finds them in place.
  void broadcastGift(const std::vector<Net::_tNetGiftInfo>& gifts) override {
    keep(gifts, gift);
    RecordingListener::broadcastGift(gifts);
  }
  void onGetReceGiftStatInfo(const std::vector<Net::_tNetGiftStatItem>& rows) override {
    keep(rows, stat);
    RecordingListener::onGetReceGiftStatInfo(rows);
  }
  void onGetGiveGiftStatInfo(const std::vector<Net::_tNetGiftStatItem>& rows) override {
    keep(rows, stat);
    RecordingListener::onGetGiveGiftStatInfo(rows);
  }
  void onReceiveRankingListGiftInfo(int count1, int count2, const std::string& title,
                                    const std::vector<Net::_tNetGiftStatItem>& rows) override {
    keep(rows, stat);
    RecordingListener::onReceiveRankingListGiftInfo(count1, count2, title, rows);
  }
  void onReceiveRoomShareLog(int failed, const std::string& text, const std::vector<Net::_tNetRoomIncomeItem>& rows,
                             int count) override {
    keep(rows, [](const Net::_tNetRoomIncomeItem& r) { return std::to_string(r.value) + "/" + r.text; });
    RecordingListener::onReceiveRoomShareLog(failed, text, rows, count);
  }
  // The rows of the last list call.
  std::vector<std::string> kept() {
    // Hands out a copy, so the caller can compare it while another list call replaces the rows.
    std::lock_guard<std::mutex> hold(m_keep);
    return m_kept;
  }

 private:
  // The overrides share one store, and each call replaces the rows of the call before, whatever
  // its kind. Clearing and filling happen under one lock, so a reader does not see half a list.
  template <class T, class F>
  void keep(const std::vector<T>& rows, F describe) {
    std::lock_guard<std::mutex> hold(m_keep);
    m_kept.clear();
    for (const T& row : rows) m_kept.push_back(describe(row));
  }

  std::mutex m_keep;
  std::vector<std::string> m_kept;
};

// Joins a lobby and a room session: player records are fetched through lobbyPeer, gifts, income
// and invitations mostly run over roomPeer, and the listener keeps the rows. Where a record is
// missing, the case must serve the fetch before it waits for the report.
class GiftFlowTest : public RoomSessionTest<Listener> {
 protected:
  // In the room with another player whose record is held; the calls so far forgotten.
  void inRoomWithOther() {
    // The records of both players are answered here, so later reports can name 901 without a
    // fetch. The clearing comes last, because entering the room makes calls of its own.
    rlkit::RoomState state;
    state.users = {kOwn, kOther};
    inRoom(state);
    answerUserInfos();
    listener.clear();
  }
  // Writes the values one after another as 32-bit fields; a negative one is passed as its unsigned
  // form, such as uint32_t(-1).
  static Bytes values(std::initializer_list<uint32_t> list) {
    Bytes out;
    for (uint32_t v : list) peer::PutU32(out, v);
    return out;
  }
  // Receiver 0 stands for a flower to nobody in particular.
  bool sendFlowerNotice(int32_t sender, int32_t receiver, uint32_t goods, uint32_t count, uint32_t left) {
    return roomPeer.send(kFlowerNotify, 0, values({uint32_t(sender), uint32_t(receiver), goods, count, left}));
  }
  // Answers GetGiftRecv with (sender, goods, count) entries.
  bool answerGiftRecv(const LobbyRequest& request, const std::vector<std::vector<uint32_t>>& entries) {
    // A 16-bit count goes before the entries, so an empty list is sent as the count 0 alone.
    Bytes fields;
    peer::PutU16(fields, uint16_t(entries.size()));
    for (const auto& e : entries)
      for (uint32_t v : e) peer::PutU32(fields, v);
    return roomPeer.send(kGiftRecv, request.sequence, fields);
  }
  // Nothing more reaches the room peer for a while.
  void noRoomRequest(int ms = 200) {
    // A pass costs the full time, since silence can only be shown by waiting.
    LobbyRequest request;
    EXPECT_FALSE(roomPeer.next(request, ms)) << "room command " << request.command;
  }
  // The record of idx fetched (nick "user<idx>").
  void hold(int32_t idx) {
    const int before = listener.count("onGetPlayerInfo");
    net->queryPlayerInfo(idx);
    LobbyRequest request;
    ASSERT_TRUE(lobbyPeer.expect(lobbycmd::kUserInfo, request));
    ASSERT_TRUE(lobbyPeer.answerUserInfo(idx));
    ASSERT_TRUE(listener.waitCall("onGetPlayerInfo", before + 1));
  }
  // Answers the lobby's GetUserInfo requests until these idxs were asked for.
  void answerFetches(std::vector<uint32_t> idxs) {
    // The fetches may come in one request or in several, so idxs are crossed off as they are
    // answered until none is left. An idx outside the list is answered as well. If one is never
    // asked for, expect fails and ends the loop.
    LobbyRequest request;
    while (!idxs.empty()) {
      ASSERT_TRUE(lobbyPeer.expect(lobbycmd::kUserInfo, request));
      for (uint32_t idx : rlkit::RequestedIdxs(request)) {
        ASSERT_TRUE(lobbyPeer.answerUserInfo(int32_t(idx)));
        idxs.erase(std::remove(idxs.begin(), idxs.end(), idx), idxs.end());
      }
    }
  }
  // Reads n values of four bytes each from the start of the request: value i lies at offset i * 4.
  std::vector<uint32_t> fields(const LobbyRequest& request, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(rlkit::FieldU32(request, size_t(i) * 4));
    return out;
  }
};

}  // namespace

// Receiver 0 turns sendFlower into the fireworks command, whose request holds just gift and count.
// The two requests are expected in the order of the calls, and no flower request may follow.
TEST_F(GiftFlowTest, AFlowerWithoutAReceiverAndFireworksBothSendFireworks) {
  inRoomWithOther();
  net->sendFlower(5, 2, 0);
  net->sendFireworks(6, 3);
  for (const std::vector<uint32_t>& sent : {std::vector<uint32_t>{5, 2}, std::vector<uint32_t>{6, 3}}) {
    LobbyRequest request;
    ASSERT_TRUE(roomPeer.expect(kFireworks, request));
    EXPECT_EQ(fields(request, 2), sent);
  }
  noRoomRequest();
}

TEST_F(GiftFlowTest, AnAnsweredFlowerReportsTheReceiverAndTheCoinsAfterThePayment) {
  inRoomWithOther();
  net->sendFlower(5, 2, kOther);
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kSendFlower, request));
  EXPECT_EQ(fields(request, 3), (std::vector<uint32_t>{uint32_t(kOther), 5, 2}));
  // The fourth value, 1, marks the flower as accepted, and the two after it are reported as the
  // last two columns. The last one, 444, is also stored in the own player's data.
  ASSERT_TRUE(roomPeer.send(kSendFlower, request.sequence, values({uint32_t(kOther), 5, 2, 1, 333, 444})));
  ASSERT_TRUE(listener.waitCall("onUseGift"));
  EXPECT_EQ(argsOf("onUseGift"), (Args{"0", "", "5", "2", "901", "user901", "333", "444"}));
  EXPECT_EQ(ac::CMngData::instance().ownTail()[2], 444u);
}

// The same reply with 0 in the fourth place and nothing after it is a refusal. The report carries
// only the flag and the text of 3044; gift, count and receiver are left blank rather than taken
// from the request.
TEST_F(GiftFlowTest, AFlowerRefusedByTheRoomReportsTheRefusal) {
  inRoomWithOther();
  net->sendFlower(5, 2, kOther);
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kSendFlower, request));
  ASSERT_TRUE(roomPeer.send(kSendFlower, request.sequence, values({uint32_t(kOther), 5, 2, 0})));
  ASSERT_TRUE(listener.waitCall("onUseGift"));
  EXPECT_EQ(argsOf("onUseGift"), (Args{"1", text(3044, ""), "0", "0", "0", "", "0", "0"}));
}

// The session stops in the lobby, so there is no room link and the failure is reported without any
// answer from a peer.
TEST_F(GiftFlowTest, AFlowerWithTheRoomLinkDownReportsTheLinkDown) {
  inLobby();
  net->sendFlower(5, 2, kOther);
  ASSERT_TRUE(listener.waitCall("onUseGift"));
  EXPECT_EQ(argsOf("onUseGift"), (Args{"1", text(10000, ""), "0", "0", "0", "", "0", "0"}));
}

TEST_F(GiftFlowTest, AFlowerNoticeBeforeTheRoomEntryIsReportedAfterIt) {
  inLobby();
  startRoom();
  ASSERT_TRUE(roomPeer.answerToken());
  ASSERT_TRUE(roomPeer.answerEnter());
  ASSERT_TRUE(sendFlowerNotice(kOwn, 0, 7, 2, 9));
  // The check for silence below means something only once the notice has arrived and is held;
  // before that, no report would be no proof.
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().heldCount() == 1; }));
  settle(1);
  EXPECT_EQ(listener.count("broadcastGift"), 0);
  ASSERT_TRUE(roomPeer.answerPanel());
  ASSERT_TRUE(roomPeer.answerAllInfo(rlkit::RoomState()));
  ASSERT_TRUE(listener.waitCall("broadcastGift"));
  const std::vector<std::string> names = this->names();
  const auto login = std::find(names.begin(), names.end(), "onLoginRoom");
  const auto shown = std::find(names.begin(), names.end(), "broadcastGift");
  // Compares positions in the order of all calls: a missing onLoginRoom would be found at the end
  // and fail the comparison.
  EXPECT_LT(login - names.begin(), shown - names.begin());
  EXPECT_EQ(listener.kept(), (std::vector<std::string>{"7/2/9/900:nick/0:/30"}));
  EXPECT_EQ(listener.count("_broadcastGift2"), 0) << "no lobby gift broadcast came to repeat";
}

// The listener gets the last two values swapped: 11, 22, 33, 44 with kind 7 arrive as 7, 11, 22,
// 44, 33. The second row shows the number ranges: 0xfffffffe is read as -2, while kind 200 in its
// single byte stays 200.
TEST_F(GiftFlowTest, LobbyGiftBroadcastsReachTheListenerAndTheRoomEntryRepeatsTheLast) {
  inLobby();
  const struct {
    uint16_t command;
    std::vector<uint32_t> values;  // value0 to value3 as sent
    uint8_t kind;
    Args shown;  // the kind, value0, value1, value3, value2
  } cases[] = {
      {kGiftBroadcast, {11, 22, 33, 44}, 7, {"7", "11", "22", "44", "33"}},
      {kGiftBroadcastReply, {55, 0xfffffffe, 66, 77}, 200, {"200", "55", "-2", "77", "66"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    Bytes fields;
    for (uint32_t v : c.values) peer::PutU32(fields, v);
    peer::PutU8(fields, c.kind);
    ASSERT_TRUE(lobbyPeer.send(c.command, 0, fields));
    ASSERT_TRUE(listener.waitCall("_broadcastGift2", ++n));
    EXPECT_EQ(argsOf("_broadcastGift2", n), c.shown) << c.command;
  }
  // Two broadcasts came before the entry, so the third call is the repeat, and it equals the
  // second broadcast and not the first.
  enterRoom(rlkit::RoomState());
  ASSERT_TRUE(listener.waitCall("_broadcastGift2", 3));
  EXPECT_EQ(argsOf("_broadcastGift2", 3), cases[1].shown);
  const std::vector<std::string> names = this->names();
  const auto login = std::find(names.begin(), names.end(), "onLoginRoom");
  // Counting from the login onwards leaves out the two calls made in the lobby.
  EXPECT_EQ(std::count(login, names.end(), "_broadcastGift2"), 1) << "repeated once, after the room login's report";
}

// No report is expected, so the log line is what tells that the notice has been handled.
TEST_F(GiftFlowTest, AFlowerNoticeWithNothingLeftIsOnlyLogged) {
  inRoomWithOther();
  ASSERT_TRUE(sendFlowerNotice(kOther, kOwn, 7, 2, 0));
  ASSERT_TRUE(waitUntil([&] { return folder.logHas("the flower leavings = 0."); }));
  settle(1);
  EXPECT_EQ(listener.count("broadcastGift"), 0);
}

// The notice has three values, sender, gift and count. The count 4 is reported twice, as the
// number sent and as the number left, and the receiver stays 0 without a name.
TEST_F(GiftFlowTest, AFireworksNoticeIsAGiftWithoutAReceiverAndItsCountLeft) {
  inRoomWithOther();
  ASSERT_TRUE(roomPeer.send(kFireworksNotify, 0, values({uint32_t(kOther), 7, 4})));
  ASSERT_TRUE(listener.waitCall("broadcastGift"));
  EXPECT_EQ(listener.kept(), (std::vector<std::string>{"7/4/4/901:user901/0:/30"}));
}

// The reply comes in the order 902, 901, 902 but is reported by gift and then by giver. The later
// notice adds its 3 to the 1 of player 901, giving 7/4, and the second ask is served from the
// loaded counts without a request.
TEST_F(GiftFlowTest, ReceivedGiftsAreAskedForOnceThenCountedFromTheNotices) {
  inRoomWithOther();
  net->getGiftRecv(0);
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kGiftRecv, request));
  ASSERT_TRUE(answerGiftRecv(request, {{902, 7, 2}, {kOther, 7, 1}, {902, 8, 5}}));
  // The giver who is not held is fetched before the one report.
  answerFetches({902});
  ASSERT_TRUE(listener.waitCall("onGetReceGiftStatInfo"));
  EXPECT_EQ(listener.kept(), (std::vector<std::string>{"7/1/user901/901", "7/2/user902/902", "8/5/user902/902"}));

  // A gift to the own player adds to the loaded counts.
  ASSERT_TRUE(sendFlowerNotice(kOther, kOwn, 7, 3, 6));
  // The notice must have been handled before the second ask, or the report could still show the
  // old count.
  ASSERT_TRUE(listener.waitCall("broadcastGift"));
  net->getGiftRecv(0);
  ASSERT_TRUE(listener.waitCall("onGetReceGiftStatInfo", 2));
  EXPECT_EQ(listener.kept(), (std::vector<std::string>{"7/4/user901/901", "7/2/user902/902", "8/5/user902/902"}));
  noRoomRequest();
  EXPECT_EQ(listener.count("onGetReceGiftStatInfo"), 2);
}

// The notice is shown but leaves no count behind, and the first ask still goes to the room. With
// the empty reply the report is empty; a counted gift would appear as 7/3.
TEST_F(GiftFlowTest, AGiftBeforeTheCountsHaveLoadedIsNotCounted) {
  inRoomWithOther();
  ASSERT_TRUE(sendFlowerNotice(kOther, kOwn, 7, 3, 6));
  ASSERT_TRUE(listener.waitCall("broadcastGift"));
  net->getGiftRecv(0);
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kGiftRecv, request));
  ASSERT_TRUE(answerGiftRecv(request, {}));
  ASSERT_TRUE(listener.waitCall("onGetReceGiftStatInfo"));
  EXPECT_TRUE(listener.kept().empty());
}

TEST_F(GiftFlowTest, TheGiftTopListKeepsEachNameInsideItsEntry) {
  inRoomWithOther();
  net->getGiftTopList();
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kGiftTopList, request));
  const std::string full(64, 'n');
  Bytes fields;
  peer::PutText(fields, "weekly");
  peer::PutU16(fields, 2);
  // The first name uses 64 characters and is followed by a number whose low three bytes are not
  // zero, so a name read on into them would come out longer than it was sent. The short second
  // name shows that the next entry still starts in the right place.
  for (const auto& e : {std::make_pair(full, 0x00434241u), std::make_pair(std::string("amy"), 77u)}) {
    peer::PutU32(fields, 3);    // gift
    peer::PutU32(fields, 901);  // count
    peer::PutText(fields, e.first);
    peer::PutU32(fields, e.second);
  }
  ASSERT_TRUE(lobbyPeer.send(kGiftTopList, request.sequence, fields));
  ASSERT_TRUE(listener.waitCall("onReceiveRankingListGiftInfo"));
  EXPECT_EQ(argsOf("onReceiveRankingListGiftInfo"), (Args{"2", "2", "weekly", "list:2"}));
  EXPECT_EQ(listener.kept(),
            (std::vector<std::string>{"3/901/" + full + "/" + std::to_string(0x00434241u), "3/901/amy/77"}));
}

// Two requests make one report: first the rows, then the total. Seven rows are sent and the first
// five kept, but the total is the server's own: 280 is the sum of all seven, while the five shown
// add up to 150.
TEST_F(GiftFlowTest, TheIncomeLogKeepsFiveRowsAndTheTotal) {
  inRoomWithOther();
  net->showRoomIncome();
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kShowGetIncome, request));
  Bytes rows;
  peer::PutU16(rows, 7);
  for (uint32_t i = 1; i <= 7; ++i) {
    peer::PutU32(rows, i * 10);
    peer::PutText(rows, "2026-12-0" + std::to_string(i));
  }
  ASSERT_TRUE(roomPeer.send(kShowGetIncome, request.sequence, rows));
  ASSERT_TRUE(roomPeer.expect(kShowIncome, request));
  ASSERT_TRUE(roomPeer.send(kShowIncome, request.sequence, values({280})));
  ASSERT_TRUE(listener.waitCall("onReceiveRoomShareLog"));
  EXPECT_EQ(argsOf("onReceiveRoomShareLog"), (Args{"0", "", "list:5", "280"}));
  EXPECT_EQ(listener.kept(), (std::vector<std::string>{"10/2026-12-01", "20/2026-12-02", "30/2026-12-03",
                                                       "40/2026-12-04", "50/2026-12-05"}));
}

// Reply 0 is success with an empty text; 2 gives the failure flag and the text of that code. The
// calls are not cleared between the passes, so n counts up to find the newest one.
TEST_F(GiftFlowTest, TakingTheIncomeReportsTheReplyCode) {
  inRoomWithOther();
  // "室主获取收益" (GBK)
  const char thing[] = "\xca\xd2\xd6\xf7\xbb\xf1\xc8\xa1\xca\xd5\xd2\xe6";
  int n = 0;
  for (const auto& c : {std::make_pair(0u, Args{"0", ""}), std::make_pair(2u, Args{"1", text(2, thing)})}) {
    net->getRoomIncome();
    LobbyRequest request;
    ASSERT_TRUE(roomPeer.expect(kGetIncome, request));
    ASSERT_TRUE(roomPeer.send(kGetIncome, request.sequence, values({c.first})));
    ASSERT_TRUE(listener.waitCall("onFeedbackGetRoomShare", ++n));
    EXPECT_EQ(argsOf("onFeedbackGetRoomShare", n), c.second);
  }
}

// The reply holds only a result and no player, so the sequence is what ties it to its invitation.
// Answering in reverse order would expose a match by arrival. Player 902 is fetched beforehand so
// that his report has a nick.
TEST_F(GiftFlowTest, AnInvitationIsAnsweredForItsOwnPlayer) {
  inRoomWithOther();
  hold(902);
  net->inviteJoinRoom(kOther);
  LobbyRequest first;
  ASSERT_TRUE(roomPeer.expect(kInviteJoin, first));
  EXPECT_EQ(rlkit::FieldU32(first, 0), uint32_t(kOther));
  net->inviteJoinRoom(902);
  LobbyRequest second;
  ASSERT_TRUE(roomPeer.expect(kInviteJoin, second));
  // The refusal of the second comes first; the first invitation waits on.
  ASSERT_TRUE(roomPeer.send(kInviteJoin, second.sequence, values({uint32_t(-1)})));
  ASSERT_TRUE(listener.waitCall("onInviteToJoinRoom"));
  ASSERT_TRUE(roomPeer.send(kInviteJoin, first.sequence, values({0})));
  ASSERT_TRUE(listener.waitCall("onInviteToJoinRoom", 2));
  EXPECT_EQ(rowsOf({"onInviteToJoinRoom"}), (Rows{{"onInviteToJoinRoom", "1", text(3031, ""), "902", "user902"},
                                                  {"onInviteToJoinRoom", "0", "", "901", "user901"}}));
}

// The inviter 903 is not held, so his record is fetched first and the report then names him. The
// other two values of the notice do not appear in the report.
TEST_F(GiftFlowTest, AnInvitationNoticeFetchesTheInviter) {
  inRoomWithOther();
  ASSERT_TRUE(roomPeer.send(kInviteJoinNotify, 0, values({903, uint32_t(kOwn), 501})));
  answerFetches({903});
  ASSERT_TRUE(listener.waitCall("onRespondInviteToJoinRoom"));
  EXPECT_EQ(argsOf("onRespondInviteToJoinRoom"), (Args{"903", "user903"}));
}

// The caller's value is turned round on the wire: 1 is sent as byte 0 and 0 as byte 1. The fields
// are compared whole, so the 7 given to the call is not part of the request.
TEST_F(GiftFlowTest, AnInvitationIsAcceptedWithZeroAndRefusedWithOne) {
  inRoomWithOther();
  for (const auto& c : {std::make_pair(1, uint8_t(0)), std::make_pair(0, uint8_t(1))}) {
    net->replyInviteJoinRoom(7, c.first);
    LobbyRequest request;
    ASSERT_TRUE(roomPeer.expect(kReInviteJoin, request));
    EXPECT_EQ(request.fields, Bytes{c.second});
  }
}

// The same lobby notice has three outcomes: another player's seals are dropped outside a room and
// listed inside one, while the own ones only set the own count. The room's stamp list behaves
// differently: for the own player it sets the count and is listed too.
TEST_F(GiftFlowTest, SealsOfAnotherPlayerAreListedInARoomAndTheOwnAreCounted) {
  inLobby();
  // Outside a room another player's seals are not shown.
  ASSERT_TRUE(lobbyPeer.send(kUserSeel, 0, values({uint32_t(kOther), 4})));
  settle(1);
  EXPECT_EQ(listener.count("getStampPlayerList"), 0);
  startRoom();
  ASSERT_TRUE(roomPeer.answerLogin(rlkit::RoomState()));
  ASSERT_TRUE(listener.waitCall("onLoginRoom"));
  ASSERT_TRUE(lobbyPeer.send(kUserSeel, 0, values({uint32_t(kOther), 3})));
  ASSERT_TRUE(listener.waitCall("getStampPlayerList"));
  EXPECT_EQ(argsOf("getStampPlayerList"), (Args{"901", "3"}));
  // The own count is polled because this notice makes no listener call; the list count of 1 below
  // confirms that.
  ASSERT_TRUE(lobbyPeer.send(kUserSeel, 0, values({uint32_t(kOwn), 5})));
  ASSERT_TRUE(waitUntil([] { return ac::CMngData::instance().ownStampCount() == 5; }));
  settle(2);
  EXPECT_EQ(listener.count("getStampPlayerList"), 1);
  // The room's own stamp notices.
  ASSERT_TRUE(roomPeer.send(kStampList, 0, values({uint32_t(kOwn), 6})));
  ASSERT_TRUE(listener.waitCall("getStampPlayerList", 2));
  EXPECT_EQ(ac::CMngData::instance().ownStampCount(), 6);
  // Only the player is passed on; the second value of the notice is not in the report.
  ASSERT_TRUE(roomPeer.send(kRemoveStamp, 0, values({uint32_t(kOther), 1})));
  ASSERT_TRUE(listener.waitCall("broadcastRemoveStamp"));
  EXPECT_EQ(argsOf("broadcastRemoveStamp"), (Args{"901"}));
}

// Winner 904 is not held, so the raffle report waits for his record, while its two numbers pass
// through unchanged. The change notices have no fields.
TEST_F(GiftFlowTest, ARaffleNoticeFetchesTheWinnerAndTheChangeNoticesAreForwarded) {
  inRoomWithOther();
  ASSERT_TRUE(roomPeer.send(kLucky, 0, values({904, 12, 34})));
  answerFetches({904});
  ASSERT_TRUE(listener.waitCall("broadcastRaffleWinners"));
  EXPECT_EQ(argsOf("broadcastRaffleWinners"), (Args{"904", "user904", "12", "34"}));
  EXPECT_TRUE(folder.logHas("RecvLucky for 904"));
  ASSERT_TRUE(roomPeer.send(kGiftChange, 0, {}));
  ASSERT_TRUE(roomPeer.send(kPowerChange, 0, {}));
  // Waiting for the notice sent last lets the earlier changeGift be checked with a plain count.
  ASSERT_TRUE(listener.waitCall("changePower"));
  EXPECT_EQ(listener.count("changeGift"), 1);
}
