// The states from the login on over the real network plug-in and the loopback account,
// lobby and room servers: the account login, the lobby list, the lobby, the room rows the
// lobby server reports, and entering a room. Each case runs in a process of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LobbyPeer.h"
#include "LobbyRoomsFixture.h"
#include "PluginKit.h"
#include "RoomPeer.h"
#include "lumora/net/CNetMgr.h"

namespace roomtest {
namespace {

constexpr int32_t kOwnIdx = 900;
constexpr int32_t kRoomId = 501;
constexpr uint32_t kListedId = 777;
constexpr uint16_t kUserInfo = 5;
constexpr uint16_t kGetPack = 60;
// "密码错误" (GBK): the plug-in's text of result 3007.
const char kWrongPassword[] = "\xc3\xdc\xc2\xeb\xb4\xed\xce\xf3";

// The bridge, noting the room record of each room-login answer before it posts it.
class RoomNotingBridge : public Net::CNetMgr {
 public:
  void onLoginRoom(int failed, int code, const std::string& text, const Net::_tNetRoomInfo& room,
                   const Net::_tNetPlayerInfo& singer) override {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_rooms.push_back(room);
    }
    Net::CNetMgr::onLoginRoom(failed, code, text, room, singer);
  }
  std::vector<Net::_tNetRoomInfo> rooms() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_rooms;
  }

 private:
  std::mutex m_lock;
  std::vector<Net::_tNetRoomInfo> m_rooms;
};

class LobbyRoomsEndToEndTest : public LobbyRoomsFixture {
 protected:
  void SetUp() override {
    LobbyRoomsFixture::SetUp();
    folder.writeSettings(std::string("[MSG]\r\nROOM_LOGIN_EPWD=") + kWrongPassword + "\r\n");
    bridge.loadPlugin(ROOMLINK_DLL, folder.directory());
    ASSERT_TRUE(bridge.isLoaded());
    ASSERT_NE(bridge.getPlugin(), nullptr);
    services->mNetMgr = &bridge;
    services->mNet = bridge.getPlugin();
    host.frameConfig.strAuthIp = "127.0.0.1";
    host.frameConfig.usAuthPort = servers.auth.port();
    host.frameConfig.strLobbylistIp = "127.0.0.1";
    host.frameConfig.usLobbylistPort = servers.channel.port();
  }
  void TearDown() override {
    // Unloading drops what still waits: the frames take what the peers' last answers
    // posted until the queue stays empty for a while.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int quiet = 0; quiet < 20 && std::chrono::steady_clock::now() < end;) {
      frame();
      quiet = bridge.waitingCount() == 0 ? quiet + 1 : 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bridge.unloadPlugin();
    services->mNet = nullptr;
    services->mNetMgr = nullptr;
    LobbyRoomsFixture::TearDown();
  }

