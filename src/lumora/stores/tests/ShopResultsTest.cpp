// What the shop's finished requests show: the routing of every type to the current
// state's events, the window records, the follow-up requests, the present transaction,
// the take-off of parts the bag lost, the coin and cart rules and the try-on outfits.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "StoreFixture.h"
#include "clientkit/Doubles.h"
#include "gui/GuiRecords.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CStorageDb.h"
#include "lumora/transactions/RoomTransactions.h"
#include "net/NetRecords.h"
#include "oskit/Internet.h"
#include "scene/SceneResource.h"
#include "vela_world/ResLoader.h"
#include "webapi/WebApiPeer.h"

namespace {

typedef std::vector<std::string> Lines;

// The shop events the current state receives, as lines, and the last records.
struct ShopEvents {
  // Each event adds one line here and take() empties it. The record fields below are not emptied
  // by take(); they hold what the last event of their kind brought, so a test can check a line
  // first and still read the records afterwards.
  Lines lines;
  std::vector<Gui::_tShopItem> goods;
  Gui::_tItemInfo item;
  std::vector<Gui::_tPackItem> pack;
  std::vector<Gui::_tGuiRoomGift> gifts;
  std::vector<Gui::_tStampItem> stamps;
  std::vector<Gui::_tEmailList> mails;
  Gui::_tEmailMsg mail;
};
// The state receives its events inside the state machine and has no link to the test, so it finds
// the recording through this pointer. SetUp points it at the fixture's events and TearDown sets it
// back to null, and every use checks for null first.
ShopEvents* g_events = nullptr;

// Writes an event as its name and its arguments in one string. The fold prints the separator
// before each argument and then changes it from "" to ",", so the first argument gets none:
// note("QueryGoods", 12, 2, 0) gives "QueryGoods(12,2,0)". A bool prints as 0 or 1, and an empty
// text leaves nothing between its separators, as in "SendMail(42,1,)".
template <class... A>
void note(const char* name, const A&... args) {
  std::ostringstream out;
  out << name << "(";
  const char* sep = "";
  ((out << sep << args, sep = ","), ...);
  out << ")";
  if (g_events) g_events->lines.push_back(out.str());
}

}  // namespace

// A state under the top state that records every shop event.
struct ShopEventState : StateMachine::Link<ShopEventState, CStateGameNew> {
  // The empty override keeps whatever the parent states do at application start out of these
  // tests.
  void eventAppStart() override {}
  void eventShopOnItemsNeedUse(const std::vector<int>& ids) override {
    // The ids are joined with spaces, so {3, 4} becomes "ItemsNeedUse(3 4)" and the comma stays
    // the mark between arguments.
    std::string list;
    for (int id : ids) list += (list.empty() ? "" : " ") + std::to_string(id);
    note("ItemsNeedUse", list);
  }
  void eventShopOnVipInfo(const std::string& text) override { note("VipInfo", text); }
  void eventShopOnLoginPay(int failed, const std::string& text) override { note("LoginPay", failed, text); }
  void eventShopOnNotify10(const std::vector<Gui::_tGuiRoomGift>& gifts) override {
    // The records are copied because the reference is only sure to be valid during the call. The
    // line carries just their number; tests that care about the content read it from the events.
    if (g_events) g_events->gifts = gifts;
    note("Notify10", gifts.size());
  }
  void eventShopOnNotify11(const std::vector<Gui::_tGuiRoomGift>& gifts) override {
    if (g_events) g_events->gifts = gifts;
    note("Notify11", gifts.size());
  }
  void eventShopOnQueryGoods(int total, int page, const std::vector<Gui::_tShopItem>& goods) override {
    if (g_events) g_events->goods = goods;
    note("QueryGoods", total, page, goods.size());
  }
  void eventShopOnQueryItem(const Gui::_tItemInfo& item) override {
    if (g_events) g_events->item = item;
    note("QueryItem", item.id);
  }
  void eventShopOnNotify34(const std::vector<Gui::_tStampItem>& stamps) override {
    if (g_events) g_events->stamps = stamps;
    note("Notify34", stamps.size());
  }
  void eventShopOnModifyPassword(int failed, const std::string& text) override { note("ModifyPassword", failed, text); }
  void eventShopOnQueryBag(int total, int page, const std::vector<Gui::_tPackItem>& items) override {
    if (g_events) g_events->pack = items;
    note("QueryBag", total, page, items.size());
  }
  void eventShopOnMailListInbox(int pages, int page, const std::vector<Gui::_tEmailList>& lines) override {
    if (g_events) g_events->mails = lines;
    note("MailListInbox", pages, page, lines.size());
  }
  void eventShopOnMailListSent(int pages, int page, const std::vector<Gui::_tEmailList>& lines) override {
    if (g_events) g_events->mails = lines;
    note("MailListSent", pages, page, lines.size());
  }
  void eventShopOnMailListSystem(int pages, int page, const std::vector<Gui::_tEmailList>& lines) override {
    if (g_events) g_events->mails = lines;
    note("MailListSystem", pages, page, lines.size());
  }
  void eventShopOnReadMail(const Gui::_tEmailMsg& mail) override {
    if (g_events) g_events->mail = mail;
    note("ReadMail", mail.id);
  }
  void eventShopOnDeleteMail(bool zero, int kind, int value, int text, int count) override {
    note("DeleteMail", zero, kind, value, text, count);
  }
  void eventShopOnSendMail(const std::string& receiver, int failed, const std::string& text) override {
    note("SendMail", receiver, failed, text);
  }
  void eventShopOnMailCount(int unread, int total) override { note("MailCount", unread, total); }
};

namespace {

// The cart of the shop window: the quantity it holds of each item.
class CartShopWindow : public kit::RecIGuiShop {
 public:
  using RecIGuiShop::RecIGuiShop;
  // The base call comes first so that the look-up is entered in the call log even when the item is
  // not in the cart; its own return value is not used. An item without an entry gives false, and
  // info then holds only what the base call left there.
  bool getCartItem(int goodsId, Gui::_tItemBuyInfo* info) override {
    RecIGuiShop::getCartItem(goodsId, info);
    auto it = cart.find(goodsId);
    if (it == cart.end()) return false;
    if (info) info->count = it->second;
    return true;
  }
  // Goods id to quantity. The tests fill it directly, since adding an item through the shop is
  // only logged and does not change this map.
  std::map<int, int> cart;
};

class ShopWindows : public kit::RecIGuiMgr {
 public:
  // The manager and the shop window write to the same log, so calls to both keep their common
  // order. The log is held by pointer and must outlive this object.
  explicit ShopWindows(kit::CallLog* log) : RecIGuiMgr(log), shop(log, "Shop") {}
  IGuiShop* getShop() override { return &shop; }
  CartShopWindow shop;
};

// The shop with its posts kept instead of queued, so that only the results under test run.
class ResultShop : public CShop {
 public:
  ResultShop(IGuiMgr* gui, Net::INet* net, CPlayerMgr* players, const CFrameMedia* media)
      : CShop(gui, net, nullptr, players, media) {}
  // The worker is stopped here, while this class is still whole. Once this body ends, posted is
  // destroyed and a virtual call to post() would reach CShop's own version, so a worker still
  // running would meet a half-destroyed object.
  ~ResultShop() override { stopWorker(); }
  using CShop::kAnyResult;
  using CShop::onResult;
  using CShop::resultTable;
  using CShop::wornDecorations;

  // The types stand in the order of posting, so a comparison checks both which follow-ups were
  // made and their sequence.
  std::vector<int> postedTypes() const {
    std::vector<int> types;
    for (const auto& r : posted) types.push_back(r->type);
    return types;
  }
  std::vector<std::unique_ptr<tShopRequest>> posted;

