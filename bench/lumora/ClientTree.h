// A client tree in a temporary folder for the store benchmarks: the program folder, the
// media folders given and a "Media.dog" media table; removed with the object.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

#include <stdlib.h>

#include "lumora/frame/CFrameMedia.h"
#include "support/TempDir.h"

namespace bench {

inline std::string hex(const std::string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

struct ClientTree {
  testsupport::TempDir dir;
  std::string root;
  std::unique_ptr<CFrameMedia> media;

  // prefix: the temporary folder's name; folders: under media/Sonara; table: the media XML.
  ClientTree(const char* prefix, std::initializer_list<const char*> folders, const std::string& table) : dir(prefix) {
    if (!dir.ok()) std::abort();
    root = dir.path();
    std::filesystem::create_directories(root + "/bin/release");
    for (const char* folder : folders) std::filesystem::create_directories(root + "/media/Sonara/" + folder);
    std::ofstream(root + "/media/Sonara/Media.dog") << hex(table);
    media.reset(new CFrameMedia(root + "/bin/release"));
  }
  // Removes a database file with its write-ahead log and shared-memory files.
  static void removeDb(const std::string& db) {
    for (const char* tail : {"", "-wal", "-shm"}) std::filesystem::remove(db + tail);
  }
};

}  // namespace bench
