#pragma once
// A loopback HTTP server for tests: 127.0.0.1, ephemeral port, serves a page
// whose body it sends in several pieces, and records each request it got.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace peer {

struct HttpHit {
  std::string method, path, body, host, contentType;
};

class HttpPeer {
 public:
  // Serves /page: `body` sent in pieces of `chunk` bytes with a short pause between;
  // with `chunked`, each piece as one chunk of a chunked reply (no Content-Length),
  // the connection kept open for the next request.
  HttpPeer(std::string body, size_t chunk, bool chunked = false);
  ~HttpPeer();
  HttpPeer(const HttpPeer&) = delete;
  HttpPeer& operator=(const HttpPeer&) = delete;

  int port() const { return port_; }
  bool running() const { return port_ > 0; }
  std::vector<HttpHit> hits();
  // Waits (bounded) until n requests arrived.
  bool WaitHits(size_t n, int timeoutMs = 3000);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = -1;
  std::thread thread_;
};

}  // namespace peer
