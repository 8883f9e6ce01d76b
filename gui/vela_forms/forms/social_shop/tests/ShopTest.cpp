// The shop, its goods grid and cart and the cart question made by the window manager over
// their staged layouts, with goods pictures written by the tests: paging, the page boxes,
// categories and sort orders, the cells and their buttons, the queries of the sheets, the
// cart's entries, pages and totals, leaving the shop, the held turn buttons and the
// preview avatar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vela_forms/core/GuiParticles.h"
#include "vela_forms/forms/social_shop/FormShop.h"
#include "vela_forms/forms/social_shop/FormShopCarMsg.h"
#include "vela_forms/shell/FormMsgTips.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"

namespace formstest {
namespace {

const std::string kShop = "FormShopPanel";
const std::string kGrid = "ShopRecommendCtrl";
const std::string kCart = "ShopCarCtrl";
const std::string kBox = "FormShopCarMsg";
const std::string kPack = "FormPackPanel";
const std::string kPreview = "ShopRenderTarget";

std::string n(int v) { return std::to_string(v); }

// Each call becomes one line of text, so that order and arguments are compared together. "query 3
// 0 0 2 0 "" 6" reads as page 3, sheet 0, category 0, kind 2, sort 0, no search text and 6 goods
// to a page.
struct ShopHeard : IGuiShop::IListener, CallLog {
  void onQueryGoods(int page, int sheet, int category, int kind, int sort, std::string text, int size) override {
    add("query " + n(page) + " " + n(sheet) + " " + n(category) + " " + n(kind) + " " + n(sort) + " \"" + text + "\" " +
        n(size));
  }
  void onTryOn(int id, int type, int subType, int gender) override {
    add("try " + n(id) + " " + n(type) + " " + n(subType) + " " + n(gender));
  }
  // The arguments are dropped, and no test here expects this line. It would show up as a surplus
  // call where whole logs are compared.
  void onBuyItem(int, int, const std::string&, int, int, int, int, const std::string&) override { add("buy item"); }
  void onAddToCart(int id, const std::string& name, int gold, int silver, int days, int count,
                   const std::string& picture) override {
    add("cart " + n(id) + " " + name + " " + n(gold) + " " + n(silver) + " " + n(days) + " " + n(count) + " \"" +
        picture + "\"");
  }
  void onRemoveFromCart(int id) override { add("uncart " + n(id)); }
  void onCartCleared() override { add("cleared"); }
  // The entries are written out during the call, so the log does not depend on how long the vector
  // lives.
  void onBuyCart(const std::vector<Gui::_tItemBuyInfo>* cart) override {
    std::string s = "buy cart";
    for (const Gui::_tItemBuyInfo& i : *cart)
      s += " [" + n(i.goodsId) + " " + n(i.gold) + " " + n(i.silver) + " " + n(i.days) + " " + n(i.count) + "]";
    add(s);
  }
  void onRotateAvatar(bool right, float amount) override {
    char text[32];
    // Three fixed decimals keep the float comparable as text: 0.3f becomes "0.300".
    snprintf(text, sizeof text, "%.3f", amount);
    add(std::string("rotate ") + (right ? "right " : "left ") + text);
  }
  void onResetAvatar() override { add("reset"); }
  void onOpenPack() override { add("pack"); }
  void onChangeModel(bool male) override { add(male ? "model male" : "model female"); }
  void onClickedBtnRecharge() override { add("recharge"); }
  void clear() { calls.clear(); }
  // The placeholder keeps a test that heard nothing from reading the back of an empty vector, and
  // makes the failure readable.
  std::string last() const { return calls.empty() ? "<none>" : calls.back(); }
};

struct CardHeard : IGuiToolTipItems::IListener, CallLog {
  void onShowItem(int id) override { add("card " + n(id)); }
};

// Goods: the record's gender sits in its field `page`, type and sub-type in `value2` and
// `value3`, the days in `value1`.
Gui::_tShopItem goods(int id, const std::string& name, int gold, int silver = 0, int type = 1, int gender = 3,
                      const std::string& picture = "", int days = 30) {
  Gui::_tShopItem g;
  g.id = id;
  g.value1 = days;
  g.name = name;
  g.image = picture;
  g.gold = gold;
  g.silver = silver;
  g.value2 = type;
  // The sub-type is ten times the type, so a mix-up of the two shows in the log: type 4 is
  // reported as "4 40".
  g.value3 = type * 10;
  g.page = gender;
  return g;
}

// Ids run on from firstId and the names follow them: page(2, 5) gives "g5" and "g6", each for 5
// gold.
std::vector<Gui::_tShopItem> page(int count, int firstId = 1) {
  std::vector<Gui::_tShopItem> out;
  for (int i = 0; i < count; ++i) out.push_back(goods(firstId + i, "g" + n(firstId + i), 5));
  return out;
}

std::string gbk(const CEGUI::String& text) { return Ci::CUtility::CeguiString2mbc(text); }

std::string property(const std::string& window, const char* name) {
  CEGUI::Window* w = Gui::Core::Window::findCeguiWindow(window);
  return w ? gbk(w->getProperty(name)) : "<none>";
}

class Shop : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    // A fatal assertion in the base SetUp() leaves only that function, so its failure has to be
    // asked for before going on. The same holds after create().
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(useStagedSkin());
    // The list of picture files is shared by the whole process, so entries of an earlier test
    // would otherwise still be in it.
    CGuiImageFiles::getList().clear();
    ASSERT_NO_THROW(CEGUI::ImageManager::getSingleton().loadImageset("Skin_Button.imageset", "imagesets"));
    create();
    if (HasFatalFailure()) return;
    tips = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgTips());
    ASSERT_NE(tips, nullptr);
    m_mgr->registerListener(GuiWnd::Shop, &heard);
    m_mgr->registerListener(GuiWnd::ToolTipItems, &card);
    form = dynamic_cast<CGuiFormShop*>(m_mgr->getShop());
    ASSERT_NE(form, nullptr);
    // Both pointers name the same object. The tests act through the interface and use the concrete
    // form to look at the grid, the cart and the listener.
    shop = form;
  }
  // The shop shown once, its first query forgotten.
  void showShop() {
    // The first show sends a query and later ones do not. Dropping it here lets a test compare the
    // whole log from its own first action on.
    shop->show();
    heard.clear();
  }
  static void type(const std::string& edit, const std::string& text) {
    // The assertion leaves type() only, and the calling test goes on after the failure.
    ASSERT_NE(cegui(edit), nullptr) << edit;
    cegui(edit)->setText(Ci::CUtility::mbc2CeguiString(text));
  }
  // The effective state also counts a disabled parent, which is what decides whether a user could
  // press the button.
  static bool enabled(const std::string& name) { return cegui(name) && !cegui(name)->isEffectiveDisabled(); }
  static bool selected(const std::string& radio) {
    auto* button = dynamic_cast<CEGUI::RadioButton*>(cegui(radio));
    return button && button->isSelected();
  }
  CEGUI::Combobox* sortList() const { return dynamic_cast<CEGUI::Combobox*>(cegui(kGrid + "/Combobox1")); }
  // A user's choice in the sort list: the entry selected, then the list's accept event.
  void chooseSort(size_t position) {
    CEGUI::Combobox* list = sortList();
    // The former choice is cleared first, so that the entry at position is the only one selected
    // when the event arrives.
    list->clearAllSelections();
    list->setItemSelectState(position, true);
    CEGUI::WindowEventArgs args(list);
    list->fireEvent(CEGUI::Combobox::EventListSelectionAccepted, args, CEGUI::Combobox::EventNamespace);
  }
  std::vector<int> ids(Gui::Core::ListCtrl& list) const {
    std::vector<int> out;
    // The first number of a list item is its goods id.
    for (int i = 0; i < list.getItemCount(); ++i) out.push_back(list.getItem(i)->numbers[0]);
    return out;
  }
  // Cart entries of ids 1, 2, ... with gold i and silver 10 i.
  void fillCart(int count, int firstId = 1) {
    for (int i = firstId; i < firstId + count; ++i) shop->addCartItem(i, "c" + n(i), i, 10 * i, 30, 1, "");
  }
  void holdDown(const std::string& button) {
    // The button goes down and is not released here. The caller injects the release itself, after
    // as many ticks as it wants the button held.
    const CEGUI::Rectf r = rect(button);
    context().injectMousePosition((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    context().injectMouseButtonDown(CEGUI::LeftButton);
  }

  ShopHeard heard;
  CardHeard card;
  CGuiFormShop* form = nullptr;
  IGuiShop* shop = nullptr;
  CGuiFormMsgTips* tips = nullptr;
};

// ---- grid ----------------------------------------------------------------------------------------

TEST_F(Shop, GridPagesAndThePageBox) {
  showShop();
  // The page count comes first and the current page second: addItem(3, 2, ...) reads "2/3".
  shop->addItem(3, 2, page(6));
  EXPECT_EQ(text(kGrid + "/Text1"), "2/3");
  press(kGrid + "/Button2");
  EXPECT_EQ(heard.last(), "query 3 0 0 2 0 \"\" 6");
  shop->addItem(3, 3, page(2));
  EXPECT_EQ(text(kGrid + "/Text1"), "3/3");
  // On the last page the next button asks for page 3 again and not for a page 4.
  press(kGrid + "/Button2");
  EXPECT_EQ(heard.last(), "query 3 0 0 2 0 \"\" 6");
  press(kGrid + "/Button1");
  EXPECT_EQ(heard.last(), "query 2 0 0 2 0 \"\" 6");

  // The page box: up to four digits, not a lone "0"; a refused text brings the last back.
  const struct {
    const char* typed;
    const char* shown;
  } box[] = {{"12", "12"}, {"12345", "12"}, {"0", "12"}, {"1a", "12"}, {"", ""}, {"0012", "0012"}, {"9999", "9999"}};
  // The rows build on each other: a refused text is expected to give back the last accepted one,
  // so "12345", "0" and "1a" all return to "12". The empty text is accepted, as are leading zeros.
  for (const auto& c : box) {
    SCOPED_TRACE(c.typed);
    type(kGrid + "/Edit1", c.typed);
    EXPECT_EQ(text(kGrid + "/Edit1"), c.shown);
  }
  // Past the last page goes to the last; the empty box queries the current page again.
  press(kGrid + "/Button3");
  EXPECT_EQ(heard.last(), "query 3 0 0 2 0 \"\" 6");
  type(kGrid + "/Edit1", "1");
  press(kGrid + "/Button3");
  EXPECT_EQ(heard.last(), "query 1 0 0 2 0 \"\" 6");
  type(kGrid + "/Edit1", "");
  // Page 1 was queried but no goods have arrived since, and still it counts as the current page.
  // The grid thus moves its page with the query and not with the answer.
  press(kGrid + "/Button3");
  EXPECT_EQ(heard.last(), "query 1 0 0 2 0 \"\" 6");
}

TEST_F(Shop, CategoriesAndSortOrders) {
  showShop();
  // Radios of the grid, as seen on sheet 1 where all ten show.
  press(kShop + "/Radio2");
  heard.clear();
  // Radio n asks for category n - 1 up to the seventh. The eighth skips to 8, and the last two ask
  // for 0 like the first.
  const int categories[] = {0, 1, 2, 3, 4, 5, 6, 8, 0, 0};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i + 1);
    press(kGrid + "/Radio" + n(i + 1));
    EXPECT_EQ(heard.last(), "query 1 1 " + n(categories[i]) + " 1 0 \"\" 6");
  }

  ASSERT_NE(sortList(), nullptr);
  ASSERT_EQ(sortList()->getItemCount(), 7u);
  EXPECT_EQ(text(kGrid + "/Combobox1"), "上架时间");
  EXPECT_EQ(gbk(sortList()->getListboxItemFromIndex(6)->getText()), "银币从低到高");
  press(kGrid + "/Radio3");
  // The grid is put on page 3 of 4, so that the query for page 1 below shows that a new sort order
  // starts from the front.
  shop->addItem(4, 3, page(6));
  chooseSort(4);
  EXPECT_EQ(heard.last(), "query 1 1 2 1 4 \"\" 6");
  // Turning the page keeps both the category 2 and the sort order 4.
  press(kGrid + "/Button2");
  EXPECT_EQ(heard.last(), "query 2 1 2 1 4 \"\" 6");
  // A category radio afterwards puts the sort back to "上架时间".
  press(kGrid + "/Radio5");
  EXPECT_EQ(heard.last(), "query 1 1 4 1 0 \"\" 6");
  // The sort order lives in three places that have to agree: the grid's own value, the text of the
  // box and the selected entry, whose id is the sort value.
  EXPECT_EQ(form->grid()->sort(), 0);
  EXPECT_EQ(text(kGrid + "/Combobox1"), "上架时间");
  ASSERT_NE(sortList()->getSelectedItem(), nullptr);
  EXPECT_EQ(sortList()->getSelectedItem()->getID(), 0u);
}

