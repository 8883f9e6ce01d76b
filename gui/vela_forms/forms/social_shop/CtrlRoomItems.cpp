/*
 * Turns the room's gift records into list rows and reports a clicked row to the owner's listener
 * together with the chosen receiver and count. setGifts stores the records and builds the rows;
 * setMoney runs it again because the captions depend on the coins held. The receiver and count
 * come from two drop-down windows that are looked up by name and may be absent. Page changes end
 * in showPage, which corrects the page number and scrolls the list.
 */
#include "vela_forms/forms/social_shop/CtrlRoomItems.h"

#include "basekit/CUtility.h"
#include "stagecore/CUtility.h"
#include "vela_forms/forms/social_shop/GiftRows.h"

namespace {

// The record's values: gold, silver, luxury, effect type, five effect ids, five endpoints.
enum { Gold = 0, Silver = 1, Luxury = 2, EffectType = 3 };
// This gift's caption is its bare text, without a price or a coin check.
const int kSongDoll = 200011;
const char* const kSongRequestDoll = "点歌娃娃";

}  // namespace

CGuiCtrlRoomItems::CGuiCtrlRoomItems(IOwner* owner) : m_owner(owner) {}

CGuiCtrlRoomItems::~CGuiCtrlRoomItems() = default;

// Looked up by name on each call, so no window pointer is kept that could go stale; callers test
// the result for null.
CEGUI::Window* CGuiCtrlRoomItems::receiverList() const { return findCeguiWindow(m_receiverListName); }
CEGUI::Window* CGuiCtrlRoomItems::countList() const { return findCeguiWindow(m_countListName); }

// The event proxy is attached before the drop-downs are subscribed, and a drop-down that is not
// found gets no subscriptions.
void CGuiCtrlRoomItems::onAttached() {
  Gui::Core::ListCtrl::onAttached();
  Gui::Core::EventProxy::attach(m_windowName);
  if (receiverList()) {
    subscribeNamed(m_receiverListName, CEGUI::Window::EventMouseClick, &CGuiCtrlRoomItems::evReceiverClick, this);
    subscribeNamed(m_receiverListName, CEGUI::Window::EventMouseMove, &CGuiCtrlRoomItems::evListMove, this);
    subscribeNamed(m_receiverListName, CEGUI::Window::EventDeactivated, &CGuiCtrlRoomItems::evListDeactivated, this);
  }
  if (countList()) {
    subscribeNamed(m_countListName, CEGUI::Window::EventMouseClick, &CGuiCtrlRoomItems::evCountClick, this);
    subscribeNamed(m_countListName, CEGUI::Window::EventDeactivated, &CGuiCtrlRoomItems::evListDeactivated, this);
  }
  Gui::fillCountList(countList());
}

// Undoes onAttached in reverse: the event proxy goes first, then the list.
void CGuiCtrlRoomItems::onDetached() {
  Gui::Core::EventProxy::detach();
  Gui::Core::ListCtrl::onDetached();
}

// ---- drop-downs -------------------------------------------------------------------------------

void CGuiCtrlRoomItems::hideLists() {
  if (CEGUI::Window* list = receiverList()) list->hide();
  if (CEGUI::Window* list = countList()) list->hide();
}

// Takes the picked item's text into edit 0 and its id as the receiver. With nothing selected the
// former receiver stays, and the list closes either way.
bool CGuiCtrlRoomItems::evReceiverClick(const CEGUI::EventArgs&) {
  auto* list = dynamic_cast<CEGUI::Listbox*>(receiverList());
  if (!list) return false;
  if (CEGUI::ListboxItem* item = list->getFirstSelectedItem()) {
    setEditText(0, item->getText(), false);
    m_receiverId = static_cast<int>(item->getID());
  }
  list->hide();
  return false;
}

bool CGuiCtrlRoomItems::evCountClick(const CEGUI::EventArgs&) {
  Gui::pickIntoEdit(countList(), *this, 1);
  return false;
}

