// The room's stage: the microphone queue, the singer called from it, the ready notice that
// starts the song, and the end of the turn by the singer's score, a give-off, a departure,
// the end of the song or the time limits.
#include <algorithm>

#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

// The score block the room shows travels whole; the client sends at most 256 bytes.
constexpr size_t kMaxScore = 256;
// The all-zero score record of a turn that ends without a score.
constexpr size_t kScoreRecord = 28;

// The song id of singing without a song.
constexpr uint16_t kFreeSinging = 10000;

// State bytes that putStage writes for the singer and the partner; 0 there means nobody.
constexpr uint8_t kPreparing = 1;
constexpr uint8_t kSinging = 3;

// Eight bytes: the idx and two 16-bit values. putPartner writes the same shape, so a duet is the
// two in a row.
void putEntry(Bytes& b, const World::MicEntry& e) {
  PutU32(b, uint32_t(e.idx));
  PutU16(b, e.song);
  PutU16(b, e.value);
}

void putPartner(Bytes& b, const World::MicEntry& e) {
  PutU32(b, uint32_t(e.partner));
  PutU16(b, e.partnerSong);
  PutU16(b, e.partnerValue);
}

}  // namespace

// Reaches every member, the one whose request caused it included. Sequence 0 marks it as no answer
// to a request.
void World::broadcast(uint32_t room, uint16_t command, const Bytes& fields) {
  const std::vector<Connection*> members = roomMembers(room);
  sendAll(members.data(), members.size(), command, 0, fields);
}

// An entry may be changed by the player it belongs to or by the room's owner.
bool World::mayHandle(const Connection& c, int32_t idx) {
  if (idx == c.idx) return true;
  const std::optional<Room> room = m_store->room(c.room);
  return room && room->owner == c.idx;
}

// Finds the queue entry whose first singer is idx. It returns null both when there is none and
// when the asker may not change it, and logs only the latter. The position in at is set only on
// success, and it holds until the queue changes.
std::vector<World::MicEntry>* World::changeableEntry(const Connection& c, int32_t idx, const char* verb,
                                                     const char* place, size_t& at) {
  const auto found = m_stages.find(c.room);
  if (!c.room || found == m_stages.end()) return nullptr;
  std::vector<MicEntry>& queue = found->second.queue;
  const auto entry = std::find_if(queue.begin(), queue.end(), [&](const MicEntry& e) { return e.idx == idx; });
  if (entry == queue.end()) return nullptr;
  if (!mayHandle(c, idx)) {
    m_log.line(format("room %u: %d may not %s %d %s", c.room, c.idx, verb, idx, place));
    return nullptr;
  }
  at = size_t(entry - queue.begin());
  return &queue;
}

void World::putStage(Bytes& fields, uint32_t room, bool withHost) {
  // Looked up with find, as the index operator would create a stage for every room that is merely
  // described.
  const auto found = m_stages.find(room);
  const Stage empty;
  const Stage& stage = found == m_stages.end() ? empty : found->second;
  PutU16(fields, uint16_t(stage.queue.size()));
  for (const MicEntry& e : stage.queue) {
    putEntry(fields, e);
    putPartner(fields, e);
    PutU8(fields, e.level);
  }
  if (withHost) PutU32(fields, uint32_t(stage.host));
  putEntry(fields, stage.singer);
  // With nobody called this is 0, with a singer not yet ready 1, and once the song runs 3. The
  // partner's byte below follows partnerReady in the same way.
  PutU8(fields, stage.singer.idx == 0 ? 0 : stage.singing ? kSinging : kPreparing);
  putPartner(fields, stage.singer);
  PutU8(fields, stage.singer.partner == 0 ? 0 : stage.partnerReady ? kSinging : kPreparing);
  PutU8(fields, stage.singer.level);
}

