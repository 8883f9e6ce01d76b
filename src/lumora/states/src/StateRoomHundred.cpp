// The multi-user room's own steps of the init, its host video window on the host
// microphone, its menus, the room-list update of the current room and the way back to
// the lobby.
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/TObjectSearch.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/stage/CStateVj.h"
#include "lumora/transactions/PlayerTransactions.h"
#include "net/INet.h"

namespace {

const int kUserMenu = 2;
const int kMicOrderMenu = 3;

const char* const kLogout = "CStateRoomHundredNew - eventNetOnLogoutRoom()";

void logLogout(int step) { Frame::stateLine(std::string(kLogout) + " " + std::to_string(step)); }

// The gift panel shows unless the room hides its gifts.
void showGifts(IGuiMgr* gui, const Net::_tNetRoomInfo& room) {
  if (IGuiStage* stage = gui ? gui->getStage() : nullptr) stage->setRoomSetInfoVisible(room.panelFlag6 == 0);
}

}  // namespace

void CStateRoomHundredNew::init(const Net::_tNetRoomInfo& room, const Net::_tNetPlayerInfo& host) {
  initRoom(room, host);
}

// ---- The init's own steps ------------------------------------------------------------------

void CStateRoomHundredNew::showRoomTitle(const Net::_tNetRoomInfo& room) {
  Box* s = box();
  if (IGuiStage* stage = s && s->mGui ? s->mGui->getStage() : nullptr)
    stage->setRoomInfo(static_cast<int>(room.connValue2 + room.connValue3), static_cast<int>(room.listByte),
                       room.roomId, room.name);
}

// The member button works for everyone: a member gives the membership up with it, anyone
// else applies with it. The host video window shows the host and its buttons while one
// holds the microphone.
void CStateRoomHundredNew::setRoomControls(const Net::_tNetPlayerInfo& host) {
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  if (!gui) return;
  if (IGuiStage* stage = gui->getStage()) stage->showMemberButton(true);
  if (IGuiRoomControl* control = gui->getRoomControl()) control->showMemberSheet();
  if (IGuiMasterVideo* video = gui->getMasterVideo()) {
    video->showButton1();
    video->setSinger(host.nick, host.idx);
    const bool held = host.idx != 0;
    video->setButton2Enabled(held);
    video->setButton6Enabled(held);
    video->setButton7Enabled(held);
    video->setButton3Enabled(held);
  }
}

void CStateRoomHundredNew::showGiftPanel() {
  Box* s = box();
  if (s && s->mGameInfo) showGifts(s->mGui, *s->mGameInfo->getRoomInfo());
}

// ---- The host microphone and the menus ------------------------------------------------------

void CStateRoomHundredNew::eventGuiVideoVjOnClickBtnGetVjMic() {
  if (mVjMachine) (*mVjMachine)->eventGuiOnClickBtnGetVjMic();
}

void CStateRoomHundredNew::eventGuiVideoVjOnClickBtnGiveupVjMic() {
  if (mVjMachine) (*mVjMachine)->eventGuiOnClickBtnGiveupVjMic();
}

void CStateRoomHundredNew::eventGuiVideoVjOnClickedBtn3() {
  if (mVjMachine) (*mVjMachine)->eventGuiOnClickedBtn3();
}

void CStateRoomHundredNew::eventGuiVideoVjOnClickedBtnMute() {
  if (mVjMachine) (*mVjMachine)->eventGuiOnClickedBtnMute();
}

void CStateRoomHundredNew::eventGuiVideoVjOnClickedBtn7() {
  if (mVjMachine) (*mVjMachine)->eventGuiOnClickedBtn7();
}

void CStateRoomHundredNew::eventGuiRoomControlOnUserMenu(int playerId) {
  Box* s = box();
  if (s && s->mTransactionMgr)
    s->mTransactionMgr->addHandle(new CTransShowMenu(s->mNet, s->mGameMenu, kUserMenu, playerId));
}

void CStateRoomHundredNew::eventGuiRoomControlOnMicOrderMenu(int playerId) {
  Box* s = box();
  if (s && s->mTransactionMgr)
    s->mTransactionMgr->addHandle(new CTransShowMenu(s->mNet, s->mGameMenu, kMicOrderMenu, playerId));
}

// ---- The room list and the way back ----------------------------------------------------------

// The title's count of the current room is its user rows: the record's counts are the
// lobby's from before the entry (the room list is not refreshed inside a room).
void CStateRoomHundredNew::eventNetUpdateRoomListItem(const Net::_tNetRoomInfo& room) {
  CStateLobbyNew::eventNetUpdateRoomListItem(room);
  Box* s = box();
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  if (!info || room.roomId != info->getRoomInfo()->roomId) return;
  info->setRoomInfo(room);
  const int users = s->mRoomPlayerSearch ? static_cast<int>(s->mRoomPlayerSearch->size()) : 0;
  if (IGuiStage* stage = s->mGui ? s->mGui->getStage() : nullptr)
    stage->updateRoomInfo(users, static_cast<int>(room.listByte), room.roomId, room.name);
  showGifts(s->mGui, room);
}

void CStateRoomHundredNew::eventGuiMsgBoxLogoutOnClickBtnOK() {
  Frame::stateLine("enter CStateRoomHundredNew - eventGuiMsgBoxLogoutOnClickBtnOK()");
  setState<CStateLobbyNew>();
  Box* s = box();
  if (s && s->mNet) s->mNet->clearRoomData();
}

// A failure waits in the logout tip when an administrator closed the room for a host, an
// assistant, a member or an ordinary user, or when the server says why.
void CStateRoomHundredNew::eventNetOnLogoutRoom(int result, const std::string& message) {
  Frame::stateLine(std::string("enter ") + kLogout);
  Box* s = box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  if (exitAfterRoomLogout) {
    logLogout(1);
    if (s && s->mNet) s->mNet->logoutLobby();
  } else {
    if (result != 0) {
      logLogout(2);
      Gui::_tGuiMsgTipsStatus tip;
      tip.anchor = "FrameRoom";
      tip.caption = "系统提示";
      tip.flags = 385;
      IGuiMsgTips* tips = gui ? gui->getMsgBoxLogout() : nullptr;
      CGameInfo* info = s ? s->mGameInfo : nullptr;
      const Net::_tNetRoomInfo* room = info ? info->getRoomInfo() : nullptr;
      const int role = room ? info->getRoleInRoom(room->roomId, *info->getSelfInfo()) : 1005;
      if (role > 1001 && role != 1006) {
        if (room && room->panelFlag1) {
          tip.text = "管理员关闭房间，所有用户将在30秒\n内离开房间";
          tip.seconds = 30;
          if (tips) tips->addTipStatus(tip);
          logLogout(3);
          return;
        }
        logLogout(4);
      }
      if (!message.empty()) {
        tip.text = message;
        tip.seconds = 0;
        if (gui) gui->closeModalForms(true);
        if (tips) tips->addTipStatus(tip);
        logLogout(5);
        return;
      }
    }
    logLogout(6);
  }
  if (s && s->mNet) s->mNet->clearRoomData();
  setState<CStateLobbyNew>();
}
