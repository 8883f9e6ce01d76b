// What each numbered timer does when its event reaches the logic thread: the
// requests it submits and the reports it makes.
#include "net/INetListener.h"
#include "roomlink/data/MachineInfo.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/Listener.h"
#include "roomlink/frame/TimerMgr.h"
#include "roomlink/steps/MngRequest.h"
#include "wire/RequestBase.h"

namespace ac {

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
