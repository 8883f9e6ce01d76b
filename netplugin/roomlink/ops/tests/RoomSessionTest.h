#pragma once
// Base of the tests that run in a room: the lobby login that holds a room at the
// room peer, the room login with a room state, and readers of the recorded calls.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "LobbyCommands.h"
#include "LobbyPeer.h"
#include "LobbySessionTest.h"
#include "RoomPeer.h"

namespace roomtest {

constexpr uint32_t kRoom = 501;

// "登录房间" (GBK)
constexpr char kRoomThing[] = "\xb5\xc7\xc2\xbc\xb7\xbf\xbc\xe4";

}  // namespace roomtest

template <class Listener>
class RoomSessionTest : public LobbySessionTest<Listener> {
 protected:
  using Base = LobbySessionTest<Listener>;
  using Base::folder;
  using Base::listener;
  using Base::lobbyPeer;
  using Base::net;
  using Base::rowsOf;
  using typename Base::Rows;

  // The lobby login that holds room kRoom at the room peer, the lists answered.
  void inLobby() {
    Base::accountLogin();
    rlkit::LobbyLogin login;
    login.rooms = {{int32_t(roomtest::kRoom), "127.0.0.1", roomPeer.port(), 0, "127.0.0.1"}};
    login.rooms.insert(login.rooms.end(), otherRooms.begin(), otherRooms.end());
    Base::lobbyLogin(login);
    listener.clear();
  }
  // loginRoom up to the accepted room link.
  void startRoom(const std::string& password = "pw") {
    net->loginRoom("", 0, int(roomtest::kRoom), password);
    ASSERT_TRUE(roomPeer.accept());
  }
  static std::string roomText(int32_t code) { return Base::text(code, roomtest::kRoomThing); }
  bool logContains(const std::string& part) const {
    for (const std::string& line : folder.logLines())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  // The room login with `state` answered, up to its report.
  void inRoom(const rlkit::RoomState& state) {
    inLobby();
    enterRoom(state);
  }
  // The room login from the lobby with `state` answered, up to its report.
  void enterRoom(const rlkit::RoomState& state) {
    startRoom();
    ASSERT_TRUE(roomPeer.answerLogin(state));
    // A singer whose record is not held is fetched first.
    rlkit::LobbyRequest request;
    for (int i = 0; i < 10 && !listener.waitCall("onLoginRoom", 1, 300); ++i) {
      if (lobbyPeer.next(request, 300) && request.command == lobbycmd::kUserInfo) {
        for (uint32_t idx : rlkit::RequestedIdxs(request)) ASSERT_TRUE(lobbyPeer.answerUserInfo(int32_t(idx)));
      }
    }
    ASSERT_TRUE(listener.waitCall("onLoginRoom"));
    Base::settle(1);
    ASSERT_EQ(Base::argsOf("onLoginRoom")[0], "0");
  }
  // The idxs of the GetUserInfo requests until the lobby is quiet for `quietMs`.
  std::set<uint32_t> askedIdxs(int quietMs = 700) {
    std::set<uint32_t> out;
    rlkit::LobbyRequest request;
    while (lobbyPeer.next(request, quietMs))
      if (request.command == lobbycmd::kUserInfo)
        for (uint32_t idx : rlkit::RequestedIdxs(request)) out.insert(idx);
    return out;
  }
  // Answers the GetUserInfo requests until the lobby is quiet.
  void answerUserInfos() {
    rlkit::LobbyRequest request;
    while (lobbyPeer.next(request, 500)) {
      if (request.command == lobbycmd::kUserInfo) {
        for (uint32_t idx : rlkit::RequestedIdxs(request)) ASSERT_TRUE(lobbyPeer.answerUserInfo(int32_t(idx)));
      }
    }
  }

  rlkit::RoomPeer roomPeer;
  // Further rooms the lobby login holds.
  std::vector<rlkit::LobbyRoom> otherRooms;
};
