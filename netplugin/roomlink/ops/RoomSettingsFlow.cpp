// Room settings: the operations that reach the settings handler, the panel and
// its password, the room attribute notices and the replies of the settings
// requests, kicks and chat bans.
#include <cstdint>
#include <cstring>
#include <string>

#include "net/INetListener.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/Listener.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/ops/LogicNet.h"
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/ops/Response.h"
#include "roomlink/room/RoomInfo.h"
#include "roomlink/steps/StepKit.h"
#include "roomlink/steps/ThingList.h"
#include "wire/RequestBase.h"

namespace ac {

namespace {

using kit::Block;
using kit::roomResultWord;
using kit::step;

// "获取房间设置信息" (GBK).
const char kPanelThing[] = "\xbb\xf1\xc8\xa1\xb7\xbf\xbc\xe4\xc9\xe8\xd6\xc3\xd0\xc5\xcf\xa2";
// Ticks allowed for the first panel request; a retry from reportRoomPassword runs with the shorter
// kPanelRetryTicks.
constexpr int32_t kPanelTicks = 30;
constexpr int32_t kPanelRetryTicks = 5;
// Limit in bytes, since it goes to strnlen. The name copy in roomAttrNotice needs room.name to be
// at least one byte longer, so that a zero stays behind the text.
constexpr size_t kRoomNameChars = 49;

// Room attribute kinds.
enum AttrKind : int32_t {
  // These numbers travel inside the notice record: submitAttrNotice writes them and the switch in
  // roomAttrNotice reads them back. A new kind needs a case there, or its notice ends in the
  // default branch.
  kAttrName = 0,
  kAttrPassword = 1,
  kAttrOnMic = 2,
  kAttrGetMic = 3,
  kAttrInOut = 4,
  kAttrPrivate = 5,
  kAttrChat = 6,
  kAttrAffiche = 7,
  kAttrSalutatory = 8,
  kAttrState = 9,
  kAttrLocked = 10,
  kAttrDeleted = 11,
};

// Shared by the replies that carry a result and no switch. CRoomInfo::post gets no length, so the
// message id alone has to tell the receiver that one 32-bit word follows.
void postSettingsCode(uint32_t msg, int flag, int value) {
  const int32_t code = roomResultWord(flag, value);
  CRoomInfo::post(msg, &code);
}

// [code] or [0, switch byte].
void postSwitchResult(uint32_t msg, int flag, int code, int switchValue) {
  // Packed by hand, because a struct of an int32_t and a byte would be padded to eight bytes: the
  // code takes bytes 0 to 3 and the switch byte 4. The switch is filled in on a failure too, so a
  // reader has to look at the code first.
  uint8_t block[5] = {};
  const int32_t r = roomResultWord(flag, code);
  std::memcpy(block, &r, 4);
  block[4] = static_cast<uint8_t>(switchValue);
  CRoomInfo::post(msg, block);
}

// Builds the record that roomAttrNotice reads: room id, kind, then one value byte if there is one.
// Pass null for kinds whose case reads no value, such as kAttrLocked.
void submitAttrNotice(int32_t roomId, int32_t kind, const uint8_t* value = nullptr) {
  CReplyRecord record;
  record.putInt32(roomId);
  record.putInt32(kind);
  if (value) record.putByte(*value);
  kit::submitRunStep(step(&CNetThings::roomAttrNotice), record.data(), record.size());
}

// Room id 0 stands for the own room; roomAttrNotice replaces it with the target room when the step
// runs, not when the notice arrives.
void submitSwitchNotice(int32_t kind, int value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  submitAttrNotice(0, kind, &byte);
}

// The array reference lets the compiler supply the size, so a plain pointer does not compile here
// instead of clearing the wrong number of bytes.
template <size_t N>
void clearField(char (&field)[N]) {
  std::memset(field, 0, N);
}

}  // namespace

// ---- operations

// 30
void CLogicNet::setRoomInfo(int roomId, const std::string& name, int hasPassword, const std::string& password,
                            int getMic, int onMic, int inOutNotice, int denyNormalPlayer, int roomState, int allChat) {
  // The array order is the contract with postSetRoomInfo. All six values are plain ints, so a
  // swapped pair would compile without a warning.
  const int32_t switches[6] = {getMic, onMic, inOutNotice, denyNormalPlayer, roomState, allChat};
  ctx().roomInfo.postSetRoomInfo(roomId, name, hasPassword, password, switches);
}

// 40
void CLogicNet::setRoomTexts(const std::string& affiche, const std::string& salutatory) {
  ctx().roomInfo.postSetRoomTexts(affiche, salutatory);
}

// 46
void CLogicNet::roomIgnored46(int a, int b, int c) {
  const int32_t values[3] = {a, b, c};
  CRoomInfo::post(kRoomIgnored, values);
}

// 47, 48
void CLogicNet::kickFromRoom(int idx) {
  // The copy gives post the address of a 32-bit word, whatever the width of int.
  const int32_t who = idx;
  CRoomInfo::post(kRoomKick, &who);
}

void CLogicNet::forbidRoomChat(int idx) {
  const int32_t who = idx;
  CRoomInfo::post(kRoomForbid, &who);
}

// 67
void CLogicNet::getRoomPanelInfo() {
  // Without a thing there is no step to call the listener, so the failure is only logged.
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  // Steps run in the reverse order of their pushing: the request first, then the wait for reply
  // 66, and the report last. Pushing them in another order would report before the answer is
  // there.
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportRoomPassword));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::roomPanelResult), 66);
  thing->pushRunStep(nullptr, step(&CMngRequest::getRoomPanelInfo));
  thing->setTimeout(kPanelTicks, true, kPanelThing);
  CThingsAdd::submit(thing);
}

