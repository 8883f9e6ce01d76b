// The list control: rows over items, scrolling, selection, row events, key index, sorts.
#include "FormsFixture.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/ListCtrl.h"

namespace Compat = Ci::CeguiCompat;
using formstest::Win;
using Gui::Core::ListCtrl;

namespace {

// Drives the list control against a CEGUI layout of five row windows and a scrollbar, and in some
// tests with no windows attached. The fixture writes and loads the layout, make() attaches a
// TestList to it or to a prefixed copy, and fill() adds numbered items. Tests then check that
// items, row windows and scrollbar agree. Row names count from 1 and item indexes from 0, so row n
// shows item first visible + n - 1. Lists have to be destroyed before the windows they are
// attached to.
CEGUI::String num(int n) { return CEGUI::PropertyHelper<int>::toString(n); }

// The text becomes column 0. The first number doubles as the key that findItems() looks up, so an
// item made without numbers has no key.
ListCtrl::Item item(const std::string& text, std::vector<int32_t> numbers = {}) {
  ListCtrl::Item it;
  it.texts.push_back(Ci::CUtility::mbc2CeguiString(text));
  it.numbers = std::move(numbers);
  return it;
}

// A missing item and an item without texts both give "<null>", so a failed lookup shows up as a
// readable mismatch instead of a null dereference.
std::string textOf(const ListCtrl::Item* it) {
  return it && !it->texts.empty() ? Ci::CUtility::CeguiString2mbc(it->texts[0]) : std::string("<null>");
}

// Records the hooks a derived list overrides.
class TestList : public ListCtrl {
 public:
  // The suffix must be in place before attachByName(), because it decides which window of a row
  // the mouse events are taken from.
  explicit TestList(const std::string& suffix = "") { m_eventSuffix = suffix; }
  // Detaching here happens while this class's vectors and overrides still exist; after this
  // destructor's body, virtual calls no longer reach them.
  ~TestList() override { detach(); }
  void onItemRightDown(int index) override { rightDowns.push_back(index); }
  void onItemEnter(int index) override { enters.push_back(index); }
  std::vector<int> rightDowns, enters;
  std::vector<int32_t> keyIndexValues(int32_t key) const {
    std::vector<int32_t> out;
    auto range = m_keyIndex.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
    return out;
  }
};

// Builds row n, counted from 1, at y = 20 * (n - 1): row 3 starts at 40, and five rows fill the
// list's 100 pixels. The normal and pushed images must differ, since pushed() recognises the
// selected row by them.
Win row(int n) {
  return Win{"Lumora/Button3",
             "Item" + std::to_string(n),
             {{"Area", formstest::area(0, 20.0f * (n - 1), 200, 20)},
              {"NormalImage", "Skin2/Dot"},
              {"PushedImage", "Skin2/Dot2"}},
             {{"TaharezLook/StaticText", "Text1"},
              {"DefaultWindow", "Text2"},
              {"DefaultWindow", "Number1"},
              {"TaharezLook/Button", "Button1"},
              {"DefaultWindow", "Index"},
              {"DefaultWindow", "Image1"}}};
}

class List : public formstest::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    Win list{"DefaultWindow", "L", {{"Area", formstest::area(0, 0, 220, 100)}}, {}};
    for (int n = 1; n <= 5; ++n) list.children.push_back(row(n));
    list.children.push_back(
        Win{"TaharezLook/VerticalScrollbar", "VerticalScrollbar", {{"Area", formstest::area(200, 0, 20, 100)}}});
    writeLayout("L", list);
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // against a missing layout.
    ASSERT_TRUE(loadUnderSheet("L"));
  }
  void TearDown() override {
    // Destroying the lists detaches them from their rows, which must happen while the windows
    // still exist.
    lists.clear();
    GuiFixture::TearDown();
  }
  // A list on a fresh copy of the layout ("<prefix>L").
  TestList& make(const std::string& prefix, const std::string& suffix = "", bool scrollbar = true) {
    // An empty prefix uses the copy that SetUp already loaded; loading it again would repeat its
    // window names.
    if (!prefix.empty()) loadUnderSheet("L", prefix);
    const CEGUI::String name = CEGUI::String(prefix.c_str()) + "L";
    // The scrollbar has to go before attaching, so that the list never gets to see it.
    if (!scrollbar) CEGUI::WindowManager::getSingleton().destroyWindow(Compat::getWindow(name + "/VerticalScrollbar"));
    // Holding lists by pointer keeps the returned reference valid when a later make() grows the
    // vector.
    lists.push_back(std::make_unique<TestList>(suffix));
    lists.back()->attachByName(name);
    return *lists.back();
  }
  // Item i gets the text "item<i>" and the key i. Numbering restarts at 0 with each call, so after
  // a clear() the same names come back.
  void fill(ListCtrl& list, int count) {
    for (int i = 0; i < count; ++i) list.addItem(item("item" + std::to_string(i), {i}), true);
  }
  static CEGUI::Window* rowWindow(const ListCtrl& list, int n) {
    return Compat::getWindow(list.getWindowName() + "/Item" + num(n));
  }
  static std::string shown(const ListCtrl& list, int n) {
    return Ci::CUtility::CeguiString2mbc(
        Compat::getWindow(list.getWindowName() + "/Item" + num(n) + "/Text1")->getText());
  }
  // Selection is read from the screen side: a marked row has its normal image replaced by the
  // pushed one.
  static bool pushed(const ListCtrl& list, int n) {
    return Compat::getProperty(rowWindow(list, n), "NormalImage") == "Skin2/Dot2";
  }
  static CEGUI::Scrollbar* bar(const ListCtrl& list) {
    return static_cast<CEGUI::Scrollbar*>(Compat::getWindow(list.getWindowName() + "/VerticalScrollbar"));
  }
  // Fires the event directly on the given window, without hit testing or a cursor position, so a
  // test decides exactly which window receives it.
  static void fire(CEGUI::Window* window, const CEGUI::String& event, CEGUI::MouseButton button, float wheel = 0) {
    CEGUI::MouseEventArgs args(window);
    args.button = button;
    args.wheelChange = wheel;
    window->fireEvent(event, args, CEGUI::Window::EventNamespace);
  }
  std::vector<std::unique_ptr<TestList>> lists;
};

