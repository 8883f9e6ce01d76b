/*
 * Pairs request calls with the exact bytes they are expected to put on the wire. A test walks the
 * table in order, runs a row's call and, if the row has a frame, receives one from the server on
 * that side and compares the two. Order matters around a null frame: the row after it must use the
 * same side and have a frame, since that frame arriving next shows that nothing was sent before
 * it. The shared arrays and the two record builders use unequal values, so a swapped or dropped
 * field changes the bytes.
 */
#pragma once
// One row per request method: the call and its frame before ciphering
// (length, tag, command, sequence, fields); SSSSSSSS is a counter value.
// A null frame: admitted, never sent.
#include <cstring>

#include "wire/RequestBase.h"
#include "wiretalk/request/RequestRecords.h"

namespace cattest {

// Selects the server and its key together. In the table lobby frames carry tag 5B and commands up
// to 005C, room frames tag 41 and commands from 03EA, so a row whose side and frame disagree
// cannot pass.
enum Side { kLobby, kRoom };

// An aggregate filled by position: new fields belong at the end, or every row has to change with
// them.
struct Row {
  // Printed when a row fails, and also compared as text: the rows named DelPack and UsePack are
  // expected to be admitted with the lobby connected but not logged in. Overloads and variants
  // carry their arguments in the name to stay distinct.
  const char* name;
  // The server that is read after the call. With the wrong side the test would wait at a server
  // that gets nothing, and the real frame would stay pending for a later row.
  Side side;
  // A plain function pointer, which a lambda converts to only if it captures nothing; arguments
  // therefore have to be literals, locals of the lambda or the globals below. The result is 0 when
  // the request is admitted, also for rows that send nothing, and -1 when it is refused.
  int (*call)(RequestBase&);
  // Hex text, spaced by field. The length counts the whole frame, itself included: ApplyAddFriend
  // has 2 + 1 + 2 + 4 + 4 + 1 = 14, written 000E. Texts carry a 16-bit length and no terminator. A
  // sequence written as digits has to match exactly, while SSSSSSSS accepts a value above the last
  // one seen. InviteJoinRoom(9, 5) puts its second argument in the sequence position, so 00000005
  // there is not a counter value.
  const char* frame;
};

// Inline, so that all sources including this header share one array. Sent with a count of 2 it
// gives 00000003 00000004; GetUserSeel passes 1, and the missing 4 shows that the count is obeyed.
// The count is four bytes wide in GetUserInfo but one in DelPack, hence 9 + 1 + 8 = 18 bytes
// there.
inline int g_ids[] = {3, 4};
// Ids for ApprovelResult. Mode 1 sends both under command 001A; modes 0 and 2 send the first alone
// under 001C, and the mode itself is not in the frame. As hex they read 0A and 0B, which also
// shows up a number written as decimal digits.
inline int g_ten[] = {10, 11};
// Each entry is a 16-bit id and a one-byte amount. Buying sends a count and both entries, 02 0102
// 03 0A0B 01. Presenting sends the receiver 00000055 and the first id alone, so the second entry
// and the amounts have to be absent although the count passed is 2.
inline ResultData_Buy g_buy[] = {{0x0102, 3}, {0x0A0B, 1}};

// Covers the cases of flattening groups into parts. Parts are handed to the groups in order, each
// group taking as many as its second number says, and each part is written as its id, its group's
// first number and, if nonzero, its value. The fields are 05 03, then 0010 0002, then 0011 0002
// 00000007, then 0012 FFFD: 18 bytes, or 27 with the head. CreateAvatar puts the nickname in
// front, 2 + 2 bytes more, for 31.
inline ResultData_Avatar_Updata Avatar() {
  ResultData_Avatar_Updata a{};
  a.kind = 5;
  // Equal to the sum of the first three group sizes, 2 + 0 + 1. The frame ends after the third
  // part, so the fourth group's five must not be added.
  a.partCount = 3;
  // Two parts in one group: its number 0002 has to be repeated for ids 0010 and 0011.
  a.groups[0] = {2, 2};
  // An empty group in the middle takes no part and leaves no trace: 9 appears nowhere in the
  // frame, and the next group still starts at part 2.
  a.groups[1] = {9, 0};
  // The negative number checks the widening to 16 bits: -3 has to become FFFD, not 00FD.
  a.groups[2] = {-3, 1};
  a.groups[3] = {4, 5};  // past partCount
  a.partIds[0] = 0x10;
  a.partIds[1] = 0x11;
  a.partIds[2] = 0x12;
  // The only nonzero value, given to the middle part. That part takes 8 bytes and its neighbours
  // 4, so a value written for all parts or for the wrong one shifts the rest of the frame.
  a.partValues[1] = 7;
  return a;
}

// A room with four different options, to fix their order on the wire: 02 03 04 01, that is B, C, D
// and then A. The fields take 6 + 4 + 4 bytes, and with the head of 9 the frame is 23, written
// 0017.
inline ResultData_CreateRoom NewRoom() {
  ResultData_CreateRoom r{};
  // The copy includes the terminator, but the frame holds just the four characters after their
  // length 0004.
  std::strcpy(r.name, "Room");
  // First of the options in the record but last on the wire, directly before the password.
  r.optionA = 1;
  // Shorter than the name, so the two texts cannot be exchanged without changing the frame.
  std::strcpy(r.password, "pw");
  r.optionB = 2;
  r.optionC = 3;
  r.optionD = 4;
  return r;
}

// Wraps one call; undefined again after the table so that a source including this header can
// define its own CALL. Several calls pass arguments that have to be narrowed or cut:
// GetRoomListInGroup(70000) sends 1170, the low 16 bits of 0x11170, and GetRoomListEx(0, 0x1FF)
// sends FFFFFFFF, its low byte sign-extended. ChangeNickName("Bo", 99) stops at the end of the
// text, whereas SetRoomPassword("pw", 4) pads with zeros to the given length.
#define CALL(expr) [](RequestBase& a) { return a.expr; }

// clang-format off
inline const Row kRows[] = {
    // Users and friends.
    {"GetUserInfo(idx)", kLobby, CALL(GetUserInfo(7)), "0011 5B 0005 SSSSSSSS 00000001 00000007"},
    {"GetUserInfo(list)", kLobby, CALL(GetUserInfo(g_ids, 2)), "0015 5B 0005 SSSSSSSS 00000002 00000003 00000004"},
    {"GetUserSeel", kLobby, CALL(GetUserSeel(g_ids, 1)), "0011 5B 0057 SSSSSSSS 00000001 00000003"},
    {"GetFriendListWithUserInfo", kLobby, CALL(GetFriendListWithUserInfo()), "000A 5B 0010 00000000 01"},
    {"GetFriendListWithoutUserInfo", kLobby, CALL(GetFriendListWithoutUserInfo()), "000A 5B 0010 SSSSSSSS 00"},
    {"GetBlackListWithUserInfo", kLobby, CALL(GetBlackListWithUserInfo()), "000A 5B 0011 00000000 01"},
    {"GetBlackListWithoutUserInfo", kLobby, CALL(GetBlackListWithoutUserInfo()), "000A 5B 0011 SSSSSSSS 00"},
    {"AddFriend", kLobby, CALL(AddFriend(0x12345678)), "000D 5B 000B SSSSSSSS 12345678"},
    {"AddBlack", kLobby, CALL(AddBlack(1, 2)), "000D 5B 000D SSSSSSSS 00000002"},
    {"DelFriend", kLobby, CALL(DelFriend(1, 3)), "000D 5B 000E SSSSSSSS 00000003"},
    {"DelBlack", kLobby, CALL(DelBlack(1, 4)), "000D 5B 000F SSSSSSSS 00000004"},
    {"ApplyAddFriend", kLobby, CALL(ApplyAddFriend(5, 1)), "000E 5B 0031 SSSSSSSS 00000005 01"},
    {"QueryFriendLocation", kLobby, CALL(QueryFriendLocation(1, 6)), "000D 5B 002E SSSSSSSS 00000006"},
    {"GetLobbyInfo", kLobby, CALL(GetLobbyInfo(1, 7)), "000D 5B 002A SSSSSSSS 00000007"},
    {"GetPartInfo", kLobby, CALL(GetPartInfo(1, 8)), "000D 5B 002F SSSSSSSS 00000008"},
    {"GetOnlineTime", kLobby, CALL(GetOnlineTime(9)), "000D 5B 004B SSSSSSSS 00000009"},
    // Clubs.
    {"GetClubListWithUserInfo", kLobby, CALL(GetClubListWithUserInfo()), "000A 5B 001D 00000000 01"},
    {"GetClubListWithoutUserInfo", kLobby, CALL(GetClubListWithoutUserInfo()), "000A 5B 001D 00000000 00"},
    {"ApplyAddClub", kLobby, CALL(ApplyAddClub(1, 0x20)), "000D 5B 0016 SSSSSSSS 00000020"},
    {"ApplyExitClub", kLobby, CALL(ApplyExitClub(1, 2)), "0009 5B 0017 SSSSSSSS"},
    {"GetApplyListCount", kLobby, CALL(GetApplyListCount(1, 0x21, 3)), "000D 5B 0018 SSSSSSSS 00000021"},
    {"GetApplyList", kLobby, CALL(GetApplyList(1, 2, 3, 4, 5)), "0015 5B 0019 SSSSSSSS 00000002 00000003 00000004"},
    {"ApprovelResult(1)", kLobby, CALL(ApprovelResult(2, g_ten, 1)), "0015 5B 001A 00000000 00000002 0000000A 0000000B"},
    {"ApprovelResult(0)", kLobby, CALL(ApprovelResult(1, g_ten, 0)), "0011 5B 001C 00000000 00000001 0000000A"},
    {"ApprovelResult(2)", kLobby, CALL(ApprovelResult(1, g_ten, 2)), "0011 5B 001C 00000000 00000001 0000000A"},
    {"CreateClub", kLobby, CALL(CreateClub(1, "ab", "cde", "", "f", 9)), "0017 5B 0012 SSSSSSSS 0002 6162 0003 636465 0000 0001 66"},
    {"DismissClub", kLobby, CALL(DismissClub(1, 2)), "0009 5B 0013 SSSSSSSS"},
    {"GetClubInfo", kLobby, CALL(GetClubInfo(1, 0x30)), "000D 5B 001E SSSSSSSS 00000030"},
    {"ChangeClubInfo", kLobby, CALL(ChangeClubInfo(1, 2, "x")), nullptr},
    {"ChangeClubAssistant", kLobby, CALL(ChangeClubAssistant(1, 2, 3)), nullptr},
    // Chat, speakers, system messages.
    {"ChatToUser", kLobby, CALL(ChatToUser(0x0102, "hi")), "0011 5B 0007 00000000 00000102 0002 6869"},
    {"SendChatToUser", kLobby, CALL(SendChatToUser(3, "a\0b", 3)), "0012 5B 0007 00000000 00000003 0003 610062"},
    {"ChatToClub", kLobby, CALL(ChatToClub(77, "yo")), "000D 5B 0008 00000000 0002 796F"},
    {"SendChatToClub", kLobby, CALL(SendChatToClub("xyz", 2)), "000D 5B 0008 00000000 0002 7879"},
    {"ChatToLobby", kLobby, CALL(ChatToLobby("")), "000B 5B 0009 00000000 0000"},
    {"ChatToAll", kLobby, CALL(ChatToAll("A")), "000C 5B 000A 00000000 0001 41"},
    {"BroadAll", kLobby, CALL(BroadAll("hey")), "000E 5B 0027 SSSSSSSS 0003 686579"},
    {"SendSpeakerToAll", kLobby, CALL(SendSpeakerToAll("ab", 2)), "000D 5B 0027 SSSSSSSS 0002 6162"},
    {"BroadLobby", kLobby, CALL(BroadLobby(4, "x")), "0010 5B 0028 SSSSSSSS 00000004 0001 78"},
    {"SendSpeakerToLobby", kLobby, CALL(SendSpeakerToLobby(5, "xy", 2)), "0011 5B 0028 SSSSSSSS 00000005 0002 7879"},
    {"SendSysteInfo", kLobby, CALL(SendSysteInfo(const_cast<char*>("info"), 4)), "000F 5B 0059 00000001 0004 696E666F"},
    {"GetSystemBroad", kLobby, CALL(GetSystemBroad()), "0009 5B 0054 SSSSSSSS"},
    // Room lists, avatar, shop, pack, tasks.
    {"GetRoomList(a)", kLobby, CALL(GetRoomList(5)), "0009 5B 0023 SSSSSSSS"},
    {"GetRoomListEx(0, 2)", kLobby, CALL(GetRoomListEx(0, 2)), "000D 5B 0044 SSSSSSSS 00000002"},
    {"GetRoomListEx(0, 0x1FF)", kLobby, CALL(GetRoomListEx(0, 0x1FF)), "000D 5B 0044 SSSSSSSS FFFFFFFF"},
    {"GetRoomListEx(7, 99)", kLobby, CALL(GetRoomListEx(7, 99)), "0009 5B 0023 SSSSSSSS"},
    {"GetRoomList(a, b)", kLobby, CALL(GetRoomList(6, 1)), "000D 5B 0030 SSSSSSSS 00000006"},
    {"GetRoomInfo", kLobby, CALL(GetRoomInfo(9, 2, g_ids)), "0015 5B 0024 00000000 00000002 00000003 00000004"},
    {"GetTmpRoomInfo", kLobby, CALL(GetTmpRoomInfo(3)), "000D 5B 0052 00000000 00000003"},
    {"GetRoomSimpleInfo", kLobby, CALL(GetRoomSimpleInfo()), "0009 5B 0034 SSSSSSSS"},
    {"GetRoomSimpleInfoEx(99)", kLobby, CALL(GetRoomSimpleInfoEx(99)), "0009 5B 0034 SSSSSSSS"},
    {"GetRoomSimpleInfoEx(2)", kLobby, CALL(GetRoomSimpleInfoEx(2)), "0009 5B 0045 SSSSSSSS"},
    {"GetGroupInfo", kLobby, CALL(GetGroupInfo()), "0009 5B 005B 00000001"},
    {"GetRoomListInGroup", kLobby, CALL(GetRoomListInGroup(70000)), "000B 5B 005C 00000001 1170"},
    {"CreateRoom", kLobby, [](RequestBase& a) { auto r = NewRoom(); return a.CreateRoom(&r); },
     "0017 5B 0041 SSSSSSSS 0004 526F6F6D 02 03 04 01 0002 7077"},
    {"CreateAvatar", kLobby, [](RequestBase& a) { auto v = Avatar(); return a.CreateAvatar(const_cast<char*>("nk"), &v); },
     "001F 5B 0026 SSSSSSSS 0002 6E6B 05 03 0010 0002 0011 0002 00000007 0012 FFFD"},
    {"ChangeAvatar", kLobby, [](RequestBase& a) { auto v = Avatar(); return a.ChangeAvatar(&v); },
     "001B 5B 0039 SSSSSSSS 05 03 0010 0002 0011 0002 00000007 0012 FFFD"},
    {"ChangeNickName", kLobby, CALL(ChangeNickName(4, const_cast<char*>("Bo"), 99)), "0011 5B 0006 SSSSSSSS 00000004 0002 426F"},
    {"BuyPack(buy)", kLobby, CALL(BuyPack(g_buy, 2, 0, 0)), "0010 5B 003B SSSSSSSS 02 0102 03 0A0B 01"},
    {"BuyPack(present)", kLobby, CALL(BuyPack(g_buy, 2, 1, 0x55)), "000F 5B 003F SSSSSSSS 00000055 0102"},
    {"GetPack", kLobby, CALL(GetPack()), "0009 5B 003C SSSSSSSS"},
    {"DelPack", kLobby, CALL(DelPack(1, g_ids, 2)), "0012 5B 003E SSSSSSSS 02 00000003 00000004"},
    {"UsePack", kLobby, CALL(UsePack(8)), "000D 5B 0049 SSSSSSSS 00000008"},
    {"GetNewUserTask", kLobby, CALL(GetNewUserTask()), "0009 5B 004E SSSSSSSS"},
    {"TaskStep", kLobby, CALL(TaskStep(3)), "000B 5B 004F SSSSSSSS 0003"},
    {"TaskGift", kLobby, CALL(TaskGift(-1)), "000B 5B 0050 SSSSSSSS FFFF"},
    {"GetGiftInfo", kLobby, CALL(GetGiftInfo()), "0009 5B 0051 SSSSSSSS"},
    {"GetGiftTopList", kLobby, CALL(GetGiftTopList()), "0009 5B 004A SSSSSSSS"},
    // Room session.
    {"EnterRoom", kRoom, CALL(EnterRoom(1, 0x99, "pw")), "0011 41 03EA SSSSSSSS 00000099 0002 7077"},
    {"GetRoomAllInfomation", kRoom, CALL(GetRoomAllInfomation(5)), "0009 41 03EF SSSSSSSS"},
    {"RoomKeepAlive", kRoom, CALL(RoomKeepAlive()), "0009 41 03EC SSSSSSSS"},
    {"GetRoomPanelInfo", kRoom, CALL(GetRoomPanelInfo(5)), "0009 41 0444 SSSSSSSS"},
    {"LeaveRoom", kRoom, CALL(LeaveRoom()), "0009 41 03EB SSSSSSSS"},
    {"ExitRoomMember", kRoom, CALL(ExitRoomMember()), "0009 41 0443 SSSSSSSS"},
    // Microphone queue and video-jockey microphone.
    {"RoomWaitMic", kRoom, CALL(RoomWaitMic(1, -2, 3)), "000E 41 03F0 SSSSSSSS 0001 FFFE 03"},
    {"RoomCancleWaitMic", kRoom, CALL(RoomCancleWaitMic(4)), "000D 41 03F1 SSSSSSSS 00000004"},
    {"RoomWaitMicPK", kRoom, CALL(RoomWaitMicPK(5, 6, 7)), "0011 41 03F4 SSSSSSSS 00000005 0006 0007"},
    {"RoomCancleWaitMicPK", kRoom, CALL(RoomCancleWaitMicPK(8)), "000D 41 03F5 SSSSSSSS 00000008"},
    {"RoomUpWaitMic", kRoom, CALL(RoomUpWaitMic(1, 2, 3)), "000F 41 03F8 SSSSSSSS 01 00000002 03"},
    {"RoomDownWaitMic", kRoom, CALL(RoomDownWaitMic(4, 5, 6)), "000F 41 03FA SSSSSSSS 04 00000005 06"},
    {"RoomOnMicReadyOK", kRoom, CALL(RoomOnMicReadyOK()), "0009 41 03FD 00000001"},
    {"RoomOffMicReady", kRoom, CALL(RoomOffMicReady()), "0009 41 03FF 00000001"},
    {"RoomScore", kRoom, CALL(RoomScore("0123456789", 10)), "0015 41 0401 00000001 000A 30313233343536373839"},
    {"RoomOnvjMic", kRoom, CALL(RoomOnvjMic()), "0009 41 040E 00000001"},
    {"RoomOffvjMic", kRoom, CALL(RoomOffvjMic()), "0009 41 0410 00000001"},
    {"RoomGivOnevjMic", kRoom, CALL(RoomGivOnevjMic(7)), "000D 41 0413 00000001 00000007"},
    {"RoomGiveOffvjMic", kRoom, CALL(RoomGiveOffvjMic(8)), "000D 41 0414 00000001 00000008"},
    {"RoomGiveOffMic", kRoom, CALL(RoomGiveOffMic(9)), "000D 41 0415 00000001 00000009"},
    {"InviteMic", kRoom, CALL(InviteMic(10)), "000D 41 0415 00000001 0000000A"},
    {"ApplyGetVJmic", kRoom, CALL(ApplyGetVJmic(11, 1)), "000E 41 0448 00000001 0000000B 01"},
    // Room chat, notice, gifts, income, invitations.
    {"RoomPrivateChat", kRoom, CALL(RoomPrivateChat(1, 12, "hi")), "0011 41 040C 00000001 0000000C 0002 6869"},
    {"RoomPublicChat", kRoom, CALL(RoomPublicChat("yo")), "000D 41 040D 00000001 0002 796F"},
    {"SendChatToRoom", kRoom, CALL(SendChatToRoom("abc", 3)), "000E 41 040D 00000001 0003 616263"},
    {"SendRoomNotice(text)", kRoom, CALL(SendRoomNotice("n")), "000C 41 041B 00000001 0001 6E"},
    {"SendRoomNotice(buffer)", kRoom, CALL(SendRoomNotice("nm", 2)), "000D 41 041B 00000001 0002 6E6D"},
    {"SendFlower", kRoom, CALL(SendFlower(1, 2, 3, 4)), "0015 41 0419 SSSSSSSS 00000002 00000003 00000004"},
    {"SendFireworks", kRoom, CALL(SendFireworks(5, 6)), "0011 41 0450 SSSSSSSS 00000005 00000006"},
    {"ShowRoomIncome", kRoom, CALL(ShowRoomIncome()), "0009 41 0456 SSSSSSSS"},
    {"ShowRoomGetIncome", kRoom, CALL(ShowRoomGetIncome()), "0009 41 0457 SSSSSSSS"},
    {"GetRoomIncome", kRoom, CALL(GetRoomIncome()), "0009 41 0458 SSSSSSSS"},
    {"SendPcData", kRoom, CALL(SendPcData(const_cast<char*>("pc"), 2)), "000D 41 045E 00000001 0002 7063"},
    {"InviteJoinRoom", kRoom, CALL(InviteJoinRoom(9, 5)), "000D 41 0460 00000005 00000009"},
    {"ReInviteJoinRoom", kRoom, CALL(ReInviteJoinRoom(1)), "000A 41 0462 00000000 01"},
    {"GetGiftSend", kRoom, CALL(GetGiftSend()), "0009 41 0464 00000001"},
    {"GetGiftRecv", kRoom, CALL(GetGiftRecv()), "0009 41 0465 00000001"},
    // Room lists, kick and silence.
    {"AddDelBlack", kRoom, CALL(AddDelBlack(7, 1)), "000E 41 0407 SSSSSSSS 00000007 01"},
    {"RoomUpdateBlackList", kRoom, CALL(RoomUpdateBlackList(1, 8, 0)), "000E 41 0407 SSSSSSSS 00000008 00"},
    {"RoomUpdateMgrList", kRoom, CALL(RoomUpdateMgrList(9, 1, 2)), "000F 41 0409 SSSSSSSS 00000009 01 02"},
    {"RoomKickSomeOne", kRoom, CALL(RoomKickSomeOne(3)), "000D 41 0403 00000001 00000003"},
    {"RoomForbidenSomeOne", kRoom, CALL(RoomForbidenSomeOne(4, 1)), "000E 41 0405 00000001 00000004 01"},
    {"GetBlackList", kRoom, CALL(GetBlackList(1)), "0009 41 043E SSSSSSSS"},
    // Membership: the apply list is command 1085, the member list 1087.
    {"GetRoomApplyList", kRoom, CALL(GetRoomApplyList(1)), "0009 41 043D SSSSSSSS"},
    {"ApplyRoomMember", kRoom, CALL(ApplyRoomMember(1)), "0009 41 041F SSSSSSSS"},
    {"AuditAddApply", kRoom, CALL(AuditAddApply(1, 5, -1)), "0011 41 0420 SSSSSSSS 00000005 FFFFFFFF"},
    {"GetRoomMemberList", kRoom, CALL(GetRoomMemberList(1)), "0009 41 043F SSSSSSSS"},
    {"UnchainMember", kRoom, CALL(UnchainMember(1, 6)), "000D 41 0423 SSSSSSSS 00000006"},
    {"SetRoomPesideAssistant", kRoom, CALL(SetRoomPesideAssistant(1, 7)), "000D 41 0425 SSSSSSSS 00000007"},
    {"SetRoomPeside", kRoom, CALL(SetRoomPeside(1, 8)), "000D 41 0427 SSSSSSSS 00000008"},
    {"SetRoomSubHost", kRoom, CALL(SetRoomSubHost(1, 9)), "000D 41 0429 SSSSSSSS 00000009"},
    {"SetRoomMember", kRoom, CALL(SetRoomMember(1, 10)), "000D 41 0445 SSSSSSSS 0000000A"},
    // Settings.
    {"SetRoomPassword", kRoom, CALL(SetRoomPassword(1, "pw", 4)), "000F 41 042B SSSSSSSS 0004 70770000"},
    {"SetRoomSwitch", kRoom, CALL(SetRoomSwitch(1, -1)), "000D 41 042D SSSSSSSS FFFFFFFF"},
    {"SetRoomPrivate", kRoom, CALL(SetRoomPrivate(1, 1)), "000D 41 042F SSSSSSSS 00000001"},
    {"SetUserInOutSwitch", kRoom, CALL(SetUserInOutSwitch(1, 0)), "000D 41 0431 SSSSSSSS 00000000"},
    {"SetGetMicSwitch", kRoom, CALL(SetGetMicSwitch(1, -1)), "000A 41 0433 SSSSSSSS FF"},
    {"SetOnMicSwitch", kRoom, CALL(SetOnMicSwitch(1, 1)), "000A 41 0466 SSSSSSSS 01"},
    {"ModifyRoomName", kRoom, CALL(ModifyRoomName(1, "Hall", 4)), "000F 41 0435 SSSSSSSS 0004 48616C6C"},
    {"SetRoomAffiche", kRoom, CALL(SetRoomAffiche(1, "hi", 2)), "000D 41 0417 SSSSSSSS 0002 6869"},
    {"AllowRoomAllChat", kRoom, CALL(AllowRoomAllChat(1, -2)), "000D 41 0437 SSSSSSSS FFFFFFFE"},
    {"SetRoomSalutatory", kRoom, CALL(SetRoomSalutatory(1, "hey", 10)), "000E 41 0439 SSSSSSSS 0003 686579"},
    {"SetRoomLogo", kRoom, CALL(SetRoomLogo(1, "a.png", 5)), "0010 41 043B SSSSSSSS 0005 612E706E67"},
};
// clang-format on
#undef CALL

}  // namespace cattest
