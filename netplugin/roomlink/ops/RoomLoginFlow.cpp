// The room login: connect, ConfirmToken, EnterRoom, the panel and the room state,
// and its report; the room link's events.
#include <algorithm>
#include <cstdlib>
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
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/ops/Response.h"
#include "roomlink/room/OnMic.h"
#include "roomlink/room/RoomInfo.h"
#include "roomlink/steps/DataThings.h"
#include "roomlink/steps/StepKit.h"
#include "roomlink/steps/ThingList.h"
#include "wire/RequestBase.h"

namespace ac {

namespace {

using kit::Block;
using kit::step;

// "登录房间" (GBK).
const char kRoomThing[] = "\xb5\xc7\xc2\xbc\xb7\xbf\xbc\xe4";

// Armed on the thing by connectRoom, next to the separate limit given to ConnectRoom itself.
constexpr int32_t kConnectTimeoutTicks = 21;
constexpr int kClientConnectTimeout = 10;
constexpr int32_t kRetryPauseTicks = 11;
constexpr int32_t kThingDataBytes = 16;

// Retry counters, touched only on the logic thread.
int g_roomConnectRetries = 0;
int g_roomAllInfoRetries = 0;
int g_loginRoomRetries = 0;
bool g_loginRoomPending = false;
// The users of the room state, for the login's report.
std::vector<int32_t> g_roomUsers;
// The last room gift broadcast, repeated when a room is entered.
struct GiftBroadcast {
  // Stays false until a broadcast with values has come; until then a login has nothing to repeat.
  bool held = false;
  int32_t kind = 0;
  int32_t values[4] = {};
};
GiftBroadcast g_lastGift;

const std::string& textOf(CNetContext& ctx, const ThingResult* result, int32_t code) {
  return ctx.texts.getText(result->name, code);
}

template <size_t N>
void copyCut(char (&dst)[N], const char* src, size_t max) {
  // The whole target is zeroed, so the result is terminated and holds no old bytes; a null source
  // gives an empty text. strnlen stops at max, so the source needs no zero within that range. With
  // a 20-byte target and max 19, at most 19 characters are copied.
  std::memset(dst, 0, N);
  if (!src) return;
  const size_t n = std::min(strnlen(src, max), N - 1);
  std::memcpy(dst, src, n);
}

int32_t blockRoomId(CNetContext& ctx, CStepParams* in) {
  // Rewinding lets a step that runs twice read its id again. The position is left just behind the
  // id, and enterRoom and retryLoginRoom rely on that when they read the password next. Without a
  // block the target room is used.
  if (!in) return ctx.data.targetRoom();
  in->rewind();
  return in->readInt32();
}

// The in-room lobby watcher: it replaces the lobby watcher.
void submitRoomLobbyWatcher() {
  CThingsAdd* watcher = CThingsAdd::create();
  if (!watcher) {
    logError("no memory for the lobby watcher");
    return;
  }
  // The wait is pushed last and so comes first: the thing stays parked until the event with id 4
  // arrives, then watchLobbyFromRoom runs.
  watcher->pushRunStep(nullptr, step(&CMngRequest::watchLobbyFromRoom));
  watcher->pushWaitStep(nullptr, true, step(&CNetThings::lobbyClosedEvent), 4);
  CThingsAdd::submit(watcher);
}

}  // namespace

// ---- request steps

void CMngRequest::connectRoom(CStepParams*) {
  // Opens the link to the target room set by startLoginRoom. It sends the request and returns; the
  // outcome reaches roomLinkEvent, which waits under 5.
  CMngData& data = ctx().data;
  const int32_t roomId = data.targetRoom();
  if (roomId == 0) {
    logError("re conn room is 0.");
    setResult(-1);
    return;
  }
  RoomRecord room;
  data.getRoomRecord(room, static_cast<uint32_t>(roomId));
  // Armed before the address is chosen and the request sent, so the limit already applies when the
  // wait for the link event begins.
  fireTimeoutIn(kConnectTimeoutTicks);
  const int8_t type = data.networkType();
  const char* address = nullptr;
  // Types 0 and 1 use the first address and type 2 the second, both with the same port.
  if (type == 0 || type == 1)
    address = room.serverAddress;
  else if (type == 2)
    address = room.secondAddress;
  if (!address) {
    logError("no room address for network type %d", type);
    return;
  }
  // These are the values the simple lists use as their mode: 2 for temporary rooms, 99 for the
  // others.
  const int mode = room.kind == 2 ? 2 : 99;
  if (ctx().request.ConnectRoom(address, room.serverPort, mode, kClientConnectTimeout) != 0) {
    logError("re conn room is 0.");
    setResult(24);
  }
}

// Hands the shared retry helper what it needs to repeat the connection: the counter, the event
// step with its wait id 5, the connect step and the call that closes the link. The ids must match
// those in startLoginRoom.
void CMngRequest::retryRoomConnect(CStepParams*) {
  kit::retryConnect(*this, g_roomConnectRetries, step(&CNetThings::roomLinkEvent), 5, step(&CMngRequest::connectRoom),
                    &RequestBase::DisConnectRoom);
}

// A refused request gives 25, the same code confirmTokenResult sets when the server rejects the
// token.
void CMngRequest::confirmToken(CStepParams*) {
  if (resultPtr()->code != 0) return;
  if (ctx().request.ConfirmToken() != 0) {
    logError("re token is 0.");
    setResult(25);
  }
}

// Runs twice in a normal login. The first pass finds no confirmed token, pushes the confirmation
// and its wait above itself and returns without popping; the second pass finds roomTokenOk set and
// enters the room. If the confirmation failed, the result code stops the second pass at its first
// line.
void CMngRequest::enterRoom(CStepParams* in) {
  if (resultPtr()->code != 0) return;
  if (ctx().data.targetRoom() == 0) {
    logError("get login room id is 0.");
    setResult(-1);
    return;
  }
  if (!ctx().link.roomTokenOk) {
    pushWaitStep(step(&CNetThings::confirmTokenResult), 62, nullptr, false);
    pushRunStep(step(&CMngRequest::confirmToken), nullptr);
    return;
  }
  // The id must be read before the password, since blockRoomId sets the read position. The room id
  // is also passed as the request's context; RecvEnterRoom gets it back and writes it in front of
  // the reply.
  const int32_t roomId = blockRoomId(ctx(), in);
  const char* password = in ? in->readText() : ctx().data.targetPassword();
  if (ctx().request.EnterRoom(roomId, roomId, password ? password : "") != 0) {
    logError("re enter room is 0.");
    setResult(27);
  }
}

void CMngRequest::getRoomPanelInfo(CStepParams* in) {
  if (resultPtr()->code != 0) return;
  if (!ctx().link.roomEntered) {
    logError("when get room panel is not token.");
    setResult(-1);
  }
  if (ctx().request.GetRoomPanelInfo(blockRoomId(ctx(), in)) != 0) {
    logError("re get room panel is 0.");
    setResult(27);
  }
}

void CMngRequest::getRoomAllInfo(CStepParams* in) {
  if (resultPtr()->code != 0) return;
  if (!ctx().link.roomEntered) {
    logError("when get room all is not token.");
    setResult(-1);
  }
  if (ctx().request.GetRoomAllInfomation(blockRoomId(ctx(), in)) != 0) {
    logError("re get room all is 0.");
    setResult(27);
  }
}

// Repeats the request for the room state after a time-out, and after no other error. Starting from
// 0, the counter allows two repeats, so three requests in all; after the third time-out 9999 stays
// as the result and finishLoginRoom reports it.
void CMngRequest::retryRoomAllInfo(CStepParams* in) {
  if (currentKind() == Run && resultPtr()->code != 9999) g_roomAllInfoRetries = 0;
  if (resultPtr()->code != 9999) return;
  if (g_roomAllInfoRetries < 2) {
    ++g_roomAllInfoRetries;
    // The code has to be cleared, or getRoomAllInfo would return without asking.
    setResult(0);
    Block room(4);
    room.int32(blockRoomId(ctx(), in));
    // The wait is pushed before the request so that the request runs first. This step is not
    // popped and judges the repeated attempt as well.
    pushWaitStep(step(&CNetThings::roomAllInfoResult), 65, &room.params, false);
    pushRunStep(step(&CMngRequest::getRoomAllInfo), &room.params);
    restartTimeout();
    return;
  }
  g_roomAllInfoRetries = 0;
}

void CMngRequest::disconnectRoom(CStepParams*) {
  if (ctx().request.DisConnectRoom() != 0) {
    logError("re dis conn room is 0.");
    setResult(24);
  }
}

// ---- link and result steps

void CNetThings::roomLinkEvent(CStepParams*) {
  // Handles both directions of the link: 1 marks it up, any other value marks it down.
  CStepParams* in = resultData();
  CLinkState& link = ctx().link;
  if (in->readInt32() == 1) {
    link.roomLinkUp = true;
    return;
  }
  // The token counts for one link only, so a lost link clears it and the next enterRoom confirms
  // again.
  link.roomLinkUp = false;
  link.roomTokenOk = false;
  // State 3 is set at the end of finishLoginRoom, so a drop in this state also ends the stay in
  // the room. The reason byte picks the code: 1 gives 168, 2 gives 169, 3 and 4 give 170, and the
  // rest 167.
  if (link.state == 3) {
    const uint8_t reason = in->readByte();
    const int32_t code = reason == 1 ? 168 : reason == 2 ? 169 : (reason == 3 || reason == 4) ? 170 : 167;
    CThingsAdd* thing = CThingsAdd::create();
    if (thing) {
      Block why(4);
      why.int32(code);
      // Pushed first, so it runs second: endLogoutRoom gets the code before the link is closed
      // from this side.
      thing->pushRunStep(nullptr, step(&CMngRequest::disconnectRoom));
      thing->pushRunStep(&why.params, step(&CMngNetListener::endLogoutRoom));
      CThingsAdd::submit(thing);
    }
  }
  ctx().queue.postLinkEvent(61, 80, 104);
}

// Sets the flag that enterRoom tests on its second pass.
void CNetThings::confirmTokenResult(CStepParams*) {
  CLinkState& link = ctx().link;
  if (resultData()->readInt32() != 0) {
    link.roomTokenOk = false;
    setResult(25);
    return;
  }
  link.roomTokenOk = true;
}

// Takes the answer to EnterRoom. The room id stands before the code, so a reply for another room,
// even a failed one, sends the thing back to waiting and does not end this login.
void CNetThings::enterRoomResult(CStepParams* waiting) {
  if (currentKind() != Resumed) return;
  CStepParams* in = resultData();
  const int32_t roomId = in->readInt32();
  const int32_t code = in->readInt32();
  if (roomId != blockRoomId(ctx(), waiting)) {
    waitAgain();
    return;
  }
  if (code != 0) {
    logError("re enter room error code is %d.", code);
    setResult(code);
    // With code 3011 the room is dropped from the held data as well, so the refresh below finds it
    // missing and deletes its row.
    if (code == 3011) {
      ctx().data.removeRoomInfo(static_cast<uint32_t>(roomId));
      // A thing of its own is needed, because refreshRoomList does nothing in a thing whose result
      // is an error, and this one has just been given 3011.
      CThingsAdd* thing = CThingsAdd::create();
      if (thing) {
        Block room(4);
        room.int32(roomId);
        thing->pushRunStep(&room.params, step(&CMngNetListener::refreshRoomList));
        CThingsAdd::submit(thing);
      }
    }
    return;
  }
  uint8_t status[2] = {};
  in->readBytes(status, 2);
  ctx().roomInfo.setOwnRole(status[1]);
  CMngData& data = ctx().data;
  PlayerRecord own;
  // The role text is changed only if the own record already names this room. With textI "1200",
  // room 1200 and a second status byte of 1, textJ becomes "1".
  if (data.getPlayerInfo(own, data.ownIdx()) && std::atoi(own.user.textI) == roomId) {
    const std::string role = std::to_string(status[1]);
    copyCut(own.user.textJ, role.c_str(), sizeof own.user.textJ - 1);
    data.setPlayerInfo(own);
  }
  // Set after the checks above have passed; the panel and room state requests look at this flag.
  ctx().link.roomEntered = true;
}

// The record holds a code and a panel but no room id, so the panel is applied to the target room.
// The client's row is updated directly from the result.
void CNetThings::roomPanelResult(CStepParams*) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  if (code != 0) {
    logError("re get room panel error code is %d.", code);
    setResult(code);
    return;
  }
  RoomPanelRecord panel;
  in->readBytes(&panel, static_cast<int32_t>(sizeof panel));
  CMngData& data = ctx().data;
  RoomRecord room;
  data.getRoomRecord(room, static_cast<uint32_t>(data.targetRoom()));
  data.setRoomPanel(panel, room);
  Net::_tNetRoomInfo info;
  data.makeRoomInfo(info, room);
  if (Net::INetListener* l = netListener()) l->updateRoomListItem(info);
  // Panel byte 5 is the get-mic switch, byte 4 the on-mic switch.
  logInfo("updata room info for new panel info,get mic:%d,on mic:%d", static_cast<int>(panel.flagC),
          static_cast<int>(panel.flagB));
  if (info.roomId < 1) logError("updata room error for panel");
}