TEST_F(Shop, CellsAsOneTable) {
  writeFile("hat.png", pngBytes(4, 4));
  showShop();
  // Gold goes before silver: 7 gold and 50 silver show "7", silver alone shows "50 银币", and goods
  // without a price show just their name. Types 37 and 38 cannot be tried on. The last row has
  // gender 0, which the model set at the start keeps out of the cart.
  const struct {
    Gui::_tShopItem goods;
    std::vector<std::string> texts;
    bool tryOn, cart;
  } cases[] = {
      {goods(1, "免费", 0, 0), {"免费"}, true, true},       {goods(2, "银帽", 0, 50), {"银帽", "50 银币"}, true, true},
      {goods(3, "金帽", 7, 50), {"金帽", "7"}, true, true}, {goods(4, "喇叭", 1, 0, 37), {"喇叭", "1"}, false, true},
      {goods(5, "卡", 1, 0, 38), {"卡", "1"}, false, true}, {goods(6, "裙", 1, 0, 1, 0), {"裙", "1"}, true, false},
  };
  std::vector<Gui::_tShopItem> list;
  for (const auto& c : cases) list.push_back(c.goods);
  shop->addItem(1, 1, list);
  CGuiCtrlRecommend& grid = *form->grid();
  ASSERT_EQ(grid.getItemCount(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    std::vector<std::string> texts;
    // The texts are taken from the list item and not from the windows, so a surplus or missing
    // price text changes the length and fails too.
    for (const CEGUI::String& t : grid.getItem(i)->texts) texts.push_back(gbk(t));
    EXPECT_EQ(texts, cases[i].texts);
    const std::string cell = kGrid + "/Item" + n(i + 1);
    EXPECT_EQ(enabled(cell + "/Button1"), cases[i].tryOn);
    // Giving stays possible for each of the six, including those that cannot be tried on or put
    // into the cart.
    EXPECT_TRUE(enabled(cell + "/Button2"));
    EXPECT_EQ(enabled(cell + "/Button3"), cases[i].cart);
  }

  // Gender 3 always goes into the cart, gender 0 only for the other model.
  shop->setModelGender(false);
  // With the model switched, gender 0 is let into the cart and gender 1 is not, the reverse of the
  // table above for gender 0.
  shop->addItem(1, 1, {goods(7, "a", 1, 0, 1, 0), goods(8, "b", 1, 0, 1, 1), goods(9, "c", 1, 0, 1, 3)});
  EXPECT_TRUE(enabled(kGrid + "/Item1/Button3"));
  EXPECT_FALSE(enabled(kGrid + "/Item2/Button3"));
  EXPECT_TRUE(enabled(kGrid + "/Item3/Button3"));

  // One id twice: one cell, from the later record; the picture goes to the shop's list.
  shop->addItem(1, 1, {goods(10, "old", 1), goods(11, "x", 1), goods(10, "new", 2, 0, 1, 3, "hat.png")});
  // Goods 10 keep the place of their first record but take name, price and picture from the
  // second.
  EXPECT_EQ(ids(grid), (std::vector<int>{10, 11}));
  EXPECT_EQ(gbk(grid.getItem(0)->texts[0]), "new");
  EXPECT_EQ(property(kGrid + "/Item1/Image1", "Image"), "hat.png/full_image");
  const auto& files = CGuiImageFiles::getList();
  // Being in this list matters when the shop is left, since the pictures are unloaded then and the
  // list is emptied.
  EXPECT_NE(std::find(files.begin(), files.end(), "hat.png"), files.end());
  // A new page leaves no old picture behind.
  shop->addItem(1, 1, {goods(12, "y", 1)});
  EXPECT_EQ(property(kGrid + "/Item1/Image1", "Image"), "");
}

TEST_F(Shop, CellButtonsAndTheItemCard) {
  writeFile("hat.png", pngBytes(4, 4));
  showShop();
  shop->addItem(1, 1, {goods(21, "帽子", 0, 50, 4, 1, "hat.png", 999999999), goods(22, "裙", 9, 0, 5, 0)});
  press(kGrid + "/Item1/Button3");
  // The cart is given the picture in the form "set:... image:...", while the window property names
  // the same picture as "hat.png/full_image". The count is 1, and the days are passed on as they
  // are.
  EXPECT_EQ(heard.last(), "cart 21 帽子 0 50 999999999 1 \"set:hat.png image:full_image\"");
  press(kGrid + "/Item1/Button1");
  EXPECT_EQ(heard.last(), "try 21 4 40 1");
  // The second goods have gender 0, so their cart button works only once the model is switched.
  shop->setModelGender(false);
  shop->addItem(1, 1, {goods(22, "裙", 9, 0, 5, 0)});
  press(kGrid + "/Item1/Button1");
  EXPECT_EQ(heard.last(), "try 22 5 50 0");
  press(kGrid + "/Item1/Button3");
  EXPECT_EQ(heard.last(), "cart 22 裙 9 0 30 1 \"\"");
  // Giving opens the item dialog with the cell's values.
  press(kGrid + "/Item1/Button2");
  EXPECT_TRUE(visible("FormItemSendDialog"));
  EXPECT_EQ(text("FormItemSendDialog/Text1"), "裙");
  EXPECT_EQ(text("FormItemSendDialog/Text2"), "9 金币");
  // The dialog is put away so that the mouse can reach the grid in the hover below.
  m_mgr->getGiveItem()->hide();

  // Hovering a cell's picture asks the item card for its goods; an empty cell asks nothing.
  const CEGUI::Rectf r = rect(kGrid + "/Item1/Image1");
  context().injectMousePosition((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
  EXPECT_EQ(card.calls, (std::vector<std::string>{"card 22"}));
  shop->updateItem(goods(22, "新裙", 9, 0, 5, 3));
  EXPECT_EQ(text(kGrid + "/Item1/Text1"), "新裙");
  // Goods not on the page, or a picture that cannot be made, change nothing.
  shop->updateItem(goods(99, "none", 1));
  shop->setItemImage(99, "hat.png");
  shop->setItemImage(22, "missing.png");
  EXPECT_EQ(form->grid()->getItemCount(), 1);
  // The goods came without a picture, and a file that cannot be loaded leaves the cell that way.
  // The same goods take "hat.png" right after, so the failed try does not block a later one.
  EXPECT_EQ(property(kGrid + "/Item1/Image1", "Image"), "");
  shop->setItemImage(22, "hat.png");
  EXPECT_EQ(property(kGrid + "/Item1/Image1", "Image"), "hat.png/full_image");
}

// ---- queries of the sheets -------------------------------------------------------------------------

TEST_F(Shop, QueriesOfTheSheets) {
  // showShop() would throw away the very query this test is about, so the form is shown directly.
  shop->show();
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"query 1 0 0 2 0 \"\" 6"}));
  EXPECT_TRUE(selected(kShop + "/Radio1"));
  EXPECT_FALSE(visible(kGrid + "/Radio2"));
  EXPECT_FALSE(visible(kShop + "/Radio6"));
  // A later show queries nothing.
  shop->show();
  EXPECT_EQ(heard.calls.size(), 1u);

  // Radios 1 to 4 open sheets 0 to 3. The kind is 2 on sheet 0 and 3 on sheets 2 and 3; on sheet 1
  // it follows the model, 1 for male and 0 for female, and the model is reported before the query.
  // Radios 7 and 6 show on sheet 1 alone, so their rows have to follow that of Radio2.
  const struct {
    const char* radio;
    std::vector<std::string> calls;
    bool modelShown, gridRadiosShown;
  } cases[] = {
      {"/Radio1", {"query 1 0 0 2 0 \"\" 6"}, false, false},
      {"/Radio3", {"query 1 2 0 3 0 \"\" 6"}, false, false},
      {"/Radio4", {"query 1 3 0 3 0 \"\" 6"}, false, false},
      {"/Radio2", {"model male", "query 1 1 0 1 0 \"\" 6"}, true, true},
      {"/Radio7", {"model female", "query 1 1 0 0 0 \"\" 6"}, true, true},
      {"/Radio6", {"model male", "query 1 1 0 1 0 \"\" 6"}, true, true},
      {"/Radio1", {"query 1 0 0 2 0 \"\" 6"}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radio);
    heard.clear();
    press(kShop + c.radio);
    EXPECT_EQ(heard.calls, c.calls);
    EXPECT_EQ(visible(kShop + "/Radio6"), c.modelShown);
    EXPECT_EQ(visible(kGrid + "/Combobox1"), c.modelShown);
    EXPECT_EQ(visible(kGrid + "/Radio10"), c.gridRadiosShown);
    EXPECT_TRUE(visible(kGrid));
    EXPECT_FALSE(visible(kCart));
  }
  // The second sheet reports the grid's model: female after setModelGender(false).
  shop->setModelGender(false);
  // The model radio follows the call although sheet 0 is open and the radio itself is hidden.
  EXPECT_TRUE(selected(kShop + "/Radio7"));
  heard.clear();
  press(kShop + "/Radio2");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"model female", "query 1 1 0 0 0 \"\" 6"}));
  // The cart sheet queries nothing.
  heard.clear();
  press(kShop + "/Radio5");
  EXPECT_TRUE(heard.calls.empty());
  EXPECT_TRUE(visible(kCart));
  EXPECT_FALSE(visible(kGrid));
  // The other buttons.
  press(kShop + "/Button1");
  press(kShop + "/Button2");
  press(kShop + "/Button5");
  // Three buttons were pressed and two reports are expected, so one of them tells the listener
  // nothing.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"reset", "recharge"}));
}

