// The microphone queue, the VJ microphone and the end of a song in the running
// plug-in, against the loopback lobby and room peers with the clock ticked by hand.
// Each case runs in a process of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LobbyCommands.h"
#include "LobbyPeer.h"
#include "RecordingListener.h"
#include "RoomPeer.h"
#include "RoomSessionTest.h"
#include "roomlink/data/MngData.h"
#include "roomlink/room/OnMic.h"

using rlkit::Bytes;
using rlkit::LobbyRequest;
using rlkit::waitUntil;
using Args = std::vector<std::string>;

namespace {

// Room wire commands: requests, then replies and notices.
constexpr uint16_t kWaitMicRequest = 1008;
constexpr uint16_t kCancelWaitMicRequest = 1009;
constexpr uint16_t kUpWaitMicRequest = 1016;
constexpr uint16_t kGiveOnVjMic = 1043;
constexpr uint16_t kWaitMic = 1010;
constexpr uint16_t kCancelWaitMic = 1011;
constexpr uint16_t kWaitMicPk = 1014;
constexpr uint16_t kUpWaitMic = 1017;
constexpr uint16_t kMicOrderChange = 1020;
constexpr uint16_t kMicReadyOk = 1022;
constexpr uint16_t kRoomScore = 1026;
constexpr uint16_t kOnVjMic = 1039;
constexpr uint16_t kSingReward = 1042;

// The idx of the session itself; entries, scores and VJ notices with this idx take the paths meant
// for the own player.
constexpr int32_t kOwn = 900;

Bytes entry(uint32_t idx, bool pk, uint16_t song = 11) {
  // A normal entry has 9 bytes. The PK form puts 8 more before the closing byte, giving 17, so the
  // flag must fit the command: kWaitMic takes the short form, kWaitMicPk and kMicOrderChange the
  // long one.
  Bytes b;
  peer::PutU32(b, idx);
  peer::PutU16(b, song);
  peer::PutU16(b, 1);
  if (pk) {
    peer::PutU32(b, 0);
    peer::PutU16(b, 0);
    peer::PutU16(b, 0);
  }
  peer::PutU8(b, 1);
  return b;
}

Bytes values(std::initializer_list<uint32_t> list) {
  Bytes out;
  for (uint32_t v : list) peer::PutU32(out, v);
  return out;
}

class MicFlowTest : public RoomSessionTest<rlkit::RecordingListener> {
 protected:
  // In the room with `singer` singing (0: nobody) and these queued players.
  void inRoomWith(int32_t singer, const std::vector<int32_t>& queued = {}) {
    rlkit::RoomState state;
    state.users = {kOwn};
    // Queued players get song 11 and the singer song 10, so the two can be told apart.
    for (int32_t idx : queued) state.queue.push_back({idx, 11, 1, 1});
    // Without a singer the state keeps its defaults, and the first queued entry then has the
    // predecessor "0" in the reports.
    if (singer != 0) {
      state.singer = {singer, 10, 0, 1};
      state.singerState = 3;
    }
    inRoom(state);
    answerUserInfos();
    listener.clear();
  }
  static std::string micText(int32_t code) { return text(code, ""); }
  // The record of idx fetched (nick "user<idx>").
  void hold(int32_t idx) {
    // Counting from the present number of calls lets this work at any point of a case, and the
    // wait ensures that the record is held on return.
    const int before = listener.count("onGetPlayerInfo");
    net->queryPlayerInfo(idx);
    LobbyRequest request;
    ASSERT_TRUE(lobbyPeer.expect(lobbycmd::kUserInfo, request));
    ASSERT_TRUE(lobbyPeer.answerUserInfo(idx));
    ASSERT_TRUE(listener.waitCall("onGetPlayerInfo", before + 1));
  }
  void noRoomRequest(int ms = 200) {
    LobbyRequest request;
    // A request that does come is consumed, and its command is printed. Requests a case expects
    // must therefore be taken before this is called.
    EXPECT_FALSE(roomPeer.next(request, ms)) << "room command " << request.command;
  }
  // The room's answer to the own song score: idx sang, with a 28-byte score text.
  bool sendScore(int32_t idx) {
    Bytes fields;
    peer::PutU8(fields, 0);
    peer::PutU32(fields, uint32_t(idx));
    // The text holds seven 4-byte numbers with the low byte first, so setting byte 0 to 7 is
    // reported as "score:7,0,0,0,0,0,0". It needs an explicit length because of the zero bytes in
    // it.
    std::string score(28, '\0');
    score[0] = 7;
    peer::PutText(fields, score);
    return roomPeer.send(kRoomScore, 0, fields);
  }
};

}  // namespace

