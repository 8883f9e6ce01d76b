/*
 * Fetches files by URL and reports each outcome once, to the listener given with the request or,
 * without one, as a game event. download() keeps one table entry for each URL and hands the task
 * to the manager; update() polls the manager for every entry, then removes and reports those that
 * finished or failed. The manager is made on demand and destroyed once update() finds the table
 * empty.
 */
#include "lumora/stores/CDownloadUtil.h"

#include <algorithm>
#include <vector>

#include "fetch/HttpDownloader.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/GameEventPort.h"
#include "lumora/stores/DownloadMgrSource.h"

CDownloadUtil::CDownloadUtil() = default;

CDownloadUtil::~CDownloadUtil() {
  m_table.clear();
  HttpDownloader::destroyDownloadMgr(m_manager);
  m_manager = nullptr;
}

bool CDownloadUtil::download(const std::string& url, const std::string& path, const unsigned char& kind,
                             const std::string& digest, IListener* listener) {
  if (!m_manager) {
    m_manager = makeDownloadMgr();
    if (!m_manager) {
      Frame::gameLog().write(0, ICommonLog::LC_LIGHTRED, kNoManagerText);
      return false;
    }
  }
  // The manager keeps the state of a URL whose outcome was already told until it is
  // destroyed; dropping it every time makes a repeated request fetch again.
  m_manager->removeTask(url);
  // A second request for a URL still under way overwrites its entry, so only the later listener
  // hears the outcome.
  tDownload& entry = m_table[url];
  entry.listener = listener;
  entry.url = url;
  entry.path = path;
  entry.result = kPending;
  entry.kind = kind;
  m_manager->addTask(url, path, digest);
  return true;
}

void CDownloadUtil::update() {
  if (m_table.empty()) {
    HttpDownloader::destroyDownloadMgr(m_manager);
    m_manager = nullptr;
    return;
  }
  if (!m_manager) return;
  // A report may ask for another download: walk a copy of the keys.
  std::vector<std::string> urls;
  urls.reserve(m_table.size());
  for (const auto& entry : m_table) urls.push_back(entry.first);
  for (const std::string& url : urls) {
    auto it = m_table.find(url);
    if (it == m_table.end() || !m_manager) continue;
    HttpDownloader::_tTaskState state;
    m_manager->getTaskState(url, state);
    const char* text;
    if (state.state == HttpDownloader::TS_FINISHED) {
      it->second.result = kFinished;
      text = kFinishedText;
    } else if (state.state == HttpDownloader::TS_FAILED) {
      it->second.result = kFailed;
      text = kFailedText;
    } else {
      continue;
    }
    const tDownload done = it->second;
    // The entry goes before the report, so a listener that requests the same URL again keeps its
    // new entry.
    m_table.erase(it);
    if (done.listener)
      done.listener->onDownloadFinished(done.result, done.kind, done.path, text);
    else
      GameEvents::raise<GameEvents::eventDownloadFinished>(done.result, done.kind, done.path, std::string(text));
  }
}

// Keeps only the last part: "a\b/c.png" gives "c.png", a path ending in a slash gives "".
std::string CDownloadUtil::normalizePath(const std::string& path) {
  std::string normal = path;
  std::replace(normal.begin(), normal.end(), '\\', '/');
  const size_t slash = normal.rfind('/');
  return slash == std::string::npos ? normal : normal.substr(slash + 1);
}
