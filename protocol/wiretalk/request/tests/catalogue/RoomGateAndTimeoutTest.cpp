// The room gate follows the room tunnel's own key, and every room request
// with a time-out report hands back what it stored when it was sent.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "LoggedInClient.h"
#include "wiretalk/transport/WallClock.h"

namespace cattest {
namespace {

std::atomic<int64_t> g_now{1700000000};
int64_t Now() { return g_now.load(); }

// A room request that needs nothing but the room key.
int RoomProbe(RequestBase& api) { return api.GetRoomPanelInfo(0); }

class RoomGate : public LoggedInClient {};

TEST_F(RoomGate, OpensWithTheRoomKeyAloneAndClosesAfterAFailedEntry) {
  LogInLobby();
  ConnectRoom();
  // The lobby holds its key; the room has none yet.
  EXPECT_EQ(RoomProbe(api), -1);
  EXPECT_EQ(api.SendFlower(0, 1, 2, 3), -1);
  EXPECT_EQ(api.GetLobbyInfo(1, 2), 0) << "the lobby stays open";
  Bytes skipped;
  ASSERT_TRUE(lobby.ReadFrame(skipped));
  ASSERT_EQ(api.ConfirmToken(), 0);
  Bytes confirm;
  ASSERT_TRUE(room.ReadFrame(confirm));
  EXPECT_EQ(RoomProbe(api), -1) << "admitted before the confirmation reply";

  // The confirmation reply installs the room key.
  Bytes fields;
  peer::PutText(fields, kRoomKey);
  ASSERT_TRUE(room.SendRaw(peer::SealFixed(peer::PlainTyped(1001, Seq(confirm, 4), fields), ac::RoomFixedKey())));
  ASSERT_EQ(replies.WaitFor("RecvConfirmToken("), "RecvConfirmToken(0, 3000)");
  EXPECT_EQ(RoomProbe(api), 0);
  EXPECT_EQ(api.ConfirmToken(), -1) << "a keyed room takes no second confirmation";

  // A failed entry clears the room key; the lobby key stays.
  uint8_t wireType;
  Bytes plain;
  ASSERT_TRUE(Receive(room, kRoomKey, plain, wireType));  // the probe
  ASSERT_EQ(api.EnterRoom(5, 1234, ""), 0);
  ASSERT_TRUE(Receive(room, kRoomKey, plain, wireType));
  Bytes refused;
  peer::PutU8(refused, 0);
  const ac::CipherKey key = ac::KeyFromText(kRoomKey);
  ASSERT_TRUE(room.SendRaw(peer::SealSession(peer::PlainTyped(1002, Seq(plain, 5), refused), key)));
  const std::string entry = replies.WaitFor("RecvEnterRoom(");
  ASSERT_EQ(entry.compare(0, 22, "RecvEnterRoom(-1, 3001"), 0) << entry;
  // The key is cleared right after the report, on the network thread.
  int probe = 0;
  for (int i = 0; i < 100 && (probe = RoomProbe(api)) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(probe, -1);
  EXPECT_EQ(api.GetLobbyInfo(1, 2), 0);
}

// One row per room request with a time-out report.
struct Timeout {
  const char* name;
  int (*call)(RequestBase&);
  const char* report;
};

void PrintTo(const Timeout& t, std::ostream* os) { *os << t.name; }

#define CALL(expr) [](RequestBase& a) { return a.expr; }

// clang-format off
const Timeout kTimeouts[] = {
    {"EnterRoom", CALL(EnterRoom(21, 900, "pw")), "RecvEnterRoom(-1, 9999, null, 21)"},
    {"SetRoomAffiche", CALL(SetRoomAffiche(22, "notice", 6)), "RecvSetRoomAffiche(-1, 9999, 22)"},
    {"SendFlower", CALL(SendFlower(23, 31, 32, 33)), "RecvSendFlower(-1, 9999, 31, 32, 33, 0, 0)"},
    {"ApplyRoomMember", CALL(ApplyRoomMember(24)), "RecvApplyRoomMember(-1, 9999, 24)"},
    {"AuditAddApply", CALL(AuditAddApply(25, 40, 1)), "RecvAuditAddApply(-1, 9999, 0, 25)"},
    {"UnchainMember", CALL(UnchainMember(26, 41)), "RecvUnchainMember(-1, 9999, 0, 26)"},
    {"SetRoomPesideAssistant", CALL(SetRoomPesideAssistant(27, 42)), "RecvSetRoomPesideAssistant(-1, 9999, 0, 27)"},
    {"SetRoomPeside", CALL(SetRoomPeside(28, 43)), "RecvSetRoomPeside(-1, 9999, 0, 28)"},
    {"SetRoomSubHost", CALL(SetRoomSubHost(29, 44)), "RecvSetRoomSubHost(-1, 9999, 0, 29)"},
    {"SetRoomPassword", CALL(SetRoomPassword(30, "pw", 2)), "RecvSetRoomPassword(-1, 9999, 30)"},
    {"SetRoomSwitch", CALL(SetRoomSwitch(31, 1)), "RecvSetRoomSwitch(-1, 9999, 0, 31)"},
    {"SetRoomPrivate", CALL(SetRoomPrivate(32, 1)), "RecvSetRoomPrivate(-1, 9999, 0, 32)"},
    {"SetUserInOutSwitch", CALL(SetUserInOutSwitch(33, 1)), "RecvSetUserInOutSwitch(-1, 9999, 0, 33)"},
    {"SetGetMicSwitch", CALL(SetGetMicSwitch(34, 1)), "RecvSetGetMicSwitch(-1, 9999, 0, 34)"},
    {"ModifyRoomName", CALL(ModifyRoomName(35, "name", 4)), "RecvModifyRoomName(-1, 9999, 35)"},
    {"AllowRoomAllChat", CALL(AllowRoomAllChat(36, 1)), "RecvAllowRoomAllChat(-1, 9999, 0, 36)"},
    {"SetRoomSalutatory", CALL(SetRoomSalutatory(37, "hi", 2)), "RecvSetRoomSalutatory(-1, 9999, 37)"},
    {"SetRoomLogo", CALL(SetRoomLogo(38, "logo", 4)), "RecvSetRoomLogo(-1, 9999, 38)"},
    {"GetRoomApplyList", CALL(GetRoomApplyList(39)), "RecvRoomMemberList(-1, 9999, null, 39)"},
    {"GetBlackList", CALL(GetBlackList(40)), "RecvRoomBlackList(-1, 9999, null, 40)"},
    {"GetRoomMemberList", CALL(GetRoomMemberList(41)), "RecvRoomApplyList(-1, 9999, null, 41)"},
    {"ExitRoomMember", CALL(ExitRoomMember()), "RecvExitRoomMember(-1, 9999)"},
    {"SetOnMicSwitch", CALL(SetOnMicSwitch(42, 1)), "RecvSetOnMicSwitch(-1, 9999, 0, 42)"},
};
// clang-format on

// A client whose wall clock the test moves.
class ClockedClient : public LoggedInClient {
 protected:
  void SetUp() override {
    g_now.store(1700000000);
    ac::SetWallClock(&Now);
    LoggedInClient::SetUp();
  }
  void TearDown() override {
    LoggedInClient::TearDown();
    ac::SetWallClock(nullptr);
  }

  // Moves the clock past the pending limit and waits for the sweep's report.
  std::string Expire(const std::string& prefix) {
    g_now.fetch_add(100);
    return replies.WaitFor(prefix, 8000);
  }
};

class RoomTimeout : public ClockedClient, public ::testing::WithParamInterface<Timeout> {};

TEST_P(RoomTimeout, ReportsWhatTheRequestStored) {
  const Timeout& row = GetParam();
  LogIn();
  ASSERT_EQ(row.call(api), 0) << row.name;
  Bytes plain;
  uint8_t wireType;
  ASSERT_TRUE(Receive(room, kRoomKey, plain, wireType)) << "sent, so its record waits";
  const std::string report = row.report;
  EXPECT_EQ(Expire(report.substr(0, report.find('(') + 1)), report);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RoomTimeout, ::testing::ValuesIn(kTimeouts),
                         [](const ::testing::TestParamInfo<Timeout>& info) { return std::string(info.param.name); });

TEST_F(ClockedClient, TokenConfirmationTimesOut) {
  LogInLobby();
  ConnectRoom();
  ConfirmRoom(false);
  EXPECT_EQ(Expire("RecvConfirmToken("), "RecvConfirmToken(-1, 9999)");
}

}  // namespace
}  // namespace cattest
