/*
 * Keeps the plug-in's working state in memory and turns it into the Net structures that callers
 * receive. Server records are copied into fixed-size fields and stored by player, lobby or room
 * id; the make and format methods later read those copies, joining in names from the other tables.
 * Leaving a room clears only the room part of the state, while a reset clears that part first and
 * then the account, the tables and the avatar. The mic queue and its cursor are reached under
 * their own lock, which the mic methods take themselves. Fixed fields may be full without a
 * terminator, so they are read through a bounded helper before being used as strings.
 */
#include "roomlink/data/MngData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "oskit/Trace.h"
#include "wiretalk/request/RequestRecords.h"

namespace ac {

namespace {

// Cuts the text to N - 1 bytes and zeroes the rest, so the field ends in a terminator. A null
// source gives an empty field. The source must not lie inside dst, because dst is cleared before
// the copy.
template <size_t N>
void copyText(char (&dst)[N], const char* src) {
  std::memset(dst, 0, N);
  if (src) std::memcpy(dst, src, strnlen(src, N - 1));
}

// A text field that may lack its terminator, as a string.
template <size_t N>
std::string textOf(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Each triple is user idx, gift id, count: {7, 3, 2, 7, 4, 1} sets {7, 3} to 2 and {7, 4} to 1.
// Existing keys are overwritten and others stay. The flag is set even for a null or empty list,
// since "no gifts" is also a loaded state.
void setCounts(std::map<std::pair<uint32_t, uint32_t>, uint32_t>& map, std::atomic<bool>& loaded, int32_t count,
               const uint32_t* triples) {
  for (int32_t i = 0; triples && i < count; ++i) map[{triples[3 * i], triples[3 * i + 1]}] = triples[3 * i + 2];
  loaded = true;
}

// Increments count only on top of a loaded list. One that arrives earlier is dropped, so a partial
// sum is not mistaken for the full count.
void addCount(std::map<std::pair<uint32_t, uint32_t>, uint32_t>& map, bool loaded, uint32_t idx, uint32_t giftId,
              uint32_t count) {
  if (loaded) map[{idx, giftId}] += count;
}

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table directly; expiryText corrects it before
// calling.
int monthLength(int year, int month) {
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : lengths[month - 1];
}

}  // namespace

CMngData& CMngData::instance() {
  static CMngData data;
  return data;
}

// A new store goes through reset as well, so it starts with the system sender already among the
// players.
CMngData::CMngData() { reset(); }

CMngData::~CMngData() { reset(); }

// Puts a fixed player record in the table so that messages carrying the system's idx find a nick
// like those of any other player.
void CMngData::storeSystemSender() {
  PlayerRecord sender{};
  sender.userMark = sender.locationMark = sender.partMark = 2;
  sender.listKind = 4;
  sender.user.idx = static_cast<int32_t>(kSystemSenderIdx);
  copyText(sender.user.textB, "Vivra系统");
  setPlayerInfo(sender);
}

// The order matters in two places: m_ownIdx is zeroed before any record is stored, so the own tail
// is not refilled, and the system sender is stored after m_players is cleared, or it would be
// lost.
void CMngData::reset() {
  clearRoomState();
  m_ownIdx = 0;
  std::memset(m_ownTail, 0, sizeof m_ownTail);
  m_currentLobby = 0;
  m_ownStamp = -1;
  m_missionStep = -1;
  m_onlineTime[0] = m_onlineTime[1] = 0;
  m_groupVersion = 0;
  m_knownUsers.clear();
  m_pendingFriends.clear();
  m_pendingBlacks.clear();
  setLoginConfig("", 0, "", "");
  setChannelListServer("", 0);
  // Null arguments make these setters clear what they hold.
  setBuyResult(nullptr, nullptr, 0, nullptr);
  setRoomIncomeRows(nullptr, 0);
  m_incomeTotal = 0;
  std::memset(m_avatarName, 0, sizeof m_avatarName);
  m_avatarSex = m_avatarPartCount = m_avatarGroupCount = 0;
  std::memset(m_avatarItems, 0, sizeof m_avatarItems);
  std::memset(m_avatarGroups, 0, sizeof m_avatarGroups);
  std::memset(m_avatarIds, 0, sizeof m_avatarIds);
  m_lobbies.clear();
  m_players.clear();
  m_rooms.clear();
  m_playerCursor = 0;
  storeSystemSender();
}

// Forgets what belongs to the room being left: target, password, mic queue, users present and gift
// counts. Setting the target back to 0 is what lets setTargetRoom accept a new room. Stored
// players, rooms and lobbies remain.
void CMngData::clearRoomState() {
  m_targetRoom = 0;
  std::memset(m_targetPassword, 0, sizeof m_targetPassword);
  {
    // The lock is held just for the queue and its cursor, which must go back to the start
    // together.
    CAutoLock lock(m_micLock);
    m_micQueue.clear();
    m_micCursor = 0;
  }
  m_present.clear();
  m_giftSend.clear();
  m_giftRecv.clear();
  // With the flags down, gift increments are ignored until the next full list has been set.
  m_giftSendLoaded = false;
  m_giftRecvLoaded = false;
  m_playerCursor = 0;
  for (auto& entry : m_players) {
    // Only players of list kind 1 lose their location; for the other kinds the last known lobby
    // and room are kept.
    if (entry.second.listKind == 1) {
      entry.second.lobbyId = 0;
      entry.second.roomId = 0;
    }
  }
}

void CMngData::setLoginConfig(const char* address, uint16_t port, const char* userId, const char* password) {
  copyText(m_authAddress, address);
  m_authPort = port;
  copyText(m_userId, userId);
  copyText(m_password, password);
}

void CMngData::setChannelListServer(const char* address, uint16_t port) {
  copyText(m_channelAddress, address);
  m_channelPort = port;
}

// Indexes outside 0 to 5 are ignored.
void CMngData::setOwnTail(int index, uint32_t value) {
  if (index >= 0 && index < 6) m_ownTail[index] = value;
}

// Stores a copy of the record under its idx; idx 0 means no player and is ignored. The list
// pointer is dropped because the store does not own that memory. The tail is kept once, in
// m_ownTail, and zeroed in the stored record. A record with the own idx replaces m_ownTail, so its
// tail must be filled in before this call.
void CMngData::setPlayerInfo(const PlayerRecord& record) {
  const uint32_t idx = static_cast<uint32_t>(record.user.idx);
  if (idx == 0) return;
  PlayerRecord stored = record;
  stored.user.list = nullptr;
  std::memset(stored.ownTail, 0, sizeof stored.ownTail);
  m_players[idx] = stored;
  if (idx == m_ownIdx) std::memcpy(m_ownTail, record.ownTail, sizeof m_ownTail);
}

// When the player is unknown, only the idx in out is set and the other fields keep what the caller
// had there. The tail is filled for the own player and zero for everyone else.
bool CMngData::getPlayerInfo(PlayerRecord& out, uint32_t idx) {
  out.user.idx = static_cast<int32_t>(idx);
  if (idx == 0) return false;
  auto found = m_players.find(idx);
  if (found == m_players.end()) return false;
  out = found->second;
  std::memset(out.ownTail, 0, sizeof out.ownTail);
  if (idx == m_ownIdx) std::memcpy(out.ownTail, m_ownTail, sizeof m_ownTail);
  return true;
}

// Unlike getPlayerInfo, this clears out first, so an unknown player yields an empty record that
// carries the requested idx.
PlayerRecord& CMngData::getPlayerRecord(uint32_t idx, PlayerRecord& out) {
  out = PlayerRecord{};
  if (idx != 0) getPlayerInfo(out, idx);
  return out;
}

// Steps through the table by position, one record per call, until it returns false. The cursor
// goes back to 0 in clearRoomState, not at the end of the walk. The system sender is part of the
// table and is returned too, and the tail is zero even for the own player.
bool CMngData::nextPlayerRecord(PlayerRecord& out) {
  if (m_playerCursor >= m_players.size()) return false;
  auto it = m_players.begin();
  std::advance(it, static_cast<long>(m_playerCursor++));
  out = it->second;
  std::memset(out.ownTail, 0, sizeof out.ownTail);
  return true;
}

// Merges a server user record into the stored player: the user part is replaced, the avatar fields
// are derived from it, and location and list kind survive from the earlier record.
void CMngData::storeUserInfo(const UserRecord& user, PlayerRecord& out) {
  out = PlayerRecord{};
  uint32_t idx = static_cast<uint32_t>(user.idx);
  // Keep what is already known of the player (location, list kind).
  if (idx != 0) getPlayerInfo(out, idx);
  out.userMark = 2;
  out.user = user;
  out.avatarSex = user.byteC;
  // The server's count may exceed what the record holds.
  const int count = user.list ? std::min<int>(user.listCount, kAvatarItemsStored) : 0;
  out.avatarPartCount = static_cast<uint8_t>(count);
  std::memset(out.avatarItems, 0, sizeof out.avatarItems);
  if (count > 0) std::memcpy(out.avatarItems, user.list, static_cast<size_t>(count) * sizeof(uint16_t));
  // The sex and the items now live in the avatar fields. The pointer must go because it refers to
  // the caller's list, which the result may outlive.
  out.user.byteC = 255;
  out.user.listCount = 0;
  out.user.list = nullptr;
  // The own tail stays the store's.
  if (idx != 0 && idx == m_ownIdx) std::memcpy(out.ownTail, m_ownTail, sizeof m_ownTail);
  setPlayerInfo(out);
}

// Moves the player and stores the record.
void CMngData::updatePlayerState(PlayerRecord& record, uint32_t idx, uint32_t lobbyId, uint32_t roomId) {
  record.user.idx = static_cast<int32_t>(idx);
  const uint32_t old = record.lobbyId;
  // Compares the lobby before and after, so it must run before lobbyId is overwritten. From 0 to 3
  // gives 1 (came online), from 3 to 0 gives 2 (went offline), and from 3 to 5 gives 0.
  record.onlineChange = old != 0 && lobbyId == 0 ? 2 : (old == 0 && lobbyId != 0 ? 1 : 0);
  record.lobbyId = lobbyId;
  record.roomId = roomId;
  record.locationMark = 2;
  setPlayerInfo(record);
}

// Changes the player's role in a room and returns a code for the kind of change: 1 for no change
// or for 6 to 4, 5 or 8; 2 for any other move to 4, 5 or 8; 3 for a move to 6 from another role; 4
// for a move to 6 from none; 5 for leaving. So 0 to 6 gives 4, and 6 to 5 gives 1. Any other new
// role gives 0 and leaves the texts alone.
int32_t CMngData::updatePlayerClub(int32_t* oldRole, int32_t newRole, PlayerRecord& record, uint32_t roomId) {
  // The role is kept as decimal text; an empty field reads as 0, meaning no role.
  const int32_t old = std::atoi(textOf(record.user.textJ).c_str());
  if (oldRole) *oldRole = old;
  if (newRole == old) return 1;
  if (newRole == 0) {
    copyText(record.user.textI, "");
    copyText(record.user.textJ, "");
    copyText(record.user.textK, "");
  } else if (newRole == 4 || newRole == 5 || newRole == 6 || newRole == 8) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", roomId);
    copyText(record.user.textI, text);
    std::snprintf(text, sizeof text, "%d", newRole);
    copyText(record.user.textJ, text);
    // The room name can be filled only when the room is in the table; otherwise textK stays as it
    // was.
    auto room = m_rooms.find(roomId);
    if (room != m_rooms.end()) copyText(record.user.textK, room->second.name);
  }
  setPlayerInfo(record);
  if (newRole == 0) return 5;
  if (newRole == 4 || newRole == 5 || newRole == 8) return old == 6 ? 1 : 2;
  if (newRole == 6) return old == 0 ? 4 : 3;
  return 0;
}

// Writes the current lobby and target room straight into the own player's stored record. It does
// nothing before the own idx is known or while that record is absent.
void CMngData::syncOwnRoomState() {
  if (m_ownIdx == 0) return;
  auto found = m_players.find(m_ownIdx);
  if (found == m_players.end()) return;
  found->second.lobbyId = m_currentLobby;
  found->second.roomId = static_cast<uint32_t>(m_targetRoom);
}

void CMngData::setLobbyInfo(const LobbyRecord& lobby) {
  m_lobbies[static_cast<uint32_t>(lobby.channel.lobbyId)] = lobby;
}

// Returns copies, so the caller may change the tables while going through the result.
std::vector<LobbyRecord> CMngData::lobbies() const {
  std::vector<LobbyRecord> out;
  out.reserve(m_lobbies.size());
  for (const auto& entry : m_lobbies) out.push_back(entry.second);
  return out;
}

std::vector<RoomRecord> CMngData::rooms() const {
  std::vector<RoomRecord> out;
  out.reserve(m_rooms.size());
  for (const auto& entry : m_rooms) out.push_back(entry.second);
  return out;
}

// Only fills the given record; the caller has to pass it to setRoomInfo to store it. Fields the
// block does not carry, such as connValue and panelByte4, keep their values.
void CMngData::setRoomInfoBlock(const RoomInfoRecord& block, RoomRecord& room) {
  room.roomId = static_cast<uint32_t>(block.idx);
  room.lobbyId = static_cast<uint32_t>(block.hallId);
  copyText(room.name, block.name);
  room.hasPassword = block.pwdFlag;
  room.kind = block.type;
  room.netType = static_cast<uint32_t>(block.state);
  room.listValue = static_cast<uint32_t>(block.masterId);
  room.listByte = static_cast<uint32_t>(block.maxUserNum);
  copyText(room.salutatory, block.introduce);
  copyText(room.serverAddress, block.ip);
  room.serverPort = static_cast<int16_t>(block.port);
  copyText(room.secondAddress, block.ip2);
  copyText(room.notice, block.content);
  copyText(room.infoText, block.logo);
  room.panelByte6 = static_cast<uint32_t>(block.chatFlag);
  room.panelByte3 = static_cast<uint32_t>(block.inOutFlag);
  room.panelByte2 = static_cast<uint32_t>(block.userOnlyFlag);
  room.panelByte1 = static_cast<uint32_t>(block.closeFlag);
}

bool CMngData::getLobbyInfo(LobbyRecord& out, uint32_t lobbyId) const {
  auto found = m_lobbies.find(lobbyId);
  if (found == m_lobbies.end()) return false;
  out = found->second;
  return true;
}

// The returned reference is to the stored copy, not to the argument.
RoomRecord& CMngData::setRoomInfo(const RoomRecord& room) { return m_rooms[room.roomId] = room; }

bool CMngData::getRoomInfo(RoomRecord& out, uint32_t roomId) const {
  auto found = m_rooms.find(roomId);
  if (found == m_rooms.end()) return false;
  out = found->second;
  return true;
}

// An unknown room gives an empty record with its id filled in, so the caller can complete and
// store it.
RoomRecord& CMngData::getRoomRecord(RoomRecord& out, uint32_t roomId) const {
  out = RoomRecord{};
  if (!getRoomInfo(out, roomId)) out.roomId = roomId;
  return out;
}

bool CMngData::removeRoomInfo(uint32_t roomId) { return m_rooms.erase(roomId) != 0; }

// Builds a record from a short list entry without storing it. The entry has one address, which
// serves as both the first and the second. Its lobby is taken to be the current one, so
// m_currentLobby must be set before the list is handled.
void CMngData::makeRoomListItem(const RoomEntryRecord& entry, RoomRecord& out) const {
  // Clearing the raw bytes works only while RoomRecord holds plain data; a std::string member
  // would break it.
  std::memset(&out, 0, sizeof out);
  out.listValue = static_cast<uint32_t>(entry.playerId);
  out.roomId = static_cast<uint32_t>(entry.roomId);
  copyText(out.serverAddress, entry.ip);
  copyText(out.secondAddress, entry.ip);
  out.serverPort = static_cast<int16_t>(entry.port);
  copyText(out.name, entry.name);
  out.hasPassword = entry.hasPwd;
  out.listByte = entry.max;
  out.connValue[0] = entry.valid;
  out.lobbyId = m_currentLobby;
  out.kind = 2;
  out.netType = 0;
  out.panelByte6 = 1;
  out.panelByte3 = 1;
  out.panelByte2 = 0;
  out.panelByte1 = 0;
}

// Modes 2 and 99 take the id and the three counts from the reply, and 99 also takes the flags and
// the name and ends with kind 0 instead of 2. In any other mode only the connect stamp changes.
void CMngData::setRoomAddress(const RoomSimpleRecord& reply, int32_t mode, RoomRecord& room) {
  if (mode == 2 || mode == 99) {
    room.roomId = static_cast<uint32_t>(reply.roomId);
    room.connValue[0] = reply.clientNum;
    room.connValue[1] = reply.boy;
    room.connValue[2] = reply.girl;
    room.kind = 2;
  }
  if (mode == 99) {
    room.listByte = static_cast<uint32_t>(reply.isVip);
    room.netType = static_cast<uint32_t>(reply.isClose);
    room.hasPassword = reply.pwdFlag;
    room.panelByte2 = static_cast<uint32_t>(reply.value1);
    room.panelByte1 = static_cast<uint32_t>(reply.value2);
    copyText(room.name, reply.roomName);
    room.kind = 0;
  }
  room.connectStamp = m_roomConnectCounter;
  // A record without an id is not stored, since it would occupy key 0.
  if (room.roomId != 0) setRoomInfo(room);
}

void CMngData::setMachineText(const char* text) { copyText(m_machineText, text); }

// Reads the machine record, so the answer is false until a full collect has found such a card.
bool CMngData::isKxSoundCard() { return getMachineInfo().kxSoundCard != 0; }

// Copies the panel into the room and stores it, so room.roomId must already be set. The target
// password is replaced only when the panel has its password flag at 1.
void CMngData::setRoomPanel(const RoomPanelRecord& panel, RoomRecord& room) {
  room.hasPassword = panel.pwdFlag;
  room.panelByte1 = panel.roomFlag;
  room.panelByte2 = panel.flagA;
  room.panelByte3 = panel.inOutFlag;
  room.panelByte4 = panel.flagB;
  room.panelByte5 = panel.flagC;
  room.panelByte6 = panel.chatFlag;
  copyText(room.name, panel.name);
  copyText(room.notice, panel.notice);
  copyText(room.salutatory, panel.salutatory);
  copyText(room.logoPath, panel.logoPath);
  setRoomInfo(room);
  if (panel.pwdFlag == 1) copyText(m_targetPassword, panel.pwd);
}

// The first target wins: while one is set, further calls are ignored until clearRoomState has run.
// The size counts the terminator, so "12345" needs size 6.
void CMngData::setTargetRoom(int32_t roomId, const char* password, int32_t size) {
  if (m_targetRoom != 0) return;
  m_targetRoom = roomId;
  std::memset(m_targetPassword, 0, sizeof m_targetPassword);
  // With the size limited to the field and one byte less copied, the zero written by memset still
  // ends the text.
  size = std::min<int32_t>(size, static_cast<int32_t>(sizeof m_targetPassword));
  if (password && size > 1) std::strncpy(m_targetPassword, password, static_cast<size_t>(size - 1));
}

void CMngData::setAvServerAddress(const char* address1, uint16_t port1, const char* address2, uint16_t port2) {
  copyText(m_avAddress[0], address1);
  copyText(m_avAddress[1], address2);
  m_avPort[0] = port1;
  m_avPort[1] = port2;
}

// Gives the address pair that fits the network type: the first for types 0 and 1, the second for
// 2. For another type or an unknown target room the buffers are left untouched, so the caller
// should clear them beforehand. Each non-null buffer must hold 20 bytes, because strncpy pads to
// 19 and the terminator follows.
void CMngData::getRoomServerAddress(char* roomAddress, char* avAddress) const {
  auto found = m_rooms.find(static_cast<uint32_t>(m_targetRoom));
  if (found == m_rooms.end()) return;
  const int8_t type = networkType();
  const char* room = nullptr;
  const char* av = nullptr;
  if (type == 0 || type == 1) {
    room = found->second.serverAddress;
    av = m_avAddress[0];
  } else if (type == 2) {
    room = found->second.secondAddress;
    av = m_avAddress[1];
  } else {
    return;
  }
  if (roomAddress) {
    std::strncpy(roomAddress, room, 19);
    roomAddress[19] = '\0';
  }
  if (avAddress) {
    std::strncpy(avAddress, av, 19);
    avAddress[19] = '\0';
  }
}

// Reports the idx of the entry that was last before this one, or 0 when the queue was empty.
// Reading it and appending happen under one lock, so no other entry can slip between them.
void CMngData::appendMicEntry(int32_t* previousLast, const _tMicWaitEntry& entry) {
  CAutoLock lock(m_micLock);
  if (previousLast) *previousLast = m_micQueue.empty() ? 0 : m_micQueue.back().idx;
  m_micQueue.push_back(entry);
}

bool CMngData::findMicEntry(_tMicWaitEntry& out, int32_t idx) {
  CAutoLock lock(m_micLock);
  for (const auto& entry : m_micQueue) {
    if (entry.idx == idx) {
      out = entry;
      return true;
    }
  }
  return false;
}

bool CMngData::removeMicEntry(int32_t idx) {
  CAutoLock lock(m_micLock);
  auto found =
      std::find_if(m_micQueue.begin(), m_micQueue.end(), [&](const _tMicWaitEntry& e) { return e.idx == idx; });
  if (found == m_micQueue.end()) return false;
  m_micQueue.erase(found);
  return true;
}

// Moves one entry and reports the idx now in front of it, with 0 for the head. In the queue 5, 7,
// 9, moving 7 up gives 7, 5, 9 and predecessor 0; moving it down gives 5, 9, 7 and predecessor 9.
// An entry already at the end it moves towards stays there, and the call still returns true.
bool CMngData::moveMicEntry(_tMicWaitEntry& out, int32_t* predecessor, int32_t idx, int direction) {
  CAutoLock lock(m_micLock);
  auto found =
      std::find_if(m_micQueue.begin(), m_micQueue.end(), [&](const _tMicWaitEntry& e) { return e.idx == idx; });
  if (found == m_micQueue.end()) return false;
  const _tMicWaitEntry entry = *found;
  auto position = found;
  switch (direction) {
    case 0:  // up: before the previous entry
      if (found != m_micQueue.begin()) position = std::prev(found);
      break;
    case 1: position = m_micQueue.begin(); break;
    case 2:  // down: after the next entry
      // splice inserts before the position, so passing the next entry means pointing two further
      // on.
      if (std::next(found) != m_micQueue.end()) position = std::next(found, 2);
      break;
    case 3: position = m_micQueue.end(); break;
    default: break;
  }
  if (position != found) {
    // splice relinks the node without copying it, so found stays valid and is used below to look
    // up the predecessor.
    m_micQueue.splice(position, m_micQueue, found);
  }
  out = entry;
  if (predecessor) *predecessor = found == m_micQueue.begin() ? 0 : std::prev(found)->idx;
  return true;
}

// Walks the queue by position, one entry per call. The cursor returns to 0 only in clearRoomState,
// and removing or moving entries between calls shifts what the next position holds.
bool CMngData::nextMicEntry(_tMicWaitEntry& out) {
  CAutoLock lock(m_micLock);
  if (m_micCursor >= m_micQueue.size()) return false;
  auto it = m_micQueue.begin();
  std::advance(it, static_cast<long>(m_micCursor++));
  out = *it;
  return true;
}

// Hands out a copy, so callers can go through it without holding the lock.
std::vector<_tMicWaitEntry> CMngData::micQueue() {
  CAutoLock lock(m_micLock);
  return std::vector<_tMicWaitEntry>(m_micQueue.begin(), m_micQueue.end());
}

int CMngData::getMicQueueCount() { return static_cast<int>(micQueue().size()); }

// The position counts from 0. An absent idx gives the queue's length: in 5, 7, 9, idx 9 gives 2
// and idx 4 gives 3.
int CMngData::getMicQueueIndex(int idx) {
  const std::vector<_tMicWaitEntry> queue = micQueue();
  int position = 0;
  for (const auto& entry : queue) {
    if (entry.idx == idx) return position;
    ++position;
  }
  return position;
}

// Returns 0 when the idx is not waiting.
int CMngData::getMicQueueValue(int idx) {
  for (const auto& entry : micQueue())
    if (entry.idx == idx) return entry.songIdx;
  return 0;
}

void CMngData::setGiftSendCounts(int32_t count, const uint32_t* triples) {
  setCounts(m_giftSend, m_giftSendLoaded, count, triples);
}
void CMngData::setGiftRecvCounts(int32_t count, const uint32_t* triples) {
  setCounts(m_giftRecv, m_giftRecvLoaded, count, triples);
}
void CMngData::addGiftSendCount(uint32_t idx, uint32_t giftId, uint32_t count) {
  addCount(m_giftSend, m_giftSendLoaded, idx, giftId, count);
}
void CMngData::addGiftRecvCount(uint32_t idx, uint32_t giftId, uint32_t count) {
  addCount(m_giftRecv, m_giftRecvLoaded, idx, giftId, count);
}

namespace {
// Appends to out without clearing it. The nick is looked up at this moment and stays empty for a
// player who is not in the table.
void formatGifts(const std::map<std::pair<uint32_t, uint32_t>, uint32_t>& map, CMngData& data,
                 std::vector<Net::_tNetGiftStatItem>& out) {
  for (const auto& entry : map) {
    Net::_tNetGiftStatItem item;
    item.idx = entry.first.first;
    item.giftIdx = entry.first.second;
    item.count = entry.second;
    PlayerRecord record{};
    if (data.getPlayerInfo(record, item.idx)) item.nick = textOf(record.user.textB);
    out.push_back(item);
  }
}
// A user appears once for each gift id, so the list may hold the same idx several times, side by
// side because the map is sorted by user first.
std::vector<uint32_t> giftIds(const std::map<std::pair<uint32_t, uint32_t>, uint32_t>& map) {
  std::vector<uint32_t> ids;
  for (const auto& entry : map) ids.push_back(entry.first.first);
  return ids;
}
}  // namespace

void CMngData::formatGiftSendList(std::vector<Net::_tNetGiftStatItem>& out) { formatGifts(m_giftSend, *this, out); }
void CMngData::formatGiftRecvList(std::vector<Net::_tNetGiftStatItem>& out) { formatGifts(m_giftRecv, *this, out); }
std::vector<uint32_t> CMngData::giftSendIds() const { return giftIds(m_giftSend); }
std::vector<uint32_t> CMngData::giftRecvIds() const { return giftIds(m_giftRecv); }

// Replaces the own avatar with the entries grouped by kind. Everything is checked before the first
// member changes, so a refused call leaves the old avatar in place. The ids are kept only in mode
// 1 and are 0 in mode 0.
bool CMngData::updateOwnAvatar(const char* model, int mode, const AvatarEntry* entries, int32_t count) {
  if (!model) return false;
  uint8_t sex;
  if (std::strcmp(model, "yadang") == 0)
    sex = 0;
  else if (std::strcmp(model, "xiawa") == 0)
    sex = 1;
  else
    return false;
  if (mode != 0 && mode != 1) return false;
  if (count < 0 || (count > 0 && !entries)) return false;
  for (int32_t i = 0; i < count; ++i)
    if (entries[i].kind < 0) return false;
  // The map sorts the kinds: entries of kinds 4, 1, 4 become group 1 with one item and group 4
  // with two, in the order they came.
  std::map<int32_t, std::vector<std::pair<uint16_t, uint32_t>>> groups;
  for (int32_t i = 0; i < count; ++i) {
    auto found = groups.find(entries[i].kind);
    if (found == groups.end()) {
      // There is room for 13 groups. An entry of a further kind is skipped, while later entries of
      // known kinds are still taken.
      if (groups.size() >= 13) continue;
      found = groups.emplace(entries[i].kind, std::vector<std::pair<uint16_t, uint32_t>>()).first;
    }
    found->second.emplace_back(static_cast<uint16_t>(entries[i].item),
                               mode == 1 ? static_cast<uint32_t>(entries[i].id) : 0u);
  }
  m_avatarSex = sex;
  m_avatarGroupCount = 0;
  std::memset(m_avatarItems, 0, sizeof m_avatarItems);
  std::memset(m_avatarIds, 0, sizeof m_avatarIds);
  std::memset(m_avatarGroups, 0, sizeof m_avatarGroups);
  int parts = 0;
  // Items go into one flat array, group after group, and each group records only its kind and
  // count. Readers find the borders by adding up the counts, so both arrays must be written in the
  // same order.
  for (const auto& group : groups) {
    int inGroup = 0;
    for (const auto& item : group.second) {
      if (parts >= 76) break;
      m_avatarItems[parts] = item.first;
      m_avatarIds[parts] = item.second;
      ++parts;
      ++inGroup;
    }
    // Each group has at least one entry, so an empty one means the 76 places are used up and the
    // remaining groups are left out.
    if (inGroup == 0) break;
    m_avatarGroups[m_avatarGroupCount++] = Group{static_cast<uint8_t>(group.first), static_cast<uint8_t>(inGroup)};
  }
  m_avatarPartCount = static_cast<uint8_t>(parts);
  return true;
}

// Appends the parts to the caller's list. For a sex other than 0 or 1 the model is left as passed
// in.
void CMngData::fillAvatarNames(std::vector<Net::_tNetAvatarPart>& parts, std::string& model, std::string& name) const {
  name = textOf(m_avatarName);
  if (m_avatarSex == 0)
    model = "yadang";
  else if (m_avatarSex == 1)
    model = "xiawa";
  int out = 0;
  // Rebuilds the kinds from the counts: with groups of 2 and 1, items 0 and 1 get the first kind
  // and item 2 the second. The check against the part count keeps the walk inside the filled part
  // of the array.
  for (int g = 0; g < m_avatarGroupCount && out < m_avatarPartCount; ++g) {
    for (int i = 0; i < m_avatarGroups[g].count && out < m_avatarPartCount; ++i, ++out)
      parts.push_back(
          Net::_tNetAvatarPart{static_cast<int32_t>(m_avatarIds[out]), m_avatarGroups[g].kind, m_avatarItems[out]});
  }
}

// Keeps the first five rows at most; null rows leave an empty list.
void CMngData::setRoomIncomeRows(const IncomeRecord* rows, int32_t count) {
  std::memset(m_incomeRows, 0, sizeof m_incomeRows);
  m_incomeCount = 0;
  for (int32_t i = 0; rows && i < count && i < 5; ++i) {
    m_incomeRows[i].value = static_cast<uint32_t>(rows[i].income);
    // The date may fill its field without a terminator, so it is first bounded into a string of
    // its own.
    copyText(m_incomeRows[i].text, std::string(rows[i].date, strnlen(rows[i].date, sizeof rows[i].date)).c_str());
    ++m_incomeCount;
  }
}

// Appends the rows; the total is a value of its own and not the sum of them.
void CMngData::getRoomIncomeList(std::vector<Net::_tNetRoomIncomeItem>& out, int32_t& total) const {
  for (int32_t i = 0; i < m_incomeCount; ++i) {
    Net::_tNetRoomIncomeItem item;
    item.value = static_cast<int32_t>(m_incomeRows[i].value);
    item.text = textOf(m_incomeRows[i].text);
    out.push_back(item);
  }
  total = m_incomeTotal;
}

void CMngData::setAvatarName(const char* name) { copyText(m_avatarName, name); }

// Produces the message from the stored avatar. The two array copies take the size of the message's
// fields, so the member arrays must be at least that large.
void CMngData::makeAvatarUpdate(ResultData_Avatar_Updata& out) const {
  std::memset(&out, 0, sizeof out);
  out.kind = m_avatarSex;
  out.partCount = m_avatarPartCount;
  std::memcpy(out.partIds, m_avatarItems, sizeof out.partIds);
  for (int g = 0; g < m_avatarGroupCount && g < 13; ++g) {
    out.groups[g].id = static_cast<int8_t>(m_avatarGroups[g].kind);
    out.groups[g].parts = static_cast<int8_t>(m_avatarGroups[g].count);
  }
  std::memcpy(out.partValues, m_avatarIds, sizeof out.partValues);
}

void CMngData::copyOwnAvatar(PlayerRecord& record) const {
  record.avatarSex = m_avatarSex;
  // A player record may hold fewer items than the own avatar, so the surplus is cut and the count
  // lowered with it.
  const int count = std::min<int>(m_avatarPartCount, kAvatarItemsStored);
  record.avatarPartCount = static_cast<uint8_t>(count);
  std::memset(record.avatarItems, 0, sizeof record.avatarItems);
  std::memcpy(record.avatarItems, m_avatarItems, static_cast<size_t>(count) * sizeof record.avatarItems[0]);
}

// The previous result is cleared before the arguments are checked, so an incomplete call leaves no
// result. The two id arrays run in parallel and both must hold count entries.
void CMngData::setBuyResult(const uint16_t* goodsIds, const uint32_t* globalIds, int32_t count, const char* message) {
  m_buyGoods.clear();
  m_buyGlobals.clear();
  std::memset(m_buyMessage, 0, sizeof m_buyMessage);
  if (!goodsIds || !globalIds || !message || count <= 0) return;
  m_buyGoods.assign(goodsIds, goodsIds + count);
  m_buyGlobals.assign(globalIds, globalIds + count);
  copyText(m_buyMessage, message);
}

// Clearing the list after conversion means an item is handed out once.
void CMngData::takePendingItems(std::vector<Net::_tNetBagItem>& out) {
  for (const PackItem& item : m_pendingItems) {
    Net::_tNetBagItem bag;
    makeBagItem(bag, item);
    out.push_back(bag);
  }
  m_pendingItems.clear();
}

// Takes the server's role minus one, so role 6 arrives as 5 and gives 1004. No role arrives as -1
// and gives 1005, like anything above 7.
uint32_t CMngData::roleCodeOf(int32_t serverRoleMinusOne) {
  static const uint32_t codes[] = {1000, 1006, 1006, 1002, 1003, 1004, 1006, 1001};
  if (serverRoleMinusOne < 0 || serverRoleMinusOne > 7) return 1005;
  return codes[serverRoleMinusOne];
}

// Each limit belongs to the higher level: 2999 gives 0, 3000 gives 1 and 8000 gives 3.
uint32_t CMngData::loadLevel(uint32_t online) {
  if (online >= 8000) return 3;
  if (online >= 6000) return 2;
  if (online >= 3000) return 1;
  return 0;
}

// Numbers such as sex, age and member room travel as text; an empty field reads as 0. The tail
// values are non-zero only if the record came with the own tail, as getPlayerInfo supplies it.
void CMngData::makePlayerInfo(Net::_tNetPlayerInfo& out, const PlayerRecord& record) const {
  const UserRecord& user = record.user;
  out.idx = user.idx;
  out.account = textOf(user.textA);
  out.nick = textOf(user.textB);
  out.province = textOf(user.textC);
  out.city = textOf(user.textD);
  out.male = std::atoi(textOf(user.textE).c_str()) == 1 ? 1 : 0;
  out.age = static_cast<int16_t>(std::atoi(textOf(user.textF).c_str()));
  out.vipLevel = static_cast<uint32_t>(user.userValue);
  out.isVip = out.vipLevel != 0 ? 1 : 0;
  out.beautyFlag = 0;
  out.userText = textOf(user.textG);
  out.level = user.byteB;
  out.memberRoomId = static_cast<uint32_t>(std::atoi(textOf(user.textI).c_str()));
  out.memberRoomName = textOf(user.textK);
  // Without a member room the role text is not consulted and the code is that of no role.
  out.roleCode = out.memberRoomId == 0 ? 1005 : roleCodeOf(std::atoi(textOf(user.textJ).c_str()) - 1);
  out.avatarModel.clear();
  out.avatarParts.clear();
  if (record.avatarPartCount != 0) {
    if (record.avatarSex == 0)
      out.avatarModel = "yadang";
    else if (record.avatarSex == 1)
      out.avatarModel = "xiawa";
    for (int i = 0; i < record.avatarPartCount && i < kAvatarItemsStored; ++i)
      out.avatarParts.push_back(Net::_tNetAvatarPart{0, 0, record.avatarItems[i]});
  }
  out.lobbyId = record.lobbyId;
  out.lobbyName.clear();
  auto lobby = m_lobbies.find(record.lobbyId);
  if (lobby != m_lobbies.end()) out.lobbyName = textOf(lobby->second.channel.lobbyName);
  out.ownValue3 = record.ownTail[3];
  out.userFlag = record.ownTail[0] == 1 ? 1 : 0;
  out.ownFlag4 = record.ownTail[4] == 1 ? 1 : 0;
  out.ownValue5 = record.ownTail[5];
}

// A lobby or room that is not in the tables gives an empty name, while its id is still passed on.
void CMngData::makeFriendItem(const PlayerRecord& record, Net::_tNetFriendInfo& out) const {
  out.idx = record.user.idx;
  out.nick = textOf(record.user.textB);
  out.male = std::atoi(textOf(record.user.textE).c_str()) == 1 ? 1 : 0;
  out.lobbyId = static_cast<int32_t>(record.lobbyId);
  auto lobby = m_lobbies.find(record.lobbyId);
  out.lobbyName = lobby != m_lobbies.end() ? textOf(lobby->second.channel.lobbyName) : std::string();
  out.roomId = static_cast<int32_t>(record.roomId);
  auto room = m_rooms.find(record.roomId);
  out.roomName = room != m_rooms.end() ? textOf(room->second.name) : std::string();
}

void CMngData::makeBlackItem(const PlayerRecord& record, Net::_tNetBlackItem& out) const {
  out.idx = record.user.idx;
  out.nick = textOf(record.user.textB);
  out.male = std::atoi(textOf(record.user.textE).c_str()) == 1 ? 1 : 0;
}

void CMngData::makeRoomUserItem(Net::_tNetRoomUserItem& out, const PlayerRecord& record) const {
  out.idx = record.user.idx;
  out.level = record.user.byteB;
  out.male = std::atoi(textOf(record.user.textE).c_str()) == 1 ? 1 : 0;
  out.roleCode = static_cast<int32_t>(roleCodeOf(std::atoi(textOf(record.user.textJ).c_str()) - 1));
  out.nick = textOf(record.user.textB);
  out.vipLevel = static_cast<uint32_t>(record.user.userValue);
  out.isVip = out.vipLevel != 0 ? 1 : 0;
}

void CMngData::makeRoomMemberItem(const PlayerRecord& record, Net::_tNetRoomMemberItem& out) const {
  out.idx = record.user.idx;
  out.nick = textOf(record.user.textB);
  out.male = std::atoi(textOf(record.user.textE).c_str()) == 1 ? 1 : 0;
  // A player counts as online while a lobby is known for them.
  out.online = record.lobbyId != 0 ? 1 : 0;
  out.roleCode = static_cast<int32_t>(roleCodeOf(std::atoi(textOf(record.user.textJ).c_str()) - 1));
}

void CMngData::makeApplyItem(const PlayerRecord& record, Net::_tNetRoomBlackItem& out) const {
  out.idx = record.user.idx;
  out.nick = textOf(record.user.textB);
  out.male = std::atoi(textOf(record.user.textE).c_str()) == 1 ? 1 : 0;
  out.level = record.user.byteB;
}

void CMngData::makeApplyItem(const PlayerRecord& record, Net::_tNetMemberApplyInfo& out) const {
  out.idx = record.user.idx;
  out.nick = textOf(record.user.textB);
  out.male = std::atoi(textOf(record.user.textE).c_str()) == 1 ? 1 : 0;
  out.level = record.user.byteB;
}

// The port and address are the first of the lobby's, and the online count is reduced to a level
// from 0 to 3.
void CMngData::makeLobbyInfo(const LobbyRecord& lobby, Net::_tNetLobbyInfo& out) const {
  out.lobbyId = static_cast<uint32_t>(lobby.channel.lobbyId);
  out.name = textOf(lobby.channel.lobbyName);
  out.address = textOf(lobby.channel.lobbyIp1);
  out.port = lobby.channel.lobbyPort1;
  out.loadLevel = loadLevel(lobby.onlineCount);
  formatFontText(m_broadcast, out.broadcast);
}

void CMngData::makeRoomInfo(Net::_tNetRoomInfo& out, const RoomRecord& room) const {
  out.roomId = static_cast<int32_t>(room.roomId);
  out.lobbyId = room.lobbyId;
  out.listValue = room.listValue;
  out.roomKind = room.kind == 1 || room.kind == 2 ? static_cast<uint32_t>(room.kind) : 0;
  out.name = textOf(room.name);
  out.salutatory = textOf(room.salutatory);
  out.notice = textOf(room.notice);
  out.serverAddress = textOf(room.serverAddress);
  out.serverPort = room.serverPort;
  // Type 4 stands for both nets: 2 sets only netA, 3 only netB, and 4 sets both.
  out.netA = room.netType == 2 || room.netType == 4 ? 1 : 0;
  out.netB = room.netType == 3 || room.netType == 4 ? 1 : 0;
  out.hasPassword = room.hasPassword;
  out.panelFlag5 = room.panelByte5 == 1 ? 1 : 0;
  out.panelFlag4 = room.panelByte4 == 1 ? 1 : 0;
  out.panelFlag3 = room.panelByte3 == 1 ? 1 : 0;
  out.panelFlag2 = room.panelByte2 == 1 ? 1 : 0;
  out.panelFlag1 = room.panelByte1 == 1 ? 1 : 0;
  out.panelFlag6 = room.panelByte6 == 1 ? 1 : 0;
  out.connValue1 = static_cast<uint16_t>(room.connValue[0]);
  out.connValue2 = static_cast<uint16_t>(room.connValue[1]);
  out.connValue3 = static_cast<uint16_t>(room.connValue[2]);
  out.listByte = room.listByte;
  out.infoText = textOf(room.infoText);
  out.password.clear();
  out.avAddress.clear();
  out.avPort = 0;
  // Password and media address are given only for the target room and stay empty for others. The
  // test against 0 keeps a record with id 0 from matching when no target is set.
  if (m_targetRoom != 0 && room.roomId == static_cast<uint32_t>(m_targetRoom)) {
    out.password = textOf(m_targetPassword);
    const int8_t type = networkType();
    if (type == 0 || type == 1) {
      out.avAddress = textOf(m_avAddress[0]);
      out.avPort = static_cast<int16_t>(m_avPort[0]);
    } else if (type == 2) {
      out.avAddress = textOf(m_avAddress[1]);
      out.avPort = static_cast<int16_t>(m_avPort[1]);
    }
  }
}

// Adds the days to the day of the month and carries the surplus through the months. From
// "2024-01-31" with 30 days the total is 61; January takes 31, leaving 30, February takes 29,
// leaving 1, and the result is "2024-3-1". The value 999999999 means no expiry and is answered
// before any arithmetic.
std::string CMngData::expiryText(const char* buyDate, int32_t days) {
  if (days == 999999999) return "无过期";
  int year = 0, month = 0, day = 0;
  // A missing or unreadable date counts as zeros, which the next lines raise to year 1 and month 1
  // so that monthLength gets a valid month.
  if (!buyDate || std::sscanf(buyDate, "%4d-%2d-%2d", &year, &month, &day) != 3) year = month = day = 0;
  if (month < 1 || month > 12) month = 1;
  if (year <= 0) year = 1;
  int64_t total = static_cast<int64_t>(day) + days;
  // Whole 400-year cycles have the same number of days.
  if (total > 146097) {
    // Subtracting 1 first keeps the rest at 1 or more: a total of 146098 becomes day 1, 400 years
    // later. It also bounds the month loop below for large day counts.
    const int64_t cycles = (total - 1) / 146097;
    total -= cycles * 146097;
    year += static_cast<int>(cycles * 400);
  }
  while (total > monthLength(year, month)) {
    total -= monthLength(year, month);
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  char text[48];
  std::snprintf(text, sizeof text, "%d-%d-%d", year, month, static_cast<int>(total));
  return text;
}

void CMngData::makeBagItem(Net::_tNetBagItem& out, const PackItem& item) {
  out.globalId = static_cast<uint32_t>(item.globalId);
  out.goodsId = item.goodsId;
  out.valid = 1;
  out.status = item.status;
  out.inUse = item.isUse == 1 ? 1 : 0;
  out.expiry = expiryText(item.buyDay, item.dayNum);
  Os::trace("goods_id:%d,global_id:%d,time:%d\r\n", item.goodsId, item.globalId, item.dayNum);
}

// Empty text leaves out unchanged instead of clearing it. The buffer bounds markup and text
// together at 511 bytes, and a longer text is cut.
void CMngData::formatFontText(const char* text, std::string& out) {
  if (!text || !*text) return;
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "<font fontid=\"1\" colour=\"FFFFFFFF\"></font>%s", text);
  out = buffer;
}

void CMngData::setBroadcastText(const char* text) { copyText(m_broadcast, text); }

// A token longer than the field is cut and the stored length follows the cut. A null token leaves
// zeros and length 0, whatever length was passed.
void CMngData::setToken(const void* token, uint32_t length) {
  std::memset(m_token, 0, sizeof m_token);
  m_tokenLength = std::min<uint32_t>(length, sizeof m_token);
  if (token && m_tokenLength) std::memcpy(m_token, token, m_tokenLength);
  if (!token) m_tokenLength = 0;
}

}  // namespace ac
