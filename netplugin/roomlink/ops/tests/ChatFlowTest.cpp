// Chat, loudspeakers, the server's notices and the player updates of the running
// plug-in in a room, against the loopback lobby and room peers. Each case runs in
// a process of its own.
#include <gtest/gtest.h>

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
#include "roomlink/ops/Response.h"

using rlkit::Bytes;
using rlkit::LobbyRequest;
using rlkit::waitUntil;
using Args = std::vector<std::string>;

namespace {

using namespace lobbycmd;

// These numbers are used in both directions: kChatToClub and kSpeakerToAll are expected as
// requests from the client and are also sent back by the lobby peer, as a notice or as an answer.
constexpr uint16_t kChatToClub = 8;
constexpr uint16_t kSpeakerToAll = 39;
constexpr uint16_t kSystemNotice = 41;
constexpr uint16_t kLevelUp = 70;
constexpr uint16_t kVipChange = 71;
constexpr uint16_t kLevelExp = 72;
constexpr uint16_t kRenewShop = 1000;
constexpr uint16_t kUpdateMyInfo = 1005;
constexpr uint16_t kUserFlag = 1009;
constexpr uint16_t kUploadLog = 1011;
constexpr uint16_t kRoomChat = 1037;
constexpr uint16_t kRoomNoticeSend = 1051;
constexpr uint16_t kRoomNotice = 1052;
constexpr uint16_t kCoinChange = 1099;
// The expected callback arguments spell these two out as "900", "901", "player:900" and
// "player:901", so a change here must be carried into those literals.
constexpr uint32_t kOwn = 900;
constexpr uint32_t kOther = 901;

// "发送大喇叭" (GBK)
const char kSpeakerAllThing[] = "\xb7\xa2\xcb\xcd\xb4\xf3\xc0\xae\xb0\xc8";

// A listener that also keeps the bytes of the shop notice.
class ShopDataListener : public rlkit::RecordingListener {
 public:
  // The bytes are stored before the base class records the call. A test woken by
  // waitCall("onRenewShop") therefore finds them already in place when it asks for shop().
  void onRenewShop(int length, const char* data) override {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      // A zero or negative length gives an empty range. Copying by range rather than as a C string
      // keeps zero bytes inside the data.
      m_shop.assign(data, data + (length > 0 ? length : 0));
    }
    RecordingListener::onRenewShop(length, data);
  }
  // Returns a copy made under the lock, so the caller's string stays valid if another notice
  // replaces m_shop. The mutex is mutable because this method is const.
  std::string shop() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_shop;
  }

 private:
  mutable std::mutex m_lock;
  std::string m_shop;
};

// The wire text (16-bit length, bytes) at `at` of a request's fields.
std::string wireText(const LobbyRequest& request, size_t at = 0) {
  // A request too short for the length, or for the text it announces, gives an empty string, so
  // the test fails on a comparison and not on a read past the fields.
  if (request.fields.size() < at + 2) return std::string();
  // The high byte comes first: 0x00 0x43 is 67, the length of a 64-byte name field followed by
  // "hi" and its zero.
  const size_t n = (size_t(request.fields[at]) << 8) | request.fields[at + 1];
  if (request.fields.size() < at + 2 + n) return std::string();
  return std::string(request.fields.begin() + long(at + 2), request.fields.begin() + long(at + 2 + n));
}

// Builds a fixed-width field. padded("900", 10) is three digits and seven zero bytes; text longer
// than the field is cut and then has no closing zero.
std::string padded(const std::string& text, size_t size) {
  std::string out = text.substr(0, size);
  out.resize(size, '\0');
  return out;
}

// Tests start with inRoomWithOther(), then either make the client send and read the request at a
// peer, or send from a peer and wait for the callback. Records are checked only after the callback
// has arrived.
class ChatFlowTest : public RoomSessionTest<ShopDataListener> {
 protected:
  // In the room with another player whose record is held.
  void inRoomWithOther() {
    rlkit::RoomState state;
    state.users = {int32_t(kOwn), int32_t(kOther)};
    inRoom(state);
    answerUserInfos();
    // Drops the calls made while entering the room, so the call numbers given to waitCall and
    // argsOf start at 1 for the test's own events.
    listener.clear();
  }
  ac::PlayerRecord record(uint32_t idx) {
    ac::PlayerRecord out;
    ac::CMngData::instance().getPlayerRecord(idx, out);
    return out;
  }
  std::string nick(uint32_t idx) {
    const ac::PlayerRecord r = record(idx);
    // strnlen stops at the end of the array, since a name that fills the field need not have a
    // closing zero.
    return std::string(r.user.textB, strnlen(r.user.textB, sizeof r.user.textB));
  }
  // Sends with sequence 0, for messages the client has not asked for. An answer must carry the
  // sequence of its request instead.
  bool sendLobby(uint16_t command, const Bytes& fields) { return lobbyPeer.send(command, 0, fields); }
};

