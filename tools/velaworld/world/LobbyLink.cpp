// The lobby servers: the login, the lists after it, room creation and lobby chat.
#include <algorithm>

#include "velaworld/world/Records.h"
#include "velaworld/world/Secrets.h"
#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

// The most user records one request may ask for.
constexpr uint32_t kMaxUserInfo = 1000;
// The most rooms one information request may name.
constexpr uint32_t kMaxRoomInfo = 1000;

}  // namespace

// Trades a login token for a session. The token must lead to an account; the reply then carries a
// new session key, the user's record, the lobby's rooms and the group version. Only after that
// reply does the link take its identity and key, and friends are told last.
bool World::onLoginLobby(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  std::string token, version;
  if (!f.text(token) || !f.text(version)) return false;
  const int32_t owner = m_store->tokenOwner(token);
  // An owner of 0 means the token is unknown. A token whose account no longer exists ends in the
  // same refusal.
  const std::optional<Account> account = owner ? m_store->accountByIdx(owner) : std::nullopt;
  if (!account) {
    m_log.line(format("lobby login from %s refused: unknown token", c.address.c_str()));
    Bytes fields;
    PutU32(fields, uint32_t(-2));
    sendFixed(c, r.command, r.sequence, fields, ac::LobbyFixedKey());
    return true;
  }
  // A new login replaces the account's older lobby session. The 51 notice has to go out before the
  // close, while that link can still carry it.
  if (Connection* old = lobbySessionOf(owner)) {
    send(*old, 51, 0, {});
    closeConnection(*old, "logged in elsewhere");
  }
  // Made anew for each login, so a key from an earlier session does not open this one.
  const std::string sessionKey = randomText(16);
  Bytes fields;
  PutU32(fields, 0);
  PutText(fields, sessionKey);
  putUserRecord(fields, *account, 0, kRoleUser, "");
  // Rooms of both kinds are listed here, while the list requests below filter by kind.
  const std::vector<Room> rooms = m_store->rooms(c.lobby);
  PutU32(fields, uint32_t(rooms.size()));
  for (const Room& room : rooms) {
    PutU32(fields, room.id);
    PutText(fields, m_config.host);
    PutU16(fields, m_roomPort);
    PutU32(fields, room.kind);
    PutText(fields, m_config.host);
  }
  PutU16(fields, 0);
  // The count of multi-user rooms plus one, so a lobby with 4 of them sends 5.
  PutU32(fields, groupVersion(c.lobby));
  // Sent under the fixed lobby key because the client learns the session key from this very reply
  // and could not open it otherwise.
  sendFixed(c, r.command, r.sequence, fields, ac::LobbyFixedKey());
  c.idx = owner;
  // Derived from the same text the reply carried, so both ends can arrive at the same key.
  c.key = ac::KeyFromText(sessionKey.c_str());
  // onSpeaker passes over lobby links without this flag, so a link still logging in gets no
  // loudspeaker notice.
  c.keyed = true;
  m_store->setSession(owner, c.serial, c.lobby, 0);
  tellFriends(owner, c.lobby, 2);
  m_log.line(format("lobby %u: %s (%d) logged in from %s", c.lobby, account->name.c_str(), owner, c.address.c_str()));
  // Accounts named in the configuration are also given the host and port of the log link, as a
  // notice with sequence 0.
  if (m_config.askLogAccounts.count(account->name)) {
    Bytes ask;
    PutText(ask, m_config.host);
    PutU16(ask, m_logPort);
    send(c, 1011, 0, ask);
    m_log.line(format("lobby %u: %d asked for its client's log", c.lobby, owner));
  }
  return true;
}

// Accepts a request without reading it, answering it or logging it.
bool World::onQuiet(Connection&, const Request&) { return true; }

// Logs just the size of the report; its content is neither read nor stored, and the client gets no
// answer.
bool World::onMachineReport(Connection& c, const Request& r) {
  m_log.line(format("lobby %u: machine report of %d (%zu bytes)", c.lobby, c.idx, r.fields.size()));
  return true;
}

// A fixed answer of two zero bytes, whatever the request holds.
bool World::onSystemBroad(Connection& c, const Request& r) {
  Bytes fields;
  PutU8(fields, 0);
  PutU8(fields, 0);
  send(c, r.command, r.sequence, fields);
  return true;
}

