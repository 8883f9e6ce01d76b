/*
 * Runs the logic thread's message loop and lets other threads post into it. Starting creates a
 * ready event; the new thread makes its queue and then sets the event, and a poster that came too
 * early waits for it and tries once more. Messages are handled one after another on the logic
 * thread. The queue and event pointers are shared under one mutex, but blocking waits use copies
 * taken outside it.
 */
#include "roomlink/app/LogicThread.h"

#include <chrono>

#include "oskit/WinMessages.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/frame/TimerMgr.h"
#include "roomlink/room/Club.h"
#include "roomlink/room/OnMic.h"
#include "roomlink/room/RoomInfo.h"

namespace ac {

namespace {
std::mutex g_hookMutex;
std::function<void()> g_startHook;
// The logic thread that posters reach.
CNetContextRef g_context;
}  // namespace

void CThreadCreate::setStartHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_startHook = std::move(hook);
}

CThreadCreate::~CThreadCreate() { stopThread(); }

bool CThreadCreate::startThread(std::function<void()> body) {
  // Stays refused after the body has ended by itself, until stopThread clears m_started.
  if (m_started) return false;
  {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_readyEvent = std::make_shared<Os::CEvent>(true, false);
  }
  // Set before the thread exists; set later, it could overwrite the false of a body that had
  // already finished.
  m_running = true;
  try {
    m_thread = std::thread([this, body = std::move(body)] {
      std::function<void()> hook;
      {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        // Copied so that the hook runs unlocked: it may block for long, and setStartHook needs the
        // same mutex.
        hook = g_startHook;
      }
      if (hook) hook();
      body();
      m_running = false;
    });
  } catch (...) {
    m_running = false;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_readyEvent.reset();
    return false;
  }
  m_started = true;
  return true;
}

bool CThreadCreate::makeQueue() {
  std::shared_ptr<Os::CEvent> ready;
  {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue = std::make_shared<Os::CMsgQueue>();
    ready = m_readyEvent;
  }
  // Set only after the queue is published, so whoever wakes finds a queue to post to.
  if (ready) ready->set();
  return true;
}

bool CThreadCreate::nextMessage(Os::Msg& msg) {
  std::shared_ptr<Os::CMsgQueue> queue;
  {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    queue = m_queue;
  }
  // Waits without the mutex; holding it here would lock out the posters that get() is waiting for.
  if (!queue || !queue->get(msg)) return false;
  return msg.message != WM_QUIT;
}

int CThreadCreate::post(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  std::lock_guard<std::mutex> lock(m_queueMutex);
  if (!m_queue || !m_running) return 0;
  m_queue->post(msg, wParam, lParam);
  return 1;
}

void CThreadCreate::waitReady() {
  std::shared_ptr<Os::CEvent> ready;
  {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    ready = m_readyEvent;
  }
  if (!ready) return;
  ++m_waiting;
  // Waits in short slices because a thread that ends before making its queue never sets the event.
  while (!ready->wait(10)) {
    if (!m_running) break;
  }
  --m_waiting;
}

// Must not be called on the logic thread, which cannot join itself.
void CThreadCreate::stopThread() {
  if (!m_started) return;
  {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (m_queue) m_queue->post(WM_QUIT, 0, 0);
  }
  // Quit before the queue exists: wait for it, then ask again.
  while (m_running) {
    waitReady();
    {
      std::lock_guard<std::mutex> lock(m_queueMutex);
      if (m_queue) {
        m_queue->post(WM_QUIT, 0, 0);
        break;
      }
    }
  }
  if (m_thread.joinable()) m_thread.join();
  std::lock_guard<std::mutex> lock(m_queueMutex);
  m_queue.reset();
  m_readyEvent.reset();
  m_started = false;
}

int CGameMsg::dispatch(uint32_t msg, CThingList& list, uintptr_t wParam, intptr_t lParam) {
  switch (msg) {
    case kMsgRunReady: list.ctx().queue.runReady(list); return 0;
    case kMsgNetResult: list.ctx().queue.runNetResult(list); return 0;
    case kMsgTimeout: list.ctx().queue.runTimeout(list); return 0;
    case kMsgLinkEvent: list.ctx().queue.runLinkEvent(list); return 0;
    case kMsgTimerEvent: list.ctx().timers.onTimerEvent(static_cast<int32_t>(wParam)); return 0;
    default: break;
  }
  if (msg >= kMsgReceiverBase) {
    void* block = reinterpret_cast<void*>(lParam);
    IOnMsg* receivers[] = {&list.ctx().roomInfo, &list.ctx().onMic, &list.ctx().club};
    for (IOnMsg* receiver : receivers) {
      // The address is only compared until it matches one of the three receivers, so an unknown
      // one is never called.
      if (reinterpret_cast<uintptr_t>(receiver) == wParam) {
        receiver->onMsg(msg - kMsgReceiverBase, block);
        break;
      }
    }
    CParamManage::freeBlock(block);
  }
  return 0;
}

int postLogicMessage(uint32_t type, intptr_t lParam, uintptr_t wParam) {
  CLogicThread& thread = g_context.get().logic;
  const uint32_t msg = kMsgRunReady + type;
  // For example, receiver message 5 arrives as type 1005 and is posted as kMsgRunReady + 1005;
  // dispatch takes kMsgReceiverBase off again.
  int posted = thread.post(msg, wParam, lParam);
  if (posted || !thread.started()) return posted;
  thread.waitReady();
  return thread.post(msg, wParam, lParam);
}

// Takes over the block in either case: dispatch frees it after delivery, or it is freed here when
// posting fails. The caller must not use it afterwards.
bool postReceiverMessage(IOnMsg* receiver, uint32_t msg, void* block) {
  if (postLogicMessage(1000 + msg, reinterpret_cast<intptr_t>(block), reinterpret_cast<uintptr_t>(receiver)))
    return true;
  CParamManage::freeBlock(block);
  return false;
}

}  // namespace ac
