#include "lumora/stores/CStorageDb.h"

#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <strings.h>

#include "basekit/XmlText.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/main/CFrameApp.h"
#include "oskit/Text.h"

namespace {

// The value's leading decimal number: white space skipped, an optional sign, the digits
// up to the first other character; 0 without digits.
int leadingInt(const char* text) {
  errno = 0;
  const long v = std::strtol(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

void readInt(const TiXmlElement* e, const char* name, int& out) {
  if (const char* v = e ? e->Attribute(name) : nullptr) out = leadingInt(v);
}

void readText(const TiXmlElement* e, const char* name, std::string& out) {
  if (const char* v = e ? e->Attribute(name) : nullptr) out = utf2mbcString(v);
}

bool readFile(const std::string& path, std::string& content) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) return false;
  content.clear();
  char piece[65536];
  size_t n;
  while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) content.append(piece, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

CStorageDb::CStorageDb() {
  if (CFrameApp* app = CFrameApp::getSingletonPtr()) _setPaths(app->media());
}

CStorageDb::CStorageDb(const CFrameMedia& media) { _setPaths(media); }

CStorageDb::~CStorageDb() {
  m_item.setConnection(nullptr);
  m_bag.setConnection(nullptr);
  m_connection.reset();
}

void CStorageDb::_setPaths(const CFrameMedia& media) {
  m_databasePath = media.file(CFrameMedia::DirUserConfig, CFrameMedia::FileStorageDb);
  m_catalogPath = media.file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgGood);
  m_iconFolder = media.path(CFrameMedia::DirGoodsImage);
}

int CStorageDb::open() {
  if (m_connection) return 0;
  try {
    m_connection.reset(new sqlite3xx::connection(m_databasePath));
    m_item.setConnection(m_connection.get());
    m_bag.setConnection(m_connection.get());
    if (!isExistTable(CDbItemTable::kTable) && createTable(CDbItemTable::kTable, m_item.columns()) != 0)
      throw sqlite3xx::sql_error("table item cannot be made");
    if (!isExistTable(CDbBagTable::kTable) && createTable(CDbBagTable::kTable, m_bag.columns()) != 0)
      throw sqlite3xx::sql_error("table bag cannot be made");
    if (m_item.setSQLPrepareOperate() != 0 || m_bag.setSQLPrepareOperate() != 0)
      throw sqlite3xx::sql_error("statements cannot be prepared");
    return 0;
  } catch (const std::exception& e) {
    logStoreError("CStorageDb::open error ", e.what());
    m_item.setConnection(nullptr);
    m_bag.setConnection(nullptr);
    m_connection.reset();
    return -1;
  }
}

bool CStorageDb::isExistTable(const std::string& name) {
  if (!m_connection) return false;
  try {
    std::string quoted;
    for (const char c : name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    sqlite3xx::transaction tx(*m_connection, "query");
    const sqlite3xx::result r = tx.exec("SELECT name FROM sqlite_master WHERE name='" + quoted + "'");
    tx.commit();
    return r.size() > 0;
  } catch (const std::exception& e) {
    logStoreError("CDbItemTable::isExistTable error ", e.what());
    return false;
  }
}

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

std::string CStorageDb::iconName(const _tDbItem& item) {
  const size_t slash = item.image.rfind('/');
  if (slash == std::string::npos) return intToString(item.id) + ".png";
  const std::string name = item.image.substr(slash + 1);
  if (name.empty() || name.find_first_of("\\:") != std::string::npos ||
      name.find_first_not_of('.') == std::string::npos)
    return std::string();
  return name;
}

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
  if (const char* v = bas ? bas->Attribute("auto") : nullptr) item.autoUse = strcasecmp(utf2mbcString(v).c_str(), "true") == 0;
  readInt(bas, "del", item.del);
  readText(bas, "md5", item.imageDigest);
  readInt(ex, "recommend", item.recommend);
  readInt(ex, "status", item.status);
  readInt(ex, "use", item.use);
  readInt(ex, "hit", item.hit);
  readInt(ex, "hot", item.hot);
  if (const char* v = res ? res->Attribute("mesh") : nullptr) item.mesh = v;
  return 0;
}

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
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) content.erase(0, 3);
    TiXmlDocument doc;
    if (!Co::parseXmlText(content, doc, TIXML_ENCODING_UTF8)) {
      logStoreError(label, std::string("the catalogue is not well-formed: ") + doc.ErrorDesc());
      return -1;
    }
    const TiXmlElement* root = doc.FirstChildElement("root");
    if (!root) return 0;

    tDbItemMap existing;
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
        const int diff = CDbItemTable::compareRow(found->second, item);
        if (diff != 0) rc = m_item.updateRowNotCommit(tx, item);
        dropIcon = diff == -1;
      }
      // The row operation has logged and aborted: nothing of the run stays.
      if (rc != 0) return -1;
      if (dropIcon) {
        const std::string name = iconName(item);
        if (!name.empty() && std::remove((m_iconFolder + "/" + Os::gbkToUtf8(name)).c_str()) != 0)
          logStoreError("Delete file error.", name);
      }
      met.insert(item.id);
    }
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