TEST_F(List, RowsShowAWindowOntoTheItems) {
  TestList& list = make("");
  EXPECT_EQ(list.getRowCount(), 5);
  fill(list, 7);
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(shown(list, n), "item" + std::to_string(n - 1));
    EXPECT_TRUE(rowWindow(list, n)->isVisible());
  }
  // The scrollbar counts items, not pixels: 7 items with 5 rows per page leave scroll positions 0
  // to 2.
  EXPECT_EQ(bar(list)->getDocumentSize(), 7.0f);
  EXPECT_EQ(bar(list)->getPageSize(), 5.0f);
  EXPECT_EQ(bar(list)->getStepSize(), 1.0f);
  // The Index cell counts from 1 while the number cell shows the item's own value, so item 2 in
  // row 3 reads "3" and "2".
  EXPECT_EQ(Compat::getWindow("L/Item3/Index")->getText(), "3");
  EXPECT_EQ(Compat::getWindow("L/Item3/Number1")->getText(), "2");

  // Rows past the end are hidden.
  list.clear();
  fill(list, 2);
  EXPECT_TRUE(rowWindow(list, 2)->isVisible());
  EXPECT_FALSE(rowWindow(list, 3)->isVisible());
}

TEST_F(List, TheScrollbarAndTheWheelMoveTheFirstVisibleItem) {
  TestList& list = make("");
  fill(list, 10);
  // The fraction is cut off, not rounded: 2.7 gives first visible item 2, and row 1 then shows
  // "item2".
  bar(list)->setScrollPosition(2.7f);
  EXPECT_EQ(list.getFirstVisible(), 2);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(shown(list, n), "item" + std::to_string(n + 1));

  // The wheel over a row scrolls by step x change.
  fire(rowWindow(list, 3), CEGUI::Window::EventMouseWheel, CEGUI::NoButton, -2);
  // The change is subtracted: 2.7 - 1 * (-2) = 4.7, within the limit of 10 - 5 = 5.
  EXPECT_FLOAT_EQ(bar(list)->getScrollPosition(), 4.7f);
  EXPECT_EQ(list.getFirstVisible(), 4);
  // The list window itself also takes the wheel, not just its rows: 4.7 - 1 = 3.7.
  fire(Compat::getWindow("L"), CEGUI::Window::EventMouseWheel, CEGUI::NoButton, 1);
  EXPECT_FLOAT_EQ(bar(list)->getScrollPosition(), 3.7f);

  // Not while the scrollbar is hidden.
  bar(list)->hide();
  fire(rowWindow(list, 1), CEGUI::Window::EventMouseWheel, CEGUI::NoButton, 1);
  EXPECT_FLOAT_EQ(bar(list)->getScrollPosition(), 3.7f);
  bar(list)->show();

  // Not while everything fits.
  list.clear();
  fill(list, 5);
  // Five items in five rows leave no scroll range, so a downward turn has nowhere to go.
  fire(rowWindow(list, 1), CEGUI::Window::EventMouseWheel, CEGUI::NoButton, -1);
  EXPECT_EQ(bar(list)->getScrollPosition(), 0.0f);
  EXPECT_EQ(list.getFirstVisible(), 0);
}

