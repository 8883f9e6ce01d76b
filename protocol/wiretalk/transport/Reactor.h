#pragma once
// The network thread's event loop: poll() over the registered sockets and a
// wake-up eventfd, with repeating timers of one-second resolution.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

#include "wiretalk/WiretalkApi.h"
#include "wiretalk/transport/EventHandler.h"

namespace ac {

class WIRETALK_API Reactor : public NonCopyable {
 public:
  virtual ~Reactor();
  virtual int ScheduleTimer(TMEventHandler* handler, int64_t intervalSeconds) = 0;
  virtual int RegisterRead(FDEventHandler* handler) = 0;
  virtual int RegisterWrite(FDEventHandler* handler) = 0;
  virtual int AddTurnHandler(EventHandler* handler) = 0;
  virtual int RegisterHttpRead(HttpEventHandler* handler) = 0;
  virtual int CancelTimer(TMEventHandler* handler) = 0;
  virtual int RemoveHandler(FDEventHandler* handler) = 0;
  virtual int RemoveRead(FDEventHandler* handler) = 0;
  virtual int RemoveWrite(FDEventHandler* handler) = 0;
  virtual int RemoveTurnHandler(EventHandler* handler) = 0;
  virtual int RemoveHttpHandler(HttpEventHandler* handler) = 0;
  virtual int Run() = 0;
  virtual int Stop() = 0;
};

// Turn handlers are called once per loop turn.
class WIRETALK_API TurnHandler : public virtual EventHandler {
 public:
  virtual void HandleTurn() = 0;
};

class WIRETALK_API SltReactor : public Reactor {
 public:
  SltReactor();
  ~SltReactor() override;

  int ScheduleTimer(TMEventHandler* handler, int64_t intervalSeconds) override;
  int RegisterRead(FDEventHandler* handler) override;
  int RegisterWrite(FDEventHandler* handler) override;
  int AddTurnHandler(EventHandler* handler) override;
  int RegisterHttpRead(HttpEventHandler* handler) override;
  int RegisterHttpWrite(HttpEventHandler* handler);
  int RemoveHttpWrite(HttpEventHandler* handler);
  int CancelTimer(TMEventHandler* handler) override;
  int RemoveHandler(FDEventHandler* handler) override;
  int RemoveRead(FDEventHandler* handler) override;
  int RemoveWrite(FDEventHandler* handler) override;
  int RemoveTurnHandler(EventHandler* handler) override;
  int RemoveHttpHandler(HttpEventHandler* handler) override;
  // Runs until Stop; returns 0. The running flag is set by the constructor and Restart.
  int Run() override;
  // Any thread: clears the running flag and wakes the loop.
  int Stop() override;
  // Sets the running flag again before a new Run.
  void Restart() { running_.store(true); }
  // Any thread: makes a blocked loop re-check its timers.
  void Wake();
  // One turn of the loop, waiting at most maxWaitMs (tests, and Run).
  // Returns false when the loop should end.
  bool RunOnce(int maxWaitMs);
  // Fires the timers that are due (checked at most once per wall-clock second).
  void RunDueTimers();

  bool running() const { return running_.load(); }
  bool IsReading(int fd) const { return readSet_.count(fd) != 0; }
  bool IsWriting(int fd) const { return writeSet_.count(fd) != 0; }
  bool HasTimer(int32_t id) const { return timers_.count(id) != 0; }
  size_t TimerCount() const { return timers_.size(); }

 private:
  struct TimerEntry {
    TMEventHandler* handler;
    int64_t interval;
    int64_t start;
  };

  int NearestTimerMs() const;

  std::set<int> readSet_, writeSet_;
  std::map<int, FDEventHandler*> handlers_;
  std::map<int, HttpEventHandler*> httpHandlers_;
  std::set<int> httpWriteSet_;
  std::map<int32_t, TimerEntry> timers_;
  std::set<EventHandler*> turnHandlers_;
  std::atomic<bool> running_{true};
  int wakeFd_ = -1;
  bool checked_ = false;
  int64_t lastCheck_ = 0;
};

}  // namespace ac
