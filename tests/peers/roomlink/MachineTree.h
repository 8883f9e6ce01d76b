/*
 * Builds a throwaway machine for a probe to inspect. Each object makes its own directory and hands
 * it to the base class as the root; the write helpers then fill in files below it, while the
 * processor registers and the adapter address come from public fields instead of the tree. Those
 * fields are read at each call, so a test may change them between probes. The destructor deletes
 * the whole directory.
 */
#pragma once
// A machine for the plug-in's tests: "sys", "proc" and "usr" laid out as files
// below a temporary root, the processor and the adapter address given by the test.
// Removed with the object.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "oskit/MachineProbe.h"

namespace rlkit {

class MachineTree : public Os::CMachineProbe {
 public:
  // freshRoot is static because it runs before the base class, and so the object, exists.
  MachineTree() : Os::CMachineProbe(freshRoot()) {}
  ~MachineTree() override {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root(), ignored);
  }
  MachineTree(const MachineTree&) = delete;
  MachineTree& operator=(const MachineTree&) = delete;

  void write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path file = std::filesystem::path(root()) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  void remove(const std::string& relative) const {
    std::filesystem::remove_all(std::filesystem::path(root()) / relative);
  }

  // Signature 000906EA, address 00:11:22:33:44:55, disk serial "WD 123", 8192 MiB,
  // the display adapters A and B, the sound card "KX Audio".
  void typicalMachine() const {
    // The 8388608 kB written below divided by 1024 give the 8192 MiB.
    write("sys/block/sda/device/serial", "WD 123\n");
    write("proc/meminfo", "MemTotal:        8388608 kB\nMemFree:          100 kB\n");
    displayAdapters({"A", "B"});
    soundCards({"KX Audio"});
  }
  // PCI display devices named in the tree's "pci.ids".
  void displayAdapters(const std::vector<std::string>& names) const {
    // Old slots go first, or a shorter list would leave adapters of the previous one behind.
    remove("sys/bus/pci/devices");
    std::string ids = "10de  Vendor\n";
    for (size_t i = 0; i < names.size(); ++i) {
      char bus[16], device[8];
      // The first name gets slot 0000:01:00.0 and device 1c00, the second 0000:02:00.0 and 1c01.
      // The masks hold the numbers to two and four digits, so they fit the buffers.
      std::snprintf(bus, sizeof bus, "0000:%02zx:00.0", (i + 1) & 0xff);
      std::snprintf(device, sizeof device, "%04zx", (0x1c00 + i) & 0xffff);
      const std::string slot = std::string("sys/bus/pci/devices/") + bus + "/";
      write(slot + "class", "0x030000\n");
      write(slot + "vendor", "0x10de\n");
      write(slot + "device", std::string("0x") + device + "\n");
      ids += std::string("\t") + device + "  " + names[i] + "\n";
    }
    write("usr/share/misc/pci.ids", ids);
  }
  void soundCards(const std::vector<std::string>& ids) const {
    remove("sys/class/sound");
    for (size_t i = 0; i < ids.size(); ++i) write("sys/class/sound/card" + std::to_string(i) + "/id", ids[i] + "\n");
  }

  bool identify(uint32_t leaf, uint32_t regs[4]) override {
    std::memset(regs, 0, 4 * sizeof(uint32_t));
    if (leaf == 0) {
      regs[0] = 1;
      return true;
    }
    if (leaf == 1) {
      regs[0] = signature;
      return true;
    }
    if (leaf < 0x80000002u || leaf > 0x80000004u) return false;
    char brandBytes[48] = {};
    // The brand is cut or zero-filled to 48 bytes and served 16 per leaf. The default has 27
    // characters: the first leaf returns "Fixture Processo", the second "r @ 3.00GHz" and zeros,
    // the third only zeros.
    std::memcpy(brandBytes, brand.data(), brand.size() < 48 ? brand.size() : 48);
    std::memcpy(regs, brandBytes + 16 * (leaf - 0x80000002u), 16);
    return true;
  }
  std::vector<uint8_t> adapterAddress() override { return address; }

  uint32_t signature = 0x000906EA;
  std::string brand = "Fixture Processor @ 3.00GHz";
  std::vector<uint8_t> address{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

 private:
  static std::string freshRoot() {
    static std::atomic<int> count{0};
    // The process id separates test programs running side by side, the counter the objects within
    // one. Removing the path first clears leftovers of an earlier process with the same id.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("roomlink-machine-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    return root.string();
  }
};

}  // namespace rlkit
