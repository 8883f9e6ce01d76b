// The resource updater against a loopback HTTP peer that answers the version checks and
// serves zip archives; the item list and the version files lie in a temporary client
// tree; the real shop, permission table and song library read what the updater unpacked.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FastDownloads.h"
#include "StoreFixture.h"
#include "StoreTestKit.h"
#include "basekit/testing/DeepXml.h"
#include "clientkit/Doubles.h"
#include "common/tests/HostileZip.h"
#include "common/tests/ZipFixture.h"
#include "http/ScriptedHttpPeer.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/CStorageDb.h"
#include "lumora/stores/CUpdate.h"
#include "lumora/stores/CWebApiClient.h"
#include "support/TempDir.h"

namespace {

using storetest::hex;

// One Item element of the update list. writeList puts the strings into the XML attributes as they
// are, so a value must hold no quote, ampersand or angle bracket unless the test means to break
// the list.
struct ListItem {
  int type;
  std::string url, localpath, unzippath, filename;
};

// The text of a version file. CUpdate::readItemVersion takes the number from the property
// attribute, and tests compare files with this text byte for byte. With a one-digit version it is
// 72 bytes long, a length that the declared sizes in the archive fault cases count in.
std::string versionXml(int version) {
  return "<?xml version=\"1.0\" encoding=\"gbk\"?><root><version property=\"" + std::to_string(version) + "\"/></root>";
}

// The answer to a version check. The digest stays empty unless a caller passes one.
std::string checkAnswer(int version, const std::string& url, const std::string& md5 = "") {
  return "<?xml version=\"1.0\"?><root><update version=\"" + std::to_string(version) + "\" url=\"" + url + "\" md5=\"" +
         md5 + "\"/></root>";
}

// A positive delayMs holds the answer back, which gives a test time to act while the updater is
// still waiting for it.
peer::HttpReply ok(const std::string& body, int delayMs = 0) {
  peer::HttpReply r;
  r.body = body;
  r.delayMs = delayMs;
  return r;
}

// A permission table that grants option 2 to VIP position 10.
const char kRights[] =
    "<rights><rightdetail type=\"1\" optionid=\"2\"><USER userid=\"10\" property=\"1\"/></rightdetail></rights>";

// False until the table has loaded kRights, so it shows whether a reload has really reached the
// table.
bool granted(CPermissionManagerEx& table) { return table.checkPermission(1005, 150, 1, -1, -1, -1, 2); }

// Linux lists the threads of a process as entries of /proc/self/task. The names "." and ".." start
// with a dot and are not counted.
size_t threadCount() {
  size_t n = 0;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}

// Real-time waits, bounded.
bool waitUntil(const std::function<bool()>& done, int ms = 8000) {
  // The steady clock keeps the limit right when the system time is changed. The condition is
  // tested before the clock, so it runs at least once and one that already holds returns without
  // sleeping.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The shop with its posts and results recorded.
class RecordingShop : public CShop {
 public:
  RecordingShop(IGuiMgr* gui, const CFrameMedia* media) : CShop(gui, nullptr, nullptr, nullptr, media) {}
  // The worker is stopped here and not left to the base destructor: after this body the two
  // vectors are destroyed and virtual calls no longer reach the overrides below.
  ~RecordingShop() override { stopWorker(); }

  std::vector<int> posted;     // types, in order
  std::vector<int> delivered;  // types, in order
  int lastTotal = -1;          // of the last page delivered

 protected:
  // The type is noted before the base class sees the request, so the list gives the order of the
  // calls whatever CShop::post answers.
  int post(tShopRequest* request, int type) override {
    posted.push_back(type);
    return CShop::post(request, type);
  }
  // Type and total are read before CShop::onResult gets the request, so nothing here depends on
  // what the base class does with it.
  void onResult(tShopRequest* request) override {
    delivered.push_back(request->type);
    // The cast is valid for type 5 alone, as that request is a tShopReqQuery. Other results leave
    // lastTotal as it was.
    if (request->type == 5) lastTotal = static_cast<tShopReqQuery*>(request)->total;
    CShop::onResult(request);
  }
};

using RecordingLibrary = storetest::OpenLibrary;

// Joins a temporary client tree, a scripted HTTP peer and the real permission table, shop and item
// database around one updater. A test writes the list and the version files, scripts the peer and
// then calls start(). It either lets the updater's thread work or drives the passes by hand, and
// calls processFinished() for the reloads.
class UpdateTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(m_dir.ok());
    m_dir.write("bin/release/.keep", "");
    // Everything the updater writes lies inside the configuration folder.
    m_dir.write("media/Sonara/Media.dog",
                hex("<?xml version=\"1.0\"?><Media><Dir><DirConfig Path=\"config\"/>"
                    "<DirUserConfig Path=\"config/user\"/><DirGoodsImage Path=\"config/goods\"/>"
                    "<DirUserSong Path=\"config/user/song\"/></Dir><File>"
                    "<FileUpdateConfig Name=\"update.xml\"/><FileStorageDb Name=\"storage.db\"/>"
                    "<FileUserCfgGood Name=\"goods.xml\"/><FileCfgSongStorage Name=\"songstorage.xml\"/>"
                    "<FileUserCfgSongStorageDb Name=\"song.db\"/><FileUserCfgSong Name=\"songs.xml\"/>"
                    "<FileUserCfgSongEx Name=\"songsex.xml\"/></File></Media>"));
    for (const char* folder : {"config/user/song", "config/goods", "config/perm"})
      std::filesystem::create_directories(m_dir.file(std::string("media/Sonara/") + folder));
    // The media table is read from the tree written above, so the files and folders must be in
    // place before this line.
    m_media.reset(new CFrameMedia(m_dir.file("bin/release")));
    ASSERT_TRUE(m_media->loaded());
    // The permission table reads "rightEx.xml" from the program folder.
    Frame::setProgramFolderOverride(config("perm"));
    ASSERT_TRUE(m_web.running());
  }
  void TearDown() override {
    // The updater goes first: it was given the plain pointer to the shop, and its thread may still
    // be running when a test ends early.
    m_update.reset();
    m_shop.reset();
    m_db.reset();
    // The override is kept outside the fixture. Left in place, it would still name this test's
    // temporary folder when the next test runs.
    Frame::setProgramFolderOverride("");
  }

