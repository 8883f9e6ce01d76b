#pragma once
// The player menu: the context menus of a player and the clipboard copies of its entries.
#include <string>

#include "net/NetRecords.h"

class IGuiMgr;
class CShop;
class CGameInfo;
class CChat;
class CPermissionManagerEx;
class CGuiMgr;
namespace Net {
class INet;
}

class CGameMenu {
 public:
  CGameMenu(IGuiMgr* gui = nullptr, CShop* shop = nullptr, Net::INet* net = nullptr, CGameInfo* gameInfo = nullptr,
            CChat* chat = nullptr, CPermissionManagerEx* permissions = nullptr, CGuiMgr* guiMgr = nullptr)
      : m_gui(gui),
        m_shop(shop),
        m_net(net),
        m_gameInfo(gameInfo),
        m_chat(chat),
        m_permissions(permissions),
        m_guiMgr(guiMgr) {}
  virtual ~CGameMenu() = default;

  // The player menus by kind: 0 friend list, 1 black list, 2 microphone queue, 3 and 4 room
  // players, 5 and 6 practice-room players, 8 a video panel's card.
  virtual void showFriendMenu(const Net::_tNetPlayerInfo& player) { (void)player; }
  virtual void showBlackListMenu(const Net::_tNetPlayerInfo& player) { (void)player; }
  virtual void showMicOrderMenu(const Net::_tNetPlayerInfo& player) { (void)player; }
  virtual void showRoomPlayerMenu(const Net::_tNetPlayerInfo& player) { (void)player; }
  virtual void showRoomPlayerMenuAlias(const Net::_tNetPlayerInfo& player) { (void)player; }
  virtual void showPlayerMenu(const Net::_tNetPlayerInfo& player) { (void)player; }
  virtual void showPlayerMenuEx(const Net::_tNetPlayerInfo& player) { (void)player; }
  virtual void showStampMenu(const Net::_tNetPlayerInfo& player) { (void)player; }
  // The show operation of a kind; kind 7 and unknown kinds show nothing.
  void showMenuOfKind(int kind, const Net::_tNetPlayerInfo& player);

  // Puts `length` bytes of the text on the clipboard as text.
  void copyToClipboard(const char* text, int length);

 protected:
  IGuiMgr* m_gui;
  CShop* m_shop;
  Net::INet* m_net;
  CGameInfo* m_gameInfo;
  CChat* m_chat;
  CPermissionManagerEx* m_permissions;
  CGuiMgr* m_guiMgr;
};
