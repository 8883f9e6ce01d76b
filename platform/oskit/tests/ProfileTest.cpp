#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "oskit/Profile.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class ProfileTest : public ::testing::Test {
 protected:
  std::string path = "/tmp/oskit_profile_" + std::to_string(getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
  void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  void TearDown() override { std::remove(path.c_str()); }
};

const char kIni[] =
    "; client settings\r\n"
    "[Net]\r\n"
    "Server = 10.0.0.1  \r\n"
    "Port=8000\r\n"
    "  ; Port=1\r\n"
    "Name=\"  quoted  \"\r\n"
    "Long=abcdefghij\r\n"
    "Empty=\r\n"
    "Neg=-12\r\n"
    "Mixed=34abc\r\n"
    "Word=abc\r\n"
    "Tail=a ; not a comment\r\n"
    "\r\n"
    "[net]\r\n"
    "Port=9\r\n"
    "[房间]\r\n"
    "名字=歌手\r\n"
    "[\x81\x41]\r\n"
    "k=upper trail byte\r\n";

struct ReadCase {
  const char* section;
  const char* key;
  const char* def;
  uint32_t size;
  const char* text;
  uint32_t length;
};

TEST_F(ProfileTest, ReadsAsThePrivateProfileFunctions) {
  write(kIni);
  const ReadCase cases[] = {
      {"Net", "Server", "x", 64, "10.0.0.1", 8},
      {"NET", "port", "x", 64, "8000", 4},                 // names without regard to case
      {"Net", "Missing", "fallback", 64, "fallback", 8},  // missing key: the default
      {"Net", "Missing", "dflt   ", 64, "dflt", 4},       // trailing blanks of the default go
      {"Net", "Missing", nullptr, 64, "", 0},
      {"Nowhere", "Port", "d", 64, "d", 1},                // missing section: the default
      {"Net", "Name", "", 64, "  quoted  ", 10},           // quotes dropped, blanks inside kept
      {"Net", "Long", "", 5, "abcd", 4},                   // cut to size - 1 and terminated
      {"Net", "Long", "", 11, "abcdefghij", 10},
      {"Net", "Long", "", 1, "", 0},
      {"Net", "Missing", "toolong", 4, "too", 3},         // the default is cut too
      {"Net", "Empty", "d", 64, "", 0},                    // present but empty: not the default
      {"Net", "Tail", "", 64, "a ; not a comment", 17},
      {"房间", "名字", "", 64, "歌手", 4},
      {"\x81\x61", "k", "none", 64, "none", 4},           // GBK trail bytes are not case-folded
      {"\x81\x41", "K", "none", 64, "upper trail byte", 16},
  };
  Os::CProfile ini(path);
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " / " + c.key + " size " + std::to_string(c.size));
    char buf[64];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(ini.getString(c.section, c.key, c.def, buf, c.size), c.length);
    EXPECT_STREQ(buf, c.text);
    if (c.size == 64) {
      EXPECT_EQ(ini.getString(c.section, c.key, c.def), c.text);
    }
  }
}

TEST_F(ProfileTest, ReadsIntegersAsGetPrivateProfileInt) {
  write(kIni);
  const struct {
    const char* key;
    int def;
    int value;
  } cases[] = {
      {"Port", 1, 8000}, {"Neg", 1, -12}, {"Mixed", 1, 34}, {"Word", 5, 0},
      {"Empty", 5, 5},   {"Missing", 7, 7}, {"Server", 0, 10},
  };
  Os::CProfile ini(path);
  for (const auto& c : cases) EXPECT_EQ(ini.getInt("net", c.key, c.def), c.value) << c.key;
  EXPECT_EQ(ini.getInt("Nowhere", "Port", -3), -3);
}

TEST_F(ProfileTest, MissingFileGivesDefaults) {
  Os::CProfile ini("/nonexistent/dir/x.ini");
  char buf[8];
  EXPECT_EQ(ini.getString("a", "b", "def", buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "def");
  EXPECT_EQ(ini.getInt("a", "b", 42), 42);
  EXPECT_FALSE(ini.writeString("a", "b", "c"));
}

TEST_F(ProfileTest, ListsSectionsAndKeysWithDoubleNul) {
  write("[A]\nx=1\ny=2\n[B]\n");
  Os::CProfile ini(path);
  char buf[16];
  EXPECT_EQ(ini.getString(nullptr, nullptr, "", buf, sizeof buf), 4u);
  EXPECT_EQ(std::string(buf, 5), std::string("A\0B\0\0", 5));
  EXPECT_EQ(ini.getString("a", nullptr, "", buf, sizeof buf), 4u);
  EXPECT_EQ(std::string(buf, 5), std::string("x\0y\0\0", 5));
  EXPECT_EQ(ini.getString("a", nullptr, "", buf, 4), 2u);  // cut: size - 2, two NULs
  EXPECT_EQ(std::string(buf, 4), std::string("x\0\0\0", 4));
}

TEST_F(ProfileTest, WriteCreatesFileSectionAndKey) {
  Os::CProfile ini(path);
  ASSERT_TRUE(ini.writeString("Login", "User", "歌手"));
  ASSERT_TRUE(ini.writeString("Login", "Remember", "1"));
  ASSERT_TRUE(ini.writeString("Video", "Width", "1024"));
  EXPECT_EQ(slurp(path), "[Login]\r\nUser=歌手\r\nRemember=1\r\n[Video]\r\nWidth=1024\r\n");
  EXPECT_EQ(ini.getString("login", "user", ""), "歌手");
  EXPECT_EQ(ini.getInt("VIDEO", "width", 0), 1024);
}

TEST_F(ProfileTest, WriteKeepsTheRestOfTheFile) {
  write("; top\n[A]\nx = 1\n; note\ny=2\n\n[B]\nz=3\n");
  Os::CProfile ini(path);
  ASSERT_TRUE(ini.writeString("a", "X", "10"));     // existing key, found without regard to case
  ASSERT_TRUE(ini.writeString("A", "new", "v"));     // after the section's last line
  ASSERT_TRUE(ini.writeString("B", "z", nullptr));   // null value deletes the key
  ASSERT_TRUE(ini.writeString("B", "gone", nullptr)); // deleting a missing key is fine
  EXPECT_EQ(slurp(path), "; top\n[A]\nx=10\n; note\ny=2\nnew=v\n\n[B]\n");
  ASSERT_TRUE(ini.writeString("A", nullptr, nullptr));  // null key deletes the section
  EXPECT_EQ(slurp(path), "; top\n[B]\n");
}

TEST_F(ProfileTest, WritesThatWouldCorruptTheFileAreRefused) {
  write("[A]\nx=1\n");
  Os::CProfile ini(path);
  EXPECT_FALSE(ini.writeString("A", "x", "1\n[B]\nevil=1"));
  EXPECT_FALSE(ini.writeString("A", "k=v", "1"));
  EXPECT_FALSE(ini.writeString("A]", "k", "1"));
  EXPECT_FALSE(ini.writeString(nullptr, "k", "1"));
  EXPECT_EQ(slurp(path), "[A]\nx=1\n");
}

}  // namespace