TEST_F(MicFlowTest, APkEntryIntoAnEmptyQueueFollowsTheSinger) {
  inRoomWith(902);
  ASSERT_TRUE(roomPeer.send(kWaitMicPk, 0, entry(903, true)));
  ASSERT_TRUE(listener.waitCall("insertRoomMicOrderListItem"));
  // The first argument is the idx the entry is placed behind. With the queue empty that is the
  // singer, 902.
  EXPECT_EQ(argsOf("insertRoomMicOrderListItem"), (Args{"902", "mic:903"}));
  EXPECT_EQ(ac::COnMic::instance().queueKind(), 2);
}

TEST_F(MicFlowTest, ANormalEntryFollowsTheEntryBeforeItAndTheOwnEntryIsConfirmed) {
  inRoomWith(0);
  for (uint32_t idx : {903u, 904u, uint32_t(kOwn)}) ASSERT_TRUE(roomPeer.send(kWaitMic, 0, entry(idx, false)));
  ASSERT_TRUE(listener.waitCall("onGetMicOrder"));
  // Reading both callbacks as one sequence checks their order too: the confirmation comes after
  // the own entry has been inserted, and the entries of 903 and 904 bring none.
  EXPECT_EQ(rowsOf({"insertRoomMicOrderListItem", "onGetMicOrder"}),
            (Rows{{"insertRoomMicOrderListItem", "0", "mic:903"},
                  {"insertRoomMicOrderListItem", "903", "mic:904"},
                  {"insertRoomMicOrderListItem", "904", "mic:900"},
                  {"onGetMicOrder", "0", micText(47)}}));
  EXPECT_EQ(ac::CMngData::instance().getMicQueueCount(), 3);
}

TEST_F(MicFlowTest, WaitMicWithTheRoomLinkDownIsRefused) {
  // Only the lobby is joined, so there is no room link and the request is refused before anything
  // is sent.
  inLobby();
  net->waitMic(0, 0, 11, 1, 1);
  ASSERT_TRUE(listener.waitCall("onGetMicOrder"));
  EXPECT_EQ(argsOf("onGetMicOrder"), (Args{"1", micText(44)}));
}

TEST_F(MicFlowTest, WaitMicSendsTheSongAndTheMode) {
  inRoomWith(0);
  net->waitMic(0, 0, 11, 5, 7);
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kWaitMicRequest, request));
  // The song and the next value are 16 bits each, high byte first, followed by one mode byte: 11
  // becomes 0, 11 and 5 becomes 0, 5.
  EXPECT_EQ(request.fields, (Bytes{0, 11, 0, 5, 3})) << "selector 7 is mode 3";
}

TEST_F(MicFlowTest, ASuccessfulCancelOfAnyEntryEndsTheOwnQueueKind) {
  inRoomWith(0);
  ASSERT_TRUE(roomPeer.send(kWaitMic, 0, entry(kOwn, false)));
  ASSERT_TRUE(roomPeer.send(kWaitMic, 0, entry(903, false)));
  // Both entries must be in before the cancel, since the own one is what makes the cancel send a
  // request.
  ASSERT_TRUE(listener.waitCall("insertRoomMicOrderListItem", 2));
  net->cancelWaitMic();
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kCancelWaitMicRequest, request));
  EXPECT_EQ(rlkit::FieldU32(request, 0), uint32_t(kOwn));
  // Another player's entry goes; the queue kind is 0 and the own cancel sends nothing.
  ASSERT_TRUE(roomPeer.send(kCancelWaitMic, 0, values({903, 903})));
  ASSERT_TRUE(listener.waitCall("deleteRoomMicOrderListItem"));
  EXPECT_EQ(argsOf("deleteRoomMicOrderListItem"), (Args{"903"}));
  net->cancelWaitMic();
  settle(1);
  // The first cancel request was already taken above, so anything seen here could only come from
  // the second cancel.
  noRoomRequest();
  EXPECT_EQ(listener.count("onGiveupMicOrder"), 0);
}

