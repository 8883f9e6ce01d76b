/*
 * Drives the modal dialog that sends one shop item to another player. show() stores the item,
 * period and price, a pick in the friend list or typing fills the receiver box, and send() reads
 * the boxes again and hands everything to the listener of the shop window. Each change in a box is
 * checked and passed on together with the last text accepted there. send() disables the send and
 * cancel buttons, and show() or reset() enables them again.
 */
#include "vela_forms/forms/social_shop/FormGiveItem.h"

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"
#include "vela_forms/forms/social_shop/GiftRows.h"

namespace {

void setEnabled(CEGUI::Window* window, bool enabled) {
  if (window) window->setEnabled(enabled);
}

// Empty, or a line-feed start, or at least one character besides spaces and line feeds.
bool isMessageText(const std::string& text) {
  if (text.empty()) return true;
  // The limit counts bytes of the converted text, not characters, and comes before the line-feed
  // rule: 202 bytes fail even when the first is a line feed.
  if (text.size() > CGuiFormGiveItem::MaxMessageBytes) return false;
  if (text[0] == '\n') return true;
  return text.find_first_not_of(" \n") != std::string::npos;
}

}  // namespace

CGuiFormGiveItem::CGuiFormGiveItem() = default;
CGuiFormGiveItem::~CGuiFormGiveItem() = default;

void CGuiFormGiveItem::setListener(void* listener) { m_listener = static_cast<IGuiGiveItem::IListener*>(listener); }

// Null while the dialog is detached, so each caller has to check the result or pass it to
// setEnabled(), which accepts null.
CEGUI::Window* CGuiFormGiveItem::child(const char* suffix) const {
  return isAttached() ? findCeguiWindow(m_windowName + suffix) : nullptr;
}

void CGuiFormGiveItem::onAttached() {
  Gui::Core::Form::onAttached();
  const CEGUI::String friends = m_windowName + "/Listbox1";
  subscribeNamed(friends, CEGUI::Window::EventMouseClick, &CGuiFormGiveItem::evFriendClick, this);
  subscribeNamed(friends, CEGUI::Window::EventDeactivated, &CGuiFormGiveItem::evFriendDeactivated, this);
}

// ---- showing ----------------------------------------------------------------------------------

void CGuiFormGiveItem::show(int itemId, int /*ignored*/, const CEGUI::String& name, const CEGUI::String& image,
                            int days, int gold, int silver) {
  using Ci::CUtility;
  setImage(0, image);
  setText(0, name);
  setEnabled(child("/Button2"), true);
  setEnabled(child("/ButtonCancel"), true);
  // The count box is locked, so the count stays what the box already holds, such as the "1" put
  // there by reset().
  setEnabled(child("/Edit1"), false);
  // Only one price is shown and gold wins: 5 gold and 300 silver reads "5 金币", 0 gold and 300
  // silver reads "300 银币". Both amounts are still kept and sent.
  setText(1, gold > 0 ? CUtility::fmtAsCeguiString("%d 金币", gold) : CUtility::fmtAsCeguiString("%d 银币", silver));
  setText(2, days == Lifetime ? CUtility::mbc2CeguiString("终身") : CUtility::fmtAsCeguiString("%d天", days));
  m_itemId = itemId;
  m_days = days;
  m_gold = gold;
  m_silver = silver;
  showModal();
}

void CGuiFormGiveItem::hide() {
  endModal();
  Gui::Core::Window::hide();
}

// Empties the labels and boxes and closes the dialog. The stored item, price and receiver id stay
// as they were; send() takes the receiver from its box, not from the stored id.
void CGuiFormGiveItem::reset(int /*ignored1*/, int /*ignored2*/) {
  m_lastMessage.clear();
  for (int i = 0; i < 3; ++i) setText(i, CEGUI::String());
  setEditText(0, "1", false);
  setEditText(1, CEGUI::String(), false);
  setEditText(2, CEGUI::String(), false);
  setEnabled(child("/Button2"), true);
  setEnabled(child("/ButtonCancel"), true);
  hide();
}

// ---- friends ----------------------------------------------------------------------------------

