// The account login, the token refresh and the lobby logout of the running
// plug-in against loopback auth and channel-list servers; the game clock is
// ticked by hand. Each case runs in a process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PluginFlowTest.h"
#include "PluginKit.h"
#include "RecordingListener.h"
#include "gameserver/GameServerPeer.h"
#include "net/NetPlugin.h"
#include "roomlink/app/GameApp.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/GameTime.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/frame/TimerMgr.h"
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/ops/Response.h"
#include "roomlink/steps/ThingList.h"
#include "wire/RequestBase.h"
#include "wiretalk/codec/CipherKeys.h"

using peer::Bytes;
using rlkit::ClientFolder;
using rlkit::waitUntil;

namespace {

// The thing name under which text() looks up the messages expected from the login. The logout
// cases pass an empty name instead, so a code is looked up by both name and number.
const char kAuthThing[] = "\xc8\xcf\xd6\xa4";
// Kept distinctive because the log check searches each line for it; a short common word could
// match unrelated text.
const char kPassword[] = "pw-Secret-42";

// Reads four bytes, high byte first, so 00 00 00 03 gives 3. There is no length check: the caller
// must know that f holds at least at + 4 bytes. The casts come before the shifts so that a byte of
// 0x80 or more does not reach the sign bit of an int.
uint32_t seqAt(const Bytes& f, size_t at) {
  return (uint32_t(f[at]) << 24) | (uint32_t(f[at + 1]) << 16) | (uint32_t(f[at + 2]) << 8) | f[at + 3];
}

// Channel-list frames carry the command in bytes 2 and 3, high byte first: 00 25 is 37. A frame
// that is too short gives 0, so the caller's command check fails instead of reading past the end.
uint16_t commandOf(const Bytes& f) { return f.size() < 4 ? 0 : static_cast<uint16_t>((f[2] << 8) | f[3]); }
// Auth frames: length, zero, command, sequence.
uint16_t authCommandOf(const Bytes& f) { return f.size() < 6 ? 0 : static_cast<uint16_t>((f[4] << 8) | f[5]); }

std::string hexOf(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  // The unsigned char matters: where char is signed, a byte such as 0xfe would be negative and
  // index before the start of kHex. Here it splits into 15 and 14 and gives "fe".
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// Keeps the load level of every updated lobby as well.
class Listener : public rlkit::RecordingListener {
 public:
  // The level is stored before the base class records the call, so a test woken by waitCall for
  // this call already finds its level. The inner block drops the lock before the base class runs,
  // so the two are not nested.
  void updateLobbyListItem(const Net::_tNetLobbyInfo& lobby) override {
    {
      std::lock_guard<std::mutex> hold(m_levelLock);
      m_levels[lobby.lobbyId] = lobby.loadLevel;
    }
    RecordingListener::updateLobbyListItem(lobby);
  }
  // Returns a copy made under the lock, so the test can look through it while further updates
  // arrive.
  std::map<uint32_t, uint32_t> levels() {
    std::lock_guard<std::mutex> hold(m_levelLock);
    return m_levels;
  }

 private:
  std::mutex m_levelLock;
  std::map<uint32_t, uint32_t> m_levels;
};

// Plays both servers from the test's own thread. A successful login has to be served in the order
// logoutFirst, loginGame, answerAuth, answerChannel, because each helper waits for the request
// that the previous answer sets off. The helpers assert inside void methods, so a failure ends the
// helper but not the test that called it.
class LoginFlowTest : public PluginFlowTest<Listener> {
 protected:
  Net::_tNetLoginInfo info() const {
    Net::_tNetLoginInfo login;
    login.authAddress = "127.0.0.1";
    login.authPort = auth.port();
    login.channelAddress = "127.0.0.1";
    login.channelPort = channel.port();
    login.account = "singer-one";
    login.password = kPassword;
    // answerChannel expects this same 3 in the last four bytes of the list request; change both
    // together.
    login.channelSelector = 3;
    return login;
  }

  // The client's own logout at the start clears the token-refresh hold.
  void logoutFirst() {
    net->logoutLobby();
    ASSERT_TRUE(listener.waitCall("onLogoutLobby"));
    // The callback alone does not show that the hold is gone, so the flag is awaited as well; a
    // login made while it is set is refused with code 2. The recorded calls are then cleared, so a
    // test's counts start from its own login.
    ASSERT_TRUE(waitUntil([] { return !ac::CLinkState::instance().holdTokenRefresh; }));
    listener.clear();
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
  // read the result can be empty, which callers catch through their size or command check.
  Bytes receive(peer::GameServerPeer& server) {
    Bytes frame, plain;
    EXPECT_TRUE(server.ReadFrame(frame));
    EXPECT_TRUE(peer::OpenClientFrame(frame, nullptr, plain));
    return plain;
  }

  // Accepts the auth link, checks the IdPassAuth and answers it.
  void answerAuth(const Bytes& fields) {
    ASSERT_TRUE(auth.Accept());
    const Bytes f = receive(auth);
    // Two bytes of length, two of zero, two of command and four of sequence make ten, the least
    // that seqAt(f, 6) needs.
    ASSERT_GE(f.size(), 10u);
    ASSERT_EQ(authCommandOf(f), 2) << "IdPassAuth";
    // The reply repeats the request's command and sequence. It goes out unsealed, unlike the
    // channel-list replies, which are sealed with the fixed lobby key.
    ASSERT_TRUE(auth.SendRaw(peer::PlainAuth(2, seqAt(f, 6), fields)));
  }
  // A successful reply is a zero result followed by the token; a refusal, as in
  // ARefusedAuthCopiesNoToken, is the non-zero result alone.
  static Bytes tokenReply(const std::string& token) {
    Bytes fields;
    peer::PutU32(fields, 0);
    peer::PutText(fields, token);
    return fields;
  }

  // Serves the channel list (lobbies 11 and 12) and the online counts.
  void answerChannel() {
    // Both requests come over one link: first the list (37), then the counts (1001), which the
    // client asks for after the list is answered. Each reply takes its sequence from the request
    // it answers.
    ASSERT_TRUE(channel.Accept());
    const Bytes list = receive(channel);
    ASSERT_EQ(commandOf(list), 37);
    EXPECT_EQ(seqAt(list, list.size() - 4), 3u) << "the selector";
    Bytes fields;
    // The list starts with a zero result and a 16-bit number of lobbies, which must match the
    // entries written by the loop below.
    peer::PutU32(fields, 0);
    peer::PutU16(fields, 2);
    for (uint32_t id : {11u, 12u}) {
      peer::PutU32(fields, 1);
      peer::PutText(fields, "South");
      peer::PutU32(fields, id);
      peer::PutText(fields, "Lobby " + std::to_string(id));
      peer::PutText(fields, "10.1.2.3");
      peer::PutU16(fields, 7001);
      peer::PutText(fields, "10.1.2.4");
    }
    ASSERT_TRUE(channel.SendRaw(peer::SealFixed(peer::PlainTyped(37, seqAt(list, 4), fields), ac::LobbyFixedKey())));
    const Bytes online = receive(channel);
    ASSERT_EQ(commandOf(online), 1001);
    Bytes counts;
    // The counts have no result in front: a 16-bit number of pairs, then lobby id and people
    // online, here 6500 in lobby 11 and 120 in lobby 12.
    peer::PutU16(counts, 2);
    for (uint32_t v : {11u, 6500u, 12u, 120u}) peer::PutU32(counts, v);
    ASSERT_TRUE(
        channel.SendRaw(peer::SealFixed(peer::PlainTyped(1001, seqAt(online, 4), counts), ac::LobbyFixedKey())));
  }

  // Finds the n-th call of that name, counted from 1. The name is compared first, so other calls
  // do not advance the count; with fewer than n calls the result is empty.
  std::vector<std::string> argsOf(const std::string& name, int n = 1) {
    int seen = 0;
    for (const rlkit::ListenerCall& call : listener.calls())
      if (call.name == name && ++seen == n) return call.args;
    return {};
  }
  // Takes the expected wording from the plug-in's own table, so the tests pin down which code was
  // chosen and not how the message is phrased.
  static std::string text(int32_t code, const char* thing = kAuthThing) {
    return ac::CMngStr::instance().getText(thing, code);
  }

  peer::GameServerPeer auth;
  peer::GameServerPeer channel;
};

}  // namespace

TEST_F(LoginFlowTest, BeforeTheFirstLogoutTheLoginIsRefused) {
  ASSERT_TRUE(ac::CLinkState::instance().holdTokenRefresh);
  net->loginGame(info());
  // The link is connected before the hold is looked at, so the connect must be accepted here even
  // though the login is going to fail.
  ASSERT_TRUE(auth.Accept());
  ASSERT_TRUE(listener.waitCall("onLogin"));
  EXPECT_EQ(argsOf("onLogin"), (std::vector<std::string>{"1", text(2)}));
  ASSERT_TRUE(auth.WaitClientClosed()) << "the failed login closes the auth link";
  Bytes frame;
  EXPECT_FALSE(auth.ReadFrame(frame, 100)) << "no IdPassAuth was sent";
  EXPECT_EQ(listener.count("_onReceiveToken"), 0);
}

TEST_F(LoginFlowTest, LogoutThenLoginReportsTokenAndLobbies) {
  EXPECT_TRUE(ac::CLinkState::instance().holdTokenRefresh);
  net->logoutLobby();
  ASSERT_TRUE(listener.waitCall("onLogoutLobby"));
  EXPECT_EQ(argsOf("onLogoutLobby"), (std::vector<std::string>{"0", text(159, "")}));
  EXPECT_TRUE(waitUntil([] { return !ac::CLinkState::instance().holdTokenRefresh; }));
  listener.clear();

  // The bytes 01 and fe test the hex conversion beyond printable text. The dash also ends the \xfe
  // escape; without it the digits after it would be read as part of the escape. The token is 12
  // bytes, so 24 hex digits.
  const std::string token = "TOKEN\x01\xfe-7d1f";
  net->loginGame(info());
  answerAuth(tokenReply(token));
  answerChannel();
  // The second update is the last call expected, so the whole sequence has been recorded once it
  // arrives.
  ASSERT_TRUE(listener.waitCall("updateLobbyListItem", 2));
  EXPECT_EQ(argsOf("onLogin"), (std::vector<std::string>{"0", ""}));
  EXPECT_EQ(argsOf("_onReceiveToken"), (std::vector<std::string>{hexOf(token)}));

  std::vector<std::string> order;
  for (const rlkit::ListenerCall& call : listener.calls())
    order.push_back(call.name + (call.args.empty() ? "" : " " + call.args[0]));
  // The token is reported before the login result, and both lobbies are added before either is
  // updated, since the load levels come from the later counts reply.
  EXPECT_EQ(order, (std::vector<std::string>{"_onReceiveToken " + hexOf(token), "onLogin 0",
                                             "addLobbyListItem lobby:11", "addLobbyListItem lobby:12",
                                             "updateLobbyListItem lobby:11", "updateLobbyListItem lobby:12"}));
  const auto levels = listener.levels();
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels.at(11), ac::CMngData::loadLevel(6500));
  // The line above ties the callback to loadLevel; this one fixes the value itself, so a change
  // inside loadLevel is noticed too.
  EXPECT_EQ(levels.at(11), 2u);
  EXPECT_EQ(levels.at(12), 0u);
  ac::LobbyRecord lobby;
  // The stored record joins both replies: name and port from the list, online count from the
  // counts.
  ASSERT_TRUE(ac::CMngData::instance().getLobbyInfo(lobby, 12));
  EXPECT_EQ(lobby.onlineCount, 120u);
  EXPECT_STREQ(lobby.channel.lobbyName, "Lobby 12");
  EXPECT_EQ(lobby.channel.lobbyPort1, 7001);

  EXPECT_TRUE(auth.WaitClientClosed());
  EXPECT_TRUE(channel.WaitClientClosed());
  EXPECT_EQ(ac::CLinkState::instance().state.load(), 1);
  EXPECT_FALSE(ac::CLinkState::instance().authLinkUp);
  EXPECT_FALSE(ac::CLinkState::instance().channelListLinkUp);
  EXPECT_TRUE(ac::CTimerMgr::instance().isRunning(ac::kTokenRefresh));

  bool timing = false;
  for (const std::string& line : folder.logLines()) {
    if (line.find("net login game use time:") != std::string::npos && line.find(", recv data:") != std::string::npos)
      timing = true;
    // Neither the password nor the token, raw or as hex, may reach the log. Only the token's
    // length is logged, which is checked after the loop.
    EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_EQ(line.find(hexOf(token)), std::string::npos) << line;
  }
  EXPECT_TRUE(timing);
  EXPECT_TRUE(folder.logHas("RecvIdAuth OK ! token length:" + std::to_string(token.size())));
}

TEST_F(LoginFlowTest, EmptyAuthAddressConnectsNothing) {
  logoutFirst();
  Net::_tNetLoginInfo login = info();
  login.authAddress.clear();
  net->loginGame(login);
  ASSERT_TRUE(listener.waitCall("onLogin"));
  EXPECT_EQ(argsOf("onLogin"), (std::vector<std::string>{"1", text(-11)}));
  // onLogin has already reported the failure with -11, so a connect made by this login would have
  // come before this check.
  EXPECT_FALSE(auth.Accept(0));
  EXPECT_FALSE(channel.Accept(0));
}

TEST_F(LoginFlowTest, AnAuthLinkLostBeforeTheAnswerIsRetriedTwice) {
  logoutFirst();
  net->loginGame(info());
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_TRUE(auth.Accept()) << attempt;
    const Bytes f = receive(auth);
    ASSERT_EQ(authCommandOf(f), 2);
    auth.CloseClient();
    // The third loss ends the login, so there is no pause to wait for.
    if (attempt == 2) break;
    ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(-1) == 1; })) << attempt;
    tick(10);
    // The lost login is parked on -1 during its pause: ten ticks leave it there, and the single
    // tick below makes the eleventh and lets it connect again.
    EXPECT_EQ(ac::CThingQueue::instance().parkedCount(-1), 1u) << "the pause lasts 11 ticks";
    EXPECT_EQ(listener.count("onLogin"), 0);
    tick();
  }
  ASSERT_TRUE(listener.waitCall("onLogin"));
  // A link lost before the answer ends as 10000, while a connect that times out ends as 9999 in
  // the last test.
  EXPECT_EQ(argsOf("onLogin"), (std::vector<std::string>{"1", text(10000)}));
  int again = 0;
  for (const std::string& line : folder.logLines())
    if (line.find("login game again") != std::string::npos) ++again;
  EXPECT_EQ(again, 2);
  EXPECT_EQ(ac::CThingQueue::instance().parkedTotal(), 0u);
}

