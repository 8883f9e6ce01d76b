/*
 * Joins two threads through a locked queue. A listener operation passes _admit, fills a pack from
 * the pool and queues it with _post; processMsgQueue later takes it out, finds the handler by
 * message id and returns the pack to the pool. Queue and pool have a lock each, held for the
 * container step only and not while a handler runs. loadPlugin fills the handler map, so a message
 * processed before it, or after unloadPlugin, is discarded.
 */
#pragma once
// The client's side of the network plug-in: loads "roomlink.dll", is its listener, and
// carries every listener call from the plug-in's thread to the main thread. Each call
// becomes a message id with a CDataPack of its values; processMsgQueue hands the
// messages, in call order, to the current game state.
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

#include "base/CDataPack.h"
#include "net/INet.h"
#include "net/INetGameInfo.h"
#include "net/INetListener.h"
#include "oskit/Library.h"

namespace Net {

// Owns the packs in the pool and in the queue, and the heap records that queued messages point to.
// A derived bridge changes the reaction to a message by overriding a virtual handler; queueing and
// pack reuse stay here.
class CNetMgr : public INetListener {
 public:
  // One queued call. Whoever takes it off the queue must see that its records are freed, by the
  // handler or by _discard, and then give up the pack.
  struct _tNetMsg {
    int32_t msgId;
    // The call's values in the order they were written; a record or list is in it as a pointer to
    // a heap copy.
    CDataPack* pack;
  };
  // Runs on the thread that calls processMsgQueue. It must not keep the pack, which is reset and
  // reused once it returns; an exception it throws is logged and the queue goes on.
  typedef std::function<void(CDataPack*)> Handler;

  // Longest text a pack carries; longer ones are cut at a character boundary.
  static const size_t kMaxText = 32767;

  CNetMgr();
  // Unloads the plug-in first, then frees the pooled packs and the messages still queued, together
  // with their records.
  ~CNetMgr() override;

  // Loads the plug-in library once and starts it with this bridge as its listener.
  void loadPlugin(const std::string& dllPath, const std::string& configDir);
  // Stops the plug-in and frees the library; waiting messages stay queued.
  void unloadPlugin();
  // Hands every waiting message to its handler, also those posted meanwhile. When `wait`
  // answers true after a message (its state asked for a transition), the rest stay queued
  // for the next call: the state they are for is not current yet.
  void processMsgQueue(float elapsed, const std::function<bool()>& wait = {});

  // Takes an idle pack from the pool or allocates one when the pool is empty. The caller owns it
  // until it goes to _post or _freePack.
  CDataPack* _getPack();
  // Resets the pack and puts it back in the pool instead of deleting it; null is ignored. The
  // records it points to must have been dealt with before.
  void _freePack(CDataPack* pack);

  // True once the library has been opened, even if it lacks one of the entry points, so getPlugin
  // and getGameInfo still need a null check.
  bool isLoaded() const { return loaded; }
  INet* getPlugin() const { return plugin; }
  INetGameInfo* getGameInfo() const { return gameInfo; }
  // True from the moment message 108 is raised until a 4 or 9 is raised, whether or not those
  // messages have been processed yet.
  bool isLoggedInElsewhere() const { return loggedInElsewhere; }
  // Zero before a load and again after an unload. It reads the map without a lock, so it belongs
  // on the thread that loads, unloads and processes.
  size_t handlerCount() const { return handlers.size(); }
  // A snapshot: the plug-in's thread may post more before the caller looks at the number. Not
  // const, because it takes the lock.
  size_t waitingCount();
  // Counts idle packs only. Three messages posted on an empty pool allocate three packs; the size
  // is 0 while they wait and 3 once all are processed.
  size_t poolSize();

  // Listener operations, in the listener's slot order.
#define NET_BRIDGE_DECLARE(slot, id, name, params, args, pack, log) void name params override;
  // Declares one override for each entry of the list. The source file expands the same list into
  // the bodies, so declaration and definition change together.
  NET_LISTENER_OPERATIONS(NET_BRIDGE_DECLARE)
#undef NET_BRIDGE_DECLARE

  // Posts message 50.
  virtual void onScore(int value, const std::string& text);

