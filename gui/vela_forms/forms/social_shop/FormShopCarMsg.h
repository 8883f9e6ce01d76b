#pragma once
// The cart question (window 51, "FormShopCarMsg"): shown at the mouse when the user
// leaves the shop with goods in the cart; its first button goes on (to the pack, or out
// of the shop), its second shows the cart.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormShopCarMsg : public Gui::Core::Form, public IGuiBase, public IGuiShopCarMsg {
 public:
  CGuiFormShopCarMsg();
  ~CGuiFormShopCarMsg() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiShopCarMsg::IListener* listener() const { return m_listener; }

  void hide() override;
  // True: the first button closes the shop; false: it opens the pack.
  void show(bool closing) override;

  void onMouseButtonDown(CEGUI::MouseButton button) override;
  void onButton(int index) override;

  bool closing() const { return m_closing; }

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiShopCarMsg::IListener* m_listener = nullptr;
  bool m_closing = false;
};
