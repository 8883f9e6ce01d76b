#pragma once
// The room gifts panel (window 30, "FormGiftsPanel"): tabs for the room's gifts, the own
// items and the own info over two sheets, the gift list "RoomItemsCtrl" and the own-info
// box "RoomItemsMyInfo"; the list blinks while the client is busy.
#include <string>
#include <vector>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/core/SheetCtrl.h"
#include "vela_forms/forms/lobby_room_stage/WaitMarks.h"
#include "vela_forms/forms/social_shop/CtrlRoomItems.h"
#include "vela_forms/forms/social_shop/CtrlRoomMyInfo.h"

class VELA_FORMS_API CGuiFormGifts : public Gui::Core::Form,
                                     public IGuiBase,
                                     public IGuiGifts,
                                     private CGuiCtrlRoomItems::IOwner,
                                     private CGuiCtrlRoomMyInfo::IOwner {
 public:
  CGuiFormGifts();
  ~CGuiFormGifts() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const override { return m_mgr; }
  IGuiGifts::IListener* listener() const { return m_listener; }

  // The manager's timed update: the waiting marks.
  virtual void onTick(float elapsed);

  void updatePlayerInfo(const Gui::_tGuiPlayerInfo& info) override;
  void show() override;
  void setMyInfo(const Gui::_tGuiMyInfo& info) override;
  void setBadgeTooltip(const std::string& text) override;
  void setOnlineTime(int minutes) override;
  void setMoney(int gold, int silver) override;
  void addReceiver(int id, const std::string& name) override;
  // A non-zero hideSpecial leaves gifts 200001 and 200002 out.
  void setGifts(const std::vector<Gui::_tGuiRoomGift>& gifts, int hideSpecial) override;
  bool isGiftSheetActive() override;
  void setGiftImage(int id, const std::string& file) override;
  void setBusy(bool busy) override;
  void setWaiting(bool waiting) override;
  void disableAll() override;
  void enableAll() override;
  void setItemEnabled(int n, bool enabled) override;

  void onAttached() override;
  void onDetached() override;
  void onZOrderRefreshed() override;
  void onRadio(int index) override;

  CGuiCtrlRoomItems* items() const { return m_items; }
  Gui::Core::SheetCtrl* sheets() const { return m_sheets; }

 private:
  IGuiGifts::IListener* giftsListener() const override { return m_listener; }
  void setAllEnabled(bool enabled);

  IGuiMgr* m_mgr = nullptr;
  IGuiGifts::IListener* m_listener = nullptr;
  Gui::Core::SheetCtrl* m_sheets;
  CGuiCtrlRoomItems* m_items;
  CGuiCtrlRoomMyInfo* m_myInfo;
  bool m_giftSheetActive = true;
  Gui::CWaitMarks m_wait;
};
