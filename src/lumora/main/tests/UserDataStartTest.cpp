/*
 * Checks when UserDataStart::startFrom fills a user folder from the defaults and when it leaves
 * the folder alone. One temporary directory holds the defaults tree and the target folders, and a
 * table pairs each target with its expected result; only started targets have their contents
 * compared.
 */
#include "lumora/main/UserDataStart.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(UserDataStart, AMissingFolderStartsAsACopyOfTheDefaultsWithoutTheirLogs) {
  testsupport::TempDir dir("lumora_user_start");
  const std::string defaults = dir.file("tree/userdata");
  dir.write("tree/userdata/config/song.xml", "<songs/>");
  dir.write("tree/userdata/song/1/a.dat", "bytes");
  dir.write("tree/userdata/log/info.log", "an old line");
  dir.write("own/keep.txt", "mine");
  // Missing folders, even below missing parents, are started. An existing folder, the defaults
  // folder itself spelled with a trailing slash, and an empty name all count as present.
  struct Case {
    std::string folder;
    UserDataStart::Result result;
  } cases[] = {{dir.file("fresh"), UserDataStart::Result::Started},
               {dir.file("deeper/still/fresh"), UserDataStart::Result::Started},
               {dir.file("own"), UserDataStart::Result::Present},
               {defaults + "/", UserDataStart::Result::Present},
               {"", UserDataStart::Result::Present}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(UserDataStart::startFrom(defaults, c.folder, &error), c.result) << c.folder << " " << error;
    if (c.result != UserDataStart::Result::Started) continue;
    EXPECT_EQ(testsupport::readFile(c.folder + "/config/song.xml"), "<songs/>") << c.folder;
    EXPECT_EQ(testsupport::readFile(c.folder + "/song/1/a.dat"), "bytes") << c.folder;
    EXPECT_FALSE(fs::exists(c.folder + "/log")) << c.folder;
  }
  // The existing folder must not have been topped up with defaults.
  EXPECT_FALSE(fs::exists(dir.file("own/config")));
  // Defaults that cannot be read: the folder is not started, and says why.
  std::string error;
  EXPECT_EQ(UserDataStart::startFrom(dir.file("none"), dir.file("other"), &error), UserDataStart::Result::Failed);
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(dir.file("other")));
}

}  // namespace
