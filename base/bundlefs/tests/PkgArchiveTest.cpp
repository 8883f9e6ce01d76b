/*
 * Checks the archive type through Ogre's own archive manager, on a package with two nested images,
 * a folder and a top-level text file. The fixture writes that package once for the suite and loads
 * it anew for each test. The PkgArchiveInput tests build their own input instead: a package that
 * does not exist, and a zip whose member names point outside it. The engine and plug-in must
 * already be running, which the test environment sees to.
 */
#include <OgreArchiveManager.h>
#include <OgrePlugin.h>
#include <OgreRoot.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PkgEngine.h"

namespace {

using Names = std::vector<std::string>;

// 300 equal bytes deflate well, which the compressed-size check relies on.
const std::string kPng(300, 'p');
const std::string kAbc = "abc-bytes";

class PkgArchive : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // a/abc.png comes first so that a suffix match without a "/" would take it for c.png
    path_ =
        PkgTest::writePackage("res.pkg", {{"a/abc.png", kAbc}, {"a/b/", ""}, {"a/b/c.png", kPng}, {"Top.txt", "top"}});
    // A fixed time far from the present, so that the time test cannot pass by using the current
    // time.
    utimbuf times{1000000000, 1000000000};
    ::utime(path_.c_str(), &times);
  }
  void SetUp() override {
    arch_ = Ogre::ArchiveManager::getSingleton().load(path_, "Pkg", true);
    ASSERT_NE(arch_, nullptr);
  }
  // The archive manager keeps loaded archives by name; unloading makes the next SetUp() read the
  // package again.
  void TearDown() override { Ogre::ArchiveManager::getSingleton().unload(arch_); }

  // Static because SetUpTestSuite() runs before a fixture object exists.
  static std::string path_;
  Ogre::Archive* arch_ = nullptr;
};
std::string PkgArchive::path_;

TEST_F(PkgArchive, PluginIsInstalledUnderItsName) {
  bool found = false;
  for (const Ogre::Plugin* p : Ogre::Root::getSingleton().getInstalledPlugins())
    found = found || p->getName() == "Pkg Resource Manager";
  EXPECT_TRUE(found);
  EXPECT_EQ(arch_->getType(), "Pkg");
  EXPECT_FALSE(arch_->isCaseSensitive());
  EXPECT_TRUE(arch_->isReadOnly());
}

