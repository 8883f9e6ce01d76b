/*
 * Small one-shot handles that wait for a player record and then run one action on it. Most
 * constructors send the query themselves; CTransShowPlayerCard and TransGetUserInfo only wait for
 * an answer. Answers come in through onEvent, which drops events of other names and answers for
 * other ids, acts on the first match and sets m_finished. The interface, chat, menu and manager
 * pointers are borrowed and used in later events, so they have to outlive the handle.
 * CTransShowFacebook differs in that it gathers up to two answers before it acts.
 */
#include "lumora/transactions/PlayerTransactions.h"

#include "gui/IGuiMgr.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameMenu.h"
#include "lumora/features/CGiftEffect.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/GameEventPort.h"
#include "net/INet.h"

namespace {

const char* const kBadId = "用户ID非法，无法完成此操作！";

// Asks for the player's record, or finishes at once for id 0.
bool queryOrFinish(Net::INet* net, int playerId, bool& finished) {
  // The flag is the caller's m_finished, passed by reference; the constructors here rely on it and
  // ignore the return value. Without a network object nothing is sent, yet the handle stays open
  // and can still be completed by an answer that someone else asked for.
  if (playerId == 0) {
    finished = true;
    return false;
  }
  if (net) net->queryPlayerInfo(playerId);
  return true;
}

// The player answer of `event` for `playerId`, or false for any other event or answer.
bool playerAnswerFor(CTransactionEvent& event, int playerId, Tx::PlayerAnswer& answer) {
  // The name is tested before the payload is read, because the reader logs a line for a payload of
  // another shape and unrelated events would fill the log.
  if (event.getName() != Tx::kPlayerInfo) return false;
  if (!Tx::readPlayerAnswer(event, answer)) return false;
  // A found record counts by its own id, whoever asked for it; a failed answer carries no usable
  // record and counts by the asked id. For player 7, a found record with idx 7 matches even if the
  // asked id differs.
  return answer.isFor(playerId);
}

}  // namespace

// ---------------------------------------------------------------------------------------
TransAddBlack::TransAddBlack(Net::INet* net, CChat* chat, int playerId)
    : CTransBase("", false, false), m_net(net), m_chat(chat), m_playerId(playerId) {
  if (m_net) m_net->queryPlayerInfo(playerId);
}

// Matches on the asked id rather than on the record's id, unlike the handles that use
// playerAnswerFor: a record of this player that arrives under another asked id is ignored.
void TransAddBlack::onEvent(CTransactionEvent& event) {
  if (event.getName() != Tx::kPlayerInfo) return;
  Tx::PlayerAnswer answer;
  if (!Tx::readPlayerAnswer(event, answer) || answer.askedId != m_playerId) return;
  if (!answer.found()) {
    static const char* const kMissing = "玩家不存在，无法加入黑名单。";
    // The refusal goes to both the lobby and the system prompt. The text is passed as an argument
    // of "%s", so it is not itself read as a format.
    if (m_chat) {
      m_chat->showLobbySystemPrompt("%s", kMissing);
      m_chat->showSystemPrompt(2, "%s", kMissing);
    }
  } else if (m_net) {
    m_net->addBlack(m_playerId);
  }
  m_finished = true;
}

// ---------------------------------------------------------------------------------------
CTransCopyNickName::CTransCopyNickName(Net::INet* net, CGameMenu* menu, int playerId)
    : CTransBase("copy_nickname", false, true), m_menu(menu), m_playerId(playerId) {
  queryOrFinish(net, playerId, m_finished);
}

// A failed answer leaves the clipboard as it was but still finishes the handle.
void CTransCopyNickName::onEvent(CTransactionEvent& event) {
  Tx::PlayerAnswer answer;
  if (m_finished || !playerAnswerFor(event, m_playerId, answer)) return;
  if (answer.found() && m_menu) {
    const std::string text = Tx::displayName(*answer.record);
    // The length is in bytes without the terminating zero: nickname "Ann" gives 3, and an empty
    // nickname of player 42 gives the text "42" and length 2.
    m_menu->copyToClipboard(text.c_str(), int(text.size()));
  }
  m_finished = true;
}

