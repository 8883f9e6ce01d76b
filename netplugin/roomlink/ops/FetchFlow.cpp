// The player record fetch: the records of a list of idxs are held before the
// list is reported.
#include <algorithm>
#include <cstring>
#include <string>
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

constexpr int32_t kMaxUserList = 511;
constexpr int32_t kLinkRetryTicks = 30;
// Stays below kMaxUserList, since checkUserList refuses a longer list outright;
// requestUserInfoCallback cuts its list to this.
constexpr int32_t kMaxCallbackList = 500;
constexpr int32_t kCallbackTicks = 60;
// "call back"
const char kCallbackThing[] = "call back";

// Indexed by callback id, with slot 0 unused. An id has an entry in at most one of the two tables,
// because each setter clears the other.
UserCallback g_userCallbacks[kMaxUserCallbacks] = {};
ContextUserCallback g_contextUserCallbacks[kMaxUserCallbacks] = {};

// kNoUserStep and unknown ids give null, and runUserStep then does nothing: the record is only
// fetched and held.
StepFn userStep(int32_t id) {
  switch (id) {
    case kReportFriendItem: return step(&CMngNetListener::reportFriendItem);
    case kReportBlackItem: return step(&CMngNetListener::reportBlackItem);
    case kRunUserCallback: return step(&CDataThings::runUserCallback);
    default: return nullptr;
  }
}

// Calls the per-user step with a record as its input, on the same thing.
__attribute__((no_sanitize("vptr"))) void runUserStep(CThingList& list, int32_t id, const PlayerRecord& record) {
  const StepFn fn = userStep(id);
  if (!fn) return;
  CStepParams input(&record, static_cast<int32_t>(sizeof record));
  (list.*fn)(&input);
}

// The list part of a user-list block: the step keeps its missing idxs there,
// closed up as they are served (the block is the step's own copy).
struct UserList {
  int32_t stepId = 0;
  // Keeps the length first asked for, while remaining falls as idxs are served.
  int32_t count = 0;
  int32_t* idxs = nullptr;
  int32_t remaining = 0;

  void remove(int32_t at) {
    // With 4 left, removing at 1 moves two idxs down and zeroes slot 3. The zeroed tail is what
    // tells readUserList on the next call how many are left.
    std::memmove(idxs + at, idxs + at + 1, static_cast<size_t>(remaining - at - 1) * 4);
    idxs[--remaining] = 0;
  }
};

bool readUserList(CStepParams* in, UserList& out) {
  if (!in || in->length() < 8) return false;
  out.stepId = in->readInt32();
  out.count = in->readInt32();
  // The range is checked before count * 4 is formed, so the product stays small and a short block
  // is refused.
  if (out.count < 0 || out.count > kMaxUserList || in->remaining() < out.count * 4) return false;
  // Points into the step's block past the 8-byte head, so that removals last until the step runs
  // again.
  out.idxs = reinterpret_cast<int32_t*>(const_cast<uint8_t*>(in->data() + 8));
  // An idx of 0 ends the list, even when it comes before count.
  out.remaining = 0;
  while (out.remaining < out.count && out.idxs[out.remaining] != 0) ++out.remaining;
  return true;
}

void pushUserInfoRequest(CThingBase& me, const UserList& list) {
  Block request(4 + list.remaining * 4);
  CDataThings::appendIdList(request.params, list.idxs, list.remaining);
  // The wait is pushed first and so runs after the request. RecvGetUserInfo posts each reply under
  // the same 15, and onUserInfoReply takes it.
  me.pushWaitStep(step(&CNetThings::onUserInfoReply), 15, nullptr, false);
  me.pushRunStep(step(&CMngRequest::getUserInfo), &request.params);
}

}  // namespace

void CDataThings::appendIdList(CParamManage& block, const int32_t* ids, int32_t n) {
  if (n == -1) {
    block.write(ids, 4, 1);
    return;
  }
  block.push(ids, 4, n);
}

void CDataThings::fetchPlayerInfo(CStepParams* in) {
  if (resultPtr()->code != 0 || !in) return;
  const int32_t idx = in->readInt32();
  // A list of one with no per-user step: checkUserList fetches the record if needed and reports
  // nothing. idx is read before popStep, which takes this step off so that the new one replaces
  // it.
  Block list(12);
  list.int32(kNoUserStep);
  list.int32(1);
  list.int32(idx);
  popStep();
  pushRunStep(step(&CDataThings::checkUserList), &list.params);
}

