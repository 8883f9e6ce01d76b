#pragma once
// The resource updater's files: the item list of the configuration folder and the
// items' version files, with the paths they name kept inside the configuration folder.
// Errors go to the caller's sink as whole lines.
#include <functional>
#include <string>

struct tUpdateItem {
  enum { kIdle = 0, kCheck = 1, kDownloading = 2, kNothing = 3, kDownloaded = 4 };

  int type = 0;  // the item id, 1 to 5
  int state = kCheck;
  std::string url;  // of the version check, with one "%d" for the local version
  int localVersion = 0;
  int remoteVersion = 0;
  std::string downloadUrl;
  std::string localpath;     // download folder, relative to the configuration folder
  std::string downloadFile;  // file-system path of the downloaded archive
  std::string unzippath;     // unpack folder, relative to the configuration folder
  std::string filename;      // the version file inside the unpack folder
  std::string md5;
};

namespace UpdateItemList {

using ErrorSink = std::function<void(const std::string& line)>;
using ItemSink = std::function<void(const tUpdateItem& item)>;

// "<folder>/<relative>" kept inside the folder; empty when the relative part (local
// text) leaves it or there is no folder. An empty relative part is the folder itself.
std::string configPath(const std::string& folder, const std::string& relative);
// The item's version file: its unpack folder and file name inside the folder.
std::string versionPath(const std::string& folder, const tUpdateItem& item);

// Every item of the list at `path` in list order, with its local version read; items
// whose paths leave the folder are said and left out. A parse error ends the list at
// the element it cut.
void readItemList(const std::string& path, const std::string& folder, const ItemSink& take, const ErrorSink& error);
// The "property" of the version file's "version" element; 0 when it is missing or the
// file cannot be read or parsed.
int readItemVersion(const std::string& path, const ErrorSink& error);

}  // namespace UpdateItemList
