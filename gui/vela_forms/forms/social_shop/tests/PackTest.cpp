// The pack and the stamp box made by the window manager over their staged layouts, with
// pictures written by the tests: the bag queries of the sheets, radios, pages and search,
// the kept last query, the cells with their wear and discard buttons, the page box, the
// form's buttons and the held turn buttons; the stamp kinds, rows, tooltips and targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vela_forms/forms/social_shop/FormPack.h"
#include "vela_forms/forms/social_shop/FormStampBox.h"
#include "vela_forms/shell/FormConfirmMsg.h"
#include "vela_forms/shell/FormMsgTips.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"

namespace formstest {
namespace {

const std::string kPack = "FormPackPanel";
const std::string kList = "PackClothesCtrl";
const std::string kShop = "FormShopPanel";
const std::string kBox = "FormStampBox";
const std::string kStamps = "StampItemsCtrl";

std::string n(int v) { return std::to_string(v); }

// Writes each callback as one line of text, so a test can compare a whole sequence of calls, its
// order included, with a list of strings. A query line holds page, sheet, category, kind, sort,
// quoted text and size.
struct PackHeard : IGuiPack::IListener, CallLog {
  void onQueryBag(int page, int sheet, int category, int kind, int sort, std::string text, int size) override {
    add("query " + n(page) + " " + n(sheet) + " " + n(category) + " " + n(kind) + " " + n(sort) + " \"" + text + "\" " +
        n(size));
  }
  void onWearItem(int bagId, int itemId, int kind) override {
    add("wear " + n(bagId) + " " + n(itemId) + " " + n(kind));
  }
  void onQueryItem(int bagId) override { add("item " + n(bagId)); }
  void onRotateAvatar(bool right, float amount) override {
    char text[32];
    snprintf(text, sizeof text, "%.3f", amount);
    add(std::string("rotate ") + (right ? "right " : "left ") + text);
  }
  void onUseItem() override { add("use"); }
  void onSaveAvatar() override { add("save"); }
  void onClickedBtnRecharge() override { add("recharge"); }
  void onOpenShop() override { add("shop"); }
  void clear() { calls.clear(); }
  // The placeholder keeps an empty log from reading back() of an empty vector.
  std::string last() const { return calls.empty() ? "<none>" : calls.back(); }
};

struct StampHeard : IGuiStampBox::IListener, CallLog {
  void onUseStamp(int target, int stamp) override { add("stamp " + n(target) + " " + n(stamp)); }
};

// A bag entry: bag id in value1, name, picture and expiry text in text1 to text3, the
// expired and lock flags in value3 and value4, item id and kind in value5 and value6.
Gui::_tPackItem entry(int bagId, const std::string& name, int expired = 0, int locked = 0,
                      const std::string& expiry = "2027-01-01") {
  Gui::_tPackItem e;
  e.value1 = bagId;
  e.text1 = name;
  e.text3 = expiry;
  e.value3 = expired;
  e.value4 = locked;
  // Item id and kind are derived from the bag id, so a mixed-up field shows in the log: bag id 11
  // gives item id 1100 and kind 11 % 7 = 4.
  e.value5 = bagId * 100;
  e.value6 = bagId % 7;
  return e;
}

std::vector<Gui::_tPackItem> entries(int count, int firstId = 1) {
  std::vector<Gui::_tPackItem> out;
  for (int i = 0; i < count; ++i) out.push_back(entry(firstId + i, "e" + n(firstId + i)));
  return out;
}

Gui::_tStampItem stamp(int id, const std::string& name, int kind, int gold = 0, int silver = 0, int minutes = 60,
                       const std::string& picture = "") {
  Gui::_tStampItem s;
  s.id = id;
  s.name = name;
  s.picture = picture;
  s.gold = gold;
  s.silver = silver;
  s.minutes = minutes;
  s.kind = kind;
  return s;
}

std::string gbk(const CEGUI::String& text) { return Ci::CUtility::CeguiString2mbc(text); }

// Holds the one form by two pointers: form for what the tests need of the concrete class, such as
// list() and setListener(), and pack for the calls of the interface.
class Pack : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    // A fatal assertion leaves only the function it stands in, so a failure in the base SetUp has
    // to be asked for here before going on.
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(useStagedSkin());
    ASSERT_NO_THROW(CEGUI::ImageManager::getSingleton().loadImageset("Skin_Button.imageset", "imagesets"));
    create();
    if (HasFatalFailure()) return;
    tips = dynamic_cast<CGuiFormMsgTips*>(m_mgr->getMsgTips());
    ASSERT_NE(tips, nullptr);
    m_mgr->registerListener(GuiWnd::Pack, &heard);
    // The comma operator drops the result of getPack(); the object itself then comes from
    // madeWindow(), with the listener already registered above.
    form = (m_mgr->getPack(), dynamic_cast<CGuiFormPack*>(m_mgr->madeWindow(GuiWnd::Pack)));
    ASSERT_NE(form, nullptr);
    pack = form;
  }
  // show() sends a query of its own, so the log is emptied afterwards and a test can compare all
  // of it with what its own presses cause.
  void showPack() {
    pack->show();
    heard.clear();
  }
  static void type(const std::string& edit, const std::string& text) {
    cegui(edit)->setText(Ci::CUtility::mbc2CeguiString(text));
  }
  // A disabled parent counts too, and a window that doesn't exist counts as not enabled, so a
  // wrong path can't pass for an enabled button.
  static bool enabled(const std::string& name) { return cegui(name) && !cegui(name)->isEffectiveDisabled(); }
  static bool selected(const std::string& radio) {
    auto* button = dynamic_cast<CEGUI::RadioButton*>(cegui(radio));
    return button && button->isSelected();
  }

