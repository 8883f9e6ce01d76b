#pragma once
// The loudspeaker settings (window 10, "FormSpeakerToSet"): "/Check1" switches the
// loudspeaker sound off; OK reports it, a press on the background closes.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormSpeakerSet : public Gui::Core::Form, public IGuiBase, public IGuiSpeakerSet {
 public:
  CGuiFormSpeakerSet();
  ~CGuiFormSpeakerSet() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiSpeakerSet::IListener* listener() const { return m_listener; }

  void show() override;
  void hide() override;
  void setSoundOn(bool on) override;

  void onAttached() override;
  void onOK() override;
  void onMouseButtonDown(CEGUI::MouseButton button) override;
  bool isSoundOn() const { return m_soundOn; }

 private:
  CEGUI::ToggleButton* soundOff() const;

  IGuiMgr* m_mgr = nullptr;
  IGuiSpeakerSet::IListener* m_listener = nullptr;
  bool m_soundOn = true;
};
