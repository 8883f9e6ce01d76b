/*
 * Runs HTTP and HTTPS transfers through libcurl in two ways: exchange() blocks until one request
 * is over, while the transfers of a session advance only as the caller polls them. Both get their
 * handle from makeHandle(), which ties the header, body and upload callbacks to one ExchangeState.
 * The header callback fills the reply, and body bytes go through onBody to the caller's sink or
 * into the transfer's buffer. Polling one transfer steps its whole session, and a full buffer
 * pauses its transfer until read() makes room. A session must outlive its unfinished transfers.
 */
#include "oskit/Internet.h"

#include <curl/curl.h>
#include <strings.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Os {
namespace {

// Both values are read when a handle is made, so a change touches later transfers and leaves
// running ones alone.
std::atomic<uint32_t> g_connectMs{InternetTimeouts{}.connectMs};
std::atomic<uint32_t> g_lowSpeedSeconds{InternetTimeouts{}.lowSpeedSeconds};

// Received bytes a stepped transfer holds before libcurl is paused.
constexpr size_t kBufferLimit = 256 * 1024;

// Transfers may start on several threads, and libcurl's global setup must run once, before the
// first handle.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string trimmed(const char* begin, const char* end) {
  while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
  while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n')) --end;
  return std::string(begin, end);
}

// What the callbacks of one exchange share.
struct ExchangeState {
  // libcurl holds pointers to this object and its error text, so it must keep its address while
  // the handle lives.
  CInternetReply reply;
  bool headersIn = false;
  bool atStatusLine = true;  // the next header line opens a response (first, or after a blank line)
  const CInternetRequest* request = nullptr;
  CURL* handle = nullptr;  // whose parsed status code ends each response's head
  // libcurl does not copy the list; it is freed here, after the handle has been cleaned up.
  curl_slist* headerList = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};
  // Takes body bytes; returns the count taken or CURL_WRITEFUNC_PAUSE.
  std::function<size_t(const char*, size_t)> onBody;

  ~ExchangeState() { curl_slist_free_all(headerList); }

  // The text libcurl wrote for this transfer is preferred, as it says more than the general one
  // for the code.
  void fail(CURLcode code) { reply.error = errorText[0] ? errorText : curl_easy_strerror(code); }
};

// libcurl calls this with one whole header line at a time, which has no terminating zero.
// Returning a count other than n would abort the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* st = static_cast<ExchangeState*>(user);
  const size_t n = size * count;
  const char* end = data + n;
  // Lines after the final response's head are a chunked body's trailers: not ours.
  if (st->headersIn) return n;
  const bool statusLine = st->atStatusLine && n >= 5 && strncasecmp(data, "HTTP/", 5) == 0;
  st->atStatusLine = false;
  if (statusLine) {
    // A new response (after 1xx or a redirect): start its headers afresh. A header line
    // that merely starts with "HTTP/" is a header like any other.
    st->reply.rawHeaders.clear();
    st->reply.contentLength = -1;
    st->reply.contentRange.clear();
    const char* sp = static_cast<const char*>(std::memchr(data, ' ', n));
    // "HTTP/1.1 206 Partial Content" gives 206: the number after the first blank.
    st->reply.status = sp ? std::strtol(sp + 1, nullptr, 10) : 0;
    st->headersIn = false;
  }
  st->reply.rawHeaders.append(data, n);
  if ((n == 2 && data[0] == '\r') || (n == 1 && data[0] == '\n')) {
    st->atStatusLine = true;
    // The status as libcurl read it, which is what it acts on (it takes status lines
    // that the plain reading above cannot).
    long code = 0;
    if (st->handle && curl_easy_getinfo(st->handle, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code > 0)
      st->reply.status = code;
    // Only an informational head (1xx) is followed by another; libcurl takes every
    // other code, also one outside 100..599, for the final response.
    if (st->reply.status < 100 || st->reply.status >= 200) st->headersIn = true;
    return n;
  }
  const char* colon = static_cast<const char*>(std::memchr(data, ':', n));
  if (colon) {
    const std::string name = trimmed(data, colon);
    if (strcasecmp(name.c_str(), "Content-Length") == 0) {
      const std::string value = trimmed(colon + 1, end);
      char* stop = nullptr;
      const long long v = std::strtoll(value.c_str(), &stop, 10);
      // The whole value must be a number: "120" gives 120, while "12x", a negative or an empty
      // value gives -1, the mark for an unknown length.
      st->reply.contentLength = (!value.empty() && stop && *stop == '\0' && v >= 0) ? v : -1;
    } else if (strcasecmp(name.c_str(), "Content-Range") == 0) {
      st->reply.contentRange = trimmed(colon + 1, end);
    }
  }
  return n;
}

