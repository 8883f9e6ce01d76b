// The own avatar and nickname, purchases and presents, the bag and its notices,
// and the newbie missions.
#include <algorithm>
#include <cstring>
#include <map>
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
#include "wiretalk/request/RequestRecords.h"

namespace ac {

namespace {

using kit::Block;
using kit::step;

// Thing names (GBK): "创建人物", "换装", "修改昵称", "购买", "赠送商品", "删除背包物品",
// "使用道具", "获取新手任务", "提交新手任务".
const char kCreateAvatarThing[] = "\xb4\xb4\xbd\xa8\xc8\xcb\xce\xef";
const char kChangeAvatarThing[] = "\xbb\xbb\xd7\xb0";
const char kNickThing[] = "\xd0\xde\xb8\xc4\xea\xc7\xb3\xc6";
const char kBuyThing[] = "\xb9\xba\xc2\xf2";
const char kGiveThing[] = "\xd4\xf9\xcb\xcd\xc9\xcc\xc6\xb7";
const char kDelPackThing[] = "\xc9\xbe\xb3\xfd\xb1\xb3\xb0\xfc\xce\xef\xc6\xb7";
const char kUsePackThing[] = "\xca\xb9\xd3\xc3\xb5\xc0\xbe\xdf";
const char kGetTaskThing[] = "\xbb\xf1\xc8\xa1\xd0\xc2\xca\xd6\xc8\xce\xce\xf1";
const char kTaskStepThing[] = "\xcc\xe1\xbd\xbb\xd0\xc2\xca\xd6\xc8\xce\xce\xf1";

// Time-out in ticks for avatars, purchases and presents; the bag, nickname and mission things use
// kBagTicks.
constexpr int32_t kShopTicks = 60;
constexpr int32_t kBagTicks = 30;
// A name of up to 16 characters stays whole; a longer one keeps 15.
constexpr size_t kWholeName = 16;
constexpr size_t kCutName = 15;
// Size of the request buffer including its final zero, so a nickname has at most 63 bytes.
constexpr int32_t kNickMax = 64;
// The 8-bit quantity of a purchase entry.
constexpr int32_t kMaxQuantity = 255;
// Last mission step. submitTaskStep refuses larger ones and adds the gift request for this one.
constexpr int32_t kMaxTaskStep = 5;
// Held steps from this value up count as not known, so getNewUserTask asks for the step again.
constexpr int32_t kUnknownTaskStep = 32767;
// Goes into the last field of the present built from a mission gift, which presentNotice passes on
// as the item's value.
constexpr int32_t kTaskGiftTime = 3;

// The lookup takes the thing's name together with the code, so one code can have different texts
// for a purchase and for a nickname change.
const std::string& textOf(CNetContext& ctx, const ThingResult* result, int32_t code) {
  return ctx.texts.getText(result->name, code);
}

// Callers have to check for null. They return at once then, so the listener hears nothing of that
// operation.
CThingsAdd* newThing(int32_t dataLength = 0) {
  CThingsAdd* thing = CThingsAdd::create(dataLength);
  if (!thing) logError("no memory for a thing");
  return thing;
}

// Copies at most max bytes and never more than N - 1, after clearing the whole array, so the
// result ends in a zero. A null source gives an empty text.
template <size_t N>
void copyCut(char (&dst)[N], const char* src, size_t max) {
  std::memset(dst, 0, N);
  if (!src) return;
  const size_t n = std::min(strnlen(src, max), N - 1);
  std::memcpy(dst, src, n);
}

// A count and that many 12-byte parts (id, kind, item).
std::vector<AvatarEntry> readParts(CStepParams* in) {
  std::vector<AvatarEntry> parts;
  const int32_t count = in->readInt32();
  // The loop also stops when fewer than 12 bytes remain, so a count larger than the data yields
  // the complete parts and no more; a negative count yields none.
  for (int32_t i = 0; i < count && in->remaining() >= 12; ++i) {
    AvatarEntry entry;
    entry.id = in->readInt32();
    entry.kind = in->readInt32();
    entry.item = in->readInt32();
    parts.push_back(entry);
  }
  return parts;
}

// Writes the layout that readParts takes apart: the count, then id, kind and item of each part.
// The two have to change together, and partsSize with them.
void packParts(Block& block, const std::vector<Net::_tNetAvatarPart>& parts) {
  block.int32(static_cast<int32_t>(parts.size()));
  for (const Net::_tNetAvatarPart& part : parts) {
    block.int32(part.id);
    block.int32(part.kind);
    block.int32(part.itemId);
  }
}

// Bytes that packParts will write: 3 parts need 4 + 36 = 40. Callers size their Block with it in
// advance.
int32_t partsSize(const std::vector<Net::_tNetAvatarPart>& parts) {
  return 4 + static_cast<int32_t>(parts.size()) * 12;
}

// A count and that many (goods id, amount) pairs, summed per goods id.
std::map<int32_t, int64_t> sumGoods(CStepParams* in) {
  // Sums are 64-bit, so many large amounts for one goods id do not overflow. The pairs (5,2),
  // (3,1), (5,4) become 3:1 and 5:6, and the map gives the ascending order that submitPurchase
  // needs.
  std::map<int32_t, int64_t> sums;
  const int32_t count = in->readInt32();
  for (int32_t i = 0; i < count && in->remaining() >= 8; ++i) {
    const int32_t goodsId = in->readInt32();
    sums[goodsId] += in->readInt32();
  }
  return sums;
}

// Writes 4 bytes for the count and 8 for each item, the layout sumGoods reads.
void packGoods(Block& block, const std::vector<Net::_tNetGoodsItem>& goods) {
  block.int32(static_cast<int32_t>(goods.size()));
  for (const Net::_tNetGoodsItem& item : goods) {
    block.int32(item.goodsId);
    block.int32(item.count);
  }
}

// The purchase ("购买") and present ("赠送商品") things: one entry per goods id in
// ascending order, then the request, the wait and the report.
void submitPurchase(CNetContext& ctx, CStepParams* in, bool present) {
  if (!in) return;
  // A present has the receiver in front of its goods, while a purchase has no such field and goes
  // to the own index.
  const int32_t receiver = present ? in->readInt32() : static_cast<int32_t>(ctx.data.ownIdx());
  // Remembered before sumGoods moves the read position, because the purchase report needs the same
  // pairs once more.
  const int32_t bodyStart = in->position();
  const std::map<int32_t, int64_t> sums = sumGoods(in);
  CThingsAdd* thing = newThing();
  if (!thing) return;
  std::vector<ResultData_Buy> entries;
  int32_t tooMany = 0;
  for (const auto& sum : sums) {
    // The check has to use the 64-bit sum: the entry below keeps 8 bits, so 300 would become 44
    // there.
    if (sum.second > kMaxQuantity) tooMany = sum.first;
    ResultData_Buy entry{};
    entry.goodsId = static_cast<uint16_t>(sum.first);
    entry.amount = static_cast<uint8_t>(sum.second);
    entries.push_back(entry);
  }
  // Three words of four bytes surround the entries: the count in front, the receiver and the mode
  // behind. buyPack reads them in that order.
  Block request(8 + static_cast<int32_t>(entries.size() * sizeof(ResultData_Buy)) + 4);
  request.int32(static_cast<int32_t>(entries.size()));
  if (!entries.empty()) request.bytes(entries.data(), static_cast<int32_t>(entries.size() * sizeof(ResultData_Buy)));
  request.int32(receiver);
  request.int32(present ? 1 : 0);
  if (present) {
    // The receiver goes to the wait step, so giveResult can compare it with the index in the
    // reply.
    Block who(4);
    who.int32(receiver);
    thing->pushRunStep(&who.params, step(&CMngNetListener::reportGiveGoods));
    thing->pushWaitStep(&who.params, false, step(&CNetThings::giveResult), 43);
  } else {
    // The report gets the operation's pairs as they came.
    Block pairs(in->length() - bodyStart);
    // Passed on unmerged; reportBuyGoods sums the pairs again to find the amount asked for per
    // goods id.
    pairs.bytes(in->data() + bodyStart, in->length() - bodyStart);
    thing->pushRunStep(&pairs.params, step(&CMngNetListener::reportBuyGoods));
    thing->pushWaitStep(nullptr, false, step(&CNetThings::buyResult), 42);
  }
  // Pushed last and so run first, followed by the wait and then the report.
  thing->pushRunStep(&request.params, step(&CMngRequest::buyPack));
  thing->setTimeout(kShopTicks, true, present ? kGiveThing : kBuyThing);
  if (tooMany != 0) {
    // The 8-bit quantity would wrap and another quantity be sold than reported.
    logError("goods %d: the quantity is above %d", tooMany, kMaxQuantity);
    // The thing is submitted although it has failed: buyPack sends nothing once a code is set, and
    // the report step tells the listener.
    thing->setResult(150);
  }
  CThingsAdd::submit(thing);
}

// The own record takes the avatar area (and the avatar name as its nick).
void takeOwnAvatar(CNetContext& ctx, bool withName) {
  // Reads the own player record, changes the copy and stores it again. Without an own record
  // nothing happens.
  CMngData& data = ctx.data;
  PlayerRecord own;
  if (!data.getPlayerInfo(own, data.ownIdx())) return;
  data.copyOwnAvatar(own);
  if (withName) copyCut(own.user.textB, data.avatarName(), 63);
  data.setPlayerInfo(own);
}

// The mission step as reported: the held step + 1, -1 while it is not known.
int32_t reportedTaskStep(CNetContext& ctx) {
  // A held step 2 is reported as 3. The cast keeps 16 bits, so a held 65535 is reported as 0 and
  // not as 65536.
  const int32_t step = ctx.data.missionStep();
  return step < 0 ? -1 : static_cast<int16_t>(step + 1);
}

}  // namespace

// ---- operations

// 4
void CLogicNet::createAvatar(const std::string& nickname, const std::string& avatarText,
                             const std::vector<Net::_tNetAvatarPart>& parts) {
  // The size is worked out before anything is written and has to cover the same items, in step
  // with the calls below. startCreateAvatar reads them back in this order.
  Block block(CParamManage::textSize(nickname.c_str()) + CParamManage::textSize(avatarText.c_str()) + partsSize(parts));
  block.text(nickname.c_str());
  block.text(avatarText.c_str());
  packParts(block, parts);
  CThingsAdd* thing = newThing();
  if (!thing) return;
  // The operation only packs its arguments. The avatar is stored and the request steps are built
  // when startCreateAvatar runs as a step of this thing.
  thing->pushRunStep(&block.params, step(&CUIThings::startCreateAvatar));
  CThingsAdd::submit(thing);
}

// 51
void CLogicNet::changeAvatar(int value, const std::string& avatarText, const std::vector<Net::_tNetAvatarPart>& parts) {
  Block block(CParamManage::textSize(avatarText.c_str()) + partsSize(parts) + 4);
  block.text(avatarText.c_str());
  packParts(block, parts);
  // The value comes last, behind the parts, because startChangeAvatar reads it after readParts.
  block.int32(value);
  CThingsAdd* thing = newThing();
  if (!thing) return;
  thing->pushRunStep(&block.params, step(&CUIThings::startChangeAvatar));
  CThingsAdd::submit(thing);
}

// 57
void CLogicNet::buyGoods(const std::vector<Net::_tNetGoodsItem>& goods) {
  // One word for the count and two per item: 3 goods need 4 + 24 = 28 bytes.
  Block block(4 + static_cast<int32_t>(goods.size()) * 8);
  packGoods(block, goods);
  CThingsAdd* thing = newThing();
  if (!thing) return;
  thing->pushRunStep(&block.params, step(&CUIThings::startBuyGoods));
  CThingsAdd::submit(thing);
}

// 58
void CLogicNet::giveGoods(int receiverIdx, const std::vector<Net::_tNetGoodsItem>& goods) {
  // Four bytes more than in buyGoods, for the receiver that comes first.
  Block block(8 + static_cast<int32_t>(goods.size()) * 8);
  block.int32(receiverIdx);
  packGoods(block, goods);
  CThingsAdd* thing = newThing();
  if (!thing) return;
  thing->pushRunStep(&block.params, step(&CUIThings::startGiveGoods));
  CThingsAdd::submit(thing);
}

// 59
void CLogicNet::takePackItems(int) {
  // Sends no request: the report step hands over the items already waiting in the data.
  CThingsAdd* thing = newThing();
  if (!thing) return;
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportBagItems));
  CThingsAdd::submit(thing);
}

