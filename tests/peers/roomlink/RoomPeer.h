#pragma once
// A scripted room server on 127.0.0.1: reads the client's room requests (opened
// with the room session key once ConfirmToken was answered) and answers them
// with replies a test builds. Every wait is bounded.
#include <cstdint>
#include <string>
#include <vector>

#include "LobbyPeer.h"

namespace rlkit {

// Room commands of the scripted replies.
enum RoomCommand : uint16_t {
  kRoomConfirmToken = 1001,
  kRoomEnter = 1002,
  kRoomLeave = 1003,
  kRoomKeepAlive = 1004,
  kRoomUserLeave = 1006,
  kRoomAllInfo = 1007,
  kRoomPanelInfo = 1092,
};

// A queue entry of the room-state reply.
struct QueuedSinger {
  int32_t idx = 0;
  uint16_t musicId = 0;
  uint16_t bk = 0;
  uint8_t level = 0;
};

// What the room-state reply carries.
struct RoomState {
  std::vector<int32_t> users;
  std::vector<QueuedSinger> queue;
  int32_t vjIdx = 0;
  // The current singer (idx 0: nobody sings).
  QueuedSinger singer;
  uint8_t singerState = 0;
  // (idx, role number)
  std::vector<std::pair<int32_t, uint8_t>> roles;
  std::string text = "welcome";
  std::string avAddress1 = "10.0.0.1";
  uint16_t avPort1 = 8001;
  std::string avAddress2 = "10.0.0.2";
  uint16_t avPort2 = 8002;
};

class RoomPeer {
 public:
  static const char* sessionKey() { return "fedcba9876543210"; }

  uint16_t port() const { return m_server.port(); }
  peer::GameServerPeer& server() { return m_server; }
  bool accept(int timeoutMs = 10000);
  // The next request; keep-alives are counted and skipped unless asked for.
  bool next(LobbyRequest& out, int timeoutMs = 3000, bool keepAlives = false);
  bool expect(uint16_t command, LobbyRequest& out, int timeoutMs = 3000);
  // A reply or notice, sealed with the room session key.
  bool send(uint16_t command, uint32_t sequence, const Bytes& fields);

  // Reads ConfirmToken and answers it with the session key.
  bool answerToken();
  // Reads EnterRoom and answers it with `ret` (1 entered, the code is 3001 + ret).
  // The request's room id and password are kept.
  bool answerEnter(uint8_t ret = 1, uint8_t role = 0);
  // A password makes the panel's password flag 1.
  bool answerPanel(const std::string& name = "room", const std::string& password = "");
  bool answerAllInfo(const RoomState& state);
  // The whole entry: token, enter, panel and room state.
  bool answerLogin(const RoomState& state, uint8_t role = 0);
  // The notice that a player left.
  bool sendUserLeave(int32_t idx);

  uint32_t enteredRoom = 0;
  std::string enteredPassword;
  int keepAlives() const { return m_keepAlives; }
  void close() { m_server.CloseClient(); }
  bool waitClosed(int timeoutMs = 3000) { return m_server.WaitClientClosed(timeoutMs); }

 private:
  peer::GameServerPeer m_server;
  bool m_keyed = false;
  int m_keepAlives = 0;
};

}  // namespace rlkit
