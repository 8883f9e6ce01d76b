#include "clientkit/StoreDoubles.h"

namespace kit {

int RecCDbBagTable::getBagDetail(int itemId, tBagItemInfo& detail) {
  rec<void>("getBagDetail", itemId);
  auto found = entries.find(itemId);
  if (found == entries.end()) return -1;
  detail = found->second;
  return 0;
}

int RecCStorageDb::queryItem(int itemId, _tDbItem& row) {
  rec<void>("queryItem", itemId);
  if (broken.count(itemId)) return -1;
  auto found = rows.find(itemId);
  if (found == rows.end()) return -2;
  row = found->second;
  return 0;
}

bool RecCStorageDb::isExpired(int objectId, int& itemId) {
  itemId = 0;
  return rec<bool>("isExpired", objectId);
}

_tDbItem itemRow(int itemId, int partType) {
  _tDbItem row;
  row.id = itemId;
  row.part = partType;
  return row;
}

}  // namespace kit
