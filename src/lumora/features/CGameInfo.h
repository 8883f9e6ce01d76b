#pragma once
// Game information: what the main thread knows of the current login: the own player, the
// lobby and room, the lobby's rooms, the room's players and users, the singer and the host,
// friends and friend requests; the effective role of a player in a room and the plug-in's
// microphone-queue answers.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "lumora/stores/StorePeers.h"
#include "net/NetRecords.h"

namespace Net {
class INetGameInfo;
}

class CGameInfo : public IStoreGameInfo {
 public:
  CGameInfo();
  virtual ~CGameInfo();
  CGameInfo(const CGameInfo&) = delete;
  CGameInfo& operator=(const CGameInfo&) = delete;

  // Fills the role names.
  void init();
  // Clears the in-queue flag, the rooms, the friend requests, the room players and friends.
  void clearLobbyData();

  Net::_tNetPlayerInfo* getSelfInfo() override { return &m_self; }
  bool isSelf(int playerId) const { return playerId == m_self.idx; }
  void setSelfInfo(const Net::_tNetPlayerInfo& info) { m_self = info; }
  Net::_tNetLobbyInfo* getLobbyInfo() { return &m_lobby; }
  void setLobbyInfo(const Net::_tNetLobbyInfo& lobby) { m_lobby = lobby; }
  // The current room; its id is 0 outside the rooms.
  Net::_tNetRoomInfo* getRoomInfo() { return &m_room; }
  void setRoomInfo(const Net::_tNetRoomInfo& room) { m_room = room; }
  Net::_tNetMicOrderItem* getSingerMicInfo() override { return &m_singer; }
  void setSingerMicInfo(const Net::_tNetMicOrderItem& singer) { m_singer = singer; }
  bool isCurrentSinger(int playerId) const { return playerId == m_singer.idx; }
  Net::_tNetPlayerInfo* getVjInfo() override { return &m_vj; }
  void setVjInfo(const Net::_tNetPlayerInfo& vj) { m_vj = vj; }
  void setSelfInMicQueue(bool queued) { m_selfInMicQueue = queued; }
  bool isSelfInMicQueue() const override { return m_selfInMicQueue; }

  // The lobby's rooms by id.
  void setRoom(const Net::_tNetRoomInfo& room) { m_rooms[room.roomId] = room; }
  Net::_tNetRoomInfo* findRoom(int roomId);
  void removeRoom(int roomId) { m_rooms.erase(roomId); }

  // The current room's players by id.
  void setRoomPlayer(const Net::_tNetPlayerInfo& player) { m_roomPlayers[player.idx] = player; }
  Net::_tNetPlayerInfo* findRoomPlayer(int playerId);
  int removeRoomPlayer(int playerId) { return int(m_roomPlayers.erase(playerId)); }
  void clearRoomPlayers() { m_roomPlayers.clear(); }

  // A room-user or room-manager list item: the player's record takes it with the current
  // room as its role room (the own record too), and the id joins the room users.
  void addRoomUser(const Net::_tNetRoomUserItem& item);
  // Refreshes the player's name and VIP values (the own record's too); the users stay.
  void updateRoomUserBrief(const Net::_tNetRoomUserItem& item);
  int removeRoomUserId(int playerId) { return int(m_roomUsers.erase(playerId)); }
  const std::set<int>& roomUsers() const { return m_roomUsers; }
  // True when a room user known as a player is owner, vice owner or host of the current room.
  bool hasRoomManagerPresent();

  // The role that counts in the room: 1006 for a game master everywhere, the player's role
  // in the room where it was granted, else 1005.
  int getRoleInRoom(int roomId, const Net::_tNetPlayerInfo& player) const;
  // True when no more players may be appointed to the role: more than 1 vice owner (1001),
  // 50 hosts (1002) or host assistants (1003), 1000 members (1004); other roles never fill.
  static bool canGrantRole(int role, int holders);
  // The display name of a role code; empty for an unknown code.
  std::string getRoleName(int role) const;

  void pushFriendRequest(const Net::_tNetFriendInfo& request) { m_friendRequests.push_back(request); }
  // The oldest request; false with `out` untouched when none waits.
  bool popFriendRequest(Net::_tNetFriendInfo& out);
  bool hasFriendRequest() const { return !m_friendRequests.empty(); }
  void setFriend(const Net::_tNetFriendInfo& info) { m_friends[info.idx] = info; }
  Net::_tNetFriendInfo* findFriend(int playerId);

  // Appends the item ids of the player's clothing (kind up to 100) to `parts`, of his
  // decorations (101 and above) to `decorations`, then the body id to `decorations`.
  bool getAvatarPartIds(const Net::_tNetPlayerInfo& player, std::vector<int>& parts,
                        std::vector<int>& decorations) const;

  // The plug-in's game data; not owned, may stay null.
  void setNetGameInfo(Net::INetGameInfo* info) { m_netGameInfo = info; }
  int getRoomUserCount();
  int getRoomUserIndex(int playerId);
  int getSelfRoomUserValue() override;
  // False without the plug-in's game data.
  bool isHardwareChanged();

  // The received-sequence statistic; fed on the media transport's thread, read on the main one.
  void resetRecvSeqStat();
  void clearRecvSeqStat();
  void addRecvSeq(int sequence);
  int getRecvLossPercent();

  // Tick counts (ms) when the logins to the game (0), the lobby (1) and a room (2) began.
  uint32_t mLoginStartTime[3] = {0, 0, 0};
  // Stores the tick count of now for the phase.
  void markLoginStart(int phase);

 private:
  Net::_tNetPlayerInfo m_self;
  Net::_tNetLobbyInfo m_lobby;
  Net::_tNetRoomInfo m_room;
  std::map<int, Net::_tNetRoomInfo> m_rooms;
  Net::_tNetMicOrderItem m_singer;
  Net::_tNetPlayerInfo m_vj;
  bool m_selfInMicQueue = false;
  std::deque<Net::_tNetFriendInfo> m_friendRequests;
  std::map<int, std::string> m_roleNames;
  std::map<int, Net::_tNetPlayerInfo> m_roomPlayers;
  std::map<int, Net::_tNetFriendInfo> m_friends;
  std::set<int> m_roomUsers;
  Net::INetGameInfo* m_netGameInfo = nullptr;

  struct RecvSeqStat {
    int last = 0;
    int first = 0;
    int lost = 0;
    float ratio = 0.0f;
    bool started = false;
  };
  std::mutex m_recvSeqLock;
  RecvSeqStat m_recvSeq;
};
