/*
 * Keeps the world's lasting state in one SQLite file, world.db, and turns its rows into the
 * program's structs. The constructor creates the tables, prepares the named statements and seeds
 * an empty database, in that order, since each step needs the one before. The methods then run
 * those statements by name inside a short transaction of their own, or hand over to a method that
 * does. Checks and the writes that depend on them share one transaction, and the outcome is often
 * read from SQLite's changes() right after the write. Password hashing is done outside the
 * transactions, except while seeding.
 */
#include "velaworld/world/Store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "sqlkit/Sql.h"
#include "velaworld/world/Secrets.h"

namespace velaworld {

namespace {

// These run in order each time a store is opened, so a statement must be harmless on a database
// that already has its tables. IF NOT EXISTS leaves an existing table as it is: a column added to
// the text here does not reach older databases without a statement of its own.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts(idx INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, pass TEXT NOT NULL,"
    " nick TEXT NOT NULL, gold INTEGER NOT NULL DEFAULT 0, silver INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS tokens(token TEXT PRIMARY KEY, idx INTEGER NOT NULL, created INTEGER NOT NULL)",
    // A session belongs to the lobby link that logged the account in (by its number), so
    // that closing an older link of the account leaves the newer one's session.
    "DROP TABLE IF EXISTS sessions",
    "CREATE TABLE IF NOT EXISTS link_sessions(idx INTEGER PRIMARY KEY, link INTEGER NOT NULL, lobby INTEGER NOT NULL,"
    " room INTEGER NOT NULL)",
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
    "CREATE TABLE IF NOT EXISTS room_settings(id INTEGER PRIMARY KEY, score INTEGER NOT NULL DEFAULT 0,"
    " vote INTEGER NOT NULL DEFAULT 0, max INTEGER NOT NULL DEFAULT 50, closed INTEGER NOT NULL DEFAULT 0,"
    " deny INTEGER NOT NULL DEFAULT 0, inout INTEGER NOT NULL DEFAULT 1, getmic INTEGER NOT NULL DEFAULT 1,"
    " onmic INTEGER NOT NULL DEFAULT 1, allchat INTEGER NOT NULL DEFAULT 1, affiche TEXT NOT NULL DEFAULT '',"
    " salutatory TEXT NOT NULL DEFAULT '', logo TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS room_blacks(room INTEGER NOT NULL, idx INTEGER NOT NULL, PRIMARY KEY(room, idx))",
    "CREATE TABLE IF NOT EXISTS room_bans(room INTEGER NOT NULL, idx INTEGER NOT NULL, PRIMARY KEY(room, idx))",
    "CREATE TABLE IF NOT EXISTS blacks(idx INTEGER NOT NULL, black INTEGER NOT NULL, PRIMARY KEY(idx, black))",
    "CREATE TABLE IF NOT EXISTS bag(id INTEGER PRIMARY KEY, owner INTEGER NOT NULL, goods INTEGER NOT NULL,"
    " status INTEGER NOT NULL DEFAULT 0, days INTEGER NOT NULL, bought TEXT NOT NULL,"
    " in_use INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS bag_owner ON bag(owner)",
    // The hash of each password's MD5 digest, which the password change sends; once an
    // account has one, it decides the password.
    "CREATE TABLE IF NOT EXISTS missions(idx INTEGER PRIMARY KEY, done INTEGER NOT NULL)",
    // The gift of the last mission, given once an account: the bag item it became.
    "CREATE TABLE IF NOT EXISTS mission_gifts(idx INTEGER PRIMARY KEY, item INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS password_digests(idx INTEGER PRIMARY KEY, hash TEXT NOT NULL)",
    // The multi-user rooms, which the world's operators keep; every other room is a
    // practice room a user made, gone once empty.
    "CREATE TABLE IF NOT EXISTS multi_rooms(id INTEGER PRIMARY KEY)",
    // A room's members with their roles, and the applications for membership.
    "CREATE TABLE IF NOT EXISTS room_members(room INTEGER NOT NULL, idx INTEGER NOT NULL, role INTEGER NOT NULL,"
    " PRIMARY KEY(room, idx))",
    "CREATE TABLE IF NOT EXISTS room_applications(room INTEGER NOT NULL, idx INTEGER NOT NULL, PRIMARY KEY(room, idx))",
    // A multi-user room's share of the gifts sent in it, waiting for its owner to collect
    // it, and the collections made.
    "CREATE TABLE IF NOT EXISTS room_income(room INTEGER PRIMARY KEY, waiting INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS room_collections(id INTEGER PRIMARY KEY, room INTEGER NOT NULL, amount INTEGER NOT "
    "NULL,"
    " created TEXT NOT NULL)",
};

// A room with its settings; rooms made before the settings table have its defaults.
#define VW_ROOM_COLUMNS                                                                             \
  "SELECT r.id, r.lobby, r.owner, r.name, r.pass <> '', COALESCE(s.score, 0), COALESCE(s.vote, 0)," \
  " COALESCE(s.max, 50), COALESCE(s.closed, 0), COALESCE(s.deny, 0), COALESCE(s.inout, 1),"         \
  " COALESCE(s.getmic, 1), COALESCE(s.onmic, 1), COALESCE(s.allchat, 1), COALESCE(s.affiche, ''),"  \
  " COALESCE(s.salutatory, ''), COALESCE(s.logo, ''), m.id IS NOT NULL FROM rooms r"                \
  " LEFT JOIN room_settings s ON s.id = r.id LEFT JOIN multi_rooms m ON m.id = r.id "

// The statements of each switch and text, by the enums' order.
const char* const kSwitchStatements[] = {"setClosed", "setDeny", "setInOut", "setGetMic", "setOnMic", "setAllChat"};
// setName writes the rooms table, the other three room_settings. They all take the room id as $1
// and the text as $2, which lets setRoomText bind them alike.
const char* const kTextStatements[] = {"setName", "setAffiche", "setSalutatory", "setLogo"};

// Pairs of a name and its SQL, prepared once by the constructor and then looked up by name.
// Callers bind values in the order of the parameter numbers, not of their place in the text: inbox
// is bound with account, offset and limit, although LIMIT $3 is written before OFFSET $2.
// Renumbering a statement means changing its callers too.
const char* const kStatements[][2] = {
    {"accountByName", "SELECT idx, name, nick, gold, silver FROM accounts WHERE name = $1"},
    {"accountByIdx", "SELECT idx, name, nick, gold, silver FROM accounts WHERE idx = $1"},
    {"accountPass", "SELECT pass FROM accounts WHERE idx = $1"},
    {"missionsDone", "SELECT done FROM missions WHERE idx = $1"},
    {"setMissionsDone", "INSERT OR REPLACE INTO missions(idx, done) VALUES($1, $2)"},
    {"reward", "UPDATE accounts SET gold = gold + $2, silver = silver + $3 WHERE idx = $1"},
    {"setPass", "UPDATE accounts SET pass = $2 WHERE idx = $1"},
    {"digestHash", "SELECT hash FROM password_digests WHERE idx = $1"},
    {"setDigestHash", "INSERT OR REPLACE INTO password_digests(idx, hash) VALUES($1, $2)"},
    {"accountCount", "SELECT COUNT(*) FROM accounts"},
    {"nextIdx", "SELECT COALESCE(MAX(idx), 1000) + 1 FROM accounts"},
    {"addAccount", "INSERT INTO accounts(idx, name, pass, nick, gold, silver) VALUES($1, $2, $3, $4, $5, $6)"},
    {"addToken", "INSERT INTO tokens(token, idx, created) VALUES($1, $2, $3)"},
    {"tokenOwner", "SELECT idx FROM tokens WHERE token = $1"},
    {"dropTokens", "DELETE FROM tokens WHERE idx = $1"},
    {"setSession", "INSERT OR REPLACE INTO link_sessions(idx, link, lobby, room) VALUES($1, $2, $3, $4)"},
    {"endSession", "DELETE FROM link_sessions WHERE idx = $1 AND link = $2"},
    {"session", "SELECT link, lobby, room FROM link_sessions WHERE idx = $1"},
    {"clearSessions", "DELETE FROM link_sessions"},
    {"lobbies", "SELECT id, section, section_name, name FROM lobbies ORDER BY id"},
    {"addLobby", "INSERT INTO lobbies(id, section, section_name, name) VALUES($1, $2, $3, $4)"},
    {"rooms", VW_ROOM_COLUMNS "WHERE r.lobby = $1 ORDER BY r.id"},
    {"room", VW_ROOM_COLUMNS "WHERE r.id = $1"},
    {"addRoomSettings", "INSERT INTO room_settings(id, score, vote, max) VALUES($1, $2, $3, $4)"},
    {"haveRoomSettings", "INSERT OR IGNORE INTO room_settings(id) VALUES($1)"},
    {"setClosed", "UPDATE room_settings SET closed = $2 WHERE id = $1"},
    {"setDeny", "UPDATE room_settings SET deny = $2 WHERE id = $1"},
    {"setInOut", "UPDATE room_settings SET inout = $2 WHERE id = $1"},
    {"setGetMic", "UPDATE room_settings SET getmic = $2 WHERE id = $1"},
    {"setOnMic", "UPDATE room_settings SET onmic = $2 WHERE id = $1"},
    {"setAllChat", "UPDATE room_settings SET allchat = $2 WHERE id = $1"},
    {"setName", "UPDATE rooms SET name = $2 WHERE id = $1"},
    {"setAffiche", "UPDATE room_settings SET affiche = $2 WHERE id = $1"},
    {"setSalutatory", "UPDATE room_settings SET salutatory = $2 WHERE id = $1"},
    {"setLogo", "UPDATE room_settings SET logo = $2 WHERE id = $1"},
    {"setRoomPass", "UPDATE rooms SET pass = $2 WHERE id = $1"},
    {"addMultiRoom", "INSERT INTO multi_rooms(id) VALUES($1)"},
    {"memberRole", "SELECT role FROM room_members WHERE room = $1 AND idx = $2"},
    {"setMember", "INSERT OR REPLACE INTO room_members(room, idx, role) VALUES($1, $2, $3)"},
    {"dropMember", "DELETE FROM room_members WHERE room = $1 AND idx = $2"},
    {"members", "SELECT idx, role FROM room_members WHERE room = $1 ORDER BY idx LIMIT $2"},
    {"memberCount", "SELECT COUNT(*) FROM room_members WHERE room = $1"},
    {"addApplication", "INSERT OR IGNORE INTO room_applications(room, idx) VALUES($1, $2)"},
    {"dropApplication", "DELETE FROM room_applications WHERE room = $1 AND idx = $2"},
    {"applications", "SELECT idx FROM room_applications WHERE room = $1 ORDER BY idx LIMIT $2"},
    {"dropMembers", "DELETE FROM room_members WHERE room = $1"},
    {"dropApplications", "DELETE FROM room_applications WHERE room = $1"},
    {"dropRoom", "DELETE FROM rooms WHERE id = $1 AND id NOT IN (SELECT id FROM multi_rooms)"},
    {"dropRoomSettings", "DELETE FROM room_settings WHERE id = $1"},
    {"dropRoomBlacks", "DELETE FROM room_blacks WHERE room = $1"},
    {"dropRoomBans", "DELETE FROM room_bans WHERE room = $1"},
    {"practiceRooms", "SELECT id FROM rooms WHERE id NOT IN (SELECT id FROM multi_rooms)"},
    {"addRoomBlack", "INSERT OR IGNORE INTO room_blacks(room, idx) VALUES($1, $2)"},
    {"dropRoomBlack", "DELETE FROM room_blacks WHERE room = $1 AND idx = $2"},
    {"isRoomBlack", "SELECT COUNT(*) FROM room_blacks WHERE room = $1 AND idx = $2"},
    {"roomBlacks", "SELECT idx FROM room_blacks WHERE room = $1 ORDER BY idx LIMIT $2"},
    {"addBan", "INSERT OR IGNORE INTO room_bans(room, idx) VALUES($1, $2)"},
    {"dropBan", "DELETE FROM room_bans WHERE room = $1 AND idx = $2"},
    {"isBanned", "SELECT COUNT(*) FROM room_bans WHERE room = $1 AND idx = $2"},
    {"addBlack", "INSERT OR IGNORE INTO blacks(idx, black) VALUES($1, $2)"},
    {"dropBlack", "DELETE FROM blacks WHERE idx = $1 AND black = $2"},
    {"isBlack", "SELECT COUNT(*) FROM blacks WHERE idx = $1 AND black = $2"},
    {"blacksOf", "SELECT black FROM blacks WHERE idx = $1 ORDER BY black LIMIT $2"},
    {"bagCount", "SELECT COUNT(*) FROM bag WHERE owner = $1"},
    {"missionGift", "SELECT item FROM mission_gifts WHERE idx = $1"},
    {"addMissionGift", "INSERT INTO mission_gifts(idx, item) VALUES($1, $2)"},
    {"addItem", "INSERT INTO bag(owner, goods, days, bought) VALUES($1, $2, $3, $4)"},
    {"bag", "SELECT id, goods, status, days, bought, in_use FROM bag WHERE owner = $1 ORDER BY id LIMIT $2"},
    {"dropItem", "DELETE FROM bag WHERE id = $1 AND owner = $2"},
    {"useItem", "UPDATE bag SET in_use = 1 WHERE id = $1 AND owner = $2"},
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
    {"credit", "UPDATE accounts SET silver = MIN(silver + $1, 2147483647) WHERE idx = $2"},
    {"addGift",
     "INSERT INTO gifts(sender, receiver, goods, count, gold, silver, created) VALUES($1, $2, $3, $4, $5, $6, $7)"},
    {"addIncome", "INSERT OR IGNORE INTO room_income(room, waiting) SELECT id, 0 FROM multi_rooms WHERE id = $1"},
    {"raiseIncome", "UPDATE room_income SET waiting = MIN(waiting + $2, 2147483647) WHERE room = $1"},
    {"income", "SELECT waiting FROM room_income WHERE room = $1"},
    {"clearIncome", "UPDATE room_income SET waiting = 0 WHERE room = $1"},
    {"addCollection", "INSERT INTO room_collections(room, amount, created) VALUES($1, $2, $3)"},
    {"collections", "SELECT amount, created FROM room_collections WHERE room = $1 ORDER BY id DESC LIMIT $2"},
    {"giftRanking",
     "SELECT receiver, goods, SUM(count) AS total FROM gifts WHERE receiver <> 0 GROUP BY receiver, goods"
     " ORDER BY total DESC, receiver, goods LIMIT $1"},
    {"giftsSent",
     "SELECT receiver, goods, SUM(count) FROM gifts WHERE sender = $1 GROUP BY receiver, goods ORDER BY receiver, goods"
     " LIMIT $2"},
    {"giftsReceived",
     "SELECT sender, goods, SUM(count) FROM gifts WHERE receiver = $1 GROUP BY sender, goods ORDER BY sender, goods"
     " LIMIT $2"},
};

// The login accounts; each owns a multi-user room in the first lobby.
const char* const kSeedNames[] = {"singer1", "singer2", "singer3"};
const char* const kSeedNicks[] = {"星光小歌手", "月下清音", "晨风"};
// The lobbies with their section (the channel list's server), and the multi-user rooms.
const char* const kSeedSection = "本地一区";
// The loops in seed() use fixed counts, two lobbies and three accounts and rooms, so a name added
// to these arrays is not picked up until the loop's count is raised as well.
const char* const kSeedLobbies[] = {"欢乐大厅", "金曲大厅"};
const char* const kSeedRooms[] = {"星光歌友会", "月光音乐厅", "晨风练歌房"};
constexpr int32_t kSeedManagerRole = 8;
constexpr int32_t kSeedMemberRole = 6;
// The staff of each seeded room, accounts of their own that hold a role in that room
// alone (a user record names one member room): its deputy owner and two members. They
// have no password, so no one logs in with them.
struct SeedStaff {
  const char* name;
  const char* nick;
  int32_t role;
};
// Row i belongs to the seeded room i. The names must differ from one another and from the login
// names, because accounts.name is UNIQUE and a clash would make the insert fail.
const SeedStaff kSeedStaff[3][3] = {
    {{"deputy1", "星河", kSeedManagerRole},
     {"member1a", "夜莺", kSeedMemberRole},
     {"member1b", "追光", kSeedMemberRole}},
    {{"deputy2", "清泉", kSeedManagerRole},
     {"member2a", "听雨", kSeedMemberRole},
     {"member2b", "望舒", kSeedMemberRole}},
    {{"deputy3", "朝露", kSeedManagerRole},
     {"member3a", "晴川", kSeedMemberRole},
     {"member3b", "远山", kSeedMemberRole}},
};
// A multi-user room's share of a gift sent in it: this part of its price.
constexpr int64_t kRoomSharePart = 10;

// Reads columns by position, so it fits just the statements that select idx, name, nick, gold,
// silver in this order: accountByName and accountByIdx. A column put in between must be added to
// both statements and here together.
Account accountOf(const Sql::Row& row) {
  Account a;
  a.idx = int32_t(row[0].integer());
  a.name = row[1].bytes();
  a.nick = row[2].bytes();
  a.gold = int32_t(row[3].integer());
  a.silver = int32_t(row[4].integer());
  return a;
}

// Shared by inbox, sentBox and mail, which select the same seven columns in the same order. The
// last one, read, is 0 for an unread mail and otherwise the time in Unix seconds at which it was
// first read.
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

// The positions follow VW_ROOM_COLUMNS, which both room statements use. The password itself does
// not leave the database this way: column 4 is just the result of comparing it with the empty
// text.
Room roomOf(const Sql::Row& row) {
  Room r;
  r.id = uint32_t(row[0].integer());
  r.lobby = uint32_t(row[1].integer());
  r.owner = int32_t(row[2].integer());
  r.name = row[3].bytes();
  r.hasPassword = row[4].integer() != 0;
  RoomSettings& s = r.settings;
  // The order must be that of columns 5 to 13 of the query: scoreFlag is 5, maxUsers 7 and allChat
  // 13. A swapped pair would still compile and would silently exchange two settings. Values are
  // cut to 8 bits, so a maximum of users above 255 would not survive.
  uint8_t* const flags[] = {&s.scoreFlag, &s.voteFlag, &s.maxUsers, &s.closed, &s.denyUsers,
                            &s.inOut,     &s.getMic,   &s.onMic,    &s.allChat};
  for (size_t i = 0; i < sizeof flags / sizeof flags[0]; ++i) *flags[i] = uint8_t(row[5 + i].integer());
  s.affiche = row[14].bytes();
  s.salutatory = row[15].bytes();
  s.logo = row[16].bytes();
  // Column 17 tells whether the left join found the room in multi_rooms. The kind is therefore not
  // stored with the room; it depends on that table alone.
  r.kind = row[17].integer() ? kMultiUserRoom : kPracticeRoom;
  return r;
}

}  // namespace

