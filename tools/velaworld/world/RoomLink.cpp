// The room server: the token confirmation, entering and leaving, the room's state and chat.
#include "velaworld/world/Records.h"
#include "velaworld/world/Secrets.h"
#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

// Entry results: 1 entered; the client's code is 3001 plus the result.
constexpr uint8_t kEntered = 1;
// The client adds 3001 to the result, so a full room reaches the player as code 3005 and a wrong
// password as 3007.
constexpr uint8_t kRoomFull = 4;
constexpr uint8_t kWrongPassword = 6;
constexpr uint8_t kRoomClosed = 7;
constexpr uint8_t kInBlackList = 8;
constexpr uint8_t kNoSuchRoom = 10;
// Room chat answers: 1 said, 0 the speaker's chat is banned, -1 the room's chat is closed.
constexpr uint32_t kChatSaid = 1;
constexpr uint32_t kChatBanned = 0;
constexpr uint32_t kChatClosed = uint32_t(-1);
// The most managers a room state lists.
constexpr size_t kMaxListedManagers = 500;

}  // namespace

// Ties a new room link to an account. The token names the account, the reply hands over a random
// key for this link, and from then on the link counts as keyed.
bool World::onConfirmToken(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  std::string token, version;
  if (!f.text(token) || !f.text(version)) return false;
  const int32_t owner = m_store->tokenOwner(token);
  // An owner of 0 means the token belongs to nobody. A known token is still not enough: its
  // account must have a live lobby session, or the link is closed without an answer.
  if (owner == 0 || !lobbySessionOf(owner)) {
    closeConnection(c, "room token confirmation without a lobby session of its account");
    return true;
  }
  const std::string sessionKey = randomText(16);
  Bytes fields;
  PutText(fields, sessionKey);
  // The reply carries the new key itself, so it has to go out under the fixed key, which the
  // client already holds. The link takes over the new key only after that.
  sendFixed(c, r.command, r.sequence, fields, ac::RoomFixedKey());
  c.idx = owner;
  c.key = ac::KeyFromText(sessionKey.c_str());
  c.keyed = true;
  return true;
}

// Entry has two routes: a player who needs a password goes through checkSecret and reaches enter
// from its callback, while the others go to enter at once.
bool World::onEnterRoom(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t id = 0;
  std::string password;
  if (!f.u32(id) || !f.text(password)) return false;
  // The password travels up to its terminator.
  password = password.substr(0, password.find('\0'));
  const std::optional<Room> room = m_store->room(id);
  // The hash is checked only when nothing but the password stands in the way. A player who is
  // black-listed or meets a closed or full room is refused by enter without that work.
  if (room && room->hasPassword && room->owner != c.idx && entryRefusal(c, *room) == kEntered) {
    // Checked off the loop like an account's password; the entry is decided again with
    // the answer.
    const uint32_t sequence = r.sequence;
    // The callback runs after this request has been handled, so the room id and sequence are
    // captured by value, and the connection comes back as its parameter.
    checkSecret(c, StoredPassword{std::string(), m_store->roomPasswordHash(id)}, password,
                [this, id, sequence](Connection& link, bool matches) { enter(link, id, sequence, matches); });
    return true;
  }
  // Passing false is right for an open room and for the owner, because enter asks for a match only
  // from other players in a room with a password. A missing room or a refusal found above is
  // answered there before the password matters.
  enter(c, id, r.sequence, false);
  return true;
}

// The order of the tests decides which code a player gets when several apply: black list, then
// closed, then full. The owner passes them all. The password is not looked at here; enter does
// that.
uint8_t World::entryRefusal(const Connection& c, const Room& room) {
  if (room.owner == c.idx) return kEntered;
  size_t others = 0;
  // The player's own links are left out of the count, so someone already inside can enter again.
  // With maxUsers 10 and ten members including the player, others is 9 and the entry stands.
  for (const Connection* member : roomMembers(room.id))
    if (member->idx != c.idx) ++others;
  if (m_store->inRoomBlack(room.id, c.idx)) {
    m_log.line(format("room %u: %d refused: on the room's black list", room.id, c.idx));
    return kInBlackList;
  }
  if (room.settings.closed) {
    m_log.line(format("room %u: %d refused: the room is closed", room.id, c.idx));
    return kRoomClosed;
  }
  // With maxUsers 5, a player finding four others gets in and one finding five is refused.
  if (others >= room.settings.maxUsers) {
    m_log.line(format("room %u: %d refused: the room is full", room.id, c.idx));
    return kRoomFull;
  }
  return kEntered;
}

