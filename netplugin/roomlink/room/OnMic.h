#pragma once
// Receiver of the microphone queue messages, and the room's singer and VJ state.
#include <cstdint>
#include <vector>

#include "net/NetRecords.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/OnMsg.h"

namespace ac {

class COnMic : public IOnMsg {
 public:
  static COnMic& instance();
  int32_t onMsg(uint32_t msg, void* block) override;

  // A singer slot: its state (1 prepare, 3 sing, 999 nobody) and its item.
  struct Slot {
    int32_t state = 999;
    Net::_tNetMicOrderItem item;
  };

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

  static Net::_tNetMicOrderItem fillMicOrderItem(const _tMicWaitEntry& entry, const PlayerRecord* player,
                                                 const PlayerRecord* partner);
  static Net::_tNetMicOrderItem makeMicOrderItem(const _tMicWaitEntry& entry);

 private:
  COnMic() { clear(); }
  int32_t m_vjIdx = 0;
  std::vector<Slot> m_singers;
};

// User-information callbacks of the room login.
namespace CMicList {
void OnRecvMicUserInfo(int32_t code, int32_t idx, const PlayerRecord& record);
}
void refreshRoomUserInfo(int32_t code, int32_t idx, const PlayerRecord& record);

// Callback numbers of the room login's user-information requests.
constexpr int32_t kMicUserCallback = 5;
constexpr int32_t kRoomUserCallback = 6;

}  // namespace ac
