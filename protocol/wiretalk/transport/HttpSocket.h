#pragma once
// One web request at a time over the reactor: non-blocking connect, the
// request written by hand, the response gathered until the peer closes, its
// Content-Length is reached or its last chunk is in, with a time-out.
#include <atomic>
#include <cstdint>
#include <string>

#include "wire/ResponseBase.h"
#include "wiretalk/WiretalkApi.h"
#include "wiretalk/transport/ClientSocket.h"
#include "wiretalk/transport/DataBlock.h"
#include "wiretalk/transport/EventHandler.h"

namespace ac {

struct WIRETALK_API ParsedUrl {
  static constexpr size_t kSchemeMax = 19, kHostMax = 255, kPathMax = 1023;
  std::string scheme, host, path;
  uint16_t port = 80;
};

// False when a part is longer than its field or the port is not a number.
WIRETALK_API bool ParseUrl(const char* url, ParsedUrl& out);
// The request bytes as they are written.
WIRETALK_API std::string BuildHttpRequest(const ParsedUrl& url, const char* extraHeader, const uint8_t* body,
                                          size_t bodyLength);

// The length RecvWebPage gets, with a null page, when a request that was
// started ends without a whole response.
constexpr int kWebPageFailed = -1;

// Passes the gathered response to the reply interface.
class WIRETALK_API CHttpDataDecoder : public DataDecoder {
 public:
  explicit CHttpDataDecoder(ResponderSlot* responder) : responder_(responder) {}
  int DecodeAll(ClientSocketBase&, const uint8_t*, uint32_t) override { return 0; }
  int Deliver(const uint8_t* bytes, size_t n);
  // RecvWebPage(null, kWebPageFailed).
  void Fail();

 private:
  ResponderSlot* responder_;
};

// Gathers one response: whole once the head's Content-Length is reached, once
// the last chunk of a chunked body and its trailers are in or, with neither,
// when the peer closes after a complete head.
class WIRETALK_API HttpResponse {
 public:
  enum State { kMore, kWhole, kFailed };

  // kFailed once the response would pass the block's maximum or its chunked
  // body is malformed.
  State Add(const uint8_t* bytes, size_t n);
  // The state when the peer closes (or resets) the connection.
  State Closed() const;
  void Clear();
  // The bytes as received.
  const DataBlock& block() const { return block_; }
  // What is delivered: the bytes as received or, for a chunked body, the head
  // as received followed by the decoded body.
  const uint8_t* page() const;
  size_t pageLength() const;

 private:
  enum Chunk { kSizeLine, kData, kDataEnd, kTrailer, kDone };

  // Looks for the end of the head in the bytes from `from` on and, once
  // found, reads its framing.
  void FindHead(size_t from);
  // Decodes the chunks received so far; false when they are malformed.
  bool DecodeChunks();

  DataBlock block_;
  bool headDone_ = false;
  size_t bodyAt_ = 0;
  long declared_ = -1;  // Content-Length, -1 without one
  bool chunked_ = false;
  Chunk chunk_ = kSizeLine;
  size_t at_ = 0;        // first byte not decoded yet
  size_t lineScan_ = 0;  // where the search for the current line's end goes on
  size_t left_ = 0;      // bytes still to come of the current chunk
  std::string page_;     // head and decoded body of a chunked response
};

class WIRETALK_API CHttpSocket : public HttpEventHandler, public TMEventHandler {
 public:
  static constexpr int kDefaultTimeoutSeconds = 30;
  static constexpr int kResolveWaitMs = 2000;

  explicit CHttpSocket(ResponderSlot* responder);
  ~CHttpSocket() override;

  // A GET when bodyLength is 0, else a form POST. False when refused or the
  // connection cannot start; nothing is reported then.
  bool Request(const char* url, const uint8_t* body, size_t bodyLength);

  void HandleInput() override;
  void HandleOutput() override;
  void HandleTimeout() override;
  void HandleClose() override;

  void setDecoder(CHttpDataDecoder* decoder) { decoder_ = decoder; }
  void setTimeoutSeconds(int seconds) { timeoutSeconds_ = seconds; }
  bool busy() const { return fd_ >= 0; }
  const DataBlock& response() const { return response_.block(); }

 private:
  bool SendRequest(const char* url, const char* extraHeader, const uint8_t* body, size_t bodyLength);
  // Delivers a whole response, or fails.
  void Finish(HttpResponse::State state);
  // Ends the request and tells the caller it failed.
  void Fail(const char* why);

  ResponderSlot* responder_;
  CHttpDataDecoder* decoder_ = nullptr;
  HttpResponse response_;
  std::string outgoing_;
  size_t sent_ = 0;
  bool connecting_ = false;
  int timeoutSeconds_ = kDefaultTimeoutSeconds;
};

}  // namespace ac
