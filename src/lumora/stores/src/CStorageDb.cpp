#include "lumora/stores/CStorageDb.h"

// Until the item database exists the store opens, holds nothing and finds nothing.
CStorageDb::CStorageDb() : m_bag(new CDbBagTable()) {}

CStorageDb::~CStorageDb() = default;

bool CStorageDb::open() { return true; }

void CStorageDb::close() {}

int CStorageDb::queryItem(int, _tDbItem&) { return -2; }

CDbBagTable* CStorageDb::getBagTable() { return m_bag.get(); }

void CStorageDb::expiredBagItem(int) {}

bool CStorageDb::isExpired(int, int& itemId) {
  itemId = 0;
  return false;
}

void CStorageDb::deleteBagRow(int) {}
