/*
 * Routes client calls to the gift list and the own-info box and switches between their sheets.
 * Three tabs share two sheets: room gifts and own items both use sheet 0, so m_giftSheetActive
 * records which of them is meant. Busy state goes into m_wait, whose ticks decide when the marks
 * over the list change. Enabling works on child windows found by name and passes over those that
 * do not exist.
 */
#include "vela_forms/forms/social_shop/FormGifts.h"

namespace {

const CEGUI::String kItemsWindow("RoomItemsCtrl");
const CEGUI::String kMyInfoWindow("RoomItemsMyInfo");

void setEnabled(CEGUI::Window* window, bool enabled) {
  if (window) window->setEnabled(enabled);
}

}  // namespace

CGuiFormGifts::CGuiFormGifts()
    : m_sheets(new Gui::Core::SheetCtrl()),
      m_items(new CGuiCtrlRoomItems(this)),
      m_myInfo(new CGuiCtrlRoomMyInfo(this)) {}

CGuiFormGifts::~CGuiFormGifts() {
  // Both controls hold a pointer to this form as their owner, so they go before it does.
  delete m_myInfo;
  delete m_items;
  delete m_sheets;
}

void CGuiFormGifts::setListener(void* listener) { m_listener = static_cast<IGuiGifts::IListener*>(listener); }

void CGuiFormGifts::onAttached() {
  Gui::Core::Form::onAttached();
  if (findCeguiWindow(kItemsWindow)) m_items->attachByName(kItemsWindow);
  if (findCeguiWindow(kMyInfoWindow)) m_myInfo->attachByName(kMyInfoWindow);
  // The sheet control binds to the form's own window, not to a child window.
  m_sheets->attach(getCeguiWindow());
  m_sheets->clearSheets();
  // Adding order sets the indexes that onRadio and show select: 0 for the gift list, 1 for the own
  // info.
  m_sheets->addSheet(kItemsWindow);
  m_sheets->addSheet(kMyInfoWindow);
}

void CGuiFormGifts::onDetached() {
  // The children are released before the base class detaches the form.
  m_myInfo->Gui::Core::Window::detach();
  m_items->Gui::Core::Window::detach();
  m_sheets->detach();
  Gui::Core::Form::onDetached();
}

void CGuiFormGifts::onZOrderRefreshed() {
  if (CEGUI::Window* window = getCeguiWindow()) {
    window->setAlwaysOnTop(true);
    window->moveToFront();
  }
  m_sheets->refreshZOrder();
}

// ---- tabs -------------------------------------------------------------------------------------

void CGuiFormGifts::onRadio(int index) {
  switch (index) {
    case 0:
      if (m_listener) m_listener->onShowRoomGifts();
      m_sheets->selectSheet(0);
      m_giftSheetActive = true;
      break;
    case 1:
      if (m_listener) m_listener->onShowMyItems();
      m_sheets->selectSheet(0);
      // The list is emptied after the listener returns, so rows put in from within onShowMyItems
      // would not last.
      m_items->clear();
      m_giftSheetActive = false;
      break;
    case 2:
      m_sheets->selectSheet(1);
      m_giftSheetActive = false;
      break;
    default: break;
  }
}

void CGuiFormGifts::show() {
  // Sheet and flag are set directly because CEGUI raises no selection event for a radio that is
  // already selected; relying on setSelected alone could leave the previous state.
  m_sheets->selectSheet(0);
  m_giftSheetActive = true;
  // The name lookup is made only while attached. An absent window or one of another type gives
  // null and is skipped.
  if (auto* radio =
          dynamic_cast<CEGUI::RadioButton*>(isAttached() ? findCeguiWindow(m_windowName + "/Radio1") : nullptr))
    radio->setSelected(true);
}

bool CGuiFormGifts::isGiftSheetActive() { return m_giftSheetActive; }

// ---- own info ---------------------------------------------------------------------------------

void CGuiFormGifts::updatePlayerInfo(const Gui::_tGuiPlayerInfo& info) { m_myInfo->showPlayerInfo(info); }
void CGuiFormGifts::setMyInfo(const Gui::_tGuiMyInfo& info) { m_myInfo->showMyInfo(info); }
void CGuiFormGifts::setBadgeTooltip(const std::string& text) { m_myInfo->setBadgeTooltip(text); }
void CGuiFormGifts::setOnlineTime(int minutes) { m_myInfo->setOnlineTime(minutes); }

void CGuiFormGifts::setMoney(int gold, int silver) {
  // Both sheets show the balance, so both get it.
  m_myInfo->setMoney(gold, silver);
  m_items->setMoney(gold, silver);
}

// ---- gifts ------------------------------------------------------------------------------------

void CGuiFormGifts::addReceiver(int id, const std::string& name) { m_items->addReceiver(id, name); }

void CGuiFormGifts::setGifts(const std::vector<Gui::_tGuiRoomGift>& gifts, int hideSpecial) {
  m_items->setGifts(gifts, hideSpecial != 0);
}

void CGuiFormGifts::setGiftImage(int id, const std::string& file) { m_items->setGiftImage(id, file); }

// ---- waiting and enabling -----------------------------------------------------------------------

void CGuiFormGifts::setBusy(bool busy) {
  m_wait.setBusy(busy);
  // Removes the marks at once instead of leaving them until a later tick.
  if (!busy) setWaiting(false);
}

void CGuiFormGifts::setWaiting(bool waiting) { Gui::CWaitMarks::show(kItemsWindow, waiting); }

void CGuiFormGifts::onTick(float elapsed) {
  bool visible = false;
  // visible is used only when tick returns true, so the marks are left alone on the other ticks.
  if (m_wait.tick(elapsed, visible)) setWaiting(visible);
}

void CGuiFormGifts::setAllEnabled(bool enabled) {
  // The attach test covers only the tabs, whose names are built from the form's window name; the
  // list's children have fixed names and are handled either way.
  if (isAttached())
    for (const char* radio : {"/Radio1", "/Radio2", "/Radio3"})
      setEnabled(findCeguiWindow(m_windowName + radio), enabled);
  for (const char* name : {"/Button1", "/Button2", "/Button3", "/Button4", "/Button5", "/Edit1", "/Edit2", "/Item1",
                           "/Item2", "/Item3", "/Item4"})
    setEnabled(findCeguiWindow(kItemsWindow + name), enabled);
}

void CGuiFormGifts::disableAll() { setAllEnabled(false); }
void CGuiFormGifts::enableAll() { setAllEnabled(true); }

void CGuiFormGifts::setItemEnabled(int n, bool enabled) {
  // n is put into the name as it is, so it counts from 1: 2 addresses "RoomItemsCtrl/Item2".
  setEnabled(findCeguiWindow(kItemsWindow + "/Item" + CEGUI::PropertyHelper<int>::toString(n)), enabled);
}
