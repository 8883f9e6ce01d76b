// The gift statistics window over the staged "FormGiftStatPanel": rows merged per gift and
// partner, the two radios with the user column's title and their reports, show after
// construction and after a radio, clear keeping the rows, the statistics entries in
// falling amount, no report before a listener is set, the sheet and the drag.
#include <gtest/gtest.h>

#include <climits>

#include "vela_forms/forms/social_shop/FormGiftStat.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"

namespace formstest {
namespace {

const std::string kStat = "FormGiftStatPanel";
// Row windows are looked up under this name, as in "GiftStatCtrl/Item1", and not under kStat.
const std::string kStatList = "GiftStatCtrl";

// Each report becomes one word in the call log, so comparing the whole log checks which reports
// came, how many and in what order.
struct GiftStatHeard : IGuiGiftStat::IListener, CallLog {
  void onShowSent() override { add("sent"); }
  void onShowReceived() override { add("received"); }
};

// Gift, partner, count.
Gui::_GiftStatInfo statRecord(int giftId, int playerId, int count) {
  // The fields don't follow the order of the parameters: value2 holds the count and value3 the
  // partner. All partners get the same name, so rows tell them apart only by the id that the
  // window puts in brackets, as in "玩家(7)".
  Gui::_GiftStatInfo record;
  record.text1 = "礼物" + std::to_string(giftId);
  record.value1 = giftId;
  record.value2 = count;
  record.text2 = "玩家";
  record.value3 = playerId;
  return record;
}

class GiftStat : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so it has to be asked for here
    // before m_mgr is used.
    if (HasFatalFailure()) return;
    create();
    m_mgr->registerListener(GuiWnd::GiftStat, &heard);
    // The comma runs getGiftStat() first, for its effect of making the window, and then takes the
    // made window as the concrete form, which has more to read than the interface.
    stat = (m_mgr->getGiftStat(), dynamic_cast<CGuiFormGiftStat*>(m_mgr->madeWindow(GuiWnd::GiftStat)));
    ASSERT_NE(stat, nullptr);
  }
  // The rows as shown: "Text1|Text2|Text3" of each visible row window.
  std::vector<std::string> shownRows() const {
    std::vector<std::string> rows;
    for (int n = 1; n <= 8; ++n) {
      const std::string item = kStatList + "/Item" + std::to_string(n);
      // Hidden rows are skipped, so a row window left over from a longer list doesn't count. The
      // lookup comes first because the window may be missing.
      if (!cegui(item) || !cegui(item)->isVisible()) continue;
      rows.push_back(text(item + "/Text1") + "|" + text(item + "/Text2") + "|" + text(item + "/Text3"));
    }
    return rows;
  }
  std::string title() const { return text(kStat + "/Text2"); }
  // The entries as "key:amount".
  std::vector<std::string> entries() const {
    std::vector<Gui::_GiftStatItemInfo> items;
    stat->getStatItems(items);
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(std::to_string(item.key) + ":" + std::to_string(item.amount));
    return out;
  }

  GiftStatHeard heard;
  CGuiFormGiftStat* stat = nullptr;
};

