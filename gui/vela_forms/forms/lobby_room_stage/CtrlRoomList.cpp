/*
 * Keeps one row per room id, splits the rows into pages and passes keyword searches and room
 * entries to the owner. Adding or removing a room changes the rows first, then recounts the pages,
 * then refreshes the label, because the label relies on the new count. The page buttons and the
 * typed page work through m_pages, which holds the current page and the page count. A double click
 * and a row's own button meet in enterRow(), which reads the room id from numbers[0].
 */
#include "vela_forms/forms/lobby_room_stage/CtrlRoomList.h"

#include <algorithm>

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"

namespace {

const char* const kPassword = "set:Skin2 image:ImageRoomStatePassword";
const char* const kClose = "set:Skin2 image:ImageRoomStateClose";
const char* const kVip = "set:Skin2 image:ImageRoomStateVIP";
const char* const kWoman = "set:Skin2 image:ImageWoman";
const char* const kMan = "set:Skin2 image:ImageMan";

CEGUI::String gbk(const char* text) { return Ci::CUtility::mbc2CeguiString(text); }

}  // namespace

const char* const CGuiCtrlRoomList::Placeholder = "键入想搜索的名称";

CGuiCtrlRoomList::CGuiCtrlRoomList(IOwner* owner, PageBoxRule rule) : m_owner(owner), m_pages(PageSize, rule) {}

CGuiCtrlRoomList::~CGuiCtrlRoomList() { Gui::Core::Window::detach(); }

void CGuiCtrlRoomList::onAttached() {
  // The list is attached before the event proxy, and onDetached() undoes the two in reverse.
  Gui::Core::ListCtrl::onAttached();
  Gui::Core::EventProxy::attach(m_windowName);
}

void CGuiCtrlRoomList::onDetached() {
  Gui::Core::EventProxy::detach();
  Gui::Core::ListCtrl::onDetached();
}

// ---- rows -------------------------------------------------------------------------------

CGuiCtrlRoomList::Item CGuiCtrlRoomList::buildRow(const Gui::_tGuiRoomInfo& room) const {
  // Either flag alone blocks the room: its state icons are all left out and its button is
  // disabled. An open room that is not blocked can show the password and VIP icons together.
  const bool blocked = room.entryBlockedA || room.entryBlockedB;
  const bool icons = !blocked;
  Item row;
  // Hidden gender columns get empty texts instead of being left out, so every column keeps its
  // index.
  row.texts = {Ci::CUtility::mbc2CeguiString(room.roomName), Ci::CUtility::fmtAsCeguiString("ID:%d", room.roomId),
               Ci::CUtility::fmtAsCeguiString("%d/%d", room.playerCount, room.capacity),
               m_showGenderColumns ? Ci::CUtility::fmtAsCeguiString("%d", room.femaleCount) : CEGUI::String(),
               m_showGenderColumns ? Ci::CUtility::fmtAsCeguiString("%d", room.maleCount) : CEGUI::String()};
  // A closed room shows the closed icon alone.
  row.images = {
      Ci::CUtility::mbc2CeguiString(room.roomImage), gbk(icons && !room.closed && room.hasPassword ? kPassword : ""),
      gbk(icons && room.closed ? kClose : ""),       gbk(icons && !room.closed && room.membersOnly ? kVip : ""),
      gbk(m_showGenderColumns ? kWoman : ""),        gbk(m_showGenderColumns ? kMan : "")};
  row.buttonsDisabled = {blocked};
  // The id is the key by which findItems() finds the row again, and the value enterRow() sends to
  // the owner.
  row.numbers = {room.roomId};
  return row;
}

void CGuiCtrlRoomList::addRoom(const Gui::_tGuiRoomInfo& room) {
  const Item row = buildRow(room);
  const std::vector<Item*> same = findItems(room.roomId);
  int index = 0;
  if (!same.empty()) {
    index = same.front()->index;
    setItem(index, row, false);
  } else {
    addItem(row, false);
    // A new row goes to the end, so its index is the new count less one.
    index = getItemCount() - 1;
  }
  updateScrollbar();
  recountPages();
  // Taken before the label update, which may scroll the list. With 12 as the first visible row, a
  // change in rows 12 to 23 redraws, while one in row 24 does not.
  const int first = getFirstVisible();
  updatePageLabel();
  // Rows off the page shown need no redraw; a scroll has redrawn already.
  if (first == getFirstVisible() && index >= first && index < first + PageSize) redraw(0);
}

