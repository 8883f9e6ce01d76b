// The request interface against scripted loopback servers. Each test runs in
// a process of its own, so each starts the client once.
#include "wire/RequestBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "SyncedResponse.h"
#include "gameserver/GameServerPeer.h"
#include "http/HttpPeer.h"
#include "wiretalk/request/Blocks.h"
#include "wiretalk/request/Client.h"
#include "wiretalk/transport/WallClock.h"

namespace {

using peer::Bytes;

// Drives the real client through its public interface against peers on the loopback address and
// checks both the bytes it sends and the replies it reports. A typical test opens a tunnel, makes
// a request, reads the frame at the peer, takes the sequence number out of it and answers with
// that number, then waits for the recorded reply call. Reports arrive on the client's network
// thread, so tests wait for a call by its prefix instead of looking once. The client is a single
// instance per process, and its start, handler and clock are shared state that each test sets up
// and takes down. This password is longer than the 32 characters the login sends, so the cut
// shows.
const char kPassword[] = "pw-Secret-0123456789-0123456789-abcdefgh";  // 40 characters
// 17 characters, the number GetTokenlen and RecvIdAuth are expected to give.
const char kToken[] = "TOKEN-7d1f-secret";

// Atomic because the client may read the clock on its network thread while the test moves it. Time
// stands still unless a test adds to it.
std::atomic<int64_t> g_now{1800000000};
int64_t FakeNow() { return g_now.load(); }

// Installs the recorder before the client starts, so that no report is missed.
class RequestFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    api.SetResponseHandle(&replies);
    ASSERT_EQ(api.StartClient(), 0);
  }
  // The client stops before its handler is withdrawn, and both happen before replies is destroyed
  // with the fixture; otherwise a late report could reach a dead object.
  void TearDown() override {
    api.StopClient();
    api.SetResponseHandle(nullptr);
    ac::SetWallClock(nullptr);
  }

  // Connects a tunnel to its peer and waits for the connected report.
  void Open(peer::GameServerPeer& server, int (RequestBase::*connect)(const char*, short, int),
            const std::string& report) {
    // The cast keeps the 16 bits of the port: 40000 is passed as -25536. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    ASSERT_EQ((api.*connect)("127.0.0.1", short(server.port()), 5), 0);
    ASSERT_TRUE(server.Accept());
    // A return of 0 from connect is not yet a connection. Requests that need the tunnel wait for
    // this report.
    ASSERT_FALSE(replies.WaitFor(report).empty()) << report;
  }

  // The plain frame of a request the peer received.
  Bytes Receive(peer::GameServerPeer& server, const ac::CipherKey* key = nullptr) {
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    Bytes frame, plain;
    EXPECT_TRUE(server.ReadFrame(frame));
    EXPECT_TRUE(peer::OpenClientFrame(frame, key, plain));
    return plain;
  }

  void ExpectNoSecretsLogged(const std::vector<std::string>& secrets) {
    for (const std::string& call : replies.Calls()) {
      // Only log lines are searched. The recorded RecvIdAuth call rightly contains the token and
      // would fail the check.
      if (call.rfind("OnLog(", 0) != 0) continue;
      for (const std::string& s : secrets) EXPECT_EQ(call.find(s), std::string::npos) << call;
    }
  }

  RequestBase& api = GetRequestInstance();
  SyncedResponse replies;
};

// Reads a big-endian 32-bit number: the bytes 0, 0, 1, 2 give 258. The position depends on the
// frame: 6 on the authentication tunnel, 4 in typed frames and 5 in frames under the session key.
// The casts come before the shifts because a byte promotes to int, which a top byte of 0x80 or
// more would overflow.
uint32_t Seq(const Bytes& f, size_t at) {
  return (uint32_t(f[at]) << 24) | (uint32_t(f[at + 1]) << 16) | (uint32_t(f[at + 2]) << 8) | f[at + 3];
}

