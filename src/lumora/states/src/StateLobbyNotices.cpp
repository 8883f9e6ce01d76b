// The lobby's account and notice events around the goods: the nickname and its result,
// the VIP text, the web account's password and pay-page login, the recharge page, the
// shop's renew notices, the catalogue change notices, the gift ranking rows and the gift,
// raffle and stamp broadcasts.
#include <cstdio>
#include <string>
#include <vector>

#include "basekit/CMD5.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CChatSet.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGiftEffect.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/CForbiddenWord.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/IStateHost.h"
#include "lumora/states/LobbyLogin.h"
#include "lumora/states/PlayerRows.h"
#include "lumora/states/RememberedAccount.h"
#include "lumora/states/WebPages.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CUpdate.h"
#include "lumora/stores/IStoreHost.h"
#include "net/INet.h"

namespace {

// "2010年05月" of "2010-05-17 10:00:00"; a date too short for a month stays as it came.
std::string monthOf(const std::string& date) {
  // Seven characters are the least that hold a year and a month: positions 0 to 3 and 5 to 6, with
  // the separator at 4 skipped. "2010-05" is therefore long enough.
  if (date.size() < 7) return date;
  return date.substr(0, 4) + "年" + date.substr(5, 2) + "月";
}

// The digest comes back as hex text, so it can be joined into further text and into an address, as
// eventGuiOpenRechargePage does.
std::string hexDigest(const std::string& text) {
  Co::CMD5 md5;
  md5.feed(text);
  return md5.hex();
}

// The login state's remembered password; empty when the file cannot be read.
std::string rememberedPassword() {
  IStateHost* host = StateHost::get();
  if (!host) return std::string();
  const std::string path = host->media().file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgConfig);
  RememberedAccount::Entry entry;
  if (!path.empty()) RememberedAccount::load(path, LobbyLogin::frameConfig().strOldPasswordKey, entry);
  return entry.password;
}

const char* const kGiftArrived =
    "收到新的礼物！快到背包中查看，您收到的礼物吧。同时您也收到了一个封关于礼物描述的邮件，快去查看吧。";
const char* const kMailArrived = "收到新的邮件！快到收件箱中查看，您的新邮件吧。";

}  // namespace

// ---- Nickname ------------------------------------------------------------------------------

void CStateLobbyNew::eventGuiSetupOnSaveNickname(const std::string& nickname) {
  // This only checks the name and asks for the change. The player's records and windows keep the
  // old nickname until eventNetOnFeedbackChangeNickname reports success.
  Box* s = box();
  if (!s) return;
  if (nickname.empty()) {
    announce("昵称不能为空！");
    return;
  }
  const CForbiddenWord& words = CForbiddenWord::getInstance();
  // The name has to pass both word tests; a hit in either one refuses it before anything is sent.
  if (words.hasForbiddenWord(nickname) || words.hasForbiddenWord2(nickname)) {
    announce("昵称中包含非法字符！");
    return;
  }
  const Net::_tNetPlayerInfo* self = s->mGameInfo ? s->mGameInfo->getSelfInfo() : nullptr;
  // An unchanged nickname ends here without a request or a message, and so does a missing record
  // of the player.
  if (!self || self->nick == nickname) return;
  if (s->mNet) s->mNet->changeNickName(self->idx, nickname);
}

void CStateLobbyNew::eventNetOnFeedbackChangeNickname(int error, const std::string& message,
                                                      const std::string& nickname) {
  Box* s = box();
  if (!s) return;
  if (error != 0) {
    announce(message);
    return;
  }
  announce("您的昵称修改成功。");
  if (!s->mGameInfo) return;
  // The nickname is changed in a copy of the whole record, so the other fields survive. The same
  // copy then goes to the game info and the player manager, which keeps the two in agreement.
  Net::_tNetPlayerInfo self = *s->mGameInfo->getSelfInfo();
  self.nick = nickname;
  s->mGameInfo->setSelfInfo(self);
  if (s->mPlayerMgr) s->mPlayerMgr->setSelfInfo(self);
  IGuiMgr* gui = s->mGui;
  if (!gui) return;
  const Gui::_tGuiMyInfo info = PlayerRows::myInfoOf(self);
  if (IGuiMyInfo* card = gui->getMyInfo()) card->setMyInfo(info);
  // Room id 0 means the player is in no room, so the room's member list and the gift panel are
  // left alone.
  if (s->mGameInfo->getRoomInfo()->roomId == 0) return;
  const Gui::_tGuiRoomUserInfo user = PlayerRows::roomUserOf(self);
  if (IGuiRoomControl* control = gui->getRoomControl()) {
    control->addUser(user);
    control->updateMember(user);
  }
  if (IGuiGifts* gifts = gui->getGifts()) gifts->setMyInfo(info);
}

// ---- VIP text ------------------------------------------------------------------------------

