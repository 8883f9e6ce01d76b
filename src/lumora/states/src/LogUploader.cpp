/*
 * Checks a server address, packs the upload parameters into one semicolon-separated argument and
 * spawns the "reportpost" program with it.
 */
#include "lumora/states/LogUploader.h"

#include <cstdio>
#include <vector>

#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameHelpers.h"
#include "oskit/Spawn.h"

namespace LogUploader {

// Semicolons and blanks are refused, so an address that passes cannot shift the fields of
// commandLine, which does no check of its own.
bool isServerAddress(const std::string& address) {
  if (address.empty()) return false;
  for (char c : address) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '.' && c != '-' && c != ':') return false;
  }
  return true;
}

// Address "host", port 80, user 7 and folders "P" and "L" give "host;80;7;P;L".
std::string commandLine(const std::string& address, unsigned short port, int userId, const std::string& programFolder,
                        const std::string& logFolder) {
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, ";%u;%d;", static_cast<unsigned>(port), userId);
  std::string line = address + numbers + programFolder + ";" + logFolder;
  // The cut falls at the end, so the log folder is the first field to lose characters.
  if (line.size() > kMaxCommandLine) line.resize(kMaxCommandLine);
  return line;
}

bool start(const std::string& programFolder, const std::string& commandLine) {
  const std::string program = Frame::joinPath(programFolder, "reportpost");
  std::string error;
  if (Os::spawn(program, std::vector<std::string>{commandLine}, nullptr, &error)) return true;
  Frame::gameLog().error("The log uploader did not start: " + error);
  return false;
}

}  // namespace LogUploader
