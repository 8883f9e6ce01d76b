/*
 * Declares the window that owns the lobby list control and passes the user's choice to a listener.
 * The list's owner interface is inherited privately, so only the class itself can hand the form
 * over as an owner, which the constructor does.
 */
#pragma once
// The lobby selection window (window 2, "FormLobbylistPanel"): the lobbies the server
// reports, greyed while a lobby login runs; OK or a double click enters one.
#include "gui/IGuiLobbyWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/forms/lobby_room_stage/CtrlLobbyList.h"

class VELA_FORMS_API CGuiFormLobbyList : public Gui::Core::Form,
                                         public IGuiBase,
                                         public IGuiLobbyList,
                                         private CGuiCtrlLobbylist::IOwner {
 public:
  CGuiFormLobbyList();
  ~CGuiFormLobbyList() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  // The manager is only stored and handed out; this class neither uses nor deletes it.
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiLobbyList::IListener* listener() const { return m_listener; }

  void addLobby(const Gui::_tGuiLobbyInfo& lobby) override;
  void updateLobby(const Gui::_tGuiLobbyInfo& lobby) override;
  void removeLobby(int id) override;
  void clearLobbies() override;
  void setButtonsEnabled(bool enabled) override;
  void setEnabled(bool enabled) override;

  void onAttached() override;
  void onDetached() override;
  void onOK() override;
  void onCancel() override;

  // The pointer stays the form's property and is valid only as long as the form lives.
  CGuiCtrlLobbylist* list() const { return m_list; }
  bool isEnabled() const { return m_enabled; }

 private:
  void enterLobby(int lobbyId) override;

  IGuiMgr* m_mgr = nullptr;
  IGuiLobbyList::IListener* m_listener = nullptr;
  // Created in the constructor and deleted in the destructor.
  CGuiCtrlLobbylist* m_list;
  // Remembered because it decides the colour of rows built later, not only of those present.
  bool m_enabled = true;
};
