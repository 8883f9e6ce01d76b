/*
 * Checks how an unpacked update is installed into the client root, and how its folders are named
 * and removed. Each test stages files below Update/ in a temporary client tree, runs the manager
 * on them and then looks at the disk and the package files. Two resource folders are packed into
 * .pkg files and their sources stay; other files are moved in, with what stood in their way set
 * aside as .bak. The log lines are shared between tests and cleared whenever a new tree is built.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unzip.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BootTestSupport.h"
#include "bundlezip/BundleStore.h"
#include "bundlezip/testing/PkgPeek.h"
#include "vela_boot/MainMgr.h"

namespace {

namespace fs = std::filesystem;

class InstallTest : public ::testing::Test {
 protected:
  // Has to stay the first member: the manager and the extract path below are initialised from its
  // program folder.
  boottest::Tree tree;
  CMainMgr mgr{"", tree.program};
  std::string extract = tree.program + "Update/1.0.0.2/temp/";
};

// The two resource folders are merged into packages named after them in the client root, with
// member names that begin with the folder's own name.
TEST_F(InstallTest, ResourceFoldersGoIntoPackageFiles) {
  tree.dir.write("bin/release/Update/1.0.0.2/temp/OgreRes/a/b.png", "png");
  tree.dir.write("bin/release/Update/1.0.0.2/temp/OgreRes/top.cfg", "cfg");
  tree.dir.write("bin/release/Update/1.0.0.2/temp/uires/layouts/x/w.layout", "layout");
  ASSERT_TRUE(mgr.installFolder(extract, mgr.clientRoot(), false, "", ""));
  const std::string ogre = tree.root + "OgreRes.pkg";
  EXPECT_EQ(pkgpeek::memberText(ogre, "OgreRes/a/b.png"), "png");
  EXPECT_EQ(pkgpeek::memberText(ogre, "OgreRes/top.cfg"), "cfg");
  // The parent folders have entries of their own, so the two files under OgreRes give four stored
  // names.
  EXPECT_EQ(pkgpeek::storedNames(ogre),
            (std::vector<std::string>{"OgreRes/", "OgreRes/a/", "OgreRes/a/b.png", "OgreRes/top.cfg"}));
  EXPECT_EQ(pkgpeek::memberText(tree.root + "uires.pkg", "uires/layouts/x/w.layout"), "layout");
  EXPECT_EQ(pkgpeek::storedNames(tree.root + "uires.pkg"),
            (std::vector<std::string>{"uires/", "uires/layouts/", "uires/layouts/x/", "uires/layouts/x/w.layout"}));
  // The folders stand empty beside their package files.
  for (const char* folder : {"OgreRes", "OgreRes/a", "uires", "uires/layouts", "uires/layouts/x"})
    EXPECT_TRUE(fs::is_directory(tree.root + folder)) << folder;
  // An empty folder here shows that b.png went into the package and was not also copied beside it.
  EXPECT_TRUE(fs::is_empty(tree.root + "OgreRes/a"));
  EXPECT_TRUE(fs::is_empty(tree.root + "uires/layouts/x"));
  EXPECT_EQ(fs::directory_iterator(tree.root + "OgreRes")->path().filename(), "a");
  // Packed files stay where they were.
  EXPECT_EQ(testsupport::readFile(extract + "OgreRes/a/b.png"), "png");
}

TEST_F(InstallTest, OnlyTheTwoResourceFoldersArePacked) {
  // The match ignores case but needs the whole name: "ogreRES" is packed, "OgreRes2" is not.
  const struct {
    const char* folder;
    bool packed;
  } cases[] = {{"OgreRes", true},   {"ogreRES", true}, {"UIRes", true}, {"uires", true},
               {"OgreRes2", false}, {"UI", false},     {"Res", false}};
  for (const auto& c : cases) {
    // A tree of its own for each row, so that a package file left by one spelling cannot satisfy
    // the check for another.
    boottest::Tree t;
    CMainMgr m("", t.program);
    t.dir.write(std::string("bin/release/Update/1/temp/") + c.folder + "/f.txt", "f");
    // The source path has no trailing slash here, unlike the fixture's extract path; both forms
    // must work.
    ASSERT_TRUE(m.installFolder(t.program + "Update/1/temp", m.clientRoot(), false, "", "")) << c.folder;
    // The package keeps the spelling of the source folder, so "ogreRES" gives ogreRES.pkg.
    const std::string pkg = t.root + c.folder + ".pkg";
    EXPECT_EQ(fs::exists(pkg), c.packed) << c.folder;
    EXPECT_EQ(fs::exists(t.root + c.folder + "/f.txt"), !c.packed) << c.folder;
    if (c.packed) {
      EXPECT_EQ(pkgpeek::memberText(pkg, std::string(c.folder) + "/f.txt"), "f") << c.folder;
    }
  }
}

// Installing again must replace the stored member and not add a second one of the same name.
TEST_F(InstallTest, TheSamePackageTwiceHoldsTheNewBytesOnce) {
  // The second text is longer than the first, so the new bytes cannot simply fit in the old
  // member's place.
  for (const char* bytes : {"first", "second, longer"}) {
    tree.dir.write("bin/release/Update/1.0.0.2/temp/OgreRes/a/b.png", bytes);
    ASSERT_TRUE(mgr.installFolder(extract, mgr.clientRoot(), false, "", ""));
  }
  const std::string ogre = tree.root + "OgreRes.pkg";
  EXPECT_EQ(pkgpeek::memberText(ogre, "OgreRes/a/b.png"), "second, longer");
  EXPECT_EQ(pkgpeek::storedNames(ogre), (std::vector<std::string>{"OgreRes/", "OgreRes/a/", "OgreRes/a/b.png"}));
}

// Three obstacles in one run: a read-only file at the target, a folder where a file has to go, and
// a .bak name that is already taken.
TEST_F(InstallTest, PlainFilesMoveInAndReplaceWhatIsInTheirWay) {
  tree.dir.write("bin/release/Update/1.0.0.2/temp/bin/release/lumora", "new program");
  tree.dir.write("bin/release/Update/1.0.0.2/temp/media/Sonara/ui/skin.png", "new skin");
  tree.dir.write("bin/release/Update/1.0.0.2/temp/readme.txt", "new readme");
  tree.dir.write("bin/release/lumora", "old program");
  ::chmod((tree.program + "lumora").c_str(), 0444);
  // Writing a file below skin.png makes skin.png a folder, which a plain rename of a file cannot
  // replace.
  tree.dir.write("media/Sonara/ui/skin.png/inside.txt", "a folder in the way");
  // The older copy has to give way, because the folder in the way needs this .bak name.
  tree.dir.write("media/Sonara/ui/skin.png.bak", "an older copy");
  ASSERT_TRUE(mgr.installFolder(extract, mgr.clientRoot(), false, "", ""));
  EXPECT_EQ(testsupport::readFile(tree.program + "lumora"), "new program");
  EXPECT_EQ(testsupport::readFile(tree.root + "media/Sonara/ui/skin.png"), "new skin");
  // The folder was moved aside whole, with its content, and took the place of the older copy.
  EXPECT_EQ(testsupport::readFile(tree.root + "media/Sonara/ui/skin.png.bak/inside.txt"), "a folder in the way");
  EXPECT_EQ(testsupport::readFile(tree.root + "readme.txt"), "new readme");
  EXPECT_FALSE(fs::exists(extract + "readme.txt")) << "plain files are moved";
  EXPECT_FALSE(fs::exists(extract + "media/Sonara/ui/skin.png"));
}

// The failure sits in the middle: a.txt is already in, b.txt is blocked and c.txt must not be
// touched. What was installed before the failure stays, so a failed install leaves a partly
// updated root.
TEST_F(InstallTest, AFileThatCannotMoveInStopsAtOnce) {
  tree.dir.write("bin/release/Update/1.0.0.2/temp/a.txt", "a");
  tree.dir.write("bin/release/Update/1.0.0.2/temp/b.txt", "b");
  tree.dir.write("bin/release/Update/1.0.0.2/temp/c.txt", "c");
  // b.txt is a folder in the root, and so is its ".bak": nothing moves it aside.
  tree.dir.write("b.txt/x", "x");
  // A non-empty folder at the .bak name cannot be replaced by a rename, which closes the way out
  // used in the test before.
  tree.dir.write("b.txt.bak/y", "y");
  EXPECT_FALSE(mgr.installFolder(extract, mgr.clientRoot(), false, "", ""));
  EXPECT_EQ(testsupport::readFile(tree.root + "a.txt"), "a");
  EXPECT_FALSE(fs::exists(tree.root + "c.txt"));
  // The file not reached is still in the extract folder.
  EXPECT_EQ(testsupport::readFile(extract + "c.txt"), "c");
  EXPECT_FALSE(boottest::logLines().empty());
}

TEST_F(InstallTest, AFileThatCannotGoIntoItsPackageFails) {
  tree.dir.write("bin/release/Update/1.0.0.2/temp/UIRes/w.layout", "w");
  tree.dir.write("UIRes.pkg", "not a package");
  EXPECT_FALSE(mgr.installFolder(extract, mgr.clientRoot(), false, "", ""));
  // A file that cannot be opened as a package is left byte for byte as it was, not overwritten
  // with a new one.
  EXPECT_EQ(testsupport::readFile(tree.root + "UIRes.pkg"), "not a package");
  // A source folder that does not exist is a failure too, not an empty install.
  EXPECT_FALSE(mgr.installFolder(tree.root + "no-such-folder/", mgr.clientRoot(), false, "", ""));
}

// Covers what can stop a recursive delete: nested and empty folders, a read-only file and a
// symbolic link.
TEST_F(InstallTest, RemoveFolderDeletesANestedTree) {
  tree.dir.write("bin/release/Update/1.0.0.2/temp/a/b/c.txt", "c");
  tree.dir.write("bin/release/Update/1.0.0.2/p.zip", "zip");
  tree.dir.write("bin/release/Update/1.0.0.2/temp/ro.txt", "ro");
  ::chmod((extract + "ro.txt").c_str(), 0444);
  fs::create_directories(extract + "empty");
  tree.dir.write("outside.txt", "stays");
  // The link points at the client root, so following it would delete outside.txt and the rest of
  // the tree.
  fs::create_symlink(tree.root, extract + "link");  // a link is removed, not followed
  EXPECT_TRUE(CMainMgr::removeFolder(tree.program + "Update/"));
  EXPECT_FALSE(fs::exists(tree.program + "Update"));
  EXPECT_EQ(testsupport::readFile(tree.root + "outside.txt"), "stays");
  // The folder is already gone, and removing nothing counts as failure.
  EXPECT_FALSE(CMainMgr::removeFolder(tree.program + "Update/"));
}

struct FolderCase {
  const char* verNum;
  const char* pkgName;
  bool ok;
};

// Version number and package name come from the record and become parts of a path, so each must be
// a single plain name. Separators of both kinds, "." and ".." are refused; an empty version is
// accepted, an empty package name is not.
TEST_F(InstallTest, PackageFoldersStayInsideTheUpdateFolder) {
  const FolderCase cases[] = {
      {"1.0.0.2", "pkg.zip", true},
      {"", "pkg.zip", true},
      {"1.0.0.2", "歌曲.zip", true},
      {"..", "pkg.zip", false},
      {"1.0/../..", "p.zip", false},
      {"a/b", "p.zip", false},
      {"a\\b", "p.zip", false},
      {"/etc", "p.zip", false},
      {"1.0", "../../lumora", false},
      {"1.0", "x/y.zip", false},
      {"1.0", "x\\y.zip", false},
      {"1.0", "..", false},
      {"1.0", ".", false},
      {"1.0", "", false},
  };
  for (const FolderCase& c : cases) {
    tVersionInfo info;
    info.VerNum = c.verNum;
    info.PkgName = c.pkgName;
    tPackageFolders out;
    EXPECT_EQ(mgr.packageFolders(info, out), c.ok) << c.verNum << " " << c.pkgName;
    if (!c.ok) continue;
    const std::string folder = tree.program + "Update/" + (*c.verNum ? std::string(c.verNum) + "/" : "");
    EXPECT_EQ(out.folder, folder);
    EXPECT_EQ(out.file, folder + c.pkgName);
    EXPECT_EQ(out.extract, folder + "temp/");
  }
  tVersionInfo nul;
  // The length is given because the text holds a NUL: from a plain literal the string would end
  // after "1" and pass as a valid version. The table's const char* fields cannot carry such a
  // case.
  nul.VerNum = std::string("1\0/..", 5);
  nul.PkgName = "p.zip";
  tPackageFolders out;
  EXPECT_FALSE(mgr.packageFolders(nul, out));
  EXPECT_FALSE(boottest::logLines().empty());
}

}  // namespace
