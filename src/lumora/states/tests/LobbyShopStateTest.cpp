// The lobby's shop and bag: the previews of both windows, saving a look and its result,
// the coin balance with buying and giving, the bag the server pushes, the VIP text, the
// renew notices, the ranking rows, the raffle notice and the recharge page.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "lumora/states/WebPages.h"
#include "lumora/states/tests/LobbyShopFixture.h"
#include "lumora/transactions/TransactionKit.h"

namespace {

using shoptest::Lines;
using shoptest::part;
namespace fs = std::filesystem;

// Names the suite and serves as the base of the recharge tests, which add an opener program to the
// same set-up.
class LobbyShopTest : public shoptest::LobbyShopFixture {};

// ---- Previews ------------------------------------------------------------------------------

TEST_F(LobbyShopTest, OpeningTheShopDressesBothPreviewsAndTheDollInTheOwnLook) {
  ClientMachine::dispatch(&CStateGameNew::eventGuiOpenShop);
  EXPECT_EQ(calls({"ISceneBase", "IGuiShop"}),
            (Lines{"ISceneBase.showPaperDollMirror(ShopRenderTarget, yadang, {}, {})", "IGuiShop.show()"}));
  // The log prints a list as {}, so the ids must be read from the recorded arguments by their
  // type.
  const kit::Call doll = log.of("ISceneBase", "showPaperDollMirror")[0];
  EXPECT_EQ(doll.arg<std::vector<uint32_t>>(2), (std::vector<uint32_t>{1001, 2}));
  EXPECT_EQ(doll.arg<std::vector<uint32_t>>(3), (std::vector<uint32_t>{201}));
  const std::map<std::string, int> look = {{"coat", 1001}, {"hair", 2}};
  // The worn look has kind 1 with item 1001 and kind 2 with item 2, which the maps key by type
  // name as coat and hair.
  EXPECT_EQ(shop->getAvatarPartMap(), look);
  // The three maps are easily confused. getAvatarPartMap is the shop's preview, getTryOnPartMap
  // the bag's preview, and getTryOnItems the parts really worn. Opening the shop makes them equal.
  EXPECT_EQ(shop->getTryOnPartMap(), look);
  EXPECT_EQ(shop->getTryOnItems(), look);
  // The system menu's second shop button opens the bag instead.
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiSystemMenuOnClickedBtnShop2);
  EXPECT_EQ(calls({"IGuiShop"}), (Lines{"IGuiShop.openPack()"}));
}

// A try-on whose sex flag disagrees with the preview switches the model: item 1002 with flag 1 on
// a xiawa preview first dresses the doll as yadang in default parts, then puts on 1002. The bag
// does not switch; an item for the other model leaves its preview as it was.
TEST_F(LobbyShopTest, PreviewsByOwnAvatarPreviewAndItem) {
  struct Case {
    const char* what;
    const char* own;              // the own avatar
    const char* preview;          // the shop preview's avatar before the event
    bool bag;                     // wear in the bag instead of a try-on
    // For a try-on, 1 is male and 0 female. In the bag, code 3 goes with yadang; code 1 is turned
    // away for yadang, and code 3 for xiawa.
    int item, flag;               // the item, and the male flag or the bag's sex code
    const char* dressed;          // the avatar the preview is dressed as first; null for none
    // Empty when nothing may be put on: an id the model does not have, such as 9999, or a sex code
    // that does not fit.
    std::vector<uint32_t> parts;  // the parts the doll gets
    const char* previewAfter;
  } const cases[] = {
      {"a new coat", "yadang", "yadang", false, 1002, 1, nullptr, {1002}, "yadang"},
      {"the worn coat", "yadang", "yadang", false, 1001, 1, nullptr, {1001}, "yadang"},
      {"a male item on a female preview", "xiawa", "xiawa", false, 1002, 1, "yadang", {1002}, "yadang"},
      {"a female item on a male preview", "yadang", "yadang", false, 2001, 0, "xiawa", {2001}, "xiawa"},
      {"no part of the avatar", "yadang", "yadang", false, 9999, 1, nullptr, {}, "yadang"},
      {"a bag coat for yadang", "yadang", "yadang", true, 1002, 3, nullptr, {1002}, "yadang"},
      {"yadang with sex code 1", "yadang", "yadang", true, 1002, 1, nullptr, {}, "yadang"},
      {"xiawa with sex code 3", "xiawa", "xiawa", true, 2001, 3, nullptr, {}, "xiawa"},
  };
  for (const Case& c : cases) {
    Net::_tNetPlayerInfo self = me;
    self.avatarModel = c.own;
    // Xiawa has no part 1001, so her own look needs an id from her own file.
    if (std::string(c.own) == "xiawa") self.avatarParts = {part(60, 1, 11)};
    setSelf(self);
    // Opening the shop rebuilds both previews from the own look, so what an earlier case tried on
    // does not leak into this one.
    ClientMachine::dispatch(&CStateGameNew::eventGuiOpenShop);
    ASSERT_EQ(shop->getPreviewAvatarName(), c.preview) << c.what;
    // Taken after the opening, as the opening itself rewrites the bag preview.
    const std::map<std::string, int> bagBefore = shop->getTryOnPartMap();
    log.clear();
    if (c.bag)
      ClientMachine::dispatch(&CStateGameNew::eventGuiPackOnWearItem, c.item, c.flag, 0);
    else
      ClientMachine::dispatch(&CStateGameNew::eventGuiShopOnTryOn, c.item, 0, 0, c.flag);
    // The doll is dressed anew only when the model changes; otherwise a single part is put on the
    // doll already shown.
    const std::vector<kit::Call> dolls = log.of("ISceneBase", "showPaperDollMirror");
    ASSERT_EQ(dolls.size(), c.dressed ? 1u : 0u) << c.what;
    if (c.dressed) {
      // Another avatar than the own one wears its default parts (kind 3 "yadang", kind 1 "xiawa").
      EXPECT_EQ(dolls[0].arg<std::string>(1), c.dressed) << c.what;
      // The order is coat, hair, pants, shoes, face, hand, following the part codes 1 to 6.
      const std::vector<uint32_t> defaults = std::string(c.dressed) == "yadang"
                                                 ? std::vector<uint32_t>{5, 2, 1, 3, 6, 4}
                                                 : std::vector<uint32_t>{11, 8, 7, 9, 12, 10};
      EXPECT_EQ(dolls[0].arg<std::vector<uint32_t>>(2), defaults) << c.what;
      EXPECT_TRUE(dolls[0].arg<std::vector<uint32_t>>(3).empty()) << c.what;
      // A change of model replaces the doll directly, unlike the reset, which hides it first.
      EXPECT_EQ(log.count("ISceneBase", "hidePaperDollMirror"), 0u) << c.what;
    }
    EXPECT_EQ(mirrorParts(), c.parts) << c.what;
    EXPECT_EQ(shop->getPreviewAvatarName(), c.previewAfter) << c.what;
    // A refused bag item must leave both the doll and the stored bag preview untouched.
    if (c.bag && c.parts.empty()) {
      EXPECT_EQ(shop->getTryOnPartMap(), bagBefore) << c.what;
    }
  }
}

