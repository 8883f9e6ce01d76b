/*
 * Runs the shop's web calls and database work on one worker thread and brings the results back to
 * the frame thread. A post method fills a request record and post() files it as pending;
 * workerThread() picks it up, perform() writes the outputs into that same record, and update()
 * gives the finished record to onResult() and deletes it. m_lock guards the request table and the
 * login values but is released during perform() and onResult(), so neither thread waits for the
 * other's long work. The worker opens, uses and deletes the database itself.
 */
#include "lumora/stores/CShop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <boost/date_time/gregorian/gregorian.hpp>

#include "basekit/CMD5.h"
#include "fetch/HttpDownloader.h"
#include "gui/GuiRecords.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/stores/CStorageDb.h"
#include "lumora/stores/IStoreHost.h"

namespace {

// Item types as getItemType() returns them. The cart and VIP requests compare against both, and a
// bag item of the lifetime type takes precedence over one that expires.
const int kLifetimeVipType = 37;
const int kVipType = 38;

std::string md5Hex(const std::string& text) {
  Co::CMD5 md5;
  md5.feed(text);
  return md5.hex();
}

}  // namespace

// Request numbers of the whole process.
static int s_requestCounter = 0;

CShop::CShop(IGuiMgr* gui, Net::INet* net, CChat* chat, IStorePlayers* players, const CFrameMedia* media)
    : m_gui(gui), m_net(net), m_chat(chat), m_players(players), m_media(media) {
  // The web client has to exist before the thread starts, because the worker calls through m_web
  // without a null check.
  m_web.reset(new CWebApiClient());
  m_worker = std::thread(&CShop::workerThread, this);
  m_downloads = HttpDownloader::createDownloadMgr();
  if (!m_downloads) Frame::gameLog().error("create downMgr failed");
  if (const _tFrameConfig* config = StoreHost::config()) applySettings(*config);
}

// Takes the login timing from the configuration. A value below 1 is logged and the current setting
// stays in force, so a missing entry read as 0 cannot cause a login on every frame. The limit is
// raised to the first pause when smaller: a pause of 30 with a limit of 10 becomes 30 and 30.
void CShop::applySettings(const _tFrameConfig& config) {
  auto seconds = [](int32_t value, double fallback, const char* name) {
    if (value >= 1) return static_cast<double>(value);
    Frame::gameLog().error(std::string("CShop : the setting ") + name + " must be at least 1 s; " +
                           std::to_string(static_cast<long long>(fallback)) + " s kept");
    return fallback;
  };
  m_reloginPeriod = seconds(config.iShopReloginSeconds, m_reloginPeriod, "ShopLogin Relogin");
  const double first = seconds(config.iShopLoginRetrySeconds, m_retryFirst, "ShopLogin RetryPause");
  const double limit = seconds(config.iShopLoginRetryLimitSeconds, m_retryLimit, "ShopLogin RetryLimit");
  setLoginRetryPause(first, std::max(first, limit));
}

// Clears the flag under the lock but joins after releasing it: the worker needs m_lock to see the
// flag and to delete the database, so joining with the lock held would deadlock. A request being
// performed is completed first. A second call does nothing more.
void CShop::stopWorker() {
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_running = false;
  }
  if (m_worker.joinable()) m_worker.join();
}

// The worker is joined before anything is torn down, since it uses the web client, the picture
// tasks and the request records. Requests still in the table, pending or done, are deleted without
// reaching onResult(). The database is not touched here because the worker deletes it on its way
// out.
CShop::~CShop() {
  stopWorker();
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_downloads) HttpDownloader::destroyDownloadMgr(m_downloads);
    m_downloads = nullptr;
    m_pictures.clear();
  }
  m_web.reset();
  for (tShopMenuMap& menu : m_menus) menu.clear();
  m_gifts.clear();
  m_giftProps.clear();
  m_stampItems.clear();
  m_wornParts.clear();
  m_wornDecorations.clear();
  m_avatarOutfit = tShopOutfit();
  m_tryOnOutfit = tShopOutfit();
  for (auto& entry : m_requests) delete entry.second;
  m_requests.clear();
}

// Like the other login setters, only stores the value and marks it changed. The web client belongs
// to the worker while it runs, so applyLoginValues() hands the value over just before the next
// request is performed.
void CShop::setAccount(const std::string& account) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_account = account;
  m_loginValuesChanged = true;
}

