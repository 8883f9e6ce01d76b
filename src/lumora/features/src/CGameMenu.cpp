/*
 * Builds and runs the context menus for players. A show method fills m_entries, each entry holding
 * an item id, an action and a pack with the target's id; popUp() then hands the list to the menu
 * window. A click comes back to onClickedMenuItem(), which looks the id up in the same list and
 * runs its action, so the entries must stay in place until the next menu replaces them. Most
 * actions send a request through m_net, while some start a transaction or open another window.
 */
#include "lumora/features/CGameMenu.h"

#include <cstdio>

#include "gui/GuiRecords.h"
#include "gui/IGuiMgr.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGuiMgr.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/features/GuiAdapters.h"
#include "lumora/features/TObjectSearch.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/stores/CShop.h"
#include "net/INet.h"
#include "oskit/Clipboard.h"

namespace {

const int kMenuWindow = 12;

void logClick(const char* what) { Frame::gameLog().info(std::string("点击菜单项：") + what, ICommonLog::LC_YELLOW); }

// The pack is rewound before reading, so an item clicked twice yields the same target both times.
// It holds the single int that add() wrote.
int targetOf(CDataPack& pack) {
  pack.reset();
  return pack.readInt();
}

}  // namespace

void CGameMenu::registerListener() {
  if (m_gui) m_gui->registerListener(kMenuWindow, static_cast<IGuiMenu::IListener*>(this));
  // popUp() takes its labels from this table, so items shown before registration would have empty
  // texts. The label of item 26 is replaced at run time by showMicOrderMenu().
  m_itemTexts = {
      {1, "添加好友"},      {2, "复制昵称"},  {3, "复制号码"},      {4, "选中用户"},      {5, "加入黑名单"},
      {6, "删除黑名单"},    {7, "发送邮件"},  {8, "麦序置顶"},      {9, "麦序置底"},      {10, "麦序上移"},
      {11, "麦序下移"},     {12, "踢出房间"}, {13, "踢出并拉黑"},   {14, "上主持麦"},     {15, "下主持麦"},
      {16, "设置权限"},     {17, "禁言"},     {18, "删除好友"},     {19, "邀请进入房间"}, {20, "取消麦序"},
      {21, "邀请上主持麦"}, {22, "下表演麦"}, {23, "邀请上表演麦"}, {24, "盖章"},         {25, "邀请加入房间"},
      {26, "自由上麦"},
  };
}

std::string CGameMenu::itemText(int itemId) const {
  auto it = m_itemTexts.find(itemId);
  return it == m_itemTexts.end() ? std::string() : it->second;
}

// The first entry with the id wins, so an id should appear once per menu.
void CGameMenu::onClickedMenuItem(int itemId) {
  for (Entry& entry : m_entries) {
    if (entry.id != itemId) continue;
    // The action runs while it is still stored in m_entries. It must not open another menu itself,
    // since clearing the list would destroy the function being executed.
    if (entry.action) entry.action(entry.pack);
    return;
  }
  Frame::gameLog().error("CGameMenu::onClickedMenuItem 未找到对应菜单项");
}

// The target travels in the pack, so an action can serve any player and reads the id only when
// clicked.
void CGameMenu::add(int itemId, int target, Action action, bool enabled) {
  Entry entry;
  entry.id = itemId;
  entry.action = std::move(action);
  entry.enabled = enabled;
  entry.pack.writeInt(target);
  m_entries.push_back(std::move(entry));
}

// For items whose action depends on the id alone. An id without a case in actionOf() would still
// show up but do nothing when clicked; items 20, 22 and 26 therefore bring their own action
// through add().
void CGameMenu::addPlain(int itemId, int target) { add(itemId, target, actionOf(itemId)); }

