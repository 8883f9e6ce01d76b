#pragma once
// The log uploader: packs the client's logs into a zip archive in the program folder
// and sends it to the log server in acknowledged chunks.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace reportpost {

constexpr uint32_t kMaxArchive = 256000;
constexpr uint32_t kChunk = 1024;
constexpr size_t kPacket = 2048;

struct CommandLine {
  std::string host;
  int port = 0;
  int userId = 0;
  std::string programFolder;  // GBK
  std::string logFolder;      // GBK
};

// The argument words joined with blanks, as one command line of ";"-separated fields.
CommandLine parseCommandLine(const std::vector<std::string>& words);

struct Settings {
  uint32_t timeLimitMs = 60000;
  std::time_t now = 0;  // 0: the real clock
};
// From the environment: VELA_REPORTPOST_TIME_LIMIT_MS and VELA_REPORTPOST_NOW
// ("YYYYMMDDhhmmss", local time).
Settings settingsFromEnvironment();

// Transfer states: 0 announce, 1 send data, 2 finish, -1 done.
extern std::atomic<int> g_transferState;

// The whole program; its exit code.
int run(const std::vector<std::string>& words, const Settings& settings);

}  // namespace reportpost
