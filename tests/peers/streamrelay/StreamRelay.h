#pragma once
// The relay of the audio/video transport for tests: a UDP server on 127.0.0.1 that
// keeps rooms and members and forwards each stream to the members receiving it.
// It stops with the object, or by itself after its lifetime.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace peers {

class StreamRelay {
 public:
  explicit StreamRelay(int lifetimeMs = 120000);
  ~StreamRelay();
  StreamRelay(const StreamRelay&) = delete;
  StreamRelay& operator=(const StreamRelay&) = delete;

  uint16_t port() const { return m_port; }
  // Datagrams forwarded so far.
  uint64_t forwarded() const { return m_forwarded; }
  // Subscriptions held now, over all rooms.
  int subscriptions() const { return m_subscriptions; }
  // True while `member` has joined `room` and not left it.
  bool isMember(int32_t room, int32_t member) const {
    std::lock_guard<std::mutex> lock(m_membersLock);
    return m_members.count({room, member}) != 0;
  }

 private:
  void run(int lifetimeMs);

  int m_socket = -1;
  uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<uint64_t> m_forwarded{0};
  std::atomic<int> m_subscriptions{0};
  mutable std::mutex m_membersLock;
  std::set<std::pair<int32_t, int32_t>> m_members;  // {room, member}
  std::thread m_thread;
};

}  // namespace peers