TEST_F(Shop, ShowCartAndTheNumberBox) {
  // There is no show() before this: the call alone has to bring up the cart and select its radio.
  shop->showCart();
  EXPECT_TRUE(selected(kShop + "/Radio5"));
  EXPECT_TRUE(visible(kCart));
  EXPECT_FALSE(visible(kGrid));
  EXPECT_FALSE(visible(kShop + "/Radio6"));
  // The form's box: up to nine digits, "0" too; anything else empties it.
  const struct {
    const char* typed;
    const char* shown;
  } box[] = {{"0", "0"}, {"123456789", "123456789"}, {"1234567890", ""}, {"12", "12"}, {"1x", ""}};
  // Unlike the page box of the grid, this one does not return to the last good text: "1x" after
  // "12" leaves it empty.
  for (const auto& c : box) {
    SCOPED_TRACE(c.typed);
    type(kShop + "/Edit2", c.typed);
    EXPECT_EQ(text(kShop + "/Edit2"), c.shown);
  }
}

// ---- cart ----------------------------------------------------------------------------------------

TEST_F(Shop, CartEntriesAsOneTable) {
  showShop();
  CGuiCtrlShopCar& cart = *form->cart();
  const struct {
    int entries;
    const char* pages;
  } counts[] = {{0, "1/1"}, {6, "1/1"}, {7, "1/2"}};
  // Six entries fit on a page and an empty cart still counts as one page, so 6 entries give "1/1"
  // and the seventh opens a second.
  for (const auto& c : counts) {
    SCOPED_TRACE(c.entries);
    shop->clearCart(false, 0);
    fillCart(c.entries);
    EXPECT_EQ(cart.getItemCount(), c.entries);
    EXPECT_EQ(text(kCart + "/Text3"), c.pages);
  }
  // The totals cover the whole cart and not just the page in view: seven entries make 28 gold and
  // 280 silver, though one of them lies on page 2.
  EXPECT_EQ(text(kCart + "/Text1"), n(1 + 2 + 3 + 4 + 5 + 6 + 7));
  EXPECT_EQ(text(kCart + "/Text2"), n(10 * (1 + 2 + 3 + 4 + 5 + 6 + 7)));

  shop->clearCart(false, 0);
  // The price shows gold if there is some and silver otherwise, even when that is 0, where the
  // grid would show no price. A period of 999999999 days reads "终身".
  const struct {
    int gold, silver, days;
    const char* price;
    const char* period;
  } rows[] = {{0, 50, 30, "50银币", "30天"}, {8, 50, 999999999, "8", "终身"}, {0, 0, 1, "0银币", "1天"}};
  // Each row gets its own id and so its own name, which keeps the tip of the row before from
  // passing for the new one.
  int id = 40;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.price);
    ++id;
    shop->addCartItem(id, "帽子" + n(id), r.gold, r.silver, r.days, 1, "set:Skin2 image:ImageSelectionBrush");
    EXPECT_EQ(tips->tip().text, "帽子" + n(id) + " 成功的加入到您的\n购物车");
    EXPECT_EQ(tips->tip().anchor, kCart);
    EXPECT_FLOAT_EQ(tips->tip().seconds, 4.0f);
    EXPECT_EQ(tips->tip().flags, 256);
    // Three entries stay on the first page, so the last entry's index plus 1 is also the number of
    // its row window.
    const int last = cart.getItemCount() - 1;
    EXPECT_EQ(text(kCart + "/Item" + n(last + 1) + "/Text1"), "帽子" + n(id));
    EXPECT_EQ(text(kCart + "/Item" + n(last + 1) + "/Text2"), r.price);
    EXPECT_EQ(text(kCart + "/Item" + n(last + 1) + "/Text3"), r.period);
    EXPECT_EQ(property(kCart + "/Item" + n(last + 1) + "/Image1", "Image"), "Skin2/ImageSelectionBrush");
  }
  EXPECT_EQ(text(kCart + "/Text1"), "8");
  // The silver total is 50 + 50 + 0. The second entry adds its silver although its row shows only
  // the 8 gold.
  EXPECT_EQ(text(kCart + "/Text2"), "100");

  // Ten at most: the eleventh shows the full-cart tip and is left out.
  shop->clearCart(false, 0);
  fillCart(10);
  shop->addCartItem(11, "c11", 1, 1, 30, 1, "");
  EXPECT_EQ(cart.getItemCount(), 10);
  EXPECT_EQ(tips->tip().text, "购物车已经满了");
  EXPECT_EQ(tips->tip().anchor, kCart);
}

