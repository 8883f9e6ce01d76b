// What the shop's finished requests show: one routing row per type, the window records
// they build and the follow-up requests of the login and mail cycles.
#include <algorithm>
#include <cstdlib>
#include <set>

#include "gui/GuiRecords.h"
#include "gui/IGuiMgr.h"
#include "gui/IGuiSocialWindows.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/GameEventPort.h"
#include "lumora/stores/CShop.h"
#include "net/INet.h"
#include "oskit/Text.h"

namespace {

// onItemType uses these two types to release the one-card rule that onCartFacts sets, so they must
// equal the constants of the same names in CShopOutfits.cpp.
const int kLifetimeVipType = 37;
const int kVipType = 38;

// The window's gender code of an item: 1 male, 0 female, 3 both.
int genderCode(int itemGender) {
  if (itemGender == 1) return 1;
  if (itemGender == 2) return 0;
  return 3;
}

// An item has one amount, and moneyType decides which currency it is in. A coin of 30 with
// moneyType 0 gives 30 gold and 0 silver; with another moneyType it gives 0 gold and 30 silver.
int goldPrice(const _tDbItem& item) { return item.moneyType == 0 ? static_cast<int>(item.coin) : 0; }
int silverPrice(const _tDbItem& item) { return item.moneyType != 0 ? static_cast<int>(item.coin) : 0; }

// Mails without a title get a placeholder, so the lists and the open mail show the same text.
std::string mailTitle(const std::string& title) { return title.empty() ? std::string("无主题邮件") : title; }

// Name "Ann" with id "42" becomes "Ann(42)"; an empty name leaves "(42)".
std::string party(const std::string& name, const std::string& id) { return name + "(" + id + ")"; }

}  // namespace

std::string assignGiftStatRecord(const Net::_tNetGiftStatItem& entry, Gui::_GiftStatInfo& record) {
  record.value1 = static_cast<int>(entry.giftIdx);
  record.value2 = static_cast<int>(entry.count);
  record.text2 = entry.nick;
  record.value3 = static_cast<int>(entry.idx);
  // Returns the nick just stored in the record, not a status.
  return record.text2;
}

const std::vector<CShop::tResultRow>& CShop::resultTable() {
  using K = ShopRequestKind;
  // A row with 1 drops failed results without a word, while kAnyResult rows leave the decision to
  // the handler. Handlers cast the request to a concrete type, so a row must pair a type with a
  // handler written for it. The table is built once, on first use.
  static const std::vector<tResultRow> table = {
      {shopType(K::kLoginShop), kAnyResult, &CShop::onLoginResult},
      {shopType(K::kGoodsPage), 1, &CShop::onGoodsPage},
      {shopType(K::kItem), 1, &CShop::onItemCard},
      {shopType(K::kCart), 1, &CShop::onCartFacts},
      {shopType(K::kPresentItem), 1, &CShop::onPresentItem},
      {shopType(K::kGifts), 1, &CShop::onGiftList},
      {shopType(K::kGiftStat), 1, &CShop::onGiftPropList},
      {shopType(K::kItemsNeedUse), 1, &CShop::onItemsNeedUse},
      {shopType(K::kVipInfo), 1, &CShop::onVipInfo},
      {shopType(K::kPackPage), 1, &CShop::onPackPage},
      {shopType(K::kBagInfo), 1, &CShop::onBagInfo},
      {shopType(K::kItemType), 1, &CShop::onItemType},
      {shopType(K::kPackItemObject), 1, &CShop::onPackItemObject},
      {shopType(K::kInbox), 1, &CShop::onMailList},
      {shopType(K::kSentBox), 1, &CShop::onMailList},
      {shopType(K::kSystemBox), 1, &CShop::onMailList},
      {shopType(K::kReadMail), 1, &CShop::onReadMail},
      {shopType(K::kDeleteMail), kAnyResult, &CShop::onDeleteMail},
      {shopType(K::kSendMail), kAnyResult, &CShop::onSendMail},
      {shopType(K::kMailCount), 1, &CShop::onMailCount},
      {shopType(K::kGiveGift), 1, &CShop::onStampList},
      {shopType(K::kModifyPassword), kAnyResult, &CShop::onPassword},
      {shopType(K::kLoginPay), kAnyResult, &CShop::onPassword},
  };
  return table;
}

