// Writing the configuration back under faults: killed writers, links, modes.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
  for (int i = 0; i < 10000; ++i) pad += "<I v=\"" + std::to_string(i) + "\"/>";
  return "<?xml version=\"1.0\" ?>\n<Config>\n<Pad>" + pad + "</Pad>\n<App><FrameLimit Frame=\"" +
         std::to_string(frame) + "\" /></App>\n<Av><KtvMode Value=\"1\" /></Av>\n</Config>\n";
}

// A step of a save as the folder sees it: the temporary file made, written, closed, and
// renamed over the configuration.
struct SaveStep {
  const char* name;
  uint32_t mask;
  bool onTemp;
};
const SaveStep kSaveSteps[] = {
    {"temporary file made", IN_CREATE, true},
    {"temporary file written", IN_MODIFY, true},
    {"temporary file closed", IN_CLOSE_WRITE, true},
    {"renamed over the file", IN_MOVED_TO, false},
};

// Waits until the folder watched by `watch` has seen `step` `count` times; false after ten
// seconds without.
bool waitForStep(int watch, const SaveStep& step, int count) {
  alignas(inotify_event) char buffer[4096];
  while (count > 0) {
    pollfd p = {watch, POLLIN, 0};
    if (poll(&p, 1, 10000) != 1) return false;
    const ssize_t got = read(watch, buffer, sizeof buffer);
    if (got <= 0) return false;
    for (ssize_t at = 0; at < got && count > 0;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      const std::string name = event->len ? event->name : "";
      const bool temp = name.find(".tmp") != std::string::npos;
      if ((event->mask & step.mask) && temp == step.onTemp) --count;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return true;
}

// Drops the events already queued.
void drain(int watch) {
  char buffer[4096];
  while (read(watch, buffer, sizeof buffer) > 0) {
  }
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
  ASSERT_TRUE(Frame::writeConfig(path, ninety));
  const std::string text90 = slurp(path);
  ASSERT_NE(text60, text90);

  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO), 0);
  // Each writer is killed as soon as one step of its first, second or third save happened.
  std::mt19937 random(151226);
  for (int round = 0; round < 32; ++round) {
    const SaveStep& step = kSaveSteps[round % 4];
    const int count = std::uniform_int_distribution<int>(1, 3)(random);
    SCOPED_TRACE(std::string(step.name) + " in save " + std::to_string(count));
    drain(watch);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0; i < 100000; ++i) Frame::writeConfig(path, i % 2 ? sixty : ninety);
      _exit(0);
    }
    const bool seen = waitForStep(watch, step, count);
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    ASSERT_TRUE(seen);
    const std::string now = slurp(path);
    EXPECT_TRUE(now == text60 || now == text90) << now.size() << " bytes";
    _tFrameConfig back;
    back.iFrameLimit = -1;
    EXPECT_TRUE(Frame::loadConfig(path, back));
    EXPECT_TRUE(back.iFrameLimit == 60 || back.iFrameLimit == 90) << back.iFrameLimit;
  }
  close(watch);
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