TEST_F(Shop, CartLookUpBuyAndRemove) {
  showShop();
  shop->addCartItem(5, "a", 10, 0, 30, 1, "");
  shop->addCartItem(6, "b", 0, 20, 999999999, 2, "");
  shop->addCartItem(5, "a2", 12, 3, 7, 1, "");
  Gui::_tItemBuyInfo info;
  // The 9 is there to be overwritten: were the count added to it, 11 would come back. The values
  // are those of the later entry of goods 5, while the count of 2 takes in both entries.
  info.count = 9;
  ASSERT_TRUE(shop->getCartItem(5, &info));
  EXPECT_EQ((std::vector<int>{info.goodsId, info.gold, info.silver, info.days, info.count}),
            (std::vector<int>{5, 12, 3, 7, 2}));
  info.count = 9;
  EXPECT_FALSE(shop->getCartItem(99, &info));
  // A failed look-up sets the count to 0, so a caller reading only the count sees nothing in the
  // cart. A null target is accepted as well when nothing is found.
  EXPECT_EQ(info.count, 0);
  EXPECT_FALSE(shop->getCartItem(99, nullptr));

  press(kShop + "/Radio5");
  heard.clear();
  press(kCart + "/Button1");
  // Each entry goes out in the order it was added, as id, gold, silver, days and count. The two
  // entries of goods 5 are not merged.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"buy cart [5 10 0 30 1] [6 0 20 999999999 2] [5 12 3 7 1]"}));
  // A row's Button1 takes out the first entry of its goods.
  heard.clear();
  press(kCart + "/Item3/Button1");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"uncart 5"}));
  // Row 3 holds "a2", but removal goes by goods id, so the first entry, "a", leaves. The gold
  // total falls from 22 to 12.
  EXPECT_EQ(ids(*form->cart()), (std::vector<int>{6, 5}));
  EXPECT_EQ(gbk(form->cart()->getItem(1)->texts[0]), "a2");
  EXPECT_EQ(text(kCart + "/Text1"), "12");
}

