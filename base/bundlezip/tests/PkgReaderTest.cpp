/*
 * Tests reading packages from CPkg::pkg_open through the directory to a member's bytes. Sound
 * packages come from CPkgWriter, ones with unusual names from minizip by way of writeRawZip, and
 * ones whose headers disagree with their data from zipcraft. Most tests follow the same path:
 * pkg_open gives a CPkgDir, pkg_dir_openRel gives a store for one folder, and pkg_file_open picks
 * the member that pkg_file_read then reads. The last test also collects log lines in g_lines to
 * check the reason given for each failure.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "bundlezip/BundleStore.h"
#include "bundlezip/PkgLog.h"
#include "bundlezip/PkgWriter.h"
#include "bundlezip/testing/ZipCraft.h"

namespace {

// The fixed seed gives the same bytes on each run. Random bytes hardly shrink under deflate, so a
// large member stays large in its stored form as well.
std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}

// Writes a zip with raw member names, as another tool could have written it.
void writeRawZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
  zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  // ASSERT returns from this helper alone, which must therefore return void; the calling test
  // carries on after a failure here.
  ASSERT_NE(zf, nullptr);
  for (const auto& [name, bytes] : members) {
    zip_fileinfo zi{};
    ASSERT_EQ(zipOpenNewFileInZip64(zf, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    if (!bytes.empty()) zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(zf);
  }
  zipClose(zf, nullptr);
}

std::string readAll(CBundleStore& m) {
  std::string out;
  char buf[777];
  for (;;) {
    int32_t n = m.pkg_file_read(buf, sizeof buf);
    // A negative result is recorded as a test failure, and the next line ends the loop, so a
    // failing member cannot keep it running.
    EXPECT_GE(n, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

class PkgReader : public ::testing::Test {
 protected:
  void SetUp() override {
    Bundle::CPkgWriter w;
    ASSERT_TRUE(w.open(pkg));
    ASSERT_TRUE(w.addBytes("a/b/c.png", big.data(), big.size()));
    ASSERT_TRUE(w.addBytes("Top.TXT", "hello", 5));
    ASSERT_TRUE(w.addBytes("a/empty.bin", "", 0));
    ASSERT_TRUE(w.close());
  }

  // `dir` must stay declared before `pkg`, whose initialiser calls dir.file(). Members are
  // initialised in this order, and all of them before SetUp runs.
  TempDir dir;
  std::string pkg = dir.file("res.pkg");
  std::string big = randomBytes(300000, 7);
};

TEST_F(PkgReader, DirectoryListsFilesAndFoldersInPackageOrder) {
  CPkg reader;
  CPkgDir* d = reader.pkg_open(pkg.c_str());
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->pkg_dir_open(pkg.c_str()));
  ASSERT_TRUE(d->pkg_dir_read());
  std::vector<std::string> names;
  for (const auto& e : d->entries()) names.push_back(e.d_name);
  // The writer was given three files; each folder entry appears just before the first file that
  // needs it, and "a/" is not repeated for "a/empty.bin".
  EXPECT_EQ(names, (std::vector<std::string>{"a/", "a/b/", "a/b/c.png", "Top.TXT", "a/empty.bin"}));
  const pkg_dirent& file = d->entries()[2];
  EXPECT_EQ(file.d_type, PKG_DT_FILE);
  EXPECT_EQ(file.d_size, big.size());
  EXPECT_GT(file.d_csize, 0u);
  EXPECT_EQ(d->entries()[1].d_type, PKG_DT_DIR);
}

TEST_F(PkgReader, StatFindsNamesInAnyCase) {
  CPkg reader;
  CPkgDir* d = reader.pkg_open(pkg.c_str());
  ASSERT_NE(d, nullptr);
  pkg_dirent e{};
  EXPECT_TRUE(d->pkg_dir_stat("A/B/C.PNG", &e));
  EXPECT_STREQ(e.d_name, "a/b/c.png");
  EXPECT_TRUE(d->pkg_dir_stat("top.txt", &e));
  EXPECT_EQ(e.d_size, 5u);
  EXPECT_TRUE(d->pkg_dir_stat("a/b", &e));
  EXPECT_EQ(e.d_type, PKG_DT_DIR);
  EXPECT_TRUE(d->pkg_dir_stat("a\\b\\c.png", &e));
  // A bare base name does not find a member that lies in a folder.
  EXPECT_FALSE(d->pkg_dir_stat("c.png", &e));
  // Two of the three ".." use up "a/b" and the third climbs out of the package, so the name is
  // refused although it ends in an existing path.
  EXPECT_FALSE(d->pkg_dir_stat("a/b/../../../a/b/c.png", &e));
}

TEST_F(PkgReader, MemberReadsBackTheBytesAndSeeks) {
  CPkg reader;
  CPkgDir* d = reader.pkg_open(pkg.c_str());
  ASSERT_NE(d, nullptr);
  // The folder and the file name are matched separately here, both in a letter case other than the
  // stored one.
  auto m = d->pkg_dir_openRel("A/B");
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->pkg_file_open("C.png"));
  pkg_dirent e{};
  ASSERT_TRUE(m->pkg_file_stat(&e));
  EXPECT_EQ(e.d_size, big.size());
  EXPECT_EQ(readAll(*m), big);
  EXPECT_EQ(m->pkg_tell(), big.size());

  struct Step {
    uint32_t to;
  };
  // The targets go forwards and backwards. Moving from 250000 to 5 is the demanding case, because
  // a deflate stream cannot be run in reverse. At 299999 a single byte is left, so the read may
  // return fewer than 64 bytes and the comparison uses the count returned.
  for (Step s : {Step{100}, Step{250000}, Step{5}, Step{299999}, Step{0}}) {
    ASSERT_TRUE(m->pkg_seek(s.to));
    EXPECT_EQ(m->pkg_tell(), s.to);
    char buf[64];
    int32_t n = m->pkg_file_read(buf, sizeof buf);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), big.substr(s.to, static_cast<std::size_t>(n)));
  }
  // Seeking past the end succeeds and stops at the member's size, 300000.
  EXPECT_TRUE(m->pkg_seek(big.size() + 1000));
  EXPECT_EQ(m->pkg_tell(), big.size());
  m->pkg_file_close();
  char c;
  EXPECT_LT(m->pkg_file_read(&c, 1), 0);
}

TEST_F(PkgReader, OpenRelRefusesMissingAndOutsideFolders) {
  CPkg reader;
  CPkgDir* d = reader.pkg_open(pkg.c_str());
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d->pkg_dir_openRel(""), nullptr);
  EXPECT_EQ(d->pkg_dir_openRel("nope"), nullptr);
  EXPECT_EQ(d->pkg_dir_openRel(".."), nullptr);
  EXPECT_EQ(d->pkg_dir_openRel("/a"), nullptr);
  auto top = d->pkg_dir_openRel("");
  EXPECT_FALSE(top->pkg_file_open("a"));  // a folder is no file
  EXPECT_FALSE(top->pkg_file_open("../res.pkg"));
  // A store opened on the top folder also takes a name with folders in it.
  EXPECT_TRUE(top->pkg_file_open("a/b/c.png"));
}

TEST_F(PkgReader, ClosedDirectoryAnswersNothing) {
  CPkg reader;
  CPkgDir* d = reader.pkg_open(pkg.c_str());
  ASSERT_NE(d, nullptr);
  // Taken before pkg_dir_close, to show below that an existing store does not depend on the
  // directory staying open.
  auto m = d->pkg_dir_openRel("a/b");
  d->pkg_dir_close();
  EXPECT_FALSE(d->pkg_dir_stat("top.txt", nullptr));
  EXPECT_EQ(d->pkg_dir_openRel(""), nullptr);
  EXPECT_FALSE(d->pkg_dir_read());
  // a member object taken before still reads
  ASSERT_TRUE(m->pkg_file_open("c.png"));
  EXPECT_EQ(readAll(*m), big);
}

TEST(PkgReaderInput, MissingOrForeignFilesGiveNoDirectory) {
  TempDir dir;
  dir.write("text.pkg", "this is not a zip archive at all");
  dir.write("empty.pkg", "");
  CPkg reader;
  EXPECT_EQ(reader.pkg_open(dir.file("missing.pkg").c_str()), nullptr);
  EXPECT_EQ(reader.pkg_open(dir.file("text.pkg").c_str()), nullptr);
  EXPECT_EQ(reader.pkg_open(dir.file("empty.pkg").c_str()), nullptr);
  EXPECT_EQ(reader.pkg_open(nullptr), nullptr);
}

TEST(PkgReaderInput, MembersNamedOutsideThePackageAreSkipped) {
  TempDir dir;
  const std::string pkg = dir.file("evil.pkg");
  // The first four names lead outside the package, by "..", a leading slash or a drive letter. The
  // last one is kept, and its backslash is listed as a slash.
  writeRawZip(pkg, {{"../evil.txt", "x"},
                    {"/etc/passwd", "x"},
                    {"a/../../up.txt", "x"},
                    {"C:\\win.ini", "x"},
                    {"sub\\ok.txt", "fine"}});
  CPkg reader;
  CPkgDir* d = reader.pkg_open(pkg.c_str());
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->pkg_dir_read());
  ASSERT_EQ(d->entries().size(), 1u);
  EXPECT_STREQ(d->entries()[0].d_name, "sub/ok.txt");
  EXPECT_FALSE(d->pkg_dir_stat("../evil.txt", nullptr));
  EXPECT_FALSE(d->pkg_dir_stat("/etc/passwd", nullptr));
  auto m = d->pkg_dir_openRel("sub");
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->pkg_file_open("OK.txt"));
  EXPECT_EQ(readAll(*m), "fine");
}

TEST(PkgReaderInput, CorruptMemberDataReadsAsError) {
  TempDir dir;
  const std::string pkg = dir.file("bad.pkg");
  const std::string text(50000, 'z');
  writeRawZip(pkg, {{"z.txt", text}});
  // damage the deflated data after the local header
  std::string bytes;
  {
    std::ifstream in(pkg, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Keeps the loop below inside the buffer, as it writes offsets 40 to 59.
  ASSERT_GT(bytes.size(), 60u);
  // The local header takes 30 bytes plus 5 for "z.txt", so the data starts at offset 35 and the
  // damage begins five bytes into it.
  for (std::size_t i = 40; i < 60; ++i) bytes[i] = static_cast<char>(0xFF);
  dir.write("bad.pkg", bytes);
  CPkg reader;
  CPkgDir* d = reader.pkg_open(pkg.c_str());
  ASSERT_NE(d, nullptr);
  auto m = d->pkg_dir_openRel("");
  ASSERT_TRUE(m->pkg_file_open("z.txt"));
  char buf[4096];
  int32_t n = 0;
  int64_t total = 0;
  while ((n = m->pkg_file_read(buf, sizeof buf)) > 0) total += n;
  // Either outcome is accepted: a read that reports an error, or one that ends before all 50000
  // bytes have come out.
  EXPECT_TRUE(n < 0 || total < static_cast<int64_t>(text.size()));
}

std::vector<std::string> g_lines;
void keepLine(const std::string& line) { g_lines.push_back(line); }

// Looks for a part of a line, so the expected reason may stand among other text.
bool logged(const std::string& fragment) {
  for (const std::string& l : g_lines)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

TEST(PkgReaderInput, HostilePackagesFailWithTheirReason) {
  using zipcraft::Entry;
  using zipcraft::Record;
  // 1000 directory entries over one record of 1 MiB.
  std::vector<Entry> shared;
  char name[8];
  for (int i = 0; i < 1000; ++i) {
    // Gives "m000" to "m999", each four characters long like the record's own name, as
    // zipcraft::Entry requires.
    std::snprintf(name, sizeof name, "m%03d", i);
    shared.push_back({name, 0});
  }
  Record raw;
  raw.name = "odd.bin";
  // Neither stored nor deflated, so CMemberReader::open refuses it. The declared size matches the
  // 15 stored bytes, which leaves the method as the reason for the failure.
  raw.method = 12;
  raw.stored = "BZh9 not really";
  raw.declaredSize = 15;
  Record storedLong;
  storedLong.name = "st.bin";
  storedLong.method = 0;
  storedLong.stored = "0123456789";
  // Ten bytes are stored and five declared. The check sum stays 0 without affecting the result,
  // because read() looks for extra data before it compares check sums.
  storedLong.declaredSize = 5;
  const std::string text(4000, 't');

  // A null `member` means pkg_open itself must refuse the package; a null `reason` marks the sound
  // package, which must read back fully and log nothing.
  const struct {
    const char* what;
    std::string bytes;
    const char* member;  // null: the package itself is refused
    const char* reason;
  } cases[] = {
      {"entries sharing one member's data",
       zipcraft::archive({zipcraft::deflated("m000", std::string(1 << 20, '\0'))}, shared), nullptr,
       "members \"m000\" and \"m001\" share stored data"},
      {"a sound package for comparison",
       zipcraft::archive({zipcraft::deflated("a.txt", text), zipcraft::deflated("b.txt", text)},
                         {{"a.txt", 0}, {"b.txt", 1}}),
       "a.txt", nullptr},
      {"data that inflates past its declared size",
       zipcraft::archive({zipcraft::deflated("big.txt", text, 1000)}, {{"big.txt", 0}}), "big.txt",
       "inflates past the 1000 bytes its entry declares"},
      {"data that ends before its declared size",
       zipcraft::archive({zipcraft::deflated("cut.txt", text, 6000)}, {{"cut.txt", 0}}), "cut.txt",
       "ends after 4000 of the 6000 bytes its entry declares"},
      {"stored data longer than declared", zipcraft::archive({storedLong}, {{"st.bin", 0}}), "st.bin",
       "inflates past the 5 bytes its entry declares"},
      {"unknown compression method", zipcraft::archive({raw}, {{"odd.bin", 0}}), "odd.bin", "compression method 12"},
  };
  Bundle::setLogSink(keepLine);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_lines.clear();
    TempDir dir;
    dir.write("x.pkg", c.bytes);
    CPkg reader;
    CPkgDir* d = reader.pkg_open(dir.file("x.pkg").c_str());
    if (!c.member) {
      // All the entries start at the same offset, so the stable sort in findSharedData leaves
      // "m000" and "m001" as the first pair.
      EXPECT_EQ(d, nullptr);
      EXPECT_TRUE(logged(c.reason)) << (g_lines.empty() ? "no line" : g_lines.back());
      continue;
    }
    ASSERT_NE(d, nullptr);
    auto top = d->pkg_dir_openRel("");
    ASSERT_NE(top, nullptr);
    if (!c.reason) {  // a sound package for comparison
      ASSERT_TRUE(top->pkg_file_open(c.member));
      EXPECT_EQ(readAll(*top), text);
      EXPECT_TRUE(g_lines.empty());
      continue;
    }
    char buf[512];
    int32_t n = 0;
    int64_t total = 0;
    // Opening may already fail, as with an unknown method, so the reads are conditional while the
    // logged reason is required either way.
    if (top->pkg_file_open(c.member)) {
      while ((n = top->pkg_file_read(buf, sizeof buf)) > 0) total += n;
      EXPECT_LT(n, 0);
      EXPECT_EQ(top->pkg_file_read(buf, sizeof buf), -1);  // and stays failed
    }
    pkg_dirent st{};
    if (top->pkg_file_stat(&st)) {
      // No more bytes than declared may be handed out. With 1000 declared and 4000 present,
      // CMemberReader::read gives 512 bytes, then cuts the next request to 488, meets the extra
      // byte and fails, so the total stays at 512.
      EXPECT_LE(total, static_cast<int64_t>(st.d_size));
    }
    EXPECT_TRUE(logged(c.reason)) << (g_lines.empty() ? "no line" : g_lines.back());
  }
  Bundle::setLogSink(nullptr);
}

}  // namespace
