// The avatar, nickname, shop, bag and newbie-mission operations of the running
// plug-in after a lobby login against the loopback lobby peer. Each case runs in
// a process of its own.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "LobbyCommands.h"
#include "LobbyPeer.h"
#include "LobbySessionTest.h"
#include "RecordingListener.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/ThingQueue.h"

using rlkit::LobbyRequest;
using rlkit::waitUntil;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Wire commands of the lobby.
constexpr uint16_t kChangeNickName = 6;
constexpr uint16_t kCreateAvatar = 38;
constexpr uint16_t kChangeAvatar = 57;
constexpr uint16_t kBuyPack = 59;
constexpr uint16_t kGetPack = 60;
constexpr uint16_t kPackTimeout = 61;
constexpr uint16_t kDelPack = 62;
constexpr uint16_t kPresentPack = 63;
constexpr uint16_t kPresentGoods = 64;
constexpr uint16_t kUsePack = 73;
constexpr uint16_t kNewUserTask = 78;
constexpr uint16_t kTaskStep = 79;
constexpr uint16_t kTaskGift = 80;
constexpr uint16_t kPackClear = 86;
// The room link uses 1005 for something else, the entry of a player. Command numbers are to be
// read per link.
constexpr uint16_t kUpdateMyInfo = 1005;
constexpr uint16_t kGoodsChange = 1007;

// Thing names (GBK): "购买", "修改昵称", "提交新手任务", "使用道具".
constexpr char kBuyThing[] = "\xb9\xba\xc2\xf2";
// Written as bytes so that the expected texts don't depend on the encoding the source is compiled
// with.
constexpr char kNickThing[] = "\xd0\xde\xb8\xc4\xea\xc7\xb3\xc6";
constexpr char kTaskStepThing[] = "\xcc\xe1\xbd\xbb\xd0\xc2\xca\xd6\xc8\xce\xce\xf1";
constexpr char kUsePackThing[] = "\xca\xb9\xd3\xc3\xb5\xc0\xbe\xdf";

// Gives global id, goods id, text, count and value in that order, for example "9001/7/bought/7/0".
std::string item(const Net::_tNetBoughtItem& i) {
  return std::to_string(i.globalId) + "/" + std::to_string(i.goodsId) + "/" + i.text + "/" + std::to_string(i.count) +
         "/" + std::to_string(i.value);
}
// Has the same order as the braces in the cases: {70000, 0, 602} becomes "70000/0/602".
std::string part(const Net::_tNetAvatarPart& p) {
  return std::to_string(p.id) + "/" + std::to_string(p.kind) + "/" + std::to_string(p.itemId);
}

// Keeps the lists the recording listener only counts.
class Listener : public rlkit::RecordingListener {
 public:
  // The list is stored before the base records the call, so it is there when waitCall returns. A
  // later bought or present list replaces it.
  void _onBuyGoods2(const std::vector<Net::_tNetBoughtItem>& goods) override {
    keep(m_items, goods);
    RecordingListener::_onBuyGoods2(goods);
  }
  void _onPresentGoods2(int idx, const std::vector<Net::_tNetBoughtItem>& goods) override {
    keep(m_items, goods);
    RecordingListener::_onPresentGoods2(idx, goods);
  }
  void onCreateAvatar(int failed, const std::string& text, const std::string& nickname, const std::string& model,
                      const std::vector<Net::_tNetAvatarPart>& parts) override {
    keep(m_parts, parts);
    RecordingListener::onCreateAvatar(failed, text, nickname, model, parts);
  }
  // Shares m_parts with onCreateAvatar, so parts() shows the parts of whichever report came last.
  void onChangeAvatar(int failed, const std::string& text, int value, const std::string& model,
                      const std::vector<Net::_tNetAvatarPart>& parts) override {
    keep(m_parts, parts);
    RecordingListener::onChangeAvatar(failed, text, value, model, parts);
  }
  void _addBagInfo(int count1, int count2, const std::vector<Net::_tNetBagItem>& items) override {
    {
      std::lock_guard<std::mutex> hold(m_keep);
      // Items are appended here, not replaced, so bag() shows everything handed over so far,
      // across several calls.
      for (const Net::_tNetBagItem& i : items)
        m_bag.push_back(std::to_string(i.globalId) + "/" + std::to_string(i.goodsId));
    }
    RecordingListener::_addBagInfo(count1, count2, items);
  }
  void _expiredBagItem(const std::vector<int>& ids) override {
    {
      std::lock_guard<std::mutex> hold(m_keep);
      // Replaced as a whole: ids() shows the last notice and not a sum of them.
      m_ids = ids;
    }
    RecordingListener::_expiredBagItem(ids);
  }