TEST_F(ChatFlowTest, ClubChatCarriesTheOwnNameFieldThenTheText) {
  inRoomWithOther();
  net->chatToClub("hi");
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kChatToClub, request));
  const std::string message = wireText(request);
  ASSERT_EQ(message.size(), 3u + 64u);
  // The explicit count of 3 keeps the closing zero, which a string built from the literal alone
  // would lose.
  EXPECT_EQ(message, padded(nick(kOwn), 64) + std::string("hi\0", 3));
  // With an empty name the comparison above would still pass on 64 zero bytes, so the name is
  // checked separately.
  EXPECT_FALSE(nick(kOwn).empty());
}

TEST_F(ChatFlowTest, ARoomNoticeSendsTheIdxFieldTheNameFieldAndTheText) {
  inRoomWithOther();
  const std::string text = "hello room";
  net->sendRoomNotice(text);
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kRoomNoticeSend, request));
  const std::string message = wireText(request);
  // 74 is the 10-byte idx field plus the 64-byte name field; the 1 is the closing zero of the
  // text. Here that makes 10 + 1 + 74 = 85 bytes.
  ASSERT_EQ(message.size(), text.size() + 1 + 74);
  EXPECT_EQ(message.substr(0, 10), padded("900", 10));
  EXPECT_EQ(message.substr(10, 64), padded(nick(kOwn), 64));
  EXPECT_EQ(message.substr(74), text + std::string(1, '\0'));
}

TEST_F(ChatFlowTest, ALoudspeakerWithTheLobbyDownReportsTheRefusal) {
  inRoomWithOther();
  lobbyPeer.close();
  // The client notices the closed connection on its own time. Sending before the link state has
  // changed would test a different path.
  ASSERT_TRUE(waitUntil([] { return !ac::CLinkState::instance().lobbyLinkUp; }));
  settle(2);
  net->speakerToAll("anyone?");
  ASSERT_TRUE(listener.waitCall("onChat2All"));
  EXPECT_EQ(argsOf("onChat2All"), (Args{"1", text(-1, kSpeakerAllThing), "0", "0"}));
}

TEST_F(ChatFlowTest, AnAnsweredLoudspeakerReportsTheCoinsAfterThePayment) {
  inRoomWithOther();
  net->speakerToAll("everyone");
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kSpeakerToAll, request));
  EXPECT_EQ(wireText(request), padded(nick(kOwn), 64) + std::string("everyone\0", 9));
  Bytes fields;
  // The answer holds a result code of 0 and then the two balances, which must reach both the
  // callback and ownTail[1] and ownTail[2] of the own record.
  for (uint32_t v : {0u, 480u, 590u}) peer::PutU32(fields, v);
  // The answer repeats the sequence of the captured request, unlike the notices, which go out with
  // 0.
  ASSERT_TRUE(lobbyPeer.send(kSpeakerToAll, request.sequence, fields));
  ASSERT_TRUE(listener.waitCall("onChat2All"));
  EXPECT_EQ(argsOf("onChat2All"), (Args{"0", text(0, kSpeakerAllThing), "480", "590"}));
  EXPECT_EQ(record(kOwn).ownTail[1], 480u);
  EXPECT_EQ(record(kOwn).ownTail[2], 590u);
}

TEST_F(ChatFlowTest, ARoomChatWithTheRoomLinkDownReportsNothing) {
  inRoomWithOther();
  roomPeer.close();
  ASSERT_TRUE(listener.waitCall("onLogoutRoom"));
  settle(2);
  // The logout is itself a recorded call, so it is cleared here; otherwise the check for an empty
  // call list at the end would fail.
  listener.clear();
  net->chatToRoom("alone");
  // A missing call cannot be waited for, so a late one is given time to show up before the count
  // is read.
  settle(3);
  EXPECT_EQ(listener.count("onChat2Room"), 0);
  EXPECT_TRUE(listener.calls().empty());
}

