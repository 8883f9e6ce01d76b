// The lobby's mail handlers: the receiver checked before a mail is posted, the sent list
// relabelled, the sending results, and the requests and answers the handlers pass on.
#include "SocialFixture.h"

namespace {

// Feeds the lobby's mail handlers with events from the mail window, the shop and the player query,
// then checks the recorded interface calls and the requests posted to the shop. Sending takes two
// steps: the window's event starts a query for the receiver, and its answer decides between a tip
// and a posted mail. Calls are kept in log and requests in shop, and each is cleared on its own,
// so an index counts from the last clear of that one.
class LobbyMailStateTest : public socialtest::SocialStateTest {
 protected:
  // True means that the receiver is being queried, not that the mail went out. The mail is a local
  // that is gone before the answer comes, so the handler must keep its own copy of the receiver,
  // subject and content.
  bool sendMail(int receiverId) {
    Gui::_tEmailSend mail;
    mail.receiverId = receiverId;
    mail.subject = "hello";
    mail.content = "body";
    return ClientMachine::dispatch(&CStateGameNew::eventGuiEmailOnSendEmail, &mail);
  }
  static Gui::_tEmailList line(int id, const std::string& subject) {
    Gui::_tEmailList mail;
    mail.id = id;
    mail.subject = subject;
    return mail;
  }
  std::vector<std::string> subjects(size_t call) const {
    std::vector<std::string> out;
    // Held in a local because the loop below may refer into it; a temporary inside the range
    // expression could be destroyed before the first pass.
    const std::vector<kit::Call> pages = log.of("IGuiEmail", "setEmailPage");
    for (const Gui::_tEmailList& mail : pages.at(call).arg<std::vector<Gui::_tEmailList>>(2))
      out.push_back(mail.subject);
    return out;
  }
};

TEST_F(LobbyMailStateTest, AMailIsPostedOnlyForAReceiverThatExists) {
  // Receiver 0 and a null mail are both refused at once, before a query is sent or a transaction
  // handle is taken.
  EXPECT_FALSE(sendMail(0));
  EXPECT_FALSE(
      ClientMachine::dispatch(&CStateGameNew::eventGuiEmailOnSendEmail, static_cast<const Gui::_tEmailSend*>(nullptr)));
  EXPECT_EQ(log.count("INet", "queryPlayerInfo"), 0u);
  EXPECT_EQ(transactions.handleCount(), 0u);

  EXPECT_TRUE(sendMail(9));
  EXPECT_EQ(intArgs("INet", "queryPlayerInfo"), (std::vector<int>{9}));
  // An answer with no name and result 1 stands for a missing player: it yields the tip, and
  // nothing is posted.
  answerPlayer(9, "", 1);
  const std::vector<kit::Call> tips = log.of("IGuiMsgTips", "addTipStatus");
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].object, "MsgEmailWrite");
  const auto& tip = tips[0].arg<Gui::_tGuiMsgTipsStatus>(0);
  EXPECT_EQ(tip.anchor, "EmailFrameRoom");
  EXPECT_EQ(tip.text, "该用户不存在，请重新输入！");
  EXPECT_EQ(tip.caption, "系统提示");
  EXPECT_EQ(tip.seconds, 0.0f);
  EXPECT_EQ(tip.flags, 1);
  EXPECT_EQ(log.count("CShop", "post"), 0u);

  log.clear();
  EXPECT_TRUE(sendMail(9));
  answerPlayer(9, "Ann");
  ASSERT_EQ(intArgs("CShop", "post"), (std::vector<int>{32}));
  // Index 0 holds without clearing the shop, since the failed attempt above posted nothing. The
  // numeric receiver 9 travels as the text "9".
  const tShopReqSendMail* posted = shop.request<tShopReqSendMail>(0);
  ASSERT_NE(posted, nullptr);
  EXPECT_EQ(posted->receiverId, "9");
  EXPECT_EQ(posted->title, "hello");
  EXPECT_EQ(posted->content, "body");
  EXPECT_EQ(log.count("IGuiMsgTips", "addTipStatus"), 0u);
}

TEST_F(LobbyMailStateTest, TheSentListReadsSentGiftsWhereTheInboxReadsReceivedOnes) {
  // The third subject only begins with the relabelled text. It must come through unchanged, which
  // shows that the whole subject is compared and not a part of it.
  const std::vector<Gui::_tEmailList> mails = {line(1, "收到礼物"), line(2, "你好"), line(3, "收到礼物了")};
  ClientMachine::dispatch(&CStateGameNew::eventShopOnMailListSent, 4, 2, mails);
  ClientMachine::dispatch(&CStateGameNew::eventShopOnMailListInbox, 4, 2, mails);
  ClientMachine::dispatch(&CStateGameNew::eventShopOnMailListSystem, 1, 1, mails);
  const std::vector<kit::Call> pages = log.of("IGuiEmail", "setEmailPage");
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(subjects(0), (std::vector<std::string>{"发送礼物", "你好", "收到礼物了"}));
  EXPECT_EQ(subjects(1), (std::vector<std::string>{"收到礼物", "你好", "收到礼物了"}));
  // In the order dispatched above: sent is kind 2, inbox 1 and system 0.
  const int kinds[] = {2, 1, 0};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(pages[i].arg<int>(3), kinds[i]) << i;
  EXPECT_EQ(pages[0].arg<int>(0), 4);
  EXPECT_EQ(pages[0].arg<int>(1), 2);
}