  // Maps a path relative to the configuration folder to a full one: "perm/version.xml" becomes
  // media/Sonara/config/perm/version.xml in the temporary folder. The list's localpath and
  // unzippath are relative to the same folder.
  std::string config(const std::string& rel) const { return m_dir.file("media/Sonara/config/" + rel); }
  std::string read(const std::string& rel) const { return testsupport::readFile(config(rel)); }
  void writeConfig(const std::string& rel, const std::string& text) { m_dir.write("media/Sonara/config/" + rel, text); }

  // The tail replaces the closing tag, so a test can end the list in the middle of an element. The
  // Other element in front checks along the way that a foreign element before the first Item does
  // no harm.
  void writeList(const std::vector<ListItem>& items, const std::string& tail = "</UpdateList>") {
    std::string xml = "<?xml version=\"1.0\" encoding=\"gbk\"?><UpdateList><Other/>";
    for (const ListItem& i : items)
      xml += "<Item type=\"" + std::to_string(i.type) + "\" url=\"" + i.url + "\" localpath=\"" + i.localpath +
             "\" unzippath=\"" + i.unzippath + "\" filename=\"" + i.filename + "\"/>";
    writeConfig("update.xml", xml + tail);
  }
  // Item `type` checked at /check/<type>, its archives in "download", unpacked into
  // `folder`, its version file "version.xml" there.
  ListItem listItem(int type, const std::string& folder) {
    // The %d is the place of the local version: type 1 at version 7 asks for /check/1?v=7. The
    // peer is scripted and counted by the path without the query, so "/check/1" matches whatever
    // the version is.
    return {type, m_web.url("/check/" + std::to_string(type)) + "?v=%d", "download", folder, "version.xml"};
  }
  void writeVersion(const std::string& folder, int version) {
    writeConfig(folder + "/version.xml", versionXml(version));
  }

  // Builds the archive in a scratch folder outside the client tree and returns its bytes, so
  // nothing but the updater puts archives into the tree. The running number gives each archive a
  // file of its own.
  std::string zip(const std::vector<ziptest::Entry>& entries) {
    const std::string path = m_scratch.file("a" + std::to_string(m_zips++) + ".zip");
    EXPECT_TRUE(ziptest::writeZip(path, entries));
    return testsupport::readFile(path);
  }
  // Serves the archive at /files/<name> and answers checks of the item with its version.
  void serve(int type, int version, const std::string& name, const std::string& archive) {
    // serve(1, 8, "higher.zip", archive) makes /check/1 answer version 8 with the address of
    // /files/higher.zip. No digest is given in the answer.
    m_web.script("/check/" + std::to_string(type), ok(checkAnswer(version, m_web.url("/files/" + name))));
    m_web.script("/files/" + name, ok(archive));
  }

  // Without the thread the test calls runPass() itself and sees the state after each pass. The
  // shop is handed over as it is at this moment, so a test that needs it must call shop() first;
  // otherwise the updater gets null.
  CUpdate& start(bool thread = true, CSongStorage* songs = nullptr) {
    CUpdate::Options o;
    o.startThread = thread;
    // The new updater is built before reset() destroys the old one, so in a loop the two overlap
    // for a moment. A test that cannot have that resets m_update itself first.
    m_update.reset(new CUpdate(&m_gui, &m_permissions, songs, nullptr, m_shop.get(), m_media.get(), o));
    // No thread runs here, so the download manager is created by hand, before the first pass.
    if (!thread) {
      EXPECT_TRUE(m_update->createDownloadMgr());
    }
    return *m_update;
  }
  // Creates the shop on first use, with the item database opened before it. Tests that never call
  // this run the updater without a shop.
  RecordingShop& shop() {
    if (!m_shop) {
      m_db.reset(new CStorageDb(*m_media));
      EXPECT_EQ(m_db->open(), 0);
      m_shop.reset(new RecordingShop(&m_gui, m_media.get()));
    }
    return *m_shop;
  }
  // Passes by hand until the item reaches the state; false after a bounded number.
  bool passUntilState(int id, int state) {
    // A pass comes before each look, so at least one pass runs even if the item is already in the
    // state. The sleeps alone add up to 10 seconds (2000 times 5 ms), which leaves downloads time
    // to move on.
    for (int i = 0; i < 2000; ++i) {
      m_update->runPass();
      if (m_update->item(id).state == state) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Frames (processFinished) until the condition holds, bounded.
  bool framesUntil(const std::function<bool()>& done) {
    // Plays the main loop on the test's own thread: processFinished() takes one finished id per
    // call, then the shop, if there is one, hands out its results. The condition is looked at
    // after both.
    return waitUntil([&] {
      m_update->processFinished();
      if (m_shop) m_shop->update(0.016f);
      return done();
    });
  }
  size_t requestsTo(const std::string& path) { return m_web.requests(path).size(); }

  testlog::Scope m_log;
  storetest::FastDownloads m_downloads;
  testsupport::TempDir m_dir{"update"};
  testsupport::TempDir m_scratch{"update-zips"};
  std::unique_ptr<CFrameMedia> m_media;
  peer::ScriptedHttpPeer m_web;
  // Declared before m_gui, which takes its address on construction.
  kit::CallLog m_calls;
  kit::RecIGuiMgr m_gui{&m_calls};
  CPermissionManagerEx m_permissions;
  std::unique_ptr<CStorageDb> m_db;
  std::unique_ptr<RecordingShop> m_shop;
  std::unique_ptr<CUpdate> m_update;
  int m_zips = 0;
};

// ---- Checks and downloads --------------------------------------------------------------

TEST_F(UpdateTest, TheLocalVersionAnsweredIsNothingToFetch) {
  writeVersion("perm", 7);
  writeList({listItem(1, "perm")});
  m_web.script("/check/1", ok(checkAnswer(7, m_web.url("/files/perm.zip"))));
  CUpdate& u = start(false);
  EXPECT_EQ(u.item(1).localVersion, 7);
  // The first pass makes the check and leaves the item at kNothing, the second puts it back to
  // idle. The answer did offer an archive address, so the zero requests for it below come from the
  // equal versions.
  u.runPass();
  EXPECT_EQ(u.item(1).state, tUpdateItem::kNothing);
  u.runPass();
  EXPECT_EQ(u.item(1).state, tUpdateItem::kIdle);
  EXPECT_EQ(requestsTo("/files/perm.zip"), 0u);
  EXPECT_EQ(u.finishedCount(), 0u);
  // The check: a POST without fields, the local version in the address, the agent.
  const auto checks = m_web.requests("/check/1");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].method, "POST");
  EXPECT_EQ(checks[0].target, "/check/1?v=7");
  EXPECT_EQ(checks[0].body, "");
  EXPECT_EQ(checks[0].header("User-Agent"), CWebApiClient::kAgent);
}

