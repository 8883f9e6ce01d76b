// Entering a room from the lobby: the checks of the room's flags against the own rights,
// the password prompt, the room login and its result, the practice room's creation, and
// the room and singer answers offered to the transactions.
#include <cstdint>

#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/transactions/TransactionKit.h"
#include "net/INet.h"

namespace {

// The role getRoleInRoom gives a user without special standing in the room.
// eventGuiRoomListOnEnterRoom compares against it to choose between its two sets of checks.
const int kOrdinaryUser = 1005;
// Permission options: a password room without the password, a closed room, a members-only
// room as a non-member.
const int kOptionPassword = 1;
// Goes to checkPermission as its last argument, and is asked only for roles other than
// kOrdinaryUser; an ordinary user is turned away from a closed room without any permission check.
const int kOptionClosed = 2;
const int kOptionMembersOnly = 3;

const char kClosedText[] = "该房间已经关闭,无法进入！";
const char kWaitText[] = "正在登录房间 请等待...";

// Text and caption are fixed, so callers differ only in the flags they pass. Without a GUI manager
// or login box nothing is shown and the caller simply carries on.
void showWaitTip(IGuiMgr* gui, int flags) {
  IGuiMsgTips* tips = gui ? gui->getMsgBoxLogin() : nullptr;
  if (!tips) return;
  Gui::_tGuiMsgTipsStatus tip;
  tip.anchor = "FrameRoom";
  tip.text = kWaitText;
  tip.caption = "系统提示";
  tip.seconds = 0;
  tip.flags = flags;
  tips->addTipStatus(tip);
}

// The room record keeps its port signed; the servers' ports are 16-bit unsigned.
unsigned short portOf(const Net::_tNetRoomInfo& room) { return static_cast<uint16_t>(room.serverPort); }

// Without game info the result refers to a static default record, so callers can hold the
// reference and read fields without a null check of their own.
const Net::_tNetPlayerInfo& selfOf(CGameInfo* info) {
  static const Net::_tNetPlayerInfo kNobody;
  return info ? *info->getSelfInfo() : kNobody;
}

}  // namespace

// ---- Entering ------------------------------------------------------------------------------

void CStateLobbyNew::loginRoom(const std::string& address, unsigned short port, int roomId,
                               const std::string& password) {
  // Shared by the room list and the password prompt. The tip goes up and the receive statistics
  // and login start are set before the request leaves, so they are in place when
  // eventNetOnLoginRoom brings the answer.
  Box* s = box();
  if (!s) return;
  showWaitTip(s->mGui, 320);
  if (s->mGameInfo) {
    s->mGameInfo->resetRecvSeqStat();
    s->mGameInfo->markLoginStart(2);
  }
  if (s->mNet) s->mNet->loginRoom(address, port, roomId, password);
}

void CStateLobbyNew::askRoomPassword(const Net::_tNetRoomInfo& room) {
  Box* s = box();
  // Sends no login itself. The prompt is given the address, port and id, and the login follows
  // from eventGuiRoomPswConfirmOnConfirm.
  IGuiRoomPswConfirm* prompt = s && s->mGui ? s->mGui->getRoomPswConfirm() : nullptr;
  if (prompt) prompt->show(room.serverAddress, portOf(room), room.roomId);
}

