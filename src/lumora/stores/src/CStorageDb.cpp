/*
 * Holds goods and the user's bag in two tables of one SQLite file, and serves lookups and filtered
 * pages from them. open() checks the file before it adds anything; a file that is no readable
 * database or has unfit tables is moved aside, and a new one is filled from the XML goods
 * catalogue. updateGoods() brings the item table in line with that catalogue in one transaction.
 * The bag queries join item on item_id for the goods data and take the user from m_bag. The
 * connection belongs to this class, and the two table objects borrow it, so they are detached
 * before it closes.
 */
#include "lumora/stores/CStorageDb.h"

#include <tinyxml.h>

#include <strings.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "StoreRun.h"
#include "basekit/XmlText.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/stores/IStoreHost.h"
#include "oskit/Text.h"

namespace {

// A null element or a missing attribute leaves out unchanged, so readGood() can pass on child
// elements that were not found.
void readInt(const TiXmlElement* e, const char* name, int& out) {
  if (const char* v = e ? e->Attribute(name) : nullptr) out = leadingInt(v);
}

// The catalogue is UTF-8, while the item's texts are kept in the multi-byte form that
// utf2mbcString gives.
void readText(const TiXmlElement* e, const char* name, std::string& out) {
  if (const char* v = e ? e->Attribute(name) : nullptr) out = utf2mbcString(v);
}

bool readFile(const std::string& path, std::string& content) {
  // The mode r+b needs an existing file that may also be written; a read-only catalogue therefore
  // counts as unreadable. It does not create the file.
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) return false;
  content.clear();
  char piece[65536];
  size_t n;
  while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) content.append(piece, n);
  // fread returns 0 both at the end and on an error, so ferror has to tell them apart. A file of
  // 150000 bytes arrives as 65536, 65536 and 18928 bytes before that 0.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// SQLite's own texts for a file it cannot read as a database: one that is no database
// (SQLITE_NOTADB), and one whose pages are damaged or cut short (SQLITE_CORRUPT, whose
// texts all say "malformed"). Other failures (a busy, locked or unreachable file) leave
// the file where it is.
bool unreadableFile(const std::string& message) {
  // The text is searched because open() needs to tell these failures from the rest, and a match
  // leads to the file being moved.
  return message.find("file is not a database") != std::string::npos || message.find("malformed") != std::string::npos;
}

}  // namespace

CStorageDb::CStorageDb() {
  // Without the host's media the paths stay unset.
  if (const CFrameMedia* media = StoreHost::media()) _setPaths(*media);
}

CStorageDb::CStorageDb(const CFrameMedia& media) { _setPaths(media); }

CStorageDb::~CStorageDb() {
  // The table objects hold plain pointers to the connection, so they let go of it before it is
  // destroyed.
  m_item.setConnection(nullptr);
  m_bag.setConnection(nullptr);
  m_connection.reset();
}

void CStorageDb::_setPaths(const CFrameMedia& media) {
  m_databasePath = media.file(CFrameMedia::DirUserConfig, CFrameMedia::FileStorageDb);
  m_catalogPath = media.file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgGood);
  m_iconFolder = media.path(CFrameMedia::DirGoodsImage);
}

// Returns 0 when the database is ready or was open already, otherwise -1. The text in unfit
// decides what a failure means: empty leaves the file alone, as with a locked one, while a reason
// has the file moved aside and replaced. This is tried once per call.
int CStorageDb::open() {
  if (m_connection) return 0;
  std::string unfit;
  if (_openFile(unfit) == 0) return 0;
  if (unfit.empty()) return -1;
  const std::string where = Os::utf8ToGbk(m_databasePath);
  const std::string aside = _moveAside();
  if (aside.empty()) {
    logStoreError("CStorageDb::open error ", where + ": " + unfit + ", and it cannot be moved aside");
    return -1;
  }
  logStoreError("CStorageDb::open ", where + ": " + unfit + "; moved to " + Os::utf8ToGbk(aside) +
                                         ", a new database is made from the goods catalogue");
  // The second try works on a path where no file is left, so it creates an empty database. Its own
  // reason is not acted on, which keeps open() from moving file after file.
  if (_openFile(unfit) != 0) return -1;
  // The new item table is empty until the catalogue is read. The result is not checked: open()
  // succeeds even if the catalogue cannot be read, with no goods in the table. Bag rows stay
  // behind in the file set aside.
  updateGoods();
  return 0;
}