TEST_F(UpdateTest, AnotherVersionIsFetchedUnpackedAndReloadedOnce) {
  struct Case {
    const char* label;
    int remote;
  };
  // Any difference counts, not just a higher number: from local version 5 both 8 and 3 are
  // fetched, and the lower one becomes the new local version.
  for (const Case& c : {Case{"higher", 8}, Case{"lower", 3}}) {
    SCOPED_TRACE(c.label);
    writeVersion("perm", 5);
    // In the second round the file unpacked by the first is still there. With it gone and the load
    // failing, a later grant can come only from the new archive.
    std::filesystem::remove(config("perm/rightEx.xml"));
    ASSERT_FALSE(m_permissions.load());
    writeList({listItem(1, "perm")});
    serve(1, c.remote, std::string(c.label) + ".zip",
          zip({{"version.xml", versionXml(c.remote)}, {"rightEx.xml", kRights}}));
    start();
    ASSERT_TRUE(waitUntil([&] { return m_update->finishedCount() == 1; }));
    // Unpacked into the unpack folder, the version read again; nothing left beside it.
    EXPECT_EQ(read("perm/rightEx.xml"), kRights);
    EXPECT_EQ(m_update->item(1).localVersion, c.remote);
    EXPECT_EQ(m_update->item(1).remoteVersion, c.remote);
    EXPECT_FALSE(std::filesystem::exists(config("perm.unpacking")));
    EXPECT_TRUE(std::filesystem::exists(config(std::string("download/") + c.label + ".zip")));
    // Unpacking alone does not touch the table. The reload waits for processFinished(), so it
    // happens on the thread that calls it.
    EXPECT_FALSE(granted(m_permissions));
    m_update->processFinished();
    EXPECT_TRUE(granted(m_permissions));
    EXPECT_EQ(m_update->finishedCount(), 0u);
    // The updater holds a pointer to the table, so it and its thread are gone before the table is
    // replaced. The fresh table then starts the next round without the grant.
    m_update.reset();
    m_permissions = CPermissionManagerEx();
  }
}

TEST_F(UpdateTest, ADownloadAddressWithoutASlashIsNotFetched) {
  writeList({listItem(1, "perm")});
  // The address has no slash to take a file name after, so the item gets no download file even
  // though version 2 differs from the local 0.
  m_web.script("/check/1", ok(checkAnswer(2, "perm.zip")));
  CUpdate& u = start(false);
  u.runPass();
  EXPECT_EQ(u.item(1).state, tUpdateItem::kNothing);
  EXPECT_EQ(u.item(1).downloadFile, "");
  u.runPass();
  EXPECT_EQ(u.item(1).state, tUpdateItem::kIdle);
  EXPECT_EQ(m_web.requests().size(), 1u);
}

TEST_F(UpdateTest, ADownloadNameThatLeavesTheFolderIsNotFetched) {
  writeList({listItem(1, "perm")});
  // After the last slash the first address leaves ".." and the second leaves nothing, and neither
  // can name a file inside the download folder. The list is written once, as each start() reads it
  // again.
  for (const char* url : {"http://127.0.0.1:1/files/..", "http://127.0.0.1:1/files/"}) {
    SCOPED_TRACE(url);
    m_web.script("/check/1", ok(checkAnswer(2, url)));
    CUpdate& u = start(false);
    u.runPass();
    EXPECT_EQ(u.item(1).state, tUpdateItem::kNothing);
    EXPECT_EQ(u.item(1).downloadFile, "");
  }
  EXPECT_TRUE(m_log.contains(1, "Update download path refused"));
}

