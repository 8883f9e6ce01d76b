/*
 * Shows a list of items through a limited set of row windows found under the list's own window.
 * The items are clones owned by the list, numbered by position and also indexed by their first
 * number. Redrawing copies the item at m_firstVisible + i into row i, so changes to items or
 * selection become visible through redraw. Mouse events go the other way: the window name gives
 * the row, the row gives the item index, and the onItem handlers receive it. Code that moves items
 * must keep array position, item index, key index and selection in step.
 */
#include "vela_forms/core/ListCtrl.h"

#include <algorithm>

#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/ABConverter.h"
#include "vela_forms/core/Names.h"

namespace Gui {
namespace Core {

namespace Compat = Ci::CeguiCompat;

namespace {

// Window and property names count from 1 while cells count from 0, so numbered("Text", 0) gives
// "Text1".
CEGUI::String numbered(const char* kind, size_t i) {
  return CEGUI::String(kind) + CEGUI::PropertyHelper<int>::toString(static_cast<int>(i) + 1);
}

// A cell of a column the item may lack: the empty text or 0 then.
CEGUI::String textAt(const ListCtrl::Item* item, int column) {
  if (column < 0 || column >= static_cast<int>(item->texts.size())) return CEGUI::String();
  return item->texts[column];
}

int32_t numberAt(const ListCtrl::Item* item, int column) {
  if (column < 0 || column >= static_cast<int>(item->numbers.size())) return 0;
  return item->numbers[column];
}

CEGUI::String initials(const CEGUI::String& text) {
  const std::string gbk = Ci::CUtility::CeguiString2mbc(text);
  // The output has room for as many bytes as the GBK input plus a terminator, so the conversion
  // must not yield more bytes than it reads.
  std::vector<char> out(gbk.size() + 1, '\0');
  CABConverter().convert(gbk.c_str(), out.data());
  return Ci::CUtility::mbc2CeguiString(out.data());
}

// Valid just for handlers subscribed to mouse events, since the cast is unchecked.
const CEGUI::MouseEventArgs& mouse(const CEGUI::EventArgs& args) {
  return static_cast<const CEGUI::MouseEventArgs&>(args);
}

}  // namespace

// ---- item -------------------------------------------------------------------------------

ListCtrl::Item::Item() = default;
ListCtrl::Item::~Item() = default;
ListCtrl::Item* ListCtrl::Item::clone() const { return new Item(*this); }

// ---- row control ------------------------------------------------------------------------

ListCtrl::ItemCtrl::ItemCtrl(int row) : m_rowIndex(row) {}

ListCtrl::ItemCtrl::~ItemCtrl() {
  detach();
  delete m_item;
}

void ListCtrl::ItemCtrl::onAttached() {
  Button::onAttached();
  EventProxy::attach(m_windowName);
}

void ListCtrl::ItemCtrl::onDetached() {
  // Detaching runs in the reverse order of attaching: the event side first, then the Button base.
  EventProxy::detach();
  Button::onDetached();
}

void ListCtrl::ItemCtrl::onMouseWheel(float change) {
  // The row passes the wheel on so that scrolling also works while the pointer is over a row.
  if (m_list) m_list->onMouseWheel(change);
}

// The row keeps its own clone, so later edits to the list's item show after the next redraw. Each
// loop covers the cells this item has; a cell it lacks is not written and keeps what the row
// displayed before. Items of one list should therefore fill the same cells.
void ListCtrl::ItemCtrl::setItem(const Item& item) {
  delete m_item;
  m_item = item.clone();
  m_rowIndex = std::max(item.index, 0);
  if (CEGUI::Window* index = findCeguiWindow(m_windowName + "/" + Names::Index)) {
    index->setText(m_list ? m_list->getIndexText(m_rowIndex) : CEGUI::PropertyHelper<int>::toString(m_rowIndex + 1));
  }
  for (size_t i = 0; i < item.texts.size(); ++i) {
    setText(static_cast<int>(i), item.texts[i]);
    setProperty(numbered("Text", i), item.texts[i]);
  }
  for (size_t i = 0; i < item.textColours.size(); ++i) {
    CEGUI::Window* text = findCeguiWindow(m_windowName + "/" + numbered("Text", i));
    // CEGUI throws when a window is given a property it does not have, hence the test first.
    if (text && text->isPropertyPresent("TextColours")) Compat::setProperty(text, "TextColours", item.textColours[i]);
  }
  for (size_t i = 0; i < item.buttonTexts.size(); ++i) {
    setButtonText(static_cast<int>(i), item.buttonTexts[i]);
    setProperty(numbered("ButtonText", i), item.buttonTexts[i]);
  }
  for (size_t i = 0; i < item.textButtonTexts.size(); ++i) {
    setTextButtonText(static_cast<int>(i), item.textButtonTexts[i]);
    setProperty(numbered("TextButtonText", i), item.textButtonTexts[i]);
  }
  for (size_t i = 0; i < item.numbers.size(); ++i) {
    setNumber(static_cast<int>(i), static_cast<float>(item.numbers[i]));
    setProperty(numbered("Number", i), CEGUI::PropertyHelper<int>::toString(item.numbers[i]));
  }
  for (size_t i = 0; i < item.dynamicImages.size(); ++i) setDynamicImage(static_cast<int>(i), item.dynamicImages[i]);
  for (size_t i = 0; i < item.images.size(); ++i) {
    setImage(static_cast<int>(i), item.images[i]);
    setProperty(numbered("Image", i), item.images[i]);
  }
  for (size_t i = 0; i < item.checks.size(); ++i) setCheck(static_cast<int>(i), item.checks[i]);
  for (size_t i = 0; i < item.buttonsDisabled.size(); ++i)
    setButtonDisabled(static_cast<int>(i), item.buttonsDisabled[i]);
  for (size_t i = 0; i < item.buttonsVisible.size(); ++i) setButtonVisible(static_cast<int>(i), item.buttonsVisible[i]);
  for (size_t i = 0; i < item.progressVisible.size(); ++i)
    setProgressVisible(static_cast<int>(i), item.progressVisible[i]);
  for (const CEGUI::String& tip : item.tooltips) setTooltipText(tip);
  for (size_t i = 0; i < item.progress.size(); ++i)
    setProgress(static_cast<int>(i), static_cast<float>(item.progress[i]));
}

// ---- list -------------------------------------------------------------------------------

ListCtrl::ListCtrl() = default;

ListCtrl::~ListCtrl() {
  detach();
  for (Item* item : m_items) delete item;
  m_items.clear();
  m_keyIndex.clear();
}

void ListCtrl::update(float) {
  // Picks up items added without an immediate refresh: a hundred addItem calls with refreshNow
  // false cost one refresh here. A replacement that leaves the count unchanged is not noticed, so
  // setItem with redrawNow false needs a later redraw.
  if (getItemCount() != m_drawnCount) refresh();
}

void ListCtrl::onAttached() {
  const CEGUI::String suffix = Ci::CUtility::mbc2CeguiString(m_eventSuffix);
  // Rows must be numbered from 1 without a gap. If rows 1, 2 and 4 exist, the search stops at 3
  // and row 4 is never used.
  for (int n = 1;; ++n) {
    const CEGUI::String rowName = m_windowName + "/" + Names::Item + CEGUI::PropertyHelper<int>::toString(n);
    CEGUI::Window* row = findCeguiWindow(rowName);
    if (!row) break;
    // The events come from the window named with the suffix, not necessarily from the row itself;
    // rowEventIndex strips the same suffix to get back to the row.
    const CEGUI::String source = rowName + suffix;
    subscribeNamed(source, CEGUI::Window::EventMouseClick, &ListCtrl::evRowClick, this);
    subscribeNamed(source, CEGUI::Window::EventMouseDoubleClick, &ListCtrl::evRowDoubleClick, this);
    subscribeNamed(source, CEGUI::Window::EventMouseEntersSurface, &ListCtrl::evRowEnters, this);
    subscribeNamed(source, CEGUI::Window::EventMouseLeavesSurface, &ListCtrl::evRowLeaves, this);
    subscribeNamed(source, CEGUI::Window::EventMouseButtonDown, &ListCtrl::evRowButtonDown, this);
    subscribeNamed(source, CEGUI::Window::EventMouseButtonUp, &ListCtrl::evRowButtonUp, this);
    ItemCtrl* control = createItemCtrl(n - 1);
    if (!control) break;
    // Set before attaching so that the row can already reach its list while it attaches.
    control->setList(this);
    control->attach(row);
    m_rows.push_back(control);
  }
  // Has to follow the loop, because the page size is the number of rows found.
  updateScrollbar();
  redraw(0);
}

void ListCtrl::deleteRows() {
  for (Window* row : m_rows) {
    row->detach();
    delete row;
  }
  m_rows.clear();
}

void ListCtrl::onDetached() { deleteRows(); }

void ListCtrl::onMouseWheel(float change) {
  auto* bar = dynamic_cast<CEGUI::Scrollbar*>(getVertScrollbar());
  // Nothing to scroll when all items fit on one page.
  if (!bar || !bar->isVisible() || !(bar->getPageSize() < bar->getDocumentSize())) return;
  // A positive change moves towards the top: from position 5 with step 1, a change of 1 leads to 4
  // and a change of -1 to 6.
  bar->setScrollPosition(bar->getScrollPosition() - bar->getStepSize() * change);
}

void ListCtrl::onVertScroll(float position) { setFirstVisible(position); }

CEGUI::String ListCtrl::getIndexText(int index) { return CEGUI::PropertyHelper<int>::toString(index + 1); }

void ListCtrl::refresh() {
  updateScrollbar();
  redraw(0);
}

void ListCtrl::redraw(float) {
  const int count = getItemCount();
  // Recorded even while detached, otherwise update would ask for a refresh on every call.
  m_drawnCount = count;
  if (!isAttached()) return;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    auto* row = static_cast<ItemCtrl*>(m_rows[i]);
    // With m_firstVisible at 3, row 2 shows item 5. If the list has just five items, index 5 is
    // past the end and the row is hidden.
    const int k = m_firstVisible + static_cast<int>(i);
    if (k >= 0 && k < count) {
      row->setItem(*m_items[k]);
      row->setVisible(true);
    } else {
      row->hide();
    }
    // A selection at the count or past it shows on no row, hidden rows included.
    row->setPushed(k == m_selected && k < count);
  }
}

// Sorts by the converted initials of the column, comparing every pair and exchanging through
// swapItems so that indexes and selection follow. The initials are computed anew for each
// comparison, so the cost grows with the square of the item count. A missing column sorts as empty
// text.
void ListCtrl::sortByText(int column, bool ascending) {
  const int count = getItemCount();
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const int order = compareText(initials(textAt(m_items[i], column)), initials(textAt(m_items[j], column)));
      if (ascending ? order >= 1 : order < 0) swapItems(i, j);
    }
  }
  refresh();
}