  // The items of the last bought or present list.
  std::vector<std::string> items() {
    std::lock_guard<std::mutex> hold(m_keep);
    return m_items;
  }
  std::vector<std::string> parts() {
    std::lock_guard<std::mutex> hold(m_keep);
    return m_parts;
  }
  std::vector<std::string> bag() {
    std::lock_guard<std::mutex> hold(m_keep);
    return m_bag;
  }
  std::vector<int> ids() {
    std::lock_guard<std::mutex> hold(m_keep);
    return m_ids;
  }

 private:
  // Chosen by the element type; like the overload for parts, it clears the target first, so an
  // empty list leaves no old entries behind.
  void keep(std::vector<std::string>& out, const std::vector<Net::_tNetBoughtItem>& in) {
    std::lock_guard<std::mutex> hold(m_keep);
    out.clear();
    for (const auto& i : in) out.push_back(item(i));
  }
  void keep(std::vector<std::string>& out, const std::vector<Net::_tNetAvatarPart>& in) {
    std::lock_guard<std::mutex> hold(m_keep);
    out.clear();
    for (const auto& p : in) out.push_back(part(p));
  }

  std::mutex m_keep;
  std::vector<std::string> m_items, m_parts, m_bag;
  std::vector<int> m_ids;
};

// Big-endian readers of a request's fields.
struct Fields {
  // Keeps a reference to the request's bytes and not a copy, so the request has to outlive the
  // reader and must not be filled anew while it is in use.
  explicit Fields(const LobbyRequest& request) : b(request.fields) {}
  // Reading past the end gives 0 instead of failing. An expected 0 therefore doesn't prove that
  // the field was sent; done() or the values around it have to do that.
  uint32_t u8() { return at < b.size() ? b[at++] : 0; }
  uint32_t u16() {
    // The high byte is read in a statement of its own, because C++ doesn't fix which side of | is
    // evaluated first. The bytes 1 and 2 give 1 * 256 + 2 = 258.
    const uint32_t hi = u8();
    return (hi << 8) | u8();
  }
  uint32_t u32() {
    // The upper half is taken first for the same reason as in u16().
    const uint32_t hi = u16();
    return (hi << 16) | u16();
  }
  std::string text() {
    // A 16-bit length comes before the bytes. If it claims more than is left, the text ends with
    // the data.
    const uint32_t n = u16();
    std::string out;
    for (uint32_t i = 0; i < n && at < b.size(); ++i) out.push_back(static_cast<char>(b[at++]));
    return out;
  }
  // True only when the reads have used up the request exactly. It catches extra fields at the end,
  // which the separate reads would miss.
  bool done() const { return at == b.size(); }
  const rlkit::Bytes& b;
  size_t at = 0;
};