TEST_F(UpdateTest, AFailedDownloadGoesBackToIdleWithoutAReload) {
  writeList({listItem(1, "perm")});
  m_web.script("/check/1", ok(checkAnswer(2, m_web.url("/files/missing.zip"))));
  CUpdate& u = start(false);
  u.runPass();
  EXPECT_EQ(u.item(1).state, tUpdateItem::kDownloading);
  // The item returns to idle after a failure just as after a success, so the state alone does not
  // tell them apart. The finished count and the unchanged local version do.
  ASSERT_TRUE(passUntilState(1, tUpdateItem::kIdle));
  EXPECT_GE(requestsTo("/files/missing.zip"), 2u);  // every attempt answered 404
  EXPECT_EQ(u.finishedCount(), 0u);
  EXPECT_EQ(u.item(1).localVersion, 0);
  u.processFinished();
  EXPECT_FALSE(granted(m_permissions));
  // The next request checks again.
  u.addItem(1);
  EXPECT_EQ(u.item(1).state, tUpdateItem::kCheck);
}

TEST_F(UpdateTest, AnItemBeingDownloadedIgnoresAddItem) {
  writeList({listItem(1, "perm")});
  std::string archive = zip({{"version.xml", versionXml(2)}, {"rightEx.xml", kRights}});
  peer::HttpReply slow = ok(archive);
  // A quarter of the size plus one gives at most four chunks: 400 bytes would go out as 101, 101,
  // 101 and 97. With 150 ms between them the download is still running when addItem() is called.
  slow.chunk = archive.size() / 4 + 1;
  slow.paceMs = 150;
  m_web.script("/check/1", ok(checkAnswer(2, m_web.url("/files/slow.zip"))));
  m_web.script("/files/slow.zip", slow);
  CUpdate& u = start(false);
  u.runPass();
  ASSERT_EQ(u.item(1).state, tUpdateItem::kDownloading);
  u.addItem(1);
  EXPECT_EQ(u.item(1).state, tUpdateItem::kDownloading);
  ASSERT_TRUE(passUntilState(1, tUpdateItem::kIdle));
  EXPECT_EQ(u.finishedCount(), 1u);
  // Had the ignored request only been put off, these passes would send a second check. The count
  // below stays at one.
  for (int i = 0; i < 3; ++i) u.runPass();
  EXPECT_EQ(requestsTo("/check/1"), 1u);
}

TEST_F(UpdateTest, ACheckAskedForDuringTheCheckInHandIsKept) {
  writeVersion("perm", 4);
  writeList({listItem(1, "perm")});
  // Two answers in order: the first is held back for 400 ms, the second comes at once. Both give
  // the local version 4, so no download gets in between.
  m_web.script("/check/1", {ok(checkAnswer(4, "x"), 400), ok(checkAnswer(4, "x"))});
  start();
  ASSERT_TRUE(m_web.waitRequests(1, 8000));
  m_update->addItem(1);  // lands while the thread waits for the first answer
  // The second check must come from the request made during the first one, as nothing asks again
  // after it. The exact count is taken once the updater is gone and can send no more.
  EXPECT_TRUE(m_web.waitRequests(2, 8000));
  m_update.reset();
  EXPECT_EQ(requestsTo("/check/1"), 2u);
}

TEST_F(UpdateTest, TheSongListsReloadOnceAfterAStartWithoutAChange) {
  writeVersion("songs", 3);
  writeVersion("songsex", 3);
  writeList({listItem(3, "songs"), listItem(4, "songsex")});
  m_web.script("/check/3", ok(checkAnswer(3, "x")));
  m_web.script("/check/4", ok(checkAnswer(3, "x")));
  CUpdate& u = start(false);
  u.runPass();
  // Both versions are equal, yet the first check after a start sets the song lists to kDownloaded
  // where another item would get kNothing. This is how they get their one reload per start.
  EXPECT_EQ(u.item(3).state, tUpdateItem::kDownloaded);
  EXPECT_EQ(u.item(4).state, tUpdateItem::kDownloaded);
  u.runPass();
  EXPECT_EQ(u.finishedCount(), 2u);
  // One id a frame.
  u.processFinished();
  EXPECT_EQ(u.finishedCount(), 1u);
  u.processFinished();
  EXPECT_EQ(u.finishedCount(), 0u);
  // Later checks without a change reload nothing.
  u.addItem(3);
  u.addItem(4);
  u.runPass();
  EXPECT_EQ(u.item(3).state, tUpdateItem::kNothing);
  EXPECT_EQ(u.item(4).state, tUpdateItem::kNothing);
  u.runPass();
  EXPECT_EQ(u.finishedCount(), 0u);
  EXPECT_EQ(requestsTo("/check/3"), 2u);
  EXPECT_EQ(requestsTo("/files/x"), 0u);
}

// ---- The item list and the version files ------------------------------------------------

TEST_F(UpdateTest, TheItemListFirstItemOfATypeAndMissingVersionFiles) {
  ListItem first = listItem(1, "perm");
  ListItem second = listItem(1, "other");
  // The second item of type 1 has an address of its own, so a request to /second would show that
  // it had replaced or joined the first.
  second.url = m_web.url("/second?v=%d");
  ListItem gifts = listItem(5, "gifts");
  writeVersion("gifts", 12);
  writeList({first, second, gifts});
  CUpdate& u = start(false);
  EXPECT_EQ(u.item(1).url, first.url);
  EXPECT_EQ(u.item(1).unzippath, "perm");
  EXPECT_EQ(u.item(1).state, tUpdateItem::kCheck);
  EXPECT_EQ(u.item(5).localVersion, 12);
  // A missing version file is version 0, and said.
  EXPECT_EQ(u.item(1).localVersion, 0);
  EXPECT_TRUE(m_log.contains(1, "Load setting xml is error:" + config("perm/version.xml")));
  // Type 2 is not in the list, and an entry that was not filled reports type 0. ItemListFaults
  // relies on the same sign.
  EXPECT_EQ(u.item(2).type, 0);
  u.runPass();
  const auto checks = m_web.requests("/check/1");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].target, "/check/1?v=0");
  EXPECT_EQ(requestsTo("/second"), 0u);
}

