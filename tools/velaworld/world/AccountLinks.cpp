// The authentication and channel-list servers.
#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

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
  Bytes fields;
  if (!account) {
    m_log.line(format("auth from %s: unknown account", c.address.c_str()));
    PutU32(fields, uint32_t(-2));
  } else if (!m_store->checkPasswordDigest(account->idx, password) && !m_store->checkPassword(account->idx, password)) {
    m_log.line(format("auth from %s: wrong password for %s", c.address.c_str(), account->name.c_str()));
    PutU32(fields, uint32_t(-1));
  } else {
    c.idx = account->idx;
    PutU32(fields, 0);
    PutText(fields, m_store->issueToken(account->idx));
    m_log.line(format("auth from %s: %s (%d) logged in", c.address.c_str(), account->name.c_str(), account->idx));
  }
  sendAuth(c, command, sequence, fields);
}

bool World::onNewestToken(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  std::string token;
  if (!f.text(token)) return false;
  const int32_t owner = m_store->tokenOwner(token);
  Bytes fields;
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
    PutU32(fields, uint32_t(lobbyMembers(lobby.id).size()));
  }
  sendFixed(c, r.command, r.sequence, fields, ac::LobbyFixedKey());
  return true;
}

}  // namespace velaworld
