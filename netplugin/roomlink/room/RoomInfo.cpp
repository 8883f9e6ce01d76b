/*
 * Changes the current room's settings and texts, and follows the players who enter, are kicked or
 * banned, or become its owner. A change set is stored by one of the postSet methods, compared with
 * the held room by applySettings or applyTexts, and sent as one request per difference. The
 * answers are counted down in m_outstanding until settleSetting makes a single report. Both kinds
 * of set share that counter, so only one set can run at a time, and m_lock guards the counter and
 * the pending record. Kicks and bans are remembered on sending and confirmed when the server's
 * notice arrives, while names of players come later through user-information callbacks.
 */
#include "roomlink/room/RoomInfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/INetListener.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/Listener.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/room/Club.h"
#include "roomlink/steps/DataThings.h"
#include "wire/RequestBase.h"

namespace ac {

namespace {
// The receiver the static posts reach.
CNetContextRef g_postContext;
CNetContext& postContext() { return g_postContext.get(); }

// Widths of the held room's fields that the change sets compare.
constexpr size_t kNameChars = 50;
constexpr size_t kAfficheChars = 1023;
// The text limits cut the new text for the comparison only; the request carries it in full.
constexpr size_t kSalutatoryChars = 511;
// This one is not compared: it limits the room name that onOwnerChange copies into the owner's
// record.
constexpr size_t kRoomNameChars = 49;

std::string textOf(CNetContext& ctx, int32_t code) { return ctx.texts.getText("", code); }

// The array size comes from the type, so a field filled to its last byte without a terminator is
// read without running past it.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

template <size_t N>
void putText(char (&dst)[N], const std::string& text, size_t maxChars = N - 1) {
  // Zeroing the whole field first removes the rest of a longer old text and supplies the
  // terminator, since at most N - 1 characters are copied.
  std::memset(dst, 0, N);
  std::memcpy(dst, text.data(), std::min({text.size(), maxChars, N - 1}));
}

// atoi needs a terminated string, hence the bounded copy. An empty or non-numeric field gives 0.
int32_t fieldNumber(const char* field, size_t n) { return std::atoi(std::string(field, strnlen(field, n)).c_str()); }

int32_t currentRoom(CNetContext& ctx) { return ctx.data.targetRoom(); }

// The held room of `roomId` for the client; a room not held carries only its id.
Net::_tNetRoomInfo heldRoom(CNetContext& ctx, int32_t roomId) {
  CMngData& data = ctx.data;
  RoomRecord room;
  data.getRoomRecord(room, static_cast<uint32_t>(roomId));
  Net::_tNetRoomInfo info;
  data.makeRoomInfo(info, room);
  return info;
}

// Brings the client's switch values to 0 or 1, the form in which applySettings compares them.
uint8_t flagOf(int32_t value) { return value != 0 ? 1 : 0; }

// The room-user item of an entering player: a player who is not a member here shows
// as an ordinary user unless he is a game manager.
Net::_tNetRoomUserItem enteringItem(CNetContext& ctx, const PlayerRecord& record) {
  CMngData& data = ctx.data;
  Net::_tNetRoomUserItem item;
  data.makeRoomUserItem(item, record);
  // Example: a player whose textI is "88" enters room 120 and becomes 1005, unless his role is
  // 1006.
  if (fieldNumber(record.user.textI, sizeof record.user.textI) != currentRoom(ctx) && item.roleCode != 1006)
    item.roleCode = 1005;
  return item;
}

}  // namespace

// Used by post() to allocate and by onMsg() to bound the cursor, so both agree on the layout. The
// results with 5 bytes have one byte behind the code, which is not read here. Messages without a
// block, such as kRoomApplySettings, fall to 0.
int32_t roomInfoBlockSize(uint32_t msg) {
  switch (msg) {
    case kRoomUserEnter:
    case kRoomIgnored: return 12;
    case kRoomNameResult:
    case kRoomPasswordResult:
    case kRoomAfficheResult:
    case kRoomSalutatoryResult:
    case kRoomOwnerChange:
    case kRoomLogoResult:
    case kRoomKick:
    case kRoomForbid: return 4;
    case kRoomGetMicResult:
    case kRoomOnMicResult:
    case kRoomInOutResult:
    case kRoomPrivateResult:
    case kRoomStateResult:
    case kRoomChatResult: return 5;
    case kRoomKicked: return 8;
    case kRoomForbidden: return 9;
    default: return 0;
  }
}

CRoomInfo& CRoomInfo::instance() {
  static CRoomInfo receiver;
  // The static initialiser runs once, on the first call of instance(). Until then the enter and
  // ban callbacks are not registered and their answers have no handler from here.
  static const bool registered = [] {
    CDataThings::setUserCallback(kRoomEnterCallback, &CRoomInfo::onEnterUserInfo);
    CDataThings::setUserCallback(kRoomBanCallback, &CRoomInfo::onBannedUserInfo);
    return true;
  }();
  (void)registered;
  return receiver;
}

bool CRoomInfo::post(uint32_t msg, const void* bytes) {
  const int32_t size = roomInfoBlockSize(msg);
  void* block = nullptr;
  if (size > 0) {
    CParamManage params(size);
    if (!params.start()) {
      logError("no memory for room message %u", msg);
      return false;
    }
    // With null bytes the block is posted without being written here.
    if (bytes) params.write(bytes, 1, size);
    block = params.start();
  }
  return postReceiverMessage(&postContext().roomInfo, msg, block);
}

int32_t CRoomInfo::onMsg(uint32_t msg, void* block) {
  // Every block has the fixed size of its message; the cursor stays inside it.
  CStepParams in(block, roomInfoBlockSize(msg));
  Net::INetListener* l = netListener();
  RequestBase& request = ctx().request;
  switch (msg) {
    case kRoomUserEnter: onUserEnter(in); return 0;
    case kRoomApplySettings: applySettings(); return 0;
    case kRoomNameResult:
    case kRoomPasswordResult:
    case kRoomGetMicResult:
    case kRoomOnMicResult:
    case kRoomInOutResult:
    case kRoomPrivateResult:
    case kRoomStateResult:
    // It does not matter which setting was answered. The set is tracked by a count, so these eight
    // results are handled alike, as are the two text results below.
    case kRoomChatResult: onResult(kSettings, in.readInt32()); return 0;
    case kRoomApplyTexts: applyTexts(); return 0;
    case kRoomAfficheResult:
    case kRoomSalutatoryResult: onResult(kTexts, in.readInt32()); return 0;
    case kRoomOwnerChange: onOwnerChange(in.readInt32()); return 0;
    case kRoomIgnored:
      for (int i = 0; i < 3; ++i) in.readInt32();
      return 0;
    case kRoomLogoResult: onLogoResult(in.readInt32()); return 0;
    case kRoomKick: {
      const int32_t idx = in.readInt32();
      if (request.RoomKickSomeOne(idx) == 0)
        m_pendingKicks.push_back(idx);
      else if (l)
        l->onKickoutRoom(1, textOf(ctx(), 93), idx, std::string());
      return 0;
    }
    case kRoomKicked: onKickNotice(in.readInt32()); return 0;
    case kRoomForbid: {
      const int32_t idx = in.readInt32();
      if (request.RoomForbidenSomeOne(idx, 1) == 0)
        m_pendingKicks.push_back(idx);
      else if (l)
        l->onForbidRoomChat(1, textOf(ctx(), 106), idx, std::string());
      return 0;
    }
    case kRoomForbidden: onForbidNotice(in); return 0;
    case kRoomStatistics:
      // Sub-hosts (8), hosts (4), their assistants (5) and the members.
      if (l)
        l->onStatisticsRoomMember(roleCount(8), roleCount(4), roleCount(5), static_cast<int>(ctx().club.memberCount()));
      return 0;
    default: return -1;
  }
}

// ---- change sets

void CRoomInfo::postSetRoomInfo(int32_t roomId, const std::string& name, int32_t hasPassword,
                                const std::string& password, const int32_t switches[6]) {
  {
    // While a set is running the stored request is left alone, but the message is still posted, so
    // that applySettings can tell the client that the room is busy. The inner scope releases the
    // lock before posting.
    CAutoLock lock(m_lock);
    if (m_outstanding == 0) {
      m_settings.roomId = roomId;
      m_settings.name = name;
      m_settings.hasPassword = flagOf(hasPassword);
      m_settings.password = password;
      for (int i = 0; i < 6; ++i) m_settings.switches[i] = flagOf(switches[i]);
    }
  }
  post(kRoomApplySettings, nullptr);
}

void CRoomInfo::postSetRoomTexts(const std::string& affiche, const std::string& salutatory) {
  {
    // Same rule as for the settings: the texts are replaced only when no set is running, and
    // applyTexts reports the busy case.
    CAutoLock lock(m_lock);
    if (m_outstanding == 0) {
      m_texts.affiche = affiche;
      m_texts.salutatory = salutatory;
    }
  }
  post(kRoomApplyTexts, nullptr);
}

// Only queued requests count as outstanding; a refused one counts as a failed answer,
// so that the set still ends with its report.
void CRoomInfo::applySettings() {
  // Holds m_lock while it compares and sends, so an answer arriving on another thread cannot lower
  // the counter before the requests are counted.
  Net::INetListener* l = netListener();
  CAutoLock lock(m_lock);
  if (m_outstanding != 0) {
    const Net::_tNetRoomInfo busy = heldRoom(ctx(), currentRoom(ctx()));
    // Released before the call so that the client's code does not run under m_lock.
    lock.unlock();
    if (l) l->onSetRoomInfo(1, textOf(ctx(), 84), busy);
    return;
  }
  // The pending record: the held room with the requested values.
  m_pending = heldRoom(ctx(), m_settings.roomId);
  m_pending.roomId = m_settings.roomId;
  m_pending.name = m_settings.name;
  m_pending.hasPassword = m_settings.hasPassword;
  m_pending.password = m_settings.password;
  // The order of the switches is not that of the flags: entries 0 to 4 go to panelFlag5 down to
  // panelFlag1, and entry 5 goes to panelFlag6.
  m_pending.panelFlag5 = m_settings.switches[0];
  m_pending.panelFlag4 = m_settings.switches[1];
  m_pending.panelFlag3 = m_settings.switches[2];
  m_pending.panelFlag2 = m_settings.switches[3];
  m_pending.panelFlag1 = m_settings.switches[4];
  m_pending.panelFlag6 = m_settings.switches[5];
  RoomRecord reference;
  ctx().data.getRoomRecord(reference, static_cast<uint32_t>(m_pending.roomId));
  RequestBase& request = ctx().request;
  const int32_t roomId = currentRoom(ctx());
  m_failed = 0;
  bool sent = false;
  // Example: of three differences one is refused. m_outstanding is then 2 and m_failed 1, so the
  // report comes after two answers and is a failure even if both succeed.
  auto count = [&](int result) {
    sent = true;
    if (result == 0)
      ++m_outstanding;
    else
      m_failed = 1;
  };

  // Only the first 50 characters are compared. A name of 60 characters whose first 50 equal the
  // held name counts as unchanged and is not sent.
  const std::string name = m_pending.name.substr(0, std::min(m_pending.name.size(), kNameChars));
  if (name != fieldText(reference.name)) {
    logInfo("set name(%s) of room:%d", m_pending.name.c_str(), roomId);
    count(request.ModifyRoomName(roomId, m_pending.name.c_str(), static_cast<int>(m_pending.name.size())));
  }
  // A given password is sent without comparison. With the flag set but no password nothing is
  // sent, and an empty one is sent only to remove the password of a room held as protected.
  if (m_pending.hasPassword != 0 && !m_pending.password.empty()) {
    logInfo("set a password of room:%d", roomId);
    count(request.SetRoomPassword(roomId, m_pending.password.c_str(), static_cast<int>(m_pending.password.size())));
  } else if (m_pending.hasPassword == 0 && reference.hasPassword == 1) {
    logInfo("set no pwd of room:%d", roomId);
    count(request.SetRoomPassword(roomId, "", 0));
  }
  // One row per switch: the wanted value, the held value, the log line and the request that sets
  // it. The order of the rows is the order of sending, and a null line means that the change is
  // not logged.
  const struct {
    uint8_t pending;
    uint32_t held;
    const char* line;
    int (RequestBase::*send)(int, char);
  } switches[] = {
      {m_pending.panelFlag3, reference.panelByte3, "set entry exit info(%d) of room:%d",
       &RequestBase::SetUserInOutSwitch},
      {m_pending.panelFlag2, reference.panelByte2, "set deny normal player(%d) of room:%d",
       &RequestBase::SetRoomPrivate},
      {m_pending.panelFlag1, reference.panelByte1, "set room state(%d) of room:%d", &RequestBase::SetRoomSwitch},
      {m_pending.panelFlag6, reference.panelByte6, "set room chat(%d) of room:%d", &RequestBase::AllowRoomAllChat},
      {m_pending.panelFlag5, reference.panelByte5, nullptr, &RequestBase::SetGetMicSwitch},
      {m_pending.panelFlag4, reference.panelByte4, nullptr, &RequestBase::SetOnMicSwitch},
  };
  for (const auto& s : switches) {
    // Held values are wider than a flag and only 1 counts as on. A held 2 with a wanted 0 is no
    // difference, and a held 2 with a wanted 1 is sent.
    if (s.pending == (s.held == 1 ? 1 : 0)) continue;
    if (s.line) logInfo(s.line, static_cast<int>(s.pending), roomId);
    count((request.*s.send)(roomId, static_cast<char>(s.pending)));
  }
  // outstanding() and settleSetting() take m_lock themselves, so it is given back first.
  lock.unlock();
  // Without any difference no answer will come, so the set is ended here as a failure with text
  // 86.
  if (!sent) {
    m_failed = 1;
    settleSetting(kSettings, 86);
  } else if (outstanding() == 0) {
    settleSetting(kSettings, -1);
  }
}

// The counterpart of applySettings for the two room texts, with the same counter, failure flag and
// ending. It works on the current room and not on an id given by the caller.
void CRoomInfo::applyTexts() {
  Net::INetListener* l = netListener();
  CAutoLock lock(m_lock);
  if (m_outstanding != 0) {
    const Net::_tNetRoomInfo busy = heldRoom(ctx(), currentRoom(ctx()));
    // The busy report is made without the lock, as in applySettings.
    lock.unlock();
    if (l) l->onSetRoomMsg(1, textOf(ctx(), 87), busy);
    return;
  }
  const int32_t roomId = currentRoom(ctx());
  m_pending = heldRoom(ctx(), roomId);
  m_pending.roomId = roomId;
  // An empty text is never sent: the held one stays.
  if (!m_texts.affiche.empty()) m_pending.notice = m_texts.affiche;
  if (!m_texts.salutatory.empty()) m_pending.salutatory = m_texts.salutatory;
  RoomRecord reference;
  ctx().data.getRoomRecord(reference, static_cast<uint32_t>(roomId));
  RequestBase& request = ctx().request;
  m_failed = 0;
  bool sent = false;
  auto count = [&](int result) {
    sent = true;
    if (result == 0)
      ++m_outstanding;
    else
      m_failed = 1;
  };
  const std::string& affiche = m_texts.affiche;
  // Compares at most 1023 characters but sends the whole text; the greeting below does the same
  // with 511.
  if (!affiche.empty() && affiche.substr(0, kAfficheChars) != fieldText(reference.notice))
    count(request.SetRoomAffiche(roomId, affiche.c_str(), static_cast<int>(affiche.size())));
  const std::string& salutatory = m_texts.salutatory;
  if (!salutatory.empty() && salutatory.substr(0, kSalutatoryChars) != fieldText(reference.salutatory))
    count(request.SetRoomSalutatory(roomId, salutatory.c_str(), static_cast<int>(salutatory.size())));
  lock.unlock();
  // Both texts empty or unchanged: the set ends at once, because no answer will arrive to end it.
  if (!sent) {
    m_failed = 1;
    settleSetting(kTexts, 86);
  } else if (outstanding() == 0) {
    settleSetting(kTexts, -1);
  }
}

void CRoomInfo::onResult(SetKind kind, int32_t code) {
  // One failed answer marks the whole set, and later successes do not undo it. The mark is reset
  // when the next set starts.
  if (code != 0) m_failed = 1;
  settleSetting(kind, code);
}

// Counts one answer and reports after the last one. With three outstanding, the first two answers
// leave 2 and 1 and return, and the third leaves 0 and reports. When called with nothing
// outstanding, as for an unchanged or wholly refused set, it reports immediately.
void CRoomInfo::settleSetting(SetKind kind, int32_t code) {
  Net::_tNetRoomInfo report;
  {
    CAutoLock lock(m_lock);
    if (m_outstanding > 0 && --m_outstanding > 0) return;
    // After a failure the wanted values must not be shown as if they applied, so the report goes
    // back to what the store holds for the room.
    if (m_failed == 1) {
      const int32_t roomId = m_pending.roomId;
      m_pending = heldRoom(ctx(), roomId);
      m_pending.roomId = roomId;
    }
    // Copied under the lock, so the listener can be called without it and a new set cannot alter
    // the report meanwhile.
    report = m_pending;
  }
  Net::INetListener* l = netListener();
  if (!l) return;
  if (kind == kSettings)
    l->onSetRoomInfo(m_failed, textOf(ctx(), code), report);
  else
    l->onSetRoomMsg(m_failed, textOf(ctx(), code), report);
}

int32_t CRoomInfo::outstanding() {
  CAutoLock lock(m_lock);
  return m_outstanding;
}

// Returns a copy, so the caller can read it without holding the lock.
Net::_tNetRoomInfo CRoomInfo::pendingRoom() {
  CAutoLock lock(m_lock);
  return m_pending;
}

void CRoomInfo::clear() {
  {
    CAutoLock lock(m_lock);
    // With the counter at 0 a new change set is accepted even if answers to the earlier one are
    // still due.
    m_outstanding = 0;
  }
  m_pendingKicks.clear();
}

void CRoomInfo::onLogoResult(int32_t code) {
  Net::INetListener* l = netListener();
  if (!l) return;
  // Code 10001 keeps its own text, other failures share text 91, and 0 reports success with 92.
  if (code == 10001)
    l->onUploadRoomPic(1, textOf(ctx(), 10001));
  else if (code != 0)
    l->onUploadRoomPic(1, textOf(ctx(), 91));
  else
    l->onUploadRoomPic(0, textOf(ctx(), 92));
}

// ---- players

// [code] or [0, idx, (not read)]: a player other than the own one entered the room.
void CRoomInfo::onUserEnter(CStepParams& in) {
  const int32_t code = in.readInt32();
  const int32_t idx = in.readInt32();
  CMngData& data = ctx().data;
  if (code != 0 || idx == 0 || static_cast<uint32_t>(idx) == data.ownIdx()) return;
  PlayerRecord record;
  // A player already in the store gets his new lobby and room at once, so lookups made before the
  // requested information arrives find him here.
  if (data.getPlayerInfo(record, static_cast<uint32_t>(idx))) {
    record.lobbyId = data.currentLobby();
    record.roomId = static_cast<uint32_t>(currentRoom(ctx()));
    data.setPlayerInfo(record);
  }
  // The client hears of the entry in onEnterUserInfo, once the record has been delivered.
  CDataThings::requestUserInfoCallback(&idx, kRoomEnterCallback, 1, true);
}

void CRoomInfo::onEnterUserInfo(CNetContext& ctx, int32_t, int32_t, const PlayerRecord& record) {
  Net::INetListener* l = netListener();
  if (!l) return;
  CMngData& data = ctx.data;
  Net::_tNetPlayerInfo player;
  data.makePlayerInfo(player, record);
  l->playerEnterRoom(player);
  // The role is already lowered for members of other rooms, so a manager from elsewhere does not
  // pass the manager test below.
  const Net::_tNetRoomUserItem item = enteringItem(ctx, record);
  l->updateRoomUserListItem(item);
  l->addRoomUserListItem(item);
  if ((item.roleCode >= 1000 && item.roleCode <= 1003) || item.roleCode == 1006)
    l->addRoomManageListItem(enteringItem(ctx, record));
}

// Takes the owner's role from its present holders and gives it to idx, in the store first and then
// in the client's lists. In a record textI is the room of membership, textJ is "1" for the owner,
// and textK is the room's name.
void CRoomInfo::onOwnerChange(int32_t idx) {
  CMngData& data = ctx().data;
  Net::INetListener* l = netListener();
  const int32_t roomId = currentRoom(ctx());
  // The old holders lose the role; the walk collects them before they are stored back.
  std::vector<PlayerRecord> holders;
  PlayerRecord record;
  data.resetPlayerCursor();
  while (data.nextPlayerRecord(record)) {
    if (fieldNumber(record.user.textJ, sizeof record.user.textJ) == 1 &&
        fieldNumber(record.user.textI, sizeof record.user.textI) == roomId)
      holders.push_back(record);
  }
  // Rewinds the shared cursor so that it is not left at the end of this walk.
  data.resetPlayerCursor();
  for (PlayerRecord& holder : holders) {
    // textI is left alone: the former owner stays a member of the room.
    putText(holder.user.textJ, "0");
    putText(holder.user.textK, "");
    data.setPlayerInfo(holder);
    PlayerRecord stored;
    // Read back after storing, so that the client is shown what the store now holds.
    data.getPlayerRecord(holder.user.idx, stored);
    Net::_tNetPlayerInfo player;
    data.makePlayerInfo(player, stored);
    if (l) l->onGetPlayerInfo(player);
    // The manager list shows players present in the room, so a former owner who is elsewhere has
    // no row to delete.
    if (l && stored.roomId != 0 && stored.roomId == static_cast<uint32_t>(roomId))
      l->deleteRoomManageListItem(holder.user.idx);
  }

  PlayerRecord owner;
  // With idx 0 or an unknown player the change stops here; the former owners have already lost the
  // role above.
  if (idx == 0 || !data.getPlayerInfo(owner, static_cast<uint32_t>(idx))) return;
  PlayerRecord own;
  // Only a member of this room requests the new owner's information for the club callback.
  if (data.getPlayerInfo(own, data.ownIdx()) && fieldNumber(own.user.textI, sizeof own.user.textI) == roomId)
    CDataThings::requestUserInfoCallback(&idx, kClubMemberCallback, 1, false);
  putText(owner.user.textI, std::to_string(roomId));
  putText(owner.user.textJ, "1");
  RoomRecord room;
  // If the room is not in the store, textK keeps its previous content.
  if (data.getRoomInfo(room, static_cast<uint32_t>(roomId)))
    putText(owner.user.textK, fieldText(room.name), kRoomNameChars);
  data.setPlayerInfo(owner);
  data.getPlayerRecord(static_cast<uint32_t>(idx), owner);
  Net::_tNetPlayerInfo player;
  data.makePlayerInfo(player, owner);
  if (l) l->onGetPlayerInfo(player);
  // A new owner who is not in the room at the moment gets the role but no manager row.
  if (l && owner.roomId != 0 && owner.roomId == static_cast<uint32_t>(roomId)) {
    Net::_tNetRoomUserItem item;
    data.makeRoomUserItem(item, owner);
    l->addRoomManageListItem(item);
  }
}

// ---- kicks and bans

bool CRoomInfo::takePending(int32_t idx) {
  // Removes one occurrence, so two requests for the same player need two notices to be confirmed.
  const auto found = std::find(m_pendingKicks.begin(), m_pendingKicks.end(), idx);
  if (found == m_pendingKicks.end()) return false;
  m_pendingKicks.erase(found);
  return true;
}

void CRoomInfo::onKickNotice(int32_t idx) {
  // Kicks made by others are not confirmed here, because no own request is pending for them.
  if (!takePending(idx)) return;
  ctx().texts.bIdx = idx;
  if (Net::INetListener* l = netListener()) l->onKickoutRoom(0, textOf(ctx(), 94), idx, std::string());
}

// [code] or [0, idx, (not read)]: every ban is broadcast; the own one is confirmed first.
void CRoomInfo::onForbidNotice(CStepParams& in) {
  Net::INetListener* l = netListener();
  const int32_t code = in.readInt32();
  if (code != 0) {
    // Unlike the other failures, this one uses the server's code directly as the text number, and
    // no player is named.
    if (l) l->onForbidRoomChat(1, textOf(ctx(), code), 0, std::string());
    return;
  }
  const int32_t idx = in.readInt32();
  // Set for every ban and before text 107 is fetched, so that the texts object refers to this
  // player.
  ctx().texts.bIdx = idx;
  if (takePending(idx) && l) l->onForbidRoomChat(0, textOf(ctx(), 107), idx, std::string());
  // The notice carries no name, so the broadcast waits for onBannedUserInfo, which receives the
  // record. An idx of 0 names nobody and is not looked up.
  if (idx != 0) CDataThings::requestUserInfoCallback(&idx, kRoomBanCallback, 1, false);
}

// Second half of the ban notice: tells the client the name now that the player's record is known.
void CRoomInfo::onBannedUserInfo(CNetContext&, int32_t, int32_t idx, const PlayerRecord& record) {
  if (Net::INetListener* l = netListener()) l->broadcastForbidRoomChat(idx, fieldText(record.user.textB));
}

// ---- office holders

int CRoomInfo::slotOf(int32_t role) {
  switch (role) {
    case 1: return 0;
    case 8: return 1;
    case 4: return 2;
    case 5: return 3;
    default: return -1;
  }
}

void CRoomInfo::clearRoleCounts() {
  for (int32_t& count : m_counts) count = 0;
}

void CRoomInfo::incRoleCount(int32_t role) {
  const int slot = slotOf(role);
  if (slot >= 0) ++m_counts[slot];
}

void CRoomInfo::decRoleCount(int32_t role) {
  const int slot = slotOf(role);
  // The count stops at 0, so a departure that was not counted on arrival cannot make it negative.
  if (slot >= 0 && m_counts[slot] > 0) --m_counts[slot];
}

// A role that is not counted gives 0, the same as one that nobody holds.
int32_t CRoomInfo::roleCount(int32_t role) const {
  const int slot = slotOf(role);
  return slot >= 0 ? m_counts[slot] : 0;
}

}  // namespace ac
