// The shop window over its staged layouts, fed page by page from the generated item
// database as the shop's results feed it: every cell shows the generated picture of its
// item, whole.
#include <gtest/gtest.h>

#include <set>

#include "ContentFixture.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/stores/CStorageDb.h"
#include "stagecore/CUtility.h"
#include "vela_forms/core/GuiParticles.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"
#include "velacontent/GoodsPicture.h"
#include "velacontent/GoodsWriter.h"

namespace {

const std::string kGrid = "ShopRecommendCtrl";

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
      writeFile(g.image, picture);
      goods.push_back(g);
    }
    shop->addItem(pages, page, goods);
    for (size_t i = 0; i < goods.size(); ++i) {
      SCOPED_TRACE(goods[i].id);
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
