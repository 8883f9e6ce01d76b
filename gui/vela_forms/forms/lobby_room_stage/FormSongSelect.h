#pragma once
// Stand-in of window 27 ("FormSongSelectPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiStageWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormSongSelect : public Gui::Core::Form,
                                          public IGuiBase,
                                          public IGuiSongSelect,
                                          public Gui::CStandInLog {
 public:
  CGuiFormSongSelect();
  ~CGuiFormSongSelect() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiSongSelect::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);

  void show(const std::vector<Gui::_tStageInfo>& entries, const std::map<int, std::wstring>& choices) override;
  void hide() override;
  void setTitle(int unused, const std::wstring& title) override;
  void setBusy(bool busy) override;
  void setWaiting(bool waiting) override;
  void setCloseEnabled(bool enabled) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiSongSelect::IListener* m_listener = nullptr;
};
