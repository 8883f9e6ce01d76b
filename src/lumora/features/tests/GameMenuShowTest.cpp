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

namespace {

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
  answer(*mgr, 43);
  EXPECT_EQ(log.count("IGuiMenu", "show"), 0u);
  EXPECT_EQ(log.lines({"INet"}), std::vector<std::string>{"INet.queryPlayerInfo(42)"});
  answer(*mgr, 42);
  std::vector<kit::Call> shows = log.of("IGuiMenu", "show");
  ASSERT_EQ(shows.size(), 1u);
  std::vector<int> ids;
  for (const IGuiMenu::_tMenuInfo& info : shows[0].arg<std::vector<IGuiMenu::_tMenuInfo>>(0)) ids.push_back(info.id);
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 18, 4, 7, 5}));
  EXPECT_EQ(menu.entries().size(), 6u);
}

}  // namespace
