/*
 * Plays the server end of a TCP connection on loopback and builds reply bodies for tests. Accept
 * takes a client, ReadFrame cuts its byte stream into length-prefixed frames, and SendRaw writes
 * back; Serve runs the same steps in a loop on a thread of its own. Bytes received beyond the
 * current frame wait in pending_, which belongs to the current connection and is cleared by
 * Accept. Stop must join the serving thread before the sockets are closed, since that thread uses
 * them.
 */
#include "GameServerPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace peer {

GameServerPeer::GameServerPeer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 4) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    return;
  }
  port_ = ntohs(addr.sin_port);
}

GameServerPeer::~GameServerPeer() {
  Stop();
  CloseClient();
  StopListening();
}

void GameServerPeer::StopListening() {
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

bool GameServerPeer::WaitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int r;
  do {
    // A signal can interrupt poll without anything having happened, so that case is retried. A
    // positive result may also mean a hang-up or error, which the caller's next recv or accept
    // then reports.
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  return r > 0;
}

bool GameServerPeer::Accept(int timeoutMs) {
  if (listenFd_ < 0 || !WaitReadable(listenFd_, timeoutMs)) return false;
  // One client at a time: the previous socket is closed first, and its leftover bytes are dropped
  // below so they can't be taken for the start of the new stream.
  CloseClient();
  clientFd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  pending_.clear();
  return clientFd_ >= 0;
}

// Buffered bytes are tried before the clock is checked, so a frame already complete in pending_ is
// returned even with a time-out of 0. A partial frame stays buffered after a time-out and the next
// call continues it.
bool GameServerPeer::ReadFrame(Bytes& frame, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (clientFd_ >= 0) {
    if (pending_.size() >= 2) {
      // The length is big-endian and counts its own two bytes: 00 05 means five bytes in all,
      // three of them after the length field.
      const size_t length = (size_t(pending_[0]) << 8) | pending_[1];
      if (length < 3) return false;
      if (pending_.size() >= length) {
        frame.assign(pending_.begin(), pending_.begin() + length);
        pending_.erase(pending_.begin(), pending_.begin() + length);
        return true;
      }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !WaitReadable(clientFd_, int(left))) return false;
    uint8_t buf[16384];
    const ssize_t n = ::recv(clientFd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    pending_.insert(pending_.end(), buf, buf + n);
  }
  return false;
}

// Doesn't close the peer's own socket, so frames that arrived before the client's close can still
// be taken with ReadFrame. Without a client it returns true at once.
bool GameServerPeer::WaitClientClosed(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (clientFd_ >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !WaitReadable(clientFd_, int(left))) return false;
    uint8_t buf[4096];
    const ssize_t n = ::recv(clientFd_, buf, sizeof buf, 0);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return true;
    // Data still in flight ahead of the close is kept for ReadFrame.
    if (n > 0) pending_.insert(pending_.end(), buf, buf + n);
  }
  return true;
}

bool GameServerPeer::ReadUntil(const std::string& marker, std::string& got, int timeoutMs) {
  got.clear();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The whole of got is searched each round, because a marker can be split between two reads.
  while (clientFd_ >= 0 && got.find(marker) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !WaitReadable(clientFd_, int(left.count()))) return false;
    char buf[4096];
    const ssize_t n = ::recv(clientFd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    got.append(buf, size_t(n));
  }
  return got.find(marker) != std::string::npos;
}

bool GameServerPeer::SendRaw(const void* bytes, size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (clientFd_ >= 0 && n > 0) {
    // send may take only part of the bytes, so the loop moves on by what was accepted.
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the test process.
    const ssize_t sent = ::send(clientFd_, p, n, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += sent;
    n -= size_t(sent);
  }
  return clientFd_ >= 0;
}

void GameServerPeer::CloseClient() {
  if (clientFd_ >= 0) ::close(clientFd_);
  clientFd_ = -1;
}

// The handler runs on the serving thread, so it must not call Stop or Serve, which would join that
// thread from itself.
void GameServerPeer::Serve(std::function<void(const Bytes&, GameServerPeer&)> handler, int limitMs) {
  // Assigning to a std::thread that is still joinable terminates the program, so an earlier run is
  // joined first. Stop leaves stop_ set, hence the reset after it.
  Stop();
  stop_ = false;
  server_ = std::thread([this, handler, limitMs] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    auto left = [&] {
      return int(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    };
    while (!stop_ && left() > 0) {
      // Waits are cut into slices of at most 100 ms so that stop_ is noticed soon.
      if (clientFd_ < 0 && !Accept(std::min(100, left()))) continue;
      Bytes frame;
      if (ReadFrame(frame, std::min(100, std::max(left(), 1)))) {
        handler(frame, *this);
        // Counted after the handler returns, so framesServed() covers finished frames only.
        ++served_;
        continue;
      }
      // Ended by the client, or just a quiet moment.
      pollfd p{clientFd_, POLLIN, 0};
      if (clientFd_ >= 0 && ::poll(&p, 1, 0) > 0) {
        uint8_t probe;
        // MSG_PEEK leaves the byte in the socket for the next ReadFrame. After a close, clientFd_
        // is -1 and the loop accepts again, so a client can reconnect within the time limit.
        if (::recv(clientFd_, &probe, 1, MSG_PEEK) <= 0) CloseClient();
      }
    }
  });
}

void GameServerPeer::Stop() {
  stop_ = true;
  if (server_.joinable()) server_.join();
}

Bytes LobbyLoginReply(const std::string& sessionKey) {
  Bytes b;
  PutU32(b, 0);
  PutText(b, sessionKey);
  // From here to the zero byte after "G" the order is that of UserRecordFields, with 900 as idx.
  PutU32(b, 900);
  for (const char* t : {"nameA", "nickB", "C", "D", "E", "F"}) PutText(b, t);
  PutU32(b, 5);
  PutU8(b, 1);
  for (const char* t : {"H", "I", "J", "K"}) PutText(b, t);
  PutU8(b, 2);
  PutText(b, "G");
  PutU8(b, 0);
  PutU32(b, 1);
  PutU32(b, 3);
  PutText(b, "10.0.0.1");
  PutU16(b, 7000);
  PutU32(b, 4);
  PutText(b, "10.0.0.2");
  PutU16(b, 5);
  PutU32(b, 99);
  return b;
}

// Each text but e repeats its own letter, so a field read from the wrong place shows in a
// comparison.
UserTexts MaximalUserTexts() {
  UserTexts t;
  t.a = std::string(21, 'a');
  t.b = std::string(64, 'b');
  t.c = std::string(21, 'c');
  t.d = std::string(11, 'd');
  t.e = "\xC4\xE3";  // one GBK character
  t.f = std::string(4, 'f');
  t.h = std::string(51, 'h');
  t.i = std::string(10, 'i');
  t.j = std::string(4, 'j');
  t.k = std::string(50, 'k');
  t.g = std::string(51, 'g');
  return t;
}

Bytes UserRecordFields(int32_t idx, const UserTexts& t) {
  Bytes b;
  // A negative idx is sent as its two's complement: -1 becomes FFFFFFFF.
  PutU32(b, uint32_t(idx));
  for (const std::string* text : {&t.a, &t.b, &t.c, &t.d, &t.e, &t.f}) PutText(b, *text);
  PutU32(b, 5);
  PutU8(b, 1);
  for (const std::string* text : {&t.h, &t.i, &t.j, &t.k}) PutText(b, *text);
  PutU8(b, 2);
  // g is written after k, not after f; the order of these calls is the record's layout.
  PutText(b, t.g);
  PutU8(b, 0);
  return b;
}

}  // namespace peer
