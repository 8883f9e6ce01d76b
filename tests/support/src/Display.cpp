/*
 * Points the tests at an X display, keeps test processes from sharing it at the same time through
 * a lock file, and opens a host window on it. useTestDisplay may rewrite DISPLAY and DisplayLock
 * builds its file name from that variable, so the display must be chosen before the lock is taken.
 */
#include "support/Display.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

bool useTestDisplay() {
  const char* test = std::getenv("VELA_TEST_DISPLAY");
  if (test && *test) setenv("DISPLAY", test, 1);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  // Made on the first call that finds a display and never deleted; later calls ask this same
  // object, even if DISPLAY has changed since.
  static Os::Testing::CTestDisplay* keeper = new Os::Testing::CTestDisplay;
  return keeper->isOpen();
}

DisplayLock::DisplayLock() {
  const char* display = std::getenv("DISPLAY");
  std::string name = "/tmp/vela-display-";
  // ":0.1" becomes "_0_1", so the name holds no character that is special in a path.
  for (const char* c = display ? display : ""; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  m_fd = ::open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

DisplayLock::~DisplayLock() {
  // Closing the only descriptor also releases the flock, and the file itself stays for the next
  // process.
  if (m_fd >= 0) ::close(m_fd);
}

HostWindow::HostWindow(int x, int y, int width, int height) : m_x(x), m_y(y) {
  if (!m_display.isOpen()) {
    std::fprintf(stderr, "HostWindow: no display\n");
    return;
  }
  m_window = m_display.createWindow(x, y, width, height);
}

HostWindow::~HostWindow() { m_display.destroyWindow(m_window); }

}  // namespace testsupport
