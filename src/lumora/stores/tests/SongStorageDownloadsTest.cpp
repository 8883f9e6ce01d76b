/*
 * Downloads songs and lyric files from a scripted loopback HTTP peer through the song library and
 * checks the rows, database records, files and events that result. A test adds songs with
 * insert(), scripts the replies with serve(), calls make() and then starts downloads;
 * framesUntil() moves the library on by calling update() in a loop. The handlers of the state
 * machine append to g_events, and the log of GUI calls shows which rows were redrawn. The derived
 * fixture ticks the transfers itself, so that it can stop them at exact byte counts.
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

#include "FastDownloads.h"
#include "StoreFixture.h"
#include "StoreTestKit.h"
#include "clientkit/Doubles.h"
#include "http/ScriptedHttpPeer.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/CSongStorageDb.h"
#include "oskit/Text.h"

namespace {

// Global because the handlers run in a state object that the machine creates and the test has no
// hold of. SetUp() empties it, so events of one test do not reach the next.
std::vector<std::string> g_events;

// Turns the two events into text with their arguments, so that one comparison checks kind, number
// and order. The empty eventAppStart() keeps the inherited handler from running.
struct DownloadState : StateMachine::Link<DownloadState, CStateGameNew> {
  void eventAppStart() override {}
  void eventSongStorageOnGetMicGuide(int song) override { g_events.push_back("355(" + std::to_string(song) + ")"); }
  void eventSongDownloadFinished(const std::string& path) override { g_events.push_back("27(" + path + ")"); }
};

// Copies byte by byte, so it is right for ASCII only; URLs and hex digests are.
std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

using storetest::bytes;
using storetest::exists;
using storetest::md5;

using TestLibrary = storetest::OpenLibrary;

// The song library on a temporary song database whose songs are served by the loopback
// peer; its download list fetches through a real manager with a fast worker.
class SongDownloadTest : public storetest::StoreFixture {
 public:
  void SetUp() override {
    StoreFixture::SetUp();
    ASSERT_TRUE(m_peer.running());
    // The virtual manualDownloads() reaches the override in SongProgressTest because the object is
    // complete by now; a call from the constructor would miss it. The managers have to exist
    // before make() builds the library that downloads through them.
    m_managers.reset(new storetest::FastDownloads(manualDownloads()));
    g_events.clear();
    ClientMachine::set(&m_machine);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before make() builds the library. Its single singer type, 1, is the one song() gives to its
    // songs.
    std::ofstream(m_media->file(CFrameMedia::DirConfig, CFrameMedia::FileCfgSongStorage), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><SongStorageCFG>"
           "<SingerType><Type value=\"1\" name=\"st\"/></SingerType></SongStorageCFG>";
  }
  void TearDown() override {
    // The library goes first, while the manager it downloads through and the machine that receives
    // its events still exist.
    m_lib.reset();
    m_managers.reset();
    ClientMachine::set(nullptr);
  }
  // The library's manager without a worker, ticked by the test.
  virtual bool manualDownloads() const { return false; }

  // A song whose two files the peer serves under /s/<id>.mp3 and /s/<id>.dat.
  tSongInfo song(int id, const std::string& wma, const std::string& dat, int state = 0) {
    // Digests and sizes are taken from the bodies passed in, so a test has to give serve() the
    // same bodies for a download to succeed. An empty body gives a size of 0, which one test uses
    // for a song that cannot be fetched.
    tSongInfo s;
    s.song_id = id;
    s.sSongTitle = L"title " + std::to_wstring(id);
    s.sPYTitle = L"py" + std::to_wstring(id);
    s.sSinger = L"singer";
    s.sPYSinger = L"singer";
    s.LType = 1;
    s.singertype = 1;
    s.State = state;
    s.WmaName = std::to_wstring(id) + L".mp3";
    s.WmaAddress = wide(m_peer.url("/s/" + std::to_string(id) + ".mp3"));
    s.WmaMD5 = wide(md5(wma));
    s.WmaSize = static_cast<double>(wma.size());
    s.DatName = std::to_wstring(id) + L".dat";
    s.DatAddress = wide(m_peer.url("/s/" + std::to_string(id) + ".dat"));
    s.DatMD5 = wide(md5(dat));
    s.DatSize = static_cast<double>(dat.size());
    return s;
  }
  void insert(const std::vector<tSongInfo>& songs) {
    // A connection of its own, closed when this function returns. Call it before make(), which
    // fails if page 1 has no songs.
    CSongStorageDb db(nullptr, m_media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSongStorageDb),
                      *m_media);
    ASSERT_EQ(db.open(), 0);
    sqlite3xx::transaction tx(*db.getConnection(), "batch_trans");
    for (const tSongInfo& s : songs) {
      ASSERT_EQ(db.songTable().insertRow(tx, s), 0);
      // A song without a statistics row would not appear on the song pages.
      ASSERT_EQ(db.songExTable().insertRowNotCommit(tx, CDbSongExTable::emptyRow(s.song_id)), 0);
    }
    tx.commit();
  }
  void serve(int id, const char* ext, const std::string& body, int status = 200, int delayMs = 0) {
    peer::HttpReply r;
    r.status = status;
    r.body = body;
    r.delayMs = delayMs;
    m_peer.script("/s/" + std::to_string(id) + ext, r);
  }
  // The library with page 1 (all songs) shown.
  void make() {
    m_lib.reset(new TestLibrary(&m_gui, nullptr, &m_info, &m_chat, m_media.get()));
    m_lib->registerGui();
    // Page 1 is filled by a posted request that needs frames to complete, so it is checked only
    // after the requests have run out.
    ASSERT_TRUE(framesUntil([&] { return m_lib->requestCount() == 0; }));
    ASSERT_FALSE(m_lib->getSongList(kPageAllSongs)->songs.empty());
  }
  bool framesUntil(const std::function<bool()>& done) {
    // At most 5000 rounds with 2 ms of sleep each: a download that never ends fails the test after
    // 10 seconds or somewhat more and does not hang it. The condition is asked after each frame,
    // so at least one update() runs.
    for (int i = 0; i < 5000; ++i) {
      m_lib->update(0.016f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Frames until nothing is posted or downloading.
  bool settle() {
    // The request count alone is not enough, since a transfer can still be running while nothing
    // is posted.
    return framesUntil([&] {
      return m_lib->requestCount() == 0 && m_lib->downloads().songs().empty() && m_lib->downloads().lyrics().empty();
    });
  }
  int row(int id) {
    const auto& songs = m_lib->getSongList(kPageAllSongs)->songs;
    const auto it = songs.find(id);
    // -99 is not a state the tests use, so a song missing from the page cannot be mistaken for one
    // that failed with -1.
    return it == songs.end() ? -99 : it->second.state;
  }
  std::string file(int id, const char* ext) {
    return m_dir.file("media/Sonara/userdata/song/" + std::to_string(id) + ext);
  }
  // The path as the downloader and the lyric event carry it, in GBK; the tests open the files
  // through the UTF-8 form from file().
  std::string gbkFile(int id, const char* ext) { return Os::utf8ToGbk(file(id, ext)); }

  peer::ScriptedHttpPeer m_peer;
  std::unique_ptr<storetest::FastDownloads> m_managers;
  // Declared before m_gui, which takes its address when it is built and is destroyed before it.
  kit::CallLog m_log;
  kit::RecIGuiMgr m_gui{&m_log};
  CGameInfo m_info;
  CChat m_chat;
  ClientMachine::Machine m_machine{StateMachine::makeAlias<DownloadState>()};
  std::unique_ptr<TestLibrary> m_lib;
};

TEST_F(SongDownloadTest, BothFilesFinishedMarkTheSongDownloaded) {
  const std::string wma = bytes(150000, 1), dat = bytes(5000, 2);
  insert({song(1, wma, dat), song(2, "x", "y")});
  serve(1, ".mp3", wma);
  serve(1, ".dat", dat);
  make();
  // Page 0 (downloaded songs) holds nothing yet.
  EXPECT_TRUE(m_lib->getSongList(kPageStorageSongs)->songs.empty());
  // Drops the redraws made while the library started, so that the states gathered below belong to
  // this download.
  m_log.clear();
  m_lib->onSaveSong(1);
  ASSERT_TRUE(framesUntil([&] { return row(1) != 0; }));
  // 1 is the state of a download that has started but shows no progress yet.
  EXPECT_EQ(row(1), 1);
  EXPECT_EQ(m_lib->getSongRecord(1).State, 1);
  std::vector<int> shown;
  ASSERT_TRUE(framesUntil([&] {
    // The recorded call holds a pointer to the row, so its state is read right after the frame
    // that made the call. Clearing the log afterwards keeps the next round from adding the same
    // calls again.
    for (const kit::Call& c : m_log.of("IGuiSong", "refreshSong"))
      shown.push_back(c.arg<const Gui::_tUISongInfo*>(1)->state);
    m_log.clear();
    return !g_events.empty() && m_lib->requestCount() == 0;
  }));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 1000);
  // The state may repeat from one redraw to the next but must not go back on its way from 1 to
  // 1000.
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i - 1], shown[i]);
  const tSongInfo record = m_lib->getSongRecord(1);
  EXPECT_EQ(record.State, 1000);
  EXPECT_EQ(record.DownWmaSize, 150000);
  EXPECT_EQ(record.DownDatSize, 5000);
  // The test does not query page 0 again: the finished song has to turn up there by itself.
  const auto& stored = m_lib->getSongList(kPageStorageSongs)->songs;
  ASSERT_EQ(stored.count(1), 1u);
  EXPECT_EQ(stored.at(1).name, L"title 1");
  // One event for the song as a whole. Its lyric file gives no 27 event; that one belongs to
  // fetchLyric().
  EXPECT_EQ(g_events, std::vector<std::string>{"355(1)"});
  EXPECT_TRUE(m_lib->downloads().songs().empty());
  EXPECT_EQ(testsupport::readFile(file(1, ".mp3")), wma);
  EXPECT_EQ(testsupport::readFile(file(1, ".dat")), dat);
}

TEST_F(SongDownloadTest, ASongOutsidePageZerosQueryStaysOffIt) {
  const std::string wma = bytes(3000, 3), dat = bytes(300, 4);
  insert({song(1, wma, dat)});
  serve(1, ".mp3", wma);
  serve(1, ".dat", dat);
  make();
  // Page 0 now shows the search for "other", which "title 1" does not match. The song still
  // finishes and page 1 still follows it, but it must not be added to a page whose search it does
  // not meet.
  EXPECT_EQ(m_lib->querySongPage(0, 14, kPageStorageSongs, L"other", L"", -1, -1, -1, -1), 0);
  m_lib->downloadSong(1);
  ASSERT_TRUE(framesUntil([&] { return !g_events.empty() && m_lib->requestCount() == 0; }));
  EXPECT_EQ(row(1), 1000);
  EXPECT_EQ(m_lib->getSongRecord(1).State, 1000);
  EXPECT_TRUE(m_lib->getSongList(kPageStorageSongs)->songs.empty());
  EXPECT_EQ(g_events, std::vector<std::string>{"355(1)"});
}

TEST_F(SongDownloadTest, AFailedAccompanimentShowsMinusOneAndTakesBothFilesInThatFrame) {
  const std::string dat = bytes(2000, 5);
  insert({song(2, bytes(4000, 6), dat)});
  serve(2, ".mp3", "", 404);
  serve(2, ".dat", dat);
  make();
  m_lib->downloadSong(2);
  // Waiting for the lyric file first gives the check of its removal a meaning: it was on disk
  // before the failure was handled.
  ASSERT_TRUE(framesUntil([&] { return exists(file(2, ".dat")); }));
  ASSERT_TRUE(framesUntil([&] { return row(2) == -1; }));
  // The frame that showed -1 also removed the entry and both files.
  EXPECT_TRUE(m_lib->downloads().songs().empty());
  EXPECT_FALSE(exists(file(2, ".mp3")));
  EXPECT_FALSE(exists(file(2, ".dat")));
  ASSERT_TRUE(settle());
  // The failure shows on the row only; the record keeps the 1 it got when the download started.
  EXPECT_EQ(m_lib->getSongRecord(2).State, 1);
  EXPECT_TRUE(g_events.empty());
}

TEST_F(SongDownloadTest, TheSameSongRequestedTwiceRunsOneTransfer) {
  const std::string wma = bytes(8000, 7), dat = bytes(800, 8);
  insert({song(3, wma, dat)});
  // The delay of 200 ms keeps the first download under way while the second request for the same
  // song is handled.
  serve(3, ".mp3", wma, 200, 200);
  serve(3, ".dat", dat, 200, 200);
  make();
  m_lib->downloadSong(3);
  m_lib->downloadSong(3);
  ASSERT_TRUE(framesUntil([&] { return !g_events.empty() && m_lib->requestCount() == 0; }));
  ASSERT_TRUE(settle());
  EXPECT_EQ(row(3), 1000);
  EXPECT_EQ(m_peer.requests("/s/3.mp3").size(), 1u);
  EXPECT_EQ(m_peer.requests("/s/3.dat").size(), 1u);
  EXPECT_EQ(g_events, std::vector<std::string>{"355(3)"});
}

TEST_F(SongDownloadTest, ALyricOnlyDownloadIsToldOnceWithItsPath) {
  const std::string dat = bytes(1200, 9);
  insert({song(4, bytes(10, 1), dat), song(8, "a", "b", 1000)});
  serve(4, ".dat", dat);
  make();
  m_lib->fetchLyric(4);
  ASSERT_TRUE(framesUntil([&] { return !g_events.empty(); }));
  ASSERT_TRUE(settle());
  EXPECT_EQ(g_events, std::vector<std::string>{"27(" + gbkFile(4, ".dat") + ")"});
  EXPECT_EQ(testsupport::readFile(file(4, ".dat")), dat);
  // A lyric-only download leaves the state alone, on the row and in the database, and never asks
  // for the accompaniment.
  EXPECT_EQ(row(4), 0);
  EXPECT_EQ(m_lib->getSongRecord(4).State, 0);
  EXPECT_TRUE(m_peer.requests("/s/4.mp3").empty());

  // Downloaded already, or not in the database.
  m_lib->fetchLyric(8);
  m_lib->fetchLyric(99);
  ASSERT_TRUE(settle());
  EXPECT_EQ(errorLinesWith("CSongStorage::downloadLyric song_id=8 not exists."), 1u);
  EXPECT_EQ(errorLinesWith("CSongStorage::downloadLyric song_id=99 not exists."), 1u);
  // Still the one event from song 4: the two refused requests told nobody.
  EXPECT_EQ(g_events.size(), 1u);
}

TEST_F(SongDownloadTest, ACancelRemovesTheDownloadAndSparesALyricOnlyDownload) {
  const std::string wma = bytes(6000, 10), dat = bytes(600, 11);
  insert({song(5, wma, dat), song(6, wma, dat)});
  // Song 5's lyric file arrives, its accompaniment does not before the cancel.
  serve(5, ".mp3", wma, 200, 5000);
  serve(5, ".dat", dat);
  // Song 6 has a lyric-only download beside its song download; its lyric file comes late.
  serve(6, ".mp3", wma, 200, 5000);
  serve(6, ".dat", dat, 200, 600);
  make();
  m_lib->downloadSong(5);
  // Waits for the posted requests too, so that the cancel meets a download whose start has been
  // fully recorded.
  ASSERT_TRUE(framesUntil([&] { return exists(file(5, ".dat")) && m_lib->requestCount() == 0; }));
  m_lib->downloadSong(6);
  m_lib->fetchLyric(6);
  ASSERT_TRUE(framesUntil([&] { return m_lib->requestCount() == 0; }));
  // Lyric-only downloads are kept in a list of their own, which is why the cancel below can remove
  // the song download and leave this one running.
  ASSERT_EQ(m_lib->downloads().lyrics().count(6), 1u);
  m_lib->cancelDownload(5);
  m_lib->cancelDownload(6);
  ASSERT_TRUE(framesUntil([&] { return m_lib->downloads().songs().empty(); }));
  EXPECT_EQ(row(5), 0);
  EXPECT_EQ(row(6), 0);
  EXPECT_EQ(m_lib->getSongRecord(5).State, 0);
  EXPECT_EQ(m_lib->getSongRecord(6).State, 0);
  EXPECT_FALSE(exists(file(5, ".dat")));
  EXPECT_FALSE(exists(file(5, ".mp3")));
  HttpDownloader::_tTaskState state;
  // A marker that stays in place as long as getTaskState() finds no task; a task found by one of
  // the three calls would overwrite it. The lyric URL of song 6 is left out, because its transfer
  // is meant to go on.
  state.state = -1;
  m_managers->last()->getTaskState(m_peer.url("/s/5.mp3"), state);
  m_managers->last()->getTaskState(m_peer.url("/s/5.dat"), state);
  m_managers->last()->getTaskState(m_peer.url("/s/6.mp3"), state);
  EXPECT_EQ(state.state, -1);
  // The lyric-only download of song 6 still finishes.
  ASSERT_TRUE(settle());
  EXPECT_EQ(g_events, std::vector<std::string>{"27(" + gbkFile(6, ".dat") + ")"});
  EXPECT_EQ(testsupport::readFile(file(6, ".dat")), dat);
  EXPECT_FALSE(exists(file(6, ".mp3")));
}

TEST_F(SongDownloadTest, ASongThatCannotBeFetchedShowsMinusOneAndStartsNoTransfer) {
  // Song 6 has an accompaniment of size 0, and the name given to song 7 would lead out of the song
  // folder. Both have to be refused before a request goes out.
  tSongInfo empty = song(6, "", bytes(100, 12));
  tSongInfo outside = song(7, "m", "d");
  outside.WmaName = L"../7.mp3";
  insert({empty, outside});
  make();
  m_lib->downloadSong(6);
  m_lib->downloadSong(7);
  ASSERT_TRUE(settle());
  EXPECT_EQ(row(6), -1);
  EXPECT_EQ(row(7), -1);
  // Extra frames, so that a transfer queued by mistake would get the chance to start before the
  // peer's requests are checked.
  for (int i = 0; i < 20; ++i) m_lib->update(0.016f);
  EXPECT_TRUE(m_peer.requests().empty());
  EXPECT_EQ(errorLinesWith("CSongDownloadList::addSong song_id=6 not downloaded"), 1u);
  EXPECT_EQ(errorLinesWith("song file name refused: ../7.mp3"), 1u);
  EXPECT_TRUE(g_events.empty());
}

// Transfers move when the test calls tick() and the library when it calls update(). Between the
// two a test can hold a transfer at a known byte count and look at what a single frame makes of
// it.
class SongProgressTest : public SongDownloadTest {
 public:
  bool manualDownloads() const override { return true; }

  HttpDownloader::_tTaskState task(const std::string& url) {
    HttpDownloader::_tTaskState s;
    m_managers->last()->getTaskState(url, s);
    return s;
  }
  // Ticks the transfers alone, without a frame of the library (bounded).
  bool ticksUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
      m_managers->last()->tick(0.3f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Drops the URL's task and queues it again: the transfer resumes from its partial file.
  void restart(const std::string& url, const std::string& path, const std::string& digest) {
    m_managers->last()->removeTask(url);
    // A tick between removal and adding gives the manager a turn to let go of the old task before
    // the same URL is queued again.
    m_managers->last()->tick(0.3f);
    ASSERT_TRUE(m_managers->last()->addTask(url, path, digest));
  }
  // The row states one frame redraws.
  std::vector<int> frame() {
    // With the log emptied first, the result covers this one frame; an empty vector means that no
    // row was redrawn.
    m_log.clear();
    m_lib->update(0.016f);
    std::vector<int> shown;
    for (const kit::Call& c : m_log.of("IGuiSong", "refreshSong"))
      shown.push_back(c.arg<const Gui::_tUISongInfo*>(1)->state);
    return shown;
  }
};

TEST_F(SongProgressTest, TheRowFollowsTheAccompanimentByFiftieths) {
  // A fiftieth of the accompaniment is 40000 bytes, and the row is redrawn when another one is
  // complete. The value shown is the share of both files in thousandths, cut to a whole number:
  // with the lyric file finished, (1000000 + 50000) / 2050000 gives 512, and (1040000 + 50000) /
  // 2050000 gives 531.
  const std::string wma = bytes(2000000, 21), dat = bytes(50000, 22);
  insert({song(1, wma, dat)});
  peer::HttpReply part1, part2, part3, rest;
  part1.body = part2.body = part3.body = rest.body = wma;
  // The replies stall after 1000000, 39999 and 1 bytes. As each restart resumes where the last one
  // stopped, the totals are 1000000, 1039999 and 1040000; the fourth reply delivers the rest.
  part1.stallAfter = 1000000;
  part2.stallAfter = 39999;
  part3.stallAfter = 1;
  m_peer.script("/s/1.mp3", std::vector<peer::HttpReply>{part1, part2, part3, rest});
  serve(1, ".dat", dat);
  make();
  m_lib->downloadSong(1);
  ASSERT_TRUE(framesUntil([&] { return m_lib->requestCount() == 0; }));
  ASSERT_EQ(row(1), 1);
  const std::string url = m_peer.url("/s/1.mp3"), path = gbkFile(1, ".mp3");

  ASSERT_TRUE(ticksUntil([&] {
    // The lyric file has to be finished as well, since its 50000 bytes are part of the value the
    // row shows.
    return task(url).bytesDone == 1000000 && task(m_peer.url("/s/1.dat")).state == HttpDownloader::TS_FINISHED;
  }));
  EXPECT_EQ(frame(), std::vector<int>{512});
  EXPECT_EQ(row(1), 512);

  restart(url, path, md5(wma));
  ASSERT_TRUE(ticksUntil([&] { return task(url).bytesDone == 1039999; }));
  // One byte short of the 26th fiftieth: no redraw, and the row keeps its 512.
  EXPECT_EQ(frame(), std::vector<int>{});
  EXPECT_EQ(row(1), 512);

  restart(url, path, md5(wma));
  ASSERT_TRUE(ticksUntil([&] { return task(url).bytesDone == 1040000; }));
  EXPECT_EQ(frame(), std::vector<int>{531});
  EXPECT_EQ(row(1), 531);

  restart(url, path, md5(wma));
  // Without a worker both sides need their turn: tick() moves the transfer to its end, and
  // update() lets the library notice it and mark the song as downloaded.
  for (int i = 0; i < 4000 && g_events.empty(); ++i) {
    m_managers->last()->tick(0.3f);
    m_lib->update(0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(g_events, std::vector<std::string>{"355(1)"});
  EXPECT_EQ(row(1), 1000);
  EXPECT_EQ(m_lib->getSongRecord(1).State, 1000);
  // The file was put together from four replies, so equal contents show that each restart went on
  // at the right byte.
  EXPECT_EQ(testsupport::readFile(file(1, ".mp3")), wma);
}

}  // namespace
