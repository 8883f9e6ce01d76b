#pragma once
// A staged client tree in a temporary folder: <root>/bin/release/ for the programs,
// <root>/media/Sonara/config/ for the launcher's settings.
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "vela_boot/BootLog.h"

namespace boottest {

inline std::vector<std::string>& logLines() {
  static std::vector<std::string> lines;
  return lines;
}
inline void keepLine(const std::string& line) { logLines().push_back(line); }

struct Tree {
  testsupport::TempDir dir{"vela_boot"};
  std::string root = dir.path() + "/";
  std::string program = root + "bin/release/";
  std::string config = root + "media/Sonara/config/launcher_config.xml";

  Tree() {
    dir.write("bin/release/.keep", "");
    logLines().clear();
    Boot::setLogSink(keepLine);
  }
  ~Tree() { Boot::setLogSink(nullptr); }
  std::string writeConfig(const std::string& text) const {
    return dir.write("media/Sonara/config/launcher_config.xml", text);
  }
};

}  // namespace boottest
