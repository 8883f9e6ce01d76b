/*
 * Room actions that run as small state machines over network answers. A constructor stores its
 * borrowed pointers and, in most kinds, sends the first query; onEvent then takes the matching
 * answer, checks permission and sends the command or updates the interface. Three kinds need a
 * second step, which a flag guards: the black list waits for a confirmation, the role change may
 * wait for statistics and the present waits for its result. Permission checks go through the
 * shared helpers below, which combine the own role in the current room with the target's role. The
 * pointers have to outlive the handle.
 */
#include "lumora/transactions/RoomTransactions.h"

#include <cstdio>

#include "gui/IGuiMgr.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/GameEventPort.h"
#include "net/RoomRoles.h"

namespace {

const char* const kManagerPanel = "FormRoomManagerPanel";
const char* const kBadId = "用户ID非法，无法完成此操作！";

// Room id 0 stands for no current room as well as for missing game info; callers pass it on
// without a test of their own.
int currentRoomId(CGameInfo* info) {
  if (!info) return 0;
  const Net::_tNetRoomInfo* room = info->getRoomInfo();
  return room ? room->roomId : 0;
}

// The own role in the current room with the own VIP level and flag against a target.
bool allowedOn(CGameInfo* info, CPermissionManagerEx* permissions, int targetRole, int targetVip, int useTargetVip,
               int option) {
  // Missing game info, permission manager or own record counts as a refusal, so an action is not
  // let through on incomplete data.
  if (!info || !permissions) return false;
  const Net::_tNetPlayerInfo* self = info->getSelfInfo();
  if (!self) return false;
  const int ownRole = info->getRoleInRoom(currentRoomId(info), *self);
  return permissions->checkPermission(ownRole, int(self->vipLevel), int(self->isVip), targetRole, targetVip,
                                      useTargetVip, option);
}

bool allowedOnPlayer(CGameInfo* info, CPermissionManagerEx* permissions, const Net::_tNetPlayerInfo& target,
                     int option) {
  // Tested here as well as in allowedOn, because the target's role is looked up through info
  // first.
  if (!info) return false;
  const int targetRole = info->getRoleInRoom(currentRoomId(info), target);
  return allowedOn(info, permissions, targetRole, int(target.vipLevel), int(target.isVip), option);
}

// The pattern has to take the nickname as %s and then the id as %d, in that order. Text beyond 511
// bytes is cut, and the result is still terminated.
std::string format(const char* pattern, const std::string& nick, int id) {
  char text[512];
  std::snprintf(text, sizeof(text), pattern, nick.c_str(), id);
  return text;
}

// The counts of the vice owners, hosts and host assistants of a room-member statistics event; its fourth
// value is not read.
bool readStatistics(CTransactionEvent& event, int counts[3]) {
  // The values are read in the order in which the event carries them, and the first failed read
  // stops the rest. On false the later counts are not set, so callers return without using them.
  return Tx::readInt(event, counts[0]) && Tx::readInt(event, counts[1]) && Tx::readInt(event, counts[2]);
}

}  // namespace

// ---------------------------------------------------------------------------------------
CTransClickBtnRoomBlackAdd::CTransClickBtnRoomBlackAdd(Net::INet* net, CGameInfo* gameInfo, IGuiMgr* gui, int playerId,
                                                       CPermissionManagerEx* permissions)
    : CTransBase("clickbtn_roomblackadd", false, true),
      m_net(net),
      m_gameInfo(gameInfo),
      m_gui(gui),
      m_playerId(playerId),
      m_permissions(permissions) {
  // Id 0 is refused before any query, and the handle is already finished when the constructor
  // returns.
  if (playerId == 0) {
    _tip("用户ID非法，无法添加到黑名单！");
    m_finished = true;
    return;
  }
  if (m_net) m_net->queryPlayerInfo(playerId);
}

void CTransClickBtnRoomBlackAdd::_tip(const std::string& text) {
  if (!m_gui) return;
  if (IGuiMsgTips* tips = m_gui->getMsgTips()) tips->addTip(kManagerPanel, text, "", 1.5f, 256);
}