 protected:
  // Handlers, called by processMsgQueue only: the message's pack, read from its start.
  // Those a derived bridge may replace, in their slot order.
  virtual void _onInviteToJoinRoom(CDataPack* pack);            // 127
  virtual void _onRespondInviteToJoinRoom(CDataPack* pack);     // 128
  virtual void onRespondInviteToVJMic(CDataPack* pack);         // 93
  virtual void onFeedbackInviteToVJMic(CDataPack* pack);        // 94
  // _admit has already set loggedInElsewhere when the message was raised, so the flag may be true
  // well before this handler runs.
  virtual void onLoginElsewhere(CDataPack* pack);               // 108
  virtual void onGetSingerMicState(CDataPack* pack);            // 95
  virtual void _onBuyGoods(CDataPack* pack);                    // 96
  virtual void _onBuyGoods2(CDataPack* pack);                   // 97
  virtual void _onPresentGoods(CDataPack* pack);                // 98
  virtual void _onPresentGoods2(CDataPack* pack);               // 99
  virtual void _addBagInfo(CDataPack* pack);                    // 100
  virtual void _updateBagInfo(CDataPack* pack);                 // 101
  virtual void _expiredBagItem(CDataPack* pack);                // 102
  virtual void _deleteBagInfo(CDataPack* pack);                 // 103
  virtual void _onDeleteBagItem(CDataPack* pack);               // 104
  virtual void _clearBagInfo(CDataPack* pack);                  // 105
  virtual void _onUseBagItem(CDataPack* pack);                  // 106
  virtual void onFeedbackCreateRoom(CDataPack* pack);           // 109
  virtual void _onReceiveRankingListGiftInfo(CDataPack* pack);  // 110
  virtual void _onFeedbackChangeNickname(CDataPack* pack);      // 114
  virtual void _onReceiveRoomShareLog(CDataPack* pack);         // 115
  virtual void _onFeedbackGetRoomShare(CDataPack* pack);        // 116
  virtual void _onFeedbackGetRoomPassword(CDataPack* pack);     // 123
  virtual void _onUpdateAVIpAndPort(CDataPack* pack);           // 117
  virtual void _onReceiveSystemNotice(CDataPack* pack);         // 124
  virtual void _onMissionStepComplete(CDataPack* pack);         // 118
  virtual void _onMissionStepStart(CDataPack* pack);            // 119
  virtual void _changePower(CDataPack* pack);                   // 120
  virtual void _changeGift(CDataPack* pack);                    // 121
  virtual void _changeGoods(CDataPack* pack);                   // 122
  virtual void _setCheckAvNet(CDataPack* pack);                 // 125
  virtual void _onUpDataPcInfo(CDataPack* pack);                // 126
  virtual void _onReceiveToken(CDataPack* pack);                // 129
  virtual void _getUserLog(CDataPack* pack);                    // 130
  virtual void _onGetReceGiftStatInfo(CDataPack* pack);         // 131
  virtual void _onGetGiveGiftStatInfo(CDataPack* pack);         // 132
  virtual void addRoomGroup(CDataPack* pack);                   // 134
  virtual void updataRoomGroup(CDataPack* pack);                // 135
  virtual void deleteRoomGroup(CDataPack* pack);                // 136

