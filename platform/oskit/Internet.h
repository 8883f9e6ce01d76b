#pragma once
// HTTP exchanges over libcurl in place of WinINet. Two ways to drive them:
// CInternet::exchange runs one exchange on the caller's thread; a CInternetTransfer
// belongs to a CInternetSession and moves on only when its owner polls it, never waiting.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/OskitApi.h"

namespace Os {

// Time-outs of every transfer, process-wide; tests shorten them.
struct InternetTimeouts {
  uint32_t connectMs = 15000;
  // A transfer that moves less than one byte a second for this long fails.
  uint32_t lowSpeedSeconds = 30;
};
OSKIT_API void setInternetTimeouts(const InternetTimeouts& timeouts);
OSKIT_API InternetTimeouts internetTimeouts();

struct CInternetRequest {
  std::string url;  // "http" and "https" only; https is checked TLS
  std::string method = "GET";
  std::vector<std::string> headers;  // extra header lines, without CR LF
  std::string agent;                 // User-Agent, none when empty
  bool http10 = false;               // send the request as HTTP/1.0
  int64_t rangeStart = -1;           // 0 or more: "Range: bytes=<n>-"
  std::string body;                  // sent whole unless a reader is set
  // Streamed body: `bodyLength` is announced first, then the reader fills pieces and
  // returns the bytes written (0 at the end, negative to abort).
  int64_t bodyLength = -1;
  std::function<long(char* buffer, size_t size)> bodyReader;
};

struct CInternetReply {
  long status = 0;             // of the final response
  int64_t contentLength = -1;  // -1: none announced
  std::string contentRange;    // Content-Range value, empty when none
  std::string rawHeaders;      // status line and header lines, each ending in CR LF
  std::string error;           // why the exchange failed
};

class OSKIT_API CInternet {
 public:
  // Receives the body in pieces; false aborts the exchange.
  using BodySink = std::function<bool(const char* data, size_t size)>;
  // One blocking exchange. True when a response was received whole (whatever its status).
  static bool exchange(const CInternetRequest& request, CInternetReply& reply, const BodySink& sink);
};

class CInternetTransfer;

// The stepped transfers of one owner (one libcurl multi handle). Every call on a session
// and on its transfers comes from the same thread; the session outlives its transfers.
class OSKIT_API CInternetSession {
 public:
  CInternetSession();
  ~CInternetSession();
  CInternetSession(const CInternetSession&) = delete;
  CInternetSession& operator=(const CInternetSession&) = delete;

  // Connections this session keeps open at once to one host (0: no limit).
  void setMaxConnectionsPerHost(long n);
  // Moves every transfer on as far as it goes without waiting.
  void perform();

 private:
  friend class CInternetTransfer;
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

class OSKIT_API CInternetTransfer {
 public:
  enum class Status {
    Pending,     // waiting for the response headers
    HeadersIn,   // headers accepted, no body bytes at hand yet
    BytesReady,  // available() bytes can be read
    Complete,    // the body ended and every byte was read
    Failed       // see reply().error
  };

  // Starts the request; nothing goes out before the first poll.
  CInternetTransfer(CInternetSession& session, CInternetRequest request);
  ~CInternetTransfer();
  CInternetTransfer(const CInternetTransfer&) = delete;
  CInternetTransfer& operator=(const CInternetTransfer&) = delete;

  // Advances the session and tells where this transfer stands; never waits.
  Status poll();
  const CInternetReply& reply() const;
  size_t available() const;
  // Takes up to `max` received bytes; returns how many were copied.
  size_t read(char* buffer, size_t max);

 private:
  friend class CInternetSession;
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace Os