void CGuiCtrlRoomList::recountPages() { m_pages.recount(getItemCount()); }

void CGuiCtrlRoomList::removeRoom(int roomId) {
  const std::vector<Item*> same = findItems(roomId);
  // An unknown id changes nothing, so the page count and label need no refresh.
  if (same.empty()) return;
  removeItem(same.front()->index);
  recountPages();
  updatePageLabel();
}

// ---- paging -----------------------------------------------------------------------------

void CGuiCtrlRoomList::updatePageLabel() { m_pages.show(*this, 0); }

// Sets the label directly instead of through updatePageLabel(). The rows are not touched here.
void CGuiCtrlRoomList::resetPaging() {
  m_pages.reset();
  setText(0, "0/0");
}

// Edit box 1 holds the typed page; box 0 holds the keyword.
void CGuiCtrlRoomList::gotoTypedPage() { m_pages.gotoTyped(Ci::CUtility::CeguiString2mbc(getEditText(1))); }

void CGuiCtrlRoomList::onButton(int index) {
  switch (index) {
    case 0: searchButton(); break;
    case 1: m_pages.previous(); break;
    case 2: m_pages.next(); break;
    case 3: gotoTypedPage(); break;
    default: break;
  }
  // The label is refreshed after every button, since three of the four can change the page.
  updatePageLabel();
}

// Only the page box is checked while typing. A change in the keyword box does nothing, so a room
// search starts from its button alone.
void CGuiCtrlRoomList::onEditChanged(int index, const CEGUI::String& text) {
  if (index == 1) m_pages.checkBox(*this, 1, text);
}

// ---- search box ---------------------------------------------------------------------------

void CGuiCtrlRoomList::tip(const char* text) {
  // The tip is dropped silently when the owner, the manager or the tip window is absent.
  IGuiMgr* mgr = m_owner ? m_owner->guiMgr() : nullptr;
  IGuiMsgTips* tips = mgr ? mgr->getMsgTips() : nullptr;
  if (tips) tips->addTip(Ci::CUtility::CeguiString2mbc(m_windowName), text, "", 4.0f, 256);
}

// The placeholder counts as an empty box.
void CGuiCtrlRoomList::searchButton() {
  const std::string text = Ci::CUtility::CeguiString2mbc(getEditText(0));
  if (text.empty() || text == Placeholder) {
    tip("搜索关键字不能为空");
    return;
  }
  if (m_owner) m_owner->search(text);
}

void CGuiCtrlRoomList::onMouseButtonDown(CEGUI::MouseButton) {
  // A mouse press puts the hint back only into an empty box, so a typed keyword is never
  // overwritten.
  if (getEditText(0).empty()) setEditText(0, gbk(Placeholder), false);
}

void CGuiCtrlRoomList::onEditClick(int, const CEGUI::String& text) {
  // Only the exact hint is removed; a keyword already typed survives a click into the box.
  if (Ci::CUtility::CeguiString2mbc(text) == Placeholder) setEditText(0, CEGUI::String(), false);
}

// ---- entering -----------------------------------------------------------------------------

void CGuiCtrlRoomList::onItemDoubleClicked(int index) { enterRow(index); }

void CGuiCtrlRoomList::enterRow(int index) {
  // The selection moves first, even to an index without a room, and then only a row with an id is
  // entered.
  setSelected(index);
  const Item* row = getItem(index);
  if (row && !row->numbers.empty() && m_owner) m_owner->enterRoom(row->numbers[0]);
}

// Rows are made as RowCtrl so that a press on a row's own button finds its way to enterRow().
Gui::Core::ListCtrl::ItemCtrl* CGuiCtrlRoomList::createItemCtrl(int row) { return new RowCtrl(row); }

// The row's index counts the rows above the page, as the double click's does.
void CGuiCtrlRoomList::RowCtrl::onButton(int index) {
  // m_list is held as a base type, so the cast is needed to reach enterRow(); for another kind of
  // list it gives null and the press is ignored.
  auto* list = dynamic_cast<CGuiCtrlRoomList*>(m_list);
  if (list && index == 0) list->enterRow(m_rowIndex);
}
