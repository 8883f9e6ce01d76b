/*
 * Drives decodeRoomCommand with hand-built frames and compares the handler calls, the return value
 * and the state left in the reply context. roomRows holds the table; the parameterized test plays
 * each row against a fresh RecordingResponse and FakeReplyContext, and the coverage test checks
 * the table against a separate command list. The later tests use decodeFrame to send two commands
 * through one context, for the session key, or to run with no handler. Many replies produce their
 * call just when a request is pending under the frame's sequence number, so it has to be
 * registered before decoding.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "wiretalk/replies/ReplyContext.h"
#include "wiretalk/testing/ReplyTable.h"

namespace {

using ac::testing::FakeReplyContext;
using ac::testing::FrameBuilder;
using ac::testing::RecordingResponse;
using ac::testing::ReplyRow;

// Starts an empty body so that a table row can chain its fields in one expression.
FrameBuilder F() { return FrameBuilder(); }

const std::string kZeroMic = "idx=0 music=0 bk=0 state=0 pk=0 pkMusic=0 pkBk=0 pkState=0 level=0";

// Builds the 1007 payload: user ids, the mic queue, the current mic, managers, text and two
// addresses. The short form leaves out the vj id and the manager and text block. The fields carry
// no tags, so the reader has to know the form beforehand; one field too many or too few would
// shift what follows.
FrameBuilder allInfo(bool full) {
  FrameBuilder b;
  b.u16(2).u32(11).u32(12);
  // One queue entry after its count: idx 21 with music 1 and bk 2, pk 22 with 3 and 4, then level
  // 5. It has no state bytes, which is why both states are expected as 0.
  b.u16(1).u32(21).u16(1).u16(2).u32(22).u16(3).u16(4).u8(5);
  if (full) b.u32(30);
  // Unlike a queue entry, the current mic carries a state byte after each pair: 1 for idx 31 and 2
  // for pk 32.
  b.u32(31).u16(6).u16(7).u8(1).u32(32).u16(8).u16(9).u8(2).u8(3);
  // One manager (id 40, value 2) and the long text; without them the short row expects managers=[]
  // and an empty text.
  if (full) b.u16(1).u32(40).u8(2).str("long text");
  b.str("1.1.1.1").u16(100).str("2.2.2.2").u16(200);
  return b;
}
const std::string kAllInfoQueue =
    "users=[11,12] mics=1 [idx=21 music=1 bk=2 state=0 pk=22 pkMusic=3 pkBk=4 pkState=0 level=5]";
const std::string kAllInfoCurrent = "current=[idx=31 music=6 bk=7 state=1 pk=32 pkMusic=8 pkBk=9 pkState=2 level=3]";

// A row gives a name, the command, the body and the expected calls, then the return value, whether
// a request is pending, and further options. Left out, the return value is 0 and nothing is
// pending. An empty call list means that no call is expected. The mode ';' on two rows goes to the
// FakeReplyContext constructor and selects the short form of 1007 and 1092. The trailing 7 in
// calls of pending rows is the same number that the key tests register through addPending.
std::vector<ReplyRow> roomRows() {
  // With nothing pending, 1001, 1002, 1049, 1085 and 1091 return -1, 1047 and 1086 return 0
  // without a call, and 1128 calls the handler either way. Wire order is not always argument
  // order: 1028 carries 5 then 6 and reports (6, 5), and 1068 drops its leading 9, which 1070
  // passes on. For 1085, a count beyond the frame gives -1, the third number 0x103 is cut to its
  // low byte 3, and a 40-character name ends after 32.
  std::vector<ReplyRow> rows = {
      {"1001 confirm token", 1001, F().str("roomkey"), {"RecvConfirmToken(0, 3000)"}, 0, true},
      {"1001 unknown sequence", 1001, F().str("roomkey"), {}, -1},
      {"1002 entered", 1002, F().u8(1).u8(4), {"RecvEnterRoom(0, 3002, {ret=1 identity=4}, 7)"}, 0, true},
      {"1002 refused", 1002, F().u8(0), {"RecvEnterRoom(-1, 3001, {ret=0 identity=0}, 7)"}, 0, true},
      {"1002 ret 11", 1002, F().u8(11), {"RecvEnterRoom(-1, 3012, {ret=11 identity=0}, 7)"}, 0, true},
      {"1002 ret 12", 1002, F().u8(12), {}, 0, true},
      {"1002 unknown sequence", 1002, F().u8(1).u8(4), {}, -1},
      {"1005 user enters", 1005, F().u32(5).u8(2), {"RecvUserEnterRoom(0, {idx=5 identity=2})"}},
      {"1006 user leaves", 1006, F().u32(5), {"RecvUserLeaveRoom(0, 5)"}},
      {"1007 all info",
       1007,
       allInfo(true),
       {"RecvGetRoomAllInfomation(0, 3000, {" + kAllInfoQueue + " vj=30 " + kAllInfoCurrent +
        " managers=[40:2] text=\"long text\" telecom=\"1.1.1.1\":100 netcom=\"2.2.2.2\":200}, 0)"}},
      {"1007 short form",
       1007,
       allInfo(false),
       {"RecvGetRoomAllInfomation(0, 3000, {" + kAllInfoQueue + " vj=0 " + kAllInfoCurrent +
        " managers=[] text=\"\" telecom=\"1.1.1.1\":100 netcom=\"2.2.2.2\":200}, 0)"},
       0,
       false,
       {},
       ';'},
      {"1007 queue beyond the frame", 1007, F().u16(0).u16(3000).u32(1), {}, -1},
      {"1010 wait mic",
       1010,
       F().u32(5).u16(6).u16(7).u8(8),
       {"RecvRoomWaitMic(0, {idx=5 music=6 bk=7 state=0 pk=0 pkMusic=0 pkBk=0 pkState=0 level=8})"}},
      {"1011 cancel wait mic", 1011, F().u32(5).u32(6), {"RecvRoomCancleWaitMic(0, 5, 6)"}},
      {"1014 wait mic pk",
       1014,
       F().u32(5).u16(6).u16(7).u32(8).u16(9).u16(10).u8(11),
       {"RecvRoomWaitMicPK(0, {idx=5 music=6 bk=7 state=0 pk=8 pkMusic=9 pkBk=10 pkState=0 level=11})"}},
      {"1015 cancel wait mic pk", 1015, F().u32(6).u32(5), {"RecvRoomCancleWaitMicPK(0, 5, 6)"}},
      {"1017 up wait mic", 1017, F().u8(1).u32(5).u8(2), {"RecvRoomUpWaitMic(0, {tag=1 idx=5 flag=2})"}},
      {"1019 down wait mic", 1019, F().u8(1).u32(5).u8(2), {"RecvRoomDownWaitMic(0, {tag=1 idx=5 flag=2})"}},
      {"1020 mic order",
       1020,
       F().u32(5).u16(6).u16(7).u32(8).u16(9).u16(10).u8(11),
       {"RecvMicOrderChange(0, {idx=5 music=6 bk=7 state=0 pk=8 pkMusic=9 pkBk=10 pkState=0 level=11})"}},
      {"1022 on mic ready", 1022, F().u32(5), {"RecvRoomOnMicReadyOK(0, 5)"}},
      {"1026 room score", 1026, F().u8(1).u32(5).str("95"), {"RecvRoomScore(5, 0, \"95\", 2)"}},
      {"1028 kick", 1028, F().u32(5).u32(6), {"RecvRoomKickSomeOne(6, 5)"}},
      {"1030 forbid", 1030, F().u32(5).u8(1), {"RecvRoomForbidenSomeOne(0, {idx=5 flag=1 identity=0})"}},
      {"1031 add black", 1031, F().u32(0).u32(5).u8(1), {"RecvAddDelBlack(0, 3000, 5, 1)"}},
      {"1031 add black -2", 1031, F().u32(-2).u32(5).u8(1), {"RecvAddDelBlack(-1, 3034, 5, 1)"}},
      {"1031 other", 1031, F().u32(3).u32(5).u8(1), {}},
      {"1032 reply", 1032, F().u32(5).u8(1), {"RecvRoomReply1032(0, {idx=5 flag=1 identity=0})"}},
      {"1034 manager list", 1034, F().u32(5).u8(1).u8(3), {"RecvRoomUpdateMgrList(0, {idx=5 flag=1 identity=3})"}},
      {"1036 private chat", 1036, F().u32(5).str("psst"), {"RecvChatToUser(0, 5, \"psst\", 4)"}},
      {"1037 public chat", 1037, F().u32(1).u32(5).str("hi"), {"RecvChatToRoom(0, 3000, 5, \"hi\", 2)"}},
      {"1037 refused 0", 1037, F().u32(0), {"RecvChatToRoom(-1, 3042, 0, null, 0)"}},
      {"1037 refused -1", 1037, F().u32(-1), {"RecvChatToRoom(-1, 3041, 0, null, 0)"}},
      {"1039 on vj mic", 1039, F().u32(5), {"RecvRoomOnvjMic(0, 5)"}},
      {"1041 off vj mic", 1041, F().u32(5), {"RecvRoomOffvjMic(0, 5)"}},
      {"1042 sing reward", 1042, F().u32(10).u32(20), {"RecvSingReward(10, 20)"}},
      {"1043 give vj mic", 1043, F().u32(5).u8(1), {"RecvGivOnevjMic(5, 1)"}},
      {"1046 give off mic", 1046, F().u32(5), {"RecvRoomGiveOffMic(0, 5)"}},
      {"1047 affiche", 1047, F().u32(2), {"RecvSetRoomAffiche(0, 2, 7)"}, 0, true},
      {"1047 unknown sequence is consumed", 1047, F().u32(2), {}, 0},
      {"1048 affiche notify", 1048, F().u32(2), {"RecvSetRoomAfficheNotify(2)"}},
      {"1049 flower sent",
       1049,
       F().u32(1).u32(2).u32(3).u32(1).u32(4).u32(5),
       {"RecvSendFlower(0, 3000, 1, 2, 3, 4, 5)"},
       0,
       true},
      {"1049 flower refused 3",
       1049,
       F().u32(1).u32(2).u32(3).u32(3),
       {"RecvSendFlower(-1, 3046, 1, 2, 3, 0, 0)"},
       0,
       true},
      {"1049 flower other", 1049, F().u32(1).u32(2).u32(3).u32(9), {}, 0, true},
      {"1049 unknown sequence", 1049, F().u32(1).u32(2).u32(3).u32(9), {}, -1},
      {"1050 flower notify",
       1050,
       F().u32(1).u32(2).u32(3).u32(4).u32(5),
       {"RecvSendFlowerNotify(0, {s=1 r=2 cate=3 number=4 leavings=5})"}},
      {"1052 room notice", 1052, F().u32(1).str("note"), {"RecvRoomNotice(0, \"note\", 4)"}},
      {"1055 apply member ok", 1055, F().u32(5), {"RecvApplyRoomMember(0, 3000, 7)"}, 0, true},
      {"1055 apply member 3", 1055, F().u32(3), {"RecvApplyRoomMember(-1, 3032, 7)"}, 0, true},
      {"1055 apply member 0", 1055, F().u32(0), {"RecvApplyRoomMember(-1, 3043, 7)"}, 0, true},
      {"1055 apply member other", 1055, F().u32(6), {}, 0, true},
      {"1056 audit", 1056, F().u32(0).u32(5), {"RecvAuditAddApply(0, 3000, 5, 7)"}, 0, true},
      {"1056 audit -2", 1056, F().u32(-2).u32(5), {"RecvAuditAddApply(-1, 3032, 5, 7)"}, 0, true},
      {"1057 add club notice", 1057, F().u32(5).u32(1), {"RecvRoomAddClubNotice(5, 1)"}},
      {"1058 reply", 1058, F().u32(5), {"RecvRoomReply1058(0, 5)"}},
      {"1059 unchain", 1059, F().u32(0).u32(5), {"RecvUnchainMember(0, 3000, 5, 7)"}, 0, true},
      {"1059 unchain refused", 1059, F().u32(1).u32(5), {"RecvUnchainMember(-1, 3036, 5, 7)"}, 0, true},
      {"1060 del club notice", 1060, F().u32(5).u32(1), {"RecvRoomDelClubNotice(5, 1)"}},
      {"1061 assistant", 1061, F().u32(0).u32(5), {"RecvSetRoomPesideAssistant(0, 3000, 5, 7)"}, 0, true},
      {"1061 assistant -1", 1061, F().u32(-1).u32(5), {"RecvSetRoomPesideAssistant(0, 3039, 5, 7)"}, 0, true},
      {"1062 assistant notify", 1062, F().u32(5).u32(1).u8(0), {"RecvSetRoomPesideAssistantNotify(0, 5, 1)"}},
      {"1063 peside", 1063, F().u32(-1).u32(5), {"RecvSetRoomPeside(0, 3038, 5, 7)"}, 0, true},
      {"1064 peside notify", 1064, F().u32(5).u32(1).u8(0), {"RecvSetRoomPesideNotify(0, 5, 1)"}},
      {"1065 sub host", 1065, F().u32(-1).u32(5), {"RecvSetRoomSubHost(0, 3037, 5, 7)"}, 0, true},
      {"1065 sub host other", 1065, F().u32(4).u32(5), {}, 0, true},
      {"1066 sub host notify", 1066, F().u32(5).u32(1).u8(0), {"RecvSetRoomSubHostNotify(0, 5, 1)"}},
      {"1067 password", 1067, F().u32(1), {"RecvSetRoomPassword(0, 1, 7)"}, 0, true},
      {"1068 password notify", 1068, F().u32(9).u32(5).u8(1), {"RecvSetRoomPasswordNotify(0, 5, 1)"}},
      {"1069 switch", 1069, F().u32(1).u8(2), {"RecvSetRoomSwitch(0, 1, 2, 7)"}, 0, true},
      {"1070 switch notify", 1070, F().u32(9).u32(5).u8(1), {"RecvSetRoomSwitchNotify(9, 5, 1)"}},
      {"1071 private", 1071, F().u32(1).u8(2), {"RecvSetRoomPrivate(0, 1, 2, 7)"}, 0, true},
      {"1072 private notify", 1072, F().u32(9).u32(5).u8(1), {"RecvSetRoomPrivateNotify(9, 5, 1)"}},
      {"1073 in out switch", 1073, F().u32(1).u8(2), {"RecvSetUserInOutSwitch(0, 1, 2, 7)"}, 0, true},
      {"1074 in out notify", 1074, F().u32(9).u32(5).u8(1), {"RecvSetUserInOutSwitchNotify(0, 5, 1)"}},
      {"1075 get mic switch", 1075, F().u32(1).u8(2), {"RecvSetGetMicSwitch(0, 1, 2, 7)"}, 0, true},
      {"1076 get mic notify", 1076, F().u32(9).u32(5).u8(1), {"RecvSetGetMicSwitchNotify(9, 5, 1)"}},
      {"1077 room name", 1077, F().u32(1), {"RecvModifyRoomName(0, 1, 7)"}, 0, true},
      {"1078 room name notify", 1078, F().u32(0).u32(300).str("New"), {"RecvModifyRoomNameNotify(0, 300, \"New\", 3)"}},
      {"1079 all chat", 1079, F().u32(1).u8(2), {"RecvAllowRoomAllChat(0, 1, 2, 7)"}, 0, true},
      {"1080 all chat notify", 1080, F().u32(9).u32(5).u8(1), {"RecvAllowRoomAllChatNotify(9, 5, 1)"}},
      {"1081 salutatory", 1081, F().u32(1), {"RecvSetRoomSalutatory(0, 1, 7)"}, 0, true},
      {"1082 salutatory notify", 1082, F().u32(1).u32(5), {"RecvSetRoomSalutatoryNotify(1, 5)"}},
      {"1083 logo", 1083, F().u32(1), {"RecvSetRoomLogo(0, 1, 7)"}, 0, true},
      {"1084 logo notify", 1084, F().u32(1).u32(5), {"RecvSetRoomLogoNotify(1, 5)"}},
      {"1085 member list",
       1085,
       F().u32(2).u32(1).u32(2).u32(0x103).str("Ann").u32(4).u32(5).u32(6).str(std::string(40, 'z')),
       {"RecvRoomMemberList(0, 3000, {count=2 [1 2 3 \"Ann\"] [4 5 6 \"" + std::string(32, 'z') + "\"]}, 7)"},
       0,
       true},
      {"1085 count beyond the frame", 1085, F().u32(0x10000000).u32(1), {}, -1, true},
      {"1085 unknown sequence", 1085, F().u32(0), {}, -1},
      {"1086 black list", 1086, F().u16(2).u32(8).u32(9), {"RecvRoomBlackList(0, 3000, {count=2 [8,9]}, 7)"}, 0, true},
      {"1086 unknown sequence is consumed", 1086, F().u16(2).u32(8).u32(9), {}, 0},
      {"1087 apply list", 1087, F().u16(1).u32(8), {"RecvRoomApplyList(0, 3000, {count=1 [8]}, 7)"}, 0, true},
      {"1087 cut short", 1087, F().u16(3).u32(8), {}, -1, true},
      {"1090 login elsewhere", 1090, F(), {"RecvRoomLoginElsewhere()"}},
      {"1091 exit member", 1091, F().u32(0), {"RecvExitRoomMember(0, 3000)"}, 0, true},
      {"1091 exit member refused", 1091, F().u32(1), {"RecvExitRoomMember(-1, 3036)"}, 0, true},
      {"1091 unknown sequence", 1091, F().u32(1), {}, -1},
      {"1092 panel",
       1092,
       F().u32(0).u8(1).u8(2).u8(3).u8(4).u8(5).str("Room").str("Notice").u8(6).str("Hi").str("logo").str("pw").u8(7),
       {"RecvRoomPanelInfo(0, 3000, {pwd=1 room=2 A=3 inout=4 B=7 C=5 name=\"Room\" notice=\"Notice\" chat=6 "
        "salutatory=\"Hi\" logo=\"logo\" pwdText=\"pw\"})"}},
      {"1092 short form",
       1092,
       F().u32(0).u8(1).u8(2).u8(3).u8(4).str("Room").str("pw"),
       {"RecvRoomPanelInfo(0, 3000, {pwd=1 room=0 A=0 inout=1 B=1 C=1 name=\"Room\" notice=\"\" chat=1 "
        "salutatory=\"\" logo=\"\" pwdText=\"pw\"})"},
       0,
       false,
       {},
       ';'},
      {"1093 set member", 1093, F().u32(0).u32(5), {"RecvSetRoomMember(0, 3000, 5, 7)"}, 0, true},
      {"1093 set member -1", 1093, F().u32(-1).u32(5), {"RecvSetRoomMember(-1, 3048, 5, 7)"}, 0, true},
      {"1094 member notify", 1094, F().u32(5).u32(1).u8(0), {"RecvSetRoomMemberNotify(0, 5, 1)"}},
      {"1095 user info notify", 1095, F().u32(5), {"RecvRoomUserInfoNotify(0, 5)"}},
      {"1096 apply vj mic", 1096, F().u32(5), {"RecvApplyGetVJmic(5)"}},
      {"1097 level up", 1097, F().u32(5).u8(3), {"RecvLevelUp(5, 3)"}},
      {"1098 vip change", 1098, F().u32(5).u16(2).u8(1), {"RecvVipChange(5, 2, 1)"}},
      {"1099 coin change", 1099, F().u32(10).u32(20), {"RecvCoinChange(10, 20)"}},
      {"1100 leave room", 1100, F().u32(300), {"RecvLeaveRoom(300)"}},
      {"1101 room attr", 1101, F().u32(300), {"RecvRoomAttrNotify(300)"}},
      {"1102 user count", 1102, F(), {"RecvRoomUserCount(0)"}},
      {"1103 room delete", 1103, F().u32(5), {"RecvRoomDelete(5)"}},
      {"1104 fireworks", 1104, F().u32(1).u32(2).u32(0).u32(3).u32(4), {"RecvSendFireworks(0, 3000, 1, 2, 3, 4)"}},
      {"1104 fireworks 2", 1104, F().u32(1).u32(2).u32(2), {"RecvSendFireworks(-1, 3046, 1, 2, 0, 0)"}},
      {"1105 fireworks notify", 1105, F().u32(1).u32(2).u32(3), {"RecvFireworksNotify(1, 2, 3)"}},
      {"1107 lucky", 1107, F().u32(1).u32(2).u32(3), {"RecvLucky(1, 2, 3)"}},
      {"1108 remove stamp", 1108, F().u32(1).u32(2), {"RecvRemoveStamp(1, 2)"}},
      {"1109 stamp list", 1109, F().u32(1).u32(2), {"RecvStampPlayerList(1, 2)"}},
      {"1110 room income", 1110, F().u32(99), {"RecvShowRoomIncome(99)"}},
      {"1111 income rows",
       1111,
       F().u16(2).u32(1).str("d1").u32(2).str("d2"),
       {"RecvShowRoomGetIncome([{1 \"d1\"} {2 \"d2\"}], 2)"}},
      {"1112 get income", 1112, F().u32(1), {"RecvGetRoomIncome(1)"}},
      {"1113 gift change", 1113, F(), {"RecvGiftChange()"}},
      {"1114 power change", 1114, F(), {"RecvPowerChange()"}},
      {"1115 av ip port",
       1115,
       F().str("1.1.1.1").u16(10).str("2.2.2.2").u16(20),
       {"RecvAvIpPort(\"1.1.1.1\", 10, \"2.2.2.2\", 20)"}},
      {"1116 manager change", 1116, F().u32(5).u8(1), {"RecvRoomManagerChange(5, 1)"}},
      {"1117 exit club notice", 1117, F().u32(5), {"RecvRoomExitClubNotice(5)"}},
      {"1119 pc data", 1119, F().u32(5).str("data"), {"RecvSendPcData(5, \"data\", 4)"}},
      {"1120 invite", 1120, F().u32(0), {"RecvInviteJoinRoom(55, 0, 3000)"}},
      {"1120 invite -2", 1120, F().u32(-2), {"RecvInviteJoinRoom(55, -1, 3032)"}},
      {"1121 invite notify", 1121, F().u32(5).u32(6).u32(7), {"RecvInviteJoinRoomNotify(5)"}},
      {"1124 gifts sent", 1124, F().u16(1).u32(1).u32(2).u32(3), {"RecvGetGiftSend(1, [{1 2 3}])"}},
      {"1124 no gifts", 1124, F().u16(0), {"RecvGetGiftSend(0, null)"}},
      {"1125 gifts received", 1125, F().u16(1).u32(1).u32(2).u32(3), {"RecvGetGiftRecv(1, [{1 2 3}])"}},
      {"1126 on mic switch", 1126, F().u32(1).u8(2), {"RecvSetOnMicSwitch(0, 1, 2, 7)"}, 0, true},
      {"1127 on mic notify", 1127, F().u32(9).u32(5).u8(1), {"RecvSetOnMicSwitchNotify(9, 5, 1)"}},
      {"1128 with a pending request", 1128, F().u16(4), {"RecvRoomReply1128(4)"}, 0, true},
      {"1128 without", 1128, F().u16(4), {"RecvRoomReply1128(4)"}},
      {"1003 is ignored", 1003, F().u32(1), {}},
      {"outside the range", 2000, F().u32(1), {}},
  };
  // 1111: more than 5 rows count as 5.
  FrameBuilder nine;
  // The frame really holds nine rows, so the five in the expected call come from the cap and not
  // from the data running out.
  nine.u16(9);
  std::string want = "RecvShowRoomGetIncome([";
  for (int i = 0; i < 9; ++i) nine.u32(i).str("d" + std::to_string(i));
  // Builds {0 "d0"} up to {4 "d4"}, with a space before each row but the first, matching how the
  // recorder prints arrays.
  for (int i = 0; i < 5; ++i) want += (i ? " {" : "{") + std::to_string(i) + " \"d" + std::to_string(i) + "\"}";
  // The closing 5 is the capped count passed to the handler, not the 9 on the wire.
  rows.push_back({"1111 nine rows", 1111, nine, {want + "], 5)"}});
  return rows;
}

class RoomReplies : public ::testing::TestWithParam<ReplyRow> {};

// A new recording and context per row keep the pending requests and session key of one row out of
// the next. The mode is fixed when the context is built, before checkRow decodes the body.
TEST_P(RoomReplies, ProducesItsCall) {
  RecordingResponse recording;
  FakeReplyContext ctx(&recording, GetParam().mode);
  ac::testing::checkRow(GetParam(), &ac::decodeRoomCommand, ctx, recording);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RoomReplies, ::testing::ValuesIn(roomRows()),
                         [](const ::testing::TestParamInfo<ReplyRow>& info) {
                           // Test names may hold just letters, digits and underscores, so other
                           // characters become underscores: row 0, "1001 confirm token", turns
                           // into 1001_confirm_token_0. The index keeps names apart even if two
                           // rows share their text.
                           std::string name;
                           // isalnum is undefined for negative values other than EOF, which a
                           // plain char can hold, hence the cast.
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name + "_" + std::to_string(info.index);
                         });

// Compares the table with a list kept by hand, so a new command needs an entry here as well as a
// row. 1003 and 2000 have rows that expect no call and are not in the list. The check sees that a
// row exists, not that each outcome of the command has one.
TEST(RoomRepliesCoverage, EveryCatalogueCommandHasARow) {
  const int commands[] = {1001, 1002, 1005, 1006, 1007, 1010, 1011, 1014, 1015, 1017, 1019, 1020, 1022, 1026, 1028,
                          1030, 1031, 1032, 1034, 1036, 1037, 1039, 1041, 1042, 1043, 1046, 1047, 1048, 1049, 1050,
                          1052, 1055, 1056, 1057, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1065, 1066, 1067, 1068,
                          1069, 1070, 1071, 1072, 1073, 1074, 1075, 1076, 1077, 1078, 1079, 1080, 1081, 1082, 1083,
                          1084, 1085, 1086, 1087, 1090, 1091, 1092, 1093, 1094, 1095, 1096, 1097, 1098, 1099, 1100,
                          1101, 1102, 1103, 1104, 1105, 1107, 1108, 1109, 1110, 1111, 1112, 1113, 1114, 1115, 1116,
                          1117, 1119, 1120, 1121, 1124, 1125, 1126, 1127, 1128};
  const auto rows = roomRows();
  for (int command : commands) {
    bool found = false;
    for (const auto& row : rows) found = found || row.command == command;
    EXPECT_TRUE(found) << command;
  }
}

// Decodes one body on a context the caller keeps, so state carries over from one call to the next.
// The sequence is fixed to kSequence, and a pending entry must be registered under it to be found.
// frame stays in scope until decoding is done, since the stream is built on its bytes.
int decodeFrame(FakeReplyContext& ctx, uint16_t command, FrameBuilder body) {
  auto frame = body.frame();
  ac::BinaryReadStream in(frame.data(), uint32_t(frame.size()));
  return ac::decodeRoomCommand(command, ac::testing::kSequence, in, ctx);
}

struct KeyCase {
  const char* name;
  uint16_t command;
  FrameBuilder body;
  // Whether the key set by the preceding 1001 is still there after command.
  bool keyedAfter;
};

// Each case first sets a key with 1001, then sends one more command on the same context. Entering
// with ret 1 keeps the key; ret 0 and 12 drop it, even though 12 makes no handler call. The leave
// notice 1006 drops it when its idx is the context's own.
TEST(RoomSessionKey, SetAndCleared) {
  const KeyCase cases[] = {
      {"1002 ret 1 keeps", 1002, F().u8(1).u8(0), true},  {"1002 ret 0 clears", 1002, F().u8(0), false},
      {"1002 ret 12 clears", 1002, F().u8(12), false},    {"1006 own idx clears", 1006, F().u32(900), false},
      {"1006 other idx keeps", 1006, F().u32(901), true},
  };
  for (const auto& c : cases) {
    RecordingResponse recording;
    FakeReplyContext ctx(&recording);
    // 900 matches the 1006 case that clears the key and differs from the 901 of the case that
    // keeps it.
    ctx.setOwnIdx(900);
    // Without a pending request 1001 returns -1, as its row in the table shows, and the setup
    // would fail.
    ctx.addPending(ac::testing::kSequence, 1001, 7);
    // The string is 20 characters long; the first 16 become the key and TAIL is ignored.
    ASSERT_EQ(decodeFrame(ctx, 1001, F().str("0123456789abcdefTAIL")), 0);
    // Stops here if no key was set; otherwise the cases expecting a cleared key would pass without
    // testing anything.
    ASSERT_TRUE(ctx.keyed);
    // The explicit length limits the comparison to the 16 key bytes, so no terminator is needed
    // after them.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx.sessionKey), 16), "0123456789abcdef");
    // Registered for both commands: 1002 would return -1 without it, while 1006 does not need it.
    ctx.addPending(ac::testing::kSequence, c.command, 7);
    EXPECT_EQ(decodeFrame(ctx, c.command, c.body), 0) << c.name;
    EXPECT_EQ(ctx.keyed, c.keyedAfter) << c.name;
    ctx.pending.clear();
  }
}

// With a null handler, 1026 and 1104 return -1, while 1036, 1085 and 1128 return 0 and report to
// no one. The 1104 body is the same one that succeeds in the table, so its -1 comes from the
// absent handler and not from parsing.
TEST(RoomWithoutHandler, RejectsScoreAndFireworksOnly) {
  struct Case {
    uint16_t command;
    FrameBuilder body;
    int result;
    bool pending;
  } cases[] = {
      {1026, F().u8(0).u32(5).str("9"), -1, false},
      {1104, F().u32(1).u32(2).u32(0).u32(3).u32(4), -1, false},
      {1036, F().u32(5).str("x"), 0, false},
      {1085, F().u32(0), 0, true},
      {1128, F().u16(1), 0, true},
  };
  for (auto& c : cases) {
    FakeReplyContext ctx(nullptr);
    if (c.pending) ctx.addPending(ac::testing::kSequence, c.command, 7);
    EXPECT_EQ(decodeFrame(ctx, c.command, c.body), c.result) << c.command;
    // Holds trivially for the cases that registered nothing; for 1085 and 1128 it shows that the
    // pending request is consumed even without a handler.
    EXPECT_TRUE(ctx.pending.empty()) << c.command;
  }
}

}  // namespace