// Runs in two steps. The player answer leads to a box or a refusal; the confirmation then sends
// the command. m_confirmShown tells the steps apart.
void CTransClickBtnRoomBlackAdd::onEvent(CTransactionEvent& event) {
  if (m_finished) return;
  if (event.getName() == Tx::kAddBlackConfirm) {
    // Only the confirmation of the box this handle showed counts.
    if (!m_confirmShown) return;
    if (m_net) m_net->addRoomBlack(m_playerId);
    m_finished = true;
    return;
  }
  // While the box is open, further player answers are ignored; a repeated record would otherwise
  // open the box again.
  if (event.getName() != Tx::kPlayerInfo || m_confirmShown) return;
  Tx::PlayerAnswer answer;
  if (!Tx::readPlayerAnswer(event, answer) || !answer.isFor(m_playerId)) return;
  if (!answer.found()) {
    Frame::gameLog().error("CTransClickBtnRoomBlackAdd : player " + std::to_string(m_playerId) + " not found");
    m_finished = true;
    return;
  }
  const Net::_tNetPlayerInfo& target = *answer.record;
  // The permission is checked before the user is asked, so the box appears only for an action that
  // is allowed. The confirmation step does not check again.
  if (allowedOnPlayer(m_gameInfo, m_permissions, target, 9)) {
    if (m_gui) {
      if (IGuiMsgBox* box = m_gui->getMsgBox()) {
        const int seconds = 0;
        box->showWithTitle(0, "添加黑名单", format("你确定要将%s(%d)添加到黑名单吗？", target.nick, m_playerId),
                           seconds);
        m_confirmShown = true;
        return;
      }
    }
    m_finished = true;  // no box to confirm
    return;
  }
  // The role only selects the wording of the refusal. Without game info the check above has
  // already refused, and the role falls back to kRoleUser. Roles other than kRoleGm and kRoleUser
  // get the room member wording.
  const int role = m_gameInfo ? m_gameInfo->getRoleInRoom(currentRoomId(m_gameInfo), target) : Net::kRoleUser;
  const char* pattern = role == Net::kRoleGm     ? "%s(%d) 是游戏管理员，\n无法添加到黑名单！"
                        : role == Net::kRoleUser ? "%s(%d) 是皇冠用户，\n无法添加到黑名单！"
                                                 : "%s(%d) 是本房间会员，\n无法添加到黑名单！";
  _tip(format(pattern, target.nick, m_playerId));
  m_finished = true;
}

// ---------------------------------------------------------------------------------------
CTransClickBtnSetPermission::CTransClickBtnSetPermission(Net::INet* net, IGuiMgr* gui, CGameInfo* gameInfo,
                                                         int playerId, int role, CPermissionManagerEx* permissions)
    : CTransBase("clickbtn_setpermission", true, false),
      m_net(net),
      m_gui(gui),
      m_gameInfo(gameInfo),
      m_playerId(playerId),
      m_role(role),
      m_permissions(permissions) {
  // No query is sent here; the handle waits for the player answer that its creator asks for.
  if (playerId == 0) m_finished = true;
}

void CTransClickBtnSetPermission::onEvent(CTransactionEvent& event) {
  if (m_finished) return;
  // m_statisticsAsked splits the two steps: before it is set, statistics caused by others are
  // ignored, and after it, further player answers are. A statistics event names no asker, so once
  // the flag is set the first readable one is taken.
  if (event.getName() == Tx::kPlayerInfo && !m_statisticsAsked) {
    _onRecord(event);
  } else if (event.getName() == Tx::kRoomStatistics && m_statisticsAsked) {
    _onStatistics(event);
  }
}

bool CTransClickBtnSetPermission::_allowed(int option) const {
  return allowedOnPlayer(m_gameInfo, m_permissions, m_record, option);
}

void CTransClickBtnSetPermission::_setRole() {
  // The room id is read when the command is sent, so it is the room that is current at that
  // moment, not at construction.
  if (m_net) m_net->setRoomPermission(currentRoomId(m_gameInfo), m_playerId, m_role);
}

void CTransClickBtnSetPermission::_onRecord(CTransactionEvent& event) {
  Tx::PlayerAnswer answer;
  if (!Tx::readPlayerAnswer(event, answer) || answer.askedId != m_playerId) return;
  if (!answer.found()) {
    if (m_gui)
      if (IGuiRoomManager* manager = m_gui->getRoomManager()) manager->setMemberReady(true);
    m_finished = true;
    return;
  }
  // Copied, because the permission check may run in a later event and the answer's record is
  // reached only through an address.
  m_record = *answer.record;
  // These two roles have no quota, so the change is decided at once, with option 21 for
  // kRoleMember and 20 for kRoleUser. A refusal ends without a message.
  if (m_role == Net::kRoleMember || m_role == Net::kRoleUser) {
    if (_allowed(m_role == Net::kRoleMember ? 21 : 20)) _setRole();
    m_finished = true;
    return;
  }
  // The flag is set before the request goes out, so an answer that arrives during the call is
  // already accepted.
  m_statisticsAsked = true;
  if (m_net) m_net->getRoomMemberStatistics();
}

