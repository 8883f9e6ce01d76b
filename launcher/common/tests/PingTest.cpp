#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "common/PingUrl.h"

namespace {

// A look-up the test holds back until it lets go.
struct HeldLookup {
  std::mutex lock;
  std::condition_variable cv;
  bool released = false;
  int started = 0;
  int finished = 0;
};

class PingTest : public ::testing::Test {
 protected:
  void TearDown() override { CDns::setLookupFunction(nullptr); }
};

TEST_F(PingTest, HostOfACandidate) {
  EXPECT_EQ(CPingUrl::hostOf("HTTP://127.0.0.1/x"), "127.0.0.1");
  EXPECT_EQ(CPingUrl::hostOf("http://h.example/a/b"), "h.example");
  EXPECT_EQ(CPingUrl::hostOf("h.example/a"), "h.example");
  EXPECT_EQ(CPingUrl::hostOf("HtTp://h"), "h");
}

TEST_F(PingTest, PingsTheHostOfTheCandidate) {
  std::mutex lock;
  std::vector<std::string> asked;
  CDns::setLookupFunction([&](const std::string& host, std::string& address) {
    std::lock_guard<std::mutex> hold(lock);
    asked.push_back(host);
    address = host;  // already an address
    return 0;
  });
  Os::CEvent stop(true, false);
  CWinPing pinger(stop);
  const int result = CPingUrl::pingOne("HTTP://127.0.0.1/x", pinger);
  {
    std::lock_guard<std::mutex> hold(lock);
    ASSERT_EQ(asked, std::vector<std::string>{"127.0.0.1"});
  }
  if (!pinger.ready()) {
    // Neither ICMP datagram sockets (ping_group_range) nor raw sockets are allowed here.
    std::cout << "[ case ] no ICMP socket: the pinger is not ready\n";
    EXPECT_EQ(result, CWinPing::kFailed);
    return;
  }
  std::cout << "[ case ] ICMP through a " << (pinger.usesRawSocket() ? "raw" : "datagram") << " socket\n";
  EXPECT_EQ(result, CWinPing::kReplied);
  EXPECT_EQ(pinger.lastResult(), CWinPing::kReplied);
}

TEST_F(PingTest, FailedLookUpSendsNothing) {
  CDns::setLookupFunction([](const std::string&, std::string&) { return 11001; });
  Os::CEvent stop(true, false);
  CWinPing pinger(stop);
  int rtt = -1;
  EXPECT_EQ(pinger.ping(rtt, "nowhere", 8, 1000, 59, false), CWinPing::kFailed);
  EXPECT_EQ(rtt, -1);
}

TEST_F(PingTest, StopAllEndsPingsWaitingOnALookUpAndTheLateReportReachesNobody) {
  auto held = std::make_shared<HeldLookup>();
  CDns::setLookupFunction([held](const std::string& host, std::string& address) {
    std::unique_lock<std::mutex> hold(held->lock);
    ++held->started;
    held->cv.notify_all();
    held->cv.wait(hold, [&] { return held->released; });
    address = host;
    ++held->finished;
    held->cv.notify_all();
    return 0;
  });
  {
    CPingUrl run;
    run.setCandidates({"http://127.0.0.1/a", "http://127.0.0.1/b", "127.0.0.1"});
    run.pingAll(3000);
    {
      std::unique_lock<std::mutex> hold(held->lock);
      ASSERT_TRUE(held->cv.wait_for(hold, std::chrono::seconds(10), [&] { return held->started == 3; }));
    }
    const bool anyReady = run.pingers()[0]->ready();
    const auto before = std::chrono::steady_clock::now();
    run.stopAll();  // returns although no look-up has answered
    // Far sooner than the 5000 rounds after which a ping gives up by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2500));
    for (const auto& p : run.pingers()) EXPECT_EQ(p->lastResult(), CWinPing::kFailed);
    if (!anyReady) std::cout << "[ case ] no ICMP socket: pingers not ready, nothing waited\n";
  }
  // The pingers are gone; the look-ups answer now and reach nobody.
  {
    std::unique_lock<std::mutex> hold(held->lock);
    held->released = true;
    held->cv.notify_all();
    ASSERT_TRUE(held->cv.wait_for(hold, std::chrono::seconds(10), [&] { return held->finished == 3; }));
  }
  // Give the detached threads the moment they need to return after their last report.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST_F(PingTest, ARunCanStartAgainAfterAStop) {
  CDns::setLookupFunction([](const std::string& host, std::string& address) {
    address = host;
    return 0;
  });
  CPingUrl run;
  run.setCandidates({"http://127.0.0.1/"});
  run.pingAll(3000);
  run.pingAll(3000);  // stops and joins the first run
  run.stopAll();
  run.setCandidates({"http://127.0.0.1/", "http://127.0.0.1/"});
  EXPECT_EQ(run.pingers().size(), 2u);
  run.setCandidates({"http://127.0.0.1/"});
  EXPECT_EQ(run.pingers().size(), 2u);  // pingers are never removed
}

}  // namespace
