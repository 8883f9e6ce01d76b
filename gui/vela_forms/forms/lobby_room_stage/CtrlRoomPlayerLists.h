#pragma once
// The three lists of the room control panel: the microphone order with its queue button,
// the users with their search box, the managers with the management button. The panel
// builds the rows; the lists report clicks, menus and buttons to the panel's listener and
// ask the player card for a hovered row's player.
#include <string>

#include "gui/IGuiRoomWindows.h"
#include "vela_forms/core/ListCtrl.h"

// What the lists ask of the panel.
class CGuiRoomListsOwner {
 public:
  virtual ~CGuiRoomListsOwner() = default;
  virtual IGuiRoomControl::IListener* listener() const = 0;
  // The own player is queued.
  virtual bool inMicOrder() const = 0;
  virtual void searchUsers(const std::string& text) = 0;
};

// What the lists share: the panel, the row events and the card's targets.
class VELA_FORMS_API CGuiCtrlRoomRows : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  using Gui::Core::ListCtrl::attach;
  using Gui::Core::ListCtrl::detach;

  static const int RowWindows = 6;

  explicit CGuiCtrlRoomRows(CGuiRoomListsOwner* form);
  ~CGuiCtrlRoomRows() override;

  void onAttached() override;
  void onDetached() override;
  void onItemClicked(int index) override;
  void onItemDoubleClicked(int index) override;
  void onItemEnter(int index) override;
  void onItemRightDown(int index) override;

 protected:
  IGuiRoomControl::IListener* listener() const;
  // The right button on a row with its key.
  virtual void menu(IGuiRoomControl::IListener& listener, int playerId) = 0;
  // The child "<list>/<name>", or null.
  CEGUI::Window* child(const char* name) const;

  CGuiRoomListsOwner* m_form;

 private:
  void select(int index);
};

class VELA_FORMS_API CGuiCtrlRoomMicOrdlist : public CGuiCtrlRoomRows {
 public:
  explicit CGuiCtrlRoomMicOrdlist(CGuiRoomListsOwner* form);
  ~CGuiCtrlRoomMicOrdlist() override;

  void onButton(int index) override;
  // "离开麦序" while queued, "点歌上麦" otherwise, on "/Button1".
  virtual void setInMicOrder(bool queued);

 protected:
  void menu(IGuiRoomControl::IListener& listener, int playerId) override { listener.onMicOrderMenu(playerId); }
};

class VELA_FORMS_API CGuiCtrlRoomPlayerlist : public CGuiCtrlRoomRows {
 public:
  explicit CGuiCtrlRoomPlayerlist(CGuiRoomListsOwner* form);
  ~CGuiCtrlRoomPlayerlist() override;

  void onAttached() override;
  void onButton(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;
  void onEditAccepted(int index, const CEGUI::String& text) override;
  void onEditClick(int index, const CEGUI::String& text) override;

  const std::string& placeholder() const { return m_placeholder; }

 protected:
  void menu(IGuiRoomControl::IListener& listener, int playerId) override { listener.onUserMenu(playerId); }

 private:
  void setButtonImages(bool clear) const;
  bool evEditDeactivated(const CEGUI::EventArgs& args);

  std::string m_placeholder;
};

class VELA_FORMS_API CGuiCtrlRoomManagelist : public CGuiCtrlRoomRows {
 public:
  explicit CGuiCtrlRoomManagelist(CGuiRoomListsOwner* form);
  ~CGuiCtrlRoomManagelist() override;

  void onButton(int index) override;

 protected:
  void menu(IGuiRoomControl::IListener& listener, int playerId) override { listener.onManagerMenu(playerId); }
};
