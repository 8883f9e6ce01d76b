#pragma once
// The volume panel (window 29, "FormSetSoundPanel"): music, microphone and master volume
// on three sliders with a down and an up button each; every change is reported at once.
#include "gui/IGuiStageWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormSetSound : public Gui::Core::Form, public IGuiBase, public IGuiSetSound {
 public:
  CGuiFormSetSound();
  ~CGuiFormSetSound() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiSetSound::IListener* listener() const { return m_listener; }

  void show(const Gui::_tGuiSoundInfo& sound) override;
  void hide() override;
  bool isVisible() override;
  void reserved(int value) override;

  void onAttached() override;
  void onOK() override;
  void onButton(int index) override;

  const Gui::_tGuiSoundInfo& sound() const { return m_sound; }

 private:
  bool onMusicChanged(const CEGUI::EventArgs& args);
  bool onMicChanged(const CEGUI::EventArgs& args);
  bool onMasterChanged(const CEGUI::EventArgs& args);
  bool takeSlider(const CEGUI::EventArgs& args, float& value);
  void setSlider(int number, float value);
  void report();
  void redraw();

  IGuiMgr* m_mgr = nullptr;
  IGuiSetSound::IListener* m_listener = nullptr;
  Gui::_tGuiSoundInfo m_sound;
};
