#pragma once
// A client tree in a temporary folder whose media table names the user-configuration
// folder with the item and song databases and lists, the song folder and the icon folder;
// the error log is recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "lumora/frame/CFrameMedia.h"
#include "sqlkit/sqlite3xx.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace storetest {

inline std::string hex(const std::string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The client tree in the folder: the program folder bin/release, the media table and the
// folders it names under media/Sonara.
inline void writeClientTree(const testsupport::TempDir& dir) {
  dir.write("bin/release/.keep", "");
  dir.write("media/Sonara/Media.dog",
            hex("<?xml version=\"1.0\"?><Media><Dir>"
                "<DirUserConfig Path=\"userdata/config\"/><DirGoodsImage Path=\"goods\"/>"
                "<DirUserSong Path=\"userdata/song\"/><DirConfig Path=\"config\"/></Dir><File>"
                "<FileCfgSongStorage Name=\"songstorage.xml\"/>"
                "<FileStorageDb Name=\"storage.db\"/><FileUserCfgGood Name=\"goods.xml\"/>"
                "<FileUserCfgSongStorageDb Name=\"song.db\"/><FileUserCfgSong Name=\"songs.xml\"/>"
                "<FileUserCfgSongEx Name=\"songsex.xml\"/></File></Media>"));
  std::filesystem::create_directories(dir.file("media/Sonara/userdata/config"));
  std::filesystem::create_directories(dir.file("media/Sonara/userdata/song"));
  std::filesystem::create_directories(dir.file("media/Sonara/goods"));
  std::filesystem::create_directories(dir.file("media/Sonara/config"));
}

class StoreFixture : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(m_dir.ok());
    writeClientTree(m_dir);
    m_media.reset(new CFrameMedia(m_dir.file("bin/release")));
    ASSERT_TRUE(m_media->loaded());
  }

  std::string itemDbPath() const { return m_media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileStorageDb); }
  // Statements on a file through a connection of their own.
  static sqlite3xx::result rawOn(const std::string& path, const std::string& sql) {
    sqlite3xx::connection c(path);
    sqlite3xx::transaction tx(c, "look");
    sqlite3xx::result r = tx.exec(sql);
    tx.commit();
    return r;
  }
  size_t errorLines() {
    size_t n = 0;
    for (const testlog::Line& l : m_log.lines()) n += l.kind == 1;
    return n;
  }
  // Error lines holding the text.
  size_t errorLinesWith(const std::string& text) {
    size_t n = 0;
    for (const testlog::Line& l : m_log.lines()) n += l.kind == 1 && l.text.find(text) != std::string::npos;
    return n;
  }

  testlog::Scope m_log;
  testsupport::TempDir m_dir{"stores"};
  std::unique_ptr<CFrameMedia> m_media;
};

}  // namespace storetest
