// The room gifts panel and the gift and item sending dialogs made by the window manager
// over their staged layouts, with gift pictures written by the tests: pages, captions and
// the coin checks, the count boxes, giving a gift, the receivers, the tabs, the waiting
// marks, the own-info box, the gift dialog's OK and the item dialog's send.
#include <gtest/gtest.h>

#include <memory>

#include "stagecore/CeguiCompat.h"
#include "vela_forms/forms/social_shop/FormGifts.h"
#include "vela_forms/forms/social_shop/FormGiveGifts.h"
#include "vela_forms/forms/social_shop/FormGiveItem.h"
#include "vela_forms/shell/FormMsgTips.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"

namespace formstest {
namespace {

const std::string kPanel = "FormGiftsPanel";
// The sheets and lists are looked up by their own names, without the name of the panel or dialog
// that shows them.
const std::string kItems = "RoomItemsCtrl";
const std::string kMine = "RoomItemsMyInfo";
const std::string kDialog = "FormGiftsSendDialog";
const std::string kCatalogue = "GiftsListCtrl";
const std::string kItem = "FormItemSendDialog";

// Each call is logged with its arguments in order, so one string comparison covers the receiver,
// the gift, its three values and the count.
struct GiftsHeard : IGuiGifts::IListener, CallLog {
  void onGiveGift(int receiverId, int giftId, int value1, int value2, int value3, int count) override {
    add("give " + std::to_string(receiverId) + " " + std::to_string(giftId) + " " + std::to_string(value1) + " " +
        std::to_string(value2) + " " + std::to_string(value3) + " " + std::to_string(count));
  }
  void onClickedBtnRecharge() override { add("recharge"); }
  void onClickedBtnShop() override { add("shop"); }
  void onShowRoomGifts() override { add("room gifts"); }
  void onShowMyItems() override { add("my items"); }
};

struct GiveGiftsHeard : IGuiGiveGifts::IListener, CallLog {
  void onGiveGift(int player, int gift, int count) override {
    add("give " + std::to_string(player) + " " + std::to_string(gift) + " " + std::to_string(count));
  }
};

// The item dialog has no listener of its own and reports through the shop's. Only a purchase is
// logged with its arguments; the other calls leave just a word.
struct ShopHeard : IGuiShop::IListener, CallLog {
  void onQueryGoods(int, int, int, int, int, std::string, int) override { add("query"); }
  void onTryOn(int, int, int, int) override { add("try"); }
  void onBuyItem(int item, int receiver, const std::string& receiverText, int count, int days, int gold, int silver,
                 const std::string& message) override {
    // The two texts are quoted so that an empty one, or one with blanks, still shows in the log.
    add("buy " + std::to_string(item) + " " + std::to_string(receiver) + " \"" + receiverText + "\" " +
        std::to_string(count) + " " + std::to_string(days) + " " + std::to_string(gold) + " " + std::to_string(silver) +
        " \"" + message + "\"");
  }
  void onAddToCart(int, const std::string&, int, int, int, int, const std::string&) override { add("cart"); }
  void onRemoveFromCart(int) override { add("uncart"); }
  void onCartCleared() override { add("cleared"); }
  void onBuyCart(const std::vector<Gui::_tItemBuyInfo>*) override { add("buy cart"); }
  void onRotateAvatar(bool, float) override { add("rotate"); }
  void onResetAvatar() override { add("reset"); }
  void onOpenPack() override { add("pack"); }
  void onChangeModel(bool) override { add("model"); }
  void onClickedBtnRecharge() override { add("recharge"); }
};

// A gift of the catalogue: values gold, silver, luxury, effect type, effect ids, endpoints.
Gui::_tGuiRoomGift gift(int id, const std::string& name, int gold, int silver = 0, const std::string& picture = "") {
  Gui::_tGuiRoomGift g;
  g.id = id;
  g.text1 = name;
  g.text2 = picture;
  g.values[0] = gold;
  g.values[1] = silver;
  // The values are derived from the id so that a reported number can be traced to its gift and
  // slot: gift 34 has 35 here, 2 in the next slot and 344 in slot 4.
  g.values[2] = id % 100 + 1;
  g.values[3] = 2;
  for (int i = 4; i < 14; ++i) g.values[i] = id * 10 + i;
  return g;
}

// Consecutive ids at 1 gold each: gifts(3, 40) gives gifts 40, 41 and 42, named "g40" to "g42".
std::vector<Gui::_tGuiRoomGift> gifts(int count, int firstId = 1) {
  std::vector<Gui::_tGuiRoomGift> out;
  for (int i = 0; i < count; ++i) out.push_back(gift(firstId + i, "g" + std::to_string(firstId + i), 1));
  return out;
}

std::string gbk(const CEGUI::String& text) { return Ci::CUtility::CeguiString2mbc(text); }

std::string property(const std::string& window, const char* name) {
  CEGUI::Window* w = Gui::Core::Window::findCeguiWindow(window);
  return w ? gbk(w->getProperty(name)) : "<none>";
}

class Gifts : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(useStagedSkin());
    // Loading an imageset throws on failure; the ASSERT turns that into a fatal failure that ends
    // the set-up.
    ASSERT_NO_THROW(CEGUI::ImageManager::getSingleton().loadImageset("Skin_Button.imageset", "imagesets"));
    create();
    m_mgr->switchFrame("FrameRoom");
    tips = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgTips());
    ASSERT_NE(tips, nullptr);
    m_mgr->registerListener(GuiWnd::Gifts, &heard);
    panel = dynamic_cast<CGuiFormGifts*>(m_mgr->getGifts());
    ASSERT_NE(panel, nullptr);
    panel->setVisible(true);
    // Clicks go to the topmost window at a point, so the panel has to stand in front of whatever
    // else the frame shows.
    cegui(kPanel)->moveToFront();
  }
  static void type(const std::string& edit, const std::string& text) {
    // Sets the whole text at once, so a box judges the complete string and not one key after
    // another.
    cegui(edit)->setText(Ci::CUtility::mbc2CeguiString(text));
  }
  // Asks for the effective state, so a window under a disabled parent counts as disabled too. A
  // missing window also gives false.
  static bool enabled(const std::string& name) { return cegui(name) && !cegui(name)->isEffectiveDisabled(); }
  // The captions of the panel's rows, in list order; "-" for none.
  std::vector<std::string> captions(Gui::Core::ListCtrl& list) const {
    std::vector<std::string> out;
    for (int i = 0; i < list.getItemCount(); ++i) {
      const auto* row = list.getItem(i);
      // The caption is the last of a row's tooltips.
      out.push_back(row->tooltips.empty() ? "-" : gbk(row->tooltips.back()));
    }
    return out;
  }
  std::vector<int> ids(Gui::Core::ListCtrl& list) const {
    std::vector<int> out;
    // The first number of a row is the gift's id.
    for (int i = 0; i < list.getItemCount(); ++i) out.push_back(list.getItem(i)->numbers[0]);
    return out;
  }
  static int waitingShown() {
    int n = 0;
    // visible() adds 1 for each mark that is shown.
    for (int i = 1; i <= 8; ++i) n += visible(kItems + "/Image" + std::to_string(i));
    return n;
  }
  static CEGUI::Listbox* listbox(const std::string& name) { return dynamic_cast<CEGUI::Listbox*>(cegui(name)); }
  // A click on the first item of a shown list.
  void clickFirstItem(const std::string& name) {
    const CEGUI::Rectf r = rect(name);
    // A point just inside the top left corner, which hits the first item as long as the list is
    // open and not scrolled.
    click(r.left() + 12, r.top() + 10);
  }

  GiftsHeard heard;
  CGuiFormGifts* panel = nullptr;
  CGuiFormMsgTips* tips = nullptr;
};