void CShop::setPassword(const std::string& password) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_password = password;
  m_loginValuesChanged = true;
}

void CShop::setUserId(const std::string& userId) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_userId = userId;
  m_loginValuesChanged = true;
  // The bag table follows the new user at once if the database is open. If it is not,
  // workerThread() sets the index from m_userId after opening it.
  if (m_db) m_db->getBagTable()->setUserIndex(atoi(userId.c_str()));
}

void CShop::setWebAddresses(const tWebAddresses& addresses) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_addresses = addresses;
  m_addressesChanged = true;
}

// Worker, under the lock: the web client takes the values the frame thread set.
void CShop::applyLoginValues() {
  if (m_addressesChanged) {
    m_web.reset(new CWebApiClient(m_addresses));
    m_addressesChanged = false;
    // A new client knows none of the login values, so they are marked changed to make the next
    // block pass them on again.
    m_loginValuesChanged = true;
  }
  if (m_loginValuesChanged) {
    m_web->setAccount(m_account);
    m_web->setPassword(m_password);
    m_web->setUserId(m_userId);
    m_loginValuesChanged = false;
  }
}

// Takes ownership of the record and makes it visible to the worker. Callers must fill it
// beforehand and not touch it afterwards, because the worker may be writing to it as soon as the
// lock is released. Numbers start at 1, which leaves 0 free for post methods that had nothing to
// post. The result stays -1 until the worker stores its own. The worker itself also posts, from
// the inbox request.
int CShop::post(tShopRequest* request, int type) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  request->type = type;
  request->state = kRequestPending;
  request->result = -1;
  request->number = ++s_requestCounter;
  m_requests[request->number] = request;
  return request->number;
}

// Includes the request the worker is busy with, as its state stays pending until perform() has
// returned.
size_t CShop::pendingCount() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  size_t n = 0;
  for (const auto& entry : m_requests) n += entry.second->state == kRequestPending;
  return n;
}

size_t CShop::requestCount() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return m_requests.size();
}

size_t CShop::pictureCount() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return m_pictures.size();
}

// ---- Posting ------------------------------------------------------------------------

int CShop::postLoginShop() { return post(new tShopRequest, ShopRequestKind::kLoginShop); }

int CShop::postSetWebToken(const std::string& token) {
  m_webToken = token;
  tShopReqToken* r = new tShopReqToken;
  r->token = token;
  return post(r, ShopRequestKind::kSetToken);
}

// Goods and bag pages share this record, and performPage() reads both the same way; only the
// request kind decides which table is queried.
static tShopReqQuery* queryRecord(int page, int firstMenu, int secondMenu, int sex, int order, const std::string& text,
                                  int extra) {
  tShopReqQuery* r = new tShopReqQuery;
  r->page = page;
  r->firstMenu = firstMenu;
  r->secondMenu = secondMenu;
  r->sex = sex;
  r->order = order;
  r->text = text;
  r->extra = extra;
  return r;
}

// Remembers the arguments so that repeatQueryGoods() can ask for the same page again. Bag queries
// leave these remembered values alone.
int CShop::postQueryGoods(int page, int firstMenu, int secondMenu, int sex, int order, const std::string& text,
                          int extra) {
  m_lastPage = page;
  m_lastFirst = firstMenu;
  m_lastSecond = secondMenu;
  m_lastSex = sex;
  m_lastOrder = order;
  m_lastText = text;
  m_lastExtra = extra;
  return post(queryRecord(page, firstMenu, secondMenu, sex, order, text, extra), ShopRequestKind::kGoodsPage);
}

int CShop::repeatQueryGoods() {
  return post(queryRecord(m_lastPage, m_lastFirst, m_lastSecond, m_lastSex, m_lastOrder, m_lastText, m_lastExtra),
              ShopRequestKind::kGoodsPage);
}

int CShop::postQueryBag(int page, int firstMenu, int secondMenu, int sex, int order, const std::string& text,
                        int extra) {
  return post(queryRecord(page, firstMenu, secondMenu, sex, order, text, extra), ShopRequestKind::kPackPage);
}

int CShop::postQueryItem(int itemId) {
  tShopReqItem* r = new tShopReqItem;
  r->itemId = itemId;
  return post(r, ShopRequestKind::kItem);
}

