// Room membership of the running plug-in in a room: the member, application and
// black lists, the audit, the own application, the role requests and the room
// black list, against the loopback lobby and room peers. Each case runs in a
// process of its own.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "LobbyCommands.h"
#include "LobbyPeer.h"
#include "RecordingListener.h"
#include "RoomPeer.h"
#include "RoomSessionTest.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/ops/Response.h"
#include "roomlink/room/Club.h"
#include "roomlink/room/RoomInfo.h"

using rlkit::Bytes;
using rlkit::LobbyRequest;
using rlkit::waitUntil;
using Args = std::vector<std::string>;

namespace {

using namespace lobbycmd;

// This is the one command constant here that is used on the lobby link, through lobbyPeer; the
// others below are sent or expected through roomPeer.
constexpr uint16_t kClubNotice = 54;
constexpr uint16_t kAddDelBlack = 1031;
constexpr uint16_t kRoomAddClub = 1057;
constexpr uint16_t kRoomDelClub = 1060;
constexpr uint16_t kPesideNotify = 1064;
constexpr uint16_t kMemberNotify = 1094;
constexpr uint16_t kRoomExitClub = 1117;
constexpr uint16_t kManagerChange = 1116;
constexpr uint16_t kApplyMember = 1055;
constexpr uint16_t kAudit = 1056;
constexpr uint16_t kSetPeside = 1063;
constexpr uint16_t kApplyList = 1085;
constexpr uint16_t kBlackListReply = 1086;
constexpr uint16_t kMemberList = 1087;
constexpr uint16_t kExitMember = 1091;
// The idx the session is logged in with. The reports expect it as "900" wherever the plug-in
// itself acted, and a request aimed at it can take another path than one aimed at kOther, as the
// resignation with code 1005 shows.
constexpr uint32_t kOwn = 900;
constexpr uint32_t kOther = 901;

// "设置权限" (GBK)
const char kPermissionThing[] = "\xc9\xe8\xd6\xc3\xc8\xa8\xcf\xde";

// A case typically calls a method of net, takes the resulting request from roomPeer, answers it
// with the request's own sequence and then waits for the listener call. Notices, which answer no
// request, are sent with sequence 0. The waits matter because calls reach the listener some time
// after the triggering line returns.
class MembershipFlowTest : public RoomSessionTest<rlkit::RecordingListener> {
 protected:
  // Enters with both users present and answers their record requests, so that nick() finds names
  // for 900 and 901. The listener is cleared last, which lets the cases count calls from 1 without
  // those made while entering.
  void inRoomWithOther() {
    rlkit::RoomState state;
    state.users = {int32_t(kOwn), int32_t(kOther)};
    inRoom(state);
    answerUserInfos();
    listener.clear();
  }
  // Reads the name from the stored record instead of fixing it in the test, so expected arguments
  // follow whatever the lobby peer answered. strnlen stops at the end of textB if the name fills
  // it without a terminating zero.
  std::string nick(uint32_t idx) {
    ac::PlayerRecord r;
    ac::CMngData::instance().getPlayerRecord(idx, r);
    return std::string(r.user.textB, strnlen(r.user.textB, sizeof r.user.textB));
  }
  static std::string clubText(int32_t code) { return text(code, ""); }
  // Answers a list request of `command` with idxs first .. first + n - 1.
  void answerIdxList(uint16_t command, uint32_t first, uint32_t n) {
    // The ASSERT macros return only from this helper, not from the calling test. After a failure
    // here the case goes on and fails again at its next wait.
    LobbyRequest request;
    ASSERT_TRUE(roomPeer.expect(command, request));
    Bytes fields;
    // The count is 16 bits wide in this layout, so n must stay below 65536. The application list
    // uses a 32-bit count and therefore builds its own reply.
    peer::PutU16(fields, uint16_t(n));
    for (uint32_t i = 0; i < n; ++i) peer::PutU32(fields, first + i);
    ASSERT_TRUE(roomPeer.send(command, request.sequence, fields));
  }
  // The GetUserInfo requests until the lobby is quiet, answered; their idx lists.
  std::vector<std::vector<uint32_t>> answerAsked(bool answer = true) {
    std::vector<std::vector<uint32_t>> out;
    LobbyRequest request;
    // The loop ends once no lobby request has come for 700 ms. Requests of other commands are
    // taken and dropped on the way, so a case that needs one of them must expect it before calling
    // this.
    while (lobbyPeer.next(request, 700)) {
      if (request.command != kUserInfo) continue;
      out.push_back(rlkit::RequestedIdxs(request));
      if (answer) {
        // A request may name many idxs, and each gets a reply of its own. With answer set to false
        // the requests are still collected but their records stay outstanding.
        for (uint32_t idx : out.back()) EXPECT_TRUE(lobbyPeer.answerUserInfo(int32_t(idx)));
      }
    }
    return out;
  }
  void replyResult(uint16_t command, const LobbyRequest& request, std::initializer_list<uint32_t> values) {
    Bytes fields;
    // Writes the values as consecutive 32-bit fields without a count, which fits the short result
    // replies: {0, kOther} becomes eight bytes, the result and then the idx.
    for (uint32_t v : values) peer::PutU32(fields, v);
    ASSERT_TRUE(roomPeer.send(command, request.sequence, fields));
  }
};

TEST_F(MembershipFlowTest, AMemberListOf1200IsFetchedInSlicesOf500) {
  inRoomWithOther();
  net->getRoomMemberList();
  // The idxs run from 3000 to 4199, which gives two full slices and a rest: 3000 to 3499, 3500 to
  // 3999 and 4000 to 4199.
  answerIdxList(kMemberList, 3000, 1200);
  ASSERT_TRUE(listener.waitCall("onGetRoomMemberList"));
  EXPECT_EQ(argsOf("onGetRoomMemberList"), (Args{"0", clubText(111)}));
  const std::vector<std::vector<uint32_t>> asked = answerAsked();
  // This has to be fatal, because asked[0] to asked[2] are indexed below.
  ASSERT_EQ(asked.size(), 3u);
  // A set is compared so that the order in which the slices are requested does not matter; the
  // size sum of 500 + 500 + 200 then shows that nothing was cut off.
  std::set<uint32_t> firsts;
  for (const auto& list : asked) firsts.insert(list.front());
  EXPECT_EQ(firsts, (std::set<uint32_t>{3000, 3500, 4000}));
  EXPECT_EQ(asked[0].size() + asked[1].size() + asked[2].size(), 1200u);
  // One item is reported per member once the records have arrived, so the wait gets a longer limit
  // than the default.
  ASSERT_TRUE(listener.waitCall("addRoomMemberListItem", 1200, 20000));
  EXPECT_EQ(ac::CClub::instance().memberCount(), 1200u);
}

TEST_F(MembershipFlowTest, AnApplicationListOf600IsHeldWholeAndReportsTheFirst500) {
  inRoomWithOther();
  net->getRoomApplyList();
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kApplyList, request));
  Bytes fields;
  // Here the count is 32 bits wide, and each entry is an idx, two 32-bit values and a text, unlike
  // the plain idx lists.
  peer::PutU32(fields, 600);
  for (uint32_t i = 0; i < 600; ++i) {
    peer::PutU32(fields, 5000 + i);
    peer::PutU32(fields, 1);
    peer::PutU32(fields, 0);
    peer::PutText(fields, "let me in");
  }
  ASSERT_TRUE(roomPeer.send(kApplyList, request.sequence, fields));
  ASSERT_TRUE(listener.waitCall("onGetRoomMemberApplyList"));
  EXPECT_EQ(argsOf("onGetRoomMemberApplyList"), (Args{"0", clubText(114)}));
  const std::vector<std::vector<uint32_t>> asked = answerAsked();
  // A single request of 500 means the remaining 100 applicants are not looked up, although the
  // last check finds all 600 held by CClub.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].size(), 500u);
  ASSERT_TRUE(listener.waitCall("addRoomMemberApplyListItem", 500, 20000));
  // The wait above is satisfied by the 500th item; the pause gives a 501st the time to show up
  // before the exact count is checked.
  settle(1);
  EXPECT_EQ(listener.count("addRoomMemberApplyListItem"), 500);
  for (uint32_t i = 0; i < 600; ++i) EXPECT_TRUE(ac::CClub::instance().hasApplication(int32_t(5000 + i))) << i;
}

