// The bridge over the real network plug-in against the scripted account, lobby and room
// servers: each step of a login reaches the recording state once a frame has run, on the
// main thread, while every listener call came from the plug-in's own thread.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LobbyPeer.h"
#include "NetRecorder.h"
#include "PluginKit.h"
#include "RoomPeer.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/net/CNetMgr.h"

namespace nbtest {
namespace {

constexpr int32_t kOwnIdx = 900;
constexpr uint32_t kRoomId = 501;
constexpr uint16_t kUserInfo = 5;
// The texts of the room results, from the plug-in's message file: "密码错误" (GBK) for a
// wrong password and a plain one for a room server that went away.
const char kWrongPassword[] = "\xc3\xdc\xc2\xeb\xb4\xed\xce\xf3";
const char kRoomLost[] = "room server lost";

// The bridge, noting the thread of every listener call before it posts.
class ThreadNotingBridge : public Net::CNetMgr {
 public:
#define NBTEST_NOTE_THREAD(slot, id, name, params, args, pack, log) \
  void name params override {                                       \
    note();                                                         \
    Net::CNetMgr::name args;                                        \
  }
  NET_LISTENER_OPERATIONS(NBTEST_NOTE_THREAD)
#undef NBTEST_NOTE_THREAD

  std::set<std::thread::id> threads() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_threads;
  }

 private:
  void note() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_threads.insert(std::this_thread::get_id());
  }
  std::mutex m_lock;
  std::set<std::thread::id> m_threads;
};

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writeSettings(std::string("[MSG]\r\nROOM_LOGIN_EPWD=") + kWrongPassword +
                         "\r\nLOGOUT_ROOM_SERVERERR=" + kRoomLost + "\r\n");
    NetRecorder::calls.clear();
    NetRecorder::onEvent = nullptr;
    machine = std::make_unique<ClientMachine::Machine>(StateMachine::makeAlias<NetRecorder>());
    ClientMachine::set(machine.get());
    bridge.loadPlugin(ROOMLINK_DLL, folder.directory());
    ASSERT_TRUE(bridge.isLoaded());
    net = bridge.getPlugin();
    ASSERT_NE(net, nullptr);
  }
  void TearDown() override {
    // What the plug-in still reports reaches the state before it stops.
    frame();
    bridge.unloadPlugin();
    ClientMachine::set(nullptr);
    for (const std::string& call : NetRecorder::calls)
      EXPECT_EQ(call.find("off the main thread"), std::string::npos) << call;
    const std::set<std::thread::id> threads = bridge.threads();
    EXPECT_FALSE(threads.empty());
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u) << "a listener call ran on the main thread";
  }

  // One frame of the main loop: the bridge's share.
  void frame() { bridge.processMsgQueue(0.016f); }

  // Index of the first event from `from` on that starts with `prefix`, or -1.
  static int find(const std::string& prefix, size_t from = 0) {
    for (size_t i = from; i < NetRecorder::calls.size(); ++i)
      if (NetRecorder::calls[i].compare(0, prefix.size(), prefix) == 0) return int(i);
    return -1;
  }
  // Runs frames until an event starting with `prefix` was seen after `from`; meanwhile
  // `between` may serve a peer. Bounded by `timeoutMs`.
  template <class F>
  int frameUntil(const std::string& prefix, size_t from, F between, int timeoutMs = 8000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      frame();
      const int at = find(prefix, from);
      if (at >= 0 || std::chrono::steady_clock::now() > end) return at;
      between();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  int frameUntil(const std::string& prefix, size_t from = 0) {
    return frameUntil(prefix, from, [] {});
  }
  // The events that start with one of the prefixes, in order.
  static std::vector<std::string> eventsOf(const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const std::string& call : NetRecorder::calls)
      for (const std::string& prefix : prefixes)
        if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
    return out;
  }
  std::string lobbyText() const { return "lobby:11:Lobby:127.0.0.1:" + std::to_string(lobbyPeer.port()); }

  // The client's logout at the start, then the account login that names lobby 11 at
  // the lobby peer.
  void accountLogin() {
    net->logoutLobby();
    ASSERT_GE(frameUntil("eventNetOnLogoutLobby("), 0);
    const size_t from = NetRecorder::calls.size();
    Net::_tNetLoginInfo login;
    login.authAddress = "127.0.0.1";
    login.authPort = servers.auth.port();
    login.channelAddress = "127.0.0.1";
    login.channelPort = servers.channel.port();
    login.account = "singer-one";
    login.password = "pw";
    net->loginGame(login);
    ASSERT_TRUE(servers.answerAuth());
    rlkit::ChannelLobby lobby;
    lobby.port = lobbyPeer.port();
    ASSERT_TRUE(servers.answerChannel({lobby}));
    ASSERT_GE(frameUntil("eventNetUpdateLobbyListItem(", from), 0);
  }
  // The lobby login of the own player, who holds room kRoomId at the room peer, and the
  // lists after it.
  void lobbyLogin() {
    const size_t from = NetRecorder::calls.size();
    rlkit::LobbyLogin login;
    login.idx = kOwnIdx;
    login.nick = "own";
    login.rooms = {{int32_t(kRoomId), "127.0.0.1", roomPeer.port(), 0, "127.0.0.1"}};
    net->loginLobby(0, 0, 11);
    ASSERT_TRUE(lobbyPeer.accept());
    ASSERT_TRUE(lobbyPeer.answerLogin(login));
    ASSERT_TRUE(lobbyPeer.answerSystemBroad());
    ASSERT_TRUE(lobbyPeer.answerPartInfo(kOwnIdx, 500, 600, 7));
    ASSERT_GE(frameUntil("eventNetOnLoginLobby(", from), 0);
    rlkit::LobbyLists lists;
    lists.ownIdx = kOwnIdx;
    ASSERT_TRUE(lobbyPeer.answerLists(lists));
    // GetRoomSimpleInfo, GetRoomSimpleInfoEx, GetTmpRoomInfo, GetRoomInfo, GetGiftInfo, GetUserSeel.
    lobbyPeer.setBackground({52, 69, 82, 36, 81, 87});
    frame();
  }
  // Answers what the lobby is asked for players while the room login runs.
  void serveUserInfos() {
    rlkit::LobbyRequest request;
    if (lobbyPeer.next(request, 20) && request.command == kUserInfo)
      for (uint32_t idx : rlkit::RequestedIdxs(request)) lobbyPeer.answerUserInfo(int32_t(idx));
  }

  rlkit::ClientFolder folder;
  rlkit::AccountServers servers;
  rlkit::LobbyPeer lobbyPeer;
  rlkit::RoomPeer roomPeer;
  std::unique_ptr<ClientMachine::Machine> machine;
  ThreadNotingBridge bridge;
  Net::INet* net = nullptr;
};

