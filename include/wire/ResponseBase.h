/*
 * Defines what a protocol client's owner receives: plain records filled from server replies, and
 * an abstract handler with one virtual slot for each kind of report. A request made through
 * RequestBase returns before its answer exists; the outcome comes later as a call on the handler
 * set with SetResponseHandle. Reports with an outcome usually begin with flag and code, followed
 * by plain values or a pointer to a record, and lists pair a count with a borrowed array. One
 * macro list names the operations and fixes their slot order. A handler must copy deeply what it
 * keeps, pointed-to arrays included, before its slot returns.
 */
#pragma once
// The reply interface of the game protocol client and the records it passes.
// Every operation runs on the network thread; records and texts belong to the
// decoder and are valid only during the call. flag: 0 success, -1 failure, unless noted;
// code: the result code (9999 a request that timed out); ctx: the value stored
// with the request; idx values are players' server indexes; texts are GBK.
#include <cstdint>

// ---------------------------------------------------------------------------
// Records. Text fields are zero-filled and always hold a terminating zero.
// A field written as [N + 1] keeps the whole wire text of up to N bytes (a
// two-byte field holds one whole GBK character); the other text fields keep
// at most their size minus one.

struct ChannelLobbyRecord {
  // The section's id and name sit in the lobby's own row, as there is no nested section record. A
  // section with three lobbies therefore takes three rows, and a reader that wants a tree has to
  // group them by sectionId.
  int32_t sectionId;
  char sectionName[50 + 1];
  int32_t lobbyId;
  char lobbyName[50 + 1];
  char lobbyIp1[20 + 1];
  // The one port in the row, although two addresses are given. It is unsigned here, while
  // RequestBase::ConnectLobby takes a short: port 40000 is handed over as -25536, which has the
  // same 16 bits. Compare ports as uint16_t, not as short.
  uint16_t lobbyPort1;
  char lobbyIp2[20 + 1];
};

// Count and pointer pattern shared by the list records below. Copying this struct copies just the
// pointer, so a handler that passes the list to another thread must first copy count rows into
// storage of its own.
struct ChannelLobbyList {
  int32_t count;
  const ChannelLobbyRecord* records;
};

struct LobbyOnlineEntry {
  int32_t lobbyId;
  int32_t onlineCount;
};

// The count is 16 bits wide here, as in RoomSimpleList, while the other list records use 32 bits.
// Code that treats the lists alike should widen the count to int rather than narrow the others.
struct LobbyOnlineList {
  int16_t count;
  const LobbyOnlineEntry* entries;
};

// Used in two ways: RecvGetUserInfo passes it alone, and LoginLobbyRecord embeds it for the login
// reply. The texts are stored inline and survive a plain struct copy, but the array behind list
// does not travel with it.
struct UserRecord {
  int32_t result;
  int32_t idx;
  // The array size is written as wire bytes plus one for the terminating zero. 21 bytes have room
  // for ten two-byte GBK characters and one single-byte character, so the length in bytes is not
  // the length in characters.
  char textA[21 + 1];
  char textB[64 + 1];
  char textC[21 + 1];
  char textD[11 + 1];
  char textE[2 + 1];
  char textF[4 + 1];
  int32_t userValue;
  char textG[51 + 1];
  uint8_t byteA;
  char textH[51 + 1];
  char textI[10 + 1];
  char textJ[4 + 1];
  char textK[50 + 1];
  uint8_t byteB;
  uint8_t byteC;
  // Number of valid elements in list. Being one byte it cannot exceed 255, so an array of 255
  // elements is large enough for every count that can be stored here.
  uint8_t listCount;
  // The record does not own this array. The pointer is also non-const, so even a handler that
  // receives a const UserRecord can write to the elements through it; treat them as read-only and
  // copy listCount of them to keep them.
  uint16_t* list;  // caller-supplied array
};

// One row of the address list in the login reply. Both addresses share the single port stored
// between them, and value is a separate number that belongs to the row.
struct LoginAddressEntry {
  int32_t id;
  char address1[20 + 1];
  uint16_t port;
  char address2[20 + 1];
  int32_t value;
};

// Passed by RecvLoginLobby for both accepted codes, 2000 and 2004, so a handler that tests for
// 2000 alone would miss a valid login. The user part is embedded and the addresses are borrowed,
// which means a kept copy needs its own address array as well as its own user.list.
struct LoginLobbyRecord {
  UserRecord user;  // user.result holds the reply's result
  int32_t addressCount;
  const LoginAddressEntry* addresses;
  int32_t tail;
};

// Arrives as a second pointer beside LoginLobbyRecord in RecvLoginLobby and has to be copied
// separately. The 16-bit value is followed by two bytes of padding before the first int32, so the
// struct is an in-memory form and not a block to lay over received bytes.
struct LoginExtraRecord {
  int16_t value;
  int32_t unused1;
  int32_t unused2;
  int32_t unused3;
  int32_t extra1;
  int32_t extra2;
};

// Shared by RecvFriendLogin and RecvFriendLogout. Nothing in the record tells coming from going;
// that is known from the slot alone, so a handler that queues the record must store the event kind
// with it.
struct RelationRecord {
  int32_t idx;
  uint8_t relation;
  int32_t lobbyId;
};

// Has the fields of RelationRecord with value added, and serves RecvUserInfoNotify and
// RecvUserStateNotify. The two types are not related by inheritance, so a pointer to one cannot
// stand for the other, and a change to the common fields has to be made in both.
struct RelationStateRecord {
  int32_t idx;
  uint8_t relation;
  int32_t lobbyId;
  int32_t value;
};

// One player in the friend list or the black list, giving the lobby and the room. Unlike
// RelationRecord it has no relation byte, because the slot that delivers the list already says
// which relation is meant.
struct RelationEntry {
  int32_t idx;
  int32_t lobbyId;
  int32_t roomId;
};

