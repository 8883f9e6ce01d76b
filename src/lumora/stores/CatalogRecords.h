#pragma once
// Records of the shop catalogues: flowers ("shop_gift.xml", goods 100001..200000), gift
// props ("shop_gift_prop.xml") and stamps ("stamp_items.xml", goods 300001..400000).
#include <string>

struct _tGiftCatalogItem {
  int id = 0;
  std::string itemName;
  std::string picName;
  std::string unitName;
  int itemValue = 0;
  int flag = 0;
  int id3DLv[5] = {0, 0, 0, 0, 0};
  int endpoint[5] = {0, 0, 0, 0, 0};
};

struct _tGiftPropCatalogItem {
  int id = 0;
  std::string title;
  std::string picName;
  std::string unitName;
  int cash = 0;
  int id3DLv[5] = {0, 0, 0, 0, 0};
  int endpoint[5] = {0, 0, 0, 0, 0};
};

struct _tStampCatalogItem {
  int id = 0;
  std::string name;
  std::string pic;
  int gold = 0;
};