TEST_F(LoginFlowTest, ARefusedAuthCopiesNoToken) {
  logoutFirst();
  // Empties the token first, so that a single byte copied by the refusal would show in the check
  // of all 256 below.
  ac::CMngData::instance().setToken(nullptr, 0);
  net->loginGame(info());
  Bytes refused;
  peer::PutU32(refused, uint32_t(-1));  // 1002
  answerAuth(refused);
  ASSERT_TRUE(listener.waitCall("onLogin"));
  EXPECT_EQ(argsOf("onLogin"), (std::vector<std::string>{"1", text(1002)}));
  EXPECT_EQ(ac::CMngData::instance().tokenLength(), 0u);
  const uint8_t* token = ac::CMngData::instance().token();
  EXPECT_TRUE(std::all_of(token, token + 256, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(listener.count("_onReceiveToken"), 0);
  EXPECT_FALSE(channel.Accept(0)) << "the flow ends before the channel list";
}

TEST_F(LoginFlowTest, TokenTextLengths) {
  logoutFirst();
  struct Case {
    std::string token;
    std::string hex;
  };
  std::string full;
  // Fills the whole 256-byte token buffer. The letters repeat after 26, so the last one, at index
  // 255, is V.
  for (int i = 0; i < 256; ++i) full += static_cast<char>('A' + i % 26);
  const std::vector<Case> cases = {{full, hexOf(full)}, {"", ""}};
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    SCOPED_TRACE("token of " + std::to_string(c.token.size()) + " bytes");
    // The flow stops after the token, at the missing channel-list address.
    Net::_tNetLoginInfo login = info();
    login.channelAddress.clear();
    net->loginGame(login);
    answerAuth(tokenReply(c.token));
    // The listener is not cleared between the cases, so the n-th case looks at the n-th call.
    ASSERT_TRUE(listener.waitCall("onLogin", n));
    // The missing channel-list address fails the login with -13, but the token has been reported
    // by then, even when it is empty.
    EXPECT_EQ(argsOf("onLogin", n), (std::vector<std::string>{"1", text(-13)}));
    EXPECT_EQ(argsOf("_onReceiveToken", n), (std::vector<std::string>{c.hex})) << c.token.size();
    EXPECT_EQ(argsOf("_onReceiveToken", n)[0].size(), c.token.size() * 2);
    ASSERT_TRUE(auth.WaitClientClosed());
    // The next login starts once the plug-in has taken the close of this link, which
    // would otherwise end the next connect.
    ASSERT_TRUE(waitUntil([] { return !ac::CLinkState::instance().authLinkUp; }));
  }
}

TEST_F(LoginFlowTest, TheTokenIsRefreshedEveryNineHundredTicks) {
  logoutFirst();
  net->loginGame(info());
  answerAuth(tokenReply("first"));
  answerChannel();
  ASSERT_TRUE(listener.waitCall("updateLobbyListItem", 2));
  ASSERT_TRUE(auth.WaitClientClosed());
  const size_t before = listener.calls().size();
  // One tick short of the refresh: no connect may come at 899, and the next single tick makes 900
  // and starts it.
  tick(899);
  EXPECT_FALSE(auth.Accept(0));
  tick();
  answerAuth(tokenReply("second"));
  ASSERT_TRUE(listener.waitCall("_onReceiveToken", 2));
  EXPECT_EQ(argsOf("_onReceiveToken", 2), (std::vector<std::string>{hexOf("second")}));
  ASSERT_TRUE(auth.WaitClientClosed());
  // The refresh adds just the second _onReceiveToken: no further onLogin and no new lobby list.
  // Counting after the link has closed lets the exchange finish first.
  EXPECT_EQ(listener.calls().size(), before + 1) << "nothing else is reported";
}

TEST_F(LoginFlowTest, ResetDataDropsEveryThing) {
  logoutFirst();
  net->loginGame(info());
  ASSERT_TRUE(auth.Accept());
  receive(auth);  // the login waits for its answer now
  // Wait id 7 is where a login stands between sending its request and getting the auth answer.
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(7) == 1; }));
  // A second thing goes into the held list, so the reset has to empty both that list and the
  // parked things.
  ac::CThingsAdd* held = ac::CThingsAdd::create();
  ASSERT_TRUE(held);
  held->pushRunStep(nullptr, static_cast<ac::StepFn>(&ac::CUIThings::logUiLoginTime));
  ASSERT_TRUE(ac::CThingQueue::instance().holdThing(held));
  net->resetData();
  ac::CThingQueue& q = ac::CThingQueue::instance();
  ASSERT_TRUE(waitUntil([&] { return q.parkedTotal() == 0 && q.heldCount() == 0; }));
  EXPECT_STREQ(ac::CMngData::instance().authAddress(), "");
  EXPECT_STREQ(ac::CMngData::instance().userId(), "");
  // The dropped login answers nothing any more.
  Bytes fields = tokenReply("late");
  // The result is ignored because the reset may already have closed the link, and either outcome
  // is fine here.
  auth.SendRaw(peer::PlainAuth(2, 2, fields));
  tick(61);
  // This log line is a marker: it is handled after what was queued before it, so once it appears a
  // missing onLogin means that none was reported.
  net->reportUiLoginTime(0, 6);
  ASSERT_TRUE(waitUntil([&] { return folder.logHas("ui to login game use time:6"); }));
  EXPECT_EQ(listener.count("onLogin"), 0);
}

