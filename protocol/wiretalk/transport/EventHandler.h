#pragma once
// Event-handler bases driven by the reactor. A handler may be a socket
// handler and a timer handler at once (virtual base).
#include <cstdint>

#include "wiretalk/WiretalkApi.h"

namespace ac {

class Reactor;

class WIRETALK_API NonCopyable {
 protected:
  NonCopyable() = default;
  ~NonCopyable() = default;

 public:
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;
};

class WIRETALK_API EventHandler : public NonCopyable {
 public:
  virtual ~EventHandler();
  virtual void HandleClose() {}
  Reactor* reactor() const { return reactor_; }
  void setReactor(Reactor* reactor) { reactor_ = reactor; }

 private:
  Reactor* reactor_ = nullptr;
};

class WIRETALK_API FDEventHandler : public virtual EventHandler {
 public:
  ~FDEventHandler() override;
  virtual void HandleInput() = 0;
  virtual void HandleOutput() = 0;
  // Unregisters and closes the socket.
  void HandleClose() override;
  int fd() const { return fd_; }
  void setFd(int fd) { fd_ = fd; }

 protected:
  int fd_ = -1;
};

class WIRETALK_API TMEventHandler : public virtual EventHandler {
 public:
  ~TMEventHandler() override;
  virtual void HandleTimeout() = 0;
  // Cancels the timer.
  void HandleClose() override;
  int32_t timerId() const { return timerId_; }
  void setTimerId(int32_t id) { timerId_ = id; }

 private:
  int32_t timerId_ = -1;
};

class WIRETALK_API HttpEventHandler : public virtual EventHandler {
 public:
  ~HttpEventHandler() override;
  virtual void HandleInput() = 0;
  // Write readiness, used while a non-blocking connect completes.
  virtual void HandleOutput() {}
  void HandleClose() override;
  int fd() const { return fd_; }

 protected:
  int fd_ = -1;
};

}  // namespace ac
