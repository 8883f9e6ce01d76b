/*
 * Holds the client's picture of the game: rooms, players in the room, friends, friend requests,
 * the player's own record, the singer and packet loss figures. The find methods return pointers
 * into the containers, or null, so such a pointer must not be kept across clearLobbyData(). Role
 * questions go through getRoleInRoom(), which relies on the room id that addRoomUser() stamps on
 * each player. Microphone queue questions go on to m_netGameInfo, with 0 as the answer when it is
 * missing.
 */
#include "lumora/features/CGameInfo.h"

#include "lumora/frame/ChannelLog.h"
#include "net/INetGameInfo.h"
#include "oskit/Clock.h"

CGameInfo::CGameInfo() = default;

CGameInfo::~CGameInfo() = default;

// getRoleName() returns empty strings until this has run.
void CGameInfo::init() {
  m_roleNames = {{1000, "室主"}, {1001, "副室主"},   {1002, "主持人"}, {1003, "主持人助理"},
                 {1004, "会员"}, {1005, "普通用户"}, {1006, "GM"}};
}

void CGameInfo::clearLobbyData() {
  m_selfInMicQueue = false;
  m_rooms.clear();
  m_friendRequests.clear();
  m_roomPlayers.clear();
  m_friends.clear();
}

Net::_tNetRoomInfo* CGameInfo::findRoom(int roomId) {
  auto found = m_rooms.find(roomId);
  return found == m_rooms.end() ? nullptr : &found->second;
}

Net::_tNetPlayerInfo* CGameInfo::findRoomPlayer(int playerId) {
  auto found = m_roomPlayers.find(playerId);
  return found == m_roomPlayers.end() ? nullptr : &found->second;
}

Net::_tNetFriendInfo* CGameInfo::findFriend(int playerId) {
  auto found = m_friends.find(playerId);
  return found == m_friends.end() ? nullptr : &found->second;
}

void CGameInfo::addRoomUser(const Net::_tNetRoomUserItem& item) {
  // One lambda fills both the room record and m_self, so the two cannot drift apart when a field
  // is added.
  auto fill = [&](Net::_tNetPlayerInfo& player) {
    player.idx = item.idx;
    player.nick = item.nick;
    player.male = item.male;
    player.level = item.level;
    player.roleCode = uint32_t(item.roleCode);
    player.vipLevel = item.vipLevel;
    player.isVip = item.isVip;
    // m_room must already describe the current room when users are added, because getRoleInRoom()
    // later compares this id with the room it is asked about.
    player.memberRoomId = uint32_t(m_room.roomId);
  };
  Net::_tNetPlayerInfo& player = m_roomPlayers[item.idx];
  fill(player);
  if (isSelf(item.idx)) fill(m_self);
  m_roomUsers.insert(item.idx);
}

// Refreshes nickname and VIP data and leaves role, level and memberRoomId alone. A player without
// a record gets one here, but is not added to m_roomUsers.
void CGameInfo::updateRoomUserBrief(const Net::_tNetRoomUserItem& item) {
  Net::_tNetPlayerInfo& player = m_roomPlayers[item.idx];
  player.idx = item.idx;
  player.nick = item.nick;
  player.vipLevel = item.vipLevel;
  player.isVip = item.isVip;
  if (isSelf(item.idx)) {
    m_self.nick = item.nick;
    m_self.vipLevel = item.vipLevel;
    m_self.isVip = item.isVip;
  }
}

bool CGameInfo::hasRoomManagerPresent() {
  for (int id : m_roomUsers) {
    auto found = m_roomPlayers.find(id);
    // An id can lack a record, for example after clearLobbyData(), which empties m_roomPlayers and
    // leaves m_roomUsers.
    if (found == m_roomPlayers.end()) continue;
    const int role = getRoleInRoom(m_room.roomId, found->second);
    // Owner, deputy owner and host count as managers; the host's assistant (1003) and a GM (1006)
    // do not.
    if (role == 1000 || role == 1001 || role == 1002) return true;
  }
  return false;
}

// A GM keeps 1006 in every room; other roles hold only in the player's own room. With roleCode
// 1001 and memberRoomId 7, room 7 gives 1001 and room 8 gives 1005, an ordinary user.
int CGameInfo::getRoleInRoom(int roomId, const Net::_tNetPlayerInfo& player) const {
  Frame::gameLog().info("Player Permission " + std::to_string(player.roleCode), ICommonLog::LC_YELLOW);
  if (player.roleCode == 1006) return 1006;
  if (roomId == int(player.memberRoomId)) return int(player.roleCode);
  return 1005;
}