int CShop::postAddToCart(int itemId, const std::string& name, int price1, int price2, int days, int count,
                         const std::string& validity) {
  tShopReqCart* r = new tShopReqCart;
  r->itemId = itemId;
  r->name = name;
  r->price1 = price1;
  r->price2 = price2;
  r->days = days;
  r->count = count;
  r->validity = validity;
  return post(r, ShopRequestKind::kCart);
}

static tShopReqValue* valueRecord(int value) {
  tShopReqValue* r = new tShopReqValue;
  r->value = value;
  return r;
}

int CShop::postOpenGifts() { return post(valueRecord(1), ShopRequestKind::kGifts); }
int CShop::postOpenGiftStat() { return post(new tShopRequest, ShopRequestKind::kGiftStat); }
int CShop::postUpdateGoods() { return post(new tShopRequest, ShopRequestKind::kUpdateGoods); }
int CShop::postClearBag() { return post(new tShopRequest, ShopRequestKind::kClearBag); }

int CShop::postSyncBag(const std::vector<tShopBagEntry>& entries) {
  tShopReqSyncBag* r = new tShopReqSyncBag;
  r->entries = entries;
  return post(r, ShopRequestKind::kSyncBag);
}

// The record goes out with an empty list and the worker fills it, so the ids are available only
// when onResult() receives the request. postGetBagInfo() works the same way with rows.
int CShop::postQueryItemsNeedUse() { return post(new tShopReqIds, ShopRequestKind::kItemsNeedUse); }
int CShop::postSetBagItemUsed(int objectId) { return post(valueRecord(objectId), ShopRequestKind::kSetBagItemUsed); }
int CShop::postQueryVipInfo() { return post(new tShopReqText, ShopRequestKind::kVipInfo); }

int CShop::postInsertBagItem(const std::vector<tBagInfo>& rows) {
  tShopReqBagRows* r = new tShopReqBagRows;
  r->rows = rows;
  return post(r, ShopRequestKind::kInsertBag);
}

int CShop::postUpdateBagInfo(const std::vector<tBagInfo>& rows) {
  tShopReqBagRows* r = new tShopReqBagRows;
  r->rows = rows;
  return post(r, ShopRequestKind::kUpdateBagInfo);
}

int CShop::postDeleteBagItem(int objectId) { return post(valueRecord(objectId), ShopRequestKind::kDeleteBagRow); }

int CShop::postDeleteBagInfo(const std::vector<int>& ids) {
  tShopReqIds* r = new tShopReqIds;
  r->ids = ids;
  return post(r, ShopRequestKind::kDeleteBagInfo);
}

int CShop::postGetBagInfo() { return post(new tShopReqBagRows, ShopRequestKind::kBagInfo); }

int CShop::postQueryItemType(int itemId) {
  tShopReqItemValue* r = new tShopReqItemValue;
  r->itemId = itemId;
  return post(r, ShopRequestKind::kItemType);
}

int CShop::postDeletePackItem(int itemId) {
  tShopReqItemValue* r = new tShopReqItemValue;
  r->itemId = itemId;
  return post(r, ShopRequestKind::kPackItemObject);
}

// Maps kind 1, 2 or 3 to a request kind by counting up from kInbox, so the numbers of the three
// mailbox kinds must stay consecutive: kind 3 becomes kInbox + 2. Any other kind posts nothing and
// returns 0. Callers count pages from 1 and the web call gets them from 0, so page 1 is sent as
// "0".
int CShop::postQueryMailList(int kind, int page, int pageSize) {
  if (kind < 1 || kind > 3) return 0;
  tShopReqMailList* r = new tShopReqMailList;
  if (kind == 1) r->category = "-1";
  if (kind == 3) r->category = "4";
  r->page = std::to_string(page - 1);
  r->pageSize = std::to_string(pageSize);
  return post(r, shopType(ShopRequestKind::kInbox) - 1 + kind);
}

int CShop::postReadMail(int mailId) {
  tShopReqReadMail* r = new tShopReqReadMail;
  r->mailId = std::to_string(mailId);
  return post(r, ShopRequestKind::kReadMail);
}

// Posts one request for each mail, and each carries the size of the whole batch in count. The ids
// are also noted in m_deletingMails before posting. The number returned is that of the last
// request, or 0 when the list is empty.
int CShop::postDeleteMail(int kind, int value, const std::vector<int>& ids) {
  int number = 0;
  for (int id : ids) {
    tShopReqDeleteMail* r = new tShopReqDeleteMail;
    r->kind = kind;
    r->value = value;
    r->count = static_cast<int>(ids.size());
    r->mailId = std::to_string(id);
    m_deletingMails.push_back(r->mailId);
    number = post(r, ShopRequestKind::kDeleteMail);
  }
  return number;
}

