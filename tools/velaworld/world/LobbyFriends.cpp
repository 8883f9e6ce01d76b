// Friends in the lobby: a request forwarded to the asked account and its answer, the list
// with where each friend is, a removal, and the notices when a friend comes or goes; the
// black list, whose accounts cannot ask to be friends nor chat to its owner.
#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

// Bounds the list reply: 1000 entries make 2 + 4 + 1000 * 12 = 12006 bytes, which fits the 16-bit
// count in front of them.
constexpr size_t kMaxFriends = 1000;
// Add-friend answers: 0 done, 3 already friends, -1 refused.
constexpr uint32_t kFriendDone = 0;
constexpr uint32_t kAlreadyFriends = 3;
constexpr uint32_t kFriendRefused = uint32_t(-1);
// Sent to the asker when the asked account has him on its black list.
constexpr uint32_t kFriendInBlack = 7;
constexpr uint8_t kRelationFriend = 1;
constexpr size_t kMaxBlacks = 100;
// Add-black answers: 0 done, -99 oneself, -98 already there, -97 no such account, -1 full.
// Removal answers: 1 done, 0 not there.
constexpr uint32_t kBlackDone = 0;
// Negative codes travel as unsigned words; onAddBlack casts them back for the log, so this one
// reads -99 there.
constexpr uint32_t kBlackSelf = uint32_t(-99);
constexpr uint32_t kBlackAlready = uint32_t(-98);
constexpr uint32_t kBlackNoAccount = uint32_t(-97);
constexpr uint32_t kBlackFull = uint32_t(-1);

}  // namespace

// Serves two requests with one layout: command 16 lists friends, any other command routed here
// lists the black list. Each entry is an idx, a lobby and a room, with 0 where there is none.
bool World::onFriendList(Connection& c, const Request& r) {
  const std::vector<int32_t> friends =
      r.command == 16 ? m_store->friendsOf(c.idx, kMaxFriends) : m_store->blacksOf(c.idx, kMaxBlacks);
  // The list travels inside a text whose first two bytes are not read.
  Bytes blob(2, 0);
  PutU32(blob, uint32_t(friends.size()));
  for (const int32_t idx : friends) {
    const Connection* lobby = lobbySessionOf(idx);
    uint32_t room = 0;
    for (auto& entry : m_connections)
      if (entry.second->link == Link::kRoom && entry.second->idx == idx && !entry.second->closing)
        room = entry.second->room;
    PutU32(blob, uint32_t(idx));
    PutU32(blob, lobby ? lobby->lobby : 0);
    PutU32(blob, room);
  }
  Bytes fields;
  PutU16(fields, uint16_t(blob.size()));
  fields.insert(fields.end(), blob.begin(), blob.end());
  send(c, r.command, r.sequence, fields);
  return true;
}

// Either refuses at once with a result and the asked idx, or records the request and forwards it,
// leaving the asker without a reply until onApplyAddFriend runs.
bool World::onAddFriend(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  if (!f.u32(idx)) return false;
  const int32_t asked = int32_t(idx);
  Bytes fields;
  uint32_t result = kFriendDone;
  // Null covers three cases: asking oneself, an unknown account and an account with no lobby
  // session. The first skips both checks below and ends as kFriendRefused.
  Connection* target = asked == c.idx || !m_store->accountByIdx(asked) ? nullptr : lobbySessionOf(asked);
  // Tested before the target, so an existing friend who is offline still gives kAlreadyFriends.
  if (asked != c.idx && m_store->areFriends(c.idx, asked)) {
    result = kAlreadyFriends;
  } else if (asked != c.idx && m_store->inBlack(asked, c.idx)) {
    m_log.line(format("lobby %u: friend request of %d for %u refused: on its black list", c.lobby, c.idx, idx));
    result = kFriendInBlack;
  } else if (!target) {
    m_log.line(
        format("lobby %u: friend request of %d for %u refused: not online or no such account", c.lobby, c.idx, idx));
    result = kFriendRefused;
  }
  if (result != kFriendDone) {
    PutU32(fields, result);
    PutU32(fields, idx);
    send(c, r.command, r.sequence, fields);
    return true;
  }
  // The answer comes when the asked one answers.
  m_friendRequests.insert({asked, c.idx});
  PutU32(fields, uint32_t(c.idx));
  // Notices go out with sequence 0, since they answer no request of the receiver; replies echo the
  // request's sequence.
  send(*target, 49, 0, fields);
  m_log.line(format("lobby %u: %d asks %d to be friends", c.lobby, c.idx, asked));
  return true;
}

