/*
 * A worker thread asks the web service for newer versions of a few config items, downloads and
 * unpacks their archives, and queues the ids of finished items; processFinished takes them from
 * that queue and reloads the matching store data on its caller's thread. An item moves from kCheck
 * through kDownloading and kDownloaded to kIdle, or through kNothing to kIdle when no download
 * results. The worker changes copies obtained with takeItem and written back with putItem, while
 * addItem asks for a check from outside. m_runLock guards the run flag, m_itemLock the items and
 * kept requests, m_finishedLock the queue.
 */
#include "lumora/stores/CUpdate.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/Unzipper.h"
#include "fetch/HttpDownloader.h"
#include "gui/IGuiMgr.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/CWebApiClient.h"
#include "lumora/stores/DownloadMgrSource.h"
#include "lumora/stores/IStoreHost.h"
#include "lumora/stores/StorePeers.h"
#include "oskit/Text.h"

namespace fs = std::filesystem;

namespace {

void logError(const std::string& text) { Frame::gameLog().error(text); }

// "a" + "/" + "b" for relative parts, either of which may be empty.
std::string joinRelative(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "/" + b;
}

}  // namespace

CUpdate::CUpdate(IGuiMgr* gui, IStorePermissions* permissions, CSongStorage* songs, CStorageDb* store, CShop* shop,
                 const CFrameMedia* media)
    : CUpdate(gui, permissions, songs, store, shop, media, Options()) {}

CUpdate::CUpdate(IGuiMgr* gui, IStorePermissions* permissions, CSongStorage* songs, CStorageDb* store, CShop* shop,
                 const CFrameMedia* media, Options options)
    : m_gui(gui), m_permissions(permissions), m_songs(songs), m_store(store), m_shop(shop), m_media(media) {
  if (!m_media) m_media = StoreHost::media();
  if (m_media) m_configFolder = m_media->path(CFrameMedia::DirConfig);
  // Started last, because threadProc reads m_media and m_configFolder without a lock.
  if (options.startThread) m_thread = std::thread(&CUpdate::threadProc, this);
}

// The thread must be joined before shutDown, which releases the downloader and web client without
// a lock. The second call matters when no thread was started; otherwise the thread has done the
// work and m_shutDown makes it return at once.
CUpdate::~CUpdate() {
  stop();
  shutDown();
}

void CUpdate::stop() {
  {
    std::lock_guard<std::mutex> hold(m_runLock);
    // Set under the lock the worker waits with, so the change cannot fall between its test of the
    // flag and its sleep. Taking the lock also waits for a processDownloads in progress. The
    // worker itself must not call stop, since it would join itself.
    m_running = false;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

bool CUpdate::running() {
  std::lock_guard<std::mutex> hold(m_runLock);
  return m_running;
}

// ---- The thread ------------------------------------------------------------------------

void CUpdate::threadProc() {
  createDownloadMgr();
  std::unique_lock<std::mutex> lock(m_runLock);
  while (m_running) {
    // runPass locks m_runLock itself, and a std::mutex cannot be locked twice by one thread.
    lock.unlock();
    runPass();
    lock.lock();
    // The predicate lets only a stop end the wait early. addItem does not notify, so a new request
    // may wait up to kPassMs before it is seen.
    m_wake.wait_for(lock, std::chrono::milliseconds(kPassMs), [this] { return !m_running; });
  }
  lock.unlock();
  shutDown();
}

bool CUpdate::createDownloadMgr() {
  m_web.reset(new CWebApiClient());
  m_downloader = makeDownloadMgr();
  // Without a downloader the item list is not loaded either, so the passes find no items and do
  // nothing.
  if (!m_downloader) {
    logError("create downMgr failed");
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(m_itemLock);
    m_items.clear();
  }
  loadItemList(m_media ? m_media->file(CFrameMedia::DirConfig, CFrameMedia::FileUpdateConfig) : std::string());
  return true;
}

void CUpdate::shutDown() {
  if (m_shutDown) return;
  m_shutDown = true;
  if (m_downloader) HttpDownloader::destroyDownloadMgr(m_downloader);
  m_downloader = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_itemLock);
    m_items.clear();
    m_keptRequests.clear();
  }
  m_web.reset();
}

void CUpdate::runPass() {
  {
    std::lock_guard<std::mutex> hold(m_runLock);
    if (!m_running) return;
    // Runs with m_runLock held, so nothing called from it may use running() or stop().
    processDownloads();
  }
  for (int id = kPermissions; id <= kGiftCatalogs; ++id) {
    // A stop waits for the check in hand only.
    if (!running()) return;
    tUpdateItem item = takeItem(id);
    if (item.type == 0) continue;
    // Works on the copy with no lock held, so addItem and item() do not wait for the web reply.
    if (item.state == tUpdateItem::kCheck) checkItem(item);
    putItem(item);
  }
}