TEST_F(MembershipFlowTest, AMemberListWithTheRoomLinkDownIsRefused) {
  inRoomWithOther();
  roomPeer.close();
  // The closed link has to be noticed by the plug-in first. Without this wait the request below
  // could still be made while the room counts as connected.
  ASSERT_TRUE(listener.waitCall("onLogoutRoom"));
  net->getRoomMemberList();
  ASSERT_TRUE(listener.waitCall("onGetRoomMemberList"));
  EXPECT_EQ(argsOf("onGetRoomMemberList"), (Args{"1", clubText(109)}));
}

TEST_F(MembershipFlowTest, AnAuditIsSentForAnyApplicantAndItsAnswerNamesBoth) {
  inRoomWithOther();
  // No application list was fetched before, so 901 is unknown as an applicant. The audit request
  // must go out all the same, and no list item may be deleted for it.
  net->acceptApply(int(kOther), int(kOther));
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kAudit, request));
  EXPECT_EQ(rlkit::FieldU32(request, 0), kOther);
  settle(1);
  EXPECT_EQ(listener.count("deleteRoomMemberApplyListItem"), 0) << "the applicant was not listed";
  // A refusal the wire cannot carry reaches the receiver directly.
  ac::CResponse().RecvAuditAddApply(-1, 3035, int(kOther), int(kOther));
  ASSERT_TRUE(listener.waitCall("onApplyRoomMemberResult"));
  EXPECT_EQ(argsOf("onApplyRoomMemberResult"),
            (Args{"1", clubText(3035), "0", "900", nick(kOwn), "901", nick(kOther)}));
  // A refused applicant's answered audit.
  net->refuseApply(int(kOther), int(kOther));
  ASSERT_TRUE(roomPeer.expect(kAudit, request));
  // The request variable was overwritten by the second expect, so this answer carries the sequence
  // of the refusal and not that of the earlier acceptance.
  replyResult(kAudit, request, {0, kOther});
  ASSERT_TRUE(listener.waitCall("onApplyRoomMemberResult", 2));
  // This is the second report in the case, counted from 1; the first came from the direct receiver
  // call.
  EXPECT_EQ(argsOf("onApplyRoomMemberResult", 2),
            (Args{"0", clubText(120), "1", "900", nick(kOwn), "901", nick(kOther)}));
}