// The layout stays the same when the account is missing: the first word turns to -1 and the nick
// is empty, so the reader needs no second form.
bool World::onPartInfo(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  if (!f.u32(idx)) return false;
  const std::optional<Account> account = m_store->accountByIdx(int32_t(idx));
  Bytes fields;
  PutU32(fields, account ? 0 : uint32_t(-1));
  PutU32(fields, uint32_t(c.idx));
  PutU32(fields, idx);
  PutU8(fields, 1);
  PutU16(fields, 20);
  PutText(fields, "");
  PutText(fields, "");
  PutText(fields, account ? account->nick.substr(0, 64) : std::string());
  PutU8(fields, 1);
  // The coins are added only when the asker asks about himself. A reply about someone else ends
  // before them and is 12 bytes shorter.
  if (int32_t(idx) == c.idx) {
    PutU32(fields, account ? uint32_t(account->gold) : 0);
    PutU32(fields, account ? uint32_t(account->silver) : 0);
    PutU32(fields, 0);
  }
  send(c, r.command, r.sequence, fields);
  return true;
}

// Echoes the asked idx with two zero words; the store is not consulted, so an unknown idx gets the
// same reply.
bool World::onOnlineTime(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  if (!f.u32(idx)) return false;
  Bytes fields;
  PutU32(fields, idx);
  PutU32(fields, 0);
  PutU32(fields, 0);
  send(c, r.command, r.sequence, fields);
  return true;
}

// The list form and the counts the client keeps its practice rooms by (each room it
// names there it holds as a practice room); the multi-user rooms come with their names,
// switches and counts in the simple list.
bool World::onRoomListEx(Connection& c, const Request& r) {
  std::vector<Room> rooms = m_store->rooms(c.lobby);
  rooms.erase(std::remove_if(rooms.begin(), rooms.end(), [](const Room& room) { return room.kind != kPracticeRoom; }),
              rooms.end());
  Bytes fields;
  // The count has to follow the filter above, since it must match the entries written after it.
  PutU32(fields, uint32_t(rooms.size()));
  for (const Room& room : rooms) putListedRoom(fields, room, m_config.host, m_roomPort);
  send(c, r.command, r.sequence, fields);
  return true;
}

bool World::onRoomSimple(Connection& c, const Request& r) {
  std::vector<Room> rooms = m_store->rooms(c.lobby);
  rooms.erase(std::remove_if(rooms.begin(), rooms.end(), [](const Room& room) { return room.kind != kMultiUserRoom; }),
              rooms.end());
  Bytes fields;
  // A 16-bit count here, against 32 bits in onRoomListEx; the two lists are not interchangeable.
  PutU16(fields, uint16_t(rooms.size()));
  for (const Room& room : rooms) {
    PutU32(fields, room.id);
    PutText(fields, room.name.substr(0, 50));
    PutU8(fields, room.hasPassword ? 1 : 0);
    // Those in it, then the men and the women among them: every account's record says
    // male (sex "1").
    const uint16_t users = uint16_t(std::min<size_t>(roomMembers(room.id).size(), 0xFFFF));
    // The total, then the men. Both are the same number, capped at 65535 to fit their 16 bits.
    PutU16(fields, users);
    PutU16(fields, users);
    PutU16(fields, 0);
    PutU32(fields, room.settings.maxUsers);
    PutU32(fields, 0);  // the network the room's address is taken for: the first
    PutU32(fields, room.settings.denyUsers);
    PutU32(fields, room.settings.closed);
  }
  send(c, r.command, r.sequence, fields);
  return true;
}

bool World::onRoomSimpleEx(Connection& c, const Request& r) {
  std::vector<Room> rooms = m_store->rooms(c.lobby);
  rooms.erase(std::remove_if(rooms.begin(), rooms.end(), [](const Room& room) { return room.kind != kPracticeRoom; }),
              rooms.end());
  Bytes fields;
  PutU16(fields, uint16_t(rooms.size()));
  for (const Room& room : rooms) {
    PutU32(fields, room.id);
    // Capped before the cast: 300 members give 255, where a bare cast to 8 bits would give 44.
    const uint8_t users = uint8_t(std::min<size_t>(roomMembers(room.id).size(), 255));
    PutU8(fields, users);
    PutU8(fields, users);  // all men, as above
    PutU8(fields, 0);
  }
  send(c, r.command, r.sequence, fields);
  return true;
}