TEST_F(LobbyShopTest, TryingOnAWornItemAgainPutsBackTheWornOneAndOnceMorePutsItOn) {
  ClientMachine::dispatch(&CStateGameNew::eventGuiOpenShop);
  log.clear();
  // The flag 0x101 has to count as male just like 1; taken as female, it would switch the preview
  // to xiawa, who has no part 1002.
  for (int i = 0; i < 3; ++i) ClientMachine::dispatch(&CStateGameNew::eventGuiShopOnTryOn, 1002, 0, 0, 0x101);
  // The preview toggles between tried and worn: 1002 replaces the worn 1001, the second click
  // returns to 1001, and the third puts 1002 on again.
  EXPECT_EQ(mirrorParts(), (std::vector<uint32_t>{1002, 1001, 1002}));
  EXPECT_EQ(shop->getAvatarPartMap().at("coat"), 1002);
  // The bag does the same with its own preview and the same worn parts.
  log.clear();
  // The shop preview still shows 1002 at this point. The bag starts from the worn 1001 all the
  // same, so its first click puts 1002 on instead of taking it off.
  for (int i = 0; i < 2; ++i) ClientMachine::dispatch(&CStateGameNew::eventGuiPackOnWearItem, 1002, 3, 0);
  EXPECT_EQ(mirrorParts(), (std::vector<uint32_t>{1002, 1001}));
  EXPECT_EQ(shop->getTryOnPartMap().at("coat"), 1001);
}

TEST_F(LobbyShopTest, GenderResetShowAndTheBagReset) {
  ClientMachine::dispatch(&CStateGameNew::eventGuiOpenShop);
  // The shop preview gets another coat and the bag preview gets shoes, so that the later checks
  // can tell which of the two a doll was dressed from.
  ClientMachine::dispatch(&CStateGameNew::eventGuiShopOnTryOn, 1002, 0, 0, 1);
  ClientMachine::dispatch(&CStateGameNew::eventGuiPackOnWearItem, 1004, 3, 0);
  // Reset: the preview's gender in the own look; the doll goes first.
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiShopOnResetAvatar);
  EXPECT_EQ(calls({"ISceneBase"}), (Lines{"ISceneBase.hidePaperDollMirror()",
                                          "ISceneBase.showPaperDollMirror(ShopRenderTarget, yadang, {}, {})"}));
  // The tried coat 1002 is dropped for the worn 1001, while the bag preview keeps its shoes until
  // its own reset.
  EXPECT_EQ(shop->getAvatarPartMap().at("coat"), 1001);
  log.clear();
  // Only the shop preview changes its model here. Xiawa is not the own avatar, so she wears her
  // default parts.
  ClientMachine::dispatch(&CStateGameNew::eventGuiShopOnChangeGender, false);
  EXPECT_EQ(shop->getPreviewAvatarName(), "xiawa");
  // Showing the shop dresses the doll in the bag's preview, the bag in the shop's.
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiShopOnShow);
  ClientMachine::dispatch(&CStateGameNew::eventGuiPackOnShow);
  const std::vector<kit::Call> dolls = log.of("ISceneBase", "showPaperDollMirror");
  ASSERT_EQ(dolls.size(), 2u);
  EXPECT_EQ(dolls[0].arg<std::string>(1), "yadang");
  // The ids follow the part names in alphabetical order, as the preview is a std::map keyed by
  // name: coat, hair, shoes.
  EXPECT_EQ(dolls[0].arg<std::vector<uint32_t>>(2), (std::vector<uint32_t>{1001, 2, 1004}));
  EXPECT_EQ(dolls[1].arg<std::string>(1), "xiawa");
  // Again the map's order of names: coat 11, face 12, hair 8, hand 10, pants 7, shoes 9.
  EXPECT_EQ(dolls[1].arg<std::vector<uint32_t>>(2), (std::vector<uint32_t>{11, 12, 8, 10, 7, 9}));
  // The bag reset rebuilds the bag preview from the own look and puts on each of its parts.
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiPackOnResetAvatar);
  // Shoes 1004, worn only in the bag preview, are gone after the reset.
  EXPECT_EQ(shop->getTryOnPartMap(), (std::map<std::string, int>{{"coat", 1001}, {"hair", 2}}));
  EXPECT_EQ(mirrorParts(), (std::vector<uint32_t>{1001, 2}));
  // Both rotations turn the mirror doll.
  log.clear();
  // The first argument chooses the direction, true for right and false for left, and the second is
  // passed on as the amount.
  ClientMachine::dispatch(&CStateGameNew::eventGuiShopOnRotateAvatar, true, 0.3f);
  ClientMachine::dispatch(&CStateGameNew::eventGuiPackOnRotateAvatar, false, 0.6f);
  EXPECT_EQ(calls({"ISceneBase"}),
            (Lines{"ISceneBase.turnPaperDollMirrorRight(0.3)", "ISceneBase.turnPaperDollMirrorLeft(0.6)"}));
}

// ---- Saving the bag's look -----------------------------------------------------------------