// Crowns (levels from 100 up) have their own text; plain VIPs keep the shop's.
void CStateLobbyNew::eventShopOnVipInfo(const std::string& text) {
  Box* s = box();
  if (!s) return;
  // The shop's text is the starting value and stays for levels below 100 or when there is no
  // player manager.
  std::string shown = text;
  if (s->mPlayerMgr) {
    const Net::_tNetPlayerInfo& self = s->mPlayerMgr->getSelfInfo();
    const int level = static_cast<int>(self.vipLevel);
    if (level >= 100) {
      // The levels are tested from the top down, so the highest crown reached wins: 250 gives 紫冠,
      // 300 already gives 超冠, and 100 to 199 give 红冠.
      const char* crown = level >= 400 ? "至尊皇冠" : level >= 300 ? "超冠" : level >= 200 ? "紫冠" : "红冠";
      // Only the value 1 in isVip counts as a running membership; any other value gives the text
      // for an expired crown.
      shown = self.isVip == 1 ? std::string("您是") + crown + "用户" : std::string("您的") + crown + "用户已失效";
    }
  }
  if (!s->mGui) return;
  if (IGuiMyInfo* card = s->mGui->getMyInfo()) card->setCrownTooltip(shown);
  if (IGuiGifts* gifts = s->mGui->getGifts()) gifts->setBadgeTooltip(shown);
}

// ---- The web account -----------------------------------------------------------------------

void CStateLobbyNew::eventGuiSetupOnChangePassword(const std::string& oldPassword, const std::string& newPassword) {
  Box* s = box();
  if (s && s->mShop) s->mShop->postModifyPassword(oldPassword, newPassword);
}

void CStateLobbyNew::eventLoginPay(const std::string& password) {
  Box* s = box();
  if (s && s->mShop) s->mShop->postLoginPay(password);
}

void CStateLobbyNew::eventShopOnLoginPay(int error, const std::string& reason) {
  Box* s = box();
  if (!s) return;
  // Error 0 is success. Any other value shows the reason in brackets, so an empty reason leaves
  // the brackets empty.
  announce(error == 0 ? std::string("恭喜您登录成功！") : "登录失败，错误原因：[" + reason + "]");
}

void CStateLobbyNew::eventShopOnModifyPassword(int error, const std::string& reason) {
  Box* s = box();
  if (!s) return;
  announce(error == 0 ? std::string("恭喜您修改密码成功！") : "修改密码失败，错误原因：[" + reason + "]");
}

// The pay page signs the player with the remembered password's digest; the browser opens
// it and the client steps aside.
void CStateLobbyNew::eventGuiOpenRechargePage() {
  Box* s = box();
  if (!s) return;
  const Net::_tNetPlayerInfo self = s->mGameInfo ? *s->mGameInfo->getSelfInfo() : Net::_tNetPlayerInfo();
  const std::string id = std::to_string(self.idx);
  const std::string p = hexDigest(rememberedPassword());
  // The sign covers the account, the id, the target number and the password's digest, joined in
  // this order. The address below repeats the first three, so a change to one of them has to be
  // made in both places or the sign no longer belongs to its address.
  const std::string sign = hexDigest(self.account + id + "10001" + p);
  const std::string address =
      LobbyLogin::frameConfig().strLoginPay + "id=" + self.account + "&idx=" + id + "&target=10001&sign=" + sign;
  // The window is minimized only after the browser has taken the address. A refusal is reported in
  // the chat and leaves the client in front.
  if (!WebPages::open(address)) {
    if (s->mChat) s->mChat->showSystemPrompt(2, "%s", "浏览器拒绝访问,请检查浏览器是否被木马或其他程序破坏!");
    return;
  }
  if (IStoreHost* host = StoreHost::get()) host->minimizeWindow();
}

// ---- Notices -------------------------------------------------------------------------------

// The notice's kind is its first two bytes, the first one high: 2 a gift, 3 a mail.
void CStateLobbyNew::eventNetOnRenewShop(const std::string& notice) {
  Box* s = box();
  if (!s || notice.size() < 2) return;
  // The bytes are made unsigned before the shift, because a plain char above 127 may be negative
  // and would spoil the sum. The bytes 0 and 3 give kind 3.
  const unsigned char bytes[2] = {static_cast<unsigned char>(notice[0]), static_cast<unsigned char>(notice[1])};
  const int kind = (bytes[0] << 8) | bytes[1];
  // A gift makes the pack query again, while a mail refreshes both the list and the count. Other
  // kinds are ignored without a message.
  if (kind == 2) {
    if (IGuiPack* pack = s->mGui ? s->mGui->getPack() : nullptr) pack->requery();
    if (s->mChat) s->mChat->showSystemPrompt(2, "%s", kGiftArrived);
  } else if (kind == 3) {
    if (IGuiEmail* mail = s->mGui ? s->mGui->getEmail() : nullptr) mail->refreshList();
    if (s->mShop) s->mShop->postQueryMailCount();
    if (s->mChat) s->mChat->showSystemPrompt(2, "%s", kMailArrived);
  }
}

