#pragma once
// The shop (window 34, "FormShopPanel"): the goods grid "ShopRecommendCtrl" over four
// goods sheets, the cart "ShopCarCtrl", the choice of the preview model and the preview
// avatar turned while a turn button is held.
#include <string>
#include <vector>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/forms/social_shop/CtrlRecommend.h"
#include "vela_forms/forms/social_shop/CtrlShopCar.h"

class VELA_FORMS_API CGuiFormShop : public Gui::Core::Form,
                                    public IGuiBase,
                                    public IGuiShop,
                                    private CGuiCtrlRecommend::IOwner,
                                    private CGuiCtrlShopCar::IOwner {
 public:
  CGuiFormShop();
  ~CGuiFormShop() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const override { return m_mgr; }
  IGuiShop::IListener* listener() const { return m_listener; }

  IGuiShop::IListener* getListener() override;
  void show() override;
  void hide() override;
  void showTip(const std::string& text) override;
  void setModelGender(bool male) override;
  void openPack() override;
  void showCart() override;
  void setMoney(int gold, int silver) override;
  void addItem(int pageCount, int page, const std::vector<Gui::_tShopItem>& goods) override;
  void updateItem(const Gui::_tShopItem& goods) override;
  void addItem2(int pageCount, int page, const std::vector<Gui::_tShopItem>& goods) override;
  void updateItem2(const Gui::_tShopItem& goods) override;
  void setItemImage(int goodsId, const std::string& imageFile) override;
  // False (the purchase went through) empties the cart; true keeps it.
  void clearCart(bool keep, int ignored) override;
  void resetGiveItem() override;
  void addCartItem(int goodsId, const std::string& name, int gold, int silver, int days, int count,
                   const std::string& picture) override;
  bool getCartItem(int goodsId, Gui::_tItemBuyInfo* info) override;

  // The manager's timed update: the preview turns while a turn button is held.
  virtual void onTimer(float elapsed);
  void openGiveItem(int goodsId, int type, const CEGUI::String& name, const CEGUI::String& picture, int days, int gold,
                    int silver) override;
  void queryGoods(int page, int category, int kind, int sort, std::string text, int pageSize) override;

  void onAttached() override;
  void onDetached() override;
  void onZOrderRefreshed() override;
  void onButton(int index) override;
  void onRadio(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;

  // The views of the sheets: 0 to 3 goods, 4 the cart, 5 and 6 the two models.
  void showSheet(int n);
  void setModelChoiceVisible(bool visible);
  void selectModelRadio(bool male);

  CGuiCtrlRecommend* grid() const { return m_grid; }
  CGuiCtrlShopCar* cart() const { return m_cart; }
  int sheet() const { return m_sheet; }
  int queryGender() const { return m_queryGender; }

 private:
  CEGUI::Window* child(const char* name) const;
  void select(const CEGUI::String& radio);

  IGuiMgr* m_mgr = nullptr;
  IGuiShop::IListener* m_listener = nullptr;
  CGuiCtrlRecommend* m_grid;
  CGuiCtrlShopCar* m_cart;
  int m_sheet = 0;
  int m_queryGender = 1;
  bool m_initialised = false;
};