// Queues the asker for a solo; the entry is the link's own idx, while song, value and level come
// from the request.
bool World::onWaitMic(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  MicEntry entry;
  if (!f.u16(entry.song) || !f.u16(entry.value) || !f.u8(entry.level)) return false;
  if (!c.room) return true;
  entry.idx = c.idx;
  // Covers the current singer, both halves of a duet and the queue, which keeps a player to one
  // entry in the room.
  if (onStage(c.room, c.idx)) {
    m_log.line(format("room %u: %d asked for the microphone again; already queued", c.room, c.idx));
    return true;
  }
  Stage& stage = m_stages[c.room];
  // Queue entries are bounded by the room's members: each member holds one at most.
  stage.queue.push_back(entry);
  Bytes fields;
  putEntry(fields, entry);
  PutU8(fields, entry.level);
  // Told before callNextSinger, so that clients know the entry by the time a 1020 calls it to the
  // microphone.
  broadcast(c.room, 1010, fields);
  m_log.line(format("room %u: %d queued for the microphone with song %u", c.room, c.idx, unsigned(entry.song)));
  callNextSinger(c.room);
  return true;
}

bool World::onStage(uint32_t room, int32_t idx) const {
  const auto found = m_stages.find(room);
  if (found == m_stages.end()) return false;
  const Stage& stage = found->second;
  // A partner of 0 means a solo, so it must not be compared with idx.
  const auto holds = [idx](const MicEntry& e) { return e.idx == idx || (e.partner != 0 && e.partner == idx); };
  return holds(stage.singer) || std::any_of(stage.queue.begin(), stage.queue.end(), holds);
}

// If 7 asks 9 for a duet, the entry has idx 9 and partner 7, and the song sent goes into
// partnerSong. The first singer's own song stays unset, which is why singingMs falls back to the
// partner's.
bool World::onWaitMicDuet(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  MicEntry entry;
  if (!f.u32(idx) || !f.u16(entry.partnerSong) || !f.u16(entry.partnerValue)) return false;
  if (!c.room) return true;
  // The one asked sings first; the asker is its partner, with its own song.
  entry.idx = int32_t(idx);
  entry.partner = c.idx;
  if (entry.idx == c.idx || entry.idx == 0 || !roomMember(c.room, entry.idx)) {
    m_log.line(format("room %u: duet of %d with %d refused: not another player in the room", c.room, c.idx, entry.idx));
    return true;
  }
  // Both players must be free, since either being on the stage already would give that player two
  // entries.
  if (onStage(c.room, c.idx) || onStage(c.room, entry.idx)) {
    m_log.line(format("room %u: duet of %d with %d refused: one of them is queued already", c.room, c.idx, entry.idx));
    return true;
  }
  Stage& stage = m_stages[c.room];
  stage.queue.push_back(entry);
  Bytes fields;
  putEntry(fields, entry);
  putPartner(fields, entry);
  PutU8(fields, entry.level);
  broadcast(c.room, 1014, fields);
  m_log.line(
      format("room %u: %d queued for a duet with %d, song %u", c.room, c.idx, entry.idx, unsigned(entry.partnerSong)));
  callNextSinger(c.room);
  return true;
}

// The duet can be named by either of its singers. Solo entries are not touched here;
// onCancelWaitMic is for those.
bool World::onCancelWaitMicDuet(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  if (!f.u32(idx)) return false;
  const auto found = m_stages.find(c.room);
  if (!c.room || found == m_stages.end() || idx == 0) return true;
  std::vector<MicEntry>& queue = found->second.queue;
  const auto entry = std::find_if(queue.begin(), queue.end(), [&](const MicEntry& e) {
    return e.partner != 0 && (e.idx == int32_t(idx) || e.partner == int32_t(idx));
  });
  if (entry == queue.end()) return true;
  // Either singer may withdraw the duet, and so may the room's owner.
  if (!mayHandle(c, entry->idx) && !mayHandle(c, entry->partner)) {
    m_log.line(format("room %u: %d may not take the duet of %u out of the queue", c.room, c.idx, idx));
    return true;
  }
  // Kept before the erase, which invalidates the iterator. The 1015 notice names the duet by its
  // first singer and then gives who took it out.
  const int32_t removed = entry->idx;
  queue.erase(entry);
  Bytes fields;
  PutU32(fields, uint32_t(removed));
  PutU32(fields, uint32_t(c.idx));
  broadcast(c.room, 1015, fields);
  return true;
}