void CGameMenu::popUp() {
  std::vector<IGuiMenu::_tMenuInfo> list;
  for (const Entry& entry : m_entries) {
    IGuiMenu::_tMenuInfo info;
    info.id = entry.id;
    info.text = itemText(entry.id);
    info.disabled = !entry.enabled;
    list.push_back(info);
  }
  // An empty menu is not shown, nor is one without a GUI.
  if (list.empty() || !m_gui) return;
  if (IGuiMenu* menu = m_gui->getMenu()) menu->show(list);
}

bool CGameMenu::isSelf(int playerId) const { return m_gameInfo && m_gameInfo->isSelf(playerId); }

// Asks whether the player may use an option on this target. Both roles are taken for the current
// room, so a target who is a manager elsewhere counts as an ordinary user here. Without permission
// or game data the answer is no, and the item is left out.
bool CGameMenu::allowed(const Net::_tNetPlayerInfo& target, int optionId) const {
  if (!m_permissions || !m_gameInfo) return false;
  const int room = m_gameInfo->getRoomInfo()->roomId;
  const Net::_tNetPlayerInfo& self = *m_gameInfo->getSelfInfo();
  return m_permissions->checkPermission(m_gameInfo->getRoleInRoom(room, self), int(self.vipLevel), int(self.isVip),
                                        m_gameInfo->getRoleInRoom(room, target), int(target.vipLevel),
                                        int(target.isVip), optionId);
}

// For options that concern the room and not a person: role, VIP level and VIP flag of the target
// are all passed as -1.
bool CGameMenu::allowedForActor(int optionId) const {
  if (!m_permissions || !m_gameInfo) return false;
  const int room = m_gameInfo->getRoomInfo()->roomId;
  const Net::_tNetPlayerInfo& self = *m_gameInfo->getSelfInfo();
  return m_permissions->checkPermission(m_gameInfo->getRoleInRoom(room, self), int(self.vipLevel), int(self.isVip), -1,
                                        -1, -1, optionId);
}

// The target needs a record in the current room. If m_friendSearch is set, it must also give a
// value other than 0 for the player.
bool CGameMenu::isGiftTarget(int playerId) const {
  if (!m_gameInfo || !m_gameInfo->findRoomPlayer(playerId)) return false;
  return !m_friendSearch || m_friendSearch->getValueByKey(playerId) != 0;
}

// Clears the old entries first, so it has to be called before anything else is added to a menu.
void CGameMenu::addCommon(const Net::_tNetPlayerInfo& player) {
  m_entries.clear();
  addPlain(2, player.idx);
  addPlain(3, player.idx);
  addPlain(4, player.idx);
}

void CGameMenu::addOthers(int target) {
  addPlain(1, target);
  addPlain(5, target);
  addPlain(7, target);
}

