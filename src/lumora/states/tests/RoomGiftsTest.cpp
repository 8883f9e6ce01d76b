// Gifts and stamps in both kinds of room: the gift window's input rules, the stamp box, the
// gift-use result, the gift broadcast with the singer's statistics and the stamps on rows.
#include "RoomFixture.h"
#include "lumora/features/CChatSet.h"
#include "oskit/Text.h"

namespace roomtest {

// Adds a shop with a small known catalogue to the room fixture. The ids are chosen around the
// range limits, and some ids the tests use are left out of the catalogue on purpose.
class RoomGiftsTest : public RoomStateTest {
 protected:
  void SetUp() override {
    // Must run first: it creates the box that the last two lines write to.
    RoomStateTest::SetUp();
    shop.loadGifts(
        dir.write("shop_gift.xml",
                  Os::gbkToUtf8("<shop><item><index>100001</index><itemname>玫瑰</itemname><picname>rose.png</picname>"
                                "<type>1</type></item><item><index>200000</index><itemname>彩虹</itemname>"
                                "<picname>bow.png</picname><type>2</type></item></shop>")));
    // The first stamp has four different numbers, 5 to 8, so a swapped field would be noticed. The
    // other two sit on either side of the upper limit, 399999 and 400000.
    shop.loadStampItems(dir.write(
        "stamp_items.xml", Os::gbkToUtf8("<stamps><character><item><index>300001</index><name>帅</name><pic>s.png</pic>"
                                         "<gold>5</gold><silver>6</silver><time>7</time><type>8</type></item>"
                                         "<item><index>399999</index><name>末</name><pic>z.png</pic></item>"
                                         "<item><index>400000</index><name>外</name><pic>o.png</pic></item>"
                                         "</character></stamps>")));
    // Without these checks a catalogue that failed to load would let the "ignored" cases pass for
    // the wrong reason. A fatal failure in SetUp also keeps the test body from running.
    ASSERT_NE(shop.findGift(100001), nullptr);
    ASSERT_NE(shop.findItem(400000), nullptr);
    services->mShop = &shop;
    services->mChatSet = &chatSet;
  }
  // Hides the base method of the same name in order to empty the shop's request list too, so
  // requests posted while entering are not counted as the test's.
  void enterKind(bool hundred) {
    room.roomKind = hundred ? 0 : 2;
    if (hundred)
      enterHundred();
    else
      enter();
    ASSERT_TRUE(hundred ? machine->isCurrent<CStateRoomHundredNew>() : machine->isCurrent<CStateRoomGreenNew>());
    shop.clearRequests();
    log.clear();
  }
  // Makes the player the current singer in the game information, which is what the broadcast
  // test's receivers are measured against.
  void singer(int playerId) {
    Net::_tNetMicOrderItem order;
    order.idx = playerId;
    gameInfo.setSingerMicInfo(order);
  }
  // The nick is derived from the sender, so sender 5 becomes "S5" and can be recognised in the
  // statistics line. The count is also used as the remaining count.
  static Net::_tNetGiftInfo gift(uint32_t id, uint32_t sender, uint32_t receiver, uint32_t count) {
    Net::_tNetGiftInfo out;
    out.giftIdx = id;
    out.senderIdx = sender;
    out.senderNick = "S" + std::to_string(sender);
    out.receiverIdx = receiver;
    out.count = count;
    out.leftCount = count;
    return out;
  }

