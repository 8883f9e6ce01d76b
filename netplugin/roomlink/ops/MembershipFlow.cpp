// Room membership: the operations that reach the membership handler, the role
// requests and the room black list, with their replies and reports.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/INetListener.h"
#include "net/RoomRoles.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/Listener.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/ops/LogicNet.h"
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/ops/Response.h"
#include "roomlink/room/Club.h"
#include "roomlink/room/OnMic.h"
#include "roomlink/room/RoomInfo.h"
#include "roomlink/steps/StepKit.h"
#include "roomlink/steps/ThingList.h"
#include "wire/RequestBase.h"

namespace ac {

namespace {

using kit::Block;
using kit::step;

// "设置权限" (GBK).
const char kPermissionThing[] = "\xc9\xe8\xd6\xc3\xc8\xa8\xcf\xde";
// Passed to setTimeout together with the text above. It bounds the wait for a role reply, which
// roomRoleResult would otherwise sit in for as long as no reply came.
constexpr int32_t kPermissionTicks = 30;

// Posts message `msg` to the membership handler with the record's bytes (none: no block).
void postClub(CNetContext& ctx, uint32_t msg, const CReplyRecord* record = nullptr) {
  void* block = nullptr;
  // An empty record counts as no record: the handler then gets a null block instead of one of
  // length 0.
  if (record && record->size() > 0) {
    CParamManage params(record->size());
    params.write(record->data(), 1, record->size());
    block = params.start();
  }
  postReceiverMessage(&ctx.club, msg, block);
}

using kit::roomResultWord;

// Gives an empty string for idx 0 and for a player the store does not hold. The strnlen bound
// matters because the field need not end in a zero byte when it is full.
std::string nickOf(CNetContext& ctx, uint32_t idx) {
  PlayerRecord record;
  if (idx == 0 || !ctx.data.getPlayerInfo(record, idx)) return std::string();
  return std::string(record.user.textB, strnlen(record.user.textB, sizeof record.user.textB));
}

// Brings every role reply into one layout, so that a single wait step on 74 serves all of them. A
// failed reply is identified by its ctx instead of its idx; the role requests pass the player in
// both arguments. With flag 1, idx 0 and ctx 500, the second word is 500.
void postRoleResult(CNetContext& context, int flag, int code, int idx, int ctx, int32_t roleCode) {
  CReplyRecord record;
  const int32_t r = roomResultWord(flag, code);
  record.putInt32(r);
  record.putInt32(flag != 0 ? ctx : idx);
  record.putInt32(roleCode);
  context.queue.postNetResult(record.data(), record.size(), 74, step(&CNetThings::roomRoleResult));
}

// Steps run last pushed first: addDelRoomBlack is pushed after the report and so runs before it.
// Each step has a block of its own, because the request reads {idx, add} and the report only
// {idx}. When no thing can be created, the call ends with a log line and no report to the
// listener.
void submitBlackThing(int32_t idx, uint8_t add, StepFn report) {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  Block block(5);
  block.int32(idx);
  block.byte(add);
  Block who(4);
  who.int32(idx);
  thing->pushRunStep(&who.params, report);
  thing->pushRunStep(&block.params, step(&CMngRequest::addDelRoomBlack));
  CThingsAdd::submit(thing);
}

}  // namespace

// ---- operations

// 31, 33, 37
void CLogicNet::getRoomMemberList() { postClub(ctx(), 0); }
// The club messages go in pairs, a request and the next number for its reply: 0 and 1 for members,
// 3 and 4 for applications, 5 and 6 for a decision, 7 and 8 for an own application, 9 and 10 for
// the black list. Message 2 is the unasked application notice.
void CLogicNet::getRoomApplyList() { postClub(ctx(), 3); }
void CLogicNet::getRoomBlackList() { postClub(ctx(), 9); }

// 34
void CLogicNet::applyRoomMember(int idx, int value) {
  CReplyRecord record;
  record.putInt32(idx);
  record.putInt32(value);
  postClub(ctx(), 7, &record);
}

// 35, 36
void CLogicNet::acceptApply(int idx, int idx2) {
  CReplyRecord record;
  record.putInt32(idx);
  record.putInt32(idx2);
  record.putByte(1);
  postClub(ctx(), 5, &record);
}

// Shares message 5 with acceptApply; only the last byte tells the two apart, 1 to accept and 0 to
// refuse.
void CLogicNet::refuseApply(int idx, int idx2) {
  CReplyRecord record;
  record.putInt32(idx);
  record.putInt32(idx2);
  record.putByte(0);
  postClub(ctx(), 5, &record);
}

// 32
void CLogicNet::setRoomPermission(int unused, int idx, int roleCode) {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  Block block(12);
  block.int32(unused);
  block.int32(idx);
  block.int32(roleCode);
  Block who(4);
  who.int32(idx);
  // Pushed in reverse of the running order: the request goes out first, then the wait for 74 takes
  // the reply, and the report comes last. Changing the order of these three pushes would report
  // before anything was sent.
  thing->pushRunStep(&who.params, step(&CMngNetListener::reportSetPermission));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::roomRoleResult), 74);
  thing->pushRunStep(&block.params, step(&CMngRequest::setRoomPermission));
  thing->setTimeout(kPermissionTicks, true, kPermissionThing);
  CThingsAdd::submit(thing);
}