// The returned functions capture `this`, so a menu entry must not outlive this object. Pointers
// such as m_net are checked at the click and not when the menu is built.
CGameMenu::Action CGameMenu::actionOf(int itemId) {
  switch (itemId) {
    case 1:
      return [this](CDataPack& pack) {
        logClick("添加好友");
        if (m_net) m_net->addFriend(targetOf(pack), 0);
      };
    case 2:
      return [this](CDataPack& pack) {
        logClick("复制昵称");
        const int target = targetOf(pack);
        // A maker that is not set gives a null handle, which start() turns into a log entry.
        start(m_makers.copyNickName ? m_makers.copyNickName(m_net, this, target) : nullptr, "copy nickname");
      };
    case 3:
      return [this](CDataPack& pack) {
        logClick("复制号码");
        // The longest int, -2147483648, needs 11 characters and the terminator, so 16 bytes are
        // enough.
        char text[16];
        const int length = std::snprintf(text, sizeof text, "%d", targetOf(pack));
        copyToClipboard(text, length);
      };
    case 4:
      return [this](CDataPack& pack) {
        logClick("选中玩家");
        const int target = targetOf(pack);
        start(m_makers.selectPlayer
                  ? m_makers.selectPlayer(m_net, m_gui, m_chat, target, !isSelf(target), isGiftTarget(target))
                  : nullptr,
              "select player");
      };
    case 5:
      return [this](CDataPack& pack) {
        logClick("添加黑名单");
        if (m_net) m_net->addBlack(targetOf(pack));
      };
    case 6:
      return [this](CDataPack& pack) {
        logClick("删除黑名单");
        if (m_net) m_net->delBlack(targetOf(pack));
      };
    case 7:
      return [this](CDataPack& pack) {
        logClick("发送邮件");
        const int target = targetOf(pack);
        start(m_makers.sendMail ? m_makers.sendMail(m_net, m_gui, target) : nullptr, "send mail");
      };
    case 8:
    case 9:
    case 10:
    case 11: {
      static const char* const kLogs[] = {"麦序置顶", "麦序置底", "麦序上移", "麦序下移"};
      // Both arrays are indexed by itemId - 8 and must keep the same order. Item 10 (up) gives
      // index 2 and so direction 0; item 8 (to the top) gives index 0 and direction 1.
      static const int kDirections[] = {1, 3, 0, 2};
      const int i = itemId - 8;
      return [this, i](CDataPack& pack) {
        logClick(kLogs[i]);
        if (m_net) m_net->moveWaitMic(targetOf(pack), kDirections[i]);
      };
    }
    case 12:
      return [this](CDataPack& pack) {
        logClick("踢出房间");
        if (m_net) m_net->kickFromRoom(targetOf(pack));
      };
    case 13:
      return [this](CDataPack& pack) {
        logClick("踢出并拉黑");
        if (m_net) m_net->addRoomBlack(targetOf(pack));
      };
    case 17:
      return [this](CDataPack& pack) {
        logClick("禁言");
        if (m_net) m_net->forbidRoomChat(targetOf(pack));
      };
    case 18:
      return [this](CDataPack& pack) {
        logClick("删除好友");
        const int target = targetOf(pack);
        // Nothing is deleted yet: the click only asks. The id is stored before the question
        // appears, so that it is already there when the player answers.
        if (m_guiMgr && m_guiMgr->getMsgBoxDeleteFriend()) m_guiMgr->getMsgBoxDeleteFriend()->setPendingId(target);
        if (!m_gui || !m_gui->getMsgBoxDeleteFriend()) return;
        Gui::_tGuiMsgTipsStatus tip;
        tip.anchor = "FrameRoom";
        tip.text = "是否确认删除该好友？";
        tip.caption = "系统提示";
        tip.seconds = 0;
        tip.flags = 290;
        m_gui->getMsgBoxDeleteFriend()->addTipStatus(tip);
      };
    case 21:
      return [this](CDataPack& pack) {
        logClick("邀请上主持麦");
        inviteToHostMic(targetOf(pack));
      };
    case 24:
      return [this](CDataPack& pack) {
        logClick("盖章");
        if (m_gui && m_gui->getStampBox()) m_gui->getStampBox()->setTarget(targetOf(pack));
        if (m_shop) m_shop->postGiveGift();
      };
    case 25:
      return [this](CDataPack& pack) {
        logClick("邀请加入房间");
        if (m_net) m_net->inviteJoinRoom(targetOf(pack));
      };
    default: return Action();
  }
}

// Takes charge of the handle: it goes to the transaction manager, or is deleted here if there is
// no manager. The caller must not use it afterwards. A null handle is allowed and is just logged.
void CGameMenu::start(CTransactionHandle* handle, const char* what) {
  CTransactionMgr* transactions = CTransactionMgr::getSingletonPtr();
  if (!handle || !transactions) {
    delete handle;
    Frame::gameLog().error(std::string("CGameMenu : no transaction to ") + what);
    return;
  }
  transactions->addHandle(handle);
}

