/*
 * Holds the whole gift catalogue and pages through it without asking anyone for more. setGifts
 * builds the rows and the page count, the page buttons change the current page, and both end in
 * showPage, which scrolls to that page and writes the label. A click hands the gift id, the row's
 * first number, to the owner.
 */
#include "vela_forms/forms/social_shop/CtrlGiftsListCtrl.h"

#include "stagecore/CUtility.h"
#include "vela_forms/forms/social_shop/GiftRows.h"

CGuiCtrlGiftsListCtrl::CGuiCtrlGiftsListCtrl(IOwner* owner) : m_owner(owner) {}

CGuiCtrlGiftsListCtrl::~CGuiCtrlGiftsListCtrl() = default;

void CGuiCtrlGiftsListCtrl::onAttached() {
  Gui::Core::ListCtrl::onAttached();
  Gui::Core::EventProxy::attach(m_windowName);
}

void CGuiCtrlGiftsListCtrl::onDetached() {
  // Undone in the reverse order of onAttached.
  Gui::Core::EventProxy::detach();
  Gui::Core::ListCtrl::onDetached();
}

void CGuiCtrlGiftsListCtrl::setGifts(const std::vector<Gui::_tGuiRoomGift>& gifts, bool hideSpecial) {
  using Ci::CUtility;
  clear();
  for (const Gui::_tGuiRoomGift& gift : gifts) {
    if (Gui::isHiddenGift(gift.id, hideSpecial)) continue;
    Item row;
    const CEGUI::String picture = Gui::giftPicture(gift.text2);
    if (!picture.empty()) row.images = {picture};
    const int gold = gift.values[0];
    const int silver = gift.values[1];
    // Gold takes precedence over silver; a gift with neither price gets no caption.
    if (gold >= 1)
      row.tooltips = {CUtility::fmtAsCeguiString("%s( %d 金币)", gift.text1.c_str(), gold)};
    else if (silver >= 1)
      row.tooltips = {CUtility::fmtAsCeguiString("%s( %d 银币)", gift.text1.c_str(), silver)};
    row.numbers = {gift.id};
    // A repeated id overwrites its earlier row, so the page count below counts each gift once.
    const std::vector<Item*> rows = findItems(gift.id);
    if (rows.empty())
      addItem(row, false);
    else
      setItem(rows.front()->index, row, false);
  }
  // Rounds up: 25 gifts give (25 + 11) / 12 = 3 pages. An empty list gives 0, which showPage
  // raises to 1.
  m_pageCount = (getItemCount() + PageSize - 1) / PageSize;
  m_currentPage = 1;
  showPage();
}

void CGuiCtrlGiftsListCtrl::setGiftImage(int id, const std::string& file) { Gui::setRowPicture(*this, id, file); }

void CGuiCtrlGiftsListCtrl::showPage() {
  if (m_pageCount < 1) m_pageCount = 1;
  if (m_currentPage < 1 || m_currentPage > m_pageCount) m_currentPage = 1;
  refresh();
  // Page 3 starts at row 24.
  setFirstVisible(static_cast<float>((m_currentPage - 1) * PageSize));
  setText(0, Ci::CUtility::fmtAsCeguiString("%d/%d", m_currentPage, m_pageCount));
}

void CGuiCtrlGiftsListCtrl::onButton(int index) {
  if (index == 0 && m_currentPage > 1) --m_currentPage;
  if (index == 1 && m_currentPage < m_pageCount) ++m_currentPage;
  showPage();
}

void CGuiCtrlGiftsListCtrl::onItemClicked(int index) {
  setSelected(index);
  const Item* row = getItem(index);
  if (row && !row->numbers.empty() && m_owner) m_owner->chooseGift(row->numbers[0]);
}