  PackHeard heard;
  CGuiFormPack* form = nullptr;
  IGuiPack* pack = nullptr;
  CGuiFormMsgTips* tips = nullptr;
};

// ---- queries ---------------------------------------------------------------------------------------

TEST_F(Pack, QueriesAsOneTable) {
  pack->show();
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"query 1 5 0 2 0 \"\" 6"}));
  EXPECT_TRUE(selected(kPack + "/Radio1"));
  EXPECT_FALSE(visible(kList + "/Radio1"));
  // The rows run in order on one form, each from the state the row before left: the list's Radio3
  // asks on sheet 6 because the pack's Radio2 has just chosen it. Radio1 to Radio4 of the pack
  // stand for sheets 5 to 8. Button3 still asks page 1, no setItems() having told of further
  // pages.
  const struct {
    std::string press;
    std::string asked;
  } cases[] = {
      {kPack + "/Radio2", "query 1 6 1 2 0 \"\" 6"},
      {kList + "/Radio3", "query 1 6 3 2 0 \"\" 6"},
      {kPack + "/Radio3", "query 1 7 7 2 0 \"\" 6"},
      {kPack + "/Radio4", "query 1 8 0 2 0 \"\" 6"},
      // The fourth sheet's later pages carry category 8.
      {kList + "/Button3", "query 1 8 8 2 0 \"\" 6"},
      {kPack + "/Radio1", "query 1 5 0 2 0 \"\" 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.press);
    heard.clear();
    press(c.press);
    EXPECT_EQ(heard.calls, std::vector<std::string>{c.asked});
  }
  // The second sheet shows the list's radios with the first selected.
  press(kPack + "/Radio2");
  // The list's radios were hidden on the first sheet. Category 3, picked in the table above, is
  // forgotten: the first radio is selected again.
  EXPECT_TRUE(visible(kList + "/Radio10"));
  EXPECT_TRUE(selected(kList + "/Radio1"));

  // The list's radio keeps the page; the search sends Edit1's text; a later show asks the
  // list's page and category.
  pack->setItems(3, 2, entries(6));
  // setItems() takes the page count first and the current page second, so the list now stands on
  // page 2 of 3.
  heard.clear();
  press(kList + "/Radio3");
  EXPECT_EQ(heard.last(), "query 2 6 3 2 0 \"\" 6");
  press(kList + "/Radio8");
  EXPECT_EQ(heard.last(), "query 2 6 0 2 0 \"\" 6");
  press(kList + "/Radio6");
  type(kList + "/Edit1", "帽子");
  press(kList + "/Button1");
  EXPECT_EQ(heard.last(), "query 2 6 6 2 0 \"帽子\" 6");
  // The turned page carries the search text along, and the list moves to page 3 with the request
  // itself, without waiting for a setItems().
  press(kList + "/Button3");
  EXPECT_EQ(heard.last(), "query 3 6 6 2 0 \"帽子\" 6");
  heard.clear();
  pack->show();
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"query 3 6 6 2 0 \"\" 6"}));

  // Slot 3 repeats the last query as kept; slot 11 asks the list's page and category.
  press(kList + "/Button1");
  heard.clear();
  pack->requery();
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"query 3 6 6 2 0 \"帽子\" 6"}));
  heard.clear();
  // Unlike requery() just before, this leaves the search text out, although Edit1 still holds it.
  pack->queryCurrentPage();
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"query 3 6 6 2 0 \"\" 6"}));
}

