/*
 * These tests check how CMainMgr reads and rewrites bin/release/version.dat and reads
 * Introducer.ini, on real files in a temporary tree. The version file is built here byte by byte
 * as five 64-bit fields: the client version, the last package id, then the GoodZIP, GiftZIP and
 * ClintZIP versions. A typical save test reads the file first, fills packages(), calls
 * saveVersionFile with an index, and then looks at the raw bytes or lets a second manager read
 * them. The second manager matters because the first also keeps the values in memory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "BootTestSupport.h"
#include "vela_boot/MainMgr.h"

namespace {

// Writes the low byte first whatever the byte order of the host, and always gives 8 bytes: 0x0102
// becomes 02 01 and six zero bytes. Zero bytes are part of the string, so its length must come
// from size(), not from a terminator.
std::string le64(uint64_t v) {
  std::string s;
  for (int i = 0; i < 8; ++i, v >>= 8) s += static_cast<char>(v & 0xFF);
  return s;
}

std::string versionBytes(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  return le64(uint64_t(a) | uint64_t(b) << 16 | uint64_t(c) << 32 | uint64_t(d) << 48);
}

struct ReadCase {
  const char* what;
  // Tells a missing file from an empty one; when false, bytes is not written at all and serves
  // only as the expected size.
  bool exists;
  std::string bytes;
  const char* text;
  int64_t id, good, gift, clint;
};

TEST(VersionFile, ReadTable) {
  // Five fields make 40 bytes, and the shorter cases are prefixes of them. The last field has all
  // bits set and must come back as -1, which shows that the fields are read as signed.
  const std::string full = versionBytes(3, 1, 12, 7) + le64(42) + le64(5) + le64(6) + le64(0xFFFFFFFFFFFFFFFFull);
  const ReadCase cases[] = {
      {"no file", false, "", "1.0.0.0", 0, 0, 0, 0},
      {"empty", true, "", "1.0.0.0", 0, 0, 0, 0},
      {"7 bytes", true, full.substr(0, 7), "1.0.0.0", 0, 0, 0, 0},
      {"8 bytes", true, full.substr(0, 8), "3.1.12.7", 0, 0, 0, 0},
      {"16 bytes", true, full.substr(0, 16), "3.1.12.7", 42, 0, 0, 0},
      {"20 bytes: a field cut short keeps its value", true, full.substr(0, 20), "3.1.12.7", 42, 0, 0, 0},
      {"40 bytes", true, full, "3.1.12.7", 42, 5, 6, -1},
      {"48 bytes", true, full + "trailing", "3.1.12.7", 42, 5, 6, -1},
  };
  for (const ReadCase& c : cases) {
    // A new tree for each case, because reading creates a missing file and would change the start
    // of the next case.
    boottest::Tree tree;
    if (c.exists) tree.dir.write("bin/release/version.dat", c.bytes);
    CMainMgr mgr("", tree.program);
    // A missing or short file is no failure: the read succeeds and fields that are not there in
    // full keep their defaults. With 20 bytes the id is complete, but only 4 bytes of the GoodZIP
    // field exist, so it stays 0.
    EXPECT_TRUE(mgr.readVersionFile()) << c.what;
    EXPECT_EQ(mgr.clientVersionText(), c.text) << c.what;
    EXPECT_EQ(mgr.lastPackageId(), c.id) << c.what;
    EXPECT_EQ(mgr.goodZipVersion(), c.good) << c.what;
    EXPECT_EQ(mgr.giftZipVersion(), c.gift) << c.what;
    EXPECT_EQ(mgr.clintZipVersion(), c.clint) << c.what;
    // Zeroed so that the size check below still compares a defined value when stat fails, since
    // EXPECT does not stop the test.
    struct stat st {};
    EXPECT_EQ(::stat(mgr.versionFilePath().c_str(), &st), 0) << c.what << ": a missing file is created";
    // Reading must not pad or trim the file; one that was missing is created with 0 bytes.
    EXPECT_EQ(static_cast<size_t>(st.st_size), c.bytes.size()) << c.what;
  }
}

tVersionInfo record(int32_t id, const std::string& verNum, const std::string& kind, int32_t ver) {
  tVersionInfo r;
  r.VerID = id;
  r.VerNum = verNum;
  r.kind = kind;
  r.Ver = ver;
  r.PkgName = "p.zip";
  r.Url = "http://h/p.zip";
  return r;
}

TEST(VersionFile, SavedFortyBytesReadBack) {
  boottest::Tree tree;
  CMainMgr mgr("", tree.program);
  ASSERT_TRUE(mgr.readVersionFile());
  // The ids rise from 9 to 11, so each save is newer than the one before and replaces version and
  // id, while each kind fills its own zip field. 65536 does not fit in 16 bits and so proves that
  // the field is wider.
  mgr.packages() = {record(9, "2.1", "GoodZIP", 4), record(10, "2.2.0.1", "GiftZIP", 3),
                    record(11, "2.3.0.0", "ClintZIP", 65536)};
  for (int i = 0; i < 3; ++i) mgr.saveVersionFile(i);
  const std::string bytes = testsupport::readFile(mgr.versionFilePath());
  EXPECT_EQ(bytes, versionBytes(2, 3, 0, 0) + le64(11) + le64(4) + le64(3) + le64(65536));
  CMainMgr again("", tree.program);
  ASSERT_TRUE(again.readVersionFile());
  EXPECT_EQ(again.clientVersionText(), "2.3.0.0");
  EXPECT_EQ(again.lastPackageId(), 11);
  EXPECT_EQ(again.goodZipVersion(), 4);
  EXPECT_EQ(again.giftZipVersion(), 3);
  EXPECT_EQ(again.clintZipVersion(), 65536);
}

TEST(VersionFile, ALongerFileKeepsItsTail) {
  boottest::Tree tree;
  // Zeros in the five fields give a stored id of 0, so the record with id 1 counts as newer. The 8
  // bytes after them belong to no field.
  tree.dir.write("bin/release/version.dat", std::string(40, '\0') + "12345678");
  CMainMgr mgr("", tree.program);
  ASSERT_TRUE(mgr.readVersionFile());
  mgr.packages() = {record(1, "1.0.0.1", "GoodZIP", 1)};
  mgr.saveVersionFile(0);
  const std::string bytes = testsupport::readFile(mgr.versionFilePath());
  // Must stop the test here, as substr(40) throws on a string shorter than 40 bytes.
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(bytes.substr(40), "12345678");
  EXPECT_EQ(bytes.substr(0, 16), versionBytes(1, 0, 0, 1) + le64(1));
}

struct SaveCase {
  const char* what;
  std::vector<tVersionInfo> records;
  // An index into records, where -1 stands for the last one; other values outside the list save
  // nothing.
  int index;
  const char* text;  // client version read back
  int64_t id, good, gift, clint;
};

TEST(VersionFile, SaveTable) {
  // Stored before each case: 1.5.0.0, id 20, GoodZIP 7, GiftZIP 7, ClintZIP 7.
  const SaveCase cases[] = {
      {"two parts", {record(21, "2.1", "GoodZIP", 8)}, 0, "2.1.0.0", 21, 8, 7, 7},
      {"five parts", {record(21, "3.0.0.7.9", "GoodZIP", 8)}, 0, "3.0.0.7", 21, 8, 7, 7},
      {"id not above the stored one", {record(20, "9.9.9.9", "GiftZIP", 9)}, 0, "1.5.0.0", 20, 7, 9, 7},
      {"lower zip version", {record(22, "2.0.0.0", "GiftZIP", 6)}, 0, "2.0.0.0", 22, 7, 7, 7},
      {"kind without case", {record(22, "2.0.0.0", "clintzip", 8)}, 0, "2.0.0.0", 22, 7, 7, 8},
      {"other kind", {record(22, "2.0.0.0", "SoundZIP", 99)}, 0, "2.0.0.0", 22, 7, 7, 7},
      {"index -1 is the last",
       {record(21, "2.0.0.0", "GoodZIP", 8), record(23, "2.5.0.0", "GiftZIP", 8)},
       -1,
       "2.5.0.0",
       23,
       7,
       8,
       7},
      {"index past the end", {record(21, "2.0.0.0", "GoodZIP", 8)}, 1, "1.5.0.0", 20, 7, 7, 7},
      {"index below -1", {record(21, "2.0.0.0", "GoodZIP", 8)}, -2, "1.5.0.0", 20, 7, 7, 7},
      {"no records", {}, -1, "1.5.0.0", 20, 7, 7, 7},
  };
  const std::string stored = versionBytes(1, 5, 0, 0) + le64(20) + le64(7) + le64(7) + le64(7);
  for (const SaveCase& c : cases) {
    boottest::Tree tree;
    tree.dir.write("bin/release/version.dat", stored);
    {
      // The inner scope destroys this manager before the next one reads, so the values can reach
      // it only through the file.
      CMainMgr mgr("", tree.program);
      ASSERT_TRUE(mgr.readVersionFile());
      mgr.packages() = c.records;
      mgr.saveVersionFile(c.index);
    }
    CMainMgr after("", tree.program);
    ASSERT_TRUE(after.readVersionFile());
    EXPECT_EQ(after.clientVersionText(), c.text) << c.what;
    EXPECT_EQ(after.lastPackageId(), c.id) << c.what;
    EXPECT_EQ(after.goodZipVersion(), c.good) << c.what;
    EXPECT_EQ(after.giftZipVersion(), c.gift) << c.what;
    EXPECT_EQ(after.clintZipVersion(), c.clint) << c.what;
  }
}

// readVersionFile is left out on purpose, since it would create the file whose absence is checked.
TEST(VersionFile, NoRecordsWritesNothing) {
  boottest::Tree tree;
  CMainMgr mgr("", tree.program);
  mgr.saveVersionFile(-1);
  mgr.saveVersionFile(0);
  struct stat st {};
  EXPECT_NE(::stat(mgr.versionFilePath().c_str(), &st), 0);
}

TEST(VersionFile, AFileThatCannotBeWrittenKeepsTheValuesInMemory) {
  boottest::Tree tree;
  // Writing a file below version.dat turns that name into a folder, which cannot be opened for
  // writing even by a user who ignores file permissions.
  tree.dir.write("bin/release/version.dat/inside", "a folder in the file's place");
  CMainMgr mgr("", tree.program);
  EXPECT_FALSE(mgr.readVersionFile());
  EXPECT_EQ(mgr.clientVersionText(), "1.0.0.0");
  mgr.packages() = {record(3, "1.2.0.0", "GoodZIP", 2)};
  // The disk write fails, yet id 3 and GoodZIP 2 are above the defaults of 0 and must be taken
  // over in memory.
  mgr.saveVersionFile(0);
  EXPECT_EQ(mgr.lastPackageId(), 3);
  EXPECT_EQ(mgr.goodZipVersion(), 2);
  EXPECT_EQ(mgr.clientVersionText(), "1.2.0.0");
  EXPECT_FALSE(boottest::logLines().empty());
}

// Section and key names match without regard to case, blanks around a value are cut off, and a
// missing file, section or key gives an empty string. The 200-byte name must come back as its
// first 127 bytes.
TEST(Introducer, ThreeValuesOfAtMost127Bytes) {
  struct Case {
    const char* what;
    const char* text;  // null: no file
    tIntroducer expected;
  };
  const std::string longValue(200, 'v');
  const std::string file = "[Introducer]\nName=" + longValue + "\nSubName = sub \nMacAddr=00-11-22-33-44-55\n";
  const Case cases[] = {
      {"no file", nullptr, {}},
      {"other section", "[Other]\nName=x\n", {}},
      {"some keys", "[introducer]\nname=Ann\n", {"Ann", "", ""}},
      {"all keys", file.c_str(), {longValue.substr(0, 127), "sub", "00-11-22-33-44-55"}},
  };
  for (const Case& c : cases) {
    boottest::Tree tree;
    if (c.text) tree.dir.write("bin/release/Introducer.ini", c.text);
    const tIntroducer got = CMainMgr("", tree.program).readIntroducer();
    EXPECT_EQ(got.name, c.expected.name) << c.what;
    EXPECT_EQ(got.subName, c.expected.subName) << c.what;
    EXPECT_EQ(got.macAddr, c.expected.macAddr) << c.what;
  }
}

}  // namespace
