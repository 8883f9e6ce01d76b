// Flowers and fireworks, gift broadcasts and statistics, the gift top list and the
// raffle, seals (stamps), the room owner's income and room invitations.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "net/INetListener.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/LinkState.h"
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

// Thing names (GBK): "室主查询收益", "室主获取收益".
const char kShowIncomeThing[] = "\xca\xd2\xd6\xf7\xb2\xe9\xd1\xaf\xca\xd5\xd2\xe6";
// Given to setTimeout as the name of the thing. The bytes are escaped so that they stay GBK
// whatever encoding the source is saved in.
const char kTakeIncomeThing[] = "\xca\xd2\xd6\xf7\xbb\xf1\xc8\xa1\xca\xd5\xd2\xe6";

constexpr int32_t kIncomeTicks = 30;
// A gift top-list entry: 19 words, the name from word 2 up to word 18.
constexpr int32_t kTopEntryWords = 19;
// 64 bytes, words 2 to 17 of an entry. They begin at byte 8 and end before byte 72, where word 18
// stands.
constexpr size_t kTopNameBytes = 16 * 4;
// The longest list that fetchGiftUsers sends: 8 + 511 * 4 makes a block of 2052 bytes.
constexpr int32_t kMaxUserList = 511;

// The text is looked up by the name in the thing's result together with the code.
const std::string& textOf(CNetContext& ctx, const ThingResult* result, int32_t code) {
  return ctx.texts.getText(result->name, code);
}

// Gives null after logging when no thing can be made, so callers check it before they push steps.
// Things that fetch players ask for a data area the size of FetchProgress.
CThingsAdd* newThing(int32_t dataLength = 0) {
  CThingsAdd* thing = CThingsAdd::create(dataLength);
  if (!thing) logError("no memory for a thing");
  return thing;
}

// Takes the name from the data already at hand and fetches nothing. Notices that need a name not
// yet known run fetchPlayerInfo first. The length is bounded because the text may fill its array
// without a terminator.
std::string nameOf(CNetContext& ctx, int32_t idx) {
  PlayerRecord record;
  ctx.data.getPlayerRecord(static_cast<uint32_t>(idx), record);
  return std::string(record.user.textB, strnlen(record.user.textB, sizeof record.user.textB));
}

// The flower and fireworks thing: the send step, the wait and the report, each with
// the block {receiver or 0, a, b}.
void submitGift(int32_t receiver, int32_t a, int32_t b) {
  CThingsAdd* thing = newThing();
  if (!thing) return;
  Block block(12);
  block.int32(receiver);
  block.int32(a);
  block.int32(b);
  // Steps run in the reverse of the order they are pushed: send, wait, report. Each gets the block
  // because each reads the receiver from it: to choose the request, to match the reply, and to
  // name the player.
  thing->pushRunStep(&block.params, step(&CMngNetListener::reportUseGift));
  // Both RecvSendFlower and RecvSendFireworks post under 75, so this one wait serves either gift.
  thing->pushWaitStep(&block.params, false, step(&CNetThings::flowerResult), 75);
  thing->pushRunStep(&block.params, step(&CUIThings::sendFlowerOrFireworks));
  CThingsAdd::submit(thing);
}

// The gift statistics: the counts are asked for until they are loaded.
void submitGiftStats(CNetContext& ctx, bool received) {
  CThingsAdd* thing = newThing();
  if (!thing) return;
  // Decided once, when the thing is built. With the counts already loaded, neither the request nor
  // the wait is added, and the statistics come from the data at hand.
  const bool loaded = received ? ctx.data.giftRecvLoaded() : ctx.data.giftSendLoaded();
  // Pushed first and so run last, when the reply has been stored.
  thing->pushRunStep(nullptr, received ? step(&CUIThings::startGiftRecvList) : step(&CUIThings::startGiftSendList));
  if (!loaded) {
    thing->pushWaitStep(nullptr, false,
                        received ? step(&CNetThings::giftRecvResult) : step(&CNetThings::giftSendResult),
                        received ? 79 : 78);
    thing->pushRunStep(nullptr, received ? step(&CMngRequest::getGiftRecv) : step(&CMngRequest::getGiftSend));
  }
  CThingsAdd::submit(thing);
}

// Builds the second thing of the statistics: the player fetch runs first, then the report. It has
// the data area for the fetch, which the thing from submitGiftStats does not have.
void submitGiftList(StepFn fetch, StepFn report) {
  CThingsAdd* thing = newThing(static_cast<int32_t>(sizeof(FetchProgress)));
  if (!thing) return;
  thing->pushRunStep(nullptr, report);
  thing->pushRunStep(nullptr, fetch);
  CThingsAdd::submit(thing);
}