TEST_F(ChatFlowTest, AClubChatNoticeReadsItsNameAndTextInsideTheBlock) {
  inRoomWithOther();
  Bytes full, shortOne;
  peer::PutU32(full, kOther);
  // This second number does not appear among the callback's arguments; only the idx, the name and
  // the text do.
  peer::PutU32(full, 5);
  peer::PutText(full, padded("singer", 64) + std::string("hello\0", 6));
  ASSERT_TRUE(sendLobby(kChatToClub, full));
  ASSERT_TRUE(listener.waitCall("onChat2Club"));
  EXPECT_EQ(argsOf("onChat2Club"), (Args{"901", "singer", "hello"}));
  // Shorter than the name field: nothing is read past the text.
  peer::PutU32(shortOne, kOther);
  peer::PutU32(shortOne, 5);
  peer::PutText(shortOne, std::string("tiny\0", 5));
  ASSERT_TRUE(sendLobby(kChatToClub, shortOne));
  ASSERT_TRUE(listener.waitCall("onChat2Club", 2));
  // The 5 bytes sent do not fill the 64-byte name field, so name and text are both empty, while
  // the idx, which lies outside the text, is still reported.
  EXPECT_EQ(argsOf("onChat2Club", 2), (Args{"901", "", ""}));
}

TEST_F(ChatFlowTest, LoudspeakerNoticesReadTheirNameAndTextInsideTheBlock) {
  inRoomWithOther();
  const std::string full = padded("crier", 64) + std::string("sale!\0", 6);
  const std::string shortText("abc\0", 4);
  // The full text goes first and the short one second, so call 1 of each callback is the complete
  // case and call 2 the empty one.
  for (const std::string& content : {full, shortText}) {
    Bytes all, lobby;
    peer::PutU32(all, kOther);
    peer::PutText(all, content);
    ASSERT_TRUE(sendLobby(44, all));
    // The lobby form has one more number ahead of the idx than the form sent to all.
    peer::PutU32(lobby, 0);
    peer::PutU32(lobby, kOther);
    peer::PutText(lobby, content);
    ASSERT_TRUE(sendLobby(56, lobby));
  }
  ASSERT_TRUE(listener.waitCall("speak2All", 2));
  ASSERT_TRUE(listener.waitCall("speak2Lobby", 2));
  EXPECT_EQ(argsOf("speak2All", 1), (Args{"901", "crier", "sale!"}));
  EXPECT_EQ(argsOf("speak2Lobby", 1), (Args{"901", "crier", "11", "sale!"}));
  EXPECT_EQ(argsOf("speak2All", 2), (Args{"901", "", ""}));
  EXPECT_EQ(argsOf("speak2Lobby", 2), (Args{"901", "", "11", ""}));
}

// `expected` may hold the markers "text", "text2" and "nick". The parameters are built before any
// session exists, so the test body replaces the markers once the client is running.
struct RoomChat {
  uint32_t ret;
  Args expected;
};
// googletest calls this to describe a failing parameter; the signed cast shows 0xffffffff as -1.
void PrintTo(const RoomChat& c, std::ostream* os) { *os << "ret " << int32_t(c.ret); }

class RoomChatTest : public ChatFlowTest, public ::testing::WithParamInterface<RoomChat> {};

