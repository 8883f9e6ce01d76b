/*
 * Drives the audio page: finds its controls by name, turns clicks and slider moves into listener
 * calls, and converts between _tGuiAudioSet and control positions. onAttached caches the sliders
 * and the level bar and subscribes the events, and onDetached drops those pointers; boxes, combo
 * boxes and buttons are looked up at each use. A control that is missing or of another type comes
 * back as null and is skipped. Device names and reverb values are kept in members, so they outlast
 * the controls.
 */
#include "vela_forms/shell/CtrlSetupAudio.h"

#include <algorithm>

#include "stagecore/CUtility.h"
#include "vela_forms/core/Log.h"
#include "vela_forms/core/PlainText.h"
#include "vela_forms/shell/SetupLists.h"

namespace {

const float kStep = 0.1f;
// The fourth slider covers mix factors from 0.3 to 0.7: at 0.5 it gives 0.5 * 0.4 + 0.3 = 0.5.
// setAudioSet applies the inverse.
const float kMixLow = 0.3f, kMixSpan = 0.4f;
const char* const kStartTest = "开始测试";
const char* const kStopTest = "结束测试";

}  // namespace

CGuiCtrlSetupAudio::CGuiCtrlSetupAudio(ISetupOwner* owner) : m_owner(owner) {}
CGuiCtrlSetupAudio::~CGuiCtrlSetupAudio() = default;

IGuiSetup::IListener* CGuiCtrlSetupAudio::listener() const { return m_owner ? m_owner->listener() : nullptr; }

CEGUI::ToggleButton* CGuiCtrlSetupAudio::box(int n) const {
  return dynamic_cast<CEGUI::ToggleButton*>(
      findCeguiWindow(m_windowName + "/Check" + CEGUI::PropertyHelper<int>::toString(n)));
}

CEGUI::Combobox* CGuiCtrlSetupAudio::list(int n) const {
  return dynamic_cast<CEGUI::Combobox*>(
      findCeguiWindow(m_windowName + "/Combobox" + CEGUI::PropertyHelper<int>::toString(n)));
}

CEGUI::Window* CGuiCtrlSetupAudio::button(int n) const {
  return findCeguiWindow(m_windowName + "/Button" + CEGUI::PropertyHelper<int>::toString(n));
}

bool CGuiCtrlSetupAudio::boxSelected(int n) const {
  CEGUI::ToggleButton* b = box(n);
  return b && b->isSelected();
}

void CGuiCtrlSetupAudio::setBox(int n, bool selected) {
  if (CEGUI::ToggleButton* b = box(n)) b->setSelected(selected);
}

// n counts from 1 to 6 as in the window names and is not checked, so callers must keep to that
// range. A changed value fires evSliderChanged.
void CGuiCtrlSetupAudio::setSlider(int n, float value) {
  if (CEGUI::Slider* slider = m_sliders[n - 1]) slider->setCurrentValue(value);
}

float CGuiCtrlSetupAudio::sliderValue(int n, float missing) const {
  CEGUI::Slider* slider = m_sliders[n - 1];
  return slider ? slider->getCurrentValue() : missing;
}

void CGuiCtrlSetupAudio::onAttached() {
  Gui::Core::Form::onAttached();
  for (int n = 1; n <= 6; ++n)
    m_sliders[n - 1] = dynamic_cast<CEGUI::Slider*>(
        findCeguiWindow(m_windowName + "/Slider" + CEGUI::PropertyHelper<int>::toString(n)));
  m_level = dynamic_cast<CEGUI::ProgressBar*>(findCeguiWindow(m_windowName + "/Progress1"));
  subscribeNamed(m_windowName + "/Combobox1", CEGUI::Combobox::EventListSelectionAccepted,
                 &CGuiCtrlSetupAudio::evInputChosen, this);
  subscribeNamed(m_windowName + "/Combobox2", CEGUI::Combobox::EventListSelectionAccepted,
                 &CGuiCtrlSetupAudio::evOutputChosen, this);
  subscribeNamed(m_windowName + "/Check3", CEGUI::ToggleButton::EventSelectStateChanged,
                 &CGuiCtrlSetupAudio::evMicEffectChanged, this);
  subscribeNamed(m_windowName + "/Check5", CEGUI::ToggleButton::EventSelectStateChanged,
                 &CGuiCtrlSetupAudio::evSoftwareMixChanged, this);
  for (int n = 1; n <= 6; ++n)
    subscribeNamed(m_windowName + "/Slider" + CEGUI::PropertyHelper<int>::toString(n), CEGUI::Slider::EventValueChanged,
                   &CGuiCtrlSetupAudio::evSliderChanged, this);
}

