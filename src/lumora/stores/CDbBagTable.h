#pragma once
// The bag table of the item store.
#include "lumora/stores/BagRecords.h"

class CDbBagTable {
 public:
  CDbBagTable() = default;
  virtual ~CDbBagTable() = default;
  CDbBagTable(const CDbBagTable&) = delete;
  CDbBagTable& operator=(const CDbBagTable&) = delete;

  // 0 when the bag holds the item (detail filled), nonzero otherwise.
  virtual int getBagDetail(int itemId, tBagItemInfo& detail);
};
