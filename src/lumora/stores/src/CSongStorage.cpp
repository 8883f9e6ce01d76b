/*
 * Runs the song database work on a worker thread and brings the results back to the thread that
 * calls update. Each action is posted as a numbered request; the worker runs it against its own
 * database object and marks it done, and update later passes it to handle and erases it. handle
 * alone carries results into the pages, the song window and the downloads, so the worker touches
 * none of these. m_lock guards the request map and the states in it, and is not held while a
 * request is run or handled. The same class answers the song window's events, checks whether an
 * ordered song may be performed, and steps the window drag.
 */
#include "lumora/stores/CSongStorage.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "basekit/CUtility.h"
#include "gui/IGuiMgr.h"
#include "gui/IGuiRoomWindows.h"
#include "gui/IGuiShellWindows.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/GameEventPort.h"
#include "lumora/stores/CSongStorageDb.h"
#include "lumora/stores/IStoreHost.h"
#include "lumora/stores/SongFiles.h"
#include "lumora/stores/StorageCommon.h"
#include "oskit/Text.h"

namespace {

const int kSongWindow = 28;
// Nothing wakes the worker, so a request posted while it is idle may wait about this long before
// it starts.
const int kIdlePollMs = 60;
const int kChatChannel = 2;

// Shown alike for a song without a record, a missing media object and a file whose size differs
// from the record.
const char kFileError[] = "文件不存在或者文件错误。";
const char kOnHostMic[] = "本人正在主持人麦上，无法排表演麦";
const char kInMicQueue[] = "本人已经在排表演麦上";
const char kOnSingerMic[] = "本人正在表演麦上，无法再次排表演麦";
const char kSongInUse[] = "这个歌曲正在使用！";

std::string toGbk(const std::wstring& text) {
  std::string out;
  Co::CUtility::wc2mbc(text.c_str(), out);
  return out;
}

// The size of the file, -1 when it cannot be opened.
long long fileSize(const std::string& path) {
  if (path.empty()) return -1;
  // Opening at the end makes tellg give the size without reading the file.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return -1;
  return static_cast<long long>(in.tellg());
}

}  // namespace

// The config is loaded first because both database objects take their path from it, and the thread
// starts last so that workerLoop finds everything set up.
CSongStorage::CSongStorage(IGuiMgr* gui, Net::INet* net, IStoreGameInfo* gameInfo, IStoreChat* chat,
                           const CFrameMedia* media)
    : m_gui(gui),
      m_net(net),
      m_gameInfo(gameInfo),
      m_chat(chat),
      m_media(media),
      m_pages(gui),
      m_downloads(new CSongDownloadList(this)) {
  loadConfig();
  if (const CFrameMedia* m = this->media()) {
    // This database object serves the direct lookups getSongInfo and getSongRecord; queued work
    // goes through m_workerDb.
    m_mainDb.reset(new CSongStorageDb(this, config.databasePath, *m));
    m_mainDb->open();
  }
  m_worker = std::thread(&CSongStorage::workerLoop, this);
}

CSongStorage::~CSongStorage() {
  m_mainDb.reset();
  {
    // The lock must be released before the join: the worker takes it to read m_running, so joining
    // while holding it would deadlock. A request already running is completed first.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_running = false;
  }
  if (m_worker.joinable()) m_worker.join();
  // Requests still waiting are dropped unrun and unhandled.
  m_requests.clear();
}

// The media object given to the constructor wins over the one of the host.
const CFrameMedia* CSongStorage::media() const { return m_media ? m_media : StoreHost::media(); }

void CSongStorage::loadConfig() {
  if (const CFrameMedia* m = media()) config.load(*m);
}

// ---- requests

int CSongStorage::post(tSongRequest* request, int kind) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  request->state = kRequestPending;
  request->result = -1;
  request->type = kind;
  request->number = ++m_lastNumber;
  m_requests[request->number].reset(request);
  return request->number;
}

size_t CSongStorage::requestCount() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return m_requests.size();
}

size_t CSongStorage::pendingCount() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  size_t n = 0;
  for (const auto& r : m_requests) n += r.second->state == kRequestPending;
  return n;
}

