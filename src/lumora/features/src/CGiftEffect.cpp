/*
 * Plays queued gifts as timed batches of chat lines and announces gifts through transactions. The
 * queue calls append entries and set the display switch of their kind; update then works on the
 * entry at m_position, lets playBatch write its lines and trigger the stage effect, and moves on
 * to the next entry, wrapping at the end. m_position must stay a valid iterator of m_queue, so
 * code that changes the queue also resets it. Announcements bypass the queue: announce hands the
 * gift to a transaction, and the showGiftTo methods build their text with announceLine. Both paths
 * take names, units and pictures from the shop through findGoods.
 */
#include "lumora/features/CGiftEffect.h"

#include <algorithm>
#include <climits>

#include "gui/IGuiMgr.h"
#include "gui/IGuiShellWindows.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CChatSet.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/ChatMarkup.h"
#include "lumora/features/RoomImageset.h"
#include "lumora/features/SkinImages.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/stores/CShop.h"
#include "scene/ISceneBase.h"
#include "stagecore/CeguiCompat.h"

namespace {

const char* const kFont = "1";
const char* const kLineColour = "ff00ffff";
const char* const kAnnounceColour = "ffffffff";
const char* const kPromptHead = "[系统提示] ";
const char* const kStampUnit = "枚";
// Goods priced below this play ten at a time, dearer ones one at a time.
const int kFewStepPrice = 5000;

// The two gift props that a player gives to the whole room.
bool isRoomProp(uint32_t goodsId) { return goodsId == 200001 || goodsId == 200002; }

// Takes the text by value because the escaping changes it in place; nicknames and goods names pass
// through here so that their characters are not read as markup.
void appendRun(std::string& markup, const char* colour, std::string text) {
  CChat::escapeChatText(text);
  appendChatTxt(markup, kFont, colour, text);
}

// Counts travel unsigned; a count beyond an int's range is the largest int.
int countOf(uint32_t value) { return int(std::min<uint32_t>(value, uint32_t(INT_MAX))); }

// The badge image and the name's colour of a player.
struct Badge {
  // Null when the player has no badge, which appendPlayerName checks before it looks the image up.
  const char* image;
  const char* colour;
};
Badge badgeOf(const Net::_tNetPlayerInfo& player) {
  // The beauty flag outranks the level, whatever the level is.
  if (player.beautyFlag == 1) return {"ImageBeauty", "ffff6ec7"};
  static const struct {
    uint32_t level;
    Badge badge;
  } kLevels[] = {{400, {"ImageImperial", "ffff00ff"}},
                 {300, {"ImageSuper", "ffcd7f32"}},
                 {200, {"ImagePurple", "ff800080"}},
                 {1, {"ImageVIP", "ffff0000"}}};
  // The rows run from high to low and the first match wins: level 250 fails 400 and 300, then
  // takes ImagePurple at 200. Level 0 matches no row.
  for (const auto& level : kLevels)
    if (player.vipLevel >= level.level) return level.badge;
  return {nullptr, kAnnounceColour};
}

}  // namespace

CGiftEffect::CGiftEffect(Net::INet* net, IGuiMgr* gui, ISceneBase* scene, CGameInfo* gameInfo, CChat* chat, CShop* shop,
                         CChatSet* chatSet)
    : m_net(net),
      m_gui(gui),
      m_scene(scene),
      m_gameInfo(gameInfo),
      m_chat(chat),
      m_shop(shop),
      m_chatSet(chatSet),
      m_position(m_queue.end()) {}

// ---------------------------------------------------------------- catalogue

CGiftEffect::Kind CGiftEffect::kindOf(uint32_t goodsId) {
  // The round numbers 100000, 200000 and 300000 lie outside the ranges and belong to no kind.
  if (goodsId >= 100001 && goodsId <= 199999) return kFlowers;
  if (goodsId >= 200001 && goodsId <= 299999) return kProps;
  if (goodsId >= 300001 && goodsId <= 399999) return kStamps;
  return kNone;
}

