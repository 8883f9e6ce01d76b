// The income share of a multi-user room: a part of every gift sent in the room waits for
// its owner, who sees it, collects it (credited in silver) and sees the collections made.
#include <algorithm>

#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

// The client shows the last five collections.
constexpr size_t kCollectionRows = 5;
constexpr uint32_t kCollected = 0;
constexpr uint32_t kNotCollected = uint32_t(-1);

}  // namespace

bool World::onRoomIncome(Connection& c, const Request& r) {
  const int64_t income = ownsRoom(c, "income query") ? m_store->roomIncome(c.room) : 0;
  Bytes fields;
  PutU32(fields, uint32_t(std::min<int64_t>(income, 0x7FFFFFFF)));
  send(c, r.command, r.sequence, fields);
  return true;
}

bool World::onRoomCollections(Connection& c, const Request& r) {
  const std::vector<RoomCollection> rows = ownsRoom(c, "income collections query")
                                               ? m_store->roomCollections(c.room, kCollectionRows)
                                               : std::vector<RoomCollection>();
  Bytes fields;
  PutU16(fields, uint16_t(rows.size()));
  for (const RoomCollection& row : rows) {
    PutU32(fields, uint32_t(std::min<int64_t>(row.amount, 0x7FFFFFFF)));
    PutText(fields, row.created.substr(0, 51));
  }
  send(c, r.command, r.sequence, fields);
  return true;
}

bool World::onCollectIncome(Connection& c, const Request& r) {
  Account after;
  const int64_t amount = ownsRoom(c, "income collection") ? m_store->collectRoomIncome(c.room, c.idx, after) : 0;
  Bytes fields;
  PutU32(fields, amount > 0 ? kCollected : kNotCollected);
  send(c, r.command, r.sequence, fields);
  if (amount <= 0) {
    m_log.line(format("room %u: income collection by %d: nothing collected", c.room, c.idx));
    return true;
  }
  m_log.line(format("room %u: income of %lld collected by %d", c.room, static_cast<long long>(amount), c.idx));
  Bytes coins;
  PutU32(coins, uint32_t(after.gold));
  PutU32(coins, uint32_t(after.silver));
  send(c, 1099, 0, coins);
  return true;
}

}  // namespace velaworld
