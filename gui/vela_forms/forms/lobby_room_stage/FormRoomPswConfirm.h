#pragma once
// Stand-in of window 42 ("FormRoomPSWPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiRoomWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormRoomPswConfirm : public Gui::Core::Form,
                                              public IGuiBase,
                                              public IGuiRoomPswConfirm,
                                              public Gui::CStandInLog {
 public:
  CGuiFormRoomPswConfirm();
  ~CGuiFormRoomPswConfirm() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiRoomPswConfirm::IListener* listener() const { return m_listener; }

  void show(const std::string& address, unsigned short port, int roomId) override;
  void hide() override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiRoomPswConfirm::IListener* m_listener = nullptr;
};
