// The machine summary, the device lists and the load samples, read from machine
// trees the tests lay out in a temporary folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MachineTree.h"
#include "net/NetPlugin.h"
#include "roomlink/data/MachineInfo.h"
#include "roomlink/frame/TimerMgr.h"

using ac::CMachineInfo;
using rlkit::MachineTree;

namespace {

// Points the shared machine info at a tree of fake system files, so each test decides what the
// probe reads. The info object is not owned by the fixture; TearDown detaches the tree before the
// member is destroyed, otherwise the info would keep a dangling pointer.
class MachineInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { info.setProbe(&tree); }
  void TearDown() override { info.setProbe(nullptr); }

  // One sample's counters: the machine's total and idle time, the own time, the own
  // working set in KiB.
  void counters(uint64_t total, uint64_t idle, uint64_t own, uint64_t rssKib) {
    // The counters are running totals, not differences. The "cpu" line gets everything that is not
    // idle as its first number and the idle time as its fourth: counters(1000, 600, ...) writes
    // 400 and 600.
    const uint64_t user = total - idle;
    tree.write("proc/stat", "cpu  " + std::to_string(user) + " 0 0 " + std::to_string(idle) + " 0 0 0 0 0 0\n");
    // The own time goes into the 14th field, the user time of the process; the system time behind
    // it stays 0.
    tree.write("proc/self/stat", "77 (game) S 1 77 77 0 -1 4194560 10 0 0 0 " + std::to_string(own) + " 0 0 0 20 0\n");
    tree.write("proc/self/status", "Name:\tgame\nVmRSS:\t" + std::to_string(rssKib) + " kB\n");
  }

  MachineTree tree;
  CMachineInfo& info = ac::getMachineInfo();
};

}  // namespace

TEST_F(MachineInfoTest, SummaryOfTheFourFields) {
  struct Case {
    const char* name;
    bool serial;
    bool adapter;
    const char* summary;
  };
  const Case cases[] = {
      {"whole machine", true, true, "cup:000906EA | mac:00-11-22-33-44-55 | hard:WD123 | mem:8192"},
      {"disk serial unreadable", false, true, "cup:000906EA | mac:00-11-22-33-44-55 | hard: | mem:8192"},
      {"no adapter", true, false, "cup:000906EA | mac:| hard:WD123 | mem:8192"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.typicalMachine();
    // Removed after typicalMachine(), which lays the whole tree out again for each case.
    if (!c.serial) tree.remove("sys/block");
    tree.address = c.adapter ? std::vector<uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55} : std::vector<uint8_t>{};
    // A leftover load, there to show that collect() sets it back to 0.
    info.memoryLoad = 40;
    EXPECT_STREQ(info.collect(false), c.summary);
    EXPECT_STREQ(info.summary, c.summary);
    EXPECT_EQ(info.memoryLoad, 0);
  }
  // Still the state of the last case, the one without an adapter.
  EXPECT_EQ(std::strlen(info.macAddress), 0u);
  // Eight address bytes: the last two must be dropped, as the text holds six.
  tree.address = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
  info.collect(false);
  EXPECT_STREQ(info.macAddress, "00-11-22-33-44-55 ") << "17 characters and a blank, at most six bytes";
  EXPECT_EQ(info.cpuSignature, 0x000906EAu);
  EXPECT_EQ(info.cpuBrand, "Fixture Processor @ 3.00GHz");
  EXPECT_EQ(info.totalMemory, 8192u);

  // The load text of the last sample.
  info.cpuLoad = 12;
  info.memoryLoad = 3;
  EXPECT_STREQ(info.collect(true), "cpu使用:12% | 内存使用:3%");
}

