// The friend and black lists of the lobby.
#include <cstring>
#include <vector>

#include "net/INetListener.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/Listener.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/ops/Response.h"
#include "roomlink/steps/StepKit.h"
#include "roomlink/steps/ThingList.h"
#include "wire/RequestBase.h"

namespace ac {

namespace {

using kit::Block;
using kit::step;

// The limit itself still passes: 100 pending players are fetched, 101 are refused as a whole list.
constexpr size_t kMaxListFetch = 100;

// A tolerant step clears what an earlier list left; a time-out also restarts the time-out.
void clearEarlierCode(CThingBase& me) {
  // The code has to be tested before the next line clears it, or a time-out could no longer be
  // told from other failures.
  if (me.resultPtr()->code == 9999) me.restartTimeout();
  me.setResult(0);
}

// 0 no change, 1 came online, 2 went offline.
uint32_t changeOf(uint32_t stored, uint32_t now) {
  // Only the step to or from lobby 0 counts: 5 to 0 gives 2, 0 to 5 gives 1, and a move from lobby
  // 5 to 7 gives 0.
  if (stored != 0 && now == 0) return 2;
  if (stored == 0 && now != 0) return 1;
  return 0;
}

// Reads the record that postRelationList wrote: the code, then on success the array of entries.
// Each entry updates the player's held record, and its idx goes into pending, from which fetchList
// later asks for the full user data. A non-zero code becomes the thing's result, and records and
// pending stay as they were.
void storeRelationList(CThingBase& me, CStepParams* in, uint32_t listKind, std::vector<int32_t>& pending) {
  const int32_t code = in->readInt32();
  if (code != 0) {
    me.setResult(code);
    return;
  }
  int32_t count = 0;
  const uint8_t* entries = in->readArray(count, static_cast<int32_t>(sizeof(RelationEntry)));
  CMngData& data = me.ctx().data;
  // The ids of an earlier list are dropped here, so pending holds the players of this reply alone.
  pending.clear();
  // A null array ends the loop at once, whatever the count says.
  for (int32_t i = 0; entries && i < count; ++i) {
    RelationEntry entry;
    // The entry is copied out because a position inside the parameter bytes need not be aligned
    // for the struct.
    std::memcpy(&entry, entries + static_cast<size_t>(i) * sizeof entry, sizeof entry);
    pending.push_back(entry.idx);
    PlayerRecord record;
    data.getPlayerRecord(static_cast<uint32_t>(entry.idx), record);
    // setPlayerInfo gets nothing but the record, so the idx must be in it even if the player was
    // not held before.
    record.user.idx = entry.idx;
    record.listKind = listKind;
    // Must come before lobbyId is overwritten. Compared afterwards, the old and the new lobby
    // would be equal and the change would come out as 0 for everyone.
    record.onlineChange = changeOf(record.lobbyId, static_cast<uint32_t>(entry.lobbyId));
    record.lobbyId = static_cast<uint32_t>(entry.lobbyId);
    record.roomId = static_cast<uint32_t>(entry.roomId);
    // The reply has just given the place. recordAtHand asks for a place while this mark is 0, so a
    // 2 spares that query.
    record.locationMark = 2;
    data.setPlayerInfo(record);
  }
}

// Replaces the running step by checkUserList for the pending players. An earlier failure in the
// thing leaves everything untouched. An empty list is not cut short: it goes on to checkUserList
// with no ids.
void fetchList(CThingBase& me, std::vector<int32_t>& pending, int32_t stepId) {
  if (me.resultPtr()->code != 0) return;
  // A list that is too long is not shortened; the thing fails with -1 instead, and pending keeps
  // its ids.
  if (pending.size() > kMaxListFetch) {
    logError("a list of %u players is not fetched", static_cast<unsigned>(pending.size()));
    me.setResult(-1);
    return;
  }
  // Eight bytes of head and four for each id, so 3 players need 20 bytes. fetchGiftUsers builds
  // the same kind of block by hand: a step id, the count, then the ids.
  Block list(8 + static_cast<int32_t>(pending.size()) * 4);
  list.int32(stepId);
  CDataThings::appendIdList(list.params, pending.data(), static_cast<int32_t>(pending.size()));
  // Cleared once the ids are in the block, and not before, since appendIdList reads them from this
  // vector.
  pending.clear();
  // The step takes itself off before pushing the next one. Left in place, it would run again after
  // checkUserList, with an empty pending list.
  me.popStep();
  me.pushRunStep(step(&CDataThings::checkUserList), &list.params);
}

// Packs a list reply for storeRelationList, which stops reading after a non-zero code; a failed
// reply therefore carries the code and no array. waitId has to be the number that the waiting step
// was pushed with.
void postRelationList(CNetContext& ctx, int flag, int code, const RelationList* list, int32_t waitId, StepFn fn) {
  CReplyRecord record;
  if (flag != 0) {
    record.putInt32(code);
  } else {
    record.putInt32(0);
    // A missing list, missing entries or a negative count all become an empty array, so the reader
    // finds a valid count in each case.
    const int32_t n = list && list->entries && list->count > 0 ? list->count : 0;
    record.putArray(n, n ? list->entries : nullptr, static_cast<int32_t>(sizeof(RelationEntry)));
  }
  ctx.queue.postNetResult(record.data(), record.size(), waitId, fn);
}

}  // namespace

// The return value tells just whether the request went out. The list itself comes through
// RecvFriendList, and friendListResult stores it. The old code is cleared first so that a -1 found
// afterwards belongs to this request.
void CMngRequest::getFriendList(CStepParams*) {
  clearEarlierCode(*this);
  if (ctx().request.GetFriendListWithoutUserInfo() != 0) setResult(-1);
}

void CMngRequest::getBlackList(CStepParams*) {
  clearEarlierCode(*this);
  if (ctx().request.GetBlackListWithoutUserInfo() != 0) setResult(-1);
}

// List kind 1 marks a friend and 2 a black-listed player in a held record; 0 means neither, as
// clearListKind sets it.
void CNetThings::friendListResult(CStepParams*) {
  storeRelationList(*this, resultData(), 1, ctx().data.pendingFriends());
}

void CNetThings::blackListResult(CStepParams*) {
  storeRelationList(*this, resultData(), 2, ctx().data.pendingBlacks());
}

// The last argument goes to the head of the block for checkUserList and is what sets the friend
// fetch apart from the black-list fetch.
void CDataThings::fetchFriendList(CStepParams*) { fetchList(*this, ctx().data.pendingFriends(), kReportFriendItem); }

void CDataThings::fetchBlackList(CStepParams*) { fetchList(*this, ctx().data.pendingBlacks(), kReportBlackItem); }

namespace {

// A friend's place changed: the state step, then the report.
void submitPlayerState(int flag, int32_t idx, int32_t lobbyId, int32_t roomId) {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) return;
  // Four words in the order in which playerStateResult reads them: the code, idx, lobby and room.
  // The flag stands in the place of the code, so a non-zero flag ends as a failure.
  Block state(16);
  state.int32(flag);
  state.int32(idx);
  state.int32(lobbyId);
  state.int32(roomId);
  Block who(4);
  who.int32(idx);
  // The step pushed last runs first. The report is therefore pushed before the state step, and
  // sees the record after it has been updated.
  thing->pushRunStep(&who.params, step(&CMngNetListener::reportPlayerChanged));
  thing->pushRunStep(&state.params, step(&CNetThings::playerStateResult));
  CThingsAdd::submit(thing);
}

}  // namespace