// Fixture with two ways to start: loggedIn() leaves the bag unloaded, loggedInWithBag() has it
// loaded. The choice matters, since buying depends on it. Both clear the listener at the end, so a
// case counts just its own calls.
class ShopFlowTest : public LobbySessionTest<Listener> {
 protected:
  // The account and lobby logins without a bag: the bag counts as not loaded.
  void loggedIn(const rlkit::LobbyLogin& login = rlkit::LobbyLogin()) {
    accountLogin();
    lobbyLogin(login);
    listener.clear();
  }
  // The lobby login of a player with avatar parts, whose bag comes with these
  // (global id, goods id) items.
  void loggedInWithBag(const std::vector<std::pair<int32_t, uint16_t>>& items = {}) {
    accountLogin();
    rlkit::LobbyLogin login;
    // With avatar parts in the login the plug-in asks for the bag before it reports the login; the
    // plain login above doesn't wait for one.
    login.avatar = {101, 102};
    startLobby(login);
    ASSERT_TRUE(lobbyPeer.answerSystemBroad());
    // The 500 and 600 are the two balances the player starts with.
    ASSERT_TRUE(lobbyPeer.answerPartInfo(login.idx, 500, 600, 7));
    LobbyRequest request;
    ASSERT_TRUE(lobbyPeer.expect(kGetPack, request));
    // The bag has to be answered before the wait for onLoginLobby, which isn't reported until it
    // has come.
    ASSERT_TRUE(answerPack(items));
    ASSERT_TRUE(listener.waitCall("onLoginLobby"));
    ASSERT_TRUE(ac::CLinkState::instance().packLoaded);
    ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(4) == 1; }));
    quietLists();
    listener.clear();
  }
  bool answerPack(const std::vector<std::pair<int32_t, uint16_t>>& items) {
    rlkit::Bytes fields;
    // The number of items is written twice, ahead of the items themselves: two items give 2, 2 and
    // then their entries.
    peer::PutU32(fields, uint32_t(items.size()));
    peer::PutU32(fields, uint32_t(items.size()));
    for (const auto& i : items) rlkit::PutPackItem(fields, i.first, i.second);
    // Sent with sequence 0, not tied to a request, so the same helper serves the login, the avatar
    // and the clear notice.
    return lobbyPeer.send(kGetPack, 0, fields);
  }
  bool answerBuy(const LobbyRequest& request, const std::string& list, const std::string& message) {
    rlkit::Bytes fields;
    // Code 0 for success, then the two balances after the purchase. The list is text with one
    // "[global id,goods id]" per piece, and the message ends up as the text of the reported items.
    peer::PutU32(fields, 0);
    peer::PutU32(fields, 400);
    peer::PutU32(fields, 550);
    peer::PutText(fields, list);
    peer::PutText(fields, message);
    return lobbyPeer.send(kBuyPack, request.sequence, fields);
  }
  // The (goods id, amount) entries of a BuyPack request.
  std::vector<std::pair<uint32_t, uint32_t>> entries(const LobbyRequest& request) {
    Fields f(request);
    std::vector<std::pair<uint32_t, uint32_t>> out;
    const uint32_t n = f.u8();
    for (uint32_t i = 0; i < n; ++i) {
      // Read in its own statement: the order in which the arguments of emplace_back are evaluated
      // isn't fixed, and the id comes before the amount on the wire.
      const uint32_t id = f.u16();
      out.emplace_back(id, f.u8());
    }
    return out;
  }
  ac::PlayerRecord own() {
    ac::PlayerRecord record;
    // Fills a local copy, so what is compared later is the state at the time of this call.
    ac::CMngData::instance().getPlayerRecord(ac::CMngData::instance().ownIdx(), record);
    return record;
  }
  void noRequest() {
    LobbyRequest request;
    // Absence is judged over 200 ms. The command is printed if a request does come, and that
    // request is then gone from the peer.
    EXPECT_FALSE(lobbyPeer.next(request, 200)) << "command " << request.command;
  }
  // A createAvatar answered, with the bag it asks for afterwards.
  void createAvatarAnswered(const std::string& name, const std::string& model,
                            const std::vector<Net::_tNetAvatarPart>& parts, LobbyRequest& request) {
    // Taken before the call, so the helper can be used several times in one case and waits for the
    // report of its own call.
    const int before = listener.count("onCreateAvatar");
    net->createAvatar(name, model, parts);
    ASSERT_TRUE(lobbyPeer.expect(kCreateAvatar, request));
    ASSERT_TRUE(lobbyPeer.answerResult(request, 0));
    LobbyRequest pack;
    // A created avatar leads to a new request for the bag, and the report comes after that is
    // answered. The caller gets the avatar request back to check its fields.
    ASSERT_TRUE(lobbyPeer.expect(kGetPack, pack));
    ASSERT_TRUE(answerPack({}));
    ASSERT_TRUE(listener.waitCall("onCreateAvatar", before + 1));
  }
};

}  // namespace

TEST_F(ShopFlowTest, BuyGoodsMergesEqualGoodsAndReportsTheFirstGlobalIdOfEach) {
  loggedInWithBag();
  // The two entries for goods 7 are added up, 3 + 4 = 7, and leave as one.
  net->buyGoods({{7, 3}, {7, 4}});
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kBuyPack, request));
  EXPECT_EQ(entries(request), (std::vector<std::pair<uint32_t, uint32_t>>{{7, 7}}));
  // Goods 8 was not asked for and is left out.
  ASSERT_TRUE(answerBuy(request, "[9001,7][9002,7][9003,8]", "bought"));
  ASSERT_TRUE(listener.waitCall("_onBuyGoods2"));
  EXPECT_EQ(rowsOf({"_onBuyGoods", "_onBuyGoods2"}),
            (Rows{{"_onBuyGoods", "0", "", "400", "550"}, {"_onBuyGoods2", "list:1"}}));
  // 9001 and 9002 are both of goods 7, so they become one item with the first global id and the
  // count 7 that was asked for, not the 2 pieces listed.
  EXPECT_EQ(listener.items(), (std::vector<std::string>{"9001/7/bought/7/0"}));
  // The first balance of the answer, 400, is also written into the own record.
  EXPECT_EQ(own().ownTail[1], 400u);
}

