// Room request methods: copy the arguments into the row positions of their
// catalogue type and admit them.
#include "wire/RequestBase.h"
#include "wiretalk/request/CatalogueArgs.h"

using namespace ac;
using namespace ac::args;

namespace {

// Each method lays its arguments out in a block of int32 values, some with a text or data field
// beside them, and hands the block to Admit under a catalogue type; the caller gets Admit's
// result. Plain, Text, Message and Data build the common shapes, and the few methods with other
// needs fill their block themselves. The order of the values in the braces is the row position, so
// swapping two arguments changes the request without any compile error. Local checks run before
// Admit, so a refused argument admits nothing. No state is kept here between calls.
constexpr int kScoreField = 256;
constexpr int kLogoField = 256;
constexpr int kPasswordField = 32;
// The two Cut limits shorten where the Field limits refuse: a name of 60 bytes goes out as its
// first 50, while a logo path of 257 bytes returns -1.
constexpr int kNameCut = 50;
constexpr int kAfficheCut = 1024;
constexpr int kGreetingField = 1024;
constexpr size_t kEnterText = 63;

// Short and char arguments widen to int32_t inside the braces without a narrowing error. Where
// char is signed, a char holding 0xFF arrives in the block as -1, not 255. A request without
// values still gets a block, an empty one.
int Plain(int32_t type, std::initializer_list<int32_t> values = {}) { return Admit(type, Block(values)); }

// For text the caller measures by length. The args:: qualifier below names the function that fills
// the block, not this one of the same name.
int Message(int32_t type, std::initializer_list<int32_t> values, const char* buffer, int length) {
  auto block = Block(values);
  if (!args::Message(*block, buffer, length)) return -1;
  return Admit(type, std::move(block));
}

// Counterpart of Message for text passed without a length. When TextMessage refuses the text, the
// block is dropped and nothing is admitted.
int Text(int32_t type, std::initializer_list<int32_t> values, const char* text) {
  auto block = Block(values);
  if (!TextMessage(*block, text)) return -1;
  return Admit(type, std::move(block));
}

// A data field of exactly length bytes from the caller's buffer.
int Data(int32_t type, int ctx, const char* buffer, int length) {
  // Must come before the cast below: size_t(-1) would be an enormous length. ModifyRoomName and
  // SetRoomAffiche rely on this check too, because std::min leaves a negative length as it is.
  if (length < 0) return -1;
  auto block = Block({ctx});
  if (!Bytes(*block, buffer, size_t(length))) return -1;
  return Admit(type, std::move(block));
}

}  // namespace

// Entry and session.
int RequestBase::EnterRoom(int ctx, int roomId, const char* password) {
  // The password travels as the block's first text, not as a data field like the one
  // SetRoomPassword fills, and its limit is kEnterText instead of 32.
  auto block = Block({ctx, roomId});
  block->texts[0] = Cut(password, kEnterText);
  return Admit(kReqEnterRoom, std::move(block));
}
// The unnamed parameter never reaches the block, so every value a caller passes gives the same
// request. GetRoomPanelInfo works the same way.
int RequestBase::GetRoomAllInfomation(int) { return Plain(kReqRoomAllInfo); }
int RequestBase::RoomKeepAlive() { return Plain(kReqRoomKeepAlive); }
int RequestBase::GetRoomPanelInfo(int) { return Plain(kReqRoomPanelInfo); }
int RequestBase::LeaveRoom() { return Plain(kReqLeaveRoom); }
int RequestBase::ExitRoomMember() { return Plain(kReqExitRoomMember); }