TEST_F(Shop, CartPagesAndThePageBox) {
  showShop();
  press(kShop + "/Radio5");
  fillCart(7);
  const struct {
    const char* typed;
    const char* shown;
  } box[] = {{"0", ""}, {"10", "10"}, {"123456789", "123456789"}, {"1234567890", ""}, {"a", ""}, {"05", "05"}};
  // This box takes up to nine digits and leading zeros but no lone "0". A refused text empties it,
  // so the rows do not depend on each other.
  for (const auto& c : box) {
    SCOPED_TRACE(c.typed);
    type(kCart + "/Edit1", c.typed);
    EXPECT_EQ(text(kCart + "/Edit1"), c.shown);
  }
  type(kCart + "/Edit1", "5");
  press(kCart + "/Button2");
  // Page 5 is past the end and becomes page 2. Its first entry has index (2 - 1) * 6 = 6, and as
  // that is the seventh and last one, the second row is hidden.
  EXPECT_EQ(text(kCart + "/Text3"), "2/2");
  EXPECT_EQ(form->cart()->getFirstVisible(), 6);
  EXPECT_TRUE(visible(kCart + "/Item1"));
  EXPECT_FALSE(visible(kCart + "/Item2"));
  // Button3 turns back and Button4 forward. Each is pressed once more at its end of the cart,
  // where the page has to stay.
  press(kCart + "/Button3");
  EXPECT_EQ(text(kCart + "/Text3"), "1/2");
  press(kCart + "/Button3");
  EXPECT_EQ(text(kCart + "/Text3"), "1/2");
  press(kCart + "/Button4");
  press(kCart + "/Button4");
  EXPECT_EQ(text(kCart + "/Text3"), "2/2");
}