// An id the shop does not know leaves the result as a default Goods, which callers recognise by
// the kind kNone. The price is gold for flowers and stamps but cash for props.
CGiftEffect::Goods CGiftEffect::findGoods(Kind kind, uint32_t goodsId) const {
  Goods goods;
  if (!m_shop) return goods;
  const int id = int(goodsId);
  switch (kind) {
    case kFlowers:
      if (const tShopGift* gift = m_shop->findGift(id)) {
        goods = {kFlowers, gift->name, gift->picName, gift->unitName, gift->gold, gift->id3DLv, gift->endpoint};
      }
      break;
    case kProps:
      if (const tShopGiftProp* prop = m_shop->findGiftProp(id)) {
        goods = {kProps, prop->title, prop->picName, prop->unitName, prop->cash, prop->id3DLv, prop->endpoint};
      }
      break;
    case kStamps:
      if (const tShopStampItem* stamp = m_shop->findItem(id)) {
        // Stamps have no effect levels or thresholds, so these null pointers must not reach
        // effectLevel; playBatch skips the stage effect for them.
        goods = {kStamps, stamp->name, stamp->picName, kStampUnit, stamp->gold, nullptr, nullptr};
      }
      break;
    case kNone: break;
  }
  return goods;
}

// Returns a reference so that queue can set the switch and playBatch can read it through the same
// choice. Kinds other than props and stamps share the flower switch.
bool& CGiftEffect::displaySwitch(Kind kind) {
  if (kind == kProps) return m_showProps;
  if (kind == kStamps) return m_showStamps;
  return m_showFlowers;
}

// Returns 0 below the thresholds, else a level from 1 to 5. With endpoints 10, 50, 100, 200, 500 a
// count of 120 starts at level 1, climbs past 50 and 100 and stops at level 3 because it is below
// 200. The test for level 5 comes first, so endpoints[5] is not read.
int CGiftEffect::effectLevel(int count, const int endpoints[5]) {
  int first = 0;
  for (int i = 0; i < 5 && !first; ++i)
    if (count >= endpoints[i]) first = i + 1;
  if (!first) return 0;
  // endpoints[level] is the threshold of the level after `level`.
  for (int level = first;; ++level)
    if (level == 5 || count < endpoints[level]) return level;
}

// ---------------------------------------------------------------- queue

void CGiftEffect::queueGiftsKind1(const std::vector<Net::_tNetGiftInfo>& gifts, bool show) {
  queue(kFlowers, gifts, show);
}
void CGiftEffect::queueGiftsKind2(const std::vector<Net::_tNetGiftInfo>& gifts, bool show) {
  queue(kProps, gifts, show);
}
void CGiftEffect::queueGiftsKind3(const std::vector<Net::_tNetGiftInfo>& gifts, bool show) {
  queue(kStamps, gifts, show);
}

void CGiftEffect::queue(Kind kind, const std::vector<Net::_tNetGiftInfo>& gifts, bool show) {
  // Takes effect even when the list is empty, and also for gifts of this kind that are already
  // queued.
  displaySwitch(kind) = show;
  for (const Net::_tNetGiftInfo& gift : gifts) {
    if (kindOf(gift.giftIdx) != kind) continue;
    GiftEntry entry;
    entry.gift = gift;
    // Starts from what is left, not from the full count, so a gift that is already partly played
    // resumes where it stands.
    entry.remaining = countOf(gift.leftCount);
    entry.price = findGoods(kind, gift.giftIdx).price;
    m_queue.push_back(entry);
  }
  // Appending may invalidate iterators, depending on the container, so the round restarts at the
  // front; for an empty queue this equals end().
  m_position = m_queue.begin();
}

void CGiftEffect::clearQueue() {
  m_queue.clear();
  m_position = m_queue.end();
  m_roomChat = false;
}

