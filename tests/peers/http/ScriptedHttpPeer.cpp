/*
 * Answers HTTP requests on loopback with replies scripted per path and records what was asked. One
 * thread accepts connections and starts a worker for each; a worker parses a single request, takes
 * the path's next reply, records the request, then sends the reply, delayed, cut short or stalled
 * as scripted. m_lock guards the scripts, served counts, request list and worker list, and is not
 * held while a worker reads, sleeps or sends. The accept loop, sleeps and stalls watch m_stop,
 * which the destructor sets before it joins.
 */
#include "http/ScriptedHttpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace peer {
namespace {

// Upper bounds of what the peer reads of one request.
constexpr size_t kMaxHead = 64 * 1024;
// A request that announces a larger body is closed without a reply or a record.
constexpr size_t kMaxBody = 16 * 1024 * 1024;
constexpr int kReadWaitMs = 5000;

const char* reasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Repeats until all bytes are accepted, as send may take only some. MSG_NOSIGNAL makes a client
// that has gone away show up as false here instead of raising SIGPIPE.
bool sendAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Reads until `need` bytes are in `buf` or the head ends; bounded by kReadWaitMs per read.
bool readMore(int fd, std::string& buf) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, kReadWaitMs) <= 0) return false;
  char piece[8192];
  const ssize_t r = ::recv(fd, piece, sizeof piece, 0);
  if (r <= 0) return false;
  buf.append(piece, static_cast<size_t>(r));
  return true;
}

}  // namespace

// Names match without regard to case and the first match wins. An absent header and one with an
// empty value both give ""; hasHeader tells them apart.
std::string HttpRequestRecord::header(const std::string& name) const {
  for (const auto& h : headers)
    if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return h.second;
  return std::string();
}

bool HttpRequestRecord::hasHeader(const std::string& name) const {
  for (const auto& h : headers)
    if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return true;
  return false;
}

// With port 0 the kernel picks a free port, which getsockname reads back. On failure m_listen is
// -1 and no thread is started.
ScriptedHttpPeer::ScriptedHttpPeer(int port) {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen < 0) return;
  // SO_REUSEADDR lets a fixed port be bound again while connections of an earlier peer are still
  // in TIME_WAIT.
  int one = 1;
  ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 64) != 0 ||
      ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(m_listen);
    m_listen = -1;
    return;
  }
  m_port = ntohs(addr.sin_port);
  // Started last, because acceptLoop uses m_listen at once.
  m_acceptor = std::thread([this] { acceptLoop(); });
}

ScriptedHttpPeer::~ScriptedHttpPeer() {
  m_stop = true;
  // The acceptor is joined first, so no worker can be added once the list is taken.
  if (m_acceptor.joinable()) m_acceptor.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // The workers are moved out and joined without the lock, since a worker may need m_lock to
    // finish.
    workers.swap(m_workers);
  }
  for (std::thread& t : workers) t.join();
  if (m_listen >= 0) ::close(m_listen);
}

std::string ScriptedHttpPeer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void ScriptedHttpPeer::script(const std::string& path, HttpReply reply) {
  script(path, std::vector<HttpReply>{std::move(reply)});
}

void ScriptedHttpPeer::script(const std::string& path, std::vector<HttpReply> replies) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_scripts[path] = std::move(replies);
  // Scripting a path again starts from its first reply.
  m_served[path] = 0;
}

std::vector<HttpRequestRecord> ScriptedHttpPeer::requests() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_requests;
}

std::vector<HttpRequestRecord> ScriptedHttpPeer::requests(const std::string& path) {
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<HttpRequestRecord> out;
  for (const auto& r : m_requests)
    if (r.path == path) out.push_back(r);
  return out;
}

