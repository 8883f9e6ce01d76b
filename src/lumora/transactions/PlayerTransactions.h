#pragma once
// Transactions that look a player up and then act on the record: black list, nickname
// copy, selection, mail, menus, the player card, loudspeakers, the mail receiver check,
// the host-microphone buttons and the gift announcements.
#include <string>

#include "gui/GuiRecords.h"
#include "lumora/transactions/TransactionKit.h"

namespace Net {
class INet;
}
class IGuiMgr;
class CChat;
class CGameMenu;
class CPlayerMgr;
class CGiftEffect;

// Adds a player to the own black list once its record says it exists.
class TransAddBlack : public Tx::CTransBase {
 public:
  TransAddBlack(Net::INet* net, CChat* chat, int playerId);
  void onEvent(CTransactionEvent& event) override;

 private:
  Net::INet* m_net;
  CChat* m_chat;
  int m_playerId;
};

// Copies a player's nickname, or its id in decimal, to the clipboard.
class CTransCopyNickName : public Tx::CTransBase {
 public:
  CTransCopyNickName(Net::INet* net, CGameMenu* menu, int playerId);
  void onEvent(CTransactionEvent& event) override;

 private:
  CGameMenu* m_menu;
  int m_playerId;
};

// Makes a player the chat target (first flag), the gift window's receiver (second flag)
// and, always, the stamp box's target.
class CTransSelectPlayer : public Tx::CTransBase {
 public:
  CTransSelectPlayer(Net::INet* net, IGuiMgr* gui, CChat* chat, int playerId, bool chatTarget, bool giftTarget);
  void onEvent(CTransactionEvent& event) override;

 private:
  IGuiMgr* m_gui;
  CChat* m_chat;
  int m_playerId;
  bool m_chatTarget;
  bool m_giftTarget;
};

// Opens the mail window's write sheet addressed to a player.
class CTransSendMail : public Tx::CTransBase {
 public:
  CTransSendMail(Net::INet* net, IGuiMgr* gui, int playerId);
  void onEvent(CTransactionEvent& event) override;

 private:
  IGuiMgr* m_gui;
  int m_playerId;
};

// Shows the player menu of a kind (0 to 8) for a player.
class CTransShowMenu : public Tx::CTransBase {
 public:
  CTransShowMenu(Net::INet* net, CGameMenu* menu, int kind, int playerId);
  void onEvent(CTransactionEvent& event) override;

 private:
  CGameMenu* m_menu;
  int m_kind;
  int m_playerId;
};

// Shows the player card of the player whose record was asked for elsewhere.
class CTransShowPlayerCard : public Tx::CTransBase {
 public:
  CTransShowPlayerCard(int playerId, IGuiMgr* gui, CPlayerMgr* players = nullptr);
  void onEvent(CTransactionEvent& event) override;

 private:
  int m_playerId;
  IGuiMgr* m_gui;
  CPlayerMgr* m_players;
};

// A loudspeaker message: the sender's record is fetched and given to the player manager
// before the message is raised. Several may wait at once.
class CTransSpeaker : public Tx::CTransBase {
 public:
  CTransSpeaker(Net::INet* net, CPlayerMgr* players, int senderId, const std::string& senderName, int lobbyId,
                const std::string& markup);
  void onEvent(CTransactionEvent& event) override;

 private:
  CPlayerMgr* m_players;
  int m_senderId;
  std::string m_senderName;
  int m_lobbyId;
  std::string m_markup;
};

// Checks a mail's receiver; the caller asks for the record.
class TransGetUserInfo : public Tx::CTransBase {
 public:
  explicit TransGetUserInfo(const Gui::_tEmailSend& mail);
  void onEvent(CTransactionEvent& event) override;

 private:
  Gui::_tEmailSend m_mail;
};

// The host-microphone window's buttons for the player on the host microphone (0: nobody).
class CTransUpdateVjWndBtnState : public Tx::CTransBase {
 public:
  CTransUpdateVjWndBtnState(Net::INet* net, int playerId);
  void onEvent(CTransactionEvent& event) override;

 private:
  int m_playerId;
};

// A gift announcement once the sender and the receiver (type 0) or the room (types 1 and
// 2) are known. Several may wait at once.
class CTransShowFacebook : public Tx::CTransBase {
 public:
  CTransShowFacebook(Net::INet* net, CGiftEffect* effects, const Net::_tNetGiftInfo& gift, const std::string& name,
                     const std::string& unit, const std::string& picture, int type);
  void onEvent(CTransactionEvent& event) override;

  static const char* const kUnknownPlayer;
  static const char* const kUnknownRoom;

 private:
  bool roomMode() const { return m_type != 0; }
  void _finishWhenKnown();

  CGiftEffect* m_effects;
  Net::_tNetGiftInfo m_gift;
  std::string m_giftName;
  std::string m_unit;
  std::string m_picture;
  int m_type;
  bool m_senderKnown = false;
  bool m_secondKnown = false;
  std::string m_roomName;
};