TEST_F(ShopFlowTest, BuyGoodsBeforeTheBagHasLoadedIsSentAndFailsWith153) {
  loggedIn();
  ASSERT_FALSE(ac::CLinkState::instance().packLoaded);
  net->buyGoods({{7, 1}});
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kBuyPack, request));
  // The peer gives no answer, so the failure comes from the plug-in itself although the request
  // has already gone out.
  ASSERT_TRUE(listener.waitCall("_onBuyGoods"));
  EXPECT_EQ(argsOf("_onBuyGoods"), (std::vector<std::string>{"1", text(153, kBuyThing), "0", "0"}));
  EXPECT_EQ(listener.count("_onBuyGoods2"), 0);
}

TEST_F(ShopFlowTest, SummedQuantitiesFitTheEightBitEntryOrAreRefused) {
  loggedInWithBag();
  struct Case {
    std::vector<Net::_tNetGoodsItem> goods;
    bool sent;
  };
  // The amount travels in one byte. 200 + 55 = 255 just fits, 200 + 100 = 300 doesn't, and in the
  // last case the 256 of goods 9 stops the whole order, including goods 5 with its 1.
  const std::vector<Case> cases = {
      {{{7, 200}, {7, 55}}, true},
      {{{7, 200}, {7, 100}}, false},
      {{{5, 1}, {9, 256}}, false},
  };
  int reported = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.goods.back().count));
    net->buyGoods(c.goods);
    if (c.sent) {
      LobbyRequest request;
      ASSERT_TRUE(lobbyPeer.expect(kBuyPack, request));
      EXPECT_EQ(entries(request), (std::vector<std::pair<uint32_t, uint32_t>>{{7, 255}}));
      ASSERT_TRUE(answerBuy(request, "[9001,7]", "bought"));
    }
    // Counted over sent and refused orders alike, since either way one report is made.
    ASSERT_TRUE(listener.waitCall("_onBuyGoods", ++reported));
    if (c.sent) {
      EXPECT_EQ(argsOf("_onBuyGoods", reported), (std::vector<std::string>{"0", "", "400", "550"}));
    } else {
      EXPECT_EQ(argsOf("_onBuyGoods", reported), (std::vector<std::string>{"1", text(150, kBuyThing), "0", "0"}));
      noRequest();
    }
  }
  EXPECT_TRUE(folder.logHas("goods 7: the quantity is above 255"));
  EXPECT_TRUE(folder.logHas("goods 9: the quantity is above 255"));
}

TEST_F(ShopFlowTest, MoreThanTenDistinctGoodsAreRefusedWith150) {
  loggedInWithBag();
  std::vector<Net::_tNetGoodsItem> goods;
  // Eleven different ids, so merging can't bring the order down to the limit of ten.
  for (int i = 1; i <= 11; ++i) goods.push_back({i, 1});
  net->buyGoods(goods);
  ASSERT_TRUE(listener.waitCall("_onBuyGoods"));
  EXPECT_EQ(argsOf("_onBuyGoods"), (std::vector<std::string>{"1", text(150, kBuyThing), "0", "0"}));
  noRequest();
}

TEST_F(ShopFlowTest, GiveGoodsPresentsToTheReceiverAndWaitsForHisReply) {
  loggedInWithBag();
  net->giveGoods(42, {{7, 1}});
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kPresentPack, request));
  Fields f(request);
  EXPECT_EQ(f.u32(), 42u);
  EXPECT_EQ(f.u16(), 7u);
  // The same reply is sent twice with the request's sequence, first for receiver 41 and then for
  // 42. The single row expected below shows that the receiver is compared too and the one for 41
  // is passed over.
  for (uint32_t receiver : {41u, 42u}) {
    rlkit::Bytes fields;
    for (uint32_t v : {0u, 300u, 450u, receiver}) peer::PutU32(fields, v);
    ASSERT_TRUE(lobbyPeer.send(kPresentPack, request.sequence, fields));
  }
  ASSERT_TRUE(listener.waitCall("_onPresentGoods"));
  EXPECT_EQ(rowsOf({"_onPresentGoods"}), (Rows{{"_onPresentGoods", "0", "", "300", "450"}}));
}

