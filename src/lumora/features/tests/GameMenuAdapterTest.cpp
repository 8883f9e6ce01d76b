// The player menu's delete-friend confirmation through the real adapter manager: the tip
// and the friend's id raised by the adapter's OK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdapterFixture.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGameMenu.h"

namespace {

// Builds the player menu with an adapter manager, clicks the delete-friend item and then presses
// the OK button of the tip. The tip is checked as a recorded window call, the press as an event
// carrying the friend's id. That id starts in the player record given to the menu, so the menu
// must be shown and clicked before the button is pressed.
class GameMenuAdapterTest : public adaptertest::AdapterTest {};

// Matches by substring, so a line may carry more text around the event.
bool raised(const std::vector<std::string>& events, const std::string& event) {
  for (const std::string& line : events)
    if (line.find(event) != std::string::npos) return true;
  return false;
}

TEST_F(GameMenuAdapterTest, DeleteFriendTipAndOkRaiseTheFriendsId) {
  CGameInfo gameInfo;
  CGameMenu menu(&gui, nullptr, nullptr, &gameInfo, nullptr, nullptr, mgr.get());
  menu.registerListener();
  IGuiMsgTips::IListener* box = listener<IGuiMsgTips::IListener>(63);
  ASSERT_NE(box, nullptr);
  // One menu and one listener serve both ids: 7 after 42 shows that a later click replaces the id
  // of the earlier one.
  for (int friendId : {42, 7}) {
    SCOPED_TRACE(friendId);
    Net::_tNetPlayerInfo player;
    player.idx = friendId;
    menu.showFriendMenu(player);
    log.clear();
    events();
    menu.onClickedMenuItem(18);
    std::vector<kit::Call> tips = log.of("IGuiMsgTips", "addTipStatus");
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].object, "MsgBoxDeleteFriend");
    const Gui::_tGuiMsgTipsStatus& tip = tips[0].arg<Gui::_tGuiMsgTipsStatus>(0);
    EXPECT_EQ(tip.anchor, "FrameRoom");
    EXPECT_EQ(tip.text, "是否确认删除该好友？");
    EXPECT_EQ(tip.caption, "系统提示");
    EXPECT_EQ(tip.seconds, 0);
    EXPECT_EQ(tip.flags, 290);
    box->onClickBtn(1);
    EXPECT_TRUE(raised(events(), "eventGuiMsgBoxDeleteFriendOnClickBtnOK(" + std::to_string(friendId) + ")"));
  }
}

}  // namespace