// One reply a room asked for; a room the world does not hold is logged and not answered.
bool World::onRoomInfo(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t count = 0;
  if (!f.u32(count)) return false;
  // Refused before the loop, so a request over the limit gets no replies at all. Exactly 1000
  // rooms still pass.
  if (count > kMaxRoomInfo) {
    m_log.line(
        format("room information for %u rooms from %s: over %u, refused", count, c.address.c_str(), kMaxRoomInfo));
    return false;
  }
  // Replies leave as the ids are read. A count of 3 followed by two ids still sends those two
  // replies before the missing third makes the method return false.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id = 0;
    if (!f.u32(id)) return false;
    const std::optional<Room> room = m_store->room(id);
    if (!room) {
      m_log.line(format("lobby %u: information of room %u asked by %d: no such room", c.lobby, id, c.idx));
      continue;
    }
    const RoomSettings& s = room->settings;
    Bytes fields;
    PutU32(fields, room->id);
    PutU32(fields, room->lobby);
    // Texts are cut by bytes to the limits given here; the name gets 49 bytes, one fewer than in
    // onRoomSimple.
    PutText(fields, room->name.substr(0, 49));
    PutU8(fields, room->hasPassword ? 1 : 0);
    PutU32(fields, room->kind);
    PutU32(fields, 0);  // the network of the room's address: the first
    PutU32(fields, uint32_t(room->owner));
    PutText(fields, "");  // created
    PutText(fields, "");  // sort flag
    PutU32(fields, s.maxUsers);
    PutText(fields, "");   // deadline
    PutText(fields, "0");  // no audit of the password
    PutText(fields, s.salutatory.substr(0, 511));
    PutText(fields, m_config.host);
    PutU16(fields, m_roomPort);
    PutText(fields, s.affiche.substr(0, 1023));
    PutText(fields, "");  // updated
    PutText(fields, s.logo.substr(0, 127));
    PutU32(fields, s.allChat);
    PutU32(fields, s.inOut);
    PutU32(fields, s.denyUsers);
    PutU32(fields, s.closed);
    PutU32(fields, s.maxUsers);
    PutText(fields, m_config.host);
    // Each reply repeats the request's sequence, so the room id at its start is what tells them
    // apart.
    send(c, r.command, r.sequence, fields);
  }
  return true;
}

// Sends one reply for each idx asked, in the order asked. Unlike onRoomInfo it also answers for an
// account that does not exist.
bool World::onUserInfo(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t count = 0;
  if (!f.u32(count)) return false;
  // Each idx costs a store lookup and perhaps a walk over the connections, so the count is limited
  // before any of that starts.
  if (count > kMaxUserInfo) {
    m_log.line(
        format("user information for %u users from %s: over %u, refused", count, c.address.c_str(), kMaxUserInfo));
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t idx = 0;
    if (!f.u32(idx)) return false;
    const std::optional<Account> account = m_store->accountByIdx(int32_t(idx));
    Bytes fields;
    if (account) {
      PutU32(fields, 0);
      // The record's member room is one where the account holds a role: the asker's room
      // first (its member pages and user list read the roles there), else the room he is
      // in; none when he holds no role in either.
      uint32_t room = 0;
      uint8_t role = kRoleUser;
      std::string roomName;
      // Tries the asker's room, then the account's own. If the asker is in room 7, where the
      // account holds no role, and the account holds one in room 9 and is there, the record names
      // room 9.
      for (const int32_t who : {c.idx, account->idx}) {
        // The inner break leaves just the walk over connections; this one stops the second
        // candidate from replacing a room already found.
        if (room) break;
        for (auto& entry : m_connections) {
          const Connection& other = *entry.second;
          if (other.link != Link::kRoom || other.idx != who || !other.room) continue;
          const std::optional<Room> held = m_store->room(other.room);
          // A room the store no longer has counts as no role, so the search goes on and `held` is
          // not read below.
          const uint8_t there = held ? roomRole(*held, account->idx) : kRoleUser;
          if (there == kRoleUser) continue;
          room = other.room;
          role = there;
          roomName = held->name;
          break;
        }
      }
      // With nothing found this writes room 0, the plain user role and an empty room name, as the
      // login reply does.
      putUserRecord(fields, *account, room, role, roomName);
    } else {
      PutU32(fields, uint32_t(-2));
      // The idx lets the client tell which of its requested accounts failed.
      PutU32(fields, idx);
    }
    send(c, r.command, r.sequence, fields);
  }
  return true;
}