// ---- report steps

// A failure in a room asks again: at once after a time-out, else after a pause, so
// that an answer that fails at once never turns into a busy loop.
void CMngNetListener::reportRoomPassword(CStepParams*) {
  // Ends the panel thing and also drives its retries. Success hands over the password held in the
  // data; a failure either reports an empty password or queues another round and leaves this step
  // in place.
  const int32_t code = resultPtr()->code;
  CMngData& data = ctx().data;
  Net::INetListener* l = netListener();
  if (code == 0) {
    if (l) l->onFeedbackGetRoomPassword(data.targetPassword());
    return;
  }
  // Outside link state 3 there is no retry, and the listener still gets an answer, an empty
  // password.
  if (ctx().link.state.load() != 3) {
    if (l) l->onFeedbackGetRoomPassword(std::string());
    return;
  }
  // The old failure has to go before the next round, or this step would find it again after a good
  // answer.
  setResult(0);
  Block room(4);
  room.int32(data.targetRoom());
  // There is no popStep here, so this report stays below the new steps and runs again after them.
  // As in getRoomPanelInfo, the wait is pushed before the request in order to run after it.
  pushWaitStep(step(&CNetThings::roomPanelResult), 66, nullptr, false);
  pushRunStep(step(&CMngRequest::getRoomPanelInfo), &room.params);
  // 9999 is the code of a time-out, which has already used up its time. Any other code puts a
  // pause on top of the request, so the pause runs first.
  if (code != 9999) pushWaitStep(nullptr, -1, nullptr, false);
  setTimeout(kPanelRetryTicks, true);
}

// ---- processing steps

