/*
 * Turns presses on the lobby's button bar into window switches or listener calls. onButton() is
 * the central path: the first three indices go to showTab(), which shows one list, hides the
 * others and recolours the captions, and the rest open the shop, the setup or the mission.
 * enableButtons() and reset() go through onButton() too, so they have the same effects as a press.
 */
#include "vela_forms/forms/lobby_room_stage/FormLobbyCtrl.h"

#include "gui/IGuiMgr.h"

// CEGUI colours for the four corners, each as alpha, red, green and blue; equal corners give an
// even colour.
const char* const CGuiFormLobbyCtrl::Selected = "tl:FF9BD200 tr:FF9BD200 bl:FF9BD200 br:FF9BD200";
const char* const CGuiFormLobbyCtrl::Normal = "tl:FFFFFFFF tr:FFFFFFFF bl:FFFFFFFF br:FFFFFFFF";

namespace {

// The tabs: the room list, the green-room list, the ranking list.
const int kTabCount = 3;
// Captions the tab colouring covers; the mission button keeps its own.
const int kTabCaptions = 5;

}  // namespace

CGuiFormLobbyCtrl::CGuiFormLobbyCtrl() = default;
CGuiFormLobbyCtrl::~CGuiFormLobbyCtrl() = default;

void CGuiFormLobbyCtrl::setListener(void* listener) { m_listener = static_cast<IGuiLobbyCtrl::IListener*>(listener); }

void CGuiFormLobbyCtrl::onAttached() {
  Gui::Core::Form::onAttached();
  // Only colours the first caption as selected; no list is shown or hidden until a button is
  // handled.
  for (int n = 1; n <= kTabCaptions; ++n) setCaption(n, n == 1);
}

void CGuiFormLobbyCtrl::setCaption(int number, bool selected) {
  if (!isAttached()) return;
  // Captions are numbered from 1: number 2 gives "/Button2/Text1" under this form's window.
  const CEGUI::String name = m_windowName + "/Button" + CEGUI::PropertyHelper<int>::toString(number) + "/Text1";
  if (CEGUI::Window* caption = findCeguiWindow(name)) caption->setProperty("TextColours", selected ? Selected : Normal);
}

void CGuiFormLobbyCtrl::showTab(int tab) {
  // Without a manager nothing happens, and the captions keep their colours as well.
  if (!m_mgr) return;
  IGuiRoomList* rooms = m_mgr->getRoomList();
  IGuiGreenRoomList* green = m_mgr->getGreenRoomList();
  IGuiRankingList* ranking = m_mgr->getRankingList();
  // The room lists are hidden before the chosen one is shown. For tab 1 the rooms go, the green
  // rooms come, the ranking is hidden and caption 2 is highlighted.
  if (green && tab != 1) green->hide();
  if (rooms && tab != 0) rooms->hide();
  if (rooms && tab == 0) rooms->showWindow();
  if (green && tab == 1) green->showWindow();
  if (ranking && tab == 2) ranking->showList();
  if (ranking && tab != 2) ranking->hide();
  // Tabs are 0 to 2, so captions 4 and 5 always end up in the normal colour.
  for (int n = 1; n <= kTabCaptions; ++n) setCaption(n, n == tab + 1);
}

void CGuiFormLobbyCtrl::onButton(int index) {
  if (index < kTabCount) {
    if (index < 0) return;
    showTab(index);
    // Told after the switch, so the list window is already showing when the listener reacts.
    if (index == 1 && m_listener) m_listener->onClickedBtnGreenRoomList();
    return;
  }
  switch (index) {
    case 3:
      if (m_listener) m_listener->onClickedBtnShop();
      break;
    case 4:
      // Handled here through the manager, so it works without a listener.
      if (IGuiSetup* setup = m_mgr ? m_mgr->getSetup() : nullptr) {
        setup->enableMicTest(true);
        setup->enableDeviceLists(true);
        setup->show(0);
      }
      break;
    case 5:
      if (m_listener) m_listener->onClickedBtnGreenHandMission();
      break;
    default: break;
  }
}

void CGuiFormLobbyCtrl::enableButtons() {
  if (CEGUI::Window* window = getCeguiWindow()) window->setEnabled(true);
  // Also brings the lobby back to the room list, as if the first tab were pressed.
  onButton(0);
}

void CGuiFormLobbyCtrl::reset(int index) {
  // Valid indices are 0 to 5. From 3 on this really opens the shop, the setup or the mission.
  if (index >= 0 && index < ButtonCount) onButton(index);
}

// Caption 6 lies outside the range showTab() recolours, so its colour survives tab changes. Not
// plain means the highlight colour.
void CGuiFormLobbyCtrl::setMissionButtonPlain(bool plain) { setCaption(ButtonCount, !plain); }

void CGuiFormLobbyCtrl::setBusy(bool busy) {
  m_wait.setBusy(busy);
  if (!busy) setWaiting(false);
}

void CGuiFormLobbyCtrl::setWaiting(bool waiting) {
  if (isAttached()) Gui::CWaitMarks::show(m_windowName + "/Button2", waiting);
}

void CGuiFormLobbyCtrl::onTick(float elapsed) {
  bool visible = false;
  if (m_wait.tick(elapsed, visible)) setWaiting(visible);
}

void CGuiFormLobbyCtrl::setButtonEnabled(int n, bool enabled) {
  if (!isAttached()) return;
  if (CEGUI::Window* button = findCeguiWindow(m_windowName + "/Button" + CEGUI::PropertyHelper<int>::toString(n)))
    button->setEnabled(enabled);
}
