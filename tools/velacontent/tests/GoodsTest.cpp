// The generated goods: the item store reads every item of the catalogue with its
// picture, the shop's pages find them by the menu's types, and each picture shows the
// item's colour.
#include <cairo.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <map>
#include <set>

#include "ContentFixture.h"
#include "basekit/CMD5.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CStorageDb.h"
#include "oskit/Text.h"
#include "velacontent/Effects.h"
#include "velacontent/Goods.h"
#include "velacontent/GoodsPicture.h"
#include "velacontent/GoodsWriter.h"

using contenttest::Generated;
using velacontent::defaultGoods;

namespace {

// Pixels of the picture file that hold exactly the colour, fully opaque.
int pixelsOf(const std::string& path, uint32_t colour, int& width, int& height) {
  // Cairo returns a surface in an error state, not null, for a file it cannot read. The status
  // check then skips the pixels and the result is 0.
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  width = cairo_image_surface_get_width(s);
  height = cairo_image_surface_get_height(s);
  int n = 0;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    // Rows may be padded, so the next row is found by the stride and not by four times the width.
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Cairo keeps a pixel as one 32-bit number in the machine's byte order with alpha on top.
        // Colour 0xFF0000 is thus counted only as 0xFFFF0000, and pixels blended at an edge are
        // not counted.
        const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
        n += p == (0xFF000000u | colour);
      }
  }
  // A surface in an error state is released the same way, so there is one way out.
  cairo_surface_destroy(s);
  return n;
}

// Whether the four corner pixels of the picture file are fully clear.
bool clearCorners(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  // Stays false for a picture that cannot be read, so a missing file does not pass as clear.
  bool clear = false;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    clear = true;
    // Each pair is x and then y. The shift binds tighter than the comparison, so only the alpha
    // byte is tested, whatever colour lies beneath it.
    for (const auto& c :
         {std::make_pair(0, 0), std::make_pair(w - 1, 0), std::make_pair(0, h - 1), std::make_pair(w - 1, h - 1)})
      clear = clear && *reinterpret_cast<const uint32_t*>(data + c.second * stride + 4 * c.first) >> 24 == 0;
  }
  cairo_surface_destroy(s);
  return clear;
}

// Looks for a byte outside ASCII, which Chinese text has in GBK as well as in UTF-8, so it serves
// the database rows and the XML alike. A name made of digits, such as "1102", gives false. The
// bytes are taken as unsigned because a signed char would never reach 0x80.
bool hasLetters(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return true;
  return false;
}

}  // namespace

// The grid shows an item's name, the item card its title and description: Chinese
// names, never the ids, and for what is worn the model it fits.
TEST(Goods, CataloguesCarryChineseNamesAndIntros) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  const CFrameMedia media(g.programFolder());
  CStorageDb db(media);
  ASSERT_EQ(db.open(), 0);
  const struct {
    int gender;
    const char* model;  // UTF-8
  } models[] = {{1, u8"男款"}, {2, u8"女款"}, {0, u8"男女通用"}};
  for (const velacontent::Good& good : defaultGoods()) {
    SCOPED_TRACE(good.id);
    _tDbItem row;
    ASSERT_EQ(db.queryItem(good.id, row), 0);
    // The database keeps its text in GBK and the default goods are written in UTF-8.
    EXPECT_EQ(row.name, Os::utf8ToGbk(good.title));
    EXPECT_TRUE(hasLetters(row.name)) << row.name;
    EXPECT_NE(row.name, std::to_string(good.id));
    EXPECT_NE(row.intro, row.name);
    // The description must say more than the name, not merely differ from it.
    EXPECT_GT(row.intro.size(), row.name.size());
    // All three model names are looked for, not just the fitting one, so a description naming the
    // wrong model fails too. An item with gender 1 and a part must name the first and neither of
    // the others; an item with part 0 must name none.
    for (const auto& m : models) {
      const bool named = row.intro.find(Os::utf8ToGbk(m.model)) != std::string::npos;
      EXPECT_EQ(named, good.part != 0 && good.gender == m.gender) << Os::gbkToUtf8(row.intro);
    }
  }
  TiXmlDocument catalog;
  ASSERT_TRUE(catalog.LoadFile((media.path(CFrameMedia::DirConfig) + "/shop_gift.xml").c_str()));
  size_t gifts = 0;
  for (const TiXmlElement* item = catalog.RootElement()->FirstChildElement("item"); item;
       item = item->NextSiblingElement("item"), ++gifts) {
    // A missing or empty element reads as an empty string, so it fails the checks below instead of
    // dereferencing null.
    const auto text = [item](const char* name) {
      const TiXmlElement* e = item->FirstChildElement(name);
      return std::string(e && e->GetText() ? e->GetText() : "");
    };
    SCOPED_TRACE(text("index"));
    EXPECT_TRUE(hasLetters(text("itemname")));
    EXPECT_TRUE(hasLetters(text("Introduce")));
    EXPECT_GT(text("Introduce").size(), text("itemname").size());
  }
  // Also catches a catalogue without items, for which the loop would check nothing.
  EXPECT_EQ(gifts, velacontent::defaultGifts().size());
}