bool World::onApplyAddFriend(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  uint8_t refused = 0;
  if (!f.u32(idx) || !f.u8(refused)) return false;
  const int32_t asking = int32_t(idx);
  // Pairs are stored as asked, then asking, so the answering account comes first here. Erasing the
  // pair uses it up: a second answer, or one to a request nobody made, changes nothing in the
  // store.
  if (!m_friendRequests.erase({c.idx, asking})) {
    m_log.line(format("lobby %u: %d answers a friend request of %d that was not made", c.lobby, c.idx, asking));
    return true;
  }
  if (!refused) m_store->addFriends(c.idx, asking);
  Bytes answer;
  PutU32(answer, kFriendDone);
  PutU32(answer, idx);
  send(c, 11, r.sequence, answer);
  // The friendship is already stored by now, so an asker who has left the lobby misses just the
  // notice: 12 for accepted, 77 for refused.
  if (Connection* requester = lobbySessionOf(asking)) {
    Bytes notice;
    PutU32(notice, uint32_t(c.idx));
    send(*requester, refused ? 77 : 12, 0, notice);
  }
  m_log.line(
      format("lobby %u: %d %s the friend request of %d", c.lobby, c.idx, refused ? "refused" : "accepted", asking));
  return true;
}

bool World::onDelFriend(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  if (!f.u32(idx)) return false;
  Bytes fields;
  // The other account gets no notice of the removal.
  PutU32(fields, m_store->removeFriends(c.idx, int32_t(idx)) ? 1 : 0);
  send(c, r.command, r.sequence, fields);
  return true;
}

bool World::onAddBlack(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  if (!f.u32(idx)) return false;
  const int32_t black = int32_t(idx);
  uint32_t result = kBlackDone;
  // The order decides the answer when several cases hold: an account already listed on a full list
  // gets -98, not -1. The store is written only in the last branch. The 100th entry is still
  // accepted, since 99 are held then; the next is refused.
  if (black == c.idx)
    result = kBlackSelf;
  else if (!m_store->accountByIdx(black))
    result = kBlackNoAccount;
  else if (m_store->inBlack(c.idx, black))
    result = kBlackAlready;
  else if (m_store->blacksOf(c.idx, kMaxBlacks).size() >= kMaxBlacks)
    result = kBlackFull;
  else
    m_store->addBlack(c.idx, black);
  if (result != kBlackDone)
    m_log.line(format("lobby %u: black-list entry of %u by %d refused (%d)", c.lobby, idx, c.idx, int32_t(result)));
  Bytes fields;
  PutU32(fields, result);
  send(c, r.command, r.sequence, fields);
  return true;
}

bool World::onDelBlack(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  if (!f.u32(idx)) return false;
  Bytes fields;
  PutU32(fields, m_store->removeBlack(c.idx, int32_t(idx)) ? 1 : 0);
  send(c, r.command, r.sequence, fields);
  return true;
}

// Where a friend is: its idx, lobby and room (0 where it is not; both 0 offline or for
// one who is not a friend).
bool World::onFriendLocation(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  if (!f.u32(idx)) return false;
  const int32_t other = int32_t(idx);
  uint32_t lobby = 0, room = 0;
  // For anyone but a friend both values stay 0, the same answer as for a friend who is offline.
  if (m_store->areFriends(c.idx, other)) {
    if (const Connection* session = lobbySessionOf(other)) lobby = session->lobby;
    for (auto& entry : m_connections) {
      const Connection& link = *entry.second;
      // Needs a lobby found above, so a room link left without its lobby session is not reported.
      if (lobby && link.link == Link::kRoom && link.idx == other && link.room && !link.closing) room = link.room;
    }
  }
  Bytes fields;
  PutU32(fields, idx);
  PutU32(fields, lobby);
  PutU32(fields, room);
  send(c, r.command, r.sequence, fields);
  return true;
}

// Builds the notice once and sends the same bytes to each friend with a lobby session. The caller
// picks the command and the lobby shown; onLoginLobby uses command 2.
void World::tellFriends(int32_t idx, uint32_t lobby, uint16_t command) {
  Bytes fields;
  PutU32(fields, uint32_t(idx));
  PutU8(fields, kRelationFriend);
  PutU32(fields, lobby);
  for (const int32_t friendIdx : m_store->friendsOf(idx, kMaxFriends))
    if (Connection* online = lobbySessionOf(friendIdx)) send(*online, command, 0, fields);
}

}  // namespace velaworld
