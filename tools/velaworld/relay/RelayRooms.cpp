/*
 * Passes stream datagrams between the members of a room over one UDP socket. serveRelaySocket
 * reads waiting datagrams and hands each to RelayRooms::take, which answers joins and keep-alives
 * and forwards media through the send callback. A Join must come first, as it records the address
 * that later datagrams are checked against. Audio and video go only to members subscribed to the
 * sender, while status goes to everyone else in the room.
 */
#include "velaworld/relay/RelayRooms.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "Datagram.h"

namespace worldrelay {

namespace {

// Both sides are in network byte order, so they compare without conversion.
bool sameAddress(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

RelayRooms::RelayRooms(Send send, Admit admit) : m_send(std::move(send)), m_admit(std::move(admit)) {}

bool RelayRooms::isMember(int32_t room, int32_t member) const {
  const auto r = m_rooms.find(room);
  return r != m_rooms.end() && r->second.count(member) != 0;
}

void RelayRooms::drop(int32_t room, int32_t member) {
  const auto r = m_rooms.find(room);
  if (r == m_rooms.end()) return;
  const auto m = r->second.find(member);
  if (m == r->second.end()) return;
  // The member's subscriptions leave the total before the erase destroys the set that counts them.
  m_subscriptions -= static_cast<int>(m->second.receives.size());
  r->second.erase(m);
  // Empty rooms are not kept, so isMember and take can treat an unknown room as one without
  // members.
  if (r->second.empty()) m_rooms.erase(r);
}

bool RelayRooms::take(const uint8_t* bytes, size_t size, const sockaddr_in& from) {
  streamhub::Datagram d;
  if (!streamhub::decode(bytes, size, d)) return false;
  if (d.kind == streamhub::Kind::Join) {
    // Without an admit callback every join is accepted.
    if (m_admit && !m_admit(d.room, d.member)) return false;
    // Creates the room and member as needed. Joining again replaces the address but keeps the
    // subscriptions.
    Member& member = m_rooms[d.room][d.member];
    member.address = from;
    streamhub::Datagram ok = d;
    ok.kind = streamhub::Kind::Joined;
    const std::vector<uint8_t> reply = streamhub::encode(ok);
    m_send(from, reply.data(), reply.size());
    return true;
  }
  const auto room = m_rooms.find(d.room);
  if (room == m_rooms.end()) return false;
  const auto self = room->second.find(d.member);
  // Only members speak, from the address they joined from.
  if (self == room->second.end() || !sameAddress(self->second.address, from)) return false;
  switch (d.kind) {
    // May erase both the member and the room, so self and room must not be used after this call.
    case streamhub::Kind::Leave: drop(d.room, d.member); break;
    case streamhub::Kind::KeepAlive: {
      streamhub::Datagram pong = d;
      pong.kind = streamhub::Kind::Pong;
      const std::vector<uint8_t> reply = streamhub::encode(pong);
      m_send(from, reply.data(), reply.size());
      break;
    }
    case streamhub::Kind::Subscribe:
      // Counts only a new entry: subscribing twice to member 7 adds one, and a single unsubscribe
      // takes it away again.
      if (self->second.receives.insert(static_cast<int32_t>(d.value)).second) ++m_subscriptions;
      break;
    case streamhub::Kind::Unsubscribe:
      m_subscriptions -= static_cast<int>(self->second.receives.erase(static_cast<int32_t>(d.value)));
      break;
    case streamhub::Kind::Audio:
    case streamhub::Kind::Video:
      for (const auto& [id, member] : room->second)
        if (id != d.member && member.receives.count(d.member)) {
          // The received bytes are sent on as they came, not encoded again.
          m_send(member.address, bytes, size);
          ++m_forwarded;
        }
      break;
    case streamhub::Kind::Status:
      for (const auto& [id, member] : room->second)
        if (id != d.member) m_send(member.address, bytes, size);
      break;
    default: return false;
  }
  return true;
}

// Returns the descriptor, which the caller then owns, or -1. The host must be a numeric IPv4
// address.
int openRelaySocket(const std::string& host, uint16_t port, uint16_t& bound) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  socklen_t len = sizeof addr;
  if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return -1;
  }
  // Port 0 lets the system choose, so the port is read back from the socket.
  bound = ntohs(addr.sin_port);
  return fd;
}

size_t serveRelaySocket(int fd, RelayRooms& rooms) {
  // A burst at a time, so that a flood of datagrams does not hold up the other links.
  constexpr size_t kBurst = 256;
  // Larger than any UDP payload over IPv4, so no datagram is cut short.
  std::vector<uint8_t> buf(65536);
  size_t taken = 0;
  while (taken < kBurst) {
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
    // An empty queue ends the burst here, as does any other receive error. A datagram of zero
    // length does not; it is counted like the rest.
    if (n < 0) return taken;
    rooms.take(buf.data(), size_t(n), from);
    ++taken;
  }
  return taken;
}

}  // namespace worldrelay
