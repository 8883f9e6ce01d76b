/*
 * Exercises the bag operations of CStorageDb against a real SQLite file. The tests write through
 * the store and check the stored rows with raw SQL, or damage the rows with raw SQL and check how
 * the store reacts. The user index set on the bag table is shared state: it decides under which
 * user rows are written and which rows the per-user reads see, so the tests switch it with asUser
 * before a call. Return codes are 0 for success, -1 for a failure and, in the single-row look-ups,
 * -2 for no row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "lumora/stores/CStorageDb.h"

namespace {

tBagInfo bagRow(int objectId, int itemId, const std::string& expiry = "2027-01-01", int nums = 1, int state = 0,
                int used = 0) {
  tBagInfo b;
  b.objectId = objectId;
  b.itemId = itemId;
  b.expiry = expiry;
  b.nums = nums;
  b.state = state;
  b.used = used;
  return b;
}

// The expiry text is left out, so a test that cares about it compares it separately.
std::vector<int> fields(const tBagInfo& b) { return {b.objectId, b.itemId, b.nums, b.state, b.used}; }

class BagTableTest : public storetest::StoreFixture {
 public:
  void SetUp() override {
    StoreFixture::SetUp();
    m_db.reset(new CStorageDb(*m_media));
    ASSERT_EQ(m_db->open(), 0);
  }
  sqlite3xx::result raw(const std::string& sql) { return rawOn(itemDbPath(), sql); }
  // Some fields are derived from the id so that a joined read can be traced to its item: id 8
  // gives part 8, image "img8" and relevance id 9.
  void addItem(int id, int type, int autoUse = 0, const std::string& title = "t", int days = 0) {
    _tDbItem item;
    item.id = id;
    item.type = type;
    item.autoUse = autoUse;
    item.title = title;
    item.days = days;
    item.part = id % 10;
    item.image = "img" + std::to_string(id);
    item.relevanceType = 3;
    item.relevanceId = id + 1;
    item.del = 1;
    sqlite3xx::transaction tx(*m_db->getConnection(), "batch_trans");
    ASSERT_EQ(m_db->itemTable().insertRowNotCommit(tx, item), 0);
    // Without this commit the row would go away with the transaction object.
    tx.commit();
  }
  // The rows of table bag as (object, item, nums, state, used, user) in object order.
  std::vector<std::vector<int>> rows() {
    // The order is fixed here because the tests compare the whole table with a literal.
    const sqlite3xx::result r =
        raw("SELECT object_id, item_id, nums, state, used, user_idx FROM bag ORDER BY object_id");
    std::vector<std::vector<int>> out;
    for (size_t i = 0; i < r.size(); ++i) {
      std::vector<int> row;
      for (int c = 0; c < 6; ++c) row.push_back(r[i].as_int(c));
      out.push_back(row);
    }
    return out;
  }
  void asUser(int index) { m_db->getBagTable()->setUserIndex(index); }

  std::unique_ptr<CStorageDb> m_db;
};

}  // namespace

TEST_F(BagTableTest, AFailedListWritesNothingAndEmptyListsCommit) {
  ASSERT_EQ(m_db->insertBagRow(bagRow(2, 7)), 0);
  m_log.lines().clear();
  // Object 2 is already stored, so the second row of the list fails. Object 1, inserted just
  // before it, must be gone again, which leaves only the original row.
  EXPECT_EQ(m_db->insertBag({bagRow(1, 7), bagRow(2, 8), bagRow(3, 9)}), -1);
  EXPECT_EQ(errorLines(), 1u);
  EXPECT_EQ(errorLinesWith("CDbBagTable::insertRow error "), 1u);
  EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{2, 7, 1, 0, 0, 0}}));

  // The update list stops the same way: the first row's change does not stay.
  m_log.lines().clear();
  // The trigger refuses only the value 99, so the change of object 2 to 5 succeeds first and the
  // failure comes at object 4. Object 2 must then read 1 again.
  raw("CREATE TRIGGER refuse BEFORE UPDATE ON bag WHEN NEW.nums = 99 BEGIN SELECT RAISE(ABORT, 'refused'); END");
  ASSERT_EQ(m_db->insertBagRow(bagRow(4, 7)), 0);
  EXPECT_EQ(m_db->updateBagInfo({bagRow(2, 7, "x", 5), bagRow(4, 7, "x", 99)}), -1);
  EXPECT_EQ(errorLinesWith("CDbBagTable::updateBagInfo error "), 1u);
  EXPECT_EQ(rows()[0][2], 1);

  // Object 2 is deleted before the trigger refuses object 4, so two remaining rows show that the
  // first delete was undone.
  raw("CREATE TRIGGER keep BEFORE DELETE ON bag WHEN OLD.object_id = 4 BEGIN SELECT RAISE(ABORT, 'kept'); END");
  EXPECT_EQ(m_db->deleteBagInfo({2, 4}), -1);
  EXPECT_EQ(errorLinesWith("CDbBagTable::delete_bag_info error "), 1u);
  EXPECT_EQ(rows().size(), 2u);

  m_log.lines().clear();
  EXPECT_EQ(m_db->insertBag({}), 0);
  EXPECT_EQ(m_db->updateBagInfo({}), 0);
  EXPECT_EQ(m_db->deleteBagInfo({}), 0);
  EXPECT_EQ(errorLines(), 0u);
  EXPECT_EQ(rows().size(), 2u);
}

TEST_F(BagTableTest, RowsAreWrittenUnderTheUserIndexAndReadBackPerUser) {
  asUser(42);
  const tBagInfo written = bagRow(5, 7, "2027-03-04", 1, 0, 0);
  ASSERT_EQ(m_db->insertBagRow(written), 0);
  tBagInfo back;
  ASSERT_EQ(m_db->queryBagRow(5, back), 0);
  EXPECT_EQ(fields(back), fields(written));
  EXPECT_EQ(back.expiry, written.expiry);
  EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{5, 7, 1, 0, 0, 42}}));

  // Neither form of update is given a user, and the row has to stay with user 42 after both.
  ASSERT_EQ(m_db->updateBagRow(bagRow(5, 8, "2028-01-01", 3, 2, 1)), 0);
  EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{5, 8, 3, 2, 1, 42}}));
  ASSERT_EQ(m_db->updateBagInfo({bagRow(5, 9, "", 4, 0, 0)}), 0);
  EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{5, 9, 4, 0, 0, 42}}));

  // Another user's rows.
  asUser(0);
  ASSERT_EQ(m_db->insertBag({bagRow(10, 9), bagRow(11, 9)}), 0);
  asUser(42);
  std::vector<tBagInfo> mine;
  ASSERT_EQ(m_db->getBagInfo(mine), 0);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].objectId, 5);
  // The start value -1 cannot be a count, so a result that was never written would show.
  int count = -1;
  ASSERT_EQ(m_db->get_bag_item_count(count), 0);
  EXPECT_EQ(count, 1);

  // clearBag of user 0 leaves user 42's row.
  asUser(0);
  // This removes objects 10 and 11, the two rows user 0 inserted above.
  ASSERT_EQ(m_db->clearBag(), 0);
  EXPECT_EQ(rows(), (std::vector<std::vector<int>>{{5, 9, 4, 0, 0, 42}}));
  ASSERT_EQ(m_db->get_bag_item_count(count), 0);
  EXPECT_EQ(count, 0);

  asUser(42);
  ASSERT_EQ(m_db->deleteBagRow(5), 0);
  EXPECT_TRUE(rows().empty());
}

TEST_F(BagTableTest, ChineseExpiryTextIsUtf8InTheFileAndGbkWhenRead) {
  // The literal is split because a hex escape takes every hex digit that follows: written in one
  // piece, the digit 1 would become part of the escape before it.
  const std::string gbk =
      "2027\xc4\xea"
      "1\xd4\xc2";  // "2027年1月"
  ASSERT_EQ(m_db->insertBagRow(bagRow(1, 7, gbk)), 0);
  // The raw query returns the bytes as stored, without the store's conversion back to GBK.
  const sqlite3xx::result stored = raw("SELECT expire_day FROM bag");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].as_string(0),
            "2027\xe5\xb9\xb4"
            "1\xe6\x9c\x88");
  tBagInfo back;
  ASSERT_EQ(m_db->queryBagRow(1, back), 0);
  EXPECT_EQ(back.expiry, gbk);
  std::vector<tBagInfo> all;
  ASSERT_EQ(m_db->getBagInfo(all), 0);
  EXPECT_EQ(all.at(0).expiry, gbk);
}

TEST_F(BagTableTest, LookUps) {
  addItem(7, 1, 1, "\xc3\xb1", 30);  // automatic, "帽"
  addItem(8, 1, 0);
  asUser(3);
  // Each row serves a later check: object 1 has state 1, object 2 is plain, object 3 holds the
  // item that is not automatic, object 4 is already used, and object 6 names an item that does not
  // exist.
  ASSERT_EQ(
      m_db->insertBag({bagRow(1, 7, "e", 2, 1), bagRow(2, 7), bagRow(3, 8), bagRow(4, 7, "e", 1, 0, 1), bagRow(6, 99)}),
      0);
  asUser(4);
  ASSERT_EQ(m_db->insertBagRow(bagRow(5, 7)), 0);
  asUser(3);

  // queryRow of an absent id.
  tBagInfo untouched = bagRow(77, 78);
  EXPECT_EQ(m_db->queryBagRow(404, untouched), -2);
  EXPECT_EQ(fields(untouched), fields(bagRow(77, 78)));

  // isExpired: state 1 is not, until expiredBagItem writes 0.
  int item = -5;
  bool expired = true;
  // A row that is not expired sets the flag but leaves the item id alone, hence the -5 that
  // survives.
  EXPECT_EQ(m_db->isExpired(1, item, expired), 0);
  EXPECT_FALSE(expired);
  EXPECT_EQ(item, -5);
  EXPECT_EQ(m_db->expiredBagItem(1), 0);
  EXPECT_EQ(m_db->isExpired(1, item, expired), 0);
  EXPECT_TRUE(expired);
  EXPECT_EQ(item, 7);
  // Any user's row.
  EXPECT_EQ(m_db->isExpired(5, item, expired), 0);
  EXPECT_TRUE(expired);

  // getBagDetail: the joined fields; without the item's row none.
  tBagItemInfo detail;
  // The argument is an item id, not an object id: item 8 finds object 3.
  ASSERT_EQ(m_db->getBagDetail(8, detail), 0);
  EXPECT_EQ(detail.objectId, 3);
  EXPECT_EQ(detail.itemId, 8);
  EXPECT_EQ(detail.part, 8);
  EXPECT_EQ(detail.title, "t");
  EXPECT_EQ(detail.image, "img8");
  EXPECT_EQ(detail.expiry, "2027-01-01");
  EXPECT_EQ(detail.nums, 1);
  EXPECT_EQ(detail.del, 1);
  EXPECT_EQ(detail.relevanceType, 3);
  EXPECT_EQ(detail.relevanceId, 9);
  // The user has three objects of item 7, so only the title, which is the same for all of them, is
  // checked.
  ASSERT_EQ(m_db->getBagDetail(7, detail), 0);
  EXPECT_EQ(detail.title, "\xc3\xb1");
  tBagItemInfo none;
  none.objectId = 31;
  EXPECT_EQ(m_db->getBagDetail(99, none), -2);
  EXPECT_EQ(none.objectId, 31);
  asUser(5);
  // User 5 has no object of item 8, and the look-up does not fall back to the one user 3 owns.
  EXPECT_EQ(m_db->getBagDetail(8, none), -2);
  asUser(3);

  // getBagInfo appends.
  std::vector<tBagInfo> list{bagRow(100, 1), bagRow(101, 1)};
  ASSERT_EQ(m_db->getBagInfo(list), 0);
  // Two rows were there before the call and user 3 owns five, including the used one and the one
  // whose item is missing.
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(list[0].objectId, 100);
  EXPECT_EQ(list[1].objectId, 101);

  // Objects waiting to be used: this user's unused rows of automatic items.
  std::vector<int> ids{-1};
  ASSERT_EQ(m_db->getNeedUseObjectIds(ids), 0);
  // The leading -1 was there before the call and must stay in front, so only the ids appended
  // after it are sorted.
  std::sort(ids.begin() + 1, ids.end());
  // Object 3 drops out because its item is not automatic, 4 because it is used, 5 because it is
  // another user's and 6 because it has no item.
  EXPECT_EQ(ids, (std::vector<int>{-1, 1, 2}));
  ASSERT_EQ(m_db->setBagItemUsed(2), 0);
  ids.clear();
  ASSERT_EQ(m_db->getNeedUseObjectIds(ids), 0);
  EXPECT_EQ(ids, (std::vector<int>{1}));

  // Days of an item; an absent item leaves the output.
  int days = -1;
  ASSERT_EQ(m_db->getItemDay(7, days), 0);
  EXPECT_EQ(days, 30);
  ASSERT_EQ(m_db->getItemDay(404, days), 0);
  EXPECT_EQ(days, 30);

  int count = -1;
  asUser(9);
  ASSERT_EQ(m_db->get_bag_item_count(count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(errorLines(), 0u);
}

TEST_F(BagTableTest, AFieldOfTheWrongTypeFailsTheReadAndClosesItsTransaction) {
  addItem(7, 1, 1);
  ASSERT_EQ(m_db->insertBagRow(bagRow(1, 7)), 0);
  // SQLite keeps text that does not convert to a number even in a numeric column, so the row is
  // stored and only reading the field as an integer fails.
  raw("UPDATE bag SET nums='many'");
  const struct {
    const char* label;
    std::function<int(CStorageDb&)> call;
  } cases[] = {
      {"CDbBagTable::queryRow error ",
       [](CStorageDb& db) {
         tBagInfo b;
         return db.queryBagRow(1, b);
       }},
      {"CDbBagTable::getBagInfo error ",
       [](CStorageDb& db) {
         std::vector<tBagInfo> v;
         return db.getBagInfo(v);
       }},
      {"CDbBagTable::getBagDetail error ",
       [](CStorageDb& db) {
         tBagItemInfo d;
         return db.getBagDetail(1007, d);
       }},
      {"CDbBagTable::getBagDetail error ",
       [](CStorageDb& db) {
         int page = 0, pages = 0;
         std::vector<tBagItemInfo> v;
         return db.getBagDetailPage(page, "-1", "-1", "-1", 0, "", v, pages);
       }},
  };
  // The page query lists only item ids above 1000, so item 7 would never reach the damaged field
  // there. Item and bag row are renumbered together to keep the join matching.
  raw("UPDATE item SET item_id=1007");
  raw("UPDATE bag SET item_id=1007");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    m_log.lines().clear();
    EXPECT_EQ(c.call(*m_db), -1);
    EXPECT_EQ(errorLinesWith(c.label), 1u);
    // The store goes on: its transaction was closed.
    EXPECT_EQ(m_db->insertBagRow(bagRow(50, 7)), 0);
    EXPECT_EQ(m_db->deleteBagRow(50), 0);
  }
}

TEST_F(BagTableTest, AClosedStoreFailsEveryOperation) {
  // This store is never opened. The fixture's own store is open beside it and is not used here,
  // and -1 rather than -2 tells a closed store from an absent row.
  CStorageDb closed(*m_media);
  tBagInfo b;
  tBagItemInfo d;
  std::vector<tBagInfo> list;
  std::vector<int> ids;
  int n = 0;
  bool flag = false;
  EXPECT_EQ(closed.insertBagRow(b), -1);
  EXPECT_EQ(closed.queryBagRow(1, b), -1);
  EXPECT_EQ(closed.getBagInfo(list), -1);
  EXPECT_EQ(closed.clearBag(), -1);
  EXPECT_EQ(closed.isExpired(1, n, flag), -1);
  EXPECT_EQ(closed.getNeedUseObjectIds(ids), -1);
  EXPECT_EQ(closed.getBagDetail(1, d), -1);
  EXPECT_EQ(closed.getItemType(1), -1);
  EXPECT_FALSE(closed.isExistItemType(1, n));
}
