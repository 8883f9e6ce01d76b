/*
 * Gives each test its own temporary folder, a loopback server with scripted replies and short
 * time-outs. A manager from manual() has no worker thread, so downloads move only when a test
 * ticks it, usually through run() or runAll(). These stop at state 7, finished, or 5, failed, and
 * pause between ticks so that the server threads can send. The free functions build repeatable
 * bodies and handle the files that tests compare.
 */
#pragma once
// Shared by the downloader tests: a temporary folder, a scripted loopback peer,
// short time-outs and a manager ticked by hand.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "basekit/CMD5.h"
#include "http/ScriptedHttpPeer.h"
#include "oskit/Internet.h"
#include "oskit/Registry.h"
#include "support/TempDir.h"
#include "vela_fetch/CManagerImpl.h"

namespace fetchtest {

using HttpDownloader::_tTaskState;
using HttpDownloader::CManagerImpl;

// The same length and seed give the same bytes, so a test can rebuild a body instead of storing
// it. Bits 16 to 23 are taken because the low bits of such a generator repeat after short cycles.
inline std::string patterned(size_t n, uint32_t seed = 7) {
  std::string s(n, '\0');
  uint32_t x = seed;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

inline std::string md5Of(const std::string& bytes) {
  Co::CMD5 md5;
  md5.feed(bytes);
  return md5.hex();
}

// A missing file reads as an empty string, just like an empty one.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

// A loopback port on which nothing listens.
inline int closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding with port 0 lets the system pick a free port; getsockname() then tells which one, and
  // closing the socket frees it again.
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Consecutive repeats dropped.
inline std::vector<int> distinct(const std::vector<int>& values) {
  std::vector<int> out;
  for (int v : values)
    if (out.empty() || out.back() != v) out.push_back(v);
  return out;
}

class FetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the change, since these settings outlast the fixture and TearDown() has to
    // restore them.
    m_savedTimeouts = Os::internetTimeouts();
    Os::setInternetTimeouts({2000, 1});
    ASSERT_TRUE(m_tmp.ok());
    m_dir = m_tmp.path();
    // Registry lookups read this file, which the connection limit tests fill with browser
    // versions.
    Os::setRegistryFile(m_dir + "/registry.ini");
    ASSERT_TRUE(m_peer.running());
  }

  void TearDown() override {
    Os::setRegistryFile("");
    Os::setInternetTimeouts(m_savedTimeouts);
  }

  std::unique_ptr<CManagerImpl> manual() {
    CManagerImpl::Options o;
    o.startWorker = false;
    return std::unique_ptr<CManagerImpl>(new CManagerImpl(o));
  }

  _tTaskState stateOf(CManagerImpl& m, const std::string& url) {
    _tTaskState s;
    // getTaskState() does not touch the record of an unknown URL, so -1 survives and marks an
    // entry that is absent.
    s.state = -1;
    m.getTaskState(url, s);
    return s;
  }

  // Ticks until the URL is finished or failed (bounded); the state after every tick.
  std::vector<int> run(CManagerImpl& m, const std::string& url, int maxTicks = 4000,
                       std::vector<_tTaskState>* records = nullptr) {
    std::vector<int> seen;
    for (int i = 0; i < maxTicks; ++i) {
      m.tick(0.3f);
      const _tTaskState s = stateOf(m, url);
      seen.push_back(s.state);
      if (records) records->push_back(s);
      if (s.state == 7 || s.state == 5) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // May also end at the tick bound, so callers check the last state.
    return seen;
  }

  // Ticks until every URL is finished or failed (bounded).
  void runAll(CManagerImpl& m, const std::vector<std::string>& urls, int maxTicks = 6000) {
    for (int i = 0; i < maxTicks; ++i) {
      m.tick(0.3f);
      bool all = true;
      for (const auto& u : urls) {
        const int s = stateOf(m, u).state;
        // A URL without an entry reads -1 and keeps the loop going up to its bound.
        all = all && (s == 7 || s == 5);
      }
      if (all) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
      names.push_back(e.path().lexically_relative(folder).string());
    // Directory iteration has no fixed order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::TempDir m_tmp{"vela_fetch"};
  std::string m_dir;
  peer::ScriptedHttpPeer m_peer;
  Os::InternetTimeouts m_savedTimeouts;
};

}  // namespace fetchtest
