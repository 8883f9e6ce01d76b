// Downloads that go wrong on the way, and how they still end well (or fail plainly).
#include "FetchTestSupport.h"

namespace fetchtest {
namespace {

// The old task still holds the URL until its next step, while a new entry for the same URL is
// already queued. Both that entry and the one behind it must finish.
TEST_F(FetchTest, RunningUrlRemovedAndAddedAgainDoesNotStallTheQueue) {
  const std::string body = patterned(400000, 5);
  peer::HttpReply r;
  r.body = body;
  r.chunk = 20000;
  m_peer.script("/a", r);
  m_peer.script("/b", peer::HttpReply{200, "", {}, "second"});
  auto m = manual();
  const std::string a = m_peer.url("/a"), b = m_peer.url("/b");
  ASSERT_TRUE(m->addTask(a, m_dir + "/a", ""));
  // Stops at the first counted bytes, far short of 400000, so the removal hits a transfer in
  // progress.
  for (int i = 0; i < 4000 && stateOf(*m, a).bytesDone == 0; ++i) {
    m->tick(0.3f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(stateOf(*m, a).state, 8);
  m->removeTask(a);
  ASSERT_TRUE(m->addTask(a, m_dir + "/a", ""));
  ASSERT_TRUE(m->addTask(b, m_dir + "/b", ""));
  m->tick(0.3f);
  EXPECT_NE(stateOf(*m, a).state, 3);  // the stopped task published nothing over the new entry
  runAll(*m, {a, b});
  EXPECT_EQ(stateOf(*m, a).state, 7);
  EXPECT_EQ(stateOf(*m, b).state, 7);
  EXPECT_EQ(readFile(m_dir + "/a"), body);
  EXPECT_EQ(readFile(m_dir + "/b"), "second");
}

// Attempts are refused at first because nothing listens on the port; then a server appears there
// and the same task finishes. State 5 must not show up in between, since it stands for a final
// failure.
TEST_F(FetchTest, RetriedAttemptsShowConnectingNotFailed) {
  const int port = closedPort();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/late";
  auto m = manual();
  ASSERT_TRUE(m->addTask(url, m_dir + "/late", ""));
  std::vector<int> seen;
  int failures = 0;
  for (int i = 0; i < 4000 && failures < 2; ++i) {
    m->tick(0.3f);
    const int s = stateOf(*m, url).state;
    // State 1 straight after 4 means that one attempt ended and the next one is connecting.
    if (!seen.empty() && seen.back() == 4 && s == 1) ++failures;  // an attempt was refused
    seen.push_back(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(failures, 2);
  // Takes over the port that refused connections so far. Two failures leave the task attempts to
  // spare.
  peer::ScriptedHttpPeer late(port);
  ASSERT_TRUE(late.running());
  late.script("/late", peer::HttpReply{200, "", {}, "arrived"});
  const std::vector<int> rest = run(*m, url);
  seen.insert(seen.end(), rest.begin(), rest.end());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 5), 0);
  EXPECT_EQ(seen.back(), 7);
  EXPECT_EQ(readFile(m_dir + "/late"), "arrived");
}

// A file cannot be renamed over a folder, so commit() fails on each attempt until the attempts run
// out. The task must end in 5 without ever showing 7, and neither the folder nor the downloaded
// bytes may be lost.
TEST_F(FetchTest, FinalPathThatCannotBeReplacedNeverFinishes) {
  const std::string body = patterned(3000);
  m_peer.script("/f", peer::HttpReply{200, "", {}, body});
  const std::string local = m_dir + "/taken";
  std::filesystem::create_directories(local);
  writeFile(local + "/inside", "keep");
  auto m = manual();
  const std::string url = m_peer.url("/f");
  ASSERT_TRUE(m->addTask(url, local, ""));
  const std::vector<int> seen = run(*m, url);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 7), 0);
  EXPECT_EQ(seen.back(), 5);
  EXPECT_EQ(readFile(local + "/inside"), "keep");
  EXPECT_EQ(readFile(local + ".velatmpfile"), body);  // the bytes are kept
}

// The leftover holds 1000 wrong bytes and the server answers the range with a plain 200. Had
// checkResponse() not discarded the leftover, the file would be 2500 bytes long with the wrong
// start.
TEST_F(FetchTest, WholeReplyToARangeReplacesThePartialFile) {
  const std::string body = patterned(1500, 8);
  peer::HttpReply whole{200, "", {}, body};
  whole.honourRange = false;
  m_peer.script("/whole", whole);
  const std::string local = m_dir + "/whole";
  writeFile(local + ".velatmpfile", std::string(1000, 'g'));
  auto m = manual();
  const std::string url = m_peer.url("/whole");
  ASSERT_TRUE(m->addTask(url, local, ""));
  std::vector<_tTaskState> records;
  run(*m, url, 4000, &records);
  EXPECT_EQ(records.back().state, 7);
  EXPECT_EQ(records.back().bytesTotal, 1500u);
  EXPECT_EQ(readFile(local), body);
  // One request is enough: a 200 reply to a range is used at once and does not cost an attempt.
  ASSERT_EQ(m_peer.requests("/whole").size(), 1u);
  EXPECT_EQ(m_peer.requests("/whole")[0].header("Range"), "bytes=1000-");
}

// The first reply starts at 0 although 1000 was asked for; appending it would repeat the first
// 1000 bytes. The attempt has to fail before anything is written.
TEST_F(FetchTest, PartialReplyFromTheWrongOffsetIsAFailedAttempt) {
  const std::string body = patterned(1500, 6);
  peer::HttpReply wrong{206, "", {{"Content-Range", "bytes 0-1499/1500"}}, body};
  wrong.honourRange = false;
  peer::HttpReply right{200, "", {}, body};
  m_peer.script("/part", std::vector<peer::HttpReply>{wrong, right});
  const std::string local = m_dir + "/part";
  writeFile(local + ".velatmpfile", body.substr(0, 1000));
  auto m = manual();
  const std::string url = m_peer.url("/part");
  ASSERT_TRUE(m->addTask(url, local, ""));
  EXPECT_EQ(run(*m, url).back(), 7);
  EXPECT_EQ(readFile(local), body);
  const auto asked = m_peer.requests("/part");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].header("Range"), "bytes=1000-");
  // The same offset again shows that the refused reply left the temporary file at 1000 bytes.
  EXPECT_EQ(asked[1].header("Range"), "bytes=1000-");
}