tUpdateItem CUpdate::takeItem(int id) {
  std::lock_guard<std::mutex> hold(m_itemLock);
  const auto it = m_items.find(id);
  // Type 0 marks a missing item. No working id is recorded, so the caller skips putItem.
  if (it == m_items.end()) return tUpdateItem();
  m_workingId = id;
  m_workingState = it->second.state;
  return it->second;
}

void CUpdate::putItem(const tUpdateItem& item) {
  std::lock_guard<std::mutex> hold(m_itemLock);
  if (m_workingId == item.type) m_workingId = 0;
  tUpdateItem& slot = m_items[item.type];
  slot = item;
  // A check asked for while the thread held its copy is taken once the item is idle.
  if (slot.state == tUpdateItem::kIdle && m_keptRequests.erase(item.type)) slot.state = tUpdateItem::kCheck;
}

void CUpdate::addItem(int id) {
  std::lock_guard<std::mutex> hold(m_itemLock);
  const auto it = m_items.find(id);
  // A request made before the item list is loaded is dropped here.
  if (it == m_items.end()) return;
  // The copy being checked or written back would overwrite the request.
  if (m_workingId == id && (m_workingState == tUpdateItem::kIdle || m_workingState == tUpdateItem::kCheck))
    m_keptRequests.insert(id);
  if (it->second.state == tUpdateItem::kIdle) it->second.state = tUpdateItem::kCheck;
}

tUpdateItem CUpdate::item(int id) {
  std::lock_guard<std::mutex> hold(m_itemLock);
  const auto it = m_items.find(id);
  return it == m_items.end() ? tUpdateItem() : it->second;
}

size_t CUpdate::finishedCount() {
  std::lock_guard<std::mutex> hold(m_finishedLock);
  return m_finished.size();
}

void CUpdate::checkItem(tUpdateItem& item) {
  int remote = 0;
  std::string url, digest;
  if (!m_web || m_web->checkVersion(item.url, item.localVersion, remote, url, digest) != 0) {
    // The song lists reload once after a start even when nothing changed.
    bool* once = item.type == kSongList     ? &m_songListReloaded
                 : item.type == kSongListEx ? &m_songListExReloaded
                                            : nullptr;
    if (once && !*once) {
      *once = true;
      // With downloadFile empty, processDownloads skips the unpacking, rereads the local version
      // and queues the id, which brings about the reload.
      item.state = tUpdateItem::kDownloaded;
    } else {
      item.state = tUpdateItem::kNothing;
    }
    return;
  }
  item.remoteVersion = remote;
  item.downloadUrl = url;
  item.md5 = digest;
  // The archive keeps the last part of the url as its name: "a/b/list.zip" with localpath "down"
  // gives "down/list.zip" under the config folder. A url ending in a slash leaves no name and is
  // refused below.
  const size_t slash = url.rfind('/');
  if (slash == std::string::npos) {
    item.state = tUpdateItem::kNothing;
    return;
  }
  const std::string name = url.substr(slash + 1);
  const std::string file = name.empty() ? std::string() : configPath(joinRelative(item.localpath, name));
  if (file.empty() || !m_downloader) {
    logError("Update download path refused: " + url);
    item.state = tUpdateItem::kNothing;
    return;
  }
  item.downloadFile = file;
  m_downloader->addTask(url, file, digest);
  item.state = tUpdateItem::kDownloading;
}

void CUpdate::processDownloads() {
  for (int id = kPermissions; id <= kGiftCatalogs; ++id) {
    tUpdateItem item = takeItem(id);
    if (item.type == 0) continue;
    // An item takes one step per pass: a download found finished now is unpacked in the next pass.
    switch (item.state) {
      case tUpdateItem::kDownloading: {
        HttpDownloader::_tTaskState task;
        if (m_downloader) m_downloader->getTaskState(item.downloadUrl, task);
        if (task.state == HttpDownloader::TS_FAILED) {
          // A failed download is not retried by itself; the item goes idle and waits for another
          // request.
          item.state = tUpdateItem::kNothing;
          m_downloader->removeTask(item.downloadUrl);
        } else if (task.state == HttpDownloader::TS_FINISHED) {
          item.state = tUpdateItem::kDownloaded;
          m_downloader->removeTask(item.downloadUrl);
        }
        break;
      }
      case tUpdateItem::kDownloaded: {
        bool ready = true;
        if (!item.downloadFile.empty()) {
          const std::string folder = configPath(item.unzippath);
          std::string why;
          ready = !folder.empty() && unpack(item, folder, why);
          if (!ready) logError("Unpack update item error: " + item.downloadFile + (why.empty() ? "" : ": " + why));
          item.downloadFile.clear();
        }
        item.state = tUpdateItem::kIdle;
        // A failed unpacking keeps the old files and version, so the next check fetches
        // the archive again.
        if (ready) {
          // Read from the unpacked files before the id is queued, so the next check sends the
          // version now on disk.
          item.localVersion = readItemVersion(versionPath(item));
          std::lock_guard<std::mutex> hold(m_finishedLock);
          m_finished.push_back(id);
        }
        break;
      }
      case tUpdateItem::kNothing: item.state = tUpdateItem::kIdle; break;
      default: break;
    }
    putItem(item);
  }
}

