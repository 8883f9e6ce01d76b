// The microphone queue's receiver messages: the own requests with their refusal
// reports, the server's queue, VJ and singer notices, and the singer-slot backlog.
#include <algorithm>
#include <cstring>
#include <string>

#include "net/INetListener.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/Listener.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/OnMsg.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/TimerMgr.h"
#include "roomlink/room/OnMic.h"
#include "wire/RequestBase.h"

namespace ac {

namespace {
// The receiver the static posts reach.
CNetContextRef g_postContext;
CNetContext& postContext() { return g_postContext.get(); }

// Blocks carry the entry as a raw copy of the struct, so a change to _tMicWaitEntry also changes
// the block size and the layout that readEntry expects.
constexpr int32_t kEntry = static_cast<int32_t>(sizeof(_tMicWaitEntry));

std::string textOf(CNetContext& ctx, int32_t code) { return ctx.texts.getText("", code); }

// The text of a failure notice: 9999 and 10001 keep their own texts.
std::string failureText(CNetContext& ctx, int32_t code, int32_t fallback) {
  // For example, code 10001 shows text 10001, while code 5 shows the caller's fallback.
  return textOf(ctx, code == 9999 || code == 10001 ? code : fallback);
}

// The result of the lookup is not checked; the name is whatever the record holds afterwards.
std::string nickOf(CNetContext& ctx, int32_t idx) {
  PlayerRecord record;
  ctx.data.getPlayerRecord(static_cast<uint32_t>(idx), record);
  return std::string(record.user.textB, strnlen(record.user.textB, sizeof record.user.textB));
}

// Removes the first occurrence; true when there was one.
bool takePending(std::vector<int32_t>& pending, int32_t idx) {
  // One request is matched by one answer, so a player who was asked for twice stays pending after
  // the first answer.
  const auto found = std::find(pending.begin(), pending.end(), idx);
  if (found == pending.end()) return false;
  pending.erase(found);
  return true;
}

int32_t ownIdx(CNetContext& ctx) { return static_cast<int32_t>(ctx.data.ownIdx()); }

_tMicWaitEntry readEntry(CStepParams& in) {
  _tMicWaitEntry entry;
  in.readBytes(&entry, kEntry);
  return entry;
}

}  // namespace

// post() uses this size to allocate and onMsg() uses it to bound the cursor, so it must equal the
// sum of what the handler reads. The moved notices have 4 + 4 + 4 + 1 + 3 = 16 bytes and the
// invitation answer 4 + 4 + 1 = 9. A message that is not listed has no block.
int32_t micBlockSize(uint32_t msg) {
  switch (msg) {
    case kMicWait:
    case kMicWaitPk:
    case kMicMove:
    case kMicGivenOff:
    case kMicVjTaken:
    case kMicVjReleased:
    case kMicVjAnswer:
    case kMicSing: return 8;
    case kMicAdded:
    case kMicAddedPk:
    case kMicPrepare: return 4 + kEntry;
    case kMicCancelled:
    case kMicCancelledPk: return 12;
    case kMicMovedUp:
    case kMicMovedDown: return 16;
    case kMicGiveOff:
    case kMicVjInvite:
    case kMicVjApplied: return 4;
    case kMicVjInviteAnswer: return 9;
    default: return 0;
  }
}

bool COnMic::post(uint32_t msg, const void* bytes) {
  const int32_t size = micBlockSize(msg);
  void* block = nullptr;
  if (size > 0) {
    // The manager leaves its scope before the message is posted, so the block pointer taken from
    // start() is relied on to outlive it.
    CParamManage params(size);
    if (!params.start()) {
      logError("no memory for mic message %u", msg);
      return false;
    }
    // With null bytes the block is still posted, but nothing is written into it here.
    if (bytes) params.write(bytes, 1, size);
    block = params.start();
  }
  return postReceiverMessage(&postContext().onMic, msg, block);
}

// Handles one posted message. Own requests are sent at once, and a non-zero result is reported to
// the client as a refusal; success is not reported here but when the server's notice arrives as a
// message of its own. The return value says whether the message is known (0) or not (-1), not
// whether the request went out.
int32_t COnMic::onMsg(uint32_t msg, void* block) {
  // Every block has the fixed size of its message; the cursor stays inside it.
  CStepParams in(block, micBlockSize(msg));
  CMngData& data = ctx().data;
  RequestBase& request = ctx().request;
  Net::INetListener* l = netListener();
  switch (msg) {
    case kMicWait: {
      // The values are read into locals first because the cursor moves with each read, and C++
      // does not fix the order in which call arguments are evaluated.
      const int16_t song = in.readInt16();
      const int16_t value = in.readInt16();
      const int32_t selector = in.readInt32();
      // Selectors 1 and 2 keep their value and any other becomes 3.
      const char mode = selector == 1 ? 1 : selector == 2 ? 2 : 3;
      if (request.RoomWaitMic(song, value, mode) != 0 && l) l->onGetMicOrder(1, textOf(ctx(), 44));
      return 0;
    }
    case kMicWaitPk: {
      const int32_t idx = in.readInt32();
      const int16_t song = in.readInt16();
      const int16_t value = in.readInt16();
      if (request.RoomWaitMicPK(idx, song, value) != 0 && l) l->onGetMicOrder(1, textOf(ctx(), 44));
      return 0;
    }
    case kMicAdded: onMicEntryAdded(in, false); return 0;
    case kMicAddedPk: onMicEntryAdded(in, true); return 0;
    case kMicCancelOwn: cancelOwnWait(); return 0;
    case kMicCancelled:
    case kMicCancelledPk: onMicEntryCancelled(in); return 0;
    case kMicMove: moveWaitMic(in); return 0;
    case kMicMovedUp: onMicEntryMoved(in, true); return 0;
    case kMicMovedDown: onMicEntryMoved(in, false); return 0;
    case kMicGiveOff: giveOffMic(in); return 0;
    case kMicGivenOff: onGiveOffMicResult(in); return 0;
    case kMicVjOn:
      if (request.RoomOnvjMic() != 0 && l) l->onGetVjMic(1, textOf(ctx(), 58), 0, std::string());
      return 0;
    case kMicVjTaken: onVjMicTaken(in); return 0;
    case kMicVjOff:
      if (request.RoomOffvjMic() != 0 && l) l->onGiveupVjMic(1, textOf(ctx(), 61), ownIdx(ctx()));
      return 0;
    case kMicVjReleased: onVjMicReleased(in); return 0;
    case kMicVjGiveOff: giveOffVjMic(); return 0;
    case kMicVjInvite: inviteVjMic(in); return 0;
    case kMicVjInviteAnswer: onVjInviteAnswer(in); return 0;
    case kMicVjApplied: onVjApplied(in); return 0;
    case kMicVjAnswer: answerVjMic(in); return 0;
    case kMicPrepare: onSingerPrepare(in); return 0;
    case kMicReady:
      logInfo("send mic is ready ok.");
      if (request.RoomOnMicReadyOK() != 0 && l) l->onGetMic(1, textOf(ctx(), 52));
      return 0;
    case kMicSing: onSingerSing(in); return 0;
    default: (void)data; return -1;
  }
}

void COnMic::onMicEntryAdded(CStepParams& in, bool pk) {
  // A failed addition is dropped without a report.
  if (in.readInt32() != 0) return;
  const _tMicWaitEntry entry = readEntry(in);
  // Remembers the queue type, because cancelOwnWait and moveWaitMic must later address the normal
  // or the PK queue accordingly.
  m_queueKind = pk ? 2 : 1;
  int32_t afterIdx = 0;
  ctx().data.appendMicEntry(&afterIdx, entry);
  // The store knows waiting players only. When it names no predecessor, the row goes behind the
  // singer: with singer 7 and player 12 as the first to wait, the call is (7, 12). With nobody
  // singing it stays 0.
  if (afterIdx == 0 && singerIdx() != 0) afterIdx = singerIdx();
  const Net::_tNetMicOrderItem item = makeMicOrderItem(ctx(), entry);
  Net::INetListener* l = netListener();
  if (l) l->insertRoomMicOrderListItem(afterIdx, item);
  logInfo("add mic %d back %d for list", item.idx, afterIdx);
  // The row is shown for every player, the success text only for the own one. This is the positive
  // answer to kMicWait and kMicWaitPk.
  if (entry.idx == ownIdx(ctx()) && l) l->onGetMicOrder(0, textOf(ctx(), 47));
}

// Chooses the cancel request by m_queueKind; with kind 0 nothing is sent or reported. A player who
// is already singing has left the waiting queue, so his request counts as refused without being
// sent. Success is reported by onMicEntryCancelled.
void COnMic::cancelOwnWait() {
  Net::INetListener* l = netListener();
  const int32_t own = ownIdx(ctx());
  if (m_queueKind == 1 || m_queueKind == 2) {
    bool refused;
    if (m_queueKind == 1 && own == singerIdx())
      refused = true;
    else if (m_queueKind == 1)
      refused = ctx().request.RoomCancleWaitMic(own) != 0;
    else if (own == singerIdx())
      refused = true;
    else
      refused = ctx().request.RoomCancleWaitMicPK(own) != 0;
    if (refused && l) l->onGiveupMicOrder(1, textOf(ctx(), 48));
  }
}

void COnMic::onMicEntryCancelled(CStepParams& in) {
  const int32_t code = in.readInt32();
  const int32_t requester = in.readInt32();
  const int32_t removed = in.readInt32();
  Net::INetListener* l = netListener();
  if (code != 0) {
    const std::string text = failureText(ctx(), code, 49);
    if (!l) return;
    // The same notice covers leaving and being removed: equal idx values mean that the player gave
    // up his own place, different ones that the requester took another player out.
    if (requester == removed)
      l->onGiveupMicOrder(1, text);
    else
      l->onKickMicOrder(1, text, removed);
    return;
  }
  m_queueKind = 0;
  // The client's row is deleted only if the store had the entry, so a notice for an unknown player
  // leaves the list unchanged.
  if (ctx().data.removeMicEntry(removed)) {
    if (l) l->deleteRoomMicOrderListItem(removed);
    logInfo("del mic %d for leave list", removed);
  }
  // Everybody's list is updated above, but the success text is meant for the player who made the
  // request.
  if (requester != ownIdx(ctx()) || !l) return;
  if (requester == removed)
    l->onGiveupMicOrder(0, textOf(ctx(), 50));
  else
    l->onKickMicOrder(0, textOf(ctx(), 50), removed);
}

// Directions are 0 up, 1 up to the end, 2 down and 3 down to the end; other values are ignored
// without a report. A queued request is remembered in m_pendingMic so that applyMove can tell the
// own move from one made by somebody else.
void COnMic::moveWaitMic(CStepParams& in) {
  const int32_t idx = in.readInt32();
  const int32_t direction = in.readInt32();
  Net::INetListener* l = netListener();
  if (idx <= 0) {
    logError("change mic witch one error idx");
    if (l) l->onChangeMicOrder(1, textOf(ctx(), 71), 0, 1);
    return;
  }
  const char pk = m_queueKind == 2 ? 1 : 0;
  RequestBase& request = ctx().request;
  int sent;
  switch (direction) {
    case 0: sent = request.RoomUpWaitMic(pk, idx, 0); break;
    case 1: sent = request.RoomUpWaitMic(pk, idx, 1); break;
    case 2: sent = request.RoomDownWaitMic(pk, idx, 0); break;
    case 3: sent = request.RoomDownWaitMic(pk, idx, 1); break;
    default: return;
  }
  if (sent == 0)
    m_pendingMic.push_back(idx);
  else if (l)
    l->onChangeMicOrder(1, textOf(ctx(), 70), 0, direction);
}

void COnMic::onMicEntryMoved(CStepParams& in, bool up) {
  const int32_t code = in.readInt32();
  if (code != 0) {
    if (Net::INetListener* l = netListener()) l->onChangeMicOrder(1, textOf(ctx(), code == 10001 ? 10001 : 73), 0, 0);
    return;
  }
  // This value is not used, but it must be read to bring the cursor to the idx.
  in.readInt32();
  const int32_t idx = in.readInt32();
  const bool toEnd = in.readByte() != 0;
  // Rebuilds the direction code of moveWaitMic from the message type and the to-end byte: a down
  // notice with byte 1 gives 3, an up notice with byte 0 gives 0.
  applyMove(idx, up ? (toEnd ? 1 : 0) : (toEnd ? 3 : 2));
}

// Carries out a confirmed move in the store and then in the client's list. The success report
// depends on a pending own request; the move itself is applied whoever asked for it.
void COnMic::applyMove(int32_t idx, int32_t direction) {
  Net::INetListener* l = netListener();
  if (takePending(m_pendingMic, idx) && l) l->onChangeMicOrder(0, textOf(ctx(), 74), idx, 0);
  _tMicWaitEntry moved;
  int32_t afterIdx = 0;
  // If the store cannot move the entry, the client's list stays as it is.
  if (!ctx().data.moveMicEntry(moved, &afterIdx, idx, direction)) return;
  logInfo("del mic player:%d, add mic player:%d back %d", idx, moved.idx, afterIdx);
  // Zero means that the entry now heads the queue, so its row belongs behind the singer, or at 0
  // when nobody sings.
  if (afterIdx == 0) {
    afterIdx = singerIdx();
    logInfo("back idx = %d", afterIdx);
  }
  if (!l) return;
  // The list has no move call, so the row is deleted and inserted again. The delete comes first
  // because both rows carry the same idx.
  l->deleteRoomMicOrderListItem(idx);
  l->insertRoomMicOrderListItem(afterIdx, makeMicOrderItem(ctx(), moved));
}

// The current singer is taken off the microphone, while a waiting player is taken out of the
// queue. Only the first case is remembered, because its answer carries no requester; the cancel
// notice for a waiting player does.
void COnMic::giveOffMic(CStepParams& in) {
  const int32_t idx = in.readInt32();
  RequestBase& request = ctx().request;
  bool refused;
  if (idx == singerIdx()) {
    refused = request.RoomGiveOffMic(idx) != 0;
    if (!refused) m_pendingMic.push_back(idx);
  } else {
    refused = request.RoomCancleWaitMic(idx) != 0;
  }
  if (refused) {
    if (Net::INetListener* l = netListener()) l->onKickMicOrder(1, textOf(ctx(), 55), idx);
  }
}

void COnMic::onGiveOffMicResult(CStepParams& in) {
  const int32_t code = in.readInt32();
  const int32_t idx = in.readInt32();
  Net::INetListener* l = netListener();
  if (code != 0) {
    if (l) l->onKickMicOrder(1, textOf(ctx(), 56), 0);
    return;
  }
  // The notice also arrives when somebody else removed the singer; without a pending request there
  // is nothing to confirm.
  if (!takePending(m_pendingMic, idx)) return;
  // Set before textOf runs, so that the texts object already knows the player when it is asked for
  // text 57.
  ctx().texts.bIdx = idx;
  if (l) l->onKickMicOrder(0, textOf(ctx(), 57), idx);
}

void COnMic::giveOffVjMic() {
  Net::INetListener* l = netListener();
  // With nobody on the VJ microphone no request is sent, and the client gets a text of its own for
  // this case.
  if (m_vjIdx == 0) {
    if (l) l->onKickVjMic(1, textOf(ctx(), 68), 0);
    return;
  }
  if (ctx().request.RoomGiveOffvjMic(m_vjIdx) == 0)
    m_pendingVjReleases.push_back(m_vjIdx);
  else if (l)
    l->onKickVjMic(1, textOf(ctx(), 67), m_vjIdx);
}

void COnMic::inviteVjMic(CStepParams& in) {
  const int32_t idx = in.readInt32();
  if (ctx().request.RoomGivOnevjMic(idx) == 0) {
    // A successful invitation is confirmed only when the invited player takes the microphone, in
    // onVjMicTaken.
    m_pendingVjInvites.push_back(idx);
    return;
  }
  if (Net::INetListener* l = netListener())
    l->onFeedbackInviteToVJMic(1, textOf(ctx(), 65), m_vjIdx, nickOf(ctx(), m_vjIdx), 1);
}

void COnMic::onVjMicTaken(CStepParams& in) {
  const int32_t code = in.readInt32();
  const int32_t idx = in.readInt32();
  Net::INetListener* l = netListener();
  if (code != 0) {
    if (l) l->onGetVjMic(1, textOf(ctx(), code == 10001 ? 10001 : 59), 0, std::string());
    return;
  }
  // The new holder is stored before any report, so client code that asks for vjIdx() during a call
  // already sees him.
  m_vjIdx = idx;
  ctx().texts.oIdx = idx;
  if (l) l->onGetVjMic(0, textOf(ctx(), 60), idx, nickOf(ctx(), idx));
  logInfo("user:%d on vj mic.", idx);
  // Two reports can follow one notice: the taking itself, and the acceptance of an invitation sent
  // from here.
  if (takePending(m_pendingVjInvites, idx)) {
    ctx().texts.bIdx = idx;
    if (l) l->onFeedbackInviteToVJMic(0, textOf(ctx(), 64), idx, std::string(), 0);
  }
  // The other invitations are dropped as well. If one of those players takes the microphone later,
  // it is not reported as an accepted invitation.
  m_pendingVjInvites.clear();
  if (idx == ownIdx(ctx())) ctx().timers.shortenLoadCountdown();
}

void COnMic::onVjMicReleased(CStepParams& in) {
  const int32_t code = in.readInt32();
  const int32_t idx = in.readInt32();
  Net::INetListener* l = netListener();
  if (code != 0) {
    if (l) l->onGiveupVjMic(1, textOf(ctx(), code == 10001 ? 10001 : 62), 0);
    return;
  }
  // The client is told the holder known here, not the idx of the message. That is why m_vjIdx is
  // set to 0 only after the last report; clearing it earlier would report player 0.
  if (l) l->onGiveupVjMic(0, textOf(ctx(), 63), m_vjIdx);
  logInfo("user:%d over vj mic.", m_vjIdx);
  if (takePending(m_pendingVjReleases, idx)) {
    ctx().texts.bIdx = idx;
    if (l) l->onKickVjMic(0, textOf(ctx(), 69), m_vjIdx);
  }
  m_vjIdx = 0;
  m_pendingVjReleases.clear();
}

void COnMic::onVjInviteAnswer(CStepParams& in) {
  in.readInt32();
  const int32_t idx = in.readInt32();
  // Only a refusal (1) is reported here. An acceptance becomes visible through onVjMicTaken.
  if (in.readByte() != 1) return;
  if (Net::INetListener* l = netListener())
    l->onFeedbackInviteToVJMic(1, textOf(ctx(), 66), idx, nickOf(ctx(), idx), 1);
}

void COnMic::onVjApplied(CStepParams& in) {
  const int32_t idx = in.readInt32();
  if (Net::INetListener* l = netListener()) l->onRespondInviteToVJMic(0, std::string(), idx, nickOf(ctx(), idx));
}

// Answer 0 accepts and requests the microphone just as kMicVjOn does, with the same refusal text.
// Answer 1 is passed on through ApplyGetVJmic and its result is not reported. Other answers do
// nothing.
void COnMic::answerVjMic(CStepParams& in) {
  const int32_t idx = in.readInt32();
  const int32_t answer = in.readInt32();
  if (answer == 0) {
    if (ctx().request.RoomOnvjMic() != 0) {
      if (Net::INetListener* l = netListener()) l->onGetVjMic(1, textOf(ctx(), 58), 0, std::string());
    }
  } else if (answer == 1) {
    ctx().request.ApplyGetVJmic(idx, 1);
  }
}

void COnMic::onSingerPrepare(CStepParams& in) {
  if (in.readInt32() != 0) return;
  const _tMicWaitEntry entry = readEntry(in);
  Slot slot;
  slot.state = 1;
  slot.item = makeMicOrderItem(ctx(), entry);
  m_singers.push_back(slot);
  // The player moves from the queue to the microphone, so his stored entry goes; a later
  // loadMicList would otherwise list him twice.
  ctx().data.removeMicEntry(entry.idx);
  // Slot 0 is what the client shows now, so it is told at once only if this news is directly next.
  // From [idle] the list becomes [idle, prepare] and the client is called. If the client has not
  // advanced by then, [idle, prepare, sing] keeps the third slot quiet until advanceSinger hands
  // it out.
  if (m_singers.size() > 2) return;
  if (Net::INetListener* l = netListener()) l->prepareGetMic();
  logInfo("%d on ready mic", entry.idx);
}

void COnMic::onSingerSing(CStepParams& in) {
  const int32_t code = in.readInt32();
  const int32_t idx = in.readInt32();
  Net::INetListener* l = netListener();
  if (code != 0) {
    if (l) l->onGetMic(1, textOf(ctx(), 53));
    return;
  }
  Slot slot;
  slot.state = 3;
  // The message carries only an idx, so the song and the nicks are taken over from the newest
  // slot, normally the one added by onSingerPrepare. It must be read before the push, which makes
  // the new slot the last one.
  slot.item = m_singers.empty() ? Net::_tNetMicOrderItem() : m_singers.back().item;
  m_singers.push_back(slot);
  if (m_singers.size() > 2) return;
  if (l) l->onGetMic(0, textOf(ctx(), 54));
  logInfo("%d on get mic 1", idx);
}

// Appends a slot that keeps state 999 and an empty order item, so the singer now lives in
// finishedSinger and no longer in singerItem(). A non-null block must have at least 28 bytes; with
// null the result block stays zeroed.
void COnMic::onLeaveMicDone(const void* block, int32_t idx, int32_t value1, int32_t value2) {
  Slot slot;
  slot.finishedSinger = idx;
  slot.result1 = value1;
  slot.result2 = value2;
  if (block) std::memcpy(slot.resultBlock, block, sizeof slot.resultBlock);
  m_singers.push_back(slot);
}

// Steps the client through the backlog. From [idle, prepare, sing] the idle slot is dropped,
// `info` describes prepare, and `next` receives sing with the result true. The following call
// drops prepare, describes sing and returns false. A single slot is never dropped, so repeated
// calls describe the same state.
bool COnMic::advanceSinger(Net::_tNetSingerMicInfo& info, _tSingerSlot& next) {
  if (m_singers.empty()) m_singers.push_back(Slot());
  if (m_singers.size() > 1) m_singers.erase(m_singers.begin());
  const Slot& first = m_singers.front();
  info = Net::_tNetSingerMicInfo();
  if (first.state == 1 || first.state == 3) {
    // The client's states differ from the slot's: prepare stays 1, but sing changes from 3 to 2.
    // For an idle or finished slot `info` keeps its defaults.
    info.state = first.state == 1 ? 1 : 2;
    info.order = first.item;
    PlayerRecord record;
    CMngData& data = ctx().data;
    data.getPlayerRecord(static_cast<uint32_t>(first.item.idx), record);
    data.makePlayerInfo(info.player, record);
  }
  if (m_singers.size() < 2) return false;
  next = m_singers[1];
  return true;
}

}  // namespace ac