TEST_F(LobbyShopTest, SavingTheBagLookSendsOnlyAChangeOfParts) {
  // The second argument is the part code. Item 1004 gets neither a row nor a bag entry, which
  // makes it the deleted item of the last case.
  store.rows[2] = kit::itemRow(2, 2);
  store.rows[1001] = kit::itemRow(1001, 1);
  store.rows[1003] = kit::itemRow(1003, 3);
  // A bag entry supplies the object id that goes to the server with a part, so 1002 is sent as
  // object 55.
  tBagItemInfo coat;
  coat.objectId = 55;
  coat.itemId = 1002;
  coat.part = 1;
  store.bagEntries[1002] = coat;
  tBagItemInfo worn = coat;
  // Object 50 matches the id in the own look, so a preview with 1001 equals what is worn and gives
  // nothing to send.
  worn.objectId = 50;
  worn.itemId = 1001;
  store.bagEntries[1001] = worn;
  tBagItemInfo hat = coat;
  hat.objectId = 70;
  hat.itemId = 3002;
  // Decorations have kinds of their own; the hat is sent with 101 and not with one of the part
  // codes 1 to 6.
  hat.part = 101;
  store.bagEntries[3002] = hat;
  struct Case {
    const char* what;
    std::vector<int> parts, decorations;     // the bag preview
    // In the last case 1002 has bag object 55 and hair 2 is a default with id -1. Pants 1003 have
    // a row but no bag entry, so yadang's default pants 1 take their place. Shoes 1004 are left
    // out with a warning, hat 3001 is not sent, and hat 3002 goes as object 70.
    std::vector<Net::_tNetAvatarPart> sent;  // empty: nothing sent
    bool warned;
  } const cases[] = {
      {"every part worn", {1001, 2}, {}, {}, false},
      {"only a decoration changed", {1001, 2}, {3002}, {}, false},
      {"a new coat, a default hair, a pants no longer owned, a deleted shoe",
       {1002, 2, 1003, 1004},
       {3001, 3002},
       {part(55, 1, 1002), part(-1, 2, 2), part(-1, 3, 1), part(70, 101, 3002)},
       true},
  };
  for (const Case& c : cases) {
    // Fills the bag preview directly, so that a case can hold items that the wear event would not
    // put on.
    shop->buildTryOnParts(resources.get(), "yadang", c.parts, c.decorations);
    log.clear();
    // The captured log lines are separate from the call log and must be emptied too, or an earlier
    // warning would count for this case.
    lines.lines().clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiPackOnSaveLook);
    const std::vector<kit::Call> sent = log.of("INet", "changeAvatar");
    // A changed decoration alone sends nothing; the send is triggered by a difference in the
    // parts, and the decorations then go along.
    ASSERT_EQ(sent.size(), c.sent.empty() ? 0u : 1u) << c.what;
    EXPECT_EQ(lines.contains(1, "game  ：WARNING: Item has been deleted."), c.warned) << c.what;
    if (c.sent.empty()) continue;
    EXPECT_EQ(sent[0].arg<int>(0), 1);
    EXPECT_EQ(sent[0].arg<std::string>(1), "yadang");
    const auto& look = sent[0].arg<std::vector<Net::_tNetAvatarPart>>(2);
    // Stops the test on a wrong size, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(look.size(), c.sent.size()) << c.what;
    for (size_t i = 0; i < look.size(); ++i) {
      EXPECT_EQ(look[i].id, c.sent[i].id) << c.what << " " << i;
      EXPECT_EQ(look[i].kind, c.sent[i].kind) << c.what << " " << i;
      EXPECT_EQ(look[i].itemId, c.sent[i].itemId) << c.what << " " << i;
    }
  }
}

TEST_F(LobbyShopTest, ASavedLookChangesTheOwnPartsTheWornMapsAndThePreview) {
  ClientMachine::dispatch(&CStateGameNew::eventGuiOpenShop);
  // These pants exist only in the shop preview. They must survive the refusal and vanish after the
  // success.
  ClientMachine::dispatch(&CStateGameNew::eventGuiShopOnTryOn, 1003, 0, 0, 1);
  // A refusal: only the server's text, which is no format.
  log.clear();
  // A result other than zero is a refusal. The text holds %s to show that it is printed as it
  // stands, and the parts sent along must be ignored.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnChangeAvatar, 1, std::string("100%s 不行"), 1, std::string(),
                          std::vector<Net::_tNetAvatarPart>{part(55, 1, 1002)});
  EXPECT_EQ(systemRows(), (Lines{"[系统提示] 100%s 不行"}));
  EXPECT_EQ(lobbyRows(), (Lines{"[系统提示] 100%s 不行"}));
  // Still the two parts from SetUp, although the refused answer carried a part of its own.
  EXPECT_EQ(owners.getSelfInfo().avatarParts.size(), 2u);
  EXPECT_EQ(bagMessages(), 0u);
  EXPECT_EQ(shop->getAvatarPartMap().at("pants"), 1003);

  log.clear();
  // The hat is saved among the own player's parts, making three, but the map of worn parts lists
  // only coat and hair.
  const std::vector<Net::_tNetAvatarPart> look = {part(55, 1, 1002), part(-1, 2, 2), part(70, 101, 3002)};
  ClientMachine::dispatch(&CStateGameNew::eventNetOnChangeAvatar, 0, std::string(), 1, std::string(), look);
  EXPECT_EQ(systemRows(), (Lines{"[系统提示] 您的形象已经成功保存。"}));
  EXPECT_EQ(owners.getSelfInfo().avatarParts.size(), 3u);
  EXPECT_EQ(owners.getSelfInfo().avatarParts[0].itemId, 1002);
  // The player manager and the game information hold separate records of the own player, and a
  // saved look has to reach both.
  EXPECT_EQ(gameInfo.getSelfInfo()->avatarParts.size(), 3u);
  EXPECT_EQ(shop->getTryOnItems(), (std::map<std::string, int>{{"coat", 1002}, {"hair", 2}}));
  // The shop preview is the new look: the tried-on pants are gone.
  EXPECT_EQ(shop->getAvatarPartMap(), (std::map<std::string, int>{{"coat", 1002}, {"hair", 2}}));
  EXPECT_EQ(shop->getAvatarDecorationMap(), (std::map<std::string, int>{{"hat", 3002}}));
  // log.clear() does not empty the messages, so a count of two also shows that the refusal sent
  // none. The look message comes before the bag message.
  ASSERT_EQ(messages.messages.size(), 2u);
  EXPECT_EQ(messages.messages[0].id, MSG_SELF_LOOK_CHANGED);
  EXPECT_EQ(messages.messages[1].id, MSG_BAG_CHANGED);
}