// Serves two sources that use the same four words: the notices sent through submitPlayerState, and
// the answer to a place query from RecvQueryFriendLocation. On success the new place goes into the
// held record.
void CNetThings::playerStateResult(CStepParams* own) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  const int32_t idx = in->readInt32();
  const int32_t lobbyId = in->readInt32();
  const int32_t roomId = in->readInt32();
  // A waiting step knows which player it asked about. This test comes before the code test, so
  // that a failure concerning player 9 does not end a thing that waits for player 7.
  if (currentKind() == Resumed && own && own->remaining() >= 4 && own->readInt32() != idx) {
    waitAgain();
    return;
  }
  if (code != 0) {
    setResult(code);
    return;
  }
  CMngData& data = ctx().data;
  PlayerRecord record;
  data.getPlayerRecord(static_cast<uint32_t>(idx), record);
  data.updatePlayerState(record, static_cast<uint32_t>(idx), static_cast<uint32_t>(lobbyId),
                         static_cast<uint32_t>(roomId));
}

// 81, 82, 111, 112
void CResponse::RecvFriendLogin(int flag, const RelationRecord* who) {
  // A login brings a lobby but no room, so the room is set to 0.
  if (who) submitPlayerState(flag, who->idx, who->lobbyId, 0);
}
void CResponse::RecvFriendLogout(int flag, const RelationRecord* who) {
  // Lobby 0 and room 0 together are how a player who went offline is stored; changeOf reads lobby
  // 0 the same way.
  if (who) submitPlayerState(flag, who->idx, 0, 0);
}
void CResponse::RecvUserInfoNotify(int flag, const RelationStateRecord* who) {
  // Here the record's value is passed on as the room, unlike in RecvUserStateNotify, which sends
  // 0.
  if (who) submitPlayerState(flag, who->idx, who->lobbyId, who->value);
}
void CResponse::RecvUserStateNotify(int flag, const RelationStateRecord* who) {
  if (who) submitPlayerState(flag, who->idx, who->lobbyId, 0);
}