TEST_F(UpdateTest, ItemListFaults) {
  struct Case {
    const char* label;
    std::function<void(UpdateTest&)> write;
    std::vector<int> ids;  // taken into the table
    const char* error;     // an error line holding this, or null
  };
  const std::vector<Case> cases = {
      {"no list", [](UpdateTest&) {}, {}, "Load setting xml is error:"},
      {"a parse error ends the list",
       [](UpdateTest& t) {
         // The tail breaks off inside an attribute of a third Item. The two complete items before
         // it stay in the table, the broken one does not get in.
         t.writeList({t.listItem(1, "a"), t.listItem(2, "b")}, "<Item type=\"5\" url=\"x");
       },
       {1, 2},
       "Load setting xml is error:"},
      {"folders that leave the configuration folder",
       [](UpdateTest& t) {
         // Three ways out of the folder, one per item: an unpack path that climbs, an absolute
         // download path and a version file name that climbs. Each drops its own item, and the
         // good item 5 after them is still taken.
         ListItem up = t.listItem(1, "../perm");
         ListItem absolute = t.listItem(2, "goods");
         absolute.localpath = "/tmp";
         ListItem nul = t.listItem(3, "songs");
         nul.filename = "../version.xml";
         t.writeList({up, absolute, nul, t.listItem(5, "gifts")});
       },
       {5},
       "Update item path leaves the configuration folder"},
      {"elements after the first Item count, those before it do not",
       [](UpdateTest& t) {
         // Reading starts at the first element named Item and from there no longer looks at the
         // name. So Entry, which comes before it, is dropped, while Thing, which comes after it,
         // is taken as type 5.
         t.writeConfig("update.xml",
                       "<L><Entry type=\"2\" url=\"u\" localpath=\"d\" unzippath=\"g\" filename=\"v\"/>"
                       "<Item type=\"1\" url=\"u\" localpath=\"d\" unzippath=\"p\" filename=\"v\"/>"
                       "<Thing type=\"5\" url=\"u\" localpath=\"d\" unzippath=\"g\" filename=\"v\"/></L>");
       },
       {1, 5},
       nullptr},
      {"nested too deep",
       [](UpdateTest& t) { t.writeConfig("update.xml", "<L>" + testxml::deepXml()); },
       {},
       "elements nested deeper than 256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(config("update.xml"));
    // The log lasts for the whole test, so it is emptied per case; otherwise an error line of an
    // earlier case would satisfy a later one.
    m_log.lines().clear();
    c.write(*this);
    CUpdate& u = start(false);
    for (int id = 1; id <= 5; ++id) {
      const bool expected = std::find(c.ids.begin(), c.ids.end(), id) != c.ids.end();
      EXPECT_EQ(u.item(id).type == id, expected) << id;
    }
    if (c.error) {
      EXPECT_TRUE(m_log.contains(1, c.error));
    }
  }
}

TEST_F(UpdateTest, VersionFiles) {
  struct Case {
    const char* text;  // null: no file
    int version;
  };
  // Whatever cannot be read counts as version 0: no file, an empty one, a missing attribute, and
  // also a file cut off after its number, where the 9 is not used. Negative numbers are taken as
  // they are.
  const std::vector<Case> cases = {
      {nullptr, 0},
      {"<root><version property=\"42\"/></root>", 42},
      {"<root><other/><version property=\"-3\"/></root>", -3},
      {"<root><version/></root>", 0},
      {"<root><version property=\"9\"", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "no file");
    std::filesystem::remove(config("v.xml"));
    if (c.text) writeConfig("v.xml", c.text);
    EXPECT_EQ(CUpdate::readItemVersion(config("v.xml")), c.version);
  }
}

// ---- Safe unpacking -------------------------------------------------------------------------

TEST_F(UpdateTest, AnArchiveThatBreaksAfterItsVersionFileChangesNothing) {
  const std::string good = zip({{"version.xml", versionXml(9)}, {"rightEx.xml", std::string(4000, 'r')}});
  // The second entry's data damaged: its CRC fails when it is read.
  std::string damaged = good;
  // Each local header of a zip file starts with these four bytes. The search begins at offset 4 to
  // pass over the one of the first entry, so it finds the header of rightEx.xml.
  const size_t second = damaged.find("PK\x03\x04", 4);
  ASSERT_NE(second, std::string::npos);
  const auto u16 = [&](size_t at) { return size_t(uint8_t(damaged[at])) | size_t(uint8_t(damaged[at + 1])) << 8; };
  // A local header has 30 fixed bytes, with the lengths of the name and the extra field at offsets
  // 26 and 28, low byte first. The data follows both: with the 11 letters of "rightEx.xml" and no
  // extra field it starts 41 bytes after the signature.
  const size_t data = second + 30 + u16(second + 26) + u16(second + 28);
  ASSERT_LT(data + 2, damaged.size());
  damaged[data + 2] ^= 0x55;
  struct Case {
    const char* label;
    std::string archive;
    std::string reason;  // what the error line gives after the archive's name
  };
  const auto withVersion = [](zipcraft::Record record) {
    // The name is copied first because the record is moved into the archive in the next statement,
    // which still needs the name for its directory entry.
    const std::string name = record.name;
    return zipcraft::archive({zipcraft::deflated("version.xml", versionXml(9)), std::move(record)},
                             {{"version.xml", 0}, {name, 1}});
  };
  // The version file comes first in these archives, so an updater that unpacked straight into
  // place would already have replaced it when the fault shows. The declared totals include its 72
  // bytes: 1073741824 + 72 = 1073741896 and 4294967295 + 72 = 4294967367. A change to versionXml
  // changes both numbers.
  const std::vector<Case> cases = {
      {"damaged entry", damaged, ": entry \"rightEx.xml\" holds damaged data"},
      {"entry outside the folder", zip({{"version.xml", versionXml(9)}, {"../escape.txt", "x"}}),
       ": entry \"../escape.txt\" leaves the target folder"},
      {"not an archive", "PK no zip at all",
       ": \"" + config("download/broken.zip") + "\" cannot be opened as a zip archive"},
      // About 1 MB that inflates to 1 GiB, and ten bytes that declare 4 GiB.
      {"a member of 1 GiB", withVersion(ziptest::zerosRecord("rightEx.xml", uint64_t(1) << 30)),
       ": the archive's entries declare 1073741896 bytes, more than 100 times its"},
      {"a member declaring 4 GiB", withVersion(ziptest::declaring("rightEx.xml", "0123456789", 0xFFFFFFFFu)),
       ": the archive's entries declare 4294967367 bytes, more than 100 times its"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    m_log.lines().clear();
    writeVersion("perm", 5);
    writeConfig("perm/rightEx.xml", kRights);
    writeList({listItem(1, "perm")});
    serve(1, 9, "broken.zip", c.archive);
    // The peer keeps its requests over the cases, so the fetches of this round are counted from
    // here.
    const size_t fetchedBefore = requestsTo("/files/broken.zip");
    CUpdate& u = start(false);
    u.runPass();
    // The download itself succeeds in these cases; the archive is refused only when it is
    // unpacked.
    ASSERT_EQ(u.item(1).state, tUpdateItem::kDownloading);
    ASSERT_TRUE(passUntilState(1, tUpdateItem::kIdle));
    // The old version file and data stay, no reload is queued.
    EXPECT_EQ(read("perm/version.xml"), versionXml(5));
    EXPECT_EQ(read("perm/rightEx.xml"), kRights);
    EXPECT_FALSE(std::filesystem::exists(config("perm.unpacking")));
    // "../escape.txt" seen from the unpack folder, or from perm.unpacking beside it, would land
    // here in the configuration folder.
    EXPECT_FALSE(std::filesystem::exists(config("escape.txt")));
    EXPECT_EQ(u.item(1).localVersion, 5);
    EXPECT_EQ(u.finishedCount(), 0u);
    EXPECT_TRUE(m_log.contains(1, "Unpack update item error: " + config("download/broken.zip") + c.reason)) << c.reason;
    EXPECT_FALSE(std::filesystem::exists(config("rightEx.xml")));
    // The next request fetches the archive again.
    u.addItem(1);
    u.runPass();
    EXPECT_EQ(u.item(1).state, tUpdateItem::kDownloading);
    // The failed unpacking left the local version at 5, so the check sends 5 again and the peer's
    // 9 still differs. That is what brings the second fetch counted below.
    EXPECT_EQ(m_web.requests("/check/1").back().target, "/check/1?v=5");
    ASSERT_TRUE(passUntilState(1, tUpdateItem::kIdle));
    EXPECT_GE(requestsTo("/files/broken.zip"), fetchedBefore + 2);
  }
}

TEST_F(UpdateTest, AWholeArchiveReplacesFilesAndKeepsOthers) {
  writeVersion("gifts", 1);
  writeConfig("gifts/old.txt", "old");
  writeConfig("gifts/sub/a.txt", "a1");
  writeList({listItem(5, "gifts")});
  // The archive has a folder entry, a file that is already there and a file in folders that have
  // no entry of their own. It is merged into the folder: old.txt is not in it and stays.
  serve(5, 2, "gifts.zip",
        zip({{"sub/", "", true}, {"version.xml", versionXml(2)}, {"sub/a.txt", "a2"}, {"deep/b/c.txt", "c"}}));
  CUpdate& u = start(false);
  u.runPass();
  ASSERT_TRUE(passUntilState(5, tUpdateItem::kIdle));
  EXPECT_EQ(read("gifts/old.txt"), "old");
  EXPECT_EQ(read("gifts/sub/a.txt"), "a2");
  EXPECT_EQ(read("gifts/deep/b/c.txt"), "c");
  EXPECT_EQ(u.item(5).localVersion, 2);
  EXPECT_EQ(u.finishedCount(), 1u);
}

// ---- Reloads --------------------------------------------------------------------------------

TEST_F(UpdateTest, ReloadsByItemId) {
  // The shop must exist before start() further down, as the updater takes the pointer there.
  RecordingShop& s = shop();
  m_gui.double_getGifts().answer("isGiftSheetActive", false);
  writeConfig("perm/rightEx.xml", kRights);
  writeConfig("user/goods.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><Good><GoodBas id=\"77\" name=\"hat\" coin=\"5\" "
              "status=\"1\"/></Good></root>");
  writeConfig("shop.xml", "<Shop><FirstMenu><Menu ui_id=\"1\" db_id=\"11\" title=\"one\"/></FirstMenu></Shop>");
  writeConfig("shop_gift.xml",
              "<shopgift><item><index>100002</index><itemvalue>30</itemvalue><type>2</type></item></shopgift>");
  writeConfig("shop_gift_prop.xml", "<shopgiftprop><item><index>200001</index><cash>4</cash></item></shopgiftprop>");
  writeConfig("stamp_items.xml",
              "<stamp_items><character><item><index>300001</index></item></character></stamp_items>");
  CUpdate& u = start(false);

  // 1: the permission table reads its file again.
  u.reload(CUpdate::kPermissions);
  EXPECT_TRUE(granted(m_permissions));
  EXPECT_TRUE(s.posted.empty());

  // 2: the catalogue goes into the item table, then the last page is asked for again.
  s.postQueryGoods(1, 0, 0, 0, 0, "", 0);
  ASSERT_TRUE(waitUntil([&] {
    s.update(0.016f);
    return s.delivered.size() == 1;
  }));
  u.reload(CUpdate::kGoods);
  // 12 is the request that brings the catalogue into the item table and 5 the page query. The page
  // has to come second, or it would show the table as it was before.
  EXPECT_EQ(s.posted, (std::vector<int>{5, 12, 5}));
  ASSERT_TRUE(waitUntil([&] {
    s.update(0.016f);
    return s.delivered.size() == 3;
  }));
  EXPECT_EQ(s.delivered, (std::vector<int>{5, 12, 5}));
  _tDbItem row;
  EXPECT_EQ(m_db->queryItem(77, row), 0);

  // 5: the four catalogues, then the gift statistics while the gift panel is hidden ...
  s.posted.clear();
  u.reload(CUpdate::kGiftCatalogs);
  EXPECT_EQ(s.menuDbId(CShop::kMenuFirst, 1), "11");
  EXPECT_NE(s.findGift(100002), nullptr);
  EXPECT_NE(s.findGiftProp(200001), nullptr);
  EXPECT_NE(s.findItem(300001), nullptr);
  EXPECT_EQ(s.posted, (std::vector<int>{11}));
  // ... and the gifts while it is shown.
  m_gui.double_getGifts().answer("isGiftSheetActive", true);
  u.reload(CUpdate::kGiftCatalogs);
  EXPECT_EQ(s.posted, (std::vector<int>{11, 10}));

  // Without a song library 3 and 4 reload nothing; other ids are refused.
  s.posted.clear();
  m_log.lines().clear();
  u.reload(CUpdate::kSongList);
  u.reload(CUpdate::kSongListEx);
  EXPECT_TRUE(s.posted.empty());
  EXPECT_FALSE(m_log.contains(1, "Invalid update item id."));
  // The valid ids are 1 to 5, so 0 and 6 are the nearest on either side. The log is emptied per id
  // so that each must cause its own line.
  for (int id : {0, 6, -1}) {
    m_log.lines().clear();
    u.reload(id);
    EXPECT_TRUE(m_log.contains(1, "Invalid update item id.")) << id;
  }
  EXPECT_TRUE(s.posted.empty());
}

TEST_F(UpdateTest, SongListReloadsPostTheirRequestsInOrder) {
  writeConfig("songstorage.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><SongStorageCFG><SingerType><Type value=\"1\" "
              "name=\"st\"/></SingerType></SongStorageCFG>");
  RecordingLibrary songs(&m_gui, nullptr, nullptr, nullptr, m_media.get());
  CUpdate& u = start(false, &songs);
  u.reload(CUpdate::kSongList);
  // The requests stay in the library's map while nobody handles them, so the second reload adds
  // its two kinds, 38 and 39, behind the three of the first.
  EXPECT_EQ(songs.kinds(), (std::vector<int>{37, 39, 41}));
  u.reload(CUpdate::kSongListEx);
  EXPECT_EQ(songs.kinds(), (std::vector<int>{37, 39, 41, 38, 39}));
  // The song window's category is the one counted.
  EXPECT_EQ(m_calls.count("IGuiSong", "getCurrentTab"), 1u);
  // The library is a local of this test and is destroyed before TearDown runs. The updater holds a
  // plain pointer to it and must go first.
  m_update.reset();
}

TEST_F(UpdateTest, AfterAStartTheSongLibraryReloadsOnce) {
  RecordingLibrary songs(&m_gui, nullptr, nullptr, nullptr, m_media.get());
  writeVersion("songs", 3);
  writeVersion("songsex", 6);
  writeList({listItem(3, "songs"), listItem(4, "songsex")});
  m_web.script("/check/3", ok(checkAnswer(3, "x")));
  m_web.script("/check/4", ok(checkAnswer(6, "x")));
  start(true, &songs);
  // The three requests of item 3 and the two of item 4 make five. They come over two frames, as
  // processFinished() takes one id per call.
  ASSERT_TRUE(framesUntil([&] { return songs.kinds().size() == 5; }));
  EXPECT_EQ(songs.kinds(), (std::vector<int>{37, 39, 41, 38, 39}));
  // Asked again without a change: nothing more.
  m_update->addItem(3);
  m_update->addItem(4);
  ASSERT_TRUE(waitUntil([&] { return requestsTo("/check/3") == 2 && requestsTo("/check/4") == 2; }));
  // The second checks have only reached the peer by now. Five pass intervals give the thread time
  // to handle the answers and, had it queued a reload, the frames in between would carry it out.
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(CUpdate::kPassMs));
    m_update->processFinished();
  }
  m_update.reset();
  EXPECT_EQ(songs.kinds().size(), 5u);
}

