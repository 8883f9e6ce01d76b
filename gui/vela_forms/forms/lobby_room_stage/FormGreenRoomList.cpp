/*
 * Shows the green rooms in one list control that serves two tabs, all rooms and search results.
 * Requests leave through sendSearch(), and the rows come back through addRoom() and removeRoom().
 * m_listKind is the kind sent with an empty search, while m_searchText keeps the last keyword so
 * that the search tab can repeat it. The list reports entering and creating a room to this form,
 * which forwards both to the listener.
 */
#include "vela_forms/forms/lobby_room_stage/FormGreenRoomList.h"

#include "stagecore/CUtility.h"

namespace {

// A complete window name without the form's own name in front, so it is looked up as it stands.
const CEGUI::String kListWindow("GreenRoomlistCtrl");

void setEnabled(CEGUI::Window* window, bool enabled) {
  if (window) window->setEnabled(enabled);
}

void setShown(CEGUI::Window* window, bool shown) {
  if (window) window->setVisible(shown);
}

}  // namespace

// The form owns the list and passes itself as the owner that receives enterRoom() and
// createRoom().
CGuiFormGreenRoomList::CGuiFormGreenRoomList() : m_list(new CGuiCtrlGreenRoomList(this)) {}

CGuiFormGreenRoomList::~CGuiFormGreenRoomList() {
  delete m_list;
  m_list = nullptr;
}

void CGuiFormGreenRoomList::setListener(void* listener) {
  m_listener = static_cast<IGuiGreenRoomList::IListener*>(listener);
}

void CGuiFormGreenRoomList::onAttached() {
  Gui::Core::Form::onAttached();
  // If the layout lacks the window, the list stays detached and listChild() answers null, which
  // the helpers above accept.
  if (findCeguiWindow(kListWindow)) m_list->attachByName(kListWindow);
  showSheet(0);
}

void CGuiFormGreenRoomList::onDetached() {
  // The list lets go of its window before the form lets go of its own. The qualified name calls
  // the base version directly, past any override.
  if (m_list) m_list->Gui::Core::Window::detach();
  Gui::Core::Form::onDetached();
}

CEGUI::Window* CGuiFormGreenRoomList::child(const CEGUI::String& suffix) const {
  return isAttached() ? findCeguiWindow(m_windowName + suffix) : nullptr;
}

// Names are built on the list's window, not the form's, so this depends on the list being
// attached.
CEGUI::Window* CGuiFormGreenRoomList::listChild(const CEGUI::String& suffix) const {
  return m_list->isAttached() ? findCeguiWindow(m_list->getWindowName() + suffix) : nullptr;
}

// ---- tabs and search ------------------------------------------------------------------------

void CGuiFormGreenRoomList::sendSearch(int kind, const std::string& text) {
  // The listener gets a vector of exactly one string, even when the text is empty.
  if (m_listener) m_listener->onSearch(kind, std::vector<std::string>(1, text));
}

void CGuiFormGreenRoomList::onRadio(int index) {
  // Tab 0 drops the rows and asks for all rooms: search() sees the empty text and sends kind 4
  // with it.
  if (index == 0) {
    clearRooms();
    m_listKind = 4;
    search(std::string());
  } else if (index == 1) {
    clearRooms();
    // Tab 1 repeats the last keyword under kind 0. It goes through sendSearch() because search()
    // would turn an empty keyword into a request for all rooms.
    sendSearch(0, m_searchText);
  }
  showSheet(index);
}

void CGuiFormGreenRoomList::search(std::string text) {
  if (text.empty()) {
    // m_searchText is left alone here, so asking for all rooms does not lose the keyword.
    sendSearch(m_listKind, std::string());
    return;
  }
  // Kept before sending, so that a later switch to the search tab can repeat it.
  m_searchText = text;
  sendSearch(0, text);
  showSheet(1);
}

void CGuiFormGreenRoomList::showSheet(int mode) {
  // Other values change nothing; onRadio() passes its index on unchecked.
  if (mode != 0 && mode != 1) return;
  m_list->setVisible(true);
  setShown(listChild("/Edit1"), true);
  setShown(listChild("/Button1"), true);
  if (mode == 0) {
    // These two belong to the all-rooms tab and must come back here after the search tab has
    // hidden them.
    setShown(listChild("/Text2"), true);
    setShown(listChild("/Button5"), true);
    return;
  }
  // No room is created from the search results.
  if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(child("/Radio2"))) radio->setSelected(true);
  setShown(listChild("/Text2"), false);
  setShown(listChild("/Button5"), false);
}

