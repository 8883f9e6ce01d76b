/*
 * Runs the package writer on real files in a temporary folder. The writer is opened, given entries
 * and closed, and what it stored is then read back through CPkg or pkgpeek, so the checks see the
 * finished package rather than the writer's own state. Together the tests cover refused names, a
 * second session on an existing package, a file that is not a package, and names with non-ASCII
 * bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "bundlezip/BundleStore.h"
#include "bundlezip/PkgWriter.h"
#include "bundlezip/testing/PkgPeek.h"

namespace {

// Gives the entry names in directory order. A package that cannot be opened or read gives an empty
// list, so a comparison with expected names fails instead of crashing.
std::vector<std::string> namesIn(const std::string& pkg) {
  CPkg reader;
  CPkgDir* d = reader.pkg_open(pkg.c_str());
  std::vector<std::string> out;
  if (!d || !d->pkg_dir_read()) return out;
  for (const auto& e : d->entries()) out.push_back(e.d_name);
  return out;
}

TEST(PkgWriter, RefusesNamesThatLeaveThePackage) {
  TempDir dir;
  const std::string pkg = dir.file("p.pkg");
  dir.write("src.txt", "data");
  Bundle::CPkgWriter w;
  ASSERT_TRUE(w.open(pkg));
  // The name with a zero byte needs its explicit length 3, or the string would end as plain "a".
  // "a/../x.txt" is refused although it would resolve inside the package.
  const std::string bad[] = {
      "../x.txt", "a/../../x.txt",        "a/../x.txt", "/abs.txt", "\\abs.txt", "C:/x.txt", "a\\..\\x.txt",
      "",         std::string("a\0b", 3), "a/"};
  for (const auto& name : bad) {
    EXPECT_FALSE(w.addBytes(name, "x", 1)) << name;
    EXPECT_FALSE(w.lastError().empty());
    // src.txt exists, so the refusal comes from the entry name and not from the source.
    EXPECT_FALSE(w.addFile(dir.file("src.txt"), name)) << name;
  }
  EXPECT_FALSE(w.addFolder(".."));
  EXPECT_FALSE(w.addFolder("/etc"));
  // The writer stays usable after refusals. The leading "./" is dropped and the parent folder gets
  // its own entry "in/".
  ASSERT_TRUE(w.addBytes("./in/x.txt", "ok", 2));
  ASSERT_TRUE(w.close());
  EXPECT_EQ(namesIn(pkg), (std::vector<std::string>{"in/", "in/x.txt"}));
}

TEST(PkgWriter, AddsFilesFoldersAndAppendsToAnExistingPackage) {
  TempDir dir;
  const std::string pkg = dir.file("OgreRes.pkg");
  dir.write("mesh.bin", std::string(70000, 'm'));
  {
    Bundle::CPkgWriter w;
    ASSERT_TRUE(w.open(pkg));
    ASSERT_TRUE(w.addFolder("models/hero"));
    ASSERT_TRUE(w.addFile(dir.file("mesh.bin"), "models/hero/mesh.bin"));
    ASSERT_TRUE(w.addBytes("old.txt", "old", 3));
  }  // the destructor closes
  {
    Bundle::CPkgWriter w;
    ASSERT_TRUE(w.open(pkg));
    ASSERT_TRUE(w.addFolder("MODELS"));  // already there in another case
    ASSERT_TRUE(w.addBytes("OLD.txt", "new", 3));
    ASSERT_TRUE(w.addBytes("models/extra.txt", "e", 1));
    ASSERT_TRUE(w.close());
  }
  // Five entries remain: "MODELS" adds none, and "OLD.txt" replaces "old.txt" under its new
  // spelling.
  EXPECT_EQ(namesIn(pkg), (std::vector<std::string>{"models/", "models/hero/", "models/hero/mesh.bin", "OLD.txt",
                                                    "models/extra.txt"}));
  EXPECT_EQ(pkgpeek::memberText(pkg, "old.txt"), "new");
  EXPECT_EQ(pkgpeek::memberText(pkg, "models/hero/mesh.bin"), std::string(70000, 'm'));
  EXPECT_EQ(pkgpeek::memberText(pkg, "models/extra.txt"), "e");
}

TEST(PkgWriter, LeavesForeignFilesAlone) {
  TempDir dir;
  const std::string text = "not a package";
  dir.write("notes.pkg", text);
  Bundle::CPkgWriter w;
  EXPECT_FALSE(w.open(dir.file("notes.pkg")));
  EXPECT_FALSE(w.lastError().empty());
  // After a failed open the writer takes no entries.
  EXPECT_FALSE(w.addBytes("x", "x", 1));
  std::ifstream in(dir.file("notes.pkg"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  EXPECT_FALSE(w.open(dir.file("no/such/folder/p.pkg")));
  EXPECT_FALSE(w.open(dir.file("p.pkg")) && w.addFile(dir.file("missing.bin"), "m.bin"));
}

TEST(PkgWriter, KeepsGbkNames) {
  TempDir dir;
  const std::string pkg = dir.file("ui.pkg");
  const std::string name = "界面/按钮.png";  // GBK bytes
  Bundle::CPkgWriter w;
  ASSERT_TRUE(w.open(pkg));
  ASSERT_TRUE(w.addBytes(name, "png", 3));
  ASSERT_TRUE(w.close());
  EXPECT_EQ(pkgpeek::memberText(pkg, name), "png");
}

}  // namespace
