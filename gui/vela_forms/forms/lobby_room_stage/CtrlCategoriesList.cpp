/*
 * Fills a list either with the categories of a tab or with one page of names, and reports clicks
 * to the form. The kind set by the last fill decides which applies: page text and page turning do
 * nothing outside the name kind. Turning a page only sends a request to the listener; the rows
 * stay as they are until fillNames is called.
 */
#include "vela_forms/forms/lobby_room_stage/CtrlCategoriesList.h"

#include "stagecore/CUtility.h"
#include "vela_forms/forms/lobby_room_stage/SongListOwner.h"

CGuiCtrlCategoriesListCtrl::CGuiCtrlCategoriesListCtrl(ISongListOwner* form) : m_form(form) {}

CGuiCtrlCategoriesListCtrl::~CGuiCtrlCategoriesListCtrl() { Gui::Core::Window::detach(); }

void CGuiCtrlCategoriesListCtrl::onAttached() {
  Gui::Core::ListCtrl::onAttached();
  Gui::Core::EventProxy::attach(m_windowName);
}

void CGuiCtrlCategoriesListCtrl::onDetached() {
  // Undoes onAttached in reverse order, the event proxy before the list.
  Gui::Core::EventProxy::detach();
  Gui::Core::ListCtrl::onDetached();
}

void CGuiCtrlCategoriesListCtrl::onItemClicked(int index) {
  setSelected(index);
  if (m_form) m_form->categoryClicked(index);
}

void CGuiCtrlCategoriesListCtrl::fillCategories(int kind, const std::map<int, std::wstring>& names) {
  m_kind = kind;
  clear();
  // The map is ordered by id, so row 0, which is clicked at the end, holds the smallest id.
  for (const auto& entry : names) {
    Item row;
    row.texts = {Ci::CUtility::wc2CeguiString(entry.second), CEGUI::String("0")};
    row.numbers = {entry.first};
    addItem(row, false);
  }
  refresh();
  if (getItemCount() > 0) onItemClicked(0);
}

void CGuiCtrlCategoriesListCtrl::fillNames(int total, const std::vector<std::wstring>& names) {
  m_kind = NameKind;
  m_total = total;
  clear();
  for (const std::wstring& name : names) {
    Item row;
    // These rows get no number, so setCounts passes over them.
    row.texts = {Ci::CUtility::wc2CeguiString(name), CEGUI::String()};
    addItem(row, false);
  }
  refresh();
  if (getItemCount() > 0) onItemClicked(0);
  // Rounds up: 20 names make 2 full pages and a rest of 2, so 3 pages. The page text follows,
  // since it also brings the current page back into the new range.
  m_pageCount = total / PageSize + (total % PageSize > 0 ? 1 : 0);
  updatePageText();
}

// Rows with a count of their id and both texts.
void CGuiCtrlCategoriesListCtrl::setCounts(const std::map<int, int>& counts) {
  for (int i = 0; i < getItemCount(); ++i) {
    Item* row = getItem(i);
    if (row->numbers.empty() || row->texts.size() < 2) continue;
    auto it = counts.find(row->numbers[0]);
    if (it == counts.end()) continue;
    // Changes a copy, so the id and the name stay as they were.
    Item changed = *row;
    changed.texts[1] = Ci::CUtility::fmtAsCeguiString("%d", it->second);
    setItem(i, changed, true);
  }
}

void CGuiCtrlCategoriesListCtrl::empty(int kind) {
  m_kind = kind;
  clear();
}

void CGuiCtrlCategoriesListCtrl::updatePageText() {
  if (m_kind != NameKind) return;
  // An empty result still shows "1/1".
  if (m_pageCount <= 0) m_pageCount = 1;
  if (m_currentPage < 1 || m_currentPage > m_pageCount) m_currentPage = 1;
  if (m_form) m_form->setPageText(0, Ci::CUtility::fmtAsCeguiString("%d/%d", m_currentPage, m_pageCount));
}

// A step past either end stays on the edge page and requests nothing. Moving to page 2 asks for
// the range 9 to 18.
void CGuiCtrlCategoriesListCtrl::turn(int step) {
  if (m_kind != NameKind) return;
  int page = m_currentPage + step;
  if (page <= 0) {
    m_currentPage = 1;
  } else if (page > m_pageCount) {
    m_currentPage = m_pageCount;
  } else {
    m_currentPage = page;
    IGuiSong::IListener* listener = m_form ? m_form->listener() : nullptr;
    if (listener) listener->onRequestNamePage(3, (page - 1) * PageSize, page * PageSize);
  }
  updatePageText();
}