// 38, 39: the request step adds its own wait.
void CLogicNet::addRoomBlack(int idx) { submitBlackThing(idx, 1, step(&CMngNetListener::reportAddRoomBlack)); }
void CLogicNet::delRoomBlack(int idx) { submitBlackThing(idx, 0, step(&CMngNetListener::reportDelRoomBlack)); }

// ---- request steps

// {value (ignored), idx, role code}
void CMngRequest::setRoomPermission(CStepParams* in) {
  // A result already set means the thing has failed, so no request goes out.
  if (resultPtr()->code != 0 || !in) return;
  // Skips the first word, which still has to be read to reach idx and the role code behind it.
  in->readInt32();
  const int32_t idx = in->readInt32();
  const int32_t role = in->readInt32();
  RequestBase& request = ctx().request;
  int sent = 0;
  switch (role) {
    case Net::kRoleOwner:
    // These two roles cannot be given by a request: the step fails at once with 122, which
    // reportSetPermission turns into the text for the listener.
    case Net::kRoleGm: setResult(122); return;
    case Net::kRoleViceOwner: sent = request.SetRoomSubHost(idx, idx); break;
    case Net::kRoleHost: sent = request.SetRoomPeside(idx, idx); break;
    case Net::kRoleHostAssistant: sent = request.SetRoomPesideAssistant(idx, idx); break;
    case Net::kRoleMember: sent = request.SetRoomMember(idx, idx); break;
    case Net::kRoleUser:
      // Taking the role away has two forms: the own player leaves the membership, while another
      // player is removed from it. For example, with own idx 500, a call for 500 sends
      // ExitRoomMember and a call for 700 sends UnchainMember. Both replies arrive as kRoleUser on
      // 74.
      sent = static_cast<uint32_t>(idx) == ctx().data.ownIdx() ? request.ExitRoomMember()
                                                               : request.UnchainMember(idx, idx);
      break;
    default: return;
  }
  if (sent != 0) setResult(-1);
}

// {idx, add flag byte (optional: an add)}
void CMngRequest::addDelRoomBlack(CStepParams* in) {
  if (!in) return;
  const int32_t idx = in->readInt32();
  const uint8_t add = in->remaining() >= 1 ? in->readByte() : 1;
  // Only an add is checked against the held list; a removal always goes to the server. The idx is
  // put in the shared texts first, since the text for 131 names the player.
  if (add == 1 && ctx().club.isInBlackList(idx)) {
    ctx().texts.bIdx = idx;
    setResult(131);
    return;
  }
  if (ctx().request.AddDelBlack(idx, static_cast<char>(add)) != 0) {
    // Neither report has a text of its own for 129: the add report shows 130 instead and the
    // delete report 133.
    setResult(129);
    return;
  }
  Block own(5);
  own.int32(idx);
  own.byte(add);
  // The step replaces itself by the wait. It must come off before the push, as popStep takes the
  // top step and would otherwise remove the new wait. The block goes along so that roomBlackResult
  // can tell its own answer from that of another black list request.
  popStep();
  pushWaitStep(step(&CNetThings::roomBlackResult), 76, &own.params, false);
}

// ---- processing steps

// {R, idx, role code} (74)
void CNetThings::roomRoleResult(CStepParams*) {
  // Only a failure is carried into the thing's result. A success changes no stored role here; the
  // store and the role counts are changed by roleChangeNotice when the role notice comes.
  if (resultPtr()->code != 0) return;
  const int32_t code = resultData()->readInt32();
  if (code != 0) setResult(code);
}

