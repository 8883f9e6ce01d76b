#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Screen.h"
#include "lumora/frame/CFrameMedia.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

// The staged program started with "-console"; its output goes to a file.
class Program {
 public:
  // `extra` entries ("NAME=value") are added to the environment.
  explicit Program(const std::vector<std::string>& extra = {})
      : m_out("/tmp/lumora_run_" + std::to_string(getpid()) + ".txt") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.push_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    // SDL 2.26 never frees its D-Bus connection; CEGUI's image codec frees OGRE's image
    // buffer with the other deallocator.
    env.push_back("ASAN_OPTIONS=detect_leaks=0:alloc_dealloc_mismatch=0:strict_string_checks=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::string program = LUMORA_PROGRAM, console = "-console";
    char* argv[] = {&program[0], &console[0], nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    std::remove(m_out.c_str());
  }
  bool started() const { return m_pid > 0; }
  std::string output() const {
    std::ifstream in(m_out, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Polls the output for `text`, at most `seconds`.
  bool waitFor(const std::string& text, int seconds) const {
    for (int i = 0; i < seconds * 20; ++i) {
      if (output().find(text) != std::string::npos) return true;
      if (exited()) return output().find(text) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool exited() const {
    if (m_status >= 0) return true;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_status = status;
      m_pid = -1;
      return true;
    }
    return false;
  }
  // Only while it runs: a pid of -1 would signal every process.
  void terminate() const {
    if (!exited() && m_pid > 0) kill(m_pid, SIGTERM);
  }
  // The exit status after the end, -1 when it did not end within `seconds`.
  int waitExit(int seconds) const {
    for (int i = 0; i < seconds * 20 && !exited(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!exited()) return -1;
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
  }

 private:
  std::string m_out;
  mutable pid_t m_pid = -1;
  mutable int m_status = -1;
};

// The index after which each text appears in turn; npos when one is missing.
size_t inOrder(const std::string& text, const std::vector<std::string>& parts, std::string* missing) {
  size_t at = 0;
  for (const std::string& part : parts) {
    at = text.find(part, at);
    if (at == std::string::npos) {
      *missing = part;
      return at;
    }
    at += part.size();
  }
  return at;
}

void saveShot(const Shot::Image& shot, const char* name) {
  const char* folder = std::getenv("LUMORA_SCREENSHOT_DIR");
  if (folder && *folder) Shot::savePng(shot, std::string(folder) + "/" + name);
}

// Share of the pixels in [left, right) x [top, bottom) that differ between two grabs.
double changedShare(const Shot::Image& now, const Shot::Image& before, int left, int top, int right, int bottom) {
  if (now.width != before.width || now.height != before.height || right <= left || bottom <= top) return 0.0;
  size_t changed = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (now.at(x, y) != before.at(x, y)) ++changed;
  return static_cast<double>(changed) / static_cast<double>((right - left) * (bottom - top));
}

// The entries of the program folder with their times of last change.
std::map<std::string, std::filesystem::file_time_type> programFolderEntries() {
  const std::string program = LUMORA_PROGRAM;
  std::map<std::string, std::filesystem::file_time_type> entries;
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(program.substr(0, program.rfind('/')), error))
    entries[e.path().filename().string()] =
        std::filesystem::symlink_status(e.path(), error).type() == std::filesystem::file_type::symlink
            ? std::filesystem::file_time_type()
            : e.last_write_time(error);
  return entries;
}

// The info log of the media table's user log folder (the log service appends to it).
std::string infoLogPath() {
  const std::string program = LUMORA_PROGRAM;
  const CFrameMedia media(program.substr(0, program.rfind('/') + 1));
  return media.path(CFrameMedia::DirUserLog) + "/info.log";
}

TEST(ProgramRun, LoadsRendersAndShutsDownInOrder) {
  if (!Shot::useTestDisplay()) GTEST_SKIP() << "no display: set DISPLAY or VELA_TEST_DISPLAY";
  const size_t loggedBefore = testsupport::readFile(infoLogPath()).size();
  const auto folderBefore = programFolderEntries();
  Program program;
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.waitFor("Create coreapp begin.", 30)) << program.output();

  // The loading window is up while the client starts: its picture, then its dots.
  Shot::Image shot;
  bool dots = false;
  // The start-up may end before a grab sees the dots (a fast machine): then the loading
  // window is gone and only its own test shows it.
  bool startedUp = false;
  // Bounded by time, not by grabs: a grab is slow on a loaded machine.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!dots && !startedUp && !program.exited() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool endedBefore = program.output().find("CStateInit - exit()") != std::string::npos;
    ASSERT_TRUE(Shot::grabRoot(shot));
    const uint32_t p = shot.at(898, 720);
    dots = Shot::red(p) > 200 && Shot::green(p) > 170 && Shot::blue(p) < 150;
    startedUp = !dots && endedBefore;
  }
  saveShot(shot, "loading.png");
  if (startedUp) {
    std::printf("The start-up ended before the loading window's dots were seen.\n");
  } else {
    EXPECT_TRUE(dots);
    EXPECT_GT(shot.litShare(), 0.5);
  }

  // The start-up made the services with the real libraries and entered the login state.
  ASSERT_TRUE(program.waitFor("CStateInit - exit()", 120)) << program.output();
  // The login state shows the login frame on entry; a state without that shows nothing.
  const bool loginShown = program.waitFor("CStateLogin - entry()", 5);
  // The login window's frame, fields and captions on a dark screen: about 2 % lit. A
  // loaded machine may take a while for the first frames after the entry.
  const auto drawnBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Shot::grabRoot(shot));
  } while (loginShown && shot.litShare() <= 0.01 && !program.exited() && std::chrono::steady_clock::now() < drawnBy);
  saveShot(shot, "login.png");
  if (loginShown)
    EXPECT_GT(shot.litShare(), 0.01);
  else
    std::printf("The login state logs no entry: the login frame is not checked.\n");