size_t onWrite(char* data, size_t size, size_t count, void* user) {
  auto* st = static_cast<ExchangeState*>(user);
  return st->onBody ? st->onBody(data, size * count) : size * count;
}

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
  auto* st = static_cast<ExchangeState*>(user);
  // The reader's count is cut to the space offered; 0 ends the upload and a negative count aborts
  // it.
  const long n = st->request->bodyReader(buffer, size * count);
  if (n < 0) return CURL_READFUNC_ABORT;
  return static_cast<size_t>(n) > size * count ? size * count : static_cast<size_t>(n);
}

// The name must be followed by a colon or the line's end, so "Expectation: x" does not count as
// "Expect".
bool hasHeader(const std::vector<std::string>& lines, const char* name) {
  const size_t len = std::strlen(name);
  for (const std::string& line : lines)
    if (line.size() >= len && strncasecmp(line.c_str(), name, len) == 0 && (line.size() == len || line[len] == ':'))
      return true;
  return false;
}

// Keeps the addresses of req and st in the handle, so both must outlive it. The caller cleans the
// handle up; null means libcurl could not make one.
CURL* makeHandle(const CInternetRequest& req, ExchangeState& st) {
  globalInit();
  CURL* h = curl_easy_init();
  if (!h) return nullptr;
  st.request = &req;
  st.handle = h;
  // Redirects are not followed, as libcurl does so only on request: a 302 comes back as the reply.
  curl_easy_setopt(h, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Without this libcurl may use signals for name lookup timeouts, which does not go with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, st.errorText);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(g_connectMs.load()));
  // There is no limit on the total time; a transfer fails when it stays below one byte a second
  // for the set number of seconds.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(g_lowSpeedSeconds.load()));
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, req.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  if (!req.agent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, req.agent.c_str());

  const bool get = req.method.empty() || req.method == "GET";
  if (get) {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (req.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // Other methods, such as PUT, run as a POST under another name, so they carry a body the same
    // way.
    if (req.method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, req.method.c_str());
    if (req.bodyReader) {
      curl_easy_setopt(h, CURLOPT_READFUNCTION, onRead);
      curl_easy_setopt(h, CURLOPT_READDATA, &st);
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.bodyLength));
    } else {
      // The body is not copied, and its size is given because it may contain zero bytes.
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, req.body.data());
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
    }
  }
  if (req.rangeStart >= 0) {
    // A start of 100 asks for "100-", everything from byte 100 on; a negative start asks for the
    // whole.
    const std::string range = std::to_string(req.rangeStart) + "-";
    curl_easy_setopt(h, CURLOPT_RANGE, range.c_str());  // copied by libcurl
  }
  for (const std::string& line : req.headers) st.headerList = curl_slist_append(st.headerList, line.c_str());
  // The peers answer at once; never wait for a "100 Continue".
  if (!get && !hasHeader(req.headers, "Expect")) st.headerList = curl_slist_append(st.headerList, "Expect:");
  if (st.headerList) curl_easy_setopt(h, CURLOPT_HTTPHEADER, st.headerList);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &st);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onWrite);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &st);
  return h;
}

}  // namespace

void setInternetTimeouts(const InternetTimeouts& timeouts) {
  g_connectMs = timeouts.connectMs;
  // Zero would switch libcurl's stall check off, so it becomes one second.
  g_lowSpeedSeconds = timeouts.lowSpeedSeconds ? timeouts.lowSpeedSeconds : 1;
}

InternetTimeouts internetTimeouts() {
  InternetTimeouts t;
  t.connectMs = g_connectMs;
  t.lowSpeedSeconds = g_lowSpeedSeconds;
  return t;
}

// The result tells whether the transfer worked, not what the server said: a 404 still gives true,
// with the status in the reply. The reply is replaced as a whole, also on failure.
bool CInternet::exchange(const CInternetRequest& request, CInternetReply& reply, const BodySink& sink) {
  ExchangeState st;
  st.onBody = [&sink](const char* data, size_t n) -> size_t {
    if (!sink || n == 0) return n;
    return sink(data, n) ? n : 0;  // 0 makes libcurl stop with a write error
  };
  CURL* h = makeHandle(request, st);
  if (!h) {
    reply = CInternetReply();
    reply.error = "cannot create a transfer";
    return false;
  }
  const CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) st.fail(code);
  curl_easy_cleanup(h);
  reply = std::move(st.reply);
  return code == CURLE_OK;
}

// ---- stepped transfers ----

struct CInternetSession::Impl {
  CURLM* multi = nullptr;
};

