// The lobby's goods: the shop manager's answers, the coin balance, buying and giving
// results, the bag the lobby server pushes (listings, updates, deletions, expiries, use)
// and the result of saving a look.
#include <string>
#include <vector>

#include "base/CDataPack.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/CMsgCenter.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CStorageDb.h"
#include "lumora/transactions/TransactionKit.h"
#include "net/INet.h"
#include "scene/ISceneBase.h"

namespace {

// On the chat's system channel and in the lobby; texts from the server are never a format.
// "prefix(message)。", or "prefix。" for an empty message.
std::string refusal(const std::string& prefix, const std::string& message) {
  // For example, prefix "购买商品失败" with message "x" gives "购买商品失败(x)。".
  return message.empty() ? prefix + "。" : prefix + "(" + message + ")。";
}

// Tells listeners through the message centre that the bag changed. The pack is empty, so they have
// to fetch the contents themselves; without a centre nothing is sent.
void bagChanged() {
  if (CMsgCenter* centre = CMsgCenter::getSingletonPtr()) {
    CDataPack empty;
    centre->sendMsg(MSG_BAG_CHANGED, empty);
  }
}

// A bag row as the lobby server pushes it.
std::vector<tBagInfo> bagRows(const std::vector<Net::_tNetBagItem>& items) {
  // Keeps the order of the items and gives one row for each. The network's valid field becomes
  // nums, and the numeric fields are narrowed to int on the way.
  std::vector<tBagInfo> rows;
  for (const Net::_tNetBagItem& item : items) {
    tBagInfo row;
    row.objectId = static_cast<int>(item.globalId);
    row.itemId = static_cast<int>(item.goodsId);
    row.expiry = item.expiry;
    row.nums = static_cast<int>(item.valid);
    row.state = static_cast<int>(item.status);
    row.used = static_cast<int>(item.inUse);
    rows.push_back(row);
  }
  return rows;
}

// Both helpers need a non-null box, so callers test s first; the result is null when there is no
// GUI manager.
IGuiShop* shopWindow(CStateGameNew::Box* s) { return s->mGui ? s->mGui->getShop() : nullptr; }
IGuiPack* packWindow(CStateGameNew::Box* s) { return s->mGui ? s->mGui->getPack() : nullptr; }

}  // namespace

// ---- Shop manager answers ------------------------------------------------------------------

void CStateLobbyNew::eventShopOnQueryGoods(int pageCount, int page, const std::vector<Gui::_tShopItem>& goods) {
  Box* s = box();
  if (IGuiShop* shop = s ? shopWindow(s) : nullptr) shop->addItem(pageCount, page, goods);
}

void CStateLobbyNew::eventShopOnQueryItem(const Gui::_tItemInfo& item) {
  Box* s = box();
  if (IGuiToolTipItems* card = s && s->mGui ? s->mGui->getToolTipItems() : nullptr) card->setItemInfo(item);
}

void CStateLobbyNew::eventShopOnQueryBag(int pageCount, int page, const std::vector<Gui::_tPackItem>& items) {
  Box* s = box();
  if (IGuiPack* pack = s ? packWindow(s) : nullptr) pack->setItems(pageCount, page, items);
}

void CStateLobbyNew::eventShopOnNotify10(const std::vector<Gui::_tGuiRoomGift>& gifts) {
  Box* s = box();
  if (!s || !s->mGui) return;
  // s_inPracticeRoom is set when a room login succeeds and goes along with the gifts. This answer
  // fills both the panel and the giving dialog, while eventShopOnNotify11 refreshes the panel
  // alone.
  if (IGuiGifts* panel = s->mGui->getGifts()) panel->setGifts(gifts, s_inPracticeRoom);
  if (IGuiGiveGifts* dialog = s->mGui->getGiveGifts()) dialog->setGifts(gifts, s_inPracticeRoom);
}

void CStateLobbyNew::eventShopOnNotify11(const std::vector<Gui::_tGuiRoomGift>& gifts) {
  Box* s = box();
  if (IGuiGifts* panel = s && s->mGui ? s->mGui->getGifts() : nullptr) panel->setGifts(gifts, s_inPracticeRoom);
}

void CStateLobbyNew::eventShopOnNotify34(const std::vector<Gui::_tStampItem>& stamps) {
  Box* s = box();
  if (IGuiStampBox* stampBox = s && s->mGui ? s->mGui->getStampBox() : nullptr) stampBox->setStamps(stamps);
}

void CStateLobbyNew::eventShopOnItemsNeedUse(const std::vector<int>& objectIds) {
  Box* s = box();
  if (!s || !s->mNet) return;
  // One request per object; each result is handled on its own in eventNetOnUseBagItem.
  for (int id : objectIds) s->mNet->usePack(id);
}

// ---- Coins, buying and giving --------------------------------------------------------------

void CStateLobbyNew::eventNetChangeCoin(int gold, int silver) { eventUpdateCoins(gold, silver); }