void CGiftEffect::setSinger(int playerId) {
  m_singing = true;
  m_singerId = playerId;
}

void CGiftEffect::clearSinger() {
  m_singing = false;
  m_singerId = -1;
}

// ---------------------------------------------------------------- playing

void CGiftEffect::update(float seconds) {
  // Each call works on one entry. That entry keeps its turn until a batch is due, and only its own
  // clock advances, so waiting entries do not build up playing time.
  if (m_queue.empty()) return;
  // This can only turn flowers off; a later queue call for flowers has to turn them on again.
  if (m_chatSet && !m_chatSet->isShowGift()) m_showFlowers = false;
  if (m_position == m_queue.end()) m_position = m_queue.begin();
  GiftEntry& entry = *m_position;
  entry.elapsed += seconds;
  // showTime is the number of milliseconds per step. Replacing small values also keeps the
  // division below away from zero.
  if (entry.gift.showTime <= 10) entry.gift.showTime = 30;
  const int step = entry.price < kFewStepPrice ? 10 : 1;

  // What should remain after this much playing time, at least 0.
  const double still = double(countOf(entry.gift.leftCount)) -
                       double(entry.elapsed) * 1000.0 * double(step) / double(entry.gift.showTime);
  // Clamped before the cast, because converting a double outside the range of int is undefined.
  int target = still > 0 ? int(std::min(still, double(INT_MAX))) : 0;
  int due = entry.remaining - target;
  if (due >= step) {
    // Rounds down to whole steps and leaves the rest for later. With 100 left, step 10, showTime
    // 100 and 0.25 seconds played, target is 75 and due 25; due becomes 20, target 80, and two
    // batches play.
    due = due / step * step;
    target = std::max(0, entry.remaining - due);
  } else if (!(entry.remaining < step && due == entry.remaining)) {
    // A rest smaller than a step waits until time has run out for all of it: 7 left with a target
    // of 3 returns here, with a target of 0 it plays as one short batch. m_position is not moved,
    // so the entry keeps its turn.
    return;
  }

  const Goods goods = findGoods(kindOf(entry.gift.giftIdx), entry.gift.giftIdx);
  // True while nothing of the gift has been played. A gift queued with leftCount below count
  // therefore gets no stage effect.
  const bool firstFrame = entry.remaining == countOf(entry.gift.count);
  int base = entry.remaining;
  for (int k = 0; k * step < due; ++k) {
    // Goods the shop does not know produce no lines, but the entry still counts down and leaves
    // the queue.
    if (goods.kind == kNone) break;
    if (!playBatch(entry, goods, step, due - k * step, firstFrame, base)) {
      // playBatch returned false because this kind is hidden; its single line covered the whole
      // gift, so the entry is finished.
      m_position = m_queue.erase(m_position);
      return;
    }
  }
  entry.remaining = target;
  // erase returns the following entry, so the round continues without an increment. The reference
  // entry is dead after it.
  if (target == 0)
    m_position = m_queue.erase(m_position);
  else
    ++m_position;
}