// ---------------------------------------------------------------------------------------
CTransSelectPlayer::CTransSelectPlayer(Net::INet* net, IGuiMgr* gui, CChat* chat, int playerId, bool chatTarget,
                                       bool giftTarget)
    : CTransBase("selectplayer", false, true),
      m_gui(gui),
      m_chat(chat),
      m_playerId(playerId),
      m_chatTarget(chatTarget),
      m_giftTarget(giftTarget) {
  // Id 0 is reported to the user here, which is why this constructor does not go through
  // queryOrFinish, where id 0 ends silently.
  if (playerId == 0) {
    if (m_chat) m_chat->showSystemPrompt(2, "%s", kBadId);
    m_finished = true;
    return;
  }
  if (net) net->queryPlayerInfo(playerId);
}

void CTransSelectPlayer::onEvent(CTransactionEvent& event) {
  Tx::PlayerAnswer answer;
  if (m_finished || !playerAnswerFor(event, m_playerId, answer)) return;
  // Finished is set before the targets are touched, so every return below leaves a completed
  // handle and a second answer has no effect.
  m_finished = true;
  if (!answer.found()) return;
  const std::string name = Tx::displayName(*answer.record);
  // The chat target needs no interface manager, so it is set before the check on m_gui.
  if (m_chatTarget && m_chat) m_chat->setChatTarget(m_playerId, name);
  if (!m_gui) return;
  if (m_giftTarget)
    if (IGuiGifts* gifts = m_gui->getGifts()) gifts->addReceiver(m_playerId, name);
  if (IGuiStampBox* stamps = m_gui->getStampBox()) stamps->setTarget(m_playerId);
}

// ---------------------------------------------------------------------------------------
CTransSendMail::CTransSendMail(Net::INet* net, IGuiMgr* gui, int playerId)
    : CTransBase("send_mail", false, true), m_gui(gui), m_playerId(playerId) {
  queryOrFinish(net, playerId, m_finished);
}

void CTransSendMail::onEvent(CTransactionEvent& event) {
  Tx::PlayerAnswer answer;
  if (m_finished || !playerAnswerFor(event, m_playerId, answer)) return;
  m_finished = true;
  if (!answer.found() || !m_gui) return;
  // The nickname is passed as it stands, without the fallback to the decimal id that displayName
  // gives, so an empty nickname reaches the sheet as an empty name. The id is what identifies the
  // receiver.
  if (IGuiEmail* mail = m_gui->getEmail()) mail->writeTo(m_playerId, answer.record->nick);
}

// ---------------------------------------------------------------------------------------
CTransShowMenu::CTransShowMenu(Net::INet* net, CGameMenu* menu, int kind, int playerId)
    : CTransBase("show_menu", false, true), m_menu(menu), m_kind(kind), m_playerId(playerId) {
  queryOrFinish(net, playerId, m_finished);
}

void CTransShowMenu::onEvent(CTransactionEvent& event) {
  Tx::PlayerAnswer answer;
  if (m_finished || !playerAnswerFor(event, m_playerId, answer)) return;
  m_finished = true;
  // The record is passed by reference straight from the answer and is not copied into the handle.
  if (answer.found() && m_menu) m_menu->showMenuOfKind(m_kind, *answer.record);
}

// ---------------------------------------------------------------------------------------
CTransShowPlayerCard::CTransShowPlayerCard(int playerId, IGuiMgr* gui, CPlayerMgr* players)
    : CTransBase("show_playercard", false, true), m_playerId(playerId), m_gui(gui), m_players(players) {}

// This handle sends no query, so it stays open until a matching answer to someone else's query
// arrives.
void CTransShowPlayerCard::onEvent(CTransactionEvent& event) {
  Tx::PlayerAnswer answer;
  if (m_finished || !playerAnswerFor(event, m_playerId, answer)) return;
  m_finished = true;
  if (!answer.found()) return;
  if (m_gui) {
    if (IGuiToolTip* card = m_gui->getToolTip()) {
      Gui::_tGuiPlayerInfo info;
      // The conversion to the card's record is a method of the player manager; a temporary manager
      // does it when the caller gave none.
      CPlayerMgr local;
      (m_players ? m_players : &local)->toGuiPlayerInfo(info, *answer.record);
      card->setPlayerInfo(info);
    }
  }
  // Raised for a found record even when there is no interface or card. Listeners get the address
  // of the answer's record, not a copy.
  GameEvents::raise<GameEvents::eventTransShowPlayerCard>(answer.record);
}

