#pragma once
// Bag rows: one row of table "bag", and a row joined with its item.
#include <string>

// One bag row: object id, item id, expiry text (GBK), count, state, used mark.
struct tBagInfo {
  int objectId = 0;
  int itemId = 0;
  std::string expiry;
  int nums = 0;
  int state = 0;
  int used = 0;
};

// A bag row with the item fields the pack window shows.
struct tBagItemInfo {
  tBagItemInfo() : itemId(0), nums(0), state(0), del(0), relevanceType(0), relevanceId(0) {}

  int objectId = 0;  // set by the filler
  int itemId;
  std::string title;
  std::string image;
  std::string expiry;
  int nums;
  int state;
  int del;  // column item_del
  int relevanceType;
  int relevanceId;
  int part = 0;  // column item_part; set by the filler
};