// Reads the whole record before applying any of it. The fields have no tags, so the order here
// must equal the one in RecvGetRoomAllInfomation, and fields have to be consumed even to reach
// those behind them.
void CNetThings::roomAllInfoResult(CStepParams* own) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  if (code != 0) {
    logError("re get room all error code is %d", code);
    setResult(code);
    return;
  }
  int32_t userCount = 0;
  const uint8_t* users = in->readArray(userCount, 4);
  int32_t micCount = 0;
  // The receiver writes these entries with the size of MicQueueRecord, so _tMicWaitEntry must have
  // the same size and layout.
  const uint8_t* mics = in->readArray(micCount, static_cast<int32_t>(sizeof(_tMicWaitEntry)));
  const int32_t vjIdx = in->readInt32();
  _tMicWaitEntry singer;
  in->readBytes(&singer, static_cast<int32_t>(sizeof singer));
  int32_t roleCount = 0;
  const uint8_t* roles = in->readArray(roleCount, 8);
  char text[1024];
  copyCut(text, in->readText(), 1023);
  char address1[20];
  copyCut(address1, in->readText(), 19);
  uint16_t port1 = 0;
  // The port was written as a signed 16-bit value and is read back unsigned: 40000 travels as
  // -25536 and comes out as 40000.
  in->readBytes(&port1, 2);
  char address2[20];
  copyCut(address2, in->readText(), 19);
  uint16_t port2 = 0;
  in->readBytes(&port2, 2);

  // Entries are 8 bytes long with the role in byte 4. The counts add up, which is why
  // startLoginRoom clears them beforehand.
  for (int32_t i = 0; roles && i < roleCount; ++i) ctx().roomInfo.incRoleCount(roles[i * 8 + 4]);
  CMngData& data = ctx().data;
  data.setAvServerAddress(address1, port1, address2, port2);
  const uint32_t roomId = static_cast<uint32_t>(blockRoomId(ctx(), own));
  // Emptied first, so finishLoginRoom lists the users of this reply and none from an earlier room.
  g_roomUsers.clear();
  for (int32_t i = 0; users && i < userCount; ++i) {
    int32_t idx = 0;
    std::memcpy(&idx, users + static_cast<size_t>(i) * 4, 4);
    g_roomUsers.push_back(idx);
    PlayerRecord record;
    data.getPlayerRecord(static_cast<uint32_t>(idx), record);
    data.updatePlayerState(record, static_cast<uint32_t>(idx), data.currentLobby(), roomId);
  }
  for (int32_t i = 0; mics && i < micCount; ++i) {
    _tMicWaitEntry entry;
    std::memcpy(&entry, mics + static_cast<size_t>(i) * sizeof entry, sizeof entry);
    data.appendMicEntry(nullptr, entry);
  }
  ctx().onMic.setSingerFromRoomInfo(vjIdx, singer);
}