// The count is checked before the clock, so a time-out of 0 still gets one look.
bool ScriptedHttpPeer::waitRequests(size_t n, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (m_requests.size() >= n) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Sleeps in 2 ms steps and returns false once the peer is stopping, which tells the caller to give
// up the reply.
bool ScriptedHttpPeer::sleepFor(int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (m_stop) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return !m_stop;
}

void ScriptedHttpPeer::acceptLoop() {
  while (!m_stop) {
    pollfd p{m_listen, POLLIN, 0};
    // The 20 ms limit bounds how long the loop takes to notice m_stop.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> hold(m_lock);
    const int active = ++m_active;
    // Raises the maximum only if active is larger. When the exchange fails, seen is reloaded with
    // the current value and the test runs again, so a higher maximum is not overwritten.
    for (int seen = m_maxConcurrent; active > seen && !m_maxConcurrent.compare_exchange_weak(seen, active);) {
    }
    m_workers.emplace_back([this, fd] {
      bool counted = true;
      // serve calls this early and the worker calls it again at the end; counted makes the second
      // call do nothing, so m_active drops once per connection on every path out of serve.
      const std::function<void()> release = [&] {
        if (counted) --m_active;
        counted = false;
      };
      serve(fd, release);
      ::close(fd);
      release();
    });
  }
}

// Replies are used in order and the last one repeats: with two scripted, requests get index 0, 1,
// 1 and so on. A path with no script or an empty list gets a 404.
HttpReply ScriptedHttpPeer::replyFor(const std::string& path) {
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_scripts.find(path);
  if (it == m_scripts.end() || it->second.empty()) {
    HttpReply none;
    none.status = 404;
    none.body = "not scripted";
    return none;
  }
  size_t& served = m_served[path];
  const size_t index = served < it->second.size() ? served : it->second.size() - 1;
  ++served;
  return it->second[index];
}

void ScriptedHttpPeer::serve(int fd, const std::function<void()>& release) {
  std::string buf;
  size_t headEnd;
  while ((headEnd = buf.find("\r\n\r\n")) == std::string::npos) {
    // More than one read may be needed for the head, and buf can also take in the start of the
    // body.
    if (buf.size() > kMaxHead || m_stop || !readMore(fd, buf)) return;
  }
  HttpRequestRecord rec;
  {
    const std::string head = buf.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t a = first.find(' ');
    // When there is no first space, npos is passed on, so the one check below covers both missing
    // spaces. Such a request line is dropped unrecorded.
    const size_t b = a == std::string::npos ? a : first.find(' ', a + 1);
    if (b == std::string::npos) return;
    rec.method = first.substr(0, a);
    rec.target = first.substr(a + 1, b - a - 1);
    rec.version = first.substr(b + 1);
    // For /a?x=1 the path is /a, the key for scripts; without a '?' find gives npos and substr
    // takes the whole target.
    rec.path = rec.target.substr(0, rec.target.find('?'));
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
      size_t end = head.find("\r\n", pos);
      if (end == std::string::npos) end = head.size();
      const std::string line = head.substr(pos, end - pos);
      const size_t colon = line.find(':');
      if (colon != std::string::npos)
        rec.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
      pos = end + 2;
    }
  }
  const std::string lengthText = rec.header("Content-Length");
  const size_t length = lengthText.empty() ? 0 : std::strtoull(lengthText.c_str(), nullptr, 10);
  if (length > kMaxBody) return;
  // Whatever was read past the blank line is already body; only the rest has to be read.
  rec.body = buf.substr(headEnd + 4);
  while (rec.body.size() < length) {
    // A body that stops early is kept as far as it came, and the request is still answered and
    // recorded.
    if (m_stop || !readMore(fd, rec.body)) break;
  }
  if (rec.body.size() > length) rec.body.resize(length);

  // The reply is picked before the request is recorded, so a test that waits for this request and
  // then scripts the path anew doesn't change this answer. Recording comes before sending, so a
  // client that has its reply finds the request in the list.
  HttpReply reply = replyFor(rec.path);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_requests.push_back(rec);
  }
  if (reply.dropConnection) return;
  if (reply.delayMs > 0 && !sleepFor(reply.delayMs)) return;

  int status = reply.status;
  std::string body = reply.body;
  std::string contentRange;
  const std::string range = rec.header("Range");
  if (reply.honourRange && status == 200 && range.compare(0, 6, "bytes=") == 0) {
    const std::string first = range.substr(6);
    char* stop = nullptr;
    const long long from = std::strtoll(first.c_str(), &stop, 10);
    if (stop && *stop == '-' && stop[1] == '\0' && from >= 0) {
      const size_t total = body.size();
      if (static_cast<size_t>(from) >= total) {
        status = 416;
        body.clear();
        contentRange = "bytes */" + std::to_string(total);
      } else {
        status = 206;
        body = body.substr(static_cast<size_t>(from));
        contentRange = "bytes " + std::to_string(from) + "-" + std::to_string(total - 1) + "/" + std::to_string(total);
      }
    }
  }

  std::string head =
      "HTTP/1.1 " + std::to_string(status) + " " + (reply.reason.empty() ? reasonOf(status) : reply.reason) + "\r\n";
  head += "Connection: close\r\n";
  // The length is that of the whole body after any range cut, even if closeAfter or stallAfter
  // stops the sending sooner; that is how the client can tell the reply is incomplete.
  if (reply.contentLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  if (!contentRange.empty()) head += "Content-Range: " + contentRange + "\r\n";
  for (const auto& h : reply.headers) head += h.first + ": " + h.second + "\r\n";
  head += "\r\n";
  // With no body the head is the end of the reply, so the connection stops counting as active
  // before it is sent.
  if (body.empty()) release();
  if (!sendAll(fd, head.data(), head.size())) return;

  size_t sent = 0;
  // A chunk of 0 sends the body in one piece.
  const size_t piece = reply.chunk ? reply.chunk : body.size();
  while (sent < body.size()) {
    size_t n = std::min(piece, body.size() - sent);
    // Trims the piece to end at the limit, and gives 0 once it is reached. With 10 bytes, chunk 4
    // and stallAfter 6, the pieces are 4 and 2, then the loop ends at 6. closeAfter works the same
    // way below.
    if (reply.stallAfter >= 0 && sent + n > static_cast<size_t>(reply.stallAfter))
      n = static_cast<size_t>(reply.stallAfter) > sent ? static_cast<size_t>(reply.stallAfter) - sent : 0;
    if (reply.closeAfter >= 0 && sent + n > static_cast<size_t>(reply.closeAfter))
      n = static_cast<size_t>(reply.closeAfter) > sent ? static_cast<size_t>(reply.closeAfter) - sent : 0;
    if (n == 0) break;
    // Released before the last piece goes out: a client that has the full body may connect again
    // at once, and the old connection must not count as overlapping the new one.
    if (sent + n == body.size()) release();
    if (!sendAll(fd, body.data() + sent, n)) return;
    sent += n;
    if (reply.paceMs > 0 && sent < body.size() && !sleepFor(reply.paceMs)) return;
  }
  // If closeAfter ended the loop below the stall point, sent is less than stallAfter and the
  // connection is closed without a hold.
  if (sent < body.size() && reply.stallAfter >= 0 && static_cast<size_t>(reply.stallAfter) <= sent) {
    // Holds the connection open without sending until the client gives up or the peer stops.
    for (int waited = 0; waited < kMaxHoldMs && !m_stop; waited += 10) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        // Readable means either more bytes, which are dropped, or the end of the connection, which
        // ends the hold.
        char sink[256];
        if (::recv(fd, sink, sizeof sink, 0) <= 0) return;
      }
    }
  }
  ::shutdown(fd, SHUT_WR);
}

}  // namespace peer