 protected:
  // Takes ownership of the request and fills in its type, as nothing else will handle it
  // afterwards. The returned number is the count after adding, so the first post gives 1 and the
  // result is not zero, which callers can read as accepted.
  int post(tShopRequest* request, int type) override {
    request->type = type;
    posted.emplace_back(request);
    return static_cast<int>(posted.size());
  }
};

// Builds a goods row with one price, whose currency depends on moneyType: the tests expect 1 to
// come out as silver and 0 as gold. Name and title differ on purpose ("n501" and "t501"), which
// shows which of the two a window record was filled from.
_tDbItem itemRow(int id, int moneyType, double coin, int gender = 1) {
  _tDbItem row;
  row.id = id;
  row.name = "n" + std::to_string(id);
  row.title = "t" + std::to_string(id);
  row.image = "http://127.0.0.1:9/i/" + std::to_string(id) + ".png";
  row.moneyType = moneyType;
  row.coin = coin;
  row.gender = gender;
  row.days = 30;
  row.type = 4;
  row.relevanceId = 77;
  row.intro = "intro";
  return row;
}

class ShopResultsTest : public storetest::StoreFixture {
 public:
  // The order follows the pointers: the database is opened before the player manager receives it,
  // and the event pointer is set before the machine with the recording state exists. The shop is
  // not built here but on the first call of shop().
  void SetUp() override {
    StoreFixture::SetUp();
    Os::InternetTimeouts t;
    t.connectMs = 5000;
    t.lowSpeedSeconds = 10;
    Os::setInternetTimeouts(t);
    g_events = &m_events;
    m_db.reset(new CStorageDb(*m_media));
    ASSERT_EQ(m_db->open(), 0);
    m_players.reset(new CPlayerMgr(m_db.get()));
    m_machine = std::make_unique<ClientMachine::Machine>(StateMachine::makeAlias<ShopEventState>());
    ClientMachine::set(m_machine.get());
  }
  // Takes things down against the order of their use. The shop goes first because it holds the
  // player manager and its worker may still run; the machine is withdrawn from ClientMachine
  // before it is destroyed; the player manager goes before the database it points to. The event
  // pointer is cleared last, so a late event still finds its target.
  void TearDown() override {
    m_shop.reset();
    ClientMachine::set(nullptr);
    m_machine.reset();
    m_players.reset();
    m_db.reset();
    g_events = nullptr;
  }
  // Builds the shop on first use and returns the same one afterwards, so state such as the VIP
  // flag, the coins and the posted requests carries over within one test. Pictures go to the
  // test's own folder, and the present maker is what lets a result of type 9 start a transaction.
  ResultShop& shop() {
    if (!m_shop) {
      m_shop.reset(new ResultShop(&m_gui, &m_net, m_players.get(), m_media.get()));
      m_shop->setPictureDir(m_dir.file("media/Sonara/goods"));
      m_shop->setPresentMaker(&CTransPresentGoods::make);
    }
    return *m_shop;
  }
  // Passes a request to onResult() as if it had just finished, without queue, worker or network.
  // The caller keeps ownership: many tests deliver an object on the stack, or the same one several
  // times, so onResult() must not delete what it gets.
  template <class R>
  void deliver(R& request, int type, int result) {
    request.type = type;
    request.result = result;
    request.state = kRequestDone;
    shop().onResult(&request);
  }
  // Returns the lines since the last call and starts afresh, so each comparison covers only the
  // deliveries made in between.
  Lines take() {
    Lines out = m_events.lines;
    m_events.lines.clear();
    return out;
  }
  // Returns the calls to the shop window as text and then empties the whole log, network calls
  // included. A check of a network call made before this point has to come ahead of it.
  Lines shopCalls() {
    Lines out;
    for (const kit::Call& c : m_log.of("IGuiShop")) out.push_back(c.text());
    m_log.clear();
    return out;
  }
  void addItem(int id, int type, int part = 0) {
    _tDbItem item;
    item.id = id;
    item.type = type;
    item.part = part;
    item.title = "t" + std::to_string(id);
    // insertRowNotCommit() leaves the commit to its caller, hence the transaction around one row.
    // If the insert fails, the assertion leaves this helper before the commit.
    sqlite3xx::transaction tx(*m_db->getConnection(), "batch_trans");
    ASSERT_EQ(m_db->itemTable().insertRowNotCommit(tx, item), 0);
    tx.commit();
  }
  // The state matters to the worn-part test: a row with state 0 lets its item stay on the avatar,
  // while one with state 1 counts as lost.
  void addBag(int objectId, int itemId, int state) {
    tBagInfo b;
    b.objectId = objectId;
    b.itemId = itemId;
    b.expiry = "2030-01-01";
    b.nums = 1;
    b.state = state;
    ASSERT_EQ(m_db->insertBagRow(b), 0);
  }

