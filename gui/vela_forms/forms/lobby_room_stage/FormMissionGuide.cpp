/*
 * Shows a modal guide panel for one mission step and reports its confirmation. show() keeps the
 * step and code, and onButton() gives the same pair back to the listener. The texts are set
 * separately from showing.
 */
#include "vela_forms/forms/lobby_room_stage/FormMissionGuide.h"

#include "stagecore/CUtility.h"

CGuiFormMissionGuide::CGuiFormMissionGuide() { setDraggable(true); }

CGuiFormMissionGuide::~CGuiFormMissionGuide() = default;

void CGuiFormMissionGuide::setListener(void* listener) {
  m_listener = static_cast<IGuiMissionGuide::IListener*>(listener);
}

void CGuiFormMissionGuide::show(int step, int code) {
  m_step = step;
  m_code = code;
  showModal();
}

void CGuiFormMissionGuide::hide() {
  // Hiding alone would leave the modal state on, so both calls are needed.
  Gui::Core::Window::hide();
  endModal();
}

void CGuiFormMissionGuide::setTexts(const std::string& title, const std::string& body) {
  setText(0, Ci::CUtility::mbc2CeguiString(title));
  setText(1, Ci::CUtility::mbc2CeguiString(body));
}

// Labels 0 and 1 hold the title and body, label 2 the tip, so each can change without the other.
void CGuiFormMissionGuide::setTip(const std::string& tip) { setText(2, Ci::CUtility::mbc2CeguiString(tip)); }

void CGuiFormMissionGuide::onZOrderRefreshed() {
  if (CEGUI::Window* window = getCeguiWindow()) {
    // Raised again after each refresh of the order; the always-on-top flag puts it in the group in
    // front of ordinary windows, and the move puts it first there.
    window->setAlwaysOnTop(true);
    window->moveToFront();
  }
}

// The client hides or refills the panel.
void CGuiFormMissionGuide::onButton(int index) {
  // Only the first button counts. The panel stays open here.
  if (index == 0 && m_listener) m_listener->onConfirm(m_step, m_code);
}
