// The room login of the running plug-in against the loopback lobby and room
// peers after a lobby login; the game clock is ticked by hand. Each case runs
// in a process of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LobbyPeer.h"
#include "LobbySessionTest.h"
#include "RecordingListener.h"
#include "RoomPeer.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/frame/TimerMgr.h"
#include "roomlink/ops/Response.h"
#include "roomlink/room/RoomInfo.h"

using rlkit::LobbyRequest;
using rlkit::waitUntil;
using Rows = std::vector<std::vector<std::string>>;

namespace {

constexpr uint16_t kUserInfo = 5;
constexpr uint32_t kRoom = 501;

// "登录房间" (GBK)
const char kRoomThing[] = "\xb5\xc7\xc2\xbc\xb7\xbf\xbc\xe4";

class RoomLoginFlowTest : public LobbySessionTest<rlkit::RecordingListener> {
 protected:
  Rows rowsOf(const std::vector<std::string>& wanted) {
    Rows out;
    for (const std::vector<std::string>& row : rows())
      for (const std::string& name : wanted)
        if (row[0] == name) out.push_back(row);
    return out;
  }
  // The lobby login that holds room kRoom at the room peer, the lists answered.
  void inLobby() {
    accountLogin();
    rlkit::LobbyLogin login;
    login.rooms = {{int32_t(kRoom), "127.0.0.1", roomPeer.port(), 0, "127.0.0.1"}};
    lobbyLogin(login);
    listener.clear();
  }
  // loginRoom up to the accepted room link.
  void startRoom(const std::string& password = "pw") {
    net->loginRoom("", 0, int(kRoom), password);
    ASSERT_TRUE(roomPeer.accept());
  }
  static std::string roomText(int32_t code) { return text(code, kRoomThing); }
  bool logContains(const std::string& part) const {
    for (const std::string& line : folder.logLines())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  rlkit::RoomPeer roomPeer;
};

TEST_F(RoomLoginFlowTest, LoginToAHeldRoomReportsTheRoomItsUsersAndTheQueueFromTheSinger) {
  inLobby();
  startRoom("secret");
  rlkit::RoomState state;
  state.users = {900, 901, 902};
  state.queue = {{903, 11, 1, 1}, {904, 12, 2, 2}};
  state.singer = {900, 10, 0, 1};
  state.singerState = 3;
  state.roles = {{901, 1}, {902, 4}, {903, 4}, {904, 7}};
  // ConfirmToken comes before EnterRoom, which names the room and its password.
  ASSERT_TRUE(roomPeer.answerToken());
  ASSERT_TRUE(roomPeer.answerEnter(1, 3));
  EXPECT_EQ(roomPeer.enteredRoom, kRoom);
  EXPECT_EQ(roomPeer.enteredPassword, "secret");
  ASSERT_TRUE(roomPeer.answerPanel());
  ASSERT_TRUE(roomPeer.answerAllInfo(state));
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
  EXPECT_EQ(ac::CLinkState::instance().state.load(), 3);
  EXPECT_TRUE(ac::CTimerMgr::instance().isRunning(ac::kMachineLoad));
  EXPECT_FALSE(ac::CTimerMgr::instance().isRunning(ac::kRoomInfoRefresh));
  EXPECT_EQ(ac::CRoomInfo::instance().roleCount(1), 1);
  EXPECT_EQ(ac::CRoomInfo::instance().roleCount(4), 2);
  EXPECT_EQ(ac::CRoomInfo::instance().ownRole(), 3);
  EXPECT_TRUE(logContains("net login room use time:"));
  EXPECT_TRUE(folder.logHas("room id:501 av ip:10.0.0.1 port:8001"));
}

struct Refusal {
  uint8_t ret;
  int shownCode;
  int textCode;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << "enter code " << 3001 + r.ret; }

class RoomRefusalTest : public RoomLoginFlowTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RoomRefusalTest, EndsTheLoginAndClosesTheRoomLink) {
  inLobby();
  startRoom();
  ASSERT_TRUE(roomPeer.answerToken());
  ASSERT_TRUE(roomPeer.answerEnter(GetParam().ret));
  ASSERT_TRUE(listener.waitCall("onLoginRoom"));
  settle(1);
  EXPECT_EQ(argsOf("onLoginRoom"), (std::vector<std::string>{"1", std::to_string(GetParam().shownCode),
                                                             roomText(GetParam().textCode), "room:0", "player:0"}));
  ASSERT_TRUE(roomPeer.waitClosed());
  EXPECT_EQ(ac::CMngData::instance().targetRoom(), 0);
  EXPECT_EQ(ac::CLinkState::instance().state.load(), 3);
  EXPECT_FALSE(ac::CLinkState::instance().roomTokenOk);
  if (GetParam().ret == 10) {
    // 3011: the room is gone from the held rooms and from the client's list.
    ASSERT_TRUE(listener.waitCall("deleteRoomListItem"));
    EXPECT_EQ(argsOf("deleteRoomListItem"), (std::vector<std::string>{"501"}));
    ac::RoomRecord room;
    EXPECT_FALSE(ac::CMngData::instance().getRoomInfo(room, kRoom));
  } else {
    EXPECT_EQ(listener.count("deleteRoomListItem"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, RoomRefusalTest,
                         ::testing::Values(Refusal{10, 3011, 31}, Refusal{6, 0, 3007}, Refusal{4, 3005, 3005}),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                           return "code" + std::to_string(3001 + info.param.ret);
                         });

}  // namespace
