#include "support/Display.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <X11/Xlib.h>

namespace testsupport {

bool useTestDisplay() {
  const char* test = std::getenv("VELA_TEST_DISPLAY");
  if (test && *test) setenv("DISPLAY", test, 1);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  static Display* keeper = openDisplay();
  return keeper != nullptr;
}

DisplayLock::DisplayLock() {
  const char* display = std::getenv("DISPLAY");
  std::string name = "/tmp/vela-display-";
  for (const char* c = display ? display : ""; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  m_fd = ::open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

DisplayLock::~DisplayLock() {
  if (m_fd >= 0) ::close(m_fd);
}

Display* openDisplay() {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (Display* d = XOpenDisplay(nullptr)) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(20 * (attempt + 1)));
  }
  return nullptr;
}

HostWindow::HostWindow(int x, int y, int width, int height) : m_x(x), m_y(y) {
  m_display = openDisplay();
  if (!m_display) {
    std::fprintf(stderr, "HostWindow: no display\n");
    return;
  }
  const int screen = DefaultScreen(m_display);
  Window window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), x, y, width, height, 0,
                                      BlackPixel(m_display, screen), BlackPixel(m_display, screen));
  XSelectInput(m_display, window, StructureNotifyMask);
  XMapWindow(m_display, window);
  for (XEvent event;;) {
    XNextEvent(m_display, &event);
    if (event.type == MapNotify && event.xmap.window == window) break;
  }
  XMoveWindow(m_display, window, x, y);
  XSync(m_display, False);
  m_window = window;
}

HostWindow::~HostWindow() {
  if (m_display) {
    if (m_window) XDestroyWindow(m_display, static_cast<Window>(m_window));
    XCloseDisplay(m_display);
  }
}

}  // namespace testsupport
