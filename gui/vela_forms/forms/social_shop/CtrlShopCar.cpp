/*
 * Keeps the cart in the list rows themselves: the int cells hold what buying, lookup and the
 * totals read back, and there is no second store. Adding, removing, clearing and turning pages end
 * in updateTotals, which corrects the page, scrolls and rewrites the texts. Removal, clearing and
 * buying are reported to the owner's listener; without one the report is dropped, but the cart
 * still changes.
 */
#include "vela_forms/forms/social_shop/CtrlShopCar.h"

#include "gui/IGuiShellWindows.h"
#include "stagecore/CUtility.h"
#include "vela_forms/forms/social_shop/GiftRows.h"
#include "vela_forms/forms/social_shop/ShopRows.h"

namespace {

// A goods' days equal to this value are shown as lifetime instead of a day count.
const int kLifetime = 999999999;
const float kTipSeconds = 4.0f;
const int kTipStyle = 256;

}  // namespace

void CGuiCtrlShopCar::ItemCtrl::onButton(int index) {
  auto* cart = dynamic_cast<CGuiCtrlShopCar*>(m_list);
  const Item* entry = cart ? cart->getItem(m_rowIndex) : nullptr;
  // The id is passed by value, so it stays valid while removeEntry takes the row out.
  if (index == 0 && entry && !entry->numbers.empty()) cart->removeEntry(entry->numbers[GoodsId]);
}

CGuiCtrlShopCar::CGuiCtrlShopCar(IOwner* owner) : m_owner(owner) {}

// Detaches while this class still exists, so a virtual call made on the way can reach its
// overrides; from a base destructor it could not.
CGuiCtrlShopCar::~CGuiCtrlShopCar() { Gui::Core::Window::detach(); }

Gui::Core::ListCtrl::ItemCtrl* CGuiCtrlShopCar::createItemCtrl(int row) { return new ItemCtrl(row); }

void CGuiCtrlShopCar::onAttached() {
  Gui::Core::ListCtrl::onAttached();
  Gui::Core::EventProxy::attach(m_windowName);
}

void CGuiCtrlShopCar::onDetached() {
  Gui::Core::EventProxy::detach();
  Gui::Core::ListCtrl::onDetached();
}

void CGuiCtrlShopCar::showTip(const std::string& text) {
  IGuiMgr* mgr = m_owner ? m_owner->guiMgr() : nullptr;
  IGuiMsgTips* tips = mgr ? mgr->getMsgTips() : nullptr;
  if (tips) tips->addTip(Ci::CUtility::CeguiString2mbc(m_windowName), text, "", kTipSeconds, kTipStyle);
}

void CGuiCtrlShopCar::addEntry(int goodsId, const std::string& name, int gold, int silver, int days, int count,
                               const std::string& picture) {
  using Ci::CUtility;
  // The tenth entry is still accepted; with ten in the cart the next is refused with a tip and
  // nothing changes.
  if (getItemCount() >= MaxEntries) {
    showTip("购物车已经满了");
    return;
  }
  showTip(name + " 成功的加入到您的\n购物车");
  Item entry;
  // The price text shows gold when there is some, otherwise silver with its unit.
  entry.texts = {CUtility::fmtAsCeguiString("%s", name.c_str()),
                 gold > 0 ? CUtility::fmtAsCeguiString("%d", gold) : CUtility::fmtAsCeguiString("%d银币", silver),
                 days == kLifetime ? CUtility::mbc2CeguiString("终身") : CUtility::fmtAsCeguiString("%d天", days)};
  entry.images = {CUtility::mbc2CeguiString(picture)};
  // The order must match the enum in the header, by which the cells are read.
  entry.numbers = {goodsId, days, count, gold, silver};
  addItem(entry, true);
  updateTotals();
}

void CGuiCtrlShopCar::removeEntry(int goodsId) {
  const std::vector<Item*> entries = findItems(goodsId);
  if (!entries.empty()) {
    // The listener is told before the row goes, so the entry can still be looked up during the
    // call.
    if (IGuiShop::IListener* listener = m_owner ? m_owner->getListener() : nullptr) listener->onRemoveFromCart(goodsId);
    removeItem(entries.front()->index);
  }
  updateTotals();
}

