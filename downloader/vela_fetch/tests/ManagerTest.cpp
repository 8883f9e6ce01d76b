// The manager: entries, queue, task limit, worker ticks, connection limit.
#include "FetchTestSupport.h"

#include <atomic>
#include <mutex>

namespace fetchtest {
namespace {

// One queued entry starts per tick until the limit of three is reached. The other two must stay
// queued until a running task ends, and all five files must still come out right.
TEST_F(FetchTest, ThreeTasksStartOnSuccessiveTicksAndTwoWait) {
  std::vector<std::string> urls;
  for (int i = 0; i < 5; ++i) {
    peer::HttpReply r;
    r.body = patterned(300000, i + 1);
    r.chunk = 30000;
    m_peer.script("/q" + std::to_string(i), r);
    urls.push_back(m_peer.url("/q" + std::to_string(i)));
  }
  auto m = manual();
  m->setMaxTasks(3);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(m->addTask(urls[i], m_dir + "/q" + std::to_string(i), ""));

  auto waiting = [&] {
    // State 3 marks an entry that is still queued.
    int n = 0;
    for (const auto& u : urls) n += stateOf(*m, u).state == 3;
    return n;
  };
  for (int t = 1; t <= 3; ++t) {
    m->tick(0.3f);
    EXPECT_EQ(waiting(), 5 - t) << "tick " << t;
    EXPECT_NE(stateOf(*m, urls[t - 1]).state, 3) << "tick " << t;
  }
  // More ticks must not start a fourth task. The bodies are 300000 bytes long so that none ends
  // during these few milliseconds and frees a place.
  for (int t = 0; t < 4; ++t) {
    m->tick(0.3f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(stateOf(*m, urls[3]).state, 3);
  EXPECT_EQ(stateOf(*m, urls[4]).state, 3);

  runAll(*m, urls);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(stateOf(*m, urls[i]).state, 7) << i;
    EXPECT_EQ(readFile(m_dir + "/q" + std::to_string(i)), patterned(300000, i + 1)) << i;
  }
  // A lower limit keeps the tasks that exist usable.
  m->setMaxTasks(1);
  // The query makes this a new URL to the manager, so it is not refused as a known one.
  ASSERT_TRUE(m->addTask(m_peer.url("/q0") + "?again", m_dir + "/again", ""));
  EXPECT_EQ(run(*m, m_peer.url("/q0") + "?again").back(), 7);
}

// An entry outlives its download: the URL is refused while queued, running, finished or failed,
// even with another local path, until removeTask() drops it.
TEST_F(FetchTest, KnownUrlsAreRefusedUntilRemoved) {
  m_peer.script("/ok", peer::HttpReply{200, "", {}, patterned(300000)});
  m_peer.script("/bad", peer::HttpReply{404, "", {}, "x"});
  auto m = manual();
  const std::string ok = m_peer.url("/ok"), bad = m_peer.url("/bad");

  ASSERT_TRUE(m->addTask(ok, m_dir + "/ok", ""));
  EXPECT_FALSE(m->addTask(ok, m_dir + "/other", ""));  // queued
  m->tick(0.3f);
  m->tick(0.3f);
  EXPECT_EQ(stateOf(*m, ok).state, 1);
  EXPECT_FALSE(m->addTask(ok, m_dir + "/ok", ""));  // running
  run(*m, ok);
  EXPECT_EQ(stateOf(*m, ok).state, 7);
  EXPECT_FALSE(m->addTask(ok, m_dir + "/ok", ""));  // finished

  ASSERT_TRUE(m->addTask(bad, m_dir + "/bad", ""));
  run(*m, bad);
  EXPECT_EQ(stateOf(*m, bad).state, 5);
  EXPECT_FALSE(m->addTask(bad, m_dir + "/bad", ""));  // failed

  m->removeTask(ok);
  m->removeTask(bad);
  EXPECT_TRUE(m->addTask(ok, m_dir + "/ok2", ""));
  EXPECT_TRUE(m->addTask(bad, m_dir + "/bad", ""));
  // A queued request that is removed never starts.
  m->removeTask(bad);
  run(*m, ok);
  // The ten requests come from the first run, as a 404 is tried again until the attempts run out.
  // An eleventh would mean that the entry removed from the queue had started.
  EXPECT_EQ(m_peer.requests("/bad").size(), 10u);
}

// Asking for an unknown URL returns true and leaves the record as it was, which stateOf() relies
// on to detect absent entries. Removing such a URL and destroying a null manager must do nothing
// harmful.
TEST_F(FetchTest, UnknownUrlLeavesTheRecordAlone) {
  auto m = manual();
  _tTaskState s;
  s.state = 42;
  s.bytesDone = 7;
  s.speed = 1.5f;
  EXPECT_TRUE(m->getTaskState("http://127.0.0.1/none", s));
  EXPECT_EQ(s.state, 42);
  EXPECT_EQ(s.bytesDone, 7u);
  EXPECT_FLOAT_EQ(s.speed, 1.5f);
  EXPECT_FLOAT_EQ(m->getProgress("http://127.0.0.1/none"), 0.0f);
  m->removeTask("http://127.0.0.1/none");
  EXPECT_FALSE(m->reserved3(1, 2));
  HttpDownloader::destroyDownloadMgr(nullptr);
}

// With a limit of one task, a removal in the middle of a body must free the task for another URL.
// The bytes received so far stay on disk, and adding the URL again continues from them.
TEST_F(FetchTest, RemoveDuringReadFreesTheTaskAndAddingAgainResumes) {
  const std::string body = patterned(400000, 9);
  peer::HttpReply r;
  r.body = body;
  r.chunk = 20000;
  m_peer.script("/long", r);
  m_peer.script("/next", peer::HttpReply{200, "", {}, "next"});
  auto m = manual();
  m->setMaxTasks(1);
  const std::string url = m_peer.url("/long");
  const std::string local = m_dir + "/long";
  ASSERT_TRUE(m->addTask(url, local, ""));
  uint32_t done = 0;
  // Leaves the loop with at least 60000 but fewer than 400000 bytes, so there is both something to
  // resume and something left to fetch.
  for (int i = 0; i < 4000 && done < 60000; ++i) {
    m->tick(0.3f);
    done = stateOf(*m, url).bytesDone;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_GE(done, 60000u);
  ASSERT_LT(done, 400000u);
  m->removeTask(url);
  EXPECT_EQ(stateOf(*m, url).state, -1);  // the entry is gone

  // The one task is free at its next step: another URL starts on that very tick.
  const std::string next = m_peer.url("/next");
  ASSERT_TRUE(m->addTask(next, m_dir + "/next", ""));
  m->tick(0.3f);
  EXPECT_EQ(stateOf(*m, next).state, 8);
  // The file holds exactly the bytes last reported: the step that saw the removal read nothing
  // more from the old transfer.
  EXPECT_EQ(readFile(local + ".velatmpfile"), body.substr(0, done));
  run(*m, next);

  ASSERT_TRUE(m->addTask(url, local, ""));
  EXPECT_EQ(run(*m, url).back(), 7);
  EXPECT_EQ(readFile(local), body);
  const auto asked = m_peer.requests("/long");
  ASSERT_EQ(asked.size(), 2u);
  // Two requests in all, the second starting where the first was cut off.
  EXPECT_EQ(asked[1].header("Range"), "bytes=" + std::to_string(done) + "-");
}

// Pairs a version text in the registry file with the answer expected from setMaxConnections(). An
// empty text writes a blank version, while a null one leaves the line out.
struct VersionCase {
  const char* text;  // nullptr: no value
  bool accepted;
};

TEST_F(FetchTest, ConnectionLimitNeedsABrowserVersionAboveFour) {
  // Both a dot and a leading number above four are needed: "11.0" passes, "11" lacks the dot, and
  // "4.0" is not above four.
  const VersionCase cases[] = {{"11.0", true}, {"4.0", false}, {"11", false},   {"5.1.2", true},
                               {"4", false},   {"", false},    {nullptr, false}};
  const std::string section = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Internet Explorer]\n";
  for (const VersionCase& c : cases) {
    if (c.text)
      writeFile(m_dir + "/registry.ini", section + "Version=" + c.text + "\n");
    else
      writeFile(m_dir + "/registry.ini", section);
    auto m = manual();
    EXPECT_EQ(m->setMaxConnections(2), c.accepted) << (c.text ? c.text : "(none)");
  }
}

// Runs the same two downloads twice, once with a version that lets the limit take effect and once
// with one that does not. Each body takes about 200 ms, 20 chunks at 10 ms, so unlimited downloads
// overlap and the server sees two connections at once.
TEST_F(FetchTest, ConnectionLimitHoldsTheSecondDownloadBack) {
  const std::string section = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Internet Explorer]\n";
  for (bool limited : {true, false}) {
    // A new server per round, so the highest count of connections starts from zero again.
    peer::ScriptedHttpPeer peer;
    writeFile(m_dir + "/registry.ini", section + (limited ? "Version=8.0\n" : "Version=4.0\n"));
    peer::HttpReply slow;
    slow.body = patterned(200000);
    slow.chunk = 10000;
    slow.paceMs = 10;
    peer.script("/a", slow);
    peer.script("/b", slow);
    auto m = manual();
    EXPECT_EQ(m->setMaxConnections(1), limited);
    const std::string a = peer.url("/a"), b = peer.url("/b");
    ASSERT_TRUE(m->addTask(a, m_dir + "/a", ""));
    ASSERT_TRUE(m->addTask(b, m_dir + "/b", ""));
    runAll(*m, {a, b});
    EXPECT_EQ(stateOf(*m, a).state, 7);
    EXPECT_EQ(stateOf(*m, b).state, 7);
    EXPECT_EQ(peer.maxConcurrent(), limited ? 1 : 2) << (limited ? "limited" : "unlimited");
    std::error_code ec;
    std::filesystem::remove(m_dir + "/a", ec);
    std::filesystem::remove(m_dir + "/b", ec);
  }
}

// The clock is simulated: it moves only when the worker sleeps, by the time asked for, so the tick
// lengths do not depend on the machine's load. Each tick must report 0.3 seconds.
TEST(FetchWorker, TicksComeOnPassesMoreThanAFifthOfASecondApart) {
  std::atomic<uint32_t> now{5000};
  std::mutex lock;
  std::vector<float> ticks;
  CManagerImpl::Options o;
  o.clock = [&] { return now.load(); };
  o.sleep = [&](uint32_t ms) {
    now += ms;
    // A short real pause keeps the worker from spinning while the simulated time runs ahead.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  o.onTick = [&](float x) {
    // Called from the worker thread while the test thread reads the size of the same vector.
    std::lock_guard<std::mutex> hold(lock);
    ticks.push_back(x);
  };
  {
    // Destroyed at the end of this block. The checks below read ticks without the lock and so
    // depend on the worker having ended by then.
    CManagerImpl m(o);
    for (int i = 0; i < 5000; ++i) {
      {
        std::lock_guard<std::mutex> hold(lock);
        if (ticks.size() >= 6) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ASSERT_GE(ticks.size(), 6u);
  for (float x : ticks) EXPECT_NEAR(x, 0.3f, 1e-4f);
}

// No tick is called here: the manager's own worker has to carry the download through, digest check
// included. The wait is bounded at 2000 polls of 10 ms, about 20 seconds.
TEST_F(FetchTest, WorkerDownloadsOnItsOwn) {
  const std::string body = patterned(120000, 4);
  m_peer.script("/w", peer::HttpReply{200, "", {}, body});
  HttpDownloader::IManager* m = HttpDownloader::createDownloadMgr();
  ASSERT_NE(m, nullptr);
  const std::string url = m_peer.url("/w");
  ASSERT_TRUE(m->addTask(url, m_dir + "/w", md5Of(body)));
  _tTaskState s;
  for (int i = 0; i < 2000 && s.state != 7 && s.state != 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m->getTaskState(url, s);
  }
  EXPECT_EQ(s.state, 7);
  EXPECT_EQ(readFile(m_dir + "/w"), body);
  HttpDownloader::destroyDownloadMgr(m);
}

// Eight threads ask for the instance at about the same time, and all must get the same address.
// Each writes its own element, and the vector is read after the joins, so no lock is needed.
TEST(FetchInstance, OneManagerForEveryCaller) {
  std::vector<HttpDownloader::IManager*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &HttpDownloader::IManager::getInstance(); });
  for (auto& t : threads) t.join();
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

}  // namespace
}  // namespace fetchtest
