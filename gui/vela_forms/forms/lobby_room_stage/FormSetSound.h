#pragma once
// Stand-in of window 29 ("FormSetSoundPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiStageWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormSetSound : public Gui::Core::Form,
                                        public IGuiBase,
                                        public IGuiSetSound,
                                        public Gui::CStandInLog {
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

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiSetSound::IListener* m_listener = nullptr;
};