void CShop::onResult(tShopRequest* request) {
  if (!request) return;
  for (const tResultRow& row : resultTable()) {
    if (row.type != request->type) continue;
    // The first row of a type decides alone: if the result does not fit, the request ends here. A
    // type without a row is ignored.
    if (row.needed == kAnyResult || row.needed == request->result) (this->*row.handle)(request);
    return;
  }
}

// ---- Login ---------------------------------------------------------------------------

void CShop::onLoginResult(tShopRequest* request) {
  if (request->result == 1) {
    // Success arms the relogin logic from zero and cancels a pending retry. The pause returns to
    // its first value, so a later failure does not inherit a long wait.
    m_reloginEnabled = true;
    m_reloginTimer.seconds = 0;
    m_reloginPending = false;
    m_retryDue = false;
    m_retryPause = m_retryFirst;
    // The mail counters are the first thing requested after a login; onMailCount shows them.
    postQueryMailCount();
    return;
  }
  // A failed login is tried again after a pause that grows with each failure.
  m_retryDue = true;
  m_retryAt = m_clock.seconds + m_retryPause;
  // Doubled only after the due time was computed, so the current failure waits the old pause. With
  // a first pause of 5 and a limit of 60, the waits run 5, 10, 20, 40, 60 and then stay at 60.
  m_retryPause = std::min(m_retryPause * 2, m_retryLimit);
}

// ---- Goods and the bag ---------------------------------------------------------------

void CShop::onGoodsPage(tShopRequest* request) {
  tShopReqQuery* r = static_cast<tShopReqQuery*>(request);
  std::vector<Gui::_tShopItem> items;
  for (const _tDbItem& row : r->items) {
    Gui::_tShopItem item;
    item.id = row.id;
    item.value1 = row.days;
    item.name = row.name;
    item.image = row.image;
    item.gold = goldPrice(row);
    item.silver = silverPrice(row);
    item.value2 = row.type;
    item.value3 = row.relevanceId;
    // The record's page field carries the gender code, not a page number.
    item.page = genderCode(row.gender);
    item.flag1 = row.hot != 0;
    items.push_back(item);
    // With no digest, a file already on disk is accepted. Kind 0 sends the picture to the shop
    // window once deliverPictures runs.
    fetchPicture(row.id, row.image, std::string(), 0);
  }
  if (r->total == 0)
    GameEvents::raise<GameEvents::eventShopOnQueryGoods>(0, 0, items);
  else
    GameEvents::raise<GameEvents::eventShopOnQueryGoods>(r->total, r->outPage, items);
}

void CShop::onItemCard(tShopRequest* request) {
  const _tDbItem& row = static_cast<tShopReqItem*>(request)->item;
  Gui::_tItemInfo info;
  info.id = row.id;
  // The card shows the title, whereas the goods page shows the row's name.
  info.name = row.title;
  info.gold = goldPrice(row);
  info.silver = silverPrice(row);
  info.days = row.days;
  // As on the goods page, the gender code travels in a field with another name.
  info.picture = genderCode(row.gender);
  info.text2 = row.intro;
  GameEvents::raise<GameEvents::eventShopOnQueryItem>(info);
}

void CShop::onItemsNeedUse(tShopRequest* request) {
  GameEvents::raise<GameEvents::eventShopOnItemsNeedUse>(static_cast<tShopReqIds*>(request)->ids);
}

void CShop::onVipInfo(tShopRequest* request) {
  GameEvents::raise<GameEvents::eventShopOnVipInfo>(static_cast<tShopReqText*>(request)->text);
}

void CShop::onPackPage(tShopRequest* request) {
  tShopReqQuery* r = static_cast<tShopReqQuery*>(request);
  std::set<int> worn;
  if (m_players) {
    std::vector<int> parts, decorations;
    // Both lists are filled, but only the parts count as worn below; decorations are not looked
    // at.
    m_players->getSelfPartIds(parts, decorations);
    worn.insert(parts.begin(), parts.end());
  }
  // The pack window reads its record by meaning: bag entry id, name, picture, expiry,
  // count, expired flag, lock flag, item id and item kind after a leading int.
  std::vector<Gui::_tPackItem> items;
  for (const tBagItemInfo& row : r->bagItems) {
    Gui::_tPackItem item;
    item.id = row.relevanceId;
    item.value1 = row.objectId;
    item.text1 = row.title;
    item.text2 = row.image;
    item.text3 = row.expiry;
    item.value2 = row.nums;
    item.value3 = row.state;
    // A worn item reports 1 here regardless of its own del value; an item not worn passes del
    // through.
    item.value4 = worn.count(row.itemId) ? 1 : row.del;
    item.value5 = row.itemId;
    item.value6 = row.relevanceType;
    items.push_back(item);
    // The picture is keyed by the item id while the record's id is the bag entry. Entries of the
    // same item therefore share one picture request.
    fetchPicture(row.itemId, row.image, std::string(), 1);
  }
  GameEvents::raise<GameEvents::eventShopOnQueryBag>(r->total, r->outPage, items);
}

