/*
 * Shows one page of shop goods and turns sorting, categories and paging into goods queries sent
 * through the owner. The answer arrives in setItems, which rebuilds the page by way of buildCell;
 * updateItem and setItemImage later change single cells found by goods id. A cell's numbers carry
 * what its buttons need, so trying on, giving and adding to the cart work from the cell alone,
 * after goodsAt has checked it. Page, category, sort and filter text are the state that the
 * queries share.
 */
#include "vela_forms/forms/social_shop/CtrlRecommend.h"

#include <memory>

#include "stagecore/CUtility.h"
#include "vela_forms/core/PlainText.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/Tooltip.h"
#include "vela_forms/forms/social_shop/GiftRows.h"
#include "vela_forms/forms/social_shop/ShopRows.h"

namespace {

const char* const kItemCard = "TooltipItemsInfoCard";
const char* const kSortBrush = "set:Skin_Button image:FriendList-ButtonHover";
// Goods of these types cannot be tried on.
const int kNoTryOnTypes[] = {37, 38};
// Goods for both preview models.
const int kBothGenders = 3;
const int kQueryKind = 2;

CEGUI::String cellPicture(const CEGUI::String& grid, int n) {
  return grid + "/Item" + CEGUI::PropertyHelper<int>::toString(n) + "/Image1";
}

}  // namespace

// ---- cells ------------------------------------------------------------------------------------

void CGuiCtrlRecommend::ItemCtrl::onButton(int index) {
  auto* grid = dynamic_cast<CGuiCtrlRecommend*>(m_list);
  if (!grid) return;
  switch (index) {
    case 0: grid->tryOn(m_rowIndex); break;
    case 1: grid->give(m_rowIndex); break;
    case 2: grid->addToCart(m_rowIndex); break;
    default: break;
  }
}

CGuiCtrlRecommend::CGuiCtrlRecommend(IOwner* owner) : m_owner(owner) {
  // The numbers are the sort values sent in queries. Sort 0 has to stay the first entry, since
  // resetFilter sets m_sort to 0 and selects the first line of the list to match.
  m_sortNames = {{0, "上架时间"},     {1, "人气从高到低"}, {2, "人气从低到高"}, {3, "金币从高到低"},
                 {4, "金币从低到高"}, {5, "银币从高到低"}, {6, "银币从低到高"}};
  // A cell's mouse events come from its picture.
  m_eventSuffix = "/Image1";
}

// Detaches while the members and overrides of this class still exist.
CGuiCtrlRecommend::~CGuiCtrlRecommend() { Gui::Core::Window::detach(); }

Gui::Core::ListCtrl::ItemCtrl* CGuiCtrlRecommend::createItemCtrl(int row) { return new ItemCtrl(row); }

CEGUI::Combobox* CGuiCtrlRecommend::sortList() const {
  // Null while detached or when the window is no combobox, so callers test the result.
  return isAttached() ? dynamic_cast<CEGUI::Combobox*>(findCeguiWindow(m_windowName + "/Combobox1")) : nullptr;
}

void CGuiCtrlRecommend::onAttached() {
  Gui::Core::ListCtrl::onAttached();
  Gui::Core::EventProxy::attach(m_windowName);
  if (Gui::Core::Tooltip* card = Gui::Core::Root::getSingleton()->getTooltip(kItemCard)) {
    for (int n = 1; n <= PageSize; ++n) {
      const CEGUI::String picture = cellPicture(m_windowName, n);
      CEGUI::Window* window = findCeguiWindow(picture);
      if (!window) continue;
      // The picture has to take the mouse itself, because the cell's events and the item card both
      // depend on it.
      window->setMousePassThroughEnabled(false);
      // Removing the target first keeps a second attach from registering the same picture twice.
      card->removeTarget(picture);
      card->addTarget(picture, 1);
    }
  }
  // Filled before the handler is subscribed below, so that the first selection cannot set off a
  // query here.
  fillSortList();
  subscribeNamed(m_windowName + "/Combobox1", CEGUI::Combobox::EventListSelectionAccepted,
                 &CGuiCtrlRecommend::evSortChosen, this);
}

void CGuiCtrlRecommend::onDetached() {
  // Reverse order of onAttached.
  Gui::Core::EventProxy::detach();
  Gui::Core::ListCtrl::onDetached();
}

