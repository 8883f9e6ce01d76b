#pragma once
// The relay of the audio/video transport for tests: the world's relay on a UDP socket of
// 127.0.0.1 with a thread of its own, taking every join. It stops with the object, or by
// itself after its lifetime.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "velaworld/relay/RelayRooms.h"

namespace peers {

class StreamRelay {
 public:
  explicit StreamRelay(int lifetimeMs = 120000);
  ~StreamRelay();
  StreamRelay(const StreamRelay&) = delete;
  StreamRelay& operator=(const StreamRelay&) = delete;

  uint16_t port() const { return m_port; }
  // Datagrams forwarded so far.
  uint64_t forwarded() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_rooms.forwarded();
  }
  // Subscriptions held now, over all rooms.
  int subscriptions() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_rooms.subscriptions();
  }
  // True while `member` has joined `room` and not left it.
  bool isMember(int32_t room, int32_t member) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_rooms.isMember(room, member);
  }

 private:
  void run(int lifetimeMs);

  int m_socket = -1;
  uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_lock;
  worldrelay::RelayRooms m_rooms;
  std::thread m_thread;
};

}  // namespace peers