// Runs first as a Run step, which serves the held records and asks for the others, then again
// after each reply. The step's block keeps the idxs still missing; the thing's own data keeps the
// last answered idx and the number done.
void CDataThings::checkUserList(CStepParams* in) {
  CThingList& things = static_cast<CThingList&>(*this);
  CMngData& data = ctx().data;
  uint8_t* own = ownData(static_cast<int32_t>(sizeof(FetchProgress)));
  FetchProgress progress{};
  if (own) std::memcpy(&progress, own, sizeof progress);
  UserList list;
  const bool valid = readUserList(in, list);

  if (currentKind() == Run) {
    if (!valid) {
      logError("check user list: a list of %d users", in && in->length() >= 8 ? list.count : -1);
      setResult(-1);
      return;
    }
    if (resultPtr()->code != 0) return;
    progress.done = 0;
    // Duplicates, keeping the first of each.
    for (int32_t i = 0; i < list.remaining; ++i) {
      // j stays put after a removal because the next idx has moved into its place: 5, 7, 5 becomes
      // 5, 7 with one done.
      for (int32_t j = i + 1; j < list.remaining;) {
        if (list.idxs[j] == list.idxs[i]) {
          list.remove(j);
          ++progress.done;
        } else {
          ++j;
        }
      }
    }
    std::vector<uint32_t> held;
    for (int32_t i = 0; i < list.remaining;) {
      PlayerRecord record;
      const uint32_t idx = static_cast<uint32_t>(list.idxs[i]);
      // A held record counts only with userMark 2; one without it is asked for like a missing one.
      if (data.getPlayerInfo(record, idx) && record.userMark == 2) {
        list.remove(i);
        ++progress.done;
        if (idx != data.ownIdx()) held.push_back(idx);
        runUserStep(things, list.stepId, record);
      } else {
        ++i;
      }
    }
    if (own) std::memcpy(own, &progress, sizeof progress);
    if (list.remaining > 0) pushUserInfoRequest(*this, list);
    if (!held.empty()) {
      if (progress.refresh == 1) {
        // Marked before the request goes out, so that storeUserInfoResult finds the mark when the
        // reply comes and reports the change. No wait is pushed for this request, as these users
        // have already been handed over.
        data.addKnownUsers(held);
        std::vector<int> idxs(held.begin(), held.end());
        ctx().request.GetUserInfo(idxs.data(), static_cast<int>(idxs.size()));
      }
      logInfo("check user list: %d users info in local", progress.done);
    }
    return;
  }

  if (!valid) return;
  const int32_t code = resultPtr()->code;
  // The code is left as it is and no step is pushed, so the list ends here with what was served.
  if (code == 9999) {
    logError("check user list: time out for check user list. %d/%d", progress.done, list.count);
    return;
  }
  if (code == 10000) {
    logError("check user list: error for check user list. %d/%d", progress.done, list.count);
    // Cleared first, because getUserInfo sends nothing while the code is nonzero. Only the idxs
    // still missing are asked for again.
    setResult(0);
    pushUserInfoRequest(*this, list);
    pushWaitStep(nullptr, -1, nullptr, false);
    restartTimeout();
    fireTimeoutIn(kLinkRetryTicks);
    return;
  }
  for (int32_t i = 0; i < list.remaining; ++i) {
    if (list.idxs[i] != progress.lastIdx) continue;
    // A failed fetch still yields a record, zeroed but for its idx, so the per-user step hears of
    // that user too.
    PlayerRecord record{};
    if (code == 0)
      data.getPlayerRecord(static_cast<uint32_t>(progress.lastIdx), record);
    else
      record.user.idx = progress.lastIdx;
    runUserStep(things, list.stepId, record);
    list.remove(i);
    ++progress.done;
    break;
  }
  if (own) std::memcpy(own, &progress, sizeof progress);
  // With 5 asked, one a duplicate and two held, done starts at 3 and two replies finish the list.
  // The code is cleared so that one failed user does not end the wait for the others.
  if (progress.done < list.count) {
    setResult(0);
    pushWaitStep(step(&CNetThings::onUserInfoReply), 15, nullptr, false);
  } else {
    logInfo("check user list: end for check user list. %d/%d", progress.done, list.count);
  }
}

void CDataThings::setUserCallback(int32_t callbackId, UserCallback fn) {
  if (callbackId <= 0 || callbackId >= kMaxUserCallbacks) return;
  g_userCallbacks[callbackId] = fn;
  g_contextUserCallbacks[callbackId] = nullptr;
}