TEST_F(MicFlowTest, MovesWithoutAPlayerOrDirectionSendNothing) {
  inRoomWith(0, {903});
  // Without a player the move is refused with a report; the unknown direction 4 below is ignored
  // silently, so the report count stays at 1.
  net->moveWaitMic(0, 2);
  ASSERT_TRUE(listener.waitCall("onChangeMicOrder"));
  EXPECT_EQ(argsOf("onChangeMicOrder"), (Args{"1", micText(71), "0", "1"}));
  net->moveWaitMic(903, 4);
  settle(1);
  noRoomRequest();
  EXPECT_EQ(listener.count("onChangeMicOrder"), 1);
}

TEST_F(MicFlowTest, TheOwnMoveIsConfirmedAndTheEntryReinserted) {
  inRoomWith(902, {903, 904});
  net->moveWaitMic(904, 0);
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kUpWaitMicRequest, request));
  EXPECT_EQ(request.fields, (Bytes{0, 0, 0, 0x03, 0x88, 0})) << "normal queue, idx 904, one up";
  Bytes moved;
  // The notice repeats the layout of the request: the queue kind, the idx and the direction byte.
  peer::PutU8(moved, 0);
  peer::PutU32(moved, 904);
  peer::PutU8(moved, 0);
  ASSERT_TRUE(roomPeer.send(kUpWaitMic, 0, moved));
  ASSERT_TRUE(listener.waitCall("insertRoomMicOrderListItem"));
  // The move is confirmed first, then shown as a removal and an insertion. 904 now stands behind
  // the singer 902, ahead of 903.
  EXPECT_EQ(rowsOf({"onChangeMicOrder", "deleteRoomMicOrderListItem", "insertRoomMicOrderListItem"}),
            (Rows{{"onChangeMicOrder", "0", micText(74), "904", "0"},
                  {"deleteRoomMicOrderListItem", "904"},
                  {"insertRoomMicOrderListItem", "902", "mic:904"}}));
  EXPECT_EQ(ac::CMngData::instance().micQueue().front().idx, 904);
}

TEST_F(MicFlowTest, GivingOffAQueuedPlayerCancelsHisEntry) {
  inRoomWith(902, {903});
  // 903 is waiting and not singing, so the request is the one that cancels a queue entry, with his
  // idx in place of the own one.
  net->giveOffMic(903);
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kCancelWaitMicRequest, request));
  EXPECT_EQ(rlkit::FieldU32(request, 0), 903u);
}

TEST_F(MicFlowTest, GivingOffTheVjMicWithNobodyOnItIsRefused) {
  inRoomWith(0);
  net->giveOffVjMic();
  ASSERT_TRUE(listener.waitCall("onKickVjMic"));
  EXPECT_EQ(argsOf("onKickVjMic"), (Args{"1", micText(68), "0"}));
  noRoomRequest();
}

TEST_F(MicFlowTest, AnInvitedPlayerOnTheVjMicConfirmsTheInvitationOnce) {
  inRoomWith(0);
  // The record of 901 is fetched so that his name appears in the report. 902 and 903 have none
  // held, and their names stay empty.
  hold(901);
  listener.clear();
  net->giveVjMic(901);
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kGiveOnVjMic, request));
  EXPECT_EQ(rlkit::FieldU32(request, 0), 901u);
  // Somebody else takes it first: no feedback, and the invitation is gone.
  for (uint32_t idx : {902u, 901u}) ASSERT_TRUE(roomPeer.send(kOnVjMic, 0, values({idx})));
  ASSERT_TRUE(listener.waitCall("onGetVjMic", 2));
  // The pause gives a wrong feedback time to arrive before the rows are compared; the list of rows
  // then shows that 901 got none.
  settle(1);
  EXPECT_EQ(rowsOf({"onGetVjMic", "onFeedbackInviteToVJMic"}),
            (Rows{{"onGetVjMic", "0", micText(60), "902", ""}, {"onGetVjMic", "0", micText(60), "901", "user901"}}));
  EXPECT_EQ(ac::COnMic::instance().vjIdx(), 901);

  // Invited and taken: the feedback follows the take.
  listener.clear();
  net->giveVjMic(903);
  ASSERT_TRUE(roomPeer.expect(kGiveOnVjMic, request));
  ASSERT_TRUE(roomPeer.send(kOnVjMic, 0, values({903})));
  // The feedback is the later of the two calls, so waiting for it covers the take as well.
  ASSERT_TRUE(listener.waitCall("onFeedbackInviteToVJMic"));
  EXPECT_EQ(rowsOf({"onGetVjMic", "onFeedbackInviteToVJMic"}),
            (Rows{{"onGetVjMic", "0", micText(60), "903", ""},
                  {"onFeedbackInviteToVJMic", "0", micText(64), "903", "", "0"}}));
}