// The held room changes by the kind; kinds 9 to 11 also leave the room. A room
// that is not held is ignored.
void CNetThings::roomAttrNotice(CStepParams* in) {
  if (!in) return;
  CMngData& data = ctx().data;
  // The reading order has to match submitAttrNotice and RecvModifyRoomNameNotify: room id, kind,
  // then the value of the kind.
  int32_t roomId = in->readInt32();
  const int32_t kind = in->readInt32();
  if (roomId == 0) roomId = data.targetRoom();
  RoomRecord room;
  // The cases below change a local copy; nothing reaches the held data until setRoomInfo stores
  // it.
  if (!data.getRoomInfo(room, static_cast<uint32_t>(roomId))) return;
  int32_t logoutReason = 0;
  switch (kind) {
    case kAttrName: {
      const char* name = in->readText();
      // Takes at most 49 bytes and stops at a zero. Clearing the field first removes the rest of a
      // longer old name: "Lobby" over "Lobby of friends" copies 5 bytes and leaves zeros after
      // them.
      const size_t n = strnlen(name, kRoomNameChars);
      clearField(room.name);
      std::memcpy(room.name, name, n);
      logInfo("update room name(%d) of room:%d", static_cast<int>(n), roomId);
      break;
    }
    case kAttrPassword:
      room.hasPassword = in->readByte();
      logInfo("update room have pwd(%d) of room:%d", static_cast<int>(room.hasPassword), roomId);
      break;
    case kAttrOnMic:
      room.panelByte4 = in->readByte();
      logInfo("update room get mic flag(%d) of room:%d", static_cast<int>(room.panelByte4), roomId);
      break;
    case kAttrGetMic:
      room.panelByte5 = in->readByte();
      logInfo("update room get mic flag(%d) of room:%d", static_cast<int>(room.panelByte5), roomId);
      break;
    case kAttrInOut:
      room.panelByte3 = in->readByte();
      logInfo("update room exit info(%d) of room:%d", static_cast<int>(room.panelByte3), roomId);
      break;
    case kAttrPrivate:
      room.panelByte2 = in->readByte();
      logInfo("update room deny normal player(%d) of room:%d", static_cast<int>(room.panelByte2), roomId);
      break;
    case kAttrChat:
      room.panelByte6 = in->readByte();
      logInfo("update room chat(%d) of room:%d", static_cast<int>(room.panelByte6), roomId);
      break;
    // The notice brings no text, so the panel is requested again. The return skips the storing and
    // the list refresh, as the copy has not changed.
    case kAttrSalutatory: ctx().request.GetRoomPanelInfo(data.targetRoom()); return;
    case kAttrState:
      room.panelByte1 = in->readByte();
      logInfo("update room room state(%d) of room:%d", static_cast<int>(room.panelByte1), roomId);
      logoutReason = 97;
      break;
    case kAttrLocked:
      room.kind = 2;
      logoutReason = 98;
      break;
    case kAttrDeleted:
      // The deletion of some other room drops it from the data and the list, but does not log the
      // user out of the room they are in.
      if (roomId == data.targetRoom()) logoutReason = 96;
      break;
    default: return;
  }
  // A deleted room is not written back, because its record is removed further down.
  if (kind != kAttrDeleted) data.setRoomInfo(room);
  if (logoutReason != 0) submitRoomLogout(logoutReason, 0);
  // This step is dropped before others are pushed; otherwise it would stay below them and handle
  // the same notice again.
  popStep();
  if (kind == kAttrDeleted) {
    PlayerRecord owner;
    // listValue serves as the player index of the owner. The three texts are cleared only if that
    // player is held and has userMark 2, and the changed player is then reported.
    if (room.listValue != 0 && data.getPlayerInfo(owner, room.listValue) && owner.userMark == 2) {
      clearField(owner.user.textI);
      clearField(owner.user.textJ);
      clearField(owner.user.textK);
      data.setPlayerInfo(owner);
      Block who(4);
      who.int32(static_cast<int32_t>(room.listValue));
      pushRunStep(step(&CMngNetListener::reportPlayerChanged), &who.params);
    }
    data.removeRoomInfo(static_cast<uint32_t>(roomId));
  }
  // Pushed last, so the list refresh runs before the player report that may have been pushed
  // above.
  Block which(4);
  which.int32(roomId);
  pushRunStep(step(&CMngNetListener::refreshRoomList), &which.params);
}

// Asks for the details of one user. Index 0 and the own index are dropped; for index 7 the request
// gets the list {1, 7}, a count and one entry.
void CNetThings::roomUserInfoNotice(CStepParams* in) {
  if (!in) return;
  const int32_t idx = in->readInt32();
  if (idx == 0 || static_cast<uint32_t>(idx) == ctx().data.ownIdx()) return;
  Block list(8);
  list.int32(1);
  list.int32(idx);
  kit::submitRunStep(step(&CMngRequest::getUserInfo), list.params.start(), list.params.used());
}

// ---- reply receiver

// 25, 37, 39, 43, 45: {code}.
void CResponse::RecvSetRoomPassword(int flag, int value, int) { postSettingsCode(kRoomPasswordResult, flag, value); }
void CResponse::RecvModifyRoomName(int flag, int value, int) { postSettingsCode(kRoomNameResult, flag, value); }
void CResponse::RecvSetRoomAffiche(int flag, int value, int) { postSettingsCode(kRoomAfficheResult, flag, value); }
void CResponse::RecvSetRoomSalutatory(int flag, int value, int) {
  postSettingsCode(kRoomSalutatoryResult, flag, value);
}
void CResponse::RecvSetRoomLogo(int flag, int value, int) { postSettingsCode(kRoomLogoResult, flag, value); }

// 27, 29, 31, 33, 34, 41: {code, switch byte}.
void CResponse::RecvSetRoomSwitch(int flag, int value, int switchValue, int) {
  postSwitchResult(kRoomStateResult, flag, value, switchValue);
}
void CResponse::RecvSetRoomPrivate(int flag, int value, int switchValue, int) {
  postSwitchResult(kRoomPrivateResult, flag, value, switchValue);
}
void CResponse::RecvSetUserInOutSwitch(int flag, int value, int switchValue, int) {
  postSwitchResult(kRoomInOutResult, flag, value, switchValue);
}
void CResponse::RecvSetGetMicSwitch(int flag, int value, int switchValue, int) {
  postSwitchResult(kRoomGetMicResult, flag, value, switchValue);
}
void CResponse::RecvSetOnMicSwitch(int flag, int value, int switchValue, int) {
  postSwitchResult(kRoomOnMicResult, flag, value, switchValue);
}
void CResponse::RecvAllowRoomAllChat(int flag, int value, int switchValue, int) {
  postSwitchResult(kRoomChatResult, flag, value, switchValue);
}

