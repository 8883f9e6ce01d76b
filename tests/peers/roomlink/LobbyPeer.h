#pragma once
// Scripted servers of the plug-in's login flows on 127.0.0.1: the auth and
// channel-list servers of an account login, and a lobby server that reads the
// client's requests (opened with the session key once the login reply gave
// one) and answers them with replies a test builds. Every wait is bounded.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "gameserver/GameServerPeer.h"

namespace rlkit {

using peer::Bytes;

// A lobby of the channel list.
struct ChannelLobby {
  uint32_t id = 11;
  std::string name = "Lobby";
  std::string address1 = "127.0.0.1";
  uint16_t port = 0;
  std::string address2 = "127.0.0.1";
};

// The auth and channel-list servers of one account login.
class AccountServers {
 public:
  // Accepts the auth link, reads IdPassAuth and answers it with the token.
  bool answerAuth(const std::string& token = "token");
  // Accepts the channel-list link; answers the list and the online counts.
  bool answerChannel(const std::vector<ChannelLobby>& lobbies, uint32_t onlineCount = 100);

  peer::GameServerPeer auth;
  peer::GameServerPeer channel;
};

struct LobbyRequest {
  uint16_t command = 0;
  uint32_t sequence = 0;
  Bytes fields;
};

// A room entry of the lobby login reply.
struct LobbyRoom {
  int32_t id = 0;
  std::string address1;
  uint16_t port = 0;
  int32_t kind = 0;
  std::string address2;
};

// What a lobby login reply carries.
struct LobbyLogin {
  int32_t idx = 900;
  std::string nick = "nick";
  // 100 or more sends the fifth and sixth values.
  int32_t userValue = 100;
  std::vector<uint16_t> avatar;
  uint16_t firstValue = 0;
  int32_t fifth = 0;
  int32_t sixth = 0;
  std::vector<LobbyRoom> rooms;
  int32_t groupVersion = 0;
};

// A room of the room-address replies (52: every field; 69: the three counts).
struct SimpleRoom {
  uint32_t id = 0;
  std::string name;
  uint16_t clientNum = 0;
  uint16_t boy = 0;
  uint16_t girl = 0;
};

// A room of the room-list reply (68).
struct ListedRoom {
  uint32_t id = 0;
  std::string name;
  std::string address = "10.1.1.1";
  uint16_t port = 7300;
  uint8_t hasPassword = 0;
};

// What the lists after the lobby login are answered with.
struct LobbyLists {
  int32_t ownIdx = 900;
  uint32_t onlineFirst = 0;
  uint32_t onlineSecond = 0;
  std::vector<SimpleRoom> simple;
  std::vector<SimpleRoom> simpleEx;
  std::vector<ListedRoom> listed;
  std::vector<std::vector<uint32_t>> friends;
  std::vector<std::vector<uint32_t>> blacks;
  // Left unanswered: the friend list (the request is read all the same).
  bool skipFriends = false;
};

class LobbyPeer {
 public:
  static const char* sessionKey() { return "0123456789abcdef"; }

  uint16_t port() const { return m_server.port(); }
  peer::GameServerPeer& server() { return m_server; }
  bool accept(int timeoutMs = 10000);
  // The next request; keep-alives are counted and skipped unless asked for, the
  // background commands are kept in `skipped` and passed over.
  bool next(LobbyRequest& out, int timeoutMs = 3000, bool keepAlives = false);
  // The next request, which must be `command`.
  bool expect(uint16_t command, LobbyRequest& out, int timeoutMs = 3000);
  // Reads the LoginLobby request and answers it; false when something else came.
  bool answerLogin(const LobbyLogin& login);
  bool refuseLogin();
  // A reply or notice, sealed with the session key.
  bool send(uint16_t command, uint32_t sequence, const Bytes& fields);
  // The standard steps after the login: the broadcast (kind 1 with text, or none)
  // and the own part information; no pack.
  bool answerSystemBroad(const std::string& text = "");
  bool answerPartInfo(int32_t idx, int32_t gold = 0, int32_t silver = 0, int32_t third = 0);
  // Reads GetGroupInfo and answers it with the groups (id, name, disable).
  struct Group {
    uint16_t id;
    std::string name;
    uint16_t disable;
  };
  bool answerGroups(const std::vector<Group>& groups);
  // Reads n GetRoomListInGroup requests; their group ids in order.
  bool roomListRequests(int n, std::vector<uint16_t>& groupIds);
  bool answerRoomList(uint16_t groupId, const std::vector<uint32_t>& roomIds);
  // Answers the requests of the lists after the lobby login up to GetUserSeel; the
  // requests it does not answer (and those it does) are kept in `seen`.
  bool answerLists(const LobbyLists& lists = LobbyLists());
  bool answerSimple(const LobbyRequest& request, const std::vector<SimpleRoom>& rooms);
  bool answerRoomListEx(const LobbyRequest& request, const std::vector<ListedRoom>& rooms);
  // Requests of these commands are read by `next` but not handed out.
  void setBackground(const std::set<uint16_t>& commands) { m_background = commands; }
  std::vector<LobbyRequest> seen;
  std::vector<LobbyRequest> skipped;
  // A GetUserInfo reply for idx (nick "user<idx>").
  bool answerUserInfo(int32_t idx);
  // The same with the record's texts (the nick is "user<idx>" when b is empty).
  bool answerUserInfo(int32_t idx, peer::UserTexts texts);
  // A friend or black-list reply to `request` with (idx, lobby id, room id) entries.
  bool answerRelationList(const LobbyRequest& request, const std::vector<std::vector<uint32_t>>& entries);
  // A reply that carries one 32-bit result, on the request's sequence.
  bool answerResult(const LobbyRequest& request, int32_t result);
  int keepAlives() const { return m_keepAlives; }
  void close() { m_server.CloseClient(); }
  bool waitClosed(int timeoutMs = 3000) { return m_server.WaitClientClosed(timeoutMs); }

 private:
  peer::GameServerPeer m_server;
  bool m_keyed = false;
  int m_keepAlives = 0;
  std::set<uint16_t> m_background;
};

// Reads one client frame (opened with `key` when the frame is sealed with the
// session cipher): untyped frames carry the command at 2, typed ones at 3.
bool ReadRequest(peer::GameServerPeer& server, const ac::CipherKey* key, LobbyRequest& out, int timeoutMs);
// The idxs of a GetUserInfo request.
std::vector<uint32_t> RequestedIdxs(const LobbyRequest& request);
// The 32-bit value at `at` of a request's fields (0 past the end).
uint32_t FieldU32(const LobbyRequest& request, size_t at);

// The fields of a lobby login reply.
Bytes LobbyLoginFields(const LobbyLogin& login, const std::string& sessionKey);
// A bag item of a GetPack reply.
void PutPackItem(Bytes& b, int32_t globalId, uint16_t goodsId);

}  // namespace rlkit