  // The shop writes to the fixture's log, so its calls appear among those of the windows and the
  // network.
  kit::RecPostShop shop{&log};
  CChatSet chatSet;
};

// The table pins the borders between the gift ids: 200001 and 200002 go out as fireworks with a
// count of 1 even when 9 were asked for, 200011 opens the stamp box, and 200012 right after it is
// an ordinary gift again. A missing target and a missing count are reported separately, so an
// ordinary gift with neither gives two prompts.
TEST_F(RoomGiftsTest, AGiftClickSendsOrExplainsByGiftTargetAndCount) {
  const char* const noTarget = "送礼对象不能为空，请选择用户";
  const char* const noCount = "送礼数量不能小于1，请重新输入";
  struct Case {
    int giftId, target, count;
    std::vector<std::string> sent;     // the plug-in's gift calls
    std::vector<std::string> prompts;  // in order
    bool stampBox;
  } const cases[] = {
      // An ordinary gift needs both, the target first.
      {100001, 0, 0, {}, {noTarget, noCount}, false},
      {100001, -3, 2, {}, {noTarget}, false},
      {100001, 44, 0, {}, {noCount}, false},
      {100001, 44, 3, {"sendFlower(100001, 3, 44)"}, {}, false},
      {200011 + 1, 44, 1, {"sendFlower(200012, 1, 44)"}, {}, false},
      // Flowers go to the room one at a time; no target needed.
      {200001, 0, 1, {"sendFireworks(200001, 1)"}, {}, false},
      {200002, 44, 9, {"sendFireworks(200002, 1)"}, {}, false},
      {200001, 44, 0, {}, {noCount}, false},
      {200002, 0, 0, {}, {noTarget, noCount}, false},
      // The stamp gift opens the stamp box for the target, with or without one.
      {200011, 0, 0, {}, {}, true},
      {200011, 44, 5, {}, {}, true},
  };
  for (bool hundred : {false, true}) {
    enterKind(hundred);
    for (const Case& c : cases) {
      // All cases share one room entry, so both records are emptied before each click.
      log.clear();
      shop.clearRequests();
      // The event takes the target before the gift, the other way round from the table; 1, 2 and 3
      // merely fill arguments that the checks do not look at.
      ClientMachine::dispatch(&CStateGameNew::eventGuiGiftsOnGiveGift, c.target, c.giftId, 1, 2, 3, c.count);
      const std::string tag = std::to_string(hundred) + "/" + std::to_string(c.giftId) + "/" +
                              std::to_string(c.target) + "/" + std::to_string(c.count);
      std::vector<std::string> sent;
      for (const kit::Call& call : log.of("INet"))
        if (call.op == "sendFlower" || call.op == "sendFireworks") sent.push_back(call.text());
      // Comparing the whole list also fails on a gift sent twice, or sent along with a prompt.
      EXPECT_EQ(sent, c.sent) << tag;
      const std::vector<std::string> prompts = rows("IGuiChat", 2);
      // Has to be fatal, because the loop below uses the same index for both vectors.
      ASSERT_EQ(prompts.size(), c.prompts.size()) << tag;
      for (size_t i = 0; i < prompts.size(); ++i) EXPECT_NE(prompts[i].find(c.prompts[i]), std::string::npos) << tag;
      // Target 0 is expected to be passed on as well, so a box opened without a target still gets
      // one setTarget call.
      EXPECT_EQ(intArgs("IGuiStampBox", "setTarget"), c.stampBox ? std::vector<int>{c.target} : std::vector<int>{})
          << tag;
      EXPECT_EQ(shop.postedTypes(), c.stampBox ? std::vector<int>{34} : std::vector<int>{}) << tag;
    }
  }
}

TEST_F(RoomGiftsTest, AStampNeedsATargetAndGoesToHimAlone) {
  enterKind(false);
  // Target 0 stands for no selected user: one prompt, and nothing sent.
  ClientMachine::dispatch(&CStateGameNew::eventGuiStampOnUseStamp, 0, 300001);
  EXPECT_EQ(shown("送礼对象不能为空，请选择用户"), 1u);
  EXPECT_EQ(log.count("INet", "sendFlower") + log.count("INet", "sendFireworks"), 0u);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiStampOnUseStamp, 44, 300001);
  // Compares all network calls, so the stamp must go out exactly once, with a count of 1.
  EXPECT_EQ(log.lines({"INet"}), (Lines{"INet.sendFlower(300001, 1, 44)"}));
  EXPECT_EQ(rows("IGuiChat", 2).size(), 0u);
}

TEST_F(RoomGiftsTest, TheGiftWindowsPagesAskTheShop) {
  enterKind(true);
  ClientMachine::dispatch(&CStateGameNew::eventGuiGiftsOnShowRoomGifts);
  ClientMachine::dispatch(&CStateGameNew::eventGuiGiftsOnShowMyItems);
  // The list keeps the order of posting, which ties type 10 to the first event and 11 to the
  // second.
  EXPECT_EQ(shop.postedTypes(), (std::vector<int>{10, 11}));
}