TEST_F(MicFlowTest, TheOwnVjMicShortensTheNextNetworkCheck) {
  inRoomWith(0);
  ASSERT_TRUE(roomPeer.send(kOnVjMic, 0, values({uint32_t(kOwn)})));
  ASSERT_TRUE(listener.waitCall("onGetVjMic"));
  settle(1);
  // Nine ticks must not be enough and the tenth must trigger the check, which fixes the shortened
  // interval at ten ticks from both sides.
  tick(9);
  settle(2);
  EXPECT_EQ(listener.count("setCheckAvNet"), 0);
  tick(1);
  ASSERT_TRUE(listener.waitCall("setCheckAvNet"));
}

TEST_F(MicFlowTest, SingerNoticesBeyondTwoSlotsWaitForTheMicState) {
  inRoomWith(0, {903, 904});
  ASSERT_TRUE(roomPeer.send(kMicOrderChange, 0, entry(903, true)));
  ASSERT_TRUE(listener.waitCall("prepareGetMic"));
  // A third slot is kept back, whether it prepares or sings.
  ASSERT_TRUE(roomPeer.send(kMicOrderChange, 0, entry(904, true)));
  // The preparing singers leave the queue.
  ASSERT_TRUE(waitUntil([] { return ac::CMngData::instance().getMicQueueCount() == 0; }));
  settle(1);
  EXPECT_EQ(listener.count("prepareGetMic"), 1);
  listener.clear();
  // The check reports the singer 903 and then lets the slot kept back go on, which is why a second
  // prepareGetMic follows.
  net->checkMicUserInfo();
  ASSERT_TRUE(listener.waitCall("prepareGetMic"));
  EXPECT_EQ(rowsOf({"onGetSingerMicState", "onGetMic", "prepareGetMic"}),
            (Rows{{"onGetSingerMicState", "singer:1/903"}, {"prepareGetMic"}}));
  ASSERT_TRUE(roomPeer.send(kMicReadyOk, 0, values({904})));
  // The ready notice is visible in the slot count only; onGetMic has to wait until the mic state
  // is asked for again.
  ASSERT_TRUE(waitUntil([] { return ac::COnMic::instance().slotCount() == 3; }));
  settle(2);
  EXPECT_EQ(listener.count("onGetMic"), 0);
  net->checkMicUserInfo();
  ASSERT_TRUE(listener.waitCall("onGetMic"));
  // The listener was cleared before the first check, so this second state is the one of 904.
  EXPECT_EQ(argsOf("onGetSingerMicState", 2), (Args{"singer:1/904"}));
  EXPECT_EQ(argsOf("onGetMic"), (Args{"0", micText(54)}));
}

TEST_F(MicFlowTest, TheMicStateOfASingleSlotKeepsIt) {
  inRoomWith(902);
  // Asking twice shows that the first check does not use up the slot: with a single slot there is
  // no later one to move on to.
  for (int n = 1; n <= 2; ++n) {
    net->checkMicUserInfo();
    ASSERT_TRUE(listener.waitCall("onGetSingerMicState", n));
    EXPECT_EQ(argsOf("onGetSingerMicState", n), (Args{"singer:2/902"}));
  }
  settle(1);
  EXPECT_EQ(ac::COnMic::instance().slotCount(), 1u);
  EXPECT_EQ(listener.count("onGetMic") + listener.count("prepareGetMic") + listener.count("giveupMic"), 0);
}