// On failure the connection is closed again, and unfit holds a reason if the file itself is at
// fault or is empty for other errors.
int CStorageDb::_openFile(std::string& unfit) {
  unfit.clear();
  try {
    // SQLite may accept a file that is no database here and report it at the first query, so the
    // table checks are inside the same try block.
    m_connection.reset(new sqlite3xx::connection(m_databasePath));
    m_item.setConnection(m_connection.get());
    m_bag.setConnection(m_connection.get());
    // Checked before anything is added to the file.
    unfit = _tableUnfit(CDbItemTable::kTable, m_item.columns());
    if (unfit.empty()) unfit = _tableUnfit(CDbBagTable::kTable, m_bag.columns());
    if (!unfit.empty()) {
      // Closed before returning, as open() renames the file next.
      _close();
      return -1;
    }
    if (!isExistTable(CDbItemTable::kTable) && createTable(CDbItemTable::kTable, m_item.columns()) != 0)
      throw sqlite3xx::sql_error("table item cannot be made");
    if (!isExistTable(CDbBagTable::kTable) && createTable(CDbBagTable::kTable, m_bag.columns()) != 0)
      throw sqlite3xx::sql_error("table bag cannot be made");
    // Prepared last, since a statement can be compiled only when its table exists. The texts
    // thrown in this block match neither pattern of unreadableFile(), so the file stays in place
    // after such a failure.
    if (m_item.setSQLPrepareOperate() != 0 || m_bag.setSQLPrepareOperate() != 0)
      throw sqlite3xx::sql_error("statements cannot be prepared");
    return 0;
  } catch (const std::exception& e) {
    logStoreError("CStorageDb::open error ", e.what());
    unfit.clear();
    // Built before _close(), and from the exception text alone.
    if (unreadableFile(e.what())) unfit = std::string("the file cannot be read as a database (") + e.what() + ")";
    _close();
    return -1;
  }
}

// Returns an empty string when the table can be used or does not exist, otherwise the reason.
// Extra columns and differing types are accepted; a missing column is not.
std::string CStorageDb::_tableUnfit(const std::string& name, const std::vector<_tDbColumn>& columns) {
  sqlite3xx::transaction tx(*m_connection, "query");
  // Tables, views and indexes share their names, matched without case.
  const std::string text = "SELECT type, name FROM sqlite_master WHERE name=$1 COLLATE NOCASE AND type<>'trigger'";
  const sqlite3xx::result kinds = store::statement(*m_connection, tx, text).setparam(name, true).exec();
  std::string unfit;
  for (size_t i = 0; i < kinds.size() && unfit.empty(); ++i) {
    const std::string kind = kinds[i].as_string(0), found = kinds[i].as_string(1);
    if (kind != "table")
      unfit = "\"" + found + "\" is a " + kind + ", not a table";
    else if (found != name)
      unfit = "table " + found + " is not named " + name;
  }
  if (unfit.empty() && kinds.size() > 0) {
    const sqlite3xx::result info = tx.exec("PRAGMA table_info(" + name + ")");
    const int nameColumn = info.column_number("name");
    // The first missing column is enough to reject the table. Names are compared without case, as
    // SQLite does.
    for (const _tDbColumn& wanted : columns) {
      bool found = false;
      for (size_t i = 0; i < info.size() && !found; ++i)
        found = strcasecmp(info[i].as_string(nameColumn).c_str(), wanted.name.c_str()) == 0;
      if (!found) {
        unfit = "table " + name + " has no column " + wanted.name;
        break;
      }
    }
  }
  tx.commit();
  return unfit;
}

void CStorageDb::_close() {
  m_item.setConnection(nullptr);
  m_bag.setConnection(nullptr);
  m_connection.reset();
}

