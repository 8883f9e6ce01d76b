// The lobby's room groups: the tabs the client's room list shows its multi-user rooms by.
#include <algorithm>

#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

// Every lobby has one group, holding its multi-user rooms.
constexpr uint16_t kGroupId = 1;
const char kGroupName[] = "热门房间";
// The most room ids one group's list carries (a frame's room).
constexpr size_t kMaxGroupRooms = 16000;

std::vector<uint32_t> multiUserRoomIds(const std::vector<Room>& rooms) {
  std::vector<uint32_t> ids;
  for (const Room& room : rooms)
    if (room.kind == kMultiUserRoom && ids.size() < kMaxGroupRooms) ids.push_back(room.id);
  return ids;
}

}  // namespace

// Multi-user rooms are only ever added, so their count grows with every change of the
// group; the client refreshes its cache when the version passes the one it holds.
uint32_t World::groupVersion(uint32_t lobby) {
  return uint32_t(std::min<size_t>(multiUserRoomIds(m_store->rooms(lobby)).size() + 1, 0x7FFF));
}

bool World::onGroupInfo(Connection& c, const Request& r) {
  Bytes fields;
  PutU16(fields, 1);
  PutU16(fields, kGroupId);
  PutText(fields, kGroupName);
  PutU16(fields, 0);  // not disabled
  send(c, r.command, r.sequence, fields);
  return true;
}

// A group the lobby does not have is answered with no rooms, so the client's refresh
// still ends.
bool World::onRoomListInGroup(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint16_t group = 0;
  if (!f.u16(group)) return false;
  const std::vector<uint32_t> ids =
      group == kGroupId ? multiUserRoomIds(m_store->rooms(c.lobby)) : std::vector<uint32_t>();
  Bytes fields;
  PutU16(fields, group);
  PutU16(fields, uint16_t(ids.size()));
  for (uint32_t id : ids) PutU32(fields, id);
  send(c, r.command, r.sequence, fields);
  return true;
}

}  // namespace velaworld
