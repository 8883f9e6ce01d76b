/*
 * Lets a test offer an event to the transaction manager and then compare, as text lines, what the
 * transactions did to the game state, chat, menus, player store and gift effects. TxTest's answer
 * and offer helpers supply the events, the doubles override virtual feature methods to note their
 * calls, and take() hands over the lines gathered since the previous take. The log and TxProbe's
 * two static members are shared by all tests in the process, so a value left in them reaches the
 * next test.
 */
#pragma once
// The test state under the top state, recording feature objects and the fixture that holds
// a transaction manager, a client machine and the recording doubles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TxDoubles.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameMenu.h"
#include "lumora/features/CGiftEffect.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/transactions/TransactionKit.h"

// Records each transaction result as "state.<event>(...)"; with `move` set each one asks
// for TxAfter. Its frame-end event offers `offer` to the transactions from inside itself.
struct TxProbe : StateMachine::Link<TxProbe, CStateGameNew> {
  // Static because the machine creates the state itself from its alias: a test can set this
  // without holding the instance.
  static bool move;
  // A plain pointer, so the event it names must still exist when the frame-end event runs.
  static CTransactionEvent* offer;
  // Handled with an empty body so that the parent state's start handler does not run in its place.
  void eventAppStart() override {}
  void eventTransUpdateVjWndBtnState(const Net::_tNetPlayerInfo& player) override;
  void eventTransSingerMicStateOnStart(const Net::_tNetSingerMicInfo& mic) override;
  void eventTransSingerMicStateOnPrepareGetMic(const Net::_tNetSingerMicInfo& mic) override;
  void eventTransSingerMicStateOnGetMic(const Net::_tNetSingerMicInfo& mic) override;
  void eventTransSingerMicStateOnScore(const Net::_tNetSingerMicInfo& mic) override;
  void eventTransSingerMicStateOnGiveupMic(const Net::_tNetSingerMicInfo& mic, int experience, int silver,
                                           const Net::_tNetSingScore& score) override;
  void eventTransShowPlayerCard(const Net::_tNetPlayerInfo* player) override;
  void eventTransGetUserInfo(const Net::_tNetPlayerInfo* player, const Gui::_tEmailSend& mail) override;
  void eventTransSpeaker(int senderId, const std::string& senderName, int lobbyId, const std::string& markup) override;
  void eventFrameEnded() override;

 private:
  void note(const std::string& text);
};

// The target of the transition TxProbe asks for. Its init line in the log proves that the
// transition was carried out, and the line's position shows when, relative to the other calls.
struct TxAfter : StateMachine::Link<TxAfter, CStateGameNew> {
  void eventAppStart() override {}

 protected:
  void init() override { txtest::calls().push_back("state.after"); }
};

namespace txtest {

class RecChat : public CChat {
 public:
  // The real chat runs first, so lines caused by its own work come before "chat.target".
  void setChatTarget(int playerId, const std::string& name) override {
    CChat::setChatTarget(playerId, name);
    record("chat.target", playerId, name);
  }

 protected:
  // Both prompts are recorded instead of shown; the real chat's versions do not run.
  void _showSystemPrompt(int channel, const std::string& text) override { record("chat.system", channel, text); }
  void _showLobbySystemPrompt(const std::string& text) override { record("chat.lobby", text); }
};

// No override here calls the real menu, so nothing is opened. The log line carries only the
// player's idx; a test that needs the other fields reads them from `last`.
class RecMenu : public CGameMenu {
 public:
  void showFriendMenu(const Net::_tNetPlayerInfo& p) override { keep("menu.friend", p); }
  void showBlackListMenu(const Net::_tNetPlayerInfo& p) override { keep("menu.black", p); }
  void showMicOrderMenu(const Net::_tNetPlayerInfo& p) override { keep("menu.micOrder", p); }
  void showRoomPlayerMenu(const Net::_tNetPlayerInfo& p) override { keep("menu.roomPlayer", p); }
  void showRoomPlayerMenuAlias(const Net::_tNetPlayerInfo& p) override { keep("menu.roomPlayerAlias", p); }
  void showPlayerMenu(const Net::_tNetPlayerInfo& p) override { keep("menu.player", p); }
  void showPlayerMenuEx(const Net::_tNetPlayerInfo& p) override { keep("menu.playerEx", p); }
  void showStampMenu(const Net::_tNetPlayerInfo& p) override { keep("menu.stamp", p); }
  // Overwritten by each menu call: after showFriendMenu for idx 7 and showStampMenu for idx 9 the
  // log has both lines, but this holds only the record of 9.
  Net::_tNetPlayerInfo last;

