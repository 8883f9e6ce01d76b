#pragma once
// A loopback server for fuzz harnesses: it answers every connection with the current
// reply, byte for byte, and closes. Header-only, so a harness needs only the include
// folder ("support/ScriptedServer.h" with the tests folder on its path).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace testsupport {

class ScriptedServer {
 public:
  // How much of each request is read before the reply is sent, so that closing sends no
  // reset over unread bytes.
  enum class Read {
    Head,         // up to the blank line (at most 64 KiB)
    HeadAndBody,  // the head and as much of the body as it announces (at most 256 KiB)
  };

  explicit ScriptedServer(Read read) : m_read(read) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_listen, 16) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      std::abort();
    m_port = ntohs(a.sin_port);
    std::thread([this] { serve(); }).detach();  // lives as long as the process
  }

  int port() const { return m_port; }
  void setReply(std::string reply) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_reply = std::move(reply);
  }

 private:
  void serve() {
    for (;;) {
      const int fd = ::accept(m_listen, nullptr, nullptr);
      if (fd < 0) continue;
      if (m_read == Read::Head)
        readHead(fd);
      else
        readHeadAndBody(fd);
      std::string reply;
      {
        std::lock_guard<std::mutex> hold(m_lock);
        reply = m_reply;
      }
      for (size_t sent = 0; sent < reply.size();) {
        const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::shutdown(fd, SHUT_WR);
      ::close(fd);
    }
  }

  static void readHead(int fd) {
    std::string got;
    char piece[4096];
    while (got.find("\r\n\r\n") == std::string::npos && got.size() < 65536) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) return;
      const ssize_t n = ::recv(fd, piece, sizeof piece, 0);
      if (n <= 0) return;
      got.append(piece, static_cast<size_t>(n));
    }
  }

  static void readHeadAndBody(int fd) {
    std::string got;
    char piece[4096];
    size_t wanted = std::string::npos;
    while (got.size() < wanted && got.size() < 262144) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) return;
      const ssize_t n = ::recv(fd, piece, sizeof piece, 0);
      if (n <= 0) return;
      got.append(piece, static_cast<size_t>(n));
      const size_t head = got.find("\r\n\r\n");
      if (head == std::string::npos) continue;
      size_t length = 0;
      const size_t at = got.find("Content-Length: ");
      if (at != std::string::npos && at < head) length = std::strtoul(got.c_str() + at + 16, nullptr, 10);
      wanted = head + 4 + length;
    }
  }

  const Read m_read;
  int m_listen = -1;
  int m_port = 0;
  std::mutex m_lock;
  std::string m_reply;
};

}  // namespace testsupport