// Opens or creates world.db in the folder, which the constructor does not create itself.
// lightHashes is kept for the store's life and sets the cost of the hashes made later; it does not
// affect checking, since a hash names its own cost.
Store::Store(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& seeds, bool lightHashes)
    : m_db(std::make_unique<Sql::Connection>(folder + "/world.db")), m_lightHashes(lightHashes) {
  {
    // The block ends this transaction before the statements are prepared and before seed() opens
    // its own. The statements name the tables, so preparing them on a new database would fail if
    // the schema had not been run first.
    Sql::Transaction t(*m_db, "schema");
    for (const char* statement : kSchema) t.exec(statement);
    t.commit();
  }
  for (const auto& s : kStatements) m_db->prepare(s[0], s[1]);
  seed(folder, seeds);
}

Store::~Store() = default;

// Fills a new database with three login accounts, two lobbies, three multi-user rooms and their
// staff, all in one transaction. The first three entries of seeds replace the built-in names and
// passwords by position; further entries are ignored.
void Store::seed(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& seeds) {
  Sql::Transaction t(*m_db, "seed");
  // A single account is enough to count as seeded. Changing the seeds later therefore has no
  // effect on an existing database.
  if (t.prepared("accountCount").exec()[0][0].integer() > 0) return;
  std::string listing;
  for (int i = 0; i < 3; ++i) {
    std::string name = kSeedNames[i];
    std::string password;
    // An entry with a name but an empty password keeps its name and gets a random password below,
    // just like an account without an entry.
    if (size_t(i) < seeds.size()) {
      name = seeds[size_t(i)].first;
      password = seeds[size_t(i)].second;
    }
    if (password.empty()) {
      password = randomText(10);
      // The listing takes in generated passwords alone. When the seeds give all three, it stays
      // empty and no file is written.
      listing += name + " " + password + "\n";
    }
    // The login accounts get fixed numbers, 1001 to 1003, which the room loop below relies on for
    // the owners. They are also what nextIdx continues from: the first room's staff become 1004 to
    // 1006 and the last room's 1010 to 1012.
    t.prepared("addAccount")
        .bind(int32_t(1001 + i))
        .bind(name)
        .bind(hashPassword(password, m_lightHashes))
        .bind(kSeedNicks[i])
        .bind(int32_t(1000))
        .bind(int32_t(5000))
        .exec();
    // The same password is hashed a second time by its MD5 digest, so that the account can be
    // checked whether a client sends the password or the digest.
    t.prepared("setDigestHash")
        .bind(int32_t(1001 + i))
        .bind(hashPassword(passwordDigest(password), m_lightHashes))
        .exec();
  }
  for (int i = 0; i < 2; ++i)
    t.prepared("addLobby").bind(int32_t(i + 1)).bind(int32_t(1)).bind(kSeedSection).bind(kSeedLobbies[i]).exec();
  // Room i goes into lobby 1 and belongs to account 1001 + i. The empty password text makes it a
  // room without a password.
  for (int i = 0; i < 3; ++i) {
    t.prepared("addRoom").bind(int64_t(1)).bind(int32_t(1001 + i)).bind(kSeedRooms[i]).bind("").exec();
    // The id must be read before the next insert, because last_insert_rowid() follows the latest
    // insert of the connection, whatever its table.
    const int64_t id = t.prepared("lastId").exec()[0][0].integer();
    t.prepared("addMultiRoom").bind(id).exec();
    t.prepared("addRoomSettings").bind(id).bind(int32_t(0)).bind(int32_t(0)).bind(int32_t(50)).exec();
    for (const SeedStaff& staff : kSeedStaff[i]) {
      const int32_t idx = int32_t(t.prepared("nextIdx").exec()[0][0].integer());
      // The empty pass and the absence of a password_digests row are what bar a login:
      // checkPassword falls back to the pass column, finds an empty hash there and returns false.
      t.prepared("addAccount")
          .bind(idx)
          .bind(staff.name)
          .bind("")
          .bind(staff.nick)
          .bind(int32_t(1000))
          .bind(int32_t(5000))
          .exec();
      t.prepared("setMember").bind(id).bind(idx).bind(staff.role).exec();
    }
  }
  // The commit comes before the file, so the file does not list passwords of accounts that failed
  // to be stored. If the file then cannot be written, the accounts stay, and the generated
  // passwords are found nowhere else.
  t.commit();
  if (listing.empty()) return;
  const std::string path = folder + "/seeded-accounts.txt";
  // Mode 0600 creates the file readable and writable by its owner alone, as it holds passwords in
  // plain text. O_TRUNC drops an older listing, whose accounts were not in this empty database.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const ssize_t written = ::write(fd, listing.data(), listing.size());
  ::close(fd);
  // write() may store fewer bytes than asked, for instance on a full disk. m_seededFile is set
  // just when the whole listing went in, so a path there means a complete file.
  if (written == ssize_t(listing.size())) m_seededFile = path;
}

