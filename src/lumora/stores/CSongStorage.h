#pragma once
// The song library: the song window's listener and pages, the song database work on a
// worker thread of its own, the microphone checks of an ordered song and the deletion
// of local song files. The main thread posts requests; the worker runs them one at a
// time in number order; update hands one finished request a frame to its handling.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gui/GuiRecords.h"
#include "gui/IGuiStageWindows.h"
#include "lumora/stores/CSongDownloadList.h"
#include "lumora/stores/DragWindow.h"
#include "lumora/stores/RequestHead.h"
#include "lumora/stores/SongPages.h"
#include "lumora/stores/SongRecords.h"
#include "lumora/stores/SongStorageCfg.h"
#include "lumora/stores/StorePeers.h"

class IGuiMgr;
class CFrameMedia;
class CSongStorageDb;
namespace Net {
class INet;
}

// Request kinds of the song library; they follow the shop's 1 to 36.
enum {
  kSongReqUpdateDb = 37,        // the song list applied
  kSongReqUpdateDbEx = 38,      // the statistics list applied
  kSongReqRefreshPages = 39,    // pages 1 and 0 again
  kSongReqSongPage = 40,        // a song page
  kSongReqCategoryCounts = 41,  // the counts of a category
  kSongReqSingerPage = 42,      // a singer page
  kSongReqOrderSong = 43,       // a song read for the microphone checks
  kSongReqDownload = 44,        // a download starts
  kSongReqFetchLyric = 45,      // a lyric download
  kSongReqDeleteSong = 46,      // a song's row reset before its files go
  kSongReqCancelDownload = 47,  // a download's row reset
  kSongReqDownloaded = 48,      // a finished download marked
  kSongReqFirst = kSongReqUpdateDb,
  kSongReqLast = kSongReqDownloaded,
};

// Results: 1 done, 2 refused or not found, 0 for a kind the library does not know.
struct tSongRequest : tRequestHead {};

// 37: the downloads the song list left unfinished, (song id, change flags).
struct tSongReqSongList : tSongRequest {
  std::vector<std::pair<int, int>> unfinished;
};
// 39, 40, 42: copies of the pages; the worker fills their lists and totals.
struct tSongReqPages : tSongRequest {
  tSongPageQuery query;
};
// 41: the counts travel in the request so that a later one cannot change them while they
// are shown.
struct tSongReqCounts : tSongRequest {
  int category = 0;
  tSongCategoryCounts counts;
};
// 43 to 47: one song and, where the worker reads it, its record.
struct tSongReqSong : tSongRequest {
  int songId = 0;
  tSongInfo song;
};
// 48: a download that finished, checked against the query of the downloaded page.
struct tSongReqDownloaded : tSongRequest {
  int songId = 0;
  double wmaSize = 0;
  double datSize = 0;
  tSongPage page;  // copy of cached page 0
  bool inResult = false;
  Gui::_tUISongInfo row;
};

class CSongStorage : public IGuiSong::IListener {
 public:
  // All four are not owned. media: where the configuration, the database and the song
  // folder are; null for the running frame's media table.
  CSongStorage(IGuiMgr* gui, Net::INet* net, IStoreGameInfo* gameInfo, IStoreChat* chat,
               const CFrameMedia* media = nullptr);
  ~CSongStorage() override;
  CSongStorage(const CSongStorage&) = delete;
  CSongStorage& operator=(const CSongStorage&) = delete;

  // The song window's events.
  void onRequestSongPage(int kind, int first, int end) override;
  void onSearchSong(int kind, const std::wstring& title, const std::wstring& singer, int category, int singerType,
                    int langType, int subType, int first, int end) override;
  void onRequestNamePage(int kind, int first, int end) override;
  void onSelectInitial(int kind, const std::wstring& singer, int first, int end) override;
  void onSelectTab(int category) override;  // request 41
  int onOrderSong(int song) override;       // request 43
  void onSaveSong(int song) override;       // downloadSong, then event 209
  void onCancelSave(int song) override;
  void onDeleteSong(int song) override;
  void onDragStart() override;
  void onDragEnd() override;