// {R, idx, operation} (76); with its own {idx, add flag}
void CNetThings::roomBlackResult(CStepParams* own) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  const int32_t idx = in->readInt32();
  const int32_t operation = in->readInt32();
  // Several black list things may wait on 76 at once, so an answer for another idx sends this one
  // back to waiting. A thing waiting for 500 that is resumed with {0, 700, 1} leaves the list
  // alone and waits on. The comparison is made only when the step was resumed, not for other kinds
  // of run.
  if (currentKind() == Resumed && own && own->remaining() >= 4 && own->readInt32() != idx) {
    waitAgain();
    return;
  }
  // The server's 3033 becomes 131, the code addDelRoomBlack sets when the idx is already in the
  // held list, so both cases reach the listener with the same text.
  if (code == 3033) {
    setResult(131);
    return;
  }
  if (code != 0) {
    setResult(code);
    return;
  }
  if (operation == 1)
    ctx().club.addBlack(idx);
  else
    ctx().club.removeBlack(idx);
}

// ---- report steps

void CMngNetListener::reportSetPermission(CStepParams* in) {
  // The idx comes from the report's own block, not from the reply, so the listener learns the
  // player even when no reply was received.
  const int32_t idx = in ? in->readInt32() : 0;
  Net::INetListener* l = netListener();
  if (!l) return;
  const ThingResult* result = resultPtr();
  if (result->code != 0)
    l->onSetRoomPlayerPermissions1(1, ctx().texts.getText(result->name, result->code), idx);
  else
    l->onSetRoomPlayerPermissions1(0, std::string(), idx);
}

// A success carries text 132 with the idx and nick; a failure carries idx 0 and an empty nick.
// Codes 3034, 10001 and 131 keep their own text and the rest share 130, so a failed send (129) is
// shown as 130.
void CMngNetListener::reportAddRoomBlack(CStepParams* in) {
  const int32_t idx = in ? in->readInt32() : 0;
  Net::INetListener* l = netListener();
  if (!l) return;
  const ThingResult* result = resultPtr();
  const int32_t code = result->code;
  CMngStr& texts = ctx().texts;
  if (code == 0) {
    l->onAddRoomBlackListItem(0, texts.getText(result->name, 132), idx, nickOf(ctx(), static_cast<uint32_t>(idx)));
    return;
  }
  // An idx already listed keeps its own text, which names the player.
  const int32_t textCode = code == 3034 || code == 10001 || code == 131 ? code : 130;
  l->onAddRoomBlackListItem(1, texts.getText(result->name, textCode), 0, std::string());
}

void CMngNetListener::reportDelRoomBlack(CStepParams* in) {
  const int32_t idx = in ? in->readInt32() : 0;
  Net::INetListener* l = netListener();
  if (!l) return;
  const ThingResult* result = resultPtr();
  const int32_t code = result->code;
  CMngStr& texts = ctx().texts;
  // For a removal this code is dropped without any call to the listener, while the add report
  // shows a text for it.
  if (code == 3034) return;
  if (code == 0) {
    l->onDeleteRoomBlackListItem(0, texts.getText(result->name, 134), idx, nickOf(ctx(), static_cast<uint32_t>(idx)));
    return;
  }
  l->onDeleteRoomBlackListItem(1, texts.getText(result->name, code == 10001 ? 10001 : 133), 0, std::string());
}

// ---- reply receivers

// 10 (room 1085, the answer to GetRoomApplyList): the applications as 44-byte entries.
void CResponse::RecvRoomMemberList(int flag, int code, const RoomMemberList* list, int) {
  CReplyRecord record;
  if (flag != 0 || !list) {
    // The first word is 0 only for a success. A failure without a code, or a missing list, becomes
    // -1, so flag 1 with code 0 cannot pass for an empty list. The two list receivers below do the
    // same.
    record.putInt32(flag != 0 && code != 0 ? code : -1);
  } else {
    record.putInt32(0);
    // A null array or a negative count is sent on as an empty list, so the loop and the handler
    // never see a count without entries.
    const int32_t count = list->entries && list->count > 0 ? list->count : 0;
    record.putInt32(count);
    for (int32_t i = 0; i < count; ++i) {
      const RoomMemberEntry& from = list->entries[i];
      // Zeroed first, so that the text stays terminated: the copy below stops one byte short of
      // the field, and at the end of a nick that fills its own array.
      ClubApplyEntry entry{};
      entry.idx = from.idx;
      entry.value = from.value;
      entry.flag = from.role;
      std::memcpy(entry.text, from.nick, std::min(sizeof entry.text - 1, strnlen(from.nick, sizeof from.nick)));
      record.put(&entry, sizeof entry);
    }
  }
  postClub(ctx(), 4, &record);
}

