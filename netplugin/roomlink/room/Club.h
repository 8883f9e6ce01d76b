#pragma once
// Receiver of the room membership messages: the member list, the membership
// applications with their audit, the own application and the room's black list.
#include <cstdint>
#include <map>
#include <set>

#include "roomlink/frame/Lock.h"
#include "roomlink/frame/NetContext.h"
#include "roomlink/frame/OnMsg.h"

namespace ac {

struct PlayerRecord;

#pragma pack(push, 1)
// A member as the member-list reply carries it.
struct ClubMemberEntry {
  int32_t idx;
  int32_t value;
};
// An application as the application-list reply carries it.
struct ClubApplyEntry {
  int32_t idx;
  int32_t value;
  uint8_t flag;
  char text[32];
  uint8_t reserved[3];
};
#pragma pack(pop)
static_assert(sizeof(ClubMemberEntry) == 8, "member entry");
static_assert(sizeof(ClubApplyEntry) == 44, "application entry");

class CClub : public IOnMsg {
 public:
  // The plug-in-wide objects, reached through one context.
  CNetContext& ctx() const { return m_context.get(); }
  static CClub& instance();
  int32_t onMsg(uint32_t msg, void* block) override;

  void addMember(int32_t idx);
  void removeMember(int32_t idx);
  void addBlack(int32_t idx);
  void removeBlack(int32_t idx);
  bool isInBlackList(int32_t idx);
  // Empties the three lists; the last audit decision stays.
  void clear();
  size_t memberCount();
  bool hasApplication(int32_t idx);

  // User-information callbacks.
  static void onMemberUserInfo(CNetContext& ctx, int32_t code, int32_t idx, const PlayerRecord& record);
  static void onApplyUserInfo(CNetContext& ctx, int32_t code, int32_t idx, const PlayerRecord& record);
  static void onBlackUserInfo(CNetContext& ctx, int32_t code, int32_t idx, const PlayerRecord& record);

 private:
  CClub() = default;
  void onMemberList(const uint8_t* block);
  void onApplyList(const uint8_t* block);
  void auditApply(const uint8_t* block);
  void onAuditResult(const uint8_t* block);
  void onApplyResult(const uint8_t* block);
  void onBlackList(const uint8_t* block);

  CMutex m_auditLock;
  uint8_t m_lastDecision = 0;
  CMutex m_memberLock;
  std::map<int32_t, ClubMemberEntry> m_members;
  CMutex m_applyLock;
  std::map<int32_t, ClubApplyEntry> m_applications;
  CMutex m_blackLock;
  std::set<int32_t> m_black;

 private:
  CNetContextRef m_context;
};

// Callback numbers of the membership handler's user-information requests.
constexpr int32_t kClubMemberCallback = 7;
constexpr int32_t kClubApplyCallback = 8;
constexpr int32_t kClubBlackCallback = 9;

}  // namespace ac
