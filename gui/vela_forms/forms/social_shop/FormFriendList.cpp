/*
 * Feeds client data into a friend list and a black list, each on its own sheet, and relays show
 * and hide notices to the listener. The form owns the two lists and the sheet control for its
 * whole life; attaching only binds them to CEGUI windows, and detaching releases them before the
 * form itself. Visibility goes through the panel registered under a fixed name in Root, while the
 * friend button works on the CEGUI window.
 */
#include "vela_forms/forms/social_shop/FormFriendList.h"

#include "gui/IGuiMgr.h"
#include "vela_forms/core/Root.h"

namespace {

const char* const kPanel = "FormFriendPanel";
const char* const kFriendSheet = "FriendListCtrl";
const char* const kBlackSheet = "BlackListCtrl";

}  // namespace

CGuiFormFriendList::CGuiFormFriendList()
    : m_sheets(new Gui::Core::SheetCtrl()),
      m_friends(new CGuiCtrlFriendlist(this)),
      m_blacks(new CGuiCtrlBlacklist(this)) {}

// The lists were given a pointer to this form, so they are deleted here while it still exists, in
// reverse order of creation.
CGuiFormFriendList::~CGuiFormFriendList() {
  delete m_blacks;
  delete m_friends;
  delete m_sheets;
}

void CGuiFormFriendList::setListener(void* listener) { m_listener = static_cast<IGuiFriendList::IListener*>(listener); }

void CGuiFormFriendList::setVisible(bool visible) {
  if (Gui::Core::Window* panel = Gui::Core::Root::getSingleton()->getWindow(kPanel)) panel->setVisible(visible);
}

// Reports what the user can really see: false when the panel is not registered or has no window,
// and also when a parent window is hidden.
bool CGuiFormFriendList::isVisible() {
  Gui::Core::Window* panel = Gui::Core::Root::getSingleton()->getWindow(kPanel);
  CEGUI::Window* window = panel ? panel->getCeguiWindow() : nullptr;
  return window && window->isEffectiveVisible();
}

// The other windows' receiver lists get the full name, the rows the short one.
void CGuiFormFriendList::addFriend(const Gui::_tGuiFriendInfo& info) {
  if (m_mgr) {
    if (IGuiGiveItem* give = m_mgr->getGiveItem()) give->addFriend(info.id, info.name);
    if (IGuiEmail* mail = m_mgr->getEmail()) mail->addReceiver(info.id, info.name);
  }
  // The row is shortened in a copy because info is const and its full name has already gone to the
  // other windows.
  Gui::_tGuiFriendInfo row = info;
  row.name = shortFriendName(info.name);
  m_friends->setFriend(row);
}

void CGuiFormFriendList::deleteFriend(int id) { m_friends->removeFriend(id); }

void CGuiFormFriendList::addBlack(const Gui::_tGuiBlackInfo& info) {
  Gui::_tGuiBlackInfo row = info;
  row.name = shortFriendName(info.name);
  m_blacks->setBlack(row);
}

void CGuiFormFriendList::deleteBlack(int id) { m_blacks->removeBlack(id); }
void CGuiFormFriendList::setFriendCount(int online, int total) { m_friends->setCount(online, total); }
// Matches by id, so a shortened row name makes no difference.
bool CGuiFormFriendList::isBlack(int id) { return !m_blacks->findItems(id).empty(); }

void CGuiFormFriendList::clearAll() {
  m_friends->clear();
  m_blacks->clear();
}

void CGuiFormFriendList::notifyShown() {
  if (m_listener) m_listener->onShow();
}

void CGuiFormFriendList::notifyHidden() {
  if (m_listener) m_listener->onHide();
}

void CGuiFormFriendList::onAttached() {
  Gui::Core::Form::onAttached();
  if (findCeguiWindow(kFriendSheet)) m_friends->attachByName(kFriendSheet);
  if (findCeguiWindow(kBlackSheet)) m_blacks->attachByName(kBlackSheet);
  const CEGUI::String sheetName = m_windowName + "/SheetCtrl";
  if (findCeguiWindow(sheetName)) m_sheets->attachByName(sheetName);
  // Emptied first so that attaching again does not add the sheets twice. The order of adding sets
  // the indexes: friends 0, black list 1.
  m_sheets->clearSheets();
  m_sheets->addSheet(kFriendSheet);
  m_sheets->addSheet(kBlackSheet);
}

void CGuiFormFriendList::onDetached() {
  m_friends->detach();
  m_blacks->detach();
  m_sheets->detach();
  Gui::Core::Form::onDetached();
}

void CGuiFormFriendList::onZOrderRefreshed() {
  if (CEGUI::Window* window = getCeguiWindow()) {
    window->setAlwaysOnTop(true);
    window->moveToFront();
  }
  m_sheets->refreshZOrder();
}

void CGuiFormFriendList::toggle(CEGUI::Window* panel) {
  if (!panel) return;
  // Tests the window's own visible flag, not that of its parents.
  if (panel->isVisible()) {
    panel->hide();
    return;
  }
  panel->setAlwaysOnTop(true);
  panel->moveToFront();
  panel->show();
}

void CGuiFormFriendList::onButton(int index) {
  if (index == 0) toggle(getCeguiWindow());
}
