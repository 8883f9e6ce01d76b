// The lobby's chat and loudspeaker handlers: private lines to friends, the input colour,
// emoticons, the loudspeakers' coin checks and results, incoming lines and loudspeakers.
#include "SocialFixture.h"

namespace {

using socialtest::CoinWatchState;

// Drives the lobby's chat and loudspeaker handlers the way their windows do: a helper types into
// the recorded input and dispatches the send event, and the test reads the outcome from the log.
// The helpers pass on what dispatch returns, which in these tests is true for a refused line and
// false for one that goes on.
class LobbyChatStateTest : public socialtest::SocialStateTest {
 protected:
  // The chat window's send of a typed line to a target on a channel.
  bool send(int targetId, int channel, const std::string& text) {
    // The event carries the target and channel but not the text, so the text has to be in the
    // input before the dispatch.
    gui.chat.type(text);
    Gui::_tGuiChatInfo line;
    line.targetId = targetId;
    line.target = "T" + std::to_string(targetId);
    line.channel = channel;
    return ClientMachine::dispatch(&CStateGameNew::eventGuiChatOnSendChat, line);
  }
  // The loudspeaker's type travels in the channel field: 4 for the one to all, 5 for the lobby's.
  bool sendSpeaker(int chatType) {
    gui.speakerSend.type("hello all");
    Gui::_tGuiChatInfo line;
    line.channel = chatType;
    return ClientMachine::dispatch(&CStateGameNew::eventGuiSpeakerSendOnSend, line);
  }
  static std::string markupOf(const std::string& body) {
    return "<msg version=\"2.0.2\" type=\"0\">" + body + "</msg>";
  }
};

// The last argument of friendInfo is the on-line status: 0 puts Ann off line, 2 puts Bob on line.
// User 50 is in no friend list, so no status holds that line back.
TEST_F(LobbyChatStateTest, APrivateLineToAnOffLineFriendIsRefusedAndOtherTargetsGoToTheChat) {
  ClientMachine::dispatch(&CStateGameNew::eventNetAddFriendListItem, friendInfo(42, "Ann", 0));
  ClientMachine::dispatch(&CStateGameNew::eventNetAddFriendListItem, friendInfo(43, "Bob", 2));
  log.clear();
  // On every channel the off-line friend keeps the input.
  for (int channel : {1, 3}) {
    EXPECT_TRUE(send(42, channel, "hi " + std::to_string(channel)));
    // The log is not cleared between the channels, so the count grows from 1 to 2.
    EXPECT_EQ(shown("您的好友Ann(42)已经离线，所以无法发送私聊消息。"), size_t(channel == 1 ? 1 : 2));
  }
  EXPECT_EQ(log.count("INet", "chatToUser"), 0u);
  // The input isn't cleaned on a refusal, so the user can still send the typed text elsewhere.
  EXPECT_EQ(log.count("IGuiChat", "cleanEdit"), 0u);

  struct Case {
    int target;
    const char* text;
  } const cases[] = {{43, "to an on-line friend"}, {50, "to a stranger"}};
  for (const Case& c : cases) {
    log.clear();
    EXPECT_FALSE(send(c.target, 1, c.text)) << c.target;
    EXPECT_EQ(intArgs("INet", "chatToUser"), (std::vector<int>{c.target}));
  }
}

TEST_F(LobbyChatStateTest, ATargetChangeSetsTheInputColourByTheOwnVipLevel) {
  // The levels sit on both sides of the two limits: 0 and 1 around the first, 399 and 400 around
  // the second.
  struct Case {
    uint32_t level;
    const char* colour;
  } const cases[] = {{0, "ffffffff"}, {1, "ffffa500"}, {399, "ffffa500"}, {400, "ffff0000"}, {1000, "ffff0000"}};
  for (const Case& c : cases) {
    Net::_tNetPlayerInfo me = self;
    me.vipLevel = c.level;
    gameInfo.setSelfInfo(me);
    ClientMachine::dispatch(&CStateGameNew::eventGuiChatOnSelectTarget, 9);
    EXPECT_EQ(gui.chat.colour(), c.colour) << c.level;
  }
}

// Both windows share one emoticon event, which doesn't say where it was opened from. The faces
// button clicked last decides the input, so the second half must switch from the loudspeaker back
// to the chat.
TEST_F(LobbyChatStateTest, AChosenEmoticonGoesIntoTheInputWhoseButtonOpenedTheEmoticons) {
  ClientMachine::dispatch(&CStateGameNew::eventGuiSpeakerSendOnClickedBtnFaces);
  ClientMachine::dispatch(&CStateGameNew::eventGuiFacesOnSelectFace, std::string("set"), std::string("smile"),
                          std::string("smile.png"));
  EXPECT_EQ(log.count("IGuiSpeakerSend", "insertImage"), 1u);
  EXPECT_EQ(log.count("IGuiChat", "insertEditImage"), 0u);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiChatOnClickedBtnFaces);
  ClientMachine::dispatch(&CStateGameNew::eventGuiFacesOnSelectFace, std::string("set"), std::string("cry"),
                          std::string("cry.png"));
  ASSERT_EQ(log.count("IGuiChat", "insertEditImage"), 1u);
  EXPECT_EQ(log.of("IGuiChat", "insertEditImage")[0].arg<std::string>(1), "cry");
  EXPECT_EQ(log.count("IGuiSpeakerSend", "insertImage"), 0u);
}

