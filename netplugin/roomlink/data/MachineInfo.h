#pragma once
// What the plug-in knows of the user's machine. One object for the plug-in,
// every field 0 or empty until collected.
#include <cstdint>
#include <string>

#include "roomlink/frame/Uncopyable.h"

namespace Os {
class IMachineProbe;
}

namespace ac {

class CMachineInfo : private CUncopyable {
 public:
  uint32_t cpuidRegisters[4] = {};
  uint32_t cpuSignature = 0;
  std::string cpuBrand;
  uint8_t cpuLoad = 0;
  uint8_t processLoad = 0;
  uint32_t totalMemory = 0;
  int32_t memoryLoad = 0;
  char macAddress[20] = {};
  char diskSerial[64] = {};
  std::string displayDevices;
  std::string mediaDevices;
  // A present sound device whose description, in lower case, holds "kx" or "creatibe".
  uint8_t kxSoundCard = 0;
  char summary[1024] = {};

  // The probe that collecting and sampling ask; nullptr gives back this machine's.
  // The next sample measures from none, as the first of a run does: the times of the
  // last sample were another probe's.
  void setProbe(Os::IMachineProbe* probe) {
    m_probe = probe;
    m_lastTotal = m_lastOwn = m_lastIdle = 0;
  }
  // loadOnly false: the disk serial, the first adapter's address, the memory, the
  // processor, the display adapters and the sound devices, formatted as the summary
  // "cup:%08X | mac:%s| hard:%s | mem:%d"; true: "cpu使用:%d%% | 内存使用:%d%%"
  // with the last load sample. Returns the summary.
  const char* collect(bool loadOnly);
  // One sample of the machine's and the own process's processor load and of the
  // own working set against the memory. False when the sample was skipped.
  bool sampleLoad();

 private:
  friend CMachineInfo& getMachineInfo();
  CMachineInfo() = default;
  Os::IMachineProbe& probe();

  Os::IMachineProbe* m_probe = nullptr;
  // The processor times of the last sample: all, the own process's and idle.
  uint64_t m_lastTotal = 0;
  uint64_t m_lastOwn = 0;
  uint64_t m_lastIdle = 0;
};

CMachineInfo& getMachineInfo();

}  // namespace ac
