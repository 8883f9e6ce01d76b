// The machine probe on trees of "sys" and "proc" that the tests lay out in a
// temporary folder, and the processor and adapter queries of this machine.
#include "oskit/MachineProbe.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty root folder that stands in for "/". The process id and the test name in
// the folder's name keep parallel runs apart, and SetUp deletes whatever an earlier run with the
// same id may have left.
class MachineTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    m_root = fs::temp_directory_path() / ("oskit-machine-" + std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(m_root);
    fs::create_directories(m_root);
  }
  void TearDown() override { fs::remove_all(m_root); }

  // Missing parent folders are made on the way. The stream is a temporary, so the file is flushed
  // and closed when the statement ends and the probe can read it at once.
  void write(const std::string& relative, const std::string& bytes) {
    const fs::path file = m_root / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  void folder(const std::string& relative) { fs::create_directories(m_root / relative); }
  // Each call builds a new probe on the same root, so a result can't depend on what an earlier
  // probe read.
  Os::CMachineProbe probe() { return Os::CMachineProbe(m_root.string()); }

  fs::path m_root;
};

}  // namespace

TEST_F(MachineTree, DiskSerialOfTheFirstFixedDisk) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> folders;
    std::string serial;
  };
  // A four-byte header whose last byte, 8, is the length of the serial after it. Both strings need
  // explicit lengths because they contain zero bytes, which would end a plain C string early. The
  // count of 8 stops after the "2" and leaves out the literal's last blank.
  const std::string page = std::string("\x00\x80\x00\x08", 4) + std::string("  ZA1\0B2 ", 8);
  // A serial read as text loses its newline, while one from the page keeps its blanks and its zero
  // byte. The removable sda is passed over in favour of sdb, but a fixed sda without a serial
  // gives an empty result and does not fall through to sdb.
  const Case cases[] = {
      {"sata disk's own serial", {{"sys/block/sda/device/serial", "WD 123\n"}}, {}, "WD 123"},
      {"virtual disk", {{"sys/block/vda/serial", "QM0001\n"}}, {"sys/block/vda/device"}, "QM0001"},
      {"serial number page", {{"sys/block/sda/device/vpd_pg80", page}}, {}, std::string("  ZA1\0B2 ", 8)},
      {"loop devices and removable drives are no disks",
       {{"sys/block/sda/removable", "1\n"},
        {"sys/block/sda/device/serial", "STICK\n"},
        {"sys/block/sdb/device/serial", "SECOND\n"}},
       {"sys/block/loop0"},
       "SECOND"},
      {"the first disk without a serial", {{"sys/block/sdb/device/serial", "SECOND\n"}}, {"sys/block/sda/device"}, ""},
      {"no block devices", {}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Disks of the previous case would otherwise still be found, and an old sda would come before
    // a new sdb.
    fs::remove_all(m_root / "sys");
    for (const auto& file : c.files) write(file.first, file.second);
    for (const auto& name : c.folders) folder(name);
    EXPECT_EQ(probe().diskSerial(), c.serial);
  }
}

TEST_F(MachineTree, MemoryAndWorkingSetInBytes) {
  // With no files in the tree yet, both queries answer 0.
  EXPECT_EQ(probe().totalMemory(), 0u);
  EXPECT_EQ(probe().workingSet(), 0u);
  write("proc/meminfo", "MemFree:         1024 kB\nMemTotal:        8388608 kB\n");
  write("proc/self/status", "Name:\tgame\nVmPeak:\t  9000 kB\nVmRSS:\t    2048 kB\n");
  // The files count in kB: 8388608 kB are 8192 MB, and the 2048 kB of VmRSS are 2 MB. The wanted
  // line comes second or third in its file, so it has to be found by its key and not by its
  // position.
  EXPECT_EQ(probe().totalMemory(), 8192ull << 20);
  EXPECT_EQ(probe().workingSet(), 2ull << 20);
}