// Without a media object the loop still runs: requests then find no database and come back with
// empty pages or result 2, so their handlers are still called.
void CSongStorage::workerLoop() {
  bool running;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    running = m_running;
  }
  if (const CFrameMedia* m = media()) {
    m_workerDb.reset(new CSongStorageDb(this, config.databasePath, *m));
    m_workerDb->open();
  } else {
    logStoreError("CSongStorageDb object is NULL.", "");
  }
  while (running) {
    tSongRequest* next = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(m_lock);
      running = m_running;
      if (!running) break;
      for (auto& r : m_requests)
        if (r.second->state == kRequestPending) {
          // The bare pointer stays valid after the lock is released, because update erases only
          // requests that are done and the destructor clears the map after the join.
          next = r.second.get();
          break;
        }
    }
    if (!next) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kIdlePollMs));
      continue;
    }
    // Run without the lock, so that posting and update need not wait for a slow query.
    run(next);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Set last and under the lock: from here on update may handle and erase the request, so the
    // worker must not touch it again.
    next->state = kRequestDone;
  }
  // Released on the worker thread, where it was also created and opened.
  m_workerDb.reset();
}

// Set 1 asks for all songs and set 0 for the stored ones. The count comes first because the row
// query takes the total. Clearing the page beforehand means that without a database it comes back
// empty rather than with old rows.
void CSongStorage::fillSongPage(tSongPage& page, int set) {
  page.songTotal = 0;
  page.songs.clear();
  if (!m_workerDb) return;
  CDbSongTable& songs = m_workerDb->songTable();
  songs.querySongCount(page.first, page.end, set, page.title, page.singer, page.category, page.singerType,
                       page.langType, page.subType, page.songTotal);
  songs.querySong(page.first, page.end, page.songTotal, set, page.title, page.singer, page.category, page.singerType,
                  page.langType, page.subType, page.songs);
}

void CSongStorage::fillSingerPage(tSongPage& page, int set) {
  page.singerTotal = 0;
  page.singers.singers.clear();
  if (!m_workerDb) return;
  m_workerDb->querySingerCount(page.first, page.end, set, page.category, page.singerType, page.singer,
                               page.singerTotal);
  m_workerDb->querySinger(page.first, page.end, page.singerTotal, set, page.category, page.singerType, page.singer,
                          page.singers);
}

