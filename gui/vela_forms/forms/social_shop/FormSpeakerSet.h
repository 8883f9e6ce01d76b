#pragma once
// Stand-in of window 10 ("FormSpeakerToSet"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormSpeakerSet : public Gui::Core::Form,
                                          public IGuiBase,
                                          public IGuiSpeakerSet,
                                          public Gui::CStandInLog {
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

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiSpeakerSet::IListener* m_listener = nullptr;
};