// Returns the new account's number, or 0 when the name is taken. Both hashes are computed before
// the transaction opens, since Argon2 is slow on purpose and would otherwise hold the database
// meanwhile; the price is that they are computed for a taken name too.
int32_t Store::addAccount(const std::string& name, const std::string& password, const std::string& nick) {
  const std::string hash = hashPassword(password, m_lightHashes);
  const std::string digestHash = hashPassword(passwordDigest(password), m_lightHashes);
  Sql::Transaction t(*m_db, "account");
  if (!t.prepared("accountByName").bind(name).exec().empty()) return 0;
  // nextIdx is the highest number plus one, or 1001 in an empty table. It is read in the
  // transaction that inserts the account, so the number and the row that uses it belong together.
  const int32_t idx = int32_t(t.prepared("nextIdx").exec()[0][0].integer());
  t.prepared("addAccount").bind(idx).bind(name).bind(hash).bind(nick).bind(int32_t(1000)).bind(int32_t(5000)).exec();
  t.prepared("setDigestHash").bind(idx).bind(digestHash).exec();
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

// Checks a password in plain form. If the account has a digest hash, the password is turned into
// its MD5 digest first and compared with that one; the pass column counts just for accounts
// without it. An unknown account gives false.
bool Store::checkPassword(int32_t idx, const std::string& password) {
  std::string hash;
  bool digest = false;
  {
    // The transaction ends with this block, before the slow verification starts, so that a login
    // does not hold the database while Argon2 runs.
    Sql::Transaction t(*m_db, "read");
    Sql::Result r = t.prepared("digestHash").bind(idx).exec();
    digest = !r.empty();
    if (!digest) r = t.prepared("accountPass").bind(idx).exec();
    if (r.empty()) return false;
    hash = r[0][0].bytes();
  }
  // The namespace is needed: inside the class the bare name would find the member function, which
  // takes an account number, and hide the free one.
  return velaworld::checkPassword(hash, digest ? passwordDigest(password) : password);
}

// Hands out both hashes as they are stored, without checking anything. A hash the account lacks
// leaves its field untouched, so an unknown account yields the struct as it was constructed.
StoredPassword Store::storedPassword(int32_t idx) {
  StoredPassword stored;
  Sql::Transaction t(*m_db, "read");
  Sql::Result r = t.prepared("digestHash").bind(idx).exec();
  if (!r.empty()) stored.digestHash = r[0][0].bytes();
  r = t.prepared("accountPass").bind(idx).exec();
  if (!r.empty()) stored.passHash = r[0][0].bytes();
  return stored;
}

// The counterpart of checkPassword for a client that sends the digest. There is no fallback to the
// pass column, because a digest cannot be checked against a hash of the plain password; an account
// without a digest hash is refused.
bool Store::checkPasswordDigest(int32_t idx, const std::string& digest) {
  std::string hash;
  {
    Sql::Transaction t(*m_db, "read");
    const Sql::Result r = t.prepared("digestHash").bind(idx).exec();
    if (r.empty()) return false;
    hash = r[0][0].bytes();
  }
  return velaworld::checkPassword(hash, digest);
}

// Both hashes change in one transaction. Updating pass alone would have no effect on an account
// with a digest hash, since checkPassword prefers that one and would go on accepting the old
// password.
void Store::setPassword(int32_t idx, const std::string& password) {
  const std::string hash = hashPassword(password, m_lightHashes);
  const std::string digestHash = hashPassword(passwordDigest(password), m_lightHashes);
  Sql::Transaction t(*m_db, "password");
  t.prepared("setPass").bind(idx).bind(hash).exec();
  t.prepared("setDigestHash").bind(idx).bind(digestHash).exec();
  t.commit();
}

// Here the plain password is unknown, so pass keeps the hash of the earlier one. It no longer
// counts: from now on the digest hash decides in checkPassword. Code that reads passHash from
// storedPassword must keep to the same preference.
void Store::setPasswordDigest(int32_t idx, const std::string& digest) {
  const std::string hash = hashPassword(digest, m_lightHashes);
  Sql::Transaction t(*m_db, "password");
  t.prepared("setDigestHash").bind(idx).bind(hash).exec();
  t.commit();
}

// An account has one token at a time: the old ones are deleted in the transaction that adds the
// new one. The returned text is the sole copy of the token, as the table keeps its digest; a lost
// token can be replaced but not read back.
std::string Store::issueToken(int32_t idx) {
  const std::string token = randomText(32);
  Sql::Transaction t(*m_db, "token");
  t.prepared("dropTokens").bind(idx).exec();
  t.prepared("addToken").bind(tokenDigest(token)).bind(idx).bind(int64_t(std::time(nullptr))).exec();
  t.commit();
  return token;
}

// The lookup works because tokenDigest has no salt: the same token gives the same digest, which is
// the table's primary key. Returns 0 for an empty or unknown token, a number that nextIdx does not
// hand out.
int32_t Store::tokenOwner(const std::string& token) {
  if (token.empty()) return 0;
  Sql::Transaction t(*m_db, "read");
  const Sql::Result r = t.prepared("tokenOwner").bind(tokenDigest(token)).exec();
  return r.empty() ? 0 : int32_t(r[0][0].integer());
}

// idx is the primary key, so a new login or a move to another room replaces the account's row. The
// 64-bit link number goes through a signed column and comes back unchanged in session().
void Store::setSession(int32_t idx, uint64_t link, uint32_t lobby, uint32_t room) {
  Sql::Transaction t(*m_db, "session");
  t.prepared("setSession").bind(idx).bind(int64_t(link)).bind(int64_t(lobby)).bind(int64_t(room)).exec();
  t.commit();
}

// Deletes the session just when it still belongs to this link. If link 5 logged the account in and
// link 9 did so later, the row names 9, and the closing of 5 deletes nothing.
void Store::endSession(int32_t idx, uint64_t link) {
  Sql::Transaction t(*m_db, "session");
  t.prepared("endSession").bind(idx).bind(int64_t(link)).exec();
  t.commit();
}

std::optional<Session> Store::session(int32_t idx) {
  Sql::Transaction t(*m_db, "read");
  const Sql::Result r = t.prepared("session").bind(idx).exec();
  if (r.empty()) return std::nullopt;
  return Session{uint64_t(r[0][0].integer()), uint32_t(r[0][1].integer()), uint32_t(r[0][2].integer())};
}

void Store::clearSessions() {
  Sql::Transaction t(*m_db, "session");
  t.prepared("clearSessions").exec();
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

// Deletes a room with what hangs on it, but leaves a multi-user room alone. The test for that is
// part of the dropRoom statement, so callers need not know the kind of the room.
bool Store::removePracticeRoom(uint32_t id) {
  Sql::Transaction t(*m_db, "room");
  t.prepared("dropRoom").bind(int64_t(id)).exec();
  // Must directly follow the delete, as changes() reports the latest write. Zero means that the
  // room does not exist or is a multi-user room, and its settings and lists then stay.
  if (t.prepared("changes").exec()[0][0].integer() == 0) return false;
  // SQLite may give the id of a deleted room to a later one, as the column has no AUTOINCREMENT.
  // Rows left behind would pass old bans and members on to the new room, and a leftover settings
  // row would make addRoomSettings fail. A new table keyed by room needs its delete here.
  for (const char* statement :
       {"dropRoomSettings", "dropRoomBlacks", "dropRoomBans", "dropMembers", "dropApplications"})
    t.prepared(statement).bind(int64_t(id)).exec();
  t.commit();
  return true;
}

int32_t Store::memberRole(uint32_t room, int32_t idx) {
  Sql::Transaction t(*m_db, "read");
  const Sql::Result r = t.prepared("memberRole").bind(int64_t(room)).bind(idx).exec();
  return r.empty() ? 0 : int32_t(r[0][0].integer());
}

// Records an application unless the user is a member, the room is full or an application is
// already there, tested in that order. The limit counts members, not waiting applications, so more
// users can apply than there are places; decideApplication counts again.
ApplyResult Store::applyForMembership(uint32_t room, int32_t idx, size_t limit) {
  Sql::Transaction t(*m_db, "membership");
  if (!t.prepared("memberRole").bind(int64_t(room)).bind(idx).exec().empty()) return ApplyResult::kAlreadyMember;
  if (size_t(t.prepared("memberCount").bind(int64_t(room)).exec()[0][0].integer()) >= limit) return ApplyResult::kFull;
  t.prepared("addApplication").bind(int64_t(room)).bind(idx).exec();
  // INSERT OR IGNORE skips an existing pair without an error, which shows as zero changed rows.
  if (t.prepared("changes").exec()[0][0].integer() == 0) return ApplyResult::kAppliedBefore;
  t.commit();
  return ApplyResult::kApplied;
}

// Settles one application and removes it whatever the decision. kApplied means that the decision
// was carried out, for a refusal as well as for an acceptance, so the caller has to remember which
// it asked for.
ApplyResult Store::decideApplication(uint32_t room, int32_t idx, bool accept, int32_t role, size_t limit) {
  Sql::Transaction t(*m_db, "membership");
  t.prepared("dropApplication").bind(int64_t(room)).bind(idx).exec();
  const bool applied = t.prepared("changes").exec()[0][0].integer() > 0;
  if (!t.prepared("memberRole").bind(int64_t(room)).bind(idx).exec().empty()) {
    // A user who became a member by another way, such as setMemberRole, may still have an
    // application waiting. The commit makes its removal last, although nothing else is done; the
    // existing role is not overwritten.
    t.commit();
    return ApplyResult::kAlreadyMember;
  }
  if (!applied) return ApplyResult::kNotApplied;
  if (accept) {
    // With a limit of 50 and 50 members the acceptance ends here. The application is used up all
    // the same because of the commit, so the user has to apply again once there is a place.
    if (size_t(t.prepared("memberCount").bind(int64_t(room)).exec()[0][0].integer()) >= limit) {
      t.commit();
      return ApplyResult::kFull;
    }
    t.prepared("setMember").bind(int64_t(room)).bind(idx).bind(role).exec();
  }
  t.commit();
  return ApplyResult::kApplied;
}

// Sets the role of a member and also makes a member of someone who is none, as the statement
// inserts or replaces. Neither a member limit nor a waiting application is looked at here.
void Store::setMemberRole(uint32_t room, int32_t idx, int32_t role) {
  Sql::Transaction t(*m_db, "membership");
  t.prepared("setMember").bind(int64_t(room)).bind(idx).bind(role).exec();
  t.commit();
}

bool Store::removeMember(uint32_t room, int32_t idx) {
  Sql::Transaction t(*m_db, "membership");
  t.prepared("dropMember").bind(int64_t(room)).bind(idx).exec();
  const bool removed = t.prepared("changes").exec()[0][0].integer() > 0;
  t.commit();
  return removed;
}

std::vector<std::pair<int32_t, int32_t>> Store::members(uint32_t room, size_t limit) {
  Sql::Transaction t(*m_db, "read");
  const Sql::Result r = t.prepared("members").bind(int64_t(room)).bind(int64_t(limit)).exec();
  std::vector<std::pair<int32_t, int32_t>> out;
  for (size_t i = 0; i < r.size(); ++i) out.emplace_back(int32_t(r[i][0].integer()), int32_t(r[i][1].integer()));
  return out;
}

std::vector<int32_t> Store::applications(uint32_t room, size_t limit) {
  Sql::Transaction t(*m_db, "read");
  const Sql::Result r = t.prepared("applications").bind(int64_t(room)).bind(int64_t(limit)).exec();
  std::vector<int32_t> out;
  for (size_t i = 0; i < r.size(); ++i) out.push_back(int32_t(r[i][0].integer()));
  return out;
}

// The ids are collected first and the reading transaction is closed, because removePracticeRoom
// opens one of its own for each room. The rooms go one by one, so an error in the middle leaves
// the earlier ones removed.
size_t Store::removePracticeRooms() {
  std::vector<uint32_t> ids;
  {
    Sql::Transaction t(*m_db, "read");
    const Sql::Result r = t.prepared("practiceRooms").exec();
    for (size_t i = 0; i < r.size(); ++i) ids.push_back(uint32_t(r[i][0].integer()));
  }
  size_t removed = 0;
  for (const uint32_t id : ids) removed += removePracticeRoom(id) ? 1 : 0;
  return removed;
}

// An empty password must stay empty. Hashing it would give a text that is not empty, and the room
// would then be shown as having a password.
uint32_t Store::createRoom(uint32_t lobby, int32_t owner, const std::string& name, const std::string& password,
                           const RoomSettings& settings, uint32_t kind) {
  return createHashedRoom(lobby, owner, name, password.empty() ? std::string() : hashPassword(password, m_lightHashes),
                          settings, kind);
}

// Stores the hash as given, so a caller who has already hashed the password can use it directly. A
// plain password passed here would be stored unhashed and would not verify.
uint32_t Store::createHashedRoom(uint32_t lobby, int32_t owner, const std::string& name, const std::string& hash,
                                 const RoomSettings& settings, uint32_t kind) {
  Sql::Transaction t(*m_db, "room");
  t.prepared("addRoom").bind(int64_t(lobby)).bind(owner).bind(name).bind(hash).exec();
  const uint32_t id = uint32_t(t.prepared("lastId").exec()[0][0].integer());
  if (kind == kMultiUserRoom) t.prepared("addMultiRoom").bind(int64_t(id)).exec();
  // Three of the settings come from the caller. The switches and texts in settings are not read; a
  // new room has the table's defaults for them until setRoomSwitch or setRoomText changes them.
  t.prepared("addRoomSettings")
      .bind(int64_t(id))
      .bind(int32_t(settings.scoreFlag))
      .bind(int32_t(settings.voteFlag))
      .bind(int32_t(settings.maxUsers))
      .exec();
  t.commit();
  return id;
}

void Store::setRoomPassword(uint32_t id, const std::string& password) {
  setRoomPasswordHash(id, password.empty() ? std::string() : hashPassword(password, m_lightHashes));
}

void Store::setRoomPasswordHash(uint32_t id, const std::string& hash) {
  Sql::Transaction t(*m_db, "room");
  t.prepared("setRoomPass").bind(int64_t(id)).bind(hash).exec();
  t.commit();
}

// The settings row is created first if it is missing, since an UPDATE of an absent row changes
// nothing and reports no error. The value of which is used as an index without a check, so a new
// switch needs its statement at the same place in kSwitchStatements.
void Store::setRoomSwitch(uint32_t id, RoomSwitch which, uint8_t value) {
  Sql::Transaction t(*m_db, "room");
  t.prepared("haveRoomSettings").bind(int64_t(id)).exec();
  t.prepared(kSwitchStatements[size_t(which)]).bind(int64_t(id)).bind(int32_t(value)).exec();
  t.commit();
}

void Store::setRoomText(uint32_t id, RoomText which, const std::string& text) {
  Sql::Transaction t(*m_db, "room");
  t.prepared("haveRoomSettings").bind(int64_t(id)).exec();
  t.prepared(kTextStatements[size_t(which)]).bind(int64_t(id)).bind(text).exec();
  t.commit();
}

// Returns whether the user was newly added; a repeated call gives false and leaves the list as it
// was. removeRoomBlack answers likewise, with false for a user who was not listed.
bool Store::addRoomBlack(uint32_t room, int32_t idx) {
  Sql::Transaction t(*m_db, "room");
  t.prepared("addRoomBlack").bind(int64_t(room)).bind(idx).exec();
  const bool added = t.prepared("changes").exec()[0][0].integer() > 0;
  t.commit();
  return added;
}

bool Store::removeRoomBlack(uint32_t room, int32_t idx) {
  Sql::Transaction t(*m_db, "room");
  t.prepared("dropRoomBlack").bind(int64_t(room)).bind(idx).exec();
  const bool removed = t.prepared("changes").exec()[0][0].integer() > 0;
  t.commit();
  return removed;
}

bool Store::inRoomBlack(uint32_t room, int32_t idx) {
  Sql::Transaction t(*m_db, "read");
  return t.prepared("isRoomBlack").bind(int64_t(room)).bind(idx).exec()[0][0].integer() > 0;
}

std::vector<int32_t> Store::roomBlacks(uint32_t room, size_t limit) {
  Sql::Transaction t(*m_db, "read");
  std::vector<int32_t> out;
  const Sql::Result r = t.prepared("roomBlacks").bind(int64_t(room)).bind(int64_t(limit)).exec();
  for (size_t i = 0; i < r.size(); ++i) out.push_back(int32_t(r[i][0].integer()));
  return out;
}

// Can be repeated in either direction: banning twice leaves one row, and lifting a ban that does
// not exist deletes nothing. The caller is not told whether anything changed.
void Store::setChatBan(uint32_t room, int32_t idx, bool banned) {
  Sql::Transaction t(*m_db, "room");
  t.prepared(banned ? "addBan" : "dropBan").bind(int64_t(room)).bind(idx).exec();
  t.commit();
}

bool Store::chatBanned(uint32_t room, int32_t idx) {
  Sql::Transaction t(*m_db, "read");
  return t.prepared("isBanned").bind(int64_t(room)).bind(idx).exec()[0][0].integer() > 0;
}

// The entry has a direction: idx has put black on the list, and inBlack(black, idx) stays as it
// was. This differs from friends, which are stored both ways.
bool Store::addBlack(int32_t idx, int32_t black) {
  Sql::Transaction t(*m_db, "blacks");
  t.prepared("addBlack").bind(idx).bind(black).exec();
  const bool added = t.prepared("changes").exec()[0][0].integer() > 0;
  t.commit();
  return added;
}

bool Store::removeBlack(int32_t idx, int32_t black) {
  Sql::Transaction t(*m_db, "blacks");
  t.prepared("dropBlack").bind(idx).bind(black).exec();
  const bool removed = t.prepared("changes").exec()[0][0].integer() > 0;
  t.commit();
  return removed;
}

bool Store::inBlack(int32_t idx, int32_t black) {
  Sql::Transaction t(*m_db, "read");
  return t.prepared("isBlack").bind(idx).bind(black).exec()[0][0].integer() > 0;
}

std::vector<int32_t> Store::blacksOf(int32_t idx, size_t limit) {
  Sql::Transaction t(*m_db, "read");
  std::vector<int32_t> out;
  const Sql::Result r = t.prepared("blacksOf").bind(idx).bind(int64_t(limit)).exec();
  for (size_t i = 0; i < r.size(); ++i) out.push_back(int32_t(r[i][0].integer()));
  return out;
}

// Buys the lines as one unit: payment and items are committed together or not at all. gold and
// silver are the total price, worked out by the caller; the price map is read here just for the
// days. after and added are meaningful only with kDone.
PurchaseResult Store::buy(int32_t payer, int32_t receiver, const std::vector<Purchase>& lines, int64_t gold,
                          int64_t silver, const std::map<uint32_t, GoodsPrice>& prices, size_t bagLimit, Account& after,
                          std::vector<BagItem>& added) {
  added.clear();
  // A receiver of 0 means that the payer buys for himself. Otherwise the items go to the
  // receiver's bag, whose space is what counts, while the payer's balance pays.
  const int32_t owner = receiver ? receiver : payer;
  char bought[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::strftime(bought, sizeof bought, "%Y-%m-%d %H:%M:%S", &local);
  Sql::Transaction t(*m_db, "purchase");
  if (t.prepared("accountByIdx").bind(owner).exec().empty()) return PurchaseResult::kNoAccount;
  const int64_t held = t.prepared("bagCount").bind(owner).exec()[0][0].integer();
  // A line takes one place in the bag, whatever its amount. With 98 items held and a limit of 100,
  // two lines fit, while three give 101 and are refused before anything is paid.
  if (size_t(held) + lines.size() > bagLimit) return PurchaseResult::kNoSpace;
  // The pay statement tests the balance and takes the money in one step, so no balance can fall
  // below zero here. Zero changed rows mean too little gold, too little silver or an unknown
  // payer; the three are reported alike as kNoMoney.
  t.prepared("pay").bind(gold).bind(silver).bind(payer).exec();
  if (t.prepared("changes").exec()[0][0].integer() != 1) {
    t.abort();
    return PurchaseResult::kNoMoney;
  }
  for (const Purchase& line : lines) {
    BagItem item;
    item.goods = line.goods;
    // The amount lengthens the time of one item instead of adding items: 30 days with an amount of
    // 3 make 90 days. An amount of 0 or less counts as 1. at() throws when the price map lacks the
    // goods, so callers must have checked the lines before.
    item.days = prices.at(line.goods).days * std::max<int32_t>(1, line.amount);
    item.bought = bought;
    t.prepared("addItem").bind(owner).bind(int64_t(item.goods)).bind(item.days).bind(item.bought).exec();
    item.id = t.prepared("lastId").exec()[0][0].integer();
    added.push_back(item);
  }
  // Read after the payment but inside the same transaction, so after shows the new balance.
  const Sql::Result r = t.prepared("accountByIdx").bind(payer).exec();
  if (r.empty()) {
    t.abort();
    added.clear();
    return PurchaseResult::kNoAccount;
  }
  after = accountOf(r[0]);
  t.commit();
  return PurchaseResult::kDone;
}

int32_t Store::missionsDone(int32_t idx) {
  Sql::Transaction t(*m_db, "read");
  const Sql::Result r = t.prepared("missionsDone").bind(idx).exec();
  return r.empty() ? 0 : int32_t(r[0][0].integer());
}

// Missions are finished strictly in order: with 2 done, just step 3 is accepted. As the new count
// and the reward are committed together, a repeated request for step 3 then finds 3 done and pays
// nothing.
bool Store::finishMission(int32_t idx, int32_t step, int32_t gold, int32_t silver) {
  Sql::Transaction t(*m_db, "mission");
  const Sql::Result r = t.prepared("missionsDone").bind(idx).exec();
  const int32_t done = r.empty() ? 0 : int32_t(r[0][0].integer());
  if (step != done + 1) return false;
  t.prepared("setMissionsDone").bind(idx).bind(step).exec();
  t.prepared("reward").bind(idx).bind(gold).bind(silver).exec();
  t.commit();
  return true;
}

// Gives the gift once an account. The tests run from the final to the passing: already given, too
// few missions done, bag full. After kNotDue or kNoSpace a later call can still succeed, because
// mission_gifts is written just along with the item.
MissionGiftResult Store::giveMissionGift(int32_t idx, int32_t before, uint32_t goods, int32_t days, size_t bagLimit,
                                         BagItem& item) {
  char bought[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::strftime(bought, sizeof bought, "%Y-%m-%d %H:%M:%S", &local);
  Sql::Transaction t(*m_db, "mission gift");
  if (!t.prepared("missionGift").bind(idx).exec().empty()) return MissionGiftResult::kAlreadyGiven;
  const Sql::Result r = t.prepared("missionsDone").bind(idx).exec();
  // before is the number of missions that must be done, and an account without a row has done 0.
  // With before at 5, a count of 4 is refused and 5 is enough.
  if ((r.empty() ? 0 : int32_t(r[0][0].integer())) < before) return MissionGiftResult::kNotDue;
  if (size_t(t.prepared("bagCount").bind(idx).exec()[0][0].integer()) >= bagLimit) return MissionGiftResult::kNoSpace;
  item = BagItem();
  item.goods = goods;
  item.days = days;
  item.bought = bought;
  t.prepared("addItem").bind(idx).bind(int64_t(goods)).bind(days).bind(item.bought).exec();
  item.id = t.prepared("lastId").exec()[0][0].integer();
  // This row marks the gift as given, and it outlasts the item: dropping the item from the bag
  // later does not make the gift due again.
  t.prepared("addMissionGift").bind(idx).bind(item.id).exec();
  t.commit();
  return MissionGiftResult::kGiven;
}

std::vector<BagItem> Store::bag(int32_t owner, size_t limit) {
  Sql::Transaction t(*m_db, "read");
  std::vector<BagItem> out;
  const Sql::Result r = t.prepared("bag").bind(owner).bind(int64_t(limit)).exec();
  for (size_t i = 0; i < r.size(); ++i) {
    BagItem item;
    item.id = r[i][0].integer();
    item.goods = uint32_t(r[i][1].integer());
    item.status = uint8_t(r[i][2].integer());
    item.days = int32_t(r[i][3].integer());
    item.bought = r[i][4].bytes();
    item.inUse = r[i][5].integer() != 0;
    out.push_back(item);
  }
  return out;
}

// Drops all the items or none. An id that does not exist or belongs to someone else ends the whole
// request, and so does an id listed twice, because its second delete finds no row. An empty list
// succeeds.
bool Store::dropItems(int32_t owner, const std::vector<int64_t>& ids) {
  Sql::Transaction t(*m_db, "bag");
  for (const int64_t id : ids) {
    t.prepared("dropItem").bind(id).bind(owner).exec();
    if (t.prepared("changes").exec()[0][0].integer() != 1) {
      t.abort();
      return false;
    }
  }
  t.commit();
  return true;
}

bool Store::useItem(int32_t owner, int64_t id) {
  Sql::Transaction t(*m_db, "bag");
  t.prepared("useItem").bind(id).bind(owner).exec();
  // SQLite counts the rows an UPDATE matches, even when the value stays the same. An item already
  // in use therefore gives true again; false means that the owner has no such item.
  const bool used = t.prepared("changes").exec()[0][0].integer() == 1;
  t.commit();
  return used;
}

// A friendship is two rows, one for each side, written in one transaction. That lets areFriends
// and friendsOf look at one side alone. Existing rows are ignored, so the call can be repeated.
void Store::addFriends(int32_t a, int32_t b) {
  Sql::Transaction t(*m_db, "friends");
  t.prepared("addFriend").bind(a).bind(b).exec();
  t.prepared("addFriend").bind(b).bind(a).exec();
  t.commit();
}

bool Store::removeFriends(int32_t a, int32_t b) {
  Sql::Transaction t(*m_db, "friends");
  t.prepared("dropFriend").bind(a).bind(b).exec();
  // Read before the second delete, which would replace the count. The answer comes from one side,
  // which is enough as long as both rows are written and deleted together.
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

// Works like issueToken but on a table of its own, so a new web token leaves the account's login
// token valid, and the other way round.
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

// Sender and receiver share one row. Both kept flags start at 1 by the table's defaults, which
// puts the mail into the inbox of one and the sent box of the other. Whether the receiver exists
// is not tested here.
int64_t Store::sendMail(int32_t sender, int32_t receiver, const std::string& title, const std::string& content) {
  Sql::Transaction t(*m_db, "mail");
  t.prepared("addMail").bind(sender).bind(receiver).bind(title).bind(content).bind(int64_t(std::time(nullptr))).exec();
  const int64_t id = t.prepared("lastId").exec()[0][0].integer();
  t.commit();
  return id;
}

// The newest mails come first. The offset counts from that end, so mail arriving between two pages
// shifts the rest, and the next page may repeat an entry.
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

// Finds a mail for its sender or its receiver, as long as that side has not deleted it; for others
// it gives nothing, just as for an unknown id.
std::optional<Mail> Store::readMail(int32_t idx, int64_t id) {
  Sql::Transaction t(*m_db, "mail");
  const Sql::Result r = t.prepared("mail").bind(id).bind(idx).exec();
  if (r.empty()) return std::nullopt;
  Mail m = mailOf(r[0]);
  // Only the receiver's first reading sets the time; the sender may open the mail without marking
  // it. m.read is set as well, so the returned mail agrees with the stored row.
  if (m.receiver == idx && m.read == 0) {
    m.read = int64_t(std::time(nullptr));
    t.prepared("markRead").bind(id).bind(m.read).bind(idx).exec();
  }
  t.commit();
  return m;
}

// Clears the flag of the side that idx stands for; the row stays, and the other side keeps its
// view. Someone who wrote to himself loses it from both boxes at once.
bool Store::deleteMail(int32_t idx, int64_t id) {
  Sql::Transaction t(*m_db, "mail");
  t.prepared("dropReceived").bind(id).bind(idx).exec();
  // Taken between the two updates, because the second one replaces what changes() reports. The sum
  // is 1 in the usual case, 2 for a mail to oneself and 0 when nothing was found.
  int64_t changed = t.prepared("changes").exec()[0][0].integer();
  t.prepared("dropSent").bind(id).bind(idx).exec();
  changed += t.prepared("changes").exec()[0][0].integer();
  t.commit();
  return changed > 0;
}

// Moves the price of a gift in one transaction: the sender pays, the receiver is credited, the
// room gets its share and the gift is recorded. A receiver or a room of 0 leaves out its part.
// False means too little money or an unknown sender.
bool Store::sendGift(int32_t sender, int32_t receiver, uint32_t goods, uint32_t count, const GiftPrice& price,
                     Account& after, Account* receiverAfter, uint32_t room) {
  // Both factors are widened first, as the product can exceed 32 bits: 50000 times 50000 is
  // 2500000000.
  const int64_t cost = int64_t(price.value) * int64_t(count);
  // Just one of the two sums is not zero. The pay statement tests both balances, and a demand of 0
  // passes for the unused currency, so one statement serves both.
  const int64_t gold = price.silver ? 0 : cost;
  const int64_t silver = price.silver ? cost : 0;
  Sql::Transaction t(*m_db, "gift");
  t.prepared("pay").bind(gold).bind(silver).bind(sender).exec();
  if (t.prepared("changes").exec()[0][0].integer() != 1) {
    t.abort();
    return false;
  }
  // The receiver gets the full cost in silver, even when the sender paid in gold. The statement
  // stops at 2147483647, the most that the 32-bit field of Account holds.
  if (receiver != 0) t.prepared("credit").bind(cost).bind(receiver).exec();
  // The division drops the remainder: a cost of 95 brings the room 9, and a cost of 9 brings
  // nothing. The share is added on top and not taken from what the receiver gets.
  if (room != 0 && cost / kRoomSharePart > 0) {
    // Makes a row with 0 for a multi-user room that has none yet. For a practice room it inserts
    // nothing, so the raise that follows finds no row and the share is dropped without an error.
    t.prepared("addIncome").bind(int64_t(room)).exec();
    t.prepared("raiseIncome").bind(int64_t(room)).bind(cost / kRoomSharePart).exec();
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
  // Read after the payment and the credit, so both accounts show their new balances. The receiver
  // is looked up just when the caller asks for it, and an unknown receiver leaves receiverAfter
  // unchanged without failing the gift.
  const Sql::Result other =
      receiver != 0 && receiverAfter ? t.prepared("accountByIdx").bind(receiver).exec() : Sql::Result();
  if (r.empty()) {
    t.abort();
    return false;
  }
  after = accountOf(r[0]);
  if (receiverAfter && !other.empty()) *receiverAfter = accountOf(other[0]);
  t.commit();
  return true;
}

// Sums the gifts by partner and goods. The first number of an entry is the other side: the
// receiver when sent is true, the sender when it is false.
std::vector<GiftTotal> Store::giftTotals(int32_t idx, bool sent, size_t limit) {
  Sql::Transaction t(*m_db, "read");
  std::vector<GiftTotal> out;
  const Sql::Result r = t.prepared(sent ? "giftsSent" : "giftsReceived").bind(idx).bind(int64_t(limit)).exec();
  for (size_t i = 0; i < r.size(); ++i)
    out.push_back({int32_t(r[i][0].integer()), uint32_t(r[i][1].integer()), r[i][2].integer()});
  return out;
}

// Ranks pairs of receiver and goods, so one user may appear several times with different goods.
// Gifts without a receiver are left out, and equal totals are ordered by number to keep the
// ranking stable.
std::vector<GiftTotal> Store::giftRanking(size_t limit) {
  Sql::Transaction t(*m_db, "read");
  std::vector<GiftTotal> out;
  const Sql::Result r = t.prepared("giftRanking").bind(int64_t(limit)).exec();
  for (size_t i = 0; i < r.size(); ++i)
    out.push_back({int32_t(r[i][0].integer()), uint32_t(r[i][1].integer()), r[i][2].integer()});
  return out;
}

int64_t Store::roomIncome(uint32_t room) {
  Sql::Transaction t(*m_db, "read");
  const Sql::Result r = t.prepared("income").bind(int64_t(room)).exec();
  return r.empty() ? 0 : r[0][0].integer();
}

std::vector<RoomCollection> Store::roomCollections(uint32_t room, size_t limit) {
  Sql::Transaction t(*m_db, "read");
  const Sql::Result r = t.prepared("collections").bind(int64_t(room)).bind(int64_t(limit)).exec();
  std::vector<RoomCollection> out;
  for (size_t i = 0; i < r.size(); ++i) out.push_back({r[i][0].integer(), r[i][1].bytes()});
  return out;
}

// Pays the room's waiting income to the owner in silver and records the collection. Returns the
// amount, or 0 when nothing was waiting or the account is unknown; after is set just when
// something was paid. That owner really owns the room is for the caller to ensure.
int64_t Store::collectRoomIncome(uint32_t room, int32_t owner, Account& after) {
  char created[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::strftime(created, sizeof created, "%Y-%m-%d %H:%M:%S", &local);
  Sql::Transaction t(*m_db, "income");
  const Sql::Result r = t.prepared("income").bind(int64_t(room)).exec();
  const int64_t amount = r.empty() ? 0 : r[0][0].integer();
  if (amount <= 0) return 0;
  // Clearing and crediting belong to one transaction, so that the same income cannot be collected
  // twice or vanish halfway. The row itself stays with 0 and is raised again by the next gift.
  t.prepared("clearIncome").bind(int64_t(room)).exec();
  t.prepared("credit").bind(amount).bind(owner).exec();
  t.prepared("addCollection").bind(int64_t(room)).bind(amount).bind(std::string(created)).exec();
  const Sql::Result account = t.prepared("accountByIdx").bind(owner).exec();
  // The credit above changes no row for an unknown account and reports no error. This test notices
  // it, and the abort keeps the income waiting instead of clearing it for nobody.
  if (account.empty()) {
    t.abort();
    return 0;
  }
  after = accountOf(account[0]);
  t.commit();
  return amount;
}

// An empty text means either a room without a password or no such room; callers who need the
// difference must ask room() first.
std::string Store::roomPasswordHash(uint32_t id) {
  Sql::Transaction t(*m_db, "read");
  const Sql::Result r = t.prepared("roomPass").bind(int64_t(id)).exec();
  return r.empty() ? std::string() : r[0][0].bytes();
}

}  // namespace velaworld