// 14 (room 1087, the answer to GetRoomMemberList): the members as 8-byte entries.
void CResponse::RecvRoomApplyList(int flag, int code, const RoomIdxList* list, int) {
  CReplyRecord record;
  if (flag != 0 || !list) {
    record.putInt32(flag != 0 && code != 0 ? code : -1);
  } else {
    record.putInt32(0);
    const int32_t count = list->idx && list->count > 0 ? list->count : 0;
    record.putInt32(count);
    // The count is in entries of 8 bytes, not in single int32 values: a count of 3 copies 24 bytes
    // from list->idx. The black list below uses the same list type with 4 bytes for each entry.
    record.put(count ? list->idx : nullptr, static_cast<size_t>(count) * sizeof(ClubMemberEntry));
  }
  postClub(ctx(), 1, &record);
}

// 22 (room 1086)
void CResponse::RecvRoomBlackList(int flag, int code, const RoomIdxList* list, int) {
  CReplyRecord record;
  if (flag != 0 || !list) {
    record.putInt32(flag != 0 && code != 0 ? code : -1);
  } else {
    record.putInt32(0);
    const int32_t count = list->idx && list->count > 0 ? list->count : 0;
    record.putArray(count, count ? list->idx : nullptr, 4);
  }
  postClub(ctx(), 10, &record);
}

// 11
void CResponse::RecvApplyRoomMember(int flag, int code, int ctx) {
  CReplyRecord record;
  record.putInt32(roomResultWord(flag, code));
  record.putInt32(ctx);
  // The parameter ctx hides the member function of that name, hence this->ctx() here and in the
  // other receivers with such a parameter.
  postClub(this->ctx(), 8, &record);
}

// 12: on failure the request's context, which is the applicant.
void CResponse::RecvAuditAddApply(int flag, int code, int idx, int ctx) {
  CReplyRecord record;
  record.putInt32(roomResultWord(flag, code));
  record.putInt32(flag != 0 ? ctx : idx);
  postClub(this->ctx(), 6, &record);
}

// 115
void CResponse::RecvClubApplyNotify(int idx, int value) {
  CReplyRecord record;
  record.putInt32(idx);
  record.putByte(static_cast<uint8_t>(value));
  postClub(ctx(), 2, &record);
}

// 15, 16, 18, 20, 147, 141: the role replies (74).
void CResponse::RecvUnchainMember(int flag, int code, int idx, int ctx) {
  postRoleResult(this->ctx(), flag, code, idx, ctx, Net::kRoleUser);
}
void CResponse::RecvSetRoomPesideAssistant(int flag, int code, int idx, int ctx) {
  postRoleResult(this->ctx(), flag, code, idx, ctx, Net::kRoleHostAssistant);
}
void CResponse::RecvSetRoomPeside(int flag, int code, int idx, int ctx) {
  postRoleResult(this->ctx(), flag, code, idx, ctx, Net::kRoleHost);
}
void CResponse::RecvSetRoomSubHost(int flag, int code, int idx, int ctx) {
  postRoleResult(this->ctx(), flag, code, idx, ctx, Net::kRoleViceOwner);
}
void CResponse::RecvSetRoomMember(int flag, int code, int idx, int ctx) {
  postRoleResult(this->ctx(), flag, code, idx, ctx, Net::kRoleMember);
}
// This reply names no player, so 0 stands for idx and ctx. That does no harm to the waiting step,
// as roomRoleResult reads only the result word.
void CResponse::RecvExitRoomMember(int flag, int code) { postRoleResult(ctx(), flag, code, 0, 0, Net::kRoleUser); }

// 23: the failed answer names its player as well, so that its thing ends.
void CResponse::RecvAddDelBlack(int flag, int code, int idx, int type) {
  CReplyRecord record;
  record.putInt32(roomResultWord(flag, code));
  record.putInt32(idx);
  record.putInt32(type);
  ctx().queue.postNetResult(record.data(), record.size(), 76, step(&CNetThings::roomBlackResult));
}

