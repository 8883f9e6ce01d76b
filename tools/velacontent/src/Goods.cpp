/*
 * Holds the fixed stock of the shop: the goods, the gifts and the two-level menu, plus the intro
 * text and the picture file name derived from them. The lists are built once on first use and
 * handed out by reference, so callers may keep pointers into them. A good's type code is the id of
 * a second-level menu entry, which is how goodIntro finds its title.
 */
#include "velacontent/Goods.h"

namespace velacontent {

namespace {

// These codes also go into the catalogue as they are, so their numbers must stay.
enum { kBoth = 0, kMale = 1, kFemale = 2 };
enum { kClothes = 1, kProps = 2, kVip = 3 };
// An item's type is one of these; their parents are the three codes above, linked in goodsMenus().
enum { kHair = 11, kTop = 12, kLegs = 13, kShoes = 14, kAccessory = 15, kSpeaker = 21, kVipMonth = 37, kVipYear = 38 };
// A hat is worn in the hair's place, over hair of the body's own.
enum { kPartHair = 1, kPartTop = 2, kPartLegs = 3, kPartShoes = 4, kPartFace = 5, kPartHands = 6 };

}  // namespace

const std::vector<Good>& defaultGoods() {
  // Each row gives id, title, description, gender, type, part, price, VIP flag, colour and shape.
  // The row's place matters: the catalogue takes its sort number and its recommend and hot flags
  // from it, so a row put in the middle shifts those after it. Title and description go into XML
  // attributes as they stand and must hold no &, < or double quote.
  static const std::vector<Good> goods = {
      {1001, u8"清爽短发", u8"利落的栗色短发，清爽精神。", kMale, kHair, kPartHair, 300, 0, 0x8A5A2E, Shape::Hair},
      {1002, u8"黑色长发", u8"柔顺的黑色长发，垂过肩头。", kFemale, kHair, kPartHair, 400, 0, 0x1A1A1A, Shape::Hair},
      {1003, u8"金色马尾", u8"高高扎起的金色马尾，活泼俏皮。", kFemale, kHair, kPartHair, 600, 1, 0xD8B040,
       Shape::Hair},
      {1101, u8"红色T恤", u8"圆领纯棉T恤，鲜亮的红色。", kBoth, kTop, kPartTop, 200, 0, 0xC82828, Shape::Top},
      {1102, u8"蓝色衬衫", u8"修身长袖衬衫，沉稳的蓝色。", kMale, kTop, kPartTop, 350, 0, 0x3060C0, Shape::Top},
      {1103, u8"粉色连衣裙", u8"及膝的粉色连衣裙，登台更显甜美。", kFemale, kTop, kPartTop, 800, 1, 0xF080B0,
       Shape::Dress},
      {1201, u8"牛仔裤", u8"经典直筒牛仔裤，百搭耐穿。", kBoth, kLegs, kPartLegs, 300, 0, 0x24366E, Shape::Trousers},
      {1202, u8"卡其短裤", u8"宽松的卡其色短裤，夏日清凉。", kMale, kLegs, kPartLegs, 250, 0, 0xB8A070,
       Shape::Trousers},
      {1203, u8"紫色短裙", u8"紫色百褶短裙，轻盈灵动。", kFemale, kLegs, kPartLegs, 300, 0, 0x8040A0, Shape::Skirt},
      {1301, u8"白色运动鞋", u8"轻便的白色运动鞋，跳舞也舒适。", kBoth, kShoes, kPartShoes, 250, 0, 0xF0F0F0,
       Shape::Shoes},
      {1302, u8"黑色皮鞋", u8"锃亮的黑色皮鞋，正式场合之选。", kMale, kShoes, kPartShoes, 450, 0, 0x202020,
       Shape::Shoes},
      {1303, u8"红色高跟鞋", u8"红色细跟高跟鞋，舞台上的亮点。", kFemale, kShoes, kPartShoes, 500, 0, 0xD02030,
       Shape::Shoes},
      {1401, u8"红色棒球帽", u8"帽檐朝前的红色棒球帽，压住一头短发。", kBoth, kAccessory, kPartHair, 280, 0, 0xC83030,
       Shape::Cap},
      {1402, u8"草编遮阳帽", u8"宽檐的草编遮阳帽，长发从帽下垂落。", kFemale, kAccessory, kPartHair, 420, 0, 0xE0C890,
       Shape::SunHat},
      {1403, u8"黑色礼帽", u8"高筒窄檐的黑色礼帽，绅士登台之选。", kMale, kAccessory, kPartHair, 520, 1, 0x26262E,
       Shape::TopHat},
      {1404, u8"绿色毛线帽", u8"顶着绒球的绿色毛线帽，冬日暖和。", kBoth, kAccessory, kPartHair, 260, 0, 0x3C9A5A,
       Shape::Beanie},
      {1501, u8"圆脸", u8"圆润的脸庞配一双大眼睛，亲切可爱。", kBoth, kAccessory, kPartFace, 600, 0, 0xEEC6A6,
       Shape::Face},
      {1502, u8"瓜子脸", u8"尖下巴的瓜子脸，细眉弯弯。", kFemale, kAccessory, kPartFace, 800, 1, 0xF6D6C2, Shape::Face},
      {1503, u8"方脸", u8"棱角分明的方脸，浓眉有神。", kMale, kAccessory, kPartFace, 800, 0, 0xD8AC88, Shape::Face},
      {1504, u8"笑脸", u8"眉眼弯弯、嘴角上扬的笑脸，一开口就讨人喜欢。", kBoth, kAccessory, kPartFace, 700, 0, 0xF0CCB0,
       Shape::Face},
      {1601, u8"白色手套", u8"雪白的礼服手套，举起话筒格外醒目。", kBoth, kAccessory, kPartHands, 180, 0, 0xF4F4F4,
       Shape::Gloves},
      {1602, u8"黑色皮手套", u8"贴手的黑色皮手套，长及小臂。", kMale, kAccessory, kPartHands, 320, 0, 0x24242A,
       Shape::Gloves},
      {1603, u8"粉色长手套", u8"过肘的粉色缎面长手套，优雅动人。", kFemale, kAccessory, kPartHands, 360, 0, 0xE04C94,
       Shape::Gloves},
      {2101, u8"小喇叭", u8"喊话道具，发送一条喇叭消息。", kBoth, kSpeaker, 0, 100, 0, 0xF09020, Shape::Speaker},
      {2102, u8"大喇叭", u8"醒目的喊话道具，发送一条大喇叭消息。", kBoth, kSpeaker, 0, 500, 0, 0xE0C020,
       Shape::Speaker},
      {3701, u8"VIP月卡", u8"开通VIP会员一个月。", kBoth, kVipMonth, 0, 1000, 0, 0xC0A040, Shape::Card},
      {3801, u8"VIP年卡", u8"开通VIP会员一年。", kBoth, kVipYear, 0, 10000, 0, 0x8030C0, Shape::Card},
  };
  return goods;
}

// Gift pictures share the folder and the naming of the goods' pictures, so a gift id must never
// equal a good's id.
const std::vector<Gift>& defaultGifts() {
  static const std::vector<Gift> gifts = {
      {100001, u8"玫瑰", u8"朵", u8"一朵红玫瑰，送给唱得动人的歌手。", 10, false, 1, 0, 0xD01830, Shape::Flower},
      {100002, u8"爱心", u8"个", u8"一颗爱心，表达你的喜爱。", 100, true, 1, 0, 0xF04880, Shape::Heart},
      {100003, u8"掌声", u8"次", u8"热烈的掌声，为精彩的演唱喝彩。", 50, true, 2, 0, 0xF0C020, Shape::Star},
      {100004, u8"百合", u8"束", u8"一束洁白的百合，献上祝福。", 100, false, 1, 1, 0xF4F4E8, Shape::Flower},
  };
  return gifts;
}

// Each row gives id, parent, title and the number the windows use; parent 0 marks a first-level
// entry. The titles are also stored as GBK, so they need characters that GBK has.
const std::vector<GoodsMenu>& goodsMenus() {
  // The clothes lists' radios send the categories 2 to 6 for the clothing types (6 the
  // accessories: hats, faces and gloves); 1 (the pack's first radio), 7 (the pack's props
  // sheet) and 8 list everything; the other types are found through their sheets only.
  static const std::vector<GoodsMenu> menus = {
      {kClothes, 0, u8"服饰", 1},
      {kProps, 0, u8"道具", 2},
      {kVip, 0, u8"VIP", 3},
      {kHair, kClothes, u8"发型", 2},
      {kTop, kClothes, u8"上衣", 3},
      {kLegs, kClothes, u8"下装", 4},
      {kShoes, kClothes, u8"鞋子", 5},
      {kAccessory, kClothes, u8"配饰", 6},
      {kSpeaker, kProps, u8"喇叭", kSpeaker},
      {kVipMonth, kVip, u8"VIP月卡", kVipMonth},
      {kVipYear, kVip, u8"VIP年卡", kVipYear},
  };
  return menus;
}

// Puts gender and type before the description: good 1001 starts with 男款发型。 and good 2101, which
// has no body part, with just 喇叭。
std::string goodIntro(const Good& good) {
  std::string intro;
  if (good.part != 0) intro = good.gender == kMale ? u8"男款" : good.gender == kFemale ? u8"女款" : u8"男女通用";
  // Only entries with a parent count; an unknown type adds nothing.
  for (const GoodsMenu& m : goodsMenus())
    if (m.id == good.type && m.parent) intro += m.title;
  return intro + u8"。" + good.about;
}

std::string pictureName(int id) { return std::to_string(id) + ".png"; }

}  // namespace velacontent
