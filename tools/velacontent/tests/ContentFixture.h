#pragma once
// The generated content in a temporary tree laid out as the runnable one: the media
// table and the song library configuration of the staged data, then everything the
// generator writes, once per test program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"
#include "velacontent/Content.h"

namespace contenttest {

// Copies the staged data the generator and the readers need; returns the media folder.
inline std::string prepareTree(const testsupport::TempDir& root) {
  for (const char* file : {"Sonara/Media.dog", "Sonara/config/songstorage.xml"})
    root.write(std::string("media/") + file, testsupport::readFile(std::string(VELACONTENT_DATA_DIR "/media/") + file));
  std::filesystem::create_directories(root.file("bin/release"));
  return root.file("media");
}

class Generated {
 public:
  static const Generated& get() {
    static const Generated g;
    return g;
  }
  const std::string& media() const { return m_media; }
  std::string programFolder() const { return m_dir.file("bin/release"); }
  std::string song(const std::string& name) const { return m_media + "/" + velacontent::kSongFolder + "/" + name; }
  std::string config(const std::string& name) const {
    return m_media + "/" + velacontent::kUserConfigFolder + "/" + name;
  }
  const std::string& error() const { return m_error; }
  bool ok() const { return m_ok; }

 private:
  Generated() : m_dir("velacontent"), m_media(prepareTree(m_dir)) {
    m_ok = velacontent::writeContent(m_media, m_error);
  }

  testsupport::TempDir m_dir;
  std::string m_media;
  std::string m_error;
  bool m_ok = false;
};

}  // namespace contenttest
