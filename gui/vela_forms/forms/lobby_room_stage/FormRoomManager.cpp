/*
 * Runs a modal window of seven pages, each a control of its own, and routes the client's calls to
 * the page concerned. The page number ties everything together: it indexes the window names, the
 * control array and the three flag arrays, and equals the radio index. Choosing a page may first
 * ask the listener for data, then hides the others, brings the page to the front and runs its
 * opening step. The flags for the page on view later decide what the first button saves. clear()
 * ends such a session, after which the next show() starts again from page 0.
 */
#include "vela_forms/forms/lobby_room_stage/FormRoomManager.h"

#include "stagecore/CUtility.h"

namespace {

// The page windows by page number.
const char* const kPageWindows[CGuiFormRoomManager::PageCount] = {
    "RoomSetCtrl",   "MemberManagerCtrl", "MemberCheckCtrl", "SetPubCtrl",
    "RoomBlackCtrl", "RoomIconCtrl",      "RoomShareCtrl"};

}  // namespace

// Members are initialised in declaration order, so m_pages can copy the seven pointers only
// because it is declared after them. Its order must match kPageWindows, or a control would be
// bound to another page's window.
CGuiFormRoomManager::CGuiFormRoomManager()
    : m_roomSet(new CGuiCtrlRoomSet(this)),
      m_members(new CGuiCtrlMemberManagelist(this)),
      m_applies(new CGuiCtrlMemberChecklist(this)),
      m_setPub(new CGuiCtrlSetPub(this)),
      m_blacks(new CGuiCtrlBlackManagelist(this)),
      m_iconSet(new CGuiCtrlRoomIconSet(this)),
      m_share(new CGuiCtrlRoomShare(this)),
      m_pages{m_roomSet, m_members, m_applies, m_setPub, m_blacks, m_iconSet, m_share} {
  setDraggable(true);
}

CGuiFormRoomManager::~CGuiFormRoomManager() {
  // Deleting through m_pages frees every page once. The named pointers are aliases of the same
  // objects, so they are only reset below, not deleted again.
  for (Gui::Core::Window*& page : m_pages) {
    delete page;
    page = nullptr;
  }
  m_roomSet = nullptr;
  m_members = nullptr;
  m_applies = nullptr;
  m_setPub = nullptr;
  m_blacks = nullptr;
  m_iconSet = nullptr;
  m_share = nullptr;
}

void CGuiFormRoomManager::setListener(void* listener) {
  m_listener = static_cast<IGuiRoomManager::IListener*>(listener);
}

void CGuiFormRoomManager::onAttached() {
  Gui::Core::Form::onAttached();
  // A page whose window is missing from the layout stays unattached, so code using its CEGUI
  // window has to check for null.
  for (int page = 0; page < PageCount; ++page)
    if (findCeguiWindow(kPageWindows[page])) m_pages[page]->attachByName(kPageWindows[page]);
}

// Icon, black list, notices, applications, members, settings, then the share page.
void CGuiFormRoomManager::onDetached() {
  // The pages are detached before the form itself, and detach is called on all seven, including
  // those that were never bound.
  for (int page : {5, 4, 3, 2, 1, 0, 6}) m_pages[page]->detach();
  Gui::Core::Form::onDetached();
}

// Rows added without a redraw show on the lists' next update.
void CGuiFormRoomManager::update(float elapsed) {
  m_members->update(elapsed);
  m_applies->update(elapsed);
  m_blacks->update(elapsed);
}

void CGuiFormRoomManager::updatePlayerInfo(const Gui::_tGuiPlayerInfo& info) {
  m_members->updatePlayer(info);
  m_applies->updatePlayer(info);
  m_blacks->updatePlayer(info);
}

// ---- pages ------------------------------------------------------------------------------

void CGuiFormRoomManager::hideAllPages() {
  for (int page = 0; page < PageCount; ++page) {
    // Window and flag change together; a flag left set would let onButton save a page that is no
    // longer shown.
    m_pages[page]->hide();
    m_onView[page] = false;
  }
}

