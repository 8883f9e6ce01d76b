/*
 * Exercises CShop from outside: a test posts requests, a worker handles them, and update() hands
 * the finished results back on the calling thread, where TestShop records them. Real time and
 * frame time are kept apart: waits for the worker sleep for real, while retry and relogin pauses
 * advance only through the seconds passed to update(). Web answers and pictures come from a
 * scripted local HTTP peer, and bag and item rows from a CStorageDb in the fixture's folder. So a
 * test first prepares rows, files and scripted answers, then posts, waits, updates, and finally
 * compares the records, the database or the calls logged by the GUI double.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "StoreFixture.h"
#include "TestStoreHost.h"
#include "basekit/CMD5.h"
#include "basekit/testing/DeepXml.h"
#include "clientkit/Doubles.h"
#include "gui/GuiRecords.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CStorageDb.h"
#include "oskit/Internet.h"
#include "support/TempDir.h"
#include "webapi/WebApiPeer.h"

namespace {

// Copy of what a result carried; number equals the value the post call returned, which lets a test
// match a result to its request.
struct Delivered {
  int type, result, number;
  std::string text;
};

// The shop with its results and posts recorded; the results go on to the shop's own
// handling.
class TestShop : public CShop {
 public:
  TestShop(IGuiMgr* gui, const CFrameMedia* media) : CShop(gui, nullptr, nullptr, nullptr, media) {}
  // The worker is stopped here because the lock, the post list and the overrides of this class
  // still exist at this point; in the base destructor they would already be gone.
  ~TestShop() override { stopWorker(); }

  // Types without a payload (8, 26) and a present without its coin checks.
  int postRaw(int type) { return post(new tShopRequest, type); }
  // Fills in the item id alone and goes straight to post() as type 9.
  int postPresent(int itemId) {
    tShopReqPresent* r = new tShopReqPresent;
    r->itemId = itemId;
    return post(r, 9);
  }

  // Filled by onResult without a lock and read directly by the tests, so it relies on results
  // being delivered on the thread that calls update().
  std::vector<Delivered> delivered;
  // (type, frame clock) of every post.
  std::vector<std::pair<int, double>> posts() {
    // The list is copied under the lock and returned by value, so callers can walk it while
    // further posts are being added.
    std::lock_guard<std::mutex> lock(m_postLock);
    return m_posts;
  }
  size_t postsOf(int type) {
    size_t n = 0;
    // The comparison counts as 0 or 1, so n ends as the number of posts of this type.
    for (const auto& p : posts()) n += p.first == type;
    return n;
  }

 protected:
  int post(tShopRequest* request, int type) override {
    {
      // The lock covers the recording only and is released before CShop::post runs. The entry is
      // made first, so it shows that a post was attempted, not that it succeeded.
      std::lock_guard<std::mutex> lock(m_postLock);
      m_posts.push_back({type, frameClock()});
    }
    return CShop::post(request, type);
  }
  void onResult(tShopRequest* request) override {
    // The fields are copied before the request goes on to CShop, so the record doesn't depend on
    // what the shop's handling does with the object. Posts made by that handling come after this
    // record.
    Delivered d{request->type, request->result, request->number, std::string()};
    // The downcast holds only for type 17, whose request is a tShopReqText; for other types the
    // text stays empty.
    if (request->type == 17) d.text = static_cast<tShopReqText*>(request)->text;
    delivered.push_back(d);
    CShop::onResult(request);
  }

 private:
  std::mutex m_postLock;
  std::vector<std::pair<int, double>> m_posts;
};

// Waits (bounded, in real time) until the worker has finished everything posted.
bool workerIdle(CShop& shop) {
  // 4000 rounds of 2 ms give at least 8 seconds before giving up. Nothing is delivered here: the
  // results wait until the caller runs update().
  for (int i = 0; i < 4000; ++i) {
    if (shop.pendingCount() == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Frames until the condition holds; false after a bounded number of them.
bool framesUntil(CShop& shop, const std::function<bool()>& done, float dt = 0.016f) {
  // At least one update runs before the condition is looked at. Each round sleeps about 2 ms but
  // moves the frame clock by dt, so with 0.016 the full 4000 rounds advance it by 64 seconds.
  for (int i = 0; i < 4000; ++i) {
    shop.update(dt);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

std::string md5(const std::string& data) {
  Co::CMD5 d;
  d.feed(data);
  return d.hex();
}

class ShopTest : public storetest::StoreFixture {
 public:
  void SetUp() override {
    // The base set-up comes first because the database below is built on m_media.
    StoreFixture::SetUp();
    Os::InternetTimeouts t;
    // 5000 ms is less than the 8 seconds workerIdle waits at the least, so a connection attempt
    // that runs into this limit still ends within one wait.
    t.connectMs = 5000;
    t.lowSpeedSeconds = 10;
    Os::setInternetTimeouts(t);
    m_db.reset(new CStorageDb(*m_media));
    ASSERT_EQ(m_db->open(), 0);
  }
  void TearDown() override {
    // The shop goes before the database, so its worker has stopped by the time the test's own
    // database object is closed.
    m_shop.reset();
    m_db.reset();
  }
  TestShop& shop() {
    // The shop is made on first use, not in SetUp, so that a test can first remove folders or set
    // up a host whose settings the new shop takes over. Anything meant to affect construction must
    // come before the first shop() call.
    if (!m_shop) {
      m_shop.reset(new TestShop(&m_gui, m_media.get()));
      // Pictures go below the temporary folder, where tests can place files beforehand and read
      // the stored ones back.
      m_shop->setPictureDir(m_dir.file("media/Sonara/goods"));
    }
    return *m_shop;
  }
  void addItem(int id, int type, int days = 0, int autoUse = 0) {
    _tDbItem item;
    item.id = id;
    item.type = type;
    item.days = days;
    item.autoUse = autoUse;
    item.title = "t" + std::to_string(id);
    // The insert takes part in this transaction, and other connections see the row only after the
    // commit. A failed ASSERT leaves this helper before the commit, but the calling test goes on.
    sqlite3xx::transaction tx(*m_db->getConnection(), "batch_trans");
    ASSERT_EQ(m_db->itemTable().insertRowNotCommit(tx, item), 0);
    tx.commit();
  }
  // With the defaults the row is in state 0 and not used; the number of pieces is always 1.
  void addBag(int objectId, int itemId, const std::string& expiry, int state = 0, int used = 0) {
    tBagInfo b;
    b.objectId = objectId;
    b.itemId = itemId;
    b.expiry = expiry;
    b.nums = 1;
    b.state = state;
    b.used = used;
    ASSERT_EQ(m_db->insertBagRow(b), 0);
  }
  // Posts, waits for the worker and delivers.
  void settle() {
    // The caller must have posted already. Waiting until nothing is pending lets the single update
    // below deliver the whole batch.
    ASSERT_TRUE(workerIdle(shop()));
    shop().update(0.016f);
  }
  // The base must come without a trailing slash, since each path starts with one. The paths must
  // match those the tests script and look up on the peer.
  tWebAddresses addressesAt(const std::string& base) {
    tWebAddresses a;
    a.loginShop = base + "/shop/login";
    a.getMsgNum = base + "/msg/count";
    a.getRcvMsgList = base + "/msg/received";
    a.getUserInfo = base + "/user/info";
    a.deleteMsg = base + "/msg/delete";
    return a;
  }

  // Declared before m_gui, which keeps a pointer to it. Members are destroyed in reverse order, so
  // the log also outlives the GUI double and the shop that uses it.
  kit::CallLog m_log2;
  kit::RecIGuiMgr m_gui{&m_log2};
  std::unique_ptr<CStorageDb> m_db;
  std::unique_ptr<TestShop> m_shop;
};

// ---- Requests -------------------------------------------------------------------------

TEST_F(ShopTest, RequestsOfOneFrameAreDeliveredInPostingOrderWithinOneUpdate) {
  addItem(1001, 5);
  const int a = shop().postQueryItemType(1001);
  const int b = shop().postQueryItem(1001);
  const int c = shop().postRaw(8);
  const int d = shop().postRaw(26);
  EXPECT_LT(a, b);
  // Without this wait the update could find only some of the four results finished, and the count
  // below would depend on timing.
  ASSERT_TRUE(workerIdle(shop()));
  shop().update(0.016f);
  ASSERT_EQ(shop().delivered.size(), 4u);
  EXPECT_EQ(shop().delivered[0].number, a);
  EXPECT_EQ(shop().delivered[1].number, b);
  EXPECT_EQ(shop().delivered[2].number, c);
  EXPECT_EQ(shop().delivered[3].number, d);
  EXPECT_EQ(shop().delivered[2].result, 0);
  EXPECT_EQ(shop().delivered[3].result, 0);
  // Nothing is left to deliver.
  shop().update(0.016f);
  EXPECT_EQ(shop().delivered.size(), 4u);
}

TEST_F(ShopTest, MailListKindsAndDeletions) {
  // Kinds 4 and 0 are refused: the call returns 0 instead of a request number, and nothing is
  // posted.
  EXPECT_EQ(shop().postQueryMailList(4, 1, 10), 0);
  EXPECT_EQ(shop().postQueryMailList(0, 1, 10), 0);
  EXPECT_TRUE(shop().posts().empty());
  // Three ids make three separate posts of type 31. The ids are checked before any update, while
  // no deletion result has been delivered yet.
  shop().postDeleteMail(1, 2, {7, 8, 9});
  EXPECT_EQ(shop().postsOf(31), 3u);
  EXPECT_EQ(shop().deletingMails(), (std::vector<std::string>{"7", "8", "9"}));
}

TEST_F(ShopTest, MailPagesAreSentCountedFromZeroAndTheSystemSenderNeedsNoCall) {
  peer::ScriptedHttpPeer web;
  ASSERT_TRUE(web.running());
  peer::scriptAnswer(web, "/msg/received",
                     "{\"version\":\"1.0\",\"state\":0,\"data\":{\"totalpage\":1,\"curpage\":0,\"items\":"
                     "[{\"id\":\"5\",\"sender\":\"10000\"},{\"id\":\"6\",\"sender\":\"42\"}]}}");
  peer::scriptAnswer(web, "/msg/count",
                     "{\"version\":\"1.0\",\"state\":0,\"data\":{\"scount\":\"1\",\"notread\":\"0\"}}");
  shop().setWebAddresses(addressesAt(web.url("")));
  // Page 3 for the caller is sent as cpage 2, and kind 1 is sent as category -1.
  shop().postQueryMailList(1, 3, 10);
  // One delivery would be too early to stop, because handling the list result posts further
  // requests whose effects are checked below.
  ASSERT_TRUE(framesUntil(shop(), [&] { return shop().delivered.size() >= 2; }));
  const auto forms = web.requests("/msg/received");
  ASSERT_EQ(forms.size(), 1u);
  const peer::FormFields form = peer::decodeForm(forms[0].body);
  EXPECT_EQ(peer::formValue(form, "cpage"), "2");
  EXPECT_EQ(peer::formValue(form, "cat"), "-1");
  EXPECT_EQ(peer::formValue(form, "pagesize"), "10");
  // Only the sender who is not the system is looked up.
  EXPECT_EQ(web.requests("/user/info").size(), 1u);
  // The inbox posts the mail count itself.
  EXPECT_EQ(shop().postsOf(33), 1u);
}

// Without a worker database every type finishes with its own result.
TEST_F(ShopTest, WithoutADatabaseEachTypeGivesItsResult) {
  // This has to happen before shop() creates the shop, so that its worker finds no folder to open
  // a database in.
  std::filesystem::remove_all(m_dir.file("media/Sonara/userdata/config"));
  m_db.reset();
  TestShop& s = shop();
  struct Case {
    int type;
    std::function<void()> post;
    int result;
  };
  // The order of the table matters: results are compared with it by index, and that works because
  // delivery follows posting order and each case yields exactly one result.
  const std::vector<Case> cases = {
      {5, [&] { s.postQueryGoods(1, 5, 0, 2, 0, "", 6); }, 1},
      {6, [&] { s.postQueryItem(3); }, 1},
      {7, [&] { s.postAddToCart(3, "n", 1, 2, 3, 1, "v"); }, 1},
      {9, [&] { s.postPresent(3); }, 0},
      {10, [&] { s.postOpenGifts(); }, 1},
      {11, [&] { s.postOpenGiftStat(); }, 1},
      {12, [&] { s.postUpdateGoods(); }, 2},
      {13, [&] { s.postClearBag(); }, 2},
      {14,
       [&] {
         s.postSyncBag({{1, 2, "2012-01-01", 1, 1}});
       },
       2},
      {15, [&] { s.postQueryItemsNeedUse(); }, 2},
      {16, [&] { s.postSetBagItemUsed(1); }, 2},
      {17, [&] { s.postQueryVipInfo(); }, 2},
      {18, [&] { s.postQueryBag(1, 5, 0, 2, 0, "", 6); }, 1},
      {19, [&] { s.postInsertBagItem({tBagInfo()}); }, 2},
      {20, [&] { s.postUpdateBagInfo({tBagInfo()}); }, 2},
      {21, [&] { s.postDeleteBagItem(1); }, 2},
      {22, [&] { s.postDeleteBagInfo({1}); }, 2},
      {23, [&] { s.postGetBagInfo(); }, 2},
      {24, [&] { s.postQueryItemType(1); }, 2},
      {25, [&] { s.postDeletePackItem(1); }, 2},
      {34, [&] { s.postGiveGift(); }, 1},
  };
  for (const Case& c : cases) c.post();
  ASSERT_TRUE(workerIdle(s));
  s.update(0.016f);
  ASSERT_EQ(s.delivered.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(s.delivered[i].type, cases[i].type);
    EXPECT_EQ(s.delivered[i].result, cases[i].result) << "type " << cases[i].type;
  }
  // The missing database is logged once, not once for each of the 21 requests.
  EXPECT_EQ(errorLinesWith("CStorageDb object is NULL."), 1u);
}

// ---- Login cycle ----------------------------------------------------------------------

TEST_F(ShopTest, ASuccessfulLoginPostsTheMailCountAndTheReloginComesOncePerPeriod) {
  peer::ScriptedHttpPeer web;
  ASSERT_TRUE(web.running());
  peer::scriptAnswer(web, "/shop/login", "token-1");
  peer::scriptAnswer(web, "/msg/count",
                     "{\"version\":\"1.0\",\"state\":0,\"data\":{\"scount\":\"1\",\"notread\":\"0\"}}");
  shop().setWebAddresses(addressesAt(web.url("")));
  _tFrameConfig config;
  ASSERT_TRUE(Frame::loadNetConfig(
      m_dir.write("netconfig.xml", "<Config><Web><ShopLogin Relogin=\"100\"/></Web></Config>"), config, false));
  shop().applySettings(config);
  shop().postLoginShop();
  // Waits for two results: that of the login and that of the mail count which the successful login
  // posts.
  ASSERT_TRUE(framesUntil(shop(), [&] { return shop().delivered.size() >= 2; }));
  EXPECT_EQ(shop().delivered[0].type, 1);
  EXPECT_EQ(shop().delivered[0].result, 1);
  EXPECT_EQ(shop().postsOf(33), 1u);
  // Frames past the period post one login; none more while it is out.
  const size_t logins = shop().postsOf(1);
  // 60 seconds stay below the period of 100 set above, so no login is due yet. The next frame
  // brings the sum to about 120 and posts one; the two after it must not add another.
  shop().update(60);
  EXPECT_EQ(shop().postsOf(1), logins);
  shop().update(60);
  shop().update(60);
  shop().update(60);
  EXPECT_EQ(shop().postsOf(1), logins + 1);
}

TEST(ShopFrameTimer, SixtyHertzFramesReachTheReloginPeriod) {
  tFrameTimer timer;
  const float frame = 1.0f / 60;
  long frames = 0;
  // The frame bound allows one second more than the period and also ends the loop if the timer
  // stops advancing.
  while (timer.seconds <= 900000 && frames < 60L * 900001) {
    timer.add(frame);
    ++frames;
  }
  EXPECT_GT(timer.seconds, 900000);
  EXPECT_LT(frames, 60L * 900001);
}

// Against a closed port: the frame time from each of the first three failed logins to the
// next login posted.
std::vector<double> loginRetryPauses(TestShop& shop) {
  // A port that was open and is closed now.
  int closedPort = 0;
  {
    // The peer serves only to obtain a port number; leaving the block closes it, so the logins
    // below find nobody listening.
    peer::ScriptedHttpPeer gone;
    closedPort = gone.port();
  }
  tWebAddresses a;
  a.loginShop = "http://127.0.0.1:" + std::to_string(closedPort) + "/shop/login";
  shop.setWebAddresses(a);
  shop.postLoginShop();
  std::vector<double> failures;
  // Four failures are awaited so that the login after the third has certainly been posted. Default
  // pauses of 5, 10 and 20 need 35 one-second frames plus a few for the deliveries, well within
  // 80.
  for (int frame = 0; frame < 80 && failures.size() < 4; ++frame) {
    // Letting the worker finish before each frame means a failure is delivered in the very next
    // one. The measured pauses then depend on the frame clock alone, not on how fast the
    // connection fails.
    if (!workerIdle(shop)) break;
    const size_t before = shop.delivered.size();
    shop.update(1.0f);
    if (shop.delivered.size() > before) {
      EXPECT_EQ(shop.delivered.back().type, 1);
      EXPECT_NE(shop.delivered.back().result, 1);
      // The clock is read right after the update that delivered the failure, which is where the
      // pause starts.
      failures.push_back(shop.frameClock());
    }
  }
  // The first entry is the login posted above, so the retry that follows failure i is entry i + 1.
  std::vector<double> loginPosts;
  for (const auto& p : shop.posts())
    if (p.first == 1) loginPosts.push_back(p.second);
  std::vector<double> pauses;
  // The bounds keep a run that was cut short from reading past either list; it returns fewer
  // pauses, and the caller's comparison fails.
  for (size_t i = 0; i < 3 && i < failures.size() && i + 1 < loginPosts.size(); ++i)
    pauses.push_back(loginPosts[i + 1] - failures[i]);
  return pauses;
}

TEST_F(ShopTest, AFailedLoginIsRetriedAfterAPauseThatDoubles) {
  // Whole-second frames give whole numbers, so the doubles can be compared exactly.
  EXPECT_EQ(loginRetryPauses(shop()), (std::vector<double>{5, 10, 20}));
}

std::string shopLoginSettings(const std::string& attributes) {
  return "<?xml version=\"1.0\" ?><Config><Web><ShopLogin " + attributes + " /></Web></Config>";
}

TEST_F(ShopTest, TheLoginPausesComeFromTheNetworkConfiguration) {
  _tFrameConfig config;
  // Doubling 2 would give 4, but the limit holds it at 3, hence pauses of 2, 3 and 3. The relogin
  // period isn't in the file and keeps its 900000.
  ASSERT_TRUE(Frame::loadNetConfig(m_dir.write("netconfig.xml", shopLoginSettings("RetryPause=\"2\" RetryLimit=\"3\"")),
                                   config, false));
  EXPECT_EQ(config.iShopLoginRetrySeconds, 2);
  EXPECT_EQ(config.iShopLoginRetryLimitSeconds, 3);
  EXPECT_EQ(config.iShopReloginSeconds, 900000);
  shop().applySettings(config);
  EXPECT_EQ(loginRetryPauses(shop()), (std::vector<double>{2, 3, 3}));
}

TEST_F(ShopTest, ANewShopTakesItsLoginPausesFromItsHost) {
  // The host must exist before the first shop() call, since the settings are read at construction;
  // applySettings is not called here.
  storetest::TestStoreHost host;
  host.settings.iShopLoginRetrySeconds = 2;
  host.settings.iShopLoginRetryLimitSeconds = 3;
  EXPECT_EQ(loginRetryPauses(shop()), (std::vector<double>{2, 3, 3}));
}

TEST_F(ShopTest, ALoginPauseBelowOneSecondKeepsItsDefault) {
  _tFrameConfig config;
  // A pause of 0 doesn't make the load fail: it is reported in one error line, and the default
  // series starting at 5 stays in force.
  ASSERT_TRUE(Frame::loadNetConfig(m_dir.write("netconfig.xml", shopLoginSettings("RetryPause=\"0\"")), config, false));
  shop().applySettings(config);
  EXPECT_EQ(errorLinesWith("ShopLogin RetryPause"), 1u);
  EXPECT_EQ(loginRetryPauses(shop()), (std::vector<double>{5, 10, 20}));
}

// ---- Bag -------------------------------------------------------------------------------

struct SyncCase {
  const char* label;
  bool existing;
  // This and the state below are used only when the case has an existing row.
  std::string storedExpiry;
  int storedState;
  // In order: object id, item id, purchase date, count and days. The count multiplies the days,
  // and days of 0 fall back on those of the item.
  tShopBagEntry entry;
  bool rowExpected;
  std::string expiry;
};

TEST_F(ShopTest, BagSynchronisation) {
  // Items 10 and 11 differ only in their days, which decide the case when an entry brings none.
  // Object 502 gets 2 times 7 days from 2012-02-20, which is 2012-03-05 in a leap year; object 503
  // finds no days in either place and gets no row.
  addItem(10, 1, 0);  // no days
  addItem(11, 1, 7);  // seven days
  // For an existing row the state picks the starting date. In state 0 the time is added to the
  // stored expiry: 2012-05-01 plus 2 times 10 days is 2012-05-21. In state 1 it counts from the
  // purchase: 2012-01-01 plus 10 days is 2012-01-11. An unreadable date leaves the stored expiry
  // as it was.
  const std::vector<SyncCase> cases = {
      {"new, days of the entry", false, "", 0, {501, 10, "2012-02-20", 1, 10}, true, "2012-03-01"},
      {"new, days of the item", false, "", 0, {502, 11, "2012-02-20", 2, 0}, true, "2012-03-05"},
      {"new, no days at all", false, "", 0, {503, 10, "2012-02-20", 1, 0}, false, ""},
      {"slashes", false, "", 0, {504, 10, "2011/12/25", 1, 10}, true, "2012-01-04"},
      {"short month name", false, "", 0, {505, 10, "2011-Dec-25", 1, 10}, true, "2012-01-04"},
      {"full month name", false, "", 0, {506, 10, "2011 december 25", 1, 10}, true, "2012-01-04"},
      {"year 1399", false, "", 0, {507, 10, "1399-01-01", 1, 10}, true, ""},
      {"month 13", false, "", 0, {508, 10, "2012-13-01", 1, 10}, true, ""},
      {"existing, state 0: from the stored expiry",
       true,
       "2012-05-01",
       0,
       {509, 10, "2012-01-01", 2, 10},
       true,
       "2012-05-21"},
      {"existing, state 1: from the purchase",
       true,
       "2012-05-01",
       1,
       {510, 10, "2012-01-01", 1, 10},
       true,
       "2012-01-11"},
      {"existing, bad date: stored kept", true, "2012-05-01", 1, {511, 10, "2012-13-01", 1, 10}, true, "2012-05-01"},
  };
  std::vector<tShopBagEntry> entries;
  for (const SyncCase& c : cases) {
    // Rows that should already exist are stored before the synchronisation is posted. The object
    // ids differ from case to case, so one request can carry them all without the cases affecting
    // each other.
    if (c.existing) addBag(c.entry.objectId, c.entry.itemId, c.storedExpiry, c.storedState);
    entries.push_back(c.entry);
  }
  shop().postSyncBag(entries);
  settle();
  ASSERT_EQ(shop().delivered.size(), 1u);
  // Entries with bad dates or without days don't turn the result of the whole batch into a
  // failure.
  EXPECT_EQ(shop().delivered[0].result, 1);
  for (const SyncCase& c : cases) {
    tBagInfo row;
    const int found = m_db->queryBagRow(c.entry.objectId, row);
    ASSERT_EQ(found == 0, c.rowExpected) << c.label;
    if (!c.rowExpected) continue;
    EXPECT_EQ(row.expiry, c.expiry) << c.label;
    if (!c.existing) {
      // The count of an entry goes into its days and not into nums: object 502 has a count of 2
      // and still gets 1 here.
      EXPECT_EQ(row.nums, 1) << c.label;
      EXPECT_EQ(row.state, 0) << c.label;
      EXPECT_EQ(row.used, 0) << c.label;
    }
  }
}

TEST_F(ShopTest, SynchronisationClearsTheUsedMarkOfAutomaticItemsOnly) {
  // The items differ only in autoUse. Both rows start as used, so the used mark that changes can
  // be traced to that flag.
  addItem(20, 1, 10, 1);
  addItem(21, 1, 10, 0);
  addBag(601, 20, "2012-01-01", 0, 1);
  addBag(602, 21, "2012-01-01", 0, 1);
  shop().postSyncBag({{601, 20, "2012-01-01", 1, 0}, {602, 21, "2012-01-01", 1, 0}});
  settle();
  tBagInfo a, b;
  ASSERT_EQ(m_db->queryBagRow(601, a), 0);
  ASSERT_EQ(m_db->queryBagRow(602, b), 0);
  EXPECT_EQ(a.used, 0);
  EXPECT_EQ(b.used, 1);
  // The entry has 0 days, so the item's 10 are added to the stored 2012-01-01.
  EXPECT_EQ(a.expiry, "2012-01-11");
}

// One bag content and the text expected for it; the types also serve as item ids, because the test
// stores each item under its type number.
struct VipCase {
  const char* label;
  std::vector<int> types;
  std::string text;
};

TEST_F(ShopTest, VipText) {
  // Type 37 gives the lifetime text even when a card of type 38 was put into the bag before it; a
  // card alone gives its expiry date.
  const std::vector<VipCase> cases = {
      {"lifetime", {37}, "您是终身VIP"},
      {"lifetime beside a card", {38, 37}, "您是终身VIP"},
      {"card only", {38}, "VIP到期时间:2013-04-05"},
      {"none", {5}, ""},
  };
  addItem(37, 37);
  addItem(38, 38);
  addItem(5, 5);
  for (const VipCase& c : cases) {
    // Emptying the bag keeps the items of one case from deciding the text of the next, and lets
    // the object ids start from 701 again.
    ASSERT_EQ(m_db->clearBag(), 0);
    int object = 700;
    for (int type : c.types) addBag(++object, type, "2013-04-05");
    // The records of earlier cases are dropped so that entry 0 belongs to this one.
    shop().delivered.clear();
    shop().postQueryVipInfo();
    settle();
    ASSERT_EQ(shop().delivered.size(), 1u) << c.label;
    EXPECT_EQ(shop().delivered[0].result, 1) << c.label;
    EXPECT_EQ(shop().delivered[0].text, c.text) << c.label;
  }
}

// ---- Catalogues ----------------------------------------------------------------------

class ShopCatalogTest : public ShopTest {
 public:
  std::string write(const std::string& name, const std::string& text) {
    return m_dir.write("media/Sonara/userdata/config/" + name, text);
  }
};

TEST_F(ShopCatalogTest, GiftsTheirValuesKindsAndEndPoints) {
  // The type decides where itemvalue goes: type 1 to silver, type 2 to gold, with the other left
  // at 0. The second item has no flag and is still kept.
  const std::string gifts = write("shop_gift.xml",
                                  "<shopgift>"
                                  "<item><index>100001</index><flag>1</flag><itemvalue>30</itemvalue><type>1</type>"
                                  "<endpoint2>9</endpoint2></item>"
                                  "<item><index>100002</index><itemvalue>30</itemvalue><type>2</type></item>"
                                  "<item><index>100003</index><flag>0</flag><itemvalue>30</itemvalue><type>3</type>"
                                  "<picUrl>nowhere.png</picUrl><picMD5>00</picMD5></item>"
                                  "</shopgift>");
  shop().loadCatalogs("", gifts, "", "");
  const tShopGift* silver = shop().findGift(100001);
  ASSERT_NE(silver, nullptr);
  EXPECT_EQ(silver->silver, 30);
  EXPECT_EQ(silver->gold, 0);
  // Endpoints that are not given default to their own position, 1 to 5; only the second is
  // replaced, by 9.
  EXPECT_EQ(std::vector<int>(silver->endpoint, silver->endpoint + 5), (std::vector<int>{1, 9, 3, 4, 5}));
  const tShopGift* gold = shop().findGift(100002);
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->gold, 30);
  EXPECT_EQ(gold->silver, 0);
  // Kind 3 is not kept, but its picture is fetched.
  EXPECT_EQ(shop().findGift(100003), nullptr);
  EXPECT_EQ(shop().pictureCount(), 1u);
}

TEST_F(ShopCatalogTest, MenusKeepTheUnionOfLoadsTheLaterTitleWinning) {
  const std::string a = write("a.xml",
                              "<Shop><FirstMenu><Menu ui_id=\"1\" db_id=\"11\" title=\"one\"/>"
                              "<Menu ui_id=\"2\" db_id=\"12\" title=\"two\"/></FirstMenu>"
                              "<sex><type ui_id=\"2\" db_id=\"-1\" title=\"both\"/></sex></Shop>");
  const std::string b = write("b.xml",
                              "<Shop><FirstMenu><Menu ui_id=\"2\" db_id=\"22\" title=\"zwei\"/>"
                              "<Menu ui_id=\"3\" db_id=\"13\" title=\"three\"/></FirstMenu></Shop>");
  shop().loadShopMenu(a);
  shop().loadShopMenu(b);
  // The elements are never closed, so this file can't be parsed; the entries loaded before must
  // survive it.
  shop().loadShopMenu(write("bad.xml", "<Shop><FirstMenu>"));
  // A folder in place of the file reads as no file.
  shop().loadCatalogs(m_dir.file("media/Sonara/config"), m_dir.file("media/Sonara/config"), "", "");
  EXPECT_EQ(shop().menuDbId(CShop::kMenuFirst, 1), "11");
  EXPECT_EQ(shop().menuDbId(CShop::kMenuFirst, 2), "22");
  EXPECT_EQ(shop().menuDbId(CShop::kMenuFirst, 3), "13");
  EXPECT_EQ(shop().menuDbId(CShop::kMenuSex, 2), "-1");
  EXPECT_EQ(shop().menuDbId(CShop::kMenuFirst, 4), "");
  EXPECT_EQ(shop().menuDbId(CShop::kMenuSecond, 1), "");
}

TEST_F(ShopCatalogTest, PropsAndStampsInGroupOrder) {
  const std::string props = write("p.xml",
                                  "<shopgiftprop><item><index>200001</index><title>p</title><cash>4</cash>"
                                  "<coin>6</coin></item></shopgiftprop>");
  // The groups are read in a fixed order, not in that of the file: character comes first in
  // reading although aristocrat stands first here. The later group replaces an equal index, so the
  // name ends as "late".
  const std::string stamps = write("s.xml",
                                   "<stamp_items><aristocrat><item><index>300001</index><name>late</name></item>"
                                   "</aristocrat><character><item><index>300001</index><name>early</name>"
                                   "<gold>3</gold></item></character></stamp_items>");
  shop().loadCatalogs("", "", props, stamps);
  const tShopGiftProp* prop = shop().findGiftProp(200001);
  ASSERT_NE(prop, nullptr);
  EXPECT_EQ(prop->cash, 4);
  EXPECT_EQ(prop->coin, 6);
  EXPECT_EQ(prop->endpoint[4], 5);
  const tShopStampItem* stamp = shop().findItem(300001);
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stamp->name, "late");
  EXPECT_EQ(shop().findItem(300002), nullptr);
}

TEST_F(ShopCatalogTest, CataloguesNestedTooDeepLoadNothing) {
  const std::string deep = testxml::deepXml();
  // Emptied so that the count at the end covers only the four loads below, one error line for each
  // file.
  m_log.lines().clear();
  shop().loadCatalogs(write("menu.xml", "<Shop>" + deep), write("gift.xml", "<shopgift>" + deep),
                      write("prop.xml", "<shopgiftprop>" + deep), write("stamp.xml", "<stamp_items>" + deep));
  EXPECT_TRUE(shop().gifts().empty());
  EXPECT_TRUE(shop().giftProps().empty());
  EXPECT_TRUE(shop().stampItems().empty());
  EXPECT_EQ(errorLinesWith("elements nested deeper than 256"), 4u);
}

TEST(ShopPictureNames, FileNamesAndDecoding) {
  // This address has no slash to take a name from, so the name is made from the id.
  EXPECT_EQ(CShop::pictureFileName(200001, "nowhere"), "200001.png");
  // The escape stays in the file name as written; decoding is a separate step, used for the
  // request.
  EXPECT_EQ(CShop::pictureFileName(1, "http://h/p/a%41.png"), "a%41.png");
  EXPECT_EQ(CShop::pictureFileName(1, "http://h/p/"), "");
  // A last part made of dots, or one with a backslash, is not taken as a name; as part of a path
  // it could point away from the picture folder.
  EXPECT_EQ(CShop::pictureFileName(1, "http://h/p/.."), "");
  EXPECT_EQ(CShop::pictureFileName(1, "http://h/p/..."), "");
  EXPECT_EQ(CShop::pictureFileName(1, "http://h/p/a\\b.png"), "");
  // %41 and %4a become A and J, with hex digits accepted in either case. %zz is not hex and %4 is
  // cut short, so both stay as they are.
  EXPECT_EQ(CShop::percentDecode("http://h/a%41%4a%zz%4"), "http://h/aAJ%zz%4");
}

TEST_F(ShopCatalogTest, CheckFileAndItsSizeLimit) {
  const std::string limit(CShop::kPictureSizeLimit, 'x');
  // One byte over: a file of exactly the limit passes, while this one is refused even though its
  // digest is right.
  const std::string over(CShop::kPictureSizeLimit + 1, 'x');
  const std::string a = m_dir.write("limit.bin", limit);
  const std::string b = m_dir.write("over.bin", over);
  EXPECT_TRUE(CShop::checkFile(a, md5(limit)));
  std::string upper = md5(limit);
  // Digests are compared without regard to case, so catalogues may write them either way.
  for (char& c : upper) c = static_cast<char>(toupper(c));
  EXPECT_TRUE(CShop::checkFile(a, upper));
  EXPECT_FALSE(CShop::checkFile(a, md5("other")));
  EXPECT_FALSE(CShop::checkFile(b, md5(over)));
  EXPECT_EQ(errorLinesWith("check file error.file size is 1048576"), 1u);
  EXPECT_TRUE(CShop::checkFile(b, ""));
  EXPECT_FALSE(CShop::checkFile(m_dir.file("missing.bin"), ""));
}

TEST_F(ShopCatalogTest, APresentPictureReachesItsWindowAtTheNextFrameWithoutADownload) {
  peer::ScriptedHttpPeer pics;
  ASSERT_TRUE(pics.running());
  const std::string data = "picture bytes";
  // The file is already in the picture folder under the name taken from the address, and its
  // digest matches, so the peer must not see any request.
  m_dir.write("media/Sonara/goods/g.png", data);
  // The last argument selects the receiver: 2 reaches both gift windows, while the tests below use
  // 4 for the stamp box, 0 for the shop and 1 for the pack.
  shop().fetchPicture(100005, pics.url("/p/g.png"), md5(data), 2);
  shop().update(0.016f);
  EXPECT_EQ(m_log2.count("IGuiGifts", "setGiftImage"), 1u);
  EXPECT_EQ(m_log2.count("IGuiGiveGifts", "setGiftImage"), 1u);
  EXPECT_EQ(shop().pictureCount(), 0u);
  EXPECT_TRUE(pics.requests().empty());
}

TEST_F(ShopCatalogTest, AnEscapedNameIsFetchedDecodedAndStoredAsWritten) {
  peer::ScriptedHttpPeer pics;
  ASSERT_TRUE(pics.running());
  peer::HttpReply r;
  r.body = "abc";
  // Scripted under the decoded path: %41 is A, so the request must ask for Abc.png although the
  // file is stored as %41bc.png.
  pics.script("/p/Abc.png", r);
  shop().fetchPicture(300009, pics.url("/p/%41bc.png"), md5("abc"), 4);
  ASSERT_TRUE(framesUntil(shop(), [&] { return m_log2.count("IGuiStampBox", "setItemImage") == 1; }));
  EXPECT_EQ(m_log2.of("IGuiStampBox", "setItemImage")[0].arg<std::string>(1),
            m_dir.file("media/Sonara/goods/%41bc.png"));
  EXPECT_EQ(storetest::hex(testsupport::readFile(m_dir.file("media/Sonara/goods/%41bc.png"))), storetest::hex("abc"));
}

TEST_F(ShopCatalogTest, APictureFetchedAgainWithAnotherDigestIsDownloadedAgain) {
  peer::ScriptedHttpPeer pics;
  ASSERT_TRUE(pics.running());
  peer::HttpReply first, second;
  first.body = "one";
  second.body = "two";
  // The replies are used in turn, the first for the first request and the second for the next, so
  // a second download shows in the stored bytes.
  pics.script("/p/x.png", std::vector<peer::HttpReply>{first, second});
  shop().fetchPicture(7, pics.url("/p/x.png"), md5("one"), 0);
  ASSERT_TRUE(framesUntil(shop(), [&] { return m_log2.count("IGuiShop", "setItemImage") == 1; }));
  // The file x.png from the first fetch is still there, but its digest is that of "one"; the
  // mismatch forces a new download, which replaces the file.
  shop().fetchPicture(7, pics.url("/p/x.png"), md5("two"), 1);
  ASSERT_TRUE(framesUntil(shop(), [&] { return m_log2.count("IGuiPack", "setItemImage") == 1; }));
  EXPECT_EQ(pics.requests("/p/x.png").size(), 2u);
  EXPECT_EQ(testsupport::readFile(m_dir.file("media/Sonara/goods/x.png")), "two");
}

}  // namespace