void CDataThings::fetchSingerRecord(CStepParams*) {
  if (resultPtr()->code != 0) return;
  // Three 4-byte values: no follow-up step, a count of 1 and the singer's index. The step then
  // gives way to checkUserList, and finishLoginRoom, still below it, runs again afterwards.
  Block list(12);
  list.int32(kNoUserStep);
  list.int32(1);
  list.int32(ctx().onMic.singerIdx());
  popStep();
  pushRunStep(step(&CDataThings::checkUserList), &list.params);
}

// ---- flow builders

void CUIThings::startLoginRoom(CStepParams* in) {
  // Prepares the shared state, then builds the whole login as one thing. The parameters hold the
  // room id followed by the password; a missing password is treated as empty.
  if (!in) return;
  const int32_t roomId = in->readInt32();
  const char* password = in->readText();
  if (!password) password = "";
  // Registered before the login starts, because finishLoginRoom requests missing players under
  // kRoomUserCallback.
  CDataThings::setUserCallback(kMicUserCallback, &CMicList::OnRecvMicUserInfo);
  CDataThings::setUserCallback(kRoomUserCallback, &refreshRoomUserInfo);
  ctx().roomInfo.clearRoleCounts();
  ctx().data.setTargetRoom(roomId, password, CParamManage::textSize(password));
  // Forces enterRoom to confirm the token again on the new link.
  ctx().link.roomTokenOk = false;
  Block room(4);
  room.int32(roomId);
  Block entry(4 + CParamManage::textSize(password));
  entry.int32(roomId);
  entry.text(password);
  CThingsAdd* thing = CThingsAdd::create(kThingDataBytes);
  if (!thing) {
    logError("no memory for the room login");
    return;
  }
  // The pushes read from the bottom up: connect, link event, connect retry, enter, its reply,
  // login retry, panel, its reply, room state, its reply, state retry, the login report and last
  // the repeated gift broadcast. The retry steps sit right after the waits whose outcome they
  // judge.
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportGiftBroadcast2));
  thing->pushRunStep(&room.params, step(&CMngNetListener::finishLoginRoom));
  thing->pushRunStep(&room.params, step(&CMngRequest::retryRoomAllInfo));
  thing->pushWaitStep(&room.params, false, step(&CNetThings::roomAllInfoResult), 65);
  thing->pushRunStep(&room.params, step(&CMngRequest::getRoomAllInfo));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::roomPanelResult), 66);
  thing->pushRunStep(&room.params, step(&CMngRequest::getRoomPanelInfo));
  thing->pushRunStep(&entry.params, step(&CUIThings::retryLoginRoom));
  thing->pushWaitStep(&room.params, false, step(&CNetThings::enterRoomResult), 64);
  thing->pushRunStep(&entry.params, step(&CMngRequest::enterRoom));
  thing->pushRunStep(nullptr, step(&CMngRequest::retryRoomConnect));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::roomLinkEvent), 5);
  thing->pushRunStep(nullptr, step(&CMngRequest::connectRoom));
  thing->setTimeout(60, true, kRoomThing);
  CThingsAdd::submit(thing);
}