void CGuiCtrlSetupAudio::onDetached() {
  Gui::Core::Form::onDetached();
  // With null entries the setters and getters called after detaching skip the sliders instead of
  // using stale pointers.
  std::fill(std::begin(m_sliders), std::end(m_sliders), nullptr);
  m_level = nullptr;
}

// Indexes 0 to 11 are pairs of step buttons, even for minus and odd for plus: index 7 gives n = 7
// / 2 + 1 = 4 and plus, so it raises slider 4. Index 12, the window "/Button13", toggles the
// microphone test.
void CGuiCtrlSetupAudio::onButton(int index) {
  if (index == 12) {
    if (m_testing)
      stopTest();
    else
      startTest();
    return;
  }
  if (index < 0 || index > 11) return;
  const int n = index / 2 + 1;
  const bool plus = index % 2 == 1;
  CEGUI::Slider* slider = m_sliders[n - 1];
  if (!slider) return;
  if (n <= 4) {
    const float value = slider->getCurrentValue();
    // A step down from below 0.1 ends at 0. The step up has no limit here, since CEGUI's slider
    // holds the value to its own maximum.
    slider->setCurrentValue(plus ? value + kStep : (value >= kStep ? value - kStep : 0.0f));
    return;
  }
  // Sliders 5 and 6 belong to the microphone effect, so their buttons do nothing while box 3 is
  // clear.
  if (!boxSelected(3)) return;
  float& remembered = n == 5 ? m_reverbMix : m_reverbTime;
  remembered = slider->getCurrentValue();
  slider->setCurrentValue(std::min(1.0f, std::max(0.0f, remembered + (plus ? kStep : -kStep))));
}

void CGuiCtrlSetupAudio::onCheck(int index, bool selected) {
  if (index != 0) return;
  if (IGuiSetup::IListener* l = listener()) l->onEnableMicMonitor(selected);
}

// Box 3 gates the two reverb sliders and their four step buttons, "/Button9" to "/Button12", which
// arrive in onButton as indexes 8 to 11.
bool CGuiCtrlSetupAudio::evMicEffectChanged(const CEGUI::EventArgs&) {
  const bool on = boxSelected(3);
  for (int n : {5, 6})
    if (CEGUI::Slider* slider = m_sliders[n - 1]) slider->setEnabled(on);
  for (int n = 9; n <= 12; ++n)
    if (CEGUI::Window* b = button(n)) b->setEnabled(on);
  if (IGuiSetup::IListener* l = listener()) l->onEnableMicEffect(on);
  return false;
}

// The microphone effect depends on software mixing: switching mixing off also clears and locks box
// 3.
bool CGuiCtrlSetupAudio::evSoftwareMixChanged(const CEGUI::EventArgs&) {
  const bool on = boxSelected(5);
  if (IGuiSetup::IListener* l = listener()) l->onEnableSoftwareMix(on);
  if (CEGUI::ToggleButton* effect = box(3)) {
    effect->setEnabled(on);
    if (!on) {
      effect->setSelected(false);
      // Clearing a ticked box already reports through evMicEffectChanged; this call also covers a
      // box that was clear before, so the listener may hear false twice.
      if (IGuiSetup::IListener* l = listener()) l->onEnableMicEffect(false);
    }
  }
  return false;
}

// Any slider move sends a snapshot of all six levels, with 0 for a missing slider and the low end
// for the mix factor. The struct lives on the stack, so its pointer holds only during the call.
bool CGuiCtrlSetupAudio::evSliderChanged(const CEGUI::EventArgs& args) {
  Gui::_tGuiSoundInfo levels;
  levels.musicVolume = sliderValue(1, 0);
  levels.micVolume = sliderValue(2, 0);
  levels.masterVolume = sliderValue(3, 0);
  levels.micMixFactor = m_sliders[3] ? m_sliders[3]->getCurrentValue() * kMixSpan + kMixLow : kMixLow;
  levels.reverbMix = sliderValue(5, 0);
  levels.reverbTime = sliderValue(6, 0);
  if (IGuiSetup::IListener* l = listener()) l->onLevelsChanged(&levels);
  static_cast<const CEGUI::WindowEventArgs&>(args).window->invalidate();
  return true;
}