bool World::onCancelWaitMic(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  if (!f.u32(idx)) return false;
  size_t at = 0;
  std::vector<MicEntry>* queue = changeableEntry(c, int32_t(idx), "take", "out of the queue", at);
  if (!queue) return true;
  queue->erase(queue->begin() + static_cast<long>(at));
  Bytes fields;
  // The 1011 notice gives the acting player first and the removed one second, the reverse of 1015.
  PutU32(fields, uint32_t(c.idx));
  PutU32(fields, idx);
  broadcast(c.room, 1011, fields);
  return true;
}

// Command 1016 moves an entry up and the other way is down, by one place or, with toEnd, right to
// the front or back. The pk byte is only passed on in the notice.
bool World::onMoveWaitMic(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint8_t pk = 0, toEnd = 0;
  uint32_t idx = 0;
  if (!f.u8(pk) || !f.u32(idx) || !f.u8(toEnd)) return false;
  size_t at = 0;
  std::vector<MicEntry>* found = changeableEntry(c, int32_t(idx), "move", "in the queue", at);
  if (!found) return true;
  std::vector<MicEntry>& queue = *found;
  const bool up = r.command == 1016;
  const MicEntry moved = queue[at];
  queue.erase(queue.begin() + static_cast<long>(at));
  // Worked out after the erase. In A B C, moving B up gives 0 and so B A C; moving it down gives
  // 2, the size of what remains, and so A C B. An entry already at the end stays there.
  size_t to = at;
  if (up)
    to = toEnd ? 0 : (at == 0 ? 0 : at - 1);
  else
    to = toEnd ? queue.size() : std::min(at + 1, queue.size());
  queue.insert(queue.begin() + static_cast<long>(to), moved);
  Bytes fields;
  PutU8(fields, pk);
  PutU32(fields, idx);
  PutU8(fields, toEnd);
  broadcast(c.room, up ? 1017 : 1019, fields);
  return true;
}

bool World::onMicReady(Connection& c, const Request&) {
  auto found = m_stages.find(c.room);
  // The partner is tried first and only marks itself ready. The song and its deadline start with
  // the first singer's notice.
  if (c.room && found != m_stages.end() && found->second.singer.partner == c.idx && !found->second.partnerReady) {
    found->second.partnerReady = true;
    Bytes fields;
    PutU32(fields, uint32_t(c.idx));
    broadcast(c.room, 1022, fields);
    m_log.line(format("room %u: %d sings with %d", c.room, c.idx, found->second.singer.idx));
    return true;
  }
  if (!c.room || found == m_stages.end() || found->second.singer.idx != c.idx || found->second.singing) {
    m_log.line(format("room %u: ready from %d, who is not called to the microphone", c.room, c.idx));
    return true;
  }
  Stage& stage = found->second;
  stage.singing = true;
  // Replaces the limit for getting ready with the time allowed for the song; singingMs also
  // records whether that time came from a known song length.
  stage.deadline = now() + singingMs(stage.singer, stage.songTimed);
  Bytes fields;
  PutU32(fields, uint32_t(c.idx));
  broadcast(c.room, 1022, fields);
  m_log.line(format("room %u: %d sings song %u", c.room, c.idx, unsigned(stage.singer.song)));
  return true;
}