// Works on the worker thread and leaves its outcome in result: 0 for an unknown kind, 1 for normal
// completion, 2 for a song that is not found or needs no download. Most handlers act only on 1.
void CSongStorage::run(tSongRequest* request) {
  const int kind = request->type;
  if (kind < kSongReqFirst || kind > kSongReqLast) {
    request->result = 0;
    return;
  }
  CSongStorageDb* db = m_workerDb.get();
  int result = 1;
  switch (kind) {
    case kSongReqUpdateDb: {
      auto* r = static_cast<tSongReqSongList*>(request);
      if (db) {
        // Only the first song list of a run restarts the downloads it left unfinished.
        std::vector<std::pair<int, int>> unfinished;
        db->updateLocalSongStorage(unfinished);
        if (!m_songListApplied) r->unfinished = unfinished;
      }
      m_songListApplied = true;
      break;
    }
    case kSongReqUpdateDbEx:
      if (db) db->updateSongDbEx();
      break;
    case kSongReqRefreshPages: {
      tSongPageQuery& q = static_cast<tSongReqPages*>(request)->query;
      if (q.kindA == kPageAllSongs)
        fillSongPage(q.pageA, 1);
      else
        fillSingerPage(q.pageA, q.kindA);
      if (q.kindB == kPageStorageSongs)
        fillSongPage(q.pageB, 0);
      else
        fillSingerPage(q.pageB, q.kindB);
      break;
    }
    case kSongReqSongPage: {
      tSongPageQuery& q = static_cast<tSongReqPages*>(request)->query;
      if (q.which == kPageAllSongs)
        fillSongPage(q.pageA, 1);
      else
        fillSongPage(q.pageB, 0);
      break;
    }
    case kSongReqSingerPage: {
      tSongPageQuery& q = static_cast<tSongReqPages*>(request)->query;
      // Singer sets are 3 for all singers and 2 for the stored ones; querySingerPage lets no other
      // kind through.
      if (q.which == kPageAllSingers)
        fillSingerPage(q.pageA, 3);
      else
        fillSingerPage(q.pageB, 2);
      break;
    }
    case kSongReqCategoryCounts: {
      auto* r = static_cast<tSongReqCounts*>(request);
      if (db) countSongCategories(db->songTable(), r->category, r->counts);
      break;
    }
    case kSongReqOrderSong:
    case kSongReqDownload:
    case kSongReqFetchLyric:
    case kSongReqDeleteSong: {
      auto* r = static_cast<tSongReqSong*>(request);
      // The record is copied into the request, so the handler gets file names and sizes without a
      // query of its own.
      const bool found = db && db->querySongFromDB(r->songId, r->song) == 0;
      if (!found) {
        result = 2;
      } else if (kind == kSongReqDownload || kind == kSongReqFetchLyric) {
        // State 1000 marks a song as fully downloaded, so there is nothing to fetch. Otherwise a
        // download sets the state to 1, the lowest value progressOf gives, while a lyric fetch
        // leaves the state alone.
        if (r->song.State == 1000)
          result = 2;
        else if (kind == kSongReqDownload)
          db->updateState(r->songId, 1, 0, 0);
      } else if (kind == kSongReqDeleteSong) {
        // The record was read before this reset, so removeSongFiles still has the names of the
        // files to delete.
        db->updateState(r->songId, 0, 0, 0);
      }
      break;
    }
    case kSongReqCancelDownload:
      if (db) db->updateState(static_cast<tSongReqSong*>(request)->songId, 0, 0, 0);
      break;
    case kSongReqDownloaded: {
      auto* r = static_cast<tSongReqDownloaded*>(request);
      if (db) {
        // The sizes stored here are the ones checkMicPrecondition later compares with the files on
        // disk. The update comes before the query so that the row read below carries the new
        // state.
        db->updateState(r->songId, 1000, r->wmaSize, r->datSize);
        const tSongPage& p = r->page;
        r->inResult = db->songTable().querySong(r->songId, p.first, p.end, p.title, p.singer, p.category, p.singerType,
                                                p.langType, p.subType, r->row);
      }
      break;
    }
  }
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  request->result = result;
}

// Handles at most one finished request per call, so a backlog is spread over several calls, while
// downloads and the drag advance on each one.
void CSongStorage::update(float) {
  updateDownloads();
  updateDrag();
  tSongRequest* done = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (auto& r : m_requests)
      if (r.second->state == kRequestDone) {
        done = r.second.get();
        break;
      }
  }
  if (!done) return;
  // Called without the lock. The request stays in the map meanwhile, so its data remains valid,
  // and a handler may post new requests.
  handle(done);
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_requests.erase(done->number);
}

