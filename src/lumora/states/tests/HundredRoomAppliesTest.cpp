// The multi-user room's member and application rows, the application results with the
// accepting manager's welcome mail, and the membership invitations.
#include "RoomFixture.h"
#include "lumora/features/CGuiMgr.h"
#include "lumora/features/GuiAdapters.h"

namespace roomtest {

// A state under the multi-user room that keeps the mails its room hands to the mail handler.
class MailWatch : public StateMachine::Link<MailWatch, CStateRoomHundredNew> {
 public:
  // Stores a copy, so the mail can still be read after the dispatch has returned and the sender's
  // object is gone.
  bool eventGuiEmailOnSendEmail(const Gui::_tEmailSend* mail) override {
    mails.push_back(*mail);
    return true;
  }
  using Link::init;
  // Forwards to the room's own init, so the watcher is entered with the same data as the room
  // itself. The using line above keeps the inherited overloads visible, which this declaration
  // would otherwise hide.
  void init(const Net::_tNetRoomInfo& room, const Net::_tNetPlayerInfo& host) {
    CStateRoomHundredNew::init(room, host);
  }
  // Static because the machine creates the state and the test holds no instance of it. The list
  // therefore outlives each state and has to be cleared before every use.
  static std::vector<Gui::_tEmailSend> mails;
};
std::vector<Gui::_tEmailSend> MailWatch::mails;

TEST_F(RoomStateTest, ApplicationResultsAnnounceAndTheAcceptingManagerMailsTheApplicant) {
  MailWatch::mails.clear();
  room.roomKind = 0;
  // The lambda captures this copy by value, so it doesn't depend on the fixture's room when it
  // runs.
  const Net::_tNetRoomInfo copy = room;
  request([copy](StateMachine::_StateBase& s) { s.setState<MailWatch>(copy, Net::_tNetPlayerInfo()); });
  // The watcher sits below the room state, so being in it also counts as being in the room.
  ASSERT_TRUE(machine->isIn<CStateRoomHundredNew>());
  Net::_tNetPlayerInfo manager;
  manager.idx = 30;
  manager.nick = "Boss";
  // Only manager 30 is known to the player store. The announcement for 31 therefore falls back to
  // the bare number, while 30 appears as Boss(30).
  players.updatePlayer(manager);
  // A nonzero result shows the server's text. With result 0, decision 1 announces a refusal, 0 an
  // acceptance and 2 nothing. The mail and the list requests need result 0, decision 0 and the own
  // player as manager: the acceptance by 30 is announced but not mailed.
  struct Case {
    int result, decision, managerId;
    std::string applicant;
    const char* text;  // null: nothing
    bool mailed;
  } const cases[] = {
      {5, 0, kSelf, "App", "已经是会员", false},
      {0, 1, 30, "App", "管理员Boss(30)拒绝用户App(13)加入本房间！", false},
      {0, 1, 31, "App", "管理员 31 拒绝用户App(13)加入本房间！", false},
      {0, 0, 30, "App", "用户App(13)成功加入本房间！", false},
      {0, 2, kSelf, "App", nullptr, false},
      {0, 0, kSelf, "App", "用户App(13)成功加入本房间！", true},
  };
  for (const Case& c : cases) {
    MailWatch::mails.clear();
    log.clear();
    // Every case passes the same error text, so the exact row count also shows that it is ignored
    // when the result is 0.
    ClientMachine::dispatch(&CStateGameNew::eventNetOnApplyRoomMemberResult, c.result, std::string("已经是会员"),
                            c.decision, c.managerId, 13, c.applicant);
    const std::string what = std::to_string(c.decision) + "/" + std::to_string(c.managerId);
    EXPECT_EQ(rows("IGuiChat", 2).size(), c.text ? 1u : 0u) << what;
    if (c.text) {
      EXPECT_EQ(shown(c.text), 1u) << what;
    }
    // Both lists are requested again only by the client that accepted the applicant, in step with
    // the mail.
    EXPECT_EQ(log.count("INet", "getRoomMemberList"), c.mailed ? 1u : 0u) << what;
    EXPECT_EQ(log.count("INet", "getRoomApplyList"), c.mailed ? 1u : 0u) << what;
    ASSERT_EQ(MailWatch::mails.size(), c.mailed ? 1u : 0u) << what;
    if (!c.mailed) continue;
    const Gui::_tEmailSend& mail = MailWatch::mails[0];
    EXPECT_EQ(mail.receiverId, 13);
    EXPECT_EQ(mail.receiverName, "App");
    EXPECT_EQ(mail.subject, "系统邮件");
    EXPECT_EQ(mail.content, "用户 App:\n  恭喜您加入了[300]房间,你现在已经拥有该房间会员资格！");
  }
  // A long GBK name: the body is cut at 199 bytes on a whole character.
  std::string name = "a";
  // The leading "a" makes the limit fall inside a character. With two-byte characters the head
  // takes 4 + 1 + 1 = 6 bytes, which leaves 193 of 199. That is 96 whole characters and one byte
  // over, so a plain byte cut would split the 97th and the body has to end at 198.
  for (int i = 0; i < 150; ++i) name += "名";
  MailWatch::mails.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnApplyRoomMemberResult, 0, std::string(), 0, kSelf, 13, name);
  ASSERT_EQ(MailWatch::mails.size(), 1u);
  const std::string& body = MailWatch::mails[0].content;
  const std::string head = "用户 a";
  ASSERT_EQ(body.compare(0, head.size(), head), 0);
  EXPECT_LE(body.size(), 199u);
  // What follows the head must be a whole number of characters. The next check then compares it
  // with the name from index 1, because the head already holds the "a".
  EXPECT_EQ((body.size() - head.size()) % std::string("名").size(), 0u);
  EXPECT_EQ(body.substr(head.size()), name.substr(1, body.size() - head.size()));
}

