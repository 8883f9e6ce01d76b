// The lobby's shop and bag windows: opening the shop, the mirror paper doll of both
// windows with its two preview outfits, try-on, wear, the gender and reset buttons,
// saving the bag's look, and the window requests the shop manager answers.
#include <map>
#include <string>
#include <vector>

#include "lumora/features/CGameInfo.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CStorageDb.h"
#include "net/INet.h"
#include "scene/ISceneBase.h"

namespace {

const char* const kShopTarget = "ShopRenderTarget";
const char* const kMale = "yadang";
const char* const kFemale = "xiawa";
// Item ids below this are an avatar's default parts, never in the bag.
const int kFirstBagItem = 1000;

std::vector<uint32_t> sceneIds(const std::vector<int>& ids) { return std::vector<uint32_t>(ids.begin(), ids.end()); }

CResMgr* resources(CStateGameNew::Box* s) { return s->mScene ? s->mScene->getResMgr() : nullptr; }

const std::string& ownAvatar(CStateGameNew::Box* s) {
  static const std::string kNone;
  return s->mPlayerMgr ? s->mPlayerMgr->getSelfInfo().avatarModel : kNone;
}

// The shop window is made before the doll is placed into it.
IGuiShop* shopWindow(CStateGameNew::Box* s) { return s->mGui ? s->mGui->getShop() : nullptr; }

// The shop preview dressed as the avatar: the own look for the own avatar, else that
// avatar's default parts.
void dressShopPreview(CStateGameNew::Box* s, const std::string& avatar) {
  std::vector<int> parts, decorations;
  if (s->mPlayerMgr) {
    if (ownAvatar(s) == avatar)
      s->mPlayerMgr->getSelfPartIds(parts, decorations);
    else
      s->mPlayerMgr->getDefaultPartList(avatar == kMale ? 3 : 1, parts);
  }
  if (s->mScene) s->mScene->showPaperDollMirror(kShopTarget, avatar, sceneIds(parts), sceneIds(decorations));
  if (s->mShop) s->mShop->buildAvatarParts(resources(s), avatar, parts, decorations);
}

// Puts the item on the shop preview (or the bag's); an item already on gives the worn
// item of its type back.
void putOn(CStateGameNew::Box* s, int itemId, bool bag) {
  CShop* shop = s->mShop;
  if (!shop) return;
  CResMgr* res = resources(s);
  std::string type;
  const bool fresh = bag ? shop->isPackPart(res, itemId, type) : shop->isTryOnPart(res, itemId, type);
  int item = itemId;
  if (!fresh) {
    const std::map<std::string, int>& worn = shop->getTryOnItems();
    auto found = type.empty() ? worn.end() : worn.find(type);
    if (found == worn.end()) return;
    item = found->second;
  }
  if (s->mScene) s->mScene->setPaperDollMirrorPart(static_cast<uint32_t>(item));
  if (bag)
    shop->setTryOnPart(res, item);
  else
    shop->setAvatarPart(res, item);
}

void showOutfit(CStateGameNew::Box* s, const std::string& avatar, const std::map<std::string, int>& parts,
                const std::map<std::string, int>& decorations) {
  std::vector<int> partIds, decorationIds;
  for (const auto& entry : parts) partIds.push_back(entry.second);
  for (const auto& entry : decorations) decorationIds.push_back(entry.second);
  shopWindow(s);
  if (s->mScene) s->mScene->showPaperDollMirror(kShopTarget, avatar, sceneIds(partIds), sceneIds(decorationIds));
}

Net::_tNetAvatarPart avatarPart(int objectId, int partCode, int itemId) {
  Net::_tNetAvatarPart part;
  part.id = objectId;
  part.kind = partCode;
  part.itemId = itemId;
  return part;
}

}  // namespace

// ---- The shop window -----------------------------------------------------------------------

namespace {

// Both previews and the worn parts start from the own look.
IGuiShop* openShop(CStateGameNew::Box* s) {
  const Net::_tNetPlayerInfo self = s->mGameInfo ? *s->mGameInfo->getSelfInfo() : Net::_tNetPlayerInfo();
  IGuiShop* shop = shopWindow(s);
  std::vector<int> parts, decorations;
  if (s->mPlayerMgr) s->mPlayerMgr->getSelfPartIds(parts, decorations);
  if (s->mScene) s->mScene->showPaperDollMirror(kShopTarget, self.avatarModel, sceneIds(parts), sceneIds(decorations));
  if (s->mShop) {
    s->mShop->buildAvatarParts(resources(s), self.avatarModel, parts, decorations);
    s->mShop->buildTryOnParts(resources(s), self.avatarModel, parts, decorations);
  }
  return shop;
}

}  // namespace