TEST_F(Shop, RemovalsOnTheLastPageLowerThePage) {
  showShop();
  press(kShop + "/Radio5");
  fillCart(7);
  press(kCart + "/Button4");
  ASSERT_EQ(text(kCart + "/Text3"), "2/2");
  // On page 2 the first row stands for the seventh entry, hence "uncart 7". The six that are left
  // fit on one page, and the view has to go back to index 0 or it would show no rows.
  press(kCart + "/Item1/Button1");
  EXPECT_EQ(heard.last(), "uncart 7");
  EXPECT_EQ(text(kCart + "/Text3"), "1/1");
  EXPECT_EQ(form->cart()->getFirstVisible(), 0);
  EXPECT_TRUE(visible(kCart + "/Item6"));
}

TEST_F(Shop, EmptyingTheCart) {
  showShop();
  fillCart(3);
  // Passing true leaves the entries in place and reports nothing. With false the cart is emptied
  // and the listener told.
  shop->clearCart(true, 0);
  EXPECT_EQ(form->cart()->getItemCount(), 3);
  EXPECT_TRUE(heard.calls.empty());
  shop->clearCart(false, 0);
  EXPECT_EQ(form->cart()->getItemCount(), 0);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"cleared"}));
  EXPECT_EQ(text(kCart + "/Text1"), "0");
  fillCart(2);
  heard.clear();
  // Hiding the shop empties the cart by itself and reports it just as clearCart(false, 0) does.
  shop->hide();
  EXPECT_EQ(form->cart()->getItemCount(), 0);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"cleared"}));
  EXPECT_FALSE(visible(kShop));
  EXPECT_EQ(modalWindow(), nullptr);
}

