// The velaworld program as scripts/run starts it: a child on ports the system picks,
// ended by SIGTERM or killed outright, and started again on the same data folder.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "WireClient.h"
#include "WorldProcess.h"
#include "support/TempDir.h"

namespace worldtest {
namespace {

using namespace worldwire;

// The seeded accounts' passwords of a new world, from the file it wrote.
std::map<std::string, std::string> seededPasswords(const std::string& data) {
  // Each line is an account, a blank and its password. The split is at the first blank, so any
  // later one would stay in the password; a line without a blank is skipped.
  std::map<std::string, std::string> out;
  const std::string text = testsupport::readFile(data + "/seeded-accounts.txt");
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    // On a last line without a newline, end is npos and the length is far too large, which substr
    // cuts to the rest of the text.
    const std::string line = text.substr(at, end - at);
    const size_t blank = line.find(' ');
    if (blank != std::string::npos) out[line.substr(0, blank)] = line.substr(blank + 1);
    // Without this break, npos + 1 would wrap to 0 and the loop would read the file from the start
    // again.
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// Uses a link of its own for one request. The result is the world's code, or -100 when the link
// can't be opened and -101 when sending or receiving fails, so a broken link is not taken for a
// refused password.
int32_t authenticate(uint16_t port, const std::string& account, const std::string& password, std::string* token) {
  WireClient auth;
  if (!auth.connect(port)) return -100;
  Bytes fields;
  PutText(fields, account);
  PutText(fields, password);
  Request reply;
  // The real program checks the password with its full Argon2 cost, slow on a loaded machine.
  if (!auth.sendAuth(2, 2, fields) || !auth.receive(ac::FrameSource::kAuth, nullptr, reply, 20000)) return -101;
  // The token follows the four-byte result; a caller that needs just the result may pass null.
  if (token) *token = textAt(reply.fields, 4);
  return int32_t(u32At(reply.fields, 0));
}

// Logs into the lobby and creates a room; its id (0 on failure).
uint32_t createRoom(WorldProcess& world, const std::string& token, const std::string& name) {
  WireClient lobby;
  if (!lobby.connect(world.ports["lobby"])) return 0;
  Bytes login;
  PutText(login, token);
  PutText(login, "1.000000");
  Request reply;
  // The login goes out without a key, since the key comes in its reply.
  if (!lobby.sendUntyped(1, 3, login) || !lobby.receive(ac::FrameSource::kLobby, nullptr, reply)) return 0;
  // The text after the result word becomes the key for the keyed frames that follow on this link.
  const ac::CipherKey key = ac::KeyFromText(textAt(reply.fields, 4).c_str());
  Bytes fields;
  PutText(fields, name);
  // Four zero bytes stand between the name and the last text, which is left empty.
  for (int i = 0; i < 4; ++i) PutU8(fields, 0);
  PutText(fields, "");
  if (!lobby.sendKeyed(0x5B, 65, 4, fields, key) || !lobby.receiveCommand(ac::FrameSource::kLobby, &key, 65, reply))
    return 0;
  // The room id at offset 8 counts only when the result word is 0, so a refusal also gives 0.
  return u32At(reply.fields, 0) == 0 ? u32At(reply.fields, 8) : 0;
}

// Logs into the lobby and puts idx on the account's black list; false on failure.
bool addBlack(WorldProcess& world, const std::string& token, uint32_t idx) {
  WireClient lobby;
  if (!lobby.connect(world.ports["lobby"])) return false;
  Bytes login;
  PutText(login, token);
  PutText(login, "1.000000");
  Request reply;
  if (!lobby.sendUntyped(1, 3, login) || !lobby.receive(ac::FrameSource::kLobby, nullptr, reply)) return false;
  const ac::CipherKey key = ac::KeyFromText(textAt(reply.fields, 4).c_str());
  Bytes fields;
  PutU32(fields, idx);
  // Sending, receiving and the result are checked in that order, and the result is read only once
  // a reply is there. A true return therefore means that the world has answered the entry with
  // success.
  return lobby.sendKeyed(0x5B, 13, 4, fields, key) && lobby.receiveCommand(ac::FrameSource::kLobby, &key, 13, reply) &&
         u32At(reply.fields, 0) == 0;
}

// The idxs of the account's black list.
std::vector<uint32_t> listedBlacks(WorldProcess& world, const std::string& token) {
  WireClient lobby;
  // A failure at any step returns this empty list, so a comparison with a list that has entries
  // will catch it.
  std::vector<uint32_t> out;
  if (!lobby.connect(world.ports["lobby"])) return out;
  Bytes login;
  PutText(login, token);
  PutText(login, "1.000000");
  Request reply;
  if (!lobby.sendUntyped(1, 5, login) || !lobby.receive(ac::FrameSource::kLobby, nullptr, reply)) return out;
  const ac::CipherKey key = ac::KeyFromText(textAt(reply.fields, 4).c_str());
  if (!lobby.sendKeyed(0x5B, 17, 6, {0}, key) || !lobby.receiveCommand(ac::FrameSource::kLobby, &key, 17, reply))
    return out;
  // The list in a text: its count, two unread bytes, then (idx, lobby, room) entries.
  for (uint32_t i = 0, n = u32At(reply.fields, 4); i < n; ++i) out.push_back(u32At(reply.fields, 8 + 12 * i));
  return out;
}

// The room ids of the lobby's extended room list.
std::vector<uint32_t> listedRooms(WorldProcess& world, const std::string& token) {
  WireClient lobby;
  // A failed login or request also gives an empty list, the same answer as a lobby without rooms.
  std::vector<uint32_t> out;
  if (!lobby.connect(world.ports["lobby"])) return out;
  Bytes login;
  PutText(login, token);
  PutText(login, "1.000000");
  Request reply;
  if (!lobby.sendUntyped(1, 5, login) || !lobby.receive(ac::FrameSource::kLobby, nullptr, reply)) return out;
  const ac::CipherKey key = ac::KeyFromText(textAt(reply.fields, 4).c_str());
  if (!lobby.sendKeyed(0x5B, 68, 6, {0, 0, 0, 2}, key) ||
      !lobby.receiveCommand(ac::FrameSource::kLobby, &key, 68, reply))
    return out;
  size_t at = 4;
  for (uint32_t i = 0, n = u32At(reply.fields, 0); i < n; ++i) {
    out.push_back(u32At(reply.fields, at));
    // Four bytes of id and one more byte, then a text, two bytes, a text, four bytes and a text.
    // The texts vary in length, so a room can be found only by walking through those before it.
    at += 5;
    textAt(reply.fields, at, &at);
    at += 2;
    textAt(reply.fields, at, &at);
    at += 4;
    textAt(reply.fields, at, &at);
  }
  return out;
}

// An account's lobby link and its link into a room, opened with the token of an auth.
struct Visitor {
  // Both links stay open as long as the visitor lives, and each has its own key, taken from its
  // own login reply.
  WireClient lobby, room;
  ac::CipherKey lobbyKey, roomKey;
  // One counter serves both links, so no number is used twice by the same visitor.
  uint32_t sequence = 10;

  // A roomId of 0 creates a room and hands its id back, so the first visitor makes the room and
  // the next one, given the same variable, enters it.
  bool enter(WorldProcess& world, const std::string& account, const std::string& password, uint32_t& roomId) {
    std::string token;
    if (authenticate(world.ports["auth"], account, password, &token) != 0) return false;
    Bytes login;
    PutText(login, token);
    PutText(login, "1.000000");
    Request reply;
    if (!lobby.connect(world.ports["lobby"]) || !lobby.sendUntyped(1, sequence++, login) ||
        !lobby.receive(ac::FrameSource::kLobby, nullptr, reply))
      return false;
    lobbyKey = ac::KeyFromText(textAt(reply.fields, 4).c_str());
    if (roomId == 0) {
      Bytes fields;
      PutText(fields, "Gifts");
      for (int i = 0; i < 4; ++i) PutU8(fields, 0);
      PutText(fields, "");
      if (!lobby.sendKeyed(0x5B, 65, sequence++, fields, lobbyKey) ||
          !lobby.receiveCommand(ac::FrameSource::kLobby, &lobbyKey, 65, reply))
        return false;
      roomId = u32At(reply.fields, 8);
    }
    // The same body of token and text logs into the room server.
    if (!room.connect(world.ports["room"]) || !room.sendUntyped(1001, sequence++, login) ||
        !room.receive(ac::FrameSource::kRoom, nullptr, reply))
      return false;
    // Here the key text stands at offset 0; in the lobby's reply a result word comes before it.
    roomKey = ac::KeyFromText(textAt(reply.fields, 0).c_str());
    Bytes enter;
    PutU32(enter, roomId);
    PutText(enter, "");
    // The first byte of the reply must be 1, which means entered; an answer with another value
    // counts as failure.
    return room.sendKeyed(0x41, 1002, sequence++, enter, roomKey) &&
           room.receiveCommand(ac::FrameSource::kRoom, &roomKey, 1002, reply) && reply.fields[0] == 1;
  }
  // Sends without waiting, so that a test can leave a gift unanswered; giftReply fetches the
  // answer separately.
  bool sendGift(uint32_t receiver, uint32_t goods) {
    Bytes fields;
    PutU32(fields, receiver);
    PutU32(fields, goods);
    PutU32(fields, 1);
    return room.sendKeyed(0x41, 1049, sequence++, fields, roomKey);
  }
  // The next gift reply: its result and the silver after it.
  bool giftReply(uint32_t& result, uint32_t& silver) {
    Request reply;
    if (!room.receiveCommand(ac::FrameSource::kRoom, &roomKey, 1049, reply, 20000)) return false;
    result = u32At(reply.fields, 12);
    silver = u32At(reply.fields, 20);
    return true;
  }
  // The gifts sent so far, over all receivers and goods.
  int64_t giftsSent() {
    Request reply;
    if (!room.sendKeyed(0x41, 1124, sequence++, {}, roomKey) ||
        !room.receiveCommand(ac::FrameSource::kRoom, &roomKey, 1124, reply))
      return -1;
    int64_t n = 0;
    // Records of 12 bytes follow a two-byte head, with the count in the last word, the first at 2
    // + 8 = 10. The loop bound leaves out an incomplete record at the end.
    for (size_t at = 2; at + 12 <= reply.fields.size(); at += 12) n += u32At(reply.fields, at + 8);
    return n;
  }
};

TEST(WorldProcessTest, AKillAmidAHundredGiftsKeepsEachCommittedOneExactlyOnce) {
  // The folder belongs to the test and not to one world, so the second start finds what the first
  // left on disk.
  testsupport::TempDir data("velaworld-gifts");
  const std::string catalog =
      data.write("shop_gift.xml",
                 "<shopgift><item><index>100002</index><flag>1</flag><itemvalue>10</itemvalue></item></shopgift>");
  const std::vector<std::string> gifts = {"--gifts", catalog};
  // Shared by the two visitors: the giver fills it in and the taker reads it.
  uint32_t roomId = 0;
  uint32_t answered = 0;
  {
    WorldProcess world;
    ASSERT_TRUE(world.start(data.path() + "/world", gifts));
    const auto passwords = seededPasswords(data.path() + "/world");
    Visitor giver, taker;
    ASSERT_TRUE(giver.enter(world, "singer1", passwords.at("singer1"), roomId));
    // The receiver, account 1002, is in the room before the first gift is sent.
    ASSERT_TRUE(taker.enter(world, "singer2", passwords.at("singer2"), roomId));
    // Gift after gift, each answered, then one in flight when the world is killed.
    for (int i = 0; i < 50; ++i) {
      uint32_t result = 0, silver = 0;
      ASSERT_TRUE(giver.sendGift(1002, 100002));
      ASSERT_TRUE(giver.giftReply(result, silver));
      ASSERT_EQ(result, 1u);
      // A gift costs 10 of the 5000 silver: 4990 after the first, 4500 after the fiftieth.
      ASSERT_EQ(silver, 5000u - 10 * (i + 1));
      ++answered;
    }
    // Nobody reads the answer to this one, so it may or may not be committed when the kill comes;
    // both are allowed below.
    ASSERT_TRUE(giver.sendGift(1002, 100002));
    // SIGKILL leaves the world no chance to save anything, and end waits for the process, so the
    // next start does not meet the old one on the same folder.
    world.end(SIGKILL);
  }
  const auto passwords = seededPasswords(data.path() + "/world");
  WorldProcess world;
  ASSERT_TRUE(world.start(data.path() + "/world", gifts));
  // The practice room went with the kill: the two meet in a new one.
  roomId = 0;
  Visitor giver, taker;
  ASSERT_TRUE(giver.enter(world, "singer1", passwords.at("singer1"), roomId));
  ASSERT_TRUE(taker.enter(world, "singer2", passwords.at("singer2"), roomId));
  // Must be 50 or 51: the answered gifts, and perhaps the one in flight.
  const int64_t kept = giver.giftsSent();
  EXPECT_GE(kept, int64_t(answered)) << "every answered gift was committed";
  EXPECT_LE(kept, int64_t(answered) + 1) << "none applied twice";
  // The coins paid agree with the gifts kept: the next gift is paid from what is left.
  uint32_t result = 0, silver = 0;
  ASSERT_TRUE(giver.sendGift(1002, 100002));
  ASSERT_TRUE(giver.giftReply(result, silver));
  EXPECT_EQ(result, 1u);
  // With 50 kept the next gift leaves 4490, with 51 kept 4480. Any other amount would mean a gift
  // without its payment or a payment without its gift.
  EXPECT_EQ(int64_t(silver), 5000 - 10 * (kept + 1));
  // The rest of the hundred, then no more silver for another.
  for (int64_t i = kept + 1; i < 100; ++i) {
    ASSERT_TRUE(giver.sendGift(1002, 100002));
    ASSERT_TRUE(giver.giftReply(result, silver));
  }
  EXPECT_EQ(giver.giftsSent(), 100);
  // The last reply still holds the balance after gift 100: 5000 - 100 * 10.
  EXPECT_EQ(silver, 4000u);
}

// An account's lobby link that buys from the shop.
struct Shopper {
  WireClient lobby;
  ac::CipherKey key;
  uint32_t sequence = 10;

  // Authenticates, then opens the lobby link that the later calls use. The key from the login
  // reply must be in place before buy, bought or bagSize is called.
  bool login(WorldProcess& world, const std::string& account, const std::string& password) {
    std::string token;
    if (authenticate(world.ports["auth"], account, password, &token) != 0) return false;
    Bytes login;
    PutText(login, token);
    PutText(login, "1.000000");
    Request reply;
    if (!lobby.connect(world.ports["lobby"]) || !lobby.sendUntyped(1, sequence++, login) ||
        !lobby.receive(ac::FrameSource::kLobby, nullptr, reply))
      return false;
    key = ac::KeyFromText(textAt(reply.fields, 4).c_str());
    return true;
  }
  bool buy(uint16_t goods) {
    // One purchase in the list: the count, the goods id in two bytes and one more byte.
    Bytes fields = {1};
    PutU16(fields, goods);
    PutU8(fields, 1);
    return lobby.sendKeyed(0x5B, 59, sequence++, fields, key);
  }
  // The next purchase answer: its result and the silver after it.
  bool bought(uint32_t& result, uint32_t& silver) {
    Request reply;
    if (!lobby.receiveCommand(ac::FrameSource::kLobby, &key, 59, reply, 20000)) return false;
    result = u32At(reply.fields, 0);
    // A reply may be too short to hold the balance; the silver is then 0 and nothing is read past
    // the end.
    silver = reply.fields.size() >= 12 ? u32At(reply.fields, 8) : 0;
    return true;
  }
  // The number of items is the second word of the bag's reply; -1 stands for a failed request.
  int64_t bagSize() {
    Request reply;
    if (!lobby.sendKeyed(0x5B, 60, sequence++, {}, key) ||
        !lobby.receiveCommand(ac::FrameSource::kLobby, &key, 60, reply))
      return -1;
    return u32At(reply.fields, 4);
  }
};

TEST(WorldProcessTest, AKillAmidAHundredPurchasesKeepsEachCommittedOneExactlyOnce) {
  testsupport::TempDir data("velaworld-shop");
  // The single goods costs 10, so a hundred purchases use up 1000 of the 5000 silver.
  const std::string catalog = data.write(
      "goods.xml", "<root><Good><GoodBas id=\"302\" money_type=\"1\" coin=\"10\" days=\"7\"/></Good></root>");
  const std::vector<std::string> goods = {"--goods", catalog};
  uint32_t answered = 0;
  {
    WorldProcess world;
    ASSERT_TRUE(world.start(data.path() + "/world", goods));
    const auto passwords = seededPasswords(data.path() + "/world");
    Shopper shopper;
    ASSERT_TRUE(shopper.login(world, "singer1", passwords.at("singer1")));
    // Purchase after purchase, each answered, then one in flight when the world is killed.
    for (int i = 0; i < 50; ++i) {
      // Starts at 1 because 0 is success for a purchase; for a gift it is the other way round.
      uint32_t result = 1, silver = 0;
      ASSERT_TRUE(shopper.buy(302));
      ASSERT_TRUE(shopper.bought(result, silver));
      ASSERT_EQ(result, 0u);
      ASSERT_EQ(silver, 5000u - 10 * (i + 1));
      ++answered;
    }
    // The purchase in flight: its answer is not read, so the bag may hold 50 or 51 items after the
    // restart.
    ASSERT_TRUE(shopper.buy(302));
    world.end(SIGKILL);
  }
  const auto passwords = seededPasswords(data.path() + "/world");
  WorldProcess world;
  ASSERT_TRUE(world.start(data.path() + "/world", goods));
  Shopper shopper;
  ASSERT_TRUE(shopper.login(world, "singer1", passwords.at("singer1")));
  const int64_t kept = shopper.bagSize();
  EXPECT_GE(kept, int64_t(answered)) << "every answered purchase was committed";
  EXPECT_LE(kept, int64_t(answered) + 1) << "none applied twice";
  uint32_t result = 1, silver = 0;
  ASSERT_TRUE(shopper.buy(302));
  ASSERT_TRUE(shopper.bought(result, silver));
  EXPECT_EQ(result, 0u);
  // The balance is worked out from the items found, not from the answers counted, so an item and
  // its payment must have been kept together: 50 items leave 4490 after the next purchase, 51
  // leave 4480.
  EXPECT_EQ(int64_t(silver), 5000 - 10 * (kept + 1)) << "the coins paid agree with the items kept";
  // One purchase was made after the restart, so the count goes on from kept + 1 up to a hundred
  // items.
  for (int64_t i = kept + 1; i < 100; ++i) {
    ASSERT_TRUE(shopper.buy(302));
    ASSERT_TRUE(shopper.bought(result, silver));
  }
  EXPECT_EQ(shopper.bagSize(), 100);
  EXPECT_EQ(silver, 4000u);
  ASSERT_TRUE(shopper.buy(302));
  ASSERT_TRUE(shopper.bought(result, silver));
  // 4000 silver is left, so the refusal comes from the full bag and not from a lack of money; -4
  // is compared in its unsigned form.
  EXPECT_EQ(result, uint32_t(-4)) << "a full bag takes no more";
}

TEST(WorldProcessTest, StateOutlivesAStopAndAKill) {
  testsupport::TempDir data("velaworld-process");
  // What the black list should hold, in the order the entries were added; it grows along with the
  // world's own list over the three runs.
  std::vector<uint32_t> blacks;
  {
    WorldProcess world;
    ASSERT_TRUE(world.start(data.path()));
    const auto passwords = seededPasswords(data.path());
    ASSERT_EQ(passwords.size(), 3u) << "generated passwords for the three seeded accounts";
    std::string token;
    ASSERT_EQ(authenticate(world.ports["auth"], "singer1", passwords.at("singer1"), &token), 0);
    // The helpers open and close a lobby link each, so they are called one after another with the
    // same token.
    ASSERT_TRUE(addBlack(world, token, 1002));
    blacks.push_back(1002);
    ASSERT_NE(createRoom(world, token, "Practice"), 0u);
    const int status = world.end(SIGTERM);
    // The wait status tells an ordinary exit with code 0 from an end by the signal itself, so the
    // program must handle SIGTERM.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "SIGTERM ends the world cleanly";
  }
  // Kept from before the second run, for comparison with the file after the third start.
  const auto passwords = seededPasswords(data.path());
  {
    WorldProcess world;
    ASSERT_TRUE(world.start(data.path()));
    std::string token;
    ASSERT_EQ(authenticate(world.ports["auth"], "singer1", passwords.at("singer1"), &token), 0);
    // The entry made before the orderly stop is back, read with a token from a new authentication.
    EXPECT_EQ(listedBlacks(world, token), blacks);
    EXPECT_TRUE(listedRooms(world, token).empty()) << "the empty practice room of the last run is gone";
    ASSERT_TRUE(addBlack(world, token, 1003));
    blacks.push_back(1003);
    // The kill follows directly on the successful answer, so the entry must have been stored by
    // the time the answer was sent.
    world.end(SIGKILL);
  }
  WorldProcess world;
  ASSERT_TRUE(world.start(data.path()));
  // The same accounts with the same passwords show that a start on an existing folder does not
  // seed again; the login below proves that they still work.
  EXPECT_EQ(seededPasswords(data.path()), passwords) << "no new accounts on a kept world";
  std::string token;
  ASSERT_EQ(authenticate(world.ports["auth"], "singer1", passwords.at("singer1"), &token), 0);
  EXPECT_EQ(listedBlacks(world, token), blacks) << "a committed black-list entry survives a kill";
}

}  // namespace
}  // namespace worldtest