// Returns the new path, or an empty string if the database could not be renamed. The names tried
// are the suffix alone, then the suffix with 1 to 99.
std::string CStorageDb::_moveAside() {
  const int kNames = 100;
  for (int i = 0; i < kNames; ++i) {
    const std::string aside = m_databasePath + kAsideSuffix + (i ? std::to_string(i) : std::string());
    // symlink_status does not follow links, so a dangling link also counts as taken. So does a
    // name whose status cannot be read, since its type is then not not_found.
    std::error_code ec;
    // When every name is taken, the last one is replaced.
    if (i + 1 < kNames && std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found)
      continue;
    // rename replaces an existing target, which is what the last name, with 99, relies on.
    if (std::rename(m_databasePath.c_str(), aside.c_str()) != 0) return std::string();
    // Journals go with their database, so that none is played onto the new one.
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
      // SQLite finds a journal by the database's name plus this ending, so the moved files keep
      // matching the moved database. A companion that cannot be renamed does not change the
      // result.
      const std::string from = m_databasePath + companion;
      if (std::filesystem::symlink_status(from, ec).type() != std::filesystem::file_type::not_found)
        std::rename(from.c_str(), (aside + companion).c_str());
    }
    return aside;
  }
  return std::string();
}

// Also false without a connection or after an error. _openFile() then tries to create the table,
// and a failure there ends the opening.
bool CStorageDb::isExistTable(const std::string& name) {
  if (!m_connection) return false;
  try {
    sqlite3xx::transaction tx(*m_connection, "query");
    const sqlite3xx::result r =
        store::statement(*m_connection, tx, "SELECT name FROM sqlite_master WHERE name=$1").setparam(name, true).exec();
    tx.commit();
    return r.size() > 0;
  } catch (const std::exception& e) {
    logStoreError("CDbItemTable::isExistTable error ", e.what());
    return false;
  }
}

// Returns 0 once the table is committed, otherwise -1. The name and column texts go into the SQL
// unquoted and have to be plain SQL words.
int CStorageDb::createTable(const std::string& name, const std::vector<_tDbColumn>& columns) {
  if (columns.empty() || !m_connection) return -1;
  std::string text = "create table " + name + "( ";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) text += ", ";
    text += columns[i].name + " " + columns[i].type;
    if (!columns[i].constraint.empty()) text += " " + columns[i].constraint;
  }
  text += ")";
  try {
    sqlite3xx::transaction tx(*m_connection, "create");
    tx.exec(text);
    tx.commit();
    return 0;
  } catch (const std::exception& e) {
    logStoreError("CStorageDb::createTable error ", e.what());
    return -1;
  }
}

// Gives the name of the local icon file: goods/hats/12.png becomes 12.png, and an image without a
// slash gives the id, so item 7 has 7.png. An empty result means that no file may be touched.
std::string CStorageDb::iconName(const _tDbItem& item) {
  const size_t slash = item.image.rfind('/');
  if (slash == std::string::npos) return intToString(item.id) + ".png";
  const std::string name = item.image.substr(slash + 1);
  // The name is joined to the icon folder and passed to remove, so it must stay one plain file
  // name. An image ending in a slash, a name with a backslash or colon, and names made of dots
  // alone, such as "..", are refused.
  if (name.empty() || name.find_first_of("\\:") != std::string::npos ||
      name.find_first_not_of('.') == std::string::npos)
    return std::string();
  return name;
}

// Copies the attributes of the three child elements into item and returns 0 in each case. A null
// good, a missing child or a missing attribute leaves the fields concerned as they were.
int CStorageDb::readGood(const TiXmlElement* good, _tDbItem& item) {
  if (!good) return 0;
  const TiXmlElement* bas = good->FirstChildElement("GoodBas");
  const TiXmlElement* ex = good->FirstChildElement("GoodEX");
  const TiXmlElement* res = good->FirstChildElement("goodRes");
  readInt(bas, "id", item.id);
  readText(bas, "name", item.name);
  readText(bas, "title", item.title);
  readInt(bas, "gender", item.gender);
  readInt(bas, "type", item.type);
  readInt(bas, "part", item.part);
  readInt(bas, "money_type", item.moneyType);
  if (const char* v = bas ? bas->Attribute("coin") : nullptr) item.coin = leadingInt(v);
  readInt(bas, "days", item.days);
  if (const char* v = bas ? bas->Attribute("discount") : nullptr) item.discount = leadingInt(v);
  readText(bas, "intro", item.intro);
  readText(bas, "expiry_date", item.expiryDate);
  readText(bas, "image", item.image);
  readInt(bas, "vip", item.vip);
  readInt(bas, "sort", item.sort);
  readText(bas, "tags", item.tags);
  readInt(bas, "add", item.add);
  readInt(bas, "relevanceType", item.relevanceType);
  readInt(bas, "relevanceId", item.relevanceId);
  // Any spelling of true in upper or lower case sets the flag; other texts, 1 included, clear it.
  // getNeedUseObjectIds() selects on this flag through item_auto.
  if (const char* v = bas ? bas->Attribute("auto") : nullptr)
    item.autoUse = strcasecmp(utf2mbcString(v).c_str(), "true") == 0;
  readInt(bas, "del", item.del);
  readText(bas, "md5", item.imageDigest);
  readInt(ex, "recommend", item.recommend);
  readInt(ex, "status", item.status);
  readInt(ex, "use", item.use);
  readInt(ex, "hit", item.hit);
  readInt(ex, "hot", item.hot);
  // Taken over byte for byte, without the conversion that readText() makes.
  if (const char* v = res ? res->Attribute("mesh") : nullptr) item.mesh = v;
  return 0;
}

