#pragma once
// The plug-in-wide objects, as the tasks, steps and receivers reach them: one
// object of references, made by the instance operations that build each of them
// on first use (and destroy them at unload, in reverse order).
#include <memory>
#include <mutex>

class CLog;
class RequestBase;

namespace ac {

class CMngGameDb;
class CMngData;
class CMngStr;
class CLinkState;
class CThingQueue;
class CTimerMgr;
class CGameApp;
class CLogicNet;
class CRoomInfo;
class CClub;
class COnMic;
class CThreadCreate;
class CGameMsg;
template <class TCreate, class TMsg>
class CMngThread;
using CLogicThread = CMngThread<CThreadCreate, CGameMsg>;

struct CNetContext {
  CMngGameDb& gameDb;
  CMngData& data;
  CMngStr& texts;
  CLog& log;
  CGameApp& app;
  CLinkState& link;
  CThingQueue& queue;
  CLogicThread& logic;
  CTimerMgr& timers;
  RequestBase& request;
  CLogicNet& net;
  CRoomInfo& roomInfo;
  CClub& club;
  COnMic& onMic;
};

// Made above every layer that uses it, in the order the plug-in builds its objects.
std::unique_ptr<CNetContext> makeNetContext();

// What a holder of the context keeps: made on its first use, from any thread.
class CNetContextRef {
 public:
  CNetContext& get() const {
    std::call_once(m_once, [this] { m_context = makeNetContext(); });
    return *m_context;
  }

 private:
  mutable std::once_flag m_once;
  mutable std::unique_ptr<CNetContext> m_context;
};

}  // namespace ac
