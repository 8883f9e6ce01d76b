#pragma once
// The lobby rows of the lobby selection window: each lobby's name, load bar and load
// picture; a double click on a lobby asks the form to enter it.
#include "gui/GuiRecords.h"
#include "vela_forms/core/ListCtrl.h"

class VELA_FORMS_API CGuiCtrlLobbylist : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  // What the list asks of the form that owns it.
  class IOwner {
   public:
    virtual ~IOwner() = default;
    virtual void enterLobby(int lobbyId) = 0;
  };

  explicit CGuiCtrlLobbylist(IOwner* owner);
  ~CGuiCtrlLobbylist() override;

  // Names white while enabled, grey while not.
  static Item buildRow(const Gui::_tGuiLobbyInfo& lobby, bool enabled);
  static const char* nameColour(bool enabled);

  void onAttached() override;
  void onDetached() override;
  void onItemDoubleClicked(int index) override;

 private:
  IOwner* m_owner;
};
