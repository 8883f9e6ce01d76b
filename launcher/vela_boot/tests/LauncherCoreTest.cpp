/*
 * Exercises the launcher's core without a window: paths, the full screen setting, pending updates
 * for the window, library registration, starting the main program, opening links and the
 * single-instance lock. Most tests build a client tree in a temporary folder and check files,
 * return values or log lines afterwards. Programs the core starts are replaced by shell scripts;
 * one kind records its arguments in a file that the test waits for. The paths of the staged tree
 * and of the sample libraries come from build definitions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BootTestSupport.h"
#include "basekit/testing/DeepXml.h"
#include "vela_boot/LauncherCore.h"

namespace {

namespace fs = std::filesystem;

// Waits (bounded) until the file exists and is not empty.
bool waitForFile(const std::string& path, int timeoutMs = 20000) {
  // The steady clock keeps the limit right when the system time is changed during the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (!testsupport::readFile(path).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A shell stub that writes its argument count and each argument on a line of `out`.
std::string writeStub(const testsupport::TempDir& dir, const std::string& relative, const std::string& out) {
  // The script writes to a .tmp file and renames it when complete, so waitForFile() never sees
  // half of the output. Started with one argument "x", it leaves "1" and "x" on two lines.
  const std::string path =
      dir.write(relative, "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" + out +
                              ".tmp\"\nmv \"" + out + ".tmp\" \"" + out + "\"\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

// The tree comes before the core, which is built from its program folder; in the other order the
// core would read an unset path.
struct CoreTree {
  boottest::Tree tree;
  CLauncherCore core{tree.program};
  std::string clientConfig() const { return tree.root + "media/Sonara/config/config.xml"; }
  void writeClientConfig(const std::string& text) const { tree.dir.write("media/Sonara/config/config.xml", text); }
};

// The client root lies two levels above the program folder, and the other paths hang off that
// root.
TEST(LauncherCore, PathsFromTheProgramFolder) {
  CoreTree t;
  EXPECT_EQ(t.core.programFolder(), t.tree.program);
  EXPECT_EQ(t.core.clientRoot(), t.tree.root);
  EXPECT_EQ(t.core.getClientConfigPath(), t.clientConfig());
  EXPECT_EQ(t.core.getConfigPath(), t.tree.config);
  EXPECT_EQ(t.core.getRegListPath(), t.tree.root + "media/Sonara/config/reg.xml");
  EXPECT_EQ(t.core.pictureFolder(), t.tree.root + "media/Launcher/LauncherRes/");
  // Without the trailing separator the same.
  CLauncherCore bare(t.tree.root + "bin/release");
  EXPECT_EQ(bare.getClientConfigPath(), t.clientConfig());
}

// Works on the tree the build stages, not a temporary one, so a file missing from the staging step
// shows up here.
TEST(LauncherCore, TheStagedTreeHoldsWhatTheLauncherReads) {
  CLauncherCore staged(VELA_BOOT_TEST_BIN_DIR);
  const std::string stage = VELA_BOOT_TEST_STAGE_DIR;
  // The client configuration the main program reads from media/Sonara/config/.
  EXPECT_EQ(fs::path(staged.getClientConfigPath()), fs::path(stage + "/media/Sonara/config/config.xml"));
  EXPECT_TRUE(fs::exists(staged.getClientConfigPath()));
  EXPECT_TRUE(fs::exists(staged.getConfigPath()));
  EXPECT_TRUE(fs::exists(staged.getRegListPath()));
  for (const char* name : {"background.png", "closeNormal.png", "enterDisabled.png", "check1.png", "progressFh.png"})
    EXPECT_TRUE(fs::exists(staged.pictureFolder() + name)) << name;
}

struct FullScreenCase {
  const char* what;
  const char* text;            // null: no file
  bool windowed;               // the box at start: the opposite of full screen, which is the default
  const char* afterChecked;    // Value after enter with the box checked; null: nothing to read
  const char* afterUnchecked;  // and unchecked
};

// Searches the text instead of parsing it, so the check does not depend on the XML code under
// test. The offset 7 is the length of Value=" including the quote. The search runs on past the
// element's end, so it suits files where no later element has a Value.
std::string fullScreenValue(const std::string& path) {
  const std::string text = testsupport::readFile(path);
  const size_t at = text.find("<FullScreen");
  if (at == std::string::npos) return "(none)";
  const size_t v = text.find("Value=\"", at);
  if (v == std::string::npos) return "(no value)";
  return text.substr(v + 7, text.find('"', v + 7) - v - 7);
}

TEST(LauncherCore, FullScreenTable) {
  // Static, so the pointer that deep.c_str() puts in the table stays valid.
  static const std::string deep = testxml::deepXml();
  const FullScreenCase cases[] = {
      {"1 is full screen", "<Config><App><FullScreen Value=\"1\"/></App></Config>", false, "0", "1"},
      {"0 is windowed", "<Config><App><FullScreen Value=\"0\"/></App></Config>", true, "0", "1"},
      {"2 is windowed", "<Config><App><FullScreen Value=\"2\"/></App></Config>", true, "0", "1"},
      {"empty is windowed", "<Config><App><FullScreen Value=\"\"/></App></Config>", true, "0", "1"},
      {"leading blanks and digits", "<Config><App><FullScreen Value=\" 1x\"/></App></Config>", false, "0", "1"},
      {"no Value", "<Config><App><FullScreen/></App></Config>", false, "0", "1"},
      {"no FullScreen", "<Config><App><Other/></App></Config>", false, "(none)", "(none)"},
      {"no App", "<Config><Av/></Config>", false, "(none)", "(none)"},
      {"not XML", "<Config><App>", false, nullptr, nullptr},
      {"nested too deep", deep.c_str(), false, nullptr, nullptr},
      {"no file", nullptr, false, nullptr, nullptr},
  };
  for (const FullScreenCase& c : cases) {
    for (bool checked : {true, false}) {
      // A new tree for each pass, since the write at the end of one pass would change what the
      // next one reads.
      CoreTree t;
      if (c.text) t.writeClientConfig(c.text);
      // Starts as true because the read leaves it alone when it finds no value; the rows without a
      // usable file therefore expect full screen.
      bool fullScreen = true;
      t.core.readFullScreen(fullScreen);
      EXPECT_EQ(!fullScreen, c.windowed) << c.what;
      // The box means windowed, the reverse of the stored setting: checked passes false and writes
      // "0".
      t.core.writeFullScreen(!checked);
      const char* expected = checked ? c.afterChecked : c.afterUnchecked;
      if (expected) {
        EXPECT_EQ(fullScreenValue(t.clientConfig()), expected) << c.what << " checked " << checked;
      } else if (c.text) {
        // A file that does not parse must keep its bytes, or a damaged configuration would be lost
        // for good.
        EXPECT_EQ(testsupport::readFile(t.clientConfig()), c.text) << c.what;
      } else {
        // Writing the setting does not create a configuration where there was none.
        EXPECT_FALSE(fs::exists(t.clientConfig())) << c.what;
      }
    }
  }
}

TEST(LauncherCore, TheConfigurationIsSavedAgainWithoutTheElements) {
  CoreTree t;
  // Single quotes on purpose: they come back as double quotes, which proves the file was written
  // again although it has no FullScreen to change.
  const std::string text = "<Config><Av Driver='Ulvo'/></Config>";
  t.writeClientConfig(text);
  t.core.writeFullScreen(true);
  const std::string saved = testsupport::readFile(t.clientConfig());
  EXPECT_NE(saved, text);
  EXPECT_NE(saved.find("Driver=\"Ulvo\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("FullScreen"), std::string::npos) << "never created";
}

// The window collects pending changes on its own thread, so a later value for the same index
// replaces the earlier one, and unknown indices are dropped when taken.
TEST(LauncherCore, PendingTextsAndProgressKeepTheLastOfEachIndex) {
  CoreTree t;
  std::atomic<int> wakes{0};
  t.core.setWake([&] { ++wakes; });
  for (int i = 0; i < 50; ++i) t.core.setStatusText(1, "text " + std::to_string(i));
  t.core.setStatusText(0, "line 0");
  t.core.setStatusText(4, "line 4 has no control");
  t.core.setStatusText(-1, "nor has -1");
  t.core.setProgress(0, 59.9f);
  t.core.setProgress(1, 12.0f);
  t.core.setProgress(1, 100.0f);
  t.core.setProgress(2, 30.0f);
  t.core.setProgress(0, -0.5f);
  t.core.setProgress(0, 59.9f);
  t.core.enableControl(3, true);
  t.core.enableControl(3, false);
  t.core.enableControl(0, true);
  t.core.enableControl(6, true);
  t.core.enableControl(7, true);
  // 63 wakes: fifty texts from the loop, three more texts, six progress values and four for the
  // five enableControl calls. Wakes are not merged, even where a later value replaces an earlier
  // one.
  EXPECT_EQ(wakes, 50 + 3 + 6 + 4);
  EXPECT_EQ(t.core.takeTexts(), (std::map<int, std::string>{{0, "line 0"}, {1, "text 49"}}));
  // Index 2 has no bar and is dropped; 59.9 is cut to 59, not rounded to 60.
  EXPECT_EQ(t.core.takeProgress(), (std::map<int, int>{{0, 59}, {1, 100}}));
  // Control 3 was enabled and then disabled, so just the last state is reported; 6 and 7 are
  // dropped.
  EXPECT_EQ(t.core.takeEnables(), (std::map<int, bool>{{0, true}, {3, false}}));
  // Taken once.
  EXPECT_TRUE(t.core.takeTexts().empty());
  EXPECT_TRUE(t.core.takeProgress().empty());
  EXPECT_TRUE(t.core.takeEnables().empty());
  const struct {
    float value;
    int shown;
  } values[] = {{-0.9f, 0}, {-1.5f, -1}, {0.999f, 0}, {99.99f, 99}, {120.0f, 120}};
  // The fraction is cut towards zero, so -0.9 gives 0 and -1.5 gives -1. Nothing is clamped: 120
  // comes through as 120.
  for (const auto& v : values) {
    t.core.setProgress(1, v.value);
    EXPECT_EQ(t.core.takeProgress().at(1), v.shown) << v.value;
  }
}

// A report must only store its value and call the wake function. If it waited for the window's
// thread, that thread would be inside Stop() and the test would hang.
TEST(LauncherCore, TheStateThreadNeverWaitsForAStoppingWindow) {
  CoreTree t;
  tMainMgrOptions o;
  o.stepMs = 10;
  o.candidates = {"http://127.0.0.1/"};
  // Declared after the core it points to, so it is destroyed first.
  CMainMgr mgr(&t.core, t.tree.program, o);
  std::atomic<int> wakes{0};
  // The window's thread is inside Stop while the state thread reports: nothing blocks.
  t.core.setWake([&] { ++wakes; });
  mgr.Start();
  mgr.Stop();
  EXPECT_EQ(mgr.state(), CMainMgr::eStopped);
  EXPECT_GE(wakes, 1);
  // Whatever moment Stop() hits, the one pending change is control 3 switched off.
  EXPECT_EQ(t.core.takeEnables(), (std::map<int, bool>{{3, false}}));
}

// Listed names are in Windows form and are mapped to local libraries: x.dll is found as libx.so,
// and sub\y.dll as sub/liby.so. Names that lead out of the client root are refused before anything
// is loaded.
TEST(LauncherCore, RegisteredLibrariesStayInsideTheClientFolder) {
  CoreTree t;
  // The sample libraries append to the file named in this variable, which shows which of them were
  // called and in what order.
  const std::string logFile = t.tree.dir.file("reg.log");
  ::setenv("VELA_BOOT_TEST_REG_LOG", logFile.c_str(), 1);
  fs::copy_file(VELA_BOOT_TEST_REG_OK, t.tree.root + "libx.so");
  fs::create_directories(t.tree.root + "sub");
  fs::copy_file(VELA_BOOT_TEST_REG_OK, t.tree.root + "sub/liby.so");
  fs::copy_file(VELA_BOOT_TEST_REG_NONE, t.tree.root + "libnone.so");
  fs::copy_file(VELA_BOOT_TEST_REG_FAIL, t.tree.root + "libfail.so");
  // One folder up from the root: a library that must never load.
  testsupport::TempDir outside("vela_boot_outside");
  fs::copy_file(VELA_BOOT_TEST_REG_OK, outside.file("libevil.so"));
  // Besides the good names, the list has an entry without a name, an element that is not a file
  // entry, a library without the entry point, a missing one and three ways out of the root.
  t.tree.dir.write("media/Sonara/config/reg.xml",
                   "<root><file name=\"x.dll\"/><file/><file name=\"../x.dll\"/><file name=\"" + outside.path() +
                       "/evil.dll\"/><other name=\"x.dll\"/><file name=\"sub\\y.dll\"/><file name=\"none.dll\"/>"
                       "<file name=\"fail.dll\"/><file name=\"missing.dll\"/><file name=\"sub/../../x.dll\"/>"
                       "</root>");
  t.core.registerListedServers();
  // x.dll and sub/y.dll in order, fail.dll called and answered with an error; nothing
  // outside the root.
  EXPECT_EQ(testsupport::readFile(logFile), "ok\nok\nfail\n");
  size_t refused = 0;
  for (const std::string& line : boottest::logLines())
    if (line.find("leaves the client folder") != std::string::npos) ++refused;
  // The three are "../x.dll", the absolute path and "sub/../../x.dll", which enters a real folder
  // first and then climbs above the root. The missing library is not counted among them.
  EXPECT_EQ(refused, 3u);
  ::unsetenv("VELA_BOOT_TEST_REG_LOG");
}

TEST(LauncherCore, RegisterServerResults) {
  CoreTree t;
  // Success needs a library that loads, has the entry point and reports no error; the last three
  // rows each miss one of these.
  const struct {
    std::string path;
    bool ok;
  } cases[] = {
      {VELA_BOOT_TEST_REG_OK, true},
      {VELA_BOOT_TEST_REG_FAIL, false},
      {VELA_BOOT_TEST_REG_NONE, false},
      {t.tree.root + "missing.dll", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CLauncherCore::registerServer(c.path, true), c.ok) << c.path;
  // No DllUnregisterServer in any of them.
  EXPECT_FALSE(CLauncherCore::registerServer(VELA_BOOT_TEST_REG_OK, false));
  EXPECT_TRUE(t.core.takeTexts().empty());
}

// Entering saves the window mode, stops the manager and starts the program. The first two must
// happen even when the program cannot be started.
TEST(LauncherCore, EnterStartsTheMainProgramAndStopsTheManager) {
  for (bool withProgram : {true, false}) {
    CoreTree t;
    // Begins as full screen, so the "0" found later can only come from enter() saving the checked
    // box.
    t.writeClientConfig("<Config><App><FullScreen Value=\"1\"/></App></Config>");
    const std::string out = t.tree.dir.file("lumora.out");
    if (withProgram) writeStub(t.tree.dir, "bin/release/lumora", out);
    tMainMgrOptions o;
    o.stepMs = 10;
    o.candidates = {"http://127.0.0.1/"};
    CMainMgr mgr(&t.core, t.tree.program, o);
    mgr.Start();
    t.core.enter(true, &mgr);
    // Read without waiting: the manager has already stopped when enter() returns.
    EXPECT_EQ(mgr.state(), CMainMgr::eStopped) << withProgram;
    EXPECT_EQ(fullScreenValue(t.clientConfig()), "0") << withProgram;
    if (withProgram) {
      ASSERT_TRUE(waitForFile(out));
      // The stub's first line is the argument count, and with no arguments nothing follows it.
      EXPECT_EQ(testsupport::readFile(out), "0\n") << "no arguments";
      EXPECT_TRUE(t.core.startMainProgram());
    } else {
      EXPECT_FALSE(t.core.startMainProgram());
      EXPECT_FALSE(boottest::logLines().empty());
    }
  }
}

// The values hold a space, an ampersand and a semicolon, which a shell would split or run as
// commands. The stub's count of 1 shows that the link reached the opener directly and whole.
TEST(LauncherCore, TheRegisterLinkReachesTheBrowserAsOneArgument) {
  CoreTree t;
  const std::string out = t.tree.dir.file("open.out");
  t.core.setOpener(writeStub(t.tree.dir, "xdg-open", out));
  t.core.setIntroducer("Ann Lee");
  t.core.setSubIntroducer("a&b;c");
  t.core.setMacAddress("00-11-22-33-44-55");
  const std::string link = t.core.registerLink("http://reg.example/new");
  // The values are put in as they are, without percent-encoding.
  EXPECT_EQ(link, "http://reg.example/new?introducer=Ann Lee&subintro=a&b;c&mac=00-11-22-33-44-55");
  // Only http and https are opened.
  for (const char* other : {"file:///etc/passwd", "javascript:alert(1)", "ftp://host/x", "-help", "httpx://a", ""})
    EXPECT_FALSE(t.core.openLink(other)) << other;
  EXPECT_FALSE(fs::exists(out));
  ASSERT_TRUE(t.core.openLink(link));
  ASSERT_TRUE(waitForFile(out));
  EXPECT_EQ(testsupport::readFile(out), "1\n" + link + "\n");
  // Without this the next wait would return at once with the output of the first link.
  fs::remove(out);
  // The scheme is matched without regard to case, and the character after the slash checks the
  // encoding.
  ASSERT_TRUE(t.core.openLink("HTTPS://reg.example/歌"));
  ASSERT_TRUE(waitForFile(out));
  EXPECT_EQ(testsupport::readFile(out), "1\nHTTPS://reg.example/\xE6\xAD\x8C\n") << "UTF-8 for the desktop";
  // 511 characters fit, 512 do not.
  const std::string base = "http://r/";
  // The query part is 56 characters and the base 9, so 446 filler characters reach 511 exactly and
  // 447 go one over.
  const size_t fixed = std::string("?introducer=Ann Lee&subintro=a&b;c&mac=00-11-22-33-44-55").size();
  EXPECT_EQ(t.core.registerLink(base + std::string(511 - fixed - base.size(), 'u')).size(), 511u);
  // A link that is too long gives an empty string, not a shortened address that would lose part of
  // the query.
  EXPECT_EQ(t.core.registerLink(base + std::string(512 - fixed - base.size(), 'u')), "");
}

// A machine without a browser: the opener is missing, or it runs and fails as xdg-open
// does when nothing can show a page. The window's message line says so, with the address.
TEST(LauncherCore, AnOpenerThatFindsNoBrowserIsToldOnTheMessageLine) {
  const std::string link = "http://127.0.0.1:18080/user/register?introducer=&subintro=&mac=";
  const std::string told = std::string("无法打开浏览器，请在浏览器中访问：") + link;
  CoreTree t;
  const struct {
    const char* script;  // empty: no opener at all
    // Two separate outcomes: a script that starts and then exits with 3 makes openLink() return
    // true, yet the message must still appear.
    bool started, toldNoBrowser;
  } cases[] = {{"", false, true}, {"#!/bin/sh\nexit 3\n", true, true}, {"#!/bin/sh\nexit 0\n", true, false}};
  for (const auto& c : cases) {
    // The rows use the names "opener", "opener3" and "opener0", so the first finds no file and no
    // script overwrites one that may still be running.
    const std::string opener =
        t.tree.dir.file(std::string("opener") + (c.started ? (c.toldNoBrowser ? "3" : "0") : ""));
    if (*c.script) {
      t.tree.dir.write(fs::path(opener).filename().string(), c.script);
      ::chmod(opener.c_str(), 0755);
    }
    t.core.setOpener(opener);
    // Throws away texts left from the row before, which would otherwise count for this one.
    t.core.takeTexts();
    EXPECT_EQ(t.core.openLink(link), c.started) << c.script;
    std::string shown;
    // The exit status arrives after openLink() has returned, so the message is polled for: up to
    // about two seconds where it is expected, and about 0.4 seconds where its absence is the
    // result.
    for (int i = 0; i < 200 && shown.empty(); ++i) {
      const auto texts = t.core.takeTexts();
      const auto it = texts.find(CLauncherCore::kMessageLine);
      if (it != texts.end() && it->second == told) shown = it->second;
      if (shown.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(c.toldNoBrowser ? 10 : 2));
    }
    EXPECT_EQ(!shown.empty(), c.toldNoBrowser) << c.script;
  }
}

// The lock must hold against a second object in the same process as well as against another
// process, so a lock owned by the process as a whole would not be enough.
TEST(LauncherCore, OneLauncherAtATime) {
  testsupport::TempDir dir("vela_boot_lock");
  CInstanceLock first;
  ASSERT_TRUE(first.acquire(dir.path()));
  EXPECT_TRUE(fs::exists(dir.file(std::string(CInstanceLock::kName) + ".lock")));
  CInstanceLock second;
  EXPECT_FALSE(second.acquire(dir.path()));
  // Another process, as a second launcher would be.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child ends with _exit(), which skips the destructors of the objects copied from the
  // parent; they would otherwise clean up the parent's folder. Code 7 stands for "refused", apart
  // from 0 for "acquired".
  if (child == 0) {
    CInstanceLock other;
    ::_exit(other.acquire(dir.path()) ? 0 : 7);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  // The child's failed attempt and its end must not cost the parent its lock.
  EXPECT_TRUE(first.held());
  first.release();
  EXPECT_TRUE(second.acquire(dir.path()));
  // Another folder has a lock of its own.
  testsupport::TempDir elsewhere("vela_boot_lock");
  CInstanceLock third;
  EXPECT_TRUE(third.acquire(elsewhere.path()));
}

// The lock file is deleted on release, which brings two risks: one object deleting another's file,
// and a lock kept on a file that no longer has a name. Both are played through here.
TEST(LauncherCore, TheLockFileGoesWithItsHolder) {
  testsupport::TempDir dir("vela_boot_lock");
  const std::string lock = dir.file(std::string(CInstanceLock::kName) + ".lock");
  {
    CInstanceLock first;
    ASSERT_TRUE(first.acquire(dir.path()));
    EXPECT_EQ(first.path(), lock);
    CInstanceLock second;
    EXPECT_FALSE(second.acquire(dir.path()));
    // Releasing a lock that was never acquired must not touch the file of the real holder.
    second.release();
    EXPECT_TRUE(fs::exists(lock)) << "only the holder removes it";
    first.release();
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_FALSE(first.held());
    // Taken again, and removed when the holder goes.
    ASSERT_TRUE(second.acquire(dir.path()));
    EXPECT_TRUE(fs::exists(lock));
  }
  // The end of the block destroyed the second lock while it was held, and its destructor removed
  // the file.
  EXPECT_FALSE(fs::exists(lock));
  // A lock on a file that is no longer at the name does not count: a new file is locked.
  CInstanceLock third;
  ASSERT_TRUE(third.acquire(dir.path()));
  // The third lock now holds a file without a name, so the fourth creates and locks a new one at
  // the same path. Both count as held at this point.
  ASSERT_EQ(::unlink(lock.c_str()), 0);
  CInstanceLock fourth;
  EXPECT_TRUE(fourth.acquire(dir.path()));
  // The release has to notice that the file at the path is not its own; deleting by name alone
  // would let a further launcher in beside the fourth.
  third.release();
  EXPECT_TRUE(fs::exists(lock)) << "the file of another holder stays";
  fourth.release();
  EXPECT_FALSE(fs::exists(lock));
}

}  // namespace
