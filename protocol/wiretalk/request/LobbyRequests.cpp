// Lobby request methods: copy the arguments into the row positions of their
// catalogue type and admit them.
#include "wire/RequestBase.h"
#include "wiretalk/replies/Commands.h"
#include "wiretalk/request/CatalogueArgs.h"

using namespace ac;
using namespace ac::args;

namespace {

// The caps below are checked before a block is admitted; admission still applies its own frame
// limit afterwards.
constexpr int kMaxUserInfo = 1000;
constexpr int kMaxApprovel = 500;
constexpr int kMaxBuy = 10;
constexpr int kMaxDelPack = 100;
// Counts the terminating zero, so a nickname may have at most 63 characters.
constexpr size_t kNickLimit = 64;

// Shared path of the requests that carry an id list. A negative count, one above max, or a null
// pointer with a positive count gives -1, and the block is freed with its unique_ptr. A count of 0
// is admitted with an empty list, even for a null pointer. Callers needing scalar arguments or a
// command pass a prepared block.
int IdList(int32_t type, const int* ids, int count, int max, std::unique_ptr<CatalogueBlock> block = Block()) {
  if (count < 0 || count > max || (count > 0 && !ids)) return -1;
  block->list.assign(ids, ids + count);
  return Admit(type, std::move(block));
}

// Sends a buffer with an explicit length, so it may contain zero bytes. A negative length counts
// as 0, and a null buffer is refused only when its length is above 0.
int Message(int32_t type, std::initializer_list<int32_t> values, const char* buffer, int length) {
  auto block = Block(values);
  // The qualifier is needed: inside this namespace the plain name finds the function being
  // defined, which hides the helper.
  if (!args::Message(*block, buffer, length)) return -1;
  return Admit(type, std::move(block));
}

// The counterpart for zero-terminated text: the length comes from the text itself, and a null
// pointer gives -1 instead of an empty message.
int Text(int32_t type, std::initializer_list<int32_t> values, const char* text) {
  auto block = Block(values);
  if (!TextMessage(*block, text)) return -1;
  return Admit(type, std::move(block));
}

// Refuses null and overlong nicknames instead of cutting them: 63 characters pass, 64 do not.
bool NickOk(const char* nickname) { return nickname && std::strlen(nickname) < kNickLimit; }

}  // namespace

// Users, friends, black list.
int RequestBase::GetUserInfo(int userIdx) { return Admit(kReqUserInfo, Block({userIdx})); }
int RequestBase::GetUserInfo(int* const userIdxs, int count) {
  // From 0 to 1000 ids pass this check.
  return IdList(kReqUserInfoList, userIdxs, count, kMaxUserInfo);
}
// Bounded by what the frame holds (16380 ids): admission refuses beyond it.
int RequestBase::GetUserSeel(int* userIdxs, int count) { return IdList(kReqUserSeel, userIdxs, count, 1 << 30); }
int RequestBase::GetFriendListWithUserInfo() { return Admit(kReqFriendListFull, Block()); }
int RequestBase::GetFriendListWithoutUserInfo() { return Admit(kReqFriendList, Block()); }
int RequestBase::GetBlackListWithUserInfo() { return Admit(kReqBlackListFull, Block()); }
int RequestBase::GetBlackListWithoutUserInfo() { return Admit(kReqBlackList, Block()); }
int RequestBase::AddFriend(int userIdx) { return Admit(kReqAddFriend, Block({userIdx})); }
// The order of the values is the order of the argument slots, here ctx in args[0] and userIdx in
// args[1]; swapping them would still compile but change the request.
int RequestBase::AddBlack(int ctx, int userIdx) { return Admit(kReqAddBlack, Block({ctx, userIdx})); }
int RequestBase::DelFriend(int ctx, int userIdx) { return Admit(kReqDelFriend, Block({ctx, userIdx})); }
int RequestBase::DelBlack(int ctx, int userIdx) { return Admit(kReqDelBlack, Block({ctx, userIdx})); }
// The answer is widened from char to a full 32-bit slot.
int RequestBase::ApplyAddFriend(int userIdx, char answer) {
  return Admit(kReqApplyAddFriend, Block({userIdx, answer}));
}
int RequestBase::QueryFriendLocation(int ctx, int userIdx) { return Admit(kReqFriendLocation, Block({ctx, userIdx})); }
int RequestBase::GetLobbyInfo(int ctx, int target) { return Admit(kReqLobbyInfo, Block({ctx, target})); }
int RequestBase::GetPartInfo(int ctx, int value) { return Admit(kReqPartInfo, Block({ctx, value})); }
int RequestBase::GetOnlineTime(int userIdx) { return Admit(kReqOnlineTime, Block({userIdx})); }