  ShopEvents m_events;
  // Declared before the windows and the network double because their initialisers take its
  // address. Members are destroyed in reverse, so it also outlives them.
  kit::CallLog m_log;
  ShopWindows m_gui{&m_log};
  kit::RecINet m_net{&m_log};
  std::unique_ptr<CStorageDb> m_db;
  std::unique_ptr<CPlayerMgr> m_players;
  std::unique_ptr<ClientMachine::Machine> m_machine;
  std::unique_ptr<ResultShop> m_shop;
};

// ---- Routing -------------------------------------------------------------------------

struct RouteCase {
  int type;
  int result;
  // A function rather than a ready object, so that a request is built only when its row is
  // reached; the deletion row also changes the shop while building. The caller owns the result and
  // deletes it through the base type, which needs a virtual destructor there.
  std::function<tShopRequest*()> make;
  Lines events;
  std::vector<int> posts;
};

// Runs all rows through one shop, pairing types with the result they need and, for many, with
// another result that must have no effect. Events and posted requests are both compared in full,
// so an extra event or follow-up fails as well as a missing one.
TEST_F(ShopResultsTest, EveryTypeRoutesItsNeededResultToItsEventAndNothingElse) {
  auto plain = [] { return new tShopRequest; };
  // The inner function copies total and page, since both parameters are gone by the time a row is
  // built. No items are set, so the last number of the event is 0.
  auto query = [](int total, int page) {
    return [=] {
      tShopReqQuery* r = new tShopReqQuery;
      r->total = total;
      r->outPage = page;
      return static_cast<tShopRequest*>(r);
    };
  };
  auto ids = [] {
    tShopReqIds* r = new tShopReqIds;
    r->ids = {3, 4};
    return static_cast<tShopRequest*>(r);
  };
  auto text = [] {
    tShopReqText* r = new tShopReqText;
    r->text = "您是终身VIP";
    return static_cast<tShopRequest*>(r);
  };
  // The page text counts from zero and totalPages holds the number of mails, not of pages. With
  // size 7, 21 mails give 3 pages and 22 give 4, and page "1" is shown as 2. No mails, or a page
  // size of "0", give 0 pages and page 0, so there is no division by zero.
  auto mailList = [](int total, const char* pageSize) {
    return [=] {
      tShopReqMailList* r = new tShopReqMailList;
      r->page = "1";
      r->pageSize = pageSize;
      r->out.totalPages = total;
      return static_cast<tShopRequest*>(r);
    };
  };
  auto readMail = [] {
    tShopReqReadMail* r = new tShopReqReadMail;
    r->mail.id = "5";
    return static_cast<tShopRequest*>(r);
  };
  auto counts = [] {
    tShopReqMailCount* r = new tShopReqMailCount;
    r->total = "9";
    r->unread = "2";
    return static_cast<tShopRequest*>(r);
  };
  // No receiver name is set, so the event falls back to the id "42". Result 4 counts as a failure
  // that has no text of its own.
  auto sendMail = [] {
    tShopReqSendMail* r = new tShopReqSendMail;
    r->receiverId = "42";
    return static_cast<tShopRequest*>(r);
  };
  // Enters mail 8 among the shop's running deletions while building the request. As it is the only
  // one, its result completes the deletion and the event follows at once.
  auto deletion = [this] {
    tShopReqDeleteMail* r = new tShopReqDeleteMail;
    r->kind = 1;
    r->value = 2;
    r->count = 1;
    r->mailId = "8";
    shop().deletingMails() = {"8"};
    return static_cast<tShopRequest*>(r);
  };
  auto itemValue = [](int output) {
    return [=] {
      tShopReqItemValue* r = new tShopReqItemValue;
      r->output = output;
      return static_cast<tShopRequest*>(r);
    };
  };
  // A total of 0 also turns the page into 0, so query(0, 3) shows (0,0,0), while query(12, 2)
  // keeps page 2. Types 1, 30, 31 and 32 post a request of type 33, whose result is the mail
  // count.
  const std::vector<RouteCase> cases = {
      {1, 1, plain, {}, {33}},
      {5, 1, query(0, 3), {"QueryGoods(0,0,0)"}, {}},
      {5, 1, query(12, 2), {"QueryGoods(12,2,0)"}, {}},
      {5, 2, query(12, 2), {}, {}},
      {6, 1, [] { return new tShopReqItem; }, {"QueryItem(0)"}, {}},
      {6, 0, [] { return new tShopReqItem; }, {}, {}},
      {10, 1, plain, {"Notify10(0)"}, {}},
      {11, 1, plain, {"Notify11(0)"}, {}},
      {11, 2, plain, {}, {}},
      {15, 1, ids, {"ItemsNeedUse(3 4)"}, {}},
      {15, 2, ids, {}, {}},
      {17, 1, text, {"VipInfo(您是终身VIP)"}, {}},
      {17, 2, text, {}, {}},
      {18, 1, query(7, 1), {"QueryBag(7,1,0)"}, {}},
      {18, 0, query(7, 1), {}, {}},
      {25, 1, itemValue(600), {}, {}},
      {27, 1, mailList(21, "7"), {"MailListInbox(3,2,0)"}, {}},
      {27, 4, mailList(21, "7"), {}, {}},
      {28, 1, mailList(22, "7"), {"MailListSent(4,2,0)"}, {}},
      {29, 1, mailList(0, "7"), {"MailListSystem(0,0,0)"}, {}},
      {29, 1, mailList(5, "0"), {"MailListSystem(0,0,0)"}, {}},
      {30, 1, readMail, {"ReadMail(5)"}, {33}},
      {30, 2, readMail, {}, {}},
      {31, 4, deletion, {"DeleteMail(0,1,2,0,1)"}, {33}},
      {32, 4, sendMail, {"SendMail(42,1,)"}, {33}},
      {33, 1, counts, {"MailCount(2,9)"}, {}},
      {33, 2, counts, {}, {}},
      {34, 1, plain, {"Notify34(0)"}, {}},
      {35, 0, plain, {"ModifyPassword(0,)"}, {}},
      {36, 2, plain, {"LoginPay(1,旧密码错误)"}, {}},
      // Types without a result use.
      {2, 1, plain, {}, {}},
      {3, 1, plain, {}, {}},
      {4, 1, plain, {}, {}},
      {8, 0, plain, {}, {}},
      {12, 1, plain, {}, {}},
      {13, 1, plain, {}, {}},
      {14, 1, plain, {}, {}},
      {16, 1, plain, {}, {}},
      {19, 1, plain, {}, {}},
      {20, 1, plain, {}, {}},
      {21, 1, plain, {}, {}},
      {22, 1, plain, {}, {}},
      {26, 0, plain, {}, {}},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " result " + std::to_string(c.result));
    // Held here because deliver() leaves ownership with its caller. The request is built before
    // the posted list is emptied, so nothing done while building can count as a follow-up.
    std::unique_ptr<tShopRequest> r(c.make());
    shop().posted.clear();
    deliver(*r, c.type, c.result);
    EXPECT_EQ(take(), c.events);
    EXPECT_EQ(shop().postedTypes(), c.posts);
  }
  // Only the delivery of type 25 reaches the network.
  EXPECT_EQ(m_log.count("INet"), 1u);
  EXPECT_EQ(m_log.of("INet", "delPack").at(0).arg<int>(0), 600);
  // The table has one row per type with a result use; types 1, 31, 32, 35, 36 take any result.
  std::vector<int> any;
  // Collects the types in table order, so the comparison below also depends on the order of the
  // rows.
  for (const auto& row : ResultShop::resultTable())
    if (row.needed == ResultShop::kAnyResult) any.push_back(row.type);
  EXPECT_EQ(any, (std::vector<int>{1, 31, 32, 35, 36}));
  // The rows above show a use for 19 types; 7, 9, 23 and 24 have tests of their own, which makes
  // 23. A new type with a result use needs a new count here and a row above.
  EXPECT_EQ(ResultShop::resultTable().size(), 23u);
}

// Each row has one price, and the record puts it in gold or silver and leaves the other at 0. The
// price is cut to a whole number, not rounded: 30.9 becomes 30 gold.
TEST_F(ShopResultsTest, ShopItemsAndTheItemCardSplitThePriceByMoneyType) {
  tShopReqQuery page;
  page.total = 3;
  page.outPage = 1;
  page.items = {itemRow(501, 1, 50, 1), itemRow(502, 0, 30.9, 2), itemRow(503, 0, 8, 0)};
  page.items[1].hot = 1;
  deliver(page, 5, 1);
  ASSERT_EQ(m_events.goods.size(), 3u);
  const Gui::_tShopItem& a = m_events.goods[0];
  EXPECT_EQ(a.id, 501);
  EXPECT_EQ(a.value1, 30);
  EXPECT_EQ(a.name, "n501");
  EXPECT_EQ(a.gold, 0);
  EXPECT_EQ(a.silver, 50);
  EXPECT_EQ(a.value2, 4);
  EXPECT_EQ(a.value3, 77);
  EXPECT_FALSE(a.flag1);
  EXPECT_EQ(m_events.goods[1].gold, 30);
  EXPECT_EQ(m_events.goods[1].silver, 0);
  EXPECT_TRUE(m_events.goods[1].flag1);
  // Gender codes: item gender 1, 2, other.
  EXPECT_EQ(a.page, 1);
  // Item gender 2 becomes page 0 and, on the next line, gender 0 becomes page 3; gender 1 stays 1.
  // The numbers are not simply passed on.
  EXPECT_EQ(m_events.goods[1].page, 0);
  EXPECT_EQ(m_events.goods[2].page, 3);
  // Each listed item's picture is on its way to the shop list.
  EXPECT_EQ(shop().pictureCount(), 3u);

  // The card takes its name from the row's title ("t504"), whereas the list above used the row's
  // name ("n501"). The price is split in the same way.
  tShopReqItem card;
  card.item = itemRow(504, 1, 12, 2);
  deliver(card, 6, 1);
  EXPECT_EQ(m_events.item.id, 504);
  EXPECT_EQ(m_events.item.name, "t504");
  EXPECT_EQ(m_events.item.gold, 0);
  EXPECT_EQ(m_events.item.silver, 12);
  EXPECT_EQ(m_events.item.days, 30);
  EXPECT_EQ(m_events.item.picture, 0);
  EXPECT_EQ(m_events.item.text2, "intro");
}