// Same exchange sort on numbers, with 0 for a missing column. Equal values may change their order:
// ascending, 2a, 2b, 1 becomes 1, 2b, 2a, because the first and last items are exchanged.
void ListCtrl::sortByNumber(int column, bool ascending) {
  const int count = getItemCount();
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const int32_t a = numberAt(m_items[i], column);
      const int32_t b = numberAt(m_items[j], column);
      if (ascending ? a > b : a < b) swapItems(i, j);
    }
  }
  refresh();
}

// Compares the low byte of each character as a signed value, so bytes from 128 up sort before
// ASCII: 0xB0 counts as -80 and 'A' as 65. If one text is the beginning of the other, the shorter
// comes first.
int ListCtrl::compareText(CEGUI::String a, CEGUI::String b) {
  const size_t shorter = std::min(a.length(), b.length());
  for (size_t i = 0; i < shorter; ++i) {
    const signed char x = static_cast<signed char>(a[i] & 0xFF);
    const signed char y = static_cast<signed char>(b[i] & 0xFF);
    if (x != y) return x > y ? 1 : -1;
  }
  if (a.length() == b.length()) return 0;
  return a.length() > b.length() ? 1 : -1;
}

void ListCtrl::setFirstVisible(float first) {
  // The fraction is cut off, so a scroll position of 2.7 starts at item 2.
  m_firstVisible = static_cast<int32_t>(first);
  redraw(0);
}

