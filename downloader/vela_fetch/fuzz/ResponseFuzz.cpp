// Replies as a server sends them, byte for byte, to one download: every attempt ends
// (finished or given up), and a finished file holds exactly the bytes announced.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "oskit/Internet.h"
#include "oskit/Registry.h"
#include "vela_fetch/CManagerImpl.h"

namespace {

// A loopback server that answers every connection with the current reply and closes.
class RawServer {
 public:
  RawServer() {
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
      readRequest(fd);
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

  // Up to the blank line, so that closing sends no reset over unread bytes.
  static void readRequest(int fd) {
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

  int m_listen = -1;
  int m_port = 0;
  std::mutex m_lock;
  std::string m_reply;
};

struct Scratch {
  std::string dir;
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vela-fetch-fuzz-XXXXXX").string();
    if (!::mkdtemp(&pattern[0])) std::abort();
    dir = pattern;
    Os::setRegistryFile(dir + "/registry.ini");
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RawServer server;
  static Scratch scratch;
  static const bool timeouts = [] {
    Os::setInternetTimeouts({2000, 2});
    return true;
  }();
  (void)timeouts;

  server.setReply(std::string(reinterpret_cast<const char*>(data), size));
  const std::string local = scratch.dir + "/file";
  std::error_code ec;
  std::filesystem::remove(local, ec);
  std::filesystem::remove(local + ".velatmpfile", ec);
  // Inputs of odd length resume a partial file, so that 206 replies count.
  const uint32_t held = size % 2 ? 16 : 0;
  if (held) std::ofstream(local + ".velatmpfile", std::ios::binary) << std::string(held, 'p');

  HttpDownloader::CManagerImpl::Options o;
  o.startWorker = false;
  HttpDownloader::CManagerImpl manager(o);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/file";
  if (!manager.addTask(url, local, "")) std::abort();
  HttpDownloader::_tTaskState s;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    manager.tick(0.3f);
    manager.getTaskState(url, s);
    if (s.state == HttpDownloader::TS_FINISHED || s.state == HttpDownloader::TS_FAILED) break;
    if (std::chrono::steady_clock::now() > deadline) std::abort();  // a download that never ends
  }
  if (s.state == HttpDownloader::TS_FINISHED) {
    const auto bytes = std::filesystem::file_size(local, ec);
    if (ec || bytes != s.bytesTotal || s.bytesDone != s.bytesTotal) std::abort();
  }
  return 0;
}