// ---- role and membership notices

namespace {

// A thing of the notice step with the record, then the changed-player report of `idx`.
void submitNotice(const CReplyRecord& record, StepFn notice, const int32_t* idx) {
  // The report is pushed before the notice step and therefore runs after it, when the notice has
  // already changed the stored player. A null idx leaves the report out.
  CThingsAdd* thing = CThingsAdd::create(8);
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  Block block(record.size());
  block.bytes(record.data(), record.size());
  Block who(4);
  if (idx) {
    who.int32(*idx);
    thing->pushRunStep(&who.params, step(&CMngNetListener::reportPlayerChanged));
  }
  thing->pushRunStep(&block.params, notice);
  CThingsAdd::submit(thing);
}

// The role here is the stored role number (4, 5, 6 or 8 from the callers below), not a Net::kRole
// code; roleChangeNotice converts it for the listener.
void submitRoleNotice(int operatorIdx, int playerIdx, int32_t role) {
  CReplyRecord record;
  record.putInt32(operatorIdx);
  record.putInt32(playerIdx);
  record.putInt32(role);
  const int32_t who = playerIdx;
  submitNotice(record, step(&CNetThings::roleChangeNotice), &who);
}

// {room id, [name text when the room id is not 0], a, b, byte}
void submitClubNotice(StepFn notice, int32_t roomId, const char* name, int32_t nameCap, int32_t a, int32_t b,
                      uint8_t flag, const int32_t* reported) {
  CReplyRecord record;
  record.putInt32(roomId);
  // The name is written only behind a room id other than 0, and readClubHead reads it under the
  // same condition. The two must change together, or each later field would be read from the wrong
  // place.
  if (roomId != 0) record.putText(name, name ? static_cast<int32_t>(std::strlen(name)) : 0, nameCap);
  record.putInt32(a);
  record.putInt32(b);
  record.putByte(flag);
  submitNotice(record, notice, reported);
}

// A record held with its user part; else the fetch is pushed and the step runs again.
bool heldOrFetched(CThingBase& me, int32_t idx) {
  PlayerRecord record;
  if (me.ctx().data.getPlayerInfo(record, static_cast<uint32_t>(idx)) && record.userMark == 2) return true;
  if (me.currentKind() == Rerun) return true;  // the fetch did not bring it: go on with what is held
  Block who(4);
  who.int32(idx);
  me.pushRunStep(step(&CDataThings::fetchPlayerInfo), &who.params);
  return false;
}

// Call it after popStep, since a report pushed earlier would be the step that popStep removes. The
// kinds are those of reportManagerChange: 1 adds, 2 updates and 3 deletes an item.
void pushManagerChange(CThingBase& me, int32_t kind, int32_t idx, int32_t role) {
  Block change(12);
  change.int32(kind);
  change.int32(idx);
  change.int32(role);
  me.pushRunStep(step(&CMngNetListener::reportManagerChange), &change.params);
}

// The membership notices' common head: the room (0: the target room) and the
// "forsake!!!" test for a notice the room itself also brings.
struct ClubHead {
  int32_t roomId = 0;
  bool given = false;
};

ClubHead readClubHead(CNetContext& ctx, CStepParams* in) {
  ClubHead head;
  head.roomId = in ? in->readInt32() : 0;
  head.given = head.roomId != 0;
  // The name is not used, but it has to be read to bring the block to the fields behind it.
  if (head.given)
    in->readText();
  else
    head.roomId = ctx.data.targetRoom();
  return head;
}

// Drops the copy of a notice that names its room when the room's own notice, with room id 0,
// covers the same event. For the own player the notice's room counts, for another member the room
// number in the own player's textI. With target room 1234 and own textI "1234", a notice for
// another member with a room id and flag 1 is dropped. A notice with room id 0 or flag 0 always
// passes.
bool forsaken(CNetContext& ctx, const ClubHead& head, int32_t member, uint8_t flag) {
  if (!head.given || !flag) return false;
  CMngData& data = ctx.data;
  int32_t concerned = head.roomId;
  if (static_cast<uint32_t>(member) != data.ownIdx()) {
    PlayerRecord own;
    data.getPlayerRecord(data.ownIdx(), own);
    concerned = std::atoi(std::string(own.user.textI, strnlen(own.user.textI, sizeof own.user.textI)).c_str());
  }
  if (concerned != data.targetRoom()) return false;
  logInfo("forsake!!!");
  return true;
}

}  // namespace

