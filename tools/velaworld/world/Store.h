#pragma once
// The world's state in SQLite ("world.db" in the data folder): accounts with
// password hashes, tokens, sessions, lobbies and rooms. Every value from outside
// is a bound parameter.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "velaworld/world/PasswordChecks.h"

namespace Sql {
class Connection;
}

namespace velaworld {

struct Account {
  int32_t idx = 0;
  std::string name;
  std::string nick;
  int32_t gold = 0;
  int32_t silver = 0;
};

// Where a logged-in account is: its lobby link, the lobby and the room (0: none).
struct Session {
  uint64_t link = 0;
  uint32_t lobby = 0;
  uint32_t room = 0;
};

struct Lobby {
  uint32_t id = 0;
  uint32_t section = 0;
  std::string sectionName;
  std::string name;
};

// The switches and texts of a room its owner sets.
struct RoomSettings {
  uint8_t scoreFlag = 0;
  uint8_t voteFlag = 0;
  uint8_t maxUsers = 50;
  uint8_t closed = 0;     // the room state switch: 1 closed to all but its owner
  uint8_t denyUsers = 0;  // the private switch: 1 closed to players without a room role
  uint8_t inOut = 1;      // entry and exit notices
  uint8_t getMic = 1;
  uint8_t onMic = 1;
  uint8_t allChat = 1;  // 0: only the owner speaks in the room chat
  std::string affiche;
  std::string salutatory;
  std::string logo;
};

// The switches a setting request changes, by the column each is kept in.
enum class RoomSwitch { kClosed, kDenyUsers, kInOut, kGetMic, kOnMic, kAllChat };
// The texts a setting request changes.
enum class RoomText { kName, kAffiche, kSalutatory, kLogo };

// Room kinds as the room lists carry them.
constexpr uint32_t kMultiUserRoom = 0;
constexpr uint32_t kPracticeRoom = 2;

struct Room {
  uint32_t id = 0;
  uint32_t kind = kPracticeRoom;
  uint32_t lobby = 0;
  int32_t owner = 0;
  std::string name;
  bool hasPassword = false;
  RoomSettings settings;
};

// An item of an account's bag.
struct BagItem {
  int64_t id = 0;  // the global id
  uint32_t goods = 0;
  uint8_t status = 0;
  int32_t days = 0;
  std::string bought;  // "YYYY-MM-DD HH:MM:SS"
  bool inUse = false;
};

// What a goods item of the shop's catalogue costs and how long it lasts.
struct GoodsPrice {
  int32_t coin = 0;
  bool silver = false;  // paid in silver, else gold
  int32_t days = 0;
};

// One line of a purchase: the goods and how many (or how many periods).
struct Purchase {
  uint32_t goods = 0;
  uint8_t amount = 0;
};

enum class PurchaseResult { kDone, kNoMoney, kNoSpace, kNoAccount };

enum class ApplyResult { kApplied, kAlreadyMember, kAppliedBefore, kFull, kNotApplied };

enum class MissionGiftResult { kGiven, kAlreadyGiven, kNotDue, kNoSpace };

// What a gift costs, from the shop's gift catalogue.
struct GiftPrice {
  int32_t value = 0;
  bool silver = false;  // paid in silver, else gold
};

struct GiftTotal {
  int32_t other = 0;  // the receiver of sent gifts, the sender of received ones
  uint32_t goods = 0;
  int64_t count = 0;
};

// A collection of a room's income: the amount and when ("YYYY-MM-DD HH:MM:SS").
struct RoomCollection {
  int64_t amount = 0;
  std::string created;
};

// A mail between two accounts; title and content as the client sent them.
struct Mail {
  int64_t id = 0;
  int32_t sender = 0;
  int32_t receiver = 0;
  std::string title;
  std::string content;
  int64_t created = 0;
  int64_t read = 0;  // 0 while unread
};

class Store {
 public:
  // Opens or creates the database; seeds three login accounts, two lobbies and a
  // multi-user room of each (its deputy owner and two members accounts of their own, with
  // no password) into a new one.
  // seeds: (account, password) pairs; missing passwords are generated and written to
  // "seeded-accounts.txt" (mode 0600).
  // lightHashes: passwords hashed with the least work (tests).
  explicit Store(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& seeds = {},
                 bool lightHashes = false);
  ~Store();

