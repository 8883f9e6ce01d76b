/*
 * Runs HTTP exchanges against scripted servers on the loopback and compares what the client
 * reports with what the peer sent or received. Requests go out in two ways: exchange() blocks and
 * hands the body to a sink, while a CInternetTransfer is tied to a session and stepped by repeated
 * poll() calls, with read() taking the bytes that poll() announced. The fixture gives each test
 * its own peer and puts the time-outs back afterwards.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "http/ScriptedHttpPeer.h"
#include "oskit/Internet.h"
#include "support/ScriptedServer.h"

namespace {

using Os::CInternet;
using Os::CInternetReply;
using Os::CInternetRequest;
using Os::CInternetSession;
using Os::CInternetTransfer;
using Status = Os::CInternetTransfer::Status;

std::string patterned(size_t n) {
  std::string s(n, '\0');
  // The fixed seed makes equal lengths give equal bytes on every run.
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    // The low bits of this generator repeat quickly, so a higher byte is taken; NUL can occur, so
    // compare by length, not as C strings.
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

// A port on which nothing listens.
int closedPort() {
  // a.sin_port stays 0, so bind takes a free port and getsockname fills in its number. listen() is
  // never called and the socket is closed before returning, so a connection to the port is
  // refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// A blocking GET of url, its body collected.
bool getInto(const std::string& url, CInternetReply& reply, std::string& body) {
  CInternetRequest req;
  req.url = url;
  // Pieces are appended to whatever body already holds; returning true keeps the exchange going.
  return CInternet::exchange(req, reply, [&](const char* d, size_t n) {
    body.append(d, n);
    return true;
  });
}

class InternetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept first, because the new values apply outside this fixture too and TearDown has to undo
    // them.
    m_saved = Os::internetTimeouts();
    Os::setInternetTimeouts({2000, 1});
    ASSERT_TRUE(m_peer.running());
  }
  void TearDown() override { Os::setInternetTimeouts(m_saved); }

  // Polls until the transfer completes or fails, collecting the body; bounded.
  Status drain(CInternetTransfer& t, std::string& body, size_t readSize = 40960) {
    std::string piece(readSize, '\0');
    // Turns that wait sleep at least 1 ms, so a silent transfer is given up after 20000 of them,
    // at least 20 s; turns that read skip the sleep.
    for (int i = 0; i < 20000; ++i) {
      const Status s = t.poll();
      if (s == Status::BytesReady) {
        const size_t n = t.read(&piece[0], piece.size());
        body.append(piece.data(), n);
        continue;
      }
      if (s == Status::Complete || s == Status::Failed) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Neither Complete nor Failed, so a caller expecting either one fails.
    return Status::Pending;
  }

  // googletest builds a new fixture for each test, so the request lists below count only that
  // test's own requests.
  peer::ScriptedHttpPeer m_peer;
  Os::InternetTimeouts m_saved;
};

TEST_F(InternetTest, BlockingGetDeliversBodyStatusAndHeaders) {
  const std::string body = patterned(100000);
  peer::HttpReply r;
  r.body = body;
  r.chunk = 7000;
  r.headers = {{"X-Extra", "yes"}};
  m_peer.script("/file", r);

  CInternetRequest req;
  req.url = m_peer.url("/file?x=1");
  req.headers = {"Accept: */*", "X-Asked: 1"};
  req.agent = "vela-test";
  req.http10 = true;
  std::string got;
  size_t pieces = 0;
  CInternetReply reply;
  ASSERT_TRUE(CInternet::exchange(req, reply, [&](const char* d, size_t n) {
    got.append(d, n);
    ++pieces;
    return true;
  }));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.contentLength, 100000);
  EXPECT_EQ(got, body);
  EXPECT_GT(pieces, 1u);
  EXPECT_EQ(reply.rawHeaders.compare(0, 15, "HTTP/1.1 200 OK"), 0);
  EXPECT_NE(reply.rawHeaders.find("X-Extra: yes\r\n"), std::string::npos);

  const auto seen = m_peer.requests("/file");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/file?x=1");
  // http10 changes the request's version only; the peer still answers with an HTTP/1.1 status
  // line.
  EXPECT_EQ(seen[0].version, "HTTP/1.0");
  EXPECT_EQ(seen[0].header("Accept"), "*/*");
  EXPECT_EQ(seen[0].header("X-Asked"), "1");
  EXPECT_EQ(seen[0].header("User-Agent"), "vela-test");
  EXPECT_FALSE(seen[0].hasHeader("Range"));
}