// Both RecvFriendList and RecvBlackList pass this type. Code 2000 announces that a list follows,
// so check flag and code before reading it, and take a count of 0 as an empty list.
struct RelationList {
  int32_t count;
  const RelationEntry* entries;
};

// Resembles RelationEntry, but the pro byte and its padding move lobbyId to offset 8 and roomId to
// offset 12, where RelationEntry has them at 4 and 8. Arrays of the two types must not be cast
// into each other.
struct ClubEntry {
  int32_t idx;
  uint8_t pro;
  int32_t lobbyId;
  int32_t roomId;
};

struct ClubList {
  int32_t count;
  const ClubEntry* entries;
};

// Carries two different numbers: idx is a player's server index, id is not. Both are int32_t, so
// the compiler will not notice if they are swapped.
struct ApplyEntry {
  int32_t id;
  int32_t idx;
  char time[32 + 1];
};

// Passed by RecvApplyList together with the ctx of the request. RecvApplyListCount is a separate
// report that delivers a bare number, so neither of them should be used as a signal that the other
// has arrived.
struct ApplyList {
  int32_t count;
  const ApplyEntry* entries;
};

// Serves both RecvApprovelResultFlag1 and RecvApprovelResultFlag0, and the slot name is the one
// place where the two cases differ. The slots have no code argument: flag tells whether the reply
// could be read, and ret holds the server's own result, so flag 0 alone does not mean success.
struct RetIdRecord {
  int32_t ret;
  int32_t id;
  int32_t idx;
};

// A row of mixed columns, passed by RecvClubInfo. Its texts are sized without the extra byte, so
// each keeps one byte less than its array: 19 for col0, 49 for col2 and col3, 99 for col4. There
// are no pointers, and a struct copy is complete.
struct InfoRowRecord {
  char col0[20];
  int32_t col1;
  char col2[50];
  char col3[50];
  char col4[100];
  int32_t col5;
  char col6[20];
  char col7[20];
};

// The payload of RecvGetLobbyInfo. The text keeps at most 51 bytes, as the last byte of the array
// is needed for the terminating zero.
struct ValueTextRecord {
  int32_t value;
  char text[52];
};

// RecvPartInfo and RecvPartInfoEx both pass this layout, with a ret value beside flag and the ctx
// of the request. When several requests are under way, match the answer by ctx or idx and not by
// the order of arrival.
struct PartInfoRecord {
  int32_t idx;
  uint8_t sex;
  uint16_t age;
  char province[21 + 1];
  char city[11 + 1];
  char nick[64 + 1];
  uint8_t singLevel;
  // Compare idx with the player's own index before showing or storing these three amounts. For
  // another player they carry no information, so copying them into the local balance would replace
  // it with a wrong figure.
  int32_t gold;  // gold, silver and money3: own player only
  int32_t silver;
  int32_t money3;
};

struct LobbyRoomEntry {
  int32_t roomId;
  char roomName[50 + 1];
};

// One list covers one lobby: lobbyId stands here once and applies to every entry. A handler that
// stores entries singly must keep the lobbyId with them. RecvRoomList has no code argument, so
// flag is its sole sign of success.
struct LobbyRoomList {
  int32_t lobbyId;
  int32_t count;
  const LobbyRoomEntry* entries;
};

// Used singly by RecvCreateRoom and RecvCreateRoomNotify, where code 0 means created, and as a
// list by RecvRoomListEx. It gives two addresses but one port, and its texts are inline, so an
// entry can be copied by plain assignment.
struct RoomEntryRecord {
  int32_t playerId;
  int32_t roomId;
  char ip[20 + 1];
  uint16_t port;
  char ip2[20 + 1];
  char name[21 + 1];
  uint8_t hasPwd;
  uint8_t scoreFlag;
  uint8_t voteFlag;
  uint8_t max;
  uint8_t valid;
};

struct RoomEntryList {
  int32_t count;
  const RoomEntryRecord* entries;
};

// The short form of a room for lists, delivered by RecvGetRoomSimpleInfo and
// RecvGetRoomSimpleInfoEx. The fields that need a full room record, such as the addresses and the
// long texts, are in RoomInfoRecord.
struct RoomSimpleRecord {
  int32_t roomId;
  char roomName[50 + 1];
  uint8_t pwdFlag;
  int16_t clientNum;
  int16_t boy;
  int16_t girl;
  int32_t isVip;
  int32_t isClose;
  int32_t value1;
  int32_t value2;
};

struct RoomSimpleList {
  int16_t count;
  const RoomSimpleRecord* entries;
};

// The long form of a room, passed by RecvGetRoomInfo. All of its texts are inline and it holds no
// pointer, so plain assignment makes a complete copy. That copy is close to 2 KB, mostly content
// and introduce, which matters when many rooms are cached by value.
struct RoomInfoRecord {
  int32_t idx;
  int32_t hallId;
  // Keeps 49 bytes, while RoomSimpleRecord::roomName keeps 50. A 50-byte name is therefore whole
  // in the room list and one byte shorter here, so match rooms by id and do not compare the two
  // names.
  char name[50];
  uint8_t pwdFlag;
  int32_t type;
  int32_t state;
  int32_t masterId;
  char createDate[30];
  char sortFlag[20];
  int32_t maxUserNum;
  char deadline[30];
  // A text of at most one byte and its terminating zero, not a number. Compare it with a
  // character: the digit '0' has the value 48 and would count as true in a plain test of the byte.
  char isPassAudit[2];
  char introduce[512];
  char ip[20];
  uint16_t port;
  char ip2[20];
  char content[1024];
  char updateDate[30];
  // Keeps at most 127 bytes, while SetRoomLogo accepts a path of 256 and RoomPanelRecord::logoPath
  // holds all 256. For a long path use the panel's copy, because a shortened path no longer names
  // the same file.
  char logo[128];
  int32_t chatFlag;
  int32_t inOutFlag;
  int32_t userOnlyFlag;
  int32_t closeFlag;
};

