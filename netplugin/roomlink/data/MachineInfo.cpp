#include "roomlink/data/MachineInfo.h"

#include <dirent.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <sys/sysinfo.h>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

namespace ac {

CMachineInfo& getMachineInfo() {
  static CMachineInfo info;
  return info;
}

bool CMachineInfo::scanSoundDevices(const std::string& root) {
  kxSoundCard = 0;
  DIR* dir = opendir(root.c_str());
  if (!dir) {
    mediaDevices = "获取多媒体设备信息错误";
    return false;
  }
  // Cards in number order, so device numbers follow the cards.
  std::map<int, std::string> cards;
  while (dirent* entry = readdir(dir)) {
    int number = 0;
    char tail = 0;
    if (std::sscanf(entry->d_name, "card%d%c", &number, &tail) != 1 || number < 0) continue;
    std::ifstream in(root + "/" + entry->d_name + "/id");
    std::string description;
    std::getline(in, description);
    while (!description.empty() && std::isspace(static_cast<unsigned char>(description.back()))) description.pop_back();
    cards[number] = description;
  }
  closedir(dir);

  std::string matched;
  int device = 0;
  for (const auto& card : cards) {
    ++device;
    std::string lower = card.second;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("kx") == std::string::npos && lower.find("creatibe") == std::string::npos) continue;
    kxSoundCard = 1;
    matched += "Media" + std::to_string(device) + "(" + card.second + ")";
  }
  if (cards.empty())
    mediaDevices.clear();
  else
    mediaDevices = kxSoundCard ? matched : std::string("集成声卡");
  return true;
}

}  // namespace ac

namespace ac {

namespace {

void readProcessor(CMachineInfo& info) {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    info.cpuSignature = a;
    info.cpuidRegisters[0] = a;
    info.cpuidRegisters[1] = b;
    info.cpuidRegisters[2] = c;
    info.cpuidRegisters[3] = d;
  }
  char brand[49] = {};
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    unsigned r[4] = {};
    if (!__get_cpuid(0x80000002u + leaf, &r[0], &r[1], &r[2], &r[3])) break;
    std::memcpy(brand + 16 * leaf, r, 16);
  }
  info.cpuBrand = brand;
#else
  (void)info;
#endif
}

void readAdapterAddress(CMachineInfo& info) {
  std::memset(info.macAddress, 0, sizeof info.macAddress);
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET || (it->ifa_flags & IFF_LOOPBACK)) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
    const int n = link->sll_halen < 6 ? link->sll_halen : 6;
    size_t at = 0;
    for (int i = 0; i < n; ++i)
      at += static_cast<size_t>(std::snprintf(info.macAddress + at, sizeof info.macAddress - at,
                                              i + 1 < n ? "%02x-" : "%02x ", link->sll_addr[i]));
    break;
  }
  freeifaddrs(list);
}

// The serial of the first disk, spaces and zero bytes dropped.
void readDiskSerial(CMachineInfo& info) {
  std::memset(info.diskSerial, 0, sizeof info.diskSerial);
  DIR* dir = opendir("/sys/block");
  if (!dir) return;
  std::map<std::string, std::string> disks;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind("sd", 0) != 0 && name.rfind("nvme", 0) != 0 && name.rfind("vd", 0) != 0 && name.rfind("hd", 0) != 0)
      continue;
    std::ifstream in("/sys/block/" + name + "/device/serial");
    std::string serial;
    std::getline(in, serial);
    disks[name] = serial;
  }
  closedir(dir);
  if (disks.empty()) return;
  size_t at = 0;
  for (char ch : disks.begin()->second) {
    if (ch == ' ' || ch == '\0' || ch == '\n' || ch == '\r') continue;
    if (at + 1 >= sizeof info.diskSerial) break;
    info.diskSerial[at++] = ch;
  }
}

}  // namespace

const char* CMachineInfo::collect(bool loadOnly) {
  if (loadOnly) {
    std::snprintf(summary, sizeof summary, "cpu使用:%d%% | 内存使用:%d%%", cpuLoad, memoryLoad);
    return summary;
  }
  readDiskSerial(*this);
  readAdapterAddress(*this);
  struct sysinfo memory {};
  if (sysinfo(&memory) == 0)
    totalMemory = static_cast<uint32_t>((static_cast<uint64_t>(memory.totalram) * memory.mem_unit) >> 20);
  memoryLoad = 0;
  readProcessor(*this);
  scanSoundDevices();
  std::snprintf(summary, sizeof summary, "cup:%08X | mac:%s| hard:%s | mem:%d", cpuSignature, macAddress, diskSerial,
                static_cast<int>(totalMemory));
  return summary;
}

}  // namespace ac