// 53: the new owner.
void CResponse::RecvRoomDelete(int playerIdx) {
  const int32_t idx = playerIdx;
  CRoomInfo::post(kRoomOwnerChange, &idx);
}

// 118: [code] or [0, idx, identity].
void CResponse::RecvUserEnterRoom(int code, const UserIdentityRecord* user) {
  // A success without a user record would leave nothing to report, so it is turned into -1. Code 0
  // in the block therefore means that index and identity are filled in.
  int32_t block[3] = {code != 0 ? code : (user ? 0 : -1), 0, 0};
  if (code == 0 && user) {
    block[1] = user->idx;
    block[2] = user->identity;
  }
  CRoomInfo::post(kRoomUserEnter, block);
}

// 133: [code] or [0, idx, flag byte].
void CResponse::RecvRoomForbidenSomeOne(int code, const RoomFlagRecord* record) {
  uint8_t block[9] = {};
  // Same rule as in RecvUserEnterRoom: r is 0 only when a record exists, which is why the block
  // below may read it without another null check.
  const int32_t r = code != 0 ? code : (record ? 0 : -1);
  // Nine packed bytes: the code in 0 to 3, the index in 4 to 7, the flag in 8. They are copied
  // bytewise because a struct would be padded.
  std::memcpy(block, &r, 4);
  if (r == 0) {
    std::memcpy(block + 4, &record->idx, 4);
    block[8] = record->flag;
  }
  CRoomInfo::post(kRoomForbidden, block);
}

// 149
void CResponse::RecvRoomUserInfoNotify(int, int idx) {
  const int32_t who = idx;
  kit::submitRunStep(step(&CNetThings::roomUserInfoNotice), &who, 4);
}

// The room attribute notices: the own room, except the name change.
void CResponse::RecvSetRoomPasswordNotify(int, int, int pwdFlag) { submitSwitchNotice(kAttrPassword, pwdFlag); }
void CResponse::RecvSetRoomSwitchNotify(int, int, int switchValue) { submitSwitchNotice(kAttrState, switchValue); }
void CResponse::RecvSetRoomPrivateNotify(int, int, int switchValue) { submitSwitchNotice(kAttrPrivate, switchValue); }
void CResponse::RecvSetUserInOutSwitchNotify(int, int, int switchValue) { submitSwitchNotice(kAttrInOut, switchValue); }
void CResponse::RecvSetGetMicSwitchNotify(int, int, int switchValue) { submitSwitchNotice(kAttrGetMic, switchValue); }
void CResponse::RecvSetOnMicSwitchNotify(int, int, int switchValue) { submitSwitchNotice(kAttrOnMic, switchValue); }
void CResponse::RecvAllowRoomAllChatNotify(int, int, int switchValue) { submitSwitchNotice(kAttrChat, switchValue); }
// Unlike the switch notices, this one names its room and carries a text, so it builds the record
// itself in the layout of submitAttrNotice.
void CResponse::RecvModifyRoomNameNotify(int, int roomId, const char* name, int len) {
  CReplyRecord record;
  record.putInt32(roomId);
  record.putInt32(kAttrName);
  const char* text = name ? name : "";
  // The length ends at the first zero inside len bytes: "Lobby" in a buffer of 32 gives 5. A null
  // name or a len of 0 or less gives an empty text.
  record.putText(text, static_cast<int32_t>(name && len > 0 ? strnlen(name, static_cast<size_t>(len)) : 0));
  kit::submitRunStep(step(&CNetThings::roomAttrNotice), record.data(), record.size());
}
void CResponse::RecvSetRoomAfficheNotify(int) { submitAttrNotice(0, kAttrAffiche); }
void CResponse::RecvSetRoomSalutatoryNotify(int, int) { submitAttrNotice(0, kAttrSalutatory); }
void CResponse::RecvRoomAttrNotify(int roomId) { submitAttrNotice(roomId, kAttrLocked); }
// Carries the room id, so roomAttrNotice can tell the own room from another one before it logs
// out.
void CResponse::RecvLeaveRoom(int roomId) { submitAttrNotice(roomId, kAttrDeleted); }

}  // namespace ac
