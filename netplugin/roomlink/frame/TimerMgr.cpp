#include "roomlink/frame/TimerMgr.h"

#include "net/INetListener.h"
#include "roomlink/data/MachineInfo.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/GameApp.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/LogicThread.h"
#include "roomlink/ops/MngRequest.h"
#include "wire/RequestBase.h"

namespace ac {

void CTimer::onTime() { postLogicMessage(kMsgTimerEvent - kMsgRunReady, 0, static_cast<uintptr_t>(m_id)); }

CTimerMgr& CTimerMgr::instance() {
  static CTimerMgr manager;
  return manager;
}

CTimerMgr::~CTimerMgr() {
  std::lock_guard<std::mutex> hold(m_timersLock);
  for (auto& timer : m_timers) timer.second->stop();
}

void CTimerMgr::startTimer(int32_t id, int32_t period, bool oneShot, bool fireNow) {
  if (fireNow) postLogicMessage(kMsgTimerEvent - kMsgRunReady, 0, static_cast<uintptr_t>(id));
  std::lock_guard<std::mutex> hold(m_timersLock);
  auto& timer = m_timers[id];
  if (!timer)
    timer = std::make_unique<CTimer>(id);
  else if (timer->isRunning())
    timer->stop();
  timer->start(period, oneShot);
}

void CTimerMgr::stopTimer(int32_t id) {
  std::lock_guard<std::mutex> hold(m_timersLock);
  auto found = m_timers.find(id);
  if (found != m_timers.end() && found->second->isRunning()) found->second->stop();
}

bool CTimerMgr::isRunning(int32_t id) const {
  std::lock_guard<std::mutex> hold(m_timersLock);
  auto found = m_timers.find(id);
  return found != m_timers.end() && found->second->isRunning();
}

void CTimerMgr::onTimerEvent(int32_t id) {
  switch (id) {
    case kTokenRefresh: CMngRequest::submitTokenRefresh(); break;
    case kRoomInfoRefresh: CMngRequest::submitRoomListRefresh(); break;
    case kMachineLoad:
      // A skipped sample keeps the last loads; the client checks its network.
      getMachineInfo().sampleLoad();
      if (++m_loadCounter >= m_loadLimit) {
        m_loadCounter = 0;
        m_loadLimit = 30;
        if (Net::INetListener* listener = netListener()) listener->setCheckAvNet();
      }
      break;
    case kReconnectReset: ctx().data.setLobbyReconnects(0); break;
    case kKeepAlive: {
      const uint8_t state = ctx().link.state;
      if (state == 3) {
        ctx().request.RoomKeepAlive();
        ctx().request.LobbyKeepAlive();
      } else if (state == 2) {
        ctx().request.LobbyKeepAlive();
      }
      break;
    }
    default: break;
  }
}

}  // namespace ac
