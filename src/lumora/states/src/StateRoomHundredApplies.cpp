// The multi-user room's member and application rows, their searches, the application
// results with the welcome mail of the accepting manager, and the membership invitations.
#include <cstdio>

#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/features/TObjectSearch.h"
#include "lumora/states/CStateGameNew.h"
#include "net/INet.h"

namespace {

const size_t kMailBytes = 199;

// Null stands for a missing box or window here, so callers test one pointer instead of the whole
// chain.
IGuiRoomManager* managerWindow(CStateGameNew::Box* s) { return s && s->mGui ? s->mGui->getRoomManager() : nullptr; }

CChat* chatOf(CStateGameNew::Box* s) { return s ? s->mChat : nullptr; }

// The welcome mail's body: the applicant's name and the room, cut on a whole character.
std::string welcomeMail(const std::string& applicant, int roomId) {
  const char* format = "用户 %s:\n  恭喜您加入了[%d]房间,你现在已经拥有该房间会员资格！";
  // The first snprintf only measures and returns the length without the terminator. For a length
  // of 60 the string gets 60 characters and the second call may write 61 bytes, the last being the
  // terminator. A failed measurement gives an empty text.
  const int length = std::snprintf(nullptr, 0, format, applicant.c_str(), roomId);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::snprintf(&text[0], text.size() + 1, format, applicant.c_str(), roomId);
  // The limit counts bytes, not characters, so a long applicant name shortens the end of the
  // message.
  return CChat::cutGbk(text, kMailBytes);
}

}  // namespace

// ---- The rows of the room manager's member pages --------------------------------------------

void CStateRoomHundredNew::eventNetAddRoomMemberListItem(const Net::_tNetRoomMemberItem& member) {
  Box* s = box();
  if (!s || !s->mMemberManageSearch) return;
  // The row is keyed by the player's id, the same key that the delete handler removes by. Updates
  // come through here too, so a changed member is passed on as a complete row, not as single
  // fields.
  Gui::_tGuiRoomMemberMgr row;
  row.playerId = member.idx;
  row.name = member.nick;
  row.role = member.roleCode;
  row.online = member.online != 0;
  row.sex = member.male != 0;
  s->mMemberManageSearch->addRow(member.idx, row);
}

void CStateRoomHundredNew::eventNetUpdateRoomMemberListItem(const Net::_tNetRoomMemberItem& member) {
  eventNetAddRoomMemberListItem(member);
}

void CStateRoomHundredNew::eventNetDeleteRoomMemberListItem(int playerId) {
  Box* s = box();
  if (s && s->mMemberManageSearch) s->mMemberManageSearch->removeRow(playerId);
}

void CStateRoomHundredNew::eventNetAddRoomMemberApplyListItem(const Net::_tNetMemberApplyInfo& apply) {
  Box* s = box();
  if (!s || !s->mMemberCheckSearch) return;
  // Applications go to a search of their own, mMemberCheckSearch, so the same player id can stand
  // in the member rows and here without one removal touching the other.
  Gui::_tGuiRoomMemberApply row;
  row.playerId = apply.idx;
  row.name = apply.nick;
  row.level = apply.level;
  row.sex = apply.male != 0;
  row.applyText = apply.text;
  s->mMemberCheckSearch->addRow(apply.idx, row);
}

void CStateRoomHundredNew::eventNetUpdateRoomMemberApplyListItem(const Net::_tNetMemberApplyInfo& apply) {
  eventNetAddRoomMemberApplyListItem(apply);
}

void CStateRoomHundredNew::eventNetDeleteRoomMemberApplyListItem(int playerId) {
  Box* s = box();
  if (s && s->mMemberCheckSearch) s->mMemberCheckSearch->removeRow(playerId);
}

void CStateRoomHundredNew::eventGuiRoomManagerAction19() {
  Box* s = box();
  if (s && s->mNet) s->mNet->getRoomApplyList();
}

void CStateRoomHundredNew::eventGuiRoomManagerOnAction14(const std::string& keyword) {
  Box* s = box();
  if (s && s->mMemberManageSearch) s->mMemberManageSearch->search(keyword);
  // The window is told that the members are ready even when there was no search object to run the
  // keyword; the application search below has no such signal.
  if (IGuiRoomManager* win = managerWindow(s)) win->setMemberReady(true);
}

void CStateRoomHundredNew::eventGuiRoomManagerOnAction15(const std::string& keyword) {
  Box* s = box();
  if (s && s->mMemberCheckSearch) s->mMemberCheckSearch->search(keyword);
}

// ---- Applications and invitations -------------------------------------------------------------

void CStateRoomHundredNew::eventNetOnApplyRoomMemberResult(int result, const std::string& text, int decision,
                                                           int managerId, int applicantId,
                                                           const std::string& applicant) {
  // A nonzero result shows only the server's text. Otherwise decision 1 announces a refusal, 0 an
  // acceptance, and other values do nothing.
  Box* s = box();
  CChat* chat = chatOf(s);
  if (result != 0) {
    showPrompt(text);
    return;
  }
  if (decision == 1) {
    // The manager may not be found among the known players; the refusal is then announced with the
    // id alone instead of name and id.
    const Net::_tNetPlayerInfo* manager = s && s->mPlayerMgr ? s->mPlayerMgr->findPlayerById(managerId) : nullptr;
    if (!chat) return;
    if (manager)
      chat->showSystemPrompt(2, "管理员%s(%d)拒绝用户%s(%d)加入本房间！", manager->nick.c_str(), managerId,
                             applicant.c_str(), applicantId);
    else
      chat->showSystemPrompt(2, "管理员 %d 拒绝用户%s(%d)加入本房间！", managerId, applicant.c_str(), applicantId);
    return;
  }
  if (decision != 0) return;
  if (chat) chat->showSystemPrompt(2, "用户%s(%d)成功加入本房间！", applicant.c_str(), applicantId);
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  // Everyone who gets the result sees the chat line, but only the client of the accepting manager
  // goes on. Without this check each receiving client would reload the lists and mail the
  // applicant.
  if (!info || !info->isSelf(managerId)) return;
  if (s->mNet) {
    s->mNet->getRoomMemberList();
    s->mNet->getRoomApplyList();
  }
  // The mail is a local object handed over by address, so it is filled completely before the call
  // and ends with this method.
  Gui::_tEmailSend mail;
  mail.receiverId = applicantId;
  mail.receiverName = applicant;
  mail.subject = "系统邮件";
  mail.content = welcomeMail(applicant, info->getRoomInfo()->roomId);
  // The current state's mail handler sends it.
  eventGuiEmailOnSendEmail(&mail);
}

void CStateRoomHundredNew::eventNetOnFeedbackInviteRoomMember(int result, const std::string& reason, int playerId,
                                                              const std::string& nickname) {
  // The outcome of an invitation is reported only in the chat, so without a chat object nothing is
  // shown, not even a failure's reason.
  CChat* chat = chatOf(box());
  if (!chat) return;
  if (result != 0)
    chat->showSystemPrompt(2, "向%s(%d)发送会员邀请失败，原因是：[ %s ]。", nickname.c_str(), playerId, reason.c_str());
  else
    chat->showSystemPrompt(2, "向%s(%d)发送会员邀请成功。", nickname.c_str(), playerId);
}

void CStateRoomHundredNew::eventGuiMsgBoxReInviteToJoinRoomOnClickBtnOK(int inviterId, int answer) {
  // The answer is passed to the server unchanged, whatever its value; nothing is decided or stored
  // here.
  Box* s = box();
  if (s && s->mNet) s->mNet->replyInviteJoinRoom(inviterId, answer);
}
