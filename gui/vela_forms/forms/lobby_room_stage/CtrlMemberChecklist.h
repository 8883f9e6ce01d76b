#pragma once
// The application page of the room manager window ("MemberCheckCtrl"): a row per
// membership application with its tick "Check1"; search "Edit1" and "Button1", select
// all "Button2", accept "Button3" and refuse "Button4" the ticked ones, the sorts
// "Button5".."Button7", reload "Button10".
#include <map>
#include <string>

#include "gui/GuiRecords.h"
#include "vela_forms/forms/lobby_room_stage/RoomManagerListPage.h"

class VELA_FORMS_API CGuiCtrlMemberChecklist : public CGuiRoomManagerListPage {
 public:
  static const char* const SelectAll;
  static const char* const ClearAll;

  explicit CGuiCtrlMemberChecklist(IRoomManagerPageOwner* owner);
  ~CGuiCtrlMemberChecklist() override;

  virtual void addApply(const Gui::_tGuiRoomMemberApply& apply);
  virtual void updatePlayer(const Gui::_tGuiPlayerInfo& info);
  virtual void reset();
  virtual void updateButtons();
  virtual void toggleSelectAll();
  void removeApply(int playerId);
  void answerApplies(bool accept);
  void setLocked(bool locked) { m_locked = locked; }

  bool ready() const { return m_ready; }

  void onButton(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;
  // Rows whose "Check1" enters the row's key into the list's ticked set.
  ItemCtrl* createItemCtrl(int row) override;

 private:
  // A row's tick: kept from the row it replaces, else not ticked.
  static std::vector<bool> tickOf(const Item* old);

  bool m_ready = true;
  bool m_locked = false;
  std::map<int, std::string> m_chosen;
  bool m_selectAllNext = true;
  static bool s_ascending[3];
};
