/*
 * Keeps who sings and who holds the VJ microphone, and turns stored queue entries and player
 * records into rows for the client's lists. The newest slot of m_singers is the current singer, so
 * a change is made by appending a slot, not by editing one. After clear(), setSingerFromRoomInfo
 * seeds the singer without names, and loadMicList then reports singer and queue with the names the
 * store already has. It also requests the waiting players' information, and the callbacks further
 * down send rows again once a record arrives. loadMicList therefore has to run after the singer
 * and the stored queue are in place.
 */
#include "roomlink/room/OnMic.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/INetListener.h"
#include "roomlink/frame/Listener.h"
#include "roomlink/frame/Log.h"
#include "roomlink/steps/DataThings.h"

namespace ac {

namespace {

// A null record gives an empty nick. The strnlen bound lets a name that fills textB without a
// terminator be read correctly.
std::string nickOf(const PlayerRecord* record) {
  if (!record) return std::string();
  return std::string(record->user.textB, strnlen(record->user.textB, sizeof record->user.textB));
}

// Modes 1 and 2 pass through; any other value, 0 and 3 included, becomes 4.
int32_t modeCode(uint8_t mode) { return mode == 1 ? 1 : mode == 2 ? 2 : 4; }

}  // namespace

COnMic& COnMic::instance() {
  static COnMic receiver;
  return receiver;
}

// Leaves one idle slot (state 999) rather than an empty list, because the first slot stands for
// what the client shows now and later slots are news behind it.
void COnMic::clear() {
  m_queueKind = 0;
  m_vjIdx = 0;
  m_pendingVjReleases.clear();
  m_pendingMic.clear();
  m_pendingVjInvites.clear();
  m_singers.assign(1, Slot());
}

// The partner fields are filled for pkFlag 1 and otherwise keep their defaults. An entry has a
// single mode, so both singers of a duet get the same code.
Net::_tNetMicOrderItem COnMic::fillMicOrderItem(const _tMicWaitEntry& entry, const PlayerRecord* player,
                                                const PlayerRecord* partner) {
  Net::_tNetMicOrderItem item;
  item.duet = entry.pkFlag == 1 ? 1 : 0;
  item.idx = entry.idx;
  item.nick = nickOf(player);
  item.mode = modeCode(entry.mode);
  item.songIdx = entry.songIdx;
  item.songValue = entry.songValue;
  if (entry.pkFlag == 1) {
    item.partnerNick = nickOf(partner);
    item.partnerIdx = entry.partnerIdx;
    item.partnerMode = modeCode(entry.mode);
    item.partnerSongIdx = entry.partnerSongIdx;
    item.partnerSongValue = entry.partnerSongValue;
  }
  return item;
}

// A player missing from the store is logged but still gets a row, with an empty nick. The partner
// is looked up only for pkFlag 1, since partnerIdx is not used otherwise.
Net::_tNetMicOrderItem COnMic::makeMicOrderItem(CNetContext& ctx, const _tMicWaitEntry& entry) {
  CMngData& data = ctx.data;
  PlayerRecord player, partner;
  const bool known = data.getPlayerInfo(player, static_cast<uint32_t>(entry.idx));
  if (!known) logError("get user %d info for get mic info !", entry.idx);
  const bool partnerKnown = entry.pkFlag == 1 && data.getPlayerInfo(partner, static_cast<uint32_t>(entry.partnerIdx));
  return fillMicOrderItem(entry, known ? &player : nullptr, partnerKnown ? &partner : nullptr);
}

void COnMic::setSingerFromRoomInfo(int32_t vjIdx, const _tMicWaitEntry& entry) {
  // A VJ that is already known wins over the one in the room information.
  if (m_vjIdx == 0) m_vjIdx = vjIdx;
  // More than one slot means that a singer notice has already been appended, and this older state
  // must not be put on top of it.
  if (m_singers.size() > 1) return;
  Slot slot;
  // An entry with idx 0 stands for an empty microphone, so its singerState is ignored.
  slot.state = entry.idx != 0 ? entry.singerState : 999;
  slot.item = fillMicOrderItem(entry, nullptr, nullptr);
  m_singers.push_back(slot);
}

int32_t COnMic::singerIdx() const {
  if (m_singers.empty()) return 0;
  return m_singers.back().item.idx;
}

void COnMic::loadMicList() {
  if (m_singers.empty()) m_singers.push_back(Slot());
  // Drops the backlog and keeps the newest slot. The check above is needed because end() - 1 is
  // not valid on an empty vector.
  m_singers.erase(m_singers.begin(), m_singers.end() - 1);
  Net::INetListener* l = netListener();
  CMngData& data = ctx().data;
  int32_t prevIdx = 0;
  Slot& singer = m_singers.back();
  if (singer.item.idx != 0) {
    // The nicks go into a copy; the slot's own item stays as it was.
    Net::_tNetMicOrderItem item = singer.item;
    PlayerRecord record;
    if (data.getPlayerInfo(record, static_cast<uint32_t>(item.idx))) item.nick = nickOf(&record);
    if (item.duet && data.getPlayerInfo(record, static_cast<uint32_t>(item.partnerIdx)))
      item.partnerNick = nickOf(&record);
    if (l) l->insertRoomMicOrderListItem(0, item);
    logInfo("add sing mic %d for in room", item.idx);
    logInfo("mic list player id:%d song id:%d", item.idx, item.songIdx);
    prevIdx = item.idx;
  }
  std::vector<int32_t> idxs;
  // The walk uses a cursor inside the store, so it must be rewound before the first nextMicEntry.
  data.resetMicCursor();
  _tMicWaitEntry entry;
  while (data.nextMicEntry(entry)) {
    idxs.push_back(entry.idx);
    const Net::_tNetMicOrderItem item = makeMicOrderItem(ctx(), entry);
    // Each row names the one before it. With singer 7 and waiting players 12 and 15 the calls are
    // (0, 7), (7, 12) and (12, 15); without a singer the first waiting row gets 0.
    if (l) l->insertRoomMicOrderListItem(prevIdx, item);
    logInfo("add mic %d for in room", entry.idx);
    logInfo("mic list player id:%d song id:%d", entry.idx, item.songIdx);
    prevIdx = entry.idx;
  }
  // The request itself carries the first 500 players at most.
  if (!idxs.empty())
    CDataThings::requestUserInfoCallback(idxs.data(), kMicUserCallback, static_cast<int32_t>(idxs.size()), false);
}

bool COnMic::removeUser(int32_t idx) {
  Net::INetListener* l = netListener();
  // An idx of 0 means nobody in m_vjIdx and in singerIdx(), so it is excluded here and below;
  // otherwise it would match an unoccupied microphone.
  if (idx != 0 && idx == m_vjIdx) {
    if (l) l->onGiveupVjMic(0, std::string(), idx);
    m_vjIdx = 0;
    return true;
  }
  if (idx != 0 && idx == singerIdx()) {
    // The appended idle slot ends the singing for singerIdx(), while the older slots stay for
    // advanceSinger.
    m_singers.push_back(Slot());
    if (l) {
      l->giveupMic(idx, 0, 0, Net::_tNetSingScore());
      l->deleteRoomMicOrderListItem(idx);
    }
    logInfo("del singing mic %d in leave room", idx);
    return true;
  }
  return false;
}

void CMicList::OnRecvMicUserInfo(CNetContext& ctx, int32_t code, int32_t idx, const PlayerRecord& record) {
  if (code != 0) {
    logError("CMicList::OnRecvMicUserInfo / ret %d / idx %d", code, idx);
    return;
  }
  _tMicWaitEntry entry;
  // The player may have left the queue between the request and this answer. The code 0 in the log
  // line tells this case from a failed request.
  if (!ctx.data.findMicEntry(entry, idx)) {
    logError("CMicList::OnRecvMicUserInfo / ret %d / idx %d", 0, idx);
    return;
  }
  PlayerRecord partner;
  const bool partnerKnown =
      entry.pkFlag == 1 && ctx.data.getPlayerInfo(partner, static_cast<uint32_t>(entry.partnerIdx));
  const Net::_tNetMicOrderItem item = COnMic::fillMicOrderItem(entry, &record, partnerKnown ? &partner : nullptr);
  if (Net::INetListener* l = netListener()) l->insertRoomMicOrderListItem(item);
  logInfo("add mic player id:%d song id:%d", idx, item.songIdx);
}

void refreshRoomUserInfo(CNetContext& ctx, int32_t, int32_t idx, const PlayerRecord& record) {
  reportRoomUser(ctx, record);
  Net::INetListener* l = netListener();
  if (l && idx != 0 && idx == ctx.onMic.singerIdx()) {
    // singerItem() returns a copy, so the new nick reaches the client but not the slot.
    Net::_tNetMicOrderItem singer = ctx.onMic.singerItem();
    singer.nick = nickOf(&record);
    logInfo("updata singing player id:%d name:%s", idx, singer.nick.c_str());
    l->insertRoomMicOrderListItem(singer);
  }
}

void reportRoomUser(CNetContext& ctx, const PlayerRecord& record) {
  CMngData& data = ctx.data;
  Net::_tNetRoomUserItem item;
  data.makeRoomUserItem(item, record);
  const uint32_t memberRoom = static_cast<uint32_t>(std::strtoul(record.user.textI, nullptr, 10));
  // Rank counts only in the player's own room. A record whose textI is "120", seen in room 200,
  // becomes 1005 and gets no manager row below; 1006 keeps its role everywhere.
  if (memberRoom != static_cast<uint32_t>(data.targetRoom()) && item.roleCode != 1006) item.roleCode = 1005;
  Net::INetListener* l = netListener();
  if (!l) return;
  l->updateRoomUserListItem(item);
  if ((item.roleCode >= 1000 && item.roleCode <= 1003) || item.roleCode == 1006) {
    Net::_tNetRoomUserItem second;
    data.makeRoomUserItem(second, record);
    // The second item is built afresh from the record, so the adjusted role has to be carried
    // over.
    second.roleCode = item.roleCode;
    l->addRoomManageListItem(second);
  }
}

}  // namespace ac
