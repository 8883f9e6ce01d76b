// The context of references: each object comes from its instance operation, in the
// order the plug-in builds them (what the application object stops is built with it).
#include <memory>

#include "roomlink/app/GameApp.h"
#include "roomlink/app/LogicThread.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngGameDb.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/NetContext.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/frame/TimerMgr.h"
#include "roomlink/ops/LogicNet.h"
#include "roomlink/room/Club.h"
#include "roomlink/room/OnMic.h"
#include "roomlink/room/RoomInfo.h"
#include "wire/RequestBase.h"

namespace ac {

std::unique_ptr<CNetContext> makeNetContext() {
  CMngGameDb& gameDb = CMngGameDb::instance();
  CMngData& data = CMngData::instance();
  CMngStr& texts = CMngStr::instance();
  CLog& log = CLog::instance();
  CGameApp& app = CGameApp::instance();
  CLinkState& link = CLinkState::instance();
  CThingQueue& queue = CThingQueue::instance();
  CLogicThread& logic = CLogicThread::instance();
  CTimerMgr& timers = CTimerMgr::instance();
  RequestBase& request = GetRequestInstance();
  CLogicNet& net = CLogicNet::instance();
  CRoomInfo& roomInfo = CRoomInfo::instance();
  CClub& club = CClub::instance();
  COnMic& onMic = COnMic::instance();
  return std::unique_ptr<CNetContext>(
      new CNetContext{gameDb, data, texts, log, app, link, queue, logic, timers, request, net, roomInfo, club, onMic});
}

}  // namespace ac