// Worn parts that the bag no longer holds, or holds in state 1, come off.
void CShop::onBagInfo(tShopRequest* request) {
  if (!m_players) return;
  const std::vector<tBagInfo>& bag = static_cast<tShopReqBagRows*>(request)->rows;
  std::vector<int> parts, decorations;
  m_players->getSelfPartIds(parts, decorations);
  bool changed = false;
  for (int id : parts) {
    // Ids up to and including 1000 are exempt: they stay on even when the bag has no row for them.
    if (id <= 1000) continue;
    bool held = false, off = false;
    for (const tBagInfo& row : bag) {
      if (row.itemId != id) continue;
      held = true;
      // The scan covers all rows of the item, and one row in state 1 is enough to take the part
      // off.
      if (row.state == 1) off = true;
    }
    // takeOffPart is called only for parts that have to go, and changed is set only if it reports
    // success. A worn part 1500 with no bag row comes off; with a row in another state it stays.
    if ((off || !held) && m_players->takeOffPart(id)) changed = true;
  }
  // If nothing came off, the server is not told again about an unchanged avatar.
  if (!changed || !m_net) return;
  tAvatarPartList list;
  // Read after the removals, so the list that is sent no longer relies on the ids collected at the
  // start.
  m_players->getSelfAvatarParts(list);
  std::vector<Net::_tNetAvatarPart> sent;
  for (const tAvatarPartList::Part& part : list.parts) {
    Net::_tNetAvatarPart p;
    p.id = part.objectId;
    p.kind = part.partType;
    p.itemId = part.itemId;
    sent.push_back(p);
  }
  m_net->changeAvatar(1, list.avatarName, sent);
}

void CShop::onItemType(tShopRequest* request) {
  const int type = static_cast<tShopReqItemValue*>(request)->output;
  // Allows the next VIP card into the cart; other item types leave the flag as it is.
  if (type == kLifetimeVipType || type == kVipType) m_vipCardInCart = false;
}

void CShop::onPackItemObject(tShopRequest* request) {
  // The request has turned an item into the object number that delPack expects, so the deletion
  // can only follow its result.
  if (m_net) m_net->delPack(static_cast<tShopReqItemValue*>(request)->output);
}

void CShop::onPresentItem(tShopRequest* request) {
  tShopReqPresent* r = static_cast<tShopReqPresent*>(request);
  CTransactionMgr* transactions = CTransactionMgr::getSingletonPtr();
  // Both the manager and the maker are needed. If either is missing, the present is logged and
  // given up, with no tip to the user.
  if (!transactions) {
    Frame::gameLog().error("CShop::onResult : no transaction manager for the present of " + std::to_string(r->itemId));
    return;
  }
  if (!m_presentMaker) {
    Frame::gameLog().error("CShop::onResult : no present transaction for the present of " + std::to_string(r->itemId));
    return;
  }
  Net::_tNetGoodsItem goods;
  // The goods record is built from the request: value is the count. The coins were checked in
  // presentGoods before posting and are not checked again here.
  goods.goodsId = r->itemId;
  goods.count = r->value;
  transactions->addHandle(
      m_presentMaker(m_net, m_gui, m_chat, m_players, this, r->receiverId, r->item, goods, r->text));
}

// ---- Catalogues ----------------------------------------------------------------------

std::string CShop::catalogPicture(int id, const std::string& picName, const std::string& picUrl, int kind) {
  // Returns the name only if the file is already on disk. Otherwise it starts a fetch and returns
  // an empty text; the windows then get the picture later through deliverPictures, chosen by kind.
  if (isPlainName(picName) && checkFile(m_pictureDir + "/" + Os::gbkToUtf8(picName), std::string())) return picName;
  fetchPicture(id, picUrl, std::string(), kind);
  return std::string();
}