// With items 1001 and 1002 stored and 1002 and 1003 in the catalogue, 1003 is inserted, 1002 is
// compared and 1001 is deleted. Returns -1 on any failure and 0 otherwise. open() also calls this
// after making a new database, so m_connection has to be set by then.
int CStorageDb::updateGoods() {
  const char* label = "CStorageDb::updateGoods() ";
  std::string content;
  if (!readFile(m_catalogPath, content)) {
    logStoreError("CStorageDb::updateGoods() doc.LoadFile() ", Os::utf8ToGbk(m_catalogPath) + " failed");
    return -1;
  }
  if (!m_connection) {
    logStoreError(label, "the database is not open");
    return -1;
  }
  try {
    // Drops a UTF-8 byte order mark, so that the parsed text starts with the markup.
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) content.erase(0, 3);
    TiXmlDocument doc;
    if (!Co::parseXmlText(content, doc, TIXML_ENCODING_UTF8)) {
      logStoreError(label, std::string("the catalogue is not well-formed: ") + doc.ErrorDesc());
      return -1;
    }
    const TiXmlElement* root = doc.FirstChildElement("root");
    // A well-formed file without a root element changes nothing, but a root without goods deletes
    // every stored item below.
    if (!root) return 0;

    tDbItemMap existing;
    // Read before the transaction starts; if it fails, the run stops, as all goods would otherwise
    // look new.
    if (m_item.queryAllItem(existing) != 0) return -1;
    sqlite3xx::transaction tx(*m_connection, "batch_trans");
    std::set<int> met;
    _tDbItem item;
    for (const TiXmlElement* good = root->FirstChildElement("Good"); good; good = good->NextSiblingElement("Good")) {
      readGood(good, item);
      bool dropIcon = false;
      int rc = 0;
      const auto found = existing.find(item.id);
      if (found == existing.end()) {
        rc = m_item.insertRowNotCommit(tx, item);
        dropIcon = true;
      } else {
        // 0 means that the row is unchanged. Any other value updates the row, and -1 also asks for
        // the local icon to be removed.
        const int diff = CDbItemTable::compareRow(found->second, item);
        if (diff != 0) rc = m_item.updateRowNotCommit(tx, item);
        dropIcon = diff == -1;
      }
      // The row operation has logged and aborted: nothing of the run stays.
      if (rc != 0) return -1;
      if (dropIcon) {
        // Removes the local icon of a new item or of one whose comparison gave -1, so that no
        // older picture stands for it. The name is turned back to UTF-8 for the file system. A
        // failed removal, also of a file that is not there, is logged and does not stop the
        // update.
        const std::string name = iconName(item);
        if (!name.empty() && std::remove((m_iconFolder + "/" + Os::gbkToUtf8(name)).c_str()) != 0)
          logStoreError("Delete file error.", name);
      }
      met.insert(item.id);
    }
    // Whatever the catalogue did not mention goes; met holds the ids seen in the loop above.
    for (const auto& entry : existing) {
      if (met.count(entry.first)) continue;
      if (m_item.deleteRowNotCommit(tx, entry.first) != 0) return -1;
    }
    tx.commit();
    return 0;
  } catch (const std::exception& e) {
    logStoreError(label, e.what());
    return -1;
  }
}

// ---- bag operations that read the item table too

