#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ZipFixture.h"
#include "bundlezip/testing/ZipCraft.h"
#include "common/Unzipper.h"
#include "support/TempDir.h"

namespace {

uint32_t sumOf(const std::string& bytes) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class UnzipTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_tmp.ok()); }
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
    std::sort(out.begin(), out.end());
    return out;
  }

  testsupport::TempDir m_tmp{"vela_unzip"};
  std::string m_dir = m_tmp.path(), m_target = m_dir + "/T", m_zip = m_dir + "/pkg.zip";
};

TEST_F(UnzipTest, FileWithoutFolderEntriesGetsItsFoldersAndTime) {
  ziptest::Entry e{"a/b/c.txt", "hello"};
  e.year = 2019;
  e.month = 11;
  e.day = 23;
  e.hour = 14;
  e.minute = 35;
  e.second = 42;
  ASSERT_TRUE(ziptest::writeZip(m_zip, {e, {"top.bin", std::string(5000, 'x')}, {"d/", "", true}}));
  CUnzipper z;
  ASSERT_TRUE(z.unzip(m_zip, m_target));
  EXPECT_EQ(readFile(m_target + "/a/b/c.txt"), "hello");
  EXPECT_EQ(readFile(m_target + "/top.bin"), std::string(5000, 'x'));
  EXPECT_TRUE(std::filesystem::is_directory(m_target + "/d"));
  struct stat st;
  ASSERT_EQ(::stat((m_target + "/a/b/c.txt").c_str(), &st), 0);
  std::tm local{};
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
  for (size_t cut : {whole.size() / 2, whole.size() - 10, size_t(30)}) {
    std::ofstream(m_zip, std::ios::binary | std::ios::trunc).write(whole.data(), static_cast<std::streamsize>(cut));
    EXPECT_FALSE(z.unzip(m_zip, m_target)) << cut;
  }
  // A damaged entry body fails on its check sum.
  std::string damaged = whole;
  damaged[60] = static_cast<char>(damaged[60] ^ 0x55);
  std::ofstream(m_zip, std::ios::binary | std::ios::trunc)
      .write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
  EXPECT_FALSE(z.unzip(m_zip, m_target));
}

TEST_F(UnzipTest, EntriesThatLeaveTheTargetFailBeforeAnythingIsWritten) {
  const char* names[] = {"../x", "/x", "a\\..\\..\\x", "C:x", "a/../../x", "..\\x", "\\x"};
  for (const char* name : names) {
    ASSERT_TRUE(ziptest::writeZip(m_zip, {{name, "escaped"}}));
    CUnzipper z;
    EXPECT_FALSE(z.unzip(m_zip, m_target)) << name;
    EXPECT_EQ(written(), std::vector<std::string>{"T"}) << name;
  }
  // A NUL byte inside a name (patched into both headers).
  ASSERT_TRUE(ziptest::writeZip(m_zip, {{"aXb.txt", "nul"}}));
  std::string bytes = readFile(m_zip);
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
  storedLong.crc = sumOf("01234");
  // Data past the declared size, with the check sum of the declared bytes.
  Record overlong = deflated("big.txt", text, 1000);
  overlong.crc = sumOf(text.substr(0, 1000));
  Record wrongSum = deflated("crc.txt", text);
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
    std::filesystem::remove_all(m_target, ec);
    std::ofstream(m_zip, std::ios::binary | std::ios::trunc)
        .write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    CUnzipper z;
    EXPECT_FALSE(z.unzip(m_zip, m_target));
    EXPECT_EQ(written(), std::vector<std::string>{"T"});
  }
  // The same records, sound, come out whole.
  const std::string sound = zipcraft::archive({deflated("a.txt", text), deflated("b.bin", std::string(4 << 20, '\0'))},
                                              {{"a.txt", 0}, {"b.bin", 1}});
  std::ofstream(m_zip, std::ios::binary | std::ios::trunc)
      .write(sound.data(), static_cast<std::streamsize>(sound.size()));
  CUnzipper z;
  ASSERT_TRUE(z.unzip(m_zip, m_target));
  EXPECT_EQ(readFile(m_target + "/a.txt"), text);
  EXPECT_EQ(readFile(m_target + "/b.bin"), std::string(4 << 20, '\0'));
}

}  // namespace