TEST_F(MachineTree, DisplayAdaptersAreThePciDevicesOfClassThree) {
  // The old entry shows that the list is emptied even when there is nothing to put into it.
  std::vector<std::string> adapters{"stale"};
  EXPECT_TRUE(probe().displayAdapters(adapters)) << "a machine without a PCI bus has none";
  EXPECT_TRUE(adapters.empty());

  const std::string bus = "sys/bus/pci/devices/";
  write(bus + "0000:00:02.0/class", "0x030000\n");
  write(bus + "0000:00:02.0/vendor", "0x8086\n");
  write(bus + "0000:00:02.0/device", "0x3e92\n");
  // Class 0x02 is a network device. It has a name in the list below, so only the class check keeps
  // it out of the result.
  write(bus + "0000:00:03.0/class", "0x020000\n");
  write(bus + "0000:00:03.0/vendor", "0x8086\n");
  write(bus + "0000:00:03.0/device", "0x15b8\n");
  write(bus + "0000:01:00.0/class", "0x038000\n");
  write(bus + "0000:01:00.0/vendor", "0x10de\n");
  write(bus + "0000:01:00.0/device", "0x1c03\n");
  write(bus + "0000:02:00.0/class", "0x030000\n");
  write(bus + "0000:02:00.0/vendor", "0x1002\n");
  write(bus + "0000:02:00.0/device", "0x67df\n");
  // The list sets traps for a loose search: 67de differs from 67df in one digit, the line with two
  // tabs repeats 3e92 as a subsystem, and 67df stands under a "C" class section instead of under
  // vendor 1002. The third adapter therefore has no name and is reported as "1002:67df".
  write("usr/share/misc/pci.ids",
        "# comment\n"
        "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
        "\t67de  Other\n"
        "8086  Intel Corporation\n"
        "\t15b8  Ethernet Connection\n"
        "\t3e92  B\n"
        "\t\t1028 3e92  Subsystem name\n"
        "10de  NVIDIA Corporation\n"
        "\t1c03  A\n"
        "C 03  Display controller\n"
        "\t67df  Not a device\n");
  ASSERT_TRUE(probe().displayAdapters(adapters));
  EXPECT_EQ(adapters, (std::vector<std::string>{"B", "A", "1002:67df"}));

  // A missing folder means no adapters and is a success, but a plain file in its place can't be
  // listed and is a failure. The folder has to go before a file can take its name.
  fs::remove_all(m_root / "sys/bus/pci/devices");
  write("sys/bus/pci/devices", "not a folder");
  EXPECT_FALSE(probe().displayAdapters(adapters));
}

TEST_F(MachineTree, SoundCardsInCardOrder) {
  std::vector<std::string> cards{"stale"};
  EXPECT_TRUE(probe().soundDevices(cards));
  EXPECT_TRUE(cards.empty());
  // Cards sort by number, so 2 comes before 10, although as text "card10" would come first.
  // Entries that are not "card" followed by digits alone are ignored.
  write("sys/class/sound/card10/id", "Tenth\n");
  write("sys/class/sound/card2/id", "KX Audio\n");
  write("sys/class/sound/controlC2/id", "not a card\n");
  folder("sys/class/sound/card2x");
  folder("sys/class/sound/timer");
  ASSERT_TRUE(probe().soundDevices(cards));
  EXPECT_EQ(cards, (std::vector<std::string>{"KX Audio", "Tenth"}));
  fs::remove_all(m_root / "sys/class/sound");
  write("sys/class/sound", "not a folder");
  EXPECT_FALSE(probe().soundDevices(cards));
}

