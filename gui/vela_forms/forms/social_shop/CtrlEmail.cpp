/*
 * Shows one page of mails and turns clicks into requests to the owner or its listener. Row
 * controls pass mail ids to the list, which finds the row again from the id. The page number moves
 * as soon as a button is pressed, and setPage then overwrites it with the reported one. Check
 * marks live in an array apart from the rows, so they survive the refilling of the list and are
 * put back after each page arrives.
 */
#include "vela_forms/forms/social_shop/CtrlEmail.h"

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/Tooltip.h"

namespace {

const char* const kPlayerCard = "TooltipPlayerinfoCard";
const char* const kRed = "tl:FFFF0000 tr:FFFF0000 bl:FFFF0000 br:FFFF0000";
const char* const kWhite = "tl:FFFFFFFF tr:FFFFFFFF bl:FFFFFFFF br:FFFFFFFF";
const char* const kNothingMarked = "请选择要删除的邮件！";

// The player id of a correspondent text "name(id)": between the first "(" and the last
// ")" after it, else the whole text.
int playerOf(const std::string& text) {
  // "Ann(345)" hands on "345". A text such as ")x(" has its brackets in the wrong order and is
  // handed on whole.
  const size_t open = text.find('(');
  const size_t close = text.rfind(')');
  if (open != std::string::npos && close != std::string::npos && close > open)
    return leadingNumber(text.substr(open + 1, close - open - 1));
  return leadingNumber(text);
}

}  // namespace

// ---- rows ----------------------------------------------------------------------------------------

CGuiCtrlEmail::ItemCtrl::ItemCtrl(int row) : Gui::Core::ListCtrl::ItemCtrl(row) {}

void CGuiCtrlEmail::ItemCtrl::onButton(int index) {
  auto* list = dynamic_cast<CGuiCtrlEmail*>(getList());
  if (index != 0 || !list || !m_item || m_item->numbers.empty()) return;
  // The mail's id is sent instead of the row's number, because the row control serves whichever
  // item it currently shows.
  list->openMail(m_item->numbers[0]);
}

void CGuiCtrlEmail::ItemCtrl::onCheck(int, bool selected) {
  auto* list = dynamic_cast<CGuiCtrlEmail*>(getList());
  if (!list || !m_item || m_item->numbers.empty()) return;
  list->checkMail(m_item->numbers[0], selected);
}

// ---- list ----------------------------------------------------------------------------------------

CGuiCtrlEmail::CGuiCtrlEmail(CGuiEmailOwner* owner) : m_owner(owner) {}

// Detached here because virtual calls still reach this class's onDetached; from a base destructor
// they would stop at the base.
CGuiCtrlEmail::~CGuiCtrlEmail() { ListCtrl::detach(); }

void CGuiCtrlEmail::onAttached() {
  ListCtrl::onAttached();
  // The event proxy listens on the same window as the list. onDetached undoes the two in reverse
  // order.
  EventProxy::attach(m_windowName);
  Gui::Core::Tooltip* card = Gui::Core::Root::getSingleton()->getTooltip(kPlayerCard);
  if (!card) return;
  for (int n = 1; n <= CardRows; ++n) {
    const CEGUI::String text = m_windowName + "/Item" + CEGUI::PropertyHelper<int>::toString(n) + "/Text2";
    CEGUI::Window* window = findCeguiWindow(text);
    if (!window) continue;
    // A window that lets the mouse through gets no hover of its own, and the card needs that
    // hover.
    window->setMousePassThroughEnabled(false);
    // Removed before it is added, so attaching again does not leave the same target registered
    // twice.
    card->removeTarget(text);
    card->addTarget(text, Gui::Core::Tooltip::PlaceRight);
  }
}

void CGuiCtrlEmail::onDetached() {
  EventProxy::detach();
  ListCtrl::onDetached();
}

Gui::Core::ListCtrl::ItemCtrl* CGuiCtrlEmail::createItemCtrl(int row) { return new ItemCtrl(row); }

// The first number of a row is its mail id; 0 stands for a missing row or one without numbers.
int CGuiCtrlEmail::mailAt(int index) const {
  const Item* item = getItem(index);
  return item && !item->numbers.empty() ? item->numbers[0] : 0;
}

void CGuiCtrlEmail::openMail(int mailId) {
  if (IGuiEmail::IListener* listener = m_owner ? m_owner->getListener() : nullptr) listener->onOpenEmail(mailId);
}

void CGuiCtrlEmail::onItemDoubleClicked(int index) {
  if (!getItem(index)) return;
  setSelected(index);
  openMail(mailAt(index));
}

void CGuiCtrlEmail::onItemEnter(int index) {
  const Item* item = getItem(index);
  if (!item || item->texts.size() < 2) return;
  auto* card = dynamic_cast<IGuiToolTip*>(Gui::Core::Root::getSingleton()->getTooltip(kPlayerCard));
  // The second text is the correspondent, from which the player id is taken.
  if (card) card->requestInfo(playerOf(Ci::CUtility::CeguiString2mbc(item->texts[1])));
}

// ---- pages ---------------------------------------------------------------------------------------

