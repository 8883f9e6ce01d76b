/*
 * Maps item records to a 27-column SQLite table and back. fill turns a result row into a record
 * and bindColumns passes a record to a statement, both by column position, so the two have to
 * change together. The queries open and commit their own transactions. The insert, update and
 * delete calls work inside one the caller opened, leave the commit to the caller, and abort it on
 * failure through write. compareRow grades how far two records differ.
 */
#include "lumora/stores/CDbItemTable.h"

#include <cstdio>

namespace {

// Columns in table order.
const char* const kNames[CDbItemTable::kColumns] = {
    "item_id",     "item_name",      "item_title",    "item_gender",        "item_type",        "item_part",
    "money_type",  "item_coin",      "item_days",     "item_discount",      "item_expiry_date", "item_image",
    "item_status", "item_recommend", "item_vip",      "item_intro",         "item_sort",        "item_tags",
    "item_use",    "item_hit",       "item_add",      "item_RelevanceType", "item_RelevanceId", "item_hot",
    "item_auto",   "item_del",       "item_image_md5"};
// Entry n is the type of kNames[n]: entry 7 is DOUBLE for item_coin, which fill reads as d(7) and
// bindColumns writes as case 8.
const char* const kTypes[CDbItemTable::kColumns] = {
    "INTEGER", "TEXT",     "TEXT",    "INTEGER", "INTEGER", "INTEGER", "INTEGER", "DOUBLE",  "INTEGER",
    "DOUBLE",  "DATETIME", "TEXT",    "INTEGER", "INTEGER", "INTEGER", "TEXT",    "INTEGER", "TEXT",
    "INTEGER", "INTEGER",  "INTEGER", "INTEGER", "INTEGER", "INTEGER", "INTEGER", "INTEGER", "TEXT"};

}  // namespace

CDbItemTable::CDbItemTable() : m_statements{"QueryByItemId", "InsertItem", "UpdateItem", "DeleteByItemId"} {
  for (int i = 0; i < kColumns; ++i) {
    m_names[i] = kNames[i];
    m_columns.emplace_back(kNames[i], kTypes[i], i == 0 ? "PRIMARY KEY" : "");
  }
}

// Gives -1 while no connection is set. Picking the names by constant keeps the order handed on
// independent of how m_statements is laid out.
int CDbItemTable::setSQLPrepareOperate() {
  if (m_columns.empty() || !m_connection) return -1;
  // Names in the order query, insert, update, delete.
  const std::string names[4] = {m_statements[kQueryByItemId], m_statements[kInsertItem], m_statements[kUpdateItem],
                                m_statements[kDeleteByItemId]};
  prepareTableStatements(*m_connection, kTable, m_columns, names);
  return 0;
}

// Column numbers count from 0 here and are resolved by name, so the result's column order does not
// matter. The row argument is input as well as output: what is not read from the table is carried
// over from it.
void CDbItemTable::fill(const sqlite3xx::result& r, size_t index, _tDbItem& row, bool digest) const {
  const sqlite3xx::tuple t = r[index];
  auto i = [&](int c) { return t.as_int(r.column_number(m_names[c])); };
  auto d = [&](int c) { return t.as_double(r.column_number(m_names[c])); };
  auto s = [&](int c) { return utf2mbcString(t.as_string(r.column_number(m_names[c]))); };
  _tDbItem item;
  item.id = i(0);
  item.name = s(1);
  item.title = s(2);
  item.gender = i(3);
  item.type = i(4);
  item.part = i(5);
  item.moneyType = i(6);
  item.coin = d(7);
  item.days = i(8);
  item.discount = d(9);
  item.expiryDate = s(10);
  item.image = s(11);
  item.status = i(12);
  item.recommend = i(13);
  item.vip = i(14);
  item.intro = s(15);
  item.sort = i(16);
  item.tags = s(17);
  item.use = i(18);
  item.hit = i(19);
  item.add = i(20);
  item.relevanceType = i(21);
  item.relevanceId = i(22);
  item.hot = i(23);
  item.autoUse = i(24);
  item.del = i(25);
  // With digest false the stored digest is not read and the caller's value survives.
  item.imageDigest = digest ? s(26) : row.imageDigest;
  // The table has no mesh column; without this copy the assignment below would wipe the caller's
  // mesh.
  item.mesh = row.mesh;
  // Whole or not at all: a field that does not read leaves the record as it was.
  row = item;
}

// Binds columns first to last, both included, counted from 1, so column c is kNames[c - 1]: case 2
// is item_name. The values go to the statement one after another, which makes the loop's order the
// parameter order.
void CDbItemTable::bindColumns(sqlite3xx::prepare::invocation& call, const _tDbItem& row, int first, int last) const {
  for (int c = first; c <= last; ++c) {
    switch (c) {
      case 1: call.setparam(row.id, true); break;
      case 2: call.setparam(mbc2utfString(row.name), true); break;
      case 3: call.setparam(mbc2utfString(row.title), true); break;
      case 4: call.setparam(row.gender, true); break;
      case 5: call.setparam(row.type, true); break;
      case 6: call.setparam(row.part, true); break;
      case 7: call.setparam(row.moneyType, true); break;
      case 8: call.setparam(row.coin, true); break;
      case 9: call.setparam(row.days, true); break;
      case 10: call.setparam(row.discount, true); break;
      case 11: call.setparam(mbc2utfString(row.expiryDate), true); break;
      case 12: call.setparam(mbc2utfString(row.image), true); break;
      case 13: call.setparam(row.status, true); break;
      case 14: call.setparam(row.recommend, true); break;
      case 15: call.setparam(row.vip, true); break;
      case 16: call.setparam(mbc2utfString(row.intro), true); break;
      case 17: call.setparam(row.sort, true); break;
      case 18: call.setparam(mbc2utfString(row.tags), true); break;
      case 19: call.setparam(row.use, true); break;
      case 20: call.setparam(row.hit, true); break;
      case 21: call.setparam(row.add, true); break;
      case 22: call.setparam(row.relevanceType, true); break;
      case 23: call.setparam(row.relevanceId, true); break;
      case 24: call.setparam(row.hot, true); break;
      case 25: call.setparam(row.autoUse, true); break;
      case 26: call.setparam(row.del, true); break;
      case 27: call.setparam(mbc2utfString(row.imageDigest), true); break;
      default: break;
    }
  }
}