TEST_F(UpdateTest, AGoodsUpdateReachesTheShopThroughTheThread) {
  RecordingShop& s = shop();
  // The item unpacks into "user" because the media table sets the user configuration folder to
  // config/user, and that is where goods.xml is looked for.
  writeList({listItem(2, "user")});
  serve(2, 4, "goods.zip",
        zip({{"version.xml", versionXml(4)},
             {"goods.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><Good><GoodBas id=\"91\" name=\"cap\"/>"
              "</Good></root>"}}));
  start();
  ASSERT_TRUE(framesUntil([&] { return s.delivered.size() == 2; }));
  // No page was asked for before, yet the reload still ends with a page query after the catalogue.
  EXPECT_EQ(s.delivered, (std::vector<int>{12, 5}));
  _tDbItem row;
  EXPECT_EQ(m_db->queryItem(91, row), 0);
  EXPECT_EQ(m_update->item(2).localVersion, 4);
}

// ---- Stopping -----------------------------------------------------------------------------

TEST_F(UpdateTest, DestroyingDuringACheckReturnsAfterItAndLeavesNoThread) {
  writeList({listItem(1, "perm"), listItem(5, "gifts")});
  m_web.script("/check/1", ok(checkAnswer(0, "x"), 300));
  m_web.script("/check/5", ok(checkAnswer(0, "x")));
  // Counted after SetUp, with the peer already running, and before the updater starts, so the
  // updater's thread is not part of the base.
  const size_t threads = threadCount();
  start();
  ASSERT_TRUE(m_web.waitRequests(1, 8000));
  // The answer to the first check is held back for 300 ms, so the destructor runs while the thread
  // waits for it. Item 5 is due in the same round, and its missing request shows that the thread
  // stops between two items.
  m_update.reset();
  // The check in hand was the last one.
  EXPECT_EQ(requestsTo("/check/5"), 0u);
  EXPECT_TRUE(waitUntil([&] { return threadCount() <= threads; }));
}

