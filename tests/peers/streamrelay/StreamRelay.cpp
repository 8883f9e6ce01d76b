/*
 * Runs relay rooms on a loopback UDP socket served by one background thread. The thread and the
 * public counters share the rooms under one mutex.
 */
#include "StreamRelay.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace peers {

StreamRelay::StreamRelay(int lifetimeMs)
    : m_rooms([this](const sockaddr_in& to, const uint8_t* bytes, size_t size) {
        ::sendto(m_socket, bytes, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
      }) {
  // The socket must be open before the thread starts, as run ends at once on a negative
  // descriptor.
  m_socket = worldrelay::openRelaySocket("127.0.0.1", 0, m_port);
  m_thread = std::thread([this, lifetimeMs] { run(lifetimeMs); });
}

StreamRelay::~StreamRelay() {
  m_stop = true;
  // Joining before the close keeps the thread from using a closed descriptor; the 50 ms poll
  // bounds how long it takes to notice m_stop.
  if (m_thread.joinable()) m_thread.join();
  if (m_socket >= 0) ::close(m_socket);
}

void StreamRelay::run(int lifetimeMs) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(lifetimeMs);
  while (!m_stop && Clock::now() < end && m_socket >= 0) {
    pollfd pfd{m_socket, POLLIN, 0};
    if (::poll(&pfd, 1, 50) <= 0) continue;
    // Locked only after poll returns, so the counters aren't held up while the socket is idle.
    std::lock_guard<std::mutex> lock(m_lock);
    worldrelay::serveRelaySocket(m_socket, m_rooms);
  }
}

}  // namespace peers
