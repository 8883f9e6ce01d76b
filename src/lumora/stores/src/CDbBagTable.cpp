/*
 * Stores a user's bag items in an SQLite table, one row per object id, and reads them back as
 * structs. setSQLPrepareOperate declares the prepared statements on the connection and has to run
 * before rows are inserted, updated, deleted by id or looked up by id. Inserts and updates meet in
 * writeRows and deletions by id in deleteIds, so a batch shares one transaction. clearBag,
 * getBagInfo and expiredBagItem build their SQL on the spot instead.
 */
#include "lumora/stores/CDbBagTable.h"

#include "StoreRun.h"

namespace {

// Parallel to kTypes and indexed by the column constants: a new column needs the same place in
// both arrays and a matching parameter in writeRows.
const char* const kNames[CDbBagTable::kColumns] = {"object_id", "item_id", "expire_day", "nums",
                                                   "state",     "used",    "user_idx"};
const char* const kTypes[CDbBagTable::kColumns] = {"INTEGER", "INTEGER", "DATETIME", "INTEGER",
                                                   "INTEGER", "INTEGER", "INTEGER"};

}  // namespace

CDbBagTable::CDbBagTable() : m_statements{"QueryByObjectID", "InsertBagItem", "UpdateBagItem", "DeleteByObjectID"} {
  for (int i = 0; i < kColumns; ++i) {
    m_names[i] = kNames[i];
    m_columns.emplace_back(kNames[i], kTypes[i], i == 0 ? "PRIMARY KEY" : "");
  }
}

int CDbBagTable::setSQLPrepareOperate() {
  if (m_columns.empty() || !m_connection) return -1;
  prepareTableStatements(*m_connection, kTable, m_columns, m_statements);
  return 0;
}

// Reads into a local record first, so a column whose conversion throws leaves the caller's row
// untouched.
void CDbBagTable::readRow(const sqlite3xx::result& r, size_t index, tBagInfo& row) {
  const sqlite3xx::tuple t = r[index];
  tBagInfo read;
  read.objectId = t.as_int(r.column_number(kNames[kObjectId]));
  read.itemId = t.as_int(r.column_number(kNames[kItemId]));
  read.expiry = utf2mbcString(t.as_string(r.column_number(kNames[kExpireDay])));
  read.nums = t.as_int(r.column_number(kNames[kNums]));
  read.state = t.as_int(r.column_number(kNames[kState]));
  read.used = t.as_int(r.column_number(kNames[kUsed]));
  row = read;
}

// The item columns are selected under their bare names because readDetail looks them up that way.
// A query using this selection has to join a table or alias called item.
std::string CDbBagTable::detailSelection() {
  std::string text = std::string(kTable) + ".*";
  for (const char* c : {"item_part", "item_title", "item_image", "item_RelevanceType", "item_del", "item_RelevanceId"})
    text += std::string(", item.") + c + " AS " + c;
  return text;
}

void CDbBagTable::readDetail(const sqlite3xx::result& r, size_t index, tBagItemInfo& detail) {
  const sqlite3xx::tuple t = r[index];
  auto i = [&](const char* name) { return t.as_int(r.column_number(name)); };
  auto s = [&](const char* name) { return utf2mbcString(t.as_string(r.column_number(name))); };
  tBagItemInfo read;
  read.objectId = i(kNames[kObjectId]);
  read.itemId = i(kNames[kItemId]);
  read.part = i("item_part");
  read.title = s("item_title");
  read.image = s("item_image");
  read.expiry = s(kNames[kExpireDay]);
  read.nums = i(kNames[kNums]);
  read.state = i(kNames[kState]);
  read.del = i("item_del");
  read.relevanceType = i("item_RelevanceType");
  read.relevanceId = i("item_RelevanceId");
  detail = read;
}

// Both statements take the same seven values in a different order: an insert binds the object id
// first, an update binds it seventh, after the six values it sets. The user index comes from
// getUserIndex, read once for the batch, so rows are filed under the current user and not under
// anything in tBagInfo.
int CDbBagTable::writeRows(const char* transaction, const char* label, int statement,
                           const std::vector<tBagInfo>& rows) {
  const int user = getUserIndex();
  return store::run(m_connection, transaction, label, [&](sqlite3xx::transaction& tx) {
    for (const tBagInfo& row : rows) {
      sqlite3xx::prepare::invocation call = tx.prepared(m_statements[statement]);
      if (statement == kInsertBagItem) call.setparam(row.objectId, true);
      call.setparam(row.itemId, true)
          .setparam(mbc2utfString(row.expiry), true)
          .setparam(row.nums, true)
          .setparam(row.state, true)
          .setparam(row.used, true)
          .setparam(user, true);
      if (statement == kUpdateBagItem) call.setparam(row.objectId, true);
      call.exec();
    }
    return 0;
  });
}