// Microphone queue and video-jockey microphone.
int RequestBase::RoomWaitMic(short a, short b, char c) { return Plain(kReqWaitMic, {a, b, c}); }
int RequestBase::RoomCancleWaitMic(int value) { return Plain(kReqCancelWaitMic, {value}); }
int RequestBase::RoomWaitMicPK(int a, short b, short c) { return Plain(kReqWaitMicPk, {a, b, c}); }
int RequestBase::RoomCancleWaitMicPK(int value) { return Plain(kReqCancelWaitMicPk, {value}); }
int RequestBase::RoomUpWaitMic(char a, int b, char c) { return Plain(kReqUpWaitMic, {a, b, c}); }
int RequestBase::RoomDownWaitMic(char a, int b, char c) { return Plain(kReqDownWaitMic, {a, b, c}); }
int RequestBase::RoomOnMicReadyOK() { return Plain(kReqMicReadyOk); }
int RequestBase::RoomOffMicReady() { return Plain(kReqMicOffReady); }
int RequestBase::RoomScore(const char* data, int length) {
  // Accepts 1 to 256 bytes. Data would let a length of 0 past its own check, so the empty score is
  // refused here.
  if (length <= 0 || length > kScoreField) return -1;
  // Data writes its ctx as the block's only value; a score has none to give, so 0 fills that
  // position.
  return Data(kReqRoomScore, 0, data, length);
}
int RequestBase::RoomOnvjMic() { return Plain(kReqOnVjMic); }
int RequestBase::RoomOffvjMic() { return Plain(kReqOffVjMic); }
int RequestBase::RoomGivOnevjMic(int userIdx) { return Plain(kReqGiveOnVjMic, {userIdx}); }
int RequestBase::RoomGiveOffvjMic(int userIdx) { return Plain(kReqGiveOffVjMic, {userIdx}); }
int RequestBase::RoomGiveOffMic(int userIdx) { return Plain(kReqGiveOffMic, {userIdx}); }
int RequestBase::InviteMic(int userIdx) { return Plain(kReqInviteMic, {userIdx}); }
int RequestBase::ApplyGetVJmic(int userIdx, char value) { return Plain(kReqApplyVjMic, {userIdx, value}); }

// Chat, notice, gifts, income, invitations.
int RequestBase::RoomPrivateChat(int, int userIdx, const char* text) {
  // Only userIdx and the text go out; the first argument is ignored.
  return Text(kReqRoomPrivateChat, {userIdx}, text);
}
int RequestBase::RoomPublicChat(const char* text) { return Text(kReqRoomPublicChat, {}, text); }
// Same catalogue type as RoomPublicChat. The two differ only in whether the caller passes the
// length of the text.
int RequestBase::SendChatToRoom(const char* buffer, int length) {
  return Message(kReqRoomPublicChat, {}, buffer, length);
}
int RequestBase::SendRoomNotice(const char* text) { return Text(kReqRoomNotice, {}, text); }
int RequestBase::SendRoomNotice(const char* buffer, int length) { return Message(kReqRoomNotice, {}, buffer, length); }
int RequestBase::SendFlower(int value, int item, int count, int target) {
  return Plain(kReqSendFlower, {value, item, count, target});
}
int RequestBase::SendFireworks(int a, int b) { return Plain(kReqFireworks, {a, b}); }
int RequestBase::ShowRoomIncome() { return Plain(kReqShowRoomIncome); }
int RequestBase::ShowRoomGetIncome() { return Plain(kReqShowRoomGetIncome); }
int RequestBase::GetRoomIncome() { return Plain(kReqRoomIncome); }
int RequestBase::SendPcData(char* data, int length) {
  // The upper bound is exclusive: 1023 bytes pass and 1024 are refused.
  if (length <= 0 || length >= 1024) return -1;
  return Data(kReqPcData, 0, data, length);
}
int RequestBase::InviteJoinRoom(int userIdx, int sequence) {
  if (sequence < 0) return -1;
  // The sequence goes to Admit as an argument of its own and is not one of the block's values,
  // which hold userIdx alone.
  return Admit(kReqInviteJoinRoom, Block({userIdx}), sequence);
}
int RequestBase::ReInviteJoinRoom(char answer) { return Plain(kReqReInviteJoinRoom, {answer}); }
int RequestBase::GetGiftSend() { return Plain(kReqGiftSend); }
int RequestBase::GetGiftRecv() { return Plain(kReqGiftRecv); }

// Lists, kick and silence.
int RequestBase::AddDelBlack(int userIdx, char value) { return Plain(kReqRoomBlack, {userIdx, value}); }
// Builds the same request as AddDelBlack, since the first argument is dropped.
int RequestBase::RoomUpdateBlackList(int, int userIdx, char value) { return Plain(kReqRoomBlack, {userIdx, value}); }
int RequestBase::RoomUpdateMgrList(int userIdx, char a, char b) { return Plain(kReqRoomManager, {userIdx, a, b}); }
int RequestBase::RoomKickSomeOne(int userIdx) { return Plain(kReqKickSomeOne, {userIdx}); }
int RequestBase::RoomForbidenSomeOne(int userIdx, char value) { return Plain(kReqForbidSomeOne, {userIdx, value}); }
int RequestBase::GetBlackList(int ctx) { return Plain(kReqRoomBlackList, {ctx}); }