// Only "a/b/" was written as a folder, yet "a" is expected as well: a parent folder has an entry
// of its own. The names are also expected in package order, not sorted.
TEST_F(PkgArchive, ListsSelectByFolderFlagAndLevel) {
  struct Case {
    bool recursive, dirs;
    Names names;
  };
  const Case cases[] = {
      {true, false, {"a/abc.png", "a/b/c.png", "Top.txt"}},
      {false, false, {"Top.txt"}},
      {true, true, {"a", "a/b"}},
      {false, true, {"a"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(*arch_->list(c.recursive, c.dirs), c.names) << c.recursive << c.dirs;
    // listFileInfo() must select the same entries as list(), in the same order.
    Names fromInfo;
    Ogre::FileInfoListPtr infos = arch_->listFileInfo(c.recursive, c.dirs);
    for (const auto& fi : *infos) fromInfo.push_back(fi.filename);
    EXPECT_EQ(fromInfo, c.names) << c.recursive << c.dirs;
  }
}

TEST_F(PkgArchive, FileInfoSplitsPathsAndFlagsFolders) {
  auto files = arch_->listFileInfo(true, false);
  ASSERT_EQ(files->size(), 3u);
  const Ogre::FileInfo& png = (*files)[1];
  EXPECT_EQ(png.archive, arch_);
  EXPECT_EQ(png.filename, "a/b/c.png");
  EXPECT_EQ(png.path, "a/b/");
  EXPECT_EQ(png.basename, "c.png");
  EXPECT_EQ(png.uncompressedSize, kPng.size());
  EXPECT_LT(png.compressedSize, kPng.size());

  auto dirs = arch_->listFileInfo(true, true);
  ASSERT_EQ(dirs->size(), 2u);
  // Entry 0 is "a", so entry 1 is the nested folder.
  const Ogre::FileInfo& b = (*dirs)[1];
  EXPECT_EQ(b.filename, "a/b");
  EXPECT_EQ(b.path, "a/");
  EXPECT_EQ(b.basename, "b");
  // The folder mark, the largest size_t; callers can tell folders by it.
  EXPECT_EQ(b.compressedSize, static_cast<size_t>(-1));
}

// Patterns without a separator go against base names, the others against full names, and case is
// ignored in both. "B" with dirs set finds "a/b" through its base name "b".
TEST_F(PkgArchive, FindMatchesBaseNamesOrFullNames) {
  struct Case {
    const char* pattern;
    bool dirs;
    Names names;
  };
  const Case cases[] = {
      {"*.png", false, {"a/abc.png", "a/b/c.png"}},
      {"*.PNG", false, {"a/abc.png", "a/b/c.png"}},
      {"c.png", false, {"a/b/c.png"}},
      {"a/b/*.png", false, {"a/b/c.png"}},
      {"A/B/*", false, {"a/b/c.png"}},
      {"b/*.png", false, {}},  // a full-name pattern must match from the start
      {"*", true, {"a", "a/b"}},
      {"B", true, {"a/b"}},
      {"*", false, {"a/abc.png", "a/b/c.png", "Top.txt"}},
  };
  for (const auto& c : cases) {
    // recursive is false here, yet nested names are expected, because find() looks at every depth.
    EXPECT_EQ(*arch_->find(c.pattern, false, c.dirs), c.names) << c.pattern;
  }
  Names names;
  // dirs is true, but findFileInfo() still reports files alone.
  Ogre::FileInfoListPtr infos = arch_->findFileInfo("*", true, true);
  for (const auto& fi : *infos) names.push_back(fi.filename);
  EXPECT_EQ(names, (Names{"a/abc.png", "a/b/c.png", "Top.txt"}));  // never folders
}

// A request may be a full name, a base name or whole trailing parts, in either case and with
// either separator; "./a/x/../b/c.png" normalises to "a/b/c.png" first. "bc.png" fails because it
// starts inside a path part, and "a/b" because a folder has no data to open.
TEST_F(PkgArchive, OpenResolvesFullNamesAndWholeTrailingPaths) {
  struct Case {
    const char* request;
    const char* member;  // null: nothing opens
  };
  const Case cases[] = {
      {"a/b/c.png", "a/b/c.png"},
      {"c.png", "a/b/c.png"},
      {"C.PNG", "a/b/c.png"},
      {"b/c.png", "a/b/c.png"},
      {"A\\B\\C.png", "a/b/c.png"},
      {"./a/x/../b/c.png", "a/b/c.png"},
      {"abc.png", "a/abc.png"},
      {"top.txt", "Top.txt"},
      {"bc.png", nullptr},
      {"/b/c.png", nullptr},
      {"a/b", nullptr},
      {"missing.png", nullptr},
      {"../res.pkg", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    Ogre::DataStreamPtr s = arch_->open(c.request);
    if (!c.member) {
      EXPECT_FALSE(s) << c.request;
      continue;
    }
    ASSERT_TRUE(s) << c.request;
    // The stream carries the member's full name, not the name that was requested.
    EXPECT_EQ(s->getName(), c.member);
    const std::string want = std::string(c.member) == "a/b/c.png"   ? kPng
                             : std::string(c.member) == "a/abc.png" ? kAbc
                                                                    : "top";
    EXPECT_EQ(s->size(), want.size());
    EXPECT_EQ(PkgTest::readAll(*s), want) << c.request;
  }
}

// exists() resolves names as open() does but also accepts folders, so "a/b" exists although it
// cannot be opened.
TEST_F(PkgArchive, ExistsFollowsNameResolution) {
  EXPECT_TRUE(arch_->exists("c.png"));
  EXPECT_TRUE(arch_->exists("B/C.png"));
  EXPECT_TRUE(arch_->exists("a/b"));
  EXPECT_FALSE(arch_->exists("bc.png"));
  EXPECT_FALSE(arch_->exists("../res.pkg"));
}

// Follows the position through absolute and relative moves: 100 + 10 is 110, less 30 is 80, and a
// skip back past the start stops at 0.
TEST_F(PkgArchive, StreamSeeksSkipsAndEnds) {
  Ogre::DataStreamPtr s = arch_->open("c.png");
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->isReadable());
  EXPECT_FALSE(s->isWriteable());
  s->seek(100);
  s->skip(10);
  EXPECT_EQ(s->tell(), 110u);
  s->skip(-30);
  EXPECT_EQ(s->tell(), 80u);
  s->skip(-1000);
  EXPECT_EQ(s->tell(), 0u);
  EXPECT_FALSE(s->eof());
  // Reading all 300 bytes also proves that the stopped skip left the stream at the very start.
  EXPECT_EQ(PkgTest::readAll(*s), kPng);
  EXPECT_TRUE(s->eof());
  // 299 is the offset of the last byte, so moving back there must end the end-of-data state.
  s->seek(299);
  EXPECT_FALSE(s->eof());
  s->close();
  char c;
  EXPECT_EQ(s->read(&c, 1), 0u);
  s->close();  // a second close does nothing
}

// The member name plays no part, so even an unknown one gets the package's time.
TEST_F(PkgArchive, ModifiedTimeIsThePackageFilesForEveryMember) {
  EXPECT_EQ(arch_->getModifiedTime("c.png"), 1000000000);
  EXPECT_EQ(arch_->getModifiedTime("Top.txt"), 1000000000);
  EXPECT_EQ(arch_->getModifiedTime("no such member"), 1000000000);
}

// load() returns an archive even when the file is missing; it lists nothing, and its time is 0
// because the file cannot be examined.
TEST(PkgArchiveInput, MissingPackageGivesAnEmptyArchive) {
  auto& am = Ogre::ArchiveManager::getSingleton();
  Ogre::Archive* a = am.load(PkgTest::workDir() + "/missing.pkg", "Pkg", true);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->list(true, false)->empty());
  EXPECT_TRUE(a->find("*", true, true)->empty());
  EXPECT_FALSE(a->exists("c.png"));
  EXPECT_FALSE(a->open("c.png"));
  EXPECT_EQ(a->getModifiedTime("c.png"), 0);
  am.unload(a);
}

// The raw zip writer is used because the test needs member names that lead outside the package.
TEST(PkgArchiveInput, MembersNamedOutsideThePackageAreNeverResolved) {
  const std::string pkg =
      PkgTest::writeRawZip("evil.pkg", {{"../evil.txt", "bad"}, {"/abs.txt", "bad"}, {"ok/fine.txt", "fine"}});
  auto& am = Ogre::ArchiveManager::getSingleton();
  Ogre::Archive* a = am.load(pkg, "Pkg", true);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(*a->list(true, false), (Names{"ok/fine.txt"}));
  // Bare names are tried too: had "../evil.txt" stayed in the list, a request for "evil.txt" would
  // match its tail.
  for (const char* name : {"../evil.txt", "evil.txt", "/abs.txt", "abs.txt"}) {
    EXPECT_FALSE(a->open(name)) << name;
    EXPECT_FALSE(a->exists(name)) << name;
  }
  Ogre::DataStreamPtr s = a->open("fine.txt");
  ASSERT_TRUE(s);
  EXPECT_EQ(PkgTest::readAll(*s), "fine");
  am.unload(a);
  // the refusal is logged through the engine's log
  std::ifstream log(PkgTest::workDir() + "/ogre.log");
  const std::string text{std::istreambuf_iterator<char>(log), {}};
  EXPECT_NE(text.find("\"../evil.txt\" refused"), std::string::npos);
}

}  // namespace
