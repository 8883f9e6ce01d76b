/*
 * Gathers facts about a Linux machine: processor identification, adapter address, disk serial,
 * memory, display and sound devices, and processor times. What lies in files is read below m_root
 * by way of path(), so a probe can be pointed at another folder tree. The processor and adapter
 * queries ask the running system and take no notice of that root. The helpers in front read the
 * file formats, and the methods report a source they cannot read as false, zero or an empty
 * result.
 */
#include "oskit/MachineProbe.h"

#include <dirent.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace Os {

namespace {

// The first line of a text file without its line end.
bool firstLine(const std::string& file, std::string& line) {
  // A file that opens but is empty still gives true, with an empty line.
  std::ifstream in(file);
  if (!in) return false;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return true;
}

bool exists(const std::string& file) {
  struct stat info {};
  // Links are followed, so a link to nothing counts as missing.
  return ::stat(file.c_str(), &info) == 0;
}

// The names in a folder, sorted. False with errno when it can not be opened.
bool folderNames(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  // A folder is read in no fixed order; sorting makes "the first disk" the same one at each call.
  std::sort(names.begin(), names.end());
  return true;
}

// A hexadecimal number of a sysfs file ("0x030000"); -1 when unreadable.
long hexFile(const std::string& file) {
  std::string line;
  if (!firstLine(file, line) || line.empty()) return -1;
  char* end = nullptr;
  errno = 0;
  // Base 16 takes the "0x" in front as well: "0x030000" gives 0x30000.
  const long value = std::strtol(line.c_str(), &end, 16);
  if (errno != 0 || end == line.c_str()) return -1;
  return value;
}

// The name "pci.ids" gives the device `device` of vendor `vendor`, or empty.
std::string pciDeviceName(const std::string& ids, long vendor, long device) {
  std::ifstream in(ids);
  if (!in) return std::string();
  char vendorKey[8], deviceKey[8];
  // An unreadable id of -1 prints as a run of f's longer than four digits and so matches no line.
  std::snprintf(vendorKey, sizeof vendorKey, "%04lx", vendor);
  std::snprintf(deviceKey, sizeof deviceKey, "\t%04lx", device);
  bool inVendor = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Vendors start in the first column, devices after one tab and subsystems after two.
    if (line[0] != '\t') {
      // The next vendor, or the device classes after the last one, end the search.
      if (inVendor) break;
      inVendor = line.compare(0, 4, vendorKey) == 0 && line.size() > 4 && line[4] == ' ';
      continue;
    }
    // A device line has at least seven characters: the tab, four digits, a blank and one letter of
    // name.
    if (!inVendor || line.size() < 7 || line[1] == '\t' || line.compare(0, 5, deviceKey) != 0 || line[5] != ' ')
      continue;
    size_t at = line.find_first_not_of(' ', 5);
    if (at == std::string::npos) return std::string();
    std::string name = line.substr(at);
    while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
    return name;
  }
  return std::string();
}

// The serial of a SCSI unit's serial number page (0x80): 4 bytes of head, then the text.
std::string serialPage(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::string();
  char head[4] = {};
  if (!in.read(head, sizeof head) || static_cast<uint8_t>(head[1]) != 0x80) return std::string();
  // The length is stored high byte first: 0x01 0x02 means 258 bytes.
  const size_t length = (static_cast<size_t>(static_cast<uint8_t>(head[2])) << 8) | static_cast<uint8_t>(head[3]);
  std::string serial(length, '\0');
  in.read(&serial[0], static_cast<std::streamsize>(length));
  // A file shorter than its stated length gives the bytes that are there.
  serial.resize(static_cast<size_t>(in.gcount()));
  return serial;
}

// A line's value after `key` in a "/proc" status file ("MemTotal:  8 kB").
bool keyedValue(const std::string& file, const char* key, uint64_t& value) {
  std::ifstream in(file);
  if (!in) return false;
  const size_t n = std::strlen(key);
  std::string line;
  while (std::getline(in, line)) {
    // The key is matched from the line's start, and its colon keeps longer names out.
    if (line.compare(0, n, key) != 0) continue;
    std::istringstream fields(line.substr(n));
    fields >> value;
    return !fields.fail();
  }
  return false;
}

}  // namespace

