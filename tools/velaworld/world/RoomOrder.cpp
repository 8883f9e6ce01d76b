// Order in a room: the owner kicks a player out, bans or frees a player's room chat, and
// keeps the room's black list, whose players may not enter.
#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

// Used both as the limit for adding and as the most entries read from the store.
constexpr size_t kMaxRoomBlacks = 100;
// Black-list answers: 0 done, -1 refused (already there, not there, not the owner's),
// -2 the list is full.
constexpr uint32_t kBlackDone = 0;
constexpr uint32_t kBlackRefused = uint32_t(-1);
constexpr uint32_t kBlackFull = uint32_t(-2);
// Any other type byte asks for a removal.
constexpr uint8_t kBlackAdd = 1;

}  // namespace

// The owner gets no direct answer: a kick that succeeds shows as the 1028 notice, and a refused
// one leaves only a log line.
bool World::onKick(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  if (!f.u32(idx)) return false;
  const int32_t kicked = int32_t(idx);
  if (!ownsRoom(c, "a kick")) return true;
  // The owner's own idx is turned into no target, so owners cannot kick themselves.
  Connection* target = kicked == c.idx ? nullptr : roomMember(c.room, kicked);
  if (!target) {
    m_log.line(format("room %u: kick of %d by %d refused: not another player in the room", c.room, kicked, c.idx));
    return true;
  }
  // The kicked one's client leaves by itself; the others see the kick, then the departure.
  Bytes notice;
  PutU32(notice, idx);
  PutU32(notice, uint32_t(c.idx));
  // Sent before leaveRoom, while the target is still a member, so the kicked player's client
  // receives it too.
  broadcast(c.room, 1028, notice);
  m_log.line(format("room %u: %d kicked out by %d", c.room, kicked, c.idx));
  leaveRoom(*target);
  return true;
}

bool World::onChatBan(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  uint8_t ban = 0;
  if (!f.u32(idx) || !f.u8(ban)) return false;
  const int32_t target = int32_t(idx);
  if (!ownsRoom(c, "a chat ban")) return true;
  if (target == c.idx || !m_store->accountByIdx(target)) {
    m_log.line(format("room %u: chat ban of %d by %d refused: no other account", c.room, target, c.idx));
    return true;
  }
  // The flag is stored for the account in this room, and onRoomChat consults it for each message.
  // Any nonzero byte bans, and the notice carries it as 1.
  m_store->setChatBan(c.room, target, ban != 0);
  Bytes notice;
  PutU32(notice, idx);
  PutU8(notice, ban ? 1 : 0);
  broadcast(c.room, 1030, notice);
  m_log.line(format("room %u: chat of %d %s by %d", c.room, target, ban ? "banned" : "freed", c.idx));
  return true;
}

// Changes who may enter later; a listed player already in the room is not removed by it. The
// answer goes to the asker alone and repeats idx and type.
bool World::onRoomBlack(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  uint8_t type = 0;
  if (!f.u32(idx) || !f.u8(type)) return false;
  const int32_t target = int32_t(idx);
  uint32_t result = kBlackDone;
  if (!ownsRoom(c, "a black-list change")) {
    result = kBlackRefused;
  } else if (type == kBlackAdd) {
    // The owner and unknown accounts are refused first, then a full list, then a failed addition.
    // The list is read up to 100 entries, so a size of 100 means full and yields -2.
    if (target == c.idx || !m_store->accountByIdx(target))
      result = kBlackRefused;
    else if (m_store->roomBlacks(c.room, kMaxRoomBlacks).size() >= kMaxRoomBlacks)
      result = kBlackFull;
    else if (!m_store->addRoomBlack(c.room, target))
      result = kBlackRefused;
  } else if (!m_store->removeRoomBlack(c.room, target)) {
    result = kBlackRefused;
  }
  if (result != kBlackDone)
    m_log.line(format("room %u: black-list %s of %d by %d refused", c.room, type == kBlackAdd ? "entry" : "removal",
                      target, c.idx));
  Bytes fields;
  PutU32(fields, result);
  PutU32(fields, idx);
  PutU8(fields, type);
  send(c, r.command, r.sequence, fields);
  return true;
}

// A link in no room gets a count of 0.
bool World::onRoomBlackList(Connection& c, const Request& r) {
  const std::vector<int32_t> blacks = c.room ? m_store->roomBlacks(c.room, kMaxRoomBlacks) : std::vector<int32_t>();
  Bytes fields;
  PutU16(fields, uint16_t(blacks.size()));
  for (const int32_t idx : blacks) PutU32(fields, uint32_t(idx));
  send(c, r.command, r.sequence, fields);
  return true;
}

}  // namespace velaworld