// Answers with an empty reply under command 88, keeping the request's sequence.
bool World::onUserSeel(Connection& c, const Request& r) {
  send(c, 88, r.sequence, {});
  return true;
}

// A constant reply: -1, three zero words and a zero byte. The request's fields are not read.
bool World::onGiftInfo(Connection& c, const Request& r) {
  Bytes fields;
  PutU32(fields, uint32_t(-1));
  for (int i = 0; i < 3; ++i) PutU32(fields, 0);
  PutU8(fields, 0);
  send(c, r.command, r.sequence, fields);
  return true;
}

// Checks the request and turns its options into settings, then hands over to createRoom: directly
// for a room without a password, or from the hashing callback for one with a password. The fields
// come in a fixed order: name, four option bytes, password.
bool World::onCreateRoom(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  std::string name, password;
  uint8_t options[4] = {};
  if (!f.text(name)) return false;
  for (uint8_t& option : options)
    if (!f.u8(option)) return false;
  if (!f.text(password)) return false;
  Bytes fields;
  // Sizes are in bytes, so a name in a multi-byte encoding reaches 20 with fewer characters. A
  // refusal here is answered with -1, while a request cut short returns false with no reply.
  if (name.empty() || name.size() > 20 || password.size() > 6) {
    m_log.line(format("room creation from %s refused: name of %zu bytes, password of %zu", c.address.c_str(),
                      name.size(), password.size()));
    PutU32(fields, uint32_t(-1));
    send(c, r.command, r.sequence, fields);
    return true;
  }
  // The option bytes: score and vote flags, the most players (0: the world's default),
  // the password flag, which the password itself decides.
  RoomSettings settings;
  // Any nonzero byte is stored as 1.
  settings.scoreFlag = options[0] ? 1 : 0;
  settings.voteFlag = options[1] ? 1 : 0;
  // A byte of 0 gives kRoomMax, a byte of 12 gives 12; the byte itself cannot ask for more than
  // 255.
  settings.maxUsers = options[2] == 0 ? kRoomMax : options[2];
  if (password.empty()) {
    createRoom(c, r.sequence, name, settings, std::string());
    return true;
  }
  // A password is hashed off the loop, as it is checked.
  const uint32_t sequence = r.sequence;
  // The callback captures copies, because the request is held by reference and may be gone when
  // the hash arrives. It works on the link passed to it rather than on `c`.
  hashSecret(c, password, [this, sequence, name, settings](Connection& link, const std::string& hash) {
    // An empty hash has to stop here: createRoom takes an empty hash for a room without a
    // password, so going on would open the room to everyone.
    if (hash.empty()) {
      m_log.line(format("lobby %u: room creation by %d failed: the password was not hashed", link.lobby, link.idx));
      Bytes refused;
      PutU32(refused, uint32_t(-1));
      // The command is written out, as the request is not captured; createRoom answers with the
      // same 65.
      send(link, 65, sequence, refused);
      return;
    }
    createRoom(link, sequence, name, settings, hash);
  });
  return true;
}

// Stores the room, reads it back, answers its creator and announces it to the rest of the lobby.
// Both paths of onCreateRoom end here, so the reply and the notice are the same with or without a
// password.
void World::createRoom(Connection& c, uint32_t sequence, const std::string& name, const RoomSettings& settings,
                       const std::string& passwordHash) {
  const uint32_t id = m_store->createHashedRoom(c.lobby, c.idx, name, passwordHash, settings);
  const std::optional<Room> room = m_store->room(id);
  Bytes fields;
  // Reading the room back covers a failed creation too: an id with no room behind it is answered
  // with -1, and nobody else is told.
  if (!room) {
    PutU32(fields, uint32_t(-1));
    send(c, 65, sequence, fields);
    return;
  }
  PutU32(fields, 0);
  putCreatedRoom(fields, *room, m_config.host, m_roomPort);
  send(c, 65, sequence, fields);
  std::vector<Connection*> others = lobbyMembers(c.lobby);
  // The creator already has these bytes as his reply under 65, so he is left out of the 82 notice.
  others.erase(std::remove(others.begin(), others.end(), &c), others.end());
  sendAll(others.data(), others.size(), 82, 0, fields);
  m_log.line(format("lobby %u: room %u created by %d", c.lobby, id, c.idx));
}