TEST_F(MembershipFlowTest, TheOwnApplicationIsAnsweredByItsCode) {
  inRoomWithOther();
  // Zero is not the success value of this reply: 5 is the only code in the table whose report
  // starts with "0". The codes 0, 1 and 2 start with "1" and differ only in their text.
  const struct {
    uint32_t ret;
    Args expected;
  } cases[] = {
      {5, {"0", clubText(137)}}, {0, {"1", clubText(136)}}, {1, {"1", clubText(3040)}}, {2, {"1", clubText(3035)}}};
  int n = 0;
  for (const auto& c : cases) {
    net->applyRoomMember(77, 0);
    LobbyRequest request;
    ASSERT_TRUE(roomPeer.expect(kApplyMember, request));
    replyResult(kApplyMember, request, {c.ret});
    // The counter rises with each case, so the wait cannot be satisfied by the report of an
    // earlier code, and argsOf reads exactly the new one.
    ASSERT_TRUE(listener.waitCall("onApplyRoomMember", ++n));
    EXPECT_EQ(argsOf("onApplyRoomMember", n), c.expected) << "ret " << c.ret;
  }
}

TEST_F(MembershipFlowTest, ABlackListRecordAfterTheRemovalReportsNothing) {
  inRoomWithOther();
  net->getRoomBlackList();
  answerIdxList(kBlackListReply, 905, 2);
  ASSERT_TRUE(listener.waitCall("onGetRoomBlackList"));
  EXPECT_EQ(argsOf("onGetRoomBlackList"), (Args{"0", clubText(128)}));
  LobbyRequest asked;
  // The request for both records is taken but left open on purpose. The removal below then
  // overtakes the record of 905, which is the order this case is about.
  ASSERT_TRUE(lobbyPeer.expect(kUserInfo, asked));
  EXPECT_EQ(rlkit::RequestedIdxs(asked), (std::vector<uint32_t>{905, 906}));
  net->delRoomBlack(905);
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kAddDelBlack, request));
  Bytes fields;
  peer::PutU32(fields, 0);
  peer::PutU32(fields, 905);
  // The last byte tells the direction of the answered change: 0 is a removal here, while the add
  // further down in the room black list case sends 1.
  peer::PutU8(fields, 0);
  ASSERT_TRUE(roomPeer.send(kAddDelBlack, request.sequence, fields));
  ASSERT_TRUE(listener.waitCall("onDeleteRoomBlackListItem"));
  // The name is empty because the record of 905 has not arrived yet.
  EXPECT_EQ(argsOf("onDeleteRoomBlackListItem"), (Args{"0", clubText(134), "905", ""}));
  EXPECT_EQ(argsOf("deleteRoomBlackListItem"), (Args{"905"}));
  // The late record of 905 must add nothing, since the idx is off the list by now. 906 is answered
  // after it, so its item shows that records are still processed.
  ASSERT_TRUE(lobbyPeer.answerUserInfo(905));
  ASSERT_TRUE(lobbyPeer.answerUserInfo(906));
  ASSERT_TRUE(listener.waitCall("addRoomBlackListItem"));
  settle(1);
  EXPECT_EQ(listener.count("addRoomBlackListItem"), 1);
  EXPECT_EQ(argsOf("addRoomBlackListItem"), (Args{"roomblack:906"}));
}

