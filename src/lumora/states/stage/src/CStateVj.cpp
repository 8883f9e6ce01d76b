/*
 * Keeps the shown host, the stored host record and the audio/video stream of the host microphone
 * in step. eventStart fills the shared box() with the services that the other handlers read, so it
 * has to come before them. Clicks check the local state first, then send a request or queue a
 * transaction. The network answers eventNetOnGetVjMic and eventNetOnGiveupVjMic are where the
 * record, the stream, the buttons and the shown name change. A host id of 0 stands for an empty
 * microphone.
 */
#include "lumora/states/stage/CStateVj.h"

#include "av/IAv.h"
#include "gui/IGuiMgr.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/transactions/PlayerTransactions.h"
#include "lumora/transactions/RoomTransactions.h"
#include "net/INet.h"

namespace {

const int kOwnerRole = 1000;
const int kTakeVjMicOption = 5;

// Without a room the role is looked up under room id 0.
int ownRoleOf(CGameInfo& info) {
  const Net::_tNetRoomInfo* room = info.getRoomInfo();
  return info.getRoleInRoom(room ? room->roomId : 0, *info.getSelfInfo());
}

}  // namespace

void CStateVj::entry() { Frame::stateLine("CStateVj - entry()"); }
void CStateVj::exit() { Frame::stateLine("CStateVj - exit()"); }
void CStateVj::init() { Frame::stateLine("CStateVj - init()"); }

// Without game info or the permission manager the answer is no, so callers need not test for these
// two first; box() itself must exist.
bool CStateVj::mayTakeMic() {
  const Box& services = *box();
  if (!services.mGameInfo || !services.mPermission) return false;
  const Net::_tNetPlayerInfo& self = *services.mGameInfo->getSelfInfo();
  return services.mPermission->checkPermission(ownRoleOf(*services.mGameInfo), int(self.vipLevel), int(self.isVip), -1,
                                               -1, -1, kTakeVjMicOption);
}

void CStateVj::prompt(const std::string& text) {
  // The text goes in as an argument of "%s", so a percent sign in a message from the network is
  // not read as a format.
  if (CChat* chat = box()->mChat) chat->showSystemPrompt(2, "%s", text.c_str());
}

void CStateVj::showHost(const std::string& name, int playerId) {
  IGuiMgr* gui = box()->mGui;
  if (IGuiMasterVideo* video = gui ? gui->getMasterVideo() : nullptr) video->setSinger(name, playerId);
}

// The update is queued with the transaction manager instead of being run here; without a manager
// the buttons keep their state.
void CStateVj::refreshButtons(int playerId) {
  if (CTransactionMgr* mgr = CTransactionMgr::getSingletonPtr())
    mgr->addHandle(new CTransUpdateVjWndBtnState(box()->mNet, playerId));
}

void CStateVj::eventStart(const Net::_tNetPlayerInfo& host, Net::INet* net, IGuiMgr* gui, ISceneBase* scene,
                          CGameInfo* gameInfo, Av::IAv* av, CChat* chat, CPermissionManagerEx* permission) {
  Box* services = box();
  if (!services) return;
  services->mNet = net;
  services->mGui = gui;
  services->mScene = scene;
  services->mGameInfo = gameInfo;
  services->mAv = av;
  services->mChat = chat;
  services->mPermission = permission;
  if (gameInfo) gameInfo->setVjInfo(host);
  if (IGuiMasterVideo* video = gui ? gui->getMasterVideo() : nullptr) video->clearImage();
  // A host already on the microphone goes through the success path of the network answer, which
  // also opens the stream; the services must be stored by then.
  if (host.idx != 0) {
    eventNetOnGetVjMic(0, std::string(), host.idx, host.nick);
    return;
  }
  showHost(std::string(), 0);
  refreshButtons(0);
}