CMachineProbe::CMachineProbe(std::string root) : m_root(std::move(root)) {
  while (m_root.size() > 1 && m_root.back() == '/') m_root.pop_back();
  if (m_root.empty()) m_root = "/";
}

std::string CMachineProbe::path(const char* relative) const {
  // The root folder already ends in a slash; adding one more would give "//proc".
  return m_root == "/" ? std::string("/") + relative : m_root + "/" + relative;
}

bool CMachineProbe::identify(uint32_t leaf, uint32_t regs[4]) {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  // Fails for a leaf above the highest one the processor offers, and then leaves regs untouched.
  if (!__get_cpuid(leaf, &a, &b, &c, &d)) return false;
  regs[0] = a;
  regs[1] = b;
  regs[2] = c;
  regs[3] = d;
  return true;
#else
  (void)leaf;
  (void)regs;
  return false;
#endif
}

// Leaf 1 contains the number of the processor that answers, so the thread moves to processor 0 to
// get the same values each time. False means only that the affinity could not be read; without
// leaf 1 the result is true with four zeros.
bool CMachineProbe::identifyOnFirstProcessor(uint32_t leaf1[4]) {
  cpu_set_t old;
  CPU_ZERO(&old);
  if (::sched_getaffinity(0, sizeof old, &old) != 0) return false;
  cpu_set_t first;
  CPU_ZERO(&first);
  CPU_SET(0, &first);
  // A thread that may not run on processor 0 asks where it is.
  const bool bound = ::sched_setaffinity(0, sizeof first, &first) == 0;
  uint32_t regs[4] = {};
  identify(0, regs);
  const bool found = identify(1, leaf1);
  // Puts the thread back on the processors it was allowed before.
  if (bound) ::sched_setaffinity(0, sizeof old, &old);
  if (!found) std::memset(leaf1, 0, 4 * sizeof(uint32_t));
  return true;
}

std::vector<uint8_t> CMachineProbe::adapterAddress() {
  std::vector<uint8_t> address;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return address;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    // Takes the first link-layer entry that is not the loopback; an interface may come without an
    // address, so that is tested first.
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET || (it->ifa_flags & IFF_LOOPBACK)) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
    if (link->sll_halen == 0) continue;
    // The stated length can exceed the array in the structure, so the copy stops at the array's
    // end.
    const size_t n = link->sll_halen < sizeof link->sll_addr ? link->sll_halen : sizeof link->sll_addr;
    address.assign(link->sll_addr, link->sll_addr + n);
    break;
  }
  ::freeifaddrs(list);
  return address;
}

std::string CMachineProbe::diskSerial() {
  // The first disk in name order that sits on a device and can not be removed.
  const std::string block = path("sys/block");
  std::vector<std::string> names;
  if (!folderNames(block, names)) return std::string();
  for (const std::string& name : names) {
    const std::string disk = block + "/" + name;
    if (!exists(disk + "/device")) continue;
    std::string removable;
    // A disk whose removable file cannot be read counts as fixed.
    if (firstLine(disk + "/removable", removable) && removable == "1") continue;
    std::string serial;
    // Drivers put the serial in different places, tried in turn. The first fixed disk decides: if
    // it has no serial, the result is empty and later disks are not asked.
    if (firstLine(disk + "/device/serial", serial) || firstLine(disk + "/serial", serial)) return serial;
    return serialPage(disk + "/device/vpd_pg80");
  }
  return std::string();
}

uint64_t CMachineProbe::totalMemory() {
  uint64_t kib = 0;
  if (!keyedValue(path("proc/meminfo"), "MemTotal:", kib)) return 0;
  // The kernel's "kB" are units of 1024 bytes.
  return kib * 1024;
}