TEST_F(InternetTest, HeaderStartingWithHttpKeepsTheResponsesHeaders) {
  peer::HttpReply r;
  r.body = "payload";
  // One header stands before the odd one and one after it: losing X-First would show that the
  // headers were restarted, and losing Content-Range that reading stopped there.
  r.headers = {{"X-First", "1"}, {"HTTP/1.1", "not a status line"}, {"Content-Range", "bytes 0-6/7"}};
  m_peer.script("/odd", r);

  std::string got;
  CInternetReply reply;
  ASSERT_TRUE(getInto(m_peer.url("/odd"), reply, got));
  EXPECT_EQ(got, "payload");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.contentLength, 7);
  EXPECT_EQ(reply.contentRange, "bytes 0-6/7");
  EXPECT_EQ(reply.rawHeaders.compare(0, 15, "HTTP/1.1 200 OK"), 0);
  EXPECT_NE(reply.rawHeaders.find("X-First: 1\r\n"), std::string::npos);
}

TEST_F(InternetTest, ChunkedTrailersLeaveTheResponsesHeadersAlone) {
  peer::HttpReply r;
  r.contentLength = false;
  r.headers = {{"Transfer-Encoding", "chunked"}};
  // One chunk of 4 bytes, then the zero chunk, then two trailers. The first trailer looks like a
  // status line, and the second must not turn the unknown length, -1, into 99.
  r.body = "4\r\nbody\r\n0\r\nHTTP/1.1: trailer\r\nContent-Length: 99\r\n\r\n";
  m_peer.script("/chunked", r);

  std::string got;
  CInternetReply reply;
  ASSERT_TRUE(getInto(m_peer.url("/chunked"), reply, got));
  EXPECT_EQ(got, "body");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.contentLength, -1);
  EXPECT_EQ(reply.rawHeaders.compare(0, 15, "HTTP/1.1 200 OK"), 0);
  EXPECT_NE(reply.rawHeaders.find("Transfer-Encoding: chunked\r\n"), std::string::npos);
  EXPECT_EQ(reply.rawHeaders.find("trailer"), std::string::npos);
}

// Status lines libcurl reads but a plain reading does not: the reply's status is
// libcurl's, and what follows the final head is never a new response.
TEST_F(InternetTest, TheStatusIsTheOneLibcurlActsOn) {
  static testsupport::ScriptedServer server(testsupport::ScriptedServer::Read::Head);
  const struct {
    std::string statusLine;
    long status;
  } cases[] = {
      {"HTTP/\xcf\xd1\xce\xe4"
       "200 OK",
       200},
      {"HTTP/21.0 200 OK", 1},  // read as version 2 with code 1: a final response all the same
  };
  for (const auto& c : cases) {
    // The trailer begins like a status line, so a reader that started a new response there would
    // lose the status and the Transfer-Encoding line checked below.
    server.setReply(c.statusLine + "\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nbody\r\n0\r\nHTTP/1.1: x\r\n\r\n");
    std::string got;
    CInternetReply reply;
    ASSERT_TRUE(getInto("http://127.0.0.1:" + std::to_string(server.port()) + "/odd", reply, got)) << c.statusLine;
    EXPECT_EQ(got, "body") << c.statusLine;
    EXPECT_EQ(reply.status, c.status) << c.statusLine;
    EXPECT_NE(reply.rawHeaders.find("Transfer-Encoding: chunked\r\n"), std::string::npos) << c.statusLine;
  }
}

TEST_F(InternetTest, BodyWholeAndStreamedAnnounceTheirLength) {
  m_peer.script("/up", peer::HttpReply{});
  const std::string payload = patterned(70000);

  CInternetRequest whole;
  whole.url = m_peer.url("/up");
  whole.method = "POST";
  whole.body = payload;
  CInternetReply reply;
  EXPECT_TRUE(CInternet::exchange(whole, reply, nullptr));

  CInternetRequest streamed;
  streamed.url = m_peer.url("/up");
  streamed.method = "POST";
  // Announced up front, because the reader gives only pieces; with it the request carries
  // Content-Length: 70000 and needs no chunked encoding.
  streamed.bodyLength = static_cast<int64_t>(payload.size());
  size_t offset = 0;
  streamed.bodyReader = [&](char* buf, size_t size) -> long {
    // The last piece is cut to what is left, and once offset is 70000 the result is 0. offset only
    // grows, so this reader serves a single pass.
    const size_t n = std::min(size, payload.size() - offset);
    std::copy(payload.data() + offset, payload.data() + offset + n, buf);
    offset += n;
    return static_cast<long>(n);
  };
  EXPECT_TRUE(CInternet::exchange(streamed, reply, nullptr));

  const auto seen = m_peer.requests("/up");
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& s : seen) {
    EXPECT_EQ(s.method, "POST");
    EXPECT_EQ(s.header("Content-Length"), "70000");
    EXPECT_FALSE(s.hasHeader("Transfer-Encoding"));
    EXPECT_EQ(s.body, payload);
  }
}

