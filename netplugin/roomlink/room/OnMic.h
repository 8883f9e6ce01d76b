#pragma once
// Receiver of the microphone queue messages, and the room's singer and VJ state.
#include <cstdint>
#include <vector>

#include "net/NetRecords.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/NetContext.h"
#include "roomlink/frame/OnMsg.h"

namespace ac {

class CStepParams;

// One state of the performance microphone: 1 prepare, 3 sing, 999 nobody (also a
// finished singing, which carries its singer, his two result values and the block).
struct _tSingerSlot {
  int32_t state = 999;
  Net::_tNetMicOrderItem item;
  int32_t finishedSinger = 0;
  int32_t reserved = 0;
  int32_t result1 = 0;
  int32_t result2 = 0;
  uint8_t resultBlock[28] = {};
};

// The receiver messages and the size of each one's parameter block.
enum MicMessage : uint32_t {
  kMicWait = 0,    // int16 song idx, int16 song value, int32 mode selector
  kMicWaitPk = 1,  // int32 idx, int16 song idx, int16 song value
  kMicAdded = 2,   // int32 code, 24-byte entry
  kMicAddedPk = 3,
  kMicCancelOwn = 4,  // none
  kMicCancelled = 5,  // int32 code, int32 requester, int32 removed
  kMicCancelledPk = 6,
  kMicMove = 7,     // int32 idx, int32 direction
  kMicMovedUp = 8,  // int32 code, int32, int32 idx, uint8 to-end, 3 bytes
  kMicMovedDown = 9,
  kMicGiveOff = 11,         // int32 idx
  kMicGivenOff = 12,        // int32 code, int32 idx
  kMicVjOn = 13,            // none
  kMicVjTaken = 14,         // int32 code, int32 idx
  kMicVjOff = 15,           // none
  kMicVjReleased = 16,      // int32 code, int32 idx
  kMicVjGiveOff = 17,       // none
  kMicVjInvite = 18,        // int32 idx
  kMicVjInviteAnswer = 19,  // int32 0, int32 idx, uint8 refused
  kMicVjApplied = 20,       // int32 idx
  kMicVjAnswer = 21,        // int32 idx, int32 answer
  kMicPrepare = 22,         // int32 code, 24-byte entry
  kMicReady = 23,           // none
  kMicSing = 24,            // int32 code, int32 idx
};
int32_t micBlockSize(uint32_t msg);

class COnMic : public IOnMsg {
 public:
  // The plug-in-wide objects, reached through one context.
  CNetContext& ctx() const { return m_context.get(); }
  static COnMic& instance();
  int32_t onMsg(uint32_t msg, void* block) override;

  using Slot = _tSingerSlot;

  void clear();
  void setSingerFromRoomInfo(int32_t vjIdx, const _tMicWaitEntry& entry);
  // Reports the singer and the waiting queue of the store, each after the one before.
  void loadMicList();
  // A player left the room: true when he held the VJ microphone or sang.
  bool removeUser(int32_t idx);
  // The idx of the current singer, 0 when nobody sings.
  int32_t singerIdx() const;
  int32_t vjIdx() const { return m_vjIdx; }
  Net::_tNetMicOrderItem singerItem() const {
    return m_singers.empty() ? Net::_tNetMicOrderItem() : m_singers.back().item;
  }

  // A finished singing: a slot with the singer, his two values and the 28-byte block.
  void onLeaveMicDone(const void* block, int32_t idx, int32_t value1, int32_t value2);
  // Drops the first slot when more follow; fills `info` from the (new) first slot and
  // hands out the slot after it (true) when there is one.
  bool advanceSinger(Net::_tNetSingerMicInfo& info, _tSingerSlot& next);
  // 0 none, 1 normal queue, 2 PK queue.
  int32_t queueKind() const { return m_queueKind; }
  size_t slotCount() const { return m_singers.size(); }
  // Posts receiver message n with its block of micBlockSize(n) bytes (none for 0).
  static bool post(uint32_t msg, const void* bytes);

  static Net::_tNetMicOrderItem fillMicOrderItem(const _tMicWaitEntry& entry, const PlayerRecord* player,
                                                 const PlayerRecord* partner);
  static Net::_tNetMicOrderItem makeMicOrderItem(CNetContext& ctx, const _tMicWaitEntry& entry);

 private:
  COnMic() { clear(); }
  void onMicEntryAdded(CStepParams& in, bool pk);
  void cancelOwnWait();
  void onMicEntryCancelled(CStepParams& in);
  void moveWaitMic(CStepParams& in);
  void onMicEntryMoved(CStepParams& in, bool up);
  void applyMove(int32_t idx, int32_t direction);
  void giveOffMic(CStepParams& in);
  void onGiveOffMicResult(CStepParams& in);
  void giveOffVjMic();
  void inviteVjMic(CStepParams& in);
  void onVjMicTaken(CStepParams& in);
  void onVjMicReleased(CStepParams& in);
  void onVjInviteAnswer(CStepParams& in);
  void onVjApplied(CStepParams& in);
  void answerVjMic(CStepParams& in);
  void onSingerPrepare(CStepParams& in);
  void onSingerSing(CStepParams& in);

  int32_t m_queueKind = 0;
  int32_t m_vjIdx = 0;
  std::vector<Slot> m_singers;
  std::vector<int32_t> m_pendingVjReleases;
  std::vector<int32_t> m_pendingMic;
  std::vector<int32_t> m_pendingVjInvites;

 private:
  CNetContextRef m_context;
};

// User-information callbacks of the room login.
namespace CMicList {
void OnRecvMicUserInfo(CNetContext& ctx, int32_t code, int32_t idx, const PlayerRecord& record);
}
void refreshRoomUserInfo(CNetContext& ctx, int32_t code, int32_t idx, const PlayerRecord& record);
// The user list's row (and the manager list's, by role) of a player whose record is complete.
void reportRoomUser(CNetContext& ctx, const PlayerRecord& record);

// Callback numbers of the room login's user-information requests.
constexpr int32_t kMicUserCallback = 5;
constexpr int32_t kRoomUserCallback = 6;

}  // namespace ac