void CSongStorage::handle(tSongRequest* request) {
  const int result = request->result;
  switch (request->type) {
    case kSongReqUpdateDb:
      // Each unfinished song is posted again as an ordinary download, so its record is read afresh
      // before anything is fetched.
      if (result == 1)
        for (const auto& song : static_cast<tSongReqSongList*>(request)->unfinished) downloadSong(song.first);
      break;
    case kSongReqRefreshPages:
      if (result == 1) {
        const tSongPageQuery& q = static_cast<tSongReqPages*>(request)->query;
        tSongPage& all = m_pages.getPage(kPageAllSongs);
        // Only rows and totals are copied back. The query fields may have been changed by a newer
        // request while the worker ran, and copying the whole page would undo that.
        all.songs = q.pageA.songs;
        all.songTotal = q.pageA.songTotal;
        tSongPage& stored = m_pages.getPage(kPageStorageSongs);
        stored.songs = q.pageB.songs;
        stored.songTotal = q.pageB.songTotal;
        m_pages.showSongPage(kPageAllSongs);
        m_pages.showSongPage(kPageStorageSongs);
      }
      break;
    case kSongReqSongPage:
      if (result == 1) {
        const tSongPageQuery& q = static_cast<tSongReqPages*>(request)->query;
        // Must pick the same side of the query that run filled for this kind.
        const tSongPage& from = q.which == kPageAllSongs ? q.pageA : q.pageB;
        tSongPage& page = m_pages.getPage(q.which);
        page.songs = from.songs;
        page.songTotal = from.songTotal;
        m_pages.showSongPage(q.which);
      }
      break;
    case kSongReqSingerPage:
      if (result == 1) {
        const tSongPageQuery& q = static_cast<tSongReqPages*>(request)->query;
        const tSongPage& from = q.which == kPageAllSingers ? q.pageA : q.pageB;
        tSongPage& page = m_pages.getPage(q.which);
        page.singers = from.singers;
        page.singerTotal = from.singerTotal;
        m_pages.showSingerPage(q.which);
      }
      break;
    case kSongReqCategoryCounts:
      if (result == 1) {
        // Kept because onSelectTab seeds the next request with these counts; without a database
        // they come back unchanged instead of blank.
        m_counts = static_cast<tSongReqCounts*>(request)->counts;
        if (m_gui)
          m_gui->getSong()->setCategoryCounts(m_counts.singerTypeCounts, m_counts.motifCounts, m_counts.langCounts,
                                              m_counts.recommendCounts);
      }
      break;
    case kSongReqOrderSong: {
      const auto* r = static_cast<tSongReqSong*>(request);
      checkMicPrecondition(result, r->songId, r->song);
      break;
    }
    case kSongReqDeleteSong: {
      const auto* r = static_cast<tSongReqSong*>(request);
      removeSongFiles(result, r->songId, r->song);
      break;
    }
    case kSongReqDownload: {
      const auto* r = static_cast<tSongReqSong*>(request);
      startSongDownload(result, r->songId, r->song);
      break;
    }
    case kSongReqFetchLyric: {
      const auto* r = static_cast<tSongReqSong*>(request);
      downloadLyric(result, r->songId, r->song);
      break;
    }
    case kSongReqCancelDownload: onDownloadCancelled(result, static_cast<tSongReqSong*>(request)->songId); break;
    case kSongReqDownloaded: onSongDownloaded(*static_cast<tSongReqDownloaded*>(request)); break;
    default: break;
  }
}

// ---- posting

void CSongStorage::requestUpdateSongDb() { post(new tSongReqSongList, kSongReqUpdateDb); }

void CSongStorage::requestUpdateSongDbEx() { post(new tSongRequest, kSongReqUpdateDbEx); }

void CSongStorage::requestRefreshPages() {
  tSongReqPages* r = new tSongReqPages;
  r->query.which = kPageAllSongs;
  // The pages are copied into the request, so the worker works on a snapshot and never reads
  // m_pages.
  r->query.pageA = m_pages.getPage(kPageAllSongs);
  r->query.pageB = m_pages.getPage(kPageStorageSongs);
  post(r, kSongReqRefreshPages);
}

void CSongStorage::requestCategoryCounts() { onSelectTab(m_gui ? m_gui->getSong()->getCurrentTab() : 0); }

// Stores the query in the page and posts a copy of it; the rows arrive later through handle. A
// kind that is not a song page gives -1 and posts nothing.
int CSongStorage::querySongPage(int first, int end, int kind, const std::wstring& title, const std::wstring& singer,
                                int category, int singerType, int langType, int subType) {
  if (kind != kPageStorageSongs && kind != kPageAllSongs) return -1;
  // Held across setting the query and posting it. post takes the same lock again, which works only
  // because the mutex is recursive.
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_pages.setQuery(kind, first, end, title, singer, category, singerType, langType, subType);
  tSongReqPages* r = new tSongReqPages;
  r->query.which = kind;
  (kind == kPageAllSongs ? r->query.pageA : r->query.pageB) = m_pages.getPage(kind);
  post(r, kSongReqSongPage);
  return 0;
}

int CSongStorage::querySingerPage(int first, int end, int kind, int category, int singerType,
                                  const std::wstring& singer) {
  if (kind != kPageStorageSingers && kind != kPageAllSingers) return -1;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // The singer queries use no title, language or subtype, so these get an empty string and -1.
  m_pages.setQuery(kind, first, end, std::wstring(), singer, category, singerType, -1, -1);
  tSongReqPages* r = new tSongReqPages;
  r->query.which = kind;
  (kind == kPageAllSingers ? r->query.pageA : r->query.pageB) = m_pages.getPage(kind);
  post(r, kSongReqSingerPage);
  return 0;
}