TEST_F(RoomGiftsTest, TheGiftUseResultShowsItsTextOrTakesTheCoins) {
  enterKind(false);
  ClientMachine::dispatch(&CStateGameNew::eventNetOnUseGift, 2, std::string("余额不足%s"), 1, 2, 3, std::string("x"),
                          900, 80);
  // The "%s" has to arrive unchanged: the server's text is shown as it is and not used as a
  // format.
  EXPECT_EQ(shown("余额不足%s"), 1u);
  EXPECT_EQ(log.count("IGuiGifts", "setMoney"), 0u);
  EXPECT_EQ(shop.m_gold, 0);
  log.clear();
  // Result 0 is the success case: the message stays hidden and the two amounts, 900 and 80, go to
  // the shop as well as to the gift window.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnUseGift, 0, std::string("好"), 1, 2, 3, std::string("x"), 900, 80);
  EXPECT_EQ(shown("好"), 0u);
  EXPECT_EQ(shop.m_gold, 900);
  EXPECT_EQ(shop.m_silver, 80);
  // at() throws when no call was recorded, so a missing call fails the test instead of reading
  // past the end.
  EXPECT_EQ(log.of("IGuiGifts", "setMoney").at(0).text(), "setMoney(900, 80)");
}

TEST_F(RoomGiftsTest, ABroadcastQueuesAllThreeKindsAndCountsTheSingersKnownFlowers) {
  const int kSinger = 70;
  for (bool hundred : {false, true}) {
    {
      enterKind(hundred);
      singer(kSinger);
      // Both passes use the same effects object; emptying it here makes the count below belong to
      // this room alone.
      gifts.clearQueue();
      const std::vector<Net::_tNetGiftInfo> list = {
          gift(100001, 5, kSinger, 3),      // known flower to the singer: a line
          gift(200000, 6, kSinger, 2),      // the last id of the range, known: a line
          gift(100002, 5, kSinger, 1),      // not in the catalogue: no line
          gift(100001, 5, kSinger + 1, 1),  // another receiver: no line
          gift(200001, 8, kRoom, 1),        // a room flower: second kind, no line
          gift(300001, 9, kSinger, 1),      // a stamp: third kind, no line
      };
      ClientMachine::dispatch(&CStateGameNew::eventNetBroadcastGift, list);
      const std::string tag = std::to_string(hundred);
      // Two lines from six gifts: a line needs the singer as receiver, a flower id and a catalogue
      // entry. Name and picture come from the catalogue, sender and count from the record.
      EXPECT_EQ(log.lines({"IGuiGiftStat"}), (Lines{"IGuiGiftStat.addStatItem(玫瑰, 100001, 5, S5, 3, rose.png)",
                                                    "IGuiGiftStat.addStatItem(彩虹, 200000, 6, S6, 2, bow.png)"}))
          << tag;
      // The stage effects of the three ranges: three flowers, the room flower, the stamp.
      EXPECT_EQ(gifts.queuedCount(), 5u) << tag;
    }
  }
}

// A stamp must pass two tests, being in the catalogue and lying in the range that ends at 399999.
// Stamp 300002 fails the first, 400000 the second.
TEST_F(RoomGiftsTest, OnlyKnownStampsOfTheirRangeShowOnTheRows) {
  struct Case {
    int stampId;
    const char* shown;  // null: ignored
  } const cases[] = {
      {300001, "setUserImage({}, 44)"},
      {399999, "setUserImage({}, 44)"},
      {300002, nullptr},  // not in the catalogue
      {400000, nullptr},  // in the catalogue, outside the range
      {300000, nullptr},
  };
  enterKind(true);
  for (const Case& c : cases) {
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventNetGetStampPlayerList, 44, c.stampId);
    const std::vector<kit::Call> images = log.of("IGuiRoomControl", "setUserImage");
    // Fatal, since images[0] is read below when a call is expected.
    ASSERT_EQ(images.size(), c.shown ? 1u : 0u) << c.stampId;
    if (!c.shown) continue;
    // The recorded text prints the stamp as "{}", so this line proves only the player id; the
    // fields are checked after the loop.
    EXPECT_EQ(images[0].text(), c.shown);
  }
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetGetStampPlayerList, 44, 300001);
  // Takes the argument out as its own type to reach the fields that the text form leaves out.
  const Gui::_tGuiUserStamp stamp = log.of("IGuiRoomControl", "setUserImage").at(0).arg<Gui::_tGuiUserStamp>(0);
  EXPECT_EQ(stamp.stampId, 300001);
  EXPECT_EQ(stamp.stampName, "帅");
  EXPECT_EQ(stamp.picturePath, "s.png");
  // The four values follow the catalogue's gold, silver, time and type, in that order.
  EXPECT_EQ((std::vector<int>{stamp.value1, stamp.value2, stamp.value3, stamp.value4}), (std::vector<int>{5, 6, 7, 8}));
}

}  // namespace roomtest