// Takes the final decision and carries it out. The room is read from the store afresh, since it
// may have changed or gone while the password was being checked.
void World::enter(Connection& c, uint32_t id, uint32_t sequence, bool passwordMatched) {
  const std::optional<Room> room = m_store->room(id);
  uint8_t result = room ? entryRefusal(c, *room) : kNoSuchRoom;
  // A result of kEntered implies that the room exists, which is what makes the dereference here
  // and further down valid.
  if (result == kEntered && room->hasPassword && room->owner != c.idx && !passwordMatched) {
    m_log.line(format("room %u: wrong password from %d at %s", id, c.idx, c.address.c_str()));
    result = kWrongPassword;
  }
  Bytes fields;
  PutU8(fields, result);
  if (result != kEntered) {
    send(c, 1002, sequence, fields);
    // The client drops its room key after a refused entry.
    c.keyed = false;
    return;
  }
  // A link is in one room at a time. The old room must be left while c.room still names it, so
  // that its members are told and its stage is cleared. Entering the same room again skips this.
  if (c.room && c.room != id) leaveRoom(c);
  const uint8_t role = roomRole(*room, c.idx);
  PutU8(fields, role);
  // The player gets result and role as the answer to the request; the other members get a 1005
  // notice with the player's idx and role.
  send(c, 1002, sequence, fields);
  Bytes entered;
  PutU32(entered, uint32_t(c.idx));
  PutU8(entered, role);
  for (Connection* other : roomMembers(id))
    if (other != &c) send(*other, 1005, 0, entered);
  c.room = id;
  // The session record is keyed to the lobby link's serial and lobby, so without a lobby session
  // there is nothing to update.
  if (const Connection* lobby = lobbySessionOf(c.idx)) m_store->setSession(c.idx, lobby->serial, lobby->lobby, id);
  m_log.line(format("room %u: %d entered", id, c.idx));
}

// The panel and the room state: a practice room's link reads their short forms, a
// multi-user room's the long ones with the switches, the texts, the host microphone and the
// room's managers.
bool World::onRoomPanel(Connection& c, const Request& r) {
  // A c.room of 0 means the link is in no room. The answer is then the short form with an empty
  // name.
  const std::optional<Room> room = c.room ? m_store->room(c.room) : std::nullopt;
  Bytes fields;
  PutU32(fields, 0);
  PutU8(fields, room && room->hasPassword ? 1 : 0);
  if (room && room->kind == kMultiUserRoom) {
    const RoomSettings& s = room->settings;
    PutU8(fields, s.closed);
    PutU8(fields, s.denyUsers);
    PutU8(fields, s.inOut);
    PutU8(fields, s.getMic);
    PutText(fields, room->name.substr(0, 50));
    PutText(fields, s.affiche.substr(0, 512));
    PutU8(fields, s.allChat);
    PutText(fields, s.salutatory.substr(0, 256));
    PutText(fields, s.logo.substr(0, 256));
    PutText(fields, "");  // the password never leaves the world
    PutU8(fields, s.onMic);
  } else {
    for (int i = 0; i < 3; ++i) PutU8(fields, 0);
    PutText(fields, room ? room->name : std::string());
    PutText(fields, "");
  }
  send(c, r.command, r.sequence, fields);
  return true;
}

// Gives a newcomer the whole picture in one answer: the members, the stage as putStage writes it,
// the managers for a multi-user room, and where the relay is.
bool World::onRoomAllInfo(Connection& c, const Request& r) {
  const std::optional<Room> room = c.room ? m_store->room(c.room) : std::nullopt;
  const bool multiUser = room && room->kind == kMultiUserRoom;
  const std::vector<Connection*> members = roomMembers(c.room);
  Bytes fields;
  PutU16(fields, uint16_t(members.size()));
  for (const Connection* member : members) PutU32(fields, uint32_t(member->idx));
  putStage(fields, c.room, multiUser);
  if (multiUser) {
    // The owner and the members holding a manager's role.
    std::vector<std::pair<int32_t, int32_t>> managers = {{room->owner, kRoleOwner}};
    // The owner already heads the list from the room record, so only the three manager roles are
    // added and plain members are passed over. At most 501 entries result, which fits the 16-bit
    // count.
    for (const auto& member : m_store->members(c.room, kMaxListedManagers))
      if (member.second == kRoleDeputy || member.second == kRoleHost || member.second == kRoleHostAssistant)
        managers.push_back(member);
    PutU16(fields, uint16_t(managers.size()));
    for (const auto& manager : managers) {
      PutU32(fields, uint32_t(manager.first));
      PutU8(fields, uint8_t(manager.second));
    }
    PutText(fields, "");
  }
  // The relay, for both networks.
  PutText(fields, m_config.host);
  PutU16(fields, m_relayPort);
  PutText(fields, m_config.host);
  PutU16(fields, m_relayPort);
  send(c, r.command, r.sequence, fields);
  return true;
}

bool World::onLeaveRoom(Connection& c, const Request& r) {
  if (!c.room) return true;
  Bytes fields;
  PutU32(fields, uint32_t(c.idx));
  // The leaver must be answered here, because leaveRoom sends its 1006 notice to the remaining
  // members only.
  send(c, 1006, r.sequence, fields);
  leaveRoom(c);
  return true;
}

