/*
 * Links the friend list window to the rest of the program. After registerListener() the window's
 * callbacks arrive here, and each is passed on as a game event through forward, with no logic of
 * its own. The mode methods hide the window in a room and show it in the lobby.
 */
#include "lumora/features/CFriendList.h"

#include "lumora/features/GuiAdapters.h"

using GuiAdapters::forward;

void CFriendList::registerListener() {
  // The cast hands over the address of the IListener base, the interface whose callbacks are
  // implemented below.
  if (m_gui) m_gui->registerListener(GuiWnd::FriendList, static_cast<IGuiFriendList::IListener*>(this));
}

void CFriendList::setRoomMode() {
  if (!m_gui) return;
  if (IGuiFriendList* window = m_gui->getFriendList()) window->setVisible(false);
}

void CFriendList::setLobbyMode() {
  if (!m_gui) return;
  if (IGuiFriendList* window = m_gui->getFriendList()) window->setVisible(true);
}

void CFriendList::onFriendMenu(int id) { forward<void, GameEvents::eventGuiFriendListOnFriendMenu>(id); }
void CFriendList::onBlackMenu(int id) { forward<void, GameEvents::eventGuiFriendListOnBlackMenu>(id); }
// The event names do not follow the method names here: row buttons raise Action3 and the
// blacklist's text buttons raise Action4.
void CFriendList::onFriendRowButton(int value1, int value2) {
  forward<void, GameEvents::eventGuiFriendListAction3>(value1, value2);
}
void CFriendList::onBlackTextButton(int id) { forward<void, GameEvents::eventGuiFriendListAction4>(id); }
void CFriendList::onSearch(std::string text) { forward<void, GameEvents::eventGuiFriendListOnSearch>(text); }
void CFriendList::onAddBlack(std::string idText) { forward<void, GameEvents::eventGuiFriendListOnAddBlack>(idText); }
void CFriendList::onChatTo(int id) { forward<void, GameEvents::eventGuiFriendListOnChatTo>(id); }
void CFriendList::onShow() { forward<void, GameEvents::eventGuiFriendListOnShow>(); }
void CFriendList::onHide() { forward<void, GameEvents::eventGuiFriendListOnHide>(); }