// The players of a gift-count map, fetched by the user-list check before the report.
void fetchGiftUsers(CThingBase& me, const std::vector<uint32_t>& idxs) {
  // With a failure or no players the step simply ends, and the report below it still runs.
  if (me.resultPtr()->code != 0 || idxs.empty()) return;
  // A longer list is cut, not refused: of 600 players the first 511 are fetched and the other 89
  // are just mentioned in the log.
  const int32_t n = std::min<int32_t>(static_cast<int32_t>(idxs.size()), kMaxUserList);
  if (n < static_cast<int32_t>(idxs.size())) logError("gift list of %d players, %d fetched", int(idxs.size()), n);
  Block list(8 + n * 4);
  list.int32(kNoUserStep);
  list.int32(n);
  for (int32_t i = 0; i < n; ++i) list.int32(static_cast<int32_t>(idxs[static_cast<size_t>(i)]));
  // Takes this step off, so that the report and not the fetch follows checkUserList.
  me.popStep();
  me.pushRunStep(step(&CDataThings::checkUserList), &list.params);
}

// checks covers both ends: with it the request is skipped after an earlier failure, and its own
// failure sets -1. Without it the request goes out regardless and its outcome is ignored.
void simpleRequest(CThingBase& me, int (RequestBase::*request)(), bool checks) {
  if (checks && me.resultPtr()->code != 0) return;
  if ((me.ctx().request.*request)() != 0 && checks) me.setResult(-1);
}

}  // namespace

// ---- operations

// 49, 50: a flower without a receiver is fireworks.
void CLogicNet::sendFireworks(int a, int b) { submitGift(0, a, b); }
// The receiver moves to the front of the block. A receiver of 0 would therefore be sent as
// fireworks, since that word makes the choice in sendFlowerOrFireworks.
void CLogicNet::sendFlower(int a, int b, int receiverIdx) { submitGift(receiverIdx, a, b); }

// 63: the list comes back as a notice.
void CLogicNet::getGiftTopList() {
  CThingsAdd* thing = newThing();
  if (!thing) return;
  // No wait step follows: RecvGetGiftTopList makes a new thing for the answer, so this one ends
  // with the request.
  thing->pushRunStep(nullptr, step(&CMngRequest::getGiftTopList));
  CThingsAdd::submit(thing);
}

// 65
void CLogicNet::showRoomIncome() {
  CThingsAdd* thing = newThing();
  if (!thing) return;
  // Read from the bottom up, this is the order of the run: ask for the income rows, wait under 49,
  // ask for the total, wait under 73, report. Both parts are stored before the report reads them.
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportRoomIncomeLog));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::roomIncomeResult), 73);
  thing->pushRunStep(nullptr, step(&CMngRequest::showRoomIncome));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::roomIncomeListResult), 49);
  thing->pushRunStep(nullptr, step(&CMngRequest::showRoomGetIncome));
  // The request steps of this thing ignore what the request calls return, so a reply that does not
  // come is left to the time-out.
  thing->setTimeout(kIncomeTicks, true, kShowIncomeThing);
  CThingsAdd::submit(thing);
}

// 66
void CLogicNet::getRoomIncome() {
  CThingsAdd* thing = newThing();
  if (!thing) return;
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportRoomIncomeTaken));
  // Resumed by RecvGetRoomIncome, whose single value is the result code.
  thing->pushWaitStep(nullptr, false, step(&CNetThings::getRoomIncomeResult), 50);
  thing->pushRunStep(nullptr, step(&CMngRequest::getRoomIncome));
  thing->setTimeout(kIncomeTicks, true, kTakeIncomeThing);
  CThingsAdd::submit(thing);
}

// 71
void CLogicNet::inviteJoinRoom(int idx) {
  CThingsAdd* thing = newThing();
  if (!thing) return;
  Block who(4);
  who.int32(idx);
  thing->pushRunStep(&who.params, step(&CMngNetListener::reportInviteJoinRoom));
  // The wait keeps the invited idx, so that inviteResult can tell replies to two invitations
  // apart.
  thing->pushWaitStep(&who.params, false, step(&CNetThings::inviteResult), 77);
  thing->pushRunStep(&who.params, step(&CMngRequest::inviteJoinRoom));
  CThingsAdd::submit(thing);
}