void CDataThings::setUserCallback(int32_t callbackId, ContextUserCallback fn) {
  if (callbackId <= 0 || callbackId >= kMaxUserCallbacks) return;
  g_contextUserCallbacks[callbackId] = fn;
  g_userCallbacks[callbackId] = nullptr;
}

// False means only that there was nothing to ask for. The thing carries the callback id in its own
// data, and runUserCallback takes it from there for each record.
bool CDataThings::requestUserInfoCallback(const int32_t* idxs, int32_t callbackId, int32_t count, bool refresh) {
  logInfo("call back for %d !!", callbackId);
  if (!idxs || count <= 0) return false;
  const int32_t n = std::min(count, kMaxCallbackList);
  CallbackThingData own{};
  own.progress.refresh = refresh ? 1 : 0;
  own.callbackId = callbackId;
  CThingsAdd* thing = CThingsAdd::create(static_cast<int32_t>(sizeof own), &own);
  if (!thing) {
    logError("no memory for the thing %s", kCallbackThing);
    return true;
  }
  // Three idxs make 20 bytes: step id, count and the idxs, the form readUserList expects.
  Block list(8 + n * 4);
  list.int32(kRunUserCallback);
  appendIdList(list.params, idxs, n);
  thing->pushRunStep(&list.params, step(&CDataThings::checkUserList));
  thing->setTimeout(kCallbackTicks, true, kCallbackThing);
  CThingsAdd::submit(thing);
  return true;
}

void CDataThings::runUserCallback(CStepParams* in) {
  const uint8_t* own = ownData(static_cast<int32_t>(sizeof(CallbackThingData)));
  if (!own || !in || in->length() < static_cast<int32_t>(sizeof(PlayerRecord))) return;
  CallbackThingData data;
  std::memcpy(&data, own, sizeof data);
  if (data.callbackId <= 0 || data.callbackId >= kMaxUserCallbacks) return;
  const UserCallback plain = g_userCallbacks[data.callbackId];
  const ContextUserCallback withContext = g_contextUserCallbacks[data.callbackId];
  if (!plain && !withContext) return;
  PlayerRecord record;
  in->readBytes(&record, static_cast<int32_t>(sizeof record));
  // The code tells the callback whether the record is filled: after a failed fetch only its idx is
  // set.
  if (withContext)
    withContext(ctx(), resultPtr()->code, record.user.idx, record);
  else
    plain(resultPtr()->code, record.user.idx, record);
}

void CDataThings::queryLocationUnlessBlack(CStepParams* in) {
  if (currentKind() != Run || resultPtr()->code != 0 || !in) return;
  const int32_t idx = in->readInt32();
  PlayerRecord record;
  // A player not held is asked about too; only a held record with listKind 2 stops the query.
  if (ctx().data.getPlayerInfo(record, static_cast<uint32_t>(idx)) && record.listKind == 2) return;
  Block who(4);
  who.int32(idx);
  pushWaitStep(step(&CNetThings::playerStateResult), 17, &who.params, false);
  pushRunStep(step(&CMngRequest::queryFriendLocation), &who.params);
}

void CMngRequest::queryFriendLocation(CStepParams* in) {
  if (resultPtr()->code != 0 || !in) return;
  const int idx = in->readInt32();
  if (ctx().request.QueryFriendLocation(idx, idx) != 0) setResult(-1);
}

void CMngRequest::getUserInfo(CStepParams* in) {
  if (resultPtr()->code != 0 || !in) return;
  int32_t count = 0;
  const uint8_t* ids = in->readArray(count, 4);
  logInfo("get %d users info from server", count);
  std::vector<int> idxs(static_cast<size_t>(std::max(count, 0)));
  if (ids && count > 0) std::memcpy(idxs.data(), ids, idxs.size() * 4);
  if (idxs.empty() || ctx().request.GetUserInfo(idxs.data(), static_cast<int>(idxs.size())) != 0) setResult(-1);
}

void CNetThings::onUserInfoReply(CStepParams* own) {
  CStepParams* in = resultData();
  in->readInt32();
  const int32_t idx = in->readInt32();
  // Code and idx were only looked at; the rewind lets storeUserInfoResult read the reply from its
  // start.
  in->rewind();
  storeUserInfoResult(nullptr);
  // The reply has been stored even if it is for another idx than this wait names; the code is then
  // cleared and the wait goes on.
  if (own && own->remaining() >= 4 && own->readInt32() != idx) {
    setResult(0);
    waitAgain();
    return;
  }
  // Overwrites just lastIdx, the first 4 bytes, so done and refresh keep their values.
  if (uint8_t* data = ownData(static_cast<int32_t>(sizeof(FetchProgress)))) std::memcpy(data, &idx, 4);
}

