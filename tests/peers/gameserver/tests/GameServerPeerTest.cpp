/*
 * Drives the peer with a real socket to check how it cuts frames, that a sealed frame opens again,
 * and that it sends bytes unchanged and notices a close.
 */
#include "gameserver/GameServerPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Returns a connected socket the caller must close, or -1.
int Dial(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST(GameServerPeer, CutsFramesAndAnswers) {
  peer::GameServerPeer server;
  ASSERT_TRUE(server.listening());
  int fd = Dial(server.port());
  ASSERT_GE(fd, 0);
  // The connect above succeeds before this call because the kernel queues the connection on the
  // listening socket.
  ASSERT_TRUE(server.Accept());
  // Two frames, the second split over two writes.
  const peer::Bytes a = peer::PlainAuth(1, 2, {});
  const peer::Bytes b = peer::PlainTyped(3, 4, {9, 9, 9});
  peer::Bytes both = a;
  both.insert(both.end(), b.begin(), b.begin() + 4);
  ASSERT_EQ(::send(fd, both.data(), both.size(), 0), ssize_t(both.size()));
  peer::Bytes frame;
  ASSERT_TRUE(server.ReadFrame(frame));
  EXPECT_EQ(frame, a);
  // The four bytes of b include its length field but not the whole frame, so this times out and
  // must leave them buffered.
  EXPECT_FALSE(server.ReadFrame(frame, 50));
  ASSERT_EQ(::send(fd, b.data() + 4, b.size() - 4, 0), ssize_t(b.size() - 4));
  ASSERT_TRUE(server.ReadFrame(frame));
  EXPECT_EQ(frame, b);

  const ac::CipherKey key = ac::KeyFromText("abc");
  const peer::Bytes sealed = peer::SealSession(b, key);
  ASSERT_FALSE(sealed.empty());
  peer::Bytes opened;
  ASSERT_TRUE(peer::OpenClientFrame(sealed, &key, opened));
  // The comparison starts at offset 3, leaving out the length field and the byte after it.
  EXPECT_EQ(peer::Bytes(opened.begin() + 3, opened.end()), peer::Bytes(b.begin() + 3, b.end()));

  ASSERT_TRUE(server.SendRaw(sealed));
  peer::Bytes got(sealed.size());
  // MSG_WAITALL is needed because a plain recv may return only part of the frame.
  ASSERT_EQ(::recv(fd, got.data(), got.size(), MSG_WAITALL), ssize_t(got.size()));
  EXPECT_EQ(got, sealed);
  ::close(fd);
  EXPECT_TRUE(server.WaitClientClosed());
}

}  // namespace