// 72: the answer byte is 0 to accept, 1 to refuse.
void CLogicNet::replyInviteJoinRoom(int, int accept) {
  CThingsAdd* thing = newThing();
  if (!thing) return;
  Block answer(1);
  // The value is turned round: accept 1, or any other non-zero value, sends 0, and accept 0 sends
  // 1.
  answer.byte(accept != 0 ? 0 : 1);
  thing->pushRunStep(&answer.params, step(&CMngRequest::replyInviteJoinRoom));
  CThingsAdd::submit(thing);
}

// 73, 74
void CLogicNet::getGiftRecv(int) { submitGiftStats(ctx(), true); }
void CLogicNet::getGiftSend(int) { submitGiftStats(ctx(), false); }

// ---- flow builders and data steps

void CUIThings::sendFlowerOrFireworks(CStepParams* in) {
  if (!in) return;
  // The first word is the receiver, despite the variable's name: 0 means fireworks, anything else
  // is the player who gets the flower.
  const int32_t kind = in->readInt32();
  const int32_t first = in->readInt32();
  const int32_t second = in->readInt32();
  // What the two calls return is not looked at; flowerResult gets the outcome from the reply.
  if (kind == 0)
    ctx().request.SendFireworks(first, second);
  else
    ctx().request.SendFlower(static_cast<int>(ctx().data.ownIdx()), kind, first, second);
}

// Starts a separate thing for the list, so the one that loaded the counts can end here.
void CUIThings::startGiftRecvList(CStepParams*) {
  submitGiftList(step(&CDataThings::fetchGiftRecvUsers), step(&CMngNetListener::reportGiftRecvStats));
}

void CUIThings::startGiftSendList(CStepParams*) {
  submitGiftList(step(&CDataThings::fetchGiftSendUsers), step(&CMngNetListener::reportGiftSendStats));
}

// The ids are taken when this step runs, after the reply has been stored, so newly loaded players
// are included.
void CDataThings::fetchGiftRecvUsers(CStepParams*) { fetchGiftUsers(*this, ctx().data.giftRecvIds()); }
void CDataThings::fetchGiftSendUsers(CStepParams*) { fetchGiftUsers(*this, ctx().data.giftSendIds()); }

// ---- request steps

void CMngRequest::getGiftTopList(CStepParams*) { simpleRequest(*this, &RequestBase::GetGiftTopList, true); }

void CMngRequest::showRoomIncome(CStepParams*) {
  // Skipped when the step before it failed, so the failure reaches the report unchanged.
  if (resultPtr()->code == 0) ctx().request.ShowRoomIncome();
}

void CMngRequest::showRoomGetIncome(CStepParams*) {
  if (resultPtr()->code == 0) ctx().request.ShowRoomGetIncome();
}

void CMngRequest::getRoomIncome(CStepParams*) {
  if (resultPtr()->code == 0) ctx().request.GetRoomIncome();
}

void CMngRequest::inviteJoinRoom(CStepParams* in) {
  const int idx = in ? in->readInt32() : 0;
  // The second idx is the sequence that the reply brings back, and inviteResult matches on it.
  if (ctx().request.InviteJoinRoom(idx, idx) != 0) setResult(-1);
}

void CMngRequest::replyInviteJoinRoom(CStepParams* in) {
  // Without parameters the answer is 1, a refusal, so a missing answer does not take the player
  // into a room.
  const char answer = static_cast<char>(in ? in->readByte() : 1);
  if (ctx().request.ReInviteJoinRoom(answer) != 0) setResult(-1);
}

void CMngRequest::getGiftSend(CStepParams*) {
  if (ctx().request.GetGiftSend() != 0) setResult(-1);
}

void CMngRequest::getGiftRecv(CStepParams*) {
  if (ctx().request.GetGiftRecv() != 0) setResult(-1);
}

// ---- result steps

void CNetThings::flowerResult(CStepParams* own) {
  // A reply that no thing waited for changes nothing, not even the own tail values.
  if (currentKind() != Resumed) return;
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  const int32_t receiver = in->readInt32();
  // For fireworks the step's own first word and the word in the reply are both 0, so they match.
  if (kit::aboutAnother(*this, own, receiver)) return;
  // Set before the code is tested, so it is in place when reportUseGift asks for the failure text.
  ctx().texts.bIdx = receiver;
  // A failed reply holds just the two words read so far, so the step must leave before the reads
  // below.
  if (code != 0) {
    setResult(code);
    return;
  }
  // Skips the two words that describe the gift. The two after them are the gold and silver of the
  // reply; they go to tail places 1 and 2, where reportUseGift picks them up.
  in->readInt32();
  in->readInt32();
  CMngData& data = ctx().data;
  data.setOwnTail(1, in->readUInt32());
  data.setOwnTail(2, in->readUInt32());
}

