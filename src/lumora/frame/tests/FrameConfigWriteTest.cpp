// Writing the configuration back under faults: killed writers, links, modes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "lumora/frame/FrameConfig.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FrameConfigWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.ok());
    dir = tmp.path();
  }
  size_t tempFiles() const {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      n += e.path().filename().string().find(".tmp") != std::string::npos;
    return n;
  }
  testsupport::TempDir tmp{"lumora_config"};
  std::string dir;
};

// A configuration file whose save takes a while: many elements ride along.
std::string configText(int frame) {
  std::string pad;
  for (int i = 0; i < 20000; ++i) pad += "<I v=\"" + std::to_string(i) + "\"/>";
  return "<?xml version=\"1.0\" ?>\n<Config>\n<Pad>" + pad + "</Pad>\n<App><FrameLimit Frame=\"" +
         std::to_string(frame) + "\" /></App>\n<Av><KtvMode Value=\"1\" /></Av>\n</Config>\n";
}

TEST_F(FrameConfigWrite, KilledWritersLeaveTheOldOrTheNewFile) {
  const std::string path = dir + "/config.xml";
  std::ofstream(path, std::ios::binary) << configText(30);
  // What the writer saves, as TinyXML prints it.
  _tFrameConfig sixty, ninety;
  ASSERT_TRUE(Frame::loadConfig(path, sixty));
  sixty.iFrameLimit = 60;
  ninety = sixty;
  ninety.iFrameLimit = 90;
  ASSERT_TRUE(Frame::writeConfig(path, sixty));
  const std::string text60 = slurp(path);
  // Kill points spread over a few saves, however long one takes on this machine.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Frame::writeConfig(path, ninety));
  const auto once = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const std::string text90 = slurp(path);
  ASSERT_NE(text60, text90);

  std::mt19937 random(151226);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const char go = 1;
      if (write(ready[1], &go, 1) != 1) _exit(3);
      for (int i = 0; i < 100000; ++i) Frame::writeConfig(path, i % 2 ? sixty : ninety);
      _exit(0);
    }
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    usleep(std::uniform_int_distribution<unsigned>(0, static_cast<unsigned>(3 * once.count()))(random));
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string now = slurp(path);
    EXPECT_TRUE(now == text60 || now == text90) << now.size() << " bytes";
    _tFrameConfig back;
    back.iFrameLimit = -1;
    EXPECT_TRUE(Frame::loadConfig(path, back));
    EXPECT_TRUE(back.iFrameLimit == 60 || back.iFrameLimit == 90) << back.iFrameLimit;
  }
  // The next save clears what the killed writers left behind.
  sixty.iFrameLimit = 61;
  ASSERT_TRUE(Frame::writeConfig(path, sixty));
  EXPECT_EQ(tempFiles(), 0u);
}

TEST_F(FrameConfigWrite, SaveKeepsModeAndLinks) {
  const std::string real = dir + "/real.xml";
  std::ofstream(real, std::ios::binary) << "<Config><App><FrameLimit Frame=\"30\"/></App></Config>";
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(symlink("real.xml", (dir + "/config.xml").c_str()), 0);
  _tFrameConfig c;
  c.iFrameLimit = 45;
  ASSERT_TRUE(Frame::writeConfig(dir + "/config.xml", c));
  struct stat st;
  ASSERT_EQ(lstat((dir + "/config.xml").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  _tFrameConfig back;
  ASSERT_TRUE(Frame::loadConfig(real, back));
  EXPECT_EQ(back.iFrameLimit, 45);
}

TEST_F(FrameConfigWrite, SaveThatCannotReplaceTheFileKeepsItAndSaysSo) {
  const std::string path = dir + "/config.xml";
  const std::string text = "<Config><App><FrameLimit Frame=\"30\"/></App></Config>";
  std::ofstream(path, std::ios::binary) << text;
  // The temporary file's name is taken by a folder: it cannot be created.
  const std::string blocker = path + ".tmp" + std::to_string(getpid());
  ASSERT_TRUE(std::filesystem::create_directory(blocker));
  testlog::Scope log;
  _tFrameConfig c;
  c.iFrameLimit = 45;
  EXPECT_FALSE(Frame::writeConfig(path, c));
  EXPECT_EQ(slurp(path), text);
  EXPECT_TRUE(log.contains(1, "cannot save " + path)) << (log.lines().empty() ? "" : log.lines().back().text);
  std::filesystem::remove(blocker);
  EXPECT_EQ(tempFiles(), 0u);
}

}  // namespace
