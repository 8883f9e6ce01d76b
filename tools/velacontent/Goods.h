#pragma once
// The goods of the default content: the shop's items with their kinds, parts and
// colours, the menus that group them, and the files written from them.
#include <cstdint>
#include <string>
#include <vector>

namespace velacontent {

// What a goods picture shows.
enum class Shape { Hair, Top, Dress, Trousers, Skirt, Shoes, Speaker, Card, Flower, Heart, Star };

struct Good {
  int id;
  const char* title;  // UTF-8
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
  int id;            // 100001 to 200000
  const char* name;  // UTF-8
  const char* unit;  // UTF-8
  int value;
  bool silver;  // paid in silver, else gold
  int kind;     // 1 or 2
  int luxury;
  uint32_t colour;
  Shape shape;
};

struct GoodsMenu {
  int id;             // ui_id and db_id
  int parent;         // 0 for a first-menu entry
  const char* title;  // UTF-8
};

const std::vector<Good>& defaultGoods();
const std::vector<Gift>& defaultGifts();
// First-menu entries (parent types) and second-menu entries (item types).
const std::vector<GoodsMenu>& goodsMenus();
// "<id>.png", as the shop and the item table name a picture.
std::string pictureName(int id);

}  // namespace velacontent
