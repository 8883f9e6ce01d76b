/*
 * Runs CUnzipper on archives made on the spot and checks its result, the files that come out and,
 * for the size limits, its error text. The fixture gives a test its own work folder, with the
 * archive pkg.zip beside the target T. A refused archive should leave just the empty "T", which
 * written() shows by listing everything but the archive. The size tests compare the bytes an
 * archive declares with its own length times the ratio and with the free disk space. One test
 * inflates the zeros helper's output with zlib itself, because the size tests build on it.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "HostileZip.h"
#include "ZipFixture.h"
#include "bundlezip/testing/ZipCraft.h"
#include "common/Unzipper.h"
#include "support/TempDir.h"

namespace {

// The CRC-32 a record must carry for these bytes, used where a test sets the sum by hand.
uint32_t sumOf(const std::string& bytes) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A file that cannot be opened reads as an empty string, so a comparison with non-empty text also
// proves that the file exists.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class UnzipTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_tmp.ok()); }
  // Gives the owner full rights on the target again before the members are destroyed. The error
  // code keeps a target that was never made from throwing.
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(m_target, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  }
  // Everything under the work folder except the archive, relative.
  std::vector<std::string> written() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(m_dir, ec)) {
      const std::string rel = e.path().lexically_relative(m_dir).string();
      if (rel != "pkg.zip") out.push_back(rel);
    }
    // Directory iteration has no fixed order, so the list is sorted before tests compare it with a
    // literal one. Folders are listed too, which is why "T" itself appears.
    std::sort(out.begin(), out.end());
    return out;
  }

  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be unzipped right away. Truncating keeps the tail of a longer, earlier archive out.
  void writeArchive(const std::string& bytes) {
    std::ofstream(m_zip, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  testsupport::TempDir m_tmp{"vela_unzip"};
  // These are built from one another in order of declaration: m_tmp has to come first, then m_dir,
  // then the two paths inside it.
  std::string m_dir = m_tmp.path(), m_target = m_dir + "/T", m_zip = m_dir + "/pkg.zip";
};

TEST_F(UnzipTest, FileWithoutFolderEntriesGetsItsFoldersAndTime) {
  ziptest::Entry e{"a/b/c.txt", "hello"};
  e.year = 2019;
  e.month = 11;
  e.day = 23;
  e.hour = 14;
  e.minute = 35;
  // ZIP's DOS time counts seconds in steps of two, so an even value is needed to come back
  // unchanged.
  e.second = 42;
  // No entry names a/ or a/b/, so the unzipper has to make them for c.txt; "d/" is an explicit
  // folder entry.
  ASSERT_TRUE(ziptest::writeZip(m_zip, {e, {"top.bin", std::string(5000, 'x')}, {"d/", "", true}}));
  CUnzipper z;
  ASSERT_TRUE(z.unzip(m_zip, m_target));
  EXPECT_EQ(readFile(m_target + "/a/b/c.txt"), "hello");
  EXPECT_EQ(readFile(m_target + "/top.bin"), std::string(5000, 'x'));
  EXPECT_TRUE(std::filesystem::is_directory(m_target + "/d"));
  struct stat st;
  ASSERT_EQ(::stat((m_target + "/a/b/c.txt").c_str(), &st), 0);
  std::tm local{};
  // The DOS time in an entry carries no time zone, so the file's time is turned back into local
  // time before comparing.
  const std::time_t when = st.st_mtime;
  ::localtime_r(&when, &local);
  EXPECT_EQ(local.tm_year + 1900, 2019);
  EXPECT_EQ(local.tm_mon + 1, 11);
  EXPECT_EQ(local.tm_mday, 23);
  EXPECT_EQ(local.tm_hour, 14);
  EXPECT_EQ(local.tm_min, 35);
  EXPECT_EQ(local.tm_sec, 42);
}

TEST_F(UnzipTest, ReadOnlyFileOfTheSameNameIsOverwritten) {
  ASSERT_TRUE(ziptest::writeZip(m_zip, {{"a/b/c.txt", "new"}}));
  // The old text is longer than "new", so a file that was overwritten without being truncated
  // would show its tail. Mode 0444 keeps an ordinary user from simply opening it for writing.
  std::filesystem::create_directories(m_target + "/a/b");
  { std::ofstream(m_target + "/a/b/c.txt") << "old and longer"; }
  ::chmod((m_target + "/a/b/c.txt").c_str(), 0444);
  CUnzipper z;
  ASSERT_TRUE(z.unzip(m_zip, m_target));
  EXPECT_EQ(readFile(m_target + "/a/b/c.txt"), "new");
}

TEST_F(UnzipTest, ArchivesThatCannotBeReadFail) {
  CUnzipper z;
  ASSERT_TRUE(ziptest::writeZip(m_zip, {}));
  EXPECT_FALSE(z.unzip(m_zip, m_target));  // no entries
  EXPECT_FALSE(z.unzip(m_dir + "/missing.zip", m_target));
  EXPECT_FALSE(z.unzip("", m_target));

  ASSERT_TRUE(ziptest::writeZip(m_zip, {{"one.txt", std::string(20000, 'q')}, {"two.txt", "second"}}));
  const std::string whole = readFile(m_zip);
  // The cuts fall in the middle, inside the 22-byte end record, and right after the fixed 30 bytes
  // of the first local header. In each case the end record that leads to the directory is not
  // whole.
  for (size_t cut : {whole.size() / 2, whole.size() - 10, size_t(30)}) {
    std::ofstream(m_zip, std::ios::binary | std::ios::trunc).write(whole.data(), static_cast<std::streamsize>(cut));
    EXPECT_FALSE(z.unzip(m_zip, m_target)) << cut;
  }
  // A damaged entry body fails on its check sum.
  std::string damaged = whole;
  // The fixed header takes 30 bytes and the name "one.txt" 7, so byte 60 lies beyond both. A XOR
  // with a value other than zero always changes the byte.
  damaged[60] = static_cast<char>(damaged[60] ^ 0x55);
  std::ofstream(m_zip, std::ios::binary | std::ios::trunc)
      .write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
  EXPECT_FALSE(z.unzip(m_zip, m_target));
}

TEST_F(UnzipTest, EntriesThatLeaveTheTargetFailBeforeAnythingIsWritten) {
  // Covers parent steps, absolute paths and a drive prefix, with both kinds of separator.
  // "a/../../x" goes one folder down and two up, so it ends beside the target.
  const char* names[] = {"../x", "/x", "a\\..\\..\\x", "C:x", "a/../../x", "..\\x", "\\x"};
  for (const char* name : names) {
    ASSERT_TRUE(ziptest::writeZip(m_zip, {{name, "escaped"}}));
    CUnzipper z;
    EXPECT_FALSE(z.unzip(m_zip, m_target)) << name;
    // The target folder itself is made even when the entry is refused. A file written through
    // "../x" would appear beside it in this list.
    EXPECT_EQ(written(), std::vector<std::string>{"T"}) << name;
  }
  // A NUL byte inside a name (patched into both headers).
  ASSERT_TRUE(ziptest::writeZip(m_zip, {{"aXb.txt", "nul"}}));
  std::string bytes = readFile(m_zip);
  // Each patch breaks the match it found, so the search moves on to the next copy of the name and
  // ends after the last. The length stays the same, which keeps the offsets in the archive right.
  for (size_t at; (at = bytes.find("aXb.txt")) != std::string::npos;) bytes[at + 1] = '\0';
  std::ofstream(m_zip, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  {
    CUnzipper z;
    EXPECT_FALSE(z.unzip(m_zip, m_target));
    EXPECT_EQ(written(), std::vector<std::string>{"T"});
  }
  // One unsafe entry after a good one: the good one stays, nothing escapes.
  ASSERT_TRUE(ziptest::writeZip(m_zip, {{"ok.txt", "fine"}, {"../x", "escaped"}}));
  CUnzipper z;
  EXPECT_FALSE(z.unzip(m_zip, m_target));
  EXPECT_EQ(written(), (std::vector<std::string>{"T", "T/ok.txt"}));
}

TEST_F(UnzipTest, BackslashesSeparateParts) {
  ASSERT_TRUE(ziptest::writeZip(m_zip, {{"media\\ui\\login.layout", "<x/>"}}));
  CUnzipper z;
  ASSERT_TRUE(z.unzip(m_zip, m_target));
  EXPECT_EQ(readFile(m_target + "/media/ui/login.layout"), "<x/>");
}

// Archives no well-behaved writer makes: each fails before anything of it stays in the
// target.
TEST_F(UnzipTest, ArchivesThatWouldWriteMoreThanTheyHoldFail) {
  using zipcraft::deflated;
  using zipcraft::Entry;
  using zipcraft::Record;
  // 50 directory entries over one stored member of 4 MiB.
  std::vector<Entry> shared;
  // Every entry points at record 0, so its 4 MiB would be written 50 times: 200 MiB out of one
  // small member.
  for (int i = 0; i < 50; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "m%03d", i);
    shared.push_back({name, 0});
  }
  const std::string text(4000, 't');
  Record storedLong;
  storedLong.name = "st.bin";
  storedLong.method = 0;
  storedLong.stored = "0123456789";
  storedLong.declaredSize = 5;
  // The sum fits the five declared bytes, so only the five bytes left over can give this record
  // away.
  storedLong.crc = sumOf("01234");
  // Data past the declared size, with the check sum of the declared bytes.
  Record overlong = deflated("big.txt", text, 1000);
  // With a matching sum, an unzipper that simply stopped after 1000 bytes would notice nothing
  // wrong.
  overlong.crc = sumOf(text.substr(0, 1000));
  Record wrongSum = deflated("crc.txt", text);
  // Flipping one bit makes sure the sum differs from the right one, whatever that is.
  wrongSum.crc ^= 1;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"50 entries sharing one member's data",
       zipcraft::archive({deflated("m000", std::string(4 << 20, '\0'))}, shared)},
      {"data that inflates past its declared size", zipcraft::archive({overlong}, {{"big.txt", 0}})},
      {"data that ends before its declared size",
       zipcraft::archive({deflated("cut.txt", text, 6000)}, {{"cut.txt", 0}})},
      {"stored data longer than declared", zipcraft::archive({storedLong}, {{"st.bin", 0}})},
      {"data that does not match its check sum", zipcraft::archive({wrongSum}, {{"crc.txt", 0}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    // Starts each case with no target, so that a file left by an earlier case cannot be taken for
    // output of this one.
    std::filesystem::remove_all(m_target, ec);
    std::ofstream(m_zip, std::ios::binary | std::ios::trunc)
        .write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    CUnzipper z;
    EXPECT_FALSE(z.unzip(m_zip, m_target));
    // Some of these faults show only once data has been inflated, so a partly written file must be
    // gone again as well.
    EXPECT_EQ(written(), std::vector<std::string>{"T"});
  }
  // The same records, sound, come out whole (the large one of data that packs no tighter
  // than the inflation limit allows).
  std::string varied(4 << 20, '\0');
  // A fixed seed gives the same data in every run. The 16 letters carry 4 bits in each byte, so
  // deflate gets to roughly half the size, far from the ratio of 100.
  uint32_t seed = 1;
  for (char& c : varied) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>('a' + (seed >> 16) % 16);
  }
  const std::string sound =
      zipcraft::archive({deflated("a.txt", text), deflated("b.bin", varied)}, {{"a.txt", 0}, {"b.bin", 1}});
  std::ofstream(m_zip, std::ios::binary | std::ios::trunc)
      .write(sound.data(), static_cast<std::streamsize>(sound.size()));
  CUnzipper z;
  ASSERT_TRUE(z.unzip(m_zip, m_target));
  EXPECT_EQ(readFile(m_target + "/a.txt"), text);
  EXPECT_EQ(readFile(m_target + "/b.bin"), varied);
}

// The zeros archive inflates honestly: its member gives exactly its declared bytes (whole
// pieces repeated and the rest; 1 GiB is the same piece more often, in about 1 MB).
TEST(HostileZipTest, DeflatedZerosInflateToTheirSize) {
  uint32_t unused = 0;
  EXPECT_LT(ziptest::deflatedZeros(uint64_t(1) << 30, unused).size(), 1100000u);
  // The sizes cover no data at all, a rest without a whole piece, three pieces with a rest of 17,
  // and 64 pieces without a rest.
  for (const uint64_t n : {uint64_t(0), uint64_t(1000), uint64_t(3u << 20) + 17, uint64_t(64) << 20}) {
    SCOPED_TRACE(n);
    uint32_t crc = 0;
    std::string packed = ziptest::deflatedZeros(n, crc);
    z_stream zs{};
    // Negative window bits mean raw deflate without a zlib header, as ZIP members hold it and as
    // the helper writes it.
    ASSERT_EQ(inflateInit2(&zs, -MAX_WBITS), Z_OK);
    zs.next_in = reinterpret_cast<Bytef*>(&packed[0]);
    zs.avail_in = static_cast<uInt>(packed.size());
    std::vector<unsigned char> out(1 << 20);
    uint64_t total = 0;
    uLong sum = crc32(0, nullptr, 0);
    int z = Z_OK;
    // The 1 MiB buffer is used again in each round, so the total and the sum are kept outside it.
    // Data that stopped short would end the loop with an error code and fail the Z_STREAM_END
    // check.
    while (z == Z_OK) {
      zs.next_out = out.data();
      zs.avail_out = static_cast<uInt>(out.size());
      z = inflate(&zs, Z_NO_FLUSH);
      const size_t got = out.size() - zs.avail_out;
      total += got;
      sum = crc32(sum, out.data(), static_cast<uInt>(got));
    }
    inflateEnd(&zs);
    EXPECT_EQ(z, Z_STREAM_END);
    // Nothing may follow the final block, or the record would hold more bytes than its data needs.
    EXPECT_EQ(zs.avail_in, 0u);
    EXPECT_EQ(total, n);
    EXPECT_EQ(sum, crc);
  }
}

TEST_F(UnzipTest, TheWriteLimitIsTheArchiveTimesTheRatioAndAtMostTheFreeSpace) {
  const uint64_t most = UINT64_MAX;
  // With 1000 bytes the ratio allows 100000, but 5000 free bytes lower that to 5000. The fifth row
  // is the largest archive whose product fits in 64 bits, 18446744073709551600; for one byte more
  // the product would wrap, and the free space alone must be the limit.
  const struct {
    uint64_t archive, free, limit;
  } cases[] = {
      {1000, most, 1000 * CUnzipper::kInflateRatio},
      {1000, 5000, 5000},
      {1000, 0, 0},
      {0, most, 0},
      {most / CUnzipper::kInflateRatio, most, most / CUnzipper::kInflateRatio * CUnzipper::kInflateRatio},
      {most / CUnzipper::kInflateRatio + 1, most, most},
      {most, 12345, 12345},
  };
  // Fixed here because the error texts expected in these tests spell out "100 times".
  EXPECT_EQ(CUnzipper::kInflateRatio, 100u);
  for (const auto& c : cases) {
    EXPECT_EQ(CUnzipper::writeLimit(c.archive, c.free), c.limit) << c.archive << " " << c.free;
  }
  // An archive that inflates to exactly the ratio times its size comes out; one byte more
  // is refused before anything is written.
  uint64_t n = 20000;
  std::string bytes;
  // The archive's size depends on n, and n must be 100 times that size, so the two are adjusted in
  // turn until they agree. If an archive came out at 150 bytes, the next try would hold 15000
  // zeros. The assertion after the loop catches the case where 20 tries do not settle.
  for (int i = 0; i < 20; ++i) {
    bytes = zipcraft::archive({ziptest::zerosRecord("z.bin", n)}, {{"z.bin", 0}});
    if (bytes.size() * CUnzipper::kInflateRatio == n) break;
    n = bytes.size() * CUnzipper::kInflateRatio;
  }
  ASSERT_EQ(bytes.size() * CUnzipper::kInflateRatio, n);
  writeArchive(bytes);
  {
    CUnzipper z;
    ASSERT_TRUE(z.unzip(m_zip, m_target)) << z.error();
    EXPECT_TRUE(z.error().empty());
    EXPECT_EQ(std::filesystem::file_size(m_target + "/z.bin"), n);
  }
  const std::string over = zipcraft::archive({ziptest::zerosRecord("z.bin", n + 1)}, {{"z.bin", 0}});
  // Equal sizes mean an equal limit, so the single extra zero is what takes the second archive
  // over it.
  ASSERT_EQ(over.size(), bytes.size());
  std::error_code ec;
  std::filesystem::remove_all(m_target, ec);
  writeArchive(over);
  CUnzipper z;
  EXPECT_FALSE(z.unzip(m_zip, m_target));
  EXPECT_NE(z.error().find("more than 100 times its"), std::string::npos) << z.error();
  EXPECT_EQ(written(), std::vector<std::string>{"T"});
}

// Archives that would fill the disk from a small download: each is refused before its
// first byte is written, with the reason for the caller's log line.
TEST_F(UnzipTest, ArchivesThatInflateFarBeyondTheirSizeAreRefusedBeforeWriting) {
  // Members of ten bytes, each declaring `declared`.
  const auto lying = [](const std::vector<std::string>& names, uint32_t declared) {
    std::vector<zipcraft::Record> records;
    std::vector<zipcraft::Entry> entries;
    for (const std::string& name : names) {
      // The entry is added before its record, so records.size() is already the index that record
      // will get.
      entries.push_back({name, records.size()});
      records.push_back(ziptest::declaring(name, "0123456789", declared));
    }
    return zipcraft::archive(records, entries);
  };
  // Enough of them to declare more than the target's file system has free.
  struct statvfs fs;
  ASSERT_EQ(::statvfs(m_dir.c_str(), &fs), 0);
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Widening first keeps
  // the product in 64 bits.
  const uint64_t freeBytes = uint64_t(fs.f_bavail) * fs.f_frsize;
  std::vector<std::string> beyondFree;
  // Adds one name for each 4294967295 bytes until the sum passes the free space. With 10 GiB free
  // the loop runs at 0, 1 and 2 times that value, and three names declare 12884901885 bytes.
  for (uint64_t declared = 0; declared <= freeBytes; declared += 0xFFFFFFFFu) {
    char name[16];
    std::snprintf(name, sizeof name, "m%07zu", beyondFree.size());
    beyondFree.push_back(name);
  }
  ASSERT_LT(beyondFree.size(), 20000u) << "a file system too large for the test";
  std::vector<zipcraft::Record> eight;
  std::vector<zipcraft::Entry> eightEntries;
  for (size_t i = 0; i < 8; ++i) {
    // The sizes must be added up over the members: 8 times 134217728 is the 1073741824 expected in
    // the message.
    eight.push_back(ziptest::zerosRecord("part" + std::to_string(i), uint64_t(128) << 20));
    eightEntries.push_back({"part" + std::to_string(i), i});
  }
  // The last case goes beyond both limits, as its members hold ten bytes each, yet its message
  // must name the free space and not the ratio.
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"one member of 1 GiB from 1 MB",
       zipcraft::archive({ziptest::zerosRecord("big.bin", uint64_t(1) << 30)}, {{"big.bin", 0}}),
       "declare 1073741824 bytes, more than 100 times its"},
      {"eight members of 128 MiB", zipcraft::archive(eight, eightEntries),
       "declare 1073741824 bytes, more than 100 times its"},
      {"a member declaring 4 GiB that holds 10 bytes", lying({"lie.bin"}, 0xFFFFFFFFu),
       "declare 4294967295 bytes, more than 100 times its"},
      {"members declaring more than the file system has free", lying(beyondFree, 0xFFFFFFFFu), "bytes free for"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    std::filesystem::remove_all(m_target, ec);
    writeArchive(c.bytes);
    EXPECT_LT(c.bytes.size(), 1100000u);
    CUnzipper z;
    EXPECT_FALSE(z.unzip(m_zip, m_target));
    EXPECT_NE(z.error().find(c.reason), std::string::npos) << z.error();
    EXPECT_EQ(written(), std::vector<std::string>{"T"});
  }
  // Declared within the limit, the lying member fails on its data and leaves nothing.
  writeArchive(lying({"lie.bin"}, 400));
  // Headers, names and data come to at least 122 bytes, so the ratio allows 12200 or more and the
  // declared 400 pass the size check. The shortfall shows only when the data is read.
  CUnzipper z;
  EXPECT_FALSE(z.unzip(m_zip, m_target));
  EXPECT_NE(z.error().find("entry \"lie.bin\" ends after 10 of the 400 bytes its entry declares"), std::string::npos)
      << z.error();
  EXPECT_EQ(written(), std::vector<std::string>{"T"});
}

}  // namespace
