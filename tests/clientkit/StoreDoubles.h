#pragma once
// Recording definitions of the client stores with settable answers: calls go to the kit's
// call log; rows, bag entries and songs are what the test puts in.
#include <map>

#include "clientkit/Recording.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/CStorageDb.h"

namespace kit {

class RecCStorageDb : public CStorageDb, public Double {
 public:
  explicit RecCStorageDb(CallLog* log) : Double(log, "CStorageDb", "CStorageDb") {}
  int open() override {
    rec<void>("open");
    return 0;
  }
  int queryItem(int itemId, _tDbItem& row) override;
  int expiredBagItem(int objectId) override { return rec<int>("expiredBagItem", objectId); }
  // expired is the answer of "isExpired"; the item id stays.
  int isExpired(int objectId, int& itemId, bool& expired) override;
  int deleteBagRow(int objectId) override { return rec<int>("deleteBagRow", objectId); }
  // An item without an entry answers -2.
  int getBagDetail(int itemId, tBagItemInfo& detail) override;

  // The item table's rows by item id; an id without a row answers -2, one in `broken` -1.
  std::map<int, _tDbItem> rows;
  std::map<int, bool> broken;
  // The bag entries by item id.
  std::map<int, tBagItemInfo> bagEntries;
};

// The song library without a database and without its worker (stopped and joined before
// the constructor returns, so nothing runs beside the test): the song look-up answers from
// `songs`, an id without an entry as the library does (id -1).
class RecCSongStorage : public CSongStorage, public Double {
 public:
  explicit RecCSongStorage(CallLog* log);
  Gui::_tUISongInfo getSongInfo(int song) override;

  std::map<int, Gui::_tUISongInfo> songs;
};

// The shop manager with its login values recorded (and kept by the real shop); the
// shop's web login is recorded only, never posted.
class RecCShop : public CShop, public Double {
 public:
  explicit RecCShop(CallLog* log) : Double(log, "CShop", "CShop") {}
  void setAccount(const std::string& account) override;
  void setPassword(const std::string& password) override;
  void setUserId(const std::string& userId) override;
  int postLoginShop() override { return rec<int>("postLoginShop"); }
};

// An item row of the part type.
_tDbItem itemRow(int itemId, int partType);

}  // namespace kit