// ---- cells ---------------------------------------------------------------------------------------

TEST_F(Pack, CellsWearAndDiscard) {
  writeFile("coat.png", pngBytes(4, 4));
  showPack();
  pack->setItems(1, 1,
                 {entry(11, "外套", 0, 0, "2027-05-01"), entry(12, "旧帽", 1, 0, "2026-01-01"), entry(13, "锁", 0, 1)});
  EXPECT_EQ(text(kList + "/Text1"), "1/1");
  // One plain entry and one for each flag: the expired one can't be worn but can be discarded, the
  // locked one can be worn but not discarded. The state text follows the expired flag alone, so
  // the locked entry still reads as normal.
  const struct {
    int row;
    const char* name;
    const char* state;
    const char* expiry;
    bool wear, discard;
  } cells[] = {{1, "外套", "正常", "2027-05-01", true, true},
               {2, "旧帽", "到期", "2026-01-01", false, true},
               {3, "锁", "正常", "2027-01-01", true, false}};
  for (const auto& c : cells) {
    SCOPED_TRACE(c.row);
    const std::string cell = kList + "/Item" + n(c.row);
    EXPECT_EQ(text(cell + "/Text1"), c.name);
    EXPECT_EQ(text(cell + "/Text2"), "1");
    EXPECT_EQ(text(cell + "/Text3"), c.state);
    EXPECT_EQ(text(cell + "/Text4"), c.expiry);
    EXPECT_EQ(enabled(cell + "/Button1"), c.wear);
    EXPECT_EQ(enabled(cell + "/Button2"), c.discard);
  }
  press(kList + "/Item1/Button1");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"wear 11 1100 4"}));
  // The handler checks again: an expired entry shows the tip and reports nothing.
  heard.clear();
  // Called directly, because the disabled button would take no click. The index counts from 0, so
  // 1 is the second cell, the expired bag entry 12.
  form->list()->wear(1);
  EXPECT_TRUE(heard.calls.empty());
  ASSERT_TRUE(tips->isShown());
  EXPECT_EQ(tips->tip().text, "该产品已经过期了，不能使用");
  EXPECT_EQ(tips->tip().anchor, kList);
  EXPECT_FLOAT_EQ(tips->tip().seconds, 3.0f);
  EXPECT_EQ(tips->tip().flags, 256);

  // Discarding asks the confirmation box with the bag id.
  tips->hide();
  press(kList + "/Item2/Button2");
  auto* confirm = dynamic_cast<CGuiFormConfirmMsg*>(m_mgr->getConfirmMsg());
  ASSERT_NE(confirm, nullptr);
  EXPECT_TRUE(visible("FormConfirmMsg"));
  EXPECT_EQ(confirm->kind(), 12);
  // Emptied only once the box is open, so the count below covers what the confirming click causes.
  // The confirmed discard arrives through onQueryItem with the bag id, the same callback that
  // queryItem() uses at the end of this test.
  heard.clear();
  clickCentre("FormConfirmMsg/Button1");
  EXPECT_EQ(heard.count("item 12"), 1u);

  // updateItem writes the term; pictures only to listed entries.
  pack->updateItem(entry(11, "新外套", 0, 0, "2028-01-01"));
  EXPECT_EQ(text(kList + "/Item1/Text4"), "期限 2028-01-01");
  EXPECT_EQ(text(kList + "/Item1/Text1"), "新外套");
  // Neither call may add a row for the unlisted bag id 99: the count stays at three.
  pack->updateItem(entry(99, "none"));
  pack->setItemImage(99, "coat.png");
  EXPECT_EQ(form->list()->getItemCount(), 3);
  pack->setItemImage(11, "coat.png");
  EXPECT_EQ(gbk(cegui(kList + "/Item1/Image1")->getProperty("Image")), "coat.png/full_image");
  pack->queryItem(7);
  EXPECT_EQ(heard.last(), "item 7");
}

