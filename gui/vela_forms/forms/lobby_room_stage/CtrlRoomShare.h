#pragma once
// The income share page of the room manager window ("RoomShareCtrl"): a row per income
// log line, the income waiting in "Text1" and its collect button "Button1".
#include "gui/GuiRecords.h"
#include "vela_forms/forms/lobby_room_stage/RoomManagerListPage.h"

class VELA_FORMS_API CGuiCtrlRoomShare : public CGuiRoomManagerListPage {
 public:
  explicit CGuiCtrlRoomShare(IRoomManagerPageOwner* owner);
  ~CGuiCtrlRoomShare() override;

  // With `reload` the rows go and the listener is asked for the log again.
  virtual void onPageShown(bool reload);
  void addShareLog(const Gui::_tGuiRoomShareLog& log);
  void setIncome(int amount);
  void setCollectEnabled(bool enabled);
  void clearList();

  void onButton(int index) override;
};
