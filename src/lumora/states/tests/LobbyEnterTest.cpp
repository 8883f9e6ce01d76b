// Entering a room from the lobby: the decision on the room's flags and the own rights,
// the password prompt, the room login and its result, the practice room's creation and
// the answers offered to the transactions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LobbyRoomsFixture.h"
#include "lumora/transactions/TransactionKit.h"

namespace roomtest {
namespace {

const char kClosedText[] = "该房间已经关闭,无法进入！";
const char kWait[] = "正在登录房间 请等待...";

// Every room and singer answer offered.
class AnswerWatcher : public CTransactionHandle {
 public:
  // Both vectors belong to the test, and the handle keeps plain pointers to them, so they must
  // still exist whenever an event reaches it.
  AnswerWatcher(std::vector<Tx::RoomAnswer>* rooms, std::vector<const void*>* singers)
      : m_rooms(rooms), m_singers(singers) {
    m_name = "watch";
    m_multi = true;
  }
  void onEvent(CTransactionEvent& event) override {
    // An event is stored when its name matches and the reader accepts its payload. A matching name
    // with an unreadable payload leaves both lists as they are.
    Tx::RoomAnswer answer;
    const void* address = nullptr;
    if (event.getName() == Tx::kRoomInfo && Tx::readRoomAnswer(event, answer)) m_rooms->push_back(answer);
    if (event.getName() == Tx::kSingerMicState && Tx::readPointer(event, address)) m_singers->push_back(address);
  }
  // Staying unfinished keeps the handle listening after its first answer. The test below needs
  // this, because it expects two room answers in one list.
  bool isFinished() override { return false; }

