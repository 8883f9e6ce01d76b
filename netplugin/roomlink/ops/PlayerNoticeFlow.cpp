// The server's player updates: levels, experience, VIP state, coin balances, the
// user flag and the re-read of the own record.
#include <cstdint>

#include "roomlink/data/MngData.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/ops/Response.h"
#include "roomlink/steps/StepKit.h"
#include "roomlink/steps/ThingList.h"

namespace ac {

namespace {

using kit::Block;
using kit::step;

// A thing of the notice step with the record, then `report` with {idx} when given.
void submitNotice(const CReplyRecord& record, StepFn notice, StepFn report, const int32_t* idx) {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  Block block(record.size());
  block.bytes(record.data(), record.size());
  Block who(4);
  if (idx) who.int32(*idx);
  if (report) thing->pushRunStep(idx ? &who.params : nullptr, report);
  thing->pushRunStep(&block.params, notice);
  CThingsAdd::submit(thing);
}

// The step makes way for the changed-player report of `idx`.
void reportChanged(CThingBase& me, int32_t idx) {
  Block who(4);
  who.int32(idx);
  me.popStep();
  me.pushRunStep(step(&CMngNetListener::reportPlayerChanged), &who.params);
}

PlayerRecord ownRecord(CNetContext& ctx) {
  CMngData& data = ctx.data;
  PlayerRecord own;
  data.getPlayerRecord(data.ownIdx(), own);
  return own;
}

}  // namespace

// ---- processing steps

// {idx int32, level byte}: another player's held record takes the level.
void CNetThings::levelUpNotice(CStepParams* in) {
  const int32_t idx = in ? in->readInt32() : 0;
  const uint8_t level = in ? in->readByte() : 0;
  CMngData& data = ctx().data;
  PlayerRecord record;
  if (static_cast<uint32_t>(idx) != data.ownIdx() && data.getPlayerInfo(record, static_cast<uint32_t>(idx))) {
    record.user.byteB = level;
    data.setPlayerInfo(record);
  }
  reportChanged(*this, idx);
}

// {next-level experience int32, level int32}: the own record takes both; the
// experience is the own value 3.
void CNetThings::levelExpNotice(CStepParams* in) {
  const uint32_t experience = in ? in->readUInt32() : 0;
  const uint8_t level = static_cast<uint8_t>(in ? in->readInt32() : 0);
  PlayerRecord own = ownRecord(ctx());
  own.ownTail[3] = experience;
  own.user.byteB = level;
  ctx().data.setPlayerInfo(own);
}

// {idx int32, VIP level int32, VIP flag byte}: the VIP level and the flag byte after it.
void CNetThings::vipChangeNotice(CStepParams* in) {
  const int32_t idx = in ? in->readInt32() : 0;
  const int32_t vipLevel = in ? in->readInt32() : 0;
  const uint8_t isVip = in ? in->readByte() : 0;
  CMngData& data = ctx().data;
  PlayerRecord record;
  if (!data.getPlayerInfo(record, static_cast<uint32_t>(idx))) return;
  record.user.userValue = vipLevel;
  record.user.byteA = isVip;
  data.setPlayerInfo(record);
}

// {gold int32, silver int32}: the own coin values.
void CNetThings::coinChangeNotice(CStepParams* in) {
  const uint32_t gold = in ? in->readUInt32() : 0;
  const uint32_t silver = in ? in->readUInt32() : 0;
  PlayerRecord own = ownRecord(ctx());
  own.ownTail[1] = gold;
  own.ownTail[2] = silver;
  ctx().data.setPlayerInfo(own);
}

// {idx int32, flag int16}: for the own idx the user flag becomes 1 or 0.
void CNetThings::userFlagNotice(CStepParams* in) {
  const int32_t idx = in ? in->readInt32() : 0;
  const int16_t flag = in ? in->readInt16() : 0;
  CMngData& data = ctx().data;
  if (idx != 0 && static_cast<uint32_t>(idx) == data.ownIdx()) {
    PlayerRecord own = ownRecord(ctx());
    own.ownTail[0] = flag == 1 ? 1 : 0;
    data.setPlayerInfo(own);
  }
  reportChanged(*this, idx);
}

// ---- data step

// {idx int32} or the own player: GetUserInfo for him, then the wait for the record.
void CDataThings::refetchPlayerInfo(CStepParams* in) {
  const int32_t idx = in && in->remaining() >= 4 ? in->readInt32() : static_cast<int32_t>(ctx().data.ownIdx());
  Block who(4);
  who.int32(idx);
  Block list(8);
  list.int32(1);
  list.int32(idx);
  popStep();
  pushWaitStep(step(&CNetThings::onUserInfoReply), 15, &who.params, false);
  pushRunStep(step(&CMngRequest::getUserInfo), &list.params);
}

// ---- reply receivers

// 158
void CResponse::RecvLevelUp(int idx, int level) {
  CReplyRecord record;
  record.putInt32(idx);
  record.putByte(static_cast<uint8_t>(level));
  submitNotice(record, step(&CNetThings::levelUpNotice), nullptr, nullptr);
}

// 159: (next-level experience, level) in call order.
void CResponse::RecvLevelExp(int nexp, int level) {
  CReplyRecord record;
  record.putInt32(nexp);
  record.putInt32(level);
  submitNotice(record, step(&CNetThings::levelExpNotice), step(&CMngNetListener::reportPlayerChanged), nullptr);
}

// 160
void CResponse::RecvVipChange(int idx, int vipLevel, int isVip) {
  CReplyRecord record;
  record.putInt32(idx);
  record.putInt32(vipLevel);
  record.putByte(static_cast<uint8_t>(isVip));
  const int32_t who = idx;
  submitNotice(record, step(&CNetThings::vipChangeNotice), step(&CMngNetListener::reportPlayerChanged), &who);
}

// 161: (gold, silver) in call order.
void CResponse::RecvCoinChange(int gold, int silver) {
  CReplyRecord record;
  record.putInt32(gold);
  record.putInt32(silver);
  submitNotice(record, step(&CNetThings::coinChangeNotice), step(&CMngNetListener::reportCoins), nullptr);
}

// 162: the own record and its part information read again, then reported.
void CResponse::RecvUpdataMyInfo() {
  logInfo("RecvUpdataMyInfo");
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportCoins));
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportPlayerChanged));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::partInfoResult), 16);
  thing->pushRunStep(nullptr, step(&CMngRequest::getPartInfo));
  thing->pushRunStep(nullptr, step(&CDataThings::refetchPlayerInfo));
  CThingsAdd::submit(thing);
}

// 175
void CResponse::RecvUserFlagNotify(int idx, int state) {
  CReplyRecord record;
  record.putInt32(idx);
  record.putInt16(static_cast<int16_t>(state));
  submitNotice(record, step(&CNetThings::userFlagNotice), nullptr, nullptr);
}

}  // namespace ac
