// The shop's rules for buying (coin checks, the cart rules of a cart-check result) and the
// try-on outfits of the shop and pack previews.
#include <boost/shared_ptr.hpp>

#include "gui/GuiRecords.h"
#include "gui/IGuiMgr.h"
#include "gui/IGuiSocialWindows.h"
#include "lumora/stores/CShop.h"
#include "net/INet.h"
#include "scene/SceneResource.h"
#include "scene/SceneTypes.h"

namespace {

// The cart rules treat item types 37 and 38 as VIP cards. CShopResults.cpp has its own copies of
// both numbers, used to clear m_vipCardInCart, so the two pairs must stay equal.
const int kLifetimeVipType = 37;
const int kVipType = 38;
// The limit is inclusive: 100 passes and 101 is refused.
const int kCartLimit = 100;  // of one item, and of bag entries
const int kLifetimeCrownLevel = 100;

const char* const kNoGold = "金币不足,请充值。";
const char* const kNoSilver = "银币不足。";

}  // namespace

void CShop::shopTip(const std::string& text) {
  // Without a GUI manager or a shop window the text is dropped silently.
  if (!m_gui) return;
  if (IGuiShop* shop = m_gui->getShop()) shop->showTip(text);
}

// ---- Coins ---------------------------------------------------------------------------

int CShop::presentGoods(const tShopPresent& present) {
  // Gold is tested before silver, so a present short of both reports gold. A price equal to the
  // balance passes: 50 gold against a balance of 50 is accepted, 51 is refused.
  const char* refusal = present.gold > m_gold ? kNoGold : present.silver > m_silver ? kNoSilver : nullptr;
  if (refusal) {
    if (m_gui)
      if (IGuiShop* shop = m_gui->getShop()) {
        // The message slot passes its kind and text on to the give-item box, which keeps
        // neither; the tip shows the text.
        shop->resetGiveItem();
        shop->showTip(refusal);
      }
    // Nothing was posted. On the other path the caller gets the value that post returns.
    return 0;
  }
  // The prices are used only for the check above and do not travel with the request. When it
  // succeeds, onPresentItem starts the transaction, taking value as the number of goods.
  tShopReqPresent* r = new tShopReqPresent;
  r->receiverId = present.receiverId;
  r->itemId = present.itemId;
  r->value = present.value;
  r->text = present.text;
  return post(r, ShopRequestKind::kPresentItem);
}

void CShop::checkCartCoins(const std::vector<Gui::_tItemBuyInfo>& cart) {
  if (cart.empty()) return;
  // The sums are wider than the int results used elsewhere for prices, so many lines can be added
  // without overflow. Each line's gold and silver are added as they stand; count goes only into
  // the goods list.
  long long gold = 0, silver = 0;
  std::vector<Net::_tNetGoodsItem> goods;
  for (const Gui::_tItemBuyInfo& line : cart) {
    gold += line.gold;
    silver += line.silver;
    Net::_tNetGoodsItem item;
    item.goodsId = line.goodsId;
    item.count = line.count;
    goods.push_back(item);
  }
  // The whole cart is bought or refused together. Lines of 40 and 70 gold against a balance of 100
  // make 110, so not even the first line is sent.
  if (gold > m_gold) {
    shopTip(kNoGold);
  } else if (silver > m_silver) {
    shopTip(kNoSilver);
  } else if (m_net) {
    m_net->buyGoods(goods);
  }
}

// ---- Cart rules (result of a cart check) ----------------------------------------------