  // Handlers of the other ids, by message id.
  void onLogin(CDataPack* pack);                        // 0
  // Like the rest of this list it is not virtual: a derived bridge cannot replace it by
  // overriding.
  void addLobbyListItem(CDataPack* pack);               // 1
  void updateLobbyListItem(CDataPack* pack);            // 2
  void deleteLobbyListItem(CDataPack* pack);            // 3
  // Raising this message clears loggedInElsewhere, so logout and leave messages are let through
  // again.
  void onLoginLobby(CDataPack* pack);                   // 4
  void updateOnlineTime(CDataPack* pack);               // 5
  // Not posted while loggedInElsewhere is set.
  void onLogoutLobby(CDataPack* pack);                  // 6
  void systemAnnouncement(CDataPack* pack);             // 7
  void onCreateAvatar(CDataPack* pack);                 // 8
  // Clears loggedInElsewhere when raised, as message 4 does.
  void onLoginRoom(CDataPack* pack);                    // 9
  // Held back like message 6 after a login elsewhere.
  void onLogoutRoom(CDataPack* pack);                   // 10
  void onChat2User(CDataPack* pack);                    // 11
  void onChat2Club(CDataPack* pack);                    // 12
  void onChat2Room(CDataPack* pack);                    // 13
  void onChat2All(CDataPack* pack);                     // 14
  void onChat2Lobby(CDataPack* pack);                   // 15
  void speak2All(CDataPack* pack);                      // 16
  void speak2Lobby(CDataPack* pack);                    // 17
  void systemSpeak(CDataPack* pack);                    // 18
  void addRoomListItem(CDataPack* pack);                // 19
  void updateRoomListItem(CDataPack* pack);             // 20
  void deleteRoomListItem(CDataPack* pack);             // 21
  void addFriendListItem(CDataPack* pack);              // 22
  void updateFriendListItem(CDataPack* pack);           // 23
  void deleteFriendListItem(CDataPack* pack);           // 24
  void addBlackListItem(CDataPack* pack);               // 25
  void updateBlackListItem(CDataPack* pack);            // 26
  void deleteBlackListItem(CDataPack* pack);            // 27
  void onResponseAddFriend(CDataPack* pack);            // 28
  void forwardAddFriend(CDataPack* pack);               // 29
  void onReplyAddFriend(CDataPack* pack);               // 30
  void onAddBlack(CDataPack* pack);                     // 31
  void onDeleteFriend(CDataPack* pack);                 // 32
  void onDeleteBlack(CDataPack* pack);                  // 33
  void insertRoomMicOrderListItem(CDataPack* pack);     // 34
  void updateRoomMicOrderListItem(CDataPack* pack);     // 35
  void deleteRoomMicOrderListItem(CDataPack* pack);     // 36
  void addRoomUserListItem(CDataPack* pack);            // 37
  void updateRoomUserListItem(CDataPack* pack);         // 38
  // Also held back while loggedInElsewhere is set, so the user list gets no removals then.
  void deleteRoomUserListItem(CDataPack* pack);         // 39
  void addRoomManageListItem(CDataPack* pack);          // 40
  void updateRoomManageListItem(CDataPack* pack);       // 41
  void deleteRoomManageListItem(CDataPack* pack);       // 42
  void onGetMicOrder(CDataPack* pack);                  // 43
  void onGiveupMicOrder(CDataPack* pack);               // 44
  void onChangeMicOrder(CDataPack* pack);               // 45
  void onInviteMicOrder(CDataPack* pack);               // 46
  void onKickMicOrder(CDataPack* pack);                 // 47
  void prepareGetMic(CDataPack* pack);                  // 48
  void onGetMic(CDataPack* pack);                       // 49
  // The receiving half of the public onScore overload: that one packs the value and then the text,
  // so they must be read in this order.
  void onScore(CDataPack* pack);                        // 50
  void giveupMic(CDataPack* pack);                      // 51
  void onGetVjMic(CDataPack* pack);                     // 52
  void onGiveupVjMic(CDataPack* pack);                  // 53
  void onKickVjMic(CDataPack* pack);                    // 54
  void onSetRoomInfo(CDataPack* pack);                  // 55
  void onGetRoomMemberList(CDataPack* pack);            // 56
  void addRoomMemberListItem(CDataPack* pack);          // 57
  void updateRoomMemberListItem(CDataPack* pack);       // 58
  void deleteRoomMemberListItem(CDataPack* pack);       // 59
  void onSetRoomPlayerPermissions1(CDataPack* pack);    // 60
  void onSetRoomPlayerPermissions(CDataPack* pack);     // 61
  void onGetRoomMemberApplyList(CDataPack* pack);       // 62
  void addRoomMemberApplyListItem(CDataPack* pack);     // 63
  void updateRoomMemberApplyListItem(CDataPack* pack);  // 64
  void deleteRoomMemberApplyListItem(CDataPack* pack);  // 65
  void onApplyRoomMember(CDataPack* pack);              // 66
  void onApplyRoomMemberResult(CDataPack* pack);        // 67
  void onGetRoomBlackList(CDataPack* pack);             // 68
  void addRoomBlackListItem(CDataPack* pack);           // 69
  void updateRoomBlackListItem(CDataPack* pack);        // 70
  void deleteRoomBlackListItem(CDataPack* pack);        // 71
  void onAddRoomBlackListItem(CDataPack* pack);         // 72
  void onDeleteRoomBlackListItem(CDataPack* pack);      // 73
  void onSetRoomMsg(CDataPack* pack);                   // 74
  void onRoomTmpMsg(CDataPack* pack);                   // 75
  void onUploadRoomPic(CDataPack* pack);                // 76
  void onGetPlayerInfo(CDataPack* pack);                // 77
  void onGetPlayerInfo2(CDataPack* pack);               // 78
  void onGetLobbyServerInfo(CDataPack* pack);           // 79
  void onGetRoomInfo(CDataPack* pack);                  // 80
  void playerEnterRoom(CDataPack* pack);                // 81
  // The fourth message that _admit drops while loggedInElsewhere is set, besides 6, 10 and 39.
  void playerLeaveRoom(CDataPack* pack);                // 82
  void kickoutLobby(CDataPack* pack);                   // 83
  void onKickoutRoom(CDataPack* pack);                  // 84
  void onForbidRoomChat(CDataPack* pack);               // 85
  void broadcastForbidRoomChat(CDataPack* pack);        // 86
  // The pack holds a single text that may contain zero bytes, so its size counts and not the first
  // terminator.
  void onRenewShop(CDataPack* pack);                    // 87
  void onUseGift(CDataPack* pack);                      // 88
  void broadcastGift(CDataPack* pack);                  // 89
  void _broadcastGift2(CDataPack* pack);                // 90
  void changeCoin(CDataPack* pack);                     // 91
  void onChangeAvatar(CDataPack* pack);                 // 92
  void onStatisticsRoomMember(CDataPack* pack);         // 107
  void broadcastRemoveStamp(CDataPack* pack);           // 111
  void getStampPlayerList(CDataPack* pack);             // 112
  void broadcastRaffleWinners(CDataPack* pack);         // 113