// 60
void CLogicNet::delPack(int globalId) {
  CThingsAdd* thing = newThing();
  if (!thing) return;
  // The request and the report read a list, here with the count 1 and the single id, while the
  // wait step gets the bare id.
  Block ids(8);
  ids.int32(1);
  ids.int32(globalId);
  Block who(4);
  who.int32(globalId);
  thing->pushRunStep(&ids.params, step(&CMngNetListener::reportDelPack));
  thing->pushWaitStep(&who.params, false, step(&CNetThings::checkedResult), 45);
  thing->pushRunStep(&ids.params, step(&CMngRequest::delPack));
  thing->setTimeout(kBagTicks, true, kDelPackThing);
  CThingsAdd::submit(thing);
}

// 61
void CLogicNet::usePack(int globalId) {
  CThingsAdd* thing = newThing();
  if (!thing) return;
  Block who(4);
  who.int32(globalId);
  // One bare id serves all three steps, as usePack and reportUsePack each read a single word and
  // no list.
  thing->pushRunStep(&who.params, step(&CMngNetListener::reportUsePack));
  thing->pushWaitStep(&who.params, false, step(&CNetThings::checkedResult), 46);
  thing->pushRunStep(&who.params, step(&CMngRequest::usePack));
  thing->setTimeout(kBagTicks, true, kUsePackThing);
  CThingsAdd::submit(thing);
}

