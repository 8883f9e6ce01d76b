#pragma once
// The lobby's chat, loudspeaker, friend and mail handlers on the real framework: the
// kit's recording windows, scene, facade and network plug-in, the real chat object,
// loudspeakers, emoticons, phrases, player menu, game information, player manager and
// transaction manager, a shop whose requests are kept, and a recording program host.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreServices.h"
#include "clientkit/KitStates.h"
#include "clientkit/MediaDoubles.h"
#include "clientkit/StateHost.h"
#include "clientkit/StoreDoubles.h"
#include "lumora/features/CAvListener.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CChatSet.h"
#include "lumora/features/CFaces.h"
#include "lumora/features/CFontColor.h"
#include "lumora/features/CGameMenu.h"
#include "lumora/features/CPhrase.h"
#include "lumora/features/CSpeaker.h"
#include "lumora/features/CSpeakerSend.h"
#include "lumora/features/CSpeakerSet.h"
#include "lumora/features/tests/ChatFixture.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/states/IStateHost.h"
#include "lumora/stores/CUpdate.h"
#include "lumora/stores/IStoreHost.h"
#include "lumora/transactions/TransactionKit.h"
#include "vela_root/testing/RecordingLog.h"

namespace socialtest {

// The program: no window; the engine application a case hands in.
class Host : public kit::StateHost {
 public:
  const CFrameMedia& media() const override { return m_media; }
  Ci::CCoreApp* coreApp() override { return core; }

  Ci::CCoreApp* core = nullptr;
  kit::SettingsHost settings;

 private:
  CFrameMedia m_media;
};

// A state under the lobby that keeps the coins it is given.
class CoinWatchState : public StateMachine::Link<CoinWatchState, CStateLobbyNew> {
 public:
  void eventUpdateCoins(int gold, int silver) override { coins.push_back({gold, silver}); }
  static std::vector<std::vector<int>> coins;

 protected:
  void entry() override {}
  void exit() override {}
  void init() override {}
};
inline std::vector<std::vector<int>> CoinWatchState::coins;

class SocialStateTest : public chattest::ChatFixture {
 protected:
  void SetUp() override {
    ChatFixture::SetUp();
    kit::resetStates();
    CoinWatchState::coins.clear();
    StateHost::set(&host);
    StoreHost::set(&host.settings);
    CUpdate::Options manual;
    manual.startThread = false;
    updater = std::make_unique<CUpdate>(&gui, nullptr, &songs, nullptr, nullptr, nullptr, manual);
    listener = std::make_unique<Av::CAvListener>(&gui, nullptr, &gameInfo);
    chat.setWordFilter(words.get());
    speaker.setWordFilter(words.get());
    machine = std::make_unique<ClientMachine::Machine>(StateMachine::makeAlias<kit::TopLevelState>());
    ClientMachine::set(machine.get());
    CStateGameNew::Box* s = machine->box();
    statetest::wireCore(
        s, {&gui, &net, &scene, &av, listener.get(), &songs, updater.get(), &chat, &gameInfo, &players, &transactions});
    s->mShop = &shop;
    s->mSpeaker = &speaker;
    s->mSpeakerSet = &speakerSet;
    s->mSpeakerSend = &speakerSend;
    s->mFaces = &faces;
    s->mPhrase = &phrase;
    s->mFontColor = &fontColor;
    s->mChatSet = &chatSet;
    s->mGameMenu = &menu;
    services = s;
    gameInfo.setSelfInfo(self);
    CStateLobbyNew::s_friendOnlineNotices = 0;
    CStateLobbyNew::s_friendOfflineNotices = 0;
    enter([](StateMachine::_StateBase& state) { state.setState<CStateLobbyNew>(0); });
  }
  void TearDown() override {
    delete services->mFriendSearch;
    services->mFriendSearch = nullptr;
    ClientMachine::set(nullptr);
    machine.reset();
    StoreHost::release(&host.settings);
    StateHost::release(&host);
    kit::resetStates();
    ChatFixture::TearDown();
  }

  // Runs the transition inside an event of the recording state under the top state; the
  // log starts empty afterwards.
  void enter(const kit::StateAction& action) {
    machine->start(StateMachine::makeAlias<kit::TopLevelState>());
    kit::TopLevelState::action = action;
    ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.0f);
    kit::TopLevelState::action = nullptr;
    log.clear();
    shop.clearRequests();
  }
  // The network's answer to a player query.
  void answerPlayer(int id, const std::string& nick, int error = 0) {
    Net::_tNetPlayerInfo record;
    record.idx = id;
    record.nick = nick;
    ClientMachine::dispatch(&CStateGameNew::eventNetOnGetPlayerInfo, error, std::string(error ? "没有" : ""), id,
                            record);
  }
  static Net::_tNetFriendInfo friendInfo(int id, const std::string& nick, int online, int location = 0) {
    Net::_tNetFriendInfo info;
    info.idx = id;
    info.nick = nick;
    info.lobbyId = online;
    info.roomId = location;
    return info;
  }
  std::vector<int> intArgs(const std::string& iface, const std::string& op, size_t arg = 0) const {
    std::vector<int> out;
    for (const kit::Call& call : log.of(iface, op)) out.push_back(call.arg<int>(arg));
    return out;
  }
  // The lobby prompts and the chat's system-channel rows that hold the text.
  size_t shown(const std::string& text) const {
    size_t n = 0;
    for (const std::string& row : rows("IGuiLobbyChat")) n += row.find(text) != std::string::npos;
    for (const std::string& row : rows("IGuiChat", 2)) n += row.find(text) != std::string::npos;
    return n;
  }
  // The rows of every chat view that hold the text.
  size_t inChat(const std::string& text) const {
    size_t n = 0;
    for (int channel = 0; channel < 3; ++channel)
      for (const std::string& row : rows("IGuiChat", channel)) n += row.find(text) != std::string::npos;
    return n;
  }

  testlog::Scope lines;
  Host host;
  kit::RecISceneBase scene{&log};
  kit::RecIAv av{&log};
  kit::RecCSongStorage songs{&log};
  kit::RecPostShop shop{&log};
  CChat chat{&gui, &net, &gameInfo, &players};
  CSpeaker speaker{&gui, &net, &players};
  CSpeakerSet speakerSet{&gui};
  CSpeakerSend speakerSend{&gui};
  CFaces faces{&gui};
  CPhrase phrase{&gui};
  CFontColor fontColor{&gui};
  CChatSet chatSet{&gui};
  CGameMenu menu{&gui, &shop, &net, &gameInfo, &chat};
  CTransactionMgr transactions;
  std::unique_ptr<CUpdate> updater;
  std::unique_ptr<Av::CAvListener> listener;
  std::unique_ptr<ClientMachine::Machine> machine;
  CStateGameNew::Box* services = nullptr;
};

}  // namespace socialtest