 private:
  void keep(const char* what, const Net::_tNetPlayerInfo& p) {
    // Copied because the reference is only sure to be valid during the call, while the test looks
    // at it afterwards.
    last = p;
    record(what, p.idx);
  }
};

class RecPlayers : public CPlayerMgr {
 public:
  void updatePlayer(const Net::_tNetPlayerInfo& info) override {
    // Recorded before the real update, the reverse of RecChat::setChatTarget, so lines that the
    // update causes follow this one.
    record("players.update", info.idx);
    CPlayerMgr::updatePlayer(info);
  }
};

// Replaces the effects completely: the real ones are not called. Only the plain player and room
// variants record arguments; the speaker and chat variants show just that they were chosen.
class RecEffects : public CGiftEffect {
 public:
  void showGiftToPlayer(const Net::_tNetGiftInfo& g, const std::string& name, const std::string&,
                        const std::string&) override {
    // The two texts after the name are left out of the line, so a test cannot check them through
    // this log.
    record("fx.toPlayer", int(g.senderIdx), int(g.receiverIdx), name);
  }
  void showGiftToPlayerSpeaker(const Net::_tNetGiftInfo&, const std::string&, const std::string&,
                               const std::string&) override {
    record("fx.toPlayerSpeaker");
  }
  void showGiftToPlayerChat(const Net::_tNetGiftInfo&, const std::string&, const std::string&,
                            const std::string&) override {
    record("fx.toPlayerChat");
  }
  void showGiftToRoom(const Net::_tNetGiftInfo& g, const std::string& name, const std::string&, const std::string&,
                      const std::string& room) override {
    // The sender appears here by nick, not by id as in "fx.toPlayer".
    record("fx.toRoom", g.senderNick, name, room);
  }
  void showGiftToRoomSpeaker(const Net::_tNetGiftInfo&, const std::string&, const std::string&, const std::string&,
                             const std::string&) override {
    record("fx.toRoomSpeaker");
  }
  void showGiftToRoomChat(const Net::_tNetGiftInfo&, const std::string&, const std::string&, const std::string&,
                          const std::string&) override {
    record("fx.toRoomChat");
  }
};

typedef std::vector<std::string> Calls;

// A found player record.
Net::_tNetPlayerInfo playerRecord(int id, const std::string& nick = "");

class TxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Offers the answers the game states turn network replies into.
  void answerPlayer(int id, const std::string& nick = "");  // found
  void answerMissing(int askedId);                          // error flag 1, an empty record
  void answerRoom(int roomId, const std::string& name);
  void answerRoomMissing(int askedId);
  void offerInt(const char* name, int value);
  void offerInts(const char* name, const std::vector<int>& values);
  void offerPlain(const char* name);
  // An event no transaction waits for: lets finished handles go.
  void tick() { offerPlain("evt_test_tick"); }
  // The calls recorded since the last take.
  Calls take();
  // A finished handle may still be counted until another event is offered, so call tick() before
  // expecting false.
  bool open() const { return mgr->handleCount() > 0; }
  // Drops every handle.
  void renew() {
    // Destroys the old manager before the new one is built; assigning the new one directly would
    // have both alive for a moment.
    mgr.reset();
    mgr = std::make_unique<CTransactionMgr>();
  }

  // Declared first, so it is built before the machine and the doubles and, if still held,
  // destroyed after them.
  std::unique_ptr<CTransactionMgr> mgr = std::make_unique<CTransactionMgr>();
  ClientMachine::Machine machine{StateMachine::makeAlias<TxProbe>()};
  RecNet net;
  RecGuiMgr gui;
  RecChat chat;
  RecMenu menu;
  RecPlayers players;
  RecEffects effects;
};

}  // namespace txtest