TEST_F(MembershipFlowTest, OnlyAListedMemberIsRemoved) {
  inRoomWithOther();
  net->getRoomMemberList();
  answerIdxList(kMemberList, 3000, 1);
  answerAsked();
  ASSERT_TRUE(listener.waitCall("addRoomMemberListItem"));
  // 3001 was never listed, so this must stay without a report. Only then is 3000 removed, which
  // keeps the argument check below unambiguous.
  ac::CClub::instance().removeMember(3001);
  settle(1);
  EXPECT_EQ(listener.count("deleteRoomMemberListItem"), 0);
  ac::CClub::instance().removeMember(3000);
  ASSERT_TRUE(listener.waitCall("deleteRoomMemberListItem"));
  EXPECT_EQ(argsOf("deleteRoomMemberListItem"), (Args{"3000"}));
  EXPECT_EQ(ac::CClub::instance().memberCount(), 0u);
}

TEST_F(MembershipFlowTest, RoleCodesWithoutARequestAndTheOwnResignation) {
  inRoomWithOther();
  // Code 1000 is answered at once with a failure report, without asking the room.
  net->setRoomPermission(0, int(kOther), 1000);
  ASSERT_TRUE(listener.waitCall("onSetRoomPlayerPermissions1"));
  EXPECT_EQ(argsOf("onSetRoomPlayerPermissions1"), (Args{"1", text(122, kPermissionThing), "901"}));
  net->setRoomPermission(0, int(kOther), 1007);
  settle(1);
  EXPECT_EQ(listener.count("onSetRoomPlayerPermissions1"), 1) << "1007 does nothing";
  LobbyRequest request;
  // This has to stand before the resignation below, because next() would take that request and the
  // check would fail.
  EXPECT_FALSE(roomPeer.next(request, 300)) << "no role request for 1000 or 1007";
  // With the own idx, code 1005 leads to an exit request and not to a role request.
  net->setRoomPermission(0, int(kOwn), 1005);
  ASSERT_TRUE(roomPeer.expect(kExitMember, request));
}

