// The microphone operations and notices: the requests handed to the microphone
// queue's receiver, the room score and the end of a song, the microphone state.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "net/INetListener.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/Listener.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/frame/TimerMgr.h"
#include "roomlink/ops/LogicNet.h"
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/ops/Response.h"
#include "roomlink/room/OnMic.h"
#include "roomlink/steps/StepKit.h"
#include "roomlink/steps/ThingList.h"
#include "wire/RequestBase.h"

namespace ac {

namespace {

using kit::Block;
using kit::step;

// "等待下麦" (GBK)
const char kLeaveMicThing[] = "\xb5\xc8\xb4\xfd\xcf\xc2\xc2\xf3";
constexpr int32_t kLeaveMicTicks = 60;
constexpr int32_t kScoreBytes = 28;

// The data of the thing that waits for the end of a song.
struct SongEndData {
  int32_t singer;
  // Stays 0 when the song had no partner; reportMicOver then skips the second give-up.
  int32_t partner;
  uint8_t score[kScoreBytes];
  // This and silver stay 0 until singRewardResult fills them from the reward, so a report without
  // a reward carries 0 for both.
  int32_t experience;
  int32_t silver;
};
// The struct is copied byte for byte to and from the thing's data, so its layout must have no
// gaps: 4 + 4 + 28 + 4 + 4 = 44.
static_assert(sizeof(SongEndData) == 44, "thing data");

// Returns null after logging when no thing can be made; the callers then just return, so the
// operation or notice is dropped.
CThingsAdd* newThing(int32_t dataLength = 0, const void* data = nullptr) {
  CThingsAdd* thing = CThingsAdd::create(dataLength, data);
  if (!thing) logError("no memory for a thing");
  return thing;
}

// A null block stands for a message without a body, as the cancel and the VJ on and off requests
// use it.
void post(uint32_t msg, const Block* block) { COnMic::post(msg, block ? block->params.start() : nullptr); }

// A code word and a record, as the receiver's blocks carry them.
template <class T>
void postCoded(uint32_t msg, int flag, const T* record) {
  // The message decides the block size, and the first word tells the outcome: a flag other than 0
  // goes out as it is, while flag 0 without a record becomes -1. The record follows only after a
  // 0, so flag 5 with a record writes just the word 5.
  Block block(micBlockSize(msg));
  block.int32(flag != 0 ? flag : (record ? 0 : -1));
  if (flag == 0 && record) block.bytes(record, static_cast<int32_t>(sizeof *record));
  post(msg, &block);
}

// Unlike in postCoded, the second value is written whatever the flag is, so the receiver has the
// idx for a refused request too.
void postCodedIdx(uint32_t msg, int flag, int idx) {
  Block block(8);
  block.int32(flag);
  block.int32(idx);
  post(msg, &block);
}

std::string textOf(CNetContext& ctx, const ThingResult* result, int32_t code) {
  return ctx.texts.getText(result->name, code);
}

}  // namespace

// ---- operations

// 19: pk (its low byte) chooses the PK queue.
void CLogicNet::waitMic(int pk, int pkValue, int a, int b, int mode) {
  // Both forms fill 8 bytes in different orders: pkValue, a, b for PK and a, b, mode otherwise.
  // The argument that the chosen form lacks is dropped, and a and b keep their low 16 bits. A pk
  // of 0x100 has a low byte of 0 and takes the plain queue.
  Block block(8);
  if ((pk & 0xff) != 0) {
    block.int32(pkValue);
    block.int16(static_cast<int16_t>(a));
    block.int16(static_cast<int16_t>(b));
    post(kMicWaitPk, &block);
    return;
  }
  block.int16(static_cast<int16_t>(a));
  block.int16(static_cast<int16_t>(b));
  block.int32(mode);
  post(kMicWait, &block);
}

// 20, 24, 26, 27, 28
void CLogicNet::cancelWaitMic() { post(kMicCancelOwn, nullptr); }
void CLogicNet::onMicReadyOK() { post(kMicReady, nullptr); }
void CLogicNet::onVjMic() { post(kMicVjOn, nullptr); }
void CLogicNet::offVjMic() { post(kMicVjOff, nullptr); }
void CLogicNet::giveOffVjMic() { post(kMicVjGiveOff, nullptr); }

// 21
void CLogicNet::moveWaitMic(int idx, int direction) {
  Block block(8);
  block.int32(idx);
  block.int32(direction);
  post(kMicMove, &block);
}

// 23, 29
void CLogicNet::giveOffMic(int idx) {
  Block block(4);
  block.int32(idx);
  post(kMicGiveOff, &block);
}

void CLogicNet::giveVjMic(int idx) {
  Block block(4);
  block.int32(idx);
  post(kMicVjInvite, &block);
}

// 52
void CLogicNet::requestVjMic(int idx, int value) {
  Block block(8);
  block.int32(idx);
  block.int32(value);
  post(kMicVjAnswer, &block);
}

// 25: the 28-byte score, sent unchanged.
void CLogicNet::roomScore(const Net::_tNetSingScore* score) {
  CThingsAdd* thing = newThing();
  if (!thing) return;
  Block block(kScoreBytes);
  if (score) block.bytes(score->values, kScoreBytes);
  thing->pushRunStep(&block.params, step(&CMngRequest::roomScore));
  CThingsAdd::submit(thing);
}

// 55
void CLogicNet::checkMicUserInfo() {
  CThingsAdd* thing = newThing();
  if (!thing) return;
  thing->pushRunStep(nullptr, step(&CUIThings::startMicUserCheck));
  CThingsAdd::submit(thing);
}

// ---- steps

void CUIThings::startMicUserCheck(CStepParams*) {
  CThingsAdd* thing = newThing(static_cast<int32_t>(sizeof(FetchProgress)));
  if (!thing) return;
  // The step pushed last runs first, so this report waits at the bottom until the fetch pushed
  // below has dealt with the first waiting player.
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportMicState));
  const std::vector<_tMicWaitEntry> queue = ctx().data.micQueue();
  // Only the head of the queue is fetched; with an empty queue the thing holds the report alone.
  if (!queue.empty()) {
    logInfo("start check on mic user info.");
    Block who(4);
    who.int32(queue.front().idx);
    thing->pushRunStep(&who.params, step(&CDataThings::fetchPlayerInfo));
  }
  CThingsAdd::submit(thing);
}