void CShop::postSendMail(const Gui::_tEmailSend& mail) {
  tShopReqSendMail* r = new tShopReqSendMail;
  r->title = mail.subject;
  r->content = mail.content;
  r->receiverId = std::to_string(mail.receiverId);
  r->receiverName = mail.receiverName;
  post(r, ShopRequestKind::kSendMail);
}

int CShop::postQueryMailCount() { return post(new tShopReqMailCount, ShopRequestKind::kMailCount); }
int CShop::postGiveGift() { return post(valueRecord(1), ShopRequestKind::kGiveGift); }

// Both passwords are hashed here, on the calling thread, so the request record holds only digests
// and the worker never sees the plain text. Without a player store the name keeps its default
// value.
int CShop::postModifyPassword(const std::string& oldPassword, const std::string& newPassword) {
  tShopReqPassword* r = new tShopReqPassword;
  if (m_players) r->name = m_players->getSelfInfo().account;
  r->oldDigest = md5Hex(oldPassword);
  r->newDigest = md5Hex(newPassword);
  return post(r, ShopRequestKind::kModifyPassword);
}

int CShop::postLoginPay(const std::string& password) {
  tShopReqPassword* r = new tShopReqPassword;
  if (m_players) r->name = m_players->getSelfInfo().account;
  r->oldDigest = md5Hex(password);
  return post(r, ShopRequestKind::kLoginPay);
}

// ---- Frame thread --------------------------------------------------------------------

void CShop::update(float dt) {
  m_clock.add(dt);
  m_reloginTimer.add(dt);
  // The pending flag keeps this from posting another login on every frame once the period has
  // passed, since the timer goes on running while the request is under way.
  if (m_reloginEnabled && m_reloginTimer.seconds > m_reloginPeriod && !m_reloginPending) {
    postLoginShop();
    m_reloginPending = true;
  }
  // The flag is cleared before posting, so each scheduled retry leads to a single login request.
  if (m_retryDue && m_clock.seconds >= m_retryAt) {
    m_retryDue = false;
    postLoginShop();
  }
  // Handles one finished request in each pass and then searches from the beginning, because
  // onResult() may post requests and so change the table, which would make a kept iterator
  // unreliable. A request the worker finishes in the meantime is still delivered in this call. The
  // loop ends when no record is done.
  for (;;) {
    tShopRequest* done = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(m_lock);
      deliverPictures();
      for (auto& entry : m_requests) {
        if (entry.second->state == kRequestDone) {
          done = entry.second;
          break;
        }
      }
      if (!done) return;
    }
    // Called without the lock so that the worker can carry on while the result is handled. The
    // record stays valid: the worker picks up only pending ones, and it is erased and deleted only
    // afterwards.
    onResult(done);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_requests.erase(done->number);
    delete done;
  }
}

// ---- Worker --------------------------------------------------------------------------

void CShop::workerThread() {
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_running) return;
  }
  // Opened outside the lock, so the frame thread can post meanwhile. If opening fails the worker
  // runs on without a database: web requests still work, and the database requests have to check
  // m_db for null.
  CStorageDb* db = m_media ? new CStorageDb(*m_media) : new CStorageDb();
  if (db->open() != 0) {
    delete db;
    db = nullptr;
    Frame::gameLog().error("CStorageDb object is NULL.");
  }
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_db = db;
    // Makes up for a user id set before the database was ready. As m_db is published under the
    // same lock that setUserId() takes, either that method sees the database or this line sees the
    // id.
    if (m_db && !m_userId.empty()) m_db->getBagTable()->setUserIndex(atoi(m_userId.c_str()));
  }
  for (;;) {
    tShopRequest* request = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(m_lock);
      if (!m_running) break;
      pollPictureTasks();
      for (auto& entry : m_requests) {
        if (entry.second->state == kRequestPending) {
          request = entry.second;
          break;
        }
      }
      // Done just before a request is performed, and only then, so the request runs with the
      // latest account, password, user id and addresses.
      if (request) applyLoginValues();
    }
    if (!request) {
      // The pause applies only when nothing is pending; queued requests are worked through one
      // after another. An idle worker therefore notices a new request, or the stop flag, within
      // roughly 15 ms.
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
      continue;
    }
    // Runs without the lock, as web and database calls may take long. The record cannot disappear
    // meanwhile, because update() deletes only requests marked done. The result and the done state
    // are then stored under the lock, so the frame thread sees them together with the outputs.
    const int result = perform(request);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    request->result = result;
    request->state = kRequestDone;
  }
  // The loop was left with the lock released, so it is taken again here: setUserId() may be
  // reading m_db on the frame thread.
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  delete m_db;
  m_db = nullptr;
}

