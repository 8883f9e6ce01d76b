#pragma once
// Stand-in of window 37 ("FormGiftsSendDialog"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormGiveGifts : public Gui::Core::Form,
                                         public IGuiBase,
                                         public IGuiGiveGifts,
                                         public Gui::CStandInLog {
 public:
  CGuiFormGiveGifts();
  ~CGuiFormGiveGifts() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiGiveGifts::IListener* listener() const { return m_listener; }

  void setPosition(const CEGUI::UVector2& position) override;
  void hide() override;
  void setPlayerId(int playerId) override;
  void setGiftImage(int id, const std::string& imageset) override;
  void setGifts(const std::vector<Gui::_tGuiRoomGift>& gifts, bool flag) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiGiveGifts::IListener* m_listener = nullptr;
};