// ---- Coins, buying and giving --------------------------------------------------------------

// The giving results offered to the transactions.
class PresentWatcher : public CTransactionHandle {
 public:
  explicit PresentWatcher(std::vector<int>* seen) : m_seen(seen) {
    m_name = "watch";
    // The handler is meant to hear several events, and isFinished() stays false to match, so it is
    // not retired after the first result.
    m_multi = true;
  }
  void onEvent(CTransactionEvent& event) override {
    // The name is tested first, so the value is read only from giving events; an event without a
    // readable number is skipped.
    int result = -1;
    if (event.getName() == Tx::kPresentGoods && Tx::readInt(event, result)) m_seen->push_back(result);
  }
  bool isFinished() override { return false; }

 private:
  // Points to the test's own vector and does not own it, so no event may reach the handler once
  // that vector is gone.
  std::vector<int>* m_seen;
};

TEST_F(LobbyShopTest, CoinsReachTheShopAndFiveWindowsInOrder) {
  ClientMachine::dispatch(&CStateGameNew::eventNetChangeCoin, 120, 3400);
  // The event carries gold first and silver second, and the shop manager keeps both for windows
  // that are opened later.
  EXPECT_EQ(shop->m_gold, 120);
  EXPECT_EQ(shop->m_silver, 3400);
  // Collected from the whole log rather than by interface, so that the order across the five
  // windows is checked and a sixth would show up.
  Lines money;
  for (const kit::Call& call : log.calls)
    if (call.op == "setMoney") money.push_back(call.iface + "." + call.text());
  EXPECT_EQ(money,
            (Lines{"IGuiPack.setMoney(120, 3400)", "IGuiShop.setMoney(120, 3400)", "IGuiMyInfo.setMoney(120, 3400)",
                   "IGuiGifts.setMoney(120, 3400)", "IGuiMgr.setMoney(120, 3400)"}));
  // Back from a room, the own card shows what the shop keeps.
  machine->start(StateMachine::makeAlias<kit::TopLevelState>());
  // Uses its own hook instead of enterLobby(), which passes 0 and would clear the log that is read
  // below.
  kit::TopLevelState::action = [](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(1); };
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.0f);
  kit::TopLevelState::action = nullptr;
  ASSERT_TRUE(machine->isCurrent<CStateLobbyNew>());
  ASSERT_FALSE(calls({"IGuiMyInfo"}).empty());
  // The card may receive other calls while the lobby is entered, so only the last one is compared.
  EXPECT_EQ(calls({"IGuiMyInfo"}).back(), "IGuiMyInfo.setMoney(120, 3400)");
}

TEST_F(LobbyShopTest, BuyingAndGivingResultsAnnounceAndOnlySuccessesChangeTheCoins) {
  std::vector<int> presents;
  // The watcher records the results the lobby passes on, which shows which answers reach the
  // transactions at all.
  transactions.addHandle(new PresentWatcher(&presents));
  // A known starting balance makes an unwanted change visible: after both refused purchases it
  // must still be 10 and 20.
  ClientMachine::dispatch(&CStateGameNew::eventUpdateCoins, 10, 20);
  struct Case {
    bool give;
    int result;
    const char* message;
    const char* announced;
    const char* window;
    // The balance expected after the event, not the one sent. It carries over from case to case:
    // 10 and 20, then 8 and 15 after the purchase, then 5 and 9 after the gift.
    int gold, silver;
  } const cases[] = {
      {false, 3, "", "购买商品失败。", "IGuiShop.clearCart(true, 0)", 10, 20},
      {false, 3, "余额%s不足", "购买商品失败(余额%s不足)。", "IGuiShop.clearCart(true, 0)", 10, 20},
      {false, 0, "", "购买商品成功。", "IGuiShop.clearCart(false, 0)", 8, 15},
      {true, 4, "", "赠送礼物失败。", "IGuiShop.resetGiveItem()", 8, 15},
      {true, 4, "对方不在", "赠送礼物失败(对方不在)。", "IGuiShop.resetGiveItem()", 8, 15},
      {true, 0, "", "赠送礼物成功。", "IGuiShop.resetGiveItem()", 5, 9},
  };
  for (const Case& c : cases) {
    log.clear();
    // A refusal's balances are never taken.
    const int gold = c.result == 0 ? c.gold : 999, silver = c.result == 0 ? c.silver : 999;
    // Buying and giving events take the same arguments, so one call serves both. A refusal is sent
    // with 999 for each coin, which would show in the checks below if it were stored.
    ClientMachine::dispatch(c.give ? &CStateGameNew::eventNetOnPresentGoods : &CStateGameNew::eventNetOnBuyGoods,
                            c.result, std::string(c.message), gold, silver);
    // The server's text is put in brackets inside the announcement and is left out when empty. The
    // case with %s shows that it is not treated as a format.
    EXPECT_EQ(systemRows(), Lines{std::string("[系统提示] ") + c.announced}) << c.announced;
    EXPECT_EQ(lobbyRows().size(), 1u) << c.announced;
    ASSERT_FALSE(calls({"IGuiShop"}).empty());
    // Only the first call is compared, as more calls to the shop window may follow. A refused
    // purchase clears the cart with true, a successful one with false.
    EXPECT_EQ(calls({"IGuiShop"})[0], c.window) << c.announced;
    EXPECT_EQ(shop->m_gold, c.gold) << c.announced;
    EXPECT_EQ(shop->m_silver, c.silver) << c.announced;
  }
  // Three giving answers were dispatched, but only the successful one is offered to the
  // transactions; the two with result 4 are not.
  EXPECT_EQ(presents, (std::vector<int>{0}));
}