TEST_F(Pack, PagingAndThePageBox) {
  showPack();
  // The rows share one edit box, and a refused text leaves what was accepted before: 0 gives 999,
  // and x gives 07. An empty box and a leading zero are accepted.
  const struct {
    const char* typed;
    const char* shown;
  } box[] = {{"999", "999"}, {"1000", "999"}, {"0", "999"}, {"", ""}, {"07", "07"}, {"x", "07"}};
  for (const auto& c : box) {
    SCOPED_TRACE(c.typed);
    type(kList + "/Edit2", c.typed);
    EXPECT_EQ(text(kList + "/Edit2"), c.shown);
  }
  pack->setItems(3, 1, entries(6));
  press(kList + "/Button4");
  EXPECT_EQ(heard.last(), "query 3 5 0 2 0 \"\" 6");
  press(kList + "/Button2");
  EXPECT_EQ(heard.last(), "query 2 5 0 2 0 \"\" 6");

  // The list is on page 3 of 3 and still holds the removed entry. With one cell or none the page
  // is empty after the removal, so page 2 is asked; with two cells one remains, and page 3 is
  // asked again.
  const struct {
    int cells;
    int asked;
  } removals[] = {{1, 2}, {0, 2}, {2, 3}};
  for (const auto& r : removals) {
    SCOPED_TRACE(r.cells);
    pack->setItems(3, 3, entries(r.cells));
    pack->refreshAfterRemove(0, 0);
    EXPECT_EQ(heard.last(), "query " + n(r.asked) + " 5 0 2 0 \"\" 6");
  }
  // Page 1 has no page before it, so it is asked again even when its only entry goes.
  pack->setItems(1, 1, entries(1));
  pack->refreshAfterRemove(0, 0);
  EXPECT_EQ(heard.last(), "query 1 5 0 2 0 \"\" 6");
}

TEST_F(Pack, FormButtonsAndTheTurnButtons) {
  showPack();
  press(kPack + "/Button1");
  press(kPack + "/Button2");
  press(kPack + "/Button3");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"save", "use", "recharge"}));
  heard.clear();
  const CEGUI::Rectf r = rect(kPack + "/ButtonRight");
  context().injectMousePosition((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
  // The button is held down across the ticks by injected events. Each of the three ticks reports
  // one step of 0.300 and the tick after the release reports none, which is why exactly three
  // lines are expected.
  context().injectMouseButtonDown(CEGUI::LeftButton);
  tick(3);
  context().injectMouseButtonUp(CEGUI::LeftButton);
  tick(1);
  EXPECT_EQ(heard.calls, std::vector<std::string>(3, "rotate right 0.300"));
  heard.clear();
  press(kPack + "/Button4");
  EXPECT_FALSE(visible(kPack));
  EXPECT_TRUE(visible(kShop));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"shop"}));
  ASSERT_NO_FATAL_FAILURE(dragForm(kShop, 10, 10));
}

TEST_F(Pack, WithoutAListenerNothingIsReported) {
  form->setListener(nullptr);
  pack->show();
  // Two pages and two entries give Button3 a page to turn to and Item1 an entry to wear, so the
  // silence comes from the absent listener and not from there being nothing to report.
  pack->setItems(2, 1, entries(2));
  for (const std::string& b : {kPack + "/Button1", kPack + "/Button2", kPack + "/Radio2", kList + "/Radio2",
                               kList + "/Button3", kList + "/Item1/Button1"})
    press(b);
  pack->requery();
  pack->queryItem(3);
  EXPECT_TRUE(heard.calls.empty());
}

// ---- stamp box -------------------------------------------------------------------------------------