// ---- friend and black-list requests

namespace {

// {idx int32} as a step's parameters.
struct Who {
  // The block is sized for one int32, so nothing more may be added to it.
  explicit Who(int32_t idx) : block(4) { block.int32(idx); }
  Block block;
};

// Missing or short parameters give 0. The read moves the position on, so a second reader of the
// same parameters has to rewind first.
int32_t firstIdx(CStepParams* in) { return in && in->remaining() >= 4 ? in->readInt32() : 0; }

// A resumed step with its own {idx int32} and a result about another player waits again.
bool aboutAnother(CThingBase& me, CStepParams* own, int32_t idx) {
  // A result that was not waited for has no request to compare with and is taken as it is, and so
  // is one whose step has no idx of its own.
  if (me.currentKind() != Resumed || !own || own->remaining() < 4) return false;
  if (own->readInt32() == idx) return false;
  // The caller must return at once when this function gives true: the step is waiting again and
  // the present result is not for it.
  me.waitAgain();
  return true;
}

// The player's record for a friend or black-list report: false when a step was added
// that gets it first (the report then runs again). A black-listed player's place is
// never asked for, so a report about him does not wait for it for ever.
bool recordAtHand(CThingBase& me, CStepParams* in, const char* fetchLog, bool needsPlace, PlayerRecord& record) {
  // Reads from the current position, so callers rewind before they pass the parameters on. The
  // rewind on the next line lets the report read them from the start when it runs a second time.
  const int32_t idx = in->readInt32();
  in->rewind();
  me.ctx().data.getPlayerRecord(static_cast<uint32_t>(idx), record);
  record.user.idx = idx;
  // The added step gets its own copy of all the parameters, with the idx as the first word.
  CParamManage input(in->length());
  input.setOwned(true);
  input.write(in->data(), 1, in->length());
  if (record.userMark != 2) {
    logInfo(fetchLog, idx);
    // Pushed without popStep: the report stays underneath and runs again once the fetch is done.
    // By then the mark should be 2, and the report goes on past this point.
    me.pushRunStep(step(&CDataThings::fetchPlayerInfo), &input);
    return false;
  }
  if (needsPlace && record.locationMark == 0 && record.listKind != 2) {
    me.pushRunStep(step(&CDataThings::queryLocationUnlessBlack), &input);
    return false;
  }
  return true;
}

// The text depends on the name held in the thing's result as well as on the code, so the same code
// can read differently for two things. Where a caller sets texts.bIdx, it does so before this
// call.
const std::string& failureText(CThingBase& me, int32_t code) {
  return me.ctx().texts.getText(me.resultPtr()->name, code);
}

}  // namespace

