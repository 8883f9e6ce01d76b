/*
 * Implements the probe state and the helpers that drive the transactions in the tests. A test adds
 * a transaction, a helper packs an answer into an event and passes it to the manager, and the
 * state events that follow reach TxProbe, which logs them. take() then returns the lines gathered
 * since the last call. The log, the probe's switches and the current machine are global, so SetUp
 * resets them before each test.
 */
#include "TxFixture.h"

#include "gui/GuiRecords.h"
#include "oskit/Clipboard.h"

bool TxProbe::move = false;
CTransactionEvent* TxProbe::offer = nullptr;

// Logs first and asks for the transition afterwards, so the event's line comes before whatever the
// next state logs.
void TxProbe::note(const std::string& text) {
  txtest::calls().push_back("state." + text);
  if (move) setState<TxAfter>();
}

void TxProbe::eventTransUpdateVjWndBtnState(const Net::_tNetPlayerInfo& p) {
  note("updateVj(" + std::to_string(p.idx) + ")");
}
void TxProbe::eventTransSingerMicStateOnStart(const Net::_tNetSingerMicInfo& m) {
  note("micStart(" + std::to_string(m.state) + ")");
}
void TxProbe::eventTransSingerMicStateOnPrepareGetMic(const Net::_tNetSingerMicInfo& m) {
  note("micPrepare(" + std::to_string(m.state) + ")");
}
void TxProbe::eventTransSingerMicStateOnGetMic(const Net::_tNetSingerMicInfo& m) {
  note("micGet(" + std::to_string(m.state) + ")");
}
void TxProbe::eventTransSingerMicStateOnScore(const Net::_tNetSingerMicInfo& m) {
  note("micScore(" + std::to_string(m.state) + ")");
}
// Of the score only values[0] and values[6] are logged. State 2, experience 10, silver 5 and the
// scores 90 and 7 give "state.micGiveup(2|10|5|90,7)".
void TxProbe::eventTransSingerMicStateOnGiveupMic(const Net::_tNetSingerMicInfo& m, int experience, int silver,
                                                  const Net::_tNetSingScore& score) {
  note("micGiveup(" + std::to_string(m.state) + "|" + std::to_string(experience) + "|" + std::to_string(silver) + "|" +
       std::to_string(score.values[0]) + "," + std::to_string(score.values[6]) + ")");
}
// A null record is a valid input here and is logged as "null".
void TxProbe::eventTransShowPlayerCard(const Net::_tNetPlayerInfo* p) {
  note("playerCard(" + (p ? std::to_string(p->idx) : std::string("null")) + ")");
}
void TxProbe::eventTransGetUserInfo(const Net::_tNetPlayerInfo* p, const Gui::_tEmailSend& mail) {
  note("userInfo(" + (p ? std::to_string(p->idx) : std::string("null")) + "|" + std::to_string(mail.receiverId) + "|" +
       mail.content + ")");
}
void TxProbe::eventTransSpeaker(int senderId, const std::string& senderName, int lobbyId, const std::string& markup) {
  note("speaker(" + std::to_string(senderId) + "|" + senderName + "|" + std::to_string(lobbyId) + "|" + markup + ")");
}
// Offers an event to the manager from inside a state event. The line added afterwards names the
// state that is current once onEvent has returned, which shows whether a requested transition has
// already happened.
void TxProbe::eventFrameEnded() {
  if (!offer) return;
  CTransactionMgr::getSingletonPtr()->onEvent(*offer);
  txtest::calls().push_back(std::string("inner returned in ") + _machine().current()->name());
}

namespace txtest {

// Created on first use, so it is ready no matter which source file asks for it first.
std::vector<std::string>& calls() {
  static std::vector<std::string> all;
  return all;
}

Net::_tNetPlayerInfo playerRecord(int id, const std::string& nick) {
  Net::_tNetPlayerInfo record;
  record.idx = id;
  record.nick = nick;
  return record;
}

void TxTest::SetUp() {
  calls().clear();
  TxProbe::move = false;
  TxProbe::offer = nullptr;
  // The clipboard outlives a test, so text left by one could otherwise show up in the next.
  Os::clearClipboard();
  ClientMachine::set(&machine);
}

// Keeps the global pointer from referring to this test's machine after the test.
void TxTest::TearDown() { ClientMachine::set(nullptr); }

void TxTest::answerPlayer(int id, const std::string& nick) {
  const Net::_tNetPlayerInfo record = playerRecord(id, nick);
  CTransactionEvent event(Tx::kPlayerInfo);
  Tx::writePlayerAnswer(event, &record, 0, id);
  mgr->onEvent(event);
}

// The record stays at its defaults and the code is 1 instead of 0, so the id that was asked for
// travels only as the separate argument.
void TxTest::answerMissing(int askedId) {
  const Net::_tNetPlayerInfo record;
  CTransactionEvent event(Tx::kPlayerInfo);
  Tx::writePlayerAnswer(event, &record, 1, askedId);
  mgr->onEvent(event);
}

void TxTest::answerRoom(int roomId, const std::string& name) {
  Net::_tNetRoomInfo record;
  record.roomId = roomId;
  record.name = name;
  CTransactionEvent event(Tx::kRoomInfo);
  Tx::writeRoomAnswer(event, &record, 0, roomId);
  mgr->onEvent(event);
}

void TxTest::answerRoomMissing(int askedId) {
  const Net::_tNetRoomInfo record;
  CTransactionEvent event(Tx::kRoomInfo);
  Tx::writeRoomAnswer(event, &record, 1, askedId);
  mgr->onEvent(event);
}

void TxTest::offerInt(const char* name, int value) { offerInts(name, {value}); }

// Values are written in list order, so they have to be given in the order in which the receiver
// reads them.
void TxTest::offerInts(const char* name, const std::vector<int>& values) {
  CTransactionEvent event(name);
  for (int value : values) event.getDataPack().writeInt(value);
  mgr->onEvent(event);
}

void TxTest::offerPlain(const char* name) {
  CTransactionEvent event(name);
  mgr->onEvent(event);
}

// Copies before clearing, because calls() returns a reference to the log. A second take()
// therefore shows only newer calls.
Calls TxTest::take() {
  Calls taken = calls();
  calls().clear();
  return taken;
}

}  // namespace txtest
