// The invitations a multi-user room receives: to the host microphone, with its answer,
// and to the room's membership. Each tip keeps the inviter in its window adapter.
#include <cstdio>

#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGuiMgr.h"
#include "lumora/features/GuiAdapters.h"
#include "lumora/states/CStateGameNew.h"
#include "net/INet.h"

namespace {

const size_t kTipBytes = 199;

// The tip text with the inviter's name and id, cut on a whole character.
std::string inviteText(const char* format, const std::string& nickname, int inviterId) {
  const int length = std::snprintf(nullptr, 0, format, nickname.c_str(), inviterId);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::snprintf(&text[0], text.size() + 1, format, nickname.c_str(), inviterId);
  return CChat::cutGbk(text, kTipBytes);
}

void showTip(IGuiMsgTips* tips, const std::string& text, int flags) {
  if (!tips) return;
  Gui::_tGuiMsgTipsStatus tip;
  tip.anchor = "FrameRoom";
  tip.text = text;
  tip.caption = "系统提示";
  tip.seconds = 0;
  tip.flags = flags;
  tips->addTipStatus(tip);
}

}  // namespace

void CStateRoomHundredNew::eventNetOnRespondInviteToVJMic(int result, const std::string& text, int inviterId,
                                                          const std::string& nickname) {
  Box* s = box();
  if (result != 0) {
    showPrompt(text);
    return;
  }
  if (!s) return;
  if (s->mGui)
    showTip(
        s->mGui->getMsgBoxReInviteToVJMic(),
        inviteText("用户%s(%d) 邀请\n您上主持麦选择“是”接受邀请，\n“否”拒绝邀请，“取消”不予理睬", nickname, inviterId),
        292);
  if (s->mGuiMgr)
    if (CGuiMsgBoxReInviteToVJMic* adapter = s->mGuiMgr->getMsgBoxReInviteToVJMic()) adapter->setPendingId(inviterId);
}

// The answer is the pressed button: 0 accepts. A queued user accepting leaves the queue first.
void CStateRoomHundredNew::eventGuiMsgBoxReInviteToVJMicOnClickBtnOK(int inviterId, int answer) {
  Box* s = box();
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  if (!info) return;
  if (info->getVjInfo()->idx != 0) {
    if (s->mChat) s->mChat->showSystemPrompt(2, "%s", "主持人麦上已经有人，无法上麦");
    return;
  }
  if (!s->mNet) return;
  if (info->isSelfInMicQueue() && answer == 0) s->mNet->cancelWaitMic();
  s->mNet->requestVjMic(inviterId, answer);
}

void CStateRoomHundredNew::eventNetOnInviteRoomMember(int inviterId, const std::string& nickname) {
  Box* s = box();
  if (!s) return;
  if (s->mGui)
    showTip(s->mGui->getMsgBoxReInviteToJoinRoom(),
            inviteText("用户%s(%d)\n 邀请您加入本房间会员", nickname, inviterId), 260);
  if (s->mGuiMgr)
    if (CGuiMsgBoxReInviteToJoinRoom* adapter = s->mGuiMgr->getMsgBoxReInviteToJoinRoom())
      adapter->setPendingId(inviterId);
}
