#pragma once
// The item and bag store over the local database.
#include <memory>

#include "lumora/stores/CDbBagTable.h"
#include "lumora/stores/DbItem.h"

class CStorageDb {
 public:
  CStorageDb();
  virtual ~CStorageDb();
  CStorageDb(const CStorageDb&) = delete;
  CStorageDb& operator=(const CStorageDb&) = delete;

  virtual bool open();
  virtual void close();
  void setUserId(int userId) { m_userId = userId; }
  int getUserId() const { return m_userId; }

  // 0 with the row filled, -2 when the item table has no row for it, -1 on a database error.
  virtual int queryItem(int itemId, _tDbItem& row);
  virtual CDbBagTable* getBagTable();
  virtual void expiredBagItem(int objectId);
  // Whether the bag row has expired; its item id goes to itemId.
  virtual bool isExpired(int objectId, int& itemId);
  virtual void deleteBagRow(int objectId);

 protected:
  int m_userId = 0;

 private:
  std::unique_ptr<CDbBagTable> m_bag;
};
