#pragma once
// The pack's list ("PackClothesCtrl"): one page of six bag entries with the category
// radios, the search box and the page box. It never filters: every change becomes a bag
// query of the pack, which answers with a new page.
#include <string>
#include <vector>

#include "gui/IGuiMgr.h"
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/core/ListCtrl.h"

class VELA_FORMS_API CGuiCtrlPackClothes : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  static const int PageSize = 6;
  static const size_t PageDigits = 3;
  // The int cells of an entry.
  enum { BagId = 0, ItemId, Kind, Expired, Locked };

  // What the list asks of the pack that owns it.
  class IOwner {
   public:
    virtual ~IOwner() = default;
    virtual IGuiPack::IListener* getListener() = 0;
    virtual IGuiMgr* guiMgr() const = 0;
    virtual void queryBag(int page, int category, int kind, int sort, std::string text, int pageSize) = 0;
  };

  // A cell's buttons: wear, discard.
  class VELA_FORMS_API ItemCtrl : public Gui::Core::ListCtrl::ItemCtrl {
   public:
    explicit ItemCtrl(int row) : Gui::Core::ListCtrl::ItemCtrl(row) {}
    void onButton(int index) override;
  };

  explicit CGuiCtrlPackClothes(IOwner* owner);
  ~CGuiCtrlPackClothes() override;

  void onAttached() override;
  void onDetached() override;
  Gui::Core::ListCtrl::ItemCtrl* createItemCtrl(int row) override;
  void onButton(int index) override;
  void onRadio(int index) override;
  void onEditChanged(int index, const CEGUI::String& text) override;

  void setItems(int pageCount, int page, const std::vector<Gui::_tPackItem>& items);
  void updateItem(const Gui::_tPackItem& item);
  void setItemImage(int bagId, const std::string& imageFile);
  // A page left with one entry or none goes back a page; then the page is asked again.
  void refreshAfterRemove();
  // The entry at that index: put on, or asked to be discarded.
  void wear(int index);
  void discard(int index);

  // The sheet's category and radios.
  void setCategory(int category) { m_category = category; }
  void showRadios(bool visible);
  void selectFirstRadio();

  int page() const { return m_page; }
  int pageCount() const { return m_pageCount; }
  int category() const { return m_category; }

 private:
  Item buildCell(const Gui::_tPackItem& item, bool withTerm) const;
  void query(const std::string& text);

  IOwner* m_owner;
  int m_pageCount = 1;
  int m_page = 1;
  int m_category = 0;
  std::string m_filterText;
  std::string m_lastPageText;
};
