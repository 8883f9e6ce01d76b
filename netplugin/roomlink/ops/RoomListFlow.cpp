// The lobby's room list: the lists after the lobby login, the room-list refresh,
// room information, room creation and the room-list notices.
#include <algorithm>
#include <cstdio>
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
#include "roomlink/frame/TimerMgr.h"
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/ops/Response.h"
#include "roomlink/steps/StepKit.h"
#include "roomlink/steps/ThingList.h"
#include "wire/RequestBase.h"
#include "wiretalk/request/RequestRecords.h"

namespace ac {

namespace {

using kit::Block;
using kit::step;

// Handed to startTimer for kRoomInfoRefresh once reportRoomList has listed the held rooms;
// finishLoginRoom stops that timer when a room is entered.
constexpr int32_t kRoomListTicks = 30;
// Shared by both ends of the logo notice: RecvRoomLogoNotify passes 128 as its limit, the zero
// included, and roomLogoNotice copies up to 127 characters. infoText must stay longer than 127
// bytes, or the copied path loses its closing zero.
constexpr int32_t kLogoChars = 127;
// createRoom fills this block with raw bytes from the step parameters and hands it on unchanged,
// so whoever packs those parameters depends on the same 32 bytes.
static_assert(sizeof(ResultData_CreateRoom) == 32, "creation block");

// A tolerant step clears what an earlier list left; a time-out also restarts the time-out.
void clearEarlierCode(CThingBase& me) {
  // The time-out code has to be tested before setResult(0) wipes it.
  if (me.resultPtr()->code == 9999) me.restartTimeout();
  me.setResult(0);
}

const std::string& textOf(CThingBase& me, int32_t code) { return me.ctx().texts.getText(me.resultPtr()->name, code); }

// A missing or short parameter block reads as id 0 instead of failing; the callers go on to look
// that id up like any other.
int32_t firstInt(CStepParams* in) { return in && in->remaining() >= 4 ? in->readInt32() : 0; }

// The client room of a held room, or an empty one carrying only the id.
Net::_tNetRoomInfo clientRoom(CNetContext& ctx, uint32_t roomId) {
  // getRoomRecord also accepts an id that is not held, so a caller that must tell an unknown room
  // apart has to ask getRoomInfo first, as reportRoomInfo does.
  CMngData& data = ctx.data;
  RoomRecord room;
  data.getRoomRecord(room, roomId);
  Net::_tNetRoomInfo out;
  data.makeRoomInfo(out, room);
  return out;
}

void submitOne(StepFn fn, int32_t value) {
  // When no thing can be created the step is dropped without a result or a log line, so use this
  // for notifications and not for work that something waits on.
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) return;
  Block who(4);
  who.int32(value);
  thing->pushRunStep(&who.params, fn);
  CThingsAdd::submit(thing);
}

// A thing that waits for the information of one room (27), then reports it with `report`.
CThingsAdd* roomInfoThing(int32_t roomId, StepFn report) {
  // Steps form a stack: the one pushed last runs first. The report is therefore pushed before the
  // wait and runs once the reply has been applied. Both get the room id; roomInfoResult uses it to
  // recognise its own reply.
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) return nullptr;
  Block who(4);
  who.int32(roomId);
  thing->pushRunStep(&who.params, report);
  thing->pushWaitStep(&who.params, false, step(&CNetThings::roomInfoResult), 27);
  return thing;
}

// Asks for the room and parks its thing; the thing goes when the request is refused.
bool askRoomInfo(CNetContext& ctx, int32_t roomId, StepFn report) {
  CThingsAdd* thing = roomInfoThing(roomId, report);
  if (!thing) return false;
  int id = roomId;
  // The request goes out before the thing is submitted, so a refusal leaves nothing parked for a
  // reply that will not come. Until submit the thing belongs to this function, which is why the
  // refusal path deletes it.
  if (ctx.request.GetRoomInfo(id, 1, &id) != 0) {
    delete thing;
    return false;
  }
  CThingsAdd::submit(thing);
  return true;
}

// The record of a reply or notice, posted under the wait id or run as a thing.
void postRecord(CNetContext& ctx, const CReplyRecord& record, int32_t waitId, StepFn fn) {
  ctx.queue.postNetResult(record.data(), record.size(), waitId, fn);
}