bool CGameInfo::canGrantRole(int role, int holders) {
  switch (role) {
    case 1001: return holders > 1;
    case 1002:
    case 1003: return holders >= 50;
    case 1004: return holders >= 1000;
    default: return false;
  }
}

std::string CGameInfo::getRoleName(int role) const {
  auto found = m_roleNames.find(role);
  return found == m_roleNames.end() ? std::string() : found->second;
}

// Hands out requests oldest first; `out` is left untouched when there are none.
bool CGameInfo::popFriendRequest(Net::_tNetFriendInfo& out) {
  if (m_friendRequests.empty()) return false;
  out = m_friendRequests.front();
  m_friendRequests.pop_front();
  return true;
}

// Appends to both lists without clearing them, so the caller should pass empty ones.
bool CGameInfo::getAvatarPartIds(const Net::_tNetPlayerInfo& player, std::vector<int>& parts,
                                 std::vector<int>& decorations) const {
  for (const Net::_tNetAvatarPart& part : player.avatarParts) {
    if (part.kind <= 100)
      parts.push_back(part.itemId);
    else
      decorations.push_back(part.itemId);
  }
  // One base id is added last in any case: 201 for the model "yadang", 100 for any other.
  decorations.push_back(player.avatarModel == "yadang" ? 201 : 100);
  return true;
}

// Counts the microphone queue, not the people in the room.
int CGameInfo::getRoomUserCount() { return m_netGameInfo ? m_netGameInfo->getMicQueueCount() : 0; }

int CGameInfo::getRoomUserIndex(int playerId) {
  if (!m_netGameInfo) return 0;
  // The current singer is answered with the song index instead of a queue position.
  if (isCurrentSinger(playerId)) return m_singer.songIdx;
  return m_netGameInfo->getMicQueueIndex(playerId);
}

int CGameInfo::getSelfRoomUserValue() {
  if (!m_netGameInfo) return 0;
  if (isCurrentSinger(m_self.idx)) return m_singer.songIdx;
  return m_netGameInfo->getMicQueueValue(m_self.idx);
}

bool CGameInfo::isHardwareChanged() {
  // The plug-in may lack its game data; nothing has changed then.
  return m_netGameInfo ? m_netGameInfo->isKxSoundCard() : false;
}

// The next packet becomes the new starting point. The ratio is kept, so getRecvLossPercent() goes
// on reporting the old figure until a new one is worked out.
void CGameInfo::resetRecvSeqStat() {
  std::lock_guard<std::mutex> lock(m_recvSeqLock);
  m_recvSeq.started = false;
}

void CGameInfo::clearRecvSeqStat() {
  std::lock_guard<std::mutex> lock(m_recvSeqLock);
  // Counting starts at 0 rather than at the next packet, which is the difference from
  // resetRecvSeqStat(): if packet 5 comes next, 1 to 4 count as lost and the ratio is 4 / 5.
  m_recvSeq.started = true;
  m_recvSeq.last = 0;
  m_recvSeq.first = 0;
  m_recvSeq.lost = 0;
}

void CGameInfo::addRecvSeq(int sequence) {
  if (sequence < 0) return;
  std::lock_guard<std::mutex> lock(m_recvSeqLock);
  RecvSeqStat& s = m_recvSeq;
  if (!s.started) {
    s.first = sequence;
    s.last = sequence;
    s.lost = 0;
    s.started = true;
    return;
  }
  // Numbers between the last one and this one are the packets lost.
  if (sequence - s.last > 1) s.lost += sequence - s.last - 1;
  s.last = sequence;
  const int span = sequence - s.first;
  // Avoids dividing by zero when the first number arrives again.
  if (span == 0) return;
  const float ratio = float(s.lost) / float(span);
  // A late packet can shrink the span below the count: 10, 14, 11 gives 3 lost over a span of 1.
  // Such a result is dropped and the previous ratio stays.
  if (ratio < 1.0f) s.ratio = ratio;
}

int CGameInfo::getRecvLossPercent() {
  std::lock_guard<std::mutex> lock(m_recvSeqLock);
  // The fraction is cut off, not rounded: one lost in a span of three reads 33.
  return int(m_recvSeq.ratio * 100.0f);
}

void CGameInfo::markLoginStart(int phase) {
  // Phases outside 0 to 2 are ignored, which keeps the index within the array.
  if (phase >= 0 && phase < 3) mLoginStartTime[phase] = Os::tickCount();
}