TEST(Goods, ItemStoreHoldsEveryItemWithItsPicture) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  const CFrameMedia media(g.programFolder());
  ASSERT_TRUE(media.loaded());
  CStorageDb db(media);
  ASSERT_EQ(db.open(), 0);
  std::set<int> kinds;
  for (const velacontent::Good& good : defaultGoods()) {
    SCOPED_TRACE(good.id);
    _tDbItem row;
    ASSERT_EQ(db.queryItem(good.id, row), 0);
    EXPECT_EQ(row.title, Os::utf8ToGbk(good.title));
    EXPECT_EQ(row.type, good.type);
    EXPECT_EQ(row.part, good.part);
    EXPECT_EQ(row.gender, good.gender);
    EXPECT_EQ(row.coin, good.coin);
    EXPECT_EQ(row.vip, good.vip);
    // The store and the generator each work out the file name for themselves; the picture is found
    // only while they agree.
    EXPECT_EQ(CStorageDb::iconName(row), velacontent::pictureName(good.id));
    const std::string picture = media.path(CFrameMedia::DirGoodsImage) + "/" + CStorageDb::iconName(row);
    // The digest is taken afresh from the file on disk, so a picture rewritten without its
    // catalogue entry is noticed.
    Co::CMD5 md5;
    md5.feed(testsupport::readFile(picture));
    EXPECT_EQ(row.imageDigest, md5.hex()) << "the catalogue names the picture that is there";
    int w = 0, h = 0;
    // More than an eighth of the picture must be the plain colour: at 64 by 64 pixels that would
    // be more than 512.
    EXPECT_GT(pixelsOf(picture, good.colour, w, h), velacontent::kPictureSize * velacontent::kPictureSize / 8);
    EXPECT_EQ(w, velacontent::kPictureSize);
    EXPECT_EQ(h, velacontent::kPictureSize);
    kinds.insert(good.type);
  }
  EXPECT_GE(kinds.size(), 6u);
  // Applying the same catalogue again changes nothing and keeps every picture.
  ASSERT_EQ(db.updateGoods(), 0);
  // The pictures' contents were compared above; this pass shows that the update has not removed or
  // emptied them.
  for (const velacontent::Good& good : defaultGoods())
    EXPECT_FALSE(
        testsupport::readFile(media.path(CFrameMedia::DirGoodsImage) + "/" + velacontent::pictureName(good.id)).empty())
        << good.id;
}

