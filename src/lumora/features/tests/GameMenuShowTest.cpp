// A menu requested by player id through the real transaction manager shows once the
// answer for that id arrives.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "clientkit/Doubles.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGameMenu.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/transactions/PlayerTransactions.h"
#include "lumora/transactions/TransactionKit.h"
#include "oskit/Clipboard.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

// Drives the player menu with a live transaction manager, where a helper packs a player record
// into an event and hands it over in place of the network's reply. The tests follow a menu that
// waits for its player's answer, a clicked item whose transaction ends on the clipboard, and
// clicks for which no transaction can be made. The manager is created before the clicks, although
// the menu is never given a pointer to it.
void answer(CTransactionMgr& mgr, int id) {
  Net::_tNetPlayerInfo record;
  record.idx = id;
  record.nick = "Friend";
  CTransactionEvent event(Tx::kPlayerInfo);
  Tx::writePlayerAnswer(event, &record, 0, id);
  mgr.onEvent(event);
}

TEST(GameMenuShow, FriendMenuShowsOnlyAfterTheAnswerForItsId) {
  kit::CallLog log;
  kit::RecIGuiMgr gui{&log};
  kit::RecINet net{&log};
  CGameInfo gameInfo;
  CGameMenu menu(&gui, nullptr, &net, &gameInfo);
  menu.registerListener();
  auto mgr = std::make_unique<CTransactionMgr>();
  mgr->addHandle(new CTransShowMenu(&net, &menu, 0, 42));
  // An answer for 43 must leave the request for 42 waiting: no menu yet, and still just the one
  // query.
  answer(*mgr, 43);
  EXPECT_EQ(log.count("IGuiMenu", "show"), 0u);
  EXPECT_EQ(log.lines({"INet"}), std::vector<std::string>{"INet.queryPlayerInfo(42)"});
  answer(*mgr, 42);
  std::vector<kit::Call> shows = log.of("IGuiMenu", "show");
  ASSERT_EQ(shows.size(), 1u);
  std::vector<int> ids;
  for (const IGuiMenu::_tMenuInfo& info : shows[0].arg<std::vector<IGuiMenu::_tMenuInfo>>(0)) ids.push_back(info.id);
  // The ids are compared in display order, so moving an item fails as well as losing one.
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 18, 4, 7, 5}));
  EXPECT_EQ(menu.entries().size(), 6u);
}

// Ties three of the menu's actions to their transaction classes; each maker returns a new object
// as a raw pointer.
CGameMenu::TransMakers realMakers() {
  CGameMenu::TransMakers makers;
  makers.copyNickName = [](Net::INet* net, CGameMenu* menu, int id) { return new CTransCopyNickName(net, menu, id); };
  makers.selectPlayer = [](Net::INet* net, IGuiMgr* gui, CChat* chat, int id, bool notSelf, bool gift) {
    return new CTransSelectPlayer(net, gui, chat, id, notSelf, gift);
  };
  makers.sendMail = [](Net::INet* net, IGuiMgr* gui, int id) { return new CTransSendMail(net, gui, id); };
  return makers;
}

TEST(GameMenuShow, CopyNicknameRunsItsTransactionToTheClipboard) {
  kit::CallLog log;
  kit::RecIGuiMgr gui{&log};
  kit::RecINet net{&log};
  CGameInfo gameInfo;
  CGameMenu menu(&gui, nullptr, &net, &gameInfo);
  menu.registerListener();
  menu.setTransMakers(realMakers());
  auto mgr = std::make_unique<CTransactionMgr>();
  // Text left by an earlier test must not satisfy the final check.
  Os::clearClipboard();
  Net::_tNetPlayerInfo player;
  player.idx = 42;
  menu.showFriendMenu(player);
  // The record shown here sets an id and no nickname, so the expected "Friend" has to come from
  // the answer.
  menu.onClickedMenuItem(2);
  answer(*mgr, 42);
  EXPECT_EQ(Os::clipboardText(), "Friend");
}

TEST(GameMenuShow, WithoutMakersTheTransactionItemsLogAnError) {
  testlog::Scope logs;
  CGameInfo gameInfo;
  CGameMenu menu(nullptr, nullptr, nullptr, &gameInfo);
  menu.registerListener();
  auto mgr = std::make_unique<CTransactionMgr>();
  Net::_tNetPlayerInfo player;
  player.idx = 42;
  menu.showFriendMenu(player);
  for (int item : {2, 4, 7}) menu.onClickedMenuItem(item);
  EXPECT_TRUE(logs.contains(1, "CGameMenu : no transaction to copy nickname"));
  EXPECT_TRUE(logs.contains(1, "CGameMenu : no transaction to select player"));
  EXPECT_TRUE(logs.contains(1, "CGameMenu : no transaction to send mail"));
  // A click that found no maker must not leave a handle behind.
  EXPECT_EQ(mgr->handleCount(), 0u);
}

}  // namespace
