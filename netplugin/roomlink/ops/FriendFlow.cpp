// The friend and black lists of the lobby.
#include <cstring>
#include <vector>

#include "RequestBase.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingList.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/ops/Response.h"
#include "roomlink/ops/StepKit.h"

namespace ac {

namespace {

using kit::Block;
using kit::step;

constexpr size_t kMaxListFetch = 100;

// A tolerant step clears what an earlier list left; a time-out also restarts the time-out.
void clearEarlierCode(CThingBase& me) {
  if (me.resultPtr()->code == 9999) me.restartTimeout();
  me.setResult(0);
}

// 0 no change, 1 came online, 2 went offline.
uint32_t changeOf(uint32_t stored, uint32_t now) {
  if (stored != 0 && now == 0) return 2;
  if (stored == 0 && now != 0) return 1;
  return 0;
}

void storeRelationList(CThingBase& me, CStepParams* in, uint32_t listKind, std::vector<int32_t>& pending) {
  const int32_t code = in->readInt32();
  if (code != 0) {
    me.setResult(code);
    return;
  }
  int32_t count = 0;
  const uint8_t* entries = in->readArray(count, static_cast<int32_t>(sizeof(RelationEntry)));
  CMngData& data = CMngData::instance();
  pending.clear();
  for (int32_t i = 0; entries && i < count; ++i) {
    RelationEntry entry;
    std::memcpy(&entry, entries + static_cast<size_t>(i) * sizeof entry, sizeof entry);
    pending.push_back(entry.idx);
    PlayerRecord record;
    data.getPlayerRecord(static_cast<uint32_t>(entry.idx), record);
    record.user.idx = entry.idx;
    record.listKind = listKind;
    record.onlineChange = changeOf(record.lobbyId, static_cast<uint32_t>(entry.lobbyId));
    record.lobbyId = static_cast<uint32_t>(entry.lobbyId);
    record.roomId = static_cast<uint32_t>(entry.roomId);
    record.locationMark = 2;
    data.setPlayerInfo(record);
  }
}

void fetchList(CThingBase& me, std::vector<int32_t>& pending, int32_t stepId) {
  if (me.resultPtr()->code != 0) return;
  if (pending.size() > kMaxListFetch) {
    logError("a list of %u players is not fetched", static_cast<unsigned>(pending.size()));
    me.setResult(-1);
    return;
  }
  Block list(8 + static_cast<int32_t>(pending.size()) * 4);
  list.int32(stepId);
  CDataThings::appendIdList(list.params, pending.data(), static_cast<int32_t>(pending.size()));
  pending.clear();
  me.popStep();
  me.pushRunStep(step(&CDataThings::checkUserList), &list.params);
}

void postRelationList(int flag, int code, const RelationList* list, int32_t waitId, StepFn fn) {
  CReplyRecord record;
  if (flag != 0) {
    record.putInt32(code);
  } else {
    record.putInt32(0);
    const int32_t n = list && list->entries && list->count > 0 ? list->count : 0;
    record.putArray(n, n ? list->entries : nullptr, static_cast<int32_t>(sizeof(RelationEntry)));
  }
  CThingQueue::instance().postNetResult(record.data(), record.size(), waitId, fn);
}

}  // namespace

void CMngRequest::getFriendList(CStepParams*) {
  clearEarlierCode(*this);
  if (GetRequestInstance().GetFriendListWithoutUserInfo() != 0) setResult(-1);
}

void CMngRequest::getBlackList(CStepParams*) {
  clearEarlierCode(*this);
  if (GetRequestInstance().GetBlackListWithoutUserInfo() != 0) setResult(-1);
}

void CNetThings::friendListResult(CStepParams*) {
  storeRelationList(*this, resultData(), 1, CMngData::instance().pendingFriends());
}

void CNetThings::blackListResult(CStepParams*) {
  storeRelationList(*this, resultData(), 2, CMngData::instance().pendingBlacks());
}

void CDataThings::fetchFriendList(CStepParams*) {
  fetchList(*this, CMngData::instance().pendingFriends(), kReportFriendItem);
}

void CDataThings::fetchBlackList(CStepParams*) {
  fetchList(*this, CMngData::instance().pendingBlacks(), kReportBlackItem);
}

namespace {

// A friend's place changed: the state step, then the report.
void submitPlayerState(int flag, int32_t idx, int32_t lobbyId, int32_t roomId) {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) return;
  Block state(16);
  state.int32(flag);
  state.int32(idx);
  state.int32(lobbyId);
  state.int32(roomId);
  Block who(4);
  who.int32(idx);
  thing->pushRunStep(&who.params, step(&CMngNetListener::reportPlayerChanged));
  thing->pushRunStep(&state.params, step(&CNetThings::playerStateResult));
  CThingsAdd::submit(thing);
}

}  // namespace

void CNetThings::playerStateResult(CStepParams* own) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  const int32_t idx = in->readInt32();
  const int32_t lobbyId = in->readInt32();
  const int32_t roomId = in->readInt32();
  if (currentKind() == Resumed && own && own->remaining() >= 4 && own->readInt32() != idx) {
    waitAgain();
    return;
  }
  if (code != 0) {
    setResult(code);
    return;
  }
  CMngData& data = CMngData::instance();
  PlayerRecord record;
  data.getPlayerRecord(static_cast<uint32_t>(idx), record);
  data.updatePlayerState(record, static_cast<uint32_t>(idx), static_cast<uint32_t>(lobbyId),
                         static_cast<uint32_t>(roomId));
}

// 81, 82, 111, 112
void CResponse::RecvFriendLogin(int flag, const RelationRecord* who) {
  if (who) submitPlayerState(flag, who->idx, who->lobbyId, 0);
}
void CResponse::RecvFriendLogout(int flag, const RelationRecord* who) {
  if (who) submitPlayerState(flag, who->idx, 0, 0);
}
void CResponse::RecvUserInfoNotify(int flag, const RelationStateRecord* who) {
  if (who) submitPlayerState(flag, who->idx, who->lobbyId, who->value);
}
void CResponse::RecvUserStateNotify(int flag, const RelationStateRecord* who) {
  if (who) submitPlayerState(flag, who->idx, who->lobbyId, 0);
}

// 84
void CResponse::RecvFriendList(int flag, int code, const RelationList* list) {
  postRelationList(flag, code, list, 18, step(&CNetThings::friendListResult));
}

// 85
void CResponse::RecvBlackList(int flag, int code, const RelationList* list) {
  postRelationList(flag, code, list, 19, step(&CNetThings::blackListResult));
}

}  // namespace ac