// Works out from the default goods how many items each menu should show, then asks the shop for
// the menu's database id and the store for its first page.
TEST(Goods, ShopPagesFollowTheMenu) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  const CFrameMedia media(g.programFolder());
  // Reading the menu needs none of the shop's other partners, so they are left null.
  CShop shop(nullptr, nullptr, nullptr, nullptr, &media);
  shop.loadShopMenu(media.path(CFrameMedia::DirConfig) + "/shop.xml");
  CStorageDb db(media);
  ASSERT_EQ(db.open(), 0);
  std::map<int, size_t> byParent, byType;
  for (const velacontent::GoodsMenu& m : velacontent::goodsMenus())
    for (const velacontent::Good& good : defaultGoods()) {
      // An item counts once for the menu of its own type and once for that menu's parent, so a
      // first-level menu expects the sum of its second-level ones.
      if (good.type == m.id) ++byType[m.id];
      for (const velacontent::GoodsMenu& t : velacontent::goodsMenus())
        if (t.id == good.type && t.parent == m.id) ++byParent[m.id];
    }
  for (const velacontent::GoodsMenu& m : velacontent::goodsMenus()) {
    SCOPED_TRACE(m.id);
    // A menu with no parent is on the first level, and the level decides which table turns the
    // window's number into a database id.
    const int menu = m.parent ? CShop::kMenuSecond : CShop::kMenuFirst;
    const std::string dbId = shop.menuDbId(menu, m.ui);
    ASSERT_EQ(dbId, std::to_string(m.id));
    int page = 1, pages = -1;
    std::vector<_tDbItem> items;
    // The id goes into the filter of its own level and -1 leaves the other open: a first-level
    // menu sends its id first, a second-level one sends it second.
    ASSERT_EQ(db.getItemDetail(page, m.parent ? "-1" : dbId, m.parent ? dbId : "-1", "-1", 0, "", items, pages), 0);
    const size_t expected = m.parent ? byType[m.id] : byParent[m.id];
    // An empty menu would agree with an empty page, so each menu must have goods.
    EXPECT_GT(expected, 0u);
    // Six items fill a page and the division rounds up: 12 items give 17 / 6 = 2 pages, 13 give 18
    // / 6 = 3.
    EXPECT_EQ(pages, static_cast<int>((expected + 5) / 6));
    EXPECT_EQ(items.size(), std::min<size_t>(expected, 6));
  }
  // The windows' gender codes: 0 the female model, 1 the male one, 2 every item, 3 the
  // goods for both.
  EXPECT_EQ(shop.menuDbId(CShop::kMenuSex, 0), "2");
  EXPECT_EQ(shop.menuDbId(CShop::kMenuSex, 1), "1");
  // The code for every item becomes the -1 that the queries take as no filter; the other codes
  // become the gender numbers of the goods, where 1 is male, 2 female and 0 both.
  EXPECT_EQ(shop.menuDbId(CShop::kMenuSex, 2), "-1");
  EXPECT_EQ(shop.menuDbId(CShop::kMenuSex, 3), "0");
}

// Bought goods of either gender, and goods for both, are listed on every sheet of the bag
// as the pack window asks for them, by the generated menus.
TEST(Goods, EveryBagSheetListsTheBoughtGoods) {
  // A tree of its own, because the test puts rows into the bag. In the shared tree they would
  // change the database that the other tests read and compare byte for byte.
  const testsupport::TempDir root("velacontent_bag");
  const std::string mediaFolder = contenttest::prepareTree(root);
  std::string error;
  ASSERT_TRUE(velacontent::writeGoods(mediaFolder, error)) << error;
  const CFrameMedia media(root.file("bin/release"));
  CShop shop(nullptr, nullptr, nullptr, nullptr, &media);
  shop.loadShopMenu(media.path(CFrameMedia::DirConfig) + "/shop.xml");
  CStorageDb db(media);
  ASSERT_EQ(db.open(), 0);
  // The bag's user is chosen before rows are inserted and listed, so that both steps work on the
  // same bag.
  db.getBagTable()->setUserIndex(7);
  const std::vector<int> bought = {1102, 1103, 1101};  // male, female, both
  for (size_t i = 0; i < bought.size(); ++i) {
    tBagInfo row;
    // Object ids 500, 501 and 502 tell the bought pieces apart from the item ids they are made
    // from.
    row.objectId = 500 + static_cast<int>(i);
    row.itemId = bought[i];
    row.expiry = "2027-01-16";
    row.nums = 1;
    ASSERT_EQ(db.insertBagRow(row), 0);
  }
  // Each sheet's first query as the window sends it: sheet, category, kind 2.
  const struct { int sheet, category; } sheets[] = {{5, 0}, {6, 1}, {7, 7}, {8, 0}, {8, 8}};
  // A window value without a menu entry becomes -1, so that the sheet is not narrowed by it.
  const auto dbId = [&shop](int menu, int value) {
    const std::string id = shop.menuDbId(menu, value);
    return id.empty() ? std::string("-1") : id;
  };
  for (const auto& sheet : sheets) {
    SCOPED_TRACE(std::to_string(sheet.sheet) + "/" + std::to_string(sheet.category));
    int page = 1, pages = -1;
    std::vector<tBagItemInfo> items;
    ASSERT_EQ(db.getBagDetailPage(page, dbId(CShop::kMenuFirst, sheet.sheet), dbId(CShop::kMenuSecond, sheet.category),
                                  dbId(CShop::kMenuSex, 2), 0, "", items, pages),
              0);
    // A set, because the order in which the sheet lists the goods does not matter here.
    std::set<int> listed;
    for (const tBagItemInfo& item : items) listed.insert(item.itemId);
    EXPECT_EQ(listed, std::set<int>(bought.begin(), bought.end()));
    // The three goods fit on a single page.
    EXPECT_EQ(pages, 1);
  }
}