void CMngRequest::requestAddFriend(CStepParams* in) {
  if (resultPtr()->code != 0) return;
  // A request that cannot be sent gets its own local code: 33 here, 34 for delFriend, 35 for
  // addBlack and 36 for delBlack.
  if (ctx().request.AddFriend(firstIdx(in)) != 0) setResult(33);
}

void CMngRequest::replyAddFriend(CStepParams* in) {
  if (resultPtr()->code != 0 || !in) return;
  const int32_t idx = in->readInt32();
  const int32_t answer = in->readInt32();
  // With answer 3 nothing is sent and no wait is added, so the thing goes straight on to its next
  // step.
  if (answer == 3) return;
  // 0 accepts, 1 refuses; any other answer is an accept.
  const char flag = answer == 2 ? 1 : 0;
  // The wait step needs the idx as its first word, because checkedResult compares it with the
  // player in the reply. The copy is made before popStep ends the step that these parameters
  // belong to.
  CParamManage own(in->length());
  own.setOwned(true);
  own.write(in->data(), 1, in->length());
  popStep();
  // The wait is in place before the request goes out, so the reply finds a step to resume.
  pushWaitStep(step(&CNetThings::checkedResult), 35, &own, false);
  // The local failure code follows the answer: answer 2 sends flag 1 and fails with 40, while
  // answer 1 sends flag 0 and fails with 37.
  if (ctx().request.ApplyAddFriend(idx, flag) != 0) setResult(answer == 2 ? 40 : 37);
}

void CMngRequest::addBlack(CStepParams* in) {
  if (resultPtr()->code != 0) return;
  const int idx = firstIdx(in);
  // The idx goes out twice. The second one comes back as the context of the reply, which is how
  // RecvAddBlack knows the player; delFriend and delBlack do the same.
  if (ctx().request.AddBlack(idx, idx) != 0) setResult(35);
}

void CMngRequest::delFriend(CStepParams* in) {
  if (resultPtr()->code != 0) return;
  const int idx = firstIdx(in);
  if (ctx().request.DelFriend(idx, idx) != 0) setResult(34);
}

void CMngRequest::delBlack(CStepParams* in) {
  if (resultPtr()->code != 0) return;
  const int idx = firstIdx(in);
  if (ctx().request.DelBlack(idx, idx) != 0) setResult(36);
}

// ---- their replies

void CNetThings::addFriendResult(CStepParams*) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  const int32_t idx = in->readInt32();
  // Resumed means that a thing of this side was waiting for the result. Otherwise the result came
  // unasked and needs a thing of its own to be reported.
  const bool resumed = currentKind() == Resumed;
  if (code == 2007) {
    // Not an answer to anything this side waits for.
    if (resumed) waitAgain();
    return;
  }
  int32_t mode = 1;
  if (code != 0) {
    // For a waiting thing the failure becomes its result code. For an unasked result it travels as
    // mode 2 in the new report's parameters.
    if (resumed) setResult(code);
    logError("add friend comeback an error:%d!", code);
    mode = 2;
  }
  // The waiting thing has its own report step further down, so a second one would tell the
  // listener twice.
  if (resumed) return;
  // The data area is for the player fetch that recordAtHand may add in front of the report.
  CThingsAdd* thing = CThingsAdd::create(static_cast<int32_t>(sizeof(FetchProgress)));
  if (!thing) return;
  Block answer(8);
  answer.int32(idx);
  answer.int32(mode);
  thing->pushRunStep(&answer.params, step(&CMngNetListener::reportAddFriend));
  CThingsAdd::submit(thing);
}

