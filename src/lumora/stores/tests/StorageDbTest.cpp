/*
 * Checks the goods and bag store against real SQLite files in a temporary client tree. open()
 * creates or accepts the tables, and a file it cannot use is moved aside, after which open()
 * itself fills a new store from the XML catalogue. updateGoods() brings the item table in line
 * with that catalogue and deletes icons that have to be fetched again. Text is GBK in the row
 * structures and UTF-8 in the file. The tests look at the file through connections of their own
 * and count error lines in the recorded log.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "TestStoreHost.h"
#include "basekit/testing/DeepXml.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/stores/CStorageDb.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

// Writes each byte as two capital digits, so "<" (0x3C) becomes "3C"; the media table is stored in
// this form. The unsigned loop variable keeps bytes above 127 from giving a negative index.
std::string hex(const std::string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// A client tree in a temporary folder whose media table names the user-configuration
// folder, the database, the catalogue and the icon folder.
class StorageDbTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(m_dir.ok());
    // The media object is created with bin/release and finds media/Sonara from there, so both
    // branches of the tree have to exist.
    m_dir.write("bin/release/.keep", "");
    m_dir.write("media/Sonara/Media.dog",
                hex("<?xml version=\"1.0\"?><Media><Dir>"
                    "<DirUserConfig Path=\"userdata/config\"/><DirGoodsImage Path=\"goods\"/></Dir><File>"
                    "<FileStorageDb Name=\"storage.db\"/><FileUserCfgGood Name=\"goods.xml\"/></File></Media>"));
    // The tests write the database and the catalogue straight into this folder, and neither SQLite
    // nor a file stream creates missing folders.
    std::filesystem::create_directories(m_dir.file("media/Sonara/userdata/config"));
    std::filesystem::create_directories(m_dir.file("media/Sonara/goods"));
    m_media.reset(new CFrameMedia(m_dir.file("bin/release")));
    ASSERT_TRUE(m_media->loaded());
  }

  std::string dbPath() const { return m_media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileStorageDb); }
  std::string catalogPath() const { return m_media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgGood); }
  std::string icon(const std::string& name) const { return m_media->path(CFrameMedia::DirGoodsImage) + "/" + name; }
  // The content does not matter; the tests ask just whether an icon is still there.
  void touch(const std::string& path) { std::ofstream(path) << "png"; }
  // "lead" goes in front of the XML declaration, which is the place for a byte order mark. The
  // stream is a temporary, so the file is closed and complete when this returns.
  void writeCatalog(const std::string& goods, const std::string& lead = "") {
    std::ofstream(catalogPath(), std::ios::binary)
        << lead << "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>" << goods << "</root>";
  }
  // A raw look at the file through a connection of its own.
  sqlite3xx::result raw(const std::string& sql) {
    // The connection lasts for this one call, while the returned rows are still read after it is
    // gone. The commit is needed because some tests also change the file through here.
    sqlite3xx::connection c(dbPath());
    sqlite3xx::transaction tx(c, "look");
    sqlite3xx::result r = tx.exec(sql);
    tx.commit();
    return r;
  }
  // Gives the CREATE statement as SQLite keeps it, or an empty string when there is no such table.
  std::string createText(const std::string& table) {
    const sqlite3xx::result r = raw("SELECT sql FROM sqlite_master WHERE name='" + table + "'");
    return r.size() ? r[0].as_string(0) : std::string();
  }
  // Every row of "item", field by field as stored.
  std::string dump() {
    // The fixed order makes two dumps comparable as text. The stored type of each field (1
    // integer, 2 floating point, 3 text in SQLite's numbering) picks the way to read it; anything
    // else, such as NULL, becomes "?".
    const sqlite3xx::result r = raw("SELECT * FROM item ORDER BY item_id");
    std::string out;
    for (size_t i = 0; i < r.size(); ++i) {
      for (int c = 0; c < 27; ++c) {
        const int type = r.column_type(i, c);
        out += type == 1   ? std::to_string(r[i].as_int(c))
               : type == 2 ? std::to_string(r[i].as_double(c))
               : type == 3 ? r[i].as_string(c)
                           : "?";
        out += "|";
      }
      out += "\n";
    }
    return out;
  }
  // Name, image and digest carry the id, so rows can be told apart; fields not set here keep the
  // defaults of the structure. The coin of 10 is what the price cases of CompareRow change.
  static _tDbItem sample(int id) {
    _tDbItem item;
    item.id = id;
    item.name = "name" + std::to_string(id);
    item.title = "title";
    item.coin = 10;
    item.discount = 1;
    item.image = "a/b/" + std::to_string(id) + ".png";
    item.imageDigest = "d" + std::to_string(id);
    return item;
  }
  static void insert(CStorageDb& db, const _tDbItem& item) {
    // insertRowNotCommit() leaves the commit to its caller, so without the commit below the row
    // would be lost when the transaction ends.
    sqlite3xx::transaction tx(*db.getConnection(), "batch_trans");
    ASSERT_EQ(db.itemTable().insertRowNotCommit(tx, item), 0);
    tx.commit();
  }
  size_t errorLines() {
    size_t n = 0;
    for (const testlog::Line& l : m_log.lines()) n += l.kind == 1;
    return n;
  }
  size_t errorLinesWith(const std::string& text) {
    size_t n = 0;
    for (const testlog::Line& l : m_log.lines()) n += l.kind == 1 && l.text.find(text) != std::string::npos;
    return n;
  }
  // Like raw(), but for any path, so that a file moved aside can be examined too.
  static sqlite3xx::result rawOn(const std::string& path, const std::string& sql) {
    sqlite3xx::connection c(path);
    sqlite3xx::transaction tx(c, "look");
    sqlite3xx::result r = tx.exec(sql);
    tx.commit();
    return r;
  }

  // Declared first, so the recording starts before the folder and the media object are made and
  // ends after both are gone.
  testlog::Scope m_log;
  testsupport::TempDir m_dir{"storage"};
  std::unique_ptr<CFrameMedia> m_media;
};

// A Good of the catalogue from attribute texts.
std::string good(const std::string& bas, const std::string& ex = "", const std::string& res = "") {
  // An empty text for the second or third part leaves that element out altogether, which is not
  // the same as an element without attributes.
  return "<Good><GoodBas " + bas + "/>" + (ex.empty() ? "" : "<GoodEX " + ex + "/>") +
         (res.empty() ? "" : "<goodRes " + res + "/>") + "</Good>";
}

// As sqlite_master keeps them: SQLite writes the leading keywords in capitals.
const char kItemCreate[] =
    "CREATE TABLE item( item_id INTEGER PRIMARY KEY, item_name TEXT, item_title TEXT, item_gender INTEGER, "
    "item_type INTEGER, item_part INTEGER, money_type INTEGER, item_coin DOUBLE, item_days INTEGER, "
    "item_discount DOUBLE, item_expiry_date DATETIME, item_image TEXT, item_status INTEGER, item_recommend INTEGER, "
    "item_vip INTEGER, item_intro TEXT, item_sort INTEGER, item_tags TEXT, item_use INTEGER, item_hit INTEGER, "
    "item_add INTEGER, item_RelevanceType INTEGER, item_RelevanceId INTEGER, item_hot INTEGER, item_auto INTEGER, "
    "item_del INTEGER, item_image_md5 TEXT)";
const char kBagCreate[] =
    "CREATE TABLE bag( object_id INTEGER PRIMARY KEY, item_id INTEGER, expire_day DATETIME, nums INTEGER, "
    "state INTEGER, used INTEGER, user_idx INTEGER)";

}  // namespace

TEST_F(StorageDbTest, ANewFileGetsBothTablesAndTheEightStatements) {
  CStorageDb db(*m_media);
  ASSERT_EQ(db.open(), 0);
  EXPECT_EQ(createText("item"), kItemCreate);
  EXPECT_EQ(createText("bag"), kBagCreate);
  const sqlite3xx::connection& c = *db.getConnection();
  // "start" has to be the beginning of the statement; "end" may stand anywhere in it and is
  // skipped when empty.
  const struct {
    const char* name;
    size_t params;
    const char* start;
    const char* end;
  } statements[] = {
      {"QueryByItemId", 1, "SELECT * FROM item WHERE item_id = $1 ", ""},
      {"InsertItem", 27, "INSERT INTO item( item_id, item_name, ", "item_image_md5 ) VALUES( $1, $2, "},
      {"UpdateItem", 27, "UPDATE item SET item_name=$1, item_title=$2, ", "item_image_md5=$26 WHERE item_id=$27"},
      {"DeleteByItemId", 1, "DELETE FROM item WHERE item_id=$1 ", ""},
      {"QueryByObjectID", 1, "SELECT * FROM bag WHERE object_id = $1 ", ""},
      {"InsertBagItem", 7, "INSERT INTO bag( object_id, item_id, expire_day, nums, state, used, user_idx ) ",
       "VALUES( $1, $2, $3, $4, $5, $6, $7)"},
      {"UpdateBagItem", 7, "UPDATE bag SET item_id=$1, expire_day=$2, nums=$3, state=$4, used=$5, user_idx=$6",
       " WHERE object_id=$7"},
      {"DeleteByObjectID", 1, "DELETE FROM bag WHERE object_id=$1 ", ""},
  };
  for (const auto& s : statements) {
    SCOPED_TRACE(s.name);
    const sqlite3xx::prepare::declaration* d = c.declared(s.name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->size(), s.params);
    EXPECT_EQ(d->statement().compare(0, std::strlen(s.start), s.start), 0) << d->statement();
    if (*s.end) {
      EXPECT_NE(d->statement().find(s.end), std::string::npos) << d->statement();
    }
  }
  // Update: columns 2 to 27 with their own types, then the key.
  const sqlite3xx::prepare::declaration* update = c.declared("UpdateItem");
  // The index counts from 0 and the update leaves out the key at the front, so type(6) belongs to
  // $7, which is column 8, item_coin. Likewise type(9) is column 11, the expiry date, and type(26)
  // is the key.
  EXPECT_EQ(update->type(6), "DOUBLE");
  EXPECT_EQ(update->type(9), "DATETIME");
  EXPECT_EQ(update->type(26), "INTEGER");
  // The insert starts with the key, so the same expiry date is found one place later than in the
  // update.
  EXPECT_EQ(c.declared("InsertItem")->type(10), "DATETIME");
}

TEST_F(StorageDbTest, WithoutFoldersOfItsOwnTheDatabaseTakesItsHosts) {
  {
    // The block ends before a host exists, so this database had neither folders of its own nor any
    // to borrow, and its path stays empty.
    CStorageDb db;
    EXPECT_TRUE(db.databasePath().empty());
  }
  // The host is not handed to the database; constructing it and setting its folders is enough for
  // the next CStorageDb to use them.
  storetest::TestStoreHost host;
  host.folders = m_media.get();
  CStorageDb db;
  EXPECT_EQ(db.databasePath(), dbPath());
  EXPECT_EQ(db.catalogPath(), catalogPath());
  ASSERT_EQ(db.open(), 0);
  EXPECT_TRUE(std::filesystem::exists(dbPath()));
}

TEST_F(StorageDbTest, ExistingTablesAreUsedAsTheyAre) {
  // The known 27 columns and one more. A table that has more than the store needs is accepted, and
  // the missing bag table is added beside it.
  const std::string wider =
      "create table item( item_id INTEGER PRIMARY KEY, item_name TEXT, item_title TEXT, "
      "item_gender INTEGER, item_type INTEGER, item_part INTEGER, money_type INTEGER, "
      "item_coin DOUBLE, item_days INTEGER, item_discount DOUBLE, item_expiry_date DATETIME, "
      "item_image TEXT, item_status INTEGER, item_recommend INTEGER, item_vip INTEGER, "
      "item_intro TEXT, item_sort INTEGER, item_tags TEXT, item_use INTEGER, item_hit INTEGER, "
      "item_add INTEGER, item_RelevanceType INTEGER, item_RelevanceId INTEGER, "
      "item_hot INTEGER, item_auto INTEGER, item_del INTEGER, item_image_md5 TEXT, "
      "item_extra TEXT)";
  {
    sqlite3xx::connection c(dbPath());
    sqlite3xx::transaction tx(c, "create");
    tx.exec(wider);
    tx.commit();
  }
  CStorageDb db(*m_media);
  ASSERT_EQ(db.open(), 0);
  // SQLite rewrites the leading keywords in capitals. "create table" has 12 characters, so the
  // text from there on must have stayed as it was written.
  EXPECT_EQ(createText("item"), "CREATE TABLE" + wider.substr(12));
  EXPECT_EQ(createText("bag"), kBagCreate);
  insert(db, sample(5));
  _tDbItem back;
  EXPECT_EQ(db.queryItem(5, back), 0);
  EXPECT_EQ(back.name, "name5");
}

TEST_F(StorageDbTest, ItemRowsRoundTrip) {
  CStorageDb db(*m_media);
  ASSERT_EQ(db.open(), 0);
  _tDbItem item = sample(42);
  item.name = "\xc3\xb1\xd7\xd3";  // "帽子" in GBK
  // Quotes, a semicolon and a comment sign: the values are bound as parameters, so the text must
  // come back unchanged and the table must still be there.
  item.title = "it's \"quoted\"; DROP TABLE item; --";
  item.intro = "100% _off_ \\ '";
  item.expiryDate = "2026-12-31";
  item.coin = 12.75;
  item.gender = 2;
  item.autoUse = 1;
  item.relevanceId = -7;
  item.mesh = "not stored";
  insert(db, item);

  const sqlite3xx::result stored = raw("SELECT item_name, item_coin FROM item WHERE item_id=42");
  ASSERT_EQ(stored.size(), 1u);
  // The same two characters take four bytes in GBK and six in UTF-8. The conversion happens on the
  // way into the file and is undone on the way out.
  EXPECT_EQ(stored[0].as_string(0), "\xe5\xb8\xbd\xe5\xad\x90");  // UTF-8 in the file

  _tDbItem back;
  // There is no column for the mesh. A value set before the query has to survive it, which shows
  // that the query leaves such a field alone.
  back.mesh = "kept";
  ASSERT_EQ(db.queryItem(42, back), 0);
  item.mesh = "kept";
  EXPECT_EQ(CDbItemTable::compareRow(item, back), 0);
  EXPECT_EQ(back.id, 42);
  EXPECT_EQ(back.name, item.name);
  EXPECT_EQ(back.title, item.title);
  EXPECT_EQ(back.intro, item.intro);
  EXPECT_EQ(back.coin, 12.75);
  EXPECT_EQ(back.mesh, "kept");

  _tDbItem untouched = sample(7);
  // -2 means no row with this id, unlike -1 for a failed read, and the structure passed in is left
  // as it was.
  EXPECT_EQ(db.queryItem(999, untouched), -2);
  EXPECT_EQ(CDbItemTable::compareRow(untouched, sample(7)), 0);
  EXPECT_EQ(untouched.id, 7);

  // Id 42 is already in the map with the data of sample 1. Reading the whole table adds to the map
  // and does not replace entries.
  tDbItemMap all{{42, sample(1)}};
  ASSERT_EQ(db.itemTable().queryAllItem(all), 0);
  EXPECT_EQ(all.at(42).name, "name1");  // an id already held keeps its entry
}

TEST_F(StorageDbTest, CompareRow) {
  const _tDbItem base = sample(1);
  // The result is 0 for equal rows, -1 when the digest is the only difference and -2 for any other
  // difference, with or without a new digest. Id and mesh do not count.
  const struct {
    const char* label;
    std::function<void(_tDbItem&)> change;
    int result;
  } cases[] = {
      {"same", [](_tDbItem&) {}, 0},
      {"id and mesh only",
       [](_tDbItem& i) {
         i.id = 9;
         i.mesh = "m";
       },
       0},
      {"digest", [](_tDbItem& i) { i.imageDigest = "new"; }, -1},
      {"digest and price",
       [](_tDbItem& i) {
         i.imageDigest = "new";
         i.coin = 11;
       },
       -2},
      {"price", [](_tDbItem& i) { i.coin = 10.5; }, -2},
      {"del", [](_tDbItem& i) { i.del = 1; }, -2},
      {"tags", [](_tDbItem& i) { i.tags = "x"; }, -2},
      {"auto", [](_tDbItem& i) { i.autoUse = 1; }, -2},
  };
  for (const auto& c : cases) {
    _tDbItem changed = base;
    c.change(changed);
    EXPECT_EQ(CDbItemTable::compareRow(base, changed), c.result) << c.label;
  }
}

TEST_F(StorageDbTest, UpdateGoods) {
  const std::string one = good("id=\"1\" name=\"a\" coin=\"5\" image=\"x/y/one.png\" md5=\"m1\" vip=\"3\"");
  // The icon of the first Good is named after the last part of its image path, one.png. An image
  // without a slash gives no such name, so this one's icon is named after the id, 2.png.
  const std::string two = good("id=\"2\" name=\"b\" coin=\"6\" image=\"two\" md5=\"m2\"");
  struct Case {
    const char* label;
    std::string before;                // catalogue of a first run, empty for none
    std::string catalog;               // the run under test
    std::vector<std::string> icons;    // made before the run
    std::vector<std::string> deleted;  // icons that must be gone
    std::vector<std::string> kept;     // icons that must stay
    std::function<void(StorageDbTest&, CStorageDb&)> check;
  };
  // Builds a check for the number of rows. The number is captured by value because the check runs
  // long after this call has returned.
  auto rows = [](int n) {
    return [n](StorageDbTest& t, CStorageDb&) { EXPECT_EQ(t.raw("SELECT * FROM item").size(), size_t(n)); };
  };
  // Goods missing from the new catalogue lose their row. An icon is deleted for a new Good or when
  // md5 alone changed; if the coin changed along with it, the row is updated and the icon stays.
  const std::vector<Case> cases = {
      {"empty root", one + two, "", {}, {}, {}, rows(0)},
      {"identical catalogue", one + two, one + two, {"one.png", "2.png"}, {}, {"one.png", "2.png"}, rows(2)},
      {"only md5 changed",
       one,
       good("id=\"1\" name=\"a\" coin=\"5\" image=\"x/y/one.png\" md5=\"new\" vip=\"3\""),
       {"one.png"},
       {"one.png"},
       {},
       [](StorageDbTest&, CStorageDb& db) {
         _tDbItem i;
         ASSERT_EQ(db.queryItem(1, i), 0);
         EXPECT_EQ(i.imageDigest, "new");
       }},
      {"md5 and coin changed",
       one,
       good("id=\"1\" name=\"a\" coin=\"8\" image=\"x/y/one.png\" md5=\"new\" vip=\"3\""),
       {"one.png"},
       {},
       {"one.png"},
       [](StorageDbTest&, CStorageDb& db) {
         _tDbItem i;
         ASSERT_EQ(db.queryItem(1, i), 0);
         EXPECT_EQ(i.coin, 8);
       }},
      {"new goods", "", one + two, {"one.png", "2.png", "two"}, {"one.png", "2.png"}, {"two"}, rows(2)},
      {"image parts that name no file",
       "",
       good("id=\"3\" image=\"a/..\"") + good("id=\"4\" image=\"a/b\\c.png\"") + good("id=\"5\" image=\"a/c:d\"") +
           good("id=\"6\" image=\"a/\""),
       {"b\\c.png", "c:d", "6.png", "3.png"},
       {},
       {"b\\c.png", "c:d", "6.png", "3.png"},
       rows(4)},
      {"vip of the previous good",
       "",
       one + good("id=\"7\" name=\"c\""),
       {},
       {},
       {},
       [](StorageDbTest&, CStorageDb& db) {
         // Good 7 has no vip attribute and takes over the 3 of the Good before it, so the order of
         // Goods in the catalogue matters for this field.
         _tDbItem i;
         ASSERT_EQ(db.queryItem(7, i), 0);
         EXPECT_EQ(i.vip, 3);
         EXPECT_EQ(i.name, "c");
       }},
      {"fractions dropped",
       "",
       good("id=\"8\" coin=\"12.5\" discount=\" -3.9x\" auto=\"TRUE\""),
       {},
       {},
       {},
       [](StorageDbTest&, CStorageDb& db) {
         _tDbItem i;
         ASSERT_EQ(db.queryItem(8, i), 0);
         // Whole numbers are read from the start of the text up to the first character that does
         // not fit: "12.5" gives 12, and " -3.9x" gives -3 after the leading blank.
         EXPECT_EQ(i.coin, 12);
         EXPECT_EQ(i.discount, -3);
         EXPECT_EQ(i.autoUse, 1);
       }},
      {"other capitals ignored",
       "",
       "<good><GoodBas id=\"9\"/></good><Good><GOODBAS id=\"10\"/><GoodBas id=\"11\"/></Good>",
       {},
       {},
       {},
       [](StorageDbTest& t, CStorageDb&) {
         const sqlite3xx::result r = t.raw("SELECT item_id FROM item");
         ASSERT_EQ(r.size(), 1u);
         // Element names count with their capitals. Good 9 sits in "good" and 10 in "GOODBAS", so
         // both are passed over and 11 is the one row stored.
         EXPECT_EQ(r[0].as_int(0), 11);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(dbPath());
    // SQLite may keep a write-ahead log and its index beside the database. They go with it, so
    // that nothing of the previous case reaches the new file.
    std::filesystem::remove(dbPath() + "-wal");
    std::filesystem::remove(dbPath() + "-shm");
    CStorageDb db(*m_media);
    ASSERT_EQ(db.open(), 0);
    if (!c.before.empty()) {
      // The first run gives the table its earlier content, which the run under test is then
      // compared with.
      writeCatalog(c.before);
      ASSERT_EQ(db.updateGoods(), 0);
    }
    // Made after the first run, since that run inserts new Goods and would itself delete their
    // icons.
    for (const std::string& name : c.icons) touch(icon(name));
    writeCatalog(c.catalog);
    m_log.lines().clear();
    EXPECT_EQ(db.updateGoods(), 0);
    for (const std::string& name : c.deleted) EXPECT_FALSE(exists(icon(name))) << name;
    for (const std::string& name : c.kept) EXPECT_TRUE(exists(icon(name))) << name;
    c.check(*this, db);
    // Icons that were meant to stay would otherwise still be there for the next case.
    for (const std::string& name : c.icons) std::filesystem::remove(icon(name));
  }
}

TEST_F(StorageDbTest, UpdateGoodsReadsAByteOrderMarkAndEveryField) {
  CStorageDb db(*m_media);
  ASSERT_EQ(db.open(), 0);
  // Each field has a value of its own wherever possible, so an attribute read into the wrong field
  // shows. The attributes are spread over the three elements of a Good just as the reader expects
  // them.
  writeCatalog(good("id=\"3\" name=\"\xe5\xb8\xbd\" title=\"t\" gender=\"2\" type=\"4\" part=\"5\" money_type=\"1\" "
                    "coin=\"99\" days=\"30\" discount=\"8\" intro=\"i\" expiry_date=\"2027-01-01\" image=\"p/q.png\" "
                    "vip=\"1\" sort=\"6\" tags=\"g\" add=\"7\" relevanceType=\"2\" relevanceId=\"12\" auto=\"no\" "
                    "del=\"1\" md5=\"abc\"",
                    "recommend=\"1\" status=\"2\" use=\"3\" hit=\"4\" hot=\"5\"", "mesh=\"m.mesh\""),
               "\xEF\xBB\xBF");
  ASSERT_EQ(db.updateGoods(), 0);
  _tDbItem i;
  ASSERT_EQ(db.queryItem(3, i), 0);
  // The catalogue is UTF-8 and the row structure GBK, so the three bytes of the name arrive as
  // two.
  EXPECT_EQ(i.name, "\xc3\xb1");
  EXPECT_EQ(i.title, "t");
  EXPECT_EQ(i.gender, 2);
  EXPECT_EQ(i.type, 4);
  EXPECT_EQ(i.part, 5);
  EXPECT_EQ(i.moneyType, 1);
  EXPECT_EQ(i.coin, 99);
  EXPECT_EQ(i.days, 30);
  EXPECT_EQ(i.discount, 8);
  EXPECT_EQ(i.intro, "i");
  EXPECT_EQ(i.expiryDate, "2027-01-01");
  EXPECT_EQ(i.image, "p/q.png");
  EXPECT_EQ(i.vip, 1);
  EXPECT_EQ(i.sort, 6);
  EXPECT_EQ(i.tags, "g");
  EXPECT_EQ(i.add, 7);
  EXPECT_EQ(i.relevanceType, 2);
  EXPECT_EQ(i.relevanceId, 12);
  // The text "no" counts as off; "TRUE" in the table of cases above gave 1.
  EXPECT_EQ(i.autoUse, 0);
  EXPECT_EQ(i.del, 1);
  EXPECT_EQ(i.imageDigest, "abc");
  EXPECT_EQ(i.recommend, 1);
  EXPECT_EQ(i.status, 2);
  EXPECT_EQ(i.use, 3);
  EXPECT_EQ(i.hit, 4);
  EXPECT_EQ(i.hot, 5);
  EXPECT_EQ(i.mesh, "");  // not stored
}

TEST_F(StorageDbTest, UpdateGoodsFailuresLeaveTheTableAsItWas) {
  CStorageDb db(*m_media);
  ASSERT_EQ(db.open(), 0);
  writeCatalog(good("id=\"1\" name=\"a\"") + good("id=\"2\" name=\"b\""));
  ASSERT_EQ(db.updateGoods(), 0);
  // Taken as text over every column, so the comparisons below would notice a changed field as well
  // as a missing or added row.
  const std::string before = dump();

  // No catalogue file.
  std::filesystem::remove(catalogPath());
  m_log.lines().clear();
  EXPECT_EQ(db.updateGoods(), -1);
  ASSERT_EQ(errorLines(), 1u);
  EXPECT_NE(m_log.lines()[0].text.find("<5>game  \xa3\xba"
                                       "CStorageDb::updateGoods() doc.LoadFile() "),
            std::string::npos);

  // Not well-formed.
  m_log.lines().clear();
  // The root element is not closed, so parsing fails before any row is touched.
  std::ofstream(catalogPath()) << "<root><Good><GoodBas id=\"3\"/></Good>";
  EXPECT_EQ(db.updateGoods(), -1);
  EXPECT_EQ(errorLines(), 1u);

  // Nested far deeper than the parser's stack allows.
  m_log.lines().clear();
  std::ofstream(catalogPath()) << "<root><Good>" + testxml::deepXml();
  EXPECT_EQ(db.updateGoods(), -1);
  EXPECT_TRUE(m_log.contains(1, "elements nested deeper than 256"));
  EXPECT_EQ(dump(), before);

  // Two new Goods with one id: the second insert fails, nothing of the run stays.
  m_log.lines().clear();
  // A probe: a new Good loses its icon when it is reached, so an icon that is still there shows
  // the run did not get that far.
  touch(icon("6.png"));
  // Good 2 is changed and the first 5 inserted before the second 5 breaks the primary key. Both
  // earlier steps belong to the same transaction and have to vanish with it.
  writeCatalog(good("id=\"2\" name=\"changed\"") + good("id=\"5\"") + good("id=\"5\"") + good("id=\"6\""));
  EXPECT_EQ(db.updateGoods(), -1);
  EXPECT_EQ(dump(), before);
  // The run stopped at the failed insert: the next Good was never reached.
  EXPECT_TRUE(exists(icon("6.png")));
  EXPECT_GE(errorLines(), 1u);

  // No "root": nothing to do.
  std::ofstream(catalogPath()) << "<other/>";
  // Not the same as an empty root, which deletes every row: without the root element the run
  // succeeds and leaves the table alone.
  EXPECT_EQ(db.updateGoods(), 0);
  EXPECT_EQ(dump(), before);
}

// A store file SQLite cannot read is moved aside as it was and a new store made in its
// place from the catalogue, its item table usable at once.
TEST_F(StorageDbTest, AFileSQLiteCannotReadIsMovedAsideAndTheStoreRebuilt) {
  // A store of this version with goods and a bag, as a client leaves it.
  writeCatalog(good("id=\"4\" name=\"four\" coin=\"3\""));
  {
    CStorageDb db(*m_media);
    ASSERT_EQ(db.open(), 0);
    // Sixty rows make the file longer than the 6151 bytes at which it is cut below.
    for (int id = 100; id < 160; ++id) insert(db, sample(id));
  }
  std::string whole;
  {
    std::ifstream in(dbPath(), std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(whole.size(), 6151u);
  std::string junk(8192, '\0');
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 gen(7);
  for (char& c : junk) c = static_cast<char>(gen());
  // SQLite's header is 100 bytes long, so the cut at 60 leaves not even that. The cut at 6151
  // keeps the first 4096 bytes and ends 2055 bytes later, so the file begins like a sound
  // database.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"the store cut after 6151 bytes", whole.substr(0, 6151)},
      {"the store cut inside its header", whole.substr(0, 60)},
      {"the store with its first page overwritten", junk.substr(0, 4096) + whole.substr(4096)},
      {"random bytes", junk},
  };
  // Good 7 was in none of the files used below, so finding it after open() means the store was
  // filled from this catalogue.
  writeCatalog(good("id=\"7\" name=\"seven\" coin=\"12\""));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dbPath());
    // With the name ".old" free again, each case moves its file to the same place.
    std::filesystem::remove(dbPath() + ".old");
    std::ofstream(dbPath(), std::ios::binary | std::ios::trunc)
        .write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    m_log.lines().clear();
    {
      CStorageDb db(*m_media);
      ASSERT_EQ(db.open(), 0);
      _tDbItem seven;
      ASSERT_EQ(db.queryItem(7, seven), 0);
      EXPECT_EQ(seven.name, "seven");
      // Writing to both tables shows that the statements work on the connection to the new file
      // and not just on the one that was given up.
      insert(db, sample(8));
      _tDbItem eight;
      EXPECT_EQ(db.queryItem(8, eight), 0);
      tBagInfo row;
      row.objectId = 1;
      row.itemId = 7;
      EXPECT_EQ(db.insertBagRow(row), 0);
    }
    EXPECT_EQ(createText("item"), kItemCreate);
    EXPECT_EQ(createText("bag"), kBagCreate);
    EXPECT_EQ(errorLinesWith("the file cannot be read as a database"), 1u);
    EXPECT_EQ(errorLinesWith("moved to " + dbPath() + ".old"), 1u);
    // The unreadable file as it was.
    std::ifstream aside(dbPath() + ".old", std::ios::binary);
    // Compared inside EXPECT_TRUE so that a difference does not print thousands of raw bytes.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(aside), {}) == c.bytes);
  }
}

// A store file that cannot be opened at all (here a folder in its place) is neither moved
// nor replaced: the store stays closed and every operation fails.
TEST_F(StorageDbTest, AFileThatCannotBeOpenedLeavesTheStoreClosed) {
  // A folder under the database's name makes the opening itself fail, which is a different case
  // from a file that opens but holds no readable database.
  std::filesystem::create_directories(dbPath());
  CStorageDb db(*m_media);
  EXPECT_EQ(db.open(), -1);
  EXPECT_EQ(db.getConnection(), nullptr);
  _tDbItem i;
  EXPECT_EQ(db.queryItem(1, i), -1);
  tDbItemMap all;
  // A closed store answers -1 to reads and updates, so a caller can tell it from an id that is not
  // there, which gives -2.
  EXPECT_EQ(db.itemTable().queryAllItem(all), -1);
  writeCatalog(good("id=\"1\""));
  EXPECT_EQ(db.updateGoods(), -1);
  EXPECT_GE(errorLines(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(dbPath()));
  EXPECT_FALSE(exists(dbPath() + ".old"));
}

TEST_F(StorageDbTest, AnOldSchemaIsMovedAsideOnceAndANewStoreMadeFromTheCatalogue) {
  // The table has the key, the name and the coin. The check goes by column, and item_title is the
  // first it misses, which is the one the error line names.
  raw("create table item( item_id INTEGER PRIMARY KEY, item_name TEXT, item_coin DOUBLE)");
  raw("insert into item values(3, 'old', 5)");
  writeCatalog(good("id=\"7\" name=\"seven\" coin=\"12\""));
  {
    CStorageDb db(*m_media);
    ASSERT_EQ(db.open(), 0);
    _tDbItem seven;
    ASSERT_EQ(db.queryItem(7, seven), 0);
    EXPECT_EQ(seven.name, "seven");
    _tDbItem three;
    // Rows of the old file are not carried over; the new store holds what the catalogue lists.
    EXPECT_EQ(db.queryItem(3, three), -2);
  }
  EXPECT_EQ(createText("item"), kItemCreate);
  EXPECT_EQ(createText("bag"), kBagCreate);
  ASSERT_EQ(errorLinesWith("moved to"), 1u);
  EXPECT_EQ(errorLinesWith("table item has no column item_title"), 1u);
  // The old file as it was: nothing added.
  const std::string aside = dbPath() + ".old";
  EXPECT_EQ(rawOn(aside, "SELECT item_name FROM item")[0].as_string(0), "old");
  EXPECT_EQ(rawOn(aside, "SELECT name FROM sqlite_master WHERE name='bag'").size(), 0u);

  m_log.lines().clear();
  // The new file has the full schema, so a second opening moves nothing and logs no error.
  // Otherwise each start would leave one more old file behind.
  CStorageDb again(*m_media);
  ASSERT_EQ(again.open(), 0);
  EXPECT_EQ(errorLines(), 0u);
  EXPECT_FALSE(exists(dbPath() + ".old1"));
  _tDbItem seven;
  EXPECT_EQ(again.queryItem(7, seven), 0);
}

TEST_F(StorageDbTest, AnOldBagTableMovesTheFileToTheFirstFreeName) {
  // The item table fits and bag differs in a single name, user_id for user_idx. One unsuitable
  // table is enough to move the whole file.
  raw(std::string(kItemCreate));
  raw("create table bag( object_id INTEGER PRIMARY KEY, item_id INTEGER, expire_day DATETIME, nums INTEGER, "
      "state INTEGER, used INTEGER, user_id INTEGER)");
  // Occupies the first choice of name. The store file then has to go to ".old1", and the earlier
  // file must keep its content.
  std::ofstream(dbPath() + ".old") << "earlier";
  CStorageDb db(*m_media);
  ASSERT_EQ(db.open(), 0);
  EXPECT_EQ(createText("bag"), kBagCreate);
  EXPECT_EQ(errorLinesWith("table bag has no column user_idx"), 1u);
  EXPECT_EQ(rawOn(dbPath() + ".old1", "SELECT name FROM sqlite_master WHERE name='bag'").size(), 1u);
  std::ifstream earlier(dbPath() + ".old");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");
}

TEST_F(StorageDbTest, AFieldOfTheWrongTypeEndsTheReadWithOneErrorLine) {
  CStorageDb db(*m_media);
  ASSERT_EQ(db.open(), 0);
  insert(db, sample(1));
  // SQLite keeps text that is no number as text even in a DOUBLE column, so the row exists but its
  // coin cannot be read as a double.
  raw("UPDATE item SET item_coin='twelve' WHERE item_id=1");
  m_log.lines().clear();
  _tDbItem i = sample(9);
  EXPECT_EQ(db.queryItem(1, i), -1);
  // The failed read leaves the caller's structure alone, although the fields before the coin could
  // have been read.
  EXPECT_EQ(i.id, 9);
  ASSERT_EQ(errorLines(), 1u);
  EXPECT_NE(m_log.lines()[0].text.find("CDbItemTable::queryRow error cannot read double from SQLITE_TEXT"),
            std::string::npos)
      << m_log.lines()[0].text;
  // The transaction was closed: the store goes on.
  insert(db, sample(2));
  EXPECT_EQ(db.queryItem(2, i), 0);
  m_log.lines().clear();
  tDbItemMap all;
  EXPECT_EQ(db.itemTable().queryAllItem(all), -1);
  // Row 2 is in order, yet one bad row makes the whole read fail, and the map gets no part of the
  // result.
  EXPECT_TRUE(all.empty());
  EXPECT_EQ(errorLines(), 1u);
}