bool CGiftEffect::playBatch(const GiftEntry& entry, const Goods& goods, int step, int left, bool firstFrame,
                            int& base) {
  if (firstFrame && goods.kind != kStamps) showStageEffect(entry, goods);
  const bool shown = displaySwitch(goods.kind);
  const bool stamp = goods.kind == kStamps;
  // base is what remains after this batch, carried from batch to batch by the caller. Hidden gifts
  // set it to 0, so their total is the full count.
  if (!shown)
    base = 0;
  else
    base = std::max(0, base - (stamp ? 1 : step));
  // The running total given so far: for a count of 100 in steps of 10 the first batch shows 10,
  // the second 20.
  const int total = countOf(entry.gift.count) - base;

  std::string line;
  beginChatMsg(line, 0);
  if (shown) {
    // left is what is still due in this update, so a final batch of 5 with step 10 shows 5.
    appendRun(line, kLineColour, stamp ? "一" : std::to_string(left < step ? left : step));
    appendRun(line, kLineColour, goods.unit);
  }
  appendRun(line, kLineColour, goods.name);
  appendGiftImage(line, goods.picture);
  appendRun(line, kLineColour, ",共");
  appendRun(line, kLineColour, std::to_string(total));
  appendRun(line, kLineColour, goods.unit);
  endChatMsg(line);

  const Net::_tNetGiftInfo& gift = entry.gift;
  if (m_chat) {
    // Room props go to everybody, so their line names no receiver.
    if (goods.kind == kProps && isRoomProp(gift.giftIdx))
      m_chat->showUserLine(int(gift.senderIdx), gift.senderNick, "赠送出", line, 2);
    else
      m_chat->showUserToUserLine(int(gift.senderIdx), gift.senderNick, "赠送给", int(gift.receiverIdx),
                                 gift.receiverNick, line, 2);
  }
  return shown;
}

// Only while someone sings and, but for the room props, only for a gift to the singer.
void CGiftEffect::showStageEffect(const GiftEntry& entry, const Goods& goods) {
  if (!m_singing || !m_scene) return;
  const bool toSinger = int(entry.gift.receiverIdx) == m_singerId;
  if (!toSinger && !(goods.kind == kProps && isRoomProp(entry.gift.giftIdx))) return;
  // The level depends on the whole gift, not on the size of the batch.
  const int level = effectLevel(countOf(entry.gift.count), goods.endpoints);
  if (level == 0) return;
  // Levels count from 1, the array from 0.
  m_scene->showGiftEffect(uint32_t(goods.levels[level - 1]), int(entry.gift.senderIdx));
}

// ---------------------------------------------------------------- announcements

void CGiftEffect::announceGiftKind1(int type, int senderId, int receiverOrRoomId, int goodsId, int count) {
  announce(kFlowers, type, senderId, receiverOrRoomId, goodsId, count);
}
void CGiftEffect::announceGiftKind2(int type, int senderId, int receiverOrRoomId, int goodsId, int count) {
  announce(kProps, type, senderId, receiverOrRoomId, goodsId, count);
}
void CGiftEffect::announceGiftKind3(int type, int senderId, int receiverOrRoomId, int goodsId, int count) {
  announce(kStamps, type, senderId, receiverOrRoomId, goodsId, count);
}

void CGiftEffect::announce(Kind kind, int type, int senderId, int receiverOrRoomId, int goodsId, int count) {
  const Goods goods = findGoods(kind, uint32_t(goodsId));
  // Goods missing from the shop are dropped without a log entry, unlike a missing transaction
  // maker or manager below.
  if (goods.kind == kNone) return;
  Net::_tNetGiftInfo gift;
  gift.giftIdx = uint32_t(goodsId);
  gift.count = uint32_t(count);
  gift.senderIdx = uint32_t(senderId);
  // Holds a player id or a room id depending on the announcement; announceLine looks it up as a
  // player only when it gets no room name.
  gift.receiverIdx = uint32_t(receiverOrRoomId);
  CTransactionMgr* transactions = CTransactionMgr::getSingletonPtr();
  if (!m_makers.showFacebook || !transactions) {
    Frame::gameLog().error("CGiftEffect : no transaction to announce gift " + std::to_string(goodsId));
    return;
  }
  // The maker may return null, in which case nothing is added to the manager.
  if (CTransactionHandle* handle =
          m_makers.showFacebook(m_net, this, gift, goods.name, goods.unit, goods.picture, type))
    transactions->addHandle(handle);
}