void CStateLobbyNew::eventGuiOpenShop() {
  Box* s = box();
  if (!s) return;
  if (IGuiShop* shop = openShop(s)) shop->show();
}

// The shop form closes itself and opens the bag.
void CStateLobbyNew::eventGuiSystemMenuOnClickedBtnShop2() {
  Box* s = box();
  if (!s) return;
  if (IGuiShop* shop = openShop(s)) shop->openPack();
}

void CStateLobbyNew::eventGuiShopOnQueryGoods(int page, int firstMenu, int secondMenu, int sex, int order,
                                              std::string text, int extra) {
  Box* s = box();
  if (s && s->mShop) s->mShop->postQueryGoods(page, firstMenu, secondMenu, sex, order, text, extra);
}

void CStateLobbyNew::eventGuiShopOnTryOn(int itemId, int, int, int male) {
  Box* s = box();
  if (!s) return;
  shopWindow(s);
  const bool maleItem = (male & 0xFF) != 0;
  const std::string preview = s->mShop ? s->mShop->getPreviewAvatarName() : std::string();
  if (maleItem && preview == kFemale)
    dressShopPreview(s, kMale);
  else if (!maleItem && preview == kMale)
    dressShopPreview(s, kFemale);
  putOn(s, itemId, false);
}

void CStateLobbyNew::eventGuiShopOnGiveGoods(int itemId, int receiverId, const std::string&, int count, int days,
                                             int gold, int silver, const std::string& text) {
  Box* s = box();
  if (!s || !s->mShop) return;
  tShopPresent present;
  present.itemId = itemId;
  present.receiverId = receiverId;
  present.value = count;
  present.value2 = days;
  present.gold = gold;
  present.silver = silver;
  present.text = text;
  s->mShop->presentGoods(present);
}

void CStateLobbyNew::eventGuiShopOnAddToCart(int itemId, const std::string& name, int gold, int silver, int days,
                                             int count, const std::string& validity) {
  Box* s = box();
  if (s && s->mShop) s->mShop->postAddToCart(itemId, name, gold, silver, days, count, validity);
}

void CStateLobbyNew::eventGuiShopOnQueryItemType(int itemId) {
  Box* s = box();
  if (s && s->mShop) s->mShop->postQueryItemType(itemId);
}

void CStateLobbyNew::eventGuiShopOnClose() {
  Box* s = box();
  if (s && s->mShop) s->mShop->clearCartVipFlag();
}

void CStateLobbyNew::eventGuiShopOnBuyCart(const std::vector<Gui::_tItemBuyInfo>* cart) {
  Box* s = box();
  if (s && s->mShop && cart) s->mShop->checkCartCoins(*cart);
}

void CStateLobbyNew::eventGuiShopOnRotateAvatar(bool right, float angle) {
  Box* s = box();
  if (!s || !s->mScene) return;
  if (right)
    s->mScene->turnPaperDollMirrorRight(angle);
  else
    s->mScene->turnPaperDollMirrorLeft(angle);
}

// Back to the worn look of the preview's gender.
void CStateLobbyNew::eventGuiShopOnResetAvatar() {
  Box* s = box();
  if (!s || !s->mShop) return;
  eventGuiShopOnChangeGender(s->mShop->getPreviewAvatarName() == kMale);
}

void CStateLobbyNew::eventGuiShopOnShow() {
  Box* s = box();
  if (!s || !s->mShop) return;
  showOutfit(s, s->mShop->getTryOnAvatarName(), s->mShop->getTryOnPartMap(), s->mShop->getTryOnDecorationMap());
}

void CStateLobbyNew::eventGuiShopOnChangeGender(bool male) {
  Box* s = box();
  if (!s) return;
  shopWindow(s);
  if (s->mScene) s->mScene->hidePaperDollMirror();
  dressShopPreview(s, male ? kMale : kFemale);
}