// Runs with no tunnel open. SetUp has already started the client, which is why another start is
// refused.
TEST_F(RequestFlow, GatesRefuseBeforeLogin) {
  EXPECT_EQ(api.StartClient(), -1) << "the client runs once";
  EXPECT_EQ(api.GetTokenlen(), 0u);
  EXPECT_EQ(api.GetNewestToken(), -1);
  EXPECT_EQ(api.GetChannellist(1), -1);
  EXPECT_EQ(api.GetLobbyOnlineNum(), -1);
  EXPECT_EQ(api.LobbyKeepAlive(), -1);
  EXPECT_EQ(api.ConnectRoom("127.0.0.1", 1, 5, 5), -1);
  EXPECT_EQ(api.LoginLobby(1), 0) << "admitted, lost at send time while not connected";
  EXPECT_EQ(api.ConfirmToken(), 0);
}

// One login followed through: the frame sent, the accepted reply, a refused reply, the token
// request and a token reply that matches nothing.
TEST_F(RequestFlow, IdPassAuthStoresTokenAndReports) {
  peer::GameServerPeer server;
  Open(server, &RequestBase::ConnectAuth, "OnAuthConnected()");
  ASSERT_EQ(api.IdPassAuth("user-with-25-characters!!", kPassword), 0);
  Bytes f = Receive(server);
  // uint16 len, uint16 0, uint16 2, uint32 seq, text id (20), text password (32).
  ASSERT_EQ(f.size(), 10u + 2 + 20 + 2 + 32);
  EXPECT_EQ(f[3], 0);
  EXPECT_EQ(f[5], 2);
  // The head takes 10 bytes and each text has a 2-byte length before it, so the id starts at 12
  // and the password at 12 + 20 + 2 = 34. Both are cut to their limit, the id from 25 characters
  // to 20.
  EXPECT_EQ(std::string(f.begin() + 12, f.begin() + 32), "user-with-25-charact");
  EXPECT_EQ(std::string(f.begin() + 34, f.end()), std::string(kPassword, 32));
  const uint32_t seq = Seq(f, 6);
  EXPECT_GE(seq, 2u);

  Bytes fields;
  // A reply starts with a flag. 0 is reported as (0, 1000) and the token follows it; the -2 sent
  // further down is reported as (-1, 1001) with no token.
  peer::PutU32(fields, 0);
  peer::PutText(fields, kToken);
  ASSERT_TRUE(server.SendRaw(peer::PlainAuth(2, seq, fields)));
  EXPECT_EQ(replies.WaitFor("RecvIdAuth("), "RecvIdAuth(0, 1000, \"" + std::string(kToken) + "\", 17)");
  EXPECT_EQ(api.GetTokenlen(), 17u);
  EXPECT_EQ(std::string(api.GetToken()), kToken);
  // Admitted now that a token is stored; without one it returns -1. The peer reads this request's
  // frame only further down.
  EXPECT_EQ(api.GetNewestToken(), 0);

  // A refused login leaves the token as it was.
  Bytes refused;
  peer::PutU32(refused, uint32_t(-2));
  // No login was sent with seq + 1, yet the refusal is reported. A token reply of type 8 is
  // stricter, as the end of this test shows.
  ASSERT_TRUE(server.SendRaw(peer::PlainAuth(2, seq + 1, refused)));
  EXPECT_FALSE(replies.WaitFor("RecvIdAuth(-1, 1001, null, 0)").empty());
  EXPECT_EQ(std::string(api.GetToken()), kToken);
  // The token request carries it.
  Bytes t = Receive(server);
  EXPECT_EQ(t[5], 8);
  EXPECT_EQ(std::string(t.begin() + 12, t.end()), kToken);
  // A token reply whose request is unknown closes the authentication tunnel.
  Bytes late;
  peer::PutU32(late, 0);
  peer::PutText(late, "other");
  ASSERT_TRUE(server.SendRaw(peer::PlainAuth(8, 999999, late)));
  // WaitFor matches the prefix but returns the whole call, so the reason 4 is compared as well.
  // The same reason is expected when a frame under the wrong key closes a tunnel.
  EXPECT_EQ(replies.WaitFor("OnAuthClosed("), "OnAuthClosed(4)");
  EXPECT_EQ(std::string(api.GetToken()), kToken);
  // The 32-character form is listed separately because a log of the password as sent would not
  // contain the full one.
  ExpectNoSecretsLogged({kPassword, std::string(kPassword, 32), kToken});
}

