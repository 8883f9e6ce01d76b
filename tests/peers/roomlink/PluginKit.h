#pragma once
// The client folder the plug-in's tests start it in: a temporary
// "<tmp>/Game" with "bin" (the directory handed to the plug-in, holding
// "err_msg.ini"), "UserData/log" and "UserData/config". Removed with the object.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

namespace rlkit {

class ClientFolder {
 public:
  // withLog false leaves "UserData/log" out (the plug-in then drops its lines).
  explicit ClientFolder(bool withLog = true);

  const std::string& root() const { return m_root; }
  // "<tmp>/Game/bin": the plug-in's directory.
  std::string directory() const { return m_root + "/Game/bin"; }
  std::string logFolder() const { return m_root + "/Game/UserData/log"; }
  // "roomlink(<today>).log" in the log folder.
  std::string logFile() const;
  std::vector<std::string> logLines() const;
  // True when some line of the log ends with `tail` (its "\r\n" aside).
  bool logHas(const std::string& text) const;

  // Writes "err_msg.ini" from its bytes as given (GBK, "\r\n" lines).
  void writeSettings(const std::string& bytes) const;
  std::string settingsPath() const { return directory() + "/err_msg.ini"; }

 private:
  testsupport::TempDir m_dir{"roomlink"};
  std::string m_root;
};

// Polls `done` every millisecond, at most timeoutMs.
template <class F>
bool waitUntil(F done, int timeoutMs = 5000) {
  for (int i = 0; i < timeoutMs && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

}  // namespace rlkit
