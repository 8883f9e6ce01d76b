// A web request that ends without a whole response reaches the caller as a
// failure through RecvWebPage (null page, kWebPageFailed), never as a page; a
// whole chunked response reaches it decoded as soon as its last chunk is in.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <string>
#include <vector>

#include "gameserver/GameServerPeer.h"
#include "wire/RequestBase.h"
#include "wiretalk/request/Client.h"
#include "wiretalk/request/tests/SyncedResponse.h"
#include "wiretalk/transport/HttpSocket.h"
#include "wiretalk/transport/WallClock.h"

namespace {

// Plays a web server byte by byte and checks what the client makes of each response. The cases sit
// in two tables, one of responses that must be reported as a failure and one of chunked responses
// that must arrive decoded; each row becomes a test named after its description. The fixture
// starts the client on a clock the tests control and gives every test its own peer and recorder. A
// test requests a page, reads the request at the peer, sends the row's response and then waits for
// RecvWebPage.
std::atomic<int64_t> g_now{1700000000};
int64_t Now() { return g_now.load(); }

// After a close the client learns that no more will come. With the connection left open it has to
// reject the response from the bytes alone, and with silence only the time-out can end the
// request.
enum class Server { kSendsAndCloses, kSendsAndStaysOpen, kStaysSilent };

struct Failure {
  const char* name;
  Server server;
  std::string response;  // sent before closing or staying open
};

// Adds the blank line that ends the head, so each header in extra must bring its own line end.
std::string Head(const std::string& extra = "") { return "HTTP/1.1 200 OK\r\n" + extra + "\r\n"; }
std::string Chunked(const std::string& chunks) { return Head("Transfer-Encoding: chunked\r\n") + chunks; }

// Several rows would pass a careless parser. 10000000000000005 in hex is 2^64 + 5, which wraps to
// 5 in 64 bits and would fit "hello". Reading "5g" up to the first bad digit also gives 5, and
// skipping two bytes after the data without looking would accept "XY". The size 100001 is 1048577
// bytes of which 5 are sent, so the size line itself has to be refused. In "a" followed by 01234,
// ten bytes are announced and five arrive.
const Failure kFailures[] = {
    {"page longer than the block", Server::kSendsAndCloses, Head() + std::string(ac::DataBlock::kMaximum + 4096, 'p')},
    {"declared length cut short", Server::kSendsAndCloses, Head("Content-Length: 100\r\n") + std::string(10, 'p')},
    {"head cut short", Server::kSendsAndCloses, "HTTP/1.1 200 OK\r\nContent-"},
    {"nothing before the close", Server::kSendsAndCloses, ""},
    {"silent server", Server::kStaysSilent, ""},
    {"chunked cut inside a chunk", Server::kSendsAndCloses, Chunked("a\r\n01234")},
    {"chunked cut before the last chunk", Server::kSendsAndCloses, Chunked("5\r\nhello\r\n")},
    {"chunked cut in a size line", Server::kSendsAndCloses, Chunked("5\r\nhello\r\n1")},
    {"chunked cut before the trailers end", Server::kSendsAndCloses, Chunked("5\r\nhello\r\n0\r\nExpires: 0\r\n")},
    {"chunk size not hex", Server::kSendsAndStaysOpen, Chunked("5g\r\nhello\r\n0\r\n\r\n")},
    {"chunk size missing", Server::kSendsAndStaysOpen, Chunked(";x\r\nhello\r\n0\r\n\r\n")},
    {"chunk size beyond the block", Server::kSendsAndStaysOpen, Chunked("100001\r\nhello")},
    {"chunk size overflowing", Server::kSendsAndStaysOpen, Chunked("10000000000000005\r\nhello\r\n0\r\n\r\n")},
    {"chunk data without its line end", Server::kSendsAndStaysOpen, Chunked("5\r\nhelloXY0\r\n\r\n")},
    {"size line ended by a bare line feed", Server::kSendsAndStaysOpen, Chunked("5\nhello\r\n0\r\n\r\n")},
};

// GoogleTest finds this by the argument's type and prints the name in place of the struct's
// content, which can be a very long page.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

// Keeps the pages as delivered.
class PageResponse : public SyncedResponse {
 public:
  void RecvWebPage(const char* body, int len) override {
    {
      // Stored before the base class wakes the waiter, so Pages is up to date once WaitFor
      // returns. On failure body is null and len is a code, not a size, so neither may be used to
      // build a string.
      std::lock_guard<std::mutex> hold(pageLock_);
      pages_.emplace_back(body ? std::string(body, size_t(len)) : "(null)");
    }
    SyncedResponse::RecvWebPage(body, len);
  }
  std::vector<std::string> Pages() {
    std::lock_guard<std::mutex> hold(pageLock_);
    return pages_;
  }