// Completes each line with its peer's details, at the cost of one web call a line. Peer "10000" is
// the system sender, which gets a fixed name and zero coins without a call.
void CShop::fillMailUserInfo(tWebMailPage& page) {
  for (tWebMailLine& line : page.lines) {
    if (line.peer == "10000") {
      line.peerInfo.id = "10000";
      line.peerInfo.name = "系统";
      line.peerInfo.goldCoins = 0;
      line.peerInfo.silverCoins = 0;
      continue;
    }
    m_web->getUserInfo(line.peer, line.peerInfo);
  }
}

namespace {
// A database step's result: 1 done, 2 failed.
int doneOrFailed(int rc) { return rc == 0 ? 1 : 2; }
}  // namespace

// Finds the request's kind in a table and runs its function on the worker thread. Each row casts
// the record to the type that the matching post method created, so a new kind needs the same
// record type in both places; a mismatch would read foreign memory. In most database rows 1 means
// done and 2 failed or no database, while web rows pass on the web client's own result. Outputs go
// into the record for onResult() to read.
int CShop::perform(tShopRequest* request) {
  using K = ShopRequestKind;
  struct Row {
    K kind;
    int (*perform)(CShop& shop, tShopRequest* request);
  };
  // clang-format off
  static const Row kRows[] = {
      {K::kLoginShop, [](CShop& s, tShopRequest*) { return s.m_web->loginShop(); }},
      {K::kSetToken, [](CShop& s, tShopRequest* q) { return s.m_web->setToken(static_cast<tShopReqToken*>(q)->token); }},
      {K::kGoods, [](CShop& s, tShopRequest* q) { return s.m_web->getItems(static_cast<tShopReqGoods*>(q)->goods); }},
      {K::kGoodsByType, [](CShop& s, tShopRequest* q) {
         tShopReqGoods* r = static_cast<tShopReqGoods*>(q);
         return s.m_web->getItemsByType(r->goodsType, r->goods);
       }},
      {K::kGoodsPage, [](CShop& s, tShopRequest* q) { return s.performPage(*static_cast<tShopReqQuery*>(q), false); }},
      {K::kPackPage, [](CShop& s, tShopRequest* q) { return s.performPage(*static_cast<tShopReqQuery*>(q), true); }},
      {K::kItem, [](CShop& s, tShopRequest* q) {
         tShopReqItem* r = static_cast<tShopReqItem*>(q);
         if (s.m_db) s.m_db->queryItem(r->itemId, r->item);
         return 1;
       }},
      {K::kCart, [](CShop& s, tShopRequest* q) {
         tShopReqCart* r = static_cast<tShopReqCart*>(q);
         CStorageDb* db = s.m_db;
         if (!db) return 1;
         db->getBagDetail(r->itemId, r->bagDetail);
         db->get_bag_item_count(r->bagCount);
         r->itemType = db->getItemType(r->itemId);
         // Whether the bag already holds a VIP item matters only when the item to be bought is one
         // itself, so the two extra look-ups are skipped for other types.
         if (r->itemType == kLifetimeVipType || r->itemType == kVipType) {
           r->hasLifetimeVip = db->isExistItemType(kLifetimeVipType, r->lifetimeVipItemId);
           r->hasVip = db->isExistItemType(kVipType, r->vipItemId);
         }
         return 1;
       }},
      {K::kPresentItem, [](CShop& s, tShopRequest* q) {
         tShopReqPresent* r = static_cast<tShopReqPresent*>(q);
         if (!s.m_db) return 0;
         // Here 0 tells a missing database apart from a failed look-up, which gives 2.
         return s.m_db->queryItem(r->itemId, r->item) == 0 ? 1 : 2;
       }},
      {K::kGifts, [](CShop&, tShopRequest*) { return 1; }},
      {K::kGiftStat, [](CShop&, tShopRequest*) { return 1; }},
      {K::kGiveGift, [](CShop&, tShopRequest*) { return 1; }},
      {K::kUpdateGoods, [](CShop& s, tShopRequest*) { return s.m_db ? doneOrFailed(s.m_db->updateGoods()) : 2; }},
      {K::kClearBag, [](CShop& s, tShopRequest*) { return s.m_db ? doneOrFailed(s.m_db->clearBag()) : 2; }},
      {K::kSyncBag, [](CShop& s, tShopRequest* q) {
         if (!s.m_db) return 2;
         s.syncBag(*static_cast<tShopReqSyncBag*>(q));
         return 1;
       }},
      {K::kItemsNeedUse, [](CShop& s, tShopRequest* q) {
         return s.m_db ? doneOrFailed(s.m_db->getNeedUseObjectIds(static_cast<tShopReqIds*>(q)->ids)) : 2;
       }},
      {K::kSetBagItemUsed, [](CShop& s, tShopRequest* q) {
         return s.m_db ? doneOrFailed(s.m_db->setBagItemUsed(static_cast<tShopReqValue*>(q)->value)) : 2;
       }},
      {K::kVipInfo, [](CShop& s, tShopRequest* q) {
         CStorageDb* db = s.m_db;
         if (!db) return 2;
         tShopReqText* r = static_cast<tShopReqText*>(q);
         int itemId = 0;
         // The lifetime type is asked for first, so a bag holding both types 37 and 38 reports
         // lifetime VIP and no expiry date. With neither, the text stays as posted and the result
         // is still 1.
         if (db->isExistItemType(kLifetimeVipType, itemId)) {
           r->text = "您是终身VIP";
         } else if (db->isExistItemType(kVipType, itemId)) {
           tBagItemInfo detail;
           db->getBagDetail(itemId, detail);
           r->text = "VIP到期时间:" + detail.expiry;
         }
         return 1;
       }},
      {K::kInsertBag, [](CShop& s, tShopRequest* q) {
         return s.m_db ? doneOrFailed(s.m_db->insertBag(static_cast<tShopReqBagRows*>(q)->rows)) : 2;
       }},
      {K::kUpdateBagInfo, [](CShop& s, tShopRequest* q) {
         return s.m_db ? doneOrFailed(s.m_db->updateBagInfo(static_cast<tShopReqBagRows*>(q)->rows)) : 2;
       }},
      {K::kDeleteBagRow, [](CShop& s, tShopRequest* q) {
         return s.m_db ? doneOrFailed(s.m_db->deleteBagRow(static_cast<tShopReqValue*>(q)->value)) : 2;
       }},
      {K::kDeleteBagInfo, [](CShop& s, tShopRequest* q) {
         return s.m_db ? doneOrFailed(s.m_db->deleteBagInfo(static_cast<tShopReqIds*>(q)->ids)) : 2;
       }},
      {K::kBagInfo, [](CShop& s, tShopRequest* q) {
         return s.m_db ? doneOrFailed(s.m_db->getBagInfo(static_cast<tShopReqBagRows*>(q)->rows)) : 2;
       }},
      {K::kItemType, [](CShop& s, tShopRequest* q) {
         if (!s.m_db) return 2;
         tShopReqItemValue* r = static_cast<tShopReqItemValue*>(q);
         r->output = s.m_db->getItemType(r->itemId);
         return 1;
       }},
      {K::kPackItemObject, [](CShop& s, tShopRequest* q) {
         if (!s.m_db) return 2;
         tShopReqItemValue* r = static_cast<tShopReqItemValue*>(q);
         tBagItemInfo detail;
         // Translates an item id into the object id of its bag row. An item that is not found
         // gives 2 and leaves output unset.
         if (s.m_db->getBagDetail(r->itemId, detail) != 0) return 2;
         r->output = detail.objectId;
         return 1;
       }},
      {K::kInbox, [](CShop& s, tShopRequest* q) {
         tShopReqMailList* r = static_cast<tShopReqMailList*>(q);
         const int result = s.m_web->getRcvMsgList(r->category, r->page, r->pageSize, r->out);
         s.fillMailUserInfo(r->out);
         // Each inbox page also queues a fresh mail count, which the worker performs as a request
         // of its own. Posting from the worker is allowed because post() takes the lock itself.
         // The value returned is that of the list call alone.
         s.postQueryMailCount();
         return result;
       }},
      {K::kSentBox, [](CShop& s, tShopRequest* q) {
         tShopReqMailList* r = static_cast<tShopReqMailList*>(q);
         const int result = s.m_web->getSendMsgList(r->page, r->pageSize, r->out);
         s.fillMailUserInfo(r->out);
         return result;
       }},
      {K::kSystemBox, [](CShop& s, tShopRequest* q) {
         tShopReqMailList* r = static_cast<tShopReqMailList*>(q);
         return s.m_web->getSysMsgList(r->category, r->page, r->pageSize, r->out);
       }},
      {K::kReadMail, [](CShop& s, tShopRequest* q) {
         tShopReqReadMail* r = static_cast<tShopReqReadMail*>(q);
         const int result = s.m_web->getMsg(r->mailId, r->mail);
         // The two user look-ups depend on the ids that getMsg() has just filled in, so they must
         // follow it. Their own results are not passed on.
         s.m_web->getUserInfo(r->mail.sender, r->sender);
         s.m_web->getUserInfo(r->mail.receiver, r->receiver);
         return result;
       }},
      {K::kDeleteMail, [](CShop& s, tShopRequest* q) {
         tShopReqDeleteMail* r = static_cast<tShopReqDeleteMail*>(q);
         return s.m_web->deleteMsg(r->kind, r->mailId);
       }},
      {K::kSendMail, [](CShop& s, tShopRequest* q) {
         tShopReqSendMail* r = static_cast<tShopReqSendMail*>(q);
         return s.m_web->sendMsg(r->title, r->content, r->receiverId);
       }},
      {K::kMailCount, [](CShop& s, tShopRequest* q) {
         tShopReqMailCount* r = static_cast<tShopReqMailCount*>(q);
         return s.m_web->getMsgNum(r->total, r->unread);
       }},
      {K::kModifyPassword, [](CShop& s, tShopRequest* q) {
         tShopReqPassword* r = static_cast<tShopReqPassword*>(q);
         return s.m_web->modifyPassword(r->name, r->oldDigest, r->newDigest);
       }},
      {K::kLoginPay, [](CShop& s, tShopRequest* q) {
         tShopReqPassword* r = static_cast<tShopReqPassword*>(q);
         return s.m_web->loginPay(r->name, r->oldDigest);
       }},
  };
  // clang-format on
  for (const Row& row : kRows)
    if (shopType(row.kind) == request->type) return row.perform(*this, request);
  return 0;  // 8, 26 and unknown kinds
}