void submitRecord(const CReplyRecord& record, StepFn fn) {
  // The record becomes the data of a thing with a single step. That step reads the fields in the
  // order the receiver put them, so both sides have to change together.
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) return;
  CParamManage params(record.size());
  params.setOwned(true);
  params.write(record.data(), 1, record.size());
  thing->pushRunStep(&params, fn);
  CThingsAdd::submit(thing);
}

// The player leaves the room's owner fields, or takes them for `room`; shown again.
void changeOwner(CThingBase& me, uint32_t idx, const RoomRecord* room) {
  // Index 0 stands for no owner, which lets roomInfoResult pass its old and new values unchecked.
  // A player whose record is not held with userMark 2 is left alone.
  if (idx == 0) return;
  CMngData& data = me.ctx().data;
  PlayerRecord record;
  if (!data.getPlayerInfo(record, idx) || record.userMark != 2) return;
  UserRecord& user = record.user;
  // Clearing comes first: for a former owner it is the whole change, and for a new one the zeros
  // terminate the name that memcpy brings in. Room 1200 gives textI "1200", textJ "1" and at most
  // 49 bytes of the name in textK.
  std::memset(user.textI, 0, sizeof user.textI);
  std::memset(user.textJ, 0, sizeof user.textJ);
  std::memset(user.textK, 0, sizeof user.textK);
  if (room) {
    std::snprintf(user.textI, sizeof user.textI, "%u", room->roomId);
    std::strcpy(user.textJ, "1");
    std::memcpy(user.textK, room->name, strnlen(room->name, std::min<size_t>(49, sizeof user.textK - 1)));
  }
  data.setPlayerInfo(record);
  // The report is pushed on the running thing, so the calling step must have popped itself before
  // it gets here.
  Block who(4);
  who.int32(static_cast<int32_t>(idx));
  me.pushRunStep(step(&CMngNetListener::reportPlayerChanged), &who.params);
}

}  // namespace

// ---- request steps

void CMngRequest::getRoomSimpleInfo(CStepParams*) {
  // An earlier failure turns this step into a no-op, so the rest of the thing runs down to its
  // report without sending further requests.
  if (resultPtr()->code != 0) return;
  if (ctx().request.GetRoomSimpleInfo() != 0) setResult(-1);
}

// The reply's form is passed on as the mode of the list, and mode 2 is what lets
// roomSimpleInfoResult drop temporary rooms.
void CMngRequest::getRoomSimpleInfoEx(CStepParams*) {
  if (resultPtr()->code != 0) return;
  if (ctx().request.GetRoomSimpleInfoEx(2) != 0) setResult(-1);
}

// Without parameters an all-zero block is sent. A refusal leaves 174 as the result, the code from
// which reportCreateRoom looks up its text.
void CMngRequest::createRoom(CStepParams* in) {
  ResultData_CreateRoom block{};
  if (in) in->readBytes(&block, static_cast<int32_t>(sizeof block));
  if (ctx().request.CreateRoom(&block) != 0) setResult(174);
}

// Unlike getRoomSimpleInfo, this step does not stop at an earlier error: the code is cleared, so
// one failed list does not keep the next from being asked for.
void CMngRequest::getRoomListEx(CStepParams*) {
  clearEarlierCode(*this);
  if (ctx().request.GetRoomListEx(0, 2) != 0) setResult(-1);
}

void CMngRequest::getOnlineTime(CStepParams*) {
  clearEarlierCode(*this);
  if (ctx().request.GetOnlineTime(static_cast<int>(ctx().data.ownIdx())) != 0) setResult(-1);
}

void CMngRequest::getGiftInfo(CStepParams*) {
  clearEarlierCode(*this);
  if (ctx().request.GetGiftInfo() != 0) setResult(-1);
}

void CMngRequest::getUserSeel(CStepParams* in) {
  clearEarlierCode(*this);
  std::vector<int> idxs;
  int32_t count = 0;
  // The parameters may carry a counted array of player indexes. A missing or empty one falls back
  // to the own index, so the request names at least one player. The bytes are copied out because
  // they lie in a packed block that need not be aligned for int.
  const uint8_t* ids = in ? in->readArray(count, 4) : nullptr;
  if (ids && count > 0) {
    idxs.resize(static_cast<size_t>(count));
    std::memcpy(idxs.data(), ids, idxs.size() * 4);
  } else {
    idxs.push_back(static_cast<int>(ctx().data.ownIdx()));
  }
  if (ctx().request.GetUserSeel(idxs.data(), static_cast<int>(idxs.size())) != 0) setResult(-1);
}