TEST_F(RoomStateTest, MemberAndApplicationRowsAndTheirSearches) {
  // The services record's stores; the fixture deletes them.
  CMemberManageSearch& members = *new CMemberManageSearch{&windows.double_getRoomManager()};
  // Both stores are built over the window double, so one event can be checked twice: in the
  // store's rows and in the calls to the window.
  CMemberCheckSearch& applies = *new CMemberCheckSearch{&windows.double_getRoomManager()};
  services->mMemberManageSearch = &members;
  services->mMemberCheckSearch = &applies;
  room.roomKind = 0;
  enterHundred();
  Net::_tNetRoomMemberItem member;
  member.idx = 12;
  member.nick = "Mia";
  member.roleCode = 1004;
  Net::_tNetMemberApplyInfo apply;
  apply.idx = 13;
  apply.nick = "Ann";
  apply.text = "请让我加入";
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetAddRoomMemberListItem, member);
  member.roleCode = 1003;
  // Sends id 12 a second time with another role. One row holding role 1003 proves that the update
  // changed the existing entry instead of adding one.
  ClientMachine::dispatch(&CStateGameNew::eventNetUpdateRoomMemberListItem, member);
  ClientMachine::dispatch(&CStateGameNew::eventNetAddRoomMemberApplyListItem, apply);
  ASSERT_EQ(members.size(), 1u);
  ASSERT_EQ(applies.size(), 1u);
  Gui::_tGuiRoomMemberMgr memberRow;
  // getRow returns 0 when it finds the id and fills the row passed in.
  ASSERT_EQ(members.getRow(12, memberRow), 0);
  EXPECT_EQ(memberRow.name, "Mia");
  EXPECT_EQ(memberRow.role, 1003);
  Gui::_tGuiRoomMemberApply applyRow;
  ASSERT_EQ(applies.getRow(13, applyRow), 0);
  EXPECT_EQ(applyRow.applyText, "请让我加入");
  EXPECT_GE(log.count("IGuiRoomManager", "addApply"), 1u);

  log.clear();
  // The searched name is the one stored for member 12 above, and it must lead to exactly one
  // setMemberReady call, with true.
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnAction14, std::string("Mia"));
  EXPECT_EQ(boolArgs("IGuiRoomManager", "setMemberReady"), (std::vector<bool>{true}));
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerAction19);
  EXPECT_EQ(log.count("INet", "getRoomApplyList"), 1u);

  log.clear();
  // The deletions carry only an id. Each must drop the row from its store and remove the same id
  // from the window, or the two would drift apart.
  ClientMachine::dispatch(&CStateGameNew::eventNetDeleteRoomMemberListItem, 12);
  ClientMachine::dispatch(&CStateGameNew::eventNetDeleteRoomMemberApplyListItem, 13);
  EXPECT_EQ(members.size(), 0u);
  EXPECT_EQ(applies.size(), 0u);
  EXPECT_EQ(intArgs("IGuiRoomManager", "removeMember"), (std::vector<int>{12}));
  EXPECT_EQ(intArgs("IGuiRoomManager", "removeApply"), (std::vector<int>{13}));
}