// The button's caption follows m_testing: it offers to stop while a test runs. onButton picks
// start or stop by that flag.
void CGuiCtrlSetupAudio::startTest() {
  if (IGuiSetup::IListener* l = listener()) l->onMicTestStart();
  m_testing = true;
  if (CEGUI::Window* b = button(13)) b->setText(Ci::CUtility::mbc2CeguiString(kStopTest));
}

void CGuiCtrlSetupAudio::stopTest() {
  if (IGuiSetup::IListener* l = listener()) l->onMicTestStop();
  m_testing = false;
  if (CEGUI::Window* b = button(13)) b->setText(Ci::CUtility::mbc2CeguiString(kStartTest));
}

void CGuiCtrlSetupAudio::deviceListError() {
  Gui::Core::guiLog(1, "get audio input/output device combobox list error.");
}

// Fills the list and selects the remembered device; `remembered` is m_input or m_output itself, so
// a fallback choice is stored at once. If a name occurs twice, the last match stays selected.
void CGuiCtrlSetupAudio::fillList(CEGUI::Combobox* combo, const std::vector<std::string>& names,
                                  std::string& remembered) {
  if (!combo) return;
  bool selected = false;
  for (size_t i = 0; i < names.size(); ++i) {
    Gui::addListItem(combo, names[i], static_cast<unsigned>(i));
    if (names[i] == remembered) {
      Gui::selectListItem(combo, i);
      selected = true;
    }
  }
  // A remembered device that is gone gives way to the first entry. An empty list leaves the
  // remembered name as it was.
  if (!selected && !names.empty()) {
    Gui::selectListItem(combo, 0);
    remembered = names.front();
  }
}

void CGuiCtrlSetupAudio::setDeviceLists(const std::vector<std::string>& inputs,
                                        const std::vector<std::string>& outputs) {
  CEGUI::Combobox* in = list(1);
  CEGUI::Combobox* out = list(2);
  if (!in && !out) {
    deviceListError();
    return;
  }
  // Emptied before filling, or a second call would append the devices again.
  if (in) in->resetList();
  if (out) out->resetList();
  fillList(in, inputs, m_input);
  fillList(out, outputs, m_output);
}

void CGuiCtrlSetupAudio::setDevices(const std::string& input, const std::string& output) {
  CEGUI::Combobox* in = list(1);
  CEGUI::Combobox* out = list(2);
  // All or nothing: one missing list or one empty name leaves both lists and both remembered names
  // unchanged.
  if (!in || !out || input.empty() || output.empty()) {
    deviceListError();
    return;
  }
  Gui::Core::showAsText(in, Ci::CUtility::mbc2CeguiString(input));
  Gui::Core::showAsText(out, Ci::CUtility::mbc2CeguiString(output));
  m_input = input;
  m_output = output;
}

bool CGuiCtrlSetupAudio::evInputChosen(const CEGUI::EventArgs&) {
  // The name is read back from the text shown, and the listener gets both devices even though one
  // changed.
  if (CEGUI::Combobox* in = list(1)) m_input = Ci::CUtility::CeguiString2mbc(in->getText());
  if (IGuiSetup::IListener* l = listener()) l->onSelectAudioDevice(m_input, m_output);
  return false;
}

bool CGuiCtrlSetupAudio::evOutputChosen(const CEGUI::EventArgs&) {
  if (CEGUI::Combobox* out = list(2)) m_output = Ci::CUtility::CeguiString2mbc(out->getText());
  if (IGuiSetup::IListener* l = listener()) l->onSelectAudioDevice(m_input, m_output);
  return false;
}

void CGuiCtrlSetupAudio::setReverbMix(float mix) {
  m_reverbMix = mix;
  setSlider(5, mix);
}

void CGuiCtrlSetupAudio::setReverbTime(float time) {
  m_reverbTime = time;
  setSlider(6, time);
}