 private:
  std::vector<Tx::RoomAnswer>* m_rooms;
  std::vector<const void*>* m_singers;
};

class LobbyEnterTest : public LobbyRoomsFixture {
 protected:
  // The plug-in's room logins as "address:port:id:password".
  std::vector<std::string> logins() const {
    std::vector<std::string> out;
    // The arguments are read by position: address, port, id and password. The port is read as int
    // here, although the password prompt gets its port as unsigned short.
    for (const kit::Call& call : log.of("INet", "loginRoom"))
      out.push_back(call.arg<std::string>(0) + ":" + std::to_string(call.arg<int>(1)) + ":" +
                    std::to_string(call.arg<int>(2)) + ":" + call.arg<std::string>(3));
    return out;
  }
  // The login tip's texts with their flags.
  std::vector<std::string> waitTips() const {
    std::vector<std::string> out;
    for (const kit::Call& call : windowCalls("MsgBoxLogin", "addTipStatus")) {
      const auto& tip = call.arg<Gui::_tGuiMsgTipsStatus>(0);
      // The cast to int drops the fraction, so a tip of 0 seconds prints as "0" and not as
      // "0.000000". Of the fields, anchor comes first and flags last.
      out.push_back(tip.anchor + "|" + tip.text + "|" + tip.caption + "|" + std::to_string(int(tip.seconds)) + "|" +
                    std::to_string(tip.flags));
    }
    return out;
  }
  std::vector<int> passwordPrompts() const {
    std::vector<int> out;
    // Argument 2 of the prompt is the room id. Argument 1 is the port, which the decision table
    // checks separately.
    for (const kit::Call& call : windowCalls("RoomPswConfirm", "show")) out.push_back(call.arg<int>(2));
    return out;
  }
  // Plays the server's reply to a room login. The host is a fixed player 70, since the tests here
  // vary the result, the reason, the message and the room record.
  void loginResult(int result, int reason, const std::string& message, const Net::_tNetRoomInfo& room) {
    Net::_tNetPlayerInfo host;
    host.idx = 70;
    ClientMachine::dispatch(&CStateGameNew::eventNetOnLoginRoom, result, reason, message, room, host);
  }
};

TEST_F(LobbyEnterTest, TheDecisionTableOfEnteringARoom) {
  enum Outcome { kLogin, kPrompt, kRefusedClosed, kRefusedMember };
  struct Case {
    const char* name;
    // The case names tell what the codes mean: 1000 is the owner, 1002 a host, 1004 a member and
    // 1005 an ordinary user.
    uint32_t role;  // in the room entered
    uint32_t vipLevel;
    int flags;
    Outcome outcome;
  } const cases[] = {
      {"ordinary, closed", 1005, 100, kClosed | kMembersOnly, kRefusedClosed},
      {"ordinary crown, members only with a password", 1005, 100, kMembersOnly | kPassword, kLogin},
      {"ordinary, members only", 1005, 0, kMembersOnly | kPassword, kRefusedMember},
      {"ordinary, password", 1005, 100, kPassword, kPrompt},
      {"ordinary, open", 1005, 0, 0, kLogin},
      {"host, closed", 1002, 0, kClosed | kPassword, kLogin},
      {"member, closed", 1004, 0, kClosed, kRefusedClosed},
      {"owner, password", 1000, 0, kPassword, kLogin},
      {"host, password", 1002, 0, kPassword | kMembersOnly, kPrompt},
      {"host, open", 1002, 0, kMembersOnly, kLogin},
  };
  // The id is raised before use, so the ten cases get rooms 201 to 210. A fresh id for each case
  // keeps an earlier room's record or message from matching a later one.
  int id = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Net::_tNetRoomInfo room = roomRecord(++id, 0, "", c.flags);
    room.password = "given";
    // 40000 does not fit a signed 16-bit port and is stored as -25536. The expectations below want
    // 40000 again, so the code under test has to read the field as unsigned.
    room.serverPort = static_cast<int16_t>(40000);
    addRoom(room);
    Net::_tNetPlayerInfo player = self;
    // The role is tied to the room being entered through memberRoomId. The game master further
    // down has 0 there and must get in without that tie.
    player.memberRoomId = static_cast<uint32_t>(id);
    player.roleCode = c.role;
    player.vipLevel = c.vipLevel;
    player.isVip = 1;
    setSelf(player);
    // Cleared after the room and the player are set up, so that the checks below see the calls of
    // the dispatch alone.
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiRoomListOnEnterRoom, id);
    // The id is remembered for every outcome, including the refusals and the password prompt.
    EXPECT_EQ(lobby().enterRoomId(), id);
    const std::string address = room.serverAddress;
    // A direct login uses the password of the listed record, even where the user was not asked for
    // one. The second case, for example, expects the address followed by ":40000:202:given".
    EXPECT_EQ(logins(), c.outcome == kLogin
                            ? std::vector<std::string>{address + ":40000:" + std::to_string(id) + ":given"}
                            : std::vector<std::string>{});
    EXPECT_EQ(passwordPrompts(), c.outcome == kPrompt ? std::vector<int>{id} : std::vector<int>{});
    const std::vector<kit::Call> shown = windowCalls("RoomPswConfirm", "show");
    // The size is tested again because the EXPECT above does not stop the test, and shown[0] must
    // not be read from an empty list.
    if (c.outcome == kPrompt && shown.size() == 1) {
      EXPECT_EQ(shown[0].arg<unsigned short>(1), 40000);
    }
    EXPECT_EQ(prompted(kClosedText), c.outcome == kRefusedClosed ? 1u : 0u);
    // The refusal names the room, so the expected text is built from the case's id. The text for a
    // closed room is the same for all rooms.
    EXPECT_EQ(prompted("您不是房间" + std::to_string(id) + "的会员，限制进入"), c.outcome == kRefusedMember ? 1u : 0u);
  }
  // A game master is no ordinary user in any room: a members-only room lets him in.
  Net::_tNetPlayerInfo gm = self;
  // Neither a membership nor a VIP level helps this player. An ordinary user with level 0 is
  // refused by the same flag in the table, so the role alone lets this one in.
  gm.roleCode = 1006;
  gm.memberRoomId = 0;
  gm.vipLevel = 0;
  setSelf(gm);
  addRoom(roomRecord(300, 0, "", kMembersOnly));
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomListOnEnterRoom, 300);
  EXPECT_EQ(logins().size(), 1u);
}