  // The file the generated passwords of a new database went to; empty when none were.
  const std::string& seededPasswordFile() const { return m_seededFile; }

  // A new account with the next free idx; 0 when the name is taken.
  int32_t addAccount(const std::string& name, const std::string& password, const std::string& nick);
  std::optional<Account> accountByName(const std::string& name);
  std::optional<Account> accountByIdx(int32_t idx);
  bool checkPassword(int32_t idx, const std::string& password);
  // The hashes a password check of the account compares with (empty ones: no account).
  StoredPassword storedPassword(int32_t idx);
  // The password change works on the MD5 digests of the passwords (lower-case hex).
  bool checkPasswordDigest(int32_t idx, const std::string& digest);
  void setPasswordDigest(int32_t idx, const std::string& digest);
  void setPassword(int32_t idx, const std::string& password);

  // A new token for the account.
  std::string issueToken(int32_t idx);
  // The account a token belongs to, 0 when none.
  int32_t tokenOwner(const std::string& token);

  // The session of the lobby link numbered `link`; ending it leaves a session of another
  // link of the account.
  void setSession(int32_t idx, uint64_t link, uint32_t lobby, uint32_t room);
  void endSession(int32_t idx, uint64_t link);
  std::optional<Session> session(int32_t idx);
  // No link outlives the world: the sessions of a previous run.
  void clearSessions();

  std::vector<Lobby> lobbies();
  std::vector<Room> rooms(uint32_t lobby);
  std::optional<Room> room(uint32_t id);
  // A new room; its id.
  uint32_t createRoom(uint32_t lobby, int32_t owner, const std::string& name, const std::string& password,
                      const RoomSettings& settings = {}, uint32_t kind = kPracticeRoom);
  // The same with the password's hash made already (empty: no password).
  uint32_t createHashedRoom(uint32_t lobby, int32_t owner, const std::string& name, const std::string& passwordHash,
                            const RoomSettings& settings = {}, uint32_t kind = kPracticeRoom);
  // A practice room taken away with its settings and lists; false for a multi-user room
  // or none.
  bool removePracticeRoom(uint32_t id);
  // All practice rooms (at start: no one is in them); how many.
  size_t removePracticeRooms();

  // Room membership: the members' roles (0: no member) and the applications. A room
  // holds at most `limit` members.
  int32_t memberRole(uint32_t room, int32_t idx);
  ApplyResult applyForMembership(uint32_t room, int32_t idx, size_t limit);
  // The application of idx accepted (it becomes a member with `role`) or refused; gone
  // either way.
  ApplyResult decideApplication(uint32_t room, int32_t idx, bool accept, int32_t role, size_t limit);
  void setMemberRole(uint32_t room, int32_t idx, int32_t role);
  bool removeMember(uint32_t room, int32_t idx);
  // (idx, role) of the members.
  std::vector<std::pair<int32_t, int32_t>> members(uint32_t room, size_t limit);
  std::vector<int32_t> applications(uint32_t room, size_t limit);
  // The hash of the room's password (empty: none, or no such room); checked off the loop.
  std::string roomPasswordHash(uint32_t id);
  // An empty password takes the room's away.
  void setRoomPassword(uint32_t id, const std::string& password);
  void setRoomPasswordHash(uint32_t id, const std::string& hash);
  void setRoomSwitch(uint32_t id, RoomSwitch which, uint8_t value);
  void setRoomText(uint32_t id, RoomText which, const std::string& text);

  // A room's black list: its players may not enter. Adding: false when already there.
  bool addRoomBlack(uint32_t room, int32_t idx);
  bool removeRoomBlack(uint32_t room, int32_t idx);
  bool inRoomBlack(uint32_t room, int32_t idx);
  std::vector<int32_t> roomBlacks(uint32_t room, size_t limit);
  // Players whose room chat is banned.
  void setChatBan(uint32_t room, int32_t idx, bool banned);
  bool chatBanned(uint32_t room, int32_t idx);