int CStorageDb::setBagItemUsed(const int& objectId) {
  return store::run(m_connection.get(), "setBagItemUsed", "CStorageDb::setBagItemUsed error ",
                    [&](sqlite3xx::transaction& tx) {
                      const std::string text = std::string("UPDATE ") + CDbBagTable::kTable + " SET " +
                                               m_bag.column(CDbBagTable::kUsed) + "=1 WHERE " +
                                               m_bag.column(CDbBagTable::kObjectId) + "=$1";
                      store::statement(*m_connection, tx, text).setparam(objectId, true).exec();
                      return 0;
                    });
}

// Sets expired when the bag has a row with this object id and state 0, and writes itemId only in
// that case.
int CStorageDb::isExpired(int objectId, int& itemId, bool& expired) {
  return store::run(m_connection.get(), "isExpired", "CStorageDb::isExpired error ", [&](sqlite3xx::transaction& tx) {
    const std::string text = std::string("SELECT ") + m_bag.column(CDbBagTable::kItemId) + " FROM " +
                             CDbBagTable::kTable + " WHERE " + m_bag.column(CDbBagTable::kObjectId) + "=$1 AND " +
                             m_bag.column(CDbBagTable::kState) + "=0";
    const sqlite3xx::result r = store::statement(*m_connection, tx, text).setparam(objectId, true).exec();
    expired = r.size() > 0;
    if (expired) itemId = r[0].as_int(0);
    return 0;
  });
}

// An unknown item leaves days unchanged and is not reported as an error, so the caller should set
// a starting value.
int CStorageDb::getItemDay(int itemId, int& days) {
  return store::run(m_connection.get(), "getItemDay", "CStorageDb::getItemDay error ", [&](sqlite3xx::transaction& tx) {
    const std::string text = std::string("SELECT item_days FROM ") + CDbItemTable::kTable + " WHERE item_id=$1";
    const sqlite3xx::result r = store::statement(*m_connection, tx, text).setparam(itemId, true).exec();
    if (r.size() > 0) days = r[0].as_int(0);
    return 0;
  });
}

// Appends the current user's bag objects that are not yet used and whose item has the automatic
// flag. The vector is not cleared first.
int CStorageDb::getNeedUseObjectIds(std::vector<int>& objectIds) {
  const int user = m_bag.getUserIndex();
  return store::run(m_connection.get(), "getNeedUseObjectIds", "CStorageDb::getNeedUseObjectIds error ",
                    [&](sqlite3xx::transaction& tx) {
                      const std::string text =
                          "SELECT bag.object_id FROM bag, item WHERE item.item_id=bag.item_id AND item.item_auto=1 "
                          "AND bag.used=0 AND bag.user_idx=$1";
                      const sqlite3xx::result r = store::statement(*m_connection, tx, text).setparam(user, true).exec();
                      for (size_t i = 0; i < r.size(); ++i) objectIds.push_back(r[i].as_int(0));
                      return 0;
                    });
}

// Counts all rows of the current user, whatever their state; getBagDetailPage() counts just those
// with state 0.
int CStorageDb::get_bag_item_count(int& count) {
  const int user = m_bag.getUserIndex();
  return store::run(m_connection.get(), "getBagItemCount", "CDbBagTable::get_bag_item_count error ",
                    [&](sqlite3xx::transaction& tx) {
                      const std::string text = std::string("SELECT COUNT(*) FROM ") + CDbBagTable::kTable + " WHERE " +
                                               m_bag.column(CDbBagTable::kUserIdx) + "=$1";
                      const sqlite3xx::result r = store::statement(*m_connection, tx, text).setparam(user, true).exec();
                      if (r.size() > 0) count = r[0].as_int(0);
                      return 0;
                    });
}

int CStorageDb::getBagDetail(int itemId, tBagItemInfo& detail) {
  const int user = m_bag.getUserIndex();
  return store::run(m_connection.get(), "getBagDetail", "CDbBagTable::getBagDetail error ",
                    [&](sqlite3xx::transaction& tx) {
                      const std::string text = "SELECT " + CDbBagTable::detailSelection() +
                                               " FROM bag, item WHERE item.item_id=bag.item_id AND bag.user_idx=$1 "
                                               "AND bag.item_id=$2";
                      const sqlite3xx::result r =
                          store::statement(*m_connection, tx, text).setparam(user, true).setparam(itemId, true).exec();
                      // The callback gives -2 when the user does not have the item, and detail
                      // stays as it was. If the bag holds the item more than once, one row is
                      // read, with no order set among them.
                      if (r.size() == 0) return -2;
                      CDbBagTable::readDetail(r, 0, detail);
                      return 0;
                    });
}

