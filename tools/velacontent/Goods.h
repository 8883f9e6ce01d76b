#pragma once
// The goods of the default content: the shop's items with their kinds, parts and
// colours, the menus that group them, and the files written from them.
#include <cstdint>
#include <string>
#include <vector>

namespace velacontent {

// What a goods picture shows.
enum class Shape {
  Hair,
  Cap,
  SunHat,
  TopHat,
  Beanie,
  Face,
  Top,
  Dress,
  Trousers,
  Skirt,
  Shoes,
  Gloves,
  Speaker,
  Card,
  Flower,
  Heart,
  Star
};

struct Good {
  int id;
  const char* title;  // UTF-8
  const char* about;  // UTF-8, what the item looks like
  int gender;         // 1 male, 2 female, 0 both
  int type;           // item_type
  int part;           // the avatar slot, 0 for none
  int coin;
  int vip;
  uint32_t colour;  // 0xRRGGBB
  Shape shape;
};

// A gift of the shop's gift catalogue; its picture is drawn like a good's.
struct Gift {
  int id;             // 100001 to 200000
  const char* name;   // UTF-8
  const char* unit;   // UTF-8
  const char* intro;  // UTF-8
  int value;
  bool silver;  // paid in silver, else gold
  int kind;     // 1 or 2
  int luxury;
  uint32_t colour;
  Shape shape;
};

struct GoodsMenu {
  int id;             // db_id: the item type or parent type
  int parent;         // 0 for a first-menu entry
  const char* title;  // UTF-8
  // ui_id: what the windows send, the sheet for a first-menu entry and the category
  // radio's number for a second-menu entry.
  int ui;
};

const std::vector<Good>& defaultGoods();
const std::vector<Gift>& defaultGifts();
// First-menu entries (parent types) and second-menu entries (item types).
const std::vector<GoodsMenu>& goodsMenus();
// The item card's description: for whom (男款, 女款 or 男女通用 for what is worn),
// the menu it is sold under and what it looks like.
std::string goodIntro(const Good& good);
// "<id>.png", as the shop and the item table name a picture.
std::string pictureName(int id);

}  // namespace velacontent
