#pragma once
// Downloads of single files; a finished download is told to the current game state.
#include <string>

class CDownloadUtil {
 public:
  CDownloadUtil();
  virtual ~CDownloadUtil();
  CDownloadUtil(const CDownloadUtil&) = delete;
  CDownloadUtil& operator=(const CDownloadUtil&) = delete;

  // The one download helper; null before it is made.
  static CDownloadUtil* getSingletonPtr();

  // Starts (or restarts) the download of remotePath into localPath.
  virtual void download(const std::string& remotePath, const std::string& localPath, unsigned char flag,
                        const std::string& name, int value);
  // Raises eventDownloadFinished for each finished download.
  virtual void update();

  // The file-name part of a path: backslashes become '/', then what follows the last '/'.
  static std::string normalizePath(const std::string& path);
};