 private:
  std::mutex pageLock_;
  std::vector<std::string> pages_;
};

class WebPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock variable outlives a test, and the silent case moves it, so every test puts it
    // back. It is installed before the client starts.
    g_now.store(1700000000);
    ac::SetWallClock(&Now);
    api.SetResponseHandle(&replies);
    ASSERT_EQ(api.StartClient(), 0);
  }
  void TearDown() override {
    api.StopClient();
    api.SetResponseHandle(nullptr);
    ac::SetWallClock(nullptr);
  }

  RequestBase& api = GetRequestInstance();
  PageResponse replies;
  peer::GameServerPeer server;
};

class WebPageFailure : public WebPageTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(WebPageFailure, ReachesTheCallerAsAFailure) {
  const Failure& f = GetParam();
  std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/page";
  ASSERT_EQ(api.GetWebPage(url.data(), nullptr, 0), 0);
  ASSERT_TRUE(server.Accept());
  std::string request;
  // The whole request is read before anything is answered, so each response meets a client that
  // has finished asking.
  ASSERT_TRUE(server.ReadUntil("\r\n\r\n", request));
  if (f.server != Server::kStaysSilent) {
    server.SendRaw(f.response.data(), f.response.size());  // may stop early once the client gives up
    if (f.server == Server::kSendsAndCloses) server.CloseClient();
  } else {
    // The request's time-out runs on the wall clock.
    for (int i = 0; i < 40 && replies.WaitFor("RecvWebPage(", 50).empty(); ++i) {
      // Up to 40 seconds pass in steps of one, with a wake after each so that the reactor sees the
      // new time. The loop stops at the first report.
      g_now += 1;
      ac::Client().app.reactor().Wake();
    }
  }
  EXPECT_EQ(replies.WaitFor("RecvWebPage(", 5000), "RecvWebPage(null, " + std::to_string(ac::kWebPageFailed) + ")");
  int pages = 0;
  // Counts all the calls, because WaitFor would be content with the first of several.
  for (const std::string& call : replies.Calls()) pages += call.rfind("RecvWebPage(", 0) == 0;
  EXPECT_EQ(pages, 1) << "one report per request";
}

template <typename Param>
std::string CaseName(const ::testing::TestParamInfo<Param>& info) {
  // GoogleTest accepts only letters, digits and underscores in a case name: "head cut short"
  // becomes head_cut_short. Names must stay distinct after this change. The cast is needed because
  // isalnum is undefined for negative char values.
  std::string name;
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, WebPageFailure, ::testing::ValuesIn(kFailures), CaseName<Failure>);

// A whole response with its declared length is still delivered as a page.
TEST_F(WebPageTest, WholeDeclaredPageIsDelivered) {
  std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/page";
  ASSERT_EQ(api.GetWebPage(url.data(), nullptr, 0), 0);
  ASSERT_TRUE(server.Accept());
  std::string request;
  ASSERT_TRUE(server.ReadUntil("\r\n\r\n", request));
  // The peer leaves the connection open, so it is the declared length that ends the page. The
  // reported size covers head and body: 17 + 19 + 2 + 5 = 43.
  const std::string page = Head("Content-Length: 5\r\n") + "hello";
  ASSERT_TRUE(server.SendRaw(page.data(), page.size()));
  EXPECT_EQ(replies.WaitFor("RecvWebPage(", 5000),
            "RecvWebPage(\"HTTP/1.1 200 OK\\x0d\\x0aContent-Length: 5\\x0d\\x0a\\x0d\\x0ahello\", " +
                std::to_string(page.size()) + ")");
}