// Works in two ways. With a room id it just sends the request and parks nothing, so the reply goes
// to whatever waits under 27. Without one it asks for the held rooms one by one, giving each its
// own thing that waits for the reply and then refreshes the client's row.
void CMngRequest::refreshRoomInfos(CStepParams* in) {
  if (in && in->remaining() >= 4) {
    int id = in->readInt32();
    if (ctx().request.GetRoomInfo(id, 1, &id) != 0) setResult(-1);
    return;
  }
  for (const RoomRecord& room : ctx().data.rooms()) {
    // Temporary rooms are left out here; refreshRoomList asks for them through GetTmpRoomInfo.
    if (room.kind == 2) continue;
    // The first refusal ends the loop. Rooms asked for before it keep their parked things and are
    // still refreshed when their replies come.
    if (!askRoomInfo(ctx(), static_cast<int32_t>(room.roomId), step(&CMngNetListener::refreshRoomList))) {
      logError("room information of %u is refused", room.roomId);
      setResult(-1);
      return;
    }
  }
}

// Read the pushes from the bottom up: the simple list, its reply, the extended list, its reply,
// then the refresh of the client's rows. Both replies use wait id 25, so the second request must
// not be sent before the first reply has been taken.
void CMngRequest::submitRoomListRefresh() {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for the room-list refresh");
    return;
  }
  thing->pushRunStep(nullptr, step(&CMngNetListener::refreshRoomList));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::roomSimpleInfoResult), 25);
  thing->pushRunStep(nullptr, step(&CMngRequest::getRoomSimpleInfoEx));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::roomSimpleInfoResult), 25);
  thing->pushRunStep(nullptr, step(&CMngRequest::getRoomSimpleInfo));
  CThingsAdd::submit(thing);
}

// ---- processing steps

void CNetThings::onlineTimeResult(CStepParams*) {
  // The three values are read in the order RecvGetOnlineTime writes them. Times for a player other
  // than the own one are dropped.
  CStepParams* in = resultData();
  const uint32_t idx = in->readUInt32();
  const uint32_t first = in->readUInt32();
  const uint32_t second = in->readUInt32();
  CMngData& data = ctx().data;
  if (idx == data.ownIdx()) data.setOnlineTime(first, second);
}

// Splits the list into one thing per room. In each the store step is pushed last and so runs
// first, because reportRoomList then looks the room up by id and would otherwise show an empty
// one. If a thing cannot be created, the remaining entries are skipped.
void CNetThings::roomListExResult(CStepParams*) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  int32_t count = 0;
  const uint8_t* entries = in->readArray(count, static_cast<int32_t>(sizeof(RoomEntryRecord)));
  for (int32_t i = 0; entries && i < count; ++i) {
    RoomEntryRecord entry;
    std::memcpy(&entry, entries + static_cast<size_t>(i) * sizeof entry, sizeof entry);
    CThingsAdd* thing = CThingsAdd::create();
    if (!thing) return;
    Block stored(static_cast<int32_t>(sizeof entry));
    stored.bytes(&entry, static_cast<int32_t>(sizeof entry));
    Block who(4);
    who.int32(entry.roomId);
    thing->pushRunStep(&who.params, step(&CMngNetListener::reportRoomList));
    thing->pushRunStep(&stored.params, step(&CNetThings::storeRoomListEntry));
    CThingsAdd::submit(thing);
  }
}

// The entry is a raw copy of wire data, so its text fields may fill their arrays completely. Zeros
// are forced into the last bytes before makeRoomListItem reads them; a block shorter than one
// entry is ignored.
void CNetThings::storeRoomListEntry(CStepParams* in) {
  if (!in || in->length() < static_cast<int32_t>(sizeof(RoomEntryRecord))) return;
  RoomEntryRecord entry;
  in->readBytes(&entry, static_cast<int32_t>(sizeof entry));
  entry.ip[sizeof entry.ip - 1] = '\0';
  entry.ip2[sizeof entry.ip2 - 1] = '\0';
  entry.name[sizeof entry.name - 1] = '\0';
  CMngData& data = ctx().data;
  RoomRecord room;
  data.makeRoomListItem(entry, room);
  data.setRoomInfo(room);
}