// RecvGetPack passes these as a bare pointer with a separate count, not in a list record. globalId
// and goodsId are different numbers, which RecvPresentGoods also hands over side by side.
struct PackItem {
  int32_t globalId;
  // Unsigned here, but RecvBuyPack passes its goods ids as const short. An id of 40000 reads as
  // -25536 there, so cast to uint16_t before comparing or looking up an id from that report.
  uint16_t goodsId;
  uint8_t status;
  int32_t dayNum;
  char buyDay[51 + 1];
  uint8_t isUse;
};

// One row of the ranking in GiftTopRecord. The name is stored inline with up to 64 bytes, so a row
// can be copied out by itself.
struct GiftTopEntry {
  int32_t giftType;
  int32_t idx;
  char name[64 + 1];
  int32_t value;
};

// Unlike the other lists this one embeds its rows, so assigning the struct copies the whole
// ranking and leaves nothing borrowed. The price is a size of about 4 KB whatever the count: each
// row takes 80 bytes, and there are 50 of them.
struct GiftTopRecord {
  // Number of rows in use. Loop up to this value and not up to 50, since the array always has its
  // full length; 50 is also the largest count the array can hold.
  int16_t count;
  char title[51 + 1];
  GiftTopEntry entries[50];
};

// Passed as an array with a separate count by RecvGetGroupInfo. RecvGetRoomListInGroup later names
// the group by an int, so this 16-bit groupId is widened with its sign when the two are compared.
struct GroupRecord {
  int16_t groupId;
  // Keeps at most 16 bytes, which is room for eight two-byte GBK characters, with the last byte
  // left for the terminating zero.
  char name[17];
  int16_t disable;
};

// Comes with RecvEnterRoom. Whether the entry succeeded is read from that slot's code, which is
// 3001 plus the server's result: result 1 gives 3002, entered, while result 0 gives 3001, not
// entered.
struct RoomIdentityRecord {
  uint8_t ret;
  uint8_t identity;
};

// Announces a player who enters the room, with the identity the member list needs at once. The
// matching RecvUserLeaveRoom passes a bare idx, so idx has to be the key under which the entry is
// stored.
struct UserIdentityRecord {
  int32_t idx;
  uint8_t identity;
};

// One place in the song queue, with room for two players: idx with its song fields, and the pk
// fields for the second. The same type is used for ordinary and PK entries, for order changes and
// for the full room state, so a new field here reaches all of these reports.
struct MicQueueRecord {
  int32_t idx;
  // Unsigned, while RoomWaitMic and RoomWaitMicPK take the song id as a short. An id above 32767
  // is negative on the sending side, for example 40000 as -25536, so convert both to uint16_t
  // before matching an entry with a request.
  uint16_t musicId;
  uint16_t bk;
  uint8_t state;
  int32_t pkIdx;
  uint16_t pkMusicId;
  uint16_t pkBk;
  uint8_t pkState;
  uint8_t level;
};

// RecvRoomUpWaitMic and RecvRoomDownWaitMic pass the same record, and the direction is given by
// the slot alone. A common helper for both therefore needs the direction as an extra argument.
struct MicMoveRecord {
  uint8_t tag;
  int32_t idx;
  uint8_t flag;
};

// Shared by RecvRoomForbidenSomeOne, RecvRoomReply1032 and RecvRoomUpdateMgrList. What flag means
// depends on the slot, so do not merge the three into one handler that looks at the record alone.
struct RoomFlagRecord {
  int32_t idx;
  uint8_t flag;
  uint8_t identity;  // 1034 only
};

// Passed by RecvSendFlowerNotify. The reply to the player's own request is the separate slot
// RecvSendFlower, which carries the code, gold and silver; this record has no balance, so it
// cannot be used to update one.
struct FlowerRecord {
  int32_t sIdx;
  int32_t rIdx;
  int32_t cateIdx;
  int32_t number;
  int32_t leavings;
};

// A row of the room's member list. The rows are delivered with code 3000 by RecvRoomMemberList and
// belong to the decoder, though a single row is self-contained and can be copied by assignment.
struct RoomMemberEntry {
  int32_t idx;
  int32_t value;
  uint8_t role;
  // Keeps at most 32 bytes, where PartInfoRecord::nick keeps 64. A longer nick is shorter here
  // than there, so identify players by idx and not by comparing nicks.
  char nick[33];
};

struct RoomMemberList {
  int32_t count;
  const RoomMemberEntry* entries;
};

// Command 1086: count idx values 4 bytes apart. Command 1087: count entries
// 8 bytes apart whose first int32 is the idx (idx[2 * i]).
struct RoomIdxList {
  // Counts players, not int32 values. For command 1087 the array is twice as long: a count of 3
  // means 24 bytes, or six int32 values.
  int32_t count;
  // The record does not state its own stride, so the reader must choose it by the command. With a
  // count of 3 the players are at idx[0], idx[1] and idx[2] for 1086, but at idx[0], idx[2] and
  // idx[4] for 1087. Using the wrong stride gives wrong players without an error.
  const int32_t* idx;
};

// One manager of the room at the time of the snapshot in RoomAllInfoRecord. RecvRoomManagerChange
// reports a later change with an index and an add mark but no identity.
struct RoomManagerEntry {
  int32_t idx;
  uint8_t identity;
};

// A snapshot of the whole room, passed by RecvGetRoomAllInfomation, which the single reports for
// entering, leaving and queue moves then change step by step. It is mostly pointers: users, mics,
// current, managers and text are all borrowed, so keeping it means copying each array by its own
// count.
struct RoomAllInfoRecord {
  int32_t userCount;
  const int32_t* users;
  // Counts the waiting entries without the current singer, although the singer's entry is in the
  // same array. Copy micCount + 1 entries to keep both.
  int32_t micCount;
  // With a micCount of 3, mics[0] to mics[2] are the queue and mics[3] is the singer. With a
  // micCount of 0 the queue is empty and the singer is at mics[0], so a loop must stop before
  // micCount or it would list the singer as waiting.
  const MicQueueRecord* mics;  // micCount queue entries, then the current singer
  int32_t vjIdx;
  const MicQueueRecord* current;
  int32_t managerCount;
  const RoomManagerEntry* managers;
  const char* text;
  // The addresses and ports are stored apart but belong together by prefix: telecomIp with
  // telecomPort, netcomIp with netcomPort. RecvAvIpPort delivers the same four values in
  // interleaved order, address then port, so take care when one helper serves both.
  char telecomIp[20 + 1];
  char netcomIp[20 + 1];
  uint16_t telecomPort;
  uint16_t netcomPort;
};