TEST_F(InternetTest, FailuresAreReported) {
  CInternetReply reply;
  // One request and one reply serve every case; only url changes between them.
  CInternetRequest req;

  req.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/x";
  EXPECT_FALSE(CInternet::exchange(req, reply, nullptr));
  EXPECT_FALSE(reply.error.empty());

  // The peer goes silent after a few body bytes: the low-speed time-out ends it.
  peer::HttpReply stall;
  stall.body = patterned(5000);
  stall.stallAfter = 100;
  m_peer.script("/stall", stall);
  req.url = m_peer.url("/stall");
  EXPECT_FALSE(CInternet::exchange(req, reply, nullptr));
  EXPECT_NE(reply.error.find("too slow"), std::string::npos) << reply.error;  // not the peer giving up

  // Closed before the announced length.
  peer::HttpReply early;
  early.body = patterned(5000);
  early.closeAfter = 2500;
  m_peer.script("/early", early);
  req.url = m_peer.url("/early");
  EXPECT_FALSE(CInternet::exchange(req, reply, nullptr));

  // A sink that refuses ends the exchange.
  m_peer.script("/ok", peer::HttpReply{200, "", {}, "body"});
  req.url = m_peer.url("/ok");
  // The scripted body is not empty, so the sink is called at least once and its false turns a good
  // reply into a failure.
  EXPECT_FALSE(CInternet::exchange(req, reply, [](const char*, size_t) { return false; }));

  // Only HTTP: no local files, and https is spoken as TLS (a plain peer cannot answer it).
  req.url = "file:///etc/hostname";
  EXPECT_FALSE(CInternet::exchange(req, reply, nullptr));
  req.url = "https://127.0.0.1:" + std::to_string(m_peer.port()) + "/ok";
  EXPECT_FALSE(CInternet::exchange(req, reply, nullptr));
}

TEST_F(InternetTest, SteppedTransferDeliversTheSameBytesAsBlocking) {
  const std::string body = patterned(1500000);
  peer::HttpReply r;
  r.body = body;
  r.chunk = 32768;
  m_peer.script("/big", r);

  CInternetRequest req;
  req.url = m_peer.url("/big");
  std::string blocking;
  CInternetReply reply;
  ASSERT_TRUE(CInternet::exchange(req, reply, [&](const char* d, size_t n) {
    blocking.append(d, n);
    return true;
  }));

  CInternetSession session;
  CInternetTransfer t(session, req);
  std::string stepped;
  bool sawHeaders = false;
  std::string piece(40960, '\0');
  Status s = Status::Pending;
  size_t mostHeld = 0;
  for (int i = 0; i < 20000; ++i) {
    s = t.poll();
    if (s == Status::HeadersIn || s == Status::BytesReady) sawHeaders = true;
    // Sampled after poll() and before read(), when the most bytes are waiting.
    mostHeld = std::max(mostHeld, t.available());
    // Read only every fourth turn, so that the transfer has to hold back.
    if (s == Status::BytesReady && i % 4 == 0) stepped.append(piece.data(), t.read(&piece[0], piece.size()));
    // Complete has to come only after the last byte was read, or stepped would end short of body.
    if (s == Status::Complete || s == Status::Failed) break;
    if (s != Status::BytesReady) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(s, Status::Complete);
  EXPECT_TRUE(sawHeaders);
  EXPECT_EQ(t.reply().status, 200);
  EXPECT_EQ(t.reply().contentLength, 1500000);
  EXPECT_EQ(stepped, blocking);
  EXPECT_EQ(stepped, body);
  // The limit is 327680 bytes, against a body of 1500000, so a transfer that took in everything
  // while unread would exceed it.
  EXPECT_LE(mostHeld, 256u * 1024 + 64 * 1024);  // received bytes are held back, not piled up
}

TEST_F(InternetTest, RangeStartIsSentAndContentRangeReported) {
  peer::HttpReply r;
  r.body = patterned(3000);
  m_peer.script("/part", r);

  CInternetSession session;
  CInternetRequest req;
  req.url = m_peer.url("/part");
  req.rangeStart = 1000;
  CInternetTransfer t(session, req);
  std::string got;
  EXPECT_EQ(drain(t, got), Status::Complete);
  EXPECT_EQ(t.reply().status, 206);
  // The length of the part, not of the whole: 3000 - 1000 = 2000.
  EXPECT_EQ(t.reply().contentLength, 2000);
  EXPECT_EQ(t.reply().contentRange, "bytes 1000-2999/3000");
  EXPECT_EQ(got, r.body.substr(1000));

  CInternetRequest zero = req;
  // Zero is a real start and still sends a Range header, bytes=0-, whereas a request that leaves
  // rangeStart alone sends none.
  zero.rangeStart = 0;
  CInternetTransfer t0(session, zero);
  got.clear();
  EXPECT_EQ(drain(t0, got), Status::Complete);
  const auto seen = m_peer.requests("/part");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].header("Range"), "bytes=1000-");
  EXPECT_EQ(seen[1].header("Range"), "bytes=0-");
}

