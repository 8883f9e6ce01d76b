// Connections against the loopback game server, the reactor driven turn by
// turn on the test thread.
#include "wiretalk/transport/NetApp.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FakeClock.h"
#include "gameserver/GameServerPeer.h"
#include "wiretalk/testing/RecordingResponse.h"

namespace {

using peer::Bytes;

// Copies each frame and returns 0, so the connection goes on to the next one and tests can compare
// the copies with what the server sent.
struct FrameLog : ac::DataDecoder {
  int Decode(ac::ClientSocketBase&, const uint8_t* frame, uint32_t length) override {
    frames.emplace_back(frame, frame + length);
    return 0;
  }
  std::vector<Bytes> frames;
};

class Connection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.listening());
    app.SetResponseHandle(&replies);
    app.setDecoders(&authLog, &lobbyLog, &roomLog, &channelLog);
  }

  // Turns the loop until done() holds; bounded.
  bool TurnUntil(const std::function<bool()>& done, int turns = 200) {
    // done() is checked before each turn and once more after the last one. 200 turns of at most 20
    // ms bound the loop's waiting at about 4 seconds.
    for (int i = 0; i < turns; ++i) {
      if (done()) return true;
      app.reactor().RunOnce(20);
    }
    return done();
  }

  bool Has(const std::string& call) const {
    const auto& c = replies.calls();
    return std::find(c.begin(), c.end(), call) != c.end();
  }

  // Connect returns before the connection is reported, so the server can accept on this same
  // thread and the loop is turned afterwards. An ASSERT that fails here ends only this helper, not
  // the calling test.
  void ConnectLobby() {
    ASSERT_EQ(app.lobby().Connect("127.0.0.1", server.port(), 5), 0);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(TurnUntil([&] { return app.lobby().connected(); }));
  }

  peer::GameServerPeer server;
  ac::NetApp app;
  ac::testing::RecordingResponse replies;
  FrameLog authLog, lobbyLog, roomLog, channelLog;
};

TEST_F(Connection, ConnectReportsConnectedAfterItsLogLines) {
  ConnectLobby();
  const std::string port = std::to_string(server.port());
  const std::vector<std::string> want = {
      "OnLog(\"start conn lobby tunnel!\")",
      "OnLog(\"ip:127.0.0.1 port:" + port + " time out:5!\")",
      "OnLog(\"conn lobby tunnel ok!\")",
      "OnLobbyConnected()",
  };
  EXPECT_EQ(replies.calls(), want);
  EXPECT_TRUE(app.reactor().IsReading(app.lobby().fd()));
  // Timer 1 is the lobby's connect timer; the refused connect test looks for the auth one under 0.
  EXPECT_FALSE(app.reactor().HasTimer(1)) << "connect timer left running";
  // A second Connect while connected does nothing.
  EXPECT_EQ(app.lobby().Connect("127.0.0.1", server.port(), 5), 0);
  EXPECT_EQ(replies.calls().size(), want.size());
}

TEST_F(Connection, CloseReasons) {
  struct Case {
    const char* what;
    Bytes send;
    bool peerCloses;
    int reason;
  };
  // Reason 1 goes with the peer's end of stream, 4 with a length field below the 3 bytes a frame
  // needs at least.
  const Case cases[] = {
      {"peer closes", {}, true, 1},
      {"length field 0", {0, 0, 1, 2, 3}, false, 4},
      {"length field 2", {0, 2, 1, 2, 3}, false, 4},
  };
  for (const Case& c : cases) {
    // Both length cases expect the same text, so a report left from the pass before would satisfy
    // the next one at once.
    replies.clear();
    ConnectLobby();
    if (!c.send.empty()) {
      ASSERT_TRUE(server.SendRaw(c.send));
    }
    if (c.peerCloses) server.CloseClient();
    const std::string want = "OnLobbyClosed(" + std::to_string(c.reason) + ")";
    EXPECT_TRUE(TurnUntil([&] { return Has(want); })) << c.what;
    EXPECT_FALSE(app.lobby().connected());
    EXPECT_EQ(app.lobby().fd(), -1);
    server.CloseClient();
  }
}