TEST_F(ShopFlowTest, CreateAvatarReportsTheNameModelAndPartsThenTheGroups) {
  accountLogin();
  rlkit::LobbyLogin login;
  // The login is made with cached groups because creating an avatar reports them again; the clear
  // below drops the rows from the login itself.
  login.groupVersion = 5;
  groupsLogin(login, {{1, "Pop", 0}, {2, "Rock", 1}}, {{301}, {302}});
  ASSERT_TRUE(lobbyPeer.answerPartInfo(login.idx));
  ASSERT_TRUE(listener.waitCall("onLoginLobby"));
  quietLists();
  listener.clear();

  LobbyRequest request;
  // The parts are given with kind 3 before kind 1, the reverse of the order in which they are sent
  // and reported.
  createAvatarAnswered("Singer", "xiawa", {{0, 3, 501}, {0, 1, 502}}, request);
  Fields f(request);
  EXPECT_EQ(f.text(), "Singer");
  EXPECT_EQ(f.u8(), 1u) << "xiawa";
  EXPECT_EQ(f.u8(), 2u);
  // Grouped by kind; a created avatar sends no part ids.
  EXPECT_EQ(f.u16(), 502u);
  EXPECT_EQ(f.u16(), 1u);
  EXPECT_EQ(f.u16(), 501u);
  EXPECT_EQ(f.u16(), 3u);
  // Two 16-bit values per part and then the end: had the part ids been sent, bytes would be left
  // over.
  EXPECT_TRUE(f.done());
  ASSERT_TRUE(listener.waitCall("addRoomGroup", 2));
  EXPECT_EQ(rowsOf({"onCreateAvatar", "addRoomGroup"}), (Rows{{"onCreateAvatar", "0", "", "Singer", "xiawa", "list:2"},
                                                              {"addRoomGroup", "1", "Pop", "true", "list:1"},
                                                              {"addRoomGroup", "2", "Rock", "false", "list:1"}}));
  EXPECT_EQ(listener.parts(), (std::vector<std::string>{"0/1/502", "0/3/501"}));
  const ac::PlayerRecord me = own();
  EXPECT_EQ(std::string(me.user.textB), "Singer");
  EXPECT_EQ(me.avatarSex, 1);
  EXPECT_EQ(me.avatarPartCount, 2);
  // The record holds the items in the sorted order as well, so 502 of kind 1 comes first.
  EXPECT_EQ(me.avatarItems[0], 502);
}

TEST_F(ShopFlowTest, AnAvatarNameOfSixteenCharactersStaysWholeAndALongerOneKeepsFifteen) {
  loggedIn();
  const std::string sixteen = "abcdefghijklmnop";
  // Sixteen characters pass whole, but seventeen are cut to fifteen and not to sixteen. The limit
  // and the cut length differ by one.
  const std::vector<std::pair<std::string, std::string>> cases = {{sixteen, sixteen},
                                                                  {sixteen + "q", sixteen.substr(0, 15)}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    LobbyRequest request;
    createAvatarAnswered(c.first, "yadang", {{0, 1, 700}}, request);
    ++n;
    // The same name is checked in the request, in the report and in the stored data, so the cut
    // must have been made before all three.
    EXPECT_EQ(Fields(request).text(), c.second);
    EXPECT_EQ(argsOf("onCreateAvatar", n)[2], c.second);
    EXPECT_EQ(std::string(ac::CMngData::instance().avatarName()), c.second);
  }
}

TEST_F(ShopFlowTest, AnAvatarWithAnUnknownModelIsRefusedWithoutARequest) {
  loggedIn();
  // Model names are matched by case: "yadang" is taken in the other cases, "Yadang" is unknown.
  net->createAvatar("Singer", "Yadang", {{0, 1, 700}});
  ASSERT_TRUE(listener.waitCall("onCreateAvatar"));
  EXPECT_EQ(argsOf("onCreateAvatar")[0], "1");
  noRequest();
}

TEST_F(ShopFlowTest, ChangeAvatarSendsThePartIdsAndReportsTheValue) {
  loggedInWithBag();
  // Both part ids are above 65535, so they would come back altered if they were written into a
  // 16-bit field.
  net->changeAvatar(77, "yadang", {{90001, 2, 601}, {70000, 0, 602}});
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kChangeAvatar, request));
  Fields f(request);
  EXPECT_EQ(f.u8(), 0u);
  EXPECT_EQ(f.u8(), 2u);
  // Sorted by kind, the part of kind 0 leads although it was given second. Unlike in a creation,
  // each part is followed by its 32-bit id.
  for (uint32_t v : {602u, 0u}) EXPECT_EQ(f.u16(), v);
  EXPECT_EQ(f.u32(), 70000u);
  for (uint32_t v : {601u, 2u}) EXPECT_EQ(f.u16(), v);
  EXPECT_EQ(f.u32(), 90001u);
  EXPECT_TRUE(f.done());
  ASSERT_TRUE(lobbyPeer.answerResult(request, 0));
  ASSERT_TRUE(listener.waitCall("onChangeAvatar"));
  // The 77 isn't in the request, which was read to its end above. It is held by the plug-in and
  // returned with the report.
  EXPECT_EQ(argsOf("onChangeAvatar"), (std::vector<std::string>{"0", "", "77", "yadang", "list:2"}));
  EXPECT_EQ(listener.parts(), (std::vector<std::string>{"70000/0/602", "90001/2/601"}));
  EXPECT_EQ(own().avatarItems[1], 601);
}