void CStateVj::eventUpdateVjWndBtnState(const Net::_tNetPlayerInfo& host) {
  Box& services = *box();
  IGuiMasterVideo* video = services.mGui ? services.mGui->getMasterVideo() : nullptr;
  if (!video) return;
  const int ownId = services.mGameInfo ? services.mGameInfo->getSelfInfo()->idx : 0;
  // Without game info mayTakeMic() is false, so the 0 used for ownId cannot enable the button.
  const bool take = mayTakeMic() && host.idx != ownId;
  const bool held = host.idx != 0;
  video->setButtonsEnabled(take, held, held, held, held, held);
}

void CStateVj::eventGuiOnClickBtnGetVjMic() {
  Box& services = *box();
  CGameInfo* info = services.mGameInfo;
  if (!info) return;
  const int ownId = info->getSelfInfo()->idx;
  const int hostId = info->getVjInfo()->idx;
  // Role 1000 may pass an occupied microphone: with host 20 and own id 10 the owner goes on to the
  // permission check, while another role is refused.
  if (ownRoleOf(*info) == kOwnerRole) {
    // The owner may take the microphone from another host.
    if (hostId == ownId) return prompt("您已经在主持麦上，不需要再次上麦");
  } else if (hostId != 0) {
    return prompt("主持人麦上已经有人，无法上麦");
  }
  if (!mayTakeMic()) return prompt("权限不够，无法上主持人麦");
  if (info->isSelfInMicQueue()) return prompt("本人正在排表演麦，无法上主持人麦");
  // The turn can be null; either of its two ids bars that player.
  const Net::_tNetMicOrderItem* turn = info->getSingerMicInfo();
  if (turn && (turn->idx == ownId || turn->partnerIdx == ownId)) return prompt("本人正在表演麦上，无法上主持人麦");
  // Just the request goes out; the host record changes when eventNetOnGetVjMic brings the answer.
  if (services.mNet) services.mNet->onVjMic();
}

void CStateVj::eventGuiOnClickBtnGiveupVjMic() {
  Box& services = *box();
  const int hostId = services.mGameInfo ? services.mGameInfo->getVjInfo()->idx : 0;
  if (hostId == 0) return prompt("主持人麦上无人，无需下麦");
  if (CTransactionMgr* mgr = CTransactionMgr::getSingletonPtr())
    mgr->addHandle(new CTransOffVjMic(services.mNet, services.mGameInfo, services.mChat, hostId, services.mPermission));
}

void CStateVj::eventGuiOnClickedBtn3() {
  if (Av::IAv* av = box()->mAv) av->clickBtnVjMute();
}

void CStateVj::eventGuiOnClickedBtn7() {
  if (Av::IAv* av = box()->mAv) av->clickBtnVjVideo();
}

// Despite the name this takes a picture; the mute call is made in eventGuiOnClickedBtn3.
void CStateVj::eventGuiOnClickedBtnMute() {
  if (Av::IAv* av = box()->mAv) av->clickBtnVjTakePic();
}

void CStateVj::eventNetOnGetVjMic(int result, const std::string& text, int playerId, const std::string& name) {
  if (result != 0) {
    showHost(std::string(), 0);
    prompt(text);
    return;
  }
  Box& services = *box();
  if (services.mGameInfo) {
    Net::_tNetPlayerInfo host;
    host.idx = playerId;
    host.nick = name;
    services.mGameInfo->setVjInfo(host);
  }
  if (services.mAv) services.mAv->openVj(playerId);
  refreshButtons(playerId);
  showHost(name, playerId);
}

void CStateVj::eventNetOnGiveupVjMic(int result, const std::string& text, int playerId) {
  // A refusal leaves the record, the stream and the shown host as they were.
  if (result != 0) return prompt(text);
  Box& services = *box();
  if (services.mAv) services.mAv->closeVj(playerId);
  if (services.mGameInfo) services.mGameInfo->setVjInfo(Net::_tNetPlayerInfo());
  refreshButtons(0);
  showHost(std::string(), 0);
}

void CStateVj::eventNetOnKickVjMic(int result, const std::string& text, int playerId) {
  eventNetOnGiveupVjMic(result, text, playerId);
}
