/*
 * Drives a poll-based event loop: each pass builds its descriptor list from the registered sets,
 * calls the input and output handlers, then runs due timers and turn handlers. Handlers are
 * borrowed pointers found by descriptor or timer id, so they must be removed before they are
 * destroyed or their descriptor changes. The sets carry no lock and belong to the loop's thread,
 * while Stop works through an atomic flag and an eventfd that interrupts the poll.
 */
#include "wiretalk/transport/Reactor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <vector>

#include "wiretalk/transport/NetTrace.h"
#include "wiretalk/transport/WallClock.h"

namespace ac {

EventHandler::~EventHandler() = default;
FDEventHandler::~FDEventHandler() = default;
TMEventHandler::~TMEventHandler() = default;
HttpEventHandler::~HttpEventHandler() = default;

void FDEventHandler::HandleClose() {
  // Removal looks the handler up by fd(), so it has to precede the close and the reset to -1. That
  // reset also keeps a second call from closing a reused number.
  if (reactor()) reactor()->RemoveHandler(this);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TMEventHandler::HandleClose() {
  if (reactor()) reactor()->CancelTimer(this);
}

void HttpEventHandler::HandleClose() {
  if (reactor()) reactor()->RemoveHttpHandler(this);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Reactor::~Reactor() = default;

SltReactor::SltReactor() { wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

SltReactor::~SltReactor() {
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

int SltReactor::ScheduleTimer(TMEventHandler* handler, int64_t intervalSeconds) {
  if (!handler) return 0;
  const int64_t now = WallSeconds();
  auto it = timers_.find(handler->timerId());
  if (it != timers_.end()) {
    it->second.interval = intervalSeconds;
    it->second.start = now;
  } else {
    timers_.emplace(handler->timerId(), TimerEntry{handler, intervalSeconds, now});
  }
  return 0;
}

int SltReactor::RegisterRead(FDEventHandler* handler) {
  if (!handler || handler->fd() < 0) return 0;
  readSet_.insert(handler->fd());
  handlers_[handler->fd()] = handler;
  return 0;
}

int SltReactor::RegisterWrite(FDEventHandler* handler) {
  if (!handler || handler->fd() < 0) return 0;
  writeSet_.insert(handler->fd());
  handlers_[handler->fd()] = handler;
  return 0;
}

int SltReactor::AddTurnHandler(EventHandler* handler) {
  turnHandlers_.insert(handler);
  return 0;
}

int SltReactor::RegisterHttpRead(HttpEventHandler* handler) {
  if (!handler || handler->fd() < 0) return 0;
  httpHandlers_[handler->fd()] = handler;
  return 0;
}

int SltReactor::RegisterHttpWrite(HttpEventHandler* handler) {
  if (!handler || handler->fd() < 0) return 0;
  httpHandlers_[handler->fd()] = handler;
  httpWriteSet_.insert(handler->fd());
  return 0;
}

int SltReactor::RemoveHttpWrite(HttpEventHandler* handler) {
  if (handler) httpWriteSet_.erase(handler->fd());
  return 0;
}

int SltReactor::CancelTimer(TMEventHandler* handler) {
  if (handler) timers_.erase(handler->timerId());
  return 0;
}

int SltReactor::RemoveHandler(FDEventHandler* handler) {
  if (!handler) return 0;
  readSet_.erase(handler->fd());
  writeSet_.erase(handler->fd());
  auto it = handlers_.find(handler->fd());
  // The number may meanwhile map to another handler, whose entry must stay.
  if (it != handlers_.end() && it->second == handler) handlers_.erase(it);
  return 0;
}

int SltReactor::RemoveRead(FDEventHandler* handler) {
  if (!handler) return 0;
  readSet_.erase(handler->fd());
  // The mapping is shared by both directions, so it stays while writes are still watched.
  if (!writeSet_.count(handler->fd())) handlers_.erase(handler->fd());
  return 0;
}

int SltReactor::RemoveWrite(FDEventHandler* handler) {
  if (!handler) return 0;
  writeSet_.erase(handler->fd());
  if (!readSet_.count(handler->fd())) handlers_.erase(handler->fd());
  return 0;
}

int SltReactor::RemoveTurnHandler(EventHandler* handler) {
  turnHandlers_.erase(handler);
  return 0;
}

int SltReactor::RemoveHttpHandler(HttpEventHandler* handler) {
  if (!handler) return 0;
  httpWriteSet_.erase(handler->fd());
  auto it = httpHandlers_.find(handler->fd());
  if (it != httpHandlers_.end() && it->second == handler) httpHandlers_.erase(it);
  return 0;
}

int SltReactor::Stop() {
  // Cleared before the wake-up, so the pass that wakes sees the loop as stopped.
  running_.store(false);
  Wake();
  return 0;
}

void SltReactor::Wake() {
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    ssize_t n = ::write(wakeFd_, &one, sizeof one);
    (void)n;
  }
}

int SltReactor::NearestTimerMs() const {
  if (timers_.empty()) return -1;
  const int64_t now = WallSeconds();
  int64_t nearest = INT64_MAX;
  for (const auto& entry : timers_) {
    // Due on the first check more than interval seconds after start.
    const int64_t due = entry.second.start + entry.second.interval + 1;
    if (due < nearest) nearest = due;
  }
  if (nearest <= now) return 0;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const int64_t intoSecond = ts.tv_nsec / 1000000;
  // Whole seconds are corrected by the part already elapsed: due at 104, now 102 and 300 ms in,
  // gives 1700 ms. The floor of 1 keeps the result from going negative, which poll would take as
  // an endless wait.
  const int64_t ms = (nearest - now) * 1000 - intoSecond;
  return int(ms < 1 ? 1 : (ms > INT_MAX ? INT_MAX : ms));
}

bool SltReactor::RunOnce(int maxWaitMs) {
  std::vector<pollfd> fds;
  fds.push_back({wakeFd_, POLLIN, 0});
  // Merging into one set gives each descriptor a single poll entry with its combined events.
  std::set<int> all(readSet_);
  all.insert(writeSet_.begin(), writeSet_.end());
  for (const auto& h : httpHandlers_) all.insert(h.first);
  for (int fd : all) {
    short events = 0;
    if (readSet_.count(fd) || httpHandlers_.count(fd)) events |= POLLIN;
    if (writeSet_.count(fd) || httpWriteSet_.count(fd)) events |= POLLOUT;
    fds.push_back({fd, events, 0});
  }

  // Once stopped, poll returns at once but still reports sockets that are ready.
  int timeout = running_.load() ? NearestTimerMs() : 0;
  if (maxWaitMs >= 0 && (timeout < 0 || timeout > maxWaitMs)) timeout = maxWaitMs;
  int ready = ::poll(fds.data(), fds.size(), timeout);
  if (ready < 0) {
    if (errno != EINTR) NetTrace("%d", errno);
    ready = 0;
  }
  int sockets = ready;
  if (fds[0].revents & POLLIN) {
    uint64_t count;
    // Reading resets the eventfd counter; otherwise the next poll would return immediately. The
    // wake-up is then left out of the socket count.
    ssize_t n = ::read(wakeFd_, &count, sizeof count);
    (void)n;
    --sockets;
  }
  // After Stop, passes go on while sockets are ready; the first one without any ends the loop.
  if (!running_.load() && sockets <= 0) return false;

  for (size_t i = 1; i < fds.size(); ++i) {
    const int fd = fds[i].fd;
    const short rev = fds[i].revents;
    if (!rev) continue;
    // Errors and hang-ups can arrive without POLLIN or POLLOUT, so they are routed to the watching
    // handlers, whose own read or write then meets the condition.
    const bool failed = rev & (POLLERR | POLLHUP | POLLNVAL);
    if ((rev & POLLIN) || (failed && readSet_.count(fd))) {
      auto h = handlers_.find(fd);
      if (h != handlers_.end() && readSet_.count(fd)) h->second->HandleInput();
      // Looked up anew after the callback above, which may have removed or replaced handlers.
      auto hh = httpHandlers_.find(fd);
      if (hh != httpHandlers_.end()) hh->second->HandleInput();
    }
    if ((rev & POLLOUT) || (failed && (writeSet_.count(fd) || httpWriteSet_.count(fd)))) {
      auto h = handlers_.find(fd);
      if (h != handlers_.end() && writeSet_.count(fd)) h->second->HandleOutput();
      auto hh = httpHandlers_.find(fd);
      if (hh != httpHandlers_.end() && httpWriteSet_.count(fd)) hh->second->HandleOutput();
    }
    if ((rev & POLLNVAL)) {
      // A socket closed behind the reactor's back: stop watching it.
      readSet_.erase(fd);
      writeSet_.erase(fd);
      handlers_.erase(fd);
      httpHandlers_.erase(fd);
      httpWriteSet_.erase(fd);
    }
  }

  RunDueTimers();
  // A copy lets HandleTurn add or remove turn handlers during the walk.
  const std::set<EventHandler*> turns = turnHandlers_;
  for (EventHandler* h : turns)
    if (auto* t = dynamic_cast<TurnHandler*>(h)) t->HandleTurn();
  return true;
}

void SltReactor::RunDueTimers() {
  const int64_t second = WallSeconds();
  // Timers have one-second resolution, so further passes within the same second skip the check.
  if (checked_ && second <= lastCheck_) return;
  const std::map<int32_t, TimerEntry> copy = timers_;
  int64_t now = second;
  for (const auto& entry : copy) {
    now = WallSeconds();
    if (now - entry.second.start > entry.second.interval) {
      // A handler run earlier in this walk may have cancelled this timer, so the live map decides.
      auto live = timers_.find(entry.first);
      if (live == timers_.end()) continue;
      // Restarted before the callback, so a cancel or reschedule made inside HandleTimeout stands.
      live->second.start = now;
      entry.second.handler->HandleTimeout();
    }
  }
  checked_ = true;
  lastCheck_ = now;
}

int SltReactor::Run() {
  while (RunOnce(-1)) {
  }
  return 0;
}

}  // namespace ac