TEST_F(List, RemovingUntilTheRestFitsShowsFromTheTop) {
  TestList& list = make("Bare", "", false);
  fill(list, 7);
  list.setFirstVisible(2);
  // Six items remain for five rows, so the list still overflows and keeps its position, even
  // though the last row is now empty.
  list.removeItem(6);
  EXPECT_EQ(list.getFirstVisible(), 2);
  // Five items now fit, so the first visible item falls back to 0. With "item0" gone, row 1 shows
  // "item1".
  list.removeItem(0);
  EXPECT_EQ(list.getFirstVisible(), 0);
  EXPECT_EQ(shown(list, 1), "item1");
  // Items store their own index, which must be renumbered after a removal.
  for (int i = 0; i < list.getItemCount(); ++i) EXPECT_EQ(list.getItem(i)->index, i);
}

TEST_F(List, SelectionMarksOneRow) {
  TestList& list = make("");
  fill(list, 3);
  list.setSelected(1);
  EXPECT_TRUE(pushed(list, 2));
  EXPECT_FALSE(pushed(list, 1));
  EXPECT_EQ(textOf(list.getSelectedItem()), "item1");
  // With three items, 3 is the first index past the end. Both it and 9 are stored as 3, the item
  // count, which means "nothing selected": no row is marked and the selected item is null.
  for (int index : {3, 9}) {
    list.setSelected(index);
    for (int n = 1; n <= 5; ++n) EXPECT_FALSE(pushed(list, n)) << index;
    EXPECT_EQ(list.getSelectedItem(), nullptr);
    EXPECT_EQ(list.getSelected(), 3);
  }
  list.clear();
  // On an empty list the answer is -1 rather than the item count, so callers meet two different
  // values for no selection.
  list.setSelected(0);
  EXPECT_EQ(list.getSelected(), -1);
}

TEST_F(List, RowEventsReachTheHooksWithItemIndexes) {
  TestList& list = make("");
  fill(list, 8);
  list.setFirstVisible(2);
  // With item 2 at the top, row 3 stands for item 2 + 3 - 1 = 4.
  CEGUI::Window* third = rowWindow(list, 3);

  fire(third, CEGUI::Window::EventMouseButtonDown, CEGUI::RightButton);
  // A right click must neither select the item nor report a second right press.
  fire(third, CEGUI::Window::EventMouseClick, CEGUI::RightButton);
  EXPECT_EQ(list.rightDowns, std::vector<int>{4});
  EXPECT_EQ(list.getSelected(), -1);

  fire(third, CEGUI::Window::EventMouseButtonDown, CEGUI::LeftButton);
  EXPECT_EQ(list.rightDowns.size(), 1u);
  fire(third, CEGUI::Window::EventMouseClick, CEGUI::LeftButton);
  EXPECT_EQ(list.getSelected(), 4);
  // A left double click selects as a single click does, here item 2 in row 1; the middle button on
  // row 5 leaves that unchanged.
  fire(rowWindow(list, 1), CEGUI::Window::EventMouseDoubleClick, CEGUI::LeftButton);
  EXPECT_EQ(list.getSelected(), 2);
  fire(rowWindow(list, 5), CEGUI::Window::EventMouseDoubleClick, CEGUI::MiddleButton);
  EXPECT_EQ(list.getSelected(), 2);
  // Row 5 stands for item 2 + 5 - 1 = 6.
  fire(rowWindow(list, 5), CEGUI::Window::EventMouseEntersSurface, CEGUI::NoButton);
  EXPECT_EQ(list.enters, std::vector<int>{6});
}