  const std::string out = program.output();
  std::string missing;
  EXPECT_NE(inOrder(out,
                    {"Create coreapp begin.", "Create coreapp end.", "Init ogre resource groups end.",
                     "Create state machine.", "CStateGame - init() ", "CStateInit - entry()", "CStateInit - init()",
                     "Create state machine end.", u8"网络模块创建完成", "CStateInit - exit()"},
                    &missing),
            std::string::npos)
      << "missing or out of order: " << missing << "\n"
      << out;
  // From now on the window manager's close asks the current state first: the program
  // goes on.
  EXPECT_TRUE(Shot::closeWindow("Vivra"));
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  EXPECT_FALSE(program.exited()) << program.output();
  EXPECT_EQ(program.output().find("Exit confirmed."), std::string::npos);
  // The same lines reach the info log of the media table's user log folder.
  const std::string logged = testsupport::readFile(infoLogPath());
  ASSERT_GE(logged.size(), loggedBefore) << infoLogPath();
  EXPECT_NE(logged.find("CStateInit - exit()", loggedBefore), std::string::npos) << infoLogPath();

  // A termination request ends the program through the release of the in-game exit.
  const auto signalled = std::chrono::steady_clock::now();
  program.terminate();
  const int status = program.waitExit(60);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  std::printf("The program ended %lld ms after SIGTERM.\n", static_cast<long long>(took.count()));
  EXPECT_EQ(status, 0) << program.output();
  // About a second and a half in the plain build; the sanitizers on a loaded machine
  // take a few seconds more. Before, a signal only asked to confirm the exit.
  EXPECT_LE(took.count(), 8000);
  const std::string end = program.output();
  EXPECT_NE(inOrder(end,
                    {"Exit requested by a signal.", "CFrameApp::Run - exiting", "Write config.",
                     "Release state machine.", "CStateRelease - entry()", "CStateRelease - init()",
                     "State machine destroyed.", "Destroy coreapp.", "Coreapp destroyed.", "Destroy common manager."},
                    &missing),
            std::string::npos)
      << "missing or out of order: " << missing << "\n"
      << end;

