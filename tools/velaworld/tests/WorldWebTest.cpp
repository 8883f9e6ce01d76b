// The world's web services through the client's own web-service client: the shop login,
// the user information with the coins, the mail boxes (send, list, read, count, delete)
// kept over a restart, and bad requests answered with their status and a log line.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "lumora/stores/CWebApiClient.h"
#include "oskit/Internet.h"

namespace worldtest {
namespace {

// Drives the world's web port on the loopback in two ways: client() gives the game's own web
// client with an account set, and raw() sends bytes that such a client would not form. SetUp
// starts the fixture's world first, since both helpers ask it for its port. Most checks pair an
// answer with a line in the world's log, as several refusals look alike to the client.
class WorldWebTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // Bounds the waits of the web client, so that a world that stops answering fails a test
    // instead of holding it up.
    Os::InternetTimeouts t;
    t.connectMs = 5000;
    t.lowSpeedSeconds = 10;
    Os::setInternetTimeouts(t);
  }
  // The port is read at each call and baked into the addresses. A client made before
  // restartWorld() keeps the old port and its old token, so the mail test makes new ones
  // afterwards and logs them in again.
  std::unique_ptr<CWebApiClient> client(const std::string& account, const std::string& password) {
    const std::string base = "http://127.0.0.1:" + std::to_string(world->webPort());
    tWebAddresses a;
    a.loginShop = base + "/shop/login";
    a.getUserInfo = base + "/user/info";
    a.getRcvMsgList = base + "/msg/received";
    a.getSendMsgList = base + "/msg/sent";
    a.getSysMsgList = base + "/msg/system";
    a.getMsg = base + "/msg/get";
    a.sendMsg = base + "/msg/send";
    a.deleteMsg = base + "/msg/delete";
    a.getMsgNum = base + "/msg/count";
    a.modifyPwd = base + "/user/password";
    auto c = std::make_unique<CWebApiClient>(a);
    c->setAccount(account);
    c->setPassword(password);
    return c;
  }
  // A raw request to the web port; the whole answer.
  std::string raw(const std::string& request) {
    // A failed connect or send gives an empty string, which then fails the caller's comparison of
    // the status line.
    WireClient c;
    if (!c.connect(world->webPort()) || !c.sendRaw(Bytes(request.begin(), request.end()))) return {};
    return c.readAll();
  }
};

TEST_F(WorldWebTest, TheShopLoginGivesATokenForTheUserInformation) {
  // "pw-two" belongs to singer2, so this refusal shows that the password is checked against the
  // named account and not just found somewhere. The unknown account below gets the same result
  // code, so a caller cannot tell the two cases apart.
  auto wrong = client("singer1", "pw-two");
  EXPECT_EQ(wrong->loginShop(), CWebApiClient::kRefused);
  auto nobody = client("nobody", "pw-one");
  EXPECT_EQ(nobody->loginShop(), CWebApiClient::kRefused);
  EXPECT_TRUE(logHas("web shop login refused"));

  auto one = client("singer1", "pw-one");
  ASSERT_EQ(one->loginShop(), CWebApiClient::kOk);
  EXPECT_EQ(one->getToken().size(), 32u);
  tWebUserInfo info;
  // singer1 is 1001 and asks here for 1002: the token has to be a known one, not that of the user
  // asked about.
  ASSERT_EQ(one->getUserInfo("1002", info), CWebApiClient::kOk);
  EXPECT_EQ(info.id, "1002");
  EXPECT_EQ(info.name, "月下清音");
  EXPECT_EQ(info.goldCoins, 1000);
  EXPECT_EQ(info.silverCoins, 5000);
  EXPECT_EQ(one->getUserInfo("999999", info), CWebApiClient::kMalformed) << "no such user";

  // The game's token stays good beside a new web token.
  LobbySession s;
  // The order is the point. The game login comes first, the web login issues another token for the
  // same account, and the room login then uses the game's token. If issuing a token dropped the
  // earlier ones, roomLogin would fail.
  lobbyLogin(s, "singer1", "pw-one");
  ASSERT_EQ(one->loginShop(), CWebApiClient::kOk);
  RoomSession r;
  roomLogin(r, tokens["singer1"]);

  auto stranger = client("singer1", "pw-one");
  // The token is set by hand without loginShop(). The client reports kMalformed here as it does
  // for an unknown user, so the log line is what proves the token was the reason.
  stranger->setToken("made-up");
  EXPECT_EQ(stranger->getUserInfo("1001", info), CWebApiClient::kMalformed);
  EXPECT_TRUE(logHas("web GetUserInfo refused: unknown token"));
}