class StampBox : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(useStagedSkin());
    create();
    if (HasFatalFailure()) return;
    m_mgr->switchFrame("FrameRoom");
    m_mgr->registerListener(GuiWnd::StampBox, &heard);
    form = dynamic_cast<CGuiFormStampBox*>(m_mgr->getStampBox());
    ASSERT_NE(form, nullptr);
    box = form;
  }
  std::vector<int> ids() const {
    std::vector<int> out;
    for (int i = 0; i < form->list()->getItemCount(); ++i) out.push_back(form->list()->getItem(i)->numbers[0]);
    return out;
  }

  StampHeard heard;
  CGuiFormStampBox* form = nullptr;
  IGuiStampBox* box = nullptr;
};

TEST_F(StampBox, KindsRowsAndTooltips) {
  box->hide();
  EXPECT_FALSE(visible(kBox));
  // Kinds count from 1 and stamps() from 0: kind 1 lands in stamps(0) with A and D, kind 3 in
  // stamps(2) with B. C has kind 6 and turns up in none of the five groups asked below.
  const std::vector<Gui::_tStampItem> catalogue = {stamp(1, "A", 1, 50, 0, 60), stamp(2, "B", 3, 0, 20, 30),
                                                   stamp(3, "C", 6, 1), stamp(4, "D", 1)};
  box->setStamps(catalogue);
  EXPECT_TRUE(visible(kBox));
  EXPECT_EQ(form->stamps(0).size(), 2u);
  EXPECT_EQ(form->stamps(2).size(), 1u);
  for (int k : {1, 3, 4}) EXPECT_TRUE(form->stamps(k).empty()) << k;
  EXPECT_EQ(ids(), (std::vector<int>{1, 4}));
  EXPECT_EQ(gbk(cegui(kStamps + "/Item1")->getTooltipText()), "A, 价格: 50 金币, 时效: 60 分钟");
  // D costs neither gold nor silver and so gets no tooltip; index 1 is the second row.
  EXPECT_TRUE(form->list()->getItem(1)->tooltips.empty());
  // The same records again: listed once, kept twice.
  box->setStamps(catalogue);
  EXPECT_EQ(ids(), (std::vector<int>{1, 4}));
  EXPECT_EQ(form->stamps(0).size(), 4u);
  press(kBox + "/Radio3");
  EXPECT_EQ(ids(), (std::vector<int>{2}));
  EXPECT_EQ(gbk(cegui(kStamps + "/Item1")->getTooltipText()), "B, 价格: 20 银币, 时效: 30 分钟");
  // The group of kind 2 is empty: the list holds no item, and the row window that B used is hidden
  // rather than left with its old content.
  press(kBox + "/Radio2");
  EXPECT_TRUE(ids().empty());
  EXPECT_FALSE(visible(kStamps + "/Item1"));
  press(kBox + "/Button1");
  EXPECT_FALSE(visible(kBox));
}

TEST_F(StampBox, ClicksUseTheStampOnTheTarget) {
  writeFile("mark.png", pngBytes(4, 4));
  box->setStamps({stamp(7, "G", 1, 5), stamp(8, "H", 1, 5)});
  press(kStamps + "/Item1");
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"stamp 0 7"}));
  // Until a target is set the stamp goes to target 0, as the first press shows.
  box->setTarget(1234);
  press(kStamps + "/Item2");
  EXPECT_EQ(heard.calls.back(), "stamp 1234 8");
  EXPECT_EQ(form->list()->getSelected(), 1);
  // A picture for a listed stamp only.
  box->setItemImage(9, "mark.png");
  // Stamp 9 isn't listed and missing.png was never written, so neither call gives Item1 a picture.
  box->setItemImage(7, "missing.png");
  EXPECT_EQ(gbk(cegui(kStamps + "/Item1/Image1")->getProperty("Image")), "");
  box->setItemImage(7, "mark.png");
  EXPECT_EQ(gbk(cegui(kStamps + "/Item1/Image1")->getProperty("Image")), "mark.png/full_image");
  // Without a listener nothing is reported.
  form->setListener(nullptr);
  heard.calls.clear();
  press(kStamps + "/Item1");
  EXPECT_TRUE(heard.calls.empty());
}

}  // namespace
}  // namespace formstest
