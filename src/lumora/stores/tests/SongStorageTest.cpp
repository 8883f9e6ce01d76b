/*
 * Drives the song library through its calls and window callbacks and checks what reaches the GUI,
 * the chat, the state machine, the song files and the song database. A posted request is run by a
 * worker thread and stays in the request map until update() handles its result on the test's own
 * thread. A test therefore posts, waits for the worker, then steps frames, mostly through
 * settle(). GUI calls collect in m_log, prompts in m_chat and state machine events in the global
 * g_events. Configuration, database and song files lie in the media tree of the base fixture, and
 * tests that need songs write the catalogue before they create the library.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SongCatalog.h"
#include "StoreFixture.h"
#include "StoreTestKit.h"
#include "clientkit/Doubles.h"
#include "clientkit/DragWindows.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/CSongStorageDb.h"

namespace {

// Song ids run from 1 to this number, which total() and the worker test rely on; 999 is therefore
// free to mean a song that does not exist.
const int kSongs = 40;
// Index of the own player. The microphone and singer records are given this value where a test
// wants them to mean the player himself.
const int kSelf = 77;

// The events the library raises, as text.
std::vector<std::string> g_events;

// Turns the two song events into text that a test can compare whole, such as "208(0, 0, 8, 3, 2)",
// where the last three numbers are song, stage and level.
struct SongState : StateMachine::Link<SongState, CStateGameNew> {
  void eventAppStart() override {}
  void eventSongStorageOnMicPrecondition(int a, int b, int song, int stage, int level) override {
    g_events.push_back("208(" + std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(song) + ", " +
                       std::to_string(stage) + ", " + std::to_string(level) + ")");
  }
  void eventSongStorageAction7(int song) override { g_events.push_back("209(" + std::to_string(song) + ")"); }
};

// The system prompts shown.
class RecordingChat : public CChat {
 public:
  // Channel and text of each prompt in the order shown. It grows over the whole test, so a loop
  // over several cases has to clear it.
  std::vector<std::pair<int, std::string>> prompts;

 protected:
  void _showSystemPrompt(int channel, const std::string& text) override { prompts.emplace_back(channel, text); }
};

// The library with its request map open to the test.
class TestLibrary : public storetest::OpenLibrary {
 public:
  using CSongStorage::post;
  using storetest::OpenLibrary::OpenLibrary;
  // The request's result; -2 when it is no longer in the map.
  int resultOf(int number) {
    // The worker thread uses the same request map, so the lock is held for the search and for
    // reading the result behind the iterator.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const auto it = m_requests.find(number);
    return it == m_requests.end() ? -2 : it->second->result;
  }
  // Song ids of the requests of one kind that are still in the map, in the map's order. The
  // static_cast checks nothing at run time, so pass only a kind whose requests really are
  // tSongReqSong, such as 44.
  std::vector<int> songsOf(int kind) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::vector<int> out;
    for (const auto& r : m_requests)
      if (r.second->type == kind) out.push_back(static_cast<tSongReqSong*>(r.second.get())->songId);
    return out;
  }
};

class SongLibraryTest : public storetest::StoreFixture {
 public:
  void SetUp() override {
    StoreFixture::SetUp();
    // The list is global and outlives each fixture object, so events of the previous test would
    // otherwise still be in it.
    g_events.clear();
    ClientMachine::set(&m_machine);
    // Has to come before make(): the library's level table is expected to be filled as soon as it
    // has been constructed.
    writeConfig();
    Net::_tNetPlayerInfo self;
    self.idx = kSelf;
    m_info.setSelfInfo(self);
  }
  void TearDown() override {
    // The library goes first, which joins its worker, while the GUI, game info, chat and window it
    // points to still exist. Only then are the pointers around it cleared.
    m_lib.reset();
    m_info.setNetGameInfo(nullptr);
    // ClientMachine was given the address of m_machine, which dies with this fixture object, so
    // the pointer must not outlive the test.
    ClientMachine::set(nullptr);
  }

  std::string dbPath() const {
    return m_media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSongStorageDb);
  }
  // Gives each of the five tables one entry with its own value and name, 1 to 5, so that two
  // tables swapped on the way to the window show up in a comparison.
  void writeConfig() {
    std::ofstream(m_media->file(CFrameMedia::DirConfig, CFrameMedia::FileCfgSongStorage), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><SongStorageCFG>"
           "<SingerType><Type value=\"1\" name=\"st\"/></SingerType>"
           "<LangType><Type value=\"2\" name=\"lang\"/></LangType>"
           "<SongMotif><Type value=\"3\" name=\"motif\"/></SongMotif>"
           "<SongRecommend><Type value=\"4\" name=\"rec\"/></SongRecommend>"
           "<SongLevel><Type value=\"5\" name=\"level\"/></SongLevel></SongStorageCFG>";
  }
  // The generated catalogue in the song database.
  void writeCatalogue() {
    CSongStorageDb db(nullptr, dbPath(), *m_media);
    // A failed ASSERT leaves just this helper; the calling test goes on without a catalogue.
    ASSERT_EQ(db.open(), 0);
    ASSERT_TRUE(songcatalog::write(db, kSongs, kSongs));
  }
  void make() {
    // The new library is built before reset() destroys the old one, so a second make() in one test
    // has two libraries alive for a moment.
    m_lib.reset(new TestLibrary(&m_gui, nullptr, &m_info, &m_chat, m_media.get()));
    m_lib->setDragWindow(&m_window);
  }
  // Waits (bounded, in real time) for the worker to run everything posted.
  bool workerIdle() {
    // 5000 rounds of at least 2 ms each give the worker ten seconds or more before the wait counts
    // as failed.
    for (int i = 0; i < 5000; ++i) {
      if (m_lib->pendingCount() == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Runs the worker and the frames until no request is left (requests that handling posts
  // included); false when that does not happen within the bound.
  bool settle() {
    // Each round waits for the worker first, so update() meets finished requests. One request is
    // handled per update and 199 updates come before the last check of the count, so up to 199
    // requests can be worked off.
    for (int frame = 0; frame < 200; ++frame) {
      if (!workerIdle()) return false;
      if (m_lib->requestCount() == 0) return true;
      m_lib->update(0.016f);
    }
    return false;
  }
  // The song files of a song with their expected sizes, less `shortBy` bytes for the
  // accompaniment.
  void writeFiles(int song, int shortBy = 0) {
    // Song 4 gets 104 bytes of accompaniment and 14 bytes of data; with shortBy 1 the
    // accompaniment has 103. Writing again replaces the earlier files.
    m_dir.write("media/Sonara/userdata/song/" + std::to_string(song) + ".mp3", std::string(100 + song - shortBy, 'm'));
    m_dir.write("media/Sonara/userdata/song/" + std::to_string(song) + ".dat", std::string(10 + song, 'd'));
  }
  std::string songFile(int song, const char* ext) {
    return m_dir.file("media/Sonara/userdata/song/" + std::to_string(song) + ext);
  }
  // Counts from the catalogue generator and not from the database, so an expected number does not
  // depend on the queries under test. The match result adds 0 or 1 for each song.
  int total(std::function<bool(const songcatalog::Song&)> match) {
    int n = 0;
    for (int i = 1; i <= kSongs; ++i) n += match(songcatalog::song(i, kSongs));
    return n;
  }
  // Joins channel and text, as in "2:text", so that one comparison covers both, the number of
  // prompts and their order.
  std::vector<std::string> prompts() {
    std::vector<std::string> out;
    for (const auto& p : m_chat.prompts) out.push_back(std::to_string(p.first) + ":" + p.second);
    return out;
  }

  // Declared before m_gui, whose initialiser takes its address, so the log is built first and
  // destroyed after it.
  kit::CallLog m_log;
  kit::RecIGuiMgr m_gui{&m_log};
  CGameInfo m_info;
  RecordingChat m_chat;
  kit::RecDragWindow m_window;
  ClientMachine::Machine m_machine{StateMachine::makeAlias<SongState>()};
  // Declared last, so that even without TearDown it would be destroyed before the members it was
  // given pointers to.
  std::unique_ptr<TestLibrary> m_lib;
};

}  // namespace

TEST_F(SongLibraryTest, RequestsAreHandledInPostingOrderOnePerFrame) {
  writeCatalogue();
  make();
  // Six requests are posted before the first frame runs. The worker may finish them at once, but
  // they remain in the map until update() takes them out one by one.
  EXPECT_EQ(m_lib->querySongPage(0, 14, 1, L"song 1", L"", -1, -1, -1, -1), 0);
  EXPECT_EQ(m_lib->querySongPage(0, 14, 1, L"song 2", L"", -1, -1, -1, -1), 0);
  m_lib->onSelectTab(3);
  EXPECT_EQ(m_lib->querySingerPage(0, 9, 3, -1, -1, L"B"), 0);
  // A kind the library does not know still gets result 0 and still takes up a frame of its own, so
  // it cannot block the requests behind it.
  const int unknown = m_lib->post(new tSongRequest, 99);
  m_lib->onSaveSong(2);
  ASSERT_TRUE(workerIdle());
  EXPECT_EQ(m_lib->resultOf(unknown), 0);
  EXPECT_EQ(m_lib->kinds(), (std::vector<int>{40, 40, 41, 42, 99, 44}));
  // The event is there although no frame has run yet, so it does not wait for the request's result
  // to be handled.
  EXPECT_EQ(g_events, std::vector<std::string>{"209(2)"});

  std::vector<std::string> shown;
  for (size_t left = 6; left > 0; --left) {
    // Cleared in each frame so that the calls added to "shown" belong to the single request just
    // handled.
    m_log.clear();
    m_lib->update(0.016f);
    EXPECT_EQ(m_lib->requestCount(), left - 1);
    // The first argument of setCategoryCounts is a table and not an int, so that call is noted by
    // its name alone.
    for (const kit::Call& c : m_log.of("IGuiSong"))
      shown.push_back(c.op == "setCategoryCounts" ? c.op : c.op + " " + std::to_string(c.arg<int>(0)));
  }
  // The unknown kind and the download start show nothing here.
  EXPECT_EQ(shown,
            (std::vector<std::string>{"loadSongList 1", "loadSongList 1", "setCategoryCounts", "setNameList 3"}));
  // The second search was shown last: page 1 holds its result.
  const Gui::_tUISongInfoList& songs = *m_lib->getSongList(1);
  // Without this check an empty page would let the loop below pass without comparing anything.
  ASSERT_FALSE(songs.order.empty());
  for (int id : songs.order) EXPECT_NE(songs.songs.at(id).name.find(L"song 2"), std::wstring::npos);
  EXPECT_EQ(m_lib->getSingerList(3)->singers, (std::vector<std::wstring>{L"singer 1", L"singer 27"}));
  EXPECT_EQ(errorLines(), 0u);
}

TEST_F(SongLibraryTest, RegisterGuiShowsTheFirstPageOfAllSongs) {
  writeCatalogue();
  make();
  m_lib->registerGui();
  const auto gui = m_log.of("IGuiMgr", "registerListener");
  ASSERT_EQ(gui.size(), 1u);
  EXPECT_EQ(gui[0].arg<unsigned short>(0), 28);
  // The cast matters: the listener part of the library may lie at another address than the object
  // itself, and the stored void pointer is compared as a bare address.
  EXPECT_EQ(gui[0].arg<void*>(1), static_cast<IGuiSong::IListener*>(m_lib.get()));
  const auto names = m_log.of("IGuiSong", "setCategoryNames");
  ASSERT_EQ(names.size(), 1u);
  typedef IGuiSong::CategoryTable T;
  // Singer types, motifs, languages, recommended.
  EXPECT_EQ(names[0].arg<T>(0), (T{{1, L"st"}}));
  EXPECT_EQ(names[0].arg<T>(1), (T{{3, L"motif"}}));
  EXPECT_EQ(names[0].arg<T>(2), (T{{2, L"lang"}}));
  EXPECT_EQ(names[0].arg<T>(3), (T{{4, L"rec"}}));
  EXPECT_EQ(m_lib->config.getSongLevels(), (T{{5, L"level"}}));
  ASSERT_TRUE(settle());
  const auto pages = m_log.of("IGuiSong", "loadSongList");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].arg<int>(0), 1);
  // The window is told the number of songs with state 0 or higher, not the number of rows loaded;
  // the page itself stops at 14.
  EXPECT_EQ(pages[0].arg<int>(1), total([](const songcatalog::Song& s) { return s.state >= 0; }));
  EXPECT_EQ(m_lib->getSongList(1)->order.size(), 14u);
}

// The song selection offers the configured levels, whatever stage and level were chosen
// last; the record is a copy.
TEST_F(SongLibraryTest, TheSelectedSongRecordIsACopyOfTheLevelTable) {
  make();
  typedef tSongStorageCfg::Names T;
  EXPECT_EQ(m_lib->getSelectedSong(), (T{{5, L"level"}}));
  m_lib->selectSong(3, 2);
  T levels = m_lib->getSelectedSong();
  EXPECT_EQ(levels, (T{{5, L"level"}}));
  // Entry 6 goes into the returned copy and must not come back, while entry 7 goes into the
  // configuration and must. The next call therefore gives 5 and 7.
  levels[6] = L"more";
  m_lib->config.songLevels[7] = L"seven";
  EXPECT_EQ(m_lib->getSelectedSong(), (T{{5, L"level"}, {7, L"seven"}}));
}

TEST_F(SongLibraryTest, OtherPageKindsAreRefused) {
  writeCatalogue();
  make();
  // Songs are refused for pages 2 and 3, singers for pages 0 and 1. The refusal is the immediate
  // -1, and nothing is posted, so no frame has to run.
  EXPECT_EQ(m_lib->querySongPage(0, 14, 2, L"", L"", -1, -1, -1, -1), -1);
  EXPECT_EQ(m_lib->querySongPage(0, 14, 3, L"", L"", -1, -1, -1, -1), -1);
  EXPECT_EQ(m_lib->querySingerPage(0, 9, 1, -1, -1, L"A"), -1);
  EXPECT_EQ(m_lib->querySingerPage(0, 9, 0, -1, -1, L"A"), -1);
  EXPECT_EQ(m_lib->requestCount(), 0u);
}

TEST_F(SongLibraryTest, TheWindowsPagingRepeatsTheStoredQuery) {
  writeCatalogue();
  make();
  m_lib->onSearchSong(1, L"song", L"singer 1", 3, 2, -1, -1, 0, 14);
  m_lib->onSelectInitial(3, L"B", 0, 9);
  ASSERT_TRUE(settle());
  // Only the page and the rows are passed here, so title, singer and singer type can come from
  // nowhere but the query stored by onSearchSong.
  m_lib->onRequestSongPage(1, 1, 3);
  m_lib->onRequestNamePage(3, 1, 9);
  ASSERT_TRUE(settle());
  const auto pages = m_log.of("IGuiSong", "loadSongList");
  ASSERT_EQ(pages.size(), 2u);
  const int matching = total([](const songcatalog::Song& s) {
    return s.state >= 0 && s.singertype == 2 && s.singer.find("singer 1") != std::string::npos;
  });
  EXPECT_EQ(pages[1].arg<int>(1), matching);
  // Rows 1 to 3 mean start at 1 and stop before 3. One match is skipped and at most two are shown:
  // five matches give 2 rows, two matches give 1.
  EXPECT_EQ(m_lib->getSongList(1)->order.size(), size_t(std::min(2, matching - 1)));
  // The names under B are "singer 1" and "singer 27"; starting at row 1 leaves the second.
  EXPECT_EQ(m_lib->getSingerList(3)->singers, std::vector<std::wstring>{L"singer 27"});
}

TEST_F(SongLibraryTest, AfterASongListUpdateThePagesAndCountsAreRenewed) {
  writeCatalogue();
  make();
  // The two pages get different ranges on purpose, so the refresh further down shows that each
  // page repeats its own.
  m_lib->querySongPage(14, 28, 1, L"", L"", -1, -1, -1, -1);
  m_lib->querySongPage(0, 14, 0, L"", L"", -1, -1, -1, -1);
  m_lib->onSelectTab(3);
  ASSERT_TRUE(settle());
  const int all = total([](const songcatalog::Song& s) { return s.state >= 0; });
  const int stored = total([](const songcatalog::Song& s) { return s.state == 1000; });
  EXPECT_EQ(m_lib->getSongList(0)->order.size(), size_t(stored));
  const auto before = m_log.of("IGuiSong", "setCategoryCounts");
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].arg<IGuiSong::CategoryCounts>(0).at(-1), all);

  // Songs 2 and 6 (failed; singer types 3 and 1) become downloaded, song 3 (half
  // downloaded) is reset.
  {
    // The change goes through a connection of the test's own, so the library learns of it only
    // when it is asked to read again.
    CSongStorageDb db(nullptr, dbPath(), *m_media);
    ASSERT_EQ(db.open(), 0);
    ASSERT_EQ(db.updateState(2, 1000, 1, 1), 0);
    ASSERT_EQ(db.updateState(6, 1000, 1, 1), 0);
    ASSERT_EQ(db.updateState(3, 0, 0, 0), 0);
  }
  m_log.clear();
  m_lib->requestRefreshPages();
  m_lib->onSelectTab(3);
  ASSERT_TRUE(settle());
  const auto pages = m_log.of("IGuiSong", "loadSongList");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].arg<int>(0), 1);
  EXPECT_EQ(pages[0].arg<int>(1), all + 2);
  EXPECT_EQ(pages[1].arg<int>(0), 0);
  EXPECT_EQ(pages[1].arg<int>(1), stored + 2);
  // The stored ranges: 14 rows from row 14 of all songs, the first 14 downloaded ones.
  EXPECT_EQ(m_lib->getSongList(1)->order.size(), 14u);
  // The range allows 14 rows and 12 arrive, which is the whole of the downloaded songs: the 10
  // from before plus songs 2 and 6.
  EXPECT_EQ(m_lib->getSongList(0)->order.size(), 12u);
  const auto counts = m_log.of("IGuiSong", "setCategoryCounts");
  ASSERT_EQ(counts.size(), 1u);
  const IGuiSong::CategoryCounts singerTypes = counts[0].arg<IGuiSong::CategoryCounts>(0);
  EXPECT_EQ(singerTypes.at(-1), all + 2);
  // Of the two songs that joined, song 6 has singer type 1 and song 2 has type 3, so this count
  // rises by one while the total rises by two. Song 3 counted before and after its reset.
  EXPECT_EQ(singerTypes.at(1), total([](const songcatalog::Song& s) { return s.state >= 0 && s.singertype == 1; }) + 1);
}

TEST_F(SongLibraryTest, OnlyTheFirstSongListRestartsUnfinishedDownloads) {
  // A song list of five songs applied before; songs 2 and 4 were left half downloaded.
  {
    std::ofstream out(m_media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSong));
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?><SongStorage>";
    for (int id = 1; id <= 5; ++id)
      out << "<Song id=\"" << id << "\" sSongTitle=\"song " << id << "\" sPYTitle=\"s\" state=\"0\">"
          << "<singer sSinger=\"a\" sPYSinger=\"a\" singertype=\"1\"/><files><music name=\"" << id
          << ".mp3\" md5=\"m\" size=\"10\" address=\"http://h/a\"/><dat name=\"" << id
          << ".dat\" md5=\"d\" size=\"5\" address=\"http://h/b\"/></files></Song>";
    out << "</SongStorage>";
  }
  {
    CSongStorageDb db(nullptr, dbPath(), *m_media);
    ASSERT_EQ(db.open(), 0);
    db.updateLocalSongStorage();
    // A finished download has state 1000 and an untouched song 0. With 500 and 1 both songs lie in
    // between, one well on and one barely begun.
    ASSERT_EQ(db.updateState(2, 500, 5, 2), 0);
    ASSERT_EQ(db.updateState(4, 1, 0, 0), 0);
  }
  make();
  m_lib->requestUpdateSongDb();
  ASSERT_TRUE(workerIdle());
  // Exactly one frame: it handles the list update, which posts the downloads. A settle() here
  // would work those off before they could be looked at.
  m_lib->update(0.016f);
  // Handling the first posted a download for each.
  EXPECT_EQ(m_lib->kinds(), (std::vector<int>{44, 44}));
  EXPECT_EQ(m_lib->songsOf(44), (std::vector<int>{2, 4}));
  ASSERT_TRUE(settle());
  // The state fell from 500 to 1, so the download began anew and did not go on from where it
  // stood.
  EXPECT_EQ(m_lib->getSongRecord(2).State, 1);
  // The second list update finds both songs still unfinished, yet posts nothing: the single frame
  // below leaves the map empty.
  m_lib->requestUpdateSongDb();
  ASSERT_TRUE(workerIdle());
  m_lib->update(0.016f);
  EXPECT_EQ(m_lib->requestCount(), 0u);
}

namespace {

struct OrderCase {
  const char* label;
  int song;
  int shortBy;                                  // bytes missing from the accompaniment
  std::function<void(CGameInfo&)> microphones;  // the own player's microphone state
  const char* prompt;                           // null: all clear
  // Whether the song window closes. A missing or incomplete file leaves it open for another
  // choice; the microphone refusals and success close it.
  bool hidden;
};

}  // namespace

TEST_F(SongLibraryTest, OrderingASong) {
  writeCatalogue();
  const OrderCase cases[] = {
      {"not in the database", 999, 0, nullptr, "文件不存在或者文件错误。", false},
      {"accompaniment one byte short", 4, 1, nullptr, "文件不存在或者文件错误。", false},
      {"on the host microphone", 4, 0,
       [](CGameInfo& info) {
         Net::_tNetPlayerInfo vj;
         vj.idx = kSelf;
         info.setVjInfo(vj);
         // The player is queued as well, yet the prompt names the host microphone, so that check
         // comes before the one for the queue.
         info.setSelfInMicQueue(true);
       },
       "本人正在主持人麦上，无法排表演麦", true},
      {"already queued", 4, 0, [](CGameInfo& info) { info.setSelfInMicQueue(true); }, "本人已经在排表演麦上", true},
      {"on the performance microphone", 4, 0,
       [](CGameInfo& info) {
         Net::_tNetMicOrderItem singer;
         singer.idx = 5;
         // The singer is someone else, player 5; being the partner is enough to count as on the
         // microphone.
         singer.partnerIdx = kSelf;
         info.setSingerMicInfo(singer);
       },
       "本人正在表演麦上，无法再次排表演麦", true},
      {"all clear", 8, 0, nullptr, nullptr, true},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The game info is shared by the cases, so what the previous case set is undone before the
    // next one sets its own.
    m_info.setVjInfo(Net::_tNetPlayerInfo());
    m_info.setSelfInMicQueue(false);
    m_info.setSingerMicInfo(Net::_tNetMicOrderItem());
    if (c.microphones) c.microphones(m_info);
    // Replaces the short accompaniment that an earlier case left for song 4, so the microphone
    // cases get past the file check.
    if (c.song != 999) writeFiles(c.song, c.shortBy);
    m_log.clear();
    m_chat.prompts.clear();
    g_events.clear();
    make();
    m_lib->selectSong(3, 2);
    EXPECT_EQ(m_log.lines({"IGuiSong"}), std::vector<std::string>{"IGuiSong.showModal(1)"});
    m_lib->onOrderSong(c.song);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_log.count("IGuiSong", "hide"), c.hidden ? 1u : 0u);
    if (c.prompt) {
      EXPECT_EQ(prompts(), std::vector<std::string>{std::string("2:") + c.prompt});
      EXPECT_TRUE(g_events.empty());
      EXPECT_EQ(m_log.count("IGuiRoomControl"), 0u);
    } else {
      EXPECT_TRUE(prompts().empty());
      EXPECT_EQ(m_log.lines({"IGuiRoomControl", "IGuiStage"}),
                (std::vector<std::string>{"IGuiRoomControl.setMicOrderFlag(true)", "IGuiStage.setMicOff(true)"}));
      // Stage 3 and level 2 come from selectSong() above and only the song from onOrderSong(), so
      // the library has to keep the selection in between.
      EXPECT_EQ(g_events, std::vector<std::string>{"208(0, 0, 8, 3, 2)"});
    }
  }
}

TEST_F(SongLibraryTest, DeletingSongs) {
  writeCatalogue();
  writeFiles(4);
  writeFiles(8);
  // The room keeps song 4 for the own player, the current singer.
  Net::_tNetMicOrderItem singer;
  // Song 4 counts as in use because the current singer record names both the own player and this
  // song.
  singer.idx = kSelf;
  singer.songIdx = 4;
  m_info.setSingerMicInfo(singer);
  kit::RecINetGameInfo netInfo(&m_log);
  m_info.setNetGameInfo(&netInfo);
  make();
  m_lib->querySongPage(0, 14, 0, L"", L"", -1, -1, -1, -1);
  m_lib->querySongPage(0, 40, 1, L"", L"", 0, -1, -1, -1);
  ASSERT_TRUE(settle());
  // Song 8 has to be on the downloaded page now, or its absence after the deletion would prove
  // nothing.
  ASSERT_EQ(m_lib->getSongList(0)->songs.count(8), 1u);
  m_log.clear();

  m_lib->onDeleteSong(4);
  // The refusal comes at once: nothing reaches the worker, so no settle() is needed before looking
  // at the tip and the files.
  EXPECT_EQ(m_lib->requestCount(), 0u);
  const auto tips = m_log.of("IGuiMsgTips", "addTip");
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].arg<std::string>(0), "FormRoomManagerPanel");
  EXPECT_EQ(tips[0].arg<std::string>(1), "这个歌曲正在使用！");
  EXPECT_EQ(tips[0].arg<std::string>(2), "");
  EXPECT_EQ(tips[0].arg<float>(3), 1.5f);
  EXPECT_EQ(tips[0].arg<int>(4), 256);
  EXPECT_TRUE(std::filesystem::exists(songFile(4, ".mp3")));
  EXPECT_TRUE(std::filesystem::exists(songFile(4, ".dat")));

  m_log.clear();
  m_lib->onDeleteSong(8);
  ASSERT_TRUE(settle());
  EXPECT_FALSE(std::filesystem::exists(songFile(8, ".mp3")));
  EXPECT_FALSE(std::filesystem::exists(songFile(8, ".dat")));
  EXPECT_TRUE(std::filesystem::exists(songFile(4, ".mp3")));
  EXPECT_EQ(m_lib->getSongRecord(8).State, 0);
  EXPECT_EQ(m_lib->getSongInfo(8).state, 0);
  EXPECT_EQ(m_lib->getSongList(0)->songs.count(8), 0u);
  // The song leaves page 0, which lists downloaded songs, but stays on page 1 with state 0. That
  // is why the window gets one removal and one refresh.
  EXPECT_EQ(m_lib->getSongList(1)->songs.at(8).state, 0);
  EXPECT_EQ(m_log.lines({"IGuiSong"}),
            (std::vector<std::string>{"IGuiSong.refreshSong(1, {})", "IGuiSong.removeSong(0, 8)"}));
  // A song that is not there changes nothing.
  m_log.clear();
  m_lib->onDeleteSong(999);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(m_log.of("IGuiSong").empty());
  EXPECT_EQ(errorLines(), 0u);

  // A file that cannot be removed is an error line; the other one still goes.
  writeFiles(12);
  // A folder with something in it takes the file's name, and removing such a folder as if it were
  // a file fails.
  std::filesystem::remove(songFile(12, ".mp3"));
  m_dir.write("media/Sonara/userdata/song/12.mp3/inside", "x");
  m_lib->onDeleteSong(12);
  ASSERT_TRUE(settle());
  EXPECT_EQ(errorLinesWith("delete file error:" + songFile(12, ".mp3")), 1u);
  EXPECT_TRUE(std::filesystem::exists(songFile(12, ".mp3") + "/inside"));
  EXPECT_FALSE(std::filesystem::exists(songFile(12, ".dat")));
  // The failed removal does not stop the rest: the state goes back to 0 even though something is
  // still left under the song's name.
  EXPECT_EQ(m_lib->getSongRecord(12).State, 0);
}

TEST_F(SongLibraryTest, DraggingMovesTheMainWindow) {
  make();
  m_window.rect = {100, 50, 1124, 818};
  m_window.cursorX = 300;
  m_window.cursorY = 60;
  m_lib->onDragStart();
  m_window.cursorX = 340;
  m_window.cursorY = 30;
  m_lib->update(0.016f);
  ASSERT_EQ(m_window.moves.size(), 1u);
  const IDragWindow::Rect& r = m_window.moves[0];
  // The cursor went from 300 to 340 and from 60 to 30, so the window moves by 40 and -30: left 100
  // + 40, top 50 - 30, with its size of 1024 by 768 kept.
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 1024);
  EXPECT_EQ(r.bottom - r.top, 768);
  // Offsets count from where the drag started.
  m_window.cursorX = 250;
  // 250 lies 50 left of the starting point 300, so the left edge becomes 100 - 50 = 50.
  m_lib->update(0.016f);
  ASSERT_EQ(m_window.moves.size(), 2u);
  EXPECT_EQ(m_window.moves[1].left, 50);
  m_lib->onDragEnd();
  m_window.cursorX = 0;
  m_lib->update(0.016f);
  EXPECT_EQ(m_window.moves.size(), 2u);

  // Never in full screen.
  m_window.fullScreen = true;
  // The start itself has to be refused in full screen, so that the cursor movement that follows
  // moves nothing.
  m_lib->onDragStart();
  m_window.cursorX = 500;
  m_lib->update(0.016f);
  EXPECT_EQ(m_window.moves.size(), 2u);
}

TEST_F(SongLibraryTest, DestroyingTheLibraryEndsItsWorker) {
  writeCatalogue();
  make();
  // The ids run from 1 to 40 five times over. No update() follows, so whatever the worker finishes
  // stays unhandled when the library is destroyed.
  for (int i = 0; i < 200; ++i) m_lib->onDeleteSong(i % kSongs + 1);
  m_lib.reset();
  // The worker was joined; nothing that waited was handled.
  EXPECT_TRUE(m_log.of("IGuiSong").empty());
  EXPECT_TRUE(m_log.of("IGuiMsgTips").empty());
}

TEST_F(SongLibraryTest, CategoryCountsOfTheShownCategory) {
  writeCatalogue();
  make();
  // The double reports tab 6 as the current one, and from that the library picks the motifs as the
  // table to count.
  m_gui.double_getSong().answer("getCurrentTab", 6);
  m_lib->requestCategoryCounts();
  ASSERT_TRUE(settle());
  const auto counts = m_log.of("IGuiSong", "setCategoryCounts");
  ASSERT_EQ(counts.size(), 1u);
  typedef IGuiSong::CategoryCounts C;
  // Singer types, motifs, languages, recommended: only the motifs were counted.
  EXPECT_TRUE(counts[0].arg<C>(0).empty());
  const C motifs = counts[0].arg<C>(1);
  // Key -1 holds the total over the category, which leaves five entries for the motifs themselves.
  ASSERT_EQ(motifs.size(), 6u);
  EXPECT_EQ(motifs.at(-1), total([](const songcatalog::Song& s) { return s.state >= 0; }));
  EXPECT_EQ(motifs.at(4), total([](const songcatalog::Song& s) { return s.state >= 0 && s.subtype == 4; }));
  EXPECT_TRUE(counts[0].arg<C>(2).empty());
  EXPECT_TRUE(counts[0].arg<C>(3).empty());
}
