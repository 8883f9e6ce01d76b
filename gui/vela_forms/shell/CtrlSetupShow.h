#pragma once
// The display page of the setup window ("ShowSetupCtrl"): a graphics preset and the chain
// of four stage options (avatars, stage, particle effects, gift effects).
#include <cstdint>

#include "gui/IGuiShellWindows.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/shell/SetupOwner.h"

class VELA_FORMS_API CGuiCtrlSetupShow : public Gui::Core::Form {
 public:
  explicit CGuiCtrlSetupShow(ISetupOwner* owner);
  ~CGuiCtrlSetupShow() override;

  void onAttached() override;
  void onCheck(int index, bool selected) override;
  // Stores the value; nothing reads it.
  virtual void setSpare(int value) { m_spare = value; }

  void setStageSet(const Gui::_tGuiStageSet& stage);
  void getStageSet(Gui::_tGuiStageSet* stage);
  int currentPreset() const { return m_current; }

 private:
  bool evPresetChosen(const CEGUI::EventArgs& args);
  CEGUI::Combobox* presets() const;
  CEGUI::ToggleButton* box(int n) const;
  void setBox(int n, bool selected);
  void enableBox(int n, bool enabled);

  int m_spare = 0;
  ISetupOwner* m_owner;
  // As the last setStageSet gave them.
  bool m_lastParticle = false, m_lastGift = false, m_lastActor = true, m_lastStage = true;
  uint8_t m_lastPreset = 0;
  int m_current = 0;
};
