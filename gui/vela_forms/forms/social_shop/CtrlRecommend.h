#pragma once
// The goods grid of the shop ("ShopRecommendCtrl"): one page of six goods cells with the
// category radios, the sort list and the page buttons. It never sorts or filters: every
// change becomes a goods query of the shop, which answers with a new page.
#include <map>
#include <string>
#include <vector>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/core/ListCtrl.h"

class VELA_FORMS_API CGuiCtrlRecommend : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  static const int PageSize = 6;
  static const size_t PageDigits = 4;
  // The int cells of a goods cell.
  enum { GoodsId = 0, Days, Gold, Silver, Type, SubType, Gender };

  // What the grid asks of the shop that owns it.
  class IOwner {
   public:
    virtual ~IOwner() = default;
    virtual IGuiShop::IListener* getListener() = 0;
    virtual void queryGoods(int page, int category, int kind, int sort, std::string text, int pageSize) = 0;
    virtual void openGiveItem(int goodsId, int type, const CEGUI::String& name, const CEGUI::String& picture, int days,
                              int gold, int silver) = 0;
  };

  // A cell's buttons report through the grid.
  class VELA_FORMS_API ItemCtrl : public Gui::Core::ListCtrl::ItemCtrl {
   public:
    explicit ItemCtrl(int row) : Gui::Core::ListCtrl::ItemCtrl(row) {}
    void onButton(int index) override;
  };

  explicit CGuiCtrlRecommend(IOwner* owner);
  ~CGuiCtrlRecommend() override;

  void onAttached() override;
  void onDetached() override;
  void onItemEnter(int index) override;
  Gui::Core::ListCtrl::ItemCtrl* createItemCtrl(int row) override;
  void onButton(int index) override;
  void onRadio(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;

  void setItems(int pageCount, int page, const std::vector<Gui::_tShopItem>& goods);
  void updateItem(const Gui::_tShopItem& goods);
  void setItemImage(int goodsId, const std::string& imageFile);
  void setModelGender(bool male);
  void resetFilter();
  // The buttons of the cell at that index: try on, give, into the cart.
  void tryOn(int index);
  void give(int index);
  void addToCart(int index);

  int page() const { return m_page; }
  int pageCount() const { return m_pageCount; }
  int category() const { return m_category; }
  int sort() const { return m_sort; }
  int modelGender() const { return m_modelGender; }
  const std::map<int, std::string>& sortNames() const { return m_sortNames; }
  CEGUI::Combobox* sortList() const;

 private:
  Item buildCell(const Gui::_tShopItem& goods) const;
  const Item* goodsAt(int index) const;
  void fillSortList();
  void selectFirstSort();
  bool evSortChosen(const CEGUI::EventArgs& args);

  IOwner* m_owner;
  int m_pageCount = 1;
  int m_page = 1;
  int m_category = 0;
  std::map<int, std::string> m_sortNames;
  int m_sort = 0;
  std::string m_filterText;
  std::string m_lastPageText;
  // The preview model: 1 or 0; the shop's first query is for model 1.
  int m_modelGender = 1;
};
