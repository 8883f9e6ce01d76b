#pragma once
// Stand-in of window 2 ("FormLobbylistPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormLobbyList : public Gui::Core::Form,
                                         public IGuiBase,
                                         public IGuiLobbyList,
                                         public Gui::CStandInLog {
 public:
  CGuiFormLobbyList();
  ~CGuiFormLobbyList() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiLobbyList::IListener* listener() const { return m_listener; }

  void addLobby(const Gui::_tGuiLobbyInfo& lobby) override;
  void updateLobby(const Gui::_tGuiLobbyInfo& lobby) override;
  void removeLobby(int id) override;
  void clearLobbies() override;
  void setButtonsEnabled(bool enabled) override;
  void setEnabled(bool enabled) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiLobbyList::IListener* m_listener = nullptr;
};