void CShop::onCartFacts(tShopRequest* request) {
  // The cast relies on resultTable sending only kCart requests here. The rules run in order, and
  // the first refusal ends the method: amount of this item, bag entries, permanent ownership, then
  // the VIP rules.
  tShopReqCart* r = static_cast<tShopReqCart*>(request);
  IGuiShop* shop = m_gui ? m_gui->getShop() : nullptr;
  if (!shop) return;
  Gui::_tItemBuyInfo inCart;
  const bool cartHolds = shop->getCartItem(r->itemId, &inCart);
  // Widened before the addition so that a large count cannot overflow. With 60 in the cart, 40
  // more make 100 and pass, while 41 more are refused.
  const long long wanted = static_cast<long long>(r->count) + (cartHolds ? inCart.count : 0);
  if (wanted > kCartLimit) {
    shop->showTip("此商品购买数量已超过购买上限。");
    return;
  }
  // An itemId of 0 in the detail record means the bag has no entry for this item.
  const bool bagHolds = r->bagDetail.itemId != 0;
  // Only an item found in neither bag nor cart needs a new entry. With bagCount at 100, a new item
  // makes 101 and is refused, while one already held leaves 100 and passes.
  const int entries = r->bagCount + (!bagHolds && !cartHolds ? 1 : 0);
  if (entries > kCartLimit) {
    shop->showTip("背包已满。");
    return;
  }
  if (r->itemType != kLifetimeVipType && r->itemType != kVipType) {
    // Permanent ownership is recognised by this exact expiry text, so the literal must match what
    // the bag record carries.
    if (bagHolds && r->bagDetail.expiry == "无过期") {
      shop->showTip("该商品使用期限为永久，无需再次购买。");
      return;
    }
    shop->addCartItem(r->itemId, r->name, r->price1, r->price2, r->days, r->count, r->validity);
    return;
  }
  // Without a player manager the level counts as 0, so the crown rule does not apply.
  const int vipLevel = m_players ? static_cast<int>(m_players->getSelfInfo().vipLevel) : 0;
  if (vipLevel >= kLifetimeCrownLevel) {
    shop->showTip("您已经是终身皇冠用户，\n不需要再购买VIP卡。");
  } else if (r->hasLifetimeVip) {
    // Tested before hasVip, because a temporary VIP may extend the period with another card but a
    // lifetime VIP may not.
    shop->showTip("您已经是终身VIP用户，\n不需要再购买VIP卡。");
  } else if (!m_vipCardInCart) {
    shop->showTip(r->hasVip ? "您已经是VIP用户，继续购买\nVIP卡，可以顺延VIP到期时间。"
                            : "VIP卡购买后自动生效，\n是否确认加入购物车？");
    // The flag covers both card types, so one VIP card at a time can be put in the cart.
    // onItemType clears it when a request reports type 37 or 38.
    m_vipCardInCart = true;
    shop->addCartItem(r->itemId, r->name, r->price1, r->price2, r->days, r->count, r->validity);
  } else {
    shop->showTip("购物车中已存在VIP卡，\n请先确认购买购物车中的VIP卡。");
  }
}

// ---- Outfits -------------------------------------------------------------------------

namespace {

boost::shared_ptr<CResAvatar> avatarOf(CResMgr* res, const std::string& name) {
  // An empty pointer stands for a missing resource manager; partSlot and decorationType turn it
  // into false.
  if (!res || !res->getResAvatarMgr()) return boost::shared_ptr<CResAvatar>();
  return res->getResAvatarMgr()->getResAvatar(name, true);
}

}  // namespace

bool CShop::partSlot(CResMgr* res, const std::string& avatar, int itemId, std::string& slot) {
  boost::shared_ptr<CResAvatar> model = avatarOf(res, avatar);
  const _tAvatarPart* part = model ? model->getPart(static_cast<uint32_t>(itemId)) : nullptr;
  if (!part) return false;
  // The text is copied while model still holds the avatar that owns the part. On failure slot is
  // left unchanged, so callers must look at the return value.
  slot = part->part;
  return true;
}

bool CShop::decorationType(CResMgr* res, const std::string& avatar, int itemId, std::string& type) {
  // Works like partSlot, but decorations are told apart by their file type instead of a slot.
  boost::shared_ptr<CResAvatar> model = avatarOf(res, avatar);
  const _tAvatarDecoration* decoration = model ? model->getDecoration(static_cast<uint32_t>(itemId)) : nullptr;
  if (!decoration) return false;
  type = decoration->fileType;
  return true;
}

