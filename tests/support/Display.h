#pragma once
// The X display of the tests that render or inject input. CTest runs them one at a
// time (resource lock "display"); DisplayLock also keeps apart test runs of other
// processes on the same display.
#include "oskit/testing/TestDisplay.h"

namespace testsupport {

// Makes VELA_TEST_DISPLAY the DISPLAY of this process. False when neither is set or
// the display cannot be opened. Holds one connection for the whole process: an X
// server without clients resets and refuses the next connections meanwhile.
bool useTestDisplay();

// An exclusive lock on the current display for as long as the object lives.
class DisplayLock {
 public:
  DisplayLock();
  ~DisplayLock();
  DisplayLock(const DisplayLock&) = delete;
  DisplayLock& operator=(const DisplayLock&) = delete;
  bool held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// A plain mapped window on a connection of its own.
class HostWindow {
 public:
  HostWindow(int x, int y, int width, int height);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  bool ok() const { return m_window != 0; }
  unsigned long id() const { return m_window; }
  Os::Testing::CTestDisplay& display() { return m_display; }
  int x() const { return m_x; }
  int y() const { return m_y; }

 private:
  Os::Testing::CTestDisplay m_display;
  unsigned long m_window = 0;
  int m_x, m_y;
};

}  // namespace testsupport