TEST_F(GiftStat, RowsAreMergedPerGiftAndPartner) {
  const struct {
    const char* what;
    std::vector<Gui::_GiftStatInfo> records;
    std::vector<std::string> rows;
  } cases[] = {
      {"one partner twice",
       {statRecord(5, 7, 2), statRecord(5, 7, 3), statRecord(5, 8, 1)},
       {"礼物5|玩家(7)|5", "礼物5|玩家(8)|1"}},
      {"first appearance keeps the place",
       {statRecord(5, 7, 2), statRecord(6, 7, 4), statRecord(5, 8, 1), statRecord(5, 7, 3), statRecord(6, 7, 1)},
       {"礼物5|玩家(7)|5", "礼物6|玩家(7)|5", "礼物5|玩家(8)|1"}},
      {"a partner id that is another gift's",
       {statRecord(7, 5, 1), statRecord(5, 7, 1)},
       {"礼物7|玩家(5)|1", "礼物5|玩家(7)|1"}},
      {"sums stop at the largest count",
       {statRecord(5, 7, INT_MAX), statRecord(5, 7, 1)},
       {"礼物5|玩家(7)|2147483647"}},
      {"an empty answer", {}, {}},
  };
  // The cases run on one window, so each answer must replace the rows of the one before, and the
  // empty answer must remove them all. Rows are keyed by the pair of gift and partner: 2 + 3 gives
  // 5 for (5, 7), while (7, 5) and (5, 7) stay two rows.
  for (const auto& c : cases) {
    stat->setReceivedStat(c.records);
    EXPECT_EQ(shownRows(), c.rows) << c.what;
    EXPECT_EQ(stat->list()->getItemCount(), static_cast<int>(c.rows.size())) << c.what;
    // The records are kept as they came, not merged: three records can stand behind two rows.
    EXPECT_EQ(stat->receivedStat().size(), c.records.size()) << c.what;
  }
  // Sent records go into the same list and are merged in the same way.
  stat->setSentStat({statRecord(5, 7, 2), statRecord(5, 7, 3), statRecord(5, 8, 1)});
  EXPECT_EQ(shownRows(), (std::vector<std::string>{"礼物5|玩家(7)|5", "礼物5|玩家(8)|1"}));
  // A row carries gift, partner and sum as numbers.
  EXPECT_EQ(stat->list()->getItem(0)->numbers, (std::vector<int32_t>{5, 7, 5}));
  EXPECT_EQ(stat->sentStat().size(), 3u);
}

TEST_F(GiftStat, ShowAsksForTheListOfTheLastRadio) {
  stat->show();
  EXPECT_EQ(heard.calls, std::vector<std::string>{"received"});
  EXPECT_EQ(title(), "赠送用户");
  EXPECT_TRUE(visible(kStat));
  EXPECT_EQ(modalWindow(), cegui(kStat));
  // A show follows each radio so that it has to repeat the latest choice, not the one the window
  // started with.
  const struct {
    const char* act;
    const char* heard;
    const char* title;
    int sheet;
  } steps[] = {
      {"Radio2", "sent", "接收用户", 1},   {"show", "sent", "接收用户", 1},   {"Radio1", "received", "赠送用户", 0},
      {"show", "received", "赠送用户", 0}, {"Radio2", "sent", "接收用户", 1},
  };
  for (const auto& s : steps) {
    // Emptied before each act, so the one-word log below proves exactly one report for that act.
    heard.calls.clear();
    // Wrapped in std::string to compare the text and not the two pointers.
    if (std::string(s.act) == "show")
      stat->show();
    else
      press(kStat + "/" + s.act);
    EXPECT_EQ(heard.calls, std::vector<std::string>{s.heard}) << s.act;
    EXPECT_EQ(title(), s.title) << s.act;
    // currentSheet() follows the radio, 0 for Radio1 and 1 for Radio2, although both fill the same
    // list.
    EXPECT_EQ(stat->currentSheet(), s.sheet) << s.act;
  }
  stat->hide();
  EXPECT_FALSE(visible(kStat));
  EXPECT_EQ(modalWindow(), nullptr);
}

TEST_F(GiftStat, ClearKeepsTheRowsUntilTheClientAnswers) {
  stat->setReceivedStat({statRecord(5, 7, 2), statRecord(5, 8, 1)});
  // Set last, so the list shows the sent rows when clear() is called.
  stat->setSentStat({statRecord(6, 9, 4)});
  stat->clear();
  EXPECT_TRUE(stat->sentStat().empty());
  EXPECT_TRUE(stat->receivedStat().empty());
  stat->show();
  EXPECT_EQ(heard.calls, std::vector<std::string>{"received"});
  // The records are gone, but the rows stay through clear() and show(); only the next answer
  // replaces them.
  EXPECT_EQ(shownRows(), std::vector<std::string>{"礼物6|玩家(9)|4"});
  stat->setReceivedStat({statRecord(5, 7, 2)});
  EXPECT_EQ(shownRows(), std::vector<std::string>{"礼物5|玩家(7)|2"});
}

