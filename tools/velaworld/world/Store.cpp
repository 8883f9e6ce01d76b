#include "velaworld/world/Store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "sqlkit/Sql.h"
#include "velaworld/world/Secrets.h"

namespace velaworld {

namespace {

const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts(idx INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, pass TEXT NOT NULL,"
    " nick TEXT NOT NULL, gold INTEGER NOT NULL DEFAULT 0, silver INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS tokens(token TEXT PRIMARY KEY, idx INTEGER NOT NULL, created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sessions(idx INTEGER PRIMARY KEY, lobby INTEGER NOT NULL, room INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS lobbies(id INTEGER PRIMARY KEY, section INTEGER NOT NULL, section_name TEXT NOT NULL,"
    " name TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS rooms(id INTEGER PRIMARY KEY, lobby INTEGER NOT NULL, owner INTEGER NOT NULL,"
    " name TEXT NOT NULL, pass TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS gifts(id INTEGER PRIMARY KEY, sender INTEGER NOT NULL, receiver INTEGER NOT NULL,"
    " goods INTEGER NOT NULL, count INTEGER NOT NULL, gold INTEGER NOT NULL, silver INTEGER NOT NULL,"
    " created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS friends(idx INTEGER NOT NULL, friend INTEGER NOT NULL, PRIMARY KEY(idx, friend))",
    "CREATE TABLE IF NOT EXISTS web_tokens(token TEXT PRIMARY KEY, idx INTEGER NOT NULL, created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS mails(id INTEGER PRIMARY KEY, sender INTEGER NOT NULL, receiver INTEGER NOT NULL,"
    " title TEXT NOT NULL, content TEXT NOT NULL, created INTEGER NOT NULL, read INTEGER NOT NULL DEFAULT 0,"
    " sender_kept INTEGER NOT NULL DEFAULT 1, receiver_kept INTEGER NOT NULL DEFAULT 1)",
};

const char* const kStatements[][2] = {
    {"accountByName", "SELECT idx, name, nick, gold, silver FROM accounts WHERE name = $1"},
    {"accountByIdx", "SELECT idx, name, nick, gold, silver FROM accounts WHERE idx = $1"},
    {"accountPass", "SELECT pass FROM accounts WHERE idx = $1"},
    {"accountCount", "SELECT COUNT(*) FROM accounts"},
    {"nextIdx", "SELECT COALESCE(MAX(idx), 1000) + 1 FROM accounts"},
    {"addAccount", "INSERT INTO accounts(idx, name, pass, nick, gold, silver) VALUES($1, $2, $3, $4, $5, $6)"},
    {"addToken", "INSERT INTO tokens(token, idx, created) VALUES($1, $2, $3)"},
    {"tokenOwner", "SELECT idx FROM tokens WHERE token = $1"},
    {"dropTokens", "DELETE FROM tokens WHERE idx = $1"},
    {"setSession", "INSERT OR REPLACE INTO sessions(idx, lobby, room) VALUES($1, $2, $3)"},
    {"endSession", "DELETE FROM sessions WHERE idx = $1"},
    {"lobbies", "SELECT id, section, section_name, name FROM lobbies ORDER BY id"},
    {"addLobby", "INSERT INTO lobbies(id, section, section_name, name) VALUES($1, $2, $3, $4)"},
    {"rooms", "SELECT id, lobby, owner, name, pass <> '' FROM rooms WHERE lobby = $1 ORDER BY id"},
    {"room", "SELECT id, lobby, owner, name, pass <> '' FROM rooms WHERE id = $1"},
    {"roomPass", "SELECT pass FROM rooms WHERE id = $1"},
    {"addRoom", "INSERT INTO rooms(lobby, owner, name, pass) VALUES($1, $2, $3, $4)"},
    {"lastId", "SELECT last_insert_rowid()"},
    {"addFriend", "INSERT OR IGNORE INTO friends(idx, friend) VALUES($1, $2)"},
    {"dropFriend", "DELETE FROM friends WHERE idx = $1 AND friend = $2"},
    {"isFriend", "SELECT COUNT(*) FROM friends WHERE idx = $1 AND friend = $2"},
    {"friendsOf", "SELECT friend FROM friends WHERE idx = $1 ORDER BY friend LIMIT $2"},
    {"addWebToken", "INSERT INTO web_tokens(token, idx, created) VALUES($1, $2, $3)"},
    {"dropWebTokens", "DELETE FROM web_tokens WHERE idx = $1"},
    {"webTokenOwner", "SELECT idx FROM web_tokens WHERE token = $1"},
    {"addMail", "INSERT INTO mails(sender, receiver, title, content, created) VALUES($1, $2, $3, $4, $5)"},
    {"inbox",
     "SELECT id, sender, receiver, title, content, created, read FROM mails WHERE receiver = $1 AND receiver_kept = 1"
     " ORDER BY id DESC LIMIT $3 OFFSET $2"},
    {"sentBox",
     "SELECT id, sender, receiver, title, content, created, read FROM mails WHERE sender = $1 AND sender_kept = 1"
     " ORDER BY id DESC LIMIT $3 OFFSET $2"},
    {"inboxCount", "SELECT COUNT(*) FROM mails WHERE receiver = $1 AND receiver_kept = 1"},
    {"sentCount", "SELECT COUNT(*) FROM mails WHERE sender = $1 AND sender_kept = 1"},
    {"unreadCount", "SELECT COUNT(*) FROM mails WHERE receiver = $1 AND receiver_kept = 1 AND read = 0"},
    {"mail",
     "SELECT id, sender, receiver, title, content, created, read FROM mails WHERE id = $1 AND"
     " ((sender = $2 AND sender_kept = 1) OR (receiver = $2 AND receiver_kept = 1))"},
    {"markRead", "UPDATE mails SET read = $2 WHERE id = $1 AND receiver = $3 AND read = 0"},
    {"dropSent", "UPDATE mails SET sender_kept = 0 WHERE id = $1 AND sender = $2 AND sender_kept = 1"},
    {"dropReceived", "UPDATE mails SET receiver_kept = 0 WHERE id = $1 AND receiver = $2 AND receiver_kept = 1"},
    {"pay",
     "UPDATE accounts SET gold = gold - $1, silver = silver - $2 WHERE idx = $3 AND gold >= $1 AND silver >= $2"},
    {"changes", "SELECT changes()"},
    {"addGift",
     "INSERT INTO gifts(sender, receiver, goods, count, gold, silver, created) VALUES($1, $2, $3, $4, $5, $6, $7)"},
    {"giftsSent",
     "SELECT receiver, goods, SUM(count) FROM gifts WHERE sender = $1 GROUP BY receiver, goods ORDER BY receiver, goods"
     " LIMIT $2"},
    {"giftsReceived",
     "SELECT sender, goods, SUM(count) FROM gifts WHERE receiver = $1 GROUP BY sender, goods ORDER BY sender, goods"
     " LIMIT $2"},
};

const char* const kSeedNames[] = {"singer1", "singer2", "singer3"};
const char* const kSeedNicks[] = {"Singer One", "Singer Two", "Singer Three"};

Account accountOf(const Sql::Row& row) {
  Account a;
  a.idx = int32_t(row[0].integer());
  a.name = row[1].bytes();
  a.nick = row[2].bytes();
  a.gold = int32_t(row[3].integer());
  a.silver = int32_t(row[4].integer());
  return a;
}

Mail mailOf(const Sql::Row& row) {
  Mail m;
  m.id = row[0].integer();
  m.sender = int32_t(row[1].integer());
  m.receiver = int32_t(row[2].integer());
  m.title = row[3].bytes();
  m.content = row[4].bytes();
  m.created = row[5].integer();
  m.read = row[6].integer();
  return m;
}

Room roomOf(const Sql::Row& row) {
  Room r;
  r.id = uint32_t(row[0].integer());
  r.lobby = uint32_t(row[1].integer());
  r.owner = int32_t(row[2].integer());
  r.name = row[3].bytes();
  r.hasPassword = row[4].integer() != 0;
  return r;
}

}  // namespace

Store::Store(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& seeds, bool lightHashes)
    : m_db(std::make_unique<Sql::Connection>(folder + "/world.db")), m_lightHashes(lightHashes) {
  {
    Sql::Transaction t(*m_db, "schema");
    for (const char* statement : kSchema) t.exec(statement);
    t.commit();
  }
  for (const auto& s : kStatements) m_db->prepare(s[0], s[1]);
  seed(folder, seeds);
}

Store::~Store() = default;

void Store::seed(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& seeds) {
  Sql::Transaction t(*m_db, "seed");
  if (t.prepared("accountCount").exec()[0][0].integer() > 0) return;
  std::string listing;
  for (int i = 0; i < 3; ++i) {
    std::string name = kSeedNames[i];
    std::string password;
    if (size_t(i) < seeds.size()) {
      name = seeds[size_t(i)].first;
      password = seeds[size_t(i)].second;
    }
    if (password.empty()) {
      password = randomText(10);
      listing += name + " " + password + "\n";
    }
    t.prepared("addAccount")
        .bind(int32_t(1001 + i))
        .bind(name)
        .bind(hashPassword(password, m_lightHashes))
        .bind(kSeedNicks[i])
        .bind(int32_t(1000))
        .bind(int32_t(5000))
        .exec();
  }
  t.prepared("addLobby").bind(int32_t(1)).bind(int32_t(1)).bind("Local").bind("Lobby One").exec();
  t.prepared("addLobby").bind(int32_t(2)).bind(int32_t(1)).bind("Local").bind("Lobby Two").exec();
  t.commit();
  if (listing.empty()) return;
  const std::string path = folder + "/seeded-accounts.txt";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const ssize_t written = ::write(fd, listing.data(), listing.size());
  ::close(fd);
  if (written == ssize_t(listing.size())) m_seededFile = path;
}

int32_t Store::addAccount(const std::string& name, const std::string& password, const std::string& nick) {
  const std::string hash = hashPassword(password, m_lightHashes);
  Sql::Transaction t(*m_db, "account");
  if (!t.prepared("accountByName").bind(name).exec().empty()) return 0;
  const int32_t idx = int32_t(t.prepared("nextIdx").exec()[0][0].integer());
  t.prepared("addAccount").bind(idx).bind(name).bind(hash).bind(nick).bind(int32_t(1000)).bind(int32_t(5000)).exec();
  t.commit();
  return idx;
}

std::optional<Account> Store::accountByName(const std::string& name) {
  Sql::Transaction t(*m_db, "read");
  const Sql::Result r = t.prepared("accountByName").bind(name).exec();
  if (r.empty()) return std::nullopt;
  return accountOf(r[0]);
}

std::optional<Account> Store::accountByIdx(int32_t idx) {
  Sql::Transaction t(*m_db, "read");
  const Sql::Result r = t.prepared("accountByIdx").bind(idx).exec();
  if (r.empty()) return std::nullopt;
  return accountOf(r[0]);
}

bool Store::checkPassword(int32_t idx, const std::string& password) {
  std::string hash;
  {
    Sql::Transaction t(*m_db, "read");
    const Sql::Result r = t.prepared("accountPass").bind(idx).exec();
    if (r.empty()) return false;
    hash = r[0][0].bytes();
  }
  return velaworld::checkPassword(hash, password);
}

std::string Store::issueToken(int32_t idx) {
  const std::string token = randomText(32);
  Sql::Transaction t(*m_db, "token");
  t.prepared("dropTokens").bind(idx).exec();
  t.prepared("addToken").bind(tokenDigest(token)).bind(idx).bind(int64_t(std::time(nullptr))).exec();
  t.commit();
  return token;
}

int32_t Store::tokenOwner(const std::string& token) {
  if (token.empty()) return 0;
  Sql::Transaction t(*m_db, "read");
  const Sql::Result r = t.prepared("tokenOwner").bind(tokenDigest(token)).exec();
  return r.empty() ? 0 : int32_t(r[0][0].integer());
}

void Store::setSession(int32_t idx, uint32_t lobby, uint32_t room) {
  Sql::Transaction t(*m_db, "session");
  t.prepared("setSession").bind(idx).bind(int64_t(lobby)).bind(int64_t(room)).exec();
  t.commit();
}

void Store::endSession(int32_t idx) {
  Sql::Transaction t(*m_db, "session");
  t.prepared("endSession").bind(idx).exec();
  t.commit();
}

std::vector<Lobby> Store::lobbies() {
  Sql::Transaction t(*m_db, "read");
  std::vector<Lobby> out;
  const Sql::Result r = t.prepared("lobbies").exec();
  for (size_t i = 0; i < r.size(); ++i)
    out.push_back({uint32_t(r[i][0].integer()), uint32_t(r[i][1].integer()), r[i][2].bytes(), r[i][3].bytes()});
  return out;
}

std::vector<Room> Store::rooms(uint32_t lobby) {
  Sql::Transaction t(*m_db, "read");
  std::vector<Room> out;
  const Sql::Result r = t.prepared("rooms").bind(int64_t(lobby)).exec();
  for (size_t i = 0; i < r.size(); ++i) out.push_back(roomOf(r[i]));
  return out;
}

std::optional<Room> Store::room(uint32_t id) {
  Sql::Transaction t(*m_db, "read");
  const Sql::Result r = t.prepared("room").bind(int64_t(id)).exec();
  if (r.empty()) return std::nullopt;
  return roomOf(r[0]);
}

uint32_t Store::createRoom(uint32_t lobby, int32_t owner, const std::string& name, const std::string& password) {
  const std::string hash = password.empty() ? std::string() : hashPassword(password, m_lightHashes);
  Sql::Transaction t(*m_db, "room");
  t.prepared("addRoom").bind(int64_t(lobby)).bind(owner).bind(name).bind(hash).exec();
  const uint32_t id = uint32_t(t.prepared("lastId").exec()[0][0].integer());
  t.commit();
  return id;
}

void Store::addFriends(int32_t a, int32_t b) {
  Sql::Transaction t(*m_db, "friends");
  t.prepared("addFriend").bind(a).bind(b).exec();
  t.prepared("addFriend").bind(b).bind(a).exec();
  t.commit();
}

bool Store::removeFriends(int32_t a, int32_t b) {
  Sql::Transaction t(*m_db, "friends");
  t.prepared("dropFriend").bind(a).bind(b).exec();
  const int64_t changed = t.prepared("changes").exec()[0][0].integer();
  t.prepared("dropFriend").bind(b).bind(a).exec();
  t.commit();
  return changed > 0;
}

bool Store::areFriends(int32_t a, int32_t b) {
  Sql::Transaction t(*m_db, "read");
  return t.prepared("isFriend").bind(a).bind(b).exec()[0][0].integer() > 0;
}

std::vector<int32_t> Store::friendsOf(int32_t idx, size_t limit) {
  Sql::Transaction t(*m_db, "read");
  std::vector<int32_t> out;
  const Sql::Result r = t.prepared("friendsOf").bind(idx).bind(int64_t(limit)).exec();
  for (size_t i = 0; i < r.size(); ++i) out.push_back(int32_t(r[i][0].integer()));
  return out;
}

std::string Store::issueWebToken(int32_t idx) {
  const std::string token = randomText(32);
  Sql::Transaction t(*m_db, "token");
  t.prepared("dropWebTokens").bind(idx).exec();
  t.prepared("addWebToken").bind(tokenDigest(token)).bind(idx).bind(int64_t(std::time(nullptr))).exec();
  t.commit();
  return token;
}

int32_t Store::webTokenOwner(const std::string& token) {
  if (token.empty()) return 0;
  Sql::Transaction t(*m_db, "read");
  const Sql::Result r = t.prepared("webTokenOwner").bind(tokenDigest(token)).exec();
  return r.empty() ? 0 : int32_t(r[0][0].integer());
}

int64_t Store::sendMail(int32_t sender, int32_t receiver, const std::string& title, const std::string& content) {
  Sql::Transaction t(*m_db, "mail");
  t.prepared("addMail").bind(sender).bind(receiver).bind(title).bind(content).bind(int64_t(std::time(nullptr))).exec();
  const int64_t id = t.prepared("lastId").exec()[0][0].integer();
  t.commit();
  return id;
}

std::vector<Mail> Store::mails(int32_t idx, bool inbox, int64_t offset, int64_t limit) {
  Sql::Transaction t(*m_db, "read");
  std::vector<Mail> out;
  const Sql::Result r = t.prepared(inbox ? "inbox" : "sentBox").bind(idx).bind(offset).bind(limit).exec();
  for (size_t i = 0; i < r.size(); ++i) out.push_back(mailOf(r[i]));
  return out;
}

int64_t Store::mailCount(int32_t idx, bool inbox) {
  Sql::Transaction t(*m_db, "read");
  return t.prepared(inbox ? "inboxCount" : "sentCount").bind(idx).exec()[0][0].integer();
}

int64_t Store::unreadCount(int32_t idx) {
  Sql::Transaction t(*m_db, "read");
  return t.prepared("unreadCount").bind(idx).exec()[0][0].integer();
}

std::optional<Mail> Store::readMail(int32_t idx, int64_t id) {
  Sql::Transaction t(*m_db, "mail");
  const Sql::Result r = t.prepared("mail").bind(id).bind(idx).exec();
  if (r.empty()) return std::nullopt;
  Mail m = mailOf(r[0]);
  if (m.receiver == idx && m.read == 0) {
    m.read = int64_t(std::time(nullptr));
    t.prepared("markRead").bind(id).bind(m.read).bind(idx).exec();
  }
  t.commit();
  return m;
}

bool Store::deleteMail(int32_t idx, int64_t id) {
  Sql::Transaction t(*m_db, "mail");
  t.prepared("dropReceived").bind(id).bind(idx).exec();
  int64_t changed = t.prepared("changes").exec()[0][0].integer();
  t.prepared("dropSent").bind(id).bind(idx).exec();
  changed += t.prepared("changes").exec()[0][0].integer();
  t.commit();
  return changed > 0;
}

bool Store::sendGift(int32_t sender, int32_t receiver, uint32_t goods, uint32_t count, const GiftPrice& price,
                     Account& after) {
  const int64_t cost = int64_t(price.value) * int64_t(count);
  const int64_t gold = price.silver ? 0 : cost;
  const int64_t silver = price.silver ? cost : 0;
  Sql::Transaction t(*m_db, "gift");
  t.prepared("pay").bind(gold).bind(silver).bind(sender).exec();
  if (t.prepared("changes").exec()[0][0].integer() != 1) {
    t.abort();
    return false;
  }
  t.prepared("addGift")
      .bind(sender)
      .bind(receiver)
      .bind(int64_t(goods))
      .bind(int64_t(count))
      .bind(gold)
      .bind(silver)
      .bind(int64_t(std::time(nullptr)))
      .exec();
  const Sql::Result r = t.prepared("accountByIdx").bind(sender).exec();
  if (r.empty()) {
    t.abort();
    return false;
  }
  after = accountOf(r[0]);
  t.commit();
  return true;
}

std::vector<GiftTotal> Store::giftTotals(int32_t idx, bool sent, size_t limit) {
  Sql::Transaction t(*m_db, "read");
  std::vector<GiftTotal> out;
  const Sql::Result r = t.prepared(sent ? "giftsSent" : "giftsReceived").bind(idx).bind(int64_t(limit)).exec();
  for (size_t i = 0; i < r.size(); ++i)
    out.push_back({int32_t(r[i][0].integer()), uint32_t(r[i][1].integer()), r[i][2].integer()});
  return out;
}

bool Store::checkRoomPassword(uint32_t id, const std::string& password) {
  std::string hash;
  {
    Sql::Transaction t(*m_db, "read");
    const Sql::Result r = t.prepared("roomPass").bind(int64_t(id)).exec();
    if (r.empty()) return false;
    hash = r[0][0].bytes();
  }
  if (hash.empty()) return true;
  return velaworld::checkPassword(hash, password);
}

}  // namespace velaworld