// The room's settings in one record, passed by RecvRoomPanelInfo with code 3000. Later changes
// arrive one at a time through the Notify slots. All texts are inline, so the record can be kept
// by plain assignment and then updated field by field.
struct RoomPanelRecord {
  uint8_t pwdFlag;
  uint8_t roomFlag;
  uint8_t flagA;
  uint8_t inOutFlag;
  uint8_t flagB;
  uint8_t flagC;
  char name[50 + 1];
  // Holds 512 bytes of text, which is less than the 1013 that SetRoomAffiche takes. The limits for
  // sending and for this record are separate, so do not size an edit buffer after this array.
  char notice[512 + 1];
  uint8_t chatFlag;
  char salutatory[256 + 1];
  // Has room for the full 256 bytes that SetRoomLogo allows, with the extra byte for the
  // terminating zero.
  char logoPath[256 + 1];
  char pwd[64 + 1];
};

// RecvShowRoomGetIncome passes an array of these with its count, one amount and one date text per
// row. The date is text of at most 51 bytes and has to be parsed before rows can be sorted by it.
struct IncomeRecord {
  int32_t income;
  char date[52];
};

// Both RecvGetGiftSend and RecvGetGiftRecv deliver arrays of this type, with the count before the
// pointer. The entry does not say which of the two logs it is from, so keep the results apart by
// slot.
struct GiftLogEntry {
  int32_t value1;
  int32_t value2;
  int32_t value3;
};

// ---------------------------------------------------------------------------
// The operations in slot order: X(name, (parameters), (arguments)).
// The codes of the reports (flag -1 with code 9999: a room request that timed out):
// - RecvIdAuth, RecvIdxAuth: 1000 token delivered; 1001 refused (server -2), 1002 (-1),
//   1003 any other refusal. RecvNewestToken: 1000 renewed; 1004 refused.
// - RecvChannellist, RecvLobbyOnlineNum: 2000 list follows; 2001, 2002 refused.
// - RecvLoginLobby: 2000 and 2004 logged in; 2003 refused.
// - RecvGetUserInfo: 2000 record follows; 2005 no such user. RecvFriendList, RecvBlackList,
//   RecvClubList, RecvGetRoomSimpleInfo, RecvGetRoomSimpleInfoEx: 2000 list follows.
// - RecvAddFriend: 2006 added; 2007 the player refused, 2008 to 2012 (server 1 to 5),
//   2019 (7), 2017 (-1), 2018 (-2), 2016 (-97), 2015 (-98), 2014 (-99) not added.
// - RecvDelFriend: 2006 deleted; 2020 not. RecvAddBlack: 2021 added; 2022 (server -99),
//   2023 (-98), 2024 (-97), 2025 (-1) not. RecvDelBlack: 2021 deleted; 2026 not.
// - RecvCreateAvatar 2031, RecvChangeAvatar 2032, RecvChangeNickName 2033, RecvDelPack 2041,
//   RecvUsePack 2042: refused (0 done).
// - RecvSendSpeakerToAll, RecvSendSpeakerToLobby: 2000 sent; 2030 not sent.
// - RecvBuyPack: 0 bought; 2035 to 2038 (server -1 to -4), 2034 any other refusal.
//   RecvGiveBuyPack: 0 given; 2035 to 2039 (server 1 to 5), 2034 any other refusal.
// - RecvCreateRoom, RecvCreateRoomNotify: 0 created; 3049 refused.
// - RecvConfirmToken, RecvGetRoomAllInfomation, RecvRoomPanelInfo and the room lists
//   (RecvRoomMemberList, RecvRoomApplyList, RecvRoomBlackList): 3000.
// - RecvEnterRoom: 3001 + the server's result (0 to 11); 3002 (result 1) entered.
// - RecvApplyRoomMember: 3000 applied; 3043, 3040, 3035, 3032, 3031 (server 0 to 4) not.
// - RecvAuditAddApply: 3000 done; 3031 (server -1), 3032 (-2). RecvInviteJoinRoom: the same.
// - RecvUnchainMember, RecvExitRoomMember: 3000 done; 3036 not. RecvSetRoomMember: 3000;
//   3048 not. RecvSetRoomSubHost, RecvSetRoomPeside, RecvSetRoomPesideAssistant: flag 0
//   with 3000 done, 3037, 3038, 3039 not set.
// - RecvAddDelBlack: 3000 done; 3033 (server -1), 3034 (-2).
// - RecvChatToRoom: 3000 text follows; 3042 (server 0), 3041 (-1) not sent.
// - RecvSendFlower: 3000 sent; 3044, 3045, 3046, 3047 (server 0, 2, 3, 4) not.
//   RecvSendFireworks: 3000 sent; 3044 (server -1), 3046 (2) not.
// - The room settings' replies (RecvSetRoomAffiche, RecvSetRoomPassword, RecvModifyRoomName,
//   RecvSetRoomSalutatory, RecvSetRoomLogo, and with the switch value RecvSetRoomSwitch,
//   RecvSetRoomPrivate, RecvSetUserInOutSwitch, RecvSetGetMicSwitch, RecvSetOnMicSwitch,
//   RecvAllowRoomAllChat) pass the server's result as code (flag 0); the *Notify reports
//   and the lobby's club replies pass its result (ret) as it came.
// - Other reports carry no code: flag 0, or -1 for a frame that could not be read.
// OnLog, the last slot, is variadic and declared by hand.

