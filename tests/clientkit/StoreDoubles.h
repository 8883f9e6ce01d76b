#pragma once
// Recording definitions of the client stores with settable answers: calls go to the kit's
// call log; rows, bag entries and songs are what the test puts in. Below them, the features
// whose start-up calls a case watches: each call is recorded, then the real one runs.
#include <map>
#include <memory>
#include <vector>

#include "clientkit/Recording.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CChatSet.h"
#include "lumora/features/CGiftEffect.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/features/CSpeaker.h"
#include "lumora/features/CSpeakerSet.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/CStorageDb.h"
#include "lumora/stores/CUpdate.h"
#include "lumora/stores/IStoreHost.h"
#include "lumora/stores/ShopRequests.h"

namespace kit {

class RecCStorageDb : public CStorageDb, public Double {
 public:
  explicit RecCStorageDb(CallLog* log) : Double(log, "CStorageDb", "CStorageDb") {}
  int open() override {
    rec<void>("open");
    return 0;
  }
  int queryItem(int itemId, _tDbItem& row) override;
  int expiredBagItem(int objectId) override { return rec<int>("expiredBagItem", objectId); }
  // expired is the answer of "isExpired"; the item id is the object's in `expiredItems`,
  // else it stays.
  int isExpired(int objectId, int& itemId, bool& expired) override;
  int deleteBagRow(int objectId) override { return rec<int>("deleteBagRow", objectId); }
  void close() override { rec<void>("close"); }
  // An item without an entry answers -2.
  int getBagDetail(int itemId, tBagItemInfo& detail) override;

  // The item table's rows by item id; an id without a row answers -2, one in `broken` -1.
  std::map<int, _tDbItem> rows;
  std::map<int, bool> broken;
  // The bag entries by item id.
  std::map<int, tBagItemInfo> bagEntries;
  // The item ids of bag objects by object id, for "isExpired".
  std::map<int, int> expiredItems;
};

// The song library without a database and without its worker (stopped and joined before
// the constructor returns, so nothing runs beside the test): the song look-up answers from
// `songs`, an id without an entry as the library does (id -1).
class RecCSongStorage : public CSongStorage, public Double {
 public:
  explicit RecCSongStorage(CallLog* log);
  Gui::_tUISongInfo getSongInfo(int song) override;

  std::map<int, Gui::_tUISongInfo> songs;
};

// The shop manager with its login values recorded (and kept by the real shop); the
// shop's web login is recorded only, never posted.
class RecCShop : public CShop, public Double {
 public:
  explicit RecCShop(CallLog* log) : Double(log, "CShop", "CShop") {}
  void setAccount(const std::string& account) override;
  void setPassword(const std::string& password) override;
  void setUserId(const std::string& userId) override;
  int postLoginShop() override { return rec<int>("postLoginShop"); }
};

// The shop manager whose requests are recorded ("post" with the type) and kept instead of
// queued: nothing runs on its worker, the tests read the requests' payloads.
class RecPostShop : public CShop, public Double {
 public:
  explicit RecPostShop(CallLog* log, const CFrameMedia* media = nullptr)
      : CShop(nullptr, nullptr, nullptr, nullptr, media), Double(log, "CShop", "CShop") {
    // Nothing reaches the worker: without it no other thread writes the test's log.
    stopWorker();
  }
  ~RecPostShop() override { stopWorker(); }
  // The types posted, in order.
  std::vector<int> postedTypes() const;
  // The kept request of the position, as its type; null when it is of another type.
  template <class R>
  const R* request(size_t index) const {
    return index < posted.size() ? dynamic_cast<const R*>(posted[index].get()) : nullptr;
  }
  size_t requestCount() const { return posted.size(); }
  void clearRequests() { posted.clear(); }
  // The last request of the type; null when none was posted.
  template <class Request>
  const Request* last(int type) const {
    for (auto it = posted.rbegin(); it != posted.rend(); ++it)
      if ((*it)->type == type) return static_cast<const Request*>(it->get());
    return nullptr;
  }
  std::vector<std::unique_ptr<tShopRequest>> posted;

