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
  // closed and every operation gives -1). A database whose "item" or "bag" lacks a
  // column of this version, and a file SQLite cannot read as a database (cut short,
  // damaged or of another kind), is renamed with the suffix ".old" (".old1" ... when
  // taken) and a new one made in its place, its items from the goods catalogue.
  virtual int open();
  // Closes the database; open may make it again.
  virtual void close() { _close(); }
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

  // The bag table's operations (0, -1 on a database error, -2 where a read finds no row).
  int insertBagRow(const tBagInfo& row) { return m_bag.insertRow(row); }
  int insertBag(const std::vector<tBagInfo>& rows) { return m_bag.insertRow(rows); }
  int updateBagRow(const tBagInfo& row) { return m_bag.updateRow(row); }
  int updateBagInfo(const std::vector<tBagInfo>& rows) { return m_bag.updateBagInfo(rows); }
  virtual int deleteBagRow(int objectId) { return m_bag.deleteRow(objectId); }
  int deleteBagInfo(const std::vector<int>& objectIds) { return m_bag.delete_bag_info(objectIds); }
  int clearBag() { return m_bag.clearBag(); }
  int queryBagRow(int objectId, tBagInfo& row) { return m_bag.queryRow(objectId, row); }
  int getBagInfo(std::vector<tBagInfo>& rows) { return m_bag.getBagInfo(rows); }
  virtual int expiredBagItem(int objectId) { return m_bag.expiredBagItem(objectId); }

  // Marks the row used (any user's).
  int setBagItemUsed(const int& objectId);
  // expired: whether the row (any user's) has state 0; then itemId takes its item.
  virtual int isExpired(int objectId, int& itemId, bool& expired);
  // days takes the item's days when the item exists.
  int getItemDay(int itemId, int& days);
  // Appends the current user's unused objects of automatically used items.
  int getNeedUseObjectIds(std::vector<int>& objectIds);
  // Every row of the current user.
  int get_bag_item_count(int& count);
  // The current user's first object of the item with its item's fields; -2 none (the
  // record untouched).
  virtual int getBagDetail(int itemId, tBagItemInfo& detail);

  // Pages of six of the shop's items and of the user's pack. page: counted from 1, 0 or
  // less for every row; clamped to the page count on return. The three filters are
  // decimal texts or "-1" for none; a given item type makes the parent type irrelevant.
  // sort 0 to 6 picks an order, any other none. The rows are appended.
  int getItemDetail(int& page, const std::string& parentType, const std::string& itemType, const std::string& gender,
                    int sort, const std::string& keyword, std::vector<_tDbItem>& items, int& pageCount);
  int getBagDetailPage(int& page, const std::string& parentType, const std::string& itemType, const std::string& gender,
                       int sort, const std::string& keyword, std::vector<tBagItemInfo>& items, int& pageCount);
  // The item's type (0 for none); -1 when there is no such item or on an error.
  int getItemType(int itemId);
  // Whether the current user owns an object of an item of that type; itemId takes the
  // first such item.
  bool isExistItemType(int itemType, int& itemId);

  static const int kPageSize = 6;

  const std::string& databasePath() const { return m_databasePath; }
  const std::string& catalogPath() const { return m_catalogPath; }
  const std::string& iconFolder() const { return m_iconFolder; }

  // The icon file name of an item: the image's part after the last "/", or "<id>.png"
  // without one; empty when that part is not a plain file name.
  static std::string iconName(const _tDbItem& item);

  static constexpr const char* kAsideSuffix = ".old";

 private:
  void _setPaths(const CFrameMedia& media);
  // The connection made and set up: 0. Otherwise closed again, -1, with unfit telling
  // what in the file does not fit this version (empty for any other failure).
  int _openFile(std::string& unfit);
  // Empty when the table is missing or has every column of the list.
  std::string _tableUnfit(const std::string& name, const std::vector<_tDbColumn>& columns);
  void _close();
  // The database file's new name; empty when it could not be moved.
  std::string _moveAside();

  std::unique_ptr<sqlite3xx::connection> m_connection;
  CDbItemTable m_item;
  CDbBagTable m_bag;
  std::string m_databasePath;  // UTF-8
  std::string m_catalogPath;   // UTF-8
  std::string m_iconFolder;    // UTF-8
};
