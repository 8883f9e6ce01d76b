/*
 * Writes what the shop reads: pictures, the catalogues of goods, menus and gifts, and the item
 * database. writeGoods draws all pictures in memory first, because the catalogues carry the MD5 of
 * each picture. Then come the catalogues, a new database filled from the goods catalogue, and the
 * item types added to it by writeItemTypes. The picture files are written last, from the same
 * bytes that were hashed, so the digests match them.
 */
#include "velacontent/GoodsWriter.h"

#include <filesystem>

#include "basekit/CMD5.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/stores/CStorageDb.h"
#include "oskit/Text.h"
#include "velacontent/Effects.h"
#include "velacontent/Files.h"
#include "velacontent/Goods.h"
#include "velacontent/GoodsPicture.h"

namespace velacontent {

namespace {

std::string menuEntry(const char* element, int ui, int db, const char* title) {
  return std::string("    <") + element + " ui_id=\"" + std::to_string(ui) + "\" db_id=\"" + std::to_string(db) +
         "\" title=\"" + title + "\"/>\n";
}

// The item types with their parents, for the shop's parent-type filter.
bool writeItemTypes(CStorageDb& db, std::string& error) {
  try {
    sqlite3xx::connection& c = *db.getConnection();
    {
      // The table has its own transaction, committed before the insert is prepared, since SQLite
      // can only compile a statement for a table that exists.
      sqlite3xx::transaction tx(c, "itemTypeTable");
      tx.exec("CREATE TABLE IF NOT EXISTS item_type(id INTEGER PRIMARY KEY, parentid INTEGER, name TEXT)");
      tx.commit();
    }
    c.prepare("insertItemType", "INSERT INTO item_type(id, parentid, name) VALUES($1, $2, $3)")(
        "INTEGER", sqlite3xx::prepare::treat_direct)("INTEGER", sqlite3xx::prepare::treat_direct)(
        "TEXT", sqlite3xx::prepare::treat_direct);
    // Plain inserts fail on a repeated id, so this needs the fresh database that writeGoods makes.
    // One commit covers all rows. Titles go in as GBK, not as the UTF-8 of the source tables.
    sqlite3xx::transaction tx(c, "itemTypes");
    for (const GoodsMenu& m : goodsMenus())
      tx.prepared("insertItemType").setparam(m.id).setparam(m.parent).setparam(Os::utf8ToGbk(m.title)).exec();
    tx.commit();
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

}  // namespace

// digests runs parallel to defaultGoods(): entry i belongs to good i. A shorter list leaves the
// remaining md5 values empty.
std::string goodsCatalogXml(const std::vector<std::string>& digests) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n";
  const std::vector<Good>& goods = defaultGoods();
  for (size_t i = 0; i < goods.size(); ++i) {
    const Good& g = goods[i];
    const std::string id = std::to_string(g.id);
    x += "  <Good>\n    <GoodBas id=\"" + id + "\" name=\"" + g.title + "\" title=\"" + g.title + "\" gender=\"" +
         std::to_string(g.gender) + "\" type=\"" + std::to_string(g.type) + "\" part=\"" + std::to_string(g.part) +
         "\" money_type=\"0\" coin=\"" + std::to_string(g.coin) + "\" days=\"30\" discount=\"100\" intro=\"" +
         goodIntro(g) + "\" expiry_date=\"\" image=\"" + pictureName(g.id) + "\" vip=\"" + std::to_string(g.vip) +
         "\" sort=\"" + std::to_string(i + 1) + "\" tags=\"\" add=\"0\" relevanceType=\"0\" relevanceId=\"0\"" +
         " auto=\"false\" del=\"0\" md5=\"" + (i < digests.size() ? digests[i] : std::string()) + "\"/>\n";
    // The flags follow from the position: the 1st, 4th, 7th and so on are recommended, the 1st,
    // 5th, 9th and so on are hot.
    x += "    <GoodEX recommend=\"" + std::to_string(i % 3 == 0) + "\" status=\"0\" use=\"0\" hit=\"0\" hot=\"" +
         std::to_string(i % 4 == 0) + "\"/>\n    <goodRes mesh=\"\"/>\n  </Good>\n";
  }
  return x + "</root>\n";
}

// The windows' gender codes: 1 the male model, 0 the female one, 2 every item (the shop's
// first sheet and every bag sheet), 3 the goods for both; the items' genders are 1 male,
// 2 female and 0 both.
std::string shopMenuXml() {
  std::string first, second;
  for (const GoodsMenu& m : goodsMenus()) (m.parent ? second : first) += menuEntry("Menu", m.ui, m.id, m.title);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Shop>\n  <FirstMenu>\n" + first +
         "  </FirstMenu>\n  <SecondMenu>\n" + second + "  </SecondMenu>\n  <sex>\n" + menuEntry("type", 0, 2, u8"女") +
         menuEntry("type", 1, 1, u8"男") + menuEntry("type", 2, -1, u8"全部") + menuEntry("type", 3, 0, u8"男女通用") +
         "  </sex>\n</Shop>\n";
}

std::string giftCatalogXml(const std::vector<std::string>& digests) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<shopgift>\n";
  const std::vector<Gift>& gifts = defaultGifts();
  for (size_t i = 0; i < gifts.size(); ++i) {
    const Gift& g = gifts[i];
    // Values are written unescaped, so the gift texts must hold no & or <.
    const auto field = [&x](const char* name, const std::string& value) {
      x += std::string("    <") + name + ">" + value + "</" + name + ">\n";
    };
    x += "  <item>\n";
    field("index", std::to_string(g.id));
    field("picname", pictureName(g.id));
    field("bigpicname", pictureName(g.id));
    field("picUrl", "");
    field("itemname", g.name);
    field("flag", g.silver ? "1" : "0");
    field("itemvalue", std::to_string(g.value));
    field("luxurious", std::to_string(g.luxury));
    field("Introduce", g.intro);
    field("unitname", g.unit);
    field("sort", std::to_string(i + 1));
    field("type3D", "1");
    field("type", std::to_string(g.kind));
    for (int level = 1; level <= kGiftLevels; ++level) {
      // The id is the one the gift effect table lists, which ties this gift and level to its
      // particle system.
      field(("id3DLv" + std::to_string(level)).c_str(), std::to_string(giftEffectId(g.id, level)));
      // Levels count from 1 and the array from 0, so kGiftEndpoints needs at least kGiftLevels
      // entries.
      field(("endpoint" + std::to_string(level)).c_str(), std::to_string(kGiftEndpoints[level - 1]));
    }
    field("picMD5", i < digests.size() ? digests[i] : std::string());
    x += "  </item>\n";
  }
  return x + "</shopgift>\n";
}

bool writeGoods(const std::string& mediaFolder, std::string& error) {
  // The media table is located through the release folder, written relative to the media folder;
  // the paths of the files written below come from it.
  const CFrameMedia media(mediaFolder + "/../bin/release");
  if (!media.loaded()) {
    error = "no media table in " + mediaFolder + "/Sonara";
    return false;
  }
  // Pictures by file name: the items', then the gifts'.
  std::vector<std::pair<std::string, std::string>> pictures;
  std::vector<std::string> digests, giftDigests;
  // Stores the picture and its digest in call order, which keeps the digests lined up with the
  // goods or gifts. It fails on an empty picture, and as this function has written nothing by
  // then, the old files stay untouched.
  const auto draw = [&](int id, const std::string& png, std::vector<std::string>& into) {
    pictures.emplace_back(pictureName(id), png);
    Co::CMD5 md5;
    md5.feed(png);
    into.push_back(md5.hex());
    if (png.empty()) error = "cannot draw the picture of " + std::to_string(id);
    return !png.empty();
  };
  for (const Good& g : defaultGoods())
    if (!draw(g.id, drawGoodPicture(g), digests)) return false;
  for (const Gift& g : defaultGifts())
    if (!draw(g.id, drawGiftPicture(g), giftDigests)) return false;
  std::error_code ec;
  for (const CFrameMedia::Entry folder :
       {CFrameMedia::DirConfig, CFrameMedia::DirUserConfig, CFrameMedia::DirGoodsImage})
    std::filesystem::create_directories(media.path(folder), ec);
  const std::string catalog = media.file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgGood);
  const std::string config = media.path(CFrameMedia::DirConfig) + "/";
  // The goods catalogue must be on disk before the database is filled from it below.
  if (!writeFile(catalog, goodsCatalogXml(digests)) || !writeFile(config + "shop.xml", shopMenuXml()) ||
      !writeFile(config + "shop_gift.xml", giftCatalogXml(giftDigests))) {
    error = "cannot write " + catalog + " or the shop's catalogues in " + config;
    return false;
  }
  // A fresh item database from the catalogue; the store drops the pictures of new
  // items, so they are written after it.
  std::filesystem::remove(media.file(CFrameMedia::DirUserConfig, CFrameMedia::FileStorageDb), ec);
  {
    // The inner block ends the store's life before the pictures are written.
    CStorageDb db(media);
    if (db.open() != 0 || db.updateGoods() != 0) {
      error = "cannot fill the item database from " + catalog;
      return false;
    }
    if (!writeItemTypes(db, error)) return false;
  }
  for (const auto& picture : pictures) {
    const std::string path = media.path(CFrameMedia::DirGoodsImage) + "/" + picture.first;
    if (!writeFile(path, picture.second)) {
      error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace velacontent
