#include "roomlink/ops/LogicNet.h"

#include <string>

#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingList.h"

namespace ac {

CLogicNet& CLogicNet::instance() {
  static CLogicNet net;
  return net;
}

namespace {

// Submits a thing whose one step gets the bytes written into `params`.
void submitStep(StepFn fn, const CParamManage* params) {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  thing->pushRunStep(params, fn);
  CThingsAdd::submit(thing);
}

template <class M>
StepFn step(void (M::*f)(CStepParams*)) {
  return static_cast<StepFn>(f);
}

}  // namespace

// 1
void CLogicNet::loginGame(const Net::_tNetLoginInfo& info) {
  logInfo("start login game");
  const std::string account = info.account.substr(0, 20);
  CParamManage params(CParamManage::textSize(info.authAddress.c_str()) + 2 +
                      CParamManage::textSize(info.channelAddress.c_str()) + 2 +
                      CParamManage::textSize(account.c_str()) + CParamManage::textSize(info.password.c_str()) + 8);
  params.setOwned(true);
  const int16_t authPort = static_cast<int16_t>(info.authPort);
  const int16_t channelPort = static_cast<int16_t>(info.channelPort);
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
  logInfo("start login lobby");
  CParamManage params(4);
  params.setOwned(true);
  params.write(&lobbyId, 4, 1);
  submitStep(step(&CUIThings::startLoginLobby), &params);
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
  const int32_t self = 159;
  reason.write(&self, 4, 1);
  thing->pushRunStep(&reason, step(&CMngNetListener::reportLogoutLobby));
  thing->pushWaitStep(nullptr, true, step(&CNetThings::lobbyClosedEvent), 4);
  thing->pushRunStep(nullptr, step(&CMngRequest::disconnectLobby));
  CThingsAdd::submit(thing);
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
  thing->pushRunStep(&who, step(&CMngNetListener::reportPlayerInfo));
  thing->pushRunStep(&who, step(&CDataThings::fetchPlayerInfo));
  thing->setTimeout(30, true, kName);
  CThingsAdd::submit(thing);
}

// 53
void CLogicNet::resetData() { submitStep(step(&CUIThings::resetAll), nullptr); }

// 75
void CLogicNet::reportUiLoginTime(int phase, int milliseconds) {
  CParamManage params(8);
  params.setOwned(true);
  params.write(&phase, 4, 1);
  params.write(&milliseconds, 4, 1);
  submitStep(step(&CUIThings::logUiLoginTime), &params);
}

// Every slot that is not filled above does nothing (the reserved slots among them).
#define LOGIC_NET_CAT_(a, b) a##b
#define LOGIC_NET_CAT(a, b) LOGIC_NET_CAT_(a, b)
#define LOGIC_NET_SECOND(a, b, ...) b
#define LOGIC_NET_PROBE ~, 1
#define LOGIC_NET_IS_PROBE(...) LOGIC_NET_SECOND(__VA_ARGS__, 0, ~)
#define LOGIC_NET_FILLED(slot) LOGIC_NET_IS_PROBE(LOGIC_NET_CAT(LOGIC_NET_FILLED_, slot))
#define LOGIC_NET_IF_1(filled, empty)
#define LOGIC_NET_IF_0(filled, empty) empty
#define LOGIC_NET_IF(c) LOGIC_NET_CAT(LOGIC_NET_IF_, c)
#define LOGIC_NET_FILLED_1 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_2 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_3 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_43 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_53 LOGIC_NET_PROBE
#define LOGIC_NET_FILLED_75 LOGIC_NET_PROBE

#define LOGIC_NET_DEFINE(slot, name, params, args) LOGIC_NET_IF(LOGIC_NET_FILLED(slot))(, void CLogicNet::name params{})
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
NET_INET_OPERATIONS(LOGIC_NET_DEFINE)
#pragma GCC diagnostic pop
#undef LOGIC_NET_DEFINE

}  // namespace ac
