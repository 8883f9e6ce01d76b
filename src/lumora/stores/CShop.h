#pragma once
// The shop and mail manager: a worker thread performs the posted requests one at a time
// against its own item database and the web services; update hands the finished ones to
// onResult on the frame thread in number order. It also keeps the shop catalogues and
// menus and fetches their pictures.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lumora/stores/ShopRequests.h"
#include "lumora/stores/StorePeers.h"

class IGuiMgr;
class CChat;
class CTransactionHandle;
class CStorageDb;
class CFrameMedia;
struct _tFrameConfig;
namespace Net {
class INet;
}
namespace Gui {
struct _tEmailSend;
struct _tItemBuyInfo;
struct _GiftStatInfo;
}  // namespace Gui
namespace Net {
struct _tNetGiftStatItem;
struct _tNetGoodsItem;
}  // namespace Net
class CResMgr;
namespace HttpDownloader {
class IManager;
}

struct tShopMenuEntry {
  std::string uiId;
  std::string dbId;
  std::string title;
};
typedef std::map<std::string, tShopMenuEntry> tShopMenuMap;

struct tShopGift {
  int id = 0;
  std::string name;
  std::string picName;
  std::string bigPicName;
  std::string picUrl;
  int gold = 0;
  int silver = 0;
  int kind = 0;
  int luxury = 0;
  std::string unitName;
  int sort = 0;
  int type3D = 0;
  int id3DLv[5] = {0, 0, 0, 0, 0};
  int endpoint[5] = {1, 2, 3, 4, 5};
};

struct tShopGiftProp {
  int id = 0;
  std::string title;
  std::string picName;
  std::string bigPicName;
  std::string picUrl;
  int cash = 0;
  int coin = 0;
  std::string unitName;
  int type3D = 0;
  int id3DLv[5] = {0, 0, 0, 0, 0};
  int endpoint[5] = {1, 2, 3, 4, 5};
};

struct tShopStampItem {
  int id = 0;
  std::string name;
  std::string picName;
  std::string picUrl;
  std::string text4;  // no element sets it
  int gold = 0;
  int silver = 0;
  int time = 0;
  int type = 0;
};

// A catalogue picture being fetched.
struct tShopPicture {
  int state = 0;  // 0 waiting, 1 file present, -1 failed
  int kind = 0;   // 0 shop list, 1 pack list, 2 and 3 gifts, 4 stamp box
  std::string url;
  std::string path;
};

// A present as the shop window hands it over.
struct tShopPresent {
  int itemId = 0;
  int receiverId = 0;
  int value = 0;   // goes with the item id to the present
  int value2 = 0;  // the window's own
  int gold = 0;    // needed
  int silver = 0;  // needed
  std::string text;
};

// An outfit: the base avatar and its items by part slot and by decoration file type.
struct tShopOutfit {
  std::string avatar;
  std::map<std::string, int> parts;
  std::map<std::string, int> decorations;
};

// The gift-statistics record of one entry; returns the record's second text.
std::string assignGiftStatRecord(const Net::_tNetGiftStatItem& entry, Gui::_GiftStatInfo& record);

// Seconds of frame time summed from frame steps, in double precision so that 60 Hz steps
// still count after days of running.
struct tFrameTimer {
  double seconds = 0;
  void add(float dt) { seconds += dt; }
};

class CShop {
 public:
  enum { kMenuFirst = 0, kMenuSecond = 1, kMenuSex = 2 };
  static const int kPictureSizeLimit = 0xFFFFF;

  // media: where the worker's database is; null for the running frame's media table.
  CShop(IGuiMgr* gui = nullptr, Net::INet* net = nullptr, CChat* chat = nullptr, IStorePlayers* players = nullptr,
        const CFrameMedia* media = nullptr);
  virtual ~CShop();
  CShop(const CShop&) = delete;
  CShop& operator=(const CShop&) = delete;