  // The run left the program folder as it was: logs and user files are elsewhere.
  EXPECT_EQ(programFolderEntries(), folderBefore);
}

// F1 shows the frame counter in the main window's top left corner and says so.
TEST(ProgramRun, F1ShowsTheFrameCounter) {
  if (!Shot::useTestDisplay()) GTEST_SKIP() << "no display: set DISPLAY or VELA_TEST_DISPLAY";
  Program program;
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.waitFor("CStateLogin - entry()", 180)) << program.output();
  Shot::Image shot;
  const auto drawnBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Shot::grabRoot(shot));
  } while (shot.litShare() <= 0.01 && !program.exited() && std::chrono::steady_clock::now() < drawnBy);
  const int left = (shot.width - 1024) / 2, top = (shot.height - 768) / 2;
  const Shot::Image beforeKey = shot;
  EXPECT_TRUE(Shot::pressKey(left + 512, top + 700, XK_F1));
  EXPECT_TRUE(program.waitFor(u8"键F1: 显示帧数信息 ", 20)) << program.output();
  bool counter = false;
  for (int i = 0; i < 40 && !counter && !program.exited(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_TRUE(Shot::grabRoot(shot));
    counter = changedShare(shot, beforeKey, left + 8, top + 8, left + 208, top + 140) > 0.02;
  }
  saveShot(shot, "frame-counter.png");
  EXPECT_TRUE(counter) << "the frame counter did not show";
}

TEST(ProgramRun, CloseDuringStartUpEndsWithoutAsking) {
  if (!Shot::useTestDisplay()) GTEST_SKIP() << "no display: set DISPLAY or VELA_TEST_DISPLAY";
  // A user data folder that does not exist yet: the program starts it from the tree's.
  testsupport::TempDir dir("lumora_fresh_user");
  const std::string fresh = dir.file("fresh");
  Program program({std::string("LUMORA_USER_DATA=") + fresh});
  ASSERT_TRUE(program.started());
  // While the start-up waits for the window resources.
  ASSERT_TRUE(program.waitFor("CStateInit - entry()", 60)) << program.output();
  program.terminate();
  EXPECT_EQ(program.waitExit(60), 0) << program.output();
  const std::string out = program.output();
  ASSERT_EQ(out.find(u8"网络模块创建完成"), std::string::npos) << "the start-up ended before the close\n" << out;
  std::string missing;
  EXPECT_NE(inOrder(out,
                    {"CFrameApp::Run - exiting", "Write config.", "Release state machine.", "CStateInit - exit()",
                     "CStateRelease - entry()", "CStateRelease - init()", "State machine destroyed.",
                     "Destroy common manager."},
                    &missing),
            std::string::npos)
      << missing << "\n"
      << out;
  EXPECT_EQ(out.find("Exit confirmed."), std::string::npos);   // close directly: the state is not asked
  EXPECT_EQ(out.find("Destroy coreapp."), std::string::npos);  // the services were never created

  const std::string path = LUMORA_PROGRAM;
  const CFrameMedia media(path.substr(0, path.rfind('/') + 1));
  const std::string defaults = media.path(CFrameMedia::DirMedia) + "/" + CFrameMedia::kUserDataFolder;
  int copied = 0;
  for (const auto& e : std::filesystem::directory_iterator(defaults)) {
    const std::string name = e.path().filename().string();
    if (name == "log") continue;
    EXPECT_TRUE(std::filesystem::exists(fresh + "/" + name)) << name;
    ++copied;
  }
  EXPECT_GT(copied, 0);
  EXPECT_TRUE(std::filesystem::exists(fresh + "/log/info.log"));
}

}  // namespace
