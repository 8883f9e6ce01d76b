#include "velacontent/Goods.h"

namespace velacontent {

namespace {

enum { kBoth = 0, kMale = 1, kFemale = 2 };
enum { kClothes = 1, kProps = 2, kVip = 3 };
enum { kHair = 11, kTop = 12, kLegs = 13, kShoes = 14, kSpeaker = 21, kVipMonth = 37, kVipYear = 38 };
enum { kPartHair = 1, kPartTop = 2, kPartLegs = 3, kPartShoes = 4 };

}  // namespace

const std::vector<Good>& defaultGoods() {
  static const std::vector<Good> goods = {
      {1001, u8"清爽短发", kMale, kHair, kPartHair, 300, 0, 0x5A3A1E, Shape::Hair},
      {1002, u8"黑色长发", kFemale, kHair, kPartHair, 400, 0, 0x1A1A1A, Shape::Hair},
      {1003, u8"金色马尾", kFemale, kHair, kPartHair, 600, 1, 0xD8B040, Shape::Hair},
      {1101, u8"红色T恤", kBoth, kTop, kPartTop, 200, 0, 0xC82828, Shape::Top},
      {1102, u8"蓝色衬衫", kMale, kTop, kPartTop, 350, 0, 0x3060C0, Shape::Top},
      {1103, u8"粉色连衣裙", kFemale, kTop, kPartTop, 800, 1, 0xF080B0, Shape::Dress},
      {1201, u8"牛仔裤", kBoth, kLegs, kPartLegs, 300, 0, 0x24366E, Shape::Trousers},
      {1202, u8"卡其短裤", kMale, kLegs, kPartLegs, 250, 0, 0xB8A070, Shape::Trousers},
      {1203, u8"紫色短裙", kFemale, kLegs, kPartLegs, 300, 0, 0x8040A0, Shape::Skirt},
      {1301, u8"白色运动鞋", kBoth, kShoes, kPartShoes, 250, 0, 0xF0F0F0, Shape::Shoes},
      {1302, u8"黑色皮鞋", kMale, kShoes, kPartShoes, 450, 0, 0x202020, Shape::Shoes},
      {1303, u8"红色高跟鞋", kFemale, kShoes, kPartShoes, 500, 0, 0xD02030, Shape::Shoes},
      {2101, u8"小喇叭", kBoth, kSpeaker, 0, 100, 0, 0xF09020, Shape::Speaker},
      {2102, u8"大喇叭", kBoth, kSpeaker, 0, 500, 0, 0xE0C020, Shape::Speaker},
      {3701, u8"VIP月卡", kBoth, kVipMonth, 0, 1000, 0, 0xC0A040, Shape::Card},
      {3801, u8"VIP年卡", kBoth, kVipYear, 0, 10000, 0, 0x8030C0, Shape::Card},
  };
  return goods;
}

const std::vector<Gift>& defaultGifts() {
  static const std::vector<Gift> gifts = {
      {100001, u8"玫瑰", u8"朵", 10, false, 1, 0, 0xD01830, Shape::Flower},
      {100002, u8"爱心", u8"个", 100, true, 1, 0, 0xF04880, Shape::Heart},
      {100003, u8"掌声", u8"次", 50, true, 2, 0, 0xF0C020, Shape::Star},
      {100004, u8"百合", u8"束", 100, false, 1, 1, 0xF4F4E8, Shape::Flower},
  };
  return gifts;
}

const std::vector<GoodsMenu>& goodsMenus() {
  static const std::vector<GoodsMenu> menus = {
      {kClothes, 0, u8"服饰"},       {kProps, 0, u8"道具"},        {kVip, 0, u8"VIP"},
      {kHair, kClothes, u8"发型"},   {kTop, kClothes, u8"上衣"},   {kLegs, kClothes, u8"下装"},
      {kShoes, kClothes, u8"鞋子"},  {kSpeaker, kProps, u8"喇叭"}, {kVipMonth, kVip, u8"VIP月卡"},
      {kVipYear, kVip, u8"VIP年卡"},
  };
  return menus;
}

std::string pictureName(int id) { return std::to_string(id) + ".png"; }

}  // namespace velacontent