void CTransClickBtnSetPermission::_onStatistics(CTransactionEvent& event) {
  int counts[3];
  if (!readStatistics(event, counts)) return;
  // Set before the switch, so that a role without a quota entry, which takes the default branch,
  // also ends the handle.
  m_finished = true;
  int option = 0;
  int holders = 0;
  // Pairs the role with its permission option and its count. For kRoleHost with counts 2, 5 and 1
  // this gives option 23 and 5 holders.
  switch (m_role) {
    case Net::kRoleViceOwner: option = 24, holders = counts[0]; break;
    case Net::kRoleHost: option = 23, holders = counts[1]; break;
    case Net::kRoleHostAssistant: option = 22, holders = counts[2]; break;
    default: return;
  }
  // A true result stops the change here, just as it locks the matching button in
  // CTransClickMemberMgrItem. The two places have to read it the same way.
  if (CGameInfo::canGrantRole(m_role, holders)) return;
  if (_allowed(option)) _setRole();
}

// ---------------------------------------------------------------------------------------
CTransClickMemberMgrItem::CTransClickMemberMgrItem(Net::INet* net, IGuiMgr* gui, CGameInfo* gameInfo, int playerId,
                                                   int targetRole, CPermissionManagerEx* permissions)
    : CTransBase("clickbtn_statistics_roommember", false, true),
      m_gui(gui),
      m_gameInfo(gameInfo),
      m_playerId(playerId),
      m_targetRole(targetRole),
      m_permissions(permissions) {
  // The statistics are the only answer this handle needs, since the member's role was given by the
  // caller.
  if (net) net->getRoomMemberStatistics();
}

void CTransClickMemberMgrItem::onEvent(CTransactionEvent& event) {
  if (m_finished || event.getName() != Tx::kRoomStatistics) return;
  int counts[3];
  if (!readStatistics(event, counts)) return;
  m_finished = true;
  // No player record is fetched here, so the target's VIP level and flag are passed as -1, where
  // the role change passes the values from the record. True means refused, so missing game info or
  // permissions lock all five buttons.
  auto refused = [this](int option) { return !allowedOn(m_gameInfo, m_permissions, m_targetRole, -1, -1, option); };
  const bool member = refused(21);
  // A button with a quota is locked by the quota result or by a refusal. The counts run from vice
  // owner (0) through host (1) to assistant (2), the reverse of the order of these lines.
  const bool assistant = CGameInfo::canGrantRole(Net::kRoleHostAssistant, counts[2]) || refused(22);
  const bool host = CGameInfo::canGrantRole(Net::kRoleHost, counts[1]) || refused(23);
  const bool viceOwner = CGameInfo::canGrantRole(Net::kRoleViceOwner, counts[0]) || refused(24);
  const bool user = refused(20);
  if (!m_gui) return;
  if (IGuiRoomManager* manager = m_gui->getRoomManager())
    manager->setMemberButtonsLocked(member, assistant, host, viceOwner, user);
}

// ---------------------------------------------------------------------------------------
CTransOffVjMic::CTransOffVjMic(Net::INet* net, CGameInfo* gameInfo, CChat* chat, int playerId,
                               CPermissionManagerEx* permissions)
    : CTransBase("off_vj_mic", false, true),
      m_net(net),
      m_gameInfo(gameInfo),
      m_chat(chat),
      m_playerId(playerId),
      m_permissions(permissions) {
  if (playerId == 0) {
    if (m_chat) m_chat->showSystemPrompt(2, "%s", kBadId);
    m_finished = true;
    return;
  }
  if (m_net) m_net->queryPlayerInfo(playerId);
}