void CGuiFormRoomManager::showPage(int page) {
  if (page < 0 || page >= PageCount) return;
  // Both flags are needed: the client must have asked for requests on this page, and none may have
  // gone out since the last clear. After setPageRequest(2, true), the first showPage(2) reports 2
  // and the second stays silent.
  if (m_requestOnShow[page] && !m_requested[page]) {
    // Marked before the call, so a listener that comes back into showPage does not set off a
    // second request.
    m_requested[page] = true;
    if (m_listener) m_listener->onSelectPage(page);
  }
  hideAllPages();
  if (CEGUI::Window* window = m_pages[page]->getCeguiWindow()) {
    window->moveToFront();
    // Page 0 is only raised here; its visibility is not set on this line, and its opening step
    // follows in the switch.
    if (page != 0) window->setVisible(true);
  }
  switch (page) {
    case 0:
      m_roomSet->onPageShown(true);
      // Comes after onPageShown so that it has the last word on the save state when the page
      // opens.
      m_roomSet->disableSave();
      break;
    case 1: m_members->updateButtons(); break;
    case 2: m_applies->updateButtons(); break;
    case 4: m_blacks->setEnabled(); break;
    case 5: m_iconSet->onPageShown(); break;
    case 6: m_share->onPageShown(true); break;
    default: break;
  }
  // Set last, because hideAllPages above cleared every flag; showPage therefore leaves exactly one
  // page marked.
  m_onView[page] = true;
}

void CGuiFormRoomManager::onRadio(int index) { showPage(index); }

void CGuiFormRoomManager::setSaveEnabled(bool enabled) {
  if (!isAttached()) return;
  if (CEGUI::Window* button = findCeguiWindow(m_windowName + "/Button1")) button->setEnabled(enabled);
}

// Only the page on view is saved; on the other pages "Button1" only closes.
void CGuiFormRoomManager::onButton(int index) {
  // Index 0 is "Button1" and 1 is "Button2"; any other index leaves the window open.
  if (index != 0 && index != 1) return;
  // Saving comes before the window closes, and the view flags pick the page; with page 2 on view
  // neither save runs.
  if (index == 0 && m_onView[0]) m_roomSet->save();
  if (index == 0 && m_onView[3]) m_setPub->save();
  endModal();
  Gui::Core::Window::hide();
}

// ---- the client's calls -------------------------------------------------------------------

void CGuiFormRoomManager::show() {
  // Only the first show after a clear prepares page 0. If the user left page 2 and the window was
  // merely hidden, showing it again brings back page 2.
  if (!m_opened) {
    if (m_requestOnShow[0] && !m_requested[0]) {
      m_requested[0] = true;
      if (m_listener) m_listener->onSelectPage(0);
    }
    hideAllPages();
    if (CEGUI::Window* window = m_pages[0]->getCeguiWindow()) window->moveToFront();
    m_roomSet->onPageShown(true);
    m_roomSet->disableSave();
    m_onView[0] = true;
    // m_requested[0] may already be set by now, so if selecting the radio leads to showPage(0),
    // the listener is not asked a second time.
    if (isAttached())
      if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(findCeguiWindow(m_windowName + "/Radio1")))
        radio->setSelected(true);
    m_opened = true;
  }
  showModal();
}

void CGuiFormRoomManager::hide() {
  // Qualified to reach the base; an unqualified call would recurse. endModal undoes the showModal
  // made by show().
  Gui::Core::Window::hide();
  endModal();
}

bool CGuiFormRoomManager::isVisible() {
  CEGUI::Window* window = getCeguiWindow();
  return window && window->isVisible();
}

void CGuiFormRoomManager::clear() {
  // Makes the next show() start from page 0 again instead of resuming the last page.
  m_opened = false;
  for (bool& view : m_onView) view = false;
  m_members->clearPage();
  m_applies->reset();
  m_setPub->clearTexts();
  m_blacks->clearList();
  m_share->clearList();
  // The pages' data is gone, so each may be requested anew. m_requestOnShow is kept: the client's
  // choice of pages outlives a clear.
  for (bool& asked : m_requested) asked = false;
}

void CGuiFormRoomManager::showSharePage(bool shown) {
  // Touches only the share page's flag and leaves the other pages as they are, unlike showPage,
  // which hides them first.
  m_onView[6] = shown;
  CEGUI::Window* radio = isAttached() ? findCeguiWindow(m_windowName + "/Radio7") : nullptr;
  if (radio) radio->setVisible(shown);
  if (shown)
    m_share->onPageShown(true);
  else
    m_pages[6]->hide();
}

void CGuiFormRoomManager::setPageRequest(int page, bool enabled) {
  // Takes effect the next time the page is opened; switching it on sends no request for a page
  // already showing. Numbers outside 0 to 6 are ignored.
  if (page >= 0 && page < PageCount) m_requestOnShow[page] = enabled;
}

void CGuiFormRoomManager::notifyShown() {
  if (m_listener) m_listener->onShown();
}

void CGuiFormRoomManager::notifyHidden() {
  if (m_listener) m_listener->onHidden();
}

