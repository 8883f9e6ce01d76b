#pragma once
// The services every state fixture puts into the top state's record; each fixture adds
// the stores its states need besides.
#include "lumora/states/CStateGameNew.h"

namespace statetest {

struct CoreServices {
  IGuiMgr* gui;
  Net::INet* net;
  ISceneBase* scene;
  Av::IAv* av;
  Av::CAvListener* listener;
  CSongStorage* songs;
  CUpdate* update;
  CChat* chat;
  CGameInfo* gameInfo;
  CPlayerMgr* players;
  CTransactionMgr* transactions;
};

inline void wireCore(CStateGameNew::Box* s, const CoreServices& c) {
  s->mGui = c.gui;
  s->mNet = c.net;
  s->mScene = c.scene;
  s->mAv = c.av;
  s->mAvListener = c.listener;
  s->mSongStorage = c.songs;
  s->mUpdate = c.update;
  s->mChat = c.chat;
  s->mGameInfo = c.gameInfo;
  s->mPlayerMgr = c.players;
  s->mTransactionMgr = c.transactions;
}

}  // namespace statetest
