// Argument limits: refused calls queue nothing; the marker request sent
// after them is the next frame the server sees.
#include <string>
#include <vector>

#include "LoggedInClient.h"

namespace cattest {
namespace {

// The parentheses matter: braces would build the two elements n and 1 instead of n elements of 1.
std::vector<int> Ids(size_t n) { return std::vector<int>(n, 1); }
// Longer than a 16-bit length can express (65535), so one text serves both the calls that refuse
// it and those that cut it. Calls with an explicit length use just its beginning.
const std::string kLong(70000, 'z');

// One refused call. The room flag picks the server whose next frame is inspected, so it has to
// name the side the request would have gone to; otherwise a wrongly queued frame would go unseen
// in that step.
struct Limit {
  const char* name;
  bool room;
  int (*call)(RequestBase&);
  // The value is -1 except for SetRoomSalutatory with length 1024, which gives -2. Lengths 1014
  // and 1023 give -1: 9 + 2 + 1014 is already 1025, one more than the 1024 bytes that are admitted
  // at 1013.
  int result;
};

// An avatar with 76 parts, each with a nonzero value so that it takes its full 8 bytes: id 2,
// group value 2, part value 4. The frame would be 9 + 2 + 76 * 8 = 619 bytes, which ChangeAvatar
// refuses.
ResultData_Avatar_Updata FullAvatar() {
  ResultData_Avatar_Updata a{};
  a.partCount = 76;
  // Thirteen groups of six cover 78 parts, enough for all 76, so the refusal cannot come from
  // parts left without a group.
  for (int i = 0; i < 13; ++i) a.groups[i] = {int8_t(i), 6};
  for (int i = 0; i < 76; ++i) a.partValues[i] = 1;
  return a;
}

// Commas inside the call's own parentheses do not split the macro argument. Rows that need a local
// buffer spell out the lambda, since the macro holds a single expression.
#define CALL(expr) [](RequestBase& a) { return a.expr; }

// clang-format off
const Limit kLimits[] = {
    {"GetUserInfo 1001", false, [](RequestBase& a) { auto v = Ids(1001); return a.GetUserInfo(v.data(), 1001); }, -1},
    {"GetUserInfo -1", false, [](RequestBase& a) { auto v = Ids(1); return a.GetUserInfo(v.data(), -1); }, -1},
    {"GetUserInfo null list", false, CALL(GetUserInfo(nullptr, 2)), -1},
    {"GetUserSeel 16381", false, [](RequestBase& a) { auto v = Ids(16381); return a.GetUserSeel(v.data(), 16381); }, -1},
    {"ApprovelResult 501", false, [](RequestBase& a) { auto v = Ids(501); return a.ApprovelResult(501, v.data(), 1); }, -1},
    {"CreateClub text 1 of 20", false, CALL(CreateClub(1, std::string(20, 'a').c_str(), "b", "c", "d", 0)), -1},
    {"CreateClub text 2 of 50", false, CALL(CreateClub(1, "a", std::string(50, 'b').c_str(), "c", "d", 0)), -1},
    {"CreateClub text 3 of 20", false, CALL(CreateClub(1, "a", "b", std::string(20, 'c').c_str(), "d", 0)), -1},
    {"CreateClub text 4 of 20", false, CALL(CreateClub(1, "a", "b", "c", std::string(20, 'd').c_str(), 0)), -1},
    {"CreateAvatar nickname 64", false, [](RequestBase& a) {
         // An avatar with no parts adds next to nothing to the frame, which leaves the
         // 64-character nickname as the limit under test.
         ResultData_Avatar_Updata v{};
         // A std::string gives the writable buffer that the char* parameter asks for, without a
         // cast.
         std::string nick(64, 'n');
         return a.CreateAvatar(&nick[0], &v);
     }, -1},
    {"ChangeNickName 64", false, [](RequestBase& a) { std::string nick(64, 'n'); return a.ChangeNickName(1, &nick[0], 64); }, -1},
    {"ChangeAvatar beyond its frame", false, [](RequestBase& a) { auto v = FullAvatar(); return a.ChangeAvatar(&v); }, -1},
    {"BuyPack 11", false, [](RequestBase& a) { ResultData_Buy b[11] = {}; return a.BuyPack(b, 11, 0, 0); }, -1},
    {"BuyPack mode 2", false, [](RequestBase& a) { ResultData_Buy b[1] = {}; return a.BuyPack(b, 1, 2, 0); }, -1},
    {"BuyPack present nothing", false, [](RequestBase& a) { ResultData_Buy b[1] = {}; return a.BuyPack(b, 0, 1, 0); }, -1},
    {"DelPack 14 does not fit", false, [](RequestBase& a) { auto v = Ids(14); return a.DelPack(1, v.data(), 14); }, -1},
    {"DelPack 100", false, [](RequestBase& a) { auto v = Ids(100); return a.DelPack(1, v.data(), 100); }, -1},
    {"DelPack 101", false, [](RequestBase& a) { auto v = Ids(101); return a.DelPack(1, v.data(), 101); }, -1},
    {"GetRoomInfo 125", false, [](RequestBase& a) { auto v = Ids(125); return a.GetRoomInfo(0, 125, v.data()); }, -1},
    {"SendSysteInfo 0", false, CALL(SendSysteInfo(const_cast<char*>("x"), 0)), -1},
    {"SendSysteInfo 2048", false, [](RequestBase& a) { std::string s(2048, 's'); return a.SendSysteInfo(&s[0], 2048); }, -1},
    {"SendChatToUser 65521", false, CALL(SendChatToUser(1, kLong.data(), 65521)), -1},
    {"SendChatToUser 70000", false, CALL(SendChatToUser(1, kLong.data(), 70000)), -1},
    {"ChatToUser 70000", false, CALL(ChatToUser(1, kLong.c_str())), -1},
    {"SendSpeakerToLobby 65521", false, CALL(SendSpeakerToLobby(1, kLong.data(), 65521)), -1},
    {"BroadLobby 70000", false, CALL(BroadLobby(1, kLong.c_str())), -1},
    {"ChatToLobby null", false, CALL(ChatToLobby(nullptr)), -1},
    {"RoomScore 0", true, CALL(RoomScore("x", 0)), -1},
    {"RoomScore 257", true, CALL(RoomScore(kLong.data(), 257)), -1},
    {"SendPcData 0", true, CALL(SendPcData(const_cast<char*>("x"), 0)), -1},
    {"SendPcData 1024", true, [](RequestBase& a) { std::string s(1024, 'p'); return a.SendPcData(&s[0], 1024); }, -1},
    {"InviteJoinRoom -1", true, CALL(InviteJoinRoom(9, -1)), -1},
    {"RoomPrivateChat 65521", true, CALL(RoomPrivateChat(1, 2, std::string(65521, 'q').c_str())), -1},
    {"SetRoomSalutatory 1024", true, CALL(SetRoomSalutatory(1, kLong.c_str(), 1024)), -2},
    {"SetRoomSalutatory 1023 does not fit", true, CALL(SetRoomSalutatory(1, kLong.c_str(), 1023)), -1},
    {"SetRoomSalutatory 1014 does not fit", true, CALL(SetRoomSalutatory(1, kLong.c_str(), 1014)), -1},
    {"SetRoomAffiche 1014", true, CALL(SetRoomAffiche(1, kLong.data(), 1014)), -1},
    {"SetRoomAffiche 2000", true, CALL(SetRoomAffiche(1, kLong.data(), 2000)), -1},
    {"SetRoomLogo 257", true, CALL(SetRoomLogo(1, kLong.data(), 257)), -1},
    {"SetRoomPassword length 33", true, CALL(SetRoomPassword(1, "pw", 33)), -1},
    {"SetRoomPassword text 33", true, CALL(SetRoomPassword(1, std::string(33, 'w').c_str(), 32)), -1},
    {"ModifyRoomName -1", true, CALL(ModifyRoomName(1, "n", -1)), -1},
};

// Admitted at the edge of the limit; each sends one frame of this length.
struct Edge {
    const char* name;
    bool room;
    int (*call)(RequestBase&);
    // Full length including the two length bytes themselves, as the test compares it with both the
    // received size and the length field.
    size_t frame;
};

// Several entries are the last value before a refusal in kLimits. DelPack with 13 ids is 9 + 1 +
// 52 = 62 bytes, and 14 are refused; GetRoomInfo with 124 is 9 + 4 + 496 = 509, and 125 are
// refused. RoomPrivateChat fills the 16-bit length: 9 + 4 + 2 + 65520 = 65535.
const Edge kEdges[] = {
    {"DelPack 13", false, [](RequestBase& a) { auto v = Ids(13); return a.DelPack(1, v.data(), 13); }, 62},
    {"GetRoomInfo 124", false, [](RequestBase& a) { auto v = Ids(124); return a.GetRoomInfo(0, 124, v.data()); }, 509},
    {"ApprovelResult 500", false, [](RequestBase& a) { auto v = Ids(500); return a.ApprovelResult(500, v.data(), 0); }, 2013},
    {"SendSysteInfo 2047", false, [](RequestBase& a) { std::string s(2047, 's'); return a.SendSysteInfo(&s[0], 2047); }, 2058},
    {"CreateClub 19, 49, 19, 19", false, [](RequestBase& a) {
         // The temporary strings live until the end of the full expression, so their pointers hold
         // during the call. Each text costs 2 bytes more than its characters: 9 + 21 + 51 + 21 +
         // 21 = 123.
         return a.CreateClub(1, std::string(19, 'a').c_str(), std::string(49, 'b').c_str(),
                             std::string(19, 'c').c_str(), std::string(19, 'd').c_str(), 0);
     }, 123},
    {"BuyPack 10", false, [](RequestBase& a) { ResultData_Buy b[10] = {}; return a.BuyPack(b, 10, 0, 0); }, 40},
    {"ChangeAvatar 62 valued parts", false, [](RequestBase& a) {
         auto v = FullAvatar();
         // Lowering the count is enough, as groups and values past it are not sent: 9 + 2 + 62 * 8
         // = 507.
         v.partCount = 62;
         return a.ChangeAvatar(&v);
     }, 507},
    {"RoomScore 256", true, CALL(RoomScore(kLong.data(), 256)), 267},
    {"SendPcData 1023", true, [](RequestBase& a) { std::string s(1023, 'p'); return a.SendPcData(&s[0], 1023); }, 1034},
    {"SetRoomLogo 256", true, CALL(SetRoomLogo(1, kLong.data(), 256)), 267},
    {"SetRoomPassword 32", true, CALL(SetRoomPassword(1, std::string(32, 'w').c_str(), 32)), 43},
    {"SetRoomSalutatory 1013", true, CALL(SetRoomSalutatory(1, kLong.c_str(), 1013)), 1024},
    {"RoomPrivateChat 65520", true, CALL(RoomPrivateChat(1, 2, std::string(65520, 'q').c_str())), 65535},
    {"RoomPublicChat 70000 is cut", true, CALL(RoomPublicChat(kLong.c_str())), 65534},
};
// clang-format on
#undef CALL

class CatalogueLimits : public LoggedInClient {};

// Every refused call is followed by a marker on the same side, and the marker's frame is taken
// before the next row. That keeps one frame per row, so a stray frame is caught at the row that
// caused it.
TEST_F(CatalogueLimits, RefusedCallsQueueNothing) {
  LogIn();
  for (const Limit& l : kLimits) {
    SCOPED_TRACE(l.name);
    EXPECT_EQ(l.call(api), l.result);
    // The next frame on that side is the marker, not the refused request.
    ASSERT_EQ(l.room ? api.RoomKeepAlive() : api.GetPack(), 0);
    Bytes plain;
    uint8_t type;
    // An ASSERT, because after a missing or extra frame the following rows would be compared with
    // the wrong one.
    ASSERT_TRUE(Receive(l.room ? room : lobby, l.room ? kRoomKey : kLobbyKey, plain, type));
    // Nine bytes is a bare head: length 2, tag 1, command 2, sequence 4. Both markers carry no
    // fields.
    ASSERT_EQ(plain.size(), 9u);
    // The command is big-endian at offsets 3 and 4. RoomKeepAlive is 1004 (0x03EC) and GetPack is
    // 60 (0x003C).
    EXPECT_EQ((plain[3] << 8) | plain[4], l.room ? 1004 : 60);
  }
}

// Each admitted call is received at once, so the next row starts with nothing pending from this
// one. The length field is compared as well as the size, which covers lengths near 65535.
TEST_F(CatalogueLimits, EdgesOfTheLimitsAreSentWhole) {
  LogIn();
  for (const Edge& e : kEdges) {
    SCOPED_TRACE(e.name);
    ASSERT_EQ(e.call(api), 0);
    Bytes plain;
    uint8_t type;
    ASSERT_TRUE(Receive(e.room ? room : lobby, e.room ? kRoomKey : kLobbyKey, plain, type));
    EXPECT_EQ(plain.size(), e.frame);
    if (plain.size() >= 2) {
      EXPECT_EQ(size_t((plain[0] << 8) | plain[1]), e.frame);
    }
  }
}

}  // namespace
}  // namespace cattest
