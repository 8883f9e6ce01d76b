#pragma once
// The logic thread: one thread with a message queue that runs every step,
// network result, time-out, timer event and receiver message in turn.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "oskit/Event.h"
#include "oskit/MsgQueue.h"
#include "roomlink/frame/LogicPost.h"
#include "roomlink/frame/Uncopyable.h"
#include "roomlink/steps/ThingList.h"

namespace ac {

// Starts the thread and owns its message queue.
class CThreadCreate {
 public:
  virtual ~CThreadCreate();

  // Creates the ready event (not set) and the thread; false when either fails.
  bool startThread(std::function<void()> body);
  // Posts quit, waits for the thread and clears the handles.
  void stopThread();
  // Non-zero when posted; fails while the thread has no queue.
  int post(uint32_t msg, uintptr_t wParam, intptr_t lParam);
  bool started() const { return m_started; }
  bool threadRunning() const { return m_running; }
  // Waits until the ready event is set or the thread has ended.
  void waitReady();
  // Posters waiting in waitReady right now.
  int waitingPosters() const { return m_waiting; }

  // Runs on the new thread before it makes its queue (tests hold the thread back).
  static void setStartHook(std::function<void()> hook);

 protected:
  CThreadCreate() = default;
  // Thread side: makes the queue and sets the ready event.
  bool makeQueue();
  // Thread side: the next message; false for quit.
  bool nextMessage(Os::Msg& msg);

 private:
  std::thread m_thread;
  // Shared with posters waiting on it, so stopThread may drop it while they wait.
  std::shared_ptr<Os::CEvent> m_readyEvent;
  std::atomic<bool> m_started{false};
  std::atomic<bool> m_running{false};
  std::atomic<int> m_waiting{0};
  std::mutex m_queueMutex;
  std::shared_ptr<Os::CMsgQueue> m_queue;
};

// Dispatches one logic message.
class CGameMsg {
 public:
  virtual ~CGameMsg() = default;
  int dispatch(uint32_t msg, CThingList& list, uintptr_t wParam, intptr_t lParam);
};

template <class TCreate, class TMsg>
class CMngThread : public TCreate, public TMsg, private CUncopyable {
 public:
  static CMngThread& instance() {
    static CMngThread thread;
    return thread;
  }
  ~CMngThread() override { this->stopThread(); }

  bool start() {
    return this->startThread([this] { logicThreadMain(); });
  }
  void stop() { this->stopThread(); }

  CThingList& thingList() { return *m_list; }
  // Tests run their own steps on a list of their own; set before the start.
  void setThingList(CThingList* list) { m_list = list ? list : &m_ownList; }

 private:
  CMngThread() = default;

  void logicThreadMain() {
    if (!this->makeQueue()) return;
    Os::Msg msg;
    while (this->nextMessage(msg)) this->dispatch(msg.message, *m_list, msg.wParam, msg.lParam);
  }

  CThingList m_ownList;
  CThingList* m_list = &m_ownList;
};

using CLogicThread = CMngThread<CThreadCreate, CGameMsg>;

}  // namespace ac
