#pragma once
// The gift catalogue of the gift sending dialog ("GiftsListCtrl"): twelve gift pictures a
// page with their prices as captions, the page buttons and label; a click chooses a gift.
#include <string>
#include <vector>

#include "gui/GuiRecords.h"
#include "vela_forms/core/ListCtrl.h"

class VELA_FORMS_API CGuiCtrlGiftsListCtrl : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  static const int PageSize = 12;

  // What the catalogue tells the dialog that owns it.
  class IOwner {
   public:
    virtual ~IOwner() = default;
    virtual void chooseGift(int giftId) = 0;
  };

  explicit CGuiCtrlGiftsListCtrl(IOwner* owner);
  ~CGuiCtrlGiftsListCtrl() override;

  // Back to page 1.
  virtual void setGifts(const std::vector<Gui::_tGuiRoomGift>& gifts, bool hideSpecial);
  virtual void setGiftImage(int id, const std::string& file);

  void onAttached() override;
  void onDetached() override;
  void onItemClicked(int index) override;
  void onButton(int index) override;

  int currentPage() const { return m_currentPage; }
  int pageCount() const { return m_pageCount; }

 private:
  void showPage();

  IOwner* m_owner;
  int m_currentPage = 1;
  int m_pageCount = 1;
};