// Waits for the player's record but also watches for the player leaving the room, which ends the
// handle without any command. An event about another leaver changes nothing.
void CTransOffVjMic::onEvent(CTransactionEvent& event) {
  if (m_finished) return;
  if (event.getName() == Tx::kPlayerLeaveRoom) {
    int leaver = 0;
    if (Tx::readInt(event, leaver) && leaver == m_playerId) m_finished = true;
    return;
  }
  Tx::PlayerAnswer answer;
  if (event.getName() != Tx::kPlayerInfo || !Tx::readPlayerAnswer(event, answer) || !answer.isFor(m_playerId)) return;
  m_finished = true;
  if (!answer.found()) return;
  const Net::_tNetPlayerInfo* self = m_gameInfo ? m_gameInfo->getSelfInfo() : nullptr;
  // The own player needs no permission to leave the microphone, so this is tested before option
  // 12. Without an own record the second branch refuses, as allowedOn does, and the chat shows the
  // refusal.
  if (self && self->idx == m_playerId) {
    if (m_net) m_net->offVjMic();
  } else if (allowedOnPlayer(m_gameInfo, m_permissions, *answer.record, 12)) {
    if (m_net) m_net->giveOffVjMic();
  } else if (m_chat) {
    m_chat->showSystemPrompt(2, "%s", "您的权限不够，无法完成此操作！");
  }
}

// ---------------------------------------------------------------------------------------
CTransGetSingerMicState4Sth::CTransGetSingerMicState4Sth(Net::INet* net, int kind)
    : CTransBase("getsingermicstate4sth", false, kind != 4), m_kind(kind) {
  if (net) net->checkMicUserInfo();
}

// Both constructors make kind 4 the one kind that is not replaceable. The shorter one leaves
// experience and silver at 0 and the score at its default.
CTransGetSingerMicState4Sth::CTransGetSingerMicState4Sth(Net::INet* net, int kind, int experience, int silver,
                                                         const Net::_tNetSingScore& score)
    : CTransBase("getsingermicstate4sth", false, kind != 4),
      m_kind(kind),
      m_experience(experience),
      m_silver(silver),
      m_score(score) {
  if (net) net->checkMicUserInfo();
}

void CTransGetSingerMicState4Sth::onEvent(CTransactionEvent& event) {
  if (m_finished || event.getName() != Tx::kSingerMicState) return;
  const void* address = nullptr;
  if (!Tx::readPointer(event, address)) return;
  // Set before the address is tested, so a null record ends the handle with a log line instead of
  // leaving it waiting.
  m_finished = true;
  if (!address) {
    Frame::gameLog().error("CTransGetSingerMicState4Sth : no singer-microphone record");
    return;
  }
  // The event carries an untyped address, so the sender has to offer exactly this record type; the
  // cast cannot check it.
  const Net::_tNetSingerMicInfo& mic = *static_cast<const Net::_tNetSingerMicInfo*>(address);
  switch (m_kind) {
    case 0: GameEvents::raise<GameEvents::eventTransSingerMicStateOnStart>(mic); break;
    case 1: GameEvents::raise<GameEvents::eventTransSingerMicStateOnPrepareGetMic>(mic); break;
    case 2: GameEvents::raise<GameEvents::eventTransSingerMicStateOnGetMic>(mic); break;
    case 3: GameEvents::raise<GameEvents::eventTransSingerMicStateOnScore>(mic); break;
    case 4:
      GameEvents::raise<GameEvents::eventTransSingerMicStateOnGiveupMic>(mic, m_experience, m_silver, m_score);
      break;
    // An unknown kind is found only here, after the query was made and answered.
    default: Frame::gameLog().error("CTransGetSingerMicState4Sth : unknown kind " + std::to_string(m_kind)); break;
  }
}

// ---------------------------------------------------------------------------------------
CTransactionHandle* CTransPresentGoods::make(Net::INet* net, IGuiMgr* gui, CChat* chat, IStorePlayers* players,
                                             CShop* shop, int receiverId, const _tDbItem& item,
                                             const Net::_tNetGoodsItem& goods, const std::string& text) {
  // Nothing here keeps or deletes the new handle; the caller takes it over. It may already be
  // finished, when the constructor refused the receiver.
  return new CTransPresentGoods(net, gui, chat, players, shop, receiverId, item, goods, text);
}

