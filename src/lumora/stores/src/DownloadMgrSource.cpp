/*
 * Makes download managers through a replaceable function: the one set last is used, and with none
 * set the library's own createDownloadMgr.
 */
#include "lumora/stores/DownloadMgrSource.h"

#include <utility>

#include "fetch/HttpDownloader.h"

namespace {
std::function<HttpDownloader::IManager*()>& source() {
  static std::function<HttpDownloader::IManager*()> s;
  return s;
}
}  // namespace

HttpDownloader::IManager* makeDownloadMgr() { return source() ? source()() : HttpDownloader::createDownloadMgr(); }

void setDownloadMgrSource(std::function<HttpDownloader::IManager*()> s) { source() = std::move(s); }
