/*
 * Stands in for the storage and shop classes: calls are logged first, then answered from
 * containers the test fills or passed on to the real base class.
 */
#include "clientkit/StoreDoubles.h"

namespace kit {

// On -2 the caller's detail is left untouched.
int RecCStorageDb::getBagDetail(int itemId, tBagItemInfo& detail) {
  rec<void>("getBagDetail", itemId);
  auto found = bagEntries.find(itemId);
  if (found == bagEntries.end()) return -2;
  detail = found->second;
  return 0;
}

// broken is looked up before rows, so an id in both fails with -1; an id in neither gives -2.
int RecCStorageDb::queryItem(int itemId, _tDbItem& row) {
  rec<void>("queryItem", itemId);
  if (broken.count(itemId)) return -1;
  auto found = rows.find(itemId);
  if (found == rows.end()) return -2;
  row = found->second;
  return 0;
}

// The flag comes from the answer set for "isExpired", the item id from expiredItems. Without an
// entry, itemId keeps the caller's value.
int RecCStorageDb::isExpired(int objectId, int& itemId, bool& expired) {
  expired = rec<bool>("isExpired", objectId);
  auto found = expiredItems.find(objectId);
  if (found != expiredItems.end()) itemId = found->second;
  return 0;
}

RecCSongStorage::RecCSongStorage(CallLog* log)
    : CSongStorage(nullptr, nullptr, nullptr, nullptr), Double(log, "CSongStorage", "CSongStorage") {
  {
    // The lock ends with this block, before the join, so a worker that needs m_lock to finish can
    // still take it.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_running = false;
  }
  if (m_worker.joinable()) m_worker.join();
}

Gui::_tUISongInfo RecCSongStorage::getSongInfo(int song) {
  rec<void>("getSongInfo", song);
  auto found = songs.find(song);
  return found == songs.end() ? Gui::_tUISongInfo() : found->second;
}

void RecCShop::setAccount(const std::string& account) {
  rec<void>("setAccount", account);
  CShop::setAccount(account);
}

void RecCShop::setPassword(const std::string& password) {
  rec<void>("setPassword", password);
  CShop::setPassword(password);
}

void RecCShop::setUserId(const std::string& userId) {
  rec<void>("setUserId", userId);
  CShop::setUserId(userId);
}

std::vector<int> RecPostShop::postedTypes() const {
  std::vector<int> types;
  for (const auto& request : posted) types.push_back(request->type);
  return types;
}

// The type is written into the request before it is stored, as postedTypes() reads it from there.
// The result is the new count, so the first post returns 1.
int RecPostShop::post(tShopRequest* request, int type) {
  request->type = type;
  rec<void>("post", type);
  posted.emplace_back(request);
  return static_cast<int>(posted.size());
}

_tDbItem itemRow(int itemId, int partType) {
  _tDbItem row;
  row.id = itemId;
  row.part = partType;
  return row;
}

}  // namespace kit
