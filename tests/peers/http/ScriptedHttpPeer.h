#pragma once
// A loopback HTTP server for tests over plain sockets, so that every byte of a reply is
// the test's choice: replies scripted per path, delays, stalls and early closes, Range
// honoured or ignored, and a record of every request as it arrived.
// 127.0.0.1, ephemeral port (or a given one); each connection answers one request and
// closes; every wait is bounded and the peer stops with its destructor.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace peer {

struct HttpReply {
  int status = 200;
  std::string reason;                                        // empty: the usual phrase of the status
  std::vector<std::pair<std::string, std::string>> headers;  // sent after the peer's own
  std::string body;
  bool contentLength = true;  // announce Content-Length
  // With a "Range: bytes=<n>-" request: 206 with its Content-Range (416 past the end).
  // Off: the reply goes out as scripted, whatever the request asked.
  bool honourRange = true;
  int delayMs = 0;              // before the status line
  size_t chunk = 0;             // body pieces of this many bytes (0: all at once)
  int paceMs = 0;               // pause between pieces
  long stallAfter = -1;         // after this many body bytes send nothing more, keep the connection
  long closeAfter = -1;         // after this many body bytes close the connection
  bool dropConnection = false;  // close at once without a reply
};

struct HttpRequestRecord {
  std::string method;
  std::string target;   // path with its query, as sent
  std::string path;     // target without the query
  std::string version;  // "HTTP/1.0", "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // First value of a header, names compared without case; empty when absent.
  std::string header(const std::string& name) const;
  bool hasHeader(const std::string& name) const;
};

class ScriptedHttpPeer {
 public:
  // port 0: an ephemeral port. A given port lets a test start the peer where a client
  // already points.
  explicit ScriptedHttpPeer(int port = 0);
  ~ScriptedHttpPeer();
  ScriptedHttpPeer(const ScriptedHttpPeer&) = delete;
  ScriptedHttpPeer& operator=(const ScriptedHttpPeer&) = delete;

  int port() const { return m_port; }
  bool running() const { return m_port > 0; }
  std::string url(const std::string& path) const;

  // Replies for a path (without query), used in turn; the last one repeats.
  // Unscripted paths get 404.
  void script(const std::string& path, HttpReply reply);
  void script(const std::string& path, std::vector<HttpReply> replies);

  std::vector<HttpRequestRecord> requests();
  std::vector<HttpRequestRecord> requests(const std::string& path);
  // Waits (bounded) until n requests arrived in all.
  bool waitRequests(size_t n, int timeoutMs = 3000);
  // The most connections that were owed reply bytes at one time. A connection stops
  // counting as its last bytes go out: the client cannot have the whole reply and open
  // the next connection before that, whenever the peer's thread comes to close it.
  int maxConcurrent() const { return m_maxConcurrent; }

  // How long a stalled reply or a delay holds at most before the connection closes.
  static constexpr int kMaxHoldMs = 20000;

 private:
  void acceptLoop();
  // `release` ends the connection's count; it may be called more than once.
  void serve(int fd, const std::function<void()>& release);
  HttpReply replyFor(const std::string& path);
  bool sleepFor(int ms);  // false when the peer stops meanwhile

  int m_listen = -1;
  int m_port = -1;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_active{0};
  std::atomic<int> m_maxConcurrent{0};
  std::mutex m_lock;
  std::map<std::string, std::vector<HttpReply>> m_scripts;
  std::map<std::string, size_t> m_served;
  std::vector<HttpRequestRecord> m_requests;
  std::vector<std::thread> m_workers;
  std::thread m_acceptor;
};

}  // namespace peer
