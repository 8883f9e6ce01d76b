// One request of each group through the loopback servers: the server
// decodes what was sent and answers, and the answer comes back with the
// context the request kept.
#include <string>

#include "LoggedInClient.h"
#include "wiretalk/stream/BinaryStream.h"

namespace cattest {
namespace {

// The head of a request as the server reads it. The sequence has to be sent back in the answer;
// the zero defaults remain if a read fails.
struct Sent {
  uint8_t type = 0;
  uint16_t command = 0;
  uint32_t sequence = 0;
};

class CatalogueRoundTrip : public LoggedInClient {
 protected:
  // Receives one request, decodes its head and hands the field reader on.
  Sent Decode(bool onRoom, Bytes& plain, ac::BinaryReadStream*& in) {
    // Received but not checked here: these tests look at the decoded fields, not at how the frame
    // was ciphered or compressed.
    uint8_t wireType;
    Sent s;
    EXPECT_TRUE(Receive(onRoom ? room : lobby, onRoom ? kRoomKey : kLobbyKey, plain, wireType));
    // Replaces the reader of the previous call, so a pointer handed out earlier is dangling from
    // here on. The first value read is the type, which lies behind the two length bytes of the
    // frame.
    reader_.reset(new ac::BinaryReadStream(plain.data(), uint32_t(plain.size())));
    EXPECT_TRUE(reader_->ReadU8(s.type));
    EXPECT_TRUE(reader_->ReadU16(s.command));
    EXPECT_TRUE(reader_->ReadU32(s.sequence));
    in = reader_.get();
    // The caller gets a borrowed pointer through in, valid until the next Decode or the end of the
    // test; reader_ keeps ownership.
    return s;
  }

  // Seals the fields with the key of the chosen side and sends them under the request's own
  // command and sequence. A failed ASSERT leaves only this method, so the test then goes on to its
  // WaitFor.
  void Answer(bool onRoom, uint16_t command, uint32_t sequence, const Bytes& fields) {
    const ac::CipherKey key = ac::KeyFromText(onRoom ? kRoomKey : kLobbyKey);
    ASSERT_TRUE((onRoom ? room : lobby).SendRaw(peer::SealSession(peer::PlainTyped(command, sequence, fields), key)));
  }

