// The transport channels of the VJ, the singer and a greener on the real sound
// engine and transport, with the loopback relay and a second member of the room.
#include <gtest/gtest.h>

#include <functional>

#include "VideoKit.h"

namespace {

using namespace avtest;

using ChannelsTest = RoomTest;
using Calls = std::vector<std::string>;

// Runs the same facade through two tables: before entering the room each operation must log its
// "error 3.", and inside the room, with no channel open, its "error 4.".
TEST_F(ChannelsTest, OutsideARoomOrWithoutTheirChannelTheOperationsRefuse) {
  // The error text doubles as the trace label, so a failing row names itself.
  struct Case {
    const char* error;
    std::function<bool(Av::IAv*)> run;
  };
  // clickBtnVjTakePic() gives no result to test, so the comma operator supplies the false that the
  // shared check expects.
  const Case outside[] = {
      {"singer open video error 3.", [](Av::IAv* av) { return av->singerOpenVideo(9); }},
      {"singer close video error 3.", [](Av::IAv* av) { return av->singerCloseVideo(9); }},
      {"open vj error 3.", [](Av::IAv* av) { return av->openVj(9); }},
      {"open vj1 error 3.", [](Av::IAv* av) { return av->openVj1(9); }},
      {"close vj error 3.", [](Av::IAv* av) { return av->closeVj(9); }},
      {"greener open video error 3.", [](Av::IAv* av) { return av->greenerOpenVideo(9); }},
      {"greener close video error 3.", [](Av::IAv* av) { return av->greenerCloseVideo(9); }},
      {"click button [Vj TakePic] error 3.", [](Av::IAv* av) { return av->clickBtnVjTakePic(), false; }},
  };
  // Only closing and taking a picture appear here, because the open calls succeed inside a room
  // without a channel.
  const Case noChannel[] = {
      {"singer close video error 4.", [](Av::IAv* av) { return av->singerCloseVideo(9); }},
      {"close vj error 4.", [](Av::IAv* av) { return av->closeVj(9); }},
      {"greener close video error 4.", [](Av::IAv* av) { return av->greenerCloseVideo(9); }},
      {"click button [Vj TakePic] error 4.", [](Av::IAv* av) { return av->clickBtnVjTakePic(), false; }},
  };
  for (const Case& c : outside) {
    SCOPED_TRACE(c.error);
    EXPECT_FALSE(c.run(m_av));
    EXPECT_TRUE(errorLogged(c.error));
  }
  EXPECT_TRUE(m_listener.calls.empty());
  EXPECT_EQ(m_impl->singerUserId(), 0);
  EXPECT_EQ(m_impl->vjUserId(), 0);
  enter();
  for (const Case& c : noChannel) {
    SCOPED_TRACE(c.error);
    EXPECT_FALSE(c.run(m_av));
    EXPECT_TRUE(errorLogged(c.error));
  }
  EXPECT_TRUE(m_listener.calls.empty());
  // A refused click must not leave a picture request pending, or the first VJ frame to come would
  // answer it.
  EXPECT_FALSE(m_impl->videoListener()->vjPictureWanted());
}

// Replaces a remote VJ by the local user and follows the change from both ends: the listener's
// calls and the facade's state here, the relay's subscriptions and the audio states seen by the
// second member there.
TEST_F(ChannelsTest, TheLocalVjClosesTheOtherFirstAndSendsItsVoice) {
  enter();
  RemoteMember other(m_relay.port(), 9);
  ASSERT_NE(other.hub(), nullptr);
  ASSERT_TRUE(m_av->openVj(9));
  EXPECT_EQ(m_listener.calls, (Calls{"onOpenVj", "onVjMute false"}));
  EXPECT_EQ(m_impl->vjUserId(), 9);
  EXPECT_TRUE(m_impl->vjChannelOpen());
  ASSERT_TRUE(eventually([&] { return m_relay.subscriptions() == 1; })) << "7 receives 9";

  // 9 listens to the local user.
  ASSERT_TRUE(other.hub()->InstertOutput(kLocal));
  // Two subscriptions now: the local user receives 9, and 9 receives the local user. Opening the
  // local VJ below removes the first and must leave the second, hence the count of 1.
  ASSERT_TRUE(eventually([&] { return m_relay.subscriptions() == 2; }));
  m_listener.calls.clear();
  ASSERT_TRUE(m_av->openVj(kLocal));
  // The close of the old VJ reports completely before the open of the new one starts, each with
  // its own mute call.
  EXPECT_EQ(m_listener.calls, (Calls{"onCloseVj", "onVjMute false", "onOpenVj", "onVjMute false"}));
  EXPECT_TRUE(eventually([&] { return m_relay.subscriptions() == 1; })) << "the other VJ is no longer received";
  EXPECT_EQ(m_impl->vjUserId(), kLocal);
  EXPECT_TRUE(m_impl->vjChannelOpen());
  EXPECT_TRUE(m_impl->vjVideoOn());
  // The voice goes out with the local audio switched on.
  EXPECT_TRUE(eventually([&] { return other.headersFrom(kLocal) >= 2; }));
  // Only the last state is compared, since others may have arrived before the audio was switched
  // on.
  EXPECT_TRUE(eventually([&] {
    const auto states = other.audioStates();
    return !states.empty() && states.back() == std::make_pair(kLocal, true);
  }));

  m_listener.calls.clear();
  ASSERT_TRUE(m_av->closeVj(kLocal));
  EXPECT_EQ(m_listener.calls, (Calls{"onCloseVj", "onVjMute false"}));
  EXPECT_EQ(m_impl->vjUserId(), 0);
  EXPECT_FALSE(m_impl->vjChannelOpen());
  EXPECT_FALSE(m_impl->vjVideoOn());
}

// The close still reports "onVjMute false" although the mute stays set; the open that follows
// reports the real state, and the second member sees the audio as off.
TEST_F(ChannelsTest, AMutedVjOpensTheLocalVjWithItsAudioOff) {
  enter();
  RemoteMember other(m_relay.port(), 9);
  ASSERT_NE(other.hub(), nullptr);
  ASSERT_TRUE(m_av->openVj(9));
  m_av->clickBtnVjMute();
  ASSERT_TRUE(m_impl->vjMuted());
  m_listener.calls.clear();
  ASSERT_TRUE(m_av->openVj(kLocal));
  EXPECT_EQ(m_listener.calls, (Calls{"onCloseVj", "onVjMute false", "onOpenVj", "onVjMute true"}));
  EXPECT_TRUE(m_impl->vjMuted()) << "the mute outlives the VJ";
  EXPECT_TRUE(eventually([&] {
    const auto states = other.audioStates();
    return !states.empty() && states.back() == std::make_pair(kLocal, false);
  }));
}

// openVj1() opens the VJ channel but puts the user in the singer slot, so vjUserId() stays 0 while
// singerUserId() becomes 9.
TEST_F(ChannelsTest, ASecondVjIsReceivedAsTheSinger) {
  enter();
  ASSERT_TRUE(m_av->openVj1(9));
  EXPECT_EQ(m_listener.calls, (Calls{"onOpenVj1", "onVjMute false"}));
  EXPECT_EQ(m_impl->singerUserId(), 9);
  EXPECT_EQ(m_impl->vjUserId(), 0);
  EXPECT_TRUE(m_impl->vjChannelOpen());
  EXPECT_TRUE(m_impl->singerVideoOn());
  EXPECT_TRUE(eventually([&] { return m_relay.subscriptions() == 1; }));
}

TEST_F(ChannelsTest, SingerChannelsOpenAndCloseWithTheirCalls) {
  enter();
  ASSERT_TRUE(m_av->singerOpenVideo(9));
  EXPECT_EQ(m_listener.calls, (Calls{"onSingerOpenVideo"}));
  EXPECT_TRUE(m_impl->singerChannelOpen());
  EXPECT_TRUE(m_impl->singerVideoOn());
  ASSERT_TRUE(eventually([&] { return m_relay.subscriptions() == 1; }));
  // A new singer closes the old one first.
  m_listener.calls.clear();
  ASSERT_TRUE(m_av->singerOpenVideo(kLocal));
  EXPECT_EQ(m_listener.calls, (Calls{"onSingerCloseVideo", "onSingerMute false", "onSingerOpenVideo"}));
  // The local singer needs no subscription of its own, so the count falls back to 0 once 9 is
  // closed.
  EXPECT_TRUE(eventually([&] { return m_relay.subscriptions() == 0; }));
  EXPECT_EQ(m_impl->singerUserId(), kLocal);
  EXPECT_TRUE(m_impl->singerChannelOpen());
  m_listener.calls.clear();
  ASSERT_TRUE(m_av->singerCloseVideo(kLocal));
  EXPECT_EQ(m_listener.calls, (Calls{"onSingerCloseVideo", "onSingerMute false"}));
  EXPECT_EQ(m_impl->singerUserId(), 0);
  EXPECT_FALSE(m_impl->singerChannelOpen());
  EXPECT_FALSE(m_impl->singerVideoOn());
  EXPECT_FALSE(m_impl->singerMuted());
}

// Both operations return true although the transport refused, so their result does not tell
// whether a channel came up or went away. The log line and singerChannelOpen() do.
TEST_F(ChannelsTest, AFailedChannelCallIsLoggedAndTheOperationGoesOn) {
  enter();
  // The transport refuses to receive user 0.
  ASSERT_TRUE(m_av->singerOpenVideo(0));
  EXPECT_TRUE(errorLogged("Insert Output error."));
  EXPECT_EQ(m_listener.calls, (Calls{"onSingerOpenVideo"}));
  EXPECT_FALSE(m_impl->singerChannelOpen());

  // Needed for the close below: without an open channel it would be refused with "singer close
  // video error 4." and never reach the transport.
  ASSERT_TRUE(m_av->singerOpenVideo(9));
  // Nobody receives user 12: the delete fails and the channel counts as open.
  m_listener.calls.clear();
  ASSERT_TRUE(m_av->singerCloseVideo(12));
  EXPECT_TRUE(errorLogged("Delete Output error."));
  EXPECT_TRUE(m_impl->singerChannelOpen());
  EXPECT_EQ(m_impl->singerUserId(), 9) << "another user's close leaves the singer";
  // The listener hears of a close even though singer 9 is still in place.
  EXPECT_EQ(m_listener.calls, (Calls{"onSingerCloseVideo", "onSingerMute false"}));
}

// A greener takes the singer slot but reports the VJ's mute on opening, and both mutes on closing.
TEST_F(ChannelsTest, GreenerChannelsTellTheVjAndSingerSlots) {
  enter();
  ASSERT_TRUE(m_av->greenerOpenVideo(9));
  EXPECT_EQ(m_listener.calls, (Calls{"onGreenerOpenVideo", "onVjMute false"}));
  EXPECT_EQ(m_impl->singerUserId(), 9);
  EXPECT_TRUE(m_impl->greenerChannelOpen());
  EXPECT_TRUE(m_impl->singerVideoOn());
  ASSERT_TRUE(eventually([&] { return m_relay.subscriptions() == 1; }));
  m_listener.calls.clear();
  ASSERT_TRUE(m_av->greenerCloseVideo(9));
  EXPECT_EQ(m_listener.calls, (Calls{"onGreenerCloseVideo", "onVjMute false", "onSingerMute false"}));
  EXPECT_EQ(m_impl->singerUserId(), 0);
  EXPECT_FALSE(m_impl->greenerChannelOpen());
  EXPECT_FALSE(m_impl->singerVideoOn());
  EXPECT_TRUE(eventually([&] { return m_relay.subscriptions() == 0; }));
}

// Checks the order of leaving as well as its result: the VJ closes first, then the singer, and
// both while the local user is still a member of the room.
TEST_F(ChannelsTest, LeavingWithAVjAndASingerClosesBothBeforeTheEngineLeaves) {
  enter();
  ASSERT_TRUE(m_av->openVj(9));
  ASSERT_TRUE(m_av->singerOpenVideo(11));
  ASSERT_TRUE(eventually([&] { return m_relay.subscriptions() == 2; }));
  m_listener.calls.clear();
  std::vector<std::string> whileJoined;
  // Keeps a call only if the facade and the relay both still count the local user as present. A
  // call made too late would be missing from whileJoined, and the comparison with expected would
  // fail.
  m_listener.onCall = [&](const std::string& call) {
    if (m_av->isInRoom() && m_relay.isMember(kRoom, kLocal)) whileJoined.push_back(call);
  };
  m_av->leaveRoom();
  // The hook refers to a local vector of this test, so it must be gone before the test ends and
  // the listener can be called again.
  m_listener.onCall = nullptr;
  const Calls expected{"onCloseVj", "onVjMute false", "onSingerCloseVideo", "onSingerMute false"};
  EXPECT_EQ(m_listener.calls, expected);
  EXPECT_EQ(whileJoined, expected);
  EXPECT_FALSE(m_av->isInRoom());
  EXPECT_EQ(m_impl->vjUserId(), 0);
  EXPECT_EQ(m_impl->singerUserId(), 0);
  // Leaving sets the video flags back to on, whereas closing a channel by itself leaves them off,
  // as the tests above show.
  EXPECT_TRUE(m_impl->vjVideoOn());
  EXPECT_TRUE(m_impl->singerVideoOn());
  EXPECT_FALSE(m_impl->vjChannelOpen());
  EXPECT_FALSE(m_impl->singerChannelOpen());
  // The relay learns of the departure with a delay, so this is polled while the facade's own state
  // is checked at once.
  EXPECT_TRUE(eventually([&] { return !m_relay.isMember(kRoom, kLocal); }));
  EXPECT_FALSE(errorLogged("leave room faild: not in room."));
}

}  // namespace