// The plug-in's unload releases the client: what a load held is gone and the
// client may run again, as after a fresh load of the library.
TEST_F(RequestFlow, AReleasedClientStartsEmpty) {
  {
    // The inner scope destroys the first peer before the client runs again; the client is stopped
    // while that peer still exists.
    peer::GameServerPeer server;
    Open(server, &RequestBase::ConnectAuth, "OnAuthConnected()");
    ASSERT_EQ(api.IdPassAuth("singer", kPassword), 0);
    const uint32_t seq = Seq(Receive(server), 6);
    Bytes fields;
    peer::PutU32(fields, 0);
    peer::PutText(fields, kToken);
    ASSERT_TRUE(server.SendRaw(peer::PlainAuth(2, seq, fields)));
    ASSERT_FALSE(replies.WaitFor("RecvIdAuth(").empty());
    ASSERT_EQ(api.GetTokenlen(), 17u);
    api.StopClient();
  }
  // Stopping alone does not allow a second start, nor does it drop the token. Both need
  // ReleaseClient.
  EXPECT_EQ(api.StartClient(), -1) << "the client runs once per load";
  EXPECT_EQ(api.GetTokenlen(), 17u) << "kept while the library is loaded";
  EXPECT_TRUE(ac::ReleaseClient());
  EXPECT_EQ(api.GetTokenlen(), 0u);
  EXPECT_EQ(api.GetNewestToken(), -1);
  EXPECT_EQ(ac::Client().app.responder(), nullptr) << "no handler";
  EXPECT_FALSE(api.IsConnectLobby());
  // The release dropped the handler too, so it must be set again before the new start for the
  // connected report to be recorded.
  api.SetResponseHandle(&replies);
  EXPECT_EQ(api.StartClient(), 0);
  peer::GameServerPeer again;
  Open(again, &RequestBase::ConnectAuth, "OnAuthConnected()");
}

// Needs no client. Of 25 characters 19 are kept, with the terminator after them, and a null source
// empties the field instead of leaving the earlier text.
TEST(RequestBlocks, HostTextKeepsNineteenCharacters) {
  ac::ConnectBlock block;
  ac::CopyField(block.host, "1234567890123456789012345");
  EXPECT_EQ(std::string(block.host), "1234567890123456789");
  ac::CopyField(block.host, nullptr);
  EXPECT_EQ(block.host[0], 0);
}

TEST_F(RequestFlow, ChannelListIsDecipheredWithTheFixedKey) {
  peer::GameServerPeer server;
  // The same call succeeds two lines below, once the tunnel is connected. No login is needed for
  // it.
  EXPECT_EQ(api.GetChannellist(3), -1);
  Open(server, &RequestBase::ConnectChannellist, "OnChannellistConnected()");
  ASSERT_EQ(api.GetChannellist(3), 0);
  Bytes f = Receive(server);
  ASSERT_EQ(f.size(), 2u + 2 + 4 + 2 + 4);  // empty token, then the value
  EXPECT_EQ(f[3], 37);
  EXPECT_EQ(Seq(f, f.size() - 4), 3u);

  Bytes fields;
  // Flag 0, one entry, then the entry's fields in the order in which the expected text prints
  // them.
  peer::PutU32(fields, 0);
  peer::PutU16(fields, 1);
  peer::PutU32(fields, 11);
  peer::PutText(fields, "South");
  peer::PutU32(fields, 12);
  peer::PutText(fields, "Lobby A");
  peer::PutText(fields, "10.1.2.3");
  peer::PutU16(fields, 7001);
  peer::PutText(fields, "10.1.2.4");
  Bytes sealed = peer::SealFixed(peer::PlainTyped(37, Seq(f, 4), fields), ac::LobbyFixedKey());
  sealed[2] = 'T';  // the type byte does not matter on this tunnel
  ASSERT_TRUE(server.SendRaw(sealed));
  EXPECT_EQ(replies.WaitFor("RecvChannellist("),
            "RecvChannellist(0, 2000, {count=1 [11 \"South\" 12 \"Lobby A\" \"10.1.2.3\":7001 \"10.1.2.4\"]}, 0)");

  // Online counts: a request-bound reply.
  ASSERT_EQ(api.GetLobbyOnlineNum(), 0);
  Bytes online = Receive(server);
  // The type is a big-endian 16-bit number. 1001 is 3 * 256 + 233, so both bytes have to be read,
  // while for 37 the low byte is enough.
  EXPECT_EQ((online[2] << 8) | online[3], 1001);
  Bytes counts;
  // This reply has no flag in front: it begins with the count, and two pairs of numbers follow.
  peer::PutU16(counts, 2);
  for (uint32_t v : {12u, 340u, 13u, 5u}) peer::PutU32(counts, v);
  ASSERT_TRUE(server.SendRaw(peer::SealFixed(peer::PlainTyped(1001, Seq(online, 4), counts), ac::LobbyFixedKey())));
  EXPECT_EQ(replies.WaitFor("RecvLobbyOnlineNum("), "RecvLobbyOnlineNum(0, 2000, {count=2 [12 340] [13 5]})");

  // Flag 5 reports nothing; a frame enciphered with another key closes the tunnel.
  Bytes odd;
  peer::PutU32(odd, 5);
  ASSERT_TRUE(server.SendRaw(peer::SealFixed(peer::PlainTyped(37, 9, odd), ac::LobbyFixedKey())));
  ASSERT_TRUE(server.SendRaw(peer::SealFixed(peer::PlainTyped(37, 9, odd), ac::RoomFixedKey())));
  EXPECT_EQ(replies.WaitFor("OnChannellistClosed("), "OnChannellistClosed(4)");
  // The peer sent the flag 5 frame ahead of the one that closed the tunnel, on the same
  // connection. Once the close is reported the earlier frame has been handled, so a count of 1
  // shows that it reported nothing.
  int lists = 0;
  for (const std::string& c : replies.Calls()) lists += c.rfind("RecvChannellist(", 0) == 0;
  EXPECT_EQ(lists, 1);
}

