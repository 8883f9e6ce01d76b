#pragma once
// The green-room creation dialog (window 53, "FormCreateGreenRoomPanel"): room name,
// password of up to six letters and digits and a mode of 2 to 5, handed to the client as
// one record on OK; draggable by its top band.
#include <string>

#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/forms/lobby_room_stage/WaitMarks.h"

class VELA_FORMS_API CGuiFormCreateGreenRoom : public Gui::Core::Form, public IGuiBase, public IGuiCreateGreenRoom {
 public:
  // GBK bytes of the room name and of the password.
  static const int MaxNameBytes = 20;
  static const int MaxPasswordBytes = 6;

  CGuiFormCreateGreenRoom();
  ~CGuiFormCreateGreenRoom() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiCreateGreenRoom::IListener* listener() const { return m_listener; }

  void setRoomName(const std::string& name) override;
  void show() override;
  void hide() override;
  void setModeEnabled(bool enabled) override;
  void setBusy(bool busy) override;
  void setWaiting(bool waiting) override;
  void setCancelEnabled(bool enabled) override;

  // The manager's timed update: the waiting marks.
  virtual void onTick(float elapsed);

  void onAttached() override;
  void onOK() override;
  void onCancel() override;
  void onEditChanged(int index, const CEGUI::String& text) override;

 private:
  CEGUI::Window* child(const char* suffix) const;

  IGuiMgr* m_mgr = nullptr;
  IGuiCreateGreenRoom::IListener* m_listener = nullptr;
  Gui::CWaitMarks m_wait;
  // The last text each box accepted: password, room name.
  std::string m_accepted[2];
};