  // Registers the listener of the song window and shows the first page of all songs.
  virtual void registerGui();
  // Does nothing; called right before the library is deleted.
  virtual void release();
  // The downloads, the window drag, then at most one finished request.
  virtual void update(float elapsed);
  // Request 40 for kind 0 or 1, request 42 for kind 2 or 3; -1 for another kind.
  virtual int querySongPage(int first, int end, int kind, const std::wstring& title, const std::wstring& singer,
                            int category, int singerType, int langType, int subType);
  virtual int querySingerPage(int first, int end, int kind, int category, int singerType, const std::wstring& singer);
  virtual int downloadSong(int song);    // request 44
  virtual int fetchLyric(int song);      // request 45
  virtual int cancelDownload(int song);  // request 47
  // Request 46 unless the room keeps the song for the own player (a tip then).
  virtual int deleteSong(int song);
  // On the main thread's connection; id -1 without the song.
  virtual Gui::_tUISongInfo getSongInfo(int song);
  virtual tSongInfo getSongRecord(int song);
  virtual Gui::_tUISongInfoList* getSongList(int kind);
  virtual Gui::_tUISingerInfoList* getSingerList(int kind);

  // Stores the stage and level chosen and shows the song window.
  void selectSong(int stage, short level);
  // The levels the song selection offers for the song to be chosen, value to wide name
  // (the configuration's SongLevel table).
  tSongStorageCfg::Names getSelectedSong() const { return config.getSongLevels(); }
  // Requests 37, 38, 39 and 41 (the category the song window shows).
  void requestUpdateSongDb();
  void requestUpdateSongDbEx();
  void requestRefreshPages();
  void requestCategoryCounts();

  // Result handling of the main thread.
  void checkMicPrecondition(int result, int song, const tSongInfo& record);
  void removeSongFiles(int result, int song, const tSongInfo& record);
  // The song downloads: results of requests 44, 45, 47 and 48, and the frame's download step.
  void startSongDownload(int result, int song, const tSongInfo& record);
  void downloadLyric(int result, int song, const tSongInfo& record);
  void onDownloadCancelled(int result, int song);
  void onSongDownloaded(const tSongReqDownloaded& request);
  void updateDownloads();
  const CSongDownloadList& downloads() const { return *m_downloads; }

  // Reads the configuration; once, in the constructor.
  void loadConfig();
  // The main window the drag moves; null for the running frame's. Not owned.
  void setDragWindow(IDragWindow* window) { m_dragWindow = window; }

  // Requests posted and not yet handled.
  size_t requestCount();
  // Requests the worker has not run yet.
  size_t pendingCount();

  tSongStorageCfg config;

 protected:
  // Numbers and stores the request; never waits for the worker. Returns the number.
  int post(tSongRequest* request, int kind);
  // The worker's side of one request; sets its result.
  void run(tSongRequest* request);
  // The main thread's side of a finished request.
  void handle(tSongRequest* request);
  void workerLoop();
  void updateDrag();
  IDragWindow* dragWindow();
  const CFrameMedia* media() const;
  // A song page (set 0 or 1) or a singer page (set 2 or 3) filled on the worker's database.
  void fillSongPage(tSongPage& page, int set);
  void fillSingerPage(tSongPage& page, int set);

  std::thread m_worker;
  std::recursive_mutex m_lock;
  bool m_running = true;
  std::map<int, std::unique_ptr<tSongRequest>> m_requests;
  int m_lastNumber = 0;
  std::unique_ptr<CSongStorageDb> m_workerDb;  // the worker's own
  bool m_songListApplied = false;              // worker only: the first request 37 ran
  IGuiMgr* m_gui;
  Net::INet* m_net;
  IStoreGameInfo* m_gameInfo;
  IStoreChat* m_chat;
  const CFrameMedia* m_media;
  CSongPageCache m_pages;
  std::unique_ptr<CSongDownloadList> m_downloads;
  std::unique_ptr<CSongStorageDb> m_mainDb;
  int m_selStage = -1;
  short m_selLevel = -1;
  CWindowDrag m_drag;
  IDragWindow* m_dragWindow = nullptr;
  std::unique_ptr<IDragWindow> m_frameWindow;
  tSongCategoryCounts m_counts;  // singer types, motifs, languages, recommended
};
