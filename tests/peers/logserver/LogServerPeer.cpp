/*
 * Plays the receiving end of a log upload on a loopback socket. The constructor binds, listens and
 * only then starts one thread; that thread accepts a connection, reads length-prefixed packets
 * from it, parses and stores each one, and answers as the mode demands before it reads the next.
 * The stored packets are shared with the test's thread, so both sides touch them under the lock.
 * Waits are cut into short polls so that the stop flag set by the destructor is noticed.
 */
#include "logserver/LogServerPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "velaworld/wire/ServerFrames.h"

namespace peer {
namespace {

// Waits (bounded, watching the stop flag) and reads exactly n bytes.
bool readExactly(int fd, uint8_t* out, size_t n, const std::atomic<bool>& stop) {
  // Only idle polls count towards the limit, 20 ms each, so a call gives up after about 20 seconds
  // of silence. On a timeout, a stop or a closed connection it returns false, and bytes already
  // taken are not put back.
  size_t got = 0;
  for (int waited = 0; got < n && !stop && waited < 20000;) {
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, 20);
    if (r == 0) {
      waited += 20;
      continue;
    }
    if (r < 0) return false;
    const ssize_t k = ::recv(fd, out + got, n - got, 0);
    if (k <= 0) return false;
    got += static_cast<size_t>(k);
  }
  return got == n;
}

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t u32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

LogPacket parse(std::vector<uint8_t> raw) {
  LogPacket p;
  p.raw = std::move(raw);
  const uint8_t* b = p.raw.data();
  const size_t n = p.raw.size();
  // The fixed head takes 10 bytes: length 2, state 2, zero 4, name length 2. Each early return
  // leaves wellFormed false but keeps the fields read so far. A state 1 packet with the name "a"
  // and the chunk "hi" must be 10 + 1 + 6 + 2 = 19 bytes long.
  if (n < 10 || u16(b) != n) return p;
  p.state = u16(b + 2);
  p.zero = u32(b + 4);
  const size_t nameLength = u16(b + 8);
  if (10 + nameLength > n) return p;
  p.name.assign(reinterpret_cast<const char*>(b + 10), nameLength);
  size_t at = 10 + nameLength;
  if (p.state == 1) {
    if (at + 6 > n) return p;
    p.offset = u32(b + at);
    const size_t chunk = u16(b + at + 4);
    at += 6;
    if (at + chunk != n || chunk > 1024) return p;
    p.chunk.assign(reinterpret_cast<const char*>(b + at), chunk);
    at += chunk;
  }
  p.wellFormed = at == n && p.zero == 0 && (p.state == 0 || p.state == 1 || p.state == 2);
  return p;
}

}  // namespace

LogServerPeer::LogServerPeer(Mode mode, int answerState) : m_mode(mode), m_answerState(answerState) {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 8) != 0 ||
      ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(m_listen);
    m_listen = -1;
    return;
  }
  m_port = ntohs(addr.sin_port);
  m_thread = std::thread([this] { loop(); });
}

LogServerPeer::~LogServerPeer() {
  m_stop = true;
  // The thread polls m_listen, so it must have ended before the descriptor is closed.
  if (m_thread.joinable()) m_thread.join();
  if (m_listen >= 0) ::close(m_listen);
}

std::vector<LogPacket> LogServerPeer::packets() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_packets;
}

std::string LogServerPeer::received() {
  std::string all;
  // Chunks are joined in order of arrival; their offsets are not consulted.
  for (const LogPacket& p : packets())
    if (p.state == 1 && p.wellFormed) all += p.chunk;
  return all;
}

void LogServerPeer::loop() {
  while (!m_stop) {
    pollfd p{m_listen, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++m_connections;
    serve(fd);
    ::close(fd);
  }
}

void LogServerPeer::serve(int fd) {
  while (!m_stop) {
    uint8_t head[2];
    if (!readExactly(fd, head, 2, m_stop)) return;
    const size_t length = u16(head);
    if (length < 2) return;
    std::vector<uint8_t> raw(length);
    raw[0] = head[0];
    raw[1] = head[1];
    if (length > 2 && !readExactly(fd, raw.data() + 2, length - 2, m_stop)) return;
    LogPacket packet = parse(std::move(raw));
    const int state = packet.state;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_packets.push_back(std::move(packet));
    }
    if (m_mode == Mode::Silent) continue;
    // A packet shorter than 10 bytes keeps state -1, which an echo sends as 65535.
    const int answer = m_mode == Mode::AnswerState ? m_answerState : state;
    const worldwire::Bytes reply = worldwire::LogReply(static_cast<uint16_t>(answer));
    if (m_mode == Mode::Split) {
      if (::send(fd, reply.data(), 3, MSG_NOSIGNAL) != 3) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (::send(fd, reply.data() + 3, 3, MSG_NOSIGNAL) != 3) return;
    } else if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) != ssize_t(reply.size())) {
      return;
    }
  }
}

}  // namespace peer
