// The two window parts that drag the caption-less main window.
#include "lumora/features/GuiAdapters.h"
#include "lumora/frame/ChannelLog.h"

using GuiAdapters::forward;

// The drag is ended before the event is forwarded, so the handler already finds it closed; the
// handler's result is returned to the window.
int CGuiSystemMenu::onClickedBtnExit() {
  m_drag.end();
  return forward<int, GameEvents::eventGuiSystemMenuOnClickBtnExit>();
}

int CGuiSystemMenu::onDragStart() {
  // Without a window no drag begins, yet the click still counts as handled and gives 0.
  if (m_window) m_drag.start(*m_window);
  return 0;
}

int CGuiSystemMenu::onDragEnd() {
  m_drag.end();
  return 0;
}

int CGuiSystemMenu::onClickedBtnMinimize() {
  // Ending comes first, so the window is not minimized in the middle of a drag.
  m_drag.end();
  if (m_window) m_window->minimizeWindow();
  return 0;
}

void CGuiSystemMenu::updateDrag(float) {
  if (m_window) m_drag.step(*m_window);
}

void CGuiSongSelect::onDragStart() {
  if (!m_window) return;
  m_drag.start(*m_window);
  if (m_drag.dragging()) Frame::gameLog().error("Error:begin drag.");
}

void CGuiSongSelect::onDragEnd() { m_drag.end(); }

void CGuiSongSelect::updateDrag(float) {
  if (m_window) m_drag.step(*m_window);
}
