// The network plug-in, as the client runs it, against a world in this process: the
// account login, the lobby list, the lobby login, a room created and entered, chat
// with a second account on the wire both ways, and the room left again. The plug-in's
// clock is ticked by hand; each case runs in a process of its own.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "PluginKit.h"
#include "RecordingListener.h"
#include "WorldFixture.h"
#include "net/NetPlugin.h"
#include "roomlink/app/GameApp.h"
#include "roomlink/frame/GameTime.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/ops/Response.h"

namespace worldtest {
namespace {

using namespace worldwire;

// The recording listener that also keeps the kind and the name each room was last
// reported with.
class RoomKindListener : public rlkit::RecordingListener {
 public:
  void addRoomListItem(const Net::_tNetRoomInfo& room) override {
    keep(room);
    RecordingListener::addRoomListItem(room);
  }
  void updateRoomListItem(const Net::_tNetRoomInfo& room) override {
    keep(room);
    RecordingListener::updateRoomListItem(room);
  }
  void addRoomGroup(int groupId, const std::string& name, bool enabled, const std::vector<int>& roomIds) override {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_groupRooms[groupId] = roomIds;
    }
    RecordingListener::addRoomGroup(groupId, name, enabled, roomIds);
  }
  // The room ids a group was added with.
  std::vector<int> groupRooms(int groupId) const {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_groupRooms.find(groupId);
    return found == m_groupRooms.end() ? std::vector<int>() : found->second;
  }
  // (kind, name) of the room; kind -1 when it was never reported.
  std::pair<int, std::string> room(int id) const {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_rooms.find(id);
    return found == m_rooms.end() ? std::make_pair(-1, std::string()) : found->second;
  }

 private:
  void keep(const Net::_tNetRoomInfo& room) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_rooms[room.roomId] = {int(room.roomKind), room.name};
  }
  mutable std::mutex m_lock;
  std::map<int, std::pair<int, std::string>> m_rooms;
  std::map<int, std::vector<int>> m_groupRooms;
};

class PluginLoginTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    ac::MMTimer::setManualTicks(true);
    net = createNetPlugin(folder.directory().c_str(), &listener);
    ASSERT_NE(net, nullptr);
  }
  void TearDown() override {
    destroyNetPlugin();
    ac::CThingQueue::instance().clearAll();
    ac::setNetListener(nullptr);
    CLog::instance().close();
    ac::MMTimer::setManualTicks(false);
    WorldFixture::TearDown();
  }

  std::vector<std::string> argsOf(const std::string& name, int n = 1) {
    int seen = 0;
    for (const rlkit::ListenerCall& call : listener.calls())
      if (call.name == name && ++seen == n) return call.args;
    return {};
  }

  // The plug-in logged out of its lobby, then the account login of singer1 sent.
  void sendAccountLogin(const std::string& password) {
    net->logoutLobby();
    ASSERT_TRUE(listener.waitCall("onLogoutLobby"));
    ASSERT_TRUE(rlkit::waitUntil([] { return !ac::CLinkState::instance().holdTokenRefresh; }));
    Net::_tNetLoginInfo login;
    login.authAddress = "127.0.0.1";
    login.authPort = world->authPort();
    login.channelAddress = "127.0.0.1";
    login.channelPort = world->channelPort();
    login.account = "singer1";
    login.password = password;
    net->loginGame(login);
  }

  void accountLogin() {
    ASSERT_NO_FATAL_FAILURE(sendAccountLogin("pw-one"));
    ASSERT_TRUE(listener.waitCall("updateLobbyListItem", 2));
    ASSERT_EQ(argsOf("onLogin"), (std::vector<std::string>{"0", ""}));
  }

  rlkit::ClientFolder folder;
  RoomKindListener listener;
  Net::INet* net = nullptr;
};

