/*
 * Tests adding files and folders to packages, through IBundleIndex and through Bundle::CPkgWriter
 * directly. Each test works in its own TempDir and reads the result back with pkgpeek, which gives
 * the stored directory names and the members' bytes. The central rule is that a name already held,
 * in whatever letter case, is replaced and not stored twice. The fixture collects log lines in
 * g_log, so a test can also check whether anything was reported.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unzip.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempDir.h"
#include "bundlezip/BundleIndex.h"
#include "bundlezip/BundleStore.h"
#include "bundlezip/PkgLog.h"
#include "bundlezip/PkgWriter.h"
#include "bundlezip/testing/PkgPeek.h"

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Owns the index, so it is destroyed even when a failing ASSERT leaves the test early.
struct IndexHolder {
  IBundleIndex* index = createBundleIndex();
  ~IndexHolder() { destroyBundleIndex(index); }
  IBundleIndex* operator->() const { return index; }
};

std::vector<std::string> g_log;
void keepLog(const std::string& line) { g_log.push_back(line); }

// Clears g_log before each test and removes the sink afterwards, so lines from one test do not
// count in the next.
class BundleIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    Bundle::setLogSink(keepLog);
  }
  void TearDown() override { Bundle::setLogSink(nullptr); }
  TempDir dir;
};

TEST_F(BundleIndexTest, FilesGoUnderTheirFolderWithTheirOwnName) {
  dir.write("b.png", "png bytes");
  dir.write("top.txt", "top");
  const std::string pkg = dir.file("OgreRes.pkg");
  IndexHolder index;
  ASSERT_TRUE(index->openPackage(pkg));
  struct stat st {};
  EXPECT_EQ(::stat(pkg.c_str(), &st), 0) << "a missing package is created";
  EXPECT_TRUE(index->addFolder("OgreRes/a"));
  // Opening the same package again must keep the folder added just before.
  EXPECT_TRUE(index->openPackage(pkg));
  EXPECT_TRUE(index->addFile(dir.file("b.png"), "OgreRes/a"));
  EXPECT_TRUE(index->addFile(dir.file("top.txt"), ""));
  // Each call leaves a whole package behind: it reads while the index is still alive.
  EXPECT_EQ(pkgpeek::memberText(pkg, "OgreRes/a/b.png"), "png bytes");
  EXPECT_EQ(pkgpeek::memberText(pkg, "top.txt"), "top");
  // Adding "OgreRes/a" also stores its parent "OgreRes/", and adding b.png to it later repeats
  // neither. An empty folder name puts the file at the top with no folder entry.
  EXPECT_EQ(pkgpeek::storedNames(pkg),
            (std::vector<std::string>{"OgreRes/", "OgreRes/a/", "OgreRes/a/b.png", "top.txt"}));
  EXPECT_EQ(readAll(dir.file("b.png")), "png bytes") << "the file on disk stays";
}

TEST_F(BundleIndexTest, AFileUnderAHeldNameReplacesThatMember) {
  const std::string pkg = dir.file("UIRes.pkg");
  IndexHolder index;
  ASSERT_TRUE(index->openPackage(pkg));
  dir.write("keep.txt", std::string(3000, 'k'));
  dir.write("b.png", "old");
  ASSERT_TRUE(index->addFile(dir.file("keep.txt"), "UIRes"));
  ASSERT_TRUE(index->addFile(dir.file("b.png"), "UIRes/a"));
  dir.write("B.PNG", "new bytes");  // the same member in other letter case
  // The file is rewritten after it is added, so each round stores the text of the round before.
  // Round 0 adds "new bytes", round 1 adds "round 0" and round 2 adds "round 1"; "round 2" reaches
  // the disk but not the package.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(index->openPackage(pkg));
    ASSERT_TRUE(index->addFile(dir.file(round == 0 ? "B.PNG" : "b.png"), "UIRes/A"));
    dir.write("b.png", "round " + std::to_string(round));
  }
  EXPECT_EQ(pkgpeek::memberText(pkg, "UIRes/a/b.png"), "round 1");
  EXPECT_EQ(pkgpeek::memberText(pkg, "UIRes/keep.txt"), std::string(3000, 'k'));
  // The replacement moves to the end and takes the newest spelling, while the folder entry
  // "UIRes/a/" keeps its first spelling and gains no "UIRes/A/" beside it.
  EXPECT_EQ(pkgpeek::storedNames(pkg),
            (std::vector<std::string>{"UIRes/", "UIRes/keep.txt", "UIRes/a/", "UIRes/A/b.png"}));
  EXPECT_TRUE(g_log.empty());
}

TEST_F(BundleIndexTest, AForeignFileIsNotTouched) {
  dir.write("notes.pkg", "plain text");
  dir.write("x.txt", "x");
  IndexHolder index;
  EXPECT_FALSE(index->openPackage(dir.file("notes.pkg")));
  // After the refused open, the index has no package to add to, so both calls must fail.
  EXPECT_FALSE(index->addFile(dir.file("x.txt"), "a"));
  EXPECT_FALSE(index->addFolder("a"));
  EXPECT_EQ(readAll(dir.file("notes.pkg")), "plain text");
  EXPECT_FALSE(g_log.empty());
  ASSERT_TRUE(index->openPackage(dir.file("p.pkg")));
  EXPECT_FALSE(index->addFile(dir.file("missing.txt"), "a"));
  EXPECT_FALSE(index->addFile(dir.file("x.txt"), "../out"));
  // An end-of-directory record without a comment takes 22 bytes, so neither refused call left a
  // member or an entry for folder "a".
  EXPECT_EQ(std::filesystem::file_size(dir.file("p.pkg")), 22u) << "an empty package";
}

TEST(PkgWriterReplace, ANameWrittenTwiceInOneSessionIsHeldOnce) {
  TempDir dir;
  const std::string pkg = dir.file("p.pkg");
  Bundle::CPkgWriter w;
  ASSERT_TRUE(w.open(pkg));
  ASSERT_TRUE(w.addBytes("a/x.txt", "one", 3));
  ASSERT_TRUE(w.addBytes("a/y.txt", "y", 1));
  ASSERT_TRUE(w.addBytes("A/X.TXT", "two", 3));
  ASSERT_TRUE(w.close());
  // The earlier "a/x.txt" is gone from the directory, and its replacement stands last under the
  // name as given the second time.
  EXPECT_EQ(pkgpeek::storedNames(pkg), (std::vector<std::string>{"a/", "a/y.txt", "A/X.TXT"}));
  EXPECT_EQ(pkgpeek::memberText(pkg, "a/x.txt"), "two");
  EXPECT_EQ(pkgpeek::memberText(pkg, "a/y.txt"), "y");
  // The package takes further members after the rewrite of its directory.
  ASSERT_TRUE(w.open(pkg));
  ASSERT_TRUE(w.addBytes("a/z.txt", "z", 1));
  ASSERT_TRUE(w.close());
  EXPECT_EQ(pkgpeek::memberText(pkg, "a/z.txt"), "z");
  EXPECT_EQ(pkgpeek::memberText(pkg, "a/x.txt"), "two");
  // The four names are "a/", "a/y.txt", "A/X.TXT" and "a/z.txt".
  EXPECT_EQ(pkgpeek::storedNames(pkg).size(), 4u);
}

TEST(PkgWriterReplace, AGlobalCommentSurvivesTheRewrite) {
  TempDir dir;
  const std::string pkg = dir.file("c.pkg");
  // Written with minizip directly, because zipClose takes the global comment that the rewrite has
  // to carry over.
  zipFile zf = zipOpen64(pkg.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zf, nullptr);
  zip_fileinfo zi{};
  ASSERT_EQ(zipOpenNewFileInZip64(zf, "m.txt", &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0), ZIP_OK);
  zipWriteInFileInZip(zf, "old", 3);
  zipCloseFileInZip(zf);
  ASSERT_EQ(zipClose(zf, "a comment"), ZIP_OK);
  Bundle::CPkgWriter w;
  ASSERT_TRUE(w.open(pkg));
  ASSERT_TRUE(w.addBytes("m.txt", "new", 3));
  ASSERT_TRUE(w.close());
  EXPECT_EQ(pkgpeek::storedNames(pkg), (std::vector<std::string>{"m.txt"}));
  EXPECT_EQ(pkgpeek::memberText(pkg, "m.txt"), "new");
  unzFile uf = unzOpen64(pkg.c_str());
  ASSERT_NE(uf, nullptr);
  char comment[64] = {};
  // The call returns the number of bytes copied, and "a comment" has 9.
  EXPECT_EQ(unzGetGlobalComment(uf, comment, sizeof comment), 9);
  EXPECT_STREQ(comment, "a comment");
  unzClose(uf);
}

}  // namespace
