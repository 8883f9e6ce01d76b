#pragma once
// Where the stores' download managers come from: the downloader library's factory, or
// one a test puts in its place.
#include <functional>

namespace HttpDownloader {
class IManager;
}

// A new manager, destroyed with HttpDownloader::destroyDownloadMgr; null when none can be made.
HttpDownloader::IManager* makeDownloadMgr();
// Replaces the factory; an empty function restores the library's.
void setDownloadMgrSource(std::function<HttpDownloader::IManager*()> source);
