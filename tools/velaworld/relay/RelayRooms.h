#pragma once
// The relay of the audio/video transport: rooms of members, each joined from one UDP
// address; a member's audio and video go to the members that subscribed to it, its status
// to every other member. Runs on the thread of its caller.
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace worldrelay {

class RelayRooms {
 public:
  using Send = std::function<void(const sockaddr_in& to, const uint8_t* bytes, size_t size)>;
  // Whether a member may join a room; without one every join is taken.
  using Admit = std::function<bool(int32_t room, int32_t member)>;

  explicit RelayRooms(Send send, Admit admit = {});

  // One datagram from `from`. False when it is dropped: malformed, a join refused, or from
  // one who is not a member or not at the address it joined from.
  bool take(const uint8_t* bytes, size_t size, const sockaddr_in& from);
  // A member that left its room elsewhere (the room link) leaves the relay's room too.
  void drop(int32_t room, int32_t member);

  uint64_t forwarded() const { return m_forwarded; }
  // Subscriptions held now, over all rooms.
  int subscriptions() const { return m_subscriptions; }
  bool isMember(int32_t room, int32_t member) const;

 private:
  struct Member {
    sockaddr_in address{};
    std::set<int32_t> receives;  // the members whose streams it wants
  };

  Send m_send;
  Admit m_admit;
  std::map<int32_t, std::map<int32_t, Member>> m_rooms;
  uint64_t m_forwarded = 0;
  int m_subscriptions = 0;
};

// A UDP socket bound to host:port (0: a port the system picks), non-blocking; -1 when it
// cannot be had. `bound` gets the port.
int openRelaySocket(const std::string& host, uint16_t port, uint16_t& bound);
// Takes the datagrams waiting on the socket (at most a burst); the number taken.
size_t serveRelaySocket(int fd, RelayRooms& rooms);

}  // namespace worldrelay
