// The authentication and channel-list servers.
#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

// False means the fields were too short, and nothing is sent then. An unknown name is no such
// failure: answerAuth gets an empty account and answers it.
bool World::onIdPassAuth(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  std::string name, password;
  if (!f.text(name) || !f.text(password)) return false;
  answerAuth(c, r.command, r.sequence, m_store->accountByName(name), password);
  return true;
}

bool World::onIdxPassAuth(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint32_t idx = 0;
  std::string password;
  if (!f.u32(idx) || !f.text(password)) return false;
  answerAuth(c, r.command, r.sequence, m_store->accountByIdx(int32_t(idx)), password);
  return true;
}

// The client sends the MD5 digest of the password (lower-case hex); the plain password
// is taken too.
void World::answerAuth(Connection& c, uint16_t command, uint32_t sequence, const std::optional<Account>& account,
                       const std::string& password) {
  // The first field of the answer is the result: -2 for an unknown account, -1 for a wrong
  // password, 0 for success with a new token behind it. This case is answered at once, without a
  // password check.
  if (!account) {
    m_log.line(format("auth from %s: unknown account", c.address.c_str()));
    Bytes fields;
    PutU32(fields, uint32_t(-2));
    sendAuth(c, command, sequence, fields);
    return;
  }
  // Copied because the callback runs later, from finishChecks, when `account` may be gone. The
  // callback also gets its connection as an argument and does not capture `c`, which may be closed
  // by then.
  const int32_t idx = account->idx;
  const std::string name = account->name;
  checkPassword(c, idx, password, [this, command, sequence, idx, name](Connection& link, bool matches) {
    Bytes fields;
    if (!matches) {
      m_log.line(format("auth from %s: wrong password for %s", link.address.c_str(), name.c_str()));
      PutU32(fields, uint32_t(-1));
    } else {
      // Ties the link to the account; onNewestToken later refuses a token of any other account on
      // it.
      link.idx = idx;
      PutU32(fields, 0);
      PutText(fields, m_store->issueToken(idx));
      m_log.line(format("auth from %s: %s (%d) logged in", link.address.c_str(), name.c_str(), idx));
    }
    sendAuth(link, command, sequence, fields);
  });
}

void World::checkPassword(Connection& c, int32_t idx, const std::string& password,
                          std::function<void(Connection&, bool)> then) {
  checkSecret(c, m_store->storedPassword(idx), password, std::move(then));
}

// The check is handed over and this returns before there is a result. The link is remembered by
// descriptor and serial, not by pointer, and marked as waiting until finishChecks delivers the
// answer.
void World::checkSecret(Connection& c, const StoredPassword& stored, const std::string& password,
                        std::function<void(Connection&, bool)> then) {
  const uint64_t id = m_nextCheck++;
  m_pendingChecks[id] = {c.fd, c.serial, std::move(then), nullptr};
  c.waiting = true;
  m_passwordChecks->submit({id, stored, password, false, false, std::string()});
}

// Takes the same way as checkSecret but fills the other callback. Just one of the two is set, and
// finishChecks chooses by that.
void World::hashSecret(Connection& c, const std::string& password,
                       std::function<void(Connection&, const std::string&)> then) {
  const uint64_t id = m_nextCheck++;
  m_pendingChecks[id] = {c.fd, c.serial, nullptr, std::move(then)};
  c.waiting = true;
  m_passwordChecks->submit({id, StoredPassword(), password, false, true, std::string()});
}

// Delivers the finished checks to their links. A result whose link is gone, was replaced or is
// closing is dropped without running its callback.
void World::finishChecks() {
  for (PasswordChecks::Check& check : m_passwordChecks->takeDone()) {
    const auto pending = m_pendingChecks.find(check.id);
    if (pending == m_pendingChecks.end()) continue;
    const PendingCheck answer = std::move(pending->second);
    // The entry is removed before the callback runs, so each result is delivered once and the
    // callback may start a further check.
    m_pendingChecks.erase(pending);
    const auto link = m_connections.find(answer.fd);
    // The link closed meanwhile (its descriptor may serve another link by now).
    if (link == m_connections.end() || link->second->serial != answer.serial) continue;
    Connection& c = *link->second;
    // Cleared before the callback, because a callback that starts another check sets it again.
    c.waiting = false;
    if (c.closing) continue;
    // A callback that throws is logged here, so the remaining results of this round still reach
    // their links.
    try {
      if (answer.hashed)
        answer.hashed(c, check.hashed);
      else
        answer.then(c, check.matches);
    } catch (const std::exception& e) {
      m_log.line(format("%s password check failed: %s", linkName(c.link), e.what()));
    }
    // Goes on with what the link received while it waited, also after a failed callback.
    takeReceived(c);
  }
}

bool World::onNewestToken(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  std::string token;
  if (!f.text(token)) return false;
  const int32_t owner = m_store->tokenOwner(token);
  Bytes fields;
  // Owner 0 means an unknown token. A link without an account yet (idx 0) may bring any known
  // token and takes on its account; a link logged in as 1001 is refused with -1 for a token of
  // 1002.
  if (owner == 0 || (c.idx != 0 && owner != c.idx)) {
    m_log.line(format("token refresh from %s refused: the token is not this link's account", c.address.c_str()));
    PutU32(fields, uint32_t(-1));
  } else {
    c.idx = owner;
    PutU32(fields, 0);
    PutText(fields, m_store->issueToken(owner));
  }
  sendAuth(c, r.command, r.sequence, fields);
  return true;
}

bool World::onChannelList(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  std::string token;
  uint32_t selector = 0;
  if (!f.text(token) || !f.u32(selector)) return false;
  Bytes fields;
  if (m_store->tokenOwner(token) == 0) {
    m_log.line(format("channel list for %s refused: unknown token", c.address.c_str()));
    PutU32(fields, uint32_t(-1));
  } else {
    // The list is taken once, so the count written before the entries matches the number of
    // entries.
    const std::vector<Lobby> lobbies = m_store->lobbies();
    PutU32(fields, 0);
    PutU16(fields, uint16_t(lobbies.size()));
    for (const Lobby& lobby : lobbies) {
      PutU32(fields, lobby.section);
      PutText(fields, lobby.sectionName);
      PutU32(fields, lobby.id);
      PutText(fields, lobby.name);
      PutText(fields, m_config.host);
      PutU16(fields, lobbyPort(lobby.id));
      PutText(fields, m_config.host);
    }
  }
  sendFixed(c, r.command, r.sequence, fields, ac::LobbyFixedKey());
  return true;
}

bool World::onLobbyOnline(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  std::string token;
  if (!f.text(token)) return false;
  const std::vector<Lobby> lobbies = m_store->lobbies();
  Bytes fields;
  PutU16(fields, uint16_t(lobbies.size()));
  for (const Lobby& lobby : lobbies) {
    PutU32(fields, lobby.id);
    // Counted at the moment of the request from the members of each lobby.
    PutU32(fields, uint32_t(lobbyMembers(lobby.id).size()));
  }
  sendFixed(c, r.command, r.sequence, fields, ac::LobbyFixedKey());
  return true;
}

}  // namespace velaworld
