#pragma once
// The category list of the song window: the categories of the chosen tab with their song
// counts, or a page of nine singer names on the name tab.
#include <map>
#include <string>
#include <vector>

#include "vela_forms/core/ListCtrl.h"

class ISongListOwner;

class VELA_FORMS_API CGuiCtrlCategoriesListCtrl : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  static const int PageSize = 9;
  // The kind of the name list.
  static const int NameKind = 7;

  explicit CGuiCtrlCategoriesListCtrl(ISongListOwner* form);
  ~CGuiCtrlCategoriesListCtrl() override;

  void onAttached() override;
  void onDetached() override;
  void onItemClicked(int index) override;

  // The tab's categories: Text1 the name, Text2 "0", the id as key; row 0 clicked.
  void fillCategories(int kind, const std::map<int, std::wstring>& names);
  // One row per singer name; row 0 clicked.
  void fillNames(int total, const std::vector<std::wstring>& names);
  void setCounts(const std::map<int, int>& counts);
  void empty(int kind);

  int kind() const { return m_kind; }
  int currentPage() const { return m_currentPage; }
  int pageCount() const { return m_pageCount; }
  void setCurrentPage(int page) { m_currentPage = page; }
  // Writes "%d/%d" into the form's Text1 on the name list.
  void updatePageText();
  // Back (-1) or forward (+1) on the name list.
  void turn(int step);

 private:
  ISongListOwner* m_form;
  int m_currentPage = 1;
  int m_pageCount = 1;
  int m_kind = 0;
  int m_total = 0;
};