TEST_F(MachineInfoTest, DiskSerialWithoutBlanksAndZeroBytes) {
  tree.typicalMachine();
  tree.remove("sys/block");
  // Four header bytes, the last being the length 12, then twelve bytes of serial with blanks and a
  // zero byte inside. The explicit lengths keep std::string from stopping at the zeros.
  tree.write("sys/block/sda/device/vpd_pg80", std::string("\x00\x80\x00\x0c", 4) + std::string("  S3 Z\0A 99 ", 12));
  info.collect(false);
  EXPECT_STREQ(info.diskSerial, "S3ZA99");
  // The page written above is still in the tree, so this also shows that the serial file wins over
  // it.
  tree.write("sys/block/sda/device/serial", std::string(100, 'X') + "\n");
  info.collect(false);
  EXPECT_EQ(std::string(info.diskSerial), std::string(63, 'X')) << "kept inside its 64 bytes";
}

TEST_F(MachineInfoTest, DisplayAdaptersNumberedInTheirWrapping) {
  tree.typicalMachine();
  info.collect(false);
  EXPECT_EQ(info.displayDevices, "显卡1(A)显卡2(B)");
  tree.displayAdapters({"GeForce GTX 1060"});
  info.collect(false);
  EXPECT_EQ(info.displayDevices, "显卡1(GeForce GTX 1060)");
  tree.displayAdapters({});
  info.collect(false);
  EXPECT_EQ(info.displayDevices, "");
  // A plain file in place of the folder makes the listing fail. That gives the error text, unlike
  // an existing folder without adapters, which gives an empty one.
  tree.remove("sys/bus/pci/devices");
  tree.write("sys/bus/pci/devices", "not a folder");
  info.collect(false);
  EXPECT_EQ(info.displayDevices, "获取显卡信息错误");
}

TEST_F(MachineInfoTest, SoundDevicesAndTheKxFlag) {
  struct Case {
    std::vector<std::string> cards;
    uint8_t kx;
    const char* media;
  };
  // The number counts all cards, listed or not: kX10k2 is second and CreatiBe fourth, with PCH and
  // HDMI leaving gaps. Cards of which none is listed give the text for an integrated card, and no
  // cards at all give an empty text.
  const Case cases[] = {
      {{"KX Audio"}, 1, "Media1(KX Audio)"},
      {{"PCH"}, 0, "集成声卡"},
      {{"PCH", "kX10k2", "HDMI", "CreatiBe"}, 1, "Media2(kX10k2)Media4(CreatiBe)"},
      {{"Creative"}, 0, "集成声卡"},
      {{}, 0, ""},
  };
  tree.typicalMachine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.media);
    tree.soundCards(c.cards);
    info.collect(false);
    EXPECT_EQ(info.kxSoundCard, c.kx);
    EXPECT_EQ(info.mediaDevices, c.media);
    EXPECT_EQ(getNetGameInfo()->isKxSoundCard(), c.kx != 0);
  }
  // Sets the flag first, so that the failed listing below has something to clear.
  tree.soundCards({"KX Audio"});
  info.collect(false);
  tree.remove("sys/class/sound");
  tree.write("sys/class/sound", "not a folder");
  info.collect(false);
  EXPECT_EQ(info.mediaDevices, "获取多媒体设备信息错误");
  EXPECT_EQ(info.kxSoundCard, 0);
}