void CNetThings::inviteResult(CStepParams* own) {
  CStepParams* in = resultData();
  const int32_t idx = in->readInt32();
  if (kit::aboutAnother(*this, own, idx)) return;
  // The third word is read just when the flag is set, because RecvInviteJoinRoom writes it in that
  // case alone.
  if (in->readInt32() != 0) setResult(in->readInt32());
}

void CNetThings::roomIncomeResult(CStepParams*) { ctx().data.setRoomIncomeTotal(resultData()->readInt32()); }

void CNetThings::roomIncomeListResult(CStepParams*) {
  int32_t count = 0;
  const uint8_t* rows = resultData()->readArray(count, static_cast<int32_t>(sizeof(IncomeRecord)));
  // At most five rows are kept: a count of 8 gives 5, and a count of -1 gives an empty list.
  std::vector<IncomeRecord> kept(static_cast<size_t>(std::min(std::max(count, 0), 5)));
  if (rows && !kept.empty()) std::memcpy(kept.data(), rows, kept.size() * sizeof(IncomeRecord));
  ctx().data.setRoomIncomeRows(kept.data(), static_cast<int32_t>(kept.size()));
}

void CNetThings::getRoomIncomeResult(CStepParams*) {
  // The reply holds nothing but this code, and 0 leaves the thing's result as it was.
  const int32_t code = resultData()->readInt32();
  if (code != 0) setResult(code);
}

namespace {

// Unpacks a gift log into groups of three words. The 12 bytes read for each entry have to agree
// with the size of GiftLogEntry, which postGiftLog writes.
void storeGiftCounts(CNetContext& ctx, CStepParams* in, bool received) {
  int32_t count = 0;
  const uint8_t* entries = in->readArray(count, 12);
  // Three words for each entry, so 2 entries give 6 words or 24 bytes. A negative count is raised
  // to 0 before it becomes a size.
  std::vector<uint32_t> triples(static_cast<size_t>(std::max(count, 0)) * 3);
  if (entries && !triples.empty()) std::memcpy(triples.data(), entries, triples.size() * 4);
  // Without an array the count is not trusted, and 0 entries are stored.
  const int32_t n = entries ? count : 0;
  if (received)
    ctx.data.setGiftRecvCounts(n, triples.data());
  else
    ctx.data.setGiftSendCounts(n, triples.data());
}

}  // namespace

void CNetThings::giftSendResult(CStepParams*) { storeGiftCounts(ctx(), resultData(), false); }
void CNetThings::giftRecvResult(CStepParams*) { storeGiftCounts(ctx(), resultData(), true); }

void CNetThings::userSeelResult(CStepParams*) {
  CStepParams* in = resultData();
  const int32_t idx = in->readInt32();
  const int32_t count = in->readInt32();
  CMngData& data = ctx().data;
  // An idx of 0 stands for the own player. His count is stored and nothing is reported.
  if (idx == 0 || static_cast<uint32_t>(idx) == data.ownIdx()) {
    data.setOwnStampCount(count);
    return;
  }
  // Another player's count is dropped when the link is not in state 3; it is not held back as a
  // gift broadcast is.
  if (ctx().link.state != 3) return;
  Block stamp(8);
  stamp.int32(idx);
  stamp.int32(count);
  // The step turns into reportStampList with {idx, count} as its parameters.
  popStep();
  pushRunStep(step(&CMngNetListener::reportStampList), &stamp.params);
}

// ---- report steps

void CMngNetListener::reportUseGift(CStepParams* in) {
  // Serves flowers and fireworks alike. The block holds the receiver first, while the listener
  // gets him after the two gift values.
  const int32_t code = resultPtr()->code;
  const int32_t receiver = in ? in->readInt32() : 0;
  const int32_t a = in ? in->readInt32() : 0;
  const int32_t b = in ? in->readInt32() : 0;
  Net::INetListener* l = netListener();
  if (!l) return;
  if (code != 0) {
    l->onUseGift(1, textOf(ctx(), resultPtr(), code), 0, 0, 0, std::string(), 0, 0);
    return;
  }
  // flowerResult has stored these values just before, in the same thing.
  const uint32_t* tail = ctx().data.ownTail();
  l->onUseGift(0, std::string(), a, b, receiver, nameOf(ctx(), receiver), static_cast<int>(tail[1]),
               static_cast<int>(tail[2]));
}