// ---------------------------------------------------------------------------------------
CTransSpeaker::CTransSpeaker(Net::INet* net, CPlayerMgr* players, int senderId, const std::string& senderName,
                             int lobbyId, const std::string& markup)
    : CTransBase("speaker", true, false),
      m_players(players),
      m_senderId(senderId),
      m_senderName(senderName),
      m_lobbyId(lobbyId),
      m_markup(markup) {
  queryOrFinish(net, senderId, m_finished);
}

void CTransSpeaker::onEvent(CTransactionEvent& event) {
  Tx::PlayerAnswer answer;
  if (m_finished || !playerAnswerFor(event, m_senderId, answer)) return;
  m_finished = true;
  // Only a found record updates the player manager. The message itself carries the name given to
  // the constructor, not the nickname in the record.
  if (answer.found() && m_players) m_players->updatePlayer(*answer.record);
  // The message is raised for an unknown sender too: it is not lost.
  GameEvents::raise<GameEvents::eventTransSpeaker>(m_senderId, m_senderName, m_lobbyId, m_markup);
}

// ---------------------------------------------------------------------------------------
TransGetUserInfo::TransGetUserInfo(const Gui::_tEmailSend& mail)
    : CTransBase("email_send_" + std::to_string(mail.receiverId), false, false), m_mail(mail) {}

// The handle's name includes the receiver's id, for example "email_send_7" for receiver 7, so
// checks for different receivers have different names. Matching uses the asked id, so a record of
// the receiver that was asked for under another id does not count.
void TransGetUserInfo::onEvent(CTransactionEvent& event) {
  if (m_finished || event.getName() != Tx::kPlayerInfo) return;
  Tx::PlayerAnswer answer;
  if (!Tx::readPlayerAnswer(event, answer) || answer.askedId != m_mail.receiverId) return;
  // Finished either way, so that a later mail to the same receiver is checked again.
  m_finished = true;
  // Listeners get a null record when the receiver was not found and have to tell the two cases
  // apart by it; the mail is passed along in both.
  const Net::_tNetPlayerInfo* record = answer.found() ? answer.record : nullptr;
  GameEvents::raise<GameEvents::eventTransGetUserInfo>(record, m_mail);
}

// ---------------------------------------------------------------------------------------
CTransUpdateVjWndBtnState::CTransUpdateVjWndBtnState(Net::INet* net, int playerId)
    : CTransBase("update_vjwndbtnstate", false, true), m_playerId(playerId) {
  // With nobody on the microphone there is no record to fetch, so listeners get a
  // default-constructed one at once and no query is sent.
  if (playerId == 0) {
    const Net::_tNetPlayerInfo nobody;
    GameEvents::raise<GameEvents::eventTransUpdateVjWndBtnState>(nobody);
    m_finished = true;
    return;
  }
  if (net) net->queryPlayerInfo(playerId);
}

void CTransUpdateVjWndBtnState::onEvent(CTransactionEvent& event) {
  Tx::PlayerAnswer answer;
  if (m_finished || !playerAnswerFor(event, m_playerId, answer)) return;
  m_finished = true;
  // A failed answer finishes the handle without raising the event.
  if (answer.found()) GameEvents::raise<GameEvents::eventTransUpdateVjWndBtnState>(*answer.record);
}

// ---------------------------------------------------------------------------------------
const char* const CTransShowFacebook::kUnknownPlayer = "未知玩家";
// Used as the room name when the room answer failed, so the announcement is still shown.
const char* const CTransShowFacebook::kUnknownRoom = "未知房间";