void CMngRequest::roomScore(CStepParams* in) {
  // A result code other than 0, or a step without parameters, ends the step with nothing sent.
  if (resultPtr()->code != 0 || !in) return;
  uint8_t score[kScoreBytes] = {};
  in->readBytes(score, kScoreBytes);
  if (!ctx().link.roomEntered) setResult(-1);
  ctx().request.RoomScore(reinterpret_cast<const char*>(score), kScoreBytes);
}

void CNetThings::singRewardResult(CStepParams*) {
  uint8_t* own = ownData(static_cast<int32_t>(sizeof(SongEndData)));
  if (!own) return;
  // The thing's data is plain bytes, so the step works on a typed copy. That copy is written back
  // below, because reportMicOver runs later in the same thing and takes both amounts from there.
  SongEndData song;
  std::memcpy(&song, own, sizeof song);
  CStepParams* in = resultData();
  // The reads follow the order in which RecvSingReward puts the values: experience, then silver.
  const int32_t experience = in->readInt32();
  const int32_t silver = in->readInt32();
  ctx().onMic.onLeaveMicDone(song.score, song.singer, experience, silver);
  song.experience = experience;
  song.silver = silver;
  std::memcpy(own, &song, sizeof song);
  CMngData& data = ctx().data;
  const int32_t ownIdx = static_cast<int32_t>(data.ownIdx());
  // The own idx is tested for 0 first: a song without a partner holds partner 0, which an unset
  // own idx would match.
  if (ownIdx == 0 || (song.singer != ownIdx && song.partner != ownIdx)) return;
  PlayerRecord record;
  if (!data.getPlayerInfo(record, data.ownIdx())) return;
  // The reward is a change added to the held totals, whereas levelExpNotice and coinChangeNotice
  // replace them. A negative change works through unsigned wrap-around: 100 plus -30 as uint32_t
  // gives 70.
  record.ownTail[3] += static_cast<uint32_t>(experience);
  record.ownTail[2] += static_cast<uint32_t>(silver);
  data.setPlayerInfo(record);
}