#define RESPONSE_BASE_OPERATIONS(X)                                                                                    \
  X(RecvChatToUser, (int flag, int fromIdx, const char* text, int len), (flag, fromIdx, text, len))                    \
  X(RecvChatToClub, (int flag, int fromIdx, const char* text, int len), (flag, fromIdx, text, len))                    \
  X(RecvChatToRoom, (int flag, int code, int fromIdx, const char* text, int len), (flag, code, fromIdx, text, len))    \
  X(RecvSpeakerToAll, (int flag, int kind, int fromIdx, const char* text, int len), (flag, kind, fromIdx, text, len))  \
  X(RecvSpeakerToLobby, (int flag, int fromIdx, const char* text, int len), (flag, fromIdx, text, len))                \
  X(RecvGiftInfo, (int flag, int byteValue, int value0, int value1, int value2, int value3),                           \
    (flag, byteValue, value0, value1, value2, value3))                                                                 \
  X(RecvSystemBroad, (int kind, const char* text, int len), (kind, text, len))                                         \
  X(RecvSystemNotice, (const char* text, int len, int oneShot, int intervalMinutes),                                   \
    (text, len, oneShot, intervalMinutes))                                                                             \
  X(RecvRoomNotice, (int flag, const char* text, int len), (flag, text, len))                                          \
  X(RecvQueryFriendLocation, (int flag, int code, int value1, int value2, int value3, int ctx),                        \
    (flag, code, value1, value2, value3, ctx))                                                                         \
  X(RecvRoomMemberList, (int flag, int code, const RoomMemberList* list, int ctx), (flag, code, list, ctx))            \
  X(RecvApplyRoomMember, (int flag, int code, int ctx), (flag, code, ctx))                                             \
  X(RecvAuditAddApply, (int flag, int code, int idx, int ctx), (flag, code, idx, ctx))                                 \
  X(RecvRoomReply1058, (int flag, int value), (flag, value))                                                           \
  X(RecvRoomApplyList, (int flag, int code, const RoomIdxList* list, int ctx), (flag, code, list, ctx))                \
  X(RecvUnchainMember, (int flag, int code, int idx, int ctx), (flag, code, idx, ctx))                                 \
  X(RecvSetRoomPesideAssistant, (int flag, int code, int idx, int ctx), (flag, code, idx, ctx))                        \
  X(RecvSetRoomPesideAssistantNotify, (int flag, int idx, int value), (flag, idx, value))                              \
  X(RecvSetRoomPeside, (int flag, int code, int idx, int ctx), (flag, code, idx, ctx))                                 \
  X(RecvSetRoomPesideNotify, (int flag, int idx, int value), (flag, idx, value))                                       \
  X(RecvSetRoomSubHost, (int flag, int code, int idx, int ctx), (flag, code, idx, ctx))                                \
  X(RecvSetRoomSubHostNotify, (int flag, int idx, int value), (flag, idx, value))                                      \
  X(RecvRoomBlackList, (int flag, int code, const RoomIdxList* list, int ctx), (flag, code, list, ctx))                \
  X(RecvAddDelBlack, (int flag, int code, int idx, int type), (flag, code, idx, type))                                 \
  X(RecvRoomPanelInfo, (int flag, int code, const RoomPanelRecord* panel), (flag, code, panel))                        \
  X(RecvSetRoomPassword, (int flag, int code, int ctx), (flag, code, ctx))                                             \
  X(RecvSetRoomPasswordNotify, (int flag, int idx, int pwdFlag), (flag, idx, pwdFlag))                                 \
  X(RecvSetRoomSwitch, (int flag, int code, int switchValue, int ctx), (flag, code, switchValue, ctx))                 \
  X(RecvSetRoomSwitchNotify, (int ret, int idx, int switchValue), (ret, idx, switchValue))                             \
  X(RecvSetRoomPrivate, (int flag, int code, int switchValue, int ctx), (flag, code, switchValue, ctx))                \
  X(RecvSetRoomPrivateNotify, (int ret, int idx, int switchValue), (ret, idx, switchValue))                            \
  X(RecvSetUserInOutSwitch, (int flag, int code, int switchValue, int ctx), (flag, code, switchValue, ctx))            \
  X(RecvSetUserInOutSwitchNotify, (int flag, int idx, int switchValue), (flag, idx, switchValue))                      \
  X(RecvSetGetMicSwitch, (int flag, int code, int switchValue, int ctx), (flag, code, switchValue, ctx))               \
  X(RecvSetOnMicSwitch, (int flag, int code, int switchValue, int ctx), (flag, code, switchValue, ctx))                \
  X(RecvSetGetMicSwitchNotify, (int ret, int idx, int switchValue), (ret, idx, switchValue))                           \
  X(RecvSetOnMicSwitchNotify, (int ret, int idx, int switchValue), (ret, idx, switchValue))                            \
  X(RecvModifyRoomName, (int flag, int code, int ctx), (flag, code, ctx))                                              \
  X(RecvModifyRoomNameNotify, (int ret, int roomId, const char* name, int len), (ret, roomId, name, len))              \
  X(RecvSetRoomAffiche, (int flag, int code, int ctx), (flag, code, ctx))                                              \
  X(RecvSetRoomAfficheNotify, (int ret), (ret))                                                                        \
  X(RecvAllowRoomAllChat, (int flag, int code, int switchValue, int ctx), (flag, code, switchValue, ctx))              \
  X(RecvAllowRoomAllChatNotify, (int ret, int idx, int switchValue), (ret, idx, switchValue))                          \
  X(RecvSetRoomSalutatory, (int flag, int code, int ctx), (flag, code, ctx))                                           \
  X(RecvSetRoomSalutatoryNotify, (int ret, int idx), (ret, idx))                                                       \
  X(RecvSetRoomLogo, (int flag, int code, int ctx), (flag, code, ctx))                                                 \
  X(RecvSetRoomLogoNotify, (int ret, int idx), (ret, idx))                                                             \
  X(RecvRoomAttrNotify, (int roomId), (roomId))                                                                        \
  X(RecvCreateRoom, (int flag, int code, const RoomEntryRecord* room), (flag, code, room))                             \
  X(RecvCreateRoomNotify, (int flag, int code, const RoomEntryRecord* room), (flag, code, room))                       \
  X(RecvRoomListChange, (int roomId), (roomId))                                                                        \
  X(ReservedSlot51, (int value), (value))                                                                              \
  X(RecvLeaveRoom, (int roomId), (roomId))                                                                             \
  X(RecvRoomDelete, (int playerIdx), (playerIdx))                                                                      \
  X(RecvRoomUserCount, (int roomId), (roomId))                                                                         \
  X(RecvPartInfo, (int flag, int ret, const PartInfoRecord* info, int ctx), (flag, ret, info, ctx))                    \
  X(RecvPartInfoEx, (int flag, int ret, const PartInfoRecord* info, int ctx), (flag, ret, info, ctx))                  \
  X(RecvRoomList, (int flag, const LobbyRoomList* list), (flag, list))                                                 \
  X(RecvRoomListEx, (int flag, const RoomEntryList* list), (flag, list))                                               \
  X(RecvSingReward, (int expChange, int silverChange), (expChange, silverChange))                                      \
  X(RecvRoomScore, (int idx, int zero, const char* scoreInfo, int len), (idx, zero, scoreInfo, len))                   \
  X(RecvGivOnevjMic, (int idx, int value), (idx, value))                                                               \
  X(RecvApplyGetVJmic, (int idx), (idx))                                                                               \
  X(RecvApplyAddFriend, (int idx), (idx))                                                                              \
  X(OnAuthConnected, (), ())                                                                                           \
  X(OnLobbyConnected, (), ())                                                                                          \
  X(OnRoomConnected, (), ())                                                                                           \
  X(OnChannellistConnected, (), ())                                                                                    \
  X(OnAuthConnectTimeout, (), ())                                                                                      \
  X(OnLobbyConnectTimeout, (), ())                                                                                     \
  X(OnRoomConnectTimeout, (), ())                                                                                      \
  X(OnChannellistConnectTimeout, (), ())                                                                               \
  X(OnAuthClosed, (int reason), (reason))                                                                              \
  X(OnLobbyClosed, (int reason), (reason))                                                                             \
  X(OnRoomClosed, (int reason), (reason))                                                                              \
  X(OnChannellistClosed, (int reason), (reason))                                                                       \
  X(RecvIdxAuth, (int flag, int code, const char* token, int len), (flag, code, token, len))                           \
  X(RecvIdAuth, (int flag, int code, const char* token, int len), (flag, code, token, len))                            \
  X(RecvNewestToken, (int flag, int code), (flag, code))                                                               \
  X(RecvChannellist, (int flag, int code, const ChannelLobbyList* list, int zero), (flag, code, list, zero))           \
  X(RecvLoginLobby, (int flag, int code, const LoginLobbyRecord* login, const LoginExtraRecord* extra, int ctx),       \
    (flag, code, login, extra, ctx))                                                                                   \
  X(RecvFriendLogin, (int flag, const RelationRecord* who), (flag, who))                                               \
  X(RecvFriendLogout, (int flag, const RelationRecord* who), (flag, who))                                              \
  X(RecvGetUserInfo, (int flag, int code, const UserRecord* user), (flag, code, user))                                 \
  X(RecvFriendList, (int flag, int code, const RelationList* list), (flag, code, list))                                \
  X(RecvBlackList, (int flag, int code, const RelationList* list), (flag, code, list))                                 \
  X(RecvClubList, (int flag, int code, const ClubList* list), (flag, code, list))                                      \
  X(RecvAddFriend, (int flag, int code, int idx), (flag, code, idx))                                                   \
  X(RecvAddBlack, (int flag, int code, int ctx), (flag, code, ctx))                                                    \
  X(RecvDelFriend, (int flag, int code, int ctx), (flag, code, ctx))                                                   \
  X(RecvDelBlack, (int flag, int code, int ctx), (flag, code, ctx))                                                    \
  X(RecvApplyAddClub, (int flag, int ret, int ctx), (flag, ret, ctx))                                                  \
  X(RecvApplyExitClub, (int flag, int ret, int ctx), (flag, ret, ctx))                                                 \
  X(RecvApplyListCount, (int flag, int code, int count, int ctx), (flag, code, count, ctx))                            \
  X(RecvApplyList, (int flag, int code, const ApplyList* list, int ctx), (flag, code, list, ctx))                      \
  X(RecvApprovelResultFlag1, (int flag, const RetIdRecord* record), (flag, record))                                    \
  X(RecvApprovelResultFlag0, (int flag, const RetIdRecord* record), (flag, record))                                    \
  X(RecvAddClubNotice, (int flag, int idx, const char* name, int roomId, int value), (flag, idx, name, roomId, value)) \
  X(RecvRoomAddClubNotice, (int opIdx, int ret), (opIdx, ret))                                                         \
  X(RecvAddClubMessage, (int flag, int idx, const char* name, int value), (flag, idx, name, value))                    \
  X(RecvExitClubNotice, (int flag, int idx, const char* name, int value), (flag, idx, name, value))                    \
  X(RecvRoomExitClubNotice, (int idx), (idx))                                                                          \
  X(RecvDelClubNotice, (int flag, int idx, const char* name, int roomId, int value), (flag, idx, name, roomId, value)) \
  X(RecvRoomDelClubNotice, (int idx, int value), (idx, value))                                                         \
  X(RecvCreateClub, (int flag, int code, int ret, int ctx), (flag, code, ret, ctx))                                    \
  X(RecvDismissClub, (int ret, int ret2, int ctx), (ret, ret2, ctx))                                                   \
  X(RecvClubInfo, (int flag, int code, const InfoRowRecord* row, int ctx), (flag, code, row, ctx))                     \
  X(RecvGetRoomInfo, (int flag, const RoomInfoRecord* room), (flag, room))                                             \
  X(RecvCreateAvatar, (int flag, int code), (flag, code))                                                              \
  X(RecvChangeAvatar, (int flag, int code), (flag, code))                                                              \
  X(RecvChangeNickName, (int flag, int code, const char* name, int len), (flag, code, name, len))                      \
  X(RecvUserInfoNotify, (int flag, const RelationStateRecord* who), (flag, who))                                       \
  X(RecvUserStateNotify, (int flag, const RelationStateRecord* who), (flag, who))                                      \
  X(RecvAddFriendNotice, (int flag, int idx), (flag, idx))                                                             \
  X(RecvGetLobbyInfo, (int flag, int code, const ValueTextRecord* record, int ctx), (flag, code, record, ctx))         \
  X(RecvClubApplyNotify, (int idx, int value), (idx, value))                                                           \
  X(RecvConfirmToken, (int flag, int code), (flag, code))                                                              \
  X(RecvEnterRoom, (int flag, int code, const RoomIdentityRecord* result, int ctx), (flag, code, result, ctx))         \
  X(RecvUserEnterRoom, (int flag, const UserIdentityRecord* user), (flag, user))                                       \
  X(RecvUserLeaveRoom, (int flag, int idx), (flag, idx))                                                               \
  X(RecvGetRoomAllInfomation, (int flag, int code, const RoomAllInfoRecord* room, int zero), (flag, code, room, zero)) \
  X(RecvRoomWaitMic, (int flag, const MicQueueRecord* entry), (flag, entry))                                           \
  X(RecvMicOrderChange, (int flag, const MicQueueRecord* entry), (flag, entry))                                        \
  X(RecvRoomOnMicReadyOK, (int flag, int idx), (flag, idx))                                                            \
  X(RecvRoomCancleWaitMic, (int flag, int opIdx, int bopIdx), (flag, opIdx, bopIdx))                                   \
  X(RecvRoomWaitMicPK, (int flag, const MicQueueRecord* entry), (flag, entry))                                         \
  X(RecvRoomCancleWaitMicPK, (int flag, int idx, int bopIdx), (flag, idx, bopIdx))                                     \
  X(RecvRoomUpWaitMic, (int flag, const MicMoveRecord* move), (flag, move))                                            \
  X(RecvRoomDownWaitMic, (int flag, const MicMoveRecord* move), (flag, move))                                          \
  X(RecvRoomKickSomeOne, (int value, int idx), (value, idx))                                                           \
  X(RecvRoomOnvjMic, (int flag, int idx), (flag, idx))                                                                 \
  X(RecvRoomOffvjMic, (int flag, int idx), (flag, idx))                                                                \
  X(RecvRoomGiveOffMic, (int flag, int idx), (flag, idx))                                                              \
  X(RecvRoomForbidenSomeOne, (int flag, const RoomFlagRecord* record), (flag, record))                                 \
  X(RecvRoomReply1032, (int flag, const RoomFlagRecord* record), (flag, record))                                       \
  X(RecvRoomUpdateMgrList, (int flag, const RoomFlagRecord* record), (flag, record))                                   \
  X(RecvSendFlowerNotify, (int flag, const FlowerRecord* gift), (flag, gift))                                          \
  X(RecvRoomLoginElsewhere, (), ())                                                                                    \
  X(RecvLoginElsewhere, (), ())                                                                                        \
  X(RecvGetRoomSimpleInfo, (int flag, int code, const RoomSimpleList* list), (flag, code, list))                       \
  X(RecvGetRoomSimpleInfoEx, (int flag, int code, const RoomSimpleList* list, int form), (flag, code, list, form))     \
  X(RecvExitRoomMember, (int flag, int code), (flag, code))                                                            \
  X(RecvRenewShop, (int flag, const char* data, int len), (flag, data, len))                                           \
  X(RecvLobbyOnlineNum, (int flag, int code, const LobbyOnlineList* list), (flag, code, list))                         \
  X(RecvSendFlower, (int flag, int code, int itemIdx, int count, int targetIdx, int gold, int silver),                 \
    (flag, code, itemIdx, count, targetIdx, gold, silver))                                                             \
  X(RecvSendSpeakerToAll, (int flag, int code, int gold, int silver), (flag, code, gold, silver))                      \
  X(RecvSendSpeakerToLobby, (int flag, int code, int gold, int silver), (flag, code, gold, silver))                    \
  X(RecvSetRoomMember, (int flag, int code, int idx, int ctx), (flag, code, idx, ctx))                                 \
  X(RecvSetRoomMemberNotify, (int flag, int idx, int value), (flag, idx, value))                                       \
  X(RecvRoomUserInfoNotify, (int flag, int value), (flag, value))                                                      \
  X(RecvRoomReply1128, (int value), (value))                                                                           \
  X(RecvBuyPack,                                                                                                       \
    (int flag, int code, int gold, int silver, const short* goodsIds, const int* values, int count,                    \
     const char* buyDay),                                                                                              \
    (flag, code, gold, silver, goodsIds, values, count, buyDay))                                                       \
  X(RecvGiveBuyPack, (int flag, int code, int idx, int gold, int silver), (flag, code, idx, gold, silver))             \
  X(RecvGetPack, (int flag, int code, const PackItem* items, int count, int ret), (flag, code, items, count, ret))     \
  X(RecvDelPack, (int flag, int code, int ctx), (flag, code, ctx))                                                     \
  X(RecvPackTimeout, (int count, const int* ids), (count, ids))                                                        \
  X(RecvPresentGoods, (int senderIdx, int globalId, int goodsId, const char* buyDay),                                  \
    (senderIdx, globalId, goodsId, buyDay))                                                                            \
  X(RecvUsePack, (int flag, int code, int ctx), (flag, code, ctx))                                                     \
  X(RecvLevelUp, (int idx, int level), (idx, level))                                                                   \
  X(RecvLevelExp, (int nexp, int level), (nexp, level))                                                                \
  X(RecvVipChange, (int idx, int vipLevel, int isVip), (idx, vipLevel, isVip))                                         \
  X(RecvCoinChange, (int gold, int silver), (gold, silver))                                                            \
  X(RecvUpdataMyInfo, (), ())                                                                                          \
  X(RecvSendFireworks, (int flag, int code, int cateIdx, int number, int gold, int silver),                            \
    (flag, code, cateIdx, number, gold, silver))                                                                       \
  X(RecvFireworksNotify, (int playerIdx, int cateIdx, int count), (playerIdx, cateIdx, count))                         \
  X(RecvLuckMultiple, (int roomId, int optIdx, int giftId, int luckMultiple), (roomId, optIdx, giftId, luckMultiple))  \
  X(RecvLucky, (int playerIdx, int cateIdx, int lotte), (playerIdx, cateIdx, lotte))                                   \
  X(RecvGetGiftTopList, (const GiftTopRecord* list), (list))                                                           \
  X(RecvGetOnlineTime, (int idx, int currentDayTime, int currentOnlineTime), (idx, currentDayTime, currentOnlineTime)) \
  X(RecvGetNewUserTask, (int step), (step))                                                                            \
  X(RecvTaskStep, (int flag, int code, int value1, int value2, int value3, int value4),                                \
    (flag, code, value1, value2, value3, value4))                                                                      \
  X(RecvTaskGift, (int flag, int code, int itemId, int objectId, const char* timeText),                                \
    (flag, code, itemId, objectId, timeText))                                                                          \
  X(RecvGoodsChange, (), ())                                                                                           \
  X(RecvPackClear, (), ())                                                                                             \
  X(RecvGetUserSeel, (int userIdx, int giftIdx), (userIdx, giftIdx))                                                   \
  X(RecvUserFlagNotify, (int idx, int state), (idx, state))                                                            \
  X(RecvRoomLogoNotify, (int roomId, const char* logo, int len), (roomId, logo, len))                                  \
  X(RecvGroupVersion, (int versionId), (versionId))                                                                    \
  X(RecvGetGroupInfo, (int count, const GroupRecord* groups), (count, groups))                                         \
  X(RecvGetRoomListInGroup, (int groupId, int count, const int* roomIds), (groupId, count, roomIds))                   \
  X(RecvUploadLogServer, (const char* serverIp, int serverPort), (serverIp, serverPort))                               \
  X(RecvRemoveStamp, (int idx, int value), (idx, value))                                                               \
  X(RecvStampPlayerList, (int idx, int value), (idx, value))                                                           \
  X(RecvShowRoomIncome, (int income), (income))                                                                        \
  X(RecvShowRoomGetIncome, (const IncomeRecord* rows, int count), (rows, count))                                       \
  X(RecvGetRoomIncome, (int ret), (ret))                                                                               \
  X(RecvGiftChange, (), ())                                                                                            \
  X(RecvPowerChange, (), ())                                                                                           \
  X(RecvAvIpPort, (const char* telecomIp, int telecomPort, const char* netcomIp, int netcomPort),                      \
    (telecomIp, telecomPort, netcomIp, netcomPort))                                                                    \
  X(RecvRoomManagerChange, (int gmIdx, int isAdd), (gmIdx, isAdd))                                                     \
  X(RecvSendPcData, (int value, const char* data, int len), (value, data, len))                                        \
  X(RecvInviteJoinRoom, (int seq, int flag, int code), (seq, flag, code))                                              \
  X(RecvInviteJoinRoomNotify, (int playerIdx), (playerIdx))                                                            \
  X(RecvGetGiftSend, (int count, const GiftLogEntry* entries), (count, entries))                                       \
  X(RecvGetGiftRecv, (int count, const GiftLogEntry* entries), (count, entries))                                       \
  X(RecvWebPage, (const char* body, int len), (body, len))