// {operator, player, role number}
void CNetThings::roleChangeNotice(CStepParams* in) {
  if (!in) return;
  const int32_t operatorIdx = in->readInt32();
  const int32_t playerIdx = in->readInt32();
  const int32_t role = in->readInt32();
  if (!heldOrFetched(*this, operatorIdx) || !heldOrFetched(*this, playerIdx)) return;
  // Both players have been dealt with by now, so the step can come off; the manager report pushed
  // below then takes its place.
  popStep();
  CMngData& data = ctx().data;
  PlayerRecord record;
  data.getPlayerRecord(static_cast<uint32_t>(playerIdx), record);
  int32_t oldRole = 0;
  const int32_t change = data.updatePlayerClub(&oldRole, role, record, static_cast<uint32_t>(data.targetRoom()));
  const uint32_t memberRoom = static_cast<uint32_t>(std::strtoul(record.user.textI, nullptr, 10));
  // The manager list concerns the room the player is in: the change is reported only if the
  // player's membership room, kept as decimal text in textI, is also the room of the record.
  if (memberRoom != 0 && memberRoom == record.roomId) pushManagerChange(*this, change, playerIdx, role);
  CMngStr& texts = ctx().texts;
  // The texts are built from these shared fields, so they must be set before getText.
  texts.oIdx = operatorIdx;
  texts.bIdx = playerIdx;
  texts.power = role;
  const std::string done = texts.getText(resultPtr()->name, 124);
  if (Net::INetListener* l = netListener())
    l->onSetRoomPlayerPermissions(0, std::string(), done, operatorIdx, playerIdx,
                                  static_cast<int>(CMngData::roleCodeOf(role - 1)));
  // Moves the player from one count to the other: a change from 6 to 5 lowers the count of 6 and
  // raises that of 5.
  ctx().roomInfo.decRoleCount(oldRole);
  ctx().roomInfo.incRoleCount(role);
}

// {room id, [text], operator, new member (0: the own player), accepted byte}
void CNetThings::clubAddNotice(CStepParams* in) {
  if (!in) return;
  // Logged on the first run only; a rerun after a fetch is still the same notice.
  if (currentKind() == Run) logInfo("recv add club notice!!!");
  CMngData& data = ctx().data;
  const ClubHead head = readClubHead(ctx(), in);
  const int32_t operatorIdx = in->readInt32();
  int32_t member = in->readInt32();
  // RecvAddClubMessage sends 0 here, as its message is addressed to the own player.
  if (member == 0) member = static_cast<int32_t>(data.ownIdx());
  const uint8_t accepted = in->readByte();
  if (forsaken(ctx(), head, member, accepted)) {
    setResult(-1);
    return;
  }
  if (!heldOrFetched(*this, operatorIdx) || !heldOrFetched(*this, member)) return;
  popStep();
  CMngStr& texts = ctx().texts;
  texts.oIdx = operatorIdx;
  texts.bIdx = member;
  Net::INetListener* l = netListener();
  // A refusal is only reported, with flag 1 and text 142; the stored player and the member list
  // stay as they are.
  if (!accepted) {
    const std::string no = texts.getText(resultPtr()->name, 142);
    if (l) l->onSetRoomPlayerPermissions(1, std::string(), no, operatorIdx, member, Net::kRoleMember);
    return;
  }
  const std::string added = texts.getText(resultPtr()->name, 141);
  if (l) l->onSetRoomPlayerPermissions(0, std::string(), added, operatorIdx, member, Net::kRoleMember);
  PlayerRecord record;
  data.getPlayerRecord(static_cast<uint32_t>(member), record);
  // textJ holds the role number as text. A player already stored with 6 needs no update, but is
  // still passed to addMember below.
  if (std::atoi(std::string(record.user.textJ, strnlen(record.user.textJ, sizeof record.user.textJ)).c_str()) != 6)
    data.updatePlayerClub(nullptr, 6, record, static_cast<uint32_t>(head.roomId));
  ctx().club.addMember(member);
}

