// The lobby's mail: pages, reading, deleting and sending through the web service, the
// receiver checked first, the results in the mail window and the chat.
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/stores/CShop.h"
#include "lumora/transactions/PlayerTransactions.h"
#include "net/INet.h"

namespace {

const int kSystemChannel = 2;

// Gives null when the box, the GUI or the window is absent, so callers have to test the result.
IGuiEmail* mailWindow(CStateGameNew::Box* s) { return s && s->mGui ? s->mGui->getEmail() : nullptr; }

// The last argument tells the window which list the page belongs to: 0 for system mail, 1 for the
// inbox and 2 for sent mail, as the three list handlers pass it.
void showPage(CStateGameNew::Box* s, int pageCount, int page, const std::vector<Gui::_tEmailList>& mails, int kind) {
  if (IGuiEmail* window = mailWindow(s)) window->setEmailPage(pageCount, page, mails, kind);
}

}  // namespace

void CStateLobbyNew::eventGuiEmailOnRequestPage(int kind, int page, int pageSize) {
  Box* s = box();
  if (s && s->mShop) s->mShop->postQueryMailList(kind, page, pageSize);
}

// The receiver's record is asked for first; false for a mail without a receiver.
bool CStateLobbyNew::eventGuiEmailOnSendEmail(const Gui::_tEmailSend* mail) {
  if (!mail || mail->receiverId == 0) return false;
  Box* s = box();
  // True says only that the mail names a receiver, not that it was sent; sending waits for
  // eventTransGetUserInfo.
  if (!s) return true;
  if (s->mNet) s->mNet->queryPlayerInfo(mail->receiverId);
  // The query holds nothing but the receiver's id, so the transaction is given the mail that has
  // to be sent once the record is there.
  if (s->mTransactionMgr) s->mTransactionMgr->addHandle(new TransGetUserInfo(*mail));
  return true;
}

void CStateLobbyNew::eventTransGetUserInfo(const Net::_tNetPlayerInfo* receiver, const Gui::_tEmailSend& mail) {
  Box* s = box();
  if (!s) return;
  // This is the second half of eventGuiEmailOnSendEmail. A record proves that the receiver exists
  // and the mail goes out; null means there is no such player, and the sender is told at the mail
  // window instead.
  if (receiver) {
    if (s->mShop) s->mShop->postSendMail(mail);
    return;
  }
  IGuiMsgTips* tips = s->mGui ? s->mGui->getMsgEmailWrite() : nullptr;
  if (!tips) return;
  Gui::_tGuiMsgTipsStatus tip;
  tip.anchor = "EmailFrameRoom";
  tip.text = "该用户不存在，请重新输入！";
  tip.caption = "系统提示";
  tip.seconds = 0;
  tip.flags = 1;
  tips->addTipStatus(tip);
}

// Nothing is deleted yet. The selection goes to the confirmation window, and the request is made
// in eventGuiConfirmDelMailOnConfirm.
void CStateLobbyNew::eventGuiEmailOnDeleteEmails(int kind, int page, int pageCount, const std::vector<int>& ids) {
  Box* s = box();
  if (IGuiConfirmDelMail* confirm = s && s->mGui ? s->mGui->getConfirmDelMail() : nullptr)
    confirm->show(kind, page, pageCount, ids);
}

// The page goes with the request so that its result names the list it changed.
void CStateLobbyNew::eventGuiConfirmDelMailOnConfirm(int kind, int page, int, const std::vector<int>& ids) {
  Box* s = box();
  if (s && s->mShop) s->mShop->postDeleteMail(kind, page, ids);
}

void CStateLobbyNew::eventGuiEmailOnOpenEmail(int mailId) {
  Box* s = box();
  if (s && s->mShop) s->mShop->postReadMail(mailId);
}

void CStateLobbyNew::eventShopOnMailListInbox(int pageCount, int page, const std::vector<Gui::_tEmailList>& mails) {
  showPage(box(), pageCount, page, mails, 1);
}

void CStateLobbyNew::eventShopOnMailListSystem(int pageCount, int page, const std::vector<Gui::_tEmailList>& mails) {
  showPage(box(), pageCount, page, mails, 0);
}

// A gift reads as received in the receiver's inbox and as sent here.
void CStateLobbyNew::eventShopOnMailListSent(int pageCount, int page, const std::vector<Gui::_tEmailList>& mails) {
  // The page arrives as a const reference, so the subjects are changed in a copy. Only a subject
  // that equals the gift text exactly is replaced.
  std::vector<Gui::_tEmailList> sent = mails;
  for (Gui::_tEmailList& mail : sent)
    if (mail.subject == "收到礼物") mail.subject = "发送礼物";
  showPage(box(), pageCount, page, sent, 2);
}

void CStateLobbyNew::eventShopOnReadMail(const Gui::_tEmailMsg& mail) {
  Box* s = box();
  IGuiEmail* window = mailWindow(s);
  if (!window) return;
  const int selfId = s->mGameInfo ? s->mGameInfo->getSelfInfo()->idx : 0;
  // The flag is true for a mail from somebody else and false for one the player wrote. Without
  // game info the own id counts as 0, so any mail with another sender id reads as received.
  window->showEmail(mail, mail.senderId != selfId);
}

void CStateLobbyNew::eventShopOnDeleteMail(bool failed, int kind, int page, int unused, int count) {
  if (IGuiEmail* window = mailWindow(box())) window->deleteResult(failed, kind, page, unused, count);
}

void CStateLobbyNew::eventShopOnSendMail(const std::string& receiver, int result, const std::string& text) {
  Box* s = box();
  if (!s) return;
  // The chat is optional: without it the prompts are skipped, but the mail window below still
  // learns the result. Each outcome is shown both in the system channel and as a lobby prompt, and
  // a failure names its reason only when one came with it.
  if (CChat* chat = s->mChat) {
    const char* name = receiver.c_str();
    if (result == 0) {
      chat->showSystemPrompt(kSystemChannel, "你发送给%s的邮件，发送成功。", name);
      chat->showLobbySystemPrompt("你发送给%s的邮件，发送成功。", name);
    } else if (!text.empty()) {
      chat->showSystemPrompt(kSystemChannel, "你发送给%s的邮件，发送失败(%s)。", name, text.c_str());
      chat->showLobbySystemPrompt("你发送给%s的邮件，发送失败(%s)。", name, text.c_str());
    } else {
      chat->showSystemPrompt(kSystemChannel, "你发送给%s的邮件，发送失败。", name);
      chat->showLobbySystemPrompt("你发送给%s的邮件，发送失败。", name);
    }
  }
  // A failed mail stays in the composer.
  if (IGuiEmail* window = mailWindow(s)) window->sendResult(result != 0, 0);
}

void CStateLobbyNew::eventShopOnMailCount(int unread, int value) {
  Box* s = box();
  if (IGuiChat* chat = s && s->mGui ? s->mGui->getChat() : nullptr) chat->setMailCount(unread, value);
}