// One room as the creation notice carries it, for a room the client holds without its
// information.
bool World::onRoomOfList(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t id = 0;
  if (!f.u32(id)) return false;
  const std::optional<Room> room = m_store->room(id);
  Bytes fields;
  if (!room) {
    // The -1 stands alone; the room's fields follow only after a 0, as in createRoom's reply.
    PutU32(fields, uint32_t(-1));
  } else {
    PutU32(fields, 0);
    putCreatedRoom(fields, *room, m_config.host, m_roomPort);
  }
  send(c, r.command, r.sequence, fields);
  return true;
}

bool World::onChatToUser(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  std::string message;
  if (!f.u32(idx) || !f.text(message)) return false;
  Connection* target = lobbySessionOf(int32_t(idx));
  // The message is dropped rather than kept for later, and the sender is not told.
  if (!target) return true;
  // The receiver's list is the one asked, not the sender's. The sender gets no sign of the drop;
  // it appears only in the log.
  if (m_store->inBlack(int32_t(idx), c.idx)) {
    m_log.line(format("lobby %u: chat of %d to %u dropped: on its black list", c.lobby, c.idx, idx));
    return true;
  }
  Bytes fields;
  // The sender's idx comes from the link's login, not from the request.
  PutU32(fields, uint32_t(c.idx));
  PutText(fields, message);
  send(*target, 7, 0, fields);
  return true;
}

bool World::onChatToLobby(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  std::string message;
  if (!f.text(message)) return false;
  Bytes fields;
  PutU32(fields, uint32_t(c.idx));
  PutText(fields, message);
  std::vector<Connection*> others = lobbyMembers(c.lobby);
  // The sender is taken out, so his client gets no copy of his own line back.
  others.erase(std::remove(others.begin(), others.end(), &c), others.end());
  sendAll(others.data(), others.size(), r.command, 0, fields);
  return true;
}

}  // namespace velaworld

namespace velaworld {

// The loudspeaker costs nothing: the answer carries the coins as they are.
bool World::onSpeaker(Connection& c, const Request& r) {
  // Command 39 speaks to every lobby, command 40 to the one it names. The speaker is answered
  // first and the notice goes out after that.
  FieldReader f(r.fields);
  uint32_t lobby = 0;
  std::string message;
  // The lobby is read only for 40. For 39 the message is the first field, and reading a word
  // before it would shift the text.
  if ((r.command == 40 && !f.u32(lobby)) || !f.text(message)) return false;
  const std::optional<Account> account = m_store->accountByIdx(c.idx);
  // Command 39 names no lobby and so needs no match; for 40 the lobby must be among the store's
  // lobbies.
  bool known = r.command == 39;
  for (const Lobby& l : m_store->lobbies()) known = known || l.id == lobby;
  Bytes fields;
  if (!account || !known) {
    m_log.line(format("lobby %u: loudspeaker of %d to lobby %u refused: no such lobby", c.lobby, c.idx, lobby));
    PutU32(fields, uint32_t(-1));
    send(c, r.command, r.sequence, fields);
    return true;
  }
  PutU32(fields, 0);
  PutU32(fields, uint32_t(account->gold));
  PutU32(fields, uint32_t(account->silver));
  send(c, r.command, r.sequence, fields);
  Bytes notice;
  PutU32(notice, 0);
  PutU32(notice, uint32_t(c.idx));
  PutText(notice, message);
  // The speaker's own link is not excluded, so he gets the notice as well as the reply. The notice
  // is 55 when meant for every lobby and 56 for a single one.
  for (auto& entry : m_connections) {
    Connection& other = *entry.second;
    if (other.link == Link::kLobby && other.keyed && !other.closing && (r.command == 39 || other.lobby == lobby))
      send(other, r.command == 39 ? 55 : 56, 0, notice);
  }
  return true;
}

}  // namespace velaworld
