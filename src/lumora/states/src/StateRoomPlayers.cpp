// The people in a room: players entering and leaving, the user and manager lists of the
// room control, selecting a player as chat and gift target, and the player menus.
#include "lumora/features/CChat.h"
#include "lumora/features/CChatSet.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/features/SearchRows.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/stage/CStateStage.h"
#include "lumora/transactions/PlayerTransactions.h"
#include "lumora/transactions/TransactionKit.h"

namespace {

// Both menus open through the same CTransShowMenu transaction, and this number is the only
// argument that tells them apart.
const int kManagerMenu = 4;
const int kPlayerInfoMenu = 8;
// Shown when a leave event arrives with an empty text; a text from the event takes precedence.
const char* const kLeaveText = "离开房间";

// The multi-user room tells the stage machine while the player is still in the room-player
// map and in the window's queue; the practice room after removing him.
template <class Self>
bool stageHearsLeaveFirst();
// The primary template is only declared, so each room kind needs its own specialization; a further
// kind without one compiles but fails to link. The specializations must also stay above the
// instantiations at the end of the file, which use them.
template <>
bool stageHearsLeaveFirst<CStateRoomGreenNew>() {
  return false;
}
template <>
bool stageHearsLeaveFirst<CStateRoomHundredNew>() {
  return true;
}

// A row of the room control's lists from a list item.
Gui::_tGuiRoomUserInfo roomUserOf(const Net::_tNetRoomUserItem& item) {
  // Both the user rows and the manager rows are built here, so a player looks the same in either
  // list. The male field becomes a plain flag, any nonzero value counting as true, while isVip
  // keeps its number and travels in the row's value.
  Gui::_tGuiRoomUserInfo user;
  user.userId = item.idx;
  user.name = item.nick;
  user.flag = item.male != 0;
  user.level = static_cast<int>(item.level);
  user.role = item.roleCode;
  user.vipLevel = static_cast<int>(item.vipLevel);
  user.value = static_cast<int>(item.isVip);
  return user;
}

IGuiRoomControl* roomControl(CStateGameNew::Box* s) { return s && s->mGui ? s->mGui->getRoomControl() : nullptr; }

// The number of user rows on the room control and on the stage.
void showUserCount(CStateGameNew::Box* s) {
  // The number is read back from the row store, not counted up and down, so callers change the
  // store first and call this afterwards.
  if (!s || !s->mRoomPlayerSearch) return;
  const int count = static_cast<int>(s->mRoomPlayerSearch->size());
  if (IGuiRoomControl* control = roomControl(s)) control->setUserCount(count);
  if (IGuiStage* stage = s->mGui ? s->mGui->getStage() : nullptr) stage->setRoomUserCount(count);
}

// The own record with the item's role code and VIP values, handed to the own-info event;
// with `roleRoom` the current room becomes its role room. Nothing for another player.
template <class State>
void updateOwnRole(State& state, const Net::_tNetRoomUserItem& item, bool roleRoom) {
  // Every item of the manager list passes through here, but only the one that carries the own id
  // has an effect.
  CStateGameNew::Box* s = state.box();
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  if (!info || !info->isSelf(item.idx)) return;
  // The change is made on a copy: eventUpdateMyInfo receives a complete record in which only the
  // role code, the VIP values and perhaps the role room differ from the stored one.
  Net::_tNetPlayerInfo self = *info->getSelfInfo();
  self.roleCode = static_cast<uint32_t>(item.roleCode);
  self.vipLevel = item.vipLevel;
  self.isVip = item.isVip;
  // Adding a manager passes true and ties the role to the current room; a mere update passes false
  // and leaves memberRoomId as it was.
  if (roleRoom) self.memberRoomId = static_cast<uint32_t>(info->getRoomInfo()->roomId);
  state.eventUpdateMyInfo(self);
}

// What both kinds do with a manager-list item: its row among the managers and the users,
// and the own record's new role in this room.
template <class State>
void addManagerRow(State& state, const Net::_tNetRoomUserItem& item) {
  // A manager is also a user of the room, so one row goes into both stores under the same id.
  CStateGameNew::Box* s = state.box();
  if (!s) return;
  const Gui::_tGuiRoomUserInfo row = roomUserOf(item);
  if (s->mRoomManageSearch) s->mRoomManageSearch->addRow(item.idx, row);
  if (s->mRoomPlayerSearch) s->mRoomPlayerSearch->addRow(item.idx, row);
  updateOwnRole(state, item, true);
}

// The practice room keeps the item's role and VIP values in the records it already has.
void copyRole(CStateGameNew::Box* s, const Net::_tNetRoomUserItem& item, bool vipLevel) {
  if (!s) return;
  // The same player can have a record in the room-player map and another in the player manager.
  // Either lookup may give null, which the loop skips; no record is created here.
  Net::_tNetPlayerInfo* records[2] = {s->mGameInfo ? s->mGameInfo->findRoomPlayer(item.idx) : nullptr,
                                      s->mPlayerMgr ? s->mPlayerMgr->findPlayerById(item.idx) : nullptr};
  for (Net::_tNetPlayerInfo* record : records) {
    if (!record) continue;
    record->roleCode = static_cast<uint32_t>(item.roleCode);
    // The flag is false for a manager-list update, so these records then keep their VIP level
    // while the role code and isVip still change.
    if (vipLevel) record->vipLevel = item.vipLevel;
    record->isVip = item.isVip;
  }
}

// The multi-user room hands the item to the player manager and the room users.
void keepRoomUser(CStateGameNew::Box* s, const Net::_tNetRoomUserItem& item) {
  // Unlike copyRole, this does not look for an existing record first; the whole item is handed
  // over, for added and for updated managers alike.
  if (!s) return;
  if (s->mPlayerMgr) s->mPlayerMgr->addPlayer(item);
  if (s->mGameInfo) s->mGameInfo->addRoomUser(item);
}

}  // namespace