TEST_F(ShopFlowTest, ChangeAvatarRefusedByTheServerReportsItsText) {
  loggedInWithBag();
  net->changeAvatar(77, "yadang", {{1, 2, 601}});
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kChangeAvatar, request));
  ASSERT_TRUE(lobbyPeer.answerResult(request, 1));
  ASSERT_TRUE(listener.waitCall("onChangeAvatar"));
  // The server's code 1 becomes text 2032 for this operation. The value, model and parts are
  // reported empty and not as they were asked for.
  EXPECT_EQ(argsOf("onChangeAvatar"),
            (std::vector<std::string>{"1", text(2032, "\xbb\xbb\xd7\xb0"), "0", "", "list:0"}));
}

TEST_F(ShopFlowTest, ChangeNickNameAnsweredTakesTheNewName) {
  loggedIn();
  net->changeNickName(3, "NewName");
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kChangeNickName, request));
  Fields f(request);
  EXPECT_EQ(f.u32(), 3u);
  EXPECT_EQ(f.text(), "NewName");
  rlkit::Bytes fields;
  // The reply is the code followed by the name, which then goes into the report and into the own
  // record.
  peer::PutU32(fields, 0);
  peer::PutText(fields, "NewName");
  ASSERT_TRUE(lobbyPeer.send(kChangeNickName, request.sequence, fields));
  ASSERT_TRUE(listener.waitCall("onFeedbackChangeNickname"));
  EXPECT_EQ(argsOf("onFeedbackChangeNickname"), (std::vector<std::string>{"0", text(0, kNickThing), "NewName"}));
  EXPECT_EQ(std::string(own().user.textB), "NewName");
}

TEST_F(ShopFlowTest, ChangeNickNameRefusedWithTheLobbyDownReports147) {
  loggedIn();
  lobbyPeer.close();
  // Waits until the plug-in knows that the link is down; before that the request might still be
  // queued and no refusal would come.
  ASSERT_TRUE(listener.waitCall("onLogoutLobby"));
  net->changeNickName(3, "NewName");
  ASSERT_TRUE(listener.waitCall("onFeedbackChangeNickname"));
  EXPECT_EQ(argsOf("onFeedbackChangeNickname"), (std::vector<std::string>{"1", text(147, kNickThing), ""}));
}

TEST_F(ShopFlowTest, DelPackSendsOneIdAndReportsIt) {
  loggedInWithBag({{5001, 7}});
  net->delPack(5001);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kDelPack, request));
  Fields f(request);
  // The request has room for several ids, with a count byte ahead; a single deletion sends 1 and
  // then the id.
  EXPECT_EQ(f.u8(), 1u);
  EXPECT_EQ(f.u32(), 5001u);
  ASSERT_TRUE(lobbyPeer.answerResult(request, 0));
  ASSERT_TRUE(listener.waitCall("_onDeleteBagItem"));
  EXPECT_EQ(argsOf("_onDeleteBagItem"), (std::vector<std::string>{"0", "", "5001"}));
}

TEST_F(ShopFlowTest, UsePackReportsTheReplyOrItsRefusal) {
  loggedInWithBag({{5001, 7}});
  const std::vector<std::pair<int32_t, std::vector<std::string>>> cases = {
      {0, {"0", "", "5001"}}, {1, {"1", text(2042, kUsePackThing), "5001"}}};
  int n = 0;
  for (const auto& c : cases) {
    net->usePack(5001);
    LobbyRequest request;
    ASSERT_TRUE(lobbyPeer.expect(kUsePack, request));
    EXPECT_EQ(rlkit::FieldU32(request, 0), 5001u);
    ASSERT_TRUE(lobbyPeer.answerResult(request, c.first));
    ASSERT_TRUE(listener.waitCall("_onUseBagItem", ++n));
    EXPECT_EQ(argsOf("_onUseBagItem", n), c.second);
  }
}

TEST_F(ShopFlowTest, TakePackItemsHandsOverThePendingItemsOnce) {
  loggedInWithBag({{5001, 7}, {5002, 8}});
  net->takePackItems(0);
  ASSERT_TRUE(listener.waitCall("_addBagInfo"));
  EXPECT_EQ(argsOf("_addBagInfo"), (std::vector<std::string>{"2", "2", "list:2"}));
  EXPECT_EQ(listener.bag(), (std::vector<std::string>{"5001/7", "5002/8"}));
  // The items came with the login and were held until asked for. Handing them over empties the
  // store, so the second call still reports, but with nothing in it.
  EXPECT_EQ(ac::CMngData::instance().pendingItemCount(), 0u);
  net->takePackItems(0);
  ASSERT_TRUE(listener.waitCall("_addBagInfo", 2));
  EXPECT_EQ(argsOf("_addBagInfo", 2), (std::vector<std::string>{"0", "0", "list:0"}));
}

