#pragma once
// The black-list page of the room manager window ("RoomBlackCtrl"): a row per barred
// player; "Edit1" takes the number to add (showing a hint while empty), "Button1" adds it,
// "Button2" removes the selected player, "Button3".."Button5" sort.
#include <optional>
#include <string>

#include "gui/GuiRecords.h"
#include "vela_forms/forms/lobby_room_stage/RoomManagerListPage.h"

class VELA_FORMS_API CGuiCtrlBlackManagelist : public CGuiRoomManagerListPage {
 public:
  static const char* const Hint;

  explicit CGuiCtrlBlackManagelist(IRoomManagerPageOwner* owner);
  ~CGuiCtrlBlackManagelist() override;

  virtual void addBlack(const Gui::_tGuiRoomBlack& black);
  virtual void updatePlayer(const Gui::_tGuiPlayerInfo& info);
  virtual void setEnabled();
  void removeBlack(int playerId);
  void clearList();
  void setRemoveEnabled(bool enabled) { m_removeEnabled = enabled; }
  void setLocked(bool locked) { m_locked = locked; }

  // The number typed: leading blanks and a sign, then digits up to the first other
  // character; 0 without digits; nullopt outside the range of int.
  static std::optional<int> readNumber(const std::string& text);

  void onButton(int index) override;
  void onEditClick(int index, const CEGUI::String& text) override;
  void onMouseButtonDown(CEGUI::MouseButton button) override;

 private:
  void showHint();

  bool m_removeEnabled = false;
  bool m_locked = false;
  static bool s_ascending[3];
};