// 64
void CLogicNet::changeNickName(int value, std::string nickname) {
  // Cut here to 63 bytes, so that the text fits the 64-byte buffer of CMngRequest::changeNickName
  // with its final zero.
  const std::string name = nickname.substr(0, kNickMax - 1);
  Block block(4 + CParamManage::textSize(name.c_str()));
  block.int32(value);
  block.text(name.c_str());
  CThingsAdd* thing = newThing();
  if (!thing) return;
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportChangeNickName));
  thing->pushWaitStep(&block.params, false, step(&CNetThings::changeNickResult), 41);
  thing->pushRunStep(&block.params, step(&CMngRequest::changeNickName));
  thing->setTimeout(kBagTicks, true, kNickThing);
  CThingsAdd::submit(thing);
}

// 68: the request step adds its own wait.
void CLogicNet::getNewUserTask() {
  CThingsAdd* thing = newThing();
  if (!thing) return;
  // Just the report and the request are pushed. When the step is already known the request returns
  // without a wait, and the report follows without any reply.
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportNewUserTask));
  thing->pushRunStep(nullptr, step(&CMngRequest::getNewUserTask));
  thing->setTimeout(kBagTicks, true, kGetTaskThing);
  CThingsAdd::submit(thing);
}

// 69: a step outside 1 to 5 fails the thing before it is submitted.
void CLogicNet::submitTaskStep(int taskStep) {
  logInfo("MissionStop step:%d!", taskStep);
  CThingsAdd* thing = newThing();
  if (!thing) return;
  Block block(2);
  // Two bytes, since taskStep and taskGift both read it with readInt16.
  block.int16(static_cast<int16_t>(taskStep));
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportTaskStep));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::taskStepResult), 52);
  thing->pushRunStep(&block.params, step(&CMngRequest::taskStep));
  // For step 5 the gift request is pushed last and so runs before the step itself is submitted. If
  // the gift fails, the code it sets keeps taskStep from sending.
  if (taskStep == kMaxTaskStep) thing->pushRunStep(&block.params, step(&CMngRequest::taskGift));
  thing->setTimeout(kBagTicks, true, kTaskStepThing);
  // Tests the full argument and not the 16-bit copy: 65537 would be 1 in the block, but is refused
  // here. With -1 set, the request steps return without sending.
  if (taskStep <= 0 || taskStep > kMaxTaskStep) thing->setResult(-1);
  CThingsAdd::submit(thing);
}

// ---- flow builders

void CUIThings::startCreateAvatar(CStepParams* in) {
  if (!in) return;
  CMngData& data = ctx().data;
  uint32_t length = 0;
  std::string name = in->readText(&length);
  // 16 bytes stay as they are, while 17 are cut to 15 and not to 16.
  if (name.size() > kWholeName) name.resize(kCutName);
  const std::string model = in->readText();
  const std::vector<AvatarEntry> parts = readParts(in);
  CThingsAdd* thing = newThing();
  if (!thing) return;
  // Name and avatar are stored before the request because CMngRequest::createAvatar builds its
  // message from the held data and not from step parameters.
  data.setAvatarName(name.c_str());
  const bool stored = data.updateOwnAvatar(model.c_str(), 0, parts.data(), static_cast<int32_t>(parts.size()));
  // Run from the bottom up: create the avatar, wait for reply 39, ask for the bag, report the
  // avatar, then report the room groups.
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportRoomGroups));
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportCreateAvatar));
  thing->pushRunStep(nullptr, step(&CMngRequest::getPack));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::createAvatarResult), 39);
  thing->pushRunStep(nullptr, step(&CMngRequest::createAvatar));
  thing->setTimeout(kShopTicks, true, kCreateAvatarThing);
  // updateOwnAvatar did not take the parts, so the held data must not be sent. The code makes the
  // request step return and the report deliver the failure.
  if (!stored) {
    logError("avatar \"%s\" with %d parts refused", model.c_str(), static_cast<int>(parts.size()));
    thing->setResult(-1);
  }
  CThingsAdd::submit(thing);
}