TEST_F(ShopFlowTest, BagNoticesExpireClearAndChangeTheBag) {
  loggedInWithBag();
  rlkit::Bytes expired;
  // A count of 2 and then the two ids.
  for (uint32_t v : {2u, 11u, 12u}) peer::PutU32(expired, v);
  ASSERT_TRUE(lobbyPeer.send(kPackTimeout, 0, expired));
  ASSERT_TRUE(listener.waitCall("_expiredBagItem"));
  EXPECT_EQ(listener.ids(), (std::vector<int>{11, 12}));
  EXPECT_TRUE(folder.logHas("bag time out:11"));
  EXPECT_TRUE(folder.logHas("bag time out:12"));

  // The clear notice asks for the bag and clears it at the client once it came.
  ASSERT_TRUE(lobbyPeer.send(kPackClear, 0, {}));
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kGetPack, request));
  // Lets the notice be worked off first; that no clear has been reported by then shows it waits
  // for the new bag.
  settle(1);
  EXPECT_EQ(listener.count("_clearBagInfo"), 0);
  ASSERT_TRUE(answerPack({{6001, 9}}));
  ASSERT_TRUE(listener.waitCall("_clearBagInfo"));
  // The new bag's item is held for the next takePackItems and isn't handed over by the clear.
  EXPECT_EQ(ac::CMngData::instance().pendingItemCount(), 1u);

  ASSERT_TRUE(lobbyPeer.send(kGoodsChange, 0, {}));
  ASSERT_TRUE(listener.waitCall("changeGoods"));
}

TEST_F(ShopFlowTest, APresentNoticeReportsTheSenderAndOneItem) {
  loggedIn();
  rlkit::Bytes fields;
  // Sender, goods id in 16 bits, global id and text. No amount is sent; the item is reported with
  // count 1.
  peer::PutU32(fields, 33);
  peer::PutU16(fields, 7);
  peer::PutU32(fields, 9100);
  peer::PutText(fields, "2026-12-20");
  ASSERT_TRUE(lobbyPeer.send(kPresentGoods, 0, fields));
  ASSERT_TRUE(listener.waitCall("_onPresentGoods2"));
  EXPECT_EQ(argsOf("_onPresentGoods2"), (std::vector<std::string>{"33", "list:1"}));
  EXPECT_EQ(listener.items(), (std::vector<std::string>{"9100/7/2026-12-20/1/0"}));
}

TEST_F(ShopFlowTest, ATaskStepOutsideOneToFiveSendsNothing) {
  loggedIn();
  int n = 0;
  // The nearest values on either side of the permitted 1 to 5.
  for (int taskStep : {0, 6}) {
    SCOPED_TRACE(taskStep);
    net->submitTaskStep(taskStep);
    ASSERT_TRUE(listener.waitCall("onMissionStepComplete", ++n));
    // The leading "-1" is the mission step, unknown because it wasn't asked for; the "1" marks the
    // failure.
    EXPECT_EQ(argsOf("onMissionStepComplete", n),
              (std::vector<std::string>{"-1", "1", text(-1, kTaskStepThing), "0", "0"}));
    noRequest();
  }
}

TEST_F(ShopFlowTest, TaskStepFiveAsksForTheGiftFirstAndReportsItAsAPresent) {
  loggedIn();
  net->submitTaskStep(5);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kTaskGift, request));
  EXPECT_EQ(Fields(request).u16(), 5u);
  rlkit::Bytes gift;
  peer::PutU32(gift, 0);
  peer::PutU32(gift, 612);   // item
  peer::PutU32(gift, 8800);  // object
  peer::PutText(gift, "2026-12-31");
  ASSERT_TRUE(lobbyPeer.send(kTaskGift, request.sequence, gift));
  // The request for the step is expected after the gift has been answered, and it carries the same
  // number 5.
  ASSERT_TRUE(lobbyPeer.expect(kTaskStep, request));
  EXPECT_EQ(Fields(request).u16(), 5u);
  ASSERT_TRUE(listener.waitCall("_onPresentGoods2"));
  EXPECT_EQ(argsOf("_onPresentGoods2"), (std::vector<std::string>{"10000", "list:1"}));
  // On the wire the item 612 comes before the object 8800, in the report the object leads as the
  // global id. The value is 3, while the present notice above gives 0.
  EXPECT_EQ(listener.items(), (std::vector<std::string>{"8800/612/2026-12-31/1/3"}));
}