TEST_F(LobbyEnterTest, TheRoomLoginShowsTheTipResetsTheStatisticsAndStampsTheTime) {
  addRoom(roomRecord(41, 0));
  gameInfo.clearRecvSeqStat();
  // Numbers 1 and 2 are counted before the login, 50 and 51 after it. Without a reset the 47
  // numbers between them would count as lost, and the loss could not be 0.
  gameInfo.addRecvSeq(1);
  gameInfo.addRecvSeq(2);
  // The test sets the clock by hand, so the stamp in slot 2 can be compared exactly.
  chattest::g_now = 4321;
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomListOnEnterRoom, 41);
  EXPECT_EQ(waitTips(), (std::vector<std::string>{std::string("FrameRoom|") + kWait + "|系统提示|0|320"}));
  EXPECT_EQ(gameInfo.mLoginStartTime[2], 4321u);
  gameInfo.addRecvSeq(50);
  gameInfo.addRecvSeq(51);
  EXPECT_EQ(gameInfo.getRecvLossPercent(), 0) << "a fresh count from the room's first packet";
  // The login has to be the last call recorded: the tip is put up before the request goes out.
  EXPECT_EQ(log.calls.back().op, "loginRoom");

  // The password dialog's answer logs in with the typed password.
  log.clear();
  // Address, port and password come from the dialog's answer and differ from the listed record of
  // room 41, which shows that the record is not consulted again for them.
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomPswConfirmOnConfirm, std::string("1.2.3.4"),
                          static_cast<unsigned short>(50000), 41, std::string("typed"));
  EXPECT_EQ(logins(), (std::vector<std::string>{"1.2.3.4:50000:41:typed"}));
  EXPECT_EQ(waitTips().size(), 1u);

  // An unknown room.
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomListOnEnterRoom, 404);
  // The id is stored before the lookup can fail, so an unknown room still changes enterRoomId. No
  // login follows, only the message with the id.
  EXPECT_EQ(lobby().enterRoomId(), 404);
  EXPECT_EQ(prompted("客户端异常：没有获取到room_idx=404的房间信息"), 1u);
  EXPECT_TRUE(logins().empty());
}