void CStateLobbyNew::eventGuiItemsCardOnShowItem(int itemId) {
  Box* s = box();
  if (s && s->mShop) s->mShop->postQueryItem(itemId);
}

// ---- The bag window ------------------------------------------------------------------------

void CStateLobbyNew::eventGuiPackOnQueryBag(int page, int firstMenu, int secondMenu, int sex, int order,
                                            std::string text, int extra) {
  Box* s = box();
  if (s && s->mShop) s->mShop->postQueryBag(page, firstMenu, secondMenu, sex, order, text, extra);
}

// Only an item of the own avatar's sex goes on: "yadang" wears sex code 3, "xiawa" 1.
void CStateLobbyNew::eventGuiPackOnWearItem(int itemId, int sexCode, int) {
  Box* s = box();
  if (!s) return;
  const std::string& avatar = ownAvatar(s);
  const bool fits = (avatar == kMale && sexCode == 3) || (avatar == kFemale && sexCode == 1);
  if (fits) putOn(s, itemId, true);
}

void CStateLobbyNew::eventGuiPackOnQueryItem(int itemId) {
  Box* s = box();
  if (s && s->mShop) s->mShop->postDeletePackItem(itemId);
}

void CStateLobbyNew::eventGuiPackOnRotateAvatar(bool right, float angle) { eventGuiShopOnRotateAvatar(right, angle); }

void CStateLobbyNew::eventGuiPackOnResetAvatar() {
  Box* s = box();
  if (!s || !s->mShop) return;
  std::vector<int> parts, decorations;
  if (s->mPlayerMgr) s->mPlayerMgr->getSelfPartIds(parts, decorations);
  s->mShop->buildTryOnParts(resources(s), ownAvatar(s), parts, decorations);
  if (!s->mScene) return;
  for (const auto& entry : s->mShop->getTryOnPartMap())
    s->mScene->setPaperDollMirrorPart(static_cast<uint32_t>(entry.second));
}

void CStateLobbyNew::eventGuiPackOnShow() {
  Box* s = box();
  if (!s || !s->mShop) return;
  showOutfit(s, s->mShop->getPreviewAvatarName(), s->mShop->getAvatarPartMap(), s->mShop->getAvatarDecorationMap());
}

// The bag preview as the server is to store it: bag items by their object ids, default
// parts with -1, an item the bag no longer holds replaced by its type's default part.
// Nothing goes out while every part is worn already.
void CStateLobbyNew::eventGuiPackOnSaveLook() {
  Box* s = box();
  if (!s || !s->mShop) return;
  CStorageDb* store = s->mStorageDb;
  std::vector<Net::_tNetAvatarPart> look;
  for (const auto& entry : s->mShop->getTryOnPartMap()) {
    const int itemId = entry.second;
    _tDbItem row;
    if (itemId < kFirstBagItem) {
      if (store && store->queryItem(itemId, row) == 0) look.push_back(avatarPart(-1, row.part, row.id));
      continue;
    }
    tBagItemInfo detail;
    if (store && store->getBagDetail(itemId, detail) == 0) {
      look.push_back(avatarPart(detail.objectId, detail.part, detail.itemId));
      continue;
    }
    if (!store || store->queryItem(itemId, row) != 0) {
      Frame::gameLog().error("WARNING: Item has been deleted.");
      continue;
    }
    int fallback = 0;
    if (s->mPlayerMgr) s->mPlayerMgr->getDefaultPartId(row.part, &fallback);
    look.push_back(avatarPart(-1, row.part, fallback));
  }
  for (const auto& entry : s->mShop->getTryOnDecorationMap()) {
    tBagItemInfo detail;
    if (store && store->getBagDetail(entry.second, detail) == 0)
      look.push_back(avatarPart(detail.objectId, detail.part, detail.itemId));
  }
  std::vector<int> worn, wornDecorations;
  if (s->mPlayerMgr) s->mPlayerMgr->getSelfPartIds(worn, wornDecorations);
  bool changed = false;
  for (const auto& entry : s->mShop->getTryOnPartMap()) {
    bool found = false;
    for (int id : worn) found = found || id == entry.second;
    changed = changed || !found;
  }
  if (changed && s->mNet) s->mNet->changeAvatar(1, s->mShop->getTryOnAvatarName(), look);
}
