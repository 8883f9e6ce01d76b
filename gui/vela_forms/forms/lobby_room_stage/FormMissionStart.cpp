/*
 * Ties a mission start panel to its client: calls from the client change the tip, bar and modal
 * state, while button presses go back through the listener. Presses are dropped as long as no
 * listener is set.
 */
#include "vela_forms/forms/lobby_room_stage/FormMissionStart.h"

#include "stagecore/CUtility.h"
#include "vela_forms/core/PlainText.h"

CGuiFormMissionStart::CGuiFormMissionStart() { setDraggable(true); }

CGuiFormMissionStart::~CGuiFormMissionStart() = default;

void CGuiFormMissionStart::setListener(void* listener) {
  m_listener = static_cast<IGuiMissionStart::IListener*>(listener);
}

void CGuiFormMissionStart::show() { showModal(); }

void CGuiFormMissionStart::hide() {
  Gui::Core::Window::hide();
  endModal();
}

void CGuiFormMissionStart::setTip(const std::string& tip) { setText(2, Ci::CUtility::mbc2CeguiString(tip)); }

// The base call is qualified because this two-argument method hides it. Only the caption needs the
// attached check here, as its window is looked up by full name.
void CGuiFormMissionStart::setProgress(float progress, const std::string& caption) {
  Gui::Core::Window::setProgress(0, progress);
  if (!isAttached()) return;
  Gui::Core::showAsText(findCeguiWindow(m_windowName + "/Progress1/Text4"), Ci::CUtility::mbc2CeguiString(caption));
}

void CGuiFormMissionStart::onZOrderRefreshed() {
  if (CEGUI::Window* window = getCeguiWindow()) {
    window->setAlwaysOnTop(true);
    window->moveToFront();
  }
}

// Neither closes the panel: the client does.
void CGuiFormMissionStart::onButton(int index) {
  if (!m_listener) return;
  if (index == 0)
    m_listener->onStart();
  else if (index == 1)
    m_listener->onCancel();
}
