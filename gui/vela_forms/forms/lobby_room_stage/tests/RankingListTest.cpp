// The gift ranking over the staged "FormRankinglistPanel": the sorted insertion and the
// re-sent gift, paging with the page box, the gift pictures, the tabs, showList with and
// without a listener, and the player card asked from a row's name.
#include <gtest/gtest.h>

#include "RoomWindowsFixture.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/Tooltip.h"
#include "vela_forms/forms/lobby_room_stage/FormRankingList.h"

namespace formstest {
namespace {

const std::string kForm = "FormRankinglistPanel";
const std::string kList = "RankinglistGiftCtrl";
const std::string kCard = "TooltipPlayerinfoCard";

std::string row(int n, const std::string& child) { return kList + "/Item" + std::to_string(n) + "/" + child; }

struct RankingHeard : IGuiRankingList::IListener, CallLog {
  void onRefresh() override { add("refresh"); }
};

struct CardHeard : IGuiToolTip::IListener, CallLog {
  void onShowPlayer(int id) override { add("player " + std::to_string(id)); }
  void onClickedBtn1() override {}
  void onClickedBtn2() override {}
};

Gui::_tGuiRankingListGiftItem gift(int giftId, int count, int playerId = 0, const std::string& picture = "") {
  Gui::_tGuiRankingListGiftItem item;
  item.giftId = giftId;
  item.giftCount = count;
  item.playerId = playerId ? playerId : 100 + giftId;
  item.giftPicture = picture;
  item.playerName = "玩家" + std::to_string(giftId);
  item.extraText = "鲜花";
  return item;
}

class RankingList : public RoomWindows {
 protected:
  void SetUp() override {
    RoomWindows::SetUp();
    if (HasFatalFailure()) return;
    // The card first: the list makes the row names its targets when it is attached.
    m_mgr->registerListener(GuiWnd::ToolTip, &card);
    ASSERT_NE(m_mgr->getToolTip(), nullptr);
    m_mgr->registerListener(GuiWnd::RankingList, &heard);
    ranking = dynamic_cast<CGuiFormRankingList*>(m_mgr->getRankingList());
    ASSERT_NE(ranking, nullptr);
    ranking->showList();
    inFront(kForm);
    ASSERT_TRUE(visible(kList));
    heard.calls.clear();
  }
  // The gift ids of the rows in list order.
  std::vector<int> order() const {
    std::vector<int> ids;
    for (int i = 0; i < ranking->list()->getItemCount(); ++i) ids.push_back(ranking->list()->getItem(i)->numbers[0]);
    return ids;
  }
  std::string label() const { return text(kList + "/Text1"); }
  // The mouse onto a window from outside the panel.
  void hover(const std::string& name) {
    context().injectMousePosition(1, 1);
    const CEGUI::Rectf r = rect(name);
    context().injectMousePosition((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
  }

  RankingHeard heard;
  CardHeard card;
  CGuiFormRankingList* ranking = nullptr;
};

TEST_F(RankingList, CountsInFallingOrderEqualCountsAfterTheEarlierOnes) {
  for (const auto& g : {gift(1, 5), gift(2, 9), gift(3, 9), gift(4, 3)}) ranking->addGiftRank(g);
  EXPECT_EQ(order(), (std::vector<int>{2, 3, 1, 4}));
  const char* const counts[] = {"9", "9", "5", "3"};
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(text(row(n, "Text2")), counts[n - 1]) << n;
  EXPECT_EQ(text(row(1, "Text1")), "玩家2");
  EXPECT_EQ(text(row(1, "Text3")), "鲜花");
  EXPECT_EQ(ranking->list()->getItem(0)->numbers, (std::vector<int32_t>{2, 102}));
  EXPECT_EQ(label(), "1/1");

  // A gift sent again leaves its old row for its new sorted place.
  const struct {
    Gui::_tGuiRankingListGiftItem item;
    std::vector<int> order;
  } resent[] = {
      {gift(4, 7), {2, 3, 4, 1}},
      {gift(2, 1), {3, 4, 1, 2}},
      {gift(1, 9), {3, 1, 4, 2}},
      {gift(3, 0), {1, 4, 2, 3}},
  };
  for (const auto& r : resent) {
    ranking->addGiftRank(r.item);
    EXPECT_EQ(order(), r.order) << r.item.giftId << " " << r.item.giftCount;
  }
  EXPECT_EQ(text(row(1, "Text2")), "9");
  EXPECT_EQ(text(row(4, "Text2")), "0");
}

TEST_F(RankingList, NineEntriesMakeTwoPagesAndTheTypedPageIsCapped) {
  for (int id = 1; id <= 9; ++id) ranking->addGiftRank(gift(id, 100 - id));
  EXPECT_EQ(label(), "1/2");
  const struct {
    const char* what;
    const char* typed;  // put into "Edit1" first, when not null
    const char* button;
    const char* label;
    const char* firstRow;  // "Text1" of "Item1"
  } steps[] = {
      {"go to 5", "5", "Button3", "2/2", "玩家9"},      {"next at the end", nullptr, "Button2", "2/2", "玩家9"},
      {"previous", nullptr, "Button1", "1/2", "玩家1"}, {"previous at the start", nullptr, "Button1", "1/2", "玩家1"},
      {"next", nullptr, "Button2", "2/2", "玩家9"},     {"go to 1", "1", "Button3", "1/2", "玩家1"},
  };
  for (const auto& s : steps) {
    if (s.typed) type(kList + "/Edit1", s.typed);
    press(kList + "/" + s.button);
    EXPECT_EQ(label(), s.label) << s.what;
    EXPECT_EQ(text(row(1, "Text1")), s.firstRow) << s.what;
    // The second page holds one entry: its other row windows are hidden.
    EXPECT_EQ(visible(kList + "/Item2"), std::string(s.label) == "1/2") << s.what;
  }
  ranking->clear();
  EXPECT_EQ(label(), "0/0");
  EXPECT_EQ(ranking->list()->getItemCount(), 0);
  EXPECT_EQ(ranking->list()->currentPage(), 1);
  EXPECT_FALSE(visible(kList + "/Item1"));
  ranking->addGiftRank(gift(1, 1));
  EXPECT_EQ(label(), "1/1");
}

TEST_F(RankingList, ThePageBoxTakesOneToFourDigitsButNoLoneZero) {
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {{"2", "2"},     {"0", "2"}, {"007", "007"}, {"1234", "1234"}, {"12345", "1234"},
               {"1a", "1234"}, {"", ""},   {"-1", ""},     {"30", "30"}};
  for (const auto& c : cases) {
    type(kList + "/Edit1", c.typed);
    EXPECT_EQ(text(kList + "/Edit1"), c.kept) << c.typed;
  }
}

TEST_F(RankingList, GiftPicturesFromFilesAndRowsWithoutOne) {
  writeFile("rose.png", pngBytes(4, 4));
  ranking->addGiftRank(gift(1, 5, 0, "gifts\\rose.png"));
  EXPECT_EQ(image(row(1, "Image1")), "rose.png/full_image");
  // No imageset: the row above shows no picture, not the one its window showed before.
  ranking->addGiftRank(gift(2, 9, 0, "gifts/missing.png"));
  EXPECT_EQ(image(row(1, "Image1")), "");
  EXPECT_EQ(image(row(2, "Image1")), "rose.png/full_image");
  ranking->addGiftRank(gift(3, 10));
  EXPECT_EQ(image(row(1, "Image1")), "");
  EXPECT_EQ(image(row(2, "Image1")), "");
  EXPECT_EQ(image(row(3, "Image1")), "rose.png/full_image");
  // The same file again uses its imageset.
  ranking->addGiftRank(gift(4, 11, 0, "other/rose.png"));
  EXPECT_EQ(image(row(1, "Image1")), "rose.png/full_image");
}

TEST_F(RankingList, OnlyTheFirstTabShowsTheList) {
  ranking->addGiftRank(gift(1, 5));
  const struct {
    const char* radio;
    bool list;
  } tabs[] = {{"Radio2", false}, {"Radio1", true}, {"Radio3", false}, {"Radio3", false}, {"Radio1", true}};
  for (const auto& t : tabs) {
    press(kForm + "/" + t.radio);
    EXPECT_EQ(visible(kList), t.list) << t.radio;
    EXPECT_TRUE(selected(kForm + "/" + t.radio)) << t.radio;
  }
  press(kForm + "/Radio2");
  ranking->show();
  EXPECT_TRUE(visible(kList));
  EXPECT_TRUE(selected(kForm + "/Radio1"));
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_EQ(ranking->list()->getItemCount(), 1);
}

TEST_F(RankingList, ShowListEmptiesAndAsksOnlyWithAListener) {
  for (int id = 1; id <= 9; ++id) ranking->addGiftRank(gift(id, id));
  ranking->hide();
  EXPECT_FALSE(visible(kForm));
  ranking->showList();
  EXPECT_EQ(heard.calls, std::vector<std::string>{"refresh"});
  EXPECT_TRUE(visible(kForm));
  EXPECT_EQ(ranking->list()->getItemCount(), 0);
  EXPECT_EQ(label(), "0/0");

  heard.calls.clear();
  ranking->addGiftRank(gift(1, 1));
  ranking->setListener(nullptr);
  ranking->hide();
  ranking->showList();
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_TRUE(visible(kForm));
  EXPECT_EQ(ranking->list()->getItemCount(), 1);
  EXPECT_EQ(label(), "1/1");
}

TEST_F(RankingList, TheMouseOnARowsNameAsksTheCardForItsPlayer) {
  auto* tooltip = Gui::Core::Root::getSingleton()->getTooltip(kCard);
  ASSERT_NE(tooltip, nullptr);
  for (int n = 1; n <= CGuiCtrlRankingList::PageSize; ++n) {
    const std::string name = row(n, "Text1");
    EXPECT_EQ(tooltip->targetTag(Ci::CUtility::mbc2CeguiString(name)), Gui::Core::Tooltip::PlaceRight) << n;
    EXPECT_FALSE(cegui(name)->isMousePassThroughEnabled()) << n;
  }
  for (int id = 1; id <= 9; ++id) ranking->addGiftRank(gift(id, 100 - id, 700 + id));
  hover(row(2, "Text1"));
  EXPECT_EQ(card.calls, std::vector<std::string>{"player 702"});
  // On the second page the first row window holds the ninth entry.
  press(kList + "/Button2");
  card.calls.clear();
  hover(row(1, "Text1"));
  EXPECT_EQ(card.calls, std::vector<std::string>{"player 709"});
  // A row window without an entry asks nothing.
  card.calls.clear();
  CEGUI::WindowEventArgs args(cegui(row(3, "Text1")));
  cegui(row(3, "Text1"))->fireEvent(CEGUI::Window::EventMouseEntersSurface, args, CEGUI::Window::EventNamespace);
  EXPECT_TRUE(card.calls.empty());
  // Nor does the rest of a row.
  press(kList + "/Button1");
  hover(row(1, "Text2"));
  EXPECT_TRUE(card.calls.empty());
}

}  // namespace
}  // namespace formstest
