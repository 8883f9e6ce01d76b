#pragma once
// Receiver of the room settings messages: the owner's and managers' change sets
// with one report each, the own kicks and chat bans, the owner change, the
// players who enter, and the room's office-holder counters.
#include <cstdint>
#include <string>
#include <vector>

#include "net/NetRecords.h"
#include "roomlink/frame/Lock.h"
#include "roomlink/frame/NetContext.h"
#include "roomlink/frame/OnMsg.h"

namespace ac {

class CStepParams;
struct PlayerRecord;

// Receiver message numbers.
enum RoomInfoMsg : uint32_t {
  kRoomUserEnter = 0,
  kRoomApplySettings = 1,
  kRoomNameResult = 2,
  kRoomPasswordResult = 3,
  kRoomGetMicResult = 4,
  kRoomOnMicResult = 5,
  kRoomInOutResult = 6,
  kRoomPrivateResult = 7,
  kRoomStateResult = 8,
  kRoomChatResult = 9,
  kRoomApplyTexts = 10,
  kRoomAfficheResult = 11,
  kRoomSalutatoryResult = 12,
  kRoomOwnerChange = 13,
  kRoomIgnored = 15,
  kRoomLogoResult = 19,
  kRoomKick = 20,
  kRoomKicked = 21,
  kRoomForbid = 22,
  kRoomForbidden = 23,
  kRoomStatistics = 24,
};

// Bytes of the block of message n (0: none).
int32_t roomInfoBlockSize(uint32_t msg);

class CRoomInfo : public IOnMsg {
 public:
  // The plug-in-wide objects, reached through one context.
  CNetContext& ctx() const { return m_context.get(); }
  static CRoomInfo& instance();
  int32_t onMsg(uint32_t msg, void* block) override;
  // Posts message n with its block of roomInfoBlockSize(n) bytes copied from `bytes`.
  static bool post(uint32_t msg, const void* bytes);

  // On the caller's thread: with no change set open the values are kept (dropped
  // otherwise); then message 1 or 10, whose change set applies them to the held room.
  // The switches: get-mic, on-mic, in/out notice, deny normal player, room state, all-chat.
  void postSetRoomInfo(int32_t roomId, const std::string& name, int32_t hasPassword, const std::string& password,
                       const int32_t switches[6]);
  void postSetRoomTexts(const std::string& affiche, const std::string& salutatory);

  // The room data clear: no change set open, no pending kicks and bans.
  void clear();

  void clearRoleCounts();
  // Role numbers 1, 8, 4 and 5 are counted; others are not.
  void incRoleCount(int32_t role);
  void decRoleCount(int32_t role);
  int32_t roleCount(int32_t role) const;
  void setOwnRole(int32_t role) { m_ownRole = role; }
  int32_t ownRole() const { return m_ownRole; }

  int32_t outstanding();
  Net::_tNetRoomInfo pendingRoom();
  std::vector<int32_t> pendingKicks() const { return m_pendingKicks; }

  // User-information callbacks: an entering player, a banned player.
  static void onEnterUserInfo(CNetContext& ctx, int32_t code, int32_t idx, const PlayerRecord& record);
  static void onBannedUserInfo(CNetContext& ctx, int32_t code, int32_t idx, const PlayerRecord& record);

 private:
  enum SetKind { kSettings, kTexts };

  CRoomInfo() = default;
  static int slotOf(int32_t role);
  void onUserEnter(CStepParams& in);
  void applySettings();
  void applyTexts();
  void onResult(SetKind kind, int32_t code);
  void settleSetting(SetKind kind, int32_t code);
  void onOwnerChange(int32_t idx);
  void onKickNotice(int32_t idx);
  void onForbidNotice(CStepParams& in);
  void onLogoResult(int32_t code);
  // Removes the first occurrence; true when there was one.
  bool takePending(int32_t idx);

  int32_t m_counts[4] = {};
  int32_t m_ownRole = 0;
  std::vector<int32_t> m_pendingKicks;
  // The outstanding count and the requested values are shared with the posting thread.
  CMutex m_lock;
  int32_t m_outstanding = 0;
  struct {
    int32_t roomId = 0;
    std::string name;
    uint8_t hasPassword = 0;
    std::string password;
    uint8_t switches[6] = {};
  } m_settings;
  struct {
    std::string affiche, salutatory;
  } m_texts;
  int32_t m_failed = 0;
  Net::_tNetRoomInfo m_pending;

 private:
  CNetContextRef m_context;
};

// Callback numbers of the settings handler's user-information requests.
constexpr int32_t kRoomEnterCallback = 10;
constexpr int32_t kRoomBanCallback = 11;

}  // namespace ac