bool CGuiCtrlRoomItems::evListMove(const CEGUI::EventArgs&) { return false; }

// Either list losing activation closes both.
bool CGuiCtrlRoomItems::evListDeactivated(const CEGUI::EventArgs&) {
  hideLists();
  return true;
}

// The added receiver becomes the current one at once, even when the list window is absent.
void CGuiCtrlRoomItems::addReceiver(int id, const std::string& name) {
  const CEGUI::String shown = Ci::CUtility::mbc2CeguiString(Co::CUtility::divideString(name, 0, 13, 3));
  m_receiverId = id;
  if (auto* list = dynamic_cast<CEGUI::Listbox*>(receiverList())) {
    // Runs from the back so that a removal does not shift the indexes still to be visited.
    for (size_t i = list->getItemCount(); i-- > 0;) {
      CEGUI::ListboxItem* item = list->getListboxItemFromIndex(i);
      if (static_cast<int>(item->getID()) == id) list->removeItem(item);
    }
    list->addItem(Gui::brushedItem(shown, id));
  }
  setEditText(0, shown, false);
  fitReceiverList();
}

// The list's height holds its items and 12 pixels; its bottom edge stays.
void CGuiCtrlRoomItems::fitReceiverList() {
  auto* list = dynamic_cast<CEGUI::Listbox*>(receiverList());
  if (!list) return;
  float height = 12;
  for (size_t i = 0; i < list->getItemCount(); ++i) height += list->getListboxItemFromIndex(i)->getPixelSize().d_height;
  CEGUI::URect area = list->getArea();
  // Only the top edge moves: three items 16 pixels high give 12 + 48 = 60, so the top lies 60
  // pixels above the bottom.
  area.d_min.d_y = area.d_max.d_y - CEGUI::UDim(0, height);
  list->setArea(area);
}

// ---- rows -------------------------------------------------------------------------------------

CEGUI::String CGuiCtrlRoomItems::caption(const Gui::_tGuiRoomGift& gift, bool checked) const {
  using Ci::CUtility;
  // Gold is tested before silver, so a gift priced in both shows its gold price. With checked set,
  // a price above the coins held gives the refusal text instead: 50 gold held against a price of
  // 100 does, 100 against 100 does not. A gift with neither price gets an empty caption.
  const int gold = gift.values[Gold];
  const int silver = gift.values[Silver];
  if (gift.id == kSongDoll) return CUtility::mbc2CeguiString(gift.text1);
  if (gold >= 1) {
    if (checked && m_gold < gold) return CUtility::mbc2CeguiString("很抱歉,您的金币不足支付");
    if (checked && gift.text1 == kSongRequestDoll)
      return CUtility::fmtAsCeguiString("%s( %d 金币)\"Vivra美女积分礼物\"", gift.text1.c_str(), gold);
    return CUtility::fmtAsCeguiString("%s( %d 金币)", gift.text1.c_str(), gold);
  }
  if (silver >= 1) {
    if (checked && m_silver < silver) return CUtility::mbc2CeguiString("很抱歉,您的银币不足支付");
    return CUtility::fmtAsCeguiString("%s( %d 银币)", gift.text1.c_str(), silver);
  }
  return CEGUI::String();
}

// An empty picture or caption leaves its list unset.
CGuiCtrlRoomItems::Item CGuiCtrlRoomItems::buildRow(const Gui::_tGuiRoomGift& gift, bool checked) const {
  Item row;
  const CEGUI::String picture = Gui::giftPicture(gift.text2);
  if (!picture.empty()) row.images = {picture};
  const CEGUI::String text = caption(gift, checked);
  if (!text.empty()) row.tooltips = {text};
  // The cells are id, luxury and effect type at 0 to 2, values 4 to 13 at 3 to 12, then gold at 13
  // and silver at 14. onItemClicked reads the first four by position, so this order must hold.
  row.numbers = {gift.id, gift.values[Luxury], gift.values[EffectType]};
  for (int i = 4; i < 14; ++i) row.numbers.push_back(gift.values[i]);
  row.numbers.push_back(gift.values[Gold]);
  row.numbers.push_back(gift.values[Silver]);
  return row;
}