TEST(Goods, PicturesFollowKindAndColour) {
  std::set<std::string> pictures;
  for (const velacontent::Good& good : defaultGoods()) pictures.insert(velacontent::drawGoodPicture(good));
  // The set drops equal pictures, so the sizes match only if no two items are drawn alike.
  EXPECT_EQ(pictures.size(), defaultGoods().size());
  velacontent::Good a = defaultGoods()[0];
  velacontent::Good b = a;
  // Flips one bit in each channel, so each moves by 64 whatever the first item's colour is: 0x80
  // becomes 0xC0 and 0x40 becomes 0. No channel can leave its range.
  b.colour ^= 0x404040;
  EXPECT_NE(velacontent::drawGoodPicture(a), velacontent::drawGoodPicture(b));
  // Back to the plain copy, so that only the shape differs in the next comparison.
  b = a;
  // The comparison needs a first item whose own shape is not Card; otherwise both pictures would
  // be the same.
  b.shape = velacontent::Shape::Card;
  EXPECT_NE(velacontent::drawGoodPicture(a), velacontent::drawGoodPicture(b));
}

TEST(Goods, GiftCatalogueAndPictures) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  const CFrameMedia media(g.programFolder());
  CShop shop(nullptr, nullptr, nullptr, nullptr, &media);
  shop.setPictureDir(media.path(CFrameMedia::DirGoodsImage));
  shop.loadGifts(media.path(CFrameMedia::DirConfig) + "/shop_gift.xml");
  ASSERT_EQ(shop.gifts().size(), velacontent::defaultGifts().size());
  const std::string catalog = testsupport::readFile(media.path(CFrameMedia::DirConfig) + "/shop_gift.xml");
  const std::string effects = testsupport::readFile(media.path(CFrameMedia::DirConfig) + "/item_gift.xml");
  for (const velacontent::Gift& gift : velacontent::defaultGifts()) {
    SCOPED_TRACE(gift.id);
    const tShopGift* found = shop.findGift(gift.id);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, Os::utf8ToGbk(gift.name));
    EXPECT_EQ(found->unitName, Os::utf8ToGbk(gift.unit));
    // A gift has its price in one currency and zero in the other: a value of 10 with the silver
    // flag means gold 0 and silver 10.
    EXPECT_EQ(found->gold, gift.silver ? 0 : gift.value);
    EXPECT_EQ(found->silver, gift.silver ? gift.value : 0);
    EXPECT_EQ(found->kind, gift.kind);
    const std::string picture = media.path(CFrameMedia::DirGoodsImage) + "/" + velacontent::pictureName(gift.id);
    Co::CMD5 md5;
    md5.feed(testsupport::readFile(picture));
    // Searched as text with its tags, so the digest must stand in the catalogue exactly as written
    // here, in the same letter case.
    EXPECT_NE(catalog.find("<picMD5>" + md5.hex() + "</picMD5>"), std::string::npos);
    EXPECT_TRUE(CShop::checkFile(picture, md5.hex()));
    int w = 0, h = 0;
    // The share asked is a tenth, lower than the eighth asked of the goods: more than 409 pixels
    // at 64 by 64.
    EXPECT_GT(pixelsOf(picture, gift.colour, w, h), velacontent::kPictureSize * velacontent::kPictureSize / 10);
    EXPECT_TRUE(clearCorners(picture));
    // Each level's effect is a record of the scene's gift effects.
    for (int level = 0; level < velacontent::kGiftLevels; ++level) {
      EXPECT_EQ(found->endpoint[level], velacontent::kGiftEndpoints[level]);
      // The closing quote and bracket belong to the search, so 12 is not found in a record for
      // 120. A change in how the effects file quotes its attributes would break the match.
      EXPECT_NE(effects.find("<Gift ID='" + std::to_string(found->id3DLv[level]) + "'>"), std::string::npos)
          << found->id3DLv[level];
    }
  }
}