CTransPresentGoods::CTransPresentGoods(Net::INet* net, IGuiMgr* gui, CChat* chat, IStorePlayers* players, CShop* shop,
                                       int receiverId, const _tDbItem& item, const Net::_tNetGoodsItem& goods,
                                       const std::string& text)
    : CTransBase("present_goods", false, true),
      m_net(net),
      m_gui(gui),
      m_chat(chat),
      m_players(players),
      m_shop(shop),
      m_receiverId(receiverId),
      m_item(item),
      m_goods(goods),
      m_text(text) {
  // Both refusals here need no record, so they come before the query: an invalid id first, then
  // the own player.
  if (m_receiverId == 0) {
    _refuse("赠送礼物失败，用户ID无效。");
    return;
  }
  if (m_players && m_players->isSelf(m_receiverId)) {
    _refuse("赠送礼物失败，不能赠送给自己。");
    return;
  }
  if (m_net) m_net->queryPlayerInfo(m_receiverId);
}

void CTransPresentGoods::_refuse(const char* text) {
  if (m_gui)
    if (IGuiShop* shop = m_gui->getShop()) shop->showTip(text);
  // Finishes even when there is no shop window to show the tip.
  m_finished = true;
}

// m_given separates the steps: a result that arrives before this handle has given its goods
// belongs to something else and is ignored, and so are player answers after that point.
void CTransPresentGoods::onEvent(CTransactionEvent& event) {
  if (m_finished) return;
  if (event.getName() == Tx::kPlayerInfo && !m_given) {
    _onRecord(event);
  } else if (event.getName() == Tx::kPresentGoods && m_given) {
    _onResult(event);
  }
}

void CTransPresentGoods::_onRecord(CTransactionEvent& event) {
  Tx::PlayerAnswer answer;
  if (!Tx::readPlayerAnswer(event, answer) || !answer.isFor(m_receiverId)) return;
  if (!answer.found()) {
    _refuse("赠送礼物失败，用户不存在。");
    return;
  }
  const Net::_tNetPlayerInfo& receiver = *answer.record;
  // Kept for the mail, which is written when a later event brings the result.
  m_receiverNick = receiver.nick;
  // Gender 1 requires a receiver with male not 0, and gender 2 one with male 0; other values set
  // no limit. An item with gender 1 for a receiver with male 0 is refused.
  if ((m_item.gender == 1 && receiver.male == 0) || (m_item.gender == 2 && receiver.male != 0)) {
    _refuse("赠送礼物失败，对方性别不符。");
    return;
  }
  if (m_item.type == 37 || m_item.type == 38) {
    // The higher limit has to come first: level 100 gets the crown text, level 50 fails this test
    // and gets the lifetime text below, and levels 0 and 1 pass both. Swapped, level 100 would get
    // the lifetime text.
    if (receiver.vipLevel > 99) {
      _refuse("赠送礼物失败，对方已是皇冠用户。");
      return;
    }
    if (receiver.vipLevel > 1) {
      _refuse("赠送礼物失败，对方已是终身VIP用户。");
      return;
    }
  }
  // Set before the goods are sent, so a result that arrives during the call is already accepted.
  m_given = true;
  if (m_net) m_net->giveGoods(m_receiverId, std::vector<Net::_tNetGoodsItem>{m_goods});
}

std::string CTransPresentGoods::mailText(const std::string& ownNick, int ownId, const std::string& goodsName,
                                         const std::string& receiverNick, const std::string& text) {
  // With "Ann", 5, "Rose", "Bob" and "Hi" this gives "Ann (5) 送了1 件“Rose”给 Bob(Hi)" and a line
  // break. Only the first part goes through format and its length limit; the rest is appended
  // whole.
  return format("%s (%d) 送了1 件“", ownNick, ownId) + goodsName + "”给 " + receiverNick + "(" + text + ")\n";
}

void CTransPresentGoods::_onResult(CTransactionEvent& event) {
  int result = 0;
  if (!Tx::readInt(event, result)) return;
  m_finished = true;
  // The mail is sent only for result 0. Another result ends the handle without a tip or a mail.
  if (result != 0 || !m_shop) return;
  Net::_tNetPlayerInfo self;
  // Without the player source the default-constructed record supplies the sender's name and id for
  // the mail text.
  if (m_players) self = m_players->getSelfInfo();
  Gui::_tEmailSend mail;
  mail.receiverId = m_receiverId;
  mail.receiverName = m_receiverNick;
  mail.subject = "收到礼物";
  mail.content = mailText(self.nick, self.idx, m_item.name, m_receiverNick, m_text);
  // The mail goes out through the shop, not directly over the network object.
  m_shop->postSendMail(mail);
}
