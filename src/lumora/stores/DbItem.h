#pragma once
// One row of the local item table.
#include <string>

struct _tDbItem {
  int id = 0;
  std::string name;
  std::string title;
  int gender = 0;  // 1 male, 2 female, anything else both
  int type = 0;
  int part = 0;  // column "item_part": the item's part type
  int moneyType = 0;
  double coin = 0;
  int days = 0;
  double discount = 0;
  std::string expiryDate;
  std::string image;
  int status = 0;
  int recommend = 0;
  int vip = 0;
  std::string intro;
  int sort = 0;
  std::string tags;
  int use = 0;
  int hit = 0;
  int add = 0;
  int relevanceType = 0;
  int relevanceId = 0;
  int hot = 0;
  int autoUse = 0;
  int del = 0;
  std::string imageDigest;
  std::string mesh;
};