void CMngNetListener::reportMicOver(CStepParams*) {
  // Starting from zeros keeps every figure defined when the thing has no data to copy.
  SongEndData song{};
  if (const uint8_t* own = ownData(static_cast<int32_t>(sizeof(SongEndData)))) std::memcpy(&song, own, sizeof song);
  Net::_tNetSingScore score;
  std::memcpy(score.values, song.score, kScoreBytes);
  Net::INetListener* l = netListener();
  // The slot count decides only about the singer's give-up call; the removal from the order list
  // below happens for any count.
  if (ctx().onMic.slotCount() <= 2) {
    if (l) l->giveupMic(song.singer, song.experience, song.silver, score);
    logInfo("player:%d,ep:%d,silver:%d", song.singer, song.experience, song.silver);
  }
  if (l) l->deleteRoomMicOrderListItem(song.singer);
  logInfo("del mic %d in over", song.singer);
  // The partner is reported with the same score block as the singer, but with 0 for both amounts.
  if (song.partner != 0) {
    if (l) {
      l->giveupMic(song.partner, 0, 0, score);
      l->deleteRoomMicOrderListItem(song.partner);
    }
    logInfo("del pk mic");
  }
  const int32_t ownIdx = static_cast<int32_t>(ctx().data.ownIdx());
  if (ownIdx != 0 && (song.singer == ownIdx || song.partner == ownIdx)) {
    // The step takes itself off before it pushes, because popStep removes the top step and would
    // otherwise take the new one.
    popStep();
    pushRunStep(step(&CMngNetListener::reportPlayerChanged), nullptr);
  }
}

void CMngNetListener::reportMicState(CStepParams*) {
  COnMic& mic = ctx().onMic;
  Net::_tNetSingerMicInfo info;
  _tSingerSlot next;
  // One call supplies both halves of the step: info for the state report, and next for the
  // follow-up call, which is used only when the return value is true.
  const bool more = mic.advanceSinger(info, next);
  Net::INetListener* l = netListener();
  if (l) l->onGetSingerMicState(info);
  // This check does not depend on a listener. The test for 0 keeps an entry without a player from
  // matching an own idx that is still 0.
  if (info.state == 2 && info.order.idx != 0 && static_cast<uint32_t>(info.order.idx) == ctx().data.ownIdx())
    ctx().timers.shortenLoadCountdown();
  if (!more || !l) return;
  if (next.state == 1) {
    l->prepareGetMic();
  } else if (next.state == 3) {
    l->onGetMic(0, textOf(ctx(), resultPtr(), 54));
    logInfo("%d on get mic 2", next.finishedSinger);
  } else {
    // Every state other than 1 and 3 ends here and is reported as the give-up of the finished
    // singer, with the amounts and score kept in the slot.
    Net::_tNetSingScore score;
    std::memcpy(score.values, next.resultBlock, kScoreBytes);
    l->giveupMic(next.finishedSinger, next.result1, next.result2, score);
  }
}

// ---- reply receiver

// 59: only a waiting song end takes the reward.
void CResponse::RecvSingReward(int expChange, int silverChange) {
  CReplyRecord record;
  record.putInt32(expChange);
  record.putInt32(silverChange);
  // 72 is the id named by the wait step in RecvRoomScore; the two must stay equal, or the reward
  // finds no song end.
  ctx().queue.postNetResult(record.data(), record.size(), 72, nullptr);
}

