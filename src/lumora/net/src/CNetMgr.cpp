/*
 * Turns each plug-in call into a queued pack and plays the queue back to the handlers. The macro
 * at the end gives every listed operation a body that calls _emit, which filters by _admit, writes
 * the values through the put overloads and posts the pack. Ownership moves with the message: from
 * _emit to the queue, then to processMsgQueue, which recycles the pack after the handler or
 * _discard has run.
 */
#include "lumora/net/CNetMgr.h"

#include <exception>
#include <type_traits>

#include "NetBridgeDetail.h"
#include "base/ICommonMgr.h"
#include "net/NetPlugin.h"
#include "oskit/Text.h"

namespace Net {

namespace detail {

// Writes to log 0, errors go to log 1; without a manager or log the line is silently dropped.
void logLine(const char* text) {
  ICommonMgr* mgr = getCommonMgr();
  ICommonLog* log = mgr ? mgr->getLog(0) : nullptr;
  if (!log) return;
  *log << ICommonLog::LC_LIGHTGREEN << std::string("net   ：") << std::string(text) << std::string("\n");
}

void logLine(const std::string& text) { logLine(text.c_str()); }

void logError(const std::string& text) {
  ICommonMgr* mgr = getCommonMgr();
  ICommonLog* log = mgr ? mgr->getLog(1) : nullptr;
  if (!log) return;
  *log << ICommonLog::LC_LIGHTRED << std::string("net   ：") << text << std::string("\n");
}

// In GBK a character takes one or two bytes, so a plain cut at `limit` could leave half a
// character at the end.
std::string fitText(const std::string& text, size_t limit) { return Os::cutGbk(text, limit); }

}  // namespace detail

namespace {

// A record or list travels as the address of a heap copy that the message owns.
template <class T>
T* copyRecord(const T& value) {
  T* copy = new T();
  *copy = value;
  return copy;
}

void put(CDataPack& pack, int value) { pack.writeInt(value); }
void put(CDataPack& pack, bool value) { pack.writeBool(value); }
// Ports travel widened to 32 bits with their sign.
void put(CDataPack& pack, short value) { pack.writeInt(static_cast<int>(value)); }
// 32767 bytes still travel whole; 32768 are logged and cut.
void put(CDataPack& pack, const std::string& value) {
  if (value.size() <= CNetMgr::kMaxText) {
    pack.writeString(value);
    return;
  }
  detail::logError("text of " + std::to_string(value.size()) + " bytes cut to fit a message");
  pack.writeString(detail::fitText(value, CNetMgr::kMaxText));
}
// Takes every type without an exact overload above. A const char* ends here too and fails to
// compile, where it would otherwise convert silently to bool.
template <class T>
void put(CDataPack& pack, const T& record) {
  static_assert(std::is_class<T>::value, "records and lists only");
  pack.writePointer(copyRecord(record));
}

}  // namespace

CNetMgr::CNetMgr() = default;

CNetMgr::~CNetMgr() {
  // A plug-in still running would call into a freed listener.
  unloadPlugin();
  // Pool and queue are walked without their locks, which relies on the plug-in's thread having
  // ended in unloadPlugin.
  for (CDataPack* pack : packPool) delete pack;
  for (const _tNetMsg& msg : msgQueue) {
    _discard(msg.msgId, msg.pack);
    delete msg.pack;
  }
}

void CNetMgr::loadPlugin(const std::string& dllPath, const std::string& configDir) {
  if (loaded) return;
  if (!module.open(dllPath)) return;
  // The plug-in may call back from here on, before the handlers are registered; such messages
  // simply wait in the queue.
  if (CreateNetPluginFn create = module.function<CreateNetPluginFn>("createNetPlugin"))
    plugin = create(configDir.c_str(), this);
  if (GetNetGameInfoFn info = module.function<GetNetGameInfoFn>("getNetGameInfo")) gameInfo = info();
  _registerHandlers();
  loaded = true;
}

void CNetMgr::unloadPlugin() {
  if (!loaded) return;
  loaded = false;
  if (module.isOpen()) {
    // The plug-in must be destroyed while its code is still mapped, so this comes before the
    // close.
    if (DestroyNetPluginFn destroy = module.function<DestroyNetPluginFn>("destroyNetPlugin")) destroy();
    module.close();
  }
  handlers.clear();
}

void CNetMgr::processMsgQueue(float elapsed, const std::function<bool()>& wait) {
  (void)elapsed;
  for (;;) {
    // Asked before the first message as well: if it already answers true, nothing is taken off the
    // queue.
    if (wait && wait()) return;
    _tNetMsg msg;
    {
      std::lock_guard<std::mutex> lock(queueLock);
      if (msgQueue.empty()) return;
      msg = msgQueue.front();
      msgQueue.pop_front();
    }
    auto it = handlers.find(msg.msgId);
    if (it != handlers.end()) {
      // A copy: the handler's event may unload the plug-in and empty the map.
      Handler handler = it->second;
      try {
        handler(msg.pack);
      } catch (const std::exception& e) {
        detail::logError("message " + std::to_string(msg.msgId) + " failed: " + e.what());
      } catch (...) {
        detail::logError("message " + std::to_string(msg.msgId) + " failed");
      }
    } else {
      // Dropped after an unload: the records it carries are freed all the same.
      _discard(msg.msgId, msg.pack);
    }
    // Reached after a handler that threw as well, so the pack is not lost.
    _freePack(msg.pack);
  }
}

CDataPack* CNetMgr::_getPack() {
  {
    std::lock_guard<std::mutex> lock(poolLock);
    if (!packPool.empty()) {
      CDataPack* pack = packPool.front();
      packPool.pop_front();
      return pack;
    }
  }
  return new CDataPack();
}

void CNetMgr::_freePack(CDataPack* pack) {
  if (!pack) return;
  // Needs no lock: the pack is not in the pool yet, so no other thread can take it.
  pack->reset();
  std::lock_guard<std::mutex> lock(poolLock);
  packPool.push_back(pack);
}

size_t CNetMgr::waitingCount() {
  std::lock_guard<std::mutex> lock(queueLock);
  return msgQueue.size();
}

size_t CNetMgr::poolSize() {
  std::lock_guard<std::mutex> lock(poolLock);
  return packPool.size();
}

void CNetMgr::_post(int msgId, CDataPack* pack) {
  std::lock_guard<std::mutex> lock(queueLock);
  msgQueue.push_back(_tNetMsg{msgId, pack});
}

// Decides when a call is raised, not when it is processed. After 108 the flag is true and an 82 is
// dropped; a following 9 clears it and the next 82 passes.
bool CNetMgr::_admit(int msgId) {
  switch (msgId) {
    case 4:  // onLoginLobby
    case 9:  // onLoginRoom
      loggedInElsewhere = false;
      return true;
    case 108:  // onLoginElsewhere
      loggedInElsewhere = true;
      return true;
    case 6:   // onLogoutLobby
    case 10:  // onLogoutRoom
    case 39:  // deleteRoomUserListItem
    case 82:  // playerLeaveRoom
      return !loggedInElsewhere;
    default: return true;
  }
}

template <int Id, int Log, class... A>
void CNetMgr::_emit(const char* name, const std::tuple<A...>& values) {
  if constexpr (Id < 0) {
    (void)name;
    (void)values;
  } else {
    // Tested before a pack is taken, so a dropped call costs none and leaves no log line.
    if (!_admit(Id)) return;
    if (Log) detail::logLine(name);
    CDataPack* pack = _getPack();
    try {
      if constexpr (Id == 87) {
        // onRenewShop: one text of exactly `length` bytes, zero bytes included.
        const int length = std::get<0>(values);
        const char* data = std::get<1>(values);
        std::string text;
        // Length 5 with the bytes a, b, 0, c, d gives a text of five bytes. Length 0 gives an
        // empty text without an error; length 3 with null data is logged and still posts an empty
        // text.
        if (length > 0 && data)
          text.assign(data, static_cast<size_t>(length));
        else if (length != 0)
          detail::logError(std::string(name) + ": no data for " + std::to_string(length) + " bytes");
        put(*pack, text);
      } else {
        // The comma fold writes the values from left to right, the order in which a handler has to
        // read them.
        std::apply([pack](const auto&... value) { (put(*pack, value), ...); }, values);
      }
    } catch (const std::exception& e) {
      // The exception ends here and does not reach the plug-in that made the call.
      detail::logError(std::string(name) + " not posted: " + e.what());
      _freePack(pack);
      return;
    }
    // From here the queue owns the pack, and the main thread may already be reading it.
    _post(Id, pack);
  }
}

#define NET_BRIDGE_DEFINE(slot, id, name, params, args, pack, log) \
  void CNetMgr::name params {                                      \
    static_cast<void>(std::forward_as_tuple args);                 \
    _emit<id, log>(#name, std::forward_as_tuple pack);             \
  }
NET_LISTENER_OPERATIONS(NET_BRIDGE_DEFINE)
#undef NET_BRIDGE_DEFINE

void CNetMgr::onScore(int value, const std::string& text) {
  // Written by hand with id 50 and no log line; it takes the same path as the listed operations.
  _emit<50, 0>("onScore", std::forward_as_tuple(value, text));
}

}  // namespace Net