TEST_F(RoomStateTest, MembershipInvitationsReportTheirResultAndTheAnswerGoesOut) {
  room.roomKind = 0;
  enterHundred();
  // Ids 21 and 22 keep the two messages apart, so both can be checked after both dispatches. The
  // failure quotes the server's reason, the success has none.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnFeedbackInviteRoomMember, 3, std::string("对方拒绝"), 21,
                          std::string("Zed"));
  ClientMachine::dispatch(&CStateGameNew::eventNetOnFeedbackInviteRoomMember, 0, std::string(), 22, std::string("Yan"));
  EXPECT_EQ(shown("向Zed(21)发送会员邀请失败，原因是：[ 对方拒绝 ]。"), 1u);
  EXPECT_EQ(shown("向Yan(22)发送会员邀请成功。"), 1u);
  log.clear();
  // The id and the answer must reach the server unchanged and in this order.
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxReInviteToJoinRoomOnClickBtnOK, 9, 1);
  EXPECT_EQ(log.of("INet", "replyInviteJoinRoom").at(0).text(), "replyInviteJoinRoom(9, 1)");
}

// ---- The income share, the password and the upload -------------------------------------------

TEST_F(RoomStateTest, TheIncomeShareLogBecomesIndexedRowsAndAClaimClearsThem) {
  room.roomKind = 0;
  enterHundred();
  std::vector<Net::_tNetRoomIncomeItem> entries(3);
  // Gives the values 10, 20 and 30. The entries are given no index here, so the row index has to
  // come from the position: the second entry becomes index 1 with value 20.
  for (int i = 0; i < 3; ++i) {
    entries[i].value = 10 * (i + 1);
    entries[i].text = "第" + std::to_string(i + 1) + "天";
  }
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnReceiveRoomShareLog, 0, std::string(), entries, 77);
  const std::vector<kit::Call> added = log.of("IGuiRoomManager", "addShareLog");
  ASSERT_EQ(added.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const auto& row = added[i].arg<Gui::_tGuiRoomShareLog>(0);
    EXPECT_EQ(row.index, i);
    EXPECT_EQ(row.value, 10 * (i + 1));
    EXPECT_EQ(row.text, entries[i].text);
  }
  // The entries add up to 60, so 77 can only come from the event's own total.
  EXPECT_EQ(intArgs("IGuiRoomManager", "setShareIncome"), (std::vector<int>{77}));
  EXPECT_LT(firstCall("IGuiRoomManager", "addShareLog"), firstCall("IGuiRoomManager", "setShareIncome"));
  log.clear();
  // Passes the same entries and total with a failing result. No call to the manager window may
  // follow, so the data is ignored and the rows already shown stay.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnReceiveRoomShareLog, 2, std::string("忙"), entries, 77);
  EXPECT_EQ(shown("领取房间分成日志失败，原因是：[ 忙 ]。"), 1u);
  EXPECT_EQ(log.count("IGuiRoomManager"), 0u);

  log.clear();
  // A successful claim sets the shown share to 0, removes the log rows and then asks the server
  // for the income again, in that order.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnFeedbackGetRoomShare, 0, std::string());
  EXPECT_EQ(shown("领取房间分成成功。"), 1u);
  EXPECT_EQ(log.lines({"IGuiRoomManager", "INet"}),
            (Lines{"IGuiRoomManager.setShareIncome(0)", "IGuiRoomManager.clearShareLogs()", "INet.showRoomIncome()"}));
  log.clear();
  // A failed claim touches neither the amount nor the rows. It only enables the share button, so
  // the claim can be tried again.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnFeedbackGetRoomShare, 4, std::string("已领取"));
  EXPECT_EQ(shown("领取房间分成失败，原因是：[ 已领取 ]。"), 1u);
  EXPECT_EQ(log.lines({"IGuiRoomManager", "INet"}), (Lines{"IGuiRoomManager.setShareButtonEnabled(true)"}));
}

