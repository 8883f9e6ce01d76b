// The song library's downloads: starting them from the worker's results, the frame's
// download step and the finished, cancelled and lyric-only downloads.
#include "basekit/CUtility.h"
#include "fetch/HttpDownloader.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/GameEventPort.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/SongFiles.h"
#include "lumora/stores/StorageCommon.h"
#include "oskit/Text.h"

namespace {

std::string gbk(const std::wstring& text) {
  std::string out;
  Co::CUtility::wc2mbc(text.c_str(), out);
  return out;
}

// The GBK path of a song file; empty when the name is refused or there is no song folder.
std::string songPath(const CFrameMedia* media, const std::wstring& name) {
  if (!media) return std::string();
  const std::string path = songFilePath(*media, gbk(name));
  return path.empty() ? path : Os::utf8ToGbk(path);
}

}  // namespace

void CSongStorage::startSongDownload(int result, int song, const tSongInfo& record) {
  if (result != 1) return;
  m_pages.setSongState(song, 1);
  tSongDownload d;
  d.songPath = songPath(media(), record.WmaName);
  d.songUrl = gbk(record.WmaAddress);
  d.songDigest = gbk(record.WmaMD5);
  d.songSize = record.WmaSize;
  d.lyricPath = songPath(media(), record.DatName);
  d.lyricUrl = gbk(record.DatAddress);
  d.lyricDigest = gbk(record.DatMD5);
  d.lyricSize = record.DatSize;
  // A song that cannot be fetched shows as failed; without a manager the row stays requested.
  if (m_downloads->addSong(song, d) == CSongDownloadList::kRefused) m_pages.setSongState(song, -1);
}

void CSongStorage::downloadLyric(int result, int song, const tSongInfo& record) {
  if (result != 1) {
    logStoreError("CSongStorage::downloadLyric song_id=", intToString(song) + " not exists.");
    return;
  }
  tLyricDownload d;
  d.path = songPath(media(), record.DatName);
  d.url = gbk(record.DatAddress);
  d.digest = gbk(record.DatMD5);
  d.size = record.DatSize;
  m_downloads->addLyric(song, d);
}

void CSongStorage::onDownloadCancelled(int result, int song) {
  if (result != 1) return;
  m_downloads->cancel(song);
  m_pages.setSongState(song, 0);
}

void CSongStorage::onSongDownloaded(const tSongReqDownloaded& request) {
  m_pages.setSongState(request.songId, 1000);
  if (request.inResult) m_pages.addStorageSong(request.row);
  GameEvents::raise<GameEvents::eventSongStorageOnGetMicGuide>(request.songId);
}

void CSongStorage::updateDownloads() {
  m_downloads->poll();
  // The events below may add or cancel downloads: the step reads copies.
  const CSongDownloadList::tSongMap songs = m_downloads->songs();
  const CSongDownloadList::tLyricMap lyrics = m_downloads->lyrics();
  for (const auto& entry : songs) {
    const tSongDownload& d = entry.second;
    if (d.changed != CSongDownloadList::kChanged) continue;
    if (d.songState == HttpDownloader::TS_FINISHED && d.lyricState == HttpDownloader::TS_FINISHED) {
      auto* r = new tSongReqDownloaded;
      r->songId = entry.first;
      r->wmaSize = d.songSize;
      r->datSize = d.lyricSize;
      r->page = m_pages.getPage(kPageStorageSongs);
      post(r, kSongReqDownloaded);
    } else if (d.songState == HttpDownloader::TS_FAILED || d.lyricState == HttpDownloader::TS_FAILED) {
      m_pages.setSongState(entry.first, -1);
    } else {
      m_pages.setSongState(entry.first, CSongDownloadList::progressOf(d));
    }
  }
  for (const auto& entry : lyrics)
    if (entry.second.changed == CSongDownloadList::kChanged && entry.second.state == HttpDownloader::TS_FINISHED)
      GameEvents::raise<GameEvents::eventSongDownloadFinished>(entry.second.path);
  m_downloads->sweep();
}