TEST_F(UpdateTest, DestroyingDuringADownloadReturnsAndLeavesNoThread) {
  writeList({listItem(1, "perm")});
  peer::HttpReply slow = ok(std::string(200000, 'z'));
  // 200000 bytes in chunks of 1000 at 20 ms each take about 4 seconds, so the download is far from
  // done when the updater is destroyed.
  slow.chunk = 1000;
  slow.paceMs = 20;
  m_web.script("/check/1", ok(checkAnswer(3, m_web.url("/files/big.zip"))));
  m_web.script("/files/big.zip", slow);
  const size_t threads = threadCount();
  start();
  ASSERT_TRUE(waitUntil([&] { return requestsTo("/files/big.zip") == 1; }));
  // The peer can see the request before the item shows the new state, so both are waited for.
  ASSERT_TRUE(waitUntil([&] { return m_update->item(1).state == tUpdateItem::kDownloading; }));
  m_update.reset();
  EXPECT_TRUE(waitUntil([&] { return threadCount() <= threads; }));
}

// ---- The version check ----------------------------------------------------------------------

TEST(UpdateVersionCheck, AnswersParsed) {
  struct Case {
    const char* text;
    bool ok;
    int version;
    const char* url;
    const char* md5;
  };
  // The first element under root is read whatever its name is, and text before it is passed over.
  // A missing version gives 0, a missing url or md5 an empty string. Another root name, an empty
  // root or a cut text is refused.
  const std::vector<Case> cases = {
      {"<root><a version=\"12\" url=\"http://h/f.zip\" md5=\"ab\"/></root>\r\n", true, 12, "http://h/f.zip", "ab"},
      {"<?xml version=\"1.0\"?><root><b url=\"u\"/></root>\r\n", true, 0, "u", ""},
      {"<root>text<c version=\"-2\"/></root>\r\n", true, -2, "", ""},
      {"<other><a version=\"1\"/></other>\r\n", false, 0, "", ""},
      {"<root/>\r\n", false, 0, "", ""},
      {"<root><a version=\"1\"", false, 0, "", ""},
      {"", false, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The start values differ from the expected ones, so an attribute that is missing must be seen
    // to reset its output. After a refusal the outputs are not looked at.
    int version = 99;
    std::string url = "keep", md5 = "keep";
    EXPECT_EQ(CWebApiClient::parseVersion(c.text, version, url, md5), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(url, c.url);
    EXPECT_EQ(md5, c.md5);
  }
}

TEST(UpdateVersionCheck, TheAddressIsNoFormat) {
  peer::ScriptedHttpPeer web;
  ASSERT_TRUE(web.running());
  web.script("/c", ok(checkAnswer(3, "http://h/f.zip", "d")));
  CWebApiClient client{tWebAddresses()};
  struct Case {
    std::string format;
    int local;
    int answer;
    std::string target;
  };
  const std::string longTail(2000, 'q');
  // The first %d is replaced by the local version and the rest goes out as written, so %s, a
  // second %d and %n reach the peer unchanged. The long address must stay last, because the length
  // check after the loop looks at the last request.
  const std::vector<Case> cases = {
      {web.url("/c?v=%d"), 2, 0, "/c?v=2"},
      {web.url("/c?a=%s&v=%d&b=%d%n"), -1, 0, "/c?a=%s&v=-1&b=%d%n"},
      {web.url("/c"), 3, -1, "/c"},  // the same version
      {web.url("/c?v=%d&") + longTail, 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.substr(0, 80));
    const size_t before = web.requests().size();
    int remote = 0;
    std::string url, md5;
    EXPECT_EQ(client.checkVersion(c.format, c.local, remote, url, md5), c.answer);
    const auto requests = web.requests();
    ASSERT_EQ(requests.size(), before + 1);
    // The long address has no expected target here, since it arrives cut; its length is checked
    // after the loop.
    if (!c.target.empty()) {
      EXPECT_EQ(requests.back().target, c.target);
    }
    if (c.answer == 0) {
      EXPECT_EQ(remote, 3);
      EXPECT_EQ(url, "http://h/f.zip");
      EXPECT_EQ(md5, "d");
    }
  }
  // At most 1023 bytes go out.
  const std::string sent = web.url("") + web.requests().back().target;
  // The limit covers the whole address with scheme and host, which is why the peer's base address
  // is put back in front of the target it saw.
  EXPECT_EQ(sent.size(), CWebApiClient::kMaxCheckUrl);
  // A failed exchange is no update.
  int remote = 0;
  std::string url, md5;
  // A failure gives -1 just like an equal version does, so a caller cannot tell the two apart by
  // the answer.
  EXPECT_EQ(client.checkVersion("http://127.0.0.1:1/c?v=%d", 1, remote, url, md5), -1);
}

}  // namespace