  void setPictureDir(const std::string& folder) { m_pictureDir = folder; }
  const std::string& pictureDir() const { return m_pictureDir; }
  virtual void setAccount(const std::string& account);
  virtual void setPassword(const std::string& password);
  virtual void setUserId(const std::string& userId);
  // Web service addresses; the constructor takes them from the running frame.
  void setWebAddresses(const tWebAddresses& addresses);

  // Per frame: re-login, pictures and the finished requests.
  void update(float dt);

  // Re-login period and the pause before a failed login is tried again (seconds of frame
  // time; the pause doubles with each failure up to its bound).
  void setReloginPeriod(double seconds) { m_reloginPeriod = seconds; }
  void setLoginRetryPause(double first, double limit) {
    m_retryFirst = first;
    m_retryLimit = limit;
    m_retryPause = first;
  }
  // The three from the network configuration; a value below 1 s keeps its default.
  void applySettings(const _tFrameConfig& config);

  static void swapBytes(const unsigned char in[2], unsigned char out[2]) {
    out[0] = in[1];
    out[1] = in[0];
  }
  void clearCartVipFlag() { m_vipCardInCart = false; }
  bool vipCardInCart() const { return m_vipCardInCart; }

  // Posting operations; each returns the request number (0 when nothing is posted).
  virtual int postLoginShop();
  int postSetWebToken(const std::string& token);
  int postQueryGoods(int page, int firstMenu, int secondMenu, int sex, int order, const std::string& text, int extra);
  int repeatQueryGoods();
  int postQueryItem(int itemId);
  int postAddToCart(int itemId, const std::string& name, int price1, int price2, int days, int count,
                    const std::string& validity);
  int postOpenGifts();
  int postOpenGiftStat();
  int postUpdateGoods();
  int postClearBag();
  int postSyncBag(const std::vector<tShopBagEntry>& entries);
  int postQueryItemsNeedUse();
  int postSetBagItemUsed(int objectId);
  int postQueryVipInfo();
  int postQueryBag(int page, int firstMenu, int secondMenu, int sex, int order, const std::string& text, int extra);
  int postInsertBagItem(const std::vector<tBagInfo>& rows);
  int postUpdateBagInfo(const std::vector<tBagInfo>& rows);
  int postDeleteBagItem(int objectId);
  int postDeleteBagInfo(const std::vector<int>& ids);
  int postGetBagInfo();
  int postQueryItemType(int itemId);
  int postDeletePackItem(int itemId);
  // kind 1 inbox, 2 sent box, 3 system box; the page counts from 1.
  int postQueryMailList(int kind, int page, int pageSize);
  int postReadMail(int mailId);
  // One request per id; returns the last number.
  int postDeleteMail(int kind, int value, const std::vector<int>& ids);
  virtual void postSendMail(const Gui::_tEmailSend& mail);
  int postQueryMailCount();
  int postGiveGift();
  int postModifyPassword(const std::string& oldPassword, const std::string& newPassword);
  int postLoginPay(const std::string& password);

  // Cart and coins: a present or the whole cart after the coin checks.
  int presentGoods(const tShopPresent& present);

  // Makes the transaction of a present the web service accepted: it asks for the
  // receiver's record, checks it and gives the goods. The shop's owner sets it.
  typedef CTransactionHandle* (*PresentMaker)(Net::INet* net, IGuiMgr* gui, CChat* chat, IStorePlayers* players,
                                              CShop* shop, int receiverId, const _tDbItem& item,
                                              const Net::_tNetGoodsItem& goods, const std::string& text);
  void setPresentMaker(PresentMaker maker) { m_presentMaker = maker; }
  void checkCartCoins(const std::vector<Gui::_tItemBuyInfo>& cart);