bool CUpdate::unpack(const tUpdateItem& item, const std::string& folder, std::string& why) {
  std::error_code ec;
  const fs::path target(folder);
  fs::path temp(folder);
  // A folder "config/song" unpacks into its sibling "config/song.unpacking". Staying beside the
  // target lets rename move files without copying, and a broken archive never touches the target.
  temp += ".unpacking";
  // Clears what an interrupted run left, which would otherwise be moved along with the new files.
  fs::remove_all(temp, ec);
  CUnzipper unzipper;
  if (!unzipper.unzip(Os::utf8ToGbk(item.downloadFile), Os::utf8ToGbk(temp.string()))) {
    why = unzipper.error();
    fs::remove_all(temp, ec);
    return false;
  }
  // Everything came out: the files move into place, the version file last, so that an
  // interrupted move is fetched again.
  const fs::path versionFile = fs::path(versionPath(item)).lexically_relative(target);
  std::vector<fs::path> files;
  bool ok = true;
  for (fs::recursive_directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path rel = it->path().lexically_relative(temp);
    if (it->is_directory(ec)) {
      fs::create_directories(target / rel, ec);
      if (!fs::is_directory(target / rel)) ok = false;
    } else if (rel != versionFile) {
      files.push_back(rel);
    }
  }
  // An incomplete listing must not be moved, as the version file would then vouch for files that
  // were skipped.
  if (ec) ok = false;
  if (fs::exists(temp / versionFile, ec)) files.push_back(versionFile);
  for (const fs::path& rel : files) {
    if (!ok) break;
    fs::create_directories((target / rel).parent_path(), ec);
    fs::rename(temp / rel, target / rel, ec);
    // Files moved earlier stay replaced, but the version file has not followed, so the old version
    // number remains.
    if (ec) {
      logError("Update file cannot be moved into place: " + (target / rel).string());
      ok = false;
    }
  }
  fs::remove_all(temp, ec);
  return ok;
}

// ---- Files -------------------------------------------------------------------------------

std::string CUpdate::configPath(const std::string& relative) const {
  return UpdateItemList::configPath(m_configFolder, relative);
}

std::string CUpdate::versionPath(const tUpdateItem& item) const {
  return UpdateItemList::versionPath(m_configFolder, item);
}

void CUpdate::loadItemList(const std::string& path) {
  UpdateItemList::readItemList(
      path, m_configFolder,
      [this](const tUpdateItem& item) {
        // Locked per item, since addItem and item() may run on another thread during loading.
        std::lock_guard<std::mutex> hold(m_itemLock);
        m_items.insert(std::make_pair(item.type, item));  // the first item of a type is kept
      },
      logError);
}

int CUpdate::readItemVersion(const std::string& path) { return UpdateItemList::readItemVersion(path, logError); }

// ---- The frame thread ----------------------------------------------------------------------

void CUpdate::processFinished() {
  std::lock_guard<std::mutex> hold(m_finishedLock);
  if (m_finished.empty()) return;
  const int id = m_finished.front();
  m_finished.pop_front();
  reload(id);
}

void CUpdate::reload(int id) {
  switch (id) {
    case kPermissions:
      if (m_permissions) m_permissions->load();
      break;
    case kGoods:
      if (m_shop) {
        m_shop->postUpdateGoods();
        m_shop->repeatQueryGoods();
      }
      break;
    case kSongList:
      if (m_songs) {
        m_songs->requestUpdateSongDb();
        m_songs->requestRefreshPages();
        m_songs->requestCategoryCounts();
      }
      break;
    case kSongListEx:
      if (m_songs) {
        m_songs->requestUpdateSongDbEx();
        m_songs->requestRefreshPages();
      }
      break;
    case kGiftCatalogs:
      if (m_shop) {
        m_shop->loadCatalogs(
            Frame::joinPath(m_configFolder, "shop.xml"), Frame::joinPath(m_configFolder, "shop_gift.xml"),
            Frame::joinPath(m_configFolder, "shop_gift_prop.xml"), Frame::joinPath(m_configFolder, "stamp_items.xml"));
        // Chosen after the catalogs are loaded: an active gift sheet is opened again, otherwise
        // the gift stat is requested. A missing gui counts as no active sheet.
        IGuiGifts* gifts = m_gui ? m_gui->getGifts() : nullptr;
        if (gifts && gifts->isGiftSheetActive())
          m_shop->postOpenGifts();
        else
          m_shop->postOpenGiftStat();
      }
      break;
    default: logError("Invalid update item id."); break;
  }
}
