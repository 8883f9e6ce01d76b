// The shop in the lobby: goods bought into the own bag or presented into another's, paid
// by the goods catalogue, each purchase one transaction; the bag, its items taken out or
// put to use.
#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

// The count comes in one byte, so a request can carry up to 255 lines; 11 or more are still read,
// then refused with an answer.
constexpr size_t kMaxLines = 10;
constexpr size_t kMaxDropped = 100;
// Purchase answers: 0 bought, -1 not enough coins, -4 no room in the bag, 1 not sold.
constexpr uint32_t kBought = 0;
constexpr uint32_t kBuyNoMoney = uint32_t(-1);
constexpr uint32_t kBuyNoSpace = uint32_t(-4);
constexpr uint32_t kBuyRefused = 1;
// Present answers: 0 given, 1 not enough coins, 4 no room in the receiver's bag, -1 not sold.
constexpr uint32_t kPresentNoMoney = 1;
constexpr uint32_t kPresentNoSpace = 4;
// The two sets of codes are not interchangeable: 1 is a refusal when buying but too few coins when
// presenting, and -1 the reverse. On the wire -1 goes out as 0xFFFFFFFF.
constexpr uint32_t kPresentRefused = uint32_t(-1);
// Bag answers: 0 done, 1 refused.
constexpr uint32_t kBagDone = 0;
constexpr uint32_t kBagRefused = 1;

// The cost of the lines in gold and silver; false when a goods item is not sold or a
// line has no amount.
bool costOf(const std::vector<Purchase>& lines, const std::map<uint32_t, GoodsPrice>& prices, int64_t& gold,
            int64_t& silver) {
  // Each line adds to one total only: 3 pieces at 200 coins priced in silver add 600 to silver and
  // leave gold as it was. The sums are 64-bit. After a false return they may hold part of the
  // lines, so they count only when the result is true.
  gold = silver = 0;
  for (const Purchase& line : lines) {
    const auto price = prices.find(line.goods);
    if (price == prices.end() || line.amount == 0) return false;
    (price->second.silver ? silver : gold) += int64_t(price->second.coin) * line.amount;
  }
  return true;
}

}  // namespace

// False is returned only when the fields cannot be read. A purchase the shop refuses is still
// answered, and returns true.
bool World::onBuy(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint8_t count = 0;
  if (!f.u8(count)) return false;
  std::vector<Purchase> lines(count);
  for (Purchase& line : lines) {
    uint16_t goods = 0;
    if (!f.u16(goods) || !f.u8(line.amount)) return false;
    line.goods = goods;
  }
  int64_t gold = 0, silver = 0;
  Account after;
  std::vector<BagItem> added;
  // The refusal is the starting value, so bad line counts, unsold goods and a missing account all
  // end in 1 and differ only in the logged reason.
  uint32_t result = kBuyRefused;
  const char* why = "not sold";
  if (lines.empty() || lines.size() > kMaxLines) {
    why = "no lines or too many";
  } else if (costOf(lines, m_goods, gold, silver)) {
    // Receiver 0 means the buyer's own bag; onPresent passes another account's idx in the same
    // place.
    switch (m_store->buy(c.idx, 0, lines, gold, silver, m_goods, m_config.bagLimit, after, added)) {
      case PurchaseResult::kDone: result = kBought; break;
      case PurchaseResult::kNoMoney:
        result = kBuyNoMoney;
        why = "not enough coins";
        break;
      case PurchaseResult::kNoSpace:
        result = kBuyNoSpace;
        why = "no room in the bag";
        break;
      case PurchaseResult::kNoAccount: why = "no such account"; break;
    }
  }
  Bytes fields;
  PutU32(fields, result);
  // A refusal carries the code alone. The balances and items below follow only a completed
  // purchase, the one case where after and added are read.
  if (result != kBought) {
    m_log.line(format("lobby %u: purchase of %zu lines by %d refused: %s", c.lobby, lines.size(), c.idx, why));
    send(c, r.command, r.sequence, fields);
    return true;
  }
  std::string list;
  // Each item is written as its bag id, then its goods number: items 17 and 18 of goods 5 give
  // "[17,5][18,5]".
  for (const BagItem& item : added) list += "[" + std::to_string(item.id) + "," + std::to_string(item.goods) + "]";
  PutU32(fields, uint32_t(after.gold));
  PutU32(fields, uint32_t(after.silver));
  PutText(fields, list);
  // One bought text, the first item's, stands for the whole purchase. front() relies on buy having
  // filled added when it reports kDone.
  PutText(fields, added.front().bought);
  send(c, r.command, r.sequence, fields);
  m_log.line(format("lobby %u: %d bought %zu items for %lld gold and %lld silver", c.lobby, c.idx, added.size(),
                    static_cast<long long>(gold), static_cast<long long>(silver)));
  return true;
}