TEST_F(Connection, FramesAreCutFromTheByteStream) {
  ConnectLobby();
  const Bytes a = peer::PlainTyped(1, 10, {1, 2, 3});
  const Bytes b = peer::PlainTyped(2, 11, Bytes(300, 7));
  const Bytes c = peer::PlainTyped(3, 12, {});
  Bytes first = a;
  first.insert(first.end(), b.begin(), b.end());
  first.insert(first.end(), c.begin(), c.begin() + 3);  // 3 bytes of the next frame
  ASSERT_TRUE(server.SendRaw(first));
  ASSERT_TRUE(TurnUntil([&] { return lobbyLog.frames.size() >= 2; }));
  EXPECT_EQ(lobbyLog.frames[0], a);
  EXPECT_EQ(lobbyLog.frames[1], b);
  // One more turn gives a wrongly cut third frame the chance to appear; the 3 bytes of c, its
  // length field among them, have to wait in the receive block.
  app.reactor().RunOnce(50);
  EXPECT_EQ(lobbyLog.frames.size(), 2u);
  EXPECT_EQ(app.lobby().receiveBlock().length(), 3u);
  ASSERT_TRUE(server.SendRaw(c.data() + 3, c.size() - 3));
  ASSERT_TRUE(TurnUntil([&] { return lobbyLog.frames.size() == 3; }));
  EXPECT_EQ(lobbyLog.frames[2], c);
  EXPECT_EQ(app.lobby().receiveBlock().length(), 0u);
}

TEST_F(Connection, RefusedConnectIsAFailureNeverConnected) {
  uint16_t port;
  {
    // This server takes a free port and gives it up at the end of the block, so the port number is
    // real but refuses.
    peer::GameServerPeer closedPeer;
    port = closedPeer.port();
  }  // nothing listens there now
  const int rc = app.auth().Connect("127.0.0.1", port, 5);
  // The refusal can come back from Connect itself or only once the loop sees it. Both ways must
  // log the error and leave no descriptor; the timeout report is expected just in the second.
  if (rc == 0) TurnUntil([&] { return !app.auth().connecting(); });
  EXPECT_FALSE(app.auth().connected());
  EXPECT_FALSE(Has("OnAuthConnected()"));
  EXPECT_TRUE(Has("OnLog(\"conn error!\")"));
  if (rc == 0) {
    EXPECT_TRUE(Has("OnAuthConnectTimeout()"));
  }
  EXPECT_EQ(app.auth().fd(), -1) << "failed attempt left open";
  EXPECT_FALSE(app.reactor().HasTimer(0));
}

TEST_F(Connection, ConnectTimeoutReportsAndClosesTheStaleAttempt) {
  testclock::Scope clock(2000);
  ASSERT_EQ(app.lobby().Connect("127.0.0.1", server.port(), 5), 0);
  // Kept because fd() turns to -1 when the attempt is dropped, while the reactor's write set must
  // still be checked for this number.
  const int staleFd = app.lobby().fd();
  ASSERT_GE(staleFd, 0);
  EXPECT_TRUE(app.reactor().IsWriting(staleFd));
  // The timer was set at 2000 for 5 seconds: at 2005 exactly 5 have passed and it stays quiet, at
  // 2006 it fires. Each step is a new second because due timers are checked at most once per
  // second.
  testclock::Now() = 2005;
  app.reactor().RunDueTimers();
  EXPECT_TRUE(app.lobby().connecting()) << "fired at its interval, not after it";
  testclock::Now() = 2006;
  app.reactor().RunDueTimers();
  const auto& c = replies.calls();
  ASSERT_GE(c.size(), 2u);
  EXPECT_EQ(c[c.size() - 2], "OnLog(\"conn lobby tunnel is time out!\")");
  EXPECT_EQ(c.back(), "OnLobbyConnectTimeout()");
  EXPECT_FALSE(app.lobby().connecting());
  EXPECT_EQ(app.lobby().fd(), -1);
  EXPECT_FALSE(app.reactor().IsWriting(staleFd));
  // A late completion of the stale attempt is never reported.
  app.reactor().RunOnce(50);
  EXPECT_FALSE(Has("OnLobbyConnected()"));
  // A new attempt starts clean and connects.
  ASSERT_TRUE(server.Accept());  // the stale connection
  // The stale connection stood first in the listen queue. It had to be taken and closed so that
  // the next Accept returns the new attempt.
  server.CloseClient();
  ASSERT_EQ(app.lobby().Connect("127.0.0.1", server.port(), 5), 0);
  ASSERT_TRUE(server.Accept());
  EXPECT_TRUE(TurnUntil([&] { return app.lobby().connected(); }));
  EXPECT_TRUE(Has("OnLobbyConnected()"));
}

TEST_F(Connection, DisconnectOfAConnectionNeverOpenedStillReportsClosed) {
  app.room().HandleClose();
  EXPECT_TRUE(Has("OnRoomClosed(0)"));
}

