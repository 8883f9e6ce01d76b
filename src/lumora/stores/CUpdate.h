#pragma once
// The resource updater: a thread of its own checks the update items of the item list
// against their version endpoints, downloads a changed item's archive, unpacks it into
// the configuration folder and queues the item's id; the frame thread takes one queued id
// a frame and has the owning service reload.
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "lumora/stores/UpdateItemList.h"

class IGuiMgr;
class IStorePermissions;
class CSongStorage;
class CStorageDb;
class CShop;
class CFrameMedia;
class CWebApiClient;
namespace HttpDownloader {
class IManager;
}

class CUpdate {
 public:
  enum {
    kPermissions = 1,
    kGoods = 2,
    kSongList = 3,
    kSongListEx = 4,
    kGiftCatalogs = 5,
  };
  static constexpr int kPassMs = 50;

  struct Options {
    bool startThread = true;  // tests may run the start-up and the passes by hand
  };

  // None of the pointers is owned; the song library may be null. media: where the
  // configuration folder is; null for the running frame's media table.
  CUpdate(IGuiMgr* gui, IStorePermissions* permissions, CSongStorage* songs, CStorageDb* store, CShop* shop,
          const CFrameMedia* media = nullptr);
  CUpdate(IGuiMgr* gui, IStorePermissions* permissions, CSongStorage* songs, CStorageDb* store, CShop* shop,
          const CFrameMedia* media, Options options);
  // Stops the thread after the step in hand.
  virtual ~CUpdate();
  CUpdate(const CUpdate&) = delete;
  CUpdate& operator=(const CUpdate&) = delete;

  // Frame thread: asks for a check of an idle item.
  virtual void addItem(int id);
  // Frame thread: the reload of at most one finished item.
  void processFinished();
  // Clears the running flag and joins the thread; the thread's work ends with it.
  void stop();

  // A copy of the item; type 0 when the table has none.
  tUpdateItem item(int id);
  size_t finishedCount();

  // Steps of the thread, public for tests without a thread.
  // Web client, downloader and item list; false without a downloader.
  bool createDownloadMgr();
  // Checks and downloads for the five ids, without the pause.
  void runPass();
  void processDownloads();
  void loadItemList(const std::string& path);
  static int readItemVersion(const std::string& path);

  // The reload of a finished id, processFinished's step: the service of the id reads its
  // new data.
  void reload(int id);
  // "<configuration folder>/<relative>" kept inside the folder; empty when the relative
  // part (local text) leaves it. An empty relative part is the folder itself.
  std::string configPath(const std::string& relative) const;

 private:
  void threadProc();
  void shutDown();
  bool running();
  // Copy out and write back under the item lock.
  tUpdateItem takeItem(int id);
  void putItem(const tUpdateItem& item);
  void checkItem(tUpdateItem& item);
  // Unpacks into a folder beside the unpack folder and moves the files into place only
  // when the whole archive came out; false (and the old files kept) otherwise, with why
  // telling the unzipper's reason when it refused the archive.
  bool unpack(const tUpdateItem& item, const std::string& folder, std::string& why);
  std::string versionPath(const tUpdateItem& item) const;

  std::thread m_thread;
  std::mutex m_runLock;
  std::condition_variable m_wake;
  std::unique_ptr<CWebApiClient> m_web;
  IGuiMgr* m_gui;
  IStorePermissions* m_permissions;
  CSongStorage* m_songs;
  CStorageDb* m_store;
  CShop* m_shop;
  bool m_running = true;
  std::mutex m_itemLock;
  HttpDownloader::IManager* m_downloader = nullptr;
  std::map<int, tUpdateItem> m_items;
  std::deque<int> m_finished;
  std::mutex m_finishedLock;

  const CFrameMedia* m_media;
  std::string m_configFolder;
  // The item the thread holds a copy of, and the checks asked for meanwhile.
  int m_workingId = 0;
  int m_workingState = 0;
  std::set<int> m_keptRequests;
  // Ids 3 and 4 reload once after a start even without a change.
  bool m_songListReloaded = false;
  bool m_songListExReloaded = false;
  bool m_shutDown = false;
};