// Sends the queries whose answers onEvent collects. For type 0, sender 5 and receiver 8 lead to
// two player queries; sender 5 and receiver 5, or receiver 0, lead to one, and the second part
// counts as known from the start. For the other types the receiver id is a room id and a room
// query takes the second place. A gift with sender 0 is dropped without an announcement.
CTransShowFacebook::CTransShowFacebook(Net::INet* net, CGiftEffect* effects, const Net::_tNetGiftInfo& gift,
                                       const std::string& name, const std::string& unit, const std::string& picture,
                                       int type)
    : CTransBase("show_facebook", true, false),
      m_effects(effects),
      m_gift(gift),
      m_giftName(name),
      m_unit(unit),
      m_picture(picture),
      m_type(type) {
  if (m_gift.senderIdx == 0) {
    m_finished = true;
    return;
  }
  if (net) net->queryPlayerInfo(int(m_gift.senderIdx));
  if (roomMode()) {
    if (net) net->getRoomInfo(int(m_gift.receiverIdx));
  } else if (m_gift.receiverIdx != m_gift.senderIdx && m_gift.receiverIdx != 0) {
    if (net) net->queryPlayerInfo(int(m_gift.receiverIdx));
  } else {
    m_secondKnown = true;
  }
}

// The answers may come in either order. Each one that matches sets one flag, and anything else
// returns early, so _finishWhenKnown runs only after progress was made.
void CTransShowFacebook::onEvent(CTransactionEvent& event) {
  if (m_finished) return;
  if (event.getName() == Tx::kPlayerInfo) {
    Tx::PlayerAnswer answer;
    if (!Tx::readPlayerAnswer(event, answer)) return;
    if (!m_senderKnown && answer.isFor(int(m_gift.senderIdx))) {
      m_senderKnown = true;
      // Only room mode takes the sender's nickname from the answer. For a gift to a player the
      // record's content is not used here; its arrival, found or not, is what counts.
      if (roomMode()) m_gift.senderNick = answer.found() ? answer.record->nick : kUnknownPlayer;
    } else if (!roomMode() && !m_secondKnown && answer.isFor(int(m_gift.receiverIdx))) {
      m_secondKnown = true;
    } else {
      return;
    }
  } else if (event.getName() == Tx::kRoomInfo) {
    Tx::RoomAnswer answer;
    // The cheap tests stand first, so a payload is read only while a room answer is still awaited.
    if (!roomMode() || m_secondKnown || !Tx::readRoomAnswer(event, answer) || !answer.isFor(int(m_gift.receiverIdx)))
      return;
    m_secondKnown = true;
    m_roomName = answer.found() ? answer.record->name : kUnknownRoom;
  } else {
    return;
  }
  _finishWhenKnown();
}

void CTransShowFacebook::_finishWhenKnown() {
  // Both parts are needed: with the sender known and the room still open, the handle keeps
  // waiting.
  if (!m_senderKnown || !m_secondKnown) return;
  m_finished = true;
  if (!m_effects) return;
  if (!roomMode()) {
    m_effects->showGiftToPlayer(m_gift, m_giftName, m_unit, m_picture);
    m_effects->showGiftToPlayerSpeaker(m_gift, m_giftName, m_unit, m_picture);
    // The room chat flag works once: it is cleared after the chat line is shown, so the next gift
    // gets no chat line unless the flag is set again.
    if (m_effects->roomChat()) {
      m_effects->showGiftToPlayerChat(m_gift, m_giftName, m_unit, m_picture);
      m_effects->setRoomChat(false);
    }
    return;
  }
  // In room mode just these two gift ids are announced; another gift ends here without any
  // display, although its queries were made.
  if (m_gift.giftIdx != 200001 && m_gift.giftIdx != 200002) return;
  m_effects->showGiftToRoom(m_gift, m_giftName, m_unit, m_picture, m_roomName);
  m_effects->showGiftToRoomSpeaker(m_gift, m_giftName, m_unit, m_picture, m_roomName);
  if (m_effects->roomChat()) {
    m_effects->showGiftToRoomChat(m_gift, m_giftName, m_unit, m_picture, m_roomName);
    m_effects->setRoomChat(false);
  }
}
