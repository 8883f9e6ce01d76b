/*
 * Pins down the path, text-encoding, version and host-address helpers with literal inputs and
 * results. The tests share no state, and files are written only in a temporary folder. The host
 * look-ups go through the machine's own resolver, so their results depend on its set-up.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/LauncherPaths.h"
#include "common/NetHelpers.h"
#include "support/TempDir.h"

namespace {

TEST(LauncherPaths, ProgramFolderAndClientRoot) {
  const std::string folder = getProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(getClientRootFolder("/g/bin/release/"), "/g/");
  // Backslashes are accepted and come back as slashes.
  EXPECT_EQ(getClientRootFolder("\\g\\bin\\release\\"), "/g/");
  EXPECT_EQ(getClientRootFolder("/g/bin/debug/"), "/g/bin/debug/");
  EXPECT_EQ(getClientRootFolder("/g/Bin/Release/"), "/g/Bin/Release/");  // letter case counts
  // Only the bin/release/ at the very end is taken off; the earlier one stays.
  EXPECT_EQ(getClientRootFolder("/a/bin/release/b/bin/release/"), "/a/b/");
}

TEST(LauncherPaths, JoinKeepsExactlyOneSeparator) {
  // An empty folder adds no separator, so the name comes back as it was, with or without its own
  // slash.
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  } const cases[] = {
      {"/g/", "a.txt", "/g/a.txt"}, {"/g", "/a.txt", "/g/a.txt"}, {"/g/", "/a.txt", "/g/a.txt"},
      {"/g", "a.txt", "/g/a.txt"},  {"", "a.txt", "a.txt"},       {"", "/a.txt", "/a.txt"},
      {"/g\\", "a/b", "/g/a/b"},    {"/g", "\\a", "/g/a"},
  };
  for (const Case& c : cases) EXPECT_EQ(joinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

TEST(LauncherPaths, EnsureFolderMakesParents) {
  const testsupport::TempDir tmp("vela_paths");
  ASSERT_TRUE(tmp.ok());
  const std::string& dir = tmp.path();
  EXPECT_TRUE(ensureFolder(dir + "/a/b/c"));
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/a/b/c"));
  EXPECT_TRUE(ensureFolder(dir + "/a/b/c"));
  { std::ofstream(dir + "/file") << "x"; }
  // A plain file already has that name, so no folder can be there.
  EXPECT_FALSE(ensureFolder(dir + "/file"));
  EXPECT_FALSE(ensureFolder(""));
}

TEST(LauncherPaths, WideAndNarrowText) {
  const std::string gbk = "\xB8\xE8\xC7\xFA/song.dat";  // 歌曲 in GBK
  EXPECT_EQ(toWide(gbk), u"\u6B4C\u66F2/song.dat");
  EXPECT_EQ(toNarrow(toWide(gbk)), gbk);
  const std::u16string longText(200, u'\u6B4C');  // 400 bytes in GBK
  const std::string cut = toNarrow(longText);
  // Two bytes a character: 129 characters make 258 bytes, and a 130th would need 260.
  EXPECT_EQ(cut.size(), 258u);  // whole characters only, at most 259 bytes
}

struct VersionCase {
  const char* text;
  bool four;
  uint16_t values[4];
};

// Empty parts between doubled separators are skipped. A fifth part makes the result false,
// although the first four values are already filled in.
TEST(VersionText, PartsFillOnlyWhatIsFound) {
  const VersionCase cases[] = {
      {"1.2.3.4", true, {1, 2, 3, 4}},    {"1.2.3", false, {1, 2, 3, 0}}, {"1..2.3.4", true, {1, 2, 3, 4}},
      {"1.2.3.4.5", false, {1, 2, 3, 4}}, {"2.1", false, {2, 1, 0, 0}},   {"", false, {1, 0, 0, 0}},
      {"3.0.0.7.9", false, {3, 0, 0, 7}},
  };
  for (const VersionCase& c : cases) {
    // Parts that are not found keep these values, which is why empty text leaves 1, 0, 0, 0.
    uint16_t v[4] = {1, 0, 0, 0};  // the callers' start values
    EXPECT_EQ(textToVersion(c.text, '.', v), c.four) << c.text;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.values[i]) << c.text << " part " << i;
  }
  const uint16_t v[4] = {1, 0, 12, 7};
  std::string text;
  EXPECT_TRUE(versionToText(text, '.', v));
  EXPECT_EQ(text, "1.0.12.7");
  EXPECT_TRUE(versionToText(text, ',', v));
  EXPECT_EQ(text, "1,0,12,7");
}

TEST(HostAddresses, LookUpAndText) {
  EXPECT_EQ(addressToText(0x7F000001u), "127.0.0.1");
  // The first number sits in the highest byte: C0 is 192, A8 is 168, FF is 255 and 0A is 10.
  EXPECT_EQ(addressToText(0xC0A8FF0Au), "192.168.255.10");
  const std::vector<uint32_t> local = getHostAddresses("localhost");
  // Searches the list instead of comparing it, since localhost may have further addresses.
  EXPECT_NE(std::find(local.begin(), local.end(), 0x7F000001u), local.end());
  EXPECT_EQ(getHostAddresses("127.0.0.1"), std::vector<uint32_t>{0x7F000001u});
  EXPECT_TRUE(getHostAddresses("no-such-host.invalid").empty());
  // The last byte is kept out of the call and stays zero, so the name is terminated.
  char name[256] = {};
  ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
  EXPECT_EQ(getHostAddresses(nullptr), getHostAddresses(name));  // this machine's own name
}

}  // namespace