TEST_F(LoginFlowTest, UiLoginTimeByPhase) {
  struct Case {
    int phase;
    int ms;
    std::string line;
  };
  const std::vector<Case> cases = {{0, 100, "ui to login game use time:100"},
                                   {1, 250, "ui to login lobby use time:250"},
                                   {2, 300, "ui to login room use time:300"},
                                   {3, 400, ""},
                                   {-1, 500, ""}};
  for (const Case& c : cases) net->reportUiLoginTime(c.phase, c.ms);
  // Sent last as a marker. When its line is in the log the earlier calls have been handled, so the
  // absence of 400 and 500 shows that phases 3 and -1 log nothing.
  net->reportUiLoginTime(0, 999);
  ASSERT_TRUE(waitUntil([&] { return folder.logHas("ui to login game use time:999"); }));
  for (const Case& c : cases) {
    if (!c.line.empty()) {
      EXPECT_TRUE(folder.logHas(c.line)) << c.line;
    }
  }
  for (const std::string& line : folder.logLines()) {
    EXPECT_EQ(line.find("use time:400"), std::string::npos) << line;
    EXPECT_EQ(line.find("use time:500"), std::string::npos) << line;
  }
}

// The receiver alone, without the running plug-in.
class AuthReceiverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ac::CLinkState::instance().authLinkUp = true;
    ac::CLinkState::instance().channelListLinkUp = true;
  }
  // The queue and the link state are singletons that outlive the fixture, so anything left behind
  // would reach the next test in the same process.
  void TearDown() override {
    ac::CThingQueue::instance().clearAll();
    ac::CLinkState::instance().reset();
  }
  // Copies the bytes of the posted result, so that they can be compared after the step has ended.
  struct Keep : ac::CThingList {
    std::vector<uint8_t> seen;
    void keep(ac::CStepParams*) {
      ac::CStepParams* in = resultData();
      seen.assign(in->data(), in->data() + in->length());
    }
  };
  // Parks a keeper on the wait id, lets the receiver post, runs the result.
  std::vector<uint8_t> posted(int32_t waitId, const std::function<void()>& post) {
    // The waiter has to be parked before post() runs, so that the receiver's result finds it. No
    // logic thread runs here; the loop below hands the results out on the test's thread. It must
    // pass this fixture's list, because the step was cast from a method of Keep and needs a Keep
    // to run on.
    ac::CThingsAdd* thing = ac::CThingsAdd::create();
    EXPECT_TRUE(thing->pushWaitStep(nullptr, false, static_cast<ac::StepFn>(&Keep::keep), waitId));
    ac::CThingsAdd::submit(thing);
    post();
    while (ac::CThingQueue::instance().pendingResults()) ac::CThingQueue::instance().runNetResult(list);
    return list.seen;
  }
  Keep list;
  ac::CResponse response;
};