TEST_F(MachineInfoTest, LoadSamples) {
  tree.typicalMachine();
  info.collect(false);
  ASSERT_EQ(info.totalMemory, 8192u);

  // No processor counters: the loads stay, the memory load is 0.
  info.cpuLoad = 55;
  info.processLoad = 44;
  info.memoryLoad = 9;
  EXPECT_FALSE(info.sampleLoad());
  EXPECT_EQ(info.cpuLoad, 55);
  EXPECT_EQ(info.processLoad, 44);
  EXPECT_EQ(info.memoryLoad, 0);

  // The first sample measures from the machine's start.
  counters(1000, 600, 100, 1024 * 1024);
  // Measured from zero: 100 of 1000 is 10 %, and 1000 - 600 = 400 busy of 1000 is 40 %.
  ASSERT_TRUE(info.sampleLoad());
  EXPECT_EQ(info.processLoad, 10);
  EXPECT_EQ(info.cpuLoad, 40);
  EXPECT_EQ(info.memoryLoad, 12) << "1024 MiB of 8192, truncated";
  // Then from the last one: 30 and 100 of 400, truncated.
  counters(1400, 700, 130, 512 * 1024);
  // Differences to the sample before: total 400, idle 100, own 30. So 30 / 400 = 7.5 gives 7, 300
  // / 400 gives 75, and 512 of 8192 MiB = 6.25 gives 6.
  ASSERT_TRUE(info.sampleLoad());
  EXPECT_EQ(info.processLoad, 7);
  EXPECT_EQ(info.cpuLoad, 75);
  EXPECT_EQ(info.memoryLoad, 6);
  // No time passed: the loads stay.
  counters(1400, 700, 130, 2048 * 1024);
  // A total difference of 0 cannot be divided by, yet the sample succeeds and the memory load is
  // renewed: 2048 of 8192 MiB is 25.
  ASSERT_TRUE(info.sampleLoad());
  EXPECT_EQ(info.processLoad, 7);
  EXPECT_EQ(info.cpuLoad, 75);
  EXPECT_EQ(info.memoryLoad, 25);
  // The own counters unreadable: the sample is skipped.
  tree.remove("proc/self/stat");
  counters(2400, 800, 150, 1024);
  // Removed again because counters() has just written all three files.
  tree.remove("proc/self/stat");
  EXPECT_FALSE(info.sampleLoad());
  EXPECT_EQ(info.cpuLoad, 75);
  EXPECT_EQ(info.memoryLoad, 25);
  counters(2400, 800, 150, 1024);
  // Differences to 1400/700/130, not to the skipped sample: total 1000, idle 100, own 20, which
  // gives 2 and 90. Had the skipped sample been remembered, the difference would be 0 and the
  // loads would still be 7 and 75.
  ASSERT_TRUE(info.sampleLoad());
  EXPECT_EQ(info.processLoad, 2) << "still measured from the last taken sample";
  EXPECT_EQ(info.cpuLoad, 90);

  // Without the memory size the memory load is 0.
  tree.remove("proc/meminfo");
  // The memory size is read by collect(), not by sampleLoad(), so removing the file only shows
  // after this call.
  info.collect(false);
  EXPECT_EQ(info.totalMemory, 0u);
  counters(3400, 900, 160, 1024 * 1024);
  ASSERT_TRUE(info.sampleLoad());
  EXPECT_EQ(info.memoryLoad, 0);
}

TEST_F(MachineInfoTest, EveryEventOfTheMachineLoadTimerSamples) {
  tree.typicalMachine();
  info.collect(false);
  ac::CTimerMgr& timers = ac::CTimerMgr::instance();
  // The timer manager is shared by the whole process, so the test compares with the counter's
  // starting value instead of with 0.
  const int32_t before = timers.loadCounter();
  counters(1000, 500, 200, 4096 * 1024);
  timers.onTimerEvent(ac::kMachineLoad);
  EXPECT_EQ(info.processLoad, 20);
  EXPECT_EQ(info.cpuLoad, 50);
  EXPECT_EQ(info.memoryLoad, 50);
  counters(1100, 520, 210, 4096 * 1024);
  // Total 100, idle 20 and own 10 since the first event: 10 % and 80 %.
  timers.onTimerEvent(ac::kMachineLoad);
  EXPECT_EQ(info.processLoad, 10);
  EXPECT_EQ(info.cpuLoad, 80);
  EXPECT_EQ(timers.loadCounter(), before + 2);
  // A skipped sample still counts the event.
  tree.remove("proc/stat");
  timers.onTimerEvent(ac::kMachineLoad);
  EXPECT_EQ(info.cpuLoad, 80);
  EXPECT_EQ(info.memoryLoad, 0);
  EXPECT_EQ(timers.loadCounter(), before + 3);
}