// Clubs.
int RequestBase::GetClubListWithUserInfo() { return Admit(kReqClubListFull, Block()); }
int RequestBase::GetClubListWithoutUserInfo() { return Admit(kReqClubList, Block()); }
int RequestBase::ApplyAddClub(int ctx, int clubId) { return Admit(kReqApplyAddClub, Block({ctx, clubId})); }
int RequestBase::ApplyExitClub(int ctx, int value) { return Admit(kReqApplyExitClub, Block({ctx, value})); }
int RequestBase::GetApplyListCount(int ctx, int clubId, int value) {
  return Admit(kReqApplyListCount, Block({ctx, clubId, value}));
}
int RequestBase::GetApplyList(int ctx, int b, int c, int d, int value) {
  return Admit(kReqApplyList, Block({ctx, b, c, d, value}));
}
// One request type serves both outcomes, so the block itself names the command. Only a flag of
// exactly 1 selects the first; any other value selects the second.
int RequestBase::ApprovelResult(int count, const int* ids, char flag) {
  auto block = Block();
  // Must be set before IdList, which takes over the block and admits it.
  block->command = flag == 1 ? cmd::kLobbyApprovelFlag1 : cmd::kLobbyApprovelFlag0;
  return IdList(kReqApprovelResult, ids, count, kMaxApprovel, std::move(block));
}
// Takes four required texts. A null or overlong one refuses the whole request rather than being
// cut, unlike ChangeClubInfo.
int RequestBase::CreateClub(int ctx, const char* text1, const char* text2, const char* text3, const char* text4,
                            int value) {
  const char* texts[4] = {text1, text2, text3, text4};
  // These sizes include the terminating zero, so at most 19, 49, 19 and 19 characters pass. A
  // text1 of 20 characters gives -1.
  const size_t limits[4] = {20, 50, 20, 20};
  auto block = Block({ctx, value});
  for (int i = 0; i < 4; ++i) {
    if (!texts[i] || std::strlen(texts[i]) >= limits[i]) return -1;
    block->texts[i] = texts[i];
  }
  return Admit(kReqCreateClub, std::move(block));
}
int RequestBase::DismissClub(int ctx, int value) { return Admit(kReqDismissClub, Block({ctx, value})); }
int RequestBase::GetClubInfo(int ctx, int clubId) { return Admit(kReqClubInfo, Block({ctx, clubId})); }
// Text beyond 1024 characters is cut, and a null pointer is sent as an empty text rather than
// refused.
int RequestBase::ChangeClubInfo(int a, int b, const char* text) {
  auto block = Block({a, b});
  block->texts[0] = Cut(text, 1024);
  return Admit(kReqChangeClubInfo, std::move(block));
}
int RequestBase::ChangeClubAssistant(int a, int b, int c) { return Admit(kReqChangeClubAssistant, Block({a, b, c})); }

// Chat, speakers, system messages.
int RequestBase::ChatToUser(int userIdx, const char* text) { return Text(kReqChatToUser, {userIdx}, text); }
// Admits the same request type as ChatToUser; the two differ only in how the message length is
// found.
int RequestBase::SendChatToUser(int userIdx, const char* buffer, int length) {
  return Message(kReqChatToUser, {userIdx}, buffer, length);
}
// The first argument is ignored: the request carries the text alone.
int RequestBase::ChatToClub(int, const char* text) { return Text(kReqChatToClub, {}, text); }
int RequestBase::SendChatToClub(const char* buffer, int length) { return Message(kReqChatToClub, {}, buffer, length); }
int RequestBase::ChatToLobby(const char* text) { return Text(kReqChatToLobby, {}, text); }
int RequestBase::ChatToAll(const char* text) { return Text(kReqChatToAll, {}, text); }
// Goes out as a speaker request, a different type from the one ChatToAll uses.
int RequestBase::BroadAll(const char* text) { return Text(kReqSpeakerToAll, {}, text); }
int RequestBase::SendSpeakerToAll(const char* buffer, int length) {
  return Message(kReqSpeakerToAll, {}, buffer, length);
}
int RequestBase::BroadLobby(int lobbyId, const char* text) { return Text(kReqSpeakerToLobby, {lobbyId}, text); }
int RequestBase::SendSpeakerToLobby(int lobbyId, const char* buffer, int length) {
  return Message(kReqSpeakerToLobby, {lobbyId}, buffer, length);
}
// Stricter than the other buffer methods: an empty or negative length is refused here instead of
// counting as an empty message. Lengths 1 to 2047 go on to Message, which may still cut them to
// the message limit.
int RequestBase::SendSysteInfo(char* buffer, int length) {
  if (length <= 0 || length >= 2048) return -1;
  return Message(kReqSystemInfo, {}, buffer, length);
}
int RequestBase::GetSystemBroad() { return Admit(kReqSystemBroad, Block()); }