TEST_F(MembershipFlowTest, ARoleRefusalWithItsFlagClearIsReportedAsARefusal) {
  inRoomWithOther();
  const struct {
    uint32_t ret;
    Args expected;
  } cases[] = {{0xffffffffu, {"1", text(3038, kPermissionThing), "901"}}, {0, {"0", "", "901"}}};
  int n = 0;
  for (const auto& c : cases) {
    net->setRoomPermission(0, int(kOther), 1002);
    LobbyRequest request;
    ASSERT_TRUE(roomPeer.expect(kSetPeside, request));
    EXPECT_EQ(rlkit::FieldU32(request, 0), kOther);
    replyResult(kSetPeside, request, {c.ret, kOther});
    ASSERT_TRUE(listener.waitCall("onSetRoomPlayerPermissions1", ++n));
    EXPECT_EQ(argsOf("onSetRoomPlayerPermissions1", n), c.expected) << "ret " << int32_t(c.ret);
  }
}

TEST_F(MembershipFlowTest, TheRoomBlackListRefusesAListedIdxAndEndsOnARefusedRemoval) {
  inRoomWithOther();
  net->getRoomBlackList();
  answerIdxList(kBlackListReply, 906, 1);
  ASSERT_TRUE(listener.waitCall("onGetRoomBlackList"));
  answerAsked();
  // 906 is on the fetched list, so the refusal is made locally: the report carries idx "0" and an
  // empty name, and nothing reaches the room peer.
  net->addRoomBlack(906);
  ASSERT_TRUE(listener.waitCall("onAddRoomBlackListItem"));
  EXPECT_EQ(argsOf("onAddRoomBlackListItem"), (Args{"1", clubText(131), "0", ""}));
  LobbyRequest request;
  EXPECT_FALSE(roomPeer.next(request, 300)) << "no request for a listed idx";
  // A removal the server refuses with 3034 reports nothing and ends.
  net->delRoomBlack(906);
  ASSERT_TRUE(roomPeer.expect(kAddDelBlack, request));
  // The removal is parked under 76 until its answer comes. Waiting for it keeps the answer from
  // arriving before there is anything to match it with.
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(76) == 1; }));
  Bytes fields;
  // The result travels as an unsigned field, so -2 is sent as 0xfffffffe.
  peer::PutU32(fields, uint32_t(-2));
  peer::PutU32(fields, 906);
  peer::PutU8(fields, 0);
  ASSERT_TRUE(roomPeer.send(kAddDelBlack, request.sequence, fields));
  // The parked entry disappearing proves that the answer was handled. Without it, the zero count
  // below could merely mean that the answer was still on its way.
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(76) == 0; }));
  settle(1);
  EXPECT_EQ(listener.count("onDeleteRoomBlackListItem"), 0);
  EXPECT_TRUE(ac::CClub::instance().isInBlackList(906));
  // An added idx is listed and reported with its name.
  net->addRoomBlack(int(kOther));
  ASSERT_TRUE(roomPeer.expect(kAddDelBlack, request));
  Bytes added;
  peer::PutU32(added, 0);
  peer::PutU32(added, kOther);
  peer::PutU8(added, 1);
  ASSERT_TRUE(roomPeer.send(kAddDelBlack, request.sequence, added));
  ASSERT_TRUE(listener.waitCall("onAddRoomBlackListItem", 2));
  // The name is available because 901 got a record on entering the room; the count is 2 because
  // the local refusal was the first report.
  EXPECT_EQ(argsOf("onAddRoomBlackListItem", 2), (Args{"0", clubText(132), "901", nick(kOther)}));
  EXPECT_TRUE(ac::CClub::instance().isInBlackList(int32_t(kOther)));
}

