/*
 * Turns each client operation into a thing, a list of steps with its parameters, and submits it
 * without waiting for the outcome. Steps are pushed in reverse: the last one pushed runs first, so
 * a request is pushed after the wait for its answer, and the report to the client is pushed before
 * both. Arguments travel as raw bytes in a CParamManage block, and the receiving step has to read
 * them in the order they were written. The macros at the end give an empty body to each operation
 * slot that has no marker.
 */
#include "roomlink/ops/LogicNet.h"

#include <cstring>
#include <string>

#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/steps/ThingList.h"
#include "wire/ResponseBase.h"
#include "wiretalk/request/RequestRecords.h"

namespace ac {

// The object is built on the first call, which C++ guarantees to happen once even with several
// threads. The constructor is private, so callers share this one instance.
CLogicNet& CLogicNet::instance() {
  static CLogicNet net;
  return net;
}

namespace {

// Submits a thing whose one step gets the bytes written into `params`.
void submitStep(StepFn fn, const CParamManage* params) {
  // Without a thing the operation is logged and dropped. The reports are themselves steps of a
  // thing, so the client hears nothing in that case.
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  thing->pushRunStep(params, fn);
  CThingsAdd::submit(thing);
}

// Converts a pointer to a member of a step class to the common StepFn type, so that steps of
// CUIThings, CMngRequest, CNetThings and CMngNetListener can sit in one list. The parameter must
// be a CStepParams pointer, or the template does not match.
template <class M>
StepFn step(void (M::*f)(CStepParams*)) {
  return static_cast<StepFn>(f);
}

// Data length for the things that add a friend, answer a friend request or add to the black list;
// the two delete operations pass 0 instead.
constexpr int32_t kFetchData = 8;
// Timeout of the friend and black list things. queryPlayerInfo and createRoom use the same number
// as a literal.
constexpr int32_t kFriendTicks = 30;

// A thing of the friend and black lists: the request step and the report with the
// block {idx, second when given}, between them the wait (with {idx} when `waitIdx`).
void submitFriendThing(const char* name, int32_t dataLength, StepFn request, int32_t waitId, StepFn result,
                       StepFn report, int32_t idx, const int32_t* second, bool waitIdx) {
  CThingsAdd* thing = CThingsAdd::create(dataLength);
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  // The size depends on whether second is given, not on its value: addFriend points at a 0 and
  // gets the 8 bytes {idx, 0}, while delFriend passes null and gets the 4 bytes {idx}.
  CParamManage block(second ? 8 : 4);
  block.setOwned(true);
  block.write(&idx, 4, 1);
  if (second) block.write(second, 4, 1);
  CParamManage who(4);
  who.setOwned(true);
  who.write(&idx, 4, 1);
  // The report is pushed first and so runs last, after the request and the wait. It gets the same
  // block as the request and can tell the client which idx the outcome belongs to.
  thing->pushRunStep(&block, report);
  // A waitId of 0 leaves the wait out and result unused, which is why replyAddFriend can pass null
  // for it. Otherwise the id ties the wait to its answer, 34 for addFriend and 37 for delFriend.
  if (waitId != 0) thing->pushWaitStep(waitIdx ? &who : nullptr, false, result, waitId);
  thing->pushRunStep(&block, request);
  thing->setTimeout(kFriendTicks, true, name);
  CThingsAdd::submit(thing);
}

}  // namespace

// 1
void CLogicNet::loginGame(const Net::_tNetLoginInfo& info) {
  logInfo("start login game");
  // The limit counts bytes. A shorter or empty account passes unchanged, and the password is not
  // cut.
  const std::string account = info.account.substr(0, 20);
  // The size has to cover the writes below: four texts, 2 bytes for each port, and 8 bytes for
  // channelSelector and line together.
  CParamManage params(CParamManage::textSize(info.authAddress.c_str()) + 2 +
                      CParamManage::textSize(info.channelAddress.c_str()) + 2 +
                      CParamManage::textSize(account.c_str()) + CParamManage::textSize(info.password.c_str()) + 8);
  params.setOwned(true);
  // Ports travel as signed 16-bit values and startLoginGame casts them back to unsigned: 40000 is
  // written as -25536 and read as 40000 again.
  const int16_t authPort = static_cast<int16_t>(info.authPort);
  const int16_t channelPort = static_cast<int16_t>(info.channelPort);
  // startLoginGame reads the fields back in exactly this order, so a field added or moved here
  // must be added or moved there too.
  params.pushText(info.authAddress.c_str());
  params.write(&authPort, 2, 1);
  params.pushText(info.channelAddress.c_str());
  params.write(&channelPort, 2, 1);
  params.pushText(account.c_str());
  params.pushText(info.password.c_str());
  params.write(&info.channelSelector, 4, 1);
  params.write(&info.line, 4, 1);
  submitStep(step(&CUIThings::startLoginGame), &params);
}

// 2
void CLogicNet::loginLobby(int, int, int lobbyId) {
  // Only the lobby id is passed on; the first two arguments have no effect.
  logInfo("start login lobby");
  CParamManage params(4);
  params.setOwned(true);
  params.write(&lobbyId, 4, 1);
  submitStep(step(&CUIThings::startLoginLobby), &params);
}

// 6: the address and port are not used; the room record gives them.
void CLogicNet::loginRoom(const std::string&, int, int roomId, const std::string& password) {
  logInfo("start login room");
  // At most 64 bytes of the password go on. An empty one is still written as a text, so the block
  // has the same layout with or without a password.
  const std::string pwd = password.substr(0, 64);
  CParamManage params(4 + CParamManage::textSize(pwd.c_str()));
  params.setOwned(true);
  params.write(&roomId, 4, 1);
  params.pushText(pwd.c_str());
  submitStep(step(&CUIThings::startLoginRoom), &params);
}

// 7
void CLogicNet::logoutRoom() {
  logInfo("start logout game");
  submitStep(step(&CUIThings::startLogoutRoom), nullptr);
}

// 3
void CLogicNet::logoutLobby() {
  logInfo("start logout lobby");
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  CParamManage reason(4);
  reason.setOwned(true);
  // 159 marks a logout that the client asked for. reportLogoutLobby passes 0 to onLogoutLobby for
  // this reason and 1 for others.
  const int32_t self = 159;
  reason.write(&self, 4, 1);
  // Runs last, once the disconnect has been requested and the close has arrived. Its own block
  // takes precedence over the code that lobbyClosedEvent stores in the link state.
  thing->pushRunStep(&reason, step(&CMngNetListener::reportLogoutLobby));
  thing->pushWaitStep(nullptr, true, step(&CNetThings::lobbyClosedEvent), 4);
  thing->pushRunStep(nullptr, step(&CMngRequest::disconnectLobby));
  CThingsAdd::submit(thing);
}

// 14
void CLogicNet::addFriend(int idx, int) {
  // "添加好友" (GBK)
  static const char kName[] = "\xcc\xed\xbc\xd3\xba\xc3\xd3\xd1";
  // The second value of the block is 0 whatever the caller passes, since the second argument is
  // unnamed.
  const int32_t mode = 0;
  submitFriendThing(kName, kFetchData, step(&CMngRequest::requestAddFriend), 34, step(&CNetThings::addFriendResult),
                    step(&CMngNetListener::reportAddFriend), idx, &mode, false);
}

// 15: answer 1 accepts, 2 refuses, 3 sends nothing; the request step adds its own wait.
void CLogicNet::replyAddFriend(int idx, int answer) {
  // "回复添加好友请求" (GBK)
  static const char kName[] = "\xbb\xd8\xb8\xb4\xcc\xed\xbc\xd3\xba\xc3\xd3\xd1\xc7\xeb\xc7\xf3";
  // Both the request and the report get the answer: idx 7 with answer 2 gives the block {7, 2}.
  submitFriendThing(kName, kFetchData, step(&CMngRequest::replyAddFriend), 0, nullptr,
                    step(&CMngNetListener::reportReplyAddFriend), idx, &answer, false);
}

// 16
void CLogicNet::addBlack(int idx) {
  // "添加黑名单" (GBK)
  static const char kName[] = "\xcc\xed\xbc\xd3\xba\xda\xc3\xfb\xb5\xa5";
  // Here the wait carries {idx} as well, so the result step can be given the player concerned;
  // addFriend's wait carries nothing.
  submitFriendThing(kName, kFetchData, step(&CMngRequest::addBlack), 36, step(&CNetThings::checkedResult),
                    step(&CMngNetListener::reportAddBlack), idx, nullptr, true);
}

// 17
void CLogicNet::delFriend(int idx) {
  // "删除好友" (GBK)
  static const char kName[] = "\xc9\xbe\xb3\xfd\xba\xc3\xd3\xd1";
  submitFriendThing(kName, 0, step(&CMngRequest::delFriend), 37, step(&CNetThings::delFriendResult),
                    step(&CMngNetListener::reportDelFriend), idx, nullptr, true);
}

// 18
void CLogicNet::delBlack(int idx) {
  // "删除黑名单" (GBK)
  static const char kName[] = "\xc9\xbe\xb3\xfd\xba\xda\xc3\xfb\xb5\xa5";
  submitFriendThing(kName, 0, step(&CMngRequest::delBlack), 38, step(&CNetThings::checkedResult),
                    step(&CMngNetListener::reportDelBlack), idx, nullptr, true);
}

// 43
void CLogicNet::queryPlayerInfo(int idx) {
  // "查询玩家信息" (GBK), with the fetch's progress block.
  static const char kName[] = "\xb2\xe9\xd1\xaf\xcd\xe6\xbc\xd2\xd0\xc5\xcf\xa2";
  CThingsAdd* thing = CThingsAdd::create(8);
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  CParamManage who(4);
  who.setOwned(true);
  who.write(&idx, 4, 1);
  // No wait is pushed here. The fetch runs first and this report last, each with the same {idx}.
  thing->pushRunStep(&who, step(&CMngNetListener::reportPlayerInfo));
  thing->pushRunStep(&who, step(&CDataThings::fetchPlayerInfo));
  thing->setTimeout(30, true, kName);
  CThingsAdd::submit(thing);
}

// 44, 45: answered from the held records.
void CLogicNet::getLobbyInfo(int lobbyId) {
  CParamManage who(4);
  who.setOwned(true);
  who.write(&lobbyId, 4, 1);
  // A single report step does the work, with no request, wait or timeout.
  submitStep(step(&CMngNetListener::reportLobbyInfo), &who);
}

void CLogicNet::getRoomInfo(int roomId) {
  CParamManage who(4);
  who.setOwned(true);
  who.write(&roomId, 4, 1);
  submitStep(step(&CMngNetListener::reportRoomInfo), &who);
}

// 53
void CLogicNet::resetData() { submitStep(step(&CUIThings::resetAll), nullptr); }

// 62: the 32-byte creation block; the report is the thing's last step, so that a
// refused request or a time-out reaches the client as well.
void CLogicNet::createRoom(int, Net::_tNetCreateRoomInfo info) {
  // "创建房间" (GBK)
  static const char kName[] = "\xb4\xb4\xbd\xa8\xb7\xbf\xbc\xe4";
  // Zeroing the block matters twice: each strncpy stops one byte short, so the last byte stays as
  // the terminator, and unused bytes go out as 0.
  ResultData_CreateRoom block{};
  std::strncpy(block.name, info.name.c_str(), sizeof block.name - 1);
  // Tells whether the room has a password, so it must follow from the same string that is copied
  // below.
  block.optionA = info.password.empty() ? 0 : 1;
  std::strncpy(block.password, info.password.c_str(), sizeof block.password - 1);
  block.optionB = info.flagA;
  block.optionC = info.flagB;
  // Only the low byte fits the field: a value of 300 is sent as 44.
  block.optionD = static_cast<uint8_t>(info.value & 0xff);
  // The thing's data is sized for a RoomEntryRecord, not for the creation block, which travels as
  // the parameters of the request step.
  CThingsAdd* thing = CThingsAdd::create(static_cast<int32_t>(sizeof(RoomEntryRecord)));
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  CParamManage params(static_cast<int32_t>(sizeof block));
  params.setOwned(true);
  params.write(&block, 1, static_cast<int32_t>(sizeof block));
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportCreateRoom));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::createRoomResult), 32);
  thing->pushRunStep(&params, step(&CMngRequest::createRoom));
  thing->setTimeout(30, true, kName);
  CThingsAdd::submit(thing);
}