TEST_F(RoomStateTest, TheMemberPageAsksForTheSettingsOnlyForTheRoomsPeopleAndTheUploadResultIsShown) {
  room.roomKind = 0;
  // The settings are requested when the own player's member room is this one, whatever the listed
  // role, and for role 1006 even with no room. Role 1004 asks with kRoom but not with room 9.
  struct Case {
    int role, roleRoom;
    bool asks;
  } const cases[] = {{1000, kRoom, true}, {1004, kRoom, true}, {1006, 0, true}, {1005, 0, false}, {1004, 9, false}};
  for (const Case& c : cases) {
    Net::_tNetPlayerInfo own = self;
    own.roleCode = static_cast<uint32_t>(c.role);
    own.memberRoomId = static_cast<uint32_t>(c.roleRoom);
    // The changed own record is stored before the room is entered again, so each case starts with
    // its own role and member room.
    gameInfo.setSelfInfo(own);
    enterHundred();
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnShowMemberMgr);
    EXPECT_EQ(log.count("INet", "getRoomPanelInfo"), c.asks ? 1u : 0u) << c.role << "/" << c.roleRoom;
    // Exactly one of the two happens: either the server is asked, or the password field is set at
    // once without a request.
    EXPECT_EQ(log.count("IGuiRoomManager", "setRoomPassword"), c.asks ? 0u : 1u) << c.role << "/" << c.roleRoom;
  }
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnFeedbackGetRoomPassword, std::string("1234"));
  EXPECT_EQ(log.lines({"IGuiRoomManager"}), (Lines{"IGuiRoomManager.setRoomPassword(1234)"}));
  log.clear();
  // The percent sign must come out unchanged. Used as a printf format, the text could be garbled.
  // It has to appear both as a shown line and in the message box.
  ClientMachine::dispatch(&CStateGameNew::eventUploadFinished, 0, std::string("上传成功 100%"));
  EXPECT_EQ(shown("上传成功 100%"), 1u);
  EXPECT_EQ(log.lines({"IGuiMsgBox"}), (Lines{"IGuiMsgBox.showWithTitle(0, 系统提示, 上传成功 100%, 0)"}));
}

// ---- Invitations -------------------------------------------------------------------------------