void ListCtrl::onItemEvent(int index, int button) {
  if (button == CEGUI::RightButton) onItemRightDown(index);
}

void ListCtrl::onItemMouseUp(int, int) {}
void ListCtrl::onItemClicked(int index) { setSelected(index); }
void ListCtrl::onItemDoubleClicked(int index) { setSelected(index); }
void ListCtrl::onItemEnter(int) {}
void ListCtrl::onItemLeave(int) {}
void ListCtrl::onItemRightDown(int) {}

ListCtrl::ItemCtrl* ListCtrl::createItemCtrl(int row) { return new ItemCtrl(row); }

// ---- items ------------------------------------------------------------------------------

void ListCtrl::indexItem(const Item* item) {
  // An item without numbers has no key and cannot be found through findItems.
  if (!item->numbers.empty()) m_keyIndex.insert({item->numbers[0], item->index});
}

// Finds the entry by key and position together, so of several items sharing a key just this one's
// entry goes. It must run before numbers[0] or index changes, or the old entry would no longer
// match and would stay behind.
void ListCtrl::unindexItem(const Item* item) {
  if (item->numbers.empty()) return;
  auto range = m_keyIndex.equal_range(item->numbers[0]);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == item->index) {
      m_keyIndex.erase(it);
      return;
    }
  }
}