// Sets up the first tab and requests the rooms; showWindow() is what makes an attached form
// visible.
void CGuiFormGreenRoomList::show() {
  showSheet(0);
  search(std::string());
  if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(child("/Radio1"))) radio->setSelected(true);
}

// ---- rows -----------------------------------------------------------------------------------

void CGuiFormGreenRoomList::addRoom(const Gui::_tGuiRoomInfo& room) { m_list->addRoom(room); }

void CGuiFormGreenRoomList::showSearchResult(const int& result, const std::vector<std::string>& keys) {
  const std::string text = keys.empty() ? std::string() : keys.front();
  // Only result 0 with a keyword brings up the tip. A request for all rooms has an empty text and
  // so ends here.
  if (result != 0 || text.empty()) return;
  m_list->tip("没有搜索到该关键字的房间");
  m_list->setEditText(0, CEGUI::String(), false);
  // With the keyword forgotten, the next switch to the search tab sends an empty text instead of
  // the one that found nothing.
  m_searchText.clear();
}

void CGuiFormGreenRoomList::clearRooms() {
  m_list->resetPaging();
  m_list->clear();
}

void CGuiFormGreenRoomList::removeRoom(int roomId) { m_list->removeRoom(roomId); }

void CGuiFormGreenRoomList::enterRoom(int roomId) {
  if (m_listener) m_listener->onEnterRoom(roomId);
}

void CGuiFormGreenRoomList::createRoom() {
  if (m_listener) m_listener->onClickedBtnCreateRoom();
}

// ---- showing, enabling, waiting ---------------------------------------------------------------

void CGuiFormGreenRoomList::showWindow() {
  if (isAttached()) setVisible(true);
}

// The qualified name reaches the base version; a plain hide() would call this method again without
// end.
void CGuiFormGreenRoomList::hide() { Gui::Core::Window::hide(); }

void CGuiFormGreenRoomList::setBusy(bool busy) {
  m_wait.setBusy(busy);
  if (!busy) setWaiting(false);
}

void CGuiFormGreenRoomList::setWaiting(bool waiting) {
  // Button5 is the button showSheet() hides on the search tab.
  if (m_list->isAttached()) Gui::CWaitMarks::show(m_list->getWindowName() + "/Button5", waiting);
}

void CGuiFormGreenRoomList::onTick(float elapsed) {
  bool visible = false;
  if (m_wait.tick(elapsed, visible)) setWaiting(visible);
}

// Switches the tabs, rows and list controls one by one, so the form's own window keeps its state.
// Controls the layout lacks are skipped.
void CGuiFormGreenRoomList::setAllEnabled(bool enabled) {
  setEnabled(child("/Radio1"), enabled);
  setEnabled(child("/Radio2"), enabled);
  // Row windows are numbered from 1, so the loop includes PageSize itself.
  for (int n = 1; n <= CGuiCtrlRoomList::PageSize; ++n)
    setEnabled(listChild("/Item" + CEGUI::PropertyHelper<int>::toString(n)), enabled);
  for (const char* name : {"/Edit1", "/Edit2", "/Button1", "/Button2", "/Button3", "/Button4", "/Button5"})
    setEnabled(listChild(name), enabled);
}

void CGuiFormGreenRoomList::disableAll() { setAllEnabled(false); }
void CGuiFormGreenRoomList::enableAll() { setAllEnabled(true); }

void CGuiFormGreenRoomList::setButtonEnabled(int n, bool enabled) {
  // n is the number in the window name, counted from 1: 5 addresses "/Button5".
  setEnabled(listChild("/Button" + CEGUI::PropertyHelper<int>::toString(n)), enabled);
}

// ---- reports ----------------------------------------------------------------------------------

void CGuiFormGreenRoomList::refresh() {
  if (m_listener) m_listener->onRefresh();
}

void CGuiFormGreenRoomList::notifyClose() {
  if (m_listener) m_listener->onClose();
}
