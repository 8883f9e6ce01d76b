#pragma once
// Recording definitions of the client stores with settable answers: calls go to the kit's
// call log; rows and bag entries are what the test puts in.
#include <map>

#include "clientkit/Recording.h"
#include "lumora/stores/CDbBagTable.h"
#include "lumora/stores/CStorageDb.h"

namespace kit {

class RecCDbBagTable : public CDbBagTable, public Double {
 public:
  explicit RecCDbBagTable(CallLog* log) : Double(log, "CDbBagTable", "CDbBagTable") {}
  int getBagDetail(int itemId, tBagItemInfo& detail) override;
  // The bag entries by item id.
  std::map<int, tBagItemInfo> entries;
};

class RecCStorageDb : public CStorageDb, public Double {
 public:
  explicit RecCStorageDb(CallLog* log) : Double(log, "CStorageDb", "CStorageDb"), bag(log) {}
  int open() override {
    rec<void>("open");
    return 0;
  }
  int queryItem(int itemId, _tDbItem& row) override;
  CDbBagTable* getBagTable() override { return &bag; }
  void expiredBagItem(int objectId) override { rec<void>("expiredBagItem", objectId); }
  bool isExpired(int objectId, int& itemId) override;
  void deleteBagRow(int objectId) override { rec<void>("deleteBagRow", objectId); }

  // The item table's rows by item id; an id without a row answers -2, one in `broken` -1.
  std::map<int, _tDbItem> rows;
  std::map<int, bool> broken;
  RecCDbBagTable bag;
};

// An item row of the part type.
_tDbItem itemRow(int itemId, int partType);

}  // namespace kit