bool CMachineProbe::displayAdapters(std::vector<std::string>& out) {
  out.clear();
  const std::string bus = path("sys/bus/pci/devices");
  std::vector<std::string> names;
  // A machine without this folder has no PCI bus, which is a good answer with no adapters; another
  // error gives false.
  if (!folderNames(bus, names)) return errno == ENOENT;
  const std::string ids = path("usr/share/misc/pci.ids");
  for (const std::string& name : names) {
    const std::string device = bus + "/" + name;
    const long kind = hexFile(device + "/class");
    // The class has three bytes and the top one is the kind: 0x030000 shifted by 16 is 0x03, a
    // display controller.
    if (kind < 0 || (kind >> 16) != 0x03) continue;
    const long vendorId = hexFile(device + "/vendor");
    const long deviceId = hexFile(device + "/device");
    std::string description = pciDeviceName(ids, vendorId, deviceId);
    if (description.empty()) {
      char numbers[16];
      // Without a name the ids stand in, such as "1234:1111"; the mask turns an unreadable id into
      // "ffff".
      std::snprintf(numbers, sizeof numbers, "%04lx:%04lx", vendorId & 0xffff, deviceId & 0xffff);
      description = numbers;
    }
    out.push_back(description);
  }
  return true;
}

bool CMachineProbe::soundDevices(std::vector<std::string>& out) {
  out.clear();
  std::vector<std::string> names;
  if (!folderNames(path("sys/class/sound"), names)) return errno == ENOENT;
  // Cards in number order: "card10" after "card9".
  std::map<int, std::string> cards;
  for (const std::string& name : names) {
    int number = 0;
    char tail = 0;
    // One converted field means nothing follows the number: "card0" is taken, while "card0x" gives
    // two and "controlC0" none.
    if (std::sscanf(name.c_str(), "card%d%c", &number, &tail) != 1 || number < 0) continue;
    std::string id;
    firstLine(path("sys/class/sound") + "/" + name + "/id", id);
    while (!id.empty() && (id.back() == ' ' || id.back() == '\t')) id.pop_back();
    cards[number] = id;
  }
  for (const auto& card : cards) out.push_back(card.second);
  return true;
}

// Both values count from the system's start, so a load figure needs the difference of two calls.
bool CMachineProbe::systemTimes(uint64_t& total, uint64_t& idle) {
  std::string line;
  // The blank after "cpu" picks the line for all processors, not "cpu0".
  if (!firstLine(path("proc/stat"), line) || line.compare(0, 4, "cpu ") != 0) return false;
  // user nice system idle iowait irq softirq steal; guest time is inside user.
  std::istringstream fields(line.substr(4));
  uint64_t value[8] = {};
  int n = 0;
  while (n < 8 && fields >> value[n]) ++n;
  // Older kernels write fewer columns; the missing ones stay zero.
  if (n < 4) return false;
  total = 0;
  for (int i = 0; i < n; ++i) total += value[i];
  // Waiting for a disk counts as idle: "cpu 10 0 5 80 5" gives a total of 100 and 85 idle.
  idle = value[3] + value[4];
  return true;
}

bool CMachineProbe::processTimes(uint64_t& own) {
  std::string line;
  if (!firstLine(path("proc/self/stat"), line)) return false;
  // The command name may hold blanks and parentheses: the fields follow its last ')'.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  // State is field 3; user time is field 14, system time field 15.
  for (int i = 3; i < 14; ++i)
    if (!(fields >> field)) return false;
  // Eleven fields, 3 to 13, have been skipped, so the next two are the user and the system time,
  // in the same ticks as systemTimes().
  uint64_t user = 0, system = 0;
  if (!(fields >> user >> system)) return false;
  own = user + system;
  return true;
}

uint64_t CMachineProbe::workingSet() {
  uint64_t kib = 0;
  if (!keyedValue(path("proc/self/status"), "VmRSS:", kib)) return 0;
  // The resident size is given in units of 1024 bytes too.
  return kib * 1024;
}

IMachineProbe& machineProbe() {
  // Made at the first call and shared by all callers.
  static CMachineProbe probe;
  return probe;
}

}  // namespace Os
