#pragma once
// Table "item" of the item database: its columns, its prepared statements and the row
// operations. The writes run inside the caller's transaction.
#include <map>
#include <string>
#include <vector>

#include "lumora/stores/DbItem.h"
#include "lumora/stores/StorageCommon.h"
#include "sqlkit/sqlite3xx.h"

typedef std::map<int, _tDbItem> tDbItemMap;

class CDbItemTable {
 public:
  static constexpr const char* kTable = "item";
  static const int kColumns = 27;

  CDbItemTable();

  // Borrowed from the owning store; null until it is open.
  void setConnection(sqlite3xx::connection* connection) { m_connection = connection; }
  const std::vector<_tDbColumn>& columns() const { return m_columns; }
  const std::string& statement(int i) const { return m_statements[i]; }

  // Prepares the four statements; -1 without columns or connection.
  int setSQLPrepareOperate();

  // 0 found and filled; -2 no such row (the record untouched); -1 database error.
  int queryRow(int itemId, _tDbItem& row);
  // Adds every row to the map; an id already there keeps its entry.
  int queryAllItem(tDbItemMap& items);
  // Within the caller's transaction, which a failure aborts.
  int insertRowNotCommit(sqlite3xx::transaction& tx, const _tDbItem& row);
  int updateRowNotCommit(sqlite3xx::transaction& tx, const _tDbItem& row);
  int deleteRowNotCommit(sqlite3xx::transaction& tx, int itemId);
  // 0 equal; -1 only the image digest differs; -2 another field differs.
  static int compareRow(const _tDbItem& stored, const _tDbItem& fresh);

  enum { kQueryByItemId, kInsertItem, kUpdateItem, kDeleteByItemId };  // statement(i)

  // A result row read into the record by column name, texts in GBK; the mesh is kept, and
  // so is the image digest when it is not to be read. Whole or not at all.
  void fill(const sqlite3xx::result& r, size_t index, _tDbItem& row, bool digest = true) const;

 private:
  // Binds columns first..last (1-based, table order) of the row.
  void bindColumns(sqlite3xx::prepare::invocation& call, const _tDbItem& row, int first, int last) const;

  std::string m_names[kColumns];  // in table order
  std::vector<_tDbColumn> m_columns;
  std::string m_statements[4];
  sqlite3xx::connection* m_connection = nullptr;
};
