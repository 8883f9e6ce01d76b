#pragma once
// The shop's cart ("ShopCarCtrl"): up to ten entries, six rows a page, the price totals
// and the buy button; the same goods may stand in it several times.
#include <string>
#include <vector>

#include "gui/IGuiMgr.h"
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/core/ListCtrl.h"

class VELA_FORMS_API CGuiCtrlShopCar : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  static const int PageSize = 6;
  static const int MaxEntries = 10;
  static const size_t PageDigits = 9;
  // The int cells of an entry.
  enum { GoodsId = 0, Days, Count, Gold, Silver };

  // What the cart asks of the shop that owns it.
  class IOwner {
   public:
    virtual ~IOwner() = default;
    virtual IGuiShop::IListener* getListener() = 0;
    virtual IGuiMgr* guiMgr() const = 0;
  };

  // A row's Button1 takes its entry out.
  class VELA_FORMS_API ItemCtrl : public Gui::Core::ListCtrl::ItemCtrl {
   public:
    explicit ItemCtrl(int row) : Gui::Core::ListCtrl::ItemCtrl(row) {}
    void onButton(int index) override;
  };

  explicit CGuiCtrlShopCar(IOwner* owner);
  ~CGuiCtrlShopCar() override;

  void onAttached() override;
  void onDetached() override;
  Gui::Core::ListCtrl::ItemCtrl* createItemCtrl(int row) override;
  void onButton(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;

  void addEntry(int goodsId, const std::string& name, int gold, int silver, int days, int count,
                const std::string& picture);
  // Reports and takes out the first entry of the goods.
  void removeEntry(int goodsId);
  // The goods' prices and days of its last entry, the counts of all its entries added.
  bool getEntry(int goodsId, Gui::_tItemBuyInfo* out) const;
  // Empties the cart and reports it.
  void empty();
  void updateTotals();

  int page() const { return m_page; }
  int pageCount() const { return m_pageCount; }

 private:
  void showTip(const std::string& text);

  IOwner* m_owner;
  int m_pageCount = 1;
  int m_page = 1;
};