// ---------------------------------------------------------------------------

// The one interface through which the protocol client reports what arrives.
// No virtual destructor: the implementer adds its own operations after OnLog,
// and the library never deletes the handler.
class ResponseBase {
 public:
// Turns a list entry into a pure virtual function by pasting the name and the parenthesised
// parameter list. RecvLeaveRoom, for example, becomes virtual void RecvLeaveRoom(int roomId) = 0.
// The args column is unused in this expansion; it lets another expansion of the list write a call
// with the same arguments.
#define RESPONSE_BASE_DECLARE(name, params, args) virtual void name params = 0;
  // The order of the list becomes the order of the virtual functions, so caller and handler must
  // be built from the same list. Inserting, removing or moving an entry shifts all later slots,
  // and a handler built earlier would then receive the wrong calls. ReservedSlot51 shows the
  // numbering: 51 entries stand before it, so it is slot 51 counted from zero, and dropping it
  // would move everything after it.
  RESPONSE_BASE_OPERATIONS(RESPONSE_BASE_DECLARE)
#undef RESPONSE_BASE_DECLARE

  // The library's own log lines, printf-style.
  virtual void OnLog(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;

 protected:
  // Needed because the copy constructor declared below stops the compiler from supplying a default
  // one. Without this line a derived handler could not be constructed in the usual way.
  ResponseBase() = default;
  // Protected, so a derived handler can still be copied as a whole, while outside code cannot copy
  // one through a ResponseBase reference.
  ResponseBase(const ResponseBase&) = default;
  // Also protected: assigning through two ResponseBase references would copy the base part and
  // silently leave out the derived handler's own state, and this way it does not compile outside
  // the class hierarchy.
  ResponseBase& operator=(const ResponseBase&) = default;
  // Protected and not virtual, so delete on a ResponseBase pointer does not compile outside the
  // hierarchy. The handler must be destroyed as its real type by its owner, and since the
  // destructor takes no virtual slot, the first operation in the list stays at slot 0.
  ~ResponseBase() = default;
};