// ---- leaving the shop ------------------------------------------------------------------------------

TEST_F(Shop, PackButtonWithAnEmptyCartOpensThePack) {
  showShop();
  press(kShop + "/Button3");
  EXPECT_FALSE(visible(kShop));
  EXPECT_TRUE(visible(kPack));
  // "cleared" is heard even though the cart held nothing, and it comes before "pack".
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"cleared", "pack"}));
}

TEST_F(Shop, PackButtonWithGoodsAsksFirst) {
  showShop();
  fillCart(1);
  press(kShop + "/Button3");
  auto* box = dynamic_cast<CGuiFormShopCarMsg*>(m_mgr->getShopCarMsg());
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(visible(kBox));
  // closing() tells what raised the question: false for the pack button, true for the button that
  // leaves the shop. The box's first button acts on this.
  EXPECT_FALSE(box->closing());
  EXPECT_EQ(modalWindow(), cegui(kBox));
  // The box's centre lies on the mouse.
  const CEGUI::Rectf r = rect(kBox);
  const CEGUI::Rectf button = rect(kShop + "/Button3");
  // The press before left the mouse on the centre of Button3, so the centres of box and button
  // have to agree.
  EXPECT_FLOAT_EQ((r.left() + r.right()) / 2, (button.left() + button.right()) / 2);
  EXPECT_FLOAT_EQ((r.top() + r.bottom()) / 2, (button.top() + button.bottom()) / 2);
  // Its first button opens the pack (a press anywhere else on the screen lands on the box
  // while it is modal, and closes it).
  heard.clear();
  clickCentre(kBox + "/Button1");
  EXPECT_FALSE(visible(kBox));
  EXPECT_FALSE(visible(kShop));
  EXPECT_TRUE(visible(kPack));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"cleared", "pack"}));
}

TEST_F(Shop, TheQuestionsSecondButtonShowsTheCart) {
  showShop();
  fillCart(1);
  press(kShop + "/Button4");
  auto* box = dynamic_cast<CGuiFormShopCarMsg*>(m_mgr->getShopCarMsg());
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->closing());
  // The second button keeps the shop open and the entry in the cart, and turns to the cart sheet.
  clickCentre(kBox + "/Button2");
  EXPECT_FALSE(visible(kBox));
  EXPECT_TRUE(visible(kShop));
  EXPECT_TRUE(visible(kCart));
  EXPECT_FALSE(visible(kGrid));
  EXPECT_TRUE(selected(kShop + "/Radio5"));
  EXPECT_EQ(form->cart()->getItemCount(), 1);
  // Leaving with goods again: the first button now closes the shop and empties the cart.
  press(kShop + "/Button4");
  heard.clear();
  clickCentre(kBox + "/Button1");
  EXPECT_FALSE(visible(kShop));
  EXPECT_FALSE(visible(kPack));
  // No "pack" follows this time, because the box was raised by the leave button.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"cleared"}));
  // A press on the box itself only closes it.
  shop->show();
  // Leaving emptied the cart, so it needs goods again or the button would close the shop without
  // asking.
  fillCart(1);
  press(kShop + "/Button4");
  const CEGUI::Rectf r = rect(kBox);
  // Three pixels in from the lower left corner the click hits the box and neither of its buttons.
  click(r.left() + 3, r.bottom() - 3);
  EXPECT_FALSE(visible(kBox));
  EXPECT_TRUE(visible(kShop));
}

