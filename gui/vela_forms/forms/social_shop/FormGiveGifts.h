#pragma once
// The gift sending dialog (window 37, "FormGiftsSendDialog"): the gift catalogue, a count
// box with a drop-down of usual counts; OK sends the chosen gift to the player.
#include <string>
#include <vector>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/forms/social_shop/CtrlGiftsListCtrl.h"

class VELA_FORMS_API CGuiFormGiveGifts : public Gui::Core::Form,
                                         public IGuiBase,
                                         public IGuiGiveGifts,
                                         private CGuiCtrlGiftsListCtrl::IOwner {
 public:
  static const size_t MaxCountDigits = 4;

  CGuiFormGiveGifts();
  ~CGuiFormGiveGifts() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiGiveGifts::IListener* listener() const { return m_listener; }

  // Opens the dialog there; each opening forgets the gift chosen before.
  void setPosition(const CEGUI::UVector2& position) override;
  void hide() override;
  void setPlayerId(int playerId) override;
  void setGiftImage(int id, const std::string& file) override;
  // Forgets the gift chosen before.
  void setGifts(const std::vector<Gui::_tGuiRoomGift>& gifts, bool hideSpecial) override;

  void onAttached() override;
  void onDetached() override;
  void onOK() override;
  void onButton(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;

  CGuiCtrlGiftsListCtrl* catalogue() const { return m_list; }
  int playerId() const { return m_playerId; }
  int giftId() const { return m_giftId; }

 private:
  void chooseGift(int giftId) override;
  CEGUI::Window* countList() const;
  bool evCountClick(const CEGUI::EventArgs& args);
  bool evCountDeactivated(const CEGUI::EventArgs& args);

  IGuiMgr* m_mgr = nullptr;
  CGuiCtrlGiftsListCtrl* m_list;
  IGuiGiveGifts::IListener* m_listener = nullptr;
  int m_playerId = 0;
  int m_giftId = 0;
  std::string m_lastCount = "1";
  CEGUI::String m_countListName = "FormGiftsSendDialog/Listbox1";
};
