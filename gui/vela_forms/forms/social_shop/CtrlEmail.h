#pragma once
// The mail list of the mail window: one page of a box at a time, seven mails a page, with
// the check marks of each page remembered until a tab is chosen.
#include <array>
#include <vector>

#include "gui/GuiRecords.h"
#include "vela_forms/core/ListCtrl.h"
#include "vela_forms/forms/social_shop/EmailOwner.h"

class VELA_FORMS_API CGuiCtrlEmail : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  using Gui::Core::ListCtrl::attach;
  using Gui::Core::ListCtrl::detach;

  static const int PageSize = 7;
  // Pages 0 to MarkedPages - 1 keep their marks.
  static const int MarkedPages = 50;
  // Rows that are targets of the player card.
  static const int CardRows = 8;

  // A row: its "/Button1" opens the mail, its "/Check1" marks it.
  class VELA_FORMS_API ItemCtrl : public Gui::Core::ListCtrl::ItemCtrl {
   public:
    explicit ItemCtrl(int row);
    void onButton(int index) override;
    void onCheck(int index, bool selected) override;
  };

  explicit CGuiCtrlEmail(CGuiEmailOwner* owner);
  ~CGuiCtrlEmail() override;

  void onAttached() override;
  void onDetached() override;
  Gui::Core::ListCtrl::ItemCtrl* createItemCtrl(int row) override;
  void onItemDoubleClicked(int index) override;
  void onItemEnter(int index) override;
  // 0 previous page, 1 next page, 2 mark all or none, 3 delete the marked mails.
  void onButton(int index) override;

  // Fills the list with a page; type 1 and 3 show unread mails in red.
  void setPage(int pageCount, int page, const std::vector<Gui::_tEmailList>& rows, int type);
  // Checks every present row as the marks of the page say.
  void restoreMarks(int page);
  // After a deletion on the page: asks for a page again.
  void onDeleted(int page, int count);
  // Clears the marks of all pages and unchecks the rows.
  void clearMarks();
  // The row with the mail id checked or unchecked, and its mark on the current page.
  void checkMail(int mailId, bool checked);
  void openMail(int mailId);

  bool isMarked(int page, int row) const;
  int pageCount() const { return m_pageCount; }
  int currentPage() const { return m_page; }

 private:
  void setMark(int page, int row, bool marked);
  void markAll();
  void deleteMarked();
  int mailAt(int index) const;

  CGuiEmailOwner* m_owner;
  int m_pageCount = 0;
  int m_page = 0;
  std::vector<int> m_ids;
  std::array<bool, MarkedPages * PageSize> m_marks{};
};