TEST_F(WorldWebTest, MailGoesFromBoxToBoxAndOutlivesARestart) {
  auto one = client("singer1", "pw-one");
  auto two = client("singer2", "pw-two");
  ASSERT_EQ(one->loginShop(), CWebApiClient::kOk);
  ASSERT_EQ(two->loginShop(), CWebApiClient::kOk);
  // The client sends a field of at most 1023 characters: 600 bytes in Base64.
  const std::string longText(600, 'x');
  EXPECT_EQ(one->sendMsg("Hello", "First mail", "1002"), CWebApiClient::kOk);
  EXPECT_EQ(one->sendMsg("Again", longText, "1002"), CWebApiClient::kOk);
  // Account 4242 does not exist. The failed mail must leave no trace: the counts below are 2 and
  // 2, not 3.
  EXPECT_EQ(one->sendMsg("Lost", "To nobody", "4242"), CWebApiClient::kNoReceiver);

  std::string count, unread;
  ASSERT_EQ(two->getMsgNum(count, unread), CWebApiClient::kOk);
  EXPECT_EQ(count, "2");
  EXPECT_EQ(unread, "2");

  tWebMailPage inbox;
  ASSERT_EQ(two->getRcvMsgList("0", "1", "10", inbox), CWebApiClient::kOk);
  ASSERT_EQ(inbox.lines.size(), 2u);
  EXPECT_EQ(inbox.lines[0].title, "Again") << "newest first";
  EXPECT_EQ(inbox.lines[1].title, "Hello");
  EXPECT_EQ(inbox.lines[1].peer, "1001");
  EXPECT_TRUE(inbox.lines[1].readTime.empty());
  tWebMailPage page2;
  // Page 2 with one mail a page: two mails make two pages, and with the newest first the second
  // page holds "Hello".
  ASSERT_EQ(two->getRcvMsgList("0", "2", "1", page2), CWebApiClient::kOk);
  EXPECT_EQ(page2.totalPages, 2);
  EXPECT_EQ(page2.currentPage, 2);
  ASSERT_EQ(page2.lines.size(), 1u);
  EXPECT_EQ(page2.lines[0].title, "Hello");

  tWebMail mail;
  // Reading a mail as its receiver also marks it read, which the unread count and the list after
  // the restart rely on.
  ASSERT_EQ(two->getMsg(inbox.lines[0].id, mail), CWebApiClient::kOk);
  EXPECT_EQ(mail.content, longText);
  EXPECT_EQ(mail.sender, "1001");
  EXPECT_EQ(mail.receiver, "1002");
  tWebMail foreign;
  auto three = client("singer3", "pw-three");
  ASSERT_EQ(three->loginShop(), CWebApiClient::kOk);
  // The call itself succeeds for a stranger; the refusal shows as a mail without content. The id
  // is a real one, taken from singer2's inbox.
  ASSERT_EQ(three->getMsg(inbox.lines[0].id, foreign), CWebApiClient::kOk);
  EXPECT_TRUE(foreign.content.empty()) << "a mail of others is not shown";
  // Unread falls from 2 to 1: "Again" was opened by its receiver, "Hello" was not.
  ASSERT_EQ(two->getMsgNum(count, unread), CWebApiClient::kOk);
  EXPECT_EQ(unread, "1");

  tWebMailPage sent;
  ASSERT_EQ(one->getSendMsgList("1", "10", sent), CWebApiClient::kOk);
  ASSERT_EQ(sent.lines.size(), 2u);
  EXPECT_EQ(sent.lines[0].peer, "1002");
  tWebMailPage system;
  // Mail between players must not turn up in the system box.
  ASSERT_EQ(two->getSysMsgList("0", "1", "10", system), CWebApiClient::kOk);
  EXPECT_TRUE(system.lines.empty());

  // Deletes the unread "Hello" and keeps the read "Again", so one list after the restart can show
  // both that the deletion and that the read time were stored.
  EXPECT_EQ(two->deleteMsg(1, inbox.lines[1].id), CWebApiClient::kOk);
  restartWorld();
  two = client("singer2", "pw-two");
  one = client("singer1", "pw-one");
  ASSERT_EQ(two->loginShop(), CWebApiClient::kOk);
  ASSERT_EQ(one->loginShop(), CWebApiClient::kOk);
  tWebMailPage kept;
  ASSERT_EQ(two->getRcvMsgList("0", "1", "10", kept), CWebApiClient::kOk);
  ASSERT_EQ(kept.lines.size(), 1u) << "the deleted mail stays deleted";
  EXPECT_EQ(kept.lines[0].title, "Again");
  EXPECT_FALSE(kept.lines[0].readTime.empty()) << "and the read one read";
  tWebMailPage stillSent;
  // Still 2, though the receiver deleted one of them: a deletion touches the box of the one who
  // deletes.
  ASSERT_EQ(one->getSendMsgList("1", "10", stillSent), CWebApiClient::kOk);
  EXPECT_EQ(stillSent.lines.size(), 2u) << "the sender keeps its copy";
}

TEST_F(WorldWebTest, BadRequestsGetTheirStatusAndALogLine) {
  // The oversized body is announced but not sent, so 413 has to come from the header alone. "1e3"
  // must be refused as a whole and not read as 1. The last head has no closing blank line, so its
  // limit must act while the head is still arriving.
  const struct {
    const char* name;
    std::string request;
    const char* status;
    const char* log;
  } cases[] = {
      {"a path no service has", "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n", "404", "not served: web /nothing"},
      {"no request line", "hello\r\n\r\n", "400", "no request line"},
      {"a body over the limit", "POST /msg/send HTTP/1.1\r\nContent-Length: 400000\r\n\r\n", "413", "over 307200"},
      {"a length that is no number", "POST /msg/send HTTP/1.1\r\nContent-Length: 1e3\r\n\r\n", "400",
       "content length that is no number"},
      {"a head over the limit", "GET / HTTP/1.1\r\nX: " + std::string(9000, 'a'), "431", "a head over 8192"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = raw(c.request);
    // Twelve characters are "HTTP/1.1 " (9) and the three digits of the status; the reason text
    // after them is left open.
    EXPECT_EQ(answer.substr(0, 12), std::string("HTTP/1.1 ") + c.status);
    EXPECT_TRUE(logHas(c.log));
  }
  // An ordinary login after the five bad requests shows that none of them stopped the web service.
  auto one = client("singer1", "pw-one");
  EXPECT_EQ(one->loginShop(), CWebApiClient::kOk) << "the services go on";
}

}  // namespace
}  // namespace worldtest