// Follows the lobby from the fixed key to the session key and back to no key at all after the
// close.
TEST_F(RequestFlow, LoginLobbyInstallsTheSessionKey) {
  peer::GameServerPeer server;
  Open(server, &RequestBase::ConnectLobby, "OnLobbyConnected()");
  EXPECT_EQ(api.LobbyKeepAlive(), -1);
  ASSERT_EQ(api.LoginLobby(7), 0);
  Bytes f = Receive(server);
  // uint16 len, uint16 1, uint32 seq, empty token, text "1.000000".
  ASSERT_EQ(f.size(), 20u);
  EXPECT_EQ(f[3], 1);
  EXPECT_EQ(std::string(f.begin() + 12, f.end()), "1.000000");

  // 19 characters, of which only the first 16 make the session key, as the KeyFromText call below
  // relies on.
  const std::string key = "0123456789abcdefXYZ";
  ASSERT_TRUE(
      server.SendRaw(peer::SealFixed(peer::PlainTyped(1, Seq(f, 4), peer::LobbyLoginReply(key)), ac::LobbyFixedKey())));
  ASSERT_FALSE(replies.WaitFor("RecvLoginLobby(0, 2000").empty());
  EXPECT_TRUE(api.IsConnectLobby());
  EXPECT_EQ(api.LoginLobby(7), -1) << "already logged in";

  // Later requests leave enciphered with the delivered key.
  ASSERT_EQ(api.LobbyKeepAlive(), 0);
  Bytes wire;
  ASSERT_TRUE(server.ReadFrame(wire));
  EXPECT_EQ(wire[2], ac::kSessionCipher);
  EXPECT_EQ(wire.size(), 12u);
  const ac::CipherKey session = ac::KeyFromText("0123456789abcdef");
  Bytes plain;
  ASSERT_TRUE(peer::OpenClientFrame(wire, &session, plain));
  // Under the session key byte 2 holds the cipher mark, so type and sequence sit one byte later
  // than in the login frame. The keep-alive goes out with sequence 0.
  EXPECT_EQ((plain[3] << 8) | plain[4], 4);
  EXPECT_EQ(Seq(plain, 5), 0u);

  // Once keyed, a fixed-key frame is refused and closes the lobby.
  ASSERT_TRUE(server.SendRaw(peer::SealFixed(peer::PlainTyped(2, 0, {}), ac::LobbyFixedKey())));
  EXPECT_EQ(replies.WaitFor("OnLobbyClosed("), "OnLobbyClosed(4)");
  EXPECT_EQ(api.LobbyKeepAlive(), -1) << "closing forgets the key";
  ExpectNoSecretsLogged({key, "0123456789abcdef"});
}

