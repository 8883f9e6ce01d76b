#include "StreamRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <vector>

#include "Datagram.h"

namespace peers {
namespace {

struct MemberState {
  sockaddr_in address{};
  std::set<int32_t> receives;  // the members whose streams it wants
};

}  // namespace

StreamRelay::StreamRelay(int lifetimeMs) {
  m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&addr), &len);
  m_port = ntohs(addr.sin_port);
  m_thread = std::thread([this, lifetimeMs] { run(lifetimeMs); });
}

StreamRelay::~StreamRelay() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  ::close(m_socket);
}

void StreamRelay::run(int lifetimeMs) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(lifetimeMs);
  std::map<int32_t, std::map<int32_t, MemberState>> rooms;
  std::vector<uint8_t> buf(65536);
  auto sendTo = [&](const sockaddr_in& to, const uint8_t* data, size_t n) {
    ::sendto(m_socket, data, n, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  };
  while (!m_stop && Clock::now() < end) {
    pollfd pfd{m_socket, POLLIN, 0};
    if (poll(&pfd, 1, 50) <= 0) continue;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(m_socket, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
    streamhub::Datagram d;
    if (n <= 0 || !streamhub::decode(buf.data(), size_t(n), d)) continue;
    auto& room = rooms[d.room];
    if (d.kind == streamhub::Kind::Join) {
      room[d.member].address = from;
      {
        std::lock_guard<std::mutex> lock(m_membersLock);
        m_members.insert({d.room, d.member});
      }
      streamhub::Datagram ok = d;
      ok.kind = streamhub::Kind::Joined;
      const auto reply = streamhub::encode(ok);
      sendTo(from, reply.data(), reply.size());
      continue;
    }
    auto self = room.find(d.member);
    if (self == room.end()) continue;  // only members speak
    switch (d.kind) {
      case streamhub::Kind::Leave:
        m_subscriptions -= static_cast<int>(self->second.receives.size());
        room.erase(self);
        {
          std::lock_guard<std::mutex> lock(m_membersLock);
          m_members.erase({d.room, d.member});
        }
        break;
      case streamhub::Kind::KeepAlive: {
        streamhub::Datagram pong = d;
        pong.kind = streamhub::Kind::Pong;
        const auto reply = streamhub::encode(pong);
        sendTo(from, reply.data(), reply.size());
        break;
      }
      case streamhub::Kind::Subscribe:
        if (self->second.receives.insert(static_cast<int32_t>(d.value)).second) ++m_subscriptions;
        break;
      case streamhub::Kind::Unsubscribe:
        m_subscriptions -= static_cast<int>(self->second.receives.erase(static_cast<int32_t>(d.value)));
        break;
      case streamhub::Kind::Audio:
      case streamhub::Kind::Video:
        for (const auto& [id, member] : room) {
          if (id != d.member && member.receives.count(d.member)) {
            sendTo(member.address, buf.data(), size_t(n));
            ++m_forwarded;
          }
        }
        break;
      case streamhub::Kind::Status:
        for (const auto& [id, member] : room) {
          if (id != d.member) sendTo(member.address, buf.data(), size_t(n));
        }
        break;
      default: break;
    }
  }
}

}  // namespace peers
