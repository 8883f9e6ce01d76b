// The world's audio/video relay over UDP: its address comes with the room state, only the
// room's members join it, a member's audio reaches those that subscribed to it, nothing
// from another address speaks for a member, and a member who leaves the room leaves it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Datagram.h"
#include "WorldFixture.h"

namespace worldtest {
namespace {

using namespace worldwire;

// A UDP socket of a transport speaking to the relay.
class Transport {
 public:
  explicit Transport(uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    m_to.sin_family = AF_INET;
    m_to.sin_port = htons(port);
    m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  ~Transport() { ::close(m_fd); }
  void send(streamhub::Kind kind, int32_t room, int32_t member, uint32_t value = 0) {
    streamhub::Datagram d;
    d.kind = kind;
    d.room = room;
    d.member = member;
    d.value = value;
    const uint8_t header[streamhub::kAudioHeaderBytes] = {};
    const uint8_t block[64] = {7};
    if (kind == streamhub::Kind::Audio) {
      d.header = header;
      d.data = block;
      d.dataSize = sizeof block;
    }
    const std::vector<uint8_t> bytes = streamhub::encode(d);
    ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&m_to), sizeof m_to);
  }
  // The kind of the next datagram, 0 when none comes within waitMs.
  int next(int waitMs = 2000) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return 0;
    uint8_t buf[65536];
    const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
    streamhub::Datagram d;
    return n > 0 && streamhub::decode(buf, size_t(n), d) ? int(d.kind) : -1;
  }

 private:
  int m_fd = -1;
  sockaddr_in m_to{};
};

class WorldRelayTest : public WorldFixture {};

TEST_F(WorldRelayTest, MembersOfTheRoomShareTheirStreamsThroughTheRelay) {
  LobbySession one, two, three;
  lobbyLogin(one, "singer1", "pw-one");
  lobbyLogin(two, "singer2", "pw-two");
  lobbyLogin(three, "singer3", "pw-three");
  const uint32_t room = createRoom(one, "Relay", "");
  RoomSession a, b;
  roomLogin(a, tokens["singer1"]);
  roomLogin(b, tokens["singer2"]);
  ASSERT_EQ(enterRoom(a, room, ""), 1);
  ASSERT_EQ(enterRoom(b, room, ""), 1);

  // The relay's address is the last of the room state: both networks the same.
  ASSERT_TRUE(a.link.sendKeyed(kRoomTag, 1007, nextSequence(), {}, a.key));
  Request state;
  ASSERT_TRUE(a.link.receiveCommand(ac::FrameSource::kRoom, &a.key, 1007, state));
  const Bytes& f = state.fields;
  const uint16_t port = uint16_t((f[f.size() - 2] << 8) | f[f.size() - 1]);
  ASSERT_EQ(port, world->relayPort());
  ASSERT_NE(port, 0);

  using streamhub::Kind;
  const int32_t r = int32_t(room);
  Transport ta(port), tb(port), tc(port), stranger(port);
  ta.send(Kind::Join, r, 1001);
  EXPECT_EQ(ta.next(), int(Kind::Joined));
  tb.send(Kind::Join, r, 1002);
  EXPECT_EQ(tb.next(), int(Kind::Joined));
  tc.send(Kind::Join, r, 1003);
  EXPECT_EQ(tc.next(300), 0) << "not in the room";
  EXPECT_TRUE(logHas("join of 1003 to room"));

  tb.send(Kind::Subscribe, r, 1002, 1001);
  tb.send(Kind::KeepAlive, r, 1002, 5);
  EXPECT_EQ(tb.next(), int(Kind::Pong)) << "the subscription went before";
  ta.send(Kind::Audio, r, 1001, 1);
  EXPECT_EQ(tb.next(), int(Kind::Audio));
  EXPECT_EQ(ta.next(200), 0) << "nobody subscribed to the other";
  stranger.send(Kind::Audio, r, 1001, 2);
  EXPECT_EQ(tb.next(300), 0) << "another address does not speak for a member";

  // Leaving the room leaves the relay: the audio goes to nobody, and a rejoin is refused.
  ASSERT_TRUE(b.link.sendKeyed(kRoomTag, 1003, nextSequence(), {}, b.key));
  Request left;
  ASSERT_TRUE(a.link.receiveCommand(ac::FrameSource::kRoom, &a.key, 1006, left));
  ta.send(Kind::Audio, r, 1001, 3);
  EXPECT_EQ(tb.next(300), 0);
  tb.send(Kind::Join, r, 1002);
  EXPECT_EQ(tb.next(300), 0);
}

}  // namespace
}  // namespace worldtest