// The connection closes after 60000 of 150000 bytes, and the next attempt asks for the rest. The
// leftover does not match the digest yet, so the receiver keeps it; the final check then covers
// both pieces together.
TEST_F(FetchTest, BodyEndingEarlyIsResumed) {
  const std::string body = patterned(150000, 11);
  peer::HttpReply cut{200, "", {}, body};
  cut.closeAfter = 60000;
  peer::HttpReply rest{200, "", {}, body};
  m_peer.script("/cut", std::vector<peer::HttpReply>{cut, rest});
  auto m = manual();
  const std::string url = m_peer.url("/cut");
  ASSERT_TRUE(m->addTask(url, m_dir + "/cut", md5Of(body)));
  const std::vector<int> seen = run(*m, url);
  EXPECT_EQ(seen.back(), 7);
  EXPECT_EQ(readFile(m_dir + "/cut"), body);
  const auto asked = m_peer.requests("/cut");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].header("Range"), "bytes=60000-");
}

// One body stops after 100 bytes while the other needs about 50 ms for its ten chunks. The stalled
// task must not hold up the other, and it recovers by itself once the low-speed time-out set in
// SetUp() breaks the transfer off.
TEST_F(FetchTest, StalledTransferFailsWhileAnotherFinishes) {
  const std::string body = patterned(50000, 12);
  peer::HttpReply stall{200, "", {}, body};
  stall.stallAfter = 100;
  m_peer.script("/stall", std::vector<peer::HttpReply>{stall, peer::HttpReply{200, "", {}, body}});
  peer::HttpReply other{200, "", {}, patterned(200000, 13)};
  other.chunk = 20000;
  other.paceMs = 5;
  m_peer.script("/other", other);
  auto m = manual();
  const std::string a = m_peer.url("/stall"), b = m_peer.url("/other");
  ASSERT_TRUE(m->addTask(a, m_dir + "/stall", ""));
  ASSERT_TRUE(m->addTask(b, m_dir + "/other", ""));
  int stateOfAWhenBFinished = -1;
  for (int i = 0; i < 20000; ++i) {
    m->tick(0.3f);
    const int sa = stateOf(*m, a).state, sb = stateOf(*m, b).state;
    // Keeps the state from the first tick on which the second download reads as finished; later
    // ticks do not overwrite it.
    if (sb == 7 && stateOfAWhenBFinished < 0) stateOfAWhenBFinished = sa;
    if (sa == 7 && sb == 7) break;
    if (sa == 5 || sb == 5) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(stateOfAWhenBFinished, 8);  // still waiting on its stalled body
  EXPECT_EQ(stateOf(*m, a).state, 7);
  EXPECT_EQ(readFile(m_dir + "/stall"), body);
  const auto asked = m_peer.requests("/stall");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].header("Range"), "bytes=100-");
}