void CStateLobbyNew::eventGuiRoomListOnEnterRoom(int roomId) {
  // Kept before any check, because eventNetOnLoginRoom later looks this room up again to see
  // whether its row announced a password.
  mEnterRoomId = roomId;
  Box* s = box();
  if (!s) return;
  CChat* chat = s->mChat;
  const Net::_tNetRoomInfo* found = s->mGameInfo ? s->mGameInfo->findRoom(roomId) : nullptr;
  if (!found) {
    if (chat) chat->showLobbySystemPrompt("客户端异常：没有获取到room_idx=%d的房间信息", roomId);
    return;
  }
  // A copy, so the lambdas below work on one fixed record whatever happens to the list that
  // findRoom pointed into. A found room also proves mGameInfo is set, which the next lines rely
  // on.
  const Net::_tNetRoomInfo room = *found;
  const Net::_tNetPlayerInfo& self = selfOf(s->mGameInfo);
  const int role = s->mGameInfo->getRoleInRoom(roomId, self);
  CPermissionManagerEx* rights = s->mPermissionMgr;
  auto may = [&](int option) {
    // False without a permission manager, so missing rights count as refused: a closed room stays
    // closed and a password room prompts.
    return rights && rights->checkPermission(role, static_cast<int>(self.vipLevel), static_cast<int>(self.isVip), -1,
                                             -1, -1, option);
  };
  const bool closed = room.panelFlag1 != 0;
  const bool membersOnly = room.panelFlag2 != 0;
  const bool password = room.hasPassword != 0;
  const auto enter = [&] { loginRoom(room.serverAddress, portOf(room), room.roomId, room.password); };
  const auto refuseClosed = [&] {
    if (chat) chat->showLobbySystemPrompt("%s", kClosedText);
  };
  // For ordinary users the first matching flag decides: closed, then members-only, then password.
  // A room that is both members-only and password-protected therefore gives no prompt here; a
  // permitted member logs in with the password held in the room record.
  if (role == kOrdinaryUser) {
    if (closed) {
      refuseClosed();
    } else if (membersOnly) {
      if (may(kOptionMembersOnly))
        enter();
      else if (chat)
        chat->showLobbySystemPrompt("您不是房间%d的会员，限制进入", roomId);
    } else if (password) {
      askRoomPassword(room);
    } else {
      enter();
    }
    return;
  }
  // Other roles skip the members-only flag altogether. A closed room needs option 2, and passing
  // it leads straight to the login even if a password is set; an open room prompts only when it
  // has a password and option 1 is refused.
  if (closed) {
    if (may(kOptionClosed))
      enter();
    else
      refuseClosed();
  } else if (!may(kOptionPassword) && password) {
    askRoomPassword(room);
  } else {
    enter();
  }
}

void CStateLobbyNew::eventGuiRoomPswConfirmOnConfirm(const std::string& address, unsigned short port, int roomId,
                                                     const std::string& password) {
  loginRoom(address, port, roomId, password);
}

void CStateLobbyNew::eventNetOnLoginRoom(int result, int reason, const std::string& message,
                                         const Net::_tNetRoomInfo& room, const Net::_tNetPlayerInfo& player) {
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  // Hidden first for every outcome, since the failure path below may put a new tip into this same
  // box, which a later hide would remove.
  if (IGuiMsgTips* tips = gui ? gui->getMsgBoxLogin() : nullptr) tips->hide();
  // Kind 0 opens the hundred room and kind 2 the green room, and each records in s_inPracticeRoom
  // which one it was; the gift panels are filled with that flag. Any other kind leaves the lobby
  // state in place.
  if (result == 0) {
    if (room.roomKind == 0) {
      Frame::stateLine("CStateLobbyNew::eventNetOnLoginRoom() 1");
      setState<CStateRoomHundredNew>(room, player);
      s_inPracticeRoom = false;
    } else if (room.roomKind == 2) {
      Frame::stateLine("CStateLobbyNew::eventNetOnLoginRoom() 2");
      setState<CStateRoomGreenNew>(room, player);
      s_inPracticeRoom = true;
    }
    return;
  }
  // Reason 1 ends the lobby: the network's room data and remaining data are cleared before the
  // login state takes over, and no room message follows.
  if (reason == 1) {
    if (s && s->mNet) {
      s->mNet->clearRoomData();
      s->mNet->resetData();
    }
    Frame::stateLine("CStateLobbyNew::eventNetOnLoginRoom() 3");
    setState<CStateLoginNew>();
    return;
  }
  if (!s) return;
  // The room asks for a password that its row did not announce.
  const Net::_tNetRoomInfo* entered = s->mGameInfo ? s->mGameInfo->findRoom(mEnterRoomId) : nullptr;
  // No return after the prompt: the server's message or the tip below still appears along with it.
  if (entered && entered->hasPassword == 0 && reason == 0) askRoomPassword(*entered);
  if (room.panelFlag1 != 0)
    showWaitTip(gui, 385);
  else if (s->mChat)
    s->mChat->showLobbySystemPrompt("%s", message.c_str());
}