// Item 1001 is both worn by the player and in the bag list, so its value4 must be 1; item 1002 is
// not worn, has del 0 and keeps 0. The player's own info has to be set before the delivery, as the
// worn parts are read from it.
TEST_F(ShopResultsTest, PackItemsMarkWornPartsDeleted) {
  Net::_tNetPlayerInfo self;
  self.idx = 9;
  self.avatarModel = "yadang";
  self.avatarParts = {{1, 1, 1001}};
  m_players->setSelfInfo(self);
  tShopReqQuery page;
  page.total = 2;
  page.outPage = 1;
  tBagItemInfo worn, kept;
  worn.objectId = 11;
  worn.itemId = 1001;
  worn.title = "coat";
  worn.expiry = "2030-01-01";
  worn.nums = 1;
  kept.objectId = 12;
  kept.itemId = 1002;
  kept.del = 0;
  kept.state = 1;
  kept.relevanceType = 5;
  kept.relevanceId = 6;
  page.bagItems = {worn, kept};
  deliver(page, 18, 1);
  ASSERT_EQ(m_events.pack.size(), 2u);
  EXPECT_EQ(m_events.pack[0].value1, 11);
  EXPECT_EQ(m_events.pack[0].value5, 1001);
  EXPECT_EQ(m_events.pack[0].text1, "coat");
  EXPECT_EQ(m_events.pack[0].text3, "2030-01-01");
  EXPECT_EQ(m_events.pack[0].value4, 1);
  EXPECT_EQ(m_events.pack[1].value4, 0);
  EXPECT_EQ(m_events.pack[1].value3, 1);
  EXPECT_EQ(m_events.pack[1].value6, 5);
  EXPECT_EQ(m_events.pack[1].id, 6);
  EXPECT_EQ(shop().pictureCount(), 2u);
}

// ---- Mail ----------------------------------------------------------------------------

TEST_F(ShopResultsTest, MailLinesNameTheOtherPartyAndTheUntitled) {
  // One mail has a title and a read time, the other neither. The second therefore shows the text
  // for untitled mails and counts as unread, which depends only on the read time being empty.
  tShopReqMailList inbox;
  inbox.page = "0";
  inbox.pageSize = "7";
  // The page count comes from this number and not from the lines: 1 mail at 7 a page gives 1 page,
  // though two lines are delivered. Page "0" is shown as 1, hence "MailListInbox(1,1,2)".
  inbox.out.totalPages = 1;
  tWebMailLine system, friendMail;
  system.id = "5";
  system.peer = "10000";
  system.peerInfo.name = "系统";
  system.title = "hello";
  system.readTime = "2012-01-02";
  friendMail.id = "6";
  friendMail.peer = "42";
  friendMail.peerInfo.name = "阿明";
  friendMail.createTime = "2012-01-01";
  inbox.out.lines = {system, friendMail};
  deliver(inbox, 27, 1);
  EXPECT_EQ(take(), (Lines{"MailListInbox(1,1,2)"}));
  ASSERT_EQ(m_events.mails.size(), 2u);
  EXPECT_EQ(m_events.mails[0].id, 5);
  EXPECT_EQ(m_events.mails[0].subject, "hello");
  EXPECT_EQ(m_events.mails[0].correspondent, "系统(10000)");
  EXPECT_FALSE(m_events.mails[0].unread);
  EXPECT_EQ(m_events.mails[1].subject, "无主题邮件");
  EXPECT_EQ(m_events.mails[1].time, "2012-01-01");
  EXPECT_EQ(m_events.mails[1].correspondent, "阿明(42)");
  EXPECT_TRUE(m_events.mails[1].unread);
  // The system box names the bare sender id.
  deliver(inbox, 29, 1);
  EXPECT_EQ(m_events.mails[1].correspondent, "42");

  // The ids arrive as text and leave as numbers, and the names come from the separate sender and
  // receiver records. Both parties are written as name(id), and a missing title gets the same text
  // as in the list.
  tShopReqReadMail read;
  read.mail.id = "6";
  read.mail.sender = "42";
  read.mail.receiver = "9";
  read.mail.createTime = "2012-01-01";
  read.mail.content = "body";
  read.sender.name = "阿明";
  read.receiver.name = "我";
  deliver(read, 30, 1);
  EXPECT_EQ(m_events.mail.id, 6);
  EXPECT_EQ(m_events.mail.receiverId, 9);
  EXPECT_EQ(m_events.mail.senderId, 42);
  EXPECT_EQ(m_events.mail.subject, "无主题邮件");
  EXPECT_EQ(m_events.mail.sender, "阿明(42)");
  EXPECT_EQ(m_events.mail.receiver, "我(9)");
  EXPECT_EQ(m_events.mail.content, "body");
}

