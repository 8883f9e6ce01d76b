// The practice room's own handlers: its init steps, the menus, the host video window's
// buttons on the singing, the membership application, the member lists and permissions
// straight to the room manager, the room-list update of the current room and the way back
// to the lobby's practice-room page.
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CRoomManager.h"
#include "lumora/features/TObjectSearch.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/stage/CStateStage.h"
#include "lumora/transactions/PlayerTransactions.h"
#include "net/INet.h"

namespace {

const int kUserMenu = 5;
const int kMicOrderMenu = 6;
// The lobby page the practice room returns to.
const int kPracticePage = 1;

}  // namespace

void CStateRoomGreenNew::init(const Net::_tNetRoomInfo& room, const Net::_tNetPlayerInfo& host) {
  initRoom(room, host);
}

// ---- The init's own steps ------------------------------------------------------------------

void CStateRoomGreenNew::showRoomTitle(const Net::_tNetRoomInfo& room) {
  Box* s = box();
  if (IGuiStage* stage = s && s->mGui ? s->mGui->getStage() : nullptr)
    stage->setRoomInfo(static_cast<int>(room.connValue1), static_cast<int>(room.listByte), room.roomId, room.name);
}

// No host and no membership: the player video, the member controls and the host video
// window's first button are hidden; its singing buttons wait for a singer.
void CStateRoomGreenNew::setRoomControls(const Net::_tNetPlayerInfo&) {
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  if (!gui) return;
  if (IGuiPlayerVideo* video = gui->getPlayerVideo()) video->hide();
  if (IGuiStage* stage = gui->getStage()) stage->hideMemberButton();
  if (IGuiRoomControl* control = gui->getRoomControl()) control->hideMemberSheet();
  if (IGuiMasterVideo* video = gui->getMasterVideo()) {
    video->hideButton1();
    video->setButton2Enabled(false);
    video->setButton6Enabled(false);
    video->setButton7Enabled(false);
    video->setButton3Enabled(false);
  }
}

void CStateRoomGreenNew::showGiftPanel() {
  Box* s = box();
  if (IGuiStage* stage = s && s->mGui ? s->mGui->getStage() : nullptr) stage->setRoomSetInfoVisible(false);
}

// ---- Menus, membership and the host video window --------------------------------------------

void CStateRoomGreenNew::eventGuiStageOnClickBtnQuitRoom() {
  Box* s = box();
  if (!s || !s->mNet || !s->mGameInfo) return;
  s->mNet->applyRoomMember(s->mGameInfo->getSelfInfo()->idx, s->mGameInfo->getRoomInfo()->roomId);
}

void CStateRoomGreenNew::eventGuiRoomControlOnUserMenu(int playerId) {
  Box* s = box();
  if (s && s->mTransactionMgr)
    s->mTransactionMgr->addHandle(new CTransShowMenu(s->mNet, s->mGameMenu, kUserMenu, playerId));
}

void CStateRoomGreenNew::eventGuiRoomControlOnMicOrderMenu(int playerId) {
  Box* s = box();
  if (s && s->mTransactionMgr)
    s->mTransactionMgr->addHandle(new CTransShowMenu(s->mNet, s->mGameMenu, kMicOrderMenu, playerId));
}

// The host video window shows the singer here: its buttons act on the singing.
void CStateRoomGreenNew::eventGuiVideoVjOnClickBtnGiveupVjMic() {
  if (mStageMachine) (*mStageMachine)->eventGuiOnClickBtnGiveupMic();
}

void CStateRoomGreenNew::eventGuiVideoVjOnClickedBtn3() {
  if (mStageMachine) (*mStageMachine)->eventGuiOnClickBtnMute();
}

void CStateRoomGreenNew::eventGuiVideoVjOnClickedBtnMute() {
  if (mStageMachine) (*mStageMachine)->eventGuiOnClickBtnTakePic();
}

void CStateRoomGreenNew::eventGuiVideoVjOnClickedBtn7() {
  if (mStageMachine) (*mStageMachine)->eventGuiOnClickBtnVideo();
}

// ---- Management: straight to the room manager ---------------------------------------------

void CStateRoomGreenNew::eventGuiRoomManagerOnSetPermission(int playerId, const std::string&, int role) {
  Box* s = box();
  if (s && s->mRoomManager) s->mRoomManager->setPermissionByButton(playerId, role);
}

void CStateRoomGreenNew::eventNetAddRoomMemberListItem(const Net::_tNetRoomMemberItem& member) {
  Box* s = box();
  if (s && s->mRoomManager) s->mRoomManager->addMember(member);
}

void CStateRoomGreenNew::eventNetUpdateRoomMemberListItem(const Net::_tNetRoomMemberItem& member) {
  eventNetAddRoomMemberListItem(member);
}