// ---- panel ---------------------------------------------------------------------------------------

TEST_F(Gifts, PanelPagesFourGiftsAPage) {
  // Enough coins for a price of 1, so that the tooltips show the price and not the notice about
  // missing coins.
  panel->setMoney(10, 10);
  // Nine gifts at four a page make three pages, the last with a single gift.
  panel->setGifts(gifts(9), 0);
  CGuiCtrlRoomItems& list = *panel->items();
  EXPECT_EQ(list.pageCount(), 3);
  EXPECT_EQ(list.currentPage(), 1);
  EXPECT_TRUE(visible(kItems + "/Item4"));
  press(kItems + "/Button2");
  press(kItems + "/Button2");
  press(kItems + "/Button2");
  // Two presses reach page 3; the third has no effect.
  EXPECT_EQ(list.currentPage(), 3);
  EXPECT_EQ(gbk(cegui(kItems + "/Item1")->getTooltipText()), "g9( 1 金币)");
  EXPECT_FALSE(visible(kItems + "/Item2"));
  press(kItems + "/Button1");
  EXPECT_EQ(list.currentPage(), 2);
  // A money update keeps the page; a shorter list sends it back to 1.
  panel->setMoney(10, 10);
  EXPECT_EQ(list.currentPage(), 2);
  panel->setGifts({}, 0);
  // An empty list still counts as one page, so the current page never falls below 1.
  EXPECT_EQ(list.pageCount(), 1);
  EXPECT_EQ(list.currentPage(), 1);
  EXPECT_EQ(list.getItemCount(), 0);
  EXPECT_FALSE(visible(kItems + "/Item1"));
}