TEST_F(EndToEndTest, FromTheAccountIntoTheRoomAndOutWhenTheRoomServerGoes) {
  accountLogin();
  EXPECT_EQ(eventsOf({"eventNetOnLogin(", "eventNetAddLobbyListItem(", "eventNetUpdateLobbyListItem("}),
            (std::vector<std::string>{"eventNetOnLogin(0,)", "eventNetAddLobbyListItem(" + lobbyText() + ")",
                                      "eventNetUpdateLobbyListItem(" + lobbyText() + ")"}));

  lobbyLogin();
  EXPECT_EQ(eventsOf({"eventNetOnLoginLobby("}),
            std::vector<std::string>{"eventNetOnLoginLobby(0,," + lobbyText() + ",player:900:own:1005:[])"});

  size_t from = NetRecorder::calls.size();
  net->loginRoom("", 0, int(kRoomId), "pw");
  ASSERT_TRUE(roomPeer.accept());
  rlkit::RoomState state;
  state.users = {kOwnIdx};
  ASSERT_TRUE(roomPeer.answerLogin(state));
  EXPECT_EQ(roomPeer.enteredRoom, kRoomId);
  EXPECT_EQ(roomPeer.enteredPassword, "pw");
  const int login = frameUntil("eventNetOnLoginRoom(", from, [this] { serveUserInfos(); });
  ASSERT_GE(login, 0);
  EXPECT_EQ(NetRecorder::calls[login], "eventNetOnLoginRoom(0,0,,room:501:room:" +
                                           std::to_string(int16_t(roomPeer.port())) + ",player:0::1005:[])")
      << "the room's port travels as a signed 16-bit value";

  // The room server closes the link: the client is back in the lobby.
  from = NetRecorder::calls.size();
  roomPeer.close();
  const int logout = frameUntil("eventNetOnLogoutRoom(", from);
  ASSERT_GE(logout, 0);
  EXPECT_EQ(NetRecorder::calls[logout], std::string("eventNetOnLogoutRoom(1,") + kRoomLost + ")");
}

TEST_F(EndToEndTest, AWrongRoomPasswordReportsTheRefusalWithAnEmptyRoomAndPlayer) {
  accountLogin();
  lobbyLogin();
  const size_t from = NetRecorder::calls.size();
  net->loginRoom("", 0, int(kRoomId), "wrong");
  ASSERT_TRUE(roomPeer.accept());
  ASSERT_TRUE(roomPeer.answerToken());
  ASSERT_TRUE(roomPeer.answerEnter(6));  // 3007
  EXPECT_EQ(roomPeer.enteredPassword, "wrong");
  const int login = frameUntil("eventNetOnLoginRoom(", from);
  ASSERT_GE(login, 0);
  EXPECT_EQ(NetRecorder::calls[login],
            std::string("eventNetOnLoginRoom(1,0,") + kWrongPassword + ",room:0::0,player:0::1005:[])");
  // The refused login closes its room link, which ends in the room logout.
  ASSERT_TRUE(roomPeer.waitClosed());
  EXPECT_GE(frameUntil("eventNetOnLogoutRoom(", login), 0);
}

}  // namespace
}  // namespace nbtest