struct CInternetTransfer::Impl {
  CInternetSession* session = nullptr;
  // Held here because the handle points into the request's body until the transfer ends.
  CInternetRequest request;
  ExchangeState state;
  CURL* handle = nullptr;
  bool attached = false;
  bool done = false;
  bool paused = false;
  std::string buffer;
  // Bytes before this position have been read already and wait to be erased.
  size_t readPos = 0;

  size_t buffered() const { return buffer.size() - readPos; }
};

CInternetSession::CInternetSession() : m_impl(new Impl) {
  globalInit();
  m_impl->multi = curl_multi_init();
}

CInternetSession::~CInternetSession() {
  if (m_impl->multi) curl_multi_cleanup(m_impl->multi);
}

void CInternetSession::setMaxConnectionsPerHost(long n) {
  if (m_impl->multi) curl_multi_setopt(m_impl->multi, CURLMOPT_MAX_HOST_CONNECTIONS, n < 0 ? 0L : n);
}

// Does what can be done without waiting, then takes the finished transfers out of the multi handle
// and marks them done.
void CInternetSession::perform() {
  if (!m_impl->multi) return;
  int running = 0;
  curl_multi_perform(m_impl->multi, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(m_impl->multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CInternetTransfer::Impl* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    // The message is no longer valid once its handle is removed, so the result is taken first.
    const CURLcode code = msg->data.result;
    curl_multi_remove_handle(m_impl->multi, msg->easy_handle);
    if (!t) continue;
    t->attached = false;
    t->done = true;
    if (code != CURLE_OK) t->state.fail(code);
  }
}

// A failed start does not throw: the transfer counts as done with an error, and poll() gives
// Failed.
CInternetTransfer::CInternetTransfer(CInternetSession& session, CInternetRequest request) : m_impl(new Impl) {
  Impl* t = m_impl.get();
  t->session = &session;
  t->request = std::move(request);
  t->state.onBody = [t](const char* data, size_t n) -> size_t {
    // The limit is tested before the append, so the buffer may pass it by one piece. A refused
    // piece stays with libcurl and is offered again after the pause.
    if (t->buffered() >= kBufferLimit) {
      t->paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    // Read bytes are dropped only when they make up half the buffer or more: with 60000 of 100000
    // read, 40000 are moved. Erasing at each call would move the rest again and again.
    if (t->readPos > 0 && t->readPos * 2 >= t->buffer.size()) {
      t->buffer.erase(0, t->readPos);
      t->readPos = 0;
    }
    t->buffer.append(data, n);
    return n;
  };
  t->handle = makeHandle(t->request, t->state);
  if (t->handle) {
    curl_easy_setopt(t->handle, CURLOPT_PRIVATE, t);
    CURLM* multi = session.m_impl->multi;
    if (multi && curl_multi_add_handle(multi, t->handle) == CURLM_OK) {
      t->attached = true;
      return;
    }
  }
  t->done = true;
  t->state.reply.error = "cannot start a transfer";
}

CInternetTransfer::~CInternetTransfer() {
  if (m_impl->handle) {
    // A handle must leave the multi handle before it is cleaned up.
    if (m_impl->attached) curl_multi_remove_handle(m_impl->session->m_impl->multi, m_impl->handle);
    curl_easy_cleanup(m_impl->handle);
  }
}

CInternetTransfer::Status CInternetTransfer::poll() {
  Impl* t = m_impl.get();
  if (!t->done) t->session->perform();
  // Buffered bytes are reported before the end, so the caller sees Complete or Failed only after
  // reading everything that came in.
  if (t->buffered() > 0) return Status::BytesReady;
  if (t->done) return t->state.reply.error.empty() ? Status::Complete : Status::Failed;
  return t->state.headersIn ? Status::HeadersIn : Status::Pending;
}

const CInternetReply& CInternetTransfer::reply() const { return m_impl->state.reply; }

size_t CInternetTransfer::available() const { return m_impl->buffered(); }

size_t CInternetTransfer::read(char* buffer, size_t max) {
  Impl* t = m_impl.get();
  const size_t n = std::min(max, t->buffered());
  if (n > 0) std::memcpy(buffer, t->buffer.data() + t->readPos, n);
  t->readPos += n;
  if (t->readPos == t->buffer.size()) {
    t->buffer.clear();
    t->readPos = 0;
  }
  if (t->paused && t->buffered() < kBufferLimit && t->attached) {
    // Cleared first, because the call below may run onBody at once and pause the transfer again.
    t->paused = false;
    curl_easy_pause(t->handle, CURLPAUSE_CONT);  // may deliver held bytes at once
  }
  return n;
}

}  // namespace Os