TEST_F(LobbyShopTest, ShopWindowRequestsGoToTheShopManager) {
  const std::vector<Gui::_tItemBuyInfo> cart;
  ClientMachine::dispatch(&CStateGameNew::eventGuiShopOnQueryGoods, 1, 5, 0, 2, 0, std::string("裙"), 6);
  ClientMachine::dispatch(&CStateGameNew::eventGuiShopOnAddToCart, 1002, std::string("coat"), 10, 0, 30, 1,
                          std::string("30天"));
  ClientMachine::dispatch(&CStateGameNew::eventGuiShopOnQueryItemType, 38);
  ClientMachine::dispatch(&CStateGameNew::eventGuiItemsCardOnShowItem, 1002);
  ClientMachine::dispatch(&CStateGameNew::eventGuiPackOnQueryBag, 2, 5, 0, 2, 0, std::string(), 6);
  ClientMachine::dispatch(&CStateGameNew::eventGuiPackOnQueryItem, 1002);
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnChangePassword, std::string("old"), std::string("new"));
  ClientMachine::dispatch(&CStateGameNew::eventLoginPay, std::string("pw"));
  // One request per event in dispatch order: goods 5, cart 7, item type 24, item card 6, bag
  // listing 18, bag item 25, password change 35, pay login 36.
  EXPECT_EQ(shop->postedTypes(), (std::vector<int>{5, 7, 24, 6, 18, 25, 35, 36}));
  // A present within the coins starts request 9 with the dialog's values.
  shop->m_gold = 100;
  ClientMachine::dispatch(&CStateGameNew::eventGuiShopOnGiveGoods, 1002, 42, std::string("42"), 2, 30, 50, 0,
                          std::string("for you"));
  const auto* present = shop->last<tShopReqPresent>(9);
  // last() gives null when no request of that type was posted, so this check must stop the test
  // before the fields are read.
  ASSERT_NE(present, nullptr);
  EXPECT_EQ(present->itemId, 1002);
  EXPECT_EQ(present->receiverId, 42);
  EXPECT_EQ(present->value, 2);
  EXPECT_EQ(present->text, "for you");
}

// ---- The bag the server pushes -------------------------------------------------------------

Net::_tNetBagItem bagItem(uint32_t objectId, uint32_t itemId) {
  // Fixed values besides the two ids; the listing test expects status 2 and inUse 1 again in the
  // stored row.
  Net::_tNetBagItem item;
  item.globalId = objectId;
  item.goodsId = itemId;
  item.expiry = "2027-1-5";
  item.valid = 1;
  item.status = 2;
  item.inUse = 1;
  return item;
}

TEST_F(LobbyShopTest, TheLastPartOfABagListingAsksForUseVipTextAndSummaryAndTellsTheBagChanged) {
  Net::_tNetPlayerInfo vip = me;
  // A VIP level is set before the listing arrives, because the last part is expected to ask for
  // the VIP text.
  vip.vipLevel = 1;
  setSelf(vip);
  // Part 1 of 2: the rows are handed to the shop as request 19, and nothing else happens until the
  // listing is complete.
  ClientMachine::dispatch(&CStateGameNew::eventNetAddBagInfo, 1, 2, std::vector<Net::_tNetBagItem>{bagItem(80, 1002)});
  EXPECT_EQ(shop->postedTypes(), (std::vector<int>{19}));
  const auto* rows = shop->last<tShopReqBagRows>(19);
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->rows.size(), 1u);
  // The names change on the way: globalId becomes objectId, goodsId becomes itemId, status becomes
  // state and inUse becomes used.
  EXPECT_EQ(rows->rows[0].objectId, 80);
  EXPECT_EQ(rows->rows[0].itemId, 1002);
  EXPECT_EQ(rows->rows[0].expiry, "2027-1-5");
  EXPECT_EQ(rows->rows[0].state, 2);
  EXPECT_EQ(rows->rows[0].used, 1);
  EXPECT_EQ(bagMessages(), 0u);
  shop->posted.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetAddBagInfo, 2, 2, std::vector<Net::_tNetBagItem>{bagItem(81, 1003)});
  // The rows go first, so that the questions about use (15), VIP text (17) and summary (23) come
  // after them in the queue.
  EXPECT_EQ(shop->postedTypes(), (std::vector<int>{19, 15, 17, 23}));
  EXPECT_EQ(bagMessages(), 1u);
}

TEST_F(LobbyShopTest, BoughtAndReceivedGoodsBecomeBagEntriesAndTheBagChanged) {
  Net::_tNetBoughtItem bought;
  bought.globalId = 90;
  bought.goodsId = 1002;
  bought.text = "2026-12-17";
  bought.count = 2;
  bought.value = 0;
  ClientMachine::dispatch(&CStateGameNew::eventNetOnBuyGoods2, std::vector<Net::_tNetBoughtItem>{bought});
  // Changing the value to 7 makes the second request differ from the first, so the check of days
  // below proves which one was read.
  bought.value = 7;
  ClientMachine::dispatch(&CStateGameNew::eventNetOnPresentGoods2, 42, std::vector<Net::_tNetBoughtItem>{bought});
  // Each event posts the new entries as 14 and then the question about use as 15, in that order,
  // so the question follows the data it concerns.
  EXPECT_EQ(shop->postedTypes(), (std::vector<int>{14, 15, 14, 15}));
  const auto* sync = shop->last<tShopReqSyncBag>(14);
  ASSERT_NE(sync, nullptr);
  ASSERT_EQ(sync->entries.size(), 1u);
  EXPECT_EQ(sync->entries[0].objectId, 90);
  EXPECT_EQ(sync->entries[0].itemId, 1002);
  EXPECT_EQ(sync->entries[0].purchaseDate, "2026-12-17");
  EXPECT_EQ(sync->entries[0].quantity, 2);
  // The entry's days come from the value field of the bought item, while quantity comes from
  // count.
  EXPECT_EQ(sync->entries[0].days, 7);
  EXPECT_EQ(bagMessages(), 2u);
}