// Room lists, avatar, shop, pack, tasks.
int RequestBase::GetRoomList(int) { return Admit(kReqRoomList, Block()); }
// Only the first argument is sent. The overload with a single argument uses another type and sends
// no value at all.
int RequestBase::GetRoomList(int value, int) { return Admit(kReqRoomListOf, Block({value})); }
// Mode 99 admits the same request as GetRoomList with one argument; any other mode travels in
// args[0]. The first argument is unused.
int RequestBase::GetRoomListEx(int, int mode) {
  if (mode == 99) return Admit(kReqRoomList, Block());
  return Admit(kReqRoomListEx, Block({mode}));
}
// The large cap leaves the real limit to the frame check at admission. The first argument is not
// sent.
int RequestBase::GetRoomInfo(int, int count, int* roomIds) { return IdList(kReqRoomInfo, roomIds, count, 1 << 30); }
int RequestBase::GetTmpRoomInfo(int value) { return Admit(kReqTmpRoomInfo, Block({value})); }
int RequestBase::GetRoomSimpleInfo() { return Admit(kReqRoomSimpleInfo, Block()); }
// Unlike GetRoomListEx, the mode only chooses the request type and is not put into the block.
int RequestBase::GetRoomSimpleInfoEx(int mode) {
  return Admit(mode == 99 ? kReqRoomSimpleInfo : kReqRoomSimpleInfoEx, Block());
}
int RequestBase::GetGroupInfo() { return Admit(kReqGroupInfo, Block()); }
int RequestBase::GetRoomListInGroup(int groupId) { return Admit(kReqRoomListInGroup, Block({groupId})); }
int RequestBase::CreateRoom(ResultData_CreateRoom* room) {
  if (!room) return -1;
  // The slots are filled in the order B, C, D, A, which is not the order of the fields in the
  // record.
  auto block = Block({room->optionB, room->optionC, room->optionD, room->optionA});
  // The limits are one below the array sizes of 21 and 7, so a name or password filling its array
  // without a terminating zero is not read past its end.
  block->texts[0] = Cut(room->name, 20);
  block->texts[1] = Cut(room->password, 6);
  return Admit(kReqCreateRoom, std::move(block));
}
// Needs both a valid nickname and an avatar record. The record is copied into the block, so the
// caller may reuse its own once this returns.
int RequestBase::CreateAvatar(char* nickname, ResultData_Avatar_Updata* avatar) {
  if (!NickOk(nickname) || !avatar) return -1;
  auto block = Block();
  block->texts[0] = nickname;
  block->avatar = *avatar;
  // The avatar is a plain member of the block, so this flag is what marks it as filled in.
  block->hasAvatar = true;
  return Admit(kReqCreateAvatar, std::move(block));
}
int RequestBase::ChangeAvatar(ResultData_Avatar_Updata* avatar) {
  if (!avatar) return -1;
  auto block = Block();
  block->avatar = *avatar;
  block->hasAvatar = true;
  return Admit(kReqChangeAvatar, std::move(block));
}
// The last argument is not used. The nickname follows the same length rule as in CreateAvatar.
int RequestBase::ChangeNickName(int value, char* nickname, int) {
  if (!NickOk(nickname)) return -1;
  auto block = Block({value});
  block->texts[0] = nickname;
  return Admit(kReqChangeNickName, std::move(block));
}
// Mode 0 buys up to 10 entries for the caller; mode 1 presents goods to userIdx. Any other mode
// gives -1. Mode 0 with a count of 0 is admitted with an empty list.
int RequestBase::BuyPack(ResultData_Buy* entries, int count, int mode, int userIdx) {
  if (count < 0 || count > kMaxBuy || (mode != 0 && mode != 1) || (count > 0 && !entries)) return -1;
  if (mode == 1) {
    if (count < 1) return -1;  // presents the first entry
    // The amount of the entry and any further entries are not sent.
    return Admit(kReqPresentPack, Block({userIdx, entries[0].goodsId}));
  }
  auto block = Block();
  // Flattens the entries into pairs of goods id and amount: {7, 2} and {9, 1} become the list 7,
  // 2, 9, 1, so the list is always twice as long as count.
  for (int i = 0; i < count; ++i) {
    block->list.push_back(entries[i].goodsId);
    block->list.push_back(entries[i].amount);
  }
  return Admit(kReqBuyPack, std::move(block));
}
int RequestBase::GetPack() { return Admit(kReqPack, Block()); }
// Up to 100 admitted; the frame holds 13, and admission refuses beyond it.
int RequestBase::DelPack(int ctx, int* ids, int count) {
  // The ctx sits in args[0] of the prepared block while the ids go into its list, so the two do
  // not mix.
  return IdList(kReqDelPack, ids, count, kMaxDelPack, Block({ctx}));
}
int RequestBase::UsePack(int id) { return Admit(kReqUsePack, Block({id})); }
int RequestBase::GetNewUserTask() { return Admit(kReqNewUserTask, Block()); }
// The short is widened with its sign, so -1 stays -1 in the 32-bit slot.
int RequestBase::TaskStep(short step) { return Admit(kReqTaskStep, Block({step})); }
int RequestBase::TaskGift(short step) { return Admit(kReqTaskGift, Block({step})); }
int RequestBase::GetGiftInfo() { return Admit(kReqGiftInfo, Block()); }
int RequestBase::GetGiftTopList() { return Admit(kReqGiftTopList, Block()); }
