#pragma once
// The settings page of the room manager window ("RoomSetCtrl"): the room name in "Edit1",
// the password in "Edit2", the password switch "Check1" and the room switches
// "Check2".."Check6" ("Check2" shows its switch inverted).
#include <string>

#include "gui/GuiRecords.h"
#include "vela_forms/core/Form.h"

class IRoomManagerPageOwner;

class VELA_FORMS_API CGuiCtrlRoomSet : public Gui::Core::Form {
 public:
  // What "Edit2" shows while the password is asked of the server.
  static const char* const FetchingPassword;
  static const char* const HiddenPassword;

  explicit CGuiCtrlRoomSet(IRoomManagerPageOwner* owner);
  ~CGuiCtrlRoomSet() override;

  virtual void setRoomSet(const Gui::_tGuiRoomSet& settings);
  virtual void save();
  virtual void disableSave();
  virtual void onPageShown(bool askPassword);
  void setPassword(const std::string& text);
  void setItemLocked(int item, bool locked);

  void onEditChanged(int index, const CEGUI::String& text) override;
  void onEditAccepted(int index, const CEGUI::String& text) override;
  void onCheck(int index, bool selected) override;

  static bool validRoomName(const std::string& text);
  static bool validPassword(const std::string& text);
  // True while "Edit2" waits for the server's password.
  bool fetchingPassword() const;

 private:
  CEGUI::Window* child(const char* name) const;
  bool ticked(int check) const;
  void tick(int check, bool on);
  void setReadOnly(const char* name, bool readOnly);
  void enableSave();

  IRoomManagerPageOwner* m_owner;
  bool m_filledOnce = false;
  bool m_locked = false;
  std::string m_roomName;
  std::string m_passwordText;
  std::string m_serverPassword;
  Gui::_tGuiRoomSet m_settings;
};
