/*
 * Runs the song download list against a scripted HTTP server and checks its entries, its download
 * tasks and the files left on disk. A test scripts replies by path, adds a song or a lyric
 * download built from the same bytes, and drives frames until the list is empty or a file exists.
 * Each frame ticks the transfers, polls their states into the entries, lets the test look, and
 * then sweeps. The look has to come before the sweep, which resets the change mark and removes
 * entries that have ended. In these tests task state 7 is a file that has arrived, 5 one that has
 * failed, and -1 a URL without a task.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "FastDownloads.h"
#include "StoreTestKit.h"
#include "http/ScriptedHttpPeer.h"
#include "lumora/stores/CSongDownloadList.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

using HttpDownloader::_tTaskState;

using storetest::bytes;
using storetest::exists;
using storetest::md5;

// The song list on a manager without a worker: the test ticks the transfers and runs
// the list's poll and sweep as the song library's frame does.
class SongDownloadListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_peer.running());
    ASSERT_TRUE(m_dir.ok());
    m_list.reset(new CSongDownloadList(nullptr));
    ASSERT_TRUE(m_list->hasManager());
    // Read only after the list is built, because last() has to return the manager that this list
    // obtained. The pointer is borrowed from m_managers.
    m_manager = m_managers.last();
  }
  void TearDown() override { m_list.reset(); }

  // Digest and size are computed from the strings passed in, so a download succeeds only if the
  // test serves exactly these bytes. An empty string gives a size of 0, which addSong refuses.
  // Path and URL depend on the name alone.
  tSongDownload song(const std::string& name, const std::string& accompaniment, const std::string& lyric) {
    tSongDownload d;
    d.songPath = m_dir.file("song/" + name + ".wma");
    d.songUrl = m_peer.url("/song/" + name + ".wma");
    d.songDigest = md5(accompaniment);
    d.songSize = static_cast<double>(accompaniment.size());
    d.lyricPath = m_dir.file("song/" + name + ".dat");
    d.lyricUrl = m_peer.url("/song/" + name + ".dat");
    d.lyricDigest = md5(lyric);
    d.lyricSize = static_cast<double>(lyric.size());
    return d;
  }
  // Copies the lyric half of a song, so that both entries name the same URL and the same target
  // file.
  tLyricDownload lyricOnly(const tSongDownload& d) {
    tLyricDownload l;
    l.path = d.lyricPath;
    l.url = d.lyricUrl;
    l.digest = d.lyricDigest;
    l.size = d.lyricSize;
    return l;
  }
  void serve(const std::string& path, const std::string& body, int status = 200, int delayMs = 0) {
    peer::HttpReply r;
    r.status = status;
    r.body = body;
    r.delayMs = delayMs;
    m_peer.script(path, r);
  }
  _tTaskState task(const std::string& url) {
    _tTaskState s;
    // Preset to a value that no running task reports in these tests, so that a URL without a task
    // reads as -1.
    s.state = -1;
    m_manager->getTaskState(url, s);
    return s;
  }
  // Ticks the transfers alone until `done` (bounded).
  bool ticksUntil(const std::function<bool()>& done) {
    // Does not poll, so the entries stay as they were and the test's next single poll() meets all
    // the progress at once. With a sleep of at least 1 ms per round, the wait gives up after 4
    // seconds or a little more.
    for (int i = 0; i < 4000; ++i) {
      m_manager->tick(0.3f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // One frame of the library: a tick, then poll; `seen` looks at the entries before the sweep.
  void frame(const std::function<void()>& seen = nullptr) {
    m_manager->tick(0.3f);
    m_list->poll();
    if (seen) seen();
    m_list->sweep();
  }
  // Checks `done` after the sweep, so waiting for an empty list includes the frame that removes
  // the entry. `seen` still gets its look at the entry in that last frame.
  bool framesUntil(const std::function<bool()>& done, const std::function<void()>& seen = nullptr) {
    for (int i = 0; i < 4000; ++i) {
      frame(seen);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Drops the URL's task and queues it again: the transfer resumes from its partial file.
  void restart(const std::string& url, const std::string& path, const std::string& digest) {
    m_manager->removeTask(url);
    m_manager->tick(0.3f);
    // A failed ASSERT leaves only this helper, not the test that called it. The test then fails in
    // its own wait for the next byte count.
    ASSERT_TRUE(m_manager->addTask(url, path, digest));
  }

  // Members are destroyed in reverse order, so the log scope, declared first, outlives the
  // managers, the server and the list.
  testlog::Scope m_log;
  storetest::FastDownloads m_managers{true};
  testsupport::TempDir m_dir{"song-downloads"};
  peer::ScriptedHttpPeer m_peer;
  std::unique_ptr<CSongDownloadList> m_list;
  HttpDownloader::CManagerImpl* m_manager = nullptr;
};

TEST_F(SongDownloadListTest, ProgressIsRedrawnByFiftiethsOfTheAccompaniment) {
  const std::string wma = bytes(2000000, 1), dat = bytes(50000, 2);
  peer::HttpReply part1, part2, part3, rest;
  part1.body = part2.body = part3.body = rest.body = wma;
  // Each reply stalls after its own number of bytes, counted from where the transfer resumes:
  // 1000000, then 39999 more to 1039999, then 1 more to 1040000. The fourth reply has no stall and
  // delivers the rest.
  part1.stallAfter = 1000000;
  part2.stallAfter = 39999;
  part3.stallAfter = 1;
  m_peer.script("/song/a.wma", std::vector<peer::HttpReply>{part1, part2, part3, rest});
  serve("/song/a.dat", dat);
  const tSongDownload d = song("a", wma, dat);
  ASSERT_EQ(m_list->addSong(7, d), 0);

  // The lyric file is complete and the accompaniment stands still at half, so the poll below sees
  // fixed numbers: (1000000 + 50000) * 1000 / 2050000 = 512.2, cut to 512.
  ASSERT_TRUE(ticksUntil([&] { return task(d.songUrl).bytesDone == 1000000 && task(d.lyricUrl).state == 7; }));
  m_list->poll();
  const tSongDownload& e = m_list->songs().at(7);
  EXPECT_EQ(e.changed, CSongDownloadList::kChanged);
  EXPECT_EQ(e.songDone, 1000000);
  EXPECT_EQ(e.lyricDone, 50000);
  EXPECT_EQ(CSongDownloadList::progressOf(e), 512);
  m_list->sweep();
  EXPECT_EQ(m_list->songs().at(7).changed, CSongDownloadList::kUnchanged);

  restart(d.songUrl, d.songPath, d.songDigest);
  // A fiftieth of 2000000 bytes is 40000. 1039999 / 40000 is still 25 whole steps, as 1000000 was,
  // so the poll reports no change and even keeps the old songDone.
  ASSERT_TRUE(ticksUntil([&] { return task(d.songUrl).bytesDone == 1039999; }));
  m_list->poll();
  EXPECT_EQ(m_list->songs().at(7).changed, CSongDownloadList::kUnchanged);
  EXPECT_EQ(m_list->songs().at(7).songDone, 1000000);
  m_list->sweep();

  restart(d.songUrl, d.songPath, d.songDigest);
  // One more byte reaches step 26, and the entry is marked again. Its progress is 1090000 * 1000 /
  // 2050000 = 531.7, cut to 531.
  ASSERT_TRUE(ticksUntil([&] { return task(d.songUrl).bytesDone == 1040000; }));
  m_list->poll();
  EXPECT_EQ(m_list->songs().at(7).changed, CSongDownloadList::kChanged);
  EXPECT_EQ(CSongDownloadList::progressOf(m_list->songs().at(7)), 531);
  m_list->sweep();

  // The rest arrives; the finished entry goes with both tasks and leaves both files.
  restart(d.songUrl, d.songPath, d.songDigest);
  // Assigned anew in each frame that shows both files complete, so it holds what the last such
  // frame saw. An entry that lingered unmarked for another frame before its removal would turn it
  // back to false.
  bool bothSeen = false;
  ASSERT_TRUE(framesUntil([&] { return m_list->songs().empty(); },
                          [&] {
                            const auto it = m_list->songs().find(7);
                            if (it != m_list->songs().end() && it->second.songState == 7 && it->second.lyricState == 7)
                              bothSeen = it->second.changed == CSongDownloadList::kChanged;
                          }));
  EXPECT_TRUE(bothSeen);
  EXPECT_EQ(task(d.songUrl).state, -1);
  EXPECT_EQ(task(d.lyricUrl).state, -1);
  EXPECT_EQ(testsupport::readFile(d.songPath), wma);
  EXPECT_EQ(testsupport::readFile(d.lyricPath), dat);
}

// The result is the sum of done bytes over the sum of sizes, in thousandths, cut and not rounded:
// 1999 of 2000 gives 999. It is held between 1 and 1000: nothing done still gives 1, and 400 of
// 200 bytes gives 1000.
TEST(SongDownloadProgress, ThousandthsOfBothFiles) {
  struct Case {
    double songSize, songDone, lyricSize, lyricDone;
    int progress;
  } cases[] = {
      {2000000, 1000000, 50000, 50000, 512},
      {2000000, 1040000, 50000, 50000, 531},
      {2000000, 0, 50000, 0, 1},
      {2000000, 10, 50000, 0, 1},
      {100, 100, 100, 100, 1000},
      {100, 300, 100, 100, 1000},
      {1000, 999, 1000, 1000, 999},
  };
  for (const Case& c : cases) {
    tSongDownload d;
    d.songSize = c.songSize;
    d.songDone = c.songDone;
    d.lyricSize = c.lyricSize;
    d.lyricDone = c.lyricDone;
    EXPECT_EQ(CSongDownloadList::progressOf(d), c.progress) << c.songDone << " of " << c.songSize;
  }
}

TEST_F(SongDownloadListTest, AFailedFileTakesBothFilesAndTheEntryInOneFrame) {
  for (const bool accompanimentFails : {true, false}) {
    SCOPED_TRACE(accompanimentFails ? "accompaniment fails" : "lyric file fails");
    // A name for each pass keeps the URLs and files of the two passes apart. The id 2 can be used
    // again because the first pass ends with an empty list.
    const std::string name = accompanimentFails ? "b" : "h";
    const std::string wma = bytes(5000, 3), dat = bytes(3000, 4);
    serve("/song/" + name + ".wma", accompanimentFails ? "" : wma, accompanimentFails ? 404 : 200);
    serve("/song/" + name + ".dat", accompanimentFails ? dat : "", accompanimentFails ? 200 : 404);
    const tSongDownload d = song(name, wma, dat);
    ASSERT_EQ(m_list->addSong(2, d), 0);
    // The other file arrives first; the failing one gives up after its attempts.
    const std::string arrives = accompanimentFails ? d.lyricPath : d.songPath;
    // The entry has to survive the arrival of one file. The order matters: a failure that came
    // first would end the entry and its other task, and this wait would run out.
    ASSERT_TRUE(framesUntil([&] { return exists(arrives); }));
    bool failedSeen = false;
    ASSERT_TRUE(framesUntil([&] { return m_list->songs().empty(); },
                            [&] {
                              const auto it = m_list->songs().find(2);
                              if (it == m_list->songs().end()) return;
                              const int failed = accompanimentFails ? it->second.songState : it->second.lyricState;
                              const int other = accompanimentFails ? it->second.lyricState : it->second.songState;
                              // The failure must be visible, marked as changed, in a frame before
                              // the entry goes. The other file is complete by then, so its removal
                              // below shows that a finished file is deleted as well.
                              if (failed == 5) {
                                failedSeen = it->second.changed == CSongDownloadList::kChanged;
                                EXPECT_EQ(other, 7);
                              }
                            }));
    EXPECT_TRUE(failedSeen);
    EXPECT_FALSE(exists(d.songPath));
    EXPECT_FALSE(exists(d.lyricPath));
    EXPECT_EQ(task(d.songUrl).state, -1);
    EXPECT_EQ(task(d.lyricUrl).state, -1);
  }
}

TEST_F(SongDownloadListTest, TheSameSongTwiceRunsOneTransfer) {
  const std::string wma = bytes(9000, 5), dat = bytes(900, 6);
  serve("/song/c.wma", wma, 200, 100);
  serve("/song/c.dat", dat, 200, 100);
  const tSongDownload d = song("c", wma, dat);
  ASSERT_EQ(m_list->addSong(3, d), 0);
  // The repeated add also reports success, yet there is still one entry, and the server gets one
  // request for each file.
  ASSERT_EQ(m_list->addSong(3, d), 0);
  EXPECT_EQ(m_list->songs().size(), 1u);
  ASSERT_TRUE(framesUntil([&] { return m_list->songs().empty(); }));
  EXPECT_EQ(m_peer.requests("/song/c.wma").size(), 1u);
  EXPECT_EQ(m_peer.requests("/song/c.dat").size(), 1u);
  EXPECT_EQ(testsupport::readFile(d.songPath), wma);
}

TEST_F(SongDownloadListTest, ASongWithAFileOfSizeZeroStartsNoTask) {
  tSongDownload d = song("z", "", bytes(100, 7));
  ASSERT_EQ(d.songSize, 0);
  EXPECT_EQ(m_list->addSong(9, d), CSongDownloadList::kRefused);
  d = song("y", bytes(100, 7), "");
  EXPECT_EQ(m_list->addSong(10, d), CSongDownloadList::kRefused);
  EXPECT_TRUE(m_list->songs().empty());
  // Gives a task that was queued by mistake the chance to send its request before the checks.
  for (int i = 0; i < 5; ++i) m_manager->tick(0.3f);
  // d now holds song "y", whose accompaniment has 100 bytes, and the next line asks for the lyric
  // file of "z", also 100 bytes. So the usable file of a refused pair is not fetched either.
  EXPECT_EQ(task(d.songUrl).state, -1);
  EXPECT_EQ(task(song("z", "", "").lyricUrl).state, -1);
  EXPECT_TRUE(m_peer.requests().empty());
  EXPECT_TRUE(m_log.contains(1, "CSongDownloadList::addSong song_id=9 not downloaded"));
  EXPECT_TRUE(m_log.contains(1, "CSongDownloadList::addSong song_id=10 not downloaded"));
}

TEST_F(SongDownloadListTest, ACancelRemovesBothTasksAndFiles) {
  for (const bool accompanimentFirst : {true, false}) {
    SCOPED_TRACE(accompanimentFirst ? "accompaniment in place" : "lyric file in place");
    const std::string name = accompanimentFirst ? "d" : "i";
    const std::string wma = bytes(4000, 8), dat = bytes(400, 9);
    // The delay of 5000 ms keeps the second file in transfer while the first is already in place,
    // so the cancel meets one finished and one running task.
    serve("/song/" + name + ".wma", wma, 200, accompanimentFirst ? 0 : 5000);
    serve("/song/" + name + ".dat", dat, 200, accompanimentFirst ? 5000 : 0);
    const tSongDownload d = song(name, wma, dat);
    ASSERT_EQ(m_list->addSong(4, d), 0);
    ASSERT_TRUE(framesUntil([&] { return exists(accompanimentFirst ? d.songPath : d.lyricPath); }));
    EXPECT_EQ(m_list->cancel(4), 0);
    // Cancelling an id that is not in the list also returns 0.
    EXPECT_EQ(m_list->cancel(99), 0);
    EXPECT_EQ(task(d.songUrl).state, -1);
    EXPECT_EQ(task(d.lyricUrl).state, -1);
    // The tasks are gone as soon as cancel returns, but the entry stays for one more frame. The
    // poll keeps its cancelled mark, so a reader can see it before the sweep drops the entry.
    frame([&] { EXPECT_EQ(m_list->songs().at(4).changed, CSongDownloadList::kCancelled); });
    EXPECT_TRUE(m_list->songs().empty());
    EXPECT_FALSE(exists(d.lyricPath));
    EXPECT_FALSE(exists(d.songPath));
  }
}

// A lyric-only download of the same song keeps its task and its file through the end of
// the song's entry, and still finishes.
TEST_F(SongDownloadListTest, ALyricOnlyEntryOutlivesTheSongEntryOfItsSong) {
  const std::string dat = bytes(700, 10);
  for (const bool cancelled : {true, false}) {
    SCOPED_TRACE(cancelled ? "cancelled" : "failed");
    const std::string name = cancelled ? "e" : "f";
    serve("/song/" + name + ".wma", "", cancelled ? 200 : 404, cancelled ? 5000 : 0);
    // The lyric file comes late, so that the song entry ends before it.
    serve("/song/" + name + ".dat", dat, 200, cancelled ? 400 : 1500);
    const tSongDownload d = song(name, bytes(800, 11), dat);
    ASSERT_EQ(m_list->addSong(5, d), 0);
    // Both entries share one task for the lyric URL, which the single request counted at the end
    // confirms.
    ASSERT_EQ(m_list->addLyric(5, lyricOnly(d)), 0);
    if (cancelled) m_list->cancel(5);
    // Counts the frames in which the lyric entry shows as changed and complete. Exactly one is
    // expected, so the end is reported once.
    int finished = 0;
    ASSERT_TRUE(framesUntil([&] { return m_list->lyrics().empty(); },
                            [&] {
                              const auto it = m_list->lyrics().find(5);
                              if (it != m_list->lyrics().end() && it->second.changed == 1 && it->second.state == 7)
                                ++finished;
                            }));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(m_list->songs().empty());
    EXPECT_EQ(testsupport::readFile(d.lyricPath), dat);
    EXPECT_EQ(m_peer.requests("/song/" + name + ".dat").size(), 1u);
  }
}

TEST_F(SongDownloadListTest, AFailedLyricOnlyDownloadLosesItsFile) {
  serve("/song/g.dat", "", 404);
  const tSongDownload d = song("g", bytes(10, 1), bytes(10, 2));
  // A file that already lies at the target path is removed too when the download fails, although
  // the server never delivered a body for it.
  m_dir.write("song/g.dat", "old");
  ASSERT_EQ(m_list->addLyric(6, lyricOnly(d)), 0);
  ASSERT_TRUE(framesUntil([&] { return m_list->lyrics().empty(); }));
  EXPECT_FALSE(exists(d.lyricPath));
  EXPECT_EQ(task(d.lyricUrl).state, -1);
}

// Uses no fixture, since the fixture insists on a manager. Sizes and paths are filled in so that a
// zero size cannot be the reason for the refusal; the empty lyric download gets kNoManager as
// well.
TEST(SongDownloadListWithoutManager, AddsNothingAndPollsNothing) {
  setDownloadMgrSource([]() -> HttpDownloader::IManager* { return nullptr; });
  {
    CSongDownloadList list(nullptr);
    EXPECT_FALSE(list.hasManager());
    tSongDownload d;
    d.songSize = d.lyricSize = 1;
    d.songPath = d.lyricPath = "x";
    EXPECT_EQ(list.addSong(1, d), CSongDownloadList::kNoManager);
    EXPECT_EQ(list.addLyric(1, tLyricDownload()), CSongDownloadList::kNoManager);
    list.poll();
    list.sweep();
    EXPECT_TRUE(list.songs().empty());
  }
  // Reset after the inner block has destroyed the list, so that the null source does not reach
  // later tests.
  setDownloadMgrSource(nullptr);
}

}  // namespace