TEST_F(RequestFlow, ConfirmTokenOnTheRoomTunnel) {
  peer::GameServerPeer server;
  // Only the third argument differs between this call and the next: 5 is refused and 99 is
  // accepted.
  EXPECT_EQ(api.ConnectRoom("127.0.0.1", short(server.port()), 5, 5), -1);
  ASSERT_EQ(api.ConnectRoom("127.0.0.1", short(server.port()), 99, 5), 0);
  ASSERT_TRUE(server.Accept());
  ASSERT_FALSE(replies.WaitFor("OnRoomConnected()").empty());
  ASSERT_EQ(api.ConfirmToken(), 0);
  Bytes f = Receive(server);
  ASSERT_EQ(f.size(), 20u);
  EXPECT_EQ((f[2] << 8) | f[3], 1001);
  Bytes fields;
  peer::PutText(fields, "roomkey");
  // The reply holds just the key text, with no flag before it, and is sealed with the room's fixed
  // key, not the lobby's.
  ASSERT_TRUE(server.SendRaw(peer::SealFixed(peer::PlainTyped(1001, Seq(f, 4), fields), ac::RoomFixedKey())));
  EXPECT_EQ(replies.WaitFor("RecvConfirmToken("), "RecvConfirmToken(0, 3000)");
  EXPECT_EQ(api.ConfirmToken(), -1);
  EXPECT_TRUE(api.IsConnectRoom());
  ASSERT_EQ(api.DisConnectRoom(), 0);
  // The disconnect call returns before the tunnel is known to be closed, so the report is awaited
  // before the state is asked.
  EXPECT_FALSE(replies.WaitFor("OnRoomClosed(").empty());
  EXPECT_FALSE(api.IsConnectRoom());
  ExpectNoSecretsLogged({"roomkey"});
}

TEST(RequestTimeout, UnansweredRoomRequestReports9999) {
  // The clock is replaced before the client starts, so that the send time and the sweeps are
  // measured on the same clock. The fixture starts the client in SetUp, too early for this, hence
  // the plain TEST.
  ac::SetWallClock(&FakeNow);
  RequestBase& api = GetRequestInstance();
  SyncedResponse replies;
  api.SetResponseHandle(&replies);
  ASSERT_EQ(api.StartClient(), 0);
  peer::GameServerPeer server;
  ASSERT_EQ(api.ConnectRoom("127.0.0.1", short(server.port()), 2, 5), 0);
  ASSERT_TRUE(server.Accept());
  ASSERT_FALSE(replies.WaitFor("OnRoomConnected()").empty());
  ASSERT_EQ(api.ConfirmToken(), 0);
  Bytes frame;
  ASSERT_TRUE(server.ReadFrame(frame));  // and never answer
  g_now += 59;
  // Moving the clock does not by itself wake a waiting reactor; without this call it might not
  // look at the new time.
  ac::Client().app.reactor().Wake();
  EXPECT_TRUE(replies.WaitFor("RecvConfirmToken(", 300).empty()) << "expired before its 60 s";
  // The 3-second sweep expires it between 61 and about 65 seconds after sending.
  for (int i = 0; i < 8 && replies.WaitFor("RecvConfirmToken(", 50).empty(); ++i) {
    // Continues from 59 seconds in steps of one. Eight steps reach 67, past the latest sweep
    // expected, and the loop ends as soon as the report is in.
    ++g_now;
    ac::Client().app.reactor().Wake();
  }
  EXPECT_EQ(replies.WaitFor("RecvConfirmToken("), "RecvConfirmToken(-1, 9999)");
  api.StopClient();
  api.SetResponseHandle(nullptr);
  ac::SetWallClock(nullptr);
}

// Keeps the page bytes as delivered.
class PageResponse : public SyncedResponse {
 public:
  // The page is stored before the base class records the call and wakes the waiter. In the other
  // order a test could return from WaitFor and find Pages still empty.
  void RecvWebPage(const char* body, int len) override {
    {
      std::lock_guard<std::mutex> hold(pageLock);
      pages.emplace_back(body, size_t(len));
    }
    SyncedResponse::RecvWebPage(body, len);
  }
  std::vector<std::string> Pages() {
    std::lock_guard<std::mutex> hold(pageLock);
    return pages;
  }
  std::mutex pageLock;
  std::vector<std::string> pages;
};