void CUIThings::startChangeAvatar(CStepParams* in) {
  if (!in) return;
  const std::string model = in->readText();
  const std::vector<AvatarEntry> parts = readParts(in);
  // Has to be read after the parts, which lie in front of it in the block from changeAvatar.
  const int32_t value = in->readInt32();
  CThingsAdd* thing = newThing();
  if (!thing) return;
  // The second argument is 1 for a change and 0 for a creation; otherwise both flows store the
  // avatar in the same way.
  const bool stored = ctx().data.updateOwnAvatar(model.c_str(), 1, parts.data(), static_cast<int32_t>(parts.size()));
  Block report(4);
  // This value is not sent with the request. It travels in the report step and comes back to the
  // listener in onChangeAvatar.
  report.int32(value);
  thing->pushRunStep(&report.params, step(&CMngNetListener::reportChangeAvatar));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::changeAvatarResult), 40);
  thing->pushRunStep(nullptr, step(&CMngRequest::changeAvatar));
  thing->setTimeout(kShopTicks, true, kChangeAvatarThing);
  if (!stored) {
    logError("avatar \"%s\" with %d parts refused", model.c_str(), static_cast<int>(parts.size()));
    thing->setResult(-1);
  }
  CThingsAdd::submit(thing);
}

// The flag decides whether the block starts with a receiver, so it has to fit the operation that
// packed it.
void CUIThings::startBuyGoods(CStepParams* in) { submitPurchase(ctx(), in, false); }
void CUIThings::startGiveGoods(CStepParams* in) { submitPurchase(ctx(), in, true); }

// ---- request steps

void CMngRequest::createAvatar(CStepParams*) {
  // A thing can arrive here already failed, for example when startCreateAvatar could not store the
  // avatar. Returning keeps the first code and sends nothing.
  if (resultPtr()->code != 0) return;
  CMngData& data = ctx().data;
  ResultData_Avatar_Updata avatar;
  data.makeAvatarUpdate(avatar);
  // Room for 16 bytes and the final zero, which fits the cut made in startCreateAvatar.
  char name[kWholeName + 1];
  copyCut(name, data.avatarName(), kWholeName);
  // A request that cannot be sent becomes a code of the thing, so the report step handles it like
  // a refusal in the reply.
  if (ctx().request.CreateAvatar(name, &avatar) != 0) setResult(145);
}

void CMngRequest::changeAvatar(CStepParams*) {
  if (resultPtr()->code != 0) return;
  if (!ctx().link.packLoaded) setResult(153);
  ResultData_Avatar_Updata avatar;
  ctx().data.makeAvatarUpdate(avatar);
  if (ctx().request.ChangeAvatar(&avatar) != 0) setResult(147);
}

void CMngRequest::changeNickName(CStepParams* in) {
  if (resultPtr()->code != 0 || !in) return;
  // Reads in the order packed by CLogicNet::changeNickName: the value first, then the text.
  const int32_t value = in->readInt32();
  uint32_t length = 0;
  char name[kNickMax];
  copyCut(name, in->readText(&length), kNickMax - 1);
  if (ctx().request.ChangeNickName(value, name, static_cast<int>(length)) != 0) setResult(147);
}

void CMngRequest::buyPack(CStepParams* in) {
  if (resultPtr()->code != 0 || !in) return;
  int32_t count = 0;
  // The element size has to be the one submitPurchase packed with, or the receiver and the mode
  // behind the array would be read from the wrong place.
  const uint8_t* bytes = in->readArray(count, static_cast<int32_t>(sizeof(ResultData_Buy)));
  // A negative count is raised to 0 first; converted to size_t, -1 would ask for an enormous
  // vector.
  std::vector<ResultData_Buy> entries(static_cast<size_t>(std::max(count, 0)));
  if (bytes && !entries.empty()) std::memcpy(entries.data(), bytes, entries.size() * sizeof(ResultData_Buy));
  const int32_t receiver = in->readInt32();
  const int32_t mode = in->readInt32();
  if (!ctx().link.packLoaded) setResult(153);
  // BuyPack takes the mode before the receiver, the reverse of the order in the block. An empty
  // list is passed as null with the count 0.
  if (ctx().request.BuyPack(entries.empty() ? nullptr : entries.data(), static_cast<int>(entries.size()), mode,
                            receiver) != 0)
    setResult(150);
}

void CMngRequest::delPack(CStepParams* in) {
  if (resultPtr()->code != 0 || !in) return;
  int32_t count = 0;
  const uint8_t* bytes = in->readArray(count, 4);
  std::vector<int> ids(static_cast<size_t>(std::max(count, 0)));
  if (bytes && !ids.empty()) std::memcpy(ids.data(), bytes, ids.size() * 4);
  if (!ctx().link.packLoaded) setResult(153);
  // The test for an empty list has to come first, because ids[0] is read for the call. An empty
  // list fails with -1 and sends nothing.
  if (ids.empty() || ctx().request.DelPack(ids[0], ids.data(), static_cast<int>(ids.size())) != 0) setResult(-1);
}

