#pragma once
// The room password prompt (window 42, "FormRoomPSWPanel"): carries the client's login
// values of a protected room through the prompt and hands them back with the password.
#include <string>

#include "gui/IGuiRoomWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormRoomPswConfirm : public Gui::Core::Form, public IGuiBase, public IGuiRoomPswConfirm {
 public:
  CGuiFormRoomPswConfirm();
  ~CGuiFormRoomPswConfirm() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiRoomPswConfirm::IListener* listener() const { return m_listener; }

  void show(const std::string& address, unsigned short port, int roomId) override;
  void hide() override;

  void onOK() override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiRoomPswConfirm::IListener* m_listener = nullptr;
  std::string m_address;
  unsigned short m_port = 0;
  int m_roomId = 0;
};
