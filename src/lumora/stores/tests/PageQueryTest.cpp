/*
 * Checks the paged shop and bag queries of CStorageDb against a model written in plain C++. SetUp
 * stores a computed catalogue of items plus bag rows for two users, and the same items stay in
 * memory. For each case the expected ids come from filtering, sorting and slicing that copy, and
 * must equal what the SQL returned, in the same order. Both query kinds share one table of cases,
 * but the bag test recomputes the page numbers because the user owns fewer items. Pages hold six
 * rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "lumora/stores/CStorageDb.h"

namespace {

// The fixture also stores one object for kUser + 1, which must not appear in this user's results.
const int kUser = 7;

// Thirteen items of gender 1 (1001 to 1013: type 5 up to 1007, then type 6) with distinct
// sort keys, item 1000 of the same kind, and two items of gender 2 (1014 type 9, 1015
// type 5). Entries 5 and 6 of item_type are children of 3, entry 9 of 4.
std::vector<_tDbItem> catalogue() {
  std::vector<_tDbItem> items;
  for (int id = 1000; id <= 1015; ++id) {
    _tDbItem i;
    i.id = id;
    i.gender = id <= 1013 ? 1 : 2;
    i.type = id == 1014 ? 9 : id <= 1007 || id == 1015 ? 5 : 6;
    // Since 7 and 13 have no common factor, thirteen consecutive ids get thirteen different
    // values. Items 1014 and 1015 repeat those of 1001 and 1002: 1001 and 1014 both get 0.
    i.add = (id * 7) % 13;
    i.moneyType = id % 2;
    i.coin = (id * 5) % 13 + 1;
    const int day = (id * 3) % 13 + 1;
    // The day is padded to two digits so that comparing the dates as text gives calendar order, as
    // 2027-01-09 before 2027-01-10.
    i.expiryDate = std::string("2027-01-") + (day < 10 ? "0" : "") + std::to_string(day);
    // The quote in this single title lets the keyword cases show that a quote is matched as text.
    i.title = id == 1005 ? "it's a hat" : "hat " + std::to_string(id);
    i.image = "img";
    i.part = 2;
    items.push_back(i);
  }
  return items;
}

// The orders of the page queries as comparisons; 7 keeps the id order.
bool before(int sort, const _tDbItem& a, const _tDbItem& b) {
  switch (sort) {
    case 0: return a.expiryDate > b.expiryDate;
    case 1: return a.add > b.add;
    case 2: return a.add < b.add;
    case 3: return a.moneyType != b.moneyType ? a.moneyType < b.moneyType : a.coin > b.coin;
    case 4: return a.moneyType != b.moneyType ? a.moneyType < b.moneyType : a.coin < b.coin;
    case 5: return a.moneyType != b.moneyType ? a.moneyType > b.moneyType : a.coin > b.coin;
    case 6: return a.moneyType != b.moneyType ? a.moneyType > b.moneyType : a.coin < b.coin;
    default: return a.id < b.id;
  }
}

class PageQueryTest : public storetest::StoreFixture {
 public:
  void SetUp() override {
    StoreFixture::SetUp();
    m_db.reset(new CStorageDb(*m_media));
    ASSERT_EQ(m_db->open(), 0);
    m_items = catalogue();
    {
      sqlite3xx::transaction tx(*m_db->getConnection(), "batch_trans");
      for (const _tDbItem& i : m_items) ASSERT_EQ(m_db->itemTable().insertRowNotCommit(tx, i), 0);
      tx.commit();
    }
    rawOn(itemDbPath(), "CREATE TABLE item_type(id INTEGER, parentid INTEGER, name TEXT)");
    rawOn(itemDbPath(), "INSERT INTO item_type VALUES(5, 3, 'a'), (6, 3, 'b'), (9, 4, 'c')");
    m_db->getBagTable()->setUserIndex(kUser);
    std::vector<tBagInfo> bag;
    for (int id = 1000; id <= 1013; ++id) {
      tBagInfo b;
      // An object id that is always the item id plus 1000 lets the bag test recognise these rows
      // among the decoys that follow.
      b.objectId = id + 1000;
      b.itemId = id;
      bag.push_back(b);
    }
    // A second object of item 1003 in another state: a query that ignored the state would list the
    // item twice.
    tBagInfo stateOne;
    stateOne.objectId = 2020;
    stateOne.itemId = 1003;
    stateOne.state = 1;
    bag.push_back(stateOne);
    for (int id = 1008; id <= 1013; ++id) {
      // These are objects 2048 to 2053, clear of the ids already taken. Even items get state 1 and
      // odd ones state 2, so both other states are covered.
      stateOne.objectId = id + 1040;
      stateOne.itemId = id;
      stateOne.state = id % 2 + 1;
      bag.push_back(stateOne);
    }
    ASSERT_EQ(m_db->insertBag(bag), 0);
    // The index is switched for one insert and must be set back, because each test reads as kUser.
    m_db->getBagTable()->setUserIndex(kUser + 1);
    tBagInfo other;
    other.objectId = 2030;
    other.itemId = 1004;
    ASSERT_EQ(m_db->insertBagRow(other), 0);
    m_db->getBagTable()->setUserIndex(kUser);
  }

  // The ids a page should hold: the matching items of the model in the order, six from
  // the page's first row (all for page 0 or less).
  std::vector<int> expected(const std::function<bool(const _tDbItem&)>& match, int sort, int page) const {
    std::vector<_tDbItem> rows;
    for (const _tDbItem& i : m_items)
      if (i.id > 1000 && match(i)) rows.push_back(i);
    // A stable sort leaves ties in id order, so with equal keys 1001 is expected ahead of 1014.
    std::stable_sort(rows.begin(), rows.end(),
                     [sort](const _tDbItem& a, const _tDbItem& b) { return before(sort, a, b); });
    std::vector<int> ids;
    for (size_t n = 0; n < rows.size(); ++n)
      if (page <= 0 || (n >= size_t(6 * (page - 1)) && n < size_t(6 * page))) ids.push_back(rows[n].id);
    return ids;
  }

  std::unique_ptr<CStorageDb> m_db;
  std::vector<_tDbItem> m_items;
};

// The filters are passed as text, with "-1" meaning no filter. The values pageOut and pageCount
// apply to the shop query only.
struct PageCase {
  const char* label;
  int page;
  const char* parent;
  const char* type;
  const char* gender;
  int sort;
  const char* keyword;
  int pageOut;
  int pageCount;
  std::function<bool(const _tDbItem&)> match;  // the model's filter
};

const auto genderOne = [](const _tDbItem& i) { return i.gender == 1; };

// Page counts follow from the catalogue: 13 items of gender 1 make 3 pages, and the 8 items of
// type 5 make 2. A page past the end becomes the last one, and becomes 0 when nothing matches.
// Text that is not a number, given as a type, matches nothing.
std::vector<PageCase> pageCases() {
  return {
      {"page 3 of 13", 3, "-1", "-1", "1", 2, "", 3, 3, genderOne},
      {"page 5 becomes 3", 5, "-1", "-1", "1", 2, "", 3, 3, genderOne},
      {"page 0 lists all", 0, "-1", "-1", "1", 2, "", 0, 3, genderOne},
      {"page 1", 1, "-1", "-1", "1", 1, "", 1, 3, genderOne},
      {"no match", 2, "-1", "-1", "1", 2, "zzz", 0, 0, [](const _tDbItem&) { return false; }},
      {"children of parent 3", 0, "3", "-1", "-1", 7, "", 0, 3, [](const _tDbItem& i) { return i.type != 9; }},
      {"children of parent 4", 0, "4", "-1", "-1", 7, "", 0, 1, [](const _tDbItem& i) { return i.type == 9; }},
      {"type 5 wins over parent 3", 0, "3", "5", "-1", 7, "", 0, 2, [](const _tDbItem& i) { return i.type == 5; }},
      {"type 9 wins over parent 3", 0, "3", "9", "-1", 7, "", 0, 1, [](const _tDbItem& i) { return i.type == 9; }},
      {"type and gender", 0, "-1", "5", "2", 7, "", 0, 1, [](const _tDbItem& i) { return i.id == 1015; }},
      {"a keyword with a quote", 0, "-1", "-1", "-1", 7, "it's", 0, 1, [](const _tDbItem& i) { return i.id == 1005; }},
      {"a lone quote", 0, "-1", "-1", "-1", 7, "'", 0, 1, [](const _tDbItem& i) { return i.id == 1005; }},
      {"a keyword that is SQL", 0, "-1", "-1", "-1", 7, "' OR 1=1 --", 0, 0, [](const _tDbItem&) { return false; }},
      {"a filter that is no number", 0, "-1", "5 OR 1=1", "-1", 7, "", 0, 0, [](const _tDbItem&) { return false; }},
  };
}

}  // namespace

TEST_F(PageQueryTest, ShopPages) {
  std::vector<PageCase> cases = pageCases();
  // Each sort is run over all 15 listed items, and sort 7 stands for plain id order.
  for (int sort = 0; sort <= 7; ++sort)
    cases.push_back(
        {"order", 0, "-1", "-1", "-1", sort, "", 0, 3, [](const _tDbItem& i) { return i.type != 9 || true; }});
  for (const PageCase& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " sort " + std::to_string(c.sort));
    int page = c.page, pageCount = -1;
    // One element is there before the call and the ids are read from index 1, so a query that
    // cleared the list would lose its first row and fail.
    std::vector<_tDbItem> items(1);  // appended to
    ASSERT_EQ(m_db->getItemDetail(page, c.parent, c.type, c.gender, c.sort, c.keyword, items, pageCount), 0);
    EXPECT_EQ(page, c.pageOut);
    std::vector<int> ids;
    for (size_t i = 1; i < items.size(); ++i) ids.push_back(items[i].id);
    const std::vector<int> want = expected(c.match, c.sort, c.pageOut);
    if (std::string(c.label) == "order") {
      EXPECT_EQ(pageCount, 3);  // 15 items above 1000
    } else {
      EXPECT_EQ(pageCount, c.pageCount);
    }
    EXPECT_EQ(ids, want);
  }
  // The fields of a listed row; the image digest is not read.
  int page = 0, pageCount = 0;
  std::vector<_tDbItem> items;
  ASSERT_EQ(m_db->getItemDetail(page, "-1", "-1", "-1", 7, "it's", items, pageCount), 0);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].title, "it's a hat");
  // Index 5 is item 1005, because the catalogue starts at 1000.
  EXPECT_EQ(items[0].expiryDate, m_items[5].expiryDate);
  EXPECT_EQ(items[0].coin, m_items[5].coin);
  EXPECT_EQ(items[0].imageDigest, "");
  EXPECT_EQ(errorLines(), 0u);
}

TEST_F(PageQueryTest, ShopPagesHoldOnlyWhatWasCounted) {
  // Three of the 13 items of gender 1 leave status 0. Ten remain, which is two pages of six and
  // four, and a count that ignored the status would give three.
  rawOn(itemDbPath(), "UPDATE item SET item_status=1 WHERE item_id IN (1002, 1004, 1006)");
  std::vector<int> listed;
  int pageCount = -1;
  for (int wanted = 1; wanted <= 3; ++wanted) {
    int page = wanted;
    std::vector<_tDbItem> items;
    ASSERT_EQ(m_db->getItemDetail(page, "-1", "-1", "1", 7, "", items, pageCount), 0);
    EXPECT_EQ(page, std::min(wanted, 2));
    // Page 3 is corrected to page 2 and lists the same rows again, so they are collected only for
    // the first two.
    if (wanted <= 2)
      for (const _tDbItem& i : items) listed.push_back(i.id);
  }
  EXPECT_EQ(pageCount, 2);
  EXPECT_EQ(listed, (std::vector<int>{1001, 1003, 1005, 1007, 1008, 1009, 1010, 1011, 1012, 1013}));

  // No item of status 0: nothing counted, nothing listed.
  rawOn(itemDbPath(), "UPDATE item SET item_status=2");
  int page = 1;
  std::vector<_tDbItem> items;
  ASSERT_EQ(m_db->getItemDetail(page, "-1", "-1", "-1", 0, "", items, pageCount), 0);
  EXPECT_EQ(pageCount, 0);
  // With no pages left, the page number falls back to 0 as well.
  EXPECT_EQ(page, 0);
  EXPECT_TRUE(items.empty());
}

TEST_F(PageQueryTest, PackPages) {
  std::vector<PageCase> cases = pageCases();
  // Each case is copied because its sort may be changed.
  for (PageCase c : cases) {
    if (c.sort == 7) c.sort = 2;  // the join's own order is the database's
    SCOPED_TRACE(c.label);
    // The user owns one state-0 object of each of 1001 to 1013.
    auto owned = [&](const _tDbItem& i) { return i.id <= 1013 && c.match(i); };
    // Adding 5 before dividing rounds up: 13 items give 18 / 6 = 3 pages, 6 give 1, and none gives
    // 0.
    const int pages = (static_cast<int>(expected(owned, c.sort, 0).size()) + 5) / 6;
    // The same correction as in the shop: page 5 of 3 becomes 3, page 2 of 0 becomes 0, and page 0
    // stays 0.
    const int pageOut = c.page >= pages ? pages : c.page;
    int page = c.page, pageCount = -1;
    std::vector<tBagItemInfo> items;
    ASSERT_EQ(m_db->getBagDetailPage(page, c.parent, c.type, c.gender, c.sort, c.keyword, items, pageCount), 0);
    EXPECT_EQ(page, pageOut);
    EXPECT_EQ(pageCount, pages);
    std::vector<int> ids;
    for (const tBagItemInfo& i : items) {
      ids.push_back(i.itemId);
      EXPECT_EQ(i.objectId, i.itemId + 1000);  // never a row of another state or another user's
      EXPECT_EQ(i.state, 0);
      EXPECT_EQ(i.part, 2);
      EXPECT_EQ(i.image, "img");
    }
    EXPECT_EQ(ids, expected(owned, c.sort, pageOut));
  }
  // A type filter and the unordered form: the user's state-0 rows of type 6.
  int page = 0, pageCount = -1;
  std::vector<tBagItemInfo> items;
  ASSERT_EQ(m_db->getBagDetailPage(page, "-1", "6", "-1", 9, "", items, pageCount), 0);
  std::vector<int> ids;
  for (const tBagItemInfo& i : items) ids.push_back(i.itemId);
  // Sort 9 asks for no order, so the rows may come in any sequence and are sorted before the
  // comparison.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{1008, 1009, 1010, 1011, 1012, 1013}));
  // Counting the objects in states 1 and 2 too would give twelve rows and two pages.
  EXPECT_EQ(pageCount, 1);
  EXPECT_EQ(errorLines(), 0u);
}

TEST_F(PageQueryTest, ItemTypes) {
  EXPECT_EQ(m_db->getItemType(1014), 9);
  // An absent item gives -1, while an existing item whose type is NULL gives 0.
  EXPECT_EQ(m_db->getItemType(4040), -1);
  rawOn(itemDbPath(), "UPDATE item SET item_type=NULL WHERE item_id=1001");
  EXPECT_EQ(m_db->getItemType(1001), 0);

  // The user owns objects of two items of type 6; another user's type-9 object counts not.
  int itemId = -3;
  EXPECT_TRUE(m_db->isExistItemType(6, itemId));
  // The user has objects of items 1008 to 1013, and any of them is an acceptable answer.
  EXPECT_GE(itemId, 1008);
  EXPECT_LE(itemId, 1013);
  itemId = -3;
  // Type 9 belongs to item 1014, for which the user has no object, and the output keeps its -3.
  EXPECT_FALSE(m_db->isExistItemType(9, itemId));
  EXPECT_EQ(itemId, -3);
  EXPECT_EQ(errorLines(), 0u);

  // A text where a number belongs: the catch-all lines, the transactions closed.
  rawOn(itemDbPath(), "UPDATE item SET item_type='hat' WHERE item_id=1002");
  EXPECT_EQ(m_db->getItemType(1002), -1);
  EXPECT_EQ(errorLinesWith("CStorageDb::getItemType error: boost format error."), 1u);
  // Only the list reads the price, so counting still succeeds and the failure comes after the page
  // count has been written.
  rawOn(itemDbPath(), "UPDATE item SET item_coin='many' WHERE item_id=1003");
  int page = 0, pageCount = -1;
  std::vector<_tDbItem> items;
  EXPECT_EQ(m_db->getItemDetail(page, "-1", "-1", "-1", 7, "", items, pageCount), -1);
  EXPECT_EQ(errorLinesWith("CStorageDb::getItemDetail error: boost format error."), 1u);
  EXPECT_EQ(pageCount, 3);  // written by the count before the list failed
  // An intact item can still be read after both failures, so neither of them left the store
  // blocked.
  EXPECT_EQ(m_db->getItemType(1014), 9);
}