// The position is the item's current slot in the array; newIndex is what it shall record, which
// may differ while an insertion is under way.
void ListCtrl::renumber(int position, int32_t newIndex) {
  Item* item = m_items[position];
  unindexItem(item);
  item->index = newIndex;
  indexItem(item);
}

// Returns the new item count, so the added item sits at the result minus one.
int ListCtrl::addItem(const Item& item, bool refreshNow) {
  Item* copy = item.clone();
  copy->index = getItemCount();
  m_items.push_back(copy);
  indexItem(copy);
  if (refreshNow) {
    updateScrollbar();
    redraw(0);
  }
  return getItemCount();
}

// Out-of-range positions are clamped: with three items, 9 becomes 3 and -2 becomes 0. Unlike
// addItem, this returns the position used.
int ListCtrl::insertItem(int position, const Item& item) {
  const int count = getItemCount();
  position = std::max(0, std::min(position, count));
  // Runs before the array grows, while slot i still holds the item to be moved to i + 1. Two
  // neighbours with the same key may briefly have equal entries, but the next step removes one of
  // them and the result is right.
  for (int i = position; i < count; ++i) renumber(i, i + 1);
  Item* copy = item.clone();
  copy->index = position;
  m_items.insert(m_items.begin() + position, copy);
  indexItem(copy);
  // The selection stays on its item.
  if (m_selected >= position) ++m_selected;
  updateScrollbar();
  redraw(0);
  return position;
}

int ListCtrl::setItem(int index, const Item& item, bool redrawNow) {
  if (index < 0) return -1;
  // An index past the end appends and returns addItem's count: index 5 on a list of three gives 4.
  // The list is refreshed then regardless of redrawNow.
  if (index >= getItemCount()) return addItem(item, true);
  unindexItem(m_items[index]);
  delete m_items[index];
  Item* copy = item.clone();
  copy->index = index;
  m_items[index] = copy;
  indexItem(copy);
  if (redrawNow) redraw(0);
  return index;
}

// The list keeps ownership. The pointer dies when the item is replaced or removed, or the list is
// cleared.
ListCtrl::Item* ListCtrl::getItem(int index) const {
  if (index < 0 || index >= getItemCount()) return nullptr;
  return m_items[index];
}

std::vector<ListCtrl::Item*> ListCtrl::findItems(int32_t key) const {
  std::vector<Item*> found;
  auto range = m_keyIndex.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    if (Item* item = getItem(it->second)) found.push_back(item);
  }
  return found;
}

void ListCtrl::removeItem(int index) {
  if (index < 0 || index >= getItemCount()) return;
  // Must precede the delete, since the entry is found through the item's own key and index.
  unindexItem(m_items[index]);
  delete m_items[index];
  m_items.erase(m_items.begin() + index);
  const int count = getItemCount();
  // When the remaining items fit into the rows, the view returns to the top, so no rows stay empty
  // above a short list.
  if (std::max(getRowCount(), 1) >= count) m_firstVisible = 0;
  // The items behind the gap have already moved down but still record their old index. Removing
  // item 1 of four leaves 2 and 3 recorded in slots 1 and 2, and renumber corrects both them and
  // their key entries.
  for (int i = index; i < count; ++i) renumber(i, i);
  // Removing any item drops the selection, even if another item was selected.
  m_selected = -1;
  updateScrollbar();
  redraw(0);
}

int ListCtrl::swapItems(int a, int b) {
  const int count = getItemCount();
  if (a < 0 || a >= count || b < 0 || b >= count) return -1;
  // Both entries are taken out before the exchange because they carry the old positions. Nothing
  // is redrawn here; the sorts refresh once at the end.
  unindexItem(m_items[a]);
  unindexItem(m_items[b]);
  std::swap(m_items[a], m_items[b]);
  m_items[a]->index = a;
  m_items[b]->index = b;
  indexItem(m_items[a]);
  indexItem(m_items[b]);
  if (m_selected == a)
    m_selected = b;
  else if (m_selected == b)
    m_selected = a;
  return 0;
}