bool CGuiCtrlShopCar::getEntry(int goodsId, Gui::_tItemBuyInfo* out) const {
  const std::vector<Item*> entries = findItems(goodsId);
  // With a null out this only tells whether the goods are in the cart.
  if (!out) return !entries.empty();
  // Entries with counts 2 and 3 give 5. If none is found, only the count is set, to 0, and the
  // other fields keep their values.
  out->count = 0;
  for (const Item* entry : entries) {
    const std::vector<int32_t>& n = entry->numbers;
    out->goodsId = n[GoodsId];
    out->gold = n[Gold];
    out->silver = n[Silver];
    out->days = n[Days];
    out->count += n[Count];
  }
  return !entries.empty();
}

void CGuiCtrlShopCar::empty() {
  if (IGuiShop::IListener* listener = m_owner ? m_owner->getListener() : nullptr) listener->onCartCleared();
  clear();
  updateTotals();
}

void CGuiCtrlShopCar::updateTotals() {
  const int entries = getItemCount();
  // Rounds up: seven entries give 1 + 1 = 2 pages. An empty cart gives 0, raised to 1 below.
  m_pageCount = entries / PageSize + (entries % PageSize != 0 ? 1 : 0);
  if (m_pageCount < 1) m_pageCount = 1;
  // A page past the last, after removals, would show an empty page.
  if (m_page < 1) m_page = 1;
  if (m_page > m_pageCount) m_page = m_pageCount;
  setFirstVisible(static_cast<float>((m_page - 1) * PageSize));
  // Summed in 64 bits because ten int prices together can exceed an int.
  long long gold = 0, silver = 0;
  for (int i = 0; i < entries; ++i) {
    gold += getItem(i)->numbers[Gold];
    silver += getItem(i)->numbers[Silver];
  }
  using Ci::CUtility;
  setText(2, CUtility::fmtAsCeguiString("%d/%d", m_page, m_pageCount));
  setText(0, CUtility::fmtAsCeguiString("%lld", gold));
  setText(1, CUtility::fmtAsCeguiString("%lld", silver));
}

void CGuiCtrlShopCar::onButton(int index) {
  switch (index) {
    case 0: {
      std::vector<Gui::_tItemBuyInfo> cart;
      for (int i = 0; i < getItemCount(); ++i) {
        const std::vector<int32_t>& n = getItem(i)->numbers;
        Gui::_tItemBuyInfo info;
        info.goodsId = n[GoodsId];
        info.gold = n[Gold];
        info.silver = n[Silver];
        info.days = n[Days];
        info.count = n[Count];
        cart.push_back(info);
      }
      // The listener gets a pointer to a local vector, valid only during the call. The cart is not
      // emptied here.
      if (IGuiShop::IListener* listener = m_owner ? m_owner->getListener() : nullptr) listener->onBuyCart(&cart);
      break;
    }
    case 1: {
      const int typed = Gui::leadingNumber(Ci::CUtility::CeguiString2mbc(getEditText(0)));
      // No usable number, or the page already shown, leaves everything as it is. A number past the
      // end goes to the last page: 9 typed with two pages gives 2.
      if (typed < 1 || typed == m_page) return;
      m_page = typed > m_pageCount ? m_pageCount : typed;
      break;
    }
    case 2:
      if (m_page > 1) --m_page;
      break;
    case 3:
      if (m_page < m_pageCount) ++m_page;
      break;
    default: break;
  }
  updateTotals();
}

void CGuiCtrlShopCar::onEditChanged(int index, const CEGUI::String& text) {
  if (index != 0) return;
  // Text that fails the digit check empties the page box. The limit of nine digits keeps the
  // number within an int.
  if (!Gui::isDigitsText(Ci::CUtility::CeguiString2mbc(text), PageDigits, false))
    setEditText(0, CEGUI::String(), false);
}
