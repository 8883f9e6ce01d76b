#pragma once
// The friend window's listener (window 3): hands each report on to the current game
// state, and shows the friend panel in the lobby and hides it in a room. Main thread.
#include <string>

#include "gui/IGuiMgr.h"

class CFriendList : public IGuiFriendList::IListener {
 public:
  // Not owned.
  explicit CFriendList(IGuiMgr* gui) : m_gui(gui) {}

  // Becomes the listener of window 3.
  void registerListener();
  void setRoomMode();
  void setLobbyMode();

  void onFriendMenu(int id) override;
  void onBlackMenu(int id) override;
  void onFriendRowButton(int value1, int value2) override;
  void onBlackTextButton(int id) override;
  void onSearch(std::string text) override;
  void onAddBlack(std::string idText) override;
  void onChatTo(int id) override;
  void onShow() override;
  void onHide() override;

 private:
  IGuiMgr* m_gui;
};
