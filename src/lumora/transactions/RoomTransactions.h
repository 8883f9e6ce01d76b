#pragma once
// Transactions of the room: the room black list, room roles, the member page's role
// buttons, the host microphone, the singer-microphone state and presents.
#include <string>

#include "gui/GuiRecords.h"
#include "lumora/features/CShop.h"
#include "lumora/transactions/TransactionKit.h"
#include "net/INet.h"

class IGuiMgr;
class CChat;
class CGameInfo;
class CPermissionManagerEx;
class CPlayerMgr;

// Adds a player to the room's black list after the permission check and the user's
// confirmation of this handle's own box.
class CTransClickBtnRoomBlackAdd : public Tx::CTransBase {
 public:
  CTransClickBtnRoomBlackAdd(Net::INet* net, CGameInfo* gameInfo, IGuiMgr* gui, int playerId,
                             CPermissionManagerEx* permissions);
  void onEvent(CTransactionEvent& event) override;

 private:
  void _tip(const std::string& text);

  Net::INet* m_net;
  CGameInfo* m_gameInfo;
  IGuiMgr* m_gui;
  int m_playerId;
  CPermissionManagerEx* m_permissions;
  bool m_confirmShown = false;
};

// Sets a member's room role after the permission check and, for the roles with a quota,
// the room-member statistics that this handle asked for.
class CTransClickBtnSetPermission : public Tx::CTransBase {
 public:
  CTransClickBtnSetPermission(Net::INet* net, IGuiMgr* gui, CGameInfo* gameInfo, int playerId, int role,
                              CPermissionManagerEx* permissions);
  void onEvent(CTransactionEvent& event) override;

 private:
  void _onRecord(CTransactionEvent& event);
  void _onStatistics(CTransactionEvent& event);
  bool _allowed(int option) const;
  void _setRole();

  Net::INet* m_net;
  IGuiMgr* m_gui;
  CGameInfo* m_gameInfo;
  int m_playerId;
  int m_role;
  CPermissionManagerEx* m_permissions;
  Net::_tNetPlayerInfo m_record;
  bool m_statisticsAsked = false;
};

// The member page's five role buttons for a member of the given role.
class CTransClickMemberMgrItem : public Tx::CTransBase {
 public:
  CTransClickMemberMgrItem(Net::INet* net, IGuiMgr* gui, CGameInfo* gameInfo, int playerId, int targetRole,
                           CPermissionManagerEx* permissions);
  void onEvent(CTransactionEvent& event) override;

 private:
  IGuiMgr* m_gui;
  CGameInfo* m_gameInfo;
  int m_playerId;
  int m_targetRole;
  CPermissionManagerEx* m_permissions;
};

// Takes a player off the host microphone: the own player leaves it, another is taken off
// with option 12.
class CTransOffVjMic : public Tx::CTransBase {
 public:
  CTransOffVjMic(Net::INet* net, CGameInfo* gameInfo, CChat* chat, int playerId, CPermissionManagerEx* permissions);
  void onEvent(CTransactionEvent& event) override;

 private:
  Net::INet* m_net;
  CGameInfo* m_gameInfo;
  CChat* m_chat;
  int m_playerId;
  CPermissionManagerEx* m_permissions;
};

// Asks for the singer-microphone state and hands it to the game state by kind: 0 start,
// 1 prepare, 2 get, 3 score, 4 give up (with experience, silver and the score).
class CTransGetSingerMicState4Sth : public Tx::CTransBase {
 public:
  CTransGetSingerMicState4Sth(Net::INet* net, int kind);
  CTransGetSingerMicState4Sth(Net::INet* net, int kind, int experience, int silver, const Net::_tNetSingScore& score);
  void onEvent(CTransactionEvent& event) override;

 private:
  int m_kind;
  int m_experience = 0;
  int m_silver = 0;
  Net::_tNetSingScore m_score;
};

// Gives goods to another player after the receiver checks, then mails the receiver.
class CTransPresentGoods : public Tx::CTransBase {
 public:
  CTransPresentGoods(Net::INet* net, IGuiMgr* gui, CChat* chat, IStorePlayers* players, CShop* shop, int receiverId,
                     const _tDbItem& item, const Net::_tNetGoodsItem& goods, const std::string& text);
  // A new present transaction: the shop's present maker (CShop::setPresentMaker).
  static CTransactionHandle* make(Net::INet* net, IGuiMgr* gui, CChat* chat, IStorePlayers* players, CShop* shop,
                                  int receiverId, const _tDbItem& item, const Net::_tNetGoodsItem& goods,
                                  const std::string& text);
  void onEvent(CTransactionEvent& event) override;

  // The mail text of a present.
  static std::string mailText(const std::string& ownNick, int ownId, const std::string& goodsName,
                              const std::string& receiverNick, const std::string& text);

 private:
  void _refuse(const char* text);
  void _onRecord(CTransactionEvent& event);
  void _onResult(CTransactionEvent& event);

  Net::INet* m_net;
  IGuiMgr* m_gui;
  CChat* m_chat;
  IStorePlayers* m_players;
  CShop* m_shop;
  int m_receiverId;
  _tDbItem m_item;
  Net::_tNetGoodsItem m_goods;
  std::string m_text;
  std::string m_receiverNick;
  bool m_given = false;
};
