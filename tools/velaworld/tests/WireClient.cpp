/*
 * Speaks the protocol from the client's side over one blocking TCP link, so that a test can check
 * the world's frames byte for byte. The senders build a frame in their own form and pass it to
 * sendRaw. On the way back readFrame gathers bytes in m_pending and cuts whole frames from m_taken
 * on, and receive opens and parses each one. closedByPeer, readAll and quiet look at the stream
 * without cutting frames. A connect has to come first: with m_fd at -1 sends and frame reads fail
 * at once.
 */
#include "WireClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "wiretalk/codec/FrameType.h"

namespace worldtest {

using namespace worldwire;

WireClient::~WireClient() { close(); }

// An earlier link is closed first, so one object can connect again and again. After a failure m_fd
// is back at -1.
bool WireClient::connect(uint16_t port, const char* source) {
  close();
  m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_fd < 0) return false;
  // The bind has to come before the connect to set the address the world sees. The port stays 0,
  // so the system picks one.
  if (source) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (::inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      close();
      return false;
    }
  }
  // Set before the connect, because TCP settles its window scale in the handshake.
  if (m_receiveBuffer > 0) ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &m_receiveBuffer, sizeof m_receiveBuffer);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close();
    return false;
  }
  return true;
}

// Buffered bytes go with the link; otherwise the next connection would read the old stream's rest
// as the start of a frame.
void WireClient::close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_pending.clear();
  m_taken = 0;
}

// One send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
// link into an error, where SIGPIPE would end the test process.
bool WireClient::sendRaw(const Bytes& bytes) {
  size_t at = 0;
  while (m_fd >= 0 && at < bytes.size()) {
    const ssize_t n = ::send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += size_t(n);
  }
  return m_fd >= 0;
}

bool WireClient::sendAuth(uint16_t command, uint32_t sequence, const Bytes& fields) {
  return sendRaw(PlainAuth(command, sequence, fields));
}

// The length counts the whole frame: 2 bytes of length, 2 of command and 4 of sequence, so 5 bytes
// of fields give 13.
bool WireClient::sendUntyped(uint16_t command, uint32_t sequence, const Bytes& fields) {
  Bytes f;
  PutU16(f, uint16_t(fields.size() + 8));
  PutU16(f, command);
  PutU32(f, sequence);
  f.insert(f.end(), fields.begin(), fields.end());
  return sendRaw(f);
}

// The plain frame's size decides between cipher and compression, and the key is used in the cipher
// form alone. cap goes in as the room in `out` and comes back as the length written.
bool WireClient::sendKeyed(uint8_t tag, uint16_t command, uint32_t sequence, const Bytes& fields,
                           const ac::CipherKey& key) {
  const Bytes built = PlainTyped(command, sequence, fields, tag);
  Bytes out(ac::kMaxFrame);
  uint32_t cap = ac::kMaxFrame;
  const bool ok = ac::SendForm(uint32_t(built.size())) == ac::kSessionCipher
                      ? ac::EncipherFrame(built.data(), uint32_t(built.size()), out.data(), cap, key, ac::kSessionMode)
                      : ac::CompressFrame(built.data(), uint32_t(built.size()), out.data(), cap);
  if (!ok) return false;
  out.resize(cap);
  return sendRaw(out);
}

// The deadline covers the whole call, not each poll. If frames of 20 and 30 bytes arrive in one
// read, the first call leaves m_taken at 20 and the second returns the other 30 without touching
// the socket, even with a time-out of 0.
bool WireClient::readFrame(Bytes& frame, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (m_fd >= 0) {
    // Frames are taken from m_taken on; the taken bytes go before the next read.
    const uint8_t* next = m_pending.data() + m_taken;
    const size_t left = m_pending.size() - m_taken;
    const size_t length = FrameLength(next, left);
    if (length >= 3 && left >= length) {
      frame.assign(next, next + length);
      m_taken += length;
      return true;
    }
    // Fewer than two bytes may be a length field still on its way, so reading goes on. A length
    // below 3 cannot be a frame, and waiting would not mend it.
    if (left >= 2 && length < 3) return false;
    // `next` points into m_pending and is stale from here on; the loop takes it afresh.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(m_taken));
    m_taken = 0;
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (wait <= 0) return false;
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, int(wait)) <= 0) return false;
    uint8_t buf[16384];
    const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    m_pending.insert(m_pending.end(), buf, buf + n);
  }
  return false;
}

bool WireClient::receive(ac::FrameSource source, const ac::CipherKey* key, Request& out, int timeoutMs) {
  Bytes frame;
  if (!readFrame(frame, timeoutMs)) return false;
  // A frame's room once a thread: the load driver opens thousands of frames a second.
  thread_local Bytes work(ac::kMaxFrame);
  uint32_t cap = ac::kMaxFrame;
  if (!ac::OpenFrame(source, frame.data(), uint32_t(frame.size()), key, work.data(), cap)) return false;
  // Bytes past cap may be left from an earlier frame, so the copy stops there.
  const Bytes plain(work.begin(), work.begin() + cap);
  return ParseRequest(plain, source == ac::FrameSource::kAuth ? RequestForm::kAuth : RequestForm::kTyped, out);
}

// Skipped frames are lost, and `out` is overwritten by each one parsed. The time-out holds per
// frame, up to 64 times.
bool WireClient::receiveCommand(ac::FrameSource source, const ac::CipherKey* key, uint16_t command, Request& out,
                                int timeoutMs) {
  for (int i = 0; i < 64; ++i) {
    if (!receive(source, key, out, timeoutMs)) return false;
    if (out.command == command) return true;
  }
  return false;
}

// Data that arrives first is read and thrown away, so no frame can be taken from it later. A reset
// counts as closed, as does a link that is not open.
bool WireClient::closedByPeer(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (m_fd >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, int(left)) <= 0) return false;
    uint8_t buf[4096];
    const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return true;
  }
  return true;
}

// Starts with what readFrame had buffered but not handed out. On a time-out it returns what has
// come so far, so a short result does not prove a close.
std::string WireClient::readAll(int timeoutMs) {
  std::string out(m_pending.begin() + static_cast<long>(m_taken), m_pending.end());
  m_pending.clear();
  m_taken = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (m_fd >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd p{m_fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) break;
    char buf[4096];
    const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, size_t(n));
  }
  return out;
}

// Buffered bytes count as arrived. So does a close by the peer, since poll reports that as
// readable too.
bool WireClient::quiet(int quietMs) {
  if (m_fd < 0 || m_pending.size() > m_taken) return m_pending.size() <= m_taken;
  pollfd p{m_fd, POLLIN, 0};
  return ::poll(&p, 1, quietMs) == 0;
}

// Big-endian: 00 00 03 E9 reads as 1001. A field that does not fit gives 0, the same as a real
// zero.
uint32_t u32At(const Bytes& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// With 00 05 and "hello" at offset 8, `next` becomes 15. If the text is cut short the result is
// empty and `next` keeps its value.
std::string textAt(const Bytes& b, size_t at, size_t* next) {
  if (at + 2 > b.size()) return {};
  const size_t n = (size_t(b[at]) << 8) | b[at + 1];
  if (at + 2 + n > b.size()) return {};
  if (next) *next = at + 2 + n;
  return std::string(b.begin() + static_cast<long>(at + 2), b.begin() + static_cast<long>(at + 2 + n));
}

}  // namespace worldtest
