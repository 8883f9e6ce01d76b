#pragma once
// The shop's worker requests: the common head and one payload record per type.
#include <string>
#include <vector>

#include "lumora/stores/BagRecords.h"
#include "lumora/stores/CWebApiClient.h"
#include "lumora/stores/DbItem.h"
#include "lumora/stores/RequestHead.h"

// The kinds of worker request, the head's type (8 and 26 are none: performed as 0).
enum class ShopRequestKind : int {
  kLoginShop = 1,
  kSetToken = 2,
  kGoods = 3,
  kGoodsByType = 4,
  kGoodsPage = 5,
  kItem = 6,
  kCart = 7,
  kPresentItem = 9,
  kGifts = 10,
  kGiftStat = 11,
  kUpdateGoods = 12,
  kClearBag = 13,
  kSyncBag = 14,
  kItemsNeedUse = 15,
  kSetBagItemUsed = 16,
  kVipInfo = 17,
  kPackPage = 18,
  kInsertBag = 19,
  kUpdateBagInfo = 20,
  kDeleteBagRow = 21,
  kDeleteBagInfo = 22,
  kBagInfo = 23,
  kItemType = 24,
  kPackItemObject = 25,
  kInbox = 27,  // the mail lists: 26 + the box (1 inbox, 2 sent, 3 system)
  kSentBox = 28,
  kSystemBox = 29,
  kReadMail = 30,
  kDeleteMail = 31,
  kSendMail = 32,
  kMailCount = 33,
  kGiveGift = 34,
  kModifyPassword = 35,
  kLoginPay = 36,
};
constexpr int shopType(ShopRequestKind kind) { return static_cast<int>(kind); }

struct tShopRequest : tRequestHead {};

// 2: the token.
struct tShopReqToken : tShopRequest {
  std::string token;
};
// 3, 4: the goods lists of the web service.
struct tShopReqGoods : tShopRequest {
  std::string goodsType;
  tWebGoodsMap goods;
};
// 5, 18: the shop and the pack pages.
struct tShopReqQuery : tShopRequest {
  int page = 0;
  int firstMenu = 0;
  int secondMenu = 0;
  int sex = 0;
  int order = 0;
  std::string text;
  int extra = 0;
  int total = 0;
  int outPage = 0;
  std::vector<_tDbItem> items;         // type 5
  std::vector<tBagItemInfo> bagItems;  // type 18
};
// 6: an item row.
struct tShopReqItem : tShopRequest {
  int itemId = 0;
  _tDbItem item;
};
// 7: a cart line and the worker's facts about the bag.
struct tShopReqCart : tShopRequest {
  int itemId = 0;
  std::string name;
  int price1 = 0;
  int price2 = 0;
  int days = 0;
  int count = 0;
  std::string validity;
  tBagItemInfo bagDetail;
  int bagCount = 0;
  int itemType = 0;
  int lifetimeVipItemId = 0;
  int vipItemId = 0;
  bool hasLifetimeVip = false;
  bool hasVip = false;
};
// 9: a present.
struct tShopReqPresent : tShopRequest {
  int receiverId = 0;
  int itemId = 0;
  int value = 0;
  std::string text;
  _tDbItem item;
};
// 8, 10, 16, 21, 26, 34: one value (10 and 34 carry 1; 16 and 21 a bag object id).
struct tShopReqValue : tShopRequest {
  int value = 0;
};
// One bag entry as the server sends it.
struct tShopBagEntry {
  int objectId = 0;
  int itemId = 0;
  std::string purchaseDate;
  int quantity = 0;
  int days = 0;  // 0 when the entry carries none
};
// 14: the server's bag.
struct tShopReqSyncBag : tShopRequest {
  std::vector<tShopBagEntry> entries;
};
// 15 (output), 22: ids.
struct tShopReqIds : tShopRequest {
  std::vector<int> ids;
};
// 17: the VIP text.
struct tShopReqText : tShopRequest {
  std::string text;
};
// 19, 20, 23 (output): bag rows.
struct tShopReqBagRows : tShopRequest {
  std::vector<tBagInfo> rows;
};
// 24, 25: an item id and the item type or the bag object id.
struct tShopReqItemValue : tShopRequest {
  int itemId = 0;
  int output = 0;
};
// 27, 28, 29: a mail list page.
struct tShopReqMailList : tShopRequest {
  std::string category;  // "-1" inbox, "4" system box, empty for the sent box
  std::string page;
  std::string pageSize;
  tWebMailPage out;
};
// 30: one mail with both parties.
struct tShopReqReadMail : tShopRequest {
  std::string mailId;
  tWebMail mail;
  tWebUserInfo sender;
  tWebUserInfo receiver;
};
// 31: one mail of a deletion.
struct tShopReqDeleteMail : tShopRequest {
  int kind = 0;
  int value = 0;
  int count = 0;  // ids in the whole deletion
  std::string mailId;
};
// 32: a mail to send.
struct tShopReqSendMail : tShopRequest {
  std::string title;
  std::string content;
  std::string receiverId;
  std::string receiverName;
};
// 33: the mail counts.
struct tShopReqMailCount : tShopRequest {
  std::string total;
  std::string unread;
};
// 35, 36: the player's name and password digests (36 uses only the first).
struct tShopReqPassword : tShopRequest {
  std::string name;
  std::string oldDigest;
  std::string newDigest;
};
