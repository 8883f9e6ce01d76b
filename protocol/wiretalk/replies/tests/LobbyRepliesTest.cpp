/*
 * Checks the lobby decoder by feeding it hand-built frames and comparing the calls it makes on a
 * recording handler. Small builders write the wire bytes, lobbyRows pairs each body with the
 * expected call text, result code and pending request, and a parameterized test runs each row with
 * a fresh context. A coverage test holds the table against a list of command numbers. Two more
 * tests look at the session key and own idx that a login leaves in the context, and at what the
 * decoder does when no handler is set.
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

// Gives each row a new builder to chain on inside one expression. The builder is a temporary, so
// the chained result has to be stored by value before the expression ends, as the body of a
// NoHandlerRow is.
FrameBuilder F() { return FrameBuilder(); }

// User record wire fields with no extension.
FrameBuilder& user(FrameBuilder& b, int idx, int userValue) {
  // The order of these writes is the wire order, which the expected text of command 5 follows:
  // idx, A to F, userValue, byteA, H to K, byteB, G, byteC. G therefore comes after byteB and not
  // next to F. The closing zero is byteC; with it the record ends there and list stays empty, so a
  // caller can append its own fields directly.
  b.u32(idx).str("nameA").str("nickB").str("C").str("D").str("E").str("F").u32(userValue).u8(1);
  b.str("H").str("I").str("J").str("K").u8(2).str("G").u8(0);
  return b;
}
// Body of command 5 with a full record behind the return code. The row for ret -2 does not use it,
// because that reply carries the idx alone and expects the other fields empty or zero.
FrameBuilder userBody(int ret, int idx, int userValue) {
  FrameBuilder b;
  b.u32(ret);
  // user returns a reference to the local builder, and returning it by value here copies the bytes
  // out before b is destroyed.
  return user(b, idx, userValue);
}
// Body of a login reply: return code, key text, user record with idx 900, one address entry, a
// 16-bit value, two optional extras and a tail. The distinct numbers make a shifted read visible.
// In the expected text 7000 is the port, 5 is value and 99 is tail.
FrameBuilder loginBody(int ret, int userValue) {
  FrameBuilder b;
  // The key text has 19 characters, three more than the 16 that LobbyLogin compares, so the XYZ at
  // its end lies beyond the compared part.
  b.u32(ret).str("0123456789abcdefXYZ");
  user(b, 900, userValue);
  b.u32(1).u32(3).str("10.0.0.1").u16(7000).u32(4).str("10.0.0.2");
  b.u16(5);
  // The extras are on the wire only for a userValue of 100 or more, and this condition must agree
  // with the decoder. With 5 the row expects both extras as 0 and tail 99; with 150 it expects 61
  // and 62. If the two sides disagreed, the decoder would take the tail for an extra or an extra
  // for the tail.
  if (userValue >= 100) b.u32(61).u32(62);
  b.u32(99);
  return b;
}
// Successful reply shared by commands 65 and 82. After the name come four bytes for pwd, score,
// vote and max, here 1, 0, 1 and 50, and then the second address. The entry carries no byte for
// valid, yet the expected text has valid=1, so the reader has to set it itself.
FrameBuilder createRoomBody() {
  return F().u32(0).u32(8).u32(300).str("1.1.1.1").u16(81).str("My room").u8(1).u8(0).u8(1).u8(50).str("2.2.2.2");
}
// Wraps a table in a blob: row count, column count, then the cells as text, one whole row after
// another. The column count is fixed at 8, so cells must hold rows * 8 strings, such as 16 for the
// two-row case. Numbers are passed as text too, for example "-5".
FrameBuilder tableBody(const std::vector<std::string>& cells, int rows) {
  FrameBuilder table;
  table.u16(rows).u16(8);
  for (const auto& c : cells) table.str(c);
  return F().blob(table);
}
// Command 68 with count whole room-list entries.
FrameBuilder roomListEx(int count) {
  // An entry here is laid out differently from the one in createRoomBody: max (9) comes before the
  // address, and the byte after vote is valid, sent on the wire. No player is sent, so the
  // expected text shows player=0.
  FrameBuilder b;
  b.u32(count);
  for (int i = 0; i < count; ++i) b.u32(i).u8(9).str("ip").u16(1).str("n").u8(1).u8(2).u8(3).u8(1).str("ip2");
  return b;
}
// Builds the whole table: case name, command, body, expected calls, then the result, whether a
// request is pending, and further text pieces to look for. Trailing fields may be left out, which
// stands for result 0 and no pending request. An expected call that ends in dots gives only its
// beginning, and the pieces cover the later part of a long text. An empty call list means that the
// handler must not be called, which can go with result 0 as well as with -1.
std::vector<ReplyRow> lobbyRows() {
  // Expected text for createRoomBody, kept in one place because the replies to 65 and 82 must
  // print the same room and differ only in the method called.
  const std::string room8 =
      "{player=8 room=300 ip=\"1.1.1.1\":81 ip2=\"2.2.2.2\" name=\"My room\" pwd=1 score=0 "
      "vote=1 max=50 valid=1}";
  // Which return code means success depends on the command: 11 and 13 succeed with 0, while 14 and
  // 15 succeed with a positive value and treat 0 or -1 as refused. Codes without a mapping, such
  // as 6 for command 11, produce no call but still result 0. For 1008 the two list sizes decide:
  // with 2 and 2 the second list is reported as user counts, with 2 and 3 the first list gives two
  // RecvLeaveRoom calls and then the second gives three RecvRoomListChange calls. A count larger
  // than the remaining data must give -1.
  std::vector<ReplyRow> rows = {
      {"1 login ret 0",
       1,
       loginBody(0, 5),
       {"RecvLoginLobby(0, 2000, {result=0 idx=900 ..."},
       0,
       true,
       {"addresses=1 [3 \"10.0.0.1\":7000 \"10.0.0.2\" 4] tail=99}, {value=5 extra1=0 extra2=0}, 7)", "B=\"nickB\""}},
      {"1 login ret 1 with extras",
       1,
       loginBody(1, 150),
       {"RecvLoginLobby(0, 2004, {result=1 idx=900 ..."},
       0,
       true,
       {"{value=5 extra1=61 extra2=62}, 7)"}},
      {"1 login ret -2", 1, F().u32(-2), {"RecvLoginLobby(-1, 2003, null, null, 7)"}, 0, true},
      {"1 login other ret", 1, F().u32(3), {}, 0, true},
      {"1 login unknown sequence", 1, loginBody(0, 5), {}, -1},
      {"2 friend login", 2, F().u32(4).u8(1).u32(9), {"RecvFriendLogin(0, {idx=4 relation=1 lobby=9})"}},
      {"3 friend logout", 3, F().u32(4).u8(2).u32(9), {"RecvFriendLogout(0, {idx=4 relation=2 lobby=9})"}},
      {"5 user info", 5, userBody(0, 77, 3), {"RecvGetUserInfo(0, 2000, {result=0 idx=77 A=\"nameA\" ..."}},
      {"5 user info ret -2",
       5,
       F().u32(-2).u32(77),
       {"RecvGetUserInfo(-1, 2005, {result=-2 idx=77 A=\"\" B=\"\" C=\"\" D=\"\" E=\"\" F=\"\" userValue=0 byteA=0 "
        "H=\"\" I=\"\" J=\"\" K=\"\" byteB=0 G=\"\" byteC=0 list=[]})"}},
      {"5 user info other ret", 5, F().u32(1), {}},
      {"6 nick name", 6, F().u32(0).str("Neo"), {"RecvChangeNickName(0, 0, \"Neo\", 3)"}},
      {"6 nick name refused", 6, F().u32(1), {"RecvChangeNickName(-1, 2033, null, 0)"}},
      {"7 chat", 7, F().u32(12).str("hello"), {"RecvChatToUser(0, 12, \"hello\", 5)"}},
      {"9 chat", 9, F().u32(12).str("a"), {"RecvChatToUser(0, 12, \"a\", 1)"}},
      {"10 chat", 10, F().u32(12).str(""), {"RecvChatToUser(0, 12, \"\", 0)"}},
      {"8 club chat", 8, F().u32(3).u32(44).str("club"), {"RecvChatToClub(0, 3, \"club\", 4)"}},
      {"8 club chat cut short", 8, F().u32(3), {"RecvChatToClub(-1, 0, \"\", 0)"}, -1},
      {"11 add friend ok", 11, F().u32(0).u32(5), {"RecvAddFriend(0, 2006, 5)"}},
      {"11 add friend 7", 11, F().u32(7).u32(5), {"RecvAddFriend(-1, 2019, 5)"}},
      {"11 add friend -99", 11, F().u32(-99).u32(5), {"RecvAddFriend(-1, 2014, 5)"}},
      {"11 add friend 6", 11, F().u32(6).u32(5), {}},
      {"11 add friend -3", 11, F().u32(-3).u32(5), {}},
      {"12 add friend notice", 12, F().u32(5), {"RecvAddFriendNotice(0, 5)"}},
      {"13 add black ok", 13, F().u32(0), {"RecvAddBlack(0, 2021, 7)"}, 0, true},
      {"13 add black -97", 13, F().u32(-97), {"RecvAddBlack(-1, 2024, 7)"}, 0, true},
      {"13 unknown sequence is consumed", 13, F().u32(0), {}, 0},
      {"14 del friend", 14, F().u32(1), {"RecvDelFriend(0, 2006, 7)"}, 0, true},
      {"14 del friend refused", 14, F().u32(0), {"RecvDelFriend(-1, 2020, 7)"}, 0, true},
      {"15 del black", 15, F().u32(2), {"RecvDelBlack(0, 2021, 7)"}, 0, true},
      {"15 del black refused", 15, F().u32(-1), {"RecvDelBlack(-1, 2026, 7)"}, 0, true},
      {"16 friend list",
       16,
       F().blob(F().u32(2).u32(1).u32(2).u32(3).u32(4).u32(5).u32(6)),
       {"RecvFriendList(0, 2000, {count=2 [1 2 3] [4 5 6]})"},
       0,
       true},
      {"16 count beyond the blob", 16, F().blob(F().u32(0x10000000).u32(1)), {}, -1, true},
      {"17 black list",
       17,
       F().blob(F().u32(1).u32(1).u32(2).u32(3)),
       {"RecvBlackList(0, 2000, {count=1 [1 2 3]})"},
       0,
       true},
      {"18 create club", 18, F().u32(66), {"RecvCreateClub(0, 0, 66, 7)"}, 0, true},
      {"19 dismiss club", 19, F().u32(3), {"RecvDismissClub(3, 3, 7)"}, 0, true},
      {"22 apply add club", 22, F().u32(2), {"RecvApplyAddClub(0, 2, 7)"}, 0, true},
      {"23 apply exit club", 23, F().u32(2), {"RecvApplyExitClub(0, 2, 7)"}, 0, true},
      {"24 apply list count", 24, F().u32(9), {"RecvApplyListCount(0, 0, 9, 7)"}, 0, true},
      {"25 apply list",
       25,
       F().u32(1).u32(10).u32(20).str("2024-01-01"),
       {"RecvApplyList(0, 0, {count=1 [10 20 \"2024-01-01\"]}, 7)"},
       0,
       true},
      {"25 count beyond the frame", 25, F().u32(0x7fffffff), {}, -1, true},
      {"26 approvel flag 1", 26, F().u32(0).u32(5).u32(6), {"RecvApprovelResultFlag1(0, {ret=0 id=5 idx=6})"}},
      {"26 approvel negative ret", 26, F().u32(-1).u32(5), {"RecvApprovelResultFlag1(0, {ret=-1 id=5 idx=0})"}},
      {"28 approvel flag 0", 28, F().u32(1).u32(5), {"RecvApprovelResultFlag0(0, {ret=1 id=5 idx=0})"}},
      {"29 club list",
       29,
       F().blob(F().u32(1).u32(1).u8(2).u32(3).u32(4)),
       {"RecvClubList(0, 2000, {count=1 [1 2 3 4]})"}},
      {"30 club info",
       30,
       tableBody({"c0", "11", "c2", "c3", "c4", "-5", "c6", "c7"}, 1),
       {"RecvClubInfo(0, 0, {\"c0\" 11 \"c2\" \"c3\" \"c4\" -5 \"c6\" \"c7\"}, 7)"},
       0,
       true},
      {"30 two rows",
       30,
       tableBody({"a", "1", "b", "c", "d", "2", "e", "f", "a", "1", "b", "c", "d", "2", "e", "f"}, 2),
       {},
       -1,
       true},
      {"30 cell longer than its field",
       30,
       tableBody({std::string(20, 'x'), "1", "b", "c", "d", "2", "e", "f"}, 1),
       {},
       -1,
       true},
      {"33 user info notify",
       33,
       F().u32(4).u8(1).u32(2).u32(3),
       {"RecvUserInfoNotify(0, {idx=4 relation=1 lobby=2 value=3})"}},
      {"34 user state notify",
       34,
       F().u32(4).u8(1).u32(2).u32(3),
       {"RecvUserStateNotify(0, {idx=4 relation=1 lobby=2 value=3})"}},
      {"35 room ids", 35, F().u32(2).u32(1).u32(2), {}, 0, true},
      {"35 room ids cut short", 35, F().u32(2).u32(1), {}, -1, true},
      {"38 create avatar", 38, F().u32(0), {"RecvCreateAvatar(0, 0)"}, 0, true},
      {"38 create avatar refused", 38, F().u32(1), {"RecvCreateAvatar(-1, 2031)"}, 0, true},
      {"39 speaker to all", 39, F().u32(0).u32(8).u32(9), {"RecvSendSpeakerToAll(0, 2000, 8, 9)"}, 0, true},
      {"39 speaker to all refused", 39, F().u32(-1), {"RecvSendSpeakerToAll(-1, 2030, 0, 0)"}, 0, true},
      {"39 unknown sequence", 39, F().u32(0).u32(8).u32(9), {}, -1},
      {"40 speaker to lobby", 40, F().u32(0).u32(8).u32(9), {"RecvSendSpeakerToLobby(0, 2000, 8, 9)"}, 0, true},
      {"41 system notice", 41, F().str("notice").u32(1).u32(30), {"RecvSystemNotice(\"notice\", 6, 1, 30)"}},
      {"41 system notice repeated", 41, F().str("n").u32(5).u32(30), {"RecvSystemNotice(\"n\", 1, 0, 30)"}},
      {"42 lobby info",
       42,
       F().u32(3).str(std::string(60, 'L')),
       {"RecvGetLobbyInfo(0, 0, {value=3 text=\"" + std::string(49, 'L') + "\"}, 7)"},
       0,
       true},
      {"43 gift info", 43, F().u32(1).u32(2).u32(3).u32(4).u8(5), {"RecvGiftInfo(0, 5, 1, 2, 3, 4)"}},
      {"43 gift info value0 -1", 43, F().u32(-1).u32(2).u32(3).u32(4).u8(5), {}},
      {"43 gift info cut short", 43, F().u32(1).u32(2), {"RecvGiftInfo(-1, 0, 0, 0, 0, 0)"}, -1},
      {"81 gift info", 81, F().u32(1).u32(2).u32(3).u32(4).u8(5), {"RecvGiftInfo(0, 5, 1, 2, 3, 4)"}},
      {"44 speaker", 44, F().u32(6).str("loud"), {"RecvSpeakerToAll(0, 0, 6, \"loud\", 4)"}},
      {"44 speaker cut short", 44, F().u32(6), {"RecvSpeakerToAll(-1, 0, 0, \"\", 0)"}, -1},
      {"46 friend location", 46, F().u32(1).u32(2).u32(3), {"RecvQueryFriendLocation(0, 0, 1, 2, 3, 7)"}, 0, true},
      {"47 part info of another",
       47,
       F().u32(0).u32(1).u32(2).u8(1).u16(20).str("Prov").str("City").str("Nick").u8(3),
       {"RecvPartInfo(0, 0, {idx=2 sex=1 age=20 province=\"Prov\" city=\"City\" nick=\"Nick\" level=3 gold=0 "
        "silver=0 money3=0}, 7)"},
       0,
       true},
      {"47 part info of the own player",
       47,
       F().u32(0).u32(2).u32(2).u8(1).u16(20).str("P").str("C").str("N").u8(3).u32(100).u32(200).u32(300),
       {"RecvPartInfoEx(0, 0, {idx=2 sex=1 age=20 province=\"P\" city=\"C\" nick=\"N\" level=3 gold=100 "
        "silver=200 money3=300}, 7)"},
       0,
       true},
      {"48 room list",
       48,
       F().u32(0).u32(3).u32(2).u32(10).str("R10").u32(11).str("R11"),
       {"RecvRoomList(0, {lobby=3 count=2 [10 \"R10\"] [11 \"R11\"]})"}},
      {"48 room list cut short", 48, F().u32(0).u32(3).u32(1).u32(10), {"RecvRoomList(-1, null)"}, -1},
      {"48 count beyond the frame", 48, F().u32(0).u32(3).u32(0x40000000).u32(10), {"RecvRoomList(-1, null)"}, -1},
      {"49 apply add friend", 49, F().u32(5), {"RecvApplyAddFriend(5)"}},
      {"51 login elsewhere", 51, F(), {"RecvLoginElsewhere()"}},
      {"52 room simple info",
       52,
       F().u16(1).u32(4).str("S").u8(1).u16(2).u16(3).u16(4).u32(5).u32(6).u32(7).u32(8),
       {"RecvGetRoomSimpleInfo(0, 2000, {count=1 [4 \"S\" 1 2 3 4 5 6 7 8]})"}},
      {"53 add club message", 53, F().u32(5).str("Club").u32(0).u32(9), {"RecvAddClubMessage(0, 5, \"Club\", 9)"}},
      {"54 add club notice", 54, F().u32(5).str("N").u32(6).u32(7).u8(0), {"RecvAddClubNotice(0, 5, \"N\", 6, 7)"}},
      {"54 exit club notice", 54, F().u32(5).str("N").u32(6).u32(7).u8(1), {"RecvExitClubNotice(0, 5, \"N\", 7)"}},
      {"54 del club notice", 54, F().u32(5).str("N").u32(6).u32(7).u8(2), {"RecvDelClubNotice(0, 5, \"N\", 6, 7)"}},
      {"54 other type", 54, F().u32(5).str("N").u32(6).u32(7).u8(3), {}},
      {"55 speaker kind 1", 55, F().u32(9).u32(6).str("x"), {"RecvSpeakerToAll(0, 1, 6, \"x\", 1)"}},
      {"55 cut short", 55, F().u32(9), {"RecvSpeakerToAll(-1, 0, 0, \"\", 0)"}, -1},
      {"56 speaker to lobby", 56, F().u32(9).u32(6).str("y"), {"RecvSpeakerToLobby(0, 6, \"y\", 1)"}},
      {"56 cut short", 56, F().u32(9).u32(6), {"RecvSpeakerToLobby(-1, 0, \"\", 0)"}, -1},
      {"57 change avatar", 57, F().u32(0), {"RecvChangeAvatar(0, 0)"}, 0, true},
      {"57 change avatar refused", 57, F().u32(3), {"RecvChangeAvatar(-1, 2032)"}, 0, true},
      {"58 club apply notify", 58, F().u32(5).u8(1), {"RecvClubApplyNotify(5, 1)"}},
      {"59 buy pack",
       59,
       F().u32(0).u32(10).u32(20).str("[5,12][7,30]").str("2024-05-01"),
       {"RecvBuyPack(0, 0, 10, 20, [12 30], [5 7], 2, \"2024-05-01\")"}},
      {"59 buy pack empty list", 59, F().u32(0).u32(10).u32(20).str("none").str("d"), {}, -1},
      {"59 buy pack -3", 59, F().u32(-3), {"RecvBuyPack(-1, 2037, 0, 0, null, null, 0, null)"}},
      {"59 buy pack other", 59, F().u32(9), {"RecvBuyPack(-1, 2034, 0, 0, null, null, 0, null)"}},
      {"60 get pack",
       60,
       F().u32(4).u32(1).u32(100).u16(5).u8(1).u32(30).str("2024").u8(1),
       {"RecvGetPack(0, 0, [{100 5 1 30 \"2024\" 1}], 1, 4)"}},
      {"61 pack timeout", 61, F().u32(2).u32(8).u32(9), {"RecvPackTimeout(2, [8 9])"}},
      {"62 del pack", 62, F().u32(0), {"RecvDelPack(0, 0, 7)"}, 0, true},
      {"62 del pack refused", 62, F().u32(1), {"RecvDelPack(-1, 2041, 7)"}, 0, true},
      {"62 unknown sequence", 62, F().u32(0), {}, -1},
      {"63 give buy pack", 63, F().u32(0).u32(1).u32(2).u32(3), {"RecvGiveBuyPack(0, 0, 3, 1, 2)"}},
      {"63 give buy pack 5", 63, F().u32(5).u32(1).u32(2).u32(3), {"RecvGiveBuyPack(-1, 2039, 3, 1, 2)"}},
      {"63 give buy pack other", 63, F().u32(-8).u32(1).u32(2).u32(3), {"RecvGiveBuyPack(-1, 2034, 3, 1, 2)"}},
      {"64 present goods", 64, F().u32(5).u16(6).u32(7).str("day"), {"RecvPresentGoods(5, 7, 6, \"day\")"}},
      {"65 create room", 65, createRoomBody(), {"RecvCreateRoom(0, 0, " + room8 + ")"}},
      {"65 create room refused", 65, F().u32(1), {"RecvCreateRoom(-1, 3049, null)"}},
      {"67 leave room", 67, F().u32(300), {"RecvLeaveRoom(300)"}},
      {"68 room list ex",
       68,
       F().u32(1).u32(5).u8(9).str("ip").u16(1).str("n").u8(1).u8(2).u8(3).u8(1).str("ip2"),
       {"RecvRoomListEx(0, {count=1 [player=0 room=5 ip=\"ip\":1 ip2=\"ip2\" name=\"n\" pwd=1 score=2 vote=3 max=9 "
        "valid=1]})"}},
      // Both counts come with all their entries, so only the count bound decides.
      {"68 count 2000", 68, roomListEx(2000), {"RecvRoomListEx(0, {count=2000 [player=0 room=0 ..."}},
      {"68 count 2001", 68, roomListEx(2001), {}, -1},
      {"69 room simple info ex",
       69,
       F().u16(1).u32(4).u8(1).u8(2).u8(3),
       {"RecvGetRoomSimpleInfoEx(0, 2000, {count=1 [4 \"\" 0 1 2 3 0 0 0 0]}, 2)"}},
      {"70 level up", 70, F().u32(5).u8(3), {"RecvLevelUp(5, 3)"}},
      {"71 vip change", 71, F().u32(5).u32(2).u8(1), {"RecvVipChange(5, 2, 1)"}},
      {"72 level exp", 72, F().u32(500).u32(3), {"RecvLevelExp(500, 3)"}},
      {"73 use pack", 73, F().u32(0), {"RecvUsePack(0, 0, 7)"}, 0, true},
      {"73 use pack refused", 73, F().u32(2), {"RecvUsePack(-1, 2042, 7)"}, 0, true},
      {"74 gift top list",
       74,
       F().str("Top").u16(1).u32(1).u32(2).str("Ann").u32(3),
       {"RecvGetGiftTopList({count=1 title=\"Top\" [1 2 \"Ann\" 3]})"}},
      {"75 online time", 75, F().u32(5).u32(6).u32(7), {"RecvGetOnlineTime(5, 6, 7)"}},
      {"76 luck multiple", 76, F().u32(1).u32(2).u32(3).u32(4), {"RecvLuckMultiple(2, 1, 3, 4)"}},
      {"77 add friend refused", 77, F().u32(5), {"RecvAddFriend(-1, 2007, 5)"}},
      {"78 new user task", 78, F().u16(3), {"RecvGetNewUserTask(3)"}},
      {"79 task step", 79, F().u32(0).u32(1).u32(2).u32(3).u32(4), {"RecvTaskStep(0, 0, 1, 2, 3, 4)"}},
      {"79 task step 1", 79, F().u32(1), {"RecvTaskStep(0, 0, 0, 0, 0, 0)"}},
      {"79 task step 3", 79, F().u32(3), {"RecvTaskStep(3, 2045, 0, 0, 0, 0)"}},
      {"79 task step other", 79, F().u32(4), {}},
      {"80 task gift", 80, F().u32(0).u32(1).u32(2).str("t"), {"RecvTaskGift(0, 0, 1, 2, \"t\")"}},
      {"80 task gift refused", 80, F().u32(4), {"RecvTaskGift(4, 2045, 0, 0, \"\")"}},
      {"82 create room notify", 82, createRoomBody(), {"RecvCreateRoomNotify(0, 0, " + room8 + ")"}},
      {"82 create room notify refused", 82, F().u32(2), {"RecvCreateRoomNotify(-1, 3049, null)"}},
      {"83 system broad", 83, F().str("hey"), {"RecvSystemBroad(2, \"hey\", 3)"}},
      {"84 both parts",
       84,
       F().u8(1).str("b").u8(1).str("n").u32(9),
       {"RecvSystemBroad(1, \"b\", 1)", "RecvSystemNotice(\"n\", 1, 1, 9)"}},
      {"84 nothing", 84, F().u8(0).u8(0), {"RecvSystemBroad(0, null, 0)"}},
      {"86 pack clear", 86, F(), {"RecvPackClear()"}},
      {"87 user seel", 87, F().u32(1).u32(2), {"RecvGetUserSeel(1, 2)"}},
      {"88 user seel none", 88, F(), {"RecvGetUserSeel(0, -1)"}},
      {"90 group version", 90, F().u32(12), {"RecvGroupVersion(12)"}},
      {"91 group info", 91, F().u16(1).u16(3).str("Group").u16(0), {"RecvGetGroupInfo(1, [{3 \"Group\" 0}])"}},
      {"92 rooms in group", 92, F().u16(3).u16(2).u32(10).u32(11), {"RecvGetRoomListInGroup(3, 2, [10 11])"}},
      {"1000 renew shop", 1000, F().str("shop"), {"RecvRenewShop(0, \"shop\", 4)"}},
      {"1000 empty shop", 1000, F().str(""), {}, -1},
      {"1002 room list change", 1002, F().u32(3), {"RecvRoomListChange(3)"}},
      {"1003 leave room", 1003, F().u32(3), {"RecvLeaveRoom(3)"}},
      {"1005 update my info", 1005, F(), {"RecvUpdataMyInfo()"}},
      {"1006 room user count", 1006, F().u32(3), {"RecvRoomUserCount(3)"}},
      {"1007 goods change", 1007, F(), {"RecvGoodsChange()"}},
      {"1008 nothing", 1008, F().u16(0).u16(0), {}},
      {"1008 equal counts",
       1008,
       F().u16(2).u32(1).u32(2).u16(2).u32(3).u32(4),
       {"RecvRoomUserCount(3)", "RecvRoomUserCount(4)"}},
      {"1008 removed and added",
       1008,
       F().u16(2).u32(1).u32(2).u16(3).u32(3).u32(4).u32(5),
       {"RecvLeaveRoom(1)", "RecvLeaveRoom(2)", "RecvRoomListChange(3)", "RecvRoomListChange(4)",
        "RecvRoomListChange(5)"}},
      {"1008 removed only", 1008, F().u16(1).u32(1).u16(0), {"RecvLeaveRoom(1)"}},
      {"1008 count beyond the frame", 1008, F().u16(60000).u32(1), {}, -1},
      {"1009 user flag", 1009, F().u32(3).u16(4), {"RecvUserFlagNotify(3, 4)"}},
      {"1010 room logo", 1010, F().u32(3).str("logo.png"), {"RecvRoomLogoNotify(3, \"logo.png\", 8)"}},
      {"1011 log server", 1011, F().str("9.9.9.9").u16(2000), {"RecvUploadLogServer(\"9.9.9.9\", 2000)"}},
      {"4 is ignored", 4, F().u32(1), {}},
      {"1001 is ignored", 1001, F(), {}},
      {"unknown command", 500, F().u32(1), {}},
  };
  // 36: every text keeps its size - 1; a long name is cut and the rest skipped.
  FrameBuilder info;
  // The 60-character name is expected back as 49 characters, and the fields behind it must still
  // line up, so the decoder has to step over the 11 characters it drops.
  info.u32(1).u32(2).str(std::string(60, 'n')).u8(1).u32(3).u32(4).u32(5).str("cd").str("sf").u32(6).str("dl");
  info.str("1").str("intro").str("1.2.3.4").u16(80).str("content").str("ud").str("logo").u32(7).u32(8).u32(9);
  // The 77 is what the expected text shows as maxUsers. The 6 written earlier, between "sf" and
  // "dl", appears nowhere in it, so a change that keeps the earlier number fails this row.
  info.u32(10).u32(77).str("5.6.7.8");
  rows.push_back({"36 room info",
                  36,
                  info,
                  {"RecvGetRoomInfo(0, {idx=1 hall=2 name=\"" + std::string(49, 'n') +
                   "\" pwd=1 type=3 state=4 master=5 created=\"cd\" sort=\"sf\" maxUsers=77 deadline=\"dl\" "
                   "audit=\"1\" introduce=\"intro\" ip=\"1.2.3.4\":80 ip2=\"5.6.7.8\" content=\"content\" "
                   "updated=\"ud\" logo=\"logo\" chat=7 inout=8 useronly=9 close=10})"}});
  // 60, 61 and 74 keep their first 100, 100 and 50 entries.
  FrameBuilder pack, timeout, top;
  // The leading 4 is no count; it comes back as the last argument of RecvGetPack. The 101 after it
  // is the item count, one above the number kept.
  pack.u32(4).u32(101);
  timeout.u32(101);
  top.str("T").u16(51);
  // One loop fills all three bodies. Each uses i as its identifying number, so the last number in
  // the expected text tells exactly where the decoder stopped keeping entries.
  for (int i = 0; i < 101; ++i) {
    pack.u32(i).u16(1).u8(0).u32(2).str("d").u8(0);
    timeout.u32(i);
    // Writes 51 entries, i from 0 to 50, to match the count of 51 in the header. The last one kept
    // is then number 49.
    if (i < 51) top.u32(1).u32(i).str("n").u32(2);
  }
  // The closing bracket right behind item 99 shows that item 100 was dropped, and the 100 after it
  // that the reported count is the clipped one. Extra items are no error here and the result stays
  // 0, unlike command 68, where a count of 2001 is refused as a whole.
  rows.push_back({"60 more than 100 items",
                  60,
                  pack,
                  {"RecvGetPack(0, 0, [{0 1 0 2 \"d\" 0} ..."},
                  0,
                  false,
                  {"{99 1 0 2 \"d\" 0}], 100, 4)"}});
  // The same clipping for plain ids: 101 are sent, the call reports 100, and the list has to end
  // with 98 99.
  rows.push_back({"61 more than 100 ids", 61, timeout, {"RecvPackTimeout(100, [0 1 2 ..."}, 0, false, {" 98 99])"}});
  // Here the count is part of the printed record, so count=50 at the start and entry 49 directly
  // before the closing brace together pin the limit.
  rows.push_back({"74 more than 50 entries",
                  74,
                  top,
                  {"RecvGetGiftTopList({count=50 title=\"T\" ..."},
                  0,
                  false,
                  {"[1 49 \"n\" 2]}"}});
  return rows;
}

// Holds no state of its own. The recorder and the context are created in the test body, so no row
// sees the calls or requests of another.
class LobbyReplies : public ::testing::TestWithParam<ReplyRow> {};

// Runs one row through decodeLobbyCommand and leaves the comparison to checkRow. The recorder is
// declared before the context that points to it, so it is destroyed after it.
TEST_P(LobbyReplies, ProducesItsCall) {
  RecordingResponse recording;
  FakeReplyContext ctx(&recording);
  ac::testing::checkRow(GetParam(), &ac::decodeLobbyCommand, ctx, recording);
}

// Calls lobbyRows once more for the parameters and turns each case name into a test name.
// GoogleTest requires these names to be unique and does not accept spaces or punctuation in them.
INSTANTIATE_TEST_SUITE_P(Catalogue, LobbyReplies, ::testing::ValuesIn(lobbyRows()),
                         [](const ::testing::TestParamInfo<ReplyRow>& info) {
                           std::string name;
                           // Each character that is not a letter or digit becomes an underscore,
                           // so "1 login ret -2" turns into "1_login_ret__2". The cast is needed
                           // because isalnum is undefined for negative char values.
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           // Two case names that differ only in punctuation would become equal
                           // after the replacement; the row index at the end keeps them apart.
                           return name + "_" + std::to_string(info.index);
                         });

// Guards against a listed command that has no row. It works in one direction only: rows for
// commands outside the list, such as 4, 500 and 1001, which expect no call, pass unnoticed.
TEST(LobbyRepliesCoverage, EveryCatalogueCommandHasARow) {
  // Kept by hand, so a newly decoded command must be added here as well as to lobbyRows, or its
  // missing row goes undetected.
  const int commands[] = {1,  2,  3,  5,  6,  7,  8,  9,  10,   11,   12,   13,   14,   15,   16,   17,   18,   19,
                          22, 23, 24, 25, 26, 28, 29, 30, 33,   34,   35,   36,   38,   39,   40,   41,   42,   43,
                          44, 46, 47, 48, 49, 51, 52, 53, 54,   55,   56,   57,   58,   59,   60,   61,   62,   63,
                          64, 65, 67, 68, 69, 70, 71, 72, 73,   74,   75,   76,   77,   78,   79,   80,   81,   82,
                          83, 84, 86, 87, 88, 90, 91, 92, 1000, 1002, 1003, 1005, 1006, 1007, 1008, 1009, 1010, 1011};
  const auto rows = lobbyRows();
  for (int command : commands) {
    bool found = false;
    // One row of whatever kind is enough, even one that expects a failure, so a hit here does not
    // mean that the success path is covered.
    for (const auto& row : rows) found = found || row.command == command;
    // EXPECT lets the loop go on, so a single run names every command that lacks a row.
    EXPECT_TRUE(found) << command;
  }
}

// Checks what a login leaves behind in the context, which the recorded call text does not show:
// first for a complete reply, then for one that breaks off in the middle.
TEST(LobbyLogin, InstallsKeyAndOwnIdx) {
  RecordingResponse recording;
  FakeReplyContext ctx(&recording);
  // The login needs a pending request under the same sequence. Without one the decoder returns -1,
  // as the unknown sequence row for command 1 expects.
  ctx.addPending(ac::testing::kSequence, 1, 7);
  FrameBuilder body = loginBody(0, 5);
  // The bytes get a named variable so that they live at least as long as the stream, which is
  // handed a bare pointer to them.
  auto frame = body.frame();
  ac::BinaryReadStream in(frame.data(), uint32_t(frame.size()));
  // ASSERT stops the test here on failure, since the key and idx checks below make sense only
  // after a successful login.
  ASSERT_EQ(ac::decodeLobbyCommand(1, ac::testing::kSequence, in, ctx), 0);
  EXPECT_TRUE(ctx.keyed);
  // Takes 16 bytes by explicit length, so the comparison does not depend on a terminator behind
  // the key.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx.sessionKey), 16), "0123456789abcdef");
  // 900 is the idx that loginBody puts into the user record, not the 7 stored with the request.
  EXPECT_TRUE(ctx.isOwnIdx(900));

  // A frame that fails after the key still leaves the tunnel keyed; ret 1 stores no own idx.
  FakeReplyContext second(&recording);
  second.addPending(ac::testing::kSequence, 1, 7);
  FrameBuilder cut;
  // The body ends right after the idx, so the first text of the user record is missing and
  // decoding fails there, after the key has already been read.
  cut.u32(1).str("k").u32(5);
  auto f2 = cut.frame();
  ac::BinaryReadStream in2(f2.data(), uint32_t(f2.size()));
  EXPECT_EQ(ac::decodeLobbyCommand(1, ac::testing::kSequence, in2, second), -1);
  EXPECT_TRUE(second.keyed);
  EXPECT_EQ(second.sessionKey[0], 'k');
  // The byte behind a one-character key has to be zero, so a short key is not followed by leftover
  // data.
  EXPECT_EQ(second.sessionKey[1], 0);
  EXPECT_FALSE(second.ownIdxSet);
  // The request must be released on the failure path too; otherwise it would stay queued for a
  // reply that has already arrived.
  EXPECT_TRUE(second.pending.empty());
}

// One command decoded without a handler, with the outcome that the test demands for it.
struct NoHandlerRow {
  uint16_t command;
  FrameBuilder body;
  int result;
  // Tells whether a request is queued before decoding. Commands that look up their request need
  // this to get as far as the handler check; 39 with an unknown sequence, for instance, already
  // returns -1.
  bool pending;
  // Text of the last trace line, or null when the decoder must not trace at all.
  const char* trace;
};

// Without a handler a command falls into one of two groups. Some refuse the frame with -1 and a
// trace line, others quietly accept it with 0. In both groups a queued request must be gone
// afterwards.
TEST(LobbyWithoutHandler, RejectsOrConsumes) {
  // Refusal does not depend on the reply being a success: 59 carries -1 as its return code and
  // still expects a trace. 59 and 63 use a different trace text from the other refusing commands.
  // The last three rows are the quiet group, and 13 shows that its request is consumed although
  // nobody is told.
  const NoHandlerRow rows[] = {
      {8, F().u32(1).u32(2).str("x"), -1, false, "ResponseBase is NULL"},
      {39, F().u32(0).u32(1).u32(2), -1, true, "ResponseBase is NULL"},
      {43, F().u32(1).u32(2).u32(3).u32(4).u8(5), -1, false, "ResponseBase is NULL"},
      {47, F().u32(0), -1, true, "ResponseBase is NULL"},
      {48, F().u32(0).u32(0).u32(0), -1, false, "ResponseBase is NULL"},
      {49, F().u32(1), -1, false, "ResponseBase is NULL"},
      {55, F().u32(0).u32(1).str("x"), -1, false, "ResponseBase is NULL"},
      {59, F().u32(-1), -1, false, "get buy data ResponseBase is error"},
      {63, F().u32(0).u32(1).u32(2).u32(3), -1, false, "get buy data ResponseBase is error"},
      {7, F().u32(1).str("x"), 0, false, nullptr},
      {13, F().u32(0), 0, true, nullptr},
      {1008, F().u16(1).u32(1).u16(0), 0, false, nullptr},
  };
  for (const auto& row : rows) {
    // A new context for each row keeps traces and queued requests of earlier rows out of the
    // checks below.
    FakeReplyContext ctx(nullptr);
    if (row.pending) ctx.addPending(ac::testing::kSequence, row.command, 7);
    FrameBuilder body(row.body);
    auto frame = body.frame();
    ac::BinaryReadStream in(frame.data(), uint32_t(frame.size()));
    EXPECT_EQ(ac::decodeLobbyCommand(row.command, ac::testing::kSequence, in, ctx), row.result) << row.command;
    // This proves a release only for the rows that queued a request, which are 39, 47 and 13. For
    // the others the queue was empty from the start.
    EXPECT_TRUE(ctx.pending.empty()) << row.command;
    if (row.trace) {
      // Must be an ASSERT, because back() on an empty container is undefined. When it fires, the
      // rows after this one are not run.
      ASSERT_FALSE(ctx.traces.empty()) << row.command;
      // Only the last trace is compared, so earlier trace lines from the same decode would not
      // fail the row.
      EXPECT_EQ(ctx.traces.back(), row.trace) << row.command;
    } else {
      EXPECT_TRUE(ctx.traces.empty()) << row.command;
    }
  }
}

}  // namespace