void CStateLobbyNew::eventUpdateCoins(int gold, int silver) {
  Box* s = box();
  if (!s) return;
  // The shop's own copy of the balance is set before the GUI check, so it stays current even when
  // there is no window to show it. Buying, giving and the server's coin change all end here.
  if (s->mShop) {
    s->mShop->m_gold = gold;
    s->mShop->m_silver = silver;
  }
  IGuiMgr* gui = s->mGui;
  if (!gui) return;
  if (IGuiPack* pack = gui->getPack()) pack->setMoney(gold, silver);
  if (IGuiShop* shop = gui->getShop()) shop->setMoney(gold, silver);
  if (IGuiMyInfo* card = gui->getMyInfo()) card->setMoney(gold, silver);
  if (IGuiGifts* gifts = gui->getGifts()) gifts->setMoney(gold, silver);
  gui->setMoney(gold, silver);
}

// The shop window empties its cart on success (a false flag).
void CStateLobbyNew::eventNetOnBuyGoods(int result, const std::string& message, int gold, int silver) {
  Box* s = box();
  if (!s) return;
  announce(result != 0 ? refusal("购买商品失败", message) : std::string("购买商品成功。"));
  if (IGuiShop* shop = shopWindow(s)) shop->clearCart(result != 0, 0);
  // The balance is taken over only on success; after a refusal the gold and silver arguments are
  // ignored.
  if (result == 0) eventUpdateCoins(gold, silver);
}

// The give-item box waits for the result and closes on it.
void CStateLobbyNew::eventNetOnPresentGoods(int result, const std::string& message, int gold, int silver) {
  Box* s = box();
  if (!s) return;
  announce(result != 0 ? refusal("赠送礼物失败", message) : std::string("赠送礼物成功。"));
  // Done for both outcomes, so a refused gift does not leave the box waiting.
  if (IGuiShop* shop = shopWindow(s)) shop->resetGiveItem();
  if (result != 0) return;
  eventUpdateCoins(gold, silver);
  CTransactionEvent event(Tx::kPresentGoods);
  // Failures have already returned, so the value written here is 0 and the transactions get this
  // event only for a completed gift.
  event.getDataPack().writeInt(result);
  if (s->mTransactionMgr) s->mTransactionMgr->onEvent(event);
}

void CStateLobbyNew::eventNetOnBuyGoods2(const std::vector<Net::_tNetBoughtItem>& items) {
  // The new entries are posted before the query for items that need using; the other way round,
  // the query would go out without them.
  eventLobbySyncBag(items);
  eventLobbyQueryItemsNeedUse();
}

void CStateLobbyNew::eventNetOnPresentGoods2(int, const std::vector<Net::_tNetBoughtItem>& items) {
  eventNetOnBuyGoods2(items);
}

// Each bought or received item is one bag entry: its object and item, the purchase date,
// the count and the days it carries (0 for the item's own).
void CStateLobbyNew::eventLobbySyncBag(const std::vector<Net::_tNetBoughtItem>& items) {
  Box* s = box();
  if (!s) return;
  if (s->mShop) {
    std::vector<tShopBagEntry> entries;
    for (const Net::_tNetBoughtItem& item : items) {
      tShopBagEntry entry;
      entry.objectId = item.globalId;
      entry.itemId = item.goodsId;
      entry.purchaseDate = item.text;
      entry.quantity = item.count;
      entry.days = item.value;
      entries.push_back(entry);
    }
    s->mShop->postSyncBag(entries);
  }
  // Sent even without a shop. With one, it follows the posting of the entries, not a confirmation
  // that they were stored.
  bagChanged();
}

// ---- The bag the lobby server pushes -------------------------------------------------------

void CStateLobbyNew::eventNetAddBagInfo(int part, int lastPart, const std::vector<Net::_tNetBagItem>& items) {
  Box* s = box();
  if (!s) return;
  if (s->mShop) s->mShop->postInsertBagItem(bagRows(items));
  // A listing may come in several parts, and each is inserted as it arrives. With lastPart 3, part
  // 2 stops here, while part 3 goes on to the queries and the single change message, which keeps
  // listeners from reacting to a half-filled bag.
  if (part != lastPart) return;
  eventLobbyQueryItemsNeedUse();
  eventLobbyQueryVipInfo();
  if (s->mShop) s->mShop->postGetBagInfo();
  bagChanged();
}

void CStateLobbyNew::eventNetUpdateBagInfo(int, int, const std::vector<Net::_tNetBagItem>& items) {
  Box* s = box();
  if (!s) return;
  // Placed ahead of the shop check so the VIP query runs even when there is no shop to update.
  eventLobbyQueryVipInfo();
  if (!s->mShop) return;
  // The update is posted before the bag is asked for again, so that the request follows the new
  // rows.
  s->mShop->postUpdateBagInfo(bagRows(items));
  s->mShop->postGetBagInfo();
}