// ---- page queries

namespace {

typedef store::Bound Param;
typedef store::Statement PageStatement;

// A decimal text binds as its number, so that it compares with the integer columns as a
// number; any other text binds as text.
Param filterValue(const std::string& text) {
  // strtol reports an overflow through errno and does not reset it, so an old value has to be
  // cleared first.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The whole text has to be a number within int: 12 binds as a number, while 12a, an empty text
  // or 99999999999 bind as text.
  if (!text.empty() && end && *end == '\0' && errno == 0 && v >= INT_MIN && v <= INT_MAX)
    return Param{true, static_cast<int>(v), std::string()};
  return Param{false, 0, text};
}

// The filters in their order, each joined with AND.
void addFilters(PageStatement& s, const std::string& parentType, const std::string& itemType, const std::string& gender,
                const std::string& keyword) {
  // The text -1 switches a filter off. A given item type wins over the parent type, which is used
  // only when itemType is -1 and then matches all types below that parent.
  if (gender != "-1") s.add(" AND item_gender=", filterValue(gender));
  if (itemType != "-1") {
    s.add(" AND item_type=", filterValue(itemType));
  } else if (parentType != "-1") {
    s.add(" AND item_type IN (SELECT id FROM item_type WHERE parentid=", filterValue(parentType));
    s.text += ")";
  }
  // Finds the keyword anywhere in the title: hat is bound as %hat%. It is converted to UTF-8
  // first, the form in which the titles are compared.
  if (!keyword.empty()) s.add(" AND item_title LIKE ", Param{false, 0, "%" + mbc2utfString(keyword) + "%"});
}

// The caller's sort number is the index into this list, from 0 to 6, so the order of the entries
// is part of the interface. Sort 3, for instance, puts the lowest money_type first and the highest
// price first within it.
const char* const kOrders[] = {
    " ORDER BY item_expiry_date DESC",
    " ORDER BY item_add DESC",
    " ORDER BY item_add ASC",
    " ORDER BY money_type ASC, item_coin DESC",
    " ORDER BY money_type ASC, item_coin ASC",
    " ORDER BY money_type DESC, item_coin DESC",
    " ORDER BY money_type DESC, item_coin ASC",
};

// Runs the count, clamps the page and runs the page's list, handing each row to take.
template <class Take>
void pageQuery(sqlite3xx::connection& c, sqlite3xx::transaction& tx, PageStatement count, PageStatement list, int& page,
               int sort, int& pageCount, Take&& take) {
  // Pages count from 1. With a page size of 10, 21 rows would give (21 + 9) / 10 = 3 pages; page 5
  // would be cut to 3 and start at offset 20. The caller gets both the cut page and pageCount
  // back.
  const sqlite3xx::result counted = count.exec(c, tx);
  if (counted.size() > 0) {
    const int rows = counted[0].as_int(0);
    pageCount = (rows + CStorageDb::kPageSize - 1) / CStorageDb::kPageSize;
    if (page >= pageCount) page = pageCount;
  }
  // A sort outside the list leaves the rows unordered. ORDER BY has to be appended before LIMIT,
  // as SQL asks for that order.
  if (sort >= 0 && sort < static_cast<int>(sizeof kOrders / sizeof kOrders[0])) list.text += kOrders[sort];
  // Page 0 or below reads the whole list without a limit. With no rows counted, page becomes 0 as
  // well and the list comes back empty.
  if (page > 0) {
    list.add(" LIMIT ", Param{true, CStorageDb::kPageSize, std::string()});
    list.add(" OFFSET ", Param{true, CStorageDb::kPageSize * (page - 1), std::string()});
  }
  const sqlite3xx::result r = list.exec(c, tx);
  for (size_t i = 0; i < r.size(); ++i) take(r, i);
}

}  // namespace