// Shared by the replies to an answered friend request, to addBlack and to delBlack. The player is
// compared before the code is looked at, so another player's failure is not taken over.
void CNetThings::checkedResult(CStepParams* own) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  const int32_t idx = in->readInt32();
  if (aboutAnother(*this, own, idx)) return;
  if (code != 0) setResult(code);
}

void CNetThings::delFriendResult(CStepParams* own) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  const int32_t idx = in->readInt32();
  if (aboutAnother(*this, own, idx)) return;
  if (code == 0) return;
  // reportDelFriend does not set bIdx itself, so it is set here, before that report asks for the
  // failure text.
  ctx().texts.bIdx = idx;
  setResult(code);
}

void CNetThings::applyAddFriendNotice(CStepParams*) {
  const int32_t idx = resultData()->readInt32();
  PlayerRecord record;
  // Looks at held records alone and fetches nothing. A player without a held record counts as not
  // black-listed, and his request is shown.
  if (ctx().data.getPlayerInfo(record, static_cast<uint32_t>(idx)) && record.listKind == 2) {
    logInfo("my black apply friend!");
    return;
  }
  CThingsAdd* thing = CThingsAdd::create(static_cast<int32_t>(sizeof(FetchProgress)));
  if (!thing) return;
  Who who(idx);
  thing->pushRunStep(&who.block.params, step(&CMngNetListener::reportFriendRequest));
  CThingsAdd::submit(thing);
}

// ---- their reports

void CMngNetListener::reportAddFriend(CStepParams* in) {
  if (!in) return;
  const int32_t idx = in->readInt32();
  int32_t mode = in->readInt32();
  // recordAtHand reads the idx again from the start, and so does a second run of this report.
  in->rewind();
  Net::INetListener* l = netListener();
  int32_t code = resultPtr()->code;
  if (code == 2010) {
    // Already friends: reported as mode 4, with the fetch and the place query free to run.
    setResult(0);
    Block again(8);
    again.int32(idx);
    again.int32(4);
    // The parameters change from the old mode to 4, so the step is replaced and not just run
    // again.
    popStep();
    pushRunStep(step(&CMngNetListener::reportAddFriend), &again.params);
    return;
  }
  if (code != 0) {
    ctx().texts.bIdx = idx;
    if (l) l->onResponseAddFriend(1, failureText(*this, code), Net::_tNetFriendInfo(), mode);
    logError("onResponseAddFriend with an error:%d!", code);
    return;
  }
  PlayerRecord record;
  // Leaves before the listener has heard anything, so the callbacks below run once even if the
  // report needs two or three runs.
  if (!recordAtHand(*this, in, "onResponseAddFriend for %d", true, record)) return;
  CMngData& data = ctx().data;
  Net::_tNetFriendInfo item;
  data.makeFriendItem(record, item);
  if (l) l->onResponseAddFriend(0, std::string(), item, mode);
  logInfo("onResponseAddFriend with out error!");
  // Modes 1 and 4 make the player a friend. Mode 2 is a failed answer and leaves the lists and the
  // record alone.
  if (mode != 1 && mode != 4) return;
  if (l) l->addFriendListItem(item);
  // The old list kind is needed here, so the record may change just after this line.
  if (record.listKind == 2 && l) l->deleteBlackListItem(idx);
  record.listKind = 1;
  data.setPlayerInfo(record);
}

void CMngNetListener::reportReplyAddFriend(CStepParams* in) {
  if (!in) return;
  const int32_t idx = in->readInt32();
  const int32_t answer = in->readInt32();
  in->rewind();
  Net::INetListener* l = netListener();
  const int32_t code = resultPtr()->code;
  if (code != 0) {
    if (l) l->onReplyAddFriend(1, failureText(*this, code), Net::_tNetFriendInfo(), answer);
    return;
  }
  PlayerRecord record;
  // Both the user data and the place are needed, as the item goes into the friend list with them.
  if (!recordAtHand(*this, in, "onReplyAddFriend for %d", true, record)) return;
  CMngData& data = ctx().data;
  Net::_tNetFriendInfo item;
  data.makeFriendItem(record, item);
  if (l) l->onReplyAddFriend(0, std::string(), item, answer);
  if (record.listKind == 2 && l) l->deleteBlackListItem(idx);
  if (answer != 1) return;
  if (l) l->addFriendListItem(item);
  record.listKind = 1;
  data.setPlayerInfo(record);
}