bool World::onRoomScore(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  std::string score;
  if (!f.text(score)) return false;
  if (score.empty() || score.size() > kMaxScore) {
    m_log.line(format("room %u: a score of %zu bytes from %d; refused", c.room, score.size(), c.idx));
    return false;
  }
  auto found = m_stages.find(c.room);
  // A partner counts once for each turn: after the first score partnerScored is set, and a further
  // one is refused as coming from someone who does not sing.
  const bool partner =
      c.room && found != m_stages.end() && found->second.singer.partner == c.idx && !found->second.partnerScored;
  if (!partner && (!c.room || found == m_stages.end() || found->second.singer.idx != c.idx)) {
    m_log.line(format("room %u: a score from %d, who does not sing", c.room, c.idx));
    return true;
  }
  if (partner) {
    // The partner's score is shown; the turn is the first singer's.
    found->second.partnerScored = true;
    Bytes fields;
    PutU8(fields, 1);
    PutU32(fields, uint32_t(c.idx));
    PutU16(fields, uint16_t(score.size()));
    fields.insert(fields.end(), score.begin(), score.end());
    broadcastScore(c.room, fields);
    return true;
  }
  // The first singer's score closes the turn for both, so a partner's score that comes later finds
  // another turn or none.
  endTurn(c.room, Bytes(score.begin(), score.end()), "sent the score");
  return true;
}

bool World::onGiveOffMic(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  if (!f.u32(idx)) return false;
  auto found = m_stages.find(c.room);
  // An idx of 0 would match a stage with no singer, so it is turned away here.
  if (!c.room || found == m_stages.end() || found->second.singer.idx != int32_t(idx) || idx == 0) return true;
  if (!mayHandle(c, int32_t(idx))) {
    m_log.line(format("room %u: %d may not take %u off the microphone", c.room, c.idx, idx));
    return true;
  }
  Bytes fields;
  PutU32(fields, idx);
  // Clients hear of the removal first; endTurn then sends the blank score and calls the next
  // singer.
  broadcast(c.room, 1046, fields);
  endTurn(c.room, {}, "was taken off the microphone");
  return true;
}

// Each member's client waits after a score for the song's reward before it ends the turn;
// the world gives no experience or silver for singing.
void World::broadcastScore(uint32_t room, const Bytes& fields) {
  // The eight zero bytes after the score are the empty reward the clients wait for. Without them
  // they would not end the turn.
  broadcast(room, 1026, fields);
  broadcast(room, 1042, Bytes(8, 0));
}

// Every end of a turn comes through here: a score, a give-off, a departure or a time limit. It
// shows the score, frees the microphone and calls the next singer. An empty score is replaced by
// 28 zero bytes.
void World::endTurn(uint32_t room, const Bytes& score, const char* why) {
  Stage& stage = m_stages[room];
  if (stage.singer.idx == 0) return;
  const int32_t singer = stage.singer.idx;
  Bytes fields;
  PutU8(fields, stage.singer.partner != 0 ? 1 : 0);
  PutU32(fields, uint32_t(singer));
  const Bytes block = score.empty() ? Bytes(kScoreRecord, 0) : score;
  PutU16(fields, uint16_t(block.size()));
  fields.insert(fields.end(), block.begin(), block.end());
  broadcastScore(room, fields);
  // Has to be reset before callNextSinger, which calls nobody while singer.idx is set. That call
  // may erase the stage, so the reference is not used after it.
  stage.singer = MicEntry();
  stage.singing = false;
  stage.partnerReady = stage.partnerScored = false;
  m_log.line(format("room %u: the turn of %d ended: %s", room, singer, why));
  callNextSinger(room);
}

