#pragma once
// The audio page of the setup window ("AudioSetupCtrl"): the two device lists, six level
// sliders with their step buttons, five option boxes and the microphone test. Every
// change is reported at once, also when a setter moves a slider or a box.
#include <string>
#include <vector>

#include "gui/IGuiShellWindows.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/shell/SetupOwner.h"

class VELA_FORMS_API CGuiCtrlSetupAudio : public Gui::Core::Form {
 public:
  explicit CGuiCtrlSetupAudio(ISetupOwner* owner);
  ~CGuiCtrlSetupAudio() override;

  void onAttached() override;
  void onDetached() override;
  void onButton(int index) override;
  void onCheck(int index, bool selected) override;
  // Shows and remembers the chosen devices.
  virtual void setDevices(const std::string& input, const std::string& output);

  void setAudioSet(const Gui::_tGuiAudioSet& audio);
  void getAudioSet(Gui::_tGuiAudioSet* audio);
  void setDeviceLists(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);
  void setReverbMix(float mix);
  void setReverbTime(float time);
  void setTestLevel(int percent);
  void setMicEffect(bool enabled);
  void setAutoTone(bool enabled);
  void setSoftwareMix(bool enabled);
  void enableSoftwareMixCheck(bool enabled);
  void enableTestButton(bool enabled);
  void enableDevices(bool enabled);
  void startTest();
  void stopTest();

  bool isTestRunning() const { return m_testing; }
  const std::string& inputDevice() const { return m_input; }
  const std::string& outputDevice() const { return m_output; }
  float rememberedReverbMix() const { return m_reverbMix; }
  float rememberedReverbTime() const { return m_reverbTime; }

 private:
  bool evInputChosen(const CEGUI::EventArgs& args);
  bool evOutputChosen(const CEGUI::EventArgs& args);
  bool evMicEffectChanged(const CEGUI::EventArgs& args);
  bool evSoftwareMixChanged(const CEGUI::EventArgs& args);
  bool evSliderChanged(const CEGUI::EventArgs& args);
  IGuiSetup::IListener* listener() const;
  CEGUI::ToggleButton* box(int n) const;
  CEGUI::Combobox* list(int n) const;
  CEGUI::Window* button(int n) const;
  bool boxSelected(int n) const;
  void setBox(int n, bool selected);
  void setSlider(int n, float value);
  float sliderValue(int n, float missing) const;
  void fillList(CEGUI::Combobox* combo, const std::vector<std::string>& names, std::string& remembered);
  void deviceListError();

  ISetupOwner* m_owner;
  float m_reverbMix = 0;
  float m_reverbTime = 0;
  CEGUI::Slider* m_sliders[6] = {};
  CEGUI::ProgressBar* m_level = nullptr;
  bool m_testing = false;
  std::string m_input;
  std::string m_output;
};
