// The multi-user room's membership and role changes: the stage's member button with its
// quit confirmation, the member selection, the permission questions and their answers.
#include <cstdio>

#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CRoomManager.h"
#include "lumora/features/TObjectSearch.h"
#include "lumora/states/CStateGameNew.h"
#include "net/INet.h"

namespace {

// Role codes of a room. The codes between owner and ordinary are 1001 to 1004, and the game
// master's 1006 lies above the ordinary user's 1005, so a plain comparison does not rank it.
const int kOwner = 1000;
const int kOrdinary = 1005;
const int kGameMaster = 1006;

IGuiMsgBox* messageBox(CStateGameNew::Box* s) { return s && s->mGui ? s->mGui->getMsgBox() : nullptr; }

IGuiRoomManager* managerWindow(CStateGameNew::Box* s) { return s && s->mGui ? s->mGui->getRoomManager() : nullptr; }

// The question for a new role of the player; empty for a role without one.
std::string permissionQuestion(int role, const std::string& nickname, int playerId) {
  // Each format takes the nickname and then the id, in that order, because both snprintf calls
  // below pass them so. A new role needs a format with the same two arguments.
  const char* format = nullptr;
  switch (role) {
    case 1001: format = "您是否确定将 %s(%d) 的身份设置为 副室主 ?"; break;
    case 1002: format = "您是否确定将 %s(%d) 的身份设置为 主持 ?"; break;
    case 1003: format = "您是否确定将 %s(%d) 的身份设置为 助理 ?"; break;
    case 1004: format = "您是否确定将 %s(%d) 的身份设置为 会员 ?"; break;
    case 1005: format = "您是否确定删除 %s(%d) 的会员资格 ? 此操作会解除其所有权限 ."; break;
    default: return std::string();
  }
  // The first call only measures and returns the length without the terminator. The second writes
  // that many bytes plus a terminator, which lands on the string's own closing zero. A negative
  // length, meaning a formatting error, gives an empty question.
  const int length = std::snprintf(nullptr, 0, format, nickname.c_str(), playerId);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::snprintf(&text[0], text.size() + 1, format, nickname.c_str(), playerId);
  return text;
}

}  // namespace

// ---- The member button -----------------------------------------------------------------------

// Applies for membership where the own player holds no role (outside the own role room, or
// an ordinary user in it), else offers to give the membership up.
void CStateRoomHundredNew::eventGuiStageOnClickBtnQuitRoom() {
  Box* s = box();
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  if (!info) return;
  const Net::_tNetPlayerInfo& self = *info->getSelfInfo();
  const int roomId = info->getRoomInfo()->roomId;
  const int role = info->getRoleInRoom(roomId, self);
  // The game master is turned away first; otherwise one whose memberRoomId is another room would
  // go on to apply for membership below.
  if (role == kGameMaster) return showPrompt("GM不能进行此操作！");
  // Either condition is enough to apply. With memberRoomId 200 in room 300 the player applies to
  // 300; with memberRoomId 300 in room 300 only role 1005 applies, and other roles go on to the
  // quit question.
  if (self.memberRoomId != static_cast<uint32_t>(roomId) || role == kOrdinary) {
    if (s->mNet) s->mNet->applyRoomMember(self.idx, roomId);
    return;
  }
  if (role == kOwner) return showPrompt("室主不能退出房间！");
  if (IGuiMsgBox* box = messageBox(s))
    box->showWithTitle(3, "退出房间", "退出房间将失去在本房间的所有权限，是否确定退出房间？", 10);
  // Keeps the room the question was asked about, so the confirmation acts on that room and not on
  // whichever room is current when the button is pressed.
  mQuitMemberRoomId = roomId;
}

void CStateRoomHundredNew::eventGuiMsgBoxQuitMemberOnClickBtnOK() {
  Box* s = box();
  // Zero means that no quit question is open. Giving up membership is sent as a permission change
  // of the own player to the ordinary role.
  if (mQuitMemberRoomId != 0 && s && s->mNet && s->mGameInfo)
    s->mNet->setRoomPermission(mQuitMemberRoomId, s->mGameInfo->getSelfInfo()->idx, kOrdinary);
  // Cleared even when nothing could be sent, so a second OK does not repeat the request.
  mQuitMemberRoomId = 0;
}

