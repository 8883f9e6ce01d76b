// The host microphone of a room: one player holds it at a time. A player takes a free one
// and gives it back; the owner invites a player to it (who takes it, or refuses) and takes
// the holder off.
#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

constexpr uint8_t kInviteRefused = 1;

}  // namespace

// Takes the microphone if it is free. The holder may ask again, which repeats the notice to the
// room; another player is refused with a log line and gets no answer.
bool World::onHostMicOn(Connection& c, const Request& r) {
  (void)r;
  // Tested before m_stages[c.room], which would otherwise create a stage for room 0, the value of
  // a link in no room.
  if (!c.room) return true;
  Stage& stage = m_stages[c.room];
  if (stage.host != 0 && stage.host != c.idx) {
    m_log.line(format("room %u: host microphone refused to %d: %d holds it", c.room, c.idx, stage.host));
    return true;
  }
  stage.host = c.idx;
  // Taking the microphone uses up the player's invitation, so a refusal sent afterwards finds
  // none.
  stage.hostInvites.erase(c.idx);
  Bytes notice;
  PutU32(notice, uint32_t(c.idx));
  broadcast(c.room, 1039, notice);
  m_log.line(format("room %u: %d on the host microphone", c.room, c.idx));
  return true;
}

bool World::onHostMicOff(Connection& c, const Request& r) {
  (void)r;
  // Looked up with find, so a request from a room without a stage does not create one.
  auto stage = m_stages.find(c.room);
  if (!c.room || stage == m_stages.end() || stage->second.host != c.idx) {
    m_log.line(format("room %u: %d gives back a host microphone it does not hold", c.room, c.idx));
    return true;
  }
  stage->second.host = 0;
  Bytes notice;
  PutU32(notice, uint32_t(c.idx));
  broadcast(c.room, 1041, notice);
  return true;
}

bool World::onHostMicInvite(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  if (!f.u32(idx)) return false;
  if (!ownsRoom(c, "a host-microphone invitation")) return true;
  // An owner inviting himself ends in the same refusal as an invitation of someone who is not in
  // the room.
  Connection* invited = int32_t(idx) == c.idx ? nullptr : roomMember(c.room, int32_t(idx));
  if (!invited) {
    m_log.line(
        format("room %u: host-microphone invitation of %u refused: not another player in the room", c.room, idx));
    return true;
  }
  // Kept by the invited player with the inviter as value, so a second invitation replaces the
  // first. It reserves nothing: onHostMicOn looks at the holder and not at invitations.
  m_stages[c.room].hostInvites[int32_t(idx)] = c.idx;
  Bytes notice;
  PutU32(notice, uint32_t(c.idx));
  send(*invited, 1096, 0, notice);
  return true;
}

// The invited one's refusal (an acceptance takes the microphone instead).
bool World::onHostMicAnswer(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t inviter = 0;
  uint8_t answer = 0;
  if (!f.u32(inviter) || !f.u8(answer)) return false;
  auto stage = m_stages.find(c.room);
  // Without a stage this is an empty iterator, which must not be compared; the condition below
  // tests the stage first and stops there.
  const auto invite =
      stage == m_stages.end() ? std::map<int32_t, int32_t>::iterator() : stage->second.hostInvites.find(c.idx);
  if (stage == m_stages.end() || invite == stage->second.hostInvites.end() || invite->second != int32_t(inviter)) {
    m_log.line(
        format("room %u: %d answers a host-microphone invitation of %u that was not made", c.room, c.idx, inviter));
    return true;
  }
  // Removed before the inviter is looked up, so an invitation is answered once, even if the
  // inviter has left the room.
  stage->second.hostInvites.erase(invite);
  if (Connection* asking = roomMember(c.room, int32_t(inviter))) {
    Bytes notice;
    PutU32(notice, uint32_t(c.idx));
    // Reduces the client's byte to 1 for a refusal and 0 for any other value.
    PutU8(notice, answer == kInviteRefused ? 1 : 0);
    send(*asking, 1043, 0, notice);
  }
  return true;
}

bool World::onHostMicTakeOff(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  if (!f.u32(idx)) return false;
  if (!ownsRoom(c, "a host-microphone take-off")) return true;
  auto stage = m_stages.find(c.room);
  // Host 0 is tested apart, or a request naming player 0 would match a free microphone.
  if (stage == m_stages.end() || stage->second.host == 0 || stage->second.host != int32_t(idx)) {
    m_log.line(format("room %u: %u is not on the host microphone", c.room, idx));
    return true;
  }
  stage->second.host = 0;
  Bytes notice;
  PutU32(notice, idx);
  // The same notice as when the holder gives it back, so the room learns who left the microphone
  // but not that the owner did it.
  broadcast(c.room, 1041, notice);
  m_log.line(format("room %u: %u taken off the host microphone by %d", c.room, idx, c.idx));
  return true;
}

}  // namespace velaworld