void CGuiCtrlEmail::setPage(int pageCount, int page, const std::vector<Gui::_tEmailList>& rows, int type) {
  clear();
  m_pageCount = pageCount;
  m_page = page;
  setText(0, Ci::CUtility::fmtAsCeguiString("%d/%d", m_page, m_pageCount));
  for (const Gui::_tEmailList& row : rows) {
    Item item;
    item.texts = {Ci::CUtility::mbc2CeguiString(row.subject), Ci::CUtility::mbc2CeguiString(row.correspondent),
                  Ci::CUtility::mbc2CeguiString(row.time)};
    const CEGUI::String colour = row.unread && (type == 1 || type == 3) ? kRed : kWhite;
    item.textColours.assign(3, colour);
    item.numbers = {row.id};
    // Each row starts unchecked; restoreMarks sets the remembered checks once all rows are in
    // place.
    item.checks = {false};
    // A mail id that occurs twice in the page overwrites its earlier row, so the list may hold
    // fewer rows than it was given.
    const std::vector<Item*> found = findItems(row.id);
    if (!found.empty())
      setItem(found.front()->index, item, false);
    else
      addItem(item, false);
  }
  refresh();
  restoreMarks(m_page);
}

bool CGuiCtrlEmail::isMarked(int page, int row) const {
  if (page < 0 || page >= MarkedPages || row < 0 || row >= PageSize) return false;
  // Marks belong to a page and a row position, not to a mail id. Page 2, row 3 is slot 2 * 7 + 3 =
  // 17. Positions outside the array read as unmarked, and setMark ignores them.
  return m_marks[page * PageSize + row];
}

void CGuiCtrlEmail::setMark(int page, int row, bool marked) {
  if (page < 0 || page >= MarkedPages || row < 0 || row >= PageSize) return;
  m_marks[page * PageSize + row] = marked;
}

void CGuiCtrlEmail::restoreMarks(int page) {
  for (int i = 0; i < getItemCount(); ++i) setChecked(mailAt(i), i, isMarked(page, i));
}

void CGuiCtrlEmail::clearMarks() {
  m_marks.fill(false);
  restoreMarks(m_page);
}

void CGuiCtrlEmail::checkMail(int mailId, bool checked) {
  const std::vector<Item*> found = findItems(mailId);
  // A mail no longer on the page has no row, and so no position whose mark could be changed.
  if (found.empty()) return;
  const int index = found.front()->index;
  setChecked(mailId, index, checked);
  setMark(m_page, index, checked);
}

void CGuiCtrlEmail::onButton(int index) {
  switch (index) {
    case 0:
      // Page 1 is the first page, so there is nothing before it to ask for.
      if (m_page < 2) return;
      --m_page;
      if (m_owner) m_owner->requestPage(m_page);
      break;
    case 1:
      if (m_page >= m_pageCount) return;
      ++m_page;
      if (m_owner) m_owner->requestPage(m_page);
      break;
    case 2: markAll(); break;
    case 3: deleteMarked(); break;
    default: break;
  }
}

void CGuiCtrlEmail::markAll() {
  int marked = 0;
  while (marked < getItemCount() && isMarked(m_page, marked)) ++marked;
  // The loop above stops at the first unmarked row. If rows 0 to 2 of 7 are marked it stops at 3,
  // and all get marked; if all 7 are marked it reaches 7, and all are cleared.
  const bool mark = marked < getItemCount();
  for (int i = 0; i < getItemCount(); ++i) {
    setMark(m_page, i, mark);
    // The check is read back from the marks, so on a page beyond the remembered ones the box stays
    // unchecked, in step with what isMarked reports.
    setChecked(mailAt(i), i, isMarked(m_page, i));
  }
}

void CGuiCtrlEmail::deleteMarked() {
  m_ids.clear();
  for (int i = 0; i < getItemCount(); ++i) {
    if (!isMarked(m_page, i)) continue;
    m_ids.push_back(mailAt(i));
    // The mark goes as soon as the id is collected, since the position may hold another mail once
    // the page is filled again.
    setMark(m_page, i, false);
    setChecked(mailAt(i), i, false);
  }
  if (m_ids.empty()) {
    IGuiMgr* mgr = m_owner ? m_owner->guiMgr() : nullptr;
    IGuiMsgTips* tips = mgr ? mgr->getMsgTips() : nullptr;
    if (tips) tips->addTip(Ci::CUtility::CeguiString2mbc(m_windowName), kNothingMarked, "", 4.0f, 256);
    return;
  }
  // With all rows chosen the page number steps back before it is sent: 7 of 7 on page 3 makes the
  // request name page 2.
  if (static_cast<int>(m_ids.size()) == getItemCount()) --m_page;
  if (m_owner) m_owner->requestDelete(m_page, m_pageCount, m_ids);
  m_ids.clear();
}

// Asks for the page the list shows; the moves of the page number last until the next
// page report.
void CGuiCtrlEmail::onDeleted(int page, int count) {
  if (page != m_page || !m_owner) return;
  // The number is saved before the branches below move m_page, as the request must name the page
  // on screen.
  const int shown = m_page;
  if (count >= PageSize) {
    if (m_page < m_pageCount) {
      ++m_page;
      m_owner->requestPage(shown);
    } else {
      m_owner->requestPage(m_pageCount);
    }
    return;
  }
  if (m_page >= m_pageCount && getItemCount() <= count) {
    if (m_page > 1) {
      --m_page;
      m_owner->requestPage(shown);
    } else {
      m_owner->requestPage(1);
    }
    return;
  }
  m_owner->requestPage(shown);
}
