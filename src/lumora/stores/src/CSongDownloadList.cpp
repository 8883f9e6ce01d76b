/*
 * Fetches songs, each an accompaniment and a lyric, and separate lyric-only downloads by handing
 * their URLs to a download manager and tracking them in two maps keyed by song id. poll copies the
 * manager's task states into the entries and marks what changed; sweep then drops settled and
 * cancelled entries and clears the marks. Whoever reports progress therefore has to read the
 * entries after poll and before sweep. A lyric may be wanted by both maps at once, so cancelling
 * or failing a song must spare it.
 */
#include "lumora/stores/CSongDownloadList.h"

#include <unistd.h>

#include "fetch/HttpDownloader.h"
#include "lumora/stores/DownloadMgrSource.h"
#include "lumora/stores/StorageCommon.h"
#include "oskit/Text.h"

// Without a manager neither add method stores anything, and poll and sweep return at once.
CSongDownloadList::CSongDownloadList(CSongStorage* owner) : m_owner(owner), m_manager(makeDownloadMgr()) {
  if (m_manager) m_manager->setMaxTasks(kMaxTasks);
}

CSongDownloadList::~CSongDownloadList() {
  HttpDownloader::destroyDownloadMgr(m_manager);
  m_manager = nullptr;
  m_songs.clear();
  m_lyrics.clear();
}

int CSongDownloadList::addSong(int songId, const tSongDownload& download) {
  if (!m_manager) return kNoManager;
  // A file of size 0 never reports a state of its own, so the song could never finish.
  if (download.songSize <= 0 || download.lyricSize <= 0 || download.songPath.empty() || download.lyricPath.empty()) {
    logStoreError("CSongDownloadList::addSong song_id=",
                  intToString(songId) + " not downloaded: a file without size or name.");
    return kRefused;
  }
  // A part whose done count already equals its size gets no task, so a half-complete song fetches
  // only the other part.
  if (download.songDone != download.songSize)
    m_manager->addTask(download.songUrl, download.songPath, download.songDigest);
  if (download.lyricDone != download.lyricSize)
    m_manager->addTask(download.lyricUrl, download.lyricPath, download.lyricDigest);
  // A second add for the same id replaces the entry, a cancelled mark included.
  m_songs[songId] = download;
  return 0;
}

int CSongDownloadList::addLyric(int songId, const tLyricDownload& download) {
  if (!m_manager) return kNoManager;
  if (download.size <= 0 || download.path.empty()) {
    logStoreError("CSongDownloadList::addLyric song_id=",
                  intToString(songId) + " not downloaded: a file without size or name.");
    return kRefused;
  }
  if (download.done != download.size) m_manager->addTask(download.url, download.path, download.digest);
  m_lyrics[songId] = download;
  return 0;
}

// Stops the tasks at once but leaves the entry and its files to sweep, so the cancellation can
// still be seen until then. An unknown id also returns 0.
int CSongDownloadList::cancel(int songId) {
  auto it = m_songs.find(songId);
  if (it == m_songs.end()) return 0;
  it->second.changed = kCancelled;
  if (m_manager) {
    m_manager->removeTask(it->second.songUrl);
    if (!m_lyrics.count(songId)) m_manager->removeTask(it->second.lyricUrl);
  }
  return 0;
}

void CSongDownloadList::removeFile(const std::string& path) {
  // A file that is not there is no error.
  if (!path.empty()) ::unlink(Os::gbkToUtf8(path).c_str());
}

namespace {

// The two end states; poll stops asking the manager about a part once it has reached one.
bool settled(int state) { return state == HttpDownloader::TS_FINISHED || state == HttpDownloader::TS_FAILED; }

}  // namespace