void CShop::noteWornPart(CResMgr* res, int itemId) {
  std::string slot;
  // The slot is resolved on the avatar of m_avatarOutfit, even during a try-on build. The later
  // item of a slot replaces the earlier one, and an item unknown to that avatar is ignored.
  if (partSlot(res, m_avatarOutfit.avatar, itemId, slot)) m_wornParts[slot] = itemId;
}

void CShop::noteWornDecoration(CResMgr* res, int itemId) {
  std::string type;
  if (decorationType(res, m_avatarOutfit.avatar, itemId, type)) m_wornDecorations[type] = itemId;
}

void CShop::buildOutfit(tShopOutfit& outfit, CResMgr* res, const std::string& avatar, const std::vector<int>& parts,
                        const std::vector<int>& decorations) {
  outfit.parts.clear();
  outfit.decorations.clear();
  // Must be set before the loops: when m_avatarOutfit is being built, noteWornPart reads the
  // avatar name from that very outfit.
  outfit.avatar = avatar;
  // The outfit is recognised by its address, so callers have to pass the member itself; a copy
  // would be handled as the ordinary avatar build.
  const bool tryOn = &outfit == &m_tryOnOutfit;
  for (int id : parts) {
    std::string slot;
    if (partSlot(res, avatar, id, slot)) {
      // A slot holds one item. If ids 12 and 15 share a slot and come in that order, 15 remains.
      outfit.parts[slot] = id;
      if (!tryOn) noteWornPart(res, id);
    }
    // The try-on build notes every part, also one its own avatar lacks.
    if (tryOn) noteWornPart(res, id);
  }
  for (int id : decorations) {
    std::string type;
    if (decorationType(res, avatar, id, type)) {
      outfit.decorations[type] = id;
      if (!tryOn) noteWornDecoration(res, id);
    }
    if (tryOn) noteWornDecoration(res, id);
  }
}

void CShop::buildAvatarParts(CResMgr* res, const std::string& avatar, const std::vector<int>& parts,
                             const std::vector<int>& decorations) {
  buildOutfit(m_avatarOutfit, res, avatar, parts, decorations);
}

void CShop::buildTryOnParts(CResMgr* res, const std::string& avatar, const std::vector<int>& parts,
                            const std::vector<int>& decorations) {
  buildOutfit(m_tryOnOutfit, res, avatar, parts, decorations);
}

void CShop::setAvatarPart(CResMgr* res, int itemId) {
  std::string slot;
  // Changes a single slot and leaves the rest of the outfit and m_wornParts alone. An item the
  // avatar does not know changes nothing.
  if (partSlot(res, m_avatarOutfit.avatar, itemId, slot)) m_avatarOutfit.parts[slot] = itemId;
}

void CShop::setTryOnPart(CResMgr* res, int itemId) {
  std::string slot;
  if (partSlot(res, m_tryOnOutfit.avatar, itemId, slot)) m_tryOnOutfit.parts[slot] = itemId;
}

bool CShop::isTryOnPart(CResMgr* res, int itemId, std::string& slot) {
  std::string found;
  if (!partSlot(res, m_avatarOutfit.avatar, itemId, found)) return false;
  // Set as soon as the avatar knows the item, so slot can be filled even when the result is false.
  slot = found;
  auto it = m_avatarOutfit.parts.find(found);
  // True when the slot is empty or holds a different item. If the avatar outfit has 12 in the
  // slot, asking for 12 gives false and asking for 15 gives true.
  return !(it != m_avatarOutfit.parts.end() && it->second == itemId);
}

bool CShop::isPackPart(CResMgr* res, int itemId, std::string& slot) {
  std::string found;
  if (!partSlot(res, m_avatarOutfit.avatar, itemId, found)) return false;
  slot = found;
  // The slot was resolved on the avatar outfit's model, but the comparison is with the try-on
  // outfit. That is the difference from isTryOnPart.
  auto it = m_tryOnOutfit.parts.find(found);
  return !(it != m_tryOnOutfit.parts.end() && it->second == itemId);
}