// When the helper allows another attempt, the steps from connecting to the enter reply are pushed
// again. They mirror those in startLoginRoom, so a change to one sequence belongs in the other
// too.
void CUIThings::retryLoginRoom(CStepParams* in) {
  if (kit::retryLogin(*this, g_loginRoomRetries, g_loginRoomPending, kRetryPauseTicks, "login room again")) {
    const int32_t roomId = blockRoomId(ctx(), in);
    const char* password = in ? in->readText() : nullptr;
    if (!password) password = "";
    Block room(4);
    room.int32(roomId);
    Block entry(4 + CParamManage::textSize(password));
    entry.int32(roomId);
    entry.text(password);
    pushWaitStep(step(&CNetThings::enterRoomResult), 64, &room.params, false);
    pushRunStep(step(&CMngRequest::enterRoom), &entry.params);
    pushRunStep(step(&CMngRequest::retryRoomConnect), nullptr);
    pushWaitStep(step(&CNetThings::roomLinkEvent), 5, nullptr, false);
    pushRunStep(step(&CMngRequest::connectRoom), nullptr);
  }
}

// ---- report steps

void CMngNetListener::finishLoginRoom(CStepParams* in) {
  // Ends the login in both cases: a failure is reported and the link torn down, a success is
  // reported with the room, its singer and its users.
  const int32_t code = resultPtr()->code;
  Net::INetListener* l = netListener();
  CLinkState& link = ctx().link;
  CMngData& data = ctx().data;
  if (code != 0) {
    logInfo("end of longin room with ret:%d", code);
    // The code shown and the code for the text can differ. 3002 is shown as it is with text 31,
    // 3007 is shown as 0 with its own text, and a code outside 3001 to 3010, such as 24, keeps its
    // number with text 31. The others use one code for both.
    int32_t shownCode = code;
    int32_t textCode = code;
    if (code == 3002) {
      textCode = 31;
    } else if (code == 3007) {
      shownCode = 0;
    } else if (code < 3001 || code > 3010) {
      textCode = 31;
    }
    if (l)
      l->onLoginRoom(1, shownCode, textOf(ctx(), resultPtr(), textCode), Net::_tNetRoomInfo(), Net::_tNetPlayerInfo());
    data.clearTargetRoom();
    ctx().request.DisConnectRoom();
    link.roomLinkUp = false;
    link.roomTokenOk = false;
    link.state = 3;
    return;
  }
  const int32_t singerIdx = ctx().onMic.singerIdx();
  PlayerRecord record;
  // If the singer's record is not complete, it is fetched first and this step runs again. Testing
  // for Run limits that to one try; should the record still be missing on the second pass, the
  // login is reported with an empty singer.
  if (currentKind() == Run && singerIdx != 0 &&
      (!data.getPlayerInfo(record, static_cast<uint32_t>(singerIdx)) || record.userMark != 2)) {
    pushRunStep(step(&CDataThings::fetchSingerRecord), nullptr);
    return;
  }
  logInfo("end of longin room with ret:%d", 0);
  data.syncOwnRoomState();
  // From here on roomLinkEvent treats a lost link as leaving the room.
  link.state = 3;
  RoomRecord room;
  data.getRoomRecord(room, static_cast<uint32_t>(blockRoomId(ctx(), in)));
  Net::_tNetRoomInfo info;
  data.makeRoomInfo(info, room);
  Net::_tNetPlayerInfo singer;
  if (singerIdx != 0 && data.getPlayerInfo(record, static_cast<uint32_t>(singerIdx)))
    data.makePlayerInfo(singer, record);
  logInfo("net login room use time:%d, recv data:%d", static_cast<int>(elapsedMs()), resultBytes());
  logInfo("room id:%d av ip:%s port:%d", static_cast<int>(info.roomId), info.avAddress.c_str(),
          static_cast<int>(info.avPort));
  if (l) l->onLoginRoom(0, 0, std::string(), info, singer);
  ctx().timers.startTimer(kMachineLoad, 1, false, false);
  // The rows carry just the index, so the client has the full list at once, before any player data
  // is filled in.
  for (int32_t idx : g_roomUsers) {
    Net::_tNetRoomUserItem item;
    item.idx = idx;
    if (l) l->addRoomUserListItem(item);
  }
  ctx().onMic.loadMicList();
  // The rows of held records (the own one among them) are completed at once, the others
  // when their records come.
  std::vector<int32_t> missing;
  for (int32_t idx : g_roomUsers) {
    // A held record without userMark 2 counts as missing and is requested with the others in one
    // batch.
    if (!data.getPlayerInfo(record, static_cast<uint32_t>(idx)) || record.userMark != 2)
      missing.push_back(idx);
    else
      reportRoomUser(ctx(), record);
  }
  if (!missing.empty())
    CDataThings::requestUserInfoCallback(missing.data(), kRoomUserCallback, static_cast<int32_t>(missing.size()),
                                         false);
  // The refresh of the lobby's room list, started by reportRoomList, is not continued inside a
  // room.
  ctx().timers.stopTimer(kRoomInfoRefresh);
  // Released after the login result and the user rows, so that what the queue held back reaches a
  // client that already knows the room.
  ctx().queue.releaseHeld();
  if (data.ownStampCount() != -1 && l) l->getStampPlayerList(static_cast<int>(data.ownIdx()), data.ownStampCount());
  if (!g_roomUsers.empty()) ctx().request.GetUserSeel(g_roomUsers.data(), static_cast<int>(g_roomUsers.size()));
  submitRoomLobbyWatcher();
}