void CMngNetListener::reportGiftBroadcast(CStepParams* in) {
  if (ctx().link.state != 3) {
    // Reported after the next room entry.
    holdThing();
    // Leaves before any parameter is read, so the held thing starts from the first word when it
    // runs again.
    return;
  }
  if (!in) return;
  const int32_t sender = in->readInt32();
  const int32_t receiver = in->readInt32();
  const int32_t goods = in->readInt32();
  const int32_t count = in->readInt32();
  const int32_t left = in->readInt32();
  // A gift with nothing left over is neither counted nor shown. RecvFireworksNotify puts the count
  // in this place too, so fireworks are dropped here when their count is 0.
  if (left == 0) {
    logInfo("the flower leavings = 0.");
    return;
  }
  CMngData& data = ctx().data;
  Net::_tNetGiftInfo gift;
  gift.giftIdx = static_cast<uint32_t>(goods);
  gift.count = static_cast<uint32_t>(count);
  gift.leftCount = static_cast<uint32_t>(left);
  gift.senderIdx = static_cast<uint32_t>(sender);
  gift.senderNick = nameOf(ctx(), sender);
  gift.receiverIdx = static_cast<uint32_t>(receiver);
  // Fireworks have receiver 0, and their receiver name stays empty.
  if (receiver != 0) gift.receiverNick = nameOf(ctx(), receiver);
  gift.showTime = data.giftTime();
  // Just gifts with a receiver enter the statistics, and just where the own player takes part. A
  // gift to oneself is added on both sides.
  if (receiver != 0) {
    if (static_cast<uint32_t>(sender) == data.ownIdx())
      data.addGiftSendCount(static_cast<uint32_t>(receiver), static_cast<uint32_t>(goods),
                            static_cast<uint32_t>(count));
    if (static_cast<uint32_t>(receiver) == data.ownIdx())
      data.addGiftRecvCount(static_cast<uint32_t>(sender), static_cast<uint32_t>(goods), static_cast<uint32_t>(count));
  }
  logInfo("flower count:%d,idx:%d,left_count:%d,r idx:%d,s idx:%d,r name:%s,s name:%s", count, goods, left, receiver,
          sender, gift.receiverNick.c_str(), gift.senderNick.c_str());
  if (Net::INetListener* l = netListener()) l->broadcastGift(std::vector<Net::_tNetGiftInfo>{gift});
}

void CMngNetListener::reportRoomIncomeLog(CStepParams*) {
  const int32_t code = resultPtr()->code;
  Net::INetListener* l = netListener();
  if (!l) return;
  if (code != 0) {
    // On failure the listener gets an empty list and a total of 0, not the rows of an earlier
    // query.
    l->onReceiveRoomShareLog(1, textOf(ctx(), resultPtr(), code), std::vector<Net::_tNetRoomIncomeItem>(), 0);
    return;
  }
  std::vector<Net::_tNetRoomIncomeItem> rows;
  int32_t total = 0;
  // Hands out the rows and the total that the two result steps of showRoomIncome have stored.
  ctx().data.getRoomIncomeList(rows, total);
  l->onReceiveRoomShareLog(0, std::string(), rows, total);
}

void CMngNetListener::reportRoomIncomeTaken(CStepParams*) {
  const int32_t code = resultPtr()->code;
  Net::INetListener* l = netListener();
  if (!l) return;
  if (code != 0)
    l->onFeedbackGetRoomShare(1, textOf(ctx(), resultPtr(), code));
  else
    l->onFeedbackGetRoomShare(0, std::string());
}

// Does not look at the result code: after a failed load or fetch the listener still gets a list,
// made from whatever counts are held.
void CMngNetListener::reportGiftRecvStats(CStepParams*) {
  std::vector<Net::_tNetGiftStatItem> rows;
  ctx().data.formatGiftRecvList(rows);
  if (Net::INetListener* l = netListener()) l->onGetReceGiftStatInfo(rows);
}

void CMngNetListener::reportGiftSendStats(CStepParams*) {
  std::vector<Net::_tNetGiftStatItem> rows;
  ctx().data.formatGiftSendList(rows);
  if (Net::INetListener* l = netListener()) l->onGetGiveGiftStatInfo(rows);
}