// The common way out of a room, used by a leave request, by entering another room and by a kick. A
// link in no room is left as it is, so a second call does no harm.
void World::leaveRoom(Connection& c) {
  if (!c.room) return;
  Bytes fields;
  PutU32(fields, uint32_t(c.idx));
  const uint32_t room = c.room;
  // Cleared before the notices and the checks below, which need the room as it is without this
  // link; the id lives on in the local copy.
  c.room = 0;
  for (Connection* other : roomMembers(room)) send(*other, 1006, 0, fields);
  // The others' clients free the host microphone of one who leaves themselves.
  auto stage = m_stages.find(room);
  if (stage != m_stages.end()) {
    // The host microphone and any invitation are released before leaveStage, because
    // callNextSinger drops an empty stage only when neither is left. The iterator must not be used
    // after that call, which may erase the stage.
    if (stage->second.host == c.idx) stage->second.host = 0;
    stage->second.hostInvites.erase(c.idx);
  }
  leaveStage(room, c.idx);
  // The account may have another link in the same room, and the relay entry is kept while it has.
  if (!roomMember(room, c.idx)) m_relay->drop(int32_t(room), c.idx);
  const Connection* lobby = lobbySessionOf(c.idx);
  if (lobby) m_store->setSession(c.idx, lobby->serial, lobby->lobby, 0);
  m_log.line(format("room %u: %d left", room, c.idx));
  if (roomMembers(room).empty()) removeIfPractice(room);
}

// Called when a room has become empty. Multi-user rooms stay; a practice room goes, and its lobby
// is told with command 67.
void World::removeIfPractice(uint32_t id) {
  const std::optional<Room> room = m_store->room(id);
  // The store's removal comes last in the condition, so it is tried for practice rooms only, and a
  // failure there ends the method before anyone is told. The room copy read above still gives the
  // lobby afterwards.
  if (!room || room->kind != kPracticeRoom || !m_store->removePracticeRoom(id)) return;
  m_stages.erase(id);
  Bytes fields;
  PutU32(fields, id);
  const std::vector<Connection*> lobby = lobbyMembers(room->lobby);
  sendAll(lobby.data(), lobby.size(), 67, 0, fields);
  m_log.line(format("lobby %u: practice room %u removed: its last member left", room->lobby, id));
}

bool World::onRoomChat(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  std::string message;
  if (!f.text(message)) return false;
  Bytes fields;
  const std::optional<Room> room = c.room ? m_store->room(c.room) : std::nullopt;
  const bool owner = room && room->owner == c.idx;
  // A speaker who is in no room gets the same answer as a banned one. The owner is exempt from
  // both the ban and the closed chat.
  if (!room || (!owner && m_store->chatBanned(c.room, c.idx))) {
    PutU32(fields, kChatBanned);
    send(c, r.command, r.sequence, fields);
    return true;
  }
  if (!owner && !room->settings.allChat) {
    PutU32(fields, kChatClosed);
    send(c, r.command, r.sequence, fields);
    return true;
  }
  PutU32(fields, kChatSaid);
  PutU32(fields, uint32_t(c.idx));
  PutText(fields, message);
  const std::vector<Connection*> members = roomMembers(c.room);
  // The speaker is among the members, so this one message is also the answer to the request.
  sendAll(members.data(), members.size(), r.command, r.sequence, fields);
  m_log.line(
      format("room %u: chat of %zu bytes from %d to %zu members", c.room, message.size(), c.idx, members.size()));
  return true;
}

// The gate for the owner's requests in these files. It reads the room from the store on each call,
// and the text in what serves only the log line of a refusal.
bool World::ownsRoom(const Connection& c, const char* what) {
  const std::optional<Room> room = c.room ? m_store->room(c.room) : std::nullopt;
  if (room && room->owner == c.idx) return true;
  m_log.line(format("room %u: %s by %d refused: not the room's owner", c.room, what, c.idx));
  return false;
}

World::Connection* World::roomMember(uint32_t room, int32_t idx) {
  for (Connection* member : roomMembers(room))
    if (member->idx == idx) return member;
  return nullptr;
}

// Delivers to every link the addressed account has in the sender's room. When there is none,
// nothing is sent and the sender gets no answer.
bool World::onRoomPrivateChat(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  std::string message;
  if (!f.u32(idx) || !f.text(message)) return false;
  Bytes fields;
  PutU32(fields, uint32_t(c.idx));
  PutText(fields, message);
  for (Connection* member : roomMembers(c.room))
    if (member->idx == int32_t(idx)) send(*member, r.command, r.sequence, fields);
  return true;
}

// The machine figures a member's client sends once a song: kept as the link's last, and
// answered with the line the room holds of it.
bool World::onMachineFigures(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  std::string figures;
  if (!f.text(figures)) return false;
  // Without a terminator find gives npos, and substr then keeps the whole text.
  c.figures = figures.substr(0, figures.find('\0'));
  Bytes fields;
  PutU32(fields, uint32_t(c.idx));
  PutText(fields, c.figures);
  send(c, 1119, 0, fields);
  return true;
}

}  // namespace velaworld