TEST_F(Gifts, CaptionsFollowTheCoinsAndTheSpecialGifts) {
  writeFile("rose.png", pngBytes(4, 4));
  // Gifts 3 and 5 each stand twice: the row keeps the place of the first and takes the name and
  // price of the second, so gift 3 costs 2 and gift 5 is called "重复新". Gift 4 has no price and
  // gets no caption. Gifts 200001 and 200002 are the ones the hide flag leaves out.
  const std::vector<Gui::_tGuiRoomGift> list = {
      gift(1, "玫瑰", 5, 0, "rose.png"),
      gift(2, "啤酒", 0, 3),
      gift(200011, "鲜花", 10),
      gift(3, "点歌娃娃", 1),
      gift(4, "免费", 0, 0),
      gift(200001, "特一", 1),
      gift(200002, "特二", 0, 1),
      gift(5, "重复", 100),
      gift(5, "重复新", 100),
      gift(3, "点歌娃娃", 2),
  };
  // With 4 gold and 2 silver the prices of 5 gold and 3 silver are each one short; with 5 and 3
  // they are just met, so an equal amount is enough. Gift 200011 shows its bare name although it
  // costs 10 gold, and the repeated gift 5 shows its price of 100 with only 4 or 5 gold at hand.
  const struct {
    int gold, silver, hide;
    std::vector<int> ids;
    std::vector<std::string> captions;
  } cases[] = {
      {4,
       2,
       1,
       {1, 2, 200011, 3, 4, 5},
       {"很抱歉,您的金币不足支付", "很抱歉,您的银币不足支付", "鲜花", "点歌娃娃( 2 金币)", "-", "重复新( 100 金币)"}},
      {5,
       3,
       1,
       {1, 2, 200011, 3, 4, 5},
       {"玫瑰( 5 金币)", "啤酒( 3 银币)", "鲜花", "点歌娃娃( 2 金币)", "-", "重复新( 100 金币)"}},
      {5,
       3,
       0,
       {1, 2, 200011, 3, 4, 200001, 200002, 5},
       {"玫瑰( 5 金币)", "啤酒( 3 银币)", "鲜花", "点歌娃娃( 2 金币)", "-", "特一( 1 金币)", "特二( 1 银币)",
        "重复新( 100 金币)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.gold) + " gold, hide " + std::to_string(c.hide));
    panel->setGifts(list, c.hide);
    // The coins come after the list, so setMoney() has to rebuild the captions of rows that
    // already stand.
    panel->setMoney(c.gold, c.silver);
    EXPECT_EQ(ids(*panel->items()), c.ids);
    EXPECT_EQ(captions(*panel->items()), c.captions);
  }
  // The doll's own caption when it stands once.
  panel->setGifts({gift(3, "点歌娃娃", 1)}, 0);
  EXPECT_EQ(captions(*panel->items()), std::vector<std::string>{"点歌娃娃( 1 金币)\"Vivra美女积分礼物\""});
  // After setMoney with 5 gold the row that lacked gold shows its price.
  panel->setMoney(4, 0);
  panel->setGifts({gift(1, "玫瑰", 5)}, 0);
  // Here the coins were set first, so a new list must be checked against the amount already known.
  EXPECT_EQ(captions(*panel->items()), std::vector<std::string>{"很抱歉,您的金币不足支付"});
  panel->setMoney(5, 0);
  EXPECT_EQ(captions(*panel->items()), std::vector<std::string>{"玫瑰( 5 金币)"});
  // The coins stand in two places, under the gifts and in the own-info box, and one setMoney()
  // call updates both.
  EXPECT_EQ(text(kItems + "/Text1"), "5");
  EXPECT_EQ(text(kItems + "/Text2"), "0");
  EXPECT_EQ(text(kMine + "/Text5"), "5");
  EXPECT_EQ(text(kMine + "/Text6"), "0");

  // The dialog's captions never check coins.
  auto* dialog = dynamic_cast<CGuiFormGiveGifts*>(m_mgr->getGiveGifts());
  ASSERT_NE(dialog, nullptr);
  // The flag leaves out the two special gifts as hide does on the panel. Gift 200011 gets its
  // price here, unlike on the panel.
  dialog->setGifts(list, true);
  EXPECT_EQ(ids(*dialog->catalogue()), (std::vector<int>{1, 2, 200011, 3, 4, 5}));
  EXPECT_EQ(captions(*dialog->catalogue()),
            (std::vector<std::string>{"玫瑰( 5 金币)", "啤酒( 3 银币)", "鲜花( 10 金币)", "点歌娃娃( 2 金币)", "-",
                                      "重复新( 100 金币)"}));
  // Pictures: the file's imageset, none for a gift without one until it arrives.
  EXPECT_EQ(property(kCatalogue + "/Item1/Image1", "Image"), "rose.png/full_image");
  writeFile("beer.png", pngBytes(4, 4));
  dialog->setGiftImage(2, "beer.png");
  EXPECT_EQ(property(kCatalogue + "/Item2/Image1", "Image"), "beer.png/full_image");
  dialog->setGiftImage(2, "missing.png");
  // A picture file that can't be found leaves the earlier picture in place.
  EXPECT_EQ(property(kCatalogue + "/Item2/Image1", "Image"), "beer.png/full_image");
  panel->setGifts(list, 0);
  EXPECT_EQ(property(kItems + "/Item1/Image1", "Image"), "rose.png/full_image");
  // The picture that arrived for gift 2 went to the dialog only; the panel needs its own
  // setGiftImage() call.
  EXPECT_EQ(property(kItems + "/Item2/Image1", "Image"), "");
  panel->setGiftImage(2, "beer.png");
  EXPECT_EQ(property(kItems + "/Item2/Image1", "Image"), "beer.png/full_image");
}

TEST_F(Gifts, CountBoxesKeepTheirRules) {
  // The rows run in order on the same two boxes, and a refused text leaves the one before. Both
  // boxes refuse a fifth character and anything but digits, and both may be emptied. Only the
  // panel's box refuses a leading zero: after "12a" it is still empty, and "0007" leaves it so,
  // while the dialog's box takes it.
  const struct {
    std::string typed, panelKeeps, dialogKeeps;
  } cases[] = {
      {"9999", "9999", "9999"}, {"0", "9999", "0"},   {"01", "9999", "01"}, {"12345", "9999", "01"}, {"", "", ""},
      {"12a", "", ""},          {"0007", "", "0007"}, {"7", "7", "7"},
  };
  // Called only to make the dialog, so that its count box exists.
  m_mgr->getGiveGifts();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    type(kItems + "/Edit2", c.typed);
    EXPECT_EQ(text(kItems + "/Edit2"), c.panelKeeps);
    type(kDialog + "/Edit1", c.typed);
    EXPECT_EQ(text(kDialog + "/Edit1"), c.dialogKeeps);
  }
}

TEST_F(Gifts, ClickOnAGiftGivesItToTheReceiverWithTheCount) {
  // A receiver that is added becomes the current one at once; no pick from the list is needed.
  panel->addReceiver(77, "乙");
  panel->setGifts({gift(12, "a", 1), gift(34, "b", 1)}, 0);
  type(kItems + "/Edit2", "3");
  press(kItems + "/Item2");
  // Receiver 77, gift 34, then its values from slots 2, 3 and 4, which are 35, 2 and 344, and the
  // count 3.
  EXPECT_EQ(heard.calls, std::vector<std::string>{"give 77 34 35 2 344 3"});
  type(kItems + "/Edit2", "");
  press(kItems + "/Item1");
  // An empty count box is reported as 0; the gift is still given to the listener.
  EXPECT_EQ(heard.calls.back(), "give 77 12 13 2 124 0");
  press(kItems + "/Button3");
  EXPECT_EQ(heard.calls.back(), "recharge");
  // The count drop-down fills the box.
  press(kItems + "/Button5");
  ASSERT_TRUE(visible(kItems + "/Listbox2"));
  EXPECT_EQ(listbox(kItems + "/Listbox2")->getItemCount(), 7u);
  clickFirstItem(kItems + "/Listbox2");
  EXPECT_EQ(text(kItems + "/Edit2"), "1");
  EXPECT_FALSE(visible(kItems + "/Listbox2"));
}

TEST_F(Gifts, ReceiversStayOnePerIdAndTheListGrowsUpward) {
  CEGUI::Listbox* list = listbox(kItems + "/Listbox1");
  ASSERT_NE(list, nullptr);
  // Measured before anything is added, as this edge has to stay put while the list grows.
  const float bottom = rect(kItems + "/Listbox1").bottom();
  // Sixteen characters, of which the list and the box show the first ten and "...".
  panel->addReceiver(5, "abcdefghijklmnop");
  panel->addReceiver(6, "丙");
  // Adding a known id again makes no second entry but moves it to the end, behind 6, and makes it
  // the receiver once more.
  panel->addReceiver(5, "abcdefghijklmnop");
  ASSERT_EQ(list->getItemCount(), 2u);
  EXPECT_EQ(gbk(list->getListboxItemFromIndex(0)->getText()), "丙");
  EXPECT_EQ(gbk(list->getListboxItemFromIndex(1)->getText()), "abcdefghij...");
  EXPECT_EQ(panel->items()->receiverId(), 5);
  EXPECT_EQ(text(kItems + "/Edit1"), "abcdefghij...");
  float items = 0;
  for (size_t i = 0; i < list->getItemCount(); ++i) items += list->getListboxItemFromIndex(i)->getPixelSize().d_height;
  EXPECT_GT(items, 0.0f);
  // Whole pixels on screen.
  EXPECT_NEAR(rect(kItems + "/Listbox1").bottom(), bottom, 1.0f);
  // The height is that of all items together plus 12 pixels, so with the bottom edge fixed the top
  // moves up.
  EXPECT_NEAR(rect(kItems + "/Listbox1").getHeight(), 12 + items, 1.0f);
  // Picking one makes it the receiver.
  press(kItems + "/Button4");
  ASSERT_TRUE(visible(kItems + "/Listbox1"));
  // The first item is id 6, since adding 5 again moved that one to the end.
  clickFirstItem(kItems + "/Listbox1");
  EXPECT_EQ(panel->items()->receiverId(), 6);
  EXPECT_EQ(text(kItems + "/Edit1"), "丙");
  EXPECT_FALSE(visible(kItems + "/Listbox1"));
}

TEST_F(Gifts, TabsReportThenSwitchTheSheets) {
  EXPECT_TRUE(panel->isGiftSheetActive());
  panel->setGifts(gifts(3), 0);
  press(kPanel + "/Radio2");
  EXPECT_EQ(heard.calls, std::vector<std::string>{"my items"});
  // Radio2 empties the list and keeps the same sheet on screen, which then waits for the player's
  // own items.
  EXPECT_EQ(panel->items()->getItemCount(), 0);
  // The answer follows the chosen tab and not the visible sheet: kItems is still shown here.
  EXPECT_FALSE(panel->isGiftSheetActive());
  EXPECT_TRUE(visible(kItems));
  press(kPanel + "/Radio3");
  // Radio3 makes no report, so the count stays at one.
  EXPECT_EQ(heard.calls.size(), 1u);
  EXPECT_FALSE(panel->isGiftSheetActive());
  EXPECT_TRUE(visible(kMine));
  EXPECT_FALSE(visible(kItems));
  press(kPanel + "/Radio1");
  EXPECT_EQ(heard.calls.back(), "room gifts");
  EXPECT_TRUE(panel->isGiftSheetActive());
  EXPECT_TRUE(visible(kItems));
  EXPECT_FALSE(visible(kMine));
  press(kPanel + "/Radio3");
  panel->show();
  EXPECT_TRUE(panel->isGiftSheetActive());
  EXPECT_TRUE(visible(kItems));
  EXPECT_TRUE(dynamic_cast<CEGUI::RadioButton*>(cegui(kPanel + "/Radio1"))->isSelected());
  // show() goes back to the first tab and selects its radio without reporting "room gifts" again:
  // there are still just the two earlier calls.
  EXPECT_EQ(heard.calls.size(), 2u);
}

TEST_F(Gifts, BusyBlinksAndClearingHidesMidBlink) {
  panel->setBusy(true);
  tick(1, 0.25f);
  // The marks don't show at once: the first tick leaves them hidden and the second brings up all
  // eight.
  EXPECT_EQ(waitingShown(), 0);
  tick(1, 0.25f);
  ASSERT_EQ(waitingShown(), 8);
  // Cleared while the marks are showing, which is the case where they could be left standing. They
  // must go without another tick.
  panel->setBusy(false);
  EXPECT_EQ(waitingShown(), 0);
  // Long enough for the marks to come back if the blinking were still running.
  tick(3, 0.25f);
  EXPECT_EQ(waitingShown(), 0);
}

TEST_F(Gifts, EnablingCoversTabsButtonsBoxesAndRows) {
  // The names checked below take in tabs, a button, a box and a row, on the panel as well as on
  // the gift sheet.
  panel->disableAll();
  for (const std::string& name :
       {kPanel + "/Radio1", kPanel + "/Radio3", kItems + "/Button5", kItems + "/Edit2", kItems + "/Item4"})
    EXPECT_FALSE(enabled(name)) << name;
  panel->enableAll();
  EXPECT_TRUE(enabled(kPanel + "/Radio2") && enabled(kItems + "/Edit1") && enabled(kItems + "/Item1"));
  // The number counts from 1, as in the window names: 2 is "Item2", and its neighbour stays
  // enabled.
  panel->setItemEnabled(2, false);
  EXPECT_FALSE(enabled(kItems + "/Item2"));
  EXPECT_TRUE(enabled(kItems + "/Item3"));
}

TEST_F(Gifts, OwnInfoBoxAsTheProfileCard) {
  // Each level's exp is the total at which it starts: level 2 runs from 100 to 300, and 3 is the
  // highest level.
  std::string ini = "[max]\nlevel=3\n[1]\nexp=0\n[2]\nexp=100\n[3]\nexp=300\n";
  writeFile("exp/exp_level.ini", ini);
  // Takes the folder; the file in it must be written before the call.
  m_mgr->loadExpTable((m_dir->path() + "/exp").c_str());
  // At level 2 with 150, the bar has 150 - 100 = 50 of 300 - 100 = 200, which is 0.25. The highest
  // level has no next one, and levels 9 and 0 aren't in the table; these show a full bar with the
  // plain experience on both sides.
  const struct {
    int level, experience;
    float bar;
    std::string tip;
  } cases[] = {
      {2, 150, 0.25f, "经验值:50/200"},
      {3, 400, 1.0f, "经验值:400/400"},
      {9, 10, 1.0f, "经验值:10/10"},
      {0, 0, 1.0f, "经验值:0/0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tip);
    Gui::_tGuiMyInfo info;
    info.playerId = 3;
    // Seven characters: the label shows the first five, "..." and the id in brackets, and the
    // tooltip has the full name.
    info.nickname = "一二三四五六七";
    info.level = c.level;
    info.experience = c.experience;
    info.roomName = "房间";
    info.role = 1000;
    panel->setMyInfo(info);
    auto* bar = dynamic_cast<CEGUI::ProgressBar*>(cegui(kMine + "/Progress1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getProgress(), c.bar);
    EXPECT_EQ(gbk(bar->getTooltipText()), c.tip);
    EXPECT_EQ(text(kMine + "/Text1"), "一二三四五...(3)");
    EXPECT_EQ(gbk(cegui(kMine + "/Text1")->getTooltipText()), "一二三四五六七");
    EXPECT_EQ(text(kMine + "/Text2"), std::to_string(c.level));
    EXPECT_EQ(text(kMine + "/Text3"), "房间");
    EXPECT_EQ(text(kMine + "/Text4"), "室主");
  }
  Gui::_tGuiPlayerInfo player;
  player.nickname = "p";
  player.role = 1006;
  // Refills the name and role in the same box from the other info type. No id was set, so the
  // label shows 0.
  panel->updatePlayerInfo(player);
  EXPECT_EQ(text(kMine + "/Text1"), "p(0)");
  EXPECT_EQ(text(kMine + "/Text4"), "GM");
  panel->setOnlineTime(135);
  // The time is given in minutes: 135 is 2 hours and 15 minutes.
  EXPECT_EQ(text(kMine + "/Text7"), "在线时间:02小时15分");
  panel->setMoney(8, 9);
  EXPECT_EQ(text(kMine + "/Text5"), "8");
  EXPECT_EQ(text(kMine + "/Text6"), "9");
  panel->setBadgeTooltip("徽章");
  EXPECT_EQ(gbk(cegui(kMine + "/DynamicImage2")->getTooltipText()), "徽章");
}

TEST_F(Gifts, WithoutAListenerThePanelReportsNothing) {
  // The panel must check for a listener before every report; the presses below go through a gift,
  // the recharge button and two tabs.
  panel->setListener(nullptr);
  panel->setGifts(gifts(2), 0);
  press(kItems + "/Item1");
  press(kItems + "/Button3");
  press(kPanel + "/Radio2");
  press(kPanel + "/Radio1");
  EXPECT_TRUE(heard.calls.empty());
  // The tabs still switch without a listener, and the last press went back to the gifts.
  EXPECT_TRUE(panel->isGiftSheetActive());
}

// ---- gift dialog ---------------------------------------------------------------------------------

class GiveGifts : public Gifts {
 protected:
  void SetUp() override {
    Gifts::SetUp();
    // Gifts::SetUp may have ended early on a failed ASSERT, and m_mgr can't be relied on then.
    if (HasFatalFailure()) return;
    m_mgr->registerListener(GuiWnd::GiveGifts, &given);
    dialog = dynamic_cast<CGuiFormGiveGifts*>(m_mgr->getGiveGifts());
    ASSERT_NE(dialog, nullptr);
  }
  void open() {
    // Setting the position is what opens the dialog; there is no separate show call. It also drops
    // the gift chosen before.
    dialog->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 300), CEGUI::UDim(0, 150)));
    ASSERT_TRUE(visible(kDialog));
  }
  // The page label, as "current/total".
  std::string label() const { return text(kCatalogue + "/Text1"); }

  GiveGiftsHeard given;
  CGuiFormGiveGifts* dialog = nullptr;
};

TEST_F(GiveGifts, TwelveAPageAndANewListStartsOnPageOne) {
  dialog->setGifts(gifts(13), false);
  // The label is right before the dialog is opened: 13 gifts at twelve a page make two pages.
  EXPECT_EQ(label(), "1/2");
  open();
  press(kCatalogue + "/Button2");
  EXPECT_EQ(label(), "2/2");
  press(kCatalogue + "/Button2");
  EXPECT_EQ(label(), "2/2");
  EXPECT_TRUE(visible(kCatalogue + "/Item1"));
  // Page 2 holds only the thirteenth gift.
  EXPECT_FALSE(visible(kCatalogue + "/Item2"));
  // The same list again, from page 2: here any new list starts over, while the panel keeps its
  // page when only the coins change.
  dialog->setGifts(gifts(13), false);
  EXPECT_EQ(label(), "1/2");
  press(kCatalogue + "/Button1");
  EXPECT_EQ(label(), "1/2");
  dialog->setGifts({}, false);
  EXPECT_EQ(label(), "1/1");
}

TEST_F(GiveGifts, OkChecksCountPlayerAndChosenGift) {
  dialog->setGifts(gifts(3, 40), false);
  dialog->setPlayerId(9);
  open();
  // Count 0: a tip, open.
  type(kDialog + "/Edit1", "0");
  // No gift is chosen yet either, so the tip shows that the count is checked before the gift.
  press(kDialog + "/ButtonOK");
  ASSERT_TRUE(tips->isShown());
  EXPECT_EQ(tips->tip().text, "数量非法，请重新输入");
  EXPECT_EQ(tips->tip().anchor, kDialog + "/Edit1");
  EXPECT_FLOAT_EQ(tips->tip().seconds, 3.0f);
  EXPECT_EQ(tips->tip().flags, 256);
  EXPECT_TRUE(visible(kDialog));
  // No gift chosen: nothing, open.
  type(kDialog + "/Edit1", "0007");
  press(kDialog + "/ButtonOK");
  // "0007" is a valid count, so the missing gift is the only thing that holds the report back, and
  // it does so without a tip.
  EXPECT_TRUE(given.calls.empty());
  EXPECT_TRUE(visible(kDialog));
  // A chosen gift: reported with the count, closed.
  press(kCatalogue + "/Item2");
  press(kDialog + "/ButtonOK");
  // The second row of a list that starts at 40 is gift 41, and "0007" goes out as the number 7.
  EXPECT_EQ(given.calls, std::vector<std::string>{"give 9 41 7"});
  EXPECT_FALSE(visible(kDialog));
  // A new opening forgets the gift; so does a new list.
  open();
  press(kDialog + "/ButtonOK");
  EXPECT_EQ(given.calls.size(), 1u);
  press(kCatalogue + "/Item1");
  // The dialog stays open here, so it is the new list alone that drops the chosen gift.
  dialog->setGifts(gifts(3, 40), false);
  press(kDialog + "/ButtonOK");
  EXPECT_EQ(given.calls.size(), 1u);
  EXPECT_TRUE(visible(kDialog));
  // Without a player: an error line, closed, no report.
  press(kCatalogue + "/Item3");
  // A gift is chosen, so only the player id is wrong. Unlike a bad count or a missing gift, this
  // closes the dialog.
  dialog->setPlayerId(0);
  press(kDialog + "/ButtonOK");
  EXPECT_TRUE(logged("Give gifts error:player index is invalid."));
  EXPECT_FALSE(visible(kDialog));
  EXPECT_EQ(given.calls.size(), 1u);
  // Without a listener nothing is called.
  dialog->setListener(nullptr);
  // The player id is valid again, so that the missing listener is the only reason for no report.
  dialog->setPlayerId(9);
  open();
  press(kCatalogue + "/Item3");
  press(kDialog + "/ButtonOK");
  EXPECT_EQ(given.calls.size(), 1u);
  EXPECT_FALSE(visible(kDialog));
}

TEST_F(GiveGifts, CountDropDownFillsTheBox) {
  open();
  press(kDialog + "/Button1");
  ASSERT_TRUE(visible(kDialog + "/Listbox1"));
  EXPECT_EQ(listbox(kDialog + "/Listbox1")->getItemCount(), 7u);
  // Index 6 is the last of the seven ready counts.
  EXPECT_EQ(gbk(listbox(kDialog + "/Listbox1")->getListboxItemFromIndex(6)->getText()), "1314");
  clickFirstItem(kDialog + "/Listbox1");
  EXPECT_EQ(text(kDialog + "/Edit1"), "1");
  EXPECT_FALSE(visible(kDialog + "/Listbox1"));
}

// ---- item dialog ---------------------------------------------------------------------------------

class GiveItem : public Gifts {
 protected:
  void SetUp() override {
    Gifts::SetUp();
    if (HasFatalFailure()) return;
    // The item dialog's purchase goes to the shop's listener, so that is the one to register.
    m_mgr->registerListener(GuiWnd::Shop, &shop);
    dialog = dynamic_cast<CGuiFormGiveItem*>(m_mgr->getGiveItem());
    ASSERT_NE(dialog, nullptr);
    writeFile("hat.png", pngBytes(4, 4));
    std::string name;
    // The imageset has to be there before show(), since the picture is passed by the set's name.
    ASSERT_EQ(Gui::Core::Window::createImagesetFromFile("hat.png", name), "hat.png");
  }
  // The default number of days is shown as "终身", not as a number. With gold at 0 the silver price
  // is the one shown.
  void open(int days = 999999999, int gold = 0, int silver = 30) {
    dialog->show(1001, 0, Ci::CUtility::mbc2CeguiString("帽子"), "set:hat.png image:full_image", days, gold, silver);
  }

  ShopHeard shop;
  CGuiFormGiveItem* dialog = nullptr;
};

TEST_F(GiveItem, ShowFillsTheItem) {
  open();
  EXPECT_TRUE(visible(kItem));
  // The picture goes in as "set:... image:..." and is read back as set and image joined by a
  // slash.
  EXPECT_EQ(property(kItem + "/Image1", "Image"), "hat.png/full_image");
  EXPECT_EQ(text(kItem + "/Text1"), "帽子");
  EXPECT_EQ(text(kItem + "/Text2"), "30 银币");
  EXPECT_EQ(text(kItem + "/Text3"), "终身");
  EXPECT_FALSE(enabled(kItem + "/Edit1"));
  open(7, 12, 30);
  // With both prices given, the gold one is shown and the 30 silver are left out.
  EXPECT_EQ(text(kItem + "/Text2"), "12 金币");
  EXPECT_EQ(text(kItem + "/Text3"), "7天");
}

TEST_F(GiveItem, SendNeedsAReceiverAndACountThenWaitsForReset) {
  // reset() leaves a count of 1 and no receiver, so the receiver is the first thing the send can
  // fail on.
  dialog->reset(0, 0);
  open(30, 0, 30);
  press(kItem + "/Button2");
  ASSERT_TRUE(tips->isShown());
  EXPECT_EQ(tips->tip().text, "没有填入用户idx~");
  EXPECT_EQ(tips->tip().anchor, kItem + "/Edit2");
  EXPECT_FLOAT_EQ(tips->tip().seconds, 3.0f);
  EXPECT_EQ(tips->tip().flags, 256);
  EXPECT_TRUE(shop.calls.empty());
  // Friends: a known id renames its entry; a pick fills the receiver box.
  dialog->addFriend(8, "乙");
  dialog->addFriend(9, "丙");
  dialog->addFriend(8, "乙二");
  CEGUI::Listbox* friends = listbox(kItem + "/Listbox1");
  ASSERT_EQ(friends->getItemCount(), 2u);
  // A renamed friend keeps its place in the list, unlike a receiver added again on the panel,
  // which moves to the end.
  EXPECT_EQ(gbk(friends->getListboxItemFromIndex(0)->getText()), "乙二(8)");
  // The tip stands over the list.
  tips->hide();
  press(kItem + "/Button1");
  ASSERT_TRUE(visible(kItem + "/Listbox1"));
  clickFirstItem(kItem + "/Listbox1");
  // The pick puts the bare id into the box, not the "name(id)" text of the list.
  EXPECT_EQ(text(kItem + "/Edit2"), "8");
  EXPECT_FALSE(visible(kItem + "/Listbox1"));
  // A count of 0 is refused at the count box.
  type(kItem + "/Edit1", "0");
  // With the tip hidden first, one that is shown below can only come from this press.
  tips->hide();
  press(kItem + "/Button2");
  ASSERT_TRUE(tips->isShown());
  EXPECT_EQ(tips->tip().text, "数量非法，请重新输入");
  EXPECT_EQ(tips->tip().anchor, kItem + "/Edit1");
  EXPECT_TRUE(shop.calls.empty());
  // A valid send: the message goes along; the buttons wait for reset.
  type(kItem + "/Edit1", "2");
  type(kItem + "/Edit3", "生日快乐");
  // Logged as item 1001, receiver 8 with the box's text, count 2, 30 days, 0 gold, 30 silver and
  // the message. The price goes out as it was given to show(), not multiplied by the count.
  press(kItem + "/Button2");
  // Then the shop shows, asking its first page of goods the first time.
  EXPECT_EQ(shop.calls, (std::vector<std::string>{"buy 1001 8 \"8\" 2 30 0 30 \"生日快乐\"", "query"}));
  // Both buttons stay off until reset(), so the same purchase can't be sent twice while the answer
  // is pending.
  EXPECT_FALSE(enabled(kItem + "/Button2"));
  EXPECT_FALSE(enabled(kItem + "/ButtonCancel"));
  EXPECT_EQ(dialog->receiverId(), 8);
  // reset() ends the wait: it enables the buttons, closes the dialog and empties the boxes, except
  // for the count, which goes back to 1.
  dialog->reset(0, 0);
  EXPECT_TRUE(enabled(kItem + "/Button2"));
  EXPECT_TRUE(enabled(kItem + "/ButtonCancel"));
  EXPECT_FALSE(visible(kItem));
  EXPECT_EQ(text(kItem + "/Text1"), "");
  EXPECT_EQ(text(kItem + "/Edit1"), "1");
  EXPECT_EQ(text(kItem + "/Edit2"), "");
  EXPECT_EQ(text(kItem + "/Edit3"), "");
  // A typed id, without a shop listener: no call, the buttons still wait.
  m_mgr->registerListener(GuiWnd::Shop, nullptr);
  open();
  type(kItem + "/Edit2", "12");
  press(kItem + "/Button2");
  // Still the two earlier calls, "buy" and "query".
  EXPECT_EQ(shop.calls.size(), 2u);
}

TEST_F(GiveItem, BoxesRefuseWhatTheyCannotSend) {
  // The longest message the box takes; one more character is refused.
  const std::string long201(201, 'a');
  // The rows build on one another: a refused text leaves the one last taken in that box. The
  // receiver box takes up to nine digits, and the count box takes leading zeros but no sign. In
  // the message box, spaces alone and a space before a line break are refused, while a line break
  // followed by spaces is taken, as is a text with a letter between spaces.
  const struct {
    std::string box, typed, kept;
  } cases[] = {
      {"/Edit2", "123456789", "123456789"},
      {"/Edit2", "1234567890", "123456789"},
      {"/Edit2", "12x", "123456789"},
      {"/Edit2", "", ""},
      {"/Edit1", "007", "007"},
      {"/Edit1", "-1", "007"},
      {"/Edit3", long201, long201},
      {"/Edit3", long201 + "a", long201},
      {"/Edit3", "   ", long201},
      {"/Edit3", "\n  ", "\n  "},
      {"/Edit3", " \n", "\n  "},
      {"/Edit3", " a ", " a "},
      {"/Edit3", "", ""},
  };
  open();
  for (const auto& c : cases) {
    // Cut to twelve characters so that the long messages don't fill the trace.
    SCOPED_TRACE(c.box + " " + c.typed.substr(0, 12));
    type(kItem + c.box, c.typed);
    EXPECT_EQ(text(kItem + c.box), c.kept);
  }
}

}  // namespace
}  // namespace formstest