void CGuiFormGiveItem::addFriend(int id, const std::string& name) {
  auto* list = dynamic_cast<CEGUI::Listbox*>(child("/Listbox1"));
  // Without the list box, as while detached, the friend is dropped and not kept for later.
  if (!list) return;
  const CEGUI::String text = Ci::CUtility::fmtAsCeguiString("%s(%d)", name.c_str(), id);
  for (size_t i = 0; i < list->getItemCount(); ++i) {
    CEGUI::ListboxItem* item = list->getListboxItemFromIndex(i);
    // The id is the key, so one player has one row: a second call with id 42 changes the text to
    // "newname(42)" and adds nothing.
    if (static_cast<int>(item->getID()) == id) {
      item->setText(text);
      // The list box does not notice a change made directly to an item, so it has to be told to
      // lay out and redraw.
      list->handleUpdatedItemData();
      return;
    }
  }
  list->addItem(Gui::brushedItem(text, id, "set:Skin_Button image:FriendList-ButtonHover"));
}

bool CGuiFormGiveItem::evFriendClick(const CEGUI::EventArgs&) {
  auto* list = dynamic_cast<CEGUI::Listbox*>(child("/Listbox1"));
  if (!list) return true;
  // A click that selects no row leaves the receiver box alone and still closes the list.
  if (CEGUI::ListboxItem* item = list->getFirstSelectedItem()) {
    m_receiverId = static_cast<int>(item->getID());
    setEditText(1, Ci::CUtility::fmtAsCeguiString("%d", m_receiverId), false);
  }
  list->hide();
  return true;
}

bool CGuiFormGiveItem::evFriendDeactivated(const CEGUI::EventArgs&) {
  if (CEGUI::Window* list = child("/Listbox1")) list->hide();
  return true;
}

// ---- buttons and boxes ------------------------------------------------------------------------

void CGuiFormGiveItem::tip(const char* edit, const char* text) {
  IGuiMsgTips* tips = m_mgr ? m_mgr->getMsgTips() : nullptr;
  if (tips) tips->addTip(Ci::CUtility::CeguiString2mbc(m_windowName + edit), text, "", 3.0f, 256);
}

void CGuiFormGiveItem::send() {
  using Ci::CUtility;
  const std::string receiverText = CUtility::CeguiString2mbc(getEditText(1));
  const int receiver = Gui::leadingNumber(receiverText);
  // The receiver is checked before the count, and either failure shows a tip at its box and
  // returns with nothing sent and the buttons still enabled.
  if (receiver < 1) {
    tip("/Edit2", "没有填入用户idx~");
    return;
  }
  m_receiverId = receiver;
  m_count = Gui::leadingNumber(CUtility::CeguiString2mbc(getEditText(0)));
  if (m_count <= 0) {
    tip("/Edit1", "数量非法，请重新输入");
    return;
  }
  IGuiShop* shop = m_mgr ? m_mgr->getShop() : nullptr;
  IGuiShop::IListener* buyer = shop ? shop->getListener() : nullptr;
  if (buyer)
    buyer->onBuyItem(m_itemId, m_receiverId, receiverText, m_count, m_days, m_gold, m_silver,
                     CUtility::CeguiString2mbc(getEditText(2)));
  setEnabled(child("/Button2"), false);
  setEnabled(child("/ButtonCancel"), false);
  if (shop) shop->show();
}

void CGuiFormGiveItem::onButton(int index) {
  if (index == 0) {
    if (CEGUI::Window* list = child("/Listbox1")) {
      list->show();
      // The list must be active to lose activation later; that event is what closes it when the
      // user clicks elsewhere.
      list->activate();
    }
  } else if (index == 1) {
    send();
  }
}

void CGuiFormGiveItem::onEditChanged(int index, const CEGUI::String& text) {
  const std::string typed = Ci::CUtility::CeguiString2mbc(text);
  std::string* last = nullptr;
  bool accepted = false;
  if (index == 0 || index == 1) {
    last = index == 0 ? &m_lastCount : &m_lastReceiver;
    // Nine digits keep the number inside an int: 999999999 is below 2147483647.
    accepted = Gui::isCountText(typed, MaxNumberDigits, true);
  } else if (index == 2) {
    last = &m_lastMessage;
    accepted = isMessageText(typed);
  }
  // An index other than 0 to 2 leaves last null and is ignored.
  if (last) Gui::keepOrRestore(*this, index, typed, accepted, *last);
}
