/*
 * Drives CWebApiClient over real HTTP against a loopback peer and checks the return codes, the
 * output arguments and the form fields that reach the peer. A test scripts an answer for a path,
 * makes the call, then looks at the result and, where needed, at the requests the peer recorded
 * for that path. The client's token links the calls: a login stores it and the mail, goods and
 * user-info calls send it back as "ntoken". Most calls give 1 for success, 2 for a failed exchange
 * and 4 for an answer of the wrong form, while the password and pay calls report failure as -1.
 * The last test needs no peer and checks how the addresses are filled from the network
 * configuration.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestStoreHost.h"
#include "basekit/CBase64.h"
#include "common/GenericHTTPClient.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/stores/CWebApiClient.h"
#include "oskit/Internet.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"
#include "webapi/WebApiPeer.h"

namespace {

using peer::FormFields;

// Every call of the client pointed at one loopback peer, one path per call.
class WebApiClientTest : public ::testing::Test {
 protected:
  // Runs before each test on a fresh fixture, so scripts, recorded requests and the token never
  // carry over from one test to another. The peer has to be running first, because the addresses
  // are built from its URL; a failed assertion here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(m_peer.running());
    Os::InternetTimeouts t;
    t.connectMs = 5000;
    t.lowSpeedSeconds = 10;
    Os::setInternetTimeouts(t);
    tWebAddresses a;
    a.loginShop = m_peer.url("/shop/login");
    a.modifyPwd = m_peer.url("/user/password");
    // This address already has a query, with a second URL inside it in plain form. The peer is
    // scripted and searched by the path "/login.aspx" alone, and PayLoginAnswers checks that the
    // query still arrives whole.
    a.payLoginPage = m_peer.url("/login.aspx") + "?go=" + m_peer.url("/Web/NetPay.aspx");
    a.getUserInfo = m_peer.url("/user/info");
    a.goodsList = m_peer.url("/goods.asmx/GetItems");
    a.getRcvMsgList = m_peer.url("/msg/received");
    a.getSendMsgList = m_peer.url("/msg/sent");
    a.getSysMsgList = m_peer.url("/msg/system");
    a.getMsg = m_peer.url("/msg/get");
    a.sendMsg = m_peer.url("/msg/send");
    a.deleteMsg = m_peer.url("/msg/delete");
    a.getMsgNum = m_peer.url("/msg/count");
    m_client.reset(new CWebApiClient(a));
  }

  // Takes only the text and has it put in the service's XML envelope. answerBody sends its bytes
  // as they are, and the difference matters: mail JSON sent through answer is read, while the same
  // kind of JSON sent bare gives 4.
  void answer(const std::string& path, const std::string& text) { peer::scriptAnswer(m_peer, path, text); }
  void answerBody(const std::string& path, const std::string& body) {
    peer::HttpReply r;
    r.body = body;
    m_peer.script(path, r);
  }
  // Makes the exchange itself fail, as opposed to an answer that arrives and can't be used.
  void dropAt(const std::string& path) {
    peer::HttpReply r;
    r.dropConnection = true;
    m_peer.script(path, r);
  }
  // The decoded form of the last request to the path.
  FormFields lastForm(const std::string& path) {
    // Without this check back() would be called on an empty vector. An empty form makes the
    // caller's comparison fail instead.
    const auto requests = m_peer.requests(path);
    return requests.empty() ? FormFields() : peer::decodeForm(requests.back().body);
  }
  // Builds the object with exactly three members that the mail calls insist on. The argument is
  // pasted in as JSON, so a string value must bring its own quotes, as in "\"none\"".
  static std::string mailJson(const std::string& data) {
    return "{\"version\":\"1.0\",\"state\":0,\"data\":" + data + "}";
  }

  peer::ScriptedHttpPeer m_peer;
  // Created in SetUp, since the addresses are known only once the peer runs. Being declared after
  // the peer, it is destroyed before it.
  std::unique_ptr<CWebApiClient> m_client;
};

// One scripted answer together with the code the call under test must return for it.
struct AnswerCase {
  const char* label;
  std::string body;  // as the peer sends it; "drop" closes without a reply
  int result;
};

// Adds the five answers that hold no complete XML document. The expected code is a parameter
// because the calls differ: 2 for the shop login, -1 for the password change and the pay login.
std::vector<AnswerCase> withFailures(std::vector<AnswerCase> cases, int failed) {
  cases.push_back({"html page", "<html><body><h1>Server Error</h1></body></html>", failed});
  // The unclosed element holds "0", which is a valid code for the password change and an
  // acceptance for the pay login. A reader that took the text before seeing the end of the
  // document would report success here; the bare "0" below guards the same rule.
  cases.push_back({"cut document", "<?xml version=\"1.0\"?><string>0", failed});
  cases.push_back({"plain text", "0", failed});
  cases.push_back({"empty body", "", failed});
  cases.push_back({"dropped", "drop", failed});
  return cases;
}

// The loops call this again and again for one path and rely on the newest script answering the
// next request.
void serve(peer::ScriptedHttpPeer& p, const std::string& path, const AnswerCase& c) {
  peer::HttpReply r;
  if (c.body == "drop")
    r.dropConnection = true;
  else
    r.body = c.body;
  p.script(path, r);
}

TEST_F(WebApiClientTest, AClientWithoutAddressesTakesItsHostsSettings) {
  // With no host alive the default constructor has nothing to take addresses from, so this check
  // must come before the host is created.
  EXPECT_TRUE(CWebApiClient().addresses().loginShop.empty());
  EXPECT_TRUE(CWebApiClient().addresses().goodsList.empty());
  storetest::TestStoreHost host;
  // The settings are changed before the client is built. Only two are set, so goodsList below
  // still shows the default that the host's settings start with.
  host.settings.strLoginShop = m_peer.url("/shop/login");
  host.settings.strGetMsgNum = m_peer.url("/msg/count");
  CWebApiClient client;
  EXPECT_EQ(client.addresses().loginShop, m_peer.url("/shop/login"));
  EXPECT_EQ(client.addresses().getMsgNum, m_peer.url("/msg/count"));
  EXPECT_EQ(client.addresses().goodsList, FRAME_DEFAULT_GOODS_LIST);
  serve(m_peer, "/shop/login", {"token", peer::webAnswer("T0k"), 1});
  EXPECT_EQ(client.loginShop(), 1);
  EXPECT_EQ(client.getToken(), "T0k");
}

TEST_F(WebApiClientTest, LoginAnswers) {
  struct Case {
    AnswerCase answer;
    std::string token;
  };
  // Only "-2" and "-1" are refusals, and they leave the old token in place. Other text in the
  // element becomes the token as it stands, so an empty element is a successful login that clears
  // it.
  std::vector<Case> cases = {
      {{"refused -2", peer::webAnswer("-2"), 3}, "old"},
      {{"refused -1", peer::webAnswer("-1"), 3}, "old"},
      {{"token", peer::webAnswer("T0k+n/="), 1}, "T0k+n/="},
      {{"empty element", peer::webAnswerEmpty(), 1}, ""},
  };
  // A failed exchange gives 2, apart from the refusal's 3, and also keeps the old token.
  for (const AnswerCase& f : withFailures({}, 2)) cases.push_back({f, "old"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.label);
    // Set again for each case. Otherwise the empty token left by the "empty element" case would
    // still be there when the failure cases expect "old".
    m_client->setToken("old");
    serve(m_peer, "/shop/login", c.answer);
    EXPECT_EQ(m_client->loginShop(), c.answer.result);
    EXPECT_EQ(m_client->getToken(), c.token);
  }
}

TEST_F(WebApiClientTest, PasswordChangeAnswers) {
  std::vector<AnswerCase> cases;
  // The codes 0 to 5 pass through unchanged. Anything else, whether "-1", "7" or an empty element,
  // becomes -1.
  for (int code = 0; code <= 5; ++code) cases.push_back({"code", peer::webAnswer(std::to_string(code)), code});
  cases.push_back({"service failure", peer::webAnswer("-1"), -1});
  cases.push_back({"unknown code", peer::webAnswer("7"), -1});
  cases.push_back({"empty element", peer::webAnswerEmpty(), -1});
  // A failed exchange is not the service's "2" (wrong old password).
  for (const AnswerCase& c : withFailures(cases, -1)) {
    // Six cases share the label "code", so the body is added to tell them apart in a failure
    // message.
    SCOPED_TRACE(std::string(c.label) + ": " + c.body);
    serve(m_peer, "/user/password", c);
    EXPECT_EQ(m_client->modifyPassword("1001", "old-digest", "new-digest"), c.result);
  }
}

TEST_F(WebApiClientTest, PayLoginAnswers) {
  std::vector<AnswerCase> cases;
  // Here the rule is the reverse of the password change: only 1 to 5 are refusals, and other text
  // in a complete document counts as accepted and gives 0, even an address or an empty element.
  for (int code = 1; code <= 5; ++code) cases.push_back({"refusal", peer::webAnswer(std::to_string(code)), code});
  cases.push_back({"accepted 0", peer::webAnswer("0"), 0});
  cases.push_back({"accepted text", peer::webAnswer("https://pay/ok"), 0});
  cases.push_back({"empty element", peer::webAnswerEmpty(), 0});
  for (const AnswerCase& c : withFailures(cases, -1)) {
    SCOPED_TRACE(std::string(c.label) + ": " + c.body);
    serve(m_peer, "/login.aspx", c);
    EXPECT_EQ(m_client->loginPay("1001", "digest"), c.result);
  }
  // Looked up by path without the query; the recorded target holds both.
  const auto requests = m_peer.requests("/login.aspx");
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().target, "/login.aspx?go=" + m_peer.url("/Web/NetPay.aspx"));
}

TEST_F(WebApiClientTest, EveryCallSendsItsFieldsInOrder) {
  // Gives each call something it can parse. The return codes are ignored here, as only the
  // requests matter.
  const std::string ok = mailJson("{}");
  for (const char* path :
       {"/shop/login", "/user/password", "/login.aspx", "/user/info", "/goods.asmx/GetItems", "/msg/received",
        "/msg/sent", "/msg/system", "/msg/get", "/msg/send", "/msg/delete", "/msg/count"})
    answer(path, ok);
  // Replaces the JSON scripted just above for this path. The login runs first in the table and
  // stores whatever text it gets as the token, so with the JSON left in place the later calls
  // would send that JSON as "ntoken" instead of "TK".
  answer("/shop/login", "TK");
  m_client->setAccount("acc");
  m_client->setPassword("pw");
  // The lambdas below capture these outputs by reference, so they must be declared before the
  // table and outlive it.
  tWebUserInfo info;
  tWebGoodsMap goods;
  tWebMailPage page;
  tWebMail mail;
  std::string a, b;
  struct Case {
    const char* path;
    std::function<void()> call;
    FormFields fields;
  };
  // The order of the arguments is not the order of the form. sendMsg takes title, content and
  // receiver but sends the receiver first, and deleteMsg takes the type first but sends it last.
  // getItems sends the type "0", where getItemsByType sends its argument.
  const std::vector<Case> cases = {
      {"/shop/login", [&] { m_client->loginShop(); }, {{"id", "acc"}, {"pwd", "pw"}}},
      {"/user/password",
       [&] { m_client->modifyPassword("u1", "o1", "n1"); },
       {{"UserId", "u1"}, {"OldPwd", "o1"}, {"NewPwd", "n1"}}},
      {"/login.aspx", [&] { m_client->loginPay("u2", "d2"); }, {{"user", "u2"}, {"pwd", "d2"}}},
      {"/user/info", [&] { m_client->getUserInfo("77", info); }, {{"ntoken", "TK"}, {"idx", "77"}}},
      {"/goods.asmx/GetItems", [&] { m_client->getItems(goods); }, {{"ntoken", "TK"}, {"ftype", "0"}}},
      {"/goods.asmx/GetItems", [&] { m_client->getItemsByType("12", goods); }, {{"ntoken", "TK"}, {"ftype", "12"}}},
      {"/msg/received",
       [&] { m_client->getRcvMsgList("3", "2", "10", page); },
       {{"ntoken", "TK"}, {"cat", "3"}, {"cpage", "2"}, {"pagesize", "10"}}},
      {"/msg/sent",
       [&] { m_client->getSendMsgList("4", "8", page); },
       {{"ntoken", "TK"}, {"cpage", "4"}, {"pagesize", "8"}}},
      {"/msg/system",
       [&] { m_client->getSysMsgList("1", "5", "6", page); },
       {{"ntoken", "TK"}, {"cat", "1"}, {"cpage", "5"}, {"pagesize", "6"}}},
      {"/msg/get", [&] { m_client->getMsg("m9", mail); }, {{"ntoken", "TK"}, {"messageid", "m9"}}},
      {"/msg/send",
       [&] { m_client->sendMsg("Hi", "Body", "42"); },
       {{"ntoken", "TK"},
        {"receiver_idx", "42"},
        {"title", Co::CBase64::encode("Hi")},
        {"content", Co::CBase64::encode("Body")}}},
      {"/msg/delete", [&] { m_client->deleteMsg(-3, "m7"); }, {{"ntoken", "TK"}, {"messageid", "m7"}, {"type", "-3"}}},
      {"/msg/count", [&] { m_client->getMsgNum(a, b); }, {{"ntoken", "TK"}}},
  };
  m_client->setToken("TK");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The goods path appears twice in the table, so the count is compared with the one before the
    // call. Exactly one more also means that a call sends a single request.
    const size_t before = m_peer.requests(c.path).size();
    c.call();
    const auto requests = m_peer.requests(c.path);
    ASSERT_EQ(requests.size(), before + 1);
    const peer::HttpRequestRecord& r = requests.back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("User-Agent"), "Vivra(0.9/;p)");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(peer::decodeForm(r.body), c.fields);
  }
}

TEST_F(WebApiClientTest, FieldValuesReachTheFormDecoderUnchanged) {
  answer("/shop/login", "tok");
  // Sent without encoding, this would split into id "me" and an extra field pwd "stolen".
  const std::string account = "me&pwd=stolen";
  // Each special character here would change in a form if left bare: "&" and "=" split fields, "+"
  // decodes to a space and "%" starts an escape.
  const std::string password = "a&b=c+%";
  m_client->setAccount(account);
  m_client->setPassword(password);
  EXPECT_EQ(m_client->loginShop(), 1);
  EXPECT_EQ(lastForm("/shop/login"), (FormFields{{"id", account}, {"pwd", password}}));

  // The mail's title and content are Base64 once, percent-encoded once.
  answer("/msg/send", mailJson("{}"));
  const std::string title = "\xd6\xd0\xce\xc4 +/=";  // GBK bytes and form characters
  ASSERT_EQ(m_client->sendMsg(title, "x&y", "5"), 1);
  // lastForm removes the percent-encoding, then one Base64 decode must give the original bytes.
  // One layer more or less on either side breaks the comparison.
  const FormFields form = lastForm("/msg/send");
  EXPECT_EQ(Co::CBase64::decode(peer::formValue(form, "title")), title);
  EXPECT_EQ(Co::CBase64::decode(peer::formValue(form, "content")), "x&y");
}

// Works byte by byte: letters and digits stay, while other bytes become "%" and two lower-case hex
// digits. A space becomes "%20" and not "+", and even "-" is escaped. The case with a zero byte
// passes its length, since a plain literal would end at that byte and test an empty string.
TEST_F(WebApiClientTest, PercentEncoding) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Az09", "Az09"},       {"ab+c/d==", "ab%2bc%2fd%3d%3d"},  {"a b&c", "a%20b%26c"},
      {"\xd6\xd0", "%d6%d0"}, {std::string("\0-", 2), "%00%2d"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CWebApiClient::percentEncode(c.in), c.out) << c.in;
}

TEST_F(WebApiClientTest, UserInfoNameArrivesInGbk) {
  answer("/user/info",
         "{\"Id\":\"1001\",\"Name\":\"\xe5\xbc\xa0\xe4\xb8\x89\",\"GoldCoin\":12,\"SilverCoin\":3400000000}");
  tWebUserInfo info;
  // The answer is a bare object, without the version, state and data members that the mail calls
  // need.
  ASSERT_EQ(m_client->getUserInfo("1001", info), 1);
  EXPECT_EQ(info.id, "1001");
  // The peer sent this name as six UTF-8 bytes; two characters of two bytes each remain after
  // conversion.
  EXPECT_EQ(info.name, "\xd5\xc5\xc8\xfd");  // "张三" in GBK
  EXPECT_EQ(info.goldCoins, 12);
  // 3400000000 doesn't fit a signed 32-bit integer and is held at the maximum. Wrapping round
  // would give -894967296.
  EXPECT_EQ(info.silverCoins, 2147483647);
}

TEST_F(WebApiClientTest, JsonAnswersOfTheWrongFormGive4AndKeepTheOutputs) {
  // Sent with answerBody because the last case must go out without an envelope. Such a reply
  // reaches these calls as an answer of the wrong form and gives 4, whereas the shop login gives 2
  // for a reply that is no XML document.
  const struct {
    const char* label;
    std::string body;
  } cases[] = {
      {"empty element", peer::webAnswerEmpty()},
      {"not json", peer::webAnswer("{\"version\":")},
      {"array", peer::webAnswer("[1,2,3]")},
      {"number", peer::webAnswer("-1")},
      {"no document", "{\"version\":1,\"state\":0,\"data\":{}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* path : {"/user/info", "/goods.asmx/GetItems", "/msg/received", "/msg/get", "/msg/count"})
      answerBody(path, c.body);
    // Each output starts with a known value, which shows that a call giving 4 leaves its outputs
    // alone. Callers can therefore keep showing their earlier data.
    tWebUserInfo info;
    info.name = "kept";
    EXPECT_EQ(m_client->getUserInfo("1", info), 4);
    EXPECT_EQ(info.name, "kept");
    tWebGoodsMap goods{{"kept", "1"}};
    EXPECT_EQ(m_client->getItems(goods), 4);
    EXPECT_EQ(goods, (tWebGoodsMap{{"kept", "1"}}));
    tWebMailPage page;
    page.totalPages = 9;
    EXPECT_EQ(m_client->getRcvMsgList("0", "1", "10", page), 4);
    EXPECT_EQ(page.totalPages, 9);
    tWebMail mail;
    mail.id = "kept";
    EXPECT_EQ(m_client->getMsg("1", mail), 4);
    EXPECT_EQ(mail.id, "kept");
    std::string count = "kept", unread = "kept";
    EXPECT_EQ(m_client->getMsgNum(count, unread), 4);
    EXPECT_EQ(count, "kept");
  }
}

TEST_F(WebApiClientTest, FailedExchangesGive2AndTouchNothing) {
  for (const char* path : {"/user/info", "/goods.asmx/GetItems", "/msg/received", "/msg/sent", "/msg/system",
                           "/msg/get", "/msg/send", "/msg/delete", "/msg/count"})
    dropAt(path);
  tWebUserInfo info;
  info.id = "kept";
  EXPECT_EQ(m_client->getUserInfo("1", info), 2);
  EXPECT_EQ(info.id, "kept");
  tWebGoodsMap goods;
  EXPECT_EQ(m_client->getItemsByType("3", goods), 2);
  EXPECT_TRUE(goods.empty());
  // One page goes through all three list calls, so the single check of currentPage afterwards
  // covers them together.
  tWebMailPage page;
  page.currentPage = 5;
  EXPECT_EQ(m_client->getRcvMsgList("0", "1", "10", page), 2);
  EXPECT_EQ(m_client->getSendMsgList("1", "10", page), 2);
  EXPECT_EQ(m_client->getSysMsgList("0", "1", "10", page), 2);
  EXPECT_EQ(page.currentPage, 5);
  tWebMail mail;
  EXPECT_EQ(m_client->getMsg("1", mail), 2);
  EXPECT_EQ(m_client->sendMsg("t", "c", "1"), 2);
  EXPECT_EQ(m_client->deleteMsg(1, "1"), 2);
  std::string a = "kept", b = "kept";
  EXPECT_EQ(m_client->getMsgNum(a, b), 2);
  EXPECT_EQ(a, "kept");

  // No address at all is a failed exchange too.
  CWebApiClient bare{tWebAddresses()};
  // The addresses were passed explicitly and are empty. Each call answers with its own failure
  // code, 2 or -1, just as for a dropped connection.
  EXPECT_EQ(bare.loginShop(), 2);
  EXPECT_EQ(bare.loginPay("u", "d"), -1);
}

TEST_F(WebApiClientTest, GoodsMapTitlesDecodedLaterTypeWins) {
  // The map goes from decoded title to type id, and this title is used for types 1 and 3 to make
  // two items share a key.
  const std::string shoe = Co::CBase64::encode("\xd0\xac");  // GBK bytes stay as they are
  answer("/goods.asmx/GetItems", "{\"data\":{\"items\":[{\"typeid\":\"1\",\"title\":\"" + shoe +
                                     "\"},{\"typeid\":\"2\",\"title\":\"" + Co::CBase64::encode("hat") +
                                     "\"},{\"typeid\":\"3\",\"title\":\"" + shoe + "\"},{\"typeid\":4}]}}");
  tWebGoodsMap goods;
  ASSERT_EQ(m_client->getItems(goods), 1);
  // Four items leave three entries. The second shoe overwrites "1" with "3". The last item has no
  // title and its type id is a number, not a string, so both read as empty and give the entry of
  // two empty strings.
  EXPECT_EQ(goods, (tWebGoodsMap{{"", ""}, {"\xd0\xac", "3"}, {"hat", "2"}}));

  // "items" is an object here, not a list. That counts as success with nothing to add, not as a
  // wrong form.
  answer("/goods.asmx/GetItems", "{\"data\":{\"items\":{\"typeid\":\"1\"}}}");
  tWebGoodsMap none;
  EXPECT_EQ(m_client->getItemsByType("5", none), 1);
  EXPECT_TRUE(none.empty());
}

TEST_F(WebApiClientTest, MailBoxes) {
  const std::string hello = Co::CBase64::encode("\xc4\xe3\xba\xc3");  // GBK "你好", never converted
  // The second item has only an id; its absent members must read as empty strings without the line
  // being dropped.
  const std::string items = "[{\"id\":\"7\",\"title\":\"" + hello +
                            "\",\"ctime\":\"2026-01-02\",\"rtime\":\"2026-01-03\",\"sender\":\"Ann\","
                            "\"receiver\":\"Bob\"},{\"id\":\"8\"}]";
  const std::string page = mailJson("{\"totalpage\":4,\"curpage\":2,\"items\":" + items + "}");
  // All three boxes get the same document, so any difference between the results comes from how
  // the client reads each box.
  answer("/msg/received", page);
  answer("/msg/sent", page);
  answer("/msg/system", page);

  tWebMailPage inbox;
  ASSERT_EQ(m_client->getRcvMsgList("0", "2", "10", inbox), 1);
  EXPECT_EQ(inbox.totalPages, 4);
  EXPECT_EQ(inbox.currentPage, 2);
  ASSERT_EQ(inbox.lines.size(), 2u);
  EXPECT_EQ(inbox.lines[0].id, "7");
  EXPECT_EQ(inbox.lines[0].title, "\xc4\xe3\xba\xc3");
  EXPECT_EQ(inbox.lines[0].createTime, "2026-01-02");
  EXPECT_EQ(inbox.lines[0].readTime, "2026-01-03");
  EXPECT_EQ(inbox.lines[0].peer, "Ann");
  EXPECT_EQ(inbox.lines[1].id, "8");
  EXPECT_EQ(inbox.lines[1].title, "");

  // For sent mail the peer is the receiver, not the sender, and the read time stays empty although
  // the answer carries an "rtime".
  tWebMailPage sent;
  ASSERT_EQ(m_client->getSendMsgList("2", "10", sent), 1);
  ASSERT_EQ(sent.lines.size(), 2u);
  EXPECT_EQ(sent.lines[0].peer, "Bob");
  EXPECT_EQ(sent.lines[0].readTime, "");

  tWebMailPage system;
  // The list calls append to the lines already in the page: one existing line and two from the
  // answer make three, with the new ones starting at index 1. A caller that reuses a page must
  // clear its lines first.
  system.lines.resize(1);
  ASSERT_EQ(m_client->getSysMsgList("1", "2", "10", system), 1);
  ASSERT_EQ(system.lines.size(), 3u);  // appended
  EXPECT_EQ(system.lines[1].peer, "Ann");

  // A string in place of the list still gives 1, and the page numbers are read as usual.
  answer("/msg/received", mailJson("{\"totalpage\":1,\"curpage\":1,\"items\":\"none\"}"));
  tWebMailPage plain;
  ASSERT_EQ(m_client->getRcvMsgList("0", "1", "10", plain), 1);
  EXPECT_EQ(plain.totalPages, 1);
  EXPECT_TRUE(plain.lines.empty());
}

TEST_F(WebApiClientTest, MailCallsNeedExactlyThreeMembers) {
  const std::string data = "{\"totalpage\":1,\"curpage\":1,\"items\":[{\"id\":\"1\"}]}";
  // The count includes repeated names: version, state and two data members make four and are
  // refused, although only one name is new.
  const struct {
    const char* label;
    std::string json;
    int result;
  } cases[] = {
      {"three", mailJson(data), 1},
      {"a fourth member", "{\"version\":1,\"state\":0,\"data\":" + data + ",\"extra\":1}", 4},
      {"a repeated member", "{\"version\":1,\"state\":0,\"data\":" + data + ",\"data\":" + data + "}", 4},
      {"two", "{\"state\":0,\"data\":" + data + "}", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* path :
         {"/msg/received", "/msg/sent", "/msg/system", "/msg/get", "/msg/send", "/msg/delete", "/msg/count"})
      answer(path, c.json);
    // New pages for each case, since lines are appended and a reused page would spoil the size
    // check.
    tWebMailPage inbox, sent, system;
    EXPECT_EQ(m_client->getRcvMsgList("0", "1", "10", inbox), c.result);
    EXPECT_EQ(inbox.lines.size(), c.result == 1 ? 1u : 0u);
    EXPECT_EQ(m_client->getSendMsgList("1", "10", sent), c.result);
    EXPECT_EQ(m_client->getSysMsgList("0", "1", "10", system), c.result);
    tWebMail mail;
    // The data here has no mail fields at the top, yet the call succeeds; beyond the member count
    // it doesn't demand them.
    EXPECT_EQ(m_client->getMsg("1", mail), c.result);
    EXPECT_EQ(m_client->sendMsg("t", "c", "1"), c.result);
    EXPECT_EQ(m_client->deleteMsg(0, "1"), c.result);
    std::string a, b;
    // "data" carries no "scount" here, but it is an object.
    EXPECT_EQ(m_client->getMsgNum(a, b), c.result);
  }
}

TEST_F(WebApiClientTest, TheFirstMemberOfANameCounts) {
  answer("/msg/count", mailJson("{\"scount\":\"5\",\"scount\":\"9\",\"notread\":\"2\"}"));
  std::string count, unread;
  ASSERT_EQ(m_client->getMsgNum(count, unread), 1);
  EXPECT_EQ(count, "5");
  EXPECT_EQ(unread, "2");

  // Values of the wrong kind read as defaults without failing the call: the number 7 gives an
  // empty name and the string "9" gives 0 coins. The fraction in 2.9 is cut off, not rounded.
  answer("/user/info", "{\"Id\":\"1\",\"Id\":\"2\",\"Name\":7,\"GoldCoin\":\"9\",\"SilverCoin\":2.9}");
  tWebUserInfo info;
  ASSERT_EQ(m_client->getUserInfo("1", info), 1);
  EXPECT_EQ(info.id, "1");
  EXPECT_EQ(info.name, "");
  EXPECT_EQ(info.goldCoins, 0);
  EXPECT_EQ(info.silverCoins, 2);
}

// JSON written with single quotes.
std::string quoted(std::string json) {
  // Replaces every single quote, so a text passed through here can't contain an apostrophe.
  for (char& c : json)
    if (c == '\'') c = '"';
  return json;
}

TEST_F(WebApiClientTest, TheFirstMemberOfANameCountsAtEveryDepth) {
  // Holds just the two line fields that these cases vary, which keeps the table short.
  struct Line {
    std::string id, peer;
    bool operator==(const Line& o) const { return id == o.id && peer == o.peer; }
  };
  // A repeated member is skipped with everything inside it, so the nested 9 and 8 never replace 4
  // and 2, and reading goes on correctly after it. The first member decides even when its kind is
  // wrong: '7' as a string gives 0, and the later 5 is not used instead. Names are matched per
  // object, so each list item may have its own id.
  const struct {
    const char* label;
    std::string data;  // the inbox answer's "data"
    int32_t totalPages, currentPage;
    std::vector<Line> lines;
  } cases[] = {
      {"in a list item", "{'items':[{'id':'1','id':'2','sender':'a'}]}", 0, 0, {{"1", "a"}}},
      {"each item on its own", "{'items':[{'id':'1','id':'2'},{'id':'3','id':'4'}]}", 0, 0, {{"1", ""}, {"3", ""}}},
      {"a list", "{'items':[{'id':'1'}],'items':[{'id':'2'},{'id':'3'}]}", 0, 0, {{"1", ""}}},
      {"dropped with the names inside it",
       "{'totalpage':4,'totalpage':{'totalpage':9,'curpage':8},'curpage':2}",
       4,
       2,
       {}},
      {"dropped with a list inside it",
       "{'items':[{'id':'1','id':[{'id':'9'},[{}]],'sender':'a'}]}",
       0,
       0,
       {{"1", "a"}}},
      {"after a member holding the name", "{'totalpage':1,'x':{'totalpage':2},'totalpage':3}", 1, 0, {}},
      {"the first even of the wrong kind", "{'totalpage':'7','totalpage':5,'items':0,'items':[{}]}", 0, 0, {}},
      {"not across depths", "{'data':{'totalpage':7,'curpage':6},'totalpage':3}", 3, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    answer("/msg/received", mailJson(quoted(c.data)));
    tWebMailPage page;
    ASSERT_EQ(m_client->getRcvMsgList("0", "1", "10", page), 1);
    EXPECT_EQ(page.totalPages, c.totalPages);
    EXPECT_EQ(page.currentPage, c.currentPage);
    std::vector<Line> lines;
    for (const tWebMailLine& l : page.lines) lines.push_back({l.id, l.peer});
    EXPECT_TRUE(lines == c.lines);
  }
  // At the top a repeated name counts as a member: three members here.
  answer("/msg/received", quoted("{'state':0,'data':{'curpage':1},'data':{'curpage':2,'items':[{}]}}"));
  tWebMailPage page;
  ASSERT_EQ(m_client->getRcvMsgList("0", "1", "10", page), 1);
  // state and two data members make three, so the answer is accepted even without a version. The
  // first data wins: the page is 1, and the list in the second is ignored.
  EXPECT_EQ(page.currentPage, 1);
  EXPECT_TRUE(page.lines.empty());
}

// 30 000 lines, 900 KB, in one answer (its quotes left as they are: the document stays
// within the HTTP client's 1 MiB).
TEST_F(WebApiClientTest, ALargeMailListArrivesWhole) {
  const int kLines = 30000;
  std::string items;
  for (int i = 0; i < kLines; ++i)
    items += quoted(std::string(i ? "," : "") + "{'id':'" + std::to_string(i) + "','sender':'u" +
                    std::to_string(i % 97) + "'}");
  const std::string json = mailJson(quoted("{'totalpage':3,'curpage':1,'items':[") + items + "]}");
  // Guards the test itself: shorter lines or a smaller count would make it pass without trying a
  // large answer.
  ASSERT_GT(json.size(), 850000u);
  answerBody("/msg/received", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<string xmlns=\"http://tempuri.org/\">" +
                                  json + "</string>");
  tWebMailPage page;
  ASSERT_EQ(m_client->getRcvMsgList("0", "1", "10", page), 1);
  EXPECT_EQ(page.totalPages, 3);
  ASSERT_EQ(page.lines.size(), size_t(kLines));
  for (int i : {0, 1, 12345, kLines - 1}) {
    EXPECT_EQ(page.lines[size_t(i)].id, std::to_string(i));
    EXPECT_EQ(page.lines[size_t(i)].peer, "u" + std::to_string(i % 97));
  }
}

TEST_F(WebApiClientTest, ReadMail) {
  const std::string content = "\xc4\xda\xc8\xdd line\r\n2";
  // A single mail names its receiver "receive", while the list items use "receiver". Title and
  // content are Base64, which lets the line break and GBK bytes pass through JSON untouched.
  answer("/msg/get", mailJson("{\"id\":\"3\",\"title\":\"" + Co::CBase64::encode("\xb1\xea") +
                              "\",\"ctime\":\"t1\",\"receive\":\"Bob\",\"sender\":\"Ann\",\"content\":\"" +
                              Co::CBase64::encode(content) + "\"}"));
  tWebMail mail;
  ASSERT_EQ(m_client->getMsg("3", mail), 1);
  EXPECT_EQ(mail.id, "3");
  EXPECT_EQ(mail.title, "\xb1\xea");
  EXPECT_EQ(mail.createTime, "t1");
  EXPECT_EQ(mail.receiver, "Bob");
  EXPECT_EQ(mail.sender, "Ann");
  EXPECT_EQ(mail.content, content);

  // An array as data still gives 1 and leaves the mail as it was, so a result of 1 alone doesn't
  // prove that the mail was filled.
  answer("/msg/get", mailJson("[]"));
  tWebMail untouched;
  untouched.id = "kept";
  EXPECT_EQ(m_client->getMsg("3", untouched), 1);
  EXPECT_EQ(untouched.id, "kept");
}

TEST_F(WebApiClientTest, SendMailToNobodyAndMailCount) {
  // Only "-2" has a code of its own, 6, when sending mail. "-1" is treated like any other answer
  // that is not an object and gives 4.
  answer("/msg/send", "-2");
  EXPECT_EQ(m_client->sendMsg("t", "c", "404"), 6);
  answer("/msg/send", "-1");
  EXPECT_EQ(m_client->sendMsg("t", "c", "404"), 4);

  std::string count = "kept", unread = "kept";
  // Unlike getMsg, the mail count needs data to be an object. The next answer has three members
  // but calls the third "info", which is refused too.
  answer("/msg/count", mailJson("\"none\""));
  EXPECT_EQ(m_client->getMsgNum(count, unread), 4);
  answer("/msg/count", "{\"version\":1,\"state\":0,\"info\":{\"scount\":\"1\"}}");
  EXPECT_EQ(m_client->getMsgNum(count, unread), 4);
  EXPECT_EQ(count, "kept");
  answer("/msg/count", mailJson("{\"scount\":\"12\",\"notread\":\"3\"}"));
  EXPECT_EQ(m_client->getMsgNum(count, unread), 1);
  EXPECT_EQ(count, "12");
  EXPECT_EQ(unread, "3");
}

TEST_F(WebApiClientTest, NoSecretReachesTheLog) {
  // Opened before the secrets are used, so it records the log lines of all the calls below.
  testlog::Scope log;
  const std::string account = "secret-account", password = "secret-password", token = "secret-token";
  answer("/shop/login", token);
  m_client->setAccount(account);
  m_client->setPassword(password);
  ASSERT_EQ(m_client->loginShop(), 1);
  // The answer itself contains the token and can't be parsed, so an error message that quoted the
  // body would show it.
  answerBody("/msg/count", "<html>" + token + "</html>");
  std::string a, b;
  EXPECT_EQ(m_client->getMsgNum(a, b), 4);
  dropAt("/user/password");
  // Passes the secrets as arguments through a failing exchange, the path most likely to log
  // something.
  EXPECT_EQ(m_client->modifyPassword(account, password, password), -1);
  tWebUserInfo info;
  EXPECT_EQ(m_client->getUserInfo(account, info), 4);  // not scripted: a 404 page
  for (const testlog::Line& l : log.lines()) {
    EXPECT_EQ(l.text.find(account), std::string::npos) << l.text;
    EXPECT_EQ(l.text.find(password), std::string::npos) << l.text;
    EXPECT_EQ(l.text.find(token), std::string::npos) << l.text;
  }
}

TEST(WebAddressesTest, FromTheNetworkConfiguration) {
  testsupport::TempDir dir("webapi");
  _tFrameConfig config;
  // A configuration that has loaded nothing already holds these defaults; the file below must
  // replace them.
  EXPECT_EQ(tWebAddresses::from(config).payLoginPage, FRAME_DEFAULT_PAY_LOGIN_PAGE);
  EXPECT_EQ(tWebAddresses::from(config).goodsList, FRAME_DEFAULT_GOODS_LIST);
  EXPECT_EQ(config.usRoomLogoPort, 80);
  const std::string path = dir.write("netconfig.xml",
                                     "<Config><Web>"
                                     "<LoginShop Addr=\"http://shop/login\"/>"
                                     "<GetMsgNum Addr=\"http://msg/count\"/>"
                                     "<PayLoginPage Addr=\"http://pay/login.aspx?go=http://pay/Web/NetPay.aspx\"/>"
                                     "<GoodsList Addr=\"http://goods/goods.asmx/GetItems\"/>"
                                     "<RoomLogoSave Server=\"up\" ObjectName=\"/logo.aspx?\" Port=\"8080\"/>"
                                     "</Web></Config>");
  ASSERT_TRUE(Frame::loadNetConfig(path, config, false));
  const tWebAddresses a = tWebAddresses::from(config);
  EXPECT_EQ(a.loginShop, "http://shop/login");
  EXPECT_EQ(a.getMsgNum, "http://msg/count");
  EXPECT_EQ(a.payLoginPage, "http://pay/login.aspx?go=http://pay/Web/NetPay.aspx");
  EXPECT_EQ(a.goodsList, "http://goods/goods.asmx/GetItems");
  // The file has no entry for this address and there is no default, so it stays empty, and a call
  // to it counts as a failed exchange.
  EXPECT_EQ(a.sendMsg, "");
  EXPECT_EQ(config.usRoomLogoPort, 8080);
}

}  // namespace