// Applies a list of room addresses. The record holds a code, then the mode, then the entries; a
// failed one ends after the code, so the code must be checked before anything else is read.
void CNetThings::roomSimpleInfoResult(CStepParams*) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  const int32_t mode = in->readInt32();
  int32_t count = 0;
  const uint8_t* entries = in->readArray(count, static_cast<int32_t>(sizeof(RoomSimpleRecord)));
  CMngData& data = ctx().data;
  // The new counter value marks this reply and has to be taken before the entries are applied,
  // since the clean-up below compares each room's connectStamp with it. With a counter of 8, a
  // temporary room stamped 7 is removed and one stamped 8 stays.
  const uint32_t counter = data.bumpRoomConnectCounter();
  for (int32_t i = 0; entries && i < count; ++i) {
    RoomSimpleRecord entry;
    std::memcpy(&entry, entries + static_cast<size_t>(i) * sizeof entry, sizeof entry);
    entry.roomName[sizeof entry.roomName - 1] = '\0';
    RoomRecord room;
    // An entry for a room that is not held yet starts from an empty record with its id.
    data.getRoomRecord(room, static_cast<uint32_t>(entry.roomId));
    data.setRoomAddress(entry, mode, room);
  }
  // The plain list comes with mode 99 and ends here, so it cannot cause temporary rooms to be
  // removed.
  if (mode != 2) return;
  // The temporary rooms this reply did not name are gone.
  for (const RoomRecord& room : data.rooms()) {
    if (room.kind != 2 || room.connectStamp == counter) continue;
    data.removeRoomInfo(room.roomId);
    // The removal comes first on purpose: refreshRoomList no longer finds the id and therefore
    // tells the client to delete the row.
    submitOne(step(&CMngNetListener::refreshRoomList), static_cast<int32_t>(room.roomId));
  }
}

// Applies the information of one room and moves the owner fields between players when the owner
// changed. The id is taken from the first four bytes after the code, so RoomInfoRecord must keep
// it there.
void CNetThings::roomInfoResult(CStepParams* own) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  // Every parked per-room thing sees every reply: the room id is looked at first.
  int32_t roomId = 0;
  if (const uint8_t* raw = in->take(4)) std::memcpy(&roomId, raw, 4);
  // A thing parked for room 7 that is resumed with the reply for room 9 parks again before any
  // data is applied, leaving that reply to the thing that asked for it.
  if (currentKind() == Resumed && own && own->remaining() >= 4 && own->readInt32() != roomId) {
    waitAgain();
    return;
  }
  // The look at the id moved the read position, so reading starts over and skips the code to reach
  // the whole block.
  in->rewind();
  in->readInt32();
  RoomInfoRecord block{};
  in->readBytes(&block, static_cast<int32_t>(sizeof block));
  if (code != 0) {
    setResult(code);
    return;
  }
  CMngData& data = ctx().data;
  RoomRecord room;
  // The old owner has to be saved before setRoomInfoBlock overwrites listValue. For a room not
  // held before there is nothing to compare, so no owner change is reported.
  const bool held = data.getRoomInfo(room, static_cast<uint32_t>(block.idx));
  if (!held) data.getRoomRecord(room, static_cast<uint32_t>(block.idx));
  const uint32_t before = held ? room.listValue : 0;
  CMngData::setRoomInfoBlock(block, room);
  data.setRoomInfo(room);
  // The step retires itself before changeOwner pushes its reports, so that the pushes do not make
  // it run again. If listValue goes from 15 to 22, player 22 receives the room's fields and player
  // 15 loses them.
  popStep();
  if (held && before != room.listValue) {
    changeOwner(*this, room.listValue, &room);
    changeOwner(*this, before, nullptr);
  }
}

// Acts only when a waiting thing is resumed with the reply. The new room is stored, and a copy of
// the entry stays in the thing's own data, from which reportCreateRoom builds the client's answer.
void CNetThings::createRoomResult(CStepParams*) {
  if (currentKind() != Resumed) return;
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  RoomEntryRecord entry;
  in->readBytes(&entry, static_cast<int32_t>(sizeof entry));
  CMngData& data = ctx().data;
  RoomRecord room;
  data.makeRoomListItem(entry, room);
  data.setRoomInfo(room);
  // The report step of the thing takes the entry from here.
  if (uint8_t* kept = ownData(static_cast<int32_t>(sizeof entry))) std::memcpy(kept, &entry, sizeof entry);
}