// The three change notices load nothing themselves. Each hands its own item number to mUpdate, and
// without that store the notice is dropped.
void CStateLobbyNew::eventNetChangePower() {
  Box* s = box();
  if (s && s->mUpdate) s->mUpdate->addItem(1);
}

void CStateLobbyNew::eventNetChangeGift() {
  Box* s = box();
  if (s && s->mUpdate) s->mUpdate->addItem(5);
}

void CStateLobbyNew::eventNetChangeGoods() {
  Box* s = box();
  if (s && s->mUpdate) s->mUpdate->addItem(2);
}

void CStateLobbyNew::eventNetOnReceiveRankingListGiftInfo(int, int, const std::string& date,
                                                          const std::vector<Net::_tNetGiftStatItem>& entries) {
  Box* s = box();
  IGuiRankingList* ranking = s && s->mGui ? s->mGui->getRankingList() : nullptr;
  if (!ranking) return;
  // The date comes once for the whole answer, so every row gets the same month.
  const std::string month = monthOf(date);
  for (const Net::_tNetGiftStatItem& entry : entries) {
    const int giftId = static_cast<int>(entry.giftIdx);
    Gui::_tGuiRankingListGiftItem row;
    row.giftId = giftId;
    row.giftCount = static_cast<int>(entry.idx);
    row.playerId = static_cast<int>(entry.count);
    if (s->mShop) {
      const tShopGift* gift = s->mShop->findGift(giftId);
      // The prop catalogue is searched only when the gift catalogue lacks the id, so at most one
      // of the two pointers is set. An id found in neither still gets its row, but no picture is
      // assigned.
      const tShopGiftProp* prop = gift ? nullptr : s->mShop->findGiftProp(giftId);
      if (gift || prop) row.giftPicture = s->mShop->pictureDir() + "/" + (gift ? gift->picName : prop->picName);
    }
    row.playerName = entry.nick;
    row.extraText = month;
    // Rows are only added; nothing here clears those of an earlier answer.
    ranking->addGiftRank(row);
  }
}

void CStateLobbyNew::eventNetBroadcastGift2(int type, int senderId, int receiverId, int goodsId, int count) {
  Box* s = box();
  if (!s || !s->mGiftEffect) return;
  // The type is not sorted out here: all three announcers receive the same values.
  s->mGiftEffect->announceGiftKind1(type, senderId, receiverId, goodsId, count);
  s->mGiftEffect->announceGiftKind2(type, senderId, receiverId, goodsId, count);
  s->mGiftEffect->announceGiftKind3(type, senderId, receiverId, goodsId, count);
}

void CStateLobbyNew::eventNetBroadcastGift(const std::vector<Net::_tNetGiftInfo>& gifts) {
  Box* s = box();
  if (!s || !s->mGiftEffect) return;
  // Without chat settings the flag is false, but the gifts are still queued with it.
  const bool show = s->mChatSet && s->mChatSet->isShowGift();
  s->mGiftEffect->queueGiftsKind1(gifts, show);
  s->mGiftEffect->queueGiftsKind2(gifts, show);
  s->mGiftEffect->queueGiftsKind3(gifts, show);
}

// A gift outside the gift-prop catalogue has no name or price to show.
void CStateLobbyNew::eventNetBroadcastRaffleWinners(int playerId, const std::string& nickname, int giftId,
                                                    int multiple) {
  Box* s = box();
  const tShopGiftProp* gift = s && s->mShop ? s->mShop->findGiftProp(giftId) : nullptr;
  // The gift is null whenever the box or the shop is, so this test also covers the use of s after
  // it.
  if (!gift || !s->mChat) return;
  // The multiple is widened before the product is formed, so a large prize does not overflow an
  // int: 500 times a price of 10000000 gives 5000000000.
  const long long prize = static_cast<long long>(multiple) * gift->cash;
  char text[1024];
  // The size limit cuts an overlong text at 1023 bytes plus the terminator, so a long nickname
  // cannot run past the buffer.
  std::snprintf(text, sizeof text, "恭喜！%s(%d)送出%s后，得到%d倍奖金共%lld金币。送出幸运礼品，礼金翻倍来！",
                nickname.c_str(), playerId, gift->title.c_str(), multiple, prize);
  s->mChat->showSystemPrompt(2, "%s", text);
}

// The player's stamp leaves all three lists of the room control.
void CStateLobbyNew::eventNetBroadcastRemoveStamp(int playerId) {
  Box* s = box();
  if (IGuiRoomControl* control = s && s->mGui ? s->mGui->getRoomControl() : nullptr)
    control->clearUserImage(playerId, 0);
}

// Shows the text twice, in the chat's system channel and as a lobby prompt. It goes through "%s"
// because callers also pass received messages, in which a percent sign must stay plain text.
// Without a chat the text is dropped.
void CStateLobbyNew::announce(const std::string& text) {
  Box* s = box();
  if (!s || !s->mChat) return;
  s->mChat->showSystemPrompt(2, "%s", text.c_str());
  s->mChat->showLobbySystemPrompt("%s", text.c_str());
}