void CMngNetListener::reportInviteJoinRoom(CStepParams* in) {
  const int32_t code = resultPtr()->code;
  // The idx and the name go to the listener on success and on failure, so it can tell which
  // invitation is meant.
  const int32_t idx = in ? in->readInt32() : 0;
  Net::INetListener* l = netListener();
  if (!l) return;
  if (code != 0)
    l->onInviteToJoinRoom(1, textOf(ctx(), resultPtr(), code), idx, nameOf(ctx(), idx));
  else
    l->onInviteToJoinRoom(0, std::string(), idx, nameOf(ctx(), idx));
}

void CMngNetListener::reportRoomInvitation(CStepParams* in) {
  const int32_t idx = in ? in->readInt32() : 0;
  if (Net::INetListener* l = netListener()) l->onRespondInviteToJoinRoom(idx, nameOf(ctx(), idx));
}

// Reads what RecvGetGiftTopList packed: the title as text, then entries of 19 words, 76 bytes
// each.
void CMngNetListener::reportGiftTopList(CStepParams* in) {
  if (!in) return;
  const std::string title = in->readText();
  int32_t count = 0;
  const uint8_t* entries = in->readArray(count, kTopEntryWords * 4);
  std::vector<Net::_tNetGiftStatItem> rows;
  for (int32_t i = 0; entries && i < count; ++i) {
    // The cast comes first, so the offset is worked out in size_t. Entry 2 starts at byte 152.
    const uint8_t* entry = entries + static_cast<size_t>(i) * kTopEntryWords * 4;
    uint32_t words[kTopEntryWords];
    // Copied into an array of words because the bytes of the parameters need not be aligned.
    std::memcpy(words, entry, sizeof words);
    Net::_tNetGiftStatItem row;
    row.giftIdx = words[0];
    row.count = words[1];
    // The name may fill its words without a terminator; it ends at word 18.
    const char* name = reinterpret_cast<const char*>(entry + 8);
    row.nick.assign(name, strnlen(name, kTopNameBytes));
    row.idx = words[18];
    rows.push_back(row);
  }
  const int n = static_cast<int>(rows.size());
  // All rows go out in one call, so the same number is given for both counts.
  if (Net::INetListener* l = netListener()) l->onReceiveRankingListGiftInfo(n, n, title, rows);
}

void CMngNetListener::reportStampList(CStepParams* in) {
  if (!in) return;
  const int32_t idx = in->readInt32();
  // A record with no second word counts as 0 stamps.
  const int32_t count = in->remaining() >= 4 ? in->readInt32() : 0;
  // A negative count stops here, before it can reach the stored own count or the listener.
  if (count < 0) return;
  CMngData& data = ctx().data;
  if (static_cast<uint32_t>(idx) == data.ownIdx()) data.setOwnStampCount(count);
  if (Net::INetListener* l = netListener()) l->getStampPlayerList(idx, count);
}

void CMngNetListener::reportRemoveStamp(CStepParams* in) {
  // RecvRemoveStamp sends two words; the second is not read.
  const int32_t idx = in ? in->readInt32() : 0;
  if (Net::INetListener* l = netListener()) l->broadcastRemoveStamp(idx);
}

void CMngNetListener::reportRaffleWinners(CStepParams* in) {
  if (!in) return;
  const int32_t idx = in->readInt32();
  const int32_t value = in->readInt32();
  const int32_t value2 = in->readInt32();
  // The name can be read from the held data because RecvLucky puts fetchPlayerInfo in front of
  // this step.
  if (Net::INetListener* l = netListener()) l->broadcastRaffleWinners(idx, nameOf(ctx(), idx), value, value2);
}

void CMngNetListener::reportGiftChanged(CStepParams*) {
  if (Net::INetListener* l = netListener()) l->changeGift();
}

void CMngNetListener::reportPowerChanged(CStepParams*) {
  if (Net::INetListener* l = netListener()) l->changePower();
}

// ---- reply receiver

namespace {

void postResult(CNetContext& ctx, const CReplyRecord& record, int32_t waitId, StepFn fn) {
  ctx.queue.postNetResult(record.data(), record.size(), waitId, fn);
}

// A thing of one run step (after the fetch of `fetchIdx` when it is not 0) with
// the record as its parameters.
void submitNotice(StepFn fn, const CReplyRecord* record, int32_t fetchIdx = 0) {
  // The data area is asked for just when a player fetch is part of the thing.
  CThingsAdd* thing = newThing(fetchIdx != 0 ? static_cast<int32_t>(sizeof(FetchProgress)) : 0);
  if (!thing) return;
  if (record) {
    CParamManage params(record->size());
    params.setOwned(true);
    params.write(record->data(), 1, record->size());
    thing->pushRunStep(&params, fn);
  } else {
    // For reports that take no parameters, such as the gift and power changes.
    thing->pushRunStep(nullptr, fn);
  }
  if (fetchIdx != 0) {
    Block who(4);
    who.int32(fetchIdx);
    // Pushed after the report, so it runs before it, and nameOf then finds the fetched record.
    thing->pushRunStep(&who.params, step(&CDataThings::fetchPlayerInfo));
  }
  CThingsAdd::submit(thing);
}

void postGiftLog(CNetContext& ctx, int count, const GiftLogEntry* entries, int32_t waitId, StepFn fn) {
  CReplyRecord record;
  // Null entries or a count below 1 give an empty array, so the waiting step is still resumed.
  const int32_t n = entries && count > 0 ? count : 0;
  record.putArray(n, n ? entries : nullptr, static_cast<int32_t>(sizeof(GiftLogEntry)));
  postResult(ctx, record, waitId, fn);
}

}  // namespace

