#pragma once
// The green-room list inside the green-room list window: the rows of the hundred-room
// list without gender columns, with independent state icons, a page box that keeps a
// lone "0", and the create-room button.
#include "vela_forms/forms/lobby_room_stage/CtrlRoomList.h"

class VELA_FORMS_API CGuiCtrlGreenRoomList : public CGuiCtrlRoomList {
 public:
  // What the green list asks of its form beyond the shared routines.
  class IGreenOwner : public IOwner {
   public:
    virtual void createRoom() = 0;
  };

  explicit CGuiCtrlGreenRoomList(IGreenOwner* owner);
  ~CGuiCtrlGreenRoomList() override;

  void onButton(int index) override;

 protected:
  Item buildRow(const Gui::_tGuiRoomInfo& room) const override;

 private:
  IGreenOwner* m_green;
};