TEST_F(RoomStateTest, HostMicrophoneInvitationsKeepTheInviterAndTheAnswerWaitsForAFreeMicrophone) {
  // Real adapters over the window doubles: the tip calls are recorded by the doubles, while the
  // inviter's id is kept in the adapter and read back through pendingId.
  CGuiMgr adapters(&scene, &windows);
  services->mGuiMgr = &adapters;
  room.roomKind = 0;
  enterHundred();
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnRespondInviteToVJMic, 0, std::string(), 41, std::string("Ivy"));
  std::vector<kit::Call> tips = log.of("IGuiMsgTips", "addTipStatus");
  ASSERT_EQ(tips.size(), 1u);
  // Both invitation boxes receive tips through the same interface, so the object name is what
  // tells which one was used.
  EXPECT_EQ(tips[0].object, "MsgBoxReInviteToVJMic");
  const auto& tip = tips[0].arg<Gui::_tGuiMsgTipsStatus>(0);
  EXPECT_EQ(tip.text, "用户Ivy(41) 邀请\n您上主持麦选择“是”接受邀请，\n“否”拒绝邀请，“取消”不予理睬");
  EXPECT_EQ(tip.flags, 292);
  EXPECT_EQ(tip.anchor, "FrameRoom");
  // The box has to keep the inviter's id, since the answer to the invitation names him.
  EXPECT_EQ(adapters.getMsgBoxReInviteToVJMic()->pendingId(), 41);
  log.clear();
  // A failed invitation shows only the server's text and must not open a tip.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnRespondInviteToVJMic, 3, std::string("邀请已过期"), 41,
                          std::string("Ivy"));
  EXPECT_EQ(shown("邀请已过期"), 1u);
  EXPECT_EQ(log.count("IGuiMsgTips"), 0u);

  // A 300-byte name: the tip is cut on a whole character.
  std::string name;
  // No extra letter is needed here. The head takes 4 bytes and leaves 195, which is 97 two-byte
  // characters and one byte over, so the cut has to end at 198 instead of 199.
  for (int i = 0; i < 150; ++i) name += "名";
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnRespondInviteToVJMic, 0, std::string(), 42, name);
  tips = log.of("IGuiMsgTips", "addTipStatus");
  ASSERT_EQ(tips.size(), 1u);
  const std::string cut = tips[0].arg<Gui::_tGuiMsgTipsStatus>(0).text;
  const std::string head = "用户";
  EXPECT_LE(cut.size(), 199u);
  EXPECT_EQ((cut.size() - head.size()) % 2, 0u);
  // The name alone fills the space, so the id and the rest of the sentence are gone from the tip.
  EXPECT_EQ(cut, head + name.substr(0, cut.size() - head.size()));

  // The answers: taken microphone, queued and accepting, queued and refusing, free.
  struct Case {
    // Answer 0 accepts and 1 refuses. A holder, here id 5, stops the answer before anything is
    // sent. Otherwise the answer goes out, and the queue place is given up only when a queued
    // player accepts: {0, true, 0} cancels, {0, true, 1} does not.
    int host;
    bool queued;
    int answer;
    bool sent, cancels;
  } const cases[] = {
      {5, false, 0, false, false}, {0, true, 0, true, true}, {0, true, 1, true, false}, {0, false, 0, true, false}};
  for (const Case& c : cases) {
    Net::_tNetPlayerInfo holder;
    holder.idx = c.host;
    gameInfo.setVjInfo(holder);
    gameInfo.setSelfInMicQueue(c.queued);
    log.clear();
    // The id in the request is the 41 passed here, although the latest invitation came from 42.
    ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxReInviteToVJMicOnClickBtnOK, 41, c.answer);
    EXPECT_EQ(shown("主持人麦上已经有人，无法上麦"), c.host ? 1u : 0u);
    EXPECT_EQ(log.count("INet", "cancelWaitMic"), c.cancels ? 1u : 0u) << c.queued << c.answer;
    // This has to stop the test on a mismatch, because the first recorded call is read by index
    // below.
    ASSERT_EQ(log.count("INet", "requestVjMic"), c.sent ? 1u : 0u) << c.host;
    if (!c.sent) continue;
    EXPECT_EQ(log.of("INet", "requestVjMic")[0].text(), "requestVjMic(41, " + std::to_string(c.answer) + ")");
    if (c.cancels) {
      // The place in the queue must be given up before the microphone is requested.
      EXPECT_LT(firstCall("INet", "cancelWaitMic"), firstCall("INet", "requestVjMic"));
    }
  }
}

TEST_F(RoomStateTest, AMembershipInvitationShowsItsTipAndKeepsTheInviter) {
  CGuiMgr adapters(&scene, &windows);
  services->mGuiMgr = &adapters;
  room.roomKind = 0;
  enterHundred();
  log.clear();
  // This event has no result code, so there is no failure branch: the tip always opens, on the
  // membership box and with other flags than the microphone invitation.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnInviteRoomMember, 51, std::string("Kim"));
  const std::vector<kit::Call> tips = log.of("IGuiMsgTips", "addTipStatus");
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].object, "MsgBoxReInviteToJoinRoom");
  EXPECT_EQ(tips[0].arg<Gui::_tGuiMsgTipsStatus>(0).text, "用户Kim(51)\n 邀请您加入本房间会员");
  EXPECT_EQ(tips[0].arg<Gui::_tGuiMsgTipsStatus>(0).flags, 260);
  // The inviter's id is read from the membership box's own adapter, separate from the one for
  // microphone invitations.
  EXPECT_EQ(adapters.getMsgBoxReInviteToJoinRoom()->pendingId(), 51);
}

}  // namespace roomtest