TEST_F(List, WithASuffixRowEventsComeFromTheChild) {
  TestList& list = make("Grid", "/Image1");
  fill(list, 8);
  list.setFirstVisible(1);
  // With the suffix set, the row window itself is no longer a source of clicks; the same click on
  // its Image1 child selects item 1 + 3 - 1 = 3.
  fire(Compat::getWindow("GridL/Item3"), CEGUI::Window::EventMouseClick, CEGUI::LeftButton);
  EXPECT_EQ(list.getSelected(), -1);
  fire(Compat::getWindow("GridL/Item3/Image1"), CEGUI::Window::EventMouseClick, CEGUI::LeftButton);
  EXPECT_EQ(list.getSelected(), 3);
}

TEST_F(List, DetachingDropsRowsAndTheirConnections) {
  TestList& list = make("");
  fill(list, 3);
  list.detach();
  EXPECT_EQ(list.getRowCount(), 0);
  // The window outlives the detach, so a connection left behind would still call the hook.
  fire(Compat::getWindow("L/Item1"), CEGUI::Window::EventMouseButtonDown, CEGUI::RightButton);
  EXPECT_TRUE(list.rightDowns.empty());
  ASSERT_TRUE(list.attachByName("L"));
  EXPECT_EQ(list.getRowCount(), 5);
  // Detaching keeps the items: the rows are filled again on attaching, without another fill().
  EXPECT_EQ(shown(list, 3), "item2");
}

TEST_F(List, OutOfRangeAnswers) {
  // No window is attached here, so the item operations must work without rows or scrollbar.
  ListCtrl list;
  list.addItem(item("a", {1}), false);
  list.addItem(item("b", {2}), false);
  const ListCtrl::Item x = item("x", {9});
  EXPECT_EQ(list.getItem(-1), nullptr);
  EXPECT_EQ(list.getItem(2), nullptr);
  // Replacing at a negative index is refused with -1, whereas inserting at one is clamped to the
  // front.
  EXPECT_EQ(list.setItem(-1, x, true), -1);
  EXPECT_EQ(list.swapItems(0, 2), -1);
  EXPECT_EQ(list.swapItems(-1, 1), -1);
  list.removeItem(2);
  list.removeItem(-1);
  EXPECT_EQ(list.getItemCount(), 2);
  EXPECT_EQ(list.insertItem(-5, x), 0);
  // A position past the end is clamped to it: the list becomes x, a, b, x and the answer is the
  // new item's index, 3.
  EXPECT_EQ(list.insertItem(50, x), 3);
  // Setting past the end appends. The answer 5 is then the new item count, not the index 4 of the
  // added item.
  EXPECT_EQ(list.setItem(7, x, true), 5);
  EXPECT_EQ(textOf(list.getItem(0)), "x");
  EXPECT_EQ(textOf(list.getItem(1)), "a");
  EXPECT_EQ(textOf(list.getItem(3)), "x");
  EXPECT_EQ(list.findItems(9).size(), 3u);
  for (int i = 0; i < list.getItemCount(); ++i) EXPECT_EQ(list.getItem(i)->index, i);
}

TEST_F(List, InsertingBeforeTheSelectionKeepsTheSelectedItem) {
  TestList& list = make("");
  for (const char* t : {"a", "b", "c"}) list.addItem(item(t), true);
  list.setSelected(2);
  // The selection is stored as an index, so it has to move from 2 to 3 for "c" to stay selected;
  // "c" is then in row 4.
  list.insertItem(1, item("new"));
  EXPECT_EQ(textOf(list.getSelectedItem()), "c");
  EXPECT_TRUE(pushed(list, 4));
  // Inserting exactly at the selected index also pushes the selected item back, from 3 to 4. The
  // insert at 5 lies behind it and leaves the index alone.
  list.insertItem(3, item("at"));
  EXPECT_EQ(textOf(list.getSelectedItem()), "c");
  list.insertItem(5, item("after"));
  EXPECT_EQ(textOf(list.getSelectedItem()), "c");
  // Swapping lets the selection follow its item.
  list.swapItems(4, 0);
  EXPECT_EQ(textOf(list.getSelectedItem()), "c");
  EXPECT_EQ(list.getSelected(), 0);
}