TEST_F(MembershipFlowTest, ARoleNoticeChangesTheRoleAndMovesTheCounters) {
  inRoomWithOther();
  // The counter is compared with its value before the notices, so the check does not depend on
  // what the room state starts with.
  const int32_t before = ac::CRoomInfo::instance().roleCount(4);
  // The fields are the acting idx, the affected idx and one byte. Both notices share this layout,
  // so the command alone decides the reported code, 1004 or 1002.
  auto notice = [&](uint16_t command) {
    Bytes fields;
    peer::PutU32(fields, kOwn);
    peer::PutU32(fields, kOther);
    peer::PutU8(fields, 0);
    return roomPeer.send(command, 0, fields);
  };
  // A member first (1094), then a room manager (1064).
  ASSERT_TRUE(notice(kMemberNotify));
  ASSERT_TRUE(listener.waitCall("onSetRoomPlayerPermissions"));
  EXPECT_EQ(argsOf("onSetRoomPlayerPermissions"), (Args{"0", "", clubText(124), "900", "901", "1004"}));
  ASSERT_TRUE(notice(kPesideNotify));
  ASSERT_TRUE(listener.waitCall("onSetRoomPlayerPermissions", 2));
  EXPECT_EQ(argsOf("onSetRoomPlayerPermissions", 2), (Args{"0", "", clubText(124), "900", "901", "1002"}));
  settle(1);
  // Only the second notice gives role 4, so the counter moves by exactly one.
  EXPECT_EQ(ac::CRoomInfo::instance().roleCount(4), before + 1);
  ac::PlayerRecord record;
  ac::CMngData::instance().getPlayerRecord(kOther, record);
  // The record keeps the role in textJ and the room of the role in textI, both as decimal text.
  EXPECT_STREQ(record.user.textJ, "4");
  EXPECT_STREQ(record.user.textI, "501");
  // The member who became a manager of the room he is in joins the manager list.
  ASSERT_TRUE(listener.waitCall("addRoomManageListItem"));
  EXPECT_EQ(argsOf("addRoomManageListItem"), (Args{"user:901"}));
  EXPECT_EQ(listener.count("updateRoomManageListItem"), 0);
}

TEST_F(MembershipFlowTest, AJoinNoticeThroughTheLobbyForTheOwnRoomIsDropped) {
  inRoomWithOther();
  Bytes fields;
  // 501 is the room the session is in, which is what makes the lobby's copy of the notice
  // superfluous.
  peer::PutU32(fields, 501);
  peer::PutText(fields, "the room");
  peer::PutU32(fields, kOther);
  peer::PutU32(fields, kOwn);
  peer::PutU8(fields, 0);
  ASSERT_TRUE(lobbyPeer.send(kClubNotice, 0, fields));
  // A dropped notice causes no listener call, so the log line is the sign that it was handled
  // before the zero count is checked.
  ASSERT_TRUE(waitUntil([&] { return logContains("forsake!!!"); }));
  settle(1);
  EXPECT_EQ(listener.count("onSetRoomPlayerPermissions"), 0);
  // The room's own notice of the join is reported, and the member listed.
  Bytes room;
  // The joining idx comes first and the acting one second, and the report keeps that order: "901",
  // then "900".
  peer::PutU32(room, kOther);
  peer::PutU32(room, kOwn);
  ASSERT_TRUE(roomPeer.send(kRoomAddClub, 0, room));
  ASSERT_TRUE(listener.waitCall("onSetRoomPlayerPermissions"));
  EXPECT_EQ(argsOf("onSetRoomPlayerPermissions"), (Args{"0", "", clubText(141), "901", "900", "1004"}));
  // The count is polled, since the member may be listed only after the report is made.
  ASSERT_TRUE(waitUntil([] { return ac::CClub::instance().memberCount() == 1; }));
}

TEST_F(MembershipFlowTest, AnExitNoticeIsReportedByItsKickByte) {
  inRoomWithOther();
  Bytes kicked, left;
  // The kick notice carries two idxs, first who acted and then who goes.
  peer::PutU32(kicked, kOwn);
  peer::PutU32(kicked, kOther);
  ASSERT_TRUE(roomPeer.send(kRoomDelClub, 0, kicked));
  ASSERT_TRUE(listener.waitCall("onSetRoomPlayerPermissions"));
  EXPECT_EQ(argsOf("onSetRoomPlayerPermissions"), (Args{"0", "", clubText(143), "900", "901", "1005"}));
  // Leaving has its own command with a single idx, which the report shows in both places. Both
  // ways end in code 1005 and differ in the text, 143 against 144.
  peer::PutU32(left, kOther);
  ASSERT_TRUE(roomPeer.send(kRoomExitClub, 0, left));
  ASSERT_TRUE(listener.waitCall("onSetRoomPlayerPermissions", 2));
  EXPECT_EQ(argsOf("onSetRoomPlayerPermissions", 2), (Args{"0", "", clubText(144), "901", "901", "1005"}));
}

