// Room membership: applications, their audit by the owner, the member and application
// lists, the roles the owner gives and the members it removes.
#include "velaworld/world/Records.h"
#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

// The most members a room holds, and the most entries a list carries.
constexpr size_t kMaxMembers = 500;
// The application answer's results: applied; already a member, the member list full,
// applied before (the client's 3000, 3031, 3032, 3040); 0 any other refusal.
constexpr uint32_t kApplyDone = 5, kApplyMember = 4, kApplyFull = 3, kApplyAgain = 1, kApplyRefused = 0;
// The audit's results: done, already a member, the member list full.
constexpr uint32_t kAuditDone = 0, kAuditMember = uint32_t(-1), kAuditFull = uint32_t(-2);
// The room's notice of a new member: the accepting owner and the member.
constexpr uint16_t kRoomAddClubNotice = 1057;

// The role requests: the role each gives and the notice it is told to the room with.
struct RoleRequest {
  uint16_t command;
  int32_t role;
  uint16_t notice;
};
constexpr RoleRequest kRoleRequests[] = {
    {1065, kRoleDeputy, 1066},
    {1063, kRoleHost, 1064},
    {1061, kRoleHostAssistant, 1062},
    {1093, kRoleMember, 1094},
};

}  // namespace

bool World::onApplyMember(Connection& c, const Request& r) {
  const std::optional<Room> room = c.room ? m_store->room(c.room) : std::nullopt;
  uint32_t result = kApplyRefused;
  if (!room || room->kind != kMultiUserRoom) {
    m_log.line(format("room %u: membership application of %d refused: not a multi-user room", c.room, c.idx));
  } else if (room->owner == c.idx) {
    result = kApplyMember;
  } else {
    switch (m_store->applyForMembership(c.room, c.idx, kMaxMembers)) {
      case ApplyResult::kApplied: result = kApplyDone; break;
      case ApplyResult::kAlreadyMember: result = kApplyMember; break;
      case ApplyResult::kFull: result = kApplyFull; break;
      case ApplyResult::kAppliedBefore: result = kApplyAgain; break;
      case ApplyResult::kNotApplied: break;
    }
    if (result == kApplyDone) m_log.line(format("room %u: %d applied for membership", c.room, c.idx));
  }
  Bytes fields;
  PutU32(fields, result);
  send(c, r.command, r.sequence, fields);
  return true;
}

bool World::onAuditApply(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0, decision = 0;
  if (!f.u32(idx) || !f.u32(decision)) return false;
  Bytes fields;
  if (!ownsRoom(c, "membership audit")) {
    PutU32(fields, kAuditMember);
    PutU32(fields, idx);
    send(c, r.command, r.sequence, fields);
    return true;
  }
  const bool accept = decision == 1;
  const ApplyResult done = m_store->decideApplication(c.room, int32_t(idx), accept, kRoleMember, kMaxMembers);
  PutU32(fields, done == ApplyResult::kAlreadyMember ? kAuditMember
                 : done == ApplyResult::kFull        ? kAuditFull
                                                     : kAuditDone);
  PutU32(fields, idx);
  send(c, r.command, r.sequence, fields);
  if (done != ApplyResult::kApplied) return true;
  m_log.line(format("room %u: the application of %u %s", c.room, idx, accept ? "accepted" : "refused"));
  if (accept) {
    // The room is told of its new member (the applicant among them, when he is there).
    Bytes notice;
    PutU32(notice, uint32_t(c.idx));
    PutU32(notice, idx);
    broadcast(c.room, kRoomAddClubNotice, notice);
  }
  return true;
}

bool World::onApplyList(Connection& c, const Request& r) {
  const std::vector<int32_t> applicants = c.room ? m_store->applications(c.room, kMaxMembers) : std::vector<int32_t>();
  Bytes fields;
  PutU32(fields, uint32_t(applicants.size()));
  for (const int32_t idx : applicants) {
    const std::optional<Account> account = m_store->accountByIdx(idx);
    PutU32(fields, uint32_t(idx));
    PutU32(fields, 0);
    PutU32(fields, 0);
    PutText(fields, account ? account->nick.substr(0, 31) : std::string());
  }
  send(c, r.command, r.sequence, fields);
  return true;
}

bool World::onMemberList(Connection& c, const Request& r) {
  const auto members = c.room ? m_store->members(c.room, kMaxMembers) : std::vector<std::pair<int32_t, int32_t>>();
  Bytes fields;
  PutU16(fields, uint16_t(members.size()));
  for (const auto& member : members) PutU32(fields, uint32_t(member.first));
  send(c, r.command, r.sequence, fields);
  return true;
}

bool World::onSetRole(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  if (!f.u32(idx)) return false;
  const RoleRequest* request = nullptr;
  for (const RoleRequest& candidate : kRoleRequests)
    if (candidate.command == r.command) request = &candidate;
  if (!request) return false;
  Bytes fields;
  const bool allowed = ownsRoom(c, "role change") && int32_t(idx) != c.idx && m_store->accountByIdx(int32_t(idx));
  PutU32(fields, allowed ? 0 : uint32_t(-1));
  PutU32(fields, idx);
  send(c, r.command, r.sequence, fields);
  if (!allowed) return true;
  m_store->setMemberRole(c.room, int32_t(idx), request->role);
  Bytes notice;
  PutU32(notice, uint32_t(c.idx));
  PutU32(notice, idx);
  PutU8(notice, uint8_t(request->role));
  broadcast(c.room, request->notice, notice);
  m_log.line(format("room %u: %u given role %d by %d", c.room, idx, request->role, c.idx));
  return true;
}

bool World::onUnchainMember(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  if (!f.u32(idx)) return false;
  const bool removed = ownsRoom(c, "member removal") && m_store->removeMember(c.room, int32_t(idx));
  Bytes fields;
  PutU32(fields, removed ? 0 : 1);
  PutU32(fields, idx);
  send(c, r.command, r.sequence, fields);
  if (removed) m_log.line(format("room %u: member %u removed by %d", c.room, idx, c.idx));
  return true;
}

bool World::onExitMember(Connection& c, const Request& r) {
  const bool removed = c.room && m_store->removeMember(c.room, c.idx);
  Bytes fields;
  PutU32(fields, removed ? 0 : 1);
  send(c, r.command, r.sequence, fields);
  return true;
}

uint8_t World::roomRole(const Room& room, int32_t idx) {
  if (room.owner == idx) return kRoleOwner;
  return uint8_t(m_store->memberRole(room.id, idx));
}

}  // namespace velaworld
