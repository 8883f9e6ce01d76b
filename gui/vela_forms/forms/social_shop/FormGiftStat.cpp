/*
 * Shows gift records as summed rows and separately keeps a ranked list of statistics entries.
 * Choosing a radio or showing the window asks the listener for one kind of record; the answer
 * comes back through setSentStat or setReceivedStat, which stores it and rebuilds the one list
 * both kinds share. The ranked entries live in m_items, do not touch the rows, and have their own
 * clearing call.
 */
#include "vela_forms/forms/social_shop/FormGiftStat.h"

#include <climits>

#include "stagecore/CUtility.h"

namespace {

const CEGUI::String kListWindow("GiftStatCtrl");

// Counts from the client add up without wrapping.
int addCounts(int a, int b) {
  int sum = 0;
  // A sum can overflow only when both counts have the same sign, so the sign of b tells which
  // limit was passed: INT_MAX plus 1 stays INT_MAX.
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT_MAX : INT_MIN;
  return sum;
}

// Text1 the gift, Text2 the partner with id, Text3 the count; ints gift id (the key),
// partner id, count.
Gui::Core::ListCtrl::Item statRow(const Gui::_GiftStatInfo& record, int count) {
  Gui::Core::ListCtrl::Item row;
  row.texts = {Ci::CUtility::mbc2CeguiString(record.text1),
               Ci::CUtility::fmtAsCeguiString("%s(%d)", record.text2.c_str(), record.value3),
               Ci::CUtility::fmtAsCeguiString("%d", count)};
  // rebuild relies on this order: it reads the partner id from numbers[1] and the running count
  // from numbers[2].
  row.numbers = {record.value1, record.value3, count};
  return row;
}

}  // namespace

// ---- the list ---------------------------------------------------------------------------

CGuiCtrlGiftStat::CGuiCtrlGiftStat(CGuiFormGiftStat* owner) : m_owner(owner) {}

// Detached here because a virtual call still reaches this class's onDetached, which it would not
// from a base destructor. Window is named because EventProxy has a detach too.
CGuiCtrlGiftStat::~CGuiCtrlGiftStat() { Gui::Core::Window::detach(); }

void CGuiCtrlGiftStat::onAttached() {
  Gui::Core::ListCtrl::onAttached();
  Gui::Core::EventProxy::attach(m_windowName);
}

void CGuiCtrlGiftStat::onDetached() {
  // Undone in the reverse order of onAttached.
  Gui::Core::EventProxy::detach();
  Gui::Core::ListCtrl::onDetached();
}

// ---- the window -----------------------------------------------------------------------------

CGuiFormGiftStat::CGuiFormGiftStat() : m_sheets(new Gui::Core::SheetCtrl()), m_list(new CGuiCtrlGiftStat(this)) {
  setDraggable(true);
}

CGuiFormGiftStat::~CGuiFormGiftStat() {
  delete m_list;
  delete m_sheets;
}

void CGuiFormGiftStat::setListener(void* listener) { m_listener = static_cast<IGuiGiftStat::IListener*>(listener); }

void CGuiFormGiftStat::onAttached() {
  Gui::Core::Form::onAttached();
  if (findCeguiWindow(kListWindow)) m_list->attachByName(kListWindow);
  const CEGUI::String sheetName = m_windowName + "/SheetCtrl";
  if (findCeguiWindow(sheetName)) m_sheets->attachByName(sheetName);
  // Both radios use this single sheet; clearing first keeps a second attach from adding it again.
  m_sheets->clearSheets();
  m_sheets->addSheet(kListWindow);
  m_sheets->selectSheet(0);
}

void CGuiFormGiftStat::onDetached() {
  m_list->Gui::Core::Window::detach();
  m_sheets->detach();
  Gui::Core::Form::onDetached();
}

void CGuiFormGiftStat::onZOrderRefreshed() { m_sheets->refreshZOrder(); }

void CGuiFormGiftStat::onRadio(int index) {
  // Remembered so that show asks for the same kind again when the window reopens.
  m_currentSheet = index;
  choose(index);
}

// Nothing is asked before the client has registered its listener.
void CGuiFormGiftStat::choose(int sheet) {
  setText(1, Ci::CUtility::mbc2CeguiString(sheet != 0 ? "接收用户" : "赠送用户"));
  if (!m_listener) return;
  if (sheet != 0)
    m_listener->onShowSent();
  else
    m_listener->onShowReceived();
}

void CGuiFormGiftStat::show() {
  choose(m_currentSheet);
  showModal();
}

void CGuiFormGiftStat::hide() {
  // Names the base version, since a plain hide() would call this method again.
  Gui::Core::Window::hide();
  endModal();
}

void CGuiFormGiftStat::setSentStat(const std::vector<Gui::_GiftStatInfo>& stats) {
  m_sent = stats;
  // The latest answer is displayed whichever radio is selected.
  rebuild(m_sent);
}

void CGuiFormGiftStat::setReceivedStat(const std::vector<Gui::_GiftStatInfo>& stats) {
  m_received = stats;
  rebuild(m_received);
}

// One row per gift and partner, in the order first seen, with the counts summed.
void CGuiFormGiftStat::rebuild(const std::vector<Gui::_GiftStatInfo>& stats) {
  m_list->clear();
  for (const Gui::_GiftStatInfo& record : stats) {
    Gui::Core::ListCtrl::Item* found = nullptr;
    for (Gui::Core::ListCtrl::Item* row : m_list->findItems(record.value1)) {
      // findItems matches the gift id only, so the partner is compared here. The size test covers
      // both numbers[1] and numbers[2]. Records of gift 5 for partner 9 with counts 2 and 3 become
      // one row of 5; gift 5 for partner 8 gets its own row.
      if (row->numbers.size() > 2 && row->numbers[1] == record.value3) {
        found = row;
        break;
      }
    }
    if (found)
      m_list->setItem(found->index, statRow(record, addCounts(record.value2, found->numbers[2])), true);
    else
      m_list->addItem(statRow(record, record.value2), true);
  }
}

// An entry whose sum passes the first moves to the front; one that passes only the
// entry before it stays.
void CGuiFormGiftStat::addStatItem(const std::string& text1, int key, int amount, const std::string& text2, int value,
                                   const std::string& text3) {
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].key != key) continue;
    // A known key only gains amount; its texts and value stay as first added.
    m_items[i].amount = addCounts(m_items[i].amount, amount);
    if (m_items.front().amount < m_items[i].amount) {
      // Copied before the erase, which would invalidate a reference to the element. With amounts
      // 9, 5, 3, adding 7 to the last gives 10, 9, 5; adding 4 leaves 9, 5, 7.
      const Gui::_GiftStatItemInfo moved = m_items[i];
      m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
      m_items.insert(m_items.begin(), moved);
    }
    return;
  }
  Gui::_GiftStatItemInfo entry;
  entry.text1 = text1;
  entry.key = key;
  entry.amount = amount;
  entry.text2 = text2;
  entry.value = value;
  entry.text3 = text3;
  // Stops at the first smaller amount, so a new entry goes behind equal ones: 5 added to 9, 5, 3
  // lands third.
  auto at = m_items.begin();
  while (at != m_items.end() && !(at->amount < amount)) ++at;
  m_items.insert(at, entry);
}

void CGuiFormGiftStat::getStatItems(std::vector<Gui::_GiftStatItemInfo>& items) { items = m_items; }

// The rows stay until the client's next answer.
void CGuiFormGiftStat::clear() {
  m_sent.clear();
  m_received.clear();
}

void CGuiFormGiftStat::clearStatItems() { m_items.clear(); }