void CMngRequest::usePack(CStepParams* in) {
  if (resultPtr()->code != 0 || !in) return;
  if (ctx().request.UsePack(in->readInt32()) != 0) setResult(-1);
}

void CMngRequest::getNewUserTask(CStepParams*) {
  if (resultPtr()->code != 0) return;
  const int32_t known = ctx().data.missionStep();
  // A held step from 0 to 32766 is good enough: no request goes out, and the report below runs
  // next.
  if (known >= 0 && known < kUnknownTaskStep) return;
  // This step removes itself before it pushes the wait. Left in place, it would run again after
  // the reply.
  popStep();
  pushWaitStep(step(&CNetThings::newUserTaskResult), 51, nullptr, false);
  if (ctx().request.GetNewUserTask() != 0) setResult(-1);
}

void CMngRequest::taskStep(CStepParams* in) {
  if (resultPtr()->code != 0 || !in) return;
  const int16_t taskStep = in->readInt16();
  logInfo("MissionStop TaskStep setp:%d!", taskStep);
  if (ctx().request.TaskStep(taskStep) != 0) setResult(-1);
}

void CMngRequest::taskGift(CStepParams* in) {
  if (resultPtr()->code != 0 || !in) return;
  // A positive own tail value 4 skips the gift request, and the step request then follows
  // directly. The cast makes the comparison signed, so 0xFFFFFFFF counts as -1 and not as a large
  // number.
  if (static_cast<int32_t>(ctx().data.ownTail()[4]) > 0) return;
  const int16_t taskStep = in->readInt16();
  logInfo("MissionStop TaskGift!");
  // With -1 set, the taskStep step that comes next returns without sending, so the last step is
  // not submitted when its gift cannot be requested.
  if (ctx().request.TaskGift(taskStep) != 0) {
    setResult(-1);
    return;
  }
  popStep();
  // The wait lands above the taskStep step, which therefore sends nothing until reply 53 has been
  // handled.
  pushWaitStep(step(&CNetThings::taskGiftResult), 53, nullptr, false);
}

// ---- result steps

void CNetThings::createAvatarResult(CStepParams*) {
  // The reply starts with its code. Setting it on the thing is what makes reportCreateAvatar take
  // its failure branch.
  const int32_t code = resultData()->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  takeOwnAvatar(ctx(), true);
}

void CNetThings::changeAvatarResult(CStepParams*) {
  const int32_t code = resultData()->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  // The nickname stays as it is, because a change of avatar brings no new name.
  takeOwnAvatar(ctx(), false);
}

void CNetThings::changeNickResult(CStepParams*) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  // Takes the name from the reply and not the one asked for, and stores it where
  // reportChangeNickName reads it.
  const char* name = in->readText();
  CMngData& data = ctx().data;
  PlayerRecord own;
  if (!data.getPlayerInfo(own, data.ownIdx())) return;
  copyCut(own.user.textB, name, 63);
  data.setPlayerInfo(own);
}

void CNetThings::buyResult(CStepParams*) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  CMngData& data = ctx().data;
  // Tail values 1 and 2 are the gold and silver that RecvBuyPack wrote. They are stored now
  // because reportBuyGoods reads them from the data later.
  data.setOwnTail(1, in->readUInt32());
  data.setOwnTail(2, in->readUInt32());
  int32_t goodsCount = 0, globalCount = 0;
  const uint8_t* goods = in->readArray(goodsCount, 2);
  const uint8_t* globals = in->readArray(globalCount, 4);
  const char* message = in->readText();
  // The two arrays belong together by position, so the shorter one sets the number of pairs. With
  // 3 goods ids and 2 global ids, 2 pairs are kept.
  const int32_t count = std::min(goodsCount, globalCount);
  std::vector<uint16_t> goodsIds(static_cast<size_t>(std::max(count, 0)));
  std::vector<uint32_t> globalIds(goodsIds.size());
  if (goods && globals && count > 0) {
    std::memcpy(goodsIds.data(), goods, goodsIds.size() * 2);
    std::memcpy(globalIds.data(), globals, globalIds.size() * 4);
  }
  data.setBuyResult(goodsIds.data(), globalIds.data(), count, message);
}

void CNetThings::giveResult(CStepParams* own) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  // Read before the code is checked, because aboutAnother has to see the index of a failed reply
  // as well. RecvGiveBuyPack therefore writes it in both cases.
  const int32_t idx = in->readInt32();
  if (kit::aboutAnother(*this, own, idx)) return;
  if (code != 0) {
    setResult(code);
    return;
  }
  CMngData& data = ctx().data;
  data.setOwnTail(1, in->readUInt32());
  data.setOwnTail(2, in->readUInt32());
}

void CNetThings::newUserTaskResult(CStepParams*) {
  // Widened as unsigned: a reply of -1 is stored as 65535. That is above kUnknownTaskStep, so the
  // next getNewUserTask asks again.
  ctx().data.setMissionStep(static_cast<uint16_t>(resultData()->readInt16()));
}

void CNetThings::taskStepResult(CStepParams*) {
  CStepParams* in = resultData();
  logInfo("MissionStop RecvTaskStep ErrorCode:%d!", resultPtr()->code.load());
  const int32_t code = in->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  // The first two of the four values in the record, which are value3 and value4 of RecvTaskStep.
  const int32_t first = in->readInt32();
  const int32_t second = in->readInt32();
  // When neither value is positive the held ones stay, so an answer of 0 and 0 does not wipe tail
  // values 4 and 5.
  if (first < 1 && second < 1) return;
  CMngData& data = ctx().data;
  data.setOwnTail(4, static_cast<uint32_t>(first));
  data.setOwnTail(5, static_cast<uint32_t>(second));
}