TEST_F(Connection, FullSocketBufferDoesNotCloseTheTunnel) {
  ConnectLobby();
  int small = 4096;
  setsockopt(app.lobby().fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const Bytes chunk(64 * 1024, 0x33);
  // 14 chunks of 65536 bytes are 917504, below the 1 MiB limit even if none has left yet.
  for (int i = 0; i < 14; ++i) ASSERT_EQ(app.lobby().Send(chunk.data(), chunk.size()), 0);
  const size_t total = 14 * chunk.size();
  // The peer does not read yet: sends run into a full buffer.
  for (int i = 0; i < 20; ++i) app.reactor().RunOnce(5);
  EXPECT_TRUE(app.lobby().connected());
  EXPECT_GT(app.lobby().sendBlock().length(), 0u);
  EXPECT_TRUE(app.reactor().IsWriting(app.lobby().fd()));
  EXPECT_FALSE(Has("OnLobbyClosed(0)"));
  // Past 1 MiB buffered, Send refuses.
  EXPECT_EQ(app.lobby().Send(Bytes(0x100000).data(), 0x100000), -1);
  // Now the peer reads everything.
  size_t got = 0;
  // Reading happens inside the condition, without blocking, so this one thread alternates between
  // draining the peer's end and letting the reactor send more. The small buffer needs many rounds,
  // hence 2000 turns.
  TurnUntil(
      [&] {
        uint8_t buf[65536];
        ssize_t n;
        while ((n = ::recv(server.clientFdForTest(), buf, sizeof buf, MSG_DONTWAIT)) > 0) got += size_t(n);
        return got >= total;
      },
      2000);
  EXPECT_EQ(got, total);
  EXPECT_TRUE(app.lobby().connected());
  EXPECT_EQ(app.lobby().sendBlock().length(), 0u);
}

TEST_F(Connection, TunnelFramesLeaveEncipheredOrCompressedBySize) {
  ConnectLobby();
  const ac::CipherKey key = ac::KeyFromText("lobby-session");
  app.lobby().SetSessionKey(key);
  struct Case {
    uint32_t length;
    uint8_t type;
  };
  // 255 and 256 sit on either side of the switch: the last enciphered length and the first
  // compressed one.
  const Case cases[] = {
      {9, ac::kSessionCipher}, {255, ac::kSessionCipher}, {256, ac::kCompressed}, {4000, ac::kCompressed}};
  for (const Case& c : cases) {
    std::vector<uint8_t> buf(c.length);
    ac::BinaryWriteStream w(buf.data(), int32_t(c.length));
    ASSERT_TRUE(ac::BeginTypedFrame(w, ac::kLobbyTag, 77, 5));
    while (w.Length() < c.length) w.WriteU8(uint8_t(w.Length()));
    w.Finish();
    ASSERT_TRUE(app.lobby().SendFrame(w));
    Bytes wire;
    ASSERT_TRUE(TurnUntil([&] { return server.ReadFrame(wire, 10); })) << c.length;
    EXPECT_EQ(wire[2], c.type) << c.length;
    Bytes plain;
    ASSERT_TRUE(peer::OpenClientFrame(wire, &key, plain));
    ASSERT_EQ(plain.size(), c.length);
    // Bytes 0 to 2, the length field and type byte, belong to the wire form, so the comparison
    // starts at 3.
    EXPECT_EQ(0, std::memcmp(plain.data() + 3, buf.data() + 3, c.length - 3));
  }
  // Without a connection nothing leaves.
  app.lobby().HandleClose();
  uint8_t small[16];
  ac::BinaryWriteStream w(small, sizeof small);
  ac::BeginTypedFrame(w, ac::kLobbyTag, 4, 0);
  w.Finish();
  EXPECT_FALSE(app.lobby().SendFrame(w));
  EXPECT_FALSE(app.lobby().hasSessionKey()) << "closing forgets the key";
}

TEST_F(Connection, WebRequestWithoutAnswerTimesOut) {
  testclock::Scope clock(3000);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/slow";
  ASSERT_TRUE(app.http().Request(url.c_str(), nullptr, 0));
  ASSERT_TRUE(server.Accept());
  Bytes none;
  // Read as a frame, the G and E of the request are a length field of 18245 (0x4745), far more
  // than arrives, so no frame completes.
  EXPECT_FALSE(server.ReadFrame(none, 10));  // the GET arrives; never answered
  for (int i = 0; i < 20; ++i) app.reactor().RunOnce(5);
  EXPECT_TRUE(app.http().busy());
  testclock::Now() = 3000 + ac::CHttpSocket::kDefaultTimeoutSeconds + 1;
  app.reactor().RunDueTimers();
  EXPECT_FALSE(app.http().busy());
  EXPECT_TRUE(Has("OnLog(\"http request is time out!\")"));
  EXPECT_TRUE(server.WaitClientClosed());
  // The caller hears the failure through the page report, never a page.
  int pages = 0;
  for (const std::string& c : replies.calls())
    if (c.rfind("RecvWebPage(", 0) == 0) {
      ++pages;
      EXPECT_EQ(c, "RecvWebPage(null, -1)");
    }
  // Exactly one report: the loop above allows only the null page, and this count rules out silence
  // and repeats.
  EXPECT_EQ(pages, 1);
}

TEST_F(Connection, WebResponseWithoutLengthEndsAtClose) {
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  ASSERT_TRUE(app.http().Request(url.c_str(), nullptr, 0));
  ASSERT_TRUE(server.Accept());
  for (int i = 0; i < 10; ++i) app.reactor().RunOnce(5);
  char request[512];
  // The request has to be read before the server closes: closing a TCP socket with unread data can
  // reset the connection and lose the response still on its way.
  ASSERT_GT(::recv(server.clientFdForTest(), request, sizeof request, 0), 0);
  const std::string head = "HTTP/1.0 200 OK\r\n\r\n";
  const std::string body(40000, 'w');
  ASSERT_TRUE(server.SendRaw(head.data(), head.size()));
  ASSERT_TRUE(server.SendRaw(body.data(), body.size()));
  server.CloseClient();
  EXPECT_TRUE(TurnUntil([&] { return !app.http().busy(); }));
  ASSERT_FALSE(replies.calls().empty());
  const std::string& last = replies.calls().back();
  EXPECT_EQ(last.rfind("RecvWebPage(", 0), 0u);
  // 40019 is the 19 bytes of the head plus 40000 of body, so the page report includes the head.
  EXPECT_NE(last.find(", 40019)"), std::string::npos);
}

TEST(RequestQueue, AdmitsThousandAndOneAndRefusesTheNext) {
  ac::NetApp app;
  // The app is never started, so nothing drains the queue while it fills.
  for (int i = 0; i < 1001; ++i) ASSERT_EQ(app.PushRequest(7, std::make_unique<ac::RequestBlock>(), i), 0) << i;
  EXPECT_EQ(app.QueuedCount(), 1001u);
  EXPECT_EQ(app.PushRequest(7, std::make_unique<ac::RequestBlock>(), 0), -1);
  EXPECT_EQ(app.QueuedCount(), 1001u);
  int32_t type, extra;
  std::unique_ptr<ac::RequestBlock> block;
  ASSERT_EQ(app.PopRequest(type, block, extra), 0);
  EXPECT_EQ(extra, 0) << "oldest first";
  EXPECT_EQ(app.PushRequest(7, std::make_unique<ac::RequestBlock>(), 0), 0);
}

TEST(RequestQueue, QueuedRequestWakesTheNetworkThread) {
  ac::NetApp app;
  // Atomic because the encoder runs on the network thread while this thread polls the count.
  std::atomic<int> encoded{0};
  std::atomic<bool> onThread{true};
  app.setEncoder([&](ac::NetApp& a, int32_t type, ac::RequestBlock*, int32_t extra) {
    if (!a.onNetworkThread()) onThread = false;
    // Counts a request only when its number equals the count so far. With 1 before 0, the 1 would
    // be skipped and the total would stay at 1.
    if (type == 5 && extra == encoded.load()) ++encoded;
  });
  ASSERT_EQ(app.Start(), 0);
  // Two requests before the loop turns: the first wake-up encodes both, in order.
  ASSERT_EQ(app.QueueRequest(5, std::make_unique<ac::RequestBlock>(), 0), 0);
  ASSERT_EQ(app.QueueRequest(5, std::make_unique<ac::RequestBlock>(), 1), 0);
  // The idle loop otherwise sleeps until its 3-second sweep; a bounded wait
  // well under that shows the wake-up came from the queue.
  for (int i = 0; i < 200 && encoded.load() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(encoded.load(), 2);
  EXPECT_TRUE(onThread.load());
  EXPECT_EQ(app.Stop(), 0);
  EXPECT_FALSE(app.running());
}

}  // namespace