void CStateLobbyNew::eventNetDeleteBagInfo(int, int, const std::vector<int>& objectIds) {
  Box* s = box();
  if (!s) return;
  if (s->mShop) s->mShop->postDeleteBagInfo(objectIds);
  eventLobbyQueryVipInfo();
}

void CStateLobbyNew::eventNetOnDeleteBagItem(int result, const std::string&, int objectId) {
  Box* s = box();
  if (!s) return;
  // The server's message is not used; the player sees a fixed text, and shop and window keep the
  // item.
  if (result != 0) {
    announce("删除物品失败。");
    return;
  }
  if (s->mShop) s->mShop->postDeleteBagItem(objectId);
  eventLobbyQueryVipInfo();
  if (IGuiPack* pack = packWindow(s)) pack->refreshAfterRemove(0, 0);
}

// The plug-in hands its bag list over again.
void CStateLobbyNew::eventNetClearBag() {
  Box* s = box();
  if (!s) return;
  // Cleared before the list is requested, since clearing afterwards could wipe rows that had just
  // come back.
  if (s->mShop) s->mShop->postClearBag();
  if (s->mNet && s->mPlayerMgr) s->mNet->takePackItems(s->mPlayerMgr->getSelfInfo().idx);
}

// A worn item that expired is replaced by its default part; the server hears of the new
// look once, after the whole list.
void CStateLobbyNew::eventNetExpiredBagItem(const std::vector<int>& objectIds) {
  Box* s = box();
  if (!s) return;
  CStorageDb* store = s->mStorageDb;
  IGuiPack* pack = packWindow(s);
  // Collects over the whole loop whether any part came off: three expired worn items still lead to
  // one changeAvatar call.
  bool takenOff = false;
  for (int objectId : objectIds) {
    if (store) store->expiredBagItem(objectId);
    if (pack) pack->requery();
    int itemId = 0;
    bool expired = false;
    // Without a store nothing can be looked up, so the rest is skipped, though the window has
    // already been told to query again.
    if (!store) continue;
    // Supplies the item id that takeOffPart needs. The row must still exist for this lookup, so
    // deleteBagRow comes only after it.
    store->isExpired(objectId, itemId, expired);
    // An object the store does not report as expired keeps its row and stays worn.
    if (!expired) continue;
    if (s->mPlayerMgr && s->mPlayerMgr->takeOffPart(itemId)) takenOff = true;
    store->deleteBagRow(objectId);
    if (pack) pack->refreshAfterRemove(0, 0);
  }
  if (takenOff && s->mNet && s->mPlayerMgr) {
    // Read after the loop, so the model and parts sent are those left once the expired ones were
    // replaced.
    const Net::_tNetPlayerInfo& self = s->mPlayerMgr->getSelfInfo();
    s->mNet->changeAvatar(1, self.avatarModel, self.avatarParts);
  }
  eventLobbyQueryVipInfo();
}

void CStateLobbyNew::eventNetOnUseBagItem(int result, const std::string& message, int objectId) {
  Box* s = box();
  if (!s) return;
  if (result != 0) {
    // A failure with an empty message stays silent. Otherwise the fixed text is shown, not the
    // message itself.
    if (!message.empty()) announce("使用物品失败。");
    return;
  }
  announce("使用物品成功。");
  if (s->mShop) s->mShop->postSetBagItemUsed(objectId);
  eventLobbyQueryVipInfo();
}

// ---- A saved look --------------------------------------------------------------------------

void CStateLobbyNew::eventNetOnChangeAvatar(int error, const std::string& message, int mode, const std::string&,
                                            const std::vector<Net::_tNetAvatarPart>& parts) {
  Box* s = box();
  if (!s) return;
  if (error != 0) {
    announce(message);
    return;
  }
  announce("您的形象已经成功保存。");
  CPlayerMgr* players = s->mPlayerMgr;
  // Must come before the steps below: getSelfPartIds and the final setSelfInfo both read the own
  // record that this call changes.
  if (players) players->changeSelfParts(mode, parts);
  CResMgr* res = s->mScene ? s->mScene->getResMgr() : nullptr;
  if (s->mShop && players) {
    // Part codes above 100 are decorations.
    for (const Net::_tNetAvatarPart& part : parts) {
      // Kind 101 is noted as a decoration, kind 100 still as a worn part.
      if (part.kind > 100)
        s->mShop->noteWornDecoration(res, part.itemId);
      else
        s->mShop->noteWornPart(res, part.itemId);
    }
    std::vector<int> worn, decorations;
    // The ids come from the player's record rather than from parts, so the avatar is rebuilt from
    // the whole look, including anything this answer did not mention.
    players->getSelfPartIds(worn, decorations);
    s->mShop->buildAvatarParts(res, players->getSelfInfo().avatarModel, worn, decorations);
  }
  bagChanged();
  // Brings the game info's copy of the own player in line with the player manager; the lobby's
  // room checks and practice room dialog read that copy.
  if (s->mGameInfo && players) s->mGameInfo->setSelfInfo(players->getSelfInfo());
}