TEST_F(LobbyChatStateTest, LoudspeakersTheBalanceDoesNotCoverAreRefusedWithTheRechargeTip) {
  Net::_tNetLobbyInfo lobby;
  lobby.lobbyId = 3;
  gameInfo.setLobbyInfo(lobby);
  // Each price is tried one coin short and exactly met: 19999 and 20000 for type 4, 4999 and 5000
  // for type 5. Type 3 is no loudspeaker, so even with 0 coins it gives neither a tip nor a
  // request.
  struct Case {
    int type, gold;
    const char* tip;   // null: sent
    const char* sent;  // the network operation; null for none
  } const cases[] = {
      {4, 19999, "您的金币余额（19999）不足20000，发送大\n喇叭失败。是否要进入充值页面？", nullptr},
      {4, 20000, nullptr, "speakerToAll"},
      {5, 4999, "您的金币余额（4999）不足5000，发送小\n喇叭失败。是否要进入充值页面？", nullptr},
      {5, 5000, nullptr, "speakerToLobby"},
      {3, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gold);
    shop.m_gold = c.gold;
    log.clear();
    EXPECT_EQ(sendSpeaker(c.type), c.tip != nullptr);
    const std::vector<kit::Call> tips = log.of("IGuiMsgTips", "addTipStatus");
    ASSERT_EQ(tips.size(), c.tip ? 1u : 0u);
    if (c.tip) {
      EXPECT_EQ(tips[0].object, "MsgBoxSpeakerPaid");
      const auto& tip = tips[0].arg<Gui::_tGuiMsgTipsStatus>(0);
      EXPECT_EQ(tip.text, c.tip);
      EXPECT_EQ(tip.anchor, "FrameRoom");
      EXPECT_EQ(tip.caption, "系统提示");
      EXPECT_EQ(tip.seconds, 0.0f);
      EXPECT_EQ(tip.flags, 290);
    }
    // Adding both operations up catches a loudspeaker that went out the wrong way as well as one
    // sent twice.
    EXPECT_EQ(log.count("INet", "speakerToAll") + log.count("INet", "speakerToLobby"), c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_EQ(log.count("INet", c.sent), 1u);
    }
  }
  EXPECT_EQ(intArgs("INet", "speakerToLobby"), (std::vector<int>{})) << "the last case sends nothing";
}