// 136: the 20-byte gift record.
void CResponse::RecvSendFlowerNotify(int, const FlowerRecord* gift) {
  if (!gift) return;
  CReplyRecord record;
  // The bytes go on unchanged, and reportGiftBroadcast reads them as five int32 values: sender,
  // receiver, goods, count and the number left. The struct has to keep that order.
  record.put(gift, sizeof *gift);
  submitNotice(step(&CMngNetListener::reportGiftBroadcast), &record);
}

// 144: the receiver is the request's second value.
void CResponse::RecvSendFlower(int flag, int code, int itemIdx, int count, int targetIdx, int gold, int silver) {
  CReplyRecord record;
  record.putInt32(flag != 0 ? code : 0);
  // Written on failure too, because flowerResult compares this word with the receiver it waits
  // for.
  record.putInt32(itemIdx);
  // These four words exist on success alone, and flowerResult reads them under the same condition.
  if (flag == 0) {
    record.putInt32(count);
    record.putInt32(targetIdx);
    record.putInt32(gold);
    record.putInt32(silver);
  }
  postResult(ctx(), record, 75, step(&CNetThings::flowerResult));
}

// 163: fireworks have no receiver.
void CResponse::RecvSendFireworks(int flag, int code, int cateIdx, int number, int gold, int silver) {
  CReplyRecord record;
  record.putInt32(flag != 0 ? code : 0);
  // The same 0 that sendFireworks puts first in its block, so the waiting step accepts the reply
  // as its own.
  record.putInt32(0);
  if (flag == 0) {
    record.putInt32(cateIdx);
    record.putInt32(number);
    record.putInt32(gold);
    record.putInt32(silver);
  }
  postResult(ctx(), record, 75, step(&CNetThings::flowerResult));
}

// 164: the gift record's shape {sender, 0, goods, count, count}.
void CResponse::RecvFireworksNotify(int playerIdx, int cateIdx, int count) {
  CReplyRecord record;
  // Player 12 with goods 3 and count 5 gives {12, 0, 3, 5, 5}. The second 5 stands in the place of
  // the number left.
  for (int32_t v : {playerIdx, 0, cateIdx, count, count}) record.putInt32(v);
  submitNotice(step(&CMngNetListener::reportGiftBroadcast), &record);
}

// 166: the winner's record is fetched first.
void CResponse::RecvLucky(int playerIdx, int cateIdx, int lotte) {
  logInfo("RecvLucky for %d", playerIdx);
  CReplyRecord record;
  for (int32_t v : {playerIdx, cateIdx, lotte}) record.putInt32(v);
  CThingsAdd* thing = newThing(static_cast<int32_t>(sizeof(FetchProgress)));
  if (!thing) return;
  CParamManage params(record.size());
  params.setOwned(true);
  params.write(record.data(), 1, record.size());
  // The fetch gets a block with just the idx, while the report keeps all three values.
  Block who(4);
  who.int32(playerIdx);
  thing->pushRunStep(&params, step(&CMngNetListener::reportRaffleWinners));
  thing->pushRunStep(&who.params, step(&CDataThings::fetchPlayerInfo));
  CThingsAdd::submit(thing);
}