std::string Body(size_t n) {
  std::string b;
  for (size_t i = 0; b.size() < n; ++i) b += "line " + std::to_string(i) + "\n";
  b.resize(n);
  return b;
}

TEST(WebPage, ReachesThePeerAndDeliversTheWholeReply) {
  const std::string body = Body(100000);
  peer::HttpPeer web(body, 4096);  // many reads on our side
  ASSERT_TRUE(web.running());
  RequestBase& api = GetRequestInstance();
  PageResponse replies;
  api.SetResponseHandle(&replies);
  ASSERT_EQ(api.StartClient(), 0);

  std::string url = "http://127.0.0.1:" + std::to_string(web.port()) + "/page?Id=7";
  // A null body makes this a GET; the call with a buffer further down becomes a POST.
  ASSERT_EQ(api.GetWebPage(url.data(), nullptr, 0), 0);  // no tunnel needed
  ASSERT_FALSE(replies.WaitFor("RecvWebPage(", 5000).empty());
  std::vector<std::string> pages = replies.Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].rfind("HTTP/1.1 200", 0), 0u);
  // Checked first because the subtraction in the next line would wrap around if the page were
  // shorter than the body.
  ASSERT_GE(pages[0].size(), body.size());
  EXPECT_EQ(pages[0].substr(pages[0].size() - body.size()), body);
  ASSERT_TRUE(web.WaitHits(1));
  EXPECT_EQ(web.hits()[0].method, "GET");
  EXPECT_EQ(web.hits()[0].path, "/page?Id=7");

  // A POST of a full 1024-byte body, the caller's buffer reused at once.
  std::string form(1024, 'f');
  form.replace(0, 4, "a=1&");
  std::string sent = form;
  ASSERT_EQ(api.GetWebPage(url.data(), form.data(), 1024), 0);
  form.assign(1024, 'X');
  ASSERT_TRUE(web.WaitHits(2));
  EXPECT_EQ(web.hits()[1].method, "POST");
  EXPECT_EQ(web.hits()[1].contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(web.hits()[1].body.size(), 1024u);

  // Over-long arguments are refused.
  std::string longUrl = "http://127.0.0.1/" + std::string(120, 'p');
  EXPECT_EQ(api.GetWebPage(longUrl.data(), nullptr, 0), -1);
  std::string big(1025, 'b');
  EXPECT_EQ(api.GetWebPage(url.data(), big.data(), 1025), -1);
  api.StopClient();
  api.SetResponseHandle(nullptr);
}

// A chunked reply of a server that keeps the connection open for the next
// request arrives once its last chunk is in, its body decoded.
TEST(WebPage, ChunkedReplyOnAKeptConnectionArrivesDecoded) {
  const std::string body = Body(100000);
  peer::HttpPeer web(body, 4096, true);
  ASSERT_TRUE(web.running());
  RequestBase& api = GetRequestInstance();
  PageResponse replies;
  api.SetResponseHandle(&replies);
  ASSERT_EQ(api.StartClient(), 0);
  std::string url = "http://127.0.0.1:" + std::to_string(web.port()) + "/page";
  ASSERT_EQ(api.GetWebPage(url.data(), nullptr, 0), 0);
  ASSERT_FALSE(replies.WaitFor("RecvWebPage(", 5000).empty());
  std::vector<std::string> pages = replies.Pages();
  ASSERT_EQ(pages.size(), 1u);
  const size_t headEnd = pages[0].find("\r\n\r\n");
  ASSERT_NE(headEnd, std::string::npos);
  EXPECT_EQ(pages[0].rfind("HTTP/1.1 200", 0), 0u);
  // The head is delivered as it came and still names the chunked coding although the body is
  // already decoded, so a caller must not decode it again.
  EXPECT_NE(pages[0].substr(0, headEnd).find("Transfer-Encoding: chunked"), std::string::npos);
  // Compared inside EXPECT_TRUE so that a failure does not print two texts of 100000 bytes.
  EXPECT_TRUE(pages[0].substr(headEnd + 4) == body);
  api.StopClient();
  api.SetResponseHandle(nullptr);
}

}  // namespace
