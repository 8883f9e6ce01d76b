// The release state: every service of the record, in the order that lets each one outlive
// what uses it; a null field is skipped, a released one cleared.
#include "lumora/features/CAvListener.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CChatSet.h"
#include "lumora/features/CFaces.h"
#include "lumora/features/CFontColor.h"
#include "lumora/features/CFriendList.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGameMenu.h"
#include "lumora/features/CGameSetting.h"
#include "lumora/features/CGiftEffect.h"
#include "lumora/features/CGuiMgr.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/features/CPhrase.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/features/CRoomManager.h"
#include "lumora/features/CSceneListener.h"
#include "lumora/features/CSpeaker.h"
#include "lumora/features/CSpeakerSend.h"
#include "lumora/features/CSpeakerSet.h"
#include "lumora/frame/CMsgCenter.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/net/CNetMgr.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/ServiceMakers.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/CStorageDb.h"
#include "lumora/stores/CUpdate.h"
#include "scene/ISceneBase.h"

namespace {

template <class T>
void release(T*& field) {
  delete field;
  field = nullptr;
}

}  // namespace

void CStateReleaseNew::entry() { Frame::stateLine("CStateRelease - entry()"); }

void CStateReleaseNew::exit() { Frame::stateLine("CStateRelease - exit()"); }

void CStateReleaseNew::init() {
  Frame::stateLine("CStateRelease - init()");
  // While the facade still exists.
  CStateGameNew::eventPlayBackgroundMusic(false);
  Box* s = box();
  if (!s) return;
  const ServiceMakers& make = ServiceMakers::current();
  release(s->mGameSetting);
  release(s->mRoomSearch);
  release(s->mGreenRoomSearch);
  release(s->mRoomPlayerSearch);
  release(s->mRoomManageSearch);
  release(s->mFriendSearch);
  release(s->mGiftEffect);
  if (s->mRoomManager) {
    CRoomManager::unregisterMsgHandler(s->mRoomManager);
    release(s->mRoomManager);
  }
  if (s->mUpdate) {
    s->mUpdate->stop();
    release(s->mUpdate);
  }
  release(s->mShop);
  release(s->mGameMenu);
  release(s->mFriendList);
  release(s->mFontColor);
  release(s->mSpeakerSend);
  release(s->mSpeakerSet);
  release(s->mSpeaker);
  release(s->mChatSet);
  release(s->mPhrase);
  release(s->mFaces);
  release(s->mChat);
  // The facade's transport thread reports received sequences into the game information
  // until the facade goes: the listener lets go of it first.
  if (s->mGameInfo && s->mAvListener) s->mAvListener->clearGameInfo();
  release(s->mGameInfo);
  release(s->mSongStorage);
  if (s->mGuiMgr) {
    s->mGuiMgr->unregisterListeners();
    release(s->mGuiMgr);
  }
  if (s->mGui) {
    make.destroyGui(s->mGui);
    s->mGui = nullptr;
  }
  // The scene and the facade go before their listeners; a listener whose library object
  // was never made goes at the same place.
  if (s->mScene) {
    make.destroyScene(s->mScene);
    s->mScene = nullptr;
  }
  release(s->mSceneListener);
  if (s->mAv) {
    make.destroyAv(s->mAv);
    s->mAv = nullptr;
  }
  if (s->mAvListener) s->mAvListener->destroyRenderTextures();
  release(s->mAvListener);
  release(s->mPlayerMgr);
  if (s->mStorageDb) {
    s->mStorageDb->close();
    release(s->mStorageDb);
  }
  if (s->mNetMgr) {
    s->mNetMgr->unloadPlugin();
    release(s->mNetMgr);
  }
  s->mNet = nullptr;
  release(s->mTransactionMgr);
  release(s->mMsgCenter);
  release(s->mPermissionMgr);
  release(s->mMemberManageSearch);
  release(s->mMemberCheckSearch);
}