TEST_F(GiftStat, EntriesStandInFallingAmountAndMoveOnlyPastTheFirst) {
  // The steps build on one another, so their order matters. A known key adds to its amount: key 1
  // goes 5, 8, 13. Key 4 drops from 7 to 0 and stays listed. Key 3 would overflow at 7 + INT_MAX,
  // so it stops at the limit, which also takes it past 13 to the front.
  const struct {
    int key, amount;
    std::vector<std::string> after;
  } steps[] = {
      {1, 5, {"1:5"}},
      {2, 9, {"2:9", "1:5"}},
      {3, 7, {"2:9", "3:7", "1:5"}},
      // 8 passes 7 but not 9: it stays.
      {1, 3, {"2:9", "3:7", "1:8"}},
      // A new entry goes before the first smaller one: here none is.
      {4, 7, {"2:9", "3:7", "1:8", "4:7"}},
      // 13 passes the first: it goes to the front.
      {1, 5, {"1:13", "2:9", "3:7", "4:7"}},
      {4, -7, {"1:13", "2:9", "3:7", "4:0"}},
      // A sum stops at the largest amount.
      {3, INT_MAX, {"3:2147483647", "1:13", "2:9", "4:0"}},
  };
  for (const auto& s : steps) {
    stat->addStatItem("名" + std::to_string(s.key), s.key, s.amount, "二", s.key * 10, "三");
    EXPECT_EQ(entries(), s.after) << s.key << " " << s.amount;
  }
  // The caller's vector is replaced by a copy; the moved entry keeps its first texts.
  std::vector<Gui::_GiftStatItemInfo> out(5);
  stat->getStatItems(out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].text1, "名3");
  EXPECT_EQ(out[0].text2, "二");
  EXPECT_EQ(out[0].value, 30);
  EXPECT_EQ(out[0].text3, "三");
  // Changes only the copy: the entries read again below still have the old amount.
  out[0].amount = 1;
  EXPECT_EQ(entries().front(), "3:2147483647");
  stat->clearStatItems();
  EXPECT_TRUE(entries().empty());
  // The list of gifts is a separate one.
  EXPECT_EQ(stat->list()->getItemCount(), 0);
}

TEST_F(GiftStat, NoReportBeforeTheClientSetsTheListener) {
  // Takes away the listener that SetUp registered.
  stat->setListener(nullptr);
  stat->show();
  press(kStat + "/Radio2");
  // The title changes even when there is nobody to report to.
  EXPECT_EQ(title(), "接收用户");
  press(kStat + "/Radio1");
  EXPECT_EQ(title(), "赠送用户");
  EXPECT_TRUE(heard.calls.empty());
  // Registering through the manager also reaches a window that is already made.
  m_mgr->registerListener(GuiWnd::GiftStat, &heard);
  press(kStat + "/Radio2");
  EXPECT_EQ(heard.calls, std::vector<std::string>{"sent"});
}

TEST_F(GiftStat, TheListIsTheOnlySheetAndTheWindowDrags) {
  ASSERT_EQ(stat->sheets()->getSheets().size(), 1u);
  EXPECT_EQ(stat->sheets()->getSheets()[0], kStatList);
  // Stays 0 as the index among the sheets, of which there is one; it isn't the radio's number.
  EXPECT_EQ(stat->sheets()->getSelected(), 0);
  stat->setReceivedStat({statRecord(5, 7, 2)});
  stat->show();
  EXPECT_TRUE(visible(kStatList + "/Item1"));
  stat->refreshZOrder();
  EXPECT_TRUE(visible(kStatList));
  // dragForm is a helper, so a fatal failure inside it would otherwise end only the helper and let
  // the test go on.
  ASSERT_NO_FATAL_FAILURE(dragForm(kStat, -20, -30));
  press(kStat + "/ButtonClose");
  EXPECT_FALSE(visible(kStat));
  EXPECT_EQ(modalWindow(), nullptr);
}

}  // namespace
}  // namespace formstest
