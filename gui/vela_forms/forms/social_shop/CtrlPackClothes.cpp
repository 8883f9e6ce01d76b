/*
 * Shows one page of the bag and turns paging, searching and category changes into bag queries sent
 * through the owner. The answer comes back through setItems, which replaces the page, while
 * pictures arrive separately through setItemImage. Each cell keeps its bag id, item id, kind and
 * two flags as numbers; wear and discard read these when a cell's button is pressed. The page,
 * category and filter text are kept between queries.
 */
#include "vela_forms/forms/social_shop/CtrlPackClothes.h"

#include "gui/IGuiShellWindows.h"
#include "stagecore/CUtility.h"
#include "vela_forms/forms/social_shop/GiftRows.h"
#include "vela_forms/forms/social_shop/ShopRows.h"

namespace {

const int kRadios = 10;
const int kQueryKind = 2;

}  // namespace

void CGuiCtrlPackClothes::ItemCtrl::onButton(int index) {
  auto* list = dynamic_cast<CGuiCtrlPackClothes*>(m_list);
  if (!list) return;
  if (index == 0) list->wear(m_rowIndex);
  if (index == 1) list->discard(m_rowIndex);
}

CGuiCtrlPackClothes::CGuiCtrlPackClothes(IOwner* owner) : m_owner(owner) {}

// Detaches before the members go, while this class's overrides can still be called.
CGuiCtrlPackClothes::~CGuiCtrlPackClothes() { Gui::Core::Window::detach(); }

Gui::Core::ListCtrl::ItemCtrl* CGuiCtrlPackClothes::createItemCtrl(int row) { return new ItemCtrl(row); }

void CGuiCtrlPackClothes::onAttached() {
  Gui::Core::ListCtrl::onAttached();
  Gui::Core::EventProxy::attach(m_windowName);
}

void CGuiCtrlPackClothes::onDetached() {
  // The event proxy is attached last and so detached first.
  Gui::Core::EventProxy::detach();
  Gui::Core::ListCtrl::onDetached();
}

CGuiCtrlPackClothes::Item CGuiCtrlPackClothes::buildCell(const Gui::_tPackItem& item, bool withTerm) const {
  using Ci::CUtility;
  // The record: bag id in value1, name, picture file and expiry text in text1 to text3,
  // the expired and lock flags in value3 and value4, item id and kind in value5 and value6.
  Item cell;
  cell.texts = {CUtility::fmtAsCeguiString("%s", item.text1.c_str()), CUtility::fmtAsCeguiString("%d", 1),
                CUtility::mbc2CeguiString(item.value3 == 0 ? "正常" : "到期"),
                withTerm ? CUtility::fmtAsCeguiString("%s %s", "期限", item.text3.c_str())
                         : CUtility::fmtAsCeguiString("%s", item.text3.c_str())};
  // An expired entry cannot be worn and a locked one cannot be discarded; the order follows the
  // button indexes in ItemCtrl::onButton.
  cell.buttonsDisabled = {item.value3 != 0, item.value4 != 0};
  // This order must match the enum from BagId to Locked; it differs from the record's own order,
  // where the flags come before item id and kind.
  cell.numbers = {item.value1, item.value5, item.value6, item.value3, item.value4};
  return cell;
}

void CGuiCtrlPackClothes::setItems(int pageCount, int page, const std::vector<Gui::_tPackItem>& items) {
  clear();
  // buildCell sets no picture, so those of the previous page are taken off here instead of staying
  // beside the new entries until setItemImage is called.
  for (int n = 1; n <= PageSize; ++n)
    if (CEGUI::Window* picture =
            findCeguiWindow(m_windowName + "/Item" + CEGUI::PropertyHelper<int>::toString(n) + "/Image1"))
      picture->setProperty("Image", "");
  m_pageCount = pageCount;
  m_page = page;
  setText(0, Ci::CUtility::fmtAsCeguiString("%d/%d", m_page, m_pageCount));
  for (const Gui::_tPackItem& item : items) {
    // A bag id that occurs twice in the answer keeps one cell, with the later record's data.
    const std::vector<Item*> listed = findItems(item.value1);
    if (listed.empty())
      addItem(buildCell(item, false), true);
    else
      setItem(listed.front()->index, buildCell(item, false), true);
  }
}

void CGuiCtrlPackClothes::updateItem(const Gui::_tPackItem& item) {
  const std::vector<Item*> listed = findItems(item.value1);
  // An entry that is not on the current page is ignored, not added. Unlike setItems, this puts the
  // term label before the expiry text.
  if (!listed.empty()) setItem(listed.front()->index, buildCell(item, true), true);
}

