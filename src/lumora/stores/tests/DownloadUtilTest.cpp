/*
 * Runs CDownloadUtil with real download managers against a scripted local HTTP peer. A test
 * requests a download, then calls update() frame by frame until an outcome arrives, either at the
 * listener given with the request or, without one, at the current state of the client machine.
 * Both kinds of receiver append a line to one shared list, so a test can compare who was told,
 * what, and how often. Result 2 goes with the finished text and result 3 with the failed text.
 * FastDownloads speeds up the managers' clock to keep retries short.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FastDownloads.h"
#include "StoreTestKit.h"
#include "http/ScriptedHttpPeer.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/stores/CDownloadUtil.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

// The state is made by the state machine and the tests hold no handle to it, so outcomes are
// gathered in this function-level list. It outlives each test, which is why SetUp clears it.
std::vector<std::string>& outcomes() {
  static std::vector<std::string> lines;
  return lines;
}

// Result and kind arrive as unsigned char and are widened to int here, so they print as numbers:
// the start of a line reads "state:2:1:".
std::string line(const char* who, int result, int kind, const std::string& path, const std::string& text) {
  return std::string(who) + ":" + std::to_string(result) + ":" + std::to_string(kind) + ":" + path + ":" + text;
}

struct DownloadState : StateMachine::Link<DownloadState, CStateGameNew> {
  void eventAppStart() override {}
  void eventDownloadFinished(unsigned char result, unsigned char kind, const std::string& path,
                             const std::string& text) override {
    outcomes().push_back(line("state", result, kind, path, text));
  }
};

struct Listener : CDownloadUtil::IListener {
  explicit Listener(const char* n) : name(n) {}
  void onDownloadFinished(unsigned char result, unsigned char kind, const std::string& path,
                          const std::string& text) override {
    outcomes().push_back(line(name, result, kind, path, text));
  }
  const char* name;
};

using storetest::bytes;
using storetest::md5;

const std::string kOk = CDownloadUtil::kFinishedText;
const std::string kFail = CDownloadUtil::kFailedText;

class DownloadUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_peer.running());
    ASSERT_TRUE(m_dir.ok());
    outcomes().clear();
    // The state machine is reached through a global pointer, which TearDown resets before the
    // fixture's members are destroyed, so it never dangles.
    ClientMachine::set(&m_machine);
  }
  void TearDown() override { ClientMachine::set(nullptr); }

  // Frames until `done` holds (bounded).
  bool framesUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 5000; ++i) {
      m_util.update();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // A few more frames, for outcomes that must not come.
  void settle() {
    // Forty frames of 2 ms give a wrong second report at least 80 ms to show up.
    for (int i = 0; i < 40; ++i) {
      m_util.update();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void serve(const std::string& path, const std::string& body, int status = 200, int delayMs = 0) {
    peer::HttpReply r;
    r.status = status;
    r.body = body;
    r.delayMs = delayMs;
    m_peer.script(path, r);
  }

  testlog::Scope m_log;
  // Declared before m_util and so destroyed after it: a manager's clock reads a counter inside
  // this object, and the manager must be gone first.
  storetest::FastDownloads m_managers;
  testsupport::TempDir m_dir{"download-util"};
  peer::ScriptedHttpPeer m_peer;
  ClientMachine::Machine m_machine{StateMachine::makeAlias<DownloadState>()};
  CDownloadUtil m_util;
};

TEST_F(DownloadUtilTest, OutcomesGoToTheListenerOrTheCurrentState) {
  const std::string body = bytes(70000, 3);
  struct Case {
    const char* name;
    int status;
    std::string digest;
    bool listener;
    int result;
    std::string text;
  } cases[] = {
      {"finished, to the listener", 200, "", true, 2, kOk},
      {"finished, to the state", 200, "", false, 2, kOk},
      {"failed", 404, "", true, 3, kFail},
      {"failed, to the state", 404, "", false, 3, kFail},
      {"verified digest", 200, md5(body), true, 2, kOk},
      {"verified digest in capitals", 200, "", true, 2, kOk},
      {"digest of other bytes", 200, md5("other"), true, 3, kFail},
  };
  std::string upper = md5(body);
  for (char& c : upper) c = static_cast<char>(toupper(c));
  // Index 5 is the "in capitals" row, so adding or moving rows ahead of it means changing this
  // number.
  cases[5].digest = upper;
  Listener listener("listener");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outcomes().clear();
    // The running number gives each case its own URL, local file and kind, so no case can meet the
    // leftovers of an earlier one.
    const std::string remote = "/pic/" + std::to_string(++n) + ".png";
    serve(remote, body, c.status);
    const std::string local = m_dir.file("rooms/" + std::to_string(n) + ".png");
    const unsigned char kind = static_cast<unsigned char>(n);
    ASSERT_TRUE(m_util.download(m_peer.url(remote), local, kind, c.digest, c.listener ? &listener : nullptr));
    ASSERT_TRUE(framesUntil([] { return !outcomes().empty(); }));
    // Waiting on after the first outcome is what lets the comparison below prove that exactly one
    // was told.
    settle();
    EXPECT_EQ(outcomes(),
              std::vector<std::string>{line(c.listener ? "listener" : "state", c.result, n, local, c.text)});
    EXPECT_EQ(m_util.pendingCount(), 0u);
    EXPECT_EQ(testsupport::readFile(local), c.result == 2 ? body : std::string());
    if (!c.digest.empty()) {
      // A body with the wrong digest is fetched again until ten requests have been made, and only
      // then reported as failed. A matching digest needs one. The 404 cases carry no digest and
      // are not counted here.
      EXPECT_EQ(m_peer.requests(remote).size(), c.result == 2 ? 1u : 10u);
    }
  }
}

TEST_F(DownloadUtilTest, ASecondRequestForAPendingUrlReplacesItsEntryAndIsToldOnce) {
  // The 300 ms delay keeps the first request pending while the second one for the same URL is
  // made.
  serve("/pic/a.png", "late picture", 200, 300);
  Listener first("first"), second("second");
  const std::string p1 = m_dir.file("one/a.png"), p2 = m_dir.file("two/a.png");
  ASSERT_TRUE(m_util.download(m_peer.url("/pic/a.png"), p1, 1, "", &first));
  m_util.update();
  ASSERT_TRUE(m_util.download(m_peer.url("/pic/a.png"), p2, 4, "", &second));
  EXPECT_EQ(m_util.pendingCount(), 1u);
  ASSERT_TRUE(framesUntil([] { return !outcomes().empty(); }));
  settle();
  // The first listener hears nothing: listener, kind and path all come from the second request.
  EXPECT_EQ(outcomes(), std::vector<std::string>{line("second", 2, 4, p2, kOk)});
  EXPECT_EQ(testsupport::readFile(p2), "late picture");
}

TEST_F(DownloadUtilTest, TheManagerGoesOnTheFirstEmptyFrameAndComesBackWithTheNextRequest) {
  EXPECT_FALSE(m_util.hasManager());
  m_util.update();
  // A frame without any request must not create a manager.
  EXPECT_EQ(m_managers.made(), 0u);
  serve("/pic/r.png", "room");
  ASSERT_TRUE(m_util.download(m_peer.url("/pic/r.png"), m_dir.file("r.png"), 1, "", nullptr));
  EXPECT_TRUE(m_util.hasManager());
  EXPECT_EQ(m_managers.made(), 1u);
  ASSERT_TRUE(framesUntil([] { return !outcomes().empty(); }));
  // The frame that told the outcome keeps the manager; the next one, with nothing
  // pending, destroys it.
  EXPECT_TRUE(m_util.hasManager());
  m_util.update();
  EXPECT_FALSE(m_util.hasManager());
  ASSERT_TRUE(m_util.download(m_peer.url("/pic/r.png"), m_dir.file("r2.png"), 1, "", nullptr));
  EXPECT_TRUE(m_util.hasManager());
  EXPECT_EQ(m_managers.made(), 2u);
  // The list still holds the first outcome, so the second download is finished at size 2.
  ASSERT_TRUE(framesUntil([] { return outcomes().size() == 2; }));
  EXPECT_EQ(outcomes()[1], line("state", 2, 1, m_dir.file("r2.png"), kOk));
}

TEST_F(DownloadUtilTest, AUrlAskedForAgainAfterItsOutcomeIsFetchedAgain) {
  // The manager outlives the first outcome while another download is pending.
  serve("/pic/slow.png", "slow", 200, 1500);
  peer::HttpReply one, two;
  one.body = "first bytes";
  two.body = "second bytes";
  // The two replies differ, so the file's content tells which request it came from.
  m_peer.script("/pic/x.png", std::vector<peer::HttpReply>{one, two});
  ASSERT_TRUE(m_util.download(m_peer.url("/pic/slow.png"), m_dir.file("slow.png"), 1, "", nullptr));
  ASSERT_TRUE(m_util.download(m_peer.url("/pic/x.png"), m_dir.file("x.png"), 1, "", nullptr));
  ASSERT_TRUE(framesUntil([] { return !outcomes().empty(); }));
  ASSERT_EQ(outcomes()[0], line("state", 2, 1, m_dir.file("x.png"), kOk));
  // The same manager must still be there, otherwise the repeated request would start from a fresh
  // one and prove nothing.
  ASSERT_TRUE(m_util.hasManager());
  ASSERT_TRUE(m_util.download(m_peer.url("/pic/x.png"), m_dir.file("x.png"), 1, "", nullptr));
  // The three outcomes are the quick file twice and the slow one once. Their order after the first
  // is left open.
  ASSERT_TRUE(framesUntil([] { return outcomes().size() == 3; }));
  EXPECT_EQ(m_peer.requests("/pic/x.png").size(), 2u);
  EXPECT_EQ(testsupport::readFile(m_dir.file("x.png")), "second bytes");
}

TEST_F(DownloadUtilTest, AReportMayAskForTheNextDownload) {
  struct Chain : CDownloadUtil::IListener {
    void onDownloadFinished(unsigned char result, unsigned char kind, const std::string& path,
                            const std::string& text) override {
      outcomes().push_back(line("chain", result, kind, path, text));
      // The new request is made from inside update(), while the finished entry is still being
      // reported. Only kind 1 asks again, so the chain ends with the second file, which has kind
      // 2.
      if (kind == 1) util->download(next, path + ".next", 2, "", this);
    }
    CDownloadUtil* util = nullptr;
    std::string next;
  } chain;
  serve("/pic/1.png", "one");
  serve("/pic/2.png", "two");
  chain.util = &m_util;
  chain.next = m_peer.url("/pic/2.png");
  ASSERT_TRUE(m_util.download(m_peer.url("/pic/1.png"), m_dir.file("1.png"), 1, "", &chain));
  ASSERT_TRUE(framesUntil([] { return outcomes().size() == 2; }));
  EXPECT_EQ(outcomes()[1], line("chain", 2, 2, m_dir.file("1.png") + ".next", kOk));
  EXPECT_EQ(testsupport::readFile(m_dir.file("1.png.next")), "two");
}

TEST_F(DownloadUtilTest, TheTopStatesFrameEventPollsTheDownloads) {
  serve("/pic/f.png", "framed");
  ASSERT_TRUE(m_util.download(m_peer.url("/pic/f.png"), m_dir.file("f.png"), 1, "", nullptr));
  for (int i = 0; i < 5000 && outcomes().empty(); ++i) {
    // Nothing here calls m_util.update(). DownloadState does not override the frame event, so the
    // one of CStateGameNew runs and has to reach the downloader itself.
    ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(outcomes(), std::vector<std::string>{line("state", 2, 1, m_dir.file("f.png"), kOk)});
  // With nothing pending, one more frame event destroys the manager, just as a direct update()
  // does.
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.016f);
  EXPECT_FALSE(m_util.hasManager());
}

// The result is what follows the last slash or backslash, so a path ending in a slash gives an
// empty name.
TEST(DownloadUtilNames, NormalizePathKeepsTheFileName) {
  EXPECT_EQ(CDownloadUtil::normalizePath("http://h/a/b/12_3.png"), "12_3.png");
  EXPECT_EQ(CDownloadUtil::normalizePath("c:\\pics\\room\\7.jpg"), "7.jpg");
  EXPECT_EQ(CDownloadUtil::normalizePath("plain.png"), "plain.png");
  EXPECT_EQ(CDownloadUtil::normalizePath("dir/"), "");
}

TEST(DownloadUtilInstance, RegistersItselfWhileItLives) {
  EXPECT_EQ(CDownloadUtil::getSingletonPtr(), nullptr);
  {
    // The inner block ends the object's life, so the check after it sees the pointer reset by the
    // destructor.
    CDownloadUtil util;
    EXPECT_EQ(CDownloadUtil::getSingletonPtr(), &util);
  }
  EXPECT_EQ(CDownloadUtil::getSingletonPtr(), nullptr);
}

}  // namespace