void CShop::onGiftList(tShopRequest*) {
  std::vector<Gui::_tGuiRoomGift> list;
  for (const auto& entry : m_gifts) {
    const tShopGift& g = entry.second;
    Gui::_tGuiRoomGift gift;
    gift.id = g.id;
    gift.text1 = g.name;
    gift.text2 = catalogPicture(g.id, g.picName, g.picUrl, 2);
    gift.values[0] = g.gold;
    gift.values[1] = g.silver;
    gift.values[2] = g.luxury;
    gift.values[3] = g.type3D;
    for (int i = 0; i < 5; ++i) {
      // Slots 4 to 8 hold the five level ids and slots 9 to 13 the five endpoints, after the
      // prices, luxury and type3D in 0 to 3. onGiftPropList has to keep the same layout.
      gift.values[4 + i] = g.id3DLv[i];
      gift.values[9 + i] = g.endpoint[i];
    }
    list.push_back(gift);
  }
  GameEvents::raise<GameEvents::eventShopOnNotify10>(list);
}

void CShop::onGiftPropList(tShopRequest*) {
  std::vector<Gui::_tGuiRoomGift> list;
  for (const auto& entry : m_giftProps) {
    const tShopGiftProp& p = entry.second;
    Gui::_tGuiRoomGift gift;
    gift.id = p.id;
    gift.text1 = p.title;
    gift.text2 = catalogPicture(p.id, p.picName, p.picUrl, 3);
    gift.values[0] = p.cash;
    gift.values[1] = p.coin;
    // Slot 2 is skipped because props have no luxury value; it keeps what the record starts with.
    gift.values[3] = p.type3D;
    for (int i = 0; i < 5; ++i) {
      gift.values[4 + i] = p.id3DLv[i];
      gift.values[9 + i] = p.endpoint[i];
    }
    list.push_back(gift);
  }
  GameEvents::raise<GameEvents::eventShopOnNotify11>(list);
}

void CShop::onStampList(tShopRequest*) {
  std::vector<Gui::_tStampItem> list;
  for (const auto& entry : m_stampItems) {
    const tShopStampItem& s = entry.second;
    Gui::_tStampItem stamp;
    stamp.id = s.id;
    stamp.name = s.name;
    stamp.picture = catalogPicture(s.id, s.picName, s.picUrl, 4);
    stamp.gold = s.gold;
    stamp.silver = s.silver;
    // The catalogue's time is passed on unchanged as minutes.
    stamp.minutes = s.time;
    stamp.kind = s.type;
    list.push_back(stamp);
  }
  GameEvents::raise<GameEvents::eventShopOnNotify34>(list);
}

// ---- Mail ----------------------------------------------------------------------------

void CShop::onMailList(tShopRequest* request) {
  tShopReqMailList* r = static_cast<tShopReqMailList*>(request);
  const int total = r->out.totalPages;
  const int pageSize = atoi(r->pageSize.c_str());
  int pages = 0;
  // The page size arrives as text, so it is tested before dividing. Despite its name, totalPages
  // is used as a number of mails: 45 mails at 20 per page give 2 full pages plus 1, so 3, while 40
  // give exactly 2.
  if (pageSize > 0) {
    pages = total / pageSize + (total % pageSize != 0 ? 1 : 0);
  } else {
    // The list is still shown in this case, with both the page count and the page number at 0.
    Frame::gameLog().error("CShop::onResult : mail page size " + r->pageSize + " is no size");
  }
  std::vector<Gui::_tEmailList> lines;
  for (const tWebMailLine& mail : r->out.lines) {
    Gui::_tEmailList line;
    line.id = atoi(mail.id.c_str());
    line.subject = mailTitle(mail.title);
    line.time = mail.createTime;
    // System mail shows the peer text alone; in the other boxes it is the peer's name with the id
    // in brackets.
    line.correspondent =
        request->type == shopType(ShopRequestKind::kSystemBox) ? mail.peer : party(mail.peerInfo.name, mail.peer);
    // There is no separate flag for this: a mail counts as unread as long as it has no read time.
    line.unread = mail.readTime.empty();
    lines.push_back(line);
  }
  // Requests count pages from 0 and the window from 1, so page "0" is shown as 1. Without any
  // pages the number is 0.
  const int page = pages > 0 ? atoi(r->page.c_str()) + 1 : 0;
  if (request->type == shopType(ShopRequestKind::kInbox))
    GameEvents::raise<GameEvents::eventShopOnMailListInbox>(pages, page, lines);
  else if (request->type == shopType(ShopRequestKind::kSentBox))
    GameEvents::raise<GameEvents::eventShopOnMailListSent>(pages, page, lines);
  else
    GameEvents::raise<GameEvents::eventShopOnMailListSystem>(pages, page, lines);
}

