// Gifts in a room: a flower to a member or fireworks to the room, paid from the sender's
// coins by the shop's gift catalogue (a member's flower is credited to him in silver at its
// price), and the sent and received gift counts.
#include <algorithm>

#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

// The most of one gift a request may send, and the rows of a gift-count reply.
constexpr uint32_t kMaxGiftCount = 9999;
constexpr size_t kMaxGiftRows = 1000;
// The client keeps 50 rows of the ranking.
constexpr size_t kMaxRankingRows = 50;

// Answers of a flower: 1 sent, 0 refused; of fireworks: 0 sent, -1 refused.
constexpr uint32_t kFlowerSent = 1;
constexpr uint32_t kFlowerRefused = 0;
constexpr uint32_t kFireworksSent = 0;
constexpr uint32_t kFireworksRefused = uint32_t(-1);

}  // namespace

const char* World::payGift(Connection& c, int32_t receiver, uint32_t goods, uint32_t count, Account& after,
                           Account* receiverAfter) {
  const char* why = nullptr;
  const auto price = m_gifts.find(goods);
  if (!c.room)
    why = "not in a room";
  else if (price == m_gifts.end())
    why = "no such gift";
  else if (count == 0 || count > kMaxGiftCount)
    why = "count out of range";
  else if (receiver != 0 && receiver == c.idx)
    why = "a gift to oneself";
  else if (receiver != 0 && !roomMember(c.room, receiver))
    why = "the receiver is not in the room";
  if (!why && !m_store->sendGift(c.idx, receiver, goods, count, price->second, after, receiverAfter, c.room))
    why = "not enough coins";
  if (why)
    m_log.line(format("room %u: gift %u x %u from %d to %d refused: %s", c.room, goods, count, c.idx, receiver, why));
  else
    m_log.line(format("room %u: gift %u x %u from %d to %d", c.room, goods, count, c.idx, receiver));
  return why;
}

void World::answerGift(Connection& c, const Request& r, Bytes fields, uint32_t result, const Account* after) {
  PutU32(fields, result);
  if (after) {
    PutU32(fields, uint32_t(after->gold));
    PutU32(fields, uint32_t(after->silver));
  }
  send(c, r.command, r.sequence, fields);
}

bool World::onSendFlower(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t receiver = 0, goods = 0, count = 0;
  if (!f.u32(receiver) || !f.u32(goods) || !f.u32(count)) return false;
  Account after, credited;
  const bool paid = receiver != 0 && !payGift(c, int32_t(receiver), goods, count, after, &credited);
  Bytes fields;
  PutU32(fields, receiver);
  PutU32(fields, goods);
  PutU32(fields, count);
  answerGift(c, r, fields, paid ? kFlowerSent : kFlowerRefused, paid ? &after : nullptr);
  if (!paid) return true;
  Bytes notice;
  PutU32(notice, uint32_t(c.idx));
  PutU32(notice, receiver);
  PutU32(notice, goods);
  PutU32(notice, count);
  // All of it is still to be shown: the clients count it up batch by batch.
  PutU32(notice, count);
  broadcast(c.room, 1050, notice);
  // The receiver's new balances.
  Bytes coins;
  PutU32(coins, uint32_t(credited.gold));
  PutU32(coins, uint32_t(credited.silver));
  if (Connection* member = roomMember(c.room, int32_t(receiver))) send(*member, 1099, 0, coins);
  return true;
}

bool World::onFireworks(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t goods = 0, count = 0;
  if (!f.u32(goods) || !f.u32(count)) return false;
  Account after;
  const bool paid = !payGift(c, 0, goods, count, after);
  Bytes fields;
  PutU32(fields, goods);
  PutU32(fields, count);
  answerGift(c, r, fields, paid ? kFireworksSent : kFireworksRefused, paid ? &after : nullptr);
  if (!paid) return true;
  Bytes notice;
  PutU32(notice, uint32_t(c.idx));
  PutU32(notice, goods);
  PutU32(notice, count);
  for (Connection* member : roomMembers(c.room))
    if (member != &c) send(*member, 1105, 0, notice);
  return true;
}

bool World::onGiftTotals(Connection& c, const Request& r) {
  const std::vector<GiftTotal> totals = m_store->giftTotals(c.idx, r.command == 1124, kMaxGiftRows);
  Bytes fields;
  PutU16(fields, uint16_t(totals.size()));
  for (const GiftTotal& t : totals) {
    PutU32(fields, uint32_t(t.other));
    PutU32(fields, t.goods);
    PutU32(fields, uint32_t(std::min<int64_t>(t.count, 0x7FFFFFFF)));
  }
  send(c, r.command, r.sequence, fields);
  return true;
}

// The gift ranking of the lobby: the most gifts received, by receiver and gift.
bool World::onGiftRanking(Connection& c, const Request& r) {
  // "礼物排行榜" (GBK).
  static const char kTitle[] = "\xc0\xf1\xce\xef\xc5\xc5\xd0\xd0\xb0\xf1";
  const std::vector<GiftTotal> ranking = m_store->giftRanking(kMaxRankingRows);
  Bytes fields;
  PutText(fields, kTitle);
  PutU16(fields, uint16_t(ranking.size()));
  for (const GiftTotal& t : ranking) {
    const std::optional<Account> receiver = m_store->accountByIdx(t.other);
    PutU32(fields, t.goods);
    PutU32(fields, uint32_t(t.other));
    PutText(fields, receiver ? receiver->nick.substr(0, 63) : std::string());
    PutU32(fields, uint32_t(std::min<int64_t>(t.count, 0x7FFFFFFF)));
  }
  send(c, r.command, r.sequence, fields);
  return true;
}

}  // namespace velaworld