TEST_F(Shop, LeavingWithAnEmptyCartUnloadsThePictures) {
  writeFile("hat.png", pngBytes(4, 4));
  showShop();
  shop->addItem(1, 1, {goods(1, "hat", 1, 0, 1, 3, "hat.png")});
  // The list has to hold something here, or finding it empty after the press would prove nothing.
  ASSERT_FALSE(CGuiImageFiles::getList().empty());
  press(kShop + "/Button4");
  EXPECT_TRUE(CGuiImageFiles::getList().empty());
  EXPECT_FALSE(CEGUI::ImageManager::getSingleton().isDefined("hat.png/full_image"));
  // The cell has to let go of the picture as well, since CEGUI windows refer to an image that no
  // longer exists once it is destroyed.
  EXPECT_EQ(property(kGrid + "/Item1/Image1", "Image"), "");
  EXPECT_FALSE(visible(kShop));
  EXPECT_EQ(modalWindow(), nullptr);
  // Leaving this way with nothing in the cart is silent, whereas the pack button reports "cleared"
  // even then.
  EXPECT_TRUE(heard.calls.empty());
}

// ---- the preview -------------------------------------------------------------------------------------

TEST_F(Shop, HeldTurnButtonsTurnThePreview) {
  showShop();
  holdDown(kShop + "/ButtonRight");
  tick(5);
  context().injectMouseButtonUp(CEGUI::LeftButton);
  tick(2);
  // Each tick with the button down gives one turn of 0.3: five ticks make five reports, and the
  // two after the release add none.
  EXPECT_EQ(heard.calls, std::vector<std::string>(5, "rotate right 0.300"));
  heard.clear();
  holdDown(kShop + "/ButtonLeft");
  tick(1);
  context().injectMouseButtonUp(CEGUI::LeftButton);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"rotate left 0.300"}));
  // Both held: the right one wins.
  heard.clear();
  // The mouse can hold down just one button at a time, so the pushed state is set on both
  // directly.
  for (const char* b : {"/ButtonLeft", "/ButtonRight"})
    dynamic_cast<CEGUI::ButtonBase*>(cegui(kShop + b))->setPushedState(true);
  tick(1);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"rotate right 0.300"}));
}

TEST_F(Shop, ShowPlacesThePreviewAndTheFormDrags) {
  CEGUI::Window* preview = cegui(kPreview);
  ASSERT_NE(preview, nullptr);
  // The preview is first put in the wrong place, under the root sheet, hidden and two pixels wide
  // and high. Parent, area and visibility can then be right only if show() sets them.
  sheet()->addChild(preview);
  preview->setArea(CEGUI::URect(CEGUI::UDim(0, 1), CEGUI::UDim(0, 2), CEGUI::UDim(0, 3), CEGUI::UDim(0, 4)));
  preview->hide();
  shop->show();
  EXPECT_EQ(preview->getParent(), cegui(kShop));
  EXPECT_EQ(preview->getArea(), cegui(kShop + "/LayoutAutoLoad2")->getArea());
  EXPECT_TRUE(visible(kPreview));
  // A placeholder naming no window changes nothing.
  sheet()->addChild(preview);
  // The placeholder's text is the name of the window to place on it. With an unknown name the
  // preview stays where the test has just put it.
  cegui(kShop + "/LayoutAutoLoad2")->setText("NoSuchPreview");
  shop->show();
  EXPECT_EQ(preview->getParent(), sheet());
  ASSERT_NO_FATAL_FAILURE(dragForm(kShop, 30, 20));
}

TEST_F(Shop, WithoutAListenerNothingIsReported) {
  // SetUp() registered a listener, and this takes it away again. The presses below go through the
  // reporting paths, which have to cope with a null listener.
  form->setListener(nullptr);
  shop->show();
  shop->addItem(1, 1, page(2));
  fillCart(2);
  for (const std::string& b : {kGrid + "/Item1/Button1", kGrid + "/Item1/Button3", kGrid + "/Button2",
                               kShop + "/Radio2", kShop + "/Radio6", kShop + "/Button1", kShop + "/Button5"})
    press(b);
  press(kShop + "/Radio5");
  press(kCart + "/Button1");
  press(kCart + "/Item1/Button1");
  // Buying left both entries in the cart and the row button took out one. The cart thus changes in
  // the same way whether or not somebody listens.
  EXPECT_EQ(form->cart()->getItemCount(), 1);
  shop->hide();
  EXPECT_EQ(form->cart()->getItemCount(), 0);
  EXPECT_TRUE(heard.calls.empty());
}

}  // namespace
}  // namespace formstest
