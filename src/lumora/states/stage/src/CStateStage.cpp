/*
 * Handlers common to the stage's states, with the box of services they work on. eventStart fills
 * that box and asks for the singer's microphone state; the network handlers ask again at each step
 * of a turn, with a number that tells which step asked. eventSingerMicStateOnStart picks the first
 * state, while an incoming microphone state is passed to the transaction manager as an event. A
 * missing transaction manager drops the request or event without a word.
 */
#include "lumora/states/stage/CStateStage.h"

#include "StageTurn.h"
#include "av/IAv.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/transactions/RoomTransactions.h"
#include "lumora/transactions/TransactionKit.h"

void CStateStage::entry() { Frame::stateLine("CStateStage - entry()"); }
void CStateStage::exit() { Frame::stateLine("CStateStage - exit()"); }
void CStateStage::init() { Frame::stateLine("CStateStage - init()"); }

// The kinds used here are 0 at the start, 1 when a singer is to get ready, 2 when the microphone
// was given and 3 after a score; askMicStateGiveup uses 4 and sends the turn's figures along.
void CStateStage::askMicState(int kind) {
  if (CTransactionMgr* mgr = CTransactionMgr::getSingletonPtr())
    mgr->addHandle(new CTransGetSingerMicState4Sth(box()->mNet, kind));
}

void CStateStage::askMicStateGiveup(int experience, int silver, const Net::_tNetSingScore& score) {
  if (CTransactionMgr* mgr = CTransactionMgr::getSingletonPtr())
    mgr->addHandle(new CTransGetSingerMicState4Sth(box()->mNet, 4, experience, silver, score));
}

void CStateStage::eventStart(Net::INet* net, IGuiMgr* gui, ISceneBase* scene, CGameInfo* gameInfo,
                             CPlayerMgr* playerMgr, CSongStorage* songStorage, Av::IAv* av, CChat* chat,
                             CGiftEffect* giftEffect, CPermissionManagerEx* permission) {
  Box* services = box();
  if (!services) return;
  // The box has to be filled before askMicState, which takes mNet out of it for the new
  // transaction.
  services->mNet = net;
  services->mGui = gui;
  services->mScene = scene;
  services->mGameInfo = gameInfo;
  services->mPlayerMgr = playerMgr;
  services->mSongStorage = songStorage;
  services->mAv = av;
  services->mChat = chat;
  services->mGiftEffect = giftEffect;
  services->mPermission = permission;
  askMicState(0);
}

void CStateStage::eventRelease() { setState<CStateStageIdle>(); }

// State 0 means an empty stage, 1 and 2 a turn that must be loaded first, even when the singing
// already runs. Other values leave the current state as it is.
void CStateStage::eventSingerMicStateOnStart(const Net::_tNetSingerMicInfo& mic) {
  switch (mic.state) {
    case 0: setState<CStateStageIdle>(); break;
    case 1:
    case 2: setState<CStateStageLoad>(mic); break;
    default: break;
  }
}

void CStateStage::eventGuiOnClickBtnTakePic() {
  if (Av::IAv* av = box()->mAv) av->clickBtnSingerTakePic();
}

void CStateStage::eventApplySingSetting() {
  if (CChat* chat = box()->mChat) chat->showSystemPrompt(2, "%s", "设置已成功,本设置从下首歌曲开始生效");
}

void CStateStage::eventNetPrepareGetMic() { askMicState(1); }

void CStateStage::eventNetOnGetMic(int, const std::string&) {
  if (CGameInfo* info = box()->mGameInfo) info->clearRecvSeqStat();
  askMicState(2);
}

void CStateStage::eventNetOnScore(int, const std::string&) { askMicState(3); }

void CStateStage::eventNetGiveupMic(int, int experience, int silver, const Net::_tNetSingScore& score) {
  askMicStateGiveup(experience, silver, score);
}

void CStateStage::eventNetOnGetSingerMicState(const Net::_tNetSingerMicInfo& mic) {
  CTransactionMgr* mgr = CTransactionMgr::getSingletonPtr();
  if (!mgr) return;
  CTransactionEvent event(Tx::kSingerMicState);
  // The pack carries the address of the caller's object, not a copy, so a receiver may use it only
  // while that object lives.
  event.getDataPack().writePointer(&mic);
  mgr->onEvent(event);
}

void CStateStage::eventSceneOnSendAnim(const char* data, int length) {
  Av::IAv* av = box()->mAv;
  if (!av) return;
  std::vector<unsigned char> block;
  // A block that makeAnimBlock refuses is dropped whole; nothing partial goes out with the voice.
  if (!Stage::makeAnimBlock(data, length, block)) return;
  av->sendUserData(block.data(), int(block.size()));
}