TEST_F(MicFlowTest, TheRewardOfTheOwnSongEndsItAndGoesIntoTheOwnRecord) {
  inRoomWith(kOwn);
  const uint32_t silver = ac::CMngData::instance().ownTail()[2];
  ASSERT_TRUE(sendScore(kOwn));
  // The end of the song is parked under 72 until the reward comes. A reward sent before that would
  // find no song end and be dropped.
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(72) == 1; }));
  ASSERT_TRUE(roomPeer.send(kSingReward, 0, values({15, 25})));
  ASSERT_TRUE(listener.waitCall("onGetPlayerInfo"));
  EXPECT_EQ(rowsOf({"giveupMic", "deleteRoomMicOrderListItem", "onGetPlayerInfo"}),
            (Rows{{"giveupMic", "900", "15", "25", "score:7,0,0,0,0,0,0"},
                  {"deleteRoomMicOrderListItem", "900"},
                  {"onGetPlayerInfo", "player:900"}}));
  // Of the two reward values, 15 and 25, the second is added to the own silver.
  EXPECT_EQ(ac::CMngData::instance().ownTail()[2], silver + 25);
  EXPECT_TRUE(folder.logHas("player:900,ep:15,silver:25"));
}

TEST_F(MicFlowTest, ASongEndWithoutARewardIsReportedAfterSixtyTicks) {
  inRoomWith(902);
  ASSERT_TRUE(sendScore(902));
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(72) == 1; }));
  // The 59 ticks leave the parked song end in place and the next one releases it. The reward
  // values are then reported as 0 and 0, and no player record is updated.
  tick(59);
  settle(1);
  EXPECT_EQ(listener.count("giveupMic"), 0);
  tick(1);
  ASSERT_TRUE(listener.waitCall("giveupMic"));
  EXPECT_EQ(argsOf("giveupMic"), (Args{"902", "0", "0", "score:7,0,0,0,0,0,0"}));
  EXPECT_EQ(listener.count("onGetPlayerInfo"), 0);
}

TEST_F(MicFlowTest, ARewardWithoutASongEndIsDropped) {
  inRoomWith(kOwn);
  const uint32_t silver = ac::CMngData::instance().ownTail()[2];
  ASSERT_TRUE(roomPeer.send(kSingReward, 0, values({15, 25})));
  // Nothing is reported for a dropped reward, so there is no call to wait for, only a pause.
  settle(1);
  EXPECT_EQ(listener.count("giveupMic"), 0);
  EXPECT_EQ(ac::CMngData::instance().ownTail()[2], silver);
}

TEST_F(MicFlowTest, UserInformationOfAPlayerNoLongerQueuedIsOnlyLogged) {
  inLobby();
  // The room is entered step by step here, because inRoomWith would answer the record requests at
  // once and leave no moment in which 903 can leave the queue first.
  startRoom();
  rlkit::RoomState state;
  state.users = {kOwn};
  state.queue = {{903, 11, 1, 1}};
  ASSERT_TRUE(roomPeer.answerLogin(state));
  ASSERT_TRUE(listener.waitCall("onLoginRoom"));
  // 903 leaves the queue before his record comes.
  ASSERT_TRUE(roomPeer.send(kCancelWaitMic, 0, values({903, 903})));
  ASSERT_TRUE(listener.waitCall("deleteRoomMicOrderListItem"));
  answerUserInfos();
  ASSERT_TRUE(waitUntil([&] { return folder.logHas("CMicList::OnRecvMicUserInfo / ret 0 / idx 903"); }));
  // The insert call exists in a form with a predecessor and an entry, and in one with a single
  // argument. Only the latter would come from the late record, so the argument count separates
  // them.
  for (const rlkit::ListenerCall& call : listener.calls())
    EXPECT_FALSE(call.name == "insertRoomMicOrderListItem" && call.args.size() == 1) << "no names for 903";
}

TEST_F(MicFlowTest, MoveWaitMicReachesTheQueueAsItsReceiverMessage) {
  inRoomWith(0, {903, 904});
  net->moveWaitMic(903, 3);
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(1018, request)) << "RoomDownWaitMic";
  // 0x0387 is 903. Selector 3 goes out with command 1018 and the closing byte 1, whereas selector
  // 0 uses kUpWaitMicRequest and the byte 0.
  EXPECT_EQ(request.fields, (Bytes{0, 0, 0, 0x03, 0x87, 1})) << "idx 903, to the bottom";
}
