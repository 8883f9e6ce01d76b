#pragma once
// Stand-in of window 30 ("FormGiftsPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormGifts : public Gui::Core::Form,
                                     public IGuiBase,
                                     public IGuiGifts,
                                     public Gui::CStandInLog {
 public:
  CGuiFormGifts();
  ~CGuiFormGifts() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiGifts::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);
  void updatePlayerInfo(const Gui::_tGuiPlayerInfo& info) override;

  void show() override;
  void setMyInfo(const Gui::_tGuiMyInfo& info) override;
  void setBadgeTooltip(const std::string& text) override;
  void setOnlineTime(int seconds) override;
  void setMoney(int gold, int silver) override;
  void addReceiver(int id, const std::string& name) override;
  void setGifts(const std::vector<Gui::_tGuiRoomGift>& gifts, int value) override;
  bool isGiftSheetActive() override;
  void setGiftImage(int id, const std::string& imageset) override;
  void setBusy(bool busy) override;
  void setWaiting(bool waiting) override;
  void disableAll() override;
  void enableAll() override;
  void setItemEnabled(int n, bool enabled) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiGifts::IListener* m_listener = nullptr;
};