void CMngNetListener::reportAddBlack(CStepParams* in) {
  if (!in) return;
  const int32_t idx = in->readInt32();
  in->rewind();
  Net::INetListener* l = netListener();
  const int32_t code = resultPtr()->code;
  if (code != 0) {
    ctx().texts.bIdx = idx;
    if (l) l->onAddBlack(1, failureText(*this, code), Net::_tNetBlackItem());
    return;
  }
  PlayerRecord record;
  // A black-list item is made without asking for the place, hence the false.
  if (!recordAtHand(*this, in, "onAddBlack for %d", false, record)) return;
  CMngData& data = ctx().data;
  Net::_tNetBlackItem item;
  data.makeBlackItem(record, item);
  if (l) {
    l->onAddBlack(0, std::string(), item);
    l->addBlackListItem(item);
    // Must be tested before listKind becomes 2, or a former friend's row would stay in the friend
    // list.
    if (record.listKind == 1) l->deleteFriendListItem(idx);
  }
  // Outside the listener test, so the record changes even when no listener is set.
  record.listKind = 2;
  data.setPlayerInfo(record);
}

namespace {

// The held record of idx leaves the friend or black list.
void clearListKind(CNetContext& ctx, int32_t idx) {
  CMngData& data = ctx.data;
  PlayerRecord record;
  // getPlayerInfo tells whether the player is held; one who is not gets no new, nearly empty
  // record here.
  if (!data.getPlayerInfo(record, static_cast<uint32_t>(idx))) return;
  record.listKind = 0;
  data.setPlayerInfo(record);
}

}  // namespace

void CMngNetListener::reportDelFriend(CStepParams* in) {
  const int32_t idx = firstIdx(in);
  Net::INetListener* l = netListener();
  const int32_t code = resultPtr()->code;
  if (code != 0) {
    if (l) l->onDeleteFriend(1, failureText(*this, code), idx);
    // With 2020 the listener gets the failure and the row is removed as well, and the record is
    // then cleared as after a success. Other codes leave list and record unchanged.
    if (code != 2020) return;
    // Not a friend on the server: gone from the list all the same.
    if (l) l->deleteFriendListItem(idx);
  } else if (l) {
    l->onDeleteFriend(0, std::string(), idx);
  }
  clearListKind(ctx(), idx);
}

void CMngNetListener::reportDelBlack(CStepParams* in) {
  const int32_t idx = firstIdx(in);
  Net::INetListener* l = netListener();
  const int32_t code = resultPtr()->code;
  if (code != 0) {
    if (l) l->onDeleteBlack(1, failureText(*this, code), idx);
    if (code == 2026 && l) l->deleteBlackListItem(idx);
    return;
  }
  if (l) l->onDeleteBlack(0, std::string(), idx);
  clearListKind(ctx(), idx);
}

void CMngNetListener::reportFriendRequest(CStepParams* in) {
  if (!in) return;
  PlayerRecord record;
  const int32_t code = resultPtr()->code;
  // The order of the two tests matters. If the fetch that recordAtHand added has failed, the
  // second run finds its code here and adds no further fetch, so the request is shown and does not
  // loop.
  if (code == 0 && !recordAtHand(*this, in, "forwardAddFriend for %d", false, record)) return;
  if (code != 0) {
    // The requester's record did not come: the request is shown with his idx alone.
    const int32_t idx = firstIdx(in);
    logError("forwardAddFriend for %d without a record: %d", idx, code);
    // The record starts afresh, so the item is made from the idx and default values.
    record = PlayerRecord{};
    record.user.idx = idx;
  }
  Net::_tNetFriendInfo item;
  ctx().data.makeFriendItem(record, item);
  if (Net::INetListener* l = netListener()) l->forwardAddFriend(item, std::string());
}

