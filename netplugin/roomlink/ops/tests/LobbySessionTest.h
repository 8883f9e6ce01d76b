#pragma once
// Base of the tests that run after a lobby login: the account servers and the
// lobby peer, the account login and the lobby login, and readers of the
// recorded listener calls.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "LobbyPeer.h"
#include "PluginFlowTest.h"
#include "PluginKit.h"
#include "RecordingListener.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/ThingQueue.h"

namespace lobbytest {

// "登录大厅" (GBK).
constexpr char kLobbyThing[] = "\xb5\xc7\xc2\xbc\xb4\xf3\xcc\xfc";

}  // namespace lobbytest

template <class Listener>
class LobbySessionTest : public PluginFlowTest<Listener> {
 protected:
  using PluginFlowTest<Listener>::net;
  using PluginFlowTest<Listener>::listener;
  using PluginFlowTest<Listener>::folder;

  // The logout that clears the token-refresh hold, then the account login with
  // lobby 11 at the lobby peer (network type `line`).
  void accountLogin(int line = 0, const std::string& first = "127.0.0.1", const std::string& second = "127.0.0.9") {
    net->logoutLobby();
    ASSERT_TRUE(listener.waitCall("onLogoutLobby"));
    ASSERT_TRUE(rlkit::waitUntil([] { return !ac::CLinkState::instance().holdTokenRefresh; }));
    Net::_tNetLoginInfo login;
    login.authAddress = "127.0.0.1";
    login.authPort = servers.auth.port();
    login.channelAddress = "127.0.0.1";
    login.channelPort = servers.channel.port();
    login.account = "singer-one";
    login.password = "pw";
    login.line = line;
    net->loginGame(login);
    ASSERT_TRUE(servers.answerAuth());
    rlkit::ChannelLobby lobby;
    lobby.port = lobbyPeer.port();
    lobby.address1 = first;
    lobby.address2 = second;
    ASSERT_TRUE(servers.answerChannel({lobby}));
    ASSERT_TRUE(listener.waitCall("updateLobbyListItem"));
    ASSERT_TRUE(servers.auth.WaitClientClosed());
    ASSERT_TRUE(servers.channel.WaitClientClosed());
    ASSERT_EQ(ac::CLinkState::instance().state.load(), 1);
    listener.clear();
  }

  // loginLobby up to the login reply.
  void startLobby(const rlkit::LobbyLogin& login) {
    net->loginLobby(0, 0, 11);
    ASSERT_TRUE(lobbyPeer.accept());
    ASSERT_TRUE(lobbyPeer.answerLogin(login));
  }
  // loginLobby up to the system broadcast, with the room groups fetched: the groups, then
  // one room list per group, rooms[i] for groups[i].
  void groupsLogin(const rlkit::LobbyLogin& login, const std::vector<rlkit::LobbyPeer::Group>& groups,
                   const std::vector<std::vector<uint32_t>>& rooms) {
    startLobby(login);
    ASSERT_TRUE(lobbyPeer.answerGroups(groups));
    std::vector<uint16_t> asked;
    ASSERT_TRUE(lobbyPeer.roomListRequests(static_cast<int>(groups.size()), asked));
    for (size_t i = 0; i < groups.size(); ++i) ASSERT_TRUE(lobbyPeer.answerRoomList(groups[i].id, rooms[i]));
    ASSERT_TRUE(lobbyPeer.answerSystemBroad());
  }
  // The whole lobby login (no bag) and the lists after it.
  void lobbyLogin(const rlkit::LobbyLogin& login = rlkit::LobbyLogin(), const std::string& broadcast = "",
                  rlkit::LobbyLists lists = rlkit::LobbyLists()) {
    startLobby(login);
    ASSERT_TRUE(lobbyPeer.answerSystemBroad(broadcast));
    ASSERT_TRUE(lobbyPeer.answerPartInfo(login.idx, 500, 600, 7));
    ASSERT_TRUE(listener.waitCall("onLoginLobby"));
    ASSERT_TRUE(rlkit::waitUntil([] { return ac::CThingQueue::instance().parkedCount(4) == 1; }));
    lists.ownIdx = login.idx;
    quietLists(lists);
  }
  // The lists after the lobby login answered; the room-list refresh and the requests
  // nobody answers here are passed over from then on.
  void quietLists(const rlkit::LobbyLists& lists = rlkit::LobbyLists()) {
    ASSERT_TRUE(lobbyPeer.answerLists(lists));
    lobbyPeer.setBackground(kBackground);
  }
  // GetRoomSimpleInfo, GetRoomSimpleInfoEx, GetTmpRoomInfo, GetRoomInfo, GetGiftInfo, GetUserSeel,
  // SendSysteInfo.
  const std::set<uint16_t> kBackground = {52, 69, 82, 36, 81, 87, 89};

  std::vector<std::string> argsOf(const std::string& name, int n = 1) {
    int seen = 0;
    for (const rlkit::ListenerCall& call : listener.calls())
      if (call.name == name && ++seen == n) return call.args;
    return {};
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const rlkit::ListenerCall& call : listener.calls()) out.push_back(call.name);
    return out;
  }
  using Rows = std::vector<std::vector<std::string>>;
  // The calls as rows of the name and the arguments.
  Rows rows() {
    Rows out;
    for (const rlkit::ListenerCall& call : listener.calls()) {
      std::vector<std::string> row = {call.name};
      row.insert(row.end(), call.args.begin(), call.args.end());
      out.push_back(row);
    }
    return out;
  }
  // The calls of these names, in order, with their arguments.
  Rows rowsOf(const std::vector<std::string>& wanted) {
    Rows out;
    for (const std::vector<std::string>& row : rows())
      for (const std::string& name : wanted)
        if (row[0] == name) out.push_back(row);
    return out;
  }
  static std::string text(int32_t code, const char* thing = lobbytest::kLobbyThing) {
    return ac::CMngStr::instance().getText(thing, code);
  }
  // Something the logic thread does after everything queued before it. Each call
  // waits for a line of its own, whatever number the caller gives.
  void settle(int n) {
    const int mark = ++m_settles * 1000 + n % 1000;
    net->reportUiLoginTime(0, mark);
    ASSERT_TRUE(rlkit::waitUntil([&] { return folder.logHas("ui to login game use time:" + std::to_string(mark)); }));
  }
  int m_settles = 0;

  rlkit::AccountServers servers;
  rlkit::LobbyPeer lobbyPeer;
};