TEST_F(LobbyShopTest, TwoExpiriesOneOfThemWornSendOneLookChangeAndAskTheVipTextOnce) {
  Net::_tNetPlayerInfo vip = me;
  vip.vipLevel = 2;
  setSelf(vip);
  store.rows[1001] = kit::itemRow(1001, 1);
  store.rows[1003] = kit::itemRow(1003, 3);
  // Maps bag objects to items. Object 50 is the worn coat of the own look, and object 51 is in the
  // bag but not worn.
  store.expiredItems = {{50, 1001}, {51, 1003}};
  store.answer("isExpired", true);
  ClientMachine::dispatch(&CStateGameNew::eventNetExpiredBagItem, std::vector<int>{50, 51});
  // Object 50 is worn, so its item is looked up before the row is deleted, to learn which part
  // must be replaced. Object 51 needs no look-up. The look is sent once after both rows, so two
  // expiries do not cause two changes.
  EXPECT_EQ(
      calls({"CStorageDb", "IGuiPack", "INet"}),
      (Lines{"CStorageDb.expiredBagItem(50)", "IGuiPack.requery()", "CStorageDb.isExpired(50)",
             "CStorageDb.queryItem(1001)", "CStorageDb.deleteBagRow(50)", "IGuiPack.refreshAfterRemove(0, 0)",
             "CStorageDb.expiredBagItem(51)", "IGuiPack.requery()", "CStorageDb.isExpired(51)",
             "CStorageDb.deleteBagRow(51)", "IGuiPack.refreshAfterRemove(0, 0)", "INet.changeAvatar(1, yadang, {})"}));
  // The worn coat became the default coat.
  const std::vector<Net::_tNetAvatarPart> look =
      log.of("INet", "changeAvatar")[0].arg<std::vector<Net::_tNetAvatarPart>>(2);
  ASSERT_EQ(look.size(), 2u);
  // Coat 1001 is replaced by 5, yadang's default coat; the hair stays, so the look still has two
  // parts.
  EXPECT_EQ(look[0].itemId, 5);
  EXPECT_EQ(shop->postedTypes(), (std::vector<int>{17}));
  // Rows that have not expired are only marked.
  log.clear();
  store.answer("isExpired", false);
  // The store now answers that object 52 has not expired, so neither its row nor the look may
  // change.
  ClientMachine::dispatch(&CStateGameNew::eventNetExpiredBagItem, std::vector<int>{52});
  EXPECT_EQ(log.count("CStorageDb", "deleteBagRow"), 0u);
  EXPECT_EQ(log.count("INet", "changeAvatar"), 0u);
}

TEST_F(LobbyShopTest, UseDeleteClearAndUpdateOfBagItems) {
  struct Case {
    const char* what;
    // The event is kept as a function because the cases dispatch events with different arguments.
    std::function<void()> event;
    std::vector<int> posted;
    // A refused use is announced only if the server sent a text, and then with the lobby's own
    // wording. A refused deletion is announced even without a text, and a successful one is
    // silent.
    Lines shown;
  } const cases[] = {
      {"use refused without message",
       [] { ClientMachine::dispatch(&CStateGameNew::eventNetOnUseBagItem, 2, std::string(), 80); },
       {},
       {}},
      {"use refused with message",
       [] { ClientMachine::dispatch(&CStateGameNew::eventNetOnUseBagItem, 2, std::string("不能用"), 80); },
       {},
       {"[系统提示] 使用物品失败。"}},
      {"used",
       [] { ClientMachine::dispatch(&CStateGameNew::eventNetOnUseBagItem, 0, std::string(), 80); },
       {16},
       {"[系统提示] 使用物品成功。"}},
      {"delete refused",
       [] { ClientMachine::dispatch(&CStateGameNew::eventNetOnDeleteBagItem, 1, std::string(), 80); },
       {},
       {"[系统提示] 删除物品失败。"}},
      {"deleted",
       [] { ClientMachine::dispatch(&CStateGameNew::eventNetOnDeleteBagItem, 0, std::string("好"), 80); },
       {21},
       {}},
      {"cleared", [] { ClientMachine::dispatch(&CStateGameNew::eventNetClearBag); }, {13}, {}},
      {"updated",
       [] {
         // An update posts its rows as 20 and asks for the summary as 23 at once, even with 0 for
         // both part numbers.
         ClientMachine::dispatch(&CStateGameNew::eventNetUpdateBagInfo, 0, 0,
                                 std::vector<Net::_tNetBagItem>{bagItem(80, 1002)});
       },
       {20, 23},
       {}},
      {"rows deleted",
       [] {
         ClientMachine::dispatch(&CStateGameNew::eventNetDeleteBagInfo, 0, 0, std::vector<int>{80, 81});
       },
       {22},
       {}},
  };
  for (const Case& c : cases) {
    log.clear();
    // Posted requests are not part of the log and need clearing of their own.
    shop->posted.clear();
    c.event();
    EXPECT_EQ(shop->postedTypes(), c.posted) << c.what;
    EXPECT_EQ(systemRows(), c.shown) << c.what;
  }
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetClearBag);
  // Clearing the bag also asks the server for the items again, with the own player's idx of 7.
  EXPECT_EQ(intArgs("INet", "takePackItems"), (std::vector<int>{7}));
  // The shop's list of items to use goes to the plug-in one by one.
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventShopOnItemsNeedUse, std::vector<int>{80, 81});
  EXPECT_EQ(intArgs("INet", "usePack"), (std::vector<int>{80, 81}));
}

// ---- VIP text, notices, ranking rows, raffle ------------------------------------------------

