/*
 * Runs downloads in the background: callers add, remove and query by URL, while a worker thread
 * moves the tasks forward. A request enters the state table and the queue together; a later tick
 * hands it to a free task, and each tick copies the task's status back to the table, which is what
 * callers read. Where locks nest, the order is queue, task list, state table; keep to it, or two
 * threads can block each other. The worker holds a separate tick lock around its ticks, which the
 * destructor uses to wait for one in progress.
 */
#include "vela_fetch/CManagerImpl.h"

#include <chrono>
#include <cstdlib>

#include "oskit/Clock.h"
#include "oskit/Internet.h"
#include "oskit/Registry.h"
#include "vela_fetch/CTask.h"

namespace HttpDownloader {

// ---- the exported record and interface ----

void _tTaskState::reset() {
  state = 0;
  bytesDone = bytesTotal = 0;
  ratio = speed = elapsed = remaining = lastReadAt = 0.0f;
}

void _tTaskState::copy(_tTaskState other) { *this = other; }

float _tTaskState::progress() const {
  const float total = static_cast<float>(bytesTotal);
  // A total of zero, as before the size is known, gives 0 instead of a division by zero; 512 of
  // 2048 bytes give 0.25.
  if (!(total > 0.0f)) return 0.0f;
  return static_cast<float>(bytesDone) / total;
}

IManager::IManager() = default;
IManager::IManager(const IManager&) {}
IManager& IManager::operator=(const IManager&) { return *this; }
IManager::~IManager() = default;

IManager& IManager::getInstance() {
  static CManagerImpl instance;  // made once, also with concurrent first callers
  return instance;
}

// Gives null when memory runs out; an exception from the constructor itself, such as a thread that
// cannot start, still reaches the caller.
IManager* createDownloadMgr() { return new (std::nothrow) CManagerImpl(); }

void destroyDownloadMgr(IManager* manager) { delete manager; }

// ---- the manager ----

namespace {

// Fills in only the clock and the sleep, so the worker can call both unchecked. onTick may stay
// empty and is tested before use.
CManagerImpl::Options defaults(CManagerImpl::Options o) {
  if (!o.clock) o.clock = [] { return Os::tickCount(); };
  if (!o.sleep) o.sleep = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  return o;
}

const char kBrowserKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Internet Explorer";

}  // namespace

CManagerImpl::CManagerImpl() : CManagerImpl(Options()) {}

CManagerImpl::CManagerImpl(Options options) : m_options(defaults(std::move(options))) {
  // Rows are state, event, next state. Events 4, 6, 7, 8 lead 1 -> 4 -> 8 -> 6 -> 7; event 2 turns
  // 1, 4, 8 or 6 into 5, and event 3 takes 5 back to 1. State 7 has no row, so it stays.
  m_transitions = {
      {1, 4, 4}, {1, 5, 5}, {1, 2, 5}, {4, 6, 8}, {4, 2, 5}, {8, 7, 6}, {8, 2, 5}, {6, 8, 7}, {6, 2, 5},
      {5, 3, 1}, {0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {0, 5, 1}, {0, 6, 1}, {0, 7, 1},
  };
  setMaxConnections(m_maxTasks);
  // Started last, when the table the worker reads is complete.
  if (m_options.startWorker) m_worker = std::thread([this] { workerLoop(); });
}

CManagerImpl::~CManagerImpl() {
  m_stopping = true;
  {
    std::lock_guard<std::mutex> tickHold(m_tickLock);  // waits for a tick in progress
    // The worker only tries the tick lock, so joining while holding it cannot deadlock: a pass
    // that fails to get it skips its tick, and the loop ends after its sleep.
    if (m_worker.joinable()) m_worker.join();
  }
  {
    std::lock_guard<std::mutex> hold(m_taskListLock);
    m_tasks.clear();  // temporary files stay
  }
  m_session.reset();
}

void CManagerImpl::reserved1(int32_t) {}

bool CManagerImpl::reserved3(int32_t, int32_t) { return false; }

bool CManagerImpl::addTask(const std::string& url, const std::string& localPath, const std::string& digest) {
  std::lock_guard<std::mutex> queueHold(m_queueLock);
  std::lock_guard<std::mutex> mapHold(m_mapLock);
  // A URL stays taken, also when finished or failed, until removeTask erases its entry.
  if (m_states.count(url)) return false;
  _tTaskState entry;
  if (!isDigestText(digest)) {
    // The digest becomes part of a file name: anything but hexadecimal digits fails here.
    entry.state = TS_FAILED;
    m_states.emplace(url, entry);
    return true;
  }
  entry.state = TS_WAITING;
  m_states.emplace(url, entry);
  m_queue.push_back({url, localPath, digest, 0});
  ++m_pendingCount;
  return true;
}

// The three locks are taken one after another, never nested. A running task is only asked to stop;
// with the entry gone, its later status finds nothing to update.
void CManagerImpl::removeTask(const std::string& url) {
  {
    std::lock_guard<std::mutex> hold(m_taskListLock);
    for (auto& task : m_tasks)
      if (task->url() == url) task->requestStop();
  }
  {
    std::lock_guard<std::mutex> hold(m_mapLock);
    m_states.erase(url);
  }
  {
    std::lock_guard<std::mutex> hold(m_queueLock);
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
      if (it->url == url) {
        m_queue.erase(it);
        --m_pendingCount;
        break;
      }
    }
  }
}

bool CManagerImpl::getTaskState(const std::string& url, _tTaskState& out) {
  std::lock_guard<std::mutex> hold(m_mapLock);
  const auto it = m_states.find(url);
  // An unknown URL leaves `out` untouched and the result is still true, so callers should set
  // `out` beforehand.
  if (it != m_states.end()) out = it->second;
  return true;
}

float CManagerImpl::getProgress(const std::string& url) {
  std::lock_guard<std::mutex> hold(m_mapLock);
  const auto it = m_states.find(url);
  return it == m_states.end() ? 0.0f : it->second.progress();
}

void CManagerImpl::setMaxTasks(int n) { m_maxTasks = n; }
void CManagerImpl::setReservedA(int n) { m_reservedA = n; }
void CManagerImpl::setReservedB(int n) { m_reservedB = n; }

bool CManagerImpl::setMaxConnections(int n) {
  std::string version;
  if (!Os::readRegistryString(kBrowserKey, "Version", version)) return false;
  const size_t dot = version.find('.');
  if (dot == std::string::npos) return false;
  // Only a major version above 4 is accepted: "7.0" gives 7 and passes, "4.72" gives 4 and is
  // refused. A refusal leaves the earlier limit in place.
  if (std::atoi(version.substr(0, dot).c_str()) <= 4) return false;
  m_maxConnections = n;  // the worker applies it to its session
  return true;
}

// Made on first use and not locked, so it belongs to the thread that ticks. A changed limit
// reaches the session on the next call here.
Os::CInternetSession& CManagerImpl::session() {
  if (!m_session) m_session.reset(new Os::CInternetSession());
  const long wanted = m_maxConnections;
  if (wanted != m_appliedConnections) {
    m_session->setMaxConnectionsPerHost(wanted);
    m_appliedConnections = wanted;
  }
  return *m_session;
}

void CManagerImpl::applyEvent(int& state, int event) const {
  for (const _tTransition& t : m_transitions) {
    if (t.state == state && t.event == event) {
      state = t.next;
      return;
    }
  }
}

void CManagerImpl::publishTask(const CTask& task) {
  if (task.url().empty()) return;
  std::lock_guard<std::mutex> hold(m_mapLock);
  // Looks up without inserting, so a removed download does not come back through its task's last
  // status.
  const auto it = m_states.find(task.url());
  if (it != m_states.end()) it->second = task.status();
}

CTask* CManagerImpl::acquireTask() {
  for (auto& task : m_tasks)
    if (task->isFree()) return task.get();
  // Free tasks are reused first; lowering the limit stops new ones but removes none. The caller
  // holds m_taskListLock.
  if (static_cast<int>(m_tasks.size()) >= m_maxTasks) return nullptr;
  m_tasks.emplace_back(new CTask(*this));
  return m_tasks.back().get();
}

void CManagerImpl::tick(float x) {
  {
    std::lock_guard<std::mutex> hold(m_taskListLock);
    for (auto& task : m_tasks) {
      task->step(x);
      publishTask(*task);
    }
  }
  std::lock_guard<std::mutex> queueHold(m_queueLock);
  std::lock_guard<std::mutex> listHold(m_taskListLock);
  while (m_pendingCount != 0 && !m_queue.empty()) {
    CTask* task = acquireTask();
    // The request is still at the front of the queue, so it waits there for a later tick.
    if (!task) return;
    // A copy, because pop_front destroys the original before start() needs it.
    const _tTaskRequest request = m_queue.front();
    bool waiting = false;
    {
      std::lock_guard<std::mutex> mapHold(m_mapLock);
      const auto it = m_states.find(request.url);
      if (it != m_states.end() && it->second.state == TS_WAITING) {
        it->second.state = TS_DOWNLOADING;
        waiting = true;
      }
    }
    // A request whose entry went or no longer waits leaves the queue, so it cannot
    // hold up the ones behind it.
    m_queue.pop_front();
    --m_pendingCount;
    // The task was not started and is still free, so the next round can take it again.
    if (!waiting) continue;
    if (task->start(request.digest, request.url, request.localPath)) {
      task->setBusy(true);
    } else {
      std::lock_guard<std::mutex> mapHold(m_mapLock);
      const auto it = m_states.find(request.url);
      if (it != m_states.end()) it->second.state = TS_FAILED;
    }
    return;  // at most one start per tick
  }
}

bool CManagerImpl::workerPass() {
  uint32_t now = m_options.clock();
  bool ticked = false;
  if (m_lastTick != 0 && m_tickLock.try_lock()) {
    // The unsigned difference stays right when the clock wraps: from 4294967196 to 200 it is 300
    // ms.
    const float x = static_cast<float>(static_cast<uint32_t>(now - m_lastTick)) / 1000.0f;
    if (x > 0.2f) {
      tick(x);
      ticked = true;
      if (m_options.onTick) m_options.onTick(x);
    } else {
      // Keeps the old start so that short passes add up: after a tick at 1000, passes at 1100 and
      // 1200 do nothing and the one at 1300 ticks with 0.3.
      now = m_lastTick;
    }
    m_tickLock.unlock();
  }
  m_lastTick = now;
  return ticked;
}

void CManagerImpl::workerLoop() {
  while (!m_stopping) {
    workerPass();
    m_options.sleep(kPassMs);
  }
}

}  // namespace HttpDownloader
