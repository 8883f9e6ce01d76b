/*
 * Types a quick phrase through a real fcitx5 server and checks that the window receives it as GBK
 * composition text and not as key characters. The test sets the environment, starts the server on
 * the test display, and then for each LANG value creates a window, waits for focus, fakes the keys
 * on a second connection and pumps messages until the text arrives. The environment has to be set
 * before the server starts, because the server gets a copy of it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "X11TestSupport.h"
#include "oskit/MainWindow.h"
#include "support/TempDir.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

// Sets or unsets environment variables for the scope, then puts them back.
class EnvScope {
 public:
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // A variable that was absent is recorded as such, so the destructor unsets it instead of
    // leaving it empty.
    m_saved.push_back({name, old ? old : "", old != nullptr});
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvScope() {
    // Newest first: if one name was set twice, its oldest saved value is written last and wins.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
      if (it->had)
        setenv(it->name.c_str(), it->value.c_str(), 1);
      else
        unsetenv(it->name.c_str());
    }
  }

 private:
  struct Saved {
    std::string name, value;
    bool had;
  };
  std::vector<Saved> m_saved;
};

std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/bin:/bin";
  size_t at = 0;
  // The <= lets a trailing colon yield a final empty entry, which means the current directory: for
  // "/bin:" the second pass starts at 5, the string's size, and tries "./" plus the name.
  while (at <= dirs.size()) {
    const size_t end = dirs.find(':', at);
    const std::string dir = dirs.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const std::string full = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(full.c_str(), X_OK) == 0) return full;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return std::string();
}

// fcitx5 on the test display with only its XIM front end, the keyboard and quick phrases,
// in folders of its own: the quick phrase "vela" stands for 你好世界. It leaves the
// display's key map alone and talks to no session bus.
class ImServer {
 public:
  ImServer() : m_home("oskit_im") {}
  ~ImServer() { stop(); }

  bool start(Display* peer) {
    const std::string program = findProgram("fcitx5");
    if (program.empty()) return fail("fcitx5 is not installed (scripts/install-deps installs it)");
    if (!m_home.ok()) return fail("no temporary folder");
    m_home.write("config/fcitx5/conf/xcb.conf", "Allow Overriding System XKB Settings=False\n");
    m_home.write("data/fcitx5/data/quickphrase.d/vela.mb", u8"vela 你好世界\n");

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      // HOME and the XDG_ names are dropped so that the values added below stand alone; the bus
      // address is dropped without a replacement.
      if (name == "DBUS_SESSION_BUS_ADDRESS" || name == "HOME" || name.compare(0, 4, "XDG_") == 0) continue;
      env.push_back(entry);
    }
    env.push_back("HOME=" + m_home.path());
    env.push_back("XDG_CONFIG_HOME=" + m_home.file("config"));
    env.push_back("XDG_DATA_HOME=" + m_home.file("data"));
    env.push_back("XDG_CACHE_HOME=" + m_home.file("cache"));
    std::vector<char*> envp;
    // These pointers reach into env's strings, so env must not change until posix_spawn has
    // returned.
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::vector<std::string> args = {program, "--disable=all", "--enable=xim,quickphrase,keyboard,xcb"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    m_log = testsupport::outputFile("fcitx5-im-test.log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // stderr joins stdout in the log; this must follow the open, as the actions run in the order
    // added.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      // posix_spawn leaves the pid unspecified on failure, and stop() would signal whatever number
      // it held.
      m_pid = -1;
      return fail(std::string("fcitx5 did not start: ") + std::strerror(rc));
    }

    // Ready when it owns its XIM server selection.
    const Atom selection = XInternAtom(peer, "@server=fcitx", False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (XGetSelectionOwner(peer, selection) == None) {
      int status = 0;
      // A child that has already ended is reaped here, so m_pid is cleared before fail() calls
      // stop().
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return fail("fcitx5 ended before it served XIM; its log: " + m_log);
      }
      if (std::chrono::steady_clock::now() > end) return fail("fcitx5 served no XIM within 15 s; its log: " + m_log);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  void stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    // Up to 100 tries 20 ms apart give the server about 2 s to end by itself before SIGKILL.
    for (int i = 0; i < 100; ++i) {
      if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

  const std::string& error() const { return m_error; }
  const std::string& log() const { return m_log; }

 private:
  bool fail(const std::string& why) {
    m_error = why;
    // Ends a child that was already spawned, so a failed start leaves no server running.
    stop();
    return false;
  }

  testsupport::TempDir m_home;
  std::string m_log, m_error;
  // Above zero only while a child is running or still to be reaped; stop() does nothing otherwise.
  pid_t m_pid = -1;
};

struct ImSeen {
  uint32_t msg;
  uintptr_t wParam;
};

// Chinese typed through the server reaches the window's text input as GBK.
TEST(InputMethodX11, TextCommittedByTheServerComesAsGbk) {
  if (!x11test::useTestDisplay()) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY";
  const int lockFd = x11test::lockDisplay();
  ASSERT_GE(lockFd, 0);
  Display* peer = x11test::openDisplay();
  ASSERT_NE(peer, nullptr);
  // Declared before env and server, so it is destroyed after them: the server stops first, and the
  // display connection and lock descriptor close last, on every later return.
  struct Closer {
    Display* peer;
    int fd;
    ~Closer() {
      XCloseDisplay(peer);
      ::close(fd);
    }
  } closer{peer, lockFd};

  // A user with fcitx as the input method.
  EnvScope env;
  env.set("LC_ALL", nullptr);
  env.set("LC_CTYPE", nullptr);
  env.set("LANG", nullptr);
  env.set("XMODIFIERS", "@im=fcitx");
  ImServer server;
  if (!server.start(peer)) GTEST_SKIP() << "the input-method server could not start: " << server.error();

  // Environments that name no locale, the C locale, or a Chinese one that may not be
  // installed (then the window falls back to C.UTF-8).
  const char* const langs[] = {nullptr, "C", "zh_CN.UTF-8"};
  for (const char* lang : langs) {
    SCOPED_TRACE(std::string("LANG ") + (lang ? lang : "unset"));
    EnvScope caseEnv;
    caseEnv.set("LANG", lang);
    // Declared before window, whose handler writes to it, so it outlives the window even when an
    // assertion returns early.
    std::vector<ImSeen> seen;
    Os::CMainWindow window;
    window.setHandler([&](uint32_t msg, uintptr_t w, intptr_t) -> intptr_t {
      seen.push_back({msg, w});
      return 0;
    });
    ASSERT_TRUE(window.create("输入法")) << window.lastError();
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C") << "the process keeps its own locale";
    auto has = [&](uint32_t msg) {
      for (const ImSeen& s : seen)
        if (s.msg == msg) return true;
      return false;
    };
    // The condition is asked before each pump, so one already met costs no wait, and asked again
    // at the end, so one met by the last pump still counts.
    auto pumpUntil = [&](const std::function<bool()>& done, int ms) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      while (!done() && std::chrono::steady_clock::now() < end) window.pumpWait(20);
      return done();
    };
    window.move(0, 0);
    window.show(SW_SHOW);
    ASSERT_TRUE(pumpUntil([&] { return window.isVisible(); }, 3000));
    window.activate();
    ASSERT_TRUE(pumpUntil([&] { return has(WM_SETFOCUS); }, 3000)) << "the window never got the focus";

    auto key = [&](KeySym ks, bool press) {
      XTestFakeKeyEvent(peer, XKeysymToKeycode(peer, ks), press, CurrentTime);
      XFlush(peer);
      // The condition is never met, so this pumps for the full 30 ms and gives the window and the
      // server time to handle the key before the next one.
      pumpUntil([] { return false; }, 30);
    };
    auto tap = [&](KeySym ks) {
      key(ks, true);
      key(ks, false);
    };
    // The quick-phrase key (Super+`), the phrase's name, Space for its first candidate.
    key(XK_Super_L, true);
    tap(XK_grave);
    key(XK_Super_L, false);
    for (KeySym ks : {XK_v, XK_e, XK_l, XK_a}) tap(ks);
    tap(XK_space);
    ASSERT_TRUE(pumpUntil([&] { return has(WM_IME_COMPOSITION); }, 5000))
        << "no text came from the input method; the server's log: " << server.log();

    // A plain literal, unlike the u8 one in start(), so the comparison holds only when the
    // execution character set is GBK.
    const std::string gbk = "你好世界";
    EXPECT_EQ(Os::lastCompositionString(), gbk);
    for (const ImSeen& s : seen) {
      if (s.msg == WM_IME_COMPOSITION) {
        // The message carries the first character with its lead byte high: 你 is C4 E3 in GBK,
        // giving 0xC4E3. Without the unsigned char casts, such bytes could sign-extend.
        EXPECT_EQ(s.wParam, (static_cast<uintptr_t>(static_cast<unsigned char>(gbk[0])) << 8) |
                                static_cast<unsigned char>(gbk[1]));
      }
      // The server took the phrase's keys: none of them came as a character.
      if (s.msg == WM_CHAR) ADD_FAILURE() << "a character came past the input method: " << s.wParam;
    }
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    window.destroy();
  }
}

}  // namespace