// One byte every 900 ms brings 2 or 3 bytes into the 2 second window, far below 1024, so giveUp()
// ends the task. The old file survives because commit() is never reached.
TEST_F(FetchTest, BodyDrippingBelowTheStallRuleFailsAndKeepsTheOldFile) {
  // The long low-speed limit keeps the transfer itself from failing first, which would lead to a
  // retry instead of giveUp(). TearDown() puts the saved values back.
  Os::setInternetTimeouts({2000, 30});  // the drip passes the low-speed rule
  peer::HttpReply drip{200, "", {}, patterned(5000, 14)};
  drip.chunk = 1;
  drip.paceMs = 900;
  m_peer.script("/drip", drip);
  const std::string local = m_dir + "/drip";
  writeFile(local, "downloaded before");
  CManagerImpl::Options o;
  o.startWorker = false;
  o.stallBytes = 1024;
  o.stallSeconds = 2;
  CManagerImpl m(o);
  const std::string url = m_peer.url("/drip");
  ASSERT_TRUE(m.addTask(url, local, ""));
  const auto started = std::chrono::steady_clock::now();
  std::vector<_tTaskState> records;
  run(m, url, 4000, &records);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(records.back().state, 5);
  // Below 2 seconds the window could not have closed yet; the upper bound rules out a second
  // attempt or a wait for the whole body.
  EXPECT_GE(took, 2.0);
  EXPECT_LT(took, 6.0);
  EXPECT_LT(records.back().bytesDone, 1024u);
  EXPECT_EQ(readFile(local), "downloaded before");
  EXPECT_EQ(m_peer.requests("/drip").size(), 1u);  // given up, not retried
}

// Chunks of 600 bytes every 350 ms put at least two, 1200 bytes, into each full one second window
// while the body lasts. That is above 1024, so the pauses between chunks must not count as a
// stall.
TEST_F(FetchTest, SlowBodyAboveTheStallRuleFinishes) {
  const std::string body = patterned(2400, 15);
  peer::HttpReply slow{200, "", {}, body};
  slow.chunk = 600;
  slow.paceMs = 350;
  m_peer.script("/slow", slow);
  CManagerImpl::Options o;
  o.startWorker = false;
  o.stallBytes = 1024;
  o.stallSeconds = 1;
  CManagerImpl m(o);
  const std::string url = m_peer.url("/slow");
  ASSERT_TRUE(m.addTask(url, m_dir + "/slow", ""));
  EXPECT_EQ(run(m, url).back(), 7);
  EXPECT_EQ(readFile(m_dir + "/slow"), body);
}

// addTask() accepts the entry, but it stands at 5 before the first tick and stays there. Used as
// an extension, this text would put slashes into the temporary path, so the check covers folders
// as well as files.
TEST_F(FetchTest, DigestThatIsNoDigestFailsAtOnceAndWritesNothing) {
  m_peer.script("/x", peer::HttpReply{200, "", {}, "payload"});
  const std::string inner = m_dir + "/a/b";
  std::filesystem::create_directories(inner);
  auto m = manual();
  const std::string url = m_peer.url("/x");
  ASSERT_TRUE(m->addTask(url, inner + "/file", "../../x"));
  EXPECT_EQ(stateOf(*m, url).state, 5);
  for (int i = 0; i < 10; ++i) m->tick(0.3f);
  EXPECT_EQ(stateOf(*m, url).state, 5);
  EXPECT_TRUE(m_peer.requests().empty());
  EXPECT_EQ(filesIn(m_dir), (std::vector<std::string>{"a", "a/b"}));
}

}  // namespace
}  // namespace fetchtest