void CGuiCtrlSetupAudio::setTestLevel(int percent) {
  // Scales percent to the bar's range of 0 to 1, so 45 becomes 0.45.
  if (m_level) m_level->setProgress(percent / 100.0f);
}

// Switching on puts the remembered reverb values back on sliders 5 and 6; switching off leaves the
// sliders where they are.
void CGuiCtrlSetupAudio::setMicEffect(bool enabled) {
  setBox(3, enabled);
  if (!enabled) return;
  setSlider(5, m_reverbMix);
  setSlider(6, m_reverbTime);
}

void CGuiCtrlSetupAudio::setAutoTone(bool enabled) { setBox(4, enabled); }

void CGuiCtrlSetupAudio::setSoftwareMix(bool enabled) {
  setBox(5, enabled);
  // Repeats what evSoftwareMixChanged does, because setBox fires no event when box 5 already has
  // the wanted state.
  if (CEGUI::ToggleButton* effect = box(3)) {
    effect->setEnabled(enabled);
    if (!enabled) effect->setSelected(false);
  }
}

void CGuiCtrlSetupAudio::enableSoftwareMixCheck(bool enabled) {
  if (CEGUI::ToggleButton* b = box(5)) b->setEnabled(enabled);
}

void CGuiCtrlSetupAudio::enableTestButton(bool enabled) {
  if (CEGUI::Window* b = button(13)) b->setEnabled(enabled);
}

void CGuiCtrlSetupAudio::enableDevices(bool enabled) {
  CEGUI::Combobox* in = list(1);
  CEGUI::Combobox* out = list(2);
  if (!in && !out) {
    deviceListError();
    return;
  }
  if (in) in->setEnabled(enabled);
  if (out) out->setEnabled(enabled);
}

// Each slider that moves reports at once, so the listener can see snapshots in which later sliders
// still hold their old values.
void CGuiCtrlSetupAudio::setAudioSet(const Gui::_tGuiAudioSet& audio) {
  setBox(1, audio.soundMixing);
  setSlider(3, audio.allVolume);
  setSlider(2, audio.micVolume);
  setSlider(1, audio.musicalVolume);
  // Clamped first so that the slider gets 0 to 1: a factor of 0.9 becomes 0.7 and then (0.7 - 0.3)
  // / 0.4 = 1.
  const float mix = std::min(kMixLow + kMixSpan, std::max(kMixLow, audio.micMixFactor));
  setSlider(4, (mix - kMixLow) / kMixSpan);
  // Stored before setMicEffect below, which puts the remembered values on the sliders again.
  m_reverbMix = audio.micEffectReverbMix;
  setSlider(5, m_reverbMix);
  m_reverbTime = audio.micEffectReverbTime;
  setSlider(6, m_reverbTime);
  setMicEffect(audio.enableMicEffect);
  setBox(2, audio.enhance);
  setBox(4, audio.enableAutoTone);
  // Comes after setMicEffect so that disabled mixing has the last word and clears the effect box.
  setSoftwareMix(audio.enableSoftwareMix);
}

void CGuiCtrlSetupAudio::getAudioSet(Gui::_tGuiAudioSet* audio) {
  if (!audio) return;
  audio->soundMixing = boxSelected(1);
  // The page has no control for this field or the next, so both are written as false.
  audio->onlyMicSound = false;
  audio->micMute = false;
  audio->enhance = boxSelected(2);
  audio->enableMicEffect = boxSelected(3);
  audio->enableAutoTone = boxSelected(4);
  audio->enableSoftwareMix = boxSelected(5);
  audio->allVolume = sliderValue(3, 0);
  audio->micVolume = sliderValue(2, 0);
  audio->musicalVolume = sliderValue(1, 0);
  audio->micMixFactor = m_sliders[3] ? m_sliders[3]->getCurrentValue() * kMixSpan + kMixLow : kMixLow;
  // Reading also refreshes the remembered value; without a slider the remembered one is returned.
  if (m_sliders[4]) m_reverbMix = m_sliders[4]->getCurrentValue();
  audio->micEffectReverbMix = m_reverbMix;
  if (m_sliders[5]) m_reverbTime = m_sliders[5]->getCurrentValue();
  audio->micEffectReverbTime = m_reverbTime;
  audio->inputDevice = m_input;
  audio->outputDevice = m_output;
}