void CNetThings::taskGiftResult(CStepParams*) {
  CStepParams* in = resultData();
  logInfo("MissionStop RecvTaskGift ErrorCode:%d!", resultPtr()->code.load());
  const int32_t code = in->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  // RecvTaskGift writes the object id before the item id, so value becomes the global id of the
  // present and goods its goods id.
  const int32_t value = in->readInt32();
  const int16_t goods = static_cast<int16_t>(in->readInt32());
  char text[52];
  copyCut(text, in->readText(), 51);
  // Same layout as the record from RecvPresentGoods: sender, global id, 16-bit goods id, text,
  // value. The sum lists the sizes in that order.
  Block present(4 + 4 + 2 + CParamManage::textSize(text) + 4);
  present.int32(static_cast<int32_t>(kSystemSenderIdx));
  present.int32(value);
  present.int16(goods);
  present.text(text);
  present.int32(kTaskGiftTime);
  // Drops this step first, so that the present notice takes its place and the gift is not handled
  // twice.
  popStep();
  pushRunStep(step(&CNetThings::presentNotice), &present.params);
}

void CNetThings::presentNotice(CStepParams*) {
  CStepParams* in = resultData();
  const int32_t sender = in->readInt32();
  Net::_tNetBoughtItem item;
  item.globalId = in->readInt32();
  // The id was written as a signed 16-bit value, and the cast restores the upper half of the
  // range: 40000 is read as -25536 and becomes 40000 again.
  item.goodsId = static_cast<uint16_t>(in->readInt16());
  item.text = in->readText();
  item.count = 1;
  // 0 for a present from RecvPresentGoods and kTaskGiftTime for a mission gift.
  item.value = in->readInt32();
  if (Net::INetListener* l = netListener()) l->_onPresentGoods2(sender, std::vector<Net::_tNetBoughtItem>{item});
}

// ---- report steps

void CMngNetListener::reportCreateAvatar(CStepParams*) {
  const int32_t code = resultPtr()->code;
  Net::INetListener* l = netListener();
  if (!l) return;
  if (code != 0) {
    l->onCreateAvatar(1, textOf(ctx(), resultPtr(), code), std::string(), std::string(),
                      std::vector<Net::_tNetAvatarPart>());
    return;
  }
  std::vector<Net::_tNetAvatarPart> parts;
  std::string model, name;
  // The names come from the held avatar, since the reply brought only a code.
  ctx().data.fillAvatarNames(parts, model, name);
  l->onCreateAvatar(0, std::string(), name, model, parts);
}

void CMngNetListener::reportChangeAvatar(CStepParams* in) {
  const int32_t code = resultPtr()->code;
  // Falls back to 0 when the step has no parameters; a failure reports 0 in any case.
  const int32_t value = in ? in->readInt32() : 0;
  Net::INetListener* l = netListener();
  if (!l) return;
  if (code != 0) {
    l->onChangeAvatar(1, textOf(ctx(), resultPtr(), code), 0, std::string(), std::vector<Net::_tNetAvatarPart>());
    return;
  }
  std::vector<Net::_tNetAvatarPart> parts;
  std::string model, name;
  ctx().data.fillAvatarNames(parts, model, name);
  l->onChangeAvatar(0, std::string(), value, model, parts);
}

void CMngNetListener::reportChangeNickName(CStepParams*) {
  const int32_t code = resultPtr()->code;
  Net::INetListener* l = netListener();
  if (!l) return;
  if (code != 0) {
    l->onFeedbackChangeNickname(1, textOf(ctx(), resultPtr(), code), std::string());
    return;
  }
  CMngData& data = ctx().data;
  PlayerRecord own;
  data.getPlayerRecord(data.ownIdx(), own);
  // The length is bounded by the field, so a name that fills textB without a final zero is not
  // read past its end.
  l->onFeedbackChangeNickname(0, textOf(ctx(), resultPtr(), 0),
                              std::string(own.user.textB, strnlen(own.user.textB, sizeof own.user.textB)));
}

void CMngNetListener::reportBuyGoods(CStepParams* in) {
  const int32_t code = resultPtr()->code;
  Net::INetListener* l = netListener();
  if (!l) return;
  if (code != 0) {
    l->_onBuyGoods(1, textOf(ctx(), resultPtr(), code), 0, 0);
    return;
  }
  CMngData& data = ctx().data;
  const uint32_t* tail = data.ownTail();
  // A success makes two calls, first the balances and then the items through _onBuyGoods2, whose
  // list can be empty.
  l->_onBuyGoods(0, std::string(), static_cast<int>(tail[1]), static_cast<int>(tail[2]));
  // The purchase result by goods id, each with its global ids in order.
  std::map<uint16_t, std::vector<uint32_t>> bought;
  const std::vector<uint16_t>& goods = data.buyGoodsIds();
  const std::vector<uint32_t>& globals = data.buyGlobalIds();
  // The sequence for each goods id is kept, which matters because the first global id is the one
  // reported below.
  for (size_t i = 0; i < goods.size() && i < globals.size(); ++i) bought[goods[i]].push_back(globals[i]);
  const std::map<int32_t, int64_t> asked = in ? sumGoods(in) : std::map<int32_t, int64_t>();
  std::vector<Net::_tNetBoughtItem> items;
  for (const auto& entry : bought) {
    const auto sum = asked.find(entry.first);
    // Goods in the reply that were not asked for have no amount and are left out.
    if (sum == asked.end()) continue;
    Net::_tNetBoughtItem item;
    // One item stands for all units of a goods id. If goods 12 comes with global ids 501 and 502
    // and 2 were asked for, the item has id 501 and count 2. The list is not empty, since an entry
    // exists only once an id was added.
    item.globalId = static_cast<int32_t>(entry.second.front());
    item.goodsId = entry.first;
    item.text = data.buyMessage();
    item.count = static_cast<int32_t>(sum->second);
    item.value = 0;
    items.push_back(item);
  }
  l->_onBuyGoods2(items);
}