// To a player without a room name, else to that room.
std::string CGiftEffect::announceLine(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                                      const std::string& picture, const std::string* roomName, bool prompt) {
  // A null roomName selects the wording for a player. The lobby and chat variants ask for the
  // prompt head, the system menu variants do not.
  std::string markup;
  beginChatMsg(markup, 0);
  if (prompt) appendRun(markup, kAnnounceColour, kPromptHead);
  appendPlayerName(markup, int(gift.senderIdx));
  if (roomName) {
    appendRun(markup, kAnnounceColour, " 在 ");
    appendRun(markup, kAnnounceColour, *roomName);
    appendRun(markup, kAnnounceColour, " 房间赠送出 ");
  } else {
    appendRun(markup, kAnnounceColour, " 赠送给 ");
    appendPlayerName(markup, int(gift.receiverIdx));
    appendRun(markup, kAnnounceColour, " ");
  }
  appendRun(markup, kAnnounceColour, std::to_string(int(gift.count)));
  appendRun(markup, kAnnounceColour, unit);
  appendRun(markup, kAnnounceColour, name);
  appendGiftImage(markup, picture);
  endChatMsg(markup);
  return markup;
}

void CGiftEffect::showGiftToPlayer(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                                   const std::string& picture) {
  IGuiSystemMenu* menu = m_gui ? m_gui->getSystemMenu() : nullptr;
  if (menu) menu->setMarkupLine(announceLine(gift, name, unit, picture, nullptr, false));
}

void CGiftEffect::showGiftToPlayerSpeaker(const Net::_tNetGiftInfo& gift, const std::string& name,
                                          const std::string& unit, const std::string& picture) {
  if (m_chat) m_chat->showLobbyLine(announceLine(gift, name, unit, picture, nullptr, true));
}

void CGiftEffect::showGiftToPlayerChat(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                                       const std::string& picture) {
  if (m_chat) m_chat->showMarkup(2, announceLine(gift, name, unit, picture, nullptr, true));
}

void CGiftEffect::showGiftToRoom(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                                 const std::string& picture, const std::string& roomName) {
  IGuiSystemMenu* menu = m_gui ? m_gui->getSystemMenu() : nullptr;
  // The address of a reference is not null, so even an empty room name selects the room wording.
  if (menu) menu->setMarkupLine(announceLine(gift, name, unit, picture, &roomName, false));
}

void CGiftEffect::showGiftToRoomSpeaker(const Net::_tNetGiftInfo& gift, const std::string& name,
                                        const std::string& unit, const std::string& picture,
                                        const std::string& roomName) {
  if (m_chat) m_chat->showLobbyLine(announceLine(gift, name, unit, picture, &roomName, true));
}

void CGiftEffect::showGiftToRoomChat(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                                     const std::string& picture, const std::string& roomName) {
  if (m_chat) m_chat->showMarkup(2, announceLine(gift, name, unit, picture, &roomName, true));
}

// ---------------------------------------------------------------- markup parts

void CGiftEffect::appendPlayerName(std::string& markup, int playerId) {
  const Net::_tNetPlayerInfo* player = m_gameInfo ? m_gameInfo->findRoomPlayer(playerId) : nullptr;
  // A player who is not found in the room adds nothing, so the line then has a gap where the name
  // would stand.
  if (!player) return;
  const Badge badge = badgeOf(*player);
  // Badge and digits need the skin imageset; without it the coloured nickname still appears.
  if (Ci::CeguiCompat::isImagesetDefined(SkinImages::kSkin)) {
    if (badge.image && SkinImages::has(badge.image)) appendChatImg(markup, SkinImages::kSkin, badge.image);
    // Below level 100 the badge stands alone: level 50 gets ImageVIP without digits.
    if (player->vipLevel >= 100) SkinImages::appendLevelDigits(markup, player->vipLevel);
  }
  appendRun(markup, badge.colour, player->nick);
}

void CGiftEffect::appendGiftImage(std::string& markup, const std::string& picture) {
  std::string name;
  // The load call fills name; when there is no picture or it fails to load, the line simply goes
  // without an image.
  if (picture.empty() || loadImagesetFromFile(name, picture).empty()) return;
  CChat::escapeChatText(name);
  appendChatImg(markup, name, "full_image");
}
