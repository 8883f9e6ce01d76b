/*
 * Moves the host's window along with the pointer. CWindowDrag::start records the cursor and the
 * window rectangle, and each step shifts that rectangle by the cursor's travel since then;
 * CFrameDragWindow gets the positions from the store host.
 */
#include "lumora/stores/DragWindow.h"

#include "lumora/stores/IStoreHost.h"
#include "oskit/MainWindow.h"

CFrameDragWindow::CFrameDragWindow() = default;
CFrameDragWindow::~CFrameDragWindow() = default;

bool CFrameDragWindow::isFullScreen() {
  IStoreHost* host = StoreHost::get();
  // No host counts as full screen, so start begins no drag.
  return !host || host->isFullScreen();
}

bool CFrameDragWindow::cursorPosition(int& x, int& y) {
  IStoreHost* host = StoreHost::get();
  if (!host || host->windowId() == 0) return false;
  if (!m_link) m_link.reset(new Os::CDisplayLink);
  int wx = 0, wy = 0, px = 0, py = 0;
  if (!host->windowPosition(wx, wy) || !m_link->pointerPosition(host->windowId(), px, py)) return false;
  // The pointer is measured within the window; adding the window's position keeps the window's own
  // movement out of the travel.
  x = wx + px;
  y = wy + py;
  return true;
}

bool CFrameDragWindow::windowRect(Rect& rect) {
  IStoreHost* host = StoreHost::get();
  int x = 0, y = 0, w = 0, h = 0;
  if (!host || !host->windowPosition(x, y) || !host->windowSize(w, h)) return false;
  rect.left = x;
  rect.top = y;
  rect.right = x + w;
  rect.bottom = y + h;
  return true;
}

void CFrameDragWindow::moveWindow(const Rect& rect) {
  if (IStoreHost* host = StoreHost::get()) host->moveWindow(rect.left, rect.top);
}

void CFrameDragWindow::minimizeWindow() {
  if (IStoreHost* host = StoreHost::get()) host->minimizeWindow();
}

void CWindowDrag::start(IDragWindow& window) {
  if (window.isFullScreen()) return;
  if (!window.cursorPosition(m_cursorX, m_cursorY) || !window.windowRect(m_rect)) return;
  m_dragging = true;
}

void CWindowDrag::step(IDragWindow& window) {
  if (!m_dragging) return;
  int x = 0, y = 0;
  if (!window.cursorPosition(x, y)) return;
  // Measured from the start, not the last step, so a skipped step loses nothing: cursor 100 to 130
  // moves left 40 to 70.
  const int dx = x - m_cursorX, dy = y - m_cursorY;
  IDragWindow::Rect moved = m_rect;
  moved.left += dx;
  moved.right += dx;
  moved.top += dy;
  moved.bottom += dy;
  window.moveWindow(moved);
}