// {room id, [text], leaving player, operator, kick byte}
void CNetThings::clubExitNotice(CStepParams* in) {
  if (!in) return;
  if (currentKind() == Run) logInfo("recv exit club notice!!!");
  CMngData& data = ctx().data;
  const ClubHead head = readClubHead(ctx(), in);
  const int32_t leaving = in->readInt32();
  const int32_t operatorIdx = in->readInt32();
  const uint8_t kicked = in->readByte();
  if (forsaken(ctx(), head, leaving, kicked)) {
    setResult(-1);
    return;
  }
  // Comes before the fetch, so the member list is right even while the player is being fetched; a
  // rerun calls it once more for the same idx.
  ctx().club.removeMember(leaving);
  if (!heldOrFetched(*this, leaving)) return;
  popStep();
  PlayerRecord record;
  data.getPlayerRecord(static_cast<uint32_t>(leaving), record);
  int32_t oldRole = 0;
  data.updatePlayerClub(&oldRole, 0, record, static_cast<uint32_t>(head.roomId));
  // Uses the role held before the update, since the new one is already 0. These are the four
  // numbers the role notices give out, so a plain member (6) is taken off the manager list as
  // well.
  const bool manager = oldRole == 4 || oldRole == 5 || oldRole == 6 || oldRole == 8;
  if (manager && head.roomId == data.targetRoom()) pushManagerChange(*this, 3, leaving, 0);
  CMngStr& texts = ctx().texts;
  texts.oIdx = operatorIdx;
  texts.bIdx = leaving;
  texts.power = 0;
  // The same byte that forsaken tests picks the text: 143 for a player removed by the operator,
  // 144 for one who left.
  const std::string out = texts.getText(resultPtr()->name, kicked ? 143 : 144);
  if (Net::INetListener* l = netListener())
    l->onSetRoomPlayerPermissions(0, std::string(), out, operatorIdx, leaving, Net::kRoleUser);
  ctx().roomInfo.decRoleCount(oldRole);
}

// {kind, idx, (skipped)}
void CMngNetListener::reportManagerChange(CStepParams* in) {
  if (!in) return;
  const int32_t kind = in->readInt32();
  const int32_t idx = in->readInt32();
  Net::INetListener* l = netListener();
  if (!l) return;
  CMngData& data = ctx().data;
  PlayerRecord record;
  data.getPlayerRecord(static_cast<uint32_t>(idx), record);
  Net::_tNetRoomUserItem item;
  data.makeRoomUserItem(item, record);
  if (kind == 1)
    l->addRoomManageListItem(item);
  else if (kind == 2)
    l->updateRoomManageListItem(item);
  else if (kind == 3)
    l->deleteRoomManageListItem(idx);
}

// 17, 19, 21, 148: (operator, player) with the role number of the notice.
void CResponse::RecvSetRoomPesideAssistantNotify(int, int idx, int value) { submitRoleNotice(idx, value, 5); }
void CResponse::RecvSetRoomPesideNotify(int, int idx, int value) { submitRoleNotice(idx, value, 4); }
void CResponse::RecvSetRoomSubHostNotify(int, int idx, int value) { submitRoleNotice(idx, value, 8); }
void CResponse::RecvSetRoomMemberNotify(int, int idx, int value) { submitRoleNotice(idx, value, 6); }

// 97, 99, 100, 102 (lobby) and 98, 101, 103 (room).
void CResponse::RecvAddClubNotice(int, int idx, const char* name, int roomId, int value) {
  // Go by position here, not by parameter name: idx fills the room id, roomId the operator and
  // value the new member. The call (0, 1234, name, 500, 700) gives {1234, name, 500, 700, 1}.
  const int32_t who = value;
  submitClubNotice(step(&CNetThings::clubAddNotice), idx, name, 19, roomId, value, 1, &who);
}
void CResponse::RecvAddClubMessage(int, int idx, const char* name, int value) {
  // The 0 byte makes this a refusal in clubAddNotice, and the member 0 stands for the own player.
  // No stored player changes, so no changed-player report is asked for.
  submitClubNotice(step(&CNetThings::clubAddNotice), idx, name, 19, value, 0, 0, nullptr);
}
void CResponse::RecvExitClubNotice(int, int idx, const char* name, int value) {
  const int32_t who = value;
  // Player and operator are the same, as the player left unasked; the byte 0 selects the text for
  // leaving and keeps forsaken from dropping the notice.
  submitClubNotice(step(&CNetThings::clubExitNotice), idx, name, 0, value, value, 0, &who);
}
void CResponse::RecvDelClubNotice(int, int idx, const char* name, int roomId, int value) {
  const int32_t who = value;
  // The exit layout has the leaving player first and the operator second, the reverse of the add
  // layout, so value comes before roomId here.
  submitClubNotice(step(&CNetThings::clubExitNotice), idx, name, 0, value, roomId, 1, &who);
}
void CResponse::RecvRoomAddClubNotice(int opIdx, int ret) {
  const int32_t who = ret;
  // Room id 0 makes readClubHead use the target room, and no name is written.
  submitClubNotice(step(&CNetThings::clubAddNotice), 0, nullptr, 0, opIdx, ret, 1, &who);
}
void CResponse::RecvRoomExitClubNotice(int idx) {
  const int32_t who = idx;
  submitClubNotice(step(&CNetThings::clubExitNotice), 0, nullptr, 0, idx, idx, 0, &who);
}
void CResponse::RecvRoomDelClubNotice(int idx, int value) {
  const int32_t who = value;
  submitClubNotice(step(&CNetThings::clubExitNotice), 0, nullptr, 0, value, idx, 1, &who);
}

}  // namespace ac