void CMngNetListener::reportGiftBroadcast2(CStepParams* in) {
  // Five values of 4 bytes make the 20 tested here. With them the broadcast is remembered and
  // reported; without them, as at the end of a login, the remembered one is reported again, or
  // nothing if none has come.
  if (in && in->remaining() >= 20) {
    g_lastGift.kind = in->readInt32();
    for (int32_t& value : g_lastGift.values) value = in->readInt32();
    g_lastGift.held = true;
  } else if (!g_lastGift.held) {
    return;
  }
  Net::INetListener* l = netListener();
  const int32_t* v = g_lastGift.values;
  // The kind is one byte on the wire.
  if (l) l->_broadcastGift2(static_cast<uint8_t>(g_lastGift.kind), v[0], v[1], v[2], v[3]);
}

// ---- reply receivers

// 116
void CResponse::RecvConfirmToken(int flag, int code) {
  CReplyRecord record;
  // A failure without a code becomes -1, so that 0 in the record can mean success alone.
  record.putInt32(flag != 0 ? (code != 0 ? code : -1) : 0);
  ctx().queue.postNetResult(record.data(), record.size(), 62, step(&CNetThings::confirmTokenResult));
}

// 117: the request context is the room id.
void CResponse::RecvEnterRoom(int flag, int code, const RoomIdentityRecord* result, int ctx) {
  // The parameter named ctx hides the method of that name, hence this->ctx() below. Of the result
  // just the first two bytes are sent on, the two that enterRoomResult reads.
  CReplyRecord record;
  record.putInt32(ctx);
  if (flag == 0 && result) {
    record.putInt32(0);
    record.put(result, 2);
  } else {
    record.putInt32(code != 0 ? code : -1);
  }
  this->ctx().queue.postNetResult(record.data(), record.size(), 64, step(&CNetThings::enterRoomResult));
}