TEST_F(List, TheKeyIndexFollowsEveryChange) {
  ListCtrl list;
  list.addItem(item("k1", {7}), false);
  list.addItem(item("other", {3}), false);
  list.addItem(item("k2", {7}), false);
  list.addItem(item("k3", {7, 1}), false);
  // An item with an empty number list must be accepted although it has no key to index.
  list.addItem(item("no numbers"), false);
  auto texts = [&](int32_t key) {
    std::vector<std::string> out;
    for (auto* it : list.findItems(key)) out.push_back(textOf(it));
    return out;
  };
  EXPECT_EQ(texts(7), (std::vector<std::string>{"k1", "k2", "k3"}));
  list.insertItem(0, item("front", {3}));
  EXPECT_EQ(texts(7), (std::vector<std::string>{"k1", "k2", "k3"}));
  // Matches come in the order in which they were added, not by position: "front" is at index 0 and
  // still follows "other".
  EXPECT_EQ(texts(3), (std::vector<std::string>{"other", "front"}));
  // Index 1 is "k1" after the insertion at the front. The other two items with key 7 must stay
  // findable under their shifted indexes.
  list.removeItem(1);
  EXPECT_EQ(texts(7), (std::vector<std::string>{"k2", "k3"}));
  // Replacing an item has to drop its old key as well as add the new one: "other" leaves key 3 and
  // "replaced" appears under 8.
  list.setItem(1, item("replaced", {8}), false);
  EXPECT_EQ(texts(3), (std::vector<std::string>{"front"}));
  EXPECT_EQ(texts(8), (std::vector<std::string>{"replaced"}));
  list.swapItems(0, 2);
  EXPECT_EQ(texts(3), (std::vector<std::string>{"front"}));
  // Comparing pointers shows that the index leads to the item's new place after the swap, not just
  // to an equal text.
  EXPECT_EQ(list.findItems(3)[0], list.getItem(2));
  list.clear();
  EXPECT_TRUE(list.findItems(7).empty());
}

TEST_F(List, CheckedKeys) {
  ListCtrl list;
  list.addItem(item("a", {1}), false);
  list.setChecked(1, 0, true);
  // The first argument is a key and the second an item index. There is no item 9, yet key 5 is
  // still recorded as checked.
  list.setChecked(5, 9, true);
  EXPECT_EQ(list.getCheckedKeys().size(), 2u);
  EXPECT_EQ(list.getItem(0)->checks, std::vector<bool>{true});
  // Key and index are not matched against each other: this unchecks key 5 and also clears the mark
  // of item 0, whose key is 1.
  list.setChecked(5, 0, false);
  EXPECT_EQ(list.getCheckedKeys().size(), 1u);
  EXPECT_EQ(list.getItem(0)->checks, std::vector<bool>{false});
  list.clear();
  EXPECT_TRUE(list.getCheckedKeys().empty());
}

TEST_F(List, SortByNumber) {
  const struct {
    std::vector<int32_t> numbers;
    bool ascending;
    std::vector<int32_t> sorted;
  } cases[] = {
      {{2, 1, 2}, true, {1, 2, 2}},
      {{2, 1, 2}, false, {2, 2, 1}},
      {{-3, 5, 0, -7}, true, {-7, -3, 0, 5}},
      {{}, true, {}},
  };
  for (const auto& c : cases) {
    ListCtrl list;
    // The sorted value sits in column 1 behind a constant 0, so sorting by the wrong column would
    // leave the order unchanged and fail the check.
    for (int32_t n : c.numbers) list.addItem(item("n", {0, n}), false);
    list.sortByNumber(1, c.ascending);
    std::vector<int32_t> got;
    for (int i = 0; i < list.getItemCount(); ++i) {
      got.push_back(list.getItem(i)->numbers[1]);
      // Sorting moves items, so their stored indexes must be renumbered to match.
      EXPECT_EQ(list.getItem(i)->index, i);
    }
    EXPECT_EQ(got, c.sorted);
  }
  // Equal items are never swapped.
  ListCtrl list;
  // "a" and "c" both hold 2, so a stable sort moves "b" to the front and leaves "a" before "c".
  for (auto t : {std::make_pair("a", 2), std::make_pair("b", 1), std::make_pair("c", 2)})
    list.addItem(item(t.first, {t.second}), false);
  list.sortByNumber(0, true);
  EXPECT_EQ(textOf(list.getItem(0)) + textOf(list.getItem(1)) + textOf(list.getItem(2)), "bac");
}

TEST_F(List, SortByTextUsesPinyinInitials) {
  ListCtrl list;
  for (const char* t : {"张三", "李四", "Abc", "王五", "bd"}) list.addItem(item(t), false);
  list.sortByText(0, true);
  std::vector<std::string> got;
  for (int i = 0; i < list.getItemCount(); ++i) got.push_back(textOf(list.getItem(i)));
  // Names are ordered by the first letters of their pinyin, in one alphabet with Latin text: A, b,
  // L(i), W(ang), Z(hang).
  EXPECT_EQ(got, (std::vector<std::string>{"Abc", "bd", "李四", "王五", "张三"}));
  list.sortByText(0, false);
  EXPECT_EQ(textOf(list.getItem(0)), "张三");
  EXPECT_EQ(textOf(list.getItem(4)), "Abc");
}