void CSongDownloadList::poll() {
  if (!m_manager) return;
  HttpDownloader::_tTaskState task;
  for (auto& entry : m_songs) {
    tSongDownload& d = entry.second;
    // A cancelled entry waits for the sweep as it is.
    if (d.changed == kCancelled) continue;
    if (!settled(d.songState)) {
      // One task struct serves all entries, so it is reset before each query to keep values of the
      // previous one from carrying over.
      task.reset();
      m_manager->getTaskState(d.songUrl, task);
      d.songState = task.state;
      if (task.state == HttpDownloader::TS_FAILED) {
        removeFile(d.songPath);
        d.songDone = 0;
        d.changed = kChanged;
      } else if (task.state == HttpDownloader::TS_FINISHED) {
        d.songDone = d.songSize;
        d.changed = kChanged;
      } else if (task.state == HttpDownloader::TS_DOWNLOADING) {
        // Redrawn once at least a fiftieth of the accompaniment has come since the last report.
        if (d.songSize / 50 + d.songDone <= task.bytesDone) {
          // With songSize 5000000 and songDone 1000000 the next report waits for 1100000 bytes.
          // songDone moves only here, so the step is measured from the last report and not from
          // the last poll.
          d.songDone = task.bytesDone;
          d.changed = kChanged;
        }
      }
    }
    if (!settled(d.lyricState)) {
      task.reset();
      m_manager->getTaskState(d.lyricUrl, task);
      d.lyricState = task.state;
      if (task.state == HttpDownloader::TS_FAILED) {
        removeFile(d.lyricPath);
        d.lyricDone = 0;
        d.changed = kChanged;
      } else if (task.state == HttpDownloader::TS_FINISHED) {
        d.lyricDone = d.lyricSize;
        d.changed = kChanged;
      } else if (task.state == HttpDownloader::TS_DOWNLOADING) {
        // Lyric bytes are stored without a mark; they show with the next change that sets one.
        d.lyricDone = task.bytesDone;
      }
    }
  }
  for (auto& entry : m_lyrics) {
    tLyricDownload& d = entry.second;
    if (settled(d.state)) continue;
    task.reset();
    m_manager->getTaskState(d.url, task);
    d.state = task.state;
    if (task.state == HttpDownloader::TS_FAILED) {
      removeFile(d.path);
      d.done = 0;
      d.changed = kChanged;
    } else if (task.state == HttpDownloader::TS_FINISHED) {
      d.done = d.size;
      d.changed = kChanged;
    } else if (task.state == HttpDownloader::TS_DOWNLOADING) {
      d.done = task.bytesDone;
    }
  }
}

void CSongDownloadList::sweep() {
  if (!m_manager) return;
  for (auto it = m_songs.begin(); it != m_songs.end();) {
    tSongDownload& d = it->second;
    // Success needs both parts, failure just one. A song with one part finished and the other
    // running is neither: its mark is cleared below and it stays until the second part settles and
    // marks it again.
    const bool finished = d.songState == HttpDownloader::TS_FINISHED && d.lyricState == HttpDownloader::TS_FINISHED;
    const bool failed = d.songState == HttpDownloader::TS_FAILED || d.lyricState == HttpDownloader::TS_FAILED;
    if (d.changed == kChanged && finished) {
      m_manager->removeTask(d.songUrl);
      m_manager->removeTask(d.lyricUrl);
      it = m_songs.erase(it);
    } else if ((d.changed == kChanged && failed) || d.changed == kCancelled) {
      // The task is removed before its file is deleted.
      m_manager->removeTask(d.songUrl);
      removeFile(d.songPath);
      // A lyric-only download of the same song goes on with its task and its file.
      if (!m_lyrics.count(it->first)) {
        m_manager->removeTask(d.lyricUrl);
        removeFile(d.lyricPath);
      }
      it = m_songs.erase(it);
    } else {
      d.changed = kUnchanged;
      ++it;
    }
  }
  for (auto it = m_lyrics.begin(); it != m_lyrics.end();) {
    tLyricDownload& d = it->second;
    if (d.changed == kChanged && d.state == HttpDownloader::TS_FINISHED) {
      m_manager->removeTask(d.url);
      it = m_lyrics.erase(it);
    } else if (d.changed == kChanged && d.state == HttpDownloader::TS_FAILED) {
      m_manager->removeTask(d.url);
      removeFile(d.path);
      it = m_lyrics.erase(it);
    } else {
      d.changed = kUnchanged;
      ++it;
    }
  }
}

// Gives progress in thousandths, held between 1 and 1000: 1000000 of 4000000 bytes gives 250. A
// download that has barely begun gives 1, because CSongStorage records 0 for a song that is
// cancelled or deleted.
int CSongDownloadList::progressOf(const tSongDownload& d) {
  const double total = d.lyricSize + d.songSize;
  if (total <= 0) return 1;
  int progress = static_cast<int>((d.lyricDone + d.songDone) / total * 1000);
  if (progress <= 0) progress = 1;
  if (progress > 1000) progress = 1000;
  return progress;
}