TEST_F(LobbyShopTest, TheVipTextByLevelAndFlagReachesTheCardAndTheGiftPanel) {
  struct Case {
    // The hundreds choose the crown: 150 red, 250 purple, 399 super, 450 supreme. The flag then
    // decides between holding it (1) and having lost it (0). Levels 1, 2 and 99 show the incoming
    // text whatever the flag.
    uint32_t level, flag;
    const char* text;
  } const cases[] = {{150, 0, "您的红冠用户已失效"}, {450, 1, "您是至尊皇冠用户"},   {250, 1, "您是紫冠用户"},
                     {399, 0, "您的超冠用户已失效"}, {1, 1, "VIP到期时间:2027-1-5"}, {2, 0, "VIP到期时间:2027-1-5"},
                     {99, 1, "VIP到期时间:2027-1-5"}};
  for (const Case& c : cases) {
    Net::_tNetPlayerInfo self = me;
    self.vipLevel = c.level;
    self.isVip = c.flag;
    // The level and flag are read from the own player's record, not from the event, so the record
    // has to be set first.
    setSelf(self);
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventShopOnVipInfo, std::string("VIP到期时间:2027-1-5"));
    EXPECT_EQ(calls({"IGuiMyInfo", "IGuiGifts"}), (Lines{std::string("IGuiMyInfo.setCrownTooltip(") + c.text + ")",
                                                         std::string("IGuiGifts.setBadgeTooltip(") + c.text + ")"}))
        << c.level;
  }
}

TEST_F(LobbyShopTest, RenewNoticesByTheirFirstTwoBytes) {
  struct Case {
    // The notices contain zero bytes, so they are built with an explicit length; from a plain
    // literal the string would end at the first zero. Bytes 0 and 2 announce a gift, 0 and 3 a
    // mail. The swapped pair 2 and 0 does nothing, nor does a notice shorter than two bytes.
    std::string notice;
    Lines windows;
    std::vector<int> posted;
    bool gift, mail;
  } const cases[] = {
      {std::string("\0\2rest", 6), {"IGuiPack.requery()"}, {}, true, false},
      {std::string("\0\3", 2), {"IGuiEmail.refreshList()"}, {33}, false, true},
      {std::string("\2\0", 2), {}, {}, false, false},
      {std::string("\0\4", 2), {}, {}, false, false},
      {std::string("\0", 1), {}, {}, false, false},
      {std::string(), {}, {}, false, false},
  };
  for (const Case& c : cases) {
    log.clear();
    shop->posted.clear();
    ClientMachine::dispatch(&CStateGameNew::eventNetOnRenewShop, c.notice);
    // The size serves as the label because the notice itself holds zero bytes.
    EXPECT_EQ(calls({"IGuiPack", "IGuiEmail"}), c.windows) << c.notice.size();
    EXPECT_EQ(shop->postedTypes(), c.posted);
    Lines shown;
    if (c.gift)
      shown.push_back(
          "[系统提示] "
          "收到新的礼物！快到背包中查看，您收到的礼物吧。同时您也收到了一个封关于礼物描述的邮件，快去查看吧。");
    if (c.mail) shown.push_back("[系统提示] 收到新的邮件！快到收件箱中查看，您的新邮件吧。");
    EXPECT_EQ(systemRows(), shown);
    // Channel 2 only: not in the lobby.
    EXPECT_TRUE(lobbyRows().empty());
  }
}

TEST_F(LobbyShopTest, RankingRowsTakeTheGiftPictureAndTheMonthOfTheDate) {
  dir.write("catalogs/gifts.xml",
            "<root><item><index>100001</index><picname>rose.png</picname><type>1</type></item></root>");
  dir.write("catalogs/props.xml", "<root><item><index>500001</index><picname>lucky.png</picname></item></root>");
  // Both catalogues must be loaded before the event, as the picture is looked up when the row is
  // built.
  shop->loadGifts(dir.file("catalogs/gifts.xml"));
  shop->loadGiftProps(dir.file("catalogs/props.xml"));
  // The parameters are called first and second because the row uses them crosswise: count ends up
  // as playerId and idx as giftCount.
  auto entry = [](uint32_t gift, uint32_t first, const char* text, uint32_t second) {
    Net::_tNetGiftStatItem e;
    e.giftIdx = gift;
    e.count = first;
    e.nick = text;
    e.idx = second;
    return e;
  };
  struct Case {
    // A date with at least year and month is cut to those two, so 2010-05-17 10:00:00 and 2010-05
    // both give the same month text. The shorter 2010 and the empty date pass through unchanged.
    std::string date, month;
  } const dates[] = {{"2010-05-17 10:00:00", "2010年05月"}, {"2010-05", "2010年05月"}, {"2010", "2010"}, {"", ""}};
  for (const Case& d : dates) {
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventNetOnReceiveRankingListGiftInfo, 0, 0, d.date,
                            std::vector<Net::_tNetGiftStatItem>{entry(100001, 3, "甲", 30), entry(500001, 4, "乙", 40),
                                                                entry(9, 5, "丙", 50)});
    const std::vector<kit::Call> added = log.of("IGuiRankingList", "addGiftRank");
    ASSERT_EQ(added.size(), 3u);
    // Gift 100001 is found in the gift catalogue and 500001 in the prop catalogue. Gift 9 is in
    // neither, and its row is still added, with an empty picture.
    const std::string pictures[3] = {"/pictures/rose.png", "/pictures/lucky.png", ""};
    const int giftIds[3] = {100001, 500001, 9};
    for (size_t i = 0; i < 3; ++i) {
      const auto& row = added[i].arg<Gui::_tGuiRankingListGiftItem>(0);
      EXPECT_EQ(row.giftId, giftIds[i]);
      // The three rows give 30, 40, 50 here, taken from idx, and 3, 4, 5 for playerId below, taken
      // from count.
      EXPECT_EQ(row.giftCount, static_cast<int>(30 + 10 * i));
      EXPECT_EQ(row.playerId, static_cast<int>(3 + i));
      EXPECT_EQ(row.giftPicture, pictures[i]) << i;
      EXPECT_EQ(row.extraText, d.month) << d.date;
    }
    EXPECT_EQ(added[0].arg<Gui::_tGuiRankingListGiftItem>(0).playerName, "甲");
  }
}