// Stores a room announced by the server, then replaces itself with a refresh for that id. It does
// not check for a waiting thing, because nobody asked for this record.
void CNetThings::createRoomNotice(CStepParams*) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  RoomEntryRecord entry;
  in->readBytes(&entry, static_cast<int32_t>(sizeof entry));
  CMngData& data = ctx().data;
  RoomRecord room;
  data.makeRoomListItem(entry, room);
  data.setRoomInfo(room);
  Block who(4);
  who.int32(entry.roomId);
  popStep();
  pushRunStep(step(&CMngNetListener::refreshRoomList), &who.params);
}

// The notice carries just an id, so the room is asked for first; the client's row is added when
// the information has arrived.
void CNetThings::roomAddNotice(CStepParams*) {
  const int32_t roomId = resultData()->readInt32();
  if (!askRoomInfo(ctx(), roomId, step(&CMngNetListener::reportRoomList)))
    logError("room information of %d is refused", roomId);
}

// Id 0 means the current target room, whose panel is asked for; its reply goes to roomPanelResult.
// Any other id leads to a room information request that ends in an updated row, where
// roomAddNotice ends in an added one.
void CNetThings::roomUpdateNotice(CStepParams*) {
  const int32_t roomId = resultData()->readInt32();
  if (roomId == 0) {
    ctx().request.GetRoomPanelInfo(ctx().data.targetRoom());
    return;
  }
  if (!askRoomInfo(ctx(), roomId, step(&CMngNetListener::refreshRoomList)))
    logError("room information of %d is refused", roomId);
}

void CNetThings::roomLogoNotice(CStepParams*) {
  CStepParams* in = resultData();
  const int32_t roomId = in->readInt32();
  const char* logo = in->readText();
  CMngData& data = ctx().data;
  RoomRecord room;
  if (data.getRoomInfo(room, static_cast<uint32_t>(roomId))) {
    // strncpy writes no zero when the path has 127 characters or more; the cleared field supplies
    // it.
    std::memset(room.infoText, 0, sizeof room.infoText);
    std::strncpy(room.infoText, logo, kLogoChars);
    data.setRoomInfo(room);
  }
  Block who(4);
  who.int32(roomId);
  popStep();
  // The refresh is pushed even when the room is not held; refreshRoomList then has its row deleted
  // on the client.
  pushRunStep(step(&CMngNetListener::refreshRoomList), &who.params);
}

// ---- report steps

void CMngNetListener::reportCoins(CStepParams*) {
  const uint32_t* tail = ctx().data.ownTail();
  if (Net::INetListener* l = netListener()) l->changeCoin(static_cast<int>(tail[1]), static_cast<int>(tail[2]));
}

void CMngNetListener::reportOnlineTime(CStepParams*) {
  if (resultPtr()->code != 0) return;
  const uint32_t* time = ctx().data.onlineTime();
  if (Net::INetListener* l = netListener()) l->updateOnlineTime(static_cast<int>(time[1]), static_cast<int>(time[0]));
}

// With a listener present, every path ends in one onGetLobbyServerInfo call: the text of the
// earlier error, the text for an unknown lobby, or status 0 with the data.
void CMngNetListener::reportLobbyInfo(CStepParams* in) {
  const uint32_t lobbyId = static_cast<uint32_t>(firstInt(in));
  Net::INetListener* l = netListener();
  if (!l) return;
  const int32_t code = resultPtr()->code;
  if (code != 0) {
    l->onGetLobbyServerInfo(1, textOf(*this, code), Net::_tNetLobbyInfo());
    return;
  }
  CMngData& data = ctx().data;
  LobbyRecord lobby;
  if (!data.getLobbyInfo(lobby, lobbyId)) {
    l->onGetLobbyServerInfo(1, "大厅不存在！", Net::_tNetLobbyInfo());
    return;
  }
  Net::_tNetLobbyInfo info;
  data.makeLobbyInfo(lobby, info);
  l->onGetLobbyServerInfo(0, std::string(), info);
}