void CStateRoomHundredNew::eventGuiMsgBoxQuitMemberOnClickBtnCancel() { mQuitMemberRoomId = 0; }

// ---- Role changes ----------------------------------------------------------------------------

void CStateRoomHundredNew::eventGuiRoomManagerOnSelectMember(int playerId, int role) {
  // Remembered for the cancel handler of the permission question, which selects the member again
  // with this role.
  mLastMemberRole = role;
  Box* s = box();
  if (s && s->mRoomManager) s->mRoomManager->clickMemberItem(playerId, role);
}

void CStateRoomHundredNew::eventGuiRoomManagerOnSetPermission(int playerId, const std::string& nickname, int role) {
  // The pair waits here while the question is open; nothing is sent to the room manager until OK
  // is pressed.
  mPendingPermissionPlayer = playerId;
  mPendingPermissionRole = role;
  if (IGuiMsgBox* box = messageBox(this->box()))
    box->showWithTitle(2, "更改权限", permissionQuestion(role, nickname, playerId), 10);
}

void CStateRoomHundredNew::eventGuiMsgBoxSetPermissionOnClickBtnOK() {
  // Player id 0 marks that no change is pending. OK resets only the id, since the role is not sent
  // without it.
  if (mPendingPermissionPlayer == 0) return;
  Box* s = box();
  if (s && s->mRoomManager) s->mRoomManager->setPermissionByButton(mPendingPermissionPlayer, mPendingPermissionRole);
  mPendingPermissionPlayer = 0;
}

// The selection goes back to the last member's role; the pending change stays.
void CStateRoomHundredNew::eventGuiMsgBoxSetPermissionOnClickBtnCancel() {
  // If a member was selected with role 1004 and 1002 was then chosen, cancelling hands the
  // listener the same player with 1004.
  Box* s = box();
  if (s && s->mRoomManager) {
    IGuiRoomManager::IListener& listener = *s->mRoomManager;
    listener.onSelectMember(mPendingPermissionPlayer, mLastMemberRole);
  }
  // The member list is made ready again here because a cancelled question brings no server answer;
  // otherwise eventNetOnSetRoomPlayerPermissions1 does it.
  if (IGuiRoomManager* win = managerWindow(s)) win->setMemberReady(true);
}

void CStateRoomHundredNew::eventNetOnSetRoomPlayerPermissions(int result, const std::string& failure,
                                                              const std::string& success, int, int playerId, int role) {
  // A successful change is copied to each place that holds a role: the own player's info, the room
  // player's entry, the room manager and the row of the user list. A failure leaves them all
  // untouched.
  Box* s = box();
  if (result != 0) return showPrompt(failure);
  showPrompt(success);
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  if (!info) return;
  if (info->isSelf(playerId)) {
    // This is a copy, so the new role takes effect only through setSelfInfo.
    Net::_tNetPlayerInfo self = *info->getSelfInfo();
    self.roleCode = static_cast<uint32_t>(role);
    info->setSelfInfo(self);
    if (IGuiMgr* gui = s->mGui) {
      // Roles 1000 to 1003 enable the button; a plain member (1004), an ordinary user (1005) and a
      // game master (1006) get it disabled.
      if (IGuiMasterVideo* video = gui->getMasterVideo()) video->setButton1Enabled(role >= 1000 && role <= 1003);
      if (IGuiStage* stage = gui->getStage()) stage->showMemberButton(true);
    }
  }
  if (Net::_tNetPlayerInfo* player = info->findRoomPlayer(playerId)) player->roleCode = static_cast<uint32_t>(role);
  if (s->mRoomManager) s->mRoomManager->setMemberPermission(playerId, role);
  Gui::_tGuiRoomUserInfo row;
  // getRow returns 0 when it has filled the row. Reading the row first keeps its other fields when
  // it is replaced with the new role.
  if (s->mRoomPlayerSearch && s->mRoomPlayerSearch->getRow(playerId, row) == 0) {
    row.role = role;
    s->mRoomPlayerSearch->replaceRow(playerId, row);
  }
}

void CStateRoomHundredNew::eventNetOnSetRoomPlayerPermissions1(int result, const std::string& text, int) {
  Box* s = box();
  // Only a failure shows its text, but the list is made ready after both outcomes.
  if (result != 0) showPrompt(text);
  if (IGuiRoomManager* win = managerWindow(s)) win->setMemberReady(true);
}