void CMngNetListener::reportGiveGoods(CStepParams*) {
  const int32_t code = resultPtr()->code;
  Net::INetListener* l = netListener();
  if (!l) return;
  if (code != 0) {
    l->_onPresentGoods(1, textOf(ctx(), resultPtr(), code), 0, 0);
    return;
  }
  // giveResult stored these two balances just before; the present itself is not repeated to the
  // giver.
  const uint32_t* tail = ctx().data.ownTail();
  l->_onPresentGoods(0, std::string(), static_cast<int>(tail[1]), static_cast<int>(tail[2]));
}

void CMngNetListener::reportBagItems(CStepParams*) {
  std::vector<Net::_tNetBagItem> items;
  ctx().data.takePendingItems(items);
  // The same number is passed twice, and the call is made for an empty bag too, with 0, 0 and an
  // empty list.
  const int n = static_cast<int>(items.size());
  if (Net::INetListener* l = netListener()) l->_addBagInfo(n, n, items);
}

void CMngNetListener::reportDelPack(CStepParams* in) {
  const int32_t code = resultPtr()->code;
  int32_t count = 0;
  const uint8_t* ids = in ? in->readArray(count, 4) : nullptr;
  int32_t first = 0;
  // Reports the first id of the list, or 0 without one. It is copied because the bytes in the
  // parameter block need not be aligned for an int32_t.
  if (ids && count > 0) std::memcpy(&first, ids, 4);
  Net::INetListener* l = netListener();
  if (!l) return;
  if (code != 0)
    l->_onDeleteBagItem(1, textOf(ctx(), resultPtr(), code), first);
  else
    l->_onDeleteBagItem(0, std::string(), first);
}

void CMngNetListener::reportUsePack(CStepParams* in) {
  const int32_t code = resultPtr()->code;
  // The id packed by CLogicNet::usePack, given to the listener on success and on failure alike.
  const int32_t id = in ? in->readInt32() : 0;
  Net::INetListener* l = netListener();
  if (!l) return;
  if (code != 0)
    l->_onUseBagItem(1, textOf(ctx(), resultPtr(), code), id);
  else
    l->_onUseBagItem(0, std::string(), id);
}

void CMngNetListener::reportBagExpired(CStepParams* in) {
  int32_t count = 0;
  const uint8_t* bytes = in ? in->readArray(count, 4) : nullptr;
  std::vector<int> ids;
  // Tests the pointer along with the index, so a missing array gives an empty list whatever the
  // count says. The listener is still called.
  for (int32_t i = 0; bytes && i < count; ++i) {
    int32_t id;
    std::memcpy(&id, bytes + static_cast<size_t>(i) * 4, 4);
    logInfo("bag time out:%d", id);
    ids.push_back(id);
  }
  if (Net::INetListener* l = netListener()) l->_expiredBagItem(ids);
}

void CMngNetListener::reportGoodsChanged(CStepParams*) {
  if (Net::INetListener* l = netListener()) l->changeGoods();
}

void CMngNetListener::reportNewUserTask(CStepParams*) {
  const int32_t code = resultPtr()->code;
  Net::INetListener* l = netListener();
  if (code != 0) {
    // A failed query is reported with the same -1 that reportedTaskStep gives for a step that is
    // not known.
    if (l) l->onMissionStepStart(-1);
    return;
  }
  const int32_t taskStep = reportedTaskStep(ctx());
  logInfo("MissionStep:%d!", taskStep);
  if (l) l->onMissionStepStart(taskStep);
}

void CMngNetListener::reportTaskStep(CStepParams*) {
  const int32_t code = resultPtr()->code;
  Net::INetListener* l = netListener();
  // Taken before the held step is raised at the end, so the listener hears of the step just
  // completed. With 1 held it gets 2, and 2 is held afterwards.
  const int32_t taskStep = reportedTaskStep(ctx());
  if (code != 0) {
    const std::string& text = textOf(ctx(), resultPtr(), code);
    logInfo("MissionStop onMissionStepComplete Msg:%s!", text.c_str());
    if (l) l->onMissionStepComplete(taskStep, 1, text, 0, 0);
    return;
  }
  logInfo("MissionStop onMissionStepComplete OK!");
  CMngData& data = ctx().data;
  const uint32_t* tail = data.ownTail();
  if (l)
    l->onMissionStepComplete(taskStep, 0, textOf(ctx(), resultPtr(), 0), static_cast<int>(tail[1]),
                             static_cast<int>(tail[2]));
  // Runs without a listener too, so the held progress does not depend on one. A negative step is
  // not known and is not counted up.
  if (data.missionStep() >= 0) data.setMissionStep(data.missionStep() + 1);
}

// ---- reply receiver

namespace {

// Flag 0 gives 0 whatever the code says: (0, 45) becomes 0 and (1, 45) becomes 45. The result
// steps then have one word to test.
int32_t resultWord(int flag, int code) { return flag != 0 ? code : 0; }

// The wait id has to equal the one given to pushWaitStep by the operation, for instance 42 for a
// purchase, because it ties the reply to the waiting step.
void postResult(CNetContext& ctx, const CReplyRecord& record, int32_t waitId, StepFn fn) {
  ctx.queue.postNetResult(record.data(), record.size(), waitId, fn);
}

// A thing of one run step with the record as its parameters.
void submitNotice(StepFn fn, const CReplyRecord* record) {
  // For messages that answer no request. They wait for nothing and get a thing of their own; with
  // a null record the step receives no parameters.
  CThingsAdd* thing = newThing();
  if (!thing) return;
  if (record) {
    CParamManage params(record->size());
    params.setOwned(true);
    params.write(record->data(), 1, record->size());
    thing->pushRunStep(&params, fn);
  } else {
    thing->pushRunStep(nullptr, fn);
  }
  CThingsAdd::submit(thing);
}

}  // namespace

