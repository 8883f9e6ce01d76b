// The five adapters that refresh their windows on the message centre's messages.
#include <typeinfo>

#include "AdapterFixture.h"

namespace adaptertest {
namespace {

// Delivers messages through the message centre and checks which window calls the adapters make in
// answer. send packs a player record, empties the call log and delivers the message, so the log
// then holds the calls of that one delivery. refreshed reads them as text in call order, where a
// record shows only as {}, and recordIds therefore reads the player ids from the typed arguments.
class AdapterMessages : public AdapterTest {
 protected:
  // Sends message 1 or 6 for the record.
  void send(int msgId, const Gui::_tGuiPlayerInfo& record, bool self) {
    CDataPack pack;
    CMsgCenter::writePlayerMsg(pack, &record, self);
    log.clear();
    centre.sendMsg(msgId, pack);
  }
  std::vector<std::string> refreshed() {
    return windowCalls({"IGuiRoomControl", "IGuiMyInfo", "IGuiGifts", "IGuiSpeaker", "IGuiPack", "ISceneBase"});
  }
  // The player ids of the records the windows were given.
  std::vector<int> recordIds() {
    std::vector<int> ids;
    // Calls without arguments or with another first argument, such as the flag of
    // setSettingsDisabled, are passed over. The type is compared before the argument is read as a
    // record.
    for (const kit::Call& call : log.calls)
      if (!call.args.empty() && call.args[0].type() == typeid(Gui::_tGuiPlayerInfo))
        ids.push_back(call.arg<Gui::_tGuiPlayerInfo>(0).playerId);
    return ids;
  }

  Gui::_tGuiPlayerInfo player(int id, int vipLevel) {
    Gui::_tGuiPlayerInfo record;
    record.playerId = id;
    record.vipLevel = vipLevel;
    return record;
  }
};

TEST_F(AdapterMessages, AnotherPlayersRecordRefreshesOnlyTheThreeRoomControlRows) {
  send(MSG_PLAYER_INFO_CHANGED, player(31, 3), false);
  EXPECT_EQ(recordIds(), (std::vector<int>{31, 31, 31}));
  EXPECT_EQ(refreshed(),
            (std::vector<std::string>{"IGuiRoomControl.updateUserState({})", "IGuiRoomControl.updateMemberState({})",
                                      "IGuiRoomControl.updateMicOrderState({})"}));
}

TEST_F(AdapterMessages, TheOwnRecordAlsoRefreshesTheCardTheGiftsAndTheLoudspeakersButton) {
  // The loudspeaker's button is enabled from VIP level 1 up. Level 0 and the negative -1 both
  // leave it disabled.
  const struct {
    int vipLevel;
    bool disabled;
  } cases[] = {{0, true}, {1, false}, {2, false}, {-1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vipLevel);
    send(MSG_PLAYER_INFO_CHANGED, player(7, c.vipLevel), true);
    EXPECT_EQ(recordIds(), (std::vector<int>{7, 7, 7, 7, 7}));  // three rows, the card, the gifts
    const std::string button = std::string("IGuiSpeaker.setSettingsDisabled(") + (c.disabled ? "true" : "false") + ")";
    EXPECT_EQ(refreshed(),
              (std::vector<std::string>{"IGuiRoomControl.updateUserState({})", "IGuiRoomControl.updateMemberState({})",
                                        "IGuiRoomControl.updateMicOrderState({})", "IGuiMyInfo.updatePlayerInfo({})",
                                        "IGuiGifts.updatePlayerInfo({})", button}));
  }
}

TEST_F(AdapterMessages, TheOwnPartsDressBothPreviewsMeAndMirrorAlternating) {
  Gui::_tGuiPlayerInfo self = player(7, 0);
  // Three parts give six calls: each part goes to the Me preview and then to the Mirror preview
  // before the next part follows.
  for (int item : {1101, 1202, 1303}) {
    Gui::_tGuiAvatarPart part;
    part.itemId = item;
    self.avatar.parts.push_back(part);
  }
  send(MSG_SELF_LOOK_CHANGED, self, true);
  EXPECT_EQ(refreshed(), (std::vector<std::string>{
                             "ISceneBase.setPaperDollMePart(1101)", "ISceneBase.setPaperDollMirrorPart(1101)",
                             "ISceneBase.setPaperDollMePart(1202)", "ISceneBase.setPaperDollMirrorPart(1202)",
                             "ISceneBase.setPaperDollMePart(1303)", "ISceneBase.setPaperDollMirrorPart(1303)"}));
  // Another player's parts leave the previews alone.
  send(MSG_SELF_LOOK_CHANGED, self, false);
  EXPECT_TRUE(refreshed().empty());
}

TEST_F(AdapterMessages, TheBagChangedAsksTheBagWindowForItsQueryAgain) {
  // The bag message needs no content: the adapter only tells the window to ask again, so an empty
  // pack is enough here.
  CDataPack empty;
  log.clear();
  centre.sendMsg(MSG_BAG_CHANGED, empty);
  EXPECT_EQ(refreshed(), (std::vector<std::string>{"IGuiPack.requery()"}));
}

TEST_F(AdapterMessages, WithoutAWindowManagerNothingHappens) {
  // The assignment below builds the new manager before it destroys the old one. Without this call
  // both would be registered with the centre for a while, and the handler count could no longer be
  // told from a clean start.
  mgr->unregisterListeners();
  // Only the window manager is missing; the scene and the main window are still passed.
  mgr = std::make_unique<CGuiMgr>(&scene, nullptr, &window);
  mgr->registerListeners(nullptr);
  EXPECT_EQ(centre.handlerCount(), 5u);
  Gui::_tGuiPlayerInfo self = player(7, 0);
  // Two parts give the look message something to put on the previews, so the empty log also shows
  // that the scene is not dressed without a window manager.
  self.avatar.parts.resize(2);
  send(MSG_PLAYER_INFO_CHANGED, self, true);
  send(MSG_SELF_LOOK_CHANGED, self, true);
  CDataPack empty;
  centre.sendMsg(MSG_BAG_CHANGED, empty);
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(AdapterMessages, APackWithoutARecordIsLoggedAndChangesNothing) {
  CDataPack empty;
  log.clear();
  centre.sendMsg(MSG_PLAYER_INFO_CHANGED, empty);
  CDataPack wrong;
  // A pack that holds something, but only a number, is refused like an empty one.
  wrong.writeInt(5);
  centre.sendMsg(MSG_SELF_LOOK_CHANGED, wrong);
  CDataPack null;
  // Writing a null record is allowed, and the receiver treats the result as a pack without a
  // record.
  CMsgCenter::writePlayerMsg(null, nullptr, true);
  centre.sendMsg(MSG_PLAYER_INFO_CHANGED, null);
  EXPECT_TRUE(refreshed().empty());
  // The log line names the adapter that refused the pack: the room control for the player message,
  // the own card for the look message.
  EXPECT_TRUE(logs.contains(1, "CGuiRoomControl::onMsg : the message's pack holds no player record."));
  EXPECT_TRUE(logs.contains(1, "CGuiMyInfo::onMsg : the message's pack holds no player record."));
}

}  // namespace
}  // namespace adaptertest
