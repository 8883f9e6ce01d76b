/*
 * Runs the room list window by turning tab choices and keywords into listener requests and passing
 * the rows that come back to the list control. A change to the groups redraws the tabs and then
 * selects the first one, which clears the rows and asks for that group's rooms. Tabs follow the
 * order of the group map, with the search tab right after the last group, so a tab index has
 * meaning only against the current number of groups. m_selectedTab counts from 0 while the radio
 * windows count from 1. Window lookups are checked for null, so calls made before attaching change
 * data and skip the drawing.
 */
#include "vela_forms/forms/lobby_room_stage/FormRoomList.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "stagecore/CUtility.h"
#include "vela_forms/core/Log.h"
#include "vela_forms/core/PlainText.h"

namespace {

const CEGUI::String kListWindow("HundredRoomlistCtrl");

CEGUI::String number(int n) { return CEGUI::PropertyHelper<int>::toString(n); }

// A whole decimal int; false for anything else.
bool readId(const std::string& text, int& id) {
  if (text.empty()) return false;
  // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Each test catches a different failure: no digits at all, trailing text as in "12a", a value
  // too big for long, and one that fits a 64-bit long but not an int.
  if (end == text.c_str() || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
  id = static_cast<int>(value);
  return true;
}

void setEnabled(CEGUI::Window* window, bool enabled) {
  if (window) window->setEnabled(enabled);
}

}  // namespace

// m_list is initialised before m_searchWords, m_wait and m_groups, so the control must only keep
// the owner pointer here and not call back from its constructor.
CGuiFormRoomList::CGuiFormRoomList() : m_list(new CGuiCtrlRoomList(this)) {}

CGuiFormRoomList::~CGuiFormRoomList() {
  delete m_list;
  m_list = nullptr;
}

// The cast is unchecked: the pointer must have been an IGuiRoomList::IListener pointer before it
// became void.
void CGuiFormRoomList::setListener(void* listener) { m_listener = static_cast<IGuiRoomList::IListener*>(listener); }

void CGuiFormRoomList::onAttached() {
  Gui::Core::Form::onAttached();
  // The base must be attached first, because the tab lookup in showSheet gives null on a detached
  // form. A layout without the list window leaves m_list unattached, which later calls test for.
  if (findCeguiWindow(kListWindow)) m_list->attachByName(kListWindow);
  showSheet(0);
}

void CGuiFormRoomList::onDetached() {
  // The qualified call runs the base class's detach directly, passing over any override in the
  // list class. The list lets go before the form does.
  if (m_list) m_list->Gui::Core::Window::detach();
  Gui::Core::Form::onDetached();
}

CEGUI::Window* CGuiFormRoomList::tab(int number) const {
  // The parameter hides the helper of the same name, hence the leading "::". Numbers start at 1,
  // so tab(1) looks up "/Radio1" under the form's window name.
  return isAttached() ? findCeguiWindow(m_windowName + "/Radio" + ::number(number)) : nullptr;
}

// ---- groups and tabs ----------------------------------------------------------------------

void CGuiFormRoomList::addGroup(int id, const std::string& name, bool add, const std::vector<int>& roomIds) {
  if (add) {
    Gui::_tGuiGroupInfo group;
    group.groupId = id;
    group.groupName = name;
    group.enabled = true;
    group.roomIds = roomIds;
    // emplace leaves an existing entry alone, so adding a known id keeps the old name and rooms;
    // updateGroup is the call that replaces them. With add false only the tabs are redrawn.
    m_groups.emplace(id, group);
  }
  rebuildGroupTabs();
}

void CGuiFormRoomList::updateGroup(int id, const std::string& name, bool add, const std::vector<int>& roomIds) {
  if (add) {
    // operator[] creates a missing entry, so updating an unknown id adds the group.
    Gui::_tGuiGroupInfo& group = m_groups[id];
    group.groupId = id;
    group.groupName = name;
    group.enabled = true;
    group.roomIds = roomIds;
  }
  rebuildGroupTabs();
}

// The group's id comes as its decimal text.
void CGuiFormRoomList::removeGroup(const std::string& name) {
  int id = 0;
  if (!readId(name, id)) {
    Gui::Core::guiLog(1, "room list: no group id in \"" + name + "\"");
    return;
  }
  // An unknown id returns before the redraw, so the selected tab and its rows stay as they are.
  if (m_groups.erase(id) == 0) return;
  rebuildGroupTabs();
}

// Redraws nothing and sends no request; the tabs keep their old texts until the next rebuild.
void CGuiFormRoomList::clearGroups() { m_groups.clear(); }

void CGuiFormRoomList::rebuildGroupTabs() {
  if (!m_groups.empty()) {
    int n = 1;
    // The map runs in ascending id order, whatever the order of adding. Groups 7 and 3 give
    // "Radio1" to 3 and "Radio2" to 7, "Radio3" becomes the search tab, and 4 to 6 are hidden.
    for (const auto& entry : m_groups) {
      if (CEGUI::Window* radio = tab(n)) {
        radio->setVisible(true);
        Gui::Core::showAsText(radio, Ci::CUtility::mbc2CeguiString(entry.second.groupName));
      }
      ++n;
    }
    if (CEGUI::Window* radio = tab(n)) {
      radio->setVisible(true);
      radio->setText(Ci::CUtility::mbc2CeguiString("搜索结果"));
    }
    for (int k = n + 1; k <= TabCount; ++k)
      if (CEGUI::Window* radio = tab(k)) radio->setVisible(false);
  } else {
    if (CEGUI::Window* radio = tab(1)) radio->setText(Ci::CUtility::mbc2CeguiString("房间加载中"));
    if (CEGUI::Window* radio = tab(2)) radio->setText(Ci::CUtility::mbc2CeguiString("搜索结果"));
  }
  // Every rebuild goes back to the first tab, since the old index may now stand for another group.
  // This also clears the rows and requests the listing again.
  onRadio(0);
}

void CGuiFormRoomList::onRadio(int index) {
  m_selectedTab = index;
  const int groups = static_cast<int>(m_groups.size());
  // With three groups, indexes 0 to 2 list a group, 3 is the search tab, and a higher index only
  // changes m_selectedTab.
  if (groups > 0 && index < groups) {
    clearRooms();
    m_listKind = 2;
    auto it = m_groups.begin();
    std::advance(it, index);
    // A copy, so later edits to m_groups do not reach it until the tab is chosen again. It must be
    // set before search, which reads its room ids.
    m_currentGroup = it->second;
    search(std::string());
  } else if ((groups > 0 && index == groups) || (groups == 0 && index == 1)) {
    clearRooms();
    // Returning to the search tab repeats the last keyword search, with whatever words are still
    // stored.
    if (m_listener) m_listener->onSearch(0, m_searchWords, m_groups);
    showSheet(1);
  } else if (groups == 0 && index == 0) {
    clearRooms();
    m_listKind = 2;
    search(std::string());
  }
}

void CGuiFormRoomList::search(std::string text) {
  if (!text.empty()) {
    // Replaces the earlier words, so one keyword at most is kept.
    m_searchWords.assign(1, text);
    if (m_listener) m_listener->onSearch(0, m_searchWords, m_groups);
    // The search tab's index equals the number of groups: with two groups it is 2, and showSheet
    // then selects "Radio3".
    m_selectedTab = static_cast<int>(m_groups.size());
    showSheet(1);
    return;
  }
  // An empty text lists the current group by its room ids, sent as text: rooms 12 and 40 become
  // "12" and "40". Without groups nothing is requested.
  if (!m_groups.empty()) {
    std::vector<std::string> ids;
    ids.reserve(m_currentGroup.roomIds.size());
    for (int id : m_currentGroup.roomIds) ids.push_back(std::to_string(id));
    if (m_listener) m_listener->onSearch(m_listKind, ids, GroupMap());
  }
  showSheet(0);
}

void CGuiFormRoomList::showSheet(int mode) {
  if (mode == 0 || mode == 1) {
    m_list->setVisible(true);
    if (m_list->isAttached()) {
      for (const char* child : {"/Edit1", "/Button1"})
        if (CEGUI::Window* window = findCeguiWindow(m_list->getWindowName() + child)) window->setVisible(true);
    }
    // dynamic_cast of a null pointer gives null, so this one test covers a detached form, a
    // missing tab and a window that is no radio button.
    if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(tab(m_selectedTab + 1))) radio->setSelected(true);
  } else if (mode == 2) {
    m_list->setVisible(false);
  }
}