CGuiCtrlRecommend::Item CGuiCtrlRecommend::buildCell(const Gui::_tShopItem& goods) const {
  using Ci::CUtility;
  // The record carries the gender in its page field; it has nothing to do with the page of the
  // list.
  const int gender = goods.page;
  Item cell;
  cell.texts.push_back(CUtility::fmtAsCeguiString("%s", goods.name.c_str()));
  // Gold takes precedence and is shown as a bare number, while silver carries its unit. Goods with
  // neither price leave the cell with the name as its only text.
  if (goods.gold >= 1)
    cell.texts.push_back(CUtility::fmtAsCeguiString("%d", goods.gold));
  else if (goods.silver >= 1)
    cell.texts.push_back(CUtility::fmtAsCeguiString("%d 银币", goods.silver));
  const CEGUI::String picture = Gui::goodsPicture(goods.image);
  if (!picture.empty()) cell.images.push_back(picture);
  // The order must match the named indexes that tryOn, give and addToCart read, with the gender
  // last, since goodsAt tests the length against it.
  cell.numbers = {goods.id, goods.value1, goods.gold, goods.silver, goods.value2, goods.value3, gender};
  const bool noTryOn = goods.value2 == kNoTryOnTypes[0] || goods.value2 == kNoTryOnTypes[1];
  // The flags follow the button indexes: try on, give, cart. With model gender 1, goods of gender
  // 0 cannot go into the cart, while those of gender 1 or 3 can. Giving is open for all goods.
  cell.buttonsDisabled = {noTryOn, false, gender != m_modelGender && gender != kBothGenders};
  return cell;
}

void CGuiCtrlRecommend::setItems(int pageCount, int page, const std::vector<Gui::_tShopItem>& goods) {
  clear();
  // Goods without a picture set none, so the pictures of the previous page are removed first.
  for (int n = 1; n <= PageSize; ++n)
    if (CEGUI::Window* picture = findCeguiWindow(cellPicture(m_windowName, n))) picture->setProperty("Image", "");
  m_pageCount = pageCount;
  m_page = page;
  setText(0, Ci::CUtility::fmtAsCeguiString("%d/%d", m_page, m_pageCount));
  for (const Gui::_tShopItem& one : goods) {
    // Goods listed twice share one cell, which ends up with the later record.
    const std::vector<Item*> shown = findItems(one.id);
    if (shown.empty())
      addItem(buildCell(one), true);
    else
      setItem(shown.front()->index, buildCell(one), true);
  }
}

void CGuiCtrlRecommend::updateItem(const Gui::_tShopItem& goods) {
  const std::vector<Item*> shown = findItems(goods.id);
  // Goods that are not on the current page are ignored.
  if (!shown.empty()) setItem(shown.front()->index, buildCell(goods), true);
}

void CGuiCtrlRecommend::setItemImage(int goodsId, const std::string& imageFile) {
  // A picture for goods that have left the page is dropped.
  if (findItems(goodsId).empty()) return;
  Gui::setRowImage(*this, goodsId, Gui::goodsPicture(imageFile));
}

// Cells already built keep their cart button as it is; the new gender counts for cells built from
// now on.
void CGuiCtrlRecommend::setModelGender(bool male) { m_modelGender = male ? 1 : 0; }

// ---- sorting, categories and pages ----------------------------------------------------------------

void CGuiCtrlRecommend::fillSortList() {
  CEGUI::Combobox* list = sortList();
  if (!list) return;
  // Emptied first, so that attaching again does not list the sort names twice.
  list->resetList();
  // The sort value becomes the entry's id, which evSortChosen reads back.
  for (const auto& entry : m_sortNames)
    list->addItem(Gui::brushedItem(Ci::CUtility::mbc2CeguiString(entry.second), entry.first, kSortBrush));
  selectFirstSort();
}

void CGuiCtrlRecommend::selectFirstSort() {
  CEGUI::Combobox* list = sortList();
  // An empty list has no entry 0 to select or show.
  if (!list || list->getItemCount() == 0) return;
  // Only the display changes here; m_sort is left to the caller.
  list->clearAllSelections();
  list->setItemSelectState(static_cast<size_t>(0), true);
  Gui::Core::showAsText(list, list->getListboxItemFromIndex(0)->getText());
}

bool CGuiCtrlRecommend::evSortChosen(const CEGUI::EventArgs&) {
  CEGUI::Combobox* list = sortList();
  if (const CEGUI::ListboxItem* chosen = list ? list->getSelectedItem() : nullptr) {
    m_sort = static_cast<int>(chosen->getID());
    // A new order puts other goods on each page, so the old page number has no meaning and the
    // list starts again at page 1.
    m_page = 1;
    if (m_owner) m_owner->queryGoods(1, m_category, kQueryKind, m_sort, std::string(), PageSize);
  }
  // Tells CEGUI that the event was handled.
  return true;
}

