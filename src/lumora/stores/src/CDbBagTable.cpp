#include "lumora/stores/CDbBagTable.h"

CDbBagTable::CDbBagTable() : m_statements{"QueryByObjectID", "InsertBagItem", "UpdateBagItem", "DeleteByObjectID"} {
  m_columns = {{"object_id", "INTEGER", "PRIMARY KEY"}, {"item_id", "INTEGER"}, {"expire_day", "DATETIME"},
               {"nums", "INTEGER"},  {"state", "INTEGER"}, {"used", "INTEGER"}, {"user_idx", "INTEGER"}};
}

int CDbBagTable::setSQLPrepareOperate() {
  if (m_columns.empty() || !m_connection) return -1;
  prepareTableStatements(*m_connection, kTable, m_columns, m_statements);
  return 0;
}

// The bag's rows come with the bag operations; until then it holds nothing.
int CDbBagTable::getBagDetail(int, tBagItemInfo&) { return -1; }