// Moves the front of the queue to the microphone if it is free; while someone holds it, this
// changes nothing. It can therefore be called after any change to the stage.
void World::callNextSinger(uint32_t room) {
  Stage& stage = m_stages[room];
  if (stage.singer.idx != 0 || stage.queue.empty()) {
    // An empty stage goes, unless its host microphone is held or offered.
    if (stage.singer.idx == 0 && stage.queue.empty() && stage.host == 0 && stage.hostInvites.empty())
      m_stages.erase(room);
    return;
  }
  stage.singer = stage.queue.front();
  stage.queue.erase(stage.queue.begin());
  stage.singing = false;
  stage.partnerReady = stage.partnerScored = false;
  stage.songTimed = false;
  // The singer has this long to send the ready notice; checkStages ends the turn if it does not
  // come.
  stage.deadline = now() + m_config.prepareLimitMs;
  Bytes fields;
  putEntry(fields, stage.singer);
  putPartner(fields, stage.singer);
  PutU8(fields, stage.singer.level);
  broadcast(room, 1020, fields);
  m_log.line(format("room %u: %d called to the microphone", room, stage.singer.idx));
}

// Takes a leaving player off the stage, first from the queue and then from the microphone, so that
// endTurn cannot call an entry of someone who has left.
void World::leaveStage(uint32_t room, int32_t idx) {
  auto found = m_stages.find(room);
  if (found == m_stages.end()) return;
  std::vector<MicEntry>& queue = found->second.queue;
  for (auto entry = queue.begin(); entry != queue.end();) {
    if (entry->idx != idx && (entry->partner == 0 || entry->partner != idx)) {
      ++entry;
      continue;
    }
    // A duet goes with either of its singers; the notice names the entry by its first.
    Bytes fields;
    // If 7 leaves a duet of 9 and 7, the notice carries 9 and then 7. For a solo both fields are
    // the leaver.
    PutU32(fields, uint32_t(entry->partner != 0 ? entry->idx : idx));
    PutU32(fields, uint32_t(idx));
    const bool duet = entry->partner != 0;
    entry = queue.erase(entry);
    broadcast(room, duet ? 1015 : 1011, fields);
  }
  const MicEntry& singer = found->second.singer;
  if (singer.idx == idx || (singer.partner != 0 && singer.partner == idx))
    endTurn(room, {}, "left the room");
  else
    callNextSinger(room);
}

// Gives the time from ready to the forced end of a turn. A song of 200000 ms with a grace of 10000
// ms gives 210000; without a known length the general turn limit applies.
uint64_t World::singingMs(const MicEntry& singer, bool& timed) {
  // A duet is queued with the asker's song.
  const uint16_t song = singer.song != 0 ? singer.song : singer.partnerSong;
  const auto length = m_songLengths.find(song);
  timed = length != m_songLengths.end();
  if (timed) return length->second + m_config.scoreGraceMs;
  // The second member of insert's result is true only the first time a song is added, so a missing
  // song is logged once and not at each turn.
  if (song != kFreeSinging && m_songsNotFound.insert(song).second)
    m_log.line(format("song %u is not in the content: its turns end at the turn limit", unsigned(song)));
  return m_config.turnLimitMs;
}

void World::checkStages() {
  const uint64_t t = now();
  // Late rooms are collected first, because endTurn can erase a stage and that would break a loop
  // running over the map.
  std::vector<uint32_t> late;
  for (const auto& entry : m_stages)
    if (entry.second.singer.idx != 0 && t >= entry.second.deadline) late.push_back(entry.first);
  for (uint32_t room : late) {
    const Stage& stage = m_stages[room];
    if (!stage.singing) {
      endTurn(room, {}, "not ready in time");
      continue;
    }
    // Time is up: the world takes the singer off the microphone.
    Bytes fields;
    PutU32(fields, uint32_t(stage.singer.idx));
    broadcast(room, 1046, fields);
    // The reason is chosen from songTimed before the call is made, while the stage still exists.
    endTurn(room, {}, stage.songTimed ? "the song is over and no score came" : "no score within the turn's limit");
  }
}

// Tells whether any deadline is running. A stage kept only for its host microphone has no singer
// and does not count.
bool World::stagesWaiting() const {
  for (const auto& entry : m_stages)
    if (entry.second.singer.idx != 0) return true;
  return false;
}

}  // namespace velaworld
