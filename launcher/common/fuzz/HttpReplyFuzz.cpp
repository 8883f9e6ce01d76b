// Replies as a server sends them, byte for byte, to one exchange of the blocking HTTP
// client (GET, form POST or multipart POST by the input's length): every exchange ends,
// the body stays within its buffer with its terminator, the bytes past it are zero, and
// an exchange that succeeds has a body, sent as it came when it has no transfer coding.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "common/GenericHTTPClient.h"
#include "oskit/Internet.h"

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

  // The head and as much of the body as it announces, so that closing sends no reset
  // over unread bytes.
  static void readRequest(int fd) {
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

  int m_listen = -1;
  int m_port = 0;
  std::mutex m_lock;
  std::string m_reply;
};

bool hasTransferCoding(const std::string& headers) {
  std::string lower(headers);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("transfer-encoding") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RawServer server;
  static GenericHTTPClient* client = [] {
    Os::setInternetTimeouts({2000, 2});
    return new GenericHTTPClient();  // one client for every exchange, as the callers keep theirs
  }();

  server.setReply(std::string(reinterpret_cast<const char*>(data), size));
  const int method = static_cast<int>(size % 3) + 1;
  client->clearParams();
  if (method != GenericHTTPClient::kMethodGet) {
    client->addParam("uid", "1005");
    client->addIntParam("type", 2);
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/svc?op=check";
  const auto start = std::chrono::steady_clock::now();
  const bool done = client->request(url, method, "Vivra(0.9/;p)");
  if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) std::abort();  // an exchange that hangs

  const size_t length = client->getResponseLength();
  const char* body = client->getResponseBody();
  if (length >= GenericHTTPClient::kBodyCapacity) std::abort();
  if (done && length == 0) std::abort();
  // The buffer is zeroed before each read: past the body, only terminators.
  const size_t tail = std::min(GenericHTTPClient::kBodyCapacity - length, static_cast<size_t>(8192));
  for (size_t i = 0; i < tail; ++i)
    if (body[length + i] != '\0') std::abort();
  // The body's bytes come from the reply: without a transfer coding they follow the
  // final response's headers as sent.
  if (length > size) std::abort();
  const std::string reply(reinterpret_cast<const char*>(data), size);
  const std::string& headers = client->getResponseHeaders();
  if (done && !headers.empty() && !hasTransferCoding(headers) &&
      reply.find(headers + std::string(body, length)) == std::string::npos)
    std::abort();
  return 0;
}