// Refuses, with a message in the chat, while somebody holds the host microphone, while the target
// is singing, or when the target is an ordinary user (1005). A target who has no room record ends
// the call without a message.
void CGameMenu::inviteToHostMic(int target) {
  if (!m_gameInfo) return;
  if (m_gameInfo->getVjInfo()->idx != 0) {
    if (m_chat) m_chat->showSystemPrompt(2, "现在有用户正在主持，请先下麦，再邀请！");
    return;
  }
  if (m_gameInfo->isCurrentSinger(target)) {
    if (m_chat) m_chat->showSystemPrompt(2, "您所邀请的用户正在表演麦上，请先下麦，再邀请！");
    return;
  }
  const Net::_tNetPlayerInfo* player = m_gameInfo->findRoomPlayer(target);
  if (!player) return;
  if (player->roleCode == 1005) {
    if (m_chat) m_chat->showSystemPrompt(2, "您所邀请的用户不是本房间会员，无法被邀请！");
    return;
  }
  if (m_net) m_net->giveVjMic(target);
}

void CGameMenu::setFreeMic(bool on) {
  if (!m_gameInfo || !m_net) return;
  // setRoomInfo sends the whole set of room fields, so the current values are copied and just
  // panelFlag4 is changed. The copy leaves the stored room info untouched.
  Net::_tNetRoomInfo room = *m_gameInfo->getRoomInfo();
  room.panelFlag4 = on ? 1 : 0;
  // Note the order of the flags: 5, 4, 3, 2, 1, then 6. They are easy to swap without the compiler
  // noticing.
  m_net->setRoomInfo(room.roomId, room.name, room.hasPassword, room.password, room.panelFlag5, room.panelFlag4,
                     room.panelFlag3, room.panelFlag2, room.panelFlag1, room.panelFlag6);
}

void CGameMenu::showFriendMenu(const Net::_tNetPlayerInfo& player) {
  m_entries.clear();
  // The order of the ids is the order of the items in the menu.
  for (int id : {2, 3, 18, 4, 7, 5}) addPlain(id, player.idx);
  popUp();
}

void CGameMenu::showBlackListMenu(const Net::_tNetPlayerInfo& player) {
  m_entries.clear();
  for (int id : {2, 3, 6, 1}) addPlain(id, player.idx);
  popUp();
}

void CGameMenu::showMicOrderMenu(const Net::_tNetPlayerInfo& player) {
  const int target = player.idx;
  const bool self = isSelf(target);
  addCommon(player);
  if (!self) addOthers(target);
  const bool singer = m_gameInfo && m_gameInfo->isCurrentSinger(target);
  // The singer is no longer waiting, so the items that move a place in the queue are left out for
  // them.
  if (m_gameInfo && !singer && allowed(player, 6)) {
    const int position = m_gameInfo->getRoomUserIndex(target);
    const int count = m_gameInfo->getRoomUserCount();
    // Positions count from 0. With 5 waiting, position 0 gets only the downward items, position 4
    // only the upward ones (4 + 1 equals the count), and position 2 all four.
    if (position != 0) {
      addPlain(10, target);
      addPlain(8, target);
    }
    if (count > 0 && count != position + 1) {
      addPlain(11, target);
      addPlain(9, target);
    }
  }
  const bool host = m_gameInfo && m_gameInfo->getVjInfo()->idx == target;
  // Item 20 has one label and two actions: players withdraw themselves with cancelWaitMic, while
  // removing someone else needs option 14 and goes through giveOffMic.
  if (!singer && !host) {
    if (self) {
      add(20, target, [this](CDataPack&) {
        logClick("取消排麦");
        if (m_net) m_net->cancelWaitMic();
      });
    } else if (allowed(player, 14)) {
      add(20, target, [this](CDataPack& pack) {
        logClick("取消排麦");
        if (m_net) m_net->giveOffMic(targetOf(pack));
      });
    }
  }
  if (singer) {
    if (self) {
      add(22, target, [this](CDataPack&) {
        logClick("下表演麦");
        // Players leaving the stage themselves report a score with every field zeroed instead of
        // calling giveOffMic.
        Net::_tNetSingScore score{};
        if (m_net) m_net->roomScore(&score);
      });
    } else if (allowed(player, 13)) {
      add(22, target, [this](CDataPack& pack) {
        logClick("取消排麦");
        if (m_net) m_net->giveOffMic(targetOf(pack));
      });
    }
  }
  if (m_gameInfo && allowedForActor(37)) {
    // The state is read once and captured, so label and action agree: a click switches away from
    // the state the menu showed, even if the room changed in between.
    const bool freeMic = m_gameInfo->getRoomInfo()->panelFlag4 != 0;
    // Must be set before popUp(), which copies the label out of the table.
    m_itemTexts[26] = freeMic ? "限制上麦" : "自由上麦";
    add(26, target, [this, freeMic](CDataPack&) {
      logClick(freeMic ? "限制上麦" : "自由上麦");
      setFreeMic(!freeMic);
    });
  }
  popUp();
}

