#pragma once
// The plug-in's recursive lock and its scoped holder.
#include <mutex>

#include "roomlink/frame/Uncopyable.h"

namespace ac {

class CMutex : private CUncopyable {
 public:
  CMutex() = default;
  virtual ~CMutex() = default;

  void lock() { m_mutex.lock(); }
  void unlock() { m_mutex.unlock(); }
  bool try_lock() { return m_mutex.try_lock(); }

 private:
  std::recursive_mutex m_mutex;
};

class CAutoLock : private CUncopyable {
 public:
  explicit CAutoLock(CMutex& mutex) : m_mutex(mutex), m_locked(true) { m_mutex.lock(); }
  ~CAutoLock() {
    if (m_locked) m_mutex.unlock();
  }
  // Leaves the mutex before the end of the scope.
  void unlock() {
    if (m_locked) {
      m_locked = false;
      m_mutex.unlock();
    }
  }

 private:
  CMutex& m_mutex;
  bool m_locked;
};

}  // namespace ac
