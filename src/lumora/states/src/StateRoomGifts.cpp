// Gifts and stamps in a room: the gift window's clicks with their input rules, the stamp
// box, the gift-use result, the gift broadcast with its statistics lines and the stamps
// shown on the user rows.
#include "lumora/features/CGameInfo.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/stores/CShop.h"
#include "net/INet.h"

namespace {

const int kStampGift = 200011;
const int kFlower1 = 200001;
const int kFlower2 = 200002;
// Gifts of the flower catalogue that count in the singer's gift statistics.
const uint32_t kStatFirst = 100001;
const uint32_t kStatLast = 200000;
const int kStampFirst = 300001;
const int kStampLast = 399999;

const char* const kNoTarget = "送礼对象不能为空，请选择用户";
const char* const kNoCount = "送礼数量不能小于1，请重新输入";

bool isFlower(int giftId) { return giftId == kFlower1 || giftId == kFlower2; }

}  // namespace

// The plug-in's two-value gift operation sends to the room (no receiver), the three-value
// one to a player.
template <class Self>
void CStateRoom<Self>::eventGuiGiftsOnGiveGift(int targetId, int giftId, int, int, int, int count) {
  CStateGameNew::Box* s = this->box();
  if (!s) return;
  if (giftId == kStampGift) {
    if (IGuiStampBox* stamps = s->mGui ? s->mGui->getStampBox() : nullptr) stamps->setTarget(targetId);
    if (s->mShop) s->mShop->postGiveGift();
    return;
  }
  if (isFlower(giftId) && count >= 1) {
    // Flowers go one at a time.
    if (s->mNet) s->mNet->sendFireworks(giftId, 1);
    return;
  }
  if (!isFlower(giftId) && targetId > 0 && count >= 1) {
    if (s->mNet) s->mNet->sendFlower(giftId, count, targetId);
    return;
  }
  if (targetId <= 0) this->showPrompt(kNoTarget);
  if (count < 1) this->showPrompt(kNoCount);
}

template <class Self>
void CStateRoom<Self>::eventGuiStampOnUseStamp(int targetId, int stampId) {
  if (targetId <= 0) {
    this->showPrompt(kNoTarget);
    return;
  }
  CStateGameNew::Box* s = this->box();
  if (s && s->mNet) s->mNet->sendFlower(stampId, 1, targetId);
}

template <class Self>
void CStateRoom<Self>::eventGuiGiftsOnShowRoomGifts() {
  CStateGameNew::Box* s = this->box();
  if (s && s->mShop) s->mShop->postOpenGifts();
}

template <class Self>
void CStateRoom<Self>::eventGuiGiftsOnShowMyItems() {
  CStateGameNew::Box* s = this->box();
  if (s && s->mShop) s->mShop->postOpenGiftStat();
}

template <class Self>
void CStateRoom<Self>::eventNetOnUseGift(int result, const std::string& text, int, int, int, const std::string&,
                                         int gold, int silver) {
  if (result != 0) {
    this->showPrompt(text);
    return;
  }
  this->eventUpdateCoins(gold, silver);
}

// The stage effects as in the lobby; then the flowers given to the singer on the
// performance microphone, when the catalogue knows them, in the gift statistics.
template <class Self>
void CStateRoom<Self>::eventNetBroadcastGift(const std::vector<Net::_tNetGiftInfo>& gifts) {
  this->CStateLobbyNew::eventNetBroadcastGift(gifts);
  CStateGameNew::Box* s = this->box();
  IGuiGiftStat* stat = s && s->mGui ? s->mGui->getGiftStat() : nullptr;
  if (!stat || !s->mShop || !s->mGameInfo) return;
  for (const Net::_tNetGiftInfo& gift : gifts) {
    if (gift.giftIdx < kStatFirst || gift.giftIdx > kStatLast) continue;
    const tShopGift* known = s->mShop->findGift(static_cast<int>(gift.giftIdx));
    if (!known || !s->mGameInfo->isCurrentSinger(static_cast<int>(gift.receiverIdx))) continue;
    stat->addStatItem(known->name, static_cast<int>(gift.giftIdx), static_cast<int>(gift.senderIdx), gift.senderNick,
                      static_cast<int>(gift.count), known->picName);
  }
}

template <class Self>
void CStateRoom<Self>::eventNetGetStampPlayerList(int playerId, int stampId) {
  if (stampId < kStampFirst || stampId > kStampLast) return;
  CStateGameNew::Box* s = this->box();
  const tShopStampItem* item = s && s->mShop ? s->mShop->findItem(stampId) : nullptr;
  IGuiRoomControl* control = item && s->mGui ? s->mGui->getRoomControl() : nullptr;
  if (!control) return;
  Gui::_tGuiUserStamp stamp;
  stamp.stampId = item->id;
  stamp.stampName = item->name;
  stamp.picturePath = item->picName;
  stamp.value1 = item->gold;
  stamp.value2 = item->silver;
  stamp.value3 = item->time;
  stamp.value4 = item->type;
  control->setUserImage(stamp, playerId);
}

#define VELA_ROOM_GIFT_EVENTS(Room)                                                                                  \
  template void CStateRoom<Room>::eventGuiGiftsOnGiveGift(int, int, int, int, int, int);                             \
  template void CStateRoom<Room>::eventGuiStampOnUseStamp(int, int);                                                 \
  template void CStateRoom<Room>::eventGuiGiftsOnShowRoomGifts();                                                    \
  template void CStateRoom<Room>::eventGuiGiftsOnShowMyItems();                                                      \
  template void CStateRoom<Room>::eventNetOnUseGift(int, const std::string&, int, int, int, const std::string&, int, \
                                                    int);                                                            \
  template void CStateRoom<Room>::eventNetBroadcastGift(const std::vector<Net::_tNetGiftInfo>&);                     \
  template void CStateRoom<Room>::eventNetGetStampPlayerList(int, int);

VELA_ROOM_GIFT_EVENTS(CStateRoomGreenNew)
VELA_ROOM_GIFT_EVENTS(CStateRoomHundredNew)
#undef VELA_ROOM_GIFT_EVENTS