TEST_F(MachineTree, ProcessorTimesOfTheMachineAndTheProcess) {
  // The sevens show that a failed query leaves its outputs untouched.
  uint64_t total = 7, idle = 7, own = 7;
  EXPECT_FALSE(probe().systemTimes(total, idle));
  EXPECT_FALSE(probe().processTimes(own));
  EXPECT_EQ(total, 7u);
  EXPECT_EQ(own, 7u);

  struct Case {
    const char* stat;
    bool read;
    uint64_t total, idle;
  };
  // The total is the sum of the first eight fields, 10+20+30+400+50+6+7+8 = 531. The last two are
  // guest times, which Linux already counts in the first two. Idle is the fourth field plus the
  // fifth, 400+50 = 450. Four fields are enough, but three lack the idle time and fail.
  const Case cases[] = {
      {"cpu  10 20 30 400 50 6 7 8 9 10\ncpu0 1 2 3 4\n", true, 531, 450},
      {"cpu  1 2 3 4\n", true, 10, 4},
      {"cpu  1 2 3\n", false, 0, 0},
      {"intr 1 2 3 4\n", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stat);
    write("proc/stat", c.stat);
    total = idle = 0;
    EXPECT_EQ(probe().systemTimes(total, idle), c.read);
    if (!c.read) continue;
    EXPECT_EQ(total, c.total);
    EXPECT_EQ(idle, c.idle);
  }

  // The program name may itself hold blanks and brackets, so fields can only be counted from the
  // last closing bracket. From there the user and system times are 111 and 222, together 333.
  write("proc/self/stat", "4321 (my (odd) game) S 1 2 3 4 5 6 7 8 9 10 111 222 13 14 20 0\n");
  ASSERT_TRUE(probe().processTimes(own));
  EXPECT_EQ(own, 333u);
  write("proc/self/stat", "4321 (game) S 1 2\n");
  EXPECT_FALSE(probe().processTimes(own));
}

TEST(MachineProbe, TheRealMachinesProcessorAndLoad) {
  Os::IMachineProbe& probe = Os::machineProbe();
  uint32_t total[4] = {};
  uint64_t all = 0, idle = 0, own = 0;
  EXPECT_TRUE(probe.systemTimes(all, idle));
  EXPECT_GE(all, idle);
  EXPECT_TRUE(probe.processTimes(own));
  EXPECT_GT(probe.workingSet(), 0u);
  EXPECT_GT(probe.totalMemory(), 0u);
#if defined(__x86_64__) || defined(__i386__)
  // Despite its name, total receives the four registers of processor leaf 1 here.
  ASSERT_TRUE(probe.identify(1, total));
  // Bound to processor 0 for the query, the thread gets its own mask back.
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int last = -1;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) last = cpu;
  ASSERT_GE(last, 0);
  // Narrows the thread to its last allowed processor. Unless that is processor 0 itself, the query
  // has to leave this mask and then bring it back.
  cpu_set_t narrow;
  CPU_ZERO(&narrow);
  CPU_SET(last, &narrow);
  ASSERT_EQ(sched_setaffinity(0, sizeof narrow, &narrow), 0);
  uint32_t leaf1[4] = {};
  EXPECT_TRUE(probe.identifyOnFirstProcessor(leaf1));
  cpu_set_t after;
  ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
  EXPECT_TRUE(CPU_EQUAL(&after, &narrow));
  // The full mask is restored before the remaining checks, so later tests in this process are not
  // tied to one processor.
  ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_NE(leaf1[0], 0u);
  // Only the first register, the processor signature, is compared. Others hold values such as the
  // APIC id, which differ from one processor to the next.
  EXPECT_EQ(leaf1[0], total[0]);
#endif
}

TEST(MachineProbe, TheAdapterAddressIsNeverTheLoopback) {
  const std::vector<uint8_t> address = Os::machineProbe().adapterAddress();
  // A machine with no adapter to report is accepted, and there is nothing to compare.
  if (address.empty()) return;
  // Some interface other than the loopback has this address.
  std::string text;
  for (size_t i = 0; i < address.size(); ++i) {
    // Two hex digits, a colon and the closing zero fill the four bytes exactly. The text built
    // this way has the form that Linux writes in an interface's address file.
    char part[4];
    std::snprintf(part, sizeof part, i + 1 < address.size() ? "%02x:" : "%02x", address[i]);
    text += part;
  }
  bool found = false;
  for (const auto& entry : fs::directory_iterator("/sys/class/net")) {
    if (entry.path().filename() == "lo") continue;
    std::ifstream in(entry.path() / "address");
    std::string line;
    std::getline(in, line);
    found = found || line == text;
  }
  EXPECT_TRUE(found) << text;
}
