#pragma once
// Bag rows: as the network bag events carry them, and joined with their item.
#include <string>

#include "net/NetRecords.h"

// One bag row of the network bag events: object id, item id, expiry text, count, state,
// used flag.
typedef Net::_tNetBagItem tBagInfo;

// A bag row with its item's part type.
struct tBagItemInfo {
  int objectId = 0;
  int itemId = 0;
  int itemPart = 0;
  std::string expiry;
  int count = 0;
  int state = 0;
  int used = 0;
};