// A failure inside the open transaction has to abort it, while a failure to open it leaves nothing
// to abort, hence the two handlers. An abort that throws lands in the outer one, so the caller
// still gets -1.
int CDbItemTable::queryRow(int itemId, _tDbItem& row) {
  if (!m_connection) return -1;
  const char* label = "CDbItemTable::queryRow error ";
  try {
    sqlite3xx::transaction tx(*m_connection, "query_item_info");
    try {
      const sqlite3xx::result r = tx.prepared(m_statements[kQueryByItemId]).setparam(itemId, true).exec();
      if (r.size() == 0) {
        // A missing id is a normal outcome: the transaction is committed, and -2 sets it apart
        // from an error.
        tx.commit();
        return -2;
      }
      fill(r, 0, row);
      tx.commit();
      return 0;
    } catch (const std::exception& e) {
      logStoreError(label, e.what());
      tx.abort();
      return -1;
    }
  } catch (const std::exception& e) {
    logStoreError(label, e.what());
    return -1;
  }
}

int CDbItemTable::queryAllItem(tDbItemMap& items) {
  if (!m_connection) return -1;
  const char* label = "CDbItemTable::queryAllItem error ";
  try {
    sqlite3xx::transaction tx(*m_connection, "query_all_item");
    try {
      char text[64];
      std::snprintf(text, sizeof text, "SELECT * FROM %s", kTable);
      const sqlite3xx::result r = tx.exec(text);
      // Collected apart and merged after the commit, so a row that fails to read leaves items as
      // it was.
      tDbItemMap read;
      for (size_t i = 0; i < r.size(); ++i) {
        _tDbItem item;
        fill(r, i, item);
        read.emplace(item.id, item);
      }
      tx.commit();
      // emplace does not overwrite: an id already in items keeps its old record.
      for (auto& entry : read) items.emplace(entry.first, entry.second);
      return 0;
    } catch (const std::exception& e) {
      logStoreError(label, e.what());
      tx.abort();
      return -1;
    }
  } catch (const std::exception& e) {
    logStoreError(label, e.what());
    return -1;
  }
}

namespace {

// Runs one write in the caller's transaction: a failure is logged and aborts it.
template <class F>
int write(sqlite3xx::transaction& tx, const char* label, F&& f) {
  try {
    f();
    return 0;
  } catch (const std::exception& e) {
    logStoreError(label, e.what());
    // A failure of the abort itself is swallowed, so the caller gets -1 rather than an exception.
    try {
      tx.abort();
    } catch (const std::exception&) {
    }
    return -1;
  }
}

}  // namespace

int CDbItemTable::insertRowNotCommit(sqlite3xx::transaction& tx, const _tDbItem& row) {
  return write(tx, "CDbItemTable::insertRowNotCommit error ", [&] {
    sqlite3xx::prepare::invocation call = tx.prepared(m_statements[kInsertItem]);
    bindColumns(call, row, 1, kColumns);
    call.exec();
  });
}

int CDbItemTable::updateRowNotCommit(sqlite3xx::transaction& tx, const _tDbItem& row) {
  return write(tx, "CDbItemTable::updateRowNotCommit error ", [&] {
    sqlite3xx::prepare::invocation call = tx.prepared(m_statements[kUpdateItem]);
    // Columns 2 to 27 fill parameters 1 to 26, and the id follows as number 27, the key.
    bindColumns(call, row, 2, kColumns);
    call.setparam(row.id, true);
    call.exec();
  });
}

int CDbItemTable::deleteRowNotCommit(sqlite3xx::transaction& tx, int itemId) {
  return write(tx, "CDbItemTable::deleteRowNotCommit error ",
               [&] { tx.prepared(m_statements[kDeleteByItemId]).setparam(itemId, true).exec(); });
}

// Gives 0 for equal records, -1 when the image digest is the one difference, and -2 when any other
// compared field differs, whatever the digest: a new price together with a new digest gives -2.
// The id and the mesh are not compared.
int CDbItemTable::compareRow(const _tDbItem& a, const _tDbItem& b) {
  const bool same = a.name == b.name && a.title == b.title && a.gender == b.gender && a.type == b.type &&
                    a.part == b.part && a.moneyType == b.moneyType && a.coin == b.coin && a.days == b.days &&
                    a.discount == b.discount && a.expiryDate == b.expiryDate && a.image == b.image &&
                    a.status == b.status && a.recommend == b.recommend && a.vip == b.vip && a.intro == b.intro &&
                    a.sort == b.sort && a.tags == b.tags && a.use == b.use && a.hit == b.hit && a.add == b.add &&
                    a.relevanceType == b.relevanceType && a.relevanceId == b.relevanceId && a.hot == b.hot &&
                    a.autoUse == b.autoUse && a.del == b.del;
  if (!same) return -2;
  return a.imageDigest == b.imageDigest ? 0 : -1;
}
