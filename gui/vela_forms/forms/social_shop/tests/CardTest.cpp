// The player and item cards, made by the window manager over the staged layouts: the
// request operations, the fills of both cards, the player card's buttons, the fades, and
// the player card asked from the host panel's name button.
#include <gtest/gtest.h>

#include <CEGUI/falagard/PropertyDefinition.h>

#include <memory>

#include "vela_forms/core/Root.h"
#include "vela_forms/forms/lobby_room_stage/FormMasterVideo.h"
#include "vela_forms/forms/social_shop/FormToolTip.h"
#include "vela_forms/forms/social_shop/FormToolTipItems.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"

namespace formstest {
namespace {

// Window names of the two cards; the tests append child names such as "/Text1" to them.
const std::string kPlayer = "TooltipPlayerinfoCard", kItem = "TooltipItemsInfoCard";
// Enough for values 0 to 12; 12 is the highest value a case expects.
const int kPictures = 13;

// Writes each callback down as a short text, so a test can compare both the calls and their order.
struct PlayerHeard : IGuiToolTip::IListener, CallLog {
  void onShowPlayer(int id) override { add("player " + std::to_string(id)); }
  void onClickedBtn1() override { add("button1"); }
  void onClickedBtn2() override { add("button2"); }
};

struct ItemHeard : IGuiToolTipItems::IListener, CallLog {
  void onShowItem(int id) override { add("item " + std::to_string(id)); }
};

// Creates both cards through the window manager and gives their dynamic images known pictures.
// Listeners are left out of the setup, so a test can first check what a card does without one and
// then call listen.
class Cards : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    // A fatal failure in the base setup returns only from that function, so it has to be checked
    // before going on.
    if (HasFatalFailure()) return;
    context().setMouseButtonMultiClickTimeout(1e-7f);
    ASSERT_NO_FATAL_FAILURE(useStagedSkin());
    create();
    player = dynamic_cast<CGuiFormToolTip*>(m_mgr->getToolTip());
    item = dynamic_cast<CGuiFormToolTipItems*>(m_mgr->getToolTipItems());
    // The casts give null when the manager made no card or one of another class; the tests use
    // both pointers unchecked after this.
    ASSERT_TRUE(player && item);
    // The player card has four: sex, badge, and the tens and units of the crown number.
    for (int n = 1; n <= 4; ++n) ASSERT_NO_FATAL_FAILURE(givePictures(kPlayer + "/DynamicImage" + std::to_string(n)));
    ASSERT_NO_FATAL_FAILURE(givePictures(kItem + "/DynamicImage1"));
  }
  void listen() {
    m_mgr->registerListener(GuiWnd::ToolTip, &playerHeard);
    m_mgr->registerListener(GuiWnd::ToolTipItems, &itemHeard);
  }
  // The staged cards' dynamic images list no pictures: give each the pictures
  // "ImageEffectVela1".."13", so that value v shows the (v + 1)-th.
  void givePictures(const std::string& name) {
    CEGUI::Window* window = cegui(name);
    ASSERT_NE(window, nullptr) << name;
    for (int n = 1; n <= kPictures; ++n) {
      const std::string property = "Image" + std::to_string(n);
      // The window is handed a raw pointer, so the fixture has to own the definition for as long
      // as the window lives.
      m_pictures.push_back(std::make_unique<CEGUI::PropertyDefinition<CEGUI::String>>(
          property, "Skin2/ImageEffectVela" + std::to_string(n), "", "Cards", false, false, "", ""));
      window->addProperty(m_pictures.back().get());
      // Gives the window the property's default, here the picture name, as its own value.
      m_pictures.back()->initialisePropertyReceiver(window);
    }
  }
  // The value a dynamic image shows: -1 for none.
  static int value(const std::string& name) {
    CEGUI::Window* window = cegui(name);
    // A missing window gives -2, so it cannot pass for an image that shows nothing.
    if (!window) return -2;
    const std::string image = window->getProperty("Image").c_str();
    const std::string prefix = "Skin2/ImageEffectVela";
    // "Skin2/ImageEffectVela7" gives 6, because picture names count from 1 and values from 0.
    return image.compare(0, prefix.size(), prefix) == 0 ? std::stoi(image.substr(prefix.size())) - 1 : -1;
  }
  void TearDown() override {
    // The windows go first, since they hold raw pointers to the properties freed on the next line.
    ShellMgr::TearDown();
    m_pictures.clear();
  }

  PlayerHeard playerHeard;
  ItemHeard itemHeard;
  CGuiFormToolTip* player = nullptr;
  CGuiFormToolTipItems* item = nullptr;
  std::vector<std::unique_ptr<CEGUI::Property>> m_pictures;
};

// The requests made before listen are dropped, not kept for later: each listener hears one call,
// not two.
TEST_F(Cards, RequestsReachTheListenerOnceOneIsSet) {
  player->requestInfo(7);
  item->requestInfo(1001);
  EXPECT_TRUE(playerHeard.calls.empty());
  EXPECT_TRUE(itemHeard.calls.empty());
  listen();
  player->requestInfo(7);
  item->requestInfo(1001);
  EXPECT_EQ(playerHeard.calls, std::vector<std::string>{"player 7"});
  EXPECT_EQ(itemHeard.calls, std::vector<std::string>{"item 1001"});
}