void CGuiCtrlRoomItems::setGifts(const std::vector<Gui::_tGuiRoomGift>& gifts, bool hideSpecial) {
  // The list may be the stored one itself.
  const std::vector<Gui::_tGuiRoomGift> copy = gifts;
  // The full list is kept, hidden gifts included, so that setMoney can build the rows again with
  // the same flag.
  m_gifts = copy;
  m_hideSpecial = hideSpecial;
  clear();
  for (const Gui::_tGuiRoomGift& gift : copy) {
    if (Gui::isHiddenGift(gift.id, hideSpecial)) continue;
    // A repeated id overwrites its earlier row, so each id has one row and the last record wins.
    const std::vector<Item*> rows = findItems(gift.id);
    if (rows.empty())
      addItem(buildRow(gift, true), false);
    else
      setItem(rows.front()->index, buildRow(gift, false), false);
  }
  // Rounds up: nine rows give (9 + 3) / 4 = 3 pages. No rows give 0, which showPage raises to 1.
  m_pageCount = (getItemCount() + PageSize - 1) / PageSize;
  showPage();
}

void CGuiCtrlRoomItems::setGiftImage(int id, const std::string& file) { Gui::setRowPicture(*this, id, file); }

void CGuiCtrlRoomItems::setMoney(int gold, int silver) {
  setText(0, Ci::CUtility::fmtAsCeguiString("%d", gold));
  setText(1, Ci::CUtility::fmtAsCeguiString("%d", silver));
  // The coins must be stored before setGifts runs, since caption compares the prices with them.
  m_gold = gold;
  m_silver = silver;
  setGifts(m_gifts, m_hideSpecial);
}

void CGuiCtrlRoomItems::showPage() {
  if (m_pageCount < 1) m_pageCount = 1;
  // A page out of range falls back to the first one, not to the last.
  if (m_currentPage < 1 || m_currentPage > m_pageCount) m_currentPage = 1;
  refresh();
  // Page 3 starts at row (3 - 1) * 4 = 8.
  setFirstVisible(static_cast<float>((m_currentPage - 1) * PageSize));
}

// ---- input ------------------------------------------------------------------------------------

void CGuiCtrlRoomItems::onItemClicked(int index) {
  setSelected(index);
  const Item* row = getItem(index);
  // The four cells read below must exist.
  if (!row || row->numbers.size() < 4) return;
  // The count is read from edit 1 at the moment of the click; the receiver id is 0 until one has
  // been added or picked.
  const int count = Gui::leadingNumber(Ci::CUtility::CeguiString2mbc(getEditText(1)));
  IGuiGifts::IListener* listener = m_owner ? m_owner->giftsListener() : nullptr;
  if (listener)
    listener->onGiveGift(m_receiverId, row->numbers[0], row->numbers[1], row->numbers[2], row->numbers[3], count);
}

void CGuiCtrlRoomItems::onButton(int index) {
  switch (index) {
    case 0:
      if (m_currentPage > 1) --m_currentPage;
      break;
    case 1:
      if (m_currentPage < m_pageCount) ++m_currentPage;
      break;
    case 2:
      if (IGuiGifts::IListener* listener = m_owner ? m_owner->giftsListener() : nullptr)
        listener->onClickedBtnRecharge();
      break;
    case 3: Gui::toggleList(receiverList()); break;
    case 4: Gui::toggleList(countList()); break;
    default: break;
  }
  // Runs for each button, so the page is shown again even when only a drop-down was toggled.
  showPage();
}

void CGuiCtrlRoomItems::onEditChanged(int index, const CEGUI::String& text) {
  // Only the count box is checked; edit 0 holds the receiver's name.
  if (index != 1) return;
  const std::string typed = Ci::CUtility::CeguiString2mbc(text);
  Gui::keepOrRestore(*this, 1, typed, Gui::isCountText(typed, MaxCountDigits, false), m_lastCount);
}
