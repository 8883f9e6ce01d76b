#pragma once
// Dragging the caption-less main window: the window as a drag moves it, the running
// program's main window, and the drag record of a window part that drags it (the song
// window, the system menu bar, the song selection). Screen coordinates; main thread.
#include <memory>

namespace Os {
class CDisplayLink;
}

class IDragWindow {
 public:
  struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  virtual ~IDragWindow() = default;
  virtual bool isFullScreen() = 0;
  virtual bool cursorPosition(int& x, int& y) = 0;
  virtual bool windowRect(Rect& rect) = 0;
  // Moves the window to the rectangle's top-left corner; its size stays.
  virtual void moveWindow(const Rect& rect) = 0;
  // Iconifies the window.
  virtual void minimizeWindow() = 0;
};

// The main window of the program registered as the stores' host; without a host it
// counts as full screen and nothing moves.
class CFrameDragWindow : public IDragWindow {
 public:
  CFrameDragWindow();
  ~CFrameDragWindow() override;
  CFrameDragWindow(const CFrameDragWindow&) = delete;
  CFrameDragWindow& operator=(const CFrameDragWindow&) = delete;

  bool isFullScreen() override;
  bool cursorPosition(int& x, int& y) override;
  bool windowRect(Rect& rect) override;
  void moveWindow(const Rect& rect) override;
  void minimizeWindow() override;

 private:
  std::unique_ptr<Os::CDisplayLink> m_link;
};

// Where a drag started: the cursor and the window's rectangle at that moment.
class CWindowDrag {
 public:
  // Nothing in full screen or when the window cannot be read; else the drag begins.
  void start(IDragWindow& window);
  void end() { m_dragging = false; }
  bool dragging() const { return m_dragging; }
  // While dragging: moves the window by the cursor's travel since the start.
  void step(IDragWindow& window);

 private:
  int m_cursorX = 0;
  int m_cursorY = 0;
  IDragWindow::Rect m_rect;
  bool m_dragging = false;
};