// One card is filled five times in a row, so every case also checks that nothing of the case
// before remains. After 219 has set the units to 10, 205 must bring them back to -1.
TEST_F(Cards, PlayerCardFill) {
  const struct {
    const char* what;
    int level, role;
    bool sex;
    int vip, beauty, active;
    const char* roleName;
    int sexPicture, badge, tens, units;
  } cases[] = {
      {"no badge", 3, 1005, true, 0, 0, 0, "普通用户", 0, -1, -1, -1},
      {"219 inactive", 20, 1000, false, 219, 0, 0, "室主", 1, 6, 12, 10},
      {"205 active after 219", 5, 1002, true, 205, 0, 1, "主持人", 0, 2, 6, -1},
      {"one-digit crown under 100", 5, 1006, false, 5, 0, 1, "GM", 1, 0, -1, -1},
      {"beauty flag", 9, 1004, true, 305, 1, 1, "会员", 0, 9, 6, -1},
  };
  // Raised for each case, so nickname and room name are new every time and a text left from the
  // last fill is noticed.
  int id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Gui::_tGuiPlayerInfo info;
    info.playerId = ++id;
    // Differs from the nickname, which is the one the card has to show.
    info.name = "name";
    info.nickname = "昵称" + std::to_string(id);
    info.level = c.level;
    info.roomName = "房间" + std::to_string(id);
    info.role = c.role;
    // None of the cases has this as its role, so a card reading the room role instead would show
    // the wrong role name.
    info.roomRole = 1001;
    info.region1 = "上海";
    info.region2 = "浦东";
    // Ten above the level, so swapped level and age texts would fail.
    info.age = static_cast<int16_t>(c.level + 10);
    info.sex = c.sex;
    info.vipLevel = c.vip;
    info.beautyFlag = c.beauty;
    info.vipActive = c.active;
    player->setPlayerInfo(info);
    EXPECT_EQ(text(kPlayer + "/Text1"), info.nickname);
    EXPECT_EQ(text(kPlayer + "/Text2"), std::to_string(c.level));
    EXPECT_EQ(text(kPlayer + "/Text3"), info.roomName);
    EXPECT_EQ(text(kPlayer + "/Text4"), c.roleName);
    EXPECT_EQ(text(kPlayer + "/Text5"), "(上海)浦东");
    EXPECT_EQ(text(kPlayer + "/Text6"), std::to_string(c.level + 10));
    EXPECT_EQ(value(kPlayer + "/DynamicImage1"), c.sexPicture);
    EXPECT_EQ(value(kPlayer + "/DynamicImage2"), c.badge);
    EXPECT_EQ(value(kPlayer + "/DynamicImage3"), c.tens);
    EXPECT_EQ(value(kPlayer + "/DynamicImage4"), c.units);
  }
}

// The parentheses belong to the first region only when a second follows. The empty pair comes
// right after a full one, which shows that the line is cleared.
TEST_F(Cards, PlayerCardRegionLeavesOutWhatIsMissing) {
  const struct {
    const char *region1, *region2, *shown;
  } cases[] = {{"上海", "浦东", "(上海)浦东"}, {"", "", ""}, {"上海", "", "上海"}, {"", "浦东", "浦东"}};
  for (const auto& c : cases) {
    Gui::_tGuiPlayerInfo info;
    info.region1 = c.region1;
    info.region2 = c.region2;
    player->setPlayerInfo(info);
    EXPECT_EQ(text(kPlayer + "/Text5"), c.shown) << c.region1 << "|" << c.region2;
  }
}

// Covers gold alone, both coins, silver alone and a free item, and the day count that stands for a
// lifetime. The free item follows a priced one, so its empty price also proves that the old price
// is gone.
TEST_F(Cards, ItemCardFill) {
  const struct {
    int gold, silver, days;
    const char *price, *period;
  } cases[] = {
      {10, 0, 999999999, "10金币", "终身"},
      {10, 5, 30, "10金币 5银币", "30 天"},
      {0, 5, 1, "5银币", "1 天"},
      {0, 0, 7, "", "7 天"},
  };
  int id = 2000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price);
    Gui::_tItemInfo info;
    info.id = ++id;
    info.name = "物品" + std::to_string(id);
    info.gold = c.gold;
    info.silver = c.silver;
    info.days = c.days;
    // The ids 2001 to 2004 give pictures 1 to 4, a different one for each case.
    info.picture = id % 5;
    info.value = id * 2;
    info.text2 = "说明" + std::to_string(id);
    item->setItemInfo(info);
    EXPECT_EQ(text(kItem + "/Text1"), info.name);
    EXPECT_EQ(text(kItem + "/Text2"), c.price);
    EXPECT_EQ(text(kItem + "/Text3"), c.period);
    EXPECT_EQ(value(kItem + "/DynamicImage1"), id % 5);
    EXPECT_EQ(text(kItem + "/Text4"), std::to_string(id * 2));
    EXPECT_EQ(text(kItem + "/Text5"), info.text2);
  }
}