void CGuiCtrlPackClothes::setItemImage(int bagId, const std::string& imageFile) {
  // A picture may come after the page has changed; one for a bag id no longer listed is dropped.
  if (findItems(bagId).empty()) return;
  Gui::setRowImage(*this, bagId, Gui::goodsPicture(imageFile));
}

void CGuiCtrlPackClothes::query(const std::string& text) {
  if (m_owner) m_owner->queryBag(m_page, m_category, kQueryKind, 0, text, PageSize);
}

void CGuiCtrlPackClothes::refreshAfterRemove() {
  // The removed entry may still be listed, hence one or none. On page 3 of 3 with one entry left,
  // page 2 is asked for; page 1 is never left, and an earlier page keeps its number because later
  // entries can fill it.
  if (getItemCount() <= 1 && m_page >= m_pageCount && m_page > 1) --m_page;
  query(std::string());
}

void CGuiCtrlPackClothes::showRadios(bool visible) {
  for (int n = 1; n <= kRadios; ++n)
    if (CEGUI::Window* radio = findCeguiWindow(m_windowName + "/Radio" + CEGUI::PropertyHelper<int>::toString(n)))
      radio->setVisible(visible);
}

void CGuiCtrlPackClothes::selectFirstRadio() {
  if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(findCeguiWindow(m_windowName + "/Radio1")))
    radio->setSelected(true);
}

void CGuiCtrlPackClothes::onButton(int index) {
  switch (index) {
    // The search text is taken over only when this button is pressed, so text typed but not yet
    // searched does not affect paging.
    case 0: m_filterText = Ci::CUtility::CeguiString2mbc(getEditText(0)); break;
    case 1:
      if (m_page > 1) --m_page;
      break;
    case 2:
      if (m_page < m_pageCount) ++m_page;
      break;
    case 3: {
      const int typed = Gui::leadingNumber(Ci::CUtility::CeguiString2mbc(getEditText(1)));
      // A number past the end goes to the last page: 99 with 12 pages gives 12. Anything below 1
      // keeps the current page.
      if (typed >= 1) m_page = typed > m_pageCount ? m_pageCount : typed;
      break;
    }
    default: break;
  }
  // Each press sends a query, even when the page could not move, so a press on the last page
  // reloads it.
  query(m_filterText);
}

void CGuiCtrlPackClothes::onRadio(int index) {
  m_filterText.clear();
  // Radios 0 to 5 give categories 1 to 6; a later radio gives category 0.
  m_category = index <= 5 ? index + 1 : 0;
  query(std::string());
}

void CGuiCtrlPackClothes::onEditChanged(int index, const CEGUI::String& text) {
  // Only the page box is checked while typing.
  if (index != 1) return;
  const std::string typed = Ci::CUtility::CeguiString2mbc(text);
  Gui::keepOrRestore(*this, 1, typed, Gui::isDigitsText(typed, PageDigits, false), m_lastPageText);
}

void CGuiCtrlPackClothes::wear(int index) {
  const Item* cell = getItem(index);
  // Locked is the last index of the enum, so this one test covers every number read below.
  if (!cell || cell->numbers.size() <= Locked) return;
  const std::vector<int32_t>& n = cell->numbers;
  // An expired entry ends in a tip and the listener is not asked to wear it.
  if (n[Expired] != 0) {
    IGuiMgr* mgr = m_owner ? m_owner->guiMgr() : nullptr;
    if (IGuiMsgTips* tips = mgr ? mgr->getMsgTips() : nullptr)
      tips->addTip(Ci::CUtility::CeguiString2mbc(m_windowName), "该产品已经过期了，不能使用", "", 3.0f, 256);
    return;
  }
  if (IGuiPack::IListener* listener = m_owner ? m_owner->getListener() : nullptr)
    listener->onWearItem(n[BagId], n[ItemId], n[Kind]);
}

void CGuiCtrlPackClothes::discard(int index) {
  const Item* cell = getItem(index);
  IGuiMgr* mgr = m_owner ? m_owner->guiMgr() : nullptr;
  if (!cell || cell->numbers.empty() || !mgr) return;
  // Nothing is discarded here: the bag id goes to the confirmation window, and the entry stays
  // listed.
  if (IGuiConfirmMsg* confirm = mgr->getConfirmMsg()) confirm->show(cell->numbers[BagId]);
}
