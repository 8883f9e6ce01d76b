#pragma once
// The item database: one SQLite file in the user-configuration folder with the goods
// catalogue's copy (table "item") and the user's bag (table "bag"). Each object owns
// its connection and is used by the thread that made it.
#include <memory>
#include <string>
#include <vector>

#include "lumora/stores/CDbBagTable.h"
#include "lumora/stores/CDbItemTable.h"
#include "lumora/stores/DbItem.h"
#include "lumora/stores/StorageCommon.h"
#include "sqlkit/sqlite3xx.h"

class CFrameMedia;
class TiXmlElement;

class CStorageDb {
 public:
  // Paths from the running frame's media table.
  CStorageDb();
  // Paths from the given table.
  explicit CStorageDb(const CFrameMedia& media);
  // Closes the database.
  virtual ~CStorageDb();
  CStorageDb(const CStorageDb&) = delete;
  CStorageDb& operator=(const CStorageDb&) = delete;

  // 0 when open; -1 when the file cannot be opened or set up (the store then stays
  // closed and every operation gives -1).
  virtual int open();
  bool isOpen() const { return m_connection != nullptr; }
  bool isExistTable(const std::string& name);
  // 0 created; -1 without columns or on a database error.
  int createTable(const std::string& name, const std::vector<_tDbColumn>& columns);

  virtual int queryItem(int itemId, _tDbItem& row) { return m_item.queryRow(itemId, row); }
  // Brings table "item" into line with the goods catalogue in one transaction: 0 after
  // the commit (or a catalogue without "root"), -1 when the catalogue cannot be read or
  // parsed or a row operation fails (the table then stays as it was).
  int updateGoods();
  // Fills the fields the Good's elements and attributes carry; the others stay.
  static int readGood(const TiXmlElement* good, _tDbItem& item);

  CDbItemTable& itemTable() { return m_item; }
  // Null while closed; used by the thread that owns the store only.
  sqlite3xx::connection* getConnection() { return m_connection.get(); }
  virtual CDbBagTable* getBagTable() { return &m_bag; }
  // The bag's row operations come with the bag table; until then these do nothing.
  virtual void expiredBagItem(int objectId) { (void)objectId; }
  // Whether the bag row has expired; its item id goes to itemId.
  virtual bool isExpired(int objectId, int& itemId) {
    (void)objectId;
    itemId = 0;
    return false;
  }
  virtual void deleteBagRow(int objectId) { (void)objectId; }
  const std::string& databasePath() const { return m_databasePath; }
  const std::string& catalogPath() const { return m_catalogPath; }
  const std::string& iconFolder() const { return m_iconFolder; }

  // The icon file name of an item: the image's part after the last "/", or "<id>.png"
  // without one; empty when that part is not a plain file name.
  static std::string iconName(const _tDbItem& item);

 private:
  void _setPaths(const CFrameMedia& media);

  std::unique_ptr<sqlite3xx::connection> m_connection;
  CDbItemTable m_item;
  CDbBagTable m_bag;
  std::string m_databasePath;  // UTF-8
  std::string m_catalogPath;   // UTF-8
  std::string m_iconFolder;    // UTF-8
};