TEST_F(InternetTest, StalledSteppedTransferNeverHoldsUpItsThread) {
  peer::HttpReply stall;
  stall.body = patterned(100000);
  stall.stallAfter = 100;
  m_peer.script("/stall", stall);
  peer::HttpReply quick;
  quick.body = patterned(300000);
  quick.chunk = 10000;
  quick.paceMs = 2;
  m_peer.script("/quick", quick);

  CInternetSession session;
  CInternetRequest a;
  a.url = m_peer.url("/stall");
  CInternetRequest b;
  b.url = m_peer.url("/quick");
  // Both transfers share one session and are polled in turn on this thread, so a poll that blocked
  // on the silent peer would delay the other.
  CInternetTransfer stalled(session, a);
  CInternetTransfer other(session, b);

  std::string gotA, gotB;
  std::string piece(40960, '\0');
  Status sa = Status::Pending, sb = Status::Pending;
  bool stalledWhileOtherFinished = false;
  for (int i = 0; i < 20000 && (sa != Status::Failed && sa != Status::Complete); ++i) {
    sa = stalled.poll();
    if (sa == Status::BytesReady) gotA.append(piece.data(), stalled.read(&piece[0], piece.size()));
    if (sb != Status::Complete && sb != Status::Failed) {
      sb = other.poll();
      if (sb == Status::BytesReady) gotB.append(piece.data(), other.read(&piece[0], piece.size()));
      // sa was polled earlier in this same turn, so HeadersIn or BytesReady means the stalled
      // transfer had begun and not yet ended when the other completed.
      if (sb == Status::Complete) stalledWhileOtherFinished = (sa == Status::HeadersIn || sa == Status::BytesReady);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(stalledWhileOtherFinished);
  EXPECT_EQ(sb, Status::Complete);
  EXPECT_EQ(gotB, quick.body);
  // Then the low-speed time-out ends the stalled one.
  EXPECT_EQ(sa, Status::Failed);
  EXPECT_EQ(gotA, stall.body.substr(0, 100));
  EXPECT_NE(stalled.reply().error.find("too slow"), std::string::npos) << stalled.reply().error;
}

TEST_F(InternetTest, SteppedFailuresAndEarlyEnds) {
  CInternetSession session;
  CInternetRequest req;
  req.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/x";
  CInternetTransfer refused(session, req);
  std::string got;
  EXPECT_EQ(drain(refused, got), Status::Failed);

  peer::HttpReply early;
  early.body = patterned(8000);
  early.closeAfter = 3000;
  m_peer.script("/early", early);
  req.url = m_peer.url("/early");
  CInternetTransfer cut(session, req);
  got.clear();
  // drain() stops at Failed, so poll() has to announce the 3000 received bytes before it reports
  // the failure.
  EXPECT_EQ(drain(cut, got), Status::Failed);
  EXPECT_EQ(got, early.body.substr(0, 3000));  // what came is still handed out

  peer::HttpReply missing;
  missing.status = 404;
  missing.body = "gone";
  m_peer.script("/missing", missing);
  req.url = m_peer.url("/missing");
  CInternetTransfer notFound(session, req);
  got.clear();
  // An error status is still a whole exchange: Failed stands for a transfer that was refused or
  // broke off, and the caller must look at status to notice the 404.
  EXPECT_EQ(drain(notFound, got), Status::Complete);
  EXPECT_EQ(notFound.reply().status, 404);
  EXPECT_EQ(got, "gone");
}

}  // namespace