// 167: each entry as 19 words (type, idx, the name in words 2 to 17, value).
void CResponse::RecvGetGiftTopList(const GiftTopRecord* list) {
  if (!list) return;
  CReplyRecord record;
  // The title is measured within its array, as it may have no terminator.
  record.putText(list->title, static_cast<int32_t>(strnlen(list->title, sizeof list->title)));
  // The count of the reply is held between 0 and 50: 60 becomes 50, and -3 becomes 0.
  const int32_t n = std::min<int32_t>(std::max<int32_t>(list->count, 0), 50);
  // Filled with zeros, so a name shorter than 64 bytes is ended by what follows it.
  std::vector<uint8_t> entries(static_cast<size_t>(n) * kTopEntryWords * 4, 0);
  for (int32_t i = 0; i < n; ++i) {
    const GiftTopEntry& e = list->entries[i];
    uint8_t* out = entries.data() + static_cast<size_t>(i) * kTopEntryWords * 4;
    std::memcpy(out, &e.giftType, 4);
    std::memcpy(out + 4, &e.idx, 4);
    // Limited by both sizes: a longer name is cut at 64 bytes and cannot run into word 18 at byte
    // 72.
    std::memcpy(out + 8, e.name, std::min(kTopNameBytes, strnlen(e.name, sizeof e.name)));
    std::memcpy(out + 72, &e.value, 4);
  }
  record.putArray(n, n ? entries.data() : nullptr, kTopEntryWords * 4);
  submitNotice(step(&CMngNetListener::reportGiftTopList), &record);
}

// 174
void CResponse::RecvGetUserSeel(int userIdx, int giftIdx) {
  CReplyRecord record;
  record.putInt32(userIdx);
  // userSeelResult reads this second word as the stamp count, whatever the parameter is called.
  record.putInt32(giftIdx);
  submitNotice(step(&CNetThings::userSeelResult), &record);
}

// 181, 182
void CResponse::RecvRemoveStamp(int idx, int value) {
  CReplyRecord record;
  record.putInt32(idx);
  record.putInt32(value);
  submitNotice(step(&CMngNetListener::reportRemoveStamp), &record);
}

void CResponse::RecvStampPlayerList(int idx, int value) {
  CReplyRecord record;
  record.putInt32(idx);
  // reportStampList takes this as the count, and drops the notice if it is negative.
  record.putInt32(value);
  submitNotice(step(&CMngNetListener::reportStampList), &record);
}

// 183, 184, 185
void CResponse::RecvShowRoomIncome(int income) {
  CReplyRecord record;
  record.putInt32(income);
  // Answers the second request of showRoomIncome. The rows come under 49 and have been stored by
  // then.
  postResult(ctx(), record, 73, step(&CNetThings::roomIncomeResult));
}

void CResponse::RecvShowRoomGetIncome(const IncomeRecord* rows, int count) {
  CReplyRecord record;
  // All rows are sent on; roomIncomeListResult cuts them to five.
  const int32_t n = rows && count > 0 ? count : 0;
  record.putArray(n, n ? rows : nullptr, static_cast<int32_t>(sizeof(IncomeRecord)));
  postResult(ctx(), record, 49, step(&CNetThings::roomIncomeListResult));
}

void CResponse::RecvGetRoomIncome(int ret) {
  CReplyRecord record;
  record.putInt32(ret);
  postResult(ctx(), record, 50, step(&CNetThings::getRoomIncomeResult));
}

// 186, 187
void CResponse::RecvGiftChange() { submitNotice(step(&CMngNetListener::reportGiftChanged), nullptr); }
void CResponse::RecvPowerChange() { submitNotice(step(&CMngNetListener::reportPowerChanged), nullptr); }

// 191: the request went out with the invited idx as its sequence.
void CResponse::RecvInviteJoinRoom(int seq, int flag, int code) {
  CReplyRecord record;
  // The sequence comes first, since the waiting step matches its own idx against the first word.
  record.putInt32(seq);
  record.putInt32(flag);
  if (flag != 0) record.putInt32(code);
  postResult(ctx(), record, 77, step(&CNetThings::inviteResult));
}

// 192: the inviter's record is fetched first.
void CResponse::RecvInviteJoinRoomNotify(int playerIdx) {
  CReplyRecord record;
  record.putInt32(playerIdx);
  // The idx is given twice: in the record for the report, and as the player to fetch. With idx 0
  // the fetch is left out.
  submitNotice(step(&CMngNetListener::reportRoomInvitation), &record, playerIdx);
}

// 193, 194
void CResponse::RecvGetGiftSend(int count, const GiftLogEntry* entries) {
  // Posted under 78, the number submitGiftStats waits under for sent gifts; received gifts use 79.
  postGiftLog(ctx(), count, entries, 78, step(&CNetThings::giftSendResult));
}

void CResponse::RecvGetGiftRecv(int count, const GiftLogEntry* entries) {
  postGiftLog(ctx(), count, entries, 79, step(&CNetThings::giftRecvResult));
}

}  // namespace ac
