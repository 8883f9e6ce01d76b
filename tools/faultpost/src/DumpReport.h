#pragma once
// Reading a crash dump of the engine core and writing its readable report.
#include <cstdint>
#include <string>
#include <vector>

namespace faultpost {

struct Mapping {
  uint64_t start = 0, end = 0, offset = 0;
  std::string perms, path;
};

struct Dump {
  std::string reason;
  int signal = 0;
  std::string signalName;
  int code = 0;
  uint64_t address = 0;
  long pid = 0, tid = 0;
  std::string time;
  bool hasPc = false;
  uint64_t pc = 0;
  std::vector<std::pair<std::string, uint64_t>> registers;
  std::vector<uint64_t> frames;
  std::vector<Mapping> maps;
};

// Parses the dump's text; false with `error` when it is not a complete dump.
bool parseDump(const std::string& text, Dump* dump, std::string* error);

// The report: the dump's facts, the backtrace with each address resolved against the
// mapped modules' ELF symbol tables, the registers and the modules.
std::string buildReport(const Dump& dump, const std::string& dumpPath, const std::string& userId);

// The report's file: the dump's path with ".dmp" replaced by ".txt" (or ".txt" added).
std::string reportPathFor(const std::string& dumpPath);

// Reads the dump, writes the report; 0 on success, else 1 with `error`. The report is
// written into a new file that then replaces whatever stood at its name, a link
// included: nothing is written through a link.
int run(const std::string& dumpPath, const std::string& userId, std::string* reportPath, std::string* error);

}  // namespace faultpost
