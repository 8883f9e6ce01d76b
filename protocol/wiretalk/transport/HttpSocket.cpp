/*
 * Carries one HTTP request at a time over a non-blocking socket and hands the response to the
 * responder as a page. Request parses the URL, resolves the host, builds the request text and
 * starts the connect; HandleOutput then finishes the connect and sends the text, after which
 * HandleInput reads. HttpResponse collects the bytes, finds the head and decides from chunked
 * framing, the declared length or the close when the response is whole. Finish and Fail close the
 * socket, and the result reaches RecvWebPage through the decoder, as a page with its head or as a
 * null page.
 */
#include "wiretalk/transport/HttpSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "wiretalk/transport/NetTrace.h"
#include "wiretalk/transport/Reactor.h"

namespace ac {
namespace {

// The colon is let through so that ParseUrl first takes host and port in one run.
bool HostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == ':'; }

// Name lookup on a helper thread; the caller waits a bounded time.
bool Resolve(const std::string& host, in_addr& out, int waitMs) {
  if (::inet_pton(AF_INET, host.c_str(), &out) == 1) return true;
  struct Lookup {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool ok = false;
    in_addr addr{};
  };
  // Shared with the thread, which may outlive the wait: after a time-out it still writes into this
  // state, so the state must not live on the caller's stack.
  auto lookup = std::make_shared<Lookup>();
  std::thread([lookup, host] {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    const bool ok = ::getaddrinfo(host.c_str(), nullptr, &hints, &result) == 0 && result;
    std::lock_guard<std::mutex> hold(lookup->lock);
    if (ok) lookup->addr = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr;
    if (result) ::freeaddrinfo(result);
    lookup->ok = ok;
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> hold(lookup->lock);
  // Testing finished covers a lookup that ends before the wait starts, as well as spurious
  // wake-ups.
  if (!lookup->done.wait_for(hold, std::chrono::milliseconds(waitMs), [&] { return lookup->finished; })) return false;
  out = lookup->addr;
  return lookup->ok;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Content-Length of a lower-cased response head, or -1.
long ContentLength(const std::string& head) {
  const size_t at = head.find("\r\ncontent-length:");
  if (at == std::string::npos) return -1;
  // 17 is the length of the searched text. strtol skips blanks, and the declared_ >= 0 tests treat
  // a negative value as no length.
  return std::strtol(head.c_str() + at + 17, nullptr, 10);
}

// True when the last coding of a lower-cased head's Transfer-Encoding is chunked.
bool ChunkedBody(const std::string& head) {
  static const std::string kName = "\r\ntransfer-encoding:";
  bool chunked = false;
  // The last such header decides: "gzip, chunked" gives true, "chunked, gzip" gives false.
  for (size_t at = head.find(kName); at != std::string::npos; at = head.find(kName, at + 1)) {
    const size_t from = at + kName.size();
    const std::string_view value(head.data() + from, head.find("\r\n", from) - from);
    const size_t comma = value.rfind(',');
    std::string_view last = comma == std::string_view::npos ? value : value.substr(comma + 1);
    while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
    while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
    chunked = last == "chunked";
  }
  return chunked;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A chunk-size line without its CRLF: hex digits, then blanks and extensions
// after a semicolon. False when malformed or the size passes `maximum`.
bool ChunkSize(std::string_view line, size_t maximum, size_t& size) {
  size = 0;
  size_t i = 0;
  for (; i < line.size() && HexDigit(line[i]) >= 0; ++i) {
    size = size * 16 + size_t(HexDigit(line[i]));
    // Tested after each digit, so a long run of digits is refused before size can wrap around. The
    // line "1a;x=y" gives 26.
    if (size > maximum) return false;
  }
  if (i == 0) return false;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i < line.size() && line[i] != ';') return false;
  return line.find('\r', i) == std::string_view::npos;
}

}  // namespace

// Parsing runs on an upper-cased copy of equal length, so the same offsets cut the path from the
// original with its case kept. The text "http:host:8080/aB" gives scheme HTTP, host HOST, port
// 8080 and path /aB; slashes after the scheme are optional.
bool ParseUrl(const char* url, ParsedUrl& out) {
  out = ParsedUrl{};
  if (!url) return false;
  const std::string given(url);
  std::string upper(given);
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  size_t at = 0;
  const size_t colon = upper.find(':');
  // The first colon ends the scheme, so "host:80/x" reads as scheme HOST, which SendRequest
  // refuses.
  if (colon != std::string::npos) {
    out.scheme = upper.substr(0, colon);
    at = colon + 1;
  } else {
    out.scheme = "HTTP";
  }
  if (upper.compare(at, 2, "//") == 0) at += 2;
  size_t end = at;
  while (end < upper.size() && HostChar(upper[end])) ++end;
  out.host = upper.substr(at, end - at);
  out.path = given.substr(end);
  const size_t portColon = out.host.find(':');
  if (portColon != std::string::npos) {
    const std::string digits = out.host.substr(portColon + 1);
    out.host.erase(portColon);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    const long port = std::strtol(digits.c_str(), nullptr, 10);
    if (port < 1 || port > 65535) return false;
    out.port = uint16_t(port);
  }
  return out.scheme.size() <= ParsedUrl::kSchemeMax && out.host.size() <= ParsedUrl::kHostMax &&
         out.path.size() <= ParsedUrl::kPathMax;
}

std::string BuildHttpRequest(const ParsedUrl& url, const char* extraHeader, const uint8_t* body, size_t bodyLength) {
  std::string r = body ? "POST " : "GET ";
  r += url.path.empty() ? "/" : url.path;
  r += " HTTP/1.1\r\n";
  if (bodyLength > 0) r += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
  r += "Host: " + url.host + "\r\n";
  // extraHeader must bring its own CRLF, as the one passed by Request does.
  if (extraHeader && *extraHeader) r += extraHeader;
  r += "\r\n";
  if (body && bodyLength > 0) {
    r.append(reinterpret_cast<const char*>(body), bodyLength);
    r += "\r\n";
  }
  r += "\r\n";
  return r;
}

int CHttpDataDecoder::Deliver(const uint8_t* bytes, size_t n) {
  if (ResponseBase* r = responder_ ? responder_->load() : nullptr) {
    // A terminated copy, for receivers that read the page as text.
    const std::string page(reinterpret_cast<const char*>(bytes), n);
    // The copy lives only for this call, so a receiver must copy what it wants to keep.
    r->RecvWebPage(page.c_str(), int(page.size()));
  }
  return 0;
}

void HttpResponse::Clear() {
  block_.Clear();
  headDone_ = false;
  bodyAt_ = 0;
  declared_ = -1;
  chunked_ = false;
  chunk_ = kSizeLine;
  at_ = lineScan_ = left_ = 0;
  page_.clear();
}

const uint8_t* HttpResponse::page() const {
  // Both forms start with the response head; only a chunked body needs a separate decoded copy.
  return chunked_ ? reinterpret_cast<const uint8_t*>(page_.data()) : block_.data();
}

size_t HttpResponse::pageLength() const { return chunked_ ? page_.size() : block_.length(); }

void HttpResponse::FindHead(size_t from) {
  const std::string_view all(reinterpret_cast<const char*>(block_.data()), block_.length());
  const size_t headEnd = all.find("\r\n\r\n", from);
  if (headEnd == std::string_view::npos) return;
  headDone_ = true;
  bodyAt_ = headEnd + 4;
  // The CRLF that ends the last header line is kept, because ChunkedBody looks for it to end a
  // value.
  const std::string head = Lower(all.substr(0, headEnd + 2));
  declared_ = ContentLength(head);
  chunked_ = ChunkedBody(head);
  if (chunked_) {
    page_.assign(all.data(), bodyAt_);
    at_ = lineScan_ = bodyAt_;
  }
}

// Resumes where the last bytes ran out: at_ is the next unread byte, lineScan_ is how far the
// newline search got, and left_ is what the current chunk still owes. True means the body is done
// or needs more bytes, false means bad framing. The body "4\r\nabcd\r\n0\r\n\r\n" passes through
// kSizeLine, kData, kDataEnd and kSizeLine to kTrailer, where the empty line leads to kDone.
bool HttpResponse::DecodeChunks() {
  const char* bytes = reinterpret_cast<const char*>(block_.data());
  const size_t end = block_.length();
  while (chunk_ != kDone) {
    if (chunk_ == kData) {
      const size_t n = std::min(left_, end - at_);
      page_.append(bytes + at_, n);
      at_ += n;
      left_ -= n;
      if (left_ > 0) return true;
      chunk_ = kDataEnd;
    } else if (chunk_ == kDataEnd) {
      if (end - at_ < 2) return true;
      if (bytes[at_] != '\r' || bytes[at_ + 1] != '\n') return false;
      at_ += 2;
      chunk_ = kSizeLine;
      lineScan_ = at_;
    } else {
      // A size line or a trailer line, ended by CRLF.
      const void* lf = std::memchr(bytes + lineScan_, '\n', end - lineScan_);
      if (!lf) {
        lineScan_ = end;
        return true;
      }
      const size_t lineEnd = size_t(static_cast<const char*>(lf) - bytes);
      // With lineEnd == at_ the LF has nothing before it on its line, so the preceding byte
      // belongs to something already read.
      if (lineEnd == at_ || bytes[lineEnd - 1] != '\r') return false;
      const std::string_view line(bytes + at_, lineEnd - 1 - at_);
      at_ = lineScan_ = lineEnd + 1;
      if (chunk_ == kTrailer) {
        // Other trailer lines are skipped and do not reach the page.
        if (line.empty()) chunk_ = kDone;
      } else {
        if (!ChunkSize(line, block_.maximum(), left_)) return false;
        chunk_ = left_ > 0 ? kData : kTrailer;
      }
    }
  }
  return true;
}

HttpResponse::State HttpResponse::Add(const uint8_t* bytes, size_t n) {
  const size_t before = block_.length();
  if (block_.Append(bytes, n) != 0) return kFailed;
  // The blank line may be split over two reads, so the search backs up three bytes: with "\r\n\r"
  // already stored, the next "\n" completes it.
  if (!headDone_) FindHead(before < 3 ? 0 : before - 3);
  if (!headDone_) return kMore;
  if (chunked_) {
    if (!DecodeChunks()) return kFailed;
    return chunk_ == kDone ? kWhole : kMore;
  }
  // With the body starting at 40 and a declared length of 10, the response is whole at 50 bytes.
  // Without a length it stays kMore until the peer closes.
  return declared_ >= 0 && block_.length() - bodyAt_ >= size_t(declared_) ? kWhole : kMore;
}

HttpResponse::State HttpResponse::Closed() const {
  if (block_.length() == 0 || !headDone_) return kFailed;
  if (chunked_) return chunk_ == kDone ? kWhole : kFailed;
  if (declared_ >= 0 && block_.length() - bodyAt_ < size_t(declared_)) return kFailed;
  // With neither chunks nor a length, the close itself marks the end of the body.
  return kWhole;
}

void CHttpDataDecoder::Fail() {
  if (ResponseBase* r = responder_ ? responder_->load() : nullptr) r->RecvWebPage(nullptr, kWebPageFailed);
}

CHttpSocket::CHttpSocket(ResponderSlot* responder) : responder_(responder) {}

CHttpSocket::~CHttpSocket() {
  if (fd_ >= 0) ::close(fd_);
}

bool CHttpSocket::Request(const char* url, const uint8_t* body, size_t bodyLength) {
  const bool ok = bodyLength == 0
                      ? SendRequest(url, nullptr, nullptr, 0)
                      : SendRequest(url, "Content-Type: application/x-www-form-urlencoded\r\n", body, bodyLength);
  if (!ok) return false;
  response_.Clear();
  return true;
}

bool CHttpSocket::SendRequest(const char* url, const char* extraHeader, const uint8_t* body, size_t bodyLength) {
  ParsedUrl parsed;
  if (!ParseUrl(url, parsed) || parsed.scheme != "HTTP") return false;
  // Done after the URL check, so a bad URL leaves a running request alone. The earlier request is
  // reported as failed.
  if (fd_ >= 0) Fail("http: superseded by a new request");
  in_addr ip{};
  // Blocks the caller for up to kResolveWaitMs when the host is a name.
  if (!Resolve(parsed.host, ip, kResolveWaitMs)) {
    NetTrace("http: cannot resolve host");
    return false;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(parsed.port);
  addr.sin_addr = ip;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  outgoing_ = BuildHttpRequest(parsed, extraHeader, body, bodyLength);
  sent_ = 0;
  connecting_ = true;
  // Registered last, when the request text and the state that HandleOutput reads are in place. One
  // timer covers connecting, sending and receiving, and HandleClose cancels it.
  if (auto* r = dynamic_cast<SltReactor*>(reactor())) {
    r->RegisterHttpWrite(this);
    r->ScheduleTimer(this, timeoutSeconds_);
  }
  return true;
}

void CHttpSocket::HandleOutput() {
  if (connecting_) {
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
      NetTrace("http: connect failed %d", error);
      Fail("http: connect failed");
      return;
    }
    connecting_ = false;
  }
  // Resumes at sent_, since one send may take only part of the text.
  while (sent_ < outgoing_.size()) {
    const ssize_t n = ::send(fd_, outgoing_.data() + sent_, outgoing_.size() - sent_, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      Fail("http: send failed");
      return;
    }
    sent_ += size_t(n);
  }
  if (auto* r = dynamic_cast<SltReactor*>(reactor())) {
    // An idle connected socket is nearly always writable, so write interest would keep waking the
    // reactor for nothing.
    r->RemoveHttpWrite(this);
    r->RegisterHttpRead(this);
  }
}

void CHttpSocket::Finish(HttpResponse::State state) {
  if (state != HttpResponse::kWhole) return Fail("http: no whole response");
  if (decoder_) decoder_->Deliver(response_.page(), response_.pageLength());
  HandleClose();
}

void CHttpSocket::Fail(const char* why) {
  NetTrace("%s", why);
  HandleClose();
  if (decoder_) decoder_->Fail();
}

void CHttpSocket::HandleInput() {
  if (connecting_ || sent_ < outgoing_.size()) return;  // readiness before the request left
  uint8_t buf[16384];
  const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
    // A reset ends the response like a close.
    if (errno == ECONNRESET)
      Finish(response_.Closed());
    else
      Fail("http: receive failed");
    return;
  }
  if (n == 0) {
    Finish(response_.Closed());
    return;
  }
  switch (response_.Add(buf, size_t(n))) {
    case HttpResponse::kMore: return;
    case HttpResponse::kWhole: Finish(HttpResponse::kWhole); return;
    case HttpResponse::kFailed: Fail("http: response too long or badly framed"); return;
  }
}

void CHttpSocket::HandleTimeout() {
  if (reactor()) reactor()->CancelTimer(this);
  // A timer that fires with no open socket has no request to fail.
  if (fd_ < 0) return;
  if (ResponseBase* r = responder_ ? responder_->load() : nullptr) r->OnLog("http request is time out!");
  Fail("http: time out");
}

void CHttpSocket::HandleClose() {
  if (reactor()) reactor()->CancelTimer(this);
  connecting_ = false;
  HttpEventHandler::HandleClose();
}

}  // namespace ac
