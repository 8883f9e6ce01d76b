/*
 * Serves one fixed body for any GET or POST path, in small paced pieces, and records the requests.
 * httplib runs handlers on its own threads, so the hit list is shared under a lock. The body and
 * piece size are set before listening starts and not changed later, so they are read without it.
 */
#include "http/HttpPeer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

namespace peer {

struct HttpPeer::Impl {
  httplib::Server server;
  std::mutex lock;
  std::vector<HttpHit> hits;
  std::string body;
  size_t chunk;

  void Record(const httplib::Request& req) {
    std::lock_guard<std::mutex> hold(lock);
    hits.push_back({req.method, req.path + (req.params.empty() ? "" : "?"), req.body, req.get_header_value("Host"),
                    req.get_header_value("Content-Type")});
    if (!req.params.empty()) {
      std::string q;
      // httplib has already split off the query, so it is rebuilt from the parsed parameters. They
      // are sorted by name: ?b=2&a=1 is recorded as ?a=1&b=2.
      for (const auto& p : req.params) q += (q.empty() ? "" : "&") + p.first + "=" + p.second;
      hits.back().path += q;
    }
  }
};

HttpPeer::HttpPeer(std::string body, size_t chunk, bool chunked) : impl_(new Impl) {
  impl_->body = std::move(body);
  // A piece size of 0 would send nothing and never advance the offset, so it becomes 1.
  impl_->chunk = chunk ? chunk : 1;
  auto serve = [this, chunked](const httplib::Request& req, httplib::Response& res) {
    impl_->Record(req);
    Impl* impl = impl_.get();
    if (chunked) {
      res.set_chunked_content_provider("text/plain", [impl](size_t offset, httplib::DataSink& sink) {
        if (offset >= impl->body.size()) {
          sink.done();
          return true;
        }
        // httplib calls this again with the offset moved on: a 10-byte body in pieces of 4 goes
        // out as 4, 4 and 2, then done() ends the reply.
        sink.write(impl->body.data() + offset, std::min(impl->body.size() - offset, impl->chunk));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
      });
      return;
    }
    res.set_content_provider(impl->body.size(), "text/plain",
                             [impl](size_t offset, size_t length, httplib::DataSink& sink) {
                               const size_t n = std::min(length, impl->chunk);
                               sink.write(impl->body.data() + offset, n);
                               std::this_thread::sleep_for(std::chrono::milliseconds(5));
                               return true;
                             });
  };
  impl_->server.Get(".*", serve);
  impl_->server.Post(".*", serve);
  port_ = impl_->server.bind_to_any_port("127.0.0.1");
  if (port_ > 0) thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
}

HttpPeer::~HttpPeer() {
  // stop() makes listen_after_bind return, so the join can finish; impl_ must outlive that thread.
  impl_->server.stop();
  if (thread_.joinable()) thread_.join();
}

std::vector<HttpHit> HttpPeer::hits() {
  std::lock_guard<std::mutex> hold(impl_->lock);
  return impl_->hits;
}

bool HttpPeer::WaitHits(size_t n, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (hits().size() >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The last check catches a hit that came during the final sleep, and gives one look when
  // timeoutMs is 0.
  return hits().size() >= n;
}

}  // namespace peer