void CGuiFormRoomList::show() {
  showSheet(0);
  if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(tab(1))) radio->setSelected(true);
}

// ---- rows ---------------------------------------------------------------------------------

void CGuiFormRoomList::addRoom(const Gui::_tGuiRoomInfo& room) { m_list->addRoom(room); }

void CGuiFormRoomList::showSearchResult(const int& result, const std::vector<std::string>& keys) {
  // Only result 0 with at least one keyword counts as a search that found nothing; the other cases
  // leave the input and the stored words alone.
  if (result != 0 || keys.empty()) return;
  m_list->tip("没有搜索到该关键字的房间");
  m_list->setEditText(0, CEGUI::String(), false);
  m_searchWords.clear();
}

void CGuiFormRoomList::clearRooms() {
  m_list->resetPaging();
  m_list->clear();
}

void CGuiFormRoomList::removeRoom(int roomId) { m_list->removeRoom(roomId); }

void CGuiFormRoomList::setShowGenderColumns(bool show) { m_list->setShowGenderColumns(show); }

void CGuiFormRoomList::enterRoom(int roomId) {
  if (m_listener) m_listener->onEnterRoom(roomId);
}

// ---- showing, enabling, waiting -------------------------------------------------------------

void CGuiFormRoomList::showWindow() {
  if (isAttached()) setVisible(true);
}