namespace ac {

// 56
void CLogicNet::getRoomMemberStatistics() { postReceiverMessage(&ctx().roomInfo, 24, nullptr); }

// 54: the room state of the handlers and of the store cleared, then the cached groups.
void CLogicNet::clearRoomData() {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  // Pushed first to run last: the groups are reported once clearRoom has emptied the handlers and
  // the store.
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportRoomGroups));
  thing->pushRunStep(nullptr, step(&CUIThings::clearRoom));
  CThingsAdd::submit(thing);
}

void CUIThings::clearRoom(CStepParams*) {
  ctx().club.clear();
  ctx().onMic.clear();
  ctx().roomInfo.clear();
  ctx().data.clearRoomState();
  logInfo("clear room data!");
}

}  // namespace ac

namespace ac {

// {idx int32, flag byte}: a game manager named (1) or no longer (else).
void CNetThings::managerChangeNotice(CStepParams* in) {
  if (!in) return;
  const int32_t idx = in->readInt32();
  const uint8_t flag = in->readByte();
  CMngData& data = ctx().data;
  PlayerRecord record;
  // A player who is not held is passed over without a fetch, unlike in the membership notices.
  if (!data.getPlayerInfo(record, static_cast<uint32_t>(idx))) return;
  // "管理员房间" (GBK).
  static const char kManagerRoom[] = "\xb9\xdc\xc0\xed\xd4\xb1\xb7\xbf\xbc\xe4";
  auto put = [](char* dst, size_t size, const char* text) {
    // Filling with zeros first and copying at most size - 1 bytes keeps the field terminated and
    // leaves nothing of a longer old text behind.
    std::memset(dst, 0, size);
    std::memcpy(dst, text, std::min(size - 1, std::strlen(text)));
  };
  const bool here = record.roomId != 0 && record.roomId == static_cast<uint32_t>(data.targetRoom());
  Net::INetListener* l = netListener();
  // The membership fields are written directly as text: role "7", the room name and room "10000"
  // for a manager, otherwise "0", an empty name and "0". Any flag other than 1 takes the second
  // branch.
  if (flag == 1) {
    put(record.user.textJ, sizeof record.user.textJ, "7");
    put(record.user.textK, sizeof record.user.textK, kManagerRoom);
    put(record.user.textI, sizeof record.user.textI, "10000");
  } else {
    put(record.user.textJ, sizeof record.user.textJ, "0");
    put(record.user.textK, sizeof record.user.textK, "");
    put(record.user.textI, sizeof record.user.textI, "0");
  }
  // Stored before the listener is called, so a listener that asks for the player in its callback
  // meets the new values.
  data.setPlayerInfo(record);
  if (l && here) {
    if (flag == 1) {
      Net::_tNetRoomUserItem item;
      data.makeRoomUserItem(item, record);
      l->addRoomManageListItem(item);
    } else {
      l->deleteRoomManageListItem(idx);
    }
  }
  Net::_tNetPlayerInfo player;
  data.makePlayerInfo(player, record);
  if (l) l->onGetPlayerInfo(player);
}

// 189
void CResponse::RecvRoomManagerChange(int gmIdx, int isAdd) {
  CReplyRecord record;
  record.putInt32(gmIdx);
  record.putByte(static_cast<uint8_t>(isAdd));
  // No changed-player report is requested, because managerChangeNotice itself ends with
  // onGetPlayerInfo.
  submitNotice(record, step(&CNetThings::managerChangeNotice), nullptr);
}

}  // namespace ac