// 60: the end of a song waits at most 60 ticks for its reward.
void CResponse::RecvRoomScore(int idx, int zero, const char* scoreInfo, int len) {
  SongEndData song{};
  song.singer = idx;
  song.partner = zero;
  // A short score leaves the rest zero and a long one is cut: len 20 leaves the last 8 bytes at 0,
  // len 40 copies 28.
  if (scoreInfo && len > 0) std::memcpy(song.score, scoreInfo, static_cast<size_t>(std::min(len, kScoreBytes)));
  CThingsAdd* thing = newThing(static_cast<int32_t>(sizeof song), &song);
  if (!thing) return;
  // Pushed first and therefore run last: the wait for the reward lies above it, so the amounts can
  // be filled in before the end is reported.
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportMicOver));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::singRewardResult), 72);
  thing->setTimeout(kLeaveMicTicks, true, kLeaveMicThing);
  CThingsAdd::submit(thing);
}

// 61, 62
void CResponse::RecvGivOnevjMic(int idx, int value) {
  // The code word is a fixed 0, since this notice brings no flag of its own; only the low byte of
  // value is sent.
  Block block(micBlockSize(kMicVjInviteAnswer));
  block.int32(0);
  block.int32(idx);
  block.byte(static_cast<uint8_t>(value));
  post(kMicVjInviteAnswer, &block);
}

void CResponse::RecvApplyGetVJmic(int idx) {
  Block block(4);
  block.int32(idx);
  post(kMicVjApplied, &block);
}

// 121, 125, 122: the 24-byte entries as the store keeps them.
static_assert(sizeof(MicQueueRecord) == sizeof(_tMicWaitEntry), "queue entry layout");
// postCoded copies the entry as raw memory, which is why the two sizes are asserted equal above.
// The three notices differ only in the message they post.
void CResponse::RecvRoomWaitMic(int flag, const MicQueueRecord* entry) { postCoded(kMicAdded, flag, entry); }
void CResponse::RecvRoomWaitMicPK(int flag, const MicQueueRecord* entry) { postCoded(kMicAddedPk, flag, entry); }
void CResponse::RecvMicOrderChange(int flag, const MicQueueRecord* entry) { postCoded(kMicPrepare, flag, entry); }

// 123
void CResponse::RecvRoomOnMicReadyOK(int flag, int idx) { postCodedIdx(kMicSing, flag, idx); }

// 124, 126: the requester, then the removed player.
void CResponse::RecvRoomCancleWaitMic(int flag, int opIdx, int bopIdx) {
  Block block(12);
  block.int32(flag);
  block.int32(opIdx);
  block.int32(bopIdx);
  post(kMicCancelled, &block);
}

void CResponse::RecvRoomCancleWaitMicPK(int flag, int idx, int bopIdx) {
  Block block(12);
  block.int32(flag);
  block.int32(idx);
  block.int32(bopIdx);
  post(kMicCancelledPk, &block);
}

// 127, 128
namespace {
void postMove(uint32_t msg, int flag, const MicMoveRecord* move) {
  // The code word follows the same rule as in postCoded. The fields are written one by one, the
  // last as a single byte, so the record takes 9 bytes whatever padding the struct has.
  Block block(micBlockSize(msg));
  block.int32(flag != 0 || !move ? (flag != 0 ? flag : -1) : 0);
  if (flag == 0 && move) {
    block.int32(move->tag);
    block.int32(move->idx);
    block.byte(move->flag);
  }
  post(msg, &block);
}
}  // namespace

void CResponse::RecvRoomUpWaitMic(int flag, const MicMoveRecord* move) { postMove(kMicMovedUp, flag, move); }
void CResponse::RecvRoomDownWaitMic(int flag, const MicMoveRecord* move) { postMove(kMicMovedDown, flag, move); }

// 130, 131, 132
void CResponse::RecvRoomOnvjMic(int flag, int idx) { postCodedIdx(kMicVjTaken, flag, idx); }
void CResponse::RecvRoomOffvjMic(int flag, int idx) { postCodedIdx(kMicVjReleased, flag, idx); }
void CResponse::RecvRoomGiveOffMic(int flag, int idx) { postCodedIdx(kMicGivenOff, flag, idx); }

}  // namespace ac
