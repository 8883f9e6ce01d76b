// Chat, loudspeakers and the server's notices: the operations with their request
// steps, the receivers and the report steps.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/INetListener.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/Listener.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/ops/LogicNet.h"
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/ops/Response.h"
#include "roomlink/steps/StepKit.h"
#include "roomlink/steps/ThingList.h"
#include "wire/RequestBase.h"

namespace ac {

namespace {

using kit::Block;
using kit::step;

// "发送大喇叭" and "发送小喇叭" (GBK).
const char kSpeakerAllThing[] = "\xb7\xa2\xcb\xcd\xb4\xf3\xc0\xae\xb0\xc8";
const char kSpeakerLobbyThing[] = "\xb7\xa2\xcb\xcd\xd0\xa1\xc0\xae\xb0\xc8";

// The timeout of a speaker's thing; plain chat sets none, as it waits for no answer.
constexpr int32_t kSpeakerTicks = 30;
constexpr size_t kNameField = 64;
constexpr size_t kIdxField = 10;
constexpr int32_t kNoticeCap = 1024;
constexpr int32_t kUploadAddressCap = 20;

// The cut falls at the first zero byte or at max, so a field filled to its last byte needs no
// terminator.
std::string boundedText(const char* text, size_t max) { return std::string(text, strnlen(text, max)); }

// Looks only in the held records: idx 0 or a player not held gives an empty name, and no request
// is made for it.
std::string nickOf(CNetContext& ctx, uint32_t idx) {
  PlayerRecord record;
  if (idx == 0 || !ctx.data.getPlayerInfo(record, idx)) return std::string();
  return boundedText(record.user.textB, sizeof record.user.textB);
}

// The own name as the chat buffers carry it: at most 63 characters.
std::string ownName(CNetContext& ctx) {
  std::string name = nickOf(ctx, ctx.data.ownIdx());
  // One byte of the field stays free, so in a zeroed buffer the name keeps its terminator.
  if (name.size() > kNameField - 1) name.resize(kNameField - 1);
  return name;
}

// A zeroed buffer of the own name's 64-byte field followed by the text's `length` bytes.
std::vector<char> namedBuffer(CNetContext& ctx, const char* text, uint32_t length) {
  // For "hi", whose length 3 counts the terminator, this makes 67 bytes with the text from byte
  // 64.
  std::vector<char> buffer(kNameField + length, 0);
  const std::string name = ownName(ctx);
  std::memcpy(buffer.data(), name.data(), name.size());
  if (text && length) std::memcpy(buffer.data() + kNameField, text, length);
  return buffer;
}

// A counted text of the step's input as the request takes it: the bytes with their
// terminator and the length that counts it.
struct SentText {
  const char* text = "";
  uint32_t length = 0;
};

SentText readSent(CStepParams* in) {
  SentText out;
  if (!in) return out;
  out.text = in->readText(&out.length);
  // An empty or refused text still goes out as one byte, its terminator. Without any input the
  // length stays 0.
  if (out.length == 0) {
    out.text = "";
    out.length = 1;
  }
  return out;
}

// A block of a named-field text that a notice delivers, read only where the block
// holds the field: a short block gives empty fields and nothing past its end.
struct FieldText {
  // Borrowed from the step's input, so it must not be used after the step.
  const char* bytes = nullptr;
  size_t length = 0;

