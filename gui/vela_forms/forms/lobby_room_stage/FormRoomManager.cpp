#include "vela_forms/forms/lobby_room_stage/FormRoomManager.h"

#include "stagecore/CUtility.h"

namespace {

// The page windows by page number.
const char* const kPageWindows[CGuiFormRoomManager::PageCount] = {
    "RoomSetCtrl",   "MemberManagerCtrl", "MemberCheckCtrl", "SetPubCtrl",
    "RoomBlackCtrl", "RoomIconCtrl",      "RoomShareCtrl"};

}  // namespace

CGuiFormRoomManager::CGuiFormRoomManager()
    : m_roomSet(new CGuiCtrlRoomSet(this)),
      m_setPub(new CGuiCtrlSetPub(this)),
      m_iconSet(new CGuiCtrlRoomIconSet(this)) {
  setDraggable(true);
  for (int page = 0; page < PageCount; ++page)
    m_pages[page] = page == 0 ? m_roomSet : page == 3 ? m_setPub : page == 5 ? m_iconSet : new Gui::Core::Window();
}

CGuiFormRoomManager::~CGuiFormRoomManager() {
  for (Gui::Core::Window*& page : m_pages) {
    delete page;
    page = nullptr;
  }
  m_roomSet = nullptr;
  m_setPub = nullptr;
  m_iconSet = nullptr;
}

void CGuiFormRoomManager::setListener(void* listener) {
  m_listener = static_cast<IGuiRoomManager::IListener*>(listener);
}

void CGuiFormRoomManager::onAttached() {
  Gui::Core::Form::onAttached();
  for (int page = 0; page < PageCount; ++page)
    if (findCeguiWindow(kPageWindows[page])) m_pages[page]->attachByName(kPageWindows[page]);
}

// Icon, black list, notices, applications, members, settings, then the share page.
void CGuiFormRoomManager::onDetached() {
  for (int page : {5, 4, 3, 2, 1, 0, 6}) m_pages[page]->detach();
  Gui::Core::Form::onDetached();
}

void CGuiFormRoomManager::update(float /*elapsed*/) {}

void CGuiFormRoomManager::updatePlayerInfo(const Gui::_tGuiPlayerInfo& /*info*/) {}

// ---- pages ------------------------------------------------------------------------------

void CGuiFormRoomManager::hideAllPages() {
  for (int page = 0; page < PageCount; ++page) {
    m_pages[page]->hide();
    m_onView[page] = false;
  }
}

void CGuiFormRoomManager::showPage(int page) {
  if (page < 0 || page >= PageCount) return;
  if (m_requestOnShow[page] && !m_requested[page]) {
    m_requested[page] = true;
    if (m_listener) m_listener->onSelectPage(page);
  }
  hideAllPages();
  if (CEGUI::Window* window = m_pages[page]->getCeguiWindow()) {
    window->moveToFront();
    if (page != 0) window->setVisible(true);
  }
  if (page == 0) {
    m_roomSet->onPageShown(true);
    m_roomSet->disableSave();
  }
  if (page == 5) m_iconSet->onPageShown();
  m_onView[page] = true;
}

void CGuiFormRoomManager::onRadio(int index) { showPage(index); }

void CGuiFormRoomManager::setSaveEnabled(bool enabled) {
  if (!isAttached()) return;
  if (CEGUI::Window* button = findCeguiWindow(m_windowName + "/Button1")) button->setEnabled(enabled);
}

// Only the page on view is saved; on the other pages "Button1" only closes.
void CGuiFormRoomManager::onButton(int index) {
  if (index != 0 && index != 1) return;
  if (index == 0 && m_onView[0]) m_roomSet->save();
  if (index == 0 && m_onView[3]) m_setPub->save();
  endModal();
  Gui::Core::Window::hide();
}

// ---- the client's calls -------------------------------------------------------------------

void CGuiFormRoomManager::show() {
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
    if (isAttached())
      if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(findCeguiWindow(m_windowName + "/Radio1")))
        radio->setSelected(true);
    m_opened = true;
  }
  showModal();
}

void CGuiFormRoomManager::hide() {
  Gui::Core::Window::hide();
  endModal();
}

bool CGuiFormRoomManager::isVisible() {
  CEGUI::Window* window = getCeguiWindow();
  return window && window->isVisible();
}

void CGuiFormRoomManager::clear() {
  m_opened = false;
  m_setPub->clearTexts();
  for (int page = 0; page < PageCount; ++page) {
    m_onView[page] = false;
    m_requested[page] = false;
  }
}

void CGuiFormRoomManager::showSharePage(bool shown) {
  m_onView[6] = shown;
  CEGUI::Window* radio = isAttached() ? findCeguiWindow(m_windowName + "/Radio7") : nullptr;
  if (radio) radio->setVisible(shown);
  if (!shown) m_pages[6]->hide();
}

void CGuiFormRoomManager::setPageRequest(int page, bool enabled) {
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
  if (CEGUI::Window* button = findCeguiWindow("SetPubCtrl/Button4")) button->setEnabled(enabled);
}

void CGuiFormRoomManager::setIconButtonEnabled(bool enabled) {
  if (CEGUI::Window* button = findCeguiWindow("RoomIconCtrl/Button2")) button->setEnabled(enabled);
}
void CGuiFormRoomManager::setRoomIcon(const std::string& icon) { m_iconSet->setRoomIcon(icon); }

// The other pages' operations come with their controls.
void CGuiFormRoomManager::addMember(const Gui::_tGuiRoomMemberMgr& /*member*/) {}
void CGuiFormRoomManager::removeMember(int /*playerId*/) {}
void CGuiFormRoomManager::setMemberRole(int /*playerId*/, int /*role*/) {}
void CGuiFormRoomManager::addApply(const Gui::_tGuiRoomMemberApply& /*apply*/) {}
void CGuiFormRoomManager::removeApply(int /*playerId*/) {}
void CGuiFormRoomManager::addBlack(const Gui::_tGuiRoomBlack& /*black*/) {}
void CGuiFormRoomManager::removeBlack(int /*playerId*/) {}
void CGuiFormRoomManager::refreshBlacks() {}
void CGuiFormRoomManager::setMemberButtonsEnabled(bool /*button2*/, bool /*button3*/, bool /*button4*/) {}
void CGuiFormRoomManager::setApplyButtonsEnabled(bool /*button3*/, bool /*button4*/) {}
void CGuiFormRoomManager::setBlackButtonsEnabled(bool /*button2*/, bool /*button3*/) {}
void CGuiFormRoomManager::setMemberButtonsLocked(bool /*action1*/, bool /*action2*/, bool /*action3*/, bool /*action4*/,
                                                 bool /*action5*/) {}
void CGuiFormRoomManager::setMemberReady(bool /*locked*/) {}
void CGuiFormRoomManager::setApplyLocked(bool /*locked*/) {}
void CGuiFormRoomManager::setBlackLocked(bool /*locked*/) {}
void CGuiFormRoomManager::addShareLog(const Gui::_tGuiRoomShareLog& /*log*/) {}
void CGuiFormRoomManager::clearShareLogs() {}
void CGuiFormRoomManager::setShareIncome(int /*income*/) {}
void CGuiFormRoomManager::setShareButtonEnabled(bool /*enabled*/) {}