namespace {

tSongReqSong* songRequest(int song) {
  tSongReqSong* r = new tSongReqSong;
  r->songId = song;
  return r;
}

}  // namespace

int CSongStorage::downloadSong(int song) {
  post(songRequest(song), kSongReqDownload);
  return 0;
}

int CSongStorage::fetchLyric(int song) {
  post(songRequest(song), kSongReqFetchLyric);
  return 0;
}

int CSongStorage::cancelDownload(int song) {
  post(songRequest(song), kSongReqCancelDownload);
  return 0;
}

int CSongStorage::deleteSong(int song) {
  // The song held as the user's own room value is in use and is not deleted. The caller still gets
  // 0; only the tip tells of the refusal.
  if (m_gameInfo && song == m_gameInfo->getSelfRoomUserValue()) {
    if (m_gui) m_gui->getMsgTips()->addTip("FormRoomManagerPanel", kSongInUse, "", 1.5f, 256);
    return 0;
  }
  post(songRequest(song), kSongReqDeleteSong);
  return 0;
}

// ---- the song window's events

void CSongStorage::onRequestSongPage(int kind, int first, int end) {
  // A copy, not a reference: querySongPage writes its arguments back into this same page, and the
  // title and singer would otherwise refer to the strings being overwritten.
  const tSongPage page = m_pages.getPage(kind);
  querySongPage(first, end, kind, page.title, page.singer, page.category, page.singerType, page.langType, page.subType);
}

void CSongStorage::onSearchSong(int kind, const std::wstring& title, const std::wstring& singer, int category,
                                int singerType, int langType, int subType, int first, int end) {
  querySongPage(first, end, kind, title, singer, category, singerType, langType, subType);
}

void CSongStorage::onRequestNamePage(int kind, int first, int end) {
  const tSongPage page = m_pages.getPage(kind);
  querySingerPage(first, end, kind, page.category, page.singerType, page.singer);
}

void CSongStorage::onSelectInitial(int kind, const std::wstring& singer, int first, int end) {
  // Choosing an initial drops the category and singer type of the previous query, unlike
  // onRequestNamePage, which keeps them.
  querySingerPage(first, end, kind, -1, -1, singer);
}

void CSongStorage::onSelectTab(int category) {
  tSongReqCounts* r = new tSongReqCounts;
  r->category = category;
  r->counts = m_counts;
  post(r, kSongReqCategoryCounts);
}

int CSongStorage::onOrderSong(int song) {
  post(songRequest(song), kSongReqOrderSong);
  return 0;
}

void CSongStorage::onSaveSong(int song) {
  downloadSong(song);
  // Raised as soon as the request is posted, so a listener cannot take it to mean that the
  // download has begun or that the song exists.
  GameEvents::raise<GameEvents::eventSongStorageAction7>(song);
}

void CSongStorage::onCancelSave(int song) { cancelDownload(song); }

void CSongStorage::onDeleteSong(int song) { deleteSong(song); }

// ---- pages

void CSongStorage::registerGui() {
  if (m_gui) {
    m_gui->registerListener(kSongWindow, static_cast<IGuiSong::IListener*>(this));
    m_gui->getSong()->setCategoryNames(config.getSingerTypes(), config.getSongMotifs(), config.getLangTypes(),
                                       config.getSongRecommends());
  }
  // Posted even without a GUI. It asks for the range 0 to 14 of all songs, with empty names and -1
  // for each of the other filters.
  querySongPage(0, 14, kPageAllSongs, std::wstring(), std::wstring(), -1, -1, -1, -1);
}

void CSongStorage::release() {}

// The pointer leads into the live page, whose rows change when handle stores a newer result.
Gui::_tUISongInfoList* CSongStorage::getSongList(int kind) { return &m_pages.getPage(kind).songs; }

Gui::_tUISingerInfoList* CSongStorage::getSingerList(int kind) { return &m_pages.getPage(kind).singers; }

// Queries at once on the calling thread instead of posting. The result of the lookup is not
// reported, so without a database the caller gets the row as constructed.
Gui::_tUISongInfo CSongStorage::getSongInfo(int song) {
  Gui::_tUISongInfo row;
  if (m_mainDb) m_mainDb->songTable().querySong(song, row);
  return row;
}