  std::string field(size_t at, size_t size) const {
    // The whole field must be there: with 63 bytes, a field of 64 at 0 is empty, not cut short.
    if (!bytes || length < at + size) return std::string();
    return boundedText(bytes + at, size);
  }
  std::string rest(size_t at) const {
    if (!bytes || length <= at) return std::string();
    return boundedText(bytes + at, length - at);
  }
};

FieldText readFields(CStepParams* in) {
  FieldText out;
  uint32_t length = 0;
  const char* text = in ? in->readText(&length) : nullptr;
  if (text && length) {
    out.bytes = text;
    out.length = length;
  }
  return out;
}

// A thing of the one step `fn` with the record as its input.
void submitStep(const CReplyRecord& record, StepFn fn) {
  // When no thing can be created the notice is dropped with a log line, and the calling receiver
  // is not told.
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  Block block(record.size());
  block.bytes(record.data(), record.size());
  thing->pushRunStep(&block.params, fn);
  CThingsAdd::submit(thing);
}

// A thing of one request step with the block {value when given, text}, and a
// speaker's wait and report.
void submitChat(StepFn request, const std::string& text, const int32_t* value = nullptr, const char* name = nullptr,
                int32_t waitId = 0, StepFn report = nullptr) {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  // The value stands before the text because sendChatToUser and sendSpeakerToLobby read it first.
  Block block((value ? 4 : 0) + CParamManage::textSize(text.c_str()));
  if (value) block.int32(*value);
  block.text(text.c_str());
  // Steps run in the reverse order of pushing: the request, then the wait for its answer, then the
  // report. Plain chat pushes the request alone.
  if (report) thing->pushRunStep(nullptr, report);
  if (waitId) thing->pushWaitStep(nullptr, false, step(&CNetThings::speakerResult), waitId);
  thing->pushRunStep(&block.params, request);
  if (name) thing->setTimeout(kSpeakerTicks, true, name);
  CThingsAdd::submit(thing);
}

// Shared by both speaker reports, which differ only in the listener method. A failure passes 1,
// the text and two zeros; success passes 0, the text and the two balances.
void reportSpeaker(CThingBase& me, void (Net::INetListener::*report)(int, const std::string&, int, int)) {
  Net::INetListener* l = netListener();
  if (!l) return;
  const ThingResult* result = me.resultPtr();
  const int32_t code = result->code;
  const std::string& text = me.ctx().texts.getText(result->name, code);
  if (code != 0) {
    (l->*report)(1, text, 0, 0);
    return;
  }
  PlayerRecord own;
  CMngData& data = me.ctx().data;
  // The balances come from the own stored record, where speakerResult wrote them in the step
  // before.
  data.getPlayerRecord(data.ownIdx(), own);
  (l->*report)(0, text, static_cast<int>(own.ownTail[1]), static_cast<int>(own.ownTail[2]));
}

}  // namespace

// ---- operations

// 9
void CLogicNet::chatToUser(int idx, const std::string& text) {
  const int32_t who = idx;
  submitChat(step(&CMngRequest::sendChatToUser), text, &who);
}

// 10
void CLogicNet::chatToClub(const std::string& text) { submitChat(step(&CMngRequest::sendChatToClub), text); }

// 11
void CLogicNet::chatToRoom(const std::string& text) { submitChat(step(&CMngRequest::sendChatToRoom), text); }

// 12
void CLogicNet::speakerToAll(const std::string& text) {
  // 58 ties the wait to the answer that RecvSendSpeakerToAll posts under the same number.
  submitChat(step(&CMngRequest::sendSpeakerToAll), text, nullptr, kSpeakerAllThing, 58,
             step(&CMngNetListener::reportSpeakerToAll));
}

// 13
void CLogicNet::speakerToLobby(int value, const std::string& text) {
  const int32_t lobbyValue = value;
  // The same path under 59; the two numbers must differ, or one speaker's answer could end the
  // other's wait.
  submitChat(step(&CMngRequest::sendSpeakerToLobby), text, &lobbyValue, kSpeakerLobbyThing, 59,
             step(&CMngNetListener::reportSpeakerToLobby));
}

// 41
void CLogicNet::sendRoomNotice(const std::string& text) { submitChat(step(&CMngRequest::sendRoomNotice), text); }

// ---- request steps (they send whatever the code)

void CMngRequest::sendChatToUser(CStepParams* in) {
  const int32_t idx = in ? in->readInt32() : 0;
  const SentText text = readSent(in);
  if (ctx().request.SendChatToUser(idx, text.text, static_cast<int>(text.length)) != 0) setResult(-1);
}

void CMngRequest::sendChatToClub(CStepParams* in) {
  const SentText text = readSent(in);
  // The name travels in front of the text, in the layout that reportChatToClub splits at byte 64.
  const std::vector<char> buffer = namedBuffer(ctx(), text.text, text.length);
  if (ctx().request.SendChatToClub(buffer.data(), static_cast<int>(buffer.size())) != 0) setResult(-1);
}

void CMngRequest::sendChatToRoom(CStepParams* in) {
  const SentText text = readSent(in);
  // No name is added here: reportChatToRoom looks the sender's name up by idx.
  if (ctx().request.SendChatToRoom(text.text, static_cast<int>(text.length)) != 0) setResult(-1);
}

void CMngRequest::sendSpeakerToAll(CStepParams* in) {
  const SentText text = readSent(in);
  const std::vector<char> buffer = namedBuffer(ctx(), text.text, text.length);
  if (ctx().request.SendSpeakerToAll(buffer.data(), static_cast<int>(buffer.size())) != 0) setResult(-1);
}

void CMngRequest::sendSpeakerToLobby(CStepParams* in) {
  const int32_t value = in ? in->readInt32() : 0;
  const SentText text = readSent(in);
  const std::vector<char> buffer = namedBuffer(ctx(), text.text, text.length);
  if (ctx().request.SendSpeakerToLobby(value, buffer.data(), static_cast<int>(buffer.size())) != 0) setResult(-1);
}

// The own idx as decimal text in 10 bytes, the own name in 64, then the text cut to
// length - 1 characters: length + 74 bytes in all.
void CMngRequest::sendRoomNotice(CStepParams* in) {
  const SentText text = readSent(in);
  // For "hi" with length 3 this is 10 + 64 + 3 = 77 bytes, the name from byte 10 and the text from
  // byte 74.
  std::vector<char> buffer(kIdxField + kNameField + text.length, 0);
  // At most nine digits and the terminator are written, so the number stays out of the name's
  // field.
  std::snprintf(buffer.data(), kIdxField, "%u", ctx().data.ownIdx());
  const std::string name = ownName(ctx());
  std::memcpy(buffer.data() + kIdxField, name.data(), name.size());
  // Copying at most one byte less than the length leaves the buffer's last zero as the terminator.
  std::memcpy(buffer.data() + kIdxField + kNameField, text.text, strnlen(text.text, text.length - 1));
  if (ctx().request.SendRoomNotice(buffer.data(), static_cast<int>(buffer.size())) != 0) setResult(-1);
}

// ---- processing step

// {R, two balances} (58, 59)
void CNetThings::speakerResult(CStepParams*) {
  // The answer is read from the posted result, not from the step's own input, which is unused.
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  // A refused speaker leaves the stored balances as they were, and the code goes on to the report
  // step.
  if (code != 0) {
    setResult(code);
    return;
  }
  const uint32_t first = in->readUInt32();
  const uint32_t second = in->readUInt32();
  CMngData& data = ctx().data;
  PlayerRecord own;
  // The whole record is read, two values are changed and all of it is stored again, so the other
  // fields keep what they held.
  data.getPlayerRecord(data.ownIdx(), own);
  own.ownTail[1] = first;
  own.ownTail[2] = second;
  data.setPlayerInfo(own);
}

// ---- report steps

void CMngNetListener::reportChatToUser(CStepParams* in) {
  // Reads in the order RecvChatToUser put them; without input the listener still gets idx 0, no
  // name and an empty text.
  const int32_t from = in ? in->readInt32() : 0;
  const char* text = in ? in->readText() : "";
  if (Net::INetListener* l = netListener()) l->onChat2User(from, nickOf(ctx(), static_cast<uint32_t>(from)), text);
}

void CMngNetListener::reportChatToClub(CStepParams* in) {
  const int32_t value = in ? in->readInt32() : 0;
  const FieldText block = readFields(in);
  // The name comes from the message itself; if the block is shorter than 64 bytes, both name and
  // message are empty.
  if (Net::INetListener* l = netListener()) l->onChat2Club(value, block.field(0, kNameField), block.rest(kNameField));
}

void CMngNetListener::reportChatToRoom(CStepParams* in) {
  Net::INetListener* l = netListener();
  const int32_t code = in ? in->readInt32() : 0;
  if (!l) return;
  // Only these two failures reach the listener, with 1 and their text; another nonzero code ends
  // the step silently. Sender and text follow only a code of 0.
  if (code == 3041 || code == 3042) {
    l->onChat2Room(1, ctx().texts.getText(resultPtr()->name, code), 0, std::string(), std::string());
    return;
  }
  if (code != 0) return;
  const int32_t from = in->readInt32();
  const char* text = in->readText();
  l->onChat2Room(0, std::string(), from, nickOf(ctx(), static_cast<uint32_t>(from)), text);
}

void CMngNetListener::reportSpeakToAll(CStepParams* in) {
  // RecvSpeakerToAll puts kind first; it must be read past so that the next value is the sender's
  // idx.
  if (in) in->readInt32();
  const int32_t value = in ? in->readInt32() : 0;
  const FieldText block = readFields(in);
  if (Net::INetListener* l = netListener()) l->speak2All(value, block.field(0, kNameField), block.rest(kNameField));
}

void CMngNetListener::reportSpeakToLobby(CStepParams* in) {
  const int32_t value = in ? in->readInt32() : 0;
  const FieldText block = readFields(in);
  // The record carries no lobby, so the listener gets the one that is current when this step runs.
  if (Net::INetListener* l = netListener())
    l->speak2Lobby(value, block.field(0, kNameField), static_cast<int>(ctx().data.currentLobby()),
                   block.rest(kNameField));
}

void CMngNetListener::reportSystemNotice(CStepParams* in) {
  const int32_t kind = in ? in->readInt32() : 0;
  const int32_t minutes = in ? in->readInt32() : 0;
  const std::string text = in ? in->readText() : "";
  // Kind 1 turns minutes into seconds, 5 into 300; with another kind the listener gets 0.
  const int seconds = kind == 1 ? minutes * 60 : 0;
  if (Net::INetListener* l = netListener()) l->onReceiveSystemNotice(text, seconds);
}

void CMngNetListener::reportSpeakerToAll(CStepParams*) { reportSpeaker(*this, &Net::INetListener::onChat2All); }

void CMngNetListener::reportSpeakerToLobby(CStepParams*) { reportSpeaker(*this, &Net::INetListener::onChat2Lobby); }

void CMngNetListener::reportRenewShop(CStepParams* in) {
  if (!in) return;
  // The bytes go on as they lie in the step's input, with their length and no promise of a
  // terminator.
  if (Net::INetListener* l = netListener()) l->onRenewShop(in->length(), reinterpret_cast<const char*>(in->data()));
}

void CMngNetListener::reportUploadLog(CStepParams* in) {
  const int16_t port = in ? in->readInt16() : 0;
  const std::string address = in ? in->readText() : "";
  if (Net::INetListener* l = netListener()) l->getUserLog(address, port);
}

// {code}, then on 0 the notice: a decimal value in its first 10 bytes, the name from
// byte 10 (64 bytes) and the message from byte 74.
void CMngNetListener::reportRoomTmpMsg(CStepParams* in) {
  Net::INetListener* l = netListener();
  const int32_t code = in ? in->readInt32() : 0;
  if (!l) return;
  // On failure the listener gets value 0, no name, and the text of the code in place of the
  // message.
  if (code != 0) {
    l->onRoomTmpMsg(0, std::string(), ctx().texts.getText(resultPtr()->name, code));
    return;
  }
  const FieldText block = readFields(in);
  // The fields lie where sendRoomNotice puts them. A block shorter than 10 bytes gives an empty
  // text here, which atoi turns into 0.
  const std::string value = block.field(0, kIdxField);
  l->onRoomTmpMsg(std::atoi(value.c_str()), block.field(kIdxField, kNameField), block.rest(kIdxField + kNameField));
}

// ---- reply receivers

// 0
void CResponse::RecvChatToUser(int, int fromIdx, const char* text, int len) {
  // Put and read order must agree between a receiver and its report step, since the record does
  // not name its fields.
  CReplyRecord record;
  record.putInt32(fromIdx);
  record.putText(text, len);
  submitStep(record, step(&CMngNetListener::reportChatToUser));
}

// 1
void CResponse::RecvChatToClub(int, int fromIdx, const char* text, int len) {
  CReplyRecord record;
  record.putInt32(fromIdx);
  record.putText(text, len);
  submitStep(record, step(&CMngNetListener::reportChatToClub));
}

// 2
void CResponse::RecvChatToRoom(int flag, int code, int fromIdx, const char* text, int len) {
  CReplyRecord record;
  if (flag != 0) {
    // A flag with code 0 becomes -1, so a failure never reads as success; reportChatToRoom then
    // drops it without a word.
    record.putInt32(code != 0 ? code : -1);
  } else {
    record.putInt32(0);
    record.putInt32(fromIdx);
    record.putText(text, len);
  }
  submitStep(record, step(&CMngNetListener::reportChatToRoom));
}

// 3: the second and third arguments as they come; the report skips the first.
void CResponse::RecvSpeakerToAll(int, int kind, int fromIdx, const char* text, int len) {
  CReplyRecord record;
  record.putInt32(kind);
  record.putInt32(fromIdx);
  record.putText(text, len);
  submitStep(record, step(&CMngNetListener::reportSpeakToAll));
}

// 4
void CResponse::RecvSpeakerToLobby(int, int fromIdx, const char* text, int len) {
  CReplyRecord record;
  record.putInt32(fromIdx);
  record.putText(text, len);
  submitStep(record, step(&CMngNetListener::reportSpeakToLobby));
}

// 7
void CResponse::RecvSystemNotice(const char* text, int len, int oneShot, int intervalMinutes) {
  CReplyRecord record;
  // Only the low byte counts: 0x101 becomes 1, the kind for which reportSystemNotice works out a
  // time.
  record.putInt32(oneShot & 0xff);
  record.putInt32(intervalMinutes);
  record.putText(text, len, kNoticeCap);
  submitStep(record, step(&CMngNetListener::reportSystemNotice));
}

// 8: the code argument 0 means the notice follows.
void CResponse::RecvRoomNotice(int flag, const char* text, int len) {
  CReplyRecord record;
  record.putInt32(flag);
  // No text goes with a nonzero flag; the report takes the flag as the code whose text it looks
  // up.
  if (flag == 0) record.putText(text, len);
  submitStep(record, step(&CMngNetListener::reportRoomTmpMsg));
}

// 142: the shop data as it came; dropped with a flag.
void CResponse::RecvRenewShop(int flag, const char* data, int len) {
  if (flag != 0) return;
  CReplyRecord record;
  if (data && len > 0) record.put(data, static_cast<size_t>(len));
  submitStep(record, step(&CMngNetListener::reportRenewShop));
}

// 145, 146
void CResponse::RecvSendSpeakerToAll(int flag, int code, int value1, int value2) {
  CReplyRecord record;
  // Flag 0 gives 0 whatever the code; with a flag, code 5 stays 5 and code 0 becomes -1, so that
  // speakerResult sees a failure.
  record.putInt32(flag != 0 ? (code != 0 ? code : -1) : 0);
  record.putInt32(value1);
  record.putInt32(value2);
  // Posted for the thing that waits on 58 since speakerToAll, which resumes in speakerResult.
  ctx().queue.postNetResult(record.data(), record.size(), 58, step(&CNetThings::speakerResult));
}

void CResponse::RecvSendSpeakerToLobby(int flag, int code, int value1, int value2) {
  CReplyRecord record;
  record.putInt32(flag != 0 ? (code != 0 ? code : -1) : 0);
  record.putInt32(value1);
  record.putInt32(value2);
  ctx().queue.postNetResult(record.data(), record.size(), 59, step(&CNetThings::speakerResult));
}

// 180
void CResponse::RecvUploadLogServer(const char* serverIp, int serverPort) {
  CReplyRecord record;
  record.putInt16(static_cast<int16_t>(serverPort));
  record.putText(serverIp, serverIp ? static_cast<int32_t>(std::strlen(serverIp)) : 0, kUploadAddressCap);
  submitStep(record, step(&CMngNetListener::reportUploadLog));
}

}  // namespace ac