TEST_F(ShopFlowTest, AKnownMissionStepAdvancesWhenAStepIsDone) {
  loggedIn();
  net->getNewUserTask();
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kNewUserTask, request));
  rlkit::Bytes known;
  // The reply names the last step done, so the one to start is 3 + 1 = 4.
  peer::PutU16(known, 3);
  ASSERT_TRUE(lobbyPeer.send(kNewUserTask, request.sequence, known));
  ASSERT_TRUE(listener.waitCall("onMissionStepStart"));
  EXPECT_EQ(argsOf("onMissionStepStart"), (std::vector<std::string>{"4"}));
  EXPECT_TRUE(folder.logHas("MissionStep:4!"));

  net->submitTaskStep(4);
  ASSERT_TRUE(lobbyPeer.expect(kTaskStep, request));
  rlkit::Bytes done;
  for (uint32_t v : {0u, 1u, 2u, 0u, 0u}) peer::PutU32(done, v);
  ASSERT_TRUE(lobbyPeer.send(kTaskStep, request.sequence, done));
  ASSERT_TRUE(listener.waitCall("onMissionStepComplete"));
  EXPECT_EQ(argsOf("onMissionStepComplete"),
            (std::vector<std::string>{"4", "0", text(0, kTaskStepThing), "500", "600"}));
  // The step advances once the report is made.
  EXPECT_TRUE(waitUntil([] { return ac::CMngData::instance().missionStep() == 4; }));

  // Known now: nothing is asked, the next step is reported.
  net->getNewUserTask();
  ASSERT_TRUE(listener.waitCall("onMissionStepStart", 2));
  // The held step is now 4, so 4 + 1 = 5 is reported without asking the lobby.
  EXPECT_EQ(argsOf("onMissionStepStart", 2), (std::vector<std::string>{"5"}));
  noRequest();
}

// A mission's answer reports the balances held; the lobby's notice that the own information
// changed, which follows the reward, reads them again and reports the new ones.
TEST_F(ShopFlowTest, TheOwnInfoNoticeAfterAMissionRewardReportsTheNewBalances) {
  loggedIn();
  net->getNewUserTask();
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kNewUserTask, request));
  rlkit::Bytes none;
  // With no step done yet the first one, 0 + 1 = 1, is started.
  peer::PutU16(none, 0);
  ASSERT_TRUE(lobbyPeer.send(kNewUserTask, request.sequence, none));
  ASSERT_TRUE(listener.waitCall("onMissionStepStart"));
  net->submitTaskStep(1);
  ASSERT_TRUE(lobbyPeer.expect(kTaskStep, request));
  rlkit::Bytes done;
  for (uint32_t v : {0u, 1u, 0u, 500u, 0u}) peer::PutU32(done, v);
  ASSERT_TRUE(lobbyPeer.send(kTaskStep, request.sequence, done));
  ASSERT_TRUE(listener.waitCall("onMissionStepComplete"));
  // The answer carries a 500, yet the balances shown are still those held since the login.
  EXPECT_EQ(argsOf("onMissionStepComplete"),
            (std::vector<std::string>{"1", "0", text(0, kTaskStepThing), "500", "600"}));
  ASSERT_TRUE(lobbyPeer.send(kUpdateMyInfo, 0, {}));
  // The notice has no content of its own. The user information is asked for again, and the part
  // information answered after it brings the new balance of 1000.
  ASSERT_TRUE(lobbyPeer.expect(lobbycmd::kUserInfo, request));
  ASSERT_TRUE(lobbyPeer.answerUserInfo(900));
  ASSERT_TRUE(lobbyPeer.answerPartInfo(900, 1000, 600, 7));
  ASSERT_TRUE(listener.waitCall("changeCoin"));
  EXPECT_EQ(argsOf("changeCoin"), (std::vector<std::string>{"1000", "600"}));
}

TEST_F(ShopFlowTest, AnUnknownMissionStepIsReportedAsMinusOneAndNeverAdvanced) {
  loggedIn();
  // Submitted without getNewUserTask before it, so the plug-in holds no step yet.
  net->submitTaskStep(2);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kTaskStep, request));
  rlkit::Bytes done;
  for (uint32_t v : {0u, 0u, 0u, 0u, 0u}) peer::PutU32(done, v);
  ASSERT_TRUE(lobbyPeer.send(kTaskStep, request.sequence, done));
  ASSERT_TRUE(listener.waitCall("onMissionStepComplete"));
  EXPECT_EQ(argsOf("onMissionStepComplete")[0], "-1");
  EXPECT_EQ(argsOf("onMissionStepComplete")[1], "0");
  // A known step advances after its report, so the check has to wait that long too before it can
  // show that -1 stays.
  settle(1);
  EXPECT_EQ(ac::CMngData::instance().missionStep(), -1);
}