TEST_F(LobbyEnterTest, TheLoginResultLeadsIntoTheRoomOrBackOrShowsWhy) {
  struct Case {
    const char* name;
    int result, reason;
    uint32_t kind;
    // Two records take part: the listed one, known before the login, and the one in the reply.
    // listedFlags sets the first and closedReply the second, so each case shows which of them
    // decides.
    int listedFlags;  // of the room entered
    bool closedReply;
    bool hundred, green, login, prompt, waitTip;
    // The flag is set to true before each reply. A false afterwards therefore proves that the
    // multi-user room cleared it, and a true after a failure proves that it was left alone.
    bool practiceAfter;
  } const cases[] = {
      {"multi-user room", 0, 0, 0, 0, false, true, false, false, false, false, false},
      {"practice room", 0, 0, 2, 0, false, false, true, false, false, false, true},
      {"room of kind 1", 0, 0, 1, 0, false, false, false, false, false, false, true},
      {"reason 1", 5, 1, 0, 0, false, false, false, true, false, false, true},
      {"unannounced password", 5, 0, 0, 0, false, false, false, false, true, false, true},
      {"announced password", 5, 0, 0, kPassword, false, false, false, false, false, false, true},
      {"other reason", 5, 2, 0, 0, false, false, false, false, false, false, true},
      {"closed reply", 5, 2, 0, 0, true, false, false, false, false, true, true},
  };
  // The text holds a printf conversion on purpose. It has to reach the prompt unchanged, so it
  // must be passed on as text and not as a format.
  const std::string message = "房间已满 100%n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may have ended in a room or at the login, so each one starts from the lobby
    // again.
    enterLobby();
    addRoom(roomRecord(51, 0, "", c.listedFlags));
    ClientMachine::dispatch(&CStateGameNew::eventGuiRoomListOnEnterRoom, 51);
    // Set after the room was chosen and right before the reply, so that only the login result can
    // change it.
    CStateLobbyNew::s_inPracticeRoom = true;
    log.clear();
    // The log lines are emptied as well. Otherwise a line written in an earlier case would satisfy
    // the contains checks of a later one.
    lines.lines().clear();
    // A failed reply carries room id 0. The password prompt is still expected for 51, so that id
    // must come from what the lobby remembered when the user chose the room.
    Net::_tNetRoomInfo reply = roomRecord(c.result == 0 ? 51 : 0, c.kind, "", c.closedReply ? kClosed : 0);
    loginResult(c.result, c.reason, message, reply);
    // The tip goes first (the lobby's exit hides it again on a transition).
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(log.calls[0].object + "." + log.calls[0].op, "IGuiMgr.getMsgBoxLogin");
    EXPECT_FALSE(windowCalls("MsgBoxLogin", "hide").empty());
    EXPECT_EQ(machine->isCurrent<CStateRoomHundredNew>(), c.hundred);
    EXPECT_EQ(machine->isCurrent<CStateRoomGreenNew>(), c.green);
    EXPECT_EQ(machine->isCurrent<CStateLoginNew>(), c.login);
    EXPECT_EQ(CStateLobbyNew::s_inPracticeRoom, c.practiceAfter);
    // The number at the end of the log line marks the branch taken: 1 for the multi-user room, 2
    // for the practice room and 3 for the way back to the login.
    EXPECT_EQ(lines.contains(0, "game  ：CStateLobbyNew::eventNetOnLoginRoom() 1"), c.hundred);
    EXPECT_EQ(lines.contains(0, "game  ：CStateLobbyNew::eventNetOnLoginRoom() 2"), c.green);
    if (c.login) {
      EXPECT_TRUE(lines.contains(0, "game  ：CStateLobbyNew::eventNetOnLoginRoom() 3"));
      EXPECT_EQ(log.count("INet", "clearRoomData"), 1u);
      EXPECT_EQ(log.count("INet", "resetData"), 1u);
    }
    // Successful replies and the return to the login end here. What follows applies to failures
    // that keep the user in the lobby.
    if (c.result == 0 || c.login) continue;
    EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>());
    EXPECT_EQ(passwordPrompts(), c.prompt ? std::vector<int>{51} : std::vector<int>{});
    // A closed reply puts the waiting tip up again, with flags 385 where the first login attempt
    // uses 320. The server's message is then not prompted.
    EXPECT_EQ(waitTips(), c.waitTip ? std::vector<std::string>{std::string("FrameRoom|") + kWait + "|系统提示|0|385"}
                                    : std::vector<std::string>{});
    EXPECT_EQ(prompted(message), c.waitTip ? 0u : 1u);
  }
}