TEST_F(List, AnItemWithoutTheSortedColumnComparesAsEmpty) {
  ListCtrl list;
  list.addItem(item("b", {0, 5}), false);
  list.addItem(ListCtrl::Item(), false);
  list.addItem(item("a", {0, -2}), false);
  list.sortByText(0, true);
  EXPECT_TRUE(list.getItem(0)->texts.empty());
  // A missing number counts as 0, which puts the empty item between -2 and 5.
  list.sortByNumber(1, true);
  EXPECT_EQ(list.getItem(0)->numbers[1], -2);
  EXPECT_TRUE(list.getItem(1)->numbers.empty());
  // Column 3 exists in none of the items and -1 is no column at all; both sorts must leave the
  // three items in the list.
  list.sortByText(3, true);
  list.sortByNumber(-1, false);
  EXPECT_EQ(list.getItemCount(), 3);
}

TEST_F(List, CompareText) {
  const struct {
    const char* a;
    const char* b;
    int result;
  } cases[] = {
      {"ab", "abc", -1}, {"abc", "ab", 1}, {"ab", "ab", 0}, {"", "", 0}, {"b", "a", 1}, {"a", "b", -1}, {"?", "a", -1},
  };
  ListCtrl list;
  // Results are exactly -1, 0 or 1, and a text that is a prefix of another sorts first.
  for (const auto& c : cases) EXPECT_EQ(list.compareText(c.a, c.b), c.result) << c.a << " " << c.b;
  // Bytes compare signed: 0xE9 (low byte of U+00E9) sorts before "a".
  EXPECT_EQ(list.compareText(CEGUI::String(1, 0xE9), "a"), -1);
}

TEST_F(List, ARowShowsEveryKindOfCell) {
  TestList& list = make("");
  ListCtrl::Item it = item("name", {42});
  it.texts.push_back("second");
  it.textColours.push_back("tl:FFFF0000 tr:FFFF0000 bl:FFFF0000 br:FFFF0000");
  it.buttonTexts.push_back("go");
  // The row has one button but two flags: the first disables Button1, the second falls to the row
  // window.
  it.buttonsDisabled = {true, true};
  it.tooltips = {"first", "last"};
  // A plain item goes first so that the full one lands in row 2, and row 1 can show that the
  // disabled state does not spread.
  list.addItem(item("zero"), true);
  list.addItem(it, true);
  EXPECT_EQ(Compat::getWindow("L/Item2/Text2")->getText(), "second");
  EXPECT_EQ(Compat::getWindow("L/Item2/Number1")->getText(), "42");
  EXPECT_EQ(Compat::getWindow("L/Item2/Button1")->getText(), "go");
  EXPECT_TRUE(Compat::getWindow("L/Item2/Button1")->isDisabled());
  EXPECT_EQ(Compat::getWindow("L/Item2/Text1")->getProperty("TextColours"),
            "tl:FFFF0000 tr:FFFF0000 bl:FFFF0000 br:FFFF0000");
  // Of the two tooltips, the row window ends up with the last one.
  EXPECT_EQ(rowWindow(list, 2)->getTooltipText(), "last");
  // Without a second button the row itself is disabled.
  EXPECT_TRUE(rowWindow(list, 2)->isDisabled());
  EXPECT_FALSE(rowWindow(list, 1)->isDisabled());
  // getRows() counts from 0, so entry 1 is the window named "Item2".
  auto* shownRow = static_cast<const ListCtrl::ItemCtrl*>(list.getRows()[1]);
  EXPECT_EQ(shownRow->getRowIndex(), 1);
  EXPECT_EQ(textOf(shownRow->getItem()), "name");
  EXPECT_EQ(shownRow->getList(), &list);
}

TEST_F(List, UpdateRedrawsWhenTheCountChanged) {
  TestList& list = make("");
  list.addItem(item("quiet"), false);
  // Adding without a redraw leaves the row windows and the scrollbar as they were until update()
  // notices the new item count.
  EXPECT_NE(shown(list, 1), "quiet");
  list.update(0.2f);
  EXPECT_EQ(shown(list, 1), "quiet");
  EXPECT_EQ(bar(list)->getDocumentSize(), 1.0f);
}

}  // namespace
