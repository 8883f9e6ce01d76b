/*
 * Base for list pages that join a list control with an event proxy and reach the window holding
 * them only through the owner pointer. Attaching gives the proxy the page's window name, and
 * detaching undoes it. The helpers accept a missing owner, window, row or cell and answer with
 * null, an empty text or no action.
 */
#include "vela_forms/forms/lobby_room_stage/RoomManagerListPage.h"

#include "stagecore/CUtility.h"
#include "vela_forms/forms/lobby_room_stage/RoomManagerPageOwner.h"

CGuiRoomManagerListPage::CGuiRoomManagerListPage(IRoomManagerPageOwner* owner) : m_owner(owner) {}

// Called here, while the object still has this class's type, so that a virtual onDetached reaches
// the override below; from a base destructor it could not.
CGuiRoomManagerListPage::~CGuiRoomManagerListPage() { Gui::Core::ListCtrl::detach(); }

void CGuiRoomManagerListPage::onAttached() {
  Gui::Core::ListCtrl::onAttached();
  Gui::Core::EventProxy::attach(m_windowName);
}

void CGuiRoomManagerListPage::onDetached() {
  // Reverse order of onAttached: the proxy goes before the list.
  Gui::Core::EventProxy::detach();
  Gui::Core::ListCtrl::onDetached();
}

CEGUI::Window* CGuiRoomManagerListPage::child(const char* name) const {
  return isAttached() ? findCeguiWindow(m_windowName + "/" + name) : nullptr;
}

void CGuiRoomManagerListPage::enable(const char* name, bool on) const {
  if (CEGUI::Window* window = child(name)) window->setEnabled(on);
}

IGuiRoomManager::IListener* CGuiRoomManagerListPage::listener() const {
  return m_owner ? m_owner->listener() : nullptr;
}

Gui::Core::ListCtrl::Item* CGuiRoomManagerListPage::rowOf(int playerId) const {
  const std::vector<Item*> found = findItems(playerId);
  return found.empty() ? nullptr : found.front();
}

bool CGuiRoomManagerListPage::nextOrder(bool& ascending) {
  // A flag of true returns true and is left false, so the next call gives the other order.
  const bool now = ascending;
  ascending = !ascending;
  return now;
}

std::string CGuiRoomManagerListPage::cell(const Item& item, size_t column) {
  return column < item.texts.size() ? Ci::CUtility::CeguiString2mbc(item.texts[column]) : std::string();
}

void CGuiRoomManagerListPage::disableSave() const {
  if (m_owner) m_owner->setSaveEnabled(false);
}

std::vector<CEGUI::String> CGuiRoomManagerListPage::playerTexts(const Gui::_tGuiPlayerInfo& info) {
  return {Ci::CUtility::fmtAsCeguiString("%d", info.playerId),
          Ci::CUtility::fmtAsCeguiString("%s", info.nickname.c_str()),
          Ci::CUtility::fmtAsCeguiString("%d", info.level)};
}