// ---- reply receiver

namespace {

// Packs the code and the player's idx, the two words that checkedResult, delFriendResult and
// addFriendResult begin with.
void postIdxResult(CNetContext& ctx, int32_t code, int32_t idx, int32_t waitId, StepFn fn) {
  CReplyRecord record;
  record.putInt32(code);
  record.putInt32(idx);
  ctx.queue.postNetResult(record.data(), record.size(), waitId, fn);
}

}  // namespace

// 9: a failed reply names the request's context in place of the friend.
void CResponse::RecvQueryFriendLocation(int flag, int code, int value1, int value2, int value3, int ctx) {
  CReplyRecord record;
  // A failed reply must not look like a success: flag 1 with code 0 is stored as -1, while flag 0
  // gives 0 whatever the code is.
  record.putInt32(flag != 0 ? (code != 0 ? code : -1) : 0);
  record.putInt32(flag != 0 ? ctx : value1);
  record.putInt32(value2);
  record.putInt32(value3);
  // The parameter named ctx hides the method here, so the method needs this-> in front.
  this->ctx().queue.postNetResult(record.data(), record.size(), 17, step(&CNetThings::playerStateResult));
}

// 63
void CResponse::RecvApplyAddFriend(int idx) {
  CReplyRecord record;
  record.putInt32(idx);
  // Nobody waits for another player's request, so the notice gets a thing of its own and no wait
  // number.
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) return;
  CParamManage params(record.size());
  params.setOwned(true);
  params.write(record.data(), 1, record.size());
  thing->pushRunStep(&params, step(&CNetThings::applyAddFriendNotice));
  CThingsAdd::submit(thing);
}

// 87: the answer to the own request goes to 34 when it failed, to 35 when it was taken.
void CResponse::RecvAddFriend(int flag, int code, int idx) {
  logInfo("CResponse::RecvAddFriend ret:%d code:%d", flag, code);
  // On success the code of the reply is dropped and 0 is posted, since the steps take any non-zero
  // code as a failure.
  if (flag != 0)
    postIdxResult(ctx(), code, idx, 34, step(&CNetThings::addFriendResult));
  else
    postIdxResult(ctx(), 0, idx, 35, step(&CNetThings::checkedResult));
}

// 113: the other way round.
void CResponse::RecvAddFriendNotice(int flag, int idx) {
  logInfo("CResponse::RecvAddFriendNotice ret:%d idx:%d", flag, idx);
  // This notice carries no code of its own, so a set flag is posted as -1.
  if (flag != 0)
    postIdxResult(ctx(), -1, idx, 35, step(&CNetThings::checkedResult));
  else
    postIdxResult(ctx(), 0, idx, 34, step(&CNetThings::addFriendResult));
}

// 88, 89, 90: R and the player (the request's context).
void CResponse::RecvAddBlack(int flag, int code, int ctx) {
  // The code counts just when the flag is set; otherwise 0 is posted.
  postIdxResult(this->ctx(), flag != 0 ? code : 0, ctx, 36, step(&CNetThings::checkedResult));
}
void CResponse::RecvDelFriend(int flag, int code, int ctx) {
  postIdxResult(this->ctx(), flag != 0 ? code : 0, ctx, 37, step(&CNetThings::delFriendResult));
}
void CResponse::RecvDelBlack(int flag, int code, int ctx) {
  postIdxResult(this->ctx(), flag != 0 ? code : 0, ctx, 38, step(&CNetThings::checkedResult));
}

// 84
void CResponse::RecvFriendList(int flag, int code, const RelationList* list) {
  // Posted under 18, and the black list under 19, so the two replies cannot resume each other's
  // step.
  postRelationList(ctx(), flag, code, list, 18, step(&CNetThings::friendListResult));
}

// 85
void CResponse::RecvBlackList(int flag, int code, const RelationList* list) {
  postRelationList(ctx(), flag, code, list, 19, step(&CNetThings::blackListResult));
}

}  // namespace ac