  std::unique_ptr<ac::BinaryReadStream> reader_;
};

TEST_F(CatalogueRoundTrip, LobbyFriendRequestKeepsItsContext) {
  LogIn();
  // Only the 7 travels. The 42 stays with the client and has to reappear as the last argument of
  // the reply.
  ASSERT_EQ(api.AddBlack(42, 7), 0);
  Bytes plain;
  ac::BinaryReadStream* in;
  Sent s = Decode(false, plain, in);
  EXPECT_EQ(s.command, 13);
  uint32_t target = 0;
  ASSERT_TRUE(in->ReadU32(target));
  EXPECT_EQ(target, 7u);
  EXPECT_TRUE(in->AtEnd());
  Bytes fields;
  // The server's 5 is not passed on as it is: the callback reports 2021.
  peer::PutU32(fields, 5);
  Answer(false, 13, s.sequence, fields);
  EXPECT_EQ(replies.WaitFor("RecvAddBlack("), "RecvAddBlack(0, 2021, 42)");
}

TEST_F(CatalogueRoundTrip, LobbySpeakerIsAnswered) {
  LogIn();
  ASSERT_EQ(api.BroadAll("hello all"), 0);
  Bytes plain;
  ac::BinaryReadStream* in;
  Sent s = Decode(false, plain, in);
  EXPECT_EQ(s.command, 39);
  std::string text;
  ASSERT_TRUE(in->ReadString(text));
  EXPECT_EQ(text, "hello all");
  Bytes fields;
  // The first field is the result, 0, which is reported as 2000; the 5 and 6 after it are handed
  // on unchanged.
  peer::PutU32(fields, 0);
  peer::PutU32(fields, 5);
  peer::PutU32(fields, 6);
  Answer(false, 39, s.sequence, fields);
  EXPECT_EQ(replies.WaitFor("RecvSendSpeakerToAll("), "RecvSendSpeakerToAll(0, 2000, 5, 6)");
}

TEST_F(CatalogueRoundTrip, LobbyPackRequestKeepsItsContext) {
  LogIn();
  ASSERT_EQ(api.UsePack(8), 0);
  Bytes plain;
  ac::BinaryReadStream* in;
  Sent s = Decode(false, plain, in);
  EXPECT_EQ(s.command, 73);
  uint32_t id = 0;
  ASSERT_TRUE(in->ReadU32(id));
  EXPECT_EQ(id, 8u);
  Bytes fields;
  peer::PutU32(fields, 0);
  Answer(false, 73, s.sequence, fields);
  // Unlike the speaker reply, a result of 0 arrives here as 0 and not as 2000. The 8 is not in the
  // answer, so it comes from the kept request.
  EXPECT_EQ(replies.WaitFor("RecvUsePack("), "RecvUsePack(0, 0, 8)");
}

TEST_F(CatalogueRoundTrip, RoomSessionRequestIsAnswered) {
  LogIn();
  ASSERT_EQ(api.ExitRoomMember(), 0);
  Bytes plain;
  ac::BinaryReadStream* in;
  Sent s = Decode(true, plain, in);
  EXPECT_EQ(s.command, 1091);
  // The request is a bare head, so nothing may follow the sequence.
  EXPECT_TRUE(in->AtEnd());
  Bytes fields;
  peer::PutU32(fields, 0);
  Answer(true, 1091, s.sequence, fields);
  EXPECT_EQ(replies.WaitFor("RecvExitRoomMember("), "RecvExitRoomMember(0, 3000)");
}

// The apply list goes out as 1085 and is answered through slot 10 with the
// member-entry layout; the member list goes out as 1087 and is answered
// through slot 14 with its idx values in entries 8 bytes apart.
TEST_F(CatalogueRoundTrip, RoomListRequestsSendTheirCommandsAndReachTheirSlots) {
  LogIn();
  ASSERT_EQ(api.GetRoomApplyList(44), 0);
  Bytes plain;
  ac::BinaryReadStream* in;
  Sent applies = Decode(true, plain, in);
  EXPECT_EQ(applies.command, 1085);
  EXPECT_TRUE(in->AtEnd());
  ASSERT_EQ(api.GetRoomMemberList(33), 0);
  Bytes plain2;
  // Decode replaces the reader that in points to, which is why the end of the first request is
  // checked before this line. Both requests are now open at once, so each answer has to find its
  // own by command and sequence.
  Sent members = Decode(true, plain2, in);
  EXPECT_EQ(members.command, 1087);
  EXPECT_TRUE(in->AtEnd());

  // The layouts differ: the apply reply starts with a 32-bit count and one entry, the member reply
  // with a 16-bit count and bare idx values. Neither starts with a result field.
  Bytes applyReply, memberReply;
  peer::PutU32(applyReply, 1);
  peer::PutU32(applyReply, 5);
  peer::PutU32(applyReply, 6);
  // Wider than a byte on purpose of the check: the reply shows 3, the low byte of 0x103.
  peer::PutU32(applyReply, 0x103);
  peer::PutText(applyReply, std::string(32, 'n'));
  peer::PutU16(memberReply, 3);
  for (uint32_t idx : {8u, 9u, 10u}) peer::PutU32(memberReply, idx);
  Answer(true, 1085, applies.sequence, applyReply);
  Answer(true, 1087, members.sequence, memberReply);
  EXPECT_EQ(replies.WaitFor("RecvRoomMemberList("),
            "RecvRoomMemberList(0, 3000, {count=1 [5 6 3 \"" + std::string(32, 'n') + "\"]}, 44)");
  // The contexts 44 and 33 tell the two requests apart, so an answer matched to the wrong one
  // would show the other number.
  EXPECT_EQ(replies.WaitFor("RecvRoomApplyList("), "RecvRoomApplyList(0, 3000, {count=3 [8,9,10]}, 33)");
}

// Every text of a user record arrives whole, at its full wire size, and terminated.
TEST_F(CatalogueRoundTrip, MaximalUserRecordArrivesWhole) {
  LogIn();
  ASSERT_EQ(api.GetUserInfo(77), 0);
  Bytes plain;
  ac::BinaryReadStream* in;
  Sent s = Decode(false, plain, in);
  EXPECT_EQ(s.command, 5);
  const peer::UserTexts t = peer::MaximalUserTexts();
  Bytes fields;
  // The result comes before the record and appears twice in the reply, as 2000 and as result=0
  // inside the braces.
  peer::PutU32(fields, 0);
  const Bytes user = peer::UserRecordFields(77, t);
  fields.insert(fields.end(), user.begin(), user.end());
  Answer(false, 5, s.sequence, fields);
  // The texts are printed in the order of the reply's own text form, where G follows byteB. E is
  // expected as escaped bytes, hence the doubled backslashes.
  const std::string expected = "RecvGetUserInfo(0, 2000, {result=0 idx=77 A=\"" + t.a + "\" B=\"" + t.b + "\" C=\"" +
                               t.c + "\" D=\"" + t.d + "\" E=\"\\xc4\\xe3\" F=\"" + t.f +
                               "\" userValue=5 byteA=1 H=\"" + t.h + "\" I=\"" + t.i + "\" J=\"" + t.j + "\" K=\"" +
                               t.k + "\" byteB=2 G=\"" + t.g + "\" byteC=0 list=[]})";
  EXPECT_EQ(replies.WaitFor("RecvGetUserInfo("), expected);
}

}  // namespace
}  // namespace cattest