void CMngNetListener::reportRoomInfo(CStepParams* in) {
  const int32_t roomId = firstInt(in);
  Net::INetListener* l = netListener();
  if (!l) return;
  const int32_t code = resultPtr()->code;
  if (code != 0) {
    l->onGetRoomInfo(1, textOf(*this, code), roomId, Net::_tNetRoomInfo());
    return;
  }
  RoomRecord room;
  // The check has to use getRoomInfo, because clientRoom would turn an unknown id into an empty
  // room and report it as found.
  if (!ctx().data.getRoomInfo(room, static_cast<uint32_t>(roomId))) {
    l->onGetRoomInfo(1, "房间不存在！", roomId, Net::_tNetRoomInfo());
    return;
  }
  l->onGetRoomInfo(0, std::string(), roomId, clientRoom(ctx(), static_cast<uint32_t>(roomId)));
}

// With an id it adds that one row. Without one it adds the held rooms, starts the refresh timer
// and goes on to fetch their addresses; timer and fetch do not depend on a listener.
void CMngNetListener::reportRoomList(CStepParams* in) {
  if (resultPtr()->code != 0) return;
  Net::INetListener* l = netListener();
  if (in && in->remaining() >= 4) {
    if (l) l->addRoomListItem(clientRoom(ctx(), in->readUInt32()));
    return;
  }
  CMngData& data = ctx().data;
  for (const RoomRecord& room : data.rooms()) {
    Net::_tNetRoomInfo item;
    data.makeRoomInfo(item, room);
    if (l) l->addRoomListItem(item);
  }
  ctx().timers.startTimer(kRoomInfoRefresh, kRoomListTicks, false, true);
  // This step is replaced by three that run from the last push up: request the simple list, wait
  // under 25, refresh the rows.
  popStep();
  pushRunStep(step(&CMngNetListener::refreshRoomList), nullptr);
  pushWaitStep(step(&CNetThings::roomSimpleInfoResult), 25, nullptr, false);
  pushRunStep(step(&CMngRequest::getRoomSimpleInfo), nullptr);
}

// With an id it settles one row: updated if the room is held, deleted if not. Without one it goes
// through the held rooms.
void CMngNetListener::refreshRoomList(CStepParams* in) {
  if (resultPtr()->code != 0) return;
  Net::INetListener* l = netListener();
  CMngData& data = ctx().data;
  if (in && in->remaining() >= 4) {
    uint32_t roomId = in->readUInt32();
    // Id 0 again stands for the target room.
    if (roomId == 0) roomId = static_cast<uint32_t>(data.targetRoom());
    RoomRecord room;
    if (!data.getRoomInfo(room, roomId)) {
      if (l) l->deleteRoomListItem(static_cast<int>(roomId));
      return;
    }
    Net::_tNetRoomInfo item;
    data.makeRoomInfo(item, room);
    if (l) l->updateRoomListItem(item);
    return;
  }
  for (const RoomRecord& room : data.rooms()) {
    // A room whose connectStamp is still 0 is not sent to the client yet. A temporary one among
    // them has its information requested instead.
    if (room.connectStamp != 0) {
      Net::_tNetRoomInfo item;
      data.makeRoomInfo(item, room);
      if (l) l->updateRoomListItem(item);
    } else if (room.kind == 2) {
      ctx().request.GetTmpRoomInfo(static_cast<int>(room.roomId));
    }
  }
}

// The answer is built from the entry createRoomResult kept, not from the room list. If nothing was
// kept, even code 0 counts as a failure and -1 selects the text.
void CMngNetListener::reportCreateRoom(CStepParams*) {
  Net::INetListener* l = netListener();
  if (!l) return;
  const int32_t code = resultPtr()->code;
  const uint8_t* kept = ownData(static_cast<int32_t>(sizeof(RoomEntryRecord)));
  if (code != 0 || !kept) {
    l->onFeedbackCreateRoom(Net::_tNetRoomInfo(), 1, textOf(*this, code != 0 ? code : -1));
    return;
  }
  RoomEntryRecord entry;
  std::memcpy(&entry, kept, sizeof entry);
  CMngData& data = ctx().data;
  RoomRecord room;
  data.makeRoomListItem(entry, room);
  Net::_tNetRoomInfo item;
  data.makeRoomInfo(item, room);
  l->onFeedbackCreateRoom(item, 0, std::string());
}

// ---- reply receiver

// 48: the reply to the own creation.
void CResponse::RecvCreateRoom(int flag, int code, const RoomEntryRecord* room) {
  // The record must not carry 0 for a failure. Flag 1 with code 12 gives 12, flag 1 with code 0
  // gives -1, and flag 0 without a room gives -1 too.
  CReplyRecord record;
  if (flag != 0 || !room) {
    record.putInt32(flag != 0 && code != 0 ? code : -1);
  } else {
    record.putInt32(0);
    record.put(room, sizeof *room);
  }
  postRecord(ctx(), record, 32, step(&CNetThings::createRoomResult));
}