// Indexes 0 and 1 are the two buttons; 2 and -1 stand for indexes on either side of them, which
// must report nothing.
TEST_F(Cards, PlayerCardButtonsReportWithAListener) {
  const struct {
    int index;
    std::vector<std::string> heard;
  } cases[] = {{0, {"button1"}}, {1, {"button2"}}, {2, {}}, {-1, {}}};
  // The first round runs without a listener, so it must neither crash nor leave a call behind.
  for (const auto& c : cases) player->onButton(c.index);
  EXPECT_TRUE(playerHeard.calls.empty());
  listen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    playerHeard.calls.clear();
    player->onButton(c.index);
    EXPECT_EQ(playerHeard.calls, c.heard);
  }
  // With a listener the card's children let the mouse through to the card.
  for (const char* child : {"/Text1", "/Button1", "/DynamicImage2"})
    EXPECT_TRUE(cegui(kPlayer + child)->isMousePassThroughEnabled()) << child;
}

// Time is driven by hand through update, so the fades are checked without waiting. Each card in
// turn gets the same target window, is hovered, then left, and is checked just before and just
// after the moment it should be gone.
TEST_F(Cards, ThePlayerCardShowsAtOnceAndFadesOutInATenthTheItemCardHidesAtOnce) {
  CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
  CEGUI::Window* target = wm.createWindow("DefaultWindow", "CardTarget");
  target->setArea(CEGUI::URect(CEGUI::UDim(0, 300), CEGUI::UDim(0, 300), CEGUI::UDim(0, 340), CEGUI::UDim(0, 320)));
  // Beside the cards, where the mouse reaches it.
  cegui(kPlayer)->getParent()->addChild(target);
  // In front of its siblings, so the injected mouse positions inside its area reach it.
  target->moveToFront();
  const struct {
    Gui::Core::Tooltip* card;
    std::string name;
    float shownAfter;  // still shown this long after the mouse left
    float goneAfter;
  } cases[] = {{player, kPlayer, 0.09f, 0.11f}, {item, kItem, 0.0f, 0.01f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.card->addTarget("CardTarget", Gui::Core::Tooltip::PlaceRight));
    // Starts outside the target, so the next move enters it even if the mouse already rested
    // there.
    context().injectMousePosition(1, 1);
    context().injectMousePosition(310, 310);
    EXPECT_TRUE(visible(c.name));
    // A shown card has no blank button: the player card's two lead nowhere and stay hidden.
    for (size_t i = 0; i < cegui(c.name)->getChildCount(); ++i) {
      CEGUI::Window* child = cegui(c.name)->getChildAtIdx(i);
      if (child->isVisible() && child->getType().find("Button") != CEGUI::String::npos) {
        EXPECT_FALSE(child->getText().empty()) << child->getName();
      }
    }
    // With a show time of 0 even a one millisecond step must leave the card fully opaque and idle.
    c.card->update(0.001f);
    EXPECT_FLOAT_EQ(cegui(c.name)->getAlpha(), 1.0f);
    EXPECT_EQ(c.card->getState(), Gui::Core::Tooltip::Idle);
    // Left of the target, whose area begins at x 300, so the card starts to hide.
    context().injectMousePosition(200, 310);
    if (c.shownAfter > 0) {
      c.card->update(c.shownAfter);
      EXPECT_TRUE(visible(c.name));
      // Updates add up: 0.09 and then 0.02 make 0.11 s since the mouse left.
      c.card->update(c.goneAfter - c.shownAfter);
    } else {
      c.card->update(c.goneAfter);
    }
    EXPECT_FALSE(visible(c.name));
    // Released before the other card takes the same window and before the window is destroyed.
    c.card->removeTarget("CardTarget");
  }
  wm.destroyWindow(target);
}

// Follows the whole path of a question: the mouse enters the name button, the player card is asked
// for the singer's id 7, and the listener hears it exactly once.
TEST_F(Cards, HoveringTheHostsNameAsksThePlayerCard) {
  listen();
  m_mgr->switchFrame("FrameRoom");
  auto* host = dynamic_cast<CGuiFormMasterVideo*>(m_mgr->getMasterVideo());
  ASSERT_NE(host, nullptr);
  // Brought forward so that no other panel of the frame covers the button.
  cegui("FormMasterVideoPanel")->moveToFront();
  host->setSinger("主持人", 7);
  context().injectMousePosition(1, 1);
  const CEGUI::Rectf r = rect("FormMasterVideoPanel/Button4");
  // Three pixels inside the corner, so the point lies on the button and not on its edge.
  context().injectMousePosition(r.left() + 3, r.top() + 3);
  EXPECT_EQ(playerHeard.calls, std::vector<std::string>{"player 7"});
}

}  // namespace
}  // namespace formstest