TEST_F(LobbyChatStateTest, TheOwnLoudspeakersResultShowsSuccessAndUpdatesTheCoinsOrShowsTheErrorAsItCame) {
  // CoinWatchState collects the coin updates, so the test can tell which results passed their two
  // balances on.
  enter([](StateMachine::_StateBase& state) { state.setState<CoinWatchState>(); });
  ClientMachine::dispatch(&CStateGameNew::eventNetOnChat2All, 0, std::string(), 120, 30);
  EXPECT_EQ(shown("您发送的全区大喇叭，发送成功。"), 1u);
  ClientMachine::dispatch(&CStateGameNew::eventNetOnChat2Lobby, 0, std::string(), 110, 20);
  EXPECT_EQ(shown("您发送的大厅小喇叭，发送成功。"), 1u);
  EXPECT_EQ(CoinWatchState::coins, (std::vector<std::vector<int>>{{120, 30}, {110, 20}}));
  log.clear();
  // The error text contains %s and %d on purpose: it has to be shown as plain text and not used as
  // a format. Its 5 and 5 must not reach the coins, which stay at two entries.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnChat2All, 1, std::string("余额%s不足%d"), 5, 5);
  EXPECT_EQ(shown("余额%s不足%d"), 1u);
  EXPECT_EQ(CoinWatchState::coins.size(), 2u);
}

// A loudspeaker from an unknown sender is held back while the sender's record is queried, and
// appears once the answer has put that player into the manager.
TEST_F(LobbyChatStateTest, AnIncomingLoudspeakerShowsOnlyOnceItsSendersRecordReachedThePlayerManager) {
  const std::string markup = markupOf("<txt type=\"txt\">buy cheap</txt>");
  ClientMachine::dispatch(&CStateGameNew::eventNetSpeak2All, 12, std::string("Tom"), markup);
  EXPECT_EQ(intArgs("INet", "queryPlayerInfo"), (std::vector<int>{12}));
  EXPECT_TRUE(rows("IGuiSpeaker").empty());
  EXPECT_EQ(players.findPlayerById(12), nullptr);
  answerPlayer(12, "Tom");
  ASSERT_NE(players.findPlayerById(12), nullptr);
  const std::vector<std::string> shownRows = rows("IGuiSpeaker");
  ASSERT_EQ(shownRows.size(), 1u);
  EXPECT_NE(shownRows[0].find("buy cheap"), std::string::npos);

  // The small one too; an empty one only alerts.
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetSpeak2Lobby, 13, std::string("Sue"), 3, std::string());
  EXPECT_EQ(inChat("eventNetSpeak2Lobby 小喇叭信息为空 发送者:13"), 1u);
  // The empty text is turned down before the sender is looked up, so no query goes out for player
  // 13.
  EXPECT_EQ(log.count("INet", "queryPlayerInfo"), 0u);
  ClientMachine::dispatch(&CStateGameNew::eventNetSpeak2Lobby, 13, std::string("Sue"), 3, markup);
  answerPlayer(13, "Sue");
  EXPECT_EQ(rows("IGuiSpeaker").size(), 1u);
}

// A line the reader cannot parse is shown as it arrived, line feed included.
TEST_F(LobbyChatStateTest, AnIncomingRoomLineGetsALineFeedAndAnErrorTextIsShownAsItCame) {
  ClientMachine::dispatch(&CStateGameNew::eventNetOnChat2Room, 0, std::string(), 12, std::string("Tom"),
                          std::string("<oops"));
  EXPECT_GE(inChat("<oops\n"), 1u);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnChat2Room, 0, std::string(), 12, std::string("Tom"),
                          std::string("<oops\nmore"));
  EXPECT_GE(inChat("<oops\nmore"), 1u);
  // The feed is added to a line that has none. This one already holds a feed in the middle, so
  // nothing is added after its end.
  EXPECT_EQ(inChat("more\n"), 0u);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnChat2Room, 1, std::string("100%s%d"), 12, std::string("Tom"),
                          std::string("x"));
  // As with the loudspeakers, percent signs in an error text must come through unchanged.
  EXPECT_EQ(shown("100%s%d"), 1u);
  ClientMachine::dispatch(&CStateGameNew::eventNetOnChat2Room, 0, std::string(), 12, std::string("Tom"), std::string());
  // An empty line with result 0 leaves an alert naming the sender in place of a chat line.
  EXPECT_EQ(inChat("eventNetOnChat2Room 房间公聊信息为空 发送者:12"), 1u);
}

}  // namespace
