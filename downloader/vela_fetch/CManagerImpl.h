#pragma once
// The download manager: a table of task states keyed by URL, a queue of requests,
// the task objects and the worker thread that ticks them.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fetch/HttpDownloader.h"
#include "vela_fetch/CTask.h"
#include "vela_fetch/VelaFetchApi.h"

namespace Os {
class CInternetSession;
}

namespace HttpDownloader {

struct _tTransition {
  int state, event, next;
};

struct _tTaskRequest {
  std::string url, localPath, digest;
  int reserved = 0;
};

class VELA_FETCH_API CManagerImpl : public IManager, private ITaskOwner {
 public:
  struct Options {
    std::function<uint32_t()> clock;      // milliseconds; Os::tickCount by default
    std::function<void(uint32_t)> sleep;  // milliseconds
    bool startWorker = true;              // tests may tick by hand
    std::function<void(float)> onTick;    // told each tick's interval
    // A body that brings fewer than stallBytes in stallSeconds (real time, from the
    // headers on) fails its task for good; 0 in either turns the rule off.
    uint32_t stallBytes = 1024;
    uint32_t stallSeconds = 60;
  };

  static constexpr uint32_t kPassMs = 100;

  CManagerImpl();
  explicit CManagerImpl(Options options);
  ~CManagerImpl() override;

  void reserved1(int32_t value) override;
  bool addTask(const std::string& url, const std::string& localPath, const std::string& digest) override;
  bool reserved3(int32_t a, int32_t b) override;
  void removeTask(const std::string& url) override;
  bool getTaskState(const std::string& url, _tTaskState& out) override;
  float getProgress(const std::string& url) override;
  void setMaxTasks(int n) override;
  void setReservedA(int n) override;
  void setReservedB(int n) override;
  bool setMaxConnections(int n) override;

  // One tick: every task steps and publishes, then at most one request starts.
  void tick(float x);
  // One pass of the worker loop (without its sleep); true when it ran a tick.
  bool workerPass();
  void applyEvent(int& state, int event) const override;
  const std::vector<_tTransition>& transitions() const { return m_transitions; }
  const Options& options() const { return m_options; }

  // Worker side: the session of this manager's transfers.
  Os::CInternetSession& session() override;
  void publishTask(const CTask& task) override;
  void stallRule(uint32_t& bytes, uint32_t& seconds) const override {
    bytes = m_options.stallBytes;
    seconds = m_options.stallSeconds;
  }

 private:
  CTask* acquireTask();
  void workerLoop();

  Options m_options;
  std::unique_ptr<Os::CInternetSession> m_session;
  std::map<std::string, _tTaskState> m_states;
  std::deque<_tTaskRequest> m_queue;
  std::vector<std::unique_ptr<CTask>> m_tasks;
  std::atomic<int> m_maxTasks{10};
  std::atomic<int> m_reservedA{100};
  std::atomic<int> m_reservedB{40960};
  int m_pendingCount = 0;
  std::atomic<long> m_maxConnections{0};
  long m_appliedConnections = 0;
  std::thread m_worker;
  std::atomic<bool> m_stopping{false};  // the worker's stop flag
  std::mutex m_tickLock, m_taskListLock, m_mapLock, m_queueLock;
  uint32_t m_lastTick = 0;
  std::vector<_tTransition> m_transitions;
};

}  // namespace HttpDownloader