void ListCtrl::clear() {
  m_checkedKeys.clear();
  for (Item* item : m_items) delete item;
  m_items.clear();
  m_keyIndex.clear();
  m_selected = -1;
  m_firstVisible = 0;
  updateScrollbar();
  redraw(0);
}

void ListCtrl::setSelected(int index) {
  const int count = getItemCount();
  // The limit is the count, not the last item: with three items, 7 becomes 3, for which
  // getSelectedItem returns null. On an empty list a non-negative index turns into -1.
  if (index > count) index = count;
  if (count == 0 && index >= 0) index = -1;
  m_selected = index;
  redraw(0);
}

ListCtrl::Item* ListCtrl::getSelectedItem() const { return getItem(m_selected); }

// The state is stored under the key, independent of the item. An index out of range still records
// the key but changes no item; a valid one leaves the item with exactly one check entry.
void ListCtrl::setChecked(int32_t key, int index, bool checked) {
  if (checked)
    m_checkedKeys[key] = true;
  else
    m_checkedKeys.erase(key);
  if (Item* item = getItem(index)) item->checks.assign(1, checked);
  redraw(0);
}

void ListCtrl::updateScrollbar() {
  auto* bar = dynamic_cast<CEGUI::Scrollbar*>(getVertScrollbar());
  if (!bar) return;
  // The scrollbar counts in items: the document is the item count, a page is the row count, and
  // one step moves by one item.
  bar->setDocumentSize(static_cast<float>(getItemCount()));
  bar->setPageSize(static_cast<float>(m_rows.empty() ? 1 : m_rows.size()));
  bar->setStepSize(1.0f);
  // Setting the position to itself makes CEGUI clamp it to the new sizes. If 20 items shrink to 8
  // with 5 rows, position 15 becomes 3.
  bar->setScrollPosition(bar->getScrollPosition());
}

// ---- row events ---------------------------------------------------------------------------

int ListCtrl::rowEventIndex(const CEGUI::EventArgs& args) const {
  CEGUI::String name = Compat::windowName(static_cast<const CEGUI::WindowEventArgs&>(args).window);
  if (!m_eventSuffix.empty()) {
    const size_t cut = Ci::CUtility::mbc2CeguiString(m_eventSuffix).length();
    // A name shorter than the suffix becomes empty instead of underflowing the length.
    name = name.length() >= cut ? name.substr(0, name.length() - cut) : CEGUI::String();
  }
  const int row = m_rows.indexOf(name);
  // Row 2 with m_firstVisible at 10 gives item 12; a name that belongs to no row gives -1, which
  // the handlers ignore.
  return row < 0 ? -1 : row + m_firstVisible;
}

bool ListCtrl::evRowClick(const CEGUI::EventArgs& args) {
  // Returning true marks the event as handled for CEGUI. Left clicks return false even after the
  // list has acted on them.
  if (mouse(args).button != CEGUI::LeftButton) return true;
  const int index = rowEventIndex(args);
  if (index >= 0) onItemClicked(index);
  return false;
}

bool ListCtrl::evRowDoubleClick(const CEGUI::EventArgs& args) {
  if (mouse(args).button != CEGUI::LeftButton) return true;
  const int index = rowEventIndex(args);
  if (index >= 0) onItemDoubleClicked(index);
  return false;
}

bool ListCtrl::evRowEnters(const CEGUI::EventArgs& args) {
  const int index = rowEventIndex(args);
  if (index >= 0) onItemEnter(index);
  return false;
}

bool ListCtrl::evRowLeaves(const CEGUI::EventArgs& args) {
  const int index = rowEventIndex(args);
  if (index >= 0) onItemLeave(index);
  return false;
}

bool ListCtrl::evRowButtonDown(const CEGUI::EventArgs& args) {
  const int index = rowEventIndex(args);
  // All buttons are passed on here, and onItemEvent picks out the right one; left presses take
  // effect through the click events.
  if (index >= 0) onItemEvent(index, mouse(args).button);
  return false;
}

bool ListCtrl::evRowButtonUp(const CEGUI::EventArgs& args) {
  const int index = rowEventIndex(args);
  if (index >= 0) onItemMouseUp(index, mouse(args).button);
  return false;
}

}  // namespace Core
}  // namespace Gui