// Sends no query and leaves the page alone; the caller does both.
void CGuiCtrlRecommend::resetFilter() {
  m_filterText.clear();
  m_category = 0;
  m_sort = 0;
  selectFirstSort();
}

void CGuiCtrlRecommend::onRadio(int index) {
  // Has to come before the category is set, because it resets the category to 0.
  resetFilter();
  // There is no category 7: the eighth radio is category 8.
  m_category = index <= 6 ? index : index == 7 ? 8 : 0;
  m_page = 1;
  if (m_owner) m_owner->queryGoods(1, m_category, kQueryKind, 0, std::string(), PageSize);
}

void CGuiCtrlRecommend::onButton(int index) {
  switch (index) {
    case 0:
      if (m_page > 1) --m_page;
      break;
    case 1:
      if (m_page < m_pageCount) ++m_page;
      break;
    case 2: {
      const int typed = Gui::leadingNumber(Ci::CUtility::CeguiString2mbc(getEditText(0)));
      // A number past the end goes to the last page: 50 with 20 pages gives 20. Zero or a lower
      // number keeps the current page.
      if (typed > 0) m_page = typed > m_pageCount ? m_pageCount : typed;
      break;
    }
    default: break;
  }
  // Sent for each button, even at the first or last page, with the sort and category kept so that
  // paging stays within the same list.
  if (m_owner) m_owner->queryGoods(m_page, m_category, kQueryKind, m_sort, m_filterText, PageSize);
}

void CGuiCtrlRecommend::onEditChanged(int index, const CEGUI::String& text) {
  if (index != 0) return;
  const std::string typed = Ci::CUtility::CeguiString2mbc(text);
  Gui::keepOrRestore(*this, 0, typed, Gui::isDigitsText(typed, PageDigits, false), m_lastPageText);
}

// ---- cell buttons and the item card ---------------------------------------------------------------

const CGuiCtrlRecommend::Item* CGuiCtrlRecommend::goodsAt(int index) const {
  const Item* cell = getItem(index);
  // A cell that passes has all numbers up to Gender, so the callers index them without further
  // tests.
  return cell && cell->numbers.size() > Gender ? cell : nullptr;
}

void CGuiCtrlRecommend::tryOn(int index) {
  const Item* cell = goodsAt(index);
  IGuiShop::IListener* listener = m_owner ? m_owner->getListener() : nullptr;
  if (!cell || !listener) return;
  const std::vector<int32_t>& n = cell->numbers;
  // The listener gets only 0 or 1: goods for both models, gender 3, are tried on as 1.
  listener->onTryOn(n[GoodsId], n[Type], n[SubType], n[Gender] != 0 ? 1 : 0);
}

void CGuiCtrlRecommend::give(int index) {
  const Item* cell = goodsAt(index);
  if (!cell || !m_owner) return;
  const std::vector<int32_t>& n = cell->numbers;
  // A cell may lack its name or picture, for instance while the picture has not arrived; the owner
  // then gets an empty string.
  const CEGUI::String name = cell->texts.empty() ? CEGUI::String() : cell->texts[0];
  const CEGUI::String picture = cell->images.empty() ? CEGUI::String() : cell->images[0];
  m_owner->openGiveItem(n[GoodsId], n[Type], name, picture, n[Days], n[Gold], n[Silver]);
}

void CGuiCtrlRecommend::addToCart(int index) {
  const Item* cell = goodsAt(index);
  IGuiShop::IListener* listener = m_owner ? m_owner->getListener() : nullptr;
  if (!cell || !listener) return;
  using Ci::CUtility;
  const std::vector<int32_t>& n = cell->numbers;
  const std::string name = cell->texts.empty() ? std::string() : CUtility::CeguiString2mbc(cell->texts[0]);
  const std::string picture = cell->images.empty() ? std::string() : CUtility::CeguiString2mbc(cell->images[0]);
  // Both prices are passed as recorded, and the listener gets name and picture in the multibyte
  // encoding, whereas give hands over CEGUI strings.
  listener->onAddToCart(n[GoodsId], name, n[Gold], n[Silver], n[Days], 1, picture);
}

void CGuiCtrlRecommend::onItemEnter(int index) {
  const Item* cell = goodsAt(index);
  if (!cell) return;
  // The card is looked up on each entry and cast to the interface that can ask for goods; if it is
  // not there, nothing is requested.
  if (auto* card = dynamic_cast<IGuiToolTipItems*>(Gui::Core::Root::getSingleton()->getTooltip(kItemCard)))
    card->requestInfo(cell->numbers[GoodsId]);
}