// ---- Practice rooms ------------------------------------------------------------------------

void CStateLobbyNew::eventGuiGreenRoomListOnClickedBtnCreateRoom() {
  Box* s = box();
  IGuiCreateGreenRoom* dialog = s && s->mGui ? s->mGui->getCreateGreenRoom() : nullptr;
  if (!dialog) return;
  const Net::_tNetPlayerInfo& self = selfOf(s->mGameInfo);
  dialog->setRoomName(self.nick);
  dialog->show();
  // The mode choice is open only from vipLevel 1 upwards; at 0 it is disabled.
  dialog->setModeEnabled(self.vipLevel > 0);
}

void CStateLobbyNew::eventGuiCreateGreenRoomOnCreateRoom(IGuiCreateGreenRoom::_tCreateInfo info) {
  Box* s = box();
  if (!s || !s->mNet) return;
  const Net::_tNetPlayerInfo& self = selfOf(s->mGameInfo);
  Net::_tNetCreateRoomInfo request;
  // A blank name falls back to the own nick, the same text the dialog was opened with. The answer
  // arrives in eventNetOnFeedbackCreateRoom, which goes on to log in.
  request.name = info.roomName.empty() ? self.nick : info.roomName;
  request.password = info.password;
  request.flagA = info.switchA ? 1 : 0;
  request.flagB = info.switchB ? 1 : 0;
  request.value = info.mode;
  s->mNet->createRoom(self.idx, request);
}

void CStateLobbyNew::eventNetOnFeedbackCreateRoom(const Net::_tNetRoomInfo& room, int result,
                                                  const std::string& message) {
  Box* s = box();
  if (!s) return;
  if (result != 0) {
    if (s->mChat) s->mChat->showLobbySystemPrompt("%s", message.c_str());
    return;
  }
  // Calls the network directly instead of the member loginRoom, so no wait tip appears and the
  // receive statistics are not reset; only the login start is marked.
  if (s->mGameInfo) s->mGameInfo->markLoginStart(2);
  if (s->mNet) s->mNet->loginRoom(room.serverAddress, portOf(room), room.roomId, room.password);
}

// ---- Answers for the transactions ----------------------------------------------------------

void CStateLobbyNew::eventNetOnGetRoomInfo(int result, const std::string& message, int tag,
                                           const Net::_tNetRoomInfo& room) {
  Box* s = box();
  if (!s) return;
  CTransactionEvent event(Tx::kRoomInfo);
  // Failed answers are passed on too, with their result and tag, so that a transaction waiting for
  // the room can learn of the failure. The chat message comes afterwards.
  Tx::writeRoomAnswer(event, &room, result, tag);
  if (s->mTransactionMgr) s->mTransactionMgr->onEvent(event);
  if (result != 0 && s->mChat) s->mChat->showSystemPrompt(2, "%s", message.c_str());
}

void CStateLobbyNew::eventNetOnGetSingerMicState(const Net::_tNetSingerMicInfo& mic) {
  Box* s = box();
  if (!s || !s->mTransactionMgr) return;
  CTransactionEvent event(Tx::kSingerMicState);
  // Only the address is written, and mic is a reference owned by the caller: a handler that needs
  // the data after this event must copy it.
  event.getDataPack().writePointer(&mic);
  s->mTransactionMgr->onEvent(event);
}
