/*
 * Keeps one sound flag and mirrors it inverted in a check box, where a tick means off. onOK() is
 * the only path from the box back to the flag and the listener.
 */
#include "vela_forms/forms/social_shop/FormSpeakerSet.h"

CGuiFormSpeakerSet::CGuiFormSpeakerSet() = default;
CGuiFormSpeakerSet::~CGuiFormSpeakerSet() = default;

void CGuiFormSpeakerSet::setListener(void* listener) { m_listener = static_cast<IGuiSpeakerSet::IListener*>(listener); }

CEGUI::ToggleButton* CGuiFormSpeakerSet::soundOff() const {
  return dynamic_cast<CEGUI::ToggleButton*>(findCeguiWindow(m_windowName + "/Check1"));
}

void CGuiFormSpeakerSet::onAttached() {
  Gui::Core::Form::onAttached();
  if (CEGUI::Window* window = getCeguiWindow()) window->hide();
}

void CGuiFormSpeakerSet::show() {
  // Overwrites a tick left behind when the window was closed without OK.
  if (CEGUI::ToggleButton* box = soundOff()) box->setSelected(!m_soundOn);
  showModal();
}

void CGuiFormSpeakerSet::hide() {
  endModal();
  Gui::Core::Window::hide();
}

// Updates flag and box without calling the listener, so a value set from outside is not reported
// back.
void CGuiFormSpeakerSet::setSoundOn(bool on) {
  m_soundOn = on;
  if (CEGUI::ToggleButton* box = soundOff()) box->setSelected(!on);
}

void CGuiFormSpeakerSet::onOK() {
  if (CEGUI::ToggleButton* box = soundOff()) {
    m_soundOn = !box->isSelected();
    if (m_listener) m_listener->onSoundChanged(m_soundOn);
  }
  hide();
}

void CGuiFormSpeakerSet::onMouseButtonDown(CEGUI::MouseButton /*button*/) { hide(); }