// ---- Selecting players and the menus --------------------------------------------------------

template <class Self>
void CStateRoom<Self>::eventChatTargetChanged(int playerId, const std::string& name) {
  // The qualified name calls the lobby's handler directly; an unqualified call would enter this
  // method again without end. The room only adds the gift receiver to what the lobby does.
  this->CStateLobbyNew::eventChatTargetChanged(playerId, name);
  CStateGameNew::Box* s = this->box();
  if (IGuiGifts* gifts = s && s->mGui ? s->mGui->getGifts() : nullptr) gifts->addReceiver(playerId, name);
}

template <class Self>
void CStateRoom<Self>::eventGuiRoomControlOnSearchUser(const std::string& text) {
  CStateGameNew::Box* s = this->box();
  if (s && s->mRoomPlayerSearch) s->mRoomPlayerSearch->search(text);
}

// The own player is no chat target; he is a gift target like every player in the room.
template <class Self>
void CStateRoom<Self>::eventGuiRoomControlOnSelectPlayer(int playerId) {
  CStateGameNew::Box* s = this->box();
  // The manager is checked before the transaction is created, because this code keeps no pointer
  // to the new object and never deletes it.
  if (!s || !s->mTransactionMgr) return;
  const bool self = s->mGameInfo && s->mGameInfo->isSelf(playerId);
  const bool inRoom = s->mGameInfo && s->mGameInfo->findRoomPlayer(playerId);
  // The last two arguments are chat target and gift target. Another player in the room gives true
  // and true, another player outside it true and false, and the own player false and true, even
  // when the room-player map has no record of him.
  s->mTransactionMgr->addHandle(new CTransSelectPlayer(s->mNet, s->mGui, s->mChat, playerId, !self, inRoom || self));
}

template <class Self>
void CStateRoom<Self>::eventGuiVideoOnGiveGiftTo(int playerId) {
  CStateGameNew::Box* s = this->box();
  if (!s || !s->mTransactionMgr) return;
  const bool self = s->mGameInfo && s->mGameInfo->isSelf(playerId);
  // The gift flag is fixed to true without a lookup in the room-player map, unlike the selection
  // in the room control; the own player is still no chat target.
  s->mTransactionMgr->addHandle(new CTransSelectPlayer(s->mNet, s->mGui, s->mChat, playerId, !self, true));
}

template <class Self>
void CStateRoom<Self>::eventGuiRoomControlOnManagerMenu(int playerId) {
  CStateGameNew::Box* s = this->box();
  if (s && s->mTransactionMgr)
    s->mTransactionMgr->addHandle(new CTransShowMenu(s->mNet, s->mGameMenu, kManagerMenu, playerId));
}

template <class Self>
void CStateRoom<Self>::eventGuiVideoOnShowPlayerInfo(int playerId) {
  CStateGameNew::Box* s = this->box();
  if (s && s->mTransactionMgr)
    s->mTransactionMgr->addHandle(new CTransShowMenu(s->mNet, s->mGameMenu, kPlayerInfoMenu, playerId));
}