 protected:
  int post(tShopRequest* request, int type) override;
};

// The updater without its thread: every check asked for is recorded, then asked for.
class RecCUpdate : public CUpdate, public Double {
 public:
  explicit RecCUpdate(CallLog* log, IGuiMgr* gui = nullptr)
      : CUpdate(gui, nullptr, nullptr, nullptr, nullptr, nullptr, manual()), Double(log, "CUpdate", "CUpdate") {}
  void addItem(int id) override {
    rec<void>("addItem", id);
    CUpdate::addItem(id);
  }

 private:
  static Options manual() {
    Options options;
    options.startThread = false;
    return options;
  }
};

// The stores' host of a test: no media and no window, the settings the test writes.
class SettingsHost : public IStoreHost {
 public:
  const CFrameMedia* media() const override { return nullptr; }
  const _tFrameConfig* config() const override { return &frameConfig; }
  bool isFullScreen() const override { return false; }
  uintptr_t windowId() const override { return 0; }
  bool windowPosition(int&, int&) const override { return false; }
  bool windowSize(int&, int&) const override { return false; }
  void moveWindow(int, int) override {}
  void minimizeWindow() override { ++minimized; }
  _tFrameConfig frameConfig;
  int minimized = 0;
};

// An item row of the part type.
_tDbItem itemRow(int itemId, int partType);

class RecCPermissionManagerEx : public CPermissionManagerEx, public Double {
 public:
  explicit RecCPermissionManagerEx(CallLog* log) : Double(log, "CPermissionManagerEx", "CPermissionManagerEx") {}
  using CPermissionManagerEx::load;
  bool load() override {
    rec<void>("load");
    return CPermissionManagerEx::load();
  }
};

class RecCGiftEffect : public CGiftEffect, public Double {
 public:
  RecCGiftEffect(CallLog* log, Net::INet* net, IGuiMgr* gui, ISceneBase* scene, CGameInfo* gameInfo, CChat* chat)
      : CGiftEffect(net, gui, scene, gameInfo, chat), Double(log, "CGiftEffect", "CGiftEffect") {}
  void update(float seconds) override {
    rec<void>("update", seconds);
    CGiftEffect::update(seconds);
  }
};

class RecCChat : public CChat, public Double {
 public:
  RecCChat(CallLog* log, IGuiMgr* gui, Net::INet* net, CGameInfo* gameInfo, CPlayerMgr* players)
      : CChat(gui, net, gameInfo, players), Double(log, "CChat", "CChat") {}
  void loadConfig(Ci::CUiMgr* uiMgr, const std::string& dataDir, const std::string& chatFile,
                  const std::string& aniFile, const std::string& userFile) override {
    rec<void>("loadConfig", dataDir, chatFile, aniFile, userFile);
    CChat::loadConfig(uiMgr, dataDir, chatFile, aniFile, userFile);
  }
};

class RecCChatSet : public CChatSet, public Double {
 public:
  RecCChatSet(CallLog* log, IGuiMgr* gui) : CChatSet(gui), Double(log, "CChatSet", "CChatSet") {}
  void load(const std::string& path) override {
    rec<void>("load", path);
    CChatSet::load(path);
  }
};

class RecCSpeaker : public CSpeaker, public Double {
 public:
  RecCSpeaker(CallLog* log, IGuiMgr* gui, Net::INet* net, CPlayerMgr* players)
      : CSpeaker(gui, net, players), Double(log, "CSpeaker", "CSpeaker") {}
  void loadConfig(Ci::CUiMgr* uiMgr, const std::string& dataDir, const std::string& speakerFile,
                  const std::string& aniFile, const std::string& userFile) override {
    rec<void>("loadConfig", dataDir, speakerFile, aniFile, userFile);
    CSpeaker::loadConfig(uiMgr, dataDir, speakerFile, aniFile, userFile);
  }
};

class RecCSpeakerSet : public CSpeakerSet, public Double {
 public:
  RecCSpeakerSet(CallLog* log, IGuiMgr* gui) : CSpeakerSet(gui), Double(log, "CSpeakerSet", "CSpeakerSet") {}
  void load(const std::string& path) override {
    rec<void>("load", path);
    CSpeakerSet::load(path);
  }
};

}  // namespace kit
