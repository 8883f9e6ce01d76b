#pragma once
// A client started once per test process with its lobby and room tunnels
// connected to loopback peers and logged in with known session keys.
#include <gtest/gtest.h>

#include <string>

#include "gameserver/GameServerPeer.h"
#include "wire/RequestBase.h"
#include "wiretalk/request/RequestRecords.h"
#include "wiretalk/request/tests/SyncedResponse.h"

namespace cattest {

using peer::Bytes;

inline const char kLobbyKey[] = "0123456789abcdef";
inline const char kRoomKey[] = "fedcba9876543210";

inline uint32_t Seq(const Bytes& f, size_t at) {
  return (uint32_t(f[at]) << 24) | (uint32_t(f[at + 1]) << 16) | (uint32_t(f[at + 2]) << 8) | f[at + 3];
}

// "00 0a 5b" style text; "SSSSSSSS" stands for a counter sequence.
struct Expected {
  Bytes bytes;
  std::vector<size_t> sequenceAt;
};

inline Expected ParseHex(const char* hex) {
  Expected e;
  std::string digits;
  for (const char* p = hex; *p; ++p)
    if (*p != ' ') digits += *p;
  for (size_t i = 0; i + 1 < digits.size();) {
    if (digits.compare(i, 8, "SSSSSSSS") == 0) {
      e.sequenceAt.push_back(e.bytes.size());
      e.bytes.insert(e.bytes.end(), 4, 0);
      i += 8;
      continue;
    }
    e.bytes.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return e;
}

class LoggedInClient : public ::testing::Test {
 protected:
  void SetUp() override {
    api.SetResponseHandle(&replies);
    ASSERT_EQ(api.StartClient(), 0);
  }
  void TearDown() override {
    api.StopClient();
    api.SetResponseHandle(nullptr);
  }

  void ConnectLobby() {
    ASSERT_EQ(api.ConnectLobby("127.0.0.1", short(lobby.port()), 5), 0);
    ASSERT_TRUE(lobby.Accept());
    ASSERT_FALSE(replies.WaitFor("OnLobbyConnected()").empty());
  }

  void LogIn() {
    LogInLobby();
    ConnectRoom();
    ConfirmRoom();
  }

  void LogInLobby() {
    ConnectLobby();
    ASSERT_EQ(api.LoginLobby(7), 0);
    Bytes f;
    ASSERT_TRUE(lobby.ReadFrame(f));
    ASSERT_TRUE(lobby.SendRaw(
        peer::SealFixed(peer::PlainTyped(1, Seq(f, 4), peer::LobbyLoginReply(kLobbyKey)), ac::LobbyFixedKey())));
    ASSERT_FALSE(replies.WaitFor("RecvLoginLobby(0, 2000").empty());
  }

  void ConnectRoom() {
    ASSERT_EQ(api.ConnectRoom("127.0.0.1", short(room.port()), 99, 5), 0);
    ASSERT_TRUE(room.Accept());
    ASSERT_FALSE(replies.WaitFor("OnRoomConnected()").empty());
  }

  // Sends the token confirmation; answers it with the room key unless told not to.
  void ConfirmRoom(bool answer = true) {
    ASSERT_EQ(api.ConfirmToken(), 0);
    Bytes f;
    ASSERT_TRUE(room.ReadFrame(f));
    if (!answer) return;
    Bytes fields;
    peer::PutText(fields, kRoomKey);
    ASSERT_TRUE(room.SendRaw(peer::SealFixed(peer::PlainTyped(1001, Seq(f, 4), fields), ac::RoomFixedKey())));
    ASSERT_EQ(replies.WaitFor("RecvConfirmToken("), "RecvConfirmToken(0, 3000)");
  }

  // The next frame a peer got, opened; wire type in wireType.
  bool Receive(peer::GameServerPeer& server, const char* key, Bytes& plain, uint8_t& wireType) {
    Bytes wire;
    if (!server.ReadFrame(wire, 2000)) return false;
    wireType = wire[2];
    const ac::CipherKey k = ac::KeyFromText(key);
    return peer::OpenClientFrame(wire, &k, plain);
  }

  RequestBase& api = GetRequestInstance();
  SyncedResponse replies;
  peer::GameServerPeer lobby;
  peer::GameServerPeer room;
};

}  // namespace cattest
