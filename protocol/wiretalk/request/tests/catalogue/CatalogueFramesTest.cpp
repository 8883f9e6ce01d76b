// Every catalogue method against the loopback lobby and room servers: the
// frame each one sends, its wire form and its gate.
#include <string>
#include <vector>

#include "CatalogueRows.h"
#include "LoggedInClient.h"

namespace cattest {
namespace {

// Both frames become text so that a mismatch prints as readable hex. The buffer takes two digits
// and the terminator; c is a uint8_t, so %02X cannot yield a third digit.
std::string Hex(const Bytes& b) {
  std::string s;
  char two[4];
  for (uint8_t c : b) {
    std::snprintf(two, sizeof two, "%02X", c);
    s += two;
  }
  return s;
}

class CatalogueFrames : public LoggedInClient {
 protected:
  // Peer and Key choose by the same side, so a frame is always opened with the key of the server
  // it arrived at.
  peer::GameServerPeer& Peer(Side side) { return side == kLobby ? lobby : room; }
  const char* Key(Side side) { return side == kLobby ? kLobbyKey : kRoomKey; }

  // The plain frame of the next request on that side; its tag position
  // holds the wire type.
  Bytes Next(Side side, uint8_t& wireType) {
    Bytes plain;
    // EXPECT, not ASSERT: a gtest ASSERT returns without a value, which a method returning Bytes
    // cannot do. After a failed receive the caller goes on with whatever plain holds.
    EXPECT_TRUE(Receive(Peer(side), Key(side), plain, wireType));
    return plain;
  }
};

TEST_F(CatalogueFrames, EveryMethodSendsItsFrame) {
  LogIn();
  // Shared by lobby and room rows, so the counter has to rise across both connections rather than
  // per server. Starting at 0 also rules out 0 as a counter value.
  uint32_t lastSequence = 0;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(row.call(api), 0);
    if (!row.frame) continue;  // the next row's frame proves nothing was sent
    Expected want = ParseHex(row.frame);
    uint8_t wireType = 0;
    Bytes got = Next(row.side, wireType);
    // Has to end the test on a mismatch, because the offsets taken from want index into got below.
    ASSERT_EQ(got.size(), want.bytes.size()) << Hex(got);
    EXPECT_EQ(wireType, ac::kSessionCipher);
    for (size_t at : want.sequenceAt) {
      const uint32_t seq = Seq(got, at);
      EXPECT_GT(seq, lastSequence) << "a fresh counter value";
      lastSequence = seq;
      // Zeroed once checked, so that got matches the placeholder. Fixed sequences such as 00000001
      // stay as received and are compared literally.
      std::fill(got.begin() + long(at), got.begin() + long(at) + 4, 0);
    }
    got[2] = want.bytes[2];  // the tag never reaches the wire
    EXPECT_EQ(Hex(got), Hex(want.bytes));
  }
}

TEST_F(CatalogueFrames, EveryMethodIsRefusedBeforeItsLogin) {
  for (const Row& row : kRows) EXPECT_EQ(row.call(api), -1) << row.name;
  ConnectLobby();
  for (const Row& row : kRows) {
    const std::string name = row.name;
    // These two are matched by their row name, so renaming either row changes what is expected
    // here. Room rows still have to return -1.
    const int want = name == "DelPack" || name == "UsePack" ? 0 : -1;
    EXPECT_EQ(row.call(api), want) << name << " with the lobby connected, not logged in";
  }
}

struct SizeCase {
  const char* name;
  Side side;
  int (*call)(RequestBase&, const std::string&);
  size_t bytes;      // message size
  size_t frame;      // built frame length
  uint8_t wireType;  // 0x54 enciphered, 0x43 compressed
};

// At namespace scope because the lambdas in the table become plain function pointers and cannot
// capture. The test fills it before the first call.
int g_bigIds[1000];

// A ChatToLobby frame is 9 bytes of head, 2 of text length and the text. 244 characters give 255
// and stay enciphered, 245 give 256 and are compressed. 70000 are cut to 65523, giving 65534.
const SizeCase kSizes[] = {
    {"ChatToLobby 100", kLobby, [](RequestBase& a, const std::string& s) { return a.ChatToLobby(s.c_str()); }, 100, 111,
     0x54},
    {"ChatToLobby 300", kLobby, [](RequestBase& a, const std::string& s) { return a.ChatToLobby(s.c_str()); }, 300, 311,
     0x43},
    {"ChatToLobby 244", kLobby, [](RequestBase& a, const std::string& s) { return a.ChatToLobby(s.c_str()); }, 244, 255,
     0x54},
    {"ChatToLobby 245", kLobby, [](RequestBase& a, const std::string& s) { return a.ChatToLobby(s.c_str()); }, 245, 256,
     0x43},
    {"GetUserInfo 1000", kLobby, [](RequestBase& a, const std::string&) { return a.GetUserInfo(g_bigIds, 1000); }, 0,
     4013, 0x43},
    {"ApplyAddClub", kLobby, [](RequestBase& a, const std::string&) { return a.ApplyAddClub(1, 2); }, 0, 13, 0x54},
    {"RoomPublicChat 200", kRoom, [](RequestBase& a, const std::string& s) { return a.RoomPublicChat(s.c_str()); }, 200,
     211, 0x54},
    {"RoomPublicChat 300", kRoom, [](RequestBase& a, const std::string& s) { return a.RoomPublicChat(s.c_str()); }, 300,
     311, 0x43},
    {"RoomScore 256 always enciphered", kRoom,
     [](RequestBase& a, const std::string& s) { return a.RoomScore(s.data(), 256); }, 256, 267, 0x54},
    {"SetRoomSalutatory 1013 always enciphered", kRoom,
     [](RequestBase& a, const std::string& s) { return a.SetRoomSalutatory(1, s.c_str(), 1013); }, 1013, 1024, 0x54},
    {"SetRoomAffiche 1013 by size", kRoom,
     [](RequestBase& a, const std::string& s) { return a.SetRoomAffiche(1, s.c_str(), 1013); }, 1013, 1024, 0x43},
    {"SendChatToUser 65520 fits exactly", kLobby,
     [](RequestBase& a, const std::string& s) { return a.SendChatToUser(1, s.data(), 65520); }, 65520, 65535, 0x43},
    {"ChatToLobby 70000 is cut", kLobby, [](RequestBase& a, const std::string& s) { return a.ChatToLobby(s.c_str()); },
     70000, 65534, 0x43},
    {"ModifyRoomName 80 is cut", kRoom,
     [](RequestBase& a, const std::string& s) { return a.ModifyRoomName(1, s.c_str(), 80); }, 80, 61, 0x54},
    {"GetUserSeel 16380", kLobby,
     [](RequestBase& a, const std::string&) {
       // Parentheses make 16380 elements of value 3; braces would make a list of two. The frame is
       // 9 + 4 + 16380 * 4 = 65533.
       static std::vector<int> ids(16380, 3);
       return a.GetUserSeel(ids.data(), 16380);
     },
     0, 65533, 0x43},
};

TEST_F(CatalogueFrames, SizeDecidesBetweenCipherAndCompression) {
  LogIn();
  for (int i = 0; i < 1000; ++i) g_bigIds[i] = i;
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.name);
    const std::string text(c.bytes, 'm');
    ASSERT_EQ(c.call(api, text), 0);
    uint8_t wireType = 0;
    Bytes got = Next(c.side, wireType);
    EXPECT_EQ(got.size(), c.frame);
    EXPECT_EQ(wireType, c.wireType);
    // The size check above does not stop the test, so the two length bytes are read only if they
    // exist.
    if (got.size() >= 2) {
      EXPECT_EQ(size_t((got[0] << 8) | got[1]), c.frame);
    }
  }
}

}  // namespace
}  // namespace cattest