void CGuiFormRoomManager::setRoomSet(const Gui::_tGuiRoomSet& settings) { m_roomSet->setRoomSet(settings); }
void CGuiFormRoomManager::setRoomSetItemLocked(int control, bool locked) { m_roomSet->setItemLocked(control, locked); }
void CGuiFormRoomManager::setRoomPassword(const std::string& name) { m_roomSet->setPassword(name); }

void CGuiFormRoomManager::setRoomTexts(const std::string& notice, const std::string& welcome) {
  m_setPub->setRoomTexts(notice, welcome);
}
void CGuiFormRoomManager::setRoomNotice(const std::string& text) { m_setPub->setRoomNotice(text); }
void CGuiFormRoomManager::setRoomTextItemLocked(int control, bool locked) { m_setPub->setItemLocked(control, locked); }
void CGuiFormRoomManager::setNoticeButtonEnabled(bool enabled) {
  // Finds the button by its full window name instead of going through the page control, so the
  // call does nothing if that window does not exist.
  if (CEGUI::Window* button = findCeguiWindow("SetPubCtrl/Button4")) button->setEnabled(enabled);
}

void CGuiFormRoomManager::setIconButtonEnabled(bool enabled) {
  if (CEGUI::Window* button = findCeguiWindow("RoomIconCtrl/Button2")) button->setEnabled(enabled);
}
void CGuiFormRoomManager::setRoomIcon(const std::string& icon) { m_iconSet->setRoomIcon(icon); }

void CGuiFormRoomManager::addMember(const Gui::_tGuiRoomMemberMgr& member) { m_members->addMember(member); }
void CGuiFormRoomManager::removeMember(int playerId) { m_members->removeMember(playerId); }
void CGuiFormRoomManager::setMemberRole(int playerId, int role) { m_members->setMemberRole(playerId, role); }
void CGuiFormRoomManager::setMemberButtonsEnabled(bool button2, bool button3, bool button4) {
  m_members->enable("Button2", button2);
  m_members->enable("Button3", button3);
  m_members->enable("Button4", button4);
}
void CGuiFormRoomManager::setMemberButtonsLocked(bool member, bool assistant, bool host, bool deputy, bool removal) {
  // The position in the array tells the control which lock is meant, so this order has to stay in
  // step with the control's role buttons.
  const bool locked[CGuiCtrlMemberManagelist::RoleButtons] = {member, assistant, host, deputy, removal};
  m_members->setLocks(locked);
}
void CGuiFormRoomManager::setMemberReady(bool ready) { m_members->setReady(ready); }

void CGuiFormRoomManager::addApply(const Gui::_tGuiRoomMemberApply& apply) { m_applies->addApply(apply); }
void CGuiFormRoomManager::removeApply(int playerId) { m_applies->removeApply(playerId); }
void CGuiFormRoomManager::setApplyButtonsEnabled(bool button3, bool button4) {
  m_applies->enable("Button3", button3);
  m_applies->enable("Button4", button4);
}
void CGuiFormRoomManager::setApplyLocked(bool locked) {
  m_applies->setLocked(locked);
  // The new lock is stored first and the buttons are refreshed after it, so the refresh already
  // works with the new value.
  m_applies->updateButtons();
}

void CGuiFormRoomManager::addBlack(const Gui::_tGuiRoomBlack& black) { m_blacks->addBlack(black); }
void CGuiFormRoomManager::removeBlack(int playerId) { m_blacks->removeBlack(playerId); }
void CGuiFormRoomManager::refreshBlacks() {
  // Removal needs at least one row: an empty list passes false, a single entry passes true. The
  // general refresh follows once this is set.
  m_blacks->setRemoveEnabled(m_blacks->getItemCount() > 0);
  m_blacks->setEnabled();
}
void CGuiFormRoomManager::setBlackButtonsEnabled(bool button2, bool button3) {
  m_blacks->enable("Button2", button2);
  m_blacks->enable("Button3", button3);
}
void CGuiFormRoomManager::setBlackLocked(bool locked) {
  m_blacks->setLocked(locked);
  m_blacks->setEnabled();
}

void CGuiFormRoomManager::addShareLog(const Gui::_tGuiRoomShareLog& log) { m_share->addShareLog(log); }
void CGuiFormRoomManager::clearShareLogs() { m_share->clear(); }
void CGuiFormRoomManager::setShareIncome(int income) { m_share->setIncome(income); }
void CGuiFormRoomManager::setShareButtonEnabled(bool enabled) { m_share->setCollectEnabled(enabled); }