TEST_F(PluginLoginTest, LoginLobbyRoomAndChatWithAnotherAccount) {
  accountLogin();
  EXPECT_EQ(listener.count("addLobbyListItem"), 2);

  net->loginLobby(0, 0, 1);
  ASSERT_TRUE(listener.waitCall("onLoginLobby", 1, 15000));
  ASSERT_EQ(argsOf("onLoginLobby")[0], "0");
  EXPECT_EQ(argsOf("onLoginLobby")[3], "player:1001");
  // The machine report ends the lists after the lobby login.
  ASSERT_TRUE(logHas("machine report of 1001"));

  Net::_tNetCreateRoomInfo info;
  info.name = "Stage";
  net->createRoom(1001, info);
  ASSERT_TRUE(listener.waitCall("onFeedbackCreateRoom"));
  const std::vector<std::string> created = argsOf("onFeedbackCreateRoom");
  ASSERT_EQ(created[1], "0");
  ASSERT_EQ(created[0].rfind("room:", 0), 0u);
  const int room = std::stoi(created[0].substr(5));
  ASSERT_GT(room, 0);

  net->loginRoom("", 0, room, "");
  ASSERT_TRUE(listener.waitCall("onLoginRoom", 1, 15000));
  if (argsOf("onLoginRoom")[0] != "0")
    for (const std::string& l : folder.logLines()) std::printf("PLUG %s\n", l.c_str());
  ASSERT_EQ(argsOf("onLoginRoom")[0], "0") << argsOf("onLoginRoom")[2];
  EXPECT_EQ(argsOf("onLoginRoom")[3], "room:" + std::to_string(room));

  // A second account on the wire joins the room.
  LobbySession lobby;
  lobbyLogin(lobby, "singer2", "pw-two");
  RoomSession other;
  roomLogin(other, tokens["singer2"]);
  ASSERT_EQ(enterRoom(other, uint32_t(room), ""), 1);
  ASSERT_TRUE(listener.waitCall("addRoomUserListItem", 2));

  net->chatToRoom("hello from the plug-in");
  Request heard;
  ASSERT_TRUE(other.link.receiveCommand(ac::FrameSource::kRoom, &other.key, 1037, heard));
  EXPECT_EQ(u32At(heard.fields, 4), 1001u);
  EXPECT_NE(textAt(heard.fields, 8).find("hello from the plug-in"), std::string::npos);

  Bytes line;
  PutText(line, "hello from the wire");
  ASSERT_TRUE(other.link.sendKeyed(kRoomTag, 1037, 1, line, other.key));
  ASSERT_TRUE(rlkit::waitUntil([&] {
    for (const rlkit::ListenerCall& call : listener.calls())
      if (call.name == "onChat2Room" && call.args.size() > 2 && call.args[2] == "1002") return true;
    return false;
  }));

  net->logoutRoom();
  ASSERT_TRUE(listener.waitCall("onLogoutRoom"));
  EXPECT_EQ(argsOf("onLogoutRoom")[0], "0");
  Request left;
  ASSERT_TRUE(other.link.receiveCommand(ac::FrameSource::kRoom, &other.key, 1006, left));
  EXPECT_EQ(u32At(left.fields, 0), 1001u);
}

// A new world's multi-user room as its owner sees it: listed as a multi-user room with its
// name and in the lobby's room group, entered on the multi-user room's link, and the room manager's member,
// application and income pages filled from the world.
TEST_F(PluginLoginTest, TheOwnerEntersASeededMultiUserRoomAndOpensItsManager) {
  accountLogin();
  net->loginLobby(0, 0, 1);
  ASSERT_TRUE(listener.waitCall("onLoginLobby", 1, 15000));
  ASSERT_EQ(argsOf("onLoginLobby")[0], "0");
  ASSERT_TRUE(listener.waitCall("addRoomListItem", 3));
  ASSERT_TRUE(rlkit::waitUntil([&] { return listener.room(1) == std::make_pair(0, std::string("星光歌友会")); }))
      << listener.room(1).first << " " << listener.room(1).second;
  EXPECT_EQ(listener.room(2), std::make_pair(0, std::string("月光音乐厅")));
  EXPECT_EQ(listener.room(3), std::make_pair(0, std::string("晨风练歌房")));

  // The room list's tab: the lobby's group with the three rooms.
  ASSERT_TRUE(listener.waitCall("addRoomGroup", 1, 15000));
  EXPECT_EQ(argsOf("addRoomGroup"), (std::vector<std::string>{"1", "热门房间", "true", "list:3"}));
  EXPECT_EQ(listener.groupRooms(1), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(listener.count("addRoomGroup"), 1);

  net->loginRoom("", 0, 1, "");
  ASSERT_TRUE(listener.waitCall("onLoginRoom", 1, 15000));
  ASSERT_EQ(argsOf("onLoginRoom")[0], "0") << argsOf("onLoginRoom")[2];
  EXPECT_EQ(argsOf("onLoginRoom")[3], "room:1");
  EXPECT_TRUE(logHas("room 1: 1001 entered"));

  // The pages the room manager asks for when its owner opens it.
  net->getRoomMemberList();
  net->getRoomApplyList();
  net->showRoomIncome();
  ASSERT_TRUE(listener.waitCall("onGetRoomMemberList", 1, 15000));
  EXPECT_EQ(argsOf("onGetRoomMemberList")[0], "0") << argsOf("onGetRoomMemberList")[1];
  ASSERT_TRUE(listener.waitCall("addRoomMemberListItem", 3));
  // Each with his role in this room (deputy owner and two members), though none is here.
  EXPECT_EQ(argsOf("addRoomMemberListItem", 1)[0], "member:1004:1001");
  EXPECT_EQ(argsOf("addRoomMemberListItem", 2)[0], "member:1005:1004");
  EXPECT_EQ(argsOf("addRoomMemberListItem", 3)[0], "member:1006:1004");
  EXPECT_EQ(listener.count("addRoomMemberListItem"), 3);
  ASSERT_TRUE(listener.waitCall("onGetRoomMemberApplyList", 1, 15000));
  EXPECT_EQ(argsOf("onGetRoomMemberApplyList")[0], "0");
  EXPECT_EQ(listener.count("addRoomMemberApplyListItem"), 0);
  ASSERT_TRUE(listener.waitCall("onReceiveRoomShareLog", 1, 15000));
  EXPECT_EQ(argsOf("onReceiveRoomShareLog")[0], "0") << argsOf("onReceiveRoomShareLog")[1];
}

TEST_F(PluginLoginTest, WrongPasswordFailsTheAccountLogin) {
  ASSERT_NO_FATAL_FAILURE(sendAccountLogin("not-it"));
  ASSERT_TRUE(listener.waitCall("onLogin"));
  EXPECT_EQ(argsOf("onLogin").at(0), "1");
  EXPECT_TRUE(logHas("wrong password for singer1"));
}

}  // namespace
}  // namespace worldtest
