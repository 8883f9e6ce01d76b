#pragma once
// Stand-in of window 51 ("FormShopCarMsg"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormShopCarMsg : public Gui::Core::Form,
                                          public IGuiBase,
                                          public IGuiShopCarMsg,
                                          public Gui::CStandInLog {
 public:
  CGuiFormShopCarMsg();
  ~CGuiFormShopCarMsg() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiShopCarMsg::IListener* listener() const { return m_listener; }

  void hide() override;
  void show(bool kind) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiShopCarMsg::IListener* m_listener = nullptr;
};