bool World::onPresent(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t receiver = 0;
  uint16_t goods = 0;
  if (!f.u32(receiver) || !f.u16(goods)) return false;
  // A present is a purchase of one line with amount 1, so it shares the pricing and the store call
  // with onBuy.
  const std::vector<Purchase> lines = {{goods, 1}};
  int64_t gold = 0, silver = 0;
  // The sender's balances are read first, so that a present refused before it reaches the store
  // still reports them; without an account the reply carries zeros.
  std::optional<Account> after = m_store->accountByIdx(c.idx);
  std::vector<BagItem> added;
  uint32_t result = kPresentRefused;
  // The order matters: after is tested before it is dereferenced for buy, and a present to oneself
  // is refused before anything is priced or charged.
  if (int32_t(receiver) != c.idx && after && costOf(lines, m_goods, gold, silver)) {
    switch (m_store->buy(c.idx, int32_t(receiver), lines, gold, silver, m_goods, m_config.bagLimit, *after, added)) {
      case PurchaseResult::kDone: result = kBought; break;
      case PurchaseResult::kNoMoney: result = kPresentNoMoney; break;
      case PurchaseResult::kNoSpace: result = kPresentNoSpace; break;
      case PurchaseResult::kNoAccount: break;
    }
  }
  Bytes fields;
  PutU32(fields, result);
  PutU32(fields, after ? uint32_t(after->gold) : 0);
  PutU32(fields, after ? uint32_t(after->silver) : 0);
  PutU32(fields, receiver);
  send(c, r.command, r.sequence, fields);
  if (result != kBought) {
    m_log.line(format("lobby %u: present of %u to %u by %d refused (%d)", c.lobby, unsigned(goods), receiver, c.idx,
                      int32_t(result)));
    return true;
  }
  m_log.line(format("lobby %u: %d presented %u to %u", c.lobby, c.idx, unsigned(goods), receiver));
  // By now the present is paid for and the sender answered. A receiver without a lobby session
  // just gets no notice.
  if (Connection* to = lobbySessionOf(int32_t(receiver))) {
    Bytes notice;
    PutU32(notice, uint32_t(c.idx));
    PutU16(notice, goods);
    PutU32(notice, uint32_t(added.front().id));
    PutText(notice, added.front().bought);
    send(*to, 64, 0, notice);
  }
  return true;
}

bool World::onPack(Connection& c, const Request& r) {
  const std::vector<BagItem> items = m_store->bag(c.idx, m_config.bagLimit);
  Bytes fields;
  PutU32(fields, 0);
  PutU32(fields, uint32_t(items.size()));
  for (const BagItem& item : items) {
    PutU32(fields, uint32_t(item.id));
    PutU16(fields, uint16_t(item.goods));
    PutU8(fields, item.status);
    PutU32(fields, uint32_t(item.days));
    PutText(fields, item.bought);
    PutU8(fields, item.inUse ? 1 : 0);
  }
  send(c, r.command, r.sequence, fields);
  return true;
}

bool World::onDropPack(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint8_t count = 0;
  if (!f.u8(count)) return false;
  std::vector<int64_t> ids(count);
  for (int64_t& id : ids) {
    uint32_t v = 0;
    if (!f.u32(v)) return false;
    // The id is widened from unsigned 32 bits, so values above 2147483647 stay positive.
    id = v;
  }
  // The store is reached only on a keyed link with 1 to 100 ids. A list of 101 is refused whole,
  // not cut to the limit.
  const bool dropped = c.keyed && !ids.empty() && ids.size() <= kMaxDropped && m_store->dropItems(c.idx, ids);
  if (!dropped) m_log.line(format("lobby %u: %zu items of %d not taken out of the bag", c.lobby, ids.size(), c.idx));
  Bytes fields;
  PutU32(fields, dropped ? kBagDone : kBagRefused);
  send(c, r.command, r.sequence, fields);
  return true;
}

bool World::onUsePack(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t id = 0;
  if (!f.u32(id)) return false;
  // On a link that is not keyed the store is not called, and the client gets the refusal code.
  const bool used = c.keyed && m_store->useItem(c.idx, id);
  if (!used) m_log.line(format("lobby %u: item %u of %d not put to use", c.lobby, id, c.idx));
  Bytes fields;
  PutU32(fields, used ? kBagDone : kBagRefused);
  send(c, r.command, r.sequence, fields);
  return true;
}

}  // namespace velaworld
