#pragma once
// The program's main window: an X11 window whose events come out as Windows messages
// (WinMessages.h). OGRE renders into it by its X window id; OIS reads from it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "oskit/OskitApi.h"
#include "oskit/WinMessages.h"

typedef struct _XDisplay Display;

namespace Os {

// Receives every message the pump makes; the result is the window procedure's result.
using WindowHandler = std::function<intptr_t(uint32_t msg, uintptr_t wParam, intptr_t lParam)>;

struct MainWindowOptions {
  int width = 1024;
  int height = 768;
  bool fullScreen = false;  // the screen's size, undecorated
  // Select button and motion events. Only one X client may select button presses on a
  // window, so leave this off when OIS reads the mouse from the same window.
  bool pointerInput = true;
};

class OSKIT_API CMainWindow {
 public:
  CMainWindow();
  ~CMainWindow();
  CMainWindow(const CMainWindow&) = delete;
  CMainWindow& operator=(const CMainWindow&) = delete;

  // Set before create to receive WM_CREATE; a result of -1 from it refuses the window.
  void setHandler(WindowHandler handler);

  // Opens the display named by DISPLAY and creates the window unmapped, titled with the
  // GBK title. False with lastError() set when there is no display or creation fails.
  bool create(const std::string& titleGbk, const MainWindowOptions& options = MainWindowOptions());
  // Sends WM_DESTROY, then destroys the window and closes the display. Safe to repeat.
  void destroy();
  bool isCreated() const;
  const std::string& lastError() const { return error_; }

  uintptr_t xid() const;
  Display* display() const;
  // The X connection's fd: readable when events may wait. -1 when not created.
  int connectionFd() const;

  // Handles every event waiting now (never blocks); returns how many X events were read.
  int pump();
  // Waits up to timeoutMs for events, then pumps. Returns the number of X events read.
  int pumpWait(int timeoutMs);

  // ShowWindow: SW_HIDE, SW_SHOW/SW_SHOWNORMAL/SW_RESTORE, SW_MINIMIZE/SW_SHOWMINIMIZED.
  void show(int command);
  bool isVisible() const;
  // Raises the window and gives it the keyboard focus.
  void activate();
  bool isActive() const;
  void move(int x, int y);
  void resize(int width, int height);
  void setMinSize(int width, int height);
  void setTitle(const std::string& titleGbk);
  // The client size and the window's place on the screen.
  bool clientSize(int& width, int& height) const;
  bool screenPosition(int& x, int& y) const;
  void showCursor(bool show);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

// A connection of its own to the display that DISPLAY names, for queries on windows of
// other connections (the engine's host window, OGRE's full-screen window). Calls on a
// link that is not open answer false.
class OSKIT_API CDisplayLink {
 public:
  CDisplayLink();
  ~CDisplayLink();
  CDisplayLink(const CDisplayLink&) = delete;
  CDisplayLink& operator=(const CDisplayLink&) = delete;

  bool isOpen() const { return m_display != nullptr; }
  // The default screen's size.
  bool screenSize(int& width, int& height) const;
  // A window's inner size and its border width.
  bool windowSize(uintptr_t window, int& width, int& height, int* border = nullptr) const;
  // The pointer relative to a window's inner area (may lie outside it).
  bool pointerPosition(uintptr_t window, int& x, int& y) const;

  // Makes Xlib safe for connections used from several threads; call before any other
  // X call of the process.
  static void initThreads();

 private:
  Display* m_display = nullptr;
};

// The text of the last composition result, as GBK (in place of ImmGetCompositionStringA
// with GCS_RESULTSTR).
OSKIT_API std::string lastCompositionString();

// GetKeyState for VK_SHIFT, VK_CONTROL, VK_MENU and their left/right forms, from the X
// modifier state of the last input event: the high bit (result < 0) while the key is down.
// VK_CAPITAL reports its toggle in the low bit. Other keys give 0.
OSKIT_API int16_t getKeyState(int vk);

// Keyboard translation used by the pump, exposed for tests: the virtual key of an X
// keysym (0 when none) and the Windows scan code and extended flag of an X keycode.
OSKIT_API uint32_t virtualKeyFromKeysym(unsigned long keysym);
OSKIT_API uint32_t scanCodeFromKeycode(unsigned keycode, bool& extended);

}  // namespace Os