// Membership.
int RequestBase::GetRoomApplyList(int ctx) { return Plain(kReqRoomApplyList, {ctx}); }
int RequestBase::ApplyRoomMember(int ctx) { return Plain(kReqApplyRoomMember, {ctx}); }
int RequestBase::AuditAddApply(int ctx, int userIdx, char value) {
  return Plain(kReqAuditAddApply, {ctx, userIdx, value});
}
int RequestBase::GetRoomMemberList(int ctx) { return Plain(kReqRoomMemberList, {ctx}); }
int RequestBase::UnchainMember(int ctx, int userIdx) { return Plain(kReqUnchainMember, {ctx, userIdx}); }
int RequestBase::SetRoomPesideAssistant(int ctx, int userIdx) { return Plain(kReqPesideAssistant, {ctx, userIdx}); }
int RequestBase::SetRoomPeside(int ctx, int userIdx) { return Plain(kReqPeside, {ctx, userIdx}); }
int RequestBase::SetRoomSubHost(int ctx, int userIdx) { return Plain(kReqSubHost, {ctx, userIdx}); }
int RequestBase::SetRoomMember(int ctx, int userIdx) { return Plain(kReqSetRoomMember, {ctx, userIdx}); }

// Settings.
int RequestBase::SetRoomPassword(int ctx, const char* password, int length) {
  // Null is refused before strlen reads the password. The length is the size of the field to send,
  // 0 to 32, not the length of the password.
  if (!password || length < 0 || length > kPasswordField) return -1;
  // Reads up to the terminator whatever length says, so the password must be a terminated string.
  const size_t n = std::strlen(password);
  if (n > size_t(kPasswordField)) return -1;
  auto block = Block({ctx});
  block->data.assign(size_t(length), 0);  // zero-padded past the password's end
  // The smaller of the two sizes keeps the copy inside the field. With length 8, "abc" is sent as
  // 3 characters and 5 zeros; with length 4, "abcdef" is sent as "abcd".
  std::memcpy(block->data.data(), password, std::min(n, size_t(length)));
  return Admit(kReqRoomPassword, std::move(block));
}
int RequestBase::SetRoomSwitch(int ctx, char value) { return Plain(kReqRoomSwitch, {ctx, value}); }
int RequestBase::SetRoomPrivate(int ctx, char value) { return Plain(kReqRoomPrivate, {ctx, value}); }
int RequestBase::SetUserInOutSwitch(int ctx, char value) { return Plain(kReqInOutSwitch, {ctx, value}); }
int RequestBase::SetGetMicSwitch(int ctx, char value) { return Plain(kReqGetMicSwitch, {ctx, value}); }
int RequestBase::SetOnMicSwitch(int ctx, char value) { return Plain(kReqOnMicSwitch, {ctx, value}); }
int RequestBase::ModifyRoomName(int ctx, const char* name, int length) {
  return Data(kReqRoomName, ctx, name, std::min(length, kNameCut));
}
// Cut to 1024; what does not fit beside the head (beyond 1013) is refused.
int RequestBase::SetRoomAffiche(int ctx, const char* notice, int length) {
  return Data(kReqRoomAffiche, ctx, notice, std::min(length, kAfficheCut));
}
int RequestBase::AllowRoomAllChat(int ctx, char value) { return Plain(kReqAllowAllChat, {ctx, value}); }
int RequestBase::SetRoomSalutatory(int ctx, const char* greeting, int length) {
  // The longest accepted length is 1023. Too long gives -2 and negative gives -1, so a caller can
  // tell the two apart.
  if (length > kGreetingField - 1) return -2;
  if (length < 0) return -1;
  auto block = Block({ctx});
  const std::string text = Cut(greeting, size_t(length));  // the greeting up to its terminator
  // The field takes the size of the text, without padding: "hi" passed with length 10 is sent as 2
  // bytes, where SetRoomPassword would fill up to the length.
  block->data.assign(text.begin(), text.end());
  return Admit(kReqSalutatory, std::move(block));
}
int RequestBase::SetRoomLogo(int ctx, const char* path, int length) {
  // Only the upper bound is checked here; a negative length is refused inside Data.
  if (length > kLogoField) return -1;
  return Data(kReqRoomLogo, ctx, path, length);
}