// 108, 109
void CResponse::RecvCreateAvatar(int flag, int code) {
  CReplyRecord record;
  record.putInt32(resultWord(flag, code));
  postResult(ctx(), record, 39, step(&CNetThings::createAvatarResult));
}

void CResponse::RecvChangeAvatar(int flag, int code) {
  CReplyRecord record;
  record.putInt32(resultWord(flag, code));
  postResult(ctx(), record, 40, step(&CNetThings::changeAvatarResult));
}

// 110
void CResponse::RecvChangeNickName(int flag, int code, const char* name, int len) {
  CReplyRecord record;
  record.putInt32(resultWord(flag, code));
  // The text is written on success only, and changeNickResult stops after a failure code. A null
  // name is stored with length 0.
  if (flag == 0) record.putText(name, name ? len : 0, kNickMax);
  postResult(ctx(), record, 41, step(&CNetThings::changeNickResult));
}

// 151
void CResponse::RecvBuyPack(int flag, int code, int gold, int silver, const short* goodsIds, const int* values,
                            int count, const char* buyDay) {
  CReplyRecord record;
  record.putInt32(resultWord(flag, code));
  if (flag == 0) {
    record.putInt32(gold);
    record.putInt32(silver);
    // One missing array empties both, so goods ids and global ids stay paired.
    const int32_t n = goodsIds && values && count > 0 ? count : 0;
    // Empty arrays are written as well, since buyResult reads two counts before it gets to the
    // text.
    record.putArray(n, n ? goodsIds : nullptr, 2);
    record.putArray(n, n ? values : nullptr, 4);
    record.putText(buyDay ? buyDay : "");
  }
  postResult(ctx(), record, 42, step(&CNetThings::buyResult));
}

// 152
void CResponse::RecvGiveBuyPack(int flag, int code, int idx, int gold, int silver) {
  CReplyRecord record;
  record.putInt32(resultWord(flag, code));
  // Written on a failure too, unlike in RecvBuyPack, because giveResult reads the index before it
  // looks at the code.
  record.putInt32(idx);
  record.putInt32(gold);
  record.putInt32(silver);
  postResult(ctx(), record, 43, step(&CNetThings::giveResult));
}

// 154, 157
void CResponse::RecvDelPack(int flag, int code, int ctx) {
  CReplyRecord record;
  record.putInt32(resultWord(flag, code));
  record.putInt32(ctx);
  // The parameter ctx hides the method of the same name, so the call has to go through this.
  postResult(this->ctx(), record, 45, step(&CNetThings::checkedResult));
}

void CResponse::RecvUsePack(int flag, int code, int ctx) {
  CReplyRecord record;
  record.putInt32(resultWord(flag, code));
  record.putInt32(ctx);
  postResult(this->ctx(), record, 46, step(&CNetThings::checkedResult));
}

// 155
void CResponse::RecvPackTimeout(int count, const int* ids) {
  CReplyRecord record;
  // A null pointer or a count of 0 or less becomes an empty array, and the expiry is still
  // reported.
  const int32_t n = ids && count > 0 ? count : 0;
  record.putArray(n, n ? ids : nullptr, 4);
  submitNotice(step(&CMngNetListener::reportBagExpired), &record);
}

// 156
void CResponse::RecvPresentGoods(int senderIdx, int globalId, int goodsId, const char* buyDay) {
  CReplyRecord record;
  record.putInt32(senderIdx);
  record.putInt32(globalId);
  record.putInt16(static_cast<int16_t>(goodsId));
  record.putText(buyDay ? buyDay : "");
  // Closes the layout that presentNotice reads, where this word is the item's value.
  record.putInt32(0);
  submitNotice(step(&CNetThings::presentNotice), &record);
}

// 169
void CResponse::RecvGetNewUserTask(int taskStep) {
  CReplyRecord record;
  // 16 bits, as newUserTaskResult reads it with readInt16.
  record.putInt16(static_cast<int16_t>(taskStep));
  postResult(ctx(), record, 51, step(&CNetThings::newUserTaskResult));
}

// 170: the fifth, sixth, third and fourth values.
void CResponse::RecvTaskStep(int flag, int code, int value1, int value2, int value3, int value4) {
  CReplyRecord record;
  record.putInt32(resultWord(flag, code));
  if (flag == 0) {
    // value3 and value4 come first because taskStepResult reads two words and stops; they end up
    // in tail values 4 and 5.
    record.putInt32(value3);
    record.putInt32(value4);
    record.putInt32(value1);
    record.putInt32(value2);
  }
  postResult(ctx(), record, 52, step(&CNetThings::taskStepResult));
}

// 171
void CResponse::RecvTaskGift(int flag, int code, int itemId, int objectId, const char* timeText) {
  CReplyRecord record;
  record.putInt32(resultWord(flag, code));
  if (flag == 0) {
    record.putInt32(objectId);
    record.putInt32(itemId);
    // Cut to 51 bytes, which fits the 52-byte buffer in taskGiftResult with its final zero.
    record.putText(timeText, timeText ? static_cast<int32_t>(std::strlen(timeText)) : 0, 51);
  }
  postResult(ctx(), record, 53, step(&CNetThings::taskGiftResult));
}

// 172
void CResponse::RecvGoodsChange() { submitNotice(step(&CMngNetListener::reportGoodsChanged), nullptr); }

// 173: the bag is asked for again, then cleared at the client.
void CResponse::RecvPackClear() {
  CThingsAdd* thing = newThing();
  if (!thing) return;
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportClearBag));
  // Pushed last and so run first: the bag request goes out before the client is told to clear its
  // bag.
  thing->pushRunStep(nullptr, step(&CMngRequest::getPack));
  CThingsAdd::submit(thing);
}

}  // namespace ac