// 24
void CResponse::RecvRoomPanelInfo(int flag, int code, const RoomPanelRecord* panel) {
  // Flag 0 without a panel is passed on as a failure, so the reader does not expect a block that
  // is not there.
  CReplyRecord record;
  if (flag == 0 && panel) {
    record.putInt32(0);
    record.put(panel, sizeof *panel);
  } else {
    record.putInt32(code != 0 ? code : -1);
  }
  ctx().queue.postNetResult(record.data(), record.size(), 66, step(&CNetThings::roomPanelResult));
}

// 120: the singer's entry is always written, as zeros when there is none.
void CResponse::RecvGetRoomAllInfomation(int flag, int code, const RoomAllInfoRecord* room, int) {
  // Flattens the nested reply into one record for roomAllInfoResult. Missing lists become empty
  // arrays and a missing text an empty one, which keeps the later fields in their places.
  CReplyRecord record;
  if (flag != 0 || !room) {
    record.putInt32(code != 0 ? code : -1);
  } else {
    record.putInt32(0);
    const int32_t users = room->users && room->userCount > 0 ? room->userCount : 0;
    record.putArray(users, users ? room->users : nullptr, 4);
    const int32_t mics = room->mics && room->micCount > 0 ? room->micCount : 0;
    record.putArray(mics, mics ? room->mics : nullptr, static_cast<int32_t>(sizeof(MicQueueRecord)));
    record.putInt32(room->vjIdx);
    MicQueueRecord singer{};
    if (room->current) singer = *room->current;
    record.put(&singer, sizeof singer);
    const int32_t managers = room->managers && room->managerCount > 0 ? room->managerCount : 0;
    record.putArray(managers, managers ? room->managers : nullptr, static_cast<int32_t>(sizeof(RoomManagerEntry)));
    record.putText(room->text ? room->text : "");
    // The address is a fixed array that may lack a closing zero, so its length is measured within
    // the array's size.
    record.putText(room->telecomIp, static_cast<int32_t>(strnlen(room->telecomIp, sizeof room->telecomIp)), 21);
    record.putInt16(static_cast<int16_t>(room->telecomPort));
    record.putText(room->netcomIp, static_cast<int32_t>(strnlen(room->netcomIp, sizeof room->netcomIp)), 21);
    record.putInt16(static_cast<int16_t>(room->netcomPort));
  }
  // No step is named here, unlike in the other receivers of the login: the waiting step under 65
  // brings roomAllInfoResult itself.
  ctx().queue.postNetResult(record.data(), record.size(), 65, nullptr);
}

}  // namespace ac