  // An account's black list. Adding: false when already there.
  bool addBlack(int32_t idx, int32_t black);
  bool removeBlack(int32_t idx, int32_t black);
  bool inBlack(int32_t idx, int32_t black);
  std::vector<int32_t> blacksOf(int32_t idx, size_t limit);

  // A purchase paid and put into the buyer's bag (or, with a receiver, into the
  // receiver's) in one transaction: nothing changes unless all of it does. The payer's
  // balances after it come back in `after`, the new items in `added`.
  PurchaseResult buy(int32_t payer, int32_t receiver, const std::vector<Purchase>& lines, int64_t gold, int64_t silver,
                     const std::map<uint32_t, GoodsPrice>& prices, size_t bagLimit, Account& after,
                     std::vector<BagItem>& added);
  std::vector<BagItem> bag(int32_t owner, size_t limit);

  // The newbie missions an account finished (0 to 5).
  int32_t missionsDone(int32_t idx);
  // Mission `step` finished and its reward paid in one transaction; false (nothing
  // changed) unless it is the one after those finished.
  bool finishMission(int32_t idx, int32_t step, int32_t gold, int32_t silver);
  // The missions' gift, an item of `goods` lasting `days`, put into the bag once an account
  // (with the gift noted in one transaction) when at least `before` missions are done.
  MissionGiftResult giveMissionGift(int32_t idx, int32_t before, uint32_t goods, int32_t days, size_t bagLimit,
                                    BagItem& item);
  // Items taken out of the bag; false when one is not the owner's (nothing is taken then).
  bool dropItems(int32_t owner, const std::vector<int64_t>& ids);
  // The item put to use: false when it is not the owner's.
  bool useItem(int32_t owner, int64_t id);

  // Friends: both ways at once.
  void addFriends(int32_t a, int32_t b);
  // False when they were not friends.
  bool removeFriends(int32_t a, int32_t b);
  bool areFriends(int32_t a, int32_t b);
  std::vector<int32_t> friendsOf(int32_t idx, size_t limit);

  // A token of the web services for the account (the game's token is kept).
  std::string issueWebToken(int32_t idx);
  int32_t webTokenOwner(const std::string& token);

  // A new mail; its id.
  int64_t sendMail(int32_t sender, int32_t receiver, const std::string& title, const std::string& content);
  // The mails of the account's inbox (or sent box) not deleted from it, newest first.
  std::vector<Mail> mails(int32_t idx, bool inbox, int64_t offset, int64_t limit);
  int64_t mailCount(int32_t idx, bool inbox);
  int64_t unreadCount(int32_t idx);
  // A mail its sender or receiver reads; the receiver's first read marks it read.
  std::optional<Mail> readMail(int32_t idx, int64_t id);
  // Deletes the mail from the account's side; false when it has none.
  bool deleteMail(int32_t idx, int64_t id);

  // A gift paid by the sender, credited to the receiver (0: the room) in silver at its
  // price and written to the gift log in one transaction; false (and nothing changed) when
  // the sender's coins do not cover it. The balances after it come back in the accounts.
  // Sent in a multi-user room (`room`), a tenth of the price goes to the room's income.
  bool sendGift(int32_t sender, int32_t receiver, uint32_t goods, uint32_t count, const GiftPrice& price,
                Account& after, Account* receiverAfter = nullptr, uint32_t room = 0);
  // The gifts an account sent (or received), summed by the other account and the goods.
  std::vector<GiftTotal> giftTotals(int32_t idx, bool sent, size_t limit);
  // The most gifts received, by receiver and goods, most first (`other` the receiver).
  std::vector<GiftTotal> giftRanking(size_t limit);

  // A multi-user room's income from its gifts, waiting to be collected; the collections
  // made, newest first.
  int64_t roomIncome(uint32_t room);
  std::vector<RoomCollection> roomCollections(uint32_t room, size_t limit);
  // The waiting income credited to the owner in silver and noted as a collection in one
  // transaction; the amount (0: nothing waited, nothing changed), the owner's balances
  // after it in `after`.
  int64_t collectRoomIncome(uint32_t room, int32_t owner, Account& after);

 private:
  void seed(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& seeds);

  std::unique_ptr<Sql::Connection> m_db;
  bool m_lightHashes = false;
  std::string m_seededFile;
};

}  // namespace velaworld