template <class Self>
void CStateRoom<Self>::eventNetOnStatisticsRoomMember(int viceOwners, int hosts, int assistants, int fourth) {
  CStateGameNew::Box* s = this->box();
  if (!s || !s->mTransactionMgr) return;
  CTransactionEvent event(Tx::kRoomStatistics);
  // The four numbers are written without names, so their order is the only thing that identifies
  // them: vice owners, hosts, assistants, then the fourth. A reader of kRoomStatistics has to take
  // them in the same order.
  for (const int value : {viceOwners, hosts, assistants, fourth}) event.getDataPack().writeInt(value);
  s->mTransactionMgr->onEvent(event);
}

// ---- Players entering and leaving ------------------------------------------------------------

template <class Self>
void CStateRoom<Self>::eventNetPlayerEnterRoom(const Net::_tNetPlayerInfo& player) {
  CStateGameNew::Box* s = this->box();
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  if (!info) return;
  // Two switches must both be on: the room's panelFlag3 and the own chat setting. They decide only
  // about the chat line; the player is stored below in either case.
  const bool announce = info->getRoomInfo()->panelFlag3 != 0 && s->mChatSet && s->mChatSet->isShowInRoom();
  if (announce && s->mChat) s->mChat->showRoomEntry(player);
  info->setRoomPlayer(player);
}

template <class Self>
void CStateRoom<Self>::eventNetPlayerLeaveRoom(int playerId, const std::string& reason, const std::string& text) {
  CStateGameNew::Box* s = this->box();
  if (!s) return;
  CGameInfo* info = s->mGameInfo;
  // Transactions hear of the departure first, while the player is still in the room-player map.
  if (s->mTransactionMgr) {
    CTransactionEvent event(Tx::kPlayerLeaveRoom);
    event.getDataPack().writeInt(playerId);
    s->mTransactionMgr->onEvent(event);
  }
  // This can be true only when info is set, so the lookup below uses info without another check.
  // The chat line has to come before removePlayer, since it takes the player from the room-player
  // map; a player without a record there leaves without a line.
  const bool announce = info && info->getRoomInfo()->panelFlag3 != 0 && s->mChatSet && s->mChatSet->isShowInRoom();
  if (announce && s->mChat)
    if (const Net::_tNetPlayerInfo* player = info->findRoomPlayer(playerId))
      s->mChat->showRoomLeave(*player, text.empty() ? std::string(kLeaveText) : text);

  // Both steps are written once as lambdas and run within this call, so that the room kinds differ
  // only in their order.
  auto tellStage = [&] {
    if (mStageMachine) (*mStageMachine)->eventNetPlayerLeaveRoom(playerId, reason, text);
  };
  auto removePlayer = [&] {
    if (info) info->removeRoomPlayer(playerId);
    if (IGuiRoomControl* control = roomControl(s)) control->removeMicOrder(playerId, 0);
  };
  // The stage handler of the multi-user room can still find the player's record and queue entry;
  // that of the practice room finds both already removed.
  if (stageHearsLeaveFirst<Self>()) {
    tellStage();
    removePlayer();
  } else {
    removePlayer();
    tellStage();
  }

  // When the own player is the one leaving, his queue state is cleared too, as removeMicOrder
  // above only takes the entry out of the window.
  if (info && info->isSelf(playerId)) this->setOwnMicQueueState(false);
  if (s->mChat) s->mChat->removeChatTarget(playerId);
  if (IGuiRoomControl* control = roomControl(s)) control->clearUserImage(playerId, 0);
}

// ---- The room user list --------------------------------------------------------------------

template <class Self>
void CStateRoom<Self>::eventNetAddRoomUserListItem(const Net::_tNetRoomUserItem& item) {
  CStateGameNew::Box* s = this->box();
  if (!s) return;
  if (s->mRoomPlayerSearch) s->mRoomPlayerSearch->addRow(item.idx, roomUserOf(item));
  // Comes after addRow because the count is the size of the row store.
  showUserCount(s);
  if (s->mPlayerMgr) s->mPlayerMgr->addPlayer(item);
  if (s->mGameInfo) s->mGameInfo->updateRoomUserBrief(item);
}

// A player without a row keeps having none.
template <class Self>
void CStateRoom<Self>::eventNetUpdateRoomUserListItem(const Net::_tNetRoomUserItem& item) {
  CStateGameNew::Box* s = this->box();
  if (!s) return;
  // Only the row depends on being there already; the player manager and the game info below take
  // the item regardless.
  if (s->mRoomPlayerSearch) s->mRoomPlayerSearch->replaceRow(item.idx, roomUserOf(item));
  showUserCount(s);
  if (s->mPlayerMgr) s->mPlayerMgr->addPlayer(item);
  if (s->mGameInfo) s->mGameInfo->updateRoomUserBrief(item);
}