// 75
void CLogicNet::reportUiLoginTime(int phase, int milliseconds) {
  CParamManage params(8);
  params.setOwned(true);
  // logUiLoginTime reads the phase first and then the time, and it has a message for phases 0, 1
  // and 2.
  params.write(&phase, 4, 1);
  params.write(&milliseconds, 4, 1);
  submitStep(step(&CUIThings::logUiLoginTime), &params);
}

// Every slot that is not filled above does nothing (the reserved slots among them).
#define LOGIC_NET_CAT_(a, b) a##b
// The extra level lets the arguments expand before ## joins them. Pasting directly would join the
// text of an inner macro call instead of its 0 or 1.
#define LOGIC_NET_CAT(a, b) LOGIC_NET_CAT_(a, b)
#define LOGIC_NET_SECOND(a, b, ...) b
// The comma is the point: one marker turns into two arguments and shifts the 1 into second place.
#define LOGIC_NET_PROBE ~, 1
// With a marker the list becomes ~, 1, 0, ~ and the second item is 1. With a name that is no macro
// it becomes name, 0, ~ and the second item is 0.
#define LOGIC_NET_IS_PROBE(...) LOGIC_NET_SECOND(__VA_ARGS__, 0, ~)
// Slot 3 has a marker and gives 1; a number without one, such as 5, gives 0.
#define LOGIC_NET_FILLED(slot) LOGIC_NET_IS_PROBE(LOGIC_NET_CAT(LOGIC_NET_FILLED_, slot))
#define LOGIC_NET_IF_1(filled, empty)
#define LOGIC_NET_IF_0(filled, empty) empty
#define LOGIC_NET_IF(c) LOGIC_NET_CAT(LOGIC_NET_IF_, c)
// A marker promises that the slot's method has a body of its own. A marker without a body leaves
// the virtual method undefined at link time, and a body without a marker is defined twice.
#define LOGIC_NET_FILLED_1 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_2 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_3 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_6 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_7 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_14 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_15 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_16 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_17 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_18 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_43 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_44 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_45 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_62 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_53 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_75 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_4 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_51 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_57 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_58 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_59 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_60 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_61 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_64 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_68 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_69 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_49 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_50 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_63 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_65 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_66 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_71 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_72 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_73 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_74 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_70 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_19 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_20 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_21 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_23 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_24 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_25 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_26 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_27 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_28 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_29 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_52 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_55 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_9 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_10 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_11 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_12 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_13 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_41 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_31 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_32 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_33 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_34 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_35 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_36 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_37 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_38 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_39 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_54 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_56 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_30 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_40 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_46 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_47 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_48 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_67 LOGIC_NET_PROBE

// The leading comma makes the filled branch empty, so a marked slot produces nothing here and an
// unmarked one gets the empty method.
#define LOGIC_NET_DEFINE(slot, name, params, args) LOGIC_NET_IF(LOGIC_NET_FILLED(slot))(, void CLogicNet::name params{})
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Goes through the same operation list as the declarations in the class, so a new slot gets an
// empty body until its marker is added. The empty bodies use no parameters, hence the silenced
// warning.
NET_INET_OPERATIONS(LOGIC_NET_DEFINE)
#pragma GCC diagnostic pop
#undef LOGIC_NET_DEFINE

}  // namespace ac
