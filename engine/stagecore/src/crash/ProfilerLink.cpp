/*
 * Sends text samples, tagged with a window value, to a monitor over an abstract Unix datagram
 * socket. An update first passes a rate gate, then introduces the window if no connection is
 * recorded, and then sends the window value followed by the text. The time of the last sample and
 * the server name are file-wide, so all CProfile objects in the process share them.
 */
#include "stagecore/ProfilerLink.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "oskit/Clock.h"
#include "oskit/Text.h"

namespace Ci {
namespace {

uint32_t gLastSample = 0;

std::string& serverName() {
  static std::string name = "性能分析器 - 0.0.1";
  return name;
}

void putLe32(char* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

CProfile::CProfile(uint32_t window) : m_window(window), m_buffer(1024), m_bufferSize(1024) {
  m_socket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

CProfile::~CProfile() {
  if (m_socket >= 0) close(m_socket);
}

const std::string& CProfile::getServerFrameWndName() { return serverName(); }
void CProfile::setServerFrameWndName(const std::string& title) { serverName() = title; }

void CProfile::update(const std::string& text) {
  const uint32_t now = Os::tickCount();
  // Unsigned subtraction survives a wrap of the tick counter: last 0xFFFFFF00 and now 0x000002E8
  // give 1000, which passes. The time is stored before sending, so a failed try also waits for the
  // next interval.
  if (static_cast<uint32_t>(now - gLastSample) < 1000) return;
  gLastSample = now;

  if (!m_connected) {
    char intro[4];
    putLe32(intro, m_window);
    // No monitor: nothing more is sent.
    if (!_sendData(PT_INTRODUCE, intro, 4)) return;
    m_connected = true;
  }
  const size_t need = 4 + text.size();
  if (need > static_cast<size_t>(m_bufferSize)) {
    m_buffer.resize(need);
    m_bufferSize = static_cast<int>(need);
  }
  putLe32(m_buffer.data(), m_window);
  if (!text.empty()) std::memcpy(m_buffer.data() + 4, text.data(), text.size());
  // After a failed sample the next update introduces the window again before it sends text.
  if (!_sendData(PT_SAMPLE, m_buffer.data(), static_cast<int>(need))) m_connected = false;
}

bool CProfile::_sendData(_ePackType kind, const char* data, int size) {
  if (m_socket < 0) return false;
  const std::string name = Os::gbkToUtf8(serverName());
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const size_t len = name.size() < sizeof addr.sun_path - 1 ? name.size() : sizeof addr.sun_path - 1;
  std::memcpy(addr.sun_path + 1, name.data(), len);  // sun_path[0] = 0: abstract name
  // Counts only the bytes in use, since trailing zeros would become part of an abstract name.
  const socklen_t addrLen = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + len);

  char head[4];
  putLe32(head, kind);
  iovec parts[2] = {{head, 4}, {const_cast<char*>(data), static_cast<size_t>(size)}};
  msghdr msg{};
  msg.msg_name = &addr;
  msg.msg_namelen = addrLen;
  msg.msg_iov = parts;
  msg.msg_iovlen = 2;
  return sendmsg(m_socket, &msg, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(4 + size);
}

}  // namespace Ci