// 49: another player's room.
void CResponse::RecvCreateRoomNotify(int flag, int code, const RoomEntryRecord* room) {
  // Encoded like the reply to the own creation, but run as its own thing, since no step waits for
  // it.
  CReplyRecord record;
  if (flag != 0 || !room) {
    record.putInt32(flag != 0 && code != 0 ? code : -1);
  } else {
    record.putInt32(0);
    record.put(room, sizeof *room);
  }
  submitRecord(record, step(&CNetThings::createRoomNotice));
}

// 50
void CResponse::RecvRoomListChange(int roomId) {
  CReplyRecord record;
  record.putInt32(roomId);
  submitRecord(record, step(&CNetThings::roomAddNotice));
}

// 54
void CResponse::RecvRoomUserCount(int roomId) {
  CReplyRecord record;
  record.putInt32(roomId);
  submitRecord(record, step(&CNetThings::roomUpdateNotice));
}

// 58
void CResponse::RecvRoomListEx(int flag, const RoomEntryList* list) {
  CReplyRecord record;
  if (flag != 0) {
    record.putInt32(flag);
  } else {
    record.putInt32(0);
    // A missing list or a count below 1 is written as an empty array, so the reader still finds a
    // valid count.
    const int32_t n = list && list->entries && list->count > 0 ? list->count : 0;
    record.putArray(n, n ? list->entries : nullptr, static_cast<int32_t>(sizeof(RoomEntryRecord)));
  }
  postRecord(ctx(), record, 24, step(&CNetThings::roomListExResult));
}

// 107: the value, then the room block (zeros without one).
void CResponse::RecvGetRoomInfo(int flag, const RoomInfoRecord* room) {
  // The block is written even on failure, because roomInfoResult looks at the room id before it
  // acts on the code.
  CReplyRecord record;
  record.putInt32(room ? flag : -1);
  if (room)
    record.put(room, sizeof *room);
  else
    record.put(nullptr, sizeof(RoomInfoRecord));
  postRecord(ctx(), record, 27, step(&CNetThings::roomInfoResult));
}

namespace {

// Shared by both simple lists, which differ in the mode they write. Flag 0 without a list counts
// as success with no entries; under mode 2 such a reply names no temporary room at all.
void postSimpleList(CNetContext& ctx, int flag, int code, const RoomSimpleList* list, int32_t mode) {
  CReplyRecord record;
  if (flag != 0) {
    record.putInt32(code != 0 ? code : -1);
  } else {
    record.putInt32(0);
    record.putInt32(mode);
    const int32_t n = list && list->entries && list->count > 0 ? list->count : 0;
    record.putArray(n, n ? list->entries : nullptr, static_cast<int32_t>(sizeof(RoomSimpleRecord)));
  }
  postRecord(ctx, record, 25, step(&CNetThings::roomSimpleInfoResult));
}

}  // namespace

// 139, 140
void CResponse::RecvGetRoomSimpleInfo(int flag, int code, const RoomSimpleList* list) {
  postSimpleList(ctx(), flag, code, list, 99);
}
void CResponse::RecvGetRoomSimpleInfoEx(int flag, int code, const RoomSimpleList* list, int form) {
  postSimpleList(ctx(), flag, code, list, form);
}

// 168
void CResponse::RecvGetOnlineTime(int idx, int currentDayTime, int currentOnlineTime) {
  // The order of these three values is the order onlineTimeResult reads them in.
  CReplyRecord record;
  record.putInt32(idx);
  record.putInt32(currentDayTime);
  record.putInt32(currentOnlineTime);
  postRecord(ctx(), record, 48, step(&CNetThings::onlineTimeResult));
}

// 176: the logo path is cut to 127 bytes and a zero.
void CResponse::RecvRoomLogoNotify(int roomId, const char* logo, int len) {
  CReplyRecord record;
  record.putInt32(roomId);
  // Without a logo the length is 0, whatever the caller passed, so the null pointer is not read.
  record.putText(logo, logo ? len : 0, kLogoChars + 1);
  submitRecord(record, step(&CNetThings::roomLogoNotice));
}

}  // namespace ac