TEST_F(LobbyMailStateTest, SendingResultsShowTheirTextsInBothPromptsAndKeepAFailedMail) {
  struct Case {
    int result;
    const char* error;
    const char* text;
  } const cases[] = {
      {0, "", "你发送给Ann(9)的邮件，发送成功。"},
      {1, "用户不存在", "你发送给Ann(9)的邮件，发送失败(用户不存在)。"},
      {1, "", "你发送给Ann(9)的邮件，发送失败。"},
      {6, "bad %s%d", "你发送给Ann(9)的邮件，发送失败(bad %s%d)。"},
  };
  // A failure puts the error in brackets, and an empty error drops the brackets too. The "%s%d"
  // case must come out unchanged, so the error text may never be used as a format string.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventShopOnSendMail, std::string("Ann(9)"), c.result, std::string(c.error));
    // Two showings in all, one of them the single chat row checked next.
    EXPECT_EQ(shown(c.text), 2u);
    EXPECT_EQ(rows("IGuiLobbyChat").size(), 1u);
    ASSERT_EQ(log.count("IGuiEmail", "sendResult"), 1u);
    // The flag is true for a failure: result 0 gives false, 1 and 6 give true.
    EXPECT_EQ(log.of("IGuiEmail", "sendResult")[0].arg<bool>(0), c.result != 0);
  }
}

TEST_F(LobbyMailStateTest, PagesReadingDeletingAndTheCountPassTheirValuesOn) {
  ClientMachine::dispatch(&CStateGameNew::eventGuiEmailOnRequestPage, 2, 3, 8);
  const tShopReqMailList* page = shop.request<tShopReqMailList>(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->type, 28);
  EXPECT_EQ(page->page, "2");
  EXPECT_EQ(page->pageSize, "8");

  const std::vector<int> ids = {5, 6};
  // Deleting takes two events: this one brings up the confirm window with the four values, and the
  // confirm event brings them back and posts the requests.
  ClientMachine::dispatch(&CStateGameNew::eventGuiEmailOnDeleteEmails, 1, 4, 9, ids);
  ASSERT_EQ(log.count("IGuiConfirmDelMail", "show"), 1u);
  const kit::Call confirm = log.of("IGuiConfirmDelMail", "show")[0];
  EXPECT_EQ(confirm.arg<int>(0), 1);
  EXPECT_EQ(confirm.arg<int>(1), 4);
  EXPECT_EQ(confirm.arg<int>(2), 9);
  EXPECT_EQ(confirm.arg<std::vector<int>>(3), ids);
  // Drops the page request from above, so that index i below matches ids[i]: one request for each
  // mail, 5 and then 6.
  shop.clearRequests();
  ClientMachine::dispatch(&CStateGameNew::eventGuiConfirmDelMailOnConfirm, 1, 4, 9, ids);
  ASSERT_EQ(shop.requestCount(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const tShopReqDeleteMail* deletion = shop.request<tShopReqDeleteMail>(i);
    ASSERT_NE(deletion, nullptr);
    EXPECT_EQ(deletion->kind, 1);
    EXPECT_EQ(deletion->value, 4);
    EXPECT_EQ(deletion->mailId, std::to_string(ids[i]));
  }
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventShopOnDeleteMail, false, 1, 4, 0, 2);
  ASSERT_EQ(log.count("IGuiEmail", "deleteResult"), 1u);
  EXPECT_EQ(log.of("IGuiEmail", "deleteResult")[0].arg<int>(4), 2);

  shop.clearRequests();
  ClientMachine::dispatch(&CStateGameNew::eventGuiEmailOnOpenEmail, 31);
  ASSERT_NE(shop.request<tShopReqReadMail>(0), nullptr);
  EXPECT_EQ(shop.request<tShopReqReadMail>(0)->mailId, "31");
  for (int sender : {self.idx, 9}) {
    log.clear();
    Gui::_tEmailMsg mail;
    mail.senderId = sender;
    ClientMachine::dispatch(&CStateGameNew::eventShopOnReadMail, mail);
    ASSERT_EQ(log.count("IGuiEmail", "showEmail"), 1u);
    // The flag is false for a mail the player sent himself and true for one from player 9.
    EXPECT_EQ(log.of("IGuiEmail", "showEmail")[0].arg<bool>(1), sender != self.idx) << sender;
  }
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventShopOnMailCount, 3, 7);
  ASSERT_EQ(log.count("IGuiChat", "setMailCount"), 1u);
  EXPECT_EQ(log.of("IGuiChat", "setMailCount")[0].arg<int>(0), 3);
  EXPECT_EQ(log.of("IGuiChat", "setMailCount")[0].arg<int>(1), 7);
}

}  // namespace
