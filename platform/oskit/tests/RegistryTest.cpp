/*
 * Checks that registry reads are answered from an INI file, with the full key path as the section
 * and the value name as the key. The test reads before the file exists, then writes it and reads
 * again, so a missing file must not be remembered.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "oskit/Registry.h"
#include "support/TempDir.h"

namespace {

TEST(Registry, ValuesComeFromTheIniFile) {
  const testsupport::TempDir tmp("vela_registry");
  ASSERT_TRUE(tmp.ok());
  const std::string& dir = tmp.path();
  const std::string file = dir + "/registry.ini";
  Os::setRegistryFile(file);
  EXPECT_EQ(Os::registryFile(), file);
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Internet Explorer";
  std::string out = "untouched";
  EXPECT_FALSE(Os::readRegistryString(key, "Version", out));  // no file
  {
    // The block closes the stream, which puts the text on disk before the reads.
    std::ofstream ini(file);
    ini << "[" << key << "]\nVersion=11.0.9600\nEmpty=\n";
  }
  EXPECT_TRUE(Os::readRegistryString(key, "version", out));
  EXPECT_EQ(out, "11.0.9600");
  EXPECT_TRUE(Os::readRegistryString(key, "Empty", out));
  EXPECT_EQ(out, "");
  out = "untouched";
  EXPECT_FALSE(Os::readRegistryString(key, "Missing", out));
  EXPECT_FALSE(Os::readRegistryString("HKEY_CLASSES_ROOT\\.png", "Content Type", out));
  // Neither failed read may touch the caller's string.
  EXPECT_EQ(out, "untouched");
  // The path setting outlives this test, while the temporary folder does not.
  Os::setRegistryFile("");
  EXPECT_NE(Os::registryFile(), file);
}

}  // namespace
