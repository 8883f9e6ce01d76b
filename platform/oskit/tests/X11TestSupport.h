#pragma once
// Helpers shared by the tests that run on a display.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <X11/Xlib.h>

namespace x11test {

// Points DISPLAY at the test display; false when there is none.
inline bool useTestDisplay() {
  const char* test = std::getenv("VELA_TEST_DISPLAY");
  if (test && *test) {
    setenv("DISPLAY", test, 1);
    return true;
  }
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// Tests on one display take turns: focus, pointer and the clipboard are shared.
// Returns the descriptor holding the lock (close it to release), or -1.
inline int lockDisplay() {
  std::string display = std::getenv("DISPLAY");
  for (char& c : display)
    if (c == ':' || c == '/') c = '_';
  const std::string name = "/tmp/oskit-x11-tests" + display + ".lock";
  const int fd = ::open(name.c_str(), O_CREAT | O_RDWR, 0666);
  if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A busy server may turn away a connection; try a few times.
inline Display* openDisplay() {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (Display* d = XOpenDisplay(nullptr)) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(20 * (attempt + 1)));
  }
  return nullptr;
}

}  // namespace x11test