TEST_F(MembershipFlowTest, TheMemberStatisticsCountTheOfficeHoldersAndTheMembers) {
  rlkit::RoomState state;
  state.users = {int32_t(kOwn), int32_t(kOther)};
  // Role 8 is held twice, 5 three times, and 4 and 6 once each. Together with the three members
  // fetched below, the report shows the four figures 2, 1, 3 and 3.
  state.roles = {{901, 8}, {902, 8}, {903, 4}, {904, 5}, {905, 5}, {906, 5}, {907, 6}};
  inRoom(state);
  answerUserInfos();
  net->getRoomMemberList();
  answerIdxList(kMemberList, 3000, 3);
  // The statistics use the member list already held, so it must have arrived first. The member
  // records are left unanswered, as the count does not wait for them.
  ASSERT_TRUE(listener.waitCall("onGetRoomMemberList"));
  net->getRoomMemberStatistics();
  ASSERT_TRUE(listener.waitCall("onStatisticsRoomMember"));
  EXPECT_EQ(argsOf("onStatisticsRoomMember"), (Args{"2", "1", "3", "3"}));
}

TEST_F(MembershipFlowTest, ClearingTheRoomDataEmptiesTheHandlersAndTheRoomState) {
  rlkit::RoomState state;
  state.users = {int32_t(kOwn), int32_t(kOther)};
  state.queue = {{int32_t(kOther), 3, 0, 1}};
  inRoom(state);
  answerUserInfos();
  net->getRoomMemberList();
  answerIdxList(kMemberList, 3000, 2);
  ASSERT_TRUE(listener.waitCall("onGetRoomMemberList"));
  net->getRoomBlackList();
  answerIdxList(kBlackListReply, 906, 1);
  ASSERT_TRUE(listener.waitCall("onGetRoomBlackList"));
  // The queue must hold its entry beforehand, otherwise finding it empty after the clearing would
  // prove nothing.
  ASSERT_EQ(ac::CMngData::instance().micQueue().size(), 1u);
  net->clearRoomData();
  // The clearing has no listener call to wait for, so the log line marks that it has begun and the
  // pause lets it finish.
  ASSERT_TRUE(waitUntil([&] { return logContains("clear room data!"); }));
  settle(1);
  EXPECT_EQ(ac::CClub::instance().memberCount(), 0u);
  EXPECT_FALSE(ac::CClub::instance().isInBlackList(906));
  EXPECT_TRUE(ac::CMngData::instance().micQueue().empty());
  EXPECT_EQ(ac::CMngData::instance().targetRoom(), 0);
}

TEST_F(MembershipFlowTest, AGameManagerNoticeSetsAndClearsTheManagerRole) {
  inRoomWithOther();
  const struct {
    uint8_t flag;
    const char *role, *memberRoom, *list;
  } cases[] = {{1, "7", "10000", "addRoomManageListItem"}, {0, "0", "0", "deleteRoomManageListItem"}};
  int n = 0;
  for (const auto& c : cases) {
    Bytes fields;
    peer::PutU32(fields, kOther);
    peer::PutU8(fields, c.flag);
    ASSERT_TRUE(roomPeer.send(kManagerChange, 0, fields));
    ASSERT_TRUE(listener.waitCall("onGetPlayerInfo", ++n));
    EXPECT_EQ(argsOf("onGetPlayerInfo", n), (Args{"player:901"}));
    // The list change is awaited before the record is read, so the role and room are compared
    // after the notice has taken effect.
    ASSERT_TRUE(listener.waitCall(c.list));
    ac::PlayerRecord record;
    ac::CMngData::instance().getPlayerRecord(kOther, record);
    EXPECT_STREQ(record.user.textJ, c.role) << "flag " << int(c.flag);
    EXPECT_STREQ(record.user.textI, c.memberRoom) << "flag " << int(c.flag);
  }
  EXPECT_EQ(argsOf("deleteRoomManageListItem"), (Args{"901"}));
}

}  // namespace