// Pages through the goods with an id above 1000 and status 0. Rows are appended to items, page may
// come back lowered, and -1 means that the transaction was not committed.
int CStorageDb::getItemDetail(int& page, const std::string& parentType, const std::string& itemType,
                              const std::string& gender, int sort, const std::string& keyword,
                              std::vector<_tDbItem>& items, int& pageCount) {
  const store::Outcome o = store::attempt(
      m_connection.get(), "getItemDetail", "CStorageDb::getItemDetail error ",
      "CStorageDb::getItemDetail error: boost format error.", [&](sqlite3xx::transaction& tx) {
        // Count and list share the condition, so the pages hold what was counted.
        const std::string condition = " WHERE item_id>1000 AND item_status=0";
        PageStatement count{std::string("SELECT COUNT(*) FROM ") + CDbItemTable::kTable + condition, {}};
        PageStatement list{std::string("SELECT * FROM ") + CDbItemTable::kTable + condition, {}};
        // Both statements get the same filters in the same order; a filter added to one alone
        // would make pageCount disagree with the rows listed.
        addFilters(count, parentType, itemType, gender, keyword);
        addFilters(list, parentType, itemType, gender, keyword);
        pageQuery(*m_connection, tx, count, list, page, sort, pageCount, [&](const sqlite3xx::result& r, size_t i) {
          _tDbItem item;
          m_item.fill(r, i, item, false);
          items.push_back(item);
        });
      });
  return o == store::Committed ? 0 : -1;
}

// The same paging over the current user's bag, limited to rows with state 0 and items above 1000.
// The filters name item columns, which the join makes available.
int CStorageDb::getBagDetailPage(int& page, const std::string& parentType, const std::string& itemType,
                                 const std::string& gender, int sort, const std::string& keyword,
                                 std::vector<tBagItemInfo>& items, int& pageCount) {
  const int user = m_bag.getUserIndex();
  const store::Outcome o = store::attempt(
      m_connection.get(), "getBagDetail", "CDbBagTable::getBagDetail error ", nullptr, [&](sqlite3xx::transaction& tx) {
        const std::string from =
            " FROM bag, item WHERE item.item_id=bag.item_id AND item.item_id>1000 AND bag.user_idx=";
        PageStatement count{"SELECT COUNT(*)", {}};
        PageStatement list{"SELECT " + CDbBagTable::detailSelection(), {}};
        // The shared text ends at user_idx=, so add() completes it with the bound user; the state
        // condition can be appended only after that.
        count.add(from, Param{true, user, std::string()});
        list.add(from, Param{true, user, std::string()});
        count.text += " AND bag.state=0";
        list.text += " AND bag.state=0";
        addFilters(count, parentType, itemType, gender, keyword);
        addFilters(list, parentType, itemType, gender, keyword);
        pageQuery(*m_connection, tx, count, list, page, sort, pageCount, [&](const sqlite3xx::result& r, size_t i) {
          tBagItemInfo detail;
          CDbBagTable::readDetail(r, i, detail);
          items.push_back(detail);
        });
      });
  return o == store::Committed ? 0 : -1;
}

// Returns -1 for an unknown item, the value type starts with, and also after an OtherFailed
// outcome.
int CStorageDb::getItemType(int itemId) {
  int type = -1;
  const store::Outcome o = store::attempt(
      m_connection.get(), "getItemType", "CStorageDb::getItemType error ",
      "CStorageDb::getItemType error: boost format error.", [&](sqlite3xx::transaction& tx) {
        const std::string text = std::string("SELECT item_type FROM ") + CDbItemTable::kTable + " WHERE item_id=$1";
        const sqlite3xx::result r = store::statement(*m_connection, tx, text).setparam(itemId, true).exec();
        if (r.size() > 0) type = r[0].as_int(r.column_number("item_type"));
      });
  if (o == store::OtherFailed) return -1;
  return type;
}

// Tells whether the current user's bag holds an item of this type, in any state. itemId is written
// only when one is found; with several, it is the first row the query returns.
bool CStorageDb::isExistItemType(int itemType, int& itemId) {
  const int user = m_bag.getUserIndex();
  bool found = false;
  const store::Outcome o = store::attempt(
      m_connection.get(), "isExistLifetimeVIP", "CStorageDb::isExistItemType error ",
      "CStorageDb::isExistItemType error: boost format error.", [&](sqlite3xx::transaction& tx) {
        const std::string text =
            "SELECT bag.item_id FROM item, bag WHERE item.item_id=bag.item_id AND bag.user_idx=$1 AND "
            "item.item_type=$2";
        const sqlite3xx::result r =
            store::statement(*m_connection, tx, text).setparam(user, true).setparam(itemType, true).exec();
        if (r.size() > 0) {
          found = true;
          itemId = r[0].as_int(0);
        }
      });
  if (o == store::OtherFailed) return false;
  return found;
}
