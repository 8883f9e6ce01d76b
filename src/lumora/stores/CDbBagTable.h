#pragma once
// Table "bag" of the item database: its columns, its prepared statements and the index
// of the user whose entries the bag operations work on.
#include <string>
#include <vector>

#include "lumora/stores/BagRecords.h"
#include "lumora/stores/StorageCommon.h"

namespace sqlite3xx {
class connection;
}

class CDbBagTable {
 public:
  static constexpr const char* kTable = "bag";

  CDbBagTable();
  virtual ~CDbBagTable() = default;
  CDbBagTable(const CDbBagTable&) = delete;
  CDbBagTable& operator=(const CDbBagTable&) = delete;

  // Borrowed from the owning store; null until it is open.
  void setConnection(sqlite3xx::connection* connection) { m_connection = connection; }
  const std::vector<_tDbColumn>& columns() const { return m_columns; }
  const std::string& statement(int i) const { return m_statements[i]; }
  // Prepares the four statements; -1 without columns or connection.
  int setSQLPrepareOperate();

  void setUserIndex(int index) { m_userIndex = index; }
  int getUserIndex() const { return m_userIndex; }

  // 0 when the bag holds the item (detail filled), nonzero otherwise.
  virtual int getBagDetail(int itemId, tBagItemInfo& detail);

 private:
  std::vector<_tDbColumn> m_columns;
  std::string m_statements[4];
  sqlite3xx::connection* m_connection = nullptr;
  int m_userIndex = 0;
};
