// The shop window over its staged layouts, fed page by page from the generated item
// database as the shop's results feed it: every cell shows the Chinese name of its item
// and its generated picture, whole: the item on a body's silhouette or its own shape, on
// a clear ground, never a filled swatch.
#include <gtest/gtest.h>

#include <cairo.h>

#include <set>

#include "ContentFixture.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/stores/CStorageDb.h"
#include "oskit/Text.h"
#include "stagecore/CUtility.h"
#include "vela_forms/core/GuiParticles.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"
#include "velacontent/Goods.h"
#include "velacontent/GoodsPicture.h"
#include "velacontent/GoodsWriter.h"

namespace {

const std::string kGrid = "ShopRecommendCtrl";

// The texts the window and the windows below it show.
void collectTexts(CEGUI::Window* w, std::set<std::string>& out) {
  out.insert(Ci::CUtility::CeguiString2mbc(w->getText()));
  for (size_t i = 0; i < w->getChildCount(); ++i) collectTexts(w->getChildAtIdx(i), out);
}

// What a picture is made of: its clear pixels, those of the silhouette's colour and those
// of the item's own colour, all fully opaque; and whether its four corners are clear.
struct PictureMakeup {
  int clear = 0, silhouette = 0, item = 0;
  bool clearCorners = false;
};

PictureMakeup makeupOf(const std::string& png, uint32_t colour) {
  PictureMakeup m;
  struct Reader {
    const std::string& data;
    size_t at;
  } reader{png, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* out, unsigned int length) {
        Reader* r = static_cast<Reader*>(closure);
        if (r->at + length > r->data.size()) return CAIRO_STATUS_READ_ERROR;
        std::copy(r->data.begin() + long(r->at), r->data.begin() + long(r->at + length), out);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const auto at = [&](int x, int y) { return *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x); };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = at(x, y);
        m.clear += (p >> 24) == 0;
        m.silhouette += p == (0xFF000000u | velacontent::kSilhouetteColour);
        m.item += p == (0xFF000000u | colour);
      }
    m.clearCorners = (at(0, 0) | at(w - 1, 0) | at(0, h - 1) | at(w - 1, h - 1)) >> 24 == 0;
  }
  cairo_surface_destroy(s);
  return m;
}

const velacontent::Good* goodOf(int id) {
  for (const velacontent::Good& g : velacontent::defaultGoods())
    if (g.id == id) return &g;
  return nullptr;
}

class GeneratedShop : public formstest::ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(useStagedSkin());
    CGuiImageFiles::getList().clear();
    ASSERT_NO_THROW(CEGUI::ImageManager::getSingleton().loadImageset("Skin_Button.imageset", "imagesets"));
    create();
    if (HasFatalFailure()) return;
    shop = m_mgr->getShop();
    ASSERT_NE(shop, nullptr);
  }
  static std::string image(int cell) {
    CEGUI::Window* w = cegui(kGrid + "/Item" + std::to_string(cell) + "/Image1");
    return w ? Ci::CUtility::CeguiString2mbc(w->getProperty("Image")) : "<none>";
  }

  IGuiShop* shop = nullptr;
};

TEST_F(GeneratedShop, EveryPageShowsThePicturesOfItsItems) {
  const testsupport::TempDir root("velacontent_shop");
  const std::string mediaFolder = contenttest::prepareTree(root);
  std::string error;
  ASSERT_TRUE(velacontent::writeGoods(mediaFolder, error)) << error;
  const CFrameMedia media(root.file("bin/release"));
  CStorageDb db(media);
  ASSERT_EQ(db.open(), 0);
  shop->show();
  std::set<int> shown;
  int pages = 1;
  for (int page = 1; page <= pages; ++page) {
    SCOPED_TRACE(page);
    int asked = page;
    std::vector<_tDbItem> rows;
    ASSERT_EQ(db.getItemDetail(asked, "-1", "-1", "-1", 0, "", rows, pages), 0);
    ASSERT_FALSE(rows.empty());
    std::vector<Gui::_tShopItem> goods;
    for (const _tDbItem& row : rows) {
      Gui::_tShopItem g;
      g.id = row.id;
      g.name = row.name;
      g.image = CStorageDb::iconName(row);
      g.value2 = row.type;
      // The pictures where the window looks for them.
      const std::string picture = testsupport::readFile(db.iconFolder() + "/" + g.image);
      ASSERT_FALSE(picture.empty()) << g.image;
      // The item on a clear ground, what is worn on a body's silhouette.
      const velacontent::Good* good = goodOf(row.id);
      ASSERT_NE(good, nullptr) << row.id;
      const PictureMakeup m = makeupOf(picture, good->colour);
      constexpr int kArea = velacontent::kPictureSize * velacontent::kPictureSize;
      EXPECT_TRUE(m.clearCorners) << g.image;
      EXPECT_GT(m.clear, kArea / 5) << g.image;
      EXPECT_GT(m.item, kArea / 8) << g.image;
      if (good->part != 0) {
        EXPECT_GT(m.silhouette, kArea / 64) << g.image;
      } else {
        EXPECT_EQ(m.silhouette, 0) << g.image;
      }
      writeFile(g.image, picture);
      goods.push_back(g);
    }
    shop->addItem(pages, page, goods);
    for (size_t i = 0; i < goods.size(); ++i) {
      SCOPED_TRACE(goods[i].id);
      // The item's Chinese name, never its number.
      CEGUI::Window* cell = cegui(kGrid + "/Item" + std::to_string(i + 1));
      ASSERT_NE(cell, nullptr);
      std::set<std::string> texts;
      collectTexts(cell, texts);
      EXPECT_EQ(texts.count(goods[i].name), 1u) << goods[i].name;
      EXPECT_NE(goods[i].name, std::to_string(goods[i].id));
      EXPECT_EQ(goods[i].name, Os::utf8ToGbk(goodOf(goods[i].id)->title));
      EXPECT_EQ(image(int(i) + 1), goods[i].image + "/full_image");
      const std::string name = goods[i].image + "/full_image";
      ASSERT_TRUE(CEGUI::ImageManager::getSingleton().isDefined(name));
      const CEGUI::Sizef size = CEGUI::ImageManager::getSingleton().get(name).getRenderedSize();
      EXPECT_EQ(size.d_width, float(velacontent::kPictureSize));
      EXPECT_EQ(size.d_height, float(velacontent::kPictureSize));
      shown.insert(goods[i].id);
    }
  }
  // Every item of the catalogue, on its page.
  EXPECT_EQ(shown.size(), velacontent::defaultGoods().size());
}

}  // namespace
