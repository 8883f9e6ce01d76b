/*
 * Checks how CMsgCenter hands a message id and its CDataPack to the registered handlers.
 * ReadingHandler records what each delivery gave it and can run a callback in the middle of one,
 * so a test can add, remove or delete handlers while sendMsg is still going through them. Each
 * test builds its own centre as a local, which also sets the singleton pointer for as long as that
 * centre lives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumora/frame/CMsgCenter.h"

namespace {

struct Record {
  std::string name;
};

// Reads the player-message payload completely and remembers what it saw.
class ReadingHandler : public CMsgHandler {
 public:
  // Reads in the order writePlayerMsg is given its values: the pointer first, then the flag. The
  // callback runs last, so a handler that removes itself has already recorded the current message.
  void onMsg(int msgId, CDataPack& pack) override {
    ids.push_back(msgId);
    if (msgId == MSG_PLAYER_INFO_CHANGED) {
      records.push_back(static_cast<Record*>(pack.readPointer()));
      selfFlags.push_back(pack.readBool());
    }
    if (onReceive) onReceive(this);
  }
  std::vector<int> ids;
  std::vector<Record*> records;
  std::vector<bool> selfFlags;
  // A plain function pointer takes only lambdas without captures, so the callback finds what it
  // works on in the three fields below.
  void (*onReceive)(ReadingHandler*) = nullptr;
  CMsgCenter* centre = nullptr;
  CMsgHandler* victim = nullptr;
  bool deleteVictim = false;
};

TEST(CMsgCenter, SingletonRegistersAndClears) {
  EXPECT_EQ(CMsgCenter::getSingletonPtr(), nullptr);
  {
    CMsgCenter centre;
    EXPECT_EQ(CMsgCenter::getSingletonPtr(), &centre);
  }
  EXPECT_EQ(CMsgCenter::getSingletonPtr(), nullptr);
}

TEST(CMsgCenter, EveryHandlerReadsThePayloadFromItsStart) {
  CMsgCenter centre;
  ReadingHandler first, second;
  centre.addHandler(&first);
  centre.addHandler(&second);
  centre.addHandler(&second);  // registered twice: receives twice
  Record record{"own"};
  CDataPack pack;
  CMsgCenter::writePlayerMsg(pack, &record, true);
  centre.sendMsg(MSG_PLAYER_INFO_CHANGED, pack);
  EXPECT_EQ(first.records, std::vector<Record*>{&record});
  // Two equal entries show that the second delivery to the same handler did not go on reading
  // where the first one stopped.
  EXPECT_EQ(second.records, (std::vector<Record*>{&record, &record}));
  EXPECT_EQ(second.selfFlags, (std::vector<bool>{true, true}));
}

TEST(CMsgCenter, NoHandlerDoesNothing) {
  CMsgCenter centre;
  CDataPack pack;
  pack.writeInt(1);
  centre.sendMsg(MSG_BAG_CHANGED, pack);
  EXPECT_EQ(centre.handlerCount(), 0u);
}

TEST(CMsgCenter, HandlerRemovingItselfOrAnotherDuringDelivery) {
  struct Case {
    const char* what;
    bool removeSelf;
    bool deleteOther;
    std::vector<int> firstIds, secondIds, thirdIds;
  };
  const Case cases[] = {
      // The first handler removes itself: this message still reaches everyone, the next
      // one no longer reaches it.
      {"self", true, false, {7}, {7, 7}, {7, 7}},
      // The first handler removes and deletes the second: it is skipped at once.
      {"other deleted", false, true, {7, 7}, {}, {7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMsgCenter centre;
    ReadingHandler first, third;
    auto* second = new ReadingHandler();
    first.centre = &centre;
    first.victim = c.removeSelf ? static_cast<CMsgHandler*>(&first) : second;
    first.deleteVictim = c.deleteOther;
    first.onReceive = [](ReadingHandler* self) {
      // Cleared after the first run, so the second message does not remove or delete the victim
      // again.
      if (!self->victim) return;
      self->centre->removeHandler(self->victim);
      if (self->deleteVictim) delete self->victim;
      self->victim = nullptr;
    };
    centre.addHandler(&first);
    centre.addHandler(second);
    centre.addHandler(&third);
    CDataPack pack;
    centre.sendMsg(MSG_BAG_CHANGED, pack);
    centre.sendMsg(MSG_BAG_CHANGED, pack);
    EXPECT_EQ(first.ids, c.firstIds);
    // When the callback has deleted the second handler, this pointer dangles: its ids cannot be
    // read, and the empty list in the table is not compared.
    if (!c.deleteOther) {
      EXPECT_EQ(second->ids, c.secondIds);
      // Unregistered before the delete, so the centre keeps no pointer to freed memory.
      centre.removeHandler(second);
      delete second;
    }
    EXPECT_EQ(third.ids, c.thirdIds);
  }
}

TEST(CMsgCenter, HandlerAddedDuringDeliveryJoinsAtTheNextMessage) {
  CMsgCenter centre;
  ReadingHandler late;
  ReadingHandler adder;
  adder.centre = &centre;
  adder.victim = &late;
  adder.onReceive = [](ReadingHandler* self) {
    if (self->victim) self->centre->addHandler(self->victim);
    self->victim = nullptr;
  };
  centre.addHandler(&adder);
  CDataPack pack;
  centre.sendMsg(MSG_BAG_CHANGED, pack);
  EXPECT_TRUE(late.ids.empty());
  // A different id from the first message, so the single entry in late.ids shows which delivery
  // reached it.
  centre.sendMsg(MSG_SELF_LOOK_CHANGED, pack);
  EXPECT_EQ(late.ids, std::vector<int>{MSG_SELF_LOOK_CHANGED});
}

}  // namespace