// Follows one mail query the whole way: posted to the queue, fetched by the worker from a local
// web server and handed to the state during update(). The answer holds only the sender id 10000
// and no name, so the name shown must come from the client itself.
TEST_F(ShopResultsTest, AnInboxLineFromTheSystemReachesTheStateNamedThroughTheWorker) {
  peer::ScriptedHttpPeer web;
  ASSERT_TRUE(web.running());
  peer::scriptAnswer(web, "/msg/received",
                     "{\"version\":\"1.0\",\"state\":0,\"data\":{\"totalpage\":1,\"curpage\":0,\"items\":"
                     "[{\"id\":\"5\",\"sender\":\"10000\",\"ctime\":\"t\"}]}}");
  tWebAddresses a;
  a.getRcvMsgList = web.url("/msg/received");
  // A shop that queues its posts for its worker.
  CShop real(&m_gui, &m_net, nullptr, m_players.get(), m_media.get());
  real.setWebAddresses(a);
  real.postQueryMailList(1, 1, 7);
  // The worker needs real time, and its results reach the state only through update(), so both
  // take turns here. The loop ends at the first event; 4000 rounds of 2 ms limit the wait to a
  // little over 8 seconds, after which the comparison below fails.
  for (int i = 0; i < 4000 && m_events.lines.empty(); ++i) {
    real.update(0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(take(), (Lines{"MailListInbox(1,1,1)"}));
  ASSERT_EQ(m_events.mails.size(), 1u);
  EXPECT_EQ(m_events.mails[0].correspondent, "系统(10000)");
}

struct SendCase {
  int result;
  std::string name;
  std::string line;
};

// Result 1 is success and everything else a failure. The event names the receiver by name, or by
// id when the name is empty; result 6 uses the id even though a name is given. A result without a
// text, such as 3, gives an empty one. The mail count is asked for again after success and failure
// alike.
TEST_F(ShopResultsTest, SendMailTextsByResult) {
  const std::vector<SendCase> cases = {
      {1, "阿明", "SendMail(阿明,0,)"},
      {1, "", "SendMail(42,0,)"},
      {6, "阿明", "SendMail(42,1,用户不存在)"},
      {3, "阿明", "SendMail(阿明,1,)"},
  };
  for (const SendCase& c : cases) {
    tShopReqSendMail r;
    r.receiverId = "42";
    r.receiverName = c.name;
    shop().posted.clear();
    deliver(r, 32, c.result);
    EXPECT_EQ(take(), Lines{c.line}) << c.result;
    EXPECT_EQ(shop().postedTypes(), std::vector<int>{33});
  }
}

// Deleting two mails makes two requests but must tell the state only once. The first result shows
// nothing and posts nothing; the second gives the event with count 2 and the single follow-up,
// although its result is 4 and not 1.
TEST_F(ShopResultsTest, TwoDeletionsGiveOneEventAfterTheSecond) {
  shop().postDeleteMail(1, 2, {7, 8});
  ASSERT_EQ(shop().postedTypes(), (std::vector<int>{31, 31}));
  std::vector<std::unique_ptr<tShopRequest>> requests;
  // Moving the requests out keeps them alive for their delivery and leaves the shop's list empty,
  // so what appears there later can only be a follow-up.
  requests.swap(shop().posted);
  deliver(*requests[0], 31, 1);
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(shop().posted.empty());
  deliver(*requests[1], 31, 4);
  EXPECT_EQ(take(), (Lines{"DeleteMail(0,1,2,0,2)"}));
  EXPECT_EQ(shop().postedTypes(), std::vector<int>{33});
  EXPECT_TRUE(shop().deletingMails().empty());
}

TEST_F(ShopResultsTest, SentMailCarriesItsTitleTextAndReceiver) {
  Gui::_tEmailSend mail;
  mail.receiverId = 42;
  mail.receiverName = "Lan";
  mail.subject = "收到礼物";
  mail.content = "a gift";
  shop().posted.clear();
  shop().postSendMail(mail);
  ASSERT_EQ(shop().postedTypes(), std::vector<int>{32});
  // The cast is sound because the assertion above has made sure that the one posted request has
  // type 32, which is a send-mail request.
  const auto& sent = static_cast<const tShopReqSendMail&>(*shop().posted[0]);
  EXPECT_EQ(sent.title, "收到礼物");
  EXPECT_EQ(sent.content, "a gift");
  EXPECT_EQ(sent.receiverId, "42");
  EXPECT_EQ(sent.receiverName, "Lan");
}

struct PasswordCase {
  int code;
  std::string password;
  std::string pay;
};

// The same code goes to both types, since each has its own table of texts. Codes 1, 2 and 4 read
// alike, 3 and 5 differ. For an unknown code, such as 7 or -1, the password event shows a network
// text while the pay event fails with an empty one.
TEST_F(ShopResultsTest, PasswordAndPayTextsByCode) {
  const std::vector<PasswordCase> cases = {
      {0, "ModifyPassword(0,)", "LoginPay(0,)"},
      {1, "ModifyPassword(1,用户不存在)", "LoginPay(1,用户不存在)"},
      {2, "ModifyPassword(1,旧密码错误)", "LoginPay(1,旧密码错误)"},
      {3, "ModifyPassword(1,其他错误)", "LoginPay(1,未知的错误)"},
      {4, "ModifyPassword(1,密码太简单)", "LoginPay(1,密码太简单)"},
      {5, "ModifyPassword(1,不是常登录地修改)", "LoginPay(1,安全中心发现您的账号存在异常)"},
      {7, "ModifyPassword(1,网络异常，请重试！)", "LoginPay(1,)"},
      {-1, "ModifyPassword(1,网络异常，请重试！)", "LoginPay(1,)"},
  };
  for (const PasswordCase& c : cases) {
    tShopReqPassword r;
    deliver(r, 35, c.code);
    deliver(r, 36, c.code);
    EXPECT_EQ(take(), (Lines{c.password, c.pay})) << c.code;
  }
}

// ---- Catalogue lists -----------------------------------------------------------------

TEST_F(ShopResultsTest, AGiftWhosePictureExistsKeepsItsNameAndStartsNoDownload) {
  peer::ScriptedHttpPeer pics;
  ASSERT_TRUE(pics.running());
  // This file makes the first gift's picture present, so its name stays in the record and its
  // address must not be asked for. The pictures are in place before the lists are loaded and the
  // result is delivered.
  m_dir.write("media/Sonara/goods/here.png", "p");
  const std::string gifts =
      m_dir.write("media/Sonara/config/shop_gift.xml",
                  "<shopgift><item><index>100001</index><itemname>rose</itemname><picname>here.png</picname><picUrl>" +
                      pics.url("/p/here.png") +
                      "</picUrl><flag>1</flag><itemvalue>30</itemvalue><type>1</type><luxurious>4</luxurious>"
                      "<type3D>2</type3D><id3DLv1>11</id3DLv1><endpoint5>9</endpoint5></item>"
                      "<item><index>100002</index><picname>gone.png</picname><picUrl>" +
                      pics.url("/p/gone.png") +
                      "</picUrl><type>2</type></item>"
                      // A name outside the picture folder counts as missing; a Chinese name is a UTF-8 file.
                      "<item><index>100003</index><picname>../outside.png</picname><type>1</type></item>"
                      u8"<item><index>100004</index><picname>花.png</picname><type>1</type></item></shopgift>");
  // The file does exist, so the empty name expected for gift 100003 comes from its place outside
  // the picture folder and not from a missing file.
  m_dir.write("media/Sonara/outside.png", "p");
  m_dir.write(u8"media/Sonara/goods/花.png", "p");
  shop().loadCatalogs("", gifts, "", "");
  // deliver() takes a non-const reference, which cannot bind to a temporary object; the
  // dereferenced pointer gives it an lvalue. The request lives until the end of the statement,
  // which is long enough as delivery is direct.
  deliver(*std::make_unique<tShopRequest>(), 10, 1);
  ASSERT_EQ(m_events.gifts.size(), 4u);
  EXPECT_EQ(m_events.gifts[2].text2, "");
  EXPECT_EQ(m_events.gifts[3].text2, "花.png");
  const Gui::_tGuiRoomGift& rose = m_events.gifts[0];
  EXPECT_EQ(rose.id, 100001);
  EXPECT_EQ(rose.text1, "rose");
  EXPECT_EQ(rose.text2, "here.png");
  // Places 1 to 4 are the item value 30, luxurious 4, type3D 2 and the first 3D id 11. Places 5 to
  // 8 are 0 as the entry does not name them. Places 9 to 13 are the end points: only the fifth is
  // given as 9, and the others show their defaults 1 to 4.
  EXPECT_EQ(std::vector<int>(rose.values, rose.values + 14),
            (std::vector<int>{0, 30, 4, 2, 11, 0, 0, 0, 0, 1, 2, 3, 4, 9}));
  // The missing one is listed without a picture and fetched; the present one is not.
  EXPECT_EQ(m_events.gifts[1].text2, "");
  // The two are gifts 100002 and 100003, the ones listed without a picture name. Only the first of
  // them has an address.
  EXPECT_EQ(shop().pictureCount(), 2u);
  for (int i = 0; i < 4000 && pics.requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  shop().update(0.016f);
  // Without this check the loop below would pass with no requests at all, and the test would not
  // show that the missing picture was fetched.
  ASSERT_FALSE(pics.requests().empty());
  for (const auto& request : pics.requests()) EXPECT_EQ(request.path, "/p/gone.png");
}

// The file names 200002 before 200001, yet the records must come sorted by id. That is why the
// second record is "b", with cash 4 and coin 6 as its first two values.
TEST_F(ShopResultsTest, GiftPropsAndStampsListInIdOrder) {
  // The stamp's picture must exist here for its name to be compared below, in line with the rule
  // that a record names only pictures that are present.
  m_dir.write("media/Sonara/goods/s.png", "p");
  const std::string props = m_dir.write("media/Sonara/config/p.xml",
                                        "<shopgiftprop><item><index>200002</index><title>b</title><cash>4</cash>"
                                        "<coin>6</coin></item><item><index>200001</index><title>a</title></item>"
                                        "</shopgiftprop>");
  const std::string stamps = m_dir.write("media/Sonara/config/s.xml",
                                         "<stamp_items><title><item><index>300001</index><name>st</name>"
                                         "<pic>s.png</pic><gold>1</gold><silver>2</silver><time>3</time>"
                                         "<type>4</type></item></title></stamp_items>");
  shop().loadCatalogs("", "", props, stamps);
  deliver(*std::make_unique<tShopRequest>(), 11, 1);
  ASSERT_EQ(m_events.gifts.size(), 2u);
  EXPECT_EQ(m_events.gifts[0].id, 200001);
  EXPECT_EQ(m_events.gifts[1].text1, "b");
  EXPECT_EQ(m_events.gifts[1].values[0], 4);
  EXPECT_EQ(m_events.gifts[1].values[1], 6);
  deliver(*std::make_unique<tShopRequest>(), 34, 1);
  ASSERT_EQ(m_events.stamps.size(), 1u);
  const Gui::_tStampItem& s = m_events.stamps[0];
  EXPECT_EQ(s.picture, "s.png");
  EXPECT_EQ(std::vector<int>({s.id, s.gold, s.silver, s.minutes, s.kind}), (std::vector<int>{300001, 1, 2, 3, 4}));
}

// The nick is returned and not written into the record, so the caller decides where it goes. The
// record's first text must survive, because the entry has only the gift's number and no name for
// it.
TEST(GiftStatRecord, TakesTheEntrysFieldsAndKeepsTheFirstText) {
  Net::_tNetGiftStatItem entry;
  entry.giftIdx = 100001;
  entry.count = 3;
  entry.nick = "阿明";
  entry.idx = 42;
  Gui::_GiftStatInfo record;
  record.text1 = "rose";
  EXPECT_EQ(assignGiftStatRecord(entry, record), "阿明");
  EXPECT_EQ(record.text1, "rose");
  EXPECT_EQ(record.value1, 100001);
  EXPECT_EQ(record.value2, 3);
  EXPECT_EQ(record.value3, 42);
}

// ---- Present, pack deletion, worn parts ----------------------------------------------

TEST_F(ShopResultsTest, APresentItemStartsThePresentTransaction) {
  // Nothing below names this object, but it is created before the deliveries so that a manager
  // exists when a present transaction starts, and it lives until the test ends.
  CTransactionMgr transactions;
  tShopReqPresent r;
  r.receiverId = 42;
  r.itemId = 501;
  r.value = 3;
  r.text = "for you";
  r.item = itemRow(501, 0, 10);
  // Result 2 must not start anything. Only result 1 leads to the transaction, whose first visible
  // step is the query for the receiver's player info.
  deliver(r, 9, 2);
  EXPECT_EQ(m_log.count("INet"), 0u);
  deliver(r, 9, 1);
  ASSERT_EQ(m_log.count("INet", "queryPlayerInfo"), 1u);
  EXPECT_EQ(m_log.of("INet", "queryPlayerInfo")[0].arg<int>(0), 42);
  // The transaction refuses id 0 itself.
  r.receiverId = 0;
  m_log.clear();
  deliver(r, 9, 1);
  EXPECT_EQ(shopCalls(), (Lines{"showTip(赠送礼物失败，用户ID无效。)"}));
}

TEST_F(ShopResultsTest, WornPartsTheBagLostComeOffWithOneAvatarChange) {
  // Items 1 to 6 are the plain parts an avatar can fall back to, and 1001 to 1003 are bought ones.
  // Each needs a row in the item table so that its part can be found.
  for (int id = 1; id <= 6; ++id) addItem(id, 1, id);
  addItem(1001, 1, 1);
  addItem(1002, 1, 2);
  addItem(1003, 1, 3);
  Net::_tNetPlayerInfo self;
  self.idx = 9;
  self.avatarModel = "yadang";
  self.avatarParts = {{0, 1, 1001}, {0, 2, 1002}, {0, 3, 1003}, {0, 4, 3}};
  m_players->setSelfInfo(self);
  addBag(11, 1001, 0);
  addBag(12, 1002, 1);

  // The rows are read back from the database rather than written by hand, so the request carries
  // what a bag query would find: 1001 with state 0 and 1002 with state 1.
  tShopReqBagRows held;
  ASSERT_EQ(m_db->getBagInfo(held.rows), 0);
  deliver(held, 23, 2);
  EXPECT_EQ(m_log.count("INet"), 0u);
  deliver(held, 23, 1);
  ASSERT_EQ(m_log.count("INet", "changeAvatar"), 1u);
  const kit::Call call = m_log.of("INet", "changeAvatar")[0];
  EXPECT_EQ(call.arg<int>(0), 1);
  EXPECT_EQ(call.arg<std::string>(1), "yadang");
  // Traced by place: 1001 is held and stays, 1002 becomes 2 and 1003 becomes 1. Item 3 in the
  // fourth place is not in the bag either, but it is a plain part and stays. All changes travel in
  // one call, with the untouched parts included.
  std::vector<int> items;
  for (const Net::_tNetAvatarPart& p : call.arg<std::vector<Net::_tNetAvatarPart>>(2)) items.push_back(p.itemId);
  // 1002 (state 1) and 1003 (not in the bag) give way to the model's defaults.
  EXPECT_EQ(items, (std::vector<int>{1001, 2, 1, 3}));

  // Nothing changes now: nothing is sent.
  m_log.clear();
  deliver(held, 23, 1);
  EXPECT_EQ(m_log.count("INet"), 0u);
}

TEST_F(ShopResultsTest, TheVipCardFlagIsClearedByTheTypeOfAVipCard) {
  struct Case {
    int type;
    bool kept;
  } cases[] = {{37, false}, {38, false}, {5, true}};
  for (const Case& c : cases) {
    tShopReqCart cart;
    cart.itemId = 900;
    cart.itemType = 38;
    cart.count = 1;
    // The shop is shared by the cases and the last one leaves the flag set, so each starts from a
    // cleared flag. Type 7 with a card then sets it, and the type 24 result clears it for 37 or 38
    // but not for 5.
    shop().clearCartVipFlag();
    deliver(cart, 7, 1);
    ASSERT_TRUE(shop().vipCardInCart());
    tShopReqItemValue type;
    type.output = c.type;
    deliver(type, 24, 1);
    EXPECT_EQ(shop().vipCardInCart(), c.kept) << c.type;
  }
}

// ---- Coins and cart ------------------------------------------------------------------

TEST_F(ShopResultsTest, PresentCoinChecks) {
  struct Case {
    int gold, silver;
    int needGold, needSilver;
    Lines calls;
    bool posted;
  } cases[] = {
      {10, 10, 11, 0, {"resetGiveItem()", "showTip(金币不足,请充值。)"}, false},
      {11, 10, 11, 11, {"resetGiveItem()", "showTip(银币不足。)"}, false},
      {11, 11, 11, 11, {}, true},
  };
  for (const Case& c : cases) {
    shop().m_gold = c.gold;
    shop().m_silver = c.silver;
    shop().posted.clear();
    tShopPresent present;
    present.itemId = 501;
    present.receiverId = 42;
    present.value = 3;
    present.value2 = 99;
    present.gold = c.needGold;
    present.silver = c.needSilver;
    present.text = "hi";
    EXPECT_EQ(shop().presentGoods(present) != 0, c.posted);
    EXPECT_EQ(shopCalls(), c.calls);
    ASSERT_EQ(shop().posted.size(), c.posted ? 1u : 0u);
    // A refused present has posted nothing, so there is no request to look at.
    if (!c.posted) continue;
    const tShopReqPresent& r = static_cast<const tShopReqPresent&>(*shop().posted[0]);
    EXPECT_EQ(r.type, 9);
    EXPECT_EQ(r.receiverId, 42);
    EXPECT_EQ(r.itemId, 501);
    EXPECT_EQ(r.value, 3);
    EXPECT_EQ(r.text, "hi");
  }
}

Gui::_tItemBuyInfo cartLine(int item, int gold, int silver, int count) {
  Gui::_tItemBuyInfo line;
  line.goodsId = item;
  line.gold = gold;
  line.silver = silver;
  line.days = 8;
  line.count = count;
  return line;
}

// The prices of a line already cover its whole quantity and are added without multiplying. The
// second cart needs 20 + 11 = 31 gold against 30. The third needs 30 gold, which is enough, but 3
// + 3 = 6 silver against 5; multiplied by the counts, its gold would have been 40 and the tip
// another. An empty cart shows nothing.
TEST_F(ShopResultsTest, CartCoinChecks) {
  shop().m_gold = 30;
  shop().m_silver = 5;
  shop().checkCartCoins({});
  shop().checkCartCoins({cartLine(1, 20, 0, 1), cartLine(2, 11, 0, 2)});
  shop().checkCartCoins({cartLine(1, 20, 3, 1), cartLine(2, 10, 3, 2)});
  EXPECT_EQ(shopCalls(), (Lines{"showTip(金币不足,请充值。)", "showTip(银币不足。)"}));
  EXPECT_EQ(m_log.count("INet"), 0u);
  // Sums equal to the coin counts buy the cart.
  shop().checkCartCoins({cartLine(7, 20, 5, 1), cartLine(3, 10, 0, 4)});
  ASSERT_EQ(m_log.count("INet", "buyGoods"), 1u);
  // The pairs keep the order of the cart, so item 7 comes before 3, and the count of each line is
  // passed on unchanged.
  std::vector<std::pair<int, int>> bought;
  const kit::Call call = m_log.of("INet", "buyGoods")[0];
  for (const Net::_tNetGoodsItem& g : call.arg<std::vector<Net::_tNetGoodsItem>>(0))
    bought.push_back({g.goodsId, g.count});
  EXPECT_EQ(bought, (std::vector<std::pair<int, int>>{{7, 1}, {3, 4}}));
}

struct CartCase {
  const char* label;
  int count;
  int inCart;  // quantity of the item in the cart; 0 none
  int bagCount;
  // Decides whether the request carries a bag record for the item at all. bagExpiry is used only
  // when this is true, and bagCount, the number of entries in the whole bag, is independent of it.
  bool bagHolds;
  std::string bagExpiry;
  int itemType;
  int vipLevel;
  bool lifetimeCard;
  bool vipCard;
  // A card with another id, 901, is put in the cart before the tested request, through the same
  // delivery a player's choice would take.
  bool vipInCart;
  Lines calls;
  bool flagAfter;
};

// The limits are tested on both sides. Quantity: 41 + 60 = 101 is refused and 41 + 59 = 100 is
// added. Bag: 100 entries refuse a new item but not one already held, and 99 accept it. A first
// VIP card shows a tip and is still added; a second one is refused and leaves the flag set.
TEST_F(ShopResultsTest, CartRules) {
  // The common start of the expected call, with id, name, both prices and days. A row appends the
  // quantity and the validity text, so add + "59, v)" is the complete line.
  const std::string add = "addCartItem(900, card, 5, 6, 30, ";
  const std::vector<CartCase> cases = {
      {"60 with 41 in the cart",
       60,
       41,
       3,
       false,
       "",
       4,
       0,
       false,
       false,
       false,
       {"showTip(此商品购买数量已超过购买上限。)"},
       false},
      {"59 with 41 in the cart", 59, 41, 3, false, "", 4, 0, false, false, false, {add + "59, v)"}, false},
      {"100 entries, a new item", 1, 0, 100, false, "", 4, 0, false, false, false, {"showTip(背包已满。)"}, false},
      {"100 entries, an item the bag holds",
       1,
       0,
       100,
       true,
       "2030-01-01",
       4,
       0,
       false,
       false,
       false,
       {add + "1, v)"},
       false},
      {"99 entries, a new item", 1, 0, 99, false, "", 4, 0, false, false, false, {add + "1, v)"}, false},
      {"a permanent item",
       1,
       0,
       3,
       true,
       "无过期",
       4,
       0,
       false,
       false,
       false,
       {"showTip(该商品使用期限为永久，无需再次购买。)"},
       false},
      {"a VIP card at VIP level 150",
       1,
       0,
       3,
       false,
       "",
       38,
       150,
       false,
       false,
       false,
       {"showTip(您已经是终身皇冠用户，\n不需要再购买VIP卡。)"},
       false},
      {"a lifetime card in the bag",
       1,
       0,
       3,
       false,
       "",
       37,
       99,
       true,
       false,
       false,
       {"showTip(您已经是终身VIP用户，\n不需要再购买VIP卡。)"},
       false},
      {"the first card, a card in the bag",
       1,
       0,
       3,
       false,
       "",
       38,
       0,
       false,
       true,
       false,
       {"showTip(您已经是VIP用户，继续购买\nVIP卡，可以顺延VIP到期时间。)", add + "1, v)"},
       true},
      {"the first card, none in the bag",
       1,
       0,
       3,
       false,
       "",
       37,
       0,
       false,
       false,
       false,
       {"showTip(VIP卡购买后自动生效，\n是否确认加入购物车？)", add + "1, v)"},
       true},
      {"a second card",
       1,
       0,
       3,
       false,
       "",
       38,
       0,
       false,
       false,
       true,
       {"showTip(购物车中已存在VIP卡，\n请先确认购买购物车中的VIP卡。)"},
       true},
  };
  for (const CartCase& c : cases) {
    SCOPED_TRACE(c.label);
    m_gui.shop.cart.clear();
    // A quantity of 0 makes no entry, so the window reports the item as not in the cart rather
    // than as present with count 0.
    if (c.inCart) m_gui.shop.cart[900] = c.inCart;
    Net::_tNetPlayerInfo self;
    self.vipLevel = static_cast<uint32_t>(c.vipLevel);
    m_players->setSelfInfo(self);
    // The rows share one shop, and some of them leave the flag set, so it is cleared before each
    // row that does not ask for a card.
    shop().clearCartVipFlag();
    if (c.vipInCart) {
      tShopReqCart first;
      first.itemId = 901;
      first.itemType = 38;
      deliver(first, 7, 1);
    }
    // Placing the first card shows a tip of its own. Clearing the log here keeps it out of the
    // calls compared for the tested request.
    m_log.clear();
    tShopReqCart r;
    r.itemId = 900;
    r.name = "card";
    r.price1 = 5;
    r.price2 = 6;
    r.days = 30;
    r.count = c.count;
    r.validity = "v";
    r.bagCount = c.bagCount;
    if (c.bagHolds) {
      r.bagDetail.itemId = 900;
      r.bagDetail.expiry = c.bagExpiry;
    }
    r.itemType = c.itemType;
    r.hasLifetimeVip = c.lifetimeCard;
    r.hasVip = c.vipCard;
    // Any call made for result 2 would show here, even the cart look-up. The same request is then
    // delivered with the result that counts.
    deliver(r, 7, 2);
    EXPECT_EQ(shopCalls(), Lines{});
    deliver(r, 7, 1);
    Lines calls = shopCalls();
    // Relies on the shop asking the window for the cart quantity before it applies any rule, which
    // puts that call first in every row. A change of that order would remove the wrong call here.
    calls.erase(calls.begin());  // the cart look-up
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(shop().vipCardInCart(), c.flagAfter);
  }
}

// ---- Outfits -------------------------------------------------------------------------

class ShopOutfitTest : public ShopResultsTest {
 public:
  // Writes two small avatars for the outfit tests. In yadang, 1001 and 1002 share the coat slot
  // and 1003 is the shoes, so both replacing and adding can be tried; xiawa has only the skirt
  // 2001. The folder is set before load(), which reads the files from it.
  void SetUp() override {
    ShopResultsTest::SetUp();
    const std::string folder = m_dir.file("scene");
    m_dir.write("scene/avatarconfig.xml",
                "<AvatarConfig><AvatarList><Avatar FileName='yadang.xml'/><Avatar FileName='xiawa.xml'/>"
                "</AvatarList></AvatarConfig>");
    m_dir.write("scene/yadang.xml",
                "<Avatar Name='yadang' Sex='1'><PartList>"
                "<Part ID='1001' File='a.mesh' Part='coat'/><Part ID='1002' File='b.mesh' Part='coat'/>"
                "<Part ID='1003' File='c.mesh' Part='shoes'/></PartList><DecorationList>"
                "<Decoration ID='3001' Link='head' FileType='hat' File='h.mesh'><Position x='0' y='0' z='0'/>"
                "<Rotate x='0' y='0' z='0'/></Decoration></DecorationList></Avatar>");
    m_dir.write("scene/xiawa.xml",
                "<Avatar Name='xiawa' Sex='0'><PartList><Part ID='2001' File='d.mesh' Part='skirt'/></PartList>"
                "</Avatar>");
    m_res.reset(new CResMgr(nullptr));
    m_res->getResLoader()->setConfigFolder(folder);
    m_res->load();
  }
  // The resources are released first, while the fixture's folder and shop still exist.
  void TearDown() override {
    m_res.reset();
    ShopResultsTest::TearDown();
  }
  std::unique_ptr<CResMgr> m_res;
};

// Ids the avatar does not have, 9999 and 3999, are left out of the outfit without an error. A part
// can be tried on when its slot is empty or holds another item, as 1003 and 1002 show; 1001 is
// already worn and gives false. The slot is written for any known part, also when the answer is
// false, and stays as it was for an unknown one.
TEST_F(ShopOutfitTest, TryOnAnItemOfASlotThatHoldsAnother) {
  shop().buildAvatarParts(m_res.get(), "yadang", {1001, 9999}, {3001, 3999});
  EXPECT_EQ(shop().getPreviewAvatarName(), "yadang");
  EXPECT_EQ(shop().getAvatarPartMap(), (std::map<std::string, int>{{"coat", 1001}}));
  EXPECT_EQ(shop().getAvatarDecorationMap(), (std::map<std::string, int>{{"hat", 3001}}));
  std::string slot;
  EXPECT_FALSE(shop().isTryOnPart(m_res.get(), 1001, slot));
  EXPECT_EQ(slot, "coat");
  slot.clear();
  EXPECT_TRUE(shop().isTryOnPart(m_res.get(), 1002, slot));
  EXPECT_EQ(slot, "coat");
  EXPECT_TRUE(shop().isTryOnPart(m_res.get(), 1003, slot));
  EXPECT_EQ(slot, "shoes");
  slot = "kept";
  EXPECT_FALSE(shop().isTryOnPart(m_res.get(), 9999, slot));
  EXPECT_EQ(slot, "kept");
  // The avatar of another name decides nothing for parts it lacks.
  CShop* s = &shop();
  // An unknown avatar name still replaces the outfit, now with an empty one, so even 1001 can no
  // longer be placed. A null resource manager likewise gives false.
  s->buildAvatarParts(m_res.get(), "nobody", {1001}, {});
  EXPECT_TRUE(s->getAvatarPartMap().empty());
  EXPECT_FALSE(s->isTryOnPart(m_res.get(), 1001, slot));
  EXPECT_FALSE(s->isTryOnPart(nullptr, 1001, slot));
}

// The two outfits are kept apart. isPackPart() compares with the try-on outfit: 1002 is in it and
// gives false, while 1001, worn only in the avatar outfit, gives true.
TEST_F(ShopOutfitTest, TheTryOnOutfitAndThePackCheck) {
  shop().buildAvatarParts(m_res.get(), "yadang", {1001}, {});
  shop().buildTryOnParts(m_res.get(), "yadang", {1002}, {3001});
  EXPECT_EQ(shop().getTryOnAvatarName(), "yadang");
  EXPECT_EQ(shop().getTryOnPartMap(), (std::map<std::string, int>{{"coat", 1002}}));
  EXPECT_EQ(shop().getTryOnDecorationMap(), (std::map<std::string, int>{{"hat", 3001}}));
  std::string slot;
  EXPECT_FALSE(shop().isPackPart(m_res.get(), 1002, slot));
  EXPECT_TRUE(shop().isPackPart(m_res.get(), 1001, slot));
  EXPECT_EQ(slot, "coat");
  // Set one part into each outfit.
  shop().setAvatarPart(m_res.get(), 1003);
  shop().setTryOnPart(m_res.get(), 1001);
  shop().setTryOnPart(m_res.get(), 2001);  // not in the try-on avatar
  // In the avatar outfit 1003 fills the empty shoes slot beside the coat. In the try-on outfit
  // 1001 takes the coat slot from 1002, and 2001 changes nothing.
  EXPECT_EQ(shop().getAvatarPartMap(), (std::map<std::string, int>{{"coat", 1001}, {"shoes", 1003}}));
  EXPECT_EQ(shop().getTryOnPartMap(), (std::map<std::string, int>{{"coat", 1001}}));
}

// The outfit maps are replaced by each build, while the worn maps are only added to or overwritten
// slot by slot. What an earlier build put there stays until another item takes its slot.
TEST_F(ShopOutfitTest, TheWornMapsGrowWithEachBuild) {
  shop().buildAvatarParts(m_res.get(), "yadang", {1001}, {3001});
  EXPECT_EQ(shop().getTryOnItems(), (std::map<std::string, int>{{"coat", 1001}}));
  EXPECT_EQ(shop().wornDecorations(), (std::map<std::string, int>{{"hat", 3001}}));
  // The try-on build notes its parts in the avatar outfit's avatar, also one its own avatar lacks.
  shop().buildTryOnParts(m_res.get(), "xiawa", {2001, 1003}, {3001});
  // The try-on outfit has the skirt 2001 alone, as xiawa lacks 1003. The worn map is the other way
  // round: yadang knows 1003, which adds the shoes, but not 2001, which leaves no trace there.
  EXPECT_EQ(shop().getTryOnPartMap(), (std::map<std::string, int>{{"skirt", 2001}}));
  EXPECT_EQ(shop().getTryOnItems(), (std::map<std::string, int>{{"coat", 1001}, {"shoes", 1003}}));
  shop().buildAvatarParts(m_res.get(), "yadang", {1002}, {});
  // The new build overwrites the coat with 1002 and keeps the shoes from the try-on build. The hat
  // likewise stays among the worn decorations, although the outfit just built has none.
  EXPECT_EQ(shop().getTryOnItems(), (std::map<std::string, int>{{"coat", 1002}, {"shoes", 1003}}));
  EXPECT_EQ(shop().wornDecorations(), (std::map<std::string, int>{{"hat", 3001}}));
  EXPECT_EQ(shop().getAvatarDecorationMap(), (std::map<std::string, int>{}));
}

}  // namespace
