#pragma once
// The own-info box of the room gifts panel ("RoomItemsMyInfo"): name and id, level,
// experience bar, room, role, crown badge, coins and online time.
#include <string>

#include "gui/GuiRecords.h"
#include "vela_forms/core/Form.h"

class IGuiMgr;

class VELA_FORMS_API CGuiCtrlRoomMyInfo : public Gui::Core::Form {
 public:
  // What the box asks of the panel that owns it.
  class IOwner {
   public:
    virtual ~IOwner() = default;
    virtual IGuiMgr* guiMgr() const = 0;
  };

  explicit CGuiCtrlRoomMyInfo(IOwner* owner);
  ~CGuiCtrlRoomMyInfo() override;

  void showMyInfo(const Gui::_tGuiMyInfo& info);
  void showPlayerInfo(const Gui::_tGuiPlayerInfo& info);
  void setBadgeTooltip(const std::string& text);
  void setOnlineTime(int minutes);
  void setMoney(int gold, int silver);

 private:
  void showRole(int role);

  IOwner* m_owner;
};