// The shop's goods page or the pack's page of the bag.
int CShop::performPage(tShopReqQuery& r, bool pack) {
  CStorageDb* db = m_db;
  if (!db) return 1;
  std::string first, second, sex;
  {
    // The menus may be reloaded by the frame thread meanwhile.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    first = menuDbId(kMenuFirst, r.firstMenu);
    second = menuDbId(kMenuSecond, r.secondMenu);
    sex = menuDbId(kMenuSex, r.sex);
  }
  // A menu choice without a database id is passed to the query as "-1" instead of an empty string.
  if (first.empty()) first = "-1";
  if (second.empty()) second = "-1";
  if (sex.empty()) sex = "-1";
  int page = r.page;
  if (pack)
    db->getBagDetailPage(page, first, second, sex, r.order, r.text, r.bagItems, r.total);
  else
    db->getItemDetail(page, first, second, sex, r.order, r.text, r.items, r.total);
  // The page asked for stays in r.page; outPage takes whatever page holds after the query, so the
  // receiver can compare the two.
  r.outPage = page;
  return 1;
}

// ---- Bag synchronisation -------------------------------------------------------------

bool CShop::parseDate(const std::string& text, int& year, int& month, int& day) {
  static const char* const kMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                                        "july",    "august",   "september", "october", "november", "december"};
  std::vector<std::string> fields;
  std::string field;
  // The added comma closes the last field, which would otherwise never be stored. Empty fields are
  // dropped, so repeated separators do no harm: "2024, Mar  5" yields "2024", "Mar" and "5".
  for (char c : text + ",") {
    if (c == ',' || c == '-' || c == '.' || c == ' ' || c == '/') {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // Exactly year, month and day in this order. A text with a time after the date has a fourth
  // field and is refused.
  if (fields.size() != 3) return false;
  auto number = [](const std::string& s, int& out) {
    // At most six digits, which keeps atoi() well inside the range of int; signs are refused too.
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
      if (c < '0' || c > '9') return false;
    out = atoi(s.c_str());
    return true;
  };
  if (!number(fields[0], year) || !number(fields[2], day)) return false;
  if (!number(fields[1], month)) {
    std::string name;
    for (char c : fields[1]) name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    month = 0;
    for (int i = 0; i < 12; ++i) {
      const std::string full = kMonths[i];
      // Accepts the full English name or its first three letters, in any case: "Mar" and "MARCH"
      // both give 3, while "Sept" gives no month and fails.
      if (name == full || (name.size() == 3 && full.compare(0, 3, name) == 0)) month = i + 1;
    }
    if (month == 0) return false;
  }
  // Checks each field's range but not the calendar, so 2023-02-31 passes here and addDays() turns
  // it down. On failure the output parameters may already have been changed.
  return year >= 1400 && year <= 10000 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Returns the shifted date as YYYY-MM-DD: 2024-02-28 plus 2 days gives "2024-03-01". Boost's date
// constructor throws for a day that does not exist; this and a special result such as infinity
// both end in an empty string, which callers must treat as no date.
std::string CShop::addDays(int year, int month, int day, long days) {
  try {
    boost::gregorian::date date(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                                static_cast<unsigned short>(day));
    date += boost::gregorian::date_duration(days);
    if (date.is_special()) return std::string();
    char text[32];
    snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date.year()), static_cast<int>(date.month()),
             static_cast<int>(date.day()));
    return text;
  } catch (const std::exception&) {
    return std::string();
  }
}