  // Appends {msgId, pack} to the waiting queue.
  void _post(int msgId, CDataPack* pack);
  // Frees the records a message carries when no handler takes it.
  static void _discard(int msgId, CDataPack* pack);
  // Runs on every successful load, because unloadPlugin empties the map.
  void _registerHandlers();

  // Makes a second load or unload do nothing. It stays false when the library cannot be opened, so
  // the load can be tried again.
  bool loaded = false;
  // By message id; an id without an entry has its message discarded.
  std::map<int, Handler> handlers;
  // Created by the library and ended by its destroyNetPlugin; not to be deleted here.
  INet* plugin = nullptr;
  // Idle packs, already reset, taken from the front and returned at the back. It shrinks only by
  // reuse until the destructor.
  std::deque<CDataPack*> packPool;
  // Needed because packs are taken on the plug-in's thread and come back on the main thread.
  std::mutex poolLock;
  // First in, first out, which keeps the plug-in's call order.
  std::deque<_tNetMsg> msgQueue;
  // Not recursive, so it must be free while a handler runs: a handler that posts a message takes
  // it again.
  std::mutex queueLock;
  // Must stay open as long as code or objects of the plug-in are in use.
  Os::CLibrary module;
  // Written by the listener operations on the plug-in's thread only.
  std::atomic<bool> loggedInElsewhere{false};
  // Handed out by the library; null if it has no getNetGameInfo.
  INetGameInfo* gameInfo = nullptr;

 private:
  // E names the event raised: std::integral_constant of its slot.
  template <class... K, size_t... I, class E>
  void _handle(CDataPack* pack, const char* logName, E event, std::index_sequence<I...>);
  // Packs and posts one call. A negative Id marks an operation without a message and compiles to
  // nothing; a nonzero Log writes the name to the log. The tuple holds references, so the values
  // are copied into the pack before it returns.
  template <int Id, int Log, class... A>
  void _emit(const char* name, const std::tuple<A...>& values);
  // Tells whether a message may be posted and updates loggedInElsewhere on the way, so it is to be
  // called once for each call raised.
  bool _admit(int msgId);
};

}  // namespace Net