TEST_F(AuthReceiverTest, AShortTokenIsCopiedByItsLength) {
  ac::CMngData& data = ac::CMngData::instance();
  std::vector<char> before(256, 'x');
  // Fills the buffer with x, so that old bytes left behind the shorter token would be seen.
  data.setToken(before.data(), 256);
  // Exactly ten bytes: a 256-byte copy would read past them.
  std::unique_ptr<char[]> token(new char[10]);
  std::memcpy(token.get(), "0123456789", 10);
  const std::vector<uint8_t> got = posted(7, [&] { response.RecvIdAuth(0, 1000, token.get(), 10); });
  ac::CReplyRecord expected;
  expected.putInt32(0);
  // The posted record holds the zero result and the token's length; the token itself goes into
  // CMngData.
  expected.putInt32(10);
  EXPECT_EQ(got, expected.bytes());
  EXPECT_EQ(data.tokenLength(), 10u);
  EXPECT_EQ(std::memcmp(data.token(), "0123456789", 10), 0);
  for (int i = 10; i < 256; ++i) ASSERT_EQ(data.token()[i], 0) << i;
}

TEST_F(AuthReceiverTest, ARefusalPostsTheCodeAndKeepsTheToken) {
  ac::CMngData& data = ac::CMngData::instance();
  data.setToken("kept", 4);
  // Of the two numbers only 1003 is posted, with no length after it, and the four bytes of the old
  // token stay in place.
  const std::vector<uint8_t> got = posted(7, [&] { response.RecvIdAuth(-1, 1003, nullptr, 0); });
  ac::CReplyRecord expected;
  expected.putInt32(1003);
  EXPECT_EQ(got, expected.bytes());
  EXPECT_EQ(data.tokenLength(), 4u);
}