TEST_F(LobbyShopTest, TheRaffleNoticeNeedsTheGiftInTheGiftPropCatalogue) {
  dir.write("catalogs/props.xml",
            "<root><item><index>500001</index><title>Lucky%sClover</title><cash>20</cash></item></root>");
  shop->loadGiftProps(dir.file("catalogs/props.xml"));
  // Gift 77 is not in the catalogue, so there is neither a title nor a price to build the notice
  // from, and nothing is shown.
  ClientMachine::dispatch(&CStateGameNew::eventNetBroadcastRaffleWinners, 42, std::string("小明%d"), 77, 5);
  EXPECT_TRUE(systemRows().empty());
  // The catalogue price of 20 times the factor 5 gives the 100 coins in the text. The %d in the
  // name and the %s in the title must come out as they are.
  ClientMachine::dispatch(&CStateGameNew::eventNetBroadcastRaffleWinners, 42, std::string("小明%d"), 500001, 5);
  EXPECT_EQ(
      systemRows(),
      (Lines{"[系统提示] 恭喜！小明%d(42)送出Lucky%sClover后，得到5倍奖金共100金币。送出幸运礼品，礼金翻倍来！"}));
  EXPECT_TRUE(lobbyRows().empty());
}

TEST_F(LobbyShopTest, ShopAnswersReachTheirWindows) {
  const std::vector<Gui::_tGuiRoomGift> gifts(2);
  // The flag is static, so it is put back to false further down once the gift calls have been
  // checked.
  CStateLobbyNew::s_inPracticeRoom = true;
  ClientMachine::dispatch(&CStateGameNew::eventShopOnNotify10, gifts);
  ClientMachine::dispatch(&CStateGameNew::eventShopOnNotify11, gifts);
  ClientMachine::dispatch(&CStateGameNew::eventShopOnQueryGoods, 4, 2, std::vector<Gui::_tShopItem>(1));
  ClientMachine::dispatch(&CStateGameNew::eventShopOnQueryBag, 3, 1, std::vector<Gui::_tPackItem>(2));
  // The answers to pay login and password change go to the system channel, not to a window: result
  // 1 is shown with the reason in brackets, result 0 as a success.
  ClientMachine::dispatch(&CStateGameNew::eventShopOnLoginPay, 1, std::string("用户不存在"));
  ClientMachine::dispatch(&CStateGameNew::eventShopOnModifyPassword, 0, std::string());
  EXPECT_EQ(calls({"IGuiGifts", "IGuiGiveGifts", "IGuiShop", "IGuiPack"}),
            (Lines{"IGuiGifts.setGifts({}, 1)", "IGuiGiveGifts.setGifts({}, true)", "IGuiGifts.setGifts({}, 1)",
                   "IGuiShop.addItem(4, 2, {})", "IGuiPack.setItems(3, 1, {})"}));
  EXPECT_EQ(systemRows(), (Lines{"[系统提示] 登录失败，错误原因：[用户不存在]", "[系统提示] 恭喜您修改密码成功！"}));
  CStateLobbyNew::s_inPracticeRoom = false;
  // The catalogue notices queue the updater's items.
  ClientMachine::dispatch(&CStateGameNew::eventNetChangePower);
  ClientMachine::dispatch(&CStateGameNew::eventNetChangeGoods);
  ClientMachine::dispatch(&CStateGameNew::eventNetChangeGift);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetBroadcastRemoveStamp, 42);
  EXPECT_EQ(calls({"IGuiRoomControl"}), (Lines{"IGuiRoomControl.clearUserImage(42, 0)"}));
}

// ---- The recharge page ---------------------------------------------------------------------

class LobbyRechargeTest : public LobbyShopTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first: copy_file creates no folders, so bin/release must already
    // be there.
    LobbyShopTest::SetUp();
    opener = dir.file("bin/release/opener");
    fs::copy_file(UPLOAD_PROBE, opener);
    fs::permissions(opener, fs::perms::owner_all);
    // The opener is a global setting, which is why TearDown takes it back before the folder with
    // the program goes.
    WebPages::setOpener(opener);
    // Ends with a question mark because the query is appended directly to it.
    host.settings.frameConfig.strLoginPay = "http://pay.example/charge.aspx?";
  }
  void TearDown() override {
    WebPages::setOpener("");
    LobbyShopTest::TearDown();
  }
  // The opener runs as a separate program and leaves its arguments in a file beside itself, so the
  // test has to wait for that file. If none appears within ten seconds the list stays empty and
  // the comparison fails.
  Lines opened() const {
    const std::string report = opener + ".out";
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(report) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(report);
    Lines args;
    // Only lines starting with "arg " count; the four characters are cut off, leaving the argument
    // as the opener received it.
    for (std::string line; std::getline(in, line);)
      if (line.compare(0, 4, "arg ") == 0) args.push_back(line.substr(4));
    return args;
  }
  std::string opener;
};

TEST_F(LobbyRechargeTest, WithoutARememberedPasswordTheSignTakesTheDigestOfTheEmptyText) {
  ClientMachine::dispatch(&CStateGameNew::eventGuiOpenRechargePage);
  // p = MD5("") = d41d8cd98f00b204e9800998ecf8427e; sign = MD5("acc" "7" "10001" p).
  EXPECT_EQ(opened(), (Lines{"http://pay.example/charge.aspx?id=acc&idx=7&target=10001&sign="
                             "df38e423c54cb351daa4c29f11b7faa9"}));
  // The window is minimised once after the browser was started; the next test shows that it stays
  // up when the start fails.
  EXPECT_EQ(host.settings.minimized, 1);
  EXPECT_TRUE(systemRows().empty());
}

TEST_F(LobbyRechargeTest, AnOpenerThatFailsLeavesTheWindowAndShowsThePrompt) {
  // No program exists at this path, so the failure comes from starting it and not from the
  // address.
  WebPages::setOpener(dir.file("bin/release/missing-opener"));
  ClientMachine::dispatch(&CStateGameNew::eventGuiOpenRechargePage);
  EXPECT_EQ(host.settings.minimized, 0);
  EXPECT_EQ(systemRows(), (Lines{"[系统提示] 浏览器拒绝访问,请检查浏览器是否被木马或其他程序破坏!"}));
  // An address that is no web page is not opened either.
  host.settings.frameConfig.strLoginPay = "file:///etc/passwd?";
  // The working opener is set again, so that only the kind of address can be the reason for the
  // refusal.
  WebPages::setOpener(opener);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiOpenRechargePage);
  EXPECT_EQ(host.settings.minimized, 0);
  // The log was emptied before, so this one row belongs to the refused address.
  EXPECT_EQ(systemRows().size(), 1u);
}

}  // namespace
