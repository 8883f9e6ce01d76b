#pragma once
// Real download managers for the store tests: the stores make theirs through this source,
// with a worker whose clock runs 0.4 s per pass, so that retries and hand-overs take
// milliseconds; or with no worker at all, ticked by the test.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "lumora/stores/DownloadMgrSource.h"
#include "oskit/Internet.h"
#include "vela_fetch/CManagerImpl.h"

namespace storetest {

class FastDownloads {
 public:
  // manual: the managers get no worker; tick() steps them.
  explicit FastDownloads(bool manual = false) : m_manual(manual) {
    m_savedTimeouts = Os::internetTimeouts();
    Os::InternetTimeouts t;
    t.connectMs = 5000;
    t.lowSpeedSeconds = 60;
    Os::setInternetTimeouts(t);
    setDownloadMgrSource([this]() -> HttpDownloader::IManager* {
      HttpDownloader::CManagerImpl::Options o;
      o.startWorker = !m_manual;
      o.clock = [this] { return m_clock += 400; };
      o.sleep = [](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
      auto* m = new HttpDownloader::CManagerImpl(o);
      std::lock_guard<std::mutex> hold(m_lock);
      m_made.push_back(m);
      return m;
    });
  }
  ~FastDownloads() {
    setDownloadMgrSource(nullptr);
    Os::setInternetTimeouts(m_savedTimeouts);
  }
  FastDownloads(const FastDownloads&) = delete;
  FastDownloads& operator=(const FastDownloads&) = delete;

  size_t made() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_made.size();
  }
  // The last manager made (it may be destroyed already).
  HttpDownloader::CManagerImpl* last() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_made.empty() ? nullptr : m_made.back();
  }

 private:
  bool m_manual;
  std::atomic<uint32_t> m_clock{1};
  std::mutex m_lock;
  std::vector<HttpDownloader::CManagerImpl*> m_made;
  Os::InternetTimeouts m_savedTimeouts;
};

}  // namespace storetest
