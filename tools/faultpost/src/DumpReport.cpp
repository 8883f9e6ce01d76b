/*
 * Turns the text of a crash dump into a readable report beside it. run checks the user id, reads
 * the dump, lets parseDump fill a Dump and buildReport turn that into text, and only then replaces
 * the report file, so a refused dump leaves an earlier report alone. An address is resolved in two
 * steps: the mapping around it gives a file offset, and the ELF file at the mapping's path turns
 * that into a function name. Where a step fails, the report shows a question mark with what is
 * known.
 */
#include "DumpReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

#include "ElfSymbols.h"
#include "FileRead.h"

namespace faultpost {
namespace {

constexpr size_t kMaxDumpSize = 64 * 1024 * 1024;

// Writes a new file beside `path` and renames it into place, so that whatever stood at
// `path` (a link included) is replaced, never written through.
bool writeReplacing(const std::string& path, const std::string& text, std::string* error) {
  // The temporary file lies in the same directory, because rename works only within one file
  // system. mkostemp replaces the X's with a name not yet taken.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(&temp[0], O_CLOEXEC);
  bool ok = fd >= 0;
  if (ok) {
    // mkostemp makes the file private; the report is as readable as any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The umask can only be read by setting it, hence the two calls above. With a umask of 022 the
    // mode becomes 0644.
    ok = ::fchmod(fd, 0666 & ~mask) == 0;
    // write may take only part of the text, so the loop goes on from `done`; a call interrupted by
    // a signal is repeated.
    for (size_t done = 0; ok && done < text.size();) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<size_t>(n);
    }
    // close stands first so that it runs after a failed write too. Its result counts, since some
    // file systems report write errors only there.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  }
  // The message is built before unlink, which could overwrite errno. A negative fd means there is
  // no temporary file to remove.
  if (!ok) {
    *error = "cannot write the report " + path + ": " + std::strerror(errno);
    if (fd >= 0) ::unlink(temp.c_str());
  }
  return ok;
}

bool parseHex(const std::string& s, uint64_t* out) {
  // Wants the prefix, at least one more character, and digits up to the end: "0x10" gives 16,
  // while "0x" and "0x1g" are refused.
  if (s.size() < 3 || s.compare(0, 2, "0x") != 0) return false;
  char* end = nullptr;
  *out = std::strtoull(s.c_str() + 2, &end, 16);
  return end && *end == '\0';
}

bool parseMapLine(const std::string& line, Mapping* m) {
  // start-end perms offset dev inode [path]; the path may contain blanks.
  char perms[8] = {};
  unsigned long long start = 0, end = 0, offset = 0, inode = 0;
  char dev[16] = {};
  int used = 0;
  // %n does not count as a conversion, so six means that all the fields were read. The widths 7
  // and 15 leave room for the terminating zero in `perms` and `dev`.
  if (std::sscanf(line.c_str(), "%llx-%llx %7s %llx %15s %llu%n", &start, &end, perms, &offset, dev, &inode, &used) < 6)
    return false;
  size_t p = static_cast<size_t>(used);
  while (p < line.size() && line[p] == ' ') ++p;
  m->start = start;
  m->end = end;
  m->offset = offset;
  m->perms = perms;
  // Without a path, `p` is the length of the line and the path becomes empty, which marks an
  // anonymous mapping.
  m->path = line.substr(p);
  return true;
}

// Pads to 16 digits, so that columns line up: 16 becomes 0x0000000000000010, where shortHex gives
// 0x10.
std::string hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%016" PRIx64, v);
  return buf;
}

std::string shortHex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%" PRIx64, v);
  return buf;
}

// Resolves addresses against the modules of the dump, each ELF file read once.
class Resolver {
 public:
  // Keeps a reference, not a copy: the vector must outlive the resolver.
  explicit Resolver(const std::vector<Mapping>& maps) : m_maps(maps) {}

  std::string describe(uint64_t address) {
    const Mapping* m = find(address);
    if (!m) return "?";
    // Only an absolute path is opened as a file. Names such as [stack] are printed as they stand.
    if (m->path.empty() || m->path[0] != '/') return "? (" + (m->path.empty() ? "anonymous" : m->path) + ")";
    ElfSymbols* elf = module(m->path);
    uint64_t linkAddress = 0, offset = 0;
    std::string name;
    // An address in memory becomes an offset in the file: 0x401010 in a mapping that starts at
    // 0x400000 with offset 0 gives 0x1010. The segments then turn it into the link-time address
    // that the symbols use.
    if (elf && elf->fileOffsetToAddress(address - m->start + m->offset, &linkAddress) &&
        elf->lookup(linkAddress, &name, &offset))
      return name + "+" + shortHex(offset) + " (" + m->path + ")";
    return "? (" + m->path + "+" + shortHex(address - m->start + m->offset) + ")";
  }

 private:
  const Mapping* find(uint64_t address) const {
    for (const Mapping& m : m_maps)
      if (address >= m.start && address < m.end) return &m;
    return nullptr;
  }
  ElfSymbols* module(const std::string& path) {
    auto it = m_modules.find(path);
    if (it == m_modules.end()) {
      auto elf = std::make_unique<ElfSymbols>();
      // A file that cannot be loaded is kept as a null entry, so it is not tried again for each
      // further frame.
      if (!elf->load(path, nullptr)) elf.reset();
      it = m_modules.emplace(path, std::move(elf)).first;
    }
    return it->second.get();
  }

  const std::vector<Mapping>& m_maps;
  std::map<std::string, std::unique_ptr<ElfSymbols>> m_modules;
};

}  // namespace