TEST_F(LobbyEnterTest, APracticeRoomIsCreatedUnderTheOwnNicknameAndEnteredWithoutTheTip) {
  ClientMachine::dispatch(&CStateGameNew::eventGuiGreenRoomListOnClickedBtnCreateRoom);
  // The whole sequence is compared, so the name must be filled in before the dialog is shown and
  // the mode switch set after it.
  EXPECT_EQ(log.lines({"IGuiCreateGreenRoom"}),
            (std::vector<std::string>{"IGuiCreateGreenRoom.setRoomName(Nick)", "IGuiCreateGreenRoom.show()",
                                      "IGuiCreateGreenRoom.setModeEnabled(false)"}));
  Net::_tNetPlayerInfo vip = self;
  // Level 1 is enough to enable the mode switch, which was disabled for the fixture's own player
  // just before.
  vip.vipLevel = 1;
  setSelf(vip);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiGreenRoomListOnClickedBtnCreateRoom);
  // at(0) throws when no call was recorded, so a missing call fails the test instead of reading
  // past the end.
  EXPECT_EQ(log.of("IGuiCreateGreenRoom", "setModeEnabled").at(0).arg<bool>(0), true);

  // An empty name falls back to the own nickname "Nick", while "Mine" is sent as typed.
  for (const char* name : {"", "Mine"}) {
    log.clear();
    IGuiCreateGreenRoom::_tCreateInfo info;
    info.roomName = name;
    info.password = "pw";
    // Only one switch is set, so the request must show flagA 1 and flagB 0. Mixed-up flags would
    // be noticed.
    info.switchA = true;
    info.mode = 2;
    ClientMachine::dispatch(&CStateGameNew::eventGuiCreateGreenRoomOnCreateRoom, info);
    const std::vector<kit::Call> sent = log.of("INet", "createRoom");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].arg<int>(0), 7);
    const auto& request = sent[0].arg<Net::_tNetCreateRoomInfo>(1);
    EXPECT_EQ(request.name, *name ? name : "Nick");
    EXPECT_EQ(request.password, "pw");
    EXPECT_EQ(request.flagA, 1);
    EXPECT_EQ(request.flagB, 0);
    EXPECT_EQ(request.value, 2);
  }

  // Refused: the message as it came; accepted: the login into the new room, no tip.
  log.clear();
  // Room 61 is not added to the room list, so the login after the creation can take its address,
  // port and password only from the record in the answer.
  Net::_tNetRoomInfo created = roomRecord(61, 2);
  created.password = "pw";
  // A nonzero error stops before the login. The "%s" in the message must survive, as in the login
  // results above.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnFeedbackCreateRoom, created, 3, std::string("名字%s重复"));
  EXPECT_EQ(prompted("名字%s重复"), 1u);
  EXPECT_TRUE(logins().empty());
  chattest::g_now = 777;
  ClientMachine::dispatch(&CStateGameNew::eventNetOnFeedbackCreateRoom, created, 0, std::string());
  EXPECT_EQ(logins(), (std::vector<std::string>{created.serverAddress + ":7061:61:pw"}));
  EXPECT_TRUE(waitTips().empty());
  EXPECT_EQ(gameInfo.mLoginStartTime[2], 777u);
  // The record is of kind 2, so the login result leads on into the practice room.
  loginResult(0, 0, "", created);
  EXPECT_TRUE(machine->isCurrent<CStateRoomGreenNew>());
}

TEST_F(LobbyEnterTest, RoomAndSingerAnswersAreOfferedWithTheRecordsAddress) {
  std::vector<Tx::RoomAnswer> rooms;
  std::vector<const void*> singers;
  transactions.addHandle(new AnswerWatcher(&rooms, &singers));
  const Net::_tNetRoomInfo room = roomRecord(71, 0);
  ClientMachine::dispatch(&CStateGameNew::eventNetOnGetRoomInfo, 0, std::string(), 71, room);
  // The record still has id 71 while 72 was asked for. The expected askedId 72 therefore has to
  // come from the event's own argument and not from the record.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnGetRoomInfo, 1, std::string("房间不存在！%d"), 72, room);
  ASSERT_EQ(rooms.size(), 2u);
  // The record is read through a pointer after the dispatch has returned, so room must still be in
  // scope here.
  EXPECT_EQ(rooms[0].record->roomId, 71);
  EXPECT_TRUE(rooms[0].isFor(71));
  EXPECT_EQ(rooms[1].error, 1);
  EXPECT_EQ(rooms[1].askedId, 72);
  const std::vector<std::string> system = rows("IGuiChat", 2);
  // Two answers came but one chat row is expected: only the failed one is reported to the user,
  // with its "%d" untouched.
  ASSERT_EQ(system.size(), 1u);
  EXPECT_NE(system[0].find("房间不存在！%d"), std::string::npos);

  Net::_tNetSingerMicInfo mic;
  mic.state = 2;
  ClientMachine::dispatch(&CStateGameNew::eventNetOnGetSingerMicState, mic);
  ASSERT_EQ(singers.size(), 1u);
  ASSERT_NE(singers[0], nullptr);
  // The event carries an untyped address, so the cast must name the very type that was dispatched.
  // The null check before it has to stop the test, hence the ASSERT.
  EXPECT_EQ(static_cast<const Net::_tNetSingerMicInfo*>(singers[0])->state, 2);
}

}  // namespace
}  // namespace roomtest