tSongInfo CSongStorage::getSongRecord(int song) {
  tSongInfo record;
  if (m_mainDb) m_mainDb->querySongFromDB(song, record);
  return record;
}

// ---- ordering and deleting songs

void CSongStorage::selectSong(int stage, short level) {
  // Stage and level are remembered until the order request returns and checkMicPrecondition puts
  // them into its event.
  m_selStage = stage;
  m_selLevel = level;
  if (m_gui) m_gui->getSong()->showModal(1);
}

// Runs once the worker has read the record. It checks the files first, then the user's place on
// the microphones, and raises the event only if nothing stands in the way; each refusal shows one
// prompt and stops.
void CSongStorage::checkMicPrecondition(int result, int song, const tSongInfo& record) {
  auto prompt = [&](const char* text) {
    if (m_chat) m_chat->showSystemPrompt(kChatChannel, "%s", text);
  };
  if (result != 1) return prompt(kFileError);
  const CFrameMedia* m = media();
  if (!m) return prompt(kFileError);
  // A name the song folder cannot hold counts as a missing file.
  const long long wma = fileSize(songFilePath(*m, toGbk(record.WmaName)));
  const long long dat = fileSize(songFilePath(*m, toGbk(record.DatName)));
  // Both sizes must match the record exactly: a file of 3999999 bytes against a recorded 4000000
  // is refused like a missing one.
  if (wma < 0 || double(wma) != record.WmaSize || dat < 0 || double(dat) != record.DatSize) return prompt(kFileError);
  // Hidden only after the file checks, so a file error leaves the window open for another choice,
  // while the refusals below find it closed.
  if (m_gui) m_gui->getSong()->hide();
  if (m_gameInfo) {
    const int self = m_gameInfo->getSelfInfo()->idx;
    if (self == m_gameInfo->getVjInfo()->idx) return prompt(kOnHostMic);
    if (m_gameInfo->isSelfInMicQueue()) return prompt(kInMicQueue);
    const Net::_tNetMicOrderItem* singer = m_gameInfo->getSingerMicInfo();
    // The partner of the current singer counts as being on the microphone too.
    if (self == singer->idx || self == singer->partnerIdx) return prompt(kOnSingerMic);
  }
  if (m_gui) {
    m_gui->getRoomControl()->setMicOrderFlag(true);
    m_gui->getStage()->setMicOff(true);
  }
  GameEvents::raise<GameEvents::eventSongStorageOnMicPrecondition>(0, 0, song, m_selStage, int(m_selLevel));
}

// The worker has already reset the stored state, so the pages are brought in line first, even when
// no media object is there to locate the files.
void CSongStorage::removeSongFiles(int result, int song, const tSongInfo& record) {
  if (result != 1) return;
  m_pages.setSongState(song, 0);
  m_pages.removeStorageSong(song);
  const CFrameMedia* m = media();
  if (!m) return;
  for (const std::wstring* name : {&record.WmaName, &record.DatName}) {
    const std::string path = songFilePath(*m, toGbk(*name));
    if (path.empty()) continue;
    // With an error code, exists and remove report failure instead of throwing, so a file that
    // cannot be deleted is logged and the loop goes on to the next.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    if (!std::filesystem::remove(path, ec)) logStoreError("delete file error:", Os::utf8ToGbk(path));
  }
}

// ---- the window drag

IDragWindow* CSongStorage::dragWindow() {
  // A window set in m_dragWindow takes precedence. Otherwise the frame window is created on first
  // use and kept, so start and the later steps work on the same object.
  if (m_dragWindow) return m_dragWindow;
  if (!m_frameWindow) m_frameWindow.reset(new CFrameDragWindow);
  return m_frameWindow.get();
}

void CSongStorage::onDragStart() { m_drag.start(*dragWindow()); }

void CSongStorage::onDragEnd() { m_drag.end(); }

void CSongStorage::updateDrag() {
  // update calls this on each pass, so the window follows the drag at the rate of update.
  if (m_drag.dragging()) m_drag.step(*dragWindow());
}
