#pragma once
// Stand-in of window 34 ("FormShopPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormShop : public Gui::Core::Form, public IGuiBase, public IGuiShop, public Gui::CStandInLog {
 public:
  CGuiFormShop();
  ~CGuiFormShop() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiShop::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);

  IListener* getListener() override;
  void show() override;
  void hide() override;
  void showTip(const std::string& text) override;
  void setModelGender(bool male) override;
  void openPack() override;
  void showCart() override;
  void setMoney(int gold, int silver) override;
  void addItem(int page, int pageCount, const std::vector<Gui::_tShopItem>& goods) override;
  void updateItem(const Gui::_tShopItem& goods) override;
  void addItem2(int page, int pageCount, const std::vector<Gui::_tShopItem>& goods) override;
  void updateItem2(const Gui::_tShopItem& goods) override;
  void setItemImage(int id, const std::string& imageset) override;
  void clearCart(bool flag, int ignored) override;
  void resetGiveItem() override;
  void addCartItem(int id, const std::string& name, int gold, int silver, int days, int count,
                   const std::string& picture) override;
  bool getCartItem(int goodsId, Gui::_tItemBuyInfo* info) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiShop::IListener* m_listener = nullptr;
};