  // Try-on outfits through the scene's avatar resources.
  void buildAvatarParts(CResMgr* res, const std::string& avatar, const std::vector<int>& parts,
                        const std::vector<int>& decorations);
  void buildTryOnParts(CResMgr* res, const std::string& avatar, const std::vector<int>& parts,
                       const std::vector<int>& decorations);
  void setAvatarPart(CResMgr* res, int itemId);
  void setTryOnPart(CResMgr* res, int itemId);
  // Whether the item can be put on; its part slot through `slot`.
  bool isTryOnPart(CResMgr* res, int itemId, std::string& slot);
  bool isPackPart(CResMgr* res, int itemId, std::string& slot);
  void noteWornPart(CResMgr* res, int itemId);
  void noteWornDecoration(CResMgr* res, int itemId);
  const std::map<std::string, int>& getTryOnItems() const { return m_wornParts; }
  const std::map<std::string, int>& getAvatarPartMap() const { return m_avatarOutfit.parts; }
  const std::map<std::string, int>& getAvatarDecorationMap() const { return m_avatarOutfit.decorations; }
  const std::string& getPreviewAvatarName() const { return m_avatarOutfit.avatar; }
  const std::map<std::string, int>& getTryOnPartMap() const { return m_tryOnOutfit.parts; }
  const std::map<std::string, int>& getTryOnDecorationMap() const { return m_tryOnOutfit.decorations; }
  const std::string& getTryOnAvatarName() const { return m_tryOnOutfit.avatar; }

  const std::string& webToken() const { return m_webToken; }
  std::vector<std::string>& deletingMails() { return m_deletingMails; }
  int m_gold = 0;
  int m_silver = 0;

  // Catalogues.
  bool loadCatalogs(const std::string& menuPath, const std::string& giftPath, const std::string& giftPropPath,
                    const std::string& stampPath);
  void loadShopMenu(const std::string& path);
  void loadGifts(const std::string& path);
  void loadGiftProps(const std::string& path);
  void loadStampItems(const std::string& path);
  const tShopGift* findGift(int id) const;
  const tShopGiftProp* findGiftProp(int id) const;
  const tShopStampItem* findItem(int id) const;
  // The db_id of the first-menu, second-menu or sex entry for the value; empty for none.
  std::string menuDbId(int menu, int value);
  const std::map<int, tShopGift>& gifts() const { return m_gifts; }
  const std::map<int, tShopGiftProp>& giftProps() const { return m_giftProps; }
  const std::map<int, tShopStampItem>& stampItems() const { return m_stampItems; }

  // Pictures.
  void fetchPicture(int itemId, const std::string& url, const std::string& md5, int kind);
  static bool checkFile(const std::string& path, const std::string& md5);
  static std::string percentDecode(const std::string& url);
  // The last part of the url, or "<id>.png" without a "/"; empty when not a plain name.
  static std::string pictureFileName(int itemId, const std::string& url);
  // Not empty, no folder part, not only dots.
  static bool isPlainName(const std::string& name);
  bool hasDownloadManager() const { return m_downloads != nullptr; }
  size_t pictureCount();
  // Requests the worker has not finished yet.
  size_t pendingCount();
  // Requests posted and not yet handed back to the frame thread, finished or not.
  size_t requestCount();
  // Seconds of frame time summed by update.
  double frameClock() const { return m_clock.seconds; }

 protected:
  // Frame thread: what a finished request shows, by the routing table of its type.
  virtual void onResult(tShopRequest* request);
  // One row of the routing table: the result a type needs and what it then does.
  struct tResultRow {
    int type;
    int needed;  // kAnyResult: every result
    void (CShop::*handle)(tShopRequest* request);
  };
  static const int kAnyResult = -1000;
  static const std::vector<tResultRow>& resultTable();
  const std::map<std::string, int>& wornDecorations() const { return m_wornDecorations; }
  // Numbers the request, takes it over and queues it; returns its number.
  virtual int post(tShopRequest* request, int type);
  int post(tShopRequest* request, ShopRequestKind kind) { return post(request, shopType(kind)); }
  // Ends and joins the worker; a class that overrides post calls it in its destructor.
  void stopWorker();
  // Worker thread: performs the request by the table of its kind and gives its result.
  int perform(tShopRequest* request);
  void syncBag(tShopReqSyncBag& request);
  // Whether the text is a date; fills year, month, day.
  static bool parseDate(const std::string& text, int& year, int& month, int& day);
  // The date days after the given one, "YYYY-MM-DD"; empty when out of range.
  static std::string addDays(int year, int month, int day, long days);