// Qualified because a plain hide() here would call itself without end.
void CGuiFormRoomList::hide() { Gui::Core::Window::hide(); }

void CGuiFormRoomList::setBusy(bool busy) {
  m_wait.setBusy(busy);
  // Ending the wait hides the marks at once; starting one shows nothing here and leaves that to
  // onTick.
  if (!busy) setWaiting(false);
}

void CGuiFormRoomList::setWaiting(bool waiting) {
  if (m_list->isAttached()) Gui::CWaitMarks::show(m_list->getWindowName(), waiting);
}

void CGuiFormRoomList::onTick(float elapsed) {
  bool visible = false;
  // visible holds a meaningful value only when tick returns true; on other ticks the marks stay as
  // they are.
  if (m_wait.tick(elapsed, visible)) setWaiting(visible);
}

void CGuiFormRoomList::setAllEnabled(bool enabled) {
  for (int n = 1; n <= 3; ++n) setEnabled(tab(n), enabled);
  if (!m_list->isAttached()) return;
  // The children are looked up under the list's own window name, which is why an unattached list
  // returns above.
  const CEGUI::String list = m_list->getWindowName();
  for (int n = 1; n <= CGuiCtrlRoomList::PageSize; ++n)
    setEnabled(findCeguiWindow(list + "/Item" + number(n)), enabled);
  for (const char* child : {"/Edit1", "/Edit2", "/Button1", "/Button2", "/Button3", "/Button4"})
    setEnabled(findCeguiWindow(list + child), enabled);
}

void CGuiFormRoomList::disableAll() { setAllEnabled(false); }
void CGuiFormRoomList::enableAll() { setAllEnabled(true); }

void CGuiFormRoomList::setItemEnabled(int index, bool enabled) {
  // The index goes straight into the window name, so rows count from 1 here: index 1 is "/Item1".
  if (m_list->isAttached()) setEnabled(findCeguiWindow(m_list->getWindowName() + "/Item" + number(index)), enabled);
}

// ---- reports --------------------------------------------------------------------------------

void CGuiFormRoomList::refresh() {
  if (m_listener) m_listener->onRefresh();
}

void CGuiFormRoomList::notifyClose() {
  if (m_listener) m_listener->onClose();
}
