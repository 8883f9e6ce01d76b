#pragma once
// Downloads of single files (room pictures) over one download manager, made on the first
// request and destroyed on the first frame with nothing pending. Each outcome is told
// once, on the main thread, to the request's listener or to the current game state.
#include <map>
#include <string>

#include "basekit/Singleton.h"

namespace HttpDownloader {
class IManager;
}

class CDownloadUtil : public Co::Singleton<CDownloadUtil> {
 public:
  enum { kPending = 0, kFinished = 2, kFailed = 3 };
  static constexpr const char* kFinishedText = "文件下载成功！";
  static constexpr const char* kFailedText = "文件下载失败！";
  static constexpr const char* kNoManagerText = "下载文件：创建下载器失败！";

  class IListener {
   public:
    virtual ~IListener() = default;
    virtual void onDownloadFinished(unsigned char result, unsigned char kind, const std::string& path,
                                    const std::string& text) = 0;
  };

  CDownloadUtil();
  virtual ~CDownloadUtil();

  // Fetches url into path; the digest (MD5 hex or empty) is checked before the file is
  // put in place. A pending request for the URL is replaced and its transfer restarted.
  // Without a listener the outcome goes to the current game state. False when no
  // manager can be made.
  bool download(const std::string& url, const std::string& path, const unsigned char& kind, const std::string& digest,
                IListener* listener);
  // Once per frame: reports finished and failed downloads.
  void update();

  // The file name of a path or URL: "\" read as "/", the text after the last "/".
  static std::string normalizePath(const std::string& path);

  bool hasManager() const { return m_manager != nullptr; }
  size_t pendingCount() const { return m_table.size(); }

 private:
  struct tDownload {
    IListener* listener = nullptr;
    std::string url;
    std::string path;
    unsigned char result = kPending;
    unsigned char kind = 0;
  };

  HttpDownloader::IManager* m_manager = nullptr;
  std::map<std::string, tDownload> m_table;
};
