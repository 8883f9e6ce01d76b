// The adapter manager's registrations and the reports that do more than forward: results,
// records, pending ids, the bag's two guarded events, a throwing event and a machine
// without a current state.
#include <algorithm>
#include <stdexcept>

#include "AdapterFixture.h"
#include "lumora/features/CFriendList.h"
#include "lumora/features/CSceneListener.h"

namespace adaptertest {
namespace {

class AdapterRules : public AdapterTest {};

TEST_F(AdapterRules, EveryWindowIsRegisteredInOrderAndTheItemCardThroughSetListener) {
  const std::vector<int> order = {13, 33, 1,  2,  19, 20, 31, 8,  15, 16, 18, 21, 27, 5,  24, 32, 7,
                                  9,  10, 11, 25, 17, 26, 4,  34, 35, 37, 38, 39, 41, 42, 30, 46, 47,
                                  48, 49, 50, 52, 53, 54, 57, 55, 56, 59, 60, 61, 63, 67, 64, 58};
  std::vector<int> registered;
  std::vector<void*> listeners;
  for (const kit::Call& call : log.of("IGuiMgr")) {
    // The log holds the registrations in the order in which they were made, so the ids collected
    // here can be compared directly with the expected sequence.
    const int id = call.arg<unsigned short>(0);
    EXPECT_EQ(call.op, id == 41 ? "setListener" : "registerListener") << id;
    registered.push_back(id);
    listeners.push_back(call.arg<void*>(1));
  }
  // Compared as sequences: a missing window, an extra one or two swapped ones fail alike.
  EXPECT_EQ(registered, order);
  // Fifty adapters, fifty listeners.
  std::sort(listeners.begin(), listeners.end());
  // std::unique drops only neighbouring duplicates, hence the sort before it. A count of 50 means
  // that no two windows share a listener.
  EXPECT_EQ(std::unique(listeners.begin(), listeners.end()) - listeners.begin(), 50);
}

TEST_F(AdapterRules, TheFiveMessageHandlersJoinTheCentreInOrderAndLeaveIt) {
  EXPECT_EQ(centre.handlerCount(), 5u);
  // Message 1 for the own player reaches room control, my info, gifts and the
  // loudspeaker in that order (the bag answers message 7 only).
  Gui::_tGuiPlayerInfo self;
  CDataPack pack;
  CMsgCenter::writePlayerMsg(pack, &self, true);
  // Drops what was logged before the message, so that only the handlers' reactions are compared.
  log.clear();
  centre.sendMsg(MSG_PLAYER_INFO_CHANGED, pack);
  // The bag is in the filter although no call of it is expected; this way a reaction from it would
  // make the comparison fail.
  EXPECT_EQ(windowCalls({"IGuiRoomControl", "IGuiMyInfo", "IGuiPack", "IGuiGifts", "IGuiSpeaker"}),
            (std::vector<std::string>{"IGuiRoomControl.updateUserState({})", "IGuiRoomControl.updateMemberState({})",
                                      "IGuiRoomControl.updateMicOrderState({})", "IGuiMyInfo.updatePlayerInfo({})",
                                      "IGuiGifts.updatePlayerInfo({})", "IGuiSpeaker.setSettingsDisabled(true)"}));
  mgr->unregisterListeners();
  EXPECT_EQ(centre.handlerCount(), 0u);
  centre.sendMsg(MSG_PLAYER_INFO_CHANGED, pack);
  EXPECT_TRUE(windowCalls({"IGuiRoomControl", "IGuiMyInfo", "IGuiGifts", "IGuiSpeaker"}).empty());
}

TEST_F(AdapterRules, ChatAndLoudspeakerGiveTheEventsResult) {
  auto* chat = listener<IGuiChat::IListener>(GuiWnd::Chat);
  auto* send = listener<IGuiSpeakerSend::IListener>(GuiWnd::SpeakerSend);
  auto* state = static_cast<kit::EventState*>(machine->current()->stateObject());
  // The two events always get opposite answers, first true and false, then false and true. An
  // adapter that returned a constant, or the result of the other event, would fail in at least one
  // pass.
  for (bool answer : {true, false}) {
    state->answer("eventGuiChatOnSendChat", answer);
    state->answer("eventGuiSpeakerSendOnSend", !answer);
    EXPECT_EQ(chat->onSendChat(Gui::_tGuiChatInfo()), answer);
    EXPECT_EQ(send->onSend(Gui::_tGuiChatInfo()), !answer);
  }
}

TEST_F(AdapterRules, RecordsReachTheEventAsCopies) {
  // The chat record as the window gave it.
  Gui::_tGuiChatInfo chat;
  chat.targetId = 12;
  chat.markup = "<msg/>";
  listener<IGuiChat::IListener>(GuiWnd::Chat)->onSendChat(chat);
  // Practice-room creation by value.
  IGuiCreateGreenRoom::_tCreateInfo info;
  info.roomName = "room";
  info.password = "pw";
  info.mode = 2;
  listener<IGuiCreateGreenRoom::IListener>(GuiWnd::CreateGreenRoom)->onCreateRoom(info);
  // The mail: the event sees the address of a copy, alive during the event.
  Gui::_tEmailSend mail;
  mail.receiverId = 5;
  mail.subject = "hello";
  // Used after the event only to compare addresses. It must not be dereferenced then, because the
  // copy it points to is only relied on during the event.
  const Gui::_tEmailSend* seen = nullptr;
  std::string seenSubject;
  kit::EventState::action = [&](StateMachine::_StateBase&, const kit::Call& call) {
    // The hook sees every event of the state, so it has to pick out the one whose first argument
    // is a mail pointer.
    if (call.op != "eventGuiEmailOnSendEmail") return;
    seen = call.arg<const Gui::_tEmailSend*>(0);
    // Copies the text while the event is still running, so that it can be checked afterwards.
    seenSubject = seen->subject;
  };
  listener<IGuiEmail::IListener>(GuiWnd::Email)->onSendEmail(mail);

  const std::vector<kit::Call>& calls = kit::eventCalls().calls;
  // Stops before the indexed reads if an event is missing. The calls lie in the order of the
  // reports: chat, practice room, mail.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].arg<Gui::_tGuiChatInfo>(0).targetId, 12);
  EXPECT_EQ(calls[0].arg<Gui::_tGuiChatInfo>(0).markup, "<msg/>");
  const auto& created = calls[1].arg<IGuiCreateGreenRoom::_tCreateInfo>(0);
  EXPECT_EQ(created.roomName, "room");
  EXPECT_EQ(created.password, "pw");
  EXPECT_EQ(created.mode, 2);
  // Another address than the window's record shows that the event was given a copy.
  EXPECT_NE(seen, &mail);
  EXPECT_EQ(seenSubject, "hello");
}

// Fills the login window's remembered account.
struct AccountState : StateMachine::Link<AccountState, CStateGameNew> {
  // The parameters are references, so these assignments write straight into the variables that the
  // caller of getAccount passed.
  void eventGuiLoginGetAccount(std::string& a, std::string& p, int& k, int& l) override {
    a = "ann";
    p = "pw";
    k = 3;
    l = 2;
  }
};

TEST_F(AdapterRules, TheLoginWindowsReferencesAreTheEventsOwn) {
  // getAccount is filled by the state through the references the window passed.
  std::string account, password;
  int kind = 0, line = 0;
  ClientMachine::Machine filling(StateMachine::makeAlias<AccountState>());
  // The adapters now reach this local machine. The fixture's machine has to be put back before the
  // local one is destroyed; a failing EXPECT does not leave the function, so the line that does
  // this is still reached.
  ClientMachine::set(&filling);
  EXPECT_EQ(listener<IGuiLogin::IListener>(GuiWnd::Login)->getAccount(account, password, kind, line), 0);
  ClientMachine::set(machine.get());
  EXPECT_EQ(account, "ann");
  EXPECT_EQ(password, "pw");
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(line, 2);
}

TEST_F(AdapterRules, TheJoinRoomTimeOutAnswersItsOwnInviterAndLeavesTheMicrophoneInvitationAlone) {
  // Two different ids, so that the events below show which tip's id was used: 42 with 0 for the
  // join-room time-out, then 41 with 0 for the microphone one.
  mgr->getMsgBoxReInviteToVJMic()->setPendingId(41);
  mgr->getMsgBoxReInviteToJoinRoom()->setPendingId(42);
  listener<IGuiMsgTips::IListener>(GuiWnd::MsgBoxReInviteToJoinRoom)->onTimeout();
  EXPECT_EQ(mgr->getMsgBoxReInviteToVJMic()->pendingId(), 41);
  listener<IGuiMsgTips::IListener>(GuiWnd::MsgBoxReInviteToVJMic)->onTimeout();
  // A pending id stays until it is set again.
  listener<IGuiMsgTips::IListener>(GuiWnd::MsgBoxReInviteToJoinRoom)->onClickBtn(1);
  EXPECT_EQ(events(), (std::vector<std::string>{"EventState.eventGuiMsgBoxReInviteToJoinRoomOnClickBtnOK(42, 0)",
                                                "EventState.eventGuiMsgBoxReInviteToVJMicOnClickBtnOK(41, 0)",
                                                "EventState.eventGuiMsgBoxReInviteToJoinRoomOnClickBtnOK(42, 1)"}));
}

TEST_F(AdapterRules, TheBagsSecondEventReachesTheStateTheFirstEventMovedTo) {
  kit::EventState::action = [](StateMachine::_StateBase& state, const kit::Call& call) {
    // Changes the state during the first of the two events, so the second one has to look up the
    // current state again. A state kept from the first event would receive the 77 in EventState.
    if (call.op == "eventGuiPackOnResetAvatar") state.setState<kit::OtherEventState>();
  };
  listener<IGuiPack::IListener>(GuiWnd::Pack)->onQueryItem(77);
  EXPECT_EQ(events(), (std::vector<std::string>{"EventState.eventGuiPackOnResetAvatar()",
                                                "OtherEventState.eventGuiPackOnQueryItem(77)"}));
  EXPECT_TRUE(machine->isCurrent<kit::OtherEventState>());
}

TEST_F(AdapterRules, AnEventThatThrowsLeavesTheGuardReleased) {
  kit::EventState::action = [](StateMachine::_StateBase& state, const kit::Call&) {
    // The transition is requested before the exception. The checks below expect it to be carried
    // out all the same, with the machine no longer busy.
    state.setState<kit::OtherEventState>();
    throw std::runtime_error("event failed");
  };
  kit::OtherEventState::action = [](StateMachine::_StateBase& state, const kit::Call&) {
    state.setState<kit::EventState>();
  };
  auto* stage = listener<IGuiStage::IListener>(GuiWnd::Stage);
  EXPECT_THROW(stage->onClickedBtn1(), std::runtime_error);
  EXPECT_FALSE(machine->busy());
  EXPECT_TRUE(machine->isCurrent<kit::OtherEventState>());
  // The next event is delivered and its transition runs.
  stage->onClickedBtn2();
  EXPECT_EQ(events(), (std::vector<std::string>{"EventState.eventGuiStageOnClickBtnGetMic()",
                                                "OtherEventState.eventGuiStageOnClickBtnOrigin()"}));
  EXPECT_TRUE(machine->isCurrent<kit::EventState>());
}

// Leaves a machine at its root: no current state.
class NoStart : public StateMachine::_StaticInitializer {
 public:
  // A null key names no start state, and execute does nothing, so the machine stays at its root
  // instance.
  StateMachine::Key adapt(StateMachine::Key) override { return nullptr; }
  void execute(StateMachine::_StateInstance&) override {}
};

TEST_F(AdapterRules, SingReadyWithoutACurrentStateOnlyLogsTheGuardsError) {
  NoStart noStart;
  ClientMachine::Machine idle(StateMachine::Alias(CStateGameNew::key(), &noStart));
  ClientMachine::set(&idle);
  CSceneListener sceneListener;
  sceneListener.onSingReady();
  ClientMachine::set(machine.get());
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(idle.current(), &idle.rootInstance());
  int errors = 0;
  for (const testlog::Line& line : logs.lines()) {
    // Only lines of kind 1 count as errors here; other log output is ignored.
    if (line.kind != 1) continue;
    ++errors;
    EXPECT_NE(line.text.find("operator->() : Current state is null"), std::string::npos) << line.text;
  }
  EXPECT_EQ(errors, 1);
}

TEST_F(AdapterRules, TheFriendListRegistersAsWindowThreeAndShowsItsPanelByMode) {
  CFriendList friends(&gui);
  // Removes the fixture's own fifty registrations from the log, so that exactly one is left to
  // find.
  log.clear();
  friends.registerListener();
  friends.setRoomMode();
  friends.setLobbyMode();
  ASSERT_EQ(log.of("IGuiMgr", "registerListener").size(), 1u);
  const kit::Call reg = log.of("IGuiMgr", "registerListener")[0];
  EXPECT_EQ(reg.arg<unsigned short>(0), 3);
  // The interface part of an object may lie at another address than the object itself, so the cast
  // is needed before comparing with the untyped pointer.
  EXPECT_EQ(reg.arg<void*>(1), static_cast<IGuiFriendList::IListener*>(&friends));
  // Room mode hides the panel and lobby mode shows it, in the order of the two calls above.
  EXPECT_EQ(windowCalls({"IGuiFriendList"}),
            (std::vector<std::string>{"IGuiFriendList.setVisible(false)", "IGuiFriendList.setVisible(true)"}));
}

}  // namespace
}  // namespace adaptertest
