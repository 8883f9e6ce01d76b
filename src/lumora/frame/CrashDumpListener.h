#pragma once
// The main program's crash-dump listener: starts the crash-report program "faultpost"
// from the program's folder with the dump path and, when known, the own user id.
#include <limits.h>

#include <cstdint>
#include <string>
#include <vector>

#include "stagecore/CrashDump.h"

class CDumpListener : public Ci::CMiniDump::IListener {
 public:
  // Finds the crash-report program in the program's folder.
  CDumpListener();
  ~CDumpListener() override;

  // A dump on request: starts the program with posix_spawn, nothing is waited for.
  void onDump(const std::wstring& path) override;
  // A crash dump, inside the signal handler: fork and execve with what was prepared.
  void onCrashDump(const char* path) noexcept override;

  // The own user id once the own player record is known; cleared at logout.
  static void setSelfUserId(int32_t id);
  static void clearSelfUserId();

  // The arguments after the program: the dump path and, when known, the user id.
  static std::vector<std::string> arguments(const std::string& dumpPath);
  const char* programPath() const { return m_program; }

 private:
  char m_program[PATH_MAX];
};