// Brings the bag table in line with a list of purchases, where what was bought is expressed as
// running time added to one row for each object. The caller must have checked that the database is
// open. A failure is logged and affects only its own entry, so the rest are still processed and
// the request as a whole reports success.
void CShop::syncBag(tShopReqSyncBag& request) {
  CStorageDb* db = m_db;
  for (const tShopBagEntry& entry : request.entries) {
    int days = entry.days;
    // Zero days means the entry gives no duration, so the item's own is used. If that is zero as
    // well or cannot be read, the entry is skipped.
    if (days == 0) {
      int itemDays = 0;
      if (db->getItemDay(entry.itemId, itemDays) == 0) days = itemDays;
    }
    if (days == 0) continue;
    // The quantity lengthens the time rather than the count: 3 pieces of 30 days give 90 days, and
    // a new row still gets nums 1.
    const long span = static_cast<long>(entry.quantity) * days;
    int year = 0, month = 0, day = 0;
    tBagInfo row;
    const int found = db->queryBagRow(entry.objectId, row);
    // Three outcomes: -1 is an error, 0 means the row was found, and anything else means there is
    // none yet. Inserting after an error could duplicate an existing row.
    if (found == -1) {
      Frame::gameLog().error("CShop::syncBag : bag look-up failed for " + std::to_string(entry.objectId));
      continue;
    }
    if (found != 0) {
      tBagInfo fresh;
      fresh.objectId = entry.objectId;
      fresh.itemId = entry.itemId;
      // With an unreadable purchase date the row is still inserted, only with its expiry left as
      // it was by default.
      if (parseDate(entry.purchaseDate, year, month, day)) fresh.expiry = addDays(year, month, day, span);
      fresh.nums = 1;
      fresh.state = 0;
      fresh.used = 0;
      if (db->insertBagRow(fresh) != 0) Frame::gameLog().error("CShop::syncBag : insert failed");
      continue;
    }
    // A row with state 0 is extended from its present expiry, any other starts again from the
    // purchase date. For example, expiry 2024-03-10 with 2 pieces of 30 days moves to 2024-05-09.
    // If the base date cannot be read or the sum fails, the old expiry stays.
    const std::string& base = row.state != 0 ? entry.purchaseDate : row.expiry;
    if (parseDate(base, year, month, day)) {
      const std::string expiry = addDays(year, month, day, span);
      if (!expiry.empty()) row.expiry = expiry;
    }
    _tDbItem item;
    // Items marked for automatic use get their used flag reset, whereas for others the stored flag
    // is kept.
    if (db->queryItem(row.itemId, item) == 0 && item.autoUse != 0) row.used = 0;
    if (db->updateBagRow(row) != 0) Frame::gameLog().error("CShop::syncBag : update failed");
  }
}