  // One frame of the main loop: the bridge's share.
  void frame() { bridge.processMsgQueue(0.016f); }
  // Frames until `done` holds; meanwhile `between` may serve a peer. Bounded.
  bool framesUntil(
      const std::function<bool()>& done, const std::function<void()>& between = [] {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      frame();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      between();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Answers what the lobby is asked for players while a room login runs.
  void serveUserInfos() {
    rlkit::LobbyRequest request;
    if (lobbyPeer.next(request, 20) && request.command == kUserInfo)
      for (uint32_t idx : rlkit::RequestedIdxs(request)) lobbyPeer.answerUserInfo(int32_t(idx));
  }

  // The login state's button, the account servers' answers and the lobby list; then the
  // list's lobby, the lobby server's login answer and its lists: a listed practice room
  // with a password beside the multi-user room of the login answer.
  void intoTheLobby() {
    request([](StateMachine::_StateBase& s) { s.setState<CStateLoginNew>(); });
    ASSERT_TRUE(machine->isCurrent<CStateLoginNew>());
    int line = 0;
    ClientMachine::dispatch(&CStateGameNew::eventGuiLoginOnClickBtnLogin, std::string("singer-one"), std::string("pw"),
                            line);
    ASSERT_TRUE(servers.answerAuth());
    rlkit::ChannelLobby channelLobby;
    channelLobby.port = lobbyPeer.port();
    ASSERT_TRUE(servers.answerChannel({channelLobby}));
    ASSERT_TRUE(framesUntil([this] { return machine->isCurrent<CStateLobbyListNew>(); })) << machine->currentName();

    ClientMachine::dispatch(&CStateGameNew::eventGuiLobbyListOnEnterLobby, 11);
    rlkit::LobbyLogin login;
    login.idx = kOwnIdx;
    login.nick = "own";
    login.avatar = {1001, 1002};
    login.rooms = {{kRoomId, "127.0.0.1", roomPeer.port(), 0, "127.0.0.1"}};
    ASSERT_TRUE(lobbyPeer.accept());
    ASSERT_TRUE(lobbyPeer.answerLogin(login));
    ASSERT_TRUE(lobbyPeer.answerSystemBroad());
    ASSERT_TRUE(lobbyPeer.answerPartInfo(kOwnIdx, 500, 600, 7));
    // A player with an avatar: the login waits for the (empty) bag.
    rlkit::LobbyRequest request;
    ASSERT_TRUE(lobbyPeer.expect(kGetPack, request));
    rlkit::Bytes bag;
    peer::PutU32(bag, 0);
    peer::PutU32(bag, 0);
    ASSERT_TRUE(lobbyPeer.send(kGetPack, 0, bag));
    ASSERT_TRUE(framesUntil([this] { return machine->isCurrent<CStateLobbyNew>(); })) << machine->currentName();
    rlkit::LobbyLists lists;
    lists.ownIdx = kOwnIdx;
    rlkit::ListedRoom listed;
    listed.id = kListedId;
    listed.name = "Listed";
    listed.address = "127.0.0.1";
    listed.port = roomPeer.port();
    listed.hasPassword = 1;
    lists.listed = {listed};
    lists.simpleEx = {{kListedId, "", 1, 0, 0}};
    ASSERT_TRUE(lobbyPeer.answerLists(lists));
    // GetRoomSimpleInfo, GetRoomSimpleInfoEx, GetTmpRoomInfo, GetRoomInfo, GetGiftInfo, GetUserSeel.
    lobbyPeer.setBackground({52, 69, 82, 36, 81, 87});
    ASSERT_TRUE(framesUntil([this] { return gameInfo.findRoom(kRoomId) && gameInfo.findRoom(int(kListedId)); }));
  }
  void request(const kit::StateAction& action) {
    machine->start(StateMachine::makeAlias<kit::TopLevelState>());
    kit::TopLevelState::action = action;
    ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.0f);
    kit::TopLevelState::action = nullptr;
  }

  rlkit::ClientFolder folder;
  rlkit::AccountServers servers;
  rlkit::LobbyPeer lobbyPeer;
  rlkit::RoomPeer roomPeer;
  RoomNotingBridge bridge;
};

TEST_F(LobbyRoomsEndToEndTest, FromTheLoginIntoAListedMultiUserRoom) {
  intoTheLobby();
  // The row of the login answer's room is in the room store.
  ASSERT_NE(services->mRoomSearch, nullptr);
  Gui::_tGuiRoomInfo row;
  EXPECT_EQ(services->mRoomSearch->getRow(kRoomId, row), 0);
  EXPECT_EQ(row.roomType, 2);
  ASSERT_NE(services->mGreenRoomSearch, nullptr);
  EXPECT_EQ(services->mGreenRoomSearch->getRow(int(kListedId), row), 0);
  EXPECT_TRUE(row.hasPassword);

  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomListOnEnterRoom, kRoomId);
  ASSERT_TRUE(roomPeer.accept());
  rlkit::RoomState state;
  state.users = {kOwnIdx};
  ASSERT_TRUE(roomPeer.answerLogin(state));
  EXPECT_EQ(roomPeer.enteredRoom, uint32_t(kRoomId));
  ASSERT_TRUE(framesUntil([this] { return machine->isCurrent<CStateRoomHundredNew>(); }, [this] { serveUserInfos(); }));
  EXPECT_TRUE(lines.contains(0, "game  ：CStateLobbyNew::eventNetOnLoginRoom() 1"));
  // The room state was requested with the answer's room record.
  const std::vector<Net::_tNetRoomInfo> answered = bridge.rooms();
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0].roomId, kRoomId);
  EXPECT_EQ(answered[0].roomKind, 0u);
  EXPECT_FALSE(CStateLobbyNew::s_inPracticeRoom);
  // The login tip is gone once the room is entered.
  EXPECT_GE(windowCalls("MsgBoxLogin", "hide").size(), 1u);
}

TEST_F(LobbyRoomsEndToEndTest, AWrongPasswordForAListedPasswordRoomShowsItsTextAndTheLobbyStays) {
  intoTheLobby();
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomListOnEnterRoom, int(kListedId));
  const std::vector<kit::Call> prompts = windowCalls("RoomPswConfirm", "show");
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].arg<std::string>(0), "127.0.0.1");
  EXPECT_EQ(prompts[0].arg<unsigned short>(1), roomPeer.port());
  EXPECT_EQ(prompts[0].arg<int>(2), int(kListedId));

  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomPswConfirmOnConfirm, prompts[0].arg<std::string>(0),
                          prompts[0].arg<unsigned short>(1), int(kListedId), std::string("wrong"));
  ASSERT_TRUE(roomPeer.accept());
  ASSERT_TRUE(roomPeer.answerToken());
  ASSERT_TRUE(roomPeer.answerEnter(6));  // 3007
  EXPECT_EQ(roomPeer.enteredRoom, kListedId);
  EXPECT_EQ(roomPeer.enteredPassword, "wrong");
  ASSERT_TRUE(framesUntil([this] { return prompted(kWrongPassword) > 0; }));
  EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>());
  EXPECT_EQ(prompted(kWrongPassword), 1u);
  EXPECT_EQ(windowCalls("RoomPswConfirm", "show").size(), 1u) << "the row announced the password";
  ASSERT_TRUE(roomPeer.waitClosed());
}

}  // namespace
}  // namespace roomtest
