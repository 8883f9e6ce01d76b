#pragma once
// Table "bag" of the item database: its columns, its prepared statements, the index of
// the user whose rows the operations work on, and the operations that touch only this
// table. Each runs in one transaction of its own.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "lumora/stores/BagRecords.h"
#include "lumora/stores/StorageCommon.h"

namespace sqlite3xx {
class connection;
class result;
}  // namespace sqlite3xx

class CDbBagTable {
 public:
  static constexpr const char* kTable = "bag";
  enum { kObjectId, kItemId, kExpireDay, kNums, kState, kUsed, kUserIdx, kColumns };

  CDbBagTable();
  virtual ~CDbBagTable() = default;
  CDbBagTable(const CDbBagTable&) = delete;
  CDbBagTable& operator=(const CDbBagTable&) = delete;

  // Borrowed from the owning store; null until it is open.
  void setConnection(sqlite3xx::connection* connection) { m_connection = connection; }
  const std::vector<_tDbColumn>& columns() const { return m_columns; }
  const std::string& column(int i) const { return m_names[i]; }
  const std::string& statement(int i) const { return m_statements[i]; }
  // Prepares the four statements; -1 without columns or connection.
  int setSQLPrepareOperate();

  // The user whose rows the per-user operations see and every written row takes; set
  // from another thread than the one running the operations.
  void setUserIndex(int index) { m_userIndex.store(index); }
  int getUserIndex() const { return m_userIndex.load(); }

  // 0, or -1 after a database error (nothing of a list is then kept).
  int insertRow(const tBagInfo& row);
  int insertRow(const std::vector<tBagInfo>& rows);
  int updateRow(const tBagInfo& row);
  int updateBagInfo(const std::vector<tBagInfo>& rows);
  int deleteRow(int objectId);
  int delete_bag_info(const std::vector<int>& objectIds);
  // Deletes every row of the current user.
  int clearBag();
  // 0 filled; -2 no such row (the record untouched); -1 database error.
  int queryRow(int objectId, tBagInfo& row);
  // Appends the current user's rows.
  int getBagInfo(std::vector<tBagInfo>& rows);
  // Sets the row's state to 0.
  int expiredBagItem(int objectId);

  // A result row read into a record by column name, texts in GBK.
  static void readRow(const sqlite3xx::result& r, size_t index, tBagInfo& row);
  // A row of the bag-with-item selection below read into a record.
  static void readDetail(const sqlite3xx::result& r, size_t index, tBagItemInfo& detail);
  // Every bag column, then the item columns of a joined row.
  static std::string detailSelection();

  enum { kQueryByObjectID, kInsertBagItem, kUpdateBagItem, kDeleteByObjectID };  // statement(i)

 private:
  // Runs one prepared write per record in one transaction.
  int writeRows(const char* transaction, const char* label, int statement, const std::vector<tBagInfo>& rows);
  int deleteIds(const char* transaction, const char* label, const std::vector<int>& objectIds);

  std::string m_names[kColumns];
  std::vector<_tDbColumn> m_columns;
  std::string m_statements[4];
  sqlite3xx::connection* m_connection = nullptr;
  std::atomic<int32_t> m_userIndex{0};
};
