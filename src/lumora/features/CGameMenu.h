#pragma once
// The player menu: the context menus of a player and the clipboard copies of its entries.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/CDataPack.h"
#include "gui/IGuiShellWindows.h"
#include "net/NetRecords.h"

class IGuiMgr;
class CShop;
class CGameInfo;
class CChat;
class CPermissionManagerEx;
class CGuiMgr;
class IBaseSeatch;
class CTransactionHandle;
namespace Net {
class INet;
}

class CGameMenu : public IGuiMenu::IListener {
 public:
  // One entry of the menu now shown; the pack's first value is the target id.
  struct Entry {
    int id = 0;
    std::function<void(CDataPack&)> action;
    bool enabled = true;
    CDataPack pack;
  };

  CGameMenu(IGuiMgr* gui = nullptr, CShop* shop = nullptr, Net::INet* net = nullptr, CGameInfo* gameInfo = nullptr,
            CChat* chat = nullptr, CPermissionManagerEx* permissions = nullptr, CGuiMgr* guiMgr = nullptr)
      : m_gui(gui),
        m_shop(shop),
        m_net(net),
        m_gameInfo(gameInfo),
        m_chat(chat),
        m_permissions(permissions),
        m_guiMgr(guiMgr) {}
  ~CGameMenu() override = default;
  // Runs the first entry of the id; logs an error when the menu holds none.
  void onClickedMenuItem(int itemId) override;

  // Listens to the menu window (12) and fills the item texts.
  void registerListener();
  void setFriendSearch(IBaseSeatch* search) { m_friendSearch = search; }

  // The makers of the transactions of items 2, 4 and 7, set by the layer that holds them;
  // without one the item only logs an error.
  struct TransMakers {
    std::function<CTransactionHandle*(Net::INet*, CGameMenu*, int)> copyNickName;
    std::function<CTransactionHandle*(Net::INet*, IGuiMgr*, CChat*, int, bool, bool)> selectPlayer;
    std::function<CTransactionHandle*(Net::INet*, IGuiMgr*, int)> sendMail;
  };
  void setTransMakers(const TransMakers& makers) { m_makers = makers; }

  // The player menus by kind: 0 friend list, 1 black list, 2 microphone queue, 3 and 4 room
  // players, 5 and 6 practice-room players, 8 a video panel's card.
  virtual void showFriendMenu(const Net::_tNetPlayerInfo& player);
  virtual void showBlackListMenu(const Net::_tNetPlayerInfo& player);
  virtual void showMicOrderMenu(const Net::_tNetPlayerInfo& player);
  virtual void showRoomPlayerMenu(const Net::_tNetPlayerInfo& player);
  virtual void showRoomPlayerMenuAlias(const Net::_tNetPlayerInfo& player);
  virtual void showPlayerMenu(const Net::_tNetPlayerInfo& player);
  virtual void showPlayerMenuEx(const Net::_tNetPlayerInfo& player);
  virtual void showStampMenu(const Net::_tNetPlayerInfo& player);
  // The show operation of a kind; kind 7 and unknown kinds show nothing.
  void showMenuOfKind(int kind, const Net::_tNetPlayerInfo& player);

  // Puts `length` bytes of the text on the clipboard as text.
  void copyToClipboard(const char* text, int length);

  const std::vector<Entry>& entries() const { return m_entries; }
  // The text of an item; empty when the table has none.
  std::string itemText(int itemId) const;

 protected:
  IGuiMgr* m_gui;
  CShop* m_shop;
  Net::INet* m_net;
  CGameInfo* m_gameInfo;
  CChat* m_chat;
  std::map<int, std::string> m_itemTexts;
  std::vector<Entry> m_entries;
  CPermissionManagerEx* m_permissions;
  CGuiMgr* m_guiMgr;
  IBaseSeatch* m_friendSearch = nullptr;
  TransMakers m_makers;

 private:
  typedef std::function<void(CDataPack&)> Action;
  void add(int itemId, int target, Action action, bool enabled = true);
  void addPlain(int itemId, int target);
  void popUp();
  bool isSelf(int playerId) const;
  bool allowed(const Net::_tNetPlayerInfo& target, int optionId) const;
  bool allowedForActor(int optionId) const;
  bool isGiftTarget(int playerId) const;
  void addCommon(const Net::_tNetPlayerInfo& player);
  void addOthers(int target);
  Action actionOf(int itemId);
  void inviteToHostMic(int target);
  void setFreeMic(bool on);
  void start(CTransactionHandle* handle, const char* what);
};
