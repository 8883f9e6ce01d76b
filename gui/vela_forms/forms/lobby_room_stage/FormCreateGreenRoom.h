#pragma once
// Stand-in of window 53 ("FormCreateGreenRoomPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormCreateGreenRoom : public Gui::Core::Form,
                                               public IGuiBase,
                                               public IGuiCreateGreenRoom,
                                               public Gui::CStandInLog {
 public:
  CGuiFormCreateGreenRoom();
  ~CGuiFormCreateGreenRoom() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiCreateGreenRoom::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);

  void setRoomName(const std::string& name) override;
  void show() override;
  void hide() override;
  void setModeEnabled(bool enabled) override;
  void setBusy(bool busy) override;
  void setWaiting(bool waiting) override;
  void setCancelEnabled(bool enabled) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiCreateGreenRoom::IListener* m_listener = nullptr;
};