  IGuiMgr* m_gui;
  Net::INet* m_net;
  CChat* m_chat;
  IStorePlayers* m_players;

 private:
  PresentMaker m_presentMaker = nullptr;

  void workerThread();
  void fillMailUserInfo(tWebMailPage& page);
  int performPage(tShopReqQuery& request, bool pack);
  void pollPictureTasks();
  void deliverPictures();
  void applyLoginValues();

  // Results by type.
  void onLoginResult(tShopRequest* request);
  void onGoodsPage(tShopRequest* request);
  void onItemCard(tShopRequest* request);
  void onCartFacts(tShopRequest* request);
  void onPresentItem(tShopRequest* request);
  void onGiftList(tShopRequest* request);
  void onGiftPropList(tShopRequest* request);
  void onItemsNeedUse(tShopRequest* request);
  void onVipInfo(tShopRequest* request);
  void onPackPage(tShopRequest* request);
  void onBagInfo(tShopRequest* request);
  void onItemType(tShopRequest* request);
  void onPackItemObject(tShopRequest* request);
  void onMailList(tShopRequest* request);
  void onReadMail(tShopRequest* request);
  void onDeleteMail(tShopRequest* request);
  void onSendMail(tShopRequest* request);
  void onMailCount(tShopRequest* request);
  void onStampList(tShopRequest* request);
  void onPassword(tShopRequest* request);
  // The catalogue picture: its name when the file is there, else fetched and empty.
  std::string catalogPicture(int id, const std::string& picName, const std::string& picUrl, int kind);
  // A refusal of the cart or of a purchase: the shop window's tip.
  void shopTip(const std::string& text);
  // The part slot or decoration file type of an item in the named avatar; false when the
  // scene lacks the avatar or the item.
  static bool partSlot(CResMgr* res, const std::string& avatar, int itemId, std::string& slot);
  static bool decorationType(CResMgr* res, const std::string& avatar, int itemId, std::string& type);
  void buildOutfit(tShopOutfit& outfit, CResMgr* res, const std::string& avatar, const std::vector<int>& parts,
                   const std::vector<int>& decorations);

  std::thread m_worker;
  std::recursive_mutex m_lock;
  CStorageDb* m_db = nullptr;
  std::map<int, tShopRequest*> m_requests;
  std::unique_ptr<CWebApiClient> m_web;
  bool m_running = true;
  std::string m_pictureDir;
  HttpDownloader::IManager* m_downloads = nullptr;
  std::map<int, tShopPicture> m_pictures;
  bool m_reloginEnabled = false;
  bool m_reloginPending = false;
  tFrameTimer m_reloginTimer;  // since the last login
  double m_reloginPeriod = 900000;
  // A failed login is posted again once the frame time passes m_retryAt.
  bool m_retryDue = false;
  tFrameTimer m_clock;
  double m_retryAt = 0;
  double m_retryFirst = 5;
  double m_retryLimit = 300;
  double m_retryPause = 5;
  tShopMenuMap m_menus[6];  // first, second, sex, order, price, recommend
  std::vector<std::string> m_deletingMails;
  std::map<int, tShopGift> m_gifts;
  std::map<int, tShopGiftProp> m_giftProps;
  std::map<int, tShopStampItem> m_stampItems;
  std::map<std::string, int> m_wornParts;
  std::map<std::string, int> m_wornDecorations;
  tShopOutfit m_avatarOutfit;
  tShopOutfit m_tryOnOutfit;
  std::string m_webToken;
  bool m_vipCardInCart = false;
  // The last shop query.
  int m_lastPage = 0, m_lastFirst = 5, m_lastSecond = 0, m_lastSex = 2, m_lastOrder = 0;
  std::string m_lastText;
  int m_lastExtra = 6;
  const CFrameMedia* m_media;
  // Login values waiting for the worker to give them to the web client.
  bool m_loginValuesChanged = false;
  std::string m_account, m_password, m_userId;
  bool m_addressesChanged = false;
  tWebAddresses m_addresses;
};