TEST_F(AuthReceiverTest, OnlineCountsArePostedAsPairs) {
  const LobbyOnlineEntry entries[2] = {{11, 6500}, {12, 120}};
  const LobbyOnlineList list{2, entries};
  const std::vector<uint8_t> got = posted(11, [&] { response.RecvLobbyOnlineNum(0, 2000, &list); });
  ac::CReplyRecord expected;
  expected.putInt32(0);
  expected.putArray(2, entries, 8);
  EXPECT_EQ(got, expected.bytes());
  // Four bytes of result, four of count and two entries of eight bytes make 24.
  EXPECT_EQ(got.size(), 4u + 4 + 16);
}

TEST_F(LoginFlowTest, ALobbyCloseWithoutAWatcherIsReportedByReason) {
  struct Case {
    int reason;
    int32_t code;
  };
  // Reasons 3 and 4 share one message, and reasons without a message of their own, such as 9 and
  // 0, fall back to 163.
  const std::vector<Case> cases = {{1, 164}, {2, 165}, {3, 166}, {4, 166}, {9, 163}, {0, 163}};
  ac::CLinkState& link = ac::CLinkState::instance();
  // Set by hand because no lobby was joined; the close has to drop both flags.
  link.lobbyLinkUp = true;
  link.packLoaded = true;
  int n = 0;
  for (const Case& c : cases) {
    ac::CGameApp::instance().response().OnLobbyClosed(c.reason);
    ASSERT_TRUE(listener.waitCall("onLogoutLobby", ++n)) << c.reason;
    EXPECT_EQ(argsOf("onLogoutLobby", n), (std::vector<std::string>{"1", text(c.code, "")})) << c.reason;
    EXPECT_EQ(link.logoutCode.load(), c.code);
    EXPECT_FALSE(link.lobbyLinkUp);
    EXPECT_FALSE(link.packLoaded);
    EXPECT_TRUE(waitUntil([&] { return !link.holdTokenRefresh; }));
  }
  // In a room the close is not reported.
  link.state = 3;
  ac::CGameApp::instance().response().OnLobbyClosed(2);
  // Reason 2 still stores its code, 165, although nothing is reported. Waiting for it shows that
  // the close was handled, and the marker line below then gives a stray report time to arrive.
  ASSERT_TRUE(waitUntil([&] { return link.logoutCode == 165; }));
  net->reportUiLoginTime(0, 77);
  ASSERT_TRUE(waitUntil([&] { return folder.logHas("ui to login game use time:77"); }));
  EXPECT_EQ(listener.count("onLogoutLobby"), n);
}

