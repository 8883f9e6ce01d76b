/*
 * Fills the one machine record from a probe and formats it as a short summary text. A full collect
 * reads disk, adapter, memory, processor, display and sound in turn, then prints the summary from
 * the fields just filled. The load sample works on differences between calls, so it keeps the
 * previous counters in the record. Its memory figure needs the total memory that a full collect
 * stores, and a load-only collect just prints the last sampled loads.
 */
#include "roomlink/data/MachineInfo.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "oskit/MachineProbe.h"
#include "oskit/Text.h"

namespace ac {

namespace {

// The probes give UTF-8; the descriptions travel as GBK.
std::string gbk(const std::string& utf8) {
  // A failed conversion shows as an empty result; the UTF-8 text is then kept, so the description
  // is not lost.
  const std::string text = Os::utf8ToGbk(utf8);
  return text.empty() ? utf8 : text;
}

// Only A to Z are lowered; other bytes stay as they are, so "KX Audio" matches as "kx audio".
bool isKx(const std::string& description) {
  std::string lower = description;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower.find("kx") != std::string::npos || lower.find("creatibe") != std::string::npos;
}

// Spaces and zero bytes are dropped, and at most 63 characters are kept so that the last byte
// stays the terminator.
void readDiskSerial(CMachineInfo& info, Os::IMachineProbe& probe) {
  std::memset(info.diskSerial, 0, sizeof info.diskSerial);
  size_t at = 0;
  for (char ch : probe.diskSerial()) {
    if (ch == ' ' || ch == '\0') continue;
    if (at + 1 >= sizeof info.diskSerial) break;
    info.diskSerial[at++] = ch;
  }
}

// At most the first six bytes: "%02x-" each, the last one "%02x ".
void readAdapterAddress(CMachineInfo& info, Os::IMachineProbe& probe) {
  std::memset(info.macAddress, 0, sizeof info.macAddress);
  const std::vector<uint8_t> address = probe.adapterAddress();
  const size_t n = address.size() < 6 ? address.size() : 6;
  // Six bytes print as 6 * 3 = 18 characters, which fit the 20-byte field with their terminator.
  size_t at = 0;
  for (size_t i = 0; i < n; ++i)
    at += static_cast<size_t>(
        std::snprintf(info.macAddress + at, sizeof info.macAddress - at, i + 1 < n ? "%02x-" : "%02x ", address[i]));
}

void readProcessor(CMachineInfo& info, Os::IMachineProbe& probe) {
  uint32_t regs[4] = {};
  if (probe.identifyOnFirstProcessor(regs)) {
    std::memcpy(info.cpuidRegisters, regs, sizeof regs);
    // The signature is saved apart because the brand leaves below overwrite cpuidRegisters.
    info.cpuSignature = regs[0];
  }
  // Three leaves of 16 bytes make 48 characters; the 49th byte stays zero. A refused leaf ends the
  // loop and leaves the brand shorter.
  char brand[49] = {};
  for (uint32_t leaf = 0; leaf < 3; ++leaf) {
    if (!probe.identify(0x80000002u + leaf, regs)) break;
    std::memcpy(info.cpuidRegisters, regs, sizeof regs);
    std::memcpy(brand + 16 * leaf, regs, 16);
  }
  info.cpuBrand = brand;
}

void readDisplayAdapters(CMachineInfo& info, Os::IMachineProbe& probe) {
  std::vector<std::string> adapters;
  if (!probe.displayAdapters(adapters)) {
    info.displayDevices = "获取显卡信息错误";
    return;
  }
  info.displayDevices.clear();
  for (size_t i = 0; i < adapters.size(); ++i)
    info.displayDevices += "显卡" + std::to_string(i + 1) + "(" + gbk(adapters[i]) + ")";
}

// Only the cards that matter are listed, numbered among all of them.
void readSoundDevices(CMachineInfo& info, Os::IMachineProbe& probe) {
  info.kxSoundCard = 0;
  std::vector<std::string> cards;
  if (!probe.soundDevices(cards)) {
    info.mediaDevices = "获取多媒体设备信息错误";
    return;
  }
  std::string matched;
  for (size_t i = 0; i < cards.size(); ++i) {
    const std::string description = gbk(cards[i]);
    if (!isKx(description)) continue;
    info.kxSoundCard = 1;
    matched += "Media" + std::to_string(i + 1) + "(" + description + ")";
  }
  // Without any card the list stays empty.
  if (cards.empty())
    info.mediaDevices.clear();
  else
    info.mediaDevices = info.kxSoundCard ? matched : std::string("集成声卡");
}

}  // namespace

CMachineInfo& getMachineInfo() {
  static CMachineInfo info;
  return info;
}

Os::IMachineProbe& CMachineInfo::probe() { return m_probe ? *m_probe : Os::machineProbe(); }

const char* CMachineInfo::collect(bool loadOnly) {
  if (loadOnly) {
    std::snprintf(summary, sizeof summary, "cpu使用:%d%% | 内存使用:%d%%", cpuLoad, memoryLoad);
    return summary;
  }
  Os::IMachineProbe& machine = probe();
  readDiskSerial(*this, machine);
  readAdapterAddress(*this, machine);
  // Bytes become MiB: 8 GiB gives 8192.
  totalMemory = static_cast<uint32_t>(machine.totalMemory() >> 20);
  memoryLoad = 0;
  readProcessor(*this, machine);
  readDisplayAdapters(*this, machine);
  readSoundDevices(*this, machine);
  std::snprintf(summary, sizeof summary, "cup:%08X | mac:%s| hard:%s | mem:%d", cpuSignature, macAddress, diskSerial,
                static_cast<int>(totalMemory));
  return summary;
}

bool CMachineInfo::sampleLoad() {
  Os::IMachineProbe& machine = probe();
  uint64_t total = 0, idle = 0, own = 0;
  if (!machine.systemTimes(total, idle)) {
    // No processor counters: the loads stay, the memory load is 0.
    memoryLoad = 0;
    return false;
  }
  if (!machine.processTimes(own)) return false;
  const uint64_t workingSet = machine.workingSet();
  // The unsigned differences are taken against the last sample. With total up by 200, idle by 150
  // and own by 10, cpuLoad is 100 - 75 = 25 and processLoad is 5.
  const int64_t delta = static_cast<int64_t>(total - m_lastTotal);
  if (delta != 0) {
    processLoad = static_cast<uint8_t>(static_cast<int64_t>(own - m_lastOwn) * 100 / delta);
    cpuLoad = static_cast<uint8_t>(100 - static_cast<int64_t>(idle - m_lastIdle) * 100 / delta);
  }
  // Reached only when both time reads worked, so after a skipped sample the next one covers the
  // longer interval.
  m_lastTotal = total;
  m_lastOwn = own;
  m_lastIdle = idle;
  // The total is 0 until a full collect has run, hence the guard against division. A working set
  // of 512 MiB out of 8192 gives 51200 / 8192 = 6.
  memoryLoad =
      totalMemory == 0 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(workingSet >> 20) * 100u / totalMemory);
  return true;
}

}  // namespace ac