int CDbBagTable::insertRow(const tBagInfo& row) {
  return writeRows("insert_bag_item", "CDbBagTable::insertRow error ", kInsertBagItem, {row});
}

int CDbBagTable::insertRow(const std::vector<tBagInfo>& rows) {
  return writeRows("insert_bag_item", "CDbBagTable::insertRow error ", kInsertBagItem, rows);
}

int CDbBagTable::updateRow(const tBagInfo& row) {
  return writeRows("update_bag_item", "CDbBagTable::updateRow error ", kUpdateBagItem, {row});
}

int CDbBagTable::updateBagInfo(const std::vector<tBagInfo>& rows) {
  return writeRows("update_bag_info", "CDbBagTable::updateBagInfo error ", kUpdateBagItem, rows);
}

// Runs the prepared delete once per id inside one transaction. The match is on the object id; the
// current user plays no part, unlike in clearBag.
int CDbBagTable::deleteIds(const char* transaction, const char* label, const std::vector<int>& objectIds) {
  return store::run(m_connection, transaction, label, [&](sqlite3xx::transaction& tx) {
    for (const int id : objectIds) tx.prepared(m_statements[kDeleteByObjectID]).setparam(id, true).exec();
    return 0;
  });
}

int CDbBagTable::deleteRow(int objectId) {
  return deleteIds("delete_bag_item", "CDbBagTable::deleteRow error ", {objectId});
}

int CDbBagTable::delete_bag_info(const std::vector<int>& objectIds) {
  return deleteIds("delete_bag_info", "CDbBagTable::delete_bag_info error ", objectIds);
}

int CDbBagTable::clearBag() {
  const int user = getUserIndex();
  return store::run(m_connection, "clear_bag", "CDbBagTable::clearBag error ", [&](sqlite3xx::transaction& tx) {
    const std::string text = std::string("DELETE FROM ") + kTable + " WHERE " + m_names[kUserIdx] + "=$1";
    store::statement(*m_connection, tx, text).setparam(user, true).exec();
    return 0;
  });
}

// The lookup gives -2 when no row has this id, and row then keeps what it held.
int CDbBagTable::queryRow(int objectId, tBagInfo& row) {
  return store::run(m_connection, "query_bag_item", "CDbBagTable::queryRow error ", [&](sqlite3xx::transaction& tx) {
    const sqlite3xx::result r = tx.prepared(m_statements[kQueryByObjectID]).setparam(objectId, true).exec();
    if (r.size() == 0) return -2;
    readRow(r, 0, row);
    return 0;
  });
}

// Appends the current user's rows to what the vector already holds; a caller wanting a fresh list
// clears it first.
int CDbBagTable::getBagInfo(std::vector<tBagInfo>& rows) {
  const int user = getUserIndex();
  return store::run(m_connection, "getBagInfo", "CDbBagTable::getBagInfo error ", [&](sqlite3xx::transaction& tx) {
    const std::string text = std::string("SELECT * FROM ") + kTable + " WHERE " + m_names[kUserIdx] + " = $1";
    const sqlite3xx::result r = store::statement(*m_connection, tx, text).setparam(user, true).exec();
    for (size_t i = 0; i < r.size(); ++i) {
      tBagInfo row;
      readRow(r, i, row);
      rows.push_back(row);
    }
    return 0;
  });
}

// Expiry is a state of 0 on the row; the row itself, its expiry day and its count stay.
int CDbBagTable::expiredBagItem(int objectId) {
  return store::run(
      m_connection, "expired_bag_item", "CDbBagTable::expiredBagItem error ", [&](sqlite3xx::transaction& tx) {
        const std::string text =
            std::string("update ") + kTable + " set " + m_names[kState] + " = 0 where " + m_names[kObjectId] + " = $1";
        store::statement(*m_connection, tx, text).setparam(objectId, true).exec();
        return 0;
      });
}
