/*
 * Edits one volume record, m_sound, from two sides: the step buttons change it and move the
 * slider, while a dragged slider writes its value back through takeSlider. Both paths end in
 * report, which hands the listener a pointer to the whole record, not just the changed volume.
 * Closing sends only onClose, because the values have already gone out.
 */
#include "vela_forms/forms/lobby_room_stage/FormSetSound.h"

#include <algorithm>

namespace {

const float kStep = 0.1f;

}  // namespace

CGuiFormSetSound::CGuiFormSetSound() = default;
CGuiFormSetSound::~CGuiFormSetSound() = default;

void CGuiFormSetSound::setListener(void* listener) { m_listener = static_cast<IGuiSetSound::IListener*>(listener); }

void CGuiFormSetSound::onAttached() {
  Gui::Core::Form::onAttached();
  subscribeNamed(m_windowName + "/Slider1", CEGUI::Slider::EventValueChanged, &CGuiFormSetSound::onMusicChanged, this);
  subscribeNamed(m_windowName + "/Slider2", CEGUI::Slider::EventValueChanged, &CGuiFormSetSound::onMicChanged, this);
  subscribeNamed(m_windowName + "/Slider3", CEGUI::Slider::EventValueChanged, &CGuiFormSetSound::onMasterChanged, this);
}

void CGuiFormSetSound::report() {
  if (m_listener) m_listener->onVolumeChanged(&m_sound);
}

void CGuiFormSetSound::redraw() {
  if (CEGUI::Window* window = getCeguiWindow()) window->invalidate();
}

void CGuiFormSetSound::setSlider(int number, float value) {
  // CEGUI raises EventValueChanged when the new value differs from the slider's own, so takeSlider
  // can run inside this call and report.
  if (!isAttached()) return;
  if (auto* slider = dynamic_cast<CEGUI::Slider*>(
          findCeguiWindow(m_windowName + "/Slider" + CEGUI::PropertyHelper<int>::toString(number))))
    slider->setCurrentValue(value);
}

void CGuiFormSetSound::show(const Gui::_tGuiSoundInfo& sound) {
  // The record is replaced whole before the first slider moves; a report raised by that move then
  // carries the new values, not a mix of old and new.
  m_sound = sound;
  setSlider(1, m_sound.musicVolume);
  setSlider(2, m_sound.micVolume);
  setSlider(3, m_sound.masterVolume);
  redraw();
  CEGUI::Window* window = getCeguiWindow();
  if (!window) return;
  window->setAlwaysOnTop(true);
  window->moveToFront();
  window->show();
}

void CGuiFormSetSound::hide() {
  // The listener is told first, while the window is still up.
  if (m_listener) m_listener->onClose();
  Gui::Core::Window::hide();
}

bool CGuiFormSetSound::isVisible() {
  CEGUI::Window* window = getCeguiWindow();
  return window && window->isVisible();
}

void CGuiFormSetSound::reserved(int /*value*/) {}

void CGuiFormSetSound::onOK() {
  if (m_listener) m_listener->onClose();
  Gui::Core::Window::hide();
}

// One step down or up, clamped to 0..1.
void CGuiFormSetSound::onButton(int index) {
  // The order matches both the sliders, numbered from 1, and the button pairs, numbered from 0.
  float* values[] = {&m_sound.musicVolume, &m_sound.micVolume, &m_sound.masterVolume};
  if (index >= 0 && index < 6) {
    // Even buttons lower and odd ones raise: index 4 gives entry 2, the master volume, and moves
    // slider 3. A value of 0.95 raised by 0.1 stops at 1.0.
    float& value = *values[index / 2];
    value = index % 2 == 0 ? std::max(value - kStep, 0.0f) : std::min(value + kStep, 1.0f);
    const float now = value;
    if (index == 3) setProgress(1, now);
    setSlider(index / 2 + 1, now);
  }
  // Reached for an index outside 0..5 too: no volume changes, but the record is still reported.
  redraw();
  report();
}

bool CGuiFormSetSound::takeSlider(const CEGUI::EventArgs& args, float& value) {
  auto* slider = dynamic_cast<CEGUI::Slider*>(static_cast<const CEGUI::WindowEventArgs&>(args).window);
  // An event from a window that is no slider counts as handled and changes nothing.
  if (!slider) return true;
  value = slider->getCurrentValue();
  report();
  slider->invalidate();
  return true;
}

bool CGuiFormSetSound::onMusicChanged(const CEGUI::EventArgs& args) { return takeSlider(args, m_sound.musicVolume); }
bool CGuiFormSetSound::onMicChanged(const CEGUI::EventArgs& args) { return takeSlider(args, m_sound.micVolume); }
bool CGuiFormSetSound::onMasterChanged(const CEGUI::EventArgs& args) { return takeSlider(args, m_sound.masterVolume); }