bool parseDump(const std::string& text, Dump* dump, std::string* error) {
  *dump = Dump();
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != "VELA-CRASHDUMP 1") {
    *error = "not a crash dump";
    return false;
  }
  // Both flags only ever go from false to true. After "maps" each line is taken as a mapping until
  // "end", and one that does not parse is skipped.
  bool inMaps = false, ended = false;
  while (std::getline(in, line)) {
    if (inMaps) {
      if (line == "end") {
        ended = true;
        break;
      }
      Mapping m;
      if (parseMapLine(line, &m)) dump->maps.push_back(m);
      continue;
    }
    const size_t sp = line.find(' ');
    // Without a blank, `sp` is npos and the whole line becomes the key, with an empty value.
    const std::string key = line.substr(0, sp);
    const std::string value = sp == std::string::npos ? "" : line.substr(sp + 1);
    // A number that parseHex refuses makes its branch fail, and the line is then ignored like one
    // with an unknown key.
    uint64_t number = 0;
    if (key == "maps") {
      inMaps = true;
    } else if (key == "end") {
      ended = true;
      break;
    } else if (key == "reason") {
      dump->reason = value;
    } else if (key == "signal") {
      const size_t s2 = value.find(' ');
      // For "11 SIGSEGV" atoi stops at the blank and gives 11; the rest is the name.
      dump->signal = std::atoi(value.c_str());
      dump->signalName = s2 == std::string::npos ? "" : value.substr(s2 + 1);
    } else if (key == "code") {
      dump->code = std::atoi(value.c_str());
    } else if (key == "address" && parseHex(value, &number)) {
      dump->address = number;
    } else if (key == "pid") {
      dump->pid = std::atol(value.c_str());
    } else if (key == "tid") {
      dump->tid = std::atol(value.c_str());
    } else if (key == "time") {
      dump->time = value;
    } else if (key == "pc" && parseHex(value, &number)) {
      dump->hasPc = true;
      dump->pc = number;
    } else if (key == "register") {
      const size_t s2 = value.find(' ');
      if (s2 != std::string::npos && parseHex(value.substr(s2 + 1), &number))
        dump->registers.emplace_back(value.substr(0, s2), number);
    } else if (key == "frame" && parseHex(value, &number)) {
      dump->frames.push_back(number);
    }
  }
  // The closing "end" line is the only sign that the dump was written to its finish.
  if (!ended) {
    *error = "the dump is cut short";
    return false;
  }
  return true;
}

std::string buildReport(const Dump& dump, const std::string& dumpPath, const std::string& userId) {
  Resolver resolver(dump.maps);
  std::ostringstream r;
  r << "Crash report\n";
  r << "dump: " << dumpPath << "\n";
  r << "user: " << (userId.empty() ? "unknown" : userId) << "\n";
  r << "reason: " << dump.reason << "\n";
  if (dump.signal)
    r << "signal: " << dump.signal << " " << dump.signalName << " (code " << dump.code << ") at " << hex(dump.address)
      << "\n";
  r << "process: " << dump.pid << ", thread " << dump.tid << "\n";
  r << "time: " << dump.time << "\n";
  if (dump.hasPc) r << "crashed in: " << resolver.describe(dump.pc) << " at " << hex(dump.pc) << "\n";
  r << "\nbacktrace:\n";
  for (size_t i = 0; i < dump.frames.size(); ++i) {
    // A call at the very end of a function returns to the first byte after it, which may belong to
    // the next function. So 0x501010 is looked up as 0x50100f but printed unchanged.
    const uint64_t a = dump.frames[i];
    // A return address: the call is the byte before it, unless it is the fault address itself.
    const uint64_t at = dump.hasPc && a == dump.pc ? a : a - 1;
    r << "  #" << i << " " << hex(a) << " " << resolver.describe(at) << "\n";
  }
  if (!dump.registers.empty()) {
    r << "\nregisters:\n";
    for (const auto& [name, value] : dump.registers) r << "  " << name << " " << hex(value) << "\n";
  }
  r << "\nmodules:\n";
  std::string last;
  for (const Mapping& m : dump.maps) {
    // A library usually has several mappings in a row; only the first of a run is listed, with its
    // start address.
    if (m.path.empty() || m.path[0] != '/' || m.path == last) continue;
    last = m.path;
    r << "  " << hex(m.start) << " " << m.path << "\n";
  }
  return r.str();
}

std::string reportPathFor(const std::string& dumpPath) {
  // The size must exceed 4, so a file named just ".dmp" keeps its name and becomes ".dmp.txt".
  if (dumpPath.size() > 4 && dumpPath.compare(dumpPath.size() - 4, 4, ".dmp") == 0)
    return dumpPath.substr(0, dumpPath.size() - 4) + ".txt";
  return dumpPath + ".txt";
}

int run(const std::string& dumpPath, const std::string& userId, std::string* reportPath, std::string* error) {
  // Runs before any file is touched. An empty id passes and is shown as "unknown".
  for (char c : userId) {
    if ((c < '0' || c > '9') && c != '-') {
      *error = "the user id is not a number: " + userId;
      return 1;
    }
  }
  std::string text, why;
  // A message that starts with "cannot open" is replaced by a shorter one; one that starts with
  // the path gets "the dump " in front.
  if (!readRegularFile(dumpPath, kMaxDumpSize, &text, &why)) {
    *error = why.find("cannot open") == 0 ? "cannot open the dump " + dumpPath : "the dump " + why;
    return 1;
  }
  Dump dump;
  if (!parseDump(text, &dump, &why)) {
    *error = dumpPath + ": " + why;
    return 1;
  }
  *reportPath = reportPathFor(dumpPath);
  return writeReplacing(*reportPath, buildReport(dump, dumpPath, userId), error) ? 0 : 1;
}

}  // namespace faultpost