TEST_F(LoginFlowTest, ALobbyCloseFailsTheThingsWaitingForLobbyReplies) {
  ac::CLinkState::instance().lobbyLinkUp = true;
  ac::CThingsAdd* thing = ac::CThingsAdd::create();
  ASSERT_TRUE(thing);
  // Steps run in the reverse of the order they are pushed: the thing first waits on 14, and the
  // report pushed before it then runs with the result of that wait.
  thing->pushRunStep(nullptr, static_cast<ac::StepFn>(&ac::CMngNetListener::reportLogoutLobby));
  thing->pushWaitStep(nullptr, false, nullptr, 14);
  ac::CThingsAdd::submit(thing);
  ASSERT_EQ(ac::CThingQueue::instance().parkedCount(14), 1u);
  ac::CGameApp::instance().response().OnLobbyClosed(1);
  // The close's own report, and the failed waiter's report of 10000.
  ASSERT_TRUE(listener.waitCall("onLogoutLobby", 2));
  std::vector<std::vector<std::string>> reports = {argsOf("onLogoutLobby", 1), argsOf("onLogoutLobby", 2)};
  std::vector<std::vector<std::string>> expected = {{"1", text(10000, "")}, {"1", text(164, "")}};
  // The two reports may arrive in either order, so both lists are sorted before they are compared.
  std::sort(reports.begin(), reports.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(reports, expected);
  EXPECT_EQ(ac::CThingQueue::instance().parkedTotal(), 0u);
}

// Takes the protocol client's replies instead of the plug-in; counts the auth closes.
struct ClosedCounter : ResponseBase {
  // Atomic because the client's replies arrive while the test thread is polling the count.
  std::atomic<int> authClosed{0};
#define CLOSED_COUNTER_OP(name, params, args) \
  void name params override { note(#name); }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
  // Expands to one override for each operation in the list, so a new operation is swallowed
  // without a change here. The bodies use just the operation's name, hence the silenced warning
  // about unused parameters.
  RESPONSE_BASE_OPERATIONS(CLOSED_COUNTER_OP)
#pragma GCC diagnostic pop
#undef CLOSED_COUNTER_OP
  void OnLog(const char*, ...) override {}
  void note(const char* name) {
    if (std::strcmp(name, "OnAuthClosed") == 0) ++authClosed;
  }
};

TEST_F(LoginFlowTest, AnUnansweredConnectIsTriedThreeTimesTwentyOneTicksApart) {
  logoutFirst();
  // The client's replies go elsewhere: every connect waits for its time-out.
  ClosedCounter swallow;
  // With the replies diverted the plug-in does not learn that its connect succeeded, although the
  // peer accepts it, so only the time-out can move the login on.
  GetRequestInstance().SetResponseHandle(&swallow);
  net->loginGame(info());
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_TRUE(auth.Accept()) << attempt;
    ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(1) == 1; })) << attempt;
    // The client has given the link up before the retry connects again.
    auth.CloseClient();
    ASSERT_TRUE(waitUntil([&] { return swallow.authClosed == attempt + 1; })) << attempt;
    // Twenty ticks leave the login waiting on id 1; the single tick below is the twenty-first and
    // times the connect out. Three attempts take 63 ticks in all.
    tick(20);
    EXPECT_EQ(ac::CThingQueue::instance().parkedCount(1), 1u) << attempt;
    tick();
  }
  ASSERT_TRUE(listener.waitCall("onLogin"));
  // The handler is put back before the test ends because swallow is a local object, and the client
  // would otherwise keep a pointer to it after it is gone.
  GetRequestInstance().SetResponseHandle(&ac::CGameApp::instance().response());
  EXPECT_EQ(argsOf("onLogin"), (std::vector<std::string>{"1", text(9999)}));
  EXPECT_FALSE(auth.Accept(0)) << "no fourth connect";
}
