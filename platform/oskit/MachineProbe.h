#pragma once
// What the machine tells of itself: processor identification, the first network
// adapter's hardware address, the first disk's serial, the memory, the display
// adapters, the sound cards and the processor times. The files are read below a
// root folder ("/" on a real machine) so that a test can lay out its own tree of
// "sys" and "proc".
#include <cstdint>
#include <string>
#include <vector>

#include "oskit/OskitApi.h"

namespace Os {

class OSKIT_API IMachineProbe {
 public:
  virtual ~IMachineProbe() = default;

  // Runs the identification instruction for `leaf` on the calling thread; false
  // when the processor has no such leaf.
  virtual bool identify(uint32_t leaf, uint32_t regs[4]) = 0;
  // Leaves 0 and 1 with the calling thread bound to processor 0, its old mask
  // restored afterwards; leaf 1's registers in `leaf1`. False (and nothing run)
  // when the thread's processor mask can not be read.
  virtual bool identifyOnFirstProcessor(uint32_t leaf1[4]) = 0;
  // The hardware address of the first adapter that is not a loopback; empty when
  // there is none.
  virtual std::vector<uint8_t> adapterAddress() = 0;
  // The serial of the first physical disk as the system gives it; empty when it
  // can not be read.
  virtual std::string diskSerial() = 0;
  // Physical memory in bytes; 0 when unknown.
  virtual uint64_t totalMemory() = 0;
  // The descriptions (UTF-8) of the PCI devices of class 0x03 in bus order. False
  // when the devices can not be listed; a machine without a PCI bus has none.
  virtual bool displayAdapters(std::vector<std::string>& out) = 0;
  // The sound cards' descriptions in card order. False when they can not be
  // listed; a machine without sound cards has none.
  virtual bool soundDevices(std::vector<std::string>& out) = 0;
  // Processor time of the whole machine since its start, in clock ticks: all of it
  // and the idle part. False when the counters can not be read.
  virtual bool systemTimes(uint64_t& total, uint64_t& idle) = 0;
  // User and system time of the own process, in the same ticks.
  virtual bool processTimes(uint64_t& own) = 0;
  // The own process's working set in bytes; 0 when unknown.
  virtual uint64_t workingSet() = 0;
};

// The probe of this machine below `root`.
class OSKIT_API CMachineProbe : public IMachineProbe {
 public:
  explicit CMachineProbe(std::string root = "/");

  const std::string& root() const { return m_root; }

  bool identify(uint32_t leaf, uint32_t regs[4]) override;
  bool identifyOnFirstProcessor(uint32_t leaf1[4]) override;
  std::vector<uint8_t> adapterAddress() override;
  std::string diskSerial() override;
  uint64_t totalMemory() override;
  bool displayAdapters(std::vector<std::string>& out) override;
  bool soundDevices(std::vector<std::string>& out) override;
  bool systemTimes(uint64_t& total, uint64_t& idle) override;
  bool processTimes(uint64_t& own) override;
  uint64_t workingSet() override;

 private:
  std::string path(const char* relative) const;

  std::string m_root;
};

// The probe of the running machine.
OSKIT_API IMachineProbe& machineProbe();

}  // namespace Os
