#pragma once
// What the plug-in knows of the user's machine. One object for the plug-in,
// every field 0 or empty until collected.
#include <cstdint>
#include <string>

#include "roomlink/frame/Uncopyable.h"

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

  // The sound cards under `root` (a folder laid out like /sys/class/sound):
  // each "card<N>" folder with its "id" text is one device, numbered from 1.
  // Sets kxSoundCard and mediaDevices; false when the folder can not be read.
  bool scanSoundDevices(const std::string& root = "/sys/class/sound");
  // loadOnly false: the processor, the first adapter's address, the first
  // disk's serial, the memory and the sound cards, formatted as the summary
  // "cup:%08X | mac:%s| hard:%s | mem:%d"; true: "cpu使用:%d%% | 内存使用:%d%%"
  // with the last load sample. Returns the summary.
  const char* collect(bool loadOnly);

 private:
  friend CMachineInfo& getMachineInfo();
  CMachineInfo() = default;
};

CMachineInfo& getMachineInfo();

}  // namespace ac