struct ChunkedPage {
  const char* name;
  std::string head;  // after the status line
  std::string chunks;
  std::string body;  // decoded
};

// FA0 is 4000 in hex, and 75 such chunks make the 300000 bytes. The letter changes from chunk to
// chunk, so a chunk lost or joined in the wrong order shows.
ChunkedPage ManyChunks() {
  ChunkedPage p{"many chunks over many reads", "Transfer-Encoding: chunked\r\n", "", ""};
  for (int i = 0; p.body.size() < 300000; ++i) {
    const std::string piece(4000, char('a' + i % 26));
    p.body += piece;
    p.chunks += "FA0\r\n" + piece + "\r\n";
  }
  p.chunks += "0\r\n\r\n";
  return p;
}

// 00A and b are 10 and 11 bytes, and 0000 is as good a last chunk as 0. Where a Content-Length of
// 3 stands beside the chunked coding, the coding decides and all 6 bytes arrive. Bytes after the
// last chunk are not part of the page.
const ChunkedPage kPages[] = {
    {"one chunk", "Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n0\r\n\r\n", "hello"},
    {"empty body", "Transfer-Encoding: chunked\r\n", "0\r\n\r\n", ""},
    {"sizes in either case with leading zeros", "Transfer-Encoding: chunked\r\n",
     "00A\r\n0123456789\r\nb\r\nabcdefghijk\r\n0000\r\n\r\n", "0123456789abcdefghijk"},
    {"extensions and trailers", "Transfer-Encoding: chunked\r\n",
     "5;name=value ; q=\"a;b\"\r\nhello\r\n6 \t;x\r\n world\r\n0;end\r\nExpires: 0\r\nX-Check: 1\r\n\r\n",
     "hello world"},
    {"a length beside it and the coding in capitals", "Content-Length: 3\r\nTransfer-Encoding: Chunked\r\n",
     "3\r\nabc\r\n3\r\ndef\r\n0\r\n\r\n", "abcdef"},
    {"bytes after the last chunk", "Transfer-Encoding: chunked\r\n", "3\r\nabc\r\n0\r\n\r\nHTTP/1.1 200 OK\r\n", "abc"},
    ManyChunks(),
};

void PrintTo(const ChunkedPage& p, std::ostream* os) { *os << p.name; }

class ChunkedWebPage : public WebPageTest, public ::testing::WithParamInterface<ChunkedPage> {};

// The server keeps the connection open: the page is delivered once its last
// chunk is in, the head as it came and the body decoded.
TEST_P(ChunkedWebPage, DeliveredDecodedWhileTheServerKeepsTheConnection) {
  const ChunkedPage& p = GetParam();
  std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/page";
  ASSERT_EQ(api.GetWebPage(url.data(), nullptr, 0), 0);
  ASSERT_TRUE(server.Accept());
  std::string request;
  ASSERT_TRUE(server.ReadUntil("\r\n\r\n", request));
  const std::string head = "HTTP/1.1 200 OK\r\n" + p.head + "\r\n";
  const std::string response = head + p.chunks;
  ASSERT_TRUE(server.SendRaw(response.data(), response.size()));
  ASSERT_FALSE(replies.WaitFor("RecvWebPage(", 5000).empty());
  const std::vector<std::string> got = replies.Pages();
  ASSERT_EQ(got.size(), 1u);
  // On a mismatch only the first 200 characters are printed, since a page can exceed 300000.
  EXPECT_TRUE(got[0] == head + p.body) << got[0].substr(0, 200);
  // The peer does not close, so this shows that the client ends the connection itself after the
  // last chunk.
  EXPECT_TRUE(server.WaitClientClosed());
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkedWebPage, ::testing::ValuesIn(kPages), CaseName<ChunkedPage>);

}  // namespace