// Each management item depends on its own permission option, and option numbers differ from item
// ids: option 10 allows item 12, option 9 item 13, option 8 item 17, option 11 item 21. Item 25
// needs option 18 and a target whose memberRoomId is 0. For the player's own entry, just the three
// common items remain.
void CGameMenu::showRoomPlayerMenu(const Net::_tNetPlayerInfo& player) {
  const int target = player.idx;
  addCommon(player);
  if (!isSelf(target)) {
    addOthers(target);
    if (allowed(player, 10)) addPlain(12, target);
    if (allowed(player, 9)) addPlain(13, target);
    if (allowed(player, 8)) addPlain(17, target);
    if (allowed(player, 11)) addPlain(21, target);
    if (allowed(player, 18) && player.memberRoomId == 0) addPlain(25, target);
  }
  popUp();
}

void CGameMenu::showRoomPlayerMenuAlias(const Net::_tNetPlayerInfo& player) { showRoomPlayerMenu(player); }

void CGameMenu::showPlayerMenu(const Net::_tNetPlayerInfo& player) {
  addCommon(player);
  if (!isSelf(player.idx)) addOthers(player.idx);
  popUp();
}

void CGameMenu::showPlayerMenuEx(const Net::_tNetPlayerInfo& player) { showPlayerMenu(player); }

void CGameMenu::showStampMenu(const Net::_tNetPlayerInfo& player) {
  m_entries.clear();
  addPlain(2, player.idx);
  addPlain(3, player.idx);
  addPlain(1, player.idx);
  // back() is item 1 only because it was added just above, so nothing may be added in between. On
  // the player's own menu it stays visible but disabled.
  m_entries.back().enabled = !isSelf(player.idx);
  addPlain(24, player.idx);
  popUp();
}

// Kinds 3 and 4 open the same menu, as do 5 and 6. Kind 7 and unknown numbers open nothing.
void CGameMenu::showMenuOfKind(int kind, const Net::_tNetPlayerInfo& player) {
  switch (kind) {
    case 0: showFriendMenu(player); break;
    case 1: showBlackListMenu(player); break;
    case 2: showMicOrderMenu(player); break;
    case 3: showRoomPlayerMenu(player); break;
    case 4: showRoomPlayerMenuAlias(player); break;
    case 5: showPlayerMenu(player); break;
    case 6: showPlayerMenuEx(player); break;
    case 8: showStampMenu(player); break;
    default: break;
  }
}

void CGameMenu::copyToClipboard(const char* text, int length) {
  // `length` is the number of bytes read from `text`. The negative case also covers a failed
  // snprintf, whose result item 3 passes on directly; cast to size_t it would become a huge
  // length.
  if (!text || length < 0) {
    Frame::gameLog().error("CGameMenu::copyToClipboard : no text");
    return;
  }
  const Os::ClipboardResult result = Os::setClipboardText(std::string(text, size_t(length)));
  if (!result.ok) Frame::gameLog().error("Open clipboard error:" + result.reason);
}