void CNetThings::userInfoResult(CStepParams*) { storeUserInfoResult(nullptr); }

void CNetThings::storeUserInfoResult(CStepParams*) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  const int32_t idx = in->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  UserRecord user;
  std::vector<uint16_t> itemIds;
  kit::readUserWithItems(in, user, itemIds);
  user.idx = idx;
  CMngData& data = ctx().data;
  PlayerRecord record;
  data.storeUserInfo(user, record);
  // Only a user marked by addKnownUsers goes on to the change report below.
  if (!data.removeKnownUser(static_cast<uint32_t>(idx))) return;
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) return;
  Block who(4);
  who.int32(idx);
  thing->pushRunStep(&who.params, step(&CMngNetListener::reportPlayerChanged));
  CThingsAdd::submit(thing);
}

// ---- report steps

void CMngNetListener::reportFriendItem(CStepParams* in) {
  if (!in || in->length() < static_cast<int32_t>(sizeof(PlayerRecord))) return;
  PlayerRecord record;
  in->readBytes(&record, static_cast<int32_t>(sizeof record));
  Net::_tNetFriendInfo item;
  ctx().data.makeFriendItem(record, item);
  if (Net::INetListener* l = netListener()) l->addFriendListItem(item);
}

void CMngNetListener::reportBlackItem(CStepParams* in) {
  if (!in || in->length() < static_cast<int32_t>(sizeof(PlayerRecord))) return;
  PlayerRecord record;
  in->readBytes(&record, static_cast<int32_t>(sizeof record));
  Net::_tNetBlackItem item;
  ctx().data.makeBlackItem(record, item);
  if (Net::INetListener* l = netListener()) l->addBlackListItem(item);
}

void CMngNetListener::reportPlayerInfo(CStepParams* in) {
  const int32_t idx = in ? in->readInt32() : 0;
  Net::INetListener* l = netListener();
  const int32_t code = resultPtr()->code;
  if (code != 0) {
    if (l) l->onGetPlayerInfo(1, ctx().texts.getText(resultPtr()->name, code), idx, Net::_tNetPlayerInfo());
    return;
  }
  CMngData& data = ctx().data;
  PlayerRecord record;
  data.getPlayerRecord(static_cast<uint32_t>(idx), record);
  Net::_tNetPlayerInfo player;
  data.makePlayerInfo(player, record);
  if (l) l->onGetPlayerInfo(0, std::string(), idx, player);
}

void CMngNetListener::reportPlayerChanged(CStepParams* in) {
  CMngData& data = ctx().data;
  // Without an idx the report is about the own player.
  const uint32_t idx = in && in->remaining() >= 4 ? in->readUInt32() : data.ownIdx();
  PlayerRecord record;
  data.getPlayerRecord(idx, record);
  Net::_tNetPlayerInfo player;
  data.makePlayerInfo(player, record);
  Net::INetListener* l = netListener();
  if (!l) return;
  l->onGetPlayerInfo(player);
  // A friend's entry in the friend list is updated as well, after the general player report.
  if (record.listKind == 1) {
    Net::_tNetFriendInfo item;
    data.makeFriendItem(record, item);
    l->updateFriendListItem(item, static_cast<int>(record.onlineChange));
  }
}

// ---- reply receiver

// 83
void CResponse::RecvGetUserInfo(int flag, int code, const UserRecord* user) {
  CReplyRecord record;
  if (flag != 0 || !user) {
    record.putInt32(flag != 0 ? code : -1);
    record.putInt32(user ? user->idx : 0);
  } else {
    record.putInt32(0);
    record.putInt32(user->idx);
    // The copy loses its list pointer, which would mean nothing in a byte record; the ids follow
    // as an array, and readUserWithItems reads both back.
    UserRecord copy = *user;
    const uint16_t* ids = copy.list;
    const int32_t idCount = ids ? copy.listCount : 0;
    copy.list = nullptr;
    record.put(&copy, sizeof copy);
    record.putArray(idCount, idCount ? ids : nullptr, 2);
  }
  ctx().queue.postNetResult(record.data(), record.size(), 15, step(&CNetThings::userInfoResult));
}

}  // namespace ac