template <class Self>
void CStateRoom<Self>::eventNetDeleteRoomUserListItem(int playerId) {
  CStateGameNew::Box* s = this->box();
  if (!s) return;
  // Only the row and the count change here. The room-player record is removed by
  // eventNetPlayerLeaveRoom, so the two events do not replace each other.
  if (s->mRoomPlayerSearch) s->mRoomPlayerSearch->removeRow(playerId);
  showUserCount(s);
}

// ---- The room manager list, by kind ------------------------------------------------------------

void CStateRoomGreenNew::eventNetAddRoomManageListItem(const Net::_tNetRoomUserItem& item) {
  addManagerRow(*this, item);
  // True copies the VIP level as well, which the update below does not do.
  copyRole(box(), item, true);
}

// The room control's rows change directly; the row stores keep theirs.
void CStateRoomGreenNew::eventNetUpdateRoomManageListItem(const Net::_tNetRoomUserItem& item) {
  Box* s = box();
  if (IGuiRoomControl* control = roomControl(s)) {
    const Gui::_tGuiRoomUserInfo row = roomUserOf(item);
    // The player may be shown among the users and among the members, so the same row goes to both
    // lists.
    control->updateUser(row);
    control->updateMember(row);
  }
  updateOwnRole(*this, item, false);
  copyRole(s, item, false);
}

void CStateRoomGreenNew::eventNetDeleteRoomManageListItem(int playerId) {
  Box* s = box();
  // Only the manager row goes; the row among the users stays, since losing the post does not mean
  // leaving the room.
  if (s && s->mRoomManageSearch) s->mRoomManageSearch->removeRow(playerId);
}

void CStateRoomHundredNew::eventNetAddRoomManageListItem(const Net::_tNetRoomUserItem& item) {
  addManagerRow(*this, item);
  keepRoomUser(box(), item);
}

void CStateRoomHundredNew::eventNetUpdateRoomManageListItem(const Net::_tNetRoomUserItem& item) {
  Box* s = box();
  const Gui::_tGuiRoomUserInfo row = roomUserOf(item);
  if (IGuiRoomControl* control = roomControl(s)) control->updateUser(row);
  // The two rows take different ways: the user row changes directly in the room control, the
  // manager row through its store.
  if (s && s->mRoomManageSearch) s->mRoomManageSearch->replaceRow(item.idx, row);
  updateOwnRole(*this, item, false);
  keepRoomUser(s, item);
}

void CStateRoomHundredNew::eventNetDeleteRoomManageListItem(int playerId) {
  Box* s = box();
  if (!s) return;
  if (s->mRoomManageSearch) s->mRoomManageSearch->removeRow(playerId);
  // Unlike the practice room, this kind also drops the id from the room users, where keepRoomUser
  // had put it.
  if (s->mGameInfo) s->mGameInfo->removeRoomUserId(playerId);
}

// The template members are defined in this source file, so other files can link to them only if
// they are instantiated here; a new room event defined above needs its own line. The manager-list
// events are ordinary members of the two room classes and need none.
#define VELA_ROOM_PLAYER_EVENTS(Room)                                                                   \
  template void CStateRoom<Room>::eventChatTargetChanged(int, const std::string&);                      \
  template void CStateRoom<Room>::eventGuiRoomControlOnSearchUser(const std::string&);                  \
  template void CStateRoom<Room>::eventGuiRoomControlOnSelectPlayer(int);                               \
  template void CStateRoom<Room>::eventGuiVideoOnGiveGiftTo(int);                                       \
  template void CStateRoom<Room>::eventGuiRoomControlOnManagerMenu(int);                                \
  template void CStateRoom<Room>::eventGuiVideoOnShowPlayerInfo(int);                                   \
  template void CStateRoom<Room>::eventNetOnStatisticsRoomMember(int, int, int, int);                   \
  template void CStateRoom<Room>::eventNetPlayerEnterRoom(const Net::_tNetPlayerInfo&);                 \
  template void CStateRoom<Room>::eventNetPlayerLeaveRoom(int, const std::string&, const std::string&); \
  template void CStateRoom<Room>::eventNetAddRoomUserListItem(const Net::_tNetRoomUserItem&);           \
  template void CStateRoom<Room>::eventNetUpdateRoomUserListItem(const Net::_tNetRoomUserItem&);        \
  template void CStateRoom<Room>::eventNetDeleteRoomUserListItem(int);

VELA_ROOM_PLAYER_EVENTS(CStateRoomGreenNew)
VELA_ROOM_PLAYER_EVENTS(CStateRoomHundredNew)
#undef VELA_ROOM_PLAYER_EVENTS