void CStateRoomGreenNew::eventNetDeleteRoomMemberListItem(int playerId) {
  Box* s = box();
  if (s && s->mRoomManager) s->mRoomManager->deleteMember(playerId);
}

void CStateRoomGreenNew::eventNetAddRoomMemberApplyListItem(const Net::_tNetMemberApplyInfo& apply) {
  Box* s = box();
  if (s && s->mRoomManager) s->mRoomManager->addMemberApply(apply);
}

void CStateRoomGreenNew::eventNetUpdateRoomMemberApplyListItem(const Net::_tNetMemberApplyInfo& apply) {
  eventNetAddRoomMemberApplyListItem(apply);
}

void CStateRoomGreenNew::eventNetDeleteRoomMemberApplyListItem(int playerId) {
  Box* s = box();
  if (s && s->mRoomManager) s->mRoomManager->deleteMemberApply(playerId);
}

void CStateRoomGreenNew::eventNetOnApplyRoomMemberResult(int result, const std::string& text, int, int, int,
                                                         const std::string&) {
  if (result != 0) showPrompt(text);
}

// The player-list rows keep the old role until the next list update.
void CStateRoomGreenNew::eventNetOnSetRoomPlayerPermissions(int result, const std::string& failure,
                                                            const std::string& success, int, int playerId, int role) {
  Box* s = box();
  if (result != 0) {
    showPrompt(failure);
    return;
  }
  showPrompt(success);
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  if (!info) return;
  if (info->isSelf(playerId)) {
    Net::_tNetPlayerInfo self = *info->getSelfInfo();
    self.roleCode = static_cast<uint32_t>(role);
    info->setSelfInfo(self);
  }
  if (Net::_tNetPlayerInfo* player = info->findRoomPlayer(playerId)) player->roleCode = static_cast<uint32_t>(role);
  if (s->mRoomManager) s->mRoomManager->setMemberPermission(playerId, role);
}

// ---- The room list and the way back ----------------------------------------------------------

// The current room's count is the room's own user rows.
void CStateRoomGreenNew::eventNetUpdateRoomListItem(const Net::_tNetRoomInfo& room) {
  Box* s = box();
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  if (!info || room.roomId != info->getRoomInfo()->roomId) {
    CStateLobbyNew::eventNetUpdateRoomListItem(room);
    return;
  }
  Net::_tNetRoomInfo copy = room;
  copy.connValue1 = s->mRoomPlayerSearch ? static_cast<uint32_t>(s->mRoomPlayerSearch->size()) : 0;
  copy.connValue2 = 0;
  copy.connValue3 = 0;
  CStateLobbyNew::eventNetUpdateRoomListItem(copy);
  info->setRoomInfo(copy);
  if (IGuiStage* stage = s->mGui ? s->mGui->getStage() : nullptr)
    stage->updateRoomInfo(static_cast<int>(copy.connValue1), static_cast<int>(copy.listByte), copy.roomId, copy.name);
}

void CStateRoomGreenNew::eventGuiMsgBoxLogoutOnClickBtnOK() {
  setState<CStateLobbyNew>(kPracticePage);
  Box* s = box();
  if (s && s->mNet) s->mNet->clearRoomData();
}

// A room closed by an administrator keeps hosts, assistants, members and ordinary users
// until they answer the tip; everyone else goes back at once.
void CStateRoomGreenNew::eventNetOnLogoutRoom(int result, const std::string& message) {
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  if (result != 0 && !message.empty() && gui)
    if (IGuiTip* tip = gui->getTip()) tip->show(message);
  if (exitAfterRoomLogout) {
    if (s && s->mNet) s->mNet->logoutLobby();
  } else if (result != 0) {
    CGameInfo* info = s ? s->mGameInfo : nullptr;
    const Net::_tNetRoomInfo* room = info ? info->getRoomInfo() : nullptr;
    const int role = info ? info->getRoleInRoom(room->roomId, *info->getSelfInfo()) : 1005;
    if (room && room->panelFlag1 && role > 1001 && role != 1006) {
      showRoomClosedTip();
      return;
    }
    showPrompt(message);
  }
  if (s && s->mNet) s->mNet->clearRoomData();
  setState<CStateLobbyNew>(kPracticePage);
}

void CStateRoomGreenNew::showRoomClosedTip() {
  Box* s = box();
  IGuiMsgTips* tips = s && s->mGui ? s->mGui->getMsgBoxLogout() : nullptr;
  if (!tips) return;
  Gui::_tGuiMsgTipsStatus tip;
  tip.anchor = "FrameRoom";
  tip.text = "管理员关闭房间!";
  tip.caption = "系统提示";
  tip.seconds = 0;
  tip.flags = 385;
  tips->addTipStatus(tip);
}
