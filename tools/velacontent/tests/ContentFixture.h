#pragma once
// The generated content, written once per test program into a temporary media folder.
#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"
#include "velacontent/Content.h"

namespace contenttest {

class Generated {
 public:
  static const Generated& get() {
    static const Generated g;
    return g;
  }
  const std::string& media() const { return m_dir.path(); }
  std::string song(const std::string& name) const {
    return m_dir.file(std::string(velacontent::kSongFolder) + "/" + name);
  }
  std::string config(const std::string& name) const {
    return m_dir.file(std::string(velacontent::kUserConfigFolder) + "/" + name);
  }
  const std::string& error() const { return m_error; }
  bool ok() const { return m_ok; }

 private:
  Generated() : m_dir("velacontent") { m_ok = velacontent::writeSongs(m_dir.path(), m_error); }

  testsupport::TempDir m_dir;
  std::string m_error;
  bool m_ok = false;
};

}  // namespace contenttest