TEST_P(RoomChatTest, IsReportedByItsCode) {
  inRoomWithOther();
  Bytes fields;
  peer::PutU32(fields, GetParam().ret);
  // Only code 1 is followed by a sender and a text. It is reported as "0", while the codes 0 and
  // -1 are reported as "1" with a message.
  if (GetParam().ret == 1) {
    peer::PutU32(fields, kOther);
    peer::PutText(fields, "hi all");
  }
  ASSERT_TRUE(roomPeer.send(kRoomChat, 0, fields));
  ASSERT_TRUE(listener.waitCall("onChat2Room"));
  Args expected = GetParam().expected;
  if (expected[1] == "text") expected[1] = text(3041, "");
  if (expected[1] == "text2") expected[1] = text(3042, "");
  if (expected.size() > 3 && expected[3] == "nick") expected[3] = nick(kOther);
  EXPECT_EQ(argsOf("onChat2Room"), expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, RoomChatTest,
                         ::testing::Values(RoomChat{1, {"0", "", "901", "nick", "hi all"}},
                                           RoomChat{0xffffffffu, {"1", "text", "0", "", ""}},
                                           RoomChat{0, {"1", "text2", "0", "", ""}}),
                         [](const ::testing::TestParamInfo<RoomChat>& info) {
                           // googletest allows only letters, digits and underscores in these names
                           // and needs them unique, so -1 cannot be used as it is.
                           return info.param.ret == 1   ? std::string("sent")
                                  : info.param.ret == 0 ? "refused3042"
                                                        : "refused3041";
                         });

// The text is a 10-byte number, a 64-byte name and the message. Exactly 74 bytes leave the message
// empty. With 4 bytes not even the number field is complete, so "12" is reported as "0".
TEST_F(ChatFlowTest, ARoomNoticeGivesTheValueTheNameAndTheMessageWhereTheBlockHoldsThem) {
  inRoomWithOther();
  const struct {
    std::string content;
    Args expected;
  } cases[] = {
      {padded("4242", 10) + padded("host", 64) + std::string("welcome\0", 8), {"4242", "host", "welcome"}},
      {padded("77", 10) + padded("host", 64), {"77", "host", ""}},
      {std::string("12\0\0", 4), {"0", "", ""}},
  };
  int n = 0;
  for (const auto& c : cases) {
    Bytes fields;
    // This idx is not what the callback reports; its first argument comes from the number field
    // inside the text.
    peer::PutU32(fields, kOther);
    peer::PutText(fields, c.content);
    ASSERT_TRUE(roomPeer.send(kRoomNotice, 0, fields));
    ASSERT_TRUE(listener.waitCall("onRoomTmpMsg", ++n));
    EXPECT_EQ(argsOf("onRoomTmpMsg", n), c.expected) << "case " << n;
  }
  // A refused notice carries only its code.
  ac::CResponse().RecvRoomNotice(3013, nullptr, 0);
  // The count runs on from the loop, so this waits for the fourth report.
  ASSERT_TRUE(listener.waitCall("onRoomTmpMsg", ++n));
  EXPECT_EQ(argsOf("onRoomTmpMsg", n), (Args{"0", "", text(3013, "")}));
}

// The notice carries minutes and the callback gives seconds: 5 minutes of kind 1 become 300. Kinds
// 0 and 2 give 0 although they carry the same 5 minutes.
TEST_F(ChatFlowTest, ASystemNoticeGivesSecondsOnlyForKindOne) {
  inRoomWithOther();
  const struct {
    uint32_t oneShot, minutes;
    std::string seconds;
  } cases[] = {{1, 5, "300"}, {0, 5, "0"}, {2, 5, "0"}};
  int n = 0;
  for (const auto& c : cases) {
    Bytes fields;
    peer::PutText(fields, "maintenance");
    peer::PutU32(fields, c.oneShot);
    peer::PutU32(fields, c.minutes);
    ASSERT_TRUE(sendLobby(kSystemNotice, fields));
    ASSERT_TRUE(listener.waitCall("onReceiveSystemNotice", ++n));
    EXPECT_EQ(argsOf("onReceiveSystemNotice", n), (Args{"maintenance", c.seconds})) << "kind " << c.oneShot;
  }
}

TEST_F(ChatFlowTest, AShopNoticeIsHandedOnAsItsBytes) {
  inRoomWithOther();
  // The zero in the middle shows that the length is honoured: read as a C string, the data would
  // end after "ab".
  const std::string data("ab\0cd", 5);
  Bytes fields;
  peer::PutText(fields, data);
  ASSERT_TRUE(sendLobby(kRenewShop, fields));
  ASSERT_TRUE(listener.waitCall("onRenewShop"));
  EXPECT_EQ(argsOf("onRenewShop")[0], "5");
  EXPECT_EQ(listener.shop(), data);
}

// The block names no player; its two balances go to the own record, the first to ownTail[1] and
// the second to ownTail[2].
TEST_F(ChatFlowTest, ACoinNoticeChangesTheOwnBalances) {
  inRoomWithOther();
  Bytes fields;
  peer::PutU32(fields, 1234);
  peer::PutU32(fields, 56);
  ASSERT_TRUE(roomPeer.send(kCoinChange, 0, fields));
  ASSERT_TRUE(listener.waitCall("changeCoin"));
  EXPECT_EQ(argsOf("changeCoin"), (Args{"1234", "56"}));
  EXPECT_EQ(record(kOwn).ownTail[1], 1234u);
  EXPECT_EQ(record(kOwn).ownTail[2], 56u);
}

TEST_F(ChatFlowTest, ALevelAndExperienceNoticeChangesTheOwnRecord) {
  inRoomWithOther();
  Bytes fields;
  peer::PutU32(fields, 8800);
  // The level follows the experience and is sent as 32 bits, though the record keeps it in byteB.
  peer::PutU32(fields, 17);
  ASSERT_TRUE(sendLobby(kLevelExp, fields));
  ASSERT_TRUE(listener.waitCall("onGetPlayerInfo"));
  EXPECT_EQ(argsOf("onGetPlayerInfo"), (Args{"player:900"}));
  EXPECT_EQ(record(kOwn).user.byteB, 17);
  EXPECT_EQ(record(kOwn).ownTail[3], 8800u);
}

TEST_F(ChatFlowTest, ALevelUpOfAnotherPlayerChangesHisRecord) {
  inRoomWithOther();
  // Kept so the end of the test can show that a notice naming another player leaves the own level
  // alone.
  const uint8_t before = record(kOwn).user.byteB;
  Bytes fields;
  peer::PutU32(fields, kOther);
  peer::PutU8(fields, 23);
  ASSERT_TRUE(sendLobby(kLevelUp, fields));
  ASSERT_TRUE(listener.waitCall("onGetPlayerInfo"));
  EXPECT_EQ(argsOf("onGetPlayerInfo"), (Args{"player:901"}));
  EXPECT_EQ(record(kOther).user.byteB, 23);
  EXPECT_EQ(record(kOwn).user.byteB, before);
}

// All three cases hit the same record, so the middle one shows that level and flag are cleared
// again, and the last that they can be set once more.
TEST_F(ChatFlowTest, AVipNoticeChangesThePlayersLevelAndFlag) {
  inRoomWithOther();
  const struct {
    uint32_t level;
    uint8_t flag;
  } cases[] = {{310, 1}, {0, 0}, {120, 1}};
  int n = 0;
  for (const auto& c : cases) {
    Bytes fields;
    peer::PutU32(fields, kOther);
    peer::PutU32(fields, c.level);
    peer::PutU8(fields, c.flag);
    ASSERT_TRUE(sendLobby(kVipChange, fields));
    ASSERT_TRUE(listener.waitCall("onGetPlayerInfo", ++n));
    EXPECT_EQ(argsOf("onGetPlayerInfo", n), (Args{"player:901"}));
    EXPECT_EQ(record(kOther).user.userValue, int32_t(c.level)) << "case " << n;
    EXPECT_EQ(record(kOther).user.byteA, c.flag) << "case " << n;
  }
}

// Flag 1 stores 1 and flag 2 stores 0. The third case puts the value back to 1, so the last one,
// which names the other player, can show that the own value stays at 1 even though onGetPlayerInfo
// is still reported.
TEST_F(ChatFlowTest, AUserFlagNoticeSetsTheOwnFlagByItsValue) {
  inRoomWithOther();
  const struct {
    uint32_t idx;
    uint16_t flag;
    uint32_t expected;
  } cases[] = {{kOwn, 1, 1}, {kOwn, 2, 0}, {kOwn, 1, 1}, {kOther, 0, 1}};
  int n = 0;
  for (const auto& c : cases) {
    Bytes fields;
    peer::PutU32(fields, c.idx);
    peer::PutU16(fields, c.flag);
    ASSERT_TRUE(sendLobby(kUserFlag, fields));
    ASSERT_TRUE(listener.waitCall("onGetPlayerInfo", ++n));
    EXPECT_EQ(record(kOwn).ownTail[0], c.expected) << "case " << n;
  }
}

TEST_F(ChatFlowTest, AnUploadLogNoticeGivesTheServer) {
  inRoomWithOther();
  Bytes fields;
  peer::PutText(fields, "10.9.8.7");
  peer::PutU16(fields, 7788);
  ASSERT_TRUE(sendLobby(kUploadLog, fields));
  ASSERT_TRUE(listener.waitCall("getUserLog"));
  EXPECT_EQ(argsOf("getUserLog"), (Args{"10.9.8.7", "7788"}));
}

TEST_F(ChatFlowTest, TheOwnRecordIsReadAgainWithItsPartInformation) {
  inRoomWithOther();
  // The notice has no fields; it only makes the client ask for its own record again, which the
  // peer then answers in two parts.
  ASSERT_TRUE(sendLobby(kUpdateMyInfo, {}));
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kUserInfo, request));
  EXPECT_EQ(rlkit::RequestedIdxs(request), (std::vector<uint32_t>{kOwn}));
  ASSERT_TRUE(lobbyPeer.answerUserInfo(int32_t(kOwn)));
  ASSERT_TRUE(lobbyPeer.answerPartInfo(int32_t(kOwn), 700, 800, 9));
  // changeCoin is the later of the two expected calls, so once it has arrived both rows can be
  // compared.
  ASSERT_TRUE(listener.waitCall("changeCoin"));
  EXPECT_EQ(rowsOf({"onGetPlayerInfo", "changeCoin"}),
            (Rows{{"onGetPlayerInfo", "player:900"}, {"changeCoin", "700", "800"}}));
  EXPECT_EQ(nick(kOwn), "user900");
}

}  // namespace