void CShop::onReadMail(tShopRequest* request) {
  tShopReqReadMail* r = static_cast<tShopReqReadMail*>(request);
  Gui::_tEmailMsg mail;
  // The ids arrive as text; one that is not a number becomes 0.
  mail.id = atoi(r->mail.id.c_str());
  mail.receiverId = atoi(r->mail.receiver.c_str());
  mail.senderId = atoi(r->mail.sender.c_str());
  mail.subject = mailTitle(r->mail.title);
  mail.time = r->mail.createTime;
  mail.receiver = party(r->receiver.name, r->mail.receiver);
  mail.sender = party(r->sender.name, r->mail.sender);
  mail.content = r->mail.content;
  GameEvents::raise<GameEvents::eventShopOnReadMail>(mail);
  // Asks for the counters again, since the mail just opened may have been unread.
  postQueryMailCount();
}

void CShop::onDeleteMail(tShopRequest* request) {
  tShopReqDeleteMail* r = static_cast<tShopReqDeleteMail*>(request);
  // m_deletingMails holds the ids still waiting for an answer. Failed deletions reach this point
  // too and are removed like the others, so one failure cannot hold up the batch.
  auto it = std::find(m_deletingMails.begin(), m_deletingMails.end(), r->mailId);
  if (it != m_deletingMails.end()) m_deletingMails.erase(it);
  // Only the last answer goes on. With three mails being deleted the window gets one event,
  // carrying the kind, value and count of the request that finished last.
  if (!m_deletingMails.empty()) return;
  // The event's text slot is a number: 0 stands for the empty text.
  GameEvents::raise<GameEvents::eventShopOnDeleteMail>(false, r->kind, r->value, 0, r->count);
  postQueryMailCount();
}

void CShop::onSendMail(tShopRequest* request) {
  tShopReqSendMail* r = static_cast<tShopReqSendMail*>(request);
  const std::string receiver = r->receiverName.empty() ? r->receiverId : r->receiverName;
  // The event's number is 0 for sent and 1 for failed. Result 6 is the one failure with its own
  // text, and it names the receiver by id; the others send an empty text.
  if (request->result == 1)
    GameEvents::raise<GameEvents::eventShopOnSendMail>(receiver, 0, std::string());
  else if (request->result == 6)
    GameEvents::raise<GameEvents::eventShopOnSendMail>(r->receiverId, 1, std::string("用户不存在"));
  else
    GameEvents::raise<GameEvents::eventShopOnSendMail>(receiver, 1, std::string());
  postQueryMailCount();
}

void CShop::onMailCount(tShopRequest* request) {
  tShopReqMailCount* r = static_cast<tShopReqMailCount*>(request);
  // Unread comes first, then the total. Both arrive as text, and text that is not a number counts
  // as 0.
  GameEvents::raise<GameEvents::eventShopOnMailCount>(atoi(r->unread.c_str()), atoi(r->total.c_str()));
}

// ---- Password and pay page -----------------------------------------------------------

void CShop::onPassword(tShopRequest* request) {
  const bool pay = request->type == shopType(ShopRequestKind::kLoginPay);
  // Two request types share this handler, and tell picks the event that belongs to the one being
  // answered.
  auto tell = [pay](int result, const std::string& text) {
    if (pay)
      GameEvents::raise<GameEvents::eventShopOnLoginPay>(result, text);
    else
      GameEvents::raise<GameEvents::eventShopOnModifyPassword>(result, text);
  };
  // Here 0 means success and 1 is an error, unlike the other handlers, where 1 is success. That is
  // why both rows in resultTable accept any result.
  if (request->result == 0) {
    tell(0, std::string());
    return;
  }
  std::string text;
  // The codes are shared, but 3, 5 and the default read differently for the pay page. An unlisted
  // code on the pay page sends an empty text, still with result 1.
  switch (request->result) {
    case 1: text = "用户不存在"; break;
    case 2: text = "旧密码错误"; break;
    case 3: text = pay ? "未知的错误" : "其他错误"; break;
    case 4: text = "密码太简单"; break;
    case 5: text = pay ? "安全中心发现您的账号存在异常" : "不是常登录地修改"; break;
    default: text = pay ? "" : "网络异常，请重试！"; break;
  }
  tell(1, text);
}
