#pragma once
// The numbered timers: each posts logic message 1028 with its id when its
// period has elapsed; the logic thread then runs the timer's event.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "roomlink/frame/GameTime.h"
#include "roomlink/frame/NetContext.h"
#include "roomlink/frame/Uncopyable.h"

namespace ac {

enum TimerId : int32_t {
  kTokenRefresh = 0,
  kRoomInfoRefresh = 1,
  kMachineLoad = 2,
  kReconnectReset = 3,
  kKeepAlive = 4,
};

class CTimer : public CTimerBase {
 public:
  explicit CTimer(int32_t id) : m_id(id) {}
  ~CTimer() override { stop(); }
  void onTime() override;
  int32_t id() const { return m_id; }

 private:
  int32_t m_id;
};

class CTimerMgr : private CUncopyable {
 public:
  // The plug-in-wide objects, reached through one context.
  CNetContext& ctx() const { return m_context.get(); }
  static CTimerMgr& instance();
  ~CTimerMgr();

  // Posts the event at once when fireNow is set, then (re)starts the timer.
  void startTimer(int32_t id, int32_t period, bool oneShot, bool fireNow);
  void stopTimer(int32_t id);
  bool isRunning(int32_t id) const;
  // Logic thread: message 1028 (the events are the requests' and reports', beside them).
  void onTimerEvent(int32_t id);

  // The machine-load countdown: the counter and its limit.
  int32_t loadCounter() const { return m_loadCounter; }
  int32_t loadLimit() const { return m_loadLimit; }
  // Shortens the next countdown (the own player starts singing or takes the VJ microphone).
  void shortenLoadCountdown() {
    m_loadCounter = 0;
    m_loadLimit = 10;
  }

 private:
  CTimerMgr() = default;

  // Started on the logic thread, asked about from any thread.
  mutable std::mutex m_timersLock;
  std::map<int32_t, std::unique_ptr<CTimer>> m_timers;
  int32_t m_loadCounter = 0;
  int32_t m_loadLimit = 30;

 private:
  CNetContextRef m_context;
};

}  // namespace ac
