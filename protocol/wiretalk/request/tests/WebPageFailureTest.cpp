// A web request that ends without a whole response reaches the caller as a
// failure through RecvWebPage (null page, kWebPageFailed), never as a page.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <string>

#include "RequestBase.h"
#include "gameserver/GameServerPeer.h"
#include "wiretalk/request/Client.h"
#include "wiretalk/request/tests/SyncedResponse.h"
#include "wiretalk/transport/HttpSocket.h"
#include "wiretalk/transport/WallClock.h"

namespace {

std::atomic<int64_t> g_now{1700000000};
int64_t Now() { return g_now.load(); }

enum class Server { kSendsAndCloses, kStaysSilent };

struct Failure {
  const char* name;
  Server server;
  std::string response;  // sent before closing
};

std::string Head(const std::string& extra = "") { return "HTTP/1.1 200 OK\r\n" + extra + "\r\n"; }

const Failure kFailures[] = {
    {"page longer than the block", Server::kSendsAndCloses, Head() + std::string(ac::DataBlock::kMaximum + 4096, 'p')},
    {"declared length cut short", Server::kSendsAndCloses, Head("Content-Length: 100\r\n") + std::string(10, 'p')},
    {"head cut short", Server::kSendsAndCloses, "HTTP/1.1 200 OK\r\nContent-"},
    {"nothing before the close", Server::kSendsAndCloses, ""},
    {"silent server", Server::kStaysSilent, ""},
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class WebPageFailure : public ::testing::TestWithParam<Failure> {
 protected:
  void SetUp() override {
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
  SyncedResponse replies;
  peer::GameServerPeer server;
};

TEST_P(WebPageFailure, ReachesTheCallerAsAFailure) {
  const Failure& f = GetParam();
  std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/page";
  ASSERT_EQ(api.GetWebPage(url.data(), nullptr, 0), 0);
  ASSERT_TRUE(server.Accept());
  std::string request;
  ASSERT_TRUE(server.ReadUntil("\r\n\r\n", request));
  if (f.server == Server::kSendsAndCloses) {
    server.SendRaw(f.response.data(), f.response.size());  // may stop early once the client gives up
    server.CloseClient();
  } else {
    // The request's time-out runs on the wall clock.
    for (int i = 0; i < 40 && replies.WaitFor("RecvWebPage(", 50).empty(); ++i) {
      g_now += 1;
      ac::Client().app.reactor().Wake();
    }
  }
  EXPECT_EQ(replies.WaitFor("RecvWebPage(", 5000), "RecvWebPage(null, " + std::to_string(ac::kWebPageFailed) + ")");
  int pages = 0;
  for (const std::string& call : replies.Calls()) pages += call.rfind("RecvWebPage(", 0) == 0;
  EXPECT_EQ(pages, 1) << "one report per request";
}

INSTANTIATE_TEST_SUITE_P(Cases, WebPageFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<Failure>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// A whole response with its declared length is still delivered as a page.
TEST_F(WebPageFailure, WholeDeclaredPageIsDelivered) {
  std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/page";
  ASSERT_EQ(api.GetWebPage(url.data(), nullptr, 0), 0);
  ASSERT_TRUE(server.Accept());
  std::string request;
  ASSERT_TRUE(server.ReadUntil("\r\n\r\n", request));
  const std::string page = Head("Content-Length: 5\r\n") + "hello";
  ASSERT_TRUE(server.SendRaw(page.data(), page.size()));
  EXPECT_EQ(replies.WaitFor("RecvWebPage(", 5000),
            "RecvWebPage(\"HTTP/1.1 200 OK\\x0d\\x0aContent-Length: 5\\x0d\\x0a\\x0d\\x0ahello\", " +
                std::to_string(page.size()) + ")");
}

}  // namespace
